# Run after a test program is linked (cmake -P): lists its tests by suite into
# OUTPUT, one line per suite, "Suite Test1 Test2 ...", for
# cmake/RegisterTestSuites.cmake to read when CTest starts.
#   EXECUTABLE  the test program
#   FILTER      a GoogleTest filter for the listing (optional)
#   OUTPUT      the list file

set(arguments --gtest_list_tests)
if(FILTER)
  list(APPEND arguments "--gtest_filter=${FILTER}")
endif()
execute_process(COMMAND "${EXECUTABLE}" ${arguments}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors TIMEOUT 120)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${status}):\n${errors}")
endif()

# A parameter's value is printed after "#" and may hold any character, the
# list separator too: only names are kept.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(text "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
    if(suite)
      string(APPEND text "${suite}\n")
    endif()
    set(suite "${CMAKE_MATCH_1}")
  elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)( .*)?$")
    string(APPEND suite " ${CMAKE_MATCH_1}")
  elseif(NOT line STREQUAL "" AND NOT line MATCHES "^Running main\\(\\) from ")
    # A name this script cannot read would leave its tests out of every run.
    message(FATAL_ERROR "Listing the tests of ${EXECUTABLE}: cannot read the line \"${line}\"")
  endif()
endforeach()
if(suite)
  string(APPEND text "${suite}\n")
endif()

# Written whole or not at all: CTest never reads half a list.
file(WRITE "${OUTPUT}.part" "${text}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
