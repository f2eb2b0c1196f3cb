/*
 * Drives the store layer through start-up, callback pump and shutdown, with a private
 * application-data folder and an HTTP interface whose replies the tests inject. Statistics and
 * news replies take effect only inside run_store_callbacks, so a test calls it after init_steam or
 * after injecting a reply, and then looks at the globals. A restart is played by start_run, which
 * resets memory but leaves the files, so what is still known afterwards was read from disk. Tables
 * of cases check the choice of language, the news argument, the news parser and the line shown for
 * a news item.
 */
#include "platform/store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/files/files.h"
#include "platform/localisation.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace {

// Every test gets its own application-data folder and a fresh layer, as if the
// program had just started on a machine with these locale variables.
class StoreTest : public ::testing::Test {
protected:
    // The folder APPDATA points at; the layer's own files are in app_dir() below it.
    std::string root;

    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X characters.
        char tmpl[] = "/tmp/qm_store_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        setenv("APPDATA", root.c_str(), 1);
        // Clears the language of the machine the tests run on, so that a test sees only the
        // variables it sets itself.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
        command_line_args.clear();
        reset_log_for_tests();
        reset_store_for_tests();
        reset_settings_for_tests();
        reset_localisation_for_tests();
    }
    void TearDown() override {
        reset_store_for_tests();
        reset_settings_for_tests();
        reset_log_for_tests();
        std::filesystem::remove_all(root);
    }

    std::string app_dir() const { return root + "/Quillmarsh"; }

    // One run of the game up to the first frame's callback pump, with the
    // settings read from "Settings.txt" as a windowed start-up does.
    void start_run() {
        // Only memory is reset here; the settings, statistics and log files stay as the run before
        // left them. No shutdown is done either, so a test that wants the write at shutdown must
        // call shutdown_steam first.
        reset_store_for_tests();
        reset_settings_for_tests();
        register_settings_keys();
        // The settings come before the pump because they hold the key of the news item seen last,
        // which a reply is compared with.
        load_settings();
        enable_test_http(true);
        init_steam();
        // This first pump delivers the statistics; until then stats_ready is false and
        // achievements cannot be set.
        run_store_callbacks();
    }
};

// The game has its own set of locale names, so the user's locale is mapped and not copied: es_MX
// becomes es-419, en_AU becomes en-US and vi_VN becomes "vn". An encoding or a suffix such as
// "@euro" plays no part. A locale without a match, "C" or text that is no locale at all ends as
// en-US.
TEST_F(StoreTest, GameLanguageFollowsTheUserLocale) {
    struct Case {
        const char* lc_all;
        const char* expected;
    } cases[] = {
        {"es_MX.UTF-8", "es-419"}, {"es_ES.UTF-8", "es-ES"}, {"en_GB.UTF-8", "en-GB"},
        {"en_AU.UTF-8", "en-US"},  {"pt_BR.UTF-8", "pt-BR"}, {"pt_PT", "pt-PT"},
        {"zh_TW.UTF-8", "zh-TW"},  {"zh_CN.UTF-8", "zh-CN"}, {"vi_VN", "vn"},
        {"de_DE.UTF-8@euro", "de"}, {"xx_YY.UTF-8", "en-US"}, {"C", "en-US"},
        {"../../etc", "en-US"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lc_all);
        setenv("LC_ALL", c.lc_all, 1);
        // The language is chosen in init_steam, so each case needs a fresh start after its
        // variable is set.
        reset_store_for_tests();
        init_steam();
        EXPECT_EQ(steam_locale, c.expected);
    }
}

// LC_ALL goes before LC_MESSAGES, and LC_MESSAGES before LANG. The variables are set from the
// weakest up and none is removed, so each answer shows which one wins.
TEST_F(StoreTest, LocaleVariablesAreReadInOrderAndEmptyOnesSkipped) {
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(user_locale_name(), "fr-FR");
    setenv("LC_MESSAGES", "it_IT", 1);
    // Set but empty counts as not set, so the search goes on to LC_MESSAGES.
    setenv("LC_ALL", "", 1);
    EXPECT_EQ(user_locale_name(), "it-IT");
    setenv("LC_ALL", "ja_JP.eucJP", 1);
    EXPECT_EQ(user_locale_name(), "ja-JP");
}

