// "cursor.cur": a 32 x 32 arrow with a dark outline, hotspot at its tip.
#include "assetgen.h"
#include "platform/cursor_file.h"

bool gen_cursor(AssetGenContext& ctx) {
    CursorImage img;
    img.width = img.height = 32;
    img.hotspot_x = img.hotspot_y = 1;
    img.rgba.assign(32 * 32 * 4, 0);
    // The arrow: a wedge widening downward plus a short tail.
    auto inside = [](int x, int y) {
        if (y >= 1 && y <= 20 && x >= 1 && x <= 1 + (y - 1) * 11 / 19) return true;
        return y >= 14 && y <= 27 && x >= 6 + (y - 14) / 3 && x <= 9 + (y - 14) / 3;
    };
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &img.rgba[size_t(y * 32 + x) * 4];
            bool in = inside(x, y);
            bool edge = !in && (inside(x - 1, y) || inside(x + 1, y) || inside(x, y - 1) || inside(x, y + 1));
            if (in) p[0] = 250, p[1] = 236, p[2] = 200, p[3] = 255;
            if (edge) p[0] = 40, p[1] = 24, p[2] = 16, p[3] = 255;
        }
    return add_file(ctx, "cursor.cur", encode_cursor_file(img));
}
