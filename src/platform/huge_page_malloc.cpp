#include "platform/huge_page_malloc.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

constexpr const char* huge_page_tunable = "glibc.malloc.hugetlb";

// Only the restart asks, and a sanitizer build has no restart.
[[maybe_unused]] bool huge_pages_turned_off() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    // Without the file (no huge pages in the kernel) there is nothing to ask for.
    if (!std::getline(setting, modes)) return true;
    return modes.find("[never]") != std::string::npos;
}

}  // namespace

std::optional<std::string> huge_page_tunables(const char* current) {
    const std::string tunables = current ? current : "";
    if (tunables.find(huge_page_tunable) != std::string::npos) return std::nullopt;
    return tunables + (tunables.empty() ? "" : ":") + huge_page_tunable + "=1";
}

void restart_with_huge_page_malloc(char** argv) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    const char* current = std::getenv("GLIBC_TUNABLES");
    const std::string before = current ? current : "";
    const std::optional<std::string> tunables = huge_page_tunables(current);
    if (!tunables || huge_pages_turned_off()) return;
    if (setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Still here: the restart failed. Go on without it, environment as it was.
    if (current) setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
#endif
}
