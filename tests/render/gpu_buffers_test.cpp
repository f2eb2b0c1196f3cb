/*
 * Checks the buffer pool and the upload rings against a fake device, so offsets, sizes and waiting
 * releases can be compared without a graphics context. The fixture installs three callbacks and
 * then starts the allocator, which makes its pool buffer through them. The tests work on the
 * shared gpu_pool, gpu_buffer_table, upload_rings and deferred_releases, partly by writing to them
 * directly. Frame numbers are plain arguments, so a test moves time on by passing a later one.
 */
#include "render/gpu_buffers.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/frame_driver.h"

namespace {

// A device that hands out numbered buffers and remembers sizes and copies.
std::map<uint32_t, uint64_t> fake_buffers;
std::vector<std::pair<uint32_t, uint32_t>> fake_copies;
// Numbering starts at 1 because 0 is what a failed creation returns.
uint32_t fake_next = 1;
bool fake_fail = false;

uint32_t fake_create(uint64_t bytes) {
    if (fake_fail) return 0;
    fake_buffers[fake_next] = bytes;
    return fake_next++;
}
// The byte count is dropped; the tests look at which buffer was copied into which.
void fake_copy(uint32_t from, uint32_t to, uint64_t) { fake_copies.emplace_back(from, to); }
void fake_release(uint64_t buffer) { fake_buffers.erase(uint32_t(buffer)); }

class GpuBuffersTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake_buffers.clear();
        fake_copies.clear();
        fake_next = 1;
        fake_fail = false;
        deferred_releases.clear();
        // The device must be in place before the allocator starts, since the pool's buffer is
        // created through it. The queue is emptied first so that tests can count deferred entries
        // from zero.
        gpu_buffer_device = {fake_create, fake_copy, fake_release};
        ASSERT_TRUE(init_gpu_buffer_allocator());
    }
    void TearDown() override {
        // Release what the test left waiting (replaced rings own heap memory).
        for (const DeferredRelease& entry : deferred_releases)
            if (entry.release) entry.release(entry.object);
        deferred_releases.clear();
        gpu_buffer_device = {};
    }
};

TEST_F(GpuBuffersTest, BestFitTakesSmallestRemainderAndRemovesExhaustedRanges) {
    struct Case {
        uint64_t request;
        bool ok;
        uint64_t offset;
        std::vector<GpuRange> left;
    };
    // Free space is 0..99 and 200..249. A request for 40 would leave 60 in the first range and 10
    // in the second, so it lands at 200 and {240, 10} remains. A request for 101 fails although
    // 150 bytes are free in total, because no single range holds it.
    const Case cases[] = {
        {40, true, 200, {{0, 100}, {240, 10}}},
        {50, true, 200, {{0, 100}}},
        {100, true, 0, {{200, 50}}},
        {60, true, 0, {{60, 40}, {200, 50}}},
        {101, false, 0, {{0, 100}, {200, 50}}},
    };
    for (const Case& c : cases) {
        // A successful call changes the list, so each case starts from a fresh one.
        gpu_pool.free_list = {{0, 100}, {200, 50}};
        uint64_t offset = 0;
        EXPECT_EQ(allocate_gpu_range(c.request, offset), c.ok) << c.request;
        if (c.ok) {
            EXPECT_EQ(offset, c.offset) << c.request;
        }
        EXPECT_EQ(gpu_pool.free_list, c.left) << c.request;
    }
    // Equal remainders: the first range in offset order wins.
    gpu_pool.free_list = {{0, 50}, {100, 50}};
    // Starts at 99 so that the 0 expected below must have been written by the call.
    uint64_t offset = 99;
    ASSERT_TRUE(allocate_gpu_range(50, offset));
    EXPECT_EQ(offset, 0u);
    gpu_pool.free_list.clear();
    EXPECT_FALSE(allocate_gpu_range(1, offset));
}

TEST_F(GpuBuffersTest, FreeingCoalescesNeighboursOnBothSides) {
    // The freed bytes 100..199 fill the gap exactly, so three ranges become one of 250.
    gpu_pool.free_list = {{0, 100}, {200, 50}};
    free_gpu_range(100, 100);
    EXPECT_EQ(gpu_pool.free_list, (std::vector<GpuRange>{{0, 250}}));
    // The list is given out of order on purpose: freeing must leave it sorted by offset, or
    // neighbours could not be found for merging.
    gpu_pool.free_list = {{300, 10}, {0, 10}};
    free_gpu_range(20, 5);  // touches neither
    EXPECT_EQ(gpu_pool.free_list, (std::vector<GpuRange>{{0, 10}, {20, 5}, {300, 10}}));
}

