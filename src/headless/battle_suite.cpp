#include "headless/battle_suite.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/dps_meter_data.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/unit_movement.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "game/game_update.h"
#include "game/level_flow.h"
#include "game/session_flow.h"
#include "headless/headless.h"
#include "headless/mode_outputs.h"
#include "headless/options.h"
#include "platform/app.h"
#include "platform/files/files.h"
#include "platform/files/output_publishing.h"
#include "platform/frame_driver.h"
#include "platform/json_parse.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "progression/save_slots.h"
#include "state/game_state.h"

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Two refusals' lines, word for word as scripts may look for them. Each
// follows the line that says exactly what is wrong (the member, the missing
// option), so that the first line a reader meets is the one to act on.
constexpr const char* structure_message = "Invalid fixture structure (upgrade count must be %u)\n";
constexpr const char* needs_fixtures_message = "battle suite requires a nonempty JSON array and --output\n";

// The first row of unit_definitions whose id is `key`; -1 when none is.
int32_t find_definition(std::string_view key) {
    const auto& rows = game_content.unit_definitions;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == key) return int32_t(i);
    return -1;
}

// A text from the file in quotes for a message, escaped, its start only when
// it is long.
std::string quoted_for_message(std::string_view text) {
    constexpr size_t shown = 40;
    if (text.size() <= shown) return "\"" + printable_text(text) + "\"";
    size_t cut = shown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return "\"" + printable_text(text.substr(0, cut)) + "...\"";
}

// A value as a message shows it: a number or word as written (see
// FixturePlace::describe), a text quoted, an array or object by what it is.
std::string describe(const rapidjson::Value& v) {
    char number[64];
    if (v.IsNull()) return "null";
    if (v.IsBool()) return v.GetBool() ? "true" : "false";
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    if (v.IsUint64()) return std::to_string(v.GetUint64());
    if (v.IsNumber()) {
        std::snprintf(number, sizeof number, "%.17g", v.GetDouble());
        return number;
    }
    if (v.IsString()) return "the text " + quoted_for_message({v.GetString(), v.GetStringLength()});
    if (v.IsArray()) return "an array of " + std::to_string(v.Size()) + " entries";
    return "an object";
}

// Where a file given by a relative path was looked for: the folder it names
// from the working folder, since the path as typed ("../tests/...") only
// means something from there. An absolute path names its folder itself.
std::string looked_in(const std::string& path) {
    const std::filesystem::path file(path);
    std::error_code error;
    const std::filesystem::path working = std::filesystem::current_path(error);
    if (file.is_absolute() || error) return {};
    return " (looked for in " + printable_text((working / file).lexically_normal().parent_path().string()) +
           ", from the working folder " + printable_text(working.string()) + ")";
}

bool is_u32(const rapidjson::Value& v) { return v.IsUint(); }

// A text without an escaped NUL ("\u0000"), which would cut it short where
// it is used as a C string.
bool is_whole_text(const rapidjson::Value& v) {
    return v.IsString() && std::string_view(v.GetString(), v.GetStringLength()).find('\0') == std::string_view::npos;
}

// A fixture's place, for the lines that say what is wrong with it: the file,
// the fixture's number and id, and the file's text, to quote a number as it
// is written there ("1.0", where the parsed value prints as 1).
struct FixturePlace {
    std::string_view source;  // "the fixture file <path>"
    const std::string& text;
    rapidjson::SizeType entry = 0;

    std::string where(const rapidjson::Value& f) const {
        const bool named = f.IsObject() && f.HasMember("id") && f["id"].IsString();
        return std::string(source) + ", fixture " + std::to_string(entry + 1) +
               (named ? " (id " + quoted_for_message({f["id"].GetString(), f["id"].GetStringLength()}) + ")" : "");
    }
    // The place of one of the fixture's members in the file.
    rapidjson::Pointer at(std::string_view name) const {
        return rapidjson::Pointer().Append(entry).Append(name.data(), rapidjson::SizeType(name.size()));
    }
    // `v`, found `at` there, as a message shows it.
    std::string describe(const rapidjson::Value& v, const rapidjson::Pointer& at) const {
        if (!v.IsNumber()) return ::describe(v);
        // Parsed again, numbers kept as their text: only a refusal asks, once.
        rapidjson::Document written;
        parse_json(written, text, json_numbers_as_text);
        const rapidjson::Value* number = at.Get(written);
        return number && number->IsString() ? printable_text(number->GetString()) : ::describe(v);
    }
};

