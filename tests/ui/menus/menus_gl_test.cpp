// The title, language, credits, save-slot, intro and pause screens, played
// through the real window as a player would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "save_folder_fixture.h"
#include "unreadable_path.h"
#include "content/game_content.h"
#include "platform/localisation.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "platform/window.h"
#include "progression/game_save.h"
#include "progression/revision_store.h"
#include "progression/save_slots.h"
#include "render/fonts.h"
#include "render/rich_text.h"
#include "state/game_state.h"
#include "ui/menus/save_slot_screen.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"
#include "ui_driver.h"

namespace fs = std::filesystem;

namespace {

// Title menu items, top to bottom.
constexpr float title_item_y[5] = {23, -18, -59, -100, -141};  // play, settings, credits, feedback, quit
constexpr Vec2 language_button{397, 242}, community_button{372, -235}, news_button{-335, 238};
// Save-slot screen: a slot's main item and delete item, and the back item.
float slot_x(int slot) { return 300.0f * float(slot) - 300; }
constexpr float slot_main_y = -6, slot_delete_y = -54;
// Pause menu items, top to bottom.
constexpr float pause_item_y[5] = {82, 41, 0, -41, -82};  // back, settings, feedback, leave, quit

std::vector<std::string> opened_urls;
bool record_url(const std::string& url) {
    opened_urls.push_back(url);
    return true;
}

// Where the two buttons of a confirmation at (0, 0) saying `key` lie.
struct ConfirmButtons {
    Vec2 back, confirm;
};
ConfirmButtons confirm_buttons(const char* key) {
    RichTextBlock block;
    make_text_run(block, translate(key), 14);
    measure_rich_text(block);
    const float y = 57 - (block.height + 150) / 2;
    return {{-60, y}, {60, y}};
}

double brightness(const Screenshot& shot, Vec2 centre, Vec2 size) {
    const std::vector<double> m = shot.mean(centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y);
    return (m[0] + m[1] + m[2]) / 3;
}

// The horizontal extent, in window pixels, of text-bright pixels in a virtual band.
int ink_width(const Screenshot& shot, float x0, float x1, float y0, float y1) {
    int left = shot.width, right = -1;
    for (int py = virtual_to_window_y(y1); py <= virtual_to_window_y(y0); ++py)
        for (int px = virtual_to_window_x(x0); px <= virtual_to_window_x(x1); ++px) {
            const uint8_t* p = &shot.rgba[(size_t(py) * size_t(shot.width) + size_t(px)) * 4];
            if (p[0] > 110 && p[1] > 110 && p[2] > 110) left = std::min(left, px), right = std::max(right, px);
        }
    return right < left ? 0 : right - left + 1;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A saved game in `slot`, as the game itself writes one.
void write_slot_save(uint64_t slot, int32_t level, int32_t rebirths, const std::string& mod_id,
                     const std::string& mod_title) {
    GameState saved;
    saved.max_level = level;
    saved.current_level = level;
    saved.prestige_count = rebirths;
    saved.mod_id = mod_id;
    saved.mod_title = mod_title;
    ASSERT_EQ(write_game_save(slot, "", saved), 2u);
}

// From the title to a running battle on `slot`: "menu-play", "new-save",
// then the intro skipped slide by slide.
void play_new_game(int slot) {
    click(0, title_item_y[0]);
    click(slot_x(slot), slot_main_y);
    ASSERT_GE(run_until([] { return game_mode == GameMode::intro; }, 80), 0);
    for (int i = 0; i < 20 && !intro_state.finish_queued; ++i) key(SDLK_SPACE);
    ASSERT_GE(run_until([] { return game_mode == GameMode::battle; }, 80), 0);
    run_frames(60);
}

}  // namespace

TEST(TitleMenu, CreditsSwallowEveryClickUntilClosedAndSettingsOpenOnTheGeneralTab) {
    ASSERT_TRUE(start_ui_driver());
    screenshot("title");
    click(0, title_item_y[2]);
    ASSERT_TRUE(title_state.credits_open);
    const Screenshot credits = screenshot("credits");
    EXPECT_LT(brightness(credits, {-150, -60}, {200, 40}), 60);  // the window's dark leather under the columns

    click(0, title_item_y[4]);  // where the title's "menu-quit" lies
    click(-420, 0);             // beside the window
    EXPECT_FALSE(quit_requested);
    EXPECT_TRUE(title_state.credits_open);
    click(0, -175);  // "close"
    EXPECT_FALSE(title_state.credits_open);

    title_state.settings_tab = SettingsTab::controls;
    click(0, title_item_y[1]);
    EXPECT_TRUE(title_state.settings_open);
    EXPECT_EQ(title_state.settings_tab, SettingsTab::general);
    key(SDLK_ESCAPE);
    EXPECT_FALSE(title_state.settings_open);
}

TEST(TitleMenu, TheLanguageListGreysShortLanguagesAndSwitchesTheGameAtOnce) {
    ASSERT_TRUE(start_ui_driver());
    // Six more languages after English; Dutch has only two texts.
    struct Language {
        const char* code;
        const char* name;
        LanguageTable table;
    };
    const Language added[] = {
        {"de-DE", "Deutsch", {{"language-name", "Deutsch"}, {"back", "Zurück"}, {"menu-play", "Spielen"}}},
        {"fr-FR", "Français", {{"language-name", "Français"}, {"back", "Retour"}, {"menu-play", "Jouer"}}},
        {"es-ES", "Español", {{"language-name", "Español"}, {"back", "Volver"}, {"menu-play", "Jugar"}}},
        {"it-IT", "Italiano", {{"language-name", "Italiano"}, {"back", "Indietro"}, {"menu-play", "Gioca"}}},
        {"nl-NL", "Nederlands", {{"language-name", "Nederlands"}, {"coming-soon", "Binnenkort"}}},
        {"pt-BR", "Português", {{"language-name", "Português"}, {"back", "Voltar"}, {"menu-play", "Jogar"}}},
    };
    for (const Language& l : added) {
        language_list.push_back({l.code, l.name});
        language_tables[l.code] = l.table;
    }
    ASSERT_EQ(language_list.size(), 7u);
    click(language_button.x, language_button.y);
    ASSERT_TRUE(title_state.language_list_open);
    move_to(-460, -260);
    const Screenshot list = screenshot("language-list");

    // Three rows of three: y = 64, 16, -32; the seventh alone on the left.
    const Vec2 button{140, 24};
    const double lit = brightness(list, {0, 64}, button);  // Deutsch
    EXPECT_GT(brightness(list, {-170, -32}, button), lit * 0.7);
    EXPECT_LT(brightness(list, {0, -32}, button), lit * 0.5);
    EXPECT_LT(brightness(list, {170, -32}, button), lit * 0.5);
    EXPECT_LT(brightness(list, {170, 16}, button), lit * 0.7);  // Dutch, greyed
    EXPECT_GT(ink_width(list, 100, 240, -12, 0), 20);           // ... with its own "coming soon" under it

    click(170, 16);
    EXPECT_EQ(current_language_code, "en-US");
    EXPECT_TRUE(settings_options.language.empty());
    key(SDLK_ESCAPE);
    EXPECT_TRUE(title_state.language_list_open);

    click(0, 64);
    EXPECT_EQ(settings_options.language, "de-DE");
    EXPECT_EQ(current_language_code, "de-DE");
    EXPECT_NE(file_text(settings_file_path()).find("de-DE"), std::string::npos);
    EXPECT_EQ(translate("back"), "Zurück");
    EXPECT_EQ(translate("menu-credits"), "Credits");  // what German lacks comes from English
    EXPECT_TRUE(title_state.language_list_open);
    screenshot("language-list-german");
    click(0, -98);
    EXPECT_FALSE(title_state.language_list_open);
    screenshot("title-german");
}

TEST(TitleMenu, WebPagesOpenThroughTheOpenerAndTheNewsButtonOnlyWhileNewsIsNew) {
    ASSERT_TRUE(start_ui_driver());
    set_open_url_hook_for_tests(record_url);
    click(0, title_item_y[3]);
    ASSERT_EQ(opened_urls.size(), 1u);
    EXPECT_EQ(opened_urls[0].rfind("https://", 0), 0u) << opened_urls[0];
    click(community_button.x, community_button.y);
    ASSERT_EQ(opened_urls.size(), 2u);
    EXPECT_EQ(opened_urls[1].rfind("https://", 0), 0u) << opened_urls[1];
    EXPECT_NE(opened_urls[0], opened_urls[1]);

    ASSERT_FALSE(news_is_new);
    move_to(-460, -260);
    const double without_news = brightness(screenshot("no-news"), news_button, {240, 24});
    click(news_button.x, news_button.y);
    EXPECT_EQ(opened_urls.size(), 2u);

    news_item.title = "The marsh in winter";
    news_item.url = "https://quillmarsh.example/news/1";
    news_is_new = true;
    move_to(-460, -260);
    EXPECT_NE(brightness(screenshot("news"), news_button, {240, 24}), without_news);
    click(news_button.x, news_button.y);
    ASSERT_EQ(opened_urls.size(), 3u);
    EXPECT_EQ(opened_urls[2], news_item.url);
    EXPECT_FALSE(news_is_new);
}

TEST(SaveSlots, EmptySlotsStartANewGameThroughTheIntro) {
    ASSERT_TRUE(start_ui_driver());
    session_text_block.texts[0] = "left from before";
    session_text_flag = true;
    click(0, title_item_y[0]);
    ASSERT_TRUE(title_state.save_slots_open);
    move_to(-460, -260);
    const Screenshot slots = screenshot("empty-slots");
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_FALSE(slot_has_save(uint64_t(slot)));
        const double item = brightness(slots, {slot_x(slot), slot_main_y}, {150, 30});
        EXPECT_LT(brightness(slots, {slot_x(slot), slot_delete_y}, {150, 30}), item * 0.5) << "no delete item";
        EXPECT_EQ(ink_width(slots, slot_x(slot) - 100, slot_x(slot) + 100, 30, 44), 0) << "second line empty";
        EXPECT_EQ(ink_width(slots, slot_x(slot) - 100, slot_x(slot) + 100, 14, 26), 0) << "third line empty";
    }

