// The one record of static game data. Every definition table is built in
// code by its builder; init_content_tables runs them all in a fixed order.
// Rows are referred to by table index, never by pointer: a rebuild replaces
// the tables whole (at start-up, at each session start and in the battle
// suite). Between rebuilds the tables are read-only.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "content/attribute_info.h"
#include "content/card_definitions.h"
#include "content/chieftain_ability_definitions.h"
#include "content/content_definition.h"
#include "content/lore_tables.h"
#include "content/prestige_tree_layout.h"
#include "content/spell_definitions.h"
#include "content/tiled_map.h"
#include "content/tip_definitions.h"
#include "content/totem_definitions.h"
#include "content/trial_definitions.h"
#include "content/unit_definitions.h"
#include "content/upgrade_definitions.h"
#include "content/vendor_definitions.h"
#include "render/sprite_atlas.h"

// Reaching `level` raises `upgrade_row` from level 0 to 1.
struct LevelUnlockMilestone {
    int32_t level = 0;
    int32_t upgrade_row = 0;

    bool operator==(const LevelUnlockMilestone&) const = default;
};

inline constexpr int level_unlock_milestone_count = 7;

// Members are constructed top to bottom and destroyed bottom to top.
struct GameContent {
    int32_t atlas_texture_id = 0;
    std::array<AttributeInfo, attribute_kind_count> attribute_info_table{};
    std::array<UnitDefinition, unit_definition_count> unit_definitions;
    std::array<ContentDefinition, upgrade_definition_count> upgrade_definitions;
    std::array<ContentDefinition, totem_kind_count> totem_definitions;
    std::array<ContentDefinition, card_attribute_definition_count> card_attribute_definitions;
    std::array<ContentDefinition, enchantment_definition_count> enchantment_definitions;
    std::array<TrialDefinition, trial_definition_count> trial_definitions;
    std::vector<PrestigeTreeNode> prestige_tree_nodes;
    std::vector<PrestigeLinkPair> prestige_tree_links;
    std::array<TipDefinition, tip_definition_count> tip_definitions;
    std::vector<IntroSlide> intro_slides;
    std::map<std::string, TraitKeyword> trait_keywords;
    std::vector<LevelUnlockMilestone> level_unlock_milestones;
    std::array<ChieftainAbilityDef, chieftain_ability_count> chieftain_abilities;
    std::array<VendorDefinition, vendor_definition_count> vendor_definitions;
    SoundIdTables sound_id_tables;
    std::array<MusicPlaylist, music_playlist_count> music_playlists;  // playlists 1..3 at 0..2
    std::map<std::string, TiledMap> terrain_maps;
    SpriteAtlas sprite_atlas;
    std::array<SpellDefinition, spell_slot_count> spell_definitions;
    std::vector<std::string> enemy_chieftain_name_parts;
    std::vector<std::string> enemy_chieftain_epithets;
};

extern GameContent game_content;

// Puts game_content back into its constructed state (every member at its
// default). The global itself is constructed among the static initialisers,
// before the entry point, and destroyed at exit.
void init_definition_tables();
// Frees every string, vector and map of game_content, last member first,
// leaving the record at its defaults.
void destroy_definition_tables();

// Runs every builder in the fixed order, refills the level milestones and
// calls reset_global_texts. Leaves the sound, map and atlas members alone.
void init_content_tables();

// The start-up "-hidewip" blanking: when one argument is exactly "-hidewip",
// every upgrade and totem row flagged work-in-progress becomes the default
// row. Returns true when the option was present. The next
// init_content_tables restores the rows.
bool apply_hidewip_blanking(const std::vector<std::string>& arguments);

// Empties session_text_block and its companion flag; touches nothing else.
void reset_global_texts();

// A small block of session texts that nothing reads back; kept because
// callers reset it at session boundaries.
struct SessionTextBlock {
    std::string texts[4];
    bool flags[3] = {false, false, false};
    uint64_t values[2] = {0, 0};
};
extern SessionTextBlock session_text_block;
extern bool session_text_flag;
