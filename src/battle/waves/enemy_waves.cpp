/*
 * Turns a level number into enemies on the battlefield. spawn_level_enemies gets a plan from
 * plan_level_wave, places bosses, rings and columns directly, and sends listed waves through width
 * choice, ordering, row building and spawning. One seed runs by reference through the steps that
 * draw, so the number and order of draws are part of the result: adding or moving one changes what
 * follows. The width search and the final spawn both start from plan.seed and share the same
 * ordering and row code, so the measured formation is the one spawned. boss_stage_reinforcements
 * re-enters spawn_level_enemies with the level below. Positions, multiplier and gold go through
 * the shared game_state.
 */
#include "battle/waves/enemy_waves.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "audio/sound_play.h"
#include "audio/sound_table.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/status_effects.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "content/unit_definitions.h"
#include "platform/random.h"
#include "state/game_state.h"

// Row order matters as well as the values. Random picks index into candidate lists built in this
// order, and compose_wave gives a tied score to the earlier row, so moving a row changes the waves
// of existing levels.
const std::array<EnemyWaveRow, 8> enemy_wave_table = {{
    {13, 1, 1, 3, 0},      // peasant
    {14, 3, 1, 3, 0},      // archer
    {16, 10, 26, 2, 2},    // knight
    {15, 12, 46, 1, 2},    // priest
    {17, 25, 67, 2, 3},    // trebuchet
    {34, 8, 86, 1, 3},     // cryomancer
    {35, 30, 106, 1, 4},   // paladin
    {36, 15, 126, 1, 3},   // griffon
}};

namespace {

constexpr double pi = std::numbers::pi;
// These must match the definition numbers in the table: compose_wave compares them with its rows
// to give both types a minimum.
constexpr int32_t peasant_definition = 13;
constexpr int32_t archer_definition = 14;
constexpr int32_t wizard_definition = 18;

bool row_available(const EnemyWaveRow& row, int32_t level) { return level >= row.first_level; }

int32_t count_in(const WaveList& list, int32_t definition) {
    return int32_t(std::count(list.begin(), list.end(), definition));
}

int32_t list_cost(const WaveList& list) {
    int32_t total = 0;
    for (int32_t definition : list) total += wave_cost(definition);
    return total;
}

// Maps one draw to an index: with n = 4, a draw of 0.6 gives 2. The min keeps a draw of exactly 1
// in range. n must not be 0, since n - 1 would wrap, so callers return early on an empty candidate
// list.
size_t uniform_pick(size_t n, uint32_t& seed) {
    double r = seeded_random_unit(seed);
    return std::min(size_t(double(n) * r), n - 1);
}

// Base radius in pixels; a missing row counts as a default unit.
float unit_radius(int32_t definition) {
    const UnitDefinition* d = find_unit_definition(uint32_t(definition));
    return (d ? d->body_radius : UnitDefinition{}.body_radius) * 20.0f;
}

float unit_formation_position(int32_t definition) {
    const UnitDefinition* d = find_unit_definition(uint32_t(definition));
    return d ? d->formation_position : UnitDefinition{}.formation_position;
}

double spawn_unit_multiplier() { return game_state.player_attributes[attribute_spawn_unit_multiplier].value; }

// An unknown path gives id 0 instead of adding an entry to the table, which operator[] would do.
int32_t sound_by_path(const char* path) {
    auto it = sound_ids_by_path.find(path);
    return it == sound_ids_by_path.end() ? 0 : it->second;
}

void add_teleport_effect(float x, float y) {
    EffectInstance effect = init_effect_instance();
    const auto& animations = game_content.sprite_atlas.sprite_animations;
    auto it = animations.find("vfx-teleport-in-action");
    // If the atlas lacks the animation, the effect is still spawned with the animation it was
    // initialised with.
    if (it != animations.end()) effect.animation = it->second;
    effect.loop_animation = false;
    effect.position = {x, y, 125.0f};
    spawn_effect_instance(game_state.battle_effects, effect);
}

// Takes up to `limit` units from `next` while they fit in `width`; the
// first always. Returns how many.
int64_t take_fitting(const WaveList& list, int64_t next, int64_t limit, float width) {
    int64_t count = 0;
    float row_width = 0;
    while (next + count < int64_t(list.size()) && count < limit) {
        float d = unit_radius(list[size_t(next + count)]) * 2;
        // The count > 0 test lets a unit wider than the row through as its only member. Without it
        // the count could be 0 and the row builders, which advance by it, would loop forever.
        if (count > 0 && row_width + d > width) break;
        row_width += d;
        ++count;
    }
    return count;
}

float row_width(const WaveList& list, const FormationRow& row) {
    float width = 0;
    for (int64_t i = row.first; i < row.first + row.count; ++i) width += unit_radius(list[size_t(i)]) * 2;
    return width;
}

}  // namespace

