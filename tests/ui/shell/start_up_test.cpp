// The application's start-up, each case in its own process: the
// registration stopping at a failure, and what waits for the host window.
// A process starts its application once, so each case runs in a child
// process of its own, whether CTest runs the cases apart or the binary runs
// them all in any order.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "core/instrument_locks.h"
#include "core/ui_command.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "ui/shell/app.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/user_control_classes.h"

namespace {

HRESULT Refuse(IXRCustomUserControlBase*, IXRCustomUserControl**) { return E_FAIL; }

// The runtime with the name of class row taken already by another class.
XRPtr<IXRApplication> RuntimeWithNameTaken(size_t row) {
    XRPtr<IXRApplication> application;
    EXPECT_TRUE(XamlInitialize());
    EXPECT_EQ(XamlGetApplication(&application), S_OK);
    uint32_t value = 0;
    EXPECT_EQ(application->RegisterControl(XRGuid{1, 2, 3, {4}}, kUserControlClasses[row].name,
                                           kXamlProgramNamespace, Refuse, &value),
              S_OK);
    return application;
}

// Runs the case in a fresh child process, which passes when it ends with
// no failure; the child reports its failures as any case does.
void InAProcessOfItsOwn(void (*body)()) {
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        body();
        fflush(nullptr);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << "the case failed in its own process (wait status " << status << ")";
}

void TenthRegistrationFailing() {
    // The tenth class's name is taken already: its registration fails.
    XRPtr<IXRApplication> application = RuntimeWithNameTaken(9);
    uint32_t value = 0;
    ASSERT_EQ(application->AddResourceModule(0), S_OK);
    gXamlApplication = application;
    testing::internal::CaptureStderr();
    const HRESULT hr = RegisterUserControls();
    const std::string debug = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(debug, "RegisterUserControls failed.\n");
    // A name registered already is refused again; a free one is taken.
    EXPECT_EQ(application->RegisterControl(XRGuid{5, 0, 0, {0}}, kUserControlClasses[8].name, kXamlProgramNamespace, Refuse,
                                           &value),
              E_FAIL)
        << "the ninth is registered";
    EXPECT_EQ(application->RegisterControl(XRGuid{6, 0, 0, {0}}, kUserControlClasses[10].name, kXamlProgramNamespace, Refuse,
                                           &value),
              S_OK)
        << "the eleventh is not";
    EXPECT_NE(gUserControlRegistrations[8], 0u);
    EXPECT_EQ(gUserControlRegistrations[9], 0u);
    gXamlApplication = nullptr;
}

void FailedRegistration() {
    XRPtr<IXRApplication> application = RuntimeWithNameTaken(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(AppCreate(0), E_FAIL);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(gVisualHost);
    EXPECT_EQ(AppShow(), E_FAIL);
    EXPECT_EQ(gMainWindow.load(), nullptr);
}

void EarlyCommandAndTimer() {
    gUiActionMutex = OsCreateMutex();
    gDisplayBufferLock = OsCreateCriticalSection();
    ASSERT_EQ(AppCreate(0), S_OK);
    EXPECT_EQ(std::u16string(gWindowTitle), u"QES580") << "string resource 1";
    EXPECT_EQ(gApp->pageReady, 0);
    EXPECT_EQ(gCurrentPageId, 0);
    // Posted from another thread before the window exists.
    std::thread early([] { EXPECT_TRUE(PostUiCommand(kUiCommandChannelPage, nullptr)); });
    early.join();
    ASSERT_TRUE(SetUiTimer(9, 5000, PageTimerProcedure(9)));
    ASSERT_EQ(AppShow(), S_OK);
    ASSERT_NE(gMainWindow.load(), nullptr);
    uint32_t period = 0;
    EXPECT_TRUE(HostTimerPeriod(gMainWindow, 9, &period));
    EXPECT_EQ(period, 5000u);
    XRPtr<IXRUIElement> root;
    ASSERT_EQ(gVisualHost->GetRootElement(&root), S_OK);
    EXPECT_STREQ(root->TypeName(), "Page_Garde") << "the first cover page is the host's root";
    ASSERT_EQ(gApp->PrepareRun(), S_OK);
    EXPECT_EQ(gCurrentPageId, 0);
    HostDispatchPending(gMainWindow);
    EXPECT_EQ(gCurrentPageId, 6) << "the early command was served once the window came";
}

TEST(ShellStartUp, TheTenthRegistrationFailingStopsItWithOneDebugMessage) {
    InAProcessOfItsOwn(TenthRegistrationFailing);
}

TEST(ShellStartUp, AFailedRegistrationLeavesNoHostAndNoMainWindow) { InAProcessOfItsOwn(FailedRegistration); }

TEST(ShellStartUp, WhatIsPostedOrSetBeforeTheWindowIsShownWaitsForIt) { InAProcessOfItsOwn(EarlyCommandAndTimer); }

}  // namespace
