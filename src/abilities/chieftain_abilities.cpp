/*
 * Spends the selected chieftain ability when its cooldown and the held input allow it, and turns
 * it into hits, heals, marks and projectiles. Control starts in update_chieftain_ability, which
 * finds the acting chieftain and hands it to one cast function. The casts that work on a circle
 * pack the chieftain's id, side, position and an amount into a ChieftainAreaContext and pass it
 * with a visitor to the unit query; the visitor then picks out friends or enemies and acts on
 * them. One clock in game_state serves as the cooldown of whichever ability is selected, and a
 * refused cast leaves it untouched. The serpent takes a separate path, because its poison has work
 * to do on ticks without a cast.
 */
#include "abilities/chieftain_abilities.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "abilities/damage_links.h"
#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/collision_categories.h"
#include "battle/combat/hits.h"
#include "battle/combat/projectiles.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battle_sounds.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/named_effects.h"
#include "battle/units/status_effects.h"
#include "battle/units/targeting.h"
#include "battle/units/unit_movement.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "content/totem_definitions.h"
#include "platform/random.h"
#include "platform/strings.h"
#include "render/debug_draw.h"
#include "state/game_state.h"

namespace {

// These values index game_content.chieftain_abilities and are matched against g.chieftain.ability,
// so their order must stay the same as in that table.
constexpr int32_t gruk = 0, serpent = 1, narg = 2, shaka = 3, brun = 4, tarkar = 5, kril = 6, stalak = 7,
                  arghan = 8;

// The abilities' circles, in pixels.
constexpr float gruk_radius = 180, serpent_radius = 35, shaka_radius = 220, brun_radius = 140,
                tarkar_radius = 160, stalak_reach = 280;

constexpr Colour white{1, 1, 1, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, magenta{1, 0, 1, 1};

UnitSide side_of(const Unit& unit) { return side_of_tags(unit_tags(unit)); }
// A unit without a side is never an enemy, so area damage passes it by. Liveness is tested at each
// visit, which also leaves out a unit that died earlier in the same query.
bool live_enemy_of(const Unit& unit, UnitSide side) {
    const UnitSide own = side_of(unit);
    return unit_is_live(unit) && own != side_neither && own != side;
}
bool live_friend_of(const Unit& unit, UnitSide side) { return unit_is_live(unit) && side_of(unit) == side; }
// A unit whose definition cannot be found counts as no chieftain.
bool is_chieftain(const Unit& unit) {
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    return definition && definition->kind == unit_kind_chieftain;
}

double damage_of(const Unit& unit) { return unit.attributes[attribute_damage].value; }
// The value of the health attribute serves as the full health from which the percentage heals are
// worked out.
double max_health_of(const Unit& unit) { return unit.attributes[attribute_health].value; }

// A snapshot taken at the cast: visitors keep using this position and side whatever happens to the
// chieftain afterwards. The values are given by position, so their order must match the struct's
// fields. The amount is 0 for abilities whose visitors do not read it.
ChieftainAreaContext area_context(const Unit& chieftain, double amount) {
    return {chieftain.id, chieftain.source_card_id, side_of(chieftain), amount, chieftain.x, chieftain.y};
}

// A primary hit of the chieftain, credited to it: not critical, no chain, no
// knock-back; it runs through the links.
void chieftain_hit(Unit& victim, const ChieftainAreaContext& c, double damage) {
    apply_hit_to_unit(victim,
                      {.damage = damage, .attacker_id = c.chieftain_id, .attacker_card_id = c.chieftain_card_id});
}

// The context travels as an untyped pointer and each visitor casts it back, so only visitors that
// expect a ChieftainAreaContext may be passed here.
void query_around(float x, float y, float radius, UnitVisitor visitor, ChieftainAreaContext& context) {
    // Every side's units: the visitors test the side themselves.
    query_units_in_circle(x, y, radius, collision_any_unit, visitor, &context);
}

// A one-file sound of the battle, throttled under its own key.
void play_at(const char* family, double volume, float x) { play_family_variant(family, 1, nullptr, x, 0.09, volume); }

void spawn_effect_at(const char* animation, Vec2 point, Colour colour) {
    EffectInstance instance = init_effect_instance();
    instance.animation = find_battle_animation(animation);
    instance.position = {point.x, point.y, effect_depth};
    instance.colour.base.value = colour;
    spawn_effect_instance(game_state.battle_effects, instance);
}

// An effect that rides on the unit (its list is drawn at the unit).
void attach_effect(Unit& unit, const char* animation, Colour colour) {
    EffectInstance instance = init_effect_instance();
    instance.animation = find_battle_animation(animation);
    instance.colour.base.value = colour;
    spawn_effect_instance(unit.effects, instance);
}

// Each puff of the poison's emitter is a little larger or smaller.
void vary_debuff_size(EffectInstance& instance, EffectEmitter&) {
    // Uses the effects' own random state, so cosmetic puffs do not use up draws of the game's
    // generator. A draw from 0 to 1 maps to a scale from 0.85 to 1.15: 0.5 gives 1, and 0.9 gives
    // 1.12. Both axes get the same factor, which keeps the picture's proportions.
    const float u = float(rng_next_unit(effects_random_state));
    const float s = 1 + 0.15f * (2 * u - 1);
    instance.scale_curve.base.value = {s, s};
}

void show_poison_tick(Unit& unit) {
    EffectEmitter emitter = init_effect_emitter();
    emitter.instance.animation = find_battle_animation("vfx-chieftain-serpent-cloud-debuff");
    emitter.spawn_area_kind = SpawnArea::ellipse;
    const float area[4] = {-12, -12, 12, 12};
    std::copy(std::begin(area), std::end(area), emitter.spawn_area);
    emitter.on_spawn = vary_debuff_size;
    add_effect_emitter(unit.effects, emitter);
}

// Returns a pointer into battle_units, so it must not be kept beyond the life of that entry. The
// walk stops at the first match, and the container's order decides between several chieftains.
Unit* acting_chieftain() {
    for (auto& [id, unit] : game_state.battle_units)
        if (unit_is_live(unit) && !unit.entering && is_chieftain(unit)) return &unit;
    return nullptr;
}

// The held second shot fires only where its press would take: in a vendor's
// view with nothing over it. The button stays held through a switch to the
// portal or the prestige view and fires again on the way back, as the held
// fireball does.
bool ability_fires(int32_t ability) {
    // The ability indexes the definitions directly, so the caller must have checked its range. The
    // clock is compared with "at least", so time spent waiting beyond the cooldown is not saved
    // up: after 25 s on a 10 s cooldown there is still one cast, since a cast sets the clock to 0.
    const GameState& g = game_state;
    return g.secondary_shot_held != 0 && is_vendor_view(g.ui.hud_view) && g.ui.overlay_stack.empty() &&
           g.chieftain_ability_clock >= game_content.chieftain_abilities[size_t(ability)].cooldown;
}

// The strength of each strike comes from the victim and not from the chieftain, so the context
// carries no amount. The heal of 1 % of full health comes once per cast, even when nobody stood in
// the circle.
void cast_gruk_strike(Unit& chieftain) {
    ChieftainAreaContext context = area_context(chieftain, 0);
    query_around(chieftain.x, chieftain.y, gruk_radius, gruk_strike_hit, context);
    spawn_catapult_impact_effect({chieftain.x, chieftain.y}, gruk_radius, red, false);
    play_at("blood_burst", 0.2, chieftain.x);
    heal_unit(chieftain, 0.01 * max_health_of(chieftain), 0, false);
}

// Each enemy in the circle takes the whole damage the chieftain has suffered so far, not a share:
// with 500 taken, three enemies take 500 each. The death comes last because the query, effect and
// sound still read the chieftain's position.
void cast_shaka_blast(Unit& chieftain) {
    ChieftainAreaContext context = area_context(chieftain, chieftain.damage_taken_total);
    query_around(chieftain.x, chieftain.y, shaka_radius, shaka_strike_hit, context);
    spawn_catapult_impact_effect({chieftain.x, chieftain.y}, shaka_radius, green, false);
    play_at("sacrifice_blast", 0.4, chieftain.x);
    handle_unit_death(chieftain, 0, 0, 0);
}

// Kril: the selected friendly fighter becomes untouchable until a chieftain dies.
bool bind_selected_unit(const Unit& chieftain) {
    GameState& g = game_state;
    Unit* unit = find_battle_unit(g.ui.selected_unit_id);
    if (!unit || is_chieftain(*unit) || !live_friend_of(*unit, side_of(chieftain))) return false;
    auto& bound = g.chieftain_bound_units;
    // A unit already bound is refused, so a held button neither lists it twice nor spends the
    // cooldown on it again.
    if (std::find(bound.begin(), bound.end(), unit->id) != bound.end()) return false;
    bound.push_back(unit->id);
    unit->invulnerable = true;
    play_at("barrier", 0.2, unit->x);
    return true;
}

}  // namespace

bool is_chieftain_alive() { return acting_chieftain() != nullptr; }

void update_chieftain_ability(double dt) {
    GameState& g = game_state;
    // Links and clock advance before the early returns below, so links still age and the cooldown
    // still runs down while no chieftain is in the battle.
    update_damage_links(dt);
    g.chieftain_ability_clock += float(dt);
    const int32_t ability = g.chieftain.ability;
    // This range check must come before ability_fires, which uses the number as an index.
    if (ability < 0 || ability >= chieftain_ability_count) return;
    // An ability that does not fire now needs no chieftain: the walk over the
    // units that finds it is left out.
    if (ability != serpent && !ability_fires(ability)) return;
    Unit* found = acting_chieftain();
    if (!found) return;
    Unit& chieftain = *found;
    // The serpent leaves here on each tick, so the reset at the end of the function is not reached
    // for it and cast_serpent_cloud resets the clock itself.
    if (ability == serpent) {
        cast_serpent_cloud(dt, chieftain);
        return;
    }
    // Casts without a result always count as fired; the others report whether they found a
    // suitable unit.
    bool fired = true;
    switch (ability) {
        case gruk: cast_gruk_strike(chieftain); break;
        case narg: fired = cast_narg_teleport(chieftain); break;
        case shaka: cast_shaka_blast(chieftain); break;
        case brun: cast_brun_sacrifice(chieftain); break;
        case tarkar: cast_tarkar_beams(chieftain); break;
        case kril: fired = bind_selected_unit(chieftain); break;
        case stalak: cast_stalak_javelin(chieftain); break;
        case arghan: fired = cast_arghan_links(); break;
        default: fired = false; break;
    }
    // After a refusal the clock stays past the cooldown, so a held button tries again on the next
    // tick and fires as soon as a suitable unit is selected.
    if (fired) g.chieftain_ability_clock = 0;
}

void cast_serpent_cloud(double dt, Unit& chieftain) {
    GameState& g = game_state;
    if (ability_fires(serpent)) {
        // Only the cloud resets the clock; the poison below keeps its own time in each unit.
        g.chieftain_ability_clock = 0;
        const Vec2 point = world_to_screen();
        play_at("poison_cast", 0.2, point.x);
        ChieftainAreaContext context = area_context(chieftain, 0);
        query_around(point.x, point.y, serpent_radius, serpent_cloud_hit, context);
    }
    // The poison works on every unit, whether or not the cloud came now;
    // the timer runs on units without stacks too.
    const ChieftainAreaContext context = area_context(chieftain, 0);
    for (auto& [id, unit] : g.battle_units) {
        // Because the timer also runs without stacks, a unit that has waited a second or more
        // takes its first poison damage in the very tick the cloud reaches it. After that it is
        // hit about once a second.
        unit.poison_timer += float(dt);
        if (!unit.alive || unit.dying || unit.poison_stacks <= 0 || unit.poison_timer < 1.0f) continue;
        // The time beyond one second is dropped, not carried over. The damage follows the
        // chieftain's present damage and the stacks: damage 20 with 3 stacks gives 0.5 * 20 * 3 =
        // 30 per hit.
        unit.poison_timer = 0;
        // Not primary and in ability style: poison does not run through links.
        apply_hit_to_unit(unit, {.damage = 0.5 * damage_of(chieftain) * unit.poison_stacks,
                                 .attacker_id = context.chieftain_id,
                                 .attacker_card_id = context.chieftain_card_id,
                                 .primary = false,
                                 .ability_style = true});
        show_poison_tick(unit);
    }
}

bool cast_narg_teleport(Unit& chieftain) {
    GameState& g = game_state;
    Unit* found = find_battle_unit(g.ui.selected_unit_id);
    // The body must be valid because the teleport moves it. Chieftains are not excluded, so the
    // chieftain itself may be the selected unit.
    if (!found || !live_friend_of(*found, side_of(chieftain)) || !b2Body_IsValid(found->body)) return false;
    Unit& unit = *found;
    play_sound_throttled(sound_id_of("teleport", 0), 554684, sound_group_battlefield, 1.0, stereo_pan_for_x(unit.x),
                         0.1);
    // Spawned before the move so that it marks the point of departure; the second one below reads
    // the unit's position again after the move.
    spawn_effect_at("vfx-teleport-in-action", {unit.x, unit.y}, magenta);
    // To the left edge of the battle's level field, just inside the front.
    const float x = level_slot_x(slot_level()) + g.front_scroll.offset + 60;
    teleport_unit_body(unit, x, unit.y);
    // With a full health of 400 this heals 120, credited to the chieftain's card.
    heal_unit(unit, 0.3 * max_health_of(unit), chieftain.source_card_id, false);
    // The caller resets the clock on true as well; here it makes a direct call start the cooldown
    // too.
    g.chieftain_ability_clock = 0;
    spawn_effect_at("vfx-teleport-in-action", {unit.x, unit.y}, magenta);
    // One frame's marker; a run that presents nothing collects none.
    if (battle_effects_shown()) add_debug_circle({unit.x, unit.y}, 50, green, 0);
    return true;
}

// The chieftain pays its own damage value once, and each friend in the circle is healed by that
// full value. The damage and the context are read before the self-inflicted hit, so its
// consequences cannot change what the friends receive.
void cast_brun_sacrifice(Unit& chieftain) {
    const double damage = damage_of(chieftain);
    ChieftainAreaContext context = area_context(chieftain, damage);
    chieftain_hit(chieftain, context, damage);
    attach_effect(chieftain, "vfx-fireball-impact-attached-action", blue);
    query_around(chieftain.x, chieftain.y, brun_radius, brun_heal_beam_hit, context);
    play_at("life_transfer", 0.3, chieftain.x);
}

void cast_tarkar_beams(Unit& chieftain) {
    ChieftainAreaContext context = area_context(chieftain, 0);
    query_around(chieftain.x, chieftain.y, tarkar_radius, tarkar_beam_hit, context);
    StatusEffect mark;
    mark.code = effect_chieftain_mark;
    // The same 5 s as the forced target set in tarkar_beam_hit, so the mark lasts as long as the
    // enemies are drawn to the chieftain. Change both together.
    mark.remaining = 5.0f;
    mark.modifiers = {effect_modifier(attribute_damage_taken_multiplier, modifier_multiplier, 0.3)};
    add_status_effect(chieftain, mark);
    spawn_heal_effect({chieftain.x, chieftain.y}, white, false);
    // One volume for each of the nine variants; the table's length must match the count passed
    // below.
    static const double volumes[9] = {1.3, 1.1, 0.8, 0.9, 0.9, 0.7, 1.0, 0.9, 1.5};
    play_family_variant("taunt", 9, volumes, chieftain.x, 0.09);
}

void cast_stalak_javelin(Unit& chieftain) {
    const Vec2 cursor = world_to_screen();
    const float dx = cursor.x - chieftain.x, dy = cursor.y - chieftain.y;
    const float distance = std::hypot(dx, dy);
    // A cursor exactly on the chieftain has no direction; the zero vector avoids a division by
    // zero and leaves the target at the start point.
    const float ux = distance > 0 ? dx / distance : 0, uy = distance > 0 ? dy / distance : 0;
    Projectile javelin;
    init_projectile(javelin);
    javelin.position[0] = javelin.start_point[0] = chieftain.x;
    javelin.position[1] = javelin.start_point[1] = chieftain.y;
    // The javelin's target lies at full reach however near the cursor is. A cursor offset of (30,
    // 40) has length 50 and direction (0.6, 0.8), which puts the target at an offset of (168,
    // 224).
    javelin.target_point[0] = chieftain.x + stalak_reach * ux;
    javelin.target_point[1] = chieftain.y + stalak_reach * uy;
    javelin.heading = chieftain.angle;
    javelin.speed = 300;
    javelin.hit = make_hit_record(chieftain);
    javelin.flight_animation = find_battle_animation("vfx-chieftain-stalak-javelin-action");
    javelin.hit_radius_end = 30;
    // Drawn from its tip back: the shaft grows out of the chieftain's hand.
    const float width = float(javelin.flight_animation.width);
    javelin.crop = width;
    javelin.sprite_offset[0] = -0.5f * width;
    javelin.linger_time = 0.25f;
    javelin.pierce = 1;
    javelin.freezing = 1;
    game_state.projectiles.push_back(std::move(javelin));
    play_at("ice_javelin", 0.3, chieftain.x);
}

bool cast_arghan_links() {
    GameState& g = game_state;
    Unit* selected = find_battle_unit(g.ui.selected_unit_id);
    // Unlike the circle abilities, this one tests for the enemy side itself and not for the side
    // opposed to the chieftain, which it is not given.
    if (!selected || !unit_is_live(*selected) || side_of(*selected) != side_enemy) return false;
    std::vector<int64_t> chain{selected->id};
    // Adds up to four units to the selected one. Each search starts from the unit added last, so
    // the chain can wander away from the selection, and passing the chain as the exclusion keeps a
    // unit from appearing twice.
    for (int i = 0; i < 4; ++i) {
        const Unit& last = g.battle_units.at(chain.back());
        const int64_t next = nearest_unit_excluding({last.x, last.y}, unit_tag_enemy, chain, g.battle_units);
        // An id of 0 means no further unit was found; the chain then stays shorter.
        if (next != 0) chain.push_back(next);
    }
    // Links join neighbours in the chain only: five units give four links. A lone selected enemy
    // gives none, yet the cast still succeeds and costs the cooldown.
    for (size_t i = 1; i < chain.size(); ++i) add_damage_link(chain[i - 1], chain[i]);
    play_family_variant("soul_bind", 2, nullptr, selected->x, 0.09, 0.2);
    return true;
}

bool gruk_strike_hit(Unit& unit, void* context) {
    if (!context) return false;
    const auto& c = *static_cast<const ChieftainAreaContext*>(context);
    if (!live_enemy_of(unit, c.side)) return true;
    // Each strike on the same unit hurts half its own damage more.
    const int32_t earlier = unit.gruk_strike_count++;
    // For a unit with damage 40 the first strike deals 20, the second 40 and the third 60. The
    // count is kept in the unit, so it carries over from cast to cast.
    chieftain_hit(unit, c, 0.5 * damage_of(unit) * (earlier + 1));
    return true;
}

bool serpent_cloud_hit(Unit& unit, void* context) {
    if (!context) return false;
    const auto& c = *static_cast<const ChieftainAreaContext*>(context);
    if (!live_enemy_of(unit, c.side)) return true;
    // Only the stack is added here; the damage comes from the loop in cast_serpent_cloud. The
    // timer is left alone, so another cloud does not delay the next poison hit.
    unit.poison_stacks += 1;
    attach_effect(unit, "vfx-chieftain-serpent-cloud-cloud", white);
    return true;
}

bool shaka_strike_hit(Unit& unit, void* context) {
    if (!context) return false;
    const auto& c = *static_cast<const ChieftainAreaContext*>(context);
    // The chieftain stands in its own circle, but the side test leaves it out.
    if (live_enemy_of(unit, c.side)) chieftain_hit(unit, c, c.amount);
    return true;
}

bool brun_heal_beam_hit(Unit& unit, void* context) {
    if (!context) return false;
    const auto& c = *static_cast<const ChieftainAreaContext*>(context);
    // The chieftain is a live friend of its own side at the centre of the circle, so it is
    // excluded by id; otherwise it would be healed by the very amount it has just paid.
    if (unit.id == c.chieftain_id || !live_friend_of(unit, c.side)) return true;
    heal_unit(unit, c.amount, c.chieftain_card_id, false);
    spawn_line_effect(game_state.battle_effects, {c.x, c.y}, 0, {0, 0}, "vfx-heal-beam-action", {unit.x, unit.y},
                      white);
    return true;
}

bool tarkar_beam_hit(Unit& unit, void* context) {
    if (!context) return false;
    const auto& c = *static_cast<const ChieftainAreaContext*>(context);
    if (!live_enemy_of(unit, c.side)) return true;
    // Replaces a forced target the unit may already have and restarts its 5 s. The beam itself
    // deals no damage.
    unit.forced_target_id = c.chieftain_id;
    unit.forced_target_timer = 5.0f;
    spawn_line_effect(game_state.battle_effects, {c.x, c.y}, 0, {0, 0}, "vfx-totem-beam-action", {unit.x, unit.y},
                      red);
    return true;
}
