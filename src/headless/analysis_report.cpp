/*
 * Runs the purchase simulation and writes its result as JSON data and as an HTML page with the
 * same data inside. The headless entry checks options and output paths first, then both texts are
 * built in memory, and last each output is delivered on its own. The JSON grows by append
 * functions that share one output string, and the series of the naive run go through one routine
 * that drops points showing nothing new. The stop flag is tested after the simulation and again
 * before the first write, so that a signal up to then leaves earlier files alone.
 */
#include "headless/analysis_report.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include "content/attributes.h"
#include "content/game_content.h"
#include "headless/headless.h"
#include "headless/mode_outputs.h"
#include "headless/options.h"
#include "headless/page_template.h"
#include "platform/asset_pak.h"
#include "platform/files/files.h"
#include "platform/files/output_publishing.h"
#include "platform/json_parse.h"
#include "platform/log.h"
#include "platform/strings.h"

// Called once both texts are ready and before the last look at the stop flag, so a stop raised
// inside it still prevents the writing. Null means no call.
void (*analysis_report_before_publishing)() = nullptr;

namespace {

// An absolute tolerance, whatever the size of the values: 1.0 and 1.000005 count as equal, 1.0 and
// 1.0001 as different.
constexpr double series_epsilon = 1e-5;
constexpr int32_t enemy_definition_index = 16;  // the knight

// Six decimals and no exponent, so 0.25 becomes 0.250000. The decimal mark follows the C locale,
// and JSON needs a point, so the numeric locale must be one that writes a point.
void append_number(std::string& out, double value) {
    char buffer[400];  // "%f" of the largest double is some 320 characters
    std::snprintf(buffer, sizeof buffer, "%f", value);
    out += buffer;
}

void append_integer(std::string& out, int64_t value) { out += std::to_string(value); }

// Opens "[", then the elements separated by ",\n", then "]", with a line
// break after the opening and before the closing bracket.
void append_broken_array(std::string& out, size_t count, const std::function<void(size_t)>& element) {
    // A count of 0 gives the two brackets with two line breaks between them, which is still a
    // valid empty array.
    out += "[\n";
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ",\n";
        element(i);
    }
    out += "\n]";
}

// A NaN on either side makes the comparison false, so it never counts as a difference.
bool differs(double a, double b) { return std::fabs(a - b) > series_epsilon; }

// Whether any two consecutive points differ in the value read by `value`.
bool series_changes(const AnalysisReport& report, const std::function<double(const PurchasePoint&)>& value) {
    // Fewer than two points leave nothing to compare and the answer is false, so an empty
    // simulation has no changing series.
    for (size_t i = 1; i < report.purchase_points.size(); ++i)
        if (differs(value(report.purchase_points[i - 1]), value(report.purchase_points[i]))) return true;
    return false;
}

// One naive-run series: the points that show a change, plus the first, the
// last and (when `benefits` is given) those whose purchase touches the series.
void append_series(std::string& out, const AnalysisReport& report,
                   const std::function<double(const PurchasePoint&)>& value,
                   const std::function<bool(const AttributeModifier&)>* benefits) {
    out += '[';
    const std::vector<PurchasePoint>& points = report.purchase_points;
    double last_written = 0.0;
    bool first = true;
    for (size_t i = 0; i < points.size(); ++i) {
        const PurchasePoint& point = points[i];
        const double y = value(point);
        bool benefit = false;
        // A point whose row lies outside the upgrade table, such as a negative one, has no
        // modifiers to look at and counts as no benefit.
        if (benefits && point.upgrade_row >= 0 && point.upgrade_row < upgrade_definition_count) {
            for (const AttributeModifier& m : game_content.upgrade_definitions[size_t(point.upgrade_row)].modifiers)
                if ((*benefits)(m)) benefit = true;
        }
        // The comparison is with the last point written, not the last one seen, so tiny steps add
        // up until they show: of steps of 0.000006, the first is dropped and the second, now
        // 0.000012 away, is written. Without benefits the values 1, 1, 2, 2, 2 come out as points
        // 0, 2 and 4; the last is kept so that the line reaches the end of the run.
        if (!(i == 0 || i + 1 == points.size() || differs(y, last_written) || benefit)) continue;
        if (!first) out += ',';
        first = false;
        last_written = y;
        out += "{\"x\":";
        append_number(out, point.historic_gold);
        out += ",\"y\":";
        append_number(out, y);
        out += ",\"purchase\":";
        append_json_escaped(out, point.label);
        // A series without a benefit test leaves the field out, which tells "not asked" apart from
        // false.
        if (benefits) out += benefit ? ",\"benefits\":true" : ",\"benefits\":false";
        out += '}';
    }
    out += ']';
}

