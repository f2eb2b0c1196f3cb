// The player's options, "Settings.txt" in the save folder, and the step that
// applies them at start-up. Each key is bound to its variable in one of three
// registries (string, int, float); lines whose key is not registered but whose
// value is quoted are kept as extra entries (the saved key bindings live there)
// and written back.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The option variables; their defaults are the values at load. Field names are
// the settings keys.
// The screen modes, as screen_mode stores them in the file (and the settings
// window's list offers them) and window_mode applies them.
enum ScreenMode : int32_t { screen_windowed = 0, screen_borderless = 1, screen_exclusive = 2 };

struct SettingsOptions {
    float volume_master = 0.5f;
    float volume_music = 1.0f;
    float volume_sfx = 1.0f;
    float volume_ambient = 1.0f;
    int32_t screen_mode = screen_windowed;  // a ScreenMode
    std::string resolution;   // as offered by the resolution list; applied only from the settings window
    int32_t vsync = 1;
    int32_t frame_rate_limit = 0;
    int32_t mute_in_background = 0;
    int32_t advanced_info_tooltips_always = 0;
    int32_t unit_hover_tooltip_floating = 0;
    int32_t show_dps_meter = 0;
    int32_t go_back_one_level_when_losing_to_a_boss = 0;
    int32_t disable_tutorial = 0;
    std::string language;  // empty: the store's language, else "en-US"
    std::string last_seen_steam_news;
    int32_t bindings_saved = 0;  // not 0: the saved "bind_" entries replace the default bindings
};
extern SettingsOptions settings_options;

// Applied copies that the window, renderer and frame limiter read (the frame
// limiter's copy is `frame_rate_cap` in frame_driver.h). The settings window
// changes an option and its copy together.
extern int32_t window_mode;
extern bool vsync_enabled;
extern bool background_mute_enabled;
extern std::string applied_resolution;

// Battle-view factors of sound groups 1 and 2 (1.0 at load).
extern float group1_volume_factor;
extern float group2_volume_factor;

// The frame-rate choices, in the order the settings window offers them.
inline constexpr int32_t frame_rate_limit_choices[8] = {30, 60, 90, 120, 144, 165, 240, 0};

struct SettingsExtraEntry {
    std::string key;
    std::string value;  // without its quotes
};
extern std::vector<SettingsExtraEntry> settings_extra_entries;

// Registries: key -> variable (null: created by a lookup, skipped by the writer).
extern std::map<std::string, std::string*> string_settings;
extern std::map<std::string, int32_t*> int_settings;
extern std::map<std::string, float*> float_settings;
std::string*& string_setting_slot(const std::string& key);
int32_t*& int_setting_slot(const std::string& key);
float*& float_setting_slot(const std::string& key);

// The start-up step that belongs to the audio module: master and group volumes
// from the options. The audio code installs it; unset, it is skipped.
struct SettingsApplySteps {
    void (*apply_audio_volumes)() = nullptr;
};
extern SettingsApplySteps settings_apply_steps;

// Start-up of a windowed run: registers the keys, reads the file, corrects
// frame_rate_limit, registers the exit save, installs the bindings, applies the
// audio volumes and sets the applied copies. Headless runs never call it.
void load_and_apply_settings();
void register_settings_keys();
// Reads the file into the registered variables and the extra entries. Messages
// go to the log. Volumes end up in 0..1 and a screen_mode that is no ScreenMode
// becomes windowed. A file above 1 MiB is not read: the defaults stay, and the file is left
// as it is at exit, as an unreadable one is.
void load_settings();
// Rewrites the whole file atomically; false (with a message) when it cannot be
// written, or when there is no save folder or the run is headless.
bool save_settings();
// The exit handler: saves, unless the file exists but could not be read at
// start-up (so a file the program may not read is never replaced blind).
void save_settings_at_exit();
// Save folder + "Settings.txt", or empty when there is no save folder.
std::string settings_file_path();
std::string trim_whitespace(std::string_view text);
// The file's text as save_settings writes it, with the given header time
// (empty: no time) after "# Generated automatically on ".
std::string settings_file_text(const std::string& generated_on);

// The saved key bindings: every extra entry whose key is longer than 4 and
// begins with "bind_", as {action name (the rest of the key), key name}, in
// file order.
std::vector<SettingsExtraEntry> saved_key_binding_entries();
// Replaces every "bind_" extra entry with these {action name, key name} pairs,
// appended in order as "bind_" + action name.
void replace_key_binding_entries(const std::vector<SettingsExtraEntry>& bindings);

// Tests only: defaults for every option, copy and registry; the handler registered
// at exit saves nothing afterwards (save_settings_at_exit still works).
void reset_settings_for_tests();
