# What an assistive technology reads over AT-SPI: the covered view after a
# burst of arrivals (at-spi2-core, gir1.2-atspi-2.0).
add_test(NAME e2e_accessible COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/accessible.sh ${CMAKE_BINARY_DIR})
set_tests_properties(e2e_accessible PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
add_test(NAME e2e_accessible_highlight
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/accessible.sh ${CMAKE_BINARY_DIR} --match callsign
                 --highlight)
set_tests_properties(e2e_accessible_highlight PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
