// The unit table against the tables it was transcribed from: a digest of
// each row computed from those tables, a few whole rows field by field, and
// the rules that tie rarity variants to their base rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/unit_definitions.h"
#include "row_fields.h"

namespace {

// Returns a reference into the live global table, so a later build or a scribble on the table
// shows through it. The index isn't checked: callers keep it between 0 and unit_definition_count -
// 1. Taking an int lets the tests pass literals and loop counters without a cast.
const UnitDefinition& row(int index) { return game_content.unit_definitions[size_t(index)]; }

class UnitTable : public ::testing::Test {
protected:
    // GoogleTest runs this once, before the first test of the suite, so all UnitTable tests read
    // one shared build and must leave it unchanged. Tests that write to the table or need other
    // inputs for the build use suites of their own and call build_unit_definitions themselves.
    static void SetUpTestSuite() { build_unit_definitions(); }
};

// A definition's fields apart from its base values, and its base values,
// each as named texts.
RowFields unit_fields(const UnitDefinition& d) {
    // The digests and differences() see just what is added here and in base_value_fields: a field
    // of UnitDefinition left out of both can change without failing a comparison. The names are
    // what a failure message shows, so they repeat the member names.
    RowFields f;
    f.add("tags", d.tags);
    f.add("kind", d.kind);
    f.add("rarity", d.rarity);
    f.add("id", d.id);
    f.add("base_key", d.base_key);
    f.add("sprite_key", d.sprite_key);
    f.add("death_effect", d.death_effect);
    f.add("death_effect_scale", d.death_effect_scale);
    f.add("skin_count", d.skin_count);
    f.add("projectile_effect", d.projectile_effect);
    f.add("projectile_tint", d.projectile_tint);
    f.add("projectile_rotates", d.projectile_rotates);
    f.add("beam_effect", d.beam_effect);
    f.add("beam_origin", d.beam_origin);
    f.add("impact_effect", d.impact_effect);
    f.add("area_attack_effect", d.area_attack_effect);
    f.add("area_effect_size", d.area_effect_size);
    f.add("area_size", d.area_size);
    f.add("flame_effect", d.flame_effect);
    f.add("flame_length", d.flame_length);
    f.add("attack_sounds", d.attack_sounds);
    f.add("impact_sound", d.impact_sound);
    f.add("own_behaviour", d.own_behaviour);
    f.add("camera_anchor", d.camera_anchor);
    f.add("camera_offset", d.camera_offset);
    f.add("no_corpse", d.no_corpse);
    f.add("hidden", d.hidden);
    f.add("no_knockback", d.no_knockback);
    f.add("body_shape", d.body_shape);
    f.add("fixed_rotation", d.fixed_rotation);
    f.add("body_radius", d.body_radius);
    f.add("body_mass", d.body_mass);
    f.add("capsule_centres", d.capsule_centres);
    f.add("formation_position", d.formation_position);
    f.add("projectile_passes_target", d.projectile_passes_target);
    f.add("listed", d.listed);
    f.add("card_attributes", d.card_attributes);
    return f;
}

// Kept apart from unit_fields so that a row has two digests and a failure tells at once whether
// its base values or its other fields changed.
RowFields base_value_fields(const UnitDefinition& d) {
    RowFields f;
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
        const std::string name = attribute_name(kind);
        f.add("base_values[" + (name == "???" ? std::to_string(kind) : name) + "]", d.base_values[size_t(kind)]);
    }
    return f;
}

// Names every field in which `a` differs from `b`, with a's value, so a
// failed comparison says where.
std::string differences(const UnitDefinition& a, const UnitDefinition& b) {
    // The fields of b are held in named variables because differing() takes a pointer to the
    // record it compares against, and the address of a temporary can't be taken. The values
    // printed are those of a, so callers pass the table's row first and the expected record
    // second.
    const RowFields fields = unit_fields(b), base_values = base_value_fields(b);
    const std::string apart = unit_fields(a).differing(&fields), values = base_value_fields(a).differing(&base_values);
    // Equal records must give exactly the empty string, since the tests compare the result with
    // "". The space is therefore added just when both parts have something to report.
    return apart + (apart.empty() || values.empty() ? "" : " ") + values;
}

