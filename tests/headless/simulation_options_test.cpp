// The simulation run's options: the typed readers, the fallbacks, the clamps,
// the derived seed and the refusals, each read from a command line.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "headless/options.h"
#include "headless/simulation_options.h"
#include "platform/app.h"

namespace {

struct Read {
    int code = 0;
    SimulationOptions options;
    std::string error;
};

Read read_with(std::vector<std::string> args) {
    setenv("APPDATA", (std::string(QM_BUILD_DIR) + "/simulation-options-appdata").c_str(), 1);  // the default output's folder
    command_line_args = std::move(args);
    Read read;
    testing::internal::CaptureStderr();
    read.code = read_simulation_options(read.options);
    read.error = testing::internal::GetCapturedStderr();
    command_line_args.clear();
    return read;
}

}  // namespace

TEST(SimulationOptions, ValuesFallBackClampAndDerive) {
    struct Case {
        std::vector<std::string> args;
        bool auto_prestige;
        double dt;
        int32_t max_level;
        uint32_t seed;
        double duration;
        int32_t hours_per_run;
    };
    const double hour = 3600, four = 4 * hour;
    const Case cases[] = {
        // Defaults: four hours, run index 0 and its seed.
        {{}, false, 1.0 / 30, 0, 2654435769u, four, 4},
        // A bare option is never read; the value after "=" in any case is.
        {{"--auto_prestige"}, false, 1.0 / 30, 0, 2654435769u, four, 4},
        {{"--auto_prestige=YES"}, true, 1.0 / 30, 0, 2654435769u, four, 4},
        {{"--auto_prestige=2"}, false, 1.0 / 30, 0, 2654435769u, four, 4},
        // The step: clamped into 1/240 .. 1/15; not a number is 1/15; unreadable keeps 1/30.
        {{"--dt=1"}, false, 1.0 / 15, 0, 2654435769u, four, 4},
        {{"--dt=0.001"}, false, 1.0 / 240, 0, 2654435769u, four, 4},
        {{"--dt=abc"}, false, 1.0 / 30, 0, 2654435769u, four, 4},
        {{"--dt=nan"}, false, 1.0 / 15, 0, 2654435769u, four, 4},
        // A number must be the whole value; an unreadable integer is 0, not a default.
        {{"--max_level=12x", "--duration_seconds=60"}, false, 1.0 / 30, 0, 2654435769u, 60, 1},
        {{"--max_level=99999999999"}, false, 1.0 / 30, 2147483647, 2654435769u, four, 4},
        {{"--max_level=-4"}, false, 1.0 / 30, 0, 2654435769u, four, 4},
        // Seeds: derived from the run index unless a whole decimal value is given.
        {{"--run_index=1"}, false, 1.0 / 30, 0, 3402232174u, four, 4},
        {{"--run_index=-7"}, false, 1.0 / 30, 0, 2654435769u, four, 4},
        {{"--seed=abc", "--run_index=1"}, false, 1.0 / 30, 0, 3402232174u, four, 4},
        {{"--seed=5"}, false, 1.0 / 30, 0, 5u, four, 4},
        {{"--seed=99999999999"}, false, 1.0 / 30, 0, 4294967295u, four, 4},
        // Durations: hours rounded up; a duration given wins over the hours.
        {{"--duration_seconds=90"}, false, 1.0 / 30, 0, 2654435769u, 90, 1},
        {{"--hours_per_run=0.5"}, false, 1.0 / 30, 0, 2654435769u, 1800, 1},
        {{"--duration_seconds=1e300"}, false, 1.0 / 30, 0, 2654435769u, 1e300, 2147483647},
        // No duration and a level limit: the run is unlimited in time.
        {{"--duration_seconds=0", "--max_level=50"}, false, 1.0 / 30, 50, 2654435769u, DBL_MAX, 0},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        SCOPED_TRACE(line);
        const Read read = read_with(c.args);
        ASSERT_EQ(read.code, 0) << read.error;
        EXPECT_EQ(read.options.auto_prestige, c.auto_prestige);
        EXPECT_EQ(read.options.dt, c.dt);
        EXPECT_EQ(read.options.max_level, c.max_level);
        EXPECT_EQ(read.options.seed, c.seed);
        EXPECT_EQ(read.options.duration_seconds, c.duration);
        EXPECT_EQ(read.options.hours_per_run, c.hours_per_run);
        EXPECT_EQ(read.error, "");
    }
}

TEST(SimulationOptions, FirstOutputWinsAndTheDefaultNamesTheRunIndex) {
    Read read = read_with({"--output=first.json", "--output=second.json"});
    EXPECT_EQ(read.options.output, "first.json");
    read = read_with({"--run_index=3"});
    EXPECT_TRUE(read.options.output.ends_with("/headless-run-3.json")) << read.options.output;
}

TEST(SimulationOptions, BadDurationsAndNoStopConditionAreRefused) {
    const std::string requires_stop =
        "headless simulation requires --hours_per_run, --duration_seconds, or --max_level\n";
    const std::string hours = "headless simulation: --hours_per_run must be a finite number of 0 or more\n";
    const std::string duration = "headless simulation: --duration_seconds must be a finite number of 0 or more\n";
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--hours_per_run=0"}, requires_stop},
        {{"--duration_seconds=0"}, requires_stop},
        {{"--hours_per_run=-3"}, hours},
        {{"--hours_per_run=nan"}, hours},
        {{"--hours_per_run=inf", "--max_level=5"}, hours},
        {{"--duration_seconds=-3"}, duration},
        {{"--duration_seconds=nan", "--max_level=5"}, duration},
        {{"--duration_seconds=inf"}, duration},
        {{"--duration_seconds=-inf"}, duration},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Read read = read_with(c.args);
        EXPECT_EQ(read.code, 2);
        EXPECT_EQ(read.error, c.error);
    }
}

TEST(SimulationOptions, TypedReaders) {
    command_line_args = {"--a=On", "--b=  12", "--c=1e3", "--d=", "--e=-99999999999", "--f=0x10"};
    EXPECT_TRUE(get_option_bool("--a"));
    EXPECT_FALSE(get_option_bool("--d"));
    EXPECT_FALSE(get_option_bool("--missing"));
    EXPECT_EQ(get_option_int("--b"), 12);  // leading blanks are part of the C rules
    EXPECT_EQ(get_option_int("--c"), 0);
    EXPECT_EQ(get_option_int("--e"), -2147483647 - 1);
    EXPECT_EQ(get_option_int("--f"), 0);
    EXPECT_EQ(get_option_double("--c", 7), 1000);
    EXPECT_EQ(get_option_double("--d", 7), 7);
    EXPECT_EQ(get_option_double("--missing", 7), 7);
    command_line_args.clear();

    uint32_t value = 9;
    EXPECT_FALSE(parse_option_u32("", value));
    EXPECT_FALSE(parse_option_u32("12 ", value));
    EXPECT_EQ(value, 9u);
    EXPECT_TRUE(parse_option_u32("4294967295", value));
    EXPECT_EQ(value, 4294967295u);
    EXPECT_TRUE(parse_option_u32("-1", value));  // a 32-bit strtoul negates modulo 2^32
    EXPECT_EQ(value, 4294967295u);
    EXPECT_EQ(default_run_seed(1), 3402232174u);
}
