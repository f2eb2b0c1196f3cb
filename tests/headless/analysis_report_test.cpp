// The analysis report: the command's options, messages and exit codes, the
// JSON text (on the real content and on hand-made reports) and the page.
#include <gtest/gtest.h>
#include <unistd.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <limits>

#include "content/game_content.h"
#include "headless/analysis_report.h"
#include "headless/headless.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/files/output_target.h"
#include "report_files.h"

namespace {

namespace fs = std::filesystem;

size_t count_of(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Each test runs in a folder of its own, which is also the working folder.
class AnalysisReportFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
        init_content_tables();
        folder = fs::path(QM_BUILD_DIR) / "analysis-report-test" /
                 (::testing::UnitTest::GetInstance()->current_test_info()->name() + ("-" + std::to_string(getpid())));
        fs::remove_all(folder);
        fs::create_directories(folder);
        old_cwd = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override {
        fs::current_path(old_cwd);
        if (!HasFailure()) fs::remove_all(folder);  // kept to look at when it failed
        command_line_args.clear();
        init_content_tables();
        close_asset_paks();
    }
    struct Result {
        int code;
        std::string out, err;
    };
    static Result run(std::vector<std::string> args, const volatile int* stop = nullptr) {
        command_line_args = std::move(args);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code = run_headless_report(stop);
        Result result{code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
        return result;
    }
    static std::vector<std::string> files_in(const fs::path& where) {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(where))
            if (entry.is_regular_file() && !entry.is_symlink()) names.push_back(fs::relative(entry.path(), where).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path folder, old_cwd;
};

TEST_F(AnalysisReportFiles, CommandOptionsMessagesAndExitCodes) {
    const std::string needs_output = "headless analysis report requires --output=<html path>\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out, err;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {{"--headless_report"}, 2, "", needs_output, {}},
        {{"--json_output=r.json"}, 2, "", needs_output, {}},
        {{"--output", "--output_x=r.html"}, 2, "", needs_output, {}},  // no "=": not read
        {{"--output=r.html", "--json_output=./r.html"},
         2,
         "",
         "headless analysis report failed: r.html (the page and the data name one file)\n",
         {}},
        {{"--output=r.html"}, 0, "Analysis report: r.html\n", "", {"r.html"}},
        {{"--output=out/r.html", "--json_output=out/data/r.json", "--output=ignored.html"},
         0,
         "Analysis report: out/r.html\nAnalysis data: out/data/r.json\n",
         "",
         {"out/data/r.json", "out/r.html", "r.html"}},
    };
    for (const Case& c : cases) {
        const Result result = run(c.args);
        EXPECT_EQ(result.code, c.code) << c.args[0];
        EXPECT_EQ(result.out, c.out) << c.args[0];
        EXPECT_EQ(result.err, c.err) << c.args[0];
        EXPECT_EQ(files_in(folder), c.files) << c.args[0];
    }
}

TEST_F(AnalysisReportFiles, FailedWritesKeepTheOldFiles) {
    ASSERT_TRUE(write_whole_file("r.html", "old page"));
    fs::create_symlink("r.html", "link.json");
    // A link to the page is the page: refused before anything is simulated,
    // as a mistyped option.
    Result result = run({"--output=r.html", "--json_output=link.json"});
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.err, "headless analysis report failed: r.html (the page and the data name one file)\n");
    EXPECT_EQ(read_text("r.html"), "old page");

    // The data file cannot be written (a folder is in the way): refused at
    // start, no page either.
    fs::create_directory("data.json");
    result = run({"--output=r.html", "--json_output=data.json"});
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.err, "headless analysis report failed: data.json (is a folder)\n");
    EXPECT_EQ(read_text("r.html"), "old page");
    EXPECT_EQ(files_in(folder), std::vector<std::string>{"r.html"});  // no temporary file left
    fs::remove("data.json");

