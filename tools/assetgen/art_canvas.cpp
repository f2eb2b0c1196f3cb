/*
 * Paints smoothed shapes into a float canvas whose colours are stored multiplied by their alpha,
 * then converts it to plain 8-bit RGBA. A fill maps its shape to pixels through a Place, walks the
 * bounding box, turns each pixel's signed distance from the edge into coverage and blends the
 * colour by it. Outlining and tinting work on pixels already painted, so they belong after the
 * shapes. The name helpers at the end turn a string into a repeatable number or into words to
 * match.
 */
#include "art_canvas.h"

#include <stb_easy_font.h>

#include <algorithm>

// Adding 0.5 rounds, since the cast to int truncates. Clamping comes before the narrowing to a
// byte, so 200 scaled by 1.5 gives 255 and does not wrap to 44.
Rgb scaled(Rgb c, float f) {
    auto s = [&](uint8_t v) { return uint8_t(std::clamp(int(float(v) * f + 0.5f), 0, 255)); };
    return {s(c.r), s(c.g), s(c.b)};
}

// A t outside 0 to 1 extrapolates, and each channel is then clamped. From 100 to 200 at 0.25 gives
// 125.
Rgb mixed(Rgb a, Rgb b, float t) {
    auto m = [&](uint8_t x, uint8_t y) { return uint8_t(std::clamp(int(float(x) + (float(y) - x) * t + 0.5f), 0, 255)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Source-over blending on premultiplied colour. Pixels outside the canvas are ignored, so callers
// may let shapes overhang. White at 0.5 over opaque black gives 0.5 in each colour channel and
// keeps alpha at 1.
void ArtCanvas::over(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    a = std::min(a, 1.0f);
    float* p = &px[(size_t(y) * w + x) * 4];
    p[0] = c.r / 255.0f * a + p[0] * (1 - a);
    p[1] = c.g / 255.0f * a + p[1] * (1 - a);
    p[2] = c.b / 255.0f * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
}

void ArtCanvas::add(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    float* p = &px[(size_t(y) * w + x) * 4];
    p[0] = std::min(1.0f, p[0] + c.r / 255.0f * a);
    p[1] = std::min(1.0f, p[1] + c.g / 255.0f * a);
    p[2] = std::min(1.0f, p[2] + c.b / 255.0f * a);
    // Alpha rises to at least the brightest channel, because a premultiplied colour may not exceed
    // its alpha; otherwise the division in rgba8 would clip it and shift the hue.
    p[3] = std::min(1.0f, std::max({p[3], a, p[0], p[1], p[2]}));
}

std::vector<uint8_t> ArtCanvas::rgba8() const {
    std::vector<uint8_t> out(px.size());
    for (size_t i = 0; i < px.size(); i += 4) {
        float a = std::clamp(px[i + 3], 0.0f, 1.0f);
        // Pixels below one step of alpha are empty: the packer and the tests
        // see clean silhouettes.
        if (a < 1.0f / 255.0f) continue;
        // Dividing by alpha undoes the premultiplication. Skipped pixels keep the zeros the vector
        // was created with.
        for (int k = 0; k < 3; ++k) out[i + k] = uint8_t(std::clamp(px[i + k] / a, 0.0f, 1.0f) * 255.0f + 0.5f);
        out[i + 3] = uint8_t(a * 255.0f + 0.5f);
    }
    return out;
}

// Centres the place and takes half the shorter side as its scale: a 64 x 32 canvas gives centre
// (32, 16) and scale 16.
Place canvas_place(const ArtCanvas& cv) {
    return {{cv.w / 2.0f, cv.h / 2.0f}, std::min(cv.w, cv.h) / 2.0f, 0};
}

namespace {

// Calls f(x, y, px_point) for every pixel centre in the box around the pixel
// points, padded by `pad` pixels.
template <class F>
void for_box(ArtCanvas& cv, V2 lo, V2 hi, float pad, F f) {
    // Clipping to the canvas here spares shapes that overhang it needless work; a box wholly
    // outside leaves an empty range and f is not called.
    int x0 = std::max(0, int(std::floor(lo.x - pad))), y0 = std::max(0, int(std::floor(lo.y - pad)));
    int x1 = std::min(cv.w - 1, int(std::ceil(hi.x + pad))), y1 = std::min(cv.h - 1, int(std::ceil(hi.y + pad)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) f(x, y, V2{x + 0.5f, y + 0.5f});
}

// Distances are in pixels and negative inside. The edge is one pixel wide: -0.5 gives 1, 0 gives
// 0.5 and 0.5 gives 0.
float coverage(float signed_distance) { return std::clamp(0.5f - signed_distance, 0.0f, 1.0f); }

// Also returns in t how far along the segment the nearest point lies, from 0 at a to 1 at b. A
// zero-length segment gives t = 0 and the distance to a, avoiding a division by zero.
float segment_distance(V2 p, V2 a, V2 b, float& t) {
    V2 ab = b - a;
    float l2 = dot(ab, ab);
    t = l2 > 0 ? std::clamp(dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return length(p - (a + ab * t));
}

}  // namespace

void fill_circle(ArtCanvas& cv, const Place& pl, V2 c, float r, Rgb col, float alpha) {
    V2 pc = pl.at(c);
    float pr = pl.len(r);
    for_box(cv, {pc.x - pr, pc.y - pr}, {pc.x + pr, pc.y + pr}, 1, [&](int x, int y, V2 p) {
        cv.over(x, y, col, alpha * coverage(length(p - pc) - pr));
    });
}

void fill_ellipse(ArtCanvas& cv, const Place& pl, V2 c, float rx, float ry, float turn, Rgb col, float alpha) {
    V2 pc = pl.at(c);
    float prx = pl.len(rx), pry = pl.len(ry), m = std::max(prx, pry);
    float ang = pl.angle + turn;
    for_box(cv, {pc.x - m, pc.y - m}, {pc.x + m, pc.y + m}, 1, [&](int x, int y, V2 p) {
        // Turning the pixel back by the angle lets the rest work on an ellipse aligned to the
        // axes.
        V2 q = rotated(p - pc, -ang);
        // Distance scaled by the gradient: close enough for one-pixel smoothing.
        float k = std::sqrt((q.x * q.x) / (prx * prx) + (q.y * q.y) / (pry * pry));
        // k is 1 on the rim. For radii 10 and 5 and the point (11, 0), k = 1.1 and g = 0.11, so d
        // = 0.1 * 1.1 / 0.11 = 1 pixel outside.
        float g = std::sqrt((q.x * q.x) / (prx * prx * prx * prx) + (q.y * q.y) / (pry * pry * pry * pry));
        // At the centre g vanishes, so the point is taken as deep inside instead of dividing by
        // zero.
        float d = g > 1e-6f ? (k - 1) * k / g : -m;
        cv.over(x, y, col, alpha * coverage(d));
    });
}

void fill_capsule(ArtCanvas& cv, const Place& pl, V2 a, V2 b, float r0, float r1, Rgb col, float alpha) {
    V2 pa = pl.at(a), pb = pl.at(b);
    float pr0 = pl.len(r0), pr1 = pl.len(r1), m = std::max(pr0, pr1);
    for_box(cv, {std::min(pa.x, pb.x) - m, std::min(pa.y, pb.y) - m}, {std::max(pa.x, pb.x) + m, std::max(pa.y, pb.y) + m},
            1, [&](int x, int y, V2 p) {
                float t;
                float d = segment_distance(p, pa, pb, t);
                // The radius runs linearly along the axis: with ends of 4 and 2 pixels it is 3
                // halfway.
                cv.over(x, y, col, alpha * coverage(d - (pr0 + (pr1 - pr0) * t)));
            });
}

void fill_polygon(ArtCanvas& cv, const Place& pl, const std::vector<V2>& pts, Rgb col, float alpha) {
    if (pts.size() < 3) return;
    std::vector<V2> q;
    V2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (V2 p : pts) {
        V2 t = pl.at(p);
        q.push_back(t);
        lo = {std::min(lo.x, t.x), std::min(lo.y, t.y)};
        hi = {std::max(hi.x, t.x), std::max(hi.y, t.y)};
    }
    for_box(cv, lo, hi, 1, [&](int x, int y, V2 p) {
        float dmin = 1e9f;
        bool inside = false;
        // j trails i and starts at the last point, so the closing edge is included without
        // repeating the first point.
        for (size_t i = 0, j = q.size() - 1; i < q.size(); j = i++) {
            float t;
            dmin = std::min(dmin, segment_distance(p, q[j], q[i], t));
            // Even-odd ray test. An edge counts only if its ends lie on different sides of p.y,
            // which skips horizontal edges, and with them a zero divisor, and counts a shared
            // corner consistently.
            if ((q[i].y > p.y) != (q[j].y > p.y) &&
                p.x < (q[j].x - q[i].x) * (p.y - q[i].y) / (q[j].y - q[i].y) + q[i].x)
                inside = !inside;
        }
        cv.over(x, y, col, alpha * coverage(inside ? -dmin : dmin));
    });
}

// The thickness is split evenly about r: radius 10 and thickness 4 cover distances 8 to 12.
void fill_ring(ArtCanvas& cv, const Place& pl, V2 c, float r, float thickness, Rgb col, float alpha) {
    V2 pc = pl.at(c);
    float pr = pl.len(r), ht = pl.len(thickness) / 2;
    float m = pr + ht;
    for_box(cv, {pc.x - m, pc.y - m}, {pc.x + m, pc.y + m}, 1, [&](int x, int y, V2 p) {
        cv.over(x, y, col, alpha * coverage(std::abs(length(p - pc) - pr) - ht));
    });
}

void fill_arc(ArtCanvas& cv, const Place& pl, V2 c, float r, float thickness, float a0, float a1, Rgb col,
              float alpha) {
    V2 pc = pl.at(c);
    float pr = pl.len(r), ht = pl.len(thickness) / 2, m = pr + ht;
    a0 += pl.angle;
    a1 += pl.angle;
    // Working from the middle angle and half the span makes the order of a0 and a1 irrelevant.
    float mid = (a0 + a1) / 2, half = std::abs(a1 - a0) / 2;
    V2 e0 = pc + V2{std::cos(a0), std::sin(a0)} * pr, e1 = pc + V2{std::cos(a1), std::sin(a1)} * pr;
    for_box(cv, {pc.x - m, pc.y - m}, {pc.x + m, pc.y + m}, 1, [&](int x, int y, V2 p) {
        V2 d = p - pc;
        float ang = std::atan2(d.y, d.x) - mid;
        // Wraps the difference into -pi to pi, so an arc may cross the seam of atan2: a pixel at
        // -3 with mid 3 differs by -6, which becomes about 0.28.
        ang = std::remainder(ang, 6.2831853f);
        float dist;
        if (std::abs(ang) <= half)
            dist = std::abs(length(d) - pr) - ht;
        else
            dist = std::min(length(p - e0), length(p - e1)) - ht;  // round caps
        cv.over(x, y, col, alpha * coverage(dist));
    });
}

// Light falls off with the square of the remaining distance, so halfway out it has a quarter of
// the strength. It reaches zero at r, hence no padding for the box.
void add_glow(ArtCanvas& cv, const Place& pl, V2 c, float r, Rgb col, float strength) {
    V2 pc = pl.at(c);
    float pr = pl.len(r);
    for_box(cv, {pc.x - pr, pc.y - pr}, {pc.x + pr, pc.y + pr}, 0, [&](int x, int y, V2 p) {
        float t = 1 - length(p - pc) / pr;
        if (t > 0) cv.add(x, y, col, strength * t * t);
    });
}

void fill_star(ArtCanvas& cv, const Place& pl, V2 c, float r_out, float r_in, int points, float turn, Rgb col,
               float alpha) {
    std::vector<V2> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Outer and inner corners alternate at equal angles, starting with an outer one at turn:
        // five points make ten corners 36 degrees apart.
        float a = turn + float(i) * 3.14159265f / float(points);
        float r = (i % 2 == 0) ? r_out : r_in;
        pts.push_back(c + V2{std::cos(a), std::sin(a)} * r);
    }
    fill_polygon(cv, pl, pts, col, alpha);
}

void outline(ArtCanvas& cv, Rgb colour) {
    // Alpha is copied first. Reading the live canvas would let freshly outlined pixels count as
    // neighbours and the line would spread.
    std::vector<float> a(size_t(cv.w) * cv.h);
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) a[size_t(y) * cv.w + x] = cv.alpha(x, y);
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= cv.w || y >= cv.h ? 0.0f : a[size_t(y) * cv.w + x]; };
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            float self = at(x, y);
            if (self >= 0.5f) continue;
            // Only the four direct neighbours count, so the line does not thicken at diagonal
            // corners.
            float n = std::max({at(x - 1, y), at(x + 1, y), at(x, y - 1), at(x, y + 1)});
            if (n >= 0.5f) {
                // Behind what is there: a soft pixel keeps its own colour on top.
                float* p = &cv.px[(size_t(y) * cv.w + x) * 4];
                // The outline fills just the share the pixel leaves open: at alpha 0.25 it adds
                // 0.75 of its colour, and the pixel becomes opaque.
                float k = 1 - p[3];
                p[0] += colour.r / 255.0f * k;
                p[1] += colour.g / 255.0f * k;
                p[2] += colour.b / 255.0f * k;
                p[3] = 1;
            }
        }
}

void tint_all(ArtCanvas& cv, Rgb tint, float t, float fade) {
    for (size_t i = 0; i < cv.px.size(); i += 4) {
        float a = cv.px[i + 3];
        // The tint is multiplied by the pixel's alpha to stay premultiplied, so empty pixels stay
        // empty. Fade scales colour and alpha alike, which keeps the hue.
        cv.px[i] = (cv.px[i] * (1 - t) + tint.r / 255.0f * a * t) * fade;
        cv.px[i + 1] = (cv.px[i + 1] * (1 - t) + tint.g / 255.0f * a * t) * fade;
        cv.px[i + 2] = (cv.px[i + 2] * (1 - t) + tint.b / 255.0f * a * t) * fade;
        cv.px[i + 3] = a * fade;
    }
}

// 32-bit FNV-1a, relying on unsigned wrap-around. The byte cast gives the same result whether char
// is signed or not.
uint32_t name_hash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

// Splits at separators and wherever digits meet other characters, in lower case: "Fire-Ball12b"
// gives fire, ball, 12, b. Repeated separators yield no empty words.
std::vector<std::string> name_words(const std::string& name) {
    std::vector<std::string> words;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) words.push_back(cur);
        cur.clear();
    };
    for (char c : name) {
        if (c == '-' || c == '_' || c == ' ' || c == '.') {
            flush();
        } else if (std::isdigit(uint8_t(c))) {
            if (!cur.empty() && !std::isdigit(uint8_t(cur.back()))) flush();
            cur += c;
        } else {
            if (!cur.empty() && std::isdigit(uint8_t(cur.back()))) flush();
            cur += char(std::tolower(uint8_t(c)));
        }
    }
    flush();
    return words;
}

