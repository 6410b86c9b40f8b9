# The libraries of the browser build, made from Debian's packages: the target
# has no packaged binaries, so the header-only ones are used from the system's
# include folder and pugixml is compiled from Debian's source package (fetched
# by scripts/setup.sh --with-web, outside the repository). The targets carry
# the names the native build gets from the packages' CMake configs.
# NOTE: the system include folder itself must never reach the compile line (its
# C library headers would shadow emscripten's); only single-library folders do.

# Compile and link with C++ exceptions: the runtime contains game errors per
# step by catching them, and emscripten turns exceptions off by default. They
# are WebAssembly exceptions: emscripten's JavaScript-based ones made every
# call that may throw (most of the frame's calls) a round trip through
# JavaScript, several times slower than native. Every object file, pugixml's
# included, must be built with the same flag (directory-wide here).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# The browser toolchain's libc++ 13 has only the experimental coroutine header,
# which clang 14 marks deprecated (see src/host/sched/coro.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The host's include folders, where Debian puts the packages' headers (the
# toolchain searches only emscripten's own tree).
set(_jb_host_include /usr/local/include /usr/include)

# nlohmann/json: a folder holding only a link to the system's nlohmann/ headers.
find_path(JB_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS ${_jb_host_include} NO_CMAKE_FIND_ROOT_PATH
          DOC "Folder above nlohmann/json.hpp (Debian: nlohmann-json3-dev)")
if(NOT JB_NLOHMANN_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian: nlohmann-json3-dev)")
endif()
set(_jb_web_include "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${_jb_web_include}")
if(NOT EXISTS "${_jb_web_include}/nlohmann/json.hpp")
  file(CREATE_LINK "${JB_NLOHMANN_INCLUDE}/nlohmann" "${_jb_web_include}/nlohmann" SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_jb_web_include}")

# stb: Debian keeps its headers in a folder of their own. jb_host compiles the
# implementations (JB_STB_IMPLEMENTATION, on in the web preset).
find_path(JB_STB_INCLUDE stb_image.h PATHS ${_jb_host_include} PATH_SUFFIXES stb NO_CMAKE_FIND_ROOT_PATH
          DOC "Folder of stb_image.h and stb_truetype.h (Debian: libstb-dev)")
if(NOT JB_STB_INCLUDE)
  message(FATAL_ERROR "stb_image.h not found (Debian: libstb-dev)")
endif()
add_library(PkgConfig::STB INTERFACE IMPORTED)
set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${JB_STB_INCLUDE}")
if(NOT JB_STB_IMPLEMENTATION)
  message(FATAL_ERROR "the browser build needs JB_STB_IMPLEMENTATION=ON (no stb library for the target)")
endif()

# pugixml from the unpacked Debian source package.
set(JB_PUGIXML_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/web-deps/pugixml" CACHE PATH
    "Unpacked pugixml source package (scripts/setup.sh --with-web fetches it)")
if(NOT EXISTS "${JB_PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
  message(FATAL_ERROR "no pugixml source under \"${JB_PUGIXML_SOURCE_DIR}\": run scripts/setup.sh --with-web")
endif()
add_library(jb_pugixml STATIC "${JB_PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
target_include_directories(jb_pugixml SYSTEM PUBLIC "${JB_PUGIXML_SOURCE_DIR}/src")
target_compile_options(jb_pugixml PRIVATE -w)  # not our code: its warnings are not ours to fix
add_library(pugixml::pugixml ALIAS jb_pugixml)

# No threads in this build: the runtime's locks are uncontended there, and
# emscripten's C library links them without -pthread.
add_library(Threads::Threads INTERFACE IMPORTED)

# The UI font on the host, found here because the toolchain hides the host's
# folders; the main list then copies it into the asset tree as natively.
find_file(JB_FONT_FILE DejaVuSans.ttf PATHS /usr/local/share/fonts/truetype/dejavu /usr/share/fonts/truetype/dejavu
          NO_CMAKE_FIND_ROOT_PATH DOC "The UI font file (Debian: fonts-dejavu-core)")

# emscripten's JavaScript optimiser (run at link time) needs node modules that
# Debian installs outside node's default search path, acorn above all: every
# link runs with NODE_PATH naming Debian's module folder.
find_path(JB_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs NO_CMAKE_FIND_ROOT_PATH
          DOC "Debian's node module folder (holds acorn, from node-acorn)")
if(NOT JB_NODE_MODULES)
  message(FATAL_ERROR "node module acorn not found (Debian: node-acorn, installed with emscripten)")
endif()
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env "NODE_PATH=${JB_NODE_MODULES}")
