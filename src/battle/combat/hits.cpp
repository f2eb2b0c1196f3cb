/*
 * Works out what a hit does to a unit, from damage to death. make_hit_record rolls an attacker's
 * attributes into a record, and apply_hit_to_unit carries a hit out: it adds knockback, scales and
 * subtracts the damage, heals the attacker, then lets the victim make a last stand, split or die
 * through handle_unit_death. Reflection and splashes follow from primary hits only and come back
 * as hits marked not primary, which ends the recursion. Deaths only mark units and splits only
 * queue spawns, so the code here does not add or erase entries of the unit map.
 */
#include "battle/combat/hits.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/battle_hooks.h"
#include "battle/collision_categories.h"
#include "battle/presentation/battle_sounds.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/floating_texts.h"
#include "battle/presentation/named_effects.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/status_effects.h"
#include "battle/units/target_choice.h"
#include "battle/units/targeting.h"
#include "battle/units/unit_update.h"
#include "battle/units/units.h"
#include "battle/presentation/dps_meter_data.h"
#include "battle/waves/enemy_waves.h"
#include "content/unit_definitions.h"
#include "platform/random.h"
#include "render/camera.h"
#include "state/game_state.h"

namespace {

constexpr double two_pi = 6.283185307179586;

double value_of(const Unit& unit, AttributeKind kind) { return unit.attributes[kind].value; }

void recompute_if_dirty(Unit& unit) {
    if (unit.attributes_dirty) recompute_unit_attributes(unit);
}

// Null when no warband card has the id, so statistics for such units are left out.
Card* find_warband_card(int64_t id) {
    auto it = game_state.warband.find(id);
    return it == game_state.warband.end() ? nullptr : &it->second;
}

int32_t unit_kind_of(const Unit& unit) {
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    return definition ? definition->kind : unit_kind_none;
}

bool has_tags(const Unit& unit, uint32_t tags) { return (unit_tags(unit) & tags) == tags; }

void query_splash(const Unit& centre, double radius_px, const SplashContext& context) {
    SplashContext copy = context;
    // Every side's units: the callback picks the victims.
    query_units_in_circle(centre.x, centre.y, float(radius_px), collision_any_unit, splash_query_callback, &copy);
}

// Hurt sound by the victim's kind; the gore family is the default.
void play_hit_sound(const Unit& victim) {
    switch (unit_kind_of(victim)) {
        case unit_kind_dragon: {
            static const double volumes[3] = {0.3, 0.4, 0.3};
            play_family_variant("dragon_hurt", 3, volumes, victim.x, 0.3);
            break;
        }
        case unit_kind_warg_raider: play_family_variant("warg_hurt", 1, nullptr, victim.x, 0.3, 0.3); break;
        case unit_kind_griffon: play_family_variant("griffon_hurt", 1, nullptr, victim.x, 0.3, 0.3); break;
        default: {
            const uint32_t variant = next_raw_draw() % 7;
            play_sound_throttled(sound_id_of("gore", int32_t(variant)), 1574392, sound_group_battlefield, 1.0,
                                 stereo_pan_for_x(victim.x), 0.09);
        }
    }
}

void play_death_sound(const Unit& unit) {
    const int32_t kind = unit_kind_of(unit);
    switch (kind) {
        case unit_kind_catapult:
        case unit_kind_trebuchet: play_family_variant("siege_break", 3, nullptr, unit.x, 0.09, 0.2); return;
        case unit_kind_dragon: play_family_variant("dragon_death", 1, nullptr, unit.x, 0.09, 0.4); return;
        case unit_kind_warg_raider: {
            static const double volumes[3] = {0.3, 0.2, 0.4};
            play_family_variant("warg_death", 3, volumes, unit.x, 0.09);
            return;
        }
        case unit_kind_griffon: play_family_variant("griffon_death", 1, nullptr, unit.x, 0.09, 0.4); return;
        case unit_kind_grub: play_family_variant("grub_death", 1, nullptr, unit.x, 0.09, 0.4); return;
        case unit_kind_snake: play_family_variant("snake_death", 1, nullptr, unit.x, 0.09, 0.3); return;
        case unit_kind_skeleton_king: {
            static const double volumes[6] = {0.8, 0.6, 0.8, 0.5, 0.6, 0.6};
            play_family_variant("skeleton_death", 6, volumes, unit.x, 0.09);
            return;
        }
        case unit_kind_golem: play_family_variant("golem_death", 1, nullptr, unit.x, 0.09, 0.8); return;
        default: break;
    }
    // Kinds without a sound of their own fall back to their side's cry; a unit of neither side
    // dies silently.
    const uint32_t tags = unit_tags(unit);
    if (tags & unit_tag_enemy) {
        const uint32_t variant = next_raw_draw() & 3u;
        play_sound(sound_id_of("human_death", int32_t(variant)), sound_group_battlefield, double(1.3f),
                   stereo_pan_for_x(unit.x));
    } else if (tags & unit_tag_player_side) {
        const uint32_t variant = next_raw_draw() & 3u;
        play_sound(sound_id_of("orc_death", int32_t(variant)), sound_group_battlefield, 2.5,
                   stereo_pan_for_x(unit.x));
    }
}

// The amber bear totem keeps a friendly fighter standing at 0 health for 2 s
// a totem.
bool start_last_stand(Unit& victim) {
    const auto& totems = game_state.placed_totems[totem_amber_bear];
    if (totems.empty() || !has_tags(victim, unit_tag_player_side | unit_tag_fighter)) return false;
    // While this is set, apply_hit_to_unit skips the death branch, so further hits at 0 health do
    // not kill.
    victim.last_stand = true;
    victim.last_stand_time = 2.0f * float(totems.size());
    battle_hooks.show_totem_kind_activation(totem_amber_bear, victim.x, victim.y);
    return true;
}

// Reports the achievement here, where it is known whether the fireball did it, and sets `killed`
// so that handle_unit_death does not report it a second time.
void kill_by_hit(Unit& victim, double bonus_gold, int64_t attacker_id, int64_t attacker_card_id, bool by_fireball) {
    battle_hooks.on_unit_death_achievements(victim, by_fireball);
    victim.killed = true;
    if (victim.definition == demon_boss_unit_row && !victim.frozen) {
        // The demon freezes and explodes later instead of dying now.
        victim.frozen = true;
        // No gold and no kill are counted yet, and being frozen keeps later hits out of the death
        // branch meanwhile.
        victim.detonation_timer = 5.8f;
        spawn_implosion_effect({victim.x, victim.y}, 148, 151);
        start_camera_shake(game_state.ui.camera_shake, 6.5, 2, 20.0 / 3.0);
        return;
    }
    handle_unit_death(victim, bonus_gold, attacker_id, attacker_card_id);
}

}  // namespace

