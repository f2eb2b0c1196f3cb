// Cards: the warband's owned cards, the offer, the queue and the hand, and
// the recruited chieftain. Every member here is saved with its card.
#pragma once
#include <cstdint>
#include <vector>

// A card-attribute roll: a row of card_attribute_definitions at a tier, with
// one quality per modifier of the row.
struct CardAttributeEntry {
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
    bool present = false;     // a chieftain is recruited (or the card carries one)
    bool sacrificed = false;  // its card was given up in a card sacrifice
    int32_t selected_chieftain_ability = 0;  // 0..8
    int32_t identity = 0;     // picks the name and looks
    std::vector<ChieftainEnchantment> enchantments;
};

struct Card {
    int64_t id = 0;
    int32_t kind = 0;        // 0 unit, 1 totem
    uint32_t definition = 0; // unit_definitions row (a totem card: the totem row's unit)
    int32_t variant = 0;     // rarity variant; a totem card: its totem kind
    int32_t rarity = 0;
    float scale = 1.0f;
    int32_t ability_id = -1;
    bool placed = false;        // stands in the camp's formation and deploys
    bool been_in_camp = false;
    bool has_camp_position = false;
    float camp_position[2] = {0, 0};
    int32_t sacrifice_slot = -1;  // 0..2 held by the temple, -1 none
    std::vector<CardAttributeEntry> attributes;
    CardChieftain chieftain;  // present when the card carries a chieftain
    // Battle statistics of the card's unit.
    double damage_dealt = 0;
    double damage_taken = 0;
    double healing_given = 0;     // to other units
    double healing_received = 0;  // from other units
    double healing_self = 0;
    int32_t kills = 0;
    int32_t deaths = 0;
};

// A default card: ability id -1, scale 1, no sacrifice slot, nothing rolled.
void init_card(Card& card);
