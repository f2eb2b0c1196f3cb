/*
 * Hands out ranges of one pool buffer under integer handles and stages their bytes in CPU memory.
 * Allocation cuts a range from the free list and records it in gpu_buffer_table; release only
 * marks the record, and reset_upload_ring later returns the range. That call must therefore come
 * once a frame, before the frame's uploads. When the pool or a ring is too small, a larger one
 * takes its place and the old memory is given up through deferred_releases, because earlier frames
 * may still read it.
 */
#include "render/gpu_buffers.h"

#include <algorithm>
#include <cstdlib>

#include "platform/debug_log.h"
#include "platform/frame_driver.h"

GpuBufferDevice gpu_buffer_device;
GpuPool gpu_pool;
std::unordered_map<uint32_t, GpuAllocation> gpu_buffer_table(8);
uint32_t next_gpu_handle = 1;
UploadRing upload_rings[2];

namespace {

bool have_device() { return gpu_buffer_device.create_buffer != nullptr; }

void defer_buffer_release(uint32_t buffer) {
    if (buffer) deferred_releases.push_back({3, gpu_buffer_device.release_buffer, buffer});
}

// Ring blocks given up when a ring grows wait here for the frames in flight;
// the deferred release frees them. A process that ends before that (within
// three frames of a growth, without the renderer's shutdown) frees them with
// this list instead of losing them.
struct RetiredRingBlocks {
    std::vector<void*> blocks;
    ~RetiredRingBlocks() {
        for (void* block : blocks) std::free(block);
        blocks.clear();
    }
} retired_ring_blocks;

// Frees a block only while the list holds it, so it is never freed twice.
void free_ring_memory(uint64_t memory) {
    std::vector<void*>& blocks = retired_ring_blocks.blocks;
    auto it = std::find(blocks.begin(), blocks.end(), reinterpret_cast<void*>(memory));
    if (it == blocks.end()) return;
    std::free(*it);
    blocks.erase(it);
}

void retire_ring_memory(uint8_t* memory) {
    retired_ring_blocks.blocks.push_back(memory);
    deferred_releases.push_back({3, free_ring_memory, reinterpret_cast<uint64_t>(memory)});
}

// Frames are the low 32 bits of frame_counter; distances survive the wrap.
int32_t frame_distance(int32_t now, int32_t then) { return int32_t(uint32_t(now) - uint32_t(then)); }

}  // namespace

bool create_gpu_buffer(uint64_t size, GpuPool& pool) {
    pool.capacity = size;
    pool.buffer = 0;
    pool.state_tracker = 0;
    pool.free_list.clear();
    // With no device the free list stays empty, so allocate_gpu_range finds nothing to hand out.
    if (!have_device()) return false;
    pool.free_list.push_back({0, size});
    pool.buffer = gpu_buffer_device.create_buffer(size);
    return pool.buffer != 0;
}

// Overwrites ring.memory without freeing it, so the caller must first have freed or retired the
// old block.
bool create_upload_buffer(uint64_t size, UploadRing& ring) {
    ring.capacity = size;
    ring.used = 0;
    ring.memory = nullptr;
    if (!have_device()) return false;
    // malloc(0) may return null, which would look like a failure, so an empty ring still gets one
    // byte.
    ring.memory = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    return ring.memory != nullptr;
}

bool init_gpu_buffer_allocator() {
    gpu_pool = {};
    gpu_buffer_table.clear();
    next_gpu_handle = 1;
    bool ok = true;
    for (UploadRing& ring : upload_rings) {
        std::free(ring.memory);
        // The call stands before "&& ok" so that the second ring is still made when the first one
        // failed.
        ok = create_upload_buffer(initial_gpu_buffer_size, ring) && ok;
    }
    return create_gpu_buffer(initial_gpu_buffer_size, gpu_pool) && ok;
}

bool allocate_gpu_range(uint64_t size, uint64_t& offset) {
    std::vector<GpuRange>& list = gpu_pool.free_list;
    size_t best = list.size();
    // With free sizes 100, 50 and 50, a request for 50 takes the second range: the strict
    // comparison keeps the first of equals. best == list.size() means nothing fits yet.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].size >= size && (best == list.size() || list[i].size < list[best].size)) best = i;
    if (best == list.size()) return false;
    offset = list[best].offset;
    list[best].offset += size;
    list[best].size -= size;
    if (list[best].size == 0) list.erase(list.begin() + std::ptrdiff_t(best));
    return true;
}

// The range must not overlap one that is already free. Sorting puts it beside its neighbours so
// that touching ranges can be joined: freeing 100..200 between 0..100 and 200..250 leaves the
// single range 0..250.
void free_gpu_range(uint64_t offset, uint64_t size) {
    std::vector<GpuRange>& list = gpu_pool.free_list;
    list.push_back({offset, size});
    std::sort(list.begin(), list.end(), [](const GpuRange& a, const GpuRange& b) { return a.offset < b.offset; });
    size_t i = 0;
    while (i + 1 < list.size()) {
        // After a merge i stays put, because the enlarged range may also touch the next one.
        if (list[i].offset + list[i].size == list[i + 1].offset) {
            list[i].size += list[i + 1].size;
            list.erase(list.begin() + std::ptrdiff_t(i + 1));
        } else {
            ++i;
        }
    }
}

