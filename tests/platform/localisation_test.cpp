/*
 * Exercises the reading of language files, the choice of a language and the filling of
 * placeholders. load_languages reads the files into language_tables, keyed by normalised code, and
 * fills language_list; set_language then makes the texts for current_language_code available to
 * translate. All of these are globals, so tests reset them, and files must be loaded before a
 * language is activated. The fixture works on loose files in a temporary folder, while the last
 * test loads the generated archive.
 */
#include "platform/localisation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/asset_pak.h"
#include "platform/fatal_error.h"
#include "platform/message_box.h"

namespace fs = std::filesystem;

namespace {

// A working folder with loose language files, read in source mode 1.
class LocalisationTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process id separates parallel runs and the counter separates the tests within one
        // run.
        dir = fs::temp_directory_path() / ("qm_lang_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir / "languages");
        old_cwd = fs::current_path();
        // The language files are opened by paths relative to the working folder, such as
        // "languages/xx.json", so the process has to move into the test's folder.
        fs::current_path(dir);
        reset_localisation_for_tests();
        close_asset_paks();
        asset_source_mode = asset_source_loose;
        set_message_sink([this](const std::string&, const std::string& text) { shown = text; });
        // Makes a fatal error throw FatalErrorStop instead of ending the process; load() catches
        // it and looks for the error text in shown.
        set_fatal_exit_hook(throw_fatal_error_stop);
    }
    void TearDown() override {
        set_fatal_exit_hook(nullptr);
        // The sink captured this fixture's pointer, so it must be removed before the fixture is
        // destroyed.
        set_message_sink(nullptr);
        asset_source_mode = asset_source_archive;
        close_asset_paks();
        reset_localisation_for_tests();
        // Leave the folder before deleting it: with a deleted working folder, the current_path()
        // call in the next SetUp would throw.
        fs::current_path(old_cwd);
        fs::remove_all(dir);
    }
    // Binary mode keeps the bytes exactly as given. The stream is a temporary, so the file is
    // flushed and closed by the end of the statement and can be read at once.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / "languages" / name, std::ios::binary) << text;
    }
    // Loads every file; true when it ended in the malformed-file error.
    bool load() {
        try {
            load_languages();
        } catch (const FatalErrorStop&) {
            EXPECT_NE(shown.find("Error VC391 (Malformed language file)"), std::string::npos);
            return true;
        }
        return false;
    }
    // Takes a tag in any spelling that normalises, such as "es_es". It loads nothing, so the
    // tables must be there already.
    void activate(const std::string& code) {
        current_language_code = normalise_language_tag(code);
        set_language();
    }
    fs::path dir, old_cwd;
    std::string shown;
};

TEST_F(LocalisationTest, FileFormatRules) {
    struct Case {
        const char* what;
        std::string json;
        bool valid;
    };
    // An object with a "text" member is an entry, and other objects are groups that may nest.
    // Extra members of an entry are ignored, as "note": 1 shows, but a number or string where a
    // group or entry belongs refuses the file. A key may repeat across groups only with the same
    // text.
    const Case cases[] = {
        {"entries in nested groups",
         R"j({"language-name": {"text": "Deutsch"}, "menu": {"sub": {"menu-play": {"text": "Spielen", "note": 1}}}})j", true},
        {"both kinds of comment", "// top\n{ /* a */ \"k\": {\"text\": \"v\"} // end\n}", true},
        {"empty root", "{}", true},
        {"same key, same text in two groups", R"j({"a": {"k": {"text": "v"}}, "b": {"k": {"text": "v"}}})j", true},
        {"same key, different texts", R"j({"a": {"k": {"text": "v"}}, "b": {"k": {"text": "w"}}})j", false},
        {"root member a string", R"j({"language-name": "Deutsch"})j", false},
        {"group member a number", R"j({"menu": {"menu-play": 3}})j", false},
        {"text a number", R"j({"k": {"text": 5}})j", false},
        {"root an array", R"j([{"k": {"text": "v"}}])j", false},
        {"second root value", R"j({"k": {"text": "v"}} {})j", false},
        {"not JSON", "{k: v}", false},
        {"empty file", "", false},
    };
    for (const Case& c : cases) {
        write("xx.json", c.json);
        std::string name = "stale";
        EXPECT_EQ(read_language_file("languages/xx.json", "xx", name), c.valid) << c.what;
        // A refused file must leave no table behind, not even one with the entries read before the
        // error.
        EXPECT_EQ(language_tables.contains("xx"), c.valid) << c.what;
        // Without this, the table of a valid case would still be there when the next refused case
        // is checked.
        language_tables.clear();
    }
    std::string name;
    EXPECT_FALSE(read_language_file("languages/missing.json", "mm", name));
}

