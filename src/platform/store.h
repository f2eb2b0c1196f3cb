// The offline store layer: game language, user statistics and achievements,
// and the store's newest announcement for the title menu.
//
// There is no store client and no network here. Statistics and achievements
// live in "store_stats.json" in the application-data folder (replaced
// atomically), so unlocks survive a restart. The news request is refused
// because no HTTP interface exists; tests install one that never touches the
// network and inject its replies, which then travel the same completion path
// (`run_store_callbacks`) the game pumps every frame.
//
// Everything here runs on the main thread.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

// Locale code for the localisation; "en-US" until `init_steam` changes it.
extern std::string steam_locale;
// True once the user statistics have been received; every statistic and
// achievement call below fails without effect until then.
extern bool stats_ready;

struct NewsItem {
    uint32_t app_id = 0;
    std::string gid;
    std::string title;
    std::string url;
};

// The announcement shown on the title menu (empty until one is accepted).
extern NewsItem news_item;
// Set when an announcement not seen before arrives; cleared once it is opened.
extern bool news_is_new;
// Set by the start-up from `request_steam_news`; cleared when the answer is handled.
extern bool news_request_pending;

using NewsCompletion = void (*)(bool success, const NewsItem& item, uintptr_t user_data);

// The one HTTP request in flight (request handle 0 = none).
struct NewsRequest {
    uint32_t request_handle = 0;
    uint32_t app_id = 0;
    NewsCompletion completion = nullptr;
    uintptr_t user_data = 0;
    uint64_t call_handle = 0;  // the registered completion
};
extern NewsRequest news_request;

// What the store reports when the user statistics arrive; result 1 is OK.
struct UserStatsReceived {
    uint64_t game_id = 0;
    int result = 0;
};

// What the HTTP interface reports when a request ends.
struct HttpRequestCompleted {
    uint32_t request_handle = 0;
    bool request_successful = false;
    int status_code = 0;
};

// Starts the layer (fails only without an application-data folder), sets
// `steam_locale` from the game language and asks for the user statistics,
// which arrive at the next `run_store_callbacks`. Registers
// `shutdown_steam` to run at exit, also when the start failed.
void init_steam();
// Writes statistics changed since the last store, then stops the layer.
void shutdown_steam();
// The per-frame callback pump: delivers the statistics and HTTP completions.
void run_store_callbacks();

// The user's locale from LC_ALL, LC_MESSAGES or LANG (the first set one),
// as a tag: "es_MX.UTF-8" -> "es-MX". "en-US" when none names a language.
std::string user_locale_name();
// The store's language name for a locale tag ("es-MX" -> "spanish"), or empty
// for a language the store does not know.
std::string game_language_for_locale(std::string_view locale_tag);
// The locale code for a game language: "spanish" and "english" are decided by
// the user locale, the others by the table; otherwise `current` stays.
std::string locale_for_game_language(std::string_view language, std::string_view user_locale,
                                     std::string_view current);

void on_user_stats_received(const UserStatsReceived& record);

// Statistics and achievements. All fail (false, nothing changed) while
// `stats_ready` is false or for a name that is not a plain identifier.
bool store_get_stat(std::string_view name, int32_t& value);
bool store_set_stat(std::string_view name, int32_t value);
bool store_get_achievement(std::string_view name, bool& achieved);
bool store_set_achievement(std::string_view name);
bool store_indicate_achievement_progress(std::string_view name, uint32_t current, uint32_t maximum);
// Writes the statistics file (atomically); false when it could not be written.
bool store_store_stats();
// The text of "store_stats.json": {"stats": {name: int}, "achievements": [name]}.
// False (and both outputs empty) for anything else, with `why` (when given)
// saying what is wrong.
bool parse_store_stats(std::string_view text, std::map<std::string, int32_t>& stats,
                       std::set<std::string>& achievements, std::string* why = nullptr);
// True while statistics or achievements changed since they were last written.
bool store_stats_unsaved();

// The app id whose news to show, from "-steam_news_appid" arguments; never 0.
uint32_t news_app_id();
extern const uint32_t own_store_app_id;

bool request_steam_news(uint32_t app_id);
// `record` is null when the completion came without one.
void on_news_http_completed(NewsRequest& state, const HttpRequestCompleted* record, bool io_failure);
bool parse_steam_news(uint32_t app_id, std::string_view body, NewsItem& out);
void on_news_received(bool success, const NewsItem& item, uintptr_t user_data);
std::string news_seen_key(uint32_t app_id, std::string_view gid);
// The title-menu line: the word for "new", a blank and the (possibly cut) title.
std::string news_line_text();
// Opens the item's page in the browser (http and https only).
void open_news_item();
// Hands a web page to the browser (the test hook when set). Anything but an
// http or https address is refused and logged; true when the page opened.
bool open_web_page(const std::string& url);
void clear_stored_workshop_item();

// The settings value "last_seen_steam_news": the key of the last announcement shown.
std::string last_seen_news_key();

// ---- Tests only ----

// Forgets every state of the layer (as at process start), keeps files.
void reset_store_for_tests();

// An HTTP interface without a network: while enabled, requests are created and
// "sent"; `inject_http_reply` completes the call in flight at the next pump.
struct InjectedHttpReply {
    bool io_failure = false;
    bool has_record = true;
    bool request_successful = true;
    int status_code = 200;
    bool body_size_readable = true;
    std::string body;
};
struct TestHttpLog {
    std::string last_url;
    uint32_t timeout_seconds = 0;
    int created = 0;
    int released = 0;
    int body_reads = 0;
};
void enable_test_http(bool enabled);
// False when no call is in flight.
bool inject_http_reply(const InjectedHttpReply& reply);
const TestHttpLog& test_http_log();

// Replaces the browser call; the hook returns whether the page opened.
using OpenUrlHook = bool (*)(const std::string& url);
void set_open_url_hook_for_tests(OpenUrlHook hook);
