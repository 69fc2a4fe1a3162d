# The compiler warnings of our own code, as a usage requirement rather than
# global flags: skimbrel_warnings carries them, and skimbrel_link_warnings
# links it privately into every target that compiles, in a folder and those
# below it. A target of another project built beside ours keeps its own.
add_library(skimbrel_warnings INTERFACE)
target_compile_options(skimbrel_warnings INTERFACE -Wall -Wextra)

function(skimbrel_link_warnings dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_link_libraries(${target} PRIVATE skimbrel_warnings)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        skimbrel_link_warnings(${subdir})
    endforeach()
endfunction()
