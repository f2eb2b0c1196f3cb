/*
 * Brings units into the battle and takes their bodies out again. spawn_battle_unit,
 * drain_spawn_queue and deploy_warband follow one path: raise unit_id_counter, take the unit
 * stored under it, fill in its definition and placement, and then call init_unit, which reads
 * those fields to work out attributes, health and body. Each body carries a heap record that is
 * kept in a set here and must be freed before the body is destroyed. Positions are in pixels and
 * bodies in metres, at 20 pixels to the metre.
 */
#include "battle/units/units.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_set>

#include "audio/sound_play.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/status_effects.h"
#include "battle/units/unit_movement.h"
#include "content/game_content.h"
#include "platform/log.h"
#include "platform/random.h"

// Holds the last id given out, so it is raised before use. Starting from 0 the first unit gets 1,
// which leaves 0 free to mean no unit.
int64_t unit_id_counter = 0;
int64_t card_id_counter = 0;

namespace {

// Every velocity handed to a unit body is limited to this (m/s).
constexpr float max_body_speed = 200.0f;

// The records unit bodies point at. A process may end with bodies still in
// their worlds (quitting mid-battle); the records are owned here rather than
// through the physics so they are all released with the process.
struct BodyUserDataStore {
    std::unordered_set<UnitBodyUserData*> live;
    ~BodyUserDataStore() {
        for (UnitBodyUserData* data : live) delete data;
    }
};
BodyUserDataStore body_user_data;

}  // namespace

UnitBodyUserData* new_body_user_data(const UnitBodyUserData& data) {
    auto* record = new UnitBodyUserData(data);
    body_user_data.live.insert(record);
    return record;
}

void delete_body_user_data(void* pointer) {
    auto* record = static_cast<UnitBodyUserData*>(pointer);
    // The set decides whether the record is still owned. A null pointer, or a record already
    // released, is not found and so is never deleted twice.
    if (body_user_data.live.erase(record) != 0) delete record;
}

namespace {

// Must run while the body is still valid, because the record is reached through it. Clearing the
// pointer afterwards leaves no dangling reference on the body.
void free_body_user_data(b2BodyId body) {
    delete_body_user_data(b2Body_GetUserData(body));
    b2Body_SetUserData(body, nullptr);
}

// A card or request from a damaged save may name a row that does not exist;
// it is left out rather than spawned as a unit nobody can describe.
bool spawnable(const char* what, int64_t id, UnitOrTotem kind, uint32_t definition, int32_t variant) {
    // The definition is checked for every kind, the variant for totems alone, as it is an index
    // into the totem kinds.
    if (!find_unit_definition(definition)) {
        log_line(std::string(what) + " " + std::to_string(id) + " names unit definition " +
                 std::to_string(definition) + ", which does not exist; it is skipped.");
        return false;
    }
    if (kind == UnitOrTotem::totem && (variant < 0 || variant >= totem_kind_count)) {
        log_line(std::string(what) + " " + std::to_string(id) + " names totem kind " + std::to_string(variant) +
                 ", which does not exist; it is skipped.");
        return false;
    }
    return true;
}

// Each division halves damage and health and takes 15% off the scale, for the rest of the battle
// unit's life. Two divisions give factors of 0.25, 0.25 and 0.7. From six divisions on the scale
// stays at 0.1, which keeps the body's radius from reaching zero or going negative.
StatusEffect division_effect(uint32_t divisions) {
    StatusEffect effect;
    effect.code = effect_division;
    effect.remaining = std::numeric_limits<float>::infinity();
    const double half_power = std::pow(0.5, double(divisions));
    effect.modifiers = {effect_modifier(attribute_damage, modifier_multiplier, half_power),
                        effect_modifier(attribute_health, modifier_multiplier, half_power),
                        effect_modifier(attribute_scale, modifier_multiplier, std::max(0.1, 1.0 - 0.15 * divisions))};
    return effect;
}

}  // namespace

Unit* find_battle_unit(int64_t id) {
    if (id == 0) return nullptr;
    auto it = game_state.battle_units.find(id);
    return it == game_state.battle_units.end() ? nullptr : &it->second;
}

const UnitDefinition* find_unit_definition(uint32_t definition) {
    // The index is unsigned, so one comparison covers every bad value. The pointer leads into the
    // vector and holds for as long as that is not resized.
    return definition < game_content.unit_definitions.size() ? &game_content.unit_definitions[definition] : nullptr;
}

// Does not raise the counter itself. A caller that forgets to do so gets the previous unit back
// and would overwrite it.
Unit& get_or_create_unit(UnitMap& map) {
    auto [it, inserted] = map.try_emplace(unit_id_counter);
    if (inserted) {
        init_unit_record(it->second);
        it->second.id = unit_id_counter;
    }
    return it->second;
}

