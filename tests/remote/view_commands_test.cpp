// The view, plot, lock, colour, read-out and report commands through the
// interpreter: the setup offsets they leave, the page requests they post,
// their replies and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/acquisition_states.h"
#include "acquisition/chart_grid.h"
#include "acquisition/run_control.h"
#include "acquisition/trace_ring.h"
#include "command_link_fixture.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/module_record.h"
#include "core/remote_status.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/ui_command.h"
#include "core/ui_message_log.h"
#include "display/chart_recorder.h"
#include "display/display_refresh.h"
#include "display/readout_rows.h"
#include "menus/colour_percentages.h"
#include "core/setting_actions.h"
#include "platform/os/os_sync.h"
#include "remote/annotation_commands.h"
#include "remote/command_handlers.h"
#include "remote/command_table.h"
#include "remote/keyboard_lock.h"
#include "remote/system_commands.h"
#include "remote/view_commands.h"
#include "setup_image.h"
#include "storage/recording_status.h"

namespace {

// Sends command text through the interpreter with ErrorAfter and Ask, then checks what the command
// left behind: bytes of the setup read at the offsets below, global state, and the codes posted to
// the user-interface thread. Fixture tests start from a zeroed setup, so an offset that reads
// nonzero was written by the test or its commands. PostedCodes empties the log it reads, so a
// check sees just the codes posted since the last one. The plain tests at the side call the
// colour, read-out and node-table code directly, without the fixture.
constexpr size_t kDisplayKind = 23449;
constexpr size_t kBoundary = 18925;
constexpr size_t kXyChannel = 18167;
constexpr size_t kTimeBaseCode = 18920;
constexpr size_t kAutomaticTimeBase = 20111;
constexpr size_t kPlotKind = 18134;
constexpr size_t kChannelColours = 10884;
constexpr size_t kLogicColours = 20160;
constexpr size_t kLogicNames = 32490;
constexpr size_t kReadoutCount = 21109;
constexpr size_t kSamplesPerMm = 18164;
constexpr uint8_t kTraceMenuScreen = 11;

// Copies the whole setup, so that a test can compare it before and after a command and notice a
// change at an offset nobody thought to check.
std::vector<uint8_t> Image() { return std::vector<uint8_t>(SetupImage(), SetupImage() + sizeof gSetup); }

// Taking the log also clears it. A second call straight after the first gives an empty list, so a
// test that wants to ignore earlier posts must drain the log before its command.
std::vector<uint32_t> PostedCodes() {
    std::vector<uint32_t> codes;
    for (const LoggedUiCommand& posted : TakeLoggedUiCommands()) codes.push_back(posted.code);
    return codes;
}

class ViewCommands : public CommandLinkFixture {
protected:
    void SetUp() override {
        CommandLinkFixture::SetUp();
        // The copy has to be made before the memset below; TearDown writes it back, so the cleared
        // setup does not reach the tests that run later in the same program.
        saved_ = std::make_unique<SetupRecord>(gSetup);
        memset(&gSetup, 0, sizeof gSetup);
        gMenuScreen = 0;
        gReplayView = 0;
        gTraceHold = 0;
        gChartState = kChartIdle;
        gChartProgress = 0;
        // The result is dropped on purpose: codes logged before this point would otherwise show up
        // in the first PostedCodes of the test.
        TakeLoggedUiCommands();
    }
    // Puts back the saved setup and clears the lock flags, which SetUp does not touch, so a test
    // that stops while the keyboard is locked does not pass the lock on. The trace hold is not
    // cleared here but at the next SetUp.
    void TearDown() override {
        gSetup = *saved_;
        gMenuScreen = 0;
        gReplayView = 0;
        gChartState = kChartIdle;
        gSavedState.RemoteLockState = 0;
        gLockWindowFlag = 0;
    }
    // Kept on the heap because the record is large: the logic names alone begin past byte 32000.
    std::unique_ptr<SetupRecord> saved_;
};

TEST_F(ViewCommands, ScreenFormsStoreTheViewAndAskForTheMeasurementPage) {
    // Starting in the replay view is what brings the leave-playback code into the expected list.
    // The SCREen:FT command further down starts with the flag at 0 and posts the page code alone.
    gReplayView = 1;
    EXPECT_EQ(ErrorAfter("SCREen XY"), 0);
    EXPECT_EQ(SetupByteAt(kDisplayKind), 1);
    EXPECT_EQ(gReplayView, 0) << "the review of stored records is left";
    EXPECT_EQ(PostedCodes(), (std::vector<uint32_t>{kUiCommandLeaveFilePlayback, kUiCommandMeasurementPage}))
        << "the playback is left on the user-interface thread, then the page is shown";
    EXPECT_EQ(Ask("SCREen ?\n"), ":SCREEN XY\n");

    // The two words go to different places: BOUNON sets a byte of the setup, while FULLON sets a
    // global outside it. The query puts both back together in one reply.
    EXPECT_EQ(ErrorAfter("SCREen:FT BOUNON,FULLON"), 0);
    EXPECT_EQ(SetupByteAt(kBoundary), 1);
    EXPECT_EQ(gRemoteFullScreen, 1);
    EXPECT_EQ(Ask("SCREen:FT ?\n"), ":SCREEN:FT BOUNON,FULLON\n");
    EXPECT_EQ(PostedCodes(), std::vector<uint32_t>{kUiCommandMeasurementPage});

    // Channel numbers count from 0 with twenty to a letter: B1 is 20, so B3 is 22, just as A2 is 1
    // in the colour test.
    EXPECT_EQ(ErrorAfter("SCREen:XY B3"), 0);
    EXPECT_EQ(SetupByteAt(kXyChannel), 22);
    EXPECT_EQ(ErrorAfter("SCREen:XY ALL"), 0);
    EXPECT_LT(SetupByteAt(kXyChannel), 244) << "ALL is clamped to a channel";

    EXPECT_EQ(ErrorAfter("SCREen:TIMEBase 1,Sec"), 0);
    EXPECT_EQ(SetupValueAt<uint32_t>(kTimeBaseCode), 28u);
    EXPECT_EQ(SetupByteAt(kAutomaticTimeBase), 0);
    EXPECT_EQ(SetupByteAt(kDisplayKind), 0) << "the time base shows the F(t) chart";
    EXPECT_EQ(Ask("SCREen:TIMEBase ?\n"), ":SCREEN:TIMEBASE   1,Sec\n");
    // A time base of 0 turns the automatic mode on and leaves the stored code alone, so the 28 set
    // for one second is still there afterwards.
    EXPECT_EQ(ErrorAfter("SCREen:TIMEBase 0,Sec"), 0);
    EXPECT_EQ(SetupByteAt(kAutomaticTimeBase), 1);
    EXPECT_EQ(SetupValueAt<uint32_t>(kTimeBaseCode), 28u);
}

TEST_F(ViewCommands, ScreenRunHoldsAndResumesOnlyTheLiveChart) {
    EXPECT_EQ(ErrorAfter("SCREen:RUN OFF"), 14) << "not on the trace screen";
    // The command is accepted on the trace screen alone; the same text sent with the menu screen
    // at 0 has just been refused with 14.
    gMenuScreen = kTraceMenuScreen;
    EXPECT_EQ(ErrorAfter("SCREen:RUN OFF"), 0);
    EXPECT_EQ(gTraceHold, 1);
    EXPECT_EQ(Ask("SCREen:RUN ?\n"), ":SCREEN:RUN OFF\n");
    EXPECT_EQ(ErrorAfter("SCREen:RUN OFF"), 0);
    EXPECT_EQ(gTraceHold, 1) << "a held display stays held";
    EXPECT_EQ(ErrorAfter("SCREen:RUN ON"), 0);
    EXPECT_EQ(gTraceHold, 0);
    // The menu screen is still the trace screen here, so the refusal can come from the replay view
    // alone. The hold must stay at 0, which shows that a refused command changes nothing.
    gReplayView = 1;
    EXPECT_EQ(ErrorAfter("SCREen:RUN OFF"), 14) << "the replay view";
    EXPECT_EQ(gTraceHold, 0);
}

TEST_F(ViewCommands, PagesArePostedByTheirCodes) {
    const struct {
        const char* command;
        std::vector<uint32_t> posted;
    } cases[] = {
        {"PAGe SETUP", {kUiCommandConfigurationPage}}, {"PAGe CHAN", {kUiCommandChannelPage}},
        {"PAGe TRigger", {kUiCommandTriggerPage}},     {"PAGe CHart", {}},
        {"PAGe SCOpe", {kUiCommandLeaveFilePlayback, kUiCommandMeasurementPage}},
    };
    for (const auto& c : cases) {
        // Set again for every case, because a page that leaves the replay view would change the
        // start of the next one. The check after the loop therefore speaks of the last case, and
        // SCOpe has to stay last in the table.
        gReplayView = 1;
        EXPECT_EQ(ErrorAfter(c.command), 0) << c.command;
        EXPECT_EQ(PostedCodes(), c.posted) << c.command;
    }
    EXPECT_EQ(gReplayView, 0) << "SCOpe leaves the replay view";
    EXPECT_EQ(Ask("PAGe ?\n"), ":PAGE SCOpe\n");
}

// The replay page of a run in progress leaves the playback of records and
// the chart pages' marks on the user-interface thread, asks the chart for
// its trigger refresh once the F(t) run has triggered, and keeps the replay
// view outside template runs; without a run the stored run is played back.
TEST_F(ViewCommands, TheReplayPageOfARunInProgressIsAskedOfTheUserInterface) {
    const struct {
        const char* name;
        uint8_t state;
        uint8_t view;
        uint8_t templateMode;
        std::vector<uint32_t> posted;
        // The value expected in gReplayView once the command has run; the loop also derives the
        // starting value from it.
        uint8_t replay;
    } cases[] = {
        // The stored run's window, shown again, refreshes the time base.
        {"idle", kAcqIdle, 0, 0,
         {kUiCommandReplayStoredRun, kUiCommandTracePageRefresh, kUiCommandMeasurementPage}, 1},
        {"triggered F(t) run", kAcqPostTrigger, 0, 0,
         {kUiCommandReplayRunningRun, kUiCommandTriggerRefresh, kUiCommandMeasurementPage}, 1},
        {"triggered template run", kAcqPostTrigger, 0, 1,
         {kUiCommandReplayRunningRun, kUiCommandTriggerRefresh, kUiCommandMeasurementPage}, 0},
        {"triggered XY run", kAcqPostTrigger, 1, 0, {kUiCommandReplayRunningRun, kUiCommandMeasurementPage}, 1},
        {"F(t) run before its trigger", kAcqRunning, 0, 0, {kUiCommandReplayRunningRun, kUiCommandMeasurementPage}, 1},
    };
    for (const auto& c : cases) {
        gSetup.AcquisitionModeOn = 1;
        gSetup.DisplayView = c.view;
        gSetup.TemplateMode = c.templateMode;
        gAcquisitionState = c.state;
        // Starts from the opposite of the expected value, so a command that never writes the flag
        // fails. The template run expects 0 and starts at 1; the other cases expect 1 and start at
        // 0.
        gReplayView = c.replay == 0 ? 1 : 0;
        EXPECT_EQ(ErrorAfter("PAGe REPLay"), 0) << c.name;
        EXPECT_EQ(PostedCodes(), c.posted) << c.name;
        EXPECT_EQ(gReplayView, c.replay) << c.name;
    }
    // The fixture does not reset the acquisition state, so the running state of the last case
    // would otherwise stay for later tests.
    gAcquisitionState = kAcqIdle;
}

// A layout change redraws the trace screen; in the replay view the held
// stored rows are drawn again into the cleared trace (the renderer's new
// rows ask the chart page for its refresh), in the live view the samples
// to come draw it.
TEST_F(ViewCommands, ALayoutChangeDrawsTheReplayViewsRowsAgain) {
    // A mutex is created only when the program has none yet. The end of the test compares with
    // this saved pointer, so it destroys just the mutex made here and never one that was already
    // in place.
    OsMutex* const saved = gDataMutex;
    if (!gDataMutex) gDataMutex = OsCreateMutex();
    for (uint8_t replay : {0, 1}) {
        gMenuScreen = kTraceMenuScreen;
        gReplayView = replay;
        gTraceHold = 1;
        SetTraceRingWriteIndex(999);
        // Drains the log so that the list read below holds only what GRID posted. Other codes may
        // be in it too; the test looks for the chart refresh alone.
        TakeLoggedUiCommands();
        EXPECT_EQ(ErrorAfter("GRID 2,G5Fine"), 0);
        const std::vector<uint32_t> posted = PostedCodes();
        const bool drawn = std::find(posted.begin(), posted.end(), kUiCommandChartRefresh) != posted.end();
        EXPECT_EQ(drawn, replay == 1) << int(replay);
    }
    SetTraceRingWriteIndex(0);
    gTraceHold = 0;
    if (saved != gDataMutex) OsDestroyMutex(gDataMutex);
    gDataMutex = saved;
}

TEST_F(ViewCommands, DirectPlotKindOutsideMemoryMode) {
    EXPECT_EQ(ErrorAfter("DIRECTPLOT TEXTe"), 0);
    EXPECT_EQ(SetupByteAt(kPlotKind), 1);
    // XY is accepted without an error yet leaves the byte at 1, so a reply of 0 is no proof that
    // the plot kind changed. PAPMode and DIRECTPLOT share this byte, which is why the query at the
    // end answers for a value set through PAPMode.
    EXPECT_EQ(ErrorAfter("PAPMode XY"), 0);
    EXPECT_EQ(SetupByteAt(kPlotKind), 1) << "XY has no direct plot";
    EXPECT_EQ(ErrorAfter("PAPMode FT"), 0);
    EXPECT_EQ(SetupByteAt(kPlotKind), 0);
    EXPECT_EQ(Ask("DIRECTPLOT ?\n"), ":DIRECTPLOT FT\n");
}

TEST_F(ViewCommands, OnOffPutsTheSelectedChannelInAndOutOfUse) {
    // ONOff carries no channel of its own and acts on the one selected here. B3 is bit 22 of the
    // recorded set, and without this selection the bit checks below would look at the wrong
    // channel.
    ASSERT_EQ(ErrorAfter("CHannel B3"), 0);
    EXPECT_EQ(ErrorAfter("ONOff ON"), 0);
    EXPECT_NE(ChannelSetHasBit(gSetup.RecordedChannels, 22), 0);
    EXPECT_EQ(Ask("ONOff ?\n"), ":ONOFF ON\n");
    EXPECT_EQ(ErrorAfter("ONOff ON"), 0);
    EXPECT_NE(ChannelSetHasBit(gSetup.RecordedChannels, 22), 0) << "already in use: no toggle";
    EXPECT_EQ(ErrorAfter("ONOff OFF"), 0);
    EXPECT_EQ(ChannelSetHasBit(gSetup.RecordedChannels, 22), 0);
    EXPECT_EQ(Ask("ONOff ?\n"), ":ONOFF OFF\n");
}

TEST_F(ViewCommands, GridLengthClampsAndAnswersOneTextADiagram) {
    gSetup.ChartLayout.BandCount = 2;
    // An index of 9 is out of range for two bands. It is planted so that the length command, which
    // does not name this entry, has something to bring back to 2 or less.
    gSetup.ChartLayout.Band[5] = 9;
    EXPECT_EQ(ErrorAfter("GRID:LENGth 3,10,20"), 0);
    EXPECT_LE(gSetup.ChartLayout.Band[5], 2) << "the layout is clamped again";
    // The first number is accepted at 3 and refused at 4 with error 3.
    EXPECT_EQ(ErrorAfter("GRID:LENGth 4,10,20"), 3);
    // The reply holds a fixed text for each band in place of the lengths just sent; with BandCount
    // at 2 the text comes twice.
    EXPECT_EQ(Ask("GRID:LENGth ?\n"), ":GRID:LENGTH A faire;LENGTH A faire\n");
}

TEST(ColourPercentages, FieldsFromPercentagesAndBack) {
    const struct {
        // Listed in the order of the percentage array, while the colour word has red in its low
        // byte and blue in its third. A percentage is scaled to 255 and cut, not rounded: 50 gives
        // 127.5, stored as 0x7F.
        uint8_t blue, green, red;
        uint32_t colour;
    } cases[] = {
        {0, 0, 100, 0x0000FFu}, {100, 0, 0, 0xFF0000u}, {0, 50, 0, 0x007F00u},
        {255, 101, 100, 0x00FFFFu},  // stepped below 0 is 0, past 100 is 100
    };
    for (const auto& c : cases) {
        // The top byte is filled so that the comparison below also shows it is kept; only the
        // three colour fields may change.
        uint32_t colour = 0xAB000000u;
        const uint8_t percent[3] = {c.blue, c.green, c.red};
        ApplyColourPercentages(percent, &colour);
        EXPECT_EQ(colour, 0xAB000000u | c.colour) << int(c.blue) << "," << int(c.green) << "," << int(c.red);
    }
    // Reading back cuts as well: 0x7F is 127, and 127 * 100 / 255 is 49.8, answered as 49. A
    // colour set to 50 percent therefore reads as 49, as the COLOR reply in the next test shows.
    EXPECT_EQ(ColourFieldPercent(0x00FF7F00u, kColourGreen), 49);
    EXPECT_EQ(ColourFieldPercent(0x00FF7F00u, kColourBlue), 100);
    EXPECT_EQ(ColourFieldPercent(0x00FF7F00u, kColourRed), 0);
}

TEST_F(ViewCommands, ColoursOfTheSelectedChannelAndOfALogicTrace) {
    ASSERT_EQ(ErrorAfter("CHannel A2"), 0);
    // The command takes red, green, blue, the reverse of the array in the test above. The colours
    // are four bytes a channel, so A2, number 1, is found 4 bytes in.
    EXPECT_EQ(ErrorAfter("COLOR 100,50,0"), 0);
    EXPECT_EQ(SetupValueAt<uint32_t>(kChannelColours + 4), 0x007FFFu);
    EXPECT_EQ(Ask("COLOR ?\n"), ":COLOR 100, 49,  0\n");
    ASSERT_EQ(ErrorAfter("CHannel LOG"), 0);
    const std::vector<uint8_t> before = Image();
    EXPECT_EQ(ErrorAfter("COLOR 1,2,3"), 3) << "the logic word has no channel colour";
    EXPECT_EQ(Image(), before);

    // Logic traces are numbered from 1. Trace 3 has its colour at 2 * 4 = 8 and its name at 2 * 20
    // = 40 bytes from the start of the tables.
    EXPECT_EQ(ErrorAfter("DEFLOG 3,100,0,0,'Pump'"), 0);
    EXPECT_EQ(SetupValueAt<uint32_t>(kLogicColours + 8), 0x0000FFu) << "red";
    EXPECT_EQ(SetupBytesAt(kLogicNames + 40, 20), std::string("Pump") + std::string(16, '\0'));
    // A name of twenty characters or more fills its field and leaves no room for a terminating
    // zero. Code that reads these names must stop at twenty characters, or it runs on into the
    // next name.
    EXPECT_EQ(ErrorAfter("DEFLOG 1,0,0,100,'" + std::string(26, 'n') + "'"), 0);
    EXPECT_EQ(SetupBytesAt(kLogicNames, 20), std::string(20, 'n')) << "twenty characters kept";
    EXPECT_EQ(SetupBytesAt(kLogicNames + 20, 1), std::string(1, '\0')) << "the next name untouched";
    EXPECT_EQ(Ask("DEFLOG ?\n"), ":DEFLOG   1,  0,  0,100,'" + std::string(20, 'n') + "'\n")
        << "always the first logic trace";
}

TEST(ReadoutValues, TextToValue) {
    // Makes sure the no-value text starts with a blank like an ordinary reading, so the parser
    // cannot tell it apart by its first character alone.
    ASSERT_EQ(kReadoutNoValue[0], ' ');
    EXPECT_FLOAT_EQ(ReadoutTextValue("  1.250 V", 0), 1.25f);
    EXPECT_FLOAT_EQ(ReadoutTextValue("=2.5 V", 0), 2.5f);
    EXPECT_FLOAT_EQ(ReadoutTextValue("-3.5", 255), -3.5f) << "no channel, no unit";
    for (const char* bound : {">10.000 V", "<-10.00 V", kReadoutNoValue}) {
        const float value = ReadoutTextValue(bound, 0);
        // The expected pattern is a NaN, which compares unequal even to itself, so the bits are
        // compared instead of the float.
        uint32_t bits = 0;
        memcpy(&bits, &value, sizeof bits);
        EXPECT_EQ(bits, 0x7FFFFFFFu) << bound;
    }
}

TEST_F(ViewCommands, MathStoresTheRowCountAndSendsTheRowValues) {
    EXPECT_EQ(ErrorAfter("MATH 2"), 0);
    EXPECT_EQ(SetupByteAt(kReadoutCount), 2);
    snprintf(gReadoutValueTexts[0], kReadoutValueTextSize, "  1.500");
    snprintf(gReadoutValueTexts[1], kReadoutValueTextSize, "-2.25");
    // The third row gets a text although the count is 2. Its value must still come out as 0, which
    // shows that the count decides what is sent and not whether a text is present.
    snprintf(gReadoutValueTexts[2], kReadoutValueTextSize, "  9.000");
    const std::string block = Ask("MATH ?\n");
    // The reply is a raw block of five 4-byte floats with no header or line end. The size is
    // asserted first because the memcpy below reads all 20 bytes.
    ASSERT_EQ(block.size(), 20u);
    float values[5] = {};
    memcpy(values, block.data(), sizeof values);
    EXPECT_FLOAT_EQ(values[0], 1.5f);
    EXPECT_FLOAT_EQ(values[1], -2.25f);
    for (int row = 2; row < 5; ++row) EXPECT_EQ(values[row], 0.0f) << "beyond the row count";
}

TEST_F(ViewCommands, PlotRecordStartsOnlyFromTheTraceScreen) {
    EXPECT_EQ(Ask("PLOTRec ?\n"), ":PLOTREC OFF,100\n");
    // Unlike SCREen:RUN, this command answers 0 even when it does nothing, so the chart state has
    // to be read to learn whether a plot was started.
    EXPECT_EQ(ErrorAfter("PLOTRec ON"), 0);
    EXPECT_EQ(gChartState, kChartIdle) << "not on the trace screen";
    gMenuScreen = kTraceMenuScreen;
    gTraceHold = 1;
    EXPECT_EQ(ErrorAfter("PLOTRec ON"), 0);
    EXPECT_EQ(gChartState, kChartStartRequested);
    EXPECT_EQ(gTraceHold, 0) << "the held display runs again";
    EXPECT_EQ(SetupByteAt(kSamplesPerMm), 1);
    gChartProgress = 40;
    EXPECT_EQ(Ask("PLOTRec ?\n"), ":PLOTREC ON,40\n");
    EXPECT_EQ(Ask("HARDcopy ?\n"), ":HARDCOPY ON; 40\n");
    // ON and OFF only leave a request in the chart state. No recorder acts on it in this test, so
    // the state is set to idle by hand below.
    EXPECT_EQ(ErrorAfter("PLOTRec OFF"), 0);
    EXPECT_EQ(gChartState, kChartStopRequested);
    gChartState = kChartIdle;
    // With no plot running the two queries differ: PLOTRec answers 100, while HARDcopy answers 0
    // and also clears the 40 left in the progress.
    EXPECT_EQ(Ask("HARDcopy ?\n"), ":HARDCOPY OFF;  0\n");
    EXPECT_EQ(gChartProgress, 0) << "the progress is reset with no plot running";
}

TEST_F(ViewCommands, KeyboardLockSetsAndClearsBothFlags) {
    for (const char* node : {"KEYBlock", "BLOCclav"}) {
        EXPECT_EQ(ErrorAfter(std::string(node) + " ON"), 0) << node;
        EXPECT_EQ(gLockWindowFlag, 1) << node;
        EXPECT_EQ(gSavedState.RemoteLockState, 1) << node;
        EXPECT_EQ(ErrorAfter(std::string(node) + " OFF"), 0) << node;
        EXPECT_EQ(gLockWindowFlag, 0) << node;
        EXPECT_EQ(gSavedState.RemoteLockState, 0) << node;
    }
    // Sets the saved lock without its window flag, a pair the commands above do not leave. ON must
    // then see the saved lock and keep the window flag at 0.
    gSavedState.RemoteLockState = 1;
    EXPECT_EQ(ErrorAfter("KEYBlock ON"), 0);
    EXPECT_EQ(gLockWindowFlag, 0) << "a lock already set opens no second window";
    EXPECT_EQ(ErrorAfter("KEYBlock OFF"), 0);
    EXPECT_EQ(gSavedState.RemoteLockState, 0);
}

TEST_F(ViewCommands, MarkModesAndTheChartCountingRestart) {
    EXPECT_EQ(ErrorAfter("MARQ 2"), 0);
    EXPECT_EQ(gAnnotationMode, 2);
    gChartLineCount = 7;
    // The value 4 shares the command with the modes but acts on the chart line count, so the mode
    // chosen before must survive it.
    EXPECT_EQ(ErrorAfter("MARQ 4"), 0);
    EXPECT_EQ(gChartLineCount, 0u);
    EXPECT_EQ(gAnnotationMode, 2) << "4 chooses no mode";
}

TEST_F(ViewCommands, RecordingErrorIsToldOnce) {
    EXPECT_EQ(Ask("ERSTAtus ?\n"), "0\n");
    // Reading the status clears it: the first query gives the text for 7 and the second is back to
    // 0. These replies carry no command header.
    gRecordingErrorReport = 7;
    EXPECT_EQ(Ask("ERSTAtus ?\n"), std::string(GetRecordingErrorText(7)) + "\n");
    EXPECT_EQ(Ask("ERSTAtus ?\n"), "0\n");
}

TEST_F(ViewCommands, ModuleReportNamesEachDetectedModule) {
    const uint8_t savedCount = gModuleCount;
    ModuleRecord savedRecords[kModuleSlots];
    memcpy(savedRecords, gModuleRecords, sizeof savedRecords);
    gModuleCount = 2;
    // The reply turns the first two fields round: 1001, 1234 here is sent as T1:1234:1001. The
    // third field is left unchecked, and so is what follows the last colon.
    gModuleRecords[0] = {1001, 1234, 0x01DA3C45u};
    gModuleRecords[1] = {-3, 77, 0};
    const std::string reply = Ask("REPMODULE ?\n");
    EXPECT_EQ(reply.rfind(":REPMODULE T1:1234:1001:", 0), 0u) << reply;
    EXPECT_NE(reply.find(" , T2:77:-3:"), std::string::npos) << reply;
    // The separator follows the last module too, so a reader that splits the reply on it gets an
    // empty piece at the end.
    EXPECT_EQ(reply.substr(reply.size() - 4), " , \n") << reply;
    EXPECT_EQ(reply.find("T3:"), std::string::npos) << reply;
    gModuleCount = savedCount;
    memcpy(gModuleRecords, savedRecords, sizeof savedRecords);
}

TEST_F(ViewCommands, CaptionAndPrintoutsChangeNoSetting) {
    for (const char* command : {"CAPtion", "PRINT_Pict", "PRINT_BMP", "ENV_SETUP"}) {
        const std::vector<uint8_t> before = Image();
        EXPECT_EQ(ErrorAfter(command), 0) << command;
        EXPECT_EQ(Image(), before) << command;
    }
}

}  // namespace

