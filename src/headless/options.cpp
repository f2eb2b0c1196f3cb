#include "headless/options.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/app.h"

std::string get_option_string(const std::string& name, const std::string& fallback) {
    const std::string prefix = name + "=";
    for (const std::string& argument : command_line_args)
        if (argument.compare(0, prefix.size(), prefix) == 0) return argument.substr(prefix.size());
    return fallback;
}

bool get_option_bool(const std::string& name) {
    std::string value = get_option_string(name, "");
    for (char& c : value)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return value == "1" || value == "true" || value == "yes" || value == "on";
}

double get_option_double(const std::string& name, double fallback) {
    const std::string value = get_option_string(name, "");
    if (value.empty()) return fallback;
    char* end = nullptr;
    const double parsed = std::strtod(value.c_str(), &end);
    return end == value.c_str() + value.size() ? parsed : fallback;
}

int32_t get_option_int(const std::string& name) {
    const std::string value = get_option_string(name, "");
    if (value.empty()) return 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(value.c_str(), &end, 10);
    if (end != value.c_str() + value.size()) return 0;
    constexpr long long lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
    return int32_t(parsed < lowest ? lowest : parsed > highest ? highest : parsed);
}

bool parse_option_u32(const std::string& text, uint32_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size()) return false;
    // A 32-bit strtoul: too large saturates, a leading minus negates modulo 2^32.
    const bool negative = text.find('-') != std::string::npos;
    const unsigned long long magnitude = negative ? 0ull - parsed : parsed;
    if (errno == ERANGE || magnitude > 0xFFFFFFFFull)
        out = 0xFFFFFFFFu;
    else
        out = negative ? uint32_t(0u - uint32_t(magnitude)) : uint32_t(magnitude);
    return true;
}
