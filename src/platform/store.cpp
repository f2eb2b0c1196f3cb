/*
 * Keeps the player's statistics and achievements in a JSON file in the save folder, picks a locale
 * from the environment, and fetches and shows a news headline. init_steam reads the file but only
 * queues the outcome; run_store_callbacks delivers it, and until a good outcome has arrived the
 * statistic and achievement calls refuse. News takes the same pump: request_steam_news registers a
 * call, its completion is parsed there, and on_news_received records the item as seen in the
 * settings. The HTTP side answers from replies that a test injects. The state is one StoreState
 * and a few globals without locks, so calls must not overlap between threads.
 */
#include "platform/store.h"

#include <SDL.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/app.h"
#include "platform/files/app_data.h"
#include "platform/files/files.h"
#include "platform/files/unfinished_file.h"
#include "platform/json_parse.h"
#include "platform/localisation.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/strings.h"

// Also the fallback init_steam passes as `current`: a locale whose language has no entry leaves it
// at "en-US".
std::string steam_locale = "en-US";
// Gate for the statistic and achievement calls and for writing the file. It stays false after a
// failed read, which is what keeps an unreadable file from being replaced.
bool stats_ready = false;
NewsItem news_item;
bool news_is_new = false;
bool news_request_pending = false;
// The single news request: a request_handle other than 0 means it is in flight and blocks another
// one.
NewsRequest news_request;

// No store listing exists for this build; any fixed non-zero id will do until
// one does, and "-steam_news_appid" overrides it.
const uint32_t own_store_app_id = 2250720;

static const char* const web_api_host = "https://api.steampowered.com";
static const char* const store_web_host = "https://store.steampowered.com";
static const char* const stats_file_name = "store_stats.json";
// The statistics file is a few hundred bytes; anything this large is not ours.
static const uint64_t stats_file_limit = 1 << 20;
// In bytes, 1 MiB inclusive; a larger news reply counts as a failure and its body is never copied.
static const uint32_t news_body_limit = 0x100000;

namespace {

// `reply` stays empty until inject_http_reply fills it, and the body functions fail for as long as
// it is.
struct TestHttpRequest {
    std::string url;
    std::optional<InjectedHttpReply> reply;
};

// A completion waiting for the next pump. With has_record false the handler gets a null record,
// whatever `record` holds.
struct PendingHttpCompletion {
    uint64_t call_handle = 0;
    bool has_record = false;
    HttpRequestCompleted record;
    bool io_failure = false;
};

// Kept in one object so that reset_store_for_tests can restore it by a single assignment.
struct StoreState {
    bool started = false;
    std::string stats_path;
    std::map<std::string, int32_t> stats;
    std::set<std::string> achievements;
    // Set only when a value really changes and cleared only by a successful write, so a failed
    // write is tried again at shutdown.
    bool unsaved_changes = false;
    // The outcome of reading the file, held from init_steam until the first run_store_callbacks
    // after it.
    std::optional<UserStatsReceived> pending_stats_callback;

    // The HTTP interface exists only when a test enables it.
    bool http_available = false;
    // Both counters start at 1 because a handle of 0 means "none" throughout.
    uint32_t next_request_handle = 1;
    uint64_t next_call_handle = 1;
    std::unordered_map<uint32_t, TestHttpRequest> requests;
    std::vector<PendingHttpCompletion> pending_http;
    uint64_t registered_call = 0;  // the call whose completion we wait for
    TestHttpLog http_log;

    uint64_t stored_workshop_item = 0;
    OpenUrlHook open_url_hook = nullptr;
};

StoreState store;

}  // namespace

std::string last_seen_news_key() { return settings_options.last_seen_steam_news; }

// ---------------------------------------------------------------- language

std::string user_locale_name() {
    const char* raw = nullptr;
    // The first variable that is set and not empty decides, even if its value turns out unusable:
    // LC_ALL=C with LANG=de_DE gives "en-US", not "de-DE".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            raw = value;
            break;
        }
    }
    if (!raw) return "en-US";
    std::string tag(raw);
    // "language_TERRITORY.codeset@modifier": the codeset and modifier say
    // nothing about the language.
    tag = tag.substr(0, tag.find_first_of(".@"));
    // Locale tags use hyphens: "de_DE.UTF-8" has become "de_DE" by now and ends as "de-DE".
    for (char& c : tag)
        if (c == '_') c = '-';
    // Tested after the cut, so that "C.UTF-8" is recognised as "C" too.
    if (tag.empty() || tag == "C" || tag == "POSIX" || tag.size() > 84) return "en-US";
    for (char c : tag)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return "en-US";
    return tag;
}

