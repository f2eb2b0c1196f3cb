/*
 * Turns a chieftain's seed and ability into what the player sees: a layered face, a title,
 * bloodline and enchantment text, and the portrait with its tooltip. The face is first planned as
 * a list of sprite and colour layers computed from the seed alone, then painted in list order, so
 * the same seed and sprite lists give the same face. The text functions only append paragraphs to
 * a block; the tooltip measures and draws it. Drawing goes through the shared current sprite and
 * draw flags, which are reset and restored around the face.
 */
#include "ui/hud/chieftain_screens.h"

#include <algorithm>
#include <map>

#include "abilities/chieftain_abilities.h"
#include "content/game_content.h"
#include "content/vocabulary.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/random.h"
#include "platform/virtual_coords.h"
#include "render/current_sprite.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"
#include "ui/descriptions/effect_descriptions.h"
#include "ui/hud/upgrade_tooltip.h"
#include "ui/widgets/widgets.h"

// Indexed by the chieftain_part_ constants: entry i fills list i in chieftain_part_lists, so the
// order here must follow those constants.
const std::array<const char*, chieftain_part_count> chieftain_part_prefixes = {
    "chieftain-action-headwear", "chieftain-action-trinket", "chieftain-action-hair",
    "chieftain-action-beard",    "chieftain-action-ears",    "chieftain-action-nose",
    "chieftain-action-face",     "chieftain-action-teeth",   "chieftain-action-eyes",
    "chieftain-action-eyemask",  "chieftain-action-background", "chieftain-action-furcoat",
    "chieftain-action-furteeth", "chieftain-action-helmet",
};

namespace {

// Layer colours: a hue (turns), a saturation and a lightness around the
// neutral 0.5, and alpha.
constexpr Colour background_tints[6] = {{0.5f, 0.5f, 0.5f, 1},        {51 / 360.0f, 0.5f, 0.5f, 1},
                                        {77 / 360.0f, 0.5f, 0.5f, 1},  {138 / 360.0f, 0.5f, 0.5f, 1},
                                        {213 / 360.0f, 0.5f, 0.5f, 1}, {342 / 360.0f, 0.5f, 0.5f, 1}};
constexpr Colour skin_tints[7] = {{0.5f, 0.5f, 0.5f, 1},          {316 / 360.0f, 0.5f, 0.5f, 1},
                                  {32 / 360.0f, 0.225f, 0.585f, 1}, {160 / 360.0f, 0.4f, 0.5f, 1},
                                  {230 / 360.0f, 0.35f, 0.6f, 1},   {10 / 360.0f, 0.545f, 0.5f, 1},
                                  {1, 0, 0.45f, 1}};
constexpr Colour trinket_tints[3] = {
    {0.5f, 0.375f, 0.5f, 1}, {30 / 360.0f, 0.025f, 0.5f, 1}, {30 / 360.0f, 0.025f, 0.35f, 1}};
constexpr Colour fur_tints[4] = {
    {0.5f, 0.5f, 0.5f, 1}, {190 / 360.0f, 0.25f, 0.625f, 1}, {175 / 360.0f, 0.575f, 0.4f, 1}, {175 / 360.0f, 0.25f, 0.375f, 1}};
constexpr Colour neutral{0.5f, 0.5f, 0.5f, 1};

// Layers are drawn under this flag; the sprite shader then reads the draw
// colour as hue, saturation and lightness changes.
constexpr uint64_t draw_flag_face_layer = 0x10000000;

uint32_t step(uint32_t v) { return rng_step(v); }
// The draw of one part: the generator's step with its own increment.
uint32_t keyed(uint32_t v, uint32_t k) {
    // The product wraps modulo 2^32, and the largest value becomes 0. A different k lets several
    // parts make separate choices from one v.
    const uint32_t x = v * 1664525u + k;
    return x == 4294967295u ? 0u : x;
}
// Maps the 32-bit range onto 0 to 1, both ends included.
double unit_of(uint32_t v) { return double(v) / 4294967295.0; }
// Scrambles a copy of v before scaling, so the caller's chain of draws goes on from the
// unscrambled value.
double shuffled(uint32_t v) { return double(xorshift32(v)) / 4294967295.0; }

// Gathers layers from back to front. Each pick copies the current colour into its layer, so the
// colour must be set before the picks it applies to.
struct FacePlan {
    std::vector<ChieftainFaceLayer> layers;
    const std::array<std::vector<SpriteAnimation>, chieftain_part_count>& lists;
    Colour colour;

