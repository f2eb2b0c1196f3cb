// What an output path names, worked out once at start, so that every
// judgement of it and its publishing act on one answer. The path is read part
// by part as the system reads it, each folder opened from the one before, and
// the deepest folder that exists is held: what was judged is what is written
// in, whatever is put on the path later. From the first missing folder on,
// the rest is tidied by its words ("d/gone/../r.json" is "d/r.json").
//
// The kinds of output:
// - none: no path was given, and nothing is written;
// - file: a regular file or nothing yet, replaced whole (write_whole_file_in);
// - stream: a device or FIFO, written in place;
// - own_descriptor: one of the process's own descriptors ("/dev/stdout",
//   "/proc/self/fd/N"), written through it, so a ">>" redirection is
//   appended to;
// - refused: not UTF-8, a folder, a socket, a loop of links;
// - unreachable: a file or a link to nothing on the way, a folder the system
//   will not search, another user's link or FIFO in a shared sticky folder.
#pragma once
#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/descriptor.h"

enum class OutputKind { none, file, stream, own_descriptor, refused, unreachable };

// The end of a FIFO or device that the check at start opened (without
// waiting for a reader), kept for publishing: the end of a run never waits
// for a reader that is missing. Shared by the copies of one resolution.
struct HeldStream {
    std::mutex lock;
    Descriptor end;
};

struct OutputTarget {
    OutputKind kind = OutputKind::none;
    // The path as it was given, for messages.
    std::string named;
    // Where the resolution found it, in words (links followed, missing
    // folders' detours tidied), for messages: the writing acts on `folder`.
    std::string path;
    // Refused: why, as said of the path ("is a folder"). Unreachable: the
    // part of the path at fault and the reason, or, for a path in the
    // application-data folder, the sentence that says why it is not used.
    std::string problem;
    int descriptor = -1;  // own_descriptor: which
    // A file or a stream: the deepest folder of its path that exists, held
    // from the resolution on; the folders still to make below it, outermost
    // first; and its name in the last of them.
    std::shared_ptr<const Descriptor> folder;
    std::vector<std::string> folders_to_make;
    std::string name;
    // A stream: its end once the check opened it.
    std::shared_ptr<HeldStream> held = std::make_shared<HeldStream>();
    // A stream the kernel's own link names (/proc/<id>/fd/1): opened by
    // following that link, which is no path another user could plant.
    bool through_kernel_link = false;
    // A file the kernel's own link named (/proc/<id>/fd/3), found at the
    // path it gave: that link, and the file's device and inode. It is
    // written there only while `name` still is that file.
    struct KernelFile {
        std::string link;
        dev_t device = 0;
        ino_t inode = 0;
    };
    std::optional<KernelFile> kernel_file;
};
OutputTarget output_target(const std::string& path);
// The held folder's descriptor, or -1.
inline int held_folder_fd(const OutputTarget& target) { return target.folder ? target.folder->fd : -1; }

// For a file the kernel's own link named: why it can no longer be written
// where that link's path led (the file deleted or moved since, something
// else put at its name); empty while the name still holds that file, and for
// any other target.
std::string kernel_file_problem(const OutputTarget& target);

// True when both name one file: the same device and inode when both exist
// (a link and its target, two spellings, a hard link), else the same
// folder held and the same names below it (a new file named two ways, a
// dangling link and the file it would make). A refused or unreachable
// target, or none, names no file.
bool same_output_file(const OutputTarget& a, const OutputTarget& b);

// The rule for what another user may have planted: in a sticky folder every
// user may write to (/tmp), another user may have put a link to any file of
// ours, or a FIFO or folder that hands them what is written. True when
// `node`, standing in `folder`, is such a one: neither the effective user's
// nor the folder owner's. Anywhere else, whoever's it is, it is not.
// (The kernel's own sticky rule, which keeps a file from being renamed over,
// is sticky_folder_forbids_replacing, in output_publishing.cpp.)
bool planted_in_shared_folder(const struct stat& folder, const struct stat& node);
// The words for it: why `node`, a `what` ("link", "FIFO" or "folder") in
// `folder` (`words` names it where the system cannot), is not `done_to`
// ("followed", "written", "entered"); empty when the rule lets it be.
std::string planted_problem(int folder, const std::string& words, const struct stat& node, const char* what,
                            const char* done_to);

// A stream or one of the process's own descriptors: written in place, a
// line at a time where the output is repeated, and never replaced.
inline bool written_in_place(const OutputTarget& target) {
    return target.kind == OutputKind::stream || target.kind == OutputKind::own_descriptor;
}

// True when `target` is written in place on the process's standard output
// ("/dev/stdout", or "/dev/fd/3" given 3>&1): whatever else the run would
// print there would follow the output on the same stream.
bool names_standard_output(const OutputTarget& target);
