// The records of the player's abilities and the field's loot that the game
// state holds: chests and birds, coins, damage links, gold collectors, the
// player's fireballs, potion pools, the spells' wells and blizzards, and the
// totem events. Plain data; their behaviour lives in abilities/.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "content/totem_definitions.h"
#include "physics/physics.h"

struct UnitBodyUserData;

struct Chest {
    int32_t gold = 0;            // released as coins when it opens
    float position[2] = {0, 0};  // world pixels
    float fall_clock = 0;        // seconds since it appeared
    float ground = 0;            // the line it lands and bounces on
    float fall_speed = 0;        // px/s, upward positive
    uint32_t bounces = 0;        // it stops moving after 3
    bool landed = false;
    float time_landed = 0;
    bool whoosh_played = false;
    bool opened = false;
    float scale = 1;
};

struct Bird {
    float position[2] = {0, 0};  // world pixels
    float heading = 0;           // direction of flight (the sprite's rotation)
    float base_x = 0;            // it weaves around this x
    b2BodyId body = b2_nullBodyId;
    float clock = 0;
    float phase = 0;  // 0 to 1000, offsets the weave
    bool going_up = true;
    int32_t passes = 0;  // vertical turns made
    // The record the body carries; freed with the bird even when the body
    // went with its world.
    UnitBodyUserData* user_data = nullptr;
};

enum CoinState : int32_t {
    coin_landing = 0,    // the hop from the drop point, no body
    coin_resting = 1,    // a body of the coin world moves it
    coin_to_cursor = 2,  // picked up: follows the mouse
    coin_to_counter = 3  // flies to the gold counter, credited on arrival
};

// The coins on the field are kept in lists by denomination: one list each for
// 0 to 3 and the last for every denomination from 4 up.
inline constexpr size_t coin_list_count = 5;

struct Coin {
    int32_t state = coin_landing;
    float position[2] = {0, 0};  // world pixels, y up
    float depth_jitter = 0;      // 0 to 0.5, keeps coins from fighting over depth
    int32_t levels_survived = 0;  // won levels the coin has lived through
    b2BodyId body = b2_nullBodyId;
    int32_t denomination = 0;
    float age = 0;
    bool collected = false;  // set by a gold collector
    float land_from[2] = {0, 0};
    float land_to[2] = {0, 0};
    float rest_time = 0;
    float velocity[2] = {0, 0};  // px/s, used by the two flights
    float tint[4] = {1, 1, 1, 1};
};

struct DamageLink {
    int64_t first_id = 0;   // the smaller id
    int64_t second_id = 0;  // the larger id
    float glow = 0;         // seconds the link still shows a carried hit; may go below 0
};

struct Collector {
    float position[2] = {0, 0};  // world pixels
    float heading = 1.5707964f;  // radians, the way the sprite faces
    float age = 0;               // animation clock
    int32_t level = -1;          // the level it belongs to
    int32_t slot = 0;            // its place in the formation
    bool leaving = false;        // flies home and is removed there
};

struct PlayerFireball {
    float position[2] = {0, 0};  // world pixels
    float heading = 0;           // radians
    float age = 0;               // seconds since launch
    int32_t level = 0;           // current_level at launch
    float last_origin_x = 0;     // view centre x at the last update: it moves with the view
    int32_t bounces = 0;
    int32_t hits = 0;  // units and birds struck
    int32_t max_hits = 1;
    std::vector<int64_t> hit_units;  // each unit is struck at most once
    float spent_time = 0;            // seconds since hits reached max_hits
    float tail_crop = 0;             // px, lowered from 0 once spent; crops the sprite from behind
};

inline constexpr int32_t potion_heal = 1;
inline constexpr int32_t potion_haste = 2;
inline constexpr int32_t potion_slow = 3;
inline constexpr int32_t potion_midas = 4;

struct PotionArea {
    int32_t kind = 0;  // potion_heal .. potion_midas; other kinds pulse without effect
    float x = 0, y = 0;
    float angle = 0;  // radians
    float tint[4] = {1, 1, 1, 1};
    float age = 0;
    float pulse_timer = std::numeric_limits<float>::infinity();  // pulses at its first update
    float radius = 0;    // px
    float duration = 0;  // s
    int64_t source_card_id = -1;
    double amount = 0;  // health a pulse (potion_heal)
    double value = 1;   // multiplier a pulse (potion_haste, potion_slow)
};

// A well of despair at a field point (pixels); the battle tick ages it and
// stops its sound after 4 s, unit movement pulls enemies toward it.
// Seconds a well of despair pulls before it closes.
inline constexpr float well_life_seconds = 4;

struct Well {
    float x = 0, y = 0;
    float age = 0;       // seconds
    int32_t sound = 0;   // its looping sound instance, 0 none
};

// One blizzard: releases a shard every 0.1 s until `total` are out.
struct Blizzard {
    float target[2] = {0, 0};  // the clicked point
    float clock = 0;           // seconds since the cast
    int32_t released = 0;
    int32_t total = 55;
};

// A falling shard: flies at 300 px/s from 400 px above (and 100 px left of)
// its landing point.
struct BlizzardShard {
    float position[2] = {0, 0};
    float target[2] = {0, 0};
    float heading = 0;  // radians
    float age = 0;      // seconds
};

struct TotemEvent {
    TotemKind kind = totem_wolf;
    int64_t source_id = 0;  // the unit the effect concerns; 0 none
    double amount = 0;      // the effect's base value
    float x = 0, y = 0;     // battlefield pixels
    double delay = 0;       // seconds after the entry ahead of it has run
    int64_t totem_id = 0;   // the totem that carries out this copy
    bool to_front = false;
};
