// The F(t) page by touch on a headless host: the tool bar and its windows,
// the cursors and their read-outs, the display trigger, the review bar, the
// page arrows and the template bar.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/acquisition_states.h"
#include "acquisition/sweep_capture.h"
#include "acquisition/template_test.h"
#include "core/channel_scale.h"
#include "core/saved_state.h"
#include "core/text_lookup.h"
#include "display/display_pages.h"
#include "display/trace_cursors.h"
#include "platform/fs/instrument_fs.h"
#include "platform/os/os_time.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_render.h"
#include "core/instrument_locks.h"
#include "core/ui_message_log.h"
#include "tests/ui/chart/ft_page_fixture.h"
#include "tests/ui/unclipped.h"
#include "texts/text_tables.h"
#include "ui/chart/dialogs/wnd_calibre.h"
#include "ui/chart/dialogs/wnd_conf_ecran.h"
#include "ui/chart/dialogs/wnd_couleur.h"
#include "ui/chart/dialogs/wnd_radio_choices.h"
#include "power_analysis/epa_items.h"
#include "ui/shell/message_windows.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// Returns a borrowed pointer: the local references are dropped on return, so it is usable only
// while the grid keeps the child. A null grid or a failed lookup gives null, which Checked and
// TextOf take without trouble.
IXRUIElement* ChildAt(const XRPtr<IXRGrid>& grid, int index) {
    XRPtr<IXRUIElementCollection> children;
    XRPtr<IXRUIElement> child;
    if (!grid || FAILED(grid->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return nullptr;
    return child.Get();
}
// Calls the button's OnClick directly, with no hit test and no look at visibility, so a hidden or
// covered button is clicked as well. The ASSERT ends only this helper; after a wrong index the
// calling test goes on with its failure recorded.
void ClickChild(const XRPtr<IXRGrid>& grid, int index) {
    auto* button = dynamic_cast<IXRButtonBase*>(ChildAt(grid, index));
    ASSERT_NE(button, nullptr) << "child " << index;
    button->OnClick();
}
// A null element or one that is no toggle button reads as unchecked. A test that expects false
// should therefore make sure by another line that the element exists.
bool Checked(IXRUIElement* element) {
    auto* toggle = dynamic_cast<IXRToggleButton*>(element);
    bool checked = false;
    if (toggle) toggle->GetIsChecked(&checked);
    return checked;
}
// Looks through one level of content control, so a button whose content is a text block yields its
// caption. Null, or any other kind of content, gives an empty string.
std::u16string TextOf(IXRUIElement* element) {
    std::u16string text;
    if (auto* control = dynamic_cast<IXRContentControl*>(element)) element = control->ContentElement();
    if (auto* block = dynamic_cast<IXRTextBlock*>(element)) block->GetText(&text);
    return text;
}
// Replaces each UTF-16 unit outside ASCII with one question mark, so that expected strings can be
// plain literals. The accented letter of the trigger caption is why the tests below compare with
// "D?cl.".
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}
// Compares function pointers up to the queue's count. The second bound keeps the loop inside the
// array should the count ever exceed the number of slots.
int QueuedCount(UiAction action) {
    int n = 0;
    for (int i = 0; i < gUiActionCount && i < kUiActionSlots; ++i) n += gUiActionQueue[i] == action ? 1 : 0;
    return n;
}
// Drops the pending actions without running them. Both the slots and the count are reset, because
// QueuedCount reads only as far as the count.
void EmptyQueue() {
    for (auto& action : gUiActionQueue) action = nullptr;
    gUiActionCount = 0;
}

// Fixture for the touch tests. The page, the setup record, the cursors and the action queue are
// process-wide globals, so each test starts from the values set in SetUp. Touches go straight to
// the page's handlers, and their effect is read back from the globals, from the queued actions or
// from the logged commands.
class FtInteraction : public FtPage {
protected:
    void SetUp() override {
        FtPage::SetUp();
        EmptyQueue();
        gFtCursorsShown = 0;
        // A test that leaves the trigger controls up would turn every later
        // chart touch into a trigger placement.
        gFtTriggerControlsShown = 0;
        // Mode 0 is the pair of time cursors and mode 1 the pair of level cursors. Positions 0 and
        // 1 belong to the first pair, 2 and 3 to the second, all in thousandths: of the trace
        // width for time, of the zone's height from its top for level.
        gCursorMode = 0;
        gActiveCursor = 0;
        for (int i = 0; i < 4; ++i) gCursorPositions[i] = kCursorPositionsDefault[i];
        gFtSelectedChannel = 0;
        gFullScreen = 0;
        gPartialDisplay = 0;
        for (int c = 0; c < 2; ++c) {
            // The two channels get a scale that agrees with itself: a range of 10 around zero,
            // from -5 to 5. A cleared gZoomSaved means that no earlier scale is waiting to be
            // restored by the undo button.
            gSetup.range[c] = 10.0f;
            gSetup.zeroPosition[c] = 0.0f;
            gSetup.positionEcran[c] = 0;
            gScaleBottom[c] = -5.0f;
            gScaleTop[c] = 5.0f;
            gZoomSaved[c] = 0;
        }
        // Discards the commands logged during the set-up, so that a test finds only those its own
        // actions post.
        TakeLoggedUiCommands();
    }
    // The windows are closed and settled before the queue is emptied, so that an action queued by
    // a closing window does not reach the next test. The base class is torn down last, once the
    // globals of this fixture are back to rest.
    void TearDown() override {
        CloseAllMessageWindows();
        CloseAllPopups();
        Settle();
        EmptyQueue();
        gFtCursorsShown = 0;
        gFtTriggerControlsShown = 0;
        gFullScreen = 0;
        gPartialDisplay = 0;
        FtPage::TearDown();
    }
    static XRPtr<IXRGrid> Bar(Page_Ft* page) { return page->Get<IXRGrid>(kFt_grdBoutonsFt); }
    // The trace area's corner on the screen.
    static XRPoint AreaCorner(Page_Ft* page) {
        // Bounds come from the latest layout. They are read again for each touch, since leaving
        // full screen or opening the value panel can move the trace area.
        auto area = page->Get<IXRGrid>(kFt_grdVoieFt);
        return XRPoint{area->bounds.x, area->bounds.y};
    }
    // Takes x and y relative to the trace area and adds the area's corner, as the handler expects
    // a screen position. Nothing checks that the point lies on the chart, which lets a test press
    // beyond the edge, for instance at W + 5.
    static void Press(Page_Ft* page, float x, float y) {
        XRMouseButtonEventArgs args;
        const XRPoint corner = AreaCorner(page);
        args.position = XRPoint{corner.x + x, corner.y + y};
        page->OnChartPressed(page->Get<IXRRectangle>(kFt_recgrdFt_1).Get(), &args);
    }
    static void Move(Page_Ft* page, float x, float y) {
        XRMouseEventArgs args;
        const XRPoint corner = AreaCorner(page);
        args.position = XRPoint{corner.x + x, corner.y + y};
        page->OnChartMoved(page->Get<IXRRectangle>(kFt_recgrdFt_1).Get(), &args);
    }
    // Leaves the position at its default; a release ends the touch wherever the last move left it.
    static void Release(Page_Ft* page) {
        XRMouseButtonEventArgs args;
        page->OnChartReleased(page->Get<IXRRectangle>(kFt_recgrdFt_1).Get(), &args);
    }
    // The point (-1, -1) comes back when the line has no point collection, a place that no
    // expected coordinate below matches.
    static XRPoint LinePoint(Page_Ft* page, FtElement line, int i) {
        XRPtr<IXRPointCollection> points;
        page->Get<IXRPolyline>(line)->GetPoints(&points);
        XRPoint p{-1, -1};
        if (points) points->GetItem(i, &p);
        return p;
    }
    // An empty result means that the line has no dash array at all, which differs from the {1, 0}
    // pattern that draws a solid line.
    static std::vector<float> Dashes(Page_Ft* page, FtElement line) {
        XRPtr<IXRDoubleCollection> dashes;
        page->Get<IXRPolyline>(line)->GetStrokeDashArray(&dashes);
        return dashes ? dashes->values : std::vector<float>{};
    }
    // The window on top of the pop-up stack, after its opening.
    static IXRCustomUserControlBase* TopWindow() {
        // The opening has to settle and be laid out before the window is looked up, or its
        // elements and bounds would not be ready. gPopupDepth is the index of the top entry, not a
        // count. The returned pointer is borrowed from the stack and must be taken again after the
        // window closes.
        Settle();
        Layout();
        XRPtr<IXRCustomUserControlBase> window;
        if (!gPopupStack[gPopupDepth] || FAILED(gPopupStack[gPopupDepth]->GetRuntimeControl(&window))) return nullptr;
        return window.Get();
    }
    template <class T>
    static T* Named(IXRCustomUserControlBase* window, const char* name) {
        // Gives null for a null window as well as for a name that is not found. The radio test
        // relies on this to stop at the end of a list of numbered names.
        XRPtr<T> element;
        if (!window || FAILED(window->FindName(name, &element))) return nullptr;
        return element.Get();
    }
    // Takes the whole log, including the commands after the match, so a second call sees only what
    // was posted since. Tests that need a clean start call TakeLoggedUiCommands just before the
    // action they check.
    static bool PageAgainPosted() {
        for (const auto& command : TakeLoggedUiCommands())
            if (command.code == 35) return true;
        return false;
    }
};

// ------------------------------------------------------------ the windows

TEST_F(FtInteraction, TheRadioWindowsCheckTheStoredCodeOrNoneAndRepairACodePastTheList) {
    // Each row stores a code, opens the window and names the radio expected to be checked. The
    // code is the list's first code plus the radio's index: 25 + 13 = 38 for the time base, 28 + 5
    // = 33 for the text interval. Codes 23, 39 and 16 match no radio and are kept, while 40 and 17
    // lie past the list and are replaced by its first code, 25 or 5.
    struct Case {
        int32_t window;
        uint32_t* field;
        const char* radio;
        int first;
        uint32_t stored;
        int checked;  // index of the checked radio, -1 none
        uint32_t after;
    } const cases[] = {
        {kTimeBaseWindow, &gSetup.DisplayTimeBaseIndex, "rbtgrdVitesseReticule_%d", 8, 38, 13, 38},
        {kTimeBaseWindow, &gSetup.DisplayTimeBaseIndex, "rbtgrdVitesseReticule_%d", 8, 23, -1, 23},
        {kTimeBaseWindow, &gSetup.DisplayTimeBaseIndex, "rbtgrdVitesseReticule_%d", 8, 39, -1, 39},
        {kTimeBaseWindow, &gSetup.DisplayTimeBaseIndex, "rbtgrdVitesseReticule_%d", 8, 40, 0, 25},
        {kPaperSpeedWindow, &gSetup.SamplingPeriodIndex, "rbtgrdVitessePapier_%d", 0, 16, -1, 16},
        {kPaperSpeedWindow, &gSetup.SamplingPeriodIndex, "rbtgrdVitessePapier_%d", 0, 17, 0, 5},
        {kTextIntervalWindow, &gSetup.SpeedIndex, "rbtgrdVitesseTexte_%d", 0, 33, 5, 33},
    };
    // The code is written before the window opens, because it is the opening that checks a radio
    // and repairs the field.
    for (const Case& c : cases) {
        *c.field = c.stored;
        ASSERT_EQ(OpenWindow(c.window), S_OK);
        IXRCustomUserControlBase* window = TopWindow();
        ASSERT_NE(window, nullptr);
        int checked = -1, radios = 0;
        char name[48];
        // Radio names are numbered from c.first without a gap, so the first missing name ends the
        // list. Fourteen is the length of the time base list, whose last row here has index 13.
        for (int i = 0; i < 14; ++i) {
            std::snprintf(name, sizeof name, c.radio, c.first + i);
            auto* radio = Named<IXRRadioButton>(window, name);
            if (!radio) break;
            ++radios;
            if (Checked(radio)) {
                // The index is still -1 when the first checked radio is met; a second one finds it
                // set and fails here.
                EXPECT_EQ(checked, -1) << "one radio checked";
                checked = i;
            }
        }
        // Guards the rows that expect no checked radio: with a misspelt name pattern no radio
        // would be found, and -1 would match for the wrong reason.
        EXPECT_GT(radios, 1);
        EXPECT_EQ(checked, c.checked) << c.window << " code " << c.stored;
        EXPECT_EQ(*c.field, c.after) << c.window << " code " << c.stored;
        CloseAllPopups();
        Settle();
    }
}

// The two windows differ on purpose in what a choice does after storing the code. Radio 9 is the
// second of the time base list, hence 25 + 1 = 26, and radio 3 of the paper list gives 5 + 3 = 8.
TEST_F(FtInteraction, ATimeBaseChoiceClosesItsWindowAndAPaperSpeedChoiceDoesNot) {
    gSetup.DisplayTimeBaseIndex = 25;
    ASSERT_EQ(OpenWindow(kTimeBaseWindow), S_OK);
    IXRCustomUserControlBase* window = TopWindow();
    auto* first = Named<IXRRadioButton>(window, "rbtgrdVitesseReticule_8");
    ASSERT_NE(first, nullptr);
    auto* grid = Named<IXRGrid>(window, "grdVitesseReticule");
    EXPECT_EQ(Narrow(TextOf(ChildAt(XRPtr<IXRGrid>(grid), 0))), "100 ms/div.");
    EXPECT_EQ(Narrow(TextOf(ChildAt(XRPtr<IXRGrid>(grid), 13))), "20 mn/div.");
    Named<IXRRadioButton>(window, "rbtgrdVitesseReticule_9")->OnClick();
    Settle();
    EXPECT_EQ(gSetup.DisplayTimeBaseIndex, 26u);
    EXPECT_FALSE(gPopupStack[0]) << "the choice closed the window";
    // The choice is stored in the setup at once, but writing the record is left to the main loop
    // through one queued action.
    EXPECT_EQ(QueuedCount(CommitSetupRecord), 1);

    ASSERT_EQ(OpenWindow(kPaperSpeedWindow), S_OK);
    window = TopWindow();
    Named<IXRRadioButton>(window, "rbtgrdVitessePapier_3")->OnClick();
    Settle();
    EXPECT_EQ(gSetup.SamplingPeriodIndex, 8u);
    EXPECT_TRUE(gPopupStack[0]) << "the paper window stays open";
}

// Codes 28 to 39 have a caption. The codes just outside, 27 and 40, must give an empty string and
// not a null pointer, which EXPECT_STREQ would tell apart.
TEST_F(FtInteraction, EachTextIntervalNamesTheIntervalItsCodeSelects) {
    EXPECT_STREQ(TextIntervalCaption(28), "1 s (1 Hz)");
    EXPECT_STREQ(TextIntervalCaption(34), "1 min (16.6 mHz)");
    EXPECT_STREQ(TextIntervalCaption(39), "30 min (0.6 mHz)");
    EXPECT_STREQ(TextIntervalCaption(40), "");
    EXPECT_STREQ(TextIntervalCaption(27), "");
}

// The text intervals of 1 s to 20 min are sampling periods too: each names
// its frequency as the period windows do, with the decimal comma in French
// alone.
TEST_F(FtInteraction, TextIntervalsAndSamplingPeriodsReadAlikeInEveryLanguage) {
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        // Text code 28 + k stands beside period entry 18 + k, so k = 10 compares code 38 with
        // entry 28. Code 39, the 30 min interval, is left out. A row added to or removed from one
        // of the tables shifts this pairing and fails here.
        for (int k = 0; k <= 10; ++k) {
            EXPECT_STREQ(TextIntervalCaption(28 + k), TrVariant(kTxtRcPeriodes, 18 + k)) << int(language) << " " << k;
            EXPECT_STREQ(TrVariant(kTxtCdPeriods, 18 + k), TrVariant(kTxtRcPeriodes, 18 + k)) << int(language) << " " << k;
        }
        // Code 33 has a frequency with a decimal part, so the separator shows in its caption.
        // Language 0 is the French one.
        EXPECT_EQ(std::strchr(TextIntervalCaption(33), ',') != nullptr, language == 0) << TextIntervalCaption(33);
    }
    // The language is a global that this fixture's own SetUp does not set, so the test puts it
    // back itself.
    gSavedState.Language = 0;
}

