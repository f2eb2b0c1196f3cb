#define STB_VORBIS_HEADER_ONLY
#include "audio/vorbis_memory.h"

#include <climits>
#include <cstring>

#include <stb_vorbis.h>

namespace {

// The game's streams need a few hundred KiB (codebooks, windows, and the
// decode scratch that open reserves up front); 32 MiB is far past any of them
// and bounds what a damaged header can make us reserve.
constexpr size_t first_block_bytes = size_t(256) << 10;
constexpr size_t max_block_bytes = size_t(32) << 20;

// Reads the second packet of the stream (the comment header) the way the
// decoder will: the first page carries only the identification packet, and
// the comment packet starts on the next page and runs over page boundaries
// until a lacing value below 255. False when the pages do not hold it.
bool read_comment_packet(const uint8_t* data, size_t size, std::vector<uint8_t>& packet) {
    size_t pos = 0;
    bool first_page = true;
    while (pos + 27 <= size) {
        if (std::memcmp(data + pos, "OggS", 4) != 0) return false;
        const size_t segments = data[pos + 26];
        const uint8_t* lacing = data + pos + 27;
        size_t body = pos + 27 + segments;
        if (body > size) return false;
        size_t body_end = body;
        for (size_t i = 0; i < segments; ++i) body_end += lacing[i];
        if (body_end > size) return false;
        if (!first_page) {
            for (size_t i = 0; i < segments; ++i) {
                packet.insert(packet.end(), data + body, data + body + lacing[i]);
                body += lacing[i];
                if (lacing[i] < 255) return true;
            }
        }
        first_page = false;
        pos = body_end;
    }
    return false;
}

uint32_t read_le32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The decoder trusts the comment header's counts: a negative length makes it
// write before the vendor string, and a comment count it cannot allocate
// makes its clean-up read through a null list. Every length must fit in what
// is left of the packet, and every comment needs at least its 4-byte length.
bool comment_header_is_sound(const uint8_t* data, size_t size) {
    std::vector<uint8_t> packet;
    if (!read_comment_packet(data, size, packet)) return false;
    size_t at = 7;  // type byte 3 and "vorbis", which the decoder checks itself
    auto take_length = [&](uint32_t& out) {
        if (at + 4 > packet.size()) return false;
        out = read_le32(packet, at);
        at += 4;
        return out <= packet.size() - at;
    };
    uint32_t vendor_length = 0, count = 0;
    if (!take_length(vendor_length)) return false;
    at += vendor_length;
    if (!take_length(count) || count > (packet.size() - at) / 4) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!take_length(length)) return false;
        at += length;
    }
    return true;
}

}  // namespace

stb_vorbis* open_vorbis_in_memory(const uint8_t* data, size_t size, std::vector<char>& memory) {
    if (!data || size == 0 || size > size_t(INT_MAX)) return nullptr;
    if (!comment_header_is_sound(data, size)) return nullptr;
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
