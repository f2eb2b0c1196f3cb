/*
 * Draws a mission session's screens straight from game_state and lets their buttons change it. The
 * drawing functions that take an event return true as soon as a widget consumes it, so nothing
 * more is drawn from state that a callback may have changed. Reward clicks only set bits in
 * mission_reward_choice; return_to_battlefront later turns those bits, and the card id in
 * mission_reward_value, into a RewardCarry. Both ways of leaving save the current game before
 * starting a session on the same slot.
 */
#include "ui/missions/mission_screens.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/app.h"
#include "platform/localisation.h"
#include "platform/mouse_state.h"
#include "platform/random.h"
#include "platform/strings.h"
#include "platform/virtual_coords.h"
#include "progression/save_slots.h"
#include "progression/session_actions.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "render/rich_text.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"
#include "ui/cards/card_face.h"
#include "ui/missions/mission_hand_deal.h"
#include "ui/ui_root.h"

namespace {

// The start button needs exactly this many picks, and its label shows the number as the goal.
constexpr size_t mission_pick_count = 12;
// Smaller depths lie nearer the viewer, so HUD pieces at 12 stay behind the picker's cards at 9.
constexpr float hud_depth = 12;
// The rewards window lies in front of the hand (whose fan and lifted cards
// take the depths from 9 down to about 8.8), and the preview's cards in
// front of the window they open from.
constexpr float rewards_depth = 8.5f;
constexpr float preview_depth = 8.4f;

// Open means anywhere in the stack. A rewards window beneath the card preview is therefore open
// but not on top: it is still drawn, with its buttons disabled.
bool mission_overlay_open(OverlayId id) { return overlay_stack_contains(game_state.ui.overlay_stack, id); }

bool mission_overlay_on_top(OverlayId id) {
    const auto& stack = game_state.ui.overlay_stack;
    // The empty test must come first, because back() on an empty vector is undefined.
    return !stack.empty() && stack.back() == id;
}

// The corner of the k-th card of a six-wide grid of 150 x 200 cells.
Vec2 grid_card_corner(size_t k, float row_y) {
    const SpriteAnimation& card = ui_sprite("card-unit-common");
    // Column centres run from -375 (k % 6 == 0) to 375 (k % 6 == 5), symmetric about x = 0. Half
    // the common unit card's size then turns the cell's centre into its lower-left corner.
    return {(float(k % 6) - 2.5f) * 150 - float(card.width) / 2, row_y - float(card.height) / 2};
}

}  // namespace

bool draw_mission_picker(int32_t event) {
    GameState& g = game_state;
    if (g.mission_phase != MissionPhase::choosing) return false;
    for (size_t i = 0; i < g.mission_card_pool.size(); ++i) {
        // The integer division i / 6 gives the row: cards 0 to 5 are centred at y = 100 and cards
        // 6 to 11 at y = -100.
        const Vec2 corner = grid_card_corner(i, 100 - 200 * float(i / 6));
        const float position[3] = {corner.x, corner.y, 9};
        // The pool index goes along as the pick index; deal_mission_hand later reads
        // mission_card_ids as indexes into this same pool.
        if (draw_card_face(event, g.mission_card_pool[i], no_offer_index, int64_t(i), position, 1, 0.9f,
                                   context_mission_picker, false))
            return true;
    }
    const std::string label = translate("start") + " " + std::to_string(g.mission_card_ids.size()) + "/" +
                              std::to_string(mission_pick_count);
    // Eleven picks or thirteen leave the button disabled, and so does any open overlay, even with
    // the count right.
    const bool enabled = g.ui.overlay_stack.empty() && g.mission_card_ids.size() == mission_pick_count;
    return draw_button(event, {0, -220, 8}, {60, 40}, label, deal_mission_hand, nullptr,
                       {.enabled = enabled, .glyph_limit = 6});
}

