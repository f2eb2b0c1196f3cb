// Onboarding parchments played through the real window over a new game, the
// tutorial's own tips switched off so that only the queued messages show;
// then the tips themselves, switched on, as a new game meets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "battle/camp/base_camp.h"
#include "battle/presentation/battlefield_view.h"
#include "content/game_content.h"
#include "content/totem_definitions.h"
#include "content/unit_definitions.h"
#include "content/upgrade_definitions.h"
#include "platform/settings.h"
#include "progression/card_price.h"
#include "progression/cards.h"
#include "progression/game_save.h"
#include "progression/save_slots.h"
#include "progression/upgrades.h"
#include "render/rich_text.h"
#include "state/game_state.h"
#include "ui/cards/card_face.h"
#include "ui/cards/card_view_panels.h"
#include "ui/onboarding/onboarding.h"
#include "ui/onboarding/tips.h"
#include "ui/ui_root.h"
#include "ui_driver.h"

namespace {

bool start_battle() {
    if (!start_ui_driver()) return false;
    start_new_game_on_slot(0);
    settings_options.disable_tutorial = 1;
    game_state.ui.hud_view = hud_view_first_vendor;
    for (auto& queue : game_state.ui.onboarding_queues) queue.clear();
    return true;
}

void queue_note(const char* text, double lifetime) {
    queue_onboarding_message(text, "", {}, lifetime, 250, -158, {}, nullptr, nullptr, false);
}

std::vector<OnboardingMessage>& queue(TipContext context) { return game_state.ui.onboarding_queues[context]; }

Vec2 got_it(const OnboardingMessage& m) {
    const Vec2 corner = onboarding_parchment_corner(m);
    return {corner.x + onboarding_button_offset.x, corner.y + onboarding_button_offset.y};
}

TEST(Onboarding, MessagesOfAViewShowInTurnAndOthersWaitForTheirView) {
    ASSERT_TRUE(start_battle());
    queue_note("First of the battle view", 1.0);
    queue_note("Second of the battle view", 1.0);
    game_state.ui.hud_view = hud_view_cards;
    queue_note("Of the cards view", 1.0);
    game_state.ui.hud_view = hud_view_first_vendor;
    run_frames(18);
    screenshot("half-unrolled");  // 0.3 s of 0.6: half open, rollers apart
    EXPECT_NEAR(onboarding_unroll(queue(tip_context_vendor_list).front().elapsed, 1.0), 0.5, 0.05);
    run_frames(50);
    ASSERT_EQ(queue(tip_context_vendor_list).size(), 1u);
    EXPECT_EQ(queue(tip_context_vendor_list).front().text, "Second of the battle view");
    run_frames(62);
    EXPECT_TRUE(queue(tip_context_vendor_list).empty());
    ASSERT_EQ(queue(tip_context_cards_view).size(), 1u);
    EXPECT_EQ(queue(tip_context_cards_view).front().elapsed, 0.0);  // waited unseen
    game_state.ui.hud_view = hud_view_cards;
    run_frames(10);
    EXPECT_GT(queue(tip_context_cards_view).front().elapsed, 0.0);
}

TEST(Onboarding, ThePauseMenuHidesTheParchmentAndLetsClicksThrough) {
    ASSERT_TRUE(start_battle());
    queue_note("Wait for me", 10.0);
    run_frames(40);
    const Vec2 button = got_it(queue(tip_context_vendor_list).front());
    move_to(button.x, button.y);
    game_state.ui.overlay_stack = {OVERLAY_PAUSE_MENU};
    EXPECT_FALSE(draw_onboarding_parchment(ui_left_down));
    run_frames(1);
    EXPECT_EQ(queue(tip_context_vendor_list).size(), 1u);
    EXPECT_EQ(queue(tip_context_vendor_list).front().lifetime, 10.0);
    screenshot("paused");
}

TEST(Onboarding, GotItRollsUpAndLateOnlyConsumesTheClick) {
    ASSERT_TRUE(start_battle());
    queue_note("Dismiss me", 10.0);
    run_frames(40);
    Vec2 button = got_it(queue(tip_context_vendor_list).front());
    click(button.x, button.y);
    ASSERT_EQ(queue(tip_context_vendor_list).size(), 1u);
    EXPECT_LT(queue(tip_context_vendor_list).front().lifetime, 10.0);
    run_frames(20);
    EXPECT_TRUE(queue(tip_context_vendor_list).empty());

    queue_note("Closing anyway", 1.0);
    run_frames(50);  // about 0.17 s left
    button = got_it(queue(tip_context_vendor_list).front());
    move_to(button.x, button.y);
    const double elapsed = queue(tip_context_vendor_list).front().elapsed;
    EXPECT_TRUE(ui_root(ui_left_down));
    EXPECT_EQ(queue(tip_context_vendor_list).front().lifetime, 1.0);
    EXPECT_EQ(queue(tip_context_vendor_list).front().elapsed, elapsed);
}

TEST(Onboarding, TheFireballTipOffersGotItOnlyAfterThreeHits) {
    ASSERT_TRUE(start_battle());
    game_state.fireball_tip_count = 1;
    show_tip(0);
    run_frames(40);
    const OnboardingMessage& tip = queue(tip_context_vendor_list).front();
    const std::string one_hit = onboarding_key_text(tip);
    move_to(got_it(tip).x, got_it(tip).y);
    EXPECT_FALSE(draw_onboarding_parchment(ui_left_down));
    screenshot("fireball-one-hit");
    game_state.fireball_tip_count = 3;
    EXPECT_NE(onboarding_key_text(tip), one_hit);  // the progress line follows the hits
    EXPECT_TRUE(draw_onboarding_parchment(ui_left_down));
    run_frames(1);
    screenshot("fireball-done");
}

int64_t test_clock_seconds = 0;

size_t gold_notes() {
    size_t count = 0;
    for (const auto& q : game_state.ui.onboarding_queues)
        for (const OnboardingMessage& m : q) count += m.text.find("collected") != std::string::npos;
    return count;
}

// Coming back to a slot (from the title, or out of a trial) tells of the
// gold collected meanwhile, and only when there was some.
TEST(Onboarding, TheGoldCollectedNoteComesOnlyWithGold) {
    ASSERT_TRUE(start_ui_driver({854, 480}));
    const auto clock = session_clock_seconds;
    session_clock_seconds = [] { return test_clock_seconds; };
    struct Case {
        int64_t away_seconds;
        size_t notes;
    };
    for (const Case c : {Case{0, 0}, Case{30, 0}, Case{600, 1}}) {
        test_clock_seconds = 1'700'000'000;
        start_new_game_on_slot(0);
        game_state.max_level = 3;
        save_current_game();
        test_clock_seconds += c.away_seconds;
        continue_game_on_slot(0);
        EXPECT_EQ(gold_notes(), c.notes) << c.away_seconds;
        run_frames(2);
    }
    screenshot("gold-collected");
    session_clock_seconds = clock;
}

TEST(Onboarding, ANoteOfTwoSecondsIsGoneAfter120Frames) {
    ASSERT_TRUE(start_battle());
    queue_note("Your warband collected 12 gold", 2.0);
    run_frames(119);
    EXPECT_EQ(queue(tip_context_vendor_list).size(), 1u);
    run_frames(2);
    EXPECT_TRUE(queue(tip_context_vendor_list).empty());
}

}  // namespace


