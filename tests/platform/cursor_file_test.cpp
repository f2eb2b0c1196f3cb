/*
 * Checks that a cursor image survives encoding and parsing, that the AND mask supplies
 * transparency where the alpha bytes are zero, and that malformed files are refused. The tests
 * build their input with the encoder and, for the last two, change its bytes.
 */
#include "platform/cursor_file.h"

#include <gtest/gtest.h>

namespace {

// Red follows the column and green the row, so swapped rows, columns or channels show up. Alpha is
// just 0 or 255, which a one-bit mask can hold: pixel (1, 2) is 8, 16, 77, 0.
CursorImage checker(int w, int h) {
    CursorImage img;
    img.width = w;
    img.height = h;
    img.hotspot_x = 3;
    img.hotspot_y = 5;
    img.rgba.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(x * 8), p[1] = uint8_t(y * 8), p[2] = 77, p[3] = (x + y) % 3 ? 255 : 0;
        }
    return img;
}

}  // namespace

TEST(CursorFile, RoundTripsA32BitCursorWithHotspotAndRowOrder) {
    CursorImage in = checker(32, 24);
    CursorImage out;
    ASSERT_TRUE(parse_cursor_file(encode_cursor_file(in), out));
    EXPECT_EQ(out.width, 32);
    EXPECT_EQ(out.height, 24);
    EXPECT_EQ(out.hotspot_x, 3);
    EXPECT_EQ(out.hotspot_y, 5);
    EXPECT_EQ(out.rgba, in.rgba);
}

TEST(CursorFile, AndMaskGivesTransparencyWithoutAlpha) {
    CursorImage in = checker(16, 16);
    // The pixels start at byte 62, after 22 bytes of directory and a 40-byte header; alpha is the
    // fourth byte of each, so the first is at 65.
    std::string bytes = encode_cursor_file(in);
    // Zero every alpha byte: the AND mask must take over.
    for (size_t i = 22 + 40 + 3; i < 22 + 40 + 16 * 16 * 4; i += 4) bytes[i] = 0;
    CursorImage out;
    ASSERT_TRUE(parse_cursor_file(bytes, out));
    EXPECT_EQ(out.rgba, in.rgba);
}

TEST(CursorFile, RefusesMalformedFiles) {
    std::string good = encode_cursor_file(checker(8, 8));
    // Changes one byte in a copy of the good file, so a refusal can be put down to that byte.
    auto with = [&](size_t at, char value) {
        std::string b = good;
        b[at] = value;
        return b;
    };
    const std::string cases[] = {
        "",
        good.substr(0, 21),               // shorter than the directory
        good.substr(0, good.size() - 1),  // image cut short
        with(2, 1),                       // an icon, not a cursor
        with(4, 0),                       // no images
        with(18, char(0xF0)),             // image offset past the end
        with(22 + 14, 7),                 // bit count 7
        with(22 + 16, 1),                 // compressed
        with(22 + 4, 0),                  // width 0
        "\0\0\2\0\1\0" + std::string(16, '\xff'),
    };
    for (const std::string& bytes : cases) {
        CursorImage out;
        EXPECT_FALSE(parse_cursor_file(bytes, out)) << testing::PrintToString(bytes.size());
        EXPECT_TRUE(out.rgba.empty());
    }
}
