// The channel overview page on the headless application: its table built
// from the setup, the paging, the touches on its cells and what they store.
#include <cairo.h>

#include <cmath>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "acquisition/acquisition_states.h"
#include "acquisition/run_control.h"
#include "core/module_record.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/value_format.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_render.h"
#include "core/instrument_locks.h"
#include "tests/ui/channels/page_control.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/channels/page_voie.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_windows.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// Drives the channel overview page on the headless application and checks what its table shows and
// stores. Fixture tests set the global setup first, then call ShowOverview, which takes its group
// of ten columns from gActiveChannel. They touch cells by child index and read back the texts, the
// popup on top or the setup record. Because the state is global, SetUp and TearDown put it back
// around each test. The paging and limit arithmetic is tested as plain functions, without the
// fixture.
class ChannelOverview : public ChannelPageFixture {
protected:
    void SetUp() override {
        ChannelPageFixture::SetUp();
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        gActiveChannel = 0;
        gModuleCount = 1;
        gTenChannelVariant = 0u;
        gAcquisitionState = kAcqIdle;
        // The slots are emptied as well as the count, so actions queued by an earlier test neither
        // run here nor count in the tests that read gUiActionCount.
        for (int i = 0; i < kUiActionSlots; ++i) gUiActionQueue[i] = nullptr;
        gUiActionCount = 0;
    }
    void TearDown() override {
        // Windows are closed and settled before the globals are put back, so whatever closing
        // triggers still sees the state the test ran with. Showing page 2 last leaves the overview
        // before the next test.
        CloseAllMessageWindows();
        CloseAllPopups();
        Settle();
        gAcquisitionState = kAcqIdle;
        gSavedState.Language = 0;
        gModuleCount = 1;
        gTenChannelVariant = 0u;
        ShowPage(2);
    }

