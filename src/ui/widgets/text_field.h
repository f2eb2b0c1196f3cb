// The editing core of a text field: a list of fields with a focus, the
// character filter of each kind of field, and typing at the caret over a
// selection. The window feeds typed text into it byte by byte while
// `text_input_enabled` is set; no screen registers a field yet, so until one
// does the switch's only effect is that held arrow keys repeat.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum TextFieldType : int32_t {
    text_field_free_text = 0,
    text_field_integer = 1,
    text_field_decimal = 2,
    text_field_choice_group = 3,
};

// Filter kinds: 0 printable, 1 integer, 2 and 3 digits, 4 decimal, 5 hex colour.
enum TextFilterKind : int32_t {
    text_filter_printable = 0,
    text_filter_integer = 1,
    text_filter_digits = 2,
    text_filter_digits_alt = 3,
    text_filter_decimal = 4,
    text_filter_hex_colour = 5,
};

struct TextField {
    int32_t type = text_field_free_text;
    int32_t char_filter = text_filter_printable;  // used when custom_filter is set
    bool custom_filter = false;
    int32_t group_value = 0;   // a choice group: the value of its selected option
    int32_t parent = -1;       // index of the choice group the field belongs to, -1 none
    int32_t option_value = 0;  // the value the field stands for inside its group
};

struct TextFieldState {
    std::string text;  // single-byte characters
    int32_t caret = 0;
    int32_t anchor = 0;  // the selection's other end; equal to caret when nothing is selected
    bool flag_a = false;  // carried through editing unchanged
    bool flag_b = false;
};

extern bool text_input_enabled;
extern const std::vector<TextField>* text_fields;  // null: no fields
extern std::vector<TextFieldState> text_field_states;  // same index as text_fields
extern int32_t focused_text_field;  // -1 none
extern std::string text_input_message;  // emptied when a character is inserted

bool is_text_field_focused(int32_t index);
// Whether `c` may be typed at `caret` into `text` under the filter `kind`;
// text_filter_hex_colour upper-cases "a".."f" in place.
bool text_char_allowed(int32_t kind, char& c, const std::string& text, int32_t caret);
// Clamps caret and anchor into the text, erases between them; true when something went.
bool delete_text_selection(TextFieldState& state);
// Replaces the selection with the accepted bytes of `typed`; when none is
// accepted the state stays exactly as it was.
bool insert_typed_text(int32_t kind, TextFieldState& state, std::string_view typed);
// The window's typed text: each byte offered to the focused field.
void type_into_focused_field(std::string_view typed);
