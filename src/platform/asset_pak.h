// The asset archive ("gamedata.pak") and the loose-file sources beside it.
//
// Archive layout (little-endian): magic 0x514D504B, version 1, 8 reserved bytes,
// then the list tag "FLST", an entry count and the entries {size u64, offset u64
// counted from byte 16, name length u32, name bytes}, then the entry data. The
// last data byte is the last byte of the file.
//
// Every asset is read by a slash-separated path. Loaders go through read_asset
// (bytes) or read_asset_text (a string); both honour asset_source_mode.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

constexpr uint32_t pak_magic = 0x514D504B;
constexpr uint32_t pak_version = 1;
constexpr uint32_t pak_list_tag = 0x54534C46;  // "FLST" in file order
constexpr uint32_t pak_max_entries = 1000000;
constexpr uint32_t pak_max_name_length = 65535;
constexpr uint64_t pak_header_size = 16;

struct PakEntry {
    std::string name;
    uint64_t size = 0;
    uint64_t offset = 0;  // from data_start
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct AssetPak {
    int32_t number = 0;  // 1 for the first archive opened
    std::string path;
    std::unique_ptr<std::FILE, FileCloser> stream;
    uint32_t magic = 0;
    uint32_t key = 0;  // scrambling key; 0 returns bytes as stored
    uint64_t data_start = pak_header_size;
    uint64_t file_size = 0;
};

struct PakIndexEntry {
    int32_t pak_number = 0;
    PakEntry entry;
};

// 64-bit FNV-1a over the name's bytes.
uint64_t fnv1a_64(std::string_view bytes);
struct PakNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return size_t(fnv1a_64(name)); }
};

// Where assets are read from: the archive only, loose files only, the archive
// then a loose file, or a loose file then the archive. Any other value of
// asset_source_mode reads like the archive only.
enum AssetSource : int {
    asset_source_archive = 0,
    asset_source_loose = 1,
    asset_source_archive_then_loose = 2,
    asset_source_loose_then_archive = 3,
};
extern int asset_source_mode;
extern std::vector<AssetPak> asset_paks;
// Every entry of every open archive by exact name; the first archive opened
// that holds a name provides it.
extern std::unordered_map<std::string, PakIndexEntry, PakNameHash, std::equal_to<>> asset_pak_index;

// Validates the whole archive before adding it; false leaves asset_paks and
// asset_pak_index untouched, and puts in `why` (when given) the reason, as a
// clause: the system's error, or what in the file is wrong.
bool open_asset_pak(const std::string& path, std::string* why = nullptr);
// The game's archive, in the working folder.
inline constexpr const char* asset_archive_path = "gamedata.pak";
// Opens asset_archive_path with mode 0; a failure is fatal ("Error 8001
// Loading asset pak."), after a line on standard error and in the log that
// names the file it tried: a damaged one with the reason and how to make it
// again (the build leaves a damaged archive as it is, so it is deleted
// first), else where the archive was looked for.
void open_asset_archive();
// Closes every archive and empties the index (shutdown and tests).
void close_asset_paks();

// Safe beside each other on several threads while no archive opens or closes.
bool read_pak_file(std::string_view name, std::vector<uint8_t>& out);
bool read_pak_file(std::string_view name, std::string& out);
// A path relative to the working folder (or absolute), returned as stored.
bool read_disk_file(const std::string& path, std::vector<uint8_t>& out);
bool read_disk_file(const std::string& path, std::string& out);

// Reads an asset by asset_source_mode. The output is assigned only on success;
// an empty path fails at once.
bool read_asset(const std::string& path, std::vector<uint8_t>& out);
bool read_asset_text(std::string& out, const std::string& path);

// '*' any run (also none), '?' any one character, everything else itself.
bool wildcard_match(std::string_view pattern, std::string_view name);
// Archive entry names under folder (also deeper) whose base name matches the
// pattern; an empty folder takes every entry, an empty pattern every name.
void list_pak_files(std::string_view folder, std::string_view pattern, std::vector<std::string>& out);
// Loose regular files directly in folder (relative to the working folder or
// absolute) matching the pattern, as paths relative to the working folder.
void list_directory_files(std::string_view folder, std::string_view pattern, std::vector<std::string>& out);
// Appends to a each name of b that is not in a yet, in b's order.
void merge_file_lists(std::vector<std::string>& a, const std::vector<std::string>& b);
// Lists by asset_source_mode: archive, loose files, or one merged after the other.
void list_assets(std::string_view folder, std::string_view pattern, std::vector<std::string>& out);

// One file to pack: its archive name and bytes.
struct PakFile {
    std::string name;
    std::string bytes;
};
// Lays out an archive image: entries sorted by name, data in the same order,
// reserved word 0, so the same files always give the same bytes. Names must be
// unique and 1 to 65,535 bytes without zero bytes (the caller checks).
std::string build_pak_image(std::vector<PakFile> files);