// A record as a base row starts: identity and the default base values.
UnitDefinition base_record(uint32_t tags, int32_t kind, const char* id, const char* base_key,
                           const char* sprite_key) {
    // The tag and kind numbers are passed in raw, as the source tables have them, so the expected
    // rows don't lean on the constants the builder may use.
    UnitDefinition d;
    d.tags = tags;
    d.kind = kind;
    d.id = id;
    d.base_key = base_key;
    d.sprite_key = sprite_key;
    // Writes the default base values, so a caller sets its own values after this call or the
    // defaults would overwrite them. The identity set above survives, because the defaults leave
    // fields outside the base values alone.
    set_unit_definition_defaults(d);
    return d;
}

}  // namespace

// One digest a row of its fields and one of its base values (defaults
// included), worked out from the tables the rows were transcribed from: a
// changed cell names its row and prints what the row now holds.
TEST_F(UnitTable, EachRowMatchesTheTables) {
    // The id is kept beside the digests so that a row that has moved or been swapped is reported
    // by name as well as by its hash.
    struct RowDigests {
        const char* id;
        uint64_t fields, base_values;
    };
    // The position in this list is the row index. Sized by unit_definition_count, the array
    // refuses an extra entry at compile time, but a missing one would leave a null id at the end,
    // so a new table row needs its entry here too. Equal hashes mean equal contents: orc-warrior
    // and chieftain share their base values, and the two unused rows share both digests.
    const RowDigests expected[unit_definition_count] = {
        {"orc-warrior", 0x765fa91bc7bbea79, 0x24a029bf45abde4b},
        {"orc-warrior-rare", 0xdc9318fb4d1a4ca6, 0x405535631e4789ab},
        {"orc-warrior-epic", 0x27b99ce13c988943, 0x641c090ca4b81c56},
        {"orc-warrior-legendary", 0x00a82cec62c86b18, 0x0e6b6b0cdd33b3cf},
        {"shaman", 0x52c9a6227905131b, 0x8746a015886f6fe5},
        {"shaman-epic", 0xd743b6144a8eb1f6, 0xa3851c95e4b9d1ab},
        {"shaman-legendary", 0xe5da142a4d5b6d8a, 0xf695a2d7f6a23eca},
        {"shaman-rare", 0x455b26c4f13ec3fd, 0x95dc7d3d88911553},
        {"witch-doctor", 0xb56254f987ddd837, 0xa4332f9262f23a43},
        {"witch-doctor-rare", 0x1d94f58f36500968, 0xaf7a7eb672882831},
        {"witch-doctor-legendary", 0x44f6579e22dbbc6b, 0xcbb42d8633d7ba34},
        {"catapult", 0xdd31b8637ec57d68, 0x155a72c567f21ba6},
        {"", 0xf32af199f6b5efab, 0xe5a0b24501bae161},  // 12: unused
        {"peasant", 0xd933bf4091273daa, 0xb9a2dea2782064f3},
        {"archer", 0xba9be60407a07d5b, 0x29b56267d7d48140},
        {"priest", 0x48b36a4e92e4f5ad, 0x3a206ea5ba52e231},
        {"knight", 0x731f5e416b3ff0c9, 0x993657e50413a08d},
        {"trebuchet", 0x8678e5ef2cfae55b, 0xbd29a5e4bad3cefd},
        {"wizard", 0x08adc04b9120ef69, 0x0ca4593860c93393},
        {"dragon", 0x7d61d81e8a2bfc77, 0x2e59c00df884f529},
        {"demon", 0x8b57c4a36dee36ec, 0x128497993f5853d5},
        {"dragon-rare", 0x0c1d212e80f31f6a, 0x1e7df117eea433d6},
        {"dragon-epic", 0x259f89d30142b0bb, 0x806851a25f83fb12},
        {"dragon-legendary", 0xf5c1cf37bf910383, 0xd1a86fef1601cb7e},
        {"witch-doctor-epic", 0x3987839da6cbc019, 0xa7af5e16c2410b32},
        {"hero", 0x18c4b342f13598b8, 0x5163b338886630e1},
        {"grub", 0xac50721d5694a6a4, 0xeff530b851ebdef8},
        {"", 0x44be92bfe4dae530, 0xea2cdc84019e114b},  // 27: the totem row
        {"grub", 0x822c0fa0dcea130e, 0x16f62016e2e7d079},
        {"assassin", 0xe9a72cf50308d826, 0x4c43144707a9d688},
        {"troll", 0x09ad94525073f763, 0xfe2450031337c2db},
        {"warg-raider", 0x8362241bbe2ab99b, 0x6f503f174809e3f1},
        {"juggernaut", 0xc8373cef0185d146, 0x0effdacc47fbb737},
        {"chieftain", 0x3d76374083e388dc, 0x24a029bf45abde4b},
        {"cryomancer", 0xd20fad2184d381c0, 0x057b02d71b07d289},
        {"paladin", 0x3041ce88ef0da247, 0xf875c2bf807d56f1},
        {"griffon", 0xbe704ba3b14d187f, 0x8acf07f13c478a42},
        {"", 0xf32af199f6b5efab, 0xe5a0b24501bae161},  // 37: unused
        {"snake", 0x5ec88163b6eb82db, 0xb108b2bea13bd2bd},
        {"catapult-rare", 0xc30a61f9d8ef54d6, 0x11a298a4cbec9c83},
        {"catapult-epic", 0xc36fef2e46209ec2, 0xeeed569a5af70597},
        {"catapult-legendary", 0x5a745b9813875ef8, 0x1422649963fa549d},
        {"assassin-rare", 0x8189e65a73e88a8b, 0x25f63dded134a739},
        {"assassin-epic", 0x6097c967ba6aaa73, 0x1310449813b9695f},
        {"assassin-legendary", 0x1aa6d5fdb7914248, 0xd37e4404d0ea25c6},
        {"troll-rare", 0xc26fc8231f948c50, 0xf510f3a30ad9af6e},
        {"troll-epic", 0x51eb1a5800ddc4c2, 0x144c469f36bee80d},
        {"troll-legendary", 0x27d7f7c7e5aef7b6, 0x8396c58e6db6b1a1},
        {"juggernaut-rare", 0x18c954085873ed4c, 0x9bb19897ebe14527},
        {"juggernaut-epic", 0xeb65016dc9d58810, 0x257a213bf6fb99ea},
        {"juggernaut-legendary", 0x5adb7a1a31d5584e, 0xd010a5e5ebb019b5},
        {"warg-raider-rare", 0x45e6acab27c341f9, 0x0114099760b6d263},
        {"warg-raider-epic", 0x2c317081d288eb43, 0x17b82a8f7a9a284d},
        {"warg-raider-legendary", 0xd6bbbf204316536e, 0x2c5006936e2a041f},
        {"skeleton-king", 0x00ac4a67712fe25a, 0x09987ba1bd079200},
        {"golem", 0x87eecac063b2031a, 0x62fc502660a9d01c},
    };
    // A blank record with the defaults applied is the yardstick for the failure messages: only
    // cells that stand apart from it are printed, which keeps a report short. It takes no part in
    // deciding whether a row passes.
    UnitDefinition blank;
    set_unit_definition_defaults(blank);
    const RowFields blank_fields = unit_fields(blank), blank_base_values = base_value_fields(blank);
    for (int i = 0; i < unit_definition_count; ++i) {
        const RowDigests& want = expected[i];
        // Built before the checks so that each message names the row by index and by expected id.
        // The index matters for rows 12, 27 and 37, whose id is empty, and for rows 26 and 28,
        // which are both "grub".
        const std::string name = "row " + std::to_string(i) + " (" + want.id + ")";
        EXPECT_EQ(row(i).id, want.id) << name;
        const RowFields fields = unit_fields(row(i)), base_values = base_value_fields(row(i));
        // Both sides go through hex_digest so that a failure prints them in the same notation as
        // the list above. EXPECT rather than ASSERT lets the loop go on, so one run reports all
        // changed rows.
        EXPECT_EQ(hex_digest(fields.digest()), hex_digest(want.fields))
            << name << ": its fields changed; apart from a blank row's it now holds: "
            << fields.differing(&blank_fields);
        EXPECT_EQ(hex_digest(base_values.digest()), hex_digest(want.base_values))
            << name << ": its base values changed; apart from the defaults it now holds: "
            << base_values.differing(&blank_base_values);
    }
}

