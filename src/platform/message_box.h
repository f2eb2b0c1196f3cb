// The one place a message is shown to the player. Windowed runs with a display
// get a box; headless runs and runs without a display write to standard error.
// Tests swap the sink to capture what would have been shown.
#pragma once
#include <functional>
#include <string>

using MessageSink = std::function<void(const std::string& caption, const std::string& text)>;

void show_message_box(const std::string& caption, const std::string& text);
// Replaces the sink; an empty function restores the default. Returns the old one.
MessageSink set_message_sink(MessageSink sink);
