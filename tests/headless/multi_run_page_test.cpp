// The multi-run page as text: script literals, run colours, the events' data
// with the report's fallbacks, and the reading and writing of the files; and
// the in-window batch that ends, records and starts runs and publishes them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "battle/units/unit_movement.h"
#include "child_peak_memory.h"
#include "game/game_update.h"
#include "headless/headless.h"
#include "headless/multi_run_page.h"
#include "platform/asset_pak.h"
#include "platform/files/files.h"
#include "platform/frame_driver.h"
#include "progression/save_slots.h"
#include "reproducible_battle.h"

namespace {

namespace fs = std::filesystem;

// Gives the table below one value per text to compare; `append_js_string` writes the quotes
// itself, so an empty text comes back as `''`.
std::string js_literal(std::string_view text) {
    std::string out;
    append_js_string(out, text);
    return out;
}

// The archive's page template, read once.
const std::string& page_template() {
    // The lambda runs at the first call only, so a pak that cannot be read is reported in the test
    // that happens to ask first, and later tests then get an empty template. The pak can be closed
    // at once because `read` holds its own copy of the text.
    static const std::string text = [] {
        std::string read;
        EXPECT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
        EXPECT_TRUE(read_pak_file("multi_run_report.html", read));
        close_asset_paks();
        return read;
    }();
    return text;
}

// The page of a report, with a stand-in for the chart library.
std::string page_of(const std::string& report, std::string_view name = "batch") {
    // A failed build is reported with the report text and the page is still returned, so the
    // caller's own checks run on as well.
    std::string page;
    EXPECT_TRUE(build_multi_run_page(page, name, report, "/* chart library */", page_template())) << report;
    return page;
}

// The text of dataset `run` ("{\nlabel: 'Run N'," up to the next dataset).
std::string dataset_text(const std::string& page, int run) {
    // The closing quote and comma belong to the search, so asking for run 4 cannot land on 'Run
    // 42'. The dataset is cut before its closing "\n}\n"; the braces of cards and points inside it
    // stand on one line and so do not end it early. A run the page does not have gives an empty
    // text.
    const size_t start = page.find("{\nlabel: 'Run " + std::to_string(run) + "',");
    if (start == std::string::npos) return {};
    return page.substr(start, page.find("\n}\n", start) - start);
}

TEST(MultiRunPage, ScriptLiteralsKeepEveryTextOneStringInsideTheScript) {
    // The separators U+2028 and U+2029 are the bytes E2 80 A8 and E2 80 A9. The ellipsis E2 80 A6
    // shares the first two and must stay, and a text that ends after E2 80 must come out
    // unchanged. Their string literals are split because a hex escape takes in every hex digit
    // that follows, and "b" and "c" are such digits.
    const struct {
        std::string text, literal;
    } cases[] = {
        {"", "''"},
        {"plain text", "'plain text'"},
        {"it's", "'it\\'s'"},
        {"C:\\runs", "'C:\\\\runs'"},
        {"two\nlines\r", "'two\\nlines\\r'"},
        {"</script><script>alert(1)</script>", "'\\x3c/script>\\x3cscript>alert(1)\\x3c/script>'"},
        {"a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", "'a\\u2028b\\u2029c'"},
        {"caf\xC3\xA9 \xE2\x80\xA6 \"quoted\"", "'caf\xC3\xA9 \xE2\x80\xA6 \"quoted\"'"},  // other UTF-8 as it is
        {"cut \xE2\x80", "'cut \xE2\x80'"},
    };
    for (const auto& c : cases) EXPECT_EQ(js_literal(c.text), c.literal) << c.text;
}

// Forty-three runs are the fewest that show the repeat: runs 0 to 41 use up the colours, and run
// 42 is back at the first. Runs 40 and 41 pin down the end of the list.
TEST(MultiRunPage, RunColoursRepeatAfterFortyTwo) {
    std::string report = R"({"name": "batch", "simulations": [)";
    for (int i = 0; i < 43; ++i) report += std::string(i ? "," : "") + R"({"events": [], "log": []})";
    report += "]}";
    const std::string page = page_of(report);
    const struct {
        int run;
        const char* colour;
    } cases[] = {{0, "#ec273f"}, {1, "#6b2643"}, {40, "#ffffff"}, {41, "#000000"}, {42, "#ec273f"}};
    for (const auto& c : cases) {
        // The colour is looked for in the run's own dataset, since the whole page would hold it
        // anyway for runs that share it.
        const std::string dataset = dataset_text(page, c.run);
        ASSERT_FALSE(dataset.empty()) << c.run;
        for (const char* key : {"borderColor", "backgroundColor", "pointBackgroundColor"})
            EXPECT_NE(dataset.find(std::string(key) + ": '" + c.colour + "'"), std::string::npos) << c.run << key;
    }
}

TEST(MultiRunPage, EventsShowTheirOwnCardsAndTheReportsFallbacks) {
    // Three events: a complete one, one with an empty card list, and one whose members nearly all
    // have the wrong type. Times become hours on the x axis, so 5400 is 1.5 and 7200 is 2, while
    // the level becomes y.
    const std::string page = page_of(R"({"simulations": [{"events": [
        {"time": 5400, "level": 12, "historic_gold": "1.5K", "battles": 30, "cards": [
            {"type": 0, "unit_subtype": "3-orc-warrior", "totem_type": "0-war-drum", "rarity": 2, "active": true,
             "position": {"x": 1.5, "y": -2}, "unit_enchantments": [
                {"type": "8-strength", "rarity": 1, "value_rolls": [0.25, "x", 3]}]}]},
        {"time": 7200, "level": 13, "historic_gold": "2K", "battles": 31, "cards": []},
        {"time": "late", "level": 14.5, "historic_gold": 7, "battles": "many",
         "cards": [{"active": 1, "position": "here", "unit_enchantments": [{}]}]}
    ], "log": [{"time": 1, "message": "a"}, {}]}]})");
    const std::string dataset = dataset_text(page, 0);
    // The number 30 for battles is shown as the text '30'. A roll that is no number keeps its
    // place as 0, so the rolls 0.25, "x", 3 stay three values and the last does not move up.
    EXPECT_NE(dataset.find("{x: 1.500000, y: 12, historic_gold: '1.5K', battles: '30', cards: [{type: 0, "
                           "unit_subtype: '3-orc-warrior', totem_type: '0-war-drum', rarity: 2, active: true, "
                           "position: {x: 1.500000, y: -2.000000}, unit_enchantments: [{type: '8-strength', "
                           "rarity: 1, value_rolls: [0.250000, 0.000000, 3.000000]}]}]}"),
              std::string::npos)
        << dataset;
    // An empty card list after one with cards: no cards member at all.
    EXPECT_NE(dataset.find("{x: 2.000000, y: 13, historic_gold: '2K', battles: '31'}"), std::string::npos) << dataset;
    // Members of another type read as their fallbacks.
    EXPECT_NE(dataset.find("{x: 0.000000, y: 0, historic_gold: '0', battles: 'N/A', cards: [{type: 0, "
                           "unit_subtype: '', totem_type: '', rarity: 0, active: false, position: {x: 0.000000, "
                           "y: 0.000000}, unit_enchantments: [{type: '', rarity: 0, value_rolls: []}]}]}"),
              std::string::npos)
        << dataset;
    // Log times are carried as they stand, so 1 stays 1.000000 and is not divided into hours as an
    // event's time is. An entry without members still gives a line, with time 0, an empty message
    // and white as its colour.
    EXPECT_NE(page.find("var run_logs = [\n[{time: 1.000000, message: 'a', color: '#ffffff'}, "
                        "{time: 0.000000, message: '', color: '#ffffff'}]\n];"),
              std::string::npos);
}

