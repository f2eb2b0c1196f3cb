#include "platform/settings.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sys/stat.h>

#include "platform/app.h"
#include "platform/files/app_data.h"
#include "platform/files/files.h"
#include "platform/files/unfinished_file.h"
#include "platform/frame_driver.h"
#include "platform/input.h"
#include "platform/log.h"

SettingsOptions settings_options;
int32_t window_mode = screen_windowed;
bool vsync_enabled = true;
bool background_mute_enabled = false;
std::string applied_resolution;
float group1_volume_factor = 1.0f;
float group2_volume_factor = 1.0f;
std::vector<SettingsExtraEntry> settings_extra_entries;
std::map<std::string, std::string*> string_settings;
std::map<std::string, int32_t*> int_settings;
std::map<std::string, float*> float_settings;
constinit SettingsApplySteps settings_apply_steps;

// Set when "Settings.txt" exists but could not be read: the exit save then
// leaves it alone instead of replacing the player's file with defaults.
static bool settings_file_unreadable = false;
static bool exit_save_registered = false;
static bool exit_save_disabled = false;

std::string*& string_setting_slot(const std::string& key) { return string_settings[key]; }
int32_t*& int_setting_slot(const std::string& key) { return int_settings[key]; }
float*& float_setting_slot(const std::string& key) { return float_settings[key]; }

// The settings file is the player's to edit, but a few lines of settings
// never come near this: a larger file is not read at all, so a runaway file
// cannot hold up the first frame or fill the memory.
constexpr uint64_t max_settings_file_bytes = 1024 * 1024;

