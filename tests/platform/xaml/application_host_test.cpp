// The visual host: a user control on the screen, run by the processing
// loop, reached through the board's screen commands.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "application_test_classes.h"
#include "platform/board/board_socket.h"
#include "platform/os/os_time.h"
#include "platform/screen/screen.h"
#include "platform/xaml/window_messages.h"

namespace {

using namespace test_classes;

// Puts a registered user control into a host window and drives it the way a lab would, with text
// commands sent from a second thread while the test's own thread runs the processing loop. The
// answers are compared with the page's markup, and the window's hook counts the presses and
// releases it hears of. Closing the window ends the loop with a known exit code. After that, the
// tests check what the host's end releases, and that the tree goes before the window does.
constexpr uintptr_t kModule = 0x5C4E;
TestClass gScreen{XRGuid{0x5C4EE400u, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}}, "TestScreen", 1};

HRESULT CreateScreen(IXRCustomUserControlBase* control, IXRCustomUserControl** created) {
    return CreateTestControl(&gScreen, kModule, control, created);
}

struct HookLog {
    std::atomic<int> presses{0};
    std::atomic<int> releases{0};
};

// Marks each message as handled, whatever it is. The 7 given on close is what StartProcessing
// hands back as the exit code, which shows that the loop ended through this hook.
intptr_t Hook(void* context, HostWindow* window, uint32_t message, uintptr_t, intptr_t, bool* handled) {
    auto* log = static_cast<HookLog*>(context);
    *handled = true;
    if (message == kWmLButtonDown) ++log->presses;
    if (message == kWmLButtonUp) ++log->releases;
    if (message == kWmClose) HostQuitLoop(window, 7);
    return 0;
}

// The line of the tree that names element, or "".
std::string TreeLine(const std::string& answer, const std::string& element) {
    // The spaces on both sides keep a name from matching inside a longer one; they also mean that
    // a name at the very start or end of the answer is not found.
    size_t at = answer.find(" " + element + " ");
    if (at == std::string::npos) return "";
    // On the first line rfind gives npos, and adding 1 wraps it to 0, the start of the answer.
    // Likewise a last line without a newline gives a length far too large, which substr cuts to
    // what is there.
    size_t start = answer.rfind('\n', at) + 1;
    return answer.substr(start, answer.find('\n', at) - start);
}

