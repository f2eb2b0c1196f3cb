// The analysis page in a real browser: Debian's chromium opens a generated
// page headless with a probe added, and the probe reports what the page's
// script built. A screenshot of the page is written under the build folder.
#include <gtest/gtest.h>
#include <unistd.h>
#include <rapidjson/document.h>

#include <filesystem>

#include "browser_probe.h"
#include "content/game_content.h"
#include "headless/analysis_report.h"
#include "platform/asset_pak.h"
#include "platform/files/files.h"
#include "platform/files/output_target.h"

namespace {

namespace fs = std::filesystem;

// Reads what the page's script built.
const char* const probe = R"(
  result.canvases = [];
  ['analysis_chart', 'unit_metric_chart', 'strategy_chart'].forEach(function (id) {
    var canvas = document.getElementById(id);
    var pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    var drawn = 0;
    for (var i = 3; i < pixels.length; i += 4) if (pixels[i] !== 0) ++drawn;
    result.canvases.push({ id: id, height: canvas.getBoundingClientRect().height, drawn: drawn });
  });
  var select = document.getElementById('attribute_select');
  result.options = Array.prototype.map.call(select.options, function (o) { return o.textContent; });
  result.labels = analysis_data.map(function (entry) { return entry.label; });
  result.unit_metric_options = document.getElementById('unit_metric_select').options.length;
  result.spread_rows = document.querySelectorAll('#strategy_spread tbody tr').length;
  result.strategy_points = strategy_data[0].data.length;
  result.spread_note = (document.querySelector('#strategy_spread p') || {}).textContent || '';
  result.range_text = document.getElementById('analysis_x_range_value').textContent;)";

// The checks run in stages, and each stage guards the next. With no chromium the test skips before
// it touches anything. Then the page is generated into a folder named by the process id and read
// back. probe_page runs the probe over it and returns the result as JSON text.
TEST(ReportPageBrowser, ChartsDrawAndControlsFill) {
    if (!chromium_present()) GTEST_SKIP() << "chromium is not installed (Debian package chromium); the page is not opened";
    ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    init_content_tables();
    const fs::path folder = fs::path(QM_BUILD_DIR) / ("report-page-browser-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path page_path = folder / "report.html";
    ASSERT_TRUE(write_analysis_report(output_target(page_path.string()), {}));
    close_asset_paks();

    std::string page;
    ASSERT_TRUE(read_whole_file(page_path.string(), page));
    const fs::path shot = fs::path(QM_BUILD_DIR) / "analysis-report.png";
    const std::string result_text = probe_page(page, folder, shot.string(), "1280,3400", probe);
    // The fatal checks come before any member is read: result["errors"] on a document that failed
    // to parse, or is no object, would trip rapidjson's own assertion instead of failing with a
    // message.
    ASSERT_FALSE(result_text.empty()) << "the browser returned no page";
    rapidjson::Document result;
    result.Parse(result_text.c_str());
    ASSERT_TRUE(!result.HasParseError() && result.IsObject()) << "the probe did not run: " << result_text;

    // Script errors are reported without ending the test, so they appear beside the counts that
    // they may have upset.
    for (const auto& error : result["errors"].GetArray()) ADD_FAILURE() << "script error: " << error.GetString();
    ASSERT_EQ(result["canvases"].Size(), 3u);
    for (const auto& canvas : result["canvases"].GetArray()) {
        // The probe counts pixels whose alpha is not 0, so an untouched canvas gives 0; 10000 is
        // the area of a 100 by 100 square. The heights below are those laid out on the page, not
        // the canvas's own pixel height.
        EXPECT_GT(canvas["drawn"].GetInt(), 10000) << canvas["id"].GetString();
        EXPECT_GT(canvas["height"].GetDouble(), 100) << canvas["id"].GetString();
        EXPECT_LE(canvas["height"].GetDouble(), 760) << canvas["id"].GetString();
    }
    ASSERT_GT(result["labels"].Size(), 3u);
    ASSERT_EQ(result["options"].Size(), result["labels"].Size());
    // The equal sizes asserted above keep the index in range for both arrays. Comparing by index
    // also checks that the options stand in the data's order.
    for (unsigned i = 0; i < result["labels"].Size(); ++i)
        EXPECT_STREQ(result["options"][i].GetString(), result["labels"][i].GetString());
    EXPECT_EQ(result["unit_metric_options"].GetInt(), 3);
    EXPECT_EQ(result["strategy_points"].GetInt(), 22);
    EXPECT_EQ(result["spread_rows"].GetInt(), 22);
    // rfind with position 0 tests for a prefix. The probe gives an empty text when the paragraph
    // is missing, so that case fails here too.
    EXPECT_EQ(std::string(result["spread_note"].GetString()).rfind("Worst strategy spread: ", 0), 0u);
    EXPECT_STREQ(result["range_text"].GetString(), "0 - 1.00T");
    // The existence test must come first, because file_size throws for a missing file.
    EXPECT_TRUE(fs::exists(shot) && fs::file_size(shot) > 10000) << "no screenshot at " << shot;
}

}  // namespace
