// PROVISIONAL: resets the table to default rows only; the real builder
// replaces this whole file.
#include "content/unit_definitions.h"

#include "content/game_content.h"

void build_unit_definitions() {
    for (UnitDefinition& row : game_content.unit_definitions) row = UnitDefinition{};
}