namespace {

// A new game at 854 x 480 with the portal bought and gold to spare.
bool start_small_battle() {
    if (!start_ui_driver({854, 480})) return false;
    start_new_game_on_slot(0);
    settings_options.disable_tutorial = 1;
    for (auto& q : game_state.ui.onboarding_queues) q.clear();
    game_state.gold = 1e6;
    buy_upgrade(0);
    game_state.ui.hud_view = hud_view_first_vendor;
    run_frames(2);
    return true;
}

// The cards view's first draw: the offer opens; returns its number of cards.
int32_t open_first_offer() {
    game_state.ui.hud_view = hud_view_cards;
    click(415, -220);
    return int32_t(game_state.offered_cards.size());
}

// Mean absolute difference per channel over a virtual rectangle.
double channel_difference(const Screenshot& a, const Screenshot& b, float x, float y, float w, float h) {
    const std::vector<double> p = a.mean(x, y, w, h), q = b.mean(x, y, w, h);
    return (std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2])) / 3;
}

// The frame drawn with `context`'s tips taken out for a moment: the screen as
// it is when none of them is drawn.
Screenshot frame_without_tips_of(TipContext context) {
    std::vector<OnboardingMessage> waiting = queue(context);
    queue(context).clear();
    const Screenshot bare = capture_frame();
    queue(context) = std::move(waiting);
    return bare;
}

// Pixels of a virtual rectangle darker than the got-it label's brown.
int dark_pixels(const Screenshot& shot, float x, float y, float w, float h) {
    int count = 0;
    for (float v = y; v < y + h; v += 1)
        for (float u = x; u < x + w; u += 1) {
            const std::vector<int> p = shot.pixel(u, v);
            if (p[0] + p[1] + p[2] < 250) ++count;
        }
    return count;
}

