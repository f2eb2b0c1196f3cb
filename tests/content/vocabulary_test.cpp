/*
 * Checks the lookups that turn target masks, unit kinds, rarities, art rows and bloodlines into
 * text keys. The expected values are the keys themselves, so no language table is involved. Values
 * outside a range are probed as well, because each lookup answers them with a fallback instead of
 * failing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/vocabulary.h"

using Names = std::vector<std::string>;

TEST(Vocabulary, TargetFilterNames) {
    struct Case {
        uint32_t tags;
        Names names;
    };
    // The friendly bit 0x1 alone gives one special key. Beside other bits it is dropped, so 0x5
    // gives only melee, unless the enemy bit is set too, as in 0x3. The closing units-tag is left
    // out once the totem bit 0x10000 is set.
    const Case cases[] = {
        {0x0, {}},
        {0x1, {"all-your-units"}},
        {0x2, {"enemy", "units-tag"}},
        {0x5, {"melee", "units-tag"}},
        {0x3, {"friendly", "enemy", "units-tag"}},
        {0x1001, {"fighter", "units-tag"}},
        {0x10001, {"totems"}},
        {0x10000, {"totems"}},
        {0x1ffff, {"friendly", "enemy", "melee", "ranged", "physical", "boss", "instant", "projectile",
                   "area-attack", "healer", "flying", "hero", "fighter", "spellcasters", "creatures",
                   "machine-of-war", "totems"}},
        {0x80000, {}},  // bits above the totem bit name nothing
    };
    for (const Case& t : cases) EXPECT_EQ(target_filter_names(t.tags), t.names) << std::hex << t.tags;
}

TEST(Vocabulary, NamesOfKindsRaritiesArtAndBloodlines) {
    // The none kind has an empty name, unlike out-of-range kinds, which get the generic one.
    EXPECT_EQ(unit_kind_name(unit_kind_none), "");
    EXPECT_EQ(unit_kind_name(unit_kind_player), "player");
    EXPECT_EQ(unit_kind_name(unit_kind_golem), "golem");
    EXPECT_EQ(unit_kind_name(unit_kind_count), "unit");
    EXPECT_EQ(unit_kind_name(-1), "unit");

    EXPECT_EQ(rarity_name(rarity_common), "common");
    EXPECT_EQ(rarity_name(rarity_cursed), "cursed");
    for (int32_t r : {rarity_count, -1}) {
        EXPECT_EQ(rarity_name(r), "rarity");
        const Colour white = rarity_color(r);
        EXPECT_EQ(white.r, 1.0f);
        EXPECT_EQ(white.g, 1.0f);
        EXPECT_EQ(white.b, 1.0f);
        EXPECT_EQ(white.a, 1.0f);
    }
    const Colour rare = rarity_color(rarity_rare);
    EXPECT_FLOAT_EQ(rare.r, 235 / 255.0f);
    EXPECT_FLOAT_EQ(rare.g, 155 / 255.0f);
    EXPECT_FLOAT_EQ(rare.b, 52 / 255.0f);
    EXPECT_EQ(rare.a, 1.0f);

    EXPECT_EQ(card_art_name(0), "orc-warrior-common");
    EXPECT_EQ(card_art_name(12), "sheep");
    EXPECT_EQ(card_art_name(55), "golem");
    // Rows 25 to 28 and 37 are gaps inside the table; 56 and -1 lie outside it.
    for (int32_t row : {25, 26, 27, 28, 37, 56, -1}) EXPECT_EQ(card_art_name(row), "unit-subtype") << row;

    EXPECT_EQ(bloodline_name(0), "gruk");
    EXPECT_EQ(bloodline_name(8), "arghan");
    EXPECT_EQ(bloodline_name(9), "chieftain-bloodline");
    EXPECT_EQ(bloodline_name(-1), "chieftain-bloodline");
}