// Language name to locale tag. The views point at string literals, so they stay valid for the
// whole run; an added entry must do the same.
static const std::unordered_map<std::string_view, std::string_view> steam_language_table = {
    {"arabic", "ar"},     {"bulgarian", "bg"},  {"schinese", "zh-CN"},   {"tchinese", "zh-TW"},
    {"czech", "cs"},      {"danish", "da"},     {"dutch", "nl"},         {"english", "en-US"},
    {"norwegian", "no"},  {"turkish", "tr"},    {"finnish", "fi"},       {"french", "fr"},
    {"german", "de"},     {"greek", "el"},      {"hungarian", "hu"},     {"indonesian", "id"},
    {"italian", "it"},    {"japanese", "ja"},   {"korean", "ko"},        {"ukrainian", "uk"},
    {"polish", "pl"},     {"portuguese", "pt-PT"}, {"brazilian", "pt-BR"}, {"romanian", "ro"},
    {"russian", "ru"},    {"spanish", "es-ES"}, {"latam", "es-419"},     {"swedish", "sv"},
    {"thai", "th"},       {"vietnamese", "vn"},
};

// Splits the tag at its first hyphen and matches case-sensitively. Only Chinese and Portuguese
// look at the rest; for other languages the region is ignored, so "de-AT" and "de" both give
// "german".
std::string game_language_for_locale(std::string_view tag) {
    std::string_view lang = tag.substr(0, tag.find('-'));
    // Without the size test a tag with no hyphen would make substr start past its end, which
    // throws.
    std::string_view rest = lang.size() < tag.size() ? tag.substr(lang.size() + 1) : std::string_view();
    if (lang == "zh") {
        // The script or the territory may decide: "zh-Hant-HK" leaves "Hant-HK" and is
        // traditional, while "zh-CN" and a bare "zh" fall to simplified.
        bool traditional = rest.starts_with("TW") || rest.starts_with("HK") || rest.starts_with("MO") ||
                           rest.starts_with("Hant");
        return traditional ? "tchinese" : "schinese";
    }
    if (lang == "pt") return rest.starts_with("BR") ? "brazilian" : "portuguese";
    static const std::unordered_map<std::string_view, std::string_view> by_language = {
        {"ar", "arabic"},    {"bg", "bulgarian"}, {"cs", "czech"},     {"da", "danish"},
        {"nl", "dutch"},     {"en", "english"},   {"no", "norwegian"}, {"nb", "norwegian"},
        {"nn", "norwegian"}, {"tr", "turkish"},   {"fi", "finnish"},   {"fr", "french"},
        {"de", "german"},    {"el", "greek"},     {"hu", "hungarian"}, {"id", "indonesian"},
        {"it", "italian"},   {"ja", "japanese"},  {"ko", "korean"},    {"uk", "ukrainian"},
        {"pl", "polish"},    {"ro", "romanian"},  {"ru", "russian"},   {"es", "spanish"},
        {"sv", "swedish"},   {"th", "thai"},      {"vi", "vietnamese"},
    };
    auto it = by_language.find(lang);
    // An unknown language gives an empty name, which locale_for_game_language does not find in its
    // table either, so the caller's current locale survives.
    return it == by_language.end() ? std::string() : std::string(it->second);
}

