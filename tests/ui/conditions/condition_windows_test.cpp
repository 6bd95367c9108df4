// The start, stop, alarm, threshold, alarm threshold and slope windows on
// the headless application: the setup bytes each touch stores (and that no
// other byte moves), what the windows show, the repairs of stored values,
// a cancelled keypad, and every window fitting in the six languages.
#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/module_record.h"
#include "acquisition/trigger_conditions.h"
#include "core/channel_scale.h"
#include "core/clock_time.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_render.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/conditions/condition_sections.h"
#include "ui/shell/dialog_answers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_windows.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// Stands in for the callback OpenDialogForAnswer takes; the tests read the result from the setup
// record and the globals, so the answer itself is dropped.
void NoAnswer() {}

using Bytes = std::map<size_t, uint8_t>;

// Helpers name an element by its grid and its index among the grid's children, so adding or
// reordering children in a window's layout shifts the indices used throughout the tests. Tests
// that loop over cases call SetUp themselves to give each case the same start.
class ConditionWindows : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The reset has to come before the assignments below, which set the values the tests rely
        // on over the defaults.
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        gSetup.AcquisitionModeOn = 1;  // memory mode
        gSetup.RecordToFile = 0;
        gSetup.TemplateMode = 0;
        gLogicInputCursor = 0;
        gStartTablePage = gStopTablePage = gAlarmTablePage = 0;
        gAlarmIndex = 0;
        // Ten modules make every table page installed, so the page arrows step one page at a time.
        // Tests of page skipping lower the count themselves, and TearDown puts it back to 1.
        gModuleCount = 10;
        gTenChannelVariant = 0;
        // Scales of -10..10 for the raw threshold codes.
        for (int c = 0; c < 244; ++c) gScaleBottom[c] = -10, gScaleTop[c] = 10;
        // Drops what the preparation may have queued, so that a count of queued actions covers the
        // test alone.
        ClearQueue();
    }
    void TearDown() override {
        // Windows are closed and settled before the queue is cleared, so that actions queued by
        // the closing do not reach the next test.
        CloseAllPopups();
        Settle();
        ClearQueue();
        gSavedState.Language = 0;
        gModuleCount = 1;
    }
    // A failed ASSERT leaves only this function, not the calling test, which goes on without the
    // window. The layout pass gives the elements the bounds that position checks read.
    static void Open(int32_t id) {
        ASSERT_EQ(OpenDialogForAnswer(id, NoAnswer), S_OK);
        Settle();
        Layout();
    }
    // Text blocks give their text and buttons their string content. The two markers keep apart
    // what an empty string would hide: content that is no string, and a child that is missing or
    // of another type. A result of u"" therefore means an element that is there and blank.
    static std::u16string Text(const char* grid, int index) {
        IXRUIElement* element = Child(Grid(grid), index);
        if (auto* block = dynamic_cast<IXRTextBlock*>(element)) {
            std::u16string text;
            block->GetText(&text);
            return text;
        }
        if (auto* button = dynamic_cast<IXRContentControl*>(element)) {
            XRValue content;
            std::u16string text = u"<object>";
            if (SUCCEEDED(button->GetContent(&content)) && content.type == XRValueType_String) text = content.string;
            // The content is released only after its string has been copied into text.
            FreeXRValue(&content);
            return text;
        }
        return u"<none>";
    }
    // A missing child, one that is no toggle and a failing call read as unchecked too, so an
    // expected false does not prove that the button exists.
    static bool Checked(const char* grid, int index) {
        auto* toggle = dynamic_cast<IXRToggleButton*>(Child(Grid(grid), index));
        bool checked = false;
        return toggle && SUCCEEDED(toggle->GetIsChecked(&checked)) && checked;
    }
    // Looks at the element's own visibility only: a child can count as shown inside a hidden grid.
    // GridShown also takes the parents into account.
    static bool Shown(const char* grid, int index) {
        IXRUIElement* element = Child(Grid(grid), index);
        return element && element->visibility == XRVisibility_Visible;
    }
    static bool GridShown(const char* name) {
        XRPtr<IXRGrid> grid = Grid(name);
        return grid && grid->IsVisibleInTree();
    }
    static bool Underlined(const char* grid, int index) {
        auto* block = dynamic_cast<IXRTextBlock*>(Child(Grid(grid), index));
        return block && block->textDecorations == XRTextDecorations_Underline;
    }
    // On this keypad a digit is the child of the same index, 10 is the point, 11 the minus sign
    // and 18 accepts: "2.5" presses 2, 10 and 5. Clearing comes first because the keypad opens
    // with the stored value, and the new digits must not join it.
    static void KeypadEnter(const std::string& digits, bool negative = false) {
        ASSERT_EQ(TopClass(), "Wnd_Num");
        Press("grdNum", 13);  // clear
        for (char d : digits) Press("grdNum", d == '.' ? 10 : d - '0');
        if (negative) Press("grdNum", 11);
        Press("grdNum", 18);
    }
    static void KeypadCancel() {
        ASSERT_EQ(TopClass(), "Wnd_Num");
        Press("grdNum", 19);
    }
    // Lets the tests address the record by byte offset; looking at an object through unsigned
    // bytes is allowed whatever its type.
    static const uint8_t* Image(const SetupRecord& s) { return reinterpret_cast<const uint8_t*>(&s); }
    // The bytes that differ from before, by offset.
    static Bytes Changed(const SetupRecord& before) {
        // A touch that stores the value already there leaves no entry, nor does a byte changed and
        // then set back. The single channel button in "start falling edge" is such a touch:
        // ChannelMode was 0 before and stays 0.
        Bytes changed;
        for (size_t i = 0; i < sizeof(SetupRecord); ++i)
            if (Image(before)[i] != Image(gSetup)[i]) changed[i] = Image(gSetup)[i];
        return changed;
    }
    // Gives readable failure output, such as "17760=1 17773=1 ".
    static std::string Describe(const Bytes& bytes) {
        std::string out;
        for (const auto& [offset, value] : bytes) out += std::to_string(offset) + "=" + std::to_string(value) + " ";
        return out;
    }
};

// Turns each byte into one UTF-16 unit, which is right for Latin-1 text: E9 becomes U+00E9.
// Reading through unsigned char matters, since a signed E9 would widen to FFE9.
std::u16string U(const char* text) {
    std::u16string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) out += char16_t(*p);
    return out;
}

// ------------------------------------------------------------------ tables

struct Touch {
    const char* grid;
    int child;
};

struct ByteCase {
    const char* what;
    int32_t window;
    // Pressed in this order; a later touch may need a grid that an earlier one has brought up.
    std::vector<Touch> touches;
    Bytes expected;  // every byte that changes, with its new value
};