// Each call makes its own rolls, critical first and knockback second, so two records of one
// attacker can differ. The knockback points along the attacker's angle: angle 0 with force 3 gives
// (3, 0).
HitRecord make_hit_record(const Unit& attacker) {
    HitRecord hit;
    hit.attacker_id = attacker.id;
    hit.attacker_card_id = attacker.source_card_id;
    hit.damage = value_of(attacker, attribute_damage);
    const uint32_t tags = unit_tags(attacker);
    hit.side = side_of_tags(tags);
    hit.chain_hops = int32_t(value_of(attacker, attribute_projectile_chain_count));
    hit.chain_factor = value_of(attacker, attribute_projectile_chain_damage_per_jump_multiplier);
    hit.critical = game_random_unit() < value_of(attacker, attribute_critical_chance);
    if (game_random_unit() < value_of(attacker, attribute_knockback_chance)) {
        hit.knocked = 1;
        const double force = value_of(attacker, attribute_knockback_force);
        hit.knockback[0] = float(std::cos(attacker.angle) * force);
        hit.knockback[1] = float(std::sin(attacker.angle) * force);
    }
    return hit;
}

// `damage` and `chain_hops` are used in place of the record's own values, which is how a chain's
// leap lands without starting a chain of its own.
void apply_hit_record(Unit& victim, const HitRecord& hit, double damage, int32_t chain_hops) {
    apply_hit_to_unit(victim, {.damage = damage,
                               .critical = hit.critical != 0,
                               .chain_hops = chain_hops,
                               .knockback = {hit.knockback[0], hit.knockback[1]},
                               .knocked = hit.knocked != 0,
                               .attacker_id = hit.attacker_id,
                               .attacker_card_id = hit.attacker_card_id});
}

