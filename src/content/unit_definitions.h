// The 56 unit types. PROVISIONAL: the record and the builder are filled in by
// the unit-definition work; this file only gives the content record its type.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "battle/attributes.h"

inline constexpr int32_t unit_definition_count = 56;

struct UnitDefinition {
    uint32_t tags = 0;
    int32_t kind = 0;
    int32_t rarity = 0;
    std::string id;
    std::string base_key;
    std::string sprite_key;
    std::string death_effect;
    float death_effect_scale = 1.0f;
    int32_t skin_count = 0;
    std::string projectile_effect;
    float projectile_tint[4] = {1, 1, 1, 1};
    uint8_t projectile_rotates = 1;
    std::string beam_effect;
    float beam_origin[2] = {0, 0};
    std::string impact_effect;
    std::string area_attack_effect;
    float area_effect_size[2] = {0, 0};
    float area_size[2] = {0, 0};
    std::vector<int32_t> attack_sounds;
    int32_t impact_sound = 0;
    uint8_t own_behaviour = 0;
    uint8_t camera_anchor = 0;
    float camera_offset = 0;
    uint8_t no_corpse = 0;
    uint8_t no_knockback = 0;
    int32_t body_shape = 1;
    uint8_t fixed_rotation = 1;
    float body_radius = 1.0f;
    float body_mass = 50.0f;
    float capsule_centres[4] = {0, 0, 0, 0};
    float formation_position = 0.5f;
    double base_values[attribute_kind_count] = {};
    uint8_t projectile_passes_target = 0;
    uint8_t listed = 1;
    std::vector<int32_t> card_attributes;
};

// Rebuilds game_content.unit_definitions.
void build_unit_definitions();
