// The 56 unit types, indexed by definition index: the recruitable units in
// their rarity variants, the chieftain, the hero, the totem row, the enemies
// and the bosses. Battle units and unit cards hold an index into this table.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/attributes.h"
#include "content/content_definition.h"

inline constexpr int32_t unit_definition_count = 56;
// The player's own fighter: the starting card of every new run.
inline constexpr uint32_t starting_unit_row = 0;
// The hero: its card ends a mission's hand phase when played.
inline constexpr uint32_t hero_unit_row = 25;
// The card a recruited chieftain is played from.
inline constexpr uint32_t chieftain_card_unit_row = 33;
// The row every totem card names as its unit definition: the totems' shared
// body (the card's variant says which totem it is).
inline constexpr uint32_t totem_unit_row = 27;
// The bosses' rows: the four of the hundredth levels and the demon of the
// arrival sequence.
inline constexpr uint32_t grub_boss_unit_row = 26;
inline constexpr uint32_t skeleton_king_boss_unit_row = 54;
inline constexpr uint32_t snake_boss_unit_row = 38;
inline constexpr uint32_t golem_boss_unit_row = 55;
inline constexpr uint32_t demon_boss_unit_row = 20;

// The tag sets the unit types carry.
inline constexpr uint32_t unit_tags_player_melee_fighter =
    unit_tag_player_side | unit_tag_melee | unit_tag_physical | unit_tag_instant | unit_tag_fighter;
inline constexpr uint32_t unit_tags_player_instant_caster =
    unit_tag_player_side | unit_tag_ranged | unit_tag_instant | unit_tag_spellcaster;
inline constexpr uint32_t unit_tags_player_projectile_caster =
    unit_tag_player_side | unit_tag_ranged | unit_tag_projectile | unit_tag_spellcaster;
inline constexpr uint32_t unit_tags_player_siege = unit_tag_player_side | unit_tag_ranged |
    unit_tag_physical | unit_tag_projectile | unit_tag_machine_of_war;
inline constexpr uint32_t unit_tags_player_flying_creature = unit_tag_player_side |
    unit_tag_physical | unit_tag_projectile | unit_tag_flying | unit_tag_creature;
inline constexpr uint32_t unit_tags_player_area_fighter = unit_tag_player_side | unit_tag_melee |
    unit_tag_physical | unit_tag_area_attack | unit_tag_fighter;
inline constexpr uint32_t unit_tags_player_hero_caster = unit_tag_player_side | unit_tag_ranged |
    unit_tag_projectile | unit_tag_hero | unit_tag_spellcaster;
inline constexpr uint32_t unit_tags_player_totem = unit_tag_player_side | unit_tag_totem;
inline constexpr uint32_t unit_tags_enemy_melee_fighter =
    unit_tag_enemy | unit_tag_melee | unit_tag_physical | unit_tag_instant | unit_tag_fighter;
inline constexpr uint32_t unit_tags_enemy_ranged_fighter =
    unit_tag_enemy | unit_tag_ranged | unit_tag_physical | unit_tag_projectile | unit_tag_fighter;
inline constexpr uint32_t unit_tags_enemy_healer_caster =
    unit_tag_enemy | unit_tag_ranged | unit_tag_instant | unit_tag_healer | unit_tag_spellcaster;
inline constexpr uint32_t unit_tags_enemy_siege = unit_tag_enemy | unit_tag_ranged |
    unit_tag_physical | unit_tag_projectile | unit_tag_machine_of_war;
inline constexpr uint32_t unit_tags_ranged_boss =
    unit_tag_enemy | unit_tag_ranged | unit_tag_boss | unit_tag_projectile;
inline constexpr uint32_t unit_tags_melee_boss =
    unit_tag_enemy | unit_tag_melee | unit_tag_physical | unit_tag_boss | unit_tag_instant;
inline constexpr uint32_t unit_tags_projectile_boss = unit_tag_enemy | unit_tag_boss | unit_tag_projectile;
inline constexpr uint32_t unit_tags_instant_boss = unit_tag_enemy | unit_tag_boss | unit_tag_instant;
inline constexpr uint32_t unit_tags_plain_boss = unit_tag_enemy | unit_tag_boss;
inline constexpr uint32_t unit_tags_enemy_flying_creature =
    unit_tag_enemy | unit_tag_physical | unit_tag_projectile | unit_tag_flying | unit_tag_creature;

// Physics shape of a unit's body.
enum UnitBodyShape : int32_t {
    body_shape_none = 0,
    body_shape_circle = 1,
    body_shape_capsule = 2,
};

struct UnitDefinition {
    uint32_t tags = 0;     // UnitTag bits: side, attack style, family
    int32_t kind = 0;      // UnitKind; 0 marks an unused row
    int32_t rarity = 0;    // Rarity
    std::string id;        // unique key ("orc-warrior-rare"), used by reports and fixtures
    std::string base_key;  // shared by the rarity variants; names the card art
    std::string sprite_key;
    // Spawned where the unit dies; a unit with one is removed at once.
    std::string death_effect;
    float death_effect_scale = 1.0f;
    // Archer, knight, priest, wizard: the draw appends a skin number to sprite_key.
    int32_t skin_count = 0;
    std::string projectile_effect;
    std::array<float, 4> projectile_tint = {1, 1, 1, 1};  // R, G, B, A factors
    uint8_t projectile_rotates = 1;
    std::string beam_effect;
    std::array<float, 2> beam_origin = {0, 0};  // pixels from the unit, y up
    std::string impact_effect;
    std::string area_attack_effect;
    std::array<float, 2> area_effect_size = {0, 0};  // native sprite size: length, width
    std::array<float, 2> area_size = {0, 0};         // attack area: length, width
    // The warg raider's flame jets: their animation and length in pixels.
    std::string flame_effect;
    float flame_length = 0;
    std::vector<int32_t> attack_sounds;  // one is picked per attack; ids 0 play nothing
    int32_t impact_sound = 0;
    uint8_t own_behaviour = 0;  // skips the generic movement and attack cycle
    uint8_t camera_anchor = 0;
    float camera_offset = 0;    // pixels subtracted from x by the camera front line
    uint8_t no_corpse = 0;
    uint8_t hidden = 0;  // leaves without fleeing when a level ends
    uint8_t no_knockback = 0;
    UnitBodyShape body_shape = body_shape_circle;
    uint8_t fixed_rotation = 1;
    float body_radius = 1.0f;  // metres at scale 1
    float body_mass = 50.0f;
    std::array<float, 4> capsule_centres = {0, 0, 0, 0};  // x1, y1, x2, y2 in pixels
    float formation_position = 0.5f;  // 0 front .. 1 back
    std::array<double, attribute_kind_count> base_values = {};
    uint8_t projectile_passes_target = 0;
    // May be named in descriptions and balance snapshots.
    uint8_t listed = 1;
    std::vector<int32_t> card_attributes;  // AttributeKinds shown on the card, in order

    bool operator==(const UnitDefinition&) const = default;
};

// Rebuilds game_content.unit_definitions from scratch. Sound ids are copied
// from the sound bank, so in a normal run it follows load_sound_bank.
void build_unit_definitions();

// Writes the 16 default base values and touches nothing else.
void set_unit_definition_defaults(UnitDefinition& definition);
