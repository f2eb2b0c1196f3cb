// The unit table against the tables it was transcribed from: column sums
// computed from those tables, a few whole rows field by field, and the rules
// that tie rarity variants to their base rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/unit_definitions.h"

namespace {

const UnitDefinition& row(int index) { return game_content.unit_definitions[size_t(index)]; }

class UnitTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() { build_unit_definitions(); }
};

// Names every field in which two definitions differ, so a failed comparison
// says where.
std::string differences(const UnitDefinition& a, const UnitDefinition& b) {
    std::ostringstream out;
    auto field = [&](const char* name, bool same) {
        if (!same) out << name << ' ';
    };
    field("tags", a.tags == b.tags);
    field("kind", a.kind == b.kind);
    field("rarity", a.rarity == b.rarity);
    field("id", a.id == b.id);
    field("base_key", a.base_key == b.base_key);
    field("sprite_key", a.sprite_key == b.sprite_key);
    field("death_effect", a.death_effect == b.death_effect);
    field("death_effect_scale", a.death_effect_scale == b.death_effect_scale);
    field("skin_count", a.skin_count == b.skin_count);
    field("projectile_effect", a.projectile_effect == b.projectile_effect);
    field("projectile_tint", a.projectile_tint == b.projectile_tint);
    field("projectile_rotates", a.projectile_rotates == b.projectile_rotates);
    field("beam_effect", a.beam_effect == b.beam_effect);
    field("beam_origin", a.beam_origin == b.beam_origin);
    field("impact_effect", a.impact_effect == b.impact_effect);
    field("area_attack_effect", a.area_attack_effect == b.area_attack_effect);
    field("area_effect_size", a.area_effect_size == b.area_effect_size);
    field("area_size", a.area_size == b.area_size);
    field("flame_effect", a.flame_effect == b.flame_effect);
    field("flame_length", a.flame_length == b.flame_length);
    field("attack_sounds", a.attack_sounds == b.attack_sounds);
    field("impact_sound", a.impact_sound == b.impact_sound);
    field("own_behaviour", a.own_behaviour == b.own_behaviour);
    field("camera_anchor", a.camera_anchor == b.camera_anchor);
    field("camera_offset", a.camera_offset == b.camera_offset);
    field("no_corpse", a.no_corpse == b.no_corpse);
    field("no_knockback", a.no_knockback == b.no_knockback);
    field("body_shape", a.body_shape == b.body_shape);
    field("fixed_rotation", a.fixed_rotation == b.fixed_rotation);
    field("body_radius", a.body_radius == b.body_radius);
    field("body_mass", a.body_mass == b.body_mass);
    field("capsule_centres", a.capsule_centres == b.capsule_centres);
    field("formation_position", a.formation_position == b.formation_position);
    for (size_t k = 0; k < a.base_values.size(); ++k)
        if (a.base_values[k] != b.base_values[k]) out << "base_values[" << k << "] ";
    field("projectile_passes_target", a.projectile_passes_target == b.projectile_passes_target);
    field("listed", a.listed == b.listed);
    field("card_attributes", a.card_attributes == b.card_attributes);
    return out.str();
}

// A record as a base row starts: identity and the default base values.
UnitDefinition base_record(uint32_t tags, int32_t kind, const char* id, const char* base_key,
                           const char* sprite_key) {
    UnitDefinition d;
    d.tags = tags;
    d.kind = kind;
    d.id = id;
    d.base_key = base_key;
    d.sprite_key = sprite_key;
    set_unit_definition_defaults(d);
    return d;
}

}  // namespace