double wave_budget(int32_t level) {
    // Level 1 gives about 0.2 and is raised to 2, level 10 gives 10, level 50 about 154. The upper
    // bound takes hold near level 582.
    double b = 10.0 * std::pow(double(std::max(level, 1)) / 10.0, 1.7);
    return std::clamp(b, 2.0, 10000.0);
}

int32_t average_gold_drop(int32_t definition, int32_t count) {
    const UnitDefinition* d = find_unit_definition(uint32_t(definition));
    if (!d) return 0;
    const double lo = d->base_values[attribute_gold_drop_amount_min];
    const double hi = d->base_values[attribute_gold_drop_amount_max];
    // Rounds the half range first, then the sum: a range of 2 to 5 gives 2 + round(1.5) = 4 per
    // unit. The result is a whole number per unit before count multiplies it. An unknown
    // definition is worth 0.
    return count * int32_t(round_half_away_from_zero(lo + round_half_away_from_zero((hi - lo) * 0.5)));
}

int32_t wave_max_count(const EnemyWaveRow& row, int32_t level) {
    // A row without a step reports the full limit even below its first level, so callers test
    // row_available as well.
    if (row.level_step <= 0) return int32_t(wave_limit);
    if (level < row.first_level) return 0;
    // The first level allows one, then one more per full step. A knight row (first level 26, step
    // 2) at level 31 gives 5 / 2 + 1 = 3.
    return (level - row.first_level) / row.level_step + 1;
}

int32_t wave_cost(int32_t definition) {
    for (const EnemyWaveRow& row : enemy_wave_table)
        if (row.definition == definition) return row.cost;
    return 1;
}

// The draw is scaled to 1 and up, then cut to a whole number; the min catches a draw of 1, which
// would give 101.
int32_t wave_roll(uint32_t& seed) { return std::min(int32_t(seeded_random_unit(seed) * 100 + 1), 100); }

// Spends the level's budget one unit at a time, buying the best-scoring type that still fits. It
// draws nothing, so the same level gives the same list. At level 9 the budget is about 8.4 and
// each target is 2; the result is two peasants and two archers, costing 8.
void compose_wave(WaveList& list, int32_t level) {
    struct Entry {
        int32_t definition, cost, max_count;
        double target;
    };
    std::vector<Entry> entries;
    double sum = 0;
    for (const EnemyWaveRow& row : enemy_wave_table) {
        if (!row_available(row, level)) continue;
        entries.push_back({row.definition, row.cost, wave_max_count(row, level), double(row.weight)});
        // The sum of cost times weight is the price of one full set of shares, so budget / sum
        // tells how many such sets the level can pay for.
        sum += double(row.cost) * row.weight;
    }
    // With no type available, as below level 1, the list stays as it was and the division by sum
    // is avoided.
    if (sum <= 0) return;
    double budget = wave_budget(level);
    for (Entry& e : entries) {
        double t = std::min(double(e.max_count), e.target * budget / sum);
        // The truncation below turns a share under 1 into none. A budget of 4 pays for one peasant
        // (1) and one archer (3), so from there on both have a target of at least 1.
        if ((e.definition == peasant_definition || e.definition == archer_definition) && budget >= 4)
            t = std::max(t, 1.0);
        e.target = double(int32_t(t));
    }

    // First pass: towards each type's share; second: top up what the first
    // left of the budget, up to a quarter over target.
    for (int pass = 0; pass < 2; ++pass) {
        while (list.size() < wave_limit) {
            double rem = budget - list_cost(list);
            // The peasant is the cheapest row, so with less than its cost left nothing in the
            // table can be bought.
            if (pass == 0 && rem < wave_cost(peasant_definition)) break;
            const Entry* best = nullptr;
            double best_score = 0;
            // Costs and counts are read afresh for each purchase, because every unit added changes
            // both the remainder and the scores.
            for (const Entry& e : entries) {
                double c = count_in(list, e.definition);
                if (e.cost > rem || c >= e.max_count) continue;
                double score;
                if (pass == 0) {
                    // Types whose target was cut to 0 wait for the second pass. At level 4 (budget
                    // about 2.1) that holds for both types, so the first pass adds nothing and the
                    // second buys two peasants.
                    if (e.target <= 0) continue;
                    double spread = e.max_count >= int32_t(wave_limit) ? 0 : c / std::max(e.max_count, 1);
                    // Falls from 1 to 0 as the count nears the target, with a heavy penalty once
                    // the next unit would exceed it. For target 2, counts 0, 1 and 2 score 1, 0.5
                    // and -2. A negative score can still win if nothing better fits. The last term
                    // slightly disfavours capped types close to their cap.
                    score = 1 - c / e.target - 4 * std::max(0.0, (c + 1) / e.target - 1) - 0.1 * spread;
                } else {
                    double r = c / std::max(e.target, 1.0);
                    if (r > 1.25) continue;
                    score = 1.25 - r;
                }
                // Strictly greater keeps the earlier table row on a tie. The null test is needed
                // because the first valid score may be below 0.
                if (!best || score > best_score) best = &e, best_score = score;
            }
            // Leaves only the current pass: what fits nowhere in the first pass may still fit in
            // the second.
            if (!best) break;
            list.push_back(best->definition);
        }
    }
}

