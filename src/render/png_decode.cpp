#include "render/png_decode.h"

#include <spng.h>

#include <cstring>
#include <memory>

#include "platform/large_buffers.h"

namespace {
constexpr uint32_t max_png_side = 16384;
}

// libspng decodes straight into a buffer of ours, one that asks for huge
// pages, where stb_image inflates into buffers of its own, grows them by
// copying and filters into another: for the 48 MB atlas this is several times
// quicker, and far fewer page faults.
DecodedImage decode_png_rgba(const std::vector<uint8_t>& file) {
    DecodedImage image;
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(0), spng_ctx_free);
    if (!context || file.empty()) return image;
    spng_ctx* png = context.get();
    spng_set_crc_action(png, SPNG_CRC_USE, SPNG_CRC_USE);
    // No texture is larger, and a damaged header must not ask for gigabytes.
    spng_set_image_limits(png, max_png_side, max_png_side);
    spng_ihdr header = {};
    size_t bytes = 0;
    if (spng_set_png_buffer(png, file.data(), file.size()) != 0 || spng_get_ihdr(png, &header) != 0 ||
        spng_decoded_image_size(png, SPNG_FMT_RGBA8, &bytes) != 0)
        return image;
    ImagePixels pixels = ImagePixels::adopt(allocate_large_buffer(bytes), bytes);
    if (pixels.empty() || spng_decode_image(png, pixels.data(), bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
        return image;
    image.ok = true;
    image.width = header.width;
    image.height = header.height;
    image.pixels = std::move(pixels);
    return image;
}

bool png_header_size(const std::vector<uint8_t>& file, uint32_t& width, uint32_t& height) {
    static const uint8_t start[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (file.size() < 24 || std::memcmp(file.data(), start, sizeof start) != 0) return false;
    auto big_endian = [&](size_t at) {
        return uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
    };
    width = big_endian(16);
    height = big_endian(20);
    return true;
}
