# A layer is one static library built from every source file of its folder.
# Files are globbed so that adding a class never needs a change here.
function(tess_layer target)
  cmake_parse_arguments(L "RECURSE" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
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
  target_link_libraries(${target} PUBLIC ${L_DEPS})
endfunction()

# One GoogleTest executable per test folder; every case becomes a CTest test.
function(tess_test_dir name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/main/test_main.cpp)
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} tess_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    TESS_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests" TESS_BUILD_DIR_PATH="${PROJECT_BINARY_DIR}")
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools/lib)
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300)
endfunction()
