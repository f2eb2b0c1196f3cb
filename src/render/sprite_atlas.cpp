#include "render/sprite_atlas.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/asset_pak.h"
#include "platform/program_threads.h"
#include "platform/warm_memory.h"
#include "render/png_decode.h"
#include "render/side_context.h"
#include "render/texture_store.h"

namespace {

// One line from `position`: up to the next LF (consumed) or the end of the
// text, one CR before the LF dropped. Fails at the end of the text.
bool read_line(std::string_view text, size_t& position, std::string& line) {
    if (position >= text.size()) return false;
    size_t end = text.find('\n', position);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    size_t stop = end;
    if (end < text.size() && stop > position && text[stop - 1] == '\r') --stop;
    line.assign(text.substr(position, stop - position));
    position = next;
    return true;
}

bool read_u32_line(std::string_view text, size_t& position, uint32_t& value) {
    std::string line;
    unsigned v = 0;
    if (!read_line(text, position, line) || std::sscanf(line.c_str(), "%u", &v) != 1) return false;
    value = v;
    return true;
}

std::vector<uint8_t> read_atlas_image(const std::string& base) {
    std::vector<uint8_t> file;
    read_asset(base + "-cache.png", file);  // a failed read leaves it empty and decoding fails
    return file;
}

// The image read and decoded ahead on a worker, which writes nothing but
// `image`. Joined when the atlas is loaded (by the side context's upload job
// when there is one), or at exit when a failure came first.
struct EarlyDecode {
    std::string base;
    std::thread worker;
    DecodedImage image;
};
EarlyDecode early_decode;

// 128 MB: more than twice the generated atlas's texture.
constexpr uint64_t max_warm_texture_bytes = uint64_t(128) << 20;

std::optional<DecodedImage> take_early_decode(const std::string& base) {
    if (!early_decode.worker.joinable()) return std::nullopt;
    early_decode.worker.join();
    release_warm_memory();  // no texture upload comes for it
    if (early_decode.base != base) return std::nullopt;
    return std::move(early_decode.image);
}

// The early decode handed on to the side context. The job joins the decode's
// worker and owns `image` until it is done; the main thread reads them after.
struct EarlyUpload {
    bool queued = false;
    uint64_t ticket = 0;
    DecodedImage image;    // pixels dropped once they are in the texture
    uint32_t texture = 0;  // 0 when the upload failed or did not run
};
EarlyUpload early_upload;

// The early decode of `base` as load_atlas_cache wants it, waiting for the
// upload when one was queued.
std::optional<DecodedImage> take_early_image(const std::string& base, uint32_t& texture) {
    texture = 0;
    if (!early_upload.queued) return take_early_decode(base);
    wait_for_side_job(early_upload.ticket);
    early_upload.queued = false;
    if (early_decode.base != base) {
        glDeleteTextures(1, &early_upload.texture);
        return std::nullopt;
    }
    texture = early_upload.texture;
    return std::move(early_upload.image);
}

// At exit, when a failure came before the atlas was loaded: the pending work
// is taken as the load would take it, so the decode's worker is joined once
// (by the upload job when one was queued) and the memory warm-up it started
// ends before the exit destroys the records they write.
void end_early_decode_at_exit() {
    uint32_t texture = 0;
    take_early_image(early_decode.base, texture);
}

}  // namespace

bool read_cmeta_counted_string(std::string_view text, size_t& position, std::string& out) {
    uint32_t n = 0;
    if (!read_u32_line(text, position, n)) return false;
    // Checked before sizing the output, so a hostile count never allocates.
    if (text.size() - position < n) return false;
    out.assign(text.substr(position, n));
    position += n;
    if (position < text.size() && text[position] == '\n') {
        position += 1;
        return true;
    }
    if (position + 1 < text.size() && text[position] == '\r' && text[position + 1] == '\n') {
        position += 2;
        return true;
    }
    return false;
}