TEST(MultiRunPage, ReportTextsCannotLeaveTheirPlace) {
    const std::string page = page_of(R"({"name": "x", "total_runs": "2", "hours_per_run": 3, "simulations": [{
        "events": [{"historic_gold": "</script><b>", "battles": 1,
                    "cards": [{"unit_subtype": "'); alert(1); ('", "unit_enchantments": [{"type": "<!--"}]}]}],
        "log": [{"message": "</script>\u2028'\\", "color": "red'; x='"}]}]})",
                                     "<b>run's</b>");
    EXPECT_NE(page.find("<title>&lt;b&gt;run&#39;s&lt;/b&gt; - Report</title>"), std::string::npos);
    EXPECT_NE(page.find("<h1>Multi simulation report: &lt;b&gt;run&#39;s&lt;/b&gt;</h1>"), std::string::npos);
    // `total_runs` is the text "2" and not a number, so it reads as 0, while the true number 3
    // beside it is shown.
    EXPECT_NE(page.find("Total runs: 0&nbsp; &nbsp; &nbsp; &nbsp; Hours per run: 3</p>"), std::string::npos);
    // The chart library's block and the page's own: no other script end, and
    // no "<" of the report inside the script.
    size_t ends = 0;
    // Going on from `at + 1` finds each further end tag, since two of them cannot overlap.
    for (size_t at = page.find("</script>"); at != std::string::npos; at = page.find("</script>", at + 1)) ++ends;
    EXPECT_EQ(ends, 2u);
    // A comment opener inside a script element changes how a browser looks for the element's end,
    // so the "<" of the enchantment type must be escaped even though no tag follows it.
    EXPECT_EQ(page.find("<!--"), std::string::npos);
    // The backslash is doubled and each quote gets one, so neither the message nor the colour can
    // close its string early.
    EXPECT_NE(page.find("message: '\\x3c/script>\\u2028\\'\\\\', color: 'red\\'; x=\\''"), std::string::npos);
}

