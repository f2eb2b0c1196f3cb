#include "ui/menus/web_pages.h"

#include "platform/store.h"

// Whether the browser came up is not the menu's concern: a page that does not
// open leaves the game as it was, and the store layer logs a refused address.
void open_feedback_form() { open_web_page(feedback_form_url); }
void open_community_page() { open_web_page(community_page_url); }