bool parse_atlas_cache_meta(std::string_view text, uint32_t& width, uint32_t& height,
                            SpriteAnimationLibrary& animations, std::vector<AtlasCacheGroup>& groups,
                            std::vector<AtlasCacheLink>& links, std::vector<int64_t>& values) {
    size_t pos = 0;
    std::string line;
    if (!read_line(text, pos, line) || line != "ASSET_ATLAS_CACHE") return false;
    if (!read_line(text, pos, line)) return false;
    unsigned w = 0, h = 0;
    if (!read_line(text, pos, line) || std::sscanf(line.c_str(), "%u %u", &w, &h) != 2) return false;
    width = w;
    height = h;

    uint32_t count = 0;
    if (!read_u32_line(text, pos, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        if (!read_cmeta_counted_string(text, pos, name)) return false;
        SpriteAnimation anim;
        unsigned loop = 0, second = 0, aw = 0, ah = 0;
        if (!read_line(text, pos, line) || std::sscanf(line.c_str(), "%u %u %u %u", &loop, &second, &aw, &ah) != 4)
            return false;
        anim.loop_length = loop;
        anim.second_word = second;
        anim.width = aw;
        anim.height = ah;
        uint32_t frames = 0;
        if (!read_u32_line(text, pos, frames)) return false;
        // Every frame needs a line of at least 18 bytes, so a count the text
        // cannot hold fails before reserving.
        if (frames > (text.size() - pos) / 18 + 1) return false;
        anim.frames.reserve(frames);
        for (uint32_t f = 0; f < frames; ++f) {
            double u, v, fw, fh;
            unsigned dur, tx, ty, tw, th;
            if (!read_line(text, pos, line) ||
                std::sscanf(line.c_str(), "%lf %lf %lf %lf %u %u %u %u %u", &u, &v, &fw, &fh, &dur, &tx, &ty, &tw,
                            &th) != 9)
                return false;
            SpriteFrame frame;
            frame.uv = UvRect{float(u), float(v), float(fw), float(fh)};
            frame.duration = dur;
            frame.trim_x = tx;
            frame.trim_y = ty;
            frame.width = tw;
            frame.height = th;
            anim.frames.push_back(frame);
        }
        animations[name] = std::move(anim);  // a repeated name replaces the earlier one
    }

    if (!read_u32_line(text, pos, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        AtlasCacheGroup g;
        int value = 0;
        uint32_t flag = 0, n = 0;
        if (!read_cmeta_counted_string(text, pos, g.name) || !read_cmeta_counted_string(text, pos, g.label))
            return false;
        if (!read_line(text, pos, line) || std::sscanf(line.c_str(), "%d", &value) != 1) return false;
        if (!read_u32_line(text, pos, flag) || !read_u32_line(text, pos, n)) return false;
        g.value = value;
        g.flag = flag != 0;
        for (uint32_t k = 0; k < n; ++k) {
            std::string member;
            if (!read_cmeta_counted_string(text, pos, member)) return false;
            g.members.push_back(std::move(member));
        }
        groups.push_back(std::move(g));
    }

    if (!read_u32_line(text, pos, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        AtlasCacheLink l;
        unsigned a = 0, b = 0;
        if (!read_cmeta_counted_string(text, pos, l.from) || !read_u32_line(text, pos, l.index) ||
            !read_cmeta_counted_string(text, pos, l.to))
            return false;
        if (!read_line(text, pos, line) || std::sscanf(line.c_str(), "%u %u", &a, &b) != 2) return false;
        l.a = a;
        l.b = b;
        links.push_back(std::move(l));
    }

    if (!read_u32_line(text, pos, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        long long v = 0;
        if (!read_line(text, pos, line) || std::sscanf(line.c_str(), "%lld", &v) != 1) return false;
        values.push_back(int64_t(v));
    }
    return true;  // anything after the fourth section is ignored
}

bool load_atlas_cache(const std::string& base, SpriteAtlas& atlas, bool decode) {
    atlas.width = atlas.height = 0;
    atlas.pixels.clear();
    atlas.texture = 0;
    atlas.reserved = -1;
    atlas.sprite_animations.clear();
    // A pending early decode of this image is used or dropped here, never later.
    uint32_t texture = 0;
    std::optional<DecodedImage> early = take_early_image(base, texture);
    // Whatever fails below leaves no texture behind.
    struct DropTexture {
        uint32_t& texture;
        ~DropTexture() {
            if (texture) glDeleteTextures(1, &texture);
        }
    } drop{texture};

    std::string meta;
    if (!read_asset_text(meta, base + "-cache.cmeta")) return false;
    uint32_t w = 0, h = 0;
    SpriteAnimationLibrary animations;
    std::vector<AtlasCacheGroup> groups;
    std::vector<AtlasCacheLink> links;
    std::vector<int64_t> values;
    if (!parse_atlas_cache_meta(meta, w, h, animations, groups, links, values)) return false;
    atlas.width = w;
    atlas.height = h;
    atlas.sprite_animations = std::move(animations);
    if (!decode) return true;

    DecodedImage image = early ? std::move(*early) : decode_png_rgba(read_atlas_image(base));
    if (!image.ok || image.width != w || image.height != h) return false;
    atlas.pixels = std::move(image.pixels);
    std::swap(atlas.texture, texture);
    return true;
}

void start_atlas_texture_upload() {
    if (!side_context_running() || early_upload.queued || !early_decode.worker.joinable()) return;
    early_upload = {};
    early_upload.queued = true;
    early_upload.ticket = run_on_side_context([] {
        early_decode.worker.join();
        DecodedImage& image = early_upload.image;
        image = std::move(early_decode.image);
        // Right before the driver allocates the texture's memory.
        release_warm_memory();
        if (!image.ok) return;
        uint32_t error = 0;
        early_upload.texture = make_rgba_texture(image.width, image.height, image.pixels.data(), error);
        // Given back at once: the side context's next job (the shadow map)
        // then reuses memory already in use rather than fresh pages.
        if (early_upload.texture) image.pixels.clear();
    });
}

void start_atlas_image_decode(const std::string& base) {
    // A pending upload or decode goes first: an upload owns the decode's
    // worker, and taking the decode joins it.
    uint32_t dropped = 0;
    take_early_image(base, dropped);
    if (dropped) glDeleteTextures(1, &dropped);
    // Registered after the records above exist, so at exit it runs before
    // they are destroyed.
    static const bool ends_at_exit = std::atexit(end_early_decode_at_exit) == 0;
    (void)ends_at_exit;
    early_decode.base = base;
    early_decode.image = {};
    early_decode.worker = start_thread([base] {
        const std::vector<uint8_t> file = read_atlas_image(base);
        uint32_t width = 0, height = 0;
        // A header is not checked yet: a size past any atlas's gets no warm-up.
        if (png_header_size(file, width, height) && uint64_t(width) * height * 4 <= max_warm_texture_bytes)
            start_warming_memory(size_t(width) * height * 4);
        early_decode.image = decode_png_rgba(file);
    });
}

std::string format_atlas_cache_meta(uint32_t width, uint32_t height, const SpriteAnimationLibrary& animations) {
    std::string out = "ASSET_ATLAS_CACHE\n1\n";
    char buf[256];
    std::snprintf(buf, sizeof buf, "%u %u\n%zu\n", width, height, animations.size());
    out += buf;
    for (const auto& [name, anim] : animations) {
        out += std::to_string(name.size()) + "\n" + name + "\n";
        std::snprintf(buf, sizeof buf, "%u %u %u %u\n%zu\n", anim.loop_length, anim.second_word, anim.width,
                      anim.height, anim.frames.size());
        out += buf;
        for (const SpriteFrame& f : anim.frames) {
            std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g %.9g %u %u %u %u %u\n", double(f.uv.u), double(f.uv.v),
                          double(f.uv.w), double(f.uv.h), f.duration, f.trim_x, f.trim_y, f.width, f.height);
            out += buf;
        }
    }
    out += "0\n0\n0\n";
    return out;
}
