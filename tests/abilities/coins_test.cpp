/*
 * Follows coins from the drop to credited gold, with a real Box2D world and the time, cursor and
 * random draw under the test's control. spawn_coins_for_gold breaks an amount into powers of ten,
 * update_coins lands the coins, sends them to the cursor or the counter and credits them on
 * arrival, and merge_coins thins out a crowded field. All of it works on global state, so SetUp
 * gives that state known values and TearDown puts the shared hooks back and destroys the worlds.
 * Many tests skip the drop, place coins straight into the lists with put and run one step of the
 * path.
 */
#include "abilities/coins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "battle/battle_clock.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/unit_movement.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/mouse_state.h"
#include "platform/random.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"

namespace {

// Replaces the random draw behind the breaking up of coins: 0 leaves the plain decimal digits, a
// value just below 1 breaks coins up while the field has room.
double fixed_draw = 0;
double fixed_break_up_draw() { return fixed_draw; }

struct Coins : testing::Test {
    void SetUp() override {
        // The cursor's place in the world comes from the window and the
        // virtual area, which other tests of this program change.
        window_width = 854;
        window_height = 480;
        window_aspect = 854.0f / 480.0f;
        virtual_half_width = 1600;
        virtual_half_height = 900;
        visible_virtual_area = VirtualRect{};
        mouse_x = mouse_y = 0;
        headless_mode = false;  // a headless run shows no gold texts
        // The coin world and the attributes are stored in game_state, so they are set after it is
        // initialised.
        init_game_state(game_state);
        game_state.coin_world = create_coin_world();
        game_state.player_attributes[attribute_gold_gain].value = 1;
        game_state.player_attributes[attribute_cursor_gold_pickup_range].value = 30;
        // 0 is the ordinary pace, at which gold falls as coins; the fast simulation test sets 8
        // instead.
        updates_per_frame = 0;
        // A time unlike the -1 that a test writes into last_gold_time, so a stamp of now can be
        // told from one left alone.
        battle_seconds = 100;
        // With the cursor outside the window no coin is picked up, so tests that want pick-ups
        // turn this on.
        mouse_in_client = false;
        gold_break_up_draw = fixed_break_up_draw;
        fixed_draw = 0;
    }
    void TearDown() override {
        // The draw, the pace and the cursor flag are globals that outlive the fixture, so later
        // tests would inherit whatever is left in them.
        gold_break_up_draw = game_random_tempered;
        updates_per_frame = 0;
        mouse_in_client = false;
        destroy_physics_worlds();
        destroy_game_state(game_state);
    }

