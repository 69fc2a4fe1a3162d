# The generators built for the build machine, in a sub-build of this source
# tree (build/native) configured without the cross toolchain. It builds only
# the generator targets and is brought up to date on every build.
include(ExternalProject)
set(native_dir ${CMAKE_BINARY_DIR}/native)
set(native_tools "")
foreach(tool IN LISTS SKIMBREL_GENERATORS)
    set(SKIMBREL_RUN_${tool} ${native_dir}/tools/${tool} CACHE INTERNAL
        "runs ${tool} during the build")
    list(APPEND native_tools ${native_dir}/tools/${tool})
endforeach()
ExternalProject_Add(native_generators
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${native_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DSKIMBREL_GENERATORS_ONLY=ON
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${SKIMBREL_GENERATORS}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${native_tools}
    INSTALL_COMMAND "")
