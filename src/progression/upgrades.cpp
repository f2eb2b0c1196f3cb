#include "progression/upgrades.h"

#include "battle/game_state.h"
#include "content/game_content.h"

double scale_upgrade_price(double list_price, double upgrade_cost_factor) {
    // A NaN price or factor stays NaN, which no buyer can afford.
    if (!(list_price >= 1.0)) return list_price;
    const double scaled = round_half_away_from_zero(list_price * upgrade_cost_factor);
    return scaled < 1.0 ? 1.0 : scaled;
}

void upgrade_cost(int32_t row, int32_t level, double& gold, double& blight) {
    gold = 0.0;
    blight = 0.0;
    if (level < 0 || row < 0 || row >= upgrade_definition_count) return;
    const ContentDefinition& definition = game_content.upgrade_definitions[size_t(row)];
    const double factor = game_state.player_attributes[attribute_upgrade_cost].value;
    gold = scale_upgrade_price(definition_gold_cost(definition, level), factor);
    blight = scale_upgrade_price(definition_blight_cost(definition, level), factor);
}
