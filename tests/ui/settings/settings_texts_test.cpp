// The controls tab and the settings window read English texts: every action
// label and every key name the bindings can show has its own entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/input.h"
#include "platform/localisation.h"
#include "shipped_languages.h"

TEST(SettingsTexts, EveryActionAndKeyNameReadsAsEnglish) {
    ASSERT_TRUE(load_shipped_languages());

    struct Case {
        std::string shown, expected;
    };
    const Case cases[] = {
        {action_label_key("shoot_fireball"), "Shoot fireball"},
        {action_label_key("secondary_shoot"), "Second shot"},
        {action_label_key("portal"), "Portal"},
        {action_label_key("vendor_1"), "Vendor 1"},
        {action_label_key("vendor_6"), "Vendor 6"},
        // The controls window names the vendors with the settings' word.
        {translate_with_argument("merchant-number", "1"), "Vendor 1"},
        {translate_with_argument("merchant-number", "6"), "Vendor 6"},
        {action_label_key("spell_3"), "Spell 3"},
        {action_label_key("draw_card"), "Draw cards"},
        {action_label_key("no_such_action"), "Unknown"},
        {key_display_label("left_mouse_button"), "Mouse L"},
        {key_display_label("right_mouse_button"), "Mouse R"},
        {key_display_label("mouse_button_3"), "Mouse 4"},
        {key_display_label("space"), "Space"},
        {key_display_label("esc"), "Esc"},
        {key_display_label("left_arrow"), "Left"},
        {key_display_label("numpad_5"), "Num 5"},
        {key_display_label("q"), "Q"},
        {key_display_label("f11"), "F11"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected);

    // Every named key and mouse button: a translation of its own, never the
    // three-letter stub a missing one falls back to.
    for (int32_t code = 0; code < 256; ++code) {
        const std::string name = key_code_to_name(code);
        if (name.size() <= 3 || name.starts_with("0x") || name.starts_with("numpad_")) continue;
        std::string key = "keybinding-" + name;
        std::replace(key.begin(), key.end(), '_', '-');
        EXPECT_TRUE(has_translation(key)) << name;
    }
    for (int32_t button = mouse_button_left; button <= mouse_button_x2; ++button) {
        const std::string name = key_binding_to_name({0, BINDING_MOUSE, button});
        EXPECT_GT(key_display_label(name).size(), 3u) << name;
    }

    const char* const window_keys[] = {
        "settings-tab", "controls", "close", "reset", "master-volume", "music-volume", "sfx-volume",
        "ambient-volume", "mute-in-background", "advanced-info-on-tooltips-always", "advanced-info-alt-tip",
        "floating-unit-hover-tooltip", "show-dps-meter", "go-back-one-level-when-losing-to-a-boss",
        "disable-tutorial", "screen-mode", "windowed", "borderless-fullscreen", "exclusive-fullscreen",
        "resize-window-tip", "resolution", "apply-display-changes", "vsync", "frame-rate-limit", "unlimited",
        // The controls and player-attributes window.
        "player-attributes", "player-attributes-with-changes", "shoot-fireball", "mouse-left", "mouse-right",
        "space", "draw-card-in-portal-screen", "drag-move-unit-in-portal", "click-move-unit-in-portal",
        "spell-number", "portal", "merchant-number",
    };
    for (const char* key : window_keys) EXPECT_TRUE(has_translation(key)) << key;
    unload_shipped_languages();
}
