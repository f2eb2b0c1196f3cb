#include "render/debug_draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/app.h"
#include "render/sprite_batch.h"

// The font header defines its functions static, and not all are used here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

std::vector<DebugShape> debug_shapes;

namespace {

constexpr int circle_points = 64;
// 64 bytes per quad (four vertices of x, y, z and a colour): 1,500 quads.
constexpr int text_buffer_bytes = 96000;
constexpr int metrics_buffer_bytes = 1024;
constexpr int font_vertex_bytes = 16;

struct FontVertex {
    float x, y, z;
    unsigned char colour[4];
};
static_assert(sizeof(FontVertex) == font_vertex_bytes);

FontVertex text_quads[text_buffer_bytes / font_vertex_bytes];

struct LetterMetrics {
    bool measured = false;
    float height = 7.0f;
    float top = 7.0f;
};
LetterMetrics letter_metrics;

void measure_letter() {
    if (letter_metrics.measured) return;
    letter_metrics.measured = true;
    FontVertex scratch[metrics_buffer_bytes / font_vertex_bytes];
    char letter[] = "M";
    int quads = stb_easy_font_print(0, 0, letter, nullptr, scratch, metrics_buffer_bytes);
    if (quads <= 0) return;
    float min_y = scratch[0].y, max_y = scratch[0].y;
    for (int i = 0; i < quads * 4; ++i) {
        min_y = std::min(min_y, scratch[i].y);
        max_y = std::max(max_y, scratch[i].y);
    }
    if (max_y - min_y > 0.0f) letter_metrics.height = max_y - min_y;
    letter_metrics.top = max_y;
}

// The font's tables cover line breaks and the bytes 32 to 126 (the entry for
// 127 only ends the table); anything else would index past them.
std::string printable_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        unsigned char b = static_cast<unsigned char>(c);
        if (c == '\n' || (b >= 32 && b <= 126)) out.push_back(c);
    }
    return out;
}

// Appends the quad with corners A, B, C, D (in the font's order) as the
// triangles (A, B, C) and (A, C, D); false when the batch cannot grow.
bool append_font_quad(SpriteBatch& batch, const Vec2 (&corners)[4], float z, Colour colour, uint32_t flags) {
    static constexpr int corner_order[6] = {0, 1, 2, 0, 2, 3};
    const uint64_t start = batch.vertex_count;
    if (!reserve_batch_vertices(batch, start + 6)) return false;
    const float u = white_texel.u + white_texel.w / 2, v = white_texel.v + white_texel.h / 2;
    for (int k = 0; k < 6; ++k) {
        const Vec2 c = corners[corner_order[k]];
        set_sprite_vertex(batch.vertices[start + uint64_t(k)], c.x, c.y, z, colour, u, v, flags);
    }
    return true;
}

}  // namespace

void add_debug_shape(std::vector<Vec2> points, Colour colour, float lifetime) {
    DebugShape& shape = debug_shapes.emplace_back();
    shape.colour = colour;
    shape.one_frame = lifetime <= 0.0f;
    shape.lifetime = shape.one_frame ? 0.0f : lifetime;
    shape.points = std::move(points);
}

void add_debug_circle(Vec2 centre, float radius, Colour colour, float lifetime) {
    std::vector<Vec2> points(circle_points);
    for (int i = 0; i < circle_points; ++i) {
        float angle = float(i) * 0.015625f * 2.0f * 3.1415927f;
        points[size_t(i)] = {std::cos(angle) * radius + centre.x, std::sin(angle) * radius + centre.y};
    }
    add_debug_shape(std::move(points), colour, lifetime);
}

void update_debug_shapes(double dt) {
    const float step = float(dt);
    if (step > 0.0f)
        for (DebugShape& shape : debug_shapes)
            if (!shape.one_frame) shape.lifetime -= step;
    std::erase_if(debug_shapes, [](const DebugShape& s) { return s.one_frame || s.lifetime <= 0.0f; });
}

void draw_debug_shapes(float z) {
    for (const DebugShape& shape : debug_shapes) {
        const size_t n = shape.points.size();
        if (n < 2) continue;
        for (size_t i = 0; i < n; ++i) {
            Vec2 a = shape.points[i], b = shape.points[(i + 1) % n];
            draw_line({a.x, a.y, z}, {b.x, b.y, z}, 1.0f, shape.colour);
        }
    }
}

