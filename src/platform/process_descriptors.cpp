#include "platform/process_descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

bool taken = false;
std::vector<int> open_at_start;  // sorted

bool is_open(int descriptor) { return fcntl(descriptor, F_GETFD) >= 0; }

// The descriptors open now, read from the kernel's list (the listing's own
// left out), else asked one by one up to where callers' numbers end.
std::vector<int> open_descriptors() {
    std::vector<int> found;
    if (DIR* dir = opendir("/proc/self/fd")) {
        const int own = dirfd(dir);
        while (const dirent* entry = readdir(dir)) {
            char* end = nullptr;
            const long number = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && number != own && number >= 0) found.push_back(int(number));
        }
        closedir(dir);
    } else {
        for (int descriptor = 0; descriptor < 1024; ++descriptor)
            if (is_open(descriptor)) found.push_back(descriptor);
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

void take_standard_descriptors() {
    open_at_start = open_descriptors();
    taken = true;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (is_open(descriptor)) continue;
        // The lowest free number is this one: the lower ones are open by now.
        // A machine without /dev/null still gets the number kept, by a
        // descriptor that takes no writes.
        if (open("/dev/null", O_RDWR) < 0) open("/", O_RDONLY | O_DIRECTORY);
    }
}

bool descriptor_was_closed_at_start(int descriptor) {
    return taken && !std::binary_search(open_at_start.begin(), open_at_start.end(), descriptor);
}
