# Fails when a test of the build has no time limit of its own, or one that is
# not a hang limit a CI run can afford: each test's TIMEOUT property is set on
# the test, at least a minute (ten times its cost on a quiet two-core run,
# which a slow or busy machine doing the test's work does not reach) and at
# most 2400 s, so that a hanging test still ends CI's run well within its
# 90 minutes. CTest's --timeout gives a default to the tests without one; no
# test is left to it.
#
#   cmake -DCTEST=<ctest> -DBUILD=<build folder> -P HangLimits.cmake
if(NOT CTEST OR NOT BUILD)
  message(FATAL_ERROR "CTEST (the ctest program) and BUILD (the build folder) must be set")
endif()
set(shortest 60)
set(longest 2400)

execute_process(COMMAND ${CTEST} --show-only=json-v1 WORKING_DIRECTORY ${BUILD}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ctest --show-only=json-v1 failed in ${BUILD}")
endif()
string(JSON count LENGTH "${listing}" tests)
if(count EQUAL 0)
  message(FATAL_ERROR "no test in ${BUILD}")
endif()
set(offenders)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${listing}" tests ${i} name)
  set(limit "")
  string(JSON properties ERROR_VARIABLE none GET "${listing}" tests ${i} properties)
  if(NOT none)
    string(JSON properties_count LENGTH "${properties}")
    math(EXPR last_property "${properties_count} - 1")
    foreach(p RANGE ${last_property})
      string(JSON property GET "${properties}" ${p} name)
      if(property STREQUAL "TIMEOUT")
        string(JSON limit GET "${properties}" ${p} value)
      endif()
    endforeach()
  endif()
  if(limit STREQUAL "")
    list(APPEND offenders "  ${name}: no TIMEOUT")
  elseif(limit LESS shortest OR limit GREATER longest)
    list(APPEND offenders "  ${name}: TIMEOUT ${limit}, not within ${shortest} to ${longest} s")
  endif()
endforeach()

if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "tests without a hang limit of their own within ${shortest} to ${longest} s:\n${text}")
endif()
message(STATUS "each of the ${count} tests has a hang limit of its own within ${shortest} to ${longest} s")
