// Screens that must show what they hold, played through the real window: the
// chieftain's face inside its slot, the rebirth panel's gain line, the
// hovered camp unit's card inside the view and kept while the pointer is on
// it, the card face's texts clear of its banner and icon, the settings'
// labels clear of their boxes, and the bottom bar's art over the whole strip
// that takes its clicks. Each compares two read-backs of one frame and finds
// where they differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "battle/units/units.h"
#include "content/game_content.h"
#include "content/vocabulary.h"
#include "platform/localisation.h"
#include "progression/cards.h"
#include "progression/session_actions.h"
#include "progression/upgrades.h"
#include "render/current_sprite.h"
#include "state/game_state.h"
#include "ui/cards/card_face.h"
#include "ui/cards/card_view_panels.h"
#include "ui/hud/prestige_question.h"
#include "ui/ui_root.h"
#include "ui_driver.h"

namespace {

// Virtual units of a window pixel's centre (the window is 16:9, as the view).
float pixel_to_virtual_x(const Screenshot& s, int px) { return (float(px) + 0.5f) * 960.0f / float(s.width) - 480; }
float pixel_to_virtual_y(const Screenshot& s, int py) { return 270 - (float(py) + 0.5f) * 540.0f / float(s.height); }

// The box, in virtual units, of the pixels that differ between two read-backs
// inside the virtual rectangle with lower-left corner (x, y) and size (w, h).
struct Box {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    bool empty() const { return right < left; }
};
Box changed_box(const Screenshot& a, const Screenshot& b, float x, float y, float w, float h) {
    Box box;
    const int x0 = std::max(0, virtual_to_window_x(x)), x1 = std::min(a.width, virtual_to_window_x(x + w));
    const int y0 = std::max(0, virtual_to_window_y(y + h)), y1 = std::min(a.height, virtual_to_window_y(y));
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            const size_t i = (size_t(py) * size_t(a.width) + size_t(px)) * 4;
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
            if (d <= 24) continue;
            const float vx = pixel_to_virtual_x(a, px), vy = pixel_to_virtual_y(a, py);
            box.left = std::min(box.left, vx), box.right = std::max(box.right, vx);
            box.bottom = std::min(box.bottom, vy), box.top = std::max(box.top, vy);
        }
    return box;
}

// --- The chieftain's slot in the chrome ---------------------------------------

TEST(ChromeSlot, AChieftainsFaceAndBackgroundStayInsideTheSlotsFrame) {
    ASSERT_TRUE(start_new_battle(0));
    move_to(300, 200);
    struct Case {
        bool present;
        const char* name;
    };
    // The empty slot shows the background alone; a picked chieftain the whole face.
    for (const Case c : {Case{false, "empty-slot"}, Case{true, "chieftain-slot"}}) {
        game_state.chieftain.present = c.present;
        game_state.chieftain.seed = 31;
        run_frames(1);
        const Screenshot first = screenshot(c.name);
        game_state.chieftain.seed = 77;
        const Screenshot second = capture_frame();
        // The slot's frame holds x -74..6, y -254..-174; look well round it.
        const Box box = changed_box(first, second, -200, -270, 400, 200);
        ASSERT_FALSE(box.empty()) << c.name;
        EXPECT_GE(box.left, -75) << c.name;
        EXPECT_LE(box.right, 7) << c.name;
        EXPECT_GE(box.bottom, -255) << c.name;
        EXPECT_LE(box.top, -173) << c.name;
    }
}

// --- The dark rebirth panel -----------------------------------------------------

