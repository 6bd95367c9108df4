// The UiCommand codes as the host window's hook serves them.
#include <cstdio>
#include <cstring>

#include "core/melody_request.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "storage/trace_export.h"
#include "core/ui_command.h"
#include "display/chart_recorder.h"
#include "platform/xaml/window_messages.h"
#include "shell_fixture.h"
#include "storage/file_copy.h"
#include "storage/recording_writer.h"
#include "ui/shell/message_services.h"
#include "ui/shell/ui_action_queue.h"

namespace {

using Dispatcher = ShellFixture;

// Posts a command and at once handles the host window's pending messages, so the effect can be
// checked on return. A failed post ends only this helper.
void Post(uint32_t code, const char* text = nullptr) {
    ASSERT_TRUE(PostUiCommand(code, text));
    HostDispatchPending(gMainWindow);
}

void SetDisplayKind(uint8_t kind) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    // The display kind is written as one byte at a fixed offset in the setup record, so this
    // helper must follow any change in the record's layout.
    reinterpret_cast<uint8_t*>(&gSetup)[23449] = kind;
}

TEST_F(Dispatcher, PageCodesShowTheirPages) {
    struct Case {
        uint32_t code;
        uint8_t displayKind;
        int32_t page;
    };
    // Codes 19 to 21 lead to one page each, while 22 chooses by display kind: 0 gives page 10, 1
    // gives 9, 2 gives 11, and a kind outside these, such as 7, falls back to 10.
    const Case cases[] = {{19, 0, 6}, {20, 0, 4}, {21, 0, 3}, {22, 0, 10}, {22, 1, 9}, {22, 2, 11}, {22, 7, 10}};
    for (const Case& c : cases) {
        SetDisplayKind(c.displayKind);
        Post(c.code);
        EXPECT_EQ(gCurrentPageId, c.page) << c.code << " kind " << int(c.displayKind);
    }
    // Keeping a reference to the old page stops its address from being reused, so different
    // pointers do mean a different page.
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
    // The language is global and decides the text, so it is put back to 0 at the end for the tests
    // that follow.
    gSavedState.Language = 1;
    Post(14);
    EXPECT_EQ(std::u16string(gErrorText), u"Unknown error ");
    gSavedState.Language = 0;
}

TEST_F(Dispatcher, ProgressCodesOpenTheirBoxOverTheirJobsPercentAndTheirCancelStopsTheJob) {
    // The commits earlier page loads queued run first: each cancel below
    // needs a free slot in the queue.
    RunUiActions();
    std::snprintf(gRecordingBaseName, sizeof gRecordingBaseName, "ESSAI0007");
    // Each case names the command that opens the box, the text expected in it, and how to set the
    // job's percent, put the job in a running state and recognise that it was stopped.
    struct Case {
        uint32_t code;
        const char16_t* text;
        void (*setPercent)(uint8_t);
        void (*startJob)();
        bool (*jobStopped)();
    };
    const Case cases[] = {
        {8, u" " u"       Sauvegarde      " u"\nESSAI0007\n" u"   Ecriture En cours   " u"\n",
         [](uint8_t p) { gExportProgress = p; }, [] { gExportState = 2; }, [] { return gExportState == 3; }},
        {9, u" Copie en cours\n", [](uint8_t p) { gCopyProgress = p; }, [] {},
         [] { return gUiActionCount == 1 && gUiActionQueue[0] == &CancelFileCopy; }},
        {10, u"Tracé en cours", [](uint8_t p) { gChartProgress = p; }, [] { gChartState = kChartPrinting; },
         [] { return gChartState == kChartStopRequested; }},
    };
    for (const Case& c : cases) {
        // A leftover 77 makes the clearing visible: without it, the 0 expected for code 8 could
        // simply be the old value.
        gExportProgress = 77;
        Post(c.code);
        Settle();
        ASSERT_EQ(SlotClass(gPopupStack, 0), "Wnd_Abort") << c.code;
        EXPECT_EQ(std::u16string(gProgressText), c.text) << c.code;
        ASSERT_NE(gProgressValue, nullptr);
        if (c.code == 8) {
            EXPECT_EQ(gProgressValue(), 0) << "the export's percent is cleared first";
        }
        c.setPercent(42);
        EXPECT_EQ(gProgressValue(), 42) << c.code;
        // The cancel button: the job is stopped on the main processing thread.
        c.startJob();
        ASSERT_NE(gProgressAbort, nullptr);
        gProgressAbort();
        // The export and the chart change state only when the queued cancel runs. The copy is
        // judged by the queue entry itself, which a pass would remove, so its pass comes after the
        // check.
        if (c.code != 9) RunUiActions();
        EXPECT_TRUE(c.jobStopped()) << c.code;
        RunUiActions();
        Post(11);
        Settle();
        EXPECT_FALSE(gPopupStack[0]) << "11 closes the box";
    }
    gExportState = 0;
    gChartState = kChartIdle;
    gExportProgress = 250;
    Post(8);
    Settle();
    // Set again because opening the box has just cleared the first 250 to 0; the value read is
    // then 250 limited to 100.
    gExportProgress = 250;
    EXPECT_EQ(gProgressValue(), 100) << "an export's percent beyond 100 shows full";
    CloseAllPopups();
}