// Standard output is where a failed settings write is reported (the settings
// window's save); flushed so the line is not lost in a buffer when the program
// later ends abruptly.
static void print_line(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void register_settings_keys() {
    SettingsOptions& o = settings_options;
    float_setting_slot("volume_master") = &o.volume_master;
    float_setting_slot("volume_music") = &o.volume_music;
    float_setting_slot("volume_sfx") = &o.volume_sfx;
    float_setting_slot("volume_ambient") = &o.volume_ambient;
    int_setting_slot("screen_mode") = &o.screen_mode;
    string_setting_slot("resolution") = &o.resolution;
    int_setting_slot("vsync") = &o.vsync;
    int_setting_slot("frame_rate_limit") = &o.frame_rate_limit;
    int_setting_slot("mute_in_background") = &o.mute_in_background;
    int_setting_slot("advanced_info_tooltips_always") = &o.advanced_info_tooltips_always;
    int_setting_slot("unit_hover_tooltip_floating") = &o.unit_hover_tooltip_floating;
    int_setting_slot("show_dps_meter") = &o.show_dps_meter;
    int_setting_slot("go_back_one_level_when_losing_to_a_boss") = &o.go_back_one_level_when_losing_to_a_boss;
    int_setting_slot("disable_tutorial") = &o.disable_tutorial;
    string_setting_slot("language") = &o.language;
    string_setting_slot("last_seen_steam_news") = &o.last_seen_steam_news;
    int_setting_slot("bindings_saved") = &o.bindings_saved;
}

std::string settings_file_path() {
    std::string dir = cloud_save_dir();
    if (dir.empty()) return {};
    return path_join(dir, "Settings.txt");
}

std::string trim_whitespace(std::string_view text) {
    const char* space = " \t\r\n";
    size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(space);
    return std::string(text.substr(first, last - first + 1));
}

static bool is_quoted(const std::string& value) {
    return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

// The whole value must be one number; non-finite and out-of-range values are
// refused like any other malformed value. The conversion stops at a zero byte,
// so the end is compared with the value's length: a zero byte and what follows
// it are characters left after the number.
static bool parse_float(const std::string& value, float& out) {
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(value.c_str(), &end);
    if (end == value.c_str() || end != value.c_str() + value.size() || errno == ERANGE || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

static bool parse_int(const std::string& value, int32_t& out) {
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(value.c_str(), &end, 10);
    if (end == value.c_str() || end != value.c_str() + value.size() || errno == ERANGE || v < INT32_MIN ||
        v > INT32_MAX)
        return false;
    out = int32_t(v);
    return true;
}

// What a warning quotes of the file: a runaway line (a pasted blob, a file
// of one long line) is cut, so that one bad line cannot flood the log.
static constexpr size_t max_quoted_settings_bytes = 200;

static std::string settings_text_for_log(std::string_view text) {
    if (text.size() <= max_quoted_settings_bytes) return std::string(text);
    size_t cut = max_quoted_settings_bytes;
    // Never inside a UTF-8 character: back up over its continuation bytes.
    while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

static void read_settings_line(const std::string& raw) {
    std::string line = trim_whitespace(raw);
    if (line.empty() || line[0] == '#') return;
    size_t space = line.find(' ');
    if (space == std::string::npos) {
        log_line("Warning: Invalid line in settings file: " + settings_text_for_log(line));
        return;
    }
    std::string key = line.substr(0, space);
    std::string value = line.substr(space + 1);
    if (auto it = string_settings.find(key); it != string_settings.end()) {
        if (!it->second) return;
        if (is_quoted(value)) {
            *it->second = value.substr(1, value.size() - 2);
        } else {
            log_line("Warning: Invalid string value for key '" + key + "', using empty string.");
            it->second->clear();
        }
    } else if (auto fit = float_settings.find(key); fit != float_settings.end()) {
        if (!fit->second) return;
        float v = 0;
        if (!parse_float(value, v)) {
            log_line("Warning: Invalid float value for key '" + key + "', using 0.");
            v = 0;
        }
        *fit->second = v;
    } else if (auto iit = int_settings.find(key); iit != int_settings.end()) {
        if (!iit->second) return;
        int32_t v = 0;
        if (!parse_int(value, v)) {
            log_line("Warning: Invalid int value for key '" + key + "', using 0.");
            v = 0;
        }
        *iit->second = v;
    } else if (is_quoted(value)) {
        settings_extra_entries.push_back({key, value.substr(1, value.size() - 2)});
    } else {
        log_line("Warning: Invalid string value for key '" + settings_text_for_log(key) + "', skipping.");
    }
}

static void clamp_volume(float& v) { v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

void load_settings() {
    const std::string path = settings_file_path();
    if (path.empty()) return;
    remove_stale_own_temporaries(path);
    std::string content;
    if (!read_whole_file(path, content, max_settings_file_bytes)) {
        // Whatever stands there (an unreadable file, a FIFO, a device, a file
        // too large) is the player's: only a missing file is created at exit.
        const bool too_large = errno == EFBIG;
        struct stat st;
        settings_file_unreadable = lstat(reachable_path(path).c_str(), &st) == 0;
        if (too_large) {
            log_line("Warning: The settings file is larger than " + std::to_string(max_settings_file_bytes) +
                     " bytes; it is not read and is left as it is, and the defaults are used: " + path);
            return;
        }
        const int error = errno;
        // A first start has no settings file yet: nothing is wrong.
        if (!settings_file_unreadable && error == ENOENT) {
            log_line("No settings file yet; the defaults are used: " + path);
            return;
        }
        log_line("Failed to open file for reading: " + path + ": " + std::strerror(error));
        log_line("Error: Could not open settings file for reading.");
        return;
    }
    settings_file_unreadable = false;
    settings_extra_entries.clear();
    size_t start = 0;
    while (start <= content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        read_settings_line(content.substr(start, end - start));
        start = end + 1;
    }
    clamp_volume(settings_options.volume_master);
    clamp_volume(settings_options.volume_music);
    clamp_volume(settings_options.volume_sfx);
    clamp_volume(settings_options.volume_ambient);
    // Only these modes exist; another value would be written back and kept.
    if (settings_options.screen_mode < screen_windowed || settings_options.screen_mode > screen_exclusive) {
        log_line("Warning: Invalid screen_mode " + std::to_string(settings_options.screen_mode) + ", using 0.");
        settings_options.screen_mode = screen_windowed;
    }
}

static std::string format_float_setting(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

std::string settings_file_text(const std::string& generated_on) {
    std::string text = "# Generated automatically on " + generated_on + "\r\n";
    for (const auto& [key, variable] : string_settings)
        if (variable) text += key + " \"" + *variable + "\"\r\n";
    for (const SettingsExtraEntry& e : settings_extra_entries) text += e.key + " \"" + e.value + "\"\r\n";
    for (const auto& [key, variable] : int_settings)
        if (variable) text += key + " " + std::to_string(*variable) + "\r\n";
    for (const auto& [key, variable] : float_settings)
        if (variable) text += key + " " + format_float_setting(*variable) + "\r\n";
    return text;
}

static std::string local_time_text() {
    std::time_t now = std::time(nullptr);
    if (now == std::time_t(-1)) return {};
    std::tm local{};
    if (!localtime_r(&now, &local)) return {};
    char buf[80];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %X", &local);
    return std::string(buf, n);
}

bool save_settings() {
    if (headless_mode) return false;
    const std::string path = settings_file_path();
    if (path.empty()) return false;
    if (!write_whole_file(path, settings_file_text(local_time_text()))) {
        print_line("Error: Could not open settings file for writing.");
        // A windowed run shows no standard output: the log keeps it.
        log_line("Error: Could not open settings file for writing. File: " + path);
        return false;
    }
    // The player's file is now ours: later saves (the exit one too) may replace it.
    settings_file_unreadable = false;
    return true;
}

void save_settings_at_exit() {
    if (settings_file_unreadable) return;
    save_settings();
}

// What std::atexit runs; tests turn it off so a test process never writes the
// player's real settings when it ends.
static void settings_exit_handler() {
    if (!exit_save_disabled) save_settings_at_exit();
}

std::vector<SettingsExtraEntry> saved_key_binding_entries() {
    std::vector<SettingsExtraEntry> out;
    for (const SettingsExtraEntry& e : settings_extra_entries)
        if (e.key.size() > 4 && e.key.starts_with("bind_")) out.push_back({e.key.substr(5), e.value});
    return out;
}

void replace_key_binding_entries(const std::vector<SettingsExtraEntry>& bindings) {
    std::erase_if(settings_extra_entries,
                  [](const SettingsExtraEntry& e) { return e.key.size() > 4 && e.key.starts_with("bind_"); });
    for (const SettingsExtraEntry& b : bindings) settings_extra_entries.push_back({"bind_" + b.key, b.value});
}

static bool is_frame_rate_choice(int32_t v) {
    for (int32_t c : frame_rate_limit_choices)
        if (c == v) return true;
    return false;
}

void load_and_apply_settings() {
    register_settings_keys();
    load_settings();
    SettingsOptions& o = settings_options;
    if (!is_frame_rate_choice(o.frame_rate_limit)) o.frame_rate_limit = 0;
    if (!exit_save_registered) {
        exit_save_registered = true;
        std::atexit(settings_exit_handler);
    }
    install_key_bindings();
    if (settings_apply_steps.apply_audio_volumes) settings_apply_steps.apply_audio_volumes();
    vsync_enabled = o.vsync != 0;
    window_mode = o.screen_mode;
    background_mute_enabled = o.mute_in_background != 0;
    frame_rate_cap = o.frame_rate_limit;
}

void reset_settings_for_tests() {
    settings_options = SettingsOptions{};
    window_mode = screen_windowed;
    vsync_enabled = true;
    background_mute_enabled = false;
    applied_resolution.clear();
    frame_rate_cap = 0;
    group1_volume_factor = 1.0f;
    group2_volume_factor = 1.0f;
    settings_extra_entries.clear();
    string_settings.clear();
    int_settings.clear();
    float_settings.clear();
    settings_apply_steps = SettingsApplySteps{};
    settings_file_unreadable = false;
    exit_save_disabled = true;
}
