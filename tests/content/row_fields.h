// A row of a content table as named texts, one a field, and a digest of
// them. A table test keeps one digest a row beside the row's name: when a row
// changes, the test names that row and prints what it now holds, where a sum
// over the whole table only says that some row changed.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct RowFields {
    std::vector<std::pair<std::string, std::string>> fields;  // name, value as text

    // Numbers with every digit a double holds, so two texts are equal
    // exactly when the values are; strings quoted; lists in brackets.
    template <typename T>
    static std::string text_of(const T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            return '"' + value + '"';
        } else if constexpr (std::is_enum_v<T>) {
            return std::to_string(static_cast<std::underlying_type_t<T>>(value));
        } else if constexpr (std::is_floating_point_v<T>) {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", double(value));
            return text;
        } else if constexpr (std::is_arithmetic_v<T>) {
            return std::to_string(value);
        } else {
            std::string out = "[";
            for (const auto& element : value) out += (out.size() > 1 ? ", " : "") + text_of(element);
            return out + "]";
        }
    }

    template <typename T>
    void add(std::string name, const T& value) {
        fields.emplace_back(std::move(name), text_of(value));
    }

    // FNV-1a over "name=value;" of every field in order.
    uint64_t digest() const {
        uint64_t h = 1469598103934665603ull;
        for (const auto& [name, value] : fields)
            for (const std::string& part : {name, std::string("="), value, std::string(";")})
                for (unsigned char c : part) h = (h ^ c) * 1099511628211ull;
        return h;
    }

    // "name=value" of the fields whose text differs from `other`'s (the same
    // fields in the same order), or of every field when `other` is null.
    std::string differing(const RowFields* other = nullptr) const {
        std::string out;
        for (size_t i = 0; i < fields.size(); ++i)
            if (!other || other->fields[i] != fields[i])
                out += (out.empty() ? "" : " ") + fields[i].first + "=" + fields[i].second;
        return out;
    }
};

inline std::string hex_digest(uint64_t digest) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(digest));
    return text;
}
