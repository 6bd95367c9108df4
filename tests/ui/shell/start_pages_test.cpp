// The cover and home pages on the headless application: the cover's texts
// and fault summary, its start-up timer and the start page it chooses; the
// home page's captions, visibilities and buttons; and every screen of the
// status bar, the cover and the home page in six languages, no text cut.
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "acquisition/acquisition_states.h"
#include "acquisition/channel_programming.h"
#include "acquisition/fpga_bringup.h"
#include "acquisition/trace_ring.h"
#include "core/device_files.h"
#include "core/module_record.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "display/ft_page_state.h"
#include "display/paper_drive.h"
#include "platform/os/os_shell.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_services.h"
#include "tests/support/temp_root.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/shell/element_accessors.h"
#include "core/ui_command.h"
#include "ui/shell/file_playback.h"
#include "display/display_refresh.h"
#include "ui/shell/page_garde.h"
#include "ui/shell/page_home.h"
#include "ui/shell/status_bar.h"

namespace {

// The application is started once per process and then shared by the tests, so globals, timers and
// windows outlive each of them. SetUp therefore puts the model, fault, setup and language globals
// into a known state, and a test then sets what it needs and calls ShowPage again, because the
// pages read these globals as they are built. Checks go either by the globals a page switch leaves
// or by the text dump of the element tree from Tree and Line.
class StartPages : public ShellFixture {
protected:
    // The base goes first: it starts the application if need be, closes left-over windows and
    // shows the home page. That page was built before the assignments below, so a test that looks
    // at it calls ShowPage(2) once more.
    void SetUp() override {
        ShellFixture::SetUp();
        // PlaceFile creates no folders, so both FlashDisk and FlashDisk/www must exist before a
        // test places a file there. The www folder stays empty until a test fills it.
        std::filesystem::create_directories(root_.path() + "/FlashDisk/www");
        gAppConfig.serialNumber = 1234;
        gAppConfig.demonstrationMode = 0;
        gFpgaFault = 0;
        gStartupFileMissing = 0;
        gCalibrationMissing = 0;
        gCalibrationStatus = 0;
        gSetup.AnalysisMode = 0;
        gSetup.DisplayView = 0;
        gSetup.RecordedChannels.FunctionFlag = 0;
        gSavedState.AcquisitionState = kAcqIdle;
        gSavedState.Language = 0;
        gTenChannelVariant = 0;
        // The list of shell requests belongs to the process; cleared here, the counts a test
        // compares begin at zero.
        OsClearShellRequests();
    }
    // The cover arms its timer whenever it is shown. Stopping it here keeps a later tick from
    // switching the page under code that runs after a test which left the cover up.
    void TearDown() override {
        gSavedState.Language = 0;
        gTenChannelVariant = 0;
        gRemoteMode = 0;
        KillUiTimer(kTimerGardeStartup);
    }
    // The layout is brought up to date before the dump, so that positions, visibility and the
    // clipped marks belong to the present state and not to the one before the last change.
    static std::string Tree() {
        Layout();
        return DescribeElementTree(gVisualHost->Root());
    }
    // The tree line of the named element.
    static std::string Line(const std::string& name) {
        // The name is searched with a space on both sides, so btngrdPage_1 would not match a
        // longer name that begins the same. An element that is not in the tree gives "", in which
        // " visible " is not found either.
        const std::string tree = Tree();
        const size_t at = tree.find(" " + name + " ");
        if (at == std::string::npos) return "";
        // On the first line of the dump rfind finds no break and returns npos, and npos + 1 wraps
        // to 0, the start of the text. On a last line without a break, substr cuts the oversized
        // count at the end.
        const size_t start = tree.rfind('\n', at) + 1;
        return tree.substr(start, tree.find('\n', at) - start);
    }
    void PlaceFile(const std::string& relative, const std::string& contents) {
        // The stream is a temporary, closed at the end of this statement, so the contents are on
        // disk when the call returns. A file already there is overwritten.
        std::ofstream(root_.path() + "/" + relative, std::ios::binary) << contents;
    }
    // The shown page, whose name scope holds its buttons.
    static XRPtr<IXRFrameworkElement> Page() {
        // The page is child 0 of the root grid. The pointer stays null when the grid cannot be
        // had, and callers use it without a check, so a page must be shown first.
        XRPtr<IXRFrameworkElement> page;
        if (auto children = RootChildren()) children->GetItem(0, &page);
        return page;
    }
    // As a member it is constructed before SetUp runs, so its path is ready when the folders are
    // created.
    TempRoot root_;
};

TEST_F(StartPages, TheCoverShowsModelChannelsVersionSerialAndArmsItsTimer) {
    gModuleCount = 2;
    ASSERT_EQ(ShowPage(1), S_OK);
    const std::string tree = Tree();
    EXPECT_NE(tree.find("\"QES580\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"Nombre de Voies : 40\""), std::string::npos) << tree;
    // The closing quote is left out on purpose: the version number follows, and the check must not
    // depend on it.
    EXPECT_NE(tree.find("\"Version : "), std::string::npos);
    EXPECT_NE(tree.find("\"Numéro de série 1234\""), std::string::npos);
    EXPECT_EQ(Line("grdResistance").find(" visible "), std::string::npos) << "collapsed";
    uint32_t period = 0;
    EXPECT_TRUE(TimerSet(kTimerGardeStartup, &period));
    EXPECT_EQ(period, 5000u);
    // Neither SetUp nor TearDown touches the module count, so the tests that follow in this
    // process run with the 10 set here.
    gModuleCount = 10;

    gTenChannelVariant = 1;
    ASSERT_EQ(ShowPage(1), S_OK);
    EXPECT_NE(Tree().find("\"QES560\""), std::string::npos);
    EXPECT_EQ(Line("grdImprimante").find(" visible "), std::string::npos) << "no channel count on the QES560";
}

TEST_F(StartPages, TheFaultSummaryJoinsItsPartsInOrder) {
    char summary[512];
    gAppConfig.serialNumber = 0xFFFF;
    gCalibrationMissing = 1;
    gCalibrationStatus = kCalibrationGainFault | kCalibrationReferenceFault;
    BuildGardeErrorSummary(summary, sizeof summary);
    // The summary holds single-byte characters, \xE9 for é, while the tree dump is searched with
    // UTF-8 text. A hex escape takes in every hex digit after it, so a letter from a to f right
    // behind \xE9 would need a split literal.
    EXPECT_STREQ(summary, "Erreurs Num\xE9ro de s\xE9rieError:Pt G ") << "one line, no break before the calibration";

    gAppConfig.serialNumber = 7;
    gCalibrationMissing = 0;
    gFpgaFault = 1;
    gStartupFileMissing = 1;
    gAppConfig.demonstrationMode = 1;
    // The file's "1" is a mark that building the summary consumes: the first build reports the
    // battery and writes "0", and the second build, with the other faults unchanged, leaves that
    // part out.
    PlaceFile("FlashDisk/batteriefaible.txt", "1");
    BuildGardeErrorSummary(summary, sizeof summary);
    EXPECT_STREQ(summary, "\nErreurs Xilinx #1\nErreurs Fichier manquant\nArret batterie faible\nMode d\xE9mo");
    std::ifstream mark(root_.path() + "/FlashDisk/batteriefaible.txt");
    std::string left;
    std::getline(mark, left);
    EXPECT_EQ(left, "0") << "the mark is taken";
    BuildGardeErrorSummary(summary, sizeof summary);
    EXPECT_EQ(std::string(summary).find("batterie"), std::string::npos) << "once only";

    gCalibrationMissing = 1;
    // All fourteen low bits are set, so each calibration part appears once, in the summary's own
    // order. With no other fault the text starts directly with "Error:", without a line break.
    gCalibrationStatus = 0x3FFF;
    gFpgaFault = 0;
    gStartupFileMissing = 0;
    gAppConfig.demonstrationMode = 0;
    BuildGardeErrorSummary(summary, sizeof summary);
    EXPECT_STREQ(summary, "Error:Pt G O F Ti ");
}

TEST_F(StartPages, WithoutAFaultTheSummaryIsShownEmpty) {
    ASSERT_EQ(ShowPage(1), S_OK);
    const std::string tree = Tree();
    // The last text of the cover: visible, with no text.
    const size_t at = tree.find("TextBlock - visible @500");
    EXPECT_NE(at, std::string::npos) << tree;
}

// Analysis decides before the view: view 1 gives page 9 with analysis off and page 13 with it on.
// View 3 is treated as view 0, and both lead to page 10.
TEST_F(StartPages, TheStartUpTimerShowsTheStartPageOfTheSetup) {
    struct Case {
        uint8_t analysis, view;
        int32_t page;
        bool timeBase;
        bool speed;  // the display speed restarted
    };
    // The XY page restarts the display as it loads, which sets the display
    // speed again; it applies no time base.
    const Case cases[] = {{0, 0, 10, true, true},
                          {0, 1, 9, false, true},
                          {0, 2, 11, false, false},
                          {0, 3, 10, true, true},
                          {1, 1, 13, false, false}};
    for (const Case& c : cases) {
        gSetup.AnalysisMode = c.analysis;
        gSetup.DisplayView = c.view;
        // These three are planted values. A time base or speed that differs afterwards was set by
        // the tick or the page load, and one still equal was left alone; 1.0f is exact, so
        // comparing it with != is sound.
        gSamplePeriodUs = 1.0f;
        gDisplaySpeedIndex = 30;
        gFilePlayback = 1;
        ASSERT_EQ(ShowPage(1), S_OK);
        // The tick is fired by hand, so the test does not wait the five seconds.
        ASSERT_TRUE(Tick(kTimerGardeStartup));
        EXPECT_EQ(gCurrentPageId, c.page) << int(c.analysis) << " " << int(c.view);
        EXPECT_EQ(gFilePlayback, 0);
        // The chart page applies the setup's time base as it loads (over the
        // start time base the cover sets for view 0); the other pages leave
        // both as they were.
        EXPECT_EQ(gSamplePeriodUs != 1.0f, c.timeBase) << int(c.view);
        EXPECT_EQ(gDisplaySpeedIndex != 30, c.speed) << int(c.view);
        EXPECT_FALSE(TimerSet(kTimerGardeStartup)) << "it fires once";
    }
}

TEST_F(StartPages, TheStartUpActionsAskTheShellForExplorerAndTheWebPackageWhenMissing) {
    ASSERT_EQ(ShowPage(1), S_OK);
    ASSERT_TRUE(Tick(kTimerGardeStartup));
    auto requests = OsShellRequests();
    // An ASSERT, because the lines below index the list and must not run on a shorter one.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].program, "\\windows\\explorer.exe");
    EXPECT_FALSE(requests[0].shown);
    EXPECT_EQ(requests[1].program, "\\Windows\\WCELOAD.EXE");
    EXPECT_EQ(requests[1].parameters, "/noui /noaskdest /nodelete \\FlashDisk\\SmartDeviceCab1.CAB");
    EXPECT_TRUE(requests[1].shown);

    // Without this the two requests of the first start would be counted with those of the second.
    // With index.html in place the count drops from two to one.
    OsClearShellRequests();
    PlaceFile("FlashDisk/www/index.html", "<html></html>");
    ASSERT_EQ(ShowPage(1), S_OK);
    ASSERT_TRUE(Tick(kTimerGardeStartup));
    requests = OsShellRequests();
    ASSERT_EQ(requests.size(), 1u) << "the web pages are there";
}

TEST_F(StartPages, APageSwitchWithinFiveSecondsStopsTheStartUpActions) {
    ASSERT_EQ(ShowPage(1), S_OK);
    ASSERT_EQ(ShowPage(3), S_OK);
    EXPECT_FALSE(TimerSet(kTimerGardeStartup));
    // The handler is called directly, as if a tick had still been under way when the timer was
    // stopped. It has to notice that the cover is gone: no shell request, and page 3 stays.
    OnGardeStartupTimer(Window(), kTimerGardeStartup);
    EXPECT_EQ(OsShellRequestCount(), 0u);
    EXPECT_EQ(gCurrentPageId, 3);
}

TEST_F(StartPages, HomeCaptionsAndVisibilitiesFollowModelFunctionsAndState) {
    ASSERT_EQ(ShowPage(2), S_OK);
    EXPECT_EQ(Line("btngrdPage_4").find(" visible "), std::string::npos) << "no function channels";
    EXPECT_EQ(Line("btngrdPage_6").find(" visible "), std::string::npos);
    EXPECT_EQ(Line("btngrdVisu_3").find(" visible "), std::string::npos);
    EXPECT_NE(Line("usrBargraphHome").find(" visible "), std::string::npos);
    EXPECT_EQ(Line("usrBargraph10ChannelsConfig").find(" visible "), std::string::npos);
    EXPECT_NE(Tree().find("\"Enregistrement\""), std::string::npos);

    gSetup.RecordedChannels.FunctionFlag = 1;
    gTenChannelVariant = 1;
    gSavedState.AcquisitionState = kAcqRunning;
    // The page is built anew because the three changes above are to be seen in its captions and
    // visibilities: the function button appears, the ten-channel bar graph replaces the other, and
    // the record button offers the return to the recording.
    ASSERT_EQ(ShowPage(2), S_OK);
    EXPECT_NE(Line("btngrdPage_4").find(" visible "), std::string::npos);
    EXPECT_NE(Line("usrBargraph10ChannelsConfig").find(" visible "), std::string::npos);
    EXPECT_EQ(Line("usrBargraphHome").find(" visible "), std::string::npos);
    EXPECT_NE(Tree().find("\"Retour enregistrement\""), std::string::npos);
    gSavedState.AcquisitionState = kAcqIdle;
}

TEST_F(StartPages, EachHomeButtonLeadsToItsPage) {
    struct Case {
        const char* button;
        int32_t page;
    };
    // Without a function channel btngrdPage_4 is hidden on the home page, so the flag is set
    // before the page is first shown in the loop.
    gSetup.RecordedChannels.FunctionFlag = 1;
    const Case cases[] = {{"btngrdPage_0", 3}, {"btngrdPage_1", 4},  {"btngrdPage_2", 5},  {"btngrdPage_3", 6},
                          {"btngrdPage_4", 7}, {"btngrdVisu_0", 9},  {"btngrdVisu_1", 10}, {"btngrdVisu_2", 11},
                          {"btngrdRecord_1", 10}};
    for (const Case& c : cases) {
        // Each click leaves the home page, so every round starts by showing it again and looks the
        // button up in the new page's name scope.
        ASSERT_EQ(ShowPage(2), S_OK);
        XRPtr<IXRButton> button;
        ASSERT_EQ(Page()->FindName(c.button, &button), S_OK) << c.button;
        button->OnClick();
        Dispatch();
        EXPECT_EQ(gCurrentPageId, c.page) << c.button;
    }
    // This holds for the last case of the table, btngrdRecord_1, so that case must stay last. The
    // playback flag is not reset by SetUp, hence the reset that follows.
    EXPECT_EQ(gFilePlayback, 1) << "the view-records button enters the playback";
    ResetFilePlayback();
}

TEST_F(StartPages, RecordingTooFastForTheChannelsShowsTheErrorOverTheTriggerPage) {
    // SetUp does not set the sampling load or the speed index, so both are kept here and put back
    // at the end for the tests that follow.
    const uint16_t load = gSamplingLoad;
    const uint32_t speed = gSetup.SamplingSpeedIndex;
    gSamplingLoad = 60000;
    gSetup.SamplingSpeedIndex = 0;
    gSetup.RecordingMedium = 1;
    ASSERT_EQ(ShowPage(2), S_OK);
    XRPtr<IXRButton> record;
    ASSERT_EQ(Page()->FindName("btngrdRecord_0", &record), S_OK);
    record->OnClick();
    Dispatch();
    Settle();
    EXPECT_EQ(gCurrentPageId, 4);
    EXPECT_EQ(gSetup.RecordingMedium, 0) << "the medium is set all the same";
    // The error may stand in either of the two window stacks, so one filled slot in either is
    // enough.
    ASSERT_TRUE(gMessageStack[0] || gPopupStack[0]);
    EXPECT_NE(Tree().find("\"La fréquence d'échantillonage d'enregistrement est trop élevée\""),
              std::string::npos);
    EXPECT_EQ(gSavedState.AcquisitionState, kAcqIdle);
    EXPECT_EQ(gSavedState.ChartRunState, 0) << "nothing started";
    // Both stacks are emptied so that the error text found in the second half can come only from
    // the status bar's key and not from this window.
    CloseAllMessageWindows();
    CloseAllPopups();

    // The status bar's record key on a set-up page does the same.
    ASSERT_EQ(ShowPage(3), S_OK);
    XRPtr<IXRGrid> bar = CurrentStatus()->grdStatus;
    XRPtr<IXRButton> key;
    ASSERT_EQ(GetChildButton(bar, kStatusKeyRecord, std::addressof(key)), S_OK);
    key->OnClick();
    Dispatch();
    Settle();
    EXPECT_EQ(gCurrentPageId, 4);
    EXPECT_NE(Tree().find("trop élevée"), std::string::npos);
    EXPECT_EQ(gSavedState.ChartRunState, 0);
    CloseAllMessageWindows();
    gSamplingLoad = load;
    gSetup.SamplingSpeedIndex = speed;
}

TEST_F(StartPages, OnTheQes560TheChannelButtonOpensTheTenChannelWindow) {
    gTenChannelVariant = 1;
    ASSERT_EQ(ShowPage(2), S_OK);
    XRPtr<IXRButton> button;
    ASSERT_EQ(Page()->FindName("btngrdPage_5", &button), S_OK);
    // The click opens the window itself without posting anything, so no Dispatch is needed; Settle
    // runs the opening transition to its end.
    button->OnClick();
    Settle();
    EXPECT_EQ(SlotClass(gPopupStack, 0), "Wnd_AcquisitionVoie10Channelsxaml");
    PopPopup();
    Settle();
    EXPECT_EQ(gCurrentPageId, 2) << "popped without completion: the page stays";
}

TEST_F(StartPages, TheChartPageOfTheStoredRecordsFollowsAnalysisAndView) {
    struct Case {
        uint8_t playback, analysis, view;
        int32_t page;
    };
    // Analysis counts only during playback: with analysis 1 and view 1 the stored records lead to
    // page 10, a live run to page 9. Without analysis, view 1 gives page 9 and the other views
    // listed give page 10.
    const Case cases[] = {{1, 1, 1, 10}, {1, 0, 1, 9}, {1, 0, 0, 10}, {0, 1, 1, 9}, {0, 0, 2, 10}};
    for (const Case& c : cases) {
        gFilePlayback = c.playback;
        gSetup.AnalysisMode = c.analysis;
        gSetup.DisplayView = c.view;
        // Zeroed in each round, so that a 1 afterwards was set by this very call and not left by
        // the case before.
        gReplayView = 0;
        ShowChartPage();
        EXPECT_EQ(gCurrentPageId, c.page) << int(c.playback) << int(c.analysis) << int(c.view);
        EXPECT_EQ(gReplayView, c.playback) << "the replay view with the stored records";
    }
    ResetFilePlayback();
}

// A stepped review load opens no wait window: its closing code leaves the
// window the user opened meanwhile, and the next close is an ordinary one.
// The command link's way out of the review of stored records: the pages'
// playback state is reset on this thread, as the status bar's keys do.
TEST_F(StartPages, TheLinksLeaveOfThePlaybackResetsItOnThisThread) {
    gFilePlayback = 1;
    gReplayView = 1;
    gFtViewMode = 1;
    // The command is handed straight to its handler instead of being posted, so its effects can be
    // checked at once, without a Dispatch.
    DispatchUiCommand(kUiCommandLeaveFilePlayback, nullptr);
    EXPECT_EQ(gFilePlayback, 0);
    EXPECT_EQ(gReplayView, 0);
    EXPECT_EQ(gFtViewMode, 0);
}

// The link's replay page: of a run in progress, no playback of records and
// the chart pages' per-channel marks cleared; of the stored run, its
// playback.
TEST_F(StartPages, TheLinksReplayPageSetsThePlaybackOnThisThread) {
    gFilePlayback = 1;
    // The first and the last mark are set, so clearing that stops short at either end of the array
    // would show.
    gChannelZoomSaved[0] = 1;
    gChannelZoomSaved[kChannelZoomFlags - 1] = 1;
    DispatchUiCommand(kUiCommandReplayRunningRun, nullptr);
    EXPECT_EQ(gFilePlayback, 0);
    EXPECT_EQ(gChannelZoomSaved[0], 0);
    EXPECT_EQ(gChannelZoomSaved[kChannelZoomFlags - 1], 0);
    DispatchUiCommand(kUiCommandReplayStoredRun, nullptr);
    EXPECT_EQ(gFilePlayback, 1);
    ResetFilePlayback();
}

TEST_F(StartPages, TheEndOfAReviewWaitClosesNoWindowOfTheUser) {
    ASSERT_EQ(ShowPage(2), S_OK);
    XRPtr<IXRButton> button;
    ASSERT_EQ(Page()->FindName("btngrdPage_5", &button), S_OK);
    button->OnClick();
    Settle();
    ASSERT_TRUE(gPopupStack[0]);
    // Command 24 makes the next command 11 spare the window on top. That exemption is used up by
    // one command 11, so the second one below closes the window as usual.
    DispatchUiCommand(24, nullptr);
    DispatchUiCommand(11, nullptr);
    Settle();
    ASSERT_TRUE(gPopupStack[0]) << "the review's end keeps the user's window";
    EXPECT_EQ(SlotClass(gPopupStack, 0), "Wnd_AcquisitionVoie");
    DispatchUiCommand(11, nullptr);
    Settle();
    EXPECT_FALSE(gPopupStack[0]) << "a close of its own closes it";
}

TEST_F(StartPages, TheChannelWindowsCompletionRebuildsTheHomePage) {
    ASSERT_EQ(ShowPage(2), S_OK);
    // The reference keeps the old page object alive until the comparison. Were it freed, the new
    // page could be given the same address and the check would fail by chance.
    XRPtr<IXRUIElement> first;
    RootChildren()->GetItem(0, &first);
    XRPtr<IXRButton> button;
    ASSERT_EQ(Page()->FindName("btngrdPage_5", &button), S_OK);
    button->OnClick();
    Settle();
    ASSERT_TRUE(gPopupStack[0]);
    EXPECT_EQ(SlotClass(gPopupStack, 0), "Wnd_AcquisitionVoie");
    // Unlike PopPopup, which leaves the home page as it is, this close runs the window's
    // completion, and that shows page 2 afresh.
    ClosePopup(1);
    Settle();
    EXPECT_EQ(gCurrentPageId, 2);
    XRPtr<IXRUIElement> second;
    RootChildren()->GetItem(0, &second);
    EXPECT_NE(first.Get(), second.Get()) << "a new home page";
}

TEST_F(StartPages, EveryStartScreenFitsItsTextsInEachLanguage) {
    gRemoteMode = 0;
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        // Every fault is raised together, to give the cover its longest summary. The battery mark
        // has to be placed again for each language, since showing the cover uses it up.
        gAppConfig.serialNumber = 0xFFFF;
        gFpgaFault = 3;
        gStartupFileMissing = 1;
        gAppConfig.demonstrationMode = 1;
        gCalibrationMissing = 1;
        gCalibrationStatus = 0x3FFF;
        PlaceFile("FlashDisk/batteriefaible.txt", "1");
        ASSERT_EQ(ShowPage(1), S_OK);
        std::string tree = Tree();
        // The dump marks a cut text with " clipped ", so one search covers the whole screen. The
        // language is cast to int because a uint8_t would be printed as a character.
        EXPECT_EQ(tree.find(" clipped "), std::string::npos) << int(language) << " cover\n" << tree;
        for (uint8_t analysis : {0, 1}) {
            gSetup.AnalysisMode = analysis;
            // Idle and running are both tried because the record button's caption differs between
            // them, and the longer one must fit too.
            gSavedState.AcquisitionState = analysis ? kAcqRunning : kAcqIdle;
            ASSERT_EQ(ShowPage(2), S_OK);
            tree = Tree();
            EXPECT_EQ(tree.find(" clipped "), std::string::npos) << int(language) << " home\n" << tree;
        }
        gSetup.AnalysisMode = 0;
        gSavedState.AcquisitionState = kAcqIdle;
        ASSERT_EQ(ShowPage(3), S_OK);
        // The remote state is set after page 3 is up, and the two commands then bring it to the
        // screen; the page is not shown again before the dump.
        gRemoteMode = 1;
        gRemoteError = 5;
        std::strcpy(gRemoteEcho, "CHANNELSAMPPERIOD 10 20 30 40 50");
        DispatchUiCommand(2, nullptr);
        DispatchUiCommand(4, nullptr);
        tree = Tree();
        EXPECT_EQ(tree.find(" clipped "), std::string::npos) << int(language) << " remote error\n" << tree;
        // Both are cleared within the loop, so that the next language's cover and home page are
        // drawn without the remote state.
        gRemoteMode = 0;
        gRemoteError = 0;
    }
}

}  // namespace
