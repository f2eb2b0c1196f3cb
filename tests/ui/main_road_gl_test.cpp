// The main road, played as a person plays it: a new game fought up to its
// first purchases, the settings changed and the game quit from the pause
// menu; then a second process continues the save, and a slot written by the
// game's own save code is carried through a dark rebirth. The two runs are
// child processes sharing one save folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "abilities/coins.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/targeting.h"
#include "platform/localisation.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "progression/prestige_blight.h"
#include "progression/save_slots.h"
#include "render/rich_text.h"
#include "state/game_state.h"
#include "ui/cards/card_view_panels.h"
#include "ui/hud/dps_meter.h"
#include "ui/hud/prestige_question.h"
#include "ui/onboarding/onboarding.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"
#include "ui_driver.h"

namespace main_road_test {

namespace fs = std::filesystem;

namespace {

// The runs' tag; a run started any other way (ctest runs every case on its
// own) has no road to walk and skips.
constexpr const char* road_tag = "-road";
bool on_the_road() {
    const char* tag = std::getenv("QM_UI_SHOT_TAG");
    return tag && std::string(tag) == road_tag;
}

fs::path road_folder() { return fs::path(QM_BUILD_DIR) / "ui-appdata" / "MainRoad"; }
// What run 1 saw when it quit, for run 2 to find again.
fs::path run_1_note() { return road_folder() / "run-1-note.txt"; }

constexpr Vec2 menu_play{0, 23};
constexpr float slot_main_y = -6;
float slot_x(int slot) { return -300 + 300 * float(slot); }
constexpr float pause_item_y[5] = {82, 41, 0, -41, -82};  // back, settings, feedback, leave, quit
constexpr Vec2 settings_close{180, -145};
constexpr float music_slider_y = 117, show_dps_y = -97;
constexpr Vec2 prestige_button{102, -214};
constexpr Vec2 portal_plateau{43, -189};
constexpr Vec2 draw_button{415, -220};

// Where the two buttons of a confirmation at (0, 0) saying `key` lie.
Vec2 confirm_button(const char* key) {
    RichTextBlock block;
    make_text_run(block, translate(key), 14);
    measure_rich_text(block);
    return {60, 57 - (block.height + 150) / 2};
}

// The prestige question's "break-it", under its text.
Vec2 question_break_it_button() {
    RichTextBlock block;
    build_prestige_question_text(block);
    measure_rich_text(block);
    return {300, 57 - (block.height + 150) / 2};
}

// A battlefield point (world pixels) in virtual units.
Vec2 on_screen(float x, float y) {
    const BattlefieldOrigin origin = battlefield_origin(false);
    const double zoom = game_state.zoom > 0 ? game_state.zoom : 1.0;
    return {float((x - origin.x) / zoom), float((y - origin.y) / zoom)};
}

bool inside_field(Vec2 p) { return std::fabs(p.x) < 440 && p.y > -130 && p.y < 240; }

// The first live enemy in view, if any.
bool enemy_in_view(Vec2& where) {
    for (const auto& [id, unit] : game_state.battle_units) {
        if (!unit_is_live(unit) || side_of_tags(unit_tags(unit)) != side_enemy) continue;
        const Vec2 p = on_screen(unit.x, unit.y);
        if (!inside_field(p)) continue;
        where = p;
        return true;
    }
    return false;
}

// Rolls up the tip on show, as a player reads it and presses "got-it".
void press_got_it() {
    const OnboardingMessage* shown = shown_onboarding_message();
    if (!shown || (shown->dismiss && !shown->dismiss())) return;
    const Vec2 corner = onboarding_parchment_corner(*shown);
    click(corner.x + onboarding_button_offset.x, corner.y + onboarding_button_offset.y);
}

// Fights with the fire button held, on the enemies in view, and sweeps the
// cursor over the coins lying in view now and then, until the gold reaches
// `target`. False when it does not within `max_frames`.
bool fight_for_gold(double target, int max_frames) {
    const int64_t start = frames_run();
    while (game_state.gold < target && frames_run() - start < max_frames) {
        press_got_it();
        Vec2 enemy{0, 60};
        enemy_in_view(enemy);
        move_to(enemy.x, enemy.y);
        press();
        for (int i = 0; i < 20; ++i) {
            if (enemy_in_view(enemy)) move_to(enemy.x, enemy.y);
            else run_frames(1);
        }
        int swept = 0;
        for (const auto& list : game_state.coin_lists)
            for (const Coin& coin : list) {
                if (coin.state != coin_resting || swept >= 12) continue;
                const Vec2 p = on_screen(coin.position[0], coin.position[1]);
                if (!inside_field(p)) continue;
                move_to(p.x, p.y);
                ++swept;
            }
        release();
    }
    // Coins on their way to the counter still count.
    run_until([target] { return game_state.gold >= target; }, 90);
    return game_state.gold >= target;
}

// The title to a running battle on a fresh slot: "menu-play", "new-save", the
// intro skipped.
void play_new_game(int slot) {
    click(menu_play.x, menu_play.y);
    click(slot_x(slot), slot_main_y);
    ASSERT_GE(run_until([] { return game_mode == GameMode::intro; }, 80), 0);
    for (int i = 0; i < 20 && !intro_state.finish_queued; ++i) key(SDLK_SPACE);
    ASSERT_GE(run_until([] { return game_mode == GameMode::battle; }, 80), 0);
    run_frames(60);
}

// The music slider's thumb, dragged to `value`.
void drag_music_volume(float value) {
    const SpriteAnimation& thumb = ui_sprite("settings-slider-thumb");
    const SpriteAnimation& track = ui_sprite("settings-slider-background");
    const float span = 1.3f * float(track.width) - float(thumb.width);
    const float from = settings_options.volume_music;
    const float x = -300 + 180 + from * span + float(thumb.width) / 2;
    const float y = music_slider_y - 5 + float(thumb.height) / 2;
    drag(x, y, x + (value - from) * span, y);
}

std::map<std::string, std::string> read_note(const fs::path& path) {
    std::map<std::string, std::string> note;
    std::ifstream in(path);
    std::string key, value;
    while (in >> key >> value) note[key] = value;
    return note;
}

std::string settings_value(const std::string& key) {
    std::ifstream in(road_folder() / "Quillmarsh" / "CloudSave" / "Settings.txt");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1, line.find_last_not_of("\r") - key.size());
    return {};
}

std::string warband_note() {
    std::ostringstream out;
    for (const auto& [id, card] : game_state.warband) out << id << ":" << card.definition << ",";
    return out.str();
}

}  // namespace