// A note laid right over a tooltip or a question, with an arrow pointing into
// it, changes nothing of it: tooltips and questions lie above the parchment
// and its arrows.
TEST(OnboardingLayers, TooltipsAndTheQuestionLieOverTheParchmentAndItsArrows) {
    ASSERT_TRUE(start_small_battle());
    struct Case {
        const char* name;
        std::function<void()> open;  // the screen, with the pointer where its tooltip shows
        Vec2 note;
        Vec2 inside;  // a point well inside the tooltip or question; the arrow points there
        Vec2 region;  // the size of the compared rectangle centred on it
    };
    const Case cases[] = {
        {"upgrade-tooltip", [] { move_to(43 + 51 * 3, -189); }, {250, -78}, {280, -40}, {200, 50}},
        {"peek-tooltip",
         [] {
             game_state.ui.hud_view = hud_view_cards;
             click(415, -220);  // draws a card: the offer opens
             run_frames(40);
             move_to(0, -134);
         },
         {0, -150}, {0, -90}, {30, 14}},
        {"question",
         [] {
             game_state.ui.overlay_stack = {OVERLAY_PRESTIGE_CONFIRM};
             game_state.ui.hud_view = hud_view_prestige;
         },
         {250, -158}, {240, -30}, {200, 120}},
    };
    for (const Case& c : cases) {
        c.open();
        run_frames(2);
        queue_onboarding_message(c.name, "", {}, 100, c.note.x, c.note.y, {{c.inside.x, c.inside.y + 10, 0}}, nullptr,
                                 nullptr, false);
        run_frames(40);
        const Screenshot with_note = screenshot(c.name);
        for (auto& q : game_state.ui.onboarding_queues) q.clear();
        run_frames(1);
        const Screenshot without = capture_frame();
        const Vec2 corner{c.inside.x - c.region.x / 2, c.inside.y - c.region.y / 2};
        EXPECT_LT(channel_difference(with_note, without, corner.x, corner.y, c.region.x, c.region.y), 2) << c.name;
    }
    // The prestige view's own "tree" tip leaves the question as it was.
    const Screenshot question = capture_frame();
    show_tip(6);
    run_frames(40);
    ASSERT_EQ(queue(tip_context_prestige_view).size(), 1u);
    EXPECT_LT(channel_difference(screenshot("question-tree-tip"), question, 140, -120, 200, 180), 2);
}

// The got-it button's face (a strip above its label) and how far its label's
// darkest ink lies under that face, as mean channel values.
struct ButtonLook {
    double face = 0, contrast = 0;
};
ButtonLook button_look(const Screenshot& shot, Vec2 b) {
    ButtonLook look;
    const std::vector<double> face = shot.mean(b.x - 28, b.y + 4, 56, 4);
    look.face = (face[0] + face[1] + face[2]) / 3;
    std::vector<int> ink;
    for (float v = b.y - 6; v < b.y + 6; v += 1)
        for (float u = b.x - 25; u < b.x + 25; u += 1) {
            const std::vector<int> p = shot.pixel(u, v);
            ink.push_back(p[0] + p[1] + p[2]);
        }
    std::sort(ink.begin(), ink.end());
    double darkest = 0;
    for (size_t i = 0; i < 30 && i < ink.size(); ++i) darkest += ink[i] / 3.0;
    look.contrast = look.face - darkest / 30;
    return look;
}

// Idle, the button reads as one to press: its face nearly as light as when
// hovered and its label as clearly set off; hovered, it lights up further.
TEST(OnboardingLayers, GotItReadsAsAButtonIdleAndLightsUpWhenHovered) {
    ASSERT_TRUE(start_small_battle());
    queue_note("Point at the button", 100);
    run_frames(40);
    const Vec2 b = got_it(queue(tip_context_vendor_list).front());
    move_to(b.x, b.y - 60);
    run_frames(1);
    const Screenshot idle = screenshot("got-it-idle");
    move_to(b.x, b.y);
    run_frames(1);
    const Screenshot hovered = screenshot("got-it-hovered");
    const ButtonLook at_rest = button_look(idle, b), lit = button_look(hovered, b);
    EXPECT_GT(dark_pixels(idle, b.x - 25, b.y - 6, 50, 12), 30);
    EXPECT_GT(dark_pixels(hovered, b.x - 25, b.y - 6, 50, 12), 30);
    EXPECT_GT(at_rest.face, 0.8 * lit.face);
    EXPECT_GT(at_rest.contrast, 0.8 * lit.contrast);
    EXPECT_GT(lit.face, at_rest.face + 10);
}

// A three-line note starts where a one-line note stands and grows down, so
// the band under the parchment's upper edge stays as bare as with one line.
TEST(OnboardingLayers, LongNotesHangFromTheFirstLineClearOfTheUpperEdge) {
    ASSERT_TRUE(start_small_battle());
    queue_note("One line", 100);
    run_frames(40);
    const Vec2 corner = onboarding_parchment_corner(queue(tip_context_vendor_list).front());
    const Screenshot one = capture_frame();
    queue(tip_context_vendor_list).clear();
    queue_note("A longer note that fills three lines of the parchment so that its first line would reach the top.",
               100);
    run_frames(40);
    const Screenshot three = screenshot("three-lines");
    RichTextBlock block;
    block.max_width = 200;
    add_paragraph(block, queue(tip_context_vendor_list).front().text, 11);
    measure_rich_text(block);
    ASSERT_EQ(block.line_count, 3u);
    // Above the first line's top: as bare as over the one-line note.
    EXPECT_LT(channel_difference(one, three, corner.x + 35, corner.y + onboarding_text_top + 1, 200, 20), 1);
    // The first line is where the one line was.
    EXPECT_LT(channel_difference(one, three, corner.x + 35, corner.y + 150, 30, 11), 12);
}

