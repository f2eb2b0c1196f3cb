/*
 * Drives the chieftain's abilities through update_chieftain_ability on a small hand-made field,
 * then reads health, links, effects and projectiles to see what happened. The fixture builds the
 * ability table after the base setup, and its helpers place units whose plain numbers make damage
 * easy to read off. A cast depends on three values in the shared game_state: the selected ability,
 * the held second shot and a clock that has reached the cooldown. The helper ready sets all three
 * and tick runs one update. Firing returns the clock to 0, so several tests take a zero clock as
 * the sign that an ability acted.
 */
#include "abilities/chieftain_abilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "unit_behaviour_fixture.h"
#include "abilities/damage_links.h"
#include "battle/combat/projectiles.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/status_effects.h"

namespace {

// Each number is both the value of game_state.chieftain.ability and the index into
// game_content.chieftain_abilities, so these have to follow the order of that table.
constexpr int32_t gruk = 0, serpent = 1, narg = 2, shaka = 3, brun = 4, tarkar = 5, kril = 6, stalak = 7,
                  arghan = 8;

bool has_effect(const Unit& unit, uint32_t code) {
    return std::any_of(unit.status_effects.begin(), unit.status_effects.end(),
                       [&](const StatusEffect& e) { return e.code == code; });
}

struct ChieftainAbilities : BattleTest {
    void SetUp() override {
        BattleTest::SetUp();
        build_chieftain_abilities();
    }
    // With the damage multiplier at 1 a hit takes exactly its own amount, so a drop in health is
    // the damage dealt. Current and maximum health are set together, because heals that go by a
    // share of the maximum need a known 1000 as well.
    Unit& sturdy(uint32_t definition, float x, float y, double damage) {
        Unit& unit = add_unit(definition, x, y);
        unit.attributes[attribute_damage_taken_multiplier].value = 1;
        unit.attributes[attribute_damage].value = damage;
        unit.health = unit.attributes[attribute_health].value = 1000;
        return unit;
    }
    // He deals 20 while the units below deal 10, so an expected number also shows whose damage an
    // ability goes by.
    Unit& chieftain_at(float x, float y = 0) { return sturdy(definition_of_kind(unit_kind_chieftain), x, y, 20); }
    Unit& enemy_at(float x, float y = 0) { return sturdy(enemy_melee(), x, y, 10); }
    Unit& ally_at(float x, float y = 0) { return sturdy(player_melee(), x, y, 10); }

