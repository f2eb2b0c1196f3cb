/*
 * Checks that resetting the player's attribute table clears what was there and puts each listed
 * default on the kind whose name it belongs to. The test dirties one entry, resets the table, then
 * walks every kind once, comparing by name and counting the bases that are not zero.
 */
#include <gtest/gtest.h>

#include "battle/attribute_sources.h"

namespace {

// Each default is checked by its key name, so a default written against the
// wrong kind number shows up here rather than as an odd battle.
TEST(PlayerAttributeBases, DefaultsSitOnTheirNamedKinds) {
    struct Case {
        const char* name;
        // Compared exactly, so the three chances are floats widened to double: double(0.15f)
        // differs from the double 0.15.
        double value;
    };
    const Case cases[] = {
        {"power", 5}, {"spell-damage-multiplier", 1}, {"spell-regeneration-speed", 1},
        {"inferno-fire-rate", 2}, {"player-fireball-damage", 10},
        {"player-fireball-attack-speed", 1}, {"fireball-hit-enemy-units", 1},
        {"demonic-exactor-pickup-range", 20}, {"demonic-exactor-movement-speed", 80},
        {"blight-gain-multiplier", 1}, {"rare-chance-per-card-draw", double(0.15f)},
        {"epic-chance-per-card-draw", double(0.07f)},
        {"legendary-chance-per-card-draw", double(0.03f)}, {"draw-card-count", 3},
        {"gold-gain", 1}, {"upgrade-cost", 1}, {"spawn-unit-multiplier", 1},
        {"critical-gold-drop-multiplier", 5}, {"high-shaman-upgrades-enhanced", 1},
        {"defensive-upgrades-enhanced", 1}, {"cursor-gold-pickup-range", 80},
        {"rage-stack-cap", 3}, {"card-reroll-cost", 0.25},
    };
    AttributeTable table;
    init_attribute_table(table);
    // Kind 0 gets a stale base and contribution, which the reset must remove.
    table[0].base = 42;
    table[0].contributions.push_back({});
    reset_player_attribute_bases(table);

    int set_kinds = 0;
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
        EXPECT_TRUE(table[kind].contributions.empty()) << kind;
        EXPECT_EQ(table[kind].base, table[kind].value) << kind;
        if (table[kind].base != 0) ++set_kinds;
        for (const Case& c : cases) {
            if (attribute_name(kind) == c.name) {
                EXPECT_EQ(table[kind].base, c.value) << c.name;
            }
        }
    }
    EXPECT_EQ(table[0].base, 0);
    // Catches a default added or dropped outside the list: 21 other rows plus seven enhanced
    // kinds, two of them listed, make 28.
    EXPECT_EQ(set_kinds, 28);  // the seven "-upgrades-enhanced" kinds count one each
}

}  // namespace
