/*
 * Pins the exact output of the text helpers: shortening numbers, splitting strings, decoding and
 * escaping UTF-8, and wrapping long text. Most tests compare calls with literal results, many of
 * them as rows of a table. They share no state and can run in any order. Byte counts and cut
 * points are part of what is checked, as is the result for empty, truncated or malformed input.
 */
#include "platform/strings.h"

#include <gtest/gtest.h>

TEST(FormatNumberShort, Examples) {
    struct Case {
        double value;
        // An upper limit, as trailing zeros are dropped: 1000 with two decimals gives 1K. A
        // negative count acts as zero, so 1.5 with -3 gives 2.
        int decimals;
        const char* text;
    } cases[] = {
        {999, 0, "999"},        {1500, 1, "1.5K"},      {1234567, 2, "1.23M"},  {-2500000000.0, 1, "-2.5B"},
        {1.5e16, 1, "15e15"},   {2.5e18, 0, "2.5e18"},  {999.999, 2, "1000"},   {999999, 2, "1000K"},
        {0.5, 0, "0"},          {0.5, 1, "0.5"},        {-0.4, 0, "0"},         {1000, 2, "1K"},
        {1000000, 0, "1M"},     {1.5, -3, "2"},         {1e13, 1, "10T"},       {1e15, 3, "1e15"},
        {-1.2e15, 0, "-1.2e15"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_number_short(c.value, c.decimals), c.text) << c.value;
}

TEST(FormatNumberShort, FixedTrimmedAndPercent) {
    EXPECT_EQ(format_fixed_trimmed(1.50, 2), "1.5");
    EXPECT_EQ(format_fixed_trimmed(2.0, 2), "2");
    EXPECT_EQ(format_fixed_trimmed(1234.5678, 0), "1235");
    EXPECT_EQ(format_fixed_trimmed(-0.001, 2), "0");
    EXPECT_EQ(format_fixed_trimmed(1e300, 0).size(), 301u);  // no fixed-size buffer cut-off
    EXPECT_EQ(format_percent(0.125), "12.5%");
    EXPECT_EQ(format_percent(0.0333), "3.33%");
    // The fraction is multiplied by 100 and then shortened like other numbers: 12.5 becomes 1250
    // and so 1.25K.
    EXPECT_EQ(format_percent(12.5), "1.25K%");
}

TEST(Strings, SplitStartsWithAndSmallHelpers) {
    EXPECT_EQ(split_string("  a  b", " "), (std::vector<std::string>{"a", "b"}));
    // Each character of the second argument separates on its own, and runs or trailing separators
    // yield no empty pieces.
    EXPECT_EQ(split_string("x,y;;z,", ",;"), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_TRUE(split_string("", " ").empty());
    EXPECT_TRUE(string_starts_with("abc", ""));
    EXPECT_TRUE(string_starts_with("abc", "ab"));
    EXPECT_FALSE(string_starts_with("ab", "abc"));
    EXPECT_EQ(underscores_to_dashes("volume_sfx_x"), "volume-sfx-x");
    EXPECT_EQ(value_after_equals("-steam_news_appid=42"), "42");
    EXPECT_EQ(value_after_equals("novalue="), "");
    EXPECT_EQ(value_after_equals("none"), "");
    EXPECT_EQ(prefix_string("ab", "cd"), "abcd");
    // Filled with x so that the terminator must come from the copy: a size of 4 leaves room for
    // three letters and the zero.
    char buf[4] = {'x', 'x', 'x', 'x'};
    copy_to_char_buffer("hello", buf, sizeof buf);
    EXPECT_STREQ(buf, "hel");
    copy_to_char_buffer("hello", nullptr, 4);  // no buffer: nothing happens
    // U+1F600 is two UTF-16 units, which have to be joined into one four-byte sequence.
    EXPECT_EQ(wide_to_utf8(u"a\u00e9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(Utf8, LengthCountsLeadBytes) {
    // The literal is split because the hex escape would otherwise take the letter a as another
    // digit.
    EXPECT_EQ(utf8_length("\xE2\x82\xAC" "a"), 2u);
    EXPECT_EQ(utf8_length("\xE2"), 1u);
    EXPECT_EQ(utf8_length(""), 0u);
}

TEST(Utf8, NextCodePointReplacesMalformedSequences) {
    struct Case {
        std::string bytes;
        uint32_t code_point;
        // Malformed input still moves the position by at least one byte, so a decoding loop
        // reaches the end.
        size_t consumed;
    } cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xC3\x28", 0xFFFD, 2},          // bad continuation is consumed with the lead
        {"\xC0\x80", 0xFFFD, 2},          // overlong
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xED\xA0\x80", 0xFFFD, 3},      // surrogate
        {"\xE0\x80\x80", 0xFFFD, 3},      // overlong
        {"\xE2\x28\xA1", 0xFFFD, 2},      // stops at the first non-continuation
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF4\x90\x80\x80", 0xFFFD, 4},  // above U+10FFFF
        {"\xF0\x9F\x28\x80", 0xFFFD, 3},
        {"\x80", 0xFFFD, 1},              // stray continuation
        {"\xF8\x88\x80\x80", 0xFFFD, 1},
        {"\xE2\x82", 0xFFFD, 1},          // truncated sequence
        {"\xC3", 0xFFFD, 1},
    };
    for (const Case& c : cases) {
        size_t pos = 0;
        EXPECT_EQ(utf8_next_code_point(c.bytes, pos), c.code_point) << testing::PrintToString(c.bytes);
        EXPECT_EQ(pos, c.consumed) << testing::PrintToString(c.bytes);
    }
    size_t end = 3;
    EXPECT_EQ(utf8_next_code_point("abc", end), 0u);
    EXPECT_EQ(end, 3u);
    // The last three bytes encode U+FFFD itself, so validity cannot be judged by the decoded value
    // alone.
    EXPECT_TRUE(is_valid_utf8("h\xC3\xA9llo \xEF\xBF\xBD"));
    EXPECT_FALSE(is_valid_utf8("h\xC3llo"));
}

// What a terminal would obey (a title change, a colour, a line that looks
// like another message) is shown escaped; every character it only prints
// stays, and escaping twice changes nothing.
TEST(Utf8, PrintableTextEscapesControlsAndBytesOfNoCharacter) {
    // A backslash in the input is left as it is, which is why a second pass finds nothing to
    // change.
    const struct {
        std::string text, shown;
    } cases[] = {
        {"plain C:\\path \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBD", "plain C:\\path \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBD"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {std::string("early\0win", 9), "early\\x00win"},
        {"del\x7f", "del\\x7f"},
        {"\xC2\x9B" "31m", "\\u009b31m"},    // the C1 control CSI
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xC3\x28", "\\xc3("},              // a broken sequence loses one byte, not the next character
        {"\xE2\x82", "\\xe2\\x82"},          // cut short
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},  // a surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(printable_text(c.text), c.shown);
        EXPECT_EQ(printable_text(c.shown), c.shown);
    }
}

TEST(WrapTextLines, CutsAtLastSpaceOrHundredBytes) {
    std::string letters(250, 'x');
    auto lines = wrap_text_lines(letters);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 100u);
    EXPECT_EQ(lines[1].size(), 100u);
    EXPECT_EQ(lines[2].size(), 50u);

    // A text of exactly 100 bytes is still cut, and the space at the cut belongs to neither line:
    // 60 + 1 + 39.
    std::string hundred = std::string(60, 'a') + " " + std::string(39, 'b');  // exactly 100 bytes
    lines = wrap_text_lines(hundred);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(60, 'a'));
    EXPECT_EQ(lines[1], std::string(39, 'b'));

    std::string words;
    while (words.size() < 250) words += "word ";
    words.resize(250);
    for (const std::string& line : wrap_text_lines(words)) EXPECT_LE(line.size(), 100u);
    EXPECT_EQ(wrap_text_lines(words).size(), 3u);
    EXPECT_TRUE(wrap_text_lines("").empty());
}
