/*
 * Text helpers that keep no state between calls: number formatting, splitting and wrapping, and
 * UTF-8 encoding, decoding and escaping. The number formatters are layered: a percentage goes
 * through the short form, which scales the value and leaves digits and trimming to
 * `format_fixed_trimmed`. Decoding rests on `utf8_next_code_point`; `utf8_sequence_at` turns its
 * answer into a length or 0, and both the validity check and `printable_text` walk their text with
 * that. Positions and sizes are counted in bytes, apart from the UTF-16 input of `wide_to_utf8`
 * and the result of `utf8_length`.
 */
#include "platform/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Prints with a fixed number of decimals, then strips trailing zeros: with 2 decimals, 2.5 prints
// as "2.50" and becomes "2.5", and 3 becomes "3". A negative `decimals` counts as 0.
std::string format_fixed_trimmed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text;
    if (n < 0) return text;
    // snprintf returns the full length needed without the terminator, so a result equal to the
    // buffer size was already cut.
    if (size_t(n) < sizeof buffer) {
        text.assign(buffer, size_t(n));
    } else {  // values near 1e308 print hundreds of digits
        // One extra byte gives the second snprintf room for its terminator; the resize after it
        // drops that byte again.
        text.resize(size_t(n) + 1);
        std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
        text.resize(size_t(n));
    }
    // Only text with a decimal point is trimmed; otherwise "100" would shrink to "1".
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    // A small negative value can round to zero: -0.001 with 2 decimals prints "-0.00", which is
    // trimmed to "-0".
    if (text == "-0") text = "0";
    return text;
}

// The suffix is chosen by magnitude, so negative values scale alike: -1500 gives "-1.5K". From
// 1e15 on, an exponent that is a multiple of three replaces the letter and `decimals` gives way to
// a fixed 2: 2.5e16 has n = 16 and exponent 15, giving "25e15".
std::string format_number_short(double value, int decimals) {
    double a = std::fabs(value);
    if (a < 1e3) return format_fixed_trimmed(value, decimals);
    if (a < 1e6) return format_fixed_trimmed(value / 1e3, decimals) + "K";
    if (a < 1e9) return format_fixed_trimmed(value / 1e6, decimals) + "M";
    if (a < 1e12) return format_fixed_trimmed(value / 1e9, decimals) + "B";
    if (a < 1e15) return format_fixed_trimmed(value / 1e12, decimals) + "T";
    // NaN fails every comparison above and infinity exceeds them all, so both arrive here; they
    // must leave before the logarithm is converted to int.
    if (!std::isfinite(a)) return format_fixed_trimmed(value, decimals);
    int n = int(std::floor(std::log10(a)));
    int exponent = 3 * (n / 3);
    // Guards against a logarithm that comes out just under 15 for values at the 1e15 boundary.
    if (exponent < 15) exponent = 15;
    return format_fixed_trimmed(value / std::pow(10.0, exponent), 2) + "e" + std::to_string(exponent);
}

// Takes a fraction, not a percentage: 0.1234 gives "12.34%". Large results get the short suffixes
// too, so 15 gives "1.5K%".
std::string format_percent(double fraction) {
    return format_number_short(fraction * 100.0, 2) + "%";
}

// `delimiters` is a set of single characters, not one separator string. Empty pieces are dropped:
// "a,,b" split at "," gives "a" and "b", and empty text gives no pieces.
std::vector<std::string> split_string(std::string_view text, std::string_view delimiters) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(delimiters, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        // After the last piece `end` is the text size, so this moves `start` past it and ends the
        // loop.
        start = end + 1;
    }
    return pieces;
}

bool string_starts_with(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so a text shorter than the prefix simply compares
    // unequal; an empty prefix matches everything.
    return text.substr(0, prefix.size()) == prefix;
}

std::string underscores_to_dashes(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '_') c = '-';
    return out;
}

// Appends one code point in one to four bytes, for example U+20AC as E2 82 AC. Nothing is checked
// here: the caller must pass neither a surrogate nor a value above 0x10FFFF.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string wide_to_utf8(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half of a pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600. The extra increment then skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        append_utf8(out, c);
    }
    return out;
}

// Breaks text into lines of at most 100 bytes, preferably at a space, which is dropped. A rest
// shorter than 100 bytes becomes the last line unchanged; empty text gives no lines.
std::vector<std::string> wrap_text_lines(std::string_view text) {
    std::vector<std::string> lines;
    const size_t L = text.size();
    size_t start = 0;
    while (start < L) {
        if (L >= start + 100) {
            // Position start + 100 is included in the search because a space there still leaves a
            // full line of 100 bytes before it.
            size_t last = start + 100 < L ? start + 100 : L - 1;
            size_t space = std::string_view::npos;
            for (size_t i = last + 1; i-- > start;)
                if (text[i] == ' ') {
                    space = i;
                    break;
                }
            // A space at `start` itself would produce an empty line, so that case takes the hard
            // cut at 100 bytes.
            if (space != std::string_view::npos && space > start) {
                lines.emplace_back(text.substr(start, space - start));
                start = space + 1;
            } else {
                lines.emplace_back(text.substr(start, 100));
                start += 100;
            }
        } else {
            lines.emplace_back(text.substr(start));
            break;
        }
    }
    return lines;
}

void copy_to_char_buffer(std::string_view text, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    // Zeroing the whole buffer also supplies the terminator, since at most size - 1 bytes are
    // copied: "hello" into 4 bytes becomes "hel".
    std::memset(buffer, 0, size);
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
}

