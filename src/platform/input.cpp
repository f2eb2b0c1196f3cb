#include "platform/input.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "abilities/spells.h"
#include "battle/attributes.h"
#include "battle/camp_input.h"
#include "battle/game_state.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/localisation.h"
#include "platform/strings.h"
#include "platform/settings.h"
#include "platform/virtual_coords.h"
#include "platform/window.h"
#include "progression/progression_services.h"
#include "ui/ui_services.h"

std::vector<KeyBinding> key_bindings;
bool left_button_down = false, right_button_down = false, middle_button_down = false;
bool binding_capture_waiting = false;
int32_t binding_capture_action = 0;
int32_t binding_capture_slot = 0;

namespace {

const char* const action_names[ACTION_COUNT] = {
    "shoot_fireball", "secondary_shoot", "portal",  "vendor_1", "vendor_2", "vendor_3",  "vendor_4",
    "vendor_5",       "vendor_6",        "spell_1", "spell_2",  "spell_3",  "draw_card",
};

struct NamedKey {
    const char* name;
    int32_t code;
};
const NamedKey named_keys[] = {
    {"backspace", 8},     {"tab", 9},          {"enter", 13},        {"shift", 16},        {"ctrl", 17},
    {"alt", 18},          {"pause", 19},       {"caps_lock", 20},    {"esc", 27},          {"space", 32},
    {"page_up", 33},      {"page_down", 34},   {"end", 35},          {"home", 36},         {"left_arrow", 37},
    {"up_arrow", 38},     {"right_arrow", 39}, {"down_arrow", 40},   {"print_screen", 44}, {"insert", 45},
    {"delete", 46},       {"multiply", 106},   {"add", 107},         {"subtract", 109},    {"decimal", 110},
    {"divide", 111},      {"num_lock", 144},   {"scroll_lock", 145}, {"left_shift", 160},  {"right_shift", 161},
    {"left_ctrl", 162},   {"right_ctrl", 163}, {"left_alt", 164},    {"right_alt", 165},
};

const char* const mouse_names[5] = {"left_mouse_button", "right_mouse_button", "middle_mouse_button", "mouse_button_3",
                                    "mouse_button_4"};

bool is_hex_name(std::string_view name) {
    int32_t code;
    return parse_hex_key_code(name, 0, code);
}

// The action and slot bound to an input, or -1, -1.
void find_binding(int32_t kind, int32_t code, int32_t& action, int32_t& slot) {
    action = slot = -1;
    for (size_t i = 0; i < key_bindings.size(); ++i) {
        if (key_bindings[i].kind != kind || key_bindings[i].code != code) continue;
        action = key_bindings[i].action;
        slot = 0;
        for (size_t j = 0; j < i; ++j)
            if (key_bindings[j].action == action) ++slot;
        return;
    }
}

float player_attribute(AttributeKind kind) { return float(game_state.player_attributes[kind].value); }

bool in_battle_view() { return game_mode == 1 && game_state.ui.overlay_stack.empty(); }
bool in_cards_view() { return in_battle_view() && game_state.ui.hud_view == 0; }
bool in_vendor_view() { return in_battle_view() && game_state.ui.hud_view >= 1 && game_state.ui.hud_view <= 5; }

void mark_view_seen(int32_t view) {
    if (view >= 2 && view <= 6) game_state.ui.feature_states[view] = 2;
}

void remember_vendor_view() {
    if (game_state.ui.hud_view >= 1 && game_state.ui.hud_view <= 5) game_state.ui.previous_hud_view = game_state.ui.hud_view;
}

void open_view(int32_t view) {
    remember_vendor_view();
    game_state.ui.hud_view = view;
}

bool binding_capture_applies(int32_t kind, int32_t code) {
    bool settings_shown = (game_mode == 1 && !game_state.ui.overlay_stack.empty() &&
                           game_state.ui.overlay_stack.back() == OVERLAY_SETTINGS) ||
                          (game_mode == 0 && ui_state.settings_window_open);
    if (!settings_shown || ui_state.settings_tab != 1 || !binding_capture_waiting) return false;
    set_key_binding(binding_capture_action, binding_capture_slot, kind, code);
    store_key_bindings();
    binding_capture_waiting = false;
    return true;
}

void intro_advance() {
    int32_t next = ui_state.intro_slide + 1;
    if (next < int32_t(game_content.intro_slides.size())) {
        ui_state.intro_slide = next;
        ui_state.intro_slide_clock = game_content.intro_slides[size_t(next)].seconds;
    } else if (!ui_state.intro_finished) {
        finish_intro_slideshow();
    }
}

void escape_pressed() {
    if (game_mode == 1) {
        auto& stack = game_state.ui.overlay_stack;
        if (stack.empty()) {
            stack.push_back(OVERLAY_PAUSE_MENU);
            return;
        }
        if (stack.back() == OVERLAY_TRIALS) game_state.ui.selected_building = 3;
        switch (stack.back()) {
            case 0: case 1: case 2: case 3: case 5: case 6: case 7:
                stack.pop_back();
                break;
            default: {
                bool has_pause = false;
                for (OverlayId id : stack) has_pause |= id == OVERLAY_PAUSE_MENU;
                if (!has_pause) stack.push_back(OVERLAY_PAUSE_MENU);
                break;
            }
        }
    } else if (game_mode == 0) {
        if (ui_state.transition_running) return;
        if (ui_state.delete_confirm_open) ui_state.delete_confirm_open = false;
        else if (ui_state.credits_open) ui_state.credits_open = false;
        else if (ui_state.settings_window_open) ui_state.settings_window_open = false;
        else if (ui_state.save_slot_screen_open) ui_state.save_slot_screen_open = false;
    } else if (game_mode == 2) {
        intro_advance();
    }
}

// The typed level number of the level panel; true when the event ends here.
bool level_entry_key(uint8_t code, bool pressed) {
    if (!game_state.ui.level_entry_active || !pressed) return false;
    std::string& text = game_state.ui.level_entry_text;
    if ((code >= 48 && code <= 57) || (code >= 96 && code <= 105)) {
        if (in_battle_view()) text += char('0' + (code >= 96 ? code - 96 : code - 48));
        return true;
    }
    if (code == 8) {
        if (!text.empty()) text.pop_back();
        return true;
    }
    if (code == 13) {
        errno = 0;
        char* end = nullptr;
        long level = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
        if (!text.empty() && errno == 0 && *end == '\0' && level >= 1 && level <= game_state.max_level) {
            go_to_level(int32_t(level));
            game_state.ui.level_entry_active = false;
            text.clear();
        }
        return true;
    }
    return false;
}

}  // namespace

