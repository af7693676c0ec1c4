# Every header under src/ compiles on its own. In a unity batch (and in most .cpp files) a header follows
# others that may already have brought in what it forgets to include; here each header gets a generated file
# of its own that includes nothing else (twice, which also checks its include guard), compiled one file a
# run. Not part of the default build: `cmake --build <dir> --target tess_header_check`.
function(tess_header_check)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h)
  set(sources)
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${header})
    string(MAKE_C_IDENTIFIER ${relative} id)
    set(source ${CMAKE_BINARY_DIR}/header_check/${id}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${relative}\"\n#include \"${relative}\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(tess_header_check OBJECT EXCLUDE_FROM_ALL ${sources})
  set_target_properties(tess_header_check PROPERTIES UNITY_BUILD OFF)
  # The top layer brings every layer's include folder; the layers keep their outside libraries private, so
  # the ones whose headers a platform header includes (input_sdl.h, av_handles.h) come here by name.
  target_link_libraries(tess_header_check PRIVATE tess_startup PkgConfig::SDL2 PkgConfig::FFMPEG)
  target_include_directories(tess_header_check SYSTEM PRIVATE /usr/include/stb)
endfunction()