// Defaults of the cases below: memory mode, condition record zeroed except
// what each case sets up before.
void PrepareConditions() {
    // Only the first alarm is cleared, the one gAlarmIndex points to after SetUp. A test on
    // another alarm prepares that one itself.
    std::memset(&gSetup.StartCondition, 0, sizeof gSetup.StartCondition);
    std::memset(&gSetup.StopCondition, 0, sizeof gSetup.StopCondition);
    std::memset(&gSetup.AlarmCondition[0], 0, sizeof gSetup.AlarmCondition[0]);
    // Starting from levels makes a touch on an edge button visible as a change of this byte to 0.
    gSetup.StartCondition.LevelMode = 1;
    gSetup.StopCondition.LevelMode = 1;
    gSetup.StartTriggerKind = 0;
    // Kind 3 is one the stop window accepts in memory mode. With 0 or 2, opening the window would
    // repair the kind and add a changed byte to each stop case.
    gSetup.StopTriggerKind = 3;
    gSetup.StartTriggerOption = 0;
    gSetup.AlarmKind[0] = 0;
    // 15 June 2030, 05:20:10. No field is at a limit, so one step moves one byte by one: hours 5
    // to 6, seconds 10 to 9, month 5 to 4, year 30 to 31.
    const uint8_t date[6] = {10, 20, 5, 15, 5, 30};
    std::memcpy(gSetup.StartDateTime, date, 6);
    std::memcpy(gSetup.StopDateTime, date, 6);
    gSetup.StopTriggerCount = 5;
    // A code the slope window accepts, so opening that window writes nothing.
    gSetup.SlopePeriodIndex = 22;
    gSetup.DateFormat = 0;
    gSetup.DisableTrigger = 0;
}

TEST_F(ConditionWindows, EachTouchStoresItsBytesAndNoOther) {
    // The offsets tie these cases to the record's layout. IsLogic is at 17768 for the start, 17944
    // for the stop and 19108 for the first alarm, and the other fields keep their distance from
    // it: the threshold index is 4 further on, at 17772, 17948 and 19112. A member inserted before
    // these fields shifts the numbers.
    const ByteCase cases[] = {
        {"start kind trigger", kStartWindow, {{"grdStart", 1}}, {{17760, 1}}},
        {"start kind wait", kStartWindow, {{"grdStart", 2}}, {{17760, 2}}},
        {"start combination", kStartWindow, {{"grdStart", 1}, {"grdStartVoie", 1}}, {{17760, 1}, {17769, 1}}},
        {"start logic", kStartWindow, {{"grdStart", 1}, {"grdStartVoie", 2}}, {{17760, 1}, {17768, 1}}},
        {"start falling edge", kStartWindow, {{"grdStart", 1}, {"grdStartVoie", 0}, {"grdStartUnSeuil", 7}},
         {{17760, 1}, {17773, 1}, {17774, 0}}},
        {"start S2 below", kStartWindow, {{"grdStart", 1}, {"grdStartUnSeuil", 3}, {"grdStartUnSeuil", 5}},
         {{17760, 1}, {17772, 1}, {17773, 1}}},
        {"start inhibition", kStartWindow, {{"grdPreDecl", 0}}, {{20110, 1}}},
        {"start logic OR on edge", kStartWindow,
         {{"grdStart", 1}, {"grdStartVoie", 2}, {"grdStartLogique", 8}, {"grdStartLogique", 9}},
         {{17760, 1}, {17768, 1}, {17774, 0}, {17775, 1}}},
        {"start logic 1 on input 0", kStartWindow, {{"grdStart", 1}, {"grdStartVoie", 2}, {"grdStartLogique", 5}},
         {{17760, 1}, {17768, 1}, {17920, 1}}},
        {"start wait by date", kStartWindow, {{"grdStart", 2}, {"grdStartAttente", 1}}, {{17760, 2}, {17761, 1}}},
        {"start hours up", kStartWindow, {{"grdStart", 2}, {"grdStartHeure", 2}}, {{17760, 2}, {17930, 6}}},
        {"start seconds down", kStartWindow, {{"grdStart", 2}, {"grdStartHeure", 7}}, {{17760, 2}, {17928, 9}}},
        {"start month down", kStartWindow, {{"grdStart", 2}, {"grdStartDate", 4}}, {{17760, 2}, {17932, 4}}},
        {"start year up", kStartWindow, {{"grdStart", 2}, {"grdStartDate", 8}}, {{17760, 2}, {17933, 31}}},
        {"start slope mode stays", kStartWindow, {{"grdStart", 1}, {"grdStartVoie", 1}, {"grdStartSeuilPente", 1}},
         {{17760, 1}, {17769, 1}, {17770, 1}}},
        {"stop kind trigger", kStopWindow, {{"grdStop", 1}}, {{17936, 1}}},
        {"stop combination", kStopWindow, {{"grdStop", 1}, {"grdStopVoie", 1}}, {{17936, 1}, {17945, 1}}},
        {"stop S2 rising", kStopWindow, {{"grdStop", 1}, {"grdStopUnSeuil", 3}, {"grdStopUnSeuil", 6}},
         {{17936, 1}, {17948, 1}, {17950, 0}}},
        {"stop logic X on input 0", kStopWindow, {{"grdStop", 1}, {"grdStopVoie", 2}, {"grdStopLogique", 6}},
         {{17936, 1}, {17944, 1}, {18100, 1}}},
        {"alarm kind trigger", kAlarmWindow, {{"grdAlarmeType", 1}}, {{19100, 1}}},
        {"alarm paper error", kAlarmWindow, {{"grdAlarmeType", 3}}, {{19100, 3}}},
        {"alarm below S2", kAlarmWindow, {{"grdAlarmeType", 1}, {"grdAlarmeSeuil", 3}, {"grdAlarmeSeuil", 5}},
         {{19100, 1}, {19112, 1}, {19113, 1}}},
        {"alarm combination and", kAlarmWindow,
         {{"grdAlarmeType", 1}, {"grdAlarmeVoie", 1}, {"grdStartSeuilPente", 1}},
         {{19100, 1}, {19109, 1}, {19110, 1}}},
        {"alarm logic OR", kAlarmWindow, {{"grdAlarmeType", 1}, {"grdAlarmeVoie", 2}, {"grdAlarmeLogique", 8}},
         {{19100, 1}, {19108, 1}, {19115, 1}}},
        {"slope period 1 s", kSlopeWindow, {{"grdPente", 11}}, {{17764, 28}}},
    };
    for (const ByteCase& c : cases) {
        // The framework runs SetUp once per test, not per case, so the loop repeats it, and closes
        // its windows at the end because TearDown also runs only once.
        SetUp();
        PrepareConditions();
        // Taken before the window opens, so a byte written by the opening itself counts as a
        // change as well.
        const SetupRecord before = gSetup;
        Open(c.window);
        for (const Touch& t : c.touches) Press(t.grid, t.child);
        // Equality works both ways: an expected byte that did not move fails, and so does an extra
        // one that did.
        EXPECT_EQ(Changed(before), c.expected) << c.what << ": " << Describe(Changed(before));
        CloseAllPopups();
        Settle();
    }
}

