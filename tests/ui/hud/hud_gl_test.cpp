// The battle HUD played through the real window over a new game: the vendor
// bar and its portal, the bottom bar, the game-menu button, the currency bar
// and the level panel. The tutorial's tips are switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "battle/presentation/battlefield_view.h"
#include "battle/units/targeting.h"
#include "battle/units/units.h"
#include "content/attributes.h"
#include "content/game_content.h"
#include "platform/settings.h"
#include "progression/feature_states.h"
#include "progression/session_actions.h"
#include "render/current_sprite.h"
#include "state/game_state.h"
#include "ui/hud/hud.h"
#include "ui/hud/chrome.h"
#include "ui/hud/level_panel.h"
#include "ui/ui_root.h"
#include "ui_driver.h"

namespace {

constexpr float bar_y = -230;                           // through the vendors' bodies
float vendor_x(int v) { return 47.0f * float(v) - 375; }  // the middle of vendor v's figure
constexpr Vec2 portal{-450, -230};
constexpr Vec2 menu_button{-458, 248};
constexpr Vec2 previous_level{304, 244}, toggle{424, 244}, level_number{365, 245};

bool start_battle(int32_t view) { return start_new_battle(view); }

void open_every_vendor() {
    auto& a = game_state.player_attributes;
    for (AttributeKind k : {attribute_portal, attribute_alchemist, attribute_blacksmith, attribute_acolyte,
                            attribute_hallowmancer, attribute_accursed_elf})
        a[k].value = 1;
}

double difference(const Screenshot& a, const Screenshot& b, float x, float y, float w, float h) {
    const std::vector<double> p = a.mean(x, y, w, h), q = b.mean(x, y, w, h);
    return std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]);
}

TEST(HudVendorBar, EachVendorOpensItsViewAndMarksItSeen) {
    ASSERT_TRUE(start_battle(1));
    open_every_vendor();
    for (int32_t& state : game_state.ui.feature_states) state = feature_state_new;
    game_state.gold = 1e12;
    game_state.blight = 1e12;
    run_frames(2);
    screenshot("all-vendors");
    for (int v = 1; v <= 5; ++v) {
        click(vendor_x(v), bar_y);
        EXPECT_EQ(game_state.ui.hud_view, hud_view_of_vendor(v)) << v;
        EXPECT_EQ(game_state.ui.feature_states[feature_of_vendor(v)], feature_state_seen) << v;
    }
    for (int32_t feature : {feature_temple, feature_trials, feature_missions})
        EXPECT_EQ(game_state.ui.feature_states[feature], feature_state_new);  // the camp's own entries

    // The portal from the prestige view opens the cards and then returns to
    // the last vendor view, never to the prestige view.
    click(vendor_x(2), bar_y);
    click(vendor_x(5), bar_y);
    ASSERT_EQ(game_state.ui.hud_view, hud_view_prestige);
    click(portal.x, portal.y);
    EXPECT_EQ(game_state.ui.hud_view, hud_view_cards);
    screenshot("cards-view");
    click(portal.x, portal.y);
    EXPECT_EQ(game_state.ui.hud_view, hud_view_of_vendor(vendor_blacksmith));
}

