// "Settings.txt", read at start-up from the save folder.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz_target.h"
#include "platform/files/files.h"
#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A settings file of this process's own: inside the application-data
    // folder ctest gives the target (under the build folder), or in /tmp
    // when run by hand without one.
    static bool ready = [] {
        const char* given = std::getenv("APPDATA");
        const std::string root = given && *given ? given : "/tmp";
        setenv("APPDATA", (root + "/qm-fuzz-settings-" + std::to_string(getpid())).c_str(), 1);
        return true;
    }();
    (void)ready;
    static std::string path = settings_file_path();
    write_whole_file(path, data, size);
    reset_settings_for_tests();
    register_settings_keys();
    load_settings();
    return 0;
}