// Order matters: knockback and on-hit healing come first, then the damage, then the death check,
// and last what the hit sets off in others. An attacker that is gone leaves `attacker` null; the
// damage still lands, but without its bonuses, healing or chain, and the card id in the hit still
// credits its card.
void apply_hit_to_unit(Unit& victim, const UnitHit& hit) {
    if (victim.kind == UnitOrTotem::totem) return;
    Unit* attacker = find_battle_unit(hit.attacker_id);
    if ((attacker && attacker->harmless) || victim.invulnerable) return;
    recompute_if_dirty(victim);

    if (hit.knockback[0] * hit.knockback[0] + hit.knockback[1] * hit.knockback[1] > 0.01f)
        play_sound_throttled(sound_id_of("knockback", 0), 5934, sound_group_battlefield, 1.0,
                             stereo_pan_for_x(victim.x), 0.09);
    victim.knockback[0] += hit.knockback[0];
    victim.knockback[1] += hit.knockback[1];
    if (hit.knocked && !victim.frozen) victim.stagger_timer = 0.2f;
    on_enter_attack_range(victim);

    double bonus_gold = 0;
    if (attacker) {
        recompute_if_dirty(*attacker);
        if (value_of(*attacker, attribute_heal_on_hit) > 0)
            heal_unit(*attacker, value_of(*attacker, attribute_heal_on_hit), attacker->source_card_id, true);
        bonus_gold = std::trunc(value_of(*attacker, attribute_bonus_gold_on_kill));
    }

    if (hit.chain_hops > 0 && attacker) {
        ChainAttack chain;
        chain.source_definition = attacker->definition;
        // Rolled anew from the attacker's current attributes, so the chain's critical does not
        // depend on this hit, and its damage starts from the attacker's own, without this hit's
        // factors.
        chain.hit = make_hit_record(*attacker);
        chain.hit_ids.push_back(victim.id);
        chain.hops_left = hit.chain_hops;
        chain.interval = 0.1f;
        game_state.chain_attacks.push_back(std::move(chain));
    }

    double totem_factor = 1, boss_factor = 1, critical_factor = 1;
    if (attacker) {
        const auto& kind7 = game_state.placed_totems[totem_iron_eagle];
        const bool ruptured = std::any_of(victim.status_effects.begin(), victim.status_effects.end(),
                                          [](const StatusEffect& e) { return e.code == effect_rupture; });
        // Needs a ruptured victim and a player-side machine of war. Each totem is worth 1.75, so
        // two give a factor of 3.5.
        if (!kind7.empty() && has_tags(*attacker, unit_tag_player_side | unit_tag_machine_of_war) && ruptured) {
            totem_factor = 1.75 * double(kind7.size());
            battle_hooks.show_totem_kind_activation(totem_iron_eagle, attacker->x, attacker->y);
        }
        if (unit_tags(victim) & unit_tag_boss) boss_factor = value_of(*attacker, attribute_boss_damage_multiplier);
        if (hit.critical) critical_factor = value_of(*attacker, attribute_critical_damage_multiplier);
    }
    // Rounded once, after all factors: 10 damage with one iron eagle (1.75), a critical of 2 and a
    // taken multiplier of 0.5 is 17.5, so 18.
    const double amount = std::round(hit.damage * totem_factor * boss_factor * critical_factor *
                                     value_of(victim, attribute_damage_taken_multiplier));
    const double before = victim.health;
    victim.health = std::max(0.0, victim.health - amount);
    // `dealt` is what the health really lost, `amount` the full blow. A blow of 50 on 30 health
    // deals 30: the battle damage record and life steal count 30, the cards and the number shown
    // 50.
    const double dealt = before - victim.health;
    victim.damage_taken_total += dealt;
    if (dealt > 0) record_battle_damage(dealt, hit.statistics_source_id, hit.attacker_id, hit.statistics_slot);

    if (attacker) {
        const double life_steal = value_of(*attacker, attribute_life_steal);
        if (life_steal > 0 && dealt > 0) heal_unit(*attacker, life_steal * dealt, attacker->source_card_id, true);
        battle_hooks.trigger_totems_on_hit(*attacker, victim, amount);
        recompute_if_dirty(*attacker);
        recompute_if_dirty(victim);
    }

    if (Card* card = find_warband_card(hit.attacker_card_id)) card->damage_dealt += amount;
    if (Card* card = find_warband_card(victim.source_card_id)) card->damage_taken += amount;
    spawn_floating_text(amount, victim.x, victim.y + 40, 12, hit.critical        ? NumberStyle::critical
                                                             : hit.ability_style ? NumberStyle::green
                                                                                 : NumberStyle::plain);
    play_hit_sound(victim);
    boss_stage_reinforcements(victim);

    // Clamping at 0 above makes the exact comparison work. The outcomes are tried in order: last
    // stand, split, death.
    if (victim.health == 0 && victim.alive && !victim.frozen && !victim.last_stand) {
        if (!start_last_stand(victim)) {
            // Units with a count of 0, 1 or 2 split, so one unit can become 2, then 4, then 8, and
            // those 8 no longer split.
            if (value_of(victim, attribute_cell_division) != 0 && victim.division_count < 3)
                split_unit(victim);
            else
                kill_by_hit(victim, bonus_gold, hit.attacker_id, hit.attacker_card_id,
                            hit.statistics_slot == fireball_statistics_slot);
            // Rolled after a split as well as a death, but not when the victim makes a last stand.
            if (attacker && value_of(*attacker, attribute_rage_trigger_on_kill_chance) > game_random_unit())
                add_rage_stack(*attacker);
        }
    }

    // Happens once: with a threshold of 0.3 and 200 health the stack comes when a hit first leaves
    // health below 60, and healing up does not arm it again.
    if (!victim.low_health_rage_done &&
        victim.health < value_of(victim, attribute_rage_threshold) * value_of(victim, attribute_health)) {
        add_rage_stack(victim);
        victim.low_health_rage_done = true;
    }
    recompute_if_dirty(victim);

    if (hit.primary) battle_hooks.propagate_linked_damage(victim, hit);
    if (attacker) {
        if (hit.primary) {
            // Reflects a share of the hit before the factors above: 40 damage at 0.25 sends back
            // 10, pushed the opposite way. It is not primary, so two reflecting units do not
            // bounce one hit forever.
            const double reflected = hit.damage * value_of(victim, attribute_reflect_damage_amount);
            if (reflected != 0)
                apply_hit_to_unit(*attacker, {.damage = reflected,
                                              .critical = hit.critical,
                                              .chain_hops = hit.chain_hops,
                                              .knockback = {-hit.knockback[0], -hit.knockback[1]},
                                              .knocked = hit.knocked,
                                              .attacker_id = victim.id,
                                              .attacker_card_id = victim.source_card_id,
                                              .primary = false});
        }
        if (hit.primary && hit.critical) {
            // Also taken from the damage before the critical factor: 50 with a multiplier of 0.4
            // splashes 20.
            const double splash = hit.damage * value_of(*attacker, attribute_critical_splash_damage_multiplier);
            if (splash != 0)
                query_splash(victim, value_of(*attacker, attribute_critical_splash_radius),
                             {splash, attacker->id, attacker->source_card_id, opposite_side_mask(*attacker)});
        }
        const double rupture_chance = value_of(*attacker, attribute_damage_rupture_chance);
        // The first test saves a draw for units without the attribute. Secondary hits roll here
        // too, and a rupture added now counts for the iron eagle only from the next hit on.
        if (rupture_chance > 0 && rupture_chance > game_random_unit()) add_rupture(victim);
    }
    // Stands outside the attacker check, because the spread uses only the victim's attributes and
    // is credited to the victim, so it works with the attacker gone.
    if (hit.primary) {
        const double dissipated = hit.damage * value_of(victim, attribute_damage_dissipation_amount);
        const double radius = value_of(victim, attribute_damage_dissipation_radius);
        if (dissipated != 0 && radius != 0)
            query_splash(victim, radius, {dissipated, victim.id, victim.source_card_id, opposite_side_mask(victim)});
    }
}

