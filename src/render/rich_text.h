// Rich text: a block of paragraphs, each with its own size, colour, font slot,
// spacing and alignment, whose text switches colour inline with
// "{{color=RRGGBBAA}}" ... "{{/color}}". Blocks may wrap at a width (a word
// wider than the space is cut between code points), drop lines below a height
// and flow around obstacle rectangles. Callers fill a block, measure it, place
// it and draw it; all glyph work goes through the plain-text functions.
// Drawing units, y upward; inside a block a cursor counts down from the first
// baseline. Malformed markup is never an error: unknown tags vanish.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/draw_types.h"
#include "render/fonts.h"

struct TextRun {
    std::string text;
    Colour colour{1, 1, 1, 1};
    float size = 0;  // line height is 1.25 x size
    FontSlot slot = font_slot_regular;
    float spacing = 0;    // added below this paragraph when another follows
    float baseline = 0;   // out: first baseline above the block's lower edge
    float alignment = 0;  // 0 left, anything else centred
    uint32_t user_word = 0;  // free for the caller; the layout never reads it
};

struct TextObstacle {
    float x = 0, y = 0, w = 0, h = 0;  // x from the left edge, y on the cursor scale
};

struct RichTextBlock {
    std::vector<TextRun> paragraphs;
    float max_width = 0;   // <= 0: no wrapping
    float max_height = 0;  // <= 0: no limit
    std::vector<TextObstacle> obstacles;
    // Outputs of measure_rich_text.
    float width = 0, height = 0;
    uint64_t line_count = 0;
    float measured_width = 0, measured_height = 0;
    float ink_left = 0, ink_bottom = 0, ink_right = 0, ink_top = 0;
    float ink_width = 0, ink_height = 0;
    bool has_ink = false;
};

enum class MarkupTokenKind : int32_t { word = 0, space = 1, line_break = 2, colour_push = 3, colour_pop = 4 };

struct MarkupToken {
    MarkupTokenKind kind = MarkupTokenKind::word;
    std::string text;
    Colour colour;
};

// One paragraph of white regular text, no limits.
void make_text_run(RichTextBlock& block, std::string_view text, float size);
void measure_rich_text(RichTextBlock& block);
// Appends one paragraph of one run to the block.
void add_paragraph(RichTextBlock& block, std::string text, float size, FontSlot slot = font_slot_regular,
                   float spacing = 0, Colour colour = {1, 1, 1, 1});
// Measures the block and draws it with its upper-left corner at `top_left`
// (draw_rich_text takes the lower-left one), for layouts given by their top edge.
void draw_rich_text_from_top(RichTextBlock& block, Vec3 top_left);
// Lower-left corner at the position; uses the height of the last measure.
void draw_rich_text(const RichTextBlock& block, Vec3 position);

std::vector<MarkupToken> parse_text_markup(std::string_view text);

// "{{color=RRGGBBAA}}" + text + "{{/color}}", channels x 255 truncated and clamped.
std::string color_markup(std::string_view text, Colour colour);
std::string color_markup_amber(std::string_view text, float alpha);
std::string color_markup_rose(std::string_view text, float alpha);