TEST(PrestigePanel, TheGainLineReadsInFullUnderTheButtonInsideTheView) {
    ASSERT_TRUE(start_new_battle(6));
    game_state.gold = 100;
    game_state.player_attributes[attribute_blight_gain_multiplier].value = 1;
    game_state.max_level = 45;
    game_state.run_gold = 25000;
    move_to(300, 200);
    run_frames(1);
    const Screenshot shown = screenshot("gain-19");
    // Its value, then its label, each changed alone (the info button stays at x = 190).
    game_state.max_level = 95;
    run_frames(1);
    const Screenshot other_value = capture_frame();
    active_language_table["blight-gain-next"] = " ";
    run_frames(1);
    const Screenshot no_label = capture_frame();
    struct Case {
        const Screenshot& changed;
        const char* what;
    };
    for (const Case c : {Case{other_value, "value"}, Case{no_label, "label"}}) {
        const Box box = changed_box(shown, c.changed, 0, -270, 240, 110);
        ASSERT_FALSE(box.empty()) << c.what;
        // The button is 150 x 60 centred at (102, -214): its bottom edge is at -244.
        EXPECT_LT(box.top, -245) << c.what;
        EXPECT_GT(box.bottom, -270) << c.what;
        EXPECT_GE(box.left, 27) << c.what;
    }
}

// The rebirth question's formula button stands at the end of the gain line
// it explains: pointing just past the line's last digit lights it.
TEST(PrestigeQuestion, TheFormulaButtonStandsAtTheEndOfTheGainLine) {
    ASSERT_TRUE(start_new_battle(6, {854, 480}));
    game_state.gold = 1000;
    game_state.player_attributes[attribute_blight_gain_multiplier].value = 1;
    game_state.player_attributes[attribute_accursed_elf].value = 1;
    game_state.max_level = 45;
    game_state.run_gold = 25000;  // a gain of 19
    game_state.ui.overlay_stack = {OVERLAY_PRESTIGE_CONFIRM};
    move_to(-400, 200);
    run_frames(1);
    const Screenshot nineteen = screenshot("question");
    game_state.run_gold = 15000;  // 18: only the last digit changes
    run_frames(1);
    const Box digit = changed_box(nineteen, capture_frame(), 0, -270, 480, 540);
    ASSERT_FALSE(digit.empty());
    game_state.run_gold = 25000;
    run_frames(1);
    const Screenshot away = capture_frame();
    move_to(digit.right + 16, (digit.top + digit.bottom) / 2);
    run_frames(1);
    const Box lit = changed_box(away, screenshot("formula-button-hovered"), 0, -270, 480, 540);
    ASSERT_FALSE(lit.empty());
    // The lit button (its tooltip opens above) sits on the line's row, right of it.
    EXPECT_GT(lit.bottom, digit.bottom - 12);
    EXPECT_LT(lit.bottom, digit.top);
    EXPECT_GT(lit.right, digit.right + 10);
}

// --- The hovered camp unit's card -------------------------------------------------

// A new game in the cards view with the portal bought: its one camp unit.
const Unit* start_with_a_camp_unit(const UiDriverOptions& options = {}) {
    if (!start_new_battle(0, options)) return nullptr;
    game_state.gold = 30;
    buy_upgrade(0);
    run_frames(2);
    return game_state.camp_units.empty() ? nullptr : &game_state.camp_units.begin()->second;
}

TEST(HoveredUnitCard, StaysInsideTheViewAndWhileThePointerIsOnIt) {
    const Unit* camp_unit = start_with_a_camp_unit();
    ASSERT_NE(camp_unit, nullptr);
    const Unit& unit = *camp_unit;
    const int64_t id = unit.id;
    move_to(-300, 200);
    run_frames(12);
    const Screenshot nothing = capture_frame();
    move_to(unit.x - 480, unit.y - 270);
    run_frames(12);
    ASSERT_FLOAT_EQ(game_state.ui.hover_card_timer, 0.15f);
    const Screenshot card = screenshot("unit-card");
    const Box box = changed_box(nothing, card, 100, -120, 380, 370);
    ASSERT_FALSE(box.empty());
    EXPECT_LT(box.right, 478);  // a margin before the view's right edge
    EXPECT_LT(box.top, 268);

    // Off the unit and onto the card's statistics icon: the card stays and
    // the icon's tooltip opens left of it.
    const Vec2 corner{box.left, box.bottom};
    const float s = 1.8f;
    const Vec2 icon{corner.x + 94 * s, corner.y + 78 * s};
    move_to(corner.x + 65 * s, corner.y + 40 * s);
    run_frames(12);
    EXPECT_FLOAT_EQ(game_state.ui.hover_card_timer, 0.15f);
    const Screenshot on_card = capture_frame();
    move_to(icon.x, icon.y);
    run_frames(12);
    EXPECT_FLOAT_EQ(game_state.ui.hover_card_timer, 0.15f);
    EXPECT_EQ(game_state.ui.hover_unit_id, id);
    const Box tooltip = changed_box(on_card, screenshot("statistics-tooltip"), -480, -270, 960, 540);
    ASSERT_FALSE(tooltip.empty());
    EXPECT_LT(tooltip.left, corner.x - 20);
    move_to(-300, 200);
    run_frames(12);
    EXPECT_FLOAT_EQ(game_state.ui.hover_card_timer, 0);
}

