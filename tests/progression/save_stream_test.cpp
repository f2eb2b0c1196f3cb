/*
 * Checks the tagged record format of the game save from both sides: exact bytes from the append
 * functions, and the readers' behaviour on well-formed, mistyped, cut and deeply nested input.
 * Each record starts with a 12-byte header of tag, type and size, and a SaveReader walks over the
 * bytes with a cursor and a nesting depth. The caller reads a header first and then passes it to
 * the function that consumes the value, so most cases check where the cursor ends as well as the
 * value. Bad input never throws here: it yields zero or empty values and leaves the cursor within
 * the data.
 */
#include "progression/save_stream.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes a bare header with no value behind it, so a test can combine tags, types and sizes that
// the typed append functions would not produce.
std::string header(int32_t tag, uint32_t type, uint32_t size) {
    std::string out;
    append_save_header(out, tag, type, size);
    return out;
}

// One complete record of 16 bytes: a 12-byte header of type 3 and size 4, then the value. The
// cursor sums below count on this.
std::string int_record(int32_t tag, int32_t value) {
    std::string out;
    append_save_int(out, tag, value);
    return out;
}

// A small object reader written the way every reader of the game save is:
// each member read as an int, listed as "tag=value;".
std::string read_int_members(SaveReader& r, int32_t tag) {
    // begin_save_object returns false for a wrong tag and has then already moved past the object.
    // After that, next_save_member hands out one header at a time, and its value must be consumed
    // before the next call or the cursor would stand in the middle of a record.
    std::string seen;
    if (!begin_save_object(r, read_save_header(r), tag)) return "skipped";
    SaveRecordHeader m;
    while (next_save_member(r, tag, m)) seen += std::to_string(m.tag) + "=" + std::to_string(read_save_int(r, m)) + ";";
    return seen;
}

std::string describe(const SaveRecordHeader& h) {
    return std::to_string(h.tag) + "/" + std::to_string(h.type) + "/" + std::to_string(h.size);
}

// Nested begin records of one tag, optionally closed again, then an int record.
std::string nested_objects(int levels, bool closed) {
    // A closed level takes 24 bytes, a begin and an end header of 12 each. The record with tag 99
    // is a marker: reading it next proves that a skip stopped exactly behind the objects.
    std::string out;
    for (int i = 0; i < levels; ++i) append_save_object_begin(out, 1);
    if (closed) {
        for (int i = 0; i < levels; ++i) append_save_object_end(out, 1);
    }
    return out + int_record(99, 5);
}

// One input, the reading to perform on it, and the text and cursor position that must result.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::function<std::string(SaveReader&)> read;
    std::string expected;
    uint64_t expected_cursor;  // UINT64_MAX: the end of the bytes
};

constexpr uint64_t at_end = UINT64_MAX;

}  // namespace

