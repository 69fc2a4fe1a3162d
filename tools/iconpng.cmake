# The compiled-in 32 x 32 program icon as a PNG, for the icon theme.
add_executable(mkiconpng mkiconpng/main.cpp)
set_target_properties(mkiconpng PROPERTIES AUTOMOC OFF)
target_include_directories(mkiconpng PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(mkiconpng PRIVATE Qt6::Gui)
