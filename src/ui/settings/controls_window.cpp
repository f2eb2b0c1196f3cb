/*
 * Draws the battle's controls window and handles its clicks, one pass for each UI event while its
 * overlay is anywhere on the stack. The chosen tab and page live in game_state.ui, so closing the
 * window does not reset them, and the tab buttons change the tab through callbacks. One tab prints
 * the default keys, the other compares the player's attributes with a starting table built anew on
 * each pass. Opening and closing push and pop the battle's overlay stack.
 */
#include "ui/settings/controls_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "battle/units/attribute_sources.h"
#include "content/attributes.h"
#include "content/game_content.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "render/rich_text.h"
#include "state/game_state.h"
#include "ui/descriptions/effect_descriptions.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

constexpr float window_z = 8.5f;

bool window_on_top() {
    const auto& stack = game_state.ui.overlay_stack;
    return !stack.empty() && stack.back() == OVERLAY_CONTROLS;
}

// Texts are placed by their top edge here: a block's lower-left corner at the
// window's upper rows would leave every line above the frame.
}  // namespace

bool draw_controls_window(int32_t event) {
    if (!overlay_stack_contains(game_state.ui.overlay_stack, OVERLAY_CONTROLS)) return false;
    // With another overlay above it the window is still drawn, but its buttons are disabled, so a
    // click meant for the upper one cannot switch tabs or close this.
    const bool active = window_on_top();
    draw_centred_panel(ui_sprite("ui-9slicer-window"), 0.05f, {0, 0, window_z}, {680, 268});

    const ControlsTab tab = game_state.ui.controls_tab;
    if (draw_button(event, {-266, 35, window_z}, {110, 32}, translate("controls"), select_controls_window_controls_tab,
                    nullptr, {.enabled = active, .highlighted = tab == ControlsTab::controls}))
        return true;
    // Either tab button ends the pass when it consumes the event, so the rest of the window is not
    // run with a tab value read before the change.
    if (draw_button(event, {-266, 0, window_z}, {110, 32}, translate("player-attributes"),
                    select_controls_window_attributes_tab, nullptr,
                    {.enabled = active, .highlighted = tab == ControlsTab::attributes}))
        return true;
    // The pass goes on after "close", but its press is still the button's:
    // the help sheet consumes nothing, and the press must not reach the field.
    const bool closed = draw_button(event, {180, -98, window_z}, {100, 32}, translate("close"), close_controls_window,
                                    nullptr, {.enabled = active});
    const bool consumed = tab == ControlsTab::attributes ? draw_player_attributes_tab(event) : draw_controls_help(event);
    return consumed || closed;
}

bool draw_controls_help(int32_t) {
    auto numbered = [](const char* key, const char* number) { return translate_with_argument(key, number); };
    const std::string mouse_left = translate("mouse-left");
    // The 10 on the last row is extra space below it, which sets the spell rows apart from the
    // mouse and card rows.
    std::vector<KeyHelpRow> left = {
        {translate("shoot-fireball"), {mouse_left, translate("space")}},
        {translate("draw-card-in-portal-screen"), {"D"}},
        {translate("drag-move-unit-in-portal"), {mouse_left}},
        {translate("click-move-unit-in-portal"), {translate("mouse-right")}, 10},
    };
    for (int32_t slot = 0; slot < spell_slot_count; ++slot)
        left.push_back({numbered("spell-number", std::to_string(slot + 1).c_str()),
                        {std::string(1, default_spell_keys[slot])}});
    std::vector<KeyHelpRow> right = {{translate("portal"), {"1"}}};
    // Keys run one ahead of the merchants because the portal holds key 1: merchant 3 is listed
    // with key 4. The count comes from the vendor actions, so their ids must stay consecutive from
    // ACTION_VENDOR_1 to ACTION_VENDOR_6.
    for (int32_t merchant = 1; merchant <= ACTION_VENDOR_6 - ACTION_VENDOR_1 + 1; ++merchant)
        right.push_back({numbered("merchant-number", std::to_string(merchant).c_str()), {std::to_string(merchant + 1)}});
    // The key that opened this sheet, so the player knows how to come back.
    right.back().gap_below = 10;
    right.push_back({translate("help-window-key"), {"F1"}});
    // The defaults, whatever the player has bound since.
    draw_key_help_rows(left, {-170, 80, window_z});
    draw_key_help_rows(right, {100, 80, window_z});
    return false;
}