TEST_F(LocalisationTest, TablesHoldKeysByMemberNameAndCutAtZero) {
    write("de.json", R"j({"language-name": {"text": "Deutsch"}, "g": {"h": {"menu-play": {"text": "Spielen"}}},
                        "cut\u0000key": {"text": "before\u0000after"}})j");
    std::string name;
    ASSERT_TRUE(read_language_file("languages/de.json", "de", name));
    EXPECT_EQ(name, "Deutsch");
    const LanguageTable& t = language_tables.at("de");
    EXPECT_EQ(t.at("menu-play"), "Spielen");
    EXPECT_FALSE(t.contains("g"));
    EXPECT_EQ(t.at("cut"), "before");
}

// Refused like any malformed file, and without exhausting the stack; text
// that is not UTF-8 with where it is.
TEST_F(LocalisationTest, DeeplyNestedOrNotUtf8FileIsRefused) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "{\"g\":";
    deep += "{}";
    for (int i = 0; i < 100000; ++i) deep += "}";
    write("deep.json", deep);
    std::string name, why;
    EXPECT_FALSE(read_language_file("languages/deep.json", "deep", name, &why));
    // Each level opens with the five characters {"g": so 64 levels take 64 * 5 = 320, the offset
    // of the brace that would open level 65.
    EXPECT_EQ(why, "nested deeper than 64 levels (offset 320)");
    write("bad.json", "{\"hello\": {\"text\": \"caf\xe9\"}}");
    EXPECT_FALSE(read_language_file("languages/bad.json", "bad", name, &why));
    // The byte e9 starts a three-byte sequence in UTF-8, but a quote follows it. It stands at
    // offset 23, after the 20 characters up to the opening quote of the text and the three letters
    // "caf".
    EXPECT_EQ(why, "not valid UTF-8 (offset 23)");
    EXPECT_FALSE(language_tables.contains("bad"));
}

