/*
 * Runs the attacks of units that have no behaviour of their own. Each tick update_attack_cycle
 * counts a unit's timer down through its attack period; when the strike point is crossed it looks
 * the target up by id and calls perform_attack. That spends the per-attack effects, refreshes
 * dirty attributes and sends the blow one of three ways: instant, projectile, or the area sweep,
 * which makes a hit of each live unit it finds. Attributes are cached on the unit, so they must be
 * refreshed before a blow reads them.
 */
#include "battle/combat/attack_cycle.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/collision_categories.h"
#include "battle/combat/hits.h"
#include "battle/combat/instant_strikes.h"
#include "battle/combat/projectile_attacks.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battle_sounds.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/status_effects.h"
#include "battle/units/targeting.h"
#include "battle/units/totem_event_queue.h"
#include "battle/units/unit_update.h"
#include "battle/units/units.h"
#include "state/game_state.h"

namespace {

void recompute_if_dirty(Unit& unit) {
    if (unit.attributes_dirty) recompute_unit_attributes(unit);
}

// `count` may not exceed the five volumes held here. With `two_bits` the draw ignores `count` and
// picks 0 to 3, so such a family needs four variants.
struct AttackSound {
    const char* family;
    uint32_t count;
    double volumes[5];
    bool two_bits = false;  // picked by the draw's two lowest bits
};

// The attack sound of a unit kind; null for the definition's own list.
const AttackSound* attack_sound_of_kind(int32_t kind) {
    static const AttackSound orc{"orc_strike", 4, {0.2, 0.2, 0.2, 0.2}, true};
    static const AttackSound catapult{"catapult_launch", 3, {0.3, 0.3, 0.3}};
    static const AttackSound dragon{"dragon_breath", 5, {0.2, 0.2, 0.2, 0.2, 0.2}};
    static const AttackSound assassin{"assassin_stab", 5, {0.2, 0.2, 0.3, 0.2, 0.2}};
    static const AttackSound troll{"heavy_strike", 1, {0.3}};
    static const AttackSound warg{"warg_flame", 5, {0.2, 0.1, 0.2, 0.2, 0.2}};
    static const AttackSound chieftain{"chieftain_strike", 5, {0.3, 0.3, 0.3, 0.3, 0.5}};
    static const AttackSound peasant{"peasant_strike", 1, {0.2}};
    static const AttackSound sword{"sword_strike", 1, {0.2}};
    static const AttackSound trebuchet{"trebuchet_launch", 3, {0.3, 0.3, 0.3}};
    static const AttackSound cryomancer{"ice_cast", 1, {0.2}};
    static const AttackSound demon{"demon_strike", 1, {1.0}};
    switch (kind) {
        case unit_kind_orc_warrior: return &orc;
        case unit_kind_catapult: return &catapult;
        case unit_kind_dragon: return &dragon;
        case unit_kind_assassin: return &assassin;
        case unit_kind_troll: return &troll;
        case unit_kind_warg_raider: return &warg;
        case unit_kind_chieftain: return &chieftain;
        case unit_kind_peasant: return &peasant;
        case unit_kind_knight:
        case unit_kind_paladin: return &sword;
        case unit_kind_trebuchet: return &trebuchet;
        case unit_kind_cryomancer: return &cryomancer;
        case unit_kind_demon: return &demon;
        default: return nullptr;
    }
}

// Tries three sources in turn: the witch doctor's flask for a target on its own side, the table by
// kind, then the definition's list, which stays silent for a same-side target.
void play_attack_sound(const Unit& unit, const UnitDefinition& definition, const Unit& target) {
    const bool same_side = side_of_tags(definition.tags) == side_of_tags(unit_tags(target));
    if (definition.kind == unit_kind_witch_doctor && same_side) {
        static const double volumes[5] = {0.2, 0.3, 0.2, 0.3, 0.3};
        play_family_variant("flask_throw", 5, volumes, unit.x, 0.09);
        return;
    }
    if (const AttackSound* sound = attack_sound_of_kind(definition.kind)) {
        if (sound->two_bits) {
            const uint32_t variant = next_raw_draw() & 3u;
            // The throttle key comes from variant 0, so the four variants share one limit instead
            // of each having its own.
            play_sound_throttled(sound_id_of(sound->family, int32_t(variant)), sound_id_of(sound->family, 0) + 900000,
                                 sound_group_battlefield, sound->volumes[variant], stereo_pan_for_x(unit.x), 0.09);
        } else {
            play_family_variant(sound->family, sound->count, sound->volumes, unit.x, 0.09);
        }
        return;
    }
    const auto& sounds = definition.attack_sounds;
    if (sounds.empty() || same_side) return;
    // The draw counts by the list's length whether or not the id plays.
    const int32_t id = sounds[next_raw_draw() % uint32_t(sounds.size())];
    // The shaman's key is the one draw_chain_beam uses, so its attack sound and the chain beams
    // are throttled together.
    if (definition.kind == unit_kind_shaman)
        play_sound_throttled(id, 873453, sound_group_battlefield, 1.0, stereo_pan_for_x(unit.x), double(0.09f));
    else
        play_sound(id, sound_group_battlefield, 1.0, stereo_pan_for_x(unit.x));
}

}  // namespace