// Run 1: a new game up to its first purchases, the settings, and the quit.
TEST(MainRoad, Run1NewGameToQuit) {
    if (!on_the_road()) GTEST_SKIP() << "a run of MainRoad.TwoRunsShareOneSaveFolder";
    // The driver holds the session clock at one time in both runs: coming
    // back to a slot the first run saved pays no offline gold for the time
    // between them.
    ASSERT_TRUE(start_ui_driver({960, 540, road_folder().string()}));
    screenshot("01-title");
    play_new_game(0);
    ASSERT_EQ(game_mode, GameMode::battle);
    // A new game starts with its one card and no offer.
    EXPECT_EQ(game_state.warband.size(), 1u);
    EXPECT_FALSE(overlay_stack_contains(game_state.ui.overlay_stack, OVERLAY_CARD_OFFER));
    screenshot("02-battle");

    // Enough for the portal (20) and the first draw (10: the starting card
    // counts as the first paid play).
    ASSERT_TRUE(fight_for_gold(30, 12000)) << "gold " << game_state.gold;
    std::printf("thirty gold after %lld frames\n", (long long)frames_run());
    screenshot("03-thirty-gold");

    // The high shaman's first row opens the portal.
    ASSERT_EQ(game_state.ui.hud_view, hud_view_first_vendor);
    ASSERT_EQ(game_state.run_gold, game_state.gold);  // nothing spent yet
    move_to(portal_plateau.x, portal_plateau.y);
    screenshot("03b-portal-plateau");
    click(portal_plateau.x, portal_plateau.y);
    EXPECT_EQ(game_state.upgrade_levels[0], 1u);
    EXPECT_EQ(game_state.run_gold - game_state.gold, 20);  // coins still arriving count in both
    EXPECT_NE(game_state.player_attributes[attribute_portal].value, 0);
    move_to(0, 200);
    screenshot("03c-bought");

    // Through the portal to the cards view.
    const SpriteAnimation& portal = ui_sprite("vfx-portal-idle-idle");
    click(-480 + float(portal.width) / 2, -270 + float(portal.height) / 2);
    ASSERT_EQ(game_state.ui.hud_view, hud_view_cards);
    screenshot("03d-cards-view");

    // The draw, and a card picked from the offer that flies to the camp.
    const double spent = game_state.run_gold - game_state.gold;
    click(draw_button.x, draw_button.y);
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_CARD_OFFER}));
    EXPECT_EQ(game_state.run_gold - game_state.gold - spent, 10);
    const int32_t offered = int32_t(game_state.offered_cards.size());
    ASSERT_GE(offered, 1);
    run_frames(40);
    screenshot("03e-offer");
    const Card picked = game_state.offered_cards[0];
    const Vec3 card = offer_card_position(0, offered, 0, 0, nullptr);
    const SpriteAnimation& frame = ui_sprite("card-unit-common");
    click(card.x + 0.9f * float(frame.width), card.y + 0.9f * float(frame.height));
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
    ASSERT_EQ(game_state.warband.size(), 2u);
    EXPECT_EQ(game_state.warband.rbegin()->second.definition, picked.definition);
    run_frames(14);
    screenshot("03f-flight");
    run_frames(40);
    key(SDLK_2);
    EXPECT_EQ(game_state.ui.hud_view, hud_view_first_vendor);
    screenshot("03g-back-to-the-field");

    // The pause menu's settings: the music slider and the DPS meter.
    key(SDLK_ESCAPE);
    ASSERT_EQ(game_state.ui.overlay_stack.back(), OVERLAY_PAUSE_MENU);
    click(0, pause_item_y[1]);
    ASSERT_TRUE(overlay_stack_contains(game_state.ui.overlay_stack, OVERLAY_SETTINGS));
    drag_music_volume(0.25f);
    EXPECT_NEAR(settings_options.volume_music, 0.25f, 0.02f);
    click(-300 + 180 + 9, show_dps_y + 2);
    EXPECT_EQ(settings_options.show_dps_meter, 1);
    screenshot("04-settings");
    click(settings_close.x, settings_close.y);
    EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_PAUSE_MENU}));
    key(SDLK_ESCAPE);
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
    // A few fireballs give the meter its rows.
    fight_for_gold(game_state.gold + 1, 120);
    DpsMeterRow rows[dps_meter_capacity];
    double scale = 0;
    EXPECT_GT(build_dps_meter_rows(rows, scale), 0);
    screenshot("05-dps-meter");

    key(SDLK_ESCAPE);
    click(0, pause_item_y[4]);
    ASSERT_EQ(game_state.ui.overlay_stack.back(), OVERLAY_QUIT_CONFIRM);
    screenshot("06-quit-question");
    const Vec2 quit = confirm_button("quit-the-game-confirmation");
    {
        std::ofstream note(run_1_note());
        note << "music " << settings_options.volume_music << "\n";
        note << "gold " << game_state.gold << "\n";
        note << "max_level " << game_state.max_level << "\n";
        note << "portal_row " << game_state.upgrade_levels[0] << "\n";
        note << "warband " << warband_note() << "\n";
    }
    click(quit.x, quit.y);
    EXPECT_TRUE(quit_requested);
    // The loop ends here and the process exits normally, saving the settings once more.
}

