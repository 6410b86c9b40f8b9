# The libraries of the ARM64 cross build, made from Debian's packages where
# no arm64 build of them is installed beside the host's: the header-only ones
# (nlohmann/json, stb; the JNI headers in the main list) from the host's include folders,
# pugixml and GoogleTest compiled from Debian's sources (pugixml's source
# package is fetched by scripts/setup.sh --with-arm64; GoogleTest's source
# comes with libgtest-dev). The targets carry the names the native build gets
# from the packages' CMake configs. SDL2 is not among them: no backend, no
# programs, no window tests in this build.
# NOTE: the host's /usr/include itself must never reach the compile line (its
# C library headers would shadow the target's); only single-library folders do.

set(_jb_host_include /usr/local/include /usr/include)

# Floats round as on the desktop: g++ fuses a * b + c into one ARM64 multiply-
# add by default, which rounds once instead of twice, so the same expression
# gave different last bits wherever it was inlined differently (the drawing
# pass's corners against the scene's own transforms) and a replay's state
# hash would differ between the processors.
add_compile_options(-ffp-contract=off)

# nlohmann/json: a folder holding only a link to the system's nlohmann/ headers.
find_path(JB_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS ${_jb_host_include} NO_CMAKE_FIND_ROOT_PATH
          DOC "Folder above nlohmann/json.hpp (Debian: nlohmann-json3-dev)")
if(NOT JB_NLOHMANN_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian: nlohmann-json3-dev)")
endif()
set(_jb_cross_include "${CMAKE_BINARY_DIR}/cross-include")
file(MAKE_DIRECTORY "${_jb_cross_include}")
if(NOT EXISTS "${_jb_cross_include}/nlohmann/json.hpp")
  file(CREATE_LINK "${JB_NLOHMANN_INCLUDE}/nlohmann" "${_jb_cross_include}/nlohmann" SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_jb_cross_include}")

# stb: Debian keeps its headers in a folder of their own; jb_host compiles the
# implementations (JB_STB_IMPLEMENTATION, on in the arm64 preset).
find_path(JB_STB_INCLUDE stb_image.h PATHS ${_jb_host_include} PATH_SUFFIXES stb NO_CMAKE_FIND_ROOT_PATH
          DOC "Folder of stb_image.h and stb_truetype.h (Debian: libstb-dev)")
if(NOT JB_STB_INCLUDE)
  message(FATAL_ERROR "stb_image.h not found (Debian: libstb-dev)")
endif()
# The tests write PNG fixtures with stb_image_write, which Debian's libstb
# carries natively: here a one-line source of ours compiles it from the header.
set(_jb_stb_write "${CMAKE_BINARY_DIR}/cross-include/stb_image_write_impl.cpp")
file(WRITE "${_jb_stb_write}.in" "// stb_image_write for the cross build's tests.\n"
     "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
configure_file("${_jb_stb_write}.in" "${_jb_stb_write}" COPYONLY)
add_library(jb_stb_write STATIC "${_jb_stb_write}")
target_include_directories(jb_stb_write SYSTEM PRIVATE "${JB_STB_INCLUDE}")
target_compile_options(jb_stb_write PRIVATE -w)
add_library(PkgConfig::STB INTERFACE IMPORTED)
set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${JB_STB_INCLUDE}"
                                                INTERFACE_LINK_LIBRARIES jb_stb_write)
if(NOT JB_STB_IMPLEMENTATION)
  message(FATAL_ERROR "the arm64 build needs JB_STB_IMPLEMENTATION=ON (no stb library for the target)")
endif()

# pugixml from the unpacked Debian source package (shared with the browser build).
set(JB_PUGIXML_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/web-deps/pugixml" CACHE PATH
    "Unpacked pugixml source package (scripts/setup.sh --with-arm64 fetches it)")
if(NOT EXISTS "${JB_PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
  message(FATAL_ERROR "no pugixml source under \"${JB_PUGIXML_SOURCE_DIR}\": run scripts/setup.sh --with-arm64")
endif()
add_library(jb_pugixml STATIC "${JB_PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
target_include_directories(jb_pugixml SYSTEM PUBLIC "${JB_PUGIXML_SOURCE_DIR}/src")
target_compile_options(jb_pugixml PRIVATE -w)  # not our code: its warnings are not ours to fix
add_library(pugixml::pugixml ALIAS jb_pugixml)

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

# The UI font on the host, found here because the toolchain hides the host's
# folders; the main list then copies it into the asset tree as natively.
find_file(JB_FONT_FILE DejaVuSans.ttf PATHS /usr/local/share/fonts/truetype/dejavu /usr/share/fonts/truetype/dejavu
          NO_CMAKE_FIND_ROOT_PATH DOC "The UI font file (Debian: fonts-dejavu-core)")
