// The run report's document (order, types, nulls, cards) on the real content
// tables, its publication through the temporary file, and the progress file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "headless/headless.h"
#include "headless/run_report.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/files/output_target.h"
#include "platform/files/stop_signals.h"
#include "report_files.h"
#include "second_signal_child.h"
#include "state/game_state.h"

namespace {

namespace fs = std::filesystem;

// Checks the run report's JSON, the way it is published, and the progress line, by filling the
// program's global state and reading back what is written from it. The fixture resets game_state,
// headless_run_config and current_run around each test. A test then records snapshots, events or
// log lines, turns them into text and parses that text. Passing a null record gives the final
// report, marked complete; passing current_run gives a checkpoint that includes the run still
// going on. Member names are collected in document order, which rapidjson keeps, so comparing the
// lists checks the order as well as the names.
std::vector<std::string> keys_of(const rapidjson::Value& object) {
    std::vector<std::string> keys;
    for (const auto& member : object.GetObject()) keys.emplace_back(member.name.GetString());
    return keys;
}

// Gives each test fresh globals and an empty folder of its own. The globals are reset before and
// after, since they outlive a test and would otherwise carry its cards, gold or finished runs into
// the next one in the same process.
struct RunReport : testing::Test {
    fs::path folder;
    void SetUp() override {
        init_content_tables();
        init_game_state(game_state);
        headless_run_config = HeadlessRunConfig{};
        headless_run_config.name = "headless";
        headless_run_config.total_runs = 1;
        headless_run_config.headless = true;
        // Above 2147483647, so a seed passed through a signed 32-bit number would come out wrong.
        headless_run_config.seed = 4000000000u;
        // The largest finite double: it must come back from the report's text exactly, neither
        // rounded nor turned into infinity.
        headless_run_config.duration_seconds = 1.7976931348623157e308;
        current_run = RunRecord{};
        // The test's name and the process id keep tests that run side by side from removing each
        // other's files.
        folder = fs::path(QM_BUILD_DIR) / "run-report-test" /
                 (testing::UnitTest::GetInstance()->current_test_info()->name() + ("-" + std::to_string(getpid())));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(folder);  // kept to look at when it failed
        // gtest calls TearDown after a failed assertion too, so what SetUp initialised is released
        // on that path as well.
        destroy_game_state(game_state);
        headless_run_config = HeadlessRunConfig{};
        current_run = RunRecord{};
    }
};

// A unit card of `definition` with one strength roll, and a totem card of `totem`.
Card unit_card(int64_t id, uint32_t definition) {
    Card card;
    init_card(card);
    card.id = id;
    card.definition = definition;
    card.active = true;
    // 554.25 is exact in a float and 0.1 is not. Together they show whether the report writes the
    // stored float widened to a double or a shortened decimal.
    card.camp_position[0] = 554.25f;
    card.camp_position[1] = 0.1f;
    card.attributes.push_back({8, 2, {0.5, -1}});
    return card;
}

// Leaves active and the rarity alone: the report is expected to show the card as inactive and to
// take its rarity from the totem's definition.
Card totem_card(int64_t id, int32_t totem) {
    Card card;
    init_card(card);
    card.id = id;
    card.kind = UnitOrTotem::totem;
    card.variant = totem;
    return card;
}

}  // namespace

