// The mission screens and the mission hand, played through the real window:
// the card picker, the fan with its lifted and held card, the power orb and
// the rewards after a won mission.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/mouse_state.h"
#include "platform/random.h"
#include "progression/result_merges.h"
#include "progression/save_slots.h"
#include "progression/session_actions.h"
#include "render/sprite_atlas.h"
#include "state/game_state.h"
#include "ui/cards/card_hand.h"
#include "ui/missions/mission_hand_deal.h"
#include "ui/missions/mission_screens.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"
#include "ui_driver.h"

namespace {

MissionParameters mission_of(size_t cards, double gold, double blight) {
    MissionParameters mission;
    mission.active = true;
    mission.mission_id = 1;
    mission.gold_reward = gold;
    mission.blight_reward = blight;
    for (size_t i = 0; i < cards; ++i) {
        Card card;
        init_card(card);
        // An orc warrior, a rare shaman and an epic witch doctor in turn.
        card.definition = uint32_t(5 * (i % 3));
        card.rarity = int32_t(i % 3);
        mission.cards.push_back(card);
    }
    return mission;
}

// A new mission on slot 0 with its picker showing.
void begin_mission(size_t cards, uint32_t seed = 7, double gold = 500, double blight = 40) {
    start_mission_on_slot(0, mission_of(cards, gold, blight), seed);
    run_frames(2);
}

// The twelve picks made and the hand dealt, as the start button does.
void deal_hand() {
    for (int64_t i = 0; i < 12; ++i) game_state.mission_card_ids.insert(i);
    deal_mission_hand();
    run_frames(1);
}

Vec2 picker_card_centre(size_t i) { return {(float(i % 6) - 2.5f) * 150, 100 - 200 * float(i / 6)}; }

// Where to put the mouse to point at hand card i: its visible middle.
Vec2 hand_card_point(int32_t i) {
    const Vec2 size = hand_card_size();
    const CardPlacement p = hand_card_fan_slot(i, int32_t(game_state.mission_hand.size()), size.x, size.y);
    return {p.x + size.x / 2, -210};
}

Vec2 motion_corner(int32_t i) { return hand_motions[size_t(i)].position.position; }

TEST(MissionPicker, TwelvePicksFromTheRepeatedPoolStartTheHand) {
    ASSERT_TRUE(start_ui_driver());
    begin_mission(3);
    ASSERT_EQ(game_state.mission_card_pool.size(), 12u);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(game_state.mission_card_pool[i].definition, 5 * (i % 3)) << i;

    for (size_t i = 0; i < 11; ++i) click(picker_card_centre(i).x, picker_card_centre(i).y);
    EXPECT_EQ(game_state.mission_card_ids.size(), 11u);
    click(0, -220);  // "start" is off with eleven
    EXPECT_EQ(game_state.mission_phase, MissionPhase::choosing);
    click(picker_card_centre(11).x, picker_card_centre(11).y);
    move_to(0, 260);
    const Screenshot shot = screenshot("picker");
    // Picked cards are drawn brighter than the same card unpicked.
    click(picker_card_centre(3).x, picker_card_centre(3).y);
    move_to(0, 260);
    const Screenshot unpicked = capture_frame();
    const Vec2 c = picker_card_centre(3);
    EXPECT_GT(shot.mean(c.x - 50, c.y - 80, 100, 160)[0], unpicked.mean(c.x - 50, c.y - 80, 100, 160)[0] + 10);
    click(c.x, c.y);

    click(0, -220);
    EXPECT_EQ(game_state.mission_phase, MissionPhase::hand);
    EXPECT_EQ(game_state.warband.size(), 12u);
    EXPECT_EQ(game_state.mission_hand.size(), 5u);
    move_to(0, 260);
    screenshot("dealt");
    // The picker is gone: its cards take no click.
    move_to(picker_card_centre(0).x, picker_card_centre(0).y);
    EXPECT_FALSE(draw_mission_picker(ui_left_down));
}

TEST(MissionPicker, AThirteenthPickTurnsStartOffUntilOneIsDropped) {
    ASSERT_TRUE(start_ui_driver());
    begin_mission(13);
    ASSERT_EQ(game_state.mission_card_pool.size(), 13u);
    for (size_t i = 0; i < 13; ++i) {
        // The thirteenth card lies low, below the second row: its visible top.
        const Vec2 at = i < 12 ? picker_card_centre(i) : Vec2{picker_card_centre(i).x, -240};
        click(at.x, at.y);
    }
    ASSERT_EQ(game_state.mission_card_ids.size(), 13u);
    click(0, -220);
    EXPECT_EQ(game_state.mission_phase, MissionPhase::choosing);
    click(picker_card_centre(5).x, picker_card_centre(5).y);
    click(0, -220);
    EXPECT_EQ(game_state.mission_phase, MissionPhase::hand);
    // The warband holds the picked pool cards in pool order, card 5 left out.
    std::vector<int32_t> rarities;
    for (const auto& [id, card] : game_state.warband) rarities.push_back(card.rarity);
    EXPECT_EQ(rarities, (std::vector<int32_t>{0, 1, 2, 0, 1, 0, 1, 2, 0, 1, 2, 0}));
}

TEST(MissionHand, AHoveredCardStraightensRisesAndPushesItsNeighbours) {
    ASSERT_TRUE(start_ui_driver());
    begin_mission(3);
    deal_hand();
    ASSERT_EQ(game_state.mission_hand.size(), 5u);
    const Vec2 size = hand_card_size();
    const float W = size.x, H = size.y;
    move_to(0, 200);
    run_frames(40);
    for (int32_t i = 0; i < 5; ++i) {
        const CardPlacement fan = hand_card_fan_slot(i, 5, W, H);
        EXPECT_NEAR(motion_corner(i).x, fan.x, 0.01f) << i;
        EXPECT_NEAR(motion_corner(i).y, fan.y, 0.01f) << i;
    }
    const Screenshot rest = screenshot("fan");

    const Vec2 point = hand_card_point(1);
    move_to(point.x, point.y);
    run_frames(70);  // the lift takes 0.12 s, the push 1 s
    EXPECT_EQ(hand_hover_index, 1);
    const HandCardMotion& lifted = hand_motions[1];
    EXPECT_NEAR(lifted.position.position.y, -104 - 0.75f * H, 0.01f);
    EXPECT_EQ(lifted.rotation.position.x, 0);
    const float g = (600 - W) / 6;
    const float push[5] = {-(W - 20 - g), 0, W - 20 - g, 0.8f * (W - 20 - g), 0.6f * (W - 20 - g)};
    for (int32_t i = 0; i < 5; ++i) EXPECT_NEAR(hand_motions[size_t(i)].offset.position.x, push[i], 0.01f) << i;
    EXPECT_NEAR(motion_corner(3).x, hand_card_fan_slot(3, 5, W, H).x + push[3], 0.01f);
    const Screenshot shot = screenshot("fan-lifted");
    // The lifted card shows above the fan where the battlefield was.
    const float top = -104 + 0.25f * H;
    const std::vector<double> was = rest.mean(lifted.position.position.x + 20, top - 60, W - 40, 40);
    const std::vector<double> now = shot.mean(lifted.position.position.x + 20, top - 60, W - 40, 40);
    EXPECT_GT(std::abs(was[0] - now[0]) + std::abs(was[1] - now[1]) + std::abs(was[2] - now[2]), 30);
}

TEST(MissionHand, APressPicksUpOnlyAnAffordableCardWithNoOverlayOpen) {
    ASSERT_TRUE(start_ui_driver());
    begin_mission(3);
    deal_hand();
    const Vec2 point = hand_card_point(2);
    move_to(point.x, point.y);
    run_frames(10);
    ASSERT_EQ(hand_hover_index, 2);
    struct Case {
        const char* name;
        int32_t power;
        bool overlay;
        int32_t held;
    };
    for (const Case c : {Case{"no power", 0, false, -1}, Case{"an overlay", 99, true, -1}, Case{"affordable", 99, false, 2}}) {
        game_state.mission_power = c.power;
        game_state.ui.overlay_stack.clear();
        if (c.overlay) game_state.ui.overlay_stack.push_back(OVERLAY_RETURN_TO_BATTLEFRONT);
        // The press is the hand's either way: nothing reaches the battlefield.
        EXPECT_TRUE(ui_root(ui_left_down)) << c.name;
        EXPECT_EQ(game_state.hand_drag_index, c.held) << c.name;
        game_state.hand_drag_index = -1;
    }
    game_state.ui.overlay_stack.clear();
}

TEST(MissionHand, AHeldCardFollowsTheMouseThenParksWithTheArrowAndPlaysOnRelease) {
    ASSERT_TRUE(start_ui_driver());
    begin_mission(3);
    deal_hand();
    const Vec2 size = hand_card_size();
    const float W = size.x, H = size.y;
    game_state.mission_power = 99;
    const Vec2 point = hand_card_point(0);
    move_to(point.x, point.y);
    run_frames(10);
    press();
    ASSERT_EQ(game_state.hand_drag_index, 0);
    const Card held = game_state.mission_hand[0];

    // Over the lowest quarter of the view the card sits under the mouse.
    for (Vec2 at : {Vec2{-100, -200}, Vec2{150, -260}, Vec2{300, -140}}) {
        move_to(at.x, at.y);
        EXPECT_NEAR(motion_corner(0).x, at.x - W / 2, 1.0f) << at.x;
        EXPECT_NEAR(motion_corner(0).y, at.y - H / 2, 1.0f) << at.x;
        EXPECT_FALSE(hand_motions[0].armed);
    }
    screenshot("held-low");

    // Above it, it glides to the bottom centre in 0.2 s.
    move_to(200, 100);
    EXPECT_TRUE(hand_motions[0].armed);
    EXPECT_GT(std::abs(motion_corner(0).x + W / 2), 1.0f);
    run_frames(12);
    EXPECT_NEAR(motion_corner(0).x, -W / 2, 0.01f);
    EXPECT_NEAR(motion_corner(0).y, -348, 0.01f);
    const Screenshot shot = screenshot("held-arrow");
    // The arrow's metal head sits on the mouse.
    const std::vector<int> head = shot.pixel(200, 100);
    EXPECT_GT(head[0], 150);
    EXPECT_GT(head[2], 160);

    const size_t units = game_state.battle_units.size();
    const int32_t power = game_state.mission_power;
    release();
    EXPECT_EQ(game_state.hand_drag_index, -1);
    EXPECT_EQ(game_state.mission_hand.size(), 4u);
    EXPECT_LT(game_state.mission_power, power);
    ASSERT_EQ(game_state.battle_units.size(), units + 1);
    const Unit& fielded = game_state.battle_units.rbegin()->second;
    EXPECT_TRUE(fielded.from_mission_hand);
    EXPECT_EQ(fielded.definition, held.definition);
}

TEST(MissionHand, HoveringAndPressingLeaveTheBattlesRandomNumbersAlone) {
    ASSERT_TRUE(start_ui_driver());
    begin_mission(3);
    deal_hand();
    game_state.mission_power = 99;
    // The interface alone, frame after frame, without the battle's own ticks.
    for (int frame = 0; frame < 120; ++frame) {
        const Vec2 at = hand_card_point(frame / 24);
        mouse_x = virtual_to_window_x(at.x);
        mouse_y = virtual_to_window_y(at.y);
        const uint32_t before = game_rng_state;
        ui_root(ui_paint);
        ui_root(ui_left_down);
        ui_root(ui_paint);
        EXPECT_EQ(game_rng_state, before) << frame;
        game_state.hand_drag_index = -1;
        game_time += 1.0 / 60;
    }
}

TEST(MissionOrb, TheOrbFillsFromTheBottomWithThePowerLeft) {
    ASSERT_TRUE(start_ui_driver());
    begin_mission(3);
    deal_hand();
    const float width = float(ui_sprite("missions-orb-full").width);
    ASSERT_GT(width, 0);
    const float left = 480 - width;
    // Blue over red: the full orb's glow against the empty one's dark glass.
    auto blueness = [](const std::vector<double>& m) { return m[2] - m[0]; };
    struct Case {
        int32_t power;
        bool lower, upper;
    };
    for (const Case c : {Case{0, false, false}, Case{2, true, false}, Case{4, true, true}, Case{7, true, true}}) {
        game_state.mission_power = c.power;
        move_to(0, 200);
        const Screenshot shot = screenshot("orb-" + std::to_string(c.power));
        // The halves, away from the rim and the power number on the upper one.
        const double lower = blueness(shot.mean(left + 25, -270 + 12, width - 50, width / 2 - 16));
        const double upper = blueness(shot.mean(left + 25, -270 + width / 2 + 4, 20, width / 2 - 16));
        EXPECT_EQ(lower > 60, c.lower) << c.power << ": " << lower;
        EXPECT_EQ(upper > 60, c.upper) << c.power << ": " << upper;
    }
}

// Seeds for which a mission offers enshrining, and for which it does not.
uint32_t seed_where_enshrining(bool offered) {
    const int32_t kept = game_state.session_seed;
    uint32_t seed = 1;
    for (;; ++seed) {
        game_state.session_seed = int32_t(seed);
        if (enshrining_offered() == offered) break;
    }
    game_state.session_seed = kept;
    return seed;
}

// A normal game saved on slot 0 with `gold` and `blight`, then a mission of
// that seed won (reward 500 gold and 40 blight); the rewards screen shows.
void win_mission(uint32_t seed, double gold, double blight) {
    start_new_game_on_slot(0);
    game_state.gold = gold;
    game_state.blight = blight;
    save_current_game();
    begin_mission(3, seed, 500, 40);
    deal_hand();
    record_mission_result(true);
    move_to(-300, 200);
}

// Mean colour of a reward button's middle.
std::vector<double> button_look(const Screenshot& shot, float y) { return shot.mean(-60, y - 8, 120, 16); }

double difference(const std::vector<double>& a, const std::vector<double>& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST(MissionRewards, EachRewardIsTakenInTurnAndCarriedIntoTheNormalGame) {
    ASSERT_TRUE(start_ui_driver());
    const uint32_t seed = seed_where_enshrining(true);
    win_mission(seed, 1000, 5);
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_MISSION_REWARDS}));
    const Screenshot first = screenshot("rewards");

    click(0, 35);
    EXPECT_EQ(game_state.ui.mission_reward_choice, mission_reward_gold);
    move_to(-300, 200);
    const Screenshot gold_taken = screenshot("gold-taken");
    EXPECT_GT(difference(button_look(first, 35), button_look(gold_taken, 35)), 20);
    EXPECT_LT(difference(button_look(first, 0), button_look(gold_taken, 0)), 3);
    EXPECT_LT(difference(button_look(first, -35), button_look(gold_taken, -35)), 3);
    click(0, 35);  // nothing there now
    EXPECT_EQ(game_state.ui.mission_reward_choice, mission_reward_gold);

    click(0, 0);
    EXPECT_EQ(game_state.ui.mission_reward_choice, mission_reward_gold | mission_reward_blight);
    // The same seed offers the same choice on every visit, and looking at it
    // draws nothing from the seed.
    EXPECT_EQ(uint32_t(game_state.session_seed), seed);
    EXPECT_TRUE(enshrining_offered());
    click(0, -35);
    EXPECT_EQ(game_state.ui.mission_reward_choice, mission_reward_gold | mission_reward_blight | mission_reward_enshrining);
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_MISSION_REWARDS, OVERLAY_CARD_PREVIEW}));
    move_to(-300, 250);
    screenshot("preview");
    // While the preview is on top the rewards screen's leave button is off.
    click(300, -150);
    EXPECT_EQ(game_state.session_mode, SessionMode::mission);
    const auto [first_id, first_card] = *game_state.warband.begin();
    click(-375, -100);  // the preview's first card
    EXPECT_EQ(game_state.ui.mission_reward_value, first_id);
    EXPECT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_MISSION_REWARDS}));

    click(300, -150);  // "return-to-battlefront"
    EXPECT_EQ(game_state.session_mode, SessionMode::normal);
    EXPECT_EQ(game_state.gold, 1500);
    EXPECT_EQ(game_state.blight, 45);
    ASSERT_EQ(game_state.enshrined_cards.size(), 1u);
    EXPECT_EQ(game_state.enshrined_cards[0].id, 0);
    EXPECT_EQ(game_state.enshrined_cards[0].definition, first_card.definition);
    EXPECT_EQ(game_state.enshrined_cards[0].rarity, first_card.rarity);
}

TEST(MissionRewards, SkippingGrantsNothingAndAVanishedPreviewCardGrantsNoCard) {
    ASSERT_TRUE(start_ui_driver());
    const uint32_t seed = seed_where_enshrining(false);
    win_mission(seed, 1000, 5);
    click(0, -35);  // no enshrining for this seed
    EXPECT_EQ(game_state.ui.mission_reward_choice, 0);
    EXPECT_EQ(game_state.ui.overlay_stack.size(), 1u);
    click(300, -150);  // "skip-reward"
    EXPECT_EQ(game_state.session_mode, SessionMode::normal);
    EXPECT_EQ(game_state.gold, 1000);
    EXPECT_EQ(game_state.blight, 5);
    EXPECT_TRUE(game_state.enshrined_cards.empty());

    win_mission(seed, 1000, 5);
    click(0, 0);
    game_state.ui.mission_reward_value = 987654;  // names no warband card
    click(300, -150);
    EXPECT_EQ(game_state.session_mode, SessionMode::normal);
    EXPECT_EQ(game_state.gold, 1000);
    EXPECT_EQ(game_state.blight, 45);
    EXPECT_TRUE(game_state.enshrined_cards.empty());
}

}  // namespace