// Goes through the tool bar rather than OpenWindow, so the button's own wiring is covered too.
// Radio 8 being checked shows that the page opened with code 25.
TEST_F(FtInteraction, TheTimeBaseButtonOpensItsWindowAndTheChoiceRebuildsThePage) {
    Page_Ft* page = Open();
    ClickChild(Bar(page), 5);
    IXRCustomUserControlBase* window = TopWindow();
    ASSERT_NE(Named<IXRGrid>(window, "grdVitesseReticule"), nullptr);
    EXPECT_TRUE(Checked(Named<IXRRadioButton>(window, "rbtgrdVitesseReticule_8")));
    // Clears the log so that a command 35 posted by the opening cannot pass for the one posted by
    // the choice.
    TakeLoggedUiCommands();
    Named<IXRRadioButton>(window, "rbtgrdVitesseReticule_9")->OnClick();
    Settle();
    EXPECT_EQ(gSetup.DisplayTimeBaseIndex, 26u);
    EXPECT_TRUE(PageAgainPosted()) << "the page is shown again";
}

// With every group it can show, the screen window stands below the status
// bar and on the screen, in each language, and no markup placeholder is
// left in it.
TEST_F(FtInteraction, TheScreenWindowStaysClearOfTheStatusBarWithEveryGroupShown) {
    // Boundaries and logic channels each add a group to the window; with both on it has its
    // greatest height, the case in which it could run under the bar or off the screen.
    gSetup.ShowBoundary = 1;
    gSetup.BoundaryMultiple = 1;
    gSetup.LogicEnabled = 1;
    gSetup.LogicTraceHeight = 40;
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        // The page is opened again for each language, so that its texts and those of the window
        // are built from the new tables.
        Page_Ft* page = Open();
        ClickChild(Bar(page), 0);
        IXRCustomUserControlBase* window = TopWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Visible(Named<IXRGrid>(window, "grdLogique")));
        const XRRect box = window->bounds;
        EXPECT_GE(box.y, 59.0f) << int(language);
        EXPECT_LE(box.y + box.height, 600.0f) << int(language);
        const std::string tree = DescribeElementTree(window);
        // Looks for quoted values that begin with a question mark. The only one accepted is the
        // seven characters of "?.BMP" with its quotes, an image name; anything else is reported
        // with the text that follows it.
        for (size_t at = tree.find("\"?"); at != std::string::npos; at = tree.find("\"?", at + 1))
            EXPECT_EQ(tree.compare(at, 7, "\"?.BMP\""), 0) << int(language) << " " << tree.substr(at, 20);
        const std::string label = "screen window " + std::to_string(language);
        ExpectNothingClipped(label);
        CloseAllPopups();
        Settle();
    }
    gSavedState.Language = 0;
}

