#!/usr/bin/env bash
# Fails when an include in src/ breaks the layer rules of docs/architecture.md:
#  - a layer includes a header of a layer it does not link, directly or through the layers it links
#    (the tess_layer calls of src/CMakeLists.txt, read here: the links are the one statement of the order);
#    an executable's own sources (add_executable) are held to the layers that executable links
#    (target_link_libraries), wherever their folder is;
#  - an outside library's header is included outside the folders that use it, directly or through one of our
#    headers that includes it: SDL, GL, FFmpeg, FreeType, fontconfig, libpng, libjpeg, giflib and stb in
#    src/platform/ only; Vorbis and Ogg in src/platform/ and src/audio/; Box2D in src/runtime/; LZ4 in
#    src/data/.
# An include is ours when it names a file under src/, in quotes or angle brackets alike: the compiler finds
# both through the include folder src/. A library's header counts under any folder before its name, as the
# system installs them (libpng16/png.h, stb/stb_image.h, x86_64-linux-gnu/libavcodec/avcodec.h).
# Tests, tools, benchmarks and fuzz targets may reach below the platform's interface and are not checked.
# It reads the sources only (no build); CI runs it before the build, and CTest as the test IncludeRules.
#   scripts/check-includes.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Outside libraries: a name, the include paths that are its headers, the folders that may include them.
libraries='
SDL        ^(SDL2/|SDL[^/]*\.h$)                        src/platform/
GL         ^(epoxy|GL|GLES[0-9]*|EGL)/                  src/platform/
FFmpeg     ^lib(av[a-z]*|sw[a-z]*|postproc)/            src/platform/
FreeType   ^(ft2build\.h$|freetype/)                    src/platform/
fontconfig ^fontconfig/                                 src/platform/
libpng     ^png(conf|libconf)?\.h$                      src/platform/
libjpeg    ^(jpeglib|jerror|jconfig|jmorecfg|turbojpeg)\.h$ src/platform/
giflib     ^gif_lib\.h$                                 src/platform/
stb        ^stb_[a-z_]*\.h$                             src/platform/
Vorbis     ^vorbis/                                     src/platform/,src/audio/
Ogg        ^ogg/                                        src/platform/,src/audio/
Box2D      ^box2d/                                      src/runtime/
LZ4        ^lz4[a-z]*\.h$                               src/data/
'

mapfile -t sources < <(find src -name '*.h' -o -name '*.cpp' -o -name '*.c' | LC_ALL=C sort)
if [ "${#sources[@]}" -eq 0 ] || [ ! -f src/CMakeLists.txt ]; then
  echo "check-includes.sh: no sources under $(pwd)/src" >&2
  exit 2
fi

