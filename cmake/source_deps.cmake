# The libraries of a build for a target without Debian's packaged binaries
# (the browser, the ARM64 cross build), made from Debian's packages on the
# host: the header-only ones from the system's include folders, pugixml
# compiled from Debian's source package (fetched by scripts/setup.sh outside
# the repository), the UI font found on the host. The targets carry the names
# the native build gets from the packages' CMake configs.
# Set before including: JB_DEPS_BUILD (the build's name in messages) and
# JB_DEPS_SETUP (the set-up option that fetches the pugixml source).
# NOTE: the system include folder itself must never reach the compile line (its
# C library headers would shadow the target's); only single-library folders do.

set(_jb_host_include /usr/local/include /usr/include)

# nlohmann/json: a folder holding only a link to the system's nlohmann/ headers.
find_path(JB_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS ${_jb_host_include} NO_CMAKE_FIND_ROOT_PATH
          DOC "Folder above nlohmann/json.hpp (Debian: nlohmann-json3-dev)")
if(NOT JB_NLOHMANN_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian: nlohmann-json3-dev)")
endif()
set(JB_DEPS_INCLUDE "${CMAKE_BINARY_DIR}/deps-include")
file(MAKE_DIRECTORY "${JB_DEPS_INCLUDE}")
if(NOT EXISTS "${JB_DEPS_INCLUDE}/nlohmann/json.hpp")
  file(CREATE_LINK "${JB_NLOHMANN_INCLUDE}/nlohmann" "${JB_DEPS_INCLUDE}/nlohmann" SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${JB_DEPS_INCLUDE}")

# stb: Debian keeps its headers in a folder of their own; jb_host compiles the
# implementations (JB_STB_IMPLEMENTATION, on in these builds' presets).
find_path(JB_STB_INCLUDE stb_image.h PATHS ${_jb_host_include} PATH_SUFFIXES stb NO_CMAKE_FIND_ROOT_PATH
          DOC "Folder of stb_image.h and stb_truetype.h (Debian: libstb-dev)")
if(NOT JB_STB_INCLUDE)
  message(FATAL_ERROR "stb_image.h not found (Debian: libstb-dev)")
endif()
add_library(PkgConfig::STB INTERFACE IMPORTED)
set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${JB_STB_INCLUDE}")
if(NOT JB_STB_IMPLEMENTATION)
  message(FATAL_ERROR "the ${JB_DEPS_BUILD} build needs JB_STB_IMPLEMENTATION=ON (no stb library for the target)")
endif()

# pugixml from the unpacked Debian source package.
set(JB_PUGIXML_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/web-deps/pugixml" CACHE PATH
    "Unpacked pugixml source package (scripts/setup.sh ${JB_DEPS_SETUP} fetches it)")
if(NOT EXISTS "${JB_PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
  message(FATAL_ERROR "no pugixml source under \"${JB_PUGIXML_SOURCE_DIR}\": run scripts/setup.sh ${JB_DEPS_SETUP}")
endif()
add_library(jb_pugixml STATIC "${JB_PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
target_include_directories(jb_pugixml SYSTEM PUBLIC "${JB_PUGIXML_SOURCE_DIR}/src")
target_compile_options(jb_pugixml PRIVATE -w)  # not our code: its warnings are not ours to fix
add_library(pugixml::pugixml ALIAS jb_pugixml)

# The UI font on the host, found here because the toolchain hides the host's
# folders; the main list then copies it into the asset tree as natively.
find_file(JB_FONT_FILE DejaVuSans.ttf PATHS /usr/local/share/fonts/truetype/dejavu /usr/share/fonts/truetype/dejavu
          NO_CMAKE_FIND_ROOT_PATH DOC "The UI font file (Debian: fonts-dejavu-core)")