// The fallback "de" is no right answer for any of these languages, so it shows plainly when
// nothing matched. "spanish" and "english" need a user locale of the same language with a region:
// es-MX gives es-419, but a bare "es" gives the fallback. "latam" is decided without the locale,
// and names are matched with their case, so "Spanish" is unknown.
TEST_F(StoreTest, SpanishAndEnglishAreDecidedByTheUserLocaleOnly) {
    struct Case {
        const char* language;
        const char* user_locale;
        const char* expected;
    } cases[] = {
        {"spanish", "es-MX", "es-419"}, {"spanish", "es-ES", "es-ES"}, {"spanish", "fr-FR", "de"},
        {"spanish", "es", "de"},        {"english", "en-GB", "en-GB"}, {"english", "en-AU", "en-US"},
        {"english", "en", "de"},        {"latam", "fr-FR", "es-419"},  {"klingon", "en-GB", "de"},
        {"Spanish", "es-MX", "de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.user_locale);
        EXPECT_EQ(locale_for_game_language(c.language, c.user_locale, "de"), c.expected);
    }
}

// The value may be the next argument or follow an equals sign. It must be all digits, from 1 to
// 4294967295: a sign, a space, a letter, 0 or 2^32 makes it invalid, and without a valid one the
// game's own id is used.
TEST_F(StoreTest, NewsAppIdTakesTheFirstValidArgument) {
    const uint32_t own = own_store_app_id;
    struct Case {
        std::vector<std::string> args;
        uint32_t expected;
    } cases[] = {
        {{}, own},
        {{"-steam_news_appid", "1234"}, 1234},
        {{"-steam_news_appid=987"}, 987},
        {{"-steam_news_appid", "+5"}, own},
        {{"-steam_news_appid", "-5"}, own},
        {{"-steam_news_appid", "12a"}, own},
        {{"-steam_news_appid", " 12"}, own},
        {{"-steam_news_appid", "0"}, own},
        {{"-steam_news_appid", "4294967296"}, own},
        {{"-steam_news_appid", "4294967295"}, 4294967295u},
        {{"-steam_news_appid", ""}, own},
        {{"-steam_news_appid"}, own},
        {{"-steam_news_appid="}, own},
        {{"-steam_news_appidx=5"}, own},
        {{"--steam_news_appid=5"}, own},
        // A failed value does not stop the search; the next argument counts on its own.
        {{"-steam_news_appid", "0", "-steam_news_appid=77"}, 77},
        {{"-steam_news_appid", "-steam_news_appid=66"}, 66},
        {{"-steam_news_appid=x", "-steam_news_appid", "55"}, 55},
    };
    for (const Case& c : cases) {
        // news_app_id reads this global at each call, so no restart is needed between the cases.
        command_line_args = c.args;
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(news_app_id(), c.expected);
    }
}

// ---------------------------------------------------------------- statistics

TEST_F(StoreTest, NothingIsUnlockedBeforeTheStatisticsArrive) {
    init_steam();
    ASSERT_FALSE(stats_ready);  // arrives only through the pump
    // Starts as true, so the false expected at the end must have been written by the successful
    // call.
    bool achieved = true;
    int32_t value = 0;
    EXPECT_FALSE(store_set_achievement("ACH_WIN_FIRST_BATTLE"));
    EXPECT_FALSE(store_set_stat("birds_killed", 3));
    EXPECT_FALSE(store_get_achievement("ACH_WIN_FIRST_BATTLE", achieved));
    EXPECT_FALSE(store_store_stats());
    run_store_callbacks();
    ASSERT_TRUE(stats_ready);
    ASSERT_TRUE(store_get_achievement("ACH_WIN_FIRST_BATTLE", achieved));
    EXPECT_FALSE(achieved);
    ASSERT_TRUE(store_get_stat("birds_killed", value));
    // Still 0 and not 3: the early store_set_stat was refused, not kept for later.
    EXPECT_EQ(value, 0);
}

// Covers both ways a change reaches the disk: an explicit store_store_stats, and the write at
// shutdown for what was not stored by then.
TEST_F(StoreTest, UnlocksAndStatisticsSurviveARestart) {
    start_run();
    ASSERT_TRUE(store_set_achievement("ACH_WIN_FIRST_BATTLE"));
    ASSERT_TRUE(store_set_stat("birds_killed", 42));
    ASSERT_TRUE(store_store_stats());

    // The first run ends without a shutdown, so these values can only come from the file written
    // by store_store_stats.
    start_run();
    bool achieved = false;
    int32_t value = 0;
    ASSERT_TRUE(store_get_achievement("ACH_WIN_FIRST_BATTLE", achieved));
    EXPECT_TRUE(achieved);
    ASSERT_TRUE(store_get_achievement("ACH_KILL_100_BIRDS", achieved));
    EXPECT_FALSE(achieved);
    ASSERT_TRUE(store_get_stat("birds_killed", value));
    EXPECT_EQ(value, 42);
    // An unlock is logged once.
    std::string log;
    // The log is not reset between the runs, so it still holds the unlock from the first one.
    ASSERT_TRUE(read_whole_file(app_dir() + "/log.txt", log));
    EXPECT_NE(log.find("Achievement unlocked: ACH_WIN_FIRST_BATTLE"), std::string::npos);

    // Changes not yet stored are written when the layer shuts down.
    ASSERT_TRUE(store_set_achievement("ACH_KILL_100_BIRDS"));
    // Without this call the second unlock would be lost, as start_run only resets the memory.
    shutdown_steam();
    start_run();
    ASSERT_TRUE(store_get_achievement("ACH_KILL_100_BIRDS", achieved));
    EXPECT_TRUE(achieved);
}

TEST_F(StoreTest, BadNamesAndProgressOfUnlockedAchievementsAreRefused) {
    start_run();
    for (const char* name : {"", "has space", "quote\"", "a/b"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store_set_achievement(name));
        EXPECT_FALSE(store_set_stat(name, 1));
    }
    // All its characters are allowed; the length of 65 alone gets it refused.
    EXPECT_FALSE(store_set_achievement(std::string(65, 'A')));
    // Progress is accepted while the achievement is locked. After the unlock the same call is
    // refused, although 90 of 100 would be a step forward.
    EXPECT_TRUE(store_indicate_achievement_progress("ACH_KILL_100_BIRDS", 10, 100));
    ASSERT_TRUE(store_set_achievement("ACH_KILL_100_BIRDS"));
    EXPECT_FALSE(store_indicate_achievement_progress("ACH_KILL_100_BIRDS", 90, 100));
}

// A file that cannot be understood may still hold the player's progress. The layer therefore keeps
// stats_ready false, refuses changes for the run and writes nothing at shutdown.
TEST_F(StoreTest, AStatisticsFileWeCannotReadIsNeverOverwritten) {
    // One fault in each text, from broken syntax to a value of the wrong kind; 4294967296 is 2^32
    // and does not fit the 32-bit statistic. A single bad value is enough to refuse the whole
    // file.
    const char* bad_files[] = {
        "{\"achievements\": [\"ACH_A\"",                    // cut short
        "[]",                                              // not an object
        "{\"stats\": {\"birds_killed\": 1.5}}",            // not an integer
        "{\"stats\": {\"birds_killed\": 4294967296}}",     // does not fit
        "{\"achievements\": [\"ACH A\"]}",                 // not a name
        "{\"achievements\": \"ACH_A\"}",                   // not a list
        "{\"stats\": {}, \"note\": \"caf\xe9\"}",             // not UTF-8
    };
    for (const char* text : bad_files) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(ensure_directory(app_dir()));
        const std::string path = app_dir() + "/store_stats.json";
        ASSERT_TRUE(write_whole_file(path, std::string(text)));
        start_run();
        EXPECT_FALSE(stats_ready);
        EXPECT_FALSE(store_set_achievement("ACH_B"));
        // Shutdown is where unsaved changes are normally written, so the file is compared only
        // after it.
        shutdown_steam();
        std::string after;
        ASSERT_TRUE(read_whole_file(path, after));
        EXPECT_EQ(after, text);
    }
    std::string log;
    ASSERT_TRUE(read_whole_file(app_dir() + "/log.txt", log));
    EXPECT_NE(log.find("Failed to read store statistics: " + app_dir() + "/store_stats.json"), std::string::npos);
    // With the reason: for the last file, a parse error at its offset.
    EXPECT_NE(log.find("/store_stats.json: not valid UTF-8 (offset 26)"), std::string::npos) << log;
}