// Starts each setting close to its limit and presses more often than the limit allows. Slot 3 is
// marked as selected beforehand to show that the opening clears a selection left from earlier.
TEST_F(FtInteraction, TheScreenWindowOffersMultipleScalesAndBoundsItsSteps) {
    gSetup.ShowBoundary = 1;
    gSetup.BoundaryMultiple = 1;
    gSetup.LogicEnabled = 1;
    gSetup.LogicTraceHeight = 94;
    gSetup.ChartLayout.BandCount = 1;
    gSelectedPositionSlot = 3;
    gSetup.ReadoutCount = 3;
    Page_Ft* page = Open();
    ClickChild(Bar(page), 0);
    IXRCustomUserControlBase* window = TopWindow();
    auto* multiple = Named<IXRCheckBox>(window, "chkgrdEcranBorne_1");
    ASSERT_NE(multiple, nullptr);
    EXPECT_TRUE(Visible(multiple)) << "the style can be chosen";
    EXPECT_TRUE(Checked(multiple));
    EXPECT_EQ(gSelectedPositionSlot, -1) << "no slot chosen at this opening";
    multiple->OnClick();
    EXPECT_EQ(gSetup.BoundaryMultiple, 0);
    // Two recorded channels: two screens at most.
    for (int i = 0; i < 3; ++i) Named<IXRRepeatButton>(window, "rbtngrdNbEcran_2")->OnClick();
    EXPECT_EQ(gSetup.ChartLayout.BandCount, 2);
    // From 2, three presses would lead below zero; the count stops at 1, so there is still a
    // screen to draw on.
    for (int i = 0; i < 3; ++i) Named<IXRRepeatButton>(window, "rbtngrdNbEcran_1")->OnClick();
    EXPECT_EQ(gSetup.ChartLayout.BandCount, 1);
    // Starting from 94, the first press reaches 95 and the two others change nothing.
    for (int i = 0; i < 3; ++i) Named<IXRRepeatButton>(window, "rbtngrdLogique_5")->OnClick();
    EXPECT_EQ(gSetup.LogicTraceHeight, 95);
    // The read-outs switched off and on again come back with their rows.
    auto* readouts = Named<IXRCheckBox>(window, "chkgrdMesure_1");
    EXPECT_TRUE(Checked(readouts));
    // Switching off stores a count of 0, so the earlier count of 3 has to be remembered elsewhere
    // for the second click to bring it back.
    readouts->OnClick();
    EXPECT_EQ(gSetup.ReadoutCount, 0);
    readouts->OnClick();
    EXPECT_EQ(gSetup.ReadoutCount, 3);
    EXPECT_EQ(ScreenCountLimit(), 2);
}

TEST_F(FtInteraction, TheScreenWindowsColoursAndItsCloseActAsTheirButtonsSay) {
    // A grey has equal bytes, so the value offered to the colour window is the same in either byte
    // order; only the opaque alpha byte is added to it. The order itself is tested by the choice
    // further down.
    gSetup.GridColour = 0x606060;
    gSetup.BackgroundColour = 0x101010;
    Page_Ft* page = Open();
    ClickChild(Bar(page), 0);
    IXRCustomUserControlBase* window = TopWindow();
    // The grid colour: stored with red in its low byte, the window stays.
    Named<IXRButton>(window, "btngrdEcranCouleur_1")->OnClick();
    ASSERT_EQ(std::string(TopWindow()->TypeName()), "Wnd_Couleur");
    EXPECT_EQ(gColourChoice, 0xFF606060u);
    // The colour window works with alpha, red, green, blue from the high byte down, while the
    // setup keeps blue, green, red without alpha. Hence 0xFF112233 is stored as 0x332211.
    gColourChoice = 0xFF112233u;  // red 0x11, blue 0x33
    ClosePopup(1);
    Settle();
    EXPECT_EQ(gSetup.GridColour, 0x332211u);
    ASSERT_NE(TopWindow(), nullptr);
    EXPECT_EQ(std::string(TopWindow()->TypeName()), "Wnd_ConfEcran") << "the window stays open";
    // The background: the chart page is shown again.
    TakeLoggedUiCommands();
    // The window pointer taken earlier is still good here, because the colour window opened on top
    // of the screen window and did not replace it.
    Named<IXRButton>(window, "btngrdEcranCouleur_0")->OnClick();
    gColourChoice = 0xFF000080u;
    ClosePopup(1);
    Settle();
    // Blue 0x80 in the low byte of the choice moves to the high byte of the stored value.
    EXPECT_EQ(gSetup.BackgroundColour, 0x800000u);
    bool shown = false;
    for (const auto& command : TakeLoggedUiCommands()) shown = shown || command.code == 22;
    EXPECT_TRUE(shown) << "the chart page is shown again";
    // The XY chart confirmed: the XY page, none of the F(t) refreshers.
    CloseAllPopups();
    Settle();
    ClickChild(Bar(page), 0);
    window = TopWindow();
    // The chart kind is changed behind the window's back, so the exit button has to read it at
    // closing time to send the right page command.
    gSetup.DisplayView = 1;
    Named<IXRButton>(window, "btnEcranExit")->OnClick();
    Settle();
    shown = false;
    for (const auto& command : TakeLoggedUiCommands()) shown = shown || command.code == 22;
    EXPECT_TRUE(shown) << "page 9 by the chart kind";
    gSetup.DisplayView = 0;
}

// The check box changes the setting right away, whereas the page behind is checked only after the
// exit button. Then the value panel must be gone and its collapsed form stand in its place.
TEST_F(FtInteraction, ClosingTheScreenWindowLaysThePageOutAgain) {
    gSetup.NumericDisplay = 1;
    Page_Ft* page = Open();
    ASSERT_TRUE(Visible(page->Get<IXRGrid>(kFt_grdBargraph).Get()));
    ClickChild(Bar(page), 0);
    IXRCustomUserControlBase* window = TopWindow();
    auto* values = Named<IXRCheckBox>(window, "chkgrdMesure_0");
    ASSERT_TRUE(Checked(values));
    values->OnClick();
    EXPECT_EQ(gSetup.NumericDisplay, 0);
    Named<IXRButton>(window, "btnEcranExit")->OnClick();
    Settle();
    EXPECT_FALSE(gPopupStack[0]);
    EXPECT_FALSE(Visible(page->Get<IXRGrid>(kFt_grdBargraph).Get())) << "the value panel goes";
    EXPECT_TRUE(Visible(page->Get<IXRGrid>(kFt_grdBargraphCollapsed).Get()));
}

// ------------------------------------------------------------ the tool bar

TEST_F(FtInteraction, TheCursorButtonsShowHideAndSwitchThePair) {
    // Button 8 toggles the time pair, and button 9 pressed while that pair is up switches to the
    // level pair without hiding the cursors. A plain toggle on both buttons would fail at the last
    // step.
    Page_Ft* page = Open();
    auto bar = Bar(page);
    ClickChild(bar, 3);  // the cursors work on a frozen chart
    ClickChild(bar, 8);
    EXPECT_EQ(gFtCursorsShown, 1);
    EXPECT_EQ(gCursorMode, 0);
    EXPECT_TRUE(Visible(page->Get<IXRPolyline>(kFt_plnCurseur1).Get()));
    ClickChild(bar, 8);
    EXPECT_EQ(gFtCursorsShown, 0) << "the second press hides them";
    EXPECT_FALSE(Visible(page->Get<IXRPolyline>(kFt_plnCurseur1).Get()));
    ClickChild(bar, 8);
    ClickChild(bar, 9);
    EXPECT_EQ(gFtCursorsShown, 1) << "8 then 9 keeps them shown";
    EXPECT_EQ(gCursorMode, 1);
    EXPECT_TRUE(Visible(page->Get<IXRTextBlock>(kFt_txtCurseurV1).Get()));
}

