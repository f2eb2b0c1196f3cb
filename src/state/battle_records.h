// The records of the battle the game state holds: hits, chain attacks,
// projectiles, floating texts, path movers and the damage meter's statistics.
// Plain data and the clearing of the statistics; the rest lives in battle/.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/content_definition.h"
#include "content/totem_definitions.h"
#include "physics/physics.h"
#include "platform/math.h"
#include "render/sprite_atlas.h"

// The side a unit fights for, by its tags: the enemy tag wins over the
// player-side tag, and a unit with neither fights for no one.
enum UnitSide : int32_t { side_neither = 0, side_player = 1, side_enemy = 2 };

// One attack as its attacker rolled it; chains and projectiles carry it.
struct HitRecord {
    int64_t attacker_id = 0;
    int64_t attacker_card_id = -1;
    double damage = 0;
    uint8_t critical = 0;
    uint8_t knocked = 0;
    UnitSide side = side_neither;
    int32_t chain_hops = 0;
    double chain_factor = 0;
    float knockback[2] = {0, 0};
};

struct ChainAttack {
    uint32_t source_definition = 0;  // the attacker's row: beam and sound
    HitRecord hit;                   // damage: that of the latest leap
    std::vector<int64_t> hit_ids;    // struck so far, the first victim first
    int32_t hops_left = 0;
    float interval = 0.1f;  // seconds between leaps
    float timer = 0;        // seconds since the last leap
};

struct PierceHit {
    float x = 0, y = 0;  // px
    int64_t unit_id = 0;
};

// A projectile flies straight or on a wave about the straight line.
enum class ProjectilePath : int32_t { straight = 0, wave = 1 };

struct Projectile {
    float position[2] = {0, 0};  // px
    float heading = 0;           // radians of the last movement step
    ProjectilePath path = ProjectilePath::straight;
    uint8_t visible = 1;
    float colour[4] = {1, 1, 1, 1};
    SpriteAnimation flight_animation;
    SpriteAnimation impact_animation;
    int32_t impact_sound = 0;
    uint8_t face_heading = 1;
    HitRecord hit;  // its side decides which units it can touch
    float speed = 1;  // px/s
    float start_point[2] = {0, 0};
    float target_point[2] = {0, 0};
    uint8_t no_stop = 0;  // flies on past its target point
    float hit_radius_start = 0, hit_radius_grow_time = 0, hit_radius_end = 0;  // px, s, px; end 0: no sweep
    float splash_radius = 0;  // px; 0 a direct hit only
    float impact_size = 0;
    float sprite_offset[2] = {0, 0};
    float crop = 0;  // px cut from the sprite's left, shrinking in flight
    float linger_time = 0, linger_clock = 0;
    uint8_t lingering = 0;
    uint8_t potion = 0;
    int32_t potion_kind = 0;
    float potion_radius = 0, potion_duration = 0;
    int64_t potion_source_card_id = -1;
    double potion_amount = 0;
    double potion_value = 1;
    uint8_t pierce = 0;
    std::vector<PierceHit> pierce_hits;
    uint32_t bounce_count = 0;
    std::vector<int64_t> bounce_list;
    float age = 0;
    float wave_amplitude = 0, wave_frequency = 0;
    uint8_t two_colours = 0;
    float colour_a[4] = {0, 0, 0, 0};
    float colour_b[4] = {0, 0, 0, 0};
    uint8_t freezing = 0;
    uint8_t slowing = 0;
};

// What a floating text shows: a combat number, the gold picked up, or words.
enum class FloatingTextKind : int32_t { number = 0, gold = 1, text = 3 };
// How a combat number is drawn: plain, a critical hit, healing, or green (a
// hit of an ability's style).
enum class NumberStyle : int32_t { plain = 0, critical = 1, healing = 2, green = 3 };
// The layers a floating text is drawn on: bits of its layer mask.
inline constexpr int32_t floating_text_battlefield = 1;
inline constexpr int32_t floating_text_base_camp = 2;

struct FloatingText {
    FloatingTextKind kind = FloatingTextKind::number;
    NumberStyle variant = NumberStyle::plain;  // a number's; plain for the other kinds
    double amount = 0;
    std::string text;
    float age = 0;           // seconds since creation
    float life = 0;          // seconds until removal
    float rise = 0;          // pixels risen over the whole life
    int32_t layer_mask = floating_text_battlefield;
    float x = 0, y = 0;      // world pixels, y up
    float depth = 12;
    float push = 0;  // pixels still to be added to y by newer texts below
};

struct PathMover {
    float x = 0, y = 0;
    std::vector<Vec2> path;  // the polyline as given
    float speed = 0;         // px/s, never negative
    float heading = 0;       // atan2 of the direction of travel
    uint32_t next_point = 0; // index into path
    bool finished = false;
    float progress = 0;      // share of the path length covered, 0..1
};

struct PathMoverSet {
    std::map<uint64_t, PathMover> movers;  // by id, updated in id order
    bool smooth = false;                   // follow a corner-cut curve instead of the raw points
};

inline constexpr int32_t battle_statistics_row_count = 20;
inline constexpr double battle_statistics_row_seconds = 0.15;
// The statistics' sides, the first index of their tables: damage dealt by
// player-side units and by enemy units.
inline constexpr int32_t statistics_player_side = 0;
inline constexpr int32_t statistics_enemy_side = 1;
inline constexpr int32_t statistics_side_count = 2;
// Where a hit's damage is credited: the player fireball's own column, or the
// unit that dealt it (the statistics source, else the attacker) by its kind.
enum StatisticsSlot : int32_t { fireball_statistics_slot = 0, unit_statistics_slot = 1 };

// Damage by side and source: a source's unit kind (unit_kind_none is never
// written), or its totem kind.
struct DamageTable {
    double by_unit_kind[statistics_side_count][unit_kind_count] = {};
    double by_totem_kind[statistics_side_count][totem_kind_count] = {};
};

struct BattleStatisticsRow {
    DamageTable damage;
    double player = 0;  // the player's own damage (the fireball)
};

struct BattleStatistics {
    std::array<BattleStatisticsRow, battle_statistics_row_count> rows{};
    DamageTable totals;      // the sums of the rows
    double player_total = 0;
    double start_time = 0;   // battle_time of the last reset
    double row_time = 0;     // battle_time at which the current row began
    int32_t row_index = 0;   // 0 .. 19
    bool active = false;     // reset while the meter was on
};

// Clears the record.
void init_battle_statistics(BattleStatistics& statistics);