TEST_F(UnitTable, SampleRowsFieldByField) {
    // Each sample is a full record: whatever isn't set here must stand in the row at its initial
    // or default value, because differences() compares all the listed fields and not just those
    // assigned below.
    UnitDefinition orc = base_record(0x1055, 2, "orc-warrior", "orc-warrior", "unit-orc_skin0");
    orc.formation_position = 0;
    orc.base_values[attribute_health] = 100;
    orc.base_values[attribute_damage] = 10;
    orc.base_values[attribute_attack_speed] = 0.85;
    orc.base_values[attribute_attack_range] = 24;
    orc.base_values[attribute_critical_chance] = 0.05;
    orc.base_values[attribute_power_cost] = 1;
    orc.card_attributes = {1, 2, 4};
    EXPECT_EQ(differences(row(0), orc), "");

    UnitDefinition wizard = base_record(0xaa, 22, "wizard", "", "unit-wizard_skin");
    wizard.projectile_effect = "vfx-magic-ball-action";
    wizard.projectile_rotates = 0;
    wizard.projectile_passes_target = 1;
    wizard.skin_count = 3;
    // Three named sounds, each with id 0 because no sound bank is loaded when the table is built
    // for this suite. The length of the list still counts: {0, 0} would be reported as a
    // difference.
    wizard.attack_sounds = {0, 0, 0};
    wizard.body_mass = 100000;
    wizard.base_values[attribute_health] = 400;
    wizard.base_values[attribute_damage] = 10;
    wizard.base_values[attribute_attack_speed] = 1;
    wizard.base_values[attribute_attack_range] = 10000;
    wizard.base_values[attribute_gold_drop_amount_min] = 60;
    wizard.base_values[attribute_gold_drop_amount_max] = 120;
    wizard.base_values[attribute_damage_radius] = 25;
    EXPECT_EQ(differences(row(18), wizard), "");

    // This is row 28, the second of the two rows with the id "grub". Its digests differ from those
    // of row 26, so the index passed to row() matters here, not the id.
    UnitDefinition grub = base_record(0xa2, 23, "grub", "", "boss-grub");
    grub.projectile_effect = "vfx-potion-projectile-action";
    grub.impact_effect = "vfx-potion-impact-start-top";
    grub.attack_sounds = {0};
    grub.own_behaviour = 1;
    grub.camera_anchor = 1;
    grub.camera_offset = -300;
    grub.no_corpse = 1;
    grub.body_shape = body_shape_capsule;
    grub.capsule_centres = {0, 0, -400, 0};
    grub.fixed_rotation = 0;
    grub.body_radius = 5;
    grub.body_mass = 100000;
    // Row 28 is one of the six rows that UnusedAndUnlistedRows expects to be unlisted.
    grub.listed = 0;
    grub.base_values[attribute_health] = 40000;
    grub.base_values[attribute_damage] = 25;
    grub.base_values[attribute_attack_speed] = 0.9;
    grub.base_values[attribute_attack_range] = 10000;
    grub.base_values[attribute_gold_drop_amount_min] = 5000;
    grub.base_values[attribute_gold_drop_amount_max] = 7000;
    grub.base_values[attribute_damage_radius] = 50;
    grub.base_values[attribute_projectile_sweep] = 1;
    grub.base_values[attribute_splash_radius] = 110;
    grub.base_values[attribute_knockback_force] = 1500;
    EXPECT_EQ(differences(row(28), grub), "");

    UnitDefinition warg = base_record(0x1115, 10, "warg-raider", "warg-raider", "unit-warg");
    warg.death_effect = "vfx-unit-juggernaut-detonation-action";
    warg.area_attack_effect = "vfx-unit-warg-flamethrower-action";
    warg.area_effect_size = {160, 64};
    warg.area_size = {100, 12};
    warg.flame_effect = "vfx-unit-warg-flamethrower-action";
    warg.flame_length = 100;
    warg.body_radius = 1.1f;
    warg.formation_position = 0;
    warg.base_values[attribute_health] = 100;
    warg.base_values[attribute_damage] = 12;
    warg.base_values[attribute_attack_speed] = 0.85;
    warg.base_values[attribute_attack_range] = 24;
    warg.base_values[attribute_critical_chance] = 0.05;
    warg.base_values[attribute_power_cost] = 1;
    warg.base_values[attribute_hook_cooldown] = 2;
    warg.base_values[attribute_hook_count] = 1;
    warg.base_values[attribute_hook_range] = 300;
    warg.card_attributes = {1, 2, 54, 55, 56};
    EXPECT_EQ(differences(row(31), warg), "");

    UnitDefinition cryomancer = base_record(0x109a, 18, "cryomancer", "", "unit-cryomancer");
    cryomancer.projectile_effect = "vfx-enemy-cryo-bolt";
    cryomancer.projectile_tint = {0, 1, 2, 1};
    cryomancer.projectile_passes_target = 1;
    // Zero because no bank is loaded. The row does name an impact sound: with the numbered bank of
    // ALoadedBankGivesEachRowTheIdsOfItsNamedEntries it becomes 1053.
    cryomancer.impact_sound = 0;
    cryomancer.body_mass = 17;
    cryomancer.base_values[attribute_health] = 50;
    cryomancer.base_values[attribute_damage] = 15;
    cryomancer.base_values[attribute_attack_speed] = 0.8;
    cryomancer.base_values[attribute_attack_range] = 140;
    cryomancer.base_values[attribute_gold_drop_amount_min] = 2;
    cryomancer.base_values[attribute_gold_drop_amount_max] = 8;
    cryomancer.base_values[attribute_damage_radius] = 10;
    EXPECT_EQ(differences(row(34), cryomancer), "");

    UnitDefinition king = base_record(0x62, 26, "skeleton-king", "", "boss-skelly");
    king.attack_sounds = {0};
    king.own_behaviour = 1;
    king.camera_anchor = 1;
    king.camera_offset = -328;
    king.no_corpse = 1;
    king.body_shape = body_shape_capsule;
    king.capsule_centres = {0, 0, -500, 500};
    king.body_radius = 8;
    king.body_mass = 100000;
    king.base_values[attribute_health] = 40000;
    king.base_values[attribute_damage] = 100;
    // Floating-point division, about 0.1626. It is written as a quotient so that the expected
    // value is the full double and not a rounded decimal.
    king.base_values[attribute_attack_speed] = 1 / 6.15;
    king.base_values[attribute_attack_range] = 100;
    king.base_values[attribute_gold_drop_amount_min] = 13000;
    king.base_values[attribute_gold_drop_amount_max] = 17000;
    king.base_values[attribute_damage_radius] = 50;
    king.base_values[attribute_projectile_sweep] = 1;
    king.base_values[attribute_knockback_chance] = 1;
    king.base_values[attribute_knockback_force] = 500;
    king.base_values[attribute_battle_movement_speed] = 0;
    EXPECT_EQ(differences(row(54), king), "");

    // The juggernaut's attack speed is the largest 32-bit unsigned value.
    EXPECT_EQ(row(32).base_values[attribute_attack_speed], 4294967295.0);
}

