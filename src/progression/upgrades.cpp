#include "progression/upgrades.h"

#include <algorithm>

#include "battle/game_state.h"
#include "content/game_content.h"

namespace {

double scaled_price(double list_price) {
    if (list_price < 1.0) return list_price;
    double factor = game_state.player_attributes[attribute_upgrade_cost].value;
    return std::max(1.0, round_half_away_from_zero(list_price * factor));
}

}  // namespace

void upgrade_cost(int32_t row, int32_t level, double& gold, double& blight) {
    gold = 0.0;
    blight = 0.0;
    if (level < 0 || row < 0 || row >= upgrade_definition_count) return;
    const ContentDefinition& definition = game_content.upgrade_definitions[size_t(row)];
    gold = scaled_price(definition_gold_cost(definition, level));
    blight = scaled_price(definition_blight_cost(definition, level));
}
