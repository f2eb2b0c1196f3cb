/*
 * Checks text editing on plain state structs first, then through the globals that connect the
 * field list, the focused index and the typed text. The filter table calls the insert function
 * directly, while the focus test goes the whole way from a typed string to the field that receives
 * it. That last test must put the globals back, since they point at its local data.
 */
#include "ui/widgets/text_field.h"

#include <gtest/gtest.h>

namespace {

// One row of the filter table: the state before, what is typed and the state expected after. The
// kinds used are 0 free text, 1 integer, 2 and 3 digits only, 4 decimal and 5 colour; 9 stands for
// an unknown kind.
struct TypingCase {
    const char* what;
    int32_t kind;
    std::string text;
    // The selection lies between these two in either order; equal values mean a bare caret.
    int32_t caret, anchor;
    std::string typed;
    // True if at least one character was accepted: "5x" into an integer counts, although the x is
    // dropped.
    bool inserted;
    std::string text_after;
    int32_t caret_after;
};

}  // namespace

TEST(TextField, TypingAtTheCaretThroughEachFilter) {
    const TypingCase cases[] = {
        {"minus leads an integer", 1, "12", 0, 0, "-", true, "-12", 1},
        {"minus not at the end", 1, "12", 2, 2, "-", false, "12", 2},
        {"only one minus", 1, "-12", 0, 0, "-", false, "-12", 0},
        {"integer digits", 1, "12", 1, 1, "5x", true, "152", 2},
        {"one point anywhere", 4, "1", 1, 1, ".5", true, "1.5", 3},
        {"no second point", 4, "1.5", 0, 0, ".", false, "1.5", 0},
        {"decimal minus at the start", 4, "1.5", 0, 0, "-", true, "-1.5", 1},
        {"digits only", 2, "", 0, 0, "a1-2.", true, "12", 2},
        {"kind 3 digits only", 3, "7", 1, 1, "-9", true, "79", 2},
        {"hash starts a colour", 5, "", 0, 0, "#", true, "#", 1},
        {"hash only at the start of nothing", 5, "A", 0, 0, "#", false, "A", 0},
        {"lower-case hex is upper-cased", 5, "#", 1, 1, "a", true, "#A", 2},
        {"hash and eight digits is full", 5, "#12345678", 9, 9, "9", false, "#12345678", 9},
        {"eight digits without hash is full", 5, "12345678", 8, 8, "9", false, "12345678", 8},
        {"G is never hex", 5, "", 0, 0, "Gg", false, "", 0},
        {"free text takes printable bytes", 0, "ab", 1, 1, "X Y", true, "aX Yb", 4},
        {"controls, delete and non-ASCII never", 0, "ab", 1, 1, "\t\x7f\xc3\xa9", false, "ab", 1},
        {"an unknown kind takes nothing", 9, "ab", 1, 1, "1", false, "ab", 1},
        {"accepted text replaces the selection", 1, "1234", 1, 3, "9", true, "194", 2},
        {"rejected text keeps the selection", 1, "1234", 1, 3, "x", false, "1234", 1},
        {"caret past the end is clamped", 0, "ab", 7, 9, "c", true, "abc", 3},
        {"empty typing does nothing", 0, "ab", 0, 2, "", false, "ab", 0},
    };
    for (const TypingCase& c : cases) {
        TextFieldState state{c.text, c.caret, c.anchor, true, false};
        EXPECT_EQ(insert_typed_text(c.kind, state, c.typed), c.inserted) << c.what;
        EXPECT_EQ(state.text, c.text_after) << c.what;
        EXPECT_EQ(state.caret, c.caret_after) << c.what;
        // After an insertion the anchor joins the caret, so nothing stays selected.
        const int32_t anchor_after = c.inserted ? state.caret : c.anchor;  // a refusal leaves the selection
        EXPECT_EQ(state.anchor, anchor_after) << c.what;
        EXPECT_TRUE(state.flag_a) << c.what;
    }
}

TEST(TextField, DeletingASelectionClampsItFirst) {
    // Caret 9 is clamped to the length 5, so the range 2 to 5 goes and "he" remains.
    TextFieldState state{"hello", 9, 2, false, false};
    EXPECT_TRUE(delete_text_selection(state));
    EXPECT_EQ(state.text, "he");
    EXPECT_EQ(state.caret, 2);
    EXPECT_EQ(state.anchor, 2);
    // Both ends clamp to 0, leaving nothing to delete; the call returns false but still writes
    // back the clamped caret.
    TextFieldState empty{"ab", -3, -1, false, false};
    EXPECT_FALSE(delete_text_selection(empty));
    EXPECT_EQ(empty.caret, 0);
}

// A child field counts as focused when its option value equals its group's value: with the group
// at 2, field 1 qualifies and field 2 does not.
TEST(TextField, FocusFollowsTheChoiceGroupAndTypingReachesOnlyTheFocusedField) {
    std::vector<TextField> fields(4);
    fields[0].type = text_field_choice_group;
    fields[0].group_value = 2;
    fields[1].parent = 0;
    fields[1].option_value = 2;
    fields[1].type = text_field_integer;
    fields[2].parent = 0;
    fields[2].option_value = 3;
    // A field that names itself as parent must give false rather than be followed forever.
    fields[3].parent = 3;  // its own parent
    text_fields = nullptr;
    EXPECT_FALSE(is_text_field_focused(0));
    text_fields = &fields;
    const bool expected[] = {true, true, false, false};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(is_text_field_focused(i), expected[i]) << i;
    EXPECT_FALSE(is_text_field_focused(-1));
    EXPECT_FALSE(is_text_field_focused(4));

    // States match fields by index, so both lists need the same length.
    text_field_states.assign(4, TextFieldState{});
    focused_text_field = 1;
    text_input_message = "enter a number";
    text_input_enabled = false;
    type_into_focused_field("4");
    EXPECT_EQ(text_field_states[1].text, "");  // the switch is off
    text_input_enabled = true;
    // The 4 goes in, the a is dropped, the minus is refused because the caret is now at 1, and the
    // 2 follows. Typing also clears the pending message.
    type_into_focused_field("4a-2");  // integer filter: "-" only at the start
    EXPECT_EQ(text_field_states[1].text, "42");
    EXPECT_EQ(text_input_message, "");
    focused_text_field = 0;  // a choice group takes no text
    type_into_focused_field("1");
    EXPECT_EQ(text_field_states[0].text, "");

    text_input_enabled = false;
    // The field list is a local of this test, so the global pointer must not outlive it.
    text_fields = nullptr;
    text_field_states.clear();
    focused_text_field = -1;
}
