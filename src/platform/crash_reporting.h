// Local crash reports. The set-up prepares "CrashDumps" in the application-data
// folder (with "reports", "metrics", "README.txt" and "crash_report_info.txt")
// and installs a fatal-signal handler that writes a short report (signal,
// fault address, annotations, back-trace) into "CrashDumps/reports". Nothing
// is ever uploaded: the player sends the folder by hand when asked.
//
// Optional: every failure is logged or skipped and the game runs on.
#pragma once
#include <string>
#include <utility>
#include <vector>

// Runs once; later calls return the first call's result. True when the
// signal handler is installed.
bool init_crash_reporting();

// The "CrashDumps" folder, empty until the set-up got that far.
const std::string& crash_dumps_dir();

// Name and value pairs written at the top of every report.
std::vector<std::pair<std::string, std::string>> crash_report_annotations();

// Tests only: restores the signal handlers found before the set-up and forgets
// the run-once guard.
void reset_crash_reporting_for_tests();
