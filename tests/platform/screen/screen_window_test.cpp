// Window mode on SDL's dummy video driver, which needs no display: the
// window's mouse as the touch panel, closing the window, and what the window
// shows. (The offscreen driver would do as well, but its EGL set-up leaks
// inside SDL, which the sanitized build reports.)
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/board_touch.h"
#include "platform/screen/screen.h"
#include "platform/screen/screen_test_hooks.h"
#include "platform/xaml/host_window.h"
#include "screen_touch_recorder.h"

namespace {

// Opens a real screen window for each test, with the recorder as its client. Tests queue SDL
// events with PushButton and PushMotion, call ScreenPump to have them handled, then look at
// gRecorder or at the window's pixels through Shown.
class ScreenWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL chooses its video driver when the video subsystem starts, so both settings must be
        // in place before that.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // The software renderer draws into the window's own surface, which
        // the test can read back.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // A trial start: a machine whose SDL lacks the dummy driver skips these tests instead of
        // failing them.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            GTEST_SKIP() << "SDL has no dummy video here: " << SDL_GetError();
        }
        // SDL counts the starts of a subsystem. This takes the trial's one back, so that
        // ScreenOpen does its own start.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::string error;
        ASSERT_TRUE(ScreenOpen(ScreenMode::Window, &error)) << error;
        window_ = HostCreateWindow(nullptr, nullptr);
        ScreenSetClient(&kRecordingClient, window_);
        // The recorder is shared by the whole program, so what earlier tests or the set-up left in
        // it is dropped here.
        gRecorder.Clear();
    }
    // Google Test also runs this after a skipped or failed SetUp, and one test has closed the
    // screen itself by then. The screen closes first, then the client is withdrawn, and only then
    // is the window that was given with it destroyed.
    void TearDown() override {
        ScreenClose();
        ScreenSetClient(nullptr, nullptr);
        HostDestroyWindow(window_);
    }

    // SDL copies the event into its queue, so a local is enough; nothing happens until ScreenPump.
    // SDL_PushEvent returns 1 when queued, 0 when filtered out and a negative number on an error.
    static void PushButton(uint32_t type, uint8_t button, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // The buttons argument is SDL's mask of buttons held during the motion; 0 means the mouse only
    // hovers.
    static void PushMotion(int x, int y, uint32_t buttons) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.state = buttons;
        event.motion.x = x;
        event.motion.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    // The colour the window shows at (x, y), as 0xRRGGBB.
    static uint32_t Shown(int x, int y) {
        // The surface belongs to the window and must not be freed here.
        SDL_Surface* surface = SDL_GetWindowSurface(ScreenSdlWindow());
        // No test paints the colour 0x00DEAD, so a missing surface shows up as a failed
        // comparison.
        if (!surface) return 0xDEADu;
        SDL_LockSurface(surface);
        // The pitch is in bytes, so the row is found on a byte pointer; the pixel is then read as
        // a 32-bit word.
        const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        uint32_t raw = reinterpret_cast<const uint32_t*>(row)[x];
        uint8_t r = 0, g = 0, b = 0;
        // Decodes through the surface's own format, so the result does not depend on the order of
        // its colour channels.
        SDL_GetRGB(raw, surface->format, &r, &g, &b);
        SDL_UnlockSurface(surface);
        return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    }

    HostWindow* window_ = nullptr;
};

TEST_F(ScreenWindowTest, IsAFixedWindowOfTheScreensSize) {
    SDL_Window* window = ScreenSdlWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ScreenCurrentMode(), ScreenMode::Window);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "QES580");
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);

    std::string error;
    // A second open is refused while the first window stands; the window must be closed before the
    // mode can be opened again.
    EXPECT_FALSE(ScreenOpen(ScreenMode::Window, &error));
    EXPECT_EQ(error, "the screen is open as a window already");
    ScreenClose();
    EXPECT_EQ(ScreenCurrentMode(), ScreenMode::None);
    EXPECT_EQ(ScreenSdlWindow(), nullptr);
    EXPECT_TRUE(ScreenPump());  // nothing to pump without a window
}

TEST_F(ScreenWindowTest, LeftButtonDragsBecomeTouchesClampedToTheScreen) {
    PushMotion(5, 5, 0);                                     // hovering: no touch
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 6, 6);    // no press before it
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 7, 7);  // not the finger
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    PushMotion(30, 40, SDL_BUTTON_LMASK);
    // Both coordinates lie outside the screen: x -5 becomes 0 and y 700 becomes 599, the nearest
    // edge.
    PushMotion(-5, 700, SDL_BUTTON_LMASK);
    // Releasing another button in the middle of a drag does not end it; the touch lasts until the
    // left button goes up.
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 8, 8);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2000, 5);
    PushMotion(50, 60, 0);
    PushMotion(51, 61, SDL_BUTTON_LMASK);  // held, as SDL says, but never pressed here
    EXPECT_TRUE(ScreenPump());

    // Ten events give four touches. Moves count only between a Down and an Up that the pump has
    // seen, and the release at x 2000 lands on 1023.
    const std::vector<RecordedTouch> expected = {
        {TouchKind::Down, 10, 20},
        {TouchKind::Move, 30, 40},
        {TouchKind::Move, 0, 599},
        {TouchKind::Up, 1023, 5},
    };
    EXPECT_EQ(gRecorder.Touches(), expected);
}

