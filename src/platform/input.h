// The 13 input actions, the bindings from mouse buttons and keys to them, the
// names bindings are stored under in Settings.txt, and the two handlers the
// window calls for every key and mouse-button change. The handlers find the
// binding and pass the input on to the game through input_callbacks.
#pragma once
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// The player's spell slots, each cast by its own action. Counted here, with
// the actions, so that the spell table and the spell bar above see the same
// count.
inline constexpr int32_t spell_slot_count = 3;
// The keys the spell slots' actions are bound to by default, slot by slot.
inline constexpr char default_spell_keys[] = {'Q', 'W', 'E'};
static_assert(std::size(default_spell_keys) == spell_slot_count, "one default key per spell slot");

// The actions' numbers: settings store the actions by name, the bindings'
// slots and the game's handlers by these numbers.
enum InputAction : int32_t {
    ACTION_SHOOT_FIREBALL = 0,
    ACTION_SECONDARY_SHOOT = 1,
    ACTION_PORTAL = 2,
    ACTION_VENDOR_1 = 3,  // the five vendor views and the prestige view
    ACTION_VENDOR_6 = 8,
    ACTION_SPELL_1 = 9,   // one per spell slot, slot 0 first
    ACTION_DRAW_CARD = ACTION_SPELL_1 + spell_slot_count,
    ACTION_COUNT,         // also the action of an unknown settings name
};

enum BindingKind : int32_t { BINDING_MOUSE = 0, BINDING_KEY = 1 };

// The mouse buttons' numbers, as the window hands them on and a mouse
// binding stores them.
enum MouseButton : int32_t {
    mouse_button_left = 0,
    mouse_button_right = 1,
    mouse_button_middle = 2,
    mouse_button_x1 = 3,
    mouse_button_x2 = 4,
};

struct KeyBinding {
    int32_t action = 0;
    int32_t kind = BINDING_KEY;
    int32_t code = 0;  // mouse: a MouseButton; key: virtual-key code
    bool operator==(const KeyBinding&) const = default;
};

// All bindings in order; an action's n-th binding is its slot n.
extern std::vector<KeyBinding> key_bindings;

extern bool left_button_down, right_button_down, middle_button_down;

// What the handlers call in the game; the entry sets them, a null entry is
// skipped. `action` and `slot` are the binding the input matched, -1 none.
struct InputCallbacks {
    void (*key_event)(uint8_t code, bool pressed, int32_t action, int32_t slot) = nullptr;
    void (*mouse_button_event)(int32_t button, bool pressed, int32_t action, int32_t slot) = nullptr;
    void (*held_input_lost)() = nullptr;  // focus lost
};
extern InputCallbacks input_callbacks;

void set_default_key_bindings();
// Start-up: the defaults, replaced by the saved "bind_" entries when bindings were saved.
void install_key_bindings();
void set_key_binding(int32_t action, int32_t slot, int32_t kind, int32_t code);
// Rewrites the "bind_" settings entries from the bindings and saves the file.
void store_key_bindings();

std::string key_code_to_name(int32_t code);
std::string key_binding_to_name(const KeyBinding& binding);
bool key_name_to_binding(std::string_view name, int32_t action, KeyBinding& out);
bool parse_hex_key_code(std::string_view text, size_t start, int32_t& out);
std::string key_display_label(std::string_view name);
std::string format_hex(uint32_t value);
std::string action_setting_name(int32_t action);
int32_t action_from_setting_name(std::string_view name);
std::string action_label_key(std::string_view setting_name);

void handle_key_event(uint8_t code, bool pressed);
// Keeps the three button states, then hands the event to the game.
void handle_mouse_button_event(int32_t button, bool pressed);

// Focus lost: the three button states are cleared and the game lets go of
// what they held.
void clear_held_input();
