// The card offer, the card face, the sacrifice altar and the chieftain faces,
// played through the real window over a new game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "battle/units/units.h"
#include "content/game_content.h"
#include "content/vocabulary.h"
#include "platform/localisation.h"
#include "platform/random.h"
#include "progression/card_draws.h"
#include "progression/cards.h"
#include "progression/upgrades.h"
#include "render/fonts.h"
#include "state/game_state.h"
#include "ui/cards/card_face.h"
#include "ui/cards/card_view_panels.h"
#include "ui/hud/chieftain_screens.h"
#include "ui/hud/played_cards.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"
#include "ui_driver.h"

namespace {

// A new game with the portal bought (20 gold) and 10 gold left for the first
// draw (the starting card counts as the first paid play), in the cards view.
bool start_in_cards_view(const UiDriverOptions& options = {}) {
    if (!start_ui_driver(options)) return false;
    start_new_game_on_slot(0);
    game_state.gold = 30;
    buy_upgrade(0);
    run_frames(1);
    key(SDLK_1);
    run_frames(1);
    return game_state.ui.hud_view == hud_view_cards;
}

float card_w() { return float(game_content.sprite_atlas.sprite_animations.at("card-unit-common").width); }
float card_h() { return float(game_content.sprite_atlas.sprite_animations.at("card-unit-common").height); }

// The middle of offered card i of n where it rests.
Vec2 resting_card_centre(int32_t i, int32_t n) {
    const Vec3 at = offer_card_position(i, n, 0, 0, nullptr);
    return {at.x + 0.9f * card_w(), at.y + 0.9f * card_h()};
}

double brightness(const std::vector<double>& rgb) { return rgb[0] + rgb[1] + rgb[2]; }

TEST(CardOffer, TheCardsRiseInTurnFoldAwayOnPeekAndAPickedCardFliesToItsBuilding) {
    ASSERT_TRUE(start_in_cards_view());
    click(415, -220);
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_CARD_OFFER}));
    const int32_t n = int32_t(game_state.offered_cards.size());
    ASSERT_GE(n, 2);
    EXPECT_EQ(game_state.gold, 0);

    run_frames(5);  // six frames after the draw
    const float T = game_state.ui.offer_deal_timer;
    float first_alpha = 0, last_alpha = 0;
    const Vec3 first = offer_card_position(0, n, T, 0, &first_alpha);
    const Vec3 last = offer_card_position(n - 1, n, T, 0, &last_alpha);
    EXPECT_GT(first.y, last.y);
    EXPECT_GT(first_alpha, last_alpha);
    screenshot("rising");

    run_frames(30);
    for (int32_t i = 0; i < n; ++i) {
        float alpha = 0;
        offer_card_position(i, n, game_state.ui.offer_deal_timer, 0, &alpha);
        EXPECT_FLOAT_EQ(alpha, 1) << i;
    }
    const Vec2 card = resting_card_centre(0, n);
    const double dealt = brightness(screenshot("dealt").mean(card.x - 20, card.y - 60, 40, 40));

    // Peek: in 0.2 s the cards slide down until only 34 units of their tops
    // show above the bottom edge, and take no click.
    click(0, -134);
    EXPECT_TRUE(game_state.ui.card_offer_peek);
    run_frames(12);
    EXPECT_FLOAT_EQ(game_state.ui.offer_peek_timer, 0.2f);
    EXPECT_FLOAT_EQ(offer_card_position(0, n, 0, 0.2f, nullptr).y + 1.8f * card_h(), -270 + 34);
    const Screenshot peeked = screenshot("peeked");
    EXPECT_NE(brightness(peeked.mean(card.x - 20, card.y - 60, 40, 40)), dealt);
    run_frames(3);
    EXPECT_NE(brightness(capture_frame().mean(-6, -140, 12, 12)), brightness(peeked.mean(-6, -140, 12, 12)))
        << "the peek icon pulses";
    const size_t owned = game_state.warband.size();
    click(card.x, card.y);
    EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_CARD_OFFER}));
    EXPECT_EQ(game_state.warband.size(), owned);

    click(0, -134);
    run_frames(12);
    const Card picked = game_state.offered_cards[0];
    click(card.x, card.y);
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
    ASSERT_EQ(game_state.warband.size(), owned + 1);
    const Card& played = game_state.warband.rbegin()->second;
    EXPECT_EQ(played.definition, picked.definition);
    EXPECT_GT(played.play_clock, 0.4f);
    run_frames(14);
    float scale = 0, alpha = 0;
    played_card_flight_point(played, played.play_clock, &scale, &alpha);
    EXPECT_LT(scale, 1.5f);
    EXPECT_GT(scale, 0.2f);
    screenshot("flight");
    run_frames(16);
    EXPECT_LE(played.play_clock, 0);
}