// The template's slots are filled in order (the name twice), text filled in
// is not searched for slots, and a template without one of them gives no page.
TEST(MultiRunPage, TheTemplateFillsEachSlotOnceAndNeedsThemAll) {
    const std::string report = R"({"total_runs": 2, "hours_per_run": 3, "simulations": [{"events": [], "log": []}]})";
    // The smallest template with all slots in their order; the marks between them show in the
    // result where each value went.
    const std::string all = "<t>@@name@@</t>@@chart_library@@<h>@@name@@</h>@@notice@@@@total_runs@@/@@hours_per_run@@"
                            "[@@datasets@@][@@run_logs@@]";
    std::string page;
    // The chart library given here is itself the text of a slot. It must come out as "@@name@@" on
    // the page, which shows that filled-in text is not filled a second time.
    ASSERT_TRUE(build_multi_run_page(page, "a<b", report, "@@name@@", all));
    // With nothing left out, the notice slot is filled with an empty text, so the heading's end
    // tag is followed directly by the counts 2/3.
    EXPECT_EQ(page, "<t>a&lt;b</t>@@name@@<h>a&lt;b</h>2/3[{\nlabel: 'Run 0',\nborderColor: '#ec273f',\n"
                    "backgroundColor: '#ec273f',\npointBackgroundColor: '#ec273f',\ndata: [],\nfill: false,\n"
                    "tension: 0.1,\npointRadius: 1,\npointHoverRadius: 2\n}\n][[]\n]");
    // The four fail in different ways: the second name is absent, the run logs stand before the
    // datasets, the notice is absent, and the template is empty. The second has every slot, so
    // order alone is enough to refuse a template.
    for (const char* broken : {"@@name@@@@chart_library@@@@notice@@@@total_runs@@@@hours_per_run@@@@datasets@@"
                               "@@run_logs@@",
                               "@@name@@@@chart_library@@@@name@@@@notice@@@@total_runs@@@@hours_per_run@@@@run_logs@@"
                               "@@datasets@@",
                               "@@name@@@@chart_library@@@@name@@@@total_runs@@@@hours_per_run@@@@datasets@@@@run_logs@@",
                               ""}) {
        // The old text must be gone after a failure, so that a caller cannot write a half-filled
        // or earlier page by mistake.
        page = "old";
        EXPECT_FALSE(build_multi_run_page(page, "a", report, "", broken)) << broken;
        EXPECT_EQ(page, "") << broken;
    }
}

