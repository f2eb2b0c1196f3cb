// Every text the player sees is a localisation key ("menu-settings") looked up
// in the active language. Language files "languages/<code>.json" hold nested
// groups of entries {"key": {"text": "..."}}; the active table merges the chosen
// language with its base language and "en-US", so a missing text falls back
// and a missing key shows the key itself.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct TextKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using LanguageTable = std::unordered_map<std::string, std::string, TextKeyHash, std::equal_to<>>;

struct LanguageListItem {
    std::string code;
    std::string display_name;
};

extern std::unordered_map<std::string, LanguageTable> language_tables;
// {"en-US", "English"} first, then the other languages by code.
extern std::vector<LanguageListItem> language_list;
extern std::string current_language_code;  // "en-US" until start-up sets it
extern LanguageTable active_language_table;

// Reads every language file by the asset source mode. A file that cannot be
// read or breaks the format keeps no table; the others are still read, and
// then the program stops with "Error VC391 (Malformed language file)".
void load_languages();
// Reads one file and stores its table under code (replacing an earlier one);
// display_name gets its "language-name" text (empty when it has none). On
// failure `why` (when given) says what is wrong (for a parse error, where).
bool read_language_file(const std::string& path, const std::string& code, std::string& display_name,
                        std::string* why = nullptr);
// Rebuilds active_language_table from current_language_code's fallback chain.
void set_language();

// "pt_br" -> "pt-BR", "ES-419" -> "es-419", "zh-hant-tw" -> "zh-HANT-TW".
std::string normalise_language_tag(std::string_view tag);
// Most specific first: "es-419" -> es-419, es, en-US.
std::vector<std::string> language_fallback_chain(std::string_view tag);
// Different tags with the same non-empty base language ("es-ES", "es-419").
bool same_base_language(std::string_view a, std::string_view b);
// Gives every loaded sibling of code (and code itself) the keys any of them has.
void share_with_sibling_languages(const std::string& code);
void merge_missing_entries(LanguageTable& target, const LanguageTable& source);

// The key's text in the active language, or the key itself.
std::string translate(std::string_view key);
bool has_translation(std::string_view key);
std::string translate_with_argument(std::string_view key, const std::string& argument);

// Fills "{...}" placeholders in order of appearance with the arguments; extra
// placeholders stay as they are, surplus arguments are ignored. Colour markup
// ("{{color=RRGGBBAA}}", "{{/color}}") is copied, never filled.
std::string format_positional(std::string_view text, const std::vector<std::string>& arguments);
// Fills "{name}" placeholders whose name the map holds; others stay.
std::string format_named(std::string_view text, const std::map<std::string, std::string>& values);
// The non-empty names between braces in the key's text, in order, repeats kept.
std::vector<std::string> placeholder_names(std::string_view key);

// Tests only: empty tables and list, code "en-US".
void reset_localisation_for_tests();
