/*
 * Loads the language files into one flat key-to-text table per language code, then merges the
 * tables of a fallback chain into the active table that lookups read. load_languages must run
 * first and set_language after it, and again whenever the current code changes, because the active
 * table is a copy. While loading, regional variants of one language fill each other's gaps. The
 * formatting functions work on text already looked up and put values in place of its brace
 * placeholders. The tables, the list and the current code are plain globals with no lock.
 */
#include "platform/localisation.h"

#include <algorithm>

#include <rapidjson/document.h>

#include "platform/asset_pak.h"
#include "platform/fatal_error.h"
#include "platform/json_parse.h"
#include "platform/log.h"

std::unordered_map<std::string, LanguageTable> language_tables;
std::vector<LanguageListItem> language_list;
std::string current_language_code = "en-US";
LanguageTable active_language_table;

static const char* const malformed_language_file = "Error VC391 (Malformed language file)";

// Walks the root object and its groups into table without recursion (a
// hostile file cannot exhaust the stack). Every member must be an object; one
// with "text" is an entry, one without is a group read by the same rules.
static bool read_language_groups(const rapidjson::Value& root, LanguageTable& table) {
    // The members of one object still to be read. The iterators point into the parsed document,
    // which must outlive the walk.
    struct Level {
        rapidjson::Value::ConstMemberIterator next, end;
    };
    std::vector<Level> stack{{root.MemberBegin(), root.MemberEnd()}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.end) {
            stack.pop_back();
            continue;
        }
        // Stepping past the member before a push matters: the push may move the stack and leave
        // level dangling, and the parent must resume at its next member once the group is popped.
        const auto& member = *level.next++;
        if (!member.value.IsObject()) return false;
        auto text = member.value.FindMember("text");
        if (text == member.value.MemberEnd()) {
            // The group's name is dropped, so keys are flat: {"menu": {"play": {"text": "Play"}}}
            // stores only "play".
            stack.push_back({member.value.MemberBegin(), member.value.MemberEnd()});
            continue;
        }
        if (!text->value.IsString()) return false;
        // Keys and texts end at their first zero character.
        std::string key(member.name.GetString());
        std::string value(text->value.GetString());
        auto [it, added] = table.try_emplace(std::move(key), value);
        // The same key may appear in several groups as long as its text is identical; two
        // different texts for one key refuse the file.
        if (!added && it->second != value) return false;
    }
    return true;
}

bool read_language_file(const std::string& path, const std::string& code, std::string& display_name,
                        std::string* why) {
    const auto refuse = [&](const std::string& problem) {
        if (why) *why = problem;
        return false;
    };
    std::string content;
    if (!read_asset_text(content, path)) return refuse("cannot be read");
    rapidjson::Document doc;
    if (const rapidjson::ParseResult parsed = parse_json(doc, content, json_comments); !parsed)
        return refuse(json_parse_problem(parsed));
    if (!doc.IsObject()) return refuse("its root is not an object");
    // Filled apart from the global tables, so a refused file leaves any earlier table for this
    // code as it was.
    LanguageTable table;
    if (!read_language_groups(doc, table)) return refuse("an entry breaks the format");
    display_name.clear();
    // Taken before the table is moved away and before siblings are merged in, since a sibling's
    // "language-name" could otherwise pass for this file's own.
    if (auto it = table.find(std::string_view("language-name")); it != table.end()) display_name = it->second;
    language_tables[code] = std::move(table);
    share_with_sibling_languages(code);
    return true;
}

static std::string_view base_language(std::string_view tag) { return tag.substr(0, tag.find('-')); }

bool same_base_language(std::string_view a, std::string_view b) {
    std::string_view base = base_language(a);
    // The test for an empty base keeps tags such as "-US" and "-GB" from counting as related.
    return a != b && !base.empty() && base == base_language(b);
}

void merge_missing_entries(LanguageTable& target, const LanguageTable& source) {
    // try_emplace leaves existing keys alone, so the target's own text wins over the source's.
    for (const auto& [key, text] : source) target.try_emplace(key, text);
}