    // The data cannot be written: it is kept under a new name, and the page
    // is published all the same; the message names the output that failed.
    set_write_fault_after_bytes(0, 1);
    result = run({"--output=r.html", "--json_output=data.json"});
    set_write_fault_after_bytes(-1);
    EXPECT_EQ(result.code, 4);
    EXPECT_EQ(result.err, "headless analysis report failed: data.json (Failed to write file: data.json: No space left "
                          "on device; it could not be delivered and is kept in ./data.undelivered-1.json)\n");
    EXPECT_EQ(result.out, "Analysis report: r.html\n");
    EXPECT_NE(read_text("r.html"), "old page");
    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"data.undelivered-1.json", "r.html"}));
    fs::remove("data.undelivered-1.json");
    ASSERT_TRUE(write_whole_file("r.html", "old page"));

    // A full disk: each output names its reason, and the folders made for
    // them go again.
    set_write_fault_after_bytes(0);
    result = run({"--output=new/page/r.html", "--json_output=new/data/r.json"});
    set_write_fault_after_bytes(-1);
    EXPECT_EQ(result.code, 4);
    const std::string data_failed = "headless analysis report failed: new/data/r.json (Failed to write file: "
                                    "new/data/r.json: No space left on device; nor kept elsewhere: ";
    const std::string page_failed = "headless analysis report failed: new/page/r.html (Failed to write file: "
                                    "new/page/r.html: No space left on device; nor kept elsewhere: ";
    EXPECT_EQ(result.err.rfind(data_failed, 0), 0u) << result.err;
    EXPECT_NE(result.err.find("\n" + page_failed), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read_text("r.html"), "old page");
    EXPECT_FALSE(fs::exists("new"));
    EXPECT_EQ(files_in(folder), std::vector<std::string>{"r.html"});
}

// A stop signal at any moment before the first byte is written ends the mode
// with nothing written: the earlier page and data stay, and the code is the
// one a shell gives a process the signal ended. The stop comes as the mode
// starts (the simulation ends at its first look) or once both texts are
// built (the last look before the writes).
TEST_F(AnalysisReportFiles, AStopSignalWritesNothing) {
    ASSERT_TRUE(write_whole_file("r.html", "old page"));
    ASSERT_TRUE(write_whole_file("r.json", "old data"));
    static volatile int stop = 0;
    void (*const raise_stop)() = [] { stop = SIGTERM; };
    const struct {
        const char* when;
        void (**hook)();
    } cases[] = {
        {"as the mode starts", &headless_start_up},
        {"once the texts are built", &analysis_report_before_publishing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        stop = 0;
        *c.hook = raise_stop;
        const Result result = run({"--output=r.html", "--json_output=r.json"}, &stop);
        *c.hook = nullptr;
        EXPECT_EQ(result.code, 128 + SIGTERM) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "headless analysis report failed: r.html (stopped by a signal; nothing written)\n");
        EXPECT_EQ(read_text("r.html"), "old page");
        EXPECT_EQ(read_text("r.json"), "old data");
        EXPECT_EQ(files_in(folder), (std::vector<std::string>{"r.html", "r.json"}));
    }
}

TEST_F(AnalysisReportFiles, NaNInTheDataWritesNothing) {
    // Unit type 0's bases feed every normalized table: a NaN there reaches the
    // JSON through the shaman's changing attack range, and "%f" writes "nan".
    game_content.unit_definitions[0].base_values[attribute_attack_range] = std::numeric_limits<double>::quiet_NaN();
    for (ContentDefinition& row : game_content.upgrade_definitions) row.vendor = vendor_none;
    ContentDefinition& row = game_content.upgrade_definitions[1];
    construct_content_definition(row);
    row.vendor = vendor_high_shaman;
    row.gold_costs = {10};
    row.modifiers = {{.target_kind = unit_kind_shaman, .attribute = attribute_attack_range, .values = {5}}};
    const Result result = run({"--output=r.html", "--json_output=r.json"});
    EXPECT_EQ(result.code, 4);
    EXPECT_EQ(result.err, "headless analysis report failed: r.html (the data does not parse as a JSON object)\n");
    EXPECT_TRUE(files_in(folder).empty());
}

// One real report for the tests below and the browser test.
class RealAnalysisReport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
        init_content_tables();
        // ctest runs each test of this suite in its own process at once: one
        // folder per suite would be removed under another's reading.
        folder = fs::path(QM_BUILD_DIR) / "analysis-report-test" / ("real-" + std::to_string(getpid()));
        fs::remove_all(folder);
        page_path = (folder / "report.html").string();
        json_path = (folder / "report.json").string();
        ASSERT_TRUE(write_analysis_report(output_target(page_path), output_target(json_path)));
        page = read_text(page_path);
        json = read_text(json_path);
        close_asset_paks();
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }
    static fs::path folder;
    static std::string page_path, json_path, page, json;
};
fs::path RealAnalysisReport::folder;
std::string RealAnalysisReport::page_path, RealAnalysisReport::json_path, RealAnalysisReport::page,
    RealAnalysisReport::json;

