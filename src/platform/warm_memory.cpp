#include "platform/warm_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/large_buffers.h"
#include "platform/program_threads.h"

namespace {

// Started on one thread and released on another (the decode's worker, the
// renderer's side context), hence the lock.
struct WarmMemory {
    std::mutex lock;
    std::thread worker;
    uint8_t* block = nullptr;  // written by the worker, read after joining it
    void release() {
        if (worker.joinable()) worker.join();
        std::free(block);
        block = nullptr;
    }
    // At exit, when a failure came before the allocation it was for.
    ~WarmMemory() { release(); }
};
WarmMemory warm;

}  // namespace

void start_warming_memory(size_t bytes) {
    std::lock_guard<std::mutex> hold(warm.lock);
    if (bytes == 0 || warm.worker.joinable() || warm.block) return;
    warm.worker = start_thread([bytes] {
        uint8_t* block = allocate_large_buffer(bytes);
        // Written, not just read: reading maps the shared zero page.
        if (block) std::memset(block, 0, bytes);
        warm.block = block;
    });
}

void release_warm_memory() {
    std::lock_guard<std::mutex> hold(warm.lock);
    warm.release();
}
