// The battle suite: every refusal before a fight (and that it writes
// nothing), fights that do not depend on the fixtures before them, the time
// limit, the zoom of the deployment column, and the whole suite in fresh
// processes.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "battle/units/unit_movement.h"
#include "content/game_content.h"
#include "game/session_flow.h"
#include "headless/battle_suite.h"
#include "headless/headless.h"
#include "headless_game.h"
#include "platform/app.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/frame_driver.h"
#include "platform/settings.h"
#include "report_files.h"

namespace {

namespace fs = std::filesystem;

// Built from QM_SOURCE_DIR and not from the working folder, because the fresh-process test hands
// this path to a game started in the build folder.
const std::string fixture_file = std::string(QM_SOURCE_DIR) + "/tests/headless/fixtures/battle_suite.json";

// One fixture as text, with `extra` members spliced in after "id" (a later
// member of the same name is ignored by the reader, so an earlier one wins).
std::string fixture_text(const std::string& extra = "", const std::string& allies = "") {
    // 201 zeros joined by commas, one level for each upgrade. The parser refuses another count, so
    // this number, the one in with_level and the expected messages change together.
    std::string levels;
    for (int i = 0; i < 201; ++i) levels += i ? ",0" : "0";
    // `extra` must end with its own comma, since "seed" follows it directly. `allies` is the
    // inside of the array without brackets; left empty, it gives one orc-warrior at the middle of
    // both ranges. With "seconds":600, as `extra`, the text holds "seconds" twice, and the 600
    // counts instead of the closing 2.
    return "{\"id\":\"f\"," + extra + "\"seed\":1,\"level\":3,\"allies\":[" +
           (allies.empty() ? "{\"subtype\":\"orc-warrior\",\"x\":0.5,\"y\":0.5}" : allies) +
           "],\"upgrade_levels\":[" + levels + "],\"seconds\":2}";
}

// The upgrade levels with one row set.
std::string with_level(int row, const std::string& value) {
    // Swaps the level list inside the default fixture and leaves the members around it alone.
    // `value` goes in as raw text, so a case can pass what an integer parameter would not hold,
    // such as -1 and 4000000000 alike.
    std::string text = fixture_text();
    // 18 is the length of the searched text "upgrade_levels":[ with its quotes, colon and bracket,
    // so `start` is the place of the first level. Change the searched text and the number
    // together.
    const size_t start = text.find("\"upgrade_levels\":[") + 18;
    std::string levels;
    for (int i = 0; i < 201; ++i) levels += std::string(i ? "," : "") + (i == row ? value : "0");
    // The levels hold no bracket, so the first ] after `start` closes their array. The tail kept
    // from there is the bracket and "seconds":2.
    return text.substr(0, start) + levels + text.substr(text.find(']', start));
}

// What one call of the parser gave back: its exit code, the exact text it wrote to stderr and the
// fixtures it filled in.
struct Parsed {
    int code = 0;
    std::string error;
    std::vector<SuiteFixture> fixtures;
};

// Runs the parser with stderr captured, so that a case can compare the messages to the letter. The
// capture has to end before the return: googletest allows one stderr capture at a time, and the
// next call starts another.
Parsed parse_fixtures(const std::string& text) {
    Parsed parsed;
    testing::internal::CaptureStderr();
    parsed.code = parse_suite_fixtures(text, parsed.fixtures);
    parsed.error = testing::internal::GetCapturedStderr();
    return parsed;
}

// Runs the suite inside the test process. The suite works through globals (command line, content
// tables, session, physics worlds), so a test may leave them changed and TearDown puts them back.
struct BattleSuite : HeadlessGameSuite {
    fs::path folder;
    void SetUp() override {
        // The test name and the process id together keep tests apart that run at the same time in
        // processes of their own. A folder kept after a failure can meet the same id again later,
        // so it is emptied first.
        folder = fs::path(QM_BUILD_DIR) / "battle-suite-test" /
                 (testing::UnitTest::GetInstance()->current_test_info()->name() + ("-" + std::to_string(getpid())));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Points APPDATA into the test's folder, replacing a value from the environment, so that
        // what is looked up through it stays out of the user's own data and is removed with the
        // folder.
        setenv("APPDATA", (folder / "appdata").c_str(), 1);
        init_content_tables();
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(folder);  // kept to look at when it failed
        command_line_args.clear();
        // These run after a failed assertion too, which is why the resets stand here and not at
        // the end of the tests. run_in_order leaves updates_per_frame at 1, and this is where it
        // returns to 0.
        battle_suite_active = false;
        updates_per_frame = 0;
        settings_options.show_dps_meter = 0;
        reset_session_state();
        destroy_physics_worlds();
        init_content_tables();
    }
    // The whole suite in this process; stderr captured.
    int run_suite(const std::string& path, const std::string& output, std::string& error) {
        // run_battle_suite receives the fixture path alone, so the output path has to reach it
        // through the global command line. An empty `output` leaves the option out altogether,
        // which is how the missing --output case is made.
        command_line_args = {"--headless_sim", "--battle_suite=" + path};
        if (!output.empty()) command_line_args.push_back("--output=" + output);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int code = run_battle_suite(path);
        // The text is dropped, but the call is needed: it ends the capture, and without it stdout
        // would stay redirected and the next capture would abort.
        testing::internal::GetCapturedStdout();
        error = testing::internal::GetCapturedStderr();
        return code;
    }
    // Runs fixtures in one process, in the given order; results by id.
    std::map<std::string, std::string> run_in_order(const std::vector<SuiteFixture>& fixtures) {
        // Calls the fixtures directly, without run_battle_suite, so the mode flag and the update
        // count are set by hand. Results are keyed by id, which lets two runs in different orders
        // be compared; two fixtures with one id would leave a single entry.
        battle_suite_active = true;
        updates_per_frame = 1;
        std::map<std::string, std::string> results;
        for (const SuiteFixture& fixture : fixtures) results[fixture.id] = run_suite_fixture(fixture);
        battle_suite_active = false;
        return results;
    }
};

// EXPECT and not ASSERT, because a fatal googletest assertion can't be used in a function that
// returns a value. After a failure the test goes on with what was parsed, and the caller's check
// of the size stops it if that is too little.
std::vector<SuiteFixture> shipped_fixtures() {
    std::string text;
    EXPECT_TRUE(read_whole_file(fixture_file, text));
    Parsed parsed = parse_fixtures(text);
    EXPECT_EQ(parsed.code, 0) << parsed.error;
    return parsed.fixtures;
}

}  // namespace

