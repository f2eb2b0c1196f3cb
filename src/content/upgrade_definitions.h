// The 201 upgrade rows sold by the six vendors. Row numbers are stored in
// saves and never change.
#pragma once

inline constexpr int upgrade_definition_count = 201;

// Rebuilds game_content.upgrade_definitions: resets every row, writes the
// rows of vendors 0 to 4 and the unlock rows, then calls
// init_upgrade_definitions_part2 for the blight rows of vendor 5.
void init_upgrade_definitions();
void init_upgrade_definitions_part2();
