#include "ui_driver.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "game/game_window.h"
#include "game/session_flow.h"
#include "headless_session.h"
#include "platform/app.h"
#include "platform/clock.h"
#include "platform/frame_driver.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "platform/window.h"
#include "progression/game_save.h"
#include "progression/session_actions.h"
#include "render/renderer.h"
#include "state/game_state.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

// A run writes hundreds of screenshots, only ever looked at: unfiltered rows
// under zlib's fastest level take about 20 ms a window's frame, where stb's
// own compressor trying every filter on every row takes 50 to 200 ms, and
// the files come out smaller.
unsigned char* quick_deflate(unsigned char* data, int size, int* out_size, int /*quality*/) {
    uLongf length = compressBound(uLong(size));
    auto* out = static_cast<unsigned char*>(std::malloc(length));
    if (!out || compress2(out, &length, data, uLong(size), 1) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *out_size = int(length);
    return out;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS quick_deflate
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// Marks the events the driver pushes. The display is shared with other tests'
// windows, whose appearing and vanishing make the X server send this window
// enter, leave and focus events, and a real pointer could send motion; the
// driver's filter lets only marked input through, so a script plays the same
// whatever else runs beside it.
constexpr uint32_t driver_mark = 0x51D3u;

int64_t frame_count = 0;
bool started = false;

uint64_t fixed_clock_ns() {
    // Frame n is at n / 60 s exactly; each call is one frame.
    const int64_t n = frame_count++;
    return uint64_t(n) * 1000000000ull / 60ull;
}

int SDLCALL keep_driver_input(void*, SDL_Event* e) {
    switch (e->type) {
        case SDL_MOUSEMOTION: return e->motion.which == driver_mark;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return e->button.which == driver_mark;
        case SDL_MOUSEWHEEL: return e->wheel.which == driver_mark;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return e->key.padding2 == uint8_t(driver_mark);
        case SDL_WINDOWEVENT:
            // The window keeps the size the driver gave it: size, minimise and
            // restore events (which also run a frame) come only from the driver.
            switch (e->window.event) {
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_MOVED: return 1;
                default: return uint32_t(e->window.data1) == driver_mark;
            }
        default: return 1;
    }
}

uint32_t window_id() { return SDL_GetWindowID(main_window); }

int mouse_px = 0, mouse_py = 0;
uint32_t buttons_held = 0;

// Runs the loop until the queue is empty and one frame has run after it.
void settle() {
    while (!game_loop_pass()) {
    }
}

void push(SDL_Event& e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void push_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_id();
    e.motion.which = driver_mark;
    e.motion.state = buttons_held;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = x - mouse_px;
    e.motion.yrel = y - mouse_py;
    mouse_px = x;
    mouse_py = y;
    push(e);
}

void push_button(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window_id();
    e.button.which = driver_mark;
    e.button.button = uint8_t(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = mouse_px;
    e.button.y = mouse_py;
    if (down) buttons_held |= SDL_BUTTON(button);
    else buttons_held &= ~SDL_BUTTON(button);
    push(e);
}

void push_window_event(uint8_t event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window_id();
    e.window.event = event;
    e.window.data1 = int32_t(driver_mark);
    push(e);
}

void push_key(SDL_Keycode key, bool down, bool repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window_id();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.padding2 = uint8_t(driver_mark);
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = KMOD_NONE;
    push(e);
}

bool write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    stbi_write_force_png_filter = 0;
    return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

}  // namespace

std::string ui_test_name() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
    if (const char* tag = std::getenv("QM_UI_SHOT_TAG")) name += tag;
    return name;
}

std::string ui_appdata_dir() { return (fs::path(QM_BUILD_DIR) / "ui-appdata" / ui_test_name()).string(); }

int run_test_in_child(const std::string& filter, const std::string& tag) {
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {exe, "--gtest_filter=" + filter};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QM_UI_SHOT_TAG=", 0) != 0) env.emplace_back(*e);
    env.push_back("QM_UI_SHOT_TAG=" + tag);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool start_ui_driver(const UiDriverOptions& options) {
    EXPECT_FALSE(started) << "one game per process: run one test case per process, as ctest does";
    if (started) return false;
    started = true;
    const fs::path appdata = options.appdata.empty() ? fs::path(ui_appdata_dir()) : fs::path(options.appdata);
    if (options.appdata.empty()) {
        std::error_code ignored;
        fs::remove_all(appdata, ignored);
    }
    fs::create_directories(appdata);
    setenv("APPDATA", appdata.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::create_directories(fs::path(QM_BUILD_DIR) / "ui-shots");
    fs::current_path(QM_BUILD_DIR);  // gamedata.pak

    init_steam();
    // Every generator a run reads is fixed, so that a test replays one game
    // and two runs picture the same screens: the shared generator (which
    // starts from the clock; the title screen's walkers draw from it), the
    // sample units of tooltips and card faces, the visual effects, and the
    // seed of a new game, from which its card draws come. So is the clock
    // that numbers save revisions, whose file names the save-slot screen
    // shows (a folder's next revision still numbers above its newest), and
    // the session clock a save is stamped with and offline gold counts from.
    game_rng_state = 12345;
    set_wall_clock_ms_for_tests(int64_t(1'700'000'000'000));
    hold_session_clock();
    presentation_rng_state = 1;
    effects_random_state = 999;
    new_game_seed = [] { return 4242u; };
    GameWindowOptions window;
    window.width = options.width;
    window.height = options.height;
    window.maximise = false;
    window.clock_ns = fixed_clock_ns;
    if (open_game_window(window) != 0) {
        ADD_FAILURE() << "the game window did not open";
        return false;
    }
    // Frames are cheap when nothing waits for the display.
    vsync_enabled = false;
    frame_rate_cap = 0;
    SDL_SetEventFilter(keep_driver_input, nullptr);
    // Let the window's own start-up events pass, then start with the pointer outside.
    settle();
    return true;
}

bool start_new_battle(int32_t view, const UiDriverOptions& options) {
    if (!start_ui_driver(options)) return false;
    start_new_game_on_slot(0);
    settings_options.disable_tutorial = 1;
    for (auto& queue : game_state.ui.onboarding_queues) queue.clear();
    game_state.ui.hud_view = view;
    run_frames(2);
    return true;
}

void start_new_game_on_slot(int32_t slot) { start_normal_session(slot, true); }

void continue_game_on_slot(int32_t slot) { start_normal_session(slot, false); }

void start_mission_on_slot(int32_t slot, const MissionParameters& mission, uint32_t seed) {
    start_session(slot, {.new_game = true, .mission = mission, .seed = seed});
}

namespace {

// The view of the 960 x 540 interface area in this window (the game's own
// rectangle still has its start-up size before the first update).
VirtualRect interface_view() {
    const float aspect = float(window_width) / float(window_height);
    if (aspect > 960.0f / 540.0f) return {-270.0f * aspect, -270.0f, 540.0f * aspect, 540.0f};
    return {-480.0f, -480.0f / aspect, 960.0f, 960.0f / aspect};
}

}  // namespace

int virtual_to_window_x(float x) {
    const VirtualRect v = interface_view();
    return int(std::floor((x - v.x) / v.w * float(window_width)));
}

int virtual_to_window_y(float y) {
    const VirtualRect v = interface_view();
    return int(std::floor((v.y + v.h - y) / v.h * float(window_height)));
}

void move_to(float x, float y) {
    push_motion(virtual_to_window_x(x), virtual_to_window_y(y));
    settle();
}

void press(int button) {
    push_button(button, true);
    settle();
}

void release(int button) {
    push_button(button, false);
    settle();
}

void click(float x, float y, int button) {
    move_to(x, y);
    press(button);
    release(button);
}

void drag(float from_x, float from_y, float to_x, float to_y, int steps, int button) {
    move_to(from_x, from_y);
    press(button);
    for (int i = 1; i <= steps; ++i)
        move_to(from_x + (to_x - from_x) * float(i) / float(steps), from_y + (to_y - from_y) * float(i) / float(steps));
    release(button);
}

void wheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window_id();
    e.wheel.which = driver_mark;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(e);
    settle();
}

void key_down(SDL_Keycode key, bool repeat) {
    push_key(key, true, repeat);
    settle();
}

void key_up(SDL_Keycode key) {
    push_key(key, false, false);
    settle();
}

void key(SDL_Keycode k) {
    key_down(k);
    key_up(k);
}

void type_text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window_id();
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    push(e);
    settle();
}

void leave_window() {
    push_window_event(SDL_WINDOWEVENT_LEAVE);
    settle();
}

void enter_window() {
    push_window_event(SDL_WINDOWEVENT_ENTER);
    settle();
}

void run_frames(int frames) {
    for (int i = 0; i < frames; ++i) settle();
}

int run_until(const std::function<bool()>& condition, int max_frames) {
    for (int i = 0; i <= max_frames; ++i) {
        if (condition()) return i;
        if (i < max_frames) settle();
    }
    return -1;
}

int64_t frames_run() { return frame_count - 1; }

Screenshot screenshot(const std::string& name) {
    Screenshot shot = capture_frame();
    shot.path = write_ui_picture(name, shot.width, shot.height, shot.rgba);
    return shot;
}

Screenshot capture_frame() {
    Screenshot shot;
    // The state as it stands, drawn again: what the last present showed,
    // with any input handled since.
    wait_for_gpu();
    fill_frame_constants(FrameConstantBytes(frame_constant_images[frame_index], frame_constants_size));
    record_frame_commands();
    shot.rgba = read_window_pixels();
    shot.width = int(window_width);
    shot.height = int(window_height);
    return shot;
}

std::string write_ui_picture(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba) {
    const std::string path = (fs::path(QM_BUILD_DIR) / "ui-shots" / (ui_test_name() + "-" + name + ".png")).string();
    EXPECT_TRUE(write_png(path, width, height, rgba)) << path;
    return path;
}

std::vector<uint8_t> crop_pixels(const Screenshot& shot, int x, int y, int w, int h) {
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4, 0);
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;  // outside the window: opaque black
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const int sx = x + c, sy = y + r;
            if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) continue;
            std::copy_n(&shot.rgba[(size_t(sy) * size_t(shot.width) + size_t(sx)) * 4], 4,
                        &out[(size_t(r) * size_t(w) + size_t(c)) * 4]);
        }
    return out;
}

std::vector<int> Screenshot::pixel(float x, float y) const {
    int px = std::clamp(virtual_to_window_x(x), 0, width - 1), py = std::clamp(virtual_to_window_y(y), 0, height - 1);
    const uint8_t* p = &rgba[(size_t(py) * size_t(width) + size_t(px)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::vector<double> Screenshot::mean_pixels(int x0, int y0, int x1, int y1) const {
    x0 = std::clamp(x0, 0, width), x1 = std::clamp(x1, 0, width);
    y0 = std::clamp(y0, 0, height), y1 = std::clamp(y1, 0, height);
    std::vector<double> sum(3, 0.0);
    double n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c) sum[size_t(c)] += p[c];
            ++n;
        }
    for (double& s : sum) s = n > 0 ? s / n : 0.0;
    return sum;
}

std::vector<double> Screenshot::mean(float x, float y, float w, float h) const {
    return mean_pixels(virtual_to_window_x(x), virtual_to_window_y(y + h), virtual_to_window_x(x + w),
                       virtual_to_window_y(y));
}
