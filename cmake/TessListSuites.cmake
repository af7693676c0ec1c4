# Writes OUT: one add_test per suite that the test program EXE lists (see TessSuiteTests.cmake).
# cmake -D EXE=... -D OUT=... -D LABEL=... -D WORKDIR=... -D TIMEOUT=... -D DECODE_WORKER=...
#       [-D PER_CASE=regex]
#       -P TessListSuites.cmake
# The suites whose name matches PER_CASE get one test per case instead.
execute_process(
  COMMAND "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  TIMEOUT 120
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${result}):\n${output}${errors}")
endif()

# Only the suite lines matter (they start in the first column: "Suite." or "Prefix/Suite.  # TypeParam
# = ..."); the characters that would split or quote a CMake list are dropped before splitting.
string(REPLACE ";" " " output "${output}")
string(REPLACE "[" " " output "${output}")
string(REPLACE "]" " " output "${output}")
string(REGEX MATCHALL "[^\n]+" lines "${output}")
set(script "")
set(count 0)
function(add_one name filter)
  string(APPEND script
    "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
    " TIMEOUT ${TIMEOUT} LABELS ${LABEL}"
    " ENVIRONMENT [==[TESS_DECODE_WORKER=${DECODE_WORKER}]==])\n")
  math(EXPR count "${count} + 1")
  set(script "${script}" PARENT_SCOPE)
  set(count ${count} PARENT_SCOPE)
endfunction()
set(suite "")
set(per_case OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite ${CMAKE_MATCH_1})
    set(per_case OFF)
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      set(suite "")
    elseif(NOT PER_CASE STREQUAL "" AND suite MATCHES "${PER_CASE}")
      set(per_case ON)
    else()
      add_one(${suite} "${suite}.*")
    endif()
  elseif(per_case AND line MATCHES "^  +([A-Za-z0-9_/]+)")
    set(case ${CMAKE_MATCH_1})
    if(NOT case MATCHES "^DISABLED_")
      add_one(${suite}.${case} "${suite}.${case}")
    endif()
  endif()
endforeach()
if(count EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${EXE} lists no tests:\n${output}")
endif()
file(WRITE "${OUT}" "${script}")