TEST_F(ConditionWindows, StopPaperLengthStepsWithoutWrap) {
    gSetup.AcquisitionModeOn = 0;
    PrepareConditions();
    gSetup.AcquisitionModeOn = 0;
    // The count is in steps of 10 mm and its upper limit is 50. From 49 the first press reaches
    // 500 mm and the second must be held there.
    gSetup.StopTriggerCount = 49;
    Open(kStopWindow);
    ASSERT_TRUE(GridShown("grdStopPapier"));
    EXPECT_EQ(Text("grdStopPapier", 0), u"490 mm");
    Press("grdStopPapier", 2);
    EXPECT_EQ(Text("grdStopPapier", 0), u"500 mm");
    Press("grdStopPapier", 2);
    EXPECT_EQ(gSetup.StopTriggerCount, 50);
    EXPECT_EQ(Text("grdStopPapier", 0), u"500 mm");
    // Written behind the open window's back: the next press has to step from the stored count, not
    // from the caption, so 2 goes to 1 and then stays at 1.
    gSetup.StopTriggerCount = 2;
    Press("grdStopPapier", 1);
    Press("grdStopPapier", 1);
    EXPECT_EQ(gSetup.StopTriggerCount, 1);
    EXPECT_EQ(Text("grdStopPapier", 0), u"10 mm");
}

// ------------------------------------------------------- one threshold

TEST_F(ConditionWindows, AStartThresholdByKeypadStoresS1AndItsRawCode) {
    PrepareConditions();
    // Gives channel 0 a known range and position for turning the entered value into a raw code.
    gSetup.range[0] = 10;
    gSetup.zeroPosition[0] = 0;
    gSetup.positionEcran[0] = 0;
    // A marker: after the entry the raw code must have been worked out anew, which shows as a
    // value other than 7.
    gThresholdsRaw[0][0] = 7;
    Open(kStartWindow);
    Press("grdStart", 1);
    Press("grdStartVoie", 0);
    Press("grdStartUnSeuil", 2);
    Press("grdStartUnSeuil", 6);  // "Front montant"
    Press("grdStartUnSeuil", 8);
    EXPECT_EQ(gNumericEntry.title, std::string("Seuil S1 Voie A1"));
    KeypadEnter("1");
    EXPECT_EQ(TopClass(), "Wnd_Start");
    // The entry has to reach both forms of the threshold, the value in the setup record and the
    // raw code beside it; updating one alone would let them disagree.
    EXPECT_FLOAT_EQ(gSetup.Thresholds[0].S1, 1.0f);
    EXPECT_NE(gThresholdsRaw[0][0], 7);
    EXPECT_EQ(gSetup.StartTriggerKind, 1);
    EXPECT_EQ(gSetup.StartCondition.IsLogic, 0);
    EXPECT_EQ(gSetup.StartCondition.ChannelMode, 0);
    EXPECT_EQ(gSetup.StartCondition.Below, 0);
    // The rising edge button has switched the condition from levels to edges.
    EXPECT_EQ(gSetup.StartCondition.LevelMode, 0);
    EXPECT_EQ(Text("grdStartStatusSeuil", 0), U("D\xE9part sur voie A1, Seuil S1 "));
    // Child 1 of the status line is the level sign, and 3 and 4 are the rising and falling edge
    // marks. On a rising edge only 3 of them may show.
    EXPECT_FALSE(Shown("grdStartStatusSeuil", 1));
    EXPECT_TRUE(Shown("grdStartStatusSeuil", 3));
    EXPECT_FALSE(Shown("grdStartStatusSeuil", 4));
    EXPECT_EQ(Text("grdStartUnSeuil", 1), u"Voie A1");
    // Level, then S2: the level stays and only the threshold changes.
    Press("grdStartUnSeuil", 4);
    Press("grdStartUnSeuil", 3);
    EXPECT_EQ(gSetup.StartCondition.LevelMode, 1);
    EXPECT_EQ(gSetup.StartCondition.ThresholdIndex, 1);
    EXPECT_EQ(Text("grdStartStatusSeuil", 0), U("D\xE9part sur voie A1, Seuil S2 "));
    EXPECT_EQ(Text("grdStartStatusSeuil", 1), u">");
    EXPECT_TRUE(Shown("grdStartStatusSeuil", 1));
}

TEST_F(ConditionWindows, ACancelledKeypadKeepsEveryByte) {
    PrepareConditions();
    gSetup.StartTriggerKind = 1;
    // The keypad takes a negative value apart into a sign and a magnitude, so -2.5 opens as "-"
    // and 2.5.
    gSetup.Thresholds[0].S1 = -2.5f;
    const SetupRecord before = gSetup;
    Open(kStartWindow);
    Press("grdStartUnSeuil", 8);
    EXPECT_EQ(std::string(gNumericEntry.sign), "-");
    EXPECT_DOUBLE_EQ(gNumericEntry.value, 2.5);
    // A digit typed before the cancel must stay in the keypad's own entry; the record changes only
    // on acceptance.
    Press("grdNum", 3);
    KeypadCancel();
    // The pre-trigger keypad goes through the same check, so one comparison at the end covers both
    // entries.
    Press("grdPreDecl", 1);
    Press("grdNum", 7);
    KeypadCancel();
    EXPECT_EQ(TopClass(), "Wnd_Start");
    EXPECT_EQ(Changed(before), Bytes{});
}

TEST_F(ConditionWindows, AThresholdOutOfViewWarnsAndIsKept) {
    PrepareConditions();
    gSetup.StartTriggerKind = 1;
    gSetup.range[0] = 10;
    gSetup.zeroPosition[0] = 0;
    gSetup.positionEcran[0] = 100;  // window -10 .. 0
    // Lies just outside the view of -10 to 0. The window warns but neither clamps nor clears the
    // value.
    gSetup.Thresholds[0].S1 = 0.5f;
    Open(kStartWindow);
    EXPECT_TRUE(Shown("grdStartUnSeuil", 9));
    EXPECT_EQ(Text("grdStartUnSeuil", 10), U("Seuil S1 en dehors de la zone d'acquisition"));
    EXPECT_FLOAT_EQ(gSetup.Thresholds[0].S1, 0.5f);
    // 0 is the upper edge of the view and counts as inside. The store alone redraws nothing, so
    // the press on S1 that follows makes the window check again.
    gSetup.Thresholds[0].S1 = 0;
    Press("grdStartUnSeuil", 2);
    EXPECT_FALSE(Shown("grdStartUnSeuil", 9));
    EXPECT_EQ(Text("grdStartUnSeuil", 10), u"");
}

