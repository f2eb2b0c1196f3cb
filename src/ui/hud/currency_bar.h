// The strip at the top centre of the battle HUD: gold, blight (once its
// vendor is open) and the power in use against the capacity, each with its
// tooltip. Drawn on every HUD call; consumes nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/rich_text.h"

void draw_currency_bar();

// A coin drawn at the left of its line in the gold tooltip: the coin kind
// (0 gold .. 4 diamond) and the block's height once its line was added.
struct GoldTooltipIcon {
    int32_t kind = 0;
    float height = 0;
};
// "gold-tooltip", then one line per coin kind ever picked up with what one
// such coin is worth now; returns how many icons were written.
size_t build_gold_tooltip(RichTextBlock& block, GoldTooltipIcon (&icons)[5]);
// The next rebirth's blight gain and "blight-tooltip", or "resource-locked"
// before the accursed elf opens.
void build_blight_tooltip(RichTextBlock& block);
// Power in use, "/", the capacity truncated: "12/10" is shown as it is.
std::string power_text();
