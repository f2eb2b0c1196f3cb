#include "headless/multi_run_page.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "autoplay/auto_player.h"
#include "autoplay/run_records.h"
#include "game/session_flow.h"
#include "headless/headless.h"
#include "headless/page_template.h"
#include "headless/run_report.h"
#include "platform/asset_pak.h"
#include "platform/files/app_data.h"
#include "platform/files/files.h"
#include "platform/files/output_publishing.h"
#include "platform/frame_driver.h"
#include "platform/json_parse.h"
#include "platform/log.h"
#include "platform/strings.h"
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

void append_log_entry(std::string& out, const Json& entry) {
    out += "{time: ";
    append_number(out, number_of(entry, "time"));
    out += ", message: ";
    append_js_string(out, string_of(entry, "message"));
    out += ", color: ";
    append_js_string(out, string_of(entry, "color", "#ffffff"));
    out += '}';
}

// One event or log entry of a report as a tree, built from the parse's
// events, so that the page reads it with the same fallbacks as the rest:
// only one is held at a time. One of more than entry_max_values values (a
// real event has some hundreds) is dropped whole.
constexpr size_t entry_max_values = 1 << 16;

class EntryTree {
public:
    EntryTree() = default;
    EntryTree(const EntryTree&) = delete;  // the pool lives in its own first chunk
    EntryTree& operator=(const EntryTree&) = delete;
    void start() {
        open_.clear();
        keys_.clear();
        values_ = 0;
        dropped_ = false;
        root_.SetNull();
        pool_.Clear();
    }
    void start_container(bool object) {
        count();
        open_.emplace_back(object ? rapidjson::kObjectType : rapidjson::kArrayType);
        keys_.emplace_back();
    }
    void key(std::string_view name) {
        if (!dropped_) keys_.back().SetString(name.data(), rapidjson::SizeType(name.size()), pool_);
    }
    void scalar(const Json& value) {
        count();
        Json copy;
        if (!dropped_ && value.IsString()) copy.SetString(value.GetString(), value.GetStringLength(), pool_);
        else if (!dropped_) copy.CopyFrom(value, pool_);
        add(copy);
    }
    // True when the entry is whole: root() is it, unless dropped().
    bool end_container() {
        Json done;
        done.Swap(open_.back());
        open_.pop_back();
        keys_.pop_back();
        add(done);
        return open_.empty();
    }
    const Json& root() const { return root_; }
    bool dropped() const { return dropped_; }

private:
    void count() {
        if (++values_ > entry_max_values && !dropped_) {
            dropped_ = true;
            // What was built goes: nothing more is added to it.
            for (Json& container : open_) container.SetNull();
            for (Json& name : keys_) name.SetNull();
            root_.SetNull();
            pool_.Clear();
        }
    }
    void add(Json& value) {
        if (dropped_) return;
        if (open_.empty()) {
            root_.Swap(value);
        } else if (open_.back().IsObject()) {
            open_.back().AddMember(keys_.back(), value, pool_);
        } else {
            open_.back().PushBack(value, pool_);
        }
    }
    alignas(std::max_align_t) char first_chunk_[16384];  // most entries fit here: no allocation for them
    rapidjson::MemoryPoolAllocator<> pool_{first_chunk_, sizeof first_chunk_};
    std::vector<Json> open_, keys_;  // the containers being filled, outermost first, and their current keys
    Json root_;
    size_t values_ = 0;
    bool dropped_ = false;
};

// The page's script arrays, `datasets` and `run_logs`, built from a report's
// parse events one run, event and log entry at a time: the report is never
// held as a tree, and each array stops growing at its bound. Members are
// read as the tree would be read: the first of a name counts, and one of
// another type reads as its fallback.
class ReportScript final : public JsonEvents {
public:
    std::string datasets, run_logs;
    int64_t total_runs = 0, hours_per_run = 0;
    bool root_is_object = false;
    uint64_t runs_left_out = 0, points_left_out = 0, log_entries_left_out = 0;