TEST_F(UnitTable, BaseValueColumnSumsMatchTheTables) {
    // Sum over all 56 rows of each base value, defaults included, worked out
    // from the tables; kinds not listed sum to 0.
    struct KindSum {
        int32_t kind;
        double sum;
    };
    const KindSum expected[] = {
    {attribute_health, 213525.0},
    {attribute_damage, 4835.0},
    {attribute_damage_taken_multiplier, 53.9},
    {attribute_attack_speed, 17179869220.542603},
    {attribute_attack_range, 24156.0},
    {attribute_battle_movement_speed, 4516.0},
    {attribute_fleeing_speed, 10800.0},
    {attribute_gold_drop_amount_min, 84195.0},
    {attribute_gold_drop_amount_max, 110599.0},
    {attribute_critical_chance, 3.079999999999999},
    {attribute_critical_damage_multiplier, 108.0},
    {attribute_rage_attack_speed_increase, 10.799999999999994},
    {attribute_rage_movement_speed_increase, 10.799999999999994},
    {attribute_damage_radius, 515.0},
    {attribute_projectile_chain_count, 5.0},
    {attribute_projectile_chain_damage_per_jump_multiplier, 35.099999999999966},
    {attribute_projectile_sweep, 8.0},
    {attribute_projectile_bounces, 4.0},
    {attribute_goo_heal_per_tick, 610.0},
    {attribute_flasks_effect_duration, 108.0},
    {attribute_splash_radius, 2145.0},
    {attribute_instant_blast_damage_factor, 53.5},
    {attribute_knockback_chance, 3.6999999999999997},
    {attribute_knockback_force, 6060.0},
    {attribute_attack_speed_flask_increase, 1.04},
    {attribute_frosty_flask_slow, 1.04},
    {attribute_slow_flask_ground_duration, 54.0},
    {attribute_midas_flask_chance, 0.16},
    {attribute_training_time, 108.0},
    {attribute_seek_range, 15004.0},
    {attribute_scale, 54.0},
    {attribute_boss_damage_multiplier, 62.0},
    {attribute_power_cost, 65.0},
    {attribute_damage_rupture_chance, 0.1},
    {attribute_damage_dissipation_amount, 0.85},
    {attribute_damage_dissipation_radius, 455.0},
    {attribute_critical_on_first_attack_after_reveal_chance, 1.15},
    {attribute_critical_splash_damage_multiplier, 2.75},
    {attribute_critical_splash_radius, 720.0},
    {attribute_area_attack_size_multiplier, 54.0},
    {attribute_hook_cooldown, 7.0},
    {attribute_hook_count, 7.0},
    {attribute_hook_range, 1200.0},
    };
    std::set<int32_t> checked;
    for (const KindSum& e : expected) {
        double sum = 0;
        for (int i = 0; i < unit_definition_count; ++i) sum += row(i).base_values[size_t(e.kind)];
        EXPECT_NEAR(sum, e.sum, std::fabs(e.sum) * 1e-12) << attribute_name(e.kind);
        checked.insert(e.kind);
    }
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
        if (checked.count(kind)) continue;
        for (int i = 0; i < unit_definition_count; ++i)
            EXPECT_EQ(row(i).base_values[size_t(kind)], 0.0) << "row " << i << " kind " << kind;
    }
}

