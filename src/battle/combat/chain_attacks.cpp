/*
 * Moves running chain attacks from victim to victim. update_all_chain_attacks adds the tick to
 * each chain's timer and lets update_chain_attacks try one leap, which starts where the last
 * struck unit now is, deals the reduced hit and draws the beam. Struck ids collect in the chain,
 * so its leaps do not return to a unit already hit.
 */
#include "battle/combat/chain_attacks.h"

#include <cmath>

#include "audio/sound_play.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battle_sounds.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/targeting.h"
#include "battle/units/units.h"
#include "content/content_definition.h"
#include "state/game_state.h"

void copy_chain_attack_record(ChainAttack& destination, const ChainAttack& source) { destination = source; }

int32_t update_chain_attacks(ChainAttack& chain) {
    if (!(chain.timer > chain.interval)) return chain_running;
    chain.hops_left -= 1;
    chain.timer = 0;
    if (chain.hit_ids.empty()) return chain_no_hits;
    UnitMap& units = game_state.battle_units;
    auto last = units.find(chain.hit_ids.back());
    if (last == units.end()) return chain_last_struck_gone;
    const float from_x = last->second.x, from_y = last->second.y;
    // Chains leap only to enemies, whatever the attacker's side.
    const int64_t next_id = nearest_unit_excluding({from_x, from_y}, unit_tag_enemy, chain.hit_ids, units);
    if (next_id == 0) return chain_no_target;
    auto next = units.find(next_id);
    if (next == units.end()) return chain_target_gone;
    chain.hit_ids.push_back(next_id);
    // Weakened before it lands, so the first leap is already reduced: damage 100 with a factor of
    // 0.5 deals 50, then 25.
    chain.hit.damage *= chain.hit.chain_factor;
    // Zero hops keep this hit from adding a chain to game_state.chain_attacks, the vector `chain`
    // refers into; growing it here could leave the reference dangling.
    apply_hit_record(next->second, chain.hit, chain.hit.damage, 0);
    draw_chain_beam(chain.source_definition, from_x, from_y, next->second.x, next->second.y);
    return chain_running;
}

void update_all_chain_attacks(double dt) {
    auto& chains = game_state.chain_attacks;
    for (size_t i = 0; i < chains.size();) {
        chains[i].timer += float(dt);
        const int32_t status = update_chain_attacks(chains[i]);
        if (status != chain_running || chains[i].hops_left <= 0) {
            // `i` stays put, so the chain moved here, which has not been timed yet, gets its step
            // next. The test avoids moving an element onto itself.
            if (i + 1 != chains.size()) chains[i] = std::move(chains.back());
            chains.pop_back();
        } else {
            ++i;
        }
    }
}

void draw_chain_beam(uint32_t definition, float from_x, float from_y, float to_x, float to_y) {
    if (definition >= 56) return;
    const UnitDefinition* row = find_unit_definition(definition);
    if (!row || row->beam_effect.empty()) return;
    float dx = to_x - from_x, dy = to_y - from_y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0) dx /= length, dy /= length;
    // Two units 100 px apart get a beam from 8 to 92, so a length of 84 centred at 50.
    const float start_x = from_x + 8 * dx, start_y = from_y + 8 * dy;
    const float end_x = to_x - 8 * dx, end_y = to_y - 8 * dy;
    if (battle_effects_shown()) {
        const SpriteAnimation& animation = find_battle_animation(row->beam_effect);
        EffectInstance instance = init_effect_instance();
        instance.animation = animation;
        instance.position = {(start_x + end_x) / 2, (start_y + end_y) / 2, 125};
        instance.angle = std::atan2(end_y - start_y, end_x - start_x);
        instance.stretch_length = std::hypot(end_x - start_x, end_y - start_y);
        spawn_effect_instance(game_state.battle_effects, instance);
    }
    // Plays even when battle effects are hidden.
    if (!row->attack_sounds.empty()) {
        const uint32_t variant = next_raw_draw() % uint32_t(row->attack_sounds.size());
        play_sound_throttled(row->attack_sounds[variant], 873453, sound_group_battlefield, 1.0,
                             stereo_pan_for_x(to_x), double(0.09f));
    }
}
