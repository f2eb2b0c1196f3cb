// The six vendors of the battle HUD: each one's name key and colour.
#pragma once
#include <string>

struct VendorDefinition {
    std::string key;
    float colour[4] = {1, 1, 1, 1};
};

inline constexpr int vendor_definition_count = 6;

// Rebuilds game_content.vendor_definitions.
void init_vendor_definitions();
