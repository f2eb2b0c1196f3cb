// The simulation run's options: the typed readers, the fallbacks, the clamps,
// the derived seed and the refusals, each read from a command line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "headless/options.h"
#include "headless/simulation_options.h"
#include "platform/app.h"

namespace {

// Checks how a simulation's options are read from a command line: the values a run ends up with,
// and the exact words used when one is clamped or refused. A helper puts the arguments into the
// global command_line_args, runs read_simulation_options with the standard error captured, and
// returns the code, the options and the text together. Code 0 goes with usable options, and code 2
// with a refusal. The last tests call the number check and the typed readers directly. Those
// readers take their arguments from the same global, so it has to be cleared after use.
struct Read {
    int code = 0;
    SimulationOptions options;
    std::string error;
};

Read read_with(std::vector<std::string> args) {
    // The default output's folder, one a process: the start-up check makes and
    // removes it, and test cases run side by side in processes of their own.
    const std::string app_data = std::string(QM_BUILD_DIR) + "/simulation-options-appdata-" + std::to_string(getpid());
    // Set before the options are read, because the default output lies under this folder. It is
    // not put back, so it holds for the rest of the process.
    setenv("APPDATA", app_data.c_str(), 1);
    command_line_args = std::move(args);
    Read read;
    // The capture encloses just the one call, which lets the tests compare the whole message and
    // not search within it.
    testing::internal::CaptureStderr();
    read.code = read_simulation_options(read.options);
    read.error = testing::internal::GetCapturedStderr();
    command_line_args.clear();
    return read;
}

}  // namespace