// Matches whole words exactly; since name_words lowers its output, w must be lower case too.
bool has_word(const std::vector<std::string>& words, const char* w) {
    return std::find(words.begin(), words.end(), w) != words.end();
}

bool has_word_prefix(const std::vector<std::string>& words, const char* prefix) {
    for (const std::string& w : words)
        if (w.rfind(prefix, 0) == 0) return true;
    return false;
}

// The width is at scale 1; a caller centring scaled text must multiply it by the scale given to
// draw_text.
int text_width(const std::string& text) { return stb_easy_font_width(const_cast<char*>(text.c_str())); }

void draw_text(ArtCanvas& cv, int ox, int oy, const std::string& text, Rgb colour, int scale) {
    thread_local char buffer[60000];  // sprites are painted on several threads
    int quads = stb_easy_font_print(0, 0, const_cast<char*>(text.c_str()), nullptr, buffer, sizeof buffer);
    // Mirrors the 16-byte vertex the font library writes, four to a quad. The buffer thus holds
    // 937 quads, and longer text is cut off.
    struct Vtx {
        float x, y, z;
        unsigned char c[4];
    };
    const Vtx* v = reinterpret_cast<const Vtx*>(buffer);
    for (int q = 0; q < quads; ++q) {
        const Vtx* k = v + q * 4;
        // Corners 0 and 2 are opposite, so they bound the quad. At scale 2, a quad from 1 to 3
        // fills pixels 2 to 5, with hard edges.
        int x0 = int(k[0].x), y0 = int(k[0].y), x1 = int(k[2].x), y1 = int(k[2].y);
        for (int y = y0 * scale; y < y1 * scale; ++y)
            for (int x = x0 * scale; x < x1 * scale; ++x) cv.over(ox + x, oy + y, colour, 1);
    }
}
