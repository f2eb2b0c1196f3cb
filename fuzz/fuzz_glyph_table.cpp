// A glyph table ("msdfatlas-*.csv"). Its faults are fatal errors, which the
// target turns into an exception so one input cannot end the run.
#include "fuzz_target.h"
#include "platform/fatal_error.h"
#include "platform/message_box.h"
#include "render/fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        set_message_sink([](const std::string&, const std::string&) {});
        set_fatal_exit_hook(throw_fatal_error_stop);
        return true;
    }();
    (void)ready;
    GlyphMap glyphs;
    try {
        parse_font_atlas_csv(glyphs, fuzz_bytes(data, size), 512, 512, 0);
    } catch (const FatalErrorStop&) {
    }
    return 0;
}
