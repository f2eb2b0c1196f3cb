// The controls and player-attributes window, played through the real window
// over a new game: opened with F1 as a player would, or by pushing its overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "battle/units/attribute_sources.h"
#include "content/attributes.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "render/fonts.h"
#include "state/game_state.h"
#include "ui/settings/controls_window.h"
#include "ui/ui_root.h"
#include "ui_driver.h"

namespace controls_window_test {

namespace {

constexpr Vec2 controls_tab{-266, 35}, attributes_tab{-266, 0}, close_button{180, -98};
constexpr Vec2 next_page{-60, -110};

bool start_new_game(const UiDriverOptions& options = {}) {
    if (!start_ui_driver(options)) return false;
    start_new_game_on_slot(0);
    run_frames(2);
    return true;
}

// Pixels of text (bright or orange) in a virtual band of the attributes
// list, given by its lower-left corner: the window's own ground is dark.
int text_pixels(const Screenshot& shot, float x, float y, float w, float h) {
    int count = 0;
    for (int py = virtual_to_window_y(y + h); py < virtual_to_window_y(y); ++py)
        for (int px = virtual_to_window_x(x); px < virtual_to_window_x(x + w); ++px)
            count += shot.rgba[(size_t(py) * size_t(shot.width) + size_t(px)) * 4] > 150;
    return count;
}

// The band of line `n` (1-based) under the title of the attributes tab,
// whose block hangs from y 100: a 14-unit title, then 12-unit lines.
int line_pixels(const Screenshot& shot, int n) {
    const float top = 100 - 17.5f - 15 * float(n - 1);
    return text_pixels(shot, -170, top - 13, 300, 11);
}

// The player at the starting values, then `count` attributes shown in stat
// lists changed, and the one hidden from them changed too.
void change_player_attributes(int count) {
    reset_player_attribute_bases(game_state.player_attributes);
    int changed = 0;
    for (int32_t kind = attribute_none + 1; kind < attribute_kind_count && changed < count; ++kind) {
        if (kind == attribute_projectile_sweep) continue;
        game_state.player_attributes[size_t(kind)].value += 2;
        ++changed;
    }
    game_state.player_attributes[attribute_projectile_sweep].value += 7;
}

// Mean of blue minus red over a window-pixel rectangle given in virtual units
// by its lower-left corner: the window's ground is a dark violet grey (about
// -1), the battlefield a brown (about -25 dimmed, lower in full light).
double mean_blue_over_red(const Screenshot& shot, float x, float y, float w, float h) {
    double sum = 0;
    int count = 0;
    for (int py = virtual_to_window_y(y + h); py < virtual_to_window_y(y); ++py)
        for (int px = virtual_to_window_x(x); px < virtual_to_window_x(x + w); ++px, ++count) {
            const uint8_t* p = &shot.rgba[(size_t(py) * size_t(shot.width) + size_t(px)) * 4];
            sum += double(p[2]) - double(p[0]);
        }
    return count ? sum / count : 0;
}

// Rows of window pixels without text between the pager's page number and
// the list's last line above it, over the number's width.
int blank_rows_above_page_number(const Screenshot& shot) {
    auto inked = [&](int py) {
        for (int px = virtual_to_window_x(-115); px < virtual_to_window_x(-85); ++px)
            if (shot.rgba[(size_t(py) * size_t(shot.width) + size_t(px)) * 4] > 150) return true;
        return false;
    };
    int py = virtual_to_window_y(-110);  // the arrows' middle, under the number
    const int top = virtual_to_window_y(-40);
    while (py > top && !inked(py)) --py;  // up to the number's ink
    while (py > top && inked(py)) --py;   // through it
    int blank = 0;
    while (py > top && !inked(py)) --py, ++blank;
    return blank;
}

std::vector<std::string> drawn_texts;
void record_drawn_text(std::string_view text) { drawn_texts.emplace_back(text); }
bool drawn(const std::string& text) {
    return std::find(drawn_texts.begin(), drawn_texts.end(), text) != drawn_texts.end();
}

bool window_shown() {
    const auto& stack = game_state.ui.overlay_stack;
    return !stack.empty() && stack.back() == OVERLAY_CONTROLS;
}

}  // namespace

// F1 is the way in: it opens the window over the battle, switches nothing
// else, closes it again, and is ignored under the pause menu and the card offer.
TEST(ControlsWindow, TheHelpKeyOpensAndClosesItInBattleOnly) {
    ASSERT_TRUE(start_new_game({854, 480}));
    move_to(300, 200);
    const Screenshot battle = capture_frame();

    key(SDLK_F1);
    ASSERT_TRUE(window_shown());
    ASSERT_EQ(game_state.ui.overlay_stack.size(), 1u);
    move_to(300, 200);
    const Screenshot help = screenshot("f1-help");
    // The window's ground where the battlefield was, the battlefield just
    // above the window's top edge.
    EXPECT_LT(mean_blue_over_red(battle, -300, 110, 600, 12), -15);
    EXPECT_GT(mean_blue_over_red(help, -300, 110, 600, 12), -8) << "no window where it should be";
    EXPECT_LT(mean_blue_over_red(help, -300, 140, 600, 12), -15);
    // The help sheet names the key that opened it, in its right column.
    EXPECT_GT(text_pixels(help, 100, -40, 220, 15), 0);

    click(attributes_tab.x, attributes_tab.y);
    EXPECT_EQ(game_state.ui.controls_tab, ControlsTab::attributes);
    move_to(300, 200);
    screenshot("f1-attributes");

    key(SDLK_F1);
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
    // Reopened, it keeps the tab the player left it on.
    key(SDLK_F1);
    EXPECT_TRUE(window_shown());
    EXPECT_EQ(game_state.ui.controls_tab, ControlsTab::attributes);
    click(close_button.x, close_button.y);
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());

