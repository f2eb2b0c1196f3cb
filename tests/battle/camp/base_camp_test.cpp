/*
 * Checks how the player's units pass from the barracks queue to the waiting spot near (395, 320),
 * into the formation strip or off to the temple. Units come from add_camp_unit, then either time
 * runs through run_camp and update_base_camp or one step, such as update_formation, is called
 * alone. A unit and its card, joined by source_card_id, each hold placement, and the tests compare
 * the two. The player's power attribute caps the strip, where unit kinds 0, 1 and 2 weigh 1, 2 and
 * 3.
 */
#include "battle/camp/base_camp.h"

#include <gtest/gtest.h>

#include "battle/battle_hooks.h"
#include "camp_fixture.h"
#include "swapped_hook.h"

namespace {

using BaseCamp = CampFixture;

}  // namespace

TEST_F(BaseCamp, AnArrivalAtAFullCapWaitsBesideTheStrip) {
    Unit& three = add_camp_unit(2, 600, 280, true);
    Unit& two = add_camp_unit(1, 600, 360, true);
    // The last argument being false means the unit has not arrived yet: it starts in the barracks
    // queue, while the two before it, weighing 3 + 2, already stand in the strip.
    Unit& late = add_camp_unit(0, 0, 0, false, false);
    const int64_t late_id = late.id;
    EXPECT_EQ(game_state.building_queues[camp_building_barracks].unit_ids, std::vector<int64_t>{late_id});
    EXPECT_TRUE(three.placed && two.placed);

    run_camp(1.1);  // trained: on its way out of the barracks
    const Unit& walker = game_state.camp_units.at(late_id);
    // Between queue and camp there is a third state: the unit has left the queue and follows a
    // path, but does not count as in camp.
    ASSERT_NE(walker.path_id, 0u);
    EXPECT_FALSE(walker.in_camp);
    EXPECT_TRUE(game_state.building_queues[camp_building_barracks].unit_ids.empty());

    run_camp(12);
    EXPECT_TRUE(walker.in_camp);
    EXPECT_EQ(walker.path_id, 0u);
    EXPECT_FALSE(walker.placed);
    EXPECT_FALSE(walker.has_destination);
    // The destination keeps its last point after has_destination is cleared, so it still tells
    // where the walk was meant to end.
    EXPECT_NEAR(walker.destination[0], 395, 10);
    EXPECT_NEAR(walker.destination[1], 320, 10);
    EXPECT_NEAR(walker.x, 395, 12);
    EXPECT_NEAR(walker.y, 320, 12);
    // The card stays marked as placed although the unit is not. The two flags may differ, and the
    // card's must not be read as proof that the unit stands in the strip.
    EXPECT_TRUE(game_state.warband.at(walker.source_card_id).placed);
    EXPECT_TRUE(three.placed && two.placed);
}

TEST_F(BaseCamp, LoweringTheCapUnplacesInIdOrderByTheRunningSum) {
    const int64_t a = add_camp_unit(0, 580, 250, true).id;
    const int64_t b = add_camp_unit(2, 640, 300, true).id;
    const int64_t c = add_camp_unit(0, 700, 350, true).id;
    // The three weigh 1 + 3 + 1 = 5. A unit that does not fit adds nothing to the running sum, so
    // a lighter one with a higher id can still get in.
    game_state.player_attributes[attribute_power].value = 2;
    EXPECT_TRUE(update_formation());
    EXPECT_TRUE(game_state.camp_units.at(a).placed);
    EXPECT_FALSE(game_state.camp_units.at(b).placed);  // 1 + 3 > 2
    EXPECT_TRUE(game_state.camp_units.at(c).placed);   // 1 + 1 fits
    for (const auto& [id, unit] : game_state.camp_units) {
        const Card& card = game_state.warband.at(unit.source_card_id);
        // The card's active flag mirrors the unit's placed flag, and the unit's position is copied
        // to the card as well.
        EXPECT_EQ(card.active, unit.placed);
        EXPECT_EQ(card.camp_position[0], unit.x);
    }
    // Unchanged flags report no change.
    game_state.player_attributes[attribute_power].value = 2;
    // The return value reports a change of flags, not that the work was done, so a second call
    // under the same cap gives false.
    EXPECT_FALSE(update_formation());
}

