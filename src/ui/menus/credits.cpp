/*
 * Lays the credits out as two columns of headed rows and closes the window through a flag in
 * title_state. The window asks for both columns again on each call and steps a y cursor down
 * through them, so the number of texts alone decides how far a column reaches. The close button's
 * callback clears the flag.
 */
#include "ui/menus/credits.h"

#include "platform/localisation.h"
#include "render/fonts.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

std::vector<CreditsSection> credits_column(int column) {
    if (column == 0)
        return {
            {"Design and code", {"The Quillmarsh team", "Battle and progression", "Interface and tools"}},
            {"Art and sound",
             {"Generated placeholder art", "Synthesised effects and music", "DejaVu fonts", "Chart.js for the reports"}},
        };
    return {
        {"Built with", {"SDL2", "OpenGL through libepoxy", "Box2D", "The stb libraries", "RapidJSON", "zlib", "Ogg Vorbis"}},
        {"Thanks", {"Everyone who played the early builds", "quillmarsh.example"}},
    };
}

bool draw_credits_window(int32_t event) {
    draw_centred_panel(ui_sprite("ui-9slicer-window"), 0.05f, {0, 15, 8}, {680, 500});
    draw_plain_text({0, 205, 8}, 20, {1, 1, 1, 0.95f}, translate("menu-credits"),
                    {.centred = true, .lowered = true, .slot = font_slot_bold});
    for (int column = 0; column < 2; ++column) {
        const float x = column == 0 ? -150.0f : 150.0f;
        // A heading or a line takes 18 units and the end of a section 8 more. Column 0 has its
        // headings at 165 and 85; column 1, the longer one, ends with a line at -23, which leaves
        // room above the close button at -175.
        float y = 165;
        for (const CreditsSection& section : credits_column(column)) {
            draw_plain_text({x, y, 8}, 14, {1, 0.82f, 0.2f, 0.95f}, section.heading,
                            {.centred = true, .lowered = true, .slot = font_slot_bold});
            y -= 18;
            for (const std::string& line : section.lines) {
                draw_plain_text({x, y, 8}, 13, {1, 1, 1, 0.9f}, line, {.centred = true, .lowered = true});
                y -= 18;
            }
            y -= 8;
        }
    }
    const bool consumed =
        draw_button(event, {0, -175, 8}, {100, 32}, translate("close"), [](void*) { close_credits(); }, nullptr);
    // A left press or release that misses the button still counts as taken.
    return consumed || event == ui_left_down || event == ui_left_up;
}

void close_credits() { title_state.credits_open = false; }
