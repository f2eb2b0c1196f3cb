// The upgrade buttons' frames and badges. A frame is a hollow ring drawn over
// the row's 40 x 40 icon: the normal, hovered and pressed rings are pale so the
// vendor's colour tints them, the maxed ring is gold and drawn untinted. The
// mute badge is a bell struck through.
#include <algorithm>
#include <cmath>

#include "assetgen.h"

namespace {

struct Rgba {
    uint8_t r, g, b, a = 255;
};

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4, 0) {}
    void set(int x, int y, Rgba c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
};

enum class Look { normal, hover, active, maxed };

// A square ring 48 pixels wide around a 40 x 40 hole: a dark outline, a
// bevelled band and a thin inner lip. Corners are cut by one pixel.
Canvas upgrade_frame(Look look) {
    constexpr int size = 48;
    Canvas c(size, size);
    Rgba band{214, 214, 214}, light{255, 255, 255}, shade{150, 150, 150};
    if (look == Look::hover) band = {240, 240, 240}, shade = {190, 190, 190};
    if (look == Look::active) band = {170, 170, 170}, light = {130, 130, 130}, shade = {235, 235, 235};
    if (look == Look::maxed) band = {226, 182, 72}, light = {255, 236, 150}, shade = {150, 104, 30};
    const Rgba outline{24, 18, 14};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int d = std::min({x, y, size - 1 - x, size - 1 - y});
            const bool corner = (x == 0 || x == size - 1) && (y == 0 || y == size - 1);
            if (corner || d >= 4) continue;  // the hole shows the icon
            Rgba colour = band;
            if (d == 0 || d == 3) colour = outline;
            // Light falls from the top left: lit top and left rows, shaded bottom and right.
            else if (d == 1) colour = (y == 1 || x == 1) ? light : shade;
            c.set(x, y, colour);
        }
    if (look == Look::hover || look == Look::maxed) {
        // Studs in the four corners of the band.
        const Rgba stud = look == Look::maxed ? Rgba{255, 248, 200} : Rgba{255, 255, 255};
        for (int sx : {1, size - 3})
            for (int sy : {1, size - 3})
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) c.set(sx + dx, sy + dy, stud);
    }
    return c;
}

// A bell (mute badge) with a red stroke through it, on a dark disc.
Canvas mute_badge() {
    constexpr int size = 20;
    Canvas c(size, size);
    const float m = (size - 1) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x - m, dy = y - m;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r > m + 0.5f) continue;
            Rgba colour = r > m - 1.0f ? Rgba{12, 10, 10} : Rgba{44, 38, 40, 235};
            // Bell: a dome narrowing to the top, a rim, a clapper below.
            const float top = 4, rim = 13;
            const float half = y < top ? 0 : 2.0f + 4.0f * std::min(1.0f, (y - top) / (rim - top));
            const bool body = y >= top && y <= rim && std::fabs(dx) <= half;
            const bool lip = y == int(rim) + 1 && std::fabs(dx) <= 7;
            const bool clapper = y >= rim + 2 && y <= rim + 3 && std::fabs(dx) <= 1.2f;
            if (body || lip || clapper) colour = {236, 214, 150};
            // The stroke from top left to bottom right.
            if (std::fabs(dx - dy) <= 1.3f && r < m - 1.0f) colour = {212, 40, 40};
            c.set(x, y, colour);
        }
    return c;
}

void add_picture(AssetGenContext& ctx, const char* name, const Canvas& c) {
    AtlasPicture p;
    p.name = name;
    p.width = uint32_t(c.w);
    p.height = uint32_t(c.h);
    p.frames.push_back(c.px);
    ctx.atlas_pictures.push_back(std::move(p));
}

}  // namespace

bool gen_upgrade_buttons(AssetGenContext& ctx) {
    add_picture(ctx, "upgrade-frame-normal", upgrade_frame(Look::normal));
    add_picture(ctx, "upgrade-frame-hover", upgrade_frame(Look::hover));
    add_picture(ctx, "upgrade-frame-active", upgrade_frame(Look::active));
    add_picture(ctx, "upgrade-frame-maxed", upgrade_frame(Look::maxed));
    add_picture(ctx, "icon-mute-notification", mute_badge());
    return true;
}
