// Every reader of JSON text refuses a document nested past the bound as it
// refuses any other malformed text: no stack overflow, no partial result.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/tiled_map.h"
#include "content/tiled_tileset.h"
#include "headless/analysis_report.h"
#include "headless/battle_suite.h"
#include "headless/multi_run_page.h"
#include "platform/asset_pak.h"
#include "platform/files/files.h"
#include "platform/json_parse.h"
#include "platform/localisation.h"
#include "platform/store.h"

namespace {

// Makes JSON text nested to a chosen depth and gives it, and text with bad encoding, first to
// parse_json and then to a table of readers, each reduced to a function from text to bool. Two
// tests walk that table: one with deep documents, the other with a sample the reader takes and
// then the same sample with its "ok" spoiled. The language reader works on a real file, so these
// tests pass it a scratch path and remove the file at the end.
std::string nested_arrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The innermost value is a plain 1, so the depth counts objects only: a depth of 2 gives
// {"a":{"a":1}}.
std::string nested_objects(size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
}

}  // namespace

// The bound is inclusive: json_max_depth levels parse, one more is refused. The message is
// compared whole, with the number in it.
TEST(JsonParse, NestingUpToTheBoundParsesAndDeeperIsRefused) {
    rapidjson::Document doc;
    EXPECT_TRUE(parse_json(doc, nested_arrays(json_max_depth)));
    EXPECT_TRUE(doc.IsArray());
    EXPECT_TRUE(parse_json(doc, nested_objects(json_max_depth)));
    // One level too many of each kind, then two texts deep enough to exhaust the stack of a parser
    // that recurses without a limit. The last never closes its brackets, yet must report the
    // depth: the refusal has to come before the end of the text is reached.
    for (const std::string& text : {nested_arrays(json_max_depth + 1), nested_objects(json_max_depth + 1),
                                    nested_arrays(2'000'000), std::string(2'000'000, '[')}) {
        const rapidjson::ParseResult result = parse_json(doc, text);
        EXPECT_FALSE(result);
        // On the first round doc still held the object parsed above, so null also shows that a
        // refusal clears the earlier value.
        EXPECT_TRUE(doc.IsNull());
        EXPECT_STREQ(json_parse_error_text(result), "nested deeper than 64 levels");
    }
    // The syntax choices: comments, and text after the root.
    EXPECT_FALSE(parse_json(doc, "{} // note"));
    EXPECT_TRUE(parse_json(doc, "{\"a\":1} // note", json_comments));
    EXPECT_FALSE(parse_json(doc, "{\"a\":1} trailing"));
    EXPECT_TRUE(parse_json(doc, "{\"a\":1} trailing", json_stop_when_done));
    // Stopping after the root keeps what was parsed: the trailing word costs nothing of the
    // object.
    EXPECT_EQ(doc["a"].GetInt(), 1);
    const rapidjson::ParseResult broken = parse_json(doc, "{\"a\" 1}");
    EXPECT_STREQ(json_parse_error_text(broken), "Missing a colon after a name of object member.");
    // Offsets count from 0 and the space at 4 is skipped: the error is placed at the 1, where the
    // colon was expected.
    EXPECT_EQ(broken.Offset(), 5u);
}