TEST_F(UnitTable, RarityVariantsAreCopiesOfTheirBaseRow) {
    // Starts from the base row as built and applies the five cells that make the rare variant,
    // with health going from 100 to 150 and damage from 10 to 20. Anything else that differs in
    // row 1, such as its card attributes, is reported.
    UnitDefinition rare = row(0);
    rare.id = "orc-warrior-rare";
    rare.sprite_key = "unit-orc_skin1";
    rare.rarity = rarity_rare;
    rare.base_values[attribute_health] = 150;
    rare.base_values[attribute_damage] = 20;
    EXPECT_EQ(differences(row(1), rare), "");

    // Variant rows and their base rows: everything but the identity, the base
    // values and the appended card attributes is inherited.
    struct Family {
        int base;
        std::vector<int> variants;
    };
    // The variants are listed by row number, not by rarity: rows 5, 6 and 7 are the epic,
    // legendary and rare shaman. A family's rows needn't be neighbours either, as the epic witch
    // doctor sits at 24 while its base row is 8.
    const Family families[] = {{0, {1, 2, 3}},    {4, {5, 6, 7}},    {8, {9, 10, 24}},
                               {11, {39, 40, 41}}, {19, {21, 22, 23}}, {29, {42, 43, 44}},
                               {30, {45, 46, 47}}, {31, {51, 52, 53}}, {32, {48, 49, 50}}};
    for (const Family& f : families) {
        for (int v : f.variants) {
            // The expected record is the base row with the cells that may differ taken from the
            // variant itself. Those cells then always agree, so what differences() still reports
            // is a field that should have been inherited and wasn't.
            UnitDefinition expected = row(f.base);
            expected.id = row(v).id;
            expected.sprite_key = row(v).sprite_key;
            expected.rarity = row(v).rarity;
            expected.base_values = row(v).base_values;
            expected.card_attributes = row(v).card_attributes;
            EXPECT_EQ(differences(row(v), expected), "") << "row " << v;
            // The rarity was copied from the variant above, so the comparison can't notice a
            // variant left at the base rarity. This check does.
            EXPECT_GT(row(v).rarity, 0) << "row " << v;
            const auto& base_cards = row(f.base).card_attributes;
            // Must stop the test on failure: std::equal below walks the whole base list and reads
            // as many entries from the variant's list, so a shorter list would be read past its
            // end.
            ASSERT_GE(row(v).card_attributes.size(), base_cards.size()) << "row " << v;
            EXPECT_TRUE(std::equal(base_cards.begin(), base_cards.end(), row(v).card_attributes.begin()))
                << "row " << v << " does not start with its base row's card attributes";
        }
    }
}

