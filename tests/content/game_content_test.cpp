/*
 * Checks that the tables in the global game_content can be built, blanked, torn down and built
 * again with a known result. The tests spoil the tables by hand, run one of the build or reset
 * functions and compare with fixed values or with a copy taken beforehand. All of them work on the
 * same global object, so a test that needs a known start builds the tables itself and does not
 * depend on what ran before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "content/game_content.h"

TEST(GameContent, MilestonesAreExactlySevenInOrder) {
    // The stray row and the second build are there to catch a build that only appends: it would
    // end with at least 1 + 7 + 7 = 15 rows.
    game_content.level_unlock_milestones.push_back({5, 5});
    init_content_tables();
    init_content_tables();
    const auto& m = game_content.level_unlock_milestones;
    ASSERT_EQ(m.size(), 7u);
    const int32_t levels[] = {20, 40, 60, 80, 100, 120, 140};
    // The rows do not rise with the levels: level 80 has row 180, but level 100 has row 170.
    // Sorting the list by row would therefore break the pairing.
    const int32_t rows[] = {168, 169, 179, 180, 170, 181, 182};
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].level, levels[i]);
        EXPECT_EQ(m[i].upgrade_row, rows[i]);
    }
}

TEST(GameContent, HidewipOnlyAsWholeArgumentAndUndoneByRebuild) {
    init_content_tables();
    std::vector<int> wip_upgrades;
    for (int row = 0; row < upgrade_definition_count; ++row) {
        if (game_content.upgrade_definitions[row].work_in_progress) wip_upgrades.push_back(row);
    }
    EXPECT_EQ(wip_upgrades, (std::vector<int>{95, 96}));
    for (const ContentDefinition& totem : game_content.totem_definitions) EXPECT_FALSE(totem.work_in_progress);
    // A full copy, taken before any flag is set by hand, to compare with after the blanking and
    // after the rebuild.
    const GameContent built = game_content;

    // A flagged totem and a flagged card row show which tables the blanking covers.
    game_content.totem_definitions[3].work_in_progress = 1;
    game_content.card_attribute_definitions[0].work_in_progress = 1;
    // Near misses: a longer word, no dash, two dashes, capitals, an added value and an empty
    // argument. None may count as the option or touch a row.
    for (const char* arg : {"-hidewipx", "hidewip", "--hidewip", "-HIDEWIP", "-hidewip=1", ""}) {
        EXPECT_FALSE(apply_hidewip_blanking({"-enable_logging", arg})) << arg;
        EXPECT_EQ(game_content.upgrade_definitions[95].key, "cursor-gold-pickup-range") << arg;
    }
    EXPECT_TRUE(apply_hidewip_blanking({"-enable_logging", "-hidewip"}));
    // A blanked row becomes a default definition but keeps its place, so the rows after it, such
    // as 97, keep their index.
    for (int row : {95, 96}) EXPECT_EQ(game_content.upgrade_definitions[row], ContentDefinition{}) << row;
    EXPECT_EQ(game_content.upgrade_definitions[97], built.upgrade_definitions[97]);
    EXPECT_EQ(game_content.totem_definitions[3], ContentDefinition{});
    // The card row carries the flag too and still keeps its key: the blanking covers upgrades and
    // totems but not card attributes.
    EXPECT_EQ(game_content.card_attribute_definitions[0].key, built.card_attribute_definitions[0].key);

    init_content_tables();  // the next session start
    EXPECT_EQ(game_content.upgrade_definitions[95].key, "cursor-gold-pickup-range");
    EXPECT_EQ(game_content.upgrade_definitions[96].key, "missions");
    EXPECT_EQ(game_content.totem_definitions[3], built.totem_definitions[3]);
    EXPECT_EQ(game_content.card_attribute_definitions[0], built.card_attribute_definitions[0]);
}

// A rebuild gives the same tables whatever state they were left in: rows are
// reset before they are written and containers emptied before they are filled.
TEST(GameContent, RebuildFromAnyStateGivesTheSameTables) {
    init_content_tables();
    const GameContent once = game_content;

    // The changes below overwrite values, append to lists and empty others, since each could
    // survive a different kind of incomplete rebuild: an appended entry stays if a list is not
    // cleared first, and a changed value stays if its row is not reset.
    game_content.unit_definitions[4].base_values[attribute_health] = 1;  // battle-suite override
    game_content.unit_definitions[4].card_attributes.push_back(attribute_damage);
    game_content.upgrade_definitions[9].modifiers.push_back(AttributeModifier{});
    game_content.upgrade_definitions[9].prerequisites.push_back({1, 1});
    game_content.totem_definitions[0].card_placeholders.clear();
    game_content.enchantment_definitions[14].enabled = 1;
    game_content.card_attribute_definitions[2].modifiers.clear();
    game_content.attribute_info_table[attribute_health].round_to_integer = 0;
    game_content.attribute_info_table[attribute_none].percent = 1;
    game_content.level_unlock_milestones.push_back({1, 1});
    game_content.intro_slides.push_back({"art", "text", 1});
    game_content.trait_keywords["extra"] = TraitKeyword{};
    game_content.enemy_chieftain_name_parts.push_back("x");
    game_content.prestige_tree_nodes.push_back({});
    init_content_tables();

    EXPECT_TRUE(game_content.unit_definitions == once.unit_definitions);
    EXPECT_TRUE(game_content.upgrade_definitions == once.upgrade_definitions);
    EXPECT_TRUE(game_content.totem_definitions == once.totem_definitions);
    EXPECT_TRUE(game_content.card_attribute_definitions == once.card_attribute_definitions);
    EXPECT_TRUE(game_content.enchantment_definitions == once.enchantment_definitions);
    EXPECT_EQ(game_content.level_unlock_milestones, once.level_unlock_milestones);
    // For this list, the keywords and the tree nodes the size is enough to show that the entry
    // added above is gone.
    EXPECT_EQ(game_content.intro_slides.size(), once.intro_slides.size());
    EXPECT_EQ(game_content.trait_keywords.size(), once.trait_keywords.size());
    EXPECT_EQ(game_content.enemy_chieftain_name_parts, once.enemy_chieftain_name_parts);
    EXPECT_EQ(game_content.enemy_chieftain_epithets, once.enemy_chieftain_epithets);
    EXPECT_EQ(game_content.prestige_tree_nodes.size(), once.prestige_tree_nodes.size());
    // Compared field by field for each kind, the one for no attribute included, as its entry was
    // changed above as well.
    for (int kind = 0; kind < attribute_kind_count; ++kind) {
        const AttributeInfo& a = game_content.attribute_info_table[kind];
        const AttributeInfo& b = once.attribute_info_table[kind];
        EXPECT_TRUE(a.round_to_integer == b.round_to_integer && a.percent == b.percent && a.on_off == b.on_off &&
                    a.category == b.category)
            << kind;
    }
}

TEST(GameContent, ResetGlobalTextsTouchesOnlyItsBlock) {
    session_text_block.texts[2] = "x";
    session_text_block.flags[1] = true;
    session_text_block.values[0] = 7;
    session_text_flag = true;
    // Stands outside the block that is reset, so it must keep its value.
    game_content.atlas_texture_id = 3;
    reset_global_texts();
    EXPECT_TRUE(session_text_block.texts[2].empty());
    EXPECT_FALSE(session_text_block.flags[1]);
    EXPECT_EQ(session_text_block.values[0], 0u);
    EXPECT_FALSE(session_text_flag);
    EXPECT_EQ(game_content.atlas_texture_id, 3);
    // The test changed a shared global, so it puts back the 0 that a fresh state has.
    game_content.atlas_texture_id = 0;
}

TEST(GameContent, DestroyThenInitGivesConstructedState) {
    init_content_tables();
    game_content.atlas_texture_id = 4;
    // Looking up a missing key with [] inserts an empty map, which gives the teardown something to
    // remove.
    game_content.terrain_maps["om-terrain-wastelands"];
    // Any value other than the default of -1 would do here; it shows that the atlas is really
    // replaced.
    game_content.sprite_atlas.reserved = 9;
    destroy_definition_tables();
    EXPECT_TRUE(game_content.level_unlock_milestones.empty());
    EXPECT_TRUE(game_content.terrain_maps.empty());
    EXPECT_EQ(game_content.sprite_atlas.reserved, -1);
    EXPECT_EQ(game_content.attribute_info_table[1].round_to_integer, 0);
    EXPECT_EQ(game_content.atlas_texture_id, 0);
    // The teardown alone leaves plain empty tables. This second step writes the defaults that are
    // not zero, such as the box position of -158 and the cooldown of 1, so it has to come after
    // it.
    init_definition_tables();
    EXPECT_EQ(game_content.tip_definitions[0].context, tip_context_never);
    EXPECT_EQ(game_content.tip_definitions[0].box_position[1], -158.0f);
    EXPECT_EQ(game_content.chieftain_abilities[8].cooldown, 1.0f);
    EXPECT_EQ(game_content.upgrade_definitions[200].vendor, vendor_none);
}
