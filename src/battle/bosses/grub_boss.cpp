/*
 * Runs a boss that bites targets close in front of it and throws potions at the others, while its
 * body swings a little around a fixed anchor. update_grub_attacks counts the attack timer down,
 * picks target and attack through choose_attack, and calls bite or throw_grub_potion when the
 * timer passes the strike time. pivot_grub steers the physics body and copies its position and
 * angle into the unit, where the attacks and draw_grub read them. Neither update function checks
 * the unit's kind, so the caller has to pass a grub; draw_grub checks for itself.
 */
#include "battle/bosses/grub_boss.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/bosses/boss_helpers.h"
#include "battle/combat/hits.h"
#include "battle/combat/projectile_attacks.h"
#include "battle/combat/projectiles.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battle_sounds.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/unit_drawing.h"
#include "battle/units/target_choice.h"
#include "battle/units/unit_movement.h"
#include "battle/units/units.h"
#include "state/game_state.h"

namespace {

constexpr float pi = 3.14159265358979f;
constexpr int32_t grub_bite = 0, grub_potion = 1, grub_no_attack = 2;
// Period (s) and strike fraction of the bite and the potion throw.
constexpr float attack_periods[2] = {1.0f, 0.9f};
constexpr float strike_fraction = 0.4f;
constexpr float bite_reach = 270;  // px to the left of the grub

bool is_grub(const Unit& unit) {
    const UnitDefinition& definition = unit_definition(unit);
    return definition.kind == unit_kind_grub && definition.own_behaviour;
}

// This is time left, not time passed: the bite strikes with 0.4 s to go, 0.6 s after its start,
// and the potion with 0.36 s to go, after 0.54 s.
double strike_time(int32_t attack) { return double(strike_fraction * attack_periods[attack]); }

// A target in front (to the left) within the reach is bitten; any other,
// including one to the right of the grub, gets a potion.
int32_t attack_for(const Unit& grub, const Unit& target) {
    // Only x counts. For a grub at x 900, a target at 700 is 200 ahead and is bitten; one at 630
    // is exactly 270 ahead and gets a potion, as does one at 950.
    const float ahead = grub.x - target.x;
    return ahead >= 0 && ahead < bite_reach ? grub_bite : grub_potion;
}

void choose_attack(Unit& grub) {
    grub.target_id = 0;
    grub.grub_attack = grub_no_attack;
    const int64_t id =
        nearest_unit_weighted({grub.x, grub.y}, grub.id, game_state.battle_units, opposite_side_mask(grub));
    const Unit* target = find_battle_unit(id);
    // The timer is left as it is, so the next search comes once it has run out, and from then on
    // each tick until a target turns up.
    if (!target) return;
    grub.target_id = id;
    grub.grub_attack = attack_for(grub, *target);
    grub.attack_period = grub.attack_timer = attack_periods[grub.grub_attack];
}

void bite(Unit& grub, Unit& target) {
    // The chosen target is hit directly, wherever it stands by now. The circle around the mouth
    // then catches its neighbours, and bitten_id keeps the target from being hit twice.
    grub_bite_hit(grub, target);
    const b2Vec2 mouth = b2Vec2{grub.x, grub.y} + 120.0f * b2Vec2{std::cos(grub.angle), std::sin(grub.angle)};
    GrubBiteContext context{&grub, target.id};
    query_battle_units_around(mouth, 100, grub_bite_area_hit, &context);
    play_sound(sound_id_of("grub_attack", 0), sound_group_battlefield, 1.0, stereo_pan_for_x(grub.x));
}

}  // namespace

void update_grub_attacks(Unit& unit, double dt) {
    // A dead grub's body still lies on the field, but it attacks no more.
    if (!unit_is_live(unit)) return;
    const double old = unit.attack_timer;
    unit.attack_timer -= float(dt);
    const Unit* target = find_battle_unit(unit.target_id);
    const bool live = target && unit_is_live(*target);
    // The attack has yet to strike. Losing the target in this phase starts a new choice at once,
    // whereas after the strike the attack plays out to its end.
    const bool pending = unit.grub_attack < grub_no_attack && old > strike_time(unit.grub_attack);
    if (unit.attack_timer <= 0 || (pending && !live)) choose_attack(unit);
    if (unit.grub_attack == grub_no_attack) return;
    const double at = strike_time(unit.grub_attack);
    // A freshly chosen attack has its full period on the timer, which is above its strike time, so
    // it cannot strike in the tick that chose it.
    if (!(old > at && at >= unit.attack_timer)) return;
    Unit* victim = find_battle_unit(unit.target_id);
    if (!victim) return;
    if (unit.grub_attack == grub_bite)
        bite(unit, *victim);
    else
        throw_grub_potion(unit, *victim);
}

