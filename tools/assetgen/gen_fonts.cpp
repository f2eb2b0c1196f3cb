// The four glyph tables "msdfatlas-<face>.csv" and their faces: signed
// distance fields rendered from DejaVu Sans with stb_truetype. The distance
// goes into all three colour channels, so a median-of-three shader reads it as
// a plain distance field. Each face is handed to the atlas generator as one
// picture named "msdfatlas-<face>".
#include <stb_truetype.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "assetgen.h"
#include "platform/files/files.h"

namespace {

const char* const font_dir = "/usr/share/fonts/truetype/dejavu/";

struct FaceSource {
    const char* face;  // suffix of the names
    const char* file;
    // Pixels per em for the rendering. Every metric in the table is divided by it again, so a
    // change alters sharpness and texture size, not the layout of text.
    int em_pixels;
    bool wide_cover;  // the fallback: Latin, Greek, Cyrillic and combining marks
};

const FaceSource face_sources[] = {
    {"regular", "DejaVuSans.ttf", 32, false},
    {"bold", "DejaVuSans-Bold.ttf", 32, false},
    {"italic", "DejaVuSans-Oblique.ttf", 32, false},
    {"fallback", "DejaVuSans.ttf", 24, true},
};

constexpr int face_width = 512;
// Also sets the slope of the field: 128 / 4 = 32 levels per pixel, so a value of 128 on the
// outline falls to 0 four pixels outside it.
constexpr int sdf_padding = 4;

// Both ends of a range are included. The ranges and the list after them never overlap, so no code
// point gets two rows.
std::vector<int> face_code_points(bool wide) {
    std::vector<int> cps;
    auto range = [&](int a, int b) {
        for (int c = a; c <= b; ++c) cps.push_back(c);
    };
    range(32, 126);
    range(160, 383);
    if (wide) {
        range(384, 591);
        range(0x300, 0x36F);
        range(0x370, 0x3FF);
        range(0x400, 0x4FF);
    }
    for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122}) cps.push_back(c);
    return cps;
}

// The advance is in ems; the sizes and offsets are in pixels, the offsets running from the pen
// position on the baseline to the top-left corner, y down. An empty sdf marks a glyph with nothing
// to draw.
struct GlyphImage {
    int code_point = 0;
    float advance = 0;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    std::vector<uint8_t> sdf;
    int x = 0, y = 0;  // place in the face, top-down
};

struct FaceResult {
    std::string csv;
    AtlasPicture picture;
    std::string error;
};