TEST_F(StoreTest, WithoutAnApplicationDataFolderTheLayerDoesNotStart) {
    ASSERT_TRUE(write_whole_file(root + "/file", std::string("x")));
    setenv("APPDATA", (root + "/file").c_str(), 1);  // a file, so no folder can be made under it
    // A German locale would normally give "de", so en-US at the end shows that start-up stopped
    // before choosing a language.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    init_steam();
    run_store_callbacks();
    EXPECT_FALSE(stats_ready);
    EXPECT_EQ(steam_locale, "en-US");
}

// ---------------------------------------------------------------- news

const char* const valid_news =
    R"({"appnews": {"appid": 5, "newsitems": [
        {"gid": "5123", "title": "Patch notes", "url": "https://example.com/patch"},
        {"gid": "5000", "title": "Older"}]}})";

// Two separate refusals: first there is no HTTP interface, then there is one but the app id is 0.
// The count of 0 shows that neither call got as far as creating a request.
TEST_F(StoreTest, NewsIsRefusedWithoutAnHttpInterface) {
    init_steam();
    EXPECT_FALSE(request_steam_news(news_app_id()));
    enable_test_http(true);
    EXPECT_FALSE(request_steam_news(0));
    EXPECT_EQ(test_http_log().created, 0);
}

// An announcement counts as seen once its key, app id and gid joined as "5:5123", is in the
// settings. The pump writes that key in the same step that shows the item, so the next run finds
// it and stays silent.
TEST_F(StoreTest, ANewAnnouncementIsShownInExactlyOneRun) {
    command_line_args = {"-steam_news_appid=5"};
    start_run();
    // The caller keeps the answer in news_request_pending, and the pump clears it when the reply
    // has been handled.
    news_request_pending = request_steam_news(news_app_id());
    ASSERT_TRUE(news_request_pending);
    EXPECT_EQ(test_http_log().last_url,
              "https://api.steampowered.com/ISteamNews/GetNewsForApp/v2/?appid=5"
              "&count=1&maxlength=0&feeds=steam_community_announcements");
    EXPECT_EQ(test_http_log().timeout_seconds, 10u);

    // A second request while this one is in flight is refused.
    EXPECT_FALSE(request_steam_news(5));
    EXPECT_EQ(test_http_log().created, 1);

    // Apart from the body, the defaults of this type describe a successful reply.
    InjectedHttpReply reply;
    reply.body = valid_news;
    ASSERT_TRUE(inject_http_reply(reply));
    EXPECT_FALSE(news_is_new);  // nothing happens outside the pump
    run_store_callbacks();
    EXPECT_FALSE(news_request_pending);
    EXPECT_TRUE(news_is_new);
    EXPECT_EQ(news_item.app_id, 5u);
    EXPECT_EQ(news_item.gid, "5123");
    EXPECT_EQ(news_item.title, "Patch notes");
    EXPECT_EQ(news_item.url, "https://example.com/patch");
    EXPECT_EQ(last_seen_news_key(), "5:5123");
    std::string settings_file;
    // The settings file is already written here, before any exit, so a run that ends abruptly does
    // not show the item a second time.
    ASSERT_TRUE(read_whole_file(settings_file_path(), settings_file));
    EXPECT_NE(settings_file.find("last_seen_steam_news \"5:5123\""), std::string::npos) << settings_file;
    // The request is given back once its reply is handled; one created must be matched by one
    // released.
    EXPECT_EQ(test_http_log().released, 1);
    EXPECT_EQ(news_line_text(), "new Patch notes");

    // The same reply in the next run shows nothing.
    start_run();
    ASSERT_TRUE(request_steam_news(news_app_id()));
    ASSERT_TRUE(inject_http_reply(reply));
    run_store_callbacks();
    EXPECT_FALSE(news_is_new);
    // An item already seen is not kept in news_item either.
    EXPECT_EQ(news_item.gid, "");
    EXPECT_EQ(last_seen_news_key(), "5:5123");
}

