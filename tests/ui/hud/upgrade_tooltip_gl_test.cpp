// The upgrade tooltip and its keyword box drawn in the real window at the
// edges of the view, and the Alt key's formula lines through real key events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/game_content.h"
#include "platform/localisation.h"
#include "progression/prestige_tree.h"
#include "state/game_state.h"
#include "ui/input/game_input.h"
#include "ui/ui_root.h"
#include "ui/hud/upgrade_tooltip.h"
#include "ui_driver.h"

namespace {

struct TooltipBoard {
    Vec3 anchor{0, -145, 11};
    uint32_t row = 0;
    size_t paragraphs = 0;  // of the last frame's tooltip
} tooltip_board;

bool draw_tooltip_board(int32_t event) {
    if (event != ui_paint) return false;
    build_upgrade_tooltip(tooltip_board.anchor, tooltip_board.row, no_prestige_node, 0, false, false);
    UpgradeTooltipText text;
    fill_upgrade_tooltip_text(text, tooltip_board.row, no_prestige_node, 0, false, false);
    tooltip_board.paragraphs = text.block.paragraphs.size();
    return false;
}

// A blank window showing only the board: the tooltip of "demonic-exactors"
// (its next level raises a value of the player's), whose description is
// given a trait keyword so that the keyword box shows.
void start_tooltip_board() {
    ASSERT_TRUE(start_ui_driver());
    game_content.terrain_maps.clear();
    game_mode = GameMode::none;
    tooltip_board = TooltipBoard{};
    const auto& rows = game_content.upgrade_definitions;
    for (uint32_t r = 0; r < rows.size(); ++r)
        if (rows[r].key == "demonic-exactors") tooltip_board.row = r;
    ASSERT_NE(tooltip_board.row, 0u);
    active_language_table["demonic-exactors-description"] = "More exactors collect gold when your units {rage}.";
    ui_test_screen = draw_tooltip_board;
    run_frames(1);
}

// The tooltip box where the board draws it: lower-left corner and size.
struct BoxPlace {
    float x, y, w, h;
};
BoxPlace tooltip_box_at(Vec3 anchor) {
    UpgradeTooltipText text;
    fill_upgrade_tooltip_text(text, tooltip_board.row, no_prestige_node, 0, false, false);
    measure_rich_text(text.block);
    const Vec2 at = upgrade_tooltip_origin(anchor, text.block.width, text.block.height);
    return {at.x - 20, at.y - 20, text.block.width + 40, text.block.height + 40};
}

double brightness(const Screenshot& shot, float x, float y, float w, float h) {
    const std::vector<double> m = shot.mean(x, y, w, h);
    return (m[0] + m[1] + m[2]) / 3;
}

TEST(UpgradeTooltipWindow, AtTheEdgesTheTooltipStaysInsideAndTheKeywordBoxMovesLeft) {
    start_tooltip_board();
    if (HasFatalFailure()) return;
    struct Case {
        const char* name;
        Vec3 anchor;
    } cases[] = {{"bottom-left", {-480, -270, 11}}, {"right-edge", {470, -145, 11}}};
    for (const Case& c : cases) {
        tooltip_board.anchor = c.anchor;
        run_frames(1);
        const Screenshot shot = screenshot(c.name);
        const BoxPlace box = tooltip_box_at(c.anchor);
        EXPECT_GE(box.x, -478.0f) << c.name;
        EXPECT_GE(box.y, -268.0f) << c.name;
        EXPECT_LE(box.x + box.w, 478.0f) << c.name;
        // The box is drawn where it was placed: lit inside, dark in the 2-unit strip outside.
        EXPECT_GT(brightness(shot, box.x + 4, box.y + 4, box.w - 8, box.h - 8), 20) << c.name;
        if (box.x > -479) {
            EXPECT_LT(brightness(shot, -480, box.y + 10, 1.5f, 20), 5) << c.name;
        }
        if (std::string(c.name) == "right-edge") {
            // No room on the right: the keyword box stands left of the tooltip.
            EXPECT_GT(brightness(shot, box.x - 40, box.y + box.h - 40, 30, 30), 20) << c.name;
            EXPECT_LT(brightness(shot, box.x + box.w + 0.5f, box.y, 479 - box.x - box.w, box.h), 5) << c.name;
        } else {
            EXPECT_GT(brightness(shot, box.x + box.w + 10, box.y + box.h - 40, 30, 30), 20) << c.name;
        }
    }
}

TEST(UpgradeTooltipWindow, HoldingAltShowsFormulaLinesForExactlyTheHeldFrames) {
    start_tooltip_board();
    if (HasFatalFailure()) return;
    const size_t plain = tooltip_board.paragraphs;
    key_down(SDLK_LALT);
    EXPECT_GT(tooltip_board.paragraphs, plain);
    run_frames(3);
    EXPECT_GT(tooltip_board.paragraphs, plain);
    screenshot("alt-held");
    key_up(SDLK_LALT);
    EXPECT_EQ(tooltip_board.paragraphs, plain);
    key_down(SDLK_RALT);
    EXPECT_GT(tooltip_board.paragraphs, plain);
    key_up(SDLK_RALT);
    EXPECT_EQ(tooltip_board.paragraphs, plain);
}

}  // namespace

namespace {

// Every row whose title counts levels keeps the count on the title's last
// line, never on a line of its own: a long title shrinks instead.
TEST(UpgradeTooltipWindow, ATitleKeepsItsLevelOnItsLine) {
    start_tooltip_board();
    const auto& rows = game_content.upgrade_definitions;
    int checked = 0;
    for (uint32_t r = 0; r < rows.size(); ++r) {
        if (!rows[r].enabled || rows[r].key.empty() || rows[r].max_level == 1) continue;
        // The first level and the highest a row shows (any count for the unlimited).
        for (const uint32_t level : {0u, rows[r].max_level != 0 ? uint32_t(rows[r].max_level) : 1000u}) {
            UpgradeTooltipText text;
            fill_upgrade_tooltip_text(text, r, no_prestige_node, level, false, false);
            // The title's lines with its level and without it, at the size it is drawn.
            RichTextBlock title = text.block;
            title.paragraphs.resize(1);
            RichTextBlock name = title;
            name.paragraphs[0].text = translate(rows[r].key);
            measure_rich_text(title);
            measure_rich_text(name);
            EXPECT_EQ(title.line_count, name.line_count) << title.paragraphs[0].text;
            ++checked;
        }
        if (rows[r].key == "obsidian-arrowheads") tooltip_board.row = r;
    }
    EXPECT_GT(checked, 20);
    move_to(300, 200);
    screenshot("obsidian-arrowheads");
    ui_test_screen = nullptr;
}

}  // namespace
