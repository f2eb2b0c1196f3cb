#include "headless/multi_run_page.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>

#include "autoplay/auto_player.h"
#include "autoplay/run_records.h"
#include "game/session_flow.h"
#include "headless/headless.h"
#include "headless/output_files.h"
#include "headless/page_template.h"
#include "headless/run_report.h"
#include "platform/asset_pak.h"
#include "platform/files.h"
#include "platform/frame_driver.h"
#include "platform/json_parse.h"
#include "platform/log.h"
#include "progression/save_slots.h"
#include "state/game_state.h"

namespace {

using Json = rapidjson::Value;

constexpr const char* run_colours[] = {
    "#ec273f", "#6b2643", "#ac2847", "#94493a", "#de5d3a", "#e98537", "#f3a833", "#4d3533", "#6e4c30",
    "#a26d3f", "#ce9248", "#dab163", "#e8d282", "#f7f3b7", "#1e4044", "#006554", "#26854c", "#5ab552",
    "#9de64e", "#008b8b", "#62a477", "#a6cb96", "#d3eed3", "#3e3b65", "#3859b3", "#3388de", "#36c5f4",
    "#6dead6", "#5e5b8c", "#8c78a5", "#b0a7b8", "#deceed", "#9a4d76", "#c878af", "#cc99ff", "#fa6e79",
    "#ffa2ac", "#ffd1d5", "#f6e8e0", "#3c0041", "#ffffff", "#000000",
};
constexpr size_t run_colour_count = sizeof run_colours / sizeof run_colours[0];

// A report is outside input: a number that is not finite would write "nan"
// or "inf" into the script, so it is written as 0.
void append_number(std::string& out, double value) {
    if (!std::isfinite(value)) value = 0.0;
    char buffer[400];  // "%f" of the largest double is some 320 characters
    std::snprintf(buffer, sizeof buffer, "%f", value);
    out += buffer;
}

// The members of a report, each read with its fallback when it is missing or
// of another type.
const Json* member(const Json& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}
double number_of(const Json& object, const char* key) {
    const Json* value = member(object, key);
    return value && value->IsNumber() ? value->GetDouble() : 0.0;
}
int64_t integer_of(const Json& object, const char* key) {
    const Json* value = member(object, key);
    return value && value->IsInt64() ? value->GetInt64() : 0;
}
std::string_view string_of(const Json& object, const char* key, std::string_view fallback = {}) {
    const Json* value = member(object, key);
    return value && value->IsString() ? std::string_view(value->GetString(), value->GetStringLength()) : fallback;
}
const Json* array_of(const Json& object, const char* key) {
    const Json* value = member(object, key);
    return value && value->IsArray() ? value : nullptr;
}

void append_html_escaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
}

void append_card(std::string& out, const Json& card) {
    out += "{type: ";
    out += std::to_string(integer_of(card, "type"));
    out += ", unit_subtype: ";
    append_js_string(out, string_of(card, "unit_subtype"));
    out += ", totem_type: ";
    append_js_string(out, string_of(card, "totem_type"));
    out += ", rarity: ";
    out += std::to_string(integer_of(card, "rarity"));
    const Json* active = member(card, "active");
    out += active && active->IsBool() && active->GetBool() ? ", active: true" : ", active: false";
    out += ", position: {x: ";
    const Json* position = member(card, "position");
    append_number(out, position ? number_of(*position, "x") : 0.0);
    out += ", y: ";
    append_number(out, position ? number_of(*position, "y") : 0.0);
    out += "}, unit_enchantments: [";
    if (const Json* enchantments = array_of(card, "unit_enchantments")) {
        bool first = true;
        for (const Json& enchantment : enchantments->GetArray()) {
            if (!first) out += ", ";
            first = false;
            out += "{type: ";
            append_js_string(out, string_of(enchantment, "type"));
            out += ", rarity: ";
            out += std::to_string(integer_of(enchantment, "rarity"));
            out += ", value_rolls: [";
            if (const Json* rolls = array_of(enchantment, "value_rolls")) {
                for (rapidjson::SizeType i = 0; i < rolls->Size(); ++i) {
                    if (i) out += ", ";
                    append_number(out, (*rolls)[i].IsNumber() ? (*rolls)[i].GetDouble() : 0.0);
                }
            }
            out += "]}";
        }
    }
    out += "]}";
}

void append_event(std::string& out, const Json& event) {
    out += "{x: ";
    append_number(out, number_of(event, "time") / 3600.0);
    out += ", y: ";
    out += std::to_string(integer_of(event, "level"));
    out += ", historic_gold: ";
    append_js_string(out, string_of(event, "historic_gold", "0"));
    out += ", battles: ";
    const Json* battles = member(event, "battles");
    append_js_string(out, battles && battles->IsInt64() ? std::to_string(battles->GetInt64()) : "N/A");
    // Each event shows its own cards: one without (or with an empty list)
    // gets no member at all, so the tooltip shows none.
    const Json* cards = array_of(event, "cards");
    if (cards && !cards->Empty()) {
        out += ", cards: [";
        bool first = true;
        for (const Json& card : cards->GetArray()) {
            if (!first) out += ", ";
            first = false;
            append_card(out, card);
        }
        out += ']';
    }
    out += '}';
}

