/*
 * Two tests cover how a game state record is set up and how it is copied. The first dirties a
 * record, runs init_game_state over it and compares fields with their starting values, then checks
 * a default-constructed Unit and Card. The second fills nested containers in one record, copies
 * it, destroys the source and only then reads the copy. A copy that still leaned on the source's
 * storage would therefore read freed memory.
 */
#include "state/game_state.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

TEST(GameStateRecord, FreshRecordHasItsConstructionValues) {
    GameState record;
    // Gold and a unit are put in first so that the later checks for zero gold and empty
    // battle_units show init_game_state clearing old contents, not just leaving a new record
    // alone.
    record.gold = 5;
    record.battle_units[3].id = 3;
    init_game_state(record);
    EXPECT_EQ(record.current_level, 1);
    EXPECT_EQ(record.max_level, 1);
    EXPECT_TRUE(record.auto_advance);
    EXPECT_EQ(record.ui.hud_view, hud_view_first_vendor);
    EXPECT_EQ(record.ui.previous_hud_view, hud_view_first_vendor);
    EXPECT_EQ(record.ui.selected_building, SelectedBuilding::none);
    EXPECT_EQ(record.ui.viewed_trial, INT_MAX);
    // lowest() is the most negative finite double; min() would be the smallest positive normal
    // one, which is greater than a time of 0.
    EXPECT_EQ(record.ui.last_gold_time, std::numeric_limits<double>::lowest());
    EXPECT_EQ(record.zoom, 1.0f);
    for (float t : record.spell_cooldown_timers) EXPECT_EQ(t, spell_timer_at_start);
    EXPECT_EQ(record.trial_index, INT_MAX);
    EXPECT_EQ(record.save_slot, -1);
    // isinf accepts both infinities, so the sign is tested separately: these two timers start at
    // plus infinity, coin_sound_time at minus infinity.
    EXPECT_TRUE(std::isinf(record.fireball_clock) && record.fireball_clock > 0);
    EXPECT_TRUE(std::isinf(record.bird_spawn_timer) && record.bird_spawn_timer > 0);
    EXPECT_TRUE(std::isinf(record.coin_sound_time) && record.coin_sound_time < 0);
    EXPECT_EQ(record.chieftain_ability_clock, FLT_MAX);
    EXPECT_EQ(record.camera_depth, -10.0f);
    EXPECT_EQ(record.pending_spell_slot, spell_slot_none);
    EXPECT_EQ(record.level_change_delta, 1);
    EXPECT_EQ(record.trial_flash.gap, 2.0f);
    EXPECT_FALSE(b2World_IsValid(record.battle_world));
    for (const BuildingQueue& q : record.building_queues) EXPECT_TRUE(q.ambient_on);
    EXPECT_TRUE(record.camp_paths.smooth);
    EXPECT_EQ(record.gold, 0);
    EXPECT_TRUE(record.battle_units.empty() && record.camp_units.empty() && record.warband.empty());
    EXPECT_TRUE(record.ui.overlay_stack.empty() && record.spawn_requests.empty());
    for (const AttributeValue& a : record.player_attributes) EXPECT_TRUE(a.contributions.empty() && a.base == 0);

    const Unit unit;
    EXPECT_EQ(unit.source_card_id, -1);
    EXPECT_TRUE(unit.alive && unit.visible && unit.advancing && unit.flank_pending);
    // The f suffix matters because the comparison is exact: 0.7f widened to double is about
    // 0.69999999, which does not equal 0.7.
    EXPECT_EQ(unit.kind6_factors[1], 0.7f);
    EXPECT_EQ(unit.kind6_factors[2], 3.0f);
    EXPECT_EQ(unit.poison_timer, FLT_MAX);
    EXPECT_EQ(unit.grub_attack, 2);
    EXPECT_EQ(unit.snake_pattern, 3);
    EXPECT_EQ(unit.golem_attack, 3);
    EXPECT_EQ(unit.golem_cooldown, 0.3f);
    const Card card;
    EXPECT_EQ(card.ability_id, -1);
    EXPECT_EQ(card.scale, 1.0f);
    EXPECT_EQ(card.sacrifice_slot, -1);
}

TEST(GameStateRecord, CopySurvivesTheOriginal) {
    // Allocated on the heap so that the source can be freed before the copy is read.
    GameState* original = new GameState;
    init_game_state(*original);
    Unit& unit = original->battle_units[4];
    unit.id = 4;
    StatusEffect effect;
    effect.code = 1;  // any code: what the copy keeps is checked, not what the effect does
    AttributeModifier modifier;
    modifier.attribute = attribute_damage;
    modifier.operation = modifier_percent;
    modifier.values = {0.25};
    effect.modifiers = {modifier};
    unit.status_effects.push_back(effect);
    unit.attributes[attribute_health].contributions.push_back({modifier_flat, 5, source_status_effect, 0, 0});
    Card card;
    card.attributes.push_back({1, 2, {0.5, 0.25}});
    card.chieftain.enchantments.push_back({3, {0.9}});
    original->warband[9] = card;
    original->ui.overlay_stack = {OVERLAY_PAUSE_MENU};
    original->spawn_requests.push_back(SpawnRequest{});
    original->spawn_requests.back().status_effects.push_back(effect);
    original->totem_event_queue.push_back(TotemEvent{});
    original->achievement_stats.ruptures.push_back({1.0, 4});
    original->mod_title = "a title long enough to live on the heap, not in the string itself";

    GameState copy;
    copy_game_state(copy, *original);
    // This needs a live record, so it comes before delete; from here on the reference unit
    // dangles.
    destroy_game_state(*original);
    delete original;

    ASSERT_EQ(copy.battle_units.count(4), 1u);
    const Unit& copied = copy.battle_units.at(4);
    // ASSERT rather than EXPECT: the next line indexes element 0, which must not be reached if the
    // list is empty.
    ASSERT_EQ(copied.status_effects.size(), 1u);
    EXPECT_EQ(copied.status_effects[0].modifiers[0].values, std::vector<double>{0.25});
    EXPECT_EQ(copied.attributes[attribute_health].contributions.size(), 1u);
    // 0.5 and 0.25 are exact in binary, so comparing whole vectors for equality is sound.
    EXPECT_EQ(copy.warband.at(9).attributes[0].qualities, (std::vector<double>{0.5, 0.25}));
    EXPECT_EQ(copy.warband.at(9).chieftain.enchantments[0].row, 3);
    EXPECT_EQ(copy.ui.overlay_stack.size(), 1u);
    EXPECT_EQ(copy.spawn_requests.front().status_effects.size(), 1u);
    EXPECT_EQ(copy.totem_event_queue.size(), 1u);
    EXPECT_EQ(copy.achievement_stats.ruptures.front().subject, 4);
    EXPECT_EQ(copy.mod_title, "a title long enough to live on the heap, not in the string itself");
}

}  // namespace