// Members are read as a tree would read them: the first of a name counts,
// one of another type reads as its fallback, and what the page does not show
// is passed over, however it nests.
TEST(MultiRunPage, TheFirstMemberOfANameCountsWhereverItStands) {
    // The "events" inside `balance_points` lies outside the simulations and must not become a run.
    // The elements 7 and the nested array are no objects, yet each still counts as a run, which
    // keeps the run numbers in step with the array's positions.
    const std::string page = page_of(R"({"balance_points": [[1, {"events": [9]}]], "total_runs": 3,
        "simulations": [{"log": [{"message": "first", "message": "second"}], "log": [{"message": "later"}],
                         "events": {"x": 1}, "events": [{"level": 9}]},
                        7,
                        [{"level": 8}]],
        "total_runs": 4, "simulations": [{}]})");
    EXPECT_NE(page.find("Total runs: 3&nbsp;"), std::string::npos);
    // One log list per element of the first "simulations", in the same order as the datasets: the
    // first log of the object, then two empty lists for the elements that are no objects.
    EXPECT_NE(page.find("var run_logs = [\n[{time: 0.000000, message: 'first', color: '#ffffff'}]\n,[]\n,[]\n];"),
              std::string::npos);
    // A first "events" of the wrong type is not replaced by the later one that is an array, so
    // level 9 never reaches the chart.
    EXPECT_NE(dataset_text(page, 0).find("data: [],"), std::string::npos);  // the first "events" is no array
    EXPECT_NE(dataset_text(page, 1).find("data: [],"), std::string::npos);
    EXPECT_NE(dataset_text(page, 2).find("data: [],"), std::string::npos);
    // The second "simulations" would have to add a fourth run to show up; there is none.
    EXPECT_EQ(dataset_text(page, 3), "");
    // Members that are skipped for their name or type do not count as left out; the notice is only
    // for what the page's bounds keep away.
    EXPECT_EQ(page.find("class=\"notice\""), std::string::npos);
}

