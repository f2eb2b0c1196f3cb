// Turns the game's enumerations into localisation keys and colours: the tags
// of a target filter, unit kinds, rarities, unit type names and chieftain
// bloodlines. The keys are returned untranslated except by
// describe_target_filter, which builds one localised line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/draw_types.h"

// Tag keys of a UnitTag mask: "all-your-units" for the player-side bit alone;
// otherwise "friendly" when both sides are set, the key of every other set
// bit in bit order, and "units-tag" last unless the totem bit is set.
std::vector<std::string> target_filter_names(uint32_t tags);
// The translated keys of target_filter_names joined by single spaces, with
// trait keywords filled into their placeholders.
std::string describe_target_filter(uint32_t tags);

std::string unit_kind_name(int32_t kind);   // "" for 0, "unit" for unknown kinds
std::string rarity_name(int32_t rarity);    // "rarity" for unknown rarities
Colour rarity_color(int32_t rarity);        // white for unknown rarities
std::string card_art_name(int32_t definition_index);  // "unit-subtype" when unnamed
std::string bloodline_name(int32_t bloodline);        // "chieftain-bloodline" when unknown
