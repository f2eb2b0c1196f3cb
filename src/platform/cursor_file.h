// Reader for Windows cursor files (".cur"): the icon directory, the hotspot,
// and the first image as either a BMP with its AND mask or an embedded PNG.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CursorImage {
    int width = 0, height = 0;
    int hotspot_x = 0, hotspot_y = 0;
    std::vector<uint8_t> rgba;  // top row first, straight alpha
};

// False for anything that is not a usable cursor file; never reads past the
// input or allocates more than the image it describes.
bool parse_cursor_file(std::string_view bytes, CursorImage& out);

// Writes a one-image cursor file: a 32-bit BMP with an AND mask from alpha.
// Used by the asset generator and by tests.
std::string encode_cursor_file(const CursorImage& image);