TEST(VisualHost, ShowsAControlOnTheScreenAndRoutesTouchesIntoIt) {
    ASSERT_TRUE(XamlInitialize());
    XRPtr<IXRApplication> app;
    ASSERT_EQ(XamlGetApplication(&app), S_OK);
    MarkupModule module;
    module.Add(1, "TestScreen",
               UserControl("<Grid x:Name=\"grdTestScreen\" Background=\"#FF102030\">\n"
                           "  <CheckBox x:Name=\"chkScreen\" Content=\"Check\" Width=\"200\" Height=\"50\"\n"
                           "            HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\" Margin=\"100,100,0,0\"/>\n"
                           "</Grid>"));
    module.Build();
    ASSERT_EQ(app->AddResourceModule(kModule, module.Table(), module.Count()), S_OK);
    // Classes stay registered for the life of the process.
    static uint32_t value = 0;
    static const HRESULT registered =
        app->RegisterControl(gScreen.id, gScreen.name, kXamlProgramNamespace, CreateScreen, &value);
    ASSERT_EQ(registered, S_OK);
    // The tree and touch commands sent below need this registration first.
    ScreenRegisterBoardCommands();

    // Declared outside the block because the host's hook keeps using its address until the host is
    // gone.
    HookLog log;
    {
        // The block ends the life of page, control, root and host, so that the counts and the last
        // command after it see the state with no host left.
        XRPtr<IXRCustomUserControl> page;
        ASSERT_EQ(app->CreateObject(gScreen.id, &page), S_OK);
        XRWindowCreateParams params;
        params.title = u"Test";
        params.hook = Hook;
        params.hookContext = &log;
        XRPtr<IXRVisualHost> host;
        ASSERT_EQ(app->CreateHostFromElementTree(page.Get(), &params, &host), S_OK);
        XRPtr<IXRUIElement> root;
        ASSERT_EQ(host->GetRootElement(&root), S_OK);
        XRPtr<IXRCustomUserControlBase> control;
        page->GetRuntimeControl(&control);
        // Both sides are compared as the same base type, since the same object can have different
        // addresses through different bases. The host's root is the runtime control itself, not a
        // wrapper around it.
        EXPECT_EQ(root.Get(), static_cast<IXRUIElement*>(control.Get()));
        HostWindow* window = nullptr;
        ASSERT_EQ(host->GetContainerHwnd(&window), S_OK);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(host->ShowWindow(), S_OK);

        std::string before, after, touchDown, touchUp;
        // StartProcessing blocks this thread, so the commands come from another. The close is
        // posted last, after the four answers are in, and the strings are read only after the
        // join.
        std::thread lab([&] {
            before = BoardRunCommand("tree");
            // The middle of the check box: 100 + 200 / 2 is 200 and 100 + 50 / 2 is 125. The
            // release names no point, and its answer repeats that of the press.
            touchDown = BoardRunCommand("touch down 200 125");
            touchUp = BoardRunCommand("touch up");
            after = BoardRunCommand("tree");
            HostPostMessage(window, kWmClose, 0, 0);
        });
        int exitCode = 0;
        EXPECT_EQ(app->StartProcessing(&exitCode), S_OK);
        lab.join();
        EXPECT_EQ(exitCode, 7);

        EXPECT_EQ(before.rfind("ok ", 0), 0u) << before;
        EXPECT_NE(TreeLine(before, "grdTestScreen").find("@0,0,1024,600"), std::string::npos) << before;
        // The box follows from the markup: the margin gives 100,100, and Width and Height give
        // 200,50.
        EXPECT_EQ(TreeLine(before, "chkScreen"), "2 CheckBox chkScreen visible unchecked @100,100,200,50") << before;
        EXPECT_EQ(touchDown, "ok touch down 200 125 taken");
        EXPECT_EQ(touchUp, "ok touch up 200 125 taken");
        // The leading space matters: without it, "unchecked" would match too.
        EXPECT_NE(TreeLine(after, "chkScreen").find(" checked "), std::string::npos) << after;
        EXPECT_EQ(log.presses, 1) << "the window's hook hears of the touch";
        EXPECT_EQ(log.releases, 1);
    }
    EXPECT_EQ(gScreen.constructed, gScreen.destroyed) << "the host held the page, and nothing else";
    EXPECT_EQ(BoardRunCommand("tree"), "error no user interface") << "the host is gone from the screen";
}

// A control may kill its window timers as it is destroyed: the host
// releases its tree while its window is still there.
struct TimerOwner : IXRGrid {
    // Both stay null until the test fills them in. The destructor tests only window, so killed has
    // to be set whenever window is.
    HostWindow* window = nullptr;
    bool* killed = nullptr;
    ~TimerOwner() override {
        // The result is true only if timer 5 was still set on the window, so it tells the test
        // that the window had not gone first.
        if (window) *killed = HostKillTimer(window, 5);
    }
};

// Only a procedure to set the timer with; the test runs no loop that would call it.
void NoTimer(HostWindow*, uint32_t) {}

TEST(VisualHost, ItsTreeGoesWhileItsWindowIsStillThere) {
    ASSERT_TRUE(XamlInitialize());
    XRPtr<IXRApplication> app;
    ASSERT_EQ(XamlGetApplication(&app), S_OK);
    // Lives outside the block, because the destructor writes to it as the block ends.
    bool killed = false;
    {
        XRPtr<TimerOwner> owner = XRMake<TimerOwner>();
        XRWindowCreateParams params;
        params.title = u"Timers";
        XRPtr<IXRVisualHost> host;
        ASSERT_EQ(app->CreateHostFromElementTree(owner.Get(), &params, &host), S_OK);
        HostWindow* window = nullptr;
        ASSERT_EQ(host->GetContainerHwnd(&window), S_OK);
        ASSERT_TRUE(HostSetTimer(window, 5, 1000, NoTimer));
        owner->window = window;
        owner->killed = &killed;
        // Without this, the local pointer would keep the grid alive past the host, and its
        // destructor would run after the window had gone.
        owner.Reset();  // the host holds the last reference
    }
    EXPECT_TRUE(killed) << "the timer was killed on the live window";
}

}  // namespace
