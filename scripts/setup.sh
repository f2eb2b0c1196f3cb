#!/usr/bin/env bash
# Installs every Debian package the project needs (only what is missing), then
# configures and builds. Both ./run.sh and ./test.sh start here.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build ccache pkg-config git python3
  libsdl2-dev libx11-dev libepoxy-dev libstb-dev libspng-dev rapidjson-dev zlib1g-dev libbox2d-dev
  libvorbis-dev fonts-dejavu-core libfreetype-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri x11-utils
  libjs-chart.js chromium
  clang libclang-rt-14-dev lld
)

qm_install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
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

# qm_build DIR [cmake options...]: configure once, then build everything. The
# options given reach a folder configured before too (test.sh's QM_WERROR, a
# new QM_FUZZ_SECONDS); the build type is only chosen at its first configure.
qm_build() {
  local dir=$1; shift
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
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
  cmake --build "$root/$dir" -j "$(nproc)"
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
