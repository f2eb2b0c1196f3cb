// PNG files to RGBA8 pixels, for the images that are too big for the general
// loader's extra copies (the sprite atlas).
#pragma once
#include <cstdint>
#include <vector>

#include "render/image_pixels.h"

struct DecodedImage {
    bool ok = false;
    uint32_t width = 0, height = 0;
    ImagePixels pixels;  // RGBA8, rows top to bottom, no padding
};

// Any PNG that stb_image reads as RGBA8 comes out with the same pixels:
// palettes, grey, 16-bit channels and tRNS transparency are converted.
// Checksums are not checked, as stb_image does not check them either. A file
// that is not a whole, readable PNG gives ok false.
DecodedImage decode_png_rgba(const std::vector<uint8_t>& file);

// The size a PNG's header gives, without decoding; false when the file does
// not start with a PNG signature and header.
bool png_header_size(const std::vector<uint8_t>& file, uint32_t& width, uint32_t& height);
