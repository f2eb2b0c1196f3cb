#include "ui/menus/save_slot_screen.h"

#include <limits>
#include <string>

#include "content/game_content.h"
#include "platform/localisation.h"
#include "progression/save_slots.h"
#include "render/fonts.h"
#include "render/rich_text.h"
#include "ui/menus/menu_item.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

constexpr Colour line_colour{1, 1, 1, 0.9f};
constexpr MenuItemLook slot_item_look{0, 0.9f, 0, nullptr};

// The slot's main item: continue a used slot, or start a new game in an empty
// one through the intro. Once a slot starts, the title swallows every click
// until it is entered again, so a second start cannot slip in.
void start_slot(uint64_t slot, bool has_save) {
    if (title_state.transition_running) return;
    title_state.selected_slot = slot;
    if (has_save) {
        queue_screen_transition(3.0f, start_slot_session);
    } else {
        reset_global_texts();
        queue_screen_transition(1.0f, begin_new_save);
    }
    title_state.transition_running = true;
}

// What an unreadable slot shows of its problem ("<path>: <reason>"): the
// system's reason and the name of the folder or file. The reasons hold no
// ": ", paths may.
struct UnreadableSlotLines {
    std::string reason;  // "Permission denied"
    std::string name;    // "CloudSave", "save1-T1765870000000.gamesave"
};
UnreadableSlotLines unreadable_slot_lines(const std::string& problem) {
    const size_t colon = problem.rfind(": ");
    const std::string where = colon == std::string::npos ? problem : problem.substr(0, colon);
    UnreadableSlotLines lines;
    lines.reason = colon == std::string::npos ? std::string() : problem.substr(colon + 2);
    lines.name = where.substr(where.find_last_of('/') + 1);
    return lines;
}

}  // namespace

bool slot_has_save(uint64_t slot) {
    auto it = slot_summaries.find(slot);
    return it != slot_summaries.end() && it->second.level != std::numeric_limits<uint64_t>::max();
}

bool slot_is_from_newer_version(uint64_t slot) {
    auto it = slot_summaries.find(slot);
    return it != slot_summaries.end() && it->second.newer_version;
}

std::string slot_unreadable_problem(uint64_t slot) {
    auto it = slot_summaries.find(slot);
    return it == slot_summaries.end() ? std::string() : it->second.unreadable;
}

bool draw_save_slot_screen(int32_t event) {
    if (title_state.delete_confirm_open) return draw_delete_save_confirmation(event);
    for (uint64_t slot = 0; slot < 3; ++slot) draw_save_slot(event, slot, {300.0f * float(slot) - 300, 0, 12});
    const MenuItemHit back = draw_menu_item(event, {0, -170, 12}, translate("back"), slot_item_look);
    if (back == MenuItemHit::released) title_state.save_slots_open = false;
    return back != MenuItemHit::none;
}

void draw_save_slot(int32_t event, uint64_t slot, Vec3 c) {
    draw_centred_panel(ui_sprite("ui-tooltip"), 0.05f, c, {214, 200});
    const bool has_save = slot_has_save(slot);
    // A newer version's save can be neither continued nor replaced here: no
    // main item, only the delete item and its confirmation.
    const bool newer = slot_is_from_newer_version(slot);
    const SlotSummary summary = has_save ? slot_summaries[slot] : SlotSummary{};
    // Saves the system will not let the game read may hold the player's
    // newest game: the slot says why and offers nothing that would start,
    // continue or delete a game there.
    const std::string unreadable = slot_unreadable_problem(slot);

    std::string level_line = translate("empty-save"), rebirth_line, mod_line;
    if (!unreadable.empty()) {
        const UnreadableSlotLines lines = unreadable_slot_lines(unreadable);
        draw_plain_text({c.x, c.y + 58, c.z}, 14, line_colour, translate("unreadable-save"),
                        {.centred = true, .lowered = true, .max_chars = 22, .slot = font_slot_bold});
        draw_plain_text({c.x, c.y + 38, c.z}, 14, line_colour, lines.reason,
                        {.centred = true, .lowered = true, .max_chars = 22, .slot = font_slot_italic});
        draw_plain_text({c.x, c.y + 20, c.z}, 11, {1, 1, 1, 0.75f}, lines.name,
                        {.centred = true, .lowered = true, .max_chars = 26, .slot = font_slot_italic});
        draw_plain_text({c.x, c.y - 6, c.z}, 11, {1, 1, 1, 0.75f}, translate("unreadable-save-hint"),
                        {.centred = true, .lowered = true, .max_chars = 26, .slot = font_slot_italic});
        return;
    }
    if (newer) {
        level_line = translate("newer-version-save");
        mod_line = translate("newer-version-save-hint");
    } else if (has_save) {
        level_line = translate("level") + ": " + std::to_string(summary.level);
        rebirth_line = translate("dark-rebirth-count") + ": " + std::to_string(summary.dark_rebirth_count);
        if (!summary.mod_id.empty())
            mod_line = translate_with_argument(
                "mod-header", summary.mod_title.empty() ? translate("workshop-mod") : summary.mod_title);
    }
    draw_plain_text({c.x, c.y + 58, c.z}, 14, line_colour, level_line,
                    {.centred = true, .lowered = true, .slot = font_slot_bold});
    draw_plain_text({c.x, c.y + 38, c.z}, 14, line_colour, rebirth_line,
                    {.centred = true, .lowered = true, .slot = font_slot_italic});
    draw_plain_text({c.x, c.y + 20, c.z}, 11, {1, 1, 1, 0.75f}, mod_line,
                    {.centred = true, .lowered = true, .max_chars = 22, .slot = font_slot_italic});

    const std::string main_label = translate(has_save ? "play" : "new-save");
    if (!newer && draw_menu_item(event, {c.x, c.y - 6, c.z}, main_label, slot_item_look) == MenuItemHit::released) {
        start_slot(slot, has_save);
        return;
    }
    if ((has_save || newer) && draw_menu_item(event, {c.x, c.y - 54, c.z}, translate("delete"), slot_item_look) ==
                        MenuItemHit::released) {
        title_state.slot_to_delete = slot;
        title_state.delete_confirm_open = true;
    }
}

bool draw_delete_save_confirmation(int32_t event) {
    RichTextBlock block;
    init_rich_text_block(block);
    make_text_run(block, translate("delete-save-confirmation"), 14);
    DialogChoice result = dialog_choice_none;
    const bool consumed = draw_confirm_dialog(event, {0, 0, 8}, block, translate("delete"), translate("back"), &result);
    destroy_rich_text_block(block);
    if (consumed && result != dialog_choice_none) title_state.delete_confirm_open = false;
    // The outcome is not shown: the refreshed summaries tell what remains.
    if (consumed && result == dialog_choice_confirm) delete_save_slot(title_state.slot_to_delete, "");
    return consumed;
}