TEST(CardOffer, PaintingAnOpenOfferLeavesTheBattlesGeneratorAlone) {
    ASSERT_TRUE(start_in_cards_view());
    click(415, -220);
    run_frames(40);
    const Vec2 card = resting_card_centre(0, int32_t(game_state.offered_cards.size()));
    move_to(card.x, card.y);
    const uint32_t before = game_rng_state;
    for (int i = 0; i < 120; ++i) ui_root(ui_paint);
    EXPECT_EQ(game_rng_state, before);
}

TEST(CardOffer, TheRerollPanelShowsWhileRerollsAreLeft) {
    ASSERT_TRUE(start_in_cards_view());
    game_state.player_attributes[attribute_card_reroll_count].value = 1;
    click(415, -220);
    run_frames(40);
    for (auto& queue : game_state.ui.onboarding_queues) queue.clear();  // the parchment would cover the panel
    run_frames(1);
    const double with_panel = brightness(screenshot("reroll-panel").mean(140, -200, 40, 40));
    game_state.offer_rerolls = 1;
    run_frames(1);
    EXPECT_NE(brightness(capture_frame().mean(140, -200, 40, 40)), with_panel);
}

// --- The sacrifice altar and the hovered camp unit's card ----------------

// Three orc warrior cards on the altar's first `filled` slots (in the warband).
void lay_on_altar(int filled) {
    for (int i = 0; i < filled; ++i) {
        Card card;
        init_card(card);
        card.sacrifice_slot = i;
        add_warband_card(game_state.warband, card);
    }
}

TEST(SacrificeAltar, TheButtonWaitsForThreeCardsAndARaisedCardGoesBackToTheCamp) {
    ASSERT_TRUE(start_in_cards_view());
    for (auto& queue : game_state.ui.onboarding_queues) queue.clear();
    lay_on_altar(2);
    game_state.ui.selected_building = SelectedBuilding::temple;  // the altar: the panel slides in
    run_frames(12);
    const Vec2 button{280 + 95, -70 + 40};
    const double half = brightness(screenshot("two-on-the-altar").mean(button.x - 20, button.y - 8, 40, 16));
    click(button.x, button.y);
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());

    // Raising the first slot's card puts its unit back into the camp.
    int64_t raised = 0;
    for (const auto& [id, card] : game_state.warband)
        if (card.sacrifice_slot == 0) raised = id;
    auto units_of_raised = [&] {
        return std::count_if(game_state.camp_units.begin(), game_state.camp_units.end(),
                             [&](const auto& entry) { return entry.second.source_card_id == raised; });
    };
    EXPECT_EQ(units_of_raised(), 0);
    const Vec2 slot{280 + 95 - 51, -70 + 190};
    click(slot.x, slot.y);
    EXPECT_EQ(game_state.warband.at(raised).sacrifice_slot, -1);
    EXPECT_EQ(units_of_raised(), 1);

    game_state.warband.at(raised).sacrifice_slot = 0;
    lay_on_altar(0);
    Card third;
    init_card(third);
    third.sacrifice_slot = 2;
    add_warband_card(game_state.warband, third);
    move_to(400, 250);
    const double full = brightness(screenshot("three-on-the-altar").mean(button.x - 20, button.y - 8, 40, 16));
    EXPECT_GT(full, half + 20);
    const size_t owned = game_state.warband.size();
    click(button.x, button.y);
    EXPECT_EQ(game_state.warband.size(), owned - 3);
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_CARD_OFFER}));
    EXPECT_TRUE(game_state.offer_is_free);
    EXPECT_EQ(game_state.offer_min_rarity, 0);
}