void set_default_key_bindings() {
    key_bindings = {
        {ACTION_SHOOT_FIREBALL, BINDING_MOUSE, 0}, {ACTION_SHOOT_FIREBALL, BINDING_KEY, 32},
        {ACTION_SECONDARY_SHOOT, BINDING_MOUSE, 1}, {ACTION_PORTAL, BINDING_KEY, '1'},
        {3, BINDING_KEY, '2'}, {4, BINDING_KEY, '3'}, {5, BINDING_KEY, '4'}, {6, BINDING_KEY, '5'},
        {7, BINDING_KEY, '6'}, {8, BINDING_KEY, '7'},
        {9, BINDING_KEY, 'Q'}, {10, BINDING_KEY, 'W'}, {11, BINDING_KEY, 'E'}, {ACTION_DRAW_CARD, BINDING_KEY, 'D'},
    };
}

void set_key_binding(int32_t action, int32_t slot, int32_t kind, int32_t code) {
    std::erase_if(key_bindings, [&](const KeyBinding& b) { return b.kind == kind && b.code == code; });
    int32_t seen = 0;
    for (KeyBinding& b : key_bindings) {
        if (b.action != action) continue;
        if (seen++ == slot) {
            b.kind = kind;
            b.code = code;
            return;
        }
    }
    key_bindings.push_back({action, kind, code});
}

void store_key_bindings() {
    std::vector<SettingsExtraEntry> pairs;
    for (const KeyBinding& b : key_bindings) pairs.push_back({action_setting_name(b.action), key_binding_to_name(b)});
    replace_key_binding_entries(pairs);
    settings_options.bindings_saved = 1;
    save_settings();
}