// Replaces the whole list with one type bought for what the old list cost, not for the level's
// budget. For the level 9 list costing 8 this gives eight peasants or two archers. A cap or a
// remainder below the unit cost leaves money unspent.
void make_single_type_wave(WaveList& list, int32_t level, uint32_t& seed) {
    int32_t budget = list_cost(list);
    if (budget <= 0) return;
    std::vector<const EnemyWaveRow*> candidates;
    for (const EnemyWaveRow& row : enemy_wave_table)
        if (row_available(row, level) && row.cost <= budget && wave_max_count(row, level) > 0)
            candidates.push_back(&row);
    if (candidates.empty()) return;
    const EnemyWaveRow& pick = *candidates[uniform_pick(candidates.size(), seed)];
    int32_t max_count = wave_max_count(pick, level);
    list.clear();
    while (budget >= pick.cost && int32_t(list.size()) < max_count && list.size() < wave_limit) {
        list.push_back(pick.definition);
        budget -= pick.cost;
    }
}

// Swaps one present type for others of the same total price. With fewer than two types it returns
// before drawing, so the seed does not advance either.
void replace_one_type(WaveList& list, int32_t level, uint32_t& seed) {
    std::vector<const EnemyWaveRow*> present;
    for (const EnemyWaveRow& row : enemy_wave_table)
        if (row_available(row, level) && count_in(list, row.definition) > 0) present.push_back(&row);
    if (present.size() < 2) return;
    const EnemyWaveRow& pick = *present[uniform_pick(present.size(), seed)];
    int32_t h = count_in(list, pick.definition);
    remove_wave_entries(list, pick.definition, h);
    // Excluding the removed type keeps it from being bought straight back. The wave can shrink:
    // two peasants free only 2, and if archers at 3 are the sole alternative nothing is added.
    refill_wave(list, h * pick.cost, pick.definition, level, seed);
}

void replace_part_of_types(WaveList& list, int32_t level, uint32_t& seed) {
    for (const EnemyWaveRow& row : enemy_wave_table) {
        if (!row_available(row, level)) continue;
        // Counted from the live list, so units bought by the refill of an earlier row can be
        // exchanged again when their own row comes up.
        int32_t i = count_in(list, row.definition);
        if (i <= 0) continue;
        double r = seeded_random_unit(seed);
        // A percentage of 0 to 50 of the units, rounded down: 40 percent of 7 is 280 / 100 = 2.
        // Small groups often give 0; their draw has been used all the same.
        int32_t f = std::clamp(int32_t(r * 51), 0, 50) * i / 100;
        if (f <= 0) continue;
        remove_wave_entries(list, row.definition, f);
        refill_wave(list, f * row.cost, row.definition, level, seed);
    }
}

// Buys random affordable types until the money, the candidates or the wave limit runs out. The
// candidates are rebuilt on each turn because both the budget and the counts against each cap have
// changed. Each table cost is at least 1, so the loop ends.
void refill_wave(WaveList& list, int32_t budget, int32_t excluded, int32_t level, uint32_t& seed) {
    while (budget > 0 && list.size() < wave_limit) {
        std::vector<const EnemyWaveRow*> candidates;
        for (const EnemyWaveRow& row : enemy_wave_table)
            if (row_available(row, level) && row.definition != excluded && row.cost <= budget &&
                count_in(list, row.definition) < wave_max_count(row, level))
                candidates.push_back(&row);
        if (candidates.empty()) return;
        const EnemyWaveRow& pick = *candidates[uniform_pick(candidates.size(), seed)];
        list.push_back(pick.definition);
        budget -= pick.cost;
    }
}

// Drops the earliest matches and keeps the order of the rest. A count above the number present
// removes them all.
void remove_wave_entries(WaveList& list, int32_t definition, int32_t count) {
    WaveList kept;
    kept.reserve(list.size());
    for (int32_t entry : list) {
        if (entry == definition && count > 0) {
            --count;
            continue;
        }
        kept.push_back(entry);
    }
    list = std::move(kept);
}

