/*
 * Reads game files from archives and from loose files on disk, lists them by folder and pattern,
 * and builds archive images in the layout it reads. Opening an archive checks its header and file
 * list before its names enter one index shared by the open archives. A read goes from name to
 * index entry, then by the entry's one-based number to the archive, then to a seek and read under
 * a lock. The source mode decides whether archive, disk or both in turn are asked. Opening and
 * closing change the index and archive list without that lock, so they must not overlap with
 * reads.
 */
#include "platform/asset_pak.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unistd.h>
#include <unordered_set>

#include "platform/fatal_error.h"
#include "platform/files/files.h"
#include "platform/log.h"
#include "platform/strings.h"

int asset_source_mode = asset_source_archive;
std::vector<AssetPak> asset_paks;
// Lookups pass a string_view straight to find, which works because the hash and std::equal_to<>
// accept views as well as strings.
std::unordered_map<std::string, PakIndexEntry, PakNameHash, std::equal_to<>> asset_pak_index;

// Each byte is XORed in before the multiply, which makes this the 1a form of FNV. The product
// wraps modulo 2^64, and empty input returns the starting value.
uint64_t fnv1a_64(std::string_view bytes) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

// Builds the value byte by byte, lowest first, so neither the host's byte order nor the alignment
// of p matters: 01 02 00 00 gives 513.
static uint32_t load_u32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
static uint64_t load_u64(const unsigned char* p) { return uint64_t(load_u32(p)) | uint64_t(load_u32(p + 4)) << 32; }

// A short read counts as failure, the same as an error; asking for zero bytes succeeds without
// touching the stream.
static bool read_exact(std::FILE* f, void* dst, size_t n) { return n == 0 || std::fread(dst, 1, n, f) == n; }