// --- The card face on a board of its own ---------------------------------------------

struct FaceBoard {
    Card card;
    float corner[3] = {-300, -120, 8};
    float scale = 1.8f;
    bool statistics = false;
};
FaceBoard face_board;

bool draw_face_board(int32_t event) {
    return draw_card_face(event, face_board.card, no_offer_index, no_pick_index, face_board.corner, face_board.scale, 1,
                          context_card_view, face_board.statistics);
}

bool start_face_board() {
    if (!start_new_battle(1)) return false;
    face_board = FaceBoard{};
    init_card(face_board.card);
    ui_test_screen = draw_face_board;
    move_to(400, 200);
    run_frames(1);
    return true;
}

// The lowest y of the banner's dark inside, found down the column 8 card
// units in from the card's left edge, where no name reaches.
float banner_inside_bottom(const Screenshot& shot, float s) {
    const float x = face_board.corner[0] + 8 * s;
    const float top = face_board.corner[1] + 95 * s;
    const std::vector<int> banner = shot.pixel(x, top);
    float y = top;
    for (; y > face_board.corner[1]; y -= 0.25f) {
        const std::vector<int> p = shot.pixel(x, y);
        if (std::abs(p[0] - banner[0]) + std::abs(p[1] - banner[1]) + std::abs(p[2] - banner[2]) > 24) break;
    }
    return y;
}

TEST(CardFace, TheDescriptionStartsBelowTheNameBannerAtEveryScale) {
    ASSERT_TRUE(start_face_board());
    const UnitDefinition& definition = game_content.unit_definitions[face_board.card.definition];
    const std::string key = unit_kind_name(definition.kind) + "-description";
    for (const float s : {1.0f, 1.8f}) {
        face_board.scale = s;
        face_board.corner[1] = s > 1 ? -160.0f : -100.0f;
        active_language_table[key] = "HHHH HHHH";
        run_frames(1);
        const Screenshot tall = screenshot("description-" + std::to_string(int(s * 10)));
        active_language_table[key] = "....";
        run_frames(1);
        const Box ink = changed_box(tall, capture_frame(), face_board.corner[0], face_board.corner[1], 130 * s, 180 * s);
        ASSERT_FALSE(ink.empty()) << s;
        EXPECT_GE(banner_inside_bottom(tall, s) - ink.top, 3 * s) << s;
    }
    ui_test_screen = nullptr;
}

TEST(CardFace, TheStatisticsIconLeavesTheNameUncovered) {
    ASSERT_TRUE(start_face_board());
    const float s = face_board.scale;
    run_frames(1);
    const Screenshot plain = capture_frame();
    face_board.statistics = true;
    run_frames(1);
    const Screenshot with_icon = screenshot("statistics-icon");
    // The name is centred on y = 90 at size 8: it fills y 85..95 of the card.
    const Box name = changed_box(plain, with_icon, face_board.corner[0], face_board.corner[1] + 85 * s, 130 * s, 10 * s);
    EXPECT_TRUE(name.empty()) << name.left << ".." << name.right;
    EXPECT_FALSE(changed_box(plain, with_icon, face_board.corner[0], face_board.corner[1], 130 * s, 180 * s).empty());
    ui_test_screen = nullptr;
}

// --- The settings window -----------------------------------------------------------------

