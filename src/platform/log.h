// The log: one time-stamped line per call. Safe from any thread.
//
// The windowed game writes "log.txt" in the application-data folder and
// starts it afresh with its first line; one windowed game at a time uses a
// folder. Headless runs go beside it (and beside each other), so they never
// touch that file: after use_headless_log their lines are appended to
// "headless-log.txt", each line whole and stamped with the process id.
#pragma once
#include <string_view>

void log_line(std::string_view message);

// Called once at start by a headless run, before its first line.
void use_headless_log();

// A headless log past this size is started afresh by the next headless run
// that opens it while no other one has it open.
inline constexpr long headless_log_trim_bytes = 1 << 20;

// What one run (a process) writes to its log: a log is for reading, and a
// fault that logs in a loop must not fill the disk. The line that would take
// the run's lines past the ceiling is replaced by one that says the rest is
// left out, and later lines are dropped. Far above what a run of hours logs
// (a few kilobytes).
inline constexpr long log_run_ceiling_bytes = 4 << 20;

// Tests only: forget the open file and the headless choice, so the next line
// opens log.txt (and truncates it) again, with the run's ceiling afresh.
void reset_log_for_tests();
