// The battle suite: single fights replayed under exactly given conditions
// for balance regression. Each fixture names a level, a seed, the upgrade
// levels, the allies and their places, optional changes to unit base values
// and a time limit; each fight runs from a fresh game at 1/30 s per step
// without the auto-player, and one result per fixture is written at the end.
// Every fixture is checked before the first fight; a bad one writes nothing.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr double suite_step = 1.0 / 30;
inline constexpr double suite_max_seconds = 600;
// Bounds on a fixture file, checked before it is read and before any fight:
// past them a file takes gigabytes to parse, and allies crowded in the
// physics step make one fight of a few seconds run for minutes. The shipped
// late-game fixture has 24 allies (191 units with the level's enemies).
inline constexpr uint64_t suite_max_file_bytes = 16u << 20;
inline constexpr uint32_t suite_max_allies = 256;

struct SuiteAlly {
    uint32_t definition = 0;  // a player-side row of unit_definitions
    double x = 0, y = 0;      // 0..1 across and along the deployment column
};

struct SuiteOverride {
    uint32_t definition = 0;
    uint32_t attribute = 0;
    double value = 0;
};

struct SuiteFixture {
    std::string id;
    uint32_t seed = 0;
    int32_t level = 1;
    std::vector<SuiteAlly> allies;
    std::vector<uint32_t> upgrade_levels;  // 201
    double seconds = 0;
    bool has_overrides = false;
    std::vector<SuiteOverride> overrides;
};

// Reads and checks the fixture file's text. Returns 0 with the fixtures, or
// 2 after writing why to the standard error, naming `source` (what the text
// is: "the fixture file <path>", the path as printable_text shows it), the
// fixture, its member and what it takes. Needs the content tables.
int parse_suite_fixtures(const std::string& text, std::vector<SuiteFixture>& fixtures,
                         std::string_view source = "the fixture text");
// Plays one fixture from a fresh game and returns its compact JSON result
// object. Needs battle_suite_active set. Empty when `*stop` became non-zero
// (a stop signal) before the fight was over.
std::string run_suite_fixture(const SuiteFixture& fixture, const volatile int* stop = nullptr);
// The whole suite: reads the fixtures at `path` and "--output", runs every
// fixture in order and writes the results. 0 written, 2 bad or missing
// input (the file named with the system's reason: missing, a folder, a
// FIFO or device, empty, unreadable), 3 results not written. Everything is
// checked before headless_start_up. Once `*stop` holds a signal's number,
// the fight under way is dropped, the fixtures finished before it are
// written as whole results and the code is 128 + that number, as a shell
// reports a process the signal ended.
int run_battle_suite(const std::string& path, const volatile int* stop = nullptr);

// A fight is over when no ally lives, or when no enemy lives and the level
// end's hold (level_end_delay) has run out.
bool suite_fight_over(int32_t allies, int32_t enemies, float level_end_delay);
// The deployment column's zoom for a level: 1 up to level 80, a tenth more
// per 20 levels after, at most 1.6.
float suite_level_zoom(int32_t level);
