#include "platform/warm_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <list>

#include "platform/large_buffers.h"

namespace {

struct WarmBlock {
    std::thread worker;
    uint8_t* bytes = nullptr;
};

// Blocks may be started from several threads, each with a worker of its own.
struct WarmMemory {
    std::mutex lock;
    std::list<WarmBlock> blocks;  // a list: workers hold references to their block
    ~WarmMemory() {
        for (WarmBlock& block : blocks)
            if (block.worker.joinable()) block.worker.join();
    }
};
WarmMemory warm;

}  // namespace

void start_warming_memory(size_t bytes) {
    if (bytes == 0) return;
    std::lock_guard<std::mutex> hold(warm.lock);
    WarmBlock& block = warm.blocks.emplace_back();
    block.worker = std::thread([&bytes_out = block.bytes, bytes] {
        uint8_t* touched = allocate_large_buffer(bytes);
        // Written, not just read: reading maps the shared zero page.
        if (touched) std::memset(touched, 0, bytes);
        bytes_out = touched;
    });
}

void release_warm_memory() {
    std::lock_guard<std::mutex> hold(warm.lock);
    for (WarmBlock& block : warm.blocks) {
        if (block.worker.joinable()) block.worker.join();
        std::free(block.bytes);
    }
    warm.blocks.clear();
}
