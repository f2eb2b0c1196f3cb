// The widget kit clicked, dragged and looked at through the real window: a
// board of widgets is installed as the interface's test screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "audio/sound_play.h"
#include "content/game_content.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"
#include "ui_driver.h"

namespace {

struct Board {
    int a_fired = 0, b_fired = 0, closed = 0, disabled_fired = 0;
    int32_t page = 1, page_count = 1;
    int32_t arrow_index = 0, arrow_maximum = 0;
    std::vector<std::string> options = {"Low", "Medium", "High"};
    std::string quality = "Ultra";  // not among the options
    double quality_changed = -1;
    int32_t checked = 0;
    DialogChoice confirm_result = dialog_choice_none;
    bool show_tooltip = false, show_dialog = false, show_options = false;
    int left_ups_seen = 0;    // every left release that reached the interface
    int left_ups_passed = 0;  // those no widget took
};
Board board;

void count_up(void* counter) { ++*static_cast<int*>(counter); }

// Where the board puts things (virtual units).
constexpr Vec2 button_a{-300, 180}, button_b{-300, 120};
constexpr Vec2 pager_previous{-40, 180}, pager_next{40, 180};
constexpr Vec2 arrow{150, 180}, close_button{300, 180};
// A row of buttons each drawn with one option set.
constexpr Vec2 disabled_button{-300, -200}, highlighted_button{-100, -200}, faded_button{100, -200};
constexpr Vec2 disabled_arrow{300, -200};
constexpr Vec3 quality_at{-440, 40, 8};
constexpr Vec2 quality_previous{-440 + 130 + 12, 40 - 7 + 12}, quality_next{-440 + 164 + 160 + 12, 40 - 7 + 12};
constexpr Vec3 checkbox_at{100, 40, 8};
constexpr Vec2 checkbox{100 + 160 + 9, 40 - 7 + 9};
constexpr Vec3 music_at{-440, -40, 8}, intro_at{-440, -110, 8};
constexpr float track_offset = 120;

// The thumb's travel: a track 1.3 x 84 wide less the thumb's 12.
constexpr float slider_travel = 1.3f * 84 - 12;

// The centre of a slider's thumb at `value` (thumb 12 x 20).
Vec2 thumb_centre(Vec3 slider, float value) {
    return {slider.x + track_offset + value * slider_travel + 6, slider.y - 5 + 10};
}

bool draw_board(int32_t event) {
    if (event == ui_left_up) ++board.left_ups_seen;
    const Vec3 z{0, 0, 8};
    if (draw_button(event, {button_a.x, button_a.y, z.z}, {160, 36}, "A", count_up, &board.a_fired) ||
        draw_button(event, {button_b.x, button_b.y, z.z}, {160, 36}, "B", count_up, &board.b_fired) ||
        draw_pager(event, {0, 180, 8}, true, board.page_count, &board.page) ||
        draw_arrow_button(event, {arrow.x, arrow.y, 8}, 1, board.arrow_maximum, &board.arrow_index) ||
        draw_close_button(event, {close_button.x, close_button.y, 8}, 1, true, count_up, &board.closed) ||
        draw_dropdown(event, quality_at, "Quality", board.options, nullptr, &board.quality, &board.quality_changed) ||
        draw_checkbox(event, checkbox_at, "Show meter", &board.checked, nullptr, 160) ||
        draw_slider(event, music_at, "Music", track_offset, &settings_options.volume_music, slider_music_volume) ||
        draw_slider(event, intro_at, "Intro", track_offset, &intro_state.intro_volume, slider_intro_volume))
        return true;
    if (board.show_options &&
        (draw_button(event, {disabled_button.x, disabled_button.y, 8}, {160, 36}, "A", count_up, &board.disabled_fired,
                     {.enabled = false}) ||
         draw_button(event, {highlighted_button.x, highlighted_button.y, 8}, {160, 36}, "A", nullptr, nullptr,
                     {.highlighted = true}) ||
         draw_button(event, {faded_button.x, faded_button.y, 8}, {160, 36}, "A", nullptr, nullptr, {.alpha = 0.3f}) ||
         draw_arrow_button(event, {disabled_arrow.x, disabled_arrow.y, 8}, 1, 2, &board.arrow_index,
                           {.enabled = false})))
        return true;
    draw_key_hint(ACTION_DRAW_CARD, {100, -40, 8}, 1, true);
    draw_keycap("Esc", {140, -40, 8}, 1, false);
    draw_shadowed_text({440, -40, 8}, 14, {1, 0.85f, 0.5f, 1}, "Shadowed", true);
    if (board.show_tooltip) {
        RichTextBlock block;
        init_rich_text_block(block);
        make_text_run(block, std::string(180, 'W'), 14);
        draw_tooltip_box(block, {0, -200, 7}, tooltip_above, false);
        destroy_rich_text_block(block);
    }
    if (board.show_dialog) {
        RichTextBlock block;
        make_text_run(block, "Leave the battle?", 16);
        if (draw_confirm_dialog(event, {200, -150, 7}, block, "Leave", "Back", &board.confirm_result))
            return true;
    }
    if (event == ui_left_up) ++board.left_ups_passed;
    return false;
}

void start_board() {
    ASSERT_TRUE(start_ui_driver());
    // The board's pixel checks want the plain background, not the title's terrain.
    game_content.terrain_maps.clear();
    // No mode of the game: none of its screens lies under the board or takes its clicks.
    game_mode = GameMode::none;
    board = Board{};
    ui_test_screen = draw_board;
    run_frames(1);
}

std::string settings_text() {
    std::ifstream in(settings_file_path(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

float saved_volume_music() {
    const std::string text = settings_text();
    const size_t at = text.find("volume_music ");
    return at == std::string::npos ? -1.0f : std::strtof(text.c_str() + at + 13, nullptr);
}

}  // namespace

TEST(Widgets, PressesAndReleasesFollowTheKitsRules) {
    start_board();

    // Press on A, release on B: only B fires.
    move_to(button_a.x, button_a.y);
    press();
    move_to(button_b.x, button_b.y);
    release();
    EXPECT_EQ(board.a_fired, 0);
    EXPECT_EQ(board.b_fired, 1);

    // A pager at page 1 of 1 is greyed and lets the release through.
    for (Vec2 at : {pager_previous, pager_next}) {
        const int passed = board.left_ups_passed;
        click(at.x, at.y);
        EXPECT_EQ(board.left_ups_passed, passed + 1);
        EXPECT_EQ(board.page, 1);
    }
    // With nothing to page through it still reads "1 / 1", never "1 / 0".
    auto pager_text = [](const Screenshot& shot) {
        const int left = virtual_to_window_x(-30), top = virtual_to_window_y(195);
        return crop_pixels(shot, left, top, virtual_to_window_x(30) - left, virtual_to_window_y(170) - top);
    };
    move_to(0, 0);
    const std::vector<uint8_t> one_page = pager_text(capture_frame());
    board.page_count = 0;
    run_frames(1);
    EXPECT_TRUE(pager_text(screenshot("pager-of-nothing")) == one_page);
    board.page_count = 3;
    run_frames(1);
    const Screenshot pager = screenshot("pager-1-of-3");
    const double greyed = pager.mean(pager_previous.x - 10, pager_previous.y - 10, 20, 20)[0];
    const double lit = pager.mean(pager_next.x - 10, pager_next.y - 10, 20, 20)[0];
    EXPECT_LT(greyed, lit * 0.6);
    click(pager_next.x, pager_next.y);
    EXPECT_EQ(board.page, 2);

    // An arrow with maximum 0 takes the release and changes nothing.
    {
        const int passed = board.left_ups_passed;
        click(arrow.x, arrow.y);
        EXPECT_EQ(board.left_ups_passed, passed);
        EXPECT_EQ(board.arrow_index, 0);
    }

    // A selector value that is not among the options jumps to the last, on either arrow.
    for (Vec2 at : {quality_next, quality_previous}) {
        board.quality = "Ultra";
        click(at.x, at.y);
        EXPECT_EQ(board.quality, "High");
    }
    click(quality_previous.x, quality_previous.y);
    EXPECT_EQ(board.quality, "Medium");

    click(checkbox.x, checkbox.y);
    EXPECT_EQ(board.checked, 1);
    click(close_button.x, close_button.y);
    EXPECT_EQ(board.closed, 1);

    // A tooltip wider than the view sticks to the left edge, 8 units in (x = -472).
    board.show_tooltip = true;
    move_to(0, 0);
    const Screenshot tip = screenshot("wide-tooltip");
    const int left = virtual_to_window_x(-472), row = virtual_to_window_y(-200 + 10);
    EXPECT_LT(tip.mean_pixels(left - 3, row, left - 1, row + 1)[0], 1.0);
    EXPECT_GT(tip.mean_pixels(left, row, left + 2, row + 1)[0], 60.0);
}

// A disabled button or arrow lets a click through and fires nothing; a
// highlighted button at rest looks as a hovered one does, a faded one dimmer.
TEST(Widgets, ButtonOptionsGateAndTintTheButton) {
    start_board();
    board.show_options = true;
    for (Vec2 at : {disabled_button, disabled_arrow}) {
        const int passed = board.left_ups_passed;
        click(at.x, at.y);
        EXPECT_EQ(board.left_ups_passed, passed + 1);
    }
    EXPECT_EQ(board.disabled_fired, 0);
    EXPECT_EQ(board.arrow_index, 0);

    auto frame_mean = [](const Screenshot& shot, Vec2 at) { return shot.mean(at.x - 70, at.y - 14, 140, 28); };
    move_to(button_a.x, button_a.y);
    const std::vector<double> hovered = frame_mean(capture_frame(), button_a);
    move_to(-470, -260);
    const Screenshot rest = screenshot("button-options");
    const std::vector<double> plain = frame_mean(rest, button_a);
    const std::vector<double> highlighted = frame_mean(rest, highlighted_button);
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(highlighted[c], hovered[c], 1.0) << c;
    EXPECT_GT(std::abs(hovered[0] - plain[0]) + std::abs(hovered[1] - plain[1]) + std::abs(hovered[2] - plain[2]), 3.0);
    EXPECT_LT(frame_mean(rest, faded_button)[0] + 5, plain[0]);
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(frame_mean(rest, disabled_button)[c], plain[c], 1.0) << c;
}

TEST(Widgets, DraggingTheMusicSliderSavesEveryMoveAndItsReleaseStaysOutOfTheInterface) {
    start_board();
    settings_options.volume_music = 1.0f;
    const Vec2 grip = thumb_centre(music_at, 1.0f);
    move_to(grip.x, grip.y);
    press();
    const int ups = board.left_ups_seen;
    for (int step = 1; step <= 4; ++step) {
        move_to(grip.x - slider_travel / 8 * float(step), grip.y);  // an eighth of the travel each
        const float expected = 1.0f - 0.125f * float(step);
        EXPECT_NEAR(settings_options.volume_music, expected, 0.01f) << step;
        EXPECT_NEAR(sound_group_volume(sound_group_music), settings_options.volume_music, 1e-6) << step;
        EXPECT_NEAR(saved_volume_music(), settings_options.volume_music, 1e-3) << step;
    }
    release();
    EXPECT_EQ(board.left_ups_seen, ups);
    EXPECT_EQ(held_slider.id, slider_none);
    move_to(grip.x - 60, grip.y);  // no longer held
    EXPECT_NEAR(settings_options.volume_music, 0.5f, 0.01f);

    // The intro's slider sets its group and saves nothing.
    const std::string saved = settings_text();
    const Vec2 intro_grip = thumb_centre(intro_at, intro_state.intro_volume);
    drag(intro_grip.x, intro_grip.y, intro_grip.x - slider_travel / 2, intro_grip.y);
    EXPECT_NEAR(intro_state.intro_volume, 0.5f, 0.01f);
    EXPECT_NEAR(sound_group_volume(sound_group_intro), intro_state.intro_volume, 1e-6);
    EXPECT_EQ(settings_text(), saved);
}

// Every widget at rest, under the mouse and pressed, side by side in one picture.
TEST(Widgets, SheetOfEveryWidgetInItsThreeStates) {
    start_board();
    board.page = 2;
    board.page_count = 3;
    board.arrow_maximum = 2;
    board.checked = 1;
    board.show_dialog = true;
    struct Cell {
        const char* name;
        Vec2 point;      // where the mouse goes
        Vec2 centre;     // of the crop
    };
    const Vec2 back_button{200 - 60, -150 + 57 - (19 + 150) / 2.0f};
    const Cell cells[] = {
        {"button", button_a, button_a},
        {"pager", pager_next, {0, 180}},
        {"arrow", arrow, arrow},
        {"close", close_button, close_button},
        {"selector", quality_next, {-440 + 200, 40}},
        {"checkbox", checkbox, {100 + 100, 40}},
        {"slider", thumb_centre(music_at, settings_options.volume_music), {-440 + 130, -40}},
        {"dialog", back_button, {200, -150}},
    };
    constexpr int cell_w = 420, cell_h = 120;
    std::vector<uint8_t> sheet(size_t(cell_w) * 3 * size_t(cell_h) * std::size(cells) * 4, 0);
    auto paste = [&](const Screenshot& shot, const Cell& c, int row, int column) {
        const std::vector<uint8_t> part = crop_pixels(shot, virtual_to_window_x(c.centre.x) - cell_w / 2,
                                                      virtual_to_window_y(c.centre.y) - cell_h / 2, cell_w, cell_h);
        for (int y = 0; y < cell_h; ++y)
            std::copy_n(&part[size_t(y) * cell_w * 4], cell_w * 4,
                        &sheet[((size_t(row) * cell_h + size_t(y)) * cell_w * 3 + size_t(column) * cell_w) * 4]);
    };
    int row = 0;
    for (const Cell& c : cells) {
        move_to(-470, -260);
        paste(capture_frame(), c, row, 0);
        move_to(c.point.x, c.point.y);
        paste(capture_frame(), c, row, 1);
        press();
        paste(capture_frame(), c, row, 2);
        move_to(-470, -260);  // released away from it: nothing fires
        release();
        ++row;
    }
    const std::string path = write_ui_picture("sheet", cell_w * 3, cell_h * int(std::size(cells)), sheet);
    EXPECT_FALSE(path.empty());
}