// RecordToFile chooses which field an entry goes to, and the other one must stay 0. The percentage
// is held within -100 and 100, so 150 with the minus sign gives -100; in file mode 250 is held at
// 100 samples and 5 passes.
TEST_F(ConditionWindows, PreTriggerEntriesAreBounded) {
    struct Case { uint8_t file; const char* digits; bool negative; int8_t percent; uint32_t samples; };
    const Case cases[] = {{0, "150", false, 100, 0}, {0, "150", true, -100, 0}, {0, "0", false, 0, 0},
                          {0, "20", true, -20, 0}, {1, "250", false, 0, 100}, {1, "5", false, 0, 5}};
    for (const Case& c : cases) {
        SetUp();
        PrepareConditions();
        gSetup.RecordToFile = c.file;
        gSetup.PreTriggerPercent = 0;
        gSetup.FilePreTriggerLength = 0;
        // The limit of 100 samples checked here is the one that applies with no channel recorded.
        gSetup.RecordedChannels = ChannelSet{};  // none recorded
        Open(kStartWindow);
        Press("grdPreDecl", 1);
        KeypadEnter(c.digits, c.negative);
        EXPECT_EQ(gSetup.PreTriggerPercent, c.percent) << c.digits;
        EXPECT_EQ(gSetup.FilePreTriggerLength, c.samples) << c.digits;
        if (c.file == 0) {
            char expected[64];
            // The literal is split because the c after E9 is a hex digit and would otherwise
            // become part of the escape.
            std::snprintf(expected, sizeof expected, "Pr\xE9-d\xE9" "clenchement %d %%", c.percent);
            EXPECT_EQ(Text("grdPreDecl", 1), U(expected));
        }
        CloseAllPopups();
        Settle();
    }
}

// -------------------------------------------------------------- repairs

