/*
 * Turns the records of a headless simulation into a JSON report, and the live game state into a
 * one-line progress record, then hands each to the output publishing code. The report is written
 * top down: the document holds runs, a run holds balance points, events and log lines, and these
 * hold units and cards. The writing helpers are templates over the writer, so the compact and the
 * indented form share one set of code. Each structural helper writes one complete JSON value, so
 * its caller must have just written a key or be inside an open array. Finished runs come from the
 * shared headless configuration, while a run still in progress is passed in by pointer.
 */
#include "headless/run_report.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "battle/presentation/battlefield_view.h"
#include "content/game_content.h"
#include "headless/headless.h"
#include "platform/files/app_data.h"
#include "platform/files/files.h"
#include "platform/files/output_publishing.h"
#include "platform/strings.h"
#include "state/game_state.h"
#include "ui/hud/upgrade_tooltip.h"

namespace {

// The JSON writer refuses NaN and infinities; none is expected in a record,
// but one must not make the report invalid, so it is written as null.
template <typename Writer>
void number(Writer& w, double value) {
    // Without this test a refused double would leave its key with no value after it. Anything that
    // reads a numeric field of the report must therefore accept null there.
    if (std::isfinite(value))
        w.Double(value);
    else
        w.Null();
}

// Callers join a key and its value with the comma operator, which guarantees that the key is
// written first and lets the pair stand as one statement, even under an if without braces.
template <typename Writer>
void key(Writer& w, const char* name) {
    w.Key(name);
}

template <typename Writer>
void string(Writer& w, const std::string& text) {
    // The length is passed explicitly, so a text with an embedded NUL is written whole rather than
    // cut at it.
    w.String(text.data(), rapidjson::SizeType(text.size()));
}

// "<index>-<key>" of a row; a row that does not exist has no key.
std::string indexed_key(int64_t index, const std::string* row_key) {
    // Index 2 with the key "wolf" gives "2-wolf"; an index without a row, say 40, gives "40-", so
    // the number survives even when the content no longer has that row.
    return std::to_string(index) + "-" + (row_key ? *row_key : std::string());
}

// Points into the content table instead of copying the id, so the result holds only while that
// table stays unchanged. A negative index or one past the end gives null, which indexed_key turns
// into an empty key.
const std::string* unit_key(int64_t index) {
    const auto& rows = game_content.unit_definitions;
    return index >= 0 && size_t(index) < rows.size() ? &rows[size_t(index)].id : nullptr;
}

// The table's length is deduced from its type, so one bounds check serves content tables of
// different sizes.
template <size_t N>
const std::string* content_key(const std::array<ContentDefinition, N>& rows, int64_t index) {
    return index >= 0 && size_t(index) < N ? &rows[size_t(index)].key : nullptr;
}

// A unit card keeps its rarity variant where a totem card keeps its totem
// kind; the totem index of a unit card is 0.
int32_t card_totem_index(const Card& card) { return card.kind == UnitOrTotem::totem ? card.variant : 0; }

template <typename Writer>
void write_model(Writer& w, const AttributeModel& m) {
    w.StartObject();
    key(w, "base"), number(w, m.base);
    key(w, "pre"), number(w, m.pre);
    key(w, "post"), number(w, m.post);
    key(w, "gain"), number(w, m.gain);
    key(w, "extra"), number(w, m.extra);
    // The only derived value of the model: gain counts as an increase over 1 and is then scaled by
    // extra. A gain of 0.5 with an extra of 2 gives 3, and a gain of 0 leaves extra alone.
    key(w, "factor"), number(w, (m.gain + 1) * m.extra);
    key(w, "round"), w.Bool(m.round);
    w.EndObject();
}

template <typename Writer>
void write_unit(Writer& w, const UnitBalance& unit) {
    const auto& rows = game_content.unit_definitions;
    // Stays null when the unit's index is outside the content table. The unit is still written,
    // with an empty name, rarity 0 and one_shot false, so the array keeps one entry per recorded
    // unit.
    const UnitDefinition* definition =
        unit.definition >= 0 && size_t(unit.definition) < rows.size() ? &rows[size_t(unit.definition)] : nullptr;
    const bool one_shot = definition && definition->kind == unit_kind_juggernaut;
    w.StartObject();
    key(w, "subtype"), w.Int(unit.definition);
    key(w, "name"), string(w, definition ? definition->id : std::string());
    key(w, "rarity"), w.Int(definition ? definition->rarity : 0);
    key(w, "unlocked"), w.Bool(unit.unlocked);
    key(w, "damage"), number(w, unit.damage);
    key(w, "health"), number(w, unit.health);
    key(w, "power_cost"), number(w, unit.power_cost);
    // The if covers both key and value, as they form one comma expression. The field is left out
    // altogether at 0 or below, so readers must treat it as optional.
    if (unit.native_sustained_damage > 0) key(w, "native_sustained_damage"), number(w, unit.native_sustained_damage);
    key(w, "attribute_models");
    w.StartArray();
    for (const AttributeModel& model : unit.models) write_model(w, model);
    w.EndArray();
    key(w, "one_shot"), w.Bool(one_shot);
    // A one-shot unit has no meaningful rate, so this field and the sustained figure after it are
    // null rather than missing: the keys are the same for every unit.
    key(w, "attack_rate");
    if (one_shot)
        w.Null();
    else
        number(w, unit.attack_speed);
    key(w, "sustained_damage");
    if (one_shot)
        w.Null();
    else
        number(w, unit.damage * unit.health * unit.attack_speed);
    w.EndObject();
}

template <typename Writer>
void write_balance_point(Writer& w, const BalancePoint& point) {
    w.StartObject();
    key(w, "level"), w.Int(point.level);
    key(w, "prestige"), w.Int(point.prestige);
    key(w, "time"), number(w, point.time);
    key(w, "historic_gold"), number(w, point.historic_gold);
    key(w, "blight"), number(w, point.blight);
    key(w, "blight_nodes");
    w.StartArray();
    // Nodes, and the upgrade levels below, are bare numbers in stored order; nothing but the
    // position tells a reader which entry is which.
    for (uint32_t node : point.blight_nodes) w.Uint(node);
    w.EndArray();
    key(w, "upgrade_levels");
    w.StartArray();
    for (uint32_t level : point.upgrade_levels) w.Uint(level);
    w.EndArray();
    key(w, "units");
    w.StartArray();
    for (const UnitBalance& unit : point.units) write_unit(w, unit);
    w.EndArray();
    w.EndObject();
}

template <typename Writer>
void write_card(Writer& w, const Card& card) {
    w.StartObject();
    key(w, "type"), w.Int(int32_t(card.kind));
    key(w, "unit_subtype"), string(w, indexed_key(card.definition, unit_key(card.definition)));
    const int32_t totem = card_totem_index(card);
    // A unit card gets index 0 here and so shows the key of totem row 0. Readers must look at
    // "type" to tell whether this field means anything.
    key(w, "totem_type"), string(w, indexed_key(totem, content_key(game_content.totem_definitions, totem)));
    key(w, "rarity"), w.Int(warband_entry_tier(card));
    key(w, "active"), w.Bool(card.active);
    key(w, "position");
    w.StartObject();
    key(w, "x"), number(w, double(card.camp_position[0]));
    key(w, "y"), number(w, double(card.camp_position[1]));
    w.EndObject();
    key(w, "unit_enchantments");
    w.StartArray();
    for (const CardAttributeRoll& entry : card.attributes) {
        w.StartObject();
        key(w, "type"),
            string(w, indexed_key(entry.row, content_key(game_content.card_attribute_definitions, entry.row)));
        key(w, "rarity"), w.Int(entry.tier);
        key(w, "value_rolls");
        w.StartArray();
        for (double roll : entry.qualities) number(w, roll);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

template <typename Writer>
void write_event(Writer& w, const BattleEvent& event) {
    w.StartObject();
    key(w, "time"), number(w, event.time);
    key(w, "type"), w.Int(event.type);
    key(w, "level"), w.Int(event.level);
    // Historic gold is a JSON string in an event but a number in a balance point, so a reader
    // needs to handle both forms.
    key(w, "historic_gold"), string(w, event.historic_gold_text);
    key(w, "battles"), w.Int(event.battles);
    key(w, "battle_level"), w.Int(event.battle_level);
    key(w, "player_victory"), w.Bool(event.player_victory);
    key(w, "boss_health_before_final_tick"), number(w, event.boss_health_before_final_tick);
    key(w, "boss_max_health_before_final_tick"), number(w, event.boss_max_health_before_final_tick);
    key(w, "farming_battles"), w.Int(event.farming_battles);
    key(w, "farming_time"), number(w, event.farming_time);
    key(w, "farming_purchases"), w.Int(event.farming_purchases);
    key(w, "cards");
    w.StartArray();
    // The ids themselves are not written; only the order of the array reflects them.
    for (const auto& [id, card] : event.cards) write_card(w, card);  // the map keeps ascending ids
    w.EndArray();
    w.EndObject();
}

// A run in progress has the same shape as a finished one. Nothing inside the run marks it as
// unfinished; only the document's "complete" field does.
template <typename Writer>
void write_run(Writer& w, const RunRecord& run) {
    w.StartObject();
    key(w, "balance_points");
    w.StartArray();
    for (const BalancePoint& point : run.balance_points) write_balance_point(w, point);
    w.EndArray();
    key(w, "events");
    w.StartArray();
    for (const BattleEvent& event : run.battle_events) write_event(w, event);
    w.EndArray();
    key(w, "log");
    w.StartArray();
    for (const RunLogEntry& entry : run.log) {
        w.StartObject();
        key(w, "time"), number(w, entry.time);
        key(w, "message"), string(w, entry.message);
        key(w, "color"), string(w, entry.color);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

template <typename Writer>
void write_document(Writer& w, const RunRecord* running) {
    const HeadlessRunConfig& config = headless_run_config;
    w.StartObject();
    key(w, "name"), string(w, config.name);
    key(w, "total_runs"), w.Int(config.total_runs);
    key(w, "hours_per_run"), w.Int(config.hours_per_run);
    key(w, "duration_seconds"), number(w, config.duration_seconds);
    key(w, "seed"), w.Uint(config.seed);
    key(w, "headless"), w.Bool(config.headless);
    // The same pointer decides this flag and the extra entry at the end of "simulations", so the
    // two cannot disagree: with two finished runs and one running, the flag is false and the array
    // holds three.
    key(w, "complete"), w.Bool(running == nullptr);
    key(w, "balance_schema_version"), w.Int(2);
    key(w, "wall_time_seconds"), number(w, config.wall_time_seconds);
    key(w, "simulations");
    w.StartArray();
    for (const RunRecord& run : config.finished_runs) write_run(w, run);
    // The running record must not be among the finished runs yet, or it would appear twice.
    if (running) write_run(w, *running);
    w.EndArray();
    w.EndObject();
}



}  // namespace

namespace {

// Builds the report's JSON text and hands it to `use` in place: a late run's
// report is tens of megabytes, and a copy of it would raise the run's peak
// memory by as much.
template <typename Use>
auto with_report_json(const RunRecord* running, Use use) {
    // The buffer owns the text and dies when this function returns, so `use` must finish with the
    // view before returning and must not keep it.
    rapidjson::StringBuffer buffer;
    // The two writers are unrelated types, so the choice is made by instantiating write_document
    // once for each rather than through a common variable.
    if (headless_run_config.headless) {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        write_document(writer, running);
    } else {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 4);
        write_document(writer, running);
    }
    return use(std::string_view(buffer.GetString(), buffer.GetSize()));
}

}  // namespace

std::string simulation_report_json(const RunRecord* running) {
    // This caller needs text that outlives the buffer and so pays for the copy;
    // write_simulation_report works on the view directly.
    return with_report_json(running, [](std::string_view text) { return std::string(text); });
}

std::string default_report_path(const std::string& stem) {
    const std::string folder = app_data_dir_path();
    return folder.empty() ? "" : path_join(folder, stem + ".json");
}

bool write_simulation_report(const OutputTarget& given, const RunRecord* running, const volatile int* stop) {
    OutputTarget output = given;
    // Only the default location has its folder made here, before the path is resolved.
    if (output.kind == OutputKind::none) {
        if (make_app_data_dir().empty()) return false;
        output = output_target(default_report_path(headless_run_config.name));
    }
    const std::string named = printable_text(output.named);
    // The final report of a run of hours is not lost to an output that
    // failed at the end (a folder put there, a reader that stalled); a
    // checkpoint's is, and the run goes on.
    const UndeliveredLines lines = {
        .stream_name = headless_run_config.name + ".json",
        .failed = [](const std::string& why) { return "Could not publish simulation report: " + printable_text(why) + "\n"; },
        .kept = [&](const std::string&, const std::string& kept) {
            return "The report could not be delivered to " + named + "; it is kept in " + printable_text(kept) + "\n";
        },
        .not_kept = [&](const std::string&, const std::string& not_kept) {
            return "The report could not be delivered to " + named + ", nor kept elsewhere (" + printable_text(not_kept) +
                   ")\n";
        },
        .keep_copy = !running,
    };
    // Delivery runs inside the callback while the buffer is still alive, and the lambdas in
    // `lines` may refer to `named` for the same reason: they are used before this function
    // returns.
    return with_report_json(running, [&](std::string_view text) {
        return deliver_output(output, text, lines, {.stop = stop}).published;
    });
}

std::string progress_line(int32_t run_index, uint32_t seed, uint64_t steps, double report_save_seconds) {
    const GameState& g = game_state;
    // The active figures are a subset of the owned ones: a placed unit counts in both. Costs are
    // truncated one by one before adding, so two units costing 2.9 each add up to 4, not 5.
    int32_t owned = 0, owned_cost = 0, active = 0, active_cost = 0;
    for (const auto& [id, unit] : g.camp_units) {
        // Camp entries that are totems are left out of all four figures.
        if (unit.kind != UnitOrTotem::unit) continue;
        const double cost = unit.attributes[attribute_power_cost].value;
        const int32_t whole = cost > 0 ? int32_t(cost) : 0;  // truncated, never negative (NaN too)
        ++owned;
        owned_cost += whole;
        if (unit.placed) {
            ++active;
            active_cost += whole;
        }
    }
    const double power = g.player_attributes[attribute_power].value;
    // The bound lies below the largest 32-bit integer, 2147483647, which keeps the conversion
    // defined. A value outside it becomes 0 instead of being clamped: 12.7 gives 12, 3e9 gives 0.
    const int32_t power_available = std::isfinite(power) && std::fabs(power) < 2e9 ? int32_t(power) : 0;
    char line[1024];
    // Arguments must match the format in order and type. The step count is cast because a 64-bit
    // unsigned integer is not unsigned long long on every platform.
    const int length = std::snprintf(
        line, sizeof line,
        "{\"run_index\":%d,\"seed\":%u,\"current_level\":%d,\"max_level\":%d,\"prestiges\":%u,"
        "\"simulated_seconds\":%.6f,\"battles\":%d,\"steps\":%llu,\"report_save_seconds\":%.6f,"
        "\"owned_unit_count\":%d,\"owned_unit_power_cost\":%d,\"power_used\":%d,\"power_available\":%d,"
        "\"active_unit_count\":%d,\"active_unit_power_cost\":%d}",
        run_index, seed, g.current_level, g.max_level, unsigned(g.prestige_count), g.battle_time,
        current_run.battles, static_cast<unsigned long long>(steps), report_save_seconds, owned, owned_cost,
        int32_t(warband_power()), power_available, active, active_cost);
    // snprintf returns the length the whole line needs, without its terminator, even when it had
    // to cut it. So 1023 still fits the 1024 bytes, while 1024 means the JSON lost its end and
    // must not be published.
    if (length < 1 || length > 1023) return "";
    return std::string(line, size_t(length));
}

bool write_progress_file(const OutputTarget& progress, int32_t run_index, uint32_t seed, uint64_t steps,
                         double report_save_seconds, std::string* why, const volatile int* stop) {
    // Having no progress output counts as success, and is settled before any line is built.
    if (progress.kind == OutputKind::none) return true;
    const std::string line = progress_line(run_index, seed, steps, report_save_seconds);
    if (line.empty()) {
        // No system call has failed at this point, so errno says nothing useful; the overflow text
        // is named explicitly.
        if (why) *why = progress.named + ": " + std::strerror(EOVERFLOW);
        return false;
    }
    // On a stream each line ends, so a watcher reads one line per write; a
    // FIFO without a reader misses the line rather than stall the run. A file
    // is replaced whole, so a watcher never reads half a line. Only the first
    // write of a run makes the folders: a folder removed later stays removed
    // and the writes fail quietly.
    const PublishMode mode = {.make_folders = steps == 0, .repeated = true, .stop = stop};
    // A file that is replaced whole holds just the JSON object, with no line end after it.
    return publish_output(progress, written_in_place(progress) ? line + "\n" : line, why, mode);
}
