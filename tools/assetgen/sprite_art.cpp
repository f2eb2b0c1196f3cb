/*
 * Picks a painter for a sprite by its family and hands back that frame's pixels; the turning
 * ground marker is the one kind drawn right here. The rest lays finished atlas pictures out as
 * labelled contact sheets. write_contact_sheets groups the pictures by sheet, write_sheet composes
 * each group on one canvas, and quick_png turns the canvas into bytes for the disk. A failed
 * compression or write travels back up as false.
 */
#include "sprite_art.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "art_canvas.h"
#include "assetgen.h"
#include "content/game_content.h"
#include "platform/files/files.h"

#include <zlib.h>

// Families without a branch of their own, such as totems, upgrades and trials, fall through to
// paint_icon, so an unknown family also gets an icon rather than an error.
std::vector<uint8_t> paint_sprite(const SpriteRequest& s, int frame) {
    if (s.family == "unit" || s.family == "boss") return paint_unit(s, frame);
    if (s.family == "effect") return paint_effect(s, frame);
    if (s.family == "card") {
        // A unit's base key (or "wip") is card art; other card names are frames.
        bool art = s.name == "wip";
        // Rows of kind unit_kind_none are passed over, so their base_key can't turn a card frame
        // into unit art.
        for (const UnitDefinition& u : game_content.unit_definitions) art = art || (u.kind != unit_kind_none && u.base_key == s.name);
        return art ? paint_card(s, frame) : paint_icon(s, frame);
    }
    if (s.family == "marker") {
        // A selection ring on the ground that turns.
        ArtCanvas cv(s.width, s.height);
        Place pl = canvas_place(cv);
        pl.scale = cv.w / 2.0f;
        // t stays below 1, so the last frame doesn't repeat the first.
        float t = s.frames > 1 ? float(frame) / float(s.frames) : 0.0f;
        float squash = float(cv.h) / float(cv.w);
        for (int i = 0; i < 8; ++i) {
            // A full loop turns the ring by only one eighth. The eight arcs are alike, so that
            // already looks like the start again and the animation repeats without a jump. With 4
            // frames, frame 2 has t = 0.5 and is turned by half the gap between two arcs.
            float a0 = 6.2831853f * (float(i) / 8 + t / 8);
            for (float k = 0; k < 0.5f; k += 0.05f) {
                V2 c{std::cos(a0 + k) * 0.85f, std::sin(a0 + k) * 0.85f * squash};
                fill_circle(cv, pl, c, 0.06f, {90, 230, 200});
            }
        }
        outline(cv);
        return cv.rgba8();
    }
    return paint_icon(s, frame);
}

// --- Contact sheets ----------------------------------------------------------

namespace {

struct SheetItem {
    // Not owned: it points into the picture list given to write_contact_sheets, which must outlive
    // the sheets.
    const AtlasPicture* picture;
    std::string family;
};

// Lines of at most `chars` characters, split at dashes where possible.
std::vector<std::string> label_lines(const std::string& name, size_t chars, size_t max_lines) {
    std::vector<std::string> lines;
    std::string rest = name;
    while (!rest.empty() && lines.size() < max_lines) {
        if (rest.size() <= chars) {
            lines.push_back(rest);
            break;
        }
        size_t cut = rest.rfind('-', chars);
        // A dash in the first half of the line would leave it too short, so the name is cut hard
        // at `chars` instead. Otherwise the dash stays at the line's end: with chars = 12,
        // "orc-warrior-walk" has its dash at index 11 and gives "orc-warrior-" and "walk". Text
        // beyond max_lines is dropped.
        if (cut == std::string::npos || cut < chars / 2) cut = chars;
        else ++cut;
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
    }
    return lines;
}

// PNG bytes of an RGBA8 image, compressed for speed rather than size: the
// sheets are for looking at, and stb's encoder would double the generator's
// time for them.
std::string quick_png(uint32_t w, uint32_t h, const std::vector<uint8_t>& rgba) {
    std::string raw;
    // Each row takes one extra byte, because PNG puts a filter type before the pixels of every
    // row.
    raw.reserve((size_t(w) * 4 + 1) * h);
    for (uint32_t y = 0; y < h; ++y) {
        raw += '\0';  // no filter
        raw.append(reinterpret_cast<const char*>(&rgba[size_t(y) * w * 4]), size_t(w) * 4);
    }
    // packed_size goes in as the buffer's capacity and comes back as the bytes used, hence the
    // resize after compressing.
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 1) != Z_OK)
        return {};
    packed.resize(packed_size);
    std::string png = "\x89PNG\r\n\x1a\n";
    // The length counts the data alone, while the checksum covers the type and the data. Both are
    // written high byte first.
    auto chunk = [&](const char* type, const std::string& data) {
        auto be32 = [&](uint32_t v) {
            for (int k = 3; k >= 0; --k) png += char((v >> (8 * k)) & 0xff);
        };
        be32(uint32_t(data.size()));
        std::string body = std::string(type, 4) + data;
        png += body;
        be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string header;
    for (uint32_t v : {w, h})
        for (int k = 3; k >= 0; --k) header += char((v >> (8 * k)) & 0xff);
    // The explicit length keeps the zero bytes; without it the string would end after the second
    // byte.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter choice, no interlace
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", "");
    return png;
}

