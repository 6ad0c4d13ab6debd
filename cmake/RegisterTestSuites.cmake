# Read by CTest when it starts (through a test folder's TEST_INCLUDE_FILES):
# turns the suites a test program listed (cmake/ListTestSuites.cmake) into
# CTest tests.
#
# Each suite runs in one process. Starting a process that opens a display
# costs more than most tests (the toolkit, Mesa and LLVM are loaded and
# relocated each time), so one process per test spent most of a run's CPU time
# on start-ups. A test named in cmake/TestCosts.cmake runs alone instead: the
# long ones spread over the cores rather than queueing in their suite's
# process. With each_alone set (-DBRENVIK_TEST_EACH_ALONE=ON) every test runs
# in a process of its own, to find a test that leans on an earlier one.
#
# brenvik_register_suites(<list file> <prefix> <each_alone> <command...>)
# adds "<prefix>Suite" and "<prefix>Suite.Test" tests and sets
# `brenvik_registered` to their names. The costs come from the caller's
# `brenvik_test_costs` (cmake/TestCosts.cmake).

# One CTest test `name` running the tests `filter` chooses, with its cost if
# it has one; reads the caller's `command` and `cost_*`.
function(brenvik_add_gtest name filter)
  add_test("${name}" ${command} "--gtest_filter=${filter}" --gtest_also_run_disabled_tests)
  if(DEFINED "cost_${name}")
    set_tests_properties("${name}" PROPERTIES COST "${cost_${name}}")
  endif()
endfunction()

function(brenvik_register_suites list_file prefix each_alone)
  set(command ${ARGN})
  set(registered "")
  if(NOT EXISTS "${list_file}")
    get_filename_component(stem "${list_file}" NAME_WE)
    add_test("${prefix}${stem}_NOT_BUILT" "${stem}_NOT_BUILT")
    set(brenvik_registered "${prefix}${stem}_NOT_BUILT" PARENT_SCOPE)
    return()
  endif()
  foreach(entry IN LISTS brenvik_test_costs)
    string(REGEX REPLACE "=.*" "" name "${entry}")
    string(REGEX REPLACE ".*=" "" seconds "${entry}")
    set("cost_${name}" "${seconds}")
  endforeach()

  file(STRINGS "${list_file}" suites)
  foreach(line IN LISTS suites)
    string(REPLACE " " ";" tests "${line}")
    list(POP_FRONT tests suite)
    set(alone "")
    foreach(test IN LISTS tests)
      set(name "${prefix}${suite}.${test}")
      if(each_alone OR DEFINED "cost_${name}")
        brenvik_add_gtest("${name}" "${suite}.${test}")
        list(APPEND registered "${name}")
        list(APPEND alone "${suite}.${test}")
      endif()
    endforeach()
    list(LENGTH tests count)
    list(LENGTH alone alone_count)
    if(alone_count LESS count)
      set(filter "${suite}.*")
      if(alone)
        list(JOIN alone ":" excluded)
        string(APPEND filter "-${excluded}")
      endif()
      set(name "${prefix}${suite}")
      brenvik_add_gtest("${name}" "${filter}")
      list(APPEND registered "${name}")
    endif()
  endforeach()
  set(brenvik_registered "${registered}" PARENT_SCOPE)
endfunction()
