/*
 * Turns enumeration numbers and tag bits into localisation keys through constant tables. The kind,
 * rarity, art name and bloodline tables are indexed directly by the number, so their order is part
 * of the contract with the code that defines those numbers. Each of these lookups is guarded by
 * in_table and falls back to a generic key or colour. describe_target_filter builds on
 * target_filter_names and is the one function here that translates.
 */
#include "content/vocabulary.h"

#include "content/content_definition.h"
#include "content/tag_placeholders.h"
#include "platform/localisation.h"

namespace {

// Pairs one tag bit with its key. The table is scanned rather than indexed, so a mask may match
// several rows.
struct TagKey {
    uint32_t bit;
    const char* key;
};

// Bit order decides the word order of a filter description. The player-side
// bit has no word of its own.
constexpr TagKey kTagKeys[] = {
    {unit_tag_enemy, "enemy"},
    {unit_tag_melee, "melee"},
    {unit_tag_ranged, "ranged"},
    {unit_tag_physical, "physical"},
    {unit_tag_boss, "boss"},
    {unit_tag_instant, "instant"},
    {unit_tag_projectile, "projectile"},
    {unit_tag_area_attack, "area-attack"},
    {unit_tag_healer, "healer"},
    {unit_tag_flying, "flying"},
    {unit_tag_hero, "hero"},
    {unit_tag_fighter, "fighter"},
    {unit_tag_spellcaster, "spellcasters"},
    {unit_tag_creature, "creatures"},
    {unit_tag_machine_of_war, "machine-of-war"},
    {unit_tag_totem, "totems"},
};

// Index = UnitKind.
constexpr const char* kUnitKindKeys[] = {
    "",           "player",      "orc-warrior", "shaman",     "witch-doctor", "catapult",
    "dragon",     "hero",        "assassin",    "troll",      "warg-raider",  "juggernaut",
    "chieftain",  "peasant",     "archer",      "knight",     "priest",       "trebuchet",
    "cryomancer", "paladin",     "griffon",     "demon",      "wizard",       "grub",
    "snake",      "totem",       "skeleton-king", "golem",
};

// Colour channels run from 0 to 255 here; rarity_color scales them to the 0 to 1 range.
struct RarityStyle {
    const char* key;
    int r, g, b;
};

constexpr RarityStyle kRarities[] = {
    {"common", 128, 128, 128},
    {"rare", 235, 155, 52},
    {"epic", 95, 128, 227},
    {"legendary", 232, 56, 91},
    {"cursed", 220, 88, 237},
};

// Index = row of unit_definitions; null rows are unnamed ("unit-subtype").
// The common variants end in "-common", unlike the rows' ids.
constexpr const char* kCardArtNames[] = {
    "orc-warrior-common",   "orc-warrior-rare",      "orc-warrior-epic",     "orc-warrior-legendary",  // 0
    "shaman-common",        "shaman-epic",           "shaman-legendary",     "shaman-rare",            // 4
    "witch-doctor-common",  "witch-doctor-rare",     "witch-doctor-legendary", "catapult-common",      // 8
    "sheep",                "peasant",               "archer",               "priest",                 // 12
    "knight",               "trebuchet",             "wizard",               "dragon-common",          // 16
    "demon",                "dragon-rare",           "dragon-epic",          "dragon-legendary",       // 20
    "witch-doctor-epic",    nullptr,                 nullptr,                nullptr,                  // 24
    nullptr,                "assassin-common",       "troll-common",         "warg-raider-common",     // 28
    "juggernaut-common",    "chieftain",             "cryomancer",           "paladin",                // 32
    "griffon",              nullptr,                 "snake",                "catapult-rare",          // 36
    "catapult-epic",        "catapult-legendary",    "assassin-rare",        "assassin-epic",          // 40
    "assassin-legendary",   "troll-rare",            "troll-epic",           "troll-legendary",        // 44
    "juggernaut-rare",      "juggernaut-epic",       "juggernaut-legendary", "warg-raider-rare",       // 48
    "warg-raider-epic",     "warg-raider-legendary", "skeleton-king",        "golem",                  // 52
};

constexpr const char* kBloodlines[] = {"gruk", "serpent", "narg", "shaka", "brun",
                                       "tarkar", "kril", "stalak", "arghan"};

// N is deduced from the array, so the bound follows a table by itself when rows are added.
template <typename T, size_t N>
bool in_table(const T (&)[N], int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < N;
}

}  // namespace

// A mask with both sides and melee gives "friendly", "enemy", "melee", "units-tag". The
// player-side bit with melee alone gives just "melee", "units-tag". A mask of 0 gives an empty
// list.
std::vector<std::string> target_filter_names(uint32_t tags) {
    // An exact comparison, not a bit test: with any further bit set, the words come from the table
    // below.
    if (tags == unit_tag_player_side) return {"all-your-units"};
    std::vector<std::string> names;
    if ((tags & unit_tag_player_side) && (tags & unit_tag_enemy)) names.push_back("friendly");
    for (const TagKey& tag : kTagKeys) {
        if (tags & tag.bit) names.push_back(tag.key);
    }
    // The totem key already serves as the noun, so the general one is left off. The empty test
    // keeps a mask without known bits from becoming a bare noun.
    if (!names.empty() && !(tags & unit_tag_totem)) names.push_back("units-tag");
    return names;
}

std::string describe_target_filter(uint32_t tags) {
    const std::vector<std::string> names = target_filter_names(tags);
    std::map<std::string, std::string> keywords;
    // Filled once from the whole list before the loop, since every word is formatted with the same
    // keywords.
    fill_tag_placeholders(names, keywords, true);
    std::string line;
    for (const std::string& name : names) {
        const std::string text = translate(name);
        // Testing the line instead of a loop index means an empty first text leaves no leading
        // space.
        if (!line.empty()) line += ' ';
        line += keywords.empty() ? text : format_named(text, keywords);
    }
    return line;
}

// Kind 0 is inside the table and returns its empty key; 28, one past the last row, returns "unit".
std::string unit_kind_name(int32_t kind) {
    return in_table(kUnitKindKeys, kind) ? kUnitKindKeys[kind] : "unit";
}

std::string rarity_name(int32_t rarity) {
    return in_table(kRarities, rarity) ? kRarities[rarity].key : "rarity";
}

Colour rarity_color(int32_t rarity) {
    if (!in_table(kRarities, rarity)) return Colour{1, 1, 1, 1};
    const RarityStyle& s = kRarities[rarity];
    // Rare, for example, is 235, 155, 52 and becomes about 0.92, 0.61, 0.20, fully opaque.
    return Colour{s.r / 255.0f, s.g / 255.0f, s.b / 255.0f, 1.0f};
}

std::string card_art_name(int32_t definition_index) {
    // The range test must come first, as it protects the read after it. The null test matters too:
    // building a std::string from a null pointer is undefined. Row 25 is such a row.
    if (!in_table(kCardArtNames, definition_index) || kCardArtNames[definition_index] == nullptr) {
        return "unit-subtype";
    }
    return kCardArtNames[definition_index];
}

std::string bloodline_name(int32_t bloodline) {
    return in_table(kBloodlines, bloodline) ? kBloodlines[bloodline] : "chieftain-bloodline";
}
