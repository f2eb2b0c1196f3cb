// An Ogg Vorbis sound, loaded and validated as the sound table does.
//
// The decoder's implementation is compiled into this target, where it takes
// the place of the shared library's copy, so that the sanitizers also watch
// the decoder's own reads and writes.
#include <stb_vorbis.h>

#include "audio/sound_table.h"
#include "fuzz_target.h"
#include "platform/asset_pak.h"
#include "platform/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        set_message_sink([](const std::string&, const std::string&) {});
        asset_source_mode = asset_source_loose;  // loose files
        return true;
    }();
    (void)ready;
    std::string path = fuzz_temp_file(data, size, ".ogg");
    load_sound(path);
    reset_sound_table();
    return 0;
}
