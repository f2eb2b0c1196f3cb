// The tooltip of an upgrade row or prestige node (name and level, price,
// description, the next level's effect with before/after values and what
// keeps it from being bought) and the keyword box beside it, which explains
// the trait keywords the texts use. The card face and the chieftain screens
// use the keyword box too. Also two small card facts the tooltips and the run
// report read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "progression/cards.h"
#include "render/draw_types.h"
#include "render/rich_text.h"
#include "state/unit.h"

// The tooltip's text before it is placed.
struct UpgradeTooltipText {
    RichTextBlock block;
    int32_t gold_paragraph = -1;  // the price paragraphs the currency icons go beside; -1 none
    int32_t blight_paragraph = -1;
    bool has_description = false;
    std::vector<std::string> tags;  // trait keywords the texts name, for the keyword box
};

// Formula lines show while the setting asks for them always or either Alt key is held.
bool upgrade_tooltip_advanced();

// Fills the paragraphs of the tooltip of `row` (node -1) or of prestige node
// `node` (whose row `row` is), at bought level `level`.
void fill_upgrade_tooltip_text(UpgradeTooltipText& out, uint32_t row, int32_t node, uint32_t level, bool maxed,
                               bool muted);
// The lower-left corner of a w x h text under `anchor`, kept so that its box
// (20 units of frame around the text) stays 2 units inside the view.
Vec2 upgrade_tooltip_origin(Vec3 anchor, float w, float h);
// Builds and draws the tooltip and its keyword box in the current paint pass.
void build_upgrade_tooltip(Vec3 anchor, uint32_t row, int32_t node, uint32_t level, bool maxed, bool muted);

// An extra entry of the keyword box.
struct KeywordBoxEntry {
    std::string title;
    std::string text;
};

// Appends a title and a description paragraph for each trait keyword of the
// list (each once); true when one was added.
bool add_keyword_paragraphs(const std::vector<std::string>& tags, std::vector<TextRun>& paragraphs);
// Where a bw x bh keyword box goes beside a main box at `corner` of `size`:
// right of it, or left of it when the right side would leave the view.
Vec2 keyword_box_corner(Vec3 corner, Vec2 size, Vec2 box, float offset);
// The keyword box beside a main box (corner and size), or, with a size of
// 0 x 0, on its own right of `corner`. With `show_reference`, a ruler of 100
// battlefield units at the current zoom.
void draw_keyword_box(const std::vector<std::string>& tags, const std::vector<KeywordBoxEntry>& extras,
                      bool show_reference, Vec3 corner, Vec2 size, float offset);

// A unit's power cost (truncated); a totem's scaled by its totem's power
// factor (rounded); 0 for other kinds.
int32_t unit_power_cost(const Unit& unit);
// The rarity of a unit card's unit definition; a totem card's totem
// definition tier; 0 for any other kind or a row that does not exist.
int32_t warband_entry_tier(const Card& card);