TEST(HoveredUnitCard, WhileTheOfferIsFoldedTheScenePassPaintsTheHoveredUnitsCard) {
    ASSERT_TRUE(start_in_cards_view());
    for (auto& queue : game_state.ui.onboarding_queues) queue.clear();
    click(415, -220);
    run_frames(30);
    click(0, -134);  // peek
    run_frames(12);
    ASSERT_FALSE(game_state.camp_units.empty());
    const Unit& unit = game_state.camp_units.begin()->second;
    const Vec2 at{unit.x - 480, unit.y - 270};
    const Vec2 card{270 + 0.9f * card_w(), -100 + 1.2f * card_h()};
    const double without = brightness(screenshot("nothing-hovered").mean(card.x - 10, card.y - 10, 20, 20));
    move_to(at.x, at.y);
    run_frames(12);
    EXPECT_FLOAT_EQ(game_state.ui.hover_card_timer, 0.15f);
    EXPECT_EQ(game_state.ui.hover_unit_id, unit.id);
    const double with = brightness(screenshot("unit-hovered").mean(card.x - 10, card.y - 10, 20, 20));
    EXPECT_NE(with, without);
}

// --- The hovered battle unit's tooltip ---------------------------------------

bool hover_a_unit = false;

// Stands in for the cursor over a battle unit at paint time (the battle tick
// rewrites the hovered id from the real cursor).
bool draw_unit_tooltip_board(int32_t event) {
    if (event != ui_paint || !hover_a_unit) return false;
    Unit unit;
    init_unit_record(unit);
    unit.id = 987654;
    unit.health = 50;
    game_state.battle_units[unit.id] = unit;
    game_state.ui.selected_unit_id = unit.id;
    draw_hovered_unit_tooltip();
    game_state.battle_units.erase(unit.id);
    game_state.ui.selected_unit_id = 0;
    return false;
}

TEST(HoveredUnitTooltip, ShowsAtTheRightEdgeInTheVendorViewsOnly) {
    ASSERT_TRUE(start_ui_driver());
    start_new_game_on_slot(0);
    for (auto& queue : game_state.ui.onboarding_queues) queue.clear();
    ui_test_screen = draw_unit_tooltip_board;
    game_state.player_attributes[attribute_portal].value = 1;
    move_to(-300, 200);
    for (int32_t view : {hud_view_first_vendor, hud_view_cards, hud_view_prestige}) {
        game_state.ui.hud_view = view;
        hover_a_unit = false;
        run_frames(1);
        const double without = brightness(capture_frame().mean(430, -138, 30, 8));
        hover_a_unit = true;
        run_frames(1);
        const double with = brightness(screenshot("view-" + std::to_string(view)).mean(430, -138, 30, 8));
        if (view == hud_view_first_vendor) {
            EXPECT_NE(with, without);
        } else {
            EXPECT_EQ(with, without) << view;
        }
    }
    hover_a_unit = false;
    ui_test_screen = nullptr;
}

// --- The card face on a board of its own ------------------------------------

struct FaceBoard {
    Card card;
    int32_t offer_index = no_offer_index;
    int32_t context = context_card_view;
    float corner[3] = {-300, -120, 8};  // clear of the HUD's bottom bar
    float scale = 1.8f, alpha = 1;
    bool statistics = false;
    int presses_taken = 0, releases_taken = 0;
    // A plain colour drawn behind the card first, as the scene is; alpha 0: none.
    Colour backdrop{0, 0, 0, 0};
};
FaceBoard face_board;

bool draw_face_board(int32_t event) {
    if (event == ui_paint && face_board.backdrop.a > 0) {
        const float margin = 30, w = 130 * face_board.scale, h = 180 * face_board.scale;
        fill_box({face_board.corner[0] - margin, face_board.corner[1] - margin, face_board.corner[2] + 0.5f},
                 {w + 2 * margin, h + 2 * margin}, face_board.backdrop);
    }
    const bool taken = draw_card_face(event, face_board.card, face_board.offer_index, no_pick_index, face_board.corner,
                                      face_board.scale, face_board.alpha, face_board.context, face_board.statistics);
    if (taken && event == ui_left_down) ++face_board.presses_taken;
    if (taken && event == ui_left_up) ++face_board.releases_taken;
    return taken;
}

// A game in vendor view 1 with the board on top and no overlay.
bool start_face_board() {
    if (!start_ui_driver()) return false;
    start_new_game_on_slot(0);
    face_board = FaceBoard{};
    init_card(face_board.card);
    ui_test_screen = draw_face_board;
    run_frames(1);
    return true;
}