    click(slot_x(1), slot_main_y);
    click(slot_x(1), slot_main_y);  // swallowed: the slot is already starting
    ASSERT_EQ(screen_transitions.size(), 1u);
    EXPECT_EQ(screen_transitions[0].rate, 1.0f);
    EXPECT_EQ(screen_transitions[0].callback, begin_new_save);
    EXPECT_TRUE(session_text_block.texts[0].empty());
    EXPECT_FALSE(session_text_flag);

    ASSERT_GE(run_until([] { return game_mode == GameMode::intro; }, 80), 0);
    run_frames(70);  // the fade in is over, the first caption shows
    screenshot("intro");
    const int32_t slide = intro_state.slide_index;
    click(340, 240);  // on the slider's strip, left of its track
    EXPECT_EQ(intro_state.slide_index, slide);
    EXPECT_EQ(intro_state.intro_volume, 1.0f);
    click(0, 0);
    EXPECT_EQ(intro_state.slide_index, slide + 1);
    screenshot("intro-next-slide");

    for (int i = 0; i < 20 && !intro_state.finish_queued; ++i) key(SDLK_SPACE);
    ASSERT_GE(run_until([] { return game_mode == GameMode::battle; }, 80), 0);
    EXPECT_EQ(game_state.save_slot, 1u);
    run_frames(120);
    screenshot("battle");
}