TEST_F(UnitTable, UnusedAndUnlistedRows) {
    for (int i : {12, 37}) {
        // Deliberately without set_unit_definition_defaults: the unused rows hold a plainly
        // constructed record with no default base values. This is why their base value digest
        // differs from that of a row with defaults.
        UnitDefinition unused;
        unused.listed = 0;
        EXPECT_EQ(differences(row(i), unused), "") << "row " << i;
    }
    // Collecting the rows first and comparing whole sets catches both mistakes at once, a row
    // wrongly unlisted and a row wrongly listed. Besides the two unused rows these are the hero,
    // the totem row, the second grub and the chieftain.
    std::set<int> unlisted;
    for (int i = 0; i < unit_definition_count; ++i)
        if (!row(i).listed) unlisted.insert(i);
    EXPECT_EQ(unlisted, (std::set<int>{12, 25, 27, 28, 33, 37}));
    // Every other row is a real unit type with an id.
    for (int i = 0; i < unit_definition_count; ++i) {
        if (i == 12 || i == 37) continue;
        EXPECT_GE(row(i).kind, unit_kind_orc_warrior) << "row " << i;
        EXPECT_LE(row(i).kind, unit_kind_golem) << "row " << i;
    }
}

TEST_F(UnitTable, HeadlessSoundIdsAreZeroButListsKeepTheirLength) {
    // Attack sounds per row as the table names them; every id is 0 while the
    // sound bank is not loaded, so nothing plays.
    std::map<int, size_t> attack_counts = {{4, 1},  {5, 1},  {6, 1},  {7, 1},  {8, 2},  {9, 2},
                                           {10, 2}, {18, 3}, {24, 2}, {25, 2}, {26, 1}, {28, 1},
                                           {38, 1}, {54, 1}};
    for (int i = 0; i < unit_definition_count; ++i) {
        // Looks with count() before using the index operator, which would add an entry for each
        // absent row. A row that isn't in the map must have no attack sounds at all.
        size_t expected = attack_counts.count(i) ? attack_counts[i] : 0;
        EXPECT_EQ(row(i).attack_sounds.size(), expected) << "row " << i;
        for (int32_t id : row(i).attack_sounds) EXPECT_EQ(id, 0) << "row " << i;
        EXPECT_EQ(row(i).impact_sound, 0) << "row " << i;
    }
}