bool draw_mission_power_orb() {
    const GameState& g = game_state;
    const SpriteAnimation& empty = ui_sprite("missions-orb-empty");
    const SpriteAnimation& full = ui_sprite("missions-orb-full");
    const float half_w = float(virtual_half_width), half_h = float(virtual_half_height);
    const Vec3 corner = {half_w - float(full.width), -half_h, hud_depth};

    reset_current_sprite();
    set_sprite_frame(empty, 0, false);
    current_sprite.position = corner;
    draw_sprite_top_left();

    // The orb fills from the bottom with the power left; an orb of no
    // capacity shows empty.
    const double share = g.mission_power_max > 0 ? double(g.mission_power) / double(g.mission_power_max) : 0.0;
    // Only the lower part of the full orb passes the clip: 30 power of 120 gives a share of 0.25,
    // a quarter of the height. The clamp keeps power above the maximum from enlarging the
    // rectangle and negative power from inverting it. The pop below must match this push, or later
    // drawing stays clipped.
    push_clip_rect({corner.x, corner.y, float(full.width), float(full.height) * float(std::clamp(share, 0.0, 1.0))});
    reset_current_sprite();
    set_sprite_frame(full, 0, false);
    current_sprite.position = corner;
    draw_sprite_top_left();
    pop_clip_rect();

    RichTextBlock number;
    make_text_run(number, std::to_string(g.mission_power), 30);
    number.paragraphs[0].slot = font_slot_bold;
    // Measuring comes before drawing because the position below uses the block's height.
    measure_rich_text(number);
    draw_rich_text(number, {half_w - 75, 80 - half_h - number.height, hud_depth});
    return false;
}

bool enshrining_offered() {
    // A local copy feeds the generator, so the session's own seed stays as it is however many
    // frames ask. The sum is unsigned and wraps past 2^32 without undefined behaviour.
    uint32_t seed = uint32_t(game_state.session_seed) + 1927502938u;
    return seeded_random_unit(seed) < 0.05;
}

bool draw_reward_button(int32_t event, Vec3 centre, Vec2 size, std::string_view label, std::string_view tooltip,
                        bool enabled, ButtonCallback callback) {
    // The button goes first: after a click its callback has run, so the tooltip is skipped for
    // that frame.
    if (draw_button(event, centre, size, label, callback, nullptr, {.enabled = enabled})) return true;
    if (!enabled || tooltip.empty() || !mouse_in_client) return false;
    const float mx = float(window_to_virtual_x(mouse_x)), my = float(window_to_virtual_y(mouse_y));
    // The rectangle is built around the centre with its edges included: the blight button at (0,
    // 0), sized 200 x 32, is hovered from x = -100 to 100 and y = -16 to 16. The mouse was
    // converted to virtual units above to match.
    if (mx < centre.x - size.x / 2 || mx > centre.x + size.x / 2 || my < centre.y - size.y / 2 ||
        my > centre.y + size.y / 2)
        return false;
    RichTextBlock block;
    make_text_run(block, tooltip, 10);
    block.max_width = 200;
    block.paragraphs[0].slot = font_slot_italic;
    draw_tooltip_box(block, {centre.x - size.x / 2, centre.y, centre.z}, tooltip_left, false);
    return false;
}

bool draw_rewards_screen(int32_t event) {
    GameState& g = game_state;
    if (!mission_overlay_open(OVERLAY_MISSION_REWARDS)) return false;
    const bool enabled = mission_overlay_on_top(OVERLAY_MISSION_REWARDS);
    draw_centred_panel(ui_sprite("ui-9slicer-window"), 0.05f, {0, 0, rewards_depth}, {300, 400});

    RichTextBlock title;
    make_text_run(title, translate("rewards"), 24);
    title.max_width = 300;
    title.paragraphs[0].slot = font_slot_bold;
    title.paragraphs[0].alignment = 1;
    measure_rich_text(title);
    draw_rich_text(title, {-150, 170 - title.height, rewards_depth});

    const int32_t taken = g.ui.mission_reward_choice;
    const Vec2 size = {200, 32};
    // A taken reward's button disappears: with gold (1) and blight (2) taken, the choice is 3 and
    // both tests fail. The copy in taken cannot go stale, since a consumed click returns at once.
    if (!(taken & mission_reward_gold) &&
        draw_reward_button(event, {0, 35, rewards_depth}, size,
                           translate_with_argument("gold-reward", format_number_short(g.mission_gold_reward, 2)), "",
                           enabled, take_gold_reward))
        return true;
    if (!(taken & mission_reward_blight) &&
        draw_reward_button(event, {0, 0, rewards_depth}, size,
                           translate_with_argument("blight-reward", format_number_short(g.mission_blight_reward, 2)),
                           translate("blight-reward-tooltip"), enabled, take_blight_reward))
        return true;
    if (!(taken & mission_reward_enshrining) && enshrining_offered() &&
        draw_reward_button(event, {0, -35, rewards_depth}, size, translate("enshrining"),
                           translate("enshrining-reward-tooltip"), enabled, open_enshrining_preview))
        return true;

    // A click may leave the mission, which replaces the whole game state:
    // nothing of it is read after the button.
    const bool nothing_taken = taken == 0;
    return draw_button(event, {300, -150, rewards_depth}, size,
                       translate(nothing_taken ? "skip-reward" : "return-to-battlefront"),
                       nothing_taken ? skip_mission_reward : return_to_battlefront, nullptr, {.enabled = enabled});
}