TEST(SettingsGeneralTab, EveryCheckboxLabelEndsBeforeItsBox) {
    ASSERT_TRUE(start_new_battle(1));
    game_state.ui.overlay_stack = {OVERLAY_SETTINGS};
    move_to(300, -200);
    run_frames(1);
    const Screenshot labelled = screenshot("labels");
    struct Row {
        const char* key;
        float y;
    };
    const Row rows[] = {{"mute-in-background", 15},          {"advanced-info-on-tooltips-always", -19},
                        {"floating-unit-hover-tooltip", -63}, {"show-dps-meter", -97},
                        {"go-back-one-level-when-losing-to-a-boss", -131}, {"disable-tutorial", -165}};
    for (const Row& row : rows) active_language_table[row.key] = " ";
    run_frames(1);
    const Screenshot unlabelled = capture_frame();
    for (const Row& row : rows) {
        const Box label = changed_box(labelled, unlabelled, -310, row.y - 5, 300, 18);
        ASSERT_FALSE(label.empty()) << row.key;
        EXPECT_LT(label.right, -300 + 180 - 4) << row.key;  // the box is 180 right of the label
    }
    game_state.ui.overlay_stack.clear();
}

// --- The bottom bar --------------------------------------------------------------------------

bool paint_behind_the_hud(int32_t event) {
    if (event == ui_paint) fill_rect({1, 0, 1, 1}, 200);  // before the battlefield, behind the HUD
    return false;
}

TEST(HudBottomBar, ItsArtCoversEveryPointWhereItTakesTheClick) {
    ASSERT_TRUE(start_new_battle(1));
    game_state.player_attributes[attribute_portal].value = 1;
    game_state.player_attributes[attribute_accursed_elf].value = 1;
    ui_test_screen = paint_behind_the_hud;
    move_to(300, 200);
    for (const int32_t view : {1, 0, 6}) {
        game_state.ui.hud_view = view;
        run_frames(1);
        const Screenshot shot = screenshot("view-" + std::to_string(view));
        int uncovered = 0;
        // The full-width strip 104 high and the 391 x 124 block at the left.
        for (float y = -268; y < -146; y += 2)
            for (float x = -478; x < 480; x += 2) {
                if (y >= -166 && x >= -89) continue;
                const std::vector<int> p = shot.pixel(x, y);
                uncovered += p[0] > 230 && p[1] < 30 && p[2] > 230;
            }
        EXPECT_EQ(uncovered, 0) << view;
    }
    ui_test_screen = nullptr;
}

// From a unit well away from its card, a sweep in small steps toward the
// statistics icon keeps the card all the way, and the icon's tooltip opens.
TEST(HoveredUnitCard, ASweepFromAFarUnitReachesTheStatisticsIcon) {
    const Unit* camp_unit = start_with_a_camp_unit({854, 480});
    ASSERT_NE(camp_unit, nullptr);
    const Unit& unit = *camp_unit;
    const int64_t id = unit.id;
    // The player leads it away from where the card will stand.
    drag(unit.x - 480, unit.y - 270, unit.x - 480 - 150, unit.y - 270, 20);
    run_frames(120);
    const Vec2 from{unit.x - 480, unit.y - 270};
    move_to(-400, 200);
    run_frames(12);
    move_to(from.x, from.y);
    run_frames(12);
    ASSERT_FLOAT_EQ(game_state.ui.hover_card_timer, 0.15f);
    const CardRect card = hovered_unit_card_rect(0.15f);
    const Vec2 icon{card.corner.x + 94 * 1.8f, card.corner.y + 78 * 1.8f};
    const float far = std::hypot(icon.x - from.x, icon.y - from.y);
    const float gap = std::max({card.corner.x - from.x, card.corner.y - from.y, 0.0f});
    ASSERT_GT(gap, 60) << "the unit stands beside its card";
    // About 6 units a frame: a quick hand's 360 units a second.
    const int steps = int(far / 6) + 1;
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        move_to(from.x + (icon.x - from.x) * t, from.y + (icon.y - from.y) * t);
        ASSERT_GT(game_state.ui.hover_card_timer, 0) << "the card closed at step " << i << " of " << steps;
        ASSERT_EQ(game_state.ui.hover_unit_id, id);
    }
    run_frames(12);
    EXPECT_FLOAT_EQ(game_state.ui.hover_card_timer, 0.15f);
    const Screenshot at_icon = screenshot("statistics-tooltip");
    // Off the icon but on the card: what goes is the tooltip, left of the card.
    move_to(card.corner.x + 40, card.corner.y + 40);
    run_frames(2);
    const Box tooltip = changed_box(at_icon, capture_frame(), -480, -270, 960, 540);
    ASSERT_FALSE(tooltip.empty());
    EXPECT_LT(tooltip.left, card.corner.x - 20);

    // Leaving the path away from the card closes it.
    move_to(-400, 200);
    run_frames(12);
    EXPECT_FLOAT_EQ(game_state.ui.hover_card_timer, 0);
}

