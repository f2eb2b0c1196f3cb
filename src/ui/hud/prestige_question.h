// Two modal notices of the battle screen. The prestige question (overlay 5)
// shows what a dark rebirth would bring and runs it on confirmation. The
// unlock notice (overlay 15) shows the units the level milestones unlocked,
// one at a time from the front of game_state.unlock_notices; it waits under
// whatever screen is above it and can be dismissed only once it is the top.
#pragma once
#include <cstdint>

#include "render/draw_types.h"
#include "render/rich_text.h"

// Where the front unlock notice's parts go.
struct UnlockNoticeLayout {
    RichTextBlock header, body;  // measured
    float height = 0;            // of the frame, centred at (0, 50)
    Vec3 button;                 // centre of "continue"
};

// The question's text: its lines, the explanation and the blight gain.
void build_prestige_question_text(RichTextBlock& block);
// Drawn whenever overlay 5 is in the stack; its buttons and info button act
// only while 5 is the top. Returns true when it consumed the event.
bool draw_prestige_question(int32_t event);
// False when no notice is to be shown: overlay 15 absent, nothing queued or
// a front entry outside the milestone table.
bool layout_unlock_notice(UnlockNoticeLayout& layout);
// Draws the front notice when overlay 15 is in the stack and a notice is
// queued; returns true when its "continue" button consumed the event.
bool draw_unlock_notice(int32_t event);
// "continue": drops the front notice; once none is left, closes the top
// overlay (the notice itself, since the button works only on top).
void dismiss_unlock_notice(void* user);
