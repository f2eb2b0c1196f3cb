/*
 * Checks that damage from a primary hit travels along the pairwise links between units, and that
 * links glow, fade and get dropped. SetUp builds one chain in the shared game_state, the tests
 * strike it through hit() and read the damage back through lost(), and update_damage_links moves
 * the links on in time.
 */
#include "abilities/damage_links.h"

#include <gtest/gtest.h>

#include "unit_behaviour_fixture.h"
#include "battle/combat/hits.h"

namespace {

struct DamageLinks : BattleTest {
    Unit& enemy_at(float x) {
        Unit& unit = add_unit(enemy_melee(), x, 0);
        // A multiplier of 1 and a health of 1000 make the health lost equal to the damage given,
        // which lost() relies on.
        unit.attributes[attribute_damage_taken_multiplier].value = 1;
        unit.health = unit.attributes[attribute_health].value = 1000;
        return unit;
    }
    // Three enemies linked A-B and B-C.
    void SetUp() override {
        BattleTest::SetUp();
        a = enemy_at(0).id;
        b = enemy_at(100).id;
        c = enemy_at(200).id;
        add_damage_link(b, a);
        add_damage_link(b, c);
    }
    int64_t a = 0, b = 0, c = 0;
    void hit(int64_t id, double damage, bool primary) {
        apply_hit_to_unit(unit(id), {.damage = damage, .primary = primary});
    }
    double lost(int64_t id) { return 1000 - unit(id).health; }
};

TEST_F(DamageLinks, APrimaryHitReachesTheWholeChainOnceAndLightsEveryLink) {
    // Adding a pair again, either way round, or a unit to itself adds nothing.
    add_damage_link(a, b);
    add_damage_link(c, c);
    ASSERT_EQ(game_state.damage_links.size(), 2u);
    EXPECT_EQ(game_state.damage_links[0].first_id, a);
    EXPECT_EQ(game_state.damage_links[0].second_id, b);

    hit(a, 10, true);
    EXPECT_EQ(lost(a), 10);
    EXPECT_EQ(lost(b), 10);
    EXPECT_EQ(lost(c), 10);
    for (const DamageLink& link : game_state.damage_links) EXPECT_EQ(link.glow, 0.5f);

    // From the other end, each partner again once, with its own multiplier.
    unit(a).attributes[attribute_damage_taken_multiplier].value = 2;
    hit(c, 10, true);
    // 10 from the first hit plus 10 x 2 from this one; the doubling stays with a and does not
    // carry over to b.
    EXPECT_EQ(lost(a), 30);
    EXPECT_EQ(lost(b), 20);
    EXPECT_EQ(lost(c), 20);

    update_damage_links(0.3);
    // The glow fades by one per second: 0.5 - 0.3 = 0.2.
    for (const DamageLink& link : game_state.damage_links) EXPECT_FLOAT_EQ(link.glow, 0.2f);
}

TEST_F(DamageLinks, AHitThatIsNotPrimarySpreadsNothing) {
    hit(b, 10, false);
    EXPECT_EQ(lost(b), 10);
    EXPECT_EQ(lost(a), 0);
    EXPECT_EQ(lost(c), 0);
    for (const DamageLink& link : game_state.damage_links) EXPECT_EQ(link.glow, 0);
}

TEST_F(DamageLinks, ALinkGoesInTheTickAfterOneOfItsUnitsStopsFighting) {
    struct Case {
        const char* what;
        void (*end)(Unit&);
    };
    const Case cases[] = {
        {"died", [](Unit& u) { u.alive = false; }},
        {"dying", [](Unit& u) { u.dying = true; }},
        {"gone", [](Unit& u) { game_state.battle_units.erase(u.id); }},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        game_state.damage_links.clear();
        add_damage_link(a, b);
        add_damage_link(b, c);
        // An update with all three fighting must keep both links, so their loss below can only
        // come from cs.end. Both links hold b, so ending b alone removes both.
        update_damage_links(0.1);
        ASSERT_EQ(game_state.damage_links.size(), 2u);
        // The copy is taken before cs.end, since one case erases the unit; putting it back under
        // the same id lets the next case start with b fighting.
        const Unit saved = unit(b);
        cs.end(unit(b));
        update_damage_links(0.1);
        EXPECT_TRUE(game_state.damage_links.empty());
        game_state.battle_units[b] = saved;
    }
}

}  // namespace