// Run 2: the saved game continued, then a slot written by the save code
// carried through a dark rebirth.
TEST(MainRoad, Run2ContinueAndRebirth) {
    if (!on_the_road()) GTEST_SKIP() << "a run of MainRoad.TwoRunsShareOneSaveFolder";
    // The driver holds the session clock at one time in both runs: coming
    // back to a slot the first run saved pays no offline gold for the time
    // between them.
    ASSERT_TRUE(start_ui_driver({960, 540, road_folder().string()}));
    const std::map<std::string, std::string> note = read_note(run_1_note());
    ASSERT_FALSE(note.empty()) << "run 1 left no note";

    // Slot 1: the accursed elf open, 150 gold, a long run behind it.
    {
        GameState saved;
        saved.max_level = 45;
        saved.current_level = 45;
        saved.run_gold = 25000;
        saved.gold = 150;
        saved.upgrade_levels[14] = 1;  // "eternal-sorrow" opens the accursed elf
        ASSERT_GT(write_game_save(1, "", saved), 0u);
    }

    click(menu_play.x, menu_play.y);
    ASSERT_TRUE(title_state.save_slots_open);
    ASSERT_EQ(slot_summaries.count(0), 1u);
    EXPECT_EQ(std::to_string(slot_summaries[0].level), note.at("max_level"));
    screenshot("01-slots");
    click(slot_x(0), slot_main_y);
    ASSERT_GE(run_until([] { return game_mode == GameMode::battle; }, 80), 0);
    std::ostringstream gold;
    gold << game_state.gold;
    EXPECT_EQ(gold.str(), note.at("gold"));
    EXPECT_EQ(std::to_string(game_state.upgrade_levels[0]), note.at("portal_row"));
    EXPECT_EQ(warband_note(), note.at("warband"));
    run_frames(30);
    screenshot("02-continued");

    // Back to the title, and slot 1 through the dark rebirth.
    key(SDLK_ESCAPE);
    click(0, pause_item_y[3]);
    const Vec2 leave = confirm_button("leave-to-menu-confirmation");
    click(leave.x, leave.y);
    ASSERT_GE(run_until([] { return game_mode == GameMode::title && !title_state.transition_running; }, 120), 0);
    click(menu_play.x, menu_play.y);
    click(slot_x(1), slot_main_y);
    ASSERT_GE(run_until([] { return game_mode == GameMode::battle; }, 80), 0);
    run_frames(10);
    EXPECT_EQ(game_state.gold, 150);
    // The level reached unlocks new units: the notices come first.
    screenshot("03-slot-1");
    for (int i = 0; i < 10 && !game_state.ui.overlay_stack.empty(); ++i) {
        UnlockNoticeLayout layout;
        ASSERT_TRUE(layout_unlock_notice(layout));
        click(layout.button.x, layout.button.y);
    }
    ASSERT_TRUE(game_state.ui.overlay_stack.empty());
    key(SDLK_7);
    ASSERT_EQ(game_state.ui.hud_view, hud_view_prestige) << "stack " << game_state.ui.overlay_stack.size() << " elf "
                                         << game_state.player_attributes[attribute_accursed_elf].value;
    screenshot("04-prestige-view");
    click(prestige_button.x, prestige_button.y);
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_PRESTIGE_CONFIRM}));
    screenshot("05-question");
    const double blight_before = game_state.blight;
    const double gain = prestige_blight_gain();
    EXPECT_GT(gain, 0);
    const Vec2 break_it = question_break_it_button();
    click(break_it.x, break_it.y);
    EXPECT_EQ(game_state.prestige_count, 1);
    EXPECT_EQ(game_state.blight, blight_before + gain);
    EXPECT_EQ(game_state.current_level, 1);
    EXPECT_EQ(game_state.max_level, 1);
    // The new run's free offer opens by itself.
    EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_CARD_OFFER}));
    EXPECT_TRUE(game_state.offer_is_free);
    run_frames(30);
    screenshot("06-reborn-offer");
}

TEST(MainRoad, TwoRunsShareOneSaveFolder) {
    std::error_code ignored;
    fs::remove_all(road_folder(), ignored);
    ASSERT_EQ(run_test_in_child("MainRoad.Run1NewGameToQuit", road_tag), 0) << "run 1";
    const std::map<std::string, std::string> note = read_note(run_1_note());
    ASSERT_EQ(note.count("music"), 1u);
    EXPECT_NEAR(std::stof(settings_value("volume_music")), std::stof(note.at("music")), 1e-4);
    EXPECT_EQ(settings_value("show_dps_meter"), "1");
    EXPECT_EQ(run_test_in_child("MainRoad.Run2ContinueAndRebirth", road_tag), 0) << "run 2";
}

}  // namespace main_road_test
