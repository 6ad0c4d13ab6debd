# The heavy headers nearly every file of a target includes are parsed once (a
# precompiled header) instead of once per file; -DBRENVIK_PCH=OFF leaves them
# out. Only headers from outside the tree: one naming the tree's own files would
# be rebuilt, with every file using it, at each change to them.
set(BRENVIK_PCH_STD <algorithm> <cmath> <cstdint> <cstring> <filesystem> <fstream> <functional>
  <limits> <map> <memory> <optional> <sstream> <string> <string_view> <utility> <vector>)
set(BRENVIK_PCH_LIB ${BRENVIK_PCH_STD} <spdlog/spdlog.h>)
set(BRENVIK_PCH_TEST ${BRENVIK_PCH_LIB} <gtest/gtest.h>)

# A target whose only job is to hold the precompiled header HEADERS, compiled
# with the flags and defines LIBS pass on; targets built the same way take it
# with brenvik_use_pch. The holder has none of the users' own defines (test
# folders' absolute paths): a precompiled header differs at every compile, so
# the compiler cache must find it by its command alone, the same in every
# clone, for the files using it to be found in the cache too.
function(brenvik_pch_holder name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  if(NOT BRENVIK_PCH)
    return()
  endif()
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// Holds the precompiled header of ${name}.\n")
  add_library(${name} OBJECT ${src})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

function(brenvik_use_pch target holder)
  if(BRENVIK_PCH)
    target_precompile_headers(${target} REUSE_FROM ${holder})
  endif()
endfunction()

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

function(brenvik_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT tsrcs)
    return()
  endif()
  add_executable(${name}_tests ${tsrcs})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  if(NOT TARGET brenvik_test_pch)
    brenvik_pch_holder(brenvik_test_pch HEADERS ${BRENVIK_PCH_TEST} LIBS bv GTest::gtest)
  endif()
  brenvik_use_pch(${name}_tests brenvik_test_pch)
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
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
