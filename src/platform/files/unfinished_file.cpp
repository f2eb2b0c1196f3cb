#include "platform/files/unfinished_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <string_view>

#include "platform/files/app_data.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/files/stop_signals.h"

UnfinishedFile::UnfinishedFile(UnfinishedFile&& other) noexcept
    : folder(other.folder), name(std::move(other.name)), file(std::move(other.file)), mark(std::exchange(other.mark, -1)) {
    other.name.clear();
}

void UnfinishedFile::keep() {
    forget_unfinished_file(mark);
    mark = -1;
    name.clear();
}

void UnfinishedFile::undo() {
    const int error = errno;
    if (made()) unlinkat(folder, name.c_str(), 0);
    forget_unfinished_file(mark);
    mark = -1;
    name.clear();
    // A temporary's lock goes only now, once its name is gone.
    file.reset();
    errno = error;
}

UnfinishedFile make_unfinished_file_in(int folder, const std::string& name, int access, mode_t mode) {
    UnfinishedFile made;
    // A second stop signal between the making and the mark would leave the
    // file behind: the signals wait until it is marked.
    StopSignalsHeld held;
    made.file = Descriptor(openat(folder, name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!made.file.is_open()) return made;
    made.folder = folder;
    made.name = name;
    file_stage_reached(FileStage::made);
    made.mark = note_unfinished_file(folder, name);
    return made;
}

// The sweep for leftovers must never take a file of the player's for one:
// the name's form marks it as the program's beyond doubt.
static constexpr std::string_view temporary_mark = ".quillmarsh-";
static constexpr size_t temporary_random_length = 12;
static constexpr std::string_view name_letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Bits for a temporary's name: the kernel's, else the process id, the
// clock and a count. Never the game's generators, which a run replays from
// its seed.
static uint64_t name_bits() {
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == ssize_t(sizeof bits)) return bits;
    static std::atomic<uint64_t> count{0};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t(getpid()) << 32) ^ uint64_t(now.tv_nsec) ^ (uint64_t(now.tv_sec) << 30) ^
           (++count * 0x9E3779B97F4A7C15ull);
}

static std::string temporary_name(const std::string& output_name, bool with_output_name) {
    std::string name = with_output_name ? "." + output_name : std::string();
    name += temporary_mark;
    name += std::to_string(getpid());
    name += '-';
    // Six letters take 36 bits (62^6 < 2^36): each half from a draw of its own.
    for (size_t half = 0; half < 2; ++half) {
        uint64_t bits = name_bits();
        for (size_t i = 0; i < temporary_random_length / 2; ++i, bits /= name_letters.size())
            name += name_letters[bits % name_letters.size()];
    }
    return name;
}

UnfinishedFile make_temporary_in(int folder, const std::string& output_name, mode_t mode) {
    if (folder_is_faulted(folder)) return {};
    bool with_output_name = true;
    for (int attempt = 0; attempt < 64; ++attempt) {
        UnfinishedFile temporary =
            make_unfinished_file_in(folder, temporary_name(output_name, with_output_name), O_RDWR, mode);
        if (!temporary.made()) {
            if (errno == EEXIST) continue;
            // A long output name: the short form fits where the name itself does.
            if (errno == ENAMETOOLONG && with_output_name) {
                with_output_name = false;
                continue;
            }
            return {};
        }
        // Unlocked, the sweep could not tell it from a leftover, nor remove
        // it as one: a lock that fails (ENOLCK where a network file system's
        // lock service is down) fails the write, and the temporary goes.
        int locked;
        do locked = lock_is_faulted() ? -1 : flock(temporary.file.fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat st;
        if (locked != 0 || fstat(temporary.file.fd, &st) != 0) return {};
        if (st.st_nlink > 0) return temporary;
        // Between the open and flock another process's sweep removed it as a
        // leftover: the name is no longer ours to remove (it may be another
        // write's temporary by now), so it is let go, not undone; a new one
        // is made.
        temporary.keep();
    }
    errno = EEXIST;
    return {};
}

// True exactly when `name` has the form of a temporary of `output_name`, in
// either form.
static bool is_temporary_name(std::string_view name, const std::string& output_name) {
    const std::string own_prefix = "." + output_name + std::string(temporary_mark);
    if (name.starts_with(own_prefix))
        name.remove_prefix(own_prefix.size());
    else if (name.starts_with(temporary_mark))
        name.remove_prefix(temporary_mark.size());
    else
        return false;
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view id = name.substr(0, dash), random = name.substr(dash + 1);
    return !id.empty() && id.size() <= 10 && id[0] != '0' &&
           id.find_first_not_of("0123456789") == std::string_view::npos && random.size() == temporary_random_length &&
           random.find_first_not_of(name_letters) == std::string_view::npos;
}

// The temporaries that earlier versions of the program made: the file's
// name, ".tmp-" and six letters or digits ("Settings.txt.tmp-a1B2c3").
static bool is_earlier_temporary_name(std::string_view name, const std::string& output_name) {
    const std::string prefix = output_name + ".tmp-";
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    return name.size() == 6 && name.find_first_not_of(name_letters) == std::string_view::npos;
}

// Removes the temporaries of `name` in `folder` that no live write holds:
// those of today's form, and with `earlier_form` those of the earlier one too.
static void sweep_temporaries_in(int folder, const std::string& output_name, bool earlier_form) {
    if (output_name.empty()) return;
    Descriptor opened(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const FolderListing listing(opened.is_open() ? fdopendir(opened.fd) : nullptr);
    if (!listing.dir) return;
    opened.release();  // the listing closes it now
    while (dirent* entry = readdir(listing.dir)) {
        const char* name = entry->d_name;
        if (!is_temporary_name(name, output_name) && !(earlier_form && is_earlier_temporary_name(name, output_name)))
            continue;
        const Descriptor file(openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (!file.is_open()) continue;
        // A live writer holds the lock on its temporary until it has renamed
        // it; one we can lock was left by a process that died before that.
        // The name must still be the file we locked: never remove another.
        struct stat held, named;
        if (fstat(file.fd, &held) == 0 && S_ISREG(held.st_mode) && flock(file.fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(named, held))
            unlinkat(folder, name, 0);
    }
}

void remove_stale_temporaries_in(int folder, const std::string& name) { sweep_temporaries_in(folder, name, false); }

void remove_stale_own_temporaries(const std::string& path) {
    if (path.empty()) return;
    const std::string app_data = app_data_dir_path();
    const bool own_folder = !app_data.empty() && path.starts_with(app_data + "/");
    const Descriptor folder = open_folder(folder_of(path));
    if (folder.is_open()) sweep_temporaries_in(folder.fd, file_name_of(path), own_folder);
}
