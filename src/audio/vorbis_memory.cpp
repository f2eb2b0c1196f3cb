#include "audio/vorbis_memory.h"

#include <climits>

#include <stb_vorbis.h>

namespace {

// The game's streams need a few hundred KiB (codebooks, windows, and the
// decode scratch that open reserves up front); 32 MiB is far past any of them
// and bounds what a damaged header can make us reserve.
constexpr size_t first_block_bytes = size_t(256) << 10;
constexpr size_t max_block_bytes = size_t(32) << 20;

}  // namespace

stb_vorbis* open_vorbis_in_memory(const uint8_t* data, size_t size, std::vector<char>& memory) {
    if (!data || size == 0 || size > size_t(INT_MAX)) return nullptr;
    for (size_t bytes = first_block_bytes; bytes <= max_block_bytes; bytes *= 2) {
        memory.assign(bytes, 0);
        stb_vorbis_alloc block{memory.data(), int(memory.size())};
        int error = 0;
        stb_vorbis* decoder = stb_vorbis_open_memory(data, int(size), &error, &block);
        if (decoder) return decoder;
        if (error != VORBIS_outofmem) return nullptr;
    }
    return nullptr;
}