TEST(SaveStream, ReadRules) {
    // An array header with count 3, then elements tagged 0. The middle one is a float, which a
    // reader of doubles takes as 0 while still passing over its 4 bytes, so -3.25 is read
    // correctly after it.
    std::string doubles;
    append_save_array(doubles, 7, 3);
    append_save_double(doubles, 0, 1.5);
    append_save_float(doubles, 0, 2.5f);
    append_save_double(doubles, 0, -3.25);
    auto read_list = [](SaveReader& r) {
        // Four nines tell the outcomes apart: a list that was read replaces them all, and a record
        // that is no array leaves them as they were.
        std::vector<double> list = {9, 9, 9, 9};
        read_save_double_list(r, read_save_header(r), list);
        std::string out;
        for (double v : list) out += std::to_string(v) + " ";
        return out;
    };
    // Reading one more header after the skip shows where the skip landed. "0/0/0" means that no
    // whole header was left.
    auto skip_then_header = [](SaveReader& r) {
        skip_save_value(r, read_save_header(r));
        return describe(read_save_header(r));
    };

    // The size field of an array (type 8) counts elements, not bytes, and types 9 and 10 open and
    // close an object. Cursor sums are written as headers plus values: skipping the nested tag-3
    // objects passes 6 headers and 2 ints, 80 bytes, and the next header brings it to 92. In the
    // cut list, 30 bytes after the array header have room for two 12-byte element headers, so two
    // entries result; with the huge count, 22 bytes have room for one.
    const ReadCase cases[] = {
        {"stream ends inside a header", header(5, 3, 4).substr(0, 7),
         [](SaveReader& r) { return describe(read_save_header(r)); }, "0/0/0", at_end},
        {"bool written as an int reads false, then the next record",
         header(1, 9, 0) + int_record(4, 1) + int_record(5, 42) + header(1, 10, 0),
         [](SaveReader& r) {
             std::string out;
             if (!begin_save_object(r, read_save_header(r), 1)) return std::string("skipped");
             SaveRecordHeader m;
             while (next_save_member(r, 1, m)) {
                 // The stored int is 1, yet it reads as false because the type does not match. Its
                 // 4 bytes are still passed, so 42 follows correctly.
                 if (m.tag == 4) out += read_save_bool(r, m) ? "true;" : "false;";
                 else out += std::to_string(read_save_int(r, m)) + ";";
             }
             return out;
         },
         "false;42;", at_end},
        {"a scalar that arrives as an array: 0, its elements become members",
         header(1, 9, 0) + header(5, 8, 2) + int_record(6, 7) + int_record(7, 8) + header(1, 10, 0),
         [](SaveReader& r) { return read_int_members(r, 1); }, "5=0;6=7;7=8;", at_end},
        {"skip of an object holding an object of the same tag stops at the outer end",
         header(3, 9, 0) + header(3, 9, 0) + int_record(1, 1) + header(3, 10, 0) + int_record(2, 2) +
             header(3, 10, 0) + int_record(8, 9),
         skip_then_header, "8/3/4", 6 * 12 + 2 * 4 + 12},
        {"skip of an object passes end records of other tags as bare headers",
         header(3, 9, 0) + header(4, 10, 0) + header(3, 10, 0) + int_record(8, 9), skip_then_header, "8/3/4",
         4 * 12},
        {"a type above 10 is a bare header", header(5, 12, 4) + "abcd",
         [](SaveReader& r) { return describe(read_save_header(r)); }, "5/0/4", 12},
        {"an empty byte string consumes only its header", header(5, 7, 0) + int_record(6, 1),
         [](SaveReader& r) { return "[" + read_save_bytes(r, read_save_header(r)) + "]"; }, "[]", 12},
        {"a byte string running past the end reads empty", header(5, 7, 10) + "abc",
         [](SaveReader& r) { return "[" + read_save_bytes(r, read_save_header(r)) + "]"; }, "[]", at_end},
        {"a cut scalar reads 0", header(5, 3, 4) + "ab",
         [](SaveReader& r) { return std::to_string(read_save_int(r, read_save_header(r))); }, "0", at_end},
        {"a mistyped scalar skips its own width", header(5, 4, 8) + std::string(8, 'x') + int_record(6, 3),
         [](SaveReader& r) { return std::to_string(read_save_int(r, read_save_header(r))); }, "0", 20},
        {"a mistyped byte string skips its size", header(5, 7, 3) + "abc",
         [](SaveReader& r) { return std::to_string(read_save_int(r, read_save_header(r))); }, "0", 15},
        {"a double list with a float element", doubles, read_list, "1.500000 0.000000 -3.250000 ", at_end},
        {"a double list whose data ends early: only what the bytes can hold", doubles.substr(0, 12 + 20 + 10), read_list,
         "1.500000 0.000000 ", at_end},
        {"a list count far above the data is not allocated", header(7, 8, 0xFFFFFFFF) + doubles.substr(12, 20) + "xy",
         read_list, "1.500000 ", at_end},
        {"a double list that is no array is skipped and left alone", int_record(7, 1) + int_record(8, 2), read_list,
         "9.000000 9.000000 9.000000 9.000000 ", 16},
        {"read_save_u32 with 3 bytes left fails and stays",
         std::string("abc"),
         [](SaveReader& r) {
             // Starting from 77 shows that a failed read sets the value to 0 and does not leave it
             // unchanged.
             uint32_t v = 77;
             bool ok = read_save_u32(r, v);
             return std::string(ok ? "ok " : "failed ") + std::to_string(v);
         },
         "failed 0", 0},
        {"an object of the wrong tag is skipped whole", header(2, 9, 0) + int_record(1, 1) + header(2, 10, 0),
         [](SaveReader& r) { return read_int_members(r, 1); }, "skipped", at_end},
        {"an object without its end record stops at the end of the data", header(1, 9, 0) + int_record(1, 4),
         [](SaveReader& r) { return read_int_members(r, 1); }, "1=4;", at_end},
        {"an array's elements are skipped with it", header(4, 8, 2) + int_record(0, 1) + header(0, 9, 0) +
             int_record(0, 2) + header(0, 10, 0) + int_record(8, 9),
         skip_then_header, "8/3/4", 5 * 12 + 2 * 4 + 12},
        {"64 nested objects are skipped whole", nested_objects(64, true), skip_then_header, "99/3/4", 64 * 24 + 12},
        {"a 65th nesting level gives up at the end", nested_objects(65, true), skip_then_header, "0/0/0", at_end},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaveReader r{c.bytes};
        EXPECT_EQ(c.read(r), c.expected);
        // at_end is replaced by the real length here, so cases need not count their bytes.
        EXPECT_EQ(r.cursor, c.expected_cursor == at_end ? c.bytes.size() : c.expected_cursor);
        // However wrong the sizes in the data are, the cursor may never pass the end.
        EXPECT_LE(r.cursor, c.bytes.size());
    }
}

