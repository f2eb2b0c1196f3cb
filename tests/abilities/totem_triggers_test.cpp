/*
 * Sets totems off through hits, deaths, low health and bursts of activations and checks what
 * reaches the event queue, or calls run_totem_effect directly and checks what it does to the
 * units. Many triggers put a TotemEvent in game_state.totem_event_queue, which
 * process_totem_events works through later; others, such as the last stand and the family aura,
 * act on the units at once. Units, queue and activation window live in the shared game_state, so
 * tests with several cases clear what an earlier case would leave in the result.
 */
#include "abilities/totem_triggers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "unit_behaviour_fixture.h"
#include "achievement_store.h"
#include "abilities/totem_events.h"
#include "battle/combat/hits.h"
#include "battle/units/status_effects.h"
#include "content/totem_definitions.h"

namespace {

bool has_effect(const Unit& unit, uint32_t code) {
    return std::any_of(unit.status_effects.begin(), unit.status_effects.end(),
                       [&](const StatusEffect& e) { return e.code == code; });
}

// An effect of that code with no modifiers: it marks the unit and changes none of its values.
StatusEffect bare_effect(uint32_t code) {
    StatusEffect effect;
    effect.code = code;
    return effect;
}

// The real unit and totem tables; units of the four friendly families, enemies
// and totems with a reach of 300 px.
struct TotemTriggers : BattleTest {
    void SetUp() override {
        BattleTest::SetUp();
        build_totem_definitions();
        game_state.player_attributes[attribute_rage_stack_cap].value = 15;
    }

