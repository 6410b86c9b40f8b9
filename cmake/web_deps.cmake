# The browser build's settings; its libraries come from source_deps.cmake.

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

set(JB_DEPS_BUILD browser)
set(JB_DEPS_SETUP --with-web)
include(${CMAKE_CURRENT_LIST_DIR}/source_deps.cmake)

# No threads in this build: the runtime's locks are uncontended there, and
# emscripten's C library links them without -pthread.
add_library(Threads::Threads INTERFACE IMPORTED)

# emscripten's JavaScript optimiser (run at link time) needs node modules that
# Debian installs outside node's default search path, acorn above all: every
# link runs with NODE_PATH naming Debian's module folder.
find_path(JB_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs NO_CMAKE_FIND_ROOT_PATH
          DOC "Debian's node module folder (holds acorn, from node-acorn)")
if(NOT JB_NODE_MODULES)
  message(FATAL_ERROR "node module acorn not found (Debian: node-acorn, installed with emscripten)")
endif()
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env "NODE_PATH=${JB_NODE_MODULES}")