// A report of millions of log entries, or of one event with a million
// cards, makes a page of bounded size in bounded memory: what does not fit
// is left out, and the page says so.
TEST(MultiRunPage, APageStaysWithinItsBoundsAndSaysWhatItLeavesOut) {
    // Empty entries are the hardest case for the bound: two characters in the report grow to a
    // line of 47 on the page, with time, message and colour all filled in from the fallbacks.
    std::string many_entries = R"({"simulations": [{"events": [{"level": 1}], "log": [)";
    for (int i = 0; i < 4'000'000; ++i) many_entries += i ? ",{}" : "{}";
    many_entries += "]}]}";
    // A small point stands before the one with a million cards, and a log entry after it. Both
    // must survive, so the oversized point is dropped alone and reading goes on behind it.
    std::string many_cards = R"({"simulations": [{"events": [{"level": 1}, {"level": 2, "cards": [)";
    for (int i = 0; i < 1'000'000; ++i) many_cards += i ? ",{}" : "{}";
    many_cards += "]}], \"log\": [{\"message\": \"kept\"}]}]}";
    const struct {
        const std::string* report;
        const char* name;
        // Where the page's notice has to begin; the second case gives only its start. In the
        // first, 4,000,000 - 3,828,810 leaves 171,190 entries; at 49 characters each with the
        // separator that is 8,388,310, just below 8 MiB (8,388,608).
        std::string notice;
    } cases[] = {
        {&many_entries, "4,000,000 log entries",
         "This page leaves out 3828810 log entries of the report: a page carries at most 24 MiB of chart points and "
         "8 MiB of run logs, and no point or entry of more than 65536 values. The report itself holds them all."},
        {&many_cards, "an event of 1,000,000 cards", "This page leaves out 1 chart point of the report"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string page;
        // The child gives a peak that belongs to this one build, apart from the large reports'
        // earlier growth in the test. Its size limit of 40 MiB leaves room for 24 MiB of points, 8
        // MiB of logs and the template.
        const ChildRun run = run_in_child([&] {
            std::string built;
            return build_multi_run_page(built, "big", *c.report, "/* chart library */", page_template()) &&
                   built.size() < 40u << 20;
        });
        std::printf("a report of %s (%zu bytes): page built: %s, peak %ld KB\n", c.name, c.report->size(),
                    run.done ? "yes" : "no", run.peak_kb);
        EXPECT_TRUE(run.done);
        EXPECT_LT(run.peak_kb, reader_peak_bound_kb);
        // Built once more here, because the page made in the child is a local of the lambda and
        // only its success and peak are used.
        page = page_of(*c.report);
        EXPECT_NE(page.find("<p class=\"notice\">" + c.notice), std::string::npos) << page.substr(0, 2000);
        // What the page carries: the first point, and the first entries of the log.
        EXPECT_NE(page.find("data: [{x: 0.000000, y: 1, historic_gold: '0', battles: 'N/A'}"), std::string::npos);
        // The text stops at the opening quote of the message, so that it fits the empty message of
        // the first report and 'kept' of the second.
        EXPECT_NE(page.find("var run_logs = [\n[{time: 0.000000, message: '"), std::string::npos);
    }
}

// The files: the report is read from and the page written to the
// application-data folder, which each test points at a folder of its own.
class MultiRunPageFiles : public ::testing::Test {
protected:
    // The process id in the folder name keeps test processes that run at the same time apart.
    // `app_folder` is only named here and not created, so a test that writes no report starts
    // without it. The pak stays open until `TearDown`, since the chart library is read from it
    // during a test.
    void SetUp() override {
        folder = fs::path(QM_BUILD_DIR) / "multi-run-page-test" /
                 (::testing::UnitTest::GetInstance()->current_test_info()->name() + ("-" + std::to_string(getpid())));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const char* old = std::getenv("APPDATA");
        old_appdata = old ? old : "";
        setenv("APPDATA", folder.c_str(), 1);
        app_folder = folder / "Quillmarsh";
        ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(folder);  // kept to look at when it failed
        close_asset_paks();
        // An empty `old_appdata` stands for a variable that was not set, so it is removed again
        // and not set to an empty text.
        if (old_appdata.empty()) unsetenv("APPDATA");
        else setenv("APPDATA", old_appdata.c_str(), 1);
    }
    // A failed write ends only this helper; the test that called it goes on with the failure
    // noted.
    void write_report(const std::string& text) {
        fs::create_directories(app_folder);
        ASSERT_TRUE(write_whole_file((app_folder / "batch.json").string(), text));
    }
    // Returns what the writer prints, which is how the tests tell a quiet result from a reported
    // one. A page written with success prints nothing.
    std::string written_by(const std::string& name) {
        testing::internal::CaptureStdout();
        write_multi_run_html_report(name);
        return testing::internal::GetCapturedStdout();
    }
    fs::path folder, app_folder;
    std::string old_appdata;
};

TEST_F(MultiRunPageFiles, AReportBecomesAPageBesideIt) {
    write_report(R"({"name": "batch", "total_runs": 1, "simulations": [{"events": [], "log": []}]})");
    EXPECT_EQ(written_by("batch"), "");
    std::string page;
    ASSERT_TRUE(read_whole_file((app_folder / "batch.html").string(), page));
    std::string library;
    // The whole library must stand in the page and no script may come from the web, so the page
    // can be opened without a connection.
    ASSERT_TRUE(read_pak_file("chart.min.js", library));
    EXPECT_NE(page.find(library), std::string::npos) << "the chart library is inline";
    EXPECT_EQ(page.find("src=\"http"), std::string::npos);
    EXPECT_NE(page.find("<title>batch - Report</title>"), std::string::npos);
}

TEST_F(MultiRunPageFiles, AMissingOrBrokenReportWritesNoPage) {
    // No report has been written yet, so even the application-data folder is absent; the message
    // names the full path that was tried.
    EXPECT_EQ(written_by("batch"), "Failed to open file for reading: " + (app_folder / "batch.json").string() + "\n");
    // A report cut off in the middle, one whose outermost value is an array, and an empty file.
    // All three can be opened, so nothing is printed, and the absent page is the only sign of
    // failure.
    for (const char* text : {"{\"simulations\": [", "[1, 2]", ""}) {
        write_report(text);
        EXPECT_EQ(written_by("batch"), "") << text;
        EXPECT_FALSE(fs::exists(app_folder / "batch.html")) << text;
    }
}

// The batch on a real game, driven through the frame update. Each save the
// driver takes is noted (slot, game mode, fast-simulation count) and then
// really taken.
struct BatchRollover : testing::Test {
    struct Save {
        int64_t slot;
        GameMode mode;
        int updates;
    };
    // Static because the driver calls `note_and_save` through a plain function pointer, which has
    // no fixture object to write to. `SetUp` empties it, or the saves of one test would count in
    // the next.
    static inline std::vector<Save> saves;
    // The values are noted before the save, so they are the state the driver had set up when it
    // called.
    static void note_and_save() {
        saves.push_back({game_state.save_slot, game_mode, updates_per_frame});
        save_current_game();
    }
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(start_up_headless_from_archive()); }
    static void TearDownTestSuite() { close_headless_start_up(); }
    // The driver works on globals, so each test starts from a fresh config and run record. APPDATA
    // is only remembered here; each test points it at the folder itself, after
    // `start_reproducible_game` where it uses that.
    void SetUp() override {
        folder = fs::path(QM_BUILD_DIR) / "batch-rollover-test" /
                 (::testing::UnitTest::GetInstance()->current_test_info()->name() + ("-" + std::to_string(getpid())));
        fs::remove_all(folder);
        const char* old = std::getenv("APPDATA");
        old_appdata = old ? old : "";
        saves.clear();
        batch_save_game = note_and_save;
        headless_run_config = HeadlessRunConfig{};
        headless_run_config.name = "batch";
        headless_run_config.batch_run = true;
        current_run = RunRecord{};
    }
    // Puts back the real save function and the title mode before the session ends, so that no
    // later test runs with the hook or in fast simulation.
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(folder);  // kept to look at when it failed
        batch_save_game = save_current_game;
        headless_run_config = HeadlessRunConfig{};
        updates_per_frame = 0;
        current_run = RunRecord{};
        game_mode = GameMode::title;
        end_reproducible_session();
        if (old_appdata.empty()) unsetenv("APPDATA");
        else setenv("APPDATA", old_appdata.c_str(), 1);
    }
    // Every file under the application-data folder but the batch's own two.
    std::map<std::string, std::string> player_files() const {
        // Keyed by the path below the root with the bytes as value, so comparing two of these maps
        // finds a file that was added, removed, renamed or changed.
        std::map<std::string, std::string> files;
        const fs::path root = folder / "Quillmarsh";
        if (!fs::exists(root)) return files;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || name.rfind("batch.", 0) == 0) continue;
            std::string bytes;
            read_whole_file(entry.path().string(), bytes);
            files[fs::relative(entry.path(), root).string()] = bytes;
        }
        return files;
    }
    fs::path folder;
    std::string old_appdata;
};