// Builds one finished run, then reads it as a final report, as part of a checkpoint, and as raw
// text for the layout that parsing would hide.
TEST_F(RunReport, DocumentMembersInOrderWithCheckpointAndFinal) {
    record_balance_snapshot(true);
    // Set before the closing event, which takes the gold as it stands: 12345 is 12.345 thousand
    // and is shown as "12.35K".
    game_state.run_gold = 12345;
    append_closing_event();
    log_run_event("[UPGRADE] Bought x level 1 for 10", "white");
    // The finished list gets a copy, so clearing current_run's log further down leaves this run's
    // log line in place.
    headless_run_config.finished_runs.push_back(current_run);

    const rapidjson::Document final_report = parse(simulation_report_json(nullptr));
    EXPECT_EQ(keys_of(final_report),
              (std::vector<std::string>{"name", "total_runs", "hours_per_run", "duration_seconds", "seed", "headless",
                                        "complete", "balance_schema_version", "wall_time_seconds", "simulations"}));
    EXPECT_TRUE(final_report["complete"].GetBool());
    EXPECT_EQ(final_report["seed"].GetUint(), 4000000000u);
    EXPECT_EQ(final_report["duration_seconds"].GetDouble(), 1.7976931348623157e308);
    EXPECT_EQ(final_report["simulations"].Size(), 1u);
    const rapidjson::Value& run = final_report["simulations"][0];
    EXPECT_EQ(keys_of(run), (std::vector<std::string>{"balance_points", "events", "log"}));
    // Gold is a number in balance points and the short text in events.
    EXPECT_TRUE(run["balance_points"][0]["historic_gold"].IsNumber());
    EXPECT_EQ(std::string(run["events"][0]["historic_gold"].GetString()), "12.35K");
    EXPECT_EQ(run["balance_points"][0]["upgrade_levels"].Size(), 201u);
    EXPECT_EQ(keys_of(run["events"][0]),
              (std::vector<std::string>{"time", "type", "level", "historic_gold", "battles", "battle_level",
                                        "player_victory", "boss_health_before_final_tick",
                                        "boss_max_health_before_final_tick", "farming_battles", "farming_time",
                                        "farming_purchases", "cards"}));
    EXPECT_EQ(std::string(run["log"][0]["color"].GetString()), "white");

    // A checkpoint adds the running record after the finished ones.
    current_run.log.clear();
    // With its log emptied, the running record differs from the finished copy. An empty log at
    // index 1 therefore shows that the running record comes second.
    const rapidjson::Document checkpoint = parse(simulation_report_json(&current_run));
    EXPECT_FALSE(checkpoint["complete"].GetBool());
    ASSERT_EQ(checkpoint["simulations"].Size(), 2u);
    EXPECT_EQ(checkpoint["simulations"][1]["log"].Size(), 0u);

    // Compact when headless; whole numbers keep their ".0".
    const std::string text = simulation_report_json(nullptr);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Searched for in the text because a parsed value would compare equal whether it was written 0
    // or 0.0.
    EXPECT_NE(text.find("\"time\":0.0"), std::string::npos);
    // The same data with headless off comes out on several lines, with four spaces of indentation
    // and a space after the colon.
    headless_run_config.headless = false;
    EXPECT_NE(simulation_report_json(nullptr).find("\n    \"total_runs\": 1"), std::string::npos);
}

// Takes the expected shape of each unit object from its kind in the content tables. Some members
// are left out for other kinds, while others stay present and hold null.
TEST_F(RunReport, UnitObjectsForOneShotNativeAndPlainTypes) {
    record_balance_snapshot(true);
    // No run has been finished here, so the running record is simulation 0.
    const rapidjson::Document report = parse(simulation_report_json(&current_run));
    const rapidjson::Value& units = report["simulations"][0]["balance_points"][0]["units"];
    // Counted so that the test cannot pass merely because the snapshot held no unit of the special
    // kinds.
    int juggernauts = 0, natives = 0;
    for (const auto& unit : units.GetArray()) {
        const int32_t kind = game_content.unit_definitions[size_t(unit["subtype"].GetInt())].kind;
        SCOPED_TRACE(unit["name"].GetString());
        const bool native = kind == unit_kind_catapult || kind == unit_kind_troll;
        // For other kinds the member is absent, not null, so a reader must test for it before
        // using it.
        EXPECT_EQ(unit.HasMember("native_sustained_damage"), native);
        natives += native;
        EXPECT_EQ(unit["attribute_models"].Size(), 3u);
        EXPECT_EQ(keys_of(unit["attribute_models"][0]),
                  (std::vector<std::string>{"base", "pre", "post", "gain", "extra", "factor", "round"}));
        // A one-shot unit has no rate of attack: both members are still written, as null. Reading
        // them with [] relies on their being there.
        if (kind == unit_kind_juggernaut) {
            ++juggernauts;
            EXPECT_TRUE(unit["one_shot"].GetBool());
            EXPECT_TRUE(unit["attack_rate"].IsNull());
            EXPECT_TRUE(unit["sustained_damage"].IsNull());
        } else {
            EXPECT_FALSE(unit["one_shot"].GetBool());
            // The product is recomputed from the parsed members: damage 2, health 10 and rate 0.5
            // would have to give 10. EXPECT_DOUBLE_EQ leaves room for the last bits, which may
            // differ with the order of multiplication.
            EXPECT_DOUBLE_EQ(unit["sustained_damage"].GetDouble(),
                             unit["damage"].GetDouble() * unit["health"].GetDouble() * unit["attack_rate"].GetDouble());
        }
    }
    EXPECT_GT(juggernauts, 0);
    EXPECT_GT(natives, 0);
}

