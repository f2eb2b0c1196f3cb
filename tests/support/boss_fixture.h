// A bare battle with the real unit definitions in which a test spawns a boss
// and a few opponents the way the waves do (capsule bodies included), runs
// the boss's own update and steps the battle world.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "battle/units/unit_update.h"
#include "battle/units/units.h"
#include "platform/asset_pak.h"
#include "render/sprite_atlas.h"
#include "unit_behaviour_fixture.h"

class BossTest : public BattleTest {
protected:
    static constexpr float pi = 3.14159265f;

    // The generated archive's animation records: the bosses time their
    // attacks by their animations' lengths.
    static void SetUpTestSuite() {
        close_asset_paks();
        ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
        asset_source_mode = asset_source_archive;
        ASSERT_TRUE(load_atlas_cache("atlas", game_content.sprite_atlas, false));
        close_asset_paks();
    }
    static void TearDownTestSuite() { game_content.sprite_atlas = SpriteAtlas{}; }

    void TearDown() override {
        for (auto& [id, unit] : game_state.battle_units) destroy_unit_body(game_state.battle_world, unit);
        game_state.ui.camera_shake = {};
        BattleTest::TearDown();
    }
    Unit& spawn(int32_t kind, float x, float y, float angle = pi) {
        return spawn_battle_unit(definition_of_kind(kind), x, y, angle, 1);
    }
    // A player-side melee fighter standing still.
    Unit& spawn_player(float x, float y) {
        Unit& unit = spawn_battle_unit(player_melee(), x, y, 0, 1);
        b2Body_SetLinearVelocity(unit.body, {0, 0});
        return unit;
    }
    // The boss's per-unit update, then one world step (as the battle tick ends).
    void tick(Unit& boss, double dt) {
        update_unit(dt, boss);
        b2World_Step(game_state.battle_world, float(dt > 0 ? dt : 1.0 / 60), 4);
    }
    static bool finite(const Unit& u) {
        const b2Vec2 v = b2Body_GetLinearVelocity(u.body);
        return std::isfinite(u.x) && std::isfinite(u.y) && std::isfinite(u.angle) && std::isfinite(v.x) &&
               std::isfinite(v.y) && std::isfinite(b2Body_GetAngularVelocity(u.body));
    }
};