void multiply_wave(WaveList& list) {
    double m = spawn_unit_multiplier();
    // A multiplier of 1 or less leaves the wave alone; it never shrinks one. Above that the
    // fraction is dropped, so 2.7 means two copies.
    if (m <= 1) return;
    // The wave limit holds here too: a large multiplier fills up to 300.
    size_t copies = size_t(std::min(m, double(wave_limit)));
    WaveList out;
    // Copies stand next to each other, so {13, 14} doubled is {13, 13, 14, 14}. When the limit
    // cuts in, the end of the list loses out: 200 entries doubled keep only the first 150, twice
    // each.
    for (int32_t entry : list)
        for (size_t k = 0; k < copies && out.size() < wave_limit; ++k) out.push_back(entry);
    list = std::move(out);
}

WaveKind wave_kind_for_level(int32_t level) {
    if (level >= 1 && level <= 3) return wave_fixed;
    // Must come before the ring test, since these levels are multiples of 20 too. Level 500 is not
    // listed and becomes a ring.
    if (level == 100 || level == 200 || level == 300 || level == 400) return wave_boss;
    // Below level 1 no type is available: an empty composed wave.
    if (level < 1) return wave_composed;
    if (level % 20 == 0) return wave_ring;
    if (level % 20 == 10) return wave_column;
    return wave_composed;
}

uint32_t wave_seed_for_level(int32_t level) {
    uint32_t seed = uint32_t(level) * 31u;
    for (int i = 0; i < 4; ++i) seed = seeded_random_u32(seed);
    return seed;
}

WavePlan plan_level_wave(int32_t level, double fraction) {
    WavePlan plan;
    plan.kind = wave_kind_for_level(level);
    uint32_t seed = wave_seed_for_level(level);
    // Drawn before the kind is looked at, so it takes the first value of the seed for all kinds.
    // The bands below give 40, 20, 10, 10 and 20 percent.
    int32_t roll = wave_roll(seed);
    plan.formation_type = roll <= 40   ? formation_ranks
                          : roll <= 60 ? formation_shuffled_rows
                          : roll <= 70 ? formation_columns
                          : roll <= 80 ? formation_block
                                       : formation_wedge;
    if (plan.kind == wave_fixed) {
        static const WaveList fixed[3] = {{13}, {13, 13}, {13, 14}};
        // The index is in range because wave_fixed is returned for levels 1 to 3 only. Fixed waves
        // are multiplied but ignore the fraction.
        plan.list = fixed[level - 1];
        multiply_wave(plan.list);
    } else if (plan.kind == wave_composed) {
        compose_wave(plan.list, level);
        if (!plan.list.empty()) {
            // Ten percent of waves become a single type, ten percent swap one type, the rest
            // exchange part of each type. An empty list skips this roll, leaving the seed one draw
            // earlier.
            int32_t v = wave_roll(seed);
            if (v <= 10)
                make_single_type_wave(plan.list, level, seed);
            else if (v <= 20)
                replace_one_type(plan.list, level, seed);
            else
                replace_part_of_types(plan.list, level, seed);
        }
        // Multiplying comes after the variation steps, so those spend the price of the plain wave
        // and respect the type caps, which the copies may then exceed.
        multiply_wave(plan.list);
        double keep = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
        // Cuts from the end and rounds down: 45 units at 0.06 leave 2. NaN counts as 0 because
        // clamp would pass it on to the size conversion.
        plan.list.resize(size_t(double(plan.list.size()) * keep));
    }
    plan.seed = seed;
    return plan;
}

// Appends a row whose sideways offset is limited to the free space on each side. With width 200
// and a row of 120 there are 40 px per side, so an offset of 70 becomes 40. A row wider than the
// formation has no free space and stays centred.
void add_formation_row(std::vector<FormationRow>& rows, const WaveList& list, int64_t first, int64_t count,
                       float gap, float offset, float width) {
    FormationRow row{first, count, 0, gap, 0};
    for (int64_t i = first; i < first + count; ++i) row.half_depth = std::max(row.half_depth, unit_radius(list[size_t(i)]));
    float c = std::max(0.0f, width / 2 - row_width(list, row) / 2);
    row.offset = std::clamp(offset, -c, c);
    rows.push_back(row);
}

void build_column_rows(std::vector<FormationRow>& rows, const WaveList& list, float width, uint32_t& seed) {
    int64_t next = 0;
    while (next < int64_t(list.size())) {
        int32_t v = wave_roll(seed);
        // 80 percent of the rows hold one unit, 15 percent two and 5 percent three, unless the
        // width allows fewer.
        int64_t k = v <= 80 ? 1 : v <= 95 ? 2 : 3;
        int64_t count = take_fitting(list, next, k, width);
        add_formation_row(rows, list, next, count, 0, 0, width);
        next += count;
    }
}