TEST_F(LocalisationTest, LoadsListsSharesAndFallsBack) {
    write("en-US.json", R"j({"language-name": {"text": "English (US)"}, "hello": {"text": "Hello"},
                           "bye": {"text": "Bye"}, "only-en": {"text": "English only"}})j");
    write("es-419.json", R"j({"language-name": {"text": "Español (Latinoamérica)"}, "hello": {"text": "Hola"},
                            "only-419": {"text": "Solo 419"}})j");
    write("es-ES.json", R"j({"hello": {"text": "Hola!"}, "only-es": {"text": "Solo ES"}})j");
    // The code comes from the file name and is normalised, so this file is listed as pt-BR.
    write("pt_br.json", R"j({"language-name": {"text": "Português"}, "hello": {"text": "Olá"}})j");
    // Not a .json file, so it adds no fifth language to the list.
    write("notes.txt", "not a language");
    EXPECT_FALSE(load());

    ASSERT_EQ(language_list.size(), 4u);
    EXPECT_EQ(language_list[0].code, "en-US");
    EXPECT_EQ(language_list[0].display_name, "English");  // the list keeps its own name
    EXPECT_EQ(language_list[1].code, "es-419");
    EXPECT_EQ(language_list[1].display_name, "Español (Latinoamérica)");
    EXPECT_EQ(language_list[2].code, "es-ES");
    EXPECT_EQ(language_list[2].display_name, "es-ES");  // no language-name
    EXPECT_EQ(language_list[3].code, "pt-BR");

    activate("es-419");
    // A language's own text wins over its sibling's "Hola!". A key that it lacks is taken from the
    // sibling es-ES, and one that no Spanish file has comes from en-US.
    EXPECT_EQ(translate("hello"), "Hola");
    EXPECT_EQ(translate("only-es"), "Solo ES");  // shared by the sibling
    EXPECT_EQ(translate("only-en"), "English only");
    activate("es_es");
    EXPECT_EQ(translate("hello"), "Hola!");
    EXPECT_EQ(translate("only-419"), "Solo 419");
    // No file exists for "de", so lookups end at en-US.
    activate("de");
    EXPECT_EQ(translate("hello"), "Hello");
    EXPECT_EQ(translate("bye"), "Bye");
    // A key without a text is returned as it is, so only has_translation can tell a missing text
    // from one that equals its key.
    EXPECT_EQ(translate("no-such-key"), "no-such-key");
    EXPECT_FALSE(has_translation("no-such-key"));
    EXPECT_TRUE(has_translation("hello"));
    activate("pt-BR");
    EXPECT_EQ(translate("hello"), "Olá");
}

TEST_F(LocalisationTest, SecondFileOfOneCodeReplacesTheFirst) {
    write("pt-BR.json", R"j({"hello": {"text": "first"}, "only-first": {"text": "x"}})j");
    write("pt_BR.json", R"j({"hello": {"text": "second"}})j");  // sorts after "pt-BR.json"
    EXPECT_FALSE(load());
    // One entry is en-US, listed although it has no file here, and the other is pt-BR, listed once
    // for both files.
    EXPECT_EQ(language_list.size(), 2u);
    EXPECT_EQ(language_tables.at("pt-BR").at("hello"), "second");
    // The second file replaces the whole table; the two are not merged.
    EXPECT_FALSE(language_tables.at("pt-BR").contains("only-first"));
}

TEST_F(LocalisationTest, MalformedFileKeepsNoTableAndTheNextFileIsStillRead) {
    write("de.json", R"j({"a": {"k": {"text": "v"}}, "b": {"k": {"text": "w"}}})j");
    write("fr.json", R"j({"hello": {"text": "Bonjour"}})j");
    // The error has to be raised after the remaining files are read: thrown at de.json, it would
    // leave load() before fr.json had a table.
    EXPECT_TRUE(load());
    EXPECT_FALSE(language_tables.contains("de"));
    ASSERT_TRUE(language_tables.contains("fr"));
    EXPECT_EQ(language_tables.at("fr").at("hello"), "Bonjour");
}

TEST_F(LocalisationTest, NoFilesShowsKeys) {
    EXPECT_FALSE(load());
    activate("en-US");
    EXPECT_EQ(translate("menu-play"), "menu-play");
    EXPECT_EQ(language_list.size(), 1u);
}

TEST(LanguageTags, NormaliseChainAndSiblings) {
    // The first part goes to lower case and later parts to upper case, an underscore becomes a
    // hyphen, and a trailing separator is dropped.
    const std::pair<const char*, const char*> tags[] = {
        {"pt_br", "pt-BR"}, {"ES-419", "es-419"}, {"en-", "en"}, {"zh-hant-tw", "zh-HANT-TW"}, {"DE", "de"}, {"", ""},
    };
    for (const auto& [in, out] : tags) EXPECT_EQ(normalise_language_tag(in), out) << in;
    using Chain = std::vector<std::string>;
    // The chain runs from the full tag to its base language and ends with en-US, which is not
    // added again when it is already the first entry.
    EXPECT_EQ(language_fallback_chain("es-419"), (Chain{"es-419", "es", "en-US"}));
    EXPECT_EQ(language_fallback_chain("en-US"), (Chain{"en-US", "en"}));
    EXPECT_EQ(language_fallback_chain("de"), (Chain{"de", "en-US"}));
    EXPECT_EQ(language_fallback_chain(""), (Chain{"en-US"}));
    EXPECT_TRUE(same_base_language("es-ES", "es-419"));
    EXPECT_TRUE(same_base_language("en", "en-GB"));
    // Siblings share a base but differ as tags, so a language is not its own sibling. An empty
    // base, as in "-a" and "-b", matches nothing.
    EXPECT_FALSE(same_base_language("es-ES", "es-ES"));
    EXPECT_FALSE(same_base_language("-a", "-b"));
    EXPECT_FALSE(same_base_language("es", "pt"));
}

