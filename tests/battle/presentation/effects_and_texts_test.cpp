// Floating combat texts, the named effect spawners and the status tint.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/presentation/floating_texts.h"
#include "battle/presentation/named_effects.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/random.h"
#include "state/game_state.h"

namespace {

// Besides game_state, three globals decide whether anything is shown. SetUp() puts them in the
// state where texts and effects are added, and TearDown() clears headless_mode again even if a
// test stopped early at a failed ASSERT.
class EffectsAndTexts : public ::testing::Test {
protected:
    void SetUp() override {
        game_state = GameState{};
        headless_mode = false;
        updates_per_frame = 0;
        last_update_of_frame = true;
    }
    void TearDown() override { headless_mode = false; }
};

// Life and rise are the values spawn_floating_text() gives, so texts added directly move like
// spawned ones.
FloatingText text_at(float x, float y) {
    FloatingText t;
    t.life = 0.6f;
    t.rise = 20;
    t.x = x;
    t.y = y;
    return t;
}

// The expected lifts fit 18 x (1 - |dx| / 40): 18 at the same x, 9 at 20 px to either side and 0
// at 40 px. The older text is the one lifted, so the check reads index 0.
TEST_F(EffectsAndTexts, ANewTextBelowOrBesideLiftsOlderOnesByItsDistance) {
    struct Case {
        float dx, dy, push;
    };
    // Same x lifts 18, 20 px aside 9, 40 px aside nothing; above the older
    // text's shown height nothing.
    for (Case c : {Case{0, 0, 18}, Case{0, -5, 18}, Case{20, 0, 9}, Case{-20, 0, 9}, Case{40, 0, 0}, Case{0, 1, 0}}) {
        game_state.floating_texts.clear();
        add_floating_text(text_at(100, 50));
        add_floating_text(text_at(100 + c.dx, 50 + c.dy));
        ASSERT_EQ(game_state.floating_texts.size(), 2u);
        EXPECT_FLOAT_EQ(game_state.floating_texts[0].push, c.push) << c.dx << " " << c.dy;
    }
    // An older text that has risen half its life stands at 50 + 20 x 0.71.
    game_state.floating_texts = {text_at(100, 50)};
    game_state.floating_texts[0].age = 0.3f;
    // The older text is shown at about 64.14, so a new one at 64 is still below it and lifts it,
    // while one at 64.5 is above and does not. Its starting y of 50 would give no lift in either
    // case.
    add_floating_text(text_at(100, 64));
    EXPECT_GT(game_state.floating_texts[0].push, 0);
    game_state.floating_texts = {text_at(100, 50)};
    game_state.floating_texts[0].age = 0.3f;
    add_floating_text(text_at(100, 64.5f));
    EXPECT_EQ(game_state.floating_texts[0].push, 0);
}

TEST_F(EffectsAndTexts, TextsAreOnlyAddedWhenTheyCanBeSeen) {
    headless_mode = true;
    spawn_floating_text(5, 0, 0, 12, NumberStyle::plain);
    EXPECT_TRUE(game_state.floating_texts.empty());
    headless_mode = false;
    // When several updates run for one shown frame, a text from any but the last is dropped.
    updates_per_frame = 4;
    last_update_of_frame = false;
    spawn_floating_text(5, 0, 0, 12, NumberStyle::plain);
    EXPECT_TRUE(game_state.floating_texts.empty());
    // updates_per_frame is still 4 here, so it is the last-update flag alone that lets the text
    // through.
    last_update_of_frame = true;
    spawn_floating_text(5, 0, 0, 12, NumberStyle::plain);
    ASSERT_EQ(game_state.floating_texts.size(), 1u);
    const FloatingText& t = game_state.floating_texts[0];
    EXPECT_EQ(t.kind, FloatingTextKind::number);
    EXPECT_FLOAT_EQ(t.life, 0.6f);
    EXPECT_FLOAT_EQ(t.rise, 20);
    EXPECT_EQ(t.layer_mask, floating_text_battlefield);
}

TEST_F(EffectsAndTexts, EachKindShowsItsStringColourSizeAndFace) {
    FloatingText t = text_at(0, 0);
    t.amount = 12;
    t.variant = NumberStyle::critical;
    // The look is worked out from the text's current fields at each call, so the test can change
    // one text step by step. Colours come back as 0 to 1, hence the factor 255.
    FloatingTextLook look = floating_text_look(t);
    EXPECT_EQ(look.text, "12!");
    EXPECT_NEAR(look.r * 255, 246, 1e-3);
    EXPECT_NEAR(look.g * 255, 32, 1e-3);
    EXPECT_NEAR(look.b * 255, 16, 1e-3);
    EXPECT_EQ(look.size, 22);
    EXPECT_EQ(look.slot, 1);
    t.amount = 5;
    t.variant = NumberStyle::healing;
    EXPECT_EQ(floating_text_look(t).text, "+5");
    EXPECT_EQ(floating_text_look(t).slot, 0);
    t.variant = NumberStyle::plain;
    t.amount = 12.5;
    EXPECT_EQ(floating_text_look(t).text, "12.5");
    t.amount = 1500;
    const std::string short_form = floating_text_look(t).text;
    EXPECT_EQ(short_form.substr(0, 3), "1.5");
    EXPECT_GT(short_form.size(), 3u);  // the thousands suffix
    t.kind = FloatingTextKind::gold;
    // The variant is still plain, so the plus sign comes from the gold kind and not from a number
    // style.
    t.amount = 7;
    EXPECT_EQ(floating_text_look(t).text, "+7");
    t.kind = FloatingTextKind::text;
    t.text = "z";
    EXPECT_EQ(floating_text_look(t).text, "z");

    // Fully there at first; at half its life a = 0.71 and risen 0.71 x rise.
    t = text_at(0, 100);
    EXPECT_FLOAT_EQ(floating_text_look(t).alpha, 1);
    t.age = 0.3f;
    EXPECT_NEAR(floating_text_look(t).alpha, 0.7071f, 1e-3);
    EXPECT_NEAR(floating_text_look(t).y, 100 + 20 * 0.7071f, 1e-3);
    t.age = 0.6f;
    EXPECT_FLOAT_EQ(floating_text_look(t).alpha, 0);
}

TEST_F(EffectsAndTexts, HeadlessSpawnersAddNothingButTakeTheirDraws) {
    headless_mode = true;
    const uint32_t before = game_rng_state;
    spawn_heal_effect({10, 10}, {1, 1, 1, 1}, true);
    // The random state must move on in the same way with or without a display, or a headless run
    // would part from a shown one. The call with true takes one draw; the call with false takes
    // none, so the state stays at the same value.
    EXPECT_EQ(game_rng_state, rng_step(before));
    spawn_heal_effect({10, 10}, {1, 1, 1, 1}, false);
    EXPECT_EQ(game_rng_state, rng_step(before));
    spawn_implosion_effect({0, 0}, 148, 151);
    spawn_result_banner(true, false);
    EXPECT_TRUE(game_state.battle_effects.instances.empty());
    EXPECT_TRUE(game_state.battle_effects.emitters.empty());
}

TEST_F(EffectsAndTexts, ALineStopsEightPixelsShortOfItsTarget) {
    EffectSystem list;
    struct Case {
        Vec2 target;
        float angle, length;
    };
    // Far: the line points at the target. Nearer than 8 px: the end falls
    // behind the start and the line turns away. On the start: no length.
    for (Case c : {Case{{100, 0}, 0, 92}, Case{{5, 0}, 3.14159265f, 3}, Case{{0, 0}, 0, 0}}) {
        list.instances.clear();
        spawn_line_effect(list, {0, 0}, 0, {0, 0}, "vfx-heal-beam-action", c.target, {1, 0, 0, 1});
        ASSERT_EQ(list.instances.size(), 1u);
        const EffectInstance& line = list.instances[0];
        // Half a turn may come back as pi or -pi, which are the same direction, so the sign is
        // dropped. For the target at 5 the length is 5 - 8 = -3, drawn as 3 px turned round.
        EXPECT_NEAR(std::abs(line.rotation_curve.base.value), c.angle, 1e-4) << c.target.x;
        EXPECT_NEAR(line.stretch_length, c.length, 1e-4) << c.target.x;
        EXPECT_EQ(line.colour.base.value.r, 1);
        EXPECT_EQ(line.colour.base.value.g, 0);
    }
    // The offset is turned by angle - pi/2: facing up, (10, 0) puts the start 10 px to the right.
    list.instances.clear();
    // The angle pi/2 turns the offset by 0, so (10, 0) is used as it is.
    spawn_line_effect(list, {0, 0}, 3.14159265f / 2, {10, 0}, "vfx-heal-beam-action", {10, 100}, {1, 1, 1, 1});
    ASSERT_EQ(list.instances.size(), 1u);
    EXPECT_NEAR(list.instances[0].position.x, 10, 1e-3);
}

TEST_F(EffectsAndTexts, ResultBannersLastAndSetTheirTimers) {
    struct Case {
        bool won, pending;
        double life;
        float banner_timer, retry_timer;
        bool loops;
    };
    // A win with something pending lasts 3 s and starts no timer; otherwise the banner's life goes
    // into the timer for its result, 2 s for a win and 1.5 s for a loss.
    for (Case c : {Case{true, true, 3, 0, 0, false}, Case{true, false, 2, 2, 0, false}, Case{false, false, 1.5, 0, 1.5f, true}}) {
        game_state = GameState{};
        spawn_result_banner(c.won, c.pending);
        ASSERT_EQ(game_state.battle_effects.instances.size(), 1u);
        const EffectInstance& banner = game_state.battle_effects.instances[0];
        EXPECT_DOUBLE_EQ(banner.lifetime, c.life);
        EXPECT_EQ(banner.loop_animation, c.loops);
        EXPECT_FLOAT_EQ(game_state.banner_timer, c.banner_timer);
        EXPECT_FLOAT_EQ(game_state.retry_banner_timer, c.retry_timer);
        EXPECT_FLOAT_EQ(banner.scale_curve.base.value.x, c.won ? 1.4f : 1.0f);
    }
    // It pops in over 0.3 s and fades over the last 0.15 s.
    EXPECT_FLOAT_EQ(banner_pop_in(0, 2), 0);
    // The first argument is the fraction of life passed and the second the life in seconds: 0.15 x
    // 2 s = 0.3 s, the end of the pop-in. The fade of such a banner starts at 1.85 s, a fraction
    // of 0.925.
    EXPECT_FLOAT_EQ(banner_pop_in(0.15f, 2), 1);
    EXPECT_NEAR(banner_fade_out(1, 2), 0, 1e-6);
    EXPECT_FLOAT_EQ(banner_fade_out(0.5f, 2), 1);
}

TEST_F(EffectsAndTexts, StatusTintAveragesTheColoursOfWhatAffectsTheUnit) {
    Unit unit;
    Colour tint;
    EXPECT_FALSE(unit_status_tint(unit, tint));
    EXPECT_EQ(tint.r, 1);
    unit.poison_stacks = 1;
    unit.beam_protected = true;
    ASSERT_TRUE(unit_status_tint(unit, tint));
    // Each channel is summed over the active effects and divided by their number times 255, so red
    // is 430 / 510 = 0.843.
    EXPECT_NEAR(tint.r, (175 + 255) / 510.0f, 1e-5);
    EXPECT_NEAR(tint.g, 249 / 510.0f, 1e-5);
    EXPECT_NEAR(tint.b, 178 / 510.0f, 1e-5);
    // Two slowing effects count once; a dead unit keeps only poison and beam.
    StatusEffect slow;
    slow.removal_keys = 1;
    unit.status_effects = {slow, slow};
    ASSERT_TRUE(unit_status_tint(unit, tint));
    // Slowing adds 102 and one to the divisor: 532 / 765 = 0.695. Counting both slows would give
    // 634 / 1020 = 0.622.
    EXPECT_NEAR(tint.r, (175 + 255 + 102) / (3 * 255.0f), 1e-5);
    unit.alive = false;
    ASSERT_TRUE(unit_status_tint(unit, tint));
    EXPECT_NEAR(tint.r, (175 + 255) / 510.0f, 1e-5);
}

TEST_F(EffectsAndTexts, EnvelopesStayWithinZeroAndOne) {
    // A life of 0 would turn a division by it into NaN or infinity, and 0.2 s is shorter than the
    // 0.3 s pop-in. The bound 1.0001 leaves room for the rounding that repeated steps of 0.05
    // build up, so the end of life is still tested.
    for (float life : {0.0f, 0.2f, 1.0f, 7.5f})
        for (float t = 0; t <= 1.0001f; t += 0.05f)
            for (float v : {rune_fade_in(t, life), rune_fade_in_pulse(t, life), fade_pulse_envelope(t, life),
                             banner_pop_in(t, life), banner_fade_out(t, life)}) {
                EXPECT_FALSE(std::isnan(v)) << life << " " << t;
                EXPECT_GE(v, 0) << life << " " << t;
                EXPECT_LE(v, 1.0001f) << life << " " << t;
            }
}

}  // namespace
