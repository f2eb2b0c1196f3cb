// PROVISIONAL: resets the table to default rows only; the real builder
// replaces this whole file.
#include "content/tip_definitions.h"

#include "content/game_content.h"

void build_tip_definitions() {
    for (TipDefinition& row : game_content.tip_definitions) row = TipDefinition{};
}