TEST_F(RunReport, CardsAndNonFiniteNumbers) {
    // The higher id is put in first, so a report that followed the order of insertion would list
    // the totem before the unit.
    game_state.warband[9] = totem_card(9, 3);
    game_state.warband[4] = unit_card(4, 0);
    // JSON has no NaN or infinity, and rapidjson refuses both by default, so parse below fails the
    // test if either reaches the text bare.
    game_state.run_gold = std::nan("");
    append_closing_event();
    // Changed in the recorded event itself, after the closing event has worked out its own farming
    // time.
    current_run.battle_events.back().farming_time = INFINITY;
    const rapidjson::Document report = parse(simulation_report_json(&current_run));
    const rapidjson::Value& event = report["simulations"][0]["events"][0];
    EXPECT_TRUE(event["farming_time"].IsNull());
    const rapidjson::Value& cards = event["cards"];
    ASSERT_EQ(cards.Size(), 2u);  // ascending card ids
    const rapidjson::Value& unit = cards[0];
    EXPECT_EQ(keys_of(unit), (std::vector<std::string>{"type", "unit_subtype", "totem_type", "rarity", "active",
                                                       "position", "unit_enchantments"}));
    // A type is written as its index, a dash and its id from the content tables. The unit card
    // also carries a totem_type, that of index 0, so that member alone does not tell the two kinds
    // of card apart; "type" does.
    EXPECT_EQ(std::string(unit["unit_subtype"].GetString()), "0-" + game_content.unit_definitions[0].id);
    EXPECT_EQ(std::string(unit["totem_type"].GetString()), "0-" + game_content.totem_definitions[0].key);
    EXPECT_TRUE(unit["active"].GetBool());
    EXPECT_EQ(unit["position"]["x"].GetDouble(), 554.25);
    EXPECT_EQ(unit["position"]["y"].GetDouble(), double(0.1f));  // the float's value, not 0.1
    EXPECT_EQ(std::string(unit["unit_enchantments"][0]["type"].GetString()), "8-strength");
    EXPECT_EQ(unit["unit_enchantments"][0]["rarity"].GetInt(), 2);
    EXPECT_EQ(unit["unit_enchantments"][0]["value_rolls"][1].GetDouble(), -1.0);
    const rapidjson::Value& totem = cards[1];
    EXPECT_EQ(totem["type"].GetInt(), 1);
    EXPECT_EQ(std::string(totem["totem_type"].GetString()), "3-" + game_content.totem_definitions[3].key);
    EXPECT_EQ(totem["rarity"].GetInt(), game_content.totem_definitions[3].tier);
    EXPECT_FALSE(totem["active"].GetBool());
}

