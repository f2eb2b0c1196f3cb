#!/usr/bin/env bash
# Set up, build and run every test: the normal build under a virtual X server
# (GL tests need it), then the unit tests again under AddressSanitizer + UBSan.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
qm_install_packages
jobs=$(nproc)

qm_build build
xvfb-run -a -s "-screen 0 1280x720x24" \
  ctest --test-dir build --output-on-failure -j "$jobs" -LE fuzz

qm_build build-asan -DQM_SANITIZE=ON -DQM_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'gl|fuzz'
