// The checksummed revision reader over a save folder that the input fills:
// one or two files, their names picked from a set of revision, non-revision
// and edge names, their contents from the input, optionally beside a dangling
// link. The read must return the payload of the newest intact revision, the
// one at the highest number ranking as the oldest.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>

#include "fuzz_target.h"
#include "progression/revision_store.h"

namespace {

namespace fs = std::filesystem;

void check(bool ok) {
    if (!ok) std::abort();
}

constexpr const char* base_name = "save0.gamesave";
constexpr const char* names[8] = {
    "save0.gamesave",       "save0-T1.gamesave",    "save0-T18446744073709551615.gamesave",
    "save0-T007.gamesave",  "save0-T1700000000000.gamesave", "save0.gamesave.revtmp-Ab12Cd",
    "Save0-T3.gamesave",    "save0-T18446744073709551614.gamesave",
};

const fs::path& folder() {
    static const fs::path path = fs::temp_directory_path() / ("qm-fuzz-revisions-" + std::to_string(getpid()));
    return path;
}

void put(const fs::path& path, std::string_view bytes) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

uint64_t rank(uint64_t n) { return n == std::numeric_limits<uint64_t>::max() ? 0 : n + 1; }

}  // namespace

// Input: a flags byte (bit 0: a second file; bits 1-3 and 4-6: the two names;
// bit 7: a dangling link too), two bytes giving the first file's length, then
// the first file's bytes and the second's.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes = fuzz_bytes(data, size);
    if (bytes.size() < 3) return 0;
    const uint8_t flags = uint8_t(bytes[0]);
    const size_t first_length = std::min<size_t>(uint8_t(bytes[1]) | size_t(uint8_t(bytes[2])) << 8, bytes.size() - 3);
    const std::string_view first = bytes.substr(3, first_length), second = bytes.substr(3 + first_length);

    std::error_code error;
    fs::remove_all(folder(), error);
    fs::create_directories(folder(), error);
    struct File {
        const char* name;
        std::string_view content;
    };
    std::vector<File> files = {{names[(flags >> 1) & 7], first}};
    if ((flags & 1) && ((flags >> 4) & 7) != ((flags >> 1) & 7)) files.push_back({names[(flags >> 4) & 7], second});
    for (const File& f : files) put(folder() / f.name, f.content);
    if (flags & 0x80) fs::create_symlink(folder() / "nowhere", folder() / "dangling", error);

    // The newest intact revision, worked out file by file.
    std::optional<std::string> expected;
    uint64_t best = 0;
    for (const File& f : files) {
        uint64_t n = 0;
        std::string payload;
        if (!parse_revision_number(n, f.name, base_name) || !checksummed_payload(f.content, payload)) continue;
        if (!expected || rank(n) > best) {
            expected = payload;
            best = rank(n);
        }
    }

    std::string out = "stale";
    const bool found = read_newest_revision(out, base_name, {folder().string()});
    check(found == expected.has_value());
    check(found ? out == *expected : out.empty());
    return 0;
}
