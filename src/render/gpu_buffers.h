// The GPU buffer allocator: one growable pool buffer carved into ranges by a
// best-fit free list, ranges known to their user by a 32-bit handle, and two
// CPU-side upload rings (one per frame parity) from which the frame's data is
// copied into the pool. Released ranges return to the free list only once
// neither of the last two frames can be reading them. Main thread only.
//
// The device work (creating buffers, the pool-to-pool copy when the pool grows)
// goes through gpu_buffer_device; with no device installed every creation
// fails, so the bookkeeping can be exercised without a GL context.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

struct GpuBufferDevice {
    // Creates a device buffer of `bytes`; 0 on failure.
    uint32_t (*create_buffer)(uint64_t bytes) = nullptr;
    // Copies `bytes` from the start of one device buffer to the start of another.
    void (*copy_buffer)(uint32_t from, uint32_t to, uint64_t bytes) = nullptr;
    // Releases a device buffer (reached through deferred_releases).
    void (*release_buffer)(uint64_t buffer) = nullptr;
};
// Null members mean "no device".
extern GpuBufferDevice gpu_buffer_device;

struct GpuRange {
    uint64_t offset = 0;
    uint64_t size = 0;
    bool operator==(const GpuRange&) const = default;
};

// The pool's state as far as copies are concerned: 0 just created, 1 it is a
// copy destination (after growth), 2 it is in its resting (drawable) state.
struct GpuPool {
    uint32_t buffer = 0;  // 0: none
    uint32_t state_tracker = 0;
    uint64_t capacity = 0;
    std::vector<GpuRange> free_list;  // sorted by offset, coalesced
};

struct GpuAllocation {
    bool in_use = false;
    uint64_t offset = 0;
    uint64_t size = 0;
    bool pending_release = false;
    int32_t release_frame = -1;
    int32_t last_used_frame = -1;  // the user writes it each frame it draws from the range
};

// Upload memory is plain mapped CPU memory here; GL copies it into the pool
// with glBufferSubData when the frame is recorded.
struct UploadRing {
    uint8_t* memory = nullptr;
    uint64_t capacity = 0;
    uint64_t used = 0;
};

struct AcquiredBuffer {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t handle = 0;
};

struct UploadSlice {
    uint8_t* cpu_pointer = nullptr;
    uint64_t size = 0;
    uint64_t destination_offset = 0;  // in the pool
    uint64_t source_offset = 0;       // in the ring
    int32_t ring_index = 0;
};

extern GpuPool gpu_pool;
extern std::unordered_map<uint32_t, GpuAllocation> gpu_buffer_table;
extern uint32_t next_gpu_handle;
extern UploadRing upload_rings[2];

constexpr uint64_t initial_gpu_buffer_size = 64000;

// Fresh pool (64,000 bytes) and rings (64,000 bytes each), empty table, next
// handle 1. False when a buffer could not be made.
bool init_gpu_buffer_allocator();

// Sets capacity and the single free range; false (and no buffer) without a device.
bool create_gpu_buffer(uint64_t size, GpuPool& pool);
bool create_upload_buffer(uint64_t size, UploadRing& ring);

// Best fit: the smallest range that holds the request, the first on a tie.
bool allocate_gpu_range(uint64_t size, uint64_t& offset);
void free_gpu_range(uint64_t offset, uint64_t size);

// 0 on failure. Grows the pool by doubling (with a copy of the old contents)
// when no free range fits.
uint32_t allocate_gpu_buffer(uint64_t size, int32_t frame);
void release_gpu_buffer(uint32_t handle, int32_t frame);
bool lookup_gpu_buffer(uint32_t handle, uint64_t& offset, uint64_t& size);
bool upload_gpu_buffer(uint32_t handle, uint64_t size, int32_t frame, UploadSlice& slice);
// Once per frame before drawing: empties this frame's ring and retires
// releases at least two frames old that were not used in the last two frames.
void reset_upload_ring(int32_t frame);
// The sprite batch's per-frame call with last frame's handle.
AcquiredBuffer acquire_gpu_buffer(uint32_t handle, uint64_t size, int32_t frame);
