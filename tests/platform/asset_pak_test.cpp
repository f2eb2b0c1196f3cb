/*
 * Exercises the asset archive code on real files: opening and checking archives, reading and
 * listing their entries, mixing them with loose files, and the fatal stop when the game's archive
 * cannot be used. Most tests write an image into a private temporary folder that is also the
 * working folder, open it, then look at the reads and at the shared archive list, index and source
 * mode. Damaged images come from a writer that checks nothing, well-formed ones mostly from the
 * library's own builder. That shared state outlives a test, so the fixture resets it before and
 * after each one.
 */
#include "platform/asset_pak.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <thread>
#include <vector>

#include "platform/fatal_error.h"
#include "platform/files/app_data.h"
#include "platform/files/files.h"
#include "platform/log.h"
#include "platform/message_box.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace fs = std::filesystem;

// Largest single operator new request while armed: shows that a declared count
// or name length the file cannot hold is refused before it is allocated.
static std::atomic<bool> watch_allocations{false};
// Reset it before arming the watch, since it only ever grows. While armed it covers the whole
// process, not just the calling thread.
static std::atomic<size_t> largest_allocation{0};
// Replaces the global operator for the whole test program, so it must stay outside any namespace.
// The default array form forwards here, which means buffers made with new[] are counted too.
void* operator new(size_t n) {
    // The size is noted before the memory is asked for, so a huge request counts even when it
    // fails.
    if (watch_allocations.load(std::memory_order_relaxed) && n > largest_allocation.load())
        largest_allocation.store(n);
    // malloc(0) may return null, which would look like a lack of memory; asking for one byte
    // avoids that.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the replaced new comes from malloc, so both the plain and the sized delete have to
// hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// Appends the lowest byte first whatever the machine's own order: 0x11223344 becomes 44 33 22 11.
void put_u32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char(uint8_t(v >> (8 * i))));
}
// The low half goes first, so the eight bytes as a whole are also lowest first.
void put_u64(std::string& s, uint64_t v) {
    put_u32(s, uint32_t(v));
    put_u32(s, uint32_t(v >> 32));
}
// Overwrites four bytes in place without growing the string, so at + 4 must not exceed its size.
void set_u32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(uint8_t(v >> (8 * i)));
}

struct RawEntry {
    uint64_t size;
    // Counted from the end of the 16-byte header, not from the start of the file: offset 51 is
    // byte 67.
    uint64_t offset;
    std::string name;
    uint32_t name_length;  // as written; may differ from name.size()
};

// Lays out an archive exactly as told, with no checks, so tests can craft bad ones.
std::string raw_pak(const std::vector<RawEntry>& entries, const std::string& data, uint32_t count) {
    std::string s;
    put_u32(s, pak_magic);
    put_u32(s, pak_version);
    // These eight bytes bring the header to 16; the list that follows starts at byte 16 with its
    // tag.
    put_u64(s, 0x1122334455667788ull);
    put_u32(s, pak_list_tag);
    // Written as the caller gives it, so it can disagree with the number of entries that follow.
    put_u32(s, count);
    // Each entry takes 20 bytes and its name. With the 8 bytes of tag and count, that gives the
    // list end from which the tests work out their offsets by hand.
    for (const RawEntry& e : entries) {
        put_u64(s, e.size);
        put_u64(s, e.offset);
        put_u32(s, e.name_length);
        s += e.name;
    }
    return s + data;
}

// Two entries "a" (3 bytes) and "bb" (2 bytes); list end = 8 + 21 + 22 = 51.
std::vector<RawEntry> good_entries() { return {{3, 51, "a", 1}, {2, 54, "bb", 2}}; }
// Five bytes, exactly what the two good entries cover: "xyz" at 51 to 53 and "pq" at 54 to 55.
const std::string good_data = "xyzpq";