bool splash_query_callback(Unit& unit, void* context) {
    const auto& splash = *static_cast<const SplashContext*>(context);
    // The unit has to hold every bit of the mask; a mask of 0 would let any live unit with an id
    // through.
    if (unit.id != 0 && unit_is_live(unit) && (unit_tags(unit) & splash.side_mask) == splash.side_mask)
        apply_hit_to_unit(unit, {.damage = splash.amount,
                                 .attacker_id = splash.attacker_id,
                                 .attacker_card_id = splash.attacker_card_id,
                                 .primary = false});
    return true;
}

void heal_unit(Unit& unit, double amount, int64_t healer_card_id, bool diminishing) {
    double factor = 1;
    if (diminishing) {
        // Each earlier diminishing heal takes 1/50 off: the first is full, the 26th half, the 51st
        // and later nothing. The count rises even when the heal then does nothing.
        factor = std::max(0.0, 1.0 - unit.heal_count / 50.0);
        unit.heal_count += 1;
    }
    recompute_if_dirty(unit);
    const double healed = std::round(amount * factor);
    // Small heals can round away: 0.4 becomes 0 and ends here without a text.
    if (!unit.alive || healed <= 0) return;
    const double before = unit.health;
    unit.health = std::min(unit.health + healed, value_of(unit, attribute_health));
    // Cards count only what fitted under the maximum: 10 healed at 95 of 100 is a gain of 5, while
    // the text shows 10.
    const double gain = unit.health - before;
    Card* own = find_warband_card(unit.source_card_id);
    if (healer_card_id == unit.source_card_id) {
        if (own) own->healing_self += gain;
    } else {
        if (Card* healer = find_warband_card(healer_card_id)) healer->healing_given += gain;
        if (own) own->healing_received += gain;
    }
    FloatingText text;
    text.amount = healed;
    text.x = unit.x;
    text.y = unit.y + 20;
    text.variant = NumberStyle::healing;
    text.life = 0.6f;
    text.rise = 20;
    text.layer_mask = floating_text_battlefield;
    text.depth = 12;
    add_floating_text(text);
}

