// Contextual tips. Provisional: no tip is shown yet.
#pragma once

// Per presented battle tick. Provisional: does nothing until tips are built.
void update_tips();
