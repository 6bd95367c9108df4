// The UiCommand codes as the host window's hook serves them.
#include <cstring>

#include "core/saved_state.h"
#include "core/setup_record.h"
#include "platform/xaml/window_messages.h"
#include "runtime/melody.h"
#include "runtime/ui_command.h"
#include "shell_fixture.h"
#include "ui/shell/message_services.h"

namespace {

using Dispatcher = ShellFixture;

void Post(uint32_t code, const char* text = nullptr) {
    ASSERT_TRUE(PostUiCommand(code, text));
    HostDispatchPending(gMainWindow);
}

void SetDisplayKind(uint8_t kind) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    reinterpret_cast<uint8_t*>(&gSetup)[23449] = kind;
}

TEST_F(Dispatcher, PageCodesShowTheirPages) {
    struct Case {
        uint32_t code;
        uint8_t displayKind;
        int32_t page;
    };
    const Case cases[] = {{19, 0, 6}, {20, 0, 4}, {21, 0, 3}, {22, 0, 10}, {22, 1, 9}, {22, 2, 11}, {22, 7, 10}};
    for (const Case& c : cases) {
        SetDisplayKind(c.displayKind);
        Post(c.code);
        EXPECT_EQ(gCurrentPageId, c.page) << c.code << " kind " << int(c.displayKind);
    }
    XRPtr<IXRUIElement> before;
    RootChildren()->GetItem(0, &before);
    Post(35);
    XRPtr<IXRUIElement> after;
    RootChildren()->GetItem(0, &after);
    EXPECT_EQ(gCurrentPageId, 10);
    EXPECT_NE(before.Get(), after.Get()) << "35 builds the page again";
}

TEST_F(Dispatcher, ErrorCodesOpenTheErrorWindowWithTheirText) {
    Post(16, "Pas de disque");
    EXPECT_EQ(SlotClass(gPopupStack, 0), "Wnd_Erreur");
    EXPECT_EQ(std::u16string(gErrorText), u"Pas de disque");
    Settle();
    Post(11);
    EXPECT_FALSE(gPopupStack[0]) << "11 pops the top window";
    Post(16, nullptr);
    EXPECT_FALSE(gPopupStack[0]) << "16 without a text does nothing";
    gSavedState.Language = 1;
    Post(14);
    EXPECT_EQ(std::u16string(gErrorText), u"Unknown error ");
    gSavedState.Language = 0;
}

TEST_F(Dispatcher, ReservedAndUnknownCodesDoNothing) {
    for (uint32_t code : {0u, 12u, 15u, 17u, 24u, 26u, 29u, 34u, 36u, 1000u}) {
        Post(code);
        EXPECT_EQ(gCurrentPageId, 2) << code;
        EXPECT_FALSE(gPopupStack[0]) << code;
        EXPECT_FALSE(gMessageStack[0]) << code;
    }
}

TEST_F(Dispatcher, LowBatteryShowsItsMessageAboveEverything) {
    gSavedState.Language = 1;
    Post(31);
    EXPECT_EQ(SlotClass(gMessageStack, 0), "Wnd_Erreur");
    EXPECT_EQ(std::u16string(gErrorText), u"Low battery.\n Your recorder will shut down soon.");
    gSavedState.Language = 0;
}

TEST_F(Dispatcher, ThePowerQuestionOpensOnceAndANoLetsItBeAskedAgain) {
    gPowerQuestionOpen = 0;
    Post(1);
    EXPECT_EQ(gPowerQuestionOpen, 1);
    ASSERT_EQ(SlotClass(gMessageStack, 0), "Wnd_Attention");
    EXPECT_EQ(gAttentionCountdown, 1);
    EXPECT_EQ(std::u16string(gAttentionText).substr(0, 6), u"Voulez");
    // The attention window answers no: it is disabled and enabled again.
    gAttentionResult = 0;
    XRPtr<IXRCustomUserControlBase> window;
    gMessageStack[0]->GetRuntimeControl(&window);
    window->SetIsEnabled(false);
    EXPECT_EQ(gPowerQuestionOpen, 1) << "the change to disabled carries no answer";
    window->SetIsEnabled(true);
    EXPECT_EQ(gPowerQuestionOpen, 0);
    EXPECT_FALSE(gMessageStack[0]) << "the window is removed";
    Post(1);
    EXPECT_EQ(gPowerQuestionOpen, 1) << "asked again";
}

TEST_F(Dispatcher, ATouchWakesTheIdleLogicAndClicksOnlyWhenClicksAreOn) {
    for (uint8_t clicks : {0, 1}) {
        {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            gSavedState.SetupValidatedFlag = clicks;
        }
        gMelodyRequest = 0;
        bool handled = true;
        MainWindowProc(nullptr, gMainWindow, kWmLButtonDown, 0, 0, &handled);
        EXPECT_EQ(gMelodyRequest, clicks == 1 ? 6 : 0) << int(clicks);
    }
}

}  // namespace
