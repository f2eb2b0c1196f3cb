// Texts that describe upgrades, effects and stat changes for tooltips and previews.
#pragma once
#include <cstdint>
#include <string>

std::string format_stat_change(int32_t attribute, double before, double after, float alpha);