void build_block_rows(std::vector<FormationRow>& rows, const WaveList& list, float width, uint32_t& seed) {
    int64_t next = 0;
    bool first_block = true;
    while (next < int64_t(list.size())) {
        int32_t block_rows = std::clamp(int32_t(seeded_random_unit(seed) * 3 + 1), 1, 3);
        float gap = 0;
        // The first block has nothing in front of it and draws no gap, so its draws are one fewer
        // than those of later blocks.
        if (!first_block)
            gap = float(std::clamp(int32_t(seeded_random_unit(seed) * 46 + 35), 35, 80)) * game_state.zoom;
        // One offset of -35 to 35 percent of the width for the whole block, so its rows stay in
        // line unless add_formation_row has to pull a wide one in.
        float offset = float(std::clamp(int32_t(seeded_random_unit(seed) * 71 - 35), -35, 35)) / 100.0f * width;
        for (int32_t r = 0; r < block_rows && next < int64_t(list.size()); ++r) {
            int64_t k = std::clamp(int32_t(seeded_random_unit(seed) * 4 + 2), 2, 5);
            int64_t count = take_fitting(list, next, k, width);
            // Only the first row carries the gap; the others follow closely and keep the block
            // together.
            add_formation_row(rows, list, next, count, r == 0 ? gap : 0, offset, width);
            next += count;
        }
        first_block = false;
    }
}

void build_wedge_rows(std::vector<FormationRow>& rows, const WaveList& list, float width, uint32_t& seed) {
    int64_t next = 0;
    for (int64_t i = 0; next < int64_t(list.size()); ++i) {
        // Drawn for the tip as well, although its size is fixed at 1, so each row uses exactly one
        // draw.
        double r = seeded_random_unit(seed);
        int64_t k = i == 0 ? 1 : std::clamp(int32_t(r * 3 + 2), 2, 4);
        int64_t count = take_fitting(list, next, k, width);
        // Rows alternate sides and move outwards in pairs: 0, then -0.11, +0.11, -0.22, +0.22 of
        // the width. Far rows are held inside the width by add_formation_row.
        float offset = i == 0 ? 0.0f : width * 0.11f * (i % 2 ? -1.0f : 1.0f) * float((i + 1) / 2);
        float gap = i % 2 ? 10.0f * game_state.zoom : 0.0f;
        add_formation_row(rows, list, next, count, gap, offset, width);
        next += count;
    }
}

void order_formation_list(WaveList& list, FormationType type, uint32_t& seed) {
    // A range test on the enum values: shuffled rows, columns and block must stay consecutive.
    if (type >= formation_shuffled_rows && type <= formation_block) {
        // Written out rather than std::shuffle / uniform_int_distribution,
        // whose draws differ between standard libraries: a level's wave must
        // be the same on every build.
        std::mt19937 twister(seed);
        for (size_t i = list.size(); i-- > 1;) {
            uint64_t n = uint64_t(i) + 1;
            // The largest multiple of n within 32 bits. Draws at or above it are repeated, since
            // the remainder would otherwise favour low indexes. For n = 3 only 4294967295 is
            // rejected.
            uint64_t bound = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % n);
            uint64_t d;
            do d = twister(); while (d >= bound);
            std::swap(list[i], list[size_t(d % n)]);
        }
        // Moves the seed on so the row draws do not start from the value that fed the shuffle. The
        // sorting branch draws nothing and leaves the seed unchanged.
        seed = seeded_random_u32(seed);
    } else {
        // Front-line types first; equal depth and size fall back to the
        // definition so the order is the same on every build.
        std::sort(list.begin(), list.end(), [](int32_t a, int32_t b) {
            float fa = unit_formation_position(a), fb = unit_formation_position(b);
            if (fa != fb) return fa < fb;
            float ra = unit_radius(a), rb = unit_radius(b);
            if (ra != rb) return ra < rb;
            return a < b;
        });
    }
}

