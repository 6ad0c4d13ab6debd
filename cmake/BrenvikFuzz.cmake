# Fuzz targets. A library keeps each target in fuzz/fuzz_<name>.cpp (it defines
# LLVMFuzzerTestOneInput) and the target's small seed inputs in
# fuzz/corpus/<name>/. Every target becomes:
#  - <lib>_fuzz_<name>_replay, built with the normal compiler around the plain
#    driver of fuzz/ReplayMain.cpp; CTest runs it over the committed corpus;
#  - <lib>_fuzz_<name>, a libFuzzer binary, only with -DBRENVIK_FUZZ=ON and clang
#    (CC=clang CXX=clang++, in a build folder of its own):
#      build-fuzz/libs/brenvik/brenvik_fuzz_job_file -max_total_time=60 NEW_CORPUS libs/brenvik/fuzz/corpus/job_file
# New files need no edit here.
set(BRENVIK_FUZZ_REPLAY_MAIN ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
# The driver is compiled once; every replay program takes its main from here.
add_library(brenvik_fuzz_replay_main STATIC ${BRENVIK_FUZZ_REPLAY_MAIN})

if(BRENVIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "BRENVIK_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # Everything is instrumented for coverage; only the fuzz binaries link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(brenvik_fuzz_targets lib)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB fsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_*.cpp)
  foreach(src ${fsrcs})
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "^fuzz_" "" name ${stem})
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
    add_executable(${lib}_${stem}_replay ${src})
    target_link_libraries(${lib}_${stem}_replay PRIVATE ${ARG_LIBS} brenvik_fuzz_replay_main)
    add_test(NAME ${lib}.${stem}.corpus COMMAND ${lib}_${stem}_replay ${corpus})
    brenvik_test_timeout(limit 300)
    set_tests_properties(${lib}.${stem}.corpus PROPERTIES TIMEOUT ${limit})
    if(BRENVIK_FUZZ)
      add_executable(${lib}_${stem} ${src})
      target_link_libraries(${lib}_${stem} PRIVATE ${ARG_LIBS})
      target_link_options(${lib}_${stem} PRIVATE -fsanitize=fuzzer)
    endif()
  endforeach()
endfunction()