// The right button held over the battlefield fires the chieftain's ability
// (here the strike, ready again after 1 s) whenever it is ready, but only
// where a press would: switched to the prestige view or the portal with the
// button still down, it waits, and fires again back in a vendor's view.
TEST(HudVendorBar, AHeldSecondShotFiresOnlyInTheVendorsViews) {
    ASSERT_TRUE(start_new_battle(1, {854, 480}));  // the game's own first window
    open_every_vendor();
    uint32_t chieftain_kind = 0;
    while (game_content.unit_definitions[chieftain_kind].kind != unit_kind_chieftain) ++chieftain_kind;
    const BattlefieldOrigin origin = battlefield_origin(false);
    spawn_battle_unit(chieftain_kind, float(origin.x - 200), float(origin.y), 0, 1).entering = false;
    game_state.chieftain.ability = 0;  // the strike
    float& clock = game_state.chieftain_ability_clock;
    clock = 100;
    move_to(0, 60);  // the battlefield
    press(SDL_BUTTON_RIGHT);
    EXPECT_LT(clock, 0.1f) << "fired at the press";
    run_frames(6);
    screenshot("vendor-held");
    struct Step {
        SDL_Keycode key;
        int32_t view;
        bool fires;
    };
    for (const Step step : {Step{SDLK_7, hud_view_prestige, false}, Step{SDLK_1, hud_view_cards, false},
                            Step{SDLK_3, hud_view_of_vendor(1), true}}) {
        key(step.key);
        ASSERT_EQ(game_state.ui.hud_view, step.view);
        clock = 100;
        run_frames(2);
        EXPECT_EQ(clock < 1, step.fires) << "view " << step.view << ": " << clock;
        run_frames(6);
        screenshot("held-in-view-" + std::to_string(step.view));
    }
    release(SDL_BUTTON_RIGHT);
    clock = 100;
    run_frames(2);
    EXPECT_GT(clock, 100) << "released: no more strikes";
}

TEST(HudVendorBar, LockedVendorsLeaveTheirSlotsEmptyAndThePortalInPlace) {
    ASSERT_TRUE(start_battle(1));
    game_state.player_attributes[attribute_portal].value = 1;
    run_frames(1);
    const Screenshot alone = screenshot("shaman-alone");
    open_every_vendor();
    run_frames(1);
    const Screenshot all = capture_frame();
    EXPECT_LT(difference(alone, all, vendor_x(0) - 10, bar_y - 20, 20, 60), 3);
    EXPECT_LT(difference(alone, all, -480, -270, 60, 90), 3);
    for (int v = 1; v <= 5; ++v) EXPECT_GT(difference(alone, all, vendor_x(v) - 10, bar_y - 20, 20, 60), 10) << v;

    // A locked slot takes no click: the bar under it swallows the press.
    game_state.player_attributes[attribute_alchemist].value = 0;
    click(vendor_x(1), bar_y);
    EXPECT_EQ(game_state.ui.hud_view, hud_view_first_vendor);
}

TEST(HudVendorBar, TheBottomBarSwallowsLeftClicksOnlyWithNoOverlayOpen) {
    ASSERT_TRUE(start_battle(1));
    // The strip between two upgrade buttons (a right press on one mutes it), the block over the chrome.
    for (Vec2 spot : {Vec2{221, -250}, Vec2{-100, -160}}) {
        move_to(spot.x, spot.y);
        game_state.ui.overlay_stack.clear();
        EXPECT_TRUE(draw_hud(ui_left_down)) << spot.x;
        EXPECT_TRUE(draw_hud(ui_left_up)) << spot.x;
        EXPECT_FALSE(draw_hud(ui_right_down)) << spot.x;
        game_state.ui.overlay_stack = {OVERLAY_TRIALS};
        EXPECT_FALSE(draw_hud(ui_left_down)) << spot.x;
    }
    game_state.ui.overlay_stack.clear();
    move_to(200, -140);  // above the strip
    EXPECT_FALSE(draw_hud(ui_left_down));
}

TEST(HudVendorBar, BadgesShowWhatCanBeBought) {
    ASSERT_TRUE(start_battle(1));
    open_every_vendor();
    game_state.gold = 0;
    game_state.blight = 0;
    run_frames(1);
    const Screenshot poor = capture_frame();
    game_state.gold = 1e12;
    game_state.blight = 1e12;
    run_frames(1);
    const Screenshot rich = screenshot("badges");
    // The badges float over the figures' heads, the shaman's and the portal's
    // here, inside the 104-unit bar: nothing of them shows above it.
    EXPECT_GT(difference(poor, rich, vendor_x(0) - 8, -190, 16, 20), 20);
    EXPECT_GT(difference(poor, rich, -456, -190, 16, 20), 20);
    for (const float x : {-448.0f, vendor_x(0), vendor_x(1), vendor_x(2), vendor_x(3), vendor_x(4), vendor_x(5)})
        EXPECT_LT(difference(poor, rich, x - 12, -165, 24, 30), 3) << x;
    for (bool& muted : game_state.upgrade_flags) muted = true;
    run_frames(1);
    EXPECT_LT(difference(poor, capture_frame(), vendor_x(0) - 8, -190, 16, 20), 3);
}