std::vector<FormationRow> lay_formation_rows(const WaveList& list, float width, FormationType type, uint32_t& seed) {
    std::vector<FormationRow> rows;
    switch (type) {
    case formation_columns: build_column_rows(rows, list, width, seed); break;
    case formation_block: build_block_rows(rows, list, width, seed); break;
    case formation_wedge: build_wedge_rows(rows, list, width, seed); break;
    // Handles ranks and shuffled rows, neither of which draws. A row stays open while units are
    // added and is closed by the first unit that does not belong.
    default: {
        int64_t first = 0;
        float current_width = 0;
        for (int64_t i = 0; i < int64_t(list.size()); ++i) {
            int64_t count = i - first;
            float d = unit_radius(list[size_t(i)]) * 2;
            bool new_row = false;
            if (count > 0) {
                // Relies on the sorted order. A rank ends when the position or size changes or one
                // more unit would not fit; different types equal in both share a rank.
                if (type == formation_ranks) {
                    int32_t head = list[size_t(first)];
                    new_row = unit_formation_position(list[size_t(i)]) != unit_formation_position(head) ||
                              d != unit_radius(head) * 2 || float(count + 1) * d > width;
                } else {
                    new_row = current_width + d > width;
                }
            }
            if (new_row) {
                add_formation_row(rows, list, first, count, 0, 0, width);
                first = i;
                current_width = 0;
            }
            current_width += d;
        }
        // Closes the last open row, which no later unit could end. The test keeps an empty list
        // from producing an empty row.
        if (first < int64_t(list.size())) add_formation_row(rows, list, first, int64_t(list.size()) - first, 0, 0, width);
    }
    }
    return rows;
}

std::vector<FormationRow> build_formation_rows(WaveList& list, float width, FormationType type, uint32_t& seed) {
    order_formation_list(list, type, seed);
    return lay_formation_rows(list, width, type, seed);
}

// Measures between row centres: half of each neighbour plus the gap. Half depths 10 and 20 with a
// gap of 5 give 35. The gap of row 0 is not used.
std::vector<float> formation_row_depths(const std::vector<FormationRow>& rows) {
    std::vector<float> depths(rows.size(), 0.0f);
    for (size_t i = 1; i < rows.size(); ++i)
        depths[i] = depths[i - 1] + rows[i - 1].half_depth + rows[i].half_depth + rows[i].gap;
    return depths;
}

namespace {

// The extent of rows laid out from an already ordered list.
float ordered_formation_depth(const WaveList& ordered, float width, FormationType type, uint32_t seed) {
    // Every width's rows draw from the same seed.
    const std::vector<FormationRow> rows = lay_formation_rows(ordered, width, type, seed);
    if (rows.empty()) return 0;
    std::vector<float> s = formation_row_depths(rows);
    // Depths refer to centres, so half a row is added at both ends. Centres 0 and 35 with half
    // depths 10 and 20 reach from -10 to 55, a depth of 65.
    float lo = s[0] - rows[0].half_depth, hi = s[0] + rows[0].half_depth;
    for (size_t i = 1; i < rows.size(); ++i) {
        lo = std::min(lo, s[i] - rows[i].half_depth);
        hi = std::max(hi, s[i] + rows[i].half_depth);
    }
    return hi - lo;
}

}  // namespace

float formation_depth(WaveList list, float width, FormationType type, uint32_t seed) {
    order_formation_list(list, type, seed);
    return ordered_formation_depth(list, width, type, seed);
}

float choose_formation_width(const WaveList& list, FormationType type, uint32_t seed, float limit) {
    float d = 1;
    for (int32_t definition : list) d = std::max(d, unit_radius(definition) * 2);
    // A limit narrower than the largest unit leaves no range to search; such a unit then stands
    // alone in its row.
    if (limit < d) return limit;
    // The order does not depend on the width: it is made once for all 65 tries.
    WaveList ordered = list;
    // Advances this function's own copy of the seed, just as build_formation_rows will do at
    // spawning, so the trial rows draw the same values.
    order_formation_list(ordered, type, seed);
    float best = d;
    float best_score = 0;
    for (int i = 0; i <= 64; ++i) {
        float w = d + (limit - d) * float(i) / 64.0f;
        float depth = ordered_formation_depth(ordered, w, type, seed);
        // The difference from a square counts most; the small second term prefers the more compact
        // of two similar shapes. Width 120 and depth 100 score 20 + 2.2. On a tie the narrower
        // width, tried earlier, stays.
        float score = std::abs(depth - w) + 0.01f * (depth + w);
        if (i == 0 || score < best_score) best = w, best_score = score;
    }
    return best;
}

