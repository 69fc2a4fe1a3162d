skimbrel_add_test(tst_helptext SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_helptext.cpp
                  LIBS skimbrel_help_core)
skimbrel_add_test(tst_frmhelp SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_frmhelp.cpp
                  LIBS skimbrel_help GUI)
# The banner and picture on a screen scaled by 2.
add_test(NAME tst_frmhelp_x2 COMMAND tst_frmhelp fullResolution)
set_tests_properties(tst_frmhelp_x2 PROPERTIES TIMEOUT 300 ENVIRONMENT
                     "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2")
skimbrel_add_test(tst_metafile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_metafile.cpp
                  LIBS skimbrel_platform skimbrel_resources mkhelppic_wmf GUI)
target_compile_definitions(tst_metafile PRIVATE HELP_PICTURE_WMF="${HELP_PICTURE_WMF}")
