// A language file under "languages/".
#include "fuzz_target.h"
#include "platform/asset_pak.h"
#include "platform/localisation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    asset_source_mode = asset_source_loose;  // read the file from disk, as a loose language file
    std::string path = fuzz_temp_file(data, size, ".json");
    std::string display_name;
    read_language_file(path, "xx-XX", display_name);
    language_tables.clear();
    return 0;
}