void install_key_bindings() {
    set_default_key_bindings();
    if (settings_options.bindings_saved == 0) return;
    key_bindings.clear();
    for (const SettingsExtraEntry& entry : saved_key_binding_entries()) {
        KeyBinding binding;
        if (key_name_to_binding(entry.value, action_from_setting_name(entry.key), binding))
            key_bindings.push_back(binding);
    }
}

std::string format_hex(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", value);
    return buffer;
}

std::string key_code_to_name(int32_t code) {
    if (code >= '0' && code <= '9') return std::string(1, char(code));
    if (code >= 'A' && code <= 'Z') return std::string(1, char(code - 'A' + 'a'));
    if (code >= 96 && code <= 105) return "numpad_" + std::to_string(code - 96);
    if (code >= 112 && code <= 123) return "f" + std::to_string(code - 111);
    for (const NamedKey& k : named_keys)
        if (k.code == code) return k.name;
    switch (code) {
        case 1: return "left_mouse_button";
        case 2: return "right_mouse_button";
        case 4: return "middle_mouse_button";
        case 5: return "x1_mouse_button";
        case 6: return "x2_mouse_button";
        default: return format_hex(uint32_t(code));
    }
}

std::string key_binding_to_name(const KeyBinding& b) {
    if (b.kind == BINDING_KEY) return key_code_to_name(b.code);
    if (b.kind == BINDING_MOUSE) {
        if (b.code >= 0 && b.code <= 4) return mouse_names[b.code];
        return "mouse_button_" + format_hex(uint32_t(b.code));
    }
    return "unknown";
}

bool parse_hex_key_code(std::string_view text, size_t start, int32_t& out) {
    if (start > text.size() || text.size() - start < 3) return false;
    std::string_view t = text.substr(start);
    if (t[0] != '0' || (t[1] != 'x' && t[1] != 'X') || t[2] == '-') return false;
    std::string digits(t);  // strtol wants a terminated string
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(digits.c_str(), &end, 16);
    if (errno != 0 || end != digits.c_str() + digits.size() || value > INT32_MAX || value < INT32_MIN) return false;
    // strtoll skips leading blanks and accepts "0x" alone as 0: insist on a digit after the prefix.
    if (!std::isxdigit(static_cast<unsigned char>(t[2]))) return false;
    out = int32_t(value);
    return true;
}

bool key_name_to_binding(std::string_view name, int32_t action, KeyBinding& out) {
    out.action = action;
    for (int32_t i = 0; i < 5; ++i)
        if (name == mouse_names[i]) {
            out.kind = BINDING_MOUSE;
            out.code = i;
            return true;
        }
    if (name.size() > 12 && name.substr(0, 13) == "mouse_button_") {
        out.kind = BINDING_MOUSE;
        return parse_hex_key_code(name, 13, out.code);
    }
    out.kind = BINDING_KEY;
    if (parse_hex_key_code(name, 0, out.code)) return true;
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        out.code = name[0];
        return true;
    }
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        out.code = name[0] - 'a' + 'A';
        return true;
    }
    if (name.size() == 8 && name.substr(0, 7) == "numpad_" && name[7] >= '0' && name[7] <= '9') {
        out.code = 96 + (name[7] - '0');
        return true;
    }
    if ((name.size() == 2 || name.size() == 3) && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1])) &&
        (name.size() == 2 || std::isdigit(static_cast<unsigned char>(name[2])))) {
        int number = std::atoi(std::string(name.substr(1)).c_str());
        if (number >= 1 && number <= 12) {
            out.code = 111 + number;
            return true;
        }
        return false;
    }
    for (const NamedKey& k : named_keys)
        if (name == k.name) {
            out.code = k.code;
            return true;
        }
    return false;
}

