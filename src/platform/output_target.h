// What an output path names, worked out once, so that every judgement of it
// (refused, unwritable, the game's own files, two outputs on one file) and
// its publishing act on the same answer. An output is:
// - one of this process's own descriptors ("/dev/stdout", "/dev/stderr",
//   "/dev/fd/N", "/proc/self/fd/N", or a link to one): written through the
//   descriptor in place, so a redirection with ">>" is appended to and a
//   file behind ">" is written at its offset, never replaced;
// - another device or a FIFO ("/dev/null", a shell's process substitution):
//   opened and written in place, never created, truncated or replaced;
// - a regular file, or nothing yet: replaced whole by write_whole_file_in;
// - refused, and never written: not UTF-8, a folder (by its form or by what
//   stands there), a socket, a loop of links;
// - unreachable: a file on the way, a link on the way that leads nowhere, a
//   folder the system will not look into, another user's link or FIFO in a
//   shared sticky folder (below).
//
// The path is read part by part as the system reads it, each folder opened
// from the one before and held, so that what is judged is what is held and
// everything after acts on it: a link is read from the folder it stands in
// and followed from there. From the first folder that does not exist on,
// nothing can be a link, so the rest is tidied by its words
// ("d/gone/../r.json" is "d/r.json") and writing makes no folder that ".."
// leaves again; what then stands at the tidied path is taken as if it had
// been given so. A link that ends the path is followed by its text under the
// same rule (a link whose target is not there yet names the file the write
// makes, and the link stays); a link on the way must lead to a folder that
// is there. Another user's link, or FIFO, in a folder every user may write
// to and whose sticky bit keeps each file to its owner (/tmp) is never
// followed or written: the target is unreachable.
#pragma once
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

enum class OutputKind { file, stream, refused, unreachable };

// A folder the resolution reached, held open (O_PATH) for as long as any
// target that names it lives.
struct HeldFolder {
    int fd = -1;
    explicit HeldFolder(int descriptor) : fd(descriptor) {}
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
};

struct OutputTarget {
    OutputKind kind = OutputKind::file;
    // The path as it was given, for messages.
    std::string named;
    // A file: where it is replaced or made, links followed and missing
    // folders' detours tidied, so the folders still missing on the way are
    // exactly those the write must make. A stream: what is opened. For
    // messages and for telling outputs apart: the writing acts on `folder`.
    // Empty when no output was given.
    std::string path;
    // Refused: why, as said of the path ("is a folder"). Unreachable: the
    // part of the path at fault and the reason.
    std::string problem;
    int descriptor = -1;  // a stream that is one of this process's descriptors
    // A file, or a stream that is no descriptor of the process's: the
    // deepest folder of its path that exists, held from the resolution on;
    // the folders still to make below it, outermost first; and its name in
    // the last of them.
    std::shared_ptr<const HeldFolder> folder;
    std::vector<std::string> folders_to_make;
    std::string name;
    // A stream the kernel's own link names (/proc/<id>/fd/1): opened by
    // following that link, which is no path another user could plant.
    bool through_kernel_link = false;
};
OutputTarget output_target(const std::string& path);
// The held folder's descriptor, or -1.
inline int folder_of_target(const OutputTarget& target) { return target.folder ? target.folder->fd : -1; }

// True when both name one file: the same device and inode when both exist
// (a link and its target, two spellings, a hard link), else the same
// folder held and the same names below it (a new file named two ways, a
// dangling link and the file it would make). A refused or unreachable
// target, or none, names no file.
bool same_output_file(const OutputTarget& a, const OutputTarget& b);

// A link, FIFO or folder in a folder that every user may write to and whose
// sticky bit keeps each file to its owner (/tmp) may have been put there by
// another user: a link pointing at any file of whoever runs the game, a FIFO
// or folder that hands that user what is written into it. Why `node` (`what`
// it is: "link", "FIFO", "folder"), standing in `folder` (held; `words` names
// it where the system cannot), is not `done_to` ("followed", "written"), or
// empty when it is the effective user's, the folder owner's, or the folder
// is no such shared one.
std::string planted_problem(int folder, const std::string& words, const struct stat& node, const char* what,
                            const char* done_to);

// True when `target` is a stream that is the process's standard output
// ("/dev/stdout", or "/dev/fd/3" given 3>&1): whatever else the run would
// print there would follow the output on the same stream.
bool names_standard_output(const OutputTarget& target);