void handle_unit_death(Unit& unit, double bonus_gold, int64_t killer_id, int64_t killer_card_id) {
    // A unit that already lies dead has been paid for: a second call (the
    // chieftain's bound units, a boss's group) must not pay again.
    if (!unit.alive) return;
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    const int32_t kind = definition ? definition->kind : unit_kind_none;
    const uint32_t tags = definition ? definition->tags : 0;
    const bool first = !unit.killed;
    // Read before `alive` is cleared, since it asks whether the unit is live.
    const bool ally_loss = unit_is_live(unit) && (tags & unit_tag_player_side) && kind != unit_kind_juggernaut;
    unit.alive = false;
    if (first) {
        battle_hooks.on_unit_death_achievements(unit, false);
        unit.killed = true;
    }
    const bool quick_removal = definition && (definition->no_corpse || !definition->death_effect.empty());
    // A unit with no corpse or with a death effect gets a tiny positive time, 2^-23, and not 0,
    // the value revive_unit sets. Otherwise a unit with an attack limit gets 1 and the rest 6.
    unit.despawn_timers.death = quick_removal ? 1.0f / 8388608.0f : unit.attack_limit > 0 ? 1.0f : 6.0f;
    // A disabled body no longer collides or turns up in queries; revive_unit enables it again.
    if (b2Body_IsValid(unit.body)) b2Body_Disable(unit.body);
    unit.random_phase = 0;
    unit.last_stand = false;
    unit.last_stand_time = 0;

    Card* own = find_warband_card(unit.source_card_id);
    Unit* killer = find_battle_unit(killer_id);
    Card* killer_card = find_warband_card(killer_card_id);
    if (killer && value_of(*killer, attribute_each_kill_damage_buff) != 0) game_state.level_kill_buff += 1;
    if (killer_card) killer_card->kills += 1;
    if (own) own->deaths += 1;
    if (ally_loss) {
        game_state.level_ally_deaths += 1;
        game_state.warpath_ally_deaths += 1;
    }
    if (killer) {
        killer->nearest_only = false;
        if (unit_kind_of(*killer) == unit_kind_assassin) killer->retreat_requested = true;
    }
    battle_hooks.trigger_totems_on_death(killer ? killer->id : 0, unit);
    // `alive` is already false, so a bound unit that leads back to this one cannot send the
    // recursion round forever.
    if (kind == unit_kind_chieftain)
        for (int64_t id : game_state.chieftain_bound_units)
            if (Unit* bound = find_battle_unit(id)) handle_unit_death(*bound, 0, 0, 0);
    recompute_if_dirty(unit);

    double gold = std::trunc(value_of(unit, attribute_gold_drop_amount_min));
    const double gold_max = std::trunc(value_of(unit, attribute_gold_drop_amount_max));
    // With 3 to 6 the modulo is 4, giving 3 plus 0 to 3. The guard keeps the modulo at least 1; a
    // maximum below the minimum leaves the minimum.
    if (gold_max >= gold) gold += double(next_raw_draw() % uint32_t(gold_max - gold + 1));
    const double critical_gold = value_of(unit, attribute_critical_gold_drop_chance);
    // Whole gold only: 5 at 1.5 gives 7. The killer's bonus is added afterwards and is not
    // multiplied.
    if (critical_gold != 0 && critical_gold > game_random_unit())
        gold = std::trunc(gold * value_of(unit, attribute_critical_gold_drop_multiplier));
    battle_hooks.spawn_coins_for_gold(bonus_gold + gold, unit.x, unit.y);

    unit.loop_sound = stop_sound_instance(unit.loop_sound);
    play_death_sound(unit);

    // The boss's group dies with it, other bosses excepted, without a killer but with its own
    // gold. The map is being walked meanwhile, so nothing a death calls may add or erase battle
    // units.
    if (tags & unit_tag_boss)
        for (auto& [id, other] : game_state.battle_units)
            if (id != unit.id && other.alive && other.group == unit.group &&
                (unit_tags(other) & (unit_tag_enemy | unit_tag_boss)) == unit_tag_enemy)
                handle_unit_death(other, 0, 0, 0);
    if (definition && !definition->death_effect.empty())
        spawn_named_effect(definition->death_effect, 1, {unit.x, unit.y}, definition->death_effect_scale, {1, 1, 1, 1}, 0);
}