TEST(SaveStream, DeepNestingNeitherRecursesNorReadsOn) {
    // 200,000 open objects: a reader without a depth limit would need more
    // than the 8 MB of a thread's stack.
    std::string deep = nested_objects(200000, false);
    SaveReader r{deep};
    // None of the objects is closed, so the skip can only finish by giving up. It moves the cursor
    // to the end, which stops any caller's loop from taking the remaining headers for members.
    skip_save_value(r, read_save_header(r));
    EXPECT_EQ(r.cursor, deep.size());
    EXPECT_EQ(r.depth, 0u);

    // The object readers give up at the same depth and unwind cleanly.
    std::function<int(SaveReader&)> read_nested = [&](SaveReader& rr) {
        // Returns the deepest level reached. The outermost object counts as 1, and a refused
        // object gives 0, which the maximum in the caller ignores.
        if (!begin_save_object(rr, read_save_header(rr), 1)) return 0;
        int deepest = int(rr.depth);
        SaveRecordHeader m;
        while (next_save_member(rr, 1, m)) {
            if (m.type == save_type_object_begin) {
                rr.cursor -= save_header_bytes;  // let the nested reader take its own header
                deepest = std::max(deepest, read_nested(rr));
            } else {
                // Other members have to be consumed as well, or the next header would be read from
                // inside a value.
                skip_save_value(rr, m);
            }
        }
        return deepest;
    };
    std::string ok = nested_objects(64, true);
    SaveReader fine{ok};
    // Exactly 64 levels are allowed, and the marker behind them is still readable.
    EXPECT_EQ(read_nested(fine), 64);
    EXPECT_EQ(describe(read_save_header(fine)), "99/3/4");
    EXPECT_EQ(fine.depth, 0u);
    std::string too_deep = nested_objects(65, true);
    SaveReader limited{too_deep};
    // The 65th object is refused and the cursor goes to the end. Each outer loop then finds no
    // more members and returns, which brings depth back to 0 without any end record being read.
    EXPECT_EQ(read_nested(limited), 64);
    EXPECT_EQ(limited.cursor, too_deep.size());
    EXPECT_EQ(limited.depth, 0u);
}

TEST(SaveStream, WriterLayoutAndRoundTrip) {
    std::string tag24;
    append_save_double(tag24, 24, 1.0);
    // Little-endian fields: tag 24 is 0x18, type 6, size 8, then the eight bytes of 1.0. The
    // length 20 is given explicitly because the text would otherwise end at its first zero byte.
    EXPECT_EQ(tag24, std::string("\x18\0\0\0\x06\0\0\0\x08\0\0\0\0\0\0\0\0\0\xF0\x3F", 20));

    std::string bool_record;
    append_save_bool(bool_record, -2, true);
    // A negative tag is stored in two's complement, so -2 becomes FE FF FF FF. A bool takes one
    // byte, which makes the record 13 bytes long with no padding.
    EXPECT_EQ(bool_record, std::string("\xFE\xFF\xFF\xFF\x02\0\0\0\x01\0\0\0\x01", 13));

    std::string out;
    append_save_object_begin(out, 1);
    append_save_uint(out, 1, 0xDEADBEEF);
    append_save_bool(out, 2, false);
    append_save_int(out, 3, -7);
    // The values are chosen to show lost bits or signs: this one does not fit in 32 bits, and
    // 0xDEADBEEF would be negative as a signed int.
    append_save_int64(out, 4, -(int64_t(1) << 40));
    append_save_float(out, 5, 0.25f);
    append_save_double(out, 6, -1e300);
    append_save_bytes(out, 7, "h\xC3\xA9llo");
    append_save_double_list(out, 8, {1, 2, 3});
    append_save_double_list(out, 9, {});
    append_save_object_end(out, 1);

    SaveReader r{out};
    ASSERT_TRUE(begin_save_object(r, read_save_header(r), 1));
    SaveRecordHeader m;
    std::vector<int32_t> seen;
    // The 5 has to disappear, since reading an array of no elements must empty the list.
    std::vector<double> list, empty = {5};
    while (next_save_member(r, 1, m)) {
        seen.push_back(m.tag);
        switch (m.tag) {
        case 1: EXPECT_EQ(read_save_uint(r, m), 0xDEADBEEFu); break;
        case 2: EXPECT_FALSE(read_save_bool(r, m)); break;
        case 3: EXPECT_EQ(read_save_int(r, m), -7); break;
        case 4: EXPECT_EQ(read_save_int64(r, m), -(int64_t(1) << 40)); break;
        case 5: EXPECT_EQ(read_save_float(r, m), 0.25f); break;
        case 6: EXPECT_EQ(read_save_double(r, m), -1e300); break;
        case 7: EXPECT_EQ(read_save_bytes(r, m), "h\xC3\xA9llo"); break;
        case 8: read_save_double_list(r, m, list); break;
        case 9: read_save_double_list(r, m, empty); break;
        // An unexpected tag is still skipped, so the following members stay readable and the tag
        // shows up in seen.
        default: skip_save_value(r, m);
        }
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(list, (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(empty.empty());
    // The loop has also consumed the object's end record, so nothing is left over.
    EXPECT_EQ(r.cursor, out.size());
    EXPECT_EQ(r.depth, 0u);
}
