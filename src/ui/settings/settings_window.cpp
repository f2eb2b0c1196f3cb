#include "ui/settings/settings_window.h"

#include "battle/game_state.h"
#include "ui/ui_root.h"

void open_settings() {
    title_state.settings_tab = 0;
    switch (game_mode) {
        case 0: title_state.settings_open = true; break;
        case 1: game_state.ui.overlay_stack.push_back(OVERLAY_SETTINGS); break;
        case 2: intro_overlay_stack.push_back(OVERLAY_SETTINGS); break;
        default: break;
    }
}
