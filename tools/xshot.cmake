# xshot: a rectangle of the X screen as a PNG, for scripts/screenshots.
add_executable(xshot xshot/main.cpp)
set_target_properties(xshot PROPERTIES AUTOMOC OFF)
target_link_libraries(xshot PRIVATE Qt6::Gui)