    // Adds one sprite of the part, chosen by remainder. An empty list adds nothing, which also
    // keeps the remainder from dividing by zero.
    void pick(int32_t part, uint32_t v, uint32_t k) {
        const size_t n = lists[size_t(part)].size();
        if (n == 0) return;
        layers.push_back({part, size_t(keyed(v, k) % n), colour});
    }
    // Like pick, but with one extra outcome that means no layer: with 3 sprites the remainder runs
    // from 0 to 3, and 3 leaves the part out.
    void optional_pick(int32_t part, uint32_t v, uint32_t k) {
        const size_t n = lists[size_t(part)].size();
        if (n == 0) return;
        const size_t i = size_t(keyed(v, k) % (n + 1));
        if (i < n) layers.push_back({part, i, colour});
    }
};

// Must equal r3 in chieftain_face_layers, the link of the chain set aside for the style.
uint32_t third_draw(uint32_t seed) { return step(step(step(seed))); }

}  // namespace

// The lists are shared by planning and drawing, so a layer's index stays valid between the two.
// They are not refilled while the background list has entries.
std::array<std::vector<SpriteAnimation>, chieftain_part_count>& chieftain_part_lists() {
    static std::array<std::vector<SpriteAnimation>, chieftain_part_count> lists;
    // Built once the atlas has a background layer: a call before the atlas is
    // loaded must not keep the lists empty.
    if (lists[chieftain_part_background].empty()) {
        const auto& library = game_content.sprite_atlas.sprite_animations;
        for (size_t i = 0; i < lists.size(); ++i) lists[i] = sprites_with_prefix(library, chieftain_part_prefixes[i]);
    }
    return lists;
}

// Splits the third draw into about 20% fur, 20% helmet and 60% hair; 0.3, for example, gives a
// helmet.
int32_t chieftain_face_style(uint32_t seed) {
    const float p = float(unit_of(third_draw(seed)));
    return p < 0.2f ? chieftain_style_fur : p < 0.4f ? chieftain_style_helmet : chieftain_style_hair;
}

// Each r is the next link of one chain from the seed. Adding, removing or reordering a link
// changes every later choice, and so the faces of existing seeds. The order of the picks is also
// the painting order.
std::vector<ChieftainFaceLayer> chieftain_face_layers(uint32_t seed, bool full) {
    FacePlan plan{{}, chieftain_part_lists(), neutral};
    const uint32_t r1 = step(seed), r2 = step(r1);
    plan.colour = background_tints[r2 % 6];
    plan.pick(chieftain_part_background, r2, 1013904223u);
    const uint32_t r3 = step(r2);
    const int32_t style = chieftain_face_style(seed);
    // Without `full` the face is its background alone.
    if (!full) return plan.layers;

    const uint32_t r4 = step(r3);
    // The eyes can take any hue, while saturation and lightness stay neutral.
    plan.colour = {float(shuffled(r4)), 0.5f, 0.5f, 1};
    plan.pick(chieftain_part_eyes, r4, 1015568748u);

    const uint32_t r5 = step(r4);
    // One draw sets the skin tint and all the parts that share it; their differing increments keep
    // the sprite choices apart.
    plan.colour = skin_tints[r5 % 7];
    plan.pick(chieftain_part_face, r5, 1018897798u);
    plan.pick(chieftain_part_eyemask, r5, 1022226848u);
    plan.pick(chieftain_part_nose, r5, 1023891373u);
    plan.pick(chieftain_part_ears, r5, 1025555898u);
    // Beard and hair keep the skin's hue but drop its saturation and lightness changes: {32/360,
    // 0.225, 0.585} becomes {32/360, 0.5, 0.5}.
    plan.colour.g = plan.colour.b = 0.5f;
    plan.optional_pick(chieftain_part_beard, r5, 1027220423u);
    // Hair belongs to the hair style only; the other two styles add their own layers at the end.
    if (style == chieftain_style_hair) plan.optional_pick(chieftain_part_hair, r5, 1028884948u);
    plan.colour = neutral;
    plan.pick(chieftain_part_teeth, r5, 1020562323u);

    const uint32_t r6 = step(r5);
    plan.colour = trinket_tints[r6 % 3];
    const uint32_t r7 = step(r6);
    // About half the faces get a chance of trinkets; each trinket is then decided on its own, so a
    // face may wear several or none.
    if (unit_of(r7) > 0.5) {
        // The trinkets run on a side chain started from r7, so the length of their list does not
        // shift r8.
        uint32_t v = r7 + 10u;
        const auto& trinkets = plan.lists[chieftain_part_trinket];
        for (size_t i = 0; i < trinkets.size(); ++i) {
            v = step(v);
            if (shuffled(v) < 0.5) plan.layers.push_back({chieftain_part_trinket, i, plan.colour});
        }
    }
    // No face wears headwear: its optional layer draws from a list that
    // stays empty, so nothing is drawn between the trinkets and the style.

    const uint32_t r8 = step(r7);
    // These layers come last and so cover the rest. The hair style adds nothing here.
    if (style == chieftain_style_fur) {
        plan.colour = fur_tints[r8 % 4];
        plan.pick(chieftain_part_furcoat, r8, 1035543048u);
        plan.colour = neutral;
        plan.pick(chieftain_part_furteeth, r8, 1037207573u);
    } else if (style == chieftain_style_helmet) {
        // The helmet shares the trinkets' tints but chooses with r8, so the two may differ in
        // colour.
        plan.colour = trinket_tints[r8 % 3];
        plan.pick(chieftain_part_helmet, r8, 1038872098u);
    }
    return plan.layers;
}