std::string key_display_label(std::string_view name) {
    if (is_hex_name(name)) return std::string(name);
    int32_t code;
    if (name.size() > 13 && name.substr(0, 13) == "mouse_button_" && parse_hex_key_code(name, 13, code))
        return translate("keybinding-mouse-button-prefix") + std::string(name.substr(13));
    std::string key = "keybinding-" + underscores_to_dashes(name);
    if (has_translation(key)) return translate(key);
    if (name.size() > 3) {
        if (name.size() == 8 && name.substr(0, 7) == "numpad_") return translate("keybinding-numpad-prefix") + name[7];
        return std::string(name.substr(0, 3));
    }
    std::string label(name);
    if (!label.empty()) label[0] = char(std::toupper(static_cast<unsigned char>(label[0])));
    return label;
}

std::string action_setting_name(int32_t action) {
    return action >= 0 && action < ACTION_COUNT ? action_names[action] : "unknown";
}

int32_t action_from_setting_name(std::string_view name) {
    for (int32_t i = 0; i < ACTION_COUNT; ++i)
        if (name == action_names[i]) return i;
    return ACTION_COUNT;
}

std::string action_label_key(std::string_view setting_name) {
    int32_t action = action_from_setting_name(setting_name);
    if (action >= 3 && action <= 8) return translate_with_argument("vendor-number", std::to_string(action - 2));
    if (action >= 9 && action <= 11) return translate_with_argument("spell-number", std::to_string(action - 8));
    if (action == ACTION_COUNT) return translate("unknown");
    return translate(underscores_to_dashes(setting_name));
}

void clear_held_input() {
    game_state.fire_pressed = 0;
    game_state.fire_held = 0;
    game_state.shift_held = false;
    left_button_down = right_button_down = middle_button_down = false;
}

void dispatch_shot_action(uint32_t bits) {
    if (game_state.session_mode == 2 && game_state.mission_hand_state != 2) return;
    if (game_state.pending_spell_slot != 3) {
        int32_t slot = game_state.pending_spell_slot;
        Vec2 point = world_to_screen();
        if (slot == 1) {
            cast_well_of_despair(point);
            log_achievement_event(1);
        } else if (slot == 2) {
            cast_blizzard(point);
            log_achievement_event(2);
        }
        if (slot >= 0 && slot < 3) game_state.spell_cooldown_timers[slot] = 0;
        game_state.pending_spell_slot = 3;
        return;
    }
    if (player_attribute(attribute_oversurge) > 0 && game_state.oversurge_enabled) {
        game_state.fire_pressed = 0;
        game_state.fire_held = 0;
        if (game_state.oversurge_locked) {
            game_state.oversurge_locked = false;
        } else {
            game_state.oversurge_locked = true;
            game_state.oversurge_point[0] = float(window_to_virtual_x(mouse_x) / visible_virtual_area.w);
            game_state.oversurge_point[1] = float(window_to_virtual_y(mouse_y) / visible_virtual_area.h);
        }
        save_current_game();
        return;
    }
    game_state.fire_pressed |= bits;
    game_state.fire_held |= bits;
}

void handle_action(bool pressed, int32_t action, int32_t slot) {
    if (action < 0 || action >= ACTION_COUNT || slot < 0) return;
    const uint32_t bit = slot < 32 ? 1u << slot : 0u;
    switch (action) {
        case ACTION_SHOOT_FIREBALL:
            if (pressed) {
                if (in_vendor_view()) dispatch_shot_action(bit);
            } else {
                game_state.fire_held &= ~bit;
            }
            break;
        case ACTION_SECONDARY_SHOOT:
            if (pressed) {
                if (in_vendor_view()) game_state.secondary_shot_held |= bit;
            } else {
                game_state.secondary_shot_held &= ~bit;
            }
            break;
        case ACTION_PORTAL:
            if (pressed && in_battle_view() && player_attribute(attribute_portal) != 0) {
                remember_vendor_view();
                if (game_state.ui.hud_view != 0) {
                    game_state.ui.hud_view = 0;
                } else {
                    game_state.ui.hud_view = game_state.ui.previous_hud_view;
                    mark_view_seen(game_state.ui.hud_view);
                }
            }
            break;
        case 3:
            if (pressed && in_battle_view()) open_view(1);
            break;
        case 4: case 5: case 6: case 7: {
            static const AttributeKind unlock[4] = {attribute_alchemist, attribute_blacksmith, attribute_acolyte, attribute_hallowmancer};
            if (pressed && in_battle_view() && player_attribute(unlock[action - 4]) != 0) {
                open_view(action - 2);
                mark_view_seen(action - 2);
            }
            break;
        }
        case 8:
            if (pressed && in_battle_view() && player_attribute(attribute_accursed_elf) != 0) {
                remember_vendor_view();
                if (game_state.ui.hud_view == 6) {
                    game_state.ui.hud_view = game_state.ui.previous_hud_view;
                    mark_view_seen(game_state.ui.hud_view);
                } else {
                    game_state.ui.hud_view = 6;
                    mark_view_seen(6);
                }
            }
            break;
        case 9:
            if (pressed && in_vendor_view()) cast_spell_slot(0);
            break;
        case 10: case 11:
            if (pressed && in_vendor_view()) {
                int32_t spell = action - 9;
                if (spell_ready(spell)) {
                    if (spell_needs_target(spell))
                        game_state.pending_spell_slot = spell;
                    else
                        game_state.spell_cooldown_timers[spell] = 0;
                }
            }
            break;
        case ACTION_DRAW_CARD:
            if (pressed && in_cards_view()) draw_cards();
            break;
        default:
            break;
    }
}

