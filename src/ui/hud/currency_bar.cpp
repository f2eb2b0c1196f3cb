#include "ui/hud/currency_bar.h"

void draw_currency_bar() {}
