#include "headless/analysis_report.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "content/attributes.h"
#include "content/game_content.h"
#include "headless/headless.h"
#include "headless/options.h"
#include "headless/output_files.h"
#include "platform/asset_pak.h"
#include "platform/files.h"
#include "platform/json_parse.h"
#include "platform/log.h"
#include "platform/strings.h"

namespace {

constexpr double series_epsilon = 1e-5;
constexpr int32_t enemy_definition_index = 16;  // the knight

void append_number(std::string& out, double value) {
    char buffer[400];  // "%f" of the largest double is some 320 characters
    std::snprintf(buffer, sizeof buffer, "%f", value);
    out += buffer;
}

void append_integer(std::string& out, int64_t value) { out += std::to_string(value); }

// Opens "[", then the elements separated by ",\n", then "]", with a line
// break after the opening and before the closing bracket.
void append_broken_array(std::string& out, size_t count, const std::function<void(size_t)>& element) {
    out += "[\n";
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ",\n";
        element(i);
    }
    out += "\n]";
}

bool differs(double a, double b) { return std::fabs(a - b) > series_epsilon; }

// Whether any two consecutive points differ in the value read by `value`.
bool series_changes(const AnalysisReport& report, const std::function<double(const PurchasePoint&)>& value) {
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
        if (benefits && point.upgrade_row >= 0 && point.upgrade_row < upgrade_definition_count) {
            for (const AttributeModifier& m : game_content.upgrade_definitions[size_t(point.upgrade_row)].modifiers)
                if ((*benefits)(m)) benefit = true;
        }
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

struct MetricRow {
    const char* id;
    const char* label;
    double (*value)(const AttributeValues&);
    bool health_benefits;  // a health modifier helps this metric too
};

const MetricRow metric_rows[] = {
    {"sustained_damage", "Sustained Damage (DPS x HP)", analysis_sustained_damage, true},
    {"dps", "DPS (Damage x AttackSpeed)", analysis_plain_dps, false},
    {"dps_aoe", "DPS AoE (Damage x AttackSpeed x Chain Count x (1 + Splash/20)", analysis_area_dps, true},
};

struct UnitMetricRow {
    const char* id;
    const char* label;
    double (*value)(const AttributeValues&);
};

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
    return series_changes(report, [=](const PurchasePoint& p) { return p.unit_values[u][size_t(kind)]; }) ||
           series_changes(report, [=](const PurchasePoint& p) { return p.normalized_unit_values[u][size_t(kind)]; });
}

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
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case 0x08: out += "\\b"; break;
            case 0x09: out += "\\t"; break;
            case 0x0A: out += "\\n"; break;
            case 0x0C: out += "\\f"; break;
            case 0x0D: out += "\\r"; break;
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

