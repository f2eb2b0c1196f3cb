// The language list of the title screen: every loaded language as a button in
// rows of three; a language whose own table holds fewer than three texts is
// greyed, cannot be chosen and shows its own "coming soon" line. Choosing one
// writes it to the settings file and switches the game to it at once.
#pragma once
#include <cstddef>
#include <cstdint>

// Languages whose own table holds fewer texts are not offered yet.
inline constexpr size_t language_min_texts = 3;

bool draw_language_select_screen(int32_t event);
// Button callback; `user` points at the chosen code (a std::string). Null does nothing.
void select_language(void* user);
void open_language_list();
void close_language_list();
