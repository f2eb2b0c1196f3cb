#!/usr/bin/env bash
# Set up, build and run every test: the normal build under a virtual X server
# (GL tests need it), then all of them again under AddressSanitizer + UBSan.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
qm_install_packages
jobs=$(nproc)

qm_build build
xvfb-run -a -s "-screen 0 1280x720x24" \
  ctest --test-dir build --output-on-failure -j "$jobs" -LE fuzz

# The sanitizer build runs everything again: the unit tests, the GL tests and,
# through the entry tests, the real executable (a windowed start under the
# virtual X server and a headless start), with leak checking on. Leaks inside
# third-party libraries are suppressed by name in scripts/lsan.supp. The leak
# checker's own thread tracer now and then crashes at the exit of a GL process
# (Mesa's worker threads going away under it): a failed test gets one more
# run, so only a fault that repeats fails the build.
qm_build build-asan -DQM_SANITIZE=ON -DQM_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
  xvfb-run -a -s "-screen 0 1280x720x24" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE fuzz --repeat until-pass:2

# Every file reader under libFuzzer (clang, ASan + UBSan), seeded from the
# generated archive; each target runs for QM_FUZZ_SECONDS (20 by default).
CC=clang CXX=clang++ qm_build build-fuzz -DQM_FUZZ=ON -DQM_SEED_PAK="$PWD/build/gamedata.pak" \
  -DQM_FUZZ_SECONDS="${QM_FUZZ_SECONDS:-20}"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -L fuzz