// What is wrong with the members a fixture must have, naming the member and
// what it takes; empty when each is there, of its type and in range.
std::string fixture_structure_problem(const rapidjson::Value& f, const FixturePlace& place) {
    if (!f.IsObject()) return "must be an object, not " + describe(f);
    struct Rule {
        const char* name;
        bool (*holds)(const rapidjson::Value&);
        const char* takes;
    };
    static const Rule rules[] = {
        {"id", is_whole_text, "a text without NUL characters"},
        {"seed", is_u32, "a whole number from 0 to 4294967295"},
        {"level", [](const rapidjson::Value& v) { return v.IsInt() && v.GetInt() >= 1; },
         "a whole number from 1 to 2147483647"},
        {"allies", [](const rapidjson::Value& v) { return v.IsArray() && !v.Empty(); }, "a nonempty array of allies"},
        {"upgrade_levels", [](const rapidjson::Value& v) { return v.IsArray() && v.Size() == uint32_t(upgrade_definition_count); },
         "an array of one level for each of the 201 upgrades"},
        {"seconds",
         [](const rapidjson::Value& v) { return v.IsNumber() && v.GetDouble() > 0 && v.GetDouble() <= suite_max_seconds; },
         "a number of seconds above 0 and at most 600"},
    };
    for (const Rule& rule : rules) {
        const auto found = f.FindMember(rule.name);
        if (found == f.MemberEnd()) return std::string("\"") + rule.name + "\" is missing; it takes " + rule.takes;
        if (!rule.holds(found->value))
            return std::string("\"") + rule.name + "\" takes " + rule.takes + ", not " +
                   place.describe(found->value, place.at(rule.name));
    }
    return {};
}

int check_upgrade_levels(const rapidjson::Value& f, const FixturePlace& place, SuiteFixture& fixture) {
    const rapidjson::Value& levels = f["upgrade_levels"];
    for (rapidjson::SizeType row = 0; row < levels.Size(); ++row) {
        const ContentDefinition& upgrade = game_content.upgrade_definitions[row];
        const uint32_t cap = uint32_t(std::max(upgrade.max_level, 0));
        if (!levels[row].IsUint() || (cap != 0 && levels[row].GetUint() > cap)) {
            std::fprintf(stderr, "Invalid upgrade rank: fixture %s index %u cap %u\n",
                         printable_text(fixture.id).c_str(), row, cap);
            std::fprintf(stderr,
                         "battle suite: %s: \"upgrade_levels\" index %u (upgrade %s) takes a whole number from 0 to "
                         "%u%s, not %s\n",
                         place.where(f).c_str(), row, quoted_for_message(upgrade.key).c_str(), cap == 0 ? 4294967295u : cap,
                         cap == 0 ? "" : " (its highest rank)",
                         place.describe(levels[row], place.at("upgrade_levels").Append(row)).c_str());
            return 2;
        }
        fixture.upgrade_levels.push_back(levels[row].GetUint());
    }
    return 0;
}

// An ally as checked: the first thing wrong with it, naming its member and
// what it takes (empty when it is a player-side unit within the column),
// whether its members are all there and of their types, and its unit's row
// when it names one.
struct AllyCheck {
    std::string problem;
    bool whole = false;
    int32_t unit = -1;
};

