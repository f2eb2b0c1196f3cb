// The save stream: whole-stream walks with the object readers, the skip and
// every typed read (matching and mismatched types), then the raw word reads.
#include <cstdlib>
#include <vector>

#include "fuzz_target.h"
#include "progression/save_stream.h"

namespace {

// Aborts, which libFuzzer records as a failing input.
void check(bool ok) {
    if (!ok) std::abort();
}

void read_value(SaveReader& r, const SaveRecordHeader& h);

void read_object(SaveReader& r, const SaveRecordHeader& h) {
    uint32_t depth = r.depth;
    if (begin_save_object(r, h, h.tag)) {
        SaveRecordHeader member;
        while (next_save_member(r, h.tag, member)) read_value(r, member);
    }
    // Whether the object was entered or refused, the depth must come back to its old value, or the
    // values after it would count as nested too deep or too shallow.
    check(r.depth == depth);
}

void read_value(SaveReader& r, const SaveRecordHeader& h) {
    // Taken before the read moves the cursor, as the bound on what that read may return.
    uint64_t left = save_bytes_left(r);
    if (h.type == save_type_object_begin) {
        read_object(r, h);
    } else if (h.type == save_type_array && (h.tag & 1)) {
        std::vector<double> list;
        read_save_double_list(r, h, list);
        // Each element must be backed by at least one header's worth of bytes, so a short input
        // cannot yield a huge list.
        check(list.size() <= left / save_header_bytes);
    } else {
        // The tag picks the reader, so matching and mismatched types both occur.
        switch (uint32_t(h.tag) % 8) {
        case 0: read_save_bool(r, h); break;
        case 1: read_save_int(r, h); break;
        case 2: read_save_uint(r, h); break;
        case 3: read_save_int64(r, h); break;
        case 4: read_save_float(r, h); break;
        case 5: read_save_double(r, h); break;
        case 6: check(read_save_bytes(r, h).size() <= left); break;
        default: skip_save_value(r, h);
        }
    }
    check(r.cursor <= r.data.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes = fuzz_bytes(data, size);

    SaveReader walk{bytes};
    while (save_bytes_left(walk) > 0) read_value(walk, read_save_header(walk));
    // The values must use up the stream exactly and leave no object open.
    check(walk.cursor == size && walk.depth == 0);

    SaveReader skip{bytes};
    while (save_bytes_left(skip) > 0) {
        uint64_t before = skip.cursor;
        skip_save_value(skip, read_save_header(skip));
        // Each skip must move forward, whatever the header says, or this loop would never end.
        check(skip.cursor > before && skip.cursor <= size && skip.depth == 0);
    }

    SaveReader words{bytes};
    uint32_t word = 0;
    while (read_save_u32(words, word)) {
    }
    // The reads stop only when less than one word is left: 10 bytes give two words and leave 2.
    check(save_bytes_left(words) < 4);
    return 0;
}