    // A setup field written directly by a test appears in the cells only after the page is shown
    // again or paged. The ASSERT needs a void function and leaves only this helper, so the calling
    // test carries on after a failure.
    static void ShowOverview() {
        ASSERT_EQ(ShowPage(kChannelOverviewPage), S_OK);
        Dispatch();
        Layout();
    }
    static XRPtr<IXRCustomUserControlBase> PageControl() {
        return ShownPageControl("Page_Voie");
    }
    static XRPtr<IXRGrid> Table() {
        XRPtr<IXRGrid> grid;
        if (auto page = PageControl()) page->FindName("grdVoies", &grid);
        return grid;
    }
    // The pointer is borrowed: the local reference ends on return, so it is good only while the
    // table holds the element. Fetch it again by index instead of keeping it. A missing table or a
    // failed lookup gives null.
    static IXRUIElement* Child(int index) {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> child;
        auto table = Table();
        if (!table || FAILED(table->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return nullptr;
        return child.Get();
    }
    static std::u16string Text(int index) { return ShownText(Child(index)); }
    // The texts start at child 0, ten to a row: Cell(3, 1) reads child 31. The rows from 0 are
    // name, type, filter, sampling time, function, span, zero, maximum, minimum, S1 and S2.
    static std::u16string Cell(int row, int column) { return Text(10 * row + column); }
    static std::u16string Head(int column) { return Text(kOverviewHeadFirst + column); }
    // Calls the button's handler directly, with no hit test, so a popup lying over the table does
    // not stop the click. The queue is then dispatched, the windows settled and the layout redone,
    // so the caller can read the result at once. A null or non-button child fails the assertion.
    static void Click(int index) {
        auto* button = dynamic_cast<IXRButton*>(Child(index));
        ASSERT_NE(button, nullptr) << index;
        button->OnClick();
        Dispatch();
        Settle();
        Layout();
    }
    // The touch buttons are separate children from the cell texts but use the same ten-to-a-row
    // order, hence the offset from kOverviewCellFirst.
    static void TouchCell(int row, int column) { Click(kOverviewCellFirst + 10 * row + column); }
    static void Right() { Click(kOverviewRightButton); }
    static void Left() { Click(kOverviewLeftButton); }
    static std::string TopClass() { return SlotClass(gPopupStack, gPopupDepth); }
    // The explicit length keeps the whole field, including an embedded zero and the blanks after
    // it, which a zero-terminated read would drop.
    static std::string Name(int channel) { return std::string(gSetup.ChannelName[channel], kChannelNameLength); }
    static std::string Tree() {
        auto table = Table();
        return table ? DescribeElementTree(table.Get()) : "";
    }
};

// Pins the child order that the other tests rely on when they index into the table: a child
// inserted in the middle shifts the indexes after it.
TEST_F(ChannelOverview, TheTableHasItsChildrenInBindingOrderAndItsRows) {
    ShowOverview();
    EXPECT_EQ(gCurrentPageId.load(), kChannelOverviewPage);
    int count = 0;
    ASSERT_EQ(GetChildCount(Table(), &count), S_OK);
    EXPECT_EQ(count, kOverviewChildCount);
    EXPECT_NE(dynamic_cast<IXRTextBlock*>(Child(0)), nullptr);
    EXPECT_NE(dynamic_cast<IXRButton*>(Child(kOverviewHeadFirst)), nullptr);
    EXPECT_NE(dynamic_cast<IXREllipse*>(Child(kOverviewDotFirst)), nullptr);
    // 109 is row 10, column 9: the last of 11 rows of ten cells.
    EXPECT_NE(dynamic_cast<IXRButton*>(Child(kOverviewCellFirst + 109)), nullptr);
    EXPECT_NE(dynamic_cast<IXRLine*>(Child(kOverviewChildCount - 1)), nullptr);
    auto* table = Table().Get();
    EXPECT_EQ(table->bounds.width, 1024);
    EXPECT_EQ(table->bounds.height, 541);
    // Rows 40, 60, 70 and nine of 41 px: the head, name and type cells.
    EXPECT_NEAR(dynamic_cast<IXRButton*>(Child(kOverviewCellFirst))->bounds.height, 60, 0.5);
    EXPECT_NEAR(dynamic_cast<IXRButton*>(Child(kOverviewCellFirst + 10))->bounds.height, 70, 0.5);
    // The fixed rows take 40 + 60 + 70 = 170 of the 541 px. The remaining 371 are shared by nine
    // rows, about 41.2 each, and the tolerance allows for rounding to whole pixels.
    EXPECT_NEAR(dynamic_cast<IXRButton*>(Child(kOverviewCellFirst + 20))->bounds.height, 371.0 / 9, 0.6);
    for (int c = 0; c < kOverviewColumns; ++c) {
        const std::string label = std::string("A").append(std::to_string(c + 1));
        EXPECT_EQ(Head(c), std::u16string(label.begin(), label.end())) << c;
    }
    EXPECT_EQ(Text(kOverviewLeftCaptionFirst), u"Nom");
    EXPECT_EQ(Text(kOverviewRightCaptionFirst + 3), u"Tps. Moyennage");
    EXPECT_EQ(Text(kOverviewRightCaptionFirst + 10), u"Seuil S2 ");
}

// The dot of a column is filled with the channel's shared brush, so that a
// recolouring reaches it; in the special group the blank columns show the
// brushes of 204-209.
TEST_F(ChannelOverview, DotsShareTheChannelsBrushes) {
    // Only the address of the brush is compared, never its content, since the local reference is
    // gone on return. A child that is not an ellipse gives null.
    auto fill = [](int index) {
        XRPtr<IXRBrush> brush;
        if (auto* dot = dynamic_cast<IXREllipse*>(Child(index))) dot->GetFill(&brush);
        return brush.Get();
    };
    gActiveChannel = 25;
    ShowOverview();
    // A null brush here would equal the null that fill returns for a missing dot, and the first
    // comparison would pass without proving anything.
    ASSERT_TRUE(gChannelBrushes[20]);
    for (int c = 0; c < kOverviewColumns; ++c) EXPECT_EQ(fill(kOverviewDotFirst + c), gChannelBrushes[20 + c].Get()) << c;
    gActiveChannel = 201;
    ShowOverview();
    for (int c = 0; c < kOverviewColumns; ++c) EXPECT_EQ(fill(kOverviewDotFirst + c), gChannelBrushes[200 + c].Get()) << c;
}

TEST_F(ChannelOverview, OpensOnTheGroupOfTheLastChannelEdited) {
    // The group is the channel number divided by ten: 25 gives 2 and 19 gives 1. Only 200 to 203
    // are special channels, so 204 and 243 fall back to group 0 instead of opening blank columns.
    const struct { int active, group; const char16_t* head; } cases[] = {
        {25, 2, u"B1"}, {203, 20, u"K1"}, {204, 0, u"A1"}, {243, 0, u"A1"}, {19, 1, u"A11"}};
    for (const auto& c : cases) {
        gActiveChannel = static_cast<uint8_t>(c.active);
        ShowOverview();
        EXPECT_EQ(gOverviewGroup, c.group) << c.active;
        EXPECT_EQ(Head(0), c.head) << c.active;
    }
}

// A module normally has two groups of ten, so two modules give 0 to 3, and group 20 follows the
// last one before wrapping to 0. With ten inputs a module the step is two groups: three modules
// give 0, 2, 4, then 20. Starts off that path are covered too: 3 goes left to 2, and 8 goes right
// to 20.
TEST(ChannelOverviewPaging, GroupsFollowTheModulesFound) {
    struct Case { int from; bool right; int modules; bool ten; int to; };
    const Case cases[] = {
        {0, true, 1, false, 1},   {1, true, 1, false, 20},  {20, true, 1, false, 0},
        {0, false, 1, false, 20}, {20, false, 1, false, 1}, {1, false, 1, false, 0},
        {19, true, 10, false, 20}, {20, true, 10, false, 0}, {20, false, 10, false, 19},
        {5, true, 2, false, 20},   {5, false, 2, false, 4},
        // Ten inputs a module: every module found, then K1-K4.
        {0, true, 3, true, 2},  {2, true, 3, true, 4},  {4, true, 3, true, 20}, {20, true, 3, true, 0},
        {0, false, 3, true, 20}, {20, false, 3, true, 4}, {4, false, 3, true, 2}, {2, false, 3, true, 0},
        {0, true, 1, true, 20}, {20, false, 1, true, 0}, {3, false, 3, true, 2}, {8, true, 3, true, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverviewGroupAfter(c.from, c.right, c.modules, c.ten), c.to)
            << c.from << (c.right ? " right " : " left ") << c.modules << (c.ten ? " ten" : "");
}

// One module has groups 0 and 1, so three steps right pass A11 and K1 and return to A1; the steps
// left walk the same ring backwards.
TEST_F(ChannelOverview, PagingShowsEveryGroupOfOneModuleAndTheSpecialChannels) {
    ShowOverview();
    Right();
    EXPECT_EQ(Head(0), u"A11");
    EXPECT_EQ(Head(9), u"A20");
    Right();
    EXPECT_EQ(Head(0), u"K1");
    EXPECT_EQ(Head(3), u"K4");
    EXPECT_EQ(Cell(2, 0), u"");  // no filter on a special channel
    EXPECT_EQ(Cell(3, 0), u"");
    for (int c = 4; c < kOverviewColumns; ++c) {
        EXPECT_EQ(Head(c), u"") << c;
        // Each row is checked because the same text blocks held A15 to A20 one page earlier; a
        // cell that is not cleared would keep its old text.
        for (int k = 0; k < kOverviewRows; ++k) EXPECT_EQ(Cell(k, c), u"") << k << " " << c;
    }
    Right();
    EXPECT_EQ(Head(0), u"A1");
    Left();
    EXPECT_EQ(Head(0), u"K1");
    Left();
    EXPECT_EQ(Head(0), u"A11");
    Left();
    EXPECT_EQ(Head(0), u"A1");
}

// Modules B and C start at channels 20 and 40, so stepping by one group would land on columns that
// ten-input modules do not have.
TEST_F(ChannelOverview, TenInputModulesAreAllReachable) {
    gTenChannelVariant = 1u;
    gModuleCount = 3;
    ShowOverview();
    std::vector<std::u16string> heads;
    for (int i = 0; i < 4; ++i) {
        Right();
        heads.push_back(Head(0));
    }
    EXPECT_EQ(heads, (std::vector<std::u16string>{u"B1", u"C1", u"K1", u"A1"}));
    Left();
    EXPECT_EQ(Head(0), u"K1");
    Left();
    EXPECT_EQ(Head(0), u"C1");
}

// With z in percent, the maximum is centre + span * (100 - z) / 200 and the minimum is centre -
// span * (100 + z) / 200. For span 10 and z 50 that gives 2.5 and -7.5. At z = 100 the maximum
// meets the centre, and at -100 the minimum does.
TEST(ChannelOverviewLimits, MaximumAndMinimumFromSpanCentreAndZero) {
    EXPECT_FLOAT_EQ(ShownMaximum(10, 0, 0), 5);
    EXPECT_FLOAT_EQ(ShownMinimum(10, 0, 0), -5);
    EXPECT_FLOAT_EQ(ShownMaximum(10, 0, 50), 2.5f);
    EXPECT_FLOAT_EQ(ShownMinimum(10, 0, 50), -7.5f);
    EXPECT_FLOAT_EQ(ShownMaximum(4, 3, 100), 3);
    EXPECT_FLOAT_EQ(ShownMinimum(4, 3, -100), 3);
    EXPECT_FLOAT_EQ(ShownMaximum(0, 2, 0), 2);  // a span of 0 divides nowhere
}

// The limit not entered stays fixed, and span and centre are solved from the two. With -5 to 5, a
// new maximum of 8 gives span 13 and centre 1.5. In the fifth row z is 50: the maximum 2.5 stays,
// the minimum becomes -2, so the span is 4.5 and the centre 2.5 - 4.5 * 50 / 200 = 1.375.
TEST(ChannelOverviewLimits, AnEnteredLimitKeepsTheOtherOne) {
    struct Case { bool maximum; float v; float span, centre; int8_t z; float m; float newSpan, newCentre; };
    // The second and third rows enter a value closer to the other limit than m. For the maximum
    // the span becomes m and the centre follows the value: -4.9995 - 0.0005 = -5. For the minimum
    // the old span of 10 stays and the centre moves to 4.9999 + 5. In both the entered limit is
    // met and the other one moves.
    const Case cases[] = {
        {true, 8, 10, 0, 0, 0.001f, 13, 1.5f},
        {true, -4.9995f, 10, 0, 0, 0.001f, 0.001f, -5.0f},
        {false, 4.9999f, 10, 0, 0, 0.001f, 10, 9.9999f},
        {true, -8, 10, 0, 0, 0.001f, -3, -6.5f},  // below the minimum: a negative span, validated after
        {false, -2, 10, 0, 50, 0.001f, 4.5f, 1.375f},
        {true, 102, 100, 0, 0, 5, 152, 26},
    };
    for (const Case& c : cases) {
        float span = 0, centre = 0;
        (c.maximum ? SpanForMaximum : SpanForMinimum)(c.v, c.span, c.centre, c.z, c.m, &span, &centre);
        EXPECT_NEAR(span, c.newSpan, 1e-4) << c.v;
        EXPECT_NEAR(centre, c.newCentre, 1e-4) << c.v;
        // The limit kept stays where it was.
        if (c.maximum && std::fabs(c.v - ShownMinimum(c.span, c.centre, c.z)) >= c.m) {
            // Checked only for a maximum at least m away from the minimum, since closer than that
            // the minimum gives way.
            EXPECT_NEAR(ShownMinimum(span, centre, c.z), ShownMinimum(c.span, c.centre, c.z), 1e-4) << c.v;
        }
    }
    EXPECT_FLOAT_EQ(MinimumSpanOfType(6), 1000);
    EXPECT_FLOAT_EQ(MinimumSpanOfType(9), 20);
    EXPECT_FLOAT_EQ(MinimumSpanOfType(200), 0.001f);
}

TEST_F(ChannelOverview, CellsReadTheChannelsFields) {
    // A2 a PT100 on three wires, A3 a thermocouple K not compensated, A4 a
    // current channel, A5 a conductance after a voltage channel's texts.
    gSetup.ChannelType[1] = 2;
    gSetup.ptWires[1] = 1;
    gSetup.SamplingPeriodCode[1] = 3;
    gSetup.ChannelType[2] = 3;
    gSetup.thermocouple[2] = 1;
    gSetup.compensationSF[2] = 1;
    gSetup.ChannelType[3] = 1;
    gSetup.shunt[3] = 50;
    gSetup.ChannelType[4] = 5;
    gSetup.ChannelType[5] = 7;
    gSetup.ptWires[5] = 0;
    // The lead resistance is held in hundredths of an ohm: 35 is shown as 0.35.
    gSetup.ptResistance[5] = 35;
    gSetup.ChannelType[6] = 0;
    gSetup.SubKind[6] = 1;
    gSetup.function[7] = 8;
    gSetup.function[8] = 1;
    gSetup.filtreEnable[8] = 1;
    gSetup.filter[8] = 12.5f;
    gSetup.SamplingPeriodCode[9] = 7;  // past the table: no time
    // Fills the whole field and leaves no terminating zero, so the reader must stop by length. The
    // cell shows 26 characters, one less than the field holds.
    std::memset(gSetup.ChannelName[0], 'N', kChannelNameLength);
    std::memcpy(gSetup.ChannelName[1], "Moteur1                    ", kChannelNameLength);
    ShowOverview();
    EXPECT_EQ(Cell(0, 0), std::u16string(26, u'N'));
    EXPECT_EQ(Cell(0, 1), u"Moteur1");
    EXPECT_EQ(Cell(1, 1), u"PT100 3 fils");
    EXPECT_EQ(Cell(3, 1), u"20 ms");
    EXPECT_EQ(Cell(1, 2), u"Th K Non compens\u00e9");
    EXPECT_EQ(Cell(1, 3).rfind(u"Courant (shunt ", 0), 0u) << std::string(Cell(1, 3).begin(), Cell(1, 3).end());
    EXPECT_EQ(Cell(1, 3).substr(Cell(1, 3).size() - 2), u"\u03a9)");
    // Together with the prefix and the closing ohm sign this fixes the shape of the text, while
    // the number format of the shunt value stays open.
    EXPECT_NE(Cell(1, 3).find(u"50"), std::u16string::npos);
    EXPECT_EQ(Cell(1, 4), u"");  // conductance: no text of its own, nothing left from before
    EXPECT_EQ(Cell(1, 5), u"PT1000 2 fils 0.35 \u03a9");
    EXPECT_EQ(Cell(1, 6), u"Tension RMS");
    EXPECT_EQ(Cell(4, 7), u"a(1/X) + b");
    EXPECT_EQ(Cell(4, 8), u"Changement  Unit\u00e9");
    EXPECT_EQ(Cell(4, 0), u"Sans ");
    EXPECT_EQ(Cell(2, 8), u"12.50 Hz");
    EXPECT_EQ(Cell(2, 0), u"Sans filtre");
    EXPECT_EQ(Cell(3, 9), u"");
    // The language is read when the page is shown, so the texts change only after the second
    // ShowOverview.
    gSavedState.Language = 1;
    ShowOverview();
    EXPECT_EQ(Cell(1, 2), u"Tc K Not compensated");
    EXPECT_EQ(Text(kOverviewLeftCaptionFirst + 5), u"Range");
}

// The colour depends on a threshold being both drawn and outside the shown limits; a threshold
// that is not drawn keeps the normal colour at half opacity. Children 90 and 100 are S1 and S2 of
// A1, and 91 is S1 of A2.
TEST_F(ChannelOverview, ThresholdsOutOfViewTakeTheWarningColour) {
    // A1: -5..5; S1 at 8 drawn, S2 at 8 not drawn; A2: S1 at 1 drawn.
    for (int ch : {0, 1}) {
        gSetup.range[ch] = 10;
        gSetup.zeroPosition[ch] = 0;
        gSetup.positionEcran[ch] = 0;
    }
    gSetup.Thresholds[0] = {8, 8};
    gSetup.ThresholdEnables[0] = {1, 0};
    gSetup.Thresholds[1] = {1, 1};
    gSetup.ThresholdEnables[1] = {1, 1};
    ShowOverview();
    auto colour = [](int index) {
        auto* block = dynamic_cast<IXRTextBlock*>(Child(index));
        XRPtr<IXRBrush> brush;
        uint32_t argb = 0;
        if (block && SUCCEEDED(block->GetForeground(&brush)))
            if (auto* solid = dynamic_cast<IXRSolidColorBrush*>(brush.Get())) solid->GetColor(&argb);
        // The alpha byte is masked off so that only the red, green and blue parts are compared.
        return argb & 0xFFFFFF;
    };
    auto opacity = [](int index) {
        // Starts at -1, which no expected opacity equals, so a missing child cannot pass.
        float o = -1;
        if (IXRUIElement* e = Child(index)) e->GetOpacity(&o);
        return o;
    };
    uint32_t warning = 0;
    gStatusLightRedBrush->GetColor(&warning);
    EXPECT_EQ(colour(90), warning & 0xFFFFFF);
    EXPECT_FLOAT_EQ(opacity(90), 1.0f);
    EXPECT_EQ(colour(100), 0xDCDCDCu);
    EXPECT_FLOAT_EQ(opacity(100), 0.5f);
    EXPECT_EQ(colour(91), 0xDCDCDCu);
    EXPECT_FLOAT_EQ(opacity(91), 1.0f);
    // Paging away and back refills the same text blocks, so the warning has to be set again for A1
    // after another channel has used the block.
    Right();
    Left();
    EXPECT_EQ(colour(90), warning & 0xFFFFFF);
    // 2 lies within -5 to 5, so the refill must also put the normal colour back, not only set the
    // warning.
    gSetup.Thresholds[0].S1 = 2;
    Right();
    Left();
    EXPECT_EQ(colour(90), 0xDCDCDCu);
}

TEST_F(ChannelOverview, TheNameCellStoresTheTextAZeroAndBlanks) {
    ShowOverview();
    TouchCell(0, 1);
    EXPECT_EQ(gActiveChannel, 1);
    ASSERT_EQ(TopClass(), "Wnd_Texte");
    EXPECT_EQ(gTextKeypadMaxLength, 26);
    EXPECT_EQ(std::u16string(gTextKeypadPrompt), u"Nom Voie A2");
    TextEnter(u"Pompe");
    // Five letters, one zero and 21 blanks make the 27 bytes of the field; the keypad's limit of
    // 26 leaves room for the zero.
    EXPECT_EQ(Name(1), std::string("Pompe") + '\0' + std::string(21, ' '));
    EXPECT_EQ(Cell(0, 1), u"Pompe");
    // Storing a name queues at least two actions. SetUp emptied the queue, so they come from this
    // entry; a cancelled keypad queues none.
    EXPECT_GE(gUiActionCount.load(), 2);
}

TEST_F(ChannelOverview, RangeZeroAndLimitsThroughTheKeypad) {
    ShowOverview();
    TouchCell(5, 1);
    ASSERT_EQ(TopClass(), "Wnd_Num");
    EXPECT_STREQ(gNumericEntry.title, "Calibre Voie A2");
    // A span takes no sign, unlike the limits and the zero, whose keypads open with the sign of
    // the present value.
    EXPECT_EQ(gNumericEntry.noSign, 1);
    KeypadEnter("20");
    EXPECT_FLOAT_EQ(gSetup.range[1], 20.0f);
    EXPECT_FLOAT_EQ(ShownMaximum(gSetup.range[1], gSetup.zeroPosition[1], gSetup.positionEcran[1]), 10);
    EXPECT_NE(Cell(7, 1).find(u"10"), std::u16string::npos);
    TouchCell(7, 1);
    EXPECT_STREQ(gNumericEntry.title, "Max. Voie A2");
    EXPECT_STREQ(gNumericEntry.sign, "+");
    EXPECT_DOUBLE_EQ(gNumericEntry.value, 10);
    KeypadEnter("8");
    // The minimum stays at -10 while the maximum goes from 10 to 8: the span is 18 and the centre
    // (8 - 10) / 2 = -1. That is why the zero keypad further down opens with a minus sign.
    EXPECT_FLOAT_EQ(gSetup.range[1], 18);
    EXPECT_FLOAT_EQ(gSetup.zeroPosition[1], -1);
    TouchCell(8, 1);
    EXPECT_STREQ(gNumericEntry.title, "Min. Voie A2");
    EXPECT_STREQ(gNumericEntry.sign, "-");
    TouchCell(6, 1);  // the minimum's keypad is answered first
    TouchCell(9, 1);
    EXPECT_STREQ(gNumericEntry.title, "Seuil S1 Voie A2");
    CloseAllPopups();
    Settle();
    TouchCell(6, 1);
    // The title is one byte per character, with e9 for the accented letter. The escape ends there
    // because the r after it is not a hexadecimal digit.
    EXPECT_STREQ(gNumericEntry.title, "Z\xe9ro Voie A2");
    EXPECT_STREQ(gNumericEntry.sign, "-");
    KeypadEnter("3");
    EXPECT_FLOAT_EQ(gSetup.zeroPosition[1], 3);
    TouchCell(10, 1);
    EXPECT_STREQ(gNumericEntry.title, "Seuil S2 Voie A2");
    KeypadEnter("4");
    EXPECT_FLOAT_EQ(gSetup.Thresholds[1].S2, 4);
}

TEST_F(ChannelOverview, ACancelledKeypadChangesNothing) {
    ShowOverview();
    const SetupRecord before = gSetup;
    const std::u16string cell = Cell(5, 1);
    TouchCell(5, 1);
    KeypadEnter("55", false);
    // Compares the complete record, so a stray write to another field or channel is caught as well
    // as one to the span touched.
    EXPECT_EQ(std::memcmp(&before, &gSetup, sizeof gSetup), 0);
    EXPECT_EQ(Cell(5, 1), cell);
    EXPECT_EQ(gUiActionCount.load(), 0);
}

TEST_F(ChannelOverview, WhileAnAcquisitionRunsCellsAndHeadsOpenNothingButPagingWorks) {
    ShowOverview();
    gAcquisitionState = kAcqRunning;
    // The head, name and span buttons of A2. Each must raise the error window instead of its own
    // page or keypad.
    for (int index : {kOverviewHeadFirst + 1, kOverviewCellFirst + 1, kOverviewCellFirst + 51}) {
        Click(index);
        EXPECT_EQ(TopClass(), "Wnd_Erreur") << index;
        EXPECT_EQ(gCurrentPageId.load(), kChannelOverviewPage) << index;
        // Closed inside the loop so that the next pass finds only a window raised by its own
        // click.
        CloseAllPopups();
        CloseAllMessageWindows();
        Settle();
    }
    Right();
    EXPECT_EQ(Head(0), u"A11");
}

TEST_F(ChannelOverview, TheHeadOpensTheChannelsPageAndTheWindowsCloseIntoARefresh) {
    ShowOverview();
    TouchCell(1, 2);
    EXPECT_EQ(gActiveChannel, 2);
    EXPECT_EQ(TopClass(), "Wnd_TypeEntree");
    // Written straight into the setup while the window is open; closing the window must then
    // refresh the cell without the page being shown again.
    gSetup.ChannelType[2] = 8;  // what the window leaves
    ClosePopup(1);
    Dispatch();
    Settle();
    EXPECT_EQ(Cell(1, 2), u"R\u00e9sistance");
    // Setting the group alone redraws nothing. Right steps from 20 to 0 and Left back to 20, and
    // these steps fill the table with the special channels.
    gOverviewGroup = 20;
    Right();  // back on A1-A10 from K1-K4
    Left();
    TouchCell(1, 0);
    EXPECT_EQ(TopClass(), "Wnd_VoiesSpeciales");
    CloseAllPopups();
    Settle();
    TouchCell(2, 0);  // no filter window for a special channel
    EXPECT_FALSE(gPopupStack[0]);
    // Column 0 of group 20 is channel 200, so the refused filter touch leaves the special channel
    // active.
    EXPECT_EQ(gActiveChannel, 200);
    Right();
    Click(kOverviewHeadFirst + 3);
    EXPECT_EQ(gActiveChannel, 3);
    EXPECT_EQ(gCurrentPageId.load(), 14);
}

TEST_F(ChannelOverview, BlankColumnsOfTheSpecialGroupOpenNothing) {
    gActiveChannel = 200;
    ShowOverview();
    // Columns 6 and 7 would be channels 206 and 207, which do not exist as inputs. The touch must
    // leave the active channel at 200 as well as open nothing.
    TouchCell(5, 6);
    Click(kOverviewHeadFirst + 7);
    EXPECT_FALSE(gPopupStack[0]);
    EXPECT_EQ(gCurrentPageId.load(), kChannelOverviewPage);
    EXPECT_EQ(gActiveChannel, 200);
}

// Long type, function and name texts are set on the first columns, since these are the ones likely
// to overflow. The name uses all 26 characters a cell can show.
TEST_F(ChannelOverview, FitsInEveryLanguage) {
    gSetup.ChannelType[1] = 3;
    gSetup.compensationSF[1] = 1;
    gSetup.ChannelType[2] = 1;
    gSetup.SubKind[2] = 1;
    gSetup.ChannelType[3] = 2;
    gSetup.function[4] = 6;
    gSetup.function[5] = 1;
    std::memcpy(gSetup.ChannelName[0], "Temperature four 12 zone B", 26);
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        // Both an ordinary group and the special one are laid out in each language, and the tree
        // description must not mark an element as clipped.
        for (int active : {0, 200}) {
            gActiveChannel = static_cast<uint8_t>(active);
            ShowOverview();
            const std::string tree = Tree();
            EXPECT_EQ(tree.find(" clipped"), std::string::npos) << int(language) << "\n" << tree;
        }
        UpdateSharedBrushColours();
        PaintCanvas canvas(1024, 600);
        canvas.Clear(0xFF000000u);
        // The loop above ended on channel 200, so the page is shown again on A1 to A10 for the
        // picture. The picture is not compared with a reference; only writing it is checked, and
        // the language number in its name keeps the six apart.
        gActiveChannel = 0;
        ShowOverview();
        XamlRenderTree(gVisualHost->Root(), canvas);
        canvas.Flush();
        const std::string path = ::testing::TempDir() + "channel_overview_" + std::to_string(language) + ".png";
        EXPECT_EQ(cairo_surface_write_to_png(canvas.Surface(), path.c_str()), CAIRO_STATUS_SUCCESS);
    }
}

}  // namespace
