/*
 * Delivers strikes without a projectile. perform_instant_attack sends a juggernaut to detonate and
 * lets other units strike the target and then, if their definition has a splash radius, blast the
 * area around it. Both ways lead to area_blast, which gathers unit ids with one physics query and
 * calls strike_target for them, so a splash victim gets its own rolls, beam and flash. Hits can
 * kill or split units, so ids and copied positions are carried across them and units are looked up
 * again.
 */
#include "battle/combat/instant_strikes.h"

#include <vector>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/collision_categories.h"
#include "battle/combat/hits.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battle_sounds.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/named_effects.h"
#include "battle/units/status_effects.h"
#include "battle/units/targeting.h"
#include "battle/units/totem_event_queue.h"
#include "battle/units/units.h"
#include "platform/random.h"
#include "state/game_state.h"
#include "state/run_mode.h"

namespace {

constexpr Colour white{1, 1, 1, 1};
constexpr Colour red{1, 0, 0, 1};

// The validity test must come first: asking an invalid body whether it is enabled is an error in
// Box2D.
bool body_usable(b2BodyId body) { return b2Body_IsValid(body) && b2Body_IsEnabled(body); }

void spawn_beam(const Unit& attacker, const UnitDefinition& definition, const Unit& target, Colour colour) {
    spawn_line_effect(game_state.battle_effects, {attacker.x, attacker.y}, attacker.angle,
                      {definition.beam_origin[0], definition.beam_origin[1]}, definition.beam_effect,
                      {target.x, target.y}, colour);
}

// The second argument is built from variant 0 whichever variant plays, so the variants of one
// entry are throttled together.
void play_event_sound(const char* entry, int32_t variant, double volume, float x) {
    play_sound_throttled(sound_id_of(entry, variant), sound_id_of(entry, 0) + 900000, sound_group_battlefield, volume,
                         stereo_pan_for_x(x), 0.09);
}

// A healer acts on its own side only: it heals or enrages.
void healer_strike(Unit& attacker, const UnitDefinition& definition, Unit& target) {
    if (side_of_tags(definition.tags) != side_of_tags(unit_tags(target))) return;
    if (attacker.attack_variant == attack_heal) {
        spawn_beam(attacker, definition, target, white);
        heal_unit(target, attacker.attributes[attribute_damage].value, attacker.source_card_id, true);
        spawn_heal_effect({target.x, target.y}, white, true);
    } else if (attacker.attack_variant == attack_rage) {
        spawn_beam(attacker, definition, target, red);
        add_rage_stack(target);
        spawn_heal_effect({target.x, target.y}, red, false);
        // One draw settles both: an odd value plays variant 1 at 0.2, an even one variant 0 at
        // 0.3.
        const uint32_t r = next_raw_draw();
        play_event_sound("priest_enchant", int32_t(r & 1), (r & 1) ? 0.2 : 0.3, target.x);
    }
}

void show_hit_flash(const Unit& attacker, const Unit& target) {
    static const char* const names[3] = {"vfx-attack-feedback-var1", "vfx-attack-feedback-var2",
                                         "vfx-attack-feedback-var3"};
    // Advanced before the test for shown effects, so the sequence of this state does not depend on
    // whether effects are displayed.
    effects_random_state = rng_step(effects_random_state);
    // The largest state, 4294967295, gives exactly 3, one past the names; the lookup below turns
    // it into 2.
    const uint32_t pick = uint32_t(3.0 * effects_random_state / 4294967295.0);
    if (!battle_effects_shown()) return;
    EffectInstance instance = init_effect_instance();
    instance.animation = find_battle_animation(names[pick < 3 ? pick : 2]);
    instance.position = {target.x, target.y, 125};
    instance.angle = attacker.angle;
    spawn_effect_instance(game_state.battle_effects, instance);
}

void detonate(Unit& juggernaut) {
    if (battle_suite_active) suite_detonations += 1;
    const int64_t id = juggernaut.id;
    // The death is handled first, without gold or killer. The blast can still follow, because
    // area_blast only asks that its source can be found, not that it is live.
    handle_unit_death(juggernaut, 0, 0, 0);
    // A death never erases the unit at once, but look it up again all the same.
    Unit* unit = find_battle_unit(id);
    if (!unit) return;
    const float radius = float(unit->attributes[attribute_splash_radius].value);
    const Vec2 at{unit->x, unit->y};
    spawn_named_effect("vfx-unit-juggernaut-detonation-action", 60, at, radius, white, 0);
    play_event_sound("juggernaut_blast", 0, 0.2, at.x);
    area_blast(*unit, {at.x, at.y}, radius, float(unit->attributes[attribute_instant_blast_damage_factor].value));
    if (!game_state.placed_totems[totem_cobalt_drake].empty()) {
        TotemEvent event;
        event.kind = totem_cobalt_drake;
        event.x = at.x;
        event.y = at.y;
        queue_totem_event(event);
    }
}

}  // namespace

