# The options every test of a sanitizer build runs with: UBSan halts at its
# first report and prints its stack, and each sanitizer reads its suppressions
# (third-party code only, each with its reason) from scripts/sanitizers/.
# CTest reads the file written here before it runs any test, so plain ctest
# and scripts/ctest.sh run with them alike. Options already in the
# environment come after ours, so they win.
set(brenvik_sanitizer_env "")
set(brenvik_suppressions ${CMAKE_SOURCE_DIR}/scripts/sanitizers)
# The fuzz build carries AddressSanitizer and UBSan too, and its tests meet
# the same third-party code.
if(BRENVIK_ASAN OR BRENVIK_FUZZ)
  list(APPEND brenvik_sanitizer_env
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${brenvik_suppressions}/ubsan.supp"
    "LSAN_OPTIONS=suppressions=${brenvik_suppressions}/lsan.supp"
    # The runtime records the dynamic TLS blocks of libraries loaded at run time
    # through __tls_get_addr, and has recorded one of the main thread's in the
    # GUI tests with bounds of some 6 GB starting near zero; the exit leak
    # check then crashed scanning it ("Tracer caught signal 11", about one
    # test program in a hundred, after every test had passed). Unrecorded, such
    # blocks are not scanned; this program's own thread-locals are static TLS,
    # scanned as before.
    "ASAN_OPTIONS=intercept_tls_get_addr=0")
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
if(brenvik_env_script)
  file(WRITE ${CMAKE_BINARY_DIR}/sanitizer_options.cmake "${brenvik_env_script}")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_BINARY_DIR}/sanitizer_options.cmake)
endif()
