/*
 * Edits the focused field's text with typed bytes. The field must be usable and of a type that
 * takes typing, and its filter must allow the byte at the caret. The field descriptions and their
 * editing states are two lists matched by index. An insertion works on a copy of the state, which
 * replaces the original once at least one byte was accepted.
 */
#include "ui/widgets/text_field.h"

#include <algorithm>
#include <cstdint>

bool text_input_enabled = false;
const std::vector<TextField>* text_fields = nullptr;
std::vector<TextFieldState> text_field_states;
int32_t focused_text_field = -1;
std::string text_input_message;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool contains(const std::string& text, char c) { return text.find(c) != std::string::npos; }

// "-" leads a number: only at the start, and only once.
bool minus_allowed(const std::string& text, int32_t caret) { return caret == 0 && !contains(text, '-'); }

}  // namespace

// Tests whether a field can take input, not whether it has the focus. A field inside a choice
// group counts while its option is the selected one: option_value 2 under group_value 1 gives
// false.
bool is_text_field_focused(int32_t index) {
    if (!text_fields || index < 0 || index >= int32_t(text_fields->size())) return false;
    const TextField& field = (*text_fields)[size_t(index)];
    if (field.parent < 0) return true;
    // A field that is its own parent, or whose parent lies beyond the list, is treated as
    // unusable.
    if (field.parent == index || field.parent >= int32_t(text_fields->size())) return false;
    const TextField& group = (*text_fields)[size_t(field.parent)];
    return group.type == text_field_choice_group && field.option_value == group.group_value;
}

bool text_char_allowed(int32_t kind, char& c, const std::string& text, int32_t caret) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) return false;
    switch (kind) {
        case text_filter_printable: return true;
        case text_filter_integer: return is_digit(c) || (c == '-' && minus_allowed(text, caret));
        case text_filter_digits:
        case text_filter_digits_alt: return is_digit(c);
        case text_filter_decimal:
            return is_digit(c) || (c == '-' && minus_allowed(text, caret)) || (c == '.' && !contains(text, '.'));
        case text_filter_hex_colour: {
            if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
            if (c == '#') return caret == 0 && text.empty();
            if (!is_digit(c) && !(c >= 'A' && c <= 'F')) return false;
            if (text.empty()) return true;
            // The size is taken before the insertion, so the limit is eight digits with or without
            // "#": "#12345678" is already nine characters and takes no more.
            return text[0] == '#' ? text.size() < 9 : text.size() < 8;
        }
        default: return false;
    }
}

bool delete_text_selection(TextFieldState& state) {
    // Capped so that the cast cannot turn a huge length negative.
    const int32_t length = int32_t(std::min<size_t>(state.text.size(), INT32_MAX));
    state.caret = std::clamp(state.caret, 0, length);
    state.anchor = std::clamp(state.anchor, 0, length);
    if (state.caret == state.anchor) return false;
    // The selection may run either way: "abcde" with caret 4 and anchor 1 loses "bcd" and leaves
    // "ae", with both ends at 1.
    const int32_t from = std::min(state.caret, state.anchor), to = std::max(state.caret, state.anchor);
    state.text.erase(size_t(from), size_t(to - from));
    state.caret = state.anchor = from;
    return true;
}

bool insert_typed_text(int32_t kind, TextFieldState& state, std::string_view typed) {
    if (typed.empty()) return false;
    TextFieldState copy = state;
    // The filter sees the text without the selection, so "-" can be typed over a fully selected
    // "-5".
    delete_text_selection(copy);
    bool inserted = false;
    for (char c : typed) {
        if (!text_char_allowed(kind, c, copy.text, copy.caret)) continue;
        copy.text.insert(size_t(copy.caret), 1, c);
        // The anchor follows the caret, so nothing is selected and the next byte is checked
        // against the text as it now stands.
        copy.anchor = ++copy.caret;
        inserted = true;
    }
    if (inserted) state = std::move(copy);
    return inserted;
}

void type_into_focused_field(std::string_view typed) {
    if (!text_input_enabled || !text_fields || !is_text_field_focused(focused_text_field)) return;
    const TextField& field = (*text_fields)[size_t(focused_text_field)];
    if (field.type != text_field_free_text && field.type != text_field_integer && field.type != text_field_decimal)
        return;
    if (size_t(focused_text_field) >= text_field_states.size()) return;  // a list without its states
    // A custom filter takes precedence over the one implied by the field's type.
    const int32_t kind = field.custom_filter ? field.char_filter
                         : field.type == text_field_integer ? text_filter_integer
                         : field.type == text_field_decimal ? text_filter_decimal
                                                            : text_filter_printable;
    for (char c : typed) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E) continue;
        // The first accepted byte replaces the selection; later ones find none and are added
        // behind it.
        if (insert_typed_text(kind, text_field_states[size_t(focused_text_field)], std::string_view(&c, 1)))
            text_input_message.clear();
    }
}
