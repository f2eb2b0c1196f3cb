// PROVISIONAL: resets the nine abilities to their defaults only; the real
// builder replaces this whole file.
#include "abilities/chieftain_abilities.h"

#include "content/game_content.h"

void build_chieftain_abilities() {
    for (ChieftainAbilityDef& ability : game_content.chieftain_abilities) ability = ChieftainAbilityDef{};
}
