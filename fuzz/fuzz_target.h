// Shared by the fuzz targets: each feeds libFuzzer's bytes to one reader
// through the same entry the game uses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline std::string_view fuzz_bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Writes the bytes to a private temporary file and returns its path, for
// readers that take a path. The file is rewritten on every call.
std::string fuzz_temp_file(const uint8_t* data, size_t size, const char* suffix);