    void start_object() override { start_value(ValueKind::object, nullptr); }
    void start_array() override { start_value(ValueKind::array, nullptr); }
    void scalar(const Json& value) override { start_value(ValueKind::scalar, &value); }
    void key(std::string_view name) override {
        Frame& frame = frames_.back();
        if (frame.kind == Kind::entry) entry_.key(name);
        else if (frame.kind != Kind::skip) frame.key.assign(name);
    }
    void end_object() override { end_container(); }
    void end_array() override { end_container(); }

private:
    enum class ValueKind { object, array, scalar };
    enum class Kind { root, simulations, run, events, log, entry, skip };
    struct Frame {
        Kind kind;
        std::string key;        // an object's member being read
        unsigned seen = 0;      // which of its members were read (the first counts)
        unsigned depth = 0;     // skip and entry: containers open inside
    };
    // Each member read has a bit in its frame's `seen`: the root's and a run's.
    static constexpr unsigned total_runs_read = 1, hours_per_run_read = 2, simulations_read = 4;
    static constexpr unsigned events_read = 1, log_read = 2;
    // A member of the object on top that this value is, read only the first time.
    bool first_member(const char* name, unsigned bit) {
        Frame& frame = frames_.back();
        if (frame.key != name || (frame.seen & bit)) return false;
        frame.seen |= bit;
        return true;
    }
    void push(Kind kind) { frames_.push_back({kind, {}, 0, 0}); }
    static int64_t whole_number(const Json* scalar) { return scalar && scalar->IsInt64() ? scalar->GetInt64() : 0; }

    void start_value(ValueKind value, const Json* scalar) {
        const bool container = value != ValueKind::scalar, object = value == ValueKind::object;
        if (frames_.empty()) {
            root_is_object = container && object;
            if (container) frames_.push_back({root_is_object ? Kind::root : Kind::skip, {}, 0, 1});
            return;
        }
        Frame& top = frames_.back();
        switch (top.kind) {
            case Kind::skip:
                if (container) ++top.depth;
                return;
            case Kind::entry:
                if (container) {
                    ++top.depth;
                    entry_.start_container(object);
                } else {
                    entry_.scalar(*scalar);
                }
                return;
            case Kind::root:
                if (first_member("total_runs", total_runs_read)) total_runs = whole_number(scalar);
                else if (first_member("hours_per_run", hours_per_run_read)) hours_per_run = whole_number(scalar);
                else if (first_member("simulations", simulations_read) && container && !object) return push(Kind::simulations);
                break;
            case Kind::simulations:
                if (!open_run()) break;
                if (container && object) return push(Kind::run);
                close_run();  // a run that is no object has no events and no log
                break;
            case Kind::run:
                if (first_member("events", events_read) && container && !object) return push(Kind::events);
                if (first_member("log", log_read) && container && !object) return push(Kind::log);
                break;
            case Kind::events:
            case Kind::log:
                if (container) {
                    entry_.start();
                    entry_.start_container(object);
                    frames_.push_back({Kind::entry, {}, 0, 1});
                    return;
                }
                add_entry(*scalar);
                return;
        }
        if (container) frames_.push_back({Kind::skip, {}, 0, 1});
    }

    void end_container() {
        Frame& top = frames_.back();
        if (top.kind == Kind::skip || top.kind == Kind::entry) {
            const bool entry = top.kind == Kind::entry;
            const bool whole = entry ? entry_.end_container() : false;
            if (--top.depth > 0) return;
            frames_.pop_back();
            if (entry && whole) {
                if (entry_.dropped()) left_out(frames_.back().kind);
                else add_entry(entry_.root());
            }
            return;
        }
        const Kind kind = top.kind;
        frames_.pop_back();
        if (kind == Kind::run) close_run();
    }

    void left_out(Kind list) { ++(list == Kind::events ? points_left_out : log_entries_left_out); }

    // An event or log entry of the run that is open, when its array has room.
    void add_entry(const Json& entry) {
        const Kind list = frames_.back().kind;
        std::string& out = list == Kind::events ? datasets : run_logs;
        piece_.clear();
        if (list == Kind::events) append_event(piece_, entry);
        else append_log_entry(piece_, entry);
        const size_t bound = list == Kind::events ? multi_run_page_max_chart_bytes : multi_run_page_max_log_bytes;
        if (out.size() + piece_.size() + run_closing_room > bound) return left_out(list);
        bool& first = list == Kind::events ? first_event_ : first_log_entry_;
        make_room(out, piece_.size() + 2, bound);
        if (!first) out += ", ";
        first = false;
        out += piece_;
    }

