// Window pixels <-> the virtual drawing area (y up, centred on the origin),
// which is always wholly visible whatever the window's shape.
#pragma once
#include "platform/app.h"

double window_to_virtual_x(int x);
double window_to_virtual_y(int y);
VirtualRect visible_virtual_rect();
