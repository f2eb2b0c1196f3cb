// An open file descriptor, and a folder's listing, that close themselves.
// Closing keeps errno, so a failing call's reason survives the clean-up
// after it.
#pragma once
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    bool is_open() const { return fd >= 0; }
    int release() { return std::exchange(fd, -1); }
    void reset() {
        if (fd < 0) return;
        const int error = errno;
        ::close(std::exchange(fd, -1));
        errno = error;
    }
    // Closes now, for a caller that must know the close succeeded (a
    // file's last write can fail there). False with errno set.
    bool close() { return fd < 0 || ::close(std::exchange(fd, -1)) == 0; }
};

struct FolderListing {
    DIR* dir = nullptr;
    FolderListing() = default;
    explicit FolderListing(DIR* listing) : dir(listing) {}
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;
    ~FolderListing() {
        if (!dir) return;
        const int error = errno;
        closedir(dir);
        errno = error;
    }
};
