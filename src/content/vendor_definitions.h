// The six vendors of the battle HUD: each one's name key and colour.
#pragma once
#include <string>

#include "content/attributes.h"
#include "content/content_definition.h"

struct VendorDefinition {
    std::string key;
    float colour[4] = {1, 1, 1, 1};
};

inline constexpr int vendor_definition_count = vendor_none;

// The attribute whose non-zero value (NaN counts) opens each vendor; the high
// shaman is always open.
inline constexpr AttributeKind vendor_unlock_attributes[vendor_definition_count] = {
    attribute_none,    attribute_alchemist,    attribute_blacksmith,
    attribute_acolyte, attribute_hallowmancer, attribute_accursed_elf,
};

// Rebuilds game_content.vendor_definitions.
void init_vendor_definitions();