AllyCheck check_ally(const rapidjson::Value& ally, const FixturePlace& place, const rapidjson::Pointer& at) {
    constexpr const char* subtype_takes = "\"subtype\" takes the id of a player-side unit";
    constexpr const char* axes[] = {"x", "y"};
    AllyCheck check;
    if (!ally.IsObject()) return {"an ally must be an object, not " + describe(ally)};
    const auto subtype = ally.FindMember("subtype");
    if (subtype == ally.MemberEnd()) return {"\"subtype\" is missing; it takes the id of a player-side unit"};
    if (!subtype->value.IsString()) return {std::string(subtype_takes) + ", not " + describe(subtype->value)};
    for (const char* axis : axes) {
        const auto found = ally.FindMember(axis);
        if (found == ally.MemberEnd())
            return {std::string("\"") + axis + "\" is missing; it takes a number from 0 to 1"};
        if (!found->value.IsNumber())
            return {std::string("\"") + axis + "\" takes a number from 0 to 1, not " + describe(found->value)};
    }
    check.whole = true;
    for (const char* axis : axes) {
        const double value = ally[axis].GetDouble();
        if (!(value >= 0 && value <= 1)) {
            check.problem = std::string("\"") + axis + "\" takes a number from 0 to 1, not " +
                            place.describe(ally[axis], at.Append(axis, 1));
            return check;
        }
    }
    check.unit = find_definition({subtype->value.GetString(), subtype->value.GetStringLength()});
    if (check.unit < 0)
        check.problem = std::string(subtype_takes) + ", not " + describe(subtype->value) + " (no unit has that id)";
    else if (!(game_content.unit_definitions[size_t(check.unit)].tags & unit_tag_player_side))
        check.problem = std::string(subtype_takes) + ", not " + describe(subtype->value) + " (an enemy)";
    return check;
}

int check_allies(const rapidjson::Value& f, const FixturePlace& place, SuiteFixture& fixture) {
    const rapidjson::Value& allies = f["allies"];
    if (allies.Size() > suite_max_allies) {
        std::fprintf(stderr, "battle suite: %s has %u allies; a fixture may have at most %u\n", place.where(f).c_str(),
                     allies.Size(), suite_max_allies);
        return 2;
    }
    for (rapidjson::SizeType index = 0; index < allies.Size(); ++index) {
        const rapidjson::Value& ally = allies[index];
        const AllyCheck check = check_ally(ally, place, place.at("allies").Append(index));
        if (!check.problem.empty()) {
            // The line scripts look for comes first where the ally is whole
            // but names no player-side unit or stands outside the column.
            if (check.whole)
                std::fprintf(stderr, "Invalid ally: %s\n",
                             printable_text({ally["subtype"].GetString(), ally["subtype"].GetStringLength()}).c_str());
            std::fprintf(stderr, "battle suite: %s, \"allies\" index %u: %s\n", place.where(f).c_str(), index,
                         check.problem.c_str());
            return 2;
        }
        fixture.allies.push_back({uint32_t(check.unit), ally["x"].GetDouble(), ally["y"].GetDouble()});
    }
    return 0;
}

int check_overrides(const rapidjson::Value& f, const FixturePlace& place, SuiteFixture& fixture) {
    const auto found = f.FindMember("unit_overrides");
    if (found == f.MemberEnd()) return 0;
    fixture.has_overrides = true;
    const auto refuse = [&](const std::string& which) {
        std::fprintf(stderr,
                     "Invalid unit override in %s%s: needs a unit \"subtype\", an \"attribute\" below %d and a "
                     "finite \"value\"\n",
                     place.where(f).c_str(), which.c_str(), attribute_kind_count);
        return 2;
    };
    if (!found->value.IsArray()) return refuse("");
    for (rapidjson::SizeType index = 0; index < found->value.Size(); ++index) {
        const rapidjson::Value& o = found->value[index];
        const std::string which = ", \"unit_overrides\" index " + std::to_string(index);
        if (!o.IsObject() || !o.HasMember("subtype") || !o["subtype"].IsString() || !o.HasMember("attribute") ||
            !o["attribute"].IsUint() || o["attribute"].GetUint() >= uint32_t(attribute_kind_count) ||
            !o.HasMember("value") || !o["value"].IsNumber() || !std::isfinite(o["value"].GetDouble()))
            return refuse(which);
        const int32_t definition = find_definition({o["subtype"].GetString(), o["subtype"].GetStringLength()});
        if (definition < 0) return refuse(which);
        fixture.overrides.push_back({uint32_t(definition), o["attribute"].GetUint(), o["value"].GetDouble()});
    }
    return 0;
}