// Each row gives a command line and everything that should come out of it, including the values it
// does not mention, so an option that disturbs another one shows up.
TEST(SimulationOptions, ValuesFallBackClampAndDerive) {
    struct Case {
        std::vector<std::string> args;
        bool auto_prestige;
        double dt;
        int32_t max_level;
        uint32_t seed;
        double duration;
        int32_t hours_per_run;
        std::string says = "";  // what the run uses instead of a value it clamps
    };
    const double hour = 3600, four = 4 * hour;
    // The hours follow from the seconds, rounded up: 90 s gives 1, 1800 s gives 1, and 360000000 /
    // 3600 gives 100000. A run ended by its level has 0 hours, although its duration is set to the
    // longest allowed. A seed too large for 32 bits stops at 4294967295, while an unreadable one
    // falls back to the seed of the run index.
    const Case cases[] = {
        // Defaults: four hours, run index 0 and its seed.
        {{}, false, 1.0 / 30, 0, 2654435769u, four, 4},
        // A bare option is never read; the value after "=" in any case is.
        {{"--auto_prestige"}, false, 1.0 / 30, 0, 2654435769u, four, 4},
        {{"--auto_prestige=YES"}, true, 1.0 / 30, 0, 2654435769u, four, 4},
        {{"--auto_prestige=2"}, false, 1.0 / 30, 0, 2654435769u, four, 4},
        // The step: clamped into 1/240 .. 1/15, saying so; unreadable keeps 1/30.
        {{"--dt=1"}, false, 1.0 / 15, 0, 2654435769u, four, 4,
         "headless simulation: --dt=1 is above 1/15; the run uses a step of 1/15 s\n"},
        {{"--dt=0.001"}, false, 1.0 / 240, 0, 2654435769u, four, 4,
         "headless simulation: --dt=0.001 is below 1/240; the run uses a step of 1/240 s\n"},
        {{"--dt=0"}, false, 1.0 / 240, 0, 2654435769u, four, 4,
         "headless simulation: --dt=0 is below 1/240; the run uses a step of 1/240 s\n"},
        {{"--dt=0.05"}, false, 0.05, 0, 2654435769u, four, 4},
        {{"--dt=abc"}, false, 1.0 / 30, 0, 2654435769u, four, 4},
        {{"--dt=nan"}, false, 1.0 / 30, 0, 2654435769u, four, 4},
        // A number must be the whole value; an unreadable integer is 0, not a default.
        {{"--max_level=12x", "--duration_seconds=60"}, false, 1.0 / 30, 0, 2654435769u, 60, 1},
        {{"--max_level=2147483647"}, false, 1.0 / 30, 2147483647, 2654435769u, four, 4},
        {{"--max_level=-4"}, false, 1.0 / 30, 0, 2654435769u, four, 4,
         "headless simulation: --max_level=-4 is below 0; the run uses 0\n"},
        // Seeds: derived from the run index unless a whole decimal value is given.
        {{"--run_index=1"}, false, 1.0 / 30, 0, 3402232174u, four, 4},
        {{"--run_index=-7"}, false, 1.0 / 30, 0, 2654435769u, four, 4,
         "headless simulation: --run_index=-7 is below 0; the run uses 0\n"},
        {{"--seed=abc", "--run_index=1"}, false, 1.0 / 30, 0, 3402232174u, four, 4},
        {{"--seed=5"}, false, 1.0 / 30, 0, 5u, four, 4},
        {{"--seed=99999999999"}, false, 1.0 / 30, 0, 4294967295u, four, 4},
        // Durations: hours rounded up; a duration given wins over the hours.
        {{"--duration_seconds=90"}, false, 1.0 / 30, 0, 2654435769u, 90, 1},
        {{"--hours_per_run=0.5"}, false, 1.0 / 30, 0, 2654435769u, 1800, 1},
        {{"--duration_seconds=360000000"}, false, 1.0 / 30, 0, 2654435769u, 360000000, 100000},
        {{"--hours_per_run=100000"}, false, 1.0 / 30, 0, 2654435769u, 360000000, 100000},
        // No duration and a level limit: the level ends the run, or the
        // longest run any command line may ask for, whichever comes first.
        {{"--duration_seconds=0", "--max_level=50"}, false, 1.0 / 30, 50, 2654435769u, max_run_seconds, 0},
        {{"--hours_per_run=0", "--max_level=2147483647"}, false, 1.0 / 30, 2147483647, 2654435769u, 360000000, 0},
        {{"--hours_per_run=-3", "--max_level=50"}, false, 1.0 / 30, 50, 2654435769u, max_run_seconds, 0,
         "headless simulation: --hours_per_run=-3 is below 0; the run uses 0 hours\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        SCOPED_TRACE(line);
        const Read read = read_with(c.args);
        // Fatal, since the options mean nothing after a refusal; the rows that follow are then not
        // tried.
        ASSERT_EQ(read.code, 0) << read.error;
        EXPECT_EQ(read.options.auto_prestige, c.auto_prestige);
        // Compared exactly, not within a tolerance: a clamped step must be the very double that
        // 1.0 / 15 or 1.0 / 240 gives.
        EXPECT_EQ(read.options.dt, c.dt);
        EXPECT_EQ(read.options.max_level, c.max_level);
        EXPECT_EQ(read.options.seed, c.seed);
        EXPECT_EQ(read.options.duration_seconds, c.duration);
        EXPECT_EQ(read.options.hours_per_run, c.hours_per_run);
        // Rows without a message expect an empty text, so a warning about a value that was
        // accepted also fails.
        EXPECT_EQ(read.error, c.says);
    }
}

TEST(SimulationOptions, FirstOutputWinsAndTheDefaultNamesTheRunIndex) {
    Read read = read_with({"--output=first.json", "--output=second.json"});
    EXPECT_EQ(read.options.output, "first.json");
    read = read_with({"--run_index=3"});
    // Just the end is compared, because the folder in front comes from the APPDATA that read_with
    // sets for this process.
    EXPECT_TRUE(read.options.output.ends_with("/headless-run-3.json")) << read.options.output;
}

// Two kinds of refusal: a value outside its range, and values that are each acceptable but leave
// the run without an end. The second kind prints a general line first, then one naming the options
// at fault.
TEST(SimulationOptions, ValuesOutOfRangeAndNoStopConditionAreRefused) {
    const std::string requires_stop =
        "headless simulation requires --hours_per_run, --duration_seconds, or --max_level\n";
    const std::string prefix = "headless simulation: ";
    const std::string no_stop = " sets no stop condition: a run needs a duration above 0 or a level limit above 0\n";
    // Negative values differ by option. Hours of -3 become 0 with a notice, and the run is then
    // refused for having no end, while a duration of -3 is out of range outright. Five hours do
    // not rescue a duration of 0, because the duration wins. Messages repeat the value as typed,
    // so --max_level=-1 is still shown as -1 after it was taken as 0. The 400 nines are more than
    // a double can hold and must be refused like any other large number.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--hours_per_run=0"}, requires_stop + prefix + "--hours_per_run=0" + no_stop},
        {{"--hours_per_run=5", "--duration_seconds=0"}, requires_stop + prefix + "--duration_seconds=0" + no_stop},
        {{"--duration_seconds=0", "--max_level=-1"},
         prefix + "--max_level=-1 is below 0; the run uses 0\n" + requires_stop + prefix +
             "--duration_seconds=0 and --max_level=-1 set no stop condition: a run needs a duration above 0 or a "
             "level limit above 0\n"},
        {{"--hours_per_run=-3"}, prefix + "--hours_per_run=-3 is below 0; the run uses 0 hours\n" + requires_stop +
                                     prefix + "--hours_per_run=-3" + no_stop},
        {{"--hours_per_run=100000.5"}, prefix + "--hours_per_run=100000.5 is out of range: it takes 0 to 100000 "
                                                "(hours of simulated time; a negative value is 0)\n"},
        {{"--duration_seconds=-3"},
         prefix + "--duration_seconds=-3 is out of range: it takes 0 to 360000000 (seconds of simulated time)\n"},
        {{"--duration_seconds=99999999999999999999"},
         prefix + "--duration_seconds=99999999999999999999 is out of range: it takes 0 to 360000000 (seconds of "
                  "simulated time)\n"},
        {{"--duration_seconds=" + std::string(400, '9')}, prefix + "--duration_seconds=" + std::string(400, '9') +
                                                              " is out of range: it takes 0 to 360000000 (seconds of "
                                                              "simulated time)\n"},
        {{"--max_level=2147483648"}, prefix + "--max_level=2147483648 is out of range: it takes 0 to 2147483647 (a "
                                              "level, 0 for no limit; a negative value is 0)\n"},
        {{"--run_index=99999999999999999999"}, prefix + "--run_index=99999999999999999999 is out of range: it takes 0 "
                                                        "to 2147483647 (a run number; a negative value is 0)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Read read = read_with(c.args);
        EXPECT_EQ(read.code, 2);
        EXPECT_EQ(read.error, c.error);
    }
}

// Fixes the grammar: an optional minus, digits, and an optional fraction with digits on both sides
// of the point. Leading zeros are allowed; a plus sign, blanks, exponents, hexadecimal and the
// names nan and inf are not.
TEST(SimulationOptions, NumbersArePlainDecimals) {
    const struct {
        const char* text;
        bool number, whole;
    } cases[] = {
        {"600", true, true},   {"0.5", true, false},  {"-3", true, true},   {"007", true, true},
        {"-0.25", true, false}, {"", false, false},    {"-", false, false},  {".5", false, false},
        {"5.", false, false},  {"+1", false, false},  {" 60", false, false}, {"60 ", false, false},
        {"1e9", false, false}, {"0x10", false, false}, {"nan", false, false}, {"inf", false, false},
        {"1.2.3", false, false}, {"--1", false, false},
    };
    // Each text is asked about twice, since the second argument decides whether a fraction is
    // allowed: "0.5" passes with false and fails with true.
    for (const auto& c : cases) {
        EXPECT_EQ(is_plain_decimal(c.text, false), c.number) << c.text;
        EXPECT_EQ(is_plain_decimal(c.text, true), c.whole) << c.text;
    }
}

TEST(SimulationOptions, TypedReaders) {
    // Several values start with digits that a lenient reader would accept. "1e3" and "2.5" must
    // read as the integer 0, not as 1 and 2.
    command_line_args = {"--a=On", "--b=  12", "--c=1e3", "--d=", "--e=-99999999999", "--f=0x10", "--g=2.5"};
    EXPECT_TRUE(get_option_bool("--a"));
    EXPECT_FALSE(get_option_bool("--d"));
    EXPECT_FALSE(get_option_bool("--missing"));
    EXPECT_EQ(get_option_int("--b"), 0);  // no blanks
    EXPECT_EQ(get_option_int("--c"), 0);
    // A readable integer that is too small stops at the lowest int32_t, unlike an unreadable one,
    // which gives 0. It is written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(get_option_int("--e"), -2147483647 - 1);
    EXPECT_EQ(get_option_int("--f"), 0);
    EXPECT_EQ(get_option_int("--g"), 0);
    // The second argument is what comes back when the option is missing, empty or unreadable; 7
    // differs from the values given, so a fallback cannot be mistaken for a reading.
    EXPECT_EQ(get_option_double("--g", 7), 2.5);
    EXPECT_EQ(get_option_double("--c", 7), 7);  // no exponent
    EXPECT_EQ(get_option_double("--d", 7), 7);
    EXPECT_EQ(get_option_double("--missing", 7), 7);
    command_line_args.clear();

    // Starts at 9 to show that a refused text leaves the caller's value as it was.
    uint32_t value = 9;
    EXPECT_FALSE(parse_option_u32("", value));
    EXPECT_FALSE(parse_option_u32("12 ", value));
    EXPECT_EQ(value, 9u);
    EXPECT_TRUE(parse_option_u32("4294967295", value));
    EXPECT_EQ(value, 4294967295u);
    EXPECT_TRUE(parse_option_u32("-1", value));  // a 32-bit strtoul negates modulo 2^32
    EXPECT_EQ(value, 4294967295u);
    // The same seed that the table above expects for --run_index=1, here taken straight from the
    // function that derives it.
    EXPECT_EQ(default_run_seed(1), 3402232174u);
}