// Spanish and English are settled by the user's own locale because one language name covers
// several regional texts; the other names go through the table. `current` comes back whenever
// nothing fits.
std::string locale_for_game_language(std::string_view language, std::string_view user_locale,
                                     std::string_view current) {
    if (language == "spanish") {
        if (user_locale == "es-ES") return "es-ES";
        // "es-MX" becomes "es-419". A bare "es" names no region and fails the size test, so
        // `current` is kept.
        if (user_locale.size() > 2 && user_locale.find("es-") != std::string_view::npos) return "es-419";
        return std::string(current);
    }
    if (language == "english") {
        if (user_locale == "en-GB") return "en-GB";
        // Regions other than en-GB share one text: "en-AU" becomes "en-US", while a bare "en"
        // keeps `current`.
        if (user_locale.size() > 2 && user_locale.find("en-") != std::string_view::npos) return "en-US";
        return std::string(current);
    }
    auto it = steam_language_table.find(language);
    return it == steam_language_table.end() ? std::string(current) : std::string(it->second);
}

// ---------------------------------------------------------------- statistics

// The member's value, or null. Looked up on const values so both iterators
// have one type (mixed ones make C++20 comparisons ambiguous).
static const rapidjson::Value* find_member(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() ? &it->value : nullptr;
}

// Accepts 1 to 64 ASCII letters, digits or underscores. The same test guards the setters and the
// file parser, so a name that could be set can also be read back; a change here affects which
// existing files still load.
static bool is_stat_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Either member may be missing, so "{}" succeeds with nothing in it, but one bad entry refuses the
// whole text. On failure both outputs are empty and `why`, if given, holds the reason.
bool parse_store_stats(std::string_view text, std::map<std::string, int32_t>& stats,
                       std::set<std::string>& achievements, std::string* why) {
    stats.clear();
    achievements.clear();
    const auto refuse = [&](const std::string& problem) {
        if (why) *why = problem;
        return false;
    };
    rapidjson::Document doc;
    if (const rapidjson::ParseResult parsed = parse_json(doc, text); !parsed) return refuse(json_parse_problem(parsed));
    if (!doc.IsObject()) return refuse("its root is not an object");
    // Collected in locals and moved out only at the end, so a fault halfway through never hands
    // the caller part of the data.
    std::map<std::string, int32_t> read_stats;
    std::set<std::string> read_achievements;
    if (const rapidjson::Value* list = find_member(doc, "stats")) {
        if (!list->IsObject()) return refuse("\"stats\" is not an object");
        for (auto& m : list->GetObject()) {
            std::string_view name(m.name.GetString(), m.name.GetStringLength());
            // IsInt accepts only whole numbers that fit 32 signed bits: 1.5 and 3000000000 are
            // both refused rather than rounded or cut.
            if (!is_stat_name(name) || !m.value.IsInt()) return refuse("a statistic is not a name and a whole number");
            // If a name occurs twice, the later value wins.
            read_stats[std::string(name)] = m.value.GetInt();
        }
    }
    if (const rapidjson::Value* list = find_member(doc, "achievements")) {
        if (!list->IsArray()) return refuse("\"achievements\" is not an array");
        for (auto& v : list->GetArray()) {
            if (!v.IsString()) return refuse("an achievement is not a name");
            std::string_view name(v.GetString(), v.GetStringLength());
            if (!is_stat_name(name)) return refuse("an achievement is not a name");
            read_achievements.emplace(name);
        }
    }
    stats = std::move(read_stats);
    achievements = std::move(read_achievements);
    return true;
}

// Reads the statistics file into the store. A missing file is a first run; a
// file we cannot understand fails, so it is never overwritten with less.
static bool read_stats_file(std::string& why) {
    store.stats.clear();
    store.achievements.clear();
    struct stat st;
    if (stat(reachable_path(store.stats_path).c_str(), &st) != 0) {
        why = std::strerror(errno);
        // A missing file leaves the store empty and counts as success, although `why` is filled.
        // Another error, such as a denied permission, is a failure and keeps the statistics closed
        // for writing.
        return errno == ENOENT;
    }
    // Checked before anything is read: opening a pipe under this name could block, and a huge file
    // would be pulled into memory.
    if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) > stats_file_limit) {
        why = S_ISREG(st.st_mode) ? "too large" : "not a regular file";
        return false;
    }
    std::string text;
    if (!read_whole_file(store.stats_path, text)) {
        why = read_failure_reason(store.stats_path, errno);
        return false;
    }
    return parse_store_stats(text, store.stats, store.achievements, &why);
}

