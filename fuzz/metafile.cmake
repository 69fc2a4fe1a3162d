# The metafile player under damaged input: a test of the help picture's
# damaged versions, and the fuzz target seeded with the picture itself.
skimbrel_add_test(tst_metafile_mutations SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_metafile_mutations.cpp
                  LIBS skimbrel_platform skimbrel_resources GUI)
skimbrel_add_fuzzer(metafile SOURCES ${CMAKE_CURRENT_LIST_DIR}/metafile_fuzzer.cpp
                    LIBS skimbrel_platform SEEDS ${HELP_PICTURE_WMF} ROUNDS 3000
                    DEPENDS helppicture)