void number(JsonWriter& w, double value) {
    if (std::isfinite(value))
        w.Double(value);
    else
        w.Null();
}

bool live_fighter(const Unit& unit) { return unit.kind == UnitOrTotem::unit && unit.alive && !unit.dying; }

// The fresh game of a fixture: its seed, its base values, its upgrades, its
// allies in the column, and its level entered.
void set_up_fixture(const SuiteFixture& fixture) {
    GameState& g = game_state;
    current_run = RunRecord{};
    headless_run_config = HeadlessRunConfig{};
    suite_detonations = 0;
    // No session reset touches the clocks, and unit retargeting reads
    // battle_seconds: without this a result would depend on the fights before it.
    battle_seconds = 0;
    game_time = 0;
    game_rng_state = fixture.seed;
    // The session start rebuilds the content tables, so overrides never carry over.
    start_session(first_save_slot, {.new_game = true, .seed = fixture.seed});
    for (const SuiteOverride& o : fixture.overrides)
        game_content.unit_definitions[o.definition].base_values[o.attribute] = o.value;

    g.warband.clear();
    g.upgrade_levels = fixture.upgrade_levels;
    recompute_all_attributes();

    g.zoom = suite_level_zoom(fixture.level);
    const float h = g.zoom / 1.6f * 370.0f;
    const float top = 320.0f - h / 2.0f;
    for (const SuiteAlly& ally : fixture.allies) {
        Card card;
        init_card(card);
        card.kind = UnitOrTotem::unit;
        card.definition = ally.definition;
        card.active = true;  // fights
        card.placed = true;  // stands at its camp position
        card.sacrifice_slot = -1;
        card.camp_position[0] = float(554.0 + 170.0 * ally.x);
        card.camp_position[1] = float(top + ally.y * h);
        add_warband_card(g.warband, card);
    }
    g.free_level_choice = true;
    g.ui.hud_view = hud_view_first_vendor;
    game_rng_state = fixture.seed;
    go_to_level(fixture.level);
    settings_options.show_dps_meter = 1;
}

}  // namespace

bool suite_fight_over(int32_t allies, int32_t enemies, float level_end_delay) {
    return allies == 0 || (enemies == 0 && level_end_delay <= 0);
}

float suite_level_zoom(int32_t level) { return zoom_for_max_level(level); }

int parse_suite_fixtures(const std::string& text, std::vector<SuiteFixture>& fixtures, std::string_view source) {
    fixtures.clear();
    rapidjson::Document document;
    const rapidjson::ParseResult parsed = parse_json(document, text);
    if (!parsed || !document.IsArray() || document.Empty()) {
        const std::string name(source);
        if (!parsed)
            std::fprintf(stderr, "battle suite: %s is not valid JSON: %s\n", name.c_str(), json_parse_problem(parsed).c_str());
        else
            std::fprintf(stderr, "battle suite: %s holds %s, not a nonempty array of fixtures\n", name.c_str(),
                         describe(document).c_str());
        std::fputs(needs_fixtures_message, stderr);
        return 2;
    }
    for (rapidjson::SizeType entry = 0; entry < document.Size(); ++entry) {
        const rapidjson::Value& f = document[entry];
        const FixturePlace place{source, text, entry};
        if (const std::string problem = fixture_structure_problem(f, place); !problem.empty()) {
            std::fprintf(stderr, "battle suite: %s: %s\n", place.where(f).c_str(), problem.c_str());
            std::fprintf(stderr, structure_message, unsigned(upgrade_definition_count));
            return 2;
        }
        SuiteFixture fixture;
        fixture.id = f["id"].GetString();
        fixture.seed = f["seed"].GetUint();
        fixture.level = f["level"].GetInt();
        fixture.seconds = f["seconds"].GetDouble();
        if (check_upgrade_levels(f, place, fixture) != 0 || check_allies(f, place, fixture) != 0 ||
            check_overrides(f, place, fixture) != 0)
            return 2;
        fixtures.push_back(std::move(fixture));
    }
    return 0;
}

