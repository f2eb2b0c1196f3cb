// The game's frames without a window: the frame driver's update on a clock of
// exactly 1/60 s a frame (the clock the interface driver steps), calling the
// game's own frame update, which advances the screens' fades and the intro's
// slides and holds the battle clock under the pause menu. For tests of what
// the screens do over frames.
#pragma once

// Points the frame driver at that clock and the game's frame update; the
// clock starts at 0 and the next frame is the first.
void start_game_frames();
// Runs `frames` updates, one frame each.
void run_game_frames(int frames);
// Empties the frame driver's callbacks again.
void stop_game_frames();
