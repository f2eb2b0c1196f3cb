/*
 * Fills the lore tables held in game_content and builds the texts that trait keywords show. Each
 * build function replaces its whole table, so calling one again leaves no duplicates. A keyword
 * stores a colour and a function pointer rather than finished text, so its wording is translated
 * when the pointer is called. The category keywords go through category_contents_text, which scans
 * the unit definitions at that moment and so needs them filled by then.
 */
#include "content/lore_tables.h"

#include <set>

#include "content/game_content.h"
#include "content/vocabulary.h"
#include "platform/localisation.h"
#include "platform/strings.h"

namespace {

// Maps 0..255 channels to 0..1 with full opacity: 255, 110, 103 becomes about 1.0, 0.43, 0.40. The
// casts keep the division out of integers, where 110 / 255 would be 0.
void set_colour(float out[4], int r, int g, int b) {
    out[0] = float(r) / 255.0f;
    out[1] = float(g) / 255.0f;
    out[2] = float(b) / 255.0f;
    out[3] = 1.0f;
}

std::string rupture_description() {
    return format_positional(translate("rupture-description"), {format_number_short(25, 2) + "%"});
}
// Both bits must be present, so a fighter definition without the player-side tag is not listed.
std::string fighter_contents() { return category_contents_text(unit_tag_player_side | unit_tag_fighter); }
std::string spellcaster_contents() { return category_contents_text(unit_tag_player_side | unit_tag_spellcaster); }
std::string creature_contents() { return category_contents_text(unit_tag_player_side | unit_tag_creature); }
std::string machine_contents() { return category_contents_text(unit_tag_player_side | unit_tag_machine_of_war); }
std::string efficiency_description() { return translate("efficiency-description"); }
std::string martyrdom_description() { return translate("martyrdom-description"); }

}  // namespace

void build_intro_slides() {
    // The slides run 1 + 3 * 8 + 4 = 29 seconds in all.
    game_content.intro_slides = {
        {"intro", "", 1.0f},
        // Each captioned slide has a picture of its own line.
        {"intro-marsh", "intro-line-1", 8.0f},
        {"intro-march", "intro-line-2", 8.0f},
        {"intro-warband", "intro-line-3", 8.0f},
        {"intro", "", 4.0f},
    };
}

void build_trait_keywords() {
    auto& keywords = game_content.trait_keywords;
    keywords.clear();
    auto add = [&](const char* name, int r, int g, int b, KeywordDescription description) {
        TraitKeyword& k = keywords[name];
        set_colour(k.colour, r, g, b);
        k.description = description;
    };
    // The pointer is copied here, so a later change to keyword_hooks shows only after the table is
    // built again.
    add("rage", 255, 110, 103, keyword_hooks.rage_description);
    add("rupture", 186, 103, 255, rupture_description);
    add("fighter", 243, 172, 103, fighter_contents);
    // Singular and plural are separate keys, so both need the same colour and function.
    add("spellcaster", 243, 172, 103, spellcaster_contents);
    add("spellcasters", 243, 172, 103, spellcaster_contents);
    add("creature", 243, 172, 103, creature_contents);
    add("creatures", 243, 172, 103, creature_contents);
    add("machine-of-war", 243, 172, 103, machine_contents);
    add("efficiency", 243, 172, 103, efficiency_description);
    add("martyrdom", 243, 172, 103, martyrdom_description);
}

void fill_enemy_chieftain_names() {
    game_content.enemy_chieftain_name_parts = {
        "drakmar", "gharkun", "mokk",   "dronok",   "kaznak", "broktharg", "rukkash", "krognar", "maldak", "volmar",
        "melgor",  "volnout", "brokthul", "gokmur", "grut",   "brogh",     "urmag",   "dragor",  "vrog",   "skargoth",
        "drathgor", "zornok", "drogg",  "garnuk",   "orgol",  "vernok",    "zulgar",  "ghor",    "snarg",  "norgom",
        "zulnak",  "ghurzul", "drothak", "kragmar", "mogdur", "ghurnok",   "krungar",
    };
    game_content.enemy_chieftain_epithets = {
        "firecaller",  "icepiercer",    "firestarter", "huntfinder",  "chargebreaker", "soulburner",   "feargiver",
        "beastcaller", "deathherder",   "bloodfinder", "burner",      "bonebreaker",   "bloodspiller", "gutspewer",
        "chainbreaker", "frostmelter",  "windsplitter", "venomspinner", "ambusher",    "stormwalker",  "hornbreaker",
        "scorcher",    "manbreaker",    "clawmaster",  "stonebender", "crusher",       "trailforger",  "ragebearer",
        "shieldsplitter", "riftwalker", "doombringer", "doomcaller",  "fangwalker",    "skullcrusher", "bloodhunter",
        "earthshaker", "bonegrinder",   "mauler",      "oathbreaker", "hellraiser",    "backsnapper",  "wrecker",
    };
}

std::string unit_kinds_in_category(uint32_t mask) {
    std::set<int32_t> kinds;  // ascending, each once
    // Comparing with the whole mask demands every bit; a mere non-zero test would accept any one
    // of them. A mask of 0 accepts every definition that has a kind.
    for (const UnitDefinition& d : game_content.unit_definitions)
        if ((d.tags & mask) == mask && d.kind != unit_kind_none) kinds.insert(d.kind);
    std::string text;
    for (int32_t kind : kinds) {
        if (!text.empty()) text += ", ";
        text += translate(unit_kind_name(kind));
    }
    return text;
}

std::string category_contents_text(uint32_t mask) {
    // When no unit matches, the text ends after the colon and space.
    return translate("unit-category-containing") + ": " + unit_kinds_in_category(mask);
}
