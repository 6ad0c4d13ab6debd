# One static library per folder: every .cpp under src/ is part of it, every
# test_*.cpp under tests/ goes into its one test executable, every bench_*.cpp
# directly in bench/ into its benchmark (sub-folders hold stand-alone
# programs). New files need no edit here.
function(brenvik_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  else()
    # A library still without sources is headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS} ${ARG_PRIVATE_LIBS})
  endif()
endfunction()

# Most of a file's compile goes to parsing the same headers (the standard
# library, the toolkit, GoogleTest) again: compiled eight files to a batch, the
# test programs and the libraries take under half the CPU time. -DBRENVIK_UNITY=OFF
# compiles file by file, which rebuilds less after a one-file edit.
function(brenvik_unity target)
  if(BRENVIK_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # The batch name check (cmake/BatchNameCheck.cmake) expects its batches.
    set_property(GLOBAL APPEND PROPERTY BRENVIK_BATCHED_TARGETS "${target}=${CMAKE_CURRENT_BINARY_DIR}")
    # A file included into a batch counts as a header, where a test class
    # derived from a fixture in an unnamed namespace would draw a warning.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endfunction()

# The test files themselves are built at -O1: most of their code is the
# test framework's macros, which -O2 spends much longer on for little gain.
# The support code that does real computation (the safety kit's simulation and
# exact check) sits in a kit library at the normal level.
# -DBRENVIK_TEST_FULL_OPT=ON keeps the normal level everywhere.
function(brenvik_test_optimisation target)
  if(NOT BRENVIK_TEST_FULL_OPT AND CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# KIT names support files under tests/ (no tests in them) that other test
# programs use too: they are compiled once, into the static library
# ${name}_test_kit, which the test programs link.
# A test's time limit of `seconds` in the usual build, scaled for sanitizer builds.
function(brenvik_test_timeout out seconds)
  math(EXPR scaled "${seconds} * ${BRENVIK_TEST_TIME_SCALE}")
  set(${out} ${scaled} PARENT_SCOPE)
endfunction()

function(brenvik_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS;KIT" ${ARGN})
  file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT tsrcs)
    return()
  endif()
  if(ARG_KIT)
    list(TRANSFORM ARG_KIT PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/tests/)
    list(REMOVE_ITEM tsrcs ${ARG_KIT})
    add_library(${name}_test_kit STATIC ${ARG_KIT})
    target_include_directories(${name}_test_kit PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests
      PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/libs/bv/tests)
    target_link_libraries(${name}_test_kit PUBLIC ${ARG_LIBS} GTest::gtest)
  endif()
  add_executable(${name}_tests ${tsrcs})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_KIT)
    target_link_libraries(${name}_tests PRIVATE ${name}_test_kit)
  endif()
  target_compile_definitions(${name}_tests PRIVATE TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  brenvik_unity(${name}_tests)
  brenvik_test_optimisation(${name}_tests)
  brenvik_test_timeout(limit 300)
  brenvik_test_suites(${name}_tests PROPERTIES TIMEOUT ${limit})
endfunction()

# Registers a test program's tests with CTest, one test per suite (see
# cmake/RegisterTestSuites.cmake): the program lists its tests after each link,
# and CTest reads the list when it starts.
#   PREFIX       put before every test's name
#   FILTER       a GoogleTest filter choosing the tests
#   LAUNCHER     a command the program runs under
#   ENVIRONMENT  the tests' environment (a list of NAME=VALUE)
#   PROPERTIES   further test properties, as name value pairs
function(brenvik_test_suites target)
  cmake_parse_arguments(ARG "" "PREFIX;FILTER;LAUNCHER" "ENVIRONMENT;PROPERTIES" ${ARGN})
  # A program may be listed more than once, under different filters.
  string(MD5 selection "${ARG_PREFIX}|${ARG_FILTER}")
  string(SUBSTRING ${selection} 0 8 selection)
  set(stem ${target}_${selection})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${stem}_suites.txt)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${stem}_suites.cmake)
  add_custom_command(OUTPUT ${list_file}
    COMMAND ${CMAKE_COMMAND} -D EXECUTABLE=$<TARGET_FILE:${target}> -D FILTER=${ARG_FILTER}
            -D OUTPUT=${list_file} -P ${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake
    COMMENT "Listing the tests of ${target}" VERBATIM)
  add_custom_target(${stem}_list ALL DEPENDS ${list_file})
  set(properties "")
  foreach(word IN LISTS ARG_PROPERTIES)
    string(APPEND properties " [==[${word}]==]")
  endforeach()
  if(ARG_ENVIRONMENT)
    string(APPEND properties " ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]")
  endif()
  file(GENERATE OUTPUT ${include_file} CONTENT
"include([==[${PROJECT_SOURCE_DIR}/cmake/TestCosts.cmake]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/RegisterTestSuites.cmake]==])
brenvik_register_suites([==[${list_file}]==] [==[${ARG_PREFIX}]==] $<BOOL:${BRENVIK_TEST_EACH_ALONE}> ${ARG_LAUNCHER} [==[$<TARGET_FILE:${target}>]==])
set_tests_properties(\${brenvik_registered} PROPERTIES${properties})
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

function(brenvik_benchmarks name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT BRENVIK_BENCH)
    return()
  endif()
  file(GLOB bsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  if(NOT bsrcs)
    return()
  endif()
  add_executable(${name}_bench ${bsrcs})
  target_link_libraries(${name}_bench PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name}_bench PRIVATE BENCH_DATA_DIR="${CMAKE_SOURCE_DIR}/../shared/bench")
endfunction()
