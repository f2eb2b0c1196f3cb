#include "ui/widgets/widgets.h"

#include "content/game_content.h"

#include <gtest/gtest.h>

// A loaded atlas replaces the whole library and resetting the content empties
// it; a widget asking for a sprite afterwards must get the new one, never the
// freed node of the old (the address sanitizer's whole-program run caught a
// kept pointer doing that).
TEST(UiSprite, FollowsTheLibraryAcrossAReplacedAtlas) {
    auto& library = game_content.sprite_atlas.sprite_animations;
    library.clear();
    EXPECT_EQ(ui_sprite("button").width, 0u) << "a missing name gives the empty animation";

    SpriteAnimation first;
    first.width = 10;
    library["button"] = first;
    EXPECT_EQ(ui_sprite("button").width, 10u) << "found once the atlas has it";

    SpriteAnimationLibrary reloaded;
    SpriteAnimation second;
    second.width = 20;
    reloaded["button"] = second;
    library = std::move(reloaded);
    EXPECT_EQ(ui_sprite("button").width, 20u);

    library.clear();
    EXPECT_EQ(ui_sprite("button").width, 0u);
}