TEST(UnitTableSounds, ALoadedBankGivesEachRowTheIdsOfItsNamedEntries) {
    // Stand-in for a loaded sound bank: the id at table position p is 1000 + p.
    for (int p = 0; p < sound_id_count; ++p) game_content.sound_id_tables.ids[p] = 1000 + p;
    // The build copies the ids into the rows, so the bank has to be filled before it. This test
    // stands outside the UnitTable fixture because that suite's shared build expects ids of 0.
    build_unit_definitions();
    struct Sounds {
        int row;
        std::vector<int32_t> attack;
        int32_t impact;
    };
    // With ids of 1000 + p, an expected 1164 says that the row took the entry at position 164. A 0
    // or an empty list says the row names no such sound: the last entry, row 0, must stay silent
    // even with a loaded bank.
    const Sounds expected[] = {
        {4, {1164}, 0},                   // lightning_strike
        {8, {1165, 1166}, 1073},          // both throw_whoosh, witchdoctor_glass_break
        {25, {1165, 1166}, 1073},
        {11, {}, 1170},                   // first stone_impact
        {17, {}, 1170},
        {14, {}, 1168},                   // first arrow_hit
        {18, {1047, 1048, 1049}, 1050},   // the three arcane_cast, arcane_hit
        {26, {1032}, 0},                  // grub_attack
        {28, {1032}, 0},
        {38, {1032}, 0},
        {54, {1032}, 0},
        {34, {}, 1053},                   // first ice_hit
        {36, {}, 1138},                   // orb_bounce
        {0, {}, 0},
    };
    for (const Sounds& e : expected) {
        EXPECT_EQ(row(e.row).attack_sounds, e.attack) << "row " << e.row;
        EXPECT_EQ(row(e.row).impact_sound, e.impact) << "row " << e.row;
    }
    // Puts the id tables back to their unloaded state for later tests. The unit rows keep the
    // numbered ids until the next build, which the UnitTable fixture and the rebuild test each run
    // for themselves. The checks above use EXPECT, so a failure there still reaches this line.
    game_content.sound_id_tables = SoundIdTables{};
}