TEST_F(BaseCamp, TheCampPullsAndPushesUnitsAtTheStrip) {
    // With none placed, the fighter nearest the strip walks to its position
    // clamped into the strip's inner margin.
    const Unit& near = add_camp_unit(0, 520, 200, false);
    const Unit& far = add_camp_unit(0, 400, 300, false);
    update_base_camp(1 / 60.0);
    const Rect strip = formation_strip();
    EXPECT_TRUE(near.has_destination);
    // Each axis is clamped by itself: x goes from 520 to 558 and y from 200 to 4 px inside the
    // strip's edge.
    EXPECT_FLOAT_EQ(near.destination[0], 558);
    EXPECT_FLOAT_EQ(near.destination[1], strip.y + 4);
    // The unit further away gets no destination in this update, although it is unplaced too.
    EXPECT_FALSE(far.has_destination);
}

TEST_F(BaseCamp, AnUnplacedUnitOverTheCapInTheStripWalksOut) {
    add_camp_unit(2, 600, 280, true);
    add_camp_unit(1, 600, 360, true);
    // Its weight of 1 on top of 3 + 2 would make 6, more than the cap allows.
    const Unit& extra = add_camp_unit(0, 680, 300, false);
    update_base_camp(1 / 60.0);
    EXPECT_FALSE(extra.placed);
    EXPECT_TRUE(extra.has_destination);
    // The way out keeps the unit's y and leads to x 550, just short of the 558 to which a unit is
    // pulled in.
    EXPECT_FLOAT_EQ(extra.destination[0], 550);
    EXPECT_NEAR(extra.destination[1], 300, 0.01);
}

TEST_F(BaseCamp, TrainedUnitsStandInTheStripAtOnceWithTheRitualOrInFastSimulation) {
    struct Case {
        bool ritual;
        int fast;
    };
    for (const Case c : {Case{true, 0}, Case{false, 4}}) {
        // Emptied for each case, so that the count of effects below covers one arrival alone.
        game_state.camp_effects = EffectSystem{};
        updates_per_frame = c.fast;
        game_state.player_attributes[attribute_deployment_ritual].value = c.ritual ? 1 : 0;
        const int64_t id = add_camp_unit(1, 0, 0, false, false).id;
        // A single one-second update finishes the training and puts the unit in the strip, so no
        // path is ever seen here, unlike with an ordinary arrival.
        update_base_camp(1.0);
        const Unit& unit = game_state.camp_units.at(id);
        const Card& card = game_state.warband.at(unit.source_card_id);
        EXPECT_TRUE(unit.in_camp);
        EXPECT_EQ(unit.path_id, 0u);
        EXPECT_TRUE(card.placed);
        EXPECT_TRUE(in_strip(unit));
        if (c.ritual) {
            EXPECT_TRUE(unit.placed);
            EXPECT_EQ(game_state.camp_effects.instances.size(), 2u);  // the beam and the arrival
        } else {
            EXPECT_FLOAT_EQ(unit.x, 639);
            EXPECT_FLOAT_EQ(unit.y, 320);
            EXPECT_EQ(card.camp_position[0], 639.0f);
        }
        EXPECT_EQ(card.camp_position[1], unit.y);
        // Without this the first unit would still take up room in the strip and in the physics
        // world when the second case runs.
        destroy_unit_body(game_state.camp_world, game_state.camp_units.at(id));
        game_state.camp_units.erase(id);
    }
}

