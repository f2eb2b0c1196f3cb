// The settings window played through the real window: the general tab's
// switches, selectors and display choices, and the controls tab's binding
// cells, capture, removal and reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/frame_driver.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "state/game_state.h"
#include "ui/settings/settings_window.h"
#include "ui/ui_root.h"
#include "ui_driver.h"

// Named, so that its helpers never meet those of the other interface tests
// compiled into the same object.
namespace settings_window_test {

namespace fs = std::filesystem;

namespace {

constexpr Vec2 title_settings_item{0, -18};
constexpr Vec2 language_button{397, 242};
constexpr Vec2 general_tab{-55, 193}, controls_tab{55, 193}, close_button{180, -145}, reset_button{0, -145};

// A checkbox's box (offset 180) of the row whose label sits at (-300, y).
Vec2 checkbox(float y) { return {-300 + 180 + 9, y + 2}; }
// The previous and next arrows of the selector whose label sits at (0, y).
Vec2 previous_arrow(float y) { return {142, y + 5}; }
Vec2 next_arrow(float y) { return {336, y + 5}; }
constexpr float screen_mode_y = 151, frame_rate_y = 15, show_dps_y = -97;

// Controls tab: the rows of the actions, two cells each, and their close buttons.
float row_y(int action) { return 120 - 20 * float(action); }
Vec2 cell(int action, int slot) { return {-100 + 120 * float(slot) + 40, row_y(action) + 4}; }
Vec2 cell_close(int action, int slot) { return {-10 + 120 * float(slot), row_y(action) + 3}; }

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool has_line(const std::string& text, const std::string& line) { return text.find(line + "\r\n") != std::string::npos; }

// Removes Settings.txt so that the next write, and only a write, brings it back.
void forget_settings_file() { fs::remove(settings_file_path()); }

std::vector<KeyBinding> bindings_of(int32_t action) {
    std::vector<KeyBinding> found;
    for (const KeyBinding& b : key_bindings)
        if (b.action == action) found.push_back(b);
    return found;
}

// Text-bright pixels in a virtual rectangle given by its lower-left corner.
int bright_pixels(const Screenshot& shot, float x, float y, float w, float h) {
    int count = 0;
    for (int py = virtual_to_window_y(y + h); py < virtual_to_window_y(y); ++py)
        for (int px = virtual_to_window_x(x); px < virtual_to_window_x(x + w); ++px) {
            const uint8_t* p = &shot.rgba[(size_t(py) * size_t(shot.width) + size_t(px)) * 4];
            count += p[0] > 170 && p[1] > 170 && p[2] > 170;
        }
    return count;
}

void open_title_settings() {
    click(title_settings_item.x, title_settings_item.y);
    ASSERT_TRUE(title_state.settings_open);
}

}  // namespace

TEST(SettingsGeneralTab, SwitchesSaveAtOnceAndEveryClickStaysInTheWindow) {
    ASSERT_TRUE(start_ui_driver());
    open_title_settings();
    screenshot("general");

    forget_settings_file();
    click(checkbox(show_dps_y).x, checkbox(show_dps_y).y);
    EXPECT_EQ(settings_options.show_dps_meter, 1);
    EXPECT_TRUE(has_line(file_text(settings_file_path()), "show_dps_meter 1"));

    // Beside the window, on the title's language button: the window keeps it.
    click(language_button.x, language_button.y);
    EXPECT_FALSE(title_state.language_list_open);
    EXPECT_TRUE(title_state.settings_open);

    // The frame-rate selector: stepping below the first choice chooses the
    // limit already set and writes nothing; the next choice sets and writes.
    settings_options.frame_rate_limit = frame_rate_cap = 30;
    forget_settings_file();
    click(previous_arrow(frame_rate_y).x, previous_arrow(frame_rate_y).y);
    EXPECT_FALSE(fs::exists(settings_file_path()));
    click(next_arrow(frame_rate_y).x, next_arrow(frame_rate_y).y);
    EXPECT_EQ(settings_options.frame_rate_limit, 60);
    EXPECT_EQ(frame_rate_cap, 60);
    EXPECT_TRUE(has_line(file_text(settings_file_path()), "frame_rate_limit 60"));
}

TEST(SettingsGeneralTab, UnappliedDisplayChoicesAreDroppedOnClose) {
    ASSERT_TRUE(start_ui_driver());
    open_title_settings();
    ASSERT_EQ(window_mode, screen_windowed);
    settings_options.resolution.clear();

    // Exclusive full screen with no stored resolution takes the largest offered.
    click(next_arrow(screen_mode_y).x, next_arrow(screen_mode_y).y);
    click(next_arrow(screen_mode_y).x, next_arrow(screen_mode_y).y);
    ASSERT_EQ(settings_options.screen_mode, screen_exclusive);
    ASSERT_FALSE(resolution_list.empty());
    EXPECT_EQ(settings_options.resolution, resolution_list.back());
    EXPECT_TRUE(display_changes_pending());
    screenshot("exclusive-pending");

    click(close_button.x, close_button.y);
    EXPECT_FALSE(title_state.settings_open);
    EXPECT_EQ(settings_options.screen_mode, screen_windowed);
    EXPECT_EQ(window_mode_change_pending, false);

    // Shown in exclusive full screen, another resolution chosen but not
    // applied snaps back to the mode in use.
    window_mode = screen_exclusive;
    settings_options.screen_mode = screen_exclusive;
    settings_options.resolution = "1x1";
    open_title_settings();
    EXPECT_TRUE(display_changes_pending());
    click(close_button.x, close_button.y);
    EXPECT_EQ(settings_options.resolution, current_display_resolution());
    EXPECT_FALSE(display_changes_pending());
    window_mode = screen_windowed;
    settings_options.screen_mode = screen_windowed;
}

TEST(SettingsControlsTab, CaptureTakesThePressBeforeAnythingElse) {
    ASSERT_TRUE(start_ui_driver());
    open_title_settings();
    click(controls_tab.x, controls_tab.y);
    ASSERT_EQ(title_state.settings_tab, SettingsTab::controls);
    move_to(300, -60);
    const Screenshot defaults = screenshot("controls");
    // One binding only: the second cell shows nothing.
    EXPECT_EQ(bright_pixels(defaults, cell(ACTION_SECONDARY_SHOOT, 1).x - 38, row_y(1) - 4, 76, 16), 0);
    EXPECT_GT(bright_pixels(defaults, cell(ACTION_SECONDARY_SHOOT, 0).x - 38, row_y(1) - 4, 76, 16), 0);

    // A key bound elsewhere moves to the clicked cell, and is saved.
    forget_settings_file();
    click(cell(ACTION_PORTAL, 1).x, cell(ACTION_PORTAL, 1).y);
    ASSERT_TRUE(title_state.binding_capture_active);
    screenshot("capturing");
    key(SDLK_q);
    EXPECT_FALSE(title_state.binding_capture_active);
    EXPECT_EQ(bindings_of(ACTION_PORTAL).back(), (KeyBinding{ACTION_PORTAL, BINDING_KEY, 'Q'}));
    EXPECT_TRUE(bindings_of(ACTION_SPELL_1).empty());
    EXPECT_TRUE(has_line(file_text(settings_file_path()), "bind_portal \"q\""));

    // Escape is a key like any other: bound, and the window stays open.
    click(cell(ACTION_DRAW_CARD, 0).x, cell(ACTION_DRAW_CARD, 0).y);
    key(SDLK_ESCAPE);
    EXPECT_TRUE(title_state.settings_open);
    EXPECT_EQ(bindings_of(ACTION_DRAW_CARD), (std::vector<KeyBinding>{{ACTION_DRAW_CARD, BINDING_KEY, 27}}));

    // A left press on the reset button is the binding; its release does not
    // reach the button.
    click(cell(ACTION_VENDOR_1, 0).x, cell(ACTION_VENDOR_1, 0).y);
    click(reset_button.x, reset_button.y);
    EXPECT_EQ(bindings_of(ACTION_VENDOR_1), (std::vector<KeyBinding>{{ACTION_VENDOR_1, BINDING_MOUSE, 0}}));
    EXPECT_EQ(bindings_of(ACTION_SHOOT_FIREBALL), (std::vector<KeyBinding>{{ACTION_SHOOT_FIREBALL, BINDING_KEY, 32}}));
    EXPECT_TRUE(title_state.settings_open);
    screenshot("rebound");
}

TEST(SettingsControlsTab, RemovingAndResettingSaveAndBlankAreaIsNotConsumed) {
    ASSERT_TRUE(start_ui_driver());
    open_title_settings();
    click(controls_tab.x, controls_tab.y);

    // The empty second cell's close button removes nothing and writes nothing.
    forget_settings_file();
    click(cell_close(ACTION_SECONDARY_SHOOT, 1).x, cell_close(ACTION_SECONDARY_SHOOT, 1).y);
    EXPECT_EQ(key_bindings.size(), 14u);
    EXPECT_FALSE(fs::exists(settings_file_path()));

    // Removing a binding rewrites the file at once.
    click(cell_close(ACTION_SHOOT_FIREBALL, 1).x, cell_close(ACTION_SHOOT_FIREBALL, 1).y);
    EXPECT_EQ(bindings_of(ACTION_SHOOT_FIREBALL), (std::vector<KeyBinding>{{ACTION_SHOOT_FIREBALL, BINDING_MOUSE, 0}}));
    const std::string after_removal = file_text(settings_file_path());
    EXPECT_TRUE(has_line(after_removal, "bind_shoot_fireball \"left_mouse_button\""));
    EXPECT_EQ(after_removal.find("\"space\""), std::string::npos);

    forget_settings_file();
    click(reset_button.x, reset_button.y);
    const std::vector<KeyBinding> restored = key_bindings;
    set_default_key_bindings();
    EXPECT_EQ(restored, key_bindings);
    EXPECT_TRUE(has_line(file_text(settings_file_path()), "bind_shoot_fireball \"space\""));

    // Blank area of the controls tab is not consumed; the general tab takes every click.
    move_to(250, 40);
    EXPECT_FALSE(ui_root(ui_left_down));
    EXPECT_FALSE(ui_root(ui_left_up));
    click(general_tab.x, general_tab.y);
    move_to(250, 40);
    EXPECT_TRUE(ui_root(ui_left_down));
    EXPECT_TRUE(ui_root(ui_left_up));
}

}  // namespace settings_window_test
