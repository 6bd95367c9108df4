// The recording set-up page: its groups by mode, its steps and keypads, the
// start and stop summaries, the acquisition summary and its look in the six
// languages.
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "acquisition/acq_memory.h"
#include "acquisition/channel_programming.h"
#include "core/channel_set.h"
#include "display/ft_page_state.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_render.h"
#include "tests/ui/recording/recording_fixture.h"
#include "acquisition/memory_blocks.h"
#include "ui/shell/message_services.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/shared_brushes.h"

namespace {

// Checks the recording set-up page from outside: a test writes gSetup, shows the page, then
// compares visible groups and captions, or presses elements and compares what landed in gSetup.
// SetUp starts from two recorded channels, A1 and A2, and a sampling load of 1, because the load
// limits the periods and the channels feed the warnings. Elements are addressed by their position
// in a grid, so moving a child changes the numbers used here. Several tests show the page
// repeatedly, since showing it both repairs the record and rebuilds the texts.
class RecordingPage : public RecordingScreens {
protected:
    void SetUp() override {
        RecordingScreens::SetUp();
        // The load is kept for TearDown to put back. Record comes after the base set-up, which
        // resets gSetup and would replace the channels.
        savedLoad = gSamplingLoad;
        gSamplingLoad = 1;
        Record({0, 1});
    }
    void TearDown() override {
        gSamplingLoad = savedLoad;
        RecordingScreens::TearDown();
    }
    // Makes the list the whole recording: the set is emptied first and the logic inputs are
    // switched off. Channels count from 0, so {0, 1} is A1 and A2.
    static void Record(std::initializer_list<int> channels) {
        std::memset(&gSetup.RecordedChannels, 0, sizeof gSetup.RecordedChannels);
        gSetup.LogicEnabled = 0;
        for (int c : channels) ChannelSetAdd(&gSetup.RecordedChannels, c);
    }
    // A zeroed condition is a single analog channel on an edge, as IsLogic, ChannelMode and
    // LevelMode are all 0. Tests then set just the fields that differ.
    static void ClearCondition(ConditionRecord& c) { std::memset(&c, 0, sizeof c); }
    uint16_t savedLoad = 1;
};

TEST_F(RecordingPage, EachModeShowsItsGroups) {
    // Template mode adds its group to those of the memory mode, while file mode replaces them with
    // a single one.
    const struct {
        uint8_t memory, file, templ;
        bool paper, blocks, realTime, fileGroup, templateGroup;
    } kCases[] = {
        {0, 0, 0, true, false, true, false, false},
        {1, 0, 0, false, true, true, false, false},
        {1, 0, 1, false, true, true, false, true},
        {1, 1, 0, false, false, false, true, false},
    };
    for (const auto& c : kCases) {
        SetMode(c.memory, c.file, c.templ);
        gSetup.StartTriggerKind = 0;
        ShowTriggerPage();
        ASSERT_TRUE(Page());
        // The three digits name the case in a failure: 101 is the template mode in memory.
        const std::string mode = std::to_string(c.memory) + std::to_string(c.file) + std::to_string(c.templ);
        EXPECT_EQ(GroupVisible("grdPapier"), c.paper) << mode;
        EXPECT_EQ(GroupVisible("grdBlocs"), c.blocks) << mode;
        EXPECT_EQ(GroupVisible("grdFichierSuppl"), c.realTime) << mode;
        EXPECT_EQ(GroupVisible("grdFichier"), c.fileGroup) << mode;
        EXPECT_EQ(GroupVisible("grdGabarit"), c.templateGroup) << mode;
        // The stop summary stays visible under the template group unless
        // the start is automatic.
        EXPECT_TRUE(GroupVisible("grdArret")) << mode;
    }
}

TEST_F(RecordingPage, LoadingRepairsTheKindsAModeCannotUse) {
    SetMode(0, 0, 0);
    // Kind 3 is the automatic start, which memory mode accepts but direct mode turns into the
    // manual start, 0. NumericMode 2 falls back to 0 in the same way.
    gSetup.StartTriggerKind = 3;
    gSetup.NumericMode = 2;
    ShowTriggerPage();
    EXPECT_EQ(gSetup.StartTriggerKind, 0);
    EXPECT_EQ(gSetup.NumericMode, 0);
    EXPECT_TRUE(Checked("grdPapier", 0));
    // A manual stop (0) and a timed stop (2) both become the automatic stop, 3, in memory mode.
    for (uint8_t stop : {0, 2}) {
        SetMode(1, 0, 0);
        gSetup.StopTriggerKind = stop;
        ShowTriggerPage();
        EXPECT_EQ(gSetup.StopTriggerKind, 3) << int(stop);
    }
    // Three page loads each repaired something, yet the commit waits in the queue once.
    EXPECT_EQ(Queued(CommitSetupRecordOnce), 1);
}

TEST_F(RecordingPage, BlockArrowsStopAtOneAndAHundredAndTwentyEight) {
    SetMode(1, 0, 0);
    // The setting is a power of two: 6 stands for 64 blocks, 7 for 128.
    gSetup.MemoryBlocks = 6;
    ShowTriggerPage();
    EXPECT_EQ(Text("grdBlocs", 0), "Nombre de blocs 64");
    // The first tap reaches 7; the other two change nothing.
    for (int i = 0; i < 3; ++i) Press("grdBlocs", 2);
    EXPECT_EQ(gSetup.MemoryBlocks, 7);
    EXPECT_EQ(Text("grdBlocs", 0), "Nombre de blocs 128");
    // Seven taps go from 7 down to 0, which is one block, and the last two stay there.
    for (int i = 0; i < 9; ++i) Press("grdBlocs", 1);
    EXPECT_EQ(gSetup.MemoryBlocks, 0);
    EXPECT_EQ(Text("grdBlocs", 0), "Nombre de blocs 1");
    EXPECT_LE(gUiActionCount, 1) << "twelve taps queue one commit";
}

TEST_F(RecordingPage, PeriodArrowsStopAtTheEndsAndDuringARun) {
    // The same arrows exist in the blocks group and in the file group, at different child
    // positions; down, up and text hold those positions.
    const struct {
        uint8_t file;
        const char* grid;
        int down, up, text;
    } kGroups[] = {{0, "grdBlocs", 5, 6, 4}, {1, "grdFichier", 7, 8, 6}};
    for (const auto& g : kGroups) {
        SetMode(1, g.file, 0);
        gSetup.SamplingSpeedIndex = 36;
        gSamplingLoad = 1;
        ShowTriggerPage();
        // 36 reaches 38 in two taps. The other two must not go on to 39, although a period name
        // exists for it.
        for (int i = 0; i < 4; ++i) Press(g.grid, g.up);
        EXPECT_EQ(gSetup.SamplingSpeedIndex, 38u) << g.grid;
        EXPECT_EQ(Text(g.grid, g.text), "20 min (0.8 mHz)") << g.grid;
        gSetup.SamplingSpeedIndex = 24;
        gSamplingLoad = 10;  // 10 ms is the fastest the load allows
        // The page is shown again so that the limit is worked out from the new load: 10 moves the
        // lowest index from 19 (1 ms) to 22 (10 ms).
        ShowTriggerPage();
        EXPECT_EQ(gMinSamplingPeriodIndex, 22);
        // From 24, two taps reach the limit of 22 and three more leave it there.
        for (int i = 0; i < 5; ++i) Press(g.grid, g.down);
        EXPECT_EQ(gSetup.SamplingSpeedIndex, 22u) << g.grid;
        EXPECT_EQ(Text(g.grid, g.text), "10 ms (100 Hz)") << g.grid;
        gAcquisitionState = kAcqRunning;
        Press(g.grid, g.up);
        Press(g.grid, g.down);
        EXPECT_EQ(gSetup.SamplingSpeedIndex, 22u) << g.grid << ": inert during a run";
        gAcquisitionState = kAcqIdle;
        gSamplingLoad = 1;
        gSetup.SamplingSpeedIndex = 20;
        ShowTriggerPage();
        // With the load back at 1, one tap goes from 20 to the limit of 19 and the other two
        // change nothing.
        for (int i = 0; i < 3; ++i) Press(g.grid, g.down);
        EXPECT_EQ(gSetup.SamplingSpeedIndex, 19u) << g.grid;
    }
}

TEST_F(RecordingPage, ThePeriodButtonsOpenThePeriodWindowExceptDuringAFileRun) {
    SetMode(1, 1, 0);
    ShowTriggerPage();
    // The state changes after the page is shown, so the button has to look at it when it is
    // pressed.
    gAcquisitionState = kAcqRunning;
    Press("grdFichier", 6);
    EXPECT_EQ(gPopupDepth, 0);
    gAcquisitionState = kAcqIdle;
    Press("grdFichier", 6);
    EXPECT_EQ(TopClass(), "Wnd_Periode");
    // Child 3 is the 10 ms choice, index 22. One press stores the period and closes the window.
    Press("grdPeriode", 3, true);
    EXPECT_EQ(gPopupDepth, 0);
    EXPECT_EQ(gSetup.SamplingSpeedIndex, 22u);
    EXPECT_EQ(Text("grdFichier", 6), "10 ms (100 Hz)") << "the page refreshes when the window closes";
}

TEST_F(RecordingPage, TheSizeKeypadStoresOnAcceptanceOnly) {
    SetMode(1, 1, 0);
    // Mode 1 stands for the largest size, 1000 M, whatever the limit and unit fields hold.
    gSetup.FileSizeMode = 1;
    ShowTriggerPage();
    EXPECT_TRUE(Checked("grdFichier", 3));
    EXPECT_EQ(Text("grdFichier", 5), "Taille du fichier\n1000 M \u00e9chantillons");
    Press("grdFichier", 5);
    ASSERT_EQ(TopClass(), "Wnd_Num");
    EXPECT_EQ(gNumericEntry.kiloMegaMode, 1);
    EXPECT_EQ(gNumericEntry.integerOnly, 0);
    EXPECT_EQ(gSetup.FileSizeMode, 1) << "opening the keypad changes nothing";
    Press("grdNum", 19, true);  // cancel
    EXPECT_EQ(gSetup.FileSizeMode, 1);
    Press("grdFichier", 5);
    ASSERT_EQ(TopClass(), "Wnd_Num");
    // 1500 thousand samples: the digits, the kilo key, OK.
    for (int key : {1, 5, 0, 0}) Press("grdNum", key, true);
    // The unit key multiplies the typed 1500 by 1000. The resulting 1,500,000 samples are above
    // one million, so they are stored as 1.5 with unit 1, and accepting them also leaves the
    // largest-size mode.
    Press("grdNumUnite", 0, true);
    Press("grdNum", 18, true);
    EXPECT_EQ(gSetup.FileSizeMode, 0);
    EXPECT_EQ(gSetup.FileSizeUnit, 1);
    EXPECT_FLOAT_EQ(gSetup.FileSizeLimit, 1.5f);
    EXPECT_EQ(Text("grdFichier", 5), "Taille du fichier\n1.5 M \u00e9chantillons");
}

TEST_F(RecordingPage, TheFileGroupShowsFolderAndPrefix) {
    SetMode(1, 1, 0);
    ShowTriggerPage();
    // Child 0 joins the folder and the prefix that children 1 and 2 show separately; both come
    // from the default record.
    EXPECT_EQ(Text("grdFichier", 0), "\\FolderREC\\File_Record_");
    EXPECT_EQ(Text("grdFichier", 1), "\\FolderREC\\");
    EXPECT_EQ(Text("grdFichier", 2), "File_Record_");
}

TEST_F(RecordingPage, RealTimeSaveShowsItsOptionsOrTheRefusal) {
    SetMode(1, 0, 0);
    gSetup.SaveInDirectMode = 0;
    ShowTriggerPage();
    EXPECT_FALSE(ChildVisible("grdFichierSuppl", 4));
    // The press writes the setting and refreshes the options at once, without the page being shown
    // again.
    Press("grdFichierSuppl", 0);
    EXPECT_EQ(gSetup.SaveInDirectMode, 1);
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(ChildVisible("grdFichierSuppl", i)) << i;
    EXPECT_FALSE(ChildVisible("grdFichierSuppl", 5)) << "the blocks group has its own period";
    EXPECT_FALSE(ChildVisible("grdSuiteAcq", 2)) << "no saving afterwards while the real-time save works";
    // Two hundred channels and the logic word at 1 ms: more than a medium takes.
    std::memset(&gSetup.RecordedChannels, 0, sizeof gSetup.RecordedChannels);
    // With the logic word this makes 201 values every millisecond, or 201,000 a second.
    for (int c = 0; c < 200; ++c) ChannelSetAdd(&gSetup.RecordedChannels, c);
    gSetup.LogicEnabled = 1;
    gSetup.SamplingSpeedIndex = 19;
    ShowTriggerPage();
    EXPECT_EQ(Text("grdFichierSuppl", 0), "Sauvegarde impossible");
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(ChildVisible("grdFichierSuppl", i)) << i;
    EXPECT_EQ(gSetup.SaveInDirectMode, 1) << "the setting itself stays";
}

TEST_F(RecordingPage, DirectModeOffersThePeriodAndHidesTheAfterGroupOnAManualStart) {
    SetMode(0, 0, 0);
    gSetup.SaveInDirectMode = 1;
    gSetup.SamplingSpeedIndex = 28;
    gSetup.StartTriggerKind = 0;
    ShowTriggerPage();
    // Direct mode has no blocks group to offer a period, so child 5 of this group does.
    EXPECT_TRUE(ChildVisible("grdFichierSuppl", 5));
    EXPECT_FALSE(GroupVisible("grdSuiteAcq"));
    // The save setting and the period stay as they were, so the start and stop kinds alone bring
    // the group back.
    gSetup.StartTriggerKind = 1;
    gSetup.StopTriggerKind = 1;
    ShowTriggerPage();
    EXPECT_TRUE(GroupVisible("grdSuiteAcq"));
}

TEST_F(RecordingPage, ThePaperButtonOpensTheWindowOfThePlotMode) {
    SetMode(0, 0, 0);
    // SamplingPeriodIndex is the paper speed, despite its name; the sampling period is
    // SamplingSpeedIndex. The caption gives the speed both ways: at 5 mm/s a centimetre takes 2 s.
    gSetup.SamplingPeriodIndex = 12;
    gSetup.NumericMode = 0;
    ShowTriggerPage();
    EXPECT_EQ(Text("grdPapier", 2), "5 mm/s\n2 s/cm");
    Press("grdPapier", 2);
    EXPECT_EQ(TopClass(), "Wnd_VitessePapier");
    // The first window has to be gone before the page is pressed again, or TopClass could still
    // report it.
    CloseAllPopups();
    Settle();
    // Child 1 sets NumericMode to 1, after which the same paper button opens a different window.
    Press("grdPapier", 1);
    EXPECT_EQ(gSetup.NumericMode, 1);
    Press("grdPapier", 2);
    EXPECT_EQ(TopClass(), "Wnd_VitesseTexte");
}

TEST_F(RecordingPage, TemplateChannelsAndTheirWarning) {
    SetMode(1, 0, 1);
    // The template takes its channels from DisplayedChannels, a set separate from
    // RecordedChannels.
    std::memset(&gSetup.DisplayedChannels, 0, sizeof gSetup.DisplayedChannels);
    ShowTriggerPage();
    EXPECT_EQ(Text("grdGabarit", 0), "Pas de voie gabarit");
    EXPECT_FALSE(ChildVisible("grdGabarit", 4));
    ChannelSetAdd(&gSetup.DisplayedChannels, 0);
    ChannelSetAdd(&gSetup.DisplayedChannels, 2);
    // A3 is a template channel but A1 alone is recorded; that difference raises the warning.
    Record({0});
    ShowTriggerPage();
    EXPECT_EQ(Text("grdGabarit", 0), "2 voies gabarit : A1 A3 ");
    EXPECT_TRUE(ChildVisible("grdGabarit", 4));
    EXPECT_EQ(Text("grdGabarit", 4), "Certaines voies ne sont pas enregistr\u00e9es");
}

TEST_F(RecordingPage, TheStartSummaryDescribesEachKind) {
    SetMode(1, 0, 0);
    ConditionRecord& c = gSetup.StartCondition;
    gSetup.DateFormat = 0;
    // Joins title and detail with a bar, so an empty detail shows as nothing after the bar.
    const auto show = [] {
        ShowTriggerPage();
        return Text("grdStart", 0) + "|" + Text("grdStart", 1);
    };
    gSetup.StartTriggerKind = 0;
    EXPECT_EQ(show(), "D\u00e9part manuel|");
    gSetup.StartTriggerKind = 3;
    EXPECT_EQ(show(), "D\u00e9part automatique|");
    EXPECT_FALSE(GroupVisible("grdArret")) << "memory mode with an automatic start";
    gSetup.StartTriggerKind = 2;
    gSetup.StartTriggerOption = 0;
    // The bytes run from seconds to year: 9 s, 5 min, 14 h, day 5, month 1, year 24 past 2000. A
    // delay shows just the first three.
    const uint8_t wait[6] = {9, 5, 14, 5, 1, 24};
    std::memcpy(gSetup.StartDateTime, wait, 6);
    EXPECT_EQ(show(), "D\u00e9part sur d\u00e9lai|Attente  14:05:09");
    gSetup.StartTriggerOption = 1;
    EXPECT_EQ(show(), "D\u00e9part sur date|Date et heure 05 janvier 2024, 14:05:09");
    // DateFormat 1 puts the month before the day.
    gSetup.DateFormat = 1;
    EXPECT_EQ(show(), "D\u00e9part sur date|Date et heure janvier, 05 2024, 14:05:09");
    gSetup.StartDateTime[4] = 13;
    EXPECT_EQ(show(), "D\u00e9part sur date|") << "a month outside the table names nothing";
    gSetup.StartTriggerKind = 1;
    ClearCondition(c);
    c.IsLogic = 1;
    // Levels are shown lowest bit first: 0xA is binary 1010 and reads 0101, then the eight bits
    // masked by 0xFF0 read X. AnyLogicInput 0 gives ET, all inputs together, and LevelMode 0 an
    // edge.
    c.LogicLevels = 0xA;
    c.LogicIgnoreMask = 0xFF0;
    c.AnyLogicInput = 0;
    c.LevelMode = 0;
    EXPECT_EQ(show(), "D\u00e9part sur voies logiques|0101XXXXXXXX, ET logique, Sur front");
    ClearCondition(c);
    c.ChannelMode = 2;
    EXPECT_EQ(show(), "D\u00e9part sur parasites|");
}

TEST_F(RecordingPage, AOneThresholdStartShowsItsEdgeAndRange) {
    SetMode(1, 0, 0);
    gSetup.StartTriggerKind = 1;
    ConditionRecord& c = gSetup.StartCondition;
    ClearCondition(c);
    // Channel 1 is A2 and ThresholdIndex 1 its S2, as both count from 0.
    c.Channel = 1;
    c.ThresholdIndex = 1;
    c.Below = 1;
    c.LevelMode = 0;
    // With a range of 10 and no offset, the top of the view is half the range, 5. A threshold of 2
    // lies inside it and 7 outside, which is what brings up the warning in child 16.
    gSetup.range[1] = 10;
    gSetup.zeroPosition[1] = 0;
    gSetup.positionEcran[1] = 0;
    gSetup.Thresholds[1].S2 = 2;
    ShowTriggerPage();
    EXPECT_EQ(Text("grdStart", 0), "D\u00e9part  sur voies");
    EXPECT_EQ(Text("grdStart", 2), "A2, Seuil S2");
    EXPECT_FALSE(ChildVisible("grdStart", 3));
    EXPECT_TRUE(ChildVisible("grdStart", 4)) << "falling edge";
    EXPECT_FALSE(ChildVisible("grdStart", 16));
    gSetup.Thresholds[1].S2 = 7;  // above the top at 5
    // On a level the text itself carries the direction, here < because Below is set.
    c.LevelMode = 1;
    ShowTriggerPage();
    EXPECT_EQ(Text("grdStart", 2), "A2, Seuil S2 <");
    EXPECT_TRUE(ChildVisible("grdStart", 16));
}

TEST_F(RecordingPage, ACombinationListsThreeEntriesThenContinues) {
    SetMode(1, 0, 0);
    gSetup.StartTriggerKind = 1;
    ConditionRecord& c = gSetup.StartCondition;
    ClearCondition(c);
    // ChannelMode 1 with Combination 1 joins the conditions by "et". S1BelowChannels picks the
    // members that must be below their threshold; the others must be above.
    c.ChannelMode = 1;
    c.Combination = 1;
    c.LevelMode = 1;
    for (int k : {0, 1, 2, 3}) {
        gSetup.range[k] = 10;
        gSetup.zeroPosition[k] = 0;
        gSetup.positionEcran[k] = 0;
        gSetup.Thresholds[k].S1 = 1;
        ChannelSetAdd(&c.S1Channels, k);
    }
    ChannelSetAdd(&c.S1BelowChannels, 1);
    gSetup.Thresholds[3].S1 = 100;  // out of view, but not listed
    ShowTriggerPage();
    EXPECT_EQ(Text("grdStart", 0), "D\u00e9part sur voie");
    EXPECT_EQ(Text("grdStart", 2), " A1 >");
    EXPECT_EQ(Text("grdStart", 6), " et  A2 <");
    // Entries start at child 2 and lie four children apart: 2, 6 and 10 for A1 to A3. At 14, the
    // fourth place, the dots stand in for A4.
    EXPECT_EQ(Text("grdStart", 14), "...");
    EXPECT_FALSE(ChildVisible("grdStart", 16)) << "the warning follows the listed entries";
    gSetup.Thresholds[2].S1 = 100;  // the third listed entry out of view
    ShowTriggerPage();
    EXPECT_TRUE(ChildVisible("grdStart", 16));
    // Slopes list S1 memberships only, with their period.
    c.Combination = 2;
    ClearCondition(c);
    c.ChannelMode = 1;
    c.Combination = 2;
    ChannelSetAdd(&c.S1Channels, 4);
    ChannelSetAdd(&c.S2Channels, 4);
    gSetup.SlopePeriodIndex = 22;
    ShowTriggerPage();
    EXPECT_EQ(Text("grdStart", 5), "10 ms (100 Hz)");
    EXPECT_EQ(Text("grdStart", 6), "") << "listed once";
    // With both sets empty the combination has no member, and the page says that there is no
    // trigger.
    ClearCondition(c);
    c.ChannelMode = 1;
    ShowTriggerPage();
    EXPECT_EQ(Text("grdStart", 1), "Pas de d\u00e9clencheur");
}

TEST_F(RecordingPage, TheStopSummaryDescribesEachKind) {
    const auto show = [] {
        ShowTriggerPage();
        return Text("grdArret", 0) + "|" + Text("grdArret", 1);
    };
    SetMode(0, 0, 0);
    gSetup.StartTriggerKind = 0;
    gSetup.StopTriggerKind = 3;
    // The count is in centimetres of paper: 50 gives 500 mm.
    gSetup.StopTriggerCount = 50;
    EXPECT_EQ(show(), "Arr\u00eat longueur papier 500 mm|");
    // The same kind 3 means the automatic stop once the mode is memory.
    SetMode(1, 0, 0);
    EXPECT_EQ(show(), "Arr\u00eat automatique|");
    gSetup.StopTriggerKind = 1;
    ClearCondition(gSetup.StopCondition);
    gSetup.StopCondition.ChannelMode = 2;
    EXPECT_EQ(show(), "Arr\u00eat sur parasites|");
    gSetup.StopTriggerKind = 0;
    // Back to direct mode before the page is shown, because in memory mode loading would turn a
    // manual or timed stop into the automatic one.
    SetMode(0, 0, 0);
    EXPECT_EQ(show(), "Arr\u00eat manuel|");
    gSetup.StopTriggerKind = 2;
    gSetup.StopTriggerOption = 1;
    gSetup.DateFormat = 1;
    const uint8_t wait[6] = {9, 5, 14, 5, 1, 24};
    std::memcpy(gSetup.StopDateTime, wait, 6);
    EXPECT_EQ(show(), "Arr\u00eat sur date|Date et heure de l'arr\u00eat janvier 05 2024, 14:05:09");
    gSetup.StopTriggerOption = 0;
    // Byte 2 holds the hours. The delay leaves the date bytes out, so they can stay as they are.
    gSetup.StopDateTime[2] = 4;
    EXPECT_EQ(show(), "Arr\u00eat sur d\u00e9lai|Attente 04:05:09");
}

TEST_F(RecordingPage, TheAcquisitionSummaryCountsAndWarns) {
    SetMode(1, 1, 0);
    Record({0, 1});
    gSetup.SamplingSpeedIndex = 19;
    gSetup.StartTriggerKind = 1;
    ClearCondition(gSetup.StartCondition);
    // Channel 22 is B3, which is not among the recorded A1 and A2, so the warning in child 11
    // appears.
    gSetup.StartCondition.Channel = 22;
    ShowTriggerPage();
    EXPECT_EQ(Text("grdAcquisition", 0), "2 voies actives : A1 A2 ");
    EXPECT_TRUE(ChildVisible("grdAcquisition", 11));
    EXPECT_EQ(Text("grdAcquisition", 11), "Des voies utilis\u00e9es pour le d\u00e9clenchement sont inactives");
    EXPECT_FALSE(ChildVisible("grdAcquisition", 9));
    // A manual start uses no channel, so that warning goes.
    gSetup.StartTriggerKind = 0;
    Record({0, 1, 2, 3, 4, 5, 6, 7});
    // Eight channels every 20 us are 400,000 samples a second; the two channels at 1 ms above were
    // 2,000 and raised no warning.
    gSetup.SamplingSpeedIndex = 14;  // 20 us for eight channels
    ShowTriggerPage();
    EXPECT_EQ(Text("grdAcquisition", 0), "8 voies actives : A1 A2 A3 A4 A5 A6 A7 A8 ");
    EXPECT_FALSE(ChildVisible("grdAcquisition", 11));
    EXPECT_TRUE(ChildVisible("grdAcquisition", 9));
    EXPECT_EQ(Text("grdAcquisition", 9), "Sauvegarde impossible");
    gSetup.SamplingSpeedIndex = 20;
    // A load of 10 allows index 22 at the fastest, so 20 is too fast. Child 9 then carries a
    // different message from the one above.
    gSamplingLoad = 10;
    ShowTriggerPage();
    // The texts are already built, so the load can go back before they are read; it must do so
    // before the page is shown again.
    gSamplingLoad = 1;
    EXPECT_EQ(Text("grdAcquisition", 9), "La fr\u00e9quence d'\u00e9chantillonage d'enregistrement est trop \u00e9lev\u00e9e");
    Record({0});
    ShowTriggerPage();
    EXPECT_EQ(Text("grdAcquisition", 0), "1 voie active : A1 ");
}

TEST_F(RecordingPage, WithNoChannelA1IsRecordedAndThePageRebuiltInPlace) {
    SetMode(1, 0, 0);
    Record({});
    ShowTriggerPage();
    // Holding the first page keeps it alive, so a new page could not take the same address and
    // pass the comparison below.
    const auto page = Page();
    ASSERT_TRUE(page);
    EXPECT_TRUE(ChannelSetHasBit(gSetup.RecordedChannels, 0));
    EXPECT_EQ(Text("grdAcquisition", 0), "1 voie active : A1 ");
    // Gives the application another turn, after which a second page would be the one on screen.
    Dispatch();
    EXPECT_EQ(Page().Get(), page.Get()) << "no second page was shown";
    EXPECT_EQ(Queued(CommitSetupRecordOnce), 1);
}

TEST_F(RecordingPage, AMissingElementFailsTheBindingAndTheRestStillWorks) {
    SetMode(1, 1, 0);
    ShowTriggerPage();
    EXPECT_EQ(BindShownRecordingPage(), S_OK);
    {
        auto group = Named<IXRGrid>("grdGabarit");
        auto edit = Named<IXRButton>("btngrdGabarit_2");
        ASSERT_TRUE(group && edit);
        // The button leaves the tree, so a lookup by name no longer finds it; the closing brace
        // then drops the test's own references.
        group->Children().Remove(edit.Get());
    }
    EXPECT_EQ(BindShownRecordingPage(), E_FAIL);
    // The refresh runs on: the names bound show their texts.
    gSetup.SamplingSpeedIndex = 22;
    gSetup.StartTriggerKind = 0;
    // Bound again for its refresh, which has to bring the changed start kind to the screen in
    // spite of the failure.
    EXPECT_EQ(BindShownRecordingPage(), E_FAIL);
    EXPECT_EQ(Text("grdStart", 0), "D\u00e9part manuel");
    EXPECT_TRUE(GroupVisible("grdFichier"));
    // The handlers work too: the up arrow moves 22 to 23 and renews the caption.
    Press("grdFichier", 8);
    EXPECT_EQ(gSetup.SamplingSpeedIndex, 23u);
    EXPECT_EQ(Text("grdFichier", 6), "20 ms (50 Hz)");
}

TEST_F(RecordingPage, TheTemplateEditorNeedsARecordingInMemory) {
    SetMode(1, 0, 1);
    // A mark of 0 stands for no recording in memory. The table is a global, so its mark is put
    // back at the end.
    const uint16_t mark = gBlockTable.Mark;
    gBlockTable.Mark = 0;
    ShowTriggerPage();
    Press("grdGabarit", 2);
    EXPECT_EQ(TopClass(), "Wnd_Info");
    EXPECT_EQ(std::u16string(gInfoText), u"Aucune voie enregistr\u00e9e\n en m\u00e9moire");
    EXPECT_TRUE(Visible(Named<IXRButton>("btnInfo", true).Get())) << "the window offers its close button";
    CloseAllPopups();
    Settle();
    gBlockTable.Mark = 1;
    // Both views start at the opposite of the expected values, so the checks prove that the press
    // changed them.
    gFtMemoryView = 0;
    gChartStoredView = 1;
    ShowTriggerPage();
    Press("grdGabarit", 2);
    Dispatch();
    EXPECT_EQ(gFtMemoryView, 1);
    EXPECT_EQ(gChartStoredView, 0);
    EXPECT_EQ(gCurrentPageId.load(), 17);
    gBlockTable.Mark = mark;
    gFtMemoryView = 0;
}

TEST_F(RecordingPage, ErasingTheBlocksAsksFirst) {
    SetMode(1, 0, 0);
    ShowTriggerPage();
    // The press ends at the question window, which TearDown closes, so nothing is confirmed here.
    Press("grdBlocs", 3);
    EXPECT_EQ(TopClass(), "Wnd_Attention");
}

TEST_F(RecordingPage, TheKeypadShowsTheTypedPreTriggerAsADuration) {
    const uint32_t words = gAcqMemoryWords;
    // 134217728 words in 4 blocks for 2 channels give 16777 thousand samples each. At 1 ms that is
    // 16,777 s, and the typed 10 percent of it is 1,677.7 s, shown as 27 mn 57 s. In file mode the
    // typed 10 means thousands of samples, hence 10 s.
    gAcqMemoryWords = 134217728;
    gSetup.MemoryBlocks = 2;
    gSetup.SamplingSpeedIndex = 19;
    gSetup.StartTriggerKind = 1;
    gSetup.ExternalClock = 0;
    const struct {
        uint8_t file;
        const char* shown;
    } kCases[] = {{0, "27 mn 57 s"}, {1, "10.000 s"}};
    for (const auto& c : kCases) {
        SetMode(1, c.file, 0);
        ResetNumericEntry();
        gNumericEntry.durationHint = 1;
        gNumericEntry.unitGiven = 1;
        ASSERT_EQ(OpenNumericKeypad([] {}), S_OK);
        Dispatch();
        Settle();
        Layout();
        for (int key : {1, 0}) Press("grdNum", key, true);
        EXPECT_EQ(Text("grdMinMax", 1, true), c.shown) << int(c.file);
        // Cancelled, so that the next case opens a keypad of its own.
        Press("grdNum", 19, true);
    }
    gAcqMemoryWords = words;
}

TEST_F(RecordingPage, FitsInEveryLanguage) {
    const struct {
        uint8_t memory, file, templ;
        const char* name;
    } kModes[] = {{0, 0, 0, "direct"}, {1, 0, 0, "memory"}, {1, 0, 1, "template"}, {1, 1, 0, "file"}};
    // Six languages by four modes make 24 layouts.
    for (uint8_t language = 0; language < 6; ++language) {
        for (const auto& m : kModes) {
            gSavedState.Language = language;
            SetMode(m.memory, m.file, m.templ);
            // The real-time save and the conditions on start and stop bring more texts into the
            // layouts.
            gSetup.SaveInDirectMode = 1;
            gSetup.StartTriggerKind = 1;
            gSetup.StopTriggerKind = 1;
            ShowTriggerPage();
            const std::string tree = DescribeElementTree(Named<IXRGrid>("grdPgTrigger").Get());
            // The description marks a cut-off element with the word clipped. One mark fails the
            // case, and the whole tree is printed to show where.
            EXPECT_EQ(tree.find(" clipped"), std::string::npos) << int(language) << " " << m.name << "\n" << tree;
            // The file mode alone writes its screen, once for each language.
            if (m.memory == 1 && m.file == 1) {
                UpdateSharedBrushColours();
                WriteScreen("recording_page_" + std::to_string(language));
            }
        }
    }
}

}  // namespace
