// The atlas decoder against the general loader (stb_image): every kind of PNG
// gives the same RGBA8 pixels, and broken files fail without reading past
// their ends.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/png_decode.h"

namespace {

// Writes the highest byte first, the order PNG uses: 300 becomes 00 00 01 2C.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// Appends one complete chunk. `type` must point to at least four characters; a terminator after
// them is not copied. Empty data is fine and gives a 12-byte chunk, as for IEND.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put_u32(out, uint32_t(data.size()));
    // Taken after the length is written, because the checksum covers the type and the data but not
    // the length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A PNG of `width` x `height` made of `rows` split evenly, each row led by
// the filter type byte `filter` (0, none, unless a test wants a bad one), with
// PLTE and tRNS when given.
std::vector<uint8_t> make_png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour_type,
                              const std::vector<uint8_t>& rows, std::vector<uint8_t> palette = {},
                              std::vector<uint8_t> transparency = {}, uint8_t filter = 0) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    put_u32(header, width);
    put_u32(header, height);
    // After depth and colour type come compression, filter method and interlace, all 0, so the
    // rows are stored in plain order.
    header.insert(header.end(), {depth, colour_type, 0, 0, 0});
    put_chunk(png, "IHDR", header);
    if (!palette.empty()) put_chunk(png, "PLTE", palette);
    if (!transparency.empty()) put_chunk(png, "tRNS", transparency);
    std::vector<uint8_t> filtered;
    // `height` must not be 0, and `rows` should divide evenly by it, or the bytes left over are
    // not written. Empty `rows` give rows that hold just their filter byte.
    const size_t row_bytes = rows.size() / height;
    for (uint32_t y = 0; y < height; ++y) {
        filtered.push_back(filter);
        filtered.insert(filtered.end(), rows.begin() + std::ptrdiff_t(y * row_bytes),
                        rows.begin() + std::ptrdiff_t((y + 1) * row_bytes));
    }
    // Goes in as the room available and comes back as the length written, which is why the vector
    // is cut to it afterwards.
    uLongf packed_size = compressBound(uLong(filtered.size()));
    std::vector<uint8_t> packed(packed_size);
    compress(packed.data(), &packed_size, filtered.data(), uLong(filtered.size()));
    packed.resize(packed_size);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});
    return png;
}

// Row bytes that vary in every channel, so a swapped or dropped channel shows.
std::vector<uint8_t> pattern(size_t count) {
    std::vector<uint8_t> bytes(count);
    // Steps of 37 wrap at 256, and i / 7 shifts the sequence every seven bytes: 0, 37, 74, 111,
    // 148, 185, 222, then 4.
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(i * 37 + i / 7);
    return bytes;
}

// Gives the reference pixels, or an empty vector when stb_image rejects the file. `w` and `h` are
// filled in by the loader.
std::vector<uint8_t> stb_pixels(const std::vector<uint8_t>& png, int& w, int& h) {
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own count.
    // Samples of 16 bits come back as 8.
    stbi_uc* pixels = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &channels, 4);
    std::vector<uint8_t> out;
    if (pixels) out.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return out;
}

TEST(PngDecode, EveryKindOfPngGivesTheGeneralLoadersPixels) {
    const uint32_t w = 5, h = 3;  // odd sizes: rows that end mid-byte for small depths
    struct Case {
        const char* name;
        uint8_t depth, colour_type;
        size_t row_bytes;
        std::vector<uint8_t> palette, transparency;
    } cases[] = {
        {"rgba", 8, 6, w * 4, {}, {}},
        {"rgb", 8, 2, w * 3, {}, {}},
        {"rgb with a transparent colour", 8, 2, w * 3, {}, {0, 37, 0, 74, 0, 111}},
        {"grey", 8, 0, w, {}, {}},
        {"grey and alpha", 8, 4, w * 2, {}, {}},
        {"rgba, 16 bits a channel", 16, 6, w * 8, {}, {}},
        {"palette with transparency", 8, 3, w, pattern(256 * 3), {255, 0, 128, 7}},
        {"palette, 4 bits an index", 4, 3, (w * 4 + 7) / 8, pattern(16 * 3), {}},
    };
    // In the 4-bit case a row of 5 indices takes 20 bits, so it fills 3 bytes and the last half
    // byte is padding that must not become a pixel. The palette with transparency gives alpha for
    // its first four entries; the others count as opaque.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> png =
            make_png(w, h, c.depth, c.colour_type, pattern(c.row_bytes * h), c.palette, c.transparency);
        int expected_w = 0, expected_h = 0;
        const std::vector<uint8_t> expected = stb_pixels(png, expected_w, expected_h);
        // Without this, a file that both loaders reject would compare as two empty images.
        ASSERT_FALSE(expected.empty()) << stbi_failure_reason();

        DecodedImage image = decode_png_rgba(png);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.width, uint32_t(expected_w));
        EXPECT_EQ(image.height, uint32_t(expected_h));
        // The sizes must agree before the contents are compared, so a mismatch stops here instead
        // of printing two long vectors.
        ASSERT_EQ(image.pixels.size(), expected.size());
        EXPECT_EQ(std::vector<uint8_t>(image.pixels.data(), image.pixels.data() + image.pixels.size()), expected);
    }
}

