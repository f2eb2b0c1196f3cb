/*
 * Owns the global content record and takes it through its life: reset, building by the table
 * builders, optional blanking of unfinished rows, and emptying. Blanking works on built tables, so
 * it has to follow init_content_tables and be repeated after each rebuild. The session texts are
 * separate globals, cleared at the end of every build.
 */
#include "content/game_content.h"

GameContent game_content;
// Both pointers aim at storage inside game_content, so they stay valid when a new record is
// assigned over it. constinit rules out run-time initialisation, so static construction order does
// not matter here.
constinit SoundTables sound_tables = {&game_content.sound_id_tables, game_content.music_playlists.data()};
SessionTextBlock session_text_block;
bool session_text_flag = false;

namespace {

// Unlock rows raised to level 1 when the level is first reached.
constexpr LevelUnlockMilestone kLevelUnlockMilestones[level_unlock_milestone_count] = {
    {20, 168},   // witch-doctor
    {40, 169},   // catapult
    {60, 179},   // warg-raider
    {80, 180},   // assassin
    {100, 170},  // dragon
    {120, 181},  // troll
    {140, 182},  // juggernaut
};

template <typename T, size_t N>
void reset_rows(std::array<T, N>& rows) {
    // The test runs before the decrement, so the unsigned index stops cleanly after row 0: N = 3
    // visits 2, 1, 0.
    for (size_t i = N; i-- > 0;) rows[i] = T{};
}

}  // namespace

void init_definition_tables() { game_content = GameContent{}; }

// Mirrors the member order of GameContent backwards; a member added there needs its line at the
// matching place here.
void destroy_definition_tables() {
    GameContent& c = game_content;
    c.enemy_chieftain_epithets = {};
    c.enemy_chieftain_name_parts = {};
    reset_rows(c.spell_definitions);
    c.sprite_atlas = SpriteAtlas{};
    c.terrain_maps = {};
    reset_rows(c.music_playlists);
    c.sound_id_tables = SoundIdTables{};
    reset_rows(c.vendor_definitions);
    reset_rows(c.chieftain_abilities);
    c.level_unlock_milestones = {};
    c.trait_keywords = {};
    c.intro_slides = {};
    reset_rows(c.tip_definitions);
    c.prestige_tree_links = {};
    c.prestige_tree_nodes = {};
    reset_rows(c.trial_definitions);
    reset_rows(c.enchantment_definitions);
    reset_rows(c.card_attribute_definitions);
    reset_rows(c.totem_definitions);
    reset_rows(c.upgrade_definitions);
    reset_rows(c.unit_definitions);
    c.attribute_info_table.fill(AttributeInfo{});
    c.atlas_texture_id = 0;
}

void init_content_tables() {
    build_unit_definitions();
    build_totem_definitions();
    build_card_attribute_definitions();
    init_vendor_definitions();
    init_upgrade_definitions();
    init_attribute_info();
    build_enchantment_definitions();
    build_chieftain_abilities();
    build_trial_definitions();
    build_prestige_tree_layout();
    init_spell_definitions();
    fill_enemy_chieftain_names();
    build_tip_definitions();
    build_intro_slides();
    build_trait_keywords();
    // assign replaces the old entries, so repeated builds do not pile up duplicates.
    game_content.level_unlock_milestones.assign(std::begin(kLevelUnlockMilestones),
                                                std::end(kLevelUnlockMilestones));
    reset_global_texts();
}

bool apply_hidewip_blanking(const std::vector<std::string>& arguments) {
    bool present = false;
    for (const std::string& argument : arguments) present = present || argument == "-hidewip";
    if (!present) return false;
    // Rows are blanked in place, not removed, so the row numbers held by milestones and
    // prerequisites keep pointing at the same rows. Blanking also clears the flag itself, so a
    // second call changes nothing more.
    for (ContentDefinition& row : game_content.upgrade_definitions) {
        if (row.work_in_progress) construct_content_definition(row);
    }
    for (ContentDefinition& row : game_content.totem_definitions) {
        if (row.work_in_progress) construct_content_definition(row);
    }
    return true;
}

void reset_global_texts() {
    session_text_block = SessionTextBlock{};
    session_text_flag = false;
}
