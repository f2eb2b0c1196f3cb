// The tables of the game's lore: the intro slides, the trait keywords that
// descriptions highlight, and the word lists enemy chieftains are named from.
#pragma once
#include <cstdint>
#include <string>

struct IntroSlide {
    std::string art;   // base name of the slide's sprite animations
    std::string text;  // caption key; empty for none
    float seconds = 0.0f;
};

using KeywordDescription = std::string (*)();

struct TraitKeyword {
    float colour[4] = {1, 1, 1, 1};
    KeywordDescription description = nullptr;
};

void build_intro_slides();
void build_trait_keywords();
void fill_enemy_chieftain_names();

// The localised names of the unit kinds whose definitions carry every bit of
// the mask, each kind once, in ascending kind order, joined by ", ".
std::string unit_kinds_in_category(uint32_t mask);
// "unit-category-containing" + ": " + unit_kinds_in_category(mask).
std::string category_contents_text(uint32_t mask);

// The rage keyword explains itself from a sample unit's attributes, which the
// battle sets up; the battle sits above the tables, so the descriptions own
// that function (ui/descriptions/keyword_descriptions) and hand it over in
// this record, whose one definition, constant-initialised with it, is there.
struct KeywordHooks {
    KeywordDescription rage_description;
};
extern KeywordHooks keyword_hooks;
