# The APRS-IS source: TNC2 lines and the login, the client against the
# tests' own APRS-IS server, and the whole path from Dire Wolf as an IGate.
skimbrel_add_test(tst_aprsis SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_aprsis.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/aprsisserver.cpp LIBS packethost_aprsis)
# BUS: packet-host serves the link client on a private session bus.
skimbrel_add_test(tst_aprsisdirewolf SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_aprsisdirewolf.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/aprsisserver.cpp ${CMAKE_CURRENT_LIST_DIR}/kissnetns.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/direwolf.cpp LIBS packethost_aprsis BUS)
target_compile_definitions(tst_aprsisdirewolf PRIVATE PACKET_HOST="$<TARGET_FILE:packet-host>")
add_dependencies(tst_aprsisdirewolf packet-host)