TEST_F(BatchRollover, WithoutItsGatesTheDriverDoesNothing) {
    start_reproducible_game(7);
    setenv("APPDATA", folder.c_str(), 1);
    // One gate is closed at a time: first no batch run though updates are on, then a batch run
    // with no updates. Each must hold the driver back alone, even with a stop requested.
    for (const auto& [batch, updates] : {std::pair{false, 1}, std::pair{true, 0}}) {
        headless_run_config.batch_run = batch;
        updates_per_frame = updates;
        headless_run_config.stop_requested = true;  // a limit that is always reached
        update_game_frame(1.0 / 30);
        EXPECT_EQ(headless_run_config.run_counter, 0);
        EXPECT_TRUE(saves.empty());
        EXPECT_EQ(game_mode, GameMode::battle);
    }
}

TEST_F(BatchRollover, AnOpenBatchStopsAtItsLevelAndPlayGoesOnInRealTime) {
    start_reproducible_game(7);
    setenv("APPDATA", folder.c_str(), 1);
    updates_per_frame = 1;
    // A thousand hours cannot pass in a few frames, so the level is the only limit that can end
    // this run.
    headless_run_config.hours_per_run = 1000;
    headless_run_config.max_level = 50;
    // One level below the limit: three frames must pass without a finished run or a file. At
    // exactly 50 the next frame ends the batch, so the limit itself already counts as reached.
    game_state.max_level = 49;
    for (int frame = 0; frame < 3; ++frame) update_game_frame(1.0 / 30);
    EXPECT_EQ(updates_per_frame, 1);
    EXPECT_TRUE(headless_run_config.finished_runs.empty());
    EXPECT_FALSE(fs::exists(folder / "Quillmarsh" / "batch.json"));

    game_state.max_level = 50;
    update_game_frame(1.0 / 30);
    EXPECT_EQ(updates_per_frame, 0);
    EXPECT_EQ(headless_run_config.run_counter, 1);
    ASSERT_EQ(headless_run_config.finished_runs.size(), 1u);
    EXPECT_FALSE(headless_run_config.finished_runs[0].balance_points.empty());
    ASSERT_EQ(saves.size(), 1u);
    // Fast simulation is already switched off when the save is taken, and it stays off afterwards,
    // while the game remains in battle mode.
    EXPECT_EQ(saves[0].updates, 0);
    EXPECT_EQ(game_mode, GameMode::battle);
    std::string page;
    EXPECT_TRUE(read_whole_file((folder / "Quillmarsh" / "batch.html").string(), page));
    EXPECT_NE(page.find("label: 'Run 0'"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "Quillmarsh" / "batch.json"));

    // The level is still 50, so the limit would be met on each of these frames. With
    // `updates_per_frame` at 0 the driver no longer acts, and no second save follows.
    for (int frame = 0; frame < 3; ++frame) update_game_frame(1.0 / 30);
    EXPECT_EQ(saves.size(), 1u) << "the batch is over";
}

