// What a piece of work writes to the log, read back from a log of its own.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <regex>
#include <string>

#include "platform/files/files.h"
#include "platform/log.h"

// Runs `work` with the application-data folder (and so the log) in a
// temporary folder and returns the lines it logged without their time
// stamps. Nothing may reach the standard output meanwhile.
inline std::string logged_lines(const std::function<void()>& work) {
    const char* appdata = std::getenv("APPDATA");
    const std::string saved = appdata ? appdata : "";
    const std::string folder = testing::TempDir() + "qm-log-" + std::to_string(getpid());
    setenv("APPDATA", folder.c_str(), 1);
    reset_log_for_tests();
    testing::internal::CaptureStdout();
    work();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    reset_log_for_tests();
    if (appdata) setenv("APPDATA", saved.c_str(), 1);
    else unsetenv("APPDATA");
    std::string log;
    read_whole_file(folder + "/Quillmarsh/log.txt", log);
    erase_file(folder + "/Quillmarsh/log.txt");
    // "[2026-01-02 10:11:12.123456] " begins each line.
    return std::regex_replace(log, std::regex("(^|\n)\\[[^\\]]*\\] "), "$1");
}
