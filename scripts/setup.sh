#!/usr/bin/env bash
# Installs the Debian packages the project needs (only what is missing), then
# configures and builds. ./run.sh installs and builds the game alone; ./test.sh
# everything.
set -euo pipefail

# The checkout this script belongs to.
QM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What the game needs to build and run: the compilers and build tools, the
# libraries the game and its asset generator link, the fonts and the chart
# library the asset generator packs, the GL driver, and xdpyinfo, which
# ./run.sh asks whether the display answers.
QM_GAME_PACKAGES=(
  build-essential g++ cmake ninja-build ccache pkg-config git
  libsdl2-dev libx11-dev libepoxy-dev libstb-dev libspng-dev rapidjson-dev zlib1g-dev libbox2d-dev
  libvorbis-dev fonts-dejavu-core fonts-dejavu-extra libjs-chart.js
  libgl1-mesa-dri x11-utils
)
# What only the tests, benchmarks and fuzzers need besides: python3 (the layer
# check), FreeType (the text tests' yardstick), GoogleTest and Google
# Benchmark, the virtual X server, the browser the report pages' tests drive,
# and clang with its runtime and lld (the fuzz build).
QM_TEST_PACKAGES=(
  python3 libfreetype-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth chromium
  clang libclang-rt-14-dev lld
)

# qm_install_packages game|all: the game's packages, or the tests' as well.
qm_install_packages() {
  local wanted=("${QM_GAME_PACKAGES[@]}")
  case ${1:-} in
    game) ;;
    all) wanted+=("${QM_TEST_PACKAGES[@]}") ;;
    *) echo "qm_install_packages: say game or all" >&2; return 1 ;;
  esac
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
  else
    echo "Cannot install packages without root. Run this, then try again:" >&2
    echo "  sudo apt-get update && sudo ${cmd[*]}" >&2
    exit 1
  fi
}

# qm_configure DIR [cmake options...]: configures a new build folder with the
# options given; a folder configured before gets them too (test.sh's
# QM_WERROR, a new QM_FUZZ_SECONDS), and is left as it is when none are given.
# The build type is only chosen at the first configure.
qm_configure() {
  local dir=$1; shift
  local root=$QM_ROOT
  # Paths below the checkout are hashed relative to it, and the compile lines
  # map it to "." (CMakeLists.txt), so a clone at another path hits the cache.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  # The test and benchmark programs compile against a precompiled header; the
  # cache serves such compilations only when told to accept them.
  case ",${CCACHE_SLOPPINESS:-}," in
    *,pch_defines,*) ;;
    *) export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros" ;;
  esac
  if [ ! -f "$root/$dir/build.ninja" ]; then
    cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache "$@"
  elif [ $# -gt 0 ]; then
    cmake -S "$root" -B "$root/$dir" "$@" >/dev/null
  fi
}

# qm_build DIR [cmake options...]: configure (as above), then build everything.
qm_build() {
  qm_configure "$@"
  cmake --build "$QM_ROOT/$1" -j "$(nproc)"
}

# qm_build_game DIR: the game and its archive alone. A new folder is
# configured without the tests and benchmarks, so none of their packages is
# looked for; a folder configured before is left as it is, so one that
# ./test.sh set up keeps its tests and nothing is built again for the switch.
qm_build_game() {
  local dir=$1
  if [ -f "$QM_ROOT/$dir/build.ninja" ]; then
    qm_configure "$dir"
  else
    qm_configure "$dir" -DQM_TESTS=OFF -DQM_BENCH=OFF
  fi
  cmake --build "$QM_ROOT/$dir" -j "$(nproc)" --target quillmarsh gamedata
}

# True when a display answers: an X server that replies at $DISPLAY, or a
# Wayland socket at $WAYLAND_DISPLAY. A variable that names a display nobody
# serves is not enough: the game would get no window.
qm_display_answers() {
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    local socket=$WAYLAND_DISPLAY
    [[ $socket == /* ]] || socket="${XDG_RUNTIME_DIR:-/nonexistent}/$socket"
    [ -S "$socket" ] && return 0
  fi
  [ -n "${DISPLAY:-}" ] && timeout 5 xdpyinfo >/dev/null 2>&1
}
