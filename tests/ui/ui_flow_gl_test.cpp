// The screen flow and the root's painting, played through the real window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/game_content.h"
#include "progression/card_draws.h"
#include "render/current_sprite.h"
#include "render/renderer.h"
#include "render/sprite_batch.h"
#include "render/sprite_submit.h"
#include "state/game_state.h"
#include "ui/ui_root.h"
#include "ui_driver.h"

namespace fs = std::filesystem;

namespace {

// The title's "menu-play" and the "new-save" item of slot 0 on the save-slot screen.
constexpr float menu_play_x = 0, menu_play_y = 23;
constexpr float play_x = -300, play_y = -6;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A battlefield of one flat grey over the whole window, under the game's own
// scene (which the window installed as its drawer), so that dimming and
// masking show in the pixels.
SpriteBatch plain_batch;
constexpr float plain_grey = 200.0f / 255.0f;
void (*game_scene_drawer)() = nullptr;
void draw_plain_scene() {
    clear_sprite_batch(plain_batch);
    current_batch = &plain_batch;
    bound_textures.assign(3, uint32_t(game_content.atlas_texture_id));
    draw_flags = draw_flag_interface;
    reset_current_sprite();
    current_sprite.position = {-2000, -2000, 300};
    current_sprite.size = {4000, 4000};
    current_sprite.colour = {plain_grey, plain_grey, plain_grey, 1};
    draw_sprite_top_left();
    draw_flags = 0;
    current_batch = nullptr;
    SpriteBatch* batches[] = {&plain_batch};
    submit_sprite_batch(batches);
    game_scene_drawer();
}
void lay_the_plain_scene_under_the_game() {
    game_scene_drawer = scene_drawer;
    scene_drawer = draw_plain_scene;
}

}  // namespace

// A short script over the title: hover, press, release, the fade out.
TEST(UiDriver, ScriptedTitleRun) {
    ASSERT_TRUE(start_ui_driver());
    screenshot("title");
    click(menu_play_x, menu_play_y);
    move_to(play_x, play_y);
    screenshot("hover");
    press();
    screenshot("pressed");
    release();
    EXPECT_TRUE(title_state.transition_running);
    run_frames(30);
    screenshot("fading");
    EXPECT_NEAR(run_until([] { return game_mode == GameMode::intro; }, 40), 29, 1);  // black after 60 frames of 1/60 s
}

TEST(UiDriver, TwoRunsOfOneScriptWriteIdenticalPictures) {
    for (const char* tag : {"-run1", "-run2"})
        ASSERT_EQ(run_test_in_child("UiDriver.ScriptedTitleRun", tag), 0) << "run " << tag << " failed";
    const fs::path shots = fs::path(QM_BUILD_DIR) / "ui-shots";
    for (const char* name : {"title", "hover", "pressed", "fading"}) {
        const std::string a = file_bytes((shots / ("UiDriver.ScriptedTitleRun-run1-" + std::string(name) + ".png")).string());
        const std::string b = file_bytes((shots / ("UiDriver.ScriptedTitleRun-run2-" + std::string(name) + ".png")).string());
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << name << " differs between the two runs";
    }
}

// A new game's first paid offer, as the cards view shows it; run twice below.
TEST(UiDriver, NewGameOffer) {
    if (!std::getenv("QM_UI_SHOT_TAG")) GTEST_SKIP() << "a run of UiDriver.TwoRunsOfANewGameOfferTheSameCards";
    ASSERT_TRUE(start_ui_driver());
    start_new_game_on_slot(0);  // as the title's "Play": no seed given
    game_state.gold = 1000;
    game_state.ui.hud_view = hud_view_cards;
    draw_cards({});
    ASSERT_FALSE(game_state.offered_cards.empty());
    run_frames(40);
    screenshot("offer");
}

TEST(UiDriver, TwoRunsOfANewGameOfferTheSameCards) {
    for (const char* tag : {"-run1", "-run2"})
        ASSERT_EQ(run_test_in_child("UiDriver.NewGameOffer", tag), 0) << "run " << tag << " failed";
    const fs::path shots = fs::path(QM_BUILD_DIR) / "ui-shots";
    const std::string a = file_bytes((shots / "UiDriver.NewGameOffer-run1-offer.png").string());
    const std::string b = file_bytes((shots / "UiDriver.NewGameOffer-run2-offer.png").string());
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the offer differs between the two runs";
}

