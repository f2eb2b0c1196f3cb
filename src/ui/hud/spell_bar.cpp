/*
 * Draws a button for each unlocked spell and casts on a left release over it, all in one loop over
 * the fixed slots. Each pass reuses the shared current_sprite for the icon and then for the frame,
 * so whatever is needed from the icon is read before the reset. A consumed event returns from
 * inside the loop, and the slots after it are skipped for that call.
 */
#include "ui/hud/spell_bar.h"

#include <string>

#include "abilities/spells.h"
#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/presentation/battle_effects.h"
#include "content/game_content.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "render/current_sprite.h"
#include "render/rich_text.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

bool draw_spell_bar(int32_t event) {
    GameState& g = game_state;
    static const Mat4 identity = mat4_identity();
    for (int32_t i = 0; i < spell_slot_count; ++i) {
        const SpellDefinition& spell = game_content.spell_definitions[size_t(i)];
        if (!spell_unlocked(spell)) continue;
        const float timer = g.spell_cooldown_timers[i];
        // The timer counts up towards the cooldown: with a cooldown of 12, a timer of 3 is still
        // cooling and 12 is ready.
        const bool cooling = spell.cooldown > timer;
        // Slots stand at x = -59, -6, 47 and so on. The place depends on the slot, so a locked
        // spell leaves its gap.
        const float x = float(53 * i - 59), y = -137;

        reset_current_sprite();
        const SpriteAnimation* icon = &find_battle_animation(spell.key);
        if (spell.key.empty() || icon->frames.empty()) icon = &find_battle_animation("wip");
        set_sprite_first_frame(*icon);
        current_sprite.position = {x, y, 12};
        draw_sprite();

        // The shade follows the trimmed picture, not the nominal position, and must be taken
        // before the next reset.
        const Vec3 centre{x + current_sprite.trim_offset.x, y + current_sprite.trim_offset.y, 12};
        const Vec2 half = current_sprite.size;
        const Colour shade{0, 0, 0, 0.75f};
        const char* frame = "spell-frame-normal";
        if (g.pending_spell_slot == i) {
            // The pending slot is shaded in full, whatever its timer says; the other slots get a
            // share of timer / cooldown, 0.25 for 3 of 12.
            emit_quad(centre, half, shade, white_texel, 0);
            if (cooling) frame = "spell-frame-disabled";
        } else if (cooling && spell.cooldown != 0) {
            emit_partial_quad(centre, half, shade, white_texel, timer / spell.cooldown);
            frame = "spell-frame-disabled";
        }

        reset_current_sprite();
        set_sprite_first_frame(ui_sprite(frame));
        current_sprite.position = {x, y, 12};
        const bool hovered = g.ui.overlay_stack.empty() && mouse_over_sprite(-8, -8, identity);
        if (hovered) {
            if (event == ui_left_down) {
                play_sound(sound_id_of("click", 0), sound_group_interface, 1.0, 0);
                return true;
            }
            if (event == ui_left_up) {
                cast_spell_slot(i);
                return true;
            }
            set_sprite_first_frame(ui_sprite(left_button_down ? "spell-frame-active" : "spell-frame-hover"));
            current_sprite.position = {x, y, 12};
        }
        draw_sprite();

        if (hovered) {
            RichTextBlock tooltip;
            make_text_run(tooltip, translate(spell.key + "-description"), 10);
            draw_tooltip_box(tooltip, {x, -117, 12}, tooltip_above, false);
        }
        // Relies on the spell actions being numbered consecutively in slot order.
        draw_key_hint(ACTION_SPELL_1 + i, {x + 7, -156, 12}, 1.0f, false);
    }
    return false;
}
