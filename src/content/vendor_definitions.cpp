/*
 * Fills the six vendor records with a name key and a colour from a local table, whose order must
 * match vendor_unlock_attributes because both are indexed by vendor number.
 */
#include "content/vendor_definitions.h"

#include "content/game_content.h"
#include "render/draw_types.h"

void init_vendor_definitions() {
    struct Row {
        const char* key;
        Colour colour;
    } rows[vendor_definition_count] = {
        {"high-shaman", rgb(150, 173, 249)}, {"alchemist", rgb(135, 224, 150)},    {"blacksmith", rgb(255, 157, 127)},
        {"acolyte", rgb(255, 108, 123)},     {"hallowmancer", rgb(237, 235, 136)}, {"accursed-elf", rgb(181, 125, 240)},
    };
    for (int i = 0; i < vendor_definition_count; ++i) {
        VendorDefinition& v = game_content.vendor_definitions[size_t(i)];
        // Assigning a fresh record first means a rebuild carries nothing over from an earlier
        // call.
        v = VendorDefinition{};
        v.key = rows[i].key;
        const Colour& c = rows[i].colour;
        v.colour[0] = c.r;
        v.colour[1] = c.g;
        v.colour[2] = c.b;
        v.colour[3] = c.a;
    }
}