    // The openings of run `runs_` in both arrays; false (the run left out)
    // when either has no room for a run.
    bool open_run() {
        if (datasets.size() + run_closing_room > multi_run_page_max_chart_bytes ||
            run_logs.size() + run_closing_room > multi_run_page_max_log_bytes) {
            ++runs_left_out;
            return false;
        }
        const size_t i = runs_++;
        make_room(datasets, run_closing_room, multi_run_page_max_chart_bytes);
        make_room(run_logs, run_closing_room, multi_run_page_max_log_bytes);
        if (i) {
            datasets += ",";
            run_logs += ",";
        }
        const std::string colour = std::string("'") + multi_run_colour(i) + "'";
        datasets += "{\nlabel: 'Run " + std::to_string(i) + "',\n";
        datasets += "borderColor: " + colour + ",\n";
        datasets += "backgroundColor: " + colour + ",\n";
        datasets += "pointBackgroundColor: " + colour + ",\n";
        datasets += "data: [";
        run_logs += '[';
        first_event_ = first_log_entry_ = true;
        return true;
    }
    void close_run() {
        make_room(datasets, run_closing_room, multi_run_page_max_chart_bytes);
        make_room(run_logs, run_closing_room, multi_run_page_max_log_bytes);
        datasets += "],\nfill: false,\ntension: 0.1,\npointRadius: 1,\npointHoverRadius: 2\n}\n";
        run_logs += "]\n";
    }
    // Room kept below each bound for the run's own opening and closing.
    static constexpr size_t run_closing_room = 256;
    // Lets `out` take `extra` more bytes without growing past `bound`, which
    // the string's own doubling would (to twice what it holds).
    static void make_room(std::string& out, size_t extra, size_t bound) {
        const size_t needed = out.size() + extra;
        if (needed > out.capacity()) out.reserve(std::max(needed, std::min(bound, 2 * out.capacity())));
    }

    std::vector<Frame> frames_;
    EntryTree entry_;
    std::string piece_;
    size_t runs_ = 0;
    bool first_event_ = true, first_log_entry_ = true;
};

// What the page leaves out, said on the page; empty when it carries all.
std::string left_out_notice(const ReportScript& script) {
    if (script.runs_left_out + script.points_left_out + script.log_entries_left_out == 0) return {};
    std::string parts;
    const auto add = [&](uint64_t count, const char* one, const char* more) {
        if (count == 0) return;
        parts += parts.empty() ? "" : ", ";
        parts += std::to_string(count) + " " + (count == 1 ? one : more);
    };
    add(script.runs_left_out, "run", "runs");
    add(script.points_left_out, "chart point", "chart points");
    add(script.log_entries_left_out, "log entry", "log entries");
    return "<p class=\"notice\">This page leaves out " + parts + " of the report: a page carries at most " +
           std::to_string(multi_run_page_max_chart_bytes >> 20) + " MiB of chart points and " +
           std::to_string(multi_run_page_max_log_bytes >> 20) +
           " MiB of run logs, and no point or entry of more than " + std::to_string(entry_max_values) +
           " values. The report itself holds them all.</p>";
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
    write_simulation_report({}, nullptr);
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
        start_session(batch_run_slot, {.new_game = true, .seed = default_run_seed(config.run_counter)});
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
                          std::string_view chart_library, std::string_view page_template, std::string* why) {
    page.clear();
    ReportScript script;
    const auto refuse = [&](const std::string& problem) {
        if (why) *why = problem;
        return false;
    };
    if (const rapidjson::ParseResult parsed = parse_json_events(json_text, script); !parsed)
        return refuse("no JSON: " + json_parse_problem(parsed));
    if (!script.root_is_object) return refuse("its root is not an object");
    std::string escaped_name;
    append_html_escaped(escaped_name, name);
    const std::string notice = left_out_notice(script);
    const std::string total_runs = std::to_string(script.total_runs);
    const std::string hours_per_run = std::to_string(script.hours_per_run);
    const PageSlot slots[] = {
        {"@@name@@", escaped_name},
        {"@@chart_library@@", chart_library},
        {"@@name@@", escaped_name},
        {"@@notice@@", notice},
        {"@@total_runs@@", total_runs},
        {"@@hours_per_run@@", hours_per_run},
        {"@@datasets@@", script.datasets},
        {"@@run_logs@@", script.run_logs},
    };
    return fill_page_slots(page, page_template, slots) || refuse("the page template lacks one of its slots");
}

void write_multi_run_html_report(const std::string& name) {
    const std::string folder = make_app_data_dir();
    if (folder.empty()) return;
    const std::string data_path = path_join(folder, name + ".json");
    const std::string page_path = path_join(folder, name + ".html");
    std::string json_text;
    if (!read_whole_file(data_path, json_text)) {
        std::printf("Failed to open file for reading: %s\n", printable_text(data_path).c_str());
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
    if (std::string why; !build_multi_run_page(page, name, json_text, chart_library, page_template, &why)) {
        log_line("Multi-run page: no page from " + data_path + ": " + why);
        return;
    }
    publish_output(page_path, page, nullptr);
}