Vec2 face_point(float x, float y) {
    return {face_board.corner[0] + x * face_board.scale, face_board.corner[1] + y * face_board.scale};
}

TEST(CardFace, InTheViewAPressIsTakenAndStartsNothingAndTheReleasePasses) {
    ASSERT_TRUE(start_face_board());
    const size_t owned = game_state.warband.size();
    const Vec2 middle = face_point(65, 130);
    click(middle.x, middle.y);
    EXPECT_EQ(face_board.presses_taken, 1);
    EXPECT_EQ(face_board.releases_taken, 0);
    EXPECT_EQ(game_state.warband.size(), owned);
    EXPECT_TRUE(game_state.ui.overlay_stack.empty());
    ui_test_screen = nullptr;
}

// A card fading out (the end of a played card's flight) takes its picture
// with it: at alpha 0 a chieftain card leaves its backdrop as it was, face
// included.
TEST(CardFace, AFadingChieftainCardFadesItsFace) {
    ASSERT_TRUE(start_face_board());
    move_to(400, 250);
    for (uint32_t d = 0; d < game_content.unit_definitions.size(); ++d)
        if (game_content.unit_definitions[d].kind == unit_kind_chieftain) face_board.card.definition = d;
    face_board.card.chieftain.present = true;
    face_board.card.chieftain.seed = 77;
    face_board.backdrop = {0.2f, 0.6f, 0.9f, 1};
    const Vec2 window = face_point(40, 110);  // inside the picture window, where the face is
    const float side = 50 * face_board.scale;
    face_board.alpha = 1;
    const double shown = brightness(screenshot("chieftain-shown").mean(window.x, window.y, side, side));
    face_board.alpha = 0;
    const double gone = brightness(screenshot("chieftain-gone").mean(window.x, window.y, side, side));
    const double backdrop = (0.2 + 0.6 + 0.9) * 255;
    EXPECT_GT(std::abs(shown - backdrop), 30.0);  // the face is there to fade
    EXPECT_NEAR(gone, backdrop, 3.0);
    ui_test_screen = nullptr;
}

TEST(CardFace, AHoveredOfferCardIsLitWhateverItsAlpha) {
    ASSERT_TRUE(start_face_board());
    face_board.context = context_card_offer;
    face_board.alpha = 0.4f;
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER};
    const Vec2 border = face_point(3, 100);
    move_to(400, 250);
    const double faint = brightness(screenshot("offer-card-faint").mean(border.x - 2, border.y - 20, 4, 40));
    move_to(border.x, border.y + 30);
    const double lit = brightness(screenshot("offer-card-lit").mean(border.x - 2, border.y - 20, 4, 40));
    EXPECT_GT(lit, faint * 1.5);
    game_state.ui.overlay_stack.clear();
    ui_test_screen = nullptr;
}

TEST(CardFace, APowerCostAboveTheMissionsPowerIsRedOnceTheHandIsDealt) {
    ASSERT_TRUE(start_face_board());
    face_board.scale = 2.4f;
    face_board.corner[1] = -200;
    const Unit unit = card_face_unit(face_board.card);
    const int64_t cost = card_power_cost(face_board.card, unit);
    ASSERT_GT(cost, 0);
    game_state.session_mode = SessionMode::mission;
    game_state.mission_power = int32_t(cost) - 1;
    const Vec2 number = face_point(12, 164);
    struct Case {
        MissionPhase phase;
        bool red;
    } cases[] = {{MissionPhase::choosing, false}, {MissionPhase::hand, true}};
    for (const Case& c : cases) {
        game_state.mission_phase = c.phase;
        move_to(400, 250);
        // The number's ink: white or red pixels over the dark medallion.
        const std::vector<uint8_t> box = crop_pixels(screenshot(c.red ? "cost-red" : "cost-white"),
                                                     virtual_to_window_x(number.x - 5), virtual_to_window_y(number.y + 6), 10, 12);
        int white = 0, red = 0;
        for (size_t i = 0; i < box.size(); i += 4) {
            white += box[i] > 200 && box[i + 1] > 200 && box[i + 2] > 200;
            red += box[i] > 180 && box[i + 1] < 80 && box[i + 2] < 80;
        }
        EXPECT_GT(c.red ? red : white, 5) << int32_t(c.phase);
        EXPECT_EQ(c.red ? white : red, 0) << int32_t(c.phase);
    }
    game_state.session_mode = SessionMode::normal;
    ui_test_screen = nullptr;
}