// The first offer's tip leaves the offered cards whole: its parchment lies
// behind them, over the darkened battlefield, and only its text shows below.
TEST(OnboardingLayers, TheCardOffersTipLeavesTheCardsWhole) {
    ASSERT_TRUE(start_small_battle());
    const int32_t n = open_first_offer();
    ASSERT_EQ(n, 3);
    move_to(0, 250);
    run_frames(40);
    const Screenshot bare = capture_frame();
    show_tip(13);
    run_frames(40);
    const Screenshot tip = screenshot("offer-with-tip");
    const float w = 1.8f * float(game_content.sprite_atlas.sprite_animations.at("card-unit-common").width);
    const float h = 1.8f * float(game_content.sprite_atlas.sprite_animations.at("card-unit-common").height);
    for (int32_t i = 0; i < n; ++i) {
        const Vec3 card = offer_card_position(i, n, 0, 0, nullptr);
        // The lower half, inside the frame's rounded corners (the arrows point at the upper corners).
        EXPECT_LT(channel_difference(bare, tip, card.x + 10, card.y + 10, w - 20, h / 2 - 10), 0.5) << i;
    }
}

// The "card-power-cost" tip's arrows point at the cost medallions of the
// first offer's first two cards and stop at their rims: at the deepest of
// the bob the arrows reach the medallions, and each number there looks as it
// does without the tip.
TEST(OnboardingLayers, TheCardPowerCostTipsArrowsStopAtTheMedallionsClearOfTheCosts) {
    ASSERT_TRUE(start_small_battle());
    const int32_t n = open_first_offer();
    ASSERT_EQ(n, 3);
    run_frames(40);  // the cards dealt in
    show_tip(13);
    // The bob is sin(16 t) of the tip's age t: deepest at t = pi / 32 + k pi / 8,
    // here once the parchment has unrolled.
    ASSERT_GE(run_until([] { return shown_onboarding_message()->elapsed >= 9 * std::numbers::pi / 32 - 1.0 / 120; },
                        120),
              0);
    const Screenshot shot = screenshot("card-power-cost");
    const Screenshot bare = frame_without_tips_of(tip_context_card_offer);
    const float half_length = float(game_content.sprite_atlas.sprite_animations.at("onboarding-arrow").height) / 2;
    const auto& arrows = game_content.tip_definitions[13].pointers;
    ASSERT_EQ(arrows.size(), 2u);
    for (int32_t i = 0; i < 2; ++i) {
        const TipPointer& a = arrows[size_t(i)];
        const Vec2 way{std::sin(a.angle), -std::cos(a.angle)};
        const float reach = half_length + float(onboarding_arrow_bob);
        // A little behind the point, where the head is a few units wide.
        const Vec2 head{a.x + (reach - 5) * way.x, a.y + (reach - 5) * way.y};
        EXPECT_GT(channel_difference(shot, bare, head.x - 2, head.y - 2, 4, 4), 20) << "arrow " << i;
        const Vec3 corner = offer_card_position(i, n, 0, 0, nullptr);
        const Card& card = game_state.offered_cards[size_t(i)];
        const std::string cost = std::to_string(card_power_cost(card, card_face_unit(card)));
        const Rect number = card_power_cost_number({corner.x, corner.y}, 1.8f, cost).drawn;
        EXPECT_LT(channel_difference(shot, bare, number.x, number.y, number.w, number.h), 0.5)
            << "cost " << cost << " of card " << i;
    }
    const Vec3 first = offer_card_position(0, n, 0, 0, nullptr);
    move_to(first.x + 12 * 1.8f, first.y + 160 * 1.8f);
    screenshot("power-cost-tooltip-leftmost");
}

}  // namespace