// The elements of the page's `datasets` and `run_logs` arrays.
void append_datasets(std::string& out, const Json* runs) {
    for (rapidjson::SizeType i = 0; runs && i < runs->Size(); ++i) {
        const Json& run = (*runs)[i];
        if (i) out += ",";
        const std::string colour = std::string("'") + multi_run_colour(i) + "'";
        out += "{\nlabel: 'Run " + std::to_string(i) + "',\n";
        out += "borderColor: " + colour + ",\n";
        out += "backgroundColor: " + colour + ",\n";
        out += "pointBackgroundColor: " + colour + ",\n";
        out += "data: [";
        if (const Json* events = array_of(run, "events")) {
            bool first = true;
            for (const Json& event : events->GetArray()) {
                if (!first) out += ", ";
                first = false;
                append_event(out, event);
            }
        }
        out += "],\nfill: false,\ntension: 0.1,\npointRadius: 1,\npointHoverRadius: 2\n}\n";
    }
}

void append_run_logs(std::string& out, const Json* runs) {
    for (rapidjson::SizeType i = 0; runs && i < runs->Size(); ++i) {
        if (i) out += ",";
        out += '[';
        if (const Json* log = array_of((*runs)[i], "log")) {
            bool first = true;
            for (const Json& entry : log->GetArray()) {
                if (!first) out += ", ";
                first = false;
                out += "{time: ";
                append_number(out, number_of(entry, "time"));
                out += ", message: ";
                append_js_string(out, string_of(entry, "message"));
                out += ", color: ";
                append_js_string(out, string_of(entry, "color", "#ffffff"));
                out += '}';
            }
        }
        out += "]\n";
    }
}

bool run_limit_reached() {
    const HeadlessRunConfig& config = headless_run_config;
    const GameState& g = game_state;
    return g.battle_time >= double(config.hours_per_run) * 3600.0 ||
           (config.max_level != 0 && g.max_level >= config.max_level) || config.stop_requested;
}

void finish_run() {
    HeadlessRunConfig& config = headless_run_config;
    config.finished_runs.push_back(current_run);
    ++config.run_counter;
}

// The final report of the batch and its page; play goes on in real time.
void publish_batch() {
    updates_per_frame = 0;
    write_simulation_report("", nullptr);
    write_multi_run_html_report(headless_run_config.name);
}

}  // namespace

void (*batch_save_game)() = save_current_game;

void headless_run_rollover() {
    HeadlessRunConfig& config = headless_run_config;
    if (updates_per_frame == 0 || !config.batch_run) return;
    if (game_mode == GameMode::battle) {
        auto_prestige();
        record_balance_snapshot(false);
    }
    if (config.total_runs == 0) {
        // An open batch: one run, which goes on in real time once it ends.
        if (!run_limit_reached()) return;
        finish_run();
        publish_batch();
        batch_save_game();
        return;
    }
    if (game_mode == GameMode::battle) {
        if (!run_limit_reached()) return;
        finish_run();
        const int saved_updates = updates_per_frame;
        updates_per_frame = 0;
        batch_save_game();
        updates_per_frame = saved_updates;
        return_to_main_menu();
    } else if (game_mode == GameMode::title) {
        if (config.run_counter >= config.total_runs || config.stop_requested) {
            publish_batch();
            return;
        }
        // The next run, a new game in the batch's own slot: no player's slot
        // is deleted or overwritten.
        current_run = RunRecord{};
        start_session(batch_run_slot, true, TrialParameters{}, MissionParameters{}, RewardCarry{}, "",
                      default_run_seed(config.run_counter), true);
    }
}

const char* multi_run_colour(size_t run_index) { return run_colours[run_index % run_colour_count]; }

void append_js_string(std::string& out, std::string_view text) {
    out += '\'';
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\'': out += "\\'"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '<': out += "\\x3c"; break;
            default:
                // U+2028 and U+2029 (E2 80 A8 and E2 80 A9) end a line inside a
                // script literal in older script engines.
                if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                    (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
                    out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
                    i += 2;
                } else {
                    out += c;
                }
        }
    }
    out += '\'';
}

bool build_multi_run_page(std::string& page, std::string_view name, const std::string& json_text,
                          std::string_view chart_library, std::string_view page_template) {
    page.clear();
    rapidjson::Document report;
    if (!parse_json(report, json_text) || !report.IsObject()) return false;
    const Json* runs = array_of(report, "simulations");

    std::string escaped_name, datasets, run_logs;
    append_html_escaped(escaped_name, name);
    const std::string total_runs = std::to_string(integer_of(report, "total_runs"));
    const std::string hours_per_run = std::to_string(integer_of(report, "hours_per_run"));
    datasets.reserve(json_text.size());
    append_datasets(datasets, runs);
    append_run_logs(run_logs, runs);
    const PageSlot slots[] = {
        {"@@name@@", escaped_name},
        {"@@chart_library@@", chart_library},
        {"@@name@@", escaped_name},
        {"@@total_runs@@", total_runs},
        {"@@hours_per_run@@", hours_per_run},
        {"@@datasets@@", datasets},
        {"@@run_logs@@", run_logs},
    };
    return fill_page_slots(page, page_template, slots);
}

void write_multi_run_html_report(const std::string& name) {
    const std::string folder = app_data_dir_utf8();
    if (folder.empty()) return;
    const std::string data_path = path_join(folder, name + ".json");
    const std::string page_path = path_join(folder, name + ".html");
    std::string json_text;
    if (!read_whole_file(data_path, json_text)) {
        std::printf("Failed to open file for reading: %s\n", data_path.c_str());
        std::fflush(stdout);
        return;
    }
    std::string chart_library;
    if (!read_pak_file("chart.min.js", chart_library)) {
        log_line("Multi-run page: the archive holds no chart.min.js");
        return;
    }
    std::string page_template;
    if (!read_pak_file("multi_run_report.html", page_template)) {
        log_line("Multi-run page: the archive holds no multi_run_report.html");
        return;
    }
    std::string page;
    if (!build_multi_run_page(page, name, json_text, chart_library, page_template)) return;
    publish_output(page_path, page, nullptr);
}