TEST_F(ConditionWindows, HiddenOrUnknownKindsAreRepaired) {
    struct Case { int32_t window; uint8_t memory; uint8_t kind; uint8_t stored; int checked; };
    const Case cases[] = {
        {kStartWindow, 0, 3, 0, 0},  // "Automatique" hidden in direct mode
        {kStartWindow, 1, 7, 0, 0},
        {kStartWindow, 1, 3, 3, 3},
        {kStopWindow, 1, 0, 3, 3},   // no manual stop in the memory modes
        {kStopWindow, 1, 2, 3, 3},
        {kStopWindow, 1, 5, 3, 3},
        {kStopWindow, 0, 5, 0, 0},
        {kStopWindow, 0, 2, 2, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        PrepareConditions();
        gSetup.AcquisitionModeOn = c.memory;
        if (c.window == kStartWindow) gSetup.StartTriggerKind = c.kind;
        else gSetup.StopTriggerKind = c.kind;
        Open(c.window);
        const char* kinds = c.window == kStartWindow ? "grdStart" : "grdStop";
        EXPECT_EQ(c.window == kStartWindow ? gSetup.StartTriggerKind : gSetup.StopTriggerKind, c.stored)
            << c.window << " kind " << int(c.kind);
        // Both checks are needed: a checked button that is hidden would leave the user with no
        // visible choice.
        EXPECT_TRUE(Checked(kinds, c.checked)) << c.window << " kind " << int(c.kind);
        EXPECT_TRUE(Shown(kinds, c.checked)) << c.window << " kind " << int(c.kind);
        CloseAllPopups();
        Settle();
    }
}

TEST_F(ConditionWindows, AnAlarmKindOfSevenOpensAsNoAlarm) {
    PrepareConditions();
    gSetup.AlarmKind[0] = 7;
    Open(kAlarmWindow);
    EXPECT_EQ(gSetup.AlarmKind[0], 0);
    EXPECT_TRUE(Checked("grdAlarmeType", 0));
    // With the kind back at 0, the grids that belong to a triggered alarm must be hidden as well.
    EXPECT_FALSE(GridShown("grdAlarmeVoie"));
    EXPECT_FALSE(GridShown("grdAlarmeSeuil"));
}

TEST_F(ConditionWindows, ThePaperErrorKindOnlyInDirectMode) {
    PrepareConditions();
    Open(kAlarmWindow);
    EXPECT_FALSE(Shown("grdAlarmeType", 3));
    // The window is closed and opened again so that it is built under the new mode.
    CloseAllPopups();
    Settle();
    gSetup.AcquisitionModeOn = 0;
    Open(kAlarmWindow);
    EXPECT_TRUE(Shown("grdAlarmeType", 3));
}

TEST_F(ConditionWindows, AStopMonthPastDecemberShowsItsNumberAndSlopeCodesAreBounded) {
    PrepareConditions();
    // The stop window keeps the wait kind only in direct mode; in memory mode it would be repaired
    // to 3 and the date would not be on view.
    gSetup.AcquisitionModeOn = 0;
    gSetup.StopTriggerKind = 2;
    gSetup.StopTriggerOption = 1;
    // Far past the last month index, 11. The month text falls back to the stored number instead of
    // looking up a name.
    gSetup.StopDateTime[kDateTimeMonth] = 200;
    Open(kStopWindow);
    EXPECT_EQ(Text("grdStopDate", 3), u"200");
    CloseAllPopups();
    Settle();
    // One code above the accepted range, one below it, and one that reads as -1 when taken as
    // signed. Each is replaced by 22. The button for a code is child code - 17: 22 is child 5, 28
    // is child 11 and 39 is child 22.
    for (uint32_t code : {41u, 5u, 0xFFFFFFFFu}) {
        gSetup.SlopePeriodIndex = code;
        Open(kSlopeWindow);
        EXPECT_EQ(gSetup.SlopePeriodIndex, 22u) << code;
        EXPECT_TRUE(Checked("grdPente", 5)) << code;
        CloseAllPopups();
        Settle();
    }
    gSetup.SlopePeriodIndex = 39;
    Open(kSlopeWindow);
    EXPECT_TRUE(Checked("grdPente", 22));
    EXPECT_EQ(Text("grdPente", 22), u"30 min (0.55 mHz)");
}

// ---------------------------------------------------------------- logic

TEST_F(ConditionWindows, LogicKeysMoveTheCursorAndUnderlineIt) {
    PrepareConditions();
    gSetup.AlarmKind[0] = 1;
    gSetup.AlarmCondition[0].IsLogic = 1;
    // The twelve inputs start as X, so the "1" key has to clear an ignore bit as well as set a
    // level bit.
    gSetup.AlarmCondition[0].LogicIgnoreMask = 0xFFF;
    gLogicInputCursor = 3;
    Open(kAlarmWindow);
    ASSERT_TRUE(GridShown("grdAlarmeLogique"));
    EXPECT_TRUE(Underlined("grdTrigLogique", 3));
    Press("grdAlarmeLogique", 5);  // "1"
    EXPECT_EQ(gSetup.AlarmCondition[0].LogicLevels, 1u << 3);
    EXPECT_EQ(gSetup.AlarmCondition[0].LogicIgnoreMask, 0xFFFu & ~(1u << 3));
    EXPECT_EQ(gLogicInputCursor, 4);
    EXPECT_EQ(Text("grdTrigLogique", 3), u"1");
    EXPECT_TRUE(Underlined("grdTrigLogique", 4));
    EXPECT_FALSE(Underlined("grdTrigLogique", 3));
    // Moved directly, without a redraw; the arrow and the keys work from the global cursor, not
    // from the underlined cell.
    gLogicInputCursor = 11;
    Press("grdAlarmeLogique", 3);  // right arrow stops at 11
    EXPECT_EQ(gLogicInputCursor, 11);
    Press("grdAlarmeLogique", 6);  // "X" on 11 keeps its level bit and the cursor
    EXPECT_EQ(gLogicInputCursor, 11);
    EXPECT_NE(gSetup.AlarmCondition[0].LogicIgnoreMask & (1u << 11), 0u);
    // The left arrow stops at the first input just as the right arrow stops at the last, so the
    // cursor remains a valid bit and cell index.
    gLogicInputCursor = 0;
    Press("grdAlarmeLogique", 2);
    EXPECT_EQ(gLogicInputCursor, 0);
}

TEST_F(ConditionWindows, TwelveOnesSetEveryInputAndLeaveTheCursorOnTheLast) {
    PrepareConditions();
    gSetup.StartTriggerKind = 1;
    gSetup.StartCondition.IsLogic = 1;
    gSetup.StartCondition.LogicIgnoreMask = 0xFFFF;
    Open(kStartWindow);
    // Eleven presses bring the cursor to input 11 and the twelfth sets it. The thirteenth must set
    // the same input again, not a bit past the twelve, so the mask keeps its upper bits: 0xFFFF
    // becomes 0xF000.
    for (int i = 0; i < 13; ++i) Press("grdStartLogique", 5);
    EXPECT_EQ(gSetup.StartCondition.LogicLevels, 0xFFFu);
    EXPECT_EQ(gSetup.StartCondition.LogicIgnoreMask, 0xF000u);
    EXPECT_EQ(gLogicInputCursor, 11);
}

// ----------------------------------------------------------------- wait

TEST_F(ConditionWindows, ThePastDateWarningShowsInDateModeOnly) {
    PrepareConditions();
    ClockTime now{};
    GetClockTime(&now);
    gSetup.StartTriggerKind = 2;
    // Option 0 waits for a duration, so an old date in the record does not matter until the date
    // option is chosen.
    gSetup.StartTriggerOption = 0;
    const uint8_t past[6] = {0, 0, 0, 1, 0, 15};  // 1 January 2015
    std::memcpy(gSetup.StartDateTime, past, 6);
    Open(kStartWindow);
    EXPECT_FALSE(GridShown("grdStartDatebefore"));
    Press("grdStartAttente", 1);
    EXPECT_TRUE(GridShown("grdStartDatebefore"));
    EXPECT_EQ(Text("grdStartDatebefore", 1), U("La date est pass\xE9" "e"));
    EXPECT_EQ(Text("grdStartDate", 3), u"janvier");
    // Year byte 250 is 2250, ahead of the clock. Pressing the option already chosen makes the
    // window compare the date again.
    gSetup.StartDateTime[kDateTimeYear] = 250;
    Press("grdStartAttente", 1);
    EXPECT_FALSE(GridShown("grdStartDatebefore"));
}

TEST_F(ConditionWindows, DecemberPlusOneReadsJanuaryAndTheDateOrderMovesColumns) {
    PrepareConditions();
    gSetup.StartTriggerKind = 2;
    gSetup.StartTriggerOption = 1;
    gSetup.StartDateTime[kDateTimeMonth] = 11;
    // In this date format the year stands left of the day. The children keep their indices, 0 for
    // the day, 3 for the month and 6 for the year; only their columns change.
    gSetup.DateFormat = 2;
    Open(kStartWindow);
    EXPECT_EQ(Text("grdStartDate", 3), U("d\xE9" "cembre"));
    Press("grdStartDate", 5);
    EXPECT_EQ(gSetup.StartDateTime[kDateTimeMonth], 0);
    EXPECT_EQ(Text("grdStartDate", 3), u"janvier");
    EXPECT_EQ(GetChildGridRow(Grid("grdStartDate"), 0), 0);
    auto* year = dynamic_cast<IXRFrameworkElement*>(Child(Grid("grdStartDate"), 6));
    auto* day = dynamic_cast<IXRFrameworkElement*>(Child(Grid("grdStartDate"), 0));
    ASSERT_TRUE(year && day);
    // Compares laid out positions, so the test sees the order the user sees and not just the
    // stored column numbers.
    EXPECT_LT(year->bounds.x, day->bounds.x);
}

// ---------------------------------------------------------------- tables

TEST_F(ConditionWindows, ThresholdTableRowsShowSignsEdgesAndOpenTheirChannel) {
    PrepareConditions();
    gSetup.StartTriggerKind = 1;
    // A reference into gSetup: it follows what the presses store, and writes through it change the
    // record the window reads.
    ConditionRecord& rec = gSetup.StartCondition;
    rec.ChannelMode = 1;
    // Channel 23 is row 3 of page 2, which starts at 20, and is labelled B4. It is also put in the
    // below set, so its sign must be "<".
    ChannelSetAdd(&rec.S1Channels, 23);
    ChannelSetAdd(&rec.S1BelowChannels, 23);
    gSetup.Thresholds[23].S1 = 0.5f;
    gStartTablePage = 2;
    Open(kStartWindow);
    // The table's children lie in columns of ten rows, so a cell is its column's base plus the
    // row: names from 5, S1 signs from 15, S1 values from 45 and the buttons that open a channel
    // from 95.
    EXPECT_EQ(Text("grdTab", 1), u"B1-B10");
    EXPECT_EQ(Text("grdStartTableauSeuil", 5 + 3), u"B4");
    EXPECT_EQ(Text("grdStartTableauSeuil", 15 + 3), u"<");
    EXPECT_NE(Text("grdStartTableauSeuil", 45 + 3), u"");
    EXPECT_EQ(Text("grdStartTableauSeuil", 15 + 2), u"");
    CloseAllPopups();
    Settle();
    // LevelMode applies to the whole condition. With edges, the below set means a falling edge:
    // the sign goes blank and the mark in the column from 35 shows instead of the one from 25.
    rec.LevelMode = 0;
    Open(kStartWindow);
    EXPECT_EQ(Text("grdStartTableauSeuil", 15 + 3), u"");
    EXPECT_FALSE(Shown("grdStartTableauSeuil", 25 + 3));
    EXPECT_TRUE(Shown("grdStartTableauSeuil", 35 + 3));
    Press("grdStartTableauSeuil", 95 + 3);
    EXPECT_EQ(TopClass(), "Wnd_Seuil");
    // The page's first channel plus the row, 20 + 3. The choice also becomes the condition's own
    // channel.
    EXPECT_EQ(gThresholdChannel, 23);
    EXPECT_EQ(rec.Channel, 23);
    EXPECT_TRUE(Checked("grdSeuilS1", 0));
    EXPECT_TRUE(Checked("grdSeuilS1", 5));  // falling edge
    Press("grdSeuilS2", 0);  // S2 takes part
    Press("grdSeuilS2", 4);  // "Front montant"
    EXPECT_EQ(ChannelSetHas(rec.S2Channels, 23), 1);
    EXPECT_EQ(ChannelSetHas(rec.S2BelowChannels, 23), 0);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&gSetup)[17774], 0) << "the whole condition on edges";
    Press("grdSeuilS1", 2);  // "> supérieur": back to levels, A4 leaves S1's below set
    EXPECT_EQ(rec.LevelMode, 1);
    EXPECT_EQ(ChannelSetHas(rec.S1BelowChannels, 23), 0);
    EXPECT_TRUE(Checked("grdSeuilS2", 2));  // the S2 panel shows levels too
    // Back to edges before leaving, so that on return the start table must show S2 of this row
    // with a rising edge mark, in the column from 65.
    Press("grdSeuilS1", 5);
    Press("grdSeuil", 2);
    EXPECT_EQ(TopClass(), "Wnd_Start");
    EXPECT_TRUE(Shown("grdStartTableauSeuil", 65 + 3));
}

