// glibc's malloc gives every large allocation a mapping of its own, and the
// GL driver makes several: the atlas texture, the shadow map, the render
// targets, 48 to 64 MB each. Written for the first time page by page, they
// cost one fault per 4 KiB, which on a virtual machine took most of the time
// to the first frame. glibc backs those mappings with 2 MiB pages when its
// "glibc.malloc.hugetlb" tunable is 1, but it reads tunables only from the
// environment at process start.
#pragma once
#include <optional>
#include <string>

// The GLIBC_TUNABLES value to restart with, given the current one (nullptr
// when unset): the tunable added to the others; nothing when the tunable is
// already there, whatever its value (the restarted run, or a player's own
// choice).
std::optional<std::string> huge_page_tunables(const char* current);

// Runs the program again, in place (same process id, same arguments), with
// the tunables above. Returns without doing anything when they ask for no
// change, when the system has huge pages turned off, in sanitizer builds
// (their allocator is not glibc's) and off glibc; returns as well when the
// restart fails, and the program goes on as it was.
void restart_with_huge_page_malloc(char** argv);
