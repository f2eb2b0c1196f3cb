#!/usr/bin/env bash
# Set up, build and run every test: the normal build under a virtual X server
# (GL tests need it), then all of them again under AddressSanitizer + UBSan,
# then the file readers under libFuzzer. Each phase's wall and CPU time is
# printed at the end, whether the run passes or not, so a slow phase shows in
# every log.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
jobs=$(nproc)

# CPU seconds (user + system) of every finished child process of this shell,
# into cpu_now. `times` must run in this shell itself: a subshell has its own.
times_file=$(mktemp)
read_cpu() {
  times >"$times_file"
  # The second line holds the children's user and system time: "1m2.345s 0m6.789s".
  cpu_now=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } }
    END { printf "%.0f", s }' "$times_file")
}

phase_names=() phase_walls=() phase_cpus=()
current_phase='' phase_start=0 phase_cpu_start=0 run_start=$SECONDS
begin_phase() {
  end_phase
  read_cpu
  current_phase=$1 phase_start=$SECONDS phase_cpu_start=$cpu_now
}
end_phase() {
  [ -n "$current_phase" ] || return 0
  read_cpu
  phase_names+=("$current_phase")
  phase_walls+=($((SECONDS - phase_start)))
  phase_cpus+=($((cpu_now - phase_cpu_start)))
  current_phase=''
}
report_phases() {
  local status=$? failed=$current_phase i mark
  end_phase
  echo
  echo "Phase times (wall, CPU user+system):"
  for i in "${!phase_names[@]}"; do
    mark=''
    [ "$status" -ne 0 ] && [ "${phase_names[i]}" = "$failed" ] && mark='  (failed)'
    printf '  %-16s %6d s wall %7d s CPU%s\n' "${phase_names[i]}" "${phase_walls[i]}" "${phase_cpus[i]}" "$mark"
  done
  read_cpu
  printf '  %-16s %6d s wall %7d s CPU\n' total $((SECONDS - run_start)) "$cpu_now"
  rm -f "$times_file"
}
trap report_phases EXIT

# The cheapest check first: no include may climb the layer order. The check
# is a python3 script; a machine without python3 gets the packages first.
begin_phase layers
[ -x /usr/bin/python3 ] || qm_install_packages all
scripts/check_layers
# Every file and folder the README and docs/ name is still there.
scripts/check_doc_paths

begin_phase install
qm_install_packages all

# The project's own files build without a warning: each build here stops on
# one (QM_WERROR; third-party headers are left out of it). A build folder that
# ./run.sh made holds the game alone: the tests and benchmarks are turned on.
begin_phase "normal build"
qm_build build -DQM_WERROR=ON -DQM_TESTS=ON -DQM_BENCH=ON

# Besides every test case on its own, each test program without a game
# window runs once whole in a random order (label "shuffled").
# The virtual X server starts over whenever its last client leaves, and drops
# every client still connecting at that moment: a GL test starting as another
# ended found no display (SDL then falls back to a driver that shows nothing).
# -noreset keeps the one server for the whole phase.
xvfb_screen="-screen 0 1280x720x24 -noreset"
begin_phase "Xvfb tests"
xvfb-run -a -s "$xvfb_screen" \
  ctest --test-dir build --output-on-failure -j "$jobs" -LE fuzz

# The sanitizer build runs everything again: the unit tests, the GL tests and,
# through the entry tests, the real executable (a windowed start under the
# virtual X server and a headless start), with leak checking on. Leaks inside
# third-party libraries are suppressed by name in scripts/lsan.supp.
begin_phase "sanitizer build"
qm_build build-asan -DQM_SANITIZE=ON -DQM_BENCH=OFF -DQM_WERROR=ON

begin_phase "sanitizer tests"
# A program without a game window runs here once whole (its "shuffled" entry)
# rather than a process per test case: every case still runs under the
# sanitizers and the leak check, at a fraction of the cost of some eight
# hundred instrumented starts and exits. The normal phase above has already
# run each of those cases alone. Programs with a game window, and the
# headless tests (CMakeLists.txt says why), run case by case.
sanitized_ctest() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
    xvfb-run -a -s "$xvfb_screen" \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE '^(fuzz|unit|not_sanitized)$' "$@"
}
# The leak checker's own thread tracer now and then crashes at the exit of a GL
# process (Mesa's worker threads going away under it): "Tracer caught signal".
# Only tests that failed that way run again, up to three more times (a crash
# of the tracer's own comes back now and then even on a test run alone); any
# other failure, however intermittent, fails the build.
sanitizer_log=build-asan/sanitizer-tests.log
if ! sanitized_ctest 2>&1 | tee "$sanitizer_log"; then
  for round in 1 2 3; do
    tracer_crashes=$(scripts/tracer_crashes.sh "$sanitizer_log") || exit 1
    echo "LeakSanitizer's tracer crashed in: $tracer_crashes; running those again (round $round of 3)."
    sanitized_ctest -R "^($(sed -e 's/\./\\./g' -e 's/ /|/g' <<<"$tracer_crashes"))\$" 2>&1 | tee "$sanitizer_log" && break
    [ "$round" -lt 3 ] || exit 1
  done
fi

# Every file reader under libFuzzer (clang, ASan + UBSan), seeded from the
# generated archive; each target runs for QM_FUZZ_SECONDS (20 by default).
begin_phase "fuzz build"
CC=clang CXX=clang++ qm_build build-fuzz -DQM_FUZZ=ON -DQM_WERROR=ON -DQM_SEED_PAK="$PWD/build/gamedata.pak" \
  -DQM_FUZZ_SECONDS="${QM_FUZZ_SECONDS:-20}"

begin_phase "fuzz runs"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -L fuzz
end_phase