// Runs on a thread of its own and writes only to out. A failure sets out.error and leaves the
// table and picture empty.
void build_face(const FaceSource& source, FaceResult& out) {
    std::string ttf;
    std::string path = std::string(font_dir) + source.file;
    if (!read_whole_file(path, ttf)) {
        out.error = "cannot read " + path;
        return;
    }
    // The font info points into ttf instead of copying it, so ttf must stay alive and unchanged
    // until the last glyph is rendered.
    stbtt_fontinfo font;
    const auto* data = reinterpret_cast<const unsigned char*>(ttf.data());
    if (!stbtt_InitFont(&font, data, stbtt_GetFontOffsetForIndex(data, 0))) {
        out.error = "cannot parse " + path;
        return;
    }
    const float em = float(source.em_pixels);
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, em);
    std::vector<GlyphImage> glyphs;
    for (int cp : face_code_points(source.wide_cover)) {
        int index = stbtt_FindGlyphIndex(&font, cp);
        // Index 0 is the font's missing-glyph box. The space is exempt, so it always gets a row.
        if (index == 0 && cp != 32) continue;  // not in this font
        GlyphImage g;
        g.code_point = cp;
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&font, index, &advance, &lsb);
        g.advance = float(advance) * scale / em;
        // Yields null for a glyph without an outline, such as the space; its sdf then stays empty.
        unsigned char* sdf =
            stbtt_GetGlyphSDF(&font, scale, index, sdf_padding, 128, 128.0f / sdf_padding, &g.w, &g.h, &g.xoff, &g.yoff);
        if (sdf) {
            g.sdf.assign(sdf, sdf + size_t(g.w) * g.h);
            stbtt_FreeSDF(sdf, nullptr);
        }
        glyphs.push_back(std::move(g));
    }
    // Shelf packing in code-point order, one pixel of gutter.
    int x = 0, y = 0, shelf = 0;
    for (GlyphImage& g : glyphs) {
        if (g.sdf.empty()) continue;
        // A glyph that would cross the right edge opens a new shelf below the tallest one so far:
        // at x = 500 a width of 12 still fits, 13 does not.
        if (x + g.w > face_width) {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        g.x = x;
        g.y = y;
        x += g.w + 1;
        shelf = std::max(shelf, g.h);
    }
    // A multiple of 4 that is always above the used height: 101 gives 104, and 100 gives 104 too.
    const int face_height = (y + shelf + 4) & ~3;
    AtlasPicture& pic = out.picture;
    pic.name = std::string("msdfatlas-") + source.face;
    pic.width = face_width;
    pic.height = uint32_t(face_height);
    pic.frames.assign(1, std::vector<uint8_t>(size_t(face_width) * face_height * 4, 0));
    std::vector<uint8_t>& px = pic.frames[0];
    out.csv = "unicode,advance,planeLeft,planeBottom,planeRight,planeTop,atlasLeft,atlasBottom,atlasRight,atlasTop\n";
    char line[256];
    for (const GlyphImage& g : glyphs) {
        // No pixels, but the row is still needed for its advance.
        if (g.sdf.empty()) {
            std::snprintf(line, sizeof line, "%d,%.6f,0,0,0,0,0,0,0,0\n", g.code_point, double(g.advance));
            out.csv += line;
            continue;
        }
        for (int r = 0; r < g.h; ++r)
            for (int c = 0; c < g.w; ++c) {
                uint8_t v = g.sdf[size_t(r) * g.w + c];
                uint8_t* p = &px[(size_t(g.y + r) * face_width + g.x + c) * 4];
                p[0] = p[1] = p[2] = v;
                p[3] = 255;
            }
        // The reader insets the rectangle by 2 pixels on every side; the
        // plane bounds describe that inset rectangle so quad and texels match.
        double pl = (g.xoff + 2) / em, pr = (g.xoff + g.w - 2) / em;
        // Negated because plane y runs up from the baseline: with yoff -28, h 36 and em 32, the
        // top is 26 / 32 = 0.8125 and the bottom -6 / 32 = -0.1875.
        double pt = -(g.yoff + 2) / em, pb = -(g.yoff + g.h - 2) / em;
        // The full rectangle, without the inset, with rows counted from the bottom: at height 256,
        // a glyph with y 10 and h 36 spans 210 to 246.
        int al = g.x, ar = g.x + g.w, at = face_height - g.y, ab = face_height - (g.y + g.h);
        std::snprintf(line, sizeof line, "%d,%.6f,%.6f,%.6f,%.6f,%.6f,%d,%d,%d,%d\n", g.code_point, double(g.advance),
                      pl, pb, pr, pt, al, ab, ar, at);
        out.csv += line;
    }
}

}  // namespace

bool gen_fonts(AssetGenContext& ctx) {
    constexpr size_t n = std::size(face_sources);
    // One slot per worker, so the threads need no lock.
    FaceResult results[n];
    std::vector<std::thread> workers;
    for (size_t i = 0; i < n; ++i) workers.emplace_back(build_face, std::cref(face_sources[i]), std::ref(results[i]));
    // Every thread is joined before any result is read or the function can return; destroying a
    // joinable thread would end the program.
    for (std::thread& t : workers) t.join();
    // Only this thread touches ctx, in table order, so the output does not depend on which worker
    // finishes first. Faces ahead of a failed one have already been added.
    for (size_t i = 0; i < n; ++i) {
        if (!results[i].error.empty()) {
            std::fprintf(stderr, "assetgen: fonts: %s\n", results[i].error.c_str());
            return false;
        }
        if (!add_file(ctx, std::string("msdfatlas-") + face_sources[i].face + ".csv", std::move(results[i].csv)))
            return false;
        ctx.atlas_pictures.push_back(std::move(results[i].picture));
    }
    return true;
}