TEST(HudGameMenu, TheButtonOpensThePauseMenuAndHidesUnderIt) {
    ASSERT_TRUE(start_battle(1));
    move_to(menu_button.x, menu_button.y);
    screenshot("menu-button-hover");
    click(menu_button.x, menu_button.y);
    EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_PAUSE_MENU}));

    // Under the pause menu, even below another screen, it is not drawn at all.
    for (const std::vector<OverlayId>& stack :
         {std::vector<OverlayId>{OVERLAY_PAUSE_MENU}, std::vector<OverlayId>{OVERLAY_PAUSE_MENU, OVERLAY_SETTINGS}}) {
        game_state.ui.overlay_stack = stack;
        current_sprite.position = {1234, 0, 0};
        EXPECT_FALSE(draw_game_menu_button(ui_left_down));
        EXPECT_EQ(current_sprite.position.x, 1234);
    }
    game_state.ui.overlay_stack = {OVERLAY_SETTINGS};
    draw_game_menu_button(ui_paint);
    EXPECT_NE(current_sprite.position.x, 1234);
}

TEST(HudMission, AMissionShowsNoChromeVendorsOrLevelPanel) {
    ASSERT_TRUE(start_battle(1));
    open_every_vendor();
    run_frames(1);
    const Screenshot normal = capture_frame();
    game_state.session_mode = SessionMode::mission;
    run_frames(1);
    const Screenshot mission = screenshot("mission");
    EXPECT_GT(difference(normal, mission, -74, -254, 80, 80), 10);  // the portrait in its frame
    for (Vec2 spot : {Vec2{vendor_x(1), bar_y}, previous_level, Vec2{200, -250}}) {
        move_to(spot.x, spot.y);
        EXPECT_FALSE(draw_hud(ui_left_down)) << spot.x;
    }
    click(vendor_x(1), bar_y);
    EXPECT_EQ(game_state.ui.hud_view, hud_view_first_vendor);
}

TEST(HudCurrencyBar, BlightIsHiddenUntilItsVendorOpensButItsTooltipShows) {
    ASSERT_TRUE(start_battle(1));
    game_state.blight = 123;
    run_frames(1);
    const Screenshot locked = screenshot("blight-locked");
    game_state.player_attributes[attribute_accursed_elf].value = 1;
    run_frames(1);
    const Screenshot open = screenshot("blight-open");
    EXPECT_GT(difference(locked, open, 32, 252, 70, 16), 10);
    EXPECT_LT(difference(locked, open, -130, 252, 100, 16), 2);  // power and gold unchanged

    game_state.player_attributes[attribute_accursed_elf].value = 0;
    move_to(50, 261);
    const Screenshot tooltip = screenshot("resource-locked");
    EXPECT_GT(difference(locked, tooltip, 20, 200, 120, 40), 10);  // the box below the bar
}

// The window pixels' columns, in virtual x, where two read-backs of the
// currency bar's row (y 252 .. 266) differ: the extent of a changed amount.
struct Columns {
    float left = 1e9f, right = -1e9f;
};
Columns changed_columns(const Screenshot& a, const Screenshot& b, float x0, float x1) {
    Columns c;
    for (float y = 252; y < 266; y += 0.5f)
        for (float x = x0; x < x1; x += 0.5f) {
            const std::vector<int> p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 60) continue;
            c.left = std::min(c.left, x), c.right = std::max(c.right, x);
        }
    return c;
}