TEST(UnitDefinitionDefaults, WriteOnlyTheSixteenDefaults) {
    UnitDefinition d;
    d.id = "scratch";
    d.body_mass = 3;
    // 7.5 is none of the sixteen defaults, so a kind that still holds it was left alone, and a
    // kind that should have been written but wasn't is noticed as well.
    d.base_values.fill(7.5);
    set_unit_definition_defaults(d);
    const std::map<int32_t, double> defaults = {
        {3, 1.0}, {7, 200}, {6, 80}, {39, 300}, {11, 2.0}, {13, 0.2}, {14, 0.2}, {22, 10},
        {19, 0.65}, {23, 2.0}, {38, 2.0}, {34, 1.0}, {44, 1.0}, {45, 1.0}, {27, 1.0}, {53, 1.0}};
    // A map drops a repeated key without complaint, so a kind listed twice above would shrink the
    // list and weaken the loop below. The size check guards against that.
    ASSERT_EQ(defaults.size(), 16u);
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
        double expected = defaults.count(kind) ? defaults.at(kind) : 7.5;
        EXPECT_EQ(d.base_values[size_t(kind)], expected) << "kind " << kind;
    }
    // The defaults are limited to base values. base_record relies on this when it sets the
    // identity before applying them.
    EXPECT_EQ(d.id, "scratch");
    EXPECT_EQ(d.body_mass, 3);
}