void draw_key_help_rows(const std::vector<KeyHelpRow>& rows, Vec3 position) {
    const Colour key_colour{243 / 255.0f, 172 / 255.0f, 103 / 255.0f, 1};
    RichTextBlock block;
    for (const KeyHelpRow& row : rows) {
        std::string text = row.title + ": ";
        // The comma is added outside the colour markup, so only the keys are orange. Two keys A
        // and B give "title: A, B".
        for (size_t i = 0; i < row.keys.size(); ++i) text += (i ? ", " : "") + color_markup(row.keys[i], key_colour);
        add_paragraph(block, std::move(text), 12, font_slot_regular, row.gap_below);
    }
    draw_rich_text_from_top(block, position);
}

// Hidden kinds are skipped before the comparison. The values are compared exactly, without a
// tolerance, so even a tiny difference lists the attribute. The result is a fresh copy and does
// not follow later changes.
std::vector<ChangedAttribute> changed_player_attributes() {
    AttributeTable defaults;
    init_attribute_table(defaults);
    reset_player_attribute_bases(defaults);
    std::vector<ChangedAttribute> changed;
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
        if (game_content.attribute_info_table[size_t(kind)].hidden_in_stat_lists) continue;
        const double before = defaults[size_t(kind)].value, after = game_state.player_attributes[size_t(kind)].value;
        if (before != after) changed.push_back({kind, before, after});
    }
    return changed;
}

bool draw_player_attributes_tab(int32_t event) {
    RichTextBlock block;
    add_paragraph(block, translate("player-attributes-with-changes"), 14, font_slot_bold, 0);

    const std::vector<ChangedAttribute> changed = changed_player_attributes();
    // Rounds up: 11 changes give 21 / 11 = 1 page, 12 give 22 / 11 = 2, and none give 0.
    const int32_t page_count = (int32_t(changed.size()) + attributes_per_page - 1) / attributes_per_page;
    int32_t& page = game_state.ui.controls_page;
    // The stored page counts from 1 and can be out of date, since the list may have shrunk since
    // the last pass: page 3 of what are now 2 pages becomes 2. This must come before the slice
    // below, where a page under 1 would wrap around as a size_t.
    if (page < 1 || page_count == 0) page = 1;
    else if (page > page_count) page = page_count;
    const size_t first = size_t(page - 1) * attributes_per_page;
    // On page 2 of 12 changes, first is 11 and end is min(12, 22) = 12, so a single row is shown.
    const size_t end = std::min(changed.size(), first + attributes_per_page);
    for (size_t i = first; i < end; ++i)
        add_paragraph(block, format_stat_change(changed[i].kind, changed[i].before, changed[i].after, 1.0f), 12,
                      font_slot_regular, 0);
    // A fresh game has changed nothing: a title over an empty page read as broken.
    if (changed.empty())
        add_paragraph(block, translate("player-attributes-unchanged"), 12, font_slot_regular, 0, {1, 1, 1, 0.7f});
    draw_rich_text_from_top(block, {-170, 100, window_z});

    // Low enough that the page number stands clear of a full page's last line.
    return draw_pager(event, {-100, -110, window_z}, window_on_top(), page_count, &page);
}

void select_controls_window_controls_tab(void*) { game_state.ui.controls_tab = ControlsTab::controls; }
void select_controls_window_attributes_tab(void*) { game_state.ui.controls_tab = ControlsTab::attributes; }

// Pops whatever is on top without looking at it, so callers must know that this window is there:
// the close button is enabled only then, and the toggle checks first.
void close_controls_window(void*) {
    auto& stack = game_state.ui.overlay_stack;
    if (!stack.empty()) stack.pop_back();
}

void toggle_controls_window() {
    // The stack used below belongs to the battle; in any other mode the key must not leave an
    // overlay waiting on it.
    if (game_mode != GameMode::battle) return;
    auto& stack = game_state.ui.overlay_stack;
    if (stack.empty())
        stack.push_back(OVERLAY_CONTROLS);
    else if (stack.back() == OVERLAY_CONTROLS)
        close_controls_window(nullptr);
}