TEST_F(Dispatcher, TheDiskTooSlowCodeSaysWhyTheRecordingCannotStart) {
    // Language 0 shows the French text and 1 the English one, in the same error window.
    for (uint8_t language : {0, 1}) {
        gSavedState.Language = language;
        Post(13);
        EXPECT_EQ(SlotClass(gPopupStack, 0), "Wnd_Erreur");
        EXPECT_EQ(std::u16string(gErrorText), language == 0
                                                  ? u"Enregistrement impossible\n la vitesse de transfert sur disque est trop rapide"
                                                  : u"Recording impossible\n the transfer rate to disk is too high");
        Settle();
        CloseAllPopups();
    }
    gSavedState.Language = 0;
}

TEST_F(Dispatcher, ReservedAndUnknownCodesDoNothing) {
    // The checks are made after each code, so a failure names the code that changed the page or
    // opened a window.
    for (uint32_t code : {0u, 12u, 15u, 17u, 24u, 26u, 29u, 34u, 36u, 1000u}) {
        Post(code);
        EXPECT_EQ(gCurrentPageId, 2) << code;
        EXPECT_FALSE(gPopupStack[0]) << code;
        EXPECT_FALSE(gMessageStack[0]) << code;
    }
    // 24 shows nothing but notes a review wait, which takes the next 11 for
    // itself: the case takes its note back, so that no later case's 11 is
    // swallowed.
    Post(11);
    EXPECT_FALSE(gPopupStack[0]);
}

TEST_F(Dispatcher, LowBatteryShowsItsMessageAboveEverything) {
    gSavedState.Language = 1;
    Post(31);
    // The warning goes on the message stack and not the pop-up stack, which is what puts it above
    // the other windows.
    EXPECT_EQ(SlotClass(gMessageStack, 0), "Wnd_Erreur");
    EXPECT_EQ(std::u16string(gErrorText), u"Low battery.\n Your recorder will shut down soon.");
    gSavedState.Language = 0;
}

TEST_F(Dispatcher, ThePowerQuestionOpensOnceAndANoLetsItBeAskedAgain) {
    // Cleared first because the flag is global: while it is 1 the question counts as already open.
    gPowerQuestionOpen = 0;
    Post(1);
    EXPECT_EQ(gPowerQuestionOpen, 1);
    ASSERT_EQ(SlotClass(gMessageStack, 0), "Wnd_Attention");
    EXPECT_EQ(gAttentionCountdown, 1);
    EXPECT_EQ(std::u16string(gAttentionText).substr(0, 6), u"Voulez");
    // The attention window answers no: it is disabled and enabled again.
    gAttentionResult = 0;
    // The answer is stored before the window's state changes, as it is read when the window is
    // enabled again.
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
            // This flag of the saved state is what switches the click sound here: 1 requests
            // melody 6 on a touch, 0 requests none.
            gSavedState.SetupValidatedFlag = clicks;
        }
        // Cleared in each round, so that the 6 or 0 read below comes from this touch alone.
        gMelodyRequest = 0;
        bool handled = true;
        MainWindowProc(nullptr, gMainWindow, kWmLButtonDown, 0, 0, &handled);
        EXPECT_EQ(gMelodyRequest, clicks == 1 ? 6 : 0) << int(clicks);
    }
}

}  // namespace
