// The one place a message is shown to the player. Every message is written to
// standard error; windowed runs with a display show it in a box as well.
// Tests swap the sink to capture what would have been shown.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

using MessageSink = std::function<void(const std::string& caption, const std::string& text)>;

void show_message_box(const std::string& caption, const std::string& text);
// Replaces the sink; an empty function restores the default. Returns the old one.
MessageSink set_message_sink(MessageSink sink);

// The box draws each line of its text as one line, as wide as it is: the text
// is wrapped to this many characters first, so a long message (and the error
// code at its end) stays on a small screen.
constexpr size_t message_box_line_chars = 60;
// `text` broken at spaces into lines of at most `width` characters; a longer
// word (a path) stands whole on its own line, and the text's own line breaks
// stay. Runs of spaces become one.
std::string wrap_message_text(const std::string& text, size_t width);