TEST_F(ScreenWindowTest, WithATouchPanelDriverTheMouseGoesThroughTheController) {
    // With a controller chosen and its driver running, the pump feeds the mouse to the board's
    // touch controller, and the client gets nothing directly.
    BoardSetTouchController(1);
    BoardSetTouchDriverRunning(true);
    BoardI2cOpen(500);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20);
    EXPECT_TRUE(ScreenPump());
    EXPECT_TRUE(gRecorder.Touches().empty()) << "nothing straight to the screen";
    // The interrupt pin is low while reports wait. Each 10-byte read below takes one report,
    // contact first and then release, and after the second the pin is back at 1.
    EXPECT_EQ(BoardReadPin(kPinTouchInterrupt), 0) << "the controller has reports waiting";
    uint8_t report[10] = {};
    ASSERT_TRUE(BoardI2cRead(0x04, 0, report, 10));
    EXPECT_EQ(report[1], 0x83) << "the contact";
    ASSERT_TRUE(BoardI2cRead(0x04, 0, report, 10));
    EXPECT_EQ(report[1], 0x82) << "the release";
    EXPECT_EQ(BoardReadPin(kPinTouchInterrupt), 1);
    // The board's state is not reset by TearDown; left running, the driver would keep touches from
    // reaching the recorder in later tests.
    BoardSetTouchDriverRunning(false);
}

TEST_F(ScreenWindowTest, ClosingTheWindowEndsThePumpOnce) {
    EXPECT_TRUE(ScreenPump());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    // Queued behind the quit event, this press shows that the pump empties the queue before it
    // reports the closing.
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2);  // still delivered in the same pump
    EXPECT_FALSE(ScreenPump());
    // The closing is reported by one pump only, so a caller has to act on the first false.
    EXPECT_TRUE(ScreenPump());
    EXPECT_EQ(gRecorder.Touches(), (std::vector<RecordedTouch>{{TouchKind::Down, 1, 2}}));
}

TEST_F(ScreenWindowTest, ShowsTheSurfaceOnlyOnceMarkedDirty) {
    uint32_t* pixels = ScreenPixels();
    // Word 3 * 1024 + 4 is the pixel x = 4, y = 3. Shown leaves out the alpha byte, so 0xFF123456
    // is read back as 0x123456.
    pixels[3 * 1024 + 4] = 0xFF123456u;
    ScreenMarkDirty();
    ASSERT_TRUE(ScreenPump());
    EXPECT_EQ(Shown(4, 3), 0x123456u);

    pixels[3 * 1024 + 4] = 0xFF654321u;  // painted, not yet marked
    ASSERT_TRUE(ScreenPump());
    EXPECT_EQ(Shown(4, 3), 0x123456u);
    ScreenMarkDirty();
    ASSERT_TRUE(ScreenPump());
    EXPECT_EQ(Shown(4, 3), 0x654321u);
}

// A plain TEST, because the fixture would open a window with the dummy driver first.
TEST(ScreenWindowFailure, NoVideoGivesSdlsReason) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_FALSE(ScreenOpen(ScreenMode::Window, &error));
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(error.rfind("cannot start SDL video for the screen window: ", 0), 0u) << error;
    // sizeof counts the terminating zero too, so at least two characters of SDL's own reason must
    // follow the prefix.
    EXPECT_GT(error.size(), sizeof "cannot start SDL video for the screen window: ");
    EXPECT_EQ(ScreenCurrentMode(), ScreenMode::None);
    EXPECT_TRUE(ScreenOpen(ScreenMode::None, &error));
    EXPECT_EQ(ScreenCurrentMode(), ScreenMode::None);
}

// Without a display named in the environment SDL is not asked at all: its
// fallback drivers would show nothing.
TEST(ScreenWindowFailure, NoDisplayInTheEnvironmentIsNamedAsTheReason) {
    // Variables set by earlier tests last for the whole process, so SDL_VIDEODRIVER is cleared
    // along with the two display variables.
    for (const char* variable : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(variable);
    std::string error;
    EXPECT_FALSE(ScreenOpen(ScreenMode::Window, &error));
    EXPECT_EQ(error, "neither DISPLAY nor WAYLAND_DISPLAY is set");
    EXPECT_EQ(ScreenCurrentMode(), ScreenMode::None);
}

}  // namespace
