/*
 * Turns the contributions stored on an attribute record into one cached number, and turns an
 * attribute kind into its key name and localised text. Whoever changes a record's contributions or
 * base has to call evaluate_attribute afterwards, because the cached value does not follow by
 * itself. Rounding comes from game_content.attribute_info_table, so init_attribute_info must run
 * before the first evaluation. On the text side the key name does double duty: placeholders are
 * looked up by it and it is also what gets translated.
 */
#include "content/attributes.h"

#include <cmath>

#include "content/game_content.h"
#include "content/tag_placeholders.h"
#include "platform/localisation.h"

namespace {

const char* const kAttributeNames[attribute_kind_count] = {
    "none",
    "health",
    "damage",
    "damage-taken-multiplier",
    "attack-speed",
    "attack-range",
    "battle-movement-speed",
    "fleeing-speed",
    "gold-drop-amount-min",
    "gold-drop-amount-max",
    "critical-chance",
    "critical-damage-multiplier",
    "rage-threshold",
    "rage-attack-speed-increase",
    "rage-movement-speed-increase",
    "heal-percent-when-in-rage",
    "rage-trigger-on-kill-chance",
    "damage-radius",
    "projectile-chain-count",
    "projectile-chain-damage-per-jump-multiplier",
    "projectile-sweep",
    nullptr,  // 21: no key name
    "goo-heal-per-tick",
    "flasks-effect-duration",
    "heal-on-hit",
    "bonus-gold-on-kill",
    "splash-radius",
    nullptr,  // 27: no key name
    "knockback-chance",
    "knockback-force",
    "attack-speed-flask",
    "slow-flask",
    "attack-speed-flask-increase",
    "frosty-flask-slow",
    "slow-flask-ground-duration",
    "midas-flask-chance",
    "all-flask-chance",
    "additional-flask-chance",
    "training-time",
    "seek-range",
    "each-kill-damage-buff",
    "reflect-damage-amount",
    "life-steal",
    "cell-division",
    "scale",
    "boss-damage-multiplier",
    "power-cost",
    "damage-rupture-chance",
    "damage-dissipation-amount",
    "damage-dissipation-radius",
    "critical-on-first-attack-after-reveal-chance",
    "critical-splash-damage-multiplier",
    "critical-splash-radius",
    "area-attack-size-multiplier",
    "hook-cooldown",
    "hook-count",
    "hook-range",
    "totem-cooldown-efficiency",
    "totem-radius-and-range",
    "power",
    "portal",
    "alchemist",
    "blacksmith",
    "hallowmancer",
    "acolyte",
    "accursed-elf",
    "inferno-spell",
    "black-hole-spell",
    "blizzard-spell",
    "warpath",
    "spell-damage-multiplier",
    "spell-regeneration-speed",
    "inferno-fire-rate",
    "player-fireball-damage",
    "player-fireball-attack-speed",
    "fireball-hit-enemy-units",
    "fireball-hit-friendly-units",
    "fireball-healing",
    "fireball-bounce",
    "fireball-pierce",
    "amount-of-demonic-exactors",
    "demonic-exactor-pickup-range",
    "demonic-exactor-movement-speed",
    "blight-gain-multiplier",
    "enchantment-rarities",
    "totem-cards",
    "unit-cards",
    "witch-doctor",
    "catapult",
    "unit-dragon",
    "warg-raider",
    "assassin",
    "troll",
    "juggernaut",
    "rare-chance-per-card-draw",
    "epic-chance-per-card-draw",
    "legendary-chance-per-card-draw",
    "double-chest-chance",
    "draw-card-count",
    "gold-gain",
    "trials",
    "missions",
    "upgrade-cost",
    "spawn-unit-multiplier",
    "critical-gold-drop-multiplier",
    "critical-gold-drop-chance",
    "temple-in-portal",
    "high-shaman-upgrades-enhanced",
    "alchemist-upgrades-enhanced",
    "acolyte-upgrades-enhanced",
    "blacksmith-upgrades-enhanced",
    "hallowmancer-upgrades-enhanced",
    "offensive-upgrades-enhanced",
    "defensive-upgrades-enhanced",
    "cursor-gold-pickup-range",
    "rage-stack-cap",
    "card-draw-cost-efficiency",
    "card-reroll-count",
    "card-reroll-cost",
    "deployment-ritual",
    "oversurge",
};

// The range check comes first, so a kind outside the table reads nothing and counts as not
// integral.
bool is_integral_kind(int32_t kind) {
    return kind >= 0 && kind < attribute_kind_count &&
           game_content.attribute_info_table[kind].round_to_integer != 0;
}

}  // namespace

void init_attribute_table(AttributeTable& table) {
    for (AttributeValue& record : table) {
        record.contributions.clear();
        record.base = 0.0;
        record.value = 0.0;
    }
}

double round_half_away_from_zero(double value) { return std::round(value); }

double evaluate_attribute(AttributeValue& record, int32_t kind) {
    // These starting values are neutral, so a record without contributions evaluates to its base,
    // rounded if the kind asks for it.
    double flat = 0.0, add_to_base = 0.0, percent = 0.0, multiplier = 1.0;
    for (const AttributeContribution& c : record.contributions) {
        switch (c.operation) {
            case modifier_flat: flat += c.value; break;
            case modifier_add_to_base: add_to_base += c.value; break;
            case modifier_percent: percent += c.value; break;
            case modifier_multiplier: multiplier *= c.value; break;
            default: break;  // carried along, never counted
        }
    }
    // Base 100, add_to_base 10, percents 0.2 and 0.3, multiplier 2 and flat 5 give 110 x 1.5 x 2 +
    // 5 = 335. Percents are summed before they act, and flat amounts are never scaled.
    double value = (record.base + add_to_base) * (1.0 + percent) * multiplier + flat;
    // Rounding waits until the flat part is in, so fractions are not lost between steps.
    if (is_integral_kind(kind)) value = round_half_away_from_zero(value);
    record.value = value;
    return value;
}

std::string attribute_name(int32_t kind) {
    if (kind < 0 || kind >= attribute_kind_count || kAttributeNames[kind] == nullptr) return "???";
    return kAttributeNames[kind];
}

std::string describe_attribute(int32_t kind, bool coloured, std::vector<std::string>* placeholder_list) {
    const std::string key = attribute_name(kind);
    const std::vector<std::string> names = placeholder_names(key);
    // Appended rather than assigned, so a caller can collect names over several attributes;
    // duplicates are kept.
    if (placeholder_list) placeholder_list->insert(placeholder_list->end(), names.begin(), names.end());
    std::map<std::string, std::string> map;
    fill_tag_placeholders(names, map, coloured);
    const std::string text = translate(key);
    // With nothing to fill in, the translation is returned as it is and skips the formatter.
    return map.empty() ? text : format_named(text, map);
}