// The body handle is overwritten without destroying the body, so a unit that has one must go
// through destroy_unit_body first.
void init_unit_record(Unit& unit) { unit = Unit{}; }

Unit& spawn_battle_unit(uint32_t definition, float x, float y, float angle, int32_t group) {
    ++unit_id_counter;
    Unit& unit = get_or_create_unit(game_state.battle_units);
    unit.kind = UnitOrTotem::unit;
    unit.definition = definition;
    unit.group = group;
    unit.x = x;
    unit.y = y;
    unit.angle = angle;
    init_unit(unit, game_state.battle_world, game_rng_state);
    return unit;
}

void init_unit(Unit& unit, b2WorldId world, uint32_t& rng) {
    recompute_unit_attributes(unit);
    // Health is filled from the attributes just computed, so effects that change maximum health
    // have to be on the unit before init_unit is called.
    unit.health = unit.attributes[attribute_health].value;
    if (b2World_IsValid(world)) {
        // A unit set up a second time gives up its old body first; otherwise that body would stay
        // in the world with nothing pointing to it.
        if (b2Body_IsValid(unit.body)) {
            free_body_user_data(unit.body);
            b2DestroyBody(unit.body);
        }
        unit.body = b2_nullBodyId;
        create_unit_body(world, unit);
    }
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    if (definition && definition->kind == unit_kind_dragon) {
        // The order of these draws is part of the result: swapping them gives different factors
        // for the same generator state.
        unit.kind6_factors[2] = float(1.0 + rng_next_unit(rng));
        unit.kind6_factors[1] = float(0.2 + 0.3 * rng_next_unit(rng));
        unit.kind6_factors[0] = rng_next_unit(rng) > 0.5 ? std::numbers::pi_v<float> : 0.0f;
    }
    if (definition && definition->kind == unit_kind_wizard) unit.boss_phases = build_boss_phases(rng);
    rng = rng_step(rng);
    const uint32_t d = xorshift32(rng);
    unit.home_x = unit.x;
    unit.home_y = unit.y;
    unit.home_angle = unit.angle;
    // Maps the full 32-bit range onto 0 to 100, so a value near 2147483648 gives about 50. Units
    // with different phases do not run in step.
    unit.random_phase = float(double(d) / 4294967295.0 * 100.0);
}

Unit card_sample_unit(const Card& card, uint32_t& rng) {
    Unit unit;
    init_unit_record(unit);
    unit.kind = card.kind;
    unit.definition = card.definition;
    unit.variant = card.variant;
    unit.source_card_id = card.id;
    // The null world makes init_unit skip the body, and the unit never enters the map, so no id is
    // used up and there is nothing to destroy.
    init_unit(unit, b2_nullWorldId, rng);
    return unit;
}

void create_unit_body(b2WorldId world, Unit& unit) {
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    if (!definition || definition->body_shape == body_shape_none || !b2World_IsValid(world)) return;
    b2BodyDef body_def = b2DefaultBodyDef();
    body_def.type = b2_dynamicBody;
    body_def.position = {unit.x / 20.0f, unit.y / 20.0f};
    body_def.rotation = b2MakeRot(unit.angle);
    body_def.fixedRotation = definition->fixed_rotation != 0;
    // The record exists before the body does, so the failure branch below has to release it by
    // hand: there is no body to reach it through.
    body_def.userData = new_body_user_data(UnitBodyUserData{BodyOwner::battle_unit, unit.id, 0, 0});
    unit.body = b2CreateBody(world, &body_def);
    if (!b2Body_IsValid(unit.body)) {
        delete_body_user_data(body_def.userData);
        unit.body = b2_nullBodyId;
        return;
    }
    unit.radius = float(unit.attributes[attribute_scale].value) * definition->body_radius;
    // The density follows the radius so that every size has the definition's mass.
    const float area = std::numbers::pi_v<float> * unit.radius * unit.radius;
    b2ShapeDef shape_def = b2DefaultShapeDef();
    shape_def.material.friction = 0.0f;
    shape_def.material.restitution = 0.5f;
    // For a circle with a mass of 2, a radius of 0.5 has an area of about 0.785 and a density of
    // 2.55, while a radius of 1 has 3.14 and 0.64. A radius of zero gets density 0 instead of a
    // division by zero.
    shape_def.density = area > 0 ? definition->body_mass / area : 0.0f;
    shape_def.filter = b2DefaultFilter();
    shape_def.filter.categoryBits = unit_collision_category(*definition);
    shape_def.filter.maskBits = unit_collision_mask(*definition);
    if (definition->body_shape == body_shape_circle) {
        const b2Circle circle = {{0, 0}, unit.radius};
        b2CreateCircleShape(unit.body, &shape_def, &circle);
    } else {
        const auto& c = definition->capsule_centres;
        // The capsule's centres are given in pixels and converted here, whereas body_radius is
        // already in metres. The scale attribute acts on the radius alone.
        const b2Capsule capsule = {{c[0] / 20.0f, c[1] / 20.0f}, {c[2] / 20.0f, c[3] / 20.0f}, unit.radius};
        b2CreateCapsuleShape(unit.body, &shape_def, &capsule);
    }
    // init_unit sets the home point only afterwards, so a new unit starts
    // along the facing its home point had so far (+x for a fresh unit).
    if (game_state.session_mode != SessionMode::mission) {
        // The attribute is in pixels per second: 100 becomes 5 m/s, and the limit corresponds to
        // 4000.
        const float speed = std::clamp(float(unit.attributes[attribute_battle_movement_speed].value) / 20.0f,
                                       -max_body_speed, max_body_speed);
        b2Body_SetLinearVelocity(unit.body, {speed * std::cos(unit.home_angle), speed * std::sin(unit.home_angle)});
    }
}