// Publishes in three settings: a free path, a path that a folder has taken, and a path whose
// parent is a plain file. What is left on disk is checked along with the return value.
TEST_F(RunReport, PublishingReplacesTheTargetWholeOrSaysWhy) {
    const fs::path target = folder / "out" / "report.json";
    ASSERT_TRUE(write_simulation_report(output_target(target.string()), &current_run));  // makes the folder
    EXPECT_FALSE(parse(read_text(target))["complete"].GetBool());
    // The second write goes over the checkpoint just published, and "complete" turning from false
    // to true shows that the file was replaced.
    ASSERT_TRUE(write_simulation_report(output_target(target.string()), nullptr));
    EXPECT_TRUE(parse(read_text(target))["complete"].GetBool());
    // One entry in the folder: the report, with no temporary left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "out"), fs::directory_iterator()), 1);

    // A target that must not be replaced (a folder put there while the run
    // went on): the final report is kept beside it under a new name, never
    // over a file of the user's, and the message names it. A checkpoint is
    // not kept: the next one follows.
    const fs::path blocked = folder / "blocked.json";
    // Resolved while nothing stands at the path, as at the start of a run. Resolving it after the
    // folder is made would test a different case, an output that is a folder from the outset.
    const OutputTarget resolved_at_start = output_target(blocked.string());
    fs::create_directories(blocked / "inside");
    // These take the plain temporary name and the first name for a kept copy, so the copy has to
    // move on to number 2 and leave both as they were.
    for (const char* name : {"blocked.json.tmp", "blocked.undelivered-1.json"})
        ASSERT_TRUE(write_whole_file((folder / name).string(), "mine"));
    testing::internal::CaptureStderr();
    // Both calls fail with the same line, but the checkpoint adds nothing to it, while the final
    // report also says where it is kept. The expected text is therefore the failure twice, then
    // one line naming the copy.
    EXPECT_FALSE(write_simulation_report(resolved_at_start, &current_run));
    EXPECT_FALSE(write_simulation_report(resolved_at_start, nullptr));
    std::string error = testing::internal::GetCapturedStderr();
    const std::string kept = (folder / "blocked.undelivered-2.json").string();
    const std::string failed = "Could not publish simulation report: Failed to write file: " + blocked.string() +
                               ": Is a directory\n";
    EXPECT_EQ(error, failed + failed +
                         "The report could not be delivered to " + blocked.string() + "; it is kept in " + kept + "\n");
    EXPECT_TRUE(fs::exists(blocked / "inside"));
    EXPECT_TRUE(parse(read_text(kept))["complete"].GetBool());
    for (const char* name : {"blocked.json.tmp", "blocked.undelivered-1.json"})
        EXPECT_EQ(read_text(folder / name), "mine") << name;

    // A folder that cannot be made: nothing is written there, the message
    // says where and why, and the report is kept in the application-data
    // folder.
    const fs::path file = folder / "plain-file";
    ASSERT_TRUE(write_whole_file(file.string(), "x"));
    const char* const app_data = std::getenv("APPDATA");
    // Copied because setenv may invalidate the pointer that getenv returned. Afterwards the
    // pointer only tells whether the variable was set, so that an unset one is unset again and not
    // left empty.
    const std::string earlier_app_data = app_data ? app_data : "";
    setenv("APPDATA", (folder / "appdata").c_str(), 1);
    testing::internal::CaptureStderr();
    // The target's parent is a file, so no copy can go beside the target. The fallback under
    // APPDATA does not exist yet either and has to be made.
    EXPECT_FALSE(write_simulation_report(output_target((file / "report.json").string()), nullptr));
    error = testing::internal::GetCapturedStderr();
    if (app_data) setenv("APPDATA", earlier_app_data.c_str(), 1); else unsetenv("APPDATA");
    EXPECT_NE(error.find(file.string() + ": Not a directory"), std::string::npos) << error;
    EXPECT_EQ(read_text(file), "x");
    const fs::path kept_aside = folder / "appdata" / "Quillmarsh" / "report.undelivered-1.json";
    EXPECT_NE(error.find("; it is kept in " + kept_aside.string() + "\n"), std::string::npos) << error;
    EXPECT_TRUE(parse(read_text(kept_aside))["complete"].GetBool());
}