namespace {

// The fighters at the start, as the results show them; the allies' power
// and the enemies' health are added up on the way.
void write_suite_initial_units(JsonWriter& w, double& ally_power, double& enemy_initial_health) {
    w.Key("initial_units");
    w.StartArray();
    for (const auto& [id, unit] : game_state.battle_units) {
        if (!live_fighter(unit)) continue;
        const UnitDefinition* definition = find_unit_definition(unit.definition);
        const bool friendly = definition && (definition->tags & unit_tag_player_side);
        if (friendly)
            ally_power += unit.attributes[attribute_power_cost].value;
        else
            enemy_initial_health += unit.health;
        w.StartObject();
        w.Key("subtype");
        w.String(definition ? definition->id.c_str() : "");
        w.Key("friendly");
        w.Bool(friendly);
        w.Key("health");
        number(w, unit.health);
        w.Key("damage");
        number(w, unit.attributes[attribute_damage].value);
        w.Key("attack_rate");
        number(w, unit.attributes[attribute_attack_speed].value);
        w.Key("power");
        number(w, unit.attributes[attribute_power_cost].value);
        w.Key("x");
        number(w, unit.x);
        w.Key("y");
        number(w, unit.y);
        w.EndObject();
    }
    w.EndArray();
}

// Where a fixture's fight stood when it ended.
struct SuiteFightEnd {
    std::array<double, unit_kind_count> damage{};
    double elapsed = 0, ally_health = 0, enemy_health = 0;
    int32_t allies = 0, enemies = 0;
    bool finished = false;
    bool stopped = false;
};

// The survivors of each side and their health, counted after a step.
void count_suite_survivors(SuiteFightEnd& end) {
    end.allies = end.enemies = 0;
    end.ally_health = end.enemy_health = 0;
    for (const auto& [id, unit] : game_state.battle_units) {
        if (!live_fighter(unit)) continue;
        const UnitDefinition* definition = find_unit_definition(unit.definition);
        if (!definition) continue;
        if (definition->tags & unit_tag_player_side) {
            ++end.allies;
            end.ally_health += unit.health;
        } else if (definition->tags & unit_tag_enemy) {
            ++end.enemies;
            end.enemy_health += unit.health;
        }
    }
}

// Steps the fight until one side is done or the fixture's time is up.
SuiteFightEnd fight_suite_fixture(const SuiteFixture& fixture, const volatile int* stop) {
    SuiteFightEnd end;
    while (end.elapsed < fixture.seconds) {
        if (stop && *stop) {
            end.stopped = true;
            return end;
        }
        reset_battle_statistics();
        game_time += suite_step;
        battle_tick(suite_step);  // advances battle_seconds and battle_time itself
        end.elapsed += suite_step;
        // Both sides' damage: the kinds of the two sides never overlap.
        const auto& by_kind = game_state.battle_statistics.totals.by_unit_kind;
        for (int32_t kind = 0; kind < unit_kind_count; ++kind)
            end.damage[size_t(kind)] += by_kind[statistics_player_side][kind] + by_kind[statistics_enemy_side][kind];
        count_suite_survivors(end);
        if (suite_fight_over(end.allies, end.enemies, game_state.level_end_delay)) {
            end.finished = true;
            break;
        }
    }
    return end;
}

void write_suite_fight_end(JsonWriter& w, const SuiteFightEnd& end, double ally_power, double enemy_initial_health) {
    w.Key("finished");
    w.Bool(end.finished);
    w.Key("victory");
    w.Bool(end.finished && end.enemies == 0);
    w.Key("seconds");
    number(w, end.elapsed);
    w.Key("ally_power");
    number(w, ally_power);
    w.Key("enemy_initial_health");
    number(w, enemy_initial_health);
    w.Key("enemy_health_remaining");
    number(w, end.enemy_health);
    w.Key("ally_health_remaining");
    number(w, end.ally_health);
    w.Key("allies_alive");
    w.Int(end.allies);
    w.Key("enemies_alive");
    w.Int(end.enemies);
    w.Key("detonations");
    w.Uint(uint32_t(std::max(suite_detonations, 0)));
    w.Key("effective_damage_by_type");
    w.StartArray();
    for (double d : end.damage) number(w, d);
    w.EndArray();
}

// Reads the fixture file whole; 0, or 2 with the reason said.
int read_fixture_file(const std::string& path, std::string& text) {
    const std::string shown_path = printable_text(path);
    if (!is_valid_utf8(path)) {
        std::fprintf(stderr, "battle suite: the fixture file's path %s is not valid UTF-8\n", shown_path.c_str());
        return 2;
    }
    if (!read_whole_file(path, text, suite_max_file_bytes)) {
        // The reason alone: a line asking for a JSON array would send the
        // reader to the file's contents when the file itself is the trouble.
        const int error = errno;
        if (error == EFBIG)
            std::fprintf(stderr, "battle suite: the fixture file %s is larger than %llu MiB, the most a fixture file may be\n",
                         shown_path.c_str(), static_cast<unsigned long long>(suite_max_file_bytes >> 20));
        else
            std::fprintf(stderr, "battle suite: cannot read the fixture file %s: %s%s\n", shown_path.c_str(),
                         read_failure_reason(path, error).c_str(), error == ENOENT ? looked_in(path).c_str() : "");
        return 2;
    }
    if (text.empty()) {
        std::fprintf(stderr, "battle suite: the fixture file %s is empty\n", shown_path.c_str());
        std::fputs(needs_fixtures_message, stderr);
        return 2;
    }
    return 0;
}

// The output at start, after the fixtures (check_mode_outputs): 0, or the
// exit code with the reason said.
int check_suite_output(const OutputTarget& target, const std::string& fixture_path) {
    const std::string shown_output = printable_text(target.named);
    const OutputTarget fixture_file = output_target(fixture_path);
    const ModeOutputs mode = {
        .prefix = "battle suite: ",
        .outputs = {{&target, output_option_shown("--output", target),
                     [&](OutputCheck, const std::string& why) {
                         return "battle suite: cannot write the results to " + shown_output + " (" + printable_text(why) +
                                ")\n";
                     }}},
        // Results written over the fixtures would lose them.
        .not_one_file = {{&target, &fixture_file,
                          "battle suite output must not be the fixture file: --output=" + shown_output +
                              " names the fixture file " + printable_text(fixture_path) + "\n"}},
        .unwritable_code = 3,
    };
    return check_mode_outputs(mode);
}

// Fights the fixtures in turn. A stop signal ends the fight under way
// unfinished: the results hold the fixtures finished before it.
std::string fight_suite_fixtures(const std::vector<SuiteFixture>& fixtures, const volatile int* stop, size_t& finished) {
    log_line("Battle suite: fighting " + std::to_string(fixtures.size()) + " fixtures");
    sim_fixed_dt = suite_step;
    battle_suite_active = true;
    updates_per_frame = 1;
    std::string results = "{\"schema_version\":1,\"dt\":0.03333333333333333,\"results\":[";
    for (finished = 0; finished < fixtures.size(); ++finished) {
        const std::string result = run_suite_fixture(fixtures[finished], stop);
        if (result.empty()) break;
        if (finished > 0) results += ',';
        results += result;
    }
    results += "]}";
    battle_suite_active = false;
    return results;
}

// Publishes the results written whole: a failed write leaves an earlier
// results file as it was, and so does a run stopped before its first fight
// was over. The exit code.
int deliver_suite_results(const OutputTarget& target, const std::string& results, size_t finished, size_t count,
                          const volatile int* stop) {
    const std::string shown_output = printable_text(target.named);
    const bool stopped = finished < count;
    const auto stop_line = [&](const char* then) {
        return "battle suite: stopped by a signal after " + std::to_string(finished) + " of " + std::to_string(count) +
               " fixtures, " + then + shown_output + "\n";
    };
    if (stopped && finished == 0) {
        std::fputs(stop_line("nothing written to ").c_str(), stderr);
        return 128 + *stop;
    }
    // Fights of minutes are not lost to an output that failed at the end.
    const UndeliveredLines lines = {
        .stream_name = "battle-suite-results.json",
        .failed = [&](const std::string& why) {
            return (stopped ? stop_line("whose results could not be delivered to ") : "") +
                   "battle suite: could not write the results to " + shown_output + " (" + printable_text(why) + ")\n";
        },
        .kept = [&](const std::string&, const std::string& kept) {
            return "battle suite: the results could not be delivered to " + shown_output + "; they are kept in " +
                   printable_text(kept) + "\n";
        },
        .not_kept = [&](const std::string&, const std::string& not_kept) {
            return "battle suite: the results could not be delivered, nor kept elsewhere (" + printable_text(not_kept) +
                   ")\n";
        },
    };
    // The kept results are what the caller must act on: this code wins over the stop's.
    if (!deliver_output(target, results, lines, {.stop = stop}).published) return 3;
    if (stopped) {
        std::fputs(stop_line("output=").c_str(), stderr);
        return 128 + *stop;
    }
    // Behind results on the standard output the line would leave the stream
    // no longer one JSON document: it goes with the messages instead.
    std::fprintf(names_standard_output(target) ? stderr : stdout, "battle suite: %u fixtures completed, output=%s\n",
                 unsigned(count), shown_output.c_str());
    return 0;
}

}  // namespace