TEST_F(BattleSuite, FixturesAreCheckedWholeBeforeAnyFight) {
    // The first line names the text, the fixture, the member and what it
    // takes; the second is the line as scripts know it.
    const auto structure = [](const std::string& what) {
        // `what` begins with the fixture's number, counted from 1, and ends with its own line
        // break, so that the fixed second line starts on a new line.
        return "battle suite: the fixture text, fixture " + what +
               "Invalid fixture structure (upgrade count must be 201)\n";
    };
    const std::string ally = "battle suite: the fixture text, fixture 1 (id \"f\"), \"allies\" index 0: ";
    const auto needs = [](const std::string& what) {
        return "battle suite: the fixture text " + what + "battle suite requires a nonempty JSON array and --output\n";
    };
    // Limits are tested from both sides: 600 seconds pass and 600.5 do not, rank 5 of row 123
    // passes and 6 does not. For a row without a cap the old message says "cap 0", yet row 2 takes
    // 4000000000, which is above the signed 32-bit range, so levels must be read as unsigned.
    // Offsets count bytes from 0: in the first text that is not UTF-8, eight bytes stand before
    // the bad one, hence offset 8.
    const struct {
        std::string text;
        int code;
        std::string error;
    } cases[] = {
        {"[" + fixture_text() + "]", 0, ""},
        {"[" + fixture_text("\"seconds\":600,") + "]", 0, ""},
        {"[" + fixture_text("\"seconds\":0,") + "]", 2,
         structure("1 (id \"f\"): \"seconds\" takes a number of seconds above 0 and at most 600, not 0\n")},
        {"[" + fixture_text("\"seconds\":600.5,") + "]", 2,
         structure("1 (id \"f\"): \"seconds\" takes a number of seconds above 0 and at most 600, not 600.5\n")},
        {"[" + fixture_text("\"level\":0,") + "]", 2,
         structure("1 (id \"f\"): \"level\" takes a whole number from 1 to 2147483647, not 0\n")},
        {"[" + fixture_text("\"seed\":-1,") + "]", 2,
         structure("1 (id \"f\"): \"seed\" takes a whole number from 0 to 4294967295, not -1\n")},
        {"[" + fixture_text("\"seed\":1.5,") + "]", 2,
         structure("1 (id \"f\"): \"seed\" takes a whole number from 0 to 4294967295, not 1.5\n")},
        {"[" + fixture_text("\"seed\":\"11\",") + "]", 2,
         structure("1 (id \"f\"): \"seed\" takes a whole number from 0 to 4294967295, not the text \"11\"\n")},
        {"[" + fixture_text("\"allies\":[],") + "]", 2,
         structure("1 (id \"f\"): \"allies\" takes a nonempty array of allies, not an array of 0 entries\n")},
        {"[" + fixture_text("\"upgrade_levels\":{},") + "]", 2,
         structure("1 (id \"f\"): \"upgrade_levels\" takes an array of one level for each of the 201 upgrades, "
                     "not an object\n")},
        {"[{\"id\":7}]", 2, structure("1: \"id\" takes a text without NUL characters, not 7\n")},
        {"[{\"id\":\"f\"}]", 2, structure("1 (id \"f\"): \"seed\" is missing; it takes a whole number from 0 to "
                                              "4294967295\n")},
        {"[" + fixture_text() + ",3]", 2, structure("2: must be an object, not 3\n")},
        // Row 123 is capped at 5; row 2 has no cap.
        {"[" + with_level(123, "6") + "]", 2,
         "Invalid upgrade rank: fixture f index 123 cap 5\nbattle suite: the fixture text, fixture 1 (id \"f\"): "
         "\"upgrade_levels\" index 123 (upgrade \"ae-shaman-damage-10\") takes a whole number from 0 to 5 (its highest "
         "rank), not 6\n"},
        {"[" + with_level(123, "5") + "]", 0, ""},
        {"[" + with_level(2, "4000000000") + "]", 0, ""},
        {"[" + with_level(2, "-1") + "]", 2,
         "Invalid upgrade rank: fixture f index 2 cap 0\nbattle suite: the fixture text, fixture 1 (id \"f\"): "
         "\"upgrade_levels\" index 2 (upgrade \"feral-resilience\") takes a whole number from 0 to 4294967295, not -1\n"},
        {"[" + fixture_text("", "{\"subtype\":\"orc-warrior\",\"x\":1.2,\"y\":0}") + "]", 2,
         "Invalid ally: orc-warrior\n" + ally + "\"x\" takes a number from 0 to 1, not 1.2\n"},
        {"[" + fixture_text("", "{\"subtype\":\"peasant\",\"x\":0,\"y\":0}") + "]", 2,
         "Invalid ally: peasant\n" + ally +
             "\"subtype\" takes the id of a player-side unit, not the text \"peasant\" (an enemy)\n"},
        {"[" + fixture_text("", "{\"subtype\":\"orc-warrior\",\"x\":\"0\",\"y\":0}") + "]", 2,
         ally + "\"x\" takes a number from 0 to 1, not the text \"0\"\n"},
        {"[" + fixture_text("", "{\"subtype\":\"orc-warrior\\u0000\",\"x\":0,\"y\":0}") + "]", 2,
         "Invalid ally: orc-warrior\\x00\n" + ally +
             "\"subtype\" takes the id of a player-side unit, not the text \"orc-warrior\\x00\" (no unit has that id)\n"},
        {"[" + fixture_text("\"unit_overrides\":[{\"subtype\":\"peasant\",\"attribute\":121,\"value\":1}],") + "]", 2,
         "Invalid unit override in the fixture text, fixture 1 (id \"f\"), \"unit_overrides\" index 0: needs a unit "
         "\"subtype\", an \"attribute\" below 121 and a finite \"value\"\n"},
        {"[" + fixture_text("\"unit_overrides\":[{\"subtype\":\"nobody\",\"attribute\":1,\"value\":1}],") + "]", 2,
         "Invalid unit override in the fixture text, fixture 1 (id \"f\"), \"unit_overrides\" index 0: needs a unit "
         "\"subtype\", an \"attribute\" below 121 and a finite \"value\"\n"},
        {"[]", 2, needs("holds an array of 0 entries, not a nonempty array of fixtures\n")},
        {"{}", 2, needs("holds an object, not a nonempty array of fixtures\n")},
        {"", 2, needs("is not valid JSON: The document is empty. (offset 0)\n")},
        // Text that is not UTF-8 never reaches the results.
        {"[{\"id\":\"\xc3\"}]", 2, needs("is not valid JSON: not valid UTF-8 (offset 8)\n")},
        {"[{\"id\":\"\\udc00\"}]", 2,
         needs("is not valid JSON: The surrogate pair in string is invalid. (offset 15)\n")},
    };
    for (const auto& c : cases) {
        // The cut keeps the id and the spliced members readable in a failure message and drops
        // most of the 201 levels.
        SCOPED_TRACE(c.text.substr(0, 120));
        const Parsed parsed = parse_fixtures(c.text);
        EXPECT_EQ(parsed.code, c.code);
        EXPECT_EQ(parsed.error, c.error);
    }
    // The fixtures the other tests fight with must pass the same checks as the hand-made ones.
    const Parsed shipped = parse_fixtures(read_text(fixture_file));
    EXPECT_EQ(shipped.code, 0) << shipped.error;
}

