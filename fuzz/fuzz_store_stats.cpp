// "store_stats.json", the statistics and unlocked achievements read when the
// store layer starts.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz_target.h"
#include "platform/files.h"
#include "platform/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        setenv("APPDATA", ("/tmp/qm-fuzz-store-stats-" + std::to_string(getpid())).c_str(), 1);
        return path_join(app_data_dir_utf8(), "store_stats.json");
    }();
    write_whole_file(path, data, size);
    reset_store_for_tests();
    init_steam();
    run_store_callbacks();
    return 0;
}