// Leaves heal_count and low_health_rage_done alone, so a revived unit's heals stay weakened and
// its low-health rage does not come again. Clearing `killed` lets its next death be reported.
void revive_unit(Unit& unit) {
    static const double volumes[9] = {0.3, 0.2, 0.2, 0.2, 0.3, 0.3, 0.2, 0.3, 0.3};
    play_family_variant("resurrection", 9, volumes, unit.x, 0.2);
    unit.alive = true;
    unit.killed = false;
    unit.despawn_timers.death = 0;
    if (b2Body_IsValid(unit.body)) b2Body_Enable(unit.body);
    unit.health = value_of(unit, attribute_health);
    unit.random_phase = 0;
    unit.alive_time = 0;
    unit.nearest_only = false;
    if (unit_tags(unit) & unit_tag_player_side) {
        battle_hooks.on_unit_revival_achievements(unit);
    }
}

// The unit goes without a counted death: no gold, kill, loss or achievement comes from here. Its
// two successors are queued as spawn requests, since hits also land while units are being searched
// or walked.
void split_unit(Unit& unit) {
    play_family_variant("cell_division_sound", 1, nullptr, unit.x, 0.2, 0.3);
    unit.alive = false;
    unit.despawn_timers.death = 1.0f / 8388608.0f;
    if (b2Body_IsValid(unit.body)) b2Body_Disable(unit.body);
    for (int copy = 0; copy < 2; ++copy) {
        const double u1 = game_random_unit();
        game_random_unit();  // the second step of the pair is drawn but unused
        SpawnRequest request;
        request.kind = unit.kind;
        request.definition = unit.definition;
        request.source_card_id = unit.source_card_id;
        request.group = unit.group;
        // `radius` is in physics units of 20 px. With radius 0.5 the copy stands 10 px away, and a
        // draw of 0.25 puts it straight along y.
        request.x = unit.x + float(std::cos(two_pi * u1) * unit.radius * 20);
        request.y = unit.y + float(std::sin(two_pi * u1) * unit.radius * 20);
        request.angle = unit.angle;
        request.status_effects = unit.status_effects;
        request.division_count = uint32_t(unit.division_count + 1);
        game_state.spawn_requests.push_back(std::move(request));
    }
}