TEST_F(UnitTable, OtherColumnSumsMatchTheTables) {
    double kind = 0, rarity = 0, tags = 0, radius = 0, mass = 0, formation = 0, camera = 0;
    double shape = 0, capsule = 0, capsule_abs = 0, skins = 0, attack_sounds = 0;
    double card_count = 0, card_sum = 0, beam_origin = 0, tint = 0, area_sizes = 0;
    int deaths = 0, projectiles = 0, beams = 0, impacts = 0, areas = 0;
    int own = 0, anchors = 0, no_corpse = 0, no_knockback = 0, rotating = 0, unlisted = 0;
    int passes = 0, unrotated = 0;
    size_t sprite_chars = 0, id_chars = 0, base_key_chars = 0, effect_chars = 0;
    for (const UnitDefinition& d : game_content.unit_definitions) {
        kind += d.kind;
        rarity += d.rarity;
        tags += d.tags;
        radius += d.body_radius;
        mass += d.body_mass;
        formation += d.formation_position;
        camera += d.camera_offset;
        shape += d.body_shape;
        for (float c : d.capsule_centres) {
            capsule += c;
            capsule_abs += std::fabs(c);
        }
        skins += d.skin_count;
        attack_sounds += double(d.attack_sounds.size());
        card_count += double(d.card_attributes.size());
        for (int32_t a : d.card_attributes) card_sum += a;
        beam_origin += d.beam_origin[0] + d.beam_origin[1];
        for (float t : d.projectile_tint) tint += t;
        for (float s : d.area_effect_size) area_sizes += s;
        for (float s : d.area_size) area_sizes += s;
        deaths += !d.death_effect.empty();
        projectiles += !d.projectile_effect.empty();
        beams += !d.beam_effect.empty();
        impacts += !d.impact_effect.empty();
        areas += !d.area_attack_effect.empty();
        own += d.own_behaviour;
        anchors += d.camera_anchor;
        no_corpse += d.no_corpse;
        no_knockback += d.no_knockback;
        rotating += d.fixed_rotation == 0;
        unlisted += d.listed == 0;
        passes += d.projectile_passes_target;
        unrotated += d.projectile_rotates == 0;
        sprite_chars += d.sprite_key.size();
        id_chars += d.id.size();
        base_key_chars += d.base_key.size();
        effect_chars += d.death_effect.size() + d.projectile_effect.size() + d.beam_effect.size() +
                        d.impact_effect.size() + d.area_attack_effect.size();
    }
    EXPECT_EQ(kind, 574);
    EXPECT_EQ(rarity, 57);
    EXPECT_EQ(tags, 513897);
    EXPECT_NEAR(radius, 81.85, 1e-4);
    EXPECT_EQ(mass, 612219);
    EXPECT_NEAR(formation, 16.05, 1e-4);
    EXPECT_EQ(camera, -1128);
    EXPECT_EQ(shape, 60);
    EXPECT_EQ(capsule, -800);
    EXPECT_EQ(capsule_abs, 1980);
    EXPECT_EQ(skins, 14);
    EXPECT_EQ(attack_sounds, 21);
    EXPECT_EQ(card_count, 177);
    EXPECT_EQ(card_sum, 2446);
    EXPECT_EQ(beam_origin, 142);
    EXPECT_EQ(tint, 224);
    EXPECT_EQ(area_sizes, 1344);
    EXPECT_EQ(deaths, 13);
    EXPECT_EQ(projectiles, 15);
    EXPECT_EQ(beams, 6);
    EXPECT_EQ(impacts, 11);
    EXPECT_EQ(areas, 4);
    EXPECT_EQ(own, 5);
    EXPECT_EQ(anchors, 4);
    EXPECT_EQ(no_corpse, 4);
    EXPECT_EQ(no_knockback, 4);
    EXPECT_EQ(rotating, 3);
    EXPECT_EQ(unlisted, 6);
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(unrotated, 1);
    EXPECT_EQ(sprite_chars, 754u);
    EXPECT_EQ(id_chars, 601u);
    EXPECT_EQ(base_key_chars, 334u);
    EXPECT_EQ(effect_chars, 1351u);
}

TEST_F(UnitTable, SampleRowsFieldByField) {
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

    UnitDefinition grub = base_record(0xa2, 23, "grub", "", "boss-grub");
    grub.projectile_effect = "vfx-potion-projectile-action";
    grub.impact_effect = "vfx-potion-impact-start-top";
    grub.attack_sounds = {0};
    grub.own_behaviour = 1;
    grub.camera_anchor = 1;
    grub.camera_offset = -300;
    grub.no_corpse = 1;
    grub.body_shape = 2;
    grub.capsule_centres = {0, 0, -400, 0};
    grub.fixed_rotation = 0;
    grub.body_radius = 5;
    grub.body_mass = 100000;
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
    king.body_shape = 2;
    king.capsule_centres = {0, 0, -500, 500};
    king.body_radius = 8;
    king.body_mass = 100000;
    king.base_values[attribute_health] = 40000;
    king.base_values[attribute_damage] = 100;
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
    const Family families[] = {{0, {1, 2, 3}},    {4, {5, 6, 7}},    {8, {9, 10, 24}},
                               {11, {39, 40, 41}}, {19, {21, 22, 23}}, {29, {42, 43, 44}},
                               {30, {45, 46, 47}}, {31, {51, 52, 53}}, {32, {48, 49, 50}}};
    for (const Family& f : families) {
        for (int v : f.variants) {
            UnitDefinition expected = row(f.base);
            expected.id = row(v).id;
            expected.sprite_key = row(v).sprite_key;
            expected.rarity = row(v).rarity;
            expected.base_values = row(v).base_values;
            expected.card_attributes = row(v).card_attributes;
            EXPECT_EQ(differences(row(v), expected), "") << "row " << v;
            EXPECT_GT(row(v).rarity, 0) << "row " << v;
            const auto& base_cards = row(f.base).card_attributes;
            ASSERT_GE(row(v).card_attributes.size(), base_cards.size()) << "row " << v;
            EXPECT_TRUE(std::equal(base_cards.begin(), base_cards.end(), row(v).card_attributes.begin()))
                << "row " << v << " does not start with its base row's card attributes";
        }
    }
}