// The tutorial's own tips, played as they come in a new game at the default
// 854 x 480 window.
namespace {

bool start_game_with_tips() {
    UiDriverOptions options;
    options.width = 854;
    options.height = 480;
    if (!start_ui_driver(options)) return false;
    start_new_game_on_slot(0);
    settings_options.disable_tutorial = 0;
    for (auto& q : game_state.ui.onboarding_queues) q.clear();
    return true;
}

Vec2 card_size() {
    const SpriteAnimation& frame = game_content.sprite_atlas.sprite_animations.at("card-unit-common");
    return {1.8f * float(frame.width), 1.8f * float(frame.height)};
}

// Offered card i of the open offer where it rests: lower-left corner and size.
Rect offered_card(int32_t i) {
    const Vec3 at = offer_card_position(i, int32_t(game_state.offered_cards.size()), 0, 0, nullptr);
    return {at.x, at.y, card_size().x, card_size().y};
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The shown note's text as laid out on its parchment: lower-left corner and size.
Rect note_text(const OnboardingMessage& m) {
    RichTextBlock block;
    block.max_width = 200;
    add_paragraph(block, onboarding_key_text(m), 11);
    measure_rich_text(block);
    const Vec2 corner = onboarding_parchment_corner(m);
    const float top = corner.y + onboarding_text_top;
    return {corner.x + 35, top - block.height, block.width, block.height};
}

// Nothing of `message`, its text or its arrows, is drawn in `shot`.
void expect_nothing_drawn_of(const OnboardingMessage& message, const Screenshot& shot, const Screenshot& bare) {
    const Rect text = note_text(message);
    EXPECT_LT(channel_difference(shot, bare, text.x, text.y, text.w, text.h), 0.5);
    for (const OnboardingArrow& a : message.arrows)
        EXPECT_LT(channel_difference(shot, bare, a.x - 20, a.y - 40, 40, 80), 0.5) << a.x << ", " << a.y;
}

std::string shown_key() {
    const OnboardingMessage* m = shown_onboarding_message();
    return m ? m->text_key : std::string();
}

// A jade snake totem card, as an enshrined one comes back in a later offer.
Card queued_totem() {
    Card card;
    init_card(card);
    card.kind = UnitOrTotem::totem;
    card.definition = totem_unit_row;
    card.variant = totem_jade_snake;
    return card;
}

// Frames of the settle time a tip's trigger needs to have changed for, and one more.
int settle_frames() { return int(onboarding_trigger_settle_seconds * 60) + 1; }

void press_shown_got_it() {
    const Vec2 button = got_it(*shown_onboarding_message());
    click(button.x, button.y);
}

// An offer that would give the player a second copy of a totem already in
// the warband: its tip stands with its text under the cards, which it leaves
// whole, as does every tip of an open offer.
TEST(TipsPlayed, TheDuplicateTotemTipReadsWholeUnderTheOfferedCards) {
    ASSERT_TRUE(start_game_with_tips());
    game_state.gold = 1e6;
    buy_upgrade(0);  // the portal
    game_state.card_queue = {queued_totem()};
    key(SDLK_1);
    ASSERT_EQ(game_state.ui.hud_view, hud_view_cards);
    click(415, -220);  // the first draw: the power-cost tip comes with it
    run_frames(40);
    ASSERT_EQ(shown_key(), "tip-card-power-cost");
    press_shown_got_it();
    run_frames(30);
    int32_t totem = -1;
    for (size_t i = 0; i < game_state.offered_cards.size(); ++i)
        if (game_state.offered_cards[i].kind == UnitOrTotem::totem &&
            game_state.offered_cards[i].variant == totem_jade_snake) totem = int32_t(i);
    ASSERT_GE(totem, 0);
    const Rect first = offered_card(totem);
    click(first.x + first.w / 2, first.y + first.h / 2);
    ASSERT_TRUE(game_state.ui.overlay_stack.empty());
    run_frames(60);

    game_state.card_queue = {queued_totem()};
    click(415, -220);
    ASSERT_EQ(game_state.ui.overlay_stack, std::vector<OverlayId>{OVERLAY_CARD_OFFER});
    move_to(0, 250);
    run_frames(40);
    ASSERT_EQ(shown_key(), "tip-duplicate-totem");
    screenshot("duplicate-totem-tip");

    // Then each tip of an open offer in turn, over the same cards.
    std::vector<int32_t> offer_rows;
    for (int32_t row = 0; row < tip_definition_count; ++row)
        if (game_content.tip_definitions[size_t(row)].context == tip_context_card_offer) offer_rows.push_back(row);
    ASSERT_FALSE(offer_rows.empty());
    for (int32_t row : offer_rows) {
        queue(tip_context_card_offer).clear();
        show_tip(row);
        run_frames(40);
        const Screenshot tip = capture_frame();
        const OnboardingMessage message = *shown_onboarding_message();
        queue(tip_context_card_offer).clear();
        const Screenshot bare = capture_frame();
        const Rect text = note_text(message);
        const int32_t n = int32_t(game_state.offered_cards.size());
        for (int32_t i = 0; i < n; ++i) {
            const Rect card = offered_card(i);
            EXPECT_FALSE(overlaps(text, card)) << message.text_key << " under card " << i;
            // The lower half, inside the frame's rounded corners (arrows may point at the upper corners).
            EXPECT_LT(channel_difference(bare, tip, card.x + 10, card.y + 10, card.w - 20, card.h / 2 - 10), 0.5)
                << message.text_key << " over card " << i;
        }
        // Its text shows there: nothing of the offer lies over it.
        EXPECT_GT(channel_difference(bare, tip, text.x, text.y, text.w, text.h), 20) << message.text_key;
    }
}

// A new game with the tips on and the portal bought, in the cards view with
// 19 gold: enough for one draw (10) and not for the next (14), and the draw
// tip shown, the pointer out of the way.
bool start_cards_view_with_draw_tip() {
    if (!start_game_with_tips()) return false;
    game_state.gold = 20 + 19;
    buy_upgrade(0);  // the portal, for 20
    key(SDLK_1);
    EXPECT_EQ(game_state.ui.hud_view, hud_view_cards);
    move_to(-300, 200);
    run_frames(60);
    EXPECT_EQ(shown_key(), "tip-drawing");
    return game_state.ui.hud_view == hud_view_cards && shown_key() == "tip-drawing";
}

// "You can afford a new card" goes once a draw leaves too little gold for
// the next one (9 gold against 14), and comes back when the gold is there.
TEST(TipsPlayed, TheAffordableCardTipGoesWhenADrawLeavesTooLittleGold) {
    ASSERT_TRUE(start_cards_view_with_draw_tip());
    const OnboardingMessage drawing = *shown_onboarding_message();
    const Vec2 corner = onboarding_parchment_corner(drawing);
    const SpriteAnimation& parchment = game_content.sprite_atlas.sprite_animations.at("parchment");
    const Rect note{corner.x, corner.y, 1.5f * float(parchment.width), 1.5f * float(parchment.height)};
    move_to(-300, 200);
    const Screenshot before = screenshot("affordable-card-tip");

    click(415, -220);  // 10 gold: the offer opens
    ASSERT_EQ(game_state.ui.overlay_stack, std::vector<OverlayId>{OVERLAY_CARD_OFFER});
    run_frames(40);
    const Rect first = offered_card(0);
    click(first.x + first.w / 2, first.y + first.h / 2);
    ASSERT_TRUE(game_state.ui.overlay_stack.empty());
    ASSERT_EQ(game_state.gold, 9);
    ASSERT_EQ(card_draw_price(next_card_draw_number()), 14);
    move_to(-300, 200);
    // It rolls up once the gold has stayed short for the settle time; the roll-up takes 0.3 s.
    run_frames(settle_frames() + 20);
    const Screenshot after = screenshot("affordable-card-tip-after-a-draw");
    EXPECT_EQ(shown_onboarding_message(), nullptr);
    ASSERT_EQ(queue(tip_context_cards_view).size(), 1u);  // it waits, unseen
    // Nothing of it is drawn: the frame is the one without it.
    EXPECT_LT(channel_difference(frame_without_tips_of(tip_context_cards_view), after, note.x, note.y, note.w, note.h), 0.5);
    EXPECT_GT(channel_difference(before, after, note.x, note.y, note.w, note.h), 20);

    game_state.gold = 14;
    run_frames(settle_frames() + 40);  // back once the gold has stayed for the settle time
    EXPECT_EQ(shown_key(), "tip-drawing");
    const Rect text = note_text(drawing);
    EXPECT_LT(channel_difference(before, screenshot("affordable-card-tip-back"), text.x, text.y, text.w, text.h), 3);
}

// An offer read for longer than the settle time, then a card taken that
// leaves too little gold for the next draw: the draw tip's trigger failed the
// whole time, so the cards view comes back without the tip or its arrows
// (no parchment that rolls up a moment later), and gold regained for the
// settle time unrolls it again, once.
TEST(TipsPlayed, TheDrawTipIsNotBackAfterAnOfferThatLeftTooLittleGold) {
    ASSERT_TRUE(start_cards_view_with_draw_tip());
    const OnboardingMessage drawing = *shown_onboarding_message();

    click(415, -220);  // 10 gold: the offer opens
    ASSERT_EQ(game_state.ui.overlay_stack, std::vector<OverlayId>{OVERLAY_CARD_OFFER});
    run_frames(settle_frames() + 30);
    const Rect first = offered_card(0);
    click(first.x + first.w / 2, first.y + first.h / 2);  // one frame runs after it
    ASSERT_TRUE(game_state.ui.overlay_stack.empty());
    ASSERT_EQ(game_state.gold, 9);
    ASSERT_EQ(card_draw_price(next_card_draw_number()), 14);
    EXPECT_EQ(shown_onboarding_message(), nullptr);
    const Screenshot back = screenshot("no-stale-draw-tip");
    ASSERT_EQ(queue(tip_context_cards_view).size(), 1u);  // it waits, unseen
    expect_nothing_drawn_of(drawing, back, frame_without_tips_of(tip_context_cards_view));

    // It stays away, and unrolls once when the gold is back for the settle time.
    int unroll_starts = 0;
    double last_elapsed = 0;  // a start is an age that begins again from 0
    for (int i = 0; i < 30 + settle_frames() + 40; ++i) {
        if (i == 30) {
            EXPECT_EQ(shown_onboarding_message(), nullptr);
            game_state.gold = 14;
        }
        run_frames(1);
        const OnboardingMessage* m = shown_onboarding_message();
        const double elapsed = m ? m->elapsed : 0;
        if (elapsed > 0 && (last_elapsed == 0 || elapsed < last_elapsed)) ++unroll_starts;
        last_elapsed = elapsed;
    }
    EXPECT_EQ(unroll_starts, 1);
    EXPECT_EQ(shown_key(), "tip-drawing");
    screenshot("draw-tip-back-with-gold");
}

// The tip table's row of `key`.
int32_t tip_row(const std::string& key) {
    for (int32_t row = 0; row < tip_definition_count; ++row)
        if (game_content.tip_definitions[size_t(row)].key == key) return row;
    ADD_FAILURE() << "no tip " << key;
    return 0;
}

// A new game with the tips on, the portal bought, in the cards view, every
// tip but `key`'s already met.
bool start_cards_view_with_only_tip(const std::string& key_of_tip) {
    if (!start_game_with_tips()) return false;
    const int32_t row = tip_row(key_of_tip);
    for (int32_t other = 0; other < tip_definition_count; ++other)
        game_state.ui.tip_shown_flags[other] = other == row ? 0 : 1;
    game_state.gold = 1e6;
    buy_upgrade(0);  // the portal
    key(SDLK_1);
    EXPECT_EQ(game_state.ui.hud_view, hud_view_cards);
    return game_state.ui.hud_view == hud_view_cards;
}

// The virtual point of a camp point.
Vec2 from_camp(float x, float y) { return {x - 480, y - 270}; }

// Holding a unit that does not fit over the formation strip shows the
// power-cap warning, and with it the warband-power tip. A save that has seen
// the warning but not the tip (one from before the tip could show) continues
// with the tip earned.
TEST(TipsPlayed, TheWarbandPowerTipFollowsThePowerCapWarningAndASaveAndAContinue) {
    ASSERT_TRUE(start_cards_view_with_only_tip("warband-power"));
    const int32_t row = tip_row("warband-power");
    // The starting unit takes the whole cap; a second one waits beside the strip.
    game_state.player_attributes[attribute_power].value = double(warband_power());
    Card waiting;
    init_card(waiting);
    waiting.kind = UnitOrTotem::unit;
    waiting.definition = 0;
    waiting.placed = true;  // standing in the camp, out of the formation
    waiting.camp_position[0] = 450;
    waiting.camp_position[1] = 300;
    spawn_camp_unit(add_warband_card(game_state.warband, waiting));
    move_to(-300, 200);
    run_frames(30);
    EXPECT_EQ(shown_key(), "");
    EXPECT_FALSE(game_state.warband_power_seen);

    const Vec2 unit = from_camp(450, 300), strip = from_camp(640, 320);
    move_to(unit.x, unit.y);
    press();
    move_to(strip.x, strip.y);
    run_frames(20);
    EXPECT_TRUE(game_state.warband_power_seen);
    screenshot("power-cap-warning");
    release();
    move_to(-300, 200);
    run_frames(40);
    EXPECT_EQ(shown_key(), "tip-warband-power");
    EXPECT_EQ(game_state.ui.tip_shown_flags[row], 1);
    screenshot("warband-power-tip");

    game_state.ui.tip_shown_flags[row] = 0;
    save_current_game();
    continue_game_on_slot(0);
    EXPECT_TRUE(game_state.warband_power_seen);
    key(SDLK_1);
    ASSERT_EQ(game_state.ui.hud_view, hud_view_cards);
    move_to(-300, 200);
    run_frames(40);
    EXPECT_EQ(shown_key(), "tip-warband-power");
    screenshot("warband-power-tip-after-continue");
}

// A camp unit selected and let go again and again, quicker than the settle
// time, leaves the move-unit parchment unrolled throughout: it unrolls once
// (one sound); let go for good, it rolls up.
TEST(TipsPlayed, AUnitSelectedAndLetGoQuicklyLeavesOneParchmentUnrolled) {
    ASSERT_TRUE(start_cards_view_with_only_tip("move-unit"));
    ASSERT_FALSE(game_state.camp_units.empty());
    const Unit& unit = game_state.camp_units.begin()->second;
    const Vec2 at = from_camp(unit.x, unit.y), away{at.x, at.y - 80};
    int unroll_starts = 0;
    double last_elapsed = 0, least_unrolled = 1;
    // Looks at the shown parchment after each input and frame: a start is an
    // age that begins again from 0.
    auto look = [&] {
        const OnboardingMessage* m = shown_onboarding_message();
        const double elapsed = m ? m->elapsed : 0;
        if (elapsed > 0 && (last_elapsed == 0 || elapsed < last_elapsed)) ++unroll_starts;
        if (m && elapsed > 0.6) least_unrolled = std::min(least_unrolled, double(onboarding_unroll(elapsed, m->lifetime)));
        if (unroll_starts > 0 && !m) least_unrolled = 0;
        last_elapsed = elapsed;
    };
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            run_frames(1);
            look();
        }
    };
    click(at.x, at.y);
    look();
    EXPECT_TRUE(unit.selected);
    frames(40);
    ASSERT_EQ(shown_key(), "tip-move-unit");
    for (int i = 0; i < 6; ++i) {  // six times in about 4 s
        click(away.x, away.y);
        look();
        EXPECT_FALSE(unit.selected);
        frames(15);
        if (i == 0) screenshot("move-unit-tip-while-let-go");
        click(at.x, at.y);
        look();
        EXPECT_TRUE(unit.selected);
        frames(15);
    }
    EXPECT_EQ(unroll_starts, 1);
    EXPECT_EQ(least_unrolled, 1.0);