awk -v libraries="$libraries" '
function fail(text) { print text; bad = 1 }
# Whether the include path `text`, or the same path without one or more of its leading folders, matches
# `pattern`.
function is_library(text, pattern,    slash) {
  for (;;) {
    if (text ~ pattern) return 1
    slash = index(text, "/")
    if (slash == 0) return 0
    text = substr(text, slash + 1)
  }
}
# The words of `list` that name one of our libraries (tess_...), each led by a space.
function tess_targets(list,    count, item, i, found) {
  found = ""
  count = split(list, item, /[ \t]+/)
  for (i = 1; i <= count; ++i)
    if (item[i] ~ /^tess_/) found = found " " item[i]
  return found
}
# The layer of a file: the one whose folder is the longest start of its path.
function layer_of(path,    name, best, folder) {
  best = ""
  for (name in folder_of) {
    folder = folder_of[name]
    if (index(path, folder) == 1 && length(folder) > length(folder_of[best])) best = name
  }
  return best
}
BEGIN {
  count = split(libraries, rows, "\n")
  for (i = 1; i <= count; ++i) {
    if (split(rows[i], field, " ") != 3) continue
    lib_names[++libs] = field[1]
    lib_pattern[field[1]] = field[2]
    lib_folders[field[1]] = field[3]
  }
}
# src/CMakeLists.txt: each tess_layer(target ... DIRS folder... ... DEPS target...) call, quoted text and
# comments left out.
FILENAME == "src/CMakeLists.txt" {
  sub(/#.*/, "")
  gsub(/"[^"]*"/, "")
  cmake = cmake " " $0
  next
}
{
  path = FILENAME
  if (match($0, /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]+[>"]/)) {
    text = substr($0, RSTART, RLENGTH)
    sub(/^[^<"]*[<"]/, "", text)
    sub(/[>"]$/, "", text)
    n = ++includes[path]
    include_text[path, n] = text
    include_line[path, n] = FNR
  }
}
FNR == 1 { seen_file[FILENAME] = 1 }
END {
  # Ours: an include of a file under src/, in quotes or angle brackets.
  for (path in includes)
    for (n = 1; n <= includes[path]; ++n) {
      include_target[path, n] = "src/" include_text[path, n]
      include_ours[path, n] = include_target[path, n] in seen_file
    }

  # The executables, their own sources and the layers they link.
  rest = cmake
  while (match(rest, /add_executable\([^)]*\)/)) {
    call = substr(rest, RSTART + 15, RLENGTH - 16)
    rest = substr(rest, RSTART + RLENGTH)
    words = split(call, word, /[ \t]+/)
    target = ""
    for (w = 1; w <= words; ++w) {
      if (word[w] == "") continue
      if (target == "") { target = word[w]; executable[target] = 1; continue }
      sub(/^\$\{CMAKE_CURRENT_SOURCE_DIR\}\//, "", word[w])
      if (word[w] ~ /\.(cpp|c)$/ && word[w] !~ /\$/) executable_of["src/" word[w]] = target
    }
  }
  rest = cmake
  while (match(rest, /target_link_libraries\([^)]*\)/)) {
    call = substr(rest, RSTART + 22, RLENGTH - 23)
    rest = substr(rest, RSTART + RLENGTH)
    sub(/^[ \t]+/, "", call)
    target = call
    sub(/[ \t].*/, "", target)
    if (target in executable) links[target] = links[target] tess_targets(substr(call, length(target) + 1))
  }

  # The layers and their links.
  while (match(cmake, /tess_layer\([^)]*\)/)) {
    call = substr(cmake, RSTART + 11, RLENGTH - 12)
    cmake = substr(cmake, RSTART + RLENGTH)
    words = split(call, word, /[ \t]+/)
    target = ""; part = ""
    for (w = 1; w <= words; ++w) {
      if (word[w] == "") continue
      if (target == "") { target = word[w]; continue }
      if (word[w] ~ /^(DIRS|DEPS|LIBS|EXCLUDE|RECURSE)$/) { part = word[w]; continue }
      if (part == "DIRS") { folder_of[target] = "src/" word[w] "/"; ++layers }
      if (part == "DEPS" && word[w] ~ /^tess_/) links[target] = links[target] " " word[w]
    }
  }
  folder_of[""] = ""
  if (layers == 0) { print "check-includes.sh: no tess_layer call read in src/CMakeLists.txt"; exit 2 }
  # What each layer may include: itself and everything it links, through the layers it links; what an
  # executable may include: what it links, through the layers those link.
  for (name in folder_of) if (name != "") unit[name] = 1
  for (name in executable) unit[name] = 1
  for (name in unit) {
    if (name in folder_of) allowed[name, name] = 1
    todo = links[name]
    while (todo != "") {
      split(todo, queue, " "); todo = ""
      for (q in queue) {
        if (queue[q] == "" || (name, queue[q]) in allowed) continue
        allowed[name, queue[q]] = 1
        todo = todo " " links[queue[q]]
      }
    }
  }

  # Our headers that bring an outside library in, through any number of our headers.
  for (path in includes)
    for (n = 1; n <= includes[path]; ++n)
      for (l = 1; l <= libs; ++l)
        if (!include_ours[path, n] && is_library(include_text[path, n], lib_pattern[lib_names[l]]))
          brings[path, lib_names[l]] = 1
  do {
    grew = 0
    for (path in includes)
      for (n = 1; n <= includes[path]; ++n) {
        if (!include_ours[path, n]) continue
        for (l = 1; l <= libs; ++l)
          if ((include_target[path, n], lib_names[l]) in brings && !((path, lib_names[l]) in brings)) {
            brings[path, lib_names[l]] = 1
            grew = 1
          }
      }
  } while (grew)

  for (path in includes) {
    from = path in executable_of ? executable_of[path] : layer_of(path)
    for (n = 1; n <= includes[path]; ++n) {
      where = path ":" include_line[path, n] ": "
      text = include_text[path, n]
      for (l = 1; l <= libs; ++l) {
        lib = lib_names[l]
        direct = !include_ours[path, n] && is_library(text, lib_pattern[lib])
        through = include_ours[path, n] && (include_target[path, n], lib) in brings
        if (!direct && !through) continue
        split(lib_folders[lib], folder, ",")
        ok = 0
        for (f in folder) if (index(path, folder[f]) == 1) ok = 1
        if (ok) continue
        places = lib_folders[lib]
        gsub(/,/, " or ", places)
        fail(where text (through ? " brings in " lib "'"'"'s headers" : " is " lib "'"'"'s") \
             ", which only " places " may include")
      }
      if (!include_ours[path, n]) continue
      to = layer_of(include_target[path, n])
      if (from == "" || to == "" || (from, to) in allowed) continue
      fail(where from " includes " text " of " to ", which it does not link (src/CMakeLists.txt)")
    }
  }
  exit bad
}
' src/CMakeLists.txt "${sources[@]}" | LC_ALL=C sort
