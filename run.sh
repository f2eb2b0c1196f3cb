#!/usr/bin/env bash
# Set up, build, make the assets and start the game. Arguments pass through.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
qm_install_packages
qm_build build
cd build   # the working folder that holds gamedata.pak
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless_"* && " $* " != *" -headless_sim "* ]]; then
  echo "No display found: running the headless simulation instead."
  exec ./quillmarsh --headless_sim "$@"
fi
exec ./quillmarsh "$@"
