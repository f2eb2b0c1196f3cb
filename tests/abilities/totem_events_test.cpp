#include "abilities/totem_events.h"

#include <gtest/gtest.h>

#include "content/game_content.h"
#include "state/game_state.h"

namespace {

// The wolf has the immediate flag, the jade snake has not.
constexpr TotemKind immediate_kind = totem_wolf;
constexpr TotemKind plain_kind = totem_jade_snake;

struct TotemSchedule : testing::Test {
    void SetUp() override {
        build_totem_definitions();
        init_game_state(game_state);
    }
    void TearDown() override { destroy_game_state(game_state); }

    // `count` totems of `kind` with ids from `first_id`, listed by rebuild_totem_lists.
    static void place(TotemKind kind, int count, int64_t first_id) {
        for (int i = 0; i < count; ++i) {
            Unit& totem = game_state.battle_units[first_id + i];
            totem.id = first_id + i;
            totem.kind = UnitOrTotem::totem;
            totem.variant = kind;
        }
        rebuild_totem_lists();
    }
    static void queue(TotemKind kind) {
        TotemEvent event;
        event.kind = kind;
        event.delay = 7;  // overwritten
        queue_totem_event(event);
    }
};

TEST_F(TotemSchedule, CopiesPerPlacedTotemWithTheImmediateOneInFront) {
    queue(plain_kind);  // none placed
    queue(TotemKind(totem_kind_count));  // no such kind
    EXPECT_TRUE(game_state.totem_event_queue.empty());

    place(immediate_kind, 3, 10);
    game_state.battle_units[5].kind = UnitOrTotem::totem;  // a dying totem is not listed
    game_state.battle_units[5].variant = immediate_kind;
    game_state.battle_units[5].dying = true;
    rebuild_totem_lists();
    EXPECT_EQ(game_state.placed_totems[immediate_kind], (std::vector<int64_t>{10, 11, 12}));
    queue(immediate_kind);
    const auto& q = game_state.totem_event_queue;
    ASSERT_EQ(q.size(), 3u);
    const double delays[3] = {0, 0.25, 0.25};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(q[i].totem_id, int64_t(10 + i));
        EXPECT_EQ(q[i].delay, delays[i]);
        EXPECT_EQ(q[i].to_front, i == 0);
    }

    // A waiting plain entry does not hold back the immediate copy.
    game_state.totem_event_queue.clear();
    place(plain_kind, 1, 20);
    queue(plain_kind);
    queue(immediate_kind);
    process_totem_events(0);
    const auto& s = game_state.totem_schedule;
    ASSERT_EQ(s.size(), 3u);  // the immediate copy ran at once
    EXPECT_EQ(s[0].totem_id, 20);
    EXPECT_EQ(s[1].totem_id, 11);
    EXPECT_EQ(s[2].totem_id, 12);
}

TEST_F(TotemSchedule, ATickRunsWhatComesDueAndDropsTheRest) {
    struct Case {
        int totems;
        double first_tick, second_tick;
        size_t left;
        double front_delay;
    };
    const Case cases[] = {
        {4, 1.0, 0, 0, 0},          // four quarters fill one second exactly
        {5, 1.0, 0, 1, 0.25},       // the fifth keeps its whole delay: left-over time is dropped
        {1, 0.25, 0, 0, 0},         // a delay equal to the time left runs now
        {1, 0.2, 0.04, 1, 0.01},    // a longer one is shortened and waits
    };
    for (const Case& c : cases) {
        game_state.battle_units.clear();
        game_state.totem_schedule.clear();
        place(plain_kind, c.totems, 1);
        queue(plain_kind);
        process_totem_events(c.first_tick);
        process_totem_events(c.second_tick);
        ASSERT_EQ(game_state.totem_schedule.size(), c.left) << c.totems << " " << c.first_tick;
        if (c.left) {
            EXPECT_NEAR(game_state.totem_schedule.front().delay, c.front_delay, 1e-12);
        }
    }
}

TEST_F(TotemSchedule, AnEntryOfARemovedTotemIsConsumedAndStillRecomputes) {
    place(plain_kind, 1, 1);
    queue(plain_kind);
    game_state.battle_units.erase(1);
    Unit& fighter = game_state.battle_units[2];
    fighter.id = 2;
    fighter.attributes_dirty = true;
    process_totem_events(0.25);
    EXPECT_TRUE(game_state.totem_schedule.empty());
    EXPECT_FALSE(fighter.attributes_dirty);
}

TEST_F(TotemSchedule, TheCooldownGate) {
    float timer = -3;
    EXPECT_FALSE(totem_cooldown_gate(totem_amethyst_idol, 10, timer));
    EXPECT_EQ(timer, -3);
    place(totem_amethyst_idol, 2, 1);
    game_state.battle_units[1].attributes[attribute_totem_cooldown_efficiency].value = 1;
    game_state.battle_units[2].attributes[attribute_totem_cooldown_efficiency].value = 4;
    EXPECT_TRUE(totem_cooldown_gate(totem_amethyst_idol, 10, timer));
    EXPECT_EQ(timer, 5);  // by the first totem's efficiency
    EXPECT_FALSE(totem_cooldown_gate(totem_amethyst_idol, 10, timer));
    timer = 0;
    game_state.battle_units.erase(1);  // listed but gone: the next one counts
    EXPECT_TRUE(totem_cooldown_gate(totem_amethyst_idol, 10, timer));
    EXPECT_EQ(timer, 2);
}

}  // namespace
