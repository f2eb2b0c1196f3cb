// Files and folders that the system refuses to open, for tests of what the
// store does with them. Root opens anything whatever its permissions, so as
// root (and for errors that permissions cannot give, such as EIO) the file
// layer's fault seam refuses the open instead.
#pragma once
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/files/file_faults.h"
#include "platform/files/files.h"

// Makes opening `path` (a file to read, a folder to list) fail with `error`.
inline void make_unreadable(const std::filesystem::path& path, int error) {
    namespace fs = std::filesystem;
    if (error == EACCES && geteuid() != 0)
        fs::permissions(path, fs::is_directory(path) ? fs::perms::owner_write | fs::perms::owner_exec : fs::perms::none);
    else
        set_open_fault_for_tests(path.string(), error);
}

inline void make_readable(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    set_open_fault_for_tests(path.string(), 0);
    std::error_code ignored;
    if (fs::is_directory(path, ignored))
        fs::permissions(path, fs::perms::owner_all, ignored);
    else if (fs::exists(path, ignored))
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ignored);
}