const UnitDefinition& analysed_definition(uint32_t unit_index) {
    return game_content.unit_definitions[analysed_unit_types[unit_index].definition_index];
}

bool modifier_reaches_unit(const AttributeModifier& m, uint32_t unit_index) {
    const UnitDefinition& unit = analysed_definition(unit_index);
    return modifier_matches_unit(m, unit.tags, unit.kind);
}

const AttributeValues& unit_values_of(const PurchasePoint& point, uint32_t unit_index, bool normalized) {
    return normalized ? point.normalized_unit_values[unit_index] : point.unit_values[unit_index];
}

// One combat figure charted for the unit types. `id` goes into the JSON without escaping, so it
// must hold no quote, backslash or control character; `label` is escaped.
struct MetricRow {
    const char* id;
    const char* label;
    double (*value)(const AttributeValues&);
    bool health_benefits;  // a health modifier helps this metric too
};

// Indexed by AnalysisMetric, so the order must follow its enumerators. write_report_json counts on
// three rows here, and a new row needs that number raised too.
const MetricRow metric_rows[] = {
    {"sustained_damage", "Sustained Damage (DPS x HP)", analysis_sustained_damage, true},
    {"dps", "DPS (Damage x AttackSpeed)", analysis_plain_dps, false},
    {"dps_aoe", "DPS AoE (Damage x AttackSpeed x Chain Count x (1 + Splash/20)", analysis_area_dps, true},
};

// Here both texts are written unescaped, so the label is bound by the same limits as the id.
struct UnitMetricRow {
    const char* id;
    const char* label;
    double (*value)(const AttributeValues&);
};

// Indexed by UnitMetric. append_unit_metric_data turns the numbers 0 to 2 into that type, so order
// and count must stay in step with it.
const UnitMetricRow unit_metric_rows[] = {
    {"dps", "DPS", analysis_unit_dps},
    {"ehp", "EHP", analysis_unit_ehp},
    {"power", "Power", analysis_unit_power},
};

bool player_kind_changes(const AnalysisReport& report, int32_t kind) {
    return series_changes(report, [kind](const PurchasePoint& p) { return p.player_values[size_t(kind)]; });
}

// In the unit table or in the normalized table of that type.
bool unit_kind_changes(const AnalysisReport& report, int32_t kind, uint32_t u) {
    // A change in one of the two tables is enough, because the attribute entry writes both series
    // side by side.
    return series_changes(report, [=](const PurchasePoint& p) { return p.unit_values[u][size_t(kind)]; }) ||
           series_changes(report, [=](const PurchasePoint& p) { return p.normalized_unit_values[u][size_t(kind)]; });
}

// Decides whether a kind gets an entry in the report at all. It asks the same two questions as
// append_attribute_entry asks per dataset, so a kind that passes here has at least one dataset
// there.
bool kind_changes(const AnalysisReport& report, int32_t kind) {
    if (player_kind_changes(report, kind)) return true;
    for (uint32_t u = 0; u < uint32_t(analysed_unit_count); ++u)
        if (unit_kind_changes(report, kind, u)) return true;
    return false;
}

}  // namespace

