# ThreadSanitizer builds: every executable gets the run's default options
# (cmake/TsanDefaultOptions.cpp.in), whichever folder defined it. Included
# after all folders are added.
set(BRENVIK_TSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/scripts/sanitizers/tsan.supp)
set(brenvik_tsan_options_cpp ${CMAKE_BINARY_DIR}/generated/TsanDefaultOptions.cpp)
configure_file(${CMAKE_SOURCE_DIR}/cmake/TsanDefaultOptions.cpp.in ${brenvik_tsan_options_cpp} @ONLY)

function(brenvik_tsan_options_in dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${brenvik_tsan_options_cpp})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    brenvik_tsan_options_in(${sub})
  endforeach()
endfunction()

brenvik_tsan_options_in(${CMAKE_SOURCE_DIR})
