/*
 * Runs and draws the skeleton king as a timed cycle: wait for a target ahead, pull, blast, rest.
 * update_skeleton_king counts down timers kept in the Unit and starts the stages by comparing
 * them, so nothing is remembered here between updates. start_implosion has to come first, because
 * it sets the attack_timer whose fall later triggers start_blast; blast then strikes through
 * king_blast_hit. The drawing reads the same timer, and the blast takes its geometry from the
 * scale of the picture, so what is seen and what is hit stay together.
 */
#include "battle/bosses/skeleton_king_boss.h"

#include <algorithm>
#include <string>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/bosses/boss_helpers.h"
#include "battle/combat/hits.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battle_sounds.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/named_effects.h"
#include "battle/presentation/unit_drawing.h"
#include "battle/units/target_choice.h"
#include "battle/units/units.h"
#include "platform/virtual_coords.h"
#include "state/game_state.h"

namespace {

constexpr float implosion_reach = 500;  // px in front (to the left) of the king
// The pull and the whole attack share one clock: 6.15 - 3.9975 = 2.1525 s are left when the pull
// ends, which is the blast threshold below. Changing either length means changing both thresholds
// too.
constexpr float implosion_seconds = 3.9975f;
constexpr float attack_seconds = 6.15f;
constexpr float rest_seconds = 7.0f;
// The blast begins when the attack timer crosses this (the pull has run its 3.9975 s).
constexpr float blast_start_above = 2.1525f;
// The same threshold as a double: 2.1525f widened has this value, so the float test before the
// step and this test after it meet without a gap.
constexpr double blast_start_at = 2.1524999141693115;

bool is_king(const Unit& unit) {
    const UnitDefinition& definition = unit_definition(unit);
    return definition.kind == unit_kind_skeleton_king && definition.own_behaviour;
}

const SpriteAnimation& attack_animation(const Unit& king) {
    return boss_animation(unit_definition(king).sprite_key, "-attack");
}

void spawn_implosion_streaks(b2Vec2 point) {
    EffectInstance streak = init_effect_instance();
    streak.animation = sprite_animation_named("vfx-implosion-streak");
    streak.position = {point.x, point.y, effect_depth};
    streak.lifetime = implosion_seconds;
    streak.seeking = true;
    // The spawn area scatters the streaks up to 400 px around the point, and the point itself is
    // what they seek, so they rush inward.
    streak.seek_target = streak.position;
    streak.seek_acceleration = 150;
    streak.colour.base.value = {1, 1, 0.2f, 1};
    streak.update_function = update_streak_effect;
    EffectEmitter streaks = init_effect_emitter();
    streaks.instance = streak;
    streaks.max_count = 799;
    // 799 streaks 0.005 s apart take 3.995 s, so the supply runs out just as the pull ends.
    streaks.interval = 0.005;
    streaks.spawn_area_kind = SpawnArea::ellipse;
    streaks.spawn_area[0] = streaks.spawn_area[1] = -400;
    streaks.spawn_area[2] = streaks.spawn_area[3] = 400;
    add_effect_emitter(game_state.battle_effects, streaks);
}

void start_implosion(Unit& king, int64_t target_id) {
    king.target_id = target_id;
    // Timer and period are set together because the drawing takes the attack's progress from their
    // ratio.
    king.attack_timer = king.attack_period = attack_seconds;
    king.king_attacking = true;
    king.implosion_timer = implosion_seconds;
    const float scale = king_screen_scale(attack_animation(king));
    king.implosion_point[0] = king.x - 240;
    king.implosion_point[1] = king.y - 40 * scale;
    spawn_implosion_streaks({king.implosion_point[0], king.implosion_point[1]});
    const uint32_t r = next_raw_draw() & 3;
    static const double volumes[4] = {0.4, 0.4, 0.3, 0.4};
    play_sound(sound_id_of("skeleton_charge", int32_t(r)), sound_group_battlefield, volumes[r],
               stereo_pan_for_x(king.x));
}

void start_blast(Unit& king) {
    play_sound(sound_id_of("beam_short", 0), sound_group_battlefield, 0.4, stereo_pan_for_x(king.x));
    king.implosion_timer = 0;
    king.king_blast_timer = 2;
    start_camera_shake(game_state.ui.camera_shake, 2.0, 8.0, 20.0 / 3.0);
}

void blast(Unit& king) {
    // The band is measured in the scale of the drawn figure: at scale 2 it starts at x + 40, y -
    // 80 and runs 1600 px to the left.
    const float e = king_screen_scale(attack_animation(king));
    const b2Vec2 from{king.x + 20 * e, king.y - 40 * e};
    query_battle_units_along(from, from - b2Vec2{800 * e, 0}, 20 * e, king_blast_hit, &king);
    king.king_blast_tick = 0.1f;
}

}  // namespace

