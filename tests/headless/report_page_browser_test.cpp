// The analysis page in a real browser: Debian's chromium opens a generated
// page headless with a probe added, and the probe reports what the page's
// script built. A screenshot of the page is written under the build folder.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <filesystem>

#include "content/game_content.h"
#include "headless/analysis_report.h"
#include "platform/asset_pak.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// Collects script errors from the first moment on.
const char* const error_catcher = R"(<script>
window.probe_errors = [];
window.addEventListener('error', function (e) { window.probe_errors.push(String(e.message)); });
var probe_console_error = console.error;
console.error = function () { window.probe_errors.push(Array.prototype.join.call(arguments, ' ')); probe_console_error.apply(console, arguments); };
</script>)";

// Runs once the page has drawn; writes its findings as JSON into the page.
const char* const probe = R"(<pre id="probe_result"></pre>
<script>
setTimeout(function () {
  var result = { errors: window.probe_errors, canvases: [] };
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
  result.range_text = document.getElementById('analysis_x_range_value').textContent;
  document.getElementById('probe_result').textContent = encodeURIComponent(JSON.stringify(result));
}, 300);
</script>
)";

std::string decode_uri_component(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool chromium_present() { return std::system("command -v chromium > /dev/null 2>&1") == 0; }

TEST(ReportPageBrowser, ChartsDrawAndControlsFill) {
    if (!chromium_present()) GTEST_SKIP() << "chromium is not installed (Debian package chromium); the page is not opened";
    ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    init_content_tables();
    const fs::path folder = fs::path(QM_BUILD_DIR) / "report-page-browser";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path page_path = folder / "report.html";
    ASSERT_TRUE(write_analysis_report(page_path.string(), ""));
    close_asset_paks();

    std::string page;
    ASSERT_TRUE(read_whole_file(page_path.string(), page));
    const size_t head = page.find("<head>");
    const size_t body_end = page.rfind("</body>");
    ASSERT_NE(head, std::string::npos);
    ASSERT_NE(body_end, std::string::npos);
    page.insert(body_end, probe);
    page.insert(head + 6, error_catcher);
    const fs::path probed = folder / "probed.html";
    ASSERT_TRUE(write_whole_file(probed.string(), page));

    const fs::path shot = fs::path(QM_BUILD_DIR) / "analysis-report.png";
    fs::remove(shot);
    // Headless chromium now and then stalls with its virtual time budget on a
    // busy machine and never prints the page; a fresh profile and a new start
    // get past it, so a stall is retried twice before it counts as a failure.
    std::string dom;
    int status = -1;
    for (int attempt = 0; attempt < 3 && status != 0; ++attempt) {
        const fs::path profile = folder / ("profile-" + std::to_string(attempt));
        const std::string command = "timeout 60 chromium --headless --no-sandbox --disable-gpu --user-data-dir='" +
                                    profile.string() + "' --dump-dom --virtual-time-budget=2000" +
                                    " --window-size=1280,3400 --screenshot='" + shot.string() + "' 'file://" +
                                    probed.string() + "' 2> /dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        dom.clear();
        char buffer[65536];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) dom.append(buffer, n);
        status = pclose(pipe);
    }
    EXPECT_EQ(status, 0);

    const std::string open_tag = "<pre id=\"probe_result\">";
    const size_t start = dom.find(open_tag);
    ASSERT_NE(start, std::string::npos) << "the browser returned no page";
    const size_t end = dom.find("</pre>", start);
    ASSERT_NE(end, std::string::npos);
    const std::string result_text = decode_uri_component(dom.substr(start + open_tag.size(), end - start - open_tag.size()));
    rapidjson::Document result;
    result.Parse(result_text.c_str());
    ASSERT_TRUE(!result.HasParseError() && result.IsObject()) << "the probe did not run: " << result_text;

    for (const auto& error : result["errors"].GetArray()) ADD_FAILURE() << "script error: " << error.GetString();
    ASSERT_EQ(result["canvases"].Size(), 3u);
    for (const auto& canvas : result["canvases"].GetArray()) {
        EXPECT_GT(canvas["drawn"].GetInt(), 10000) << canvas["id"].GetString();
        EXPECT_GT(canvas["height"].GetDouble(), 100) << canvas["id"].GetString();
        EXPECT_LE(canvas["height"].GetDouble(), 760) << canvas["id"].GetString();
    }
    ASSERT_GT(result["labels"].Size(), 3u);
    ASSERT_EQ(result["options"].Size(), result["labels"].Size());
    for (unsigned i = 0; i < result["labels"].Size(); ++i)
        EXPECT_STREQ(result["options"][i].GetString(), result["labels"][i].GetString());
    EXPECT_EQ(result["unit_metric_options"].GetInt(), 3);
    EXPECT_EQ(result["strategy_points"].GetInt(), 22);
    EXPECT_EQ(result["spread_rows"].GetInt(), 22);
    EXPECT_EQ(std::string(result["spread_note"].GetString()).rfind("Worst strategy spread: ", 0), 0u);
    EXPECT_STREQ(result["range_text"].GetString(), "0 - 1.00T");
    EXPECT_TRUE(fs::exists(shot) && fs::file_size(shot) > 10000) << "no screenshot at " << shot;
}

}  // namespace