std::string run_suite_fixture(const SuiteFixture& fixture, const volatile int* stop) {
    set_up_fixture(fixture);
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("id");
    w.String(fixture.id.c_str(), rapidjson::SizeType(fixture.id.size()));
    w.Key("seed");
    w.Uint(fixture.seed);
    w.Key("level");
    w.Int(game_state.current_level);
    w.Key("overrides");
    w.Bool(fixture.has_overrides);
    double ally_power = 0, enemy_initial_health = 0;
    write_suite_initial_units(w, ally_power, enemy_initial_health);
    const SuiteFightEnd end = fight_suite_fixture(fixture, stop);
    if (!end.stopped) write_suite_fight_end(w, end, ally_power, enemy_initial_health);
    w.EndObject();
    destroy_physics_worlds();
    return end.stopped ? "" : std::string(buffer.GetString(), buffer.GetSize());
}

int run_battle_suite(const std::string& path, const volatile int* stop) {
    init_content_tables();
    std::string text;
    if (const int refused = read_fixture_file(path, text); refused != 0) return refused;
    const std::string output = get_option_string("--output", "");
    if (output.empty()) {
        std::fputs("battle suite: --output is missing: --output=PATH names the file the results go to\n", stderr);
        std::fputs(needs_fixtures_message, stderr);
        return 2;
    }
    std::vector<SuiteFixture> fixtures;
    if (const int refused = parse_suite_fixtures(text, fixtures, "the fixture file " + printable_text(path)); refused != 0)
        return refused;
    const OutputTarget target = output_target(output);
    if (const int refused = check_suite_output(target, path); refused != 0) return refused;
    // Only now that nothing is left to refuse: the archive and the assets. The
    // start-up blanks the rows "-hidewip" names; the fights start from the
    // tables the fixtures were checked against.
    if (headless_start_up) {
        headless_start_up();
        init_content_tables();
    }
    size_t finished = 0;
    const std::string results = fight_suite_fixtures(fixtures, stop, finished);
    return deliver_suite_results(target, results, finished, fixtures.size(), stop);
}
