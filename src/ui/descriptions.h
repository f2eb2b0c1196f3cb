// Texts that explain attributes and effects as coloured rich-text lines.
//
// Provisional: only the before/after line of one attribute is here so far;
// the effect lines, formulas and upgrade previews come with the upgrade
// tooltips.
#pragma once
#include <cstdint>
#include <string>

// "<after> <description>  (<before> <signed change>)": the new value in
// orange, the change green when it helps the player and red when it hurts;
// without a change only the new value and the description.
std::string format_stat_change(int32_t attribute, double before, double after, float alpha);
