// The texture store: GL textures by integer id. Each id's texture is recorded
// in the fixed view slot id + 9 that draws bind from; pixels go up through a
// pixel-unpack staging buffer with the 256-byte row pitch of the upload
// format, one fence per upload, and finished uploads are retired lazily on
// the next upload. Replaced textures wait in deferred_releases so frames in
// flight can still sample them. Main thread only, after load_graphics_assets.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

struct PendingUpload {
    int32_t texture_id = 0;
    uint64_t fence_value = 0;
    void* fence = nullptr;         // GLsync signalled when the copy has run
    uint32_t staging_buffer = 0;   // GL pixel-unpack buffer
};

struct TextureStore {
    std::map<int32_t, uint32_t> textures;  // id -> GL texture name
    std::map<int32_t, std::pair<uint32_t, uint32_t>> sizes;  // id -> width, height
    std::vector<PendingUpload> pending_uploads;
    uint64_t upload_fence_value = 1;  // the value the next upload signals
};
extern TextureStore texture_store;

// Bytes per staging row: width x 4 rounded up to a multiple of 256.
constexpr uint64_t texture_row_pitch(uint32_t width) { return (uint64_t(width) * 4 + 255) / 256 * 256; }

// Makes sure texture `id` exists at this size (RGBA8) and its view is written.
// A zero side does nothing; another size replaces the texture in the same slot.
void create_texture(uint32_t width, uint32_t height, int32_t id);
// create_texture filled with tightly packed RGBA8 `pixels` (null: left
// undefined) in one step: no staging copy, for a texture written once at load.
// An existing texture of this size is kept and the pixels uploaded into it.
void create_texture_with_pixels(uint32_t width, uint32_t height, int32_t id, const uint8_t* pixels);
// The GL part of create_texture_with_pixels, for any thread with a current
// context: a new RGBA8 texture of one mip level. 0 on failure, with the GL
// error in `error`.
uint32_t make_rgba_texture(uint32_t width, uint32_t height, const uint8_t* pixels, uint32_t& error);
// Gives id a texture made elsewhere (a shared context), as create_texture
// would record its own; an earlier texture of the id is released.
void adopt_texture(int32_t id, uint32_t texture, uint32_t width, uint32_t height);
// Copies width x height RGBA8 pixels (rows tightly packed, first row first)
// into the top-left of texture `id`. Does nothing for null pixels, zero sides,
// an unknown id or pixels larger than the texture. Does not wait.
void upload_texture(const uint8_t* pixels, uint32_t width, uint32_t height, int32_t id);
// Waits for the id's pending uploads, hands the texture to deferred_releases
// and forgets the id.
void release_texture(int32_t id);
void write_texture_srv(int32_t id);
// GL texture name of an id, 0 when it has none.
uint32_t texture_for_id(int32_t id);