TEST_F(UnitTable, KeysAreWellFormed) {
    // Whether each key names an animation of the atlas is checked where the
    // atlas is loaded; here: present where the row needs one, and in the
    // families the draw code expects.
    auto is_key = [](const std::string& key) {
        // The loop below has nothing to reject in an empty text and would accept it, so an empty
        // key is turned away first. Callers for which an empty key is fine, such as the effects,
        // skip it before asking.
        if (key.empty()) return false;
        // The cast to unsigned char is needed because islower and isdigit are undefined for
        // negative values, which a plain char can hold for bytes outside ASCII.
        for (char c : key)
            if (!(std::islower((unsigned char)c) || std::isdigit((unsigned char)c) || c == '-' || c == '_'))
                return false;
        return true;
    };
    std::map<std::string, int> ids;
    for (int i = 0; i < unit_definition_count; ++i) {
        const UnitDefinition& d = row(i);
        // Rows without a kind have no id or sprite key to check. They are skipped before the id is
        // counted, so their empty ids don't show up as duplicates.
        if (d.kind == unit_kind_none) continue;
        if (d.kind == unit_kind_totem) {
            EXPECT_EQ(d.id, "");  // the totem row names no unit type
            continue;
        }
        ++ids[d.id];
        EXPECT_TRUE(is_key(d.id)) << "row " << i;
        {
            EXPECT_TRUE(is_key(d.sprite_key)) << "row " << i;
            EXPECT_TRUE(d.sprite_key.starts_with("unit-") || d.sprite_key.starts_with("boss-")) << "row " << i;
        }
        // Player-side unit types have card art, named by the base key.
        if (d.tags & unit_tag_player_side) {
            EXPECT_TRUE(is_key(d.base_key)) << "row " << i;
        }
        // Pointers to the strings let one loop cover five fields without copying them. An effect
        // may be empty, meaning the row has none; just a named one has to be well formed and start
        // with "vfx-".
        for (const std::string* effect : {&d.death_effect, &d.projectile_effect, &d.beam_effect,
                                           &d.impact_effect, &d.area_attack_effect}) {
            if (effect->empty()) continue;
            EXPECT_TRUE(is_key(*effect) && effect->starts_with("vfx-")) << "row " << i << ": " << *effect;
        }
    }
    // Ids are unique except the second grub row, which repeats the first.
    for (const auto& [id, count] : ids) EXPECT_EQ(count, id == "grub" ? 2 : 1) << id;
}

TEST(UnitTableRebuild, RebuildRestoresEveryRow) {
    build_unit_definitions();
    // Plain auto makes a copy here, not a reference, so the scribbling below can't reach the rows
    // kept for comparison.
    const auto first = game_content.unit_definitions;
    for (UnitDefinition& d : game_content.unit_definitions) {
        d.id = "scribbled";
        d.base_values[attribute_health] = -1;
        // A builder that appends to the list without clearing it first would keep this entry,
        // while an overwritten id or value would hide that mistake.
        d.card_attributes.push_back(99);
    }
    build_unit_definitions();
    for (int i = 0; i < unit_definition_count; ++i)
        EXPECT_EQ(differences(row(i), first[size_t(i)]), "") << "row " << i;
}