void take_gold_reward(void*) { game_state.ui.mission_reward_choice |= mission_reward_gold; }

void take_blight_reward(void*) { game_state.ui.mission_reward_choice |= mission_reward_blight; }

void open_enshrining_preview(void*) {
    game_state.ui.overlay_stack.push_back(OVERLAY_CARD_PREVIEW);
    // The bit is set when the preview opens, not when a card is chosen, so return_to_battlefront
    // must also cope with no card stored.
    game_state.ui.mission_reward_choice |= mission_reward_enshrining;
}

void return_to_battlefront(void*) {
    const GameState& g = game_state;
    const int32_t taken = g.ui.mission_reward_choice;
    RewardCarry reward;
    reward.apply = true;
    // Only marked rewards are carried: a choice of 1 gives the full gold and 0 blight.
    reward.gold = (taken & mission_reward_gold) ? g.mission_gold_reward : 0;
    reward.blight = (taken & mission_reward_blight) ? g.mission_blight_reward : 0;
    // The preview stored a card id; a card no longer in the warband gives nothing.
    if (auto found = g.warband.find(g.ui.mission_reward_value); g.ui.mission_reward_value != 0 && found != g.warband.end()) {
        reward.enshrine = true;
        reward.card = found->second;
        // Only the copy loses its id; the warband's entry keeps its own.
        reward.card.id = 0;
    }
    // The slot is copied out and the game saved before start_session, which replaces the state
    // that g refers to. Saving afterwards would write the new session instead of this one.
    const int32_t slot = int32_t(g.save_slot);
    save_current_game();
    session_actions.start_session(slot, {.reward = reward});
}

void skip_mission_reward(void*) {
    const int32_t slot = int32_t(game_state.save_slot);
    save_current_game();
    // The empty options carry no reward, unlike the call in return_to_battlefront.
    session_actions.start_session(slot, {});
}

bool draw_card_preview_overlay(int32_t event) {
    GameState& g = game_state;
    if (!mission_overlay_open(OVERLAY_CARD_PREVIEW)) return false;
    size_t k = 0;
    for (const auto& [id, card] : g.warband) {
        // Later rows lie higher.
        const Vec2 corner = grid_card_corner(k, (float(k / 6) - 0.5f) * 200);
        const float position[3] = {corner.x, corner.y, preview_depth};
        // Returning at once also ends the walk over the warband, so its iterator is not used after
        // a click has been handled.
        if (draw_card_face(event, card, no_offer_index, no_pick_index, position, 1, 1, context_card_preview,
                                   false))
            return true;
        ++k;
    }
    return false;
}

bool draw_mission_level_panel() {
    const SpriteAnimation& button = ui_sprite("button24-normal");
    // Measured inwards from the view's upper right corner, leaving room for a 24-type button and
    // its margin of 11.
    const float x = float(virtual_half_width) - float(button.width) - 11 - 80;
    const float y = float(virtual_half_height) - float(button.height) - 11 + 5;
    draw_centred_panel(ui_sprite("ui-9slicer-window"), 0.05f, {x, y + 4, hud_depth}, {100, 50});
    const std::string text = translate("level") + " " + std::to_string(game_state.current_level) + "/20";
    draw_plain_text({x, y, hud_depth}, 14, {1, 1, 1, 0.85f}, text,
                    {.centred = true, .lowered = true, .slot = font_slot_bold});
    return false;
}
