#include <gtest/gtest.h>

#include "content/game_content.h"

TEST(GameContent, MilestonesAreExactlySevenInOrder) {
    game_content.level_unlock_milestones.push_back({5, 5});
    init_content_tables();
    init_content_tables();
    const auto& m = game_content.level_unlock_milestones;
    ASSERT_EQ(m.size(), 7u);
    const int32_t levels[] = {20, 40, 60, 80, 100, 120, 140};
    const int32_t rows[] = {168, 169, 179, 180, 170, 181, 182};
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].level, levels[i]);
        EXPECT_EQ(m[i].upgrade_row, rows[i]);
    }
}

TEST(GameContent, HidewipOnlyAsWholeArgumentAndUndoneByRebuild) {
    init_content_tables();
    const ContentDefinition original = game_content.upgrade_definitions[95];
    auto mark_wip = [] {
        for (int row : {95, 96}) {
            ContentDefinition& r = game_content.upgrade_definitions[row];
            r.work_in_progress = 1;
            r.key = "wip-row";
            r.vendor = 5;
        }
        game_content.upgrade_definitions[97].key = "kept";
        game_content.totem_definitions[3].work_in_progress = 1;
        game_content.totem_definitions[3].key = "wip-totem";
        game_content.card_attribute_definitions[0].work_in_progress = 1;
        game_content.card_attribute_definitions[0].key = "untouched";
    };
    mark_wip();
    for (const char* arg : {"-hidewipx", "hidewip", "--hidewip", "-HIDEWIP", ""}) {
        EXPECT_FALSE(apply_hidewip_blanking({"-enable_logging", arg})) << arg;
        EXPECT_EQ(game_content.upgrade_definitions[95].key, "wip-row") << arg;
    }
    EXPECT_TRUE(apply_hidewip_blanking({"-enable_logging", "-hidewip"}));
    for (int row : {95, 96}) {
        EXPECT_TRUE(game_content.upgrade_definitions[row].key.empty());
        EXPECT_EQ(game_content.upgrade_definitions[row].vendor, vendor_none);
        EXPECT_EQ(game_content.upgrade_definitions[row].max_level, 1);
    }
    EXPECT_EQ(game_content.upgrade_definitions[97].key, "kept");
    EXPECT_TRUE(game_content.totem_definitions[3].key.empty());
    EXPECT_EQ(game_content.card_attribute_definitions[0].key, "untouched");

    init_content_tables();
    EXPECT_EQ(game_content.upgrade_definitions[95].key, original.key);
    EXPECT_NE(game_content.card_attribute_definitions[0].key, "untouched");  // rebuilt from code as well
}

TEST(GameContent, ResetGlobalTextsTouchesOnlyItsBlock) {
    session_text_block.texts[2] = "x";
    session_text_block.flags[1] = true;
    session_text_block.values[0] = 7;
    session_text_flag = true;
    game_content.atlas_texture_id = 3;
    reset_global_texts();
    EXPECT_TRUE(session_text_block.texts[2].empty());
    EXPECT_FALSE(session_text_block.flags[1]);
    EXPECT_EQ(session_text_block.values[0], 0u);
    EXPECT_FALSE(session_text_flag);
    EXPECT_EQ(game_content.atlas_texture_id, 3);
    game_content.atlas_texture_id = 0;
}

TEST(GameContent, DestroyThenInitGivesConstructedState) {
    init_content_tables();
    game_content.atlas_texture_id = 4;
    game_content.terrain_maps["om-terrain-wastelands"];
    game_content.sprite_atlas.reserved = 9;
    destroy_definition_tables();
    EXPECT_TRUE(game_content.level_unlock_milestones.empty());
    EXPECT_TRUE(game_content.terrain_maps.empty());
    EXPECT_EQ(game_content.sprite_atlas.reserved, -1);
    EXPECT_EQ(game_content.attribute_info_table[1].round_to_integer, 0);
    EXPECT_EQ(game_content.atlas_texture_id, 0);
    init_definition_tables();
    EXPECT_EQ(game_content.tip_definitions[0].context, 4);
    EXPECT_EQ(game_content.tip_definitions[0].box_position[1], -158.0f);
    EXPECT_EQ(game_content.chieftain_abilities[8].cooldown, 1.0f);
    EXPECT_EQ(game_content.upgrade_definitions[200].vendor, vendor_none);
}