// The power amount stands clear of its icon on the left and of the gold coin
// on the right, whatever its width.
TEST(HudCurrencyBar, ThePowerAmountKeepsClearOfItsIconAndTheCoin) {
    ASSERT_TRUE(start_new_battle(1, {854, 480}));
    run_frames(15);  // the coin back at its own size
    const auto& sprites = game_content.sprite_atlas.sprite_animations;
    const float icon_right = -122 + float(sprites.at("icon-food").width) / 2;
    const float coin_left = -60 - float(sprites.at("icon-gold").width) / 2;
    game_state.player_attributes[attribute_power].value = 5;
    run_frames(1);
    const Screenshot narrow = capture_frame();  // "1/5"
    for (const double capacity : {17.0, 177.0, 1777.0}) {
        game_state.player_attributes[attribute_power].value = capacity;
        run_frames(1);
        const Screenshot wide = screenshot("power-" + std::to_string(int(capacity)));
        const Columns text = changed_columns(narrow, wide, -140, -50);
        ASSERT_LT(text.left, text.right) << capacity;
        EXPECT_GE(text.left, icon_right + 2) << capacity;
        EXPECT_LE(text.right, coin_left - 2) << capacity;
    }
}

TEST(HudLevelPanel, PreviousIsFaintAtLevelOneAndShiftStepsTen) {
    ASSERT_TRUE(start_battle(1));
    game_state.max_level = 10;
    run_frames(1);
    const Screenshot faint = screenshot("level-one");
    click(previous_level.x, previous_level.y);
    EXPECT_EQ(game_state.current_level, 1);
    const Screenshot hovered = screenshot("level-one-tooltip");
    EXPECT_GT(difference(faint, hovered, 270, 190, 70, 30), 10);  // its tooltip below it

    game_state.current_level = 5;
    move_to(0, 0);
    run_frames(1);
    EXPECT_GT(capture_frame().mean(previous_level.x - 4, previous_level.y - 4, 8, 8)[0],
              faint.mean(previous_level.x - 4, previous_level.y - 4, 8, 8)[0] + 20);
    key_down(SDLK_LSHIFT);
    click(previous_level.x, previous_level.y);
    key_up(SDLK_LSHIFT);
    EXPECT_EQ(game_state.current_level, 1);  // 5 - 10, clamped by the level flow
}

TEST(HudLevelPanel, ATypedLevelOutOfRangeIsRedAndEnterIgnoresIt) {
    ASSERT_TRUE(start_battle(1));
    game_state.max_level = 20;
    game_state.current_level = 3;
    click(level_number.x, level_number.y);
    ASSERT_TRUE(game_state.ui.level_entry_active);
    auto redness = [] {
        const std::vector<double> m = capture_frame().mean(330, 234, 70, 14);
        return m[0] - m[1];
    };
    const double white = redness();  // the empty entry
    for (const char* typed : {"0", "21"}) {
        for (const char* c = typed; *c; ++c) key(SDL_Keycode(*c));
        run_frames(1);
        EXPECT_GT(redness(), white + 10) << typed;
        key(SDLK_RETURN);
        EXPECT_EQ(game_state.current_level, 3) << typed;
        EXPECT_TRUE(game_state.ui.level_entry_active) << typed;
        while (!game_state.ui.level_entry_text.empty()) key(SDLK_BACKSPACE);
    }
    run_frames(1);
    EXPECT_NEAR(redness(), white, 2);  // empty again: white
    key(SDLK_7);
    click(level_number.x, level_number.y);  // a second click keeps the text
    EXPECT_EQ(game_state.ui.level_entry_text, "7");
    screenshot("typed-seven");
    click(0, 60);  // the battlefield
    EXPECT_FALSE(game_state.ui.level_entry_active);
    EXPECT_TRUE(game_state.ui.level_entry_text.empty());
    EXPECT_EQ(game_state.current_level, 3);
}

TEST(HudLevelPanel, TheToggleStopsAWarpathAndTheBannerSaysOff) {
    ASSERT_TRUE(start_battle(1));
    game_state.max_level = 12;
    game_state.current_level = 12;
    game_state.warpath_active = true;
    game_state.warpath_start_level = 11;
    run_frames(30);
    const Screenshot raid = screenshot("warpath");
    click(toggle.x, toggle.y);
    EXPECT_FALSE(game_state.warpath_active);
    EXPECT_FALSE(game_state.auto_advance);
    run_frames(10);
    const Screenshot banner = screenshot("toggle-banner");
    EXPECT_GT(difference(raid, banner, -80, 222, 160, 16), 5);  // the banner under the currency bar
    EXPECT_GT(difference(raid, banner, 290, 200, 100, 20), 5);  // the warpath label is going
}