// Splits at the first '=', so "a=b=c" gives "b=c". A text without '=' and one with nothing after
// it both give an empty string.
std::string value_after_equals(std::string_view text) {
    size_t eq = text.find('=');
    if (eq == std::string_view::npos) return {};
    return std::string(text.substr(eq + 1));
}

// Judges by the lead byte alone; ASCII, stray continuation bytes and 0xF8 and above count as 1, so
// a caller always moves forward.
static size_t utf8_sequence_length(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

size_t utf8_length(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        size_t len = utf8_sequence_length((unsigned char)text[i]);
        // A sequence that would run past the end is counted byte by byte instead. Continuation
        // bytes are not checked, so this counts characters without validating them.
        i += (i + len <= text.size()) ? len : 1;
    }
    return count;
}

static bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one code point and moves `position` past the bytes consumed. At the end it returns 0 and
// leaves `position` alone; a NUL in the text also returns 0 but advances, so loops should test the
// position. Malformed input yields 0xFFFD and still advances by at least one byte.
uint32_t utf8_next_code_point(std::string_view text, size_t& position) {
    const size_t n = text.size();
    if (position >= n) return 0;
    auto byte = [&](size_t i) { return (unsigned char)text[i]; };
    const unsigned char lead = byte(position);
    const size_t remaining = n - position - 1;  // bytes after the lead
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0 && remaining >= 1) {
        unsigned char b1 = byte(position + 1);
        position += 2;
        uint32_t cp = (uint32_t(lead & 0x1F) << 6) | (b1 & 0x3F);
        // Values below 0x80 are overlong forms: C0 80 would decode to 0 and is rejected.
        return (is_continuation(b1) && cp >= 0x80) ? cp : 0xFFFD;
    }
    if ((lead & 0xF0) == 0xE0 && remaining >= 2) {
        unsigned char b1 = byte(position + 1);
        position += 2;
        if (!is_continuation(b1)) return 0xFFFD;
        unsigned char b2 = byte(position);
        ++position;
        if (!is_continuation(b2)) return 0xFFFD;
        uint32_t cp = (uint32_t(lead & 0x0F) << 12) | (uint32_t(b1 & 0x3F) << 6) | (b2 & 0x3F);
        // Rejects overlong forms and the surrogate range; ED A0 80, for instance, decodes to
        // 0xD800.
        return (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) ? cp : 0xFFFD;
    }
    if ((lead & 0xF8) == 0xF0 && remaining >= 3) {
        ++position;
        uint32_t cp = lead & 0x07;
        for (int k = 0; k < 3; ++k) {
            unsigned char b = byte(position);
            ++position;  // a byte that breaks the sequence is consumed as well
            if (!is_continuation(b)) return 0xFFFD;
            cp = (cp << 6) | (b & 0x3F);
        }
        // The upper limit matters because four bytes can encode more than Unicode allows: F4 90 80
        // 80 gives 0x110000.
        return (cp >= 0x10000 && cp <= 0x10FFFF) ? cp : 0xFFFD;
    }
    ++position;  // stray continuation, 0xF8 and above, or a truncated sequence
    return 0xFFFD;
}

// The length of the well-formed UTF-8 sequence of a non-ASCII character at
// `pos`, with its code point; 0 when the byte there starts none.
static size_t utf8_sequence_at(std::string_view text, size_t pos, uint32_t& cp) {
    size_t end = pos;
    cp = utf8_next_code_point(text, end);
    // A literal U+FFFD (EF BF BD) is valid; anything else that decodes to it is not.
    if (cp == 0xFFFD && !(end - pos == 3 && (unsigned char)text[pos] == 0xEF)) return 0;
    return end - pos;
}

// Steps over ASCII directly and decodes the rest, returning the offset where decoding first fails.
// npos means the end was reached, as it is at once for empty text.
size_t invalid_utf8_offset(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        if ((unsigned char)text[pos] < 0x80) {
            ++pos;
            continue;
        }
        uint32_t cp = 0;
        const size_t length = utf8_sequence_at(text, pos, cp);
        if (length == 0) return pos;
        pos += length;
    }
    return std::string_view::npos;
}

bool is_valid_utf8(std::string_view text) { return invalid_utf8_offset(text) == std::string_view::npos; }

// Makes text showable on one line: line breaks, tabs and other control characters become visible
// escapes, while other decoded characters are copied as they are. A backslash already in the text
// is not doubled, so the result cannot be reliably turned back.
std::string printable_text(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char byte = (unsigned char)text[pos];
        if (byte >= 0x20 && byte < 0x7F) {
            out += char(byte);
            ++pos;
            continue;
        }
        if (byte == '\n' || byte == '\t' || byte == '\r') {
            out += byte == '\n' ? "\\n" : byte == '\t' ? "\\t" : "\\r";
            ++pos;
            continue;
        }
        uint32_t cp = 0;
        // Bytes below 0x80 that get this far are control characters; length 0 sends them to the \x
        // branch, so 0x1B becomes "\x1b".
        const size_t length = byte < 0x80 ? 0 : utf8_sequence_at(text, pos, cp);
        if (length > 0 && cp >= 0xA0) {
            out.append(text.substr(pos, length));
        } else if (length > 0) {  // U+0080 .. U+009F
            out += "\\u00";
            out += hex[cp >> 4];
            out += hex[cp & 15];
        } else {  // a C0 control, DEL, or a byte that starts no sequence: the next byte is read afresh
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
        // Length 0 means a single byte was escaped, so the step must still be one or the loop
        // would never end.
        pos += std::max<size_t>(length, 1);
    }
    return out;
}

std::string prefix_string(const char* prefix, std::string_view text) {
    // A null prefix counts as empty; constructing a string from a null pointer is undefined.
    std::string out = prefix ? prefix : "";
    out.append(text);
    return out;
}
