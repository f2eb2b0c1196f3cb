// The credits window of the title screen: who made the game and what it is
// built with, in two columns, and a close button. It swallows every left
// click, so nothing behind it reacts while it is open.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CreditsSection {
    std::string heading;
    std::vector<std::string> lines;
};

// The two columns, top to bottom. Literal texts, not localisation keys: names
// read the same in every language.
std::vector<CreditsSection> credits_column(int column);

bool draw_credits_window(int32_t event);
void close_credits();
