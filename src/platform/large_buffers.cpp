#include "platform/large_buffers.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {
constexpr size_t huge_page_bytes = size_t(2) << 20;
}

uint8_t* allocate_large_buffer(size_t bytes) {
    if (bytes < huge_page_bytes) return static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
    // Whole, aligned huge pages: aligned_alloc wants the size a multiple of
    // the alignment, and a partial page at either end would stay small.
    const size_t rounded = (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
    if (rounded < bytes) return nullptr;
    void* memory = std::aligned_alloc(huge_page_bytes, rounded);
    if (!memory) return nullptr;
    // Only advice: without huge pages the buffer works the same, page by page.
    madvise(memory, rounded, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(memory);
}