namespace {

// The nodes bound to no handler because no command reaches them: each has
// no path, or a path an earlier node already has (the search takes the
// first), or lies past the nodes the search looks at.
TEST(CommandHandlers, TheNodesLeftWithoutHandlersAreOnesNoCommandReaches) {
    // Compares the whole path array and not just the text up to its end, so two paths count as the
    // same only if the bytes behind the text agree too.
    const auto samePath = [](int a, int b) {
        return memcmp(gRemoteNodes[a].path, gRemoteNodes[b].path, sizeof gRemoteNodes[a].path) == 0;
    };
    for (int node : {kRemoteNodeCoefRepeat, kRemoteNodeTraceDump, kRemoteNodeMathDefReply, kRemoteNodeReadCyclicRepeat,
                     kRemoteNodeTextRepeat, kRemoteNodeTextRepeatLast}) {
        EXPECT_EQ(gRemoteNodeHandlers[node].set, nullptr) << node;
        EXPECT_EQ(gRemoteNodeHandlers[node].query, nullptr) << node;
        // Tries the reasons in turn and ends the search at the first earlier node with the same
        // path. A node that gains a path of its own within the searched range fails here and then
        // needs handlers.
        bool shadowed = gRemoteNodes[node].path[0] == 0 || node >= kRemoteSearchedNodeCount;
        for (int earlier = 0; earlier < node && !shadowed; ++earlier) shadowed = samePath(earlier, node);
        EXPECT_TRUE(shadowed) << node;
    }
}

}  // namespace
