/*
 * Checks the conversion from window pixels to virtual units, the debug log, the fatal error path
 * and the message box. The code under test keeps its state in globals (window size, headless_mode,
 * frame_counter, message sink, exit hook), so what one test leaves set is what the next one finds.
 * fatal_error runs in this process with a hook that throws, and once in a process of its own that
 * it really ends. The box test forks a child to play the game while the parent reads the files
 * left behind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/app.h"
#include "platform/debug_log.h"
#include "platform/fatal_error.h"
#include "platform/message_box.h"
#include "platform/virtual_coords.h"
#include "game_windows.h"
#include "wait_until.h"

namespace {

// Sets the window globals for one scope. The destructor puts back a fixed 854 by 480, not the
// values it found, so these objects are used one after another and not nested.
struct WindowSize {
    WindowSize(uint32_t w, uint32_t h) {
        window_width = w;
        window_height = h;
        window_aspect = float(w) / float(h);
        virtual_half_width = 480;
        virtual_half_height = 270;
    }
    ~WindowSize() {
        window_width = 854;
        window_height = 480;
        window_aspect = 854.0f / 480.0f;
    }
};

}  // namespace

TEST(VirtualCoords, SixteenByNine) {
    WindowSize size(1920, 1080);
    // At 1920 by 1080 two pixels make one virtual unit and the origin is the middle of the window.
    // Window y grows downwards and virtual y upwards, so the top edge is +270.
    EXPECT_NEAR(window_to_virtual_x(960), 0, 1e-9);
    EXPECT_NEAR(window_to_virtual_y(540), 0, 1e-9);
    EXPECT_NEAR(window_to_virtual_x(0), -480, 0.01);
    EXPECT_NEAR(window_to_virtual_y(0), 270, 0.01);
    EXPECT_NEAR(window_to_virtual_x(1920), 480, 0.01);
    EXPECT_NEAR(window_to_virtual_y(1080), -270, 0.01);
}

TEST(VirtualCoords, WiderAndNarrowerWindowsShowTheWholeArea) {
    {
        // Wider than 16:9: the height stays 540 units at 1080 / 540 = 2 pixels a unit, and the
        // width grows to 2560 / 2 = 1280, half of it left of the origin.
        WindowSize size(2560, 1080);
        VirtualRect r = visible_virtual_rect();
        EXPECT_NEAR(r.w, 1280, 0.01);
        EXPECT_NEAR(r.h, 540, 0.01);
        EXPECT_NEAR(r.x, -640, 0.01);
        EXPECT_NEAR(window_to_virtual_x(0), -640, 0.01);
    }
    {
        // Narrower than 16:9: now the width stays at 960 units and the height grows to match the
        // square window, 480 units each way.
        WindowSize size(1000, 1000);
        VirtualRect r = visible_virtual_rect();
        EXPECT_NEAR(r.w, 960, 0.01);
        EXPECT_NEAR(r.h, 960, 0.01);
        EXPECT_NEAR(window_to_virtual_y(0), 480, 0.01);
    }
}

TEST(DebugLog, WrapsLongTextAndKeepsTwentyEntries) {
    debug_log_lines.clear();
    frame_counter = 7;
    std::string words;
    while (words.size() < 250) words += "abcd ";
    words.resize(250);
    log_debug_line("%s", words.c_str());
    // The 250 characters are split over three entries, and each carries the frame number, not just
    // the first.
    ASSERT_EQ(debug_log_lines.size(), 3u);
    for (const DebugLogLine& line : debug_log_lines) EXPECT_EQ(line.text.rfind("[7] ", 0), 0u);
    for (int i = 0; i < 25; ++i) log_debug_line("line %d", i);
    ASSERT_EQ(debug_log_lines.size(), 20u);
    EXPECT_EQ(debug_log_lines.front().text, "[7] line 5");
    EXPECT_EQ(debug_log_lines.back().text, "[7] line 24");
    frame_counter = 1;
}

TEST(FatalError, ShowsTheCodeWithHexSuffixThenStops) {
    std::vector<std::string> shown;
    // The sink takes the place of the box and writes to a local vector by reference, so the old
    // sink has to be back before this test returns.
    MessageSink old_sink = set_message_sink([&](const std::string& caption, const std::string& text) {
        EXPECT_EQ(caption, "Error");
        shown.push_back(text);
    });
    // Throwing from the hook brings control back here with the exit code and text, where the
    // process would otherwise end.
    FatalExitHook old_hook = set_fatal_exit_hook(throw_fatal_error_stop);
    const std::string sentence =
        "Sorry! A fatal error has occurred and the game is shutting down. Try in this order: Restarting the "
        "computer, reinstalling the game and updating drivers. If the issue persist, this error code may help "
        "the developer fix it: ";
    try {
        // The code is passed as a negative int32_t, yet must appear as its eight hex digits in
        // lower case.
        fatal_error(int32_t(0x887A0005u), "2N3D4789");
        FAIL() << "fatal_error returned";
    } catch (const FatalErrorStop& stop) {
        EXPECT_EQ(stop.exit_code, 1);
        EXPECT_EQ(stop.text, sentence + "2N3D4789-887a0005");
    }
    headless_mode = true;
    try {
        // Code 0 means no hex suffix: the text shown ends with the message itself.
        fatal_error(0, "Error 8001 Loading asset pak.");
    } catch (const FatalErrorStop& stop) {
        EXPECT_EQ(stop.exit_code, 2);  // headless runs exit with 2
    }
    headless_mode = false;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], sentence + "Error 8001 Loading asset pak.");
    set_message_sink(old_sink);
    set_fatal_exit_hook(old_hook);
}

// The box draws each line of its text as one line: the text is wrapped at
// spaces first, the error code at its end included, so a small screen shows
// all of it.
TEST(MessageBox, LongTextsAreWrappedWithTheirCodeWhole) {
    // The width is counted in characters, and a line may fill it exactly: "aaa bbb" fits in 7. The
    // UTF-8 case is 7 characters but 13 bytes, so counting bytes would break it. A word longer
    // than the width gets a line of its own, uncut.
    struct Case {
        const char* name;
        std::string text;
        size_t width;
        std::string wrapped;
    } cases[] = {
        {"short", "One line.", 60, "One line."},
        {"breaks at spaces", "aaa bbb ccc", 7, "aaa bbb\nccc"},
        {"a long word alone", "see /a/very/long/path here", 8, "see\n/a/very/long/path\nhere"},
        {"own breaks kept", "first\n\nsecond line", 6, "first\n\nsecond\nline"},
        {"UTF-8 counts characters", "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9", 7,
         "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap_message_text(c.text, c.width), c.wrapped) << c.name;

    const std::string code = "Error S78 while loading a save file. Cannot read the save "
                             "folder /home/player/.local/share/Quillmarsh/CloudSave: Permission denied";
    const std::string text = fatal_error_text(0, code);
    const std::string wrapped = wrap_message_text(text, message_box_line_chars);
    size_t start = 0, lines = 0;
    // The condition also sets end. The last line has no newline, so its end becomes the text's
    // size; start then lies past it and the loop stops.
    for (size_t end; (end = wrapped.find('\n', start)) != std::string::npos || start < wrapped.size(); ++lines) {
        if (end == std::string::npos) end = wrapped.size();
        EXPECT_LE(end - start, message_box_line_chars) << wrapped.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_GT(lines, 4u);
    std::string joined = wrapped;
    // Wrapping swaps a space for a newline, one for one, so swapping back must give the original
    // text.
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    EXPECT_EQ(joined, text) << "every word, the code's too, is there in order";
}

// The box is a process of its own: SDL runs a dialog program for it (here a
// stand-in that notes its arguments and waits). It gets the text wrapped, the
// error code whole, and it ends with the game: a game killed while its box is
// up leaves no orphan behind. The text is on standard error while the box is
// up, for a player who started the game from a terminal.
TEST(MessageBox, TheBoxProcessGetsWrappedTextAndEndsWithTheGame) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("qm-box-" + std::to_string(getpid()));
    // A box.pid left by an earlier run with the same process id would end the wait below too soon.
    fs::remove_all(dir);
    const std::string path = path_with_dialog_stand_in(dir);
    const std::string printed = (dir / "stderr.txt").string();
    const std::string code = "Error S78 while loading a save file. Cannot read the save "
                             "folder /home/player/.local/share/Quillmarsh/CloudSave: Permission denied";
    pid_t game = fork();
    ASSERT_GE(game, 0);
    // The child leaves through _exit, so it does not run the rest of the test program a second
    // time. Its environment changes stay out of the parent.
    if (game == 0) {
        const int fd = open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(3);
        setenv("PATH", path.c_str(), 1);
        setenv("DISPLAY", ":55", 1);  // no X server: the stand-in is the only box there is
        unsetenv("WAYLAND_DISPLAY");
        // Without headless mode and with an empty sink the message goes to the real box.
        headless_mode = false;
        set_message_sink({});
        show_message_box("Error", fatal_error_text(0, code));
        _exit(0);
    }
    pid_t box = -1;
    // The read fails while the file is missing or still empty, and the wait goes on until it gives
    // a process id.
    wait_until([&] {
        std::ifstream in(dir / "box.pid");
        return bool(in >> box);
    });
    ASSERT_GT(box, 0) << "the box process did not start";

    std::ifstream in(dir / "args");
    const std::string args((std::istreambuf_iterator<char>(in)), {});
    const size_t text_at = args.find("--text\n--\n");
    ASSERT_NE(text_at, std::string::npos) << args;
    // The marker is 10 characters long. The text after it has line breaks of its own, so its end
    // is the next line that holds just "--".
    const size_t start = text_at + 10;
    const std::string text = args.substr(start, args.find("\n--\n", start) - start);
    EXPECT_EQ(text, wrap_message_text(fatal_error_text(0, code), message_box_line_chars));
    EXPECT_NE(text.find('\n'), std::string::npos);
    std::ifstream on_terminal(printed);
    // Standard error gets the text unwrapped, after the caption.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(on_terminal), {}), "Error: " + fatal_error_text(0, code) + "\n");

    // SIGKILL cannot be caught, so the game has no chance to close the box itself.
    kill(game, SIGKILL);
    waitpid(game, nullptr, 0);
    // Gone, or a zombie waiting for its new parent to reap it.
    const bool ended = wait_until([&] { return process_has_gone_or_is_a_zombie(box); });
    if (!ended) kill(box, SIGKILL);
    EXPECT_TRUE(ended) << "the box outlived the game";
    fs::remove_all(dir);
}

TEST(FatalError, DefaultEndsTheProcess) {
    // EXPECT_EXIT runs the block in a child process, so headless_mode keeps its value in this one.
    EXPECT_EXIT(
        {
            headless_mode = true;
            fatal_error(0, "ASDN236A: Missing cursor file.");
        },
        testing::ExitedWithCode(2), "ASDN236A: Missing cursor file.");
}
