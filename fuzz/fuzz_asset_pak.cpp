// The asset archive: open, then read every listed entry.
#include <string>

#include "fuzz_target.h"
#include "platform/asset_pak.h"

// Entries are read one after another into the same string, and the closing call runs even after a
// failed open, so no archive outlives its input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz_temp_file(data, size, ".pak");
    if (open_asset_pak(path)) {
        std::string bytes;
        std::vector<std::string> names;
        list_pak_files("", "", names);
        for (const std::string& name : names) read_pak_file(name, bytes);
    }
    close_asset_paks();
    return 0;
}