TEST_F(GpuBuffersTest, PoolDoublesWithCopyAndDefersTheOldBuffer) {
    uint32_t old_pool = gpu_pool.buffer;
    // The pool starts with 64,000 bytes, so 70,000 cannot fit and the pool is replaced by one of
    // twice the request.
    uint32_t handle = allocate_gpu_buffer(70000, 1);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(gpu_pool.capacity, 140000u);
    EXPECT_EQ(fake_buffers[gpu_pool.buffer], 140000u);
    EXPECT_EQ(gpu_pool.state_tracker, 1u);
    // The untouched 64,000 bytes stay free: first fit of 70,000 had to come
    // after them, and the rest of the new space was coalesced.
    uint64_t offset = 0, size = 0;
    ASSERT_TRUE(lookup_gpu_buffer(handle, offset, size));
    EXPECT_EQ(size, 70000u);
    uint64_t free_total = 0;
    for (const GpuRange& r : gpu_pool.free_list) free_total += r.size;
    EXPECT_EQ(free_total, 70000u);
    // The old free bytes merged with the new space, so the allocation takes the first half and one
    // range of 70,000 follows it.
    EXPECT_EQ(gpu_pool.free_list, (std::vector<GpuRange>{{70000, 70000}}));
    ASSERT_EQ(fake_copies.size(), 1u);
    EXPECT_EQ(fake_copies[0], std::make_pair(old_pool, gpu_pool.buffer));
    ASSERT_EQ(deferred_releases.size(), 1u);
    EXPECT_EQ(deferred_releases[0].object, old_pool);
    EXPECT_EQ(deferred_releases[0].frames_left, 3);

    // A failed growth changes nothing.
    fake_fail = true;
    // The new buffer is refused, so the handle is 0 and the pool keeps its old capacity.
    EXPECT_EQ(allocate_gpu_buffer(1000000, 2), 0u);
    EXPECT_EQ(gpu_pool.capacity, 140000u);
}

TEST_F(GpuBuffersTest, WithoutDeviceNothingIsCreated) {
    // Starting again without callbacks also clears the pool buffer that SetUp made, so later
    // requests report 0 instead of using it.
    gpu_buffer_device = {};
    EXPECT_FALSE(init_gpu_buffer_allocator());
    EXPECT_EQ(gpu_pool.buffer, 0u);
    EXPECT_EQ(allocate_gpu_buffer(100000, 1), 0u);
    AcquiredBuffer a = acquire_gpu_buffer(0, 100000, 1);
    EXPECT_EQ(a.handle, 0u);
    EXPECT_EQ(a.size, 0u);
}

TEST_F(GpuBuffersTest, UploadGrowsTheRingOfItsParity) {
    uint32_t handle = allocate_gpu_buffer(50000, 1);
    UploadSlice slice;
    // Frame 3 is odd, so the slice comes from ring 1 and ring 0 stays untouched.
    ASSERT_TRUE(upload_gpu_buffer(handle, 30000, 3, slice));
    EXPECT_EQ(slice.ring_index, 1);
    EXPECT_EQ(slice.source_offset, 0u);
    EXPECT_EQ(upload_rings[0].used, 0u);
    uint32_t second = allocate_gpu_buffer(40000, 3);
    // With 30,000 bytes already used, 40,000 more make 70,000, and the ring grows to twice that.
    // The new slice starts at offset 0 of the new block; the earlier slice is not carried over, so
    // used is 40,000 and not 70,000.
    ASSERT_TRUE(upload_gpu_buffer(second, 40000, 3, slice));
    EXPECT_EQ(upload_rings[1].capacity, 140000u);
    EXPECT_EQ(slice.source_offset, 0u);
    EXPECT_EQ(slice.cpu_pointer, upload_rings[1].memory);
    EXPECT_EQ(upload_rings[1].used, 40000u);
    EXPECT_EQ(slice.destination_offset, gpu_buffer_table[second].offset);
    EXPECT_EQ(deferred_releases.back().frames_left, 3);

    EXPECT_FALSE(upload_gpu_buffer(handle, 50001, 3, slice));  // larger than its range
    EXPECT_FALSE(upload_gpu_buffer(999, 10, 3, slice));
    EXPECT_TRUE(upload_gpu_buffer(999, 0, 3, slice));          // nothing to copy
    EXPECT_EQ(slice.cpu_pointer, nullptr);
    // Frame 5 has the same parity as frame 3, so it rewinds the same ring.
    reset_upload_ring(5);
    EXPECT_EQ(upload_rings[1].used, 0u);
}