// Writes the whole record each time. The map and the set iterate in name order, so equal contents
// give equal text. The layout must stay what parse_store_stats accepts.
static bool write_stats_file() {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("stats");
    writer.StartObject();
    for (const auto& [name, value] : store.stats) {
        writer.Key(name.c_str(), rapidjson::SizeType(name.size()));
        writer.Int(value);
    }
    writer.EndObject();
    writer.Key("achievements");
    writer.StartArray();
    for (const std::string& name : store.achievements) writer.String(name.c_str(), rapidjson::SizeType(name.size()));
    writer.EndArray();
    writer.EndObject();
    std::string text(buffer.GetString(), buffer.GetSize());
    text += '\n';
    return write_whole_file(store.stats_path, text);
}

void on_user_stats_received(const UserStatsReceived& record) {
    // Only 1 opens the gate; init_steam sends 2 for a failed read. Another result leaves
    // stats_ready as it was.
    if (record.result == 1) stats_ready = true;
}

bool store_get_stat(std::string_view name, int32_t& value) {
    if (!stats_ready || !is_stat_name(name)) return false;
    auto it = store.stats.find(std::string(name));
    // A statistic never set reads as 0 and still succeeds; false is kept for "not ready" and for a
    // bad name.
    value = it == store.stats.end() ? 0 : it->second;
    return true;
}

bool store_set_stat(std::string_view name, int32_t value) {
    if (!stats_ready || !is_stat_name(name)) return false;
    // A new name is created with 0, so setting it to 0 marks nothing unsaved; it reads as 0 with
    // or without an entry in the file.
    int32_t& slot = store.stats[std::string(name)];
    if (slot != value) store.unsaved_changes = true;
    slot = value;
    return true;
}

bool store_get_achievement(std::string_view name, bool& achieved) {
    if (!stats_ready || !is_stat_name(name)) return false;
    achieved = store.achievements.count(std::string(name)) != 0;
    return true;
}

bool store_set_achievement(std::string_view name) {
    if (!stats_ready || !is_stat_name(name)) return false;
    // emplace reports an insertion only the first time, so unlocking again succeeds without a
    // second log line or another write.
    if (store.achievements.emplace(name).second) {
        store.unsaved_changes = true;
        log_line("Achievement unlocked: " + std::string(name));
    }
    return true;
}

// Only logs the progress; nothing is stored. Once the achievement is unlocked it returns false.
bool store_indicate_achievement_progress(std::string_view name, uint32_t current, uint32_t maximum) {
    if (!stats_ready || !is_stat_name(name) || store.achievements.count(std::string(name))) return false;
    log_line("Achievement progress: " + std::string(name) + " " + std::to_string(current) + "/" +
             std::to_string(maximum));
    return true;
}

bool store_store_stats() {
    if (!stats_ready) return false;
    if (!write_stats_file()) {
        log_line("Failed to write store statistics: " + store.stats_path);
        return false;
    }
    // Reached only after a successful write; the failure path above keeps the flag, so the changes
    // are not forgotten.
    store.unsaved_changes = false;
    return true;
}

bool store_stats_unsaved() { return store.unsaved_changes; }

// ---------------------------------------------------------------- start and pump

void init_steam() {
    // Outside StoreState on purpose of lifetime: neither a shutdown nor a test reset clears it, so
    // starting again does not register the handler twice.
    static bool exit_handler_registered = false;
    if (store.started) return;
    std::string dir = app_data_dir_utf8();
    // Without a save folder `started` stays false: no outcome is queued, the statistics never
    // become ready, and a later call tries again.
    if (!dir.empty()) {
        store.started = true;
        store.stats_path = path_join(dir, stats_file_name);
        remove_stale_own_temporaries(store.stats_path);
        std::string user_locale = user_locale_name();
        // With LANG=es_MX.UTF-8 the locale is "es-MX", the language "spanish" and the result
        // "es-419".
        steam_locale = locale_for_game_language(game_language_for_locale(user_locale), user_locale, steam_locale);
        // Asking for the statistics: the answer arrives through the pump, as
        // the store client's would.
        std::string why;
        const bool read = read_stats_file(why);
        if (!read) log_line("Failed to read store statistics: " + store.stats_path + ": " + why);
        store.pending_stats_callback = UserStatsReceived{own_store_app_id, read ? 1 : 2};
    }
    if (!exit_handler_registered) {
        exit_handler_registered = true;
        // Exit handlers and static destructors run in reverse order of registration and
        // construction. Registered at run time, once `store` has been constructed, this one saves
        // before `store` is destroyed.
        std::atexit(shutdown_steam);
    }
}

