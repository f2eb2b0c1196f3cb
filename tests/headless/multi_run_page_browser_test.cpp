// The multi-run page in a real browser (headless chromium): built from a
// three-run report, its chart draws, its run selector and log work, and its
// legend and tooltips follow their rules. A screenshot goes to the build folder.
#include <gtest/gtest.h>
#include <unistd.h>
#include <rapidjson/document.h>

#include <filesystem>

#include "browser_probe.h"
#include "headless/multi_run_page.h"
#include "platform/asset_pak.h"
#include "platform/files/files.h"

namespace {

namespace fs = std::filesystem;

// Builds the report page from JSON, loads it in headless chromium and compares what the page's own
// script shows with what the report holds. The fixture fetches the chart library and the template,
// open() builds and probes the page, and the tests read the findings from the shared result. This
// script calls the page's globals chart, tooltip_lines and legend_click by name, so renaming one
// there breaks it here. Its steps run in a fixed order that the tests index into: logs holds the
// first view, then run 2, then run 1.
const char* const multi_run_probe = R"(
  var canvas = document.getElementById('level_chart');
  var box = canvas.getBoundingClientRect();
  var pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  var drawn = 0;
  for (var i = 3; i < pixels.length; i += 4) if (pixels[i] !== 0) ++drawn;
  result.canvas = { width: box.width, height: box.height, drawn: drawn };
  result.datasets = chart.data.datasets.length;
  var select = document.getElementById('run_select');
  result.options = Array.prototype.map.call(select.options, function (o) { return o.textContent; });
  var log_box = document.getElementById('run_log');
  var shown = function () {
    if (log_box.children.length === 0) return [log_box.textContent];
    return Array.prototype.map.call(log_box.children, function (line) { return line.textContent + ' | ' + line.style.color; });
  };
  result.logs = [shown()];
  [2, 1].forEach(function (run) {
    select.value = String(run);
    select.dispatchEvent(new Event('change'));
    result.logs.push(shown());
  });
  if (chart.data.datasets.length > 0) {
    result.legend = chart.legend.legendItems.map(function (item) { return item.text; });
    var tooltip = function (run, point) {
      return tooltip_lines({ dataset: chart.data.datasets[run], raw: chart.data.datasets[run].data[point] });
    };
    result.tooltips = [tooltip(0, 1), tooltip(0, 2)];
    var visible = function () {
      return chart.data.datasets.map(function (d, i) { return chart.isDatasetVisible(i); });
    };
    legend_click(null, { datasetIndex: 1 }, chart.legend);
    result.visible = [visible()];
    result.hidden_colour = chart.legend.legendItems.filter(function (item) { return item.hidden; })
                               .map(function (item) { return item.fontColor; });
    legend_click(null, { datasetIndex: 1 }, chart.legend);
    result.visible.push(visible());
  }
)";

class MultiRunPageBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test starts without a
        // browser.
        if (!chromium_present()) GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
        // Test name and process id together give each running test its own probed page and browser
        // profiles.
        folder = fs::path(QM_BUILD_DIR) / "multi-run-page-browser" /
                 (::testing::UnitTest::GetInstance()->current_test_info()->name() + ("-" + std::to_string(getpid())));
        // A process id can come round again, so anything left under the same name is cleared
        // first.
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
        ASSERT_TRUE(read_pak_file("chart.min.js", chart_library));
        ASSERT_TRUE(read_pak_file("multi_run_report.html", page_template));
        // Both texts are in the fixture's own strings by now, so the tests need no open pak.
        close_asset_paks();
    }
    // The probe's findings on the page of `report`.
    void open(const std::string& report, const std::string& shot_name) {
        std::string page;
        ASSERT_TRUE(build_multi_run_page(page, "fixture batch", report, chart_library, page_template));
        const std::string shot = (fs::path(QM_BUILD_DIR) / shot_name).string();
        const std::string text = probe_page(page, folder, shot, "1280,1500", multi_run_probe);
        // Empty text also results when the probe script throws before its last statement, because
        // the element it writes to then stays empty. A fatal failure here leaves only open(), so
        // callers check HasFatalFailure before they touch result.
        ASSERT_FALSE(text.empty()) << "the browser returned no page";
        result.Parse(text.c_str());
        ASSERT_TRUE(!result.HasParseError() && result.IsObject()) << "the probe did not run: " << text;
        // Script errors do not stop the test: each is reported as a failure of its own and the
        // checks after it still run.
        for (const auto& error : result["errors"].GetArray()) ADD_FAILURE() << "script error: " << error.GetString();
        EXPECT_TRUE(fs::exists(shot) && fs::file_size(shot) > 10000) << "no screenshot at " << shot;
    }
    // A value that is not a string becomes "?", which keeps the other entries in place and lets
    // the comparison show the odd one instead of tripping a rapidjson assertion.
    static std::vector<std::string> strings(const rapidjson::Value& array) {
        std::vector<std::string> out;
        for (const auto& value : array.GetArray()) out.push_back(value.IsString() ? value.GetString() : "?");
        return out;
    }
    fs::path folder;
    std::string chart_library, page_template;
    // Filled by open() and valid for the rest of the test, since the document owns the strings
    // that its values point to.
    rapidjson::Document result;
};

