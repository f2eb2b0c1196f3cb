/*
 * Shows the loaded languages as a grid of buttons and switches the game to the one chosen. Each
 * button carries a pointer to its entry's code, which select_language receives, stores in the
 * settings and makes current. Whether a button is enabled depends on the language's own text
 * table, found by its normalised code.
 */
#include "ui/menus/language_list.h"

#include <string>

#include "platform/localisation.h"
#include "platform/settings.h"
#include "render/fonts.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

const LanguageTable* own_table(const std::string& code) {
    auto it = language_tables.find(normalise_language_tag(code));
    return it == language_tables.end() ? nullptr : &it->second;
}

}  // namespace

bool draw_language_select_screen(int32_t event) {
    const size_t n = language_list.size();
    // Rounds up to whole rows: 6 languages give 2 rows, 7 give 3.
    const float rows = float((n + 2) / 3);
    // Centre and height grow together so that the panel's bottom edge stays at -155 and only its
    // top rises, 48 units a row. With 3 rows the centre is -18 and the height 274, so the top is
    // at 119.
    draw_centred_panel(ui_sprite("ui-9slicer-window"), 0.05f, {0, rows * 48 / 2 - 90, 8}, {590, rows * 48 + 130});
    if (draw_button(event, {0, -98, 8}, {100, 32}, translate("back"), [](void*) { close_language_list(); }, nullptr))
        return true;
    for (size_t i = 0; i < n; ++i) {
        LanguageListItem& entry = language_list[i];
        // Columns lie at x = -170, 0 and 170. The last row is at y = -32 for any row count, clear
        // of the back button at -98; with 3 rows, entry 4 lands at (0, 16).
        const float x = 170.0f * (float(i % 3) - 1), y = rows * 48 - 80 - 48 * float(i / 3);
        const LanguageTable* table = own_table(entry.code);
        const bool available = table && table->size() >= language_min_texts;
        if (draw_button(event, {x, y, 8}, {160, 32}, entry.display_name, select_language, &entry.code,
                        {.alpha = available ? 1.0f : 0.26f, .enabled = available,
                         .highlighted = entry.code == current_language_code}))
            return true;
        if (!available) {
            // Taken from the language's own table, so the line is in that language; without a
            // table or the key it stays empty.
            std::string coming_soon;
            if (table)
                if (auto it = table->find("coming-soon"); it != table->end()) coming_soon = it->second;
            draw_plain_text({x, y - 23, 8}, 9, {1, 1, 1, 0.8f}, coming_soon,
                            {.centred = true, .lowered = true, .max_chars = 42, .slot = font_slot_italic});
        }
    }
    return false;
}

void select_language(void* user) {
    if (!user) return;
    // A copy: the code lives in the language list, which the settings and the
    // table rebuild below must not be able to pull from under it.
    const std::string code = *static_cast<const std::string*>(user);
    settings_options.language = code;
    save_settings();
    // The settings keep the code as the list spells it, while the running game uses the normalised
    // form that own_table also looks up.
    current_language_code = normalise_language_tag(code);
    set_language();
}

void open_language_list() { title_state.language_list_open = true; }
void close_language_list() { title_state.language_list_open = false; }