// A second stop signal that comes just as the kept copy of an undelivered
// final report is whole ends the run before it says where the copy is: the
// signal's handler says it then, so a copy that stays is always named.
TEST_F(RunReport, ASecondSignalAsTheKeptCopyIsWholeStillNamesIt) {
    const std::string report = (folder / "r.json").string(), err = (folder / "run.err").string();
    const int status = status_of_child_signalled_at({.stage = FileStage::whole}, [&] {
        set_write_fault_after_bytes(0, 1);  // the report itself cannot be written: it is kept
        write_simulation_report(output_target(report), nullptr, &stop_signal);
    }, err);
    // WTERMSIG means something only when WIFSIGNALED holds, hence the order. The child must die of
    // the signal itself, not exit with a code.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    const std::string kept = (folder / "r.undelivered-1.json").string();
    EXPECT_TRUE(parse(read_text(kept))["complete"].GetBool());
    EXPECT_NE(read_text(err).find("The report could not be delivered to " + report + "; it is kept in " + kept + "\n"),
              std::string::npos)
        << read_text(err);
    EXPECT_FALSE(fs::exists(report));
}

// Compares the whole text, so member order, six-decimal numbers and the lack of a closing line end
// are all fixed for whatever reads the file.
TEST_F(RunReport, ProgressFileIsOneWholeLine) {
    game_state.current_level = 7;
    game_state.max_level = 9;
    game_state.battle_time = 12.5;
    current_run.battles = 3;
    const fs::path path = folder / "new" / "progress.json";
    ASSERT_TRUE(write_progress_file(output_target(path.string()), 2, 77, 0, 0));  // the first write makes the folder
    const std::string line = read_text(path);
    EXPECT_EQ(line,
              "{\"run_index\":2,\"seed\":77,\"current_level\":7,\"max_level\":9,\"prestiges\":0,"
              "\"simulated_seconds\":12.500000,\"battles\":3,\"steps\":0,\"report_save_seconds\":0.000000,"
              "\"owned_unit_count\":0,\"owned_unit_power_cost\":0,\"power_used\":0,\"power_available\":0,"
              "\"active_unit_count\":0,\"active_unit_power_cost\":0}");
    EXPECT_EQ(keys_of(parse(line)).size(), 15u);
    ASSERT_TRUE(write_progress_file(output_target(path.string()), 2, 77, 640, 1.25));
    EXPECT_NE(read_text(path).find("\"steps\":640,\"report_save_seconds\":1.250000"), std::string::npos);

    // An empty path counts as success, so a caller need not ask whether a progress file was
    // wanted.
    EXPECT_TRUE(write_progress_file(output_target(""), 2, 77, 640, 0));  // no progress file asked for
    fs::remove_all(folder / "new");
    EXPECT_FALSE(write_progress_file(output_target(path.string()), 2, 77, 700, 0));  // later writes make no folders
    EXPECT_FALSE(fs::exists(folder / "new"));
}

// Fills the camp so that each rule of the counting shows in the totals: fractions dropped,
// negative costs taken as 0, totems left out, and placed units told apart from owned ones.
TEST_F(RunReport, ProgressCountsTheCampsUnits) {
    auto add = [](int64_t id, UnitOrTotem kind, double cost, bool active) {
        Unit& unit = game_state.camp_units[id];
        unit.kind = kind;
        unit.placed = active;
        unit.attributes[attribute_power_cost].value = cost;
    };
    add(1, UnitOrTotem::unit, 3.9, true);
    add(2, UnitOrTotem::unit, 2, false);
    add(3, UnitOrTotem::unit, -4, true);  // a negative cost counts 0
    add(4, UnitOrTotem::totem, 5, true);   // a totem is not a unit
    game_state.player_attributes[attribute_power].value = 10.7;
    const std::string line = progress_line(0, 0, 1, 0);
    // Owned units are 1, 2 and 3, costing 3.9, 2 and 0, which is reported as 5. Counting the totem
    // would add 5 more, and subtracting the negative cost would give 1.
    EXPECT_NE(line.find("\"owned_unit_count\":3,\"owned_unit_power_cost\":5,"), std::string::npos) << line;
    // The available power 10.7 is reported as 10. Units 1 and 3 are placed, so the active count is
    // 2 and their cost 3.9 is reported as 3.
    EXPECT_NE(line.find("\"power_available\":10,\"active_unit_count\":2,\"active_unit_power_cost\":3}"),
              std::string::npos)
        << line;
}
