# The Debian package: build, lintian, dpkg -i, the installed programs under
# Xvfb, removal. Installs into the machine: as root only (CI), else skipped.
# In a cross build, the target's package.
set(target "")
if(CMAKE_CROSSCOMPILING)
    set(target ${CMAKE_LIBRARY_ARCHITECTURE})
endif()
add_test(NAME e2e_package
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}
                 ${target})
set_tests_properties(e2e_package PROPERTIES TIMEOUT 1500 SKIP_RETURN_CODE 77)

# The desktop entry, the AppStream metainfo and the manual pages pass their
# checkers without a warning.
add_test(NAME desktop_entry_valid
         COMMAND sh -c "command -v desktop-file-validate >/dev/null || { echo 'skip: desktop-file-validate missing'; exit 77; }; out=$(desktop-file-validate \"$1\" 2>&1); echo \"$out\"; [ -z \"$out\" ]"
                 sh ${SKIMBREL_DESKTOP_FILE})
add_test(NAME metainfo_valid
         COMMAND sh -c "command -v appstreamcli >/dev/null || { echo 'skip: appstreamcli missing'; exit 77; }; appstreamcli validate --no-net --explain \"$1\""
                 sh ${SKIMBREL_METAINFO_FILE})
add_test(NAME manpages_lint
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/manpages_lint.sh ${SKIMBREL_MAN_PAGES})
set_tests_properties(desktop_entry_valid metainfo_valid manpages_lint
                     PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