TEST_F(ConditionWindows, FourRowPagesBlankTheirLastRowsAndFunctionRowsOpenTheirChannel) {
    PrepareConditions();
    gSetup.StopTriggerKind = 1;
    gSetup.StopCondition.ChannelMode = 1;
    // Page 22 starts at channel 208 and has four rows; rows 4 to 9 must be blank and without a
    // button, or a tap there would open a channel of the next page.
    gStopTablePage = 22;
    Open(kStopWindow);
    EXPECT_EQ(Text("grdTab", 1), u"FB1-FB4");
    EXPECT_FALSE(Shown("grdStopTableauSeuil", 95 + 4));
    EXPECT_EQ(Text("grdStopTableauSeuil", 5 + 4), u"");
    Press("grdStopTableauSeuil", 95 + 1);
    EXPECT_EQ(TopClass(), "Wnd_Seuil");
    // 208 plus row 1.
    EXPECT_EQ(gThresholdChannel, 209);
    EXPECT_EQ(gSetup.StopCondition.Channel, 209);
    // The start and stop tables open the same threshold window; this flag tells it which condition
    // to edit, here the stop.
    EXPECT_EQ(gEditStartCondition, 0);
    Press("grdSeuil", 2);
    // With two modules, pages 23 to 30 are neither installed nor used, so the arrow goes from 22
    // to 0. The rows hidden on the four-row page must then come back.
    gModuleCount = 2;
    Press("grdTab", 2);
    EXPECT_EQ(gStopTablePage, 0);
    EXPECT_TRUE(Shown("grdStopTableauSeuil", 95 + 9));
    EXPECT_EQ(Text("grdTab", 1), u"A1-A10");
}

TEST_F(ConditionWindows, ASlopeModeShowsTheSlopeTableAndItsWindow) {
    PrepareConditions();
    gSetup.StartTriggerKind = 1;
    gSetup.StartCondition.ChannelMode = 1;
    // Combination 2 watches slopes. Neither of the two combination radios stands for it, so both
    // must be unchecked.
    gSetup.StartCondition.Combination = 2;
    // In slope mode the S1 set lists the watched channels, and a channel's S1 threshold holds the
    // slope's amplitude.
    ChannelSetAdd(&gSetup.StartCondition.S1Channels, 1);
    gSetup.SlopePeriodIndex = 28;
    Open(kStartWindow);
    EXPECT_TRUE(GridShown("grdStartTableauPente"));
    EXPECT_FALSE(GridShown("grdStartTableauSeuil"));
    EXPECT_FALSE(Checked("grdStartSeuilPente", 0));
    EXPECT_FALSE(Checked("grdStartSeuilPente", 1));
    // The period is one value for the condition, but it is written only in the rows of watched
    // channels.
    EXPECT_EQ(Text("grdStartTableauPente", 25 + 1), u"1 s (1 Hz)");
    EXPECT_EQ(Text("grdStartTableauPente", 25 + 0), u"");
    Press("grdStartTableauPente", 35 + 1);
    ASSERT_EQ(TopClass(), "Wnd_Pente");
    EXPECT_EQ(gSlopeChannel, 1);
    EXPECT_TRUE(Checked("grdPente", 1));
    EXPECT_TRUE(Checked("grdPente", 11));
    gSetup.range[1] = 10;
    // A marker again, to show that the raw code is worked out anew.
    gThresholdsRaw[1][0] = 3;
    Press("grdPente", 2);
    EXPECT_EQ(gNumericEntry.title, std::string("Pente voie A2"));
    KeypadEnter("2");
    EXPECT_FLOAT_EQ(gSetup.Thresholds[1].S1, 2.0f);
    EXPECT_NE(gThresholdsRaw[1][0], 3);  // the amplitude's raw code follows
    Press("grdPente", 1);                // unchecked: out of the slope set
    EXPECT_EQ(ChannelSetHasBit(gSetup.StartCondition.S1Channels, 1), 0);
}

TEST_F(ConditionWindows, AStoredStopCombinationOfThreeBecomesAny) {
    PrepareConditions();
    gSetup.StopTriggerKind = 1;
    gSetup.StopCondition.ChannelMode = 1;
    gSetup.StopCondition.Combination = 3;
    Open(kStopWindow);
    // The stored value has no radio in this window, so it is replaced by 0, the first one. This
    // happens on opening.
    EXPECT_EQ(gSetup.StopCondition.Combination, 0);
    EXPECT_TRUE(Checked("grdStopSeuilPente", 0));
}

