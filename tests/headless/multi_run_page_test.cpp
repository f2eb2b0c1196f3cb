// The multi-run page as text: script literals, run colours, the events' data
// with the report's fallbacks, and the reading and writing of the files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "headless/multi_run_page.h"
#include "platform/asset_pak.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

std::string js_literal(std::string_view text) {
    std::string out;
    append_js_string(out, text);
    return out;
}

// The page of a report, with a stand-in for the chart library.
std::string page_of(const std::string& report, std::string_view name = "batch") {
    std::string page;
    EXPECT_TRUE(build_multi_run_page(page, name, report, "/* chart library */")) << report;
    return page;
}

// The text of dataset `run` ("{\nlabel: 'Run N'," up to the next dataset).
std::string dataset_text(const std::string& page, int run) {
    const size_t start = page.find("{\nlabel: 'Run " + std::to_string(run) + "',");
    if (start == std::string::npos) return {};
    return page.substr(start, page.find("\n}\n", start) - start);
}

TEST(MultiRunPage, ScriptLiteralsKeepEveryTextOneStringInsideTheScript) {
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
        const std::string dataset = dataset_text(page, c.run);
        ASSERT_FALSE(dataset.empty()) << c.run;
        for (const char* key : {"borderColor", "backgroundColor", "pointBackgroundColor"})
            EXPECT_NE(dataset.find(std::string(key) + ": '" + c.colour + "'"), std::string::npos) << c.run << key;
    }
}

TEST(MultiRunPage, EventsShowTheirOwnCardsAndTheReportsFallbacks) {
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
    EXPECT_NE(page.find("Total runs: 0&nbsp; &nbsp; &nbsp; &nbsp; Hours per run: 3</p>"), std::string::npos);
    // The chart library's block and the page's own: no other script end, and
    // no "<" of the report inside the script.
    size_t ends = 0;
    for (size_t at = page.find("</script>"); at != std::string::npos; at = page.find("</script>", at + 1)) ++ends;
    EXPECT_EQ(ends, 2u);
    EXPECT_EQ(page.find("<!--"), std::string::npos);
    EXPECT_NE(page.find("message: '\\x3c/script>\\u2028\\'\\\\', color: 'red\\'; x=\\''"), std::string::npos);
}

// The files: the report is read from and the page written to the
// application-data folder, which each test points at a folder of its own.
class MultiRunPageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(QM_BUILD_DIR) / "multi-run-page-test" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        const char* old = std::getenv("APPDATA");
        old_appdata = old ? old : "";
        setenv("APPDATA", folder.c_str(), 1);
        app_folder = folder / "Quillmarsh";
        ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    }
    void TearDown() override {
        close_asset_paks();
        if (old_appdata.empty()) unsetenv("APPDATA");
        else setenv("APPDATA", old_appdata.c_str(), 1);
    }
    void write_report(const std::string& text) {
        fs::create_directories(app_folder);
        ASSERT_TRUE(write_whole_file((app_folder / "batch.json").string(), text));
    }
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
    ASSERT_TRUE(read_pak_file("chart.min.js", library));
    EXPECT_NE(page.find(library), std::string::npos) << "the chart library is inline";
    EXPECT_EQ(page.find("src=\"http"), std::string::npos);
    EXPECT_NE(page.find("<title>batch - Report</title>"), std::string::npos);
}

TEST_F(MultiRunPageFiles, AMissingOrBrokenReportWritesNoPage) {
    EXPECT_EQ(written_by("batch"), "Failed to open file for reading: " + (app_folder / "batch.json").string() + "\n");
    for (const char* text : {"{\"simulations\": [", "[1, 2]", ""}) {
        write_report(text);
        EXPECT_EQ(written_by("batch"), "") << text;
        EXPECT_FALSE(fs::exists(app_folder / "batch.html")) << text;
    }
}

}  // namespace