// The three captioned slides each show a picture of their own line, not the
// marsh at dusk of the slides without a caption nor one another's.
TEST(Intro, EachCaptionedSlideHasAPictureOfItsOwn) {
    ASSERT_TRUE(start_ui_driver({854, 480}));
    click(0, title_item_y[0]);
    click(slot_x(0), slot_main_y);
    ASSERT_GE(run_until([] { return game_mode == GameMode::intro; }, 80), 0);
    run_frames(70);  // the fade in is over
    std::vector<Screenshot> shots;  // slides 1 to 4: the last has no caption
    for (int32_t slide = 1; slide < 5; ++slide) {
        while (intro_state.slide_index < slide) key(SDLK_SPACE);
        run_frames(2);
        shots.push_back(screenshot("slide-" + std::to_string(slide)));
    }
    // Mean difference of the picture above the caption, per channel.
    auto apart = [&](size_t a, size_t b) {
        double sum = 0;
        for (float y = -120; y < 240; y += 40)
            for (float x = -440; x < 440; x += 40) {
                const std::vector<double> p = shots[a].mean(x, y, 40, 40), q = shots[b].mean(x, y, 40, 40);
                for (int c = 0; c < 3; ++c) sum += std::fabs(p[size_t(c)] - q[size_t(c)]);
            }
        return sum / (9 * 22 * 3);
    };
    for (size_t a = 0; a < 4; ++a)
        for (size_t b = a + 1; b < 4; ++b) EXPECT_GT(apart(a, b), 15) << "slides " << a << " and " << b;
    std::vector<std::string> arts;
    for (const IntroSlide& slide : game_content.intro_slides)
        if (!slide.text.empty()) arts.push_back(slide.art);
    ASSERT_EQ(arts.size(), 3u);
    for (const std::string& art : arts)
        EXPECT_TRUE(game_content.sprite_atlas.sprite_animations.contains(art + "-action")) << art;
}