    // The ability selected, the input held and the cooldown run out.
    static void ready(int32_t ability) {
        game_state.chieftain.ability = ability;
        game_state.secondary_shot_held = 1;
        // 100 is well past the longest cooldown in the table test, 8 s, so even a tick of no
        // length can fire.
        game_state.chieftain_ability_clock = 100;
    }
    // A dt of 0 asks only whether the ability fires now; no time is added to the clock or to
    // poison.
    static void tick(double dt = 0.1) { update_chieftain_ability(dt); }
    static float& clock() { return game_state.chieftain_ability_clock; }
};

TEST_F(ChieftainAbilities, TheTableHoldsCooldownsAndDescriptionValues) {
    struct Case {
        int32_t ability;
        float cooldown;
        const char* key;
        const char* text;  // null: the ability has no such value
    };
    const Case cases[] = {
        {gruk, 1.0f, "value1", "50%"}, {gruk, 1.0f, "value2", "180"},    {gruk, 1.0f, "value3", "1%"},
        {shaka, 0.5f, "value2", "0.5"}, {tarkar, 5.0f, "value3", "30%"}, {stalak, 8.0f, "value2", "60"},
        {arghan, 6.0f, "value2", "6"},  {arghan, 6.0f, "value3", nullptr}, {kril, 5.0f, "value1", "5"},
    };
    for (const Case& c : cases) {
        const ChieftainAbilityDef& ability = game_content.chieftain_abilities[size_t(c.ability)];
        EXPECT_EQ(ability.cooldown, c.cooldown) << c.ability;
        const auto found = ability.placeholders.find(c.key);
        // A null text means the key has to be absent. The continue is needed, since found is then
        // the end iterator and the call further down would dereference it.
        if (!c.text) {
            EXPECT_EQ(found, ability.placeholders.end()) << c.ability << " " << c.key;
            continue;
        }
        ASSERT_NE(found, ability.placeholders.end()) << c.ability << " " << c.key;
        std::string text;
        // A placeholder is a callable that writes its value into the string; the ones listed here
        // manage with a null second argument.
        found->second(text, nullptr);
        EXPECT_EQ(text, c.text) << c.ability << " " << c.key;
    }
}

TEST_F(ChieftainAbilities, TheSacrificeFiresOnceAtTheFirstTickTheChieftainActsAndKillsHim) {
    Unit& chieftain = chieftain_at(0);
    // The blast deals what he has suffered so far, here 40, so the near enemy goes from 1000 to
    // 960.
    chieftain.damage_taken_total = 40;
    chieftain.entering = true;
    Unit& near = enemy_at(150);
    Unit& far = enemy_at(400);
    game_state.chieftain.ability = shaka;
    game_state.secondary_shot_held = 1;
    // A fresh state's clock starts full, but a chieftain walking in does not act.
    ASSERT_EQ(clock(), FLT_MAX);
    tick();
    EXPECT_FALSE(is_chieftain_alive());
    EXPECT_EQ(near.health, 1000);

    // This flag is the one thing that changes between the two ticks. The full clock was not spent
    // while he walked in, so the next tick fires at once.
    chieftain.entering = false;
    EXPECT_TRUE(is_chieftain_alive());
    tick();
    EXPECT_EQ(near.health, 960);
    EXPECT_EQ(far.health, 1000);
    EXPECT_FALSE(chieftain.alive);
    EXPECT_FALSE(is_chieftain_alive());
    // Twenty ticks of 0.1 s are 2 s, four of shaka's 0.5 s cooldowns, so a second blast from the
    // dead chieftain would show in the enemy's health.
    for (int i = 0; i < 20; ++i) tick();
    EXPECT_EQ(near.health, 960);
}

TEST_F(ChieftainAbilities, RepeatedStrikesOnOneEnemyGrowByHalfItsDamage) {
    Unit& chieftain = chieftain_at(0);
    // He starts below his maximum so the healing has room: three strikes at 10 each.
    chieftain.health = 500;
    Unit& enemy = enemy_at(120);
    Unit& outside = enemy_at(300);
    Unit& friend_unit = ally_at(60);
    ready(gruk);
    // Strike n takes n x 5, where 5 is half of the enemy's own damage of 10. The count is kept on
    // the enemy, in gruk_strike_count.
    double taken[3];
    for (double& t : taken) {
        const double before = enemy.health;
        // A clock exactly at the cooldown counts as run out. It is set anew for each strike, since
        // firing puts it back to 0 and tick(0) adds nothing.
        clock() = 1.0f;
        tick(0);
        t = before - enemy.health;
    }
    EXPECT_EQ(taken[0], 5);
    EXPECT_EQ(taken[1], 10);
    EXPECT_EQ(taken[2], 15);
    EXPECT_EQ(outside.health, 1000);
    EXPECT_EQ(friend_unit.health, 1000);
    EXPECT_EQ(chieftain.health, 530);  // 1 % of his 1000 a strike
    // Within the cooldown nothing more happens.
    tick(0.5);
    // The last strike left the clock at 0, and 0.5 s is only half of gruk's cooldown.
    EXPECT_EQ(enemy.gruk_strike_count, 3);
}

// The held second shot fires only where its press would take: a vendor's
// view with nothing over it. Held through the portal or the prestige view it
// waits, and fires again back in a vendor's view.
TEST_F(ChieftainAbilities, TheHeldSecondShotFiresOnlyInAVendorsViewWithNothingOverIt) {
    chieftain_at(0);
    Unit& enemy = enemy_at(100);
    const struct {
        const char* what;
        int32_t view;
        std::vector<OverlayId> overlays;
        bool fires;
    } cases[] = {
        {"the first vendor's view", hud_view_first_vendor, {}, true},
        {"the last vendor's view", hud_view_last_vendor, {}, true},
        {"the prestige view", hud_view_prestige, {}, false},
        {"the portal", hud_view_cards, {}, false},
        {"the trials window over a vendor's view", hud_view_first_vendor, {OVERLAY_TRIALS}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ready(gruk);
        game_state.ui.hud_view = c.view;
        game_state.ui.overlay_stack = c.overlays;
        const double before = enemy.health;
        tick(0);
        EXPECT_EQ(enemy.health < before, c.fires);
        // A shot that waits must not use up the cooldown either: the clock keeps the 100 from
        // ready, so the shot can go as soon as the view allows it.
        EXPECT_EQ(clock() == 0, c.fires);
    }
    game_state.ui.overlay_stack.clear();
    game_state.ui.hud_view = hud_view_first_vendor;
}

TEST_F(ChieftainAbilities, OnlyTheFirstChieftainActs) {
    chieftain_at(0);
    // Each chieftain has an enemy 100 px from him, a distance gruk reaches, so distance cannot be
    // what spares the second enemy.
    chieftain_at(2000);
    Unit& first_target = enemy_at(100);
    Unit& second_target = enemy_at(2100);
    ready(gruk);
    for (int i = 0; i < 5; ++i) {
        clock() = 1;
        tick(0);
    }
    EXPECT_LT(first_target.health, 1000);
    EXPECT_EQ(second_target.health, 1000);
}

TEST_F(ChieftainAbilities, PoisonHurtsOncePerSecondByItsStacksAndTheCloudAddsAStackWhereItLands) {
    const Unit& chieftain = chieftain_at(0);
    Unit& poisoned = enemy_at(300);
    poisoned.poison_stacks = 3;
    poisoned.poison_timer = 0;
    Unit& clean = enemy_at(500);
    game_state.chieftain.ability = serpent;
    // Poison runs without the input. With nothing held no cloud lands, so the stacks stay at 3
    // during the count.
    game_state.secondary_shot_held = 0;
    std::vector<double> drops;
    // 25 ticks of 0.1 s make 2.5 s, which holds the hurts at 1 s and 2 s and ends well before a
    // third. Only ticks that change health are recorded, so the vector checks their number as well
    // as their size.
    for (int i = 0; i < 25; ++i) {
        const double before = poisoned.health;
        tick(0.1);
        if (poisoned.health != before) drops.push_back(before - poisoned.health);
    }
    EXPECT_EQ(drops, (std::vector<double>{30, 30}));  // 0.5 x 20 x 3 at 1 s and 2 s
    EXPECT_EQ(clean.health, 1000);

    // The cloud lands at the cursor: the enemy there gains a stack, one
    // 100 px away keeps its own.
    const Vec2 cursor = world_to_screen();
    Unit& under = enemy_at(cursor.x, cursor.y);
    Unit& beside = enemy_at(cursor.x + 100, cursor.y);
    beside.poison_stacks = 2;
    ready(serpent);
    tick(0);
    EXPECT_EQ(under.poison_stacks, 1);
    EXPECT_EQ(beside.poison_stacks, 2);
    EXPECT_EQ(clock(), 0);
    EXPECT_EQ(chieftain.health, 1000);
}

// Abilities that need a selected unit do nothing and keep the clock without a suitable one.
TEST_F(ChieftainAbilities, UnitAbilitiesNeedASuitableSelectedUnit) {
    const Unit& chieftain = chieftain_at(0);
    // The y of 40 sets this ally apart from the units at 0, so a move that changed y along with x
    // would be noticed.
    Unit& ally = ally_at(-200, 40);
    ally.health = 100;
    Unit& dead_ally = ally_at(-300);
    dead_ally.alive = false;
    Unit& enemy = enemy_at(200);
    struct Case {
        int32_t ability;
        int64_t selected;
        bool acts;
    };
    // The cases share one field and run in order. The refusals come first and must leave the ally
    // untouched; then narg and kril act on it, and the last case relies on the binding the one
    // before it made.
    const Case cases[] = {
        {narg, 0, false},         {narg, dead_ally.id, false}, {narg, enemy.id, false},
        {kril, chieftain.id, false}, {kril, enemy.id, false},  {arghan, ally.id, false},
        {narg, ally.id, true},    {kril, ally.id, true},       {kril, ally.id, false},  // already bound
    };
    for (const Case& c : cases) {
        ready(c.ability);
        game_state.ui.selected_unit_id = c.selected;
        tick(0);
        EXPECT_EQ(clock() == 0, c.acts) << c.ability << " on " << c.selected;
    }
    // Narg sent the ally to the front edge of the level's field and healed it.
    EXPECT_FLOAT_EQ(ally.x, level_slot_x(slot_level()) + game_state.front_scroll.offset + 60);
    EXPECT_FLOAT_EQ(ally.y, 40);
    // One narg cast healed 300, from 100 to 400; the refused casts before it added nothing.
    EXPECT_EQ(ally.health, 400);
    EXPECT_EQ(game_state.chieftain_bound_units, std::vector<int64_t>{ally.id});
    EXPECT_TRUE(ally.invulnerable);
}

TEST_F(ChieftainAbilities, LinksChainTheSelectedEnemyToItsNearestNeighboursOnce) {
    chieftain_at(0);
    // An enemy without a neighbour offers no pair to link, so the list stays empty.
    Unit& lone = enemy_at(100);
    ready(arghan);
    game_state.ui.selected_unit_id = lone.id;
    tick(0);
    EXPECT_TRUE(game_state.damage_links.empty());

    // Five in a row, far from the lone one, picked out of order.
    game_state.battle_units.erase(lone.id);
    const float xs[5] = {900, 700, 860, 820, 740};
    int64_t ids[5];
    for (int i = 0; i < 5; ++i) ids[i] = enemy_at(xs[i]).id;
    // The second cast finds the same chain and must not add its pairs again, so the size stays 4
    // and does not become 8.
    for (int cast = 0; cast < 2; ++cast) {
        ready(arghan);
        game_state.ui.selected_unit_id = ids[0];
        tick(0);
    }
    // 900 -> 860 -> 820 -> 740 -> 700
    const std::pair<int64_t, int64_t> expected[4] = {{ids[0], ids[2]}, {ids[2], ids[3]}, {ids[3], ids[4]},
                                                     {ids[4], ids[1]}};
    ASSERT_EQ(game_state.damage_links.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // A link has no direction and stores the smaller id first. Taking min and max here lets
        // the expected list stay in chain order, where a step may lead back to an enemy created
        // earlier, as 740 to 700 does.
        EXPECT_EQ(game_state.damage_links[i].first_id, std::min(expected[i].first, expected[i].second));
        EXPECT_EQ(game_state.damage_links[i].second_id, std::max(expected[i].first, expected[i].second));
    }
}

TEST_F(ChieftainAbilities, TauntSacrificeAndJavelinActAroundTheChieftain) {
    Unit& chieftain = chieftain_at(0);
    Unit& enemy = enemy_at(120);
    Unit& ally = ally_at(-100);
    ally.health = 500;
    Unit& far_ally = ally_at(-300);
    far_ally.health = 500;

    ready(tarkar);
    tick(0);
    EXPECT_EQ(enemy.forced_target_id, chieftain.id);
    EXPECT_EQ(enemy.forced_target_timer, 5.0f);
    EXPECT_TRUE(has_effect(chieftain, effect_chieftain_mark));

    // Brun hurts the chieftain by his own damage and heals allies near him by it.
    chieftain.status_effects.clear();
    ready(brun);
    tick(0);
    // His damage of 20 is both the cost and the heal: 1000 - 20 for him, 500 + 20 for the ally 100
    // px away. The ally at 300 px is out of reach, and the enemy, though near, is left alone.
    EXPECT_EQ(chieftain.health, 980);
    EXPECT_EQ(ally.health, 520);
    EXPECT_EQ(far_ally.health, 500);
    EXPECT_EQ(enemy.health, 1000);

    const Vec2 cursor = world_to_screen();
    ready(stalak);
    tick(0);
    ASSERT_EQ(game_state.projectiles.size(), 1u);
    const Projectile& javelin = game_state.projectiles[0];
    // Dividing the offset by d gives a direction of length 1, so the target lies 280 px out
    // however far the cursor is. At d = 0 that division would give NaN, which is why both checks
    // below test d first.
    const float dx = cursor.x - chieftain.x, dy = cursor.y - chieftain.y, d = std::hypot(dx, dy);
    // 280 px toward the cursor; where the cursor stands on him, no farther than his feet.
    EXPECT_NEAR(javelin.target_point[0], chieftain.x + (d > 0 ? 280 * dx / d : 0), 1e-3);
    EXPECT_NEAR(javelin.target_point[1], chieftain.y + (d > 0 ? 280 * dy / d : 0), 1e-3);
    EXPECT_EQ(javelin.speed, 300);
    EXPECT_TRUE(javelin.pierce && javelin.freezing);
    EXPECT_EQ(javelin.hit.attacker_id, chieftain.id);
}

}  // namespace