void shutdown_steam() {
    // Makes a second call harmless, such as the exit handler after an explicit shutdown.
    if (!store.started) return;
    if (stats_ready && store.unsaved_changes) store_store_stats();
    store.started = false;
}

void run_store_callbacks() {
    if (store.pending_stats_callback) {
        UserStatsReceived record = *store.pending_stats_callback;
        // Copied and cleared before delivery, so the outcome is handed over once.
        store.pending_stats_callback.reset();
        on_user_stats_received(record);
    }
    std::vector<PendingHttpCompletion> due;
    // The queue is taken over whole: a completion added while a handler runs waits for the next
    // pump and cannot disturb the vector being walked.
    due.swap(store.pending_http);
    for (const PendingHttpCompletion& c : due) {
        // A completion for a call nobody waits for any more is dropped.
        if (c.call_handle == 0 || c.call_handle != store.registered_call) continue;
        // Unregistered before the handler runs, so that a new request started from its completion
        // can register its own call without being wiped afterwards.
        store.registered_call = 0;
        news_request.call_handle = 0;
        on_news_http_completed(news_request, c.has_record ? &c.record : nullptr, c.io_failure);
    }
}

// ---------------------------------------------------------------- HTTP interface

static uint32_t http_create_get(const std::string& url) {
    if (!store.http_available || url.empty()) return 0;
    uint32_t handle = store.next_request_handle++;
    store.requests[handle].url = url;
    store.http_log.last_url = url;
    store.http_log.created++;
    return handle;
}

// Gives a known request a call handle and transfers nothing; the completion comes from
// inject_http_reply.
static uint64_t http_send(uint32_t handle) {
    return store.requests.count(handle) ? store.next_call_handle++ : 0;
}

static void http_release(uint32_t handle) {
    // Counted only when the handle existed, so releasing twice shows as one in the test log.
    if (store.requests.erase(handle)) store.http_log.released++;
}

static bool http_body_size(uint32_t handle, uint32_t& size) {
    auto it = store.requests.find(handle);
    if (it == store.requests.end() || !it->second.reply || !it->second.reply->body_size_readable) return false;
    // Keeps the cast below from cutting the size to its low 32 bits.
    if (it->second.reply->body.size() > UINT32_MAX) return false;
    size = uint32_t(it->second.reply->body.size());
    return true;
}

static bool http_body_data(uint32_t handle, char* out, uint32_t size) {
    auto it = store.requests.find(handle);
    // The size must equal the body exactly: the copy writes the whole body to `out`, which holds
    // `size` bytes.
    if (it == store.requests.end() || !it->second.reply || it->second.reply->body.size() != size) return false;
    store.http_log.body_reads++;
    std::copy(it->second.reply->body.begin(), it->second.reply->body.end(), out);
    return true;
}

// ---------------------------------------------------------------- news

static bool parse_app_id(std::string_view digits, uint32_t& out) {
    if (digits.empty()) return false;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is:
        // "4294967295" passes and "4294967296" is refused.
        if (value > UINT32_MAX) return false;
    }
    // 0 means "no app" elsewhere, so "0" and "000" are refused.
    if (value == 0) return false;
    out = uint32_t(value);
    return true;
}

// Takes "-steam_news_appid 1234" or "-steam_news_appid=1234". An occurrence without a valid number
// is passed over, so the first valid one wins and the built-in id is used only when there is none.
uint32_t news_app_id() {
    static constexpr std::string_view option = "-steam_news_appid";
    const std::vector<std::string>& args = command_line_args;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        uint32_t id = 0;
        if (arg == option) {
            if (i + 1 < args.size() && parse_app_id(args[i + 1], id)) return id;
        } else if (arg.size() > option.size() && arg.starts_with(option) && arg[option.size()] == '=') {
            if (parse_app_id(arg.substr(option.size() + 1), id)) return id;
        }
    }
    return own_store_app_id;
}

