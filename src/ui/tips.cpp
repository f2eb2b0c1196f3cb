// Provisional: tips are not built yet.
#include "ui/tips.h"

void update_tips() {}
