#include "ui/hud/vendor_bar.h"

bool draw_vendor_bar(int32_t) { return false; }
uint32_t compute_available_purchases() { return 0; }
bool can_afford_purchase(uint32_t, int32_t, uint32_t, double, double, double*, double*) { return false; }
