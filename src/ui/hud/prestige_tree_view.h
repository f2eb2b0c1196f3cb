// The prestige view's tree: a background, the tree's nodes as upgrade
// buttons and its links as connector strips that glow where both ends can be
// bought. The player pans the tree by dragging with the left or middle button
// and zooms with the wheel about the pointer; a close button goes back to the
// last vendor view. A tree point p shows at prestige_view_pan + zoom x p.
#pragma once
#include <cstdint>

#include "platform/math.h"

bool draw_prestige_tree(int32_t event);
// Button callback: back to the vendor view the prestige view was opened from.
void return_to_previous_view(void* user);

// One link's strip between nodes `a` and `b`, in the tree's plane; nothing
// when either is not a node.
void draw_prestige_connector(uint32_t a, uint32_t b);
// Keeps the pan so that the tree at `zoom` never leaves the view.
void clamp_prestige_view(float zoom);
// One axis of that: `pan` for the node coordinates lo..hi and the view's half
// extent `half`. A tree that fits with 180 units to spare on both sides is
// centred; a larger one keeps at least 180 units of tree inside each edge.
float clamp_tree_axis(float pan, float lo, float hi, float half, float zoom);
// The transform the tree is drawn under: scale by the zoom, then move by the pan.
Mat4 prestige_tree_transform();
// The two rectangles where a press starts a drag (the rest of the screen
// belongs to the HUD's panels).
bool prestige_drag_area_contains(Vec2 point);