void spawn_formation_row(const WaveList& list, const FormationRow& row, float depth, int32_t group, float x,
                         float y, float angle, std::vector<int64_t>& ids) {
    float c = std::cos(angle), s = std::sin(angle);
    // Starts at the row's edge, then adds each radius before and after placing a unit, so
    // neighbours just touch. Radii 10 and 20 without offset start at -30 and stand at -20 and 10.
    float lateral = row.offset - row_width(list, row) / 2;
    for (int64_t i = row.first; i < row.first + row.count; ++i) {
        int32_t definition = list[size_t(i)];
        float r = unit_radius(definition);
        lateral += r;
        float px = x + depth * c - lateral * s;
        float py = y + depth * s + lateral * c;
        // Depth runs along the angle and lateral across it. The added half turn makes units face
        // back towards (x, y), so row 0 is the front and deeper rows stand behind it.
        Unit& unit = spawn_battle_unit(uint32_t(definition), px, py, angle + float(pi), group);
        apply_enemy_level_scaling(unit, group);
        ids.push_back(unit.id);
        lateral += r;
    }
}

std::vector<int64_t> spawn_formation(const WaveList& list, int32_t group, float width, float x, float y,
                                     float angle, FormationType type, uint32_t seed) {
    // Ordering rearranges the list, so it works on a copy. Rows hold indexes into that copy and
    // must be spawned with it, not with the caller's list.
    WaveList ordered = list;
    std::vector<FormationRow> rows = build_formation_rows(ordered, width, type, seed);
    std::vector<float> depths = formation_row_depths(rows);
    std::vector<int64_t> ids;
    for (size_t i = 0; i < rows.size(); ++i) spawn_formation_row(ordered, rows[i], depths[i], group, x, y, angle, ids);
    return ids;
}

// The level decides which wave is planned, while group is passed on to spawning and scaling;
// reinforcements use different values for the two. Boss, ring and column cases return early, and
// only listed waves reach the formation code at the end.
void spawn_level_enemies(int32_t level, int32_t group, float x, float y, float angle, float width,
                         double fraction) {
    GameState& g = game_state;
    WavePlan plan = plan_level_wave(level, fraction);
    float limit = g.zoom * width;
    const BattlefieldOrigin origin = battlefield_origin(false);
    double w = 960.0 * g.zoom;
    double centre = origin.x + w / 2;
    const TiledMap& map = current_terrain_map();
    // The vertical centre line for these placements: half the map's pixel height plus a shift that
    // follows the zoom.
    double band = map.tileheight * map.height * 0.5 + 58.0 * g.zoom;

    switch (plan.kind) {
    case wave_boss: {
        const uint32_t definition = level == 100   ? grub_boss_unit_row
                                    : level == 200 ? skeleton_king_boss_unit_row
                                    : level == 300 ? snake_boss_unit_row
                                                   : golem_boss_unit_row;
        const UnitDefinition* d = find_unit_definition(definition);
        double offset = d ? d->camera_offset : 0.0;
        // Outside a warpath the boss is placed relative to the battlefield; during one, all but
        // the level 300 boss stand 200 px beyond the given x.
        double bx = level == 100 ? (g.warpath_active ? x + 200 : centre + offset)
                  : level == 200 ? (g.warpath_active ? x + 200 : origin.x + 440)
                  : level == 300 ? centre + offset
                                 : (g.warpath_active ? x + 200 : centre - 200);
        double by = level == 200 ? origin.y + 150 : band;
        Unit& unit = spawn_battle_unit(definition, float(bx), float(by), float(pi), group);
        // The snake surfaces by its own behaviour; its body waits disabled.
        if (level == 300 && b2Body_IsValid(unit.body)) b2Body_Disable(unit.body);
        apply_boss_scaling(unit, group);
        g.wave_gold_value = group * 10;
        return;
    }
    case wave_ring: {
        // The fraction is dropped after multiplying: a multiplier of 1.5 gives int(7.5) = 7
        // wizards.
        int32_t n = int32_t(5 * spawn_unit_multiplier());
        double cx = g.warpath_active ? x + 90 : centre - w + 0.66667 * w;
        double cy = band;
        for (int32_t i = 0; i < n; ++i) {
            double a = i * 2 * pi / n;
            Unit& unit = spawn_battle_unit(wizard_definition, float(cx + 100 * std::cos(a)),
                                           float(cy + 100 * std::sin(a)), float(pi), group);
            unit.arrival_marked = true;
            unit.visible = false;
            // Each wizard stands at angle a from the centre, so half a turn more makes it face
            // inwards.
            unit.fixed_facing = float(a + pi);
            apply_boss_scaling(unit, group);
            add_teleport_effect(unit.x, unit.y);
        }
        // Reduces to the ring's distance from the origin as a share of the field width. Outside a
        // warpath that is about 1/6, so the sound sits slightly to one side.
        double pan = std::clamp((cx - origin.x) * 0.5 / (w * 0.5), -1.0, 1.0);
        play_sound(sound_by_path("sounds/sfx/vivify h and gust fast c-edited_for_teleport.ogg"),
                   sound_group_battlefield, 1.0, pan);
        // The ring is valued as two peasants per wizard, so its gold grows with the multiplier,
        // unlike that of bosses and columns.
        g.wave_gold_value = average_gold_drop(peasant_definition, 2 * n);
        g.arrival.arrival_countdown = 6.0f;
        g.arrival.x = float(cx);
        g.arrival.y = float(cy);
        // The previous loop is stopped before the field takes a new sound, because its handle
        // would be lost on overwriting.
        g.arrival.loop_sound = stop_sound_instance(g.arrival.loop_sound);
        g.arrival.loop_sound = play_sound_instance(sound_by_path("sounds/sfx/boss-summon.ogg"), false,
                                                    sound_group_battlefield, 1.0, pan);
        return;
    }
    case wave_column: {
        int32_t n = int32_t(spawn_unit_multiplier());
        double cx = g.warpath_active ? x : centre - 70;
        for (int32_t i = 0; i < n; ++i) {
            // Centres the column on the band for odd and even counts: three wizards stand at -50,
            // 0 and 50, two at -25 and 25.
            double cy = (i - (n - 1) / 2.0) * 50 + band;
            Unit& unit = spawn_battle_unit(wizard_definition, float(cx), float(cy), float(pi), group);
            apply_boss_scaling(unit, group);
        }
        g.wave_gold_value = group * 10;
        return;
    }
    case wave_fixed:
    case wave_composed: break;
    }

    // Uses the same list, type and seed as the spawn below. If either call got another seed, the
    // width would have been chosen for a different formation.
    float formation_width = choose_formation_width(plan.list, plan.formation_type, plan.seed, limit);
    spawn_formation(plan.list, group, formation_width, x, y, angle, plan.formation_type, plan.seed);
    if (plan.kind == wave_fixed) {
        // Gold is read by level here and not counted from the list, so the spawn multiplier does
        // not raise it.
        static const int32_t peasants[3] = {1, 2, 2}, archers[3] = {0, 0, 1};
        g.wave_gold_value = average_gold_drop(peasant_definition, peasants[level - 1]) +
                            average_gold_drop(archer_definition, archers[level - 1]);
    } else {
        int32_t sum = 0;
        for (int32_t definition : plan.list) sum += average_gold_drop(definition, 1);
        // Two thirds of the average drops, rounded down, plus 1: a sum of 10 gives 20 / 3 + 1 = 7.
        // The list is already multiplied and cut, and an empty one still gives 1.
        g.wave_gold_value = (2 * sum) / 3 + 1;
    }
}

