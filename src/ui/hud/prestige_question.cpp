/*
 * Draws two modal dialogs over the battle screen, the prestige confirmation and the notice of
 * newly unlocked units, and carries out their buttons. Being the top of the overlay stack is what
 * lets either one act, and that is why closing can simply pop the top. The notice checks for its
 * overlay itself, while draw_prestige_question does not, so its caller decides when it appears.
 * For the notice, layout_unlock_notice validates and measures, draw_unlock_notice paints from that
 * layout, and dismiss_unlock_notice advances the queue that the next layout reads.
 */
#include "ui/hud/prestige_question.h"

#include <algorithm>
#include <string>

#include "content/game_content.h"
#include "platform/app.h"
#include "platform/localisation.h"
#include "platform/strings.h"
#include "progression/prestige_blight.h"
#include "progression/session_actions.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "render/rich_text.h"
#include "state/game_state.h"
#include "ui/hud/prestige_panel.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

bool top_is(OverlayId id) {
    const auto& stack = game_state.ui.overlay_stack;
    return !stack.empty() && stack.back() == id;
}

void pop_top() {
    auto& stack = game_state.ui.overlay_stack;
    if (!stack.empty()) stack.pop_back();
}

// The name of a milestone's unit: its upgrade row's key.
const std::string& milestone_key(size_t index) {
    // The index isn't checked here: callers pass one already compared with the milestone table's
    // size.
    const LevelUnlockMilestone& m = game_content.level_unlock_milestones[index];
    // The function returns a reference, so the fallback for a row outside the upgrade table has to
    // outlive the call.
    static const std::string none;
    if (m.upgrade_row < 0 || m.upgrade_row >= upgrade_definition_count) return none;
    return game_content.upgrade_definitions[size_t(m.upgrade_row)].key;
}

}  // namespace

void build_prestige_question_text(RichTextBlock& block) {
    block = RichTextBlock{};
    block.max_width = 260;
    // Each line of the translation becomes a paragraph of its own; blank lines are dropped, so
    // they add no extra gap.
    for (const std::string& line : split_string(translate("prestige-question"), "\n"))
        if (!line.empty()) add_paragraph(block, line, 14, font_slot_bold, 10, rgb(255, 255, 255));
    add_paragraph(block, translate("prestige-explanation"), 12, font_slot_italic, 10, rgb(235, 211, 53));
    // Must stay the last paragraph: draw_prestige_question takes paragraphs.back() as the gain
    // line when it places the info button.
    add_paragraph(block, translate("blight-gain") + ": " + format_number_short(prestige_blight_gain(), 2), 14,
                  font_slot_bold, 0, rgb(255, 201, 208));
}

bool draw_prestige_question(int32_t event) {
    // Behind the dialog and in front of the HUD, over the whole virtual area.
    // Drawn first: text drawn before it would keep, around its letters, what
    // lay behind the picture (a parchment, the HUD) instead of the picture.
    const float hw = float(virtual_half_width), hh = float(virtual_half_height);
    reset_current_sprite();
    set_sprite_frame(ui_sprite("rebirth"), 0, false);
    // A larger z lies farther back, so 8.1 is just behind the dialog at 8. From this corner, twice
    // the half extents reach the opposite corner (hw, hh).
    current_sprite.position = {-hw, -hh, 8.1f};
    current_sprite.size = current_sprite.logical_size = {2 * hw, 2 * hh};
    draw_sprite_top_left();

    RichTextBlock block;
    build_prestige_question_text(block);
    // Read once before the dialog runs, so the info button below uses the same state even if a
    // choice has just popped the overlay.
    const bool interactive = top_is(OVERLAY_PRESTIGE_CONFIRM);
    DialogChoice result = dialog_choice_none;
    const bool consumed = draw_confirm_dialog(event, {240, 0, 8}, block, translate("break-it"), translate("not-yet"),
                                              &result, {.interactive = interactive, .hide_frame = true});
    // A consumed event alone is no decision: the result stays dialog_choice_none until one of the
    // two buttons is chosen.
    if (consumed && result == dialog_choice_back) {
        pop_top();
    } else if (consumed && result == dialog_choice_confirm) {
        // Popped before the prestige runs; popping afterwards would remove whatever that call had
        // left on top of the stack.
        pop_top();
        session_actions.perform_prestige();
    }
    // The formula explains the gain: its button stands at the end of the
    // gain line (the block's last), wherever the texts above leave that line.
    const TextRun& gain = block.paragraphs.back();
    // The text block is centred at (240, 23): a width of 260 and a height of 100 give left = 110
    // and bottom = -27. Nothing in this function measures the block, so its size is read only
    // after draw_confirm_dialog has handled it. If the dialog is moved, these two numbers must
    // move too.
    const float left = 240 - block.width / 2, bottom = 23 - block.height / 2;
    const Vec3 button{left + plain_text_advance(gain.text, gain.size, gain.slot) + 18, bottom + gain.baseline + 5, 8};
    draw_blight_formula_button(button, {20, 20}, interactive);
    return consumed;
}

