// The snake: its emergence along the path (body, head and neck), the beam
// patterns, the laser's pulses and whom the laser goes after.
#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/bosses/boss_helpers.h"
#include "battle/bosses/snake_boss.h"
#include "boss_fixture.h"

namespace {

// Most tests here write the snake's timers and points directly instead of waiting for an attack to
// come round. update_snake_boss takes only the time step and finds the snake in the game state,
// while the other functions are handed the snake.
class SnakeBoss : public BossTest {
protected:
    // A snake on the field the way its wave leaves it: body disabled.
    Unit& spawn_snake(float x = 0, float y = 0) {
        Unit& snake = spawn(unit_kind_snake, x, y);
        b2Body_Disable(snake.body);
        return snake;
    }
    // A snake out of the ground, neither beaming nor lasering.
    Unit& spawn_emerged_snake() {
        Unit& snake = spawn_snake();
        // One long tick covers the whole emergence. The timers are set after it, because that tick
        // may itself change them, and the cooldown of 100 s keeps the laser out of tests that do
        // not ask for it.
        update_snake_boss(snake_emergence_seconds);
        snake.snake_pattern_timer = 0;
        snake.snake_laser_timer = 0;
        snake.snake_laser_cooldown = 100;
        return snake;
    }
    // A segment's position is its centre, so its ends lie half a length away along its angle. This
    // holds for the neck and body; the head's angle runs the other way.
    static b2Vec2 front_end(const SnakeSegment& s) {
        return s.centre + b2Vec2{std::cos(s.angle), std::sin(s.angle)} * (s.length / 2);
    }
    static b2Vec2 back_end(const SnakeSegment& s) {
        return s.centre - b2Vec2{std::cos(s.angle), std::sin(s.angle)} * (s.length / 2);
    }
};

TEST_F(SnakeBoss, BodyWakesInTheTickTheEmergenceEnds) {
    Unit& snake = spawn_snake(100, -50);
    const int64_t id = snake.id;
    EXPECT_EQ(snake_path().points.size(), 193u);
    for (int i = 0; i < 40; ++i) {
        // Read before the update, so that exactly the tick that crosses the end of the emergence
        // can be picked out below.
        const float before = unit(id).snake_clock;
        update_snake_boss(0.2);
        const bool passed = unit(id).snake_clock >= snake_emergence_seconds;
        // Compared in every tick, so a body that wakes one tick early or late fails. The clock
        // moves in steps of 0.2 s and crosses at 6.8, the 34th step, which puts the end of the
        // emergence after 6.6 s.
        EXPECT_EQ(b2Body_IsEnabled(unit(id).body), passed) << unit(id).snake_clock;
        if (before < snake_emergence_seconds && passed) {
            EXPECT_NEAR(unit(id).snake_clock, 6.8, 1e-4);
        }
    }
}

TEST_F(SnakeBoss, HeadFollowsThePathThenSettlesOnTheUnitWithTheNeckJoined) {
    Unit& snake = spawn_snake(100, -50);
    update_snake_boss(1e-3);  // takes the base pose
    struct Case {
        float clock;
        bool on_unit;  // else on the path alone
    } cases[] = {{2.0f, false}, {5.7f, false}, {6.75f, true}};
    for (const Case& c : cases) {
        // The clock is set by hand and the layout taken twice with the unit 60 px apart. Any
        // difference between the two then comes from the unit's place and not from time.
        snake.snake_clock = c.clock;
        snake.x = 100;
        const std::vector<SnakeSegment> still = snake_body_layout(snake);
        snake.x = 160;  // the unit somewhere else: only the blended head may follow
        const std::vector<SnakeSegment> moved = snake_body_layout(snake);
        ASSERT_EQ(moved.size(), 45u);
        if (c.on_unit) {
            // Late in the emergence the head sits exactly on the unit, at x 100 in one layout and
            // 160 in the other. At 2.0 and 5.7 s the same move must leave it where it was.
            EXPECT_NEAR(moved[0].centre.x, 160, 1e-3);
            EXPECT_NEAR(moved[0].centre.y, -50, 1e-3);
            EXPECT_NEAR(still[0].centre.x, 100, 1e-3);
        } else {
            EXPECT_NEAR(moved[0].centre.x, still[0].centre.x, 1e-4) << c.clock;
            EXPECT_NEAR(moved[0].centre.y, still[0].centre.y, 1e-4) << c.clock;
        }
        // The neck: the head's back meets the first segment's front, and each
        // relaxed segment's back meets the next one's front.
        for (const std::vector<SnakeSegment>* layout : {&still, &moved}) {
            const std::vector<SnakeSegment>& s = *layout;
            // The head's angle points from its face toward the neck, so half a turn is added to
            // get its facing before stepping back half a length.
            const b2Vec2 head_back = s[0].centre - b2Vec2{std::cos(s[0].angle + pi), std::sin(s[0].angle + pi)} *
                                                       (s[0].length / 2);
            EXPECT_NEAR(front_end(s[1]).x, head_back.x, 0.01) << c.clock;
            EXPECT_NEAR(front_end(s[1]).y, head_back.y, 0.01) << c.clock;
            for (int j = 1; j < 6; ++j) {
                EXPECT_NEAR(back_end(s[j]).x, front_end(s[j + 1]).x, 0.01) << c.clock << " joint " << j;
                EXPECT_NEAR(back_end(s[j]).y, front_end(s[j + 1]).y, 0.01) << c.clock << " joint " << j;
            }
        }
    }
}

TEST_F(SnakeBoss, ConvergingBeamsHitTheSpotTwicePerPulseAndNothingBeside) {
    Unit& snake = spawn_emerged_snake();
    Unit& on_spot = spawn_player(-400, 60);
    const float r = on_spot.radius * 20;
    // The centre is 2r + 11 px above the beam point, which leaves 11 px between the edges of the
    // two units.
    Unit& beside = spawn_player(-400, 60 + r + 11 + r);  // its edge 11 px from the spot
    // The units must outlive every pulse. A double near 1e9 still resolves about 1e-7, so the
    // tolerances of 1e-6 below hold.
    on_spot.health = beside.health = 1e9;
    snake.target_id = on_spot.id;
    snake.snake_pattern = 0;
    // Two seconds outlast the 60 ticks below, so the pattern does not run out while pulses are
    // counted.
    snake.snake_pattern_timer = 2;
    snake.snake_hit_cooldown = 0;
    for (auto& point : snake.snake_beam_points) point[0] = -400, point[1] = 60;
    // One hit's size, from the first pulse.
    apply_snake_pattern_hits(snake, 1.0 / 60);
    const double pulse = 1e9 - on_spot.health;
    ASSERT_GT(pulse, 0);
    std::vector<int> pulse_ticks;
    double health = on_spot.health;
    for (int i = 1; i <= 60; ++i) {
        update_snake_boss(1.0 / 60);
        if (on_spot.health < health) {
            EXPECT_NEAR(health - on_spot.health, pulse, 1e-6);
            pulse_ticks.push_back(i);
            health = on_spot.health;
        }
    }
    // Every 0.2 s (12 ticks, or 13 where the float cooldown lands just above 0).
    ASSERT_GE(pulse_ticks.size(), 4u);
    for (size_t i = 1; i < pulse_ticks.size(); ++i) {
        EXPECT_GE(pulse_ticks[i] - pulse_ticks[i - 1], 12);
        EXPECT_LE(pulse_ticks[i] - pulse_ticks[i - 1], 13);
    }
    EXPECT_EQ(beside.health, 1e9);
    // Two beams, each a hit: the pulse is twice what one hit of the snake does.
    Unit& probe = spawn_player(-900, -300);
    probe.health = 1e9;
    SnakeBeamContext context{&snake, snake.attributes[attribute_damage].value};
    // Calling the hit function directly gives the damage of a single beam, free of cooldown and
    // geometry.
    snake_beam_hit(probe, &context);
    EXPECT_NEAR(pulse, 2 * (1e9 - probe.health), 1e-6);
}

TEST_F(SnakeBoss, SweepingBeamsMoveTogetherOrMirrorEachOther) {
    Unit& snake = spawn_emerged_snake();  // facing left: its frame is the world's, shifted
    for (int pattern : {1, 2}) {
        snake.snake_pattern = pattern;
        for (float phase : {0.0f, 0.4f, 1.3f, 2.9f}) {
            snake.snake_spin_phase = phase;
            b2Vec2 upper, lower;
            snake_sweep_beam_ends(snake, upper, lower);
            // Heights are taken relative to the snake, so the sums below do not depend on where it
            // stands.
            const float u = upper.y - snake.y, l = lower.y - snake.y;
            EXPECT_NEAR(upper.x, lower.x, 1e-3);
            if (pattern == 1) {
                // With the upper end at 60 the lower is at -15, and both rise and fall together.
                EXPECT_NEAR(u - l, 75, 1e-3) << phase;  // one gap between them, always
            } else {
                // With the upper end at 60 the lower is at -55: the middle stays 2.5 px above the
                // snake's own y while the ends move apart or together.
                EXPECT_NEAR(u + l, 5, 1e-3) << phase;  // mirrored about the eyes' middle line
            }
        }
    }
}

TEST_F(SnakeBoss, LongTickDuringTheLaserGivesEveryPulseDue) {
    struct Case {
        double dt;
        // The first pulse is due after 0.2 s and the next ones 0.2 s apart, so 0.5 s holds those
        // at 0.2 and 0.4, and 0.65 s also the one at 0.6.
        int pulses;
    } cases[] = {{0.1, 0}, {0.2, 1}, {0.5, 2}, {0.65, 3}};
    // Filled by the case with one pulse, which must therefore stand before the cases that multiply
    // it. The check after the loop rules out comparing zeros with zeros.
    double one_pulse = 0;
    for (const Case& c : cases) {
        SetUp();
        Unit& snake = spawn_emerged_snake();
        Unit& victim = spawn_player(-300, 0);
        victim.health = 1e9;
        snake.snake_laser_timer = 5;  // mid-chase
        snake.snake_laser_tick = 0.2f;
        // No retargeting falls due within the longest step, and the point already lies on its
        // target, so the laser stays on the victim throughout.
        snake.snake_laser_retarget = 10;
        for (float* p : {snake.snake_laser_point, snake.snake_laser_target}) p[0] = -300, p[1] = 0;
        update_snake_laser(snake, c.dt);
        const double taken = 1e9 - victim.health;
        if (c.pulses == 1) one_pulse = taken;
        if (c.pulses == 0) {
            EXPECT_EQ(taken, 0);
        } else if (c.pulses > 1) {
            EXPECT_NEAR(taken, c.pulses * one_pulse, 1e-6) << c.dt;
        }
        TearDown();
    }
    EXPECT_GT(one_pulse, 0);
}

TEST_F(SnakeBoss, LeavingSnakeNeitherBeamsNorLasers) {
    Unit& snake = spawn_emerged_snake();
    // This undoes the helper's 100 s, leaving the dying flag as what must hold the laser back.
    snake.snake_laser_cooldown = 0;  // the laser's turn, were it still fighting
    Unit& victim = spawn_player(-300, 0);
    victim.health = 1e9;
    snake.dying = true;
    for (int i = 0; i < 600; ++i) update_snake_boss(1.0 / 60);
    EXPECT_EQ(victim.health, 1e9);
    EXPECT_EQ(snake.snake_laser_timer, 0);
    EXPECT_EQ(snake.snake_pattern_timer, 0);
}

TEST_F(SnakeBoss, LaserGoesForTheDensestNearestGroupThatIsNotFleeing) {
    struct Case {
        const char* what;
        std::vector<b2Vec2> units;
        std::vector<int> fleeing;
        // The middle of the chosen group: -300 and -340 give -320. The equal pairs are both about
        // 335 px away, so the order of spawning decides. When the three fleeing units are passed
        // over, a lone unit counts as a group.
        b2Vec2 expected;
    } cases[] = {
        {"the nearer of two pairs", {{-600, 100}, {-640, 100}, {-300, -100}, {-340, -100}}, {}, {-320, -100}},
        {"equal pairs: the first", {{-300, 100}, {-340, 100}, {-300, -100}, {-340, -100}}, {}, {-320, 100}},
        {"denser but fleeing", {{-300, 0}, {-320, 0}, {-310, 20}, {-700, 0}}, {0, 1, 2}, {-700, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        Unit& snake = spawn_emerged_snake();
        for (size_t i = 0; i < c.units.size(); ++i) {
            Unit& u = spawn_player(c.units[i].x, c.units[i].y);
            if (std::find(c.fleeing.begin(), c.fleeing.end(), int(i)) != c.fleeing.end()) u.dying = true;
        }
        b2Vec2 group{0, 0};
        ASSERT_TRUE(find_snake_laser_cluster(snake, group)) << c.what;
        EXPECT_NEAR(group.x, c.expected.x, 1e-3) << c.what;
        EXPECT_NEAR(group.y, c.expected.y, 1e-3) << c.what;
        TearDown();
    }
    Unit& snake = spawn_emerged_snake();
    spawn_player(-300, 0).dying = true;
    b2Vec2 none;
    // With nobody but a leaving unit the search returns false, so a caller has to test the result
    // before using the point.
    EXPECT_FALSE(find_snake_laser_cluster(snake, none));
}

}  // namespace
