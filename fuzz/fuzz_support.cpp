/*
 * Keeps one temporary file per process and overwrites it with each input.
 */
#include <unistd.h>

#include <cstdio>

#include "fuzz_target.h"

std::string fuzz_temp_file(const uint8_t* data, size_t size, const char* suffix) {
    static std::string path;
    // Only the first call's suffix counts, because the path is then kept.
    if (path.empty()) path = "/tmp/qm-fuzz-" + std::to_string(getpid()) + suffix;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}
