// Keeps a payload under a logical file name (such as "save0.gamesave") as
// numbered revision files, "save0-T<number>.gamesave", each a 4-byte
// little-endian CRC-32 of the payload followed by the payload, in every folder
// of an ordered list. A write adds a new revision and keeps the 10 newest; a
// read takes the newest revision in any folder whose CRC matches, so a torn or
// damaged last write falls back to the one before it.
//
// Nothing is ever overwritten: a revision is written to a temporary file in
// its folder, flushed, and then given its name only if that name is free. A
// folder is locked while a process writes or prunes there, so two processes can
// save into the same folders without losing a revision.
//
// Paths are UTF-8 and join with '/'; a '\' is an ordinary character of a name.
// Failures are logged ("Failed to ...: ", the path and, where the system gave
// one, the reason) and reported as false.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One revision found on disk.
struct RevisionEntry {
    uint64_t number = 0;  // the bare logical name is revision 0
    uint64_t folder = 0;  // index into the folder list
    std::string path;
};

// What write_revision did in each folder.
struct RevisionWriteReport {
    uint32_t folders_written = 0;
    std::vector<uint64_t> numbers;  // per folder: the revision number written, 0 where it failed
};

// Claims an intact revision's payload that pruning must leave alone (a save
// written by a newer version of the game, which this one cannot judge).
using RevisionKeepTest = std::function<bool(std::string_view payload)>;

// What find_newest_revision's judge makes of a revision's payload: take it,
// pass over it to the next older one, or stop the search there (a revision
// that must not be replaced by older content).
enum class RevisionVerdict { take, pass_over, stop };
// How the search ended.
enum class RevisionSearch { taken, none, stopped, folder_unreadable, file_unreadable };

constexpr size_t revisions_kept = 10;
// A revision file above this size is refused unread (a late-game save is far
// below it), and no payload is written that would make one.
constexpr uint64_t max_revision_file_bytes = 64ull * 1024 * 1024;

// Writes one plain file in place (no checksum, no revision), making its folders.
bool write_file_creating_dirs(std::string_view data, const std::string& path);
// As above; on failure `why` says what failed and the system's reason.
bool write_file_creating_dirs(std::string_view data, const std::string& path, std::string* why);
// Creates the folder part of `path` with all its parents; true without one.
bool ensure_parent_directory(const std::string& path);
// "dir/save0.gamesave", 12 -> "dir/save0-T12.gamesave".
std::string make_revision_path(const std::string& path, uint64_t number);
// Whether `candidate` (a file name) is a revision of `base` (a file name), and
// which one; `base` itself is revision 0.
bool parse_revision_number(uint64_t& out, std::string_view candidate, std::string_view base);
// The reflected CRC-32 of zlib (polynomial 0xEDB88320).
uint32_t crc32(const void* bytes, uint64_t length);
// The CRC prefix and payload of a revision file, in one buffer.
std::string make_checksummed_bytes(std::string_view payload);
// The payload of a revision file's bytes; false when shorter than the prefix
// or when the CRC does not match.
bool checksummed_payload(std::string_view file_bytes, std::string& payload);
// Writes CRC + payload as the whole file at `path` (replacing it).
bool write_checksummed_file(std::string_view payload, const std::string& path);
// Every revision of `name` in every folder. A folder that cannot be listed is
// passed over, unless `strict` is set and it exists: then false, and
// `problem` (when given) names the folder and the system's reason.
bool collect_revisions(std::vector<RevisionEntry>& out, const std::string& name, const std::vector<std::string>& folders,
                       bool strict, std::string* problem = nullptr);
// Erases the revisions of path's name in path's folder that are older than
// the 10 newest, except those that cannot be read (one may be the player's
// newest save, held back by a passing fault) and those `keep` claims.
void prune_revisions(const std::string& path, const RevisionKeepTest& keep = {});
// A new revision of `name` in every folder, numbered by the wall clock in
// milliseconds but always above every revision of the name already in the
// folders (a file at the highest number excepted: it ranks as the oldest).
// A folder that cannot be listed or locked is not written. A write that runs
// out of space erases the folder's oldest revision (never the newest intact
// one, nor one that cannot be read or that `keep` claims) and tries once
// more. Pruning after the write spares the same. True only when every folder
// got it; `report` tells which did.
bool write_revision(std::string_view payload, const std::string& name, const std::vector<std::string>& folders,
                    RevisionWriteReport* report = nullptr, const RevisionKeepTest& keep = {});
// The payload of the newest intact revision (on equal numbers, the earlier
// folder's); a file above max_revision_file_bytes is passed over unread.
// False when none is intact, or when the search ends at a folder that cannot
// be listed or a revision that cannot be read (find_newest_revision).
bool read_newest_revision(std::string& out, const std::string& name, const std::vector<std::string>& folders);
// Hands the payload of each intact revision to `judge`, newest first in the
// same order, until it takes one or stops the search. Lets a reader pass over
// an intact revision whose content it cannot use. A damaged revision (short,
// a bad CRC, too large) is passed over. A folder that exists but cannot be
// listed ends the search before any file is read (its revisions might be the
// newest): folder_unreadable. A revision file that cannot be read ends it
// there too, unless a copy of the same revision in another folder is read:
// it may hold the player's newest game, which older progress taken now would
// bury: file_unreadable. `problem` (when given) names the folder or file and
// the system's reason.
RevisionSearch find_newest_revision(const std::string& name, const std::vector<std::string>& folders,
                                    const std::function<RevisionVerdict(const std::string& payload)>& judge,
                                    std::string* problem = nullptr);
// Erases every revision of `name` and the temporaries killed writers left;
// false, erasing nothing, when an existing folder cannot be listed.
bool remove_all_revisions(const std::string& name, const std::vector<std::string>& folders);
