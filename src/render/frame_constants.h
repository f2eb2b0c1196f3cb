// Byte layout of the per-frame constant image that the renderer uploads for
// its shaders, and little helpers to write into it. Matrices are 16 floats,
// row after row; everything is little-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "platform/math.h"

constexpr size_t frame_constants_size = 59136;
using FrameConstantBytes = std::span<uint8_t, frame_constants_size>;

namespace frame_constant_offset {
constexpr size_t view_projection = 0;            // transpose(V) x transpose(P)
constexpr size_t inverse_view = 64;              // inverse of transpose(V)
constexpr size_t inverse_projection = 128;       // inverse of transpose(P)
constexpr size_t inverse_view_projection = 192;  // inverse of the matrix at 0
constexpr size_t projection = 256;               // transpose(P)
constexpr size_t view = 320;                     // transpose(V)
constexpr size_t identity = 384;
constexpr size_t screen_projection = 448;        // transpose(S)
constexpr size_t zeroed_block = 58944;           // 16 bytes cleared every frame
constexpr size_t battle_time = 58972;            // f32
constexpr size_t window_width = 58976;           // u32
constexpr size_t window_height = 58980;          // u32
constexpr size_t visible_width = 58984;          // i32, truncated
constexpr size_t visible_height = 58988;         // i32, truncated
constexpr size_t trial_effect_flag = 58992;      // u32
constexpr size_t trial_screen_effect = 58996;    // f32
}  // namespace frame_constant_offset

template <typename T>
inline void write_frame_constant(FrameConstantBytes bytes, size_t offset, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

template <typename T>
inline T read_frame_constant(FrameConstantBytes bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}
