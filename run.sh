#!/usr/bin/env bash
# Set up what the game needs, build it, make the assets and start the game.
# Arguments pass through. The tests' packages and programs are ./test.sh's.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
qm_install_packages game
qm_build_game build
cd build   # the working folder that holds gamedata.pak
if [[ " $* " != *" --headless_"* && " $* " != *" -headless_sim "* ]] && ! qm_display_answers; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running the headless simulation instead."
  else
    echo "The display ${DISPLAY:-${WAYLAND_DISPLAY}} does not answer: running the headless simulation instead."
  fi
  # A simulation needs a stop condition: an hour of game time unless one was given.
  stop=(--duration_seconds=3600)
  for arg in "$@"; do
    case $arg in --hours_per_run=* | --duration_seconds=* | --max_level=*) stop=() ;; esac
  done
  exec ./quillmarsh --headless_sim "${stop[@]}" "$@"
fi
exec ./quillmarsh "$@"
