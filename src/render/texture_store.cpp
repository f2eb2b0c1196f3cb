/*
 * Keeps GL textures by integer id, fills them and retires them without stalling the frame. An
 * upload copies pixels into a fresh staging buffer, has GL copy that into the texture, and queues
 * a fence with the buffer in pending_uploads. Later uploads poll those fences and free what has
 * finished, while a release blocks on the fences of its own id. The maps textures and sizes are
 * written and erased together, and the view slot is rewritten when an id gains a texture.
 */
#include "render/texture_store.h"

#include <epoxy/gl.h>

#include <cstring>

#include "platform/fatal_error.h"
#include "platform/frame_driver.h"
#include "render/renderer.h"

TextureStore texture_store;

namespace {

void delete_texture(uint64_t texture) {
    GLuint name = GLuint(texture);
    glDeleteTextures(1, &name);
}

// Polls with a zero timeout, so an unfinished upload just stays in the list for a later call.
bool upload_finished(const PendingUpload& u) {
    if (!u.fence) return true;
    GLenum r = glClientWaitSync(static_cast<GLsync>(u.fence), 0, 0);
    return r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED;
}

void wait_for_upload(const PendingUpload& u) {
    if (!u.fence) return;
    for (;;) {
        // The flush bit submits the fence itself; without it the wait could go on forever. Each
        // try lasts up to one second, and a timeout simply loops.
        GLenum r = glClientWaitSync(static_cast<GLsync>(u.fence), GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        if (r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED) return;
        if (r == GL_WAIT_FAILED) fatal_error(int32_t(glGetError()), "0192839223");
    }
}

void retire_upload(PendingUpload& u) {
    if (u.fence) glDeleteSync(static_cast<GLsync>(u.fence));
    if (u.staging_buffer) glDeleteBuffers(1, &u.staging_buffer);
    u = {};
}

// Removal moves the last entry into the gap; that entry is examined next.
template <typename Pred>
void retire_where(Pred pred, bool wait) {
    std::vector<PendingUpload>& list = texture_store.pending_uploads;
    for (size_t i = 0; i < list.size();) {
        if (!pred(list[i])) {
            ++i;
            continue;
        }
        if (wait) wait_for_upload(list[i]);
        retire_upload(list[i]);
        // Order is lost, which is harmless because entries are picked by predicate, not by
        // position.
        list[i] = list.back();
        list.pop_back();
    }
}

}  // namespace

uint32_t texture_for_id(int32_t id) {
    auto it = texture_store.textures.find(id);
    return it == texture_store.textures.end() ? 0 : it->second;
}

void write_texture_srv(int32_t id) {
    uint32_t slot = uint32_t(id) + first_texture_view_slot;
    // The slot keeps a texture name, not a link to the id, so it must be rewritten whenever the
    // id's texture changes.
    if (slot < shader_view_slot_count) shader_view_heap[slot] = texture_for_id(id);
}

void create_texture(uint32_t width, uint32_t height, int32_t id) { create_texture_with_pixels(width, height, id, nullptr); }

void create_texture_with_pixels(uint32_t width, uint32_t height, int32_t id, const uint8_t* pixels) {
    if (width == 0 || height == 0) return;
    auto size = texture_store.sizes.find(id);
    if (texture_store.textures.count(id)) {
        if (size != texture_store.sizes.end() && size->second == std::make_pair(width, height)) {
            // With null pixels this returns at once, so the existing texture keeps its contents.
            upload_texture(pixels, width, height, id);
            return;
        }
        release_texture(id);
    }
    uint32_t error = 0;
    const uint32_t texture = make_rgba_texture(width, height, pixels, error);
    if (!texture) fatal_error(int32_t(error), "ZC92381H");
    adopt_texture(id, texture, width, height);
}

uint32_t make_rgba_texture(uint32_t width, uint32_t height, const uint8_t* pixels, uint32_t& error) {
    // Drains older errors so that the one read after glTexImage2D belongs to this texture.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);  // one mip level
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    error = glGetError();
    glBindTexture(GL_TEXTURE_2D, 0);
    if (texture == 0 || error != GL_NO_ERROR) {
        if (texture) glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

void adopt_texture(int32_t id, uint32_t texture, uint32_t width, uint32_t height) {
    // Must come before the map is overwritten, or the old texture's name would be lost and never
    // deleted.
    if (texture_store.textures.count(id)) release_texture(id);
    texture_store.textures[id] = texture;
    texture_store.sizes[id] = {width, height};
    write_texture_srv(id);
}

void upload_texture(const uint8_t* pixels, uint32_t width, uint32_t height, int32_t id) {
    if (!pixels || width == 0 || height == 0) return;
    // Runs ahead of the id and size checks, so even an upload that is then refused frees finished
    // staging buffers.
    retire_where(upload_finished, false);
    auto it = texture_store.textures.find(id);
    if (it == texture_store.textures.end()) return;
    auto [tex_w, tex_h] = texture_store.sizes[id];
    if (tex_w < width || tex_h < height) return;

    // A width of 100 gives 400 bytes of pixels in a 512-byte row; the copy below skips the 112
    // bytes of padding.
    uint64_t pitch = texture_row_pitch(width);
    uint64_t bytes = uint64_t(height) * pitch;
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint staging = 0;
    glGenBuffers(1, &staging);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, staging);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
    if (GLenum e = glGetError(); staging == 0 || e != GL_NO_ERROR) {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        fatal_error(int32_t(e), "1029X8309");
    }
    auto* mapped = static_cast<uint8_t*>(
        glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    if (!mapped) {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        fatal_error(int32_t(glGetError()), "Z1201PL12");
    }
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(mapped + row * pitch, pixels + uint64_t(row) * width * 4, size_t(width) * 4);
    glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);

    glBindTexture(GL_TEXTURE_2D, it->second);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row length counts pixels: a 512-byte pitch is 128. It is reset afterwards because other
    // texture calls expect tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch / 4));
    // With an unpack buffer bound, the null pointer means offset 0 in that buffer.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Left bound, it would make make_rgba_texture's pixel pointer be read as a buffer offset.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) fatal_error(int32_t(e), "23X984");

    // Placed after the copy command, so its signal means the staging buffer is no longer being
    // read.
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) fatal_error(int32_t(glGetError()), "X1M2890XGB");
    uint64_t value = texture_store.upload_fence_value++;
    texture_store.pending_uploads.push_back({id, value, fence, staging});
}

void release_texture(int32_t id) {
    retire_where([id](const PendingUpload& u) { return u.texture_id == id; }, true);
    auto it = texture_store.textures.find(id);
    if (it == texture_store.textures.end()) return;
    // Deletion is queued rather than done here; the id is forgotten at once and can be given a new
    // texture.
    if (it->second) deferred_releases.push_back({3, delete_texture, it->second});
    texture_store.textures.erase(it);
    texture_store.sizes.erase(id);
}
