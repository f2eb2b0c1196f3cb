/*
 * Converts between the bytes of a cursor (.cur) file and an RGBA image with a hotspot. Reading
 * takes the first directory entry and picks the PNG or the bitmap decoder by signature. Both
 * decoders refuse sides above 256 before producing pixels, and the output is cleared if either
 * fails. Writing stores one 32-bit bitmap entry with a transparency mask, in a layout the reader
 * accepts.
 */
#include "platform/cursor_file.h"

#include <stb_image.h>

#include <cstring>

namespace {

// Little-endian, without a bounds check: callers test the length first.
uint32_t read_u16(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t read_u32(std::string_view b, size_t at) { return read_u16(b, at) | read_u16(b, at + 2) << 16; }

bool decode_png(std::string_view data, CursorImage& out) {
    int w = 0, h = 0, channels = 0;
    // stb_image takes the length as an int.
    if (data.size() > 0x7FFFFFFF) return false;
    // Reads just the image's header, so oversized pictures are refused before their pixels are
    // decoded.
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(data.data()), int(data.size()), &w, &h, &channels) ||
        w <= 0 || h <= 0 || w > 256 || h > 256)
        return false;
    // The final 4 forces RGBA whatever the file holds, which the copy of w * h * 4 bytes relies
    // on.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(data.data()), int(data.size()), &w, &h,
                                            &channels, 4);
    if (!pixels) return false;
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return true;
}

bool decode_bmp(std::string_view data, CursorImage& out) {
    if (data.size() < 40) return false;
    uint32_t header_size = read_u32(data, 0);
    int32_t width = int32_t(read_u32(data, 4));
    // Counts the colour rows and the mask rows together: a 32-pixel-high cursor stores 64.
    int32_t double_height = int32_t(read_u32(data, 8));
    uint32_t bit_count = read_u16(data, 14);
    uint32_t compression = read_u32(data, 16);
    uint32_t colors_used = read_u32(data, 32);
    if (header_size < 40 || header_size > data.size() || compression != 0) return false;
    if (width <= 0 || width > 256 || double_height <= 0 || double_height % 2 != 0 || double_height / 2 > 256)
        return false;
    if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24 && bit_count != 32) return false;
    const int height = double_height / 2;
    size_t palette_entries = 0;
    // Zero colours used means a full palette, such as 16 entries at 4 bits.
    if (bit_count <= 8) palette_entries = colors_used ? colors_used : (1u << bit_count);
    if (palette_entries > 256) return false;
    const size_t palette_at = header_size;
    // Rows are padded to 4 bytes: 5 pixels at 24 bits need 15 bytes and take 16.
    const size_t xor_stride = ((size_t(width) * bit_count + 31) / 32) * 4;
    const size_t and_stride = ((size_t(width) + 31) / 32) * 4;
    const size_t xor_at = palette_at + palette_entries * 4;
    const size_t and_at = xor_at + xor_stride * size_t(height);
    // The mask comes last, so this one check covers the palette and colour rows too.
    if (and_at + and_stride * size_t(height) > data.size()) return false;

    out.width = width;
    out.height = height;
    out.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    bool any_alpha = false;
    for (int y = 0; y < height; ++y) {
        const size_t row = xor_at + xor_stride * size_t(height - 1 - y);  // rows are stored bottom-up
        for (int x = 0; x < width; ++x) {
            uint8_t* px = &out.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            uint32_t b = 0, g = 0, r = 0, a = 255;
            if (bit_count == 32) {
                size_t at = row + size_t(x) * 4;
                b = uint8_t(data[at]), g = uint8_t(data[at + 1]), r = uint8_t(data[at + 2]), a = uint8_t(data[at + 3]);
                // If every alpha byte is 0, the mask decides instead; otherwise the picture would
                // be invisible.
                any_alpha |= a != 0;
            } else if (bit_count == 24) {
                size_t at = row + size_t(x) * 3;
                b = uint8_t(data[at]), g = uint8_t(data[at + 1]), r = uint8_t(data[at + 2]);
            } else {
                size_t bit = size_t(x) * bit_count;
                uint32_t byte = uint8_t(data[row + bit / 8]);
                // The leftmost pixel sits in the high bits: at 4 bits, x = 1 gives a shift of 0,
                // the low half.
                uint32_t index = (byte >> (8 - bit_count - bit % 8)) & ((1u << bit_count) - 1);
                // The palette may be shorter than the bit count allows.
                if (index >= palette_entries) return false;
                size_t at = palette_at + index * 4;
                b = uint8_t(data[at]), g = uint8_t(data[at + 1]), r = uint8_t(data[at + 2]);
            }
            px[0] = uint8_t(r), px[1] = uint8_t(g), px[2] = uint8_t(b), px[3] = uint8_t(a);
        }
    }
    // Without an alpha channel the AND mask says which pixels are transparent.
    if (bit_count != 32 || !any_alpha) {
        for (int y = 0; y < height; ++y) {
            const size_t row = and_at + and_stride * size_t(height - 1 - y);
            for (int x = 0; x < width; ++x) {
                // One bit per pixel, high bit first: x = 10 reads byte 1 shifted by 5.
                bool transparent = (uint8_t(data[row + size_t(x) / 8]) >> (7 - x % 8)) & 1;
                out.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] = transparent ? 0 : 255;
            }
        }
    }
    return true;
}

}  // namespace

