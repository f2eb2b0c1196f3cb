// The byte format games are saved in: a flat run of tagged little-endian
// records, with arrays and objects built from the same records. Writing
// appends to a caller's byte buffer; reading walks a read-only byte string with
// a cursor that never passes its end. Malformed input never stops a reader: a
// truncated record moves the cursor to the end, an unknown type is a bare
// header, a value of the wrong type reads as 0, false or empty.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum SaveValueType : uint32_t {
    save_type_none = 0,  // also every type above 10: a bare header
    save_type_uint = 1,
    save_type_bool = 2,
    save_type_int = 3,
    save_type_int64 = 4,
    save_type_float = 5,
    save_type_double = 6,
    save_type_bytes = 7,
    save_type_array = 8,         // size = element count; the elements follow
    save_type_object_begin = 9,  // members follow up to the end of the same tag
    save_type_object_end = 10,
};

// 12 bytes on disk: tag, type, then the payload size (element count for an
// array, 0 for object begin and end).
struct SaveRecordHeader {
    int32_t tag = 0;
    uint32_t type = save_type_none;
    uint32_t size = 0;
};

constexpr uint32_t save_header_bytes = 12;
// Objects and arrays nest at most this deep; a reader that would go deeper
// stops at the end of the data, so nested begin records cannot exhaust the stack.
constexpr uint32_t save_max_depth = 64;

// Writer. Scalars carry their fixed width as the size word.
void append_save_header(std::string& out, int32_t tag, uint32_t type, uint32_t size);
void append_save_uint(std::string& out, int32_t tag, uint32_t value);
void append_save_bool(std::string& out, int32_t tag, bool value);
void append_save_int(std::string& out, int32_t tag, int32_t value);
void append_save_int64(std::string& out, int32_t tag, int64_t value);
void append_save_float(std::string& out, int32_t tag, float value);
void append_save_double(std::string& out, int32_t tag, double value);
void append_save_bytes(std::string& out, int32_t tag, std::string_view bytes);
// The caller appends exactly `count` element records after it.
void append_save_array(std::string& out, int32_t tag, uint32_t count);
void append_save_object_begin(std::string& out, int32_t tag);
void append_save_object_end(std::string& out, int32_t tag);
// The tag the elements of a plain list of numbers carry.
inline constexpr int32_t plain_list_element_tag = 0;
// An array of `values.size()` double records of plain_list_element_tag.
void append_save_double_list(std::string& out, int32_t tag, const std::vector<double>& values);

struct SaveReader {
    std::string_view data;
    uint64_t cursor = 0;
    uint32_t depth = 0;  // objects and arrays open around the cursor
};

inline uint64_t save_bytes_left(const SaveReader& r) {
    return r.cursor < r.data.size() ? r.data.size() - r.cursor : 0;
}

// Reads the 12 header bytes at the cursor. When they are not all there the
// cursor moves to the end and the header is {0, 0, 0}; a type above 10 reads as 0.
SaveRecordHeader read_save_header(SaveReader& r);
// Payload bytes a header announces: the fixed width of a scalar, the size of a
// byte string, 0 for the aggregate and bare types.
uint64_t save_payload_width(const SaveRecordHeader& h);
// Moves the cursor past the value of a header just read, with the elements of
// an array and the members of an object (up to the end record of its tag).
void skip_save_value(SaveReader& r, const SaveRecordHeader& h);

// Typed reads of a header just read. With the expected type and the whole
// payload present: the value. With the expected type but a cut payload: 0 and
// the cursor at the end. With another type: that type's payload is skipped
// (nothing for an aggregate, whose records then follow) and the value is 0.
bool read_save_bool(SaveReader& r, const SaveRecordHeader& h);
int32_t read_save_int(SaveReader& r, const SaveRecordHeader& h);
uint32_t read_save_uint(SaveReader& r, const SaveRecordHeader& h);
int64_t read_save_int64(SaveReader& r, const SaveRecordHeader& h);
float read_save_float(SaveReader& r, const SaveRecordHeader& h);
double read_save_double(SaveReader& r, const SaveRecordHeader& h);
std::string read_save_bytes(SaveReader& r, const SaveRecordHeader& h);

// A raw 32-bit word, no header. With fewer than 4 bytes left: false, value 0,
// cursor unchanged.
bool read_save_u32(SaveReader& r, uint32_t& value);

// A list of doubles from an array header: element i of any tag; a double
// element is read, any other type is skipped by its width and leaves 0. A
// header that is no array is skipped and the list is left as it was. The list
// never grows beyond what the bytes left can hold (one header per element).
void read_save_double_list(SaveReader& r, const SaveRecordHeader& h, std::vector<double>& out);
// The same for a list of 32-bit floats, widened: an older form some lists had.
void read_save_float_list(SaveReader& r, const SaveRecordHeader& h, std::vector<double>& out);
// How many elements of an announced count can really follow: every element
// needs at least a header. List readers size their lists with it.
uint64_t save_list_capacity(const SaveReader& r, uint32_t count);

// Object reading, the one pattern of every object reader:
//     if (!begin_save_object(r, h, tag)) return;        // skipped, defaults stay
//     SaveRecordHeader m;
//     while (next_save_member(r, tag, m)) switch (m.tag) { ... default: skip_save_value(r, m); }
// begin_save_object checks the begin record and its tag (anything else is
// skipped) and opens a nesting level; next_save_member yields member headers
// until the end record of the tag or the end of the data, and closes the level.
bool begin_save_object(SaveReader& r, const SaveRecordHeader& h, int32_t tag);
bool next_save_member(SaveReader& r, int32_t tag, SaveRecordHeader& member);