// `position` is the top left corner unless options.centred is set. With no backgrounds loaded it
// returns before touching any drawing state.
void draw_chieftain_face(uint32_t seed, Vec3 position, ChieftainFaceOptions options) {
    const auto& lists = chieftain_part_lists();
    const auto& backgrounds = lists[chieftain_part_background];
    if (backgrounds.empty()) return;
    const float scale = options.scale;
    const Colour tint = options.tint;
    reset_current_sprite();
    if (options.centred) {
        // Centring uses the first background's size whichever one the seed picks: at scale 0.5 a
        // width of 40 moves the face left by 10.
        position.x -= float(backgrounds[0].width) * scale / 2;
        position.y -= float(backgrounds[0].height) * scale / 2;
    }
    // Paired with restore_draw_flags after the loop; an exit between them would leave the face
    // flag on for later sprites.
    save_draw_flags();
    draw_flags |= draw_flag_face_layer;
    for (const ChieftainFaceLayer& layer : chieftain_face_layers(seed, options.full)) {
        const SpriteAnimation& animation = lists[size_t(layer.part)][layer.index];
        reset_current_sprite();
        if (!animation.frames.empty()) set_sprite_frame(animation, 0, false);
        scale_sprite(scale, scale);
        current_sprite.position = position;
        // Tinted as the card around it is: a fading card fades its face too.
        current_sprite.colour = {layer.colour.r * tint.r, layer.colour.g * tint.g, layer.colour.b * tint.b,
                                 layer.colour.a * tint.a};
        draw_sprite_top_left();
    }
    restore_draw_flags();
    reset_current_sprite();
}

std::string chieftain_title_text(const CardChieftain& chieftain) {
    const auto& parts = game_content.enemy_chieftain_name_parts;
    // The name comes from the first step of the same seed that makes the face, so both stay fixed
    // together. The empty check avoids a remainder by zero.
    const std::string name = parts.empty() ? std::string() : parts[step(uint32_t(chieftain.seed)) % parts.size()];
    return format_positional(translate("chieftain-title"),
                             {translate(name), translate(bloodline_name(chieftain.ability))});
}

void append_bloodline_power_lines(const CardChieftain& chieftain, float title_size, float text_size,
                                  RichTextBlock& block) {
    // The untranslated name is kept because it also forms the key of the description text.
    const std::string bloodline = bloodline_name(chieftain.ability);
    block.paragraphs.push_back(TextRun{translate(bloodline) + " " + translate("bloodline-power"), {1, 1, 1, 1},
                                       title_size, font_slot_bold, 0});

    // The key that fires the ability: the first binding of the secondary shot.
    std::string key = translate("unb");
    // If no binding has this action, the translation of "unb" stays as the label.
    for (const KeyBinding& binding : key_bindings)
        if (binding.action == ACTION_SECONDARY_SHOOT) {
            key = key_display_label(key_binding_to_name(binding));
            break;
        }
    std::map<std::string, std::string> values{{"chieftain-binding", key}};
    // An ability outside the table adds no values of its own, leaving just the key binding.
    if (chieftain.ability >= 0 && chieftain.ability < chieftain_ability_count)
        for (const auto& [name, formatter] : game_content.chieftain_abilities[size_t(chieftain.ability)].placeholders) {
            std::string text;
            // Formatters read the player's current attributes, so the numbers follow upgrades.
            // Without a formatter the placeholder is still entered, with empty text.
            if (formatter) formatter(text, &game_state.player_attributes);
            values[name] = text;
        }
    block.paragraphs.push_back(TextRun{format_named(translate(bloodline + "-description"), values), {1, 1, 1, 1},
                                       text_size, font_slot_regular, 10});
    draw_martyrdom_panel(chieftain, title_size, text_size, block);
}

