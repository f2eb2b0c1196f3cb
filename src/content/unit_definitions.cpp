/*
 * Fills the unit table in game_content with hard-coded records for the player's units, the enemies
 * and the bosses. build_unit_definitions resets the rows, then write_unit_rows passes over them
 * twice: base rows get shared defaults plus their own numbers, and rarity variants are copied from
 * finished base rows and adjusted. Later writes win, so a value comes from the variant if it sets
 * one, else from the base row, the defaults or the reset record. Rows are addressed by position
 * and a variant names its base by number, so moving a row means changing each number that points
 * to it.
 */
#include "content/unit_definitions.h"

#include <initializer_list>
#include <utility>

#include "audio/sound_lookup.h"
#include "content/game_content.h"

namespace {

using AttributeSetting = std::pair<int32_t, double>;

// Writes only the listed kinds and leaves the other entries alone, which is what lets defaults,
// base rows and variants be layered by repeated calls. The kind is used directly as an index, so
// it must lie within base_values. If one list names a kind twice, the later pair wins.
void set_base_values(UnitDefinition& d, std::initializer_list<AttributeSetting> values) {
    for (const auto& [kind, value] : values) d.base_values[size_t(kind)] = value;
}

// Extends the list already in the record, keeping its order, and does not look for duplicates. A
// variant should therefore name only kinds that its base row does not already show, or the same
// kind would be in the list twice.
void append_card_attributes(UnitDefinition& d, std::initializer_list<int32_t> kinds) {
    d.card_attributes.insert(d.card_attributes.end(), kinds);
}

// A row written from the default record: identity, then the default base values.
UnitDefinition& start_base_row(UnitDefinition& d, uint32_t tags, int32_t kind, int32_t rarity,
                               const char* id, const char* base_key, const char* sprite_key) {
    // Only the identity fields and the default base values are written here. Other fields, such as
    // listed, body_mass or skin_count, keep what the row held before, so the row must be freshly
    // reset, as build_unit_definitions does.
    d.tags = tags;
    d.kind = kind;
    d.rarity = rarity;
    d.id = id;
    d.base_key = base_key;
    d.sprite_key = sprite_key;
    // The defaults go in before the caller's own set_base_values call so that the row's numbers
    // win. The witch doctor, for instance, gets attribute_goo_heal_per_tick 10 here and then
    // raises it to 20. Applied afterwards, the defaults would put it back to 10.
    set_unit_definition_defaults(d);
    return d;
}

// A rarity variant starts as a whole copy of its base row (effects, sounds,
// body, base values, card attributes) and then overrides what differs.
UnitDefinition& start_variant_row(UnitDefinition* table, int row, int base_row, int32_t rarity,
                                  const char* id, const char* sprite_key) {
    UnitDefinition& d = table[row];
    // The copy replaces the whole record, so it has to come before the assignments below or it
    // would erase them. It also needs the base row to be complete already. Tags, kind and base_key
    // are not reassigned: the rare orc warrior gets its own id but keeps the base_key
    // "orc-warrior".
    d = table[base_row];
    d.rarity = rarity;
    d.id = id;
    d.sprite_key = sprite_key;
    return d;
}

// Expects rows that have just been reset. Each block binds d to a row inside the table, so edits
// land in place. Every base row sets health, damage, attack speed, attack range, critical chance
// and power cost itself, because the shared defaults do not cover those six. Sound ids are looked
// up while the rows are written, and the rows keep the results.
void write_unit_rows(UnitDefinition* table) {
    // Base rows: the common variant of each recruitable unit, the enemies,
    // the bosses, the hero, the chieftain and the totem row.
    {
        // The orc warrior variants further down copy from literal row 0, so starting_unit_row and
        // that literal have to name the same row.
        UnitDefinition& d = start_base_row(table[starting_unit_row], unit_tags_player_melee_fighter,
            unit_kind_orc_warrior, rarity_common, "orc-warrior", "orc-warrior", "unit-orc_skin0");
        // Melee rows put this at or near 0, while the trebuchet uses 1 and the totem 0.95. Rows
        // that do not set it, such as the archer, keep the value from the reset record.
        d.formation_position = 0.0f;
        set_base_values(d, {{attribute_health, 100}, {attribute_damage, 10},
            {attribute_attack_speed, 0.85}, {attribute_attack_range, 24},
            {attribute_critical_chance, 0.05}, {attribute_power_cost, 1}});
        // This assignment sets the complete list for the base row. Variants inherit it and add to
        // the end, so a kind added here also appears in rows 1 to 3.
        d.card_attributes = {attribute_health, attribute_damage, attribute_attack_speed};
    }
    {
        // Rows 5, 6 and 7 copy this one, so its beam, origin, sound and formation position reach
        // all three. A change to one of those fields here changes the whole family.
        UnitDefinition& d = start_base_row(table[4], unit_tags_player_instant_caster,
            unit_kind_shaman, rarity_common, "shaman", "shaman", "unit-shaman_skin0");
        // Rows that attack with a beam set beam_effect and leave projectile_effect alone. The
        // priest and the totem follow the same pattern, and no row here sets both.
        d.beam_effect = "vfx-lightning-beam-action";
        d.beam_origin = {0.0f, 30.0f};
        d.attack_sounds = {sound_id_of("lightning_strike", 0)};
        d.formation_position = 0.2f;
        set_base_values(d, {{attribute_health, 50}, {attribute_damage, 35},
            {attribute_attack_speed, 0.8}, {attribute_attack_range, 80},
            {attribute_critical_chance, 0.05}, {attribute_power_cost, 2}});
        d.card_attributes = {attribute_health, attribute_damage, attribute_attack_speed,
            attribute_attack_range};
    }
    {
        // Base for rows 9, 10 and 24. The epic variant sits far from the other two, so a search
        // near this row does not find the whole family.
        UnitDefinition& d = start_base_row(table[8], unit_tags_player_projectile_caster,
            unit_kind_witch_doctor, rarity_common, "witch-doctor", "witch-doctor",
            "unit-witch-doctor_skin0");
        d.projectile_effect = "vfx-potion-projectile-action";
        d.impact_effect = "vfx-potion-impact-start-top";
        d.attack_sounds = {sound_id_of("throw_whoosh", 0), sound_id_of("throw_whoosh", 1)};
        d.impact_sound = sound_id_of("witchdoctor_glass_break", 0);
        // The heal value replaces the default of 10. The splash radius and the two flask values
        // have no shared default, so variants that do not mention them, such as the rare one, get
        // exactly these numbers.
        set_base_values(d, {{attribute_health, 100}, {attribute_damage, 25},
            {attribute_attack_speed, 0.5}, {attribute_attack_range, 160},
            {attribute_critical_chance, 0}, {attribute_power_cost, 2},
            {attribute_goo_heal_per_tick, 20}, {attribute_splash_radius, 80},
            {attribute_attack_speed_flask_increase, 0.2}, {attribute_frosty_flask_slow, 0.2}});
        d.card_attributes = {attribute_health, attribute_damage, attribute_attack_range,
            attribute_goo_heal_per_tick};
    }
    {
        // Base for rows 39, 40 and 41, which inherit the projectile, the impact effect and sound,
        // and the 1.3 body radius.
        UnitDefinition& d = start_base_row(table[11], unit_tags_player_siege, unit_kind_catapult,
            rarity_common, "catapult", "catapult", "unit-catapult");
        d.projectile_effect = "vfx-catapult-projectile";
        d.impact_effect = "vfx-catapult-impact-action";
        d.impact_sound = sound_id_of("stone_impact", 0);
        d.body_radius = 1.3f;
        set_base_values(d, {{attribute_health, 150}, {attribute_damage, 80},
            {attribute_attack_speed, 0.45}, {attribute_attack_range, 170},
            {attribute_critical_chance, 0.03}, {attribute_power_cost, 3},
            {attribute_splash_radius, 85}});
        d.card_attributes = {attribute_health, attribute_damage, attribute_attack_speed,
            attribute_attack_range};
    }
    // This row never goes through start_base_row, so it has no identity and lacks the default base
    // values too; its attribute_scale, for example, is not set to 1. It stays in the table so that
    // the numbers of the rows after it do not shift.
    table[12].listed = 0;  // unused row
    {
        UnitDefinition& d = start_base_row(table[13], unit_tags_enemy_melee_fighter,
            unit_kind_peasant, rarity_common, "peasant", "", "unit-peasant");
        d.body_radius = 0.85f;
        d.body_mass = 17.0f;
        d.formation_position = 0.0f;
        // The two gold amounts form a range, here 1 to 3. Each row that sets them keeps the
        // minimum below the maximum, and new enemy rows should do the same.
        set_base_values(d, {{attribute_health, 70}, {attribute_damage, 10},
            {attribute_attack_speed, 1.55}, {attribute_attack_range, 20},
            {attribute_critical_chance, 0}, {attribute_power_cost, 0},
            {attribute_gold_drop_amount_min, 1}, {attribute_gold_drop_amount_max, 3}});
    }
    {
        // The sprite key stops at "_skin" with no digit, unlike "unit-orc_skin0", which names one
        // skin. The rows with such an open key, namely archer, priest, knight and wizard, also set
        // skin_count, so the key and the count belong together.
        UnitDefinition& d = start_base_row(table[14], unit_tags_enemy_ranged_fighter,
            unit_kind_archer, rarity_common, "archer", "", "unit-archer_skin");
        d.skin_count = 4;
        d.projectile_effect = "vfx-arrow";
        d.impact_sound = sound_id_of("arrow_hit", 0);
        d.body_mass = 17.0f;
        // The rows that set this flag, here and for the wizard and the cryomancer, also give an
        // attribute_damage_radius. Keep the two together when adding another such projectile.
        d.projectile_passes_target = 1;
        set_base_values(d, {{attribute_health, 50}, {attribute_damage, 30},
            {attribute_attack_speed, 0.8}, {attribute_attack_range, 140},
            {attribute_critical_chance, 0}, {attribute_power_cost, 0},
            {attribute_gold_drop_amount_min, 2}, {attribute_gold_drop_amount_max, 8},
            {attribute_damage_radius, 10}});
    }
    {
        // The beam starts at -8 in the first coordinate, where the shaman uses 0; both use 30 in
        // the second. Like other rows outside the recruitable families, this one leaves
        // card_attributes as the reset record has it.
        UnitDefinition& d = start_base_row(table[15], unit_tags_enemy_healer_caster,
            unit_kind_priest, rarity_common, "priest", "", "unit-priest_skin");
        d.skin_count = 3;
        d.beam_effect = "vfx-heal-beam-action";
        d.beam_origin = {-8.0f, 30.0f};
        d.body_mass = 17.0f;
        d.formation_position = 0.6f;
        set_base_values(d, {{attribute_health, 100}, {attribute_damage, 40},
            {attribute_attack_speed, 1}, {attribute_attack_range, 160},
            {attribute_critical_chance, 0}, {attribute_power_cost, 0},
            {attribute_gold_drop_amount_min, 5}, {attribute_gold_drop_amount_max, 50}});
    }
    {
        UnitDefinition& d = start_base_row(table[16], unit_tags_enemy_melee_fighter,
            unit_kind_knight, rarity_common, "knight", "", "unit-knight_skin");
        d.skin_count = 4;
        d.body_mass = 17.0f;
        d.formation_position = 0.25f;
        // The paladin further down repeats these numbers in its own base row instead of copying
        // them, so a balance change here does not carry over to it.
        set_base_values(d, {{attribute_health, 420}, {attribute_damage, 75},
            {attribute_attack_speed, 1.15}, {attribute_attack_range, 25},
            {attribute_critical_chance, 0.05}, {attribute_power_cost, 0},
            {attribute_gold_drop_amount_min, 5}, {attribute_gold_drop_amount_max, 45}});
    }
    {
        // Uses the same projectile, impact effect and impact sound as the catapult, but spells
        // them out because this is a base row and not a variant. Changing the catapult's effects
        // leaves this row as it is.
        UnitDefinition& d = start_base_row(table[17], unit_tags_enemy_siege, unit_kind_trebuchet,
            rarity_common, "trebuchet", "", "unit-trebuchet");
        d.projectile_effect = "vfx-catapult-projectile";
        d.impact_effect = "vfx-catapult-impact-action";
        d.impact_sound = sound_id_of("stone_impact", 0);
        d.body_radius = 1.3f;
        d.body_mass = 17.0f;
        d.formation_position = 1.0f;
        set_base_values(d, {{attribute_health, 200}, {attribute_damage, 120},
            {attribute_attack_speed, 0.4}, {attribute_attack_range, 420},
            {attribute_critical_chance, 0.01}, {attribute_power_cost, 0},
            {attribute_gold_drop_amount_min, 10}, {attribute_gold_drop_amount_max, 125},
            {attribute_splash_radius, 60}});
    }
    {
        // The attack range of 10000 is far beyond that of ordinary ranged rows, which lie between
        // 140 and 190 for the archer, the cryomancer, the witch doctors and the hero. The body
        // mass of 100000 likewise dwarfs the 17 used for common enemies.
        UnitDefinition& d = start_base_row(table[18], unit_tags_ranged_boss, unit_kind_wizard,
            rarity_common, "wizard", "", "unit-wizard_skin");
        d.skin_count = 3;
        d.projectile_effect = "vfx-magic-ball-action";
        d.projectile_rotates = 0;
        // Several ids may be listed here: three for this row, two for the witch doctor and one for
        // the shaman. Code that uses attack_sounds must not assume a fixed number of entries.
        d.attack_sounds = {sound_id_of("arcane_cast", 0), sound_id_of("arcane_cast", 1),
            sound_id_of("arcane_cast", 2)};
        d.impact_sound = sound_id_of("arcane_hit", 0);
        d.body_mass = 100000.0f;
        d.projectile_passes_target = 1;
        set_base_values(d, {{attribute_health, 400}, {attribute_damage, 10},
            {attribute_attack_speed, 1}, {attribute_attack_range, 10000},
            {attribute_critical_chance, 0}, {attribute_power_cost, 0},
            {attribute_gold_drop_amount_min, 60}, {attribute_gold_drop_amount_max, 120},
            {attribute_damage_radius, 25}});
    }
    {
        // Base for rows 21, 22 and 23. The rare variant does not mention the damage radius and
        // keeps 50, while the epic and legendary ones widen it to 80. All three inherit the
        // projectile sweep and the death effect.
        UnitDefinition& d = start_base_row(table[19], unit_tags_player_flying_creature,
            unit_kind_dragon, rarity_common, "dragon", "dragon", "unit-dragon_skin0");
        d.death_effect = "vfx-unit-juggernaut-detonation-action";
        set_base_values(d, {{attribute_health, 450}, {attribute_damage, 60},
            {attribute_attack_speed, 0.85}, {attribute_attack_range, 70},
            {attribute_critical_chance, 0}, {attribute_power_cost, 3},
            {attribute_damage_radius, 50}, {attribute_projectile_sweep, 1}});
        d.card_attributes = {attribute_health, attribute_damage, attribute_attack_speed};
    }
    {
        // Built with the default circle of fields: no capsule, camera or own_behaviour settings
        // are given, so those stay as reset. Only the radius, the mass and the formation position
        // differ in the body setup.
        UnitDefinition& d = start_base_row(table[demon_boss_unit_row], unit_tags_melee_boss, unit_kind_demon,
            rarity_common, "demon", "", "unit-demon_skin0");
        d.body_radius = 2.0f;
        d.body_mass = 10000.0f;
        d.formation_position = 0.2f;
        set_base_values(d, {{attribute_health, 3000}, {attribute_damage, 30},
            {attribute_attack_speed, 1}, {attribute_attack_range, 25},
            {attribute_critical_chance, 0.05}, {attribute_power_cost, 0},
            {attribute_gold_drop_amount_min, 100}, {attribute_gold_drop_amount_max, 150},
            {attribute_splash_radius, 60}});
    }
    {
        // Shares the base_key of the witch doctor and the sprite of its legendary variant, and
        // repeats most of that variant's numbers, but with damage 10 instead of 35 and power cost
        // 0. It is written out in full, so edits to row 8 or row 10 do not reach it and have to be
        // made here as well.
        UnitDefinition& d = start_base_row(table[hero_unit_row], unit_tags_player_hero_caster, unit_kind_hero,
            rarity_legendary, "hero", "witch-doctor", "unit-witch-doctor_skin3");
        d.projectile_effect = "vfx-potion-projectile-action";
        d.impact_effect = "vfx-potion-impact-start-top";
        d.attack_sounds = {sound_id_of("throw_whoosh", 0), sound_id_of("throw_whoosh", 1)};
        d.impact_sound = sound_id_of("witchdoctor_glass_break", 0);
        // Clears listed although the row is a complete unit. A cleared flag therefore does not
        // mean that a row is empty, as it does for rows 12 and 37.
        d.listed = 0;
        set_base_values(d, {{attribute_health, 200}, {attribute_damage, 10},
            {attribute_attack_speed, 0.7}, {attribute_attack_range, 190},
            {attribute_critical_chance, 0}, {attribute_power_cost, 0},
            {attribute_goo_heal_per_tick, 30}, {attribute_splash_radius, 90},
            {attribute_attack_speed_flask_increase, 0.22}, {attribute_frosty_flask_slow, 0.22},
            {attribute_midas_flask_chance, 0.08}});
        d.card_attributes = {attribute_health, attribute_damage, attribute_attack_range,
            attribute_goo_heal_per_tick, attribute_midas_flask_chance};
    }
    {
        // Row 28 has the same kind and the same id, "grub". Neither value identifies a single row,
        // so code that needs this one has to go by grub_boss_unit_row or also check listed, which
        // is cleared only in row 28.
        UnitDefinition& d = start_base_row(table[grub_boss_unit_row], unit_tags_projectile_boss, unit_kind_grub,
            rarity_common, "grub", "", "boss-grub");
        d.attack_sounds = {sound_id_of("grub_attack", 0)};
        d.own_behaviour = 1;
        // The rows that set camera_anchor also give a camera_offset, and the offset differs by
        // boss: -300 here, -200 for the snake and -328 for the skeleton king.
        d.camera_anchor = 1;
        d.camera_offset = -300.0f;
        d.no_corpse = 1;
        // Each row that picks the capsule shape also sets capsule_centres and body_radius. The
        // centres differ from boss to boss, so a new capsule row needs its own set.
        d.body_shape = body_shape_capsule;
        d.fixed_rotation = 0;
        d.body_radius = 5.0f;
        d.body_mass = 100000.0f;
        d.capsule_centres = {0.0f, 0.0f, -400.0f, 0.0f};
        set_base_values(d, {{attribute_health, 40000}, {attribute_damage, 100},
            {attribute_attack_speed, 1}, {attribute_attack_range, 70},
            {attribute_critical_chance, 0}, {attribute_power_cost, 0},
            {attribute_gold_drop_amount_min, 5000}, {attribute_gold_drop_amount_max, 7000},
            {attribute_damage_radius, 50}, {attribute_projectile_sweep, 1},
            {attribute_knockback_chance, 1}, {attribute_knockback_force, 1500}});
    }
    {
        // All values are zero except the power cost of 1, but the shared defaults still apply. The
        // scale therefore stays 1 and attribute_battle_movement_speed stays 80 unless they are set
        // here.
        UnitDefinition& d = start_base_row(table[totem_unit_row], unit_tags_player_totem, unit_kind_totem,
            rarity_common, "", "", "");
        d.beam_effect = "vfx-totem-beam-action";
        d.body_radius = 0.5f;
        d.formation_position = 0.95f;
        d.listed = 0;
        set_base_values(d, {{attribute_health, 0}, {attribute_damage, 0},
            {attribute_attack_speed, 0}, {attribute_attack_range, 0},
            {attribute_critical_chance, 0}, {attribute_power_cost, 1}});
    }
    {
        // A second grub record that repeats the body and camera settings of the first and adds a
        // projectile and an impact effect. Range is 10000 instead of 70, damage 25 instead of 100
        // and attack speed 0.9 instead of 1. It is no copy, so a change to the shared body
        // settings must be made in both rows.
        UnitDefinition& d = start_base_row(table[28], unit_tags_projectile_boss, unit_kind_grub,
            rarity_common, "grub", "", "boss-grub");
        d.projectile_effect = "vfx-potion-projectile-action";
        d.impact_effect = "vfx-potion-impact-start-top";
        d.attack_sounds = {sound_id_of("grub_attack", 0)};
        d.own_behaviour = 1;
        d.camera_anchor = 1;
        d.camera_offset = -300.0f;
        d.no_corpse = 1;
        d.body_shape = body_shape_capsule;
        d.fixed_rotation = 0;
        d.body_radius = 5.0f;
        d.body_mass = 100000.0f;
        d.capsule_centres = {0.0f, 0.0f, -400.0f, 0.0f};
        d.listed = 0;
        set_base_values(d, {{attribute_health, 40000}, {attribute_damage, 25},
            {attribute_attack_speed, 0.9}, {attribute_attack_range, 10000},
            {attribute_critical_chance, 0}, {attribute_power_cost, 0},
            {attribute_gold_drop_amount_min, 5000}, {attribute_gold_drop_amount_max, 7000},
            {attribute_damage_radius, 50}, {attribute_projectile_sweep, 1},
            {attribute_splash_radius, 110}, {attribute_knockback_force, 1500}});
    }
    {
        // Base for rows 42, 43 and 44. Its seek range of 1 replaces the default of 300, and since
        // no variant sets that value, the whole family inherits it.
        UnitDefinition& d = start_base_row(table[29], unit_tags_player_melee_fighter,
            unit_kind_assassin, rarity_common, "assassin", "assassin", "unit-assassin");
        d.formation_position = 0.0f;
        set_base_values(d, {{attribute_health, 100}, {attribute_damage, 12},
            {attribute_attack_speed, 0.85}, {attribute_attack_range, 24},
            {attribute_critical_chance, 0.25}, {attribute_power_cost, 1}, {attribute_seek_range, 1},
            {attribute_critical_splash_damage_multiplier, 0.5},
            {attribute_critical_splash_radius, 160}});
        // The critical splash values are already in this list, so variants that raise them do not
        // append them again. They add only the first-attack chance, which this row does not have.
        d.card_attributes = {attribute_health, attribute_damage, attribute_attack_speed,
            attribute_critical_chance, attribute_critical_splash_damage_multiplier,
            attribute_critical_splash_radius};
    }
    {
        // Base for rows 45, 46 and 47. The two dissipation values are set here but left off the
        // card list, which is why each variant appends them.
        UnitDefinition& d = start_base_row(table[30], unit_tags_player_melee_fighter,
            unit_kind_troll, rarity_common, "troll", "troll", "unit-troll");
        d.body_radius = 1.65f;
        d.formation_position = 0.0f;
        set_base_values(d, {{attribute_health, 250}, {attribute_damage, 20},
            {attribute_attack_speed, 0.7}, {attribute_attack_range, 24},
            {attribute_critical_chance, 0.05}, {attribute_power_cost, 1},
            {attribute_damage_dissipation_amount, 0.1}, {attribute_damage_dissipation_radius, 80}});
        d.card_attributes = {attribute_health, attribute_damage, attribute_attack_speed};
    }
    {
        // Base for rows 51, 52 and 53, which change numbers only and inherit every effect and size
        // given here.
        UnitDefinition& d = start_base_row(table[31], unit_tags_player_area_fighter,
            unit_kind_warg_raider, rarity_common, "warg-raider", "warg-raider", "unit-warg");
        d.death_effect = "vfx-unit-juggernaut-detonation-action";
        // The same effect name is used for area_attack_effect and flame_effect, each with its own
        // size fields. flame_length and the first number of area_size are both 100, so check one
        // when changing the other.
        d.area_attack_effect = "vfx-unit-warg-flamethrower-action";
        d.area_effect_size = {160.0f, 64.0f};
        d.area_size = {100.0f, 12.0f};
        d.flame_effect = "vfx-unit-warg-flamethrower-action";
        d.flame_length = 100.0f;
        d.body_radius = 1.1f;
        d.formation_position = 0.0f;
        set_base_values(d, {{attribute_health, 100}, {attribute_damage, 12},
            {attribute_attack_speed, 0.85}, {attribute_attack_range, 24},
            {attribute_critical_chance, 0.05}, {attribute_power_cost, 1},
            {attribute_hook_cooldown, 2}, {attribute_hook_count, 1}, {attribute_hook_range, 300}});
        d.card_attributes = {attribute_health, attribute_damage, attribute_hook_cooldown,
            attribute_hook_count, attribute_hook_range};
    }
    {
        // Base for rows 48, 49 and 50. They inherit the death effect, the no_knockback flag and
        // the boss damage multiplier of 3, which replaces the default of 1.
        UnitDefinition& d = start_base_row(table[32], unit_tags_player_melee_fighter,
            unit_kind_juggernaut, rarity_common, "juggernaut", "juggernaut", "unit-juggernaut");
        d.death_effect = "vfx-catapult-impact-action";
        d.no_knockback = 1;
        d.formation_position = 0.0f;
        // The attack speed does not fit in a signed 32-bit integer, but the setting pairs carry
        // doubles, which hold it exactly. The variants do not override it, so all four juggernaut
        // rows share this value.
        set_base_values(d, {{attribute_health, 250}, {attribute_damage, 450},
            {attribute_attack_speed, 4294967295}, {attribute_attack_range, 24},
            {attribute_critical_chance, 0.05}, {attribute_power_cost, 1},
            {attribute_battle_movement_speed, 136}, {attribute_splash_radius, 160},
            {attribute_boss_damage_multiplier, 3}});
        d.card_attributes = {attribute_health, attribute_damage, attribute_attack_speed,
            attribute_battle_movement_speed, attribute_boss_damage_multiplier};
    }
    {
        // Has the same base_key and the same six numbers as the orc warrior, with its own kind, id
        // and sprite. It is a separate base row, so balance changes to the orc warrior have to be
        // repeated here if the two are to stay equal.
        UnitDefinition& d = start_base_row(table[chieftain_card_unit_row], unit_tags_player_melee_fighter,
            unit_kind_chieftain, rarity_common, "chieftain", "orc-warrior", "unit-chieftain");
        d.formation_position = 0.0f;
        d.listed = 0;
        set_base_values(d, {{attribute_health, 100}, {attribute_damage, 10},
            {attribute_attack_speed, 0.85}, {attribute_attack_range, 24},
            {attribute_critical_chance, 0.05}, {attribute_power_cost, 1}});
        d.card_attributes = {attribute_health, attribute_damage, attribute_attack_speed};
    }
    {
        UnitDefinition& d = start_base_row(table[34], unit_tags_enemy_ranged_fighter,
            unit_kind_cryomancer, rarity_common, "cryomancer", "", "unit-cryomancer");
        d.projectile_effect = "vfx-enemy-cryo-bolt";
        // The third component is 2, so code that handles tints cannot assume that each component
        // lies between 0 and 1.
        d.projectile_tint = {0.0f, 1.0f, 2.0f, 1.0f};
        d.impact_sound = sound_id_of("ice_hit", 0);
        d.body_mass = 17.0f;
        d.projectile_passes_target = 1;
        set_base_values(d, {{attribute_health, 50}, {attribute_damage, 15},
            {attribute_attack_speed, 0.8}, {attribute_attack_range, 140},
            {attribute_critical_chance, 0}, {attribute_power_cost, 0},
            {attribute_gold_drop_amount_min, 2}, {attribute_gold_drop_amount_max, 8},
            {attribute_damage_radius, 10}});
    }
    {
        UnitDefinition& d = start_base_row(table[35], unit_tags_enemy_melee_fighter,
            unit_kind_paladin, rarity_common, "paladin", "", "unit-paladin");
        d.body_mass = 17.0f;
        d.formation_position = 0.25f;
        // Adds a splash radius to the knight's numbers and lowers the blast factor from its
        // default of 1 to 0.5.
        set_base_values(d, {{attribute_health, 420}, {attribute_damage, 75},
            {attribute_attack_speed, 1.15}, {attribute_attack_range, 25},
            {attribute_critical_chance, 0.05}, {attribute_power_cost, 0},
            {attribute_gold_drop_amount_min, 5}, {attribute_gold_drop_amount_max, 45},
            {attribute_splash_radius, 60}, {attribute_instant_blast_damage_factor, 0.5}});
    }
    {
        UnitDefinition& d = start_base_row(table[36], unit_tags_enemy_flying_creature,
            unit_kind_griffon, rarity_common, "griffon", "wip", "unit-griffon");
        d.death_effect = "vfx-catapult-impact-action";
        d.projectile_effect = "vfx-potion-projectile-action";
        d.impact_sound = sound_id_of("orb_bounce", 0);
        set_base_values(d, {{attribute_health, 300}, {attribute_damage, 20},
            {attribute_attack_speed, 0.85}, {attribute_attack_range, 70},
            {attribute_critical_chance, 0}, {attribute_power_cost, 3},
            {attribute_gold_drop_amount_min, 5}, {attribute_gold_drop_amount_max, 45},
            {attribute_damage_radius, 10}, {attribute_projectile_bounces, 4}});
    }
    // As with row 12, only the reset record remains here, with no identity and no default base
    // values. Code that walks the table has to check listed before it relies on such a row.
    table[37].listed = 0;  // unused row
    {
        // Uses the sprite key and the attack sound of the grub, but sets no body shape, so the
        // shape stays that of the reset record even with a radius of 5.
        UnitDefinition& d = start_base_row(table[snake_boss_unit_row], unit_tags_instant_boss, unit_kind_snake,
            rarity_common, "snake", "", "boss-grub");
        d.attack_sounds = {sound_id_of("grub_attack", 0)};
        d.own_behaviour = 1;
        d.camera_anchor = 1;
        d.camera_offset = -200.0f;
        d.no_corpse = 1;
        d.body_radius = 5.0f;
        d.body_mass = 100000.0f;
        set_base_values(d, {{attribute_health, 40000}, {attribute_damage, 100},
            {attribute_attack_speed, 1}, {attribute_attack_range, 100},
            {attribute_critical_chance, 0}, {attribute_power_cost, 0},
            {attribute_gold_drop_amount_min, 26000}, {attribute_gold_drop_amount_max, 34000},
            {attribute_damage_radius, 50}, {attribute_projectile_sweep, 1},
            {attribute_knockback_chance, 1}, {attribute_knockback_force, 1500}});
    }
    {
        // A capsule like the grub, yet fixed_rotation is not touched here, while the grub and the
        // golem clear it. The capsule shape by itself thus says nothing about rotation.
        UnitDefinition& d = start_base_row(table[skeleton_king_boss_unit_row], unit_tags_instant_boss,
            unit_kind_skeleton_king, rarity_common, "skeleton-king", "", "boss-skelly");
        d.attack_sounds = {sound_id_of("grub_attack", 0)};
        d.own_behaviour = 1;
        d.camera_anchor = 1;
        d.camera_offset = -328.0f;
        d.no_corpse = 1;
        d.body_shape = body_shape_capsule;
        d.body_radius = 8.0f;
        d.body_mass = 100000.0f;
        d.capsule_centres = {0.0f, 0.0f, -500.0f, 500.0f};
        // The attack speed is a floating-point division and comes to about 0.163; with whole
        // numbers such a fraction would become 0. The movement speed of 0 has to be written out,
        // because leaving it away would keep the default of 80.
        set_base_values(d, {{attribute_health, 40000}, {attribute_damage, 100},
            {attribute_attack_speed, 1.0 / 6.15}, {attribute_attack_range, 100},
            {attribute_critical_chance, 0}, {attribute_power_cost, 0},
            {attribute_gold_drop_amount_min, 13000}, {attribute_gold_drop_amount_max, 17000},
            {attribute_damage_radius, 50}, {attribute_projectile_sweep, 1},
            {attribute_knockback_chance, 1}, {attribute_knockback_force, 500},
            {attribute_battle_movement_speed, 0}});
    }
    {
        // The only own_behaviour boss here without camera settings, so that flag must not be taken
        // to mean that camera_anchor is set too. Its attack speed and attack range are both 0.
        UnitDefinition& d = start_base_row(table[golem_boss_unit_row], unit_tags_plain_boss, unit_kind_golem,
            rarity_common, "golem", "", "boss-golem");
        d.own_behaviour = 1;
        d.body_shape = body_shape_capsule;
        d.fixed_rotation = 0;
        d.body_radius = 3.0f;
        d.body_mass = 100000.0f;
        d.capsule_centres = {0.0f, -90.0f, 0.0f, 90.0f};
        set_base_values(d, {{attribute_health, 40000}, {attribute_damage, 100},
            {attribute_attack_speed, 0}, {attribute_attack_range, 0},
            {attribute_critical_chance, 0}, {attribute_power_cost, 0},
            {attribute_gold_drop_amount_min, 35000}, {attribute_gold_drop_amount_max, 45000}});
    }

    // Rarity variants: a copy of the base row with their own id, sprite, rarity,
    // the base values that differ and any extra attributes shown on the card.
    {
        // Only health and damage change. Attack speed 0.85, range 24, critical chance 0.05 and
        // power cost 1 come from row 0, so a later edit to those base numbers changes this row as
        // well.
        UnitDefinition& d = start_variant_row(table, 1, 0, rarity_rare, "orc-warrior-rare",
            "unit-orc_skin1");
        set_base_values(d, {{attribute_health, 150}, {attribute_damage, 20}});
    }
    {
        // Higher rarity does not mean that each number is higher: health is 130 here against 150
        // for the rare variant, while attack speed rises to 1.15. The catapult, assassin, troll,
        // juggernaut and warg raider families show the same dip in epic health, so do not sort or
        // derive tiers from these values.
        UnitDefinition& d = start_variant_row(table, 2, 0, rarity_epic, "orc-warrior-epic",
            "unit-orc_skin2");
        set_base_values(d, {{attribute_health, 130}, {attribute_damage, 20},
            {attribute_attack_speed, 1.15}, {attribute_attack_range, 25}});
    }
    {
        UnitDefinition& d = start_variant_row(table, 3, 0, rarity_legendary,
            "orc-warrior-legendary", "unit-orc_skin3");
        set_base_values(d, {{attribute_health, 150}, {attribute_damage, 30},
            {attribute_attack_speed, 0.9}, {attribute_attack_range, 25},
            {attribute_critical_chance, 0.25}, {attribute_knockback_chance, 0.4},
            {attribute_knockback_force, 460}});
        // The card list grows from three entries to five. The critical damage multiplier is not
        // set in this row or in row 0, so the value behind that entry is the shared default of 2.
        // The knockback chance of 0.4 applies to the row but is not put on the card list.
        append_card_attributes(d, {attribute_critical_damage_multiplier,
            attribute_knockback_force});
    }
    {
        // Row order does not follow rarity in this family: row 5 is epic, row 6 legendary and row
        // 7 rare. Read the rarity field instead of working it out from the distance to the base
        // row.
        UnitDefinition& d = start_variant_row(table, 5, 4, rarity_epic, "shaman-epic",
            "unit-shaman_skin2");
        set_base_values(d, {{attribute_health, 70}, {attribute_damage, 50},
            {attribute_attack_speed, 0.85}, {attribute_attack_range, 90},
            {attribute_projectile_chain_count, 2}});
        append_card_attributes(d, {attribute_projectile_chain_count});
    }
    {
        UnitDefinition& d = start_variant_row(table, 6, 4, rarity_legendary, "shaman-legendary",
            "unit-shaman_skin3");
        set_base_values(d, {{attribute_health, 100}, {attribute_damage, 60},
            {attribute_attack_speed, 0.85}, {attribute_attack_range, 100},
            {attribute_projectile_chain_count, 2}, {attribute_damage_rupture_chance, 0.1}});
        // The rupture chance set above is left out of the card list; only the chain count is
        // added.
        append_card_attributes(d, {attribute_projectile_chain_count});
    }
    {
        // Attack speed is not mentioned, so it stays at the 0.8 of row 4, while the other two
        // shaman variants use 0.85.
        UnitDefinition& d = start_variant_row(table, 7, 4, rarity_rare, "shaman-rare",
            "unit-shaman_skin1");
        set_base_values(d, {{attribute_health, 70}, {attribute_damage, 50},
            {attribute_attack_range, 95}, {attribute_projectile_chain_count, 1}});
        append_card_attributes(d, {attribute_projectile_chain_count});
    }
    {
        UnitDefinition& d = start_variant_row(table, 9, 8, rarity_rare, "witch-doctor-rare",
            "unit-witch-doctor_skin1");
        set_base_values(d, {{attribute_health, 150}, {attribute_damage, 32},
            {attribute_attack_speed, 0.55}, {attribute_attack_range, 175}});
    }
    {
        // The midas flask chance is new in this row and appears in no other witch doctor variant,
        // so it is both set and appended. An appended kind without a value would show whatever the
        // copied row holds.
        UnitDefinition& d = start_variant_row(table, 10, 8, rarity_legendary,
            "witch-doctor-legendary", "unit-witch-doctor_skin3");
        set_base_values(d, {{attribute_health, 200}, {attribute_damage, 35},
            {attribute_attack_speed, 0.7}, {attribute_attack_range, 190},
            {attribute_goo_heal_per_tick, 30}, {attribute_splash_radius, 90},
            {attribute_attack_speed_flask_increase, 0.22}, {attribute_frosty_flask_slow, 0.22},
            {attribute_midas_flask_chance, 0.08}});
        append_card_attributes(d, {attribute_midas_flask_chance});
    }
    {
        UnitDefinition& d = start_variant_row(table, 21, 19, rarity_rare, "dragon-rare",
            "unit-dragon_skin1");
        set_base_values(d, {{attribute_health, 500}, {attribute_damage, 100},
            {attribute_attack_range, 90}});
    }
    {
        UnitDefinition& d = start_variant_row(table, 22, 19, rarity_epic, "dragon-epic",
            "unit-dragon_skin2");
        set_base_values(d, {{attribute_health, 500}, {attribute_damage, 90},
            {attribute_attack_speed, 0.95}, {attribute_attack_range, 90},
            {attribute_damage_radius, 80}});
    }
    {
        UnitDefinition& d = start_variant_row(table, 23, 19, rarity_legendary, "dragon-legendary",
            "unit-dragon_skin3");
        set_base_values(d, {{attribute_health, 540}, {attribute_damage, 125},
            {attribute_attack_speed, 1.05}, {attribute_attack_range, 90},
            {attribute_damage_radius, 80}});
    }
    {
        // Copies row 8 although it sits well away from it. Damage is not listed and so stays at
        // 25, below the 32 of the rare variant, while health rises to 300.
        UnitDefinition& d = start_variant_row(table, 24, 8, rarity_epic, "witch-doctor-epic",
            "unit-witch-doctor_skin2");
        set_base_values(d, {{attribute_health, 300}, {attribute_attack_speed, 0.6},
            {attribute_attack_range, 180}});
    }
    {
        // The three catapult variants use the sprite key of their base row. It is still passed
        // explicitly, because start_variant_row always overwrites the copied key.
        UnitDefinition& d = start_variant_row(table, 39, 11, rarity_rare, "catapult-rare",
            "unit-catapult");
        set_base_values(d, {{attribute_health, 210}, {attribute_damage, 105},
            {attribute_attack_speed, 0.48}, {attribute_attack_range, 190},
            {attribute_splash_radius, 95}});
    }
    {
        UnitDefinition& d = start_variant_row(table, 40, 11, rarity_epic, "catapult-epic",
            "unit-catapult");
        set_base_values(d, {{attribute_health, 190}, {attribute_damage, 95},
            {attribute_attack_speed, 0.6}, {attribute_attack_range, 185},
            {attribute_splash_radius, 130}});
    }
    {
        UnitDefinition& d = start_variant_row(table, 41, 11, rarity_legendary, "catapult-legendary",
            "unit-catapult");
        set_base_values(d, {{attribute_health, 240}, {attribute_damage, 130},
            {attribute_attack_speed, 0.55}, {attribute_attack_range, 210},
            {attribute_splash_radius, 140}, {attribute_knockback_chance, 0.3},
            {attribute_knockback_force, 600}});
        // Follows the legendary orc warrior: both the chance and the force of the knockback are
        // set, and only the force is added to the card list.
        append_card_attributes(d, {attribute_knockback_force});
    }
    {
        // The critical splash multiplier 0.5 and radius 160 are inherited, while the epic and
        // legendary assassins raise them. Changing those two in row 29 therefore affects this
        // variant but not the other two.
        UnitDefinition& d = start_variant_row(table, 42, 29, rarity_rare, "assassin-rare",
            "unit-assassin");
        set_base_values(d, {{attribute_health, 130}, {attribute_damage, 22},
            {attribute_attack_speed, 0.9}, {attribute_critical_chance, 0.3},
            {attribute_critical_on_first_attack_after_reveal_chance, 0.2}});
        append_card_attributes(d, {attribute_critical_on_first_attack_after_reveal_chance});
    }
    {
        UnitDefinition& d = start_variant_row(table, 43, 29, rarity_epic, "assassin-epic",
            "unit-assassin");
        set_base_values(d, {{attribute_health, 115}, {attribute_damage, 20},
            {attribute_attack_speed, 1.25}, {attribute_critical_chance, 0.35},
            {attribute_critical_on_first_attack_after_reveal_chance, 0.35},
            {attribute_critical_splash_damage_multiplier, 0.75},
            {attribute_critical_splash_radius, 180}});
        append_card_attributes(d, {attribute_critical_on_first_attack_after_reveal_chance});
    }
    {
        UnitDefinition& d = start_variant_row(table, 44, 29, rarity_legendary, "assassin-legendary",
            "unit-assassin");
        set_base_values(d, {{attribute_health, 150}, {attribute_damage, 28},
            {attribute_attack_speed, 1.05}, {attribute_critical_chance, 0.45},
            {attribute_critical_on_first_attack_after_reveal_chance, 0.6},
            {attribute_critical_splash_damage_multiplier, 1},
            {attribute_critical_splash_radius, 220}});
        append_card_attributes(d, {attribute_critical_on_first_attack_after_reveal_chance});
    }
    {
        UnitDefinition& d = start_variant_row(table, 45, 30, rarity_rare, "troll-rare",
            "unit-troll");
        set_base_values(d, {{attribute_health, 375}, {attribute_damage, 28},
            {attribute_damage_dissipation_amount, 0.15},
            {attribute_damage_dissipation_radius, 90}});
        // Puts values on the card that the base troll has but does not show. The list goes from
        // three entries to five, with the appended ones last.
        append_card_attributes(d, {attribute_damage_dissipation_amount,
            attribute_damage_dissipation_radius});
    }
    {
        UnitDefinition& d = start_variant_row(table, 46, 30, rarity_epic, "troll-epic",
            "unit-troll");
        set_base_values(d, {{attribute_health, 330}, {attribute_damage, 26},
            {attribute_attack_speed, 0.9}, {attribute_damage_dissipation_amount, 0.25},
            {attribute_damage_dissipation_radius, 125}});
        append_card_attributes(d, {attribute_damage_dissipation_amount,
            attribute_damage_dissipation_radius});
    }
    {
        // The only row that changes attribute_damage_taken_multiplier, from the default 1 to 0.9,
        // and so the only one that adds it to its card list.
        UnitDefinition& d = start_variant_row(table, 47, 30, rarity_legendary, "troll-legendary",
            "unit-troll");
        set_base_values(d, {{attribute_health, 500}, {attribute_damage, 38},
            {attribute_damage_taken_multiplier, 0.9}, {attribute_attack_speed, 0.8},
            {attribute_damage_dissipation_amount, 0.35},
            {attribute_damage_dissipation_radius, 160}});
        append_card_attributes(d, {attribute_damage_taken_multiplier,
            attribute_damage_dissipation_amount, attribute_damage_dissipation_radius});
    }
    {
        UnitDefinition& d = start_variant_row(table, 48, 32, rarity_rare, "juggernaut-rare",
            "unit-juggernaut");
        set_base_values(d, {{attribute_health, 350}, {attribute_damage, 600},
            {attribute_battle_movement_speed, 140}, {attribute_splash_radius, 200}});
        // The splash radius exists in row 32 as 160 but is absent from that row's card list, so
        // each juggernaut variant has to append it.
        append_card_attributes(d, {attribute_splash_radius});
    }
    {
        UnitDefinition& d = start_variant_row(table, 49, 32, rarity_epic, "juggernaut-epic",
            "unit-juggernaut");
        set_base_values(d, {{attribute_health, 320}, {attribute_damage, 570},
            {attribute_battle_movement_speed, 155}, {attribute_splash_radius, 275}});
        append_card_attributes(d, {attribute_splash_radius});
    }
    {
        UnitDefinition& d = start_variant_row(table, 50, 32, rarity_legendary,
            "juggernaut-legendary", "unit-juggernaut");
        set_base_values(d, {{attribute_health, 450}, {attribute_damage, 900},
            {attribute_battle_movement_speed, 165}, {attribute_critical_chance, 0.25},
            {attribute_splash_radius, 350}});
        // The critical chance is appended only here because only this variant changes it; the rare
        // and epic ones keep the 0.05 of the base row.
        append_card_attributes(d, {attribute_splash_radius, attribute_critical_chance});
    }
    {
        // Nothing is appended for the warg raider variants, since the base list already holds the
        // three hook values. The hook count stays 1 and the range 300 by inheritance.
        UnitDefinition& d = start_variant_row(table, 51, 31, rarity_rare, "warg-raider-rare",
            "unit-warg");
        set_base_values(d, {{attribute_health, 140}, {attribute_damage, 20},
            {attribute_attack_speed, 0.9}, {attribute_hook_cooldown, 1.25}});
    }
    {
        // The cooldown of 2.25 is longer than the base value of 2, and the hook count goes from 1
        // to 2.
        UnitDefinition& d = start_variant_row(table, 52, 31, rarity_epic, "warg-raider-epic",
            "unit-warg");
        set_base_values(d, {{attribute_health, 125}, {attribute_damage, 20},
            {attribute_attack_speed, 1.05}, {attribute_hook_cooldown, 2.25},
            {attribute_hook_count, 2}});
    }
    {
        UnitDefinition& d = start_variant_row(table, 53, 31, rarity_legendary,
            "warg-raider-legendary", "unit-warg");
        set_base_values(d, {{attribute_health, 180}, {attribute_damage, 22},
            {attribute_attack_speed, 1.1}, {attribute_hook_cooldown, 1.5},
            {attribute_hook_count, 3}});
    }
}

}  // namespace

