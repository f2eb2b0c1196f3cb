/*
 * Drives a mission's card hand from the deal to the battlefield. The tests write the warband,
 * hand, power and phase straight into the shared game_state, call reset_card_hands or
 * play_hand_card_at, then read the outcome back from the same state. A play starts from
 * hand_drag_index, so a card has to be held before it can be released at a point. The fixture
 * supplies the Box2D world that fielded units need and a fixed random state. deal_cards is also
 * checked alone, on a pool passed to it.
 */
#include "progression/mission_hands.h"

#include <gtest/gtest.h>

#include <set>

#include "battle/presentation/battlefield_view.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/random.h"
#include "state/game_state.h"

namespace {

// A mission battle over the real content tables and an empty battle world.
struct MissionHands : testing::Test {
    // init_game_state has to precede the session mode and the world id, because both are written
    // into the state it prepares. The random state is set to the same number for each test, so a
    // deal does not depend on which tests ran before.
    void SetUp() override {
        headless_mode = true;
        init_content_tables();
        init_game_state(game_state);
        reset_player_attribute_bases(game_state.player_attributes);
        recompute_player_attributes();
        game_state.session_mode = SessionMode::mission;
        b2WorldDef def = b2DefaultWorldDef();
        // Box2D's default world pulls bodies down the y axis; with zero gravity a fielded unit is
        // not dragged away from its landing point.
        def.gravity = {0, 0};
        game_state.battle_world = b2CreateWorld(&def);
        game_rng_state = 99;
    }
    void TearDown() override {
        // Unit bodies belong to the battle world, so they go while it still exists; b2DestroyWorld
        // makes their ids invalid.
        for (auto& [id, unit] : game_state.battle_units) destroy_unit_body(game_state.battle_world, unit);
        b2DestroyWorld(game_state.battle_world);
        destroy_game_state(game_state);
        headless_mode = false;
    }
    // init_card fills every field the tests leave alone; a test that cares about the card's id
    // sets it afterwards.
    static Card unit_card(uint32_t definition) {
        Card card;
        init_card(card);
        card.definition = definition;
        return card;
    }
    // A hand of the given cards with the first one held.
    static void hold(std::vector<Card> hand, int32_t power) {
        game_state.mission_hand = std::move(hand);
        game_state.mission_power = power;
        game_state.hand_drag_index = 0;
    }
    // The landing test measures the visible field's edges from this point, half the field to each
    // side.
    static Vec2 field_centre() {
        const BattlefieldOrigin origin = battlefield_origin(false);
        return {float(origin.x), float(origin.y)};
    }
};

TEST_F(MissionHands, DealCardsTakesEachPoolCardAtMostOnce) {
    std::vector<Card> pool;
    for (uint32_t d = 0; d < 6; ++d) pool.push_back(unit_card(d));
    // With six cards in the pool the counts cover none, fewer, exactly all and too many: asking
    // for 9 must give 6, not repeats. The six definitions differ, so a set smaller than the deal
    // means some card came out twice.
    for (int32_t count : {0, 4, 6, 9}) {
        const std::vector<Card> dealt = deal_cards(pool, count);
        std::set<uint32_t> seen;
        for (const Card& card : dealt) seen.insert(card.definition);
        EXPECT_EQ(dealt.size(), size_t(std::min(count, 6))) << count;
        EXPECT_EQ(seen.size(), dealt.size()) << "a card dealt twice, count " << count;
    }
    EXPECT_TRUE(deal_cards({}, 3).empty());
}

// A warband of two gives 2 + 2 + 1 = 5 cards: the whole warband, the whole warband again, then the
// hero in last place. The phase and power set here differ from the expected ones, so the reset
// itself must move the phase to hand and raise the power from 1 to 4.
TEST_F(MissionHands, TwoPickedCardsAreDealtTwiceThenTheHero) {
    add_warband_card(game_state.warband, unit_card(0));
    add_warband_card(game_state.warband, unit_card(4));
    game_state.mission_phase = MissionPhase::choosing;
    game_state.mission_power = 1;
    reset_card_hands();

    // Stops the test on a wrong size, since the lines below index the hand up to 4.
    ASSERT_EQ(game_state.mission_hand.size(), 5u);
    // Multisets compare each pair without regard to order: either card may come first, but each
    // half must hold both.
    std::multiset<uint32_t> first{game_state.mission_hand[0].definition, game_state.mission_hand[1].definition};
    std::multiset<uint32_t> second{game_state.mission_hand[2].definition, game_state.mission_hand[3].definition};
    EXPECT_EQ(first, (std::multiset<uint32_t>{0, 4}));
    EXPECT_EQ(second, (std::multiset<uint32_t>{0, 4}));
    EXPECT_EQ(game_state.mission_hand[4].definition, hero_unit_row);
    EXPECT_EQ(game_state.mission_hand[4].kind, UnitOrTotem::unit);
    EXPECT_TRUE(game_state.mission_deck.empty());
    EXPECT_EQ(game_state.mission_phase, MissionPhase::hand);
    EXPECT_EQ(game_state.mission_power, 4);
    EXPECT_EQ(game_state.mission_power_max, 4);

    // An empty warband still gets its hero.
    game_state.warband.clear();
    reset_card_hands();
    // One card also shows that the five from the earlier deal were replaced, not added to.
    ASSERT_EQ(game_state.mission_hand.size(), 1u);
    EXPECT_EQ(game_state.mission_hand[0].definition, hero_unit_row);
}

TEST_F(MissionHands, PlayingACardSpendsItsPowerAndFieldsItsUnit) {
    Card shaman = unit_card(4);  // costs 2
    shaman.id = 7;
    // Power 3 less the shaman's cost of 2 leaves the 1 expected below. The second card is there to
    // show that the hand closes the gap.
    hold({shaman, unit_card(0)}, 3);
    play_hand_card_at(field_centre());

    EXPECT_EQ(game_state.hand_drag_index, -1);
    EXPECT_EQ(game_state.mission_power, 1);
    ASSERT_EQ(game_state.mission_hand.size(), 1u);
    EXPECT_EQ(game_state.mission_hand[0].definition, 0u);  // the later card moved up
    ASSERT_EQ(game_state.battle_units.size(), 1u);
    const Unit& unit = game_state.battle_units.begin()->second;
    EXPECT_EQ(unit.definition, 4u);
    // The unit carries the id of the card it came from, which is why the card was given a
    // recognisable 7.
    EXPECT_EQ(unit.source_card_id, 7);
    EXPECT_EQ(unit.group, game_state.current_level);
    EXPECT_TRUE(unit.from_mission_hand);
    EXPECT_EQ(game_state.mission_phase, MissionPhase::choosing);
}

// Cost 3 against power 2: the release must clear the held index yet leave power, hand and field as
// they were.
TEST_F(MissionHands, ACardDearerThanThePowerLeftOnlyDropsTheHold) {
    hold({unit_card(11), unit_card(0)}, 2);  // a catapult costs 3
    play_hand_card_at(field_centre());
    EXPECT_EQ(game_state.hand_drag_index, -1);
    EXPECT_EQ(game_state.mission_power, 2);
    EXPECT_EQ(game_state.mission_hand.size(), 2u);
    EXPECT_TRUE(game_state.battle_units.empty());

    // No card held, or a held index the hand no longer has: nothing happens.
    for (int32_t index : {-1, 2}) {
        game_state.hand_drag_index = index;
        play_hand_card_at(field_centre());
        EXPECT_EQ(game_state.hand_drag_index, -1);
        EXPECT_TRUE(game_state.battle_units.empty());
    }
}

// The hero is fielded even with power 0, so the usual cost check must not stop it. Its play
// empties the hand and moves the phase on to hero_played. Its starting health is the stored
// fraction of its own health attribute, here one half.
TEST_F(MissionHands, TheHeroEndsTheHandPhaseWithItsHealthShare) {
    for (int32_t power : {0, 4}) {
        // The previous pass left a unit and the hero_played phase behind; both are reset so that
        // begin() finds this pass's hero and the phase change is seen afresh.
        game_state.battle_units.clear();
        game_state.mission_phase = MissionPhase::hand;
        game_state.hero_health_fraction = 0.5;
        Card hero = unit_card(hero_unit_row);
        hold({hero}, power);
        play_hand_card_at(field_centre());
        EXPECT_EQ(game_state.mission_phase, MissionPhase::hero_played) << power;
        EXPECT_TRUE(game_state.mission_hand.empty()) << power;
        ASSERT_EQ(game_state.battle_units.size(), 1u) << power;
        const Unit& unit = game_state.battle_units.begin()->second;
        EXPECT_DOUBLE_EQ(unit.health, 0.5 * unit.attributes[attribute_health].value) << power;
    }
}

// A release outside the field is clamped, not refused. Across, the limits are the visible edges;
// upwards, they are 25% and 95% of the visible height measured from the bottom. Both spans grow
// with the zoom, so 1.2 would expose a limit that ignored it.
TEST_F(MissionHands, APlayedCardLandsInsideTheVisibleField) {
    game_state.zoom = 1.2f;
    const Vec2 centre = field_centre();
    const float half_width = float(virtual_half_width) * game_state.zoom;
    const float height = 2 * float(virtual_half_height) * game_state.zoom;
    const float bottom = centre.y - height / 2;
    struct Case {
        const char* name;
        Vec2 release, landing;
    };
    // The first two cases each break one limit and the third breaks both, showing that x and y are
    // clamped independently. The last lies within the limits and must land exactly where it was
    // released.
    const Case cases[] = {
        {"below the lower quarter", {centre.x, bottom + 10}, {centre.x, bottom + 0.25f * height}},
        {"beyond the right edge", {centre.x + 5000, centre.y}, {centre.x + half_width, centre.y}},
        {"beyond the left edge, above the top", {centre.x - 5000, centre.y + 5000},
         {centre.x - half_width, bottom + 0.95f * height}},
        {"inside the field", {centre.x + 20, centre.y - 30}, {centre.x + 20, centre.y - 30}},
    };
    for (const Case& c : cases) {
        game_state.battle_units.clear();
        hold({unit_card(0)}, 4);
        play_hand_card_at(c.release);
        ASSERT_EQ(game_state.battle_units.size(), 1u) << c.name;
        const Unit& unit = game_state.battle_units.begin()->second;
        EXPECT_NEAR(unit.x, c.landing.x, 0.5f) << c.name;
        EXPECT_NEAR(unit.y, c.landing.y, 0.5f) << c.name;
    }
}

}  // namespace
