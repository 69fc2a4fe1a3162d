# The README, docs/ and the manual pages against the code: every relative
# link resolves; every option of both programs' --help is in the manual
# page's OPTIONS (with the same argument, and nothing more there) and in the
# program's page in docs/, whose exit codes are the manual page's; and every
# option the pages' code blocks and spans, and the manual pages' examples,
# give a program is one it has.
find_program(SKIMBREL_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
add_test(NAME docs_links
         COMMAND ${SKIMBREL_SYSTEM_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/docs_check.py links ${PROJECT_SOURCE_DIR})
add_test(NAME manpages_options
         COMMAND ${SKIMBREL_SYSTEM_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/docs_check.py options
                 $<TARGET_FILE:skimbrel> ${PROJECT_SOURCE_DIR}/data/man/skimbrel.1
                 ${PROJECT_SOURCE_DIR}/docs/skimbrel.md
                 $<TARGET_FILE:packet-host> ${PROJECT_SOURCE_DIR}/data/man/packet-host.1
                 ${PROJECT_SOURCE_DIR}/docs/packet-host.md)
add_test(NAME docs_examples
         COMMAND ${SKIMBREL_SYSTEM_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/docs_check.py examples
                 ${PROJECT_SOURCE_DIR} $<TARGET_FILE:skimbrel> $<TARGET_FILE:packet-host>)
set_tests_properties(docs_links manpages_options docs_examples PROPERTIES TIMEOUT 60)
