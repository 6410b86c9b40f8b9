# The libraries of the ARM64 cross build, made from Debian's packages where
# no arm64 build of them is installed beside the host's: the header-only ones
# (nlohmann/json, stb; the JNI headers in the main list) from the host's include folders,
# pugixml and GoogleTest compiled from Debian's sources (pugixml's source
# package is fetched by scripts/setup.sh --with-arm64; GoogleTest's source
# comes with libgtest-dev). The targets carry the names the native build gets
# from the packages' CMake configs. SDL2 is not among them: no backend, no
# programs, no window tests in this build.
# The shared part is source_deps.cmake.

# Floats round as on the desktop: g++ fuses a * b + c into one ARM64 multiply-
# add by default, which rounds once instead of twice, so the same expression
# gave different last bits wherever it was inlined differently (the drawing
# pass's corners against the scene's own transforms) and a replay's state
# hash would differ between the processors.
add_compile_options(-ffp-contract=off)

set(JB_DEPS_BUILD arm64)
set(JB_DEPS_SETUP --with-arm64)
include(${CMAKE_CURRENT_LIST_DIR}/source_deps.cmake)

# The tests write PNG fixtures with stb_image_write, which Debian's libstb
# carries natively: here a one-line source of ours compiles it from the header.
set(_jb_stb_write "${JB_DEPS_INCLUDE}/stb_image_write_impl.cpp")
file(WRITE "${_jb_stb_write}.in" "// stb_image_write for the cross build's tests.\n"
     "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
configure_file("${_jb_stb_write}.in" "${_jb_stb_write}" COPYONLY)
add_library(jb_stb_write STATIC "${_jb_stb_write}")
target_include_directories(jb_stb_write SYSTEM PRIVATE "${JB_STB_INCLUDE}")
target_compile_options(jb_stb_write PRIVATE -w)
set_property(TARGET PkgConfig::STB APPEND PROPERTY INTERFACE_LINK_LIBRARIES jb_stb_write)

# GoogleTest from its source in libgtest-dev.
if(JB_TESTS)
  set(JB_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's source (Debian: libgtest-dev)")
  if(NOT EXISTS "${JB_GTEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "no GoogleTest source under \"${JB_GTEST_SOURCE_DIR}\" (Debian: libgtest-dev)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory("${JB_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  foreach(t gtest gtest_main gmock gmock_main)
    target_compile_options(${t} PRIVATE -w)
    if(NOT TARGET GTest::${t})
      add_library(GTest::${t} ALIAS ${t})
    endif()
  endforeach()
endif()

find_package(Threads REQUIRED)
