// The upgrade list of the first vendor view, played through the real window
// over a new game: buying, muting, the feature switch, paging, the flash of a
// row that becomes affordable, and a hovered row's tooltip and preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "save_folder_fixture.h"
#include "battle/units/attribute_sources.h"
#include "content/game_content.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "progression/game_save.h"
#include "progression/upgrades.h"
#include "state/game_state.h"
#include "ui/hud/upgrade_list.h"
#include "ui/ui_root.h"
#include "ui_driver.h"

namespace {

// A new game in the first vendor's view with nothing over it.
bool start_in_first_vendor_view(double gold) {
    if (!start_ui_driver()) return false;
    start_new_game_on_slot(0);
    settings_options.disable_tutorial = 1;
    game_state.ui.overlay_stack.clear();
    for (auto& queue : game_state.ui.onboarding_queues) queue.clear();
    game_state.gold = gold;
    game_state.ui.hud_view = hud_view_first_vendor;
    run_frames(2);
    return true;
}

// The first vendor's rows in list order.
std::vector<uint32_t> first_vendor_rows() {
    std::vector<uint32_t> rows;
    for (uint32_t r = 0; r < game_content.upgrade_definitions.size(); ++r)
        if (game_content.upgrade_definitions[r].enabled && game_content.upgrade_definitions[r].vendor == vendor_high_shaman)
            rows.push_back(r);
    std::stable_sort(rows.begin(), rows.end(), upgrade_list_order);
    return rows;
}

Vec2 button_of_entry(size_t entry) {
    const size_t on_page = entry % 18;
    return {43.0f + 51.0f * float(on_page % 9), -189.0f - 51.0f * float(on_page / 9)};
}

double gold_price(uint32_t row) {
    double gold = 0, blight = 0;
    upgrade_cost(int32_t(row), int32_t(game_state.upgrade_levels[row]), gold, blight);
    return blight == 0 ? gold : 0;
}

// The `skip`-th row of the first page that can be bought for gold alone.
struct Entry {
    uint32_t row;
    Vec2 at;
};
Entry buyable_entry(int skip = 0) {
    const std::vector<uint32_t> rows = first_vendor_rows();
    for (size_t e = 0; e < rows.size() && e < 18; ++e) {
        const ContentDefinition& d = game_content.upgrade_definitions[rows[e]];
        const bool open = prerequisites_met(d, game_state.upgrade_levels);
        const bool room = d.max_level == 0 || game_state.upgrade_levels[rows[e]] < uint32_t(d.max_level);
        if (open && room && gold_price(rows[e]) > 0 && skip-- == 0) return {rows[e], button_of_entry(e)};
    }
    ADD_FAILURE() << "no row to buy";
    return {0, {0, 0}};
}

double mean_brightness(const Screenshot& shot, float x, float y, float w, float h) {
    const std::vector<double> m = shot.mean(x, y, w, h);
    return (m[0] + m[1] + m[2]) / 3;
}

// The top edge of the frame of button place `i` on the first line: its dark
// outline where a button stands, whatever lies behind where none does.
double frame_edge(const Screenshot& shot, int i) {
    return mean_brightness(shot, 43.0f + 51.0f * float(i) - 10, -189 + 23, 20, 1);
}

TEST(UpgradeList, APressClicksAndTheReleaseOverTheButtonBuysAndSavesOnce) {
    ASSERT_TRUE(start_in_first_vendor_view(0));
    const Entry e = buyable_entry();
    const double price = gold_price(e.row);
    game_state.gold = price;  // exactly the price is enough
    move_to(e.at.x, e.at.y);
    screenshot("affordable-hovered");
    EXPECT_TRUE(draw_upgrade_list(ui_left_down));
    const uint32_t level = game_state.upgrade_levels[e.row];
    const uint64_t before = newest_save_revision(0);
    press();
    EXPECT_EQ(game_state.upgrade_levels[e.row], level) << "nothing is bought on the press";
    release();
    EXPECT_EQ(game_state.upgrade_levels[e.row], level + 1);
    EXPECT_LT(game_state.gold, price);
    EXPECT_EQ(saves_written_after(before, 0), 1u);
}

TEST(UpgradeList, AnUnaffordableButtonTakesNoLeftClickAndTheBarSwallowsIt) {
    ASSERT_TRUE(start_in_first_vendor_view(0));
    const Entry e = buyable_entry();
    game_state.gold = gold_price(e.row) / 2;
    move_to(e.at.x, e.at.y);
    screenshot("half-the-price");
    EXPECT_FALSE(draw_upgrade_list(ui_left_down));
    EXPECT_TRUE(ui_root(ui_left_down));
    const uint32_t level = game_state.upgrade_levels[e.row];
    const uint64_t before = newest_save_revision(0);
    click(e.at.x, e.at.y);
    EXPECT_EQ(game_state.upgrade_levels[e.row], level);
    EXPECT_EQ(saves_written_after(before, 0), 0u);
}

TEST(UpgradeList, ARightClickMutesWithoutSavingAndTheMutedRowCanStillBeBought) {
    ASSERT_TRUE(start_in_first_vendor_view(0));
    const Entry e = buyable_entry();
    game_state.gold = gold_price(e.row);
    move_to(e.at.x, e.at.y - 60);  // off the button: its plain look
    const double lit = mean_brightness(capture_frame(), e.at.x - 23, e.at.y + 20, 46, 3);
    const uint64_t before = newest_save_revision(0);
    click(e.at.x, e.at.y, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(game_state.upgrade_flags[e.row]);
    EXPECT_EQ(saves_written_after(before, 0), 0u);
    move_to(e.at.x, e.at.y - 60);
    const double muted = mean_brightness(screenshot("muted"), e.at.x - 23, e.at.y + 20, 46, 3);
    EXPECT_LT(muted, lit - 20) << "the muted frame is darker";

    click(e.at.x, e.at.y, SDL_BUTTON_RIGHT);
    EXPECT_FALSE(game_state.upgrade_flags[e.row]) << "a second right click unmutes";
    click(e.at.x, e.at.y, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(game_state.upgrade_flags[e.row]);

    const uint32_t level = game_state.upgrade_levels[e.row];
    click(e.at.x, e.at.y);
    EXPECT_EQ(game_state.upgrade_levels[e.row], level + 1);
}

TEST(UpgradeList, ARightClickOnAMaxedWarpathRowSwitchesItAndOnAMaxedPlainRowDoesNothing) {
    ASSERT_TRUE(start_in_first_vendor_view(0));
    // The prestige tree sells the warpath; here it is shown in the first list.
    ContentDefinition& warpath = game_content.upgrade_definitions[upgrade_row_warpath];
    warpath.vendor = vendor_high_shaman;
    game_state.upgrade_levels[upgrade_row_warpath] = uint32_t(warpath.max_level);
    const Entry plain = buyable_entry();
    const ContentDefinition& plain_row = game_content.upgrade_definitions[plain.row];
    game_state.upgrade_levels[plain.row] = uint32_t(std::max(plain_row.max_level, 1));
    ASSERT_NE(plain_row.max_level, 0) << "the first buyable row has a maximum";
    recompute_player_attributes();
    game_state.warpath_enabled = false;
    const std::vector<uint32_t> rows = first_vendor_rows();
    const size_t at = size_t(std::find(rows.begin(), rows.end(), uint32_t(upgrade_row_warpath)) - rows.begin());
    game_state.upgrade_list_pages[0] = int32_t(at / 18);
    const Vec2 button = button_of_entry(at);
    run_frames(1);

    uint64_t before = newest_save_revision(0);
    click(button.x, button.y, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(game_state.warpath_enabled);
    EXPECT_EQ(saves_written_after(before, 0), 1u);
    screenshot("warpath-on");

    game_state.upgrade_list_pages[0] = 0;
    const std::vector<uint32_t> shown = first_vendor_rows();
    const size_t plain_at = size_t(std::find(shown.begin(), shown.end(), plain.row) - shown.begin());
    ASSERT_LT(plain_at, 18u);
    const Vec2 plain_button = button_of_entry(plain_at);
    before = newest_save_revision(0);
    click(plain_button.x, plain_button.y, SDL_BUTTON_RIGHT);
    EXPECT_FALSE(game_state.upgrade_flags[plain.row]);
    EXPECT_TRUE(game_state.warpath_enabled);
    EXPECT_EQ(saves_written_after(before, 0), 0u);
}

TEST(UpgradeList, TwentyRowsMakeTwoPagesAndTheWheelStaysInRangeButIsConsumed) {
    ASSERT_TRUE(start_in_first_vendor_view(1e12));
    // Exactly twenty rows for the first vendor.
    std::vector<uint32_t> rows = first_vendor_rows();
    auto& definitions = game_content.upgrade_definitions;
    for (size_t i = 20; i < rows.size(); ++i) definitions[rows[i]].enabled = 0;
    for (uint32_t r = 0; rows.size() < 20 && r < definitions.size(); ++r)
        if (definitions[r].enabled && definitions[r].vendor != vendor_high_shaman) {
            definitions[r].vendor = vendor_high_shaman;
            rows.push_back(r);
        }
    ASSERT_EQ(first_vendor_rows().size(), 20u);

    move_to(240, -230);  // over the list, between the buttons
    wheel(1);
    EXPECT_EQ(game_state.upgrade_list_pages[0], 0);
    mouse_wheel_delta = 120;
    EXPECT_TRUE(ui_root(ui_wheel)) << "a turn that cannot move the page is still the list's";
    wheel(-1);
    EXPECT_EQ(game_state.upgrade_list_pages[0], 1);
    wheel(-1);
    EXPECT_EQ(game_state.upgrade_list_pages[0], 1);
    const Screenshot second = screenshot("second-page");
    // Two buttons on the second page: the third place shows what lies behind the list.
    EXPECT_LT(frame_edge(second, 0), 40);
    EXPECT_LT(frame_edge(second, 1), 40);
    EXPECT_GT(frame_edge(second, 2), 60);
    click(10, -205);  // the upper arrow: back a page
    EXPECT_EQ(game_state.upgrade_list_pages[0], 0);
    click(10, -225);
    EXPECT_EQ(game_state.upgrade_list_pages[0], 1);
}

TEST(UpgradeList, ARowThatBecomesAffordableWhileShownFlashesForAFifthOfASecond) {
    ASSERT_TRUE(start_in_first_vendor_view(1e12));
    const Entry e = buyable_entry();
    move_to(-300, 100);
    // Affordable from its first drawing: no flash.
    const double first = mean_brightness(capture_frame(), e.at.x - 15, e.at.y - 15, 30, 30);
    run_frames(20);
    const double steady = mean_brightness(capture_frame(), e.at.x - 15, e.at.y - 15, 30, 30);
    EXPECT_NEAR(first, steady, 2);

    game_state.gold = 0;
    run_frames(3);
    game_state.gold = 1e12;
    std::vector<double> seen;
    for (int f = 0; f < 16; ++f) {
        run_frames(1);
        seen.push_back(mean_brightness(capture_frame(), e.at.x - 15, e.at.y - 15, 30, 30));
    }
    EXPECT_GT(seen[0], steady + 15);
    int bright_frames = 0;
    for (double b : seen) bright_frames += b > steady + 1;
    EXPECT_GE(bright_frames, 10);
    EXPECT_LE(bright_frames, 12);
    EXPECT_NEAR(seen.back(), steady, 2);
}

// Checked inside the paint pass: the list is drawn once more with the mouse
// over a row, and the generator and the whole save stream must come out of it
// as they went in.
struct HoverCheck {
    int frames = 0, changed = 0;
} hover_check;

bool recheck_hovered_list(int32_t event) {
    if (event != ui_paint) return false;
    const uint32_t seed = game_rng_state;
    const std::string saved = build_game_save(game_state);
    draw_upgrade_list(ui_paint);
    ++hover_check.frames;
    if (game_rng_state != seed || build_game_save(game_state) != saved) ++hover_check.changed;
    return false;
}

TEST(UpgradeList, HoveringARowShowsItsPreviewAndChangesNeitherTheGeneratorNorTheSave) {
    ASSERT_TRUE(start_in_first_vendor_view(0));
    const Entry e = buyable_entry();
    game_state.gold = gold_price(e.row) * 3;
    move_to(e.at.x, e.at.y);
    const uint32_t presentation = presentation_rng_state;
    // The save stream carries the second it was built in: the driver holds
    // the session clock, so a second passing between two builds is no change.
    hover_check = HoverCheck{};
    ui_test_screen = recheck_hovered_list;
    run_frames(120);
    ui_test_screen = nullptr;
    EXPECT_EQ(hover_check.frames, 120);
    EXPECT_EQ(hover_check.changed, 0);
    EXPECT_NE(presentation_rng_state, presentation) << "the preview ran";
    const Screenshot shot = screenshot("tooltip");
    // The tooltip stands above the list, right of the hovered button.
    EXPECT_GT(mean_brightness(shot, e.at.x + 40, -120, 100, 40), 10);
}

}  // namespace