static std::string byte_count(uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// The smallest list entry: three fixed fields and a one-byte name.
constexpr uint64_t min_entry_bytes = 8 + 8 + 4 + 1;

// The checks run from the file's size through the header and each list entry to the totals.
// Nothing shared changes until the names are indexed, and a repeated name found there is rolled
// back, so a refused archive leaves the earlier ones usable. why may be null.
bool open_asset_pak(const std::string& path, std::string* why) {
    // Each refusal says why, for whoever must tell a damaged archive from a
    // missing one.
    const auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    const auto cut_short = [&refuse] { return refuse("it ends before its file list does (cut short)"); };
    // A FIFO or device of that name is refused without waiting on it.
    int fd = open_regular_file(path).release();
    if (fd < 0) return refuse(errno == EINVAL ? "it is not a regular file" : std::strerror(errno));
    std::unique_ptr<std::FILE, FileCloser> stream(fdopen(fd, "rb"));
    if (!stream) {
        // Saved first because close may overwrite errno. The descriptor is closed by hand here
        // because a failed fdopen does not take it over.
        const int error = errno;
        close(fd);
        return refuse(std::strerror(error));
    }
    std::FILE* f = stream.get();
    // setvbuf has to come before any other operation on the stream. The 64 KiB buffer keeps the
    // many small reads of the list from each becoming a system call.
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);

    if (fseeko(f, 0, SEEK_END) != 0) return refuse(std::strerror(errno));
    off_t end = ftello(f);
    if (end < 0 || fseeko(f, 0, SEEK_SET) != 0) return refuse(std::strerror(errno));
    const uint64_t file_size = uint64_t(end);
    // Past this test file_size is at least pak_header_size, so the unsigned subtractions of the
    // header size below cannot wrap.
    if (file_size < pak_header_size)
        return refuse("it holds " + byte_count(file_size) + ", fewer than its " + std::to_string(pak_header_size) +
                      "-byte header (cut short)");

    unsigned char header[16];
    if (!read_exact(f, header, 16)) return refuse("its header cannot be read");
    const uint32_t magic = load_u32(header);
    if (magic != pak_magic) return refuse("it does not begin as a game archive does");
    if (load_u32(header + 4) != pak_version)
        return refuse("it is of version " + std::to_string(load_u32(header + 4)) + ", not " +
                      std::to_string(pak_version));
    if (pak_header_size >= file_size) return refuse("it holds a header and nothing more (cut short)");

    unsigned char list_head[8];
    if (!read_exact(f, list_head, 8)) return cut_short();
    if (load_u32(list_head) != pak_list_tag) return refuse("its file list does not follow its header");
    const uint32_t count = load_u32(list_head + 4);
    if (count > pak_max_entries)
        return refuse("its file list claims " + std::to_string(count) + " files, more than " +
                      std::to_string(pak_max_entries));
    if (count == 0) return refuse("its file list is empty");
    // A count the file cannot hold is refused before anything is allocated.
    const uint64_t list_start = pak_header_size + 8;
    // The first test keeps the subtraction from wrapping. An entry takes at least 21 bytes, so a
    // count of 10 needs 210 bytes after list_start; the product is taken in 64 bits and cannot
    // overflow.
    if (file_size < list_start || uint64_t(count) * min_entry_bytes > file_size - list_start) return cut_short();

    std::vector<PakEntry> entries;
    entries.reserve(count);
    // Follows the stream's offset by hand while the list is read, so that the end of the list is
    // known afterwards.
    uint64_t position = list_start;
    uint64_t data_end = 0;  // largest offset + size
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char fixed[20];
        if (!read_exact(f, fixed, 20)) return cut_short();
        position += 20;
        PakEntry e;
        e.size = load_u64(fixed);
        e.offset = load_u64(fixed + 8);
        const uint32_t name_length = load_u32(fixed + 16);
        if (name_length < 1 || name_length > pak_max_name_length)
            return refuse("file " + std::to_string(i + 1) + " of its list has a name of " +
                          std::to_string(name_length) + " bytes");
        // Offsets count from the end of the header, not from the start of the file. Bounding
        // offset and size separately by the file size also keeps their sum, taken below for
        // data_end, from wrapping.
        if (e.offset > file_size - pak_header_size || e.size > file_size)
            return refuse("file " + std::to_string(i + 1) + " of its list lies past its end, as in a file cut "
                          "short");
        if (name_length > file_size - position) return cut_short();  // never allocate past the file
        e.name.resize(name_length);
        if (!read_exact(f, e.name.data(), name_length)) return cut_short();
        position += name_length;
        if (std::memchr(e.name.data(), 0, name_length) != nullptr)
            return refuse("file " + std::to_string(i + 1) + " of its list has a NUL in its name");
        data_end = std::max(data_end, e.offset + e.size);
        entries.push_back(std::move(e));
    }
    if (position > file_size) return cut_short();
    // Both are measured from the end of the header, as entry offsets are. With a 16-byte header,
    // one file with a 3-byte name and 5 bytes of data makes a 52-byte archive: the list ends at 8
    // + 20 + 3 = 31 and data_size is 36.
    const uint64_t list_end = position - pak_header_size;
    const uint64_t data_size = file_size - pak_header_size;
    // The last byte of entry data must be the last byte of the file.
    if (data_end > data_size)
        return refuse("its files' data runs " + byte_count(data_end - data_size) + " past its end (cut short)");
    if (data_end < data_size)
        return refuse(byte_count(data_size - data_end) + (data_size - data_end == 1 ? " follows" : " follow") +
                      " its files' data");

    // This takes a second pass because the end of the list is known only after the last name has
    // been read. An offset below list_end would hand out list bytes as file data.
    for (const PakEntry& e : entries) {
        if (e.offset < list_end || e.offset > data_size || e.size > data_size || e.offset + e.size > data_size)
            return refuse("the data of its file \"" + printable_text(e.name) + "\" overlaps its file list");
    }

    // Index the names straight into the shared index (one hash per name) and
    // take them out again if a name turns out to repeat within this archive.
    const int32_t number = int32_t(asset_paks.size()) + 1;
    asset_pak_index.reserve(asset_pak_index.size() + entries.size());
    // The views point into entries. A shadowed entry is never moved from, so its name stays valid
    // through the sort below.
    std::vector<std::string_view> shadowed;  // names an earlier archive provides
    bool duplicate = false;
    size_t added = 0;
    for (; added < entries.size(); ++added) {
        PakEntry& e = entries[added];
        // An existing entry is left alone, so the archive opened first wins a shared name. The key
        // is a copy of the name, and e is moved only once its slot is known to be new.
        auto [it, inserted] = asset_pak_index.try_emplace(e.name, PakIndexEntry{number, PakEntry{}});
        if (inserted) {
            it->second.entry = std::move(e);
            continue;
        }
        if (it->second.pak_number == number) {
            duplicate = true;
            break;
        }
        shadowed.push_back(e.name);
    }
    // A name that an earlier archive holds is never inserted under this number, so the loop cannot
    // notice it repeating. Sorting puts equal names side by side: a, b, a becomes a, a, b, and
    // adjacent_find sees the pair.
    if (!duplicate) {
        std::sort(shadowed.begin(), shadowed.end());
        duplicate = std::adjacent_find(shadowed.begin(), shadowed.end()) != shadowed.end();
    }
    if (duplicate) {
        // Earlier archives have lower numbers, so this removes just the names added by the loop
        // above.
        std::erase_if(asset_pak_index, [number](const auto& kv) { return kv.second.pak_number == number; });
        return refuse("its file list names a file twice");
    }

    AssetPak pak;
    pak.number = number;
    pak.path = path;
    pak.stream = std::move(stream);
    pak.magic = magic;
    pak.key = 0;
    pak.data_start = pak_header_size;
    pak.file_size = file_size;
    // The archive lands at index number - 1, which is where read_pak_file_into looks for it.
    asset_paks.push_back(std::move(pak));
    return true;
}