// Overwrites just the kinds listed here and does not clear the rest, so it cannot turn a used row
// back into a fresh one. The multipliers start at 1 because that leaves a product unchanged,
// whereas 0 would wipe it out. Changing a number here reaches each base row that does not set the
// kind itself, and its variants through the copy.
void set_unit_definition_defaults(UnitDefinition& d) {
    set_base_values(d, {
        {attribute_damage_taken_multiplier, 1.0},
        {attribute_fleeing_speed, 200},
        {attribute_battle_movement_speed, 80},
        {attribute_seek_range, 300},
        {attribute_critical_damage_multiplier, 2.0},
        {attribute_rage_attack_speed_increase, 0.2},
        {attribute_rage_movement_speed_increase, 0.2},
        {attribute_goo_heal_per_tick, 10},
        {attribute_projectile_chain_damage_per_jump_multiplier, 0.65},
        {attribute_flasks_effect_duration, 2.0},
        {attribute_training_time, 2.0},
        {attribute_slow_flask_ground_duration, 1.0},
        {attribute_scale, 1.0},
        {attribute_boss_damage_multiplier, 1.0},
        {attribute_instant_blast_damage_factor, 1.0},
        {attribute_area_attack_size_multiplier, 1.0},
    });
}

// Can be run again to rebuild the table from the same numbers: rows are overwritten in place and
// edits made to them in the meantime are lost.
void build_unit_definitions() {
    // The raw pointer carries no size, so unit_definitions must already hold at least
    // unit_definition_count rows, and that count must cover every row number used in
    // write_unit_rows.
    UnitDefinition* table = game_content.unit_definitions.data();
    // Needed because the row writers set only the fields that differ. Without the reset, a second
    // build would keep old values in the fields that a row does not mention.
    for (int row = 0; row < unit_definition_count; ++row) table[row] = UnitDefinition{};
    write_unit_rows(table);
}
