// The project's two web pages that the title and pause menus open in the
// player's browser. The addresses are fixed here; nothing from outside the
// program ever changes what is opened.
#pragma once

inline constexpr const char* feedback_form_url = "https://quillmarsh.example/feedback";
inline constexpr const char* community_page_url = "https://quillmarsh.example/community";

void open_feedback_form();
void open_community_page();
