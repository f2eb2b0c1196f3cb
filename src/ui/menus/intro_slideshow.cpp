/*
 * Draws one intro slide from back to front: its picture layers, the outlined caption, then the
 * volume slider. The slide comes from game_content and its index from intro_state, which this code
 * only reads; the slider is handed intro_volume to edit in place. The result tells the caller
 * whether the mouse is busy with the slider.
 */
#include "ui/menus/intro_slideshow.h"

#include <string>

#include "content/game_content.h"
#include "platform/app.h"
#include "platform/localisation.h"
#include "render/current_sprite.h"
#include "render/rich_text.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

void draw_layer(const std::string& name) {
    const SpriteAnimation& animation = ui_sprite(name.c_str());
    // A layer without frames is skipped, so a slide need not have art for all three layer names.
    if (animation.frames.empty()) return;
    reset_current_sprite();
    set_sprite_frame(animation, frame_index_at_time(animation, game_time, true), true);
    current_sprite.position = {0, 0, 12};
    scale_sprite_about_centre(2, 2);
    draw_sprite();
}

// The caption in white over eight black copies two units off in every
// direction: an outline that reads over any picture.
void draw_caption(const std::string& key) {
    RichTextBlock block;
    init_rich_text_block(block);
    make_text_run(block, translate(key), 24);
    block.max_width = 700;
    TextRun& paragraph = block.paragraphs[0];
    paragraph.slot = font_slot_italic;
    paragraph.alignment = 1;
    // Width, font slot and alignment are set before measuring because they decide the line breaks.
    // Only the colour changes afterwards, so one measurement serves all nine draws.
    measure_rich_text(block);
    // With a width of 700, starting at -350 centres the caption's box on x = 0.
    const Vec3 base{-350, -196, 8};
    constexpr float outline[8][2] = {{2, -2}, {-2, 2}, {2, 2}, {-2, -2}, {2, 0}, {-2, 0}, {0, 2}, {0, -2}};
    paragraph.colour = {0, 0, 0, 1};
    for (const auto& d : outline) draw_rich_text(block, {base.x + d[0], base.y + d[1], base.z});
    paragraph.colour = {1, 1, 1, 1};
    draw_rich_text(block, base);
    destroy_rich_text_block(block);
}

}  // namespace

bool draw_intro_slideshow(int32_t event) {
    const auto& slides = game_content.intro_slides;
    const int32_t index = intro_state.slide_index;
    // An index outside the slides draws nothing, not even the slider, and takes no event.
    if (index < 0 || index >= int32_t(slides.size())) return false;
    const IntroSlide& slide = slides[size_t(index)];
    for (const char* layer : {"-action", "-overlay-1-action", "-overlay-2-action"}) draw_layer(slide.art + layer);
    draw_caption(slide.text);
    if (draw_slider(event, {228, 235, 12}, "", 130, &intro_state.intro_volume, slider_intro_volume)) return true;
    return mouse_in_rect({333, 220}, {135, 40});
}
