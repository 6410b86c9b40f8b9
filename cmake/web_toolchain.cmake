# Toolchain file of the browser build (preset "web"): finds the installed
# emscripten (Debian: package emscripten, set up by scripts/setup.sh --with-web)
# and hands over to its own CMake platform file, as emcmake would.
# EMSCRIPTEN_ROOT_PATH (cache or environment EMSCRIPTEN) names another install.
if(NOT EMSCRIPTEN_ROOT_PATH AND DEFINED ENV{EMSCRIPTEN})
  set(EMSCRIPTEN_ROOT_PATH "$ENV{EMSCRIPTEN}")
endif()
if(NOT EMSCRIPTEN_ROOT_PATH)
  find_program(JB_EM_CONFIG em-config)
  if(NOT JB_EM_CONFIG)
    message(FATAL_ERROR "emscripten not found (no em-config on the path): run scripts/setup.sh --with-web")
  endif()
  execute_process(COMMAND "${JB_EM_CONFIG}" EMSCRIPTEN_ROOT OUTPUT_VARIABLE _jb_em_root
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _jb_em_rc)
  if(NOT _jb_em_rc EQUAL 0 OR NOT IS_DIRECTORY "${_jb_em_root}")
    message(FATAL_ERROR "em-config did not name the emscripten folder (got \"${_jb_em_root}\")")
  endif()
  set(EMSCRIPTEN_ROOT_PATH "${_jb_em_root}" CACHE PATH "The emscripten installation")
endif()
set(_jb_em_platform "${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake")
if(NOT EXISTS "${_jb_em_platform}")
  message(FATAL_ERROR "no CMake platform file in the emscripten folder \"${EMSCRIPTEN_ROOT_PATH}\"")
endif()
include("${_jb_em_platform}")