// What stands at `path` when it is there but no regular file: "a folder",
// "a FIFO" or "a special file"; null otherwise. A status opens nothing, so a
// FIFO never makes it wait.
static const char* not_a_regular_file(const char* path) {
    // A failed status does not throw; its type falls to the default case, so an absent path gives
    // null as well.
    std::error_code error;
    switch (std::filesystem::status(path, error).type()) {
        case std::filesystem::file_type::directory: return "a folder";
        case std::filesystem::file_type::fifo: return "a FIFO";
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character:
        case std::filesystem::file_type::socket: return "a special file";
        default: return nullptr;
    }
}

void open_asset_archive() {
    asset_source_mode = asset_source_archive;
    std::string why;
    if (open_asset_pak(asset_archive_path, &why)) return;
    // Whoever started the game from another folder (the checkout, say) learns
    // which file was looked for, and whoever has a damaged one, or a folder or
    // FIFO of its name, what is wrong there and how to make it again: in the
    // box, on standard error and in the log.
    std::error_code error;
    std::string tried = std::filesystem::absolute(asset_archive_path, error).string();
    if (error) tried = asset_archive_path;
    // Damaged: the file opens, and what it holds is wrong.
    const bool opens = open_regular_file(asset_archive_path).is_open();
    const bool missing = !opens && errno == ENOENT;
    const char* other = !opens && !missing ? not_a_regular_file(asset_archive_path) : nullptr;
    std::string line;
    if (opens)
        line = "The game archive at " + tried + " is damaged: " + why +
               "; delete it, and ./run.sh in the checkout makes it again";
    else if (other)
        line = "The game archive at " + tried + " is " + other +
               ", not a regular file; remove it, and ./run.sh in the checkout makes it again";
    else
        line = "No readable game archive at " + tried + (missing ? "" : " (" + why + ")") + ": the game looks for " +
               asset_archive_path +
               " in the working folder, so start it from the folder that holds it (build/ after a build)";
    log_line(line);
    fatal_error(0, "Error 8001 Loading asset pak.", printable_text(line));
}

// Index entries name archives by position, so both containers are emptied together. The next
// archive opened is number 1 again.
void close_asset_paks() {
    asset_pak_index.clear();
    asset_paks.clear();
}

// The archives' streams are shared: a read seeks, then reads, as one step, so
// the start-up's worker threads can read beside the main thread.
static std::mutex pak_read_lock;

// Serves both vectors and strings. The lock is held to the end because found and pak are
// references into shared containers. When the read itself fails, out has already been resized, so
// its old contents are not kept.
template <class Bytes>
static bool read_pak_file_into(std::string_view name, Bytes& out) {
    std::lock_guard lock(pak_read_lock);
    auto it = asset_pak_index.find(name);
    if (it == asset_pak_index.end()) return false;
    const PakIndexEntry& found = it->second;
    if (found.pak_number < 1 || size_t(found.pak_number) > asset_paks.size()) return false;
    AssetPak& pak = asset_paks[size_t(found.pak_number) - 1];
    std::FILE* f = pak.stream.get();
    if (!f) return false;
    const PakEntry& e = found.entry;
    // Bounding the offset first keeps start within the file, so the subtraction after it cannot
    // wrap. With data_start 16, offset 31 and a 52-byte file, start is 47 and at most 5 bytes may
    // be read.
    if (e.offset > pak.file_size - pak.data_start) return false;
    const uint64_t start = pak.data_start + e.offset;
    if (e.size > pak.file_size || e.size > pak.file_size - start) return false;
    std::clearerr(f);  // one failed read never blocks the next
    if (fseeko(f, off_t(start), SEEK_SET) != 0) return false;
    out.resize(size_t(e.size));
    if (e.size == 0) return true;
    if (!read_exact(f, out.data(), size_t(e.size))) return false;
    if (pak.key != 0) {
        unsigned char key_bytes[4] = {uint8_t(pak.key), uint8_t(pak.key >> 8), uint8_t(pak.key >> 16),
                                      uint8_t(pak.key >> 24)};
        // The four key bytes repeat in step with the offset in the data area, not with the start
        // of the entry: at offset 6 the first byte takes key_bytes[2].
        for (uint64_t j = 0; j < e.size; ++j) out[size_t(j)] ^= key_bytes[(j + e.offset) % 4];
    }
    return true;
}

