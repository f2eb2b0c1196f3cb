// A batch of simulation runs inside the game window, and its multi-run page.
//
// The batch: every frame update, headless_run_rollover ends a fast-simulated
// run at its limit (simulated hours, a level, or a stop), records it, goes
// back to the title and starts the next run, and when the batch is done
// writes the run report and the page. Nothing in the game switches a batch
// on: that takes `batch_run` and a non-zero `updates_per_frame` in a window,
// and only the headless runner (which runs no frame update) sets them.
// Batch runs play in save slot 3, which is never saved: a batch neither
// writes nor deletes a player's slot.
//
// The page charts the level over time of every run of a batch and lists each
// run's log, built from the batch's run report (name + ".json" in the
// application-data folder) and written beside it as name + ".html". Like the
// analysis page it is a template in the archive ("multi_run_report.html")
// and carries its chart library inline (the archive entry "chart.min.js"),
// so it opens offline.
//
// Every text taken from the report goes into the page's script as a quoted
// literal through append_js_string, and every number is checked to be finite:
// a quote, a line break or "</script>" in a report cannot break the page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The save slot batch runs play in: past the player's three, never saved.
inline constexpr int32_t batch_run_slot = 3;

// Per frame update, in every game mode: the batch's driver. Returns at once
// unless `batch_run` is set and `updates_per_frame` is not 0.
void headless_run_rollover();
// The save the driver takes when a run ends; tests replace it.
extern void (*batch_save_game)();

// Reads the run report of `name` and writes its page. No application-data
// folder: nothing. An unreadable report: the line "Failed to open file for
// reading: " and its path on the standard output. An archive without the
// chart library or the page template: a log line. A report that does not
// parse, or whose root is not an object: a log line naming the file and why
// (for a parse error, where), and no page.
void write_multi_run_html_report(const std::string& name);

// What one page carries of a report's runs: the chart's points and the run
// logs each stop at a bound (a 10-hour run gives some 0.8 MB of points and
// 20 KB of log), and a point or entry of more than 65,536 values is left
// out; the page then says what it leaves out. So a page takes about the
// report's own size plus twice these bounds in memory, whatever the report
// holds (the report is read event by event, never as a whole tree).
inline constexpr size_t multi_run_page_max_chart_bytes = 24u << 20;
inline constexpr size_t multi_run_page_max_log_bytes = 8u << 20;

// The page for the report text `json_text`, with `chart_library` inline:
// `page_template` (the archive's "multi_run_report.html") with its slots
// "@@name@@" (HTML-escaped), "@@chart_library@@", "@@name@@" again,
// "@@notice@@" (what the page leaves out, when it leaves out anything),
// "@@total_runs@@", "@@hours_per_run@@", "@@datasets@@" and "@@run_logs@@"
// (the elements of the script's two arrays) filled in that order. False (and
// no page, and `why` when given) when the text does not parse as a JSON
// object or a slot is missing.
bool build_multi_run_page(std::string& page, std::string_view name, const std::string& json_text,
                          std::string_view chart_library, std::string_view page_template,
                          std::string* why = nullptr);

// Appends `text` as a single-quoted script literal. Backslash, single quote,
// line feed and carriage return are escaped as in C; "<" becomes \x3c (so no
// "</script>" can end the script block) and U+2028 and U+2029, which end a
// line inside a script literal, become \u2028 and \u2029. Other bytes are
// copied as they are.
void append_js_string(std::string& out, std::string_view text);

// The colour of run `run_index` on the chart: 42 colours, then again from the
// first.
const char* multi_run_colour(size_t run_index);
