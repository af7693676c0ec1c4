# Builds every file under a folder into a target as a table of named byte arrays.
#
# Configure time: tess_embed_resources(<target> <folder>) lists the files (names relative to the
# folder, "/" separated; hidden files skipped) and adds a generated source to the target.
# Build time: this same file runs in script mode and writes that source, so a changed resource
# rebuilds only the table.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: -DRES_DIR=<folder> -DRES_LIST=<file with one relative name a line> -DRES_OUT=<cpp>
  file(STRINGS "${RES_LIST}" names ENCODING UTF-8)
  set(body "// Generated from the resources folder; do not edit.\n#include \"platform/system/embedded_files.h\"\n\nnamespace plat::detail {\nnamespace {\n")
  set(table "")
  set(index 0)
  foreach(name IN LISTS names)
    if(name STREQUAL "")
      continue()
    endif()
    file(READ "${RES_DIR}/${name}" hex HEX)
    string(LENGTH "${hex}" hexlen)
    math(EXPR size "${hexlen} / 2")
    if(size EQUAL 0)
      set(bytes "0")
    else()
      string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
      string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n" bytes "${bytes}")
    endif()
    string(APPEND body "const unsigned char kData${index}[] = {\n${bytes}\n};\n")
    string(REPLACE "\\" "\\\\" cname "${name}")
    string(REPLACE "\"" "\\\"" cname "${cname}")
    string(APPEND table "    {\"${cname}\", kData${index}, ${size}u},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND body "}  // namespace\n\n")
  string(APPEND body "const EmbeddedFile kEmbeddedFiles[] = {\n${table}    {nullptr, nullptr, 0u},\n};\n")
  string(APPEND body "const std::size_t kEmbeddedFileCount = ${index};\n\n}  // namespace plat::detail\n")
  file(WRITE "${RES_OUT}.tmp" "${body}")
  file(COPY_FILE "${RES_OUT}.tmp" "${RES_OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${RES_OUT}.tmp")
  return()
endif()

function(tess_embed_resources target folder)
  set(files)
  if(IS_DIRECTORY "${folder}")
    file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
  endif()
  list(FILTER files EXCLUDE REGEX "(^|/)\\.")
  list(SORT files)
  set(gen_dir "${CMAKE_BINARY_DIR}/generated")
  set(list_file "${gen_dir}/${target}_resources.txt")
  set(out "${gen_dir}/${target}_resources.cpp")
  list(JOIN files "\n" listing)
  file(CONFIGURE OUTPUT "${list_file}" CONTENT "${listing}\n" @ONLY)
  set(deps)
  foreach(f IN LISTS files)
    list(APPEND deps "${folder}/${f}")
  endforeach()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DRES_DIR=${folder} -DRES_LIST=${list_file} -DRES_OUT=${out}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${deps} "${list_file}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    COMMENT "Embedding resources into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