TEST(SaveSlots, UsedSlotsShowTheirSummaryAndDeletingAsksFirst) {
    ASSERT_TRUE(start_ui_driver());
    const std::string long_title = "The Long Winter of the Marsh Kings";  // 34 bytes
    write_slot_save(0, 12, 3, "", "");
    write_slot_save(1, 5, 0, "2931", "");
    write_slot_save(2, 40, 1, "7710", long_title);
    click(0, title_item_y[0]);
    move_to(-460, -260);
    const Screenshot used = screenshot("used-slots");
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_GT(brightness(used, {slot_x(slot), slot_delete_y}, {150, 30}), 50) << "delete item of " << slot;
    EXPECT_EQ(ink_width(used, slot_x(0) - 105, slot_x(0) + 105, 14, 26), 0) << "no mod, no mod line";
    EXPECT_GT(ink_width(used, slot_x(1) - 105, slot_x(1) + 105, 14, 26), 40) << "the workshop mod's line";
    // Drawn at full size the long title would run past the panel; it shrinks to 22 glyphs.
    const std::string mod_line = translate_with_argument("mod-header", long_title);
    ASSERT_GT(plain_text_advance(mod_line, 11, font_slot_italic), 214);
    const int drawn = ink_width(used, slot_x(2) - 106, slot_x(2) + 106, 14, 26);
    EXPECT_GT(drawn, 40);
    EXPECT_LT(drawn, 200);

    const ConfirmButtons dialog = confirm_buttons("delete-save-confirmation");
    click(slot_x(0), slot_delete_y);
    ASSERT_TRUE(title_state.delete_confirm_open);
    EXPECT_EQ(title_state.slot_to_delete, 0u);
    screenshot("delete-confirmation");
    click(dialog.back.x, dialog.back.y);
    EXPECT_FALSE(title_state.delete_confirm_open);
    EXPECT_TRUE(slot_has_save(0));

    click(slot_x(0), slot_delete_y);
    key(SDLK_ESCAPE);
    EXPECT_FALSE(title_state.delete_confirm_open);
    EXPECT_TRUE(title_state.save_slots_open);
    EXPECT_TRUE(slot_has_save(0));

    click(slot_x(0), slot_delete_y);
    click(dialog.confirm.x, dialog.confirm.y);
    EXPECT_FALSE(title_state.delete_confirm_open);
    EXPECT_FALSE(slot_has_save(0));
    EXPECT_EQ(newest_save_revision(0), 0u) << "the slot's files are gone";
    EXPECT_TRUE(slot_has_save(1));
    move_to(-460, -260);
    const Screenshot after = screenshot("deleted");
    EXPECT_LT(brightness(after, {slot_x(0), slot_delete_y}, {150, 30}), 50);
}

