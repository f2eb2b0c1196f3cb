/*
 * Finds a card's tier in the content tables: kind 0 looks up units by definition, kind 1 totems by
 * variant, both checked against the table's size.
 */
#include "ui/upgrade_tooltip.h"

#include "content/game_content.h"

int32_t warband_entry_tier(const Card& card) {
    if (card.kind == 0) {
        const auto& units = game_content.unit_definitions;
        return card.definition < units.size() ? units[card.definition].rarity : 0;
    }
    if (card.kind == 1) {
        const auto& totems = game_content.totem_definitions;
        return card.variant >= 0 && size_t(card.variant) < totems.size() ? totems[size_t(card.variant)].tier : 0;
    }
    return 0;
}
