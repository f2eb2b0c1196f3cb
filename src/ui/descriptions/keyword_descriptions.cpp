/*
 * Builds the rage keyword's text from live attribute values: a throwaway unit is initialised,
 * three of its attributes are read and put into the translated sentence. The function is installed
 * in keyword_hooks.
 */
#include "ui/descriptions/keyword_descriptions.h"

#include "battle/units/units.h"
#include "content/game_content.h"
#include "platform/localisation.h"
#include "platform/random.h"
#include "platform/strings.h"

constinit KeywordHooks keyword_hooks = {.rage_description = rage_description};

namespace {

// Takes a fraction, so 0.25 is formatted as 25. With plus_sign, zero also gets a "+"; a negative
// value gets none.
std::string signed_percent(double value, bool plus_sign) {
    std::string text = format_number_short(value * 100.0, 2) + "%";
    return plus_sign && value >= 0 ? "+" + text : text;
}

}  // namespace

std::string rage_description() {
    // Describing rage must not change the simulation.
    Unit sample;
    sample.definition = starting_unit_row;
    init_unit(sample, b2_nullWorldId, presentation_rng_state);
    return format_positional(translate("rage-description"),
                             {signed_percent(sample.attributes[attribute_rage_attack_speed_increase].value, true),
                              signed_percent(sample.attributes[attribute_rage_movement_speed_increase].value, true),
                              signed_percent(sample.attributes[attribute_heal_percent_when_in_rage].value, false)});
}