void pivot_grub(Unit& unit, b2Vec2 to_target, double dt) {
    if (!b2Body_IsValid(unit.body)) return;
    // A tick without time counts as one 60 Hz frame, as the physics step does.
    const float step = float(usable_dt(dt));
    const float anchor_offset = 0.5f * unit_definition(unit).capsule_centres[2];  // px behind the head
    const b2Transform transform = b2Body_GetTransform(unit.body);
    const b2Vec2 p = transform.p;
    // The anchor is the point of the body that stays in place while the head swings.
    const b2Vec2 anchor = p + rotate_vector({anchor_offset / pixels_per_metre, 0}, b2Rot_GetAngle(transform.q));

    // The swing is measured from facing left and held within 0.2 rad. A target at (-100, -50) lies
    // 0.46 rad off, so the grub aims only 0.2 rad that way.
    const float swing = std::clamp(wrap_angle(std::atan2(to_target.y, to_target.x) - pi), -0.2f, 0.2f);
    const float turn = wrap_angle(pi + swing - unit.angle);
    // The remaining angle serves as the speed in rad/s, so the turn slows as it nears its goal; a
    // 60 Hz tick closes about a sixtieth of it.
    b2Body_SetAngularVelocity(unit.body, turn);

    const b2Vec2 goal = b2Vec2{unit.home_x, unit.home_y} + rotate_vector({anchor_offset, 0}, unit.home_angle);
    // The first term of each component brings the anchor to its goal in one step. The second
    // cancels the drift that the turn gives it: at 0.2 rad/s, an anchor 3 m along x from the
    // body's position would move 0.6 m/s in y, so 0.6 is taken off.
    const b2Vec2 velocity{(goal.x / pixels_per_metre - anchor.x) / step + turn * (anchor.y - p.y),
                          (goal.y / pixels_per_metre - anchor.y) / step - turn * (anchor.x - p.x)};
    b2Body_SetLinearVelocity(unit.body, cap_unit_velocity(velocity));

    // Setting velocities moves nothing until the physics step, so the unit receives the pose left
    // by the last step.
    const b2Transform now = b2Body_GetTransform(unit.body);
    unit.x = now.p.x * pixels_per_metre;
    unit.y = now.p.y * pixels_per_metre;
    unit.angle = b2Rot_GetAngle(now.q);
}

void grub_bite_hit(Unit& grub, Unit& victim) {
    const float push = 1500;
    // The target and its neighbours take the same hit: an attack damage of 100 gives 45 each, with
    // the push along the facing.
    apply_hit_to_unit(victim, {.damage = 0.45 * grub.attributes[attribute_damage].value,
                               .knockback = {push * std::cos(grub.angle), push * std::sin(grub.angle)},
                               .knocked = true,
                               .attacker_id = grub.id,
                               .attacker_card_id = grub.source_card_id});
}

bool grub_bite_area_hit(Unit& victim, void* context) {
    const auto* bite = static_cast<const GrubBiteContext*>(context);
    if (!bite || !bite->grub) return false;
    if (victim.id == bite->bitten_id || victim.id == 0 || !unit_is_live(victim) ||
        !is_player_side_tags(unit_tags(victim)))
        return true;
    grub_bite_hit(*bite->grub, victim);
    return true;
}

void throw_grub_potion(Unit& grub, const Unit& target) {
    Projectile p;
    init_projectile(p);
    p.speed = 200;
    p.impact_sound = sound_id_of("goo_splat", 0);
    static const double spit_volumes[2] = {2.0, 1.9};
    play_family_variant("grub_spit", 2, spit_volumes, grub.x, 0.09);
    p.hit.attacker_id = grub.id;
    p.hit.attacker_card_id = grub.source_card_id;
    // An attack damage of 100 gives a potion hit of 23.
    p.hit.damage = 0.23 * grub.attributes[attribute_damage].value;
    const uint32_t tags = unit_tags(grub);
    p.hit.side = side_of_tags(tags);
    p.pierce = 1;
    p.hit_radius_start = p.hit_radius_end = 50;
    p.splash_radius = 110;
    const float green[4] = {62 / 255.0f, 238 / 255.0f, 74 / 255.0f, 1};
    std::copy(std::begin(green), std::end(green), p.colour);

    // The aim starts at the target's present position and moves to the meeting point only if the
    // target has a valid body and intercept_point finds one. The speed must be set before this, as
    // the meeting point depends on it.
    Vec2 aim{target.x, target.y};
    if (b2Body_IsValid(target.body)) {
        const b2Vec2 v = b2Body_GetLinearVelocity(target.body) * pixels_per_metre;
        Vec2 meet;
        if (intercept_point({grub.x, grub.y}, {target.x, target.y}, {v.x, v.y}, p.speed, meet)) aim = meet;
    }
    p.flight_animation = find_battle_animation("vfx-potion-projectile-action");
    p.impact_animation = find_battle_animation("vfx-potion-impact-start-top");
    p.position[0] = p.start_point[0] = grub.x;
    p.position[1] = p.start_point[1] = grub.y;
    p.target_point[0] = aim.x;
    p.target_point[1] = aim.y;
    game_state.projectiles.push_back(std::move(p));
}

void draw_grub(const Unit& unit) {
    if (!is_grub(unit)) return;
    const std::string& key = unit_definition(unit).sprite_key;
    const bool attacking = unit.grub_attack < grub_no_attack;
    const SpriteAnimation& animation = boss_animation(key, attacking ? "-attack" : "-idle");
    // Bite and throw share one animation, stretched to the period of each: 0.45 s left of a 0.9 s
    // throw shows its middle.
    const double t = attacking && unit.attack_period > 0
                         ? (1 - unit.attack_timer / unit.attack_period) * animation_seconds(animation)
                         : double(unit.grub_idle_time);
    const float turn = unit.angle - pi;
    const b2Vec2 centre = b2Vec2{unit.x, unit.y} + rotate_vector({-120, -50}, turn);
    draw_boss_frame(unit, animation, t, true, centre, 122, turn);
    draw_hp_bar(unit, 1.0f, 1.0f, 3.0f, 1.5f, 70.0f);
}