void update_skeleton_king(Unit& unit, double dt) {
    const float step = float(dt);
    unit.implosion_timer -= step;
    unit.king_blast_timer -= step;
    unit.king_blast_tick -= step;
    const double old = unit.attack_timer;
    unit.attack_timer -= step;
    // A fallen king's body still lies on the field, but it neither pulls nor strikes.
    if (!unit_is_live(unit)) {
        unit.implosion_timer = 0;
        unit.king_blast_timer = 0;
        return;
    }
    if (unit.attack_timer <= 0) {
        if (unit.king_attacking) {
            unit.target_id = 0;
            unit.attack_timer = rest_seconds;
            unit.king_attacking = false;
            unit.implosion_timer = 0;
        } else {
            const int64_t id =
                nearest_unit_weighted({unit.x, unit.y}, unit.id, game_state.battle_units, opposite_side_mask(unit));
            const Unit* target = find_battle_unit(id);
            // Only in front: a target to the right would leave the blast band empty.
            const float ahead = target ? unit.x - target->x : -1;
            if (ahead >= 0 && ahead < implosion_reach) start_implosion(unit, id);
        }
    }
    // True only in the update that steps across the threshold. When an attack has just started
    // above, old is still zero or less, so the new attack cannot set this off at once.
    if (unit.king_attacking && float(old) > blast_start_above && unit.attack_timer <= blast_start_at)
        start_blast(unit);
    // The tick has run below zero during the pull, so the first hit falls in the update that
    // starts the blast. It is reset, not added to, so one update gives at most one hit: steps of
    // 0.04 s space the hits 0.12 s apart.
    if (unit.king_blast_timer > 0 && unit.king_blast_tick <= 0) blast(unit);
}

bool king_blast_hit(Unit& victim, void* context) {
    Unit* king = static_cast<Unit*>(context);
    if (!king) return false;
    if (victim.id == 0 || !unit_is_live(victim) || !unit_matches_mask(victim, opposite_side_mask(*king))) return true;
    const HitRecord hit = make_hit_record(*king);
    apply_hit_record(victim, hit, hit.damage, hit.chain_hops);
    return true;
}

float king_screen_scale(const SpriteAnimation& animation) {
    const VirtualRect visible = visible_virtual_rect();
    const float zoom = game_state.zoom;
    float scale = 0;
    // The larger ratio wins, so both sides are covered: at zoom 1, a 960 x 312 animation on a 1920
    // x 1080 view needs 2 for the width and 1248 / 312 = 4 for the height, and gets 4.
    if (animation.width > 0) scale = std::max(scale, zoom * visible.w / float(animation.width));
    if (animation.height > 0) scale = std::max(scale, (zoom * visible.h + 168) / float(animation.height));
    return animation.width > 0 || animation.height > 0 ? scale : 1.0f;
}

void draw_skeleton_king(const Unit& unit) {
    if (!is_king(unit)) return;
    const std::string& key = unit_definition(unit).sprite_key;
    const SpriteAnimation& animation = boss_animation(key, unit.king_attacking ? "-attack" : "-idle");
    // Stretches the animation over the attack: with 2.1525 of 6.15 s left, t stands at 65 % of it,
    // the moment the blast begins.
    const double t = unit.king_attacking && unit.attack_period > 0
                         ? (1 - unit.attack_timer / unit.attack_period) * animation_seconds(animation)
                         : double(unit.king_idle_time);
    draw_boss_frame(unit, animation, t, true, {unit.home_x - 440, unit.home_y - 66}, 122, 0,
                    king_screen_scale(animation));
    draw_hp_bar(unit, 1.0f, 1.0f, 3.0f, 1.5f, 70.0f);
}