TEST(Placeholders, PositionalAndNamedFilling) {
    using Args = std::vector<std::string>;
    struct Case {
        const char* text;
        Args args;
        const char* expected;
    };
    // Arguments go in by order of appearance, whatever stands between the braces: "{x}{}{0}" with
    // 1, 2, 3, 4 gives "123" and the fourth is left over. Placeholders without an argument stay as
    // they are, and double-braced markup uses up no argument.
    const Case positional[] = {
        {"{0} and {1}", {"A"}, "A and {1}"},
        {"{0} and {1}", {}, "{0} and {1}"},
        {"{x}{}{0}", {"1", "2", "3", "4"}, "123"},
        {"open { brace", {"A"}, "open { brace"},
        {"ends with {", {"A"}, "ends with {"},
        {"{{color=FF0000FF}}{0}{{/color}} left", {"9"}, "{{color=FF0000FF}}9{{/color}} left"},
        {"{{color=FF0000FF}}", {"9"}, "{{color=FF0000FF}}"},
    };
    for (const Case& c : positional) EXPECT_EQ(format_positional(c.text, c.args), c.expected) << c.text;

    const std::map<std::string, std::string> one = {{"value1", "10"}};
    EXPECT_EQ(format_named("{value1}/{value2}/{value1}", one), "10/{value2}/10");
    EXPECT_EQ(format_named("{value1}", {}), "{value1}");
    // Names are matched by case, and an empty or unclosed placeholder is copied unchanged.
    EXPECT_EQ(format_named("{}{Value1}{value1", one), "{}{Value1}{value1");
    EXPECT_EQ(format_named("{{color=00FF00FF}}{value1}{{/color}}", one), "{{color=00FF00FF}}10{{/color}}");
}

TEST(Placeholders, NamesOfATranslatedText) {
    reset_localisation_for_tests();
    active_language_table = {{"k", "{a} {}{b} {a} {{color=FFFFFFFF}}{c}{{/color}} {d"}};
    // Names come in order of appearance with repeats kept. The empty {}, the double-braced markup
    // and the unclosed {d add none.
    EXPECT_EQ(placeholder_names("k"), (std::vector<std::string>{"a", "b", "a", "c"}));
    EXPECT_EQ(placeholder_names("{missing}"), (std::vector<std::string>{"missing"}));  // the key is the text
    active_language_table.clear();
    // With the table cleared, translate falls back to the key itself, and the argument is filled
    // into that.
    EXPECT_EQ(translate_with_argument("{0} gold", "5"), "5 gold");
}

TEST(ShippedLanguages, GeneratedArchiveLoadsWithoutErrors) {
    close_asset_paks();
    reset_localisation_for_tests();
    ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    asset_source_mode = asset_source_archive;
    set_fatal_exit_hook(throw_fatal_error_stop);
    // Messages are swallowed here, since a failure already shows as a throw from the exit hook.
    set_message_sink([](const std::string&, const std::string&) {});
    EXPECT_NO_THROW(load_languages());
    set_fatal_exit_hook(nullptr);
    set_message_sink(nullptr);
    ASSERT_TRUE(language_tables.contains("en-US"));
    EXPECT_EQ(language_tables.at("en-US").at("language-name"), "English");
    close_asset_paks();
    reset_localisation_for_tests();
}

}  // namespace