// How far a text's ink stands off its ground over a virtual rectangle: the
// mean luminance of its brightest tenth of pixels less that of its darker half.
double ink_contrast(const Screenshot& shot, const Rect& r) {
    std::vector<double> lum;
    for (int py = virtual_to_window_y(r.y + r.h); py < virtual_to_window_y(r.y); ++py)
        for (int px = virtual_to_window_x(r.x); px < virtual_to_window_x(r.x + r.w); ++px) {
            const uint8_t* p = &shot.rgba[(size_t(py) * size_t(shot.width) + size_t(px)) * 4];
            lum.push_back(0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]);
        }
    std::sort(lum.begin(), lum.end());
    const size_t n = lum.size();
    double bright = 0, dark = 0;
    for (size_t i = n - n / 10; i < n; ++i) bright += lum[i];
    for (size_t i = 0; i < n / 2; ++i) dark += lum[i];
    return n < 10 ? 0 : bright / double(n / 10) - dark / double(n / 2);
}

// A raid on the frost terrain, its enemies' health bars run along the
// field's top right through where the label stands: the label keeps its own
// dark plate in front of them and reads as clearly as the panel's level.
TEST(HudLevelPanel, TheWarpathRaidLabelStandsInFrontOfTheBarsOnTheSnow) {
    UiDriverOptions options;
    options.width = 854;
    options.height = 480;
    ASSERT_TRUE(start_new_battle(1, options));
    game_state.max_level = 45;
    session_actions.go_to_level(41);
    run_frames(300);
    game_state.unlock_notices.clear();
    ASSERT_EQ(game_state.terrain_key, "om-terrain-frostlands");
    game_state.warpath_active = true;
    game_state.warpath_start_level = 41;
    run_frames(30);

    const Rect plate = warpath_label_plate();
    const BattlefieldOrigin origin = battlefield_origin(false);
    const float zoom = game_state.zoom > 0 ? game_state.zoom : 1.0f;
    std::vector<Unit*> enemies;
    for (auto& [id, unit] : game_state.battle_units)
        if (unit_is_live(unit) && side_of_tags(unit_tags(unit)) == 2) enemies.push_back(&unit);
    ASSERT_GE(enemies.size(), 8u);
    // The bars (30 scaled units over a unit's centre) in rows across the plate.
    for (size_t k = 0; k < enemies.size(); ++k) {
        Unit& unit = *enemies[k];
        const float scale = float(unit.attributes[attribute_scale].value);
        const float x = plate.x + float(k % 5) * plate.w / 4;
        const float y = plate.y + 3 + float((k / 5) % 3) * (plate.h - 6) / 3;
        unit.x = float(origin.x) + x * zoom;
        unit.y = float(origin.y) + y * zoom - 30 * scale;
    }
    const Screenshot raid = screenshot("warpath-raid-label");
    for (Unit* unit : enemies) unit->x -= 3000;  // off the field
    const Screenshot clear = capture_frame();
    EXPECT_GT(difference(raid, clear, plate.x - 40, plate.y - 10, 30, plate.h + 20), 20) << "no bars beside it";
    // Inside the plate's rim the bars change nothing, and the gold ink stands
    // off the plate nearly as far as the level's does off the panel.
    const Rect inside{plate.x + 3, plate.y + 3, plate.w - 6, plate.h - 6};
    EXPECT_LT(difference(raid, clear, inside.x, inside.y, inside.w, inside.h), 3);
    const Rect level{330, 238, 70, 14};  // "Levels 41-41"'s middle
    EXPECT_GT(ink_contrast(raid, inside), 0.8 * ink_contrast(raid, level));
    EXPECT_GT(ink_contrast(clear, inside), 0.8 * ink_contrast(clear, level));
}

}  // namespace
