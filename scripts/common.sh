# Shared by run.sh and test.sh (sourced, not run): the Debian packages each one needs and their
# installation, and the build folders, which live outside the source tree.

tess_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Building and playing the player.
tess_player_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libegl1 libgl1
  libfreetype-dev libfontconfig-dev fontconfig fonts-dejavu-core fonts-ipafont-gothic
  libstb-dev libbox2d-dev libvorbis-dev libogg-dev liblz4-dev libpng-dev libjpeg62-turbo-dev libgif-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
)
# The tests, besides.
tess_test_packages=(libgtest-dev libgmock-dev libbenchmark-dev lz4)
# The format check (scripts/check-format.sh).
tess_format_packages=(clang-format)

# Installs those of the given Debian packages that are missing. Installing needs root: anyone else gets
# the list and the command to run, and the script stops.
tess_install_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "Not a Debian system: make sure the equivalents of these are installed: $*" >&2
    return 0
  fi
  local missing=() p
  for p in "$@"; do
    if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    {
      echo "These Debian packages are missing: ${missing[*]}"
      echo "Installing them needs root: run this command as root once, or install them yourself with"
      echo "  sudo apt-get install --no-install-recommends ${missing[*]}"
    } >&2
    exit 1
  fi
  echo "Installing ${#missing[@]} missing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The folder that holds the build folders: $TESS_BUILD_DIR when set, else one per clone in the user's
# cache folder (~/.cache/tessaroon/<clone>-<number>).
tess_build_base() {
  if [ -n "${TESS_BUILD_DIR:-}" ]; then
    echo "$TESS_BUILD_DIR"
    return
  fi
  local key
  key=$(printf '%s' "$tess_root" | cksum | cut -d' ' -f1)
  echo "${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/tessaroon/$(basename "$tess_root")-$key"
}

# Configures a build folder when it has not been, or when one of the given -DNAME=VALUE options differs
# from its cache; otherwise the build itself notices changed build files.
tess_configure() {
  local dir=$1
  shift
  if [ -f "$dir/build.ninja" ] && [ -f "$dir/CMakeCache.txt" ]; then
    local option name value line same=1
    for option in "$@"; do
      case $option in
        -D*=*)
          name=${option#-D}
          value=${name#*=}
          name=${name%%=*}
          name=${name%%:*}
          line=$(grep -m1 "^$name:[A-Z]*=" "$dir/CMakeCache.txt" || true)
          [ -n "$line" ] && [ "${line#*=}" = "$value" ] || same=0
          ;;
      esac
    done
    [ $same = 1 ] && return 0
  fi
  cmake -S "$tess_root" -B "$dir" -G Ninja "$@"
}