// The power cost's tooltip never covers the number it explains: left of
// the medallion where there is room, right of it on a card at the left edge.
TEST(CardFace, ThePowerCostTooltipLeavesItsNumberInSight) {
    ASSERT_TRUE(start_face_board());
    for (const float x : {-100.0f, -441.0f}) {  // -441: the first card of a three-card offer
        face_board.corner[0] = x;
        const Vec2 number = face_point(12, 164);
        move_to(400, 250);
        const Screenshot plain = capture_frame();
        move_to(number.x, number.y - 4);
        const Screenshot shot = screenshot("power-cost-tooltip-at-" + std::to_string(int(-x)));
        EXPECT_GT(brightness(shot.mean(number.x - 5, number.y - 6, 10, 12)),
                  0.6 * brightness(plain.mean(number.x - 5, number.y - 6, 10, 12)))
            << x;
        // The tooltip shows, beside the medallion.
        const float beside = number.x + (x < -400 ? 30.0f : -50.0f);
        EXPECT_GT(std::fabs(brightness(shot.mean(beside, number.y - 5, 20, 10)) -
                            brightness(plain.mean(beside, number.y - 5, 20, 10))),
                  60)
            << x;
    }
    ui_test_screen = nullptr;
}

TEST(CardFace, AChieftainCardsArrowsAndWheelSwitchItsPages) {
    ASSERT_TRUE(start_face_board());
    face_board.card.definition = 0;
    for (uint32_t d = 0; d < game_content.unit_definitions.size(); ++d)
        if (game_content.unit_definitions[d].kind == unit_kind_chieftain) face_board.card.definition = d;
    face_board.card.chieftain.present = true;
    face_board.card.chieftain.seed = 77;
    face_board.offer_index = 0;  // an offered chieftain card shows its own chieftain
    screenshot("chieftain-card");
    const Vec2 down = face_point(96, 25), up = face_point(96, 35);
    click(down.x, down.y);
    EXPECT_EQ(face_board.card.description_page, 1);
    screenshot("chieftain-card-page-2");
    click(up.x, up.y);
    EXPECT_EQ(face_board.card.description_page, 0);
    const Vec2 text = face_point(50, 50);
    move_to(text.x, text.y);
    wheel(-1);
    EXPECT_EQ(face_board.card.description_page, 1);
    wheel(1);
    EXPECT_EQ(face_board.card.description_page, 0);
    ui_test_screen = nullptr;
}

// A card offered as a totem of the given kind.
Card totem_card(int32_t kind) {
    Card card;
    init_card(card);
    card.kind = UnitOrTotem::totem;
    card.definition = totem_unit_row;
    card.variant = kind;
    return card;
}

