# Helpers that turn a source folder into a library and a test folder into one
# test executable, so adding a file never needs a CMake edit.

# jb_library(<folder under src> [ROOMS ...] [DEPS ...] [PRIVATE_DEPS ...] [DEFINES ...])
# Target name: jb_ + folder with "/" replaced by "_". ROOMS names sub-folders
# whose .cpp files belong to the same library (the runtime's parts). A folder
# without .cpp files gives an INTERFACE library, so later layers can depend on
# it already.
function(jb_library folder)
  cmake_parse_arguments(ARG "" "" "ROOMS;DEPS;PRIVATE_DEPS;DEFINES" ${ARGN})
  string(REPLACE "/" "_" name "jb_${folder}")
  set(globs "${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(room IN LISTS ARG_ROOMS)
    list(APPEND globs "${CMAKE_SOURCE_DIR}/src/${folder}/${room}/*.cpp")
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    if(ARG_DEFINES)
      target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# jb_test_folder(<folder under tests> [ROOMS ...] [DEPS ...] [DISCOVERY PRE_TEST|POST_BUILD])
# One executable test_<folder> from every .cpp in the folder and in the
# sub-folders ROOMS names (tests mirroring a library's rooms), run through CTest.
function(jb_test_folder folder)
  cmake_parse_arguments(ARG "" "DISCOVERY" "ROOMS;DEPS" ${ARGN})
  string(REPLACE "/" "_" name "test_${folder}")
  set(globs "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
  foreach(room IN LISTS ARG_ROOMS)
    list(APPEND globs "${CMAKE_SOURCE_DIR}/tests/${folder}/${room}/*.cpp")
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  if(NOT srcs)
    return()
  endif()
  if(NOT ARG_DISCOVERY)
    set(ARG_DISCOVERY POST_BUILD)
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} jb_host_testing GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  # NO_PRETTY_VALUES: CTest names are the generated case names only, never the
  # printed parameter (a struct prints as bytes, addresses included).
  gtest_discover_tests(${name} DISCOVERY_MODE ${ARG_DISCOVERY} NO_PRETTY_VALUES
    # One variable per property: gtest_discover_tests splits a ";" inside a
    # property value into separate arguments, which would drop the second one.
    PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp"
               ENVIRONMENT_MODIFICATION "JUICEBELT_ASSETS=set:${CMAKE_SOURCE_DIR}/assets")
endfunction()