bool write_sheet(const std::string& path, const std::vector<SheetItem>& items) {
    if (items.empty()) return true;
    int cell_w = 0, sprite_h = 0;
    for (const SheetItem& it : items) {
        cell_w = std::max(cell_w, int(it.picture->width));
        sprite_h = std::max(sprite_h, int(it.picture->height));
    }
    cell_w = std::max(cell_w, 96) + 8;
    // Room for three label lines of 10 pixels, which must match the line limit and the step used
    // when the labels are drawn below.
    const int label_h = 3 * 10, cell_h = sprite_h + label_h + 8;
    // Sheets stay within 1600 pixels unless a single cell is wider. Cells of 104 pixels give 15
    // columns, so 40 items need 3 rows.
    int columns = std::max(1, std::min(int(items.size()), 1600 / cell_w));
    int rows = (int(items.size()) + columns - 1) / columns;
    ArtCanvas sheet(columns * cell_w, rows * cell_h);
    // A field-like backdrop: dark outlines and bright glows both show on it.
    for (int y = 0; y < sheet.h; ++y)
        for (int x = 0; x < sheet.w; ++x)
            sheet.over(x, y, ((x / 16 + y / 16) & 1) ? Rgb{96, 122, 78} : Rgb{88, 114, 72}, 1);
    for (size_t i = 0; i < items.size(); ++i) {
        const AtlasPicture& p = *items[i].picture;
        int cx = int(i % size_t(columns)) * cell_w, cy = int(i / size_t(columns)) * cell_h;
        int ox = cx + (cell_w - int(p.width)) / 2, oy = cy + 4 + (sprite_h - int(p.height)) / 2;
        // Only the first frame is shown; write_contact_sheets has already left out pictures
        // without frames.
        const std::vector<uint8_t>& f = p.frames.at(0);
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x) {
                const uint8_t* px = &f[(size_t(y) * p.width + x) * 4];
                if (px[3]) sheet.over(ox + int(x), oy + int(y), {px[0], px[1], px[2]}, px[3] / 255.0f);
            }
        int ty = cy + sprite_h + 6;
        for (const std::string& line : label_lines(p.name, size_t(cell_w - 4) / 6, 3)) {
            // The black copy goes first, one pixel right and down, so the light text lands on top
            // with a shadow.
            draw_text(sheet, cx + 3, ty + 1, line, {0, 0, 0});
            draw_text(sheet, cx + 2, ty, line, {255, 255, 240});
            ty += 10;
        }
    }
    std::string png = quick_png(uint32_t(sheet.w), uint32_t(sheet.h), sheet.rgba8());
    if (png.empty() || !write_whole_file(path, png)) {
        std::fprintf(stderr, "assetgen: cannot write the contact sheet \"%s\"\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool write_contact_sheets(const std::string& dir, const std::vector<AtlasPicture>& pictures,
                          const std::map<std::string, std::string>& family_of) {
    if (dir.empty()) return true;
    if (!ensure_directory(dir)) {
        std::fprintf(stderr, "assetgen: cannot make the folder \"%s\"\n", dir.c_str());
        return false;
    }
    // One sheet per kind of art; the small families share one.
    static const std::pair<const char*, const char*> sheet_of[] = {
        {"unit", "units"},     {"boss", "bosses"},   {"effect", "effects"}, {"totem", "totems"},
        {"upgrade", "upgrades"}, {"icon", "icons"},  {"trial", "icons"},    {"card", "icons"},
        {"marker", "icons"},
    };
    // Keyed by sheet name, so families that share a sheet collect in one list.
    std::map<std::string, std::vector<SheetItem>> sheets;
    for (const AtlasPicture& p : pictures) {
        auto it = family_of.find(p.name);
        // A picture whose name has no family is left out silently, as is one whose family has no
        // row in the table above.
        if (it == family_of.end() || p.frames.empty()) continue;
        for (const auto& [family, sheet] : sheet_of)
            if (it->second == family) sheets[sheet].push_back({&p, family});
    }
    for (auto& [sheet, items] : sheets) {
        // Sorting by name makes the layout independent of the order in which the pictures arrive.
        std::sort(items.begin(), items.end(),
                  [](const SheetItem& a, const SheetItem& b) { return a.picture->name < b.picture->name; });
        // The first failure ends the run; sheets written before it stay on disk.
        if (!write_sheet(path_join(dir, "contact-" + sheet + ".png"), items)) return false;
    }
    return true;
}