TEST(UiFlow, TheIntroSkipsSlideBySlideAndItsEndFadesIntoTheBattle) {
    ASSERT_TRUE(start_ui_driver());
    click(menu_play_x, menu_play_y);
    click(play_x, play_y);
    ASSERT_GE(run_until([] { return game_mode == GameMode::intro; }, 80), 0);
    const int32_t slides = int32_t(game_content.intro_slides.size());
    ASSERT_GE(slides, 5);
    EXPECT_EQ(intro_state.slide_index, 0);
    screenshot("intro");

    key(SDLK_SPACE);
    EXPECT_EQ(intro_state.slide_index, 1);
    key(SDLK_ESCAPE);
    EXPECT_EQ(intro_state.slide_index, 2);
    key(SDLK_RETURN);
    EXPECT_EQ(intro_state.slide_index, 3);
    click(100, 100);  // a click no screen takes
    EXPECT_EQ(intro_state.slide_index, 4);
    while (intro_state.slide_index + 1 < slides) key(SDLK_SPACE);

    auto ending_fades = [] {
        int n = 0;
        for (const ScreenTransition& t : screen_transitions) n += t.callback == start_new_game_after_intro;
        return n;
    };
    EXPECT_EQ(ending_fades(), 0);
    key(SDLK_SPACE);
    key(SDLK_SPACE);
    EXPECT_EQ(ending_fades(), 1);

    ASSERT_GE(run_until([] { return game_mode == GameMode::battle; }, 70), 0);
    const Screenshot black = screenshot("full-black");
    const std::vector<double> mean = black.mean_pixels(0, 0, black.width, black.height);
    int brightest = 0;
    for (size_t i = 0; i < black.rgba.size(); i += 4)
        brightest = std::max({brightest, int(black.rgba[i]), int(black.rgba[i + 1]), int(black.rgba[i + 2])});
    EXPECT_LE(brightest, 1) << "mean " << mean[0];

    game_state.gold = 7;  // a second session start would reset it
    run_frames(70);
    EXPECT_EQ(game_state.gold, 7);
    EXPECT_TRUE(screen_transitions.empty());

    // The new game's battle: the warband and the first wave on the field.
    run_frames(240);
    EXPECT_FALSE(game_state.battle_units.empty());
    screenshot("battle");
}

TEST(UiPixels, OverlayBackdropsDimTheScene) {
    ASSERT_TRUE(start_ui_driver());
    lay_the_plain_scene_under_the_game();
    game_mode = GameMode::battle;
    struct Case {
        std::vector<OverlayId> stack;
        double fraction;  // of the plain grey left visible
        const char* name;
    };
    const Case cases[] = {
        {{}, 1.0, "plain"},
        {{OVERLAY_PAUSE_MENU}, 0.15, "pause"},
        {{OVERLAY_CARD_OFFER}, 0.35, "card-offer"},
        {{OVERLAY_CARD_OFFER, OVERLAY_PAUSE_MENU}, 0.15, "offer-and-pause"},
        {{OVERLAY_TRIALS}, 0.35, "trials"},
    };
    for (const Case& c : cases) {
        game_state.ui.overlay_stack = c.stack;
        run_frames(1);
        const Screenshot shot = screenshot(c.name);
        // Left of the pause menu and of the trials list, which draw in the
        // middle, and above the HUD's bottom bar.
        const std::vector<double> mean = shot.mean(-470, -140, 120, 340);
        EXPECT_NEAR(mean[0], 200.0 * c.fraction, 2.0) << c.name;
    }
}

TEST(UiPixels, TheBandsOutsideTheVirtualAreaAreBlackEvenUnderTheModalQuestion) {
    ASSERT_TRUE(start_ui_driver({1280, 1024}));
    lay_the_plain_scene_under_the_game();
    game_mode = GameMode::battle;
    // 1280 x 1024 shows 960 x 768 virtual units: bands of 152 rows above and below.
    for (const auto& stack : {std::vector<OverlayId>{}, std::vector<OverlayId>{OVERLAY_PRESTIGE_CONFIRM}}) {
        game_state.ui.overlay_stack = stack;
        run_frames(1);
        const Screenshot shot = screenshot(stack.empty() ? "bands" : "bands-modal");
        EXPECT_LE(shot.mean_pixels(0, 0, 1280, 150)[0], 0.5);
        EXPECT_LE(shot.mean_pixels(0, 1024 - 150, 1280, 1024)[0], 0.5);
        // Under the question its picture covers the battle; without it the
        // plain scene shows between the HUD's bars, above the upgrade list.
        if (stack.empty()) {
            EXPECT_NEAR(shot.mean_pixels(200, 250, 1100, 700)[0], 200.0, 2.0);
        }
    }
}
