/*
 * Works out the build, source and data folders at run time and hands them out as C strings kept in
 * static storage. For the first two, an environment variable that is set and not empty wins;
 * otherwise the build folder comes from the running program's path, and the source folder from the
 * CMake cache inside that build folder. A build or source folder that cannot be determined aborts
 * the program.
 */
#include "test_paths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "test paths: %s\n", why.c_str());
    std::abort();
}

std::string find_build_dir() {
    if (const char* set = std::getenv("QM_BUILD_DIR"); set && *set) return set;
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) fail("cannot read /proc/self/exe: " + error.message());
    return exe.parent_path().string();
}

// CMake records the checkout of every build folder in its cache.
std::string find_source_dir() {
    if (const char* set = std::getenv("QM_SOURCE_DIR"); set && *set) return set;
    const fs::path cache = fs::path(qm_test_build_dir()) / "CMakeCache.txt";
    std::ifstream in(cache);
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    fail("no " + key + " in " + cache.string() + "; set QM_SOURCE_DIR to the checkout");
}

}  // namespace

const char* qm_test_build_dir() {
    static const std::string dir = find_build_dir();
    return dir.c_str();
}

const char* qm_test_source_dir() {
    static const std::string dir = find_source_dir();
    return dir.c_str();
}

const char* qm_test_data_dir(const char* source_file) {
    static std::mutex lock;
    static std::set<std::string> folders;  // nodes never move: the pointers stay valid
    fs::path source(source_file);
    if (source.is_relative()) source = fs::path(qm_test_source_dir()) / source;
    const std::string folder = (source.parent_path() / "data").lexically_normal().string();
    std::lock_guard<std::mutex> hold(lock);
    return folders.insert(folder).first->c_str();
}