bool layout_unlock_notice(UnlockNoticeLayout& layout) {
    const GameState& g = game_state;
    const auto& milestones = game_content.level_unlock_milestones;
    if (!overlay_stack_contains(g.ui.overlay_stack, OVERLAY_UNLOCK_NOTICE) || g.unlock_notices.empty()) return false;
    const int32_t front = g.unlock_notices.front();
    // The sign is tested before the cast, since a negative value would turn into a huge size_t.
    // The caller may read the layout only after a true result.
    if (front < 0 || size_t(front) >= milestones.size()) return false;
    const size_t i = size_t(front);

    layout.header = RichTextBlock{};
    layout.header.max_width = 500;
    add_paragraph(layout.header, translate("unlock-units-header"), 20, font_slot_bold, 0, rgb(242, 186, 56));
    std::string text = translate_with_argument("unlock-units-chance-draw", translate(milestone_key(i)));
    // The last milestone has no successor, so its text ends without the "next unlock" part.
    if (i + 1 < milestones.size())
        text += "\n\n" + format_positional(translate("unlock-units-next-unlock"),
                                           {std::to_string(milestones[i + 1].level), translate(milestone_key(i + 1))});
    layout.body = RichTextBlock{};
    layout.body.max_width = 500;
    add_paragraph(layout.body, std::move(text), 12, font_slot_italic, 0, rgb(255, 249, 209));
    measure_rich_text(layout.header);
    measure_rich_text(layout.body);
    // The picture beside the body needs 50 units even under a short text.
    const float m = std::max(layout.header.height + layout.body.height, layout.header.height + 50);
    // A header of 24 and a body of 30 give m = max(54, 74) = 74, and so a frame 178 high.
    layout.height = m + 104;
    layout.button = {0, 50 - layout.height / 2 + m - 38, 10.5f};
    return true;
}

bool draw_unlock_notice(int32_t event) {
    UnlockNoticeLayout layout;
    if (!layout_unlock_notice(layout)) return false;
    const float hh = layout.header.height, bh = layout.body.height, height = layout.height;
    constexpr float z = 10.5f;

    reset_current_sprite();
    set_sprite_frame_scaled(ui_sprite("ui-9slicer-window"), 0.05f);
    current_sprite.size = {550, height};
    current_sprite.position = {0, 50, z};
    draw_sprite();
    // The frame's top is at 50 + height / 2 and the text starts 25 below it. Blocks are placed by
    // their lower edge: with a height of 178, a header of 24 and a body of 30, the header sits at
    // y = 90 and the body right under it at y = 60.
    draw_rich_text(layout.header, {-250, height / 2 + 25 - hh, z});
    draw_rich_text(layout.body, {-150, height / 2 + 25 - hh - bh, z});

    // front() needs no further check, as layout_unlock_notice has returned true for this very
    // entry.
    const std::string& key = milestone_key(size_t(game_state.unlock_notices.front()));
    const SpriteAnimation& own = ui_sprite(key.c_str());
    reset_current_sprite();
    const SpriteAnimation& picture = own.frames.empty() ? ui_sprite("wip") : own;
    set_sprite_frame(picture, 0, false);
    // Twice its size, but never over the 100 units left of the body: the
    // unit pictures are card art, larger than an icon.
    const float longest = float(std::max(picture.width, picture.height));
    // A longest side of 40 is doubled, as 100 / 40 is above 2; a side of 200 is halved to fit. A
    // picture without a size takes the plain factor 2 instead of dividing by 0.
    const float scale = longest > 0 ? std::min(2.0f, 100.0f / longest) : 2.0f;
    scale_sprite(scale, scale);
    current_sprite.position = {-250, 0, z};
    draw_sprite_top_left();

    // Has to remain the last step: the callback may drop the queue entry that the layout and the
    // key describe.
    return draw_button(event, layout.button, {110, 32}, translate("continue"), dismiss_unlock_notice, nullptr,
                       {.enabled = top_is(OVERLAY_UNLOCK_NOTICE)});
}

void dismiss_unlock_notice(void*) {
    auto& queue = game_state.unlock_notices;
    if (!queue.empty()) {
        queue.erase(queue.begin());
        // With notices left the overlay stays in the stack, and the next draw lays out the new
        // front entry.
        if (!queue.empty()) return;
    }
    pop_top();
}