TEST_F(StoreTest, AFailedReplyShowsNothingAndFreesTheRequest) {
    // The body is valid JSON with a good announcement, and the padding alone takes it over 1 MiB,
    // so its size is the only reason to refuse it.
    std::string huge = std::string(R"({"appnews": {"newsitems": [{"gid": "1", "title": "t"}]}, "pad": ")") +
                       std::string(0x100000, 'x') + "\"}";
    // Most cases spoil one field of an otherwise good reply, so a pass shows that this very field
    // is checked.
    struct Case {
        const char* what;
        InjectedHttpReply reply;
    } cases[] = {
        {"io failure", {.io_failure = true, .body = valid_news}},
        {"no record", {.has_record = false, .body = valid_news}},
        {"not successful", {.request_successful = false, .body = valid_news}},
        {"status 404", {.status_code = 404, .body = valid_news}},
        {"size unreadable", {.body_size_readable = false, .body = valid_news}},
        {"empty body", {.body = ""}},
        {"malformed json", {.body = "{\"appnews\": {"}},
        {"empty newsitems", {.body = R"({"appnews": {"newsitems": []}})"}},
        {"empty gid", {.body = R"({"appnews": {"newsitems": [{"gid": "", "title": "t"}]}})"}},
        {"over 1 MiB", {.body = huge}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts the request counters anew, which is why released is 1 in every case and does not
        // add up.
        start_run();
        news_request_pending = request_steam_news(7);
        ASSERT_TRUE(news_request_pending);
        ASSERT_TRUE(inject_http_reply(c.reply));
        run_store_callbacks();
        EXPECT_FALSE(news_request_pending);
        EXPECT_FALSE(news_is_new);
        EXPECT_EQ(news_item.app_id, 0u);
        // A failed reply must not mark anything as seen, or the announcement would be missing from
        // later runs.
        EXPECT_EQ(last_seen_news_key(), "");
        EXPECT_EQ(test_http_log().released, 1);
        EXPECT_EQ(news_request.request_handle, 0u);
        // The request slot is free again.
        EXPECT_TRUE(request_steam_news(7));
    }
    // The oversized body was never copied out of the interface.
    start_run();
    ASSERT_TRUE(request_steam_news(7));
    ASSERT_TRUE(inject_http_reply({.body = huge}));
    run_store_callbacks();
    // The size is asked for first, and a body over the limit is refused on that number alone.
    EXPECT_EQ(test_http_log().body_reads, 0);
}

// Only the first entry counts: [7, {...}] fails although the second one is good. gid and title
// must be strings, so the number 1 is no gid. The url is optional, and one that is missing or of
// another type becomes empty. Comments are accepted, text after the closing brace is not.
TEST_F(StoreTest, ParsingLooksAtTheFirstAnnouncementOnly) {
    struct Case {
        const char* body;
        bool ok;
        const char* url;
    } cases[] = {
        {R"({"appnews": {"newsitems": [{"gid": "1", "title": "T"}]}})", true, ""},
        {R"({"appnews": {"newsitems": [{"gid": "1", "title": "T", "url": 5}]}})", true, ""},
        {R"(// comments as in language files
            {"appnews": /* x */ {"newsitems": [{"gid": "1", "title": "T", "url": "u"}]}})", true, "u"},
        {R"({"appnews": {"newsitems": [7, {"gid": "1", "title": "T"}]}})", false, ""},
        {R"({"appnews": {"newsitems": [{"gid": 1, "title": "T"}]}})", false, ""},
        {R"({"appnews": {"newsitems": [{"gid": "1"}]}})", false, ""},
        {R"({"appnews": {"newsitems": {"gid": "1", "title": "T"}}})", false, ""},
        {R"({"appnews": []})", false, ""},
        {R"([{"appnews": {}}])", false, ""},
        {R"({"appnews": {"newsitems": [{"gid": "1", "title": "T"}]}} trailing)", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        NewsItem item;
        // A leftover value, to show that the parser clears the url when the announcement has none.
        item.url = "stale";
        EXPECT_EQ(parse_steam_news(9, c.body, item), c.ok);
        if (c.ok) {
            EXPECT_EQ(item.app_id, 9u);
            EXPECT_EQ(item.url, c.url);
        }
    }
    // Deep nesting is an error, not a stack overflow.
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    NewsItem item;
    EXPECT_FALSE(parse_steam_news(9, deep, item));
}

// A title of up to 34 bytes is shown whole. A longer one keeps at most 31 bytes and gets three
// dots, which makes 34 again; the "new " in front is not counted. If byte 31 falls inside a
// character, the cut moves back to where that character starts, so 30 letters and a split "é"
// leave 30 letters.
TEST_F(StoreTest, LongTitlesAreCutOnACharacterBoundary) {
    const std::string a31(31, 'a');
    struct Case {
        std::string title;
        std::string shown;
    } cases[] = {
        {std::string(34, 'b'), std::string(34, 'b')},
        {std::string(35, 'b'), std::string(31, 'b') + "..."},
        // "é" (2 bytes) straddling byte 31 is dropped whole.
        {std::string(30, 'a') + "\xC3\xA9" + "zzz", std::string(30, 'a') + "..."},
        // A 4-byte character starting at byte 29 goes whole too.
        {std::string(29, 'a') + "\xF0\x9F\x99\x82" + "zz", std::string(29, 'a') + "..."},
        // Ending exactly at byte 31 keeps it.
        {std::string(29, 'a') + "\xC3\xA9" + "zzzz", std::string(29, 'a') + "\xC3\xA9..."},
        {a31 + "zzzz", a31 + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        news_item.title = c.title;
        EXPECT_EQ(news_line_text(), "new " + c.shown);
    }
}

// The hooks are free functions, so they record their calls here; each case clears the list before
// it starts.
std::vector<std::string> opened_urls;
bool open_ok(const std::string& url) {
    opened_urls.push_back(url);
    return true;
}
// Records the address as well, so a failed attempt can be told from one that was never made.
bool open_fails(const std::string& url) {
    opened_urls.push_back(url);
    return false;
}

// Only http and https addresses are opened, with the scheme in any letter case; "httpx" does not
// count. An empty url leads to the store's news page for the app id, and with app id 0 there is no
// such page, so nothing is opened. The item stops being new only when the hook reports success, so
// after a failure the player can try again.
TEST_F(StoreTest, OpeningTheNewsUsesOnlyWebAddresses) {
    struct Case {
        uint32_t app_id;
        const char* url;
        OpenUrlHook hook;
        const char* opened;  // null: nothing opened
        bool still_new;
    } cases[] = {
        {5, "https://example.com/a", open_ok, "https://example.com/a", false},
        {5, "HTTP://example.com/a", open_ok, "HTTP://example.com/a", false},
        {5, "", open_ok, "https://store.steampowered.com/news/app/5", false},
        {5, "https://example.com/a", open_fails, "https://example.com/a", true},
        {0, "", open_ok, nullptr, true},
        {5, "file:///etc/passwd", open_ok, nullptr, true},
        {5, "javascript:alert(1)", open_ok, nullptr, true},
        {5, "httpx://example.com", open_ok, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        opened_urls.clear();
        set_open_url_hook_for_tests(c.hook);
        // In the order app id, gid, title, url; only the first and last differ between the cases.
        news_item = {c.app_id, "1", "Title", c.url};
        news_is_new = true;
        open_news_item();
        if (c.opened)
            EXPECT_EQ(opened_urls, std::vector<std::string>{c.opened});
        else
            EXPECT_TRUE(opened_urls.empty());
        EXPECT_EQ(news_is_new, c.still_new);
    }
}

}  // namespace