bool request_steam_news(uint32_t app_id) {
    // One request at a time. The handle is cleared in on_news_http_completed, so until a
    // completion is pumped further calls return false.
    if (news_request.request_handle != 0 || !store.http_available || app_id == 0) return false;
    std::string url = std::string(web_api_host) + "/ISteamNews/GetNewsForApp/v2/?appid=" + std::to_string(app_id) +
                      "&count=1&maxlength=0&feeds=steam_community_announcements";
    uint32_t handle = http_create_get(url);
    if (handle == 0) return false;
    store.http_log.timeout_seconds = 10;
    uint64_t call = http_send(handle);
    if (call == 0) {
        // The request was made but not sent; released here because no completion will come to do
        // it. news_request is still untouched, so a later call may try again.
        http_release(handle);
        return false;
    }
    news_request.request_handle = handle;
    news_request.app_id = app_id;
    news_request.completion = on_news_received;
    news_request.user_data = 0;
    news_request.call_handle = call;
    store.registered_call = call;  // replaces any earlier registration
    return true;
}

void on_news_http_completed(NewsRequest& state, const HttpRequestCompleted* record, bool io_failure) {
    NewsItem item;
    // Without a record the handle comes from the stored request, so the request is still released
    // below.
    uint32_t handle = record ? record->request_handle : state.request_handle;
    bool success = false;
    uint32_t size = 0;
    // The order matters: the null test comes before the record is read, and the body size is asked
    // for only after a 200 reply.
    bool failed = !record || io_failure || !record->request_successful || record->status_code != 200 ||
                  !http_body_size(handle, size) || size == 0;
    if (!failed && size <= news_body_limit) {
        std::string body(size, '\0');
        if (http_body_data(handle, body.data(), size)) success = parse_steam_news(state.app_id, body, item);
    }
    // Done on success and failure alike, and only after the body has been copied out.
    if (store.http_available && handle != 0) http_release(handle);

    // The callback is copied and the state cleared before it is called, so the callback finds no
    // request in flight and may start the next one.
    NewsCompletion completion = state.completion;
    uintptr_t user_data = state.user_data;
    state.request_handle = 0;
    state.completion = nullptr;
    state.user_data = 0;
    // Called for failures too, with an empty item; on_news_received needs that to clear its
    // pending flag.
    if (completion) completion(success, item, user_data);
}

// Takes only the first entry of appnews.newsitems. `out` is written after every required field has
// passed, so on failure it keeps its old contents. A missing "url" is allowed and leaves an empty
// address, for which open_news_item builds one.
bool parse_steam_news(uint32_t app_id, std::string_view body, NewsItem& out) {
    rapidjson::Document doc;
    if (!parse_json(doc, body, json_comments) || !doc.IsObject()) return false;
    const rapidjson::Value* appnews = find_member(doc, "appnews");
    if (!appnews || !appnews->IsObject()) return false;
    const rapidjson::Value* items = find_member(*appnews, "newsitems");
    if (!items || !items->IsArray() || items->Empty()) return false;
    const rapidjson::Value& first = (*items)[0];
    if (!first.IsObject()) return false;
    const rapidjson::Value* gid = find_member(first, "gid");
    const rapidjson::Value* title = find_member(first, "title");
    if (!gid || !title || !gid->IsString() || !title->IsString()) return false;
    if (gid->GetStringLength() == 0 || title->GetStringLength() == 0) return false;
    out.app_id = app_id;
    out.gid.assign(gid->GetString(), gid->GetStringLength());
    out.title.assign(title->GetString(), title->GetStringLength());
    const rapidjson::Value* url = find_member(first, "url");
    if (url && url->IsString())
        out.url.assign(url->GetString(), url->GetStringLength());
    else
        out.url.clear();
    return true;
}

std::string news_seen_key(uint32_t app_id, std::string_view gid) {
    // The app id is part of the key, so the same gid under another app counts as different news:
    // app 1234 with gid "567" gives "1234:567".
    return std::to_string(app_id) + ":" + std::string(gid);
}

