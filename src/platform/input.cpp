/*
 * Turns raw key and mouse-button changes into game actions, and translates bindings to and from
 * the text kept in the settings. Everything works on the one ordered list key_bindings: events
 * search it by kind and code, rebinding edits it, and storing or installing writes it out or
 * rebuilds it. A slot isn't stored anywhere; it is the binding's position among those of the same
 * action, so the list's order carries meaning. The name functions work in pairs, one writing what
 * the other must be able to read back.
 */
#include "platform/input.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/keymap.h"
#include "platform/localisation.h"
#include "platform/strings.h"
#include "platform/settings.h"

std::vector<KeyBinding> key_bindings;
bool left_button_down = false, right_button_down = false, middle_button_down = false;
constinit InputCallbacks input_callbacks;

namespace {

// The names the bindings are stored under in Settings.txt.
const char* const action_names[] = {
    "shoot_fireball", "secondary_shoot", "portal",  "vendor_1", "vendor_2", "vendor_3",  "vendor_4",
    "vendor_5",       "vendor_6",        "spell_1", "spell_2",  "spell_3",  "draw_card",
};
// Only the number of names is checked here. Their order must follow InputAction too, since an
// action's number is used directly as the index.
static_assert(std::size(action_names) == ACTION_COUNT, "a stored name for every action");

struct NamedKey {
    const char* name;
    int32_t code;
};
// Searched in both directions, by code when a binding is written and by name when it is read.
// Digits, letters, numpad digits and F1 to F12 are absent because their names are computed.
const NamedKey named_keys[] = {
    {"backspace", 8},     {"tab", 9},          {"enter", 13},        {"shift", 16},        {"ctrl", 17},
    {"alt", 18},          {"pause", 19},       {"caps_lock", 20},    {"esc", 27},          {"space", 32},
    {"page_up", 33},      {"page_down", 34},   {"end", 35},          {"home", 36},         {"left_arrow", 37},
    {"up_arrow", 38},     {"right_arrow", 39}, {"down_arrow", 40},   {"print_screen", 44}, {"insert", 45},
    {"delete", 46},       {"multiply", 106},   {"add", 107},         {"subtract", 109},    {"decimal", 110},
    {"divide", 111},      {"num_lock", 144},   {"scroll_lock", 145}, {"left_shift", 160},  {"right_shift", 161},
    {"left_ctrl", 162},   {"right_ctrl", 163}, {"left_alt", 164},    {"right_alt", 165},
};

// The index is the button's MouseButton number, so the order can't change without changing what
// saved names mean.
const char* const mouse_names[5] = {"left_mouse_button", "right_mouse_button", "middle_mouse_button", "mouse_button_3",
                                    "mouse_button_4"};

bool is_hex_name(std::string_view name) {
    int32_t code;
    return parse_hex_key_code(name, 0, code);
}

// The action and slot bound to an input, or -1, -1.
void find_binding(int32_t kind, int32_t code, int32_t& action, int32_t& slot) {
    // The first match in the list wins. Its slot is the number of earlier entries with the same
    // action: with the defaults, Space is the second fireball binding and reports slot 1.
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

}  // namespace

void set_default_key_bindings() {
    // The order sets the slots: the left button becomes fireball slot 0 and Space slot 1. The
    // vendors added below take '2' to '7'.
    key_bindings = {
        {ACTION_SHOOT_FIREBALL, BINDING_MOUSE, mouse_button_left}, {ACTION_SHOOT_FIREBALL, BINDING_KEY, 32},
        {ACTION_SECONDARY_SHOOT, BINDING_MOUSE, mouse_button_right}, {ACTION_PORTAL, BINDING_KEY, '1'},
    };
    // The vendors on the number keys after the portal's.
    for (int32_t action = ACTION_VENDOR_1; action <= ACTION_VENDOR_6; ++action)
        key_bindings.push_back({action, BINDING_KEY, '2' + (action - ACTION_VENDOR_1)});
    // Key codes for letters are the upper-case characters, so the default characters serve as
    // codes unchanged.
    for (int32_t slot = 0; slot < spell_slot_count; ++slot)
        key_bindings.push_back({ACTION_SPELL_1 + slot, BINDING_KEY, default_spell_keys[slot]});
    key_bindings.push_back({ACTION_DRAW_CARD, BINDING_KEY, 'D'});
}

void set_key_binding(int32_t action, int32_t slot, int32_t kind, int32_t code) {
    // Removing the input everywhere first keeps it from triggering two actions, but it can also
    // shift the slots counted below. With the left button in fireball slot 0 and Space in slot 1,
    // putting the left button in slot 1 first moves Space to slot 0, then appends the left button
    // as slot 1.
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
    // Reached when the action has no binding at that slot; the new one becomes its last, even if
    // the slot asked for was further on.
    key_bindings.push_back({action, kind, code});
}

void store_key_bindings() {
    std::vector<SettingsExtraEntry> pairs;
    // Written in list order, because the slots are worked out again from the order of the entries.
    for (const KeyBinding& b : key_bindings) pairs.push_back({action_setting_name(b.action), key_binding_to_name(b)});
    replace_key_binding_entries(pairs);
    // Set before saving, so that the next start reads the stored entries instead of keeping the
    // defaults, even if the player's list is empty.
    settings_options.bindings_saved = 1;
    save_settings();
}

void install_key_bindings() {
    set_default_key_bindings();
    if (settings_options.bindings_saved == 0) return;
    // Saved bindings replace the defaults as a whole; nothing is merged. An entry whose key name
    // can't be read is dropped, and later bindings of that action move up a slot.
    key_bindings.clear();
    for (const SettingsExtraEntry& entry : saved_key_binding_entries()) {
        KeyBinding binding;
        if (key_name_to_binding(entry.value, action_from_setting_name(entry.key), binding))
            key_bindings.push_back(binding);
    }
}

std::string format_hex(uint32_t value) {
    // Large enough for "0x", eight digits and the terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", value);
    return buffer;
}

// Computed ranges come first, then the table, then the mouse codes; whatever is left is written as
// hex. Code 81 gives "q", 105 gives "numpad_9" and 116 gives "f5".
std::string key_code_to_name(int32_t code) {
    if (code >= '0' && code <= '9') return std::string(1, char(code));
    if (code >= 'A' && code <= 'Z') return std::string(1, char(code - 'A' + 'a'));
    if (code >= 96 && code <= 105) return "numpad_" + std::to_string(code - 96);
    if (code >= 112 && code <= 123) return "f" + std::to_string(code - 111);
    for (const NamedKey& k : named_keys)
        if (k.code == code) return k.name;
    switch (code) {
        case VK_LBUTTON: return "left_mouse_button";
        case VK_RBUTTON: return "right_mouse_button";
        case VK_MBUTTON: return "middle_mouse_button";
        case VK_XBUTTON1: return "x1_mouse_button";
        case VK_XBUTTON2: return "x2_mouse_button";
        default: return format_hex(uint32_t(code));
    }
}

std::string key_binding_to_name(const KeyBinding& b) {
    if (b.kind == BINDING_KEY) return key_code_to_name(b.code);
    if (b.kind == BINDING_MOUSE) {
        if (b.code >= 0 && b.code <= 4) return mouse_names[b.code];
        // Buttons beyond the five named ones get a hex suffix, as in "mouse_button_0x5", which the
        // parser tells apart from the fixed name "mouse_button_3".
        return "mouse_button_" + format_hex(uint32_t(b.code));
    }
    return "unknown";
}

bool parse_hex_key_code(std::string_view text, size_t start, int32_t& out) {
    // Testing start first keeps the unsigned subtraction from wrapping round. Three characters are
    // the least that can hold "0x" and a digit.
    if (start > text.size() || text.size() - start < 3) return false;
    std::string_view t = text.substr(start);
    if (t[0] != '0' || (t[1] != 'x' && t[1] != 'X') || t[2] == '-') return false;
    std::string digits(t);  // strtol wants a terminated string
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(digits.c_str(), &end, 16);
    // The number must use up the whole text, so "0x20z" fails, and it must fit in 32 signed bits:
    // "0x7fffffff" is the largest accepted. On failure `out` keeps its old value.
    if (errno != 0 || end != digits.c_str() + digits.size() || value > INT32_MAX || value < INT32_MIN) return false;
    // strtoll skips leading blanks and accepts "0x" alone as 0: insist on a digit after the prefix.
    if (!std::isxdigit(static_cast<unsigned char>(t[2]))) return false;
    out = int32_t(value);
    return true;
}

// Callers may use `out` only when this returns true, since the action and kind are filled in
// before the name is known to be good.
bool key_name_to_binding(std::string_view name, int32_t action, KeyBinding& out) {
    out.action = action;
    // The fixed names must be tried before the prefix below: "mouse_button_3" also starts with it,
    // but its "3" isn't a hex number and would be refused.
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
        // Names hold lower-case letters and codes the upper-case ones, so "q" becomes 'Q', 81.
        out.code = name[0] - 'a' + 'A';
        return true;
    }
    if (name.size() == 8 && name.substr(0, 7) == "numpad_" && name[7] >= '0' && name[7] <= '9') {
        out.code = 96 + (name[7] - '0');
        return true;
    }
    // A lone "f" was already taken as the letter. Here "f5" becomes 111 + 5 = 116, while "f13" is
    // refused.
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

// Tries the most specific label first. Hex names are shown as they are, other mouse buttons as a
// translated prefix and their hex number, then comes a translation of the key's own name, and last
// a label cut from the name.
std::string key_display_label(std::string_view name) {
    if (is_hex_name(name)) return std::string(name);
    int32_t code;
    if (name.size() > 13 && name.substr(0, 13) == "mouse_button_" && parse_hex_key_code(name, 13, code))
        return translate("keybinding-mouse-button-prefix") + std::string(name.substr(13));
    std::string key = "keybinding-" + underscores_to_dashes(name);
    if (has_translation(key)) return translate(key);
    // Without a translation, a long name is cut to three characters, except that "numpad_7" keeps
    // its digit after the translated prefix. Shorter names go on below, where "q" becomes "Q" and
    // "esc" becomes "Esc".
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
    // ACTION_COUNT stands for a name not in the table; action_label_key() shows it as the
    // "unknown" text.
    return ACTION_COUNT;
}

// Returns the finished, translated label and not a key to look up. Vendor and spell numbers count
// from 1: "vendor_4" is action 6, and 6 - 3 + 1 gives 4.
std::string action_label_key(std::string_view setting_name) {
    int32_t action = action_from_setting_name(setting_name);
    if (action >= ACTION_VENDOR_1 && action <= ACTION_VENDOR_6)
        return translate_with_argument("vendor-number", std::to_string(action - ACTION_VENDOR_1 + 1));
    if (action >= ACTION_SPELL_1 && action < ACTION_SPELL_1 + spell_slot_count)
        return translate_with_argument("spell-number", std::to_string(action - ACTION_SPELL_1 + 1));
    if (action == ACTION_COUNT) return translate("unknown");
    return translate(underscores_to_dashes(setting_name));
}

void clear_held_input() {
    // Cleared before the callback, so the game already finds no button held when it is told.
    left_button_down = right_button_down = middle_button_down = false;
    if (input_callbacks.held_input_lost) input_callbacks.held_input_lost();
}

void handle_key_event(uint8_t code, bool pressed) {
    int32_t action, slot;
    // An unbound key is still passed on, with -1 for action and slot, and a release is looked up
    // just as a press is.
    find_binding(BINDING_KEY, code, action, slot);
    if (input_callbacks.key_event) input_callbacks.key_event(code, pressed, action, slot);
}

void handle_mouse_button_event(int32_t button, bool pressed) {
    // The states change before the callback runs, so a handler that reads them sees this event
    // included. The two extra buttons have no state and only reach the game through the callback.
    if (button == mouse_button_left) left_button_down = pressed;
    if (button == mouse_button_right) right_button_down = pressed;
    if (button == mouse_button_middle) middle_button_down = pressed;
    int32_t action, slot;
    find_binding(BINDING_MOUSE, button, action, slot);
    if (input_callbacks.mouse_button_event) input_callbacks.mouse_button_event(button, pressed, action, slot);
}
