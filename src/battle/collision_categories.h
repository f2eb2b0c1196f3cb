// The physics filter bits of the battle's worlds. A shape's category says what
// it is, its mask what it meets; two shapes meet when each one's mask holds
// the other's category, and a query meets a shape the same way, with the
// query's own category and mask.
#pragma once
#include <cstdint>

#include "content/content_definition.h"

// The battle world (the camp's units use the same bits in the camp world).
// Box2D's default category: every query and cast the battle makes, and the
// camp's field outline, which keeps the default filter.
inline constexpr uint64_t collision_query = 1;
inline constexpr uint64_t collision_player_ground = 2;
inline constexpr uint64_t collision_player_flying = 4;
inline constexpr uint64_t collision_enemy_ground = 8;
inline constexpr uint64_t collision_enemy_flying = 16;
inline constexpr uint64_t collision_bird = 32;  // the ambient birds, which the fireball strikes
inline constexpr uint64_t collision_field_wall = 64;  // the battlefield's top and bottom walls
// The camp world's field outline keeps the default filter, so the query bit.
inline constexpr uint64_t collision_camp_field_outline = collision_query;

inline constexpr uint64_t collision_none = 0;
inline constexpr uint64_t collision_player_units = collision_player_ground | collision_player_flying;
inline constexpr uint64_t collision_enemy_units = collision_enemy_ground | collision_enemy_flying;
inline constexpr uint64_t collision_any_unit = collision_player_units | collision_enemy_units;
inline constexpr uint64_t collision_ground_units = collision_player_ground | collision_enemy_ground;
inline constexpr uint64_t collision_flying_units = collision_player_flying | collision_enemy_flying;

// The units an attack of a unit with these tags reaches: the other side's,
// none for a unit of neither side.
inline uint64_t opposing_units_collision(uint32_t tags) {
    return (tags & unit_tag_enemy) ? collision_player_units
         : (tags & unit_tag_player_side) ? collision_enemy_units
                                         : collision_none;
}

// The coin world: the coins and the arena that holds the young ones.
inline constexpr uint64_t collision_coin = 1;
inline constexpr uint64_t collision_coin_arena = 2;