// --- Played at 854 x 480 -----------------------------------------------------------------------

// The screens a player meets, in the real window at 854 x 480; the
// screenshots are for looking at, the checks only that each screen is there.
TEST(PlayedAt854x480, FromTheBottomBarThroughARebirthToTheChieftainsSlot) {
    ASSERT_TRUE(start_new_battle(1, {854, 480}));
    move_to(0, 100);
    screenshot("bottom-bar");
    game_state.gold = 1000;
    game_state.max_level = 45;
    game_state.run_gold = 25000;
    game_state.player_attributes[attribute_accursed_elf].value = 1;
    game_state.ui.hud_view = hud_view_prestige;
    run_frames(1);
    screenshot("rebirth-panel");
    click(102, -214);
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_PRESTIGE_CONFIRM}));
    RichTextBlock question;
    build_prestige_question_text(question);
    measure_rich_text(question);
    click(300, 57 - (question.height + 150) / 2);  // "break it"
    ASSERT_EQ(game_state.prestige_count, 1);
    for (auto& queue : game_state.ui.onboarding_queues) queue.clear();
    run_frames(30);
    move_to(0, 250);
    screenshot("chieftain-offer");
    ASSERT_FALSE(game_state.offered_cards.empty());
    const Vec3 first = offer_card_position(0, int32_t(game_state.offered_cards.size()), 0, 0, nullptr);
    click(first.x + 100, first.y + 100);
    run_frames(40);
    EXPECT_TRUE(game_state.chieftain.present);
    game_state.ui.hud_view = hud_view_cards;
    move_to(0, 250);
    screenshot("chieftain-slot");
    move_to(-34, -214);
    screenshot("chieftain-slot-tooltip");

    ASSERT_FALSE(game_state.camp_units.empty());
    const Unit& unit = game_state.camp_units.begin()->second;
    move_to(unit.x - 480, unit.y - 270);
    run_frames(12);
    screenshot("hovered-camp-card");
    const CardRect card = hovered_unit_card_rect(0.15f);
    move_to(card.corner.x + 94 * 1.8f, card.corner.y + 78 * 1.8f);  // the statistics icon
    run_frames(6);
    screenshot("statistics-tooltip");

    game_state.ui.overlay_stack = {OVERLAY_SETTINGS};
    move_to(0, -250);
    screenshot("settings");
}

TEST(PlayedAt854x480, TheMissionPickersCardsAtScaleOne) {
    ASSERT_TRUE(start_ui_driver({854, 480}));
    MissionParameters mission;
    mission.active = true;
    mission.mission_id = 1;
    for (uint32_t i = 0; i < 3; ++i) {
        Card card;
        init_card(card);
        card.definition = 5 * i;  // an orc warrior, a shaman, a witch doctor
        mission.cards.push_back(card);
    }
    start_mission_on_slot(0, mission, 7);
    for (auto& queue : game_state.ui.onboarding_queues) queue.clear();
    run_frames(2);
    move_to(0, 260);
    screenshot("mission-picker");
    EXPECT_EQ(game_state.mission_card_pool.size(), 12u);
}

}  // namespace