namespace {

// Each reader of JSON text: true when it takes the text; and a text it takes,
// with one string "ok" in it.
struct JsonReader {
    std::function<bool(const std::string&)> read;
    // The first "ok" in it is the one that gets replaced, so it must stand inside a JSON string
    // and nowhere earlier.
    std::string sample;
};

// The first level goes in without a comma and the other 200 with one in front, which gives a valid
// list of 201 zeros.
std::string suite_fixture_sample() {
    std::string levels;
    for (int i = 0; i < 201; ++i) levels += i ? ",0" : "0";
    return "[{\"id\":\"ok\",\"seed\":1,\"level\":3,\"allies\":[{\"subtype\":\"orc-warrior\",\"x\":0,\"y\":0}],"
           "\"upgrade_levels\":[" + levels + "],\"seconds\":2}]";
}

// The content tables are set up before any reader can run. The language reader keeps its own copy
// of the path, so the table does not depend on the caller's string.
std::map<std::string, JsonReader> every_json_reader(const std::string& language_file) {
    init_content_tables();
    return {
        {"tiled map",
         {[](const std::string& text) {
              TiledMap map;
              return load_map_tmj(text, {}, map);
          },
          R"({"orientation":"ok","width":0,"height":0,"layers":[]})"}},
        {"tileset",
         {[](const std::string& text) {
              TiledTileset tileset;
              return load_tileset_tsj(text, "maps/t.tsj", tileset);
          },
          R"({"image":"ok"})"}},
        {"language",
         {[language_file](const std::string& text) {
              // A failed write counts as "taken", so the refusal checks fail instead of passing
              // without the reader having run.
              if (!write_whole_file(language_file, text)) return true;
              // The source mode is shared by the whole process: it is switched for this one read
              // and put back, or later tests would look for their assets in the wrong place.
              const int mode = asset_source_mode;
              asset_source_mode = asset_source_loose;  // a loose file on disk
              std::string name;
              const bool read = read_language_file(language_file, "xx-XX", name);
              asset_source_mode = mode;
              // Drops whatever the read stored under this code, so that one text leaves nothing
              // behind for the next.
              language_tables.erase("xx-XX");
              return read;
          },
          R"({"greeting": {"text": "ok"}})"}},
        {"store stats",
         {[](const std::string& text) {
              std::map<std::string, int32_t> stats;
              std::set<std::string> achievements;
              return parse_store_stats(text, stats, achievements);
          },
          R"({"achievements": ["ok"]})"}},
        {"store news",
         {[](const std::string& text) {
              NewsItem item;
              return parse_steam_news(440, text, item);
          },
          R"({"appnews": {"appid": 440, "newsitems": [{"gid": "1", "title": "ok", "url": "https://example.com/"}]}})"}},
        {"battle suite",
         {[](const std::string& text) {
              std::vector<SuiteFixture> fixtures;
              // This parser reports success as 0, which the comparison turns into the table's
              // true.
              return parse_suite_fixtures(text, fixtures) == 0;
          },
          suite_fixture_sample()}},
        {"multi-run page",
         {[](const std::string& text) {
              std::string page;
              // The template is little more than the placeholders, with the name in it twice, and
              // the chart library is empty.
              return build_multi_run_page(page, "deep", text, "",
                                          "@@name@@@@chart_library@@@@name@@@@notice@@@@total_runs@@@@hours_per_run@@"
                                          "@@datasets@@@@run_logs@@");
          },
          R"({"simulations": [{"log": [{"message": "ok"}]}]})"}},
        {"analysis data", {[](const std::string& text) { return report_json_is_valid(text); }, R"({"a": "ok"})"}},
    };
}

// The process id keeps test processes running side by side from overwriting each other's file.
std::string scratch_language_file() {
    return (std::filesystem::path(QM_BUILD_DIR) / ("deep-json-language-" + std::to_string(getpid()) + ".json")).string();
}

}  // namespace

TEST(JsonParse, EveryReaderRefusesDeepNesting) {
    const std::string language_file = scratch_language_file();
    for (const auto& [name, reader] : every_json_reader(language_file)) {
        // The second text hides the depth under a "layers" key, so a reader that expects an object
        // at the root meets it too.
        for (const std::string& text : {nested_arrays(2'000'000), "{\"layers\":" + nested_arrays(200'000) + "}",
                                        nested_objects(100'000)}) {
            // Only the first 12 characters go into the trace, as the texts run to millions.
            SCOPED_TRACE(name + " " + text.substr(0, 12));
            // Keeps the readers' complaints out of the test log. Googletest allows one capture of
            // stderr at a time, so each has to be fetched before the next begins.
            testing::internal::CaptureStderr();
            EXPECT_FALSE(reader.read(text));
            testing::internal::GetCapturedStderr();
        }
    }
    std::filesystem::remove(language_file);
}

// Text that is not UTF-8 is refused by the parse itself, wherever it stands
// (a string, a key, a comment, after the root), with the byte's offset; a
// "\u" escape of half a surrogate pair too, which no byte check sees. So no
// reader ever copies such text into a table, a results file or a page.
TEST(JsonParse, TextThatIsNotUtf8IsRefusedWithItsOffset) {
    const struct {
        std::string text;
        unsigned syntax;
        size_t offset;
        const char* reason;
    } cases[] = {
        {"{\"a\":\"caf\xe9\"}", json_strict, 9, "not valid UTF-8"},
        {"{\"\xff\":1}", json_strict, 2, "not valid UTF-8"},
        {"{\"a\":\"\xed\xa0\x80\"}", json_strict, 6, "not valid UTF-8"},  // an encoded surrogate
        {"{\"a\":\"\xc0\xaf\"}", json_strict, 6, "not valid UTF-8"},      // an overlong "/"
        {"{} // \xfe", json_comments, 6, "not valid UTF-8"},
        {"{} \x80", json_stop_when_done, 3, "not valid UTF-8"},
        {"{\"a\":\"\\udc00\"}", json_strict, 13, "The surrogate pair in string is invalid."},
        {"{\"\\ud800x\":1}", json_strict, 2, "The surrogate pair in string is invalid."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        rapidjson::Document doc;
        const rapidjson::ParseResult result = parse_json(doc, c.text, c.syntax);
        EXPECT_FALSE(result);
        EXPECT_TRUE(doc.IsNull());
        // Bytes count from 0: in the first case the bad byte follows {"a":"caf, nine bytes, so it
        // is at 9. The two half pairs differ: the high half is reported at its backslash, 2, the
        // low half at 13, just past the closing quote.
        EXPECT_EQ(result.Offset(), c.offset);
        EXPECT_EQ(json_parse_problem(result), std::string(c.reason) + " (offset " + std::to_string(c.offset) + ")");
    }
    // Well-formed text in every script, escaped or not, still reads.
    rapidjson::Document doc;
    // The four-byte character stands here twice, raw and as an escaped surrogate pair, and both
    // must come out as the same bytes. The last character is U+FFFD itself, which is valid text
    // and not a sign of damage.
    ASSERT_TRUE(parse_json(doc, "{\"a\":\"caf\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x8e\xb2 \\ud83c\\udfb2 \xef\xbf\xbd\"}"));
    EXPECT_STREQ(doc["a"].GetString(), "caf\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x8e\xb2 \xf0\x9f\x8e\xb2 \xef\xbf\xbd");

    const std::string language_file = scratch_language_file();
    for (const auto& [name, reader] : every_json_reader(language_file)) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        // The untouched sample has to pass first, otherwise the refusals below could come from
        // some other fault in it.
        EXPECT_TRUE(reader.read(reader.sample)) << reader.sample;
        // A raw byte that is never valid in UTF-8, then an escape made of plain ASCII that only
        // decoding can refuse.
        for (const char* bad : {"o\xff", "\\udfff"}) {
            std::string text = reader.sample;
            // Without an "ok" in the sample, find gives npos and replace throws.
            text.replace(text.find("ok"), 2, bad);
            EXPECT_FALSE(reader.read(text)) << text;
        }
        testing::internal::GetCapturedStderr();
    }
    std::filesystem::remove(language_file);
}
