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
#include "platform/files.h"
#include "platform/json_parse.h"
#include "platform/localisation.h"
#include "platform/store.h"

namespace {

std::string nested_arrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string nested_objects(size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
}

}  // namespace

TEST(JsonParse, NestingUpToTheBoundParsesAndDeeperIsRefused) {
    rapidjson::Document doc;
    EXPECT_TRUE(parse_json(doc, nested_arrays(json_max_depth)));
    EXPECT_TRUE(doc.IsArray());
    EXPECT_TRUE(parse_json(doc, nested_objects(json_max_depth)));
    for (const std::string& text : {nested_arrays(json_max_depth + 1), nested_objects(json_max_depth + 1),
                                    nested_arrays(2'000'000), std::string(2'000'000, '[')}) {
        const rapidjson::ParseResult result = parse_json(doc, text);
        EXPECT_FALSE(result);
        EXPECT_TRUE(doc.IsNull());
        EXPECT_STREQ(json_parse_error_text(result), "nested deeper than 64 levels");
    }
    // The syntax choices: comments, and text after the root.
    EXPECT_FALSE(parse_json(doc, "{} // note"));
    EXPECT_TRUE(parse_json(doc, "{\"a\":1} // note", json_comments));
    EXPECT_FALSE(parse_json(doc, "{\"a\":1} trailing"));
    EXPECT_TRUE(parse_json(doc, "{\"a\":1} trailing", json_stop_when_done));
    EXPECT_EQ(doc["a"].GetInt(), 1);
    const rapidjson::ParseResult broken = parse_json(doc, "{\"a\" 1}");
    EXPECT_STREQ(json_parse_error_text(broken), "Missing a colon after a name of object member.");
    EXPECT_EQ(broken.Offset(), 5u);
}

TEST(JsonParse, EveryReaderRefusesDeepNesting) {
    init_content_tables();
    const std::string language_file =
        (std::filesystem::path(QM_BUILD_DIR) / ("deep-json-language-" + std::to_string(getpid()) + ".json")).string();
    const std::map<std::string, std::function<bool(const std::string&)>> readers = {
        {"tiled map",
         [](const std::string& text) {
             TiledMap map;
             return load_map_tmj(text, {}, map);
         }},
        {"tileset",
         [](const std::string& text) {
             TiledTileset tileset;
             return load_tileset_tsj(text, "maps/t.tsj", tileset);
         }},
        {"language",
         [&](const std::string& text) {
             if (!write_whole_file(language_file, text)) return true;
             const int mode = asset_source_mode;
             asset_source_mode = asset_source_loose;  // a loose file on disk
             std::string name;
             const bool read = read_language_file(language_file, "xx-XX", name);
             asset_source_mode = mode;
             language_tables.erase("xx-XX");
             return read;
         }},
        {"store stats",
         [](const std::string& text) {
             std::map<std::string, int32_t> stats;
             std::set<std::string> achievements;
             return parse_store_stats(text, stats, achievements);
         }},
        {"store news",
         [](const std::string& text) {
             NewsItem item;
             return parse_steam_news(440, text, item);
         }},
        {"battle suite",
         [](const std::string& text) {
             std::vector<SuiteFixture> fixtures;
             return parse_suite_fixtures(text, fixtures) == 0;
         }},
        {"multi-run page",
         [](const std::string& text) {
             std::string page;
             return build_multi_run_page(page, "deep", text, "",
                                         "@@name@@@@chart_library@@@@name@@@@total_runs@@@@hours_per_run@@"
                                         "@@datasets@@@@run_logs@@");
         }},
        {"analysis data", [](const std::string& text) { return report_json_is_valid(text); }},
    };
    for (const auto& [name, read] : readers) {
        for (const std::string& text : {nested_arrays(2'000'000), "{\"layers\":" + nested_arrays(200'000) + "}",
                                        nested_objects(100'000)}) {
            SCOPED_TRACE(name + " " + text.substr(0, 12));
            testing::internal::CaptureStderr();
            EXPECT_FALSE(read(text));
            testing::internal::GetCapturedStderr();
        }
    }
    std::filesystem::remove(language_file);
}