TEST_F(RealAnalysisReport, DataFileHoldsEverySection) {
    const rapidjson::Document d = parse(json);
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(d["schema_version"].GetInt(), 1);
    EXPECT_NE(json.find("\"max_historic_gold\":1000000000000.000000,"), std::string::npos);
    const auto& summary = d["report_summary"];
    EXPECT_GT(summary["purchase_count"].GetInt(), 100);
    EXPECT_EQ(summary["purchase_limit"].GetInt(), 5000);
    EXPECT_FALSE(summary["purchase_limit_reached"].GetBool());
    EXPECT_TRUE(summary["campaign_unit_unlocks_assumed"].GetBool());

    const auto& analysis = d["analysis_data"].GetArray();
    ASSERT_GT(analysis.Size(), 3u);
    const char* metric_ids[] = {"sustained_damage", "dps", "dps_aoe"};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_STREQ(analysis[i]["id"].GetString(), metric_ids[i]);
        EXPECT_EQ(analysis[i]["datasets"].Size(), 8u);
    }
    for (unsigned i = 3; i < analysis.Size(); ++i) {
        EXPECT_GE(analysis[i]["attribute_type"].GetInt(), 1);
        EXPECT_GT(analysis[i]["datasets"].Size(), 0u);
    }
    const auto& unit_metrics = d["unit_metric_data"].GetArray();
    ASSERT_EQ(unit_metrics.Size(), 3u);
    for (const auto& entry : unit_metrics) EXPECT_EQ(entry["datasets"].Size(), 8u);
    EXPECT_STREQ(unit_metrics[2]["label"].GetString(), "Power");
    const auto& strategies = d["strategy_data"].GetArray();
    ASSERT_EQ(strategies.Size(), 6u);
    for (const auto& s : strategies) EXPECT_EQ(s["data"].Size(), 22u);

    const auto& enemy = d["enemy_config"];
    const AttributeValues& knight = game_content.unit_definitions[16].base_values;
    EXPECT_EQ(enemy["base_level"].GetInt(), 300);
    EXPECT_DOUBLE_EQ(enemy["damage_exponent"].GetDouble(), 1.25);
    EXPECT_DOUBLE_EQ(enemy["health_exponent"].GetDouble(), 1.55);
    EXPECT_NEAR(enemy["base_dps"].GetDouble(), analysis_unit_dps(knight), 1e-6);
    EXPECT_NEAR(enemy["base_ehp"].GetDouble(), analysis_unit_ehp(knight), 1e-6);
    EXPECT_NEAR(enemy["base_power"].GetDouble(), analysis_unit_power(knight), 1e-6);
    EXPECT_GT(enemy["base_power"].GetDouble(), 0);
}

TEST_F(RealAnalysisReport, PageCarriesTheDataAndNoOutsideAddress) {
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(count_of(page, "<script>"), 2u);  // the chart library, the page's own script
    EXPECT_EQ(count_of(page, "</script>"), 2u);
    EXPECT_EQ(count_of(page, "http://"), 0u);
    EXPECT_EQ(count_of(page, "https://"), 0u);
    EXPECT_NE(page.find("Released under the MIT License"), std::string::npos);
    EXPECT_NE(page.find("var report_data = " + json + ";"), std::string::npos);
    EXPECT_NE(page.find(" purchases up to 1T historic gold.</div>"), std::string::npos);
}

// Hand-made reports: six naive points over a few rows of the real content.
class HandMadeReport : public ::testing::Test {
protected:
    void SetUp() override {
        init_content_tables();
        auto& rows = game_content.upgrade_definitions;
        for (int r : {1, 2, 3}) rows[size_t(r)].modifiers.clear();
        rows[2].modifiers = {{.target_kind = unit_kind_player, .attribute = attribute_player_fireball_attack_speed,
                              .values = {1}}};
        const int32_t point_rows[] = {201, 1, 2, 3, 1, 1};
        const double speed[] = {1, 1, 1, 2, 2, 2};  // changes once, at point 3
        for (int i = 0; i < 6; ++i) {
            PurchasePoint& p = report.purchase_points.emplace_back();
            p.historic_gold = 10.0 * i;
            p.upgrade_row = point_rows[i];
            p.label = i == 0 ? "Start" : "row " + std::to_string(point_rows[i]);
            p.player_values[attribute_player_fireball_damage] = 10;  // never changes
            p.player_values[attribute_player_fireball_attack_speed] = speed[i];
        }
        report.purchase_count = 5;
    }
    void TearDown() override { init_content_tables(); }
    AnalysisReport report;
};