TEST_F(UnitTable, UnusedAndUnlistedRows) {
    for (int i : {12, 37}) {
        UnitDefinition unused;
        unused.listed = 0;
        EXPECT_EQ(differences(row(i), unused), "") << "row " << i;
    }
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
        size_t expected = attack_counts.count(i) ? attack_counts[i] : 0;
        EXPECT_EQ(row(i).attack_sounds.size(), expected) << "row " << i;
        for (int32_t id : row(i).attack_sounds) EXPECT_EQ(id, 0) << "row " << i;
        EXPECT_EQ(row(i).impact_sound, 0) << "row " << i;
    }
}

TEST(UnitTableSounds, ALoadedBankGivesEachRowTheIdsOfItsNamedEntries) {
    // Stand-in for a loaded sound bank: the id at table position p is 1000 + p.
    for (int p = 0; p < sound_id_count; ++p) game_content.sound_id_tables.ids[p] = 1000 + p;
    build_unit_definitions();
    struct Sounds {
        int row;
        std::vector<int32_t> attack;
        int32_t impact;
    };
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
    game_content.sound_id_tables = SoundIdTables{};
}

TEST(UnitDefinitionDefaults, WriteOnlyTheSixteenDefaults) {
    UnitDefinition d;
    d.id = "scratch";
    d.body_mass = 3;
    d.base_values.fill(7.5);
    set_unit_definition_defaults(d);
    const std::map<int32_t, double> defaults = {
        {3, 1.0}, {7, 200}, {6, 80}, {39, 300}, {11, 2.0}, {13, 0.2}, {14, 0.2}, {22, 10},
        {19, 0.65}, {23, 2.0}, {38, 2.0}, {34, 1.0}, {44, 1.0}, {45, 1.0}, {27, 1.0}, {53, 1.0}};
    ASSERT_EQ(defaults.size(), 16u);
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
        double expected = defaults.count(kind) ? defaults.at(kind) : 7.5;
        EXPECT_EQ(d.base_values[size_t(kind)], expected) << "kind " << kind;
    }
    EXPECT_EQ(d.id, "scratch");
    EXPECT_EQ(d.body_mass, 3);
}

TEST_F(UnitTable, KeysAreWellFormed) {
    // Whether each key names an animation of the atlas is checked where the
    // atlas is loaded; here: present where the row needs one, and in the
    // families the draw code expects.
    auto is_key = [](const std::string& key) {
        if (key.empty()) return false;
        for (char c : key)
            if (!(std::islower((unsigned char)c) || std::isdigit((unsigned char)c) || c == '-' || c == '_'))
                return false;
        return true;
    };
    std::map<std::string, int> ids;
    for (int i = 0; i < unit_definition_count; ++i) {
        const UnitDefinition& d = row(i);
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
    const auto first = game_content.unit_definitions;
    for (UnitDefinition& d : game_content.unit_definitions) {
        d.id = "scribbled";
        d.base_values[attribute_health] = -1;
        d.card_attributes.push_back(99);
    }
    build_unit_definitions();
    for (int i = 0; i < unit_definition_count; ++i)
        EXPECT_EQ(differences(row(i), first[size_t(i)]), "") << "row " << i;
}