// Siblings are found through language_list, and only those with a table take part. During loading
// a file is listed after it is read, so the first of a family finds nobody and each later one
// shares with all read before it.
void share_with_sibling_languages(const std::string& code) {
    if (!language_tables.contains(code)) return;
    std::vector<LanguageTable*> family;
    for (const LanguageListItem& item : language_list) {
        if (!same_base_language(item.code, code)) continue;
        auto it = language_tables.find(item.code);
        if (it != language_tables.end()) family.push_back(&it->second);
    }
    if (family.empty()) return;
    family.push_back(&language_tables[code]);
    LanguageTable shared;
    // First the union of the family, then that union back into each table: with "a" only in es-419
    // and "b" only in es-ES, both end up with both. Where a key is missing from a table, the
    // earliest family member that has it supplies the text.
    for (const LanguageTable* table : family) merge_missing_entries(shared, *table);
    for (LanguageTable* table : family) merge_missing_entries(*table, shared);
}

std::string normalise_language_tag(std::string_view tag) {
    std::string s(tag);
    std::replace(s.begin(), s.end(), '_', '-');
    // Only the first dash splits the tag; everything after it is upper-cased as one piece. A tag
    // that ends in its dash loses it, so "pt_" becomes "pt".
    size_t dash = s.find('-');
    std::string language = s.substr(0, dash);
    std::string region = dash == std::string::npos ? std::string() : s.substr(dash + 1);
    for (char& c : language)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    for (char& c : region)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return region.empty() ? language : language + "-" + region;
}

std::vector<std::string> language_fallback_chain(std::string_view tag) {
    std::vector<std::string> chain;
    auto add = [&chain](std::string_view code) {
        // Skipping repeats keeps the first, most specific place: "en-US" gives en-US, en, and "en"
        // gives en, en-US.
        if (std::find(chain.begin(), chain.end(), code) == chain.end()) chain.emplace_back(code);
    };
    if (!tag.empty()) add(tag);
    if (tag.find('-') != std::string_view::npos) add(base_language(tag));
    add("en-US");
    return chain;
}

// The file's code comes from its name: the stem up to the last ".", kept whole
// when the only "." starts the name.
static std::string code_from_asset_name(std::string_view name) {
    size_t slash = name.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    size_t dot = file.rfind('.');
    std::string_view stem = (dot == std::string_view::npos || dot == 0) ? file : file.substr(0, dot);
    return normalise_language_tag(stem);
}

void load_languages() {
    language_tables.clear();
    language_list.clear();
    active_language_table.clear();
    // Listed before any file is read, so the list is never empty when the sort below starts at its
    // second item, and the name stays "English" whatever the file says.
    language_list.push_back({"en-US", "English"});
    std::vector<std::string> names;
    list_assets("languages", "*.json", names);
    // Reading order decides which sibling's text fills a gap and which table stays when two names
    // normalise to the same code, so it must not depend on how the assets were listed.
    std::sort(names.begin(), names.end());
    bool any_malformed = false;
    for (const std::string& name : names) {
        const std::string code = code_from_asset_name(name);
        std::string display_name;
        if (std::string why; !read_language_file(name, code, display_name, &why)) {
            // Read the rest first so every bad file is in the log, then stop.
            log_line("Malformed language file: " + name + ": " + why);
            any_malformed = true;
            continue;
        }
        bool listed = std::any_of(language_list.begin(), language_list.end(),
                                  [&](const LanguageListItem& item) { return item.code == code; });
        if (!listed) language_list.push_back({code, display_name.empty() ? code : display_name});
    }
    std::sort(language_list.begin() + 1, language_list.end(),
              [](const LanguageListItem& a, const LanguageListItem& b) { return a.code < b.code; });
    if (any_malformed) fatal_error(0, malformed_language_file);
}

