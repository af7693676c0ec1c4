# One CTest test per GoogleTest suite of a test program, named after the suite and labelled with the
# program. A suite runs as one process, so the cases of a suite share its start-up (the program's
# loading and, for the drawing tests, one headless GL context) instead of paying it once each. A suite of
# long cases (whole games) can keep one test per case, named Suite.Case, with PER_CASE <regex of suite
# names>, so that they run side by side and each has the whole time limit. Run one
# case with the program itself: <build>/tests/test_<folder> --gtest_filter=Suite.Case
#
# Every test finds the player's sound decoder through TESS_DECODE_WORKER
# (platform/audio/worker/decode_worker.h).
#
# The list is made after each link by running the program with --gtest_list_tests
# (TessListSuites.cmake), so adding a suite needs no change here.
set(TESS_LIST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TessListSuites.cmake)

function(tess_suite_tests target)
  cmake_parse_arguments(S "" "WORKING_DIRECTORY;TIMEOUT;PER_CASE" "" ${ARGN})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D OUT=${list_file} -D LABEL=${target}
            -D WORKDIR=${S_WORKING_DIRECTORY} -D TIMEOUT=${S_TIMEOUT} -D PER_CASE=${S_PER_CASE}
            -D DECODE_WORKER=$<TARGET_FILE:tessaroon-decode>
            -P ${TESS_LIST_SUITES_SCRIPT}
    BYPRODUCTS ${list_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
