# Every test of the build runs with the leak suppressions for outside
# libraries: through its launcher (the test suites) or its environment (the
# tests added by hand), so that what qv, qvscript or a script they start leaks
# inside a system library is not reported as ours.
# cmake -DCTEST=... -DBUILD=... -DSUPPRESSIONS=... -P sanitizer_runs_check.cmake
execute_process(COMMAND ${CTEST} --show-only=json-v1 WORKING_DIRECTORY ${BUILD}
                OUTPUT_VARIABLE json RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed: ${status}")
endif()
set(wanted "LSAN_OPTIONS=suppressions=${SUPPRESSIONS}")
string(JSON count LENGTH "${json}" tests)
set(missing "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${json}" tests ${i} name)
  string(JSON command ERROR_VARIABLE no_command GET "${json}" tests ${i} command)
  string(JSON properties ERROR_VARIABLE no_properties GET "${json}" tests ${i} properties)
  string(FIND "${command}${properties}" "${wanted}" at)
  # A suite whose program is not built yet stands in for its tests and runs nothing.
  if(at EQUAL -1 AND NOT name MATCHES "_NOT_BUILT$")
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " names)
  message(FATAL_ERROR "These tests run without ${wanted}:\n  ${names}")
endif()
message(STATUS "${count} tests run with the leak suppressions")
