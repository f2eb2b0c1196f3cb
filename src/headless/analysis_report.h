// The analysis report: runs the purchase simulations and publishes them as a
// JSON data file and a self-contained HTML page with three chart sections.
// The page carries its chart library inline (read from the archive entry
// "chart.min.js"), so it opens offline and runs no code from elsewhere.
//
// Both texts are built by concatenation: numbers with "%f", JSON strings
// escaped with every "<" as \u003c, so nothing inside the page's script block
// can close it. The JSON is parsed once more before anything is written; a
// NaN or infinite number fails that check.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "headless/purchase_simulation.h"
#include "platform/files/output_target.h"

// The mode's command, run_headless_report, is declared in headless/headless.h.

// What write_analysis_report did with each output.
struct AnalysisReportOutcome {
    // Why nothing was written: the report itself failed, or a stop came
    // before its first byte. Empty once the outputs were published.
    std::string not_written;
    // The outputs that could not be published, by path, each with its
    // reason (and where it is kept instead, or why it is not), each said on
    // the standard error as it failed.
    std::vector<std::pair<std::string, std::string>> failed;
};
// Simulates and publishes the JSON file (when `data` has a path) and the
// page, each on its own: one that fails is kept under a new name
// (keep_undelivered_output) and named in `outcome`, and the other is still
// published. Two paths naming one file fail before anything is
// simulated. Each file is written whole; a failed write keeps the old file
// and leaves no folder it made. Once `*stop` is non-zero (a stop signal)
// nothing more is simulated, and nothing is written unless publishing has
// begun. True when every output was published.
bool write_analysis_report(const OutputTarget& page, const OutputTarget& data, AnalysisReportOutcome* outcome = nullptr,
                           const volatile int* stop = nullptr);
// Tests only: called once the data and the page are built, just before the
// stop is looked at for the last time and anything is written (null: none).
extern void (*analysis_report_before_publishing)();

std::string write_report_json(const AnalysisReport& report);
// The page around `json_text`, with `chart_library` (the chart script) inline:
// `page_template` (the archive's "analysis_report.html") with its slots
// "@@chart_library@@", "@@naive_purchase_summary@@" and "@@report_data@@"
// filled in that order. False, with no page, when a slot is missing.
bool write_report_html(const AnalysisReport& report, const std::string& json_text, std::string_view chart_library,
                       std::string_view page_template, std::string& page);
// True when the text parses as JSON with an object at its root.
bool report_json_is_valid(const std::string& json_text);

// Appends `text` as a quoted JSON string literal, "<" written as \u003c.
void append_json_escaped(std::string& out, std::string_view text);

// The pieces of the JSON text; each appends to `out`.
void write_enemy_config(std::string& out);
// The series of the naive run. A point is written when it is the first or the
// last, when it moved more than 1e-5 from the last written value, or (series
// with "benefits") when its purchase touches the series.
void write_player_series(std::string& out, const AnalysisReport& report, int32_t kind);
void write_unit_series(std::string& out, const AnalysisReport& report, int32_t kind, uint32_t unit_index,
                       bool normalized);
// An attribute kind's entry: the player's dataset and each unit type's, for
// those whose values change.
void write_attribute_entry(std::string& out, const AnalysisReport& report, int32_t kind);

// The three metric entries of "analysis_data": sustained damage, DPS, area DPS.
enum AnalysisMetric : int32_t {
    analysis_metric_sustained_damage = 0,
    analysis_metric_dps = 1,
    analysis_metric_dps_aoe = 2,
};
void write_metric_series(std::string& out, const AnalysisReport& report, AnalysisMetric metric, uint32_t unit_index,
                         bool normalized);
void write_metric_entry(std::string& out, const AnalysisReport& report, AnalysisMetric metric);

// "unit_metric_data": unit DPS, EHP and power of each unit type.
enum UnitMetric : int32_t {
    unit_metric_dps = 0,
    unit_metric_ehp = 1,
    unit_metric_power = 2,
};
void write_unit_metric_series(std::string& out, const AnalysisReport& report, UnitMetric metric,
                              uint32_t unit_index);
void write_unit_metric_data(std::string& out, const AnalysisReport& report);

void write_strategy_data(std::string& out, const AnalysisReport& report);