TEST(PngDecode, ABadChecksumIsReadAsTheGeneralLoaderReadsIt) {
    std::vector<uint8_t> png = make_png(4, 4, 8, 6, pattern(64));
    // IEND takes 12 bytes (length, type and checksum, with no data), so one byte further back is
    // the last byte of the IDAT checksum. Flipping all its bits is certain to change it.
    png[png.size() - 12 - 1] ^= 0xFF;  // the IDAT chunk's CRC, just before IEND
    DecodedImage image = decode_png_rgba(png);
    ASSERT_TRUE(image.ok);
    int w = 0, h = 0;
    EXPECT_EQ(std::vector<uint8_t>(image.pixels.data(), image.pixels.data() + image.pixels.size()),
              stb_pixels(png, w, h));
}

TEST(PngDecode, BrokenFilesFail) {
    const std::vector<uint8_t> whole = make_png(16, 16, 8, 6, pattern(16 * 16 * 4));
    const std::vector<uint8_t> bad_filter = make_png(2, 1, 8, 6, pattern(8), {}, {}, 9);
    std::vector<uint8_t> huge = whole;
    // The width lies at bytes 16 to 19, after the signature, the chunk length and the type.
    // Changing 00 00 00 10 to 00 7F 00 10 turns 16 into 8,323,088.
    huge[17] = 0x7F;  // a width of about 8 million, past any texture
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"not a PNG", std::vector<uint8_t>(64, 'x')},
        {"signature only", std::vector<uint8_t>(whole.begin(), whole.begin() + 8)},
        {"cut in the header", std::vector<uint8_t>(whole.begin(), whole.begin() + 20)},
        {"cut in the image data", std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2))},
        {"unknown row filter", bad_filter},
        {"absurd width", huge},
    };
    // The cut at 20 bytes keeps the width and loses the height. Filter type 9 is outside PNG's
    // range of 0 to 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image = decode_png_rgba(c.file);
        EXPECT_FALSE(image.ok);
        // A failure must also leave no pixels behind, even when it is found after decoding has
        // begun, as with the bad filter.
        EXPECT_TRUE(image.pixels.empty());
    }
}

}  // namespace

TEST(PngDecode, HeaderSizeNeedsOnlyTheSignatureAndHeader) {
    // Rows of no bytes: only the header is read, and 70,000 takes three bytes.
    const std::vector<uint8_t> png = make_png(300, 70000, 8, 6, {});
    // Signature 8, length 4, type 4, width 4 and height 4 make 24 bytes. The cut falls before the
    // header's checksum, so the size must be read without checking it.
    const std::vector<uint8_t> header_only(png.begin(), png.begin() + 24);
    std::vector<uint8_t> not_png = png;
    not_png[1] = 'Q';
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool ok;
    };
    // At 23 bytes the last byte of the height is gone, so the call must refuse and not report a
    // partial number.
    const Case cases[] = {
        {"whole file", png, true},
        {"signature and header only", header_only, true},
        {"one byte short", std::vector<uint8_t>(png.begin(), png.begin() + 23), false},
        {"not a PNG", not_png, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        uint32_t w = 0, h = 0;
        EXPECT_EQ(png_header_size(c.file, w, h), c.ok) << c.what;
        // The size is compared just for accepted files; what a refused one leaves in `w` and `h`
        // is not tested.
        if (c.ok) {
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(300u, 70000u)) << c.what;
        }
    }
}