void append_json_escaped(std::string& out, std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    out += '"';
    for (char ch : text) {
        // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would pass the
        // "below 0x20" test. As unsigned values they are copied through unchanged.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case 0x08: out += "\\b"; break;
            case 0x09: out += "\\t"; break;
            case 0x0A: out += "\\n"; break;
            case 0x0C: out += "\\f"; break;
            case 0x0D: out += "\\r"; break;
            // The JSON is also put inside an HTML page, where a raw "<" in a label could start or
            // close an element. The escape reads back as the same character.
            case '<': out += "\\u003c"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

// The three base figures come from the definition's unmodified base values, through the same
// functions that rate the player's units, so both sides are measured alike.
void append_enemy_config(std::string& out) {
    const AttributeValues& base = game_content.unit_definitions[enemy_definition_index].base_values;
    out += "{\"base_level\":300,\"damage_exponent\":";
    append_number(out, 1.25);
    out += ",\"health_exponent\":";
    append_number(out, 1.55);
    out += ",\"base_dps\":";
    append_number(out, analysis_unit_dps(base));
    out += ",\"base_ehp\":";
    append_number(out, analysis_unit_ehp(base));
    out += ",\"base_power\":";
    append_number(out, analysis_unit_power(base));
    out += '}';
}

void append_player_series(std::string& out, const AnalysisReport& report, int32_t kind) {
    // A purchase is marked by what its modifiers target, not by whether the value moved.
    // append_series therefore keeps its point even when the curve stays flat there.
    const std::function<bool(const AttributeModifier&)> benefits = [kind](const AttributeModifier& m) {
        return modifier_applies_to_player(m) && m.attribute == kind;
    };
    append_series(out, report, [kind](const PurchasePoint& p) { return p.player_values[size_t(kind)]; }, &benefits);
}

void append_unit_series(std::string& out, const AnalysisReport& report, int32_t kind, uint32_t unit_index,
                       bool normalized) {
    // `normalized` plays no part in this test: modifiers match by tags and kind, which swapping
    // the base values does not alter.
    const std::function<bool(const AttributeModifier&)> benefits = [kind, unit_index](const AttributeModifier& m) {
        return m.attribute == kind && modifier_reaches_unit(m, unit_index);
    };
    append_series(
        out, report,
        [=](const PurchasePoint& p) { return unit_values_of(p, unit_index, normalized)[size_t(kind)]; }, &benefits);
}

// Meant for kinds that passed kind_changes. The player and the unit types that stay flat are left
// out, so a dataset has to be identified by its label and not by its position.
void append_attribute_entry(std::string& out, const AnalysisReport& report, int32_t kind) {
    out += "{\"attribute_type\":";
    append_integer(out, kind);
    out += ",\"label\":";
    append_json_escaped(out, describe_attribute(kind, false, nullptr));
    out += ",\"format\":";
    out += game_content.attribute_info_table[size_t(kind)].percent ? "\"percent\"" : "\"number\"";
    out += ",\"datasets\":[";
    // Carried over from the player's dataset to those of the units, so that commas fall between
    // datasets whichever of them are left out.
    bool first = true;
    if (player_kind_changes(report, kind)) {
        out += "{\"label\":\"Player\",\"data\":";
        append_player_series(out, report, kind);
        out += '}';
        first = false;
    }
    for (uint32_t u = 0; u < uint32_t(analysed_unit_count); ++u) {
        if (!unit_kind_changes(report, kind, u)) continue;
        if (!first) out += ',';
        first = false;
        out += "{\"label\":";
        append_json_escaped(out, analysis_unit_name(u));
        out += ",\"data\":";
        append_unit_series(out, report, kind, u, false);
        out += ",\"normalized_data\":";
        append_unit_series(out, report, kind, u, true);
        out += '}';
    }
    out += "]}";
}

void append_metric_series(std::string& out, const AnalysisReport& report, AnalysisMetric metric, uint32_t unit_index,
                         bool normalized) {
    const MetricRow& row = metric_rows[metric];
    const std::function<bool(const AttributeModifier&)> benefits = [&row, unit_index](const AttributeModifier& m) {
        const bool kind = m.attribute == attribute_damage || m.attribute == attribute_attack_speed ||
                          (row.health_benefits && m.attribute == attribute_health);
        return kind && modifier_reaches_unit(m, unit_index);
    };
    // The value function runs on the whole final value array of a point, so the figure is worked
    // out anew per point and nothing of it is stored in the report.
    append_series(
        out, report, [&](const PurchasePoint& p) { return row.value(unit_values_of(p, unit_index, normalized)); },
        &benefits);
}

void append_metric_entry(std::string& out, const AnalysisReport& report, AnalysisMetric metric) {
    const MetricRow& row = metric_rows[metric];
    out += "{\"id\":\"";
    out += row.id;
    out += "\",\"label\":";
    append_json_escaped(out, row.label);
    out += ",\"format\":\"number\",\"datasets\":[";
    // Unlike in the attribute entries, flat unit types are written too, so the comma can depend on
    // `u` alone.
    for (uint32_t u = 0; u < uint32_t(analysed_unit_count); ++u) {
        if (u) out += ',';
        out += "{\"label\":";
        append_json_escaped(out, analysis_unit_name(u));
        out += ",\"data\":";
        append_metric_series(out, report, metric, u, false);
        out += ",\"normalized_data\":";
        append_metric_series(out, report, metric, u, true);
        out += '}';
    }
    out += "]}";
}

void append_unit_metric_series(std::string& out, const AnalysisReport& report, UnitMetric metric,
                              uint32_t unit_index) {
    const UnitMetricRow& row = unit_metric_rows[metric];
    // No benefit test is passed, so a point is kept just for being first, last or different, and
    // carries no benefits field.
    append_series(out, report, [&](const PurchasePoint& p) { return row.value(p.unit_values[unit_index]); }, nullptr);
}

void append_unit_metric_data(std::string& out, const AnalysisReport& report) {
    append_broken_array(out, 3, [&](size_t m) {
        const UnitMetricRow& row = unit_metric_rows[m];
        out += "{\"id\":\"";
        out += row.id;
        out += "\",\"label\":\"";
        out += row.label;
        out += "\",\"datasets\":[";
        for (uint32_t u = 0; u < uint32_t(analysed_unit_count); ++u) {
            if (u) out += ',';
            out += "{\"label\":";
            append_json_escaped(out, analysis_unit_name(u));
            out += ",\"data\":";
            append_unit_metric_series(out, report, UnitMetric(m), u);
            out += '}';
        }
        out += "]}";
    });
}

// Strategy points are written in full, without the thinning of append_series, so the data grows
// with the number of points times the number of strategies.
void append_strategy_data(std::string& out, const AnalysisReport& report) {
    append_broken_array(out, report.strategy_results.size(), [&](size_t s) {
        const StrategyResult& result = report.strategy_results[s];
        out += "{\"label\":";
        append_json_escaped(out, result.name);
        out += ",\"data\":[";
        for (size_t i = 0; i < result.points.size(); ++i) {
            const StrategyPoint& p = result.points[i];
            if (i) out += ',';
            out += "{\"x\":";
            append_number(out, p.gold);
            out += ",\"dps\":";
            append_number(out, p.dps);
            out += ",\"ehp\":";
            append_number(out, p.ehp);
            out += ",\"power\":";
            append_number(out, p.power);
            out += ",\"spent\":";
            append_number(out, p.spent);
            out += ",\"purchases\":";
            append_integer(out, p.purchases);
            out += '}';
        }
        out += "]}";
    });
}

std::string write_report_json(const AnalysisReport& report) {
    std::string out;
    out += "{\"schema_version\":1,\"report_summary\":{\"purchase_count\":";
    append_integer(out, report.purchase_count);
    out += ",\"max_historic_gold\":";
    append_number(out, naive_historic_gold_limit);
    out += ",\"purchase_limit\":";
    append_integer(out, purchase_limit);
    out += report.purchase_limit_reached ? ",\"purchase_limit_reached\":true" : ",\"purchase_limit_reached\":false";
    out += ",\"campaign_unit_unlocks_assumed\":true},\"analysis_data\":";

    // Collected before writing because append_broken_array needs the number of elements up front.
    std::vector<int32_t> changing_kinds;
    for (int32_t kind = attribute_none + 1; kind < attribute_kind_count; ++kind)
        if (kind_changes(report, kind)) changing_kinds.push_back(kind);
    // Without purchase points no kind can change either, so analysis_data is then an empty array
    // instead of metrics with empty series.
    const size_t metric_count = report.purchase_points.empty() ? 0 : 3;
    append_broken_array(out, metric_count + changing_kinds.size(), [&](size_t i) {
        // The metrics take the first places and the kinds follow: with three metrics, i = 3 is
        // changing_kinds[0] and i = 5 is changing_kinds[2].
        if (i < metric_count) append_metric_entry(out, report, AnalysisMetric(i));
        else append_attribute_entry(out, report, changing_kinds[i - metric_count]);
    });
    out += ",\"unit_metric_data\":";
    append_unit_metric_data(out, report);
    out += ",\"strategy_data\":";
    append_strategy_data(out, report);
    out += ",\"enemy_config\":";
    append_enemy_config(out);
    out += '}';
    return out;
}

bool report_json_is_valid(const std::string& json_text) {
    rapidjson::Document document;
    // Well-formed JSON is not enough: an array or a bare number at the top is refused as well.
    return parse_json(document, json_text) && document.IsObject();
}

bool write_report_html(const AnalysisReport& report, const std::string& json_text, std::string_view chart_library,
                       std::string_view page_template, std::string& page) {
    std::string summary = std::to_string(report.purchase_count);
    summary += " purchases up to ";
    summary += format_number_short(naive_historic_gold_limit, 2);
    summary += " historic gold";
    if (report.purchase_limit_reached) summary += " (purchase limit reached)";
    const PageSlot slots[] = {
        {"@@chart_library@@", chart_library},
        {"@@naive_purchase_summary@@", summary},
        {"@@report_data@@", json_text},
    };
    // False when the template lacks one of these slots; build_analysis_texts turns that into the
    // reason it reports.
    return fill_page_slots(page, page_template, slots);
}

namespace {

// Why nothing was written, logged as the analysis report's.
bool report_not_written(std::string& reason, const std::string& why) {
    // Returns false so that a caller can record the reason, log it and leave in a single return
    // statement.
    reason = why;
    log_line("Analysis report: " + why);
    return false;
}

// Once a stop signal came nothing is written; earlier files stay as they were.
bool stopped_before_writing(const volatile int* stop, std::string& reason) {
    // The flag is read once into `now`, so the reason and the returned value agree even if a
    // signal arrives in between. Without a flag the answer is false.
    const bool now = stop && *stop;
    if (now) reason = "stopped by a signal; nothing written";
    return now;
}

// The data and the page of a purchase simulation; false with `reason` when
// there are none to write.
bool build_analysis_texts(std::string& json_text, std::string& page, std::string& reason, const volatile int* stop) {
    std::string chart_library, page_template;
    // Both archive files are read before the simulation, so a missing one is found without waiting
    // for it.
    if (!read_pak_file("chart.min.js", chart_library)) return report_not_written(reason, "the archive holds no chart.min.js");
    if (!read_pak_file("analysis_report.html", page_template))
        return report_not_written(reason, "the archive holds no analysis_report.html");
    AnalysisReport report;
    run_purchase_simulation(report, stop);
    if (stopped_before_writing(stop, reason)) return false;  // the report is unfinished
    json_text = write_report_json(report);
    // Tested before the page is filled, so data that does not parse reaches neither output.
    if (!report_json_is_valid(json_text)) return report_not_written(reason, "the data does not parse as a JSON object");
    if (!write_report_html(report, json_text, chart_library, page_template, page))
        return report_not_written(reason, "the archive's analysis_report.html lacks one of its slots");
    return true;
}

// Publishes one output; one that fails is kept under a new name rather than
// lost, said as it fails (the line naming a kept copy must come out even when
// a second stop signal ends the run before the other output) and named in
// `result`.
bool deliver_analysis_output(const OutputTarget& target, const std::string& text, const char* stream_name,
                             AnalysisReportOutcome& result, const volatile int* stop) {
    // The wording is shared by the line printed during delivery and the reason stored in the
    // result, so the two read alike.
    const auto kept_words = [](const std::string& why, const std::string& kept) {
        return why + "; it could not be delivered and is kept in " + kept;
    };
    const auto not_kept_words = [](const std::string& why, const std::string& not_kept) {
        return why + "; nor kept elsewhere: " + not_kept;
    };
    const auto said = [&](const std::string& reason) {
        return "headless analysis report failed: " + printable_text(target.named) + " (" + printable_text(reason) + ")\n";
    };
    const UndeliveredLines lines = {
        .stream_name = stream_name,
        .failed = {},
        .kept = [&](const std::string& why, const std::string& kept) { return said(kept_words(why, kept)); },
        .not_kept = [&](const std::string& why, const std::string& not_kept) { return said(not_kept_words(why, not_kept)); },
    };
    const Delivery delivery = deliver_output(target, text, lines, {.stop = stop});
    // An empty `kept` means that no copy was saved elsewhere, and `not_kept` then says why.
    if (!delivery.published)
        result.failed.emplace_back(target.named, delivery.kept.empty() ? not_kept_words(delivery.why, delivery.not_kept)
                                                                       : kept_words(delivery.why, delivery.kept));
    return delivery.published;
}

// The lines that name the outputs published. Behind a page or data on the
// standard output they would be part of it: they go with the messages instead.
void say_analysis_outputs(const OutputTarget& page, const OutputTarget& data, const AnalysisReportOutcome& outcome) {
    // Matches on `named`, the same text that deliver_analysis_output stored with a failure.
    const auto failed = [&](const std::string& path) {
        return std::any_of(outcome.failed.begin(), outcome.failed.end(), [&](const auto& f) { return f.first == path; });
    };
    // Both lines share one stream: when just the page goes to standard output, the line about the
    // data moves to the messages too.
    FILE* const lines = names_standard_output(page) || names_standard_output(data) ? stderr : stdout;
    if (!failed(page.named)) std::fprintf(lines, "Analysis report: %s\n", printable_text(page.named).c_str());
    // The data output is optional, and a target of kind none gets no line.
    if (data.kind != OutputKind::none && !failed(data.named))
        std::fprintf(lines, "Analysis data: %s\n", printable_text(data.named).c_str());
}

}  // namespace

// False has two meanings, told apart by the outcome: with `not_written` filled, no output was
// attempted; otherwise `failed` lists the outputs that were not delivered, while the other may
// have been published.
bool write_analysis_report(const OutputTarget& page_target, const OutputTarget& data, AnalysisReportOutcome* outcome,
                           const volatile int* stop) {
    AnalysisReportOutcome ignored;
    // A caller that wants no details passes null, and the local stands in so that the code below
    // needs no null tests.
    AnalysisReportOutcome& result = outcome ? *outcome : ignored;
    // Clears what an earlier run left in a reused outcome, so old failures are not reported again.
    result = AnalysisReportOutcome{};
    // One file under two names ("r.html" and "./r.html", or a link) would be
    // written twice, the page over the data: refuse before simulating.
    if (same_output_file(page_target, data)) {
        result.not_written = "the page and the data name one file";
        return false;
    }
    std::string json_text, page;
    if (!build_analysis_texts(json_text, page, result.not_written, stop)) return false;
    // A stop that came while the texts were built still writes nothing: the
    // first byte is not out yet.
    if (analysis_report_before_publishing) analysis_report_before_publishing();
    if (stopped_before_writing(stop, result.not_written)) return false;
    // Each output on its own: the other is published all the same.
    const bool data_published = deliver_analysis_output(data, json_text, "analysis-data.json", result, stop);
    // Kept as a statement of its own: joined to the data's call by &&, it would be skipped
    // whenever the data failed.
    const bool page_published = deliver_analysis_output(page_target, page, "analysis-report.html", result, stop);
    return data_published && page_published;
}

int run_headless_report(const volatile int* stop) {
    const std::string html_path = get_option_string("--output", "");
    const std::string json_path = get_option_string("--json_output", "");
    // The page is required, while an empty path for the data is let through to the checks below.
    if (html_path.empty()) {
        std::fputs("headless analysis report requires --output=<html path>\n", stderr);
        return 2;
    }
    const OutputTarget page = output_target(html_path), data = output_target(json_path);
    // The simulations take a while: a path that cannot take its file is
    // found before them, and a refused run makes nothing.
    const auto cannot = [](const OutputTarget& output) {
        // The inner function owns a copy of the printable name, because it is called after
        // `cannot` has returned.
        return [named = printable_text(output.named)](OutputCheck, const std::string& why) {
            return "headless analysis report failed: " + named + " (" + printable_text(why) + ")\n";
        };
    };
    const ModeOutputs mode = {
        .prefix = "headless analysis report failed: ",
        .outputs = {{&page, output_option_shown("--output", page), cannot(page)},
                    {&data, output_option_shown("--json_output", data), cannot(data)}},
        // One file under two names would be written twice, the page over the data.
        .not_one_file = {{&page, &data, "headless analysis report failed: " + printable_text(html_path) +
                                            " (the page and the data name one file)\n"}},
        .unwritable_code = 4,
    };
    // Anything but 0 is the exit code of a refused run and is passed on unchanged.
    if (const int refused = check_mode_outputs(mode); refused != 0) return refused;
    // Placed after the checks, so a refused run does not pay for the start-up.
    if (headless_start_up) headless_start_up();
    AnalysisReportOutcome outcome;
    const bool written = write_analysis_report(page, data, &outcome, stop);
    // A filled reason means neither output was attempted, so there are no published files to name.
    if (!outcome.not_written.empty()) {
        std::fprintf(stderr, "headless analysis report failed: %s (%s)\n", printable_text(html_path).c_str(),
                     printable_text(outcome.not_written).c_str());
        // A stop ends with 128 plus the signal's number, 130 for signal 2; other failures give 4,
        // the code also used for paths that cannot be written.
        return stop && *stop ? 128 + *stop : 4;
    }
    say_analysis_outputs(page, data, outcome);
    // An output kept elsewhere is what the caller must act on: its code wins
    // over a stop's.
    return written ? 0 : 4;
}