    click(away.x, away.y);
    frames(settle_frames() + 20);
    EXPECT_EQ(shown_onboarding_message(), nullptr);
    screenshot("move-unit-tip-rolled-up");
}

// Peeking at the battlefield folds the offer's cards away and its tip and
// arrows with them, which come back, as they were, with the cards.
TEST(TipsPlayed, APeekedOfferShowsNeitherItsTipNorItsArrows) {
    ASSERT_TRUE(start_cards_view_with_only_tip("card-power-cost"));
    click(415, -220);  // the first draw
    ASSERT_EQ(game_state.ui.overlay_stack, std::vector<OverlayId>{OVERLAY_CARD_OFFER});
    move_to(-300, 200);
    run_frames(40);
    ASSERT_EQ(shown_key(), "tip-card-power-cost");
    const OnboardingMessage tip = *shown_onboarding_message();
    const Rect text = note_text(tip);
    const Screenshot with_tip = screenshot("offer-with-tip-before-peek");

    click(0, -134);  // "Peek at the battlefield"
    move_to(-300, 200);
    run_frames(20);
    ASSERT_TRUE(game_state.ui.card_offer_peek);
    const double elapsed = shown_onboarding_message()->elapsed;
    run_frames(10);
    EXPECT_EQ(shown_onboarding_message()->elapsed, elapsed);  // hidden, it waits
    const Screenshot peeked = screenshot("peek-without-tip");
    expect_nothing_drawn_of(tip, peeked, frame_without_tips_of(tip_context_card_offer));

    click(0, -134);  // back to the offer
    move_to(-300, 200);
    run_frames(30);
    ASSERT_FALSE(game_state.ui.card_offer_peek);
    ASSERT_EQ(shown_key(), "tip-card-power-cost");
    const Screenshot back = screenshot("offer-with-tip-after-peek");
    EXPECT_LT(channel_difference(back, with_tip, text.x, text.y, text.w, text.h), 1);
    EXPECT_GT(channel_difference(back, peeked, text.x, text.y, text.w, text.h), 20);
}

