#!/usr/bin/env bash
# Sets up a Debian 12 machine for Kavroplan, builds it, and then starts it or runs all tests.
#   scripts/kavro.sh run    install what is missing, build, start the program
#   scripts/kavro.sh test   install what is missing, build, run every test
#   scripts/kavro.sh build  install what is missing, build
set -euo pipefail

mode=${1:-build}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

packages=(g++ cmake ninja-build ccache pkg-config python3 qt6-base-dev libqt6opengl6-dev qt6-svg-dev
  libglu1-mesa-dev libjpeg62-turbo-dev libbotan-2-dev libopenal-dev libsndfile1-dev libgtest-dev
  libgmock-dev googletest libbenchmark-dev xvfb xauth xdotool x11-apps x11-utils poppler-utils librsvg2-bin
  libgl1-mesa-dri libegl-mesa0 fontconfig fonts-dejavu-core fonts-liberation2 dbus-daemon openbox)

# One query for all packages; apt runs only when something is missing.
installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null |
  awk '$2 == "installed" { print $1 }' || true)
missing=()
for p in "${packages[@]}"; do
  grep -qx "$p" <<<"$installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# ccache shared by every clone of the repository on this machine.
export CCACHE_DIR="${XDG_CACHE_HOME:-$HOME/.cache}/ccache"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
mkdir -p "$CCACHE_DIR"

jobs=$(nproc)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"

case "$mode" in
  run)
    exec "$build/bin/kavroplan" "${@:2}"
    ;;
  test)
    export LP_NUM_THREADS=2
    # Sound goes to OpenAL's null device: a test machine has no sound card.
    export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    export XDG_RUNTIME_DIR="$runtime"
    cd "$build"
    # A random first display number keeps runs that start together from racing for the same one.
    xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$jobs" "${@:2}"
    ;;
  build) ;;
  *)
    echo "usage: $0 run|test|build" >&2
    exit 2
    ;;
esac
