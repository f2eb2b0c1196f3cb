#include "headless/battle_suite.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "battle/presentation/battlefield_view.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/unit_movement.h"
#include "battle/units/units.h"
#include "battle/presentation/dps_meter_data.h"
#include "content/game_content.h"
#include "game/game_update.h"
#include "game/level_flow.h"
#include "game/session_flow.h"
#include "headless/headless.h"
#include "headless/options.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/frame_driver.h"
#include "platform/json_parse.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "state/game_state.h"

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The refusals' first lines, word for word as scripts may look for them;
// the line after each says what is wrong.
constexpr const char* structure_message = "Invalid fixture structure (upgrade count must be %u)\n";
constexpr const char* needs_fixtures_message = "battle suite requires a nonempty JSON array and --output\n";

// The first row of unit_definitions whose id is `key`; -1 when none is.
int32_t find_definition(const std::string& key) {
    const auto& rows = game_content.unit_definitions;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == key) return int32_t(i);
    return -1;
}

// A text in quotes for a message, its start only when it is long.
std::string quoted(std::string_view text) {
    constexpr size_t shown = 40;
    if (text.size() <= shown) return "\"" + std::string(text) + "\"";
    size_t cut = shown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return "\"" + std::string(text.substr(0, cut)) + "...\"";
}

// A value as a message shows it: a number or word as written, a text quoted,
// an array or object by what it is.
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
    if (v.IsString()) return "the text " + quoted({v.GetString(), v.GetStringLength()});
    if (v.IsArray()) return "an array of " + std::to_string(v.Size()) + " entries";
    return "an object";
}

bool is_u32(const rapidjson::Value& v) { return v.IsUint(); }

// What is wrong with the members a fixture must have, naming the member and
// what it takes; empty when each is there, of its type and in range.
std::string fixture_structure_problem(const rapidjson::Value& f) {
    if (!f.IsObject()) return "must be an object, not " + describe(f);
    struct Rule {
        const char* name;
        bool (*holds)(const rapidjson::Value&);
        const char* takes;
    };
    static const Rule rules[] = {
        {"id", [](const rapidjson::Value& v) { return v.IsString(); }, "a text"},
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
            return std::string("\"") + rule.name + "\" takes " + rule.takes + ", not " + describe(found->value);
    }
    return {};
}

int check_upgrade_levels(const rapidjson::Value& levels, SuiteFixture& fixture) {
    for (uint32_t row = 0; row < levels.Size(); ++row) {
        const uint32_t cap = uint32_t(std::max(game_content.upgrade_definitions[row].max_level, 0));
        if (!levels[row].IsUint() || (cap != 0 && levels[row].GetUint() > cap)) {
            std::fprintf(stderr, "Invalid upgrade rank: fixture %s index %u cap %u\n", fixture.id.c_str(), row, cap);
            return 2;
        }
        fixture.upgrade_levels.push_back(levels[row].GetUint());
    }
    return 0;
}

int check_allies(const rapidjson::Value& allies, SuiteFixture& fixture) {
    if (allies.Size() > suite_max_allies) {
        std::fprintf(stderr, "battle suite: fixture %s has %u allies; a fixture may have at most %u\n",
                     fixture.id.c_str(), allies.Size(), suite_max_allies);
        return 2;
    }
    for (const rapidjson::Value& ally : allies.GetArray()) {
        const bool shaped = ally.IsObject() && ally.HasMember("subtype") && ally["subtype"].IsString() &&
                            ally.HasMember("x") && ally["x"].IsNumber() && ally.HasMember("y") && ally["y"].IsNumber();
        if (!shaped) {
            std::fprintf(stderr, "Invalid ally in fixture %s: needs a \"subtype\" text and numbers \"x\" and \"y\"\n",
                         fixture.id.c_str());
            return 2;
        }
        const std::string subtype = ally["subtype"].GetString();
        const int32_t definition = find_definition(subtype);
        const double x = ally["x"].GetDouble(), y = ally["y"].GetDouble();
        const bool player_side =
            definition >= 0 && (game_content.unit_definitions[size_t(definition)].tags & unit_tag_player_side);
        if (!player_side || !(x >= 0 && x <= 1) || !(y >= 0 && y <= 1)) {
            std::fprintf(stderr, "Invalid ally: %s\n", subtype.c_str());
            return 2;
        }
        fixture.allies.push_back({uint32_t(definition), x, y});
    }
    return 0;
}