// The window rectangle of the board card's inside (card units 6..124 across
// and 6..174 up: the text panel, the name banner, the medallion and the
// picture window, all of them opaque).
struct PixelBox {
    int x, y, w, h;  // rows from the top
};
PixelBox card_inside() {
    const Vec2 low = face_point(6, 6), high = face_point(124, 174);
    const int x0 = virtual_to_window_x(low.x), x1 = virtual_to_window_x(high.x);
    const int y0 = virtual_to_window_y(high.y), y1 = virtual_to_window_y(low.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Every text on the card keeps its own colour over the card's own panel, and
// the picture window hides the scene: over saturated red and green the
// inside of a unit, a totem and a chieftain card is what it is over black.
TEST(CardFace, TextsAndPictureHideWhateverLiesBehindTheCard) {
    ASSERT_TRUE(start_face_board());
    move_to(400, 250);
    Card chieftain;
    init_card(chieftain);
    for (uint32_t d = 0; d < game_content.unit_definitions.size(); ++d)
        if (game_content.unit_definitions[d].kind == unit_kind_chieftain) chieftain.definition = d;
    chieftain.chieftain.present = true;
    chieftain.chieftain.seed = 77;
    struct Case {
        const char* name;
        Card card;
        int32_t offer_index;
    };
    Card unit;
    init_card(unit);
    const Case cases[] = {{"unit", unit, no_offer_index}, {"totem", totem_card(1), no_offer_index},
                          {"chieftain", chieftain, 0}};
    const Colour black{0, 0, 0, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1};
    for (const Case& c : cases) {
        face_board.card = c.card;
        face_board.offer_index = c.offer_index;
        face_board.backdrop = black;
        run_frames(1);
        const PixelBox inside = card_inside();
        const Screenshot black_shot = screenshot(std::string(c.name) + "-over-black");
        const std::vector<uint8_t> over_black = crop_pixels(black_shot, inside.x, inside.y, inside.w, inside.h);
        for (const Colour& behind : {red, green}) {
            face_board.backdrop = behind;
            run_frames(1);
            const std::string shot_name = std::string(c.name) + (behind.r > 0 ? "-over-red" : "-over-green");
            const std::vector<uint8_t> over = crop_pixels(screenshot(shot_name), inside.x, inside.y, inside.w, inside.h);
            ASSERT_EQ(over.size(), over_black.size());
            // Differences beyond rounding, and where they lie (window pixels).
            int differing = 0, worst = 0, left = inside.w, right = -1, top = inside.h, bottom = -1;
            for (size_t i = 0; i < over.size(); ++i) {
                const int d = std::abs(int(over[i]) - int(over_black[i]));
                worst = std::max(worst, d);
                if (d <= 1) continue;
                ++differing;
                const int col = int(i / 4) % inside.w, row = int(i / 4) / inside.w;
                left = std::min(left, col), right = std::max(right, col);
                top = std::min(top, row), bottom = std::max(bottom, row);
            }
            EXPECT_EQ(differing, 0) << shot_name << ": worst difference " << worst << " in x " << inside.x + left
                                    << ".." << inside.x + right << ", y " << inside.y + top << ".." << inside.y + bottom;
        }
    }
    ui_test_screen = nullptr;
}

// Strings drawn while the observer is set.
std::vector<std::string> drawn_texts;
void record_drawn_text(std::string_view text) { drawn_texts.emplace_back(text); }

// The localisation keys that cards and their tooltips show the texts of:
// totem, unit, bloodline and chieftain names and the totem and bloodline
// descriptions.
std::set<std::string> card_text_keys() {
    std::set<std::string> keys;
    for (const ContentDefinition& totem : game_content.totem_definitions)
        if (totem.enabled) keys.insert({totem.key, totem.key + "-description"});
    for (const UnitDefinition& unit : game_content.unit_definitions)
        if (!unit.base_key.empty() && unit.base_key != "wip") keys.insert(unit.base_key);
    for (int32_t bloodline = 0; bloodline < chieftain_ability_count; ++bloodline)
        keys.insert({bloodline_name(bloodline), bloodline_name(bloodline) + "-description"});
    for (const std::string& name : game_content.enemy_chieftain_name_parts) keys.insert(name);
    return keys;
}

// The first text drawn since the last clear that is one of the keys, or "".
std::string raw_key_drawn(const std::set<std::string>& keys) {
    for (const std::string& text : drawn_texts)
        if (keys.count(text)) return text;
    return {};
}

// No card shows a localisation key as its text: every totem card and every
// player unit's card, hovered so that its keyword box shows too.
TEST(CardFace, NoCardShowsARawKey) {
    ASSERT_TRUE(start_face_board());
    std::vector<Card> cards;
    for (int32_t kind = 0; kind < totem_kind_count; ++kind)
        if (game_content.totem_definitions[size_t(kind)].enabled) cards.push_back(totem_card(kind));
    for (uint32_t d = 0; d < game_content.unit_definitions.size(); ++d) {
        const UnitDefinition& unit = game_content.unit_definitions[d];
        if (!(unit.tags & unit_tag_player_side) || unit.base_key.empty()) continue;
        Card card;
        init_card(card);
        card.definition = d;
        cards.push_back(card);
    }
    ASSERT_GT(cards.size(), 40u);
    const std::set<std::string> keys = card_text_keys();
    drawn_text_observer = record_drawn_text;
    const Vec2 middle = face_point(65, 130);
    move_to(middle.x, middle.y);
    for (const Card& card : cards) {
        face_board.card = card;
        drawn_texts.clear();
        run_frames(1);
        EXPECT_EQ(raw_key_drawn(keys), "") << "card " << int32_t(card.kind) << "/" << card.definition << "/" << card.variant;
        EXPECT_GT(drawn_texts.size(), 3u);
    }
    drawn_text_observer = nullptr;
    face_board.card = totem_card(1);
    run_frames(1);
    screenshot("jade-snake-hovered");
    ui_test_screen = nullptr;
}

// A hovered totem card that measures distances shows the ruler in its keyword
// box: a white bar 100 units long (at zoom 1) right of the card.
TEST(CardFace, AHoveredTotemCardShowsItsDistanceRuler) {
    ASSERT_TRUE(start_face_board());
    face_board.card = totem_card(1);
    ASSERT_TRUE(game_content.totem_definitions[1].shows_distance_reference);
    const Vec2 middle = face_point(65, 130);
    move_to(middle.x, middle.y);
    const Screenshot shot = screenshot("ruler");
    const int x0 = virtual_to_window_x(face_point(130, 0).x);
    int longest = 0;
    for (int y = 0; y < shot.height; ++y) {
        int run = 0;
        for (int x = x0; x < shot.width; ++x) {
            const uint8_t* p = &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
            run = p[0] > 200 && p[1] > 200 && p[2] > 200 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_GE(longest, virtual_to_window_x(95) - virtual_to_window_x(0));
    ui_test_screen = nullptr;
}

// The cards as a player meets them in the default 854 x 480 window: an offer
// over the camp's houses with a totem card, that totem hovered and played,
// the hovered camp unit's card, and a chieftain offer. Every text is a
// translation, and each screen leaves a screenshot to look at.
TEST(CardScreensPlayed, OfferTotemCampCardAndChieftainOfferAt854x480) {
    UiDriverOptions options;
    options.width = 854;
    options.height = 480;
    ASSERT_TRUE(start_in_cards_view(options));
    for (auto& queue : game_state.ui.onboarding_queues) queue.clear();
    const std::set<std::string> keys = card_text_keys();
    drawn_text_observer = record_drawn_text;

    click(415, -220);
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_CARD_OFFER}));
    const int32_t n = int32_t(game_state.offered_cards.size());
    ASSERT_GE(n, 2);
    game_state.offered_cards[1] = totem_card(1);
    run_frames(40);
    drawn_texts.clear();
    screenshot("offer-over-camp");
    EXPECT_EQ(raw_key_drawn(keys), "");

    const Vec2 totem = resting_card_centre(1, n);
    move_to(totem.x, totem.y);
    drawn_texts.clear();
    screenshot("offer-totem-hovered");
    EXPECT_EQ(raw_key_drawn(keys), "");

    click(totem.x, totem.y);
    ASSERT_TRUE(game_state.ui.overlay_stack.empty());
    run_frames(90);
    const Unit* placed = nullptr;
    for (const auto& [id, unit] : game_state.camp_units) {
        const auto card = game_state.warband.find(unit.source_card_id);
        if (card != game_state.warband.end() && card->second.kind == UnitOrTotem::totem) placed = &unit;
    }
    ASSERT_NE(placed, nullptr);
    move_to(placed->x - 480, placed->y - 270);
    run_frames(12);
    EXPECT_EQ(game_state.ui.hover_unit_id, placed->id);
    drawn_texts.clear();
    screenshot("hovered-camp-totem-card");
    EXPECT_EQ(raw_key_drawn(keys), "");

    move_to(400, 200);
    run_frames(12);
    draw_cards({.free_draw = true, .offer_free = true, .chieftain = true});
    run_frames(40);
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_CARD_OFFER}));
    const Vec2 chieftain = resting_card_centre(0, int32_t(game_state.offered_cards.size()));
    move_to(chieftain.x, chieftain.y);
    drawn_texts.clear();
    screenshot("chieftain-offer");
    EXPECT_EQ(raw_key_drawn(keys), "");
    drawn_text_observer = nullptr;
}