TEST_F(BattleSuite, RefusedRunsWriteNoResults) {
    const std::string good = (folder / "good.json").string();
    ASSERT_TRUE(write_whole_file(good, "[" + fixture_text() + "]"));
    const std::string bad = (folder / "bad.json").string();
    // The bad fixture comes second on purpose. A suite that checked and fought one fixture at a
    // time would get through the first before it met the error.
    ASSERT_TRUE(write_whole_file(bad, "[" + fixture_text() + "," + fixture_text("\"level\":0,") + "]"));
    const std::string results = (folder / "results.json").string();
    const std::string needs = "battle suite requires a nonempty JSON array and --output\n";
    // The expected texts are put together at run time, since they hold the test's folder and, for
    // the relative path, the current working folder. The case with "." in its path spells the
    // fixture file differently, so comparing the two options as text would not catch it.
    const struct {
        std::string path, output, error;
    } cases[] = {
        {(folder / "missing.json").string(), results,
         "battle suite: cannot read the fixture file " + (folder / "missing.json").string() +
             ": No such file or directory\n"},
        // A relative path as typed means something only from the working folder.
        {"no-such-folder/missing.json", results,
         "battle suite: cannot read the fixture file no-such-folder/missing.json: No such file or directory (looked "
         "for in " + (fs::current_path() / "no-such-folder").string() + ", from the working folder " +
             fs::current_path().string() + ")\n"},
        {good, "", "battle suite: --output is missing: --output=PATH names the file the results go to\n" + needs},
        {bad, results,  // the first was fine; the first line names the member
         "battle suite: the fixture file " + bad +
             ", fixture 2 (id \"f\"): \"level\" takes a whole number from 1 to 2147483647, not 0\n"
             "Invalid fixture structure (upgrade count must be 201)\n"},
        // Results written over the fixtures would lose them.
        {good, good,
         "battle suite output must not be the fixture file: --output=" + good + " names the fixture file " + good + "\n"},
        {good, (folder / "." / "good.json").string(),
         "battle suite output must not be the fixture file: --output=" + (folder / "." / "good.json").string() +
             " names the fixture file " + good + "\n"},
        {good, results + "\xff",
         "battle suite: cannot write the results to " + results + "\\xff (is not valid UTF-8, which every path the game "
         "writes must be)\n"},
        {good + "\xff", results, "battle suite: the fixture file's path " + good + "\\xff is not valid UTF-8\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " -> " + c.output);
        std::string error;
        EXPECT_EQ(run_suite(c.path, c.output, error), 2);
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(fs::exists(results));
    }
    // Two cases name the fixture file as the output. The check on the results path says nothing
    // about them, so the file's own text is compared here.
    EXPECT_EQ(read_text(good), "[" + fixture_text() + "]");
}

TEST_F(BattleSuite, FightsDoNotDependOnTheFixturesBeforeThem) {
    std::vector<SuiteFixture> fixtures = shipped_fixtures();
    ASSERT_GE(fixtures.size(), 4u);
    std::vector<SuiteFixture> quick;  // the mid-game fight is left to the fresh-process run
    // Keeps the fixtures below level 60, which leaves out the level 199 fight as well.
    // FreshProcessesWriteTheSameResults plays both.
    for (const SuiteFixture& f : fixtures)
        if (f.level < 60) quick.push_back(f);
    const auto forward = run_in_order(quick);
    const std::vector<SuiteFixture> backward(quick.rbegin(), quick.rend());
    // In reverse order a fixture that ran after another now runs before it. Anything a fight
    // leaves behind in the process, such as random state or changed content, would then show as a
    // difference in the result text.
    const auto reversed = run_in_order(backward);
    // Equal sizes also show that the ids are unique, since a repeated id would have overwritten an
    // entry of the map.
    ASSERT_EQ(forward.size(), quick.size());
    for (const auto& [id, result] : forward) EXPECT_EQ(result, reversed.at(id)) << id;

    // What the shipped fixtures show.
    const rapidjson::Document early = parse(forward.at("early-win"));
    EXPECT_FALSE(early["overrides"].GetBool());
    EXPECT_TRUE(early["finished"].GetBool());
    EXPECT_TRUE(early["victory"].GetBool());
    EXPECT_EQ(early["effective_damage_by_type"].Size(), 28u);
    const rapidjson::Document overrides = parse(forward.at("overrides"));
    EXPECT_TRUE(overrides["overrides"].GetBool());
    EXPECT_EQ(overrides["detonations"].GetUint(), 1u);  // its juggernaut
    // 500 separates the overridden orc from the plain one: the base damage is checked below to be
    // under 500, so a unit at or above it got its damage from the override.
    bool strong_orc = false;
    for (const auto& unit : overrides["initial_units"].GetArray())
        if (std::string(unit["subtype"].GetString()) == "orc-warrior") strong_orc = unit["damage"].GetDouble() >= 500;
    EXPECT_TRUE(strong_orc);  // the later override of the same pair wins
    // The overrides went with their fixture's game.
    const size_t orc = 0;
    EXPECT_EQ(game_content.unit_definitions[orc].id, "orc-warrior");
    start_reproducible_game(1);
    EXPECT_LT(game_content.unit_definitions[orc].base_values[attribute_damage], 500);

    // At the time limit: not finished, and the seconds are the first running
    // sum of steps that is not below the limit.
    const rapidjson::Document limited = parse(forward.at("time-limit"));
    EXPECT_FALSE(limited["finished"].GetBool());
    EXPECT_FALSE(limited["victory"].GetBool());
    // The limit of 2.5 seconds is about 75 steps of 1/30. The sum is built by repeated addition
    // because the comparison is exact: 75 * (1.0 / 30) may differ from it in the last bits, and
    // rounding in the sum can even decide whether one more step is needed.
    double elapsed = 0;
    while (elapsed < 2.5) elapsed += 1.0 / 30;
    EXPECT_EQ(limited["seconds"].GetDouble(), elapsed);
    const rapidjson::Document boss = parse(forward.at("boss-level-10"));
    EXPECT_EQ(boss["level"].GetInt(), 10);

    // The allies' fight: enemies of 3000 health that the player's fireball
    // only scratches, and allies that strike a million. The allies' effective
    // damage takes nearly all of it, so their blows are the ones that kill.
    const rapidjson::Document allies = parse(forward.at("allies-win"));
    EXPECT_TRUE(allies["victory"].GetBool());
    EXPECT_GE(allies["enemy_initial_health"].GetDouble(), 6000);
    // With the least health allowed here, 6000, the two ally types must account for 5700 of
    // effective damage together.
    double allied_damage = 0;
    for (const char* subtype : {"orc-warrior", "shaman"}) {
        // The damage array is indexed by unit kind, which is not the row number, so the kind is
        // looked up through the id.
        const auto definition = std::find_if(game_content.unit_definitions.begin(), game_content.unit_definitions.end(),
                                             [&](const UnitDefinition& d) { return d.id == subtype; });
        ASSERT_NE(definition, game_content.unit_definitions.end());
        allied_damage += allies["effective_damage_by_type"][rapidjson::SizeType(definition->kind)].GetDouble();
    }
    EXPECT_GE(allied_damage, 0.95 * allies["enemy_initial_health"].GetDouble());
}

// A plain TEST, as the rule is worked out from its three arguments and needs no game or folder.
TEST(BattleSuiteRules, AFightEndsWhenASideIsGoneAndTheHoldIsOver) {
    // The hold matters just when the enemies are gone: 3 against 0 waits at 0.5 and is over at 0
    // or below. With no allies left the fight is over whatever the hold, even if no enemy stands
    // either. With both sides standing, a hold of 0 does not end it.
    const struct {
        int32_t allies, enemies;
        float hold;
        bool over;
    } cases[] = {
        {3, 0, 0.5f, false},  // every enemy dead, but the level end still holds
        {3, 0, 0.0f, true},   {3, 0, -0.1f, true}, {0, 4, 0.5f, true}, {0, 0, 1.0f, true}, {3, 4, 0.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(suite_fight_over(c.allies, c.enemies, c.hold), c.over) << c.allies << " " << c.enemies << " " << c.hold;
}

TEST_F(BattleSuite, TheColumnZoomsWithTheLevel) {
    // The cases fit a step of 0.1 for each started group of 20 levels past 80, up to 1.6. Level
    // 101 is 21 past, which starts a second group and gives 1.2; level 180 is 100 past, five
    // groups, 1.5; level 181 starts the sixth, and 900 gets no more than that.
    const struct {
        int32_t level;
        float zoom;
    } cases[] = {{1, 1.0f}, {80, 1.0f}, {81, 1.1f}, {101, 1.2f}, {180, 1.5f}, {181, 1.6f}, {900, 1.6f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(suite_level_zoom(c.level), c.zoom) << c.level;
}

TEST_F(BattleSuite, AFailedWriteKeepsTheEarlierResults) {
    const std::string fixtures = (folder / "fixtures.json").string();
    // The spliced 0.1 seconds wins over the default 2, so the two full runs of the suite below
    // stay short.
    ASSERT_TRUE(write_whole_file(fixtures, "[" + fixture_text("\"seconds\":0.1,") + "]"));
    const std::string results = (folder / "results.json").string();
    ASSERT_TRUE(write_whole_file(results, "earlier"));
    set_write_fault_after_bytes(10, 1);
    std::string error;
    EXPECT_EQ(run_suite(fixtures, results, error), 3);
    // The fault setting is global to the process, so it is turned off before the second run, which
    // has to succeed.
    set_write_fault_after_bytes(-1);
    EXPECT_EQ(read_text(results), "earlier");
    EXPECT_NE(error.find(results), std::string::npos) << error;
    // The same paths again: the failed run must leave nothing behind that keeps a later one from
    // replacing the results.
    EXPECT_EQ(run_suite(fixtures, results, error), 0);
    EXPECT_EQ(parse(read_text(results))["results"].Size(), 1u);
}

TEST_F(BattleSuite, FreshProcessesWriteTheSameResults) {
    auto run = [&](const std::string& name) {
        const std::string output = (folder / (name + ".json")).string();
        // The game is started by a relative name, so the shell changes to the build folder first.
        // `tail` passes on the last line alone, and the pipeline's exit status is that of `tail`,
        // so success is judged by that line and by the results file.
        const std::string command = "cd '" + std::string(QM_BUILD_DIR) + "' && APPDATA='" + (folder / "appdata").string() +
                                    "' ./quillmarsh --headless_sim --battle_suite='" + fixture_file + "' --output='" +
                                    output + "' 2>/dev/null | tail -n 1";
        // If the pipe can't be opened, `line` stays empty and the comparison below reports it.
        // Lines longer than the buffer arrive in pieces and are joined.
        FILE* pipe = popen(command.c_str(), "r");
        std::string line;
        char buffer[1024];
        while (pipe && std::fgets(buffer, sizeof buffer, pipe)) line += buffer;
        if (pipe) pclose(pipe);
        // A fixture added to or removed from the shipped file changes this count, the size checked
        // below and perhaps the positions 4 and 6, which are used as indexes.
        EXPECT_EQ(line, "battle suite: 7 fixtures completed, output=" + output + "\n");
        return read_text(output);
    };
    const std::string first = run("first"), second = run("second");
    // Compared byte for byte. The two runs write to different file names, so the results may not
    // contain their own output path, nor a time of day or anything else that varies between
    // processes.
    EXPECT_EQ(first, second);
    const rapidjson::Document results = parse(first);
    // Fixes the head of the file as text, down to the digits of the step. This is the same 1/30
    // that the time limit check adds up.
    EXPECT_EQ(first.rfind("{\"schema_version\":1,\"dt\":0.03333333333333333,\"results\":[", 0), 0u);
    ASSERT_EQ(results["results"].Size(), 7u);
    const rapidjson::Value& mid = results["results"][4];
    EXPECT_EQ(std::string(mid["id"].GetString()), "mid-game-60");
    std::vector<std::string> keys;
    // The JSON library keeps members in the order of the text, so this pins the order of the keys
    // as well as their names. A new result member has to be added here in its place.
    for (const auto& member : mid.GetObject()) keys.emplace_back(member.name.GetString());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "seed", "level", "overrides", "initial_units", "finished",
                                              "victory", "seconds", "ally_power", "enemy_initial_health",
                                              "enemy_health_remaining", "ally_health_remaining", "allies_alive",
                                              "enemies_alive", "detonations", "effective_damage_by_type"}));
    int allies = 0;
    // A bool adds 0 or 1, so the sum is the number of friendly units.
    for (const auto& unit : mid["initial_units"].GetArray()) allies += unit["friendly"].GetBool();
    EXPECT_EQ(allies, 12);
    // The late-game fight the speed benchmarks play: about 190 units at level 199.
    const rapidjson::Value& late = results["results"][6];
    EXPECT_EQ(std::string(late["id"].GetString()), "late-game-199");
    EXPECT_EQ(late["level"].GetInt(), 199);
    // "initial_units" lists both sides, so 180 is a lower bound for allies and enemies together.
    EXPECT_GE(late["initial_units"].Size(), 180u);
}
