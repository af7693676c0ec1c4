include(${CMAKE_CURRENT_LIST_DIR}/TessSuiteTests.cmake)

# A layer is one static library built from every source file of its folder.
# Files are globbed so that adding a class never needs a change here.
# DEPS: the layers (and our own libraries) below it, whose headers its headers include: PUBLIC.
# LIBS: outside libraries its sources use: PRIVATE, so that their include folders and definitions reach no
# target above it (a static library still passes them on to the link).
function(tess_layer target)
  cmake_parse_arguments(L "RECURSE" "" "DIRS;EXCLUDE;DEPS;LIBS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS L_DIRS)
    if(L_RECURSE)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    else()
      file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    endif()
    list(APPEND sources ${found})
  endforeach()
  foreach(skip IN LISTS L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${skip}")
  endforeach()
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/layer_stubs/${target}.cpp)
    file(WRITE ${stub} "// ${target} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${L_DEPS} PRIVATE ${L_LIBS})
endfunction()

# One GoogleTest executable per test folder; every suite becomes a CTest test (TessSuiteTests.cmake).
function(tess_test_dir name)
  cmake_parse_arguments(T "RECURSE" "PER_CASE" "DEPS" ${ARGN})
  if(T_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/main/test_main.cpp)
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} tess_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    TESS_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests" TESS_BUILD_DIR_PATH="${PROJECT_BINARY_DIR}")
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools/lib)
  target_compile_options(test_${name} PRIVATE ${TESS_TEST_OPTIMIZATION})
  target_compile_definitions(test_${name} PRIVATE
    TESS_DECODE_WORKER_PATH="$<TARGET_FILE:tessaroon-decode>")
  add_dependencies(test_${name} tessaroon-decode)
  if(TESS_TEST_PCH_FROM)
    target_precompile_headers(test_${name} REUSE_FROM ${TESS_TEST_PCH_FROM})
  endif()
  tess_suite_tests(test_${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} TIMEOUT 1500
    PER_CASE "${T_PER_CASE}")
endfunction()