TEST_F(MultiRunPageBrowser, ThreeRunsChartTheirLevelsAndShowTheirLogs) {
    std::string report;
    ASSERT_TRUE(read_whole_file(std::string(QM_TEST_DATA_DIR) + "/multi_run_report.json", report));
    open(report, "multi-run-page.png");
    // Without findings, the lookups below would run on a document that has no such members.
    if (HasFatalFailure()) return;

    EXPECT_EQ(result["canvas"]["width"].GetDouble(), 1100);
    EXPECT_EQ(result["canvas"]["height"].GetDouble(), 800);
    // The probe counts pixels whose alpha is not 0. At one pixel per CSS pixel the canvas has 1100
    // x 800 = 880,000, so a little over 1 percent must be painted.
    EXPECT_GT(result["canvas"]["drawn"].GetInt(), 10000);
    EXPECT_EQ(result["datasets"].GetInt(), 3);
    EXPECT_EQ(strings(result["options"]), (std::vector<std::string>{"Run 0", "Run 1", "Run 2"}));
    // Run 0 at the start, its message as written (quote, backslash, line
    // break and markup all shown as text), each line in its colour.
    EXPECT_EQ(strings(result["logs"][0]),
              (std::vector<std::string>{
                  "[00:01:05] Bought 'Sharper axes' for 120 gold | rgb(255, 215, 0)",
                  "[01:02:05] Quote ' backslash \\ break\nand </script><b>not bold</b> | rgb(255, 96, 96)"}));
    // The second view is that of run 2, as the probe selects 2 before 1. With no line elements in
    // the box the probe returns its bare text, hence no colour after it.
    EXPECT_EQ(strings(result["logs"][1]), std::vector<std::string>{"No log entries for this run."});
    EXPECT_EQ(strings(result["logs"][2]), std::vector<std::string>{"[00:00:10] Dark rebirth | rgb(204, 153, 255)"});
    // Highest last level first.
    EXPECT_EQ(strings(result["legend"]), (std::vector<std::string>{"Run 1", "Run 0", "Run 2"}));
    // Points count from 0, so this is the second event of run 0. The lines are compared in order,
    // with each enchantment under its own card.
    EXPECT_EQ(strings(result["tooltips"][0]),
              (std::vector<std::string>{
                  "Run 0 - time: 0.50 h, level: 14 historic_gold: 12.4K battles: 40", "Cards:",
                  "  #1 rarity=1, unit_subtype=2-orc-warrior-rare, active=yes, pos=(-120.5,40)",
                  "    - ench #1 type=8-strength, rarity=2 rolls=[0.15,0.2]",
                  "  #2 rarity=0, totem_type=1-war-totem, active=no, pos=(10,5)"}));
    // The next event's card list is empty: no cards of the one before.
    EXPECT_EQ(strings(result["tooltips"][1]),
              std::vector<std::string>{"Run 0 - time: 2.00 h, level: 31 historic_gold: 1.2M battles: 118"});
    // A click shows that run alone; a click on the run shown alone, all again.
    const auto& visible = result["visible"];
    // The first row was taken after one click on run 1, the second after another click on the same
    // entry: false, true, false, and then true three times.
    for (unsigned run = 0; run < 3; ++run) {
        EXPECT_EQ(visible[0][run].GetBool(), run == 1) << run;
        EXPECT_TRUE(visible[1][run].GetBool()) << run;
    }
    // Read between the two clicks, while runs 0 and 2 were hidden: one faded colour for each of
    // them.
    EXPECT_EQ(strings(result["hidden_colour"]),
              (std::vector<std::string>{"rgba(224,224,224,0.1)", "rgba(224,224,224,0.1)"}));
}

// The report has no "simulations" list at all, only a count of 0. The probe then leaves out
// legend, tooltips, visible and hidden_colour, so this test must not read them.
TEST_F(MultiRunPageBrowser, AReportWithoutRunsShowsAnEmptyChart) {
    open(R"({"name": "fixture batch", "total_runs": 0})", "multi-run-page-empty.png");
    if (HasFatalFailure()) return;
    EXPECT_EQ(result["datasets"].GetInt(), 0);
    EXPECT_EQ(result["options"].Size(), 0u);
    // This differs from the text for a run whose log is empty: here there is no run to select. It
    // is the view before the probe touches the selector.
    EXPECT_EQ(strings(result["logs"][0]), std::vector<std::string>{"No log available."});
}

}  // namespace
