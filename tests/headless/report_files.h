// Reading back what the headless runners wrote: a file's text, and its JSON
// parsed with a test failure when it does not parse.
#pragma once
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <string>

#include "platform/files/files.h"

inline std::string read_text(const std::filesystem::path& path) {
    std::string text;
    read_whole_file(path.string(), text);
    return text;
}

inline rapidjson::Document parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    EXPECT_FALSE(document.HasParseError()) << document.GetErrorOffset();
    return document;
}