// Appends a heading and the enchantments' lines to the block; measuring and drawing are left to
// the caller. Disabled definitions are filtered here because append_enchantment_effect_lines
// checks only the row's range.
void draw_martyrdom_panel(const CardChieftain& chieftain, float title_size, float text_size, RichTextBlock& block) {
    block.paragraphs.push_back(
        TextRun{translate("martyrdom"), {0.9529412f, 0.6745098f, 0.40392157f, 1}, title_size, font_slot_bold, 0});
    const auto& definitions = game_content.enchantment_definitions;
    for (const ChieftainEnchantment& entry : chieftain.enchantments)
        if (entry.row >= 0 && size_t(entry.row) < definitions.size() && definitions[size_t(entry.row)].enabled)
            append_enchantment_effect_lines(entry, text_size, 0, block);
}

double enchantment_modifier_value(const AttributeModifier& modifier, double roll) {
    return blend_modifier_roll(modifier_enchantment_value(modifier), modifier.roll_offset, roll);
}

// Adds one line per modifier that passes modifier_shows_effect_line. `last_spacing` goes with the
// definition's last modifier, and the others get 0.
void append_enchantment_effect_lines(const ChieftainEnchantment& entry, float size, float last_spacing,
                                     RichTextBlock& block) {
    const auto& definitions = game_content.enchantment_definitions;
    if (entry.row < 0 || size_t(entry.row) >= definitions.size()) return;
    const auto& modifiers = definitions[size_t(entry.row)].modifiers;
    for (size_t i = 0; i < modifiers.size(); ++i) {
        const AttributeModifier& modifier = modifiers[i];
        // Qualities pair with modifiers by index, and a missing one counts as 1.0: with three
        // modifiers and two qualities, the third uses 1.0.
        const double roll = i < entry.qualities.size() ? entry.qualities[i] : 1.0;
        const double value = enchantment_modifier_value(modifier, roll);
        if (!modifier_shows_effect_line(modifier, value)) continue;
        block.paragraphs.push_back(TextRun{format_effect_line(modifier, value, 1.0f, true, nullptr), {1, 1, 1, 1}, size,
                                           font_slot_regular, i + 1 == modifiers.size() ? last_spacing : 0});
    }
}

void show_chieftain_slot_tooltip(Vec3 anchor) {
    const CardChieftain& chieftain = game_state.chieftain;
    RichTextBlock block;
    block.max_width = 200;
    if (chieftain.present) {
        block.paragraphs.push_back(TextRun{chieftain_title_text(chieftain), {1, 1, 1, 1}, 12, font_slot_bold, 2});
        append_bloodline_power_lines(chieftain, 11, 10, block);
    } else {
        block.paragraphs.push_back(TextRun{translate("chieftain-slot"), {1, 1, 1, 1}, 10, font_slot_italic, 0});
    }
    // Must come before the box is sized, since width and height are read from the measured block.
    measure_rich_text(block);
    const Vec2 box{block.width + 32, block.height + 32};
    // Uses the same placement arguments as draw_tooltip_box, so the keyword box is placed against
    // the box actually drawn.
    const Vec2 corner = tooltip_box_corner({anchor.x, anchor.y}, box, tooltip_above, false);
    draw_tooltip_box(block, anchor, tooltip_above, false);
    draw_keyword_box({"martyrdom"}, {}, false, {corner.x, corner.y, 7}, box, 0);
}

void draw_chieftain_portrait() {
    const GameState& g = game_state;
    if (!g.chieftain.present) return;
    const Vec3 p{-440, -110, 12};
    emit_quad(p, {22, 22}, {0, 0, 0, 0.5f}, white_texel, 0);
    draw_chieftain_face(uint32_t(g.chieftain.seed), p, {.scale = 0.5f, .centred = true});
    // Stays 0 when the chieftain is not alive or its ability is out of range, which also guards
    // the table lookup. A clock of 3 against a cooldown of 12 gives 0.25.
    float fraction = 0;
    if (is_chieftain_alive() && g.chieftain.ability >= 0 && g.chieftain.ability < chieftain_ability_count)
        fraction = g.chieftain_ability_clock / game_content.chieftain_abilities[size_t(g.chieftain.ability)].cooldown;
    emit_partial_quad(p, {20, 20}, {0, 0, 0, 0.75f}, white_texel, fraction);
    // The hover area is 40 by 40 around the portrait's centre, from (-460, -130) to (-420, -90).
    // An open overlay suppresses the tooltip.
    if (g.ui.overlay_stack.empty() && mouse_in_rect({p.x - 20, p.y - 20}, {40, 40}))
        show_chieftain_slot_tooltip({p.x + 20, p.y + 44, 11});
}