// Also fits a unit without a body: its sounds are stopped and the handle stays null. The record is
// freed before the body, since it is found through the body.
void destroy_unit_body(b2WorldId world, Unit& unit) {
    unit.voice_sound = stop_sound_instance(unit.voice_sound);
    if (b2World_IsValid(world) && b2Body_IsValid(unit.body)) {
        free_body_user_data(unit.body);
        b2DestroyBody(unit.body);
    }
    unit.body = b2_nullBodyId;
    if (unit.loop_sound != 0) unit.loop_sound = stop_sound_instance(unit.loop_sound);
}

void set_body_density(b2BodyId body, float density) {
    if (!b2Body_IsValid(body)) return;
    const int count = b2Body_GetShapeCount(body);
    if (count <= 0) return;
    // Box2D fills an array supplied by the caller, so the buffer is sized from the shape count
    // first.
    std::vector<b2ShapeId> shapes(static_cast<size_t>(count));
    b2Body_GetShapes(body, shapes.data(), count);
    for (b2ShapeId shape : shapes)
        if (b2Shape_IsValid(shape)) b2Shape_SetDensity(shape, std::max(density, 0.0f), true);
    b2Body_ApplyMassFromShapes(body);
}

void drain_spawn_queue() {
    auto& queue = game_state.spawn_requests;
    while (!queue.empty()) {
        // A reference into the queue, valid until pop_front, so everything needed is copied into
        // the unit before that. Skipped requests are popped as well, or the loop would never end.
        const SpawnRequest& request = queue.front();
        if (spawnable("Spawn request of card", request.source_card_id, UnitOrTotem::unit, request.definition, 0)) {
            ++unit_id_counter;
            Unit& unit = get_or_create_unit(game_state.battle_units);
            unit.kind = request.kind;
            unit.definition = request.definition;
            unit.source_card_id = request.source_card_id;
            unit.x = request.x;
            unit.y = request.y;
            unit.angle = request.angle;
            // A group of 0 or below means the request named none, and the unit joins the current
            // level.
            unit.group = request.group > 0 ? request.group : game_state.current_level;
            unit.status_effects = request.status_effects;
            unit.division_count = int32_t(request.division_count);
            // Added ahead of init_unit, which recomputes the attributes and then fills health from
            // them.
            if (request.division_count > 0) add_status_effect(unit, division_effect(request.division_count));
            init_unit(unit, game_state.battle_world, game_rng_state);
        }
        queue.pop_front();
    }
}

Card& add_warband_card(std::map<int64_t, Card>& warband, const Card& card) {
    ++card_id_counter;
    // try_emplace keeps a card already stored under this id, so the counter must stay ahead of
    // every key in the map.
    Card& stored = warband.try_emplace(card_id_counter, card).first->second;
    stored.id = card_id_counter;
    return stored;
}