TEST(SaveSlots, PlayQueuesOneFastFadeAndStartsTheSlot) {
    ASSERT_TRUE(start_ui_driver());
    write_slot_save(2, 7, 2, "", "");
    click(0, title_item_y[0]);
    click(slot_x(2), slot_main_y);
    click(slot_x(2), slot_main_y);
    ASSERT_EQ(screen_transitions.size(), 1u);
    EXPECT_EQ(screen_transitions[0].rate, 3.0f);
    EXPECT_EQ(screen_transitions[0].callback, start_slot_session);
    // Black a third of a second (20 frames) after the first click; the second took 3 of them.
    EXPECT_NEAR(run_until([] { return game_mode == GameMode::battle; }, 40), 16, 1);
    EXPECT_EQ(game_state.save_slot, 2u);
    EXPECT_EQ(game_state.max_level, 7);  // the slot's save, not a new game
    EXPECT_EQ(game_state.prestige_count, 2);
}

TEST(SaveSlots, AnUnreadableSaveShowsAsEmptyAndANewGameThereKeepsItsRevisions) {
    ASSERT_TRUE(start_ui_driver());
    ASSERT_TRUE(write_revision("not a game save", save_file_name(1, SessionMode::normal, ""), save_folders("")));
    std::vector<RevisionEntry> unreadable;
    ASSERT_TRUE(collect_revisions(unreadable, save_file_name(1, SessionMode::normal, ""), save_folders(""), true));
    ASSERT_EQ(unreadable.size(), 2u);  // the cloud folder and the local copies

    click(0, title_item_y[0]);
    EXPECT_FALSE(slot_has_save(1));
    move_to(-460, -260);
    const Screenshot slots = screenshot("unreadable-slot");
    EXPECT_LT(brightness(slots, {slot_x(1), slot_delete_y}, {150, 30}), 50) << "no delete item";

    click(slot_x(1), slot_main_y);
    ASSERT_GE(run_until([] { return game_mode == GameMode::intro; }, 80), 0);
    for (int i = 0; i < 20 && !intro_state.finish_queued; ++i) key(SDLK_SPACE);
    ASSERT_GE(run_until([] { return game_mode == GameMode::battle; }, 80), 0);
    EXPECT_EQ(game_state.save_slot, 1u);
    for (const RevisionEntry& e : unreadable) EXPECT_TRUE(fs::exists(e.path)) << e.path;
    EXPECT_GT(saves_written_after(unreadable[0].number, 1), 0u) << "the new game saves beside it";
}

// A slot whose newest save a newer version wrote says so; it offers no item
// that would start or replace a game there, only "delete" and its confirmation.
TEST(SaveSlots, ANewerVersionsSaveCanOnlyBeDeletedThroughTheConfirmation) {
    ASSERT_TRUE(start_ui_driver());
    write_slot_save(1, 30, 0, "", "");
    GameState newer;
    newer.max_level = 60;
    std::string payload = build_game_save(newer);
    payload[40] = char(game_save_version + 1);  // the version's low byte
    ASSERT_TRUE(write_revision(payload, save_file_name(1, SessionMode::normal, ""), save_folders("")));
    const uint64_t newest = newest_save_revision(1);

    click(0, title_item_y[0]);
    EXPECT_TRUE(slot_is_from_newer_version(1));
    EXPECT_FALSE(slot_has_save(1));
    move_to(-460, -260);
    const Screenshot slots = screenshot("newer-version-slot");
    EXPECT_LT(brightness(slots, {slot_x(1), slot_main_y}, {150, 30}), 50) << "no play or new-game item";
    EXPECT_GT(brightness(slots, {slot_x(1), slot_delete_y}, {150, 30}), 50) << "the delete item";
    EXPECT_GT(ink_width(slots, slot_x(1) - 105, slot_x(1) + 105, 14, 26), 40) << "the hint line";

    click(slot_x(1), slot_main_y);
    run_frames(30);
    EXPECT_TRUE(screen_transitions.empty());
    EXPECT_EQ(game_mode, GameMode::title);
    EXPECT_EQ(newest_save_revision(1), newest);
    click(slot_x(1), slot_delete_y);
    EXPECT_TRUE(title_state.delete_confirm_open);
    EXPECT_EQ(title_state.slot_to_delete, 1u);
    EXPECT_EQ(newest_save_revision(1), newest) << "nothing is deleted before the confirmation";
}