void handle_key_event(uint8_t code, bool pressed) {
    int32_t action, slot;
    find_binding(BINDING_KEY, code, action, slot);
    if (!pressed && binding_capture_applies(BINDING_KEY, code)) return;
    if (pressed && code == 27) {
        escape_pressed();
    } else if (pressed && code == 32) {
        if (game_mode == 2) intro_advance();
    } else {
        if (code == 16) game_state.shift_held = pressed;
        if (pressed && code == 13 && game_mode == 2) intro_advance();
    }
    if (level_entry_key(code, pressed)) return;
    handle_action(pressed, action, slot);
}

void handle_mouse_button_event(int32_t button, bool pressed) {
    int32_t action, slot;
    find_binding(BINDING_MOUSE, button, action, slot);
    if (!pressed && binding_capture_applies(BINDING_MOUSE, button)) return;
    switch (button) {
        case 0:
            left_button_down = pressed;
            if (pressed) {
                if (ui_root(1)) return;
                if (game_mode == 2) intro_advance();
                if (!game_state.ui.overlay_stack.empty() && game_state.ui.overlay_stack.back() == OVERLAY_CARD_OFFER &&
                    game_state.ui.card_offer_peek && game_state.ui.hud_view == 0) {
                    Vec2 cursor{float(window_to_virtual_x(mouse_x) + virtual_half_width),
                                float(window_to_virtual_y(mouse_y) + virtual_half_height)};
                    clear_unit_selection();
                    select_camp_unit_near(cursor, 625.0f);
                }
                if (in_cards_view()) select_nearest_unit();
                handle_action(true, action, slot);
            } else {
                if (in_cards_view() && game_state.camp_drag_active && game_state.camp_drag_time >= 0.1f)
                    drop_dragged_camp_units();
                if (game_state.session_mode == 2 && game_mode == 1) layout_card_hand();
                bool slider_was_dragged = ui_state.dragged_slider != 0;
                bool entry_was_active = game_state.ui.level_entry_active;
                ui_state.dragged_slider = 0;
                game_state.ui.level_entry_active = false;
                binding_capture_waiting = false;
                bool consumed = !slider_was_dragged && ui_root(2);
                if (entry_was_active && !game_state.ui.level_entry_active) game_state.ui.level_entry_text.clear();
                game_state.camp_drag_active = false;
                if (consumed) return;
                handle_action(false, action, slot);
            }
            break;
        case 1:
            right_button_down = pressed;
            if (ui_root(pressed ? 3 : 4)) return;
            if (!pressed && in_battle_view()) game_state.pending_spell_slot = 3;
            handle_action(pressed, action, slot);
            break;
        case 2:
            middle_button_down = pressed;
            if (ui_root(pressed ? 5 : 6)) return;
            handle_action(pressed, action, slot);
            break;
        default:
            handle_action(pressed, action, slot);
            break;
    }
}