// Works in two passes, because a card's place depends on the foremost card. The first turns camp
// positions into fractions of the camp area and finds the front; the second creates the units.
// Cards that are inactive or name unknown rows are left out and do not affect the front.
void deploy_warband(int32_t level) {
    struct Entry {
        int64_t card_id;
        UnitOrTotem kind;
        uint32_t definition;
        int32_t variant;
        float nx, ny;
    };
    const float zoom = game_state.zoom;
    const float area_height = zoom / 1.6f * 370.0f;
    // At a zoom of 1.6 the area is 370 high and starts at 135, so a camp y of 320 becomes 0.5.
    // Horizontally, 554 becomes 0 and 724 becomes 1.
    const float area_top = 320.0f - area_height / 2.0f;
    std::vector<Entry> entries;
    float front = -std::numeric_limits<float>::infinity();
    bool has_fighter = false;
    for (const auto& [id, card] : game_state.warband) {
        if (!card.active || !spawnable("Warband card", id, card.kind, card.definition, card.variant)) continue;
        const Entry entry = {id, card.kind, card.definition, card.variant,
                             (card.camp_position[0] - 554.0f) / 170.0f, (card.camp_position[1] - area_top) / area_height};
        front = std::max(front, entry.nx);
        has_fighter = has_fighter || card.kind == UnitOrTotem::unit;
        entries.push_back(entry);
    }
    // Without a placed fighter the player's own fighter stands in the middle.
    if (!has_fighter) {
        // Totems alone do not count as fighters. The card id of -1 matches no card, since those
        // ids count up from 1.
        entries.push_back({-1, UnitOrTotem::unit, 0, 0, 0.5f, 0.5f});
        front = std::max(front, 0.5f);
    }
    const int32_t field_level = game_state.warpath_active ? game_state.warpath_start_level : game_state.current_level;
    // Maps levels onto 0 to 19, repeating every 20: level 1 gives 0, 20 gives 19 and 21 gives 0
    // again. Adding 20 before the second modulo keeps level 0 from giving -1; it gives 19.
    const int32_t field_index = ((field_level - 1) % 20 + 20) % 20;
    const float field_width = 960.0f * zoom;
    const TiledMap& map = current_terrain_map();
    const float centre_y = float(map.height) * float(map.tileheight) / 2.0f;
    for (const Entry& entry : entries) {
        ++unit_id_counter;
        Unit& unit = get_or_create_unit(game_state.battle_units);
        // The foremost card always lands 272 from the base point and the others keep their
        // distance behind it. With fractions of 0.8 and 0.3 the offsets are 272 and 136.
        unit.x = float(field_index * field_width + game_state.battlefield_x - 312.0 + (entry.nx + 1.0f - front) * 272.0f);
        unit.y = centre_y - 127.0f * zoom + 370.0f * zoom * entry.ny;
        unit.kind = entry.kind;
        unit.definition = entry.definition;
        unit.variant = entry.variant;
        unit.source_card_id = entry.card_id;
        unit.group = level;
        // The unit stays hidden until finish_entering sees it past its slot.
        unit.entering = true;
        unit.visible = false;
        init_unit(unit, game_state.battle_world, game_rng_state);
    }
    game_state.warband_deployed = true;
}

// Thresholds and kinds are fixed for each phase; only the colour presets are shuffled.
std::vector<BossPhase> build_boss_phases(uint32_t& rng) {
    static constexpr float presets[3][2][4] = {
        {{0.58f, 0.0f, 0.83f, 0.6f}, {1.0f, 0.65f, 0.0f, 1.0f}},
        {{0.58f, 0.83f, 0.0f, 0.6f}, {0.0f, 0.65f, 1.0f, 1.0f}},
        {{0.83f, 0.58f, 0.58f, 0.6f}, {1.0f, 0.0f, 0.0f, 1.0f}},
    };
    static constexpr float thresholds[3] = {0.7f, 0.4f, 0.0f};
    static constexpr BossPhaseKind kinds[3] = {BossPhaseKind::wave, BossPhaseKind::fan, BossPhaseKind::ring};
    int32_t left[3] = {0, 1, 2};
    uint32_t remaining = 3;
    std::vector<BossPhase> phases(3);
    for (size_t i = 0; i < 3; ++i) {
        rng = rng_step(rng);
        const uint32_t pick = rng % remaining;
        const int32_t preset = left[pick];
        // The last unused preset moves into the gap, so none is picked twice. If every pick is 0,
        // the list 0, 1, 2 becomes 2, 1 and then 1, and the presets come out as 0, 2, 1.
        left[pick] = left[remaining - 1];
        --remaining;
        phases[i].threshold = thresholds[i];
        phases[i].kind = kinds[i];
        std::copy(&presets[preset][0][0], &presets[preset][0][0] + 8, &phases[i].colours[0][0]);
    }
    return phases;
}

// Leaves each unit's loop_sound running; destroy_unit_body is what stops that one.
void stop_unit_sounds() {
    for (auto& [id, unit] : game_state.battle_units) unit.voice_sound = stop_sound_instance(unit.voice_sound);
    game_state.arrival.loop_sound = stop_sound_instance(game_state.arrival.loop_sound);
    game_state.arrival.implosion_sound = stop_sound_instance(game_state.arrival.implosion_sound);
}
