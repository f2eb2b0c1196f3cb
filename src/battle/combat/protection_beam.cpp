/*
 * Gives a live paladin a periodic chance to put a lasting damage reduction on a badly hurt
 * enemy-tagged unit. Each tick passes a series of early returns: timer, unit kind, chance roll,
 * then a scan for candidates. Only when one is found does the shared generator step to pick the
 * target, and the effect, mark, visuals and sound follow.
 */
#include "battle/combat/protection_beam.h"

#include <cmath>
#include <vector>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/named_effects.h"
#include "battle/units/status_effects.h"
#include "battle/units/targeting.h"
#include "battle/units/units.h"
#include "platform/random.h"
#include "state/game_state.h"

StatusEffect protection_effect() {
    StatusEffect effect;
    effect.code = effect_protection;
    effect.modifiers = {effect_modifier(attribute_damage_taken_multiplier, modifier_multiplier, 0.5)};
    // An infinite remaining time never reaches zero, however much is subtracted from it.
    effect.remaining = INFINITY;
    return effect;
}

void update_protection_beam(double dt, Unit& unit) {
    unit.beam_clock += float(dt);
    if (!unit_is_live(unit) || !(unit.beam_clock > 0.5f)) return;
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    if (!definition || definition->kind != unit_kind_paladin) return;
    // Resetting to zero drops the overshoot: with ticks of 0.2 s the check passes at 0.6, and the
    // extra 0.1 is lost.
    unit.beam_clock = 0;
    if (!(game_random_unit() < double(0.1f))) return;
    std::vector<Unit*> candidates;
    for (auto& [id, other] : game_state.battle_units) {
        if (id == unit.id || !unit_is_live(other) || other.beam_protected) continue;
        if (!(unit_tags(other) & unit_tag_enemy)) continue;
        // Strictly below half: with a health value of 200, a unit at 99 qualifies and one at 100
        // does not.
        if (other.health < 0.5 * other.attributes[attribute_health].value) candidates.push_back(&other);
    }
    // Returning here also keeps the modulo below from dividing by zero.
    if (candidates.empty()) return;
    game_rng_state = rng_step(game_rng_state);
    Unit& target = *candidates[game_rng_state % uint32_t(candidates.size())];
    add_status_effect(target, protection_effect());
    target.beam_protected = true;
    const Colour red{1, 0, 0, 1};
    spawn_line_effect(game_state.battle_effects, {unit.x, unit.y}, unit.angle, {0, 0}, "vfx-heal-beam-action",
                      {target.x, target.y}, red);
    spawn_heal_effect({target.x, target.y}, red, false);
    const int32_t sound = sound_id_of("holy_ward", 0);
    play_sound_throttled(sound, sound + 900000, sound_group_battlefield, 0.2, stereo_pan_for_x(target.x), 0.09);
}
