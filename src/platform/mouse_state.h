// The mouse as the window last reported it. Written by the window's event
// handling, read by hit tests and input actions.
#pragma once

extern int mouse_x, mouse_y;  // client-area pixels, origin top-left
extern bool mouse_in_client;  // the pointer is over the client area