bool read_pak_file(std::string_view name, std::vector<uint8_t>& out) { return read_pak_file_into(name, out); }
bool read_pak_file(std::string_view name, std::string& out) { return read_pak_file_into(name, out); }

bool read_disk_file(const std::string& path, std::string& out) { return read_whole_file(path, out); }

// Goes through a string and copies, so out changes only when the whole read succeeded.
bool read_disk_file(const std::string& path, std::vector<uint8_t>& out) {
    std::string bytes;
    if (!read_whole_file(path, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// Reads into a local buffer and moves it to out on success, so a failed load leaves the caller's
// data alone. In the modes with two sources, || asks the second only when the first fails. A mode
// without a case of its own reads the archive.
template <class Bytes>
static bool read_asset_into(const std::string& path, Bytes& out) {
    if (path.empty()) return false;
    Bytes bytes;
    bool ok = false;
    switch (asset_source_mode) {
        case asset_source_loose: ok = read_disk_file(path, bytes); break;
        case asset_source_archive_then_loose: ok = read_pak_file(path, bytes) || read_disk_file(path, bytes); break;
        case asset_source_loose_then_archive: ok = read_disk_file(path, bytes) || read_pak_file(path, bytes); break;
        default: ok = read_pak_file(path, bytes); break;
    }
    if (ok) out = std::move(bytes);
    return ok;
}

bool read_asset(const std::string& path, std::vector<uint8_t>& out) { return read_asset_into(path, out); }
// The output comes first here, the reverse of read_asset. Both parameters are strings, so swapped
// arguments can still compile.
bool read_asset_text(std::string& out, const std::string& path) { return read_asset_into(path, out); }

// Matches the whole name, case-sensitively, going back only to the latest asterisk. For "*.png"
// and "a.b.png" the first dot matches, then b fails against p, and the asterisk grows until it has
// swallowed "a.b". An empty pattern matches only an empty name, which is why the listing functions
// skip the call for one.
bool wildcard_match(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0;
    size_t star = std::string_view::npos, star_name = 0;
    while (n < name.size()) {
        // An asterisk in the pattern is always a wildcard, also where the name
        // holds an asterisk itself.
        if (p < pattern.size() && pattern[p] == '*') {
            // The asterisk starts out matching nothing; star and star_name record where to resume
            // when a later character fails.
            star = p++;
            star_name = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_name;  // the last asterisk swallows one more character
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing asterisks may match nothing; anything else left in the pattern means the name ran
    // out too early.
    return p == pattern.size();
}

// Backslashes become slashes and trailing slashes go.
static std::string normalise_folder(std::string_view folder) {
    std::string s(folder);
    std::replace(s.begin(), s.end(), '\\', '/');
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

static std::string_view base_name(std::string_view name) {
    size_t cut = name.find_last_of("/\\");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// Selects by name prefix, so subfolders are included, while the pattern sees just the last part:
// folder "a" with "*.txt" finds both "a/x.txt" and "a/b/y.txt". The order is that of the hash map,
// so unspecified.
void list_pak_files(std::string_view folder, std::string_view pattern, std::vector<std::string>& out) {
    out.clear();
    std::string prefix = normalise_folder(folder);
    // The slash keeps folder "a" from matching "ab/x". An empty folder leaves the prefix empty,
    // which matches all names.
    if (!prefix.empty()) prefix += '/';
    for (const auto& [name, found] : asset_pak_index) {
        if (!std::string_view(name).starts_with(prefix)) continue;
        if (!pattern.empty() && !wildcard_match(pattern, base_name(name))) continue;
        out.push_back(name);
    }
}

// Looks at the folder itself without descending, unlike list_pak_files. Names come out relative to
// the working folder, and filesystem errors shorten or empty the list instead of throwing.
void list_directory_files(std::string_view folder, std::string_view pattern, std::vector<std::string>& out) {
    namespace fs = std::filesystem;
    out.clear();
    std::error_code ec;
    const fs::path work = fs::current_path(ec);
    if (ec) return;
    const std::string sub = normalise_folder(folder);
    fs::path dir = work;
    if (!sub.empty()) {
        fs::path p(sub);
        dir = p.is_absolute() ? p : work / p;
    }
    if (!fs::is_directory(dir, ec)) return;
    // The file paths below have their links resolved, so the working folder must be resolved too:
    // lexically_relative compares path text alone.
    const fs::path work_canonical = fs::weakly_canonical(work, ec);
    if (ec) return;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Separate from ec, which the loop condition tests, so an entry that cannot be examined is
        // skipped without ending the listing.
        std::error_code entry_ec;
        if (!it->is_regular_file(entry_ec)) continue;
        std::string file_name = it->path().filename().string();
        std::replace(file_name.begin(), file_name.end(), '\\', '/');
        if (!pattern.empty() && !wildcard_match(pattern, file_name)) continue;
        fs::path canonical = fs::canonical(it->path(), entry_ec);
        if (entry_ec) continue;
        std::string relative = canonical.lexically_relative(work_canonical).generic_string();
        if (relative.empty()) continue;
        out.push_back(std::move(relative));
    }
}

// Keeps a's order and appends the names it lacks, once each: x, y merged with y, z, z gives x, y,
// z.
void merge_file_lists(std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (b.empty()) return;
    std::unordered_set<std::string_view> present(a.begin(), a.end());
    // New names wait here because present holds views into a's strings; growing a during the
    // lookups could move those strings and leave the views dangling.
    std::vector<std::string> added;
    for (const std::string& name : b)
        if (present.insert(name).second) added.push_back(name);
    for (std::string& name : added) a.push_back(std::move(name));
}

// Follows the same mode order as read_asset_into, so the source that wins a read is also listed
// first. A name found in both sources appears once.
void list_assets(std::string_view folder, std::string_view pattern, std::vector<std::string>& out) {
    std::vector<std::string> second;
    switch (asset_source_mode) {
        case asset_source_loose: list_directory_files(folder, pattern, out); break;
        case asset_source_archive_then_loose:
            list_pak_files(folder, pattern, out);
            list_directory_files(folder, pattern, second);
            merge_file_lists(out, second);
            break;
        case asset_source_loose_then_archive:
            list_directory_files(folder, pattern, out);
            list_pak_files(folder, pattern, second);
            merge_file_lists(out, second);
            break;
        default: list_pak_files(folder, pattern, out); break;
    }
}

// Writes the lowest byte first, the order load_u32 expects: 513 becomes 01 02 00 00.
static void put_u32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char(uint8_t(v >> (8 * i))));
}
static void put_u64(std::string& s, uint64_t v) {
    put_u32(s, uint32_t(v));
    put_u32(s, uint32_t(v >> 32));
}

// Takes the files by value so it can sort them, which makes the entry order independent of the
// caller's. Pass at least one file and no repeated names, since open_asset_pak refuses an empty
// list and duplicates.
std::string build_pak_image(std::vector<PakFile> files) {
    std::sort(files.begin(), files.end(), [](const PakFile& a, const PakFile& b) { return a.name < b.name; });
    // Eight bytes for the tag and count, then 20 fixed bytes plus the name for each file.
    uint64_t list_size = 8;
    for (const PakFile& f : files) list_size += 20 + f.name.size();
    std::string out;
    put_u32(out, pak_magic);
    put_u32(out, pak_version);
    put_u64(out, 0);
    put_u32(out, pak_list_tag);
    put_u32(out, uint32_t(files.size()));
    // For files "a" of 5 bytes and "bc" of 2, the list takes 8 + 21 + 22 = 51 bytes, so their data
    // goes to offsets 51 and 56.
    uint64_t offset = list_size;  // from byte 16: data follows the list
    for (const PakFile& f : files) {
        put_u64(out, f.bytes.size());
        put_u64(out, offset);
        put_u32(out, uint32_t(f.name.size()));
        out += f.name;
        offset += f.bytes.size();
    }
    // The data must follow in the same order as the entries, because the offsets are a running
    // sum. With no padding, the last data byte ends the file, as open_asset_pak requires.
    for (const PakFile& f : files) out += f.bytes;
    return out;
}
