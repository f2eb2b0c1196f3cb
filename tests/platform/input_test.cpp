/*
 * Checks how inputs are named, bound to actions and kept across starts. Names parse into a kind
 * and a code and print back again, while set_key_binding edits the global key_bindings list.
 * Because that list is shared, the fixture puts the defaults back before each of its tests. The
 * last test stores the list in the settings file, then replays a start, registering the settings
 * keys, loading the file and installing the bindings.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "platform/keymap.h"
#include "platform/settings.h"

#include <unistd.h>

#include <filesystem>

namespace {

class Input : public testing::Test {
protected:
    void SetUp() override { set_default_key_bindings(); }
    // A binding doesn't record its slot: the slot is the number of earlier entries for the same
    // action, so the order of key_bindings matters. If an action's entries are mouse 0 and then
    // key 32, asking for key 32 passes the mouse entry and returns 1. Entries of other actions
    // don't count, and -1 means that this action lacks the input.
    static int32_t slot_of(int32_t action, int32_t kind, int32_t code) {
        int32_t slot = 0;
        for (const KeyBinding& b : key_bindings) {
            if (b.action != action) continue;
            if (b.kind == kind && b.code == code) return slot;
            ++slot;
        }
        return -1;
    }
};

}  // namespace

TEST(KeyNames, ParseAndPrint) {
    struct Case {
        const char* name;
        bool valid;
        int32_t kind, code;
    } cases[] = {
        {"left_mouse_button", true, BINDING_MOUSE, 0}, {"mouse_button_4", true, BINDING_MOUSE, 4},
        {"mouse_button_0x1", true, BINDING_MOUSE, 1},  {"mouse_button_0x", false, 0, 0},
        {"0x41", true, BINDING_KEY, 'A'},              {"0X7b", true, BINDING_KEY, 123},
        {"0x-1", false, 0, 0},                          {"0x", false, 0, 0},
        {"0x1g", false, 0, 0},                          {"0xffffffffff", false, 0, 0},
        {"q", true, BINDING_KEY, 'Q'},                  {"Q", false, 0, 0},
        {"7", true, BINDING_KEY, '7'},                  {"numpad_3", true, BINDING_KEY, 99},
        {"numpad_10", false, 0, 0},                     {"f1", true, BINDING_KEY, 112},
        {"f12", true, BINDING_KEY, 123},                {"f13", false, 0, 0},
        {"F1", false, 0, 0},                            {"f0", false, 0, 0},
        {"space", true, BINDING_KEY, 32},               {"right_alt", true, BINDING_KEY, 165},
        {"x1_mouse_button", false, 0, 0},              {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        KeyBinding b;
        ASSERT_EQ(key_name_to_binding(c.name, ACTION_DRAW_CARD, b), c.valid) << c.name;
        // The action is expected in the binding even when the name is refused, so this check
        // stands before the skip. Kind and code mean something only for a valid name.
        EXPECT_EQ(b.action, ACTION_DRAW_CARD);
        if (!c.valid) continue;
        EXPECT_EQ(b.kind, c.kind) << c.name;
        EXPECT_EQ(b.code, c.code) << c.name;
    }
    // Every key code prints a name that reads back as the same key, except the
    // mouse-button key codes, whose names read as mouse buttons.
    for (int32_t code = 0; code < 256; ++code) {
        std::string name = key_code_to_name(code);
        KeyBinding b;
        if (code == VK_LBUTTON || code == VK_RBUTTON || code == VK_MBUTTON || code == VK_XBUTTON1 || code == VK_XBUTTON2)
            continue;
        ASSERT_TRUE(key_name_to_binding(name, 0, b)) << name;
        EXPECT_EQ(b.kind, BINDING_KEY);
        EXPECT_EQ(b.code, code) << name;
    }
    // A code with no name of its own prints in the hex form that the parser also accepts: 200 = 12
    // * 16 + 8 gives 0xc8.
    EXPECT_EQ(key_code_to_name(200), "0xc8");
    EXPECT_EQ(key_binding_to_name({0, BINDING_MOUSE, 9}), "mouse_button_0x9");
    // Kind 7 is neither a key nor a mouse button, so no name can be built from code 9.
    EXPECT_EQ(key_binding_to_name({0, 7, 9}), "unknown");
    EXPECT_EQ(action_setting_name(ACTION_DRAW_CARD), "draw_card");
    // ACTION_COUNT stands for "no such action" both ways: it prints as "unknown", and it is what
    // an unrecognised setting name returns.
    EXPECT_EQ(action_setting_name(ACTION_COUNT), "unknown");
    EXPECT_EQ(action_from_setting_name("spell_9"), ACTION_COUNT);
    EXPECT_EQ(action_from_setting_name("vendor_6"), ACTION_VENDOR_6);
}

TEST(KeyNames, DisplayLabelsFallBackToShortForms) {
    // The name 0x41 parses to the A key, but its label stays as written.
    EXPECT_EQ(key_display_label("0x41"), "0x41");
    EXPECT_EQ(key_display_label("q"), "Q");
    EXPECT_EQ(key_display_label("f1"), "F1");
    EXPECT_EQ(key_display_label("esc"), "Esc");
    EXPECT_EQ(key_display_label("scroll_lock"), "scr");  // no translation in the empty language
}

TEST_F(Input, RebindingMovesAnInputBetweenActions) {
    // An input serves one action at a time. Giving key 32 to the spell takes it from the fireball,
    // whose mouse button is then slot 0, and the spell no longer has Q.
    set_key_binding(ACTION_SPELL_1, 0, BINDING_KEY, 32);
    EXPECT_EQ(slot_of(ACTION_SHOOT_FIREBALL, BINDING_KEY, 32), -1);
    EXPECT_EQ(slot_of(ACTION_SHOOT_FIREBALL, BINDING_MOUSE, 0), 0);
    EXPECT_EQ(slot_of(ACTION_SPELL_1, BINDING_KEY, 32), 0);
    EXPECT_EQ(slot_of(ACTION_SPELL_1, BINDING_KEY, 'Q'), -1);

    set_default_key_bindings();
    // Moving an input within its own action must not leave it there twice: key 32 ends in slot 0
    // and the mouse button in slot 1, as the last entry of the whole list.
    set_key_binding(ACTION_SHOOT_FIREBALL, 1, BINDING_MOUSE, 0);
    EXPECT_EQ(slot_of(ACTION_SHOOT_FIREBALL, BINDING_KEY, 32), 0);
    EXPECT_EQ(slot_of(ACTION_SHOOT_FIREBALL, BINDING_MOUSE, 0), 1);
    EXPECT_EQ(key_bindings.back(), (KeyBinding{ACTION_SHOOT_FIREBALL, BINDING_MOUSE, 0}));
}

TEST_F(Input, StoredBindingsComeBackAtTheNextStart) {
    std::string dir = testing::TempDir() + "qm-input-" + std::to_string(getpid());
    setenv("APPDATA", dir.c_str(), 1);
    reset_settings_for_tests();
    register_settings_keys();
    set_key_binding(ACTION_SPELL_1, 0, BINDING_KEY, 32);
    set_key_binding(ACTION_DRAW_CARD, 1, BINDING_MOUSE, 7);
    std::vector<KeyBinding> stored = key_bindings;
    store_key_bindings();
    std::string text;
    ASSERT_TRUE(read_whole_file(settings_file_path(), text));
    EXPECT_NE(text.find("bind_spell_1 \"space\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("bind_draw_card \"mouse_button_0x7\"\r\n"), std::string::npos);

    // Replays a start in the order the settings need: the keys are registered before the file is
    // loaded, and the bindings are installed from what was loaded.
    reset_settings_for_tests();
    register_settings_keys();
    load_settings();
    EXPECT_EQ(settings_options.bindings_saved, 1);
    install_key_bindings();
    EXPECT_EQ(key_bindings, stored);

    // Saved, but no "bind_" entries: nothing is bound at all.
    settings_extra_entries.clear();
    // bindings_saved is still 1 here, which is why the result is an empty list and not the
    // defaults.
    install_key_bindings();
    EXPECT_TRUE(key_bindings.empty());
    reset_settings_for_tests();
    std::filesystem::remove_all(dir);
}