// A process that ends within three frames of a ring growth, before the
// deferred release runs, must not lose the old block: the leak checker of the
// sanitizer build fails the child's exit otherwise.
TEST_F(GpuBuffersTest, ProcessEndingRightAfterARingGrowthLosesNoBlock) {
    // The second upload in the same frame outgrows the ring and leaves its old block waiting. Exit
    // code 2 reports that this state was not reached. The child leaves through std::exit, so
    // TearDown does not run there and cannot hide a lost block.
    EXPECT_EXIT(
        {
            uint32_t handle = allocate_gpu_buffer(50000, 1);
            UploadSlice slice;
            if (!upload_gpu_buffer(handle, 50000, 1, slice) || !upload_gpu_buffer(handle, 50000, 1, slice) ||
                deferred_releases.empty())
                std::exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(GpuBuffersTest, AcquireReusesOnlyRangesIdleForTwoFrames) {
    AcquiredBuffer first = acquire_gpu_buffer(0, 1000, 10);
    ASSERT_NE(first.handle, 0u);
    gpu_buffer_table[first.handle].last_used_frame = 10;

    // Frame 11 is one frame after the last use in 10, so the range may not be overwritten: a new
    // one is handed out and the old one is marked for release.
    AcquiredBuffer next = acquire_gpu_buffer(first.handle, 800, 11);  // used last frame
    EXPECT_NE(next.handle, first.handle);
    EXPECT_TRUE(gpu_buffer_table[first.handle].pending_release);
    EXPECT_EQ(gpu_buffer_table[first.handle].release_frame, 11);

    gpu_buffer_table[next.handle].last_used_frame = 11;
    // Two frames after its last use in 11, the range is idle and large enough, so the same handle
    // returns.
    AcquiredBuffer same = acquire_gpu_buffer(next.handle, 800, 13);
    EXPECT_EQ(same.handle, next.handle);
    EXPECT_EQ(same.size, 800u);

    AcquiredBuffer bigger = acquire_gpu_buffer(next.handle, 5000, 13);  // too small
    EXPECT_NE(bigger.handle, next.handle);

    // A request for zero bytes hands nothing out but still releases the handle passed in.
    AcquiredBuffer none = acquire_gpu_buffer(bigger.handle, 0, 14);
    EXPECT_EQ(none.handle, 0u);
    EXPECT_FALSE(gpu_buffer_table[bigger.handle].in_use);

    AcquiredBuffer unknown = acquire_gpu_buffer(4242, 64, 14);  // logged, then replaced
    EXPECT_NE(unknown.handle, 0u);
    EXPECT_NE(unknown.handle, 4242u);
}

TEST_F(GpuBuffersTest, RetirementWaitsTwoFramesAfterReleaseAndLastUse) {
    uint32_t a = allocate_gpu_buffer(1000, 1);
    uint32_t b = allocate_gpu_buffer(2000, 1);
    gpu_buffer_table[b].last_used_frame = 11;
    release_gpu_buffer(a, 10);
    release_gpu_buffer(b, 10);
    release_gpu_buffer(a, 11);  // a second release keeps the first frame
    EXPECT_EQ(gpu_buffer_table[a].release_frame, 10);

    // The later of release and last use counts. For a that is 10, so it goes in frame 12; b was
    // used in 11, so it stays until 13. Both ranges then merge back into the full 64,000 bytes.
    reset_upload_ring(11);
    EXPECT_EQ(gpu_buffer_table.count(a), 1u);
    reset_upload_ring(12);
    EXPECT_EQ(gpu_buffer_table.count(a), 0u);
    EXPECT_EQ(gpu_buffer_table.count(b), 1u);  // drawn from in frame 11
    reset_upload_ring(13);
    EXPECT_EQ(gpu_buffer_table.count(b), 0u);
    EXPECT_EQ(gpu_pool.free_list, (std::vector<GpuRange>{{0, 64000}}));

    // Frame numbers wrap at 32 bits; distances still hold.
    uint32_t c = allocate_gpu_buffer(10, 1);
    // The frame after INT32_MAX is INT32_MIN, a distance of 1, so the range stays; one frame later
    // the distance is 2 and it goes. A plain comparison of the two numbers would get this wrong.
    release_gpu_buffer(c, INT32_MAX);
    reset_upload_ring(INT32_MIN);
    EXPECT_EQ(gpu_buffer_table.count(c), 1u);
    reset_upload_ring(INT32_MIN + 1);
    EXPECT_EQ(gpu_buffer_table.count(c), 0u);
}

}  // namespace