void on_news_received(bool success, const NewsItem& item, uintptr_t) {
    // Cleared before the checks, so a failed request does not stay pending.
    news_request_pending = false;
    if (!success || item.app_id == 0 || item.gid.empty() || item.title.empty()) return;
    std::string key = news_seen_key(item.app_id, item.gid);
    // Only the last key is kept, so the comparison is with the latest item shown, not with a
    // history.
    if (key == last_seen_news_key()) return;
    news_is_new = true;
    news_item = item;
    // Written at once, so a crash later in this run cannot show it again.
    settings_options.last_seen_steam_news = key;
    save_settings();
}

std::string news_line_text() {
    std::string title = news_item.title;
    // The limits fit together: 31 bytes and three dots make 34, so a shortened title is never
    // longer than one left whole.
    if (title.size() > 34) {
        // Cut at 31 bytes, backing off to the start of a character so the
        // line never ends in a broken one.
        size_t cut = 31;
        // A byte of the form 10xxxxxx continues a character. Three steps are enough because a
        // UTF-8 character has at most four bytes. If a three-byte character starts at byte 30,
        // byte 31 is a continuation, the cut moves to 30 and the character is left out whole.
        for (int back = 0; back < 3 && cut > 0 && (uint8_t(title[cut]) & 0xC0) == 0x80; ++back) --cut;
        if ((uint8_t(title[cut]) & 0xC0) == 0x80) cut = 31;  // not UTF-8 here: plain byte cut
        title = title.substr(0, cut) + "...";
    }
    return translate("new") + " " + title;
}

static bool is_web_address(std::string_view url) {
    auto starts_with_nocase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        // Only the address is lowered, so a prefix must be given in lower case. The cast matters
        // because tolower is undefined for negative values, which a plain char above 127 may have.
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(uint8_t(url[i])) != prefix[i]) return false;
        return true;
    };
    return starts_with_nocase("http://") || starts_with_nocase("https://");
}

void open_news_item() {
    std::string url = news_item.url;
    // An item without an address opens the app's news page instead; app id 0 means no item has
    // arrived, and then nothing happens.
    if (url.empty()) {
        if (news_item.app_id == 0) return;
        url = std::string(store_web_host) + "/news/app/" + std::to_string(news_item.app_id);
    }
    // The address comes from the network: open_web_page hands on only web
    // pages, never a file or another program's scheme.
    if (open_web_page(url)) news_is_new = false;
}

bool open_web_page(const std::string& url) {
    if (!is_web_address(url)) {
        log_line("Refused to open address: " + url);
        return false;
    }
    // True when the test hook says so, or else when SDL returns 0, its success value.
    // open_news_item clears the "new" mark only then, so it stays after a failed attempt.
    return store.open_url_hook ? store.open_url_hook(url) : SDL_OpenURL(url.c_str()) == 0;
}

void clear_stored_workshop_item() {
    // There is no workshop interface to tell; nothing ever stores an id anyway.
    store.stored_workshop_item = 0;
}

// ---------------------------------------------------------------- tests only

void reset_store_for_tests() {
    // Also switches HTTP off, drops the URL hook and restarts the handle counters, so a test must
    // set these up again after a reset.
    store = StoreState{};
    steam_locale = "en-US";
    stats_ready = false;
    news_item = NewsItem{};
    news_is_new = false;
    news_request_pending = false;
    news_request = NewsRequest{};
}

void enable_test_http(bool enabled) { store.http_available = enabled; }

// Needs a request in flight. The reply is attached to the request, where the body functions look
// for it, and its completion is queued; nothing reaches the news code until the next
// run_store_callbacks.
bool inject_http_reply(const InjectedHttpReply& reply) {
    if (news_request.request_handle == 0 || news_request.call_handle == 0) return false;
    auto it = store.requests.find(news_request.request_handle);
    if (it == store.requests.end()) return false;
    it->second.reply = reply;
    PendingHttpCompletion c;
    c.call_handle = news_request.call_handle;
    c.has_record = reply.has_record;
    c.record = {news_request.request_handle, reply.request_successful, reply.status_code};
    c.io_failure = reply.io_failure;
    store.pending_http.push_back(c);
    return true;
}

const TestHttpLog& test_http_log() { return store.http_log; }

void set_open_url_hook_for_tests(OpenUrlHook hook) { store.open_url_hook = hook; }