void perform_instant_attack(Unit& attacker, Unit& target) {
    const UnitDefinition* definition = find_unit_definition(attacker.definition);
    if (!definition) return;
    if (definition->kind != unit_kind_juggernaut) {
        const int64_t attacker_id = attacker.id;
        // Copied before the strike, so the blast stays centred where the target stood when it was
        // hit.
        const b2Vec2 centre{target.x, target.y};
        strike_target(attacker, target, 1.0f);
        // The base splash of the definition: radius upgrades do not widen it.
        const float radius = float(definition->base_values[attribute_splash_radius]);
        Unit* unit = find_battle_unit(attacker_id);
        if (radius > 0 && unit)
            area_blast(*unit, centre, radius, float(unit->attributes[attribute_instant_blast_damage_factor].value));
        return;
    }
    // Without a usable target body nothing happens and the juggernaut does not detonate.
    if (body_usable(target.body)) detonate(attacker);
}

void strike_target(Unit& attacker, Unit& target, float factor) {
    const UnitDefinition* definition = find_unit_definition(attacker.definition);
    if (!definition) return;
    // The factor is not passed on: a healer's strike from area_blast heals the full amount.
    if (definition->tags & unit_tag_healer) {
        healer_strike(attacker, *definition, target);
        return;
    }
    if (!definition->beam_effect.empty()) spawn_beam(attacker, *definition, target, white);
    const HitRecord hit = make_hit_record(attacker);
    bool critical = hit.critical;
    bool flash = false;
    // The roll from the record is replaced, at the cost of one more draw. The comparison is
    // strict, so a chance of 0 never wins.
    if (definition->kind == unit_kind_assassin && attacker.attack_count == 0) {
        critical = attacker.attributes[attribute_critical_on_first_attack_after_reveal_chance].value >
                   game_random_unit();
        flash = critical;
    } else if (definition->kind == unit_kind_troll) {
        flash = true;
    }
    if (flash && target.alive && !target.invulnerable && !attacker.harmless) show_hit_flash(attacker, target);
    // Only the damage is scaled: 40 at a factor of 0.5 becomes 20, while knock-back and chain hops
    // stay whole. The hit is a primary one even inside a blast.
    apply_hit_to_unit(target, {.damage = factor * hit.damage,
                               .critical = critical,
                               .chain_hops = hit.chain_hops,
                               .knockback = {hit.knockback[0], hit.knockback[1]},
                               .knocked = hit.knocked != 0,
                               .attacker_id = hit.attacker_id,
                               .attacker_card_id = hit.attacker_card_id});
}

void area_blast(Unit& attacker, b2Vec2 centre, float radius, float factor) {
    if (radius <= 0) return;
    const uint64_t mask = opposing_units_collision(unit_tags(attacker));
    if (mask == collision_none || !b2World_IsValid(game_state.battle_world)) return;
    // The physics world uses 20 px per unit, so a radius of 100 px becomes 5. One point with a
    // radius is a circle.
    const b2Vec2 point{centre.x / 20, centre.y / 20};
    const b2ShapeProxy proxy = b2MakeProxy(&point, 1, radius / 20);
    b2QueryFilter filter = b2DefaultQueryFilter();
    filter.categoryBits = collision_query;
    filter.maskBits = mask;
    // Ids are gathered first and struck after the query, so kills and splits cannot disturb it.
    std::vector<int64_t> ids;
    b2World_OverlapShape(game_state.battle_world, &proxy, filter, collect_unit_ids_callback, &ids);
    const int64_t attacker_id = attacker.id;
    for (int64_t id : ids) {
        // A strike can kill or split units but erases none; the attacker is looked up anew all the same.
        Unit* unit = find_battle_unit(id);
        Unit* source = find_battle_unit(attacker_id);
        // An earlier strike of this loop may have killed the unit, so it is tested again here.
        if (!unit || !source || !body_usable(unit->body) || !unit_is_live(*unit)) continue;
        strike_target(*source, *unit, factor);
    }
}
