/*
 * Runs the settings reader and writer on real files below a temporary folder that APPDATA points
 * at for the length of one test. The options, the applied values such as window_mode and the key
 * bindings are globals, so the fixture resets the settings before and after a test, and tests
 * reset them again between two loads. A typical test writes Settings.txt, loads it through the
 * start-up path, and compares the globals with the messages left in log.txt. The saving tests then
 * compare the text on disk. A save needs its keys known first, so a test that saves without
 * loading calls register_settings_keys itself.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>

#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/frame_driver.h"
#include "platform/input.h"
#include "platform/log.h"

namespace fs = std::filesystem;

namespace {

// What follows the header line when no option was changed: the strings, then the ints, then the
// floats, in alphabetical order within each group, with CR LF line ends. The comparison is byte
// for byte, so a key that is added or renamed, or a default that changes, must be entered here
// too.
const char* const default_body =
    "language \"\"\r\n"
    "last_seen_steam_news \"\"\r\n"
    "resolution \"\"\r\n"
    "advanced_info_tooltips_always 0\r\n"
    "bindings_saved 0\r\n"
    "disable_tutorial 0\r\n"
    "frame_rate_limit 0\r\n"
    "go_back_one_level_when_losing_to_a_boss 0\r\n"
    "mute_in_background 0\r\n"
    "screen_mode 0\r\n"
    "show_dps_meter 0\r\n"
    "unit_hover_tooltip_floating 0\r\n"
    "vsync 1\r\n"
    "volume_ambient 1\r\n"
    "volume_master 0.5\r\n"
    "volume_music 1\r\n"
    "volume_sfx 1\r\n";

// Only this start of the first line is fixed; the date and time after it differ from run to run.
const std::string header = "# Generated automatically on ";

// Gives a test its own APPDATA folder and helpers to write, load and read back Settings.txt.
class SettingsTest : public ::testing::Test {
protected:
    // The process id keeps test programs that run side by side apart, and the counter does the
    // same for the tests within one program. The reset comes last, when APPDATA already names the
    // new folder.
    void SetUp() override {
        static int counter = 0;
        root = fs::temp_directory_path() / ("qm_settings_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(root);
        // The text is copied into old_appdata before setenv, because the pointer from getenv need
        // not stay valid once the variable is changed.
        const char* old = std::getenv("APPDATA");
        had_appdata = old != nullptr;
        if (old) old_appdata = old;
        setenv("APPDATA", root.c_str(), 1);
        reset_settings_for_tests();
    }
    // A variable that was not set before is removed again instead of being left as an empty
    // string, which is why had_appdata is kept apart from old_appdata.
    void TearDown() override {
        reset_settings_for_tests();
        if (had_appdata)
            setenv("APPDATA", old_appdata.c_str(), 1);
        else
            unsetenv("APPDATA");
        fs::remove_all(root);
    }
    std::string path() const { return (root / "Quillmarsh" / "CloudSave" / "Settings.txt").string(); }
    // Binary mode keeps CR LF and zero bytes as the test wrote them. The stream is a temporary, so
    // the file is flushed and closed at the end of the statement, before a load can open it.
    void write_settings(const std::string& text) const {
        fs::create_directories(root / "Quillmarsh" / "CloudSave");
        std::ofstream(path(), std::ios::binary) << text;
    }
    std::string read_settings() const {
        std::string s;
        read_whole_file(path(), s);
        return s;
    }
    // Loads and applies `text` as the settings file; returns the messages the
    // reader logged, one per line, without their time stamps. A normal start
    // prints nothing on standard output.
    std::string load(const std::string& text) {
        write_settings(text);
        return load_logged();
    }
    // Loads whatever is on disk, or nothing when the file is missing. The old log is removed
    // first, so the result holds the messages of this load alone. Each line is cut after its first
    // "] ", where the time stamp ends, so the log must keep that form; a later "] " inside a
    // message stays.
    std::string load_logged() {
        reset_log_for_tests();
        fs::remove(root / "Quillmarsh" / "log.txt");
        testing::internal::CaptureStdout();
        load_and_apply_settings();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        std::ifstream log(root / "Quillmarsh" / "log.txt");
        std::string messages, line;
        while (std::getline(log, line)) messages += line.substr(line.find("] ") + 2) + "\n";
        return messages;
    }
    fs::path root;
    bool had_appdata = false;
    std::string old_appdata;
};

// A first start has no settings file: the log says so as information, not as
// an error. A file that is there and cannot be read is one, with the reason.
TEST_F(SettingsTest, FirstRunWritesTheDefaultFile) {
    std::string out = load_logged();
    EXPECT_EQ(out, "No settings file yet; the defaults are used: " + path() + "\n");
    // Leaving out the first letter catches both "Error" and "error".
    EXPECT_EQ(out.find("rror"), std::string::npos);
    ASSERT_TRUE(save_settings());
    std::string text = read_settings();
    ASSERT_TRUE(text.starts_with(header));
    size_t first_end = text.find("\r\n");
    ASSERT_NE(first_end, std::string::npos);
    EXPECT_GT(first_end, header.size());  // a date and time stands in the header
    // The 2 skips the CR LF, so the comparison starts at the first key.
    EXPECT_EQ(text.substr(first_end + 2), default_body);
    EXPECT_TRUE(vsync_enabled);
    EXPECT_EQ(window_mode, screen_windowed);
    EXPECT_EQ(frame_rate_cap, 0);
}

// Floats are written with six significant digits, so a saved value may come back slightly changed:
// one third is stored as 0.333333 and 0.00001 as 1e-05.
TEST_F(SettingsTest, SavedFileReadsBackToTheSameValues) {
    register_settings_keys();
    settings_options.volume_music = 1.0f / 3.0f;
    settings_options.volume_sfx = 0.00001f;
    settings_options.screen_mode = screen_exclusive;
    settings_options.language = "pt-BR";
    settings_extra_entries = {{"bind_shoot_fireball", "left_mouse_button"}};
    ASSERT_TRUE(save_settings());
    const std::string text = read_settings();
    // Entries without a registered key go between the last string, resolution, and the first int,
    // advanced_info_tooltips_always.
    EXPECT_NE(text.find("resolution \"\"\r\nbind_shoot_fireball \"left_mouse_button\"\r\nadvanced_info"),
              std::string::npos);
    EXPECT_NE(text.find("volume_music 0.333333\r\n"), std::string::npos);
    EXPECT_NE(text.find("volume_sfx 1e-05\r\n"), std::string::npos);

    // Without this reset the checks below could pass on values still in memory from before the
    // save.
    reset_settings_for_tests();
    EXPECT_EQ(load_logged(), "");
    EXPECT_EQ(settings_options.screen_mode, screen_exclusive);
    EXPECT_EQ(window_mode, screen_exclusive);
    EXPECT_EQ(settings_options.language, "pt-BR");
    // Comparing with 1.0f / 3.0f would fail: it lies about 11 float steps from 0.333333f, and
    // EXPECT_FLOAT_EQ allows 4.
    EXPECT_FLOAT_EQ(settings_options.volume_music, 0.333333f);
    ASSERT_EQ(settings_extra_entries.size(), 1u);
    EXPECT_EQ(settings_extra_entries[0].value, "left_mouse_button");
}

// A known key with a malformed number becomes 0 with a warning and does not keep its default:
// "volume_master 0.5x" ends as 0, though the default is 0.5. A line that cannot be split into key
// and value changes nothing, so "vsync\t0" leaves vsync at 1.
TEST_F(SettingsTest, EachLineRuleGivesItsMessageAndValue) {
    // The label is shown on failure, printed is the exact log text expected, and holds is asked
    // after the load.
    struct Case {
        const char* what;
        std::string file;
        std::string printed;
        std::function<bool()> holds;
    };
    // A reference to the global itself, so the predicates see the values of the load just done,
    // not those from when the table was built.
    const SettingsOptions& o = settings_options;
    // The two files with a zero byte give their length (23 and 15), since a plain literal would
    // end at that byte. 4294967297 is 2^32 + 1, which would pass as screen mode 1 if it were cut
    // to 32 bits. Volumes outside 0 to 1 are clamped without a message, so 2.5 becomes 1, and a
    // frame rate that is not offered becomes 0 just as quietly; a screen mode outside 0 to 2
    // becomes 0 with a warning.
    const std::vector<Case> cases = {
        {"frame rate not offered", "frame_rate_limit 75\n", "", [&] { return o.frame_rate_limit == 0 && frame_rate_cap == 0; }},
        {"frame rate offered", "frame_rate_limit 144\n", "", [&] { return o.frame_rate_limit == 144 && frame_rate_cap == 144; }},
        {"float with junk", "volume_master 0.5x\n", "Warning: Invalid float value for key 'volume_master', using 0.\n",
         [&] { return o.volume_master == 0.0f; }},
        {"zero byte after a float", std::string("volume_master 0.3\0junk\n", 23),
         "Warning: Invalid float value for key 'volume_master', using 0.\n", [&] { return o.volume_master == 0.0f; }},
        {"zero byte after an int", std::string("screen_mode 1\0\n", 15),
         "Warning: Invalid int value for key 'screen_mode', using 0.\n", [&] { return o.screen_mode == screen_windowed; }},
        {"float after two spaces", "volume_master  0.25\n", "", [&] { return o.volume_master == 0.25f; }},
        {"nan", "volume_music nan\n", "Warning: Invalid float value for key 'volume_music', using 0.\n",
         [&] { return o.volume_music == 0.0f; }},
        {"infinity", "volume_music -inf\n", "Warning: Invalid float value for key 'volume_music', using 0.\n",
         [&] { return o.volume_music == 0.0f; }},
        {"float out of range", "volume_sfx 1e40\n", "Warning: Invalid float value for key 'volume_sfx', using 0.\n",
         [&] { return o.volume_sfx == 0.0f; }},
        {"volume above 1", "volume_sfx 2.5\n", "", [&] { return o.volume_sfx == 1.0f; }},
        {"volume below 0", "volume_ambient -0.5\n", "", [&] { return o.volume_ambient == 0.0f; }},
        {"unquoted string", "language en-US\n", "Warning: Invalid string value for key 'language', using empty string.\n",
         [&] { return o.language.empty(); }},
        {"quoted string", "language \"en-US\"\n", "", [&] { return o.language == "en-US"; }},
        {"two quotes", "language \"\"\n", "", [&] { return o.language.empty(); }},
        {"inner quotes stay", "language \"a\"b\"\n", "", [&] { return o.language == "a\"b"; }},
        {"tab, no space", "vsync\t0\n", "Warning: Invalid line in settings file: vsync\t0\n", [&] { return o.vsync == 1; }},
        {"comment after trimming", "  # vsync 0\n", "", [&] { return o.vsync == 1; }},
        {"int with junk", "vsync 0x1\n", "Warning: Invalid int value for key 'vsync', using 0.\n",
         [&] { return o.vsync == 0 && !vsync_enabled; }},
        {"int beyond 32 bits", "screen_mode 4294967297\n", "Warning: Invalid int value for key 'screen_mode', using 0.\n",
         [&] { return o.screen_mode == screen_windowed; }},
        {"signed int", "mute_in_background -3\n", "", [&] { return o.mute_in_background == -3 && background_mute_enabled; }},
        {"unknown key unquoted", "foo bar\n", "Warning: Invalid string value for key 'foo', skipping.\n",
         [&] { return settings_extra_entries.empty(); }},
        {"unknown key quoted", "foo \"bar baz\"\nfoo \"again\"\n", "",
         [&] { return settings_extra_entries.size() == 2 && settings_extra_entries[0].value == "bar baz"; }},
        {"CR LF lines", "vsync 0\r\nscreen_mode 1\r\n", "", [&] { return o.vsync == 0 && window_mode == screen_borderless; }},
        {"later line wins", "screen_mode 1\nscreen_mode 2", "", [&] { return o.screen_mode == screen_exclusive; }},
        {"screen mode above the modes", "screen_mode 3\n", "Warning: Invalid screen_mode 3, using 0.\n",
         [&] { return o.screen_mode == screen_windowed && window_mode == screen_windowed; }},
        {"screen mode below the modes", "screen_mode -1\n", "Warning: Invalid screen_mode -1, using 0.\n",
         [&] { return o.screen_mode == screen_windowed && window_mode == screen_windowed; }},
    };
    for (const Case& c : cases) {
        // The cases share the globals, so each must start from the defaults; otherwise a vsync 0
        // from one case would still stand in the next.
        reset_settings_for_tests();
        EXPECT_EQ(load(c.file), c.printed) << c.what;
        EXPECT_TRUE(c.holds()) << c.what;
    }
}

// The save writes the options as corrected by the load, not the text that was read: 75 and 7 both
// go out as 0, while the unknown foo is carried over.
TEST_F(SettingsTest, CorrectedAndExtraValuesAreWhatTheFileGets) {
    load("frame_rate_limit 75\nscreen_mode 7\nfoo \"bar\"\nlanguage \"de\"\n");
    ASSERT_TRUE(save_settings());
    const std::string text = read_settings();
    EXPECT_NE(text.find("frame_rate_limit 0\r\n"), std::string::npos);
    EXPECT_NE(text.find("screen_mode 0\r\n"), std::string::npos);
    EXPECT_NE(text.find("resolution \"\"\r\nfoo \"bar\"\r\nadvanced_info_tooltips_always 0\r\n"), std::string::npos);
}

TEST_F(SettingsTest, KeyBindingEntriesAreReplacedAndKeptInOrder) {
    // Only the full prefix "bind_" marks a key binding, so "binder" is an ordinary extra entry.
    // The prefix is taken off in the saved list.
    load("bind_shoot_fireball \"left_mouse_button\"\nfoo \"x\"\nbind_spell_9 \"q\"\nbinder \"short\"\n");
    auto saved = saved_key_binding_entries();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].key, "shoot_fireball");
    EXPECT_EQ(saved[1].key, "spell_9");
    EXPECT_EQ(saved[1].value, "q");
    // The two old bindings go, foo and binder keep their order, and the new ones follow with the
    // prefix put back, which makes four entries. Action names are not checked here: "unknown" is
    // stored like the rest.
    replace_key_binding_entries({{"unknown", "q"}, {"portal", "e"}});
    ASSERT_EQ(settings_extra_entries.size(), 4u);
    EXPECT_EQ(settings_extra_entries[0].key, "foo");
    EXPECT_EQ(settings_extra_entries[1].key, "binder");
    EXPECT_EQ(settings_extra_entries[2].key, "bind_unknown");
    EXPECT_EQ(settings_extra_entries[3].key, "bind_portal");
}

TEST_F(SettingsTest, BindingsAndVolumesAreAppliedFromTheFile) {
    // Static, so that the lambda can write to it without a capture. -1 lies outside the volume
    // range and would show that the step did not run.
    static float seen_volume = -1;
    settings_apply_steps.apply_audio_volumes = [] { seen_volume = settings_options.volume_master; };
    load("volume_master 0.75\n");
    EXPECT_EQ(seen_volume, 0.75f);
    const std::vector<KeyBinding> defaults = key_bindings;
    EXPECT_FALSE(defaults.empty());

    reset_settings_for_tests();
    load("bindings_saved 1\n");  // saved, but no "bind_" entries: nothing is bound
    EXPECT_TRUE(key_bindings.empty());

    reset_settings_for_tests();
    // The list keeps the file's order and both lines for portal, so one action can have two keys.
    // The unmatched spell_9 still takes its place in the middle.
    load("bindings_saved 1\nbind_portal \"e\"\nbind_spell_9 \"q\"\nbind_portal \"f\"\n");
    ASSERT_EQ(key_bindings.size(), 3u);
    EXPECT_EQ(key_bindings[0].action, ACTION_PORTAL);
    EXPECT_EQ(key_bindings[1].action, ACTION_COUNT);  // no such action: bound to nothing
    EXPECT_EQ(key_bindings[2].action, ACTION_PORTAL);
    EXPECT_EQ(key_bindings[2].code, 'F');
    // Puts the default bindings back into the global list, which the load above replaced with
    // three entries.
    set_default_key_bindings();
}

TEST_F(SettingsTest, FailedWriteKeepsTheOldFile) {
    write_settings("vsync 0\n");
    // Nothing is loaded in this test, so the keys must be registered by hand before the save.
    register_settings_keys();
    // The write breaks off after 10 bytes, in the middle of the header, so a save straight into
    // Settings.txt would leave it cut short.
    set_write_fault_after_bytes(10);
    testing::internal::CaptureStdout();
    bool saved = save_settings();
    std::string out = testing::internal::GetCapturedStdout();
    // -1 switches the fault off again, before any check, so that it cannot reach later writes.
    set_write_fault_after_bytes(-1);
    EXPECT_FALSE(saved);
    EXPECT_EQ(out, "Error: Could not open settings file for writing.\n");
    EXPECT_EQ(read_settings(), "vsync 0\n");
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(root / "Quillmarsh" / "CloudSave")) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // no temporary left behind
}

TEST_F(SettingsTest, AFileThatCannotBeReadIsLoggedAsAnErrorWithTheReason) {
    write_settings("volume_master 0.1\r\n");
    // The fault is tied to this one path, so the log can still be written. It also works for root,
    // whom file permissions would not stop; error 0 clears it.
    set_open_fault_for_tests(path(), EACCES);
    const std::string out = load_logged();
    set_open_fault_for_tests(path(), 0);
    EXPECT_EQ(out, "Failed to open file for reading: " + path() +
                       ": Permission denied\nError: Could not open settings file for reading.\n");
    // 0.5 is the default; the 0.1 in the file was not taken.
    EXPECT_EQ(settings_options.volume_master, 0.5f);
}

// A runaway line is quoted in the log only in part, cut on a character's
// boundary with its length, however long it is; a short one whole.
TEST_F(SettingsTest, ALongInvalidLineIsQuotedCutInTheLog) {
    struct Case {
        const char* name;
        std::string line;
        std::string logged;
    } cases[] = {
        {"no space", std::string(100000, 'x'),
         "Warning: Invalid line in settings file: " + std::string(200, 'x') + "... (100000 bytes)\n"},
        {"a long unknown key", std::string(5000, 'k') + " unquoted",
         "Warning: Invalid string value for key '" + std::string(200, 'k') + "... (5000 bytes)', skipping.\n"},
        {"cut before a character", "a" + [] {
             // One byte and 300 characters of two bytes give the 601 bytes named in the message.
             std::string e;
             for (int i = 0; i < 300; ++i) e += "\xC3\xA9";
             return e;
         }(),
         "Warning: Invalid line in settings file: a" + [] {
             // 1 + 99 * 2 = 199 bytes. Another character would end at byte 201, past the limit of
             // 200, so it is dropped whole.
             std::string e;
             for (int i = 0; i < 99; ++i) e += "\xC3\xA9";
             return e;
         }() + "... (601 bytes)\n"},
        {"short", "novalue", "Warning: Invalid line in settings file: novalue\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_settings_for_tests();
        // The default of vsync is 1, so a 0 can only come from the line after the long one. The CR
        // LF is not part of the logged length.
        EXPECT_EQ(load(c.line + "\r\nvsync 0\r\n"), c.logged);
        EXPECT_EQ(settings_options.vsync, 0) << "the lines after it are read";
    }
}

// A file above the bound (a runaway single line) is not read: the defaults
// stay, the log says why, and the exit save leaves the file as it is. One at
// the bound is read.
TEST_F(SettingsTest, OversizedFileIsNotReadAndLeftAsItIs) {
    const uint64_t bound = 1024 * 1024;
    // The first line is valid by itself, so a volume still at 0.5 shows that the file was refused
    // as a whole, not read up to the bound.
    std::string huge = "volume_master 0.1\n" + std::string(bound, 'x');
    write_settings(huge);
    EXPECT_EQ(load_logged(), "Warning: The settings file is larger than 1048576 bytes; it is not read and is left as "
                             "it is, and the defaults are used: " + path() + "\n");
    EXPECT_EQ(settings_options.volume_master, 0.5f);
    save_settings_at_exit();
    EXPECT_EQ(read_settings(), huge);

    reset_settings_for_tests();
    // "volume_master 0.1", its line end and the # take 19 bytes, so the filler brings the file to
    // exactly 1048576. The # makes the long tail a comment, which keeps the log empty.
    std::string at_bound = "volume_master 0.1\n#" + std::string(bound - 19, 'x');
    ASSERT_EQ(at_bound.size(), bound);
    EXPECT_EQ(load(at_bound), "");
    EXPECT_FLOAT_EQ(settings_options.volume_master, 0.1f);
}

// In a child process that is not allowed to read Settings.txt (root drops to
// "nobody" for this), the start-up read fails and the exit save must not
// replace the file with defaults.
TEST_F(SettingsTest, UnreadableFileIsLeftUntouchedAtExit) {
    const std::string original = "volume_master 0.1\r\nbind_portal \"e\"\r\n";
    write_settings(original);
    // The game uses only a folder of the user's own: the child's folders,
    // holding a file of root's that it may not read.
    if (geteuid() == 0) {
        // Done while still root, since the child could not take over the folders after giving up
        // its rights.
        for (const fs::path& p : {root / "Quillmarsh", root / "Quillmarsh" / "CloudSave"})
            ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(path().c_str(), 0), 0);
    // Giving up root cannot be undone within a process, so only a child does it and the other
    // tests keep their rights.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group. The child reports through exit codes, and _exit keeps it from running the
        // parent's exit handlers or the remaining tests.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        std::string probe;
        if (read_whole_file(path(), probe)) _exit(4);  // still readable: the test proves nothing
        testing::internal::CaptureStdout();
        load_settings();
        testing::internal::GetCapturedStdout();
        save_settings_at_exit();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Comes before the assertions, which may leave the test early. Without root the parent needs
    // it as well to read the file below.
    chmod(path().c_str(), 0644);
    // The exit code has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // Read as it is: the folders are no longer root's, which the game would refuse.
    std::ifstream in(path(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original);
}

}  // namespace