void boss_stage_reinforcements(Unit& unit) {
    const UnitDefinition* d = find_unit_definition(unit.definition);
    if (!d || !(d->tags & 0x20) || unit.arrival_marked) return;
    double max_health = unit.attributes[attribute_health].value;
    // Without a positive maximum the share counts as full health, which avoids dividing by zero
    // and calls nobody.
    double share = max_health > 0 ? unit.health / max_health : 1.0;
    // Thresholds are strict: exactly 0.75 is still stage 0.
    int32_t stage = share < 0.25 ? 3 : share < 0.5 ? 2 : share < 0.75 ? 1 : 0;

    const GameState& g = game_state;
    double f = boss_scaling_for_level(g.current_level).reinforcement_factor;
    int32_t level = g.current_level;
    const BattlefieldOrigin origin = battlefield_origin(false);
    double w = 960.0 * g.zoom, h = 540.0 * g.zoom;
    const TiledMap& map = current_terrain_map();
    double band = map.tileheight * map.height * 0.5 + 58.0 * g.zoom;
    float x = float(origin.x + w * 0.1);
    float top = float(band + h / 2), bottom = float(band - h / 2);
    float up = float(pi / 2), down = float(-pi / 2);
    // Catches up on skipped stages. A single hit from 80 to 20 percent runs stages 0, 1 and 2,
    // four spawn calls in all.
    for (int32_t s = unit.reinforcement_stage; s < stage; ++s) {
        if (s == 0) {
            spawn_level_enemies(level - 1, level, x, top, up, 504, f * 0.06);
        } else if (s == 1) {
            spawn_level_enemies(level - 1, level, x, bottom, down, 504, f * 0.12);
        } else {
            // Both calls plan the same level with the same fraction, so matching groups arrive
            // from the two sides. Passing level as the group scales them to the boss's level, not
            // to that of their wave.
            spawn_level_enemies(level - 1, level, x, top, up, 504, f * 0.15);
            spawn_level_enemies(level - 1, level, x, bottom, down, 504, f * 0.15);
        }
    }
    // The highest stage reached is kept, so a boss that heals and falls again does not repeat a
    // call.
    unit.reinforcement_stage = std::max(unit.reinforcement_stage, stage);
}
