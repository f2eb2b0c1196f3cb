/*
 * Turns game state into text and factors for upgrade rows: three formatters write amber numbers
 * into the caller's string, and two transforms multiply a value by a count. Callers come in
 * through the hook table, and each call reads game_state anew, so no result is kept between calls.
 */
#include "progression/blight_row_values.h"

#include "content/game_content.h"
#include "platform/strings.h"
#include "render/rich_text.h"
#include "state/game_state.h"

constinit BlightRowHooks blight_row_hooks = {
    .format_critical_gold_multiplier = format_critical_gold_multiplier,
    .format_tyrants_life_force_sum = format_tyrants_life_force_sum,
    .format_offering_sum = format_offering_sum,
    .scale_by_highest_level_div_30 = scale_by_highest_level_div_30,
    .scale_by_offering_kills = scale_by_offering_kills,
};

namespace {

// The amber of the description values, F3AC67 at full alpha.
std::string in_amber(const std::string& text) { return color_markup_amber(text, 1.0f); }

}  // namespace

void format_critical_gold_multiplier(std::string& out, const AttributeTable*) {
    out = in_amber(format_number_short(game_state.player_attributes[attribute_critical_gold_drop_multiplier].value, 2));
}

std::string format_upgrade_value_sum_percent(int32_t row) {
    double sum = 0.0;
    // A negative or unknown row leaves the sum at 0 and still yields text.
    if (row >= 0 && size_t(row) < game_content.upgrade_definitions.size()) {
        const ContentDefinition& definition = game_content.upgrade_definitions[row];
        if (!definition.modifiers.empty() && definition.max_level != 0) {
            const std::vector<double>& values = definition.modifiers.front().values;
            // Levels bought plus the one a purchase would add, capped.
            int64_t shown = int64_t(game_state.upgrade_levels[size_t(row)]) + 1;
            if (shown > definition.max_level) shown = definition.max_level;
            // A values list shorter than the level count repeats its last entry. With 3 levels
            // bought, a cap of 5 and the values 0.1 and 0.2, shown is 4 and the sum is 0.1 + 0.2 +
            // 0.2 + 0.2 = 0.7.
            for (int64_t i = 0; i < shown && !values.empty(); ++i)
                sum += i < int64_t(values.size()) ? values[size_t(i)] : values.back();
        }
    }
    return in_amber(format_percent(sum));
}

void format_tyrants_life_force_sum(std::string& out, const AttributeTable*) {
    out = format_upgrade_value_sum_percent(upgrade_row_tyrants_life_force);
}

void format_offering_sum(std::string& out, const AttributeTable*) {
    out = format_upgrade_value_sum_percent(upgrade_row_offering);
}

double scale_by_highest_level_div_30(double value) {
    // The quotient loses its remainder before the cast: level 29 gives the factor 0, level 95 the
    // factor 3.
    return value * double(game_state.max_level / 30);
}

double scale_by_offering_kills(double value) {
    return value * double(game_state.kill_buff_total);
}
