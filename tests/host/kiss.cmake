# The KISS TNC bridge: decoder and deframer tables, the TCP client against a
# fake TNC, the serial reader on a pty, and the whole path from Dire Wolf.
skimbrel_add_test(tst_ax25decoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ax25decoder.cpp
                  LIBS packethost_kiss)
skimbrel_add_test(tst_kissdeframer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_kissdeframer.cpp
                  LIBS packethost_kiss)
skimbrel_add_test(tst_kisstcpsource SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_kisstcpsource.cpp
                  LIBS packethost_kiss)
skimbrel_add_test(tst_kissdevicesource SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_kissdevicesource.cpp
                  LIBS packethost_kiss)
# BUS: packet-host serves the link client on a private session bus.
skimbrel_add_test(tst_kissdirewolf SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_kissdirewolf.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/kissnetns.cpp ${CMAKE_CURRENT_LIST_DIR}/direwolf.cpp
                  LIBS packethost_kiss BUS)
target_compile_definitions(tst_kissdirewolf PRIVATE PACKET_HOST="$<TARGET_FILE:packet-host>")
add_dependencies(tst_kissdirewolf packet-host)
skimbrel_add_test(tst_kisshostport SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_kisshostport.cpp
                  LIBS packethost_core)
skimbrel_add_test(tst_kisspackethostdevice SOURCES
                  ${CMAKE_CURRENT_LIST_DIR}/tst_kisspackethostdevice.cpp LIBS packethost_kiss BUS)
target_compile_definitions(tst_kisspackethostdevice PRIVATE PACKET_HOST="$<TARGET_FILE:packet-host>")
add_dependencies(tst_kisspackethostdevice packet-host)