void draw_debug_text(std::string_view text, Vec3 position, double size, Colour colour, DebugTextOptions options) {
    SpriteBatch* batch = current_batch;
    if (!batch) return;
    measure_letter();
    const bool centre_x = options.centre_x, centre_y = options.centre_y;
    const bool fixed_height = options.mode == debug_text_fixed_height;
    double scale, top;
    if (fixed_height) {
        scale = size / 7.0;
        top = 7.0;
    } else {
        scale = letter_metrics.height > 0.0f ? size / letter_metrics.height : 0.0;
        top = letter_metrics.top;
    }

    std::string printable = printable_text(text);
    const int quads = stb_easy_font_print(0, 0, printable.data(), nullptr, text_quads, text_buffer_bytes);

    double dx = 0.0, dy = 0.0;
    if (fixed_height) {
        if (centre_x) dx = -(stb_easy_font_width(printable.data()) + 7) * scale / 2;
        if (centre_y) dy = -(stb_easy_font_height(printable.data()) - 7 + 1) * scale / 2;
    } else if ((centre_x || centre_y) && quads > 0) {
        double min_x = text_quads[0].x, max_x = min_x, min_y = top - text_quads[0].y, max_y = min_y;
        for (int i = 0; i < quads * 4; ++i) {
            double x = text_quads[i].x, y = top - text_quads[i].y;
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
            min_y = std::min(min_y, y);
            max_y = std::max(max_y, y);
        }
        if (centre_x) dx = -(max_x + min_x) * scale / 2;
        if (centre_y) dy = -(max_y + min_y) * scale / 2;
    }

    const uint32_t flags = uint32_t(draw_flags);
    for (int q = 0; q < quads; ++q) {
        Vec2 corners[4];
        for (int k = 0; k < 4; ++k) {
            const FontVertex& corner = text_quads[q * 4 + k];
            float cx = float(corner.x * scale), cy = float((top - corner.y) * scale);
            corners[k] = {float(double(position.x + cx) + dx), float(double(position.y + cy) + dy)};
        }
        if (!append_font_quad(*batch, corners, position.z, colour, flags)) break;
    }
    close_draw_command();
}

void draw_debug_text_on_pixels(std::string_view text, Vec3 centre, double size, Colour colour, float max_width) {
    SpriteBatch* batch = current_batch;
    const VirtualRect area = visible_virtual_area;
    if (!batch || !(area.w > 0) || !(area.h > 0) || window_width == 0 || window_height == 0) {
        draw_debug_text(text, centre, size, colour, {.centre_x = true, .centre_y = true});
        return;
    }
    measure_letter();
    std::string printable = printable_text(text);
    const int quads = stb_easy_font_print(0, 0, printable.data(), nullptr, text_quads, text_buffer_bytes);
    if (quads <= 0) return;
    float min_x = text_quads[0].x, max_x = min_x, min_y = text_quads[0].y, max_y = min_y;
    for (int i = 0; i < quads * 4; ++i) {
        min_x = std::min(min_x, text_quads[i].x);
        max_x = std::max(max_x, text_quads[i].x);
        min_y = std::min(min_y, text_quads[i].y);
        max_y = std::max(max_y, text_quads[i].y);
    }
    // Window pixels per drawing unit, x to the right and y down from the
    // window's top-left corner.
    const double sx = double(window_width) / area.w, sy = double(window_height) / area.h;
    // Pixels per font unit at the asked size (interface pixels are square).
    const double asked = letter_metrics.height > 0.0f ? size / letter_metrics.height * sy : 0.0;
    if (!(asked > 0.0)) return;  // nothing to see, as with a zero scale
    // The font is drawn on a grid of one unit per stroke: whole pixels per
    // unit keep every stroke the same width and every gap open.
    double unit = std::max(1.0, std::round(asked));
    if (unit > asked && double(max_x - min_x) * unit > double(max_width) * sx) unit = asked;
    const double left = std::round((double(centre.x) - area.x) * sx - double(min_x + max_x) / 2 * unit);
    const double top = std::round((double(area.y) + area.h - centre.y) * sy - double(min_y + max_y) / 2 * unit);
    const uint32_t flags = uint32_t(draw_flags);
    for (int q = 0; q < quads; ++q) {
        const FontVertex& a = text_quads[q * 4];
        const FontVertex& c = text_quads[q * 4 + 2];
        // At less than a pixel per unit (a label too wide for its box) a
        // stroke still covers at least one pixel.
        const double x0 = left + std::round(a.x * unit), y0 = top + std::round(a.y * unit);
        const double x1 = std::max(left + std::round(c.x * unit), x0 + 1);
        const double y1 = std::max(top + std::round(c.y * unit), y0 + 1);
        const float ux0 = float(area.x + x0 / sx), ux1 = float(area.x + x1 / sx);
        const float uy0 = float(area.y + area.h - y0 / sy), uy1 = float(area.y + area.h - y1 / sy);
        const Vec2 corners[4] = {{ux0, uy0}, {ux1, uy0}, {ux1, uy1}, {ux0, uy1}};
        if (!append_font_quad(*batch, corners, centre.z, colour, flags)) break;
    }
    close_draw_command();
}