TEST_F(HandMadeReport, SeriesKeepTheirFirstLastChangedAndBenefitingPoints) {
    const std::string text = write_report_json(report);
    const rapidjson::Document d = parse(text);
    const auto& analysis = d["analysis_data"].GetArray();
    ASSERT_EQ(analysis.Size(), 4u);  // three metrics and the one kind that changes
    const auto& entry = analysis[3];
    EXPECT_EQ(entry["attribute_type"].GetInt(), attribute_player_fireball_attack_speed);
    ASSERT_EQ(entry["datasets"].Size(), 1u);  // no unit type's value changes
    const auto& player = entry["datasets"][0];
    EXPECT_STREQ(player["label"].GetString(), "Player");
    EXPECT_FALSE(player.HasMember("normalized_data"));
    // First, the purchase of row 2 (it benefits), the change, the last.
    const double xs[] = {0, 20, 30, 50};
    const bool benefits[] = {false, true, false, false};
    ASSERT_EQ(player["data"].Size(), 4u);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(player["data"][i]["x"].GetDouble(), xs[i]);
        EXPECT_EQ(player["data"][i]["benefits"].GetBool(), benefits[i]);
    }
    EXPECT_STREQ(player["data"][2]["purchase"].GetString(), "row 3");
    // A constant metric series: its first and last points only.
    const auto& metric = analysis[0]["datasets"][0];
    ASSERT_EQ(metric["data"].Size(), 2u);
    EXPECT_EQ(metric["data"][1]["x"].GetDouble(), 50);
    EXPECT_EQ(metric["normalized_data"].Size(), 2u);
    // Unit metric points carry no "benefits".
    EXPECT_FALSE(d["unit_metric_data"][0]["datasets"][0]["data"][0].HasMember("benefits"));
    EXPECT_EQ(d["strategy_data"].Size(), 0u);
    EXPECT_NE(text.find("\"strategy_data\":[\n\n]"), std::string::npos);
}

TEST_F(HandMadeReport, LabelsCannotCloseTheScriptBlock) {
    report.purchase_points[3].label = "</script><script>alert(1)</script>\"\\\t\x01";
    const std::string text = write_report_json(report);
    EXPECT_NE(text.find(R"("\u003c/script>\u003cscript>alert(1)\u003c/script>\"\\\t\u0001")"), std::string::npos);
    EXPECT_TRUE(report_json_is_valid(text));
    std::string page_template, page;
    ASSERT_TRUE(read_whole_file(std::string(QM_SOURCE_DIR) + "/assets/report/analysis_report.html", page_template));
    ASSERT_TRUE(write_report_html(report, text, "/* library */", page_template, page));
    EXPECT_EQ(count_of(page, "</script>"), 2u);
    const size_t data_start = page.find("var report_data = ");
    ASSERT_NE(data_start, std::string::npos);
    EXPECT_EQ(page.find("</script>", data_start), page.rfind("</script>"));  // the block ends only at its end
    EXPECT_LT(page.find("/* library */"), data_start);

    const rapidjson::Document d = parse(text);
    EXPECT_STREQ(d["analysis_data"][3]["datasets"][0]["data"][2]["purchase"].GetString(),
                 "</script><script>alert(1)</script>\"\\\t\x01");
}

// The page's slots are filled in order, text filled in is not searched for
// slots, and a page without one of them gives no page.
TEST_F(HandMadeReport, ThePageFillsItsSlotsOnce) {
    std::string page;
    ASSERT_TRUE(write_report_html(report, "{\"a\":\"@@report_data@@\"}", "@@naive_purchase_summary@@",
                                  "<s>@@chart_library@@</s><p>@@naive_purchase_summary@@</p>@@report_data@@;", page));
    EXPECT_EQ(page, "<s>@@naive_purchase_summary@@</s><p>5 purchases up to 1T historic gold</p>"
                    "{\"a\":\"@@report_data@@\"};");
    for (const char* broken : {"@@chart_library@@ @@report_data@@", "@@report_data@@ @@chart_library@@ x", ""}) {
        page = "old";
        EXPECT_FALSE(write_report_html(report, "{}", "", broken, page)) << broken;
    }
}

TEST_F(HandMadeReport, NaNOrInfinityFailsTheParse) {
    EXPECT_TRUE(report_json_is_valid(write_report_json(report)));
    report.purchase_points[0].player_values[attribute_player_fireball_attack_speed] =
        std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(report_json_is_valid(write_report_json(report)));
    report.purchase_points[0].player_values[attribute_player_fireball_attack_speed] =
        std::numeric_limits<double>::infinity();
    EXPECT_FALSE(report_json_is_valid(write_report_json(report)));
    EXPECT_FALSE(report_json_is_valid("[1]"));
}

}  // namespace