    // Both ends of the hop equal the position, so a landing coin comes down where it was put. No
    // physics body is made here; a landing coin gets one when update_coins brings it to rest.
    // Callers are done with the returned reference before they put another coin into the same
    // list, since a growing list could move its coins.
    static Coin& put(int32_t denomination, float x, float y, int32_t state = coin_resting) {
        Coin coin;
        coin.state = state;
        coin.denomination = denomination;
        coin.position[0] = coin.land_from[0] = coin.land_to[0] = x;
        coin.position[1] = coin.land_from[1] = coin.land_to[1] = y;
        auto& list = game_state.coin_lists[coin_list_of(denomination)];
        list.push_back(coin);
        return list.back();
    }
    // How many coins of each denomination 0 to 3 lie in the lists.
    static std::array<int, 4> low_denominations() {
        std::array<int, 4> n{};
        for (const auto& list : game_state.coin_lists)
            for (const Coin& c : list)
                if (c.denomination >= 0 && c.denomination < 4) n[size_t(c.denomination)] += 1;
        return n;
    }
    // Ticks the coins until none is left (at most 5 s).
    static void tick_until_empty() {
        // The bound of 300 updates keeps a coin that does not arrive from hanging the test. The
        // loop then ends silently, so the caller checks what was credited.
        for (int i = 0; i < 300 && coin_count() > 0; ++i) update_coins(1.0 / 60);
    }
};

TEST_F(Coins, AGoldDropBreaksIntoDecimalCoinsLessOftenAsTheFieldFills) {
    struct Case {
        double draw;
        size_t coins_out;
        std::array<int, 4> expected;
    };
    // At draw 0 the digits of 1234 come out as they are: 4 ones, 3 tens, 2 hundreds, 1 thousand.
    // At a high draw each coin above the ones becomes ten of the next lower kind: 10 hundreds, 20
    // tens and 30 ones beside the 4, and 1000 + 200 + 34 is 1234 again. With 2000 coins out even
    // the highest draw breaks nothing.
    const Case cases[] = {
        {0.0, 0, {4, 3, 2, 1}},
        {0.9999999, 0, {34, 20, 10, 0}},
        {0.9999999, 2000, {4, 3, 2, 1}},
        {0.9999999, 2500, {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        clear_all_coins();
        // The fillers are coins of 10^7, which low_denominations does not count, so only the coins
        // of the drop are compared.
        for (size_t i = 0; i < c.coins_out; ++i) put(7, 0, 0);
        fixed_draw = c.draw;
        spawn_coins_for_gold(1234, 50, 60);
        EXPECT_EQ(low_denominations(), c.expected) << c.draw << " " << c.coins_out;
    }
    // Every new coin starts its hop at the drop point, within the spread.
    for (const Coin& coin : game_state.coin_lists[0]) {
        EXPECT_EQ(coin.state, coin_landing);
        EXPECT_EQ(coin.land_from[0], 50);
        EXPECT_LE(std::hypot(coin.land_to[0] - 50, coin.land_to[1] - 60), 200.0f);
    }
}

TEST_F(Coins, FastSimulationCreditsAtOnceAndNothingOrLessIsNoGold) {
    struct Case {
        double amount;
        bool fast;
        double gold;           // credited
        bool gold_time_moved;  // last_gold_time set to now
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each coin is rounded before it is added: at a gain of 1.5 a one is worth 2, so 1234 gives 8
    // + 45 + 300 + 1500 = 1853 and not 1851. A fast credit stamps last_gold_time even when zero, a
    // negative amount or NaN adds no gold; at the ordinary pace such an amount leaves the stamp
    // alone.
    const Case cases[] = {
        {1234, true, 2 * 4 + 15 * 3 + 150 * 2 + 1500, true},
        {0, true, 0, true},
        {0, false, 0, false},
        {-50, false, 0, false},
        {-50, true, 0, true},
        {nan, true, 0, true},
    };
    game_state.player_attributes[attribute_gold_gain].value = 1.5;
    for (const Case& c : cases) {
        game_state.gold = game_state.run_gold = 0;
        game_state.ui.last_gold_time = -1;
        updates_per_frame = c.fast ? 8 : 0;
        spawn_coins_for_gold(c.amount, 0, 0);
        EXPECT_EQ(game_state.gold, c.gold) << c.amount << " " << c.fast;
        EXPECT_EQ(game_state.run_gold, c.gold) << c.amount << " " << c.fast;
        EXPECT_EQ(game_state.ui.last_gold_time == battle_seconds, c.gold_time_moved) << c.amount << " " << c.fast;
        EXPECT_EQ(coin_count(), 0u) << c.amount << " " << c.fast;
    }
}

TEST_F(Coins, CoinValuesAreRoundedDoublesAndCreditsRefuseNonNumbers) {
    struct Case {
        double gain;
        int32_t denomination;
        double value;
    };
    // 1.5 rounds up to 2 and 0.24 down to 0. Ten times 10^18 is 1e19, beyond the signed 64-bit
    // limit of about 9.2e18, so the value has to stay a double.
    const Case cases[] = {{1.5, 0, 2}, {1.5, 1, 15}, {10, 18, 1e19}, {1, 2, 100}, {0.24, 0, 0}};
    for (const Case& c : cases) {
        game_state.player_attributes[attribute_gold_gain].value = c.gain;
        EXPECT_EQ(coin_value(c.denomination), c.value) << c.gain << " " << c.denomination;
    }

    // During a running trial one credit goes into all four totals checked below.
    game_state.session_mode = SessionMode::trial;
    game_state.ui.trial_running = true;
    credit_gold(5);
    // A total that has once taken in NaN or an infinity does not become finite again by adding, so
    // such amounts are refused before they reach any of the four.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
        credit_gold(bad);
    EXPECT_EQ(game_state.gold, 5);
    EXPECT_EQ(game_state.run_gold, 5);
    EXPECT_EQ(game_state.trial_gold, 5);
    EXPECT_EQ(game_state.trial_reward_gold, 5);
}

TEST_F(Coins, TenCloseCoinsMergeOnlyWithTheirOwnDenomination) {
    // A grid 50 coins wide at 1 px spacing keeps the coins close together. 2001 is over the limit;
    // one merge takes ten and adds one, which gives 1992, and merging stops there although many
    // more tens lie ready.
    for (int i = 0; i < 2001; ++i) put(0, 100 + float(i % 50), 100 + float(i / 50));
    merge_coins();
    EXPECT_EQ(coin_count(), 1992u);
    ASSERT_EQ(game_state.coin_lists[1].size(), 1u);
    EXPECT_EQ(game_state.coin_lists[1][0].denomination, 1);

    // List 4 holds nine coins of 10^4 and one of 10^5 side by side; with the
    // field over the limit (coins in flight never merge) they stay apart.
    clear_all_coins();
    // Coins in flight count towards the field's total without being material for a merge: 1991 + 9
    // + 1 is 2001, over the limit, yet no ten resting coins share a denomination.
    for (int i = 0; i < 1991; ++i) put(0, 0, 0, coin_to_counter);
    for (int i = 0; i < 9; ++i) put(4, 300 + float(i), 300);
    put(5, 300, 301);
    merge_coins();
    EXPECT_EQ(coin_count(), 2001u);
    // The tenth coin of 10^4 completes a set: 2002 - 10 + 1 = 1993. The result is a 10^5 coin in
    // the same list, beside the one put there by hand, hence the two fives.
    put(4, 310, 300);
    merge_coins();
    EXPECT_EQ(coin_count(), 1993u);
    int fives = 0;
    for (const Coin& c : game_state.coin_lists[4]) fives += c.denomination == 5;
    EXPECT_EQ(fives, 2);
}

TEST_F(Coins, AMergeLeavesTheHeapItTakesFromAsleep) {
    // Eleven coins come to rest touching one another and fall asleep; with
    // the field over the limit ten of them merge, and the two left keep
    // sleeping: taking coins out of a heap does not stir it.
    create_coin_arena();
    const BattlefieldOrigin origin = battlefield_origin(true);
    for (int i = 0; i < 11; ++i)
        put(0, float(origin.x) + float(i % 4) * 7, float(origin.y) + float(i / 4) * 7, coin_landing);
    // 0.2 s is enough to end the hop, after which the coins rest and have bodies.
    update_coins(0.2);
    // Three seconds of plain physics steps let the heap settle; Box2D puts bodies to sleep only
    // after they have been still for a while.
    for (int i = 0; i < 180; ++i) b2World_Step(game_state.coin_world, 1.0f / 60, 4);
    const auto& heap = game_state.coin_lists[0];
    // The heap has to be asleep before the merge, or the checks at the end would say nothing about
    // what the merge does.
    for (const Coin& c : heap) ASSERT_FALSE(b2Body_IsAwake(c.body));
    for (int i = 0; i < 1990; ++i) put(0, 0, 0, coin_to_counter);

    merge_coins();
    EXPECT_EQ(coin_count(), 1992u);
    ASSERT_EQ(game_state.coin_lists[1].size(), 1u);
    // The merged coin is held to the same rule as the heap: its new body has to start asleep,
    // since an awake one could wake those it touches.
    std::vector<b2BodyId> left = {game_state.coin_lists[1][0].body};
    // The 1990 fillers in flight share this list, so the state picks out what is left of the heap.
    // Ten of its eleven coins went into the merge; the one over and the new coin make two bodies.
    for (const Coin& c : heap)
        if (c.state == coin_resting) left.push_back(c.body);
    ASSERT_EQ(left.size(), 2u);
    for (b2BodyId body : left) {
        ASSERT_TRUE(b2Body_IsValid(body));
        EXPECT_FALSE(b2Body_IsAwake(body));
    }
}

TEST_F(Coins, CursorPickUpsNearTogetherShareOneGoldText) {
    game_state.player_attributes[attribute_gold_gain].value = 1;
    mouse_in_client = true;
    const Vec2 c = world_to_screen();
    put(1, c.x + 5, c.y);
    update_coins(1.0 / 60);
    ASSERT_EQ(game_state.floating_texts.size(), 1u);
    EXPECT_EQ(game_state.floating_texts[0].kind, FloatingTextKind::gold);
    EXPECT_EQ(game_state.floating_texts[0].amount, 10);
    EXPECT_EQ(game_state.coin_lists[1][0].state, coin_to_cursor);

    // This coin lies hypot(20, 5), about 20.6 px, from the cursor, inside the range of 30. At age
    // 0.1 the text can still be joined: 10 + 1 = 11, and its age goes back to 0.
    game_state.floating_texts[0].age = 0.1f;
    put(0, c.x - 20, c.y + 5);
    update_coins(1.0 / 60);
    ASSERT_EQ(game_state.floating_texts.size(), 1u);
    EXPECT_EQ(game_state.floating_texts[0].amount, 11);
    EXPECT_EQ(game_state.floating_texts[0].age, 0);

    // At 0.2 the text is too old to join, so the next coin opens a second one with its own 100.
    game_state.floating_texts[0].age = 0.2f;
    put(2, c.x, c.y - 5);
    update_coins(1.0 / 60);
    ASSERT_EQ(game_state.floating_texts.size(), 2u);
    EXPECT_EQ(game_state.floating_texts[1].amount, 100);

    // Gold rises only as each coin reaches the counter.
    EXPECT_EQ(game_state.gold, 0);
    tick_until_empty();
    EXPECT_EQ(game_state.gold, 111);
    // Each denomination that arrived sets the bit of its own number: 0, 1 and 2.
    EXPECT_EQ(game_state.ui.collected_coin_kinds, 0b111u);
}

TEST_F(Coins, ACollectedCoinFliesStraightToTheCounterAndCreditsOnArrival) {
    struct Case {
        bool under_cursor;
        size_t texts;
    };
    // The mark wins over the cursor: both coins head for the counter without going to the cursor
    // first. Only the one within reach also shows a gold text; the other lies about 224 px away,
    // far outside the range of 30.
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        clear_all_coins();
        game_state.floating_texts.clear();
        game_state.gold = 0;
        mouse_in_client = true;
        const Vec2 cursor = world_to_screen();
        Coin& coin = put(18, cursor.x + (c.under_cursor ? 5.0f : 200.0f), cursor.y + (c.under_cursor ? 0.0f : -100.0f));
        coin.collected = true;
        game_state.player_attributes[attribute_gold_gain].value = 10;
        update_coins(1.0 / 60);
        EXPECT_EQ(game_state.coin_lists[4][0].state, coin_to_counter) << c.under_cursor;
        EXPECT_EQ(game_state.floating_texts.size(), c.texts) << c.under_cursor;
        EXPECT_EQ(game_state.gold, 0);
        tick_until_empty();
        EXPECT_EQ(coin_count(), 0u);
        EXPECT_EQ(game_state.gold, 1e19) << c.under_cursor;
    }
}

TEST_F(Coins, TheCursorTakesNothingOutsideTheVendorViewsOrTheWindow) {
    struct Case {
        int32_t hud_view;
        bool in_window;
    };
    // The first two cases have the cursor in the window but the wrong view, the third the right
    // view with the cursor outside. The coin lies exactly at the cursor, so distance cannot be
    // what spares it.
    for (const Case& c : {Case{hud_view_cards, true}, Case{hud_view_prestige, true}, Case{hud_view_first_vendor, false}}) {
        clear_all_coins();
        game_state.ui.hud_view = c.hud_view;
        mouse_in_client = c.in_window;
        const Vec2 cursor = world_to_screen();
        put(0, cursor.x, cursor.y);
        update_coins(1.0 / 60);
        EXPECT_EQ(game_state.coin_lists[0][0].state, coin_resting) << c.hud_view << " " << c.in_window;
        // A collector's mark still sends it off.
        game_state.coin_lists[0][0].collected = true;
        update_coins(1.0 / 60);
        EXPECT_EQ(game_state.coin_lists[0][0].state, coin_to_counter) << c.hud_view << " " << c.in_window;
    }
}

TEST_F(Coins, CoinsFromTheirThirdWonLevelOnPassThroughTheWalls) {
    // The coin has to land first, since the filter read below belongs to the shape of its body.
    Coin& resting = put(0, 0, 0, coin_landing);
    update_coins(0.2);
    ASSERT_TRUE(b2Body_IsValid(resting.body));
    // maskBits names the categories a shape collides with. A coin has exactly one shape, which the
    // count check confirms, so reading the first is enough.
    auto mask_of = [](const Coin& coin) {
        b2ShapeId shape;
        EXPECT_EQ(b2Body_GetShapes(coin.body, &shape, 1), 1);
        return b2Shape_GetFilter(shape).maskBits;
    };
    // One entry for each call of enable_coin_collisions: two leave the mask at 3, and the third
    // clears the bit worth 2, the walls, and leaves 1.
    const uint64_t masks[] = {3, 3, 1};
    for (uint64_t mask : masks) {
        enable_coin_collisions();
        EXPECT_EQ(mask_of(game_state.coin_lists[0][0]), mask);
    }
    // One that comes to rest afterwards is made so.
    put(0, 40, 0, coin_landing).levels_survived = 3;
    // The rule also has to hold where a coin comes to rest, or this one would still hit the walls
    // until the next call of enable_coin_collisions.
    update_coins(0.2);
    EXPECT_EQ(mask_of(game_state.coin_lists[0][1]), 1u);
}

TEST_F(Coins, TheArenaHoldsCoinsAboveItsFloor) {
    create_coin_arena();
    ASSERT_TRUE(b2Body_IsValid(game_state.coin_arena_body));
    const BattlefieldOrigin origin = battlefield_origin(true);
    put(0, float(origin.x), float(origin.y), coin_landing);
    update_coins(0.2);
    const b2BodyId body = game_state.coin_lists[0][0].body;
    // At 100 m/s downwards, a second of steps would carry a coin with nothing beneath it far below
    // the floor.
    b2Body_SetLinearVelocity(body, {0, -100});
    for (int i = 0; i < 60; ++i) b2World_Step(game_state.coin_world, 1.0f / 60, 4);
    // The floor lies 0.3 of the view's height under the origin, in pixels, while Box2D gives
    // positions in metres; hence the factor in the check.
    const float floor_y = float(origin.y - 0.3 * battlefield_view_height());
    EXPECT_GT(b2Body_GetPosition(body).y * pixels_per_metre, floor_y);
}

TEST_F(Coins, ALevelStartLosesTheCoinsFarOutsideItsView) {
    const int32_t level = 3;
    const float left = level_slot_x(level), right = left + float(battlefield_view_width());
    const float centre = float(terrain_centre_y()), top = centre + float(battlefield_view_height()) / 2;
    struct Case {
        float x, y;
        bool kept;
    };
    // Coins may lie up to 100 px outside the view, so 99 stays and 101 goes. The side cases sit at
    // mid-height and the top cases 10 px inside the left edge, so just one bound decides each.
    // Three of the six remain.
    const Case cases[] = {
        {left - 99, centre, true},  {left - 101, centre, false}, {right + 99, centre, true},
        {right + 101, centre, false}, {left + 10, top + 99, true}, {left + 10, top + 101, false},
    };
    for (const Case& c : cases) put(0, c.x, c.y);
    clear_offscreen_coins(level);
    size_t kept = 0;
    for (const Case& c : cases) kept += c.kept;
    ASSERT_EQ(coin_count(), kept);
    for (const Coin& coin : game_state.coin_lists[0]) {
        bool expected = false;
        // Exact comparison works because nothing moves the coins between put and this check.
        for (const Case& c : cases) expected |= c.kept && c.x == coin.position[0] && c.y == coin.position[1];
        EXPECT_TRUE(expected) << coin.position[0] << " " << coin.position[1];
    }
    // Coins lost this way are dropped without being credited.
    EXPECT_EQ(game_state.gold, 0);
}

TEST_F(Coins, EachListIsOneRunOfQuadsWithItsTintsAndDepths) {
    SpriteBatch batch;
    // draw_coins writes into this global batch. The batch is local to the test, so the pointer is
    // cleared again before it could dangle.
    current_batch = &batch;
    Coin& a = put(0, 300, 20, coin_landing);
    a.tint[0] = 1.2f;
    a.depth_jitter = 0.25f;
    put(0, 330, 20);
    put(3, 400, 5);
    battle_seconds = 0;  // the band of light is far from these coins
    draw_coins();
    current_batch = nullptr;
    ASSERT_EQ(batch.vertex_count, 18u);
    ASSERT_FALSE(batch.commands.empty());
    EXPECT_EQ(batch.commands.back().first_vertex + batch.commands.back().vertex_count, 18u);
    struct Expect {
        float x, y, depth, red;
    };
    // Quads come list by list, the two ones before the coin of 10^3. The landing coin has depth
    // 165 plus its jitter of 0.25, the resting ones 167, and a tint above 1 goes through without
    // being clamped.
    const Expect expected[] = {{300, 20, 165.25f, 1.2f}, {330, 20, 167, 1}, {400, 5, 167, 1}};
    for (size_t q = 0; q < 3; ++q) {
        // The six vertices form two triangles sharing a diagonal, whose ends therefore count
        // twice. They lie opposite each other, so the plain average is still the centre of the
        // quad.
        float cx = 0, cy = 0;
        for (size_t v = 0; v < 6; ++v) {
            const SpriteVertex& vertex = batch.vertices[q * 6 + v];
            cx += vertex.position[0] / 6;
            cy += vertex.position[1] / 6;
            EXPECT_FLOAT_EQ(vertex.position[2], expected[q].depth) << q;
            EXPECT_FLOAT_EQ(vertex.colour[0], expected[q].red) << q;
        }
        EXPECT_NEAR(cx, expected[q].x, 1e-3) << q;
        EXPECT_NEAR(cy, expected[q].y, 1e-3) << q;
    }
}

}  // namespace