TEST_F(BatchRollover, RunsPlayInTheirOwnSlotAndLeaveThePlayersSlotsAlone) {
    setenv("APPDATA", folder.c_str(), 1);
    // A player's three slots, in both save folders.
    for (const char* save_folder : {"CloudSave", "LocalSaveCopies"}) {
        for (int slot = 0; slot < 3; ++slot) {
            const fs::path path = folder / "Quillmarsh" / save_folder / ("save" + std::to_string(slot) + "-T1000.gamesave");
            fs::create_directories(path.parent_path());
            ASSERT_TRUE(write_whole_file(path.string(), "slot " + std::to_string(slot) + " bytes"));
        }
    }
    // Two folders with three slots each make six files, taken before the first frame as the state
    // to compare with.
    const auto before = player_files();
    ASSERT_EQ(before.size(), 6u);

    game_mode = GameMode::title;
    updates_per_frame = 1;
    headless_run_config.total_runs = 2;
    headless_run_config.hours_per_run = 0;  // every run ends on its first frame
    std::vector<GameMode> modes;
    // The cap of 8 frames ends the loop if the batch never does; five are expected. The loop goes
    // on after run 0 only because the driver turns the updates on again for the next run.
    for (int frame = 0; frame < 8 && updates_per_frame != 0; ++frame) {
        update_game_frame(1.0 / 30);
        modes.push_back(game_mode);
        if (game_mode == GameMode::battle) {
            EXPECT_EQ(game_state.save_slot, batch_run_slot);
        }
    }
    // Title, run 0, title, run 1, title: then the batch is published there.
    using enum GameMode;
    EXPECT_EQ(modes, (std::vector<GameMode>{battle, title, battle, title, title}));
    EXPECT_EQ(updates_per_frame, 0);
    EXPECT_EQ(headless_run_config.run_counter, 2);
    EXPECT_EQ(headless_run_config.finished_runs.size(), 2u);
    ASSERT_EQ(saves.size(), 2u);
    // Both saves are taken while still in battle, before the return to the title, and in the
    // batch's slot. `updates` is 0 in each, also for run 0, after which the batch carries on: the
    // count is dropped for the save and then set again.
    for (const Save& save : saves) {
        EXPECT_EQ(save.slot, batch_run_slot);
        EXPECT_EQ(save.mode, GameMode::battle);
        EXPECT_EQ(save.updates, 0);
    }
    // Only files named "batch." are exempt, so this also shows that the batch's own slot leaves no
    // save file behind in the folder.
    EXPECT_EQ(player_files(), before);
    std::string page;
    ASSERT_TRUE(read_whole_file((folder / "Quillmarsh" / "batch.html").string(), page));
    EXPECT_NE(page.find("label: 'Run 1'"), std::string::npos);
}

}  // namespace