// While the pointer is on one of the card's own tooltips (the statistics
// icon's, the power cost's), the keyword box beside the card stays away:
// one tooltip at a time. Its title changed, nothing beside the card changes.
TEST(CardFace, ACardsTooltipShowsAloneWithoutTheKeywordBox) {
    ASSERT_TRUE(start_face_board());
    for (uint32_t d = 0; d < game_content.unit_definitions.size(); ++d)
        if (game_content.unit_definitions[d].kind == unit_kind_chieftain) face_board.card.definition = d;
    face_board.card.chieftain.present = true;
    face_board.card.chieftain.seed = 77;
    face_board.offer_index = 0;
    face_board.statistics = true;
    const std::string title = active_language_table["martyrdom"];
    struct Case {
        const char* name;
        Vec2 at;
    };
    const Case cases[] = {{"statistics", face_point(94, 78)}, {"power-cost", face_point(12, 160)}};
    // The body of the card shows the keyword box: the check below can see it.
    const Vec2 body = face_point(65, 40);
    for (const Case& c : {Case{"body", body}, cases[0], cases[1]}) {
        active_language_table["martyrdom"] = title;
        move_to(c.at.x, c.at.y);
        run_frames(1);
        const Screenshot shown = screenshot(c.name);
        active_language_table["martyrdom"] = "A much longer keyword title than any";
        run_frames(1);
        // Right of the card, where the box stands and no tooltip of the card reaches.
        auto beside = [](const Screenshot& shot) {
            const int left = virtual_to_window_x(face_point(card_w() + 4, 0).x);
            return crop_pixels(shot, left, 0, shot.width - left, shot.height);
        };
        const bool box_drawn = !(beside(shown) == beside(capture_frame()));
        EXPECT_EQ(box_drawn, c.at.x == body.x && c.at.y == body.y) << c.name;
    }
    active_language_table["martyrdom"] = title;
    ui_test_screen = nullptr;
}