bool parse_cursor_file(std::string_view bytes, CursorImage& out) {
    out = {};
    // The 6-byte file header plus one 16-byte directory entry.
    if (bytes.size() < 6 + 16) return false;
    if (read_u16(bytes, 0) != 0 || read_u16(bytes, 2) != 2 || read_u16(bytes, 4) == 0) return false;
    const size_t entry = 6;
    uint32_t hotspot_x = read_u16(bytes, entry + 4);
    uint32_t hotspot_y = read_u16(bytes, entry + 6);
    uint32_t size = read_u32(bytes, entry + 8);
    uint32_t offset = read_u32(bytes, entry + 12);
    // Testing offset first keeps the subtraction from wrapping.
    if (size == 0 || offset > bytes.size() || size > bytes.size() - offset) return false;
    std::string_view image = bytes.substr(offset, size);
    bool ok = image.size() >= 8 && std::memcmp(image.data(), "\x89PNG\r\n\x1a\n", 8) == 0 ? decode_png(image, out)
                                                                                          : decode_bmp(image, out);
    if (!ok) {
        out = {};
        return false;
    }
    // A hotspot outside the image moves to its last column or row: 40 in a width of 32 becomes 31.
    // Decoded sides are at least 1, so the subtraction cannot wrap.
    out.hotspot_x = int(hotspot_x < uint32_t(out.width) ? hotspot_x : uint32_t(out.width - 1));
    out.hotspot_y = int(hotspot_y < uint32_t(out.height) ? hotspot_y : uint32_t(out.height - 1));
    return true;
}

// Expects sides of 1 to 256 and width * height * 4 bytes in rgba.
std::string encode_cursor_file(const CursorImage& image) {
    std::string out;
    auto u16 = [&](uint32_t v) { out += char(v & 0xFF), out += char((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    const uint32_t w = uint32_t(image.width), h = uint32_t(image.height);
    const uint32_t and_stride = ((w + 31) / 32) * 4;
    // For 32 by 32: 40 + 4096 + 128 = 4264 bytes.
    const uint32_t bmp_size = 40 + w * h * 4 + and_stride * h;
    u16(0), u16(2), u16(1);
    // A byte cannot hold 256, so 0 stands for it.
    out += char(w >= 256 ? 0 : w), out += char(h >= 256 ? 0 : h), out += char(0), out += char(0);
    u16(uint32_t(image.hotspot_x)), u16(uint32_t(image.hotspot_y)), u32(bmp_size), u32(22);
    u32(40), u32(w), u32(h * 2), u16(1), u16(32), u32(0), u32(w * h * 4 + and_stride * h), u32(0), u32(0), u32(0), u32(0);
    for (uint32_t y = h; y-- > 0;)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = &image.rgba[(size_t(y) * w + x) * 4];
            out += char(p[2]), out += char(p[1]), out += char(p[0]), out += char(p[3]);
        }
    // Only alpha 0 sets a mask bit; partly transparent pixels keep theirs clear. A wholly
    // transparent image survives a round trip through this mask, since the reader then finds no
    // alpha.
    for (uint32_t y = h; y-- > 0;) {
        std::string row(and_stride, '\0');
        for (uint32_t x = 0; x < w; ++x)
            if (image.rgba[(size_t(y) * w + x) * 4 + 3] == 0) row[x / 8] = char(uint8_t(row[x / 8]) | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}
