// Provisional: no screens yet.
#include "ui/ui_services.h"

UiState ui_state;

bool ui_root(int32_t) { return false; }
void finish_intro_slideshow() { ui_state.intro_finished = true; }
void drag_active_slider() {}
