/*
 * Writes values as tagged records at the end of a string and walks them back with a SaveReader
 * cursor. Writers put down a 12-byte header and then the payload of a scalar or byte string; an
 * array or object is only headers, with its elements or members appended by the caller in between
 * or after. A reading caller takes a header first, then passes it to the typed read, list read,
 * object call or skip that consumes the value, leaving the cursor at the next record. Lengths are
 * checked against the bytes left before anything is copied, and the reader's depth bounds the
 * nesting.
 */
#include "progression/save_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Records are little-endian on disk and copied as they lie in memory.
static_assert(std::endian::native == std::endian::little, "the save stream assumes a little-endian host");

// Copies the object's bytes as they are, so T must be a plain scalar without padding. A uint32_t
// of 1 adds 01 00 00 00.
template <typename T>
static void append_raw(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

void append_save_header(std::string& out, int32_t tag, uint32_t type, uint32_t size) {
    append_raw(out, tag);
    append_raw(out, type);
    append_raw(out, size);
}

template <typename T>
static void append_scalar(std::string& out, int32_t tag, uint32_t type, T value) {
    // A double record takes 20 bytes: 12 of header with size 8, then the value. Readers take a
    // scalar's width from its type and ignore this size word.
    append_save_header(out, tag, type, sizeof(T));
    append_raw(out, value);
}

void append_save_uint(std::string& out, int32_t tag, uint32_t value) { append_scalar(out, tag, save_type_uint, value); }
void append_save_bool(std::string& out, int32_t tag, bool value) {
    // The cast fixes the payload at one byte, because append_scalar derives the width from the
    // argument's type.
    append_scalar(out, tag, save_type_bool, uint8_t(value ? 1 : 0));
}
void append_save_int(std::string& out, int32_t tag, int32_t value) { append_scalar(out, tag, save_type_int, value); }
void append_save_int64(std::string& out, int32_t tag, int64_t value) {
    append_scalar(out, tag, save_type_int64, value);
}
void append_save_float(std::string& out, int32_t tag, float value) { append_scalar(out, tag, save_type_float, value); }
void append_save_double(std::string& out, int32_t tag, double value) {
    append_scalar(out, tag, save_type_double, value);
}

void append_save_bytes(std::string& out, int32_t tag, std::string_view bytes) {
    // The size word has 32 bits, so the string must be shorter than 4 GiB for the length to match
    // the bytes appended.
    append_save_header(out, tag, save_type_bytes, uint32_t(bytes.size()));
    out.append(bytes);
}

// The count is in elements, not bytes. Too high a count makes a reader take the records after the
// array for elements.
void append_save_array(std::string& out, int32_t tag, uint32_t count) {
    append_save_header(out, tag, save_type_array, count);
}
void append_save_object_begin(std::string& out, int32_t tag) { append_save_header(out, tag, save_type_object_begin, 0); }
// The tag must repeat that of the begin record, since readers match both type and tag to find the
// end.
void append_save_object_end(std::string& out, int32_t tag) { append_save_header(out, tag, save_type_object_end, 0); }

void append_save_double_list(std::string& out, int32_t tag, const std::vector<double>& values) {
    append_save_array(out, tag, uint32_t(values.size()));
    for (double v : values) append_save_double(out, plain_list_element_tag, v);
}

// Does no bounds check: the caller must have made sure that sizeof(T) bytes are left. memcpy is
// used because the cursor can stand at an unaligned address.
template <typename T>
static T take_raw(SaveReader& r) {
    T value;
    std::memcpy(&value, r.data.data() + r.cursor, sizeof(T));
    r.cursor += sizeof(T);
    return value;
}

static void move_to_end(SaveReader& r) { r.cursor = r.data.size(); }

SaveRecordHeader read_save_header(SaveReader& r) {
    // Moving to the end guarantees progress: with 5 stray bytes left, a loop that runs while bytes
    // remain would otherwise meet them again forever.
    if (save_bytes_left(r) < save_header_bytes) {
        move_to_end(r);
        return {};
    }
    SaveRecordHeader h;
    h.tag = take_raw<int32_t>(r);
    h.type = take_raw<uint32_t>(r);
    h.size = take_raw<uint32_t>(r);
    // Turning an unknown type into none also makes its size irrelevant: type 11 with size 500
    // advances the cursor by the 12 header bytes only.
    if (h.type > save_type_object_end) h.type = save_type_none;
    return h;
}

uint64_t save_payload_width(const SaveRecordHeader& h) {
    switch (h.type) {
    case save_type_uint:
    case save_type_int:
    case save_type_float: return 4;
    case save_type_bool: return 1;
    case save_type_int64:
    case save_type_double: return 8;
    case save_type_bytes: return h.size;
    default: return 0;
    }
}

static void skip_payload(SaveReader& r, const SaveRecordHeader& h) {
    // Clamped so that a false size cannot carry the cursor past the end: a byte string of size 100
    // with 30 bytes left moves it by 30.
    r.cursor += std::min(save_payload_width(h), save_bytes_left(r));
}

// Opens one nesting level; at the limit the rest of the data is given up.
static bool enter_level(SaveReader& r) {
    // A refusal leaves depth as it was, so the caller must not pair it with leave_level.
    if (r.depth >= save_max_depth) {
        move_to_end(r);
        return false;
    }
    ++r.depth;
    return true;
}

static void leave_level(SaveReader& r) {
    // Without the test an unmatched call would wrap the unsigned depth to its maximum, and
    // enter_level would refuse every later level.
    if (r.depth > 0) --r.depth;
}

// Recurses for nested values. Each array or object on the way holds one level, so save_max_depth
// bounds the recursion too.
void skip_save_value(SaveReader& r, const SaveRecordHeader& h) {
    if (h.type == save_type_array) {
        if (!enter_level(r)) return;
        // A header cut by the end of the data moves the cursor there, which ends the loop.
        for (uint32_t i = 0; i < h.size && save_bytes_left(r) > 0; ++i) skip_save_value(r, read_save_header(r));
        leave_level(r);
    } else if (h.type == save_type_object_begin) {
        if (!enter_level(r)) return;
        while (save_bytes_left(r) > 0) {
            SaveRecordHeader member = read_save_header(r);
            // A nested object of the same tag is consumed whole by the recursive call, so its end
            // record is not mistaken for this one. An end record of another tag is passed over as
            // a bare header.
            if (member.type == save_type_object_end && member.tag == h.tag) break;
            skip_save_value(r, member);
        }
        leave_level(r);
    } else {
        skip_payload(r, h);
    }
}

// The typed rule shared by every scalar read.
template <typename T>
static T read_scalar(SaveReader& r, const SaveRecordHeader& h, uint32_t type) {
    // The stored type decides how far to move, not the wanted one: an int64 record read as an int
    // skips 8 bytes and gives 0.
    if (h.type != type) {
        skip_payload(r, h);
        return T{};
    }
    if (save_bytes_left(r) < sizeof(T)) {
        move_to_end(r);
        return T{};
    }
    return take_raw<T>(r);
}

// Read as a byte and compared, because copying a byte other than 0 or 1 straight into a bool would
// be undefined.
bool read_save_bool(SaveReader& r, const SaveRecordHeader& h) { return read_scalar<uint8_t>(r, h, save_type_bool) != 0; }
int32_t read_save_int(SaveReader& r, const SaveRecordHeader& h) { return read_scalar<int32_t>(r, h, save_type_int); }
uint32_t read_save_uint(SaveReader& r, const SaveRecordHeader& h) { return read_scalar<uint32_t>(r, h, save_type_uint); }
int64_t read_save_int64(SaveReader& r, const SaveRecordHeader& h) { return read_scalar<int64_t>(r, h, save_type_int64); }
float read_save_float(SaveReader& r, const SaveRecordHeader& h) { return read_scalar<float>(r, h, save_type_float); }
double read_save_double(SaveReader& r, const SaveRecordHeader& h) { return read_scalar<double>(r, h, save_type_double); }

std::string read_save_bytes(SaveReader& r, const SaveRecordHeader& h) {
    if (h.type != save_type_bytes) {
        skip_payload(r, h);
        return {};
    }
    // Checked beforehand because substr would quietly return a shortened string when the payload
    // is cut.
    if (save_bytes_left(r) < h.size) {
        move_to_end(r);
        return {};
    }
    std::string out(r.data.substr(r.cursor, h.size));
    r.cursor += h.size;
    return out;
}

bool read_save_u32(SaveReader& r, uint32_t& value) {
    value = 0;
    if (save_bytes_left(r) < 4) return false;
    value = take_raw<uint32_t>(r);
    return true;
}

// With 30 bytes left and a count of 1000 the result is 2, so a corrupt count cannot cause a huge
// allocation.
uint64_t save_list_capacity(const SaveReader& r, uint32_t count) {
    return std::min<uint64_t>(count, save_bytes_left(r) / save_header_bytes);
}

// A list of numbers read element by element with `read` (any element tag).
template <typename Read>
static void read_number_list(SaveReader& r, const SaveRecordHeader& h, std::vector<double>& out, Read read) {
    if (h.type != save_type_array) {
        skip_save_value(r, h);
        return;
    }
    // Replaces the earlier contents with zeros, which stay wherever no value is read. The capacity
    // counts headers only and can be too high: with 40 bytes left and 5 doubles announced it is 3,
    // yet two 20-byte records use up the data and the third entry stays 0.
    out.assign(save_list_capacity(r, h.size), 0.0);
    for (double& value : out) {
        if (save_bytes_left(r) == 0) break;
        value = read(r, read_save_header(r));
    }
    // The elements that could not fit would begin with a header cut by the end.
    if (out.size() < h.size) move_to_end(r);
}

void read_save_double_list(SaveReader& r, const SaveRecordHeader& h, std::vector<double>& out) {
    read_number_list(r, h, out, read_save_double);
}

void read_save_float_list(SaveReader& r, const SaveRecordHeader& h, std::vector<double>& out) {
    // A double element in such a list is skipped by its 8 bytes and leaves 0.
    read_number_list(r, h, out, [](SaveReader& reader, const SaveRecordHeader& element) {
        return double(read_save_float(reader, element));
    });
}

// After true, the caller must run next_save_member until it returns false, or the level stays
// open. False can also mean that the nesting limit was hit, with the cursor at the end.
bool begin_save_object(SaveReader& r, const SaveRecordHeader& h, int32_t tag) {
    if (h.type != save_type_object_begin || h.tag != tag) {
        skip_save_value(r, h);
        return false;
    }
    return enter_level(r);
}

bool next_save_member(SaveReader& r, int32_t tag, SaveRecordHeader& member) {
    // The caller must consume each member's value before the next call, or its payload would be
    // read as a header. An end record of another tag is handed out as a member, for the caller to
    // skip.
    if (save_bytes_left(r) > 0) {
        member = read_save_header(r);
        if (member.type != save_type_object_end || member.tag != tag) return true;
    }
    leave_level(r);
    return false;
}