void write_enemy_config(std::string& out) {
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

void write_player_series(std::string& out, const AnalysisReport& report, int32_t kind) {
    const std::function<bool(const AttributeModifier&)> benefits = [kind](const AttributeModifier& m) {
        return modifier_applies_to_player(m) && m.attribute == kind;
    };
    append_series(out, report, [kind](const PurchasePoint& p) { return p.player_values[size_t(kind)]; }, &benefits);
}

void write_unit_series(std::string& out, const AnalysisReport& report, int32_t kind, uint32_t unit_index,
                       bool normalized) {
    const std::function<bool(const AttributeModifier&)> benefits = [kind, unit_index](const AttributeModifier& m) {
        return m.attribute == kind && modifier_reaches_unit(m, unit_index);
    };
    append_series(
        out, report,
        [=](const PurchasePoint& p) { return unit_values_of(p, unit_index, normalized)[size_t(kind)]; }, &benefits);
}

void write_attribute_entry(std::string& out, const AnalysisReport& report, int32_t kind) {
    out += "{\"attribute_type\":";
    append_integer(out, kind);
    out += ",\"label\":";
    append_json_escaped(out, describe_attribute(kind, false, nullptr));
    out += ",\"format\":";
    out += game_content.attribute_info_table[size_t(kind)].percent ? "\"percent\"" : "\"number\"";
    out += ",\"datasets\":[";
    bool first = true;
    if (player_kind_changes(report, kind)) {
        out += "{\"label\":\"Player\",\"data\":";
        write_player_series(out, report, kind);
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
        write_unit_series(out, report, kind, u, false);
        out += ",\"normalized_data\":";
        write_unit_series(out, report, kind, u, true);
        out += '}';
    }
    out += "]}";
}

void write_metric_series(std::string& out, const AnalysisReport& report, AnalysisMetric metric, uint32_t unit_index,
                         bool normalized) {
    const MetricRow& row = metric_rows[metric];
    const std::function<bool(const AttributeModifier&)> benefits = [&row, unit_index](const AttributeModifier& m) {
        const bool kind = m.attribute == attribute_damage || m.attribute == attribute_attack_speed ||
                          (row.health_benefits && m.attribute == attribute_health);
        return kind && modifier_reaches_unit(m, unit_index);
    };
    append_series(
        out, report, [&](const PurchasePoint& p) { return row.value(unit_values_of(p, unit_index, normalized)); },
        &benefits);
}

void write_metric_entry(std::string& out, const AnalysisReport& report, AnalysisMetric metric) {
    const MetricRow& row = metric_rows[metric];
    out += "{\"id\":\"";
    out += row.id;
    out += "\",\"label\":";
    append_json_escaped(out, row.label);
    out += ",\"format\":\"number\",\"datasets\":[";
    for (uint32_t u = 0; u < uint32_t(analysed_unit_count); ++u) {
        if (u) out += ',';
        out += "{\"label\":";
        append_json_escaped(out, analysis_unit_name(u));
        out += ",\"data\":";
        write_metric_series(out, report, metric, u, false);
        out += ",\"normalized_data\":";
        write_metric_series(out, report, metric, u, true);
        out += '}';
    }
    out += "]}";
}

void write_unit_metric_series(std::string& out, const AnalysisReport& report, UnitMetric metric,
                              uint32_t unit_index) {
    const UnitMetricRow& row = unit_metric_rows[metric];
    append_series(out, report, [&](const PurchasePoint& p) { return row.value(p.unit_values[unit_index]); }, nullptr);
}

void write_unit_metric_data(std::string& out, const AnalysisReport& report) {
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
            write_unit_metric_series(out, report, UnitMetric(m), u);
            out += '}';
        }
        out += "]}";
    });
}

void write_strategy_data(std::string& out, const AnalysisReport& report) {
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

    std::vector<int32_t> changing_kinds;
    for (int32_t kind = 1; kind < attribute_kind_count; ++kind)
        if (kind_changes(report, kind)) changing_kinds.push_back(kind);
    const size_t metric_count = report.purchase_points.empty() ? 0 : 3;
    append_broken_array(out, metric_count + changing_kinds.size(), [&](size_t i) {
        if (i < metric_count) write_metric_entry(out, report, AnalysisMetric(i));
        else write_attribute_entry(out, report, changing_kinds[i - metric_count]);
    });
    out += ",\"unit_metric_data\":";
    write_unit_metric_data(out, report);
    out += ",\"strategy_data\":";
    write_strategy_data(out, report);
    out += ",\"enemy_config\":";
    write_enemy_config(out);
    out += '}';
    return out;
}

bool report_json_is_valid(const std::string& json_text) {
    rapidjson::Document document;
    return parse_json(document, json_text) && document.IsObject();
}

std::string write_report_html(const AnalysisReport& report, const std::string& json_text,
                              std::string_view chart_library) {
    std::string page;
    page.reserve(json_text.size() + chart_library.size() + 16384);
    page += R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>QM Analysis Report</title>
<script>
)";
    page += chart_library;
    page += R"(
