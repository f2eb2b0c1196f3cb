// The 36 totem kinds as content rows (row index = totem kind).
#pragma once

inline constexpr int totem_definition_count = 36;

// Rebuilds game_content.totem_definitions.
void build_totem_definitions();