// Makes its folder the working folder for as long as it lives, so tests can use bare names such as
// "one.pak". The working folder belongs to the whole process, so two of these should be nested,
// not interleaved.
struct TempDir {
    fs::path path;
    fs::path old_cwd;
    TempDir() {
        static int counter = 0;
        // The process number keeps test programs running side by side apart, and the counter keeps
        // the folders within one program apart.
        path = fs::temp_directory_path() /
               ("qm_pak_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(path);
        old_cwd = fs::current_path();
        fs::current_path(path);
    }
    ~TempDir() {
        // Step out before deleting, so that the process is not left in a folder that no longer
        // exists.
        fs::current_path(old_cwd);
        fs::remove_all(path);
    }
    std::string write(const std::string& name, const std::string& bytes) const {
        fs::path p = path / name;
        fs::create_directories(p.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the path is returned. A file already there is replaced.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
};

// The folder is a member, so it exists before SetUp and goes only after TearDown; the archives in
// it are therefore closed before their files are removed.
class AssetPakTest : public ::testing::Test {
protected:
    void SetUp() override {
        close_asset_paks();
        asset_source_mode = asset_source_archive;
    }
    void TearDown() override {
        close_asset_paks();
        asset_source_mode = asset_source_archive;
    }
    TempDir dir;
};

// A failed read marks the test as failed but does not stop it; the caller's comparison still runs
// on whatever the string then holds.
std::string read_text(const std::string& name) {
    std::string s;
    EXPECT_TRUE(read_pak_file(name, s)) << name;
    return s;
}

TEST_F(AssetPakTest, OpensWellFormedArchiveAndReadsEntries) {
    ASSERT_TRUE(open_asset_pak(dir.write("p.pak", raw_pak(good_entries(), good_data, 2))));
    ASSERT_EQ(asset_paks.size(), 1u);
    EXPECT_EQ(asset_paks[0].number, 1);
    EXPECT_EQ(asset_paks[0].magic, pak_magic);
    // Stored offsets count from here, so entry "a" with offset 51 is read from byte 67 of the
    // file.
    EXPECT_EQ(asset_paks[0].data_start, 16u);
    EXPECT_EQ(asset_pak_index.size(), 2u);
    EXPECT_EQ(read_text("a"), "xyz");
    EXPECT_EQ(read_text("bb"), "pq");
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(read_pak_file("A", bytes));  // case matters
    EXPECT_FALSE(read_pak_file("missing", bytes));
}

TEST_F(AssetPakTest, RefusesEveryMalformedArchiveAndLeavesIndexUntouched) {
    // 72 bytes: 16 of header, 51 of list and 5 of data. Each case below spoils one thing and keeps
    // the rest consistent, so that the expected reason is the one that applies.
    const std::string good = raw_pak(good_entries(), good_data, 2);
    // Each refusal gives its reason, which the message about a damaged
    // gamedata.pak passes on.
    struct Case {
        const char* what;
        std::string bytes;
        std::string why;
    };
    const std::string cut_short = "it ends before its file list does (cut short)";
    std::vector<Case> cases;
    cases.push_back({"empty file", "", "it holds 0 bytes, fewer than its 16-byte header (cut short)"});
    cases.push_back({"header only", good.substr(0, 16), "it holds a header and nothing more (cut short)"});
    // 30 bytes reach 6 bytes into the first entry, past the tag and the count.
    cases.push_back({"cut inside the list", good.substr(0, 30), cut_short});
    {
        std::string s = good;
        s[0] = 'X';
        cases.push_back({"bad magic", s, "it does not begin as a game archive does"});
    }
    {
        std::string s = good;
        // Byte 4 is where the version stands, just after the magic number.
        set_u32(s, 4, 2);
        cases.push_back({"version 2", s, "it is of version 2, not 1"});
    }
    {
        std::string s = good;
        // Byte 16 is the first of the list tag.
        s[16] = 'G';
        cases.push_back({"tag not FLST", s, "its file list does not follow its header"});
    }
    cases.push_back({"1,000,001 entries", raw_pak(good_entries(), good_data, 1000001),
                     "its file list claims 1000001 files, more than 1000000"});
    // The largest count allowed, so the limit itself does not refuse it. A million entries need at
    // least 21 bytes each, far more than these 72, and room for them must not be set aside on the
    // count's word.
    cases.push_back({"count the file cannot hold", raw_pak(good_entries(), good_data, 1000000), cut_short});
    // After the two real entries only the 5 data bytes are left, too few for the 20 fixed bytes of
    // a third.
    cases.push_back({"count above the entries given", raw_pak(good_entries(), good_data, 3), cut_short});
    {
        auto e = good_entries();
        e[0].name_length = 0;
        e[0].name = "";
        // Without its one-byte name the list ends at 50 instead of 51, so both offsets move down
        // by one to stay right.
        e[0].offset = 50;
        e[1].offset = 53;
        cases.push_back({"name length 0", raw_pak(e, good_data, 2), "file 1 of its list has a name of 0 bytes"});
    }
    {
        auto e = good_entries();
        e[0].name_length = 65536;
        cases.push_back({"name length 65,536", raw_pak(e, good_data, 2),
                         "file 1 of its list has a name of 65536 bytes"});
    }
    {
        auto e = good_entries();
        e[1].name = std::string("b\0", 2);
        // The explicit length keeps the zero byte in the string. The name is still two bytes long,
        // so the list and the offsets stay valid.
        cases.push_back({"zero byte in a name", raw_pak(e, good_data, 2), "file 2 of its list has a NUL in its name"});
    }
    {
        auto e = good_entries();
        // Below the 65,536 refused above, so it is the end of the file that stops it, before a
        // buffer of that size is made.
        e[1].name_length = 60000;  // longer than what is left of the file
        cases.push_back({"name running past the end", raw_pak(e, good_data, 2), cut_short});
    }
    cases.push_back({"spare trailing byte", raw_pak(good_entries(), good_data + "!", 2),
                     "1 byte follows its files' data"});
    cases.push_back({"data short of the end", raw_pak(good_entries(), good_data.substr(0, 4), 2),
                     "its files' data runs 1 byte past its end (cut short)"});
    {
        auto e = good_entries();
        // Bytes 40 to 42 lie before the list end at 51.
        e[0].offset = 40;  // inside the list
        e[0].size = 3;
        cases.push_back({"data inside the list", raw_pak(e, good_data, 2),
                         "the data of its file \"a\" overlaps its file list"});
    }
    {
        auto e = good_entries();
        // Close enough to the top of 64 bits that adding the 16-byte header wraps round to 5, a
        // position inside the file. A bounds check that simply adds would let it through.
        e[0].offset = ~0ull - 10;
        cases.push_back({"offset past the file", raw_pak(e, good_data, 2),
                         "file 1 of its list lies past its end, as in a file cut short"});
    }
    {
        auto e = good_entries();
        // Here offset plus size wraps: 54 plus the largest 64-bit value gives 53, which looks like
        // an end within the file.
        e[1].size = ~0ull;
        cases.push_back({"size past the file", raw_pak(e, good_data, 2),
                         "file 2 of its list lies past its end, as in a file cut short"});
    }
    {
        std::vector<RawEntry> e = {{3, 50, "a", 1}, {2, 53, "a", 1}};
        cases.push_back({"duplicate names", raw_pak(e, good_data, 2), "its file list names a file twice"});
    }
    {
        // The list ends at 8 + 23 + 24 + 24 = 79, so only the repeated name is wrong. "new" comes
        // first to show that no entry is left in the index when a later one spoils the archive,
        // and "keep" shows that the clash is found within this list even though another archive
        // has the name.
        std::vector<RawEntry> e = {{1, 79, "new", 3}, {2, 80, "keep", 4}, {2, 80, "keep", 4}};
        cases.push_back({"duplicate of a name an earlier archive holds", raw_pak(e, "xyz", 3),
                         "its file list names a file twice"});
    }
    cases.push_back({"no entries", raw_pak({}, "", 0), "its file list is empty"});

    // One valid archive first: a refused one must not touch what is there.
    std::vector<RawEntry> first = {{1, 32, "keep", 4}};
    // The list is 8 + 24 = 32 bytes long, so the single data byte sits at 32.
    ASSERT_TRUE(open_asset_pak(dir.write("first.pak", raw_pak(first, "k", 1))));
    for (const Case& c : cases) {
        std::string path = dir.write("bad.pak", c.bytes);
        largest_allocation = 0;
        // Armed only around the call, so that the test's own strings and file writing do not
        // count.
        watch_allocations = true;
        std::string why;
        bool opened = open_asset_pak(path, &why);
        watch_allocations = false;
        EXPECT_FALSE(opened) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
        EXPECT_LE(largest_allocation.load(), 4096u) << c.what;
        EXPECT_EQ(asset_paks.size(), 1u) << c.what;
        // Stops the test if the index is not one entry long, since the next check looks at its
        // first element.
        ASSERT_EQ(asset_pak_index.size(), 1u) << c.what;
        EXPECT_EQ(asset_pak_index.begin()->first, "keep") << c.what;
    }
    std::string why;
    EXPECT_FALSE(open_asset_pak((dir.path / "does-not-exist.pak").string(), &why));
    // The system's own text for the error, as there are no contents to find fault with.
    EXPECT_EQ(why, "No such file or directory");
}

TEST_F(AssetPakTest, DataMayBeUnorderedGappedAndOverlapping) {
    // List end = 8 + 24 + 21 + 25 = 78: data listed out of order, "late" overlaps "a".
    std::vector<RawEntry> e = {{2, 80, "late", 4}, {3, 78, "a", 1}, {0, 79, "empty", 5}};
    ASSERT_TRUE(open_asset_pak(dir.write("p.pak", raw_pak(e, "abcd", 3))));
    // The data "abcd" sits at 78 to 81: "late" takes 80 and 81, "a" takes 78 to 80, and both
    // include the "c".
    EXPECT_EQ(read_text("late"), "cd");
    EXPECT_EQ(read_text("a"), "abc");
    // Filled beforehand to show that reading an empty entry succeeds and clears what the buffer
    // held.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_TRUE(read_pak_file("empty", bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(AssetPakTest, FirstArchiveProvidesASharedName) {
    ASSERT_TRUE(open_asset_pak(dir.write("one.pak", build_pak_image({{"shared", "one"}, {"only1", "1"}}))));
    ASSERT_TRUE(open_asset_pak(dir.write("two.pak", build_pak_image({{"shared", "two"}, {"only2", "2"}}))));
    // Numbers start at 1 and follow the order of opening.
    EXPECT_EQ(asset_paks[1].number, 2);
    EXPECT_EQ(read_text("shared"), "one");
    EXPECT_EQ(read_text("only1"), "1");
    EXPECT_EQ(read_text("only2"), "2");
    // The index keeps the entry that was there first; the second archive still opens and adds its
    // other name.
    EXPECT_EQ(asset_pak_index.at("shared").pak_number, 1);
}

TEST_F(AssetPakTest, ScrambledEntriesDependOnlyOnTheirStoredOffset) {
    // Stored bytes are plain text xor'd with the key from the entry's offset.
    const uint32_t key = 0xA1B2C3D4;
    const std::string plain = "hello world";
    std::string image = build_pak_image({{"x", plain}});
    // The data of the only entry ends the image, so its start is found from the end; 16 is taken
    // off because offsets count from after the header.
    uint64_t offset = image.size() - plain.size() - 16;
    // The key byte depends on the offset as well as on the place in the data. With an offset of
    // 29, the first byte would use (0 + 29) % 4 = 1, which is 0xC3, and the next ones 0xB2, 0xA1
    // and 0xD4.
    for (size_t j = 0; j < plain.size(); ++j)
        image[image.size() - plain.size() + j] ^= char(uint8_t(key >> (8 * ((j + offset) % 4))));
    ASSERT_TRUE(open_asset_pak(dir.write("k.pak", image)));
    // Reads take the key from the opened archive, so setting it after opening is enough.
    asset_paks[0].key = key;
    EXPECT_EQ(read_text("x"), plain);
}

TEST_F(AssetPakTest, ReadRecoversAfterAFailedRead) {
    // Larger than the stream's buffer, so the short read really reaches the file.
    std::string image = build_pak_image({{"a", "12345"}, {"b", std::string(300000, 'b')}});
    std::string path = dir.write("p.pak", image);
    ASSERT_TRUE(open_asset_pak(path));
    // The file shrinks under the open stream: reading "b" (last) comes up short.
    fs::resize_file(path, image.size() - 2);
    std::string out;
    EXPECT_FALSE(read_pak_file("b", out));
    // This entry lies before the cut and is intact. It fails too if the short read leaves the
    // archive's stream in an error state.
    EXPECT_EQ(read_text("a"), "12345");
}

// The start-up reads the archive from worker threads beside the main thread.
TEST_F(AssetPakTest, ThreadsReadingAtOnceEachGetTheirOwnBytes) {
    std::vector<PakFile> files;
    // Four entries of 20,097 to 20,100 bytes, each filled with its own letter, so bytes or a
    // length taken from another thread's read show up in the comparison.
    for (char c = 'a'; c < 'e'; ++c) files.push_back({std::string(1, c), std::string(20000 + c, c)});
    ASSERT_TRUE(open_asset_pak(dir.write("p.pak", build_pak_image(files))));
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    // Each thread keeps a reference to an element of the list, so the list must not change or go
    // away before the threads are joined.
    for (const PakFile& f : files)
        readers.emplace_back([&wrong, &f] {
            std::string out;
            for (int i = 0; i < 300; ++i)
                if (!read_pak_file(f.name, out) || out != f.bytes) ++wrong;
        });
    // Joining first makes the count final before it is checked.
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(wrong, 0);
}

TEST(WildcardMatch, FollowsTheAsteriskAndQuestionMarkRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // The harder rows need the last asterisk to take more after a false start: in "abbbbxc" the
    // final "b?c" fits only the last three letters. "abc" fails "a*b?c" because the question mark
    // uses up the "c". An asterisk in a name is an ordinary character.
    const Case cases[] = {
        {"", "", true},          {"*", "", true},          {"*", "anything", true},
        {"*.json", "en-US.json", true}, {"*.json", "en.JSON", false}, {"*.json", "a.json.bak", false},
        {"a*b?c", "abxc", true},  {"a*b?c", "a123bxc", true}, {"a*b?c", "abc", false},
        {"a*b?c", "abxcd", false}, {"a*b*b?c", "abbbbxc", true}, {"?", "", false},
        {"abc", "abc", true},     {"abc", "abd", false},    {"a**", "a", true},
        {"*a", "bab", false},     {"*ab", "aab", true},     {"*b", "*ab", true},
        {"a*", "a*", true},       {"a*c", "a*b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// Works on a copy, so a test can compare without regard to order and still check the original
// order afterwards.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(AssetPakTest, ListsArchiveNamesByFolderAndPattern) {
    ASSERT_TRUE(open_asset_pak(dir.write("p.pak", build_pak_image({{"languages/en-US.json", "1"},
                                                                      {"languages/old/fr.json", "2"},
                                                                      {"languages/readme.txt", "3"},
                                                                      {"languages2/x.json", "4"},
                                                                      {"top.json", "5"}}))));
    const std::vector<std::string> under = {"languages/en-US.json", "languages/old/fr.json"};
    std::vector<std::string> out = {"stale"};
    // All four spellings must give the same names: closing slashes of either kind are dropped, and
    // "languages2" does not count as inside "languages". The pattern's asterisk also crosses
    // slashes, so files in subfolders are listed. The old "stale" entry must go, as the list is
    // replaced.
    for (const char* folder : {"languages", "languages/", "languages\\", "languages//"}) {
        list_pak_files(folder, "*.json", out);
        EXPECT_EQ(sorted(out), under) << folder;
    }
    list_pak_files("", "*.json", out);
    EXPECT_EQ(sorted(out), (std::vector<std::string>{"languages/en-US.json", "languages/old/fr.json",
                                                     "languages2/x.json", "top.json"}));
    // An empty folder means the whole archive, and an empty pattern here lets every name through.
    list_pak_files("", "", out);
    EXPECT_EQ(out.size(), 5u);
    list_pak_files("nothing", "*", out);
    EXPECT_TRUE(out.empty());
}

TEST_F(AssetPakTest, SourceModesChooseArchiveOrLooseFiles) {
    ASSERT_TRUE(open_asset_pak(dir.write("p.pak", build_pak_image({{"both.txt", "pak"}, {"pak-only.txt", "P"}}))));
    dir.write("both.txt", "disk");
    dir.write("disk-only.txt", "D");
    struct Case {
        int mode;
        const char* path;
        const char* expected;  // nullptr: the read fails
    };
    const int archive = asset_source_archive, loose = asset_source_loose,
              archive_first = asset_source_archive_then_loose, loose_first = asset_source_loose_then_archive;
    const Case cases[] = {
        {archive, "both.txt", "pak"},
        {archive, "disk-only.txt", nullptr},
        {loose, "both.txt", "disk"},
        {loose, "pak-only.txt", nullptr},
        {archive_first, "both.txt", "pak"},
        {archive_first, "disk-only.txt", "D"},
        {loose_first, "both.txt", "disk"},
        {loose_first, "pak-only.txt", "P"},
        {7, "disk-only.txt", nullptr},  // no source: the archive only
        {archive_first, "", nullptr},
    };
    for (const Case& c : cases) {
        asset_source_mode = c.mode;
        // A failed read must leave the caller's text as it was, which the comparison below relies
        // on.
        std::string text = "untouched";
        bool ok = read_asset_text(text, c.path);
        EXPECT_EQ(ok, c.expected != nullptr) << c.mode << " " << c.path;
        EXPECT_EQ(text, c.expected ? c.expected : "untouched") << c.mode << " " << c.path;
        std::vector<uint8_t> bytes;
        EXPECT_EQ(read_asset(c.path, bytes), ok);
    }
}

TEST_F(AssetPakTest, ListsLooseFilesAndMergesByMode) {
    ASSERT_TRUE(open_asset_pak(dir.write("p.pak", build_pak_image({{"languages/a.json", "1"}, {"languages/b.json", "2"}}))));
    dir.write("languages/b.json", "x");
    dir.write("languages/c.json", "x");
    dir.write("languages/c.txt", "x");
    // Not expected in the results: listing a folder on disk does not go into subfolders, unlike
    // listing an archive.
    dir.write("languages/deeper/d.json", "x");
    std::vector<std::string> out;
    list_directory_files("languages\\", "*.json", out);
    EXPECT_EQ(sorted(out), (std::vector<std::string>{"languages/b.json", "languages/c.json"}));
    // Even for an absolute folder the names come back starting with "languages/", the same form
    // archive names have.
    list_directory_files((dir.path / "languages").string(), "c.*", out);
    EXPECT_EQ(sorted(out), (std::vector<std::string>{"languages/c.json", "languages/c.txt"}));
    list_directory_files("missing", "*", out);
    EXPECT_TRUE(out.empty());

    asset_source_mode = asset_source_archive_then_loose;
    list_assets("languages", "*.json", out);
    ASSERT_EQ(out.size(), 3u);
    // Only the grouping is fixed: the archive's names come first, in any order among themselves,
    // and then the one name that only the disk has.
    EXPECT_EQ(sorted({out[0], out[1]}), (std::vector<std::string>{"languages/a.json", "languages/b.json"}));
    EXPECT_EQ(out[2], "languages/c.json");
    asset_source_mode = asset_source_loose_then_archive;
    list_assets("languages", "*.json", out);
    ASSERT_EQ(out.size(), 3u);
    // With the disk first, b and c fill the first two places, and "b.json" from the archive is
    // dropped as a repeat.
    EXPECT_EQ(out[2], "languages/a.json");
}

TEST(MergeFileLists, AppendsOnlyNewNamesInOrder) {
    std::vector<std::string> a = {"x", "y"};
    // "y" is already there, and the second "z" repeats a name added by this same call; both are
    // left out.
    merge_file_lists(a, {"y", "z", "z", "w"});
    EXPECT_EQ(a, (std::vector<std::string>{"x", "y", "z", "w"}));
}

// The box (and standard error with it) and the log say which file was looked
// for, and where, for whoever started the game elsewhere; of a file that is
// there but damaged, or something else of its name (a folder, a FIFO, which
// must not make the start wait), what is wrong and how to make it again. The
// generic advice (restart the computer, reinstall) never follows that remedy.
TEST_F(AssetPakTest, OpenAssetArchiveFailureIsFatalAndSaysWhyOfTheFileItTried) {
    const std::string tried = (fs::current_path() / "gamedata.pak").string();
    const std::string cut = raw_pak(good_entries(), good_data, 2);
    const struct {
        const char* what;
        // null: no such file; "/": a folder of that name; "|": a FIFO; "-": the archive less its last byte
        const char* bytes;
        std::string says;
    } cases[] = {
        {"missing", nullptr,
         "No readable game archive at " + tried + ": the game looks for gamedata.pak in the working folder, so start "
                                                  "it from the folder that holds it (build/ after a build)"},
        {"a folder", "/",
         "The game archive at " + tried + " is a folder, not a regular file; remove it, and ./run.sh in the checkout "
                                          "makes it again"},
        {"a FIFO", "|",
         "The game archive at " + tried + " is a FIFO, not a regular file; remove it, and ./run.sh in the checkout "
                                          "makes it again"},
        {"cut short", "", "The game archive at " + tried + " is damaged: it holds 0 bytes, fewer than its 16-byte "
                          "header (cut short); delete it, and ./run.sh in the checkout makes it again"},
        {"cut in its data", "-", "The game archive at " + tried + " is damaged: its files' data runs 1 byte past its "
                                 "end (cut short); delete it, and ./run.sh in the checkout makes it again"},
    };
    // The alarm signal's default action ends the process, which also frees a test stuck opening a
    // FIFO that nobody writes to.
    alarm(60);  // a start that waits on the FIFO ends the test here
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, be it file, empty folder or FIFO; in the first case
        // there is nothing to remove, which is no error.
        fs::remove(tried);
        if (c.bytes && *c.bytes == '/') fs::create_directory(tried);
        else if (c.bytes && *c.bytes == '|') ASSERT_EQ(mkfifo(tried.c_str(), 0644), 0);
        else if (c.bytes) dir.write("gamedata.pak", *c.bytes ? cut.substr(0, cut.size() - 1) : "");
        std::string shown;
        set_message_sink([&](const std::string&, const std::string& text) { shown = text; });
        // The hook throws where the program would otherwise exit, so the test regains control and
        // can look at the message.
        set_fatal_exit_hook(throw_fatal_error_stop);
        reset_log_for_tests();  // the log opens afresh in this process's application-data folder
        EXPECT_THROW(open_asset_archive(), FatalErrorStop);
        set_fatal_exit_hook(nullptr);
        // The sink refers to this round's string, so it has to be taken away before that string
        // goes out of scope.
        set_message_sink(nullptr);
        // The cause and its remedy, then the code as it always was, and nothing else.
        EXPECT_EQ(shown, "Sorry! A fatal error has occurred and the game is shutting down. " + c.says +
                             ". Error code: Error 8001 Loading asset pak.");
        std::string log;
        ASSERT_TRUE(read_whole_file(path_join(app_data_dir_path(), "log.txt"), log));
        EXPECT_NE(log.find(c.says), std::string::npos) << log;
    }
    alarm(0);
}

TEST_F(AssetPakTest, GeneratedArchiveIsDeterministicAndHoldsEveryLanguageFile) {
    const std::string assetgen = std::string(QM_BUILD_DIR) + "/assetgen";
    // The output name is added to the end of each command and is relative, so the files land in
    // this test's own folder.
    const std::string cmd = assetgen + " --assets " + QM_SOURCE_DIR + "/assets --out ";
    ASSERT_EQ(std::system((cmd + "one.pak > /dev/null").c_str()), 0);
    ASSERT_EQ(std::system((cmd + "two.pak > /dev/null").c_str()), 0);
    std::string one, two;
    ASSERT_TRUE(read_disk_file("one.pak", one));
    ASSERT_TRUE(read_disk_file("two.pak", two));
    EXPECT_EQ(one, two);

    // This is the archive the build made, not one of the two above, so it has to exist before the
    // test runs.
    ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    std::vector<std::string> packed;
    list_pak_files("languages", "*.json", packed);
    std::vector<std::string> expected;
    // Looks only at the top of the folder, whereas the archive listing includes subfolders; a
    // .json file packed from a deeper folder would make the two lists differ.
    for (const auto& e : fs::directory_iterator(fs::path(QM_SOURCE_DIR) / "assets/languages"))
        if (e.path().extension() == ".json") expected.push_back("languages/" + e.path().filename().string());
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(sorted(packed), sorted(expected));
    for (const std::string& name : expected) {
        std::string from_pak, from_disk;
        EXPECT_TRUE(read_pak_file(name, from_pak));
        ASSERT_TRUE(read_disk_file(std::string(QM_SOURCE_DIR) + "/assets/" + name, from_disk));
        EXPECT_EQ(from_pak, from_disk) << name;
    }
    // A run that cannot find its assets must both report failure and leave no output file behind.
    EXPECT_NE(std::system((assetgen + " --assets /nonexistent --out x.pak 2> /dev/null").c_str()), 0);
    EXPECT_FALSE(fs::exists("x.pak"));
}

}  // namespace
