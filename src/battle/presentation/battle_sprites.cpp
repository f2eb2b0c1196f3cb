/*
 * Builds the list of sprite names used by the battlefield, its units, the base camp and the
 * pickups. Fixed names come first, then short loops compose the building and coin names, and the
 * loaded unit and totem definitions supply the rest. The content tables must therefore be filled
 * before the call; while they are empty, the list holds just the fixed and composed names.
 */
#include "battle/presentation/battle_sprites.h"

#include "content/game_content.h"

// Each call builds a fresh list from the current definitions, so a list taken before a content
// change does not follow it.
std::vector<std::string> battle_sprite_names() {
    std::vector<std::string> names = {
        // The unit drawing and its bars.
        "unit-circle", "hp-bar-enemy-empty", "hp-bar-enemy-full", "hp-bar-friend-empty", "hp-bar-friend-full",
        "vfx-protective-ward-action", "wip",
        // Collectors and birds.
        "unit-exactor-walk", "unit-owl-walk",
        // Bosses.
        "boss-golem-entrance", "boss-golem-idle", "boss-golem-death", "boss-golem-attack-middle",
        "boss-golem-attack-up", "boss-golem-attack-down", "boss-grub-attack", "boss-grub-idle", "boss-skelly-attack",
        "boss-skelly-idle", "boss-snake-head", "boss-snake-segment-a", "boss-snake-segment-b",
        // Result banners.
        "banner-victory-action", "banner-defeat-action",
        // Effects.
        "vfx-attack-feedback-var1", "vfx-attack-feedback-var2", "vfx-attack-feedback-var3",
        "vfx-blizzard-impact-action", "vfx-blizzard-placement", "vfx-blizzard-projectile-action",
        "vfx-catapult-impact-action", "vfx-chieftain-serpent-cloud-cloud", "vfx-chieftain-serpent-cloud-debuff",
        "vfx-chieftain-stalak-frozen-floor-ice", "vfx-chieftain-stalak-frozen-ice-prison",
        "vfx-chieftain-stalak-javelin-action", "vfx-dragonfire-action", "vfx-fireball-impact-attached-action",
        "vfx-fireball-impact-directional-action", "vfx-fireball-projectile-action", "vfx-firestorm-placement",
        "vfx-golem-spike-attack-action", "vfx-golem-stone-attack-down-action", "vfx-golem-stone-attack-up-action",
        "vfx-heal-action", "vfx-heal-beam-action", "vfx-implosion-puff", "vfx-implosion-streak",
        "vfx-laser-eye-cloud-action", "vfx-potion-impact-end", "vfx-potion-impact-loop", "vfx-potion-impact-start",
        "vfx-potion-impact-start-top", "vfx-potion-projectile-action", "vfx-red-laser-action", "vfx-snake-head-eye",
        "vfx-snake-rune-inner", "vfx-snake-rune-outer-background", "vfx-snake-rune-outer-foreground",
        "vfx-teleport-in-action", "vfx-totem-beam-action", "vfx-unit-juggernaut-detonation-action",
        // The base camp.
        "base-background", "base-bottom", "base-overhang", "base-overhang-shadow", "temple-building",
        "target-flag-action", "rocks-1", "rocks-2", "rocks-3",
        // Pickups, the spell bar and the prestige tree.
        "chest-idle", "chest-open", "spell-frame-active", "spell-frame-disabled", "spell-frame-hover",
        "spell-frame-normal", "inferno", "well-of-despair", "blizzard", "prestige-connector-active-action"};
    // Four buildings in two states give eight names, from building-barracks-active to
    // building-factory-inactive.
    for (const char* building : {"barracks", "hut", "den", "factory"})
        for (const char* state : {"-active", "-inactive"}) names.push_back(std::string("building-") + building + state);
    for (const char* coin : {"gold", "emerald", "sapphire", "ruby", "diamond"}) names.push_back(std::string("drop-") + coin);
    // Every unit key (each skin of the four skinned ones) in every pose; the
    // bosses draw through their own names above.
    for (const UnitDefinition& u : game_content.unit_definitions) {
        // An empty sprite key has to be skipped, or the bare pose suffixes would be listed as
        // names.
        if (u.kind == unit_kind_none || u.own_behaviour || u.sprite_key.empty()) continue;
        std::vector<std::string> keys;
        // Skins are numbered from 0 and replace the plain key: a key "x" with a skin count of 2
        // gives "x0" and "x1", but no "x".
        if (u.skin_count > 0)
            for (int i = 0; i < u.skin_count; ++i) keys.push_back(u.sprite_key + std::to_string(i));
        else
            keys.push_back(u.sprite_key);
        // Each key is paired with each pose suffix, so two skins and three poses would add six
        // names.
        for (const std::string& key : keys)
            for (const char* pose : unit_pose_suffixes) names.push_back(key + pose);
    }
    // A totem without a key would otherwise add the bare name "-avatar".
    for (const ContentDefinition& totem : game_content.totem_definitions)
        if (!totem.key.empty()) names.push_back(totem.key + "-avatar");
    // Nothing removes duplicates: two unit definitions with the same sprite key and skin count add
    // the same names twice.
    return names;
}