void set_language() {
    active_language_table.clear();
    const std::vector<std::string> chain = language_fallback_chain(current_language_code);
    // An upper bound, since the tables overlap; it spares the merge from rehashing as it grows.
    size_t total = 0;
    for (const std::string& code : chain)
        if (auto it = language_tables.find(code); it != language_tables.end()) total += it->second.size();
    active_language_table.reserve(total);
    // Merging from most to least specific makes the first language that holds a key supply its
    // text. A code without a table is passed over.
    for (const std::string& code : chain)
        if (auto it = language_tables.find(code); it != language_tables.end())
            merge_missing_entries(active_language_table, it->second);
}

std::string translate(std::string_view key) {
    auto it = active_language_table.find(key);
    return it != active_language_table.end() ? it->second : std::string(key);
}

bool has_translation(std::string_view key) { return active_language_table.find(key) != active_language_table.end(); }

std::string translate_with_argument(std::string_view key, const std::string& argument) {
    return format_positional(translate(key), {argument});
}

// Length of the colour markup starting at i ("{{color=...}}" or "{{/color}}"),
// 0 when none starts there. Markup is text for the rich-text painter, so the
// placeholder scans copy it whole.
static size_t colour_markup_length(std::string_view text, size_t i) {
    // The closing tag is 10 characters and the opening one's fixed part is 8, where the search for
    // its end begins. "{{color=FF0000FF}}" finds "}}" at 16 and returns 18.
    std::string_view rest = text.substr(i);
    if (rest.starts_with("{{/color}}")) return 10;
    if (!rest.starts_with("{{color=")) return 0;
    size_t close = rest.find("}}", 8);
    return close == std::string_view::npos ? 0 : close + 2;
}

// Calls fill(name, out) for each placeholder "{name}" (the first "}" after a
// "{" that is not the last character); fill appends what stands in its place.
template <class Fill>
static std::string fill_placeholders(std::string_view text, Fill fill) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{' && i + 1 < text.size()) {
            // Markup must be tried first, or its inner braces would be read as a placeholder.
            if (size_t markup = colour_markup_length(text, i)) {
                out.append(text.substr(i, markup));
                i += markup;
                continue;
            }
            size_t close = text.find('}', i + 1);
            if (close != std::string_view::npos) {
                // For "Hi {name}!" the brace is at 3 and close at 8, so fill gets "name" and
                // "{name}", and the scan resumes at 9. What fill appends is not scanned again, so
                // braces inside an argument stay literal.
                fill(text.substr(i + 1, close - i - 1), text.substr(i, close - i + 1), out);
                i = close + 1;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

std::string format_positional(std::string_view text, const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::string(text);
    // Kept outside the callback so that it counts across placeholders: "{a} and {b}" with the one
    // argument "x" gives "x and {b}". Names play no part, and "{}" takes an argument too.
    size_t next = 0;
    return fill_placeholders(text, [&](std::string_view, std::string_view whole, std::string& out) {
        if (next < arguments.size())
            out += arguments[next++];
        else
            out.append(whole);
    });
}

std::string format_named(std::string_view text, const std::map<std::string, std::string>& values) {
    if (values.empty()) return std::string(text);
    return fill_placeholders(text, [&](std::string_view name, std::string_view whole, std::string& out) {
        auto it = values.find(std::string(name));
        if (it != values.end())
            out += it->second;
        else
            out.append(whole);
    });
}

std::vector<std::string> placeholder_names(std::string_view key) {
    // A key without a translation comes back as itself, so braces in the key are then scanned
    // instead.
    const std::string text = translate(key);
    std::vector<std::string> names;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '{') {
            ++i;
            continue;
        }
        if (size_t markup = colour_markup_length(text, i)) {
            i += markup;
            continue;
        }
        size_t close = text.find('}', i + 1);
        // With no "}" left in the text, no later "{" can be closed either.
        if (close == std::string::npos) break;
        if (close == i + 1) {
            ++i;  // "{}" names nothing; go on after the "{"
            continue;
        }
        names.push_back(text.substr(i + 1, close - i - 1));
        i = close + 1;
    }
    return names;
}

void reset_localisation_for_tests() {
    language_tables.clear();
    language_list.clear();
    active_language_table.clear();
    current_language_code = "en-US";
}
