#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/app_data.h"
#include "platform/files/files.h"
#include "platform/log.h"

namespace {

// The lock lives as long as this descriptor: closed only for a lock on
// another folder (tests that change APPDATA), never by a child process, which
// does not inherit it across exec.
int held_fd = -1;
std::string held_path;

}  // namespace

std::string take_instance_lock() {
    const std::shared_ptr<const Descriptor> folder = app_data_folder();
    if (!folder) return {};
    const std::string dir = app_data_dir_path();
    const std::string path = path_join(dir, "instance.lock");
    if (held_fd >= 0 && held_path == path) return {};
    const int fd = openat(folder->fd, "instance.lock", O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        log_line("Failed to open the instance lock: " + path + ": " + std::strerror(errno));
        return {};
    }
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return "Quillmarsh is already running with the saves in " + dir +
                   ". Only one game at a time can use them: close the other one, then start this one again.";
        log_line("Failed to take the instance lock: " + path + ": " + std::strerror(error));
        return {};
    }
    if (held_fd >= 0) close(held_fd);
    held_fd = fd;
    held_path = path;
    return {};
}
