// The screens full of small text, played at the window size a new player
// starts with, 854 x 480: an upgrade tooltip, a card offer and the save-slot
// screen. Their shots (build/ui-shots/DefaultWindow.*) are for a look by eye;
// the checks only make sure each shows what its name says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/attributes.h"
#include "content/game_content.h"
#include "platform/settings.h"
#include "progression/save_slots.h"
#include "state/game_state.h"
#include "ui/ui_root.h"
#include "ui_driver.h"

namespace {

bool start_default_window() {
    UiDriverOptions options;
    options.width = 854;
    options.height = 480;
    return start_ui_driver(options);
}

// A new game with its tips switched off, in `view`.
bool start_battle(int32_t view, double gold) {
    if (!start_default_window()) return false;
    start_new_game_on_slot(0);
    settings_options.disable_tutorial = 1;
    game_state.ui.overlay_stack.clear();
    for (auto& queue : game_state.ui.onboarding_queues) queue.clear();
    game_state.gold = gold;
    game_state.ui.hud_view = view;
    run_frames(2);
    return true;
}

double brightness(const Screenshot& shot, float x, float y, float w, float h) {
    const std::vector<double> m = shot.mean(x, y, w, h);
    return (m[0] + m[1] + m[2]) / 3;
}

}  // namespace

TEST(DefaultWindow, UpgradeTooltip) {
    ASSERT_TRUE(start_battle(1, 1e6));
    // The fifth button of the first vendor's list: the fireball.
    move_to(43 + 4 * 51, -189);
    run_frames(30);
    const Screenshot shot = screenshot("upgrade-tooltip");
    EXPECT_GT(brightness(shot, 43 + 4 * 51 + 40, -120, 100, 40), 10) << "the tooltip stands above the list";
}

TEST(DefaultWindow, CardOffer) {
    ASSERT_TRUE(start_battle(0, 1e6));
    game_state.player_attributes[attribute_portal].value = 1;
    run_frames(1);
    click(415, -220);  // the Draw panel
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_CARD_OFFER}));
    run_frames(40);  // the cards at rest
    screenshot("card-offer");
}

TEST(DefaultWindow, SaveSlots) {
    ASSERT_TRUE(start_default_window());
    for (uint64_t slot = 0; slot < 2; ++slot) {
        GameState saved;
        saved.max_level = saved.current_level = 12 + int32_t(slot) * 20;
        saved.prestige_count = 3;
        ASSERT_EQ(write_game_save(slot, "", saved), 2u);
    }
    click(0, 23);  // the title's "play"
    move_to(-460, -260);
    ASSERT_TRUE(title_state.save_slots_open);
    screenshot("used-slots");
}