// Every tip with arrows, shown in its own view of a new game at the default
// window, its arrows back at rest mid-bob: each arrow shows where it stands
// (the picture there differs from the frame drawn without the tip), and the
// pictures show what each points at.
TEST(TipsPlayed, EachTipsArrowsShowInItsView) {
    ASSERT_TRUE(start_ui_driver({854, 480}));
    start_new_game_on_slot(0);
    settings_options.disable_tutorial = 1;  // only the tips shown here
    // Each tip's trigger holds, as it does when the tip comes in play: five
    // levels lost in a row with level 4 reached, a fireball thrown, the
    // trials bought and gold for anything.
    game_state.losses_in_row = 5;
    game_state.max_level = 4;
    game_state.fireball_tip_count = 1;
    game_state.upgrade_levels[upgrade_row_unlock_trials] = 1;
    game_state.gold = 1e6;
    game_state.ui.hud_view = hud_view_first_vendor;
    move_to(-300, 200);
    struct Step {
        const char* key;
        std::function<void()> open;  // the view the tip shows in
    };
    const auto vendor_view = [] { game_state.ui.hud_view = hud_view_first_vendor; };
    const Step steps[] = {
        {"fireball", vendor_view},
        {"buy-portal", vendor_view},  // before the portal is bought
        {"upgrades", vendor_view},
        {"farming", vendor_view},
        {"portal", [] { buy_upgrade(0); }},
        {"drawing", [] { key(SDLK_1); }},
        {"trials", [] { game_state.ui.hud_view = hud_view_prestige; }},
        {"card-power-cost",
         [] {
             game_state.ui.hud_view = hud_view_cards;
             open_first_offer();
             move_to(-300, 200);
             run_frames(40);  // the cards dealt in
         }},
    };
    for (const Step& step : steps) {
        for (auto& q : game_state.ui.onboarding_queues) q.clear();
        step.open();
        const TipDefinition& tip = game_content.tip_definitions[size_t(tip_row(step.key))];
        ASSERT_EQ(current_onboarding_context(), tip.context) << step.key;
        show_tip(tip_row(step.key));
        // The bob is sin(16 t) of the tip's age t: back at rest at t = pi / 4,
        // when the parchment has long unrolled.
        ASSERT_GE(run_until([] { return shown_onboarding_message()->elapsed >= std::numbers::pi / 4 - 1.0 / 120; },
                            60),
                  0);
        const Screenshot shot = screenshot(std::string("tip-arrows-") + step.key);
        const Screenshot bare = frame_without_tips_of(tip.context);
        for (const TipPointer& a : tip.pointers)
            EXPECT_GT(channel_difference(shot, bare, a.x - 3, a.y - 3, 6, 6), 20) << step.key << " at " << a.x << ", " << a.y;
    }
}

}  // namespace