void update_attack_cycle(Unit& unit, double dt) {
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    if (!definition || definition->own_behaviour) return;
    if (!unit.alive) {
        unit.attack_timer -= dt;
        return;
    }
    // Rooting holds the timer where it stands; the states checked next let it run on, only without
    // a blow.
    if (has_removal_key(unit, removal_key_rooting)) return;
    if (unit.dying || unit.frozen || !unit.in_attack_range) {
        unit.attack_timer -= dt;
        return;
    }
    const double fraction = (definition->tags & unit_tag_ranged) ? 0.25 : 0.75;
    // A long tick can span several periods, so it is spent in steps, each ending at the tick's or
    // the period's end, whichever comes first.
    while (dt > 0) {
        const double step = std::min(unit.attack_timer, dt);
        const double before = unit.attack_timer;
        unit.attack_timer -= step;
        const double period = unit.attack_period;
        const double strike = period * fraction;
        // Time spent in the period is `period` minus the timer, and the blow lands in the step
        // that carries it from below the strike point to or past it. At speed 2 the period is 0.5
        // and the strike point of a unit without the ranged tag 0.375: a step from 0.37 to 0.39
        // strikes, the next does not.
        if (period - before < strike && strike <= period - (before - step)) {
            // The target may have died or left since it was chosen; the blow is then lost and the
            // rhythm goes on.
            auto it = game_state.battle_units.find(unit.target_id);
            if (it != game_state.battle_units.end() && it->second.alive) perform_attack(unit, it->second);
        }
        if (unit.attack_timer <= 0) {
            const double rate = std::min(unit.attributes[attribute_attack_speed].value, 30.0);
            // A speed of 0 has no period, so the unit leaves the attack state instead of dividing
            // by it.
            if (rate <= 0) {
                unit.in_attack_range = false;
                unit.attack_timer = 0;
                unit.attack_period = 0;
                return;
            }
            unit.attack_period = 1 / rate;
            unit.attack_timer += 1 / rate;
            on_enter_attack_range(unit);
        }
        dt -= step;
    }
}

