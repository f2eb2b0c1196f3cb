// The settings window. Provisional: only its opening is built; the window
// itself (tabs, sliders, selectors, key bindings) comes with its own work.
#pragma once

// Opens the settings on the general tab: in the title as its sub-screen, in
// the battle and the intro as overlay 1 on that mode's stack.
void open_settings();
