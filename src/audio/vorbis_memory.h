// Opening an Ogg Vorbis decoder inside a block of memory that the caller owns.
//
// Left to its own allocator, stb_vorbis loses an allocation on some damaged
// streams (found by fuzzing the sound loader). Given a block of its own it
// never calls malloc, so whatever state a damaged stream leaves the decoder
// in, dropping the block frees everything. The block must outlive the
// decoder; stb_vorbis_close is still called first, and frees nothing.
//
// The decoder also trusts the lengths in a stream's comment header, so those
// are checked against the packet before the decoder sees the stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct stb_vorbis;

// Opens a decoder on data[0..size) working in `memory`, which it sizes to what
// the stream's setup needs (grown step by step up to a cap well above any
// real stream). Returns nullptr for a stream that does not open, one whose
// comment header claims more than its packet holds, or one too large for an
// int length; `memory` may then hold anything.
stb_vorbis* open_vorbis_in_memory(const uint8_t* data, size_t size, std::vector<char>& memory);