// The scale is saved at the first zoom only. Were it saved again at the second, undo would return
// to the intermediate scale instead of range 8, zero 1 and position 20.
TEST_F(FtInteraction, TwoLevelZoomsThenUndoPutTheFirstScaleBack) {
    gSetup.range[0] = 8.0f;
    gSetup.zeroPosition[0] = 1.0f;
    gSetup.positionEcran[0] = 20;
    Page_Ft* page = Open();
    ClickChild(Bar(page), 3);
    ClickChild(Bar(page), 9);
    // The level cursors enclose the middle half of the zone, from 250 to 750 thousandths, so the
    // zoom has to change the range.
    gCursorPositions[2] = 250;
    gCursorPositions[3] = 750;
    ClickChild(Bar(page), 11);
    EXPECT_NE(gSetup.range[0], 8.0f) << "the scale follows the cursors";
    EXPECT_EQ(gZoomSaved[0], 1);
    const float firstZoom = gSetup.range[0];
    gCursorPositions[2] = 400;
    gCursorPositions[3] = 600;
    ClickChild(Bar(page), 11);
    EXPECT_NE(gSetup.range[0], firstZoom) << "a second zoom";
    // Two zooms leave a single queued action, since one that is still waiting will apply the
    // latest values. The queue is then emptied so that the action of the undo is counted alone.
    EXPECT_EQ(QueuedCount(ApplyChannelSettingsLocked), 1);
    EmptyQueue();
    ClickChild(Bar(page), 28);
    EXPECT_FLOAT_EQ(gSetup.range[0], 8.0f);
    EXPECT_FLOAT_EQ(gSetup.zeroPosition[0], 1.0f);
    EXPECT_EQ(gSetup.positionEcran[0], 20);
    EXPECT_EQ(gZoomSaved[0], 0);
    EXPECT_EQ(QueuedCount(ApplyChannelSettingsLocked), 1) << "applied on the main loop";
}

// With gZoomSaved at 0 there is nothing to restore, yet the button still queues the channel
// settings and has the page shown again. Only the copy of the scale depends on the backup.
TEST_F(FtInteraction, UndoWithoutABackupKeepsTheScaleButAppliesAndRebuilds) {
    Page_Ft* page = Open();
    TakeLoggedUiCommands();
    ClickChild(Bar(page), 28);
    EXPECT_FLOAT_EQ(gSetup.range[0], 10.0f);
    EXPECT_EQ(QueuedCount(ApplyChannelSettingsLocked), 1);
    EXPECT_TRUE(PageAgainPosted());
}

TEST_F(FtInteraction, TheScaleButtonsRefuseDuringAnAcquisition) {
    Page_Ft* page = Open();
    // Sets the cursors up so that the zoom would work if nothing were running. The refusal below
    // can then come only from the acquisition state.
    ClickChild(Bar(page), 3);
    ClickChild(Bar(page), 9);
    gCursorPositions[2] = 250;
    gCursorPositions[3] = 750;
    gAcquisitionState = kAcqRunning;
    TakeLoggedUiCommands();
    ClickChild(Bar(page), 11);
    ClickChild(Bar(page), 28);
    ClickChild(Bar(page), 12);
    EXPECT_FLOAT_EQ(gSetup.range[0], 10.0f) << "no zoom during a run";
    EXPECT_EQ(gZoomSaved[0], 0);
    EXPECT_EQ(QueuedCount(ApplyChannelSettingsLocked), 0);
    // The stack is tested first, so the type name is read only when some window is open.
    EXPECT_FALSE(gPopupStack[0] && std::string(TopWindow()->TypeName()) == "Wnd_Calibre") << "the calibre stays shut";
    // Zoom, undo and calibre each post command 16, which makes three. A button that refused
    // silently would lower the count.
    int refusals = 0;
    for (const auto& command : TakeLoggedUiCommands()) refusals += command.code == 16 ? 1 : 0;
    EXPECT_EQ(refusals, 3) << "each refusal is shown";
    // The state is global; left running, it would make later tests meet the same refusals.
    gAcquisitionState = 0;
}

// Buttons 3 and 4 take turns in the bar: one is visible while the trace runs, the other while it
// is held.
TEST_F(FtInteraction, FreezeAndResumeAlternate) {
    Page_Ft* page = Open();
    ClickChild(Bar(page), 3);
    EXPECT_EQ(gTraceHold, 1);
    EXPECT_TRUE(Visible(ChildAt(Bar(page), 4))) << "Relancer";
    EXPECT_FALSE(Visible(ChildAt(Bar(page), 3)));
    ClickChild(Bar(page), 4);
    EXPECT_EQ(gTraceHold, 0);
    EXPECT_TRUE(Visible(ChildAt(Bar(page), 3)));
}

// The scale runs from 0 to 10 and the limits are stored as 0 to 10000, so a keyed 6.0 gives 6000.
// The lower limit stays at least 1 below the upper one: 2.0 against a lower limit of 3000 becomes
// 3001, and 9.0 against an upper limit of 8000 becomes 7999. Values beyond the scale stop at its
// ends.
TEST_F(FtInteraction, ThePowerItemLimitsAreClampedToTheScaleAndToEachOther) {
    struct Case {
        bool upper;
        double keyed;
        float low, high;
        float stored;
    } const cases[] = {
        {true, 2.0, 3000, 8000, 3001},    // below the lower limit: lower + 1
        {true, 20.0, 3000, 8000, 10000},  // above the top of the scale
        {false, 9.0, 3000, 8000, 7999},   // above the upper limit: upper - 1
        {false, -5.0, 3000, 8000, 0},     // below the bottom of the scale
        {true, 6.0, 3000, 8000, 6000},
    };
    gFtSelectedChannel = 1;
    gEpaItemBottom[1] = 0.0f;
    gEpaItemTop[1] = 10.0f;
    for (const Case& c : cases) {
        gSetup.ItemWindowLow[1] = c.low;
        gSetup.ItemWindowHigh[1] = c.high;
        // Fills in the keypad's answer by hand: result 1 is a confirmed entry, 0 a cancelled one.
        // No keypad window is opened, as the closing handler reads only these globals and the
        // selected channel.
        gNumericEntry.result = 1;
        gNumericEntry.value = c.keyed;
        Page_Ft::OnParameterLimitClosed(c.upper);
        EXPECT_FLOAT_EQ(c.upper ? gSetup.ItemWindowHigh[1] : gSetup.ItemWindowLow[1], c.stored) << c.keyed;
    }
    gSetup.ItemWindowHigh[1] = 5000;
    gNumericEntry.result = 0;
    gNumericEntry.value = 9.0;
    Page_Ft::OnParameterLimitClosed(true);
    EXPECT_FLOAT_EQ(gSetup.ItemWindowHigh[1], 5000) << "a cancelled keypad changes nothing";
}

// ------------------------------------------------------------ the cursors

TEST_F(FtInteraction, ATapTakesTheNearestCursorWithinTwentyFiveThousandths) {
    Page_Ft* page = Open();
    ClickChild(Bar(page), 3);
    ClickChild(Bar(page), 8);
    const float W = gFtTraceWidth;
    ASSERT_GT(W, 0.0f);
    struct Case {
        uint16_t first, second;
        int tap;  // thousandths
        uint8_t activeBefore;
        uint8_t moved;
    } const cases[] = {
        {100, 154, 124, 1, 0},  // 24 and 30: cursor 1
        {100, 148, 124, 0, 1},  // 24 from both: cursor 2
        {100, 150, 125, 0, 0},  // 25 from both: the active one
        {100, 150, 125, 1, 1},
    };
    for (const Case& c : cases) {
        gCursorPositions[0] = c.first;
        gCursorPositions[1] = c.second;
        gActiveCursor = c.activeBefore;
        // Turns thousandths into pixels of the trace width, the reverse of what the page does with
        // the touch.
        Press(page, W * c.tap / 1000.0f, 10.0f);
        EXPECT_EQ(gActiveCursor, c.moved) << c.first << "/" << c.second << " at " << c.tap;
        EXPECT_EQ(gCursorPositions[c.moved], c.tap);
        EXPECT_EQ(gCursorPositions[1 - c.moved], c.moved == 0 ? c.second : c.first);
        Release(page);
        // Each release hands the active role to the other cursor, so two taps away from both
        // cursors place the pair one after the other.
        EXPECT_EQ(gActiveCursor, 1 - c.moved) << "the release switches";
    }
}

TEST_F(FtInteraction, DragsStopAtTheLastColumnAndAtTheTopOfTheZone) {
    Page_Ft* page = Open();
    ClickChild(Bar(page), 3);
    ClickChild(Bar(page), 8);
    const float W = gFtTraceWidth;
    gActiveCursor = 0;
    Press(page, W * 0.1f, 10.0f);
    Move(page, W + 40.0f, 10.0f);
    // The pointer is held on the last pixel column, W - 1, and the position is cut to a whole
    // number. With W = 800 that is 1000 * 799 / 800 = 998.75, stored as 998, so a drag to the
    // right does not reach 1000.
    EXPECT_EQ(gCursorPositions[0], static_cast<uint16_t>(1000.0 * (W - 1.0f) / W));
    Release(page);
    // A press past the right edge is no tap.
    const uint16_t before[2] = {gCursorPositions[0], gCursorPositions[1]};
    Press(page, W + 5.0f, 10.0f);
    EXPECT_EQ(gCursorPositions[0], before[0]);
    EXPECT_EQ(gCursorPositions[1], before[1]);
    Release(page);

    ClickChild(Bar(page), 9);
    float h = 0, c = 0;
    // GetTraceZone gives the zone's height and its centre, so the top is at c - h / 2 and the
    // bottom at c + h / 2.
    Page_Ft::GetTraceZone(0, &h, &c);
    gActiveCursor = 0;
    // Starts a third of the way down the zone, then drags to 50 pixels above it. Without the clamp
    // the position would be negative, which the unsigned field cannot hold.
    Press(page, 20.0f, c - h / 2 + h * 0.333f);
    Move(page, 20.0f, c - h / 2 - 50.0f);
    EXPECT_EQ(gCursorPositions[2], 0) << "above the zone: its top";
    Release(page);
}