</script>
<style>
body { margin: 0; padding: 20px; background: #111111; color: #e7e2d7; font-family: Segoe UI, Arial, sans-serif; }
.container { max-width: 1280px; margin: 0 auto; }
h1 { margin: 0 0 16px 0; }
h2 { margin: 0 0 10px 0; }
section { background: #1b1b1b; border: 1px solid #303030; padding: 18px; border-radius: 8px; box-shadow: 0 4px 14px rgba(0, 0, 0, 0.35); margin-bottom: 20px; }
.controls { display: flex; flex-wrap: wrap; align-items: center; gap: 10px 18px; margin: 10px 0 14px 0; }
input, select { background: #111111; color: #e7e2d7; border: 1px solid #3a3a3a; border-radius: 4px; padding: 4px 6px; }
.summary { display: grid; grid-template-columns: repeat(auto-fit, minmax(220px, 1fr)); gap: 14px; margin-bottom: 20px; }
.card { background: #151515; border: 1px solid #2f2f2f; border-radius: 8px; padding: 12px 14px; }
.card b { display: block; color: #ffffff; margin-bottom: 6px; }
.note { color: #b7b0a3; font-size: 13px; margin: 4px 0; }
table { border-collapse: collapse; width: 100%; font-size: 13px; margin-top: 8px; }
th, td { text-align: right; padding: 3px 8px; border-bottom: 1px solid #303030; }
th:first-child, td:first-child { text-align: left; }
.chart-box { position: relative; width: 100%; max-height: 760px; }
canvas { display: block; width: 100%; max-height: 760px; }
</style>
</head>
<body>
<div class="container">
<h1>QM analysis report</h1>
<div class="summary">
<div class="card"><b>Native data source</b>Uses loaded game assets, prerequisites, costs, unlocks, and attribute formulas.</div>
<div class="card"><b>Naive purchase run</b>)";
    page += std::to_string(report.purchase_count);
    page += " purchases up to ";
    page += format_number_short(naive_historic_gold_limit, 2);
    page += " historic gold";
    if (report.purchase_limit_reached) page += " (purchase limit reached)";
    page += R"(.</div>
<div class="card"><b>Build comparison</b>Tracks DPS, EHP, and DPS x EHP across focused purchase strategies.</div>
</div>
<section>
<h2>Attribute value over historic gold</h2>
<p class="note">Gold-only comparisons assume all campaign unit unlocks have been earned. Vendor unlocks and other purchase prerequisites still apply. This is an unlocked-roster comparison, not a campaign timeline.</p>
<p class="note">Naive gold-only purchases: buy the cheapest available upgrade as soon as it can be afforded, then immediately buy anything else available from the remaining balance.</p>
<div class="controls">
<label>Attribute <select id="attribute_select"></select></label>
<label><input type="checkbox" id="analysis_normalized_checkbox"> Normalized</label>
<label>X min <input type="range" id="analysis_x_min_range" min="0" max="1000" step="1" value="0"></label>
<label>X max <input type="range" id="analysis_x_max_range" min="0" max="1000" step="1" value="1000"></label>
<span id="analysis_x_range_value"></span>
</div>
<div class="chart-box" style="height: 620px"><canvas id="analysis_chart" height="620"></canvas></div>
</section>
<section>
<h2>Unit combat metrics</h2>
<p class="note">Derived from the same naive purchase run. DPS includes attack speed and critical expectation. EHP is max health adjusted by damage taken multiplier.</p>
<div class="controls">
<label>Metric <select id="unit_metric_select"></select></label>
</div>
<div class="chart-box" style="height: 560px"><canvas id="unit_metric_chart" height="560"></canvas></div>
</section>
<section>
<h2>Strategy comparison</h2>
<p class="note">Each strategy spends only available gold, prioritizing its category before falling back to cheaper unlocked choices. The dashed line is a scaled Knight enemy reference using the real enemy level buff formula.</p>
<div class="controls">
<label>Metric <select id="strategy_metric_select"><option value="power" selected>Power</option><option value="dps">DPS</option><option value="ehp">EHP</option></select></label>
<label>Gold per enemy level <input type="number" id="gold_per_level_input" min="1" step="1000" value="100000"></label>
</div>
<div class="chart-box" style="height: 620px"><canvas id="strategy_chart" height="620"></canvas></div>
<div id="strategy_spread"></div>
</section>
</div>
<script>
var report_data = )";
    page += json_text;
    page += R"(;
var report_summary = report_data.report_summary;
var analysis_data = report_data.analysis_data;
var unit_metric_data = report_data.unit_metric_data;
var strategy_data = report_data.strategy_data;
var enemy_config = report_data.enemy_config;

var palette = ['#d95d39', '#50a3ff', '#f1c453', '#6fc276', '#ba86ff', '#f27aa6', '#9ad8d0', '#f59b47'];
var text_color = '#e7e2d7';
var grid_color = '#303030';

function dataset_color(index) { return palette[index % palette.length]; }

function format_gold(value) {
  var a = Math.abs(value);
  if (a >= 1e12) return (value / 1e12).toFixed(2) + 'T';
  if (a >= 1e9) return (value / 1e9).toFixed(2) + 'B';
  if (a >= 1e6) return (value / 1e6).toFixed(2) + 'M';
  if (a >= 1000) return (value / 1000).toFixed(2) + 'K';
  return value.toFixed(0);
}

function format_value(value, format) {
  if (format === 'percent') return (value * 100).toFixed(2) + '%';
  return value.toLocaleString(undefined, { maximumFractionDigits: Math.abs(value) >= 1000 ? 2 : 4 });
}

function chart_options(y_title, y_format, extra_line) {
  return {
    animation: false,
    responsive: true,
    maintainAspectRatio: false,
    interaction: { mode: 'nearest', intersect: false },
    elements: { line: { borderWidth: 1.5 }, point: { radius: 0, hoverRadius: 4 } },
    scales: {
      x: {
        type: 'linear',
        title: { display: true, text: 'Historic gold', color: text_color },
        ticks: { color: text_color, callback: function (value) { return format_gold(value); } },
        grid: { color: grid_color }
      },
      y: {
        title: { display: true, text: y_title, color: text_color },
        ticks: { color: text_color, callback: function (value) { return format_value(value, y_format); } },
        grid: { color: grid_color }
      }
    },
    plugins: {
      legend: { labels: { color: text_color } },
      tooltip: {
        callbacks: {
          title: function (items) { return items.length ? 'Historic gold: ' + format_gold(items[0].parsed.x) : ''; },
          label: function (item) { return item.dataset.label + ': ' + format_value(item.parsed.y, y_format); },
          afterLabel: extra_line
        }
      }
    }
  };
}

function purchase_line(item) { return item.raw && item.raw.purchase ? item.raw.purchase : ''; }

// Attribute chart: one stepped line per dataset of the chosen entry.
var attribute_select = document.getElementById('attribute_select');
var normalized_checkbox = document.getElementById('analysis_normalized_checkbox');
var x_min_range = document.getElementById('analysis_x_min_range');
var x_max_range = document.getElementById('analysis_x_max_range');
var x_range_value = document.getElementById('analysis_x_range_value');
var analysis_chart = null;

analysis_data.forEach(function (entry, index) {
  var option = document.createElement('option');
  option.value = String(index);
  option.textContent = entry.label;
  attribute_select.appendChild(option);
});

function range_gold(position) {
  var max_gold = report_summary.max_historic_gold;
  if (position <= 0) return 0;
  if (position >= 1000) return max_gold;
  return Math.pow(max_gold + 1, position / 1000) - 1;
}

function x_bounds() {
  return [range_gold(Number(x_min_range.value)), range_gold(Number(x_max_range.value))];
}

function show_x_range() {
  var bounds = x_bounds();
  x_range_value.textContent = format_gold(bounds[0]) + ' - ' + format_gold(bounds[1]);
}

function draw_attribute_chart() {
  var entry = analysis_data[Number(attribute_select.value)];
  if (analysis_chart) analysis_chart.destroy();
  analysis_chart = null;
  if (!entry) return;
  var datasets = entry.datasets.map(function (set, index) {
    var color = dataset_color(index);
    var use_normalized = normalized_checkbox.checked && set.normalized_data;
    return {
      label: set.label,
      data: use_normalized ? set.normalized_data : set.data,
      stepped: true,
      borderColor: color,
      backgroundColor: color,
      pointRadius: 3,
      pointHoverRadius: 5,
      pointHitRadius: 5,
      pointBorderColor: color,
      pointBackgroundColor: function (context) {
        return context.raw && context.raw.benefits ? color : '#1b1b1b';
      }
    };
  });
  var options = chart_options(entry.label, entry.format, purchase_line);
  var bounds = x_bounds();
  options.scales.x.min = bounds[0];
  options.scales.x.max = bounds[1];
  options.scales.x.ticks.maxTicksLimit = 88;
  options.scales.x.ticks.callback = function (value, index) { return index % 8 === 0 ? format_gold(value) : ''; };
  analysis_chart = new Chart(document.getElementById('analysis_chart'), { type: 'line', data: { datasets: datasets }, options: options });
}

function on_range_input(moved_min) {
  var low = Number(x_min_range.value);
  var high = Number(x_max_range.value);
  if (low >= high) {
    if (moved_min) {
      high = Math.min(1000, low + 1);
      if (high === 1000) low = 999;
    } else {
      low = Math.max(0, high - 1);
      if (low === 0) high = 1;
    }
    x_min_range.value = String(low);
    x_max_range.value = String(high);
  }
  show_x_range();
  if (analysis_chart) {
    var bounds = x_bounds();
    analysis_chart.options.scales.x.min = bounds[0];
    analysis_chart.options.scales.x.max = bounds[1];
    analysis_chart.update();
  }
}

attribute_select.addEventListener('change', draw_attribute_chart);
normalized_checkbox.addEventListener('change', draw_attribute_chart);
x_min_range.addEventListener('input', function () { on_range_input(true); });
x_max_range.addEventListener('input', function () { on_range_input(false); });
attribute_select.value = '0';
show_x_range();
draw_attribute_chart();

// Unit metric chart: one stepped line per unit type.
var unit_metric_select = document.getElementById('unit_metric_select');
var unit_metric_chart = null;

unit_metric_data.forEach(function (entry, index) {
  var option = document.createElement('option');
  option.value = String(index);
  option.textContent = entry.label;
  unit_metric_select.appendChild(option);
});

function draw_unit_metric_chart() {
  var entry = unit_metric_data[Number(unit_metric_select.value)];
  if (unit_metric_chart) unit_metric_chart.destroy();
  unit_metric_chart = null;
  if (!entry) return;
  var datasets = entry.datasets.map(function (set, index) {
    var color = dataset_color(index);
    return { label: set.label, data: set.data, stepped: true, borderColor: color, backgroundColor: color };
  });
  unit_metric_chart = new Chart(document.getElementById('unit_metric_chart'), {
    type: 'line', data: { datasets: datasets }, options: chart_options(entry.label, 'number', purchase_line)
  });
}

unit_metric_select.addEventListener('change', draw_unit_metric_chart);
unit_metric_select.value = '0';
draw_unit_metric_chart();

// Strategy chart: one line per strategy and the scaled enemy reference.
var strategy_metric_select = document.getElementById('strategy_metric_select');
var gold_per_level_input = document.getElementById('gold_per_level_input');
var strategy_spread = document.getElementById('strategy_spread');
var strategy_chart = null;
var metric_titles = { power: 'Power', dps: 'DPS', ehp: 'EHP' };

function enemy_reference(gold, metric) {
  var gold_per_level = Number(gold_per_level_input.value);
  if (!(isFinite(gold_per_level) && gold_per_level > 0)) gold_per_level = 100000;
  var level = Math.max(1, gold / gold_per_level);
  var base_level = enemy_config.base_level > 0 ? enemy_config.base_level : 1;
  function multiplier(exponent) { return level <= base_level ? 1 : Math.pow(level / base_level, exponent); }
  var damage = multiplier(enemy_config.damage_exponent);
  var health = multiplier(enemy_config.health_exponent);
  var value = metric === 'dps' ? enemy_config.base_dps * damage
    : metric === 'ehp' ? enemy_config.base_ehp * health
    : enemy_config.base_power * damage * health;
  return { x: gold, y: value, level: level };
}

function add_cell(row, tag, text) {
  var cell = document.createElement(tag);
  cell.textContent = text;
  row.appendChild(cell);
}

function draw_strategy_spread(metric) {
  strategy_spread.textContent = '';
  if (!strategy_data.length || !strategy_data[0].data.length) return;
  var rows = [];
  var worst = null;
  strategy_data[0].data.forEach(function (first_point, index) {
    var low = null, high = null;
    strategy_data.forEach(function (strategy) {
      var point = strategy.data[index];
      if (!point) return;
      var value = point[metric];
      if (low === null || value < low.value) low = { value: value, label: strategy.label };
      if (high === null || value > high.value) high = { value: value, label: strategy.label };
    });
    var ratio = low.value > 0 ? high.value / low.value : 0;
    var row = { gold: first_point.x, ratio: ratio, strongest: high.label, weakest: low.label };
    rows.push(row);
    if (worst === null || ratio > worst.ratio) worst = row;
  });
  var note = document.createElement('p');
  note.className = 'note';
  note.textContent = 'Worst strategy spread: ' + worst.ratio.toFixed(2) + 'x at ' + format_gold(worst.gold) +
    ' historic gold. Ratios above roughly 1.5x-2.0x indicate a dominant path.';
  strategy_spread.appendChild(note);
  var table = document.createElement('table');
  var head = document.createElement('thead');
  var head_row = document.createElement('tr');
  ['Gold', 'Spread', 'Strongest', 'Weakest'].forEach(function (title) { add_cell(head_row, 'th', title); });
  head.appendChild(head_row);
  table.appendChild(head);
  var body = document.createElement('tbody');
  rows.forEach(function (row) {
    var line = document.createElement('tr');
    add_cell(line, 'td', format_gold(row.gold));
    add_cell(line, 'td', row.ratio.toFixed(2) + 'x');
    add_cell(line, 'td', row.strongest);
    add_cell(line, 'td', row.weakest);
    body.appendChild(line);
  });
  table.appendChild(body);
  strategy_spread.appendChild(table);
}

function draw_strategy_chart() {
  var metric = strategy_metric_select.value;
  if (strategy_chart) strategy_chart.destroy();
  strategy_chart = null;
  var datasets = strategy_data.map(function (strategy, index) {
    var color = dataset_color(index);
    return {
      label: strategy.label,
      data: strategy.data.map(function (point) {
        return { x: point.x, y: point[metric], spent: point.spent, purchases: point.purchases };
      }),
      borderColor: color,
      backgroundColor: color
    };
  });
  if (strategy_data.length) {
    datasets.push({
      label: 'Knight enemy reference',
      data: strategy_data[0].data.map(function (point) { return enemy_reference(point.x, metric); }),
      borderColor: '#f7f2e8',
      backgroundColor: '#f7f2e8',
      borderDash: [6, 5],
      pointRadius: 0,
      pointHoverRadius: 0
    });
  }
  var extra_line = function (item) {
    if (item.raw && item.raw.level !== undefined) return 'Enemy level: ' + item.raw.level.toFixed(1);
    if (item.raw) return 'Spent: ' + format_gold(item.raw.spent) + ', purchases: ' + item.raw.purchases;
    return '';
  };
  strategy_chart = new Chart(document.getElementById('strategy_chart'), {
    type: 'line', data: { datasets: datasets }, options: chart_options(metric_titles[metric], 'number', extra_line)
  });
  draw_strategy_spread(metric);
}

strategy_metric_select.addEventListener('change', draw_strategy_chart);
gold_per_level_input.addEventListener('input', draw_strategy_chart);
draw_strategy_chart();
</script>
</body>
</html>
)";
    return page;
}

bool write_analysis_report(const std::string& html_path_in, const std::string& json_path, std::string* why) {
    std::string ignored;
    std::string& reason = why ? *why : ignored;
    reason.clear();
    std::string html_path = html_path_in;
    if (html_path.empty()) {
        const std::string folder = app_data_dir_utf8();
        if (folder.empty()) {
            reason = "no application-data folder";
            return false;
        }
        html_path = path_join(folder, "report.html");
    }
    // One file under two names ("r.html" and "./r.html", or a link) would be
    // written twice, the page over the data: refuse before simulating.
    if (!json_path.empty() && same_file(html_path, json_path)) {
        reason = "the page and the data name one file";
        return false;
    }
    std::string chart_library;
    if (!read_pak_file("chart.min.js", chart_library)) {
        reason = "the archive holds no chart.min.js";
        log_line("Analysis report: " + reason);
        return false;
    }

    AnalysisReport report;
    run_purchase_simulation(report);
    const std::string json_text = write_report_json(report);
    if (!report_json_is_valid(json_text)) {
        reason = "the data does not parse as a JSON object";
        log_line("Analysis report: " + reason);
        return false;
    }
    const std::string page = write_report_html(report, json_text, chart_library);
    // A failed run leaves no empty folders behind: note which ones the
    // writes below are about to make.
    std::vector<std::string> made = missing_parent_folders(html_path);
    if (!json_path.empty()) {
        for (std::string& folder : missing_parent_folders(json_path)) made.push_back(std::move(folder));
    }
    const bool written = (json_path.empty() || publish_output(json_path, json_text, &reason)) &&
                         publish_output(html_path, page, &reason);
    if (!written) remove_empty_folders(made);
    return written;
}

int run_headless_report() {
    const std::string html_path = get_option_string("--output", "");
    const std::string json_path = get_option_string("--json_output", "");
    if (html_path.empty()) {
        std::fputs("headless analysis report requires --output=<html path>\n", stderr);
        return 2;
    }
    // One file under two names would be written twice, the page over the data.
    if (!json_path.empty() && same_file(html_path, json_path)) {
        std::fprintf(stderr, "headless analysis report failed: %s (the page and the data name one file)\n",
                     html_path.c_str());
        return 2;
    }
    // The simulations take a while: a path that cannot take its file is
    // found before them.
    std::string why;
    for (const std::string* path : {&html_path, &json_path}) {
        if (path->empty()) continue;
        if (const OutputCheck check = check_output(*path, why); check != OutputCheck::ok) {
            std::fprintf(stderr, "headless analysis report failed: %s (%s)\n", path->c_str(), why.c_str());
            return check == OutputCheck::refused ? 2 : 4;
        }
    }
    if (!write_analysis_report(html_path, json_path, &why)) {
        std::fprintf(stderr, "headless analysis report failed: %s (%s)\n", html_path.c_str(), why.c_str());
        return 4;
    }
    std::printf("Analysis report: %s\n", html_path.c_str());
    if (!json_path.empty()) std::printf("Analysis data: %s\n", json_path.c_str());
    return 0;
}