TEST_F(ConditionWindows, TheAlarmTableOpensTheAlarmThresholdWindowOnItsRow) {
    PrepareConditions();
    gSetup.AlarmKind[1] = 1;
    // The second alarm is used so that an edit going to the first one by mistake would be noticed.
    gAlarmIndex = 1;
    gSetup.AlarmCondition[1].ChannelMode = 1;
    Open(kAlarmWindow);
    Press("grdTab", 2);
    EXPECT_EQ(Text("grdTab", 1), u"A11-A20");
    Press("grdTab", 2);
    EXPECT_EQ(Text("grdTab", 1), u"B1-B10");
    // This table has fewer columns than the start and stop ones: its buttons begin at 55 and its
    // S1 values at 25. Row 2 of page 2 is channel 22, labelled B3.
    Press("grdStartTableauSeuil", 55 + 2);
    ASSERT_EQ(TopClass(), "Wnd_SeuilAlarme");
    EXPECT_EQ(gAlarmTableChannel, 22);
    Press("grdAlarmeS1", 0);
    Press("grdAlarmeS1", 2);  // "< inférieur"
    Press("grdAlarmeS1", 1);
    EXPECT_EQ(gNumericEntry.title, std::string("Seuil S1 Voie B3"));
    KeypadEnter("1");
    const ConditionRecord& rec = gSetup.AlarmCondition[1];
    EXPECT_EQ(ChannelSetHas(rec.S1Channels, 22), 1);
    EXPECT_EQ(ChannelSetHas(rec.S1BelowChannels, 22), 1);
    EXPECT_FLOAT_EQ(gSetup.Thresholds[22].S1, 1.0f);
    EXPECT_EQ(rec.Channel, 22);
    Press("grdSeuilAlarme", 2);
    ASSERT_EQ(TopClass(), "Wnd_Alarme");
    // Back in the alarm window, the row must already show the sign and value entered in the window
    // above it.
    EXPECT_EQ(Text("grdStartTableauSeuil", 15 + 2), u"<");
    EXPECT_NE(Text("grdStartTableauSeuil", 25 + 2), u"");
    // The combination radios are a group of their own: checking one leaves
    // the S1 and S2 radios as they were.
    auto* any = dynamic_cast<IXRRadioButton*>(Child(Grid("grdStartSeuilPente"), 0));
    auto* s1 = dynamic_cast<IXRRadioButton*>(Child(Grid("grdAlarmeSeuil"), 2));
    ASSERT_TRUE(any && s1);
    EXPECT_NE(any->groupName, s1->groupName);
    // Set directly instead of pressed, to have a checked radio in the other grid. Were the two
    // grids one group, the press that follows would uncheck it.
    s1->SetIsChecked(true);
    Press("grdStartSeuilPente", 0);
    bool checked = false;
    s1->GetIsChecked(&checked);
    EXPECT_TRUE(checked);
}

TEST_F(ConditionWindows, TheTenInputModelPicksThroughItsOwnPickerWords) {
    PrepareConditions();
    gTenChannelVariant = 1;
    gSetup.StartTriggerKind = 1;
    gSetup.StartCondition.Channel = 3;
    // A marker in the result word of the other picker; it must still be 99 after the ten-input
    // picker has opened.
    gChannelChoiceResult = 99;
    Open(kStartWindow);
    Press("grdStartUnSeuil", 1);
    ASSERT_EQ(TopClass(), "Wnd_ValidationVoieSingleAndFunction10Channels");
    EXPECT_EQ(gChannelChoiceCurrent10, 3);
    EXPECT_EQ(gChannelChoiceResult10, 3);
    EXPECT_EQ(gChannelChoiceResult, 99);
    // Written in place of a tap in the picker; closing with 1 then hands the choice back, and
    // Dispatch lets the window take it over. 200 is K1, so 201 is K2.
    gChannelChoiceResult10 = 201;  // the picker's answer: K2
    ClosePopup(1);
    Dispatch();
    Settle();
    ASSERT_EQ(TopClass(), "Wnd_Start");
    EXPECT_EQ(gSetup.StartCondition.Channel, 201);
    EXPECT_EQ(Text("grdStartUnSeuil", 1), u"Voie K2");
    // The flag is read at each press, so the window already open now uses the other picker. That
    // one starts from the current channel too.
    gTenChannelVariant = 0;
    Press("grdStartUnSeuil", 1);
    EXPECT_EQ(TopClass(), "Wnd_ValidationVoieSingleAndFunction");
    EXPECT_EQ(gChannelChoiceResult, 201);
}

TEST_F(ConditionWindows, OneTapQueuesTheCommitOnce) {
    PrepareConditions();
    Open(kStartWindow);
    // Removes what the opening queued, so the counts below come from the taps.
    ClearQueue();
    Press("grdStart", 1);  // a kind's refreshes ask for the commit several times
    EXPECT_EQ(Queued(CommitSetupRecordOnce), 1);
    Press("grdStartVoie", 1);
    // The commit of the first tap is still waiting, and the second tap must not add another one.
    EXPECT_EQ(Queued(CommitSetupRecordOnce), 1);
}


// ------------------------------------------------- arbitrary stored bytes

// Every named button of the window on top, in tree order.
void CollectButtons(IXRUIElement* element, std::vector<std::string>* names) {
    // Buttons without a name are left out because the caller looks each one up again by name. The
    // walk goes on below a button too, so nested ones are found.
    if (auto* button = dynamic_cast<IXRButtonBase*>(element); button && !button->Name().empty())
        names->push_back(button->Name());
    for (int i = 0; i < element->VisualChildCount(); ++i)
        if (IXRUIElement* child = element->VisualChild(i)) CollectButtons(child, names);
}

TEST_F(ConditionWindows, ArbitraryStoredBytesAndOneTapOnEachButtonStayInTheirTables) {
    // Under the sanitizers: a stored byte that indexed a table unbounded
    // (channel, month, slope code, kind, page, cursor) would read past it.
    const int32_t windows[] = {kStartWindow, kStopWindow, kAlarmWindow, kThresholdWindow, kAlarmThresholdWindow,
                               kSlopeWindow};
    // A fixed seed gives the same bytes and taps on each run, so a failure can be repeated.
    std::mt19937 random(35);
    auto fill = [&](void* field, size_t size) {
        auto* bytes = static_cast<uint8_t*>(field);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(random());
    };
    int pressed = 0;
    for (int seed = 0; seed < 8; ++seed) {
        for (int32_t window : windows) {
            SetUp();
            // One fill runs from the start kind through the end of the stop condition and so
            // covers the start fields, their dates and both conditions. It relies on the stop
            // condition coming after the start kind in the record.
            fill(&gSetup.StartTriggerKind, offsetof(SetupRecord, StopCondition) + sizeof(ConditionRecord) -
                                               offsetof(SetupRecord, StartTriggerKind));
            fill(gSetup.StopDateTime, sizeof gSetup.StopDateTime);
            fill(gSetup.AlarmKind, sizeof gSetup.AlarmKind);
            fill(gSetup.AlarmCondition, sizeof gSetup.AlarmCondition);
            // Random bytes in the thresholds can also form infinities and NaN, which the captions
            // and range checks have to cope with.
            fill(gSetup.Thresholds, sizeof gSetup.Thresholds);
            fill(&gSetup.DateFormat, 1);
            fill(&gSetup.PreTriggerPercent, 1);
            fill(&gSetup.FilePreTriggerLength, 4);
            fill(&gSetup.SamplingPeriodIndex, 4);
            // Kept to 0, 1 and 2, unlike the fields filled with arbitrary bytes.
            gSetup.AcquisitionModeOn = static_cast<uint8_t>(random() % 3);
            gSetup.RecordToFile = static_cast<uint8_t>(random() % 3);
            fill(&gLogicInputCursor, 1);
            fill(&gThresholdChannel, 1);
            fill(&gSlopeChannel, 1);
            fill(&gAlarmTableChannel, 1);
            fill(&gAlarmIndex, 1);
            // Four random bytes also give negative and very large page numbers.
            fill(&gStartTablePage, 4);
            fill(&gStopTablePage, 4);
            Open(window);
            const std::string cls = TopClass();
            // Names are kept instead of pointers, because a tap can close the window and its
            // elements with it.
            std::vector<std::string> names;
            CollectButtons(Top().Get(), &names);
            ASSERT_FALSE(names.empty()) << window;
            for (const std::string& name : names) {
                // The last tap may have closed the window or opened another on top. The window is
                // opened again on the bytes as they are now, including what earlier taps stored.
                if (TopClass() != cls) {
                    CloseAllPopups();
                    Settle();
                    Open(window);
                }
                XRPtr<IXRButtonBase> button;
                // A hidden button cannot be tapped by a user, so it is passed over.
                if (FAILED(Top()->FindName(name.c_str(), &button)) || !button->IsVisibleInTree()) continue;
                button->OnClick();
                ++pressed;
                // Runs what the click queued before the next button is tried, so that a failure
                // shows up next to the tap that caused it.
                Dispatch();
                Settle();
                Layout();
            }
            CloseAllPopups();
            Settle();
        }
    }
    // Guards against a run in which hardly any button was visible; the 48 openings must give more
    // than two taps each on average.
    EXPECT_GT(pressed, 100);
}

