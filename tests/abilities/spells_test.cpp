/*
 * Casts spells against the global game_state and reads the results back from it: cooldown timers,
 * the pending slot, wells, blizzards, falling shards and the looping sound. A slot cast takes
 * effect at once or leaves the slot pending until cast_pending_spell gives it a point. Blizzards
 * advance through update_blizzards, which the tests call with steps of their own. Cooldown timers
 * count up, and a successful cast puts its timer back to 0.
 */
#include "abilities/spells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "spell_fixture.h"
#include "battle/units/status_effects.h"
#include "content/game_content.h"

namespace {

struct Spells : SpellFixture {
    void SetUp() override {
        SpellFixture::SetUp();
        define_unit(2, unit_kind_peasant, unit_tag_enemy);
    }
    static Unit& spawn(float x, float y) { return spawn_battle_unit(2, x, y, 0, 1); }
    static size_t chills(const Unit& unit) {
        return size_t(std::count_if(unit.status_effects.begin(), unit.status_effects.end(),
                                    [](const StatusEffect& e) { return e.code == effect_blizzard; }));
    }
    // The unit must already carry the chill, because the result of the search is dereferenced as
    // it is.
    static StatusEffect& chill(Unit& unit) {
        return *std::find_if(unit.status_effects.begin(), unit.status_effects.end(),
                             [](const StatusEffect& e) { return e.code == effect_blizzard; });
    }
    static void run(double seconds, double step) {
        // The small margin absorbs rounding in the summed t. Ten additions of 0.1 end just below
        // 1, so without it run(1, 0.1) would make an eleventh update.
        for (double t = 0; t < seconds - 1e-9; t += step) update_blizzards(step);
    }
};

// Readiness starts exactly at 100: 99.9 is refused and 100 casts. The last two rows lie just
// outside the valid slots on either side and must be refused although the timer is ready.
TEST_F(Spells, TheInfernoCastsOnlyWhenUnlockedAndCooledDown) {
    struct Case {
        int32_t slot;
        float timer;
        bool unlocked;
        bool casts;
    } cases[] = {
        {spell_slot_inferno, 99.9f, true, false}, {spell_slot_inferno, 100, true, true},
        {spell_slot_inferno, 500, false, false},  {-1, 500, true, false},
        {spell_slot_count, 500, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " timer " << c.timer);
        game_state.player_attributes[attribute_inferno_spell].value = c.unlocked ? 1 : 0;
        game_state.spell_cooldown_timers[0] = c.timer;
        game_state.inferno_timer = 0;
        cast_spell_slot(c.slot);
        EXPECT_EQ(game_state.inferno_timer, c.casts ? 5.0f : 0.0f);
        EXPECT_EQ(game_state.spell_cooldown_timers[0], c.casts ? 0.0f : c.timer);
        EXPECT_EQ(game_state.pending_spell_slot, spell_slot_none);
    }
}

// Each slot's spell is cast by its own kind: at once, or at the placing click
// for a targeted one, and then its cooldown starts. A row whose kind has no
// cast fails here instead of sitting on the spell bar doing nothing.
TEST_F(Spells, EverySlotCastsItsOwnKindAndStartsItsCooldown) {
    for (int32_t slot = 0; slot < spell_slot_count; ++slot) {
        const SpellDefinition& spell = game_content.spell_definitions[size_t(slot)];
        SCOPED_TRACE(spell.key);
        game_state.spell_cooldown_timers[slot] = spell_timer_at_start;
        ASSERT_TRUE(cast_spell_slot(slot));
        // For a targeted spell cast_spell_slot just records the slot as pending, so the timer
        // still holds its start value until the spell is placed.
        if (spell.needs_target) {
            EXPECT_EQ(game_state.spell_cooldown_timers[slot], spell_timer_at_start) << "waits for the click";
            EXPECT_EQ(game_state.pending_spell_slot, slot);
            EXPECT_TRUE(cast_pending_spell({500, 100}));
        }
        EXPECT_EQ(game_state.pending_spell_slot, spell_slot_none);
        EXPECT_EQ(game_state.spell_cooldown_timers[slot], 0.0f);
    }
    // One effect of each sort after the loop shows that no slot ran another's cast and that the
    // placing click did not cast twice.
    EXPECT_EQ(game_state.inferno_timer, 5.0f);
    EXPECT_EQ(game_state.wells.size(), 1u);
    EXPECT_EQ(game_state.blizzards.size(), 1u);
}

TEST_F(Spells, ASpellWithoutACastStartsNothing) {
    for (int32_t slot : {spell_slot_inferno, spell_slot_blizzard}) {
        SpellDefinition& spell = game_content.spell_definitions[size_t(slot)];
        SCOPED_TRACE(spell.key);
        spell.kind = SpellKind::none;
        game_state.spell_cooldown_timers[slot] = spell_timer_at_start;
        if (spell.needs_target) {
            EXPECT_TRUE(cast_spell_slot(slot));  // only the spell's own cast knows
            EXPECT_FALSE(cast_pending_spell({500, 100}));
        } else {
            EXPECT_FALSE(cast_spell_slot(slot));
        }
        // A refused placing click still clears the pending slot, and neither route touches the
        // timer, so the spell stays ready.
        EXPECT_EQ(game_state.pending_spell_slot, spell_slot_none);
        EXPECT_EQ(game_state.spell_cooldown_timers[slot], spell_timer_at_start);
    }
    EXPECT_EQ(game_state.inferno_timer, 0.0f);
    EXPECT_TRUE(game_state.blizzards.empty());
    // The test has overwritten rows of the global game_content, so the definitions are set up
    // again for whatever runs next.
    init_spell_definitions();
}

TEST_F(Spells, ABlizzardReleasesItsShardsOnTheClockAndTheyLandWhereAimed) {
    cast_blizzard({500, 100});
    update_blizzards(0.25);
    EXPECT_EQ(game_state.blizzards[0].released, 2) << "floor(2.5)";
    ASSERT_EQ(game_state.blizzard_shards.size(), 2u);
    for (const BlizzardShard& shard : game_state.blizzard_shards) {
        EXPECT_LE(std::hypot(shard.target[0] - 500, shard.target[1] - 100), 80);
        // 400 px above and 100 px left of its mark, less the 75 px it fell this tick.
        const float left = std::hypot(shard.target[0] - shard.position[0], shard.target[1] - shard.position[1]);
        // Both shards have moved for the whole 0.25 s at 300 px/s, whatever their moment of
        // release: 412.3 - 75 = 337.3 px remain.
        EXPECT_NEAR(left, std::hypot(100.0f, 400.0f) - 75, 1e-3);
    }
    // Ticks shorter than the release interval: one shard at a time, 55 in all.
    int32_t released = 2, ticks = 0;
    while (!game_state.blizzards.empty() && ticks < 1000) {
        const int32_t before = game_state.blizzards[0].released;
        update_blizzards(1.0 / 64);
        ++ticks;
        // A finished blizzard is gone from the list and its count with it, so 55 is put in its
        // place; the step check below then demands that at least 54 were out before.
        const int32_t now = game_state.blizzards.empty() ? 55 : game_state.blizzards[0].released;
        EXPECT_LE(now - before, 1);
        released += now - before;
    }
    EXPECT_EQ(released, 55);
    EXPECT_NEAR(ticks, 336, 1) << "the clock reaches 5.5 s at 0.25 s + 336/64 s";
    EXPECT_FALSE(game_state.blizzard_shards.empty());
    // 412.3 px at 300 px/s take 1.37 s, so 1.5 s covers even a shard released on the very last
    // tick.
    run(1.5, 1.0 / 64);
    EXPECT_TRUE(game_state.blizzard_shards.empty()) << "every shard lands within about 1.4 s";
    EXPECT_TRUE(game_state.ui.camera_shake.active);
}

TEST_F(Spells, TwoBlizzardsShareOneLoopThatStopsAfterTheLastShardOfBoth) {
    cast_blizzard({0, 0});
    game_state.blizzard_sound = 1234;  // as if the loop had started
    // Casts at 0 s and 3 s release until 5.5 s and 8.5 s. The later checks fall at 6 s, 8.6 s and
    // 10.1 s: one blizzard left, none left but shards in the air, then nothing.
    run(3, 0.1);
    cast_blizzard({300, 0});
    EXPECT_EQ(game_state.blizzard_sound, 1234);
    run(3, 0.1);  // the first blizzard has released all
    EXPECT_EQ(game_state.blizzards.size(), 1u);
    EXPECT_EQ(game_state.blizzard_sound, 1234);
    run(2.6, 0.1);  // the second has too; shards still fall
    EXPECT_TRUE(game_state.blizzards.empty());
    ASSERT_FALSE(game_state.blizzard_shards.empty());
    EXPECT_EQ(game_state.blizzard_sound, 1234);
    run(1.5, 0.1);
    EXPECT_TRUE(game_state.blizzard_shards.empty());
    EXPECT_EQ(game_state.blizzard_sound, 0);
}

TEST_F(Spells, AUnitStruckByTwoShardsTakesBothHitsAndKeepsOneRenewedChill) {
    game_state.player_attributes[attribute_spell_damage_multiplier].value = 0.4;  // 20 a shard
    const int64_t id = spawn(100, 0).id;
    const int64_t far_id = spawn(400, 0).id;
    BlizzardShard shard;
    shard.target[0] = shard.position[0] = 100;
    shard.target[1] = shard.position[1] = 0;
    game_state.blizzard_shards.push_back(shard);
    update_blizzards(0.1);
    // Moved off 3 by hand so that a renewed chill can be told from one left untouched.
    chill(game_state.battle_units.at(id)).remaining = 2.9f;  // 0.1 s later
    game_state.blizzard_shards.push_back(shard);
    update_blizzards(0.1);
    Unit& unit = game_state.battle_units.at(id);
    EXPECT_DOUBLE_EQ(unit.health, 100 - 2 * 20);
    ASSERT_EQ(chills(unit), 1u);
    EXPECT_FLOAT_EQ(chill(unit).remaining, 3);
    EXPECT_EQ(chill(unit).removal_keys, removal_key_slowing);
    EXPECT_DOUBLE_EQ(game_state.battle_units.at(far_id).health, 100) << "out of the shard's reach";
    EXPECT_EQ(chills(game_state.battle_units.at(far_id)), 0u);
}

}  // namespace
