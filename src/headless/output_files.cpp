#include "headless/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/strings.h"
#include "progression/revision_store.h"

namespace {

// The FIFOs check_output opened, by path, until publish_output writes them.
std::map<std::string, int> held_fifos;

// Opens a FIFO for writing without waiting for a reader (none: ENXIO) and
// keeps it open; true for anything that is no FIFO.
bool hold_fifo(const std::string& path, std::string& why) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode) || held_fifos.count(path)) return true;
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // The reader is there: a full pipe waits for it rather than cut the text.
    if (fd < 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        why = path + ": " + std::strerror(errno) + (errno == ENXIO ? " (the FIFO has no reader)" : "");
        if (fd >= 0) close(fd);
        return false;
    }
    held_fifos[path] = fd;
    return true;
}

bool write_held_fifo(int fd, std::string_view text) {
    const bool written = write_all_to_file(fd, text.data(), text.size());
    const int error = errno;
    if (close(fd) != 0 && written) return false;
    errno = error;
    return written;
}

}  // namespace

OutputCheck check_output(const std::string& path, std::string& why, std::string_view temporary_suffix) {
    why.clear();
    // The file layer makes no folder whose name is not UTF-8: every mode
    // refuses such a path at once, by name, rather than fail on it later.
    if (!is_valid_utf8(path)) {
        why = "is not valid UTF-8, which every path the game writes must be";
        return OutputCheck::refused;
    }
    const OutputTarget target = output_target(path);
    if (target.kind == OutputKind::refused) {
        why = target.problem;
        return OutputCheck::refused;
    }
    if (target.kind == OutputKind::stream) return hold_fifo(path, why) ? OutputCheck::ok : OutputCheck::unwritable;
    why = file_creation_problem(target.path, temporary_suffix);
    return why.empty() ? OutputCheck::ok : OutputCheck::unwritable;
}

bool publish_output(const std::string& path, std::string_view text, std::string* why) {
    const OutputTarget target = output_target(path);
    std::string failure;
    const auto held = held_fifos.find(path);
    if (held != held_fifos.end()) {
        const int fd = held->second;
        held_fifos.erase(held);
        if (write_held_fifo(fd, text)) return true;
        failure = "Failed to write: " + path + ": " + std::strerror(errno);
    } else if (target.kind == OutputKind::refused) {
        failure = "Not writing " + path + ": it " + target.problem;
    } else if (target.kind == OutputKind::file) {
        return write_file_creating_dirs(text, target.path, why);
    } else if (!write_to_stream(path, text.data(), text.size(), true)) {
        failure = "Failed to write: " + path + ": " + std::strerror(errno);
    } else {
        return true;
    }
    log_line(failure);
    if (why) *why = failure;
    return false;
}