int check_overrides(const rapidjson::Value& f, SuiteFixture& fixture) {
    const auto found = f.FindMember("unit_overrides");
    if (found == f.MemberEnd()) return 0;
    fixture.has_overrides = true;
    const auto refuse = [&] {
        std::fprintf(stderr,
                     "Invalid unit override in fixture %s: needs a unit \"subtype\", an \"attribute\" below %d and a "
                     "finite \"value\"\n",
                     fixture.id.c_str(), attribute_kind_count);
        return 2;
    };
    if (!found->value.IsArray()) return refuse();
    for (const rapidjson::Value& o : found->value.GetArray()) {
        if (!o.IsObject() || !o.HasMember("subtype") || !o["subtype"].IsString() || !o.HasMember("attribute") ||
            !o["attribute"].IsUint() || o["attribute"].GetUint() >= uint32_t(attribute_kind_count) ||
            !o.HasMember("value") || !o["value"].IsNumber() || !std::isfinite(o["value"].GetDouble()))
            return refuse();
        const int32_t definition = find_definition(o["subtype"].GetString());
        if (definition < 0) return refuse();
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
    start_session(0, true, TrialParameters{}, MissionParameters{}, RewardCarry{}, "", fixture.seed, true);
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
        std::fputs(needs_fixtures_message, stderr);
        const std::string name(source);
        if (!parsed)
            std::fprintf(stderr, "battle suite: %s is not valid JSON: %s\n", name.c_str(), json_parse_problem(parsed).c_str());
        else
            std::fprintf(stderr, "battle suite: %s holds %s, not a nonempty array of fixtures\n", name.c_str(),
                         describe(document).c_str());
        return 2;
    }
    for (rapidjson::SizeType entry = 0; entry < document.Size(); ++entry) {
        const rapidjson::Value& f = document[entry];
        if (const std::string problem = fixture_structure_problem(f); !problem.empty()) {
            std::fprintf(stderr, structure_message, unsigned(upgrade_definition_count));
            const bool named = f.IsObject() && f.HasMember("id") && f["id"].IsString();
            const std::string id = named ? " (id " + quoted({f["id"].GetString(), f["id"].GetStringLength()}) + ")" : "";
            std::fprintf(stderr, "battle suite: fixture %u%s: %s\n", unsigned(entry + 1), id.c_str(), problem.c_str());
            return 2;
        }
        SuiteFixture fixture;
        fixture.id = f["id"].GetString();
        fixture.seed = f["seed"].GetUint();
        fixture.level = f["level"].GetInt();
        fixture.seconds = f["seconds"].GetDouble();
        if (check_upgrade_levels(f["upgrade_levels"], fixture) != 0 || check_allies(f["allies"], fixture) != 0 ||
            check_overrides(f, fixture) != 0)
            return 2;
        fixtures.push_back(std::move(fixture));
    }
    return 0;
}

