// "cursor.cur".
#include "fuzz_target.h"
#include "platform/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fresh image for each input keeps the runs independent.
    CursorImage image;
    parse_cursor_file(fuzz_bytes(data, size), image);
    return 0;
}