// Every file of both save folders with its bytes.
std::map<std::string, std::string> save_files() {
    std::map<std::string, std::string> files;
    for (const std::string& folder : save_folders(""))
        for (const auto& e : fs::directory_iterator(folder)) files[e.path().string()] = file_text(e.path().string());
    return files;
}

// A slot whose saves the system will not let the game read (its newest
// revision, or a save folder that cannot be listed) says so with the
// system's reason and offers nothing: a new game there would lead through the
// intro into S78, and "play" or "delete" could not do what they say. The
// files stay as they are.
TEST(SaveSlots, ASlotWhoseSavesCannotBeReadSaysWhyAndOffersNothing) {
    ASSERT_TRUE(start_ui_driver({854, 480}));
    write_slot_save(0, 12, 3, "", "");
    write_slot_save(1, 30, 0, "", "");
    std::vector<RevisionEntry> slot1;
    ASSERT_TRUE(collect_revisions(slot1, save_file_name(1, SessionMode::normal, ""), save_folders(""), true));
    ASSERT_EQ(slot1.size(), 2u);  // the cloud folder and the local copies
    for (const RevisionEntry& e : slot1) make_unreadable(e.path, EIO);
    const std::map<std::string, std::string> before = save_files();

    // One slot's newest revision.
    click(0, title_item_y[0]);
    move_to(-430, -225);
    const Screenshot revision = screenshot("unreadable-revision");
    EXPECT_GT(brightness(revision, {slot_x(0), slot_main_y}, {150, 30}), 50) << "slot 0 still plays";
    EXPECT_LT(brightness(revision, {slot_x(1), slot_main_y}, {150, 30}), 50) << "no new game, no play";
    EXPECT_LT(brightness(revision, {slot_x(1), slot_delete_y}, {150, 30}), 50) << "no delete";
    EXPECT_GT(ink_width(revision, slot_x(1) - 100, slot_x(1) + 100, 30, 44), 60) << "the reason";
    EXPECT_GT(ink_width(revision, slot_x(1) - 100, slot_x(1) + 100, 14, 26), 60) << "the file's name";
    click(slot_x(1), slot_main_y);
    click(slot_x(1), slot_delete_y);
    run_frames(30);
    EXPECT_TRUE(screen_transitions.empty());
    EXPECT_FALSE(title_state.delete_confirm_open);
    EXPECT_EQ(game_mode, GameMode::title);

    // A save folder that cannot be listed: every slot.
    click(0, -170);  // back
    const std::string local = save_folders("")[1];
    make_unreadable(local, EACCES);
    click(0, title_item_y[0]);
    move_to(-430, -225);
    const Screenshot folder = screenshot("unreadable-folder");
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_LT(brightness(folder, {slot_x(slot), slot_main_y}, {150, 30}), 50) << slot;
        EXPECT_GT(ink_width(folder, slot_x(slot) - 100, slot_x(slot) + 100, 30, 44), 60) << slot;
    }
    click(slot_x(2), slot_main_y);
    run_frames(30);
    EXPECT_TRUE(screen_transitions.empty());
    EXPECT_EQ(game_mode, GameMode::title);
    make_readable(local);
    for (const RevisionEntry& e : slot1) make_readable(e.path);
    EXPECT_EQ(save_files(), before);
}

