# Files compiled in one batch share one translation unit, where helpers of one
# name in unnamed namespaces (or `static`) overload each other and a call can
# bind to the other file's helper unnoticed. unity.local_names reads the
# batches from the build's compile_commands.json, as the build forms them, and
# fails on a name that two files of one batch keep to themselves
# (scripts/check_batch_names.py); unity.local_names_checker tests the check on
# its fixtures. Included after every target is defined: brenvik_unity records
# the batched targets, each of which must show batches.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  set(batch_check_python ${Python3_EXECUTABLE})
else()
  # Fails with the reason in its name rather than leaving the check out.
  set(batch_check_python python3_NOT_FOUND)
endif()
set(batch_check ${CMAKE_SOURCE_DIR}/scripts/check_batch_names.py)
add_test(NAME unity.local_names_checker
  COMMAND ${batch_check_python} ${CMAKE_SOURCE_DIR}/scripts/tests/test_check_batch_names.py)
if(BRENVIK_UNITY)
  get_property(batched_targets GLOBAL PROPERTY BRENVIK_BATCHED_TARGETS)
  set(target_args "")
  foreach(entry IN LISTS batched_targets)
    list(APPEND target_args --target ${entry})
  endforeach()
  add_test(NAME unity.local_names
    COMMAND ${batch_check_python} ${batch_check} --build-dir ${CMAKE_BINARY_DIR}
            --source-dir ${CMAKE_SOURCE_DIR} ${target_args})
else()
  # Registered all the same, so a run shows it skipped and why.
  message(STATUS "unity.local_names is skipped: -DBRENVIK_UNITY=OFF compiles file by file, no two files share a batch")
  add_test(NAME unity.local_names COMMAND ${batch_check_python} ${batch_check} --not-batched)
  set_tests_properties(unity.local_names PROPERTIES SKIP_RETURN_CODE 77)
endif()
brenvik_test_timeout(limit 120)
set_tests_properties(unity.local_names unity.local_names_checker PROPERTIES TIMEOUT ${limit})
