#include "platform/frame_driver.h"

#include <gtest/gtest.h>

#include "platform/app.h"
#include "platform/clock.h"

namespace {

uint64_t fake_now = 0;
std::vector<double> steps;
std::vector<bool> last_flags;
int renders = 0;

class FrameDriver : public testing::Test {
protected:
    void SetUp() override {
        fake_now = 1'000'000'000;
        last_frame_ns = fake_now;
        steps.clear();
        last_flags.clear();
        renders = 0;
        frame_callbacks.clock_ns = [] { return fake_now; };
        frame_callbacks.update_game_frame = [](double dt) {
            steps.push_back(dt);
            last_flags.push_back(last_update_of_frame);
        };
        frame_callbacks.render_frame = [] { ++renders; };
        updates_per_frame = 0;
        frame_rate_cap = 0;
        deferred_releases.clear();
    }
    void TearDown() override {
        frame_callbacks = {};
        updates_per_frame = 0;
        sim_fixed_dt = 0.1;
        frame_rate_cap = 0;
        destroy_frame_timer();
    }
};

}  // namespace

TEST_F(FrameDriver, LongFramesAreCutIntoTenthSecondSteps) {
    struct Case {
        uint64_t elapsed_ns;
        std::vector<double> expected;
    } cases[] = {
        {350'000'000, {0.1, 0.1, 0.1, 0.05}},
        {100'000'000, {0.1}},
        {200'000'000, {0.1, 0.1, 0.0}},
        {16'000'000, {0.016}},
    };
    for (const Case& c : cases) {
        steps.clear();
        fake_now += c.elapsed_ns;
        double before = game_time;
        double dt = run_update();
        EXPECT_NEAR(game_time - before, dt, 1e-12);
        ASSERT_EQ(steps.size(), c.expected.size()) << c.elapsed_ns;
        for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], c.expected[i], 1e-6) << c.elapsed_ns;
    }
}

TEST_F(FrameDriver, FastSimulationRunsFixedStepsAndFlagsOnlyTheLast) {
    updates_per_frame = 4;
    sim_fixed_dt = 0.1;
    frame_rate_cap = 1;  // ignored in fast simulation: a capped second frame would wait a whole second
    fake_now += 5'000'000'000ull;  // a long real gap does not matter
    uint64_t before = now_ns();
    run_frame();
    steps.clear();
    last_flags.clear();
    run_frame();
    EXPECT_LT(now_ns() - before, 500'000'000u);
    EXPECT_EQ(steps, (std::vector<double>{0.1, 0.1, 0.1, 0.1}));
    EXPECT_EQ(last_flags, (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(last_update_of_frame);
    EXPECT_EQ(renders, 2);  // one render per frame
}

TEST_F(FrameDriver, CappedFramesArePacedFromLimiterExit) {
    // A long period keeps "waited" and "did not wait" far apart, so a busy
    // machine (sanitizers, parallel tests) that stalls the process for a
    // few hundred milliseconds cannot blur them.
    frame_rate_cap = 2;  // 500 ms
    uint64_t first = now_ns();
    run_frame();  // first capped frame primes without waiting
    EXPECT_LT(now_ns() - first, 400'000'000u);
    uint64_t second = now_ns();
    run_frame();
    EXPECT_GE(now_ns() - second, 490'000'000u);
    frame_rate_cap = 0;  // switching the cap off unprimes: the next capped frame does not wait
    run_frame();
    frame_rate_cap = 2;
    uint64_t third = now_ns();
    run_frame();
    EXPECT_LT(now_ns() - third, 400'000'000u);
}

TEST_F(FrameDriver, DeferredReleasesWaitThreeCountdowns) {
    static std::vector<uint64_t> released;
    released.clear();
    auto release = [](uint64_t object) { released.push_back(object); };
    deferred_releases.push_back({3, release, 7});
    deferred_releases.push_back({1, nullptr, 0});  // no object: removed without a release
    deferred_releases.push_back({2, release, 8});
    run_frame();
    EXPECT_TRUE(released.empty());
    ASSERT_EQ(deferred_releases.size(), 2u);
    EXPECT_EQ(deferred_releases[0].object, 7u);  // order kept
    run_frame();
    EXPECT_EQ(released, std::vector<uint64_t>{8});
    run_frame();
    EXPECT_EQ(released, (std::vector<uint64_t>{8, 7}));
    EXPECT_TRUE(deferred_releases.empty());
}
