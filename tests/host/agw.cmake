# The AGW source: frames and their meaning, the client against a fake TNC,
# and the whole path from Dire Wolf.
skimbrel_add_test(tst_agwsource SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_agwsource.cpp
                  LIBS packethost_agw)
# BUS: packet-host serves the link client on a private session bus.
skimbrel_add_test(tst_agwdirewolf SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_agwdirewolf.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/kissnetns.cpp ${CMAKE_CURRENT_LIST_DIR}/direwolf.cpp
                  LIBS packethost_agw BUS)
target_compile_definitions(tst_agwdirewolf PRIVATE PACKET_HOST="$<TARGET_FILE:packet-host>")
add_dependencies(tst_agwdirewolf packet-host)
