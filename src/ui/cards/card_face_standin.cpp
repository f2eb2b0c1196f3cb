/*
 * Draws a card as a plain plate with a picture and its definition number, and carries out the
 * click of its context. The overlay stack gates each context: the card view and the picker answer
 * the mouse only with no overlay, the preview only when it is on top. A press or release over a
 * live picker or preview card returns before anything is drawn; otherwise each sprite is set up in
 * the shared current_sprite and drawn in turn.
 */
#include "ui/cards/card_face_standin.h"

#include "battle/game_state.h"
#include "platform/input.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "ui/ui_root.h"
#include "ui/widgets.h"

Vec2 card_frame_size() {
    const SpriteAnimation& frame = ui_sprite("card-unit-common");
    // Either side being zero counts as no frame, so a missing sprite does not leave the card with
    // an empty hit area.
    if (frame.width != 0 && frame.height != 0) return {float(frame.width), float(frame.height)};
    return {128, 176};  // the card layout's own size until the frame sprites exist
}

bool draw_card_face_standin(int32_t event, const Card& card, int32_t, int64_t pick_index, const float* position,
                            float scale, float alpha, int32_t context, bool) {
    GameState& g = game_state;
    const auto& stack = g.ui.overlay_stack;
    const bool view = context == standin_context_card_view && stack.empty();
    const bool picker = context == standin_context_mission_picker && stack.empty();
    const bool preview = context == standin_context_card_preview && !stack.empty() && stack.back() == OVERLAY_CARD_PREVIEW;
    const Vec2 size = card_frame_size();
    const Vec3 corner = {position[0], position[1], position[2]};
    const bool over = mouse_in_rect({corner.x, corner.y}, {size.x * scale, size.y * scale});

    Colour colour = {1, 1, 1, alpha};
    if ((picker || preview) && over) {
        if (event == ui_left_down) {
            play_click_sound();
            return true;
        }
        if (event == ui_left_up) {
            if (preview) {
                g.ui.mission_reward_value = card.id;
                if (!g.ui.overlay_stack.empty()) g.ui.overlay_stack.pop_back();
            } else if (pick_index != -1) {
                // Toggles the pick: erase returns 0 when the index was absent, and only then is it
                // inserted.
                if (!g.mission_card_ids.erase(pick_index)) g.mission_card_ids.insert(pick_index);
            }
            return true;
        }
        // Alpha is set to 1 as well, so a faded card's plate and picture turn opaque under the
        // mouse.
        const float lit = left_button_down ? 1.125f : 1.25f;
        colour = {lit, lit, lit, 1};
    }
    // Tests the context and not `picker`, so picked cards stay bright under an overlay. The factor
    // multiplies the hover's: 1.25 * 1.8 gives 2.25.
    if (context == standin_context_mission_picker && g.mission_card_ids.count(pick_index)) {
        colour.r *= 1.8f, colour.g *= 1.8f, colour.b *= 1.8f;
    }
    const Vec2 half = {size.x * scale / 2, size.y * scale / 2};
    reset_current_sprite();
    set_sprite_frame_scaled(ui_sprite("ui-9slicer-window"), 0.1f);
    current_sprite.size = {size.x * scale, size.y * scale};
    current_sprite.position = {corner.x + half.x, corner.y + half.y, corner.z + 0.01f};
    current_sprite.colour = {0.55f * colour.r, 0.45f * colour.g, 0.35f * colour.b, colour.a};
    draw_sprite();
    reset_current_sprite();
    set_sprite_first_frame(ui_sprite("wip"));
    scale_sprite(scale, scale);
    current_sprite.position = {corner.x + half.x, corner.y + 121 * scale, corner.z + 0.02f};
    current_sprite.colour = colour;
    draw_sprite();
    draw_plain_text({corner.x + half.x, corner.y + 60 * scale, corner.z}, 10 * scale, {1, 1, 1, alpha},
                    std::to_string(card.definition), true, true, nullptr, 0, 1);
    return event == ui_left_down && view && over;
}