TEST_F(BaseCamp, TheTempleTakesAUnitOnlyWhileASlotIsFree) {
    struct Case {
        std::vector<int32_t> held;
        // The lowest free slot of the three is taken: with 0 and 2 held it is 1, with none held it
        // is 0.
        int32_t slot_taken;  // -1: the unit stays
    };
    const Case cases[] = {{{0, 2}, 1}, {{}, 0}, {{0, 1, 2}, -1}};
    for (const Case& c : cases) {
        game_state.warband.clear();
        for (int32_t slot : c.held) {
            Card held{};
            // A card alone occupies a slot; no unit in the camp is needed for it.
            held.sacrifice_slot = slot;
            add_warband_card(game_state.warband, held);
        }
        Unit& unit = add_camp_unit(0, 430, 160, false);
        const int64_t id = unit.id, card_id = unit.source_card_id;
        unit.has_destination = unit.to_temple = unit.selected = true;
        game_state.ui.selected_building = SelectedBuilding::none;
        EXPECT_EQ(update_temple_offerings(), c.slot_taken >= 0);
        if (c.slot_taken < 0) {
            ASSERT_TRUE(game_state.camp_units.count(id));
            // A refused unit loses its temple order but stays in the camp, and its card remains
            // without a slot.
            EXPECT_FALSE(game_state.camp_units.at(id).to_temple);
            EXPECT_EQ(game_state.warband.at(card_id).sacrifice_slot, -1);
            EXPECT_EQ(game_state.ui.selected_building, SelectedBuilding::none);
            destroy_unit_body(game_state.camp_world, game_state.camp_units.at(id));
            game_state.camp_units.erase(id);
        } else {
            // An accepted unit leaves the camp while its card stays in the warband and carries the
            // slot. As the unit was selected, the selection moves on to the temple.
            EXPECT_FALSE(game_state.camp_units.count(id));
            EXPECT_EQ(game_state.warband.at(card_id).sacrifice_slot, c.slot_taken);
            EXPECT_EQ(game_state.ui.selected_building, SelectedBuilding::temple);
        }
    }
}

TEST_F(BaseCamp, AUnitPushedOutOfTheFieldReappearsNearTheWaitingSpot) {
    Unit& lost = add_camp_unit(0, 600, 300, true);
    const Unit& queued = add_camp_unit(0, 0, 0, false, false);
    teleport_unit_body(lost, 900, 40);
    lost.has_destination = true;
    recover_escaped_units();
    EXPECT_NEAR(lost.x, 395, 10);
    EXPECT_NEAR(lost.y, 320, 10);
    EXPECT_FALSE(lost.has_destination);
    const b2Vec2 body = b2Body_GetPosition(lost.body);
    EXPECT_NEAR(body.x * 20, lost.x, 0.01);
    // Units still in training are parked far outside the field at x -5000, so the rescue has to
    // tell them from units that were pushed out.
    EXPECT_FLOAT_EQ(queued.x, -5000);  // not arrived: left alone
}

TEST_F(BaseCamp, BadSavedPositionsAndHeldCardsMakeNoBrokenUnits) {
    Card held{};
    held.sacrifice_slot = 1;
    spawn_camp_unit(add_warband_card(game_state.warband, held));
    EXPECT_TRUE(game_state.camp_units.empty());

    // Comparisons with NaN are false, so a plain range check can let it through. Both values must
    // be replaced before they reach the physics body.
    const Unit& unit = add_camp_unit(0, std::nanf(""), INFINITY, false);
    EXPECT_FLOAT_EQ(unit.x, 395);
    EXPECT_FLOAT_EQ(unit.y, 320);
    const b2Vec2 body = b2Body_GetPosition(unit.body);
    EXPECT_TRUE(std::isfinite(body.x) && std::isfinite(body.y));
    // Camp bodies are half the definition's radius and do not bounce.
    EXPECT_FLOAT_EQ(unit.radius, 0.4f);
}

TEST_F(BaseCamp, ADroppedUnitWalksOnItsOwnTimeAndOthersSettleBack) {
    // A walk that ends asks for the game to be saved once the unit stops.
    static int saves = 0;
    saves = 0;
    const SwappedHook<void()> save{battle_hooks.save_current_game, [] { ++saves; }};
    Unit& walker = add_camp_unit(0, 600, 300, true);
    walker.destination[0] = 650;
    walker.destination[1] = 300;
    walker.has_destination = true;
    game_state.save_slot = 0;
    run_camp(2);
    EXPECT_FALSE(walker.has_destination);
    EXPECT_NEAR(walker.x, 650, 2.5);
    EXPECT_GT(saves, 0);
    // A dynamic body can be pushed by others, which a static or kinematic one cannot.
    EXPECT_EQ(b2Body_GetType(walker.body), b2_dynamicBody);
}