    // Comparing with the whole family value demands each bit of it, where a test for non-zero
    // would accept one. The exclusions leave an ordinary friendly unit.
    static uint32_t row_of_family(uint32_t family) {
        return find_definition([&](const UnitDefinition& d) {
            return (d.tags & family) == family && !(d.tags & (unit_tag_enemy | unit_tag_boss)) && !d.own_behaviour &&
                   d.kind != unit_kind_chieftain;
        });
    }
    Unit& friend_of(uint32_t family, float x = 0, float y = 0) { return sturdy(add_unit(row_of_family(family), x, y)); }
    Unit& enemy(float x = 0, float y = 0) { return sturdy(add_unit(enemy_melee(), x, y)); }
    // Multipliers of 1 let the damage given to hit() reach the health unchanged, and 1000 for both
    // current and maximum health makes shares easy to read: 310 is 31 %.
    static Unit& sturdy(Unit& unit) {
        unit.attributes[attribute_damage_taken_multiplier].value = 1;
        unit.attributes[attribute_critical_damage_multiplier].value = 1;
        unit.attributes[attribute_boss_damage_multiplier].value = 1;
        unit.health = unit.attributes[attribute_health].value = 1000;
        return unit;
    }
    // The default place at x = -400 keeps the totem farther from the origin than its own reach of
    // 300. The lists are rebuilt last, once kind and variant are set, because they hold the placed
    // totems by variant.
    Unit& totem(TotemKind kind, float x = -400, float y = 0) {
        Unit& unit = add_unit(definition_of_kind(unit_kind_totem), x, y, false);
        unit.kind = UnitOrTotem::totem;
        unit.variant = kind;
        unit.attributes[attribute_totem_radius_and_range].value = 300;
        unit.attributes[attribute_totem_cooldown_efficiency].value = 0;
        rebuild_totem_lists();
        return unit;
    }
    static std::vector<TotemKind> queued_kinds() {
        std::vector<TotemKind> kinds;
        for (const TotemEvent& e : game_state.totem_event_queue) kinds.push_back(e.kind);
        return kinds;
    }
    static void hit(Unit& victim, double damage, const Unit& attacker) {
        apply_hit_to_unit(victim,
                          {.damage = damage, .attacker_id = attacker.id, .attacker_card_id = attacker.source_card_id});
    }
    static void kill(Unit& unit, const Unit* killer = nullptr) {
        handle_unit_death(unit, 0, killer ? killer->id : 0, -1);
    }
};

TEST_F(TotemTriggers, EveryFifthHitAFighterTakesOnceTheTotemStands) {
    Unit& fighter = friend_of(family_fighter);
    Unit& attacker = enemy(40);
    for (int i = 0; i < 4; ++i) hit(fighter, 1, attacker);  // before the totem: not counted
    totem(totem_iron_snake);
    std::vector<int> fired_at;
    for (int i = 1; i <= 15; ++i) {
        // Emptied before each hit, so a filled queue means that this very hit fired. Had the four
        // hits before the totem counted, the first entry in fired_at would be 1.
        game_state.totem_event_queue.clear();
        hit(fighter, 2, attacker);
        if (!game_state.totem_event_queue.empty()) fired_at.push_back(i);
    }
    EXPECT_EQ(fired_at, (std::vector<int>{5, 10, 15}));
    const TotemEvent& event = game_state.totem_event_queue.front();
    EXPECT_EQ(event.amount, 2);
    EXPECT_EQ(event.x, fighter.x);
}

TEST_F(TotemTriggers, LowHealthFiresOncePerUnitEvenFromFullHealthToDeath) {
    struct Case {
        uint32_t family;
        TotemKind kind;
    };
    const Case cases[] = {{family_fighter, totem_jade_eagle},
                          {family_machine, totem_iron_bear},
                          {family_creature, totem_bear},
                          {family_spellcaster, totem_jade_snake}};
    for (const Case& c : cases) {
        totem(c.kind);
        Unit& unit = friend_of(c.family, 0, 100.0f * float(c.kind));
        Unit& other = friend_of(c.family, 30, 100.0f * float(c.kind));  // 31 % stays quiet
        other.health = 310;
        game_state.totem_event_queue.clear();
        // No update sees the unit between full health and death, so the trigger has to work on a
        // unit already dead. The three updates below may yield one event: the second look at the
        // same unit adds nothing.
        kill(unit);  // one blow from full health
        unit.health = 0;
        update_unit_totem_triggers(unit, 1 / 60.0);
        update_unit_totem_triggers(other, 1 / 60.0);
        update_unit_totem_triggers(unit, 1 / 60.0);
        EXPECT_EQ(queued_kinds(), std::vector<TotemKind>{c.kind}) << c.kind;
        revive_unit(unit);
        // 1 % of its health would fire for a fresh unit. The queue still holds the one earlier
        // event, so the mark that the unit has fired outlives its revival.
        unit.health = 10;
        update_unit_totem_triggers(unit, 1 / 60.0);
        EXPECT_EQ(game_state.totem_event_queue.size(), 1u) << c.kind << ": fired again after revival";
    }
}

TEST_F(TotemTriggers, DeathsQueueTheKindsOfKillerAndVictimInOrder) {
    for (int32_t kind = 0; kind < totem_kind_count; ++kind)
        if (game_content.totem_definitions[size_t(kind)].enabled) totem(TotemKind(kind));
    Unit& fighter = friend_of(family_fighter, 0, 0);
    Unit& caster = friend_of(family_spellcaster, 0, 50);
    Unit& creature = friend_of(family_creature, 0, 100);
    Unit& machine = friend_of(family_machine, 0, 150);
    friend_of(family_fighter, 0, 200);  // keeps the jackal and the last-ally totems quiet
    struct Case {
        const char* what;
        Unit* killer;
        Unit* dead;
        bool ruptured;
        Unit* enraged;
        std::vector<TotemKind> kinds;
    };
    Unit& e1 = enemy(100, 0);
    Unit& e2 = enemy(100, 50);
    Unit& e3 = enemy(100, 100);
    // The rows build on each other because the dead stay dead. By the last one the fighter, the
    // caster and the machine are gone, so the creature's death leaves just the extra fighter, and
    // the two totems that wait for a single remaining ally join in. The killer in the fourth row
    // fell in the first; its id is still enough.
    const Case cases[] = {
        {"caster kills a ruptured enemy", &caster, &e1, true, nullptr,
         {totem_longtail_fox, totem_silver_idol, totem_golden_idol}},
        {"creature kills an enemy", &creature, &e2, false, nullptr, {totem_scalecarved_totem, totem_jade_drake}},
        {"enraged fighter kills", &fighter, &e3, false, &fighter, {totem_amber_snake}},
        {"enemy kills an enraged fighter", &e1, &fighter, false, &fighter, {totem_crane, totem_ram, totem_wolf}},
        {"a caster dies without killer", nullptr, &caster, false, nullptr, {totem_jade_bear, totem_ancient_idol}},
        {"a machine dies", nullptr, &machine, false, nullptr, {totem_iron_drake}},
        {"a creature dies, one ally is left", nullptr, &creature, false, nullptr,
         {totem_bloodfeather, totem_drake, totem_amber_drake, totem_twilight_catcher}},
    };
    for (const Case& c : cases) {
        game_state.totem_event_queue.clear();
        if (c.ruptured) c.dead->status_effects.push_back(bare_effect(effect_rupture));
        if (c.enraged) c.enraged->enraged = true;
        // Must come before the trigger, which looks at the allies still alive and would otherwise
        // include the dead one.
        c.dead->alive = false;
        trigger_totems_on_death(c.killer ? c.killer->id : 0, *c.dead);
        std::vector<TotemKind> kinds = queued_kinds();
        kinds.erase(std::remove(kinds.begin(), kinds.end(), totem_amethyst_idol), kinds.end());  // activation bursts
        EXPECT_EQ(kinds, c.kinds) << c.what;
    }
    // The enraged fighter's kill marked the dead enemy for triple gold.
    ASSERT_TRUE(has_effect(e3, effect_totem_gold));
    EXPECT_EQ(e3.attributes_dirty, true);
}

TEST_F(TotemTriggers, TheLastFighterAndTheLastAllyFire) {
    totem(totem_jackal);
    totem(totem_twilight_catcher);
    totem(totem_amber_drake);
    Unit& a = friend_of(family_fighter);
    Unit& b = friend_of(family_fighter, 20);
    Unit& raised = friend_of(family_spellcaster, 40);
    // A non-zero attack limit marks a unit as raised. With this one left out, the three deaths
    // leave two allies, then one, then none, and the ally totems fire at exactly one. Counting it
    // would shift their firing to the third death.
    raised.attack_limit = 3;  // raised units are not counted as allies left
    Unit& c = friend_of(family_creature, 60);
    a.alive = false;
    trigger_totems_on_death(0, a);
    EXPECT_TRUE(queued_kinds().empty()) << "a fighter and a creature still stand";
    c.alive = false;
    trigger_totems_on_death(0, c);
    EXPECT_EQ(queued_kinds(), (std::vector<TotemKind>{totem_amber_drake, totem_twilight_catcher}));
    game_state.totem_event_queue.clear();
    b.alive = false;
    trigger_totems_on_death(0, b);
    EXPECT_EQ(queued_kinds(), (std::vector<TotemKind>{totem_jackal})) << "the last fighter; no unraised ally is left";
}

TEST_F(TotemTriggers, TheTwilightTotemRaisesOnceThenAddsAttacks) {
    Unit& t = totem(totem_twilight_catcher);
    Unit& fallen = friend_of(family_fighter);
    Unit& standing = friend_of(family_fighter, 30);
    kill(fallen);
    ASSERT_GT(fallen.despawn_timers.death, 0);
    run_totem_effect(totem_twilight_catcher, t, nullptr, 0, 0, 0);
    EXPECT_TRUE(fallen.alive);
    EXPECT_TRUE(fallen.invulnerable);
    EXPECT_EQ(fallen.attack_limit, 3);
    EXPECT_EQ(standing.attack_limit, 0) << "a living unit that was never raised is left alone";
    // The unit is now alive and already raised, so this run adds three attacks to its limit, 3 + 3
    // = 6, instead of raising it.
    run_totem_effect(totem_twilight_catcher, t, nullptr, 0, 0, 0);
    EXPECT_EQ(fallen.attack_limit, 6);
    fallen.attacks_made = 6;
    fallen.invulnerable = false;
    kill(fallen);
    EXPECT_EQ(fallen.despawn_timers.death, 1.0f) << "a raised unit's body lies 1 s";
    run_totem_effect(totem_twilight_catcher, t, nullptr, 0, 0, 0);
    EXPECT_FALSE(fallen.alive) << "raised once, never again";
}

TEST_F(TotemTriggers, TwoLastStandTotemsHoldAFighterFourSeconds) {
    totem(totem_amber_bear);
    totem(totem_amber_bear);
    Unit& fighter = friend_of(family_fighter);
    Unit& attacker = enemy(40);
    hit(fighter, 5000, attacker);
    ASSERT_TRUE(fighter.last_stand);
    // 120 ticks are 2 s. If the second hit restarted the time, the fighter would last until 6 s;
    // instead it still stands after 239 ticks (3.98 s) and has fallen after 242 (4.03 s). The
    // spare ticks allow for rounding in the summed 1/60.
    for (int i = 0; i < 120; ++i) update_unit_totem_triggers(fighter, 1 / 60.0);
    hit(fighter, 5000, attacker);  // does not restart the time
    for (int i = 0; i < 119; ++i) update_unit_totem_triggers(fighter, 1 / 60.0);
    EXPECT_TRUE(fighter.alive);
    for (int i = 0; i < 3; ++i) update_unit_totem_triggers(fighter, 1 / 60.0);
    EXPECT_FALSE(fighter.alive);
    EXPECT_FALSE(fighter.last_stand);
}

TEST_F(TotemTriggers, TwoEagleTotemsMultiplyAMachinesDamageOnRupturedUnits) {
    totem(totem_iron_eagle);
    totem(totem_iron_eagle);
    Unit& machine = friend_of(family_machine);
    Unit& plain = enemy(50);
    Unit& ruptured = enemy(60);
    ruptured.status_effects.push_back(bare_effect(effect_rupture));
    hit(plain, 10, machine);
    hit(ruptured, 10, machine);
    EXPECT_EQ(1000 - plain.health, 10);
    EXPECT_EQ(1000 - ruptured.health, 35);
    // The hit on the plain enemy shows no activation, or the window would hold more than two.
    EXPECT_EQ(game_state.totem_activation_window.size(), 2u) << "one beam from each totem";
}

TEST_F(TotemTriggers, TheScalecarvedTotemHealsTheMostWoundedOrTheFirstFriend) {
    Unit& t = totem(totem_scalecarved_totem);
    Unit& first = friend_of(family_fighter);
    Unit& second = friend_of(family_creature, 30);
    run_totem_effect(totem_scalecarved_totem, t, nullptr, 100, 0, 0);
    // A heal at full health cannot raise the value, so the count tells who received it.
    EXPECT_EQ(first.heal_count, 1) << "all at full health: the first in id order";
    EXPECT_EQ(second.heal_count, 0);
    // Half its health makes this unit the most wounded, ahead of the lower id. The heal is a tenth
    // of the amount passed in: 100 gives 10.
    second.health = 500;
    run_totem_effect(totem_scalecarved_totem, t, nullptr, 100, 0, 0);
    EXPECT_EQ(second.health, 510);
}

TEST_F(TotemTriggers, ThreeActivationsWithinTwoSecondsQueueTheAmethystOnce) {
    struct Case {
        double times[3];
        bool queued;
    };
    // The limit is inclusive: a span of exactly 2 s counts and one of 2.1 s does not, as the
    // activation at 0 is too old by then.
    const Case cases[] = {{{0.0, 1.0, 2.0}, true}, {{0.0, 1.0, 2.1}, false}};
    for (const Case& c : cases) {
        game_state.amethyst_idol_cooldown = 0;
        game_state.totem_activation_window.clear();
        game_state.totem_event_queue.clear();
        game_state.battle_units.clear();
        const Unit& wolf = totem(totem_wolf);
        totem(totem_amethyst_idol);
        for (double t : c.times) {
            battle_seconds = t;
            show_totem_activation(wolf, 0, 0, totem_activation_hit);
        }
        EXPECT_EQ(queued_kinds() == std::vector<TotemKind>{totem_amethyst_idol}, c.queued) << c.times[2];
    }
    // A burst sets the cooldown: while it runs, more bursts queue nothing.
    game_state.amethyst_idol_cooldown = 0;
    game_state.totem_event_queue.clear();
    battle_seconds = 0;
    const Unit& wolf = game_state.battle_units.begin()->second;
    // Six activations at one moment are enough for two bursts. The first burst sets the cooldown
    // before the second is complete, so one event results.
    for (int i = 0; i < 6; ++i) show_totem_activation(wolf, 0, 0, totem_activation_hit);
    EXPECT_EQ(queued_kinds(), std::vector<TotemKind>{totem_amethyst_idol});
    EXPECT_EQ(game_state.amethyst_idol_cooldown, 5.0f);
}

TEST_F(TotemTriggers, FourActivationsWithinThreeSecondsUnlockTheAchievement) {
    struct Case {
        double fourth;
        bool unlocked;
    };
    AchievementStore store;
    // Three seconds exactly still count and 3.01 s do not. The time comes from
    // achievement_stats.battle_time here, not from battle_seconds, and replacing the stats drops
    // the activations of the row before.
    for (const Case& c : {Case{3.0, true}, Case{3.01, false}}) {
        store.clear();
        game_state.achievement_stats = AchievementBattleStats{};
        const Unit& wolf = totem(totem_wolf);
        for (double t : {0.0, 1.0, 2.0, c.fourth}) {
            game_state.achievement_stats.battle_time = t;
            show_totem_activation(wolf, 0, 0, totem_activation_hit);
        }
        EXPECT_EQ(store.unlocked(), c.unlocked ? std::vector<uint32_t>{25} : std::vector<uint32_t>{}) << c.fourth;
    }
}

TEST_F(TotemTriggers, TheFamilyAuraComesWithTheFourthFamilyAndGoesWithAnyLast) {
    totem(totem_jade_wolf);
    Unit& fighter = friend_of(family_fighter);
    Unit& caster = friend_of(family_spellcaster, 20);
    Unit& creature = friend_of(family_creature, 40);
    update_unit_totem_triggers(fighter, 0);
    EXPECT_FALSE(has_effect(fighter, effect_totem_tfuf));
    Unit& machine = friend_of(family_machine, 60);
    // One unit's update gives the aura to the whole group, so updating the caster alone has to
    // reach the other three. A time step of 0 is enough, since the aura depends on who stands and
    // not on elapsed time.
    update_unit_totem_triggers(caster, 0);
    for (const Unit* unit : {&fighter, &caster, &creature, &machine})
        EXPECT_TRUE(has_effect(*unit, effect_totem_tfuf)) << unit->id;
    update_unit_totem_triggers(caster, 0);
    EXPECT_EQ(std::count_if(fighter.status_effects.begin(), fighter.status_effects.end(),
                            [](const StatusEffect& e) { return e.code == effect_totem_tfuf; }),
              1);
    kill(machine);
    update_unit_totem_triggers(fighter, 0);
    for (const Unit* unit : {&fighter, &caster, &creature})
        EXPECT_FALSE(has_effect(*unit, effect_totem_tfuf)) << unit->id;
}

TEST_F(TotemTriggers, TheBloodstoneChanceLiftsTheProtectionAndRuptures) {
    struct Case {
        bool protected_before;
        uint32_t draw;  // the value the chance roll draws
        bool ruptured;
    };
    const Case cases[] = {{true, 1000, true}, {false, 1000, true}, {true, 0xf0000000u, false}};
    for (const Case& c : cases) {
        Unit& t = totem(totem_bloodstone_snake);
        Unit& target = enemy(50);
        // Protection is both a flag and a status effect. They are set together here, and the last
        // check below wants them to agree whether or not the roll lifts the protection.
        target.beam_protected = c.protected_before;
        if (c.protected_before) add_status_effect(target, bare_effect(effect_protection));
        // Has to come right before the effect, since another draw in between would use up the
        // prepared value. The low 1000 passes the chance roll, and 0xf0000000, near the top of the
        // 32-bit range, fails it.
        game_rng_state = state_before(c.draw);
        run_totem_effect(totem_bloodstone_snake, t, &target, 0, 0, 0);
        EXPECT_EQ(has_effect(target, effect_rupture), c.ruptured);
        EXPECT_EQ(target.beam_protected, c.protected_before && !c.ruptured);
        EXPECT_EQ(has_effect(target, effect_protection), target.beam_protected);
    }
}

TEST_F(TotemTriggers, AreaEffectsReachOnlyWithinTheTotemsRadius) {
    // The cobalt drake: the nearest live juggernaut inside the reach is charged.
    Unit& drake = totem(totem_cobalt_drake);
    const uint32_t juggernaut = definition_of_kind(unit_kind_juggernaut);
    Unit& near = sturdy(add_unit(juggernaut, 100, 0));
    Unit& nearer_but_dead = sturdy(add_unit(juggernaut, 50, 0));
    nearer_but_dead.alive = false;
    Unit& far = sturdy(add_unit(juggernaut, 400, 0));
    // The last two arguments are the point the reach is measured from. The totem stands 500 px
    // from the near juggernaut, yet that one is charged, being 100 px from the origin; at 400 px
    // the far one is outside the 300.
    run_totem_effect(totem_cobalt_drake, drake, nullptr, 0, 0, 0);
    EXPECT_TRUE(has_effect(near, effect_totem_tjcu));
    EXPECT_FALSE(has_effect(nearer_but_dead, effect_totem_tjcu));
    EXPECT_FALSE(has_effect(far, effect_totem_tjcu));

    // The jade snake: the nearest fighter is enraged and the enemies around the
    // point, and only those, take it as their forced target.
    Unit& snake = totem(totem_jade_snake);
    Unit& fighter = friend_of(family_fighter, 0, -30);  // nearer than the juggernauts
    Unit& inside = enemy(0, 250);
    Unit& outside = enemy(0, -350);
    run_totem_effect(totem_jade_snake, snake, nullptr, 0, 0, 0);
    EXPECT_TRUE(has_effect(fighter, effect_rage));
    EXPECT_EQ(inside.forced_target_id, fighter.id);
    EXPECT_EQ(outside.forced_target_id, 0);
}

TEST_F(TotemTriggers, ATotemKillRunsTheDeathTriggersNowAndTheirEventsLater) {
    totem(totem_drake);
    totem(totem_golden_idol);
    Unit& creature = friend_of(family_creature, -100);
    Unit& wounded = friend_of(family_fighter, -120);
    wounded.health = 100;
    Unit& victim = enemy(0);
    // Makes the idol answer this victim's death. The victim stands 100 px from the creature and
    // has 50 health, so that the blast kills it.
    victim.status_effects.push_back(bare_effect(effect_rupture));
    victim.health = 50;
    kill(creature);  // queues the drake's blast, which reaches the victim
    // A death during this call queues an event that the call itself no longer runs. The first call
    // therefore kills but heals nobody, and the second heals 1000 * 0.05 = 50, taking the wounded
    // fighter from 100 to 150.
    process_totem_events(0);
    EXPECT_FALSE(victim.alive) << "the blast's hit killed at once";
    EXPECT_EQ(queued_kinds(), std::vector<TotemKind>{totem_golden_idol}) << "the idol waits for the next call";
    EXPECT_EQ(wounded.health, 100);
    process_totem_events(0);
    EXPECT_EQ(wounded.health, 150) << "5 % of the dead enemy's maximum health";
}

}  // namespace
