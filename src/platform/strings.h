// Small pure functions over UTF-8 strings and numbers. format_number_short is
// the one number format of the game: every amount on screen goes through it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::string format_fixed_trimmed(double value, int decimals);
std::string format_number_short(double value, int decimals);
std::string format_percent(double fraction);

std::vector<std::string> split_string(std::string_view text, std::string_view delimiters);
bool string_starts_with(std::string_view text, std::string_view prefix);
std::string underscores_to_dashes(std::string_view text);
std::string wide_to_utf8(std::u16string_view text);
// Cuts text into lines of at most 100 bytes, preferring the last space.
std::vector<std::string> wrap_text_lines(std::string_view text);
void copy_to_char_buffer(std::string_view text, char* buffer, size_t size);
std::string value_after_equals(std::string_view text);
size_t utf8_length(std::string_view text);
// Decodes the code point at `position` and advances it; malformed input gives
// U+FFFD. Returns 0 (position unchanged) at or past the end.
uint32_t utf8_next_code_point(std::string_view text, size_t& position);
std::string prefix_string(const char* prefix, std::string_view text);
// Appends the UTF-8 encoding of a code point.
void append_utf8(std::string& out, uint32_t code_point);
// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool is_valid_utf8(std::string_view text);
// The offset of the first byte that starts no well-formed UTF-8 sequence;
// npos when there is none.
size_t invalid_utf8_offset(std::string_view text);
// Text from outside the program (an argument, a path, an id or name read from
// a file) as a message echoes it: every control character and every byte that
// starts no well-formed UTF-8 sequence is written as an escape ("\n", "\t",
// "\r", "\x1b", "\x7f", "\xff"; a C1 control as "\u009b"), so a terminal
// shows it and obeys none of it. Everything else, backslashes included, stays
// as it is: escaping printable text again changes nothing.
std::string printable_text(std::string_view text);