    key(SDLK_ESCAPE);
    ASSERT_EQ(game_state.ui.overlay_stack, std::vector<OverlayId>{OVERLAY_PAUSE_MENU});
    key(SDLK_F1);
    EXPECT_EQ(game_state.ui.overlay_stack, std::vector<OverlayId>{OVERLAY_PAUSE_MENU});
    game_state.ui.overlay_stack = {OVERLAY_CONTROLS, OVERLAY_PAUSE_MENU};
    key(SDLK_F1);
    EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_CONTROLS, OVERLAY_PAUSE_MENU}));
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER};
    key(SDLK_F1);
    EXPECT_EQ(game_state.ui.overlay_stack, std::vector<OverlayId>{OVERLAY_CARD_OFFER});
}

// A player who bound F1 to an action gets the action, not the window.
TEST(ControlsWindow, AnF1BoundToAnActionIsTheActions) {
    ASSERT_TRUE(start_new_game());
    set_key_binding(ACTION_VENDOR_1, 0, BINDING_KEY, 112);  // F1 opens the first vendor's view
    game_state.ui.hud_view = hud_view_cards;
    key(SDLK_F1);
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
    EXPECT_EQ(game_state.ui.hud_view, hud_view_first_vendor);
}

TEST(ControlsWindow, AbsentItNeitherDrawsNorConsumes) {
    ASSERT_TRUE(start_new_game());
    ASSERT_FALSE(overlay_stack_contains(game_state.ui.overlay_stack, OVERLAY_CONTROLS));
    move_to(attributes_tab.x, attributes_tab.y);
    const Screenshot without = capture_frame();
    // The HUD asks it on every event; asked once more, it must add nothing.
    ui_test_screen = draw_controls_window;
    const Screenshot with = capture_frame();
    EXPECT_TRUE(with.rgba == without.rgba) << "drawn while absent";
    for (int32_t event : {ui_left_down, ui_left_up, ui_right_down, ui_wheel})
        EXPECT_FALSE(draw_controls_window(event)) << event;
    EXPECT_EQ(game_state.ui.controls_tab, ControlsTab::controls);
}

TEST(ControlsWindow, TwelveChangedAttributesFillTwoPagesAndTheHiddenOneIsNeverListed) {
    UiDriverOptions small;  // the default window, where lines lie closest
    small.width = 854;
    small.height = 480;
    ASSERT_TRUE(start_new_game(small));
    game_state.ui.overlay_stack.push_back(OVERLAY_CONTROLS);
    move_to(300, 200);
    screenshot("help");

    // A press on "close" is the button's, though the help sheet takes nothing.
    move_to(close_button.x, close_button.y);
    EXPECT_TRUE(ui_root(ui_left_down));
    release();
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
    game_state.ui.overlay_stack.push_back(OVERLAY_CONTROLS);

    click(attributes_tab.x, attributes_tab.y);
    ASSERT_EQ(game_state.ui.controls_tab, ControlsTab::attributes);
    change_player_attributes(12);
    const std::vector<ChangedAttribute> listed = changed_player_attributes();
    ASSERT_EQ(listed.size(), 12u);
    EXPECT_TRUE(std::none_of(listed.begin(), listed.end(),
                             [](const ChangedAttribute& a) { return a.kind == attribute_projectile_sweep; }));
    EXPECT_EQ(listed[0].before + 2, listed[0].after);

    move_to(300, 200);
    const Screenshot first = screenshot("attributes-page-1");
    for (int n : {1, 2, 11}) EXPECT_GT(line_pixels(first, n), 0) << "line " << n;
    // The page number ("1 / 2", over the pager's arrows) stands clear of the
    // last line's descenders: blank rows part their ink.
    EXPECT_GE(blank_rows_above_page_number(first), 8);

    click(next_page.x, next_page.y);
    ASSERT_EQ(game_state.ui.controls_page, 2);
    move_to(300, 200);
    const Screenshot second = screenshot("attributes-page-2");
    EXPECT_GT(line_pixels(second, 1), 0);
    EXPECT_EQ(line_pixels(second, 2), 0);
    click(next_page.x, next_page.y);
    EXPECT_EQ(game_state.ui.controls_page, 2);

    // A page beyond the list is brought back when the tab is drawn; with
    // nothing changed the one page is page 1, and says that nothing has.
    game_state.ui.controls_page = 9;
    run_frames(1);
    EXPECT_EQ(game_state.ui.controls_page, 2);
    reset_player_attribute_bases(game_state.player_attributes);
    drawn_text_observer = record_drawn_text;
    run_frames(1);
    drawn_text_observer = nullptr;
    EXPECT_EQ(game_state.ui.controls_page, 1);
    EXPECT_GT(line_pixels(capture_frame(), 1), 0);
    EXPECT_EQ(line_pixels(capture_frame(), 2), 0);
    const std::string unchanged = translate("player-attributes-unchanged");
    EXPECT_NE(unchanged, "player-attributes-unchanged");  // a text of the language file, not its key
    EXPECT_TRUE(drawn(unchanged));

    click(controls_tab.x, controls_tab.y);
    EXPECT_EQ(game_state.ui.controls_tab, ControlsTab::controls);
    click(close_button.x, close_button.y);
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
}

}  // namespace controls_window_test