uint32_t allocate_gpu_buffer(uint64_t size, int32_t /*frame*/) {
    uint64_t offset = 0;
    if (!allocate_gpu_range(size, offset)) {
        uint64_t old_capacity = gpu_pool.capacity;
        // Doubling the larger of the two makes the added part alone big enough: a 64000 pool asked
        // for 100000 becomes 200000, which adds 136000.
        uint64_t new_capacity = 2 * std::max(old_capacity, size);
        GpuPool grown;
        if (!create_gpu_buffer(new_capacity, grown)) return 0;
        if (gpu_pool.buffer && gpu_buffer_device.copy_buffer)
            gpu_buffer_device.copy_buffer(gpu_pool.buffer, grown.buffer, old_capacity);
        // Earlier draws may still read the old buffer, so it is queued for release. Existing
        // handles stay valid because the copy keeps each range at its offset.
        defer_buffer_release(gpu_pool.buffer);
        gpu_pool.buffer = grown.buffer;
        gpu_pool.state_tracker = 1;
        gpu_pool.capacity = new_capacity;
        // Only the added tail is new free space. It joins a free range that ended at the old
        // capacity.
        free_gpu_range(old_capacity, new_capacity - old_capacity);
        if (!allocate_gpu_range(size, offset)) return 0;
    }
    uint32_t handle = next_gpu_handle++;
    if (next_gpu_handle == 0) next_gpu_handle = 1;  // 0 never names an allocation
    gpu_buffer_table[handle] = {true, offset, size, false, -1, -1};
    return handle;
}

void release_gpu_buffer(uint32_t handle, int32_t frame) {
    auto it = gpu_buffer_table.find(handle);
    // A second release of the same handle stops here, so release_frame keeps the first frame and
    // the range is returned once.
    if (it == gpu_buffer_table.end() || !it->second.in_use) return;
    it->second.in_use = false;
    it->second.pending_release = true;
    it->second.release_frame = frame;
}

bool lookup_gpu_buffer(uint32_t handle, uint64_t& offset, uint64_t& size) {
    if (handle == 0 || !gpu_pool.buffer) return false;
    auto it = gpu_buffer_table.find(handle);
    if (it == gpu_buffer_table.end() || !it->second.in_use) return false;
    offset = it->second.offset;
    size = it->second.size;
    return true;
}

bool upload_gpu_buffer(uint32_t handle, uint64_t size, int32_t frame, UploadSlice& slice) {
    slice = {};
    if (size == 0) return true;
    auto it = gpu_buffer_table.find(handle);
    if (it == gpu_buffer_table.end() || !it->second.in_use || it->second.size < size) return false;
    int32_t ring_index = int32_t(uint32_t(frame) % 2);
    UploadRing& ring = upload_rings[ring_index];
    if (ring.used + size > ring.capacity) {
        // The new ring starts empty, since slices already handed out this frame point into the old
        // block. That block is retired, not freed, to keep those pointers usable.
        uint64_t needed = 2 * (ring.used + size);
        if (ring.memory) retire_ring_memory(ring.memory);
        ring = {};
        if (!create_upload_buffer(needed, ring)) return false;
    }
    uint64_t offset = 0, allocated = 0;
    if (!lookup_gpu_buffer(handle, offset, allocated)) return false;
    slice = {ring.memory + ring.used, size, offset, ring.used, ring_index};
    ring.used += size;
    return true;
}

void reset_upload_ring(int32_t frame) {
    upload_rings[uint32_t(frame) % 2].used = 0;
    for (auto it = gpu_buffer_table.begin(); it != gpu_buffer_table.end();) {
        const GpuAllocation& a = it->second;
        // A range released in frame 10 and last used in frame 9 or 10 is returned in frame 12. A
        // last_used_frame of -1 means it was never drawn from, so only the release age counts.
        bool retire = a.pending_release && frame_distance(frame, a.release_frame) >= 2 &&
                      (a.last_used_frame < 0 || frame_distance(frame, a.last_used_frame) >= 2);
        if (retire) {
            free_gpu_range(a.offset, a.size);
            it = gpu_buffer_table.erase(it);
        } else {
            ++it;
        }
    }
}

AcquiredBuffer acquire_gpu_buffer(uint32_t handle, uint64_t size, int32_t frame) {
    auto fresh = [&]() -> AcquiredBuffer {
        if (size == 0) return {};
        uint32_t h = allocate_gpu_buffer(size, frame);
        if (h == 0) return {};
        // The offset is looked up again by handle, because allocate_gpu_buffer returns only the
        // handle.
        return {gpu_pool.buffer ? gpu_buffer_table[h].offset : 0, size, h};
    };
    if (handle == 0) return fresh();
    auto it = gpu_buffer_table.find(handle);
    if (it == gpu_buffer_table.end() || !it->second.in_use) {
        log_debug_line("Error 8923GH23: Unknown handle (Should not happen)");
        return fresh();
    }
    GpuAllocation& a = it->second;
    if (size == 0) {
        release_gpu_buffer(handle, frame);
        return {};
    }
    // Writing into a range that one of the last two frames drew from could change what they show.
    // A range used in frame 9 is thus released in frame 10 and replaced, even when it is large
    // enough.
    if (a.size >= size && (a.last_used_frame < 0 || frame_distance(frame, a.last_used_frame) >= 2))
        return {gpu_pool.buffer ? a.offset : 0, size, handle};
    release_gpu_buffer(handle, frame);
    return fresh();
}
