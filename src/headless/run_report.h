// The run report and the progress file of a simulation run. The report is
// rebuilt whole from the run records at every checkpoint and at the end and
// published as every headless output is (publish_output): a file is replaced
// through a temporary of its own, so a reader in another process sees the
// previous document or the new one, never a part; a stream takes it in
// place. The progress file is one short JSON line for a watcher.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "autoplay/run_records.h"
#include "platform/files/output_target.h"

// Publishes the report at `output`: a checkpoint ("complete": false,
// `running` added last) when a record is given, else the final report. No
// path means the application-data folder's "<name>.json". False when the report could
// not be published; the reason is on the standard error, and a final report
// is then kept under a new name (keep_undelivered_output), which it names.
// Once `stop` is set, a stream whose reader takes nothing is given up on.
bool write_simulation_report(const OutputTarget& output, const RunRecord* running, const volatile int* stop = nullptr);
// The report a run without --output writes: "<stem>.json" in the
// application-data folder, named and not made; empty when there is none.
std::string default_report_path(const std::string& stem);
// The report's JSON text: compact for a headless run, else indented by four.
std::string simulation_report_json(const RunRecord* running);
// Replaces the progress file whole (the first write of a run, at steps 0,
// also makes its folders). True when no path is given; false when the line does
// not fit 1023 bytes or the file cannot be written, and then `why` (when
// given) says why. Once `stop` is set, a line its stream's reader took part
// of is given up on when the reader takes no more for a second.
bool write_progress_file(const OutputTarget& progress, int32_t run_index, uint32_t seed, uint64_t steps,
                         double report_save_seconds, std::string* why = nullptr, const volatile int* stop = nullptr);
// The progress line; empty when it would not fit 1023 bytes.
std::string progress_line(int32_t run_index, uint32_t seed, uint64_t steps, double report_save_seconds);