// ------------------------------------------------------------- languages

TEST_F(ConditionWindows, EveryWindowFitsInEveryLanguage) {
    // A plain function pointer: the lambdas capture nothing and work on the global state alone.
    struct Screen { const char* what; int32_t window; void (*prepare)(); };
    const Screen screens[] = {
        {"start manual", kStartWindow, [] { gSetup.StartTriggerKind = 0; gSetup.StopTriggerKind = 3; }},
        {"start one threshold", kStartWindow, [] { gSetup.StartTriggerKind = 1; gSetup.Thresholds[0].S1 = 99; }},
        {"start combination", kStartWindow,
         [] { gSetup.StartTriggerKind = 1; gSetup.StartCondition.ChannelMode = 1;
              ChannelSetAdd(&gSetup.StartCondition.S1Channels, 2); ChannelSetAdd(&gSetup.StartCondition.S2Channels, 3); }},
        {"start slopes", kStartWindow,
         [] { gSetup.StartTriggerKind = 1; gSetup.StartCondition.ChannelMode = 1; gSetup.StartCondition.Combination = 2;
              ChannelSetAdd(&gSetup.StartCondition.S1Channels, 2); gSetup.SlopePeriodIndex = 37; }},
        {"start logic", kStartWindow, [] { gSetup.StartTriggerKind = 1; gSetup.StartCondition.IsLogic = 1; }},
        {"start date", kStartWindow,
         [] { gSetup.StartTriggerKind = 2; gSetup.StartTriggerOption = 1; gSetup.StartDateTime[kDateTimeYear] = 15;
              // September 2015 is past, so the month name and the past-date warning have to fit
              // together.
              gSetup.StartDateTime[kDateTimeMonth] = 8; }},
        {"start file pre-trigger", kStartWindow, [] { gSetup.RecordToFile = 1; gSetup.FilePreTriggerLength = 100; }},
        {"stop paper", kStopWindow, [] { gSetup.AcquisitionModeOn = 0; gSetup.StopTriggerKind = 3; }},
        {"stop threshold", kStopWindow, [] { gSetup.StopTriggerKind = 1; }},
        {"stop combination", kStopWindow, [] { gSetup.StopTriggerKind = 1; gSetup.StopCondition.ChannelMode = 1; }},
        {"stop logic", kStopWindow, [] { gSetup.StopTriggerKind = 1; gSetup.StopCondition.IsLogic = 1; }},
        {"stop wait", kStopWindow,
         [] { gSetup.AcquisitionModeOn = 0; gSetup.StopTriggerKind = 2; gSetup.StopTriggerOption = 1; }},
        {"alarm threshold", kAlarmWindow,
         [] { gSetup.AlarmKind[0] = 1; gSetup.range[0] = 1; gSetup.Thresholds[0].S1 = 50; }},
        {"alarm combination", kAlarmWindow,
         [] { gSetup.AlarmKind[0] = 1; gSetup.AlarmCondition[0].ChannelMode = 1;
              ChannelSetAdd(&gSetup.AlarmCondition[0].S2Channels, 4); }},
        {"alarm logic", kAlarmWindow, [] { gSetup.AlarmKind[0] = 1; gSetup.AlarmCondition[0].IsLogic = 1; }},
        {"alarm kinds", kAlarmWindow, [] { gSetup.AcquisitionModeOn = 0; gSetup.AlarmKind[0] = 2; }},
        {"threshold", kThresholdWindow,
         [] { gThresholdChannel = 0; gSetup.range[0] = 1; gSetup.Thresholds[0].S1 = 50;
              ChannelSetAdd(&EditedTriggerCondition()->S1Channels, 0); }},
        {"alarm threshold window", kAlarmThresholdWindow,
         [] { gAlarmTableChannel = 0; gSetup.range[0] = 1; gSetup.Thresholds[0].S2 = 50;
              ChannelSetAdd(&gSetup.AlarmCondition[0].S2Channels, 0); }},
        {"slope", kSlopeWindow, [] { gSlopeChannel = 0; gSetup.SlopePeriodIndex = 39; }},
    };
    for (uint8_t language = 0; language < 6; ++language) {
        for (const Screen& s : screens) {
            SetUp();
            PrepareConditions();
            // Set after SetUp, which puts the language back to 0; prepare likewise runs after
            // PrepareConditions, which would overwrite its values.
            gSavedState.Language = language;
            s.prepare();
            Open(s.window);
            const std::string tree = DescribeElementTree(Top().Get());
            // The tree description marks an element that does not fit with this word, so one
            // search covers the whole window; the tree is printed to show which element it was.
            EXPECT_EQ(tree.find(" clipped"), std::string::npos) << int(language) << " " << s.what << "\n" << tree;
            // The pictures are for looking at: the test checks that they are written, not what
            // they show.
            PaintCanvas canvas(1024, 600);
            canvas.Clear(0xFF000000u);
            XamlRenderTree(gVisualHost->Root(), canvas);
            // Pending drawing must reach the surface before it is written out.
            canvas.Flush();
            std::string name = s.what;
            // Makes a file name without spaces: "start one threshold" in language 2 becomes
            // condition_start_one_threshold_2.png.
            for (char& ch : name) ch = ch == ' ' ? '_' : ch;
            const std::string path = ::testing::TempDir() + "condition_" + name + "_" + std::to_string(language) + ".png";
            EXPECT_EQ(cairo_surface_write_to_png(canvas.Surface(), path.c_str()), CAIRO_STATUS_SUCCESS);
            CloseAllPopups();
            Settle();
        }
    }
}

}  // namespace
