# Outside input of any content through the parsers that meet it: the
# settings file, the host's packet.ini, link arrivals and KISS bytes.
skimbrel_add_test(tst_input_robustness SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_input_robustness.cpp
                  LIBS skimbrel_monitor_core skimbrel_font_core packethost_kiss packethost_core)