// --- Chieftain faces ------------------------------------------------------

TEST(ChieftainTexts, TheTempleShowsASacrificedChieftainsMartyrdomAndThePortraitsTooltipWaitsForNoOverlay) {
    ASSERT_TRUE(start_in_cards_view());
    for (auto& queue : game_state.ui.onboarding_queues) queue.clear();
    game_state.player_attributes[attribute_temple_in_portal].value = 1;
    game_state.chieftain.present = true;
    game_state.chieftain.seed = 31;
    const Vec2 temple{431 - 480, 150 - 270};
    move_to(temple.x, temple.y);
    const double plain = brightness(screenshot("temple").mean(temple.x - 40, temple.y + 60, 80, 30));
    game_state.chieftain.enchantments_active = true;
    run_frames(1);
    const double martyred = brightness(screenshot("temple-martyrdom").mean(temple.x - 40, temple.y + 60, 80, 30));
    EXPECT_NE(plain, martyred);

    // The portrait of the vendor views at (-440, -110): its tooltip opens
    // above it, but not over an overlay.
    game_state.ui.hud_view = hud_view_first_vendor;
    move_to(-440, -110);
    const double open = brightness(screenshot("portrait-tooltip").mean(-460, -40, 40, 30));
    game_state.ui.overlay_stack = {OVERLAY_CARD_OFFER};
    game_state.offered_cards.clear();
    run_frames(1);
    const double shut = brightness(capture_frame().mean(-460, -40, 40, 30));
    EXPECT_NE(open, shut);
    game_state.ui.overlay_stack.clear();
}

float face_side() { return float(game_content.sprite_atlas.sprite_animations.at("chieftain-action-background-1").width); }
float face_left(int i) { return -472 + 118.0f * float(i); }

bool draw_eight_faces(int32_t event) {
    if (event != ui_paint) return false;
    for (int i = 0; i < 8; ++i) {
        const uint32_t seed = uint32_t(1000 + 7919 * i);
        draw_chieftain_face(seed, {face_left(i), 60, 8});
        draw_chieftain_face(seed, {face_left(i) + face_side() / 2, -60, 8}, {.scale = 0.5f, .centred = true});
    }
    return false;
}

TEST(ChieftainFaces, OneSeedDrawsTheSameFaceAtEveryScale) {
    ASSERT_TRUE(start_ui_driver());
    start_new_game_on_slot(0);
    ui_test_screen = draw_eight_faces;
    run_frames(1);
    const Screenshot shot = screenshot("eight-faces");
    int differing = 0;
    for (int i = 0; i < 8; ++i) {
        // The middle of the face at scale 1 and at scale 0.5.
        const float half = face_side() / 2;
        const std::vector<double> big = shot.mean(face_left(i) + half - 4, 60 + half - 4, 8, 8);
        const std::vector<double> small = shot.mean(face_left(i) + half - 2, -60 - 2, 4, 4);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(big[size_t(k)], small[size_t(k)], 40) << i;
        if (i > 0) differing += brightness(big) != brightness(shot.mean(face_left(0) + half - 4, 60 + half - 4, 8, 8));
    }
    EXPECT_GT(differing, 3);
    ui_test_screen = nullptr;
}

}  // namespace
