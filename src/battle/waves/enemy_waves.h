// The enemies of a level: fixed first waves, bosses, summoning rings, wizard
// columns and waves composed from a table of enemy types, set out in one of
// five formation styles. Every choice of a wave comes from a seed derived
// from the level number alone, so a level always gets the same wave and a
// boss's reinforcements repeat exactly.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "state/unit.h"

// One enemy type a composed wave may use.
struct EnemyWaveRow {
    int32_t definition = 0;
    int32_t cost = 1;         // price in the level's budget
    int32_t first_level = 1;  // available from this level on
    int32_t weight = 1;       // share of the budget
    int32_t level_step = 0;   // one more allowed every this many levels; 0: no cap
};

extern const std::array<EnemyWaveRow, 8> enemy_wave_table;

// Definition indexes; never longer than wave_limit.
using WaveList = std::vector<int32_t>;
constexpr size_t wave_limit = 300;

// The budget of a composed wave: 10 x (level / 10)^1.7, within 2 .. 10000.
double wave_budget(int32_t level);
// How many of a row level L allows (wave_limit when the row has no step).
int32_t wave_max_count(const EnemyWaveRow& row, int32_t level);
// The row's cost; 1 for a definition outside the table.
int32_t wave_cost(int32_t definition);
// A roll of 1 .. 100 from one draw.
int32_t wave_roll(uint32_t& seed);

// The wave composition steps. Those that take a seed draw from it.
void compose_wave(WaveList& list, int32_t level);
void make_single_type_wave(WaveList& list, int32_t level, uint32_t& seed);
void replace_one_type(WaveList& list, int32_t level, uint32_t& seed);
void replace_part_of_types(WaveList& list, int32_t level, uint32_t& seed);
void refill_wave(WaveList& list, int32_t budget, int32_t excluded, int32_t level, uint32_t& seed);
void remove_wave_entries(WaveList& list, int32_t definition, int32_t count);
void multiply_wave(WaveList& list);

// What a level calls for, before anything is spawned.
enum WaveKind : int32_t {
    wave_fixed = 0,     // levels 1 to 3
    wave_boss = 1,      // 100, 200, 300, 400
    wave_ring = 2,      // every other multiple of 20
    wave_column = 3,    // 10, 30, 50 ... (remainder 10 of 20)
    wave_composed = 4,  // all other levels
};

// How a composed wave is set out: ranks of like units front to back, rows
// of the shuffled list, columns, a block or a wedge.
enum FormationType : int32_t {
    formation_ranks = 0,
    formation_shuffled_rows = 1,
    formation_columns = 2,
    formation_block = 3,
    formation_wedge = 4,
};
inline constexpr int32_t formation_type_count = formation_wedge + 1;

struct WavePlan {
    WaveKind kind = wave_composed;
    FormationType formation_type = formation_ranks;  // the level's first draw
    WaveList list;               // multiplied and cut; empty for boss, ring, column
    uint32_t seed = 0;           // the seed after the list's draws: the formation's
};

WaveKind wave_kind_for_level(int32_t level);
// The level's private seed: level x 31 advanced four times.
uint32_t wave_seed_for_level(int32_t level);
// The list and formation of a level; `fraction` (clamped to 0..1) is the
// share of a composed wave that remains.
WavePlan plan_level_wave(int32_t level, double fraction);

// One row of a formation: entries [first, first + count) of the list.
struct FormationRow {
    int64_t first = 0;
    int64_t count = 0;
    float half_depth = 0;  // px: the largest radius of the row
    float gap = 0;         // px before this row
    float offset = 0;      // px sideways
};

// Orders `list` for the type (shuffle or sort) and cuts it into rows no
// wider than `width`; draws from `seed`.
std::vector<FormationRow> build_formation_rows(WaveList& list, float width, FormationType type, uint32_t& seed);
// The two halves of build_formation_rows: the order (which does not depend
// on the width), then the rows of the ordered list, drawing from the seed as
// the order left it.
void order_formation_list(WaveList& list, FormationType type, uint32_t& seed);
std::vector<FormationRow> lay_formation_rows(const WaveList& list, float width, FormationType type, uint32_t& seed);
void add_formation_row(std::vector<FormationRow>& rows, const WaveList& list, int64_t first, int64_t count,
                       float gap, float offset, float width);
void build_column_rows(std::vector<FormationRow>& rows, const WaveList& list, float width, uint32_t& seed);
void build_block_rows(std::vector<FormationRow>& rows, const WaveList& list, float width, uint32_t& seed);
void build_wedge_rows(std::vector<FormationRow>& rows, const WaveList& list, float width, uint32_t& seed);
// Distance of each row from row 0 along the facing.
std::vector<float> formation_row_depths(const std::vector<FormationRow>& rows);
// Front-to-back extent of the formation laid out at `width`.
float formation_depth(WaveList list, float width, FormationType type, uint32_t seed);
// The width (up to `limit`) whose formation is closest to square.
float choose_formation_width(const WaveList& list, FormationType type, uint32_t seed, float limit);

// Sets the units out in rows from (x, y) along `angle`; each gets the enemy
// level scaling of `group`. Returns the ids in creation order.
std::vector<int64_t> spawn_formation(const WaveList& list, int32_t group, float width, float x, float y,
                                     float angle, FormationType type, uint32_t seed);
void spawn_formation_row(const WaveList& list, const FormationRow& row, float depth, int32_t group, float x,
                         float y, float angle, std::vector<int64_t>& ids);

// Fills the battlefield with the enemies of `level` (see WavePlan). Sets
// wave_gold_value; ring levels arm the arrival sequence.
void spawn_level_enemies(int32_t level, int32_t group, float x, float y, float angle, float width,
                         double fraction);
// A boss that falls below 3/4, 1/2 and 1/4 of its health calls in the
// previous level's wave, cut smaller, from above and below; each stage once.
void boss_stage_reinforcements(Unit& unit);

// The gold `count` units of a definition drop on average.
int32_t average_gold_drop(int32_t definition, int32_t count);
