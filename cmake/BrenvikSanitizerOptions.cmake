# The options every test of a sanitizer build runs with: UBSan halts at its
# first report and prints its stack, and each sanitizer reads its suppressions
# (third-party code only, each with its reason) from scripts/sanitizers/.
# CTest reads the file written here before it runs any test, so plain ctest
# and scripts/ctest.sh run with them alike. Options already in the
# environment come after ours, so they win.
set(brenvik_sanitizer_env "")
set(brenvik_suppressions ${CMAKE_SOURCE_DIR}/scripts/sanitizers)
if(BRENVIK_ASAN)
  list(APPEND brenvik_sanitizer_env
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${brenvik_suppressions}/ubsan.supp"
    "LSAN_OPTIONS=suppressions=${brenvik_suppressions}/lsan.supp")
endif()

set(brenvik_env_script "")
foreach(entry IN LISTS brenvik_sanitizer_env)
  string(FIND "${entry}" "=" split)
  string(SUBSTRING "${entry}" 0 ${split} name)
  math(EXPR split "${split} + 1")
  string(SUBSTRING "${entry}" ${split} -1 value)
  string(APPEND brenvik_env_script
    "if(DEFINED ENV{${name}})\n  set(ENV{${name}} \"${value}:\$ENV{${name}}\")\n"
    "else()\n  set(ENV{${name}} \"${value}\")\nendif()\n")
endforeach()
# Mesa's software rasterizer renders on threads of its own, torn down as a
# test program exits while LeakSanitizer's exit check stops every thread to
# scan it; the check's tracer has crashed on such a thread ("Tracer caught
# signal 11", a fault of the runtime with no leak found, after every test had
# passed). Rendering on the calling thread leaves no such thread to race.
if(BRENVIK_ASAN)
  string(APPEND brenvik_env_script
    "if(NOT DEFINED ENV{LP_NUM_THREADS})\n  set(ENV{LP_NUM_THREADS} 0)\nendif()\n")
endif()
if(brenvik_env_script)
  file(WRITE ${CMAKE_BINARY_DIR}/sanitizer_options.cmake "${brenvik_env_script}")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_BINARY_DIR}/sanitizer_options.cmake)
endif()