TEST(PauseMenu, QuitAndLeaveGoThroughTheirConfirmationsAndASecondGameStarts) {
    ASSERT_TRUE(start_ui_driver());
    play_new_game(0);
    move_to(-460, -260);
    const Screenshot battle = screenshot("battle");

    key(SDLK_ESCAPE);
    ASSERT_EQ(game_state.ui.overlay_stack, std::vector<OverlayId>{OVERLAY_PAUSE_MENU});
    const double clock = game_state.battle_time;
    run_frames(30);
    EXPECT_EQ(game_state.battle_time, clock);
    const Screenshot paused = screenshot("pause-menu");
    const Vec2 corner{-400, -220}, corner_size{120, 80};
    EXPECT_NEAR(brightness(paused, corner, corner_size), brightness(battle, corner, corner_size) * 0.15, 6);
    const Vec2 top_item{0, 94}, top_item_size{120, 12};  // the part of the first item the dialogs leave free
    const double pause_item = brightness(paused, top_item, top_item_size);

    click(0, pause_item_y[1]);
    EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_PAUSE_MENU, OVERLAY_SETTINGS}));
    key(SDLK_ESCAPE);

    const ConfirmButtons quit = confirm_buttons("quit-the-game-confirmation");
    click(0, pause_item_y[4]);
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_PAUSE_MENU, OVERLAY_QUIT_CONFIRM}));
    move_to(-460, -260);
    const Screenshot confirmation = screenshot("quit-confirmation");
    EXPECT_LT(brightness(confirmation, top_item, top_item_size), pause_item * 0.5) << "the pause menu is hidden";
    click(quit.back.x, quit.back.y);
    EXPECT_EQ(game_state.ui.overlay_stack, std::vector<OverlayId>{OVERLAY_PAUSE_MENU});
    move_to(-460, -260);
    EXPECT_NEAR(brightness(screenshot("pause-again"), top_item, top_item_size), pause_item, 3);

    click(0, pause_item_y[4]);
    const uint64_t before_quit = newest_save_revision(0);
    click(quit.confirm.x, quit.confirm.y);
    EXPECT_EQ(saves_written_after(before_quit, 0), 1u);
    EXPECT_TRUE(quit_requested);
    quit_requested = false;  // this script plays on

    const ConfirmButtons leave = confirm_buttons("leave-to-menu-confirmation");
    game_state.ui.overlay_stack = {OVERLAY_PAUSE_MENU};
    click(0, pause_item_y[3]);
    ASSERT_EQ(game_state.ui.overlay_stack,
              (std::vector<OverlayId>{OVERLAY_PAUSE_MENU, OVERLAY_LEAVE_TO_TITLE_CONFIRM}));
    screenshot("leave-confirmation");
    click(leave.confirm.x, leave.confirm.y);
    EXPECT_EQ(game_mode, GameMode::title);
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
    EXPECT_FALSE(title_state.save_slots_open || title_state.transition_running || title_state.credits_open);
    screenshot("back-at-title");

    play_new_game(2);
    EXPECT_EQ(game_mode, GameMode::battle);
    EXPECT_EQ(game_state.save_slot, 2u);
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
    screenshot("second-battle");
}

// The two quits, each ending its process through the main loop. Run alone,
// each also passes as a test of its own.
TEST(MenuQuit, TheTitlesQuitEndsTheLoop) {
    ASSERT_TRUE(start_ui_driver());
    click(0, title_item_y[4]);
    EXPECT_TRUE(quit_requested);
    // Still here: the click returned, and the loop ends the program.
    std::ofstream(fs::path(ui_appdata_dir()) / "returned-from-quit") << "yes";
}

TEST(MenuQuit, ThePauseMenusQuitSavesAndEndsTheLoop) {
    ASSERT_TRUE(start_ui_driver());
    play_new_game(0);
    key(SDLK_ESCAPE);
    click(0, pause_item_y[4]);
    const uint64_t before_quit = newest_save_revision(0);
    const ConfirmButtons quit = confirm_buttons("quit-the-game-confirmation");
    click(quit.confirm.x, quit.confirm.y);
    EXPECT_EQ(saves_written_after(before_quit, 0), 1u);
    EXPECT_TRUE(quit_requested);
    std::ofstream(fs::path(ui_appdata_dir()) / "returned-from-quit") << "yes";
}

TEST(MenuQuit, BothQuitsEndTheirProcessWithCodeZero) {
    for (const char* test : {"MenuQuit.TheTitlesQuitEndsTheLoop", "MenuQuit.ThePauseMenusQuitSavesAndEndsTheLoop"}) {
        const fs::path marker = fs::path(QM_BUILD_DIR) / "ui-appdata" / (std::string(test) + "-child") / "returned-from-quit";
        fs::remove(marker);
        EXPECT_EQ(run_test_in_child(test, "-child"), 0) << test;
        EXPECT_TRUE(fs::exists(marker)) << test;
    }
}