void perform_attack(Unit& unit, Unit& target) {
    if (!target.alive) return;
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    if (!definition) return;
    unit.alive_time = 0;
    // Counts this attack against the quick ones. With 3 left, the third call brings the count to 0
    // and ends the effect before the blow is dealt.
    unit.quick_attack_count = std::max(0, unit.quick_attack_count - 1);
    if (unit.quick_attack && unit.quick_attack_count < 1) {
        remove_status_effects(unit, {}, effect_quick_attacks);
        unit.quick_attack = false;
        unit.quick_attack_count = 0;
    }
    const uint32_t machine = unit_tag_player_side | unit_tag_machine_of_war;
    // Both tags are needed, hence the compare with the whole mask. The count grows only while a
    // beacon stands, and attacks 5, 10, 15 and so on each queue one event.
    if (!game_state.placed_totems[totem_obsidian_beacon].empty() && (definition->tags & machine) == machine) {
        unit.beacon_attack_count += 1;
        if (unit.beacon_attack_count % 5 == 0) {
            TotemEvent event;
            event.kind = totem_obsidian_beacon;
            event.source_id = unit.id;
            queue_totem_event(event);
        }
    }
    recompute_if_dirty(unit);
    // The first matching tag wins. A unit with none of the three still plays its sound and counts
    // the attack.
    if (definition->tags & unit_tag_instant)
        perform_instant_attack(unit, target);
    else if (definition->tags & unit_tag_projectile)
        launch_projectile_attack(unit, target);
    else if (definition->tags & unit_tag_area_attack)
        perform_area_attack(unit);
    play_attack_sound(unit, *definition, target);
    // Removed only after the dispatch, so the effect is still on the unit while the blow is made.
    if (unit.empowered_attack) {
        remove_status_effects(unit, {}, effect_empowered_attack);
        unit.empowered_attack = false;
    }
    if (unit.attack_limit > 0) {
        unit.attacks_made += 1;
        // A limit of 3 kills the unit on its third attack, with no killer. Death leaves it in the
        // map, so the lines below may still use it.
        if (unit.attacks_made >= unit.attack_limit) handle_unit_death(unit, 0, 0, 0);
    }
    recompute_if_dirty(unit);
    unit.attack_count += 1;
}

// Sweeps a capsule from the unit to `reach` pixels ahead along its angle. The physics world counts
// 20 px as one unit, so a reach of 60 px is 3 there.
void perform_area_attack(Unit& unit) {
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    if (!definition) return;
    const double m = unit.attributes[attribute_area_attack_size_multiplier].value;
    const float reach = float(definition->area_size[0] * m);
    const float radius = float(definition->area_size[1] * m);
    const float a = unit.angle;
    const float dx = std::cos(a), dy = std::sin(a);
    const b2Vec2 points[2] = {{unit.x / 20, unit.y / 20}, {(unit.x + dx * reach) / 20, (unit.y + dy * reach) / 20}};
    const b2ShapeProxy proxy = b2MakeProxy(points, 2, radius / 20);
    b2QueryFilter filter = b2DefaultQueryFilter();
    filter.categoryBits = collision_query;
    filter.maskBits = opposing_units_collision(definition->tags);
    const int64_t attacker_id = unit.id;
    query_units_in_area(proxy, filter, game_state.battle_units, game_state.battle_world, on_attack_overlap, &unit);

    // The query does not add or remove units, so the attacker is still there.
    Unit& attacker = game_state.battle_units.at(attacker_id);
    const SpriteAnimation& animation = find_battle_animation(definition->area_attack_effect);
    if (definition->kind == unit_kind_warg_raider) {
        attacker.flame_timer = float(animation.loop_length) / 1000.0f;
        return;
    }
    if (!battle_effects_shown()) return;
    EffectInstance instance = init_effect_instance();
    instance.animation = animation;
    instance.position = {attacker.x + dx * reach / 2, attacker.y + dy * reach / 2, 125};
    const float width = definition->area_effect_size[0], height = definition->area_effect_size[1];
    // Stretches the sprite over the swept area: a reach of 90 over an effect width of 60 gives
    // 1.5. A size of 0 keeps scale 1.
    instance.scale_curve.base.value = {width > 0 ? reach / width : 1, height > 0 ? radius / height : 1};
    instance.angle = a;
    spawn_effect_instance(game_state.battle_effects, instance);
}

// Makes a fresh record for each unit found, so critical and knockback are rolled per victim and
// not once per sweep.
bool on_attack_overlap(Unit& found, void* attacker) {
    if (!attacker) return false;
    Unit& unit = *static_cast<Unit*>(attacker);
    if (!unit_is_live(found)) return true;
    const HitRecord hit = make_hit_record(unit);
    apply_hit_record(found, hit, hit.damage, hit.chain_hops);
    return true;
}
