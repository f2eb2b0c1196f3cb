// How the interface shows a chieftain. A chieftain has no picture and no
// typed name of its own: its face and its title come from its seed, its texts
// from its ability (which is also its bloodline) and its enchantments.
// Nothing here changes the game state.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "content/content_definition.h"
#include "progression/cards.h"
#include "render/draw_types.h"
#include "render/rich_text.h"
#include "render/sprite_atlas.h"

// The face's part lists, in drawing-table order. Every part image covers the
// whole portrait, so the layers are drawn one above the other.
enum ChieftainPart : int32_t {
    chieftain_part_headwear,
    chieftain_part_trinket,
    chieftain_part_hair,
    chieftain_part_beard,
    chieftain_part_ears,
    chieftain_part_nose,
    chieftain_part_face,
    chieftain_part_teeth,
    chieftain_part_eyes,
    chieftain_part_eyemask,
    chieftain_part_background,
    chieftain_part_furcoat,
    chieftain_part_furteeth,
    chieftain_part_helmet,
    chieftain_part_count,
};

// The atlas name prefix of each part list ("chieftain-action-eyes").
extern const std::array<const char*, chieftain_part_count> chieftain_part_prefixes;

// The fourteen lists, built from the atlas on first use (while the atlas has
// no background layer yet, they are asked for again on the next call).
std::array<std::vector<SpriteAnimation>, chieftain_part_count>& chieftain_part_lists();

// One layer of a face: which animation of which list, in which colour (the
// renderer reads the colour as a hue turn, saturation and lightness factor
// around 0.5 while the layer is drawn).
struct ChieftainFaceLayer {
    int32_t part = 0;
    size_t index = 0;
    Colour colour;
};
enum ChieftainStyle : int32_t { chieftain_style_fur, chieftain_style_helmet, chieftain_style_hair };
// The style a seed gives: fur below 0.2 of the third draw, helmet below 0.4, hair above.
int32_t chieftain_face_style(uint32_t seed);
// The layers the seed chooses, bottom first; `full` false keeps only the
// background. Every choice derives from the seed chain alone, so an empty
// list leaves out its own layer and changes no other.
std::vector<ChieftainFaceLayer> chieftain_face_layers(uint32_t seed, bool full);

// How a face is drawn; a call names what differs from a whole face at its
// natural size with its lower-left corner at the position.
struct ChieftainFaceOptions {
    bool full = true;  // false: the background alone
    float scale = 1;
    // Multiplies the layers' own colours: a fading card fades its face too.
    Colour tint = {1, 1, 1, 1};
    bool centred = false;  // centred on the position
};
void draw_chieftain_face(uint32_t seed, Vec3 position, ChieftainFaceOptions options = {});

// "<name part> the <bloodline>" in the language's own form.
std::string chieftain_title_text(const CardChieftain& chieftain);
// The bloodline power's heading and text (with the key that fires it), then
// the martyrdom lines.
void append_bloodline_power_lines(const CardChieftain& chieftain, float title_size, float text_size,
                                  RichTextBlock& block);
// The "martyrdom" heading and one effect line per shown modifier of each
// enabled enchantment. Appends paragraphs only; draws nothing.
void draw_martyrdom_panel(const CardChieftain& chieftain, float title_size, float text_size, RichTextBlock& block);
// The effect lines of one enchantment at its rolls; the last modifier's line
// gets `last_spacing` below it.
void append_enchantment_effect_lines(const ChieftainEnchantment& entry, float size, float last_spacing,
                                     RichTextBlock& block);
// The value an enchantment's modifier shows at a roll: its first value,
// moved over its range by 1 - roll (roll 1, or no range, leaves it).
double enchantment_modifier_value(const AttributeModifier& modifier, double roll);

// The tooltip of the chieftain slot for the recruited chieftain (or the empty
// slot's note), centred above the anchor and kept inside the view, with the
// martyrdom keyword's explanation beside it.
void show_chieftain_slot_tooltip(Vec3 anchor);
// The HUD portrait of the recruited chieftain with its ability charge; its
// tooltip while hovered with no overlay open. Consumes nothing.
void draw_chieftain_portrait();
