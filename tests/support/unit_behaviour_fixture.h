// A bare battle for unit tests: the content tables, a fresh game state with a
// battle world, and units with circle bodies made here (ids ascending from 1).
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>

#include "battle/battle_clock.h"
#include "battle/units/unit_movement.h"
#include "content/game_content.h"
#include "content/unit_definitions.h"
#include "platform/frame_driver.h"
#include "platform/random.h"
#include "state/game_state.h"

class BattleTest : public ::testing::Test {
protected:
    std::deque<UnitBodyUserData> body_data;

    void SetUp() override {
        // No terrain and the launch's title view, whatever ran before: a
        // start-up's terrain maps would move the field's centre.
        game_content.terrain_maps.clear();
        game_mode = GameMode::title;
        // Real-time frames, whatever ran before: fast simulation plays no
        // sound, so a boss's throttled cry would leave no stamp.
        updates_per_frame = 0;
        build_unit_definitions();
        init_game_state(game_state);
        game_state.battle_world = create_physics_world();
        game_rng_state = 12345;
        battle_seconds = 0;
        unit_id_counter = 0;
    }
    void TearDown() override {
        game_state.battle_units.clear();
        destroy_physics_worlds();
    }

    // The first definition row that passes `wanted`.
    static uint32_t find_definition(const std::function<bool(const UnitDefinition&)>& wanted) {
        const auto& rows = game_content.unit_definitions;
        for (uint32_t i = 0; i < rows.size(); ++i)
            if (rows[i].kind != unit_kind_none && wanted(rows[i])) return i;
        ADD_FAILURE() << "no such definition";
        return 0;
    }
    static uint32_t definition_of_kind(int32_t kind) {
        return find_definition([&](const UnitDefinition& d) { return d.kind == kind; });
    }
    static uint32_t player_melee() {
        return find_definition([](const UnitDefinition& d) {
            return (d.tags & (unit_tag_player_side | unit_tag_enemy | unit_tag_melee | unit_tag_flying)) ==
                       (unit_tag_player_side | unit_tag_melee) &&
                   !d.own_behaviour && d.kind != unit_kind_assassin && d.kind != unit_kind_warg_raider;
        });
    }
    static uint32_t enemy_melee() {
        return find_definition([](const UnitDefinition& d) {
            return (d.tags & (unit_tag_enemy | unit_tag_melee | unit_tag_boss | unit_tag_flying)) ==
                       (unit_tag_enemy | unit_tag_melee) &&
                   !d.own_behaviour;
        });
    }

    // A live unit with the definition's base attributes and a body (unless
    // asked not to) under the next id.
    Unit& add_unit(uint32_t definition, float x, float y, bool with_body = true) {
        const int64_t id = ++unit_id_counter;
        Unit& unit = game_state.battle_units[id];
        unit.id = id;
        unit.definition = definition;
        unit.x = x;
        unit.y = y;
        const UnitDefinition& d = game_content.unit_definitions[definition];
        for (int k = 0; k < attribute_kind_count; ++k) unit.attributes[k].value = d.base_values[k];
        unit.health = d.base_values[attribute_health];
        unit.home_angle = (d.tags & unit_tag_enemy) ? 3.14159265f : 0.0f;
        unit.angle = unit.home_angle;
        unit.radius = d.body_radius;
        if (!with_body) return unit;
        b2BodyDef body = b2DefaultBodyDef();
        body.type = b2_dynamicBody;
        body.fixedRotation = true;
        body.position = {x / 20.0f, y / 20.0f};
        body_data.push_back({BodyOwner::battle_unit, id, 0, 0});
        body.userData = &body_data.back();
        unit.body = b2CreateBody(game_state.battle_world, &body);
        b2ShapeDef shape = b2DefaultShapeDef();
        shape.density = d.body_mass / (3.14159265f * d.body_radius * d.body_radius);
        shape.filter.categoryBits = unit_collision_category(d);
        shape.filter.maskBits = unit_collision_mask(d);
        const b2Circle circle = {{0, 0}, d.body_radius};
        b2CreateCircleShape(unit.body, &shape, &circle);
        return unit;
    }

    Unit& unit(int64_t id) { return game_state.battle_units.at(id); }
};

// The state whose next step is `next` (the step is a bijection below 2^32 - 1).
inline uint32_t state_before(uint32_t next) {
    uint32_t inverse = 1664525u;  // odd, so Newton's iteration finds its inverse mod 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - 1664525u * inverse;
    return (next - 1013904223u) * inverse;
}

// How many steps lead from `before` to `after` (-1 when more than `limit`).
inline int draws_between(uint32_t before, uint32_t after, int limit = 40) {
    for (int n = 0; n <= limit; ++n, before = rng_step(before))
        if (before == after) return n;
    return -1;
}
