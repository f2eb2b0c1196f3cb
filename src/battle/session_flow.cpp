/*
 * Both transitions replace the whole game state before setting the mode and switching the
 * playlist; start_session ignores its arguments.
 */
#include "battle/session_flow.h"

#include "audio/music_playlists.h"
#include "battle/game_state.h"
#include "ui/ui_root.h"

void start_session(int32_t, bool, int32_t, int32_t) {
    game_state = GameState{};
    game_mode = 1;
    switch_music_playlist(2);
}

void return_to_main_menu() {
    game_state = GameState{};
    title_state = TitleState{};
    game_mode = 0;
    switch_music_playlist(1);
}
