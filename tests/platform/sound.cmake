skimbrel_add_test(tst_sound GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sound.cpp
                  LIBS skimbrel_sound Qt6::Widgets)
# libspeechd is built without frame pointers: its leak (tests/lsan.supp) is
# found by name only with the slow unwinder.
set_tests_properties(tst_sound PROPERTIES ENVIRONMENT_MODIFICATION
                     "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0")