// One step of a drag moves a cursor line a few pixels, its measure arrow and
// its read-out: the screen changes around them and nowhere else, and ends
// as a full paint of the same tree would leave it.
TEST_F(FtInteraction, ADragStepRepaintsAroundTheCursorWithTheFullPaintsPixels) {
    constexpr XRRect kWholeScreen{0, 0, 1024, 600};
    constexpr uint32_t kBlack = 0xFF000000u;
    Page_Ft* page = Open();
    ClickChild(Bar(page), 3);
    ClickChild(Bar(page), 8);
    const float W = gFtTraceWidth;
    ASSERT_GT(W, 0.0f);
    gActiveCursor = 0;
    Press(page, W * 0.1f, 10.0f);
    // The layout after the press is brought up to date before the first paint, so the canvas
    // starts from the pressed state and the steps below contain only the effect of the moves.
    gVisualHost->UpdateLayout();
    IXRUIElement* root = gVisualHost->Root();
    // This canvas is kept through the loop, as a real screen would be. A region that one step
    // fails to repaint stays wrong in the next and shows up in the comparison.
    PaintCanvas screen(1024, 600);
    XamlPaintChanges(root, screen, kWholeScreen, kBlack);
    for (const float x : {0.11f, 0.12f, 0.13f}) {
        Move(page, W * x, 10.0f);
        gVisualHost->UpdateLayout();
        const XamlPaintResult step = XamlPaintChanges(root, screen, kWholeScreen, kBlack);
        EXPECT_FALSE(step.full) << x;
        // A step may touch less than an eighth of the screen, that is 76800 of its 614400 pixels.
        EXPECT_LT(step.pixels, 1024.0 * 600 / 8) << x;
        // The reference is painted from black on a new canvas each time, so it carries nothing
        // over from earlier steps.
        PaintCanvas plain(1024, 600);
        plain.Clear(kBlack);
        XamlRenderTree(root, plain);
        // Both canvases are flushed before their pixels are read, so that pending drawing is
        // included in the comparison.
        screen.Flush();
        plain.Flush();
        int differing = 0;
        for (int y = 0; y < 600; ++y)
            for (int px = 0; px < 1024; ++px) differing += screen.PixelAt(px, y) != plain.PixelAt(px, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << x;
    }
    Release(page);
}

// The arrow's handlers are called directly, as the arrow's element would receive the touch
// wherever its box covers the chart. They have to decide by distance whether the arrow or a cursor
// is meant.
TEST_F(FtInteraction, TheArrowTakesOnlyTheTouchesAlongItAndTheRestMoveTheCursors) {
    Page_Ft* page = Open();
    ClickChild(Bar(page), 3);
    ClickChild(Bar(page), 8);
    const float W = gFtTraceWidth;
    auto arrow = page->Get<IXRPolyline>(kFt_plnMesure);
    auto press = [&](float x, float y) {
        XRMouseButtonEventArgs args;
        args.position = XRPoint{AreaCorner(page).x + x, AreaCorner(page).y + y};
        page->OnMeasureArrowPressed(arrow.Get(), &args);
    };
    auto move = [&](float x, float y) {
        XRMouseEventArgs args;
        args.position = XRPoint{AreaCorner(page).x + x, AreaCorner(page).y + y};
        page->OnMeasureArrowMoved(arrow.Get(), &args);
    };
    auto release = [&] {
        XRMouseButtonEventArgs args;
        page->OnMeasureArrowReleased(arrow.Get(), &args);
    };
    // Far from the arrow the arrow's box is the chart: the cursor moves.
    gActiveCursor = 0;
    press(W * 0.15f, gFtMeasureArrowY + 100.0f);
    move(W * 0.5f, gFtMeasureArrowY + 100.0f);
    release();
    // Half the width is 500 thousandths: the touch, although delivered to the arrow, has been
    // treated as a drag on the chart.
    EXPECT_EQ(gCursorPositions[0], static_cast<uint16_t>(1000.0f * (W * 0.5f) / W));
    const float arrowY = gFtMeasureArrowY;
    // On the arrow it is the arrow that moves, and no cursor.
    const uint16_t before[2] = {gCursorPositions[0], gCursorPositions[1]};
    // The press lands 1 pixel below the arrow and the move ends 41 below it. The arrow shifts by
    // the difference, 40, and so keeps its distance from the finger instead of jumping to it.
    press(W * 0.3f, arrowY + 1.0f);
    move(W * 0.3f, arrowY + 41.0f);
    release();
    EXPECT_FLOAT_EQ(gFtMeasureArrowY, arrowY + 40.0f);
    EXPECT_EQ(gCursorPositions[0], before[0]);
    EXPECT_EQ(gCursorPositions[1], before[1]);
    EXPECT_NEAR(LinePoint(page, kFt_plnMesure, 0).y, arrowY + 40.0f, 1e-3);
}

// The cursors are shown and active first, so a press that both left full screen and took a cursor
// would be noticed.
TEST_F(FtInteraction, APressInFullScreenOnlyLeavesIt) {
    Page_Ft* page = Open();
    ClickChild(Bar(page), 3);
    ClickChild(Bar(page), 8);
    ClickChild(Bar(page), 6);
    EXPECT_EQ(gFullScreen, 1);
    EXPECT_FALSE(Visible(Bar(page).Get()));
    const uint16_t before = gCursorPositions[0];
    Press(page, gFtTraceWidth * 0.5f, 10.0f);
    EXPECT_EQ(gFullScreen, 0);
    EXPECT_TRUE(Visible(Bar(page).Get()));
    EXPECT_EQ(gCursorPositions[0], before) << "no cursor moved";
}

// Full screen gives the chart the value panel's width; either way out of it
// gives the panel its place back, with nothing left covering it.
TEST_F(FtInteraction, FullScreenTakesThePanelsWidthAndBothWaysOutGiveItBack) {
    // Runs the same sequence twice, leaving once by the button and once by a press on the chart.
    // The page is opened anew each time, so the normal bounds are measured before any change.
    for (bool byButton : {true, false}) {
        Page_Ft* page = Open();
        Layout();
        auto chart = page->Get<IXRGrid>(kFt_grdFt);
        auto panel = page->Get<IXRGrid>(kFt_grdBargraph);
        auto backdrop = page->Get<IXRRectangle>(kFt_backgroundDMM);
        ASSERT_TRUE(chart && panel && backdrop);
        const XRRect normal = chart->bounds;
        ASSERT_TRUE(Visible(panel.Get()));
        ClickChild(Bar(page), 6);
        Layout();
        ASSERT_EQ(gFullScreen, 1);
        const XRRect full = chart->bounds;
        EXPECT_LE(full.x, 4.0f) << "no blank band on the left";
        EXPECT_GE(full.width, 1020.0f);
        EXPECT_GT(full.width, normal.width);
        if (byButton) {
            page->Get<IXRButton>(kFt_btnPleinEcranFt)->OnClick();
        } else {
            Press(page, gFtTraceWidth * 0.5f, 10.0f);
        }
        Layout();
        EXPECT_EQ(gFullScreen, 0);
        // The backdrop could hide the panel even when the panel itself is marked visible, so the
        // two are checked separately.
        EXPECT_FALSE(Visible(backdrop.Get())) << (byButton ? "button" : "press");
        EXPECT_TRUE(Visible(panel.Get()));
        const XRRect back = chart->bounds;
        // Position and width must return exactly to the earlier values; a small remainder would
        // add up over repeated switches.
        EXPECT_FLOAT_EQ(back.x, normal.x);
        EXPECT_FLOAT_EQ(back.width, normal.width);
    }
}

TEST_F(FtInteraction, TheLinesTheArrowAndTheReadoutFollowTheCursors) {
    Page_Ft* page = Open();
    ClickChild(Bar(page), 3);
    // The cursors are placed in reverse order, so an arrow or a time difference that took cursor 1
    // for the left one would fail below.
    gCursorPositions[0] = 200;
    gCursorPositions[1] = 100;  // crossed
    gActiveCursor = 1;
    ClickChild(Bar(page), 8);
    Layout();
    const float W = gFtTraceWidth;
    // The lines are drawn 1 pixel to the right of the trace coordinate: position 200 lies at 1 +
    // 0.2 W.
    EXPECT_NEAR(LinePoint(page, kFt_plnCurseur1, 0).x, 1.0f + W * 0.2f, 1e-3);
    EXPECT_NEAR(LinePoint(page, kFt_plnCurseur2, 0).x, 1.0f + W * 0.1f, 1e-3);
    EXPECT_EQ(Dashes(page, kFt_plnCurseur1), std::vector<float>({2.0f}));
    // A dash of 1 followed by a gap of 0 leaves no break, which makes the active line look solid
    // without removing its dash array.
    EXPECT_EQ(Dashes(page, kFt_plnCurseur2), std::vector<float>({1.0f, 0.0f})) << "the active line is solid";
    // The arrow runs from the smaller x to the larger one, 2 px inside.
    EXPECT_NEAR(LinePoint(page, kFt_plnMesure, 2).x, 1.0f + W * 0.1f + 2.0f, 1e-3);
    EXPECT_NEAR(LinePoint(page, kFt_plnMesure, 7).x, 1.0f + W * 0.2f - 2.0f, 1e-3);
    const std::u16string delta = TextOf(page->Get<IXRTextBlock>(kFt_txtCurseurFt).Get());
    ASSERT_FALSE(delta.empty());
    EXPECT_EQ(delta[0], u'\u0394');
    EXPECT_NE(Narrow(delta).find(" T="), std::string::npos) << Narrow(delta);
    EXPECT_NE(Narrow(delta).find('-'), std::string::npos) << "cursor 2 before cursor 1: a negative time";
    // The read-out stays inside the trace area.
    XRThickness margin{};
    // Puts the arrow at the very top, where a read-out placed above it would leave the area; the
    // margins must not go negative.
    gFtMeasureArrowY = 0.0f;
    page->UpdateMeasureArrow();
    page->Get<IXRTextBlock>(kFt_txtCurseurFt)->GetMargin(&margin);
    EXPECT_GE(margin.top, 0.0f);
    EXPECT_GE(margin.left, 0.0f);
}

// Two screens and channel 1 selected put the cursors in a zone other than the first. The extreme
// positions, 0 and 1000, must then fall exactly on that zone's edges.
TEST_F(FtInteraction, LevelCursorsLieInTheSelectedChannelsZone) {
    gSetup.ChartLayout.BandCount = 2;
    gFtSelectedChannel = 1;
    Page_Ft* page = Open();
    ClickChild(Bar(page), 3);
    gCursorPositions[2] = 0;
    gCursorPositions[3] = 1000;
    ClickChild(Bar(page), 9);
    float h = 0, c = 0;
    Page_Ft::GetTraceZone(1, &h, &c);
    EXPECT_NEAR(LinePoint(page, kFt_plnCurseur1, 0).y, c - h / 2, 1e-3) << "0: the zone's top";
    EXPECT_NEAR(LinePoint(page, kFt_plnCurseur2, 0).y, c + h / 2, 1e-3) << "1000: its bottom";
    EXPECT_NE(Narrow(TextOf(page->Get<IXRTextBlock>(kFt_txtCurseurV1).Get())).find("V1="), std::string::npos);
}

// ------------------------------------------------------------ the trigger

TEST_F(FtInteraction, TriggerStepsStopAtTheirLimitsAndNeverFillTheQueue) {
    // Code 24 is fast enough for the page to show the trigger controls; code 25, used further
    // down, hides them.
    gSetup.DisplayTimeBaseIndex = 24;
    gSetup.DisplayTriggerChannel = 0;
    Page_Ft* page = Open();
    ASSERT_EQ(gFtTriggerControlsShown, 1);
    // Buttons 18 and 19 lower and raise the level by 1 between -100 and 100; buttons 20 and 21
    // move the position by one division between 0 and 10. Each button is tried on its limit and
    // one step before it.
    struct Case {
        int button;
        int8_t level;
        uint8_t position;
        int8_t levelAfter;
        uint8_t positionAfter;
    } const cases[] = {
        {18, -100, 5, -100, 5}, {18, -99, 5, -100, 5}, {19, 100, 5, 100, 5}, {19, 99, 5, 100, 5},
        {20, 0, 0, 0, 0},       {20, 0, 3, 0, 2},      {21, 0, 10, 0, 10},   {21, 0, 9, 0, 10},
    };
    for (const Case& c : cases) {
        gSetup.DisplayTriggerLevel = c.level;
        gSetup.DisplayTriggerPosition = c.position;
        // A held button: many clicks before the main loop runs the queue.
        for (int i = 0; i < 5; ++i) ClickChild(Bar(page), c.button);
        // Five clicks move the level by five at most: from -99 the result is -100, not -104. The
        // counts after it show that one commit and one arming are queued even when the value
        // already stood at its limit.
        EXPECT_EQ(gSetup.DisplayTriggerLevel, c.button == 18 ? std::max(c.level - 5, -100) : c.button == 19 ? std::min(c.level + 5, 100) : c.level);
        EXPECT_EQ(QueuedCount(CommitSetupRecord), 1);
        EXPECT_EQ(QueuedCount(ArmDisplayTrigger), 1);
        EmptyQueue();
        // The start values are put back and one click is made, so that the size of a single step
        // is checked as well as the stop.
        gSetup.DisplayTriggerLevel = c.level;
        gSetup.DisplayTriggerPosition = c.position;
        ClickChild(Bar(page), c.button);
        EXPECT_EQ(gSetup.DisplayTriggerLevel, c.levelAfter) << c.button;
        EXPECT_EQ(gSetup.DisplayTriggerPosition, c.positionAfter) << c.button;
        EmptyQueue();
    }
    gSetup.DisplayTriggerLevel = -40;
    gSetup.DisplayTriggerPosition = 3;
    page->RefreshTriggerControls();
    EXPECT_EQ(Narrow(TextOf(ChildAt(Bar(page), 17))), "D?cl. sur A1\n-40% 3 div.");
}

// Once the trigger controls are hidden (a slower time base, a frozen or a
// reviewed trace), a touch of the chart leaves the trigger where it was and
// commits nothing.
TEST_F(FtInteraction, HiddenTriggerControlsTakeNoChartTouch) {
    // Three ways of losing the controls: a slower time base, a held trace and a stored record
    // under review. Each row changes one of them and leaves the other two as they were when the
    // controls were up.
    struct Case {
        const char* name;
        uint32_t timeBase;
        uint8_t hold;
        uint8_t review;
    } const cases[] = {{"slower time base", 25, 0, 0}, {"frozen", 24, 1, 0}, {"reviewed", 24, 0, 1}};
    for (const Case& c : cases) {
        gSetup.DisplayTimeBaseIndex = 24;
        gTraceHold = 0;
        gStoredAcquisitionShown = 0;
        Page_Ft* page = Open();
        // The controls must be up first, or the check after the refresh would show nothing.
        ASSERT_EQ(gFtTriggerControlsShown, 1) << c.name;
        gSetup.DisplayTimeBaseIndex = c.timeBase;
        gTraceHold = c.hold;
        gStoredAcquisitionShown = c.review;
        page->RefreshDisplayPanel();
        EXPECT_EQ(gFtTriggerControlsShown, 0) << c.name;
        EmptyQueue();
        // These values are well away from those the touch would set: at 0.8 of the width the
        // position would be near 8 and not 3.
        gSetup.DisplayTriggerLevel = -40;
        gSetup.DisplayTriggerPosition = 3;
        Press(page, gFtTraceWidth * 0.8f, 10.0f);
        Move(page, gFtTraceWidth * 0.9f, 20.0f);
        Release(page);
        EXPECT_EQ(gSetup.DisplayTriggerLevel, -40) << c.name;
        EXPECT_EQ(gSetup.DisplayTriggerPosition, 3) << c.name;
        EXPECT_EQ(QueuedCount(CommitSetupRecord), 0) << c.name;
        EXPECT_EQ(QueuedCount(ArmDisplayTrigger), 0) << c.name;
        gTraceHold = 0;
        gStoredAcquisitionShown = 0;
    }
}

// Fills every slot, which leaves no room for the commit a step asks for. The clicks run on the
// interface side, so waiting for a free slot would stall the screen; the request is remembered
// instead and queued by FlushSetupCommit once there is room.
TEST_F(FtInteraction, AStepOnAFullQueueWaitsForNoRoomAndKeepsItsCommitAsked) {
    gSetup.DisplayTimeBaseIndex = 24;
    Page_Ft* page = Open();
    ASSERT_EQ(gFtTriggerControlsShown, 1);
    gSetup.DisplayTriggerLevel = 0;
    for (auto& action : gUiActionQueue) action = ApplySetupLocked;
    gUiActionCount = kUiActionSlots;
    const uint32_t start = OsGetTickCount();
    for (int i = 0; i < 3; ++i) ClickChild(Bar(page), 19);
    EXPECT_LT(OsGetTickCount() - start, 1000u) << "no wait for room";
    EXPECT_EQ(gSetup.DisplayTriggerLevel, 3);
    EXPECT_EQ(QueuedCount(CommitSetupRecord), 0);
    EmptyQueue();
    FlushSetupCommit();
    EXPECT_EQ(QueuedCount(CommitSetupRecord), 1) << "the commit was kept for the next tick";
}

// Here y counts half zone heights from the centre: -1 is the top and gives 100, 1 is the bottom
// and gives -100, and -3, above the zone, is held at 100. The position is the whole number of
// divisions: 0.95 of the width is 9.5 and becomes 9.
TEST_F(FtInteraction, ATouchPlacesTheTriggerInItsChannelsZone) {
    gSetup.DisplayTimeBaseIndex = 24;
    gSetup.DisplayTriggerChannel = 0;
    Page_Ft* page = Open();
    float h = 0, c = 0;
    Page_Ft::GetTraceZone(0, &h, &c);
    const float W = gFtTraceWidth;
    struct Case {
        float x, y;
        int8_t level;
        uint8_t position;
    } const cases[] = {
        {0.95f, -1.0f, 100, 9}, {0.5f, 1.0f, -100, 5}, {0.0f, 0.0f, 0, 0}, {0.95f, -3.0f, 100, 9},
    };
    for (const Case& k : cases) {
        Press(page, W * k.x, c + k.y * h / 2);
        Release(page);
        EXPECT_EQ(gSetup.DisplayTriggerLevel, k.level) << k.x << "," << k.y;
        EXPECT_EQ(gSetup.DisplayTriggerPosition, k.position) << k.x << "," << k.y;
    }
    EXPECT_EQ(Narrow(TextOf(ChildAt(Bar(page), 17))), "D?cl. sur A1\n100% 9 div.");
    // The marker's tip at the trigger point.
    EXPECT_NEAR(LinePoint(page, kFt_plnTrigger, 2).x, 9 * W / 10 + 1.0f, 1e-3);
    // The queue was not emptied between the four touches, so the bound of one shows that they
    // share a single request.
    EXPECT_LE(QueuedCount(CommitSetupRecord), 1);
    EXPECT_LE(QueuedCount(ArmDisplayTrigger), 1);
}

// ------------------------------------------------------------ review bar

TEST_F(FtInteraction, TheReviewBarStepsTenThousandthsAndStopsAtTheEnds) {
    // The slider runs from 0 to 1000 over the room the window has to move: value = 1000 * start /
    // (duration - length). A start of 450 with a length of 100 in a record of 1000 gives 450 /
    // 900, hence 500.
    Page_Ft* page = Open();
    auto slider = page->Get<IXRSlider>(kFt_sldgrdSlider_1);
    gReviewJustStarted = 0;
    gRecordDuration = 1000.0;
    gReviewWindowLength = 100.0;
    gReviewWindowStart = 450.0;
    page->UpdateReviewScrollBar();
    float value = -1;
    slider->GetValue(&value);
    EXPECT_FLOAT_EQ(value, 500.0f);
    bool enabled = false;
    slider->GetIsEnabled(&enabled);
    EXPECT_TRUE(enabled);
    // Set by code to the value it holds: the next user move is not lost.
    page->UpdateReviewScrollBar();
    // Clears the mark left by earlier updates. If the flag for changes made by code stayed set
    // after an update that changed nothing, this next move would be swallowed.
    gFtReviewRefreshPending = 0;
    slider->SetValue(600.0f);
    EXPECT_EQ(gFtReviewRefreshPending, 1) << "the move was applied";
    EXPECT_EQ(page->sliderSetByCode, 0);

    // 895.5 / 900 puts the slider at 995, so a step of 10 has to stop at 1000. Below, 4.5 / 900
    // gives 5, and the step back stops at 0.
    gReviewWindowStart = 895.5;
    page->UpdateReviewScrollBar();
    ClickChild(page->Get<IXRGrid>(kFt_grdSlider), 2);
    slider->GetValue(&value);
    EXPECT_FLOAT_EQ(value, 1000.0f) << "995 + 10: the record's end";
    gReviewWindowStart = 4.5;
    page->UpdateReviewScrollBar();
    ClickChild(page->Get<IXRGrid>(kFt_grdSlider), 0);
    slider->GetValue(&value);
    EXPECT_FLOAT_EQ(value, 0.0f) << "5 - 10: the start";
    // The whole record shown: nothing to scroll.
    gReviewWindowStart = 0.0;
    // Window and record have the same length, so the room to move is zero and the formula has no
    // divisor. The bar is disabled and its value set to 0.
    gReviewWindowLength = 1000.0;
    page->UpdateReviewScrollBar();
    slider->GetIsEnabled(&enabled);
    EXPECT_FALSE(enabled);
    slider->GetValue(&value);
    EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST_F(FtInteraction, AComputationHalfDoneAtTheFirstTickShowsNoIndication) {
    Page_Ft* page = Open();
    auto play = page->Get<IXRGrid>(kFt_grdPlay);
    // At 30 percent on the first tick the indication appears; at 60 the work is more than half
    // done and it stays hidden. The percentage text is updated in both cases.
    for (int percent : {30, 60}) {
        SetElementVisible(play.Get(), 0);
        gFtComputingTicks = 0;
        DispatchUiCommand(25, nullptr);  // a computation begins elsewhere
        EXPECT_EQ(gFtComputingShown, 1);
        gComputingPercent = static_cast<uint8_t>(percent);
        Page_Ft::StepComputingProgress();
        EXPECT_EQ(Visible(play.Get()), percent < 50) << percent;
        EXPECT_EQ(Narrow(TextOf(ChildAt(play, 1))), std::to_string(percent) + " %");
        // Reaching 100 ends the display, whether or not the indication was ever visible.
        gComputingPercent = 100;
        Page_Ft::StepComputingProgress();
        EXPECT_EQ(gFtComputingShown, 0);
        EXPECT_FALSE(Visible(play.Get()));
    }
}

// ------------------------------------------------------------ page arrows

TEST_F(FtInteraction, TheArrowsStepTheDisplayPagesAndWrap) {
    Page_Ft* page = Open();
    const int count = kDisplayPageCount;
    // Every page carries its own number, so none is missing from the sequence the arrows step
    // through.
    for (int p = 0; p < count; ++p) gDisplayPages.Pages[p].PageNumber = p;
    gDisplayPages.LastPage = count - 1;
    gDisplayPages.CurrentPage = 0;
    XRRoutedEventArgs args;
    auto right = page->Get<IXRButton>(kFt_btngrdRight);
    // E_NOTIMPL is what a handled arrow press returns here. An ignored press returns S_OK and a
    // missing button E_INVALIDARG, so the code tells the three apart.
    EXPECT_EQ(page->OnNextPageButton(right.Get(), &args), E_NOTIMPL);
    // The entry after the last channel slot holds the number of the page the slots were copied
    // from.
    EXPECT_EQ(gFtPageChannelSlots[kFtSlotCount], NextPageNumber(0));
    EXPECT_EQ(page->OnPreviousPageButton(right.Get(), &args), E_NOTIMPL);
    EXPECT_EQ(gFtPageChannelSlots[kFtSlotCount], 0);
    EXPECT_EQ(page->OnPreviousPageButton(right.Get(), &args), E_NOTIMPL);
    EXPECT_EQ(gFtPageChannelSlots[kFtSlotCount], count - 1) << "wraps";
    EXPECT_EQ(page->OnNextPageButton(nullptr, &args), E_INVALIDARG);
}

TEST_F(FtInteraction, ABusySlotCopyLeavesThePageAndTheTableWhereTheyWere) {
    Page_Ft* page = Open();
    const int32_t current = gDisplayPages.CurrentPage;
    const int before = gFtPageChannelSlots[kFtSlotCount];
    std::atomic<bool> held{false}, done{false};
    // Another thread holds the page mutex while the handler runs on this one. The two flags make
    // sure that the mutex is taken before the press and kept until the handler has returned.
    std::thread holder([&] {
        OsWaitForMutex(gFtPageMutex, 1000);
        held = true;
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        OsReleaseMutex(gFtPageMutex);
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    XRRoutedEventArgs args;
    // When the slots cannot be copied the press fails as a whole. Stepping the table alone would
    // leave the page number and the channels shown in disagreement.
    EXPECT_EQ(page->OnNextPageButton(page->Get<IXRButton>(kFt_btngrdRight).Get(), &args), E_INVALIDARG);
    done = true;
    holder.join();
    EXPECT_EQ(gDisplayPages.CurrentPage, current) << "the table did not step";
    EXPECT_EQ(gFtPageChannelSlots[kFtSlotCount], before);
}

TEST_F(FtInteraction, ThePostTriggerDebounceRestartsOnEachIgnoredPressAndFreesTheBlocks) {
    if (!gMemoryBlockMutex) gMemoryBlockMutex = OsCreateMutex();
    Page_Ft* page = Open();
    gAcquisitionState = kAcqPostTrigger;
    XRRoutedEventArgs args;
    auto right = page->Get<IXRButton>(kFt_btngrdRight);
    const int before = gFtPageChannelSlots[kFtSlotCount];
    // Pretends that the last step was 300 ms ago, which is too soon, and later 600 ms, which is
    // enough. The subtraction is unsigned, so it also holds when the tick count has wrapped.
    gFtPageStepTick = static_cast<int32_t>(OsGetTickCount() - 300);
    EXPECT_EQ(page->OnNextPageButton(right.Get(), &args), S_OK) << "300 ms after: ignored";
    EXPECT_EQ(gFtPageChannelSlots[kFtSlotCount], before);
    EXPECT_LE(OsGetTickCount() - static_cast<uint32_t>(gFtPageStepTick), 50u) << "the debounce restarted";
    gFtPageStepTick = static_cast<int32_t>(OsGetTickCount() - 600);
    EXPECT_EQ(page->OnNextPageButton(right.Get(), &args), E_NOTIMPL);
    EXPECT_NE(gFtPageChannelSlots[kFtSlotCount], before);
    // Every return gave the memory-block service its mutex back.
    bool free = false;
    // Asks from another thread and without waiting: it gets the mutex only if the handler released
    // it on each of its ways out. The plain bool is read after the join, so no other
    // synchronisation is needed.
    std::thread other([&] {
        free = OsWaitForMutex(gMemoryBlockMutex, 0) == kOsWaitSignaled;
        if (free) OsReleaseMutex(gMemoryBlockMutex);
    });
    other.join();
    EXPECT_TRUE(free);
    gAcquisitionState = 0;
}

TEST_F(FtInteraction, ALegendButtonNamesItsTilesChannel) {
    // The recorded and shown sets start with different flags, so the copy made by the button can
    // be seen.
    gSetup.RecordedChannels.FunctionFlag = 1;
    gSetup.MeterChannels.FunctionFlag = 0;
    Page_Ft* page = Open();
    XRRoutedEventArgs args;
    auto button = page->Get<IXRButton>(kFt_btngrdA2_5);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(page->OnLegendButton(button.Get(), &args), E_NOTIMPL);
    EXPECT_EQ(gSetup.MeterChannels.FunctionFlag, 1) << "the shown set takes the record's function flag";
    EXPECT_EQ(page->OnLegendButton(button.Get(), nullptr), E_INVALIDARG);
}

// ------------------------------------------------------------ template bar

TEST_F(FtInteraction, TheToleranceKeypadAndStepsKeepTheirBounds) {
    // The template bar is shown only in the memory view. This value and the tolerances are
    // globals, put back at the end of the test.
    gFtMemoryView = 1;
    Page_Ft* page = Open();
    auto bar = page->Get<IXRGrid>(kFt_grdBoutonsGabarit);
    ASSERT_TRUE(Visible(bar.Get()));
    // Keyed values are held to their bounds rather than refused: the time tolerance stops at 50,
    // the end percentage at 1 and 100, the start percentage at 99.
    struct Keyed {
        int button;
        double value;
        uint8_t* field;
        uint8_t stored;
    } const keyed[] = {
        {2, 80, &gTemplateTimeTolerance, 50}, {11, 0, &gTemplateEndPercent, 1}, {11, 150, &gTemplateEndPercent, 100},
        {8, 150, &gTemplateStartPercent, 99},
    };
    for (const Keyed& k : keyed) {
        ClickChild(bar, k.button);
        ASSERT_NE(TopWindow(), nullptr);
        gNumericEntry.result = 1;
        gNumericEntry.value = k.value;
        ClosePopup(1);
        Settle();
        EXPECT_EQ(*k.field, k.stored) << k.button << " " << k.value;
    }
    EXPECT_EQ(Narrow(TextOf(ChildAt(bar, 11))), "100");
    // The keypad still holds a value of 7, so it is the result of 0 that must keep it from being
    // stored.
    ClickChild(bar, 11);
    gNumericEntry.result = 0;
    gNumericEntry.value = 7;
    ClosePopup(1);
    Settle();
    EXPECT_EQ(gTemplateEndPercent, 100) << "cancelled";
    // The keypad accepts 100 for the end, but the step buttons stop at 99. After one step down the
    // value cannot be stepped back to 100.
    ClickChild(bar, 12);
    EXPECT_EQ(gTemplateEndPercent, 99) << "100 down: 99";
    ClickChild(bar, 13);
    EXPECT_EQ(gTemplateEndPercent, 99) << "the steps stop at 99";
    gTemplateStartPercent = 0;
    ClickChild(bar, 9);
    EXPECT_EQ(gTemplateStartPercent, 0);
    EXPECT_EQ(Narrow(TextOf(ChildAt(bar, 8))), "0");
    gFtMemoryView = 0;
    gTemplateTimeTolerance = 1;
    gTemplateStartPercent = 1;
    gTemplateEndPercent = 99;
}

TEST_F(FtInteraction, TheSampleCurveNarrowsByChannelAndRepeatsAPointWhereItWouldDivideByZero) {
    Page_Ft* page = Open();
    // The drawing reads its size from globals. Fixed numbers make the points predictable, and the
    // real size is restored at the end.
    const float savedW = gFtTraceWidth, savedH = gFtTraceHeight;
    gFtTraceWidth = 900.0f;
    gFtTraceHeight = 300.0f;
    gFtMemoryChannel = 2;
    page->DrawTemplateSample();
    const auto& points = gTracePoints[2]->points;
    ASSERT_EQ(points.size(), 900u);
    // There is one point per pixel column. For channel 2 the curve lies within 100 columns of the
    // middle, 450, so 349 and 551 are outside and sit at two thirds of 300.
    EXPECT_FLOAT_EQ(points[349].y, 200.0f) << "outside: two thirds down";
    EXPECT_FLOAT_EQ(points[551].y, 200.0f);
    EXPECT_FLOAT_EQ(points[350].y, points[349].y) << "x = a repeats the point before";
    // Inside, y is a third of the height plus 10 * sin(x) / (x - 350). At x = 400 the divisor is
    // 50 and y is about 99.83; at x = 350 it would be zero, which is why that column repeats its
    // neighbour's 200.
    EXPECT_NEAR(points[400].y, 100.0f + 10.0f * std::sin(400.0f) / 50.0f, 1e-3);
    for (const XRPoint& p : points) EXPECT_TRUE(std::isfinite(p.y));
    gFtTraceWidth = savedW;
    gFtTraceHeight = savedH;
    gFtMemoryChannel = 0;
}

TEST_F(FtInteraction, ASaveSaysSavedOnlyWhenTheFileIsWritten) {
    gFtMemoryView = 1;
    Page_Ft* page = Open();
    auto bar = page->Get<IXRGrid>(kFt_grdBoutonsGabarit);
    const std::string savedRoot = FsRoot();
    // The process number in the name keeps test runs going on at the same time from sharing a
    // folder, and anything left under that name is removed first.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("ft_template_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    // The configuration folder is a plain file: the template cannot be written.
    std::ofstream(root / "FlashDisk") << "not a folder";
    FsSetRoot(root.string());
    ClickChild(bar, 14);
    Settle();
    bool error = false, info = false;
    // The windows may stand at any level of the stack, so each slot is searched by class name.
    for (int i = 0; i < kPopupSlots; ++i) error = error || SlotClass(gPopupStack, i) == "Wnd_Erreur";
    for (int i = 0; i < kPopupSlots; ++i) info = info || SlotClass(gPopupStack, i) == "Wnd_Info";
    EXPECT_TRUE(error) << "the disk error is shown";
    EXPECT_FALSE(info) << "no saved template announced";
    CloseAllMessageWindows();
    CloseAllPopups();
    Settle();
    // The plain file has to go before a folder of the same name can be created; the same button
    // then succeeds.
    std::filesystem::remove(root / "FlashDisk");
    std::filesystem::create_directories(root / "FlashDisk");
    // The two channels are set apart so that the save has to bring the template channel into line
    // with the cursor channel.
    gCursorChannel = 1;
    gTemplateChannel = 0;
    ClickChild(bar, 14);
    Settle();
    info = false;
    for (int i = 0; i < kPopupSlots; ++i) info = info || SlotClass(gPopupStack, i) == "Wnd_Info";
    EXPECT_TRUE(info);
    EXPECT_EQ(std::filesystem::file_size(root / "FlashDisk" / "GONOGO.bin"), 8000u);
    EXPECT_EQ(gTemplateChannel, 1) << "the template follows the cursor channel";
    // The file root is switched back before the temporary folder is deleted, so it does not point
    // at a folder that is gone.
    FsSetRoot(savedRoot);
    std::filesystem::remove_all(root);
    gCursorChannel = 0;
    gFtMemoryView = 0;
}

// ------------------------------------------------------------ languages

TEST_F(FtInteraction, TheWindowsTextsFitInEachLanguage) {
    // Turns the logic channels on, so that their group in the screen window is measured with the
    // rest.
    gSetup.LogicEnabled = 1;
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        for (int32_t window : {kTimeBaseWindow, kPaperSpeedWindow, kTextIntervalWindow, kBargraphOptionWindow,
                               kScreenConfigWindow}) {
            ASSERT_EQ(OpenWindow(window), S_OK);
            Settle();
            Layout();
            // Reports each cut text as a failure of its own without ending the test, so one run
            // lists the faults of all languages and windows.
            for (const std::string& line : ClippedTexts()) ADD_FAILURE() << int(language) << " window " << window << ": " << line;
            CloseAllPopups();
            Settle();
        }
    }
}

}  // namespace