std::string run_suite_fixture(const SuiteFixture& fixture, const volatile int* stop) {
    GameState& g = game_state;
    set_up_fixture(fixture);

    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("id");
    w.String(fixture.id.c_str(), rapidjson::SizeType(fixture.id.size()));
    w.Key("seed");
    w.Uint(fixture.seed);
    w.Key("level");
    w.Int(g.current_level);
    w.Key("overrides");
    w.Bool(fixture.has_overrides);
    w.Key("initial_units");
    w.StartArray();
    double ally_power = 0, enemy_initial_health = 0;
    for (const auto& [id, unit] : g.battle_units) {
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

    std::array<double, unit_kind_count> damage{};
    double elapsed = 0, ally_health = 0, enemy_health = 0;
    int32_t allies = 0, enemies = 0;
    bool finished = false;
    while (elapsed < fixture.seconds) {
        if (stop && *stop) {
            destroy_physics_worlds();
            return "";
        }
        reset_battle_statistics();
        game_time += suite_step;
        battle_tick(suite_step);  // advances battle_seconds and battle_time itself
        elapsed += suite_step;
        // Both sides' damage: the kinds of the two sides never overlap.
        for (int32_t kind = 0; kind < unit_kind_count; ++kind)
            damage[size_t(kind)] += g.battle_statistics.totals.by_unit_kind[statistics_player_side][kind] +
                                    g.battle_statistics.totals.by_unit_kind[statistics_enemy_side][kind];
        allies = enemies = 0;
        ally_health = enemy_health = 0;
        for (const auto& [id, unit] : g.battle_units) {
            if (!live_fighter(unit)) continue;
            const UnitDefinition* definition = find_unit_definition(unit.definition);
            if (!definition) continue;
            if (definition->tags & unit_tag_player_side) {
                ++allies;
                ally_health += unit.health;
            } else if (definition->tags & unit_tag_enemy) {
                ++enemies;
                enemy_health += unit.health;
            }
        }
        if (suite_fight_over(allies, enemies, g.level_end_delay)) {
            finished = true;
            break;
        }
    }

    w.Key("finished");
    w.Bool(finished);
    w.Key("victory");
    w.Bool(finished && enemies == 0);
    w.Key("seconds");
    number(w, elapsed);
    w.Key("ally_power");
    number(w, ally_power);
    w.Key("enemy_initial_health");
    number(w, enemy_initial_health);
    w.Key("enemy_health_remaining");
    number(w, enemy_health);
    w.Key("ally_health_remaining");
    number(w, ally_health);
    w.Key("allies_alive");
    w.Int(allies);
    w.Key("enemies_alive");
    w.Int(enemies);
    w.Key("detonations");
    w.Uint(uint32_t(std::max(suite_detonations, 0)));
    w.Key("effective_damage_by_type");
    w.StartArray();
    for (double d : damage) number(w, d);
    w.EndArray();
    w.EndObject();
    destroy_physics_worlds();
    return std::string(buffer.GetString(), buffer.GetSize());
}

int run_battle_suite(const std::string& path, const volatile int* stop) {
    init_content_tables();
    const std::string output = get_option_string("--output", "");
    if (!is_valid_utf8(path)) {
        std::fprintf(stderr, "battle suite: the fixture file's path %s is not valid UTF-8\n", path.c_str());
        return 2;
    }
    std::string text;
    if (!read_whole_file(path, text, suite_max_file_bytes)) {
        const int error = errno;
        std::fputs(needs_fixtures_message, stderr);
        if (error == EFBIG)
            std::fprintf(stderr, "battle suite: the fixture file %s is larger than %llu MiB, the most a fixture file may be\n",
                         path.c_str(), static_cast<unsigned long long>(suite_max_file_bytes >> 20));
        else
            std::fprintf(stderr, "battle suite: cannot read the fixture file %s: %s\n", path.c_str(),
                         read_failure_reason(path, error).c_str());
        return 2;
    }
    if (text.empty()) {
        std::fputs(needs_fixtures_message, stderr);
        std::fprintf(stderr, "battle suite: the fixture file %s is empty\n", path.c_str());
        return 2;
    }
    if (output.empty()) {
        std::fputs(needs_fixtures_message, stderr);
        return 2;
    }
    // Results written over the fixtures would lose them.
    if (same_file(output, path)) {
        std::fprintf(stderr, "battle suite output must not be the fixture file\n");
        return 2;
    }
    std::vector<SuiteFixture> fixtures;
    if (const int refused = parse_suite_fixtures(text, fixtures, "the fixture file " + path); refused != 0)
        return refused;
    std::string why;
    if (const OutputCheck check = check_output(output, why); check != OutputCheck::ok) {
        std::fprintf(stderr, "battle suite: cannot write the results to %s (%s)\n", output.c_str(), why.c_str());
        return check == OutputCheck::refused ? 2 : 3;
    }
    // Only now that nothing is left to refuse: the archive and the assets. The
    // start-up blanks the rows "-hidewip" names; the fights start from the
    // tables the fixtures were checked against.
    if (headless_start_up) {
        headless_start_up();
        init_content_tables();
    }

    log_line("Battle suite: fighting " + std::to_string(fixtures.size()) + " fixtures");
    sim_fixed_dt = suite_step;
    battle_suite_active = true;
    updates_per_frame = 1;
    std::string results = "{\"schema_version\":1,\"dt\":0.03333333333333333,\"results\":[";
    // A stop signal ends the fight under way unfinished: the results hold
    // the fixtures finished before it.
    size_t finished = 0;
    for (; finished < fixtures.size(); ++finished) {
        const std::string result = run_suite_fixture(fixtures[finished], stop);
        if (result.empty()) break;
        if (finished > 0) results += ',';
        results += result;
    }
    results += "]}";
    battle_suite_active = false;

    // Written whole: a failed write leaves an earlier results file as it was,
    // and so does a run stopped before its first fight was over.
    const bool stopped = finished < fixtures.size();
    if ((finished > 0 || !stopped) && !publish_output(output, results, &why)) {
        std::fprintf(stderr, "battle suite: could not write the results to %s (%s)\n", output.c_str(), why.c_str());
        return 3;
    }
    if (stopped) {
        std::fprintf(stderr, "battle suite: stopped by a signal after %u of %u fixtures, %s%s\n", unsigned(finished),
                     unsigned(fixtures.size()), finished > 0 ? "output=" : "nothing written to ", output.c_str());
        return 128 + *stop;
    }
    std::printf("battle suite: %u fixtures completed, output=%s\n", unsigned(fixtures.size()), output.c_str());
    return 0;
}
