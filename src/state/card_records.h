// The card records the game state holds: the warband's cards, their rolled
// attributes and the chieftain. Plain data; their behaviour lives in
// progression/.
#pragma once
#include <cstdint>
#include <vector>

// A card-attribute roll: a row of card_attribute_definitions at a tier (its
// Rarity), with one quality in [0, 1] per modifier of the row.
struct CardAttributeRoll {
    int32_t row = 0;
    int32_t tier = 0;
    std::vector<double> qualities;
};

// An enchantment of the chieftain: a row of enchantment_definitions with one
// quality per modifier of the row.
struct ChieftainEnchantment {
    int32_t row = 0;
    std::vector<double> qualities;
};

struct CardChieftain {
    bool present = false;              // a chieftain is recruited (or the card carries one)
    bool enchantments_active = false;  // set when its card is sacrificed: the enchantments count
    int32_t ability = 0;               // 0..8
    int32_t seed = 0;                  // the roll's seed; picks the name and looks
    std::vector<ChieftainEnchantment> enchantments;
};

// What a card puts on the field, and so what a unit is: a fighting unit or a
// totem. Saved with the card as its int32; a save may hold other values, which
// are neither.
enum class UnitOrTotem : int32_t { unit = 0, totem = 1 };

struct Card {
    int64_t id = 0;           // key in the warband; 0 outside it
    UnitOrTotem kind = UnitOrTotem::unit;
    uint32_t definition = 0;  // unit_definitions row (a totem card: the totem pseudo-unit 27)
    int32_t variant = 0;      // a totem card: its totem_definitions row
    int32_t rarity = 0;
    float scale = 1.0f;
    int32_t ability_id = -1;
    bool active = false;  // its camp unit stands in the formation and deploys
    bool placed = false;  // its camp unit starts at camp_position instead of leaving a building
    float camp_position[2] = {0, 0};
    int32_t sacrifice_slot = -1;  // 0..2 held by the temple, -1 none
    int32_t description_page = 0;  // which page a chieftain card's text shows; not saved
    std::vector<CardAttributeRoll> attributes;
    CardChieftain chieftain;  // present when the card carries a chieftain
    // Battle statistics of the card's unit.
    double damage_dealt = 0;
    double damage_taken = 0;
    double healing_given = 0;     // to other units
    double healing_received = 0;  // from other units
    double healing_self = 0;
    int32_t kills = 0;
    int32_t deaths = 0;
    // The flight of a played card from where it was clicked; not saved.
    float play_origin[3] = {0, 0, 0};
    float play_clock = 0;
};
