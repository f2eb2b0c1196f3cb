// Opens a generated page in Debian's chromium, headless, with a probe added:
// the probe script runs once the page has drawn and hands its findings (a
// JSON value) back through the page's text, and every script error from the
// first moment on is collected into them as "errors".
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files/files.h"

inline bool chromium_present() { return std::system("command -v chromium > /dev/null 2>&1") == 0; }

// Runs `probe_body` (script statements that fill the object `result`) 300 ms
// after the page loaded; returns the JSON text of `result`, or "" when the
// browser gave back no page. The probed copy of the page, chromium's profiles
// and the screenshot go into `folder`; the screenshot is then put in place at
// `shot` by a rename, so that another process probing the same page at the
// same time (a shuffled whole run beside the single test) never sees it
// missing or half written.
inline std::string probe_page(std::string page, const std::filesystem::path& folder, const std::string& shot,
                              const std::string& window_size, const std::string& probe_body) {
    namespace fs = std::filesystem;
    const std::string catcher = R"(<script>
window.probe_errors = [];
window.addEventListener('error', function (e) { window.probe_errors.push(String(e.message)); });
var probe_console_error = console.error;
console.error = function () { window.probe_errors.push(Array.prototype.join.call(arguments, ' ')); probe_console_error.apply(console, arguments); };
</script>)";
    const std::string probe = "<pre id=\"probe_result\"></pre>\n<script>\nsetTimeout(function () {\n"
                              "  var result = { errors: window.probe_errors };\n" +
                              probe_body +
                              "\n  document.getElementById('probe_result').textContent = "
                              "encodeURIComponent(JSON.stringify(result));\n}, 300);\n</script>\n";
    const size_t head = page.find("<head>");
    const size_t body_end = page.rfind("</body>");
    if (head == std::string::npos || body_end == std::string::npos) return {};
    page.insert(body_end, probe);
    page.insert(head + 6, catcher);
    const fs::path probed = folder / "probed.html";
    if (!write_whole_file(probed.string(), page)) return {};

    const fs::path own_shot = folder / "shot.png";
    fs::remove(own_shot);
    // On a busy machine headless chromium taking its screenshot within a
    // virtual time budget stalled for good about every other start, unless
    // every compositor stage runs before each frame is drawn. A loaded
    // machine stretches a start that works to most of a minute: the time
    // limit only stops a browser that hangs, which gets one more start with
    // a fresh profile.
    std::string dom;
    int status = -1;
    for (int attempt = 0; attempt < 2 && status != 0; ++attempt) {
        const fs::path profile = folder / ("profile-" + std::to_string(attempt));
        const std::string command = "timeout 180 chromium --headless --no-sandbox --disable-gpu --user-data-dir='" +
                                    profile.string() + "' --dump-dom --virtual-time-budget=2000" +
                                    " --run-all-compositor-stages-before-draw --window-size=" + window_size +
                                    " --screenshot='" + own_shot.string() + "' 'file://" + probed.string() +
                                    "' 2> /dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {};
        dom.clear();
        char buffer[65536];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) dom.append(buffer, n);
        status = pclose(pipe);
    }
    EXPECT_EQ(status, 0);
    std::error_code error;
    if (fs::exists(own_shot)) {
        const fs::path placing = shot + ".placing-" + folder.filename().string();
        fs::copy_file(own_shot, placing, fs::copy_options::overwrite_existing, error);
        if (!error) fs::rename(placing, shot, error);
        EXPECT_FALSE(error) << "the screenshot could not be put at " << shot << ": " << error.message();
    } else {
        ADD_FAILURE() << "chromium took no screenshot of the page";
    }

    const std::string open_tag = "<pre id=\"probe_result\">";
    const size_t start = dom.find(open_tag);
    if (start == std::string::npos) return {};
    const size_t end = dom.find("</pre>", start);
    if (end == std::string::npos) return {};
    const std::string encoded = dom.substr(start + open_tag.size(), end - start - open_tag.size());
    std::string text;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            text += char(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            text += encoded[i];
        }
    }
    return text;
}
