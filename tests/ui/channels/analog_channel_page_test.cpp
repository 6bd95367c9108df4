// The analog-channel page on the headless application: its layout and
// bindings, the set-up's captions and law reset, and the live value line.
#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>

#include "acquisition/acquisition_states.h"
#include "acquisition/pulse_inputs.h"
#include "acquisition/run_control.h"
#include "core/channel_set.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/value_format.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_resource.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_render.h"
#include "acquisition/frame_records.h"
#include "core/instrument_locks.h"
#include "tests/ui/channels/page_control.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/channels/page_voie.h"
#include "ui/channels/page_voie_analogique.h"
#include "ui/chart/dialogs/wnd_couleur.h"
#include "ui/shell/app.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/user_control_classes.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_windows.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/shared_brushes.h"

namespace {

// A test writes gSetup and the other globals, calls Show to put the page up from them, then reads
// the page back through a grid's name and a child's index. Press drives a button the same way, and
// Answer closes the window it opened. The page is looked up anew on each read, so no pointer to it
// is kept between two calls of Show.
class AnalogChannelPage : public ChannelPageFixture {
protected:
    void SetUp() override {
        ChannelPageFixture::SetUp();
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        gActiveChannel = 1;
        gTenChannelVariant = 0u;
        gAcquisitionState = kAcqIdle;
        // The queue tests compare gUiActionCount with exact numbers, so they need to start from an
        // empty queue.
        ClearQueue();
    }
    // Drops the waiting actions without running them. Slots and count go together, so that the
    // next press starts from zero and can be counted.
    static void ClearQueue() {
        for (int i = 0; i < kUiActionSlots; ++i) gUiActionQueue[i] = nullptr;
        gUiActionCount = 0;
    }
    // The globals outlive a test, so a language, a ten-channel variant or a running acquisition
    // left here would leak into the next one. Windows close before the page changes, and the queue
    // is emptied last, so that anything the closing or the page switch queued goes too.
    void TearDown() override {
        CloseAllMessageWindows();
        CloseAllPopups();
        Settle();
        gAcquisitionState = kAcqIdle;
        gSavedState.Language = 0;
        gTenChannelVariant = 0u;
        ShowPage(2);
        ClearQueue();
    }
    // Called again after each change of gSetup, language or channel that the page is to pick up
    // from outside. The layout is forced at the end because the status diagram is placed from real
    // heights. The assertion returns only from this function: a test goes on after a failed Show.
    static void Show() {
        ASSERT_EQ(ShowPage(kAnalogChannelPage), S_OK);
        Dispatch();
        XamlInvalidateLayout();
        gVisualHost->UpdateLayout();
    }
    static XRPtr<IXRCustomUserControlBase> Page() {
        return ShownPageControl("Page_VoieAnalogique");
    }
    // Gives null when no page is shown. The result of FindName is not passed on, so a caller that
    // wants to tell a missing element has only the pointer to test.
    template <class T>
    static XRPtr<T> Named(const char* name) {
        XRPtr<T> element;
        if (auto page = Page()) page->FindName(name, &element);
        return element;
    }
    // The pointer returned carries no reference: the local ones end with the call, and it is the
    // page's tree that keeps the element alive. Use it before the page is shown again. A missing
    // grid or an index out of the collection gives null.
    static IXRUIElement* ChildOf(const char* grid, int index) {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> child;
        auto g = Named<IXRGrid>(grid);
        if (!g || FAILED(g->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return nullptr;
        return child.Get();
    }
    static std::u16string TextOf(const char* grid, int index) {
        IXRUIElement* element = ChildOf(grid, index);
        // Stands for a missing child or one that is not a text block, so that it cannot be taken
        // for a block that is there but empty.
        std::u16string text = u"<none>";
        if (auto* block = dynamic_cast<IXRTextBlock*>(element)) block->GetText(&text);
        return text;
    }
    // Each UTF-16 unit is cut to one char, which keeps plain letters, digits and signs but not
    // characters above 0xFF. The tests therefore look at the start, such as "A2 =", at emptiness,
    // or at whether the line changed.
    static std::string LiveLine() {
        const std::u16string wide = TextOf("grdStatusVoie", kStatusLiveValueChild);
        return std::string(wide.begin(), wide.end());
    }
    // The text of a text block, text box, check box or button (a button
    // whose content is a panel: its text block).
    static std::u16string Shown(const char* grid, int index) {
        IXRUIElement* element = ChildOf(grid, index);
        std::u16string text = u"<none>";
        if (auto* block = dynamic_cast<IXRTextBlock*>(element)) {
            block->GetText(&text);
        } else if (auto* box = dynamic_cast<IXRTextBox*>(element)) {
            box->GetText(&text);
        } else if (auto* control = dynamic_cast<IXRContentControl*>(element)) {
            XRValue content;
            if (SUCCEEDED(control->GetContent(&content))) {
                // The type tells which member of the value holds something, so it is checked
                // before the string or the object is read.
                if (content.type == XRValueType_String) {
                    text = content.string;
                } else if (auto* panel = content.type == XRValueType_Object
                                             ? dynamic_cast<IXRPanel*>(content.object.Get())
                                             : nullptr) {
                    XRPtr<IXRUIElementCollection> items;
                    XRPtr<IXRUIElement> item;
                    if (SUCCEEDED(panel->GetChildren(&items)) && SUCCEEDED(items->GetItem(1, &item)))
                        if (auto* caption = dynamic_cast<IXRTextBlock*>(item.Get())) caption->GetText(&text);
                }
                // Released only here, after the text has been copied out of the value or its
                // panel.
                FreeXRValue(&content);
            }
        }
        return text;
    }
    // A missing child counts as not visible, so a check for false also passes when the index is
    // wrong; SectionsHaveTheirChildrenInBindingOrder is what pins the indexes. This is the
    // element's own setting: a child of a collapsed grid can still read as visible.
    static bool Visible(const char* grid, int index) {
        IXRUIElement* element = ChildOf(grid, index);
        XRVisibility shown = XRVisibility_Collapsed;
        return element && SUCCEEDED(element->GetVisibility(&shown)) && shown == XRVisibility_Visible;
    }
    static bool GridVisible(const char* grid) {
        auto g = Named<IXRGrid>(grid);
        XRVisibility shown = XRVisibility_Collapsed;
        return g && SUCCEEDED(g->GetVisibility(&shown)) && shown == XRVisibility_Visible;
    }
    // A child that is missing or is no toggle button reads as unchecked.
    static bool Checked(const char* grid, int index) {
        auto* box = dynamic_cast<IXRToggleButton*>(ChildOf(grid, index));
        bool checked = false;
        if (box) box->GetIsChecked(&checked);
        return checked;
    }
    static float OpacityOf(const char* grid, int index) {
        // Outside the range of an opacity, so a missing child fails both the 1.0 and the 0.5
        // comparisons.
        float opacity = -1;
        if (IXRUIElement* element = ChildOf(grid, index)) element->GetOpacity(&opacity);
        return opacity;
    }
    // The page places the labels and threshold lines of its status diagram by their top margin, so
    // this is their vertical position. A missing child gives 0.
    static float TopMargin(const char* grid, int index) {
        auto* element = dynamic_cast<IXRFrameworkElement*>(ChildOf(grid, index));
        XRThickness margin{};
        if (element) element->GetMargin(&margin);
        return margin.top;
    }
    // Calls the click handler directly, without a touch or a hit test, so it says nothing about
    // whether a finger could reach the button. Pending work and layout are then finished, and the
    // caller can read texts, margins and the popup stack at once.
    static void Press(const char* grid, int index) {
        auto* button = dynamic_cast<IXRButtonBase*>(ChildOf(grid, index));
        ASSERT_NE(button, nullptr) << grid << " " << index;
        button->OnClick();
        Dispatch();
        Settle();
        XamlInvalidateLayout();
        gVisualHost->UpdateLayout();
    }
    // The depth is used as the index of the top slot, not as a count: with a single window open it
    // is 0, which the refusal test relies on.
    static std::string TopClass() { return SlotClass(gPopupStack, gPopupDepth); }
    // A window the page opened closes with its answer.
    static void Answer() {
        // The tests write the setup fields the window would have changed before they call Answer,
        // because the page redraws its section from the setup as the window closes. Writing them
        // afterwards would leave the old text on the page.
        ClosePopup(1);
        Dispatch();
        Settle();
    }
    // Gives -1 when the grid is not found, which no expected count can match.
    static int ChildCount(const char* grid) {
        XRPtr<IXRUIElementCollection> children;
        int count = -1;
        auto g = Named<IXRGrid>(grid);
        if (g && SUCCEEDED(g->GetChildren(&children))) children->GetCount(&count);
        return count;
    }
};

// The other tests address elements by grid and index, so this one guards their common ground: the
// number of children in each section, and a few named elements at the index their name ends in.
// The coefficient grid is itself child 3 of grdFonctionVoie.
TEST_F(AnalogChannelPage, SectionsHaveTheirChildrenInBindingOrder) {
    gSetup.ChannelType[1] = 9;  // a type without any of the four option buttons
    Show();
    ASSERT_TRUE(Page());
    EXPECT_EQ(ChildCount("grdPgVoie"), 10);
    const struct {
        const char* grid;
        int count;
    } kSections[] = {{"grdPersoVoie", 8},   {"grdTypeVoie", 10},    {"grdTypeFonction", 1},
                     {"grdCalibreVoie", 8}, {"grdSeuilVoie", 5},    {"grdFonctionVoie", 4},
                     {"grdCoefFonctionVoie", 8}, {"grdStatusVoie", 11}};
    for (const auto& s : kSections) EXPECT_EQ(ChildCount(s.grid), s.count) << s.grid;
    EXPECT_NE(dynamic_cast<IXRTextBox*>(ChildOf("grdPersoVoie", 1)), nullptr);
    EXPECT_EQ(ChildOf("grdPersoVoie", 2), Named<IXRButton>("btngrdPersoVoie_2").Get());
    EXPECT_EQ(ChildOf("grdTypeVoie", 9), Named<IXRButton>("btngrdTypeVoie_9").Get());
    EXPECT_EQ(ChildOf("grdCalibreVoie", 7), Named<IXRRepeatButton>("rbtngrdCalibreVoie_7").Get());
    EXPECT_EQ(ChildOf("grdSeuilVoie", 4), Named<IXRCheckBox>("chkSeuilVoieValidation_4").Get());
    EXPECT_EQ(ChildOf("grdFonctionVoie", 3), Named<IXRGrid>("grdCoefFonctionVoie").Get());
    EXPECT_EQ(ChildOf("grdStatusVoie", 1), Named<IXRPath>("pthgrdStatusVoie_1").Get());
    for (int i = 5; i <= 8; ++i) {
        auto* button = dynamic_cast<IXRUIElement*>(ChildOf("grdTypeVoie", i));
        ASSERT_NE(button, nullptr);
        // Starts as visible, the opposite of what is expected, so that a failed read makes the
        // check fail. The Visible helper would pass here on a missing element.
        XRVisibility shown = XRVisibility_Visible;
        button->GetVisibility(&shown);
        EXPECT_EQ(shown, XRVisibility_Collapsed) << i;
    }
}

// Text blocks are read by their text and check boxes by their content. The language is changed
// while the page is up and takes effect with the next Show. The blank that ends the S1 caption
// belongs to the expected text.
TEST_F(AnalogChannelPage, CaptionsComeFromTheLanguageShown) {
    Show();
    EXPECT_EQ(TextOf("grdCalibreVoie", 0), u"Calibre");
    EXPECT_EQ(TextOf("grdCalibreVoie", 2), u"Z\u00e9ro");
    XRValue content;
    ASSERT_EQ(Named<IXRCheckBox>("chkSeuilVoie_0")->GetContent(&content), S_OK);
    EXPECT_EQ(std::u16string(content.string), u"Trac\u00e9 seuil S1 ");
    gSavedState.Language = 1;
    Show();
    EXPECT_EQ(TextOf("grdCalibreVoie", 2), u"Center zero");
    ASSERT_EQ(Named<IXRCheckBox>("chkSeuilVoieValidation_4")->GetContent(&content), S_OK);
    EXPECT_EQ(std::u16string(content.string), u"Channel on");
}

// Law 9 is one past the highest law, 8, that CoefficientsByLaw shows. Showing the page corrects
// the setup itself, not just the text: the entry becomes 0. The 8 stored for channel 203 is left
// as it is.
TEST_F(AnalogChannelPage, AnUnknownLawBecomesNoneOnInputsOnly) {
    gSetup.function[1] = 9;
    gSetup.function[203] = 8;
    Show();
    EXPECT_EQ(gSetup.function[1], 0);
    gActiveChannel = 203;
    Show();
    EXPECT_EQ(gSetup.function[203], 8);
}

// The page holds both bargraphs and shows one of them. Both variables start as visible, so a
// failed read shows up as two visible bargraphs.
TEST_F(AnalogChannelPage, TheBargraphFollowsTheModel) {
    for (uint32_t ten : {0u, 1u}) {
        gTenChannelVariant = ten;
        Show();
        XRVisibility wide = XRVisibility_Visible, narrow = XRVisibility_Visible;
        Named<IXRUIElement>("usrBargraphVoieAnalogique")->GetVisibility(&wide);
        Named<IXRUIElement>("usrBargraph10ChannelsConfig")->GetVisibility(&narrow);
        EXPECT_EQ(wide, ten ? XRVisibility_Collapsed : XRVisibility_Visible) << ten;
        EXPECT_EQ(narrow, ten ? XRVisibility_Visible : XRVisibility_Collapsed) << ten;
    }
}

// The line is written by the timer's tick, not by Show, which is why it is empty at first. Each
// tick looks at the recorded set and the raw value again: 40000 and 20000 give different texts,
// and taking the channel out blanks the line at the next tick without a new Show.
TEST_F(AnalogChannelPage, TheLiveValueShowsOnlyWhileRecorded) {
    ChannelSetClear(&gSetup.RecordedChannels);
    ChannelSetAdd(&gSetup.RecordedChannels, 1);
    gChannelValues[1] = 40000;
    Show();
    uint32_t period = 0;
    ASSERT_TRUE(TimerSet(kTimerAnalogChannelRefresh, &period));
    EXPECT_EQ(period, kAnalogChannelRefreshMs);
    EXPECT_EQ(LiveLine(), "") << "nothing before the first tick";
    Tick(kTimerAnalogChannelRefresh);
    const std::string first = LiveLine();
    EXPECT_EQ(first.rfind("A2 =", 0), 0u) << first;
    gChannelValues[1] = 20000;
    Tick(kTimerAnalogChannelRefresh);
    EXPECT_NE(LiveLine(), first);
    EXPECT_EQ(LiveLine().rfind("A2 =", 0), 0u);
    ChannelSetRemove(&gSetup.RecordedChannels, 1);
    Tick(kTimerAnalogChannelRefresh);
    EXPECT_EQ(LiveLine(), "");
}

// For channel 204, the first function channel, being in the recorded set is not enough: the set's
// FunctionFlag must be on as well. The flag alone changes between the two ticks, so it alone
// accounts for the text appearing.
TEST_F(AnalogChannelPage, AFunctionChannelNeedsTheSetToAdmitFunctions) {
    gActiveChannel = 204;
    ChannelSetClear(&gSetup.RecordedChannels);
    ChannelSetAdd(&gSetup.RecordedChannels, 204);
    gSetup.RecordedChannels.FunctionFlag = 0;
    Show();
    Tick(kTimerAnalogChannelRefresh);
    EXPECT_EQ(LiveLine(), "");
    gSetup.RecordedChannels.FunctionFlag = 1;
    Tick(kTimerAnalogChannelRefresh);
    EXPECT_EQ(LiveLine().rfind("FA1 ", 0), 0u) << LiveLine();
}

TEST_F(AnalogChannelPage, AWindowPausesTheTimerAndItStopsOffThePage) {
    ChannelSetAdd(&gSetup.RecordedChannels, 1);
    Show();
    ASSERT_EQ(OpenWindow(10), S_OK);
    EXPECT_FALSE(TimerSet(kTimerAnalogChannelRefresh)) << "paused while the window comes up";
    Settle();
    uint32_t period = 0;
    EXPECT_TRUE(TimerSet(kTimerAnalogChannelRefresh, &period));
    EXPECT_EQ(period, kAnalogChannelRefreshMs);
    ShowPage(2);
    Dispatch();
    // Set by hand so that the timer's procedure runs with another page shown, whatever leaving the
    // page did to the timer. The check after the tick then shows that the procedure stops its own
    // timer.
    SetUiTimer(kTimerAnalogChannelRefresh, kAnalogChannelRefreshMs, PageTimerProcedure(kTimerAnalogChannelRefresh));
    Tick(kTimerAnalogChannelRefresh);
    EXPECT_FALSE(TimerSet(kTimerAnalogChannelRefresh)) << "it stops itself on another page";
    // The pointer to the page is cleared on leaving, so that code running later does not find a
    // page that is gone.
    EXPECT_EQ(gVoieAnalogiquePage, nullptr);
}

TEST_F(AnalogChannelPage, TheTypeSectionFollowsTheChannelsType) {
    // Each row gives the setup fields of one input and what the section must show for it. The
    // wires field is a code: 0, 1 and 2 read as 2, 3 and 4 wires and select pictures 1, 2 and 3. A
    // voltage with its rms field at 1 keeps the sensor button but loses the filter button. A cold
    // field of 0 means compensated.
    const struct {
        uint8_t type, rms, wires, thermocouple, cold;
        const char16_t* text;
        bool sensor, filter, reset, rpm;
        int picture;  // the input picture shown, -1 none
    } kCases[] = {
        {0, 0, 0, 0, 0, u"Tension", true, true, false, false, 0},
        {0, 1, 0, 0, 0, u"Tension", true, false, false, false, 0},
        {1, 0, 0, 0, 0, u"Courant\n(shunt 50\u03a9)", true, true, false, false, 0},
        {2, 0, 0, 0, 0, u"PT100 2 fils\n0.50 \u03a9", false, true, false, false, 1},
        {7, 0, 1, 0, 0, u"PT1000 3 fils", false, true, false, false, 2},
        {2, 0, 2, 0, 0, u"PT100 4 fils", false, true, false, false, 3},
        {3, 0, 0, 1, 0, u"Thermocouple K Compens\u00e9", false, true, false, false, 0},
        {3, 0, 0, 0, 1, u"Thermocouple J Non compens\u00e9", false, true, false, false, 0},
        {4, 0, 0, 0, 0, u"Fr\u00e9quence", false, false, false, true, -1},
        {6, 0, 0, 0, 0, u"Compteur", false, false, true, false, -1},
        {8, 0, 0, 0, 0, u"R\u00e9sistance", false, true, false, false, 1},
        {9, 0, 0, 0, 0, u"PWM", false, false, false, false, -1},
    };
    for (const auto& c : kCases) {
        gSetup.ChannelType[1] = c.type;
        gSetup.SubKind[1] = c.rms;
        gSetup.ptWires[1] = c.wires;
        // The lead resistance is held in hundredths of an ohm: 50 reads "0.50 Ω", and only the
        // two-wire PT100 row shows it. The shunt on the next line is in whole ohms, so the same 50
        // reads "50Ω".
        gSetup.ptResistance[1] = 50;
        gSetup.shunt[1] = 50;
        gSetup.thermocouple[1] = c.thermocouple;
        gSetup.compensationSF[1] = c.cold;
        Show();
        EXPECT_EQ(Shown("grdTypeVoie", 4), c.text) << int(c.type);
        EXPECT_EQ(Visible("grdTypeVoie", 5), c.sensor) << int(c.type);
        EXPECT_EQ(Visible("grdTypeVoie", 6), c.filter) << int(c.type);
        EXPECT_EQ(Visible("grdTypeVoie", 7), c.reset) << int(c.type);
        EXPECT_EQ(Visible("grdTypeVoie", 8), c.rpm) << int(c.type);
        // At most one picture may be left on. For the three-wire row, picture 2, this also checks
        // that 0, 1 and 3 are hidden; for -1 all four must be.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Visible("grdTypeVoie", i), i == c.picture) << int(c.type) << " " << i;
    }
}

TEST_F(AnalogChannelPage, ATypeChangedByItsWindowRedrawsTheSection) {
    gSetup.ChannelType[1] = 6;
    Show();
    EXPECT_TRUE(Visible("grdTypeVoie", 7));
    Press("grdTypeVoie", 4);
    ASSERT_EQ(TopClass(), "Wnd_TypeEntree");
    gSetup.ChannelType[1] = 2;  // what the window leaves
    Answer();
    EXPECT_FALSE(Visible("grdTypeVoie", 7));
    // Only the start is compared: the two-wire text goes on with the lead resistance, which this
    // test does not set.
    EXPECT_EQ(Shown("grdTypeVoie", 4).rfind(u"PT100 ", 0), 0u);
    // A conductance has no text of its own: not the previous type's.
    Press("grdTypeVoie", 4);
    gSetup.ChannelType[1] = 5;
    Answer();
    EXPECT_EQ(Shown("grdTypeVoie", 4), u"");
    for (int i = 5; i <= 8; ++i) EXPECT_FALSE(Visible("grdTypeVoie", i)) << i;
    // The same button opens another window for channel 201, so the page chooses the window by
    // channel.
    gActiveChannel = 201;
    Show();
    Press("grdTypeVoie", 4);
    EXPECT_EQ(TopClass(), "Wnd_VoiesSpeciales");
}

// The filter's setting appears twice, on its button and in the description, and the two must
// agree. With the filter off a voltage input gives its own 100 kHz bandwidth, while a PT1000
// repeats the "Sans filtre" caption. A function channel has no input to describe, so its text is
// empty.
TEST_F(AnalogChannelPage, FilterAndDescriptionShowTheCutOffSet) {
    gSetup.ChannelType[1] = 0;
    gSetup.filtreEnable[1] = 0;
    Show();
    EXPECT_EQ(Shown("grdTypeVoie", 6), u"Sans filtre");
    EXPECT_EQ(Shown("grdStatusVoie", 8), u"1 M\u03a9\nBP 100kHz\npour des calibres > 1V");
    gSetup.filtreEnable[1] = 1;
    gSetup.filter[1] = 12.5f;
    Show();
    EXPECT_EQ(Shown("grdTypeVoie", 6), u"12.50 Hz");
    EXPECT_EQ(Shown("grdStatusVoie", 8), u"1 M\u03a9\nBP 12.50 Hz");
    gSetup.ChannelType[1] = 7;
    gSetup.filtreEnable[1] = 0;
    Show();
    EXPECT_EQ(Shown("grdStatusVoie", 8), u"PT1000\nBP Sans filtre");
    gActiveChannel = 204;
    Show();
    EXPECT_EQ(Shown("grdStatusVoie", 8), u"");
}

TEST_F(AnalogChannelPage, AveragingTimeByCode) {
    // The time depends on the input as well as on the code: code 3 is 10 ms on a voltage but 20 ms
    // on a three-wire PT100. Code 7 has no time, so the caption stands alone. Channel 199 still
    // has the button and channel 200 does not, which marks the edge between the two.
    const struct {
        int channel;
        uint8_t type, wires, code;
        const char16_t* text;
    } kCases[] = {{1, 0, 0, 3, u"Tps. Moyennage\n       10 ms"},
                  {1, 2, 1, 3, u"Tps. Moyennage\n       20 ms"},
                  {1, 7, 0, 6, u"Tps. Moyennage\n       100 ms"},
                  {1, 0, 0, 7, u"Tps. Moyennage"},
                  {199, 0, 0, 0, u"Tps. Moyennage\n       1 ms"}};
    for (const auto& c : kCases) {
        gActiveChannel = static_cast<uint8_t>(c.channel);
        gSetup.ChannelType[c.channel] = c.type;
        gSetup.ptWires[c.channel] = c.wires;
        gSetup.SamplingPeriodCode[c.channel] = c.code;
        Show();
        EXPECT_TRUE(Visible("grdTypeVoie", 9));
        EXPECT_EQ(Shown("grdTypeVoie", 9), c.text) << int(c.code);
    }
    gActiveChannel = 200;
    Show();
    EXPECT_FALSE(Visible("grdTypeVoie", 9));
}

TEST_F(AnalogChannelPage, HeaderRangeAndThresholdsFromTheSetup) {
    // The name field has a fixed length of 27 bytes and no terminator of its own, so the whole
    // field is filled. The blanks that pad it must not reach the text box, which shows only
    // "Pompe".
    std::memcpy(gSetup.ChannelName[1], "Pompe                      ", kChannelNameLength);
    gSetup.thickness[1] = 3;
    gSetup.range[1] = 20;
    gSetup.zeroPosition[1] = 0;
    gSetup.positionEcran[1] = -100;
    gSetup.Thresholds[1] = {4, -2};
    gSetup.ThresholdEnables[1] = {1, 0};
    ChannelSetClear(&gSetup.RecordedChannels);
    ChannelSetAdd(&gSetup.RecordedChannels, 1);
    Show();
    EXPECT_EQ(Shown("grdPersoVoie", 0), u"A2");
    EXPECT_EQ(Shown("grdPersoVoie", 1), u"Pompe");
    EXPECT_EQ(Shown("grdPersoVoie", 4), u"Epaisseur 3");
    EXPECT_EQ(Shown("grdCalibreVoie", 4), u"Position -100%");
    // Only the digits are looked for, so the test does not depend on how the value is formatted or
    // which unit follows it.
    EXPECT_NE(Shown("grdCalibreVoie", 1).find(u"20"), std::u16string::npos) << Shown("grdCalibreVoie", 1).size();
    EXPECT_NE(Shown("grdSeuilVoie", 1).find(u"4"), std::u16string::npos);
    EXPECT_NE(Shown("grdSeuilVoie", 3).find(u"-2"), std::u16string::npos);
    EXPECT_TRUE(Checked("grdSeuilVoie", 0));
    EXPECT_FALSE(Checked("grdSeuilVoie", 2));
    // A threshold's value button is dimmed to half while its line is off, and the line in the
    // status diagram (children 5 and 6) is hidden with it. Here S1 is on and S2 off.
    EXPECT_FLOAT_EQ(OpacityOf("grdSeuilVoie", 1), 1.0f);
    EXPECT_FLOAT_EQ(OpacityOf("grdSeuilVoie", 3), 0.5f);
    EXPECT_TRUE(Checked("grdSeuilVoie", 4));
    EXPECT_TRUE(Visible("grdStatusVoie", 5));
    EXPECT_FALSE(Visible("grdStatusVoie", 6));
    EXPECT_EQ(Shown("grdFonctionVoie", 1), u"Sans");
}

// The zero label moves with the screen position: at 100 its margin is -h, at -100 it is +h. The
// label at the end it reaches is hidden, so child 2 goes at the top and child 4 at the bottom.
TEST_F(AnalogChannelPage, TheStatusDiagramPlacesItsLabelsAndWarns) {
    gSetup.range[1] = 10;
    gSetup.zeroPosition[1] = 0;
    gSetup.positionEcran[1] = 100;
    Show();
    // The expected margins are worked out from the height the layout gave the line, so they hold
    // whatever size the page's markup gives it. The height exists only because Show forces a
    // layout.
    float h = 0;
    ASSERT_EQ(Named<IXRPath>("pthgrdStatusVoie_1")->GetActualHeight(&h), S_OK);
    ASSERT_GT(h, 0) << "the size handler draws once the line has its height";
    EXPECT_FLOAT_EQ(TopMargin("grdStatusVoie", 3), -h);
    EXPECT_FALSE(Visible("grdStatusVoie", 2));
    EXPECT_TRUE(Visible("grdStatusVoie", 4));
    EXPECT_EQ(Shown("grdStatusVoie", 3).rfind(u"\u25ba 0", 0), 0u);
    gSetup.positionEcran[1] = -100;
    Show();
    EXPECT_FLOAT_EQ(TopMargin("grdStatusVoie", 3), h);
    EXPECT_TRUE(Visible("grdStatusVoie", 2));
    EXPECT_FALSE(Visible("grdStatusVoie", 4));
    EXPECT_NE(Shown("grdStatusVoie", 2).find(u"10"), std::u16string::npos);

    // Threshold 1 above the top (10): a warning only while its line is shown.
    gSetup.positionEcran[1] = 0;
    gSetup.Thresholds[1] = {12, 0};
    gSetup.ThresholdEnables[1] = {0, 0};
    Show();
    EXPECT_FALSE(Visible("grdStatusVoie", 9));
    EXPECT_EQ(Shown("grdStatusVoie", 10), u"");
    gSetup.ThresholdEnables[1] = {1, 0};
    Show();
    EXPECT_TRUE(Visible("grdStatusVoie", 9));
    EXPECT_EQ(Shown("grdStatusVoie", 10), u"Le seuil S1 est en dehors de la zone d'acquisition\n");
    EXPECT_FLOAT_EQ(TopMargin("grdStatusVoie", 5), 5.0f) << "raised to 5 above the top";
    // With a range of 10 and position 0, a threshold v would stand at 10 + h * (5 - v) / 10. For
    // 12 that is 10 - 0.7h and for -30 it is 10 + 3.5h, both outside the panel, so the lines are
    // held at 5 and at h + 12. The warning now names both thresholds in one sentence.
    gSetup.Thresholds[1] = {12, -30};
    gSetup.ThresholdEnables[1] = {1, 1};
    Show();
    EXPECT_EQ(Shown("grdStatusVoie", 10), u"Les seuils S1 et S2 sont en dehors de la zone d'acquisition\n");
    EXPECT_FLOAT_EQ(TopMargin("grdStatusVoie", 6), h + 12) << "lowered to h + 12 below the bottom";
    // Inside the range the line follows the value without being held: 2.5 is a quarter of the span
    // below the top value 5, so the margin is 10 + h / 4.
    gSetup.Thresholds[1] = {2.5f, 0};
    gSetup.ThresholdEnables[1] = {1, 0};
    Show();
    EXPECT_FLOAT_EQ(TopMargin("grdStatusVoie", 5), 10 + h * (5 - 2.5f) / 10);
    // A span of 0 divides nowhere: the lines stay inside the panel.
    gSetup.range[1] = 0;
    gSetup.ThresholdEnables[1] = {1, 1};
    Show();
    // Both comparisons are false for a value that is not a number, so this also catches a division
    // by the zero span that reaches the margin.
    for (int line : {5, 6}) {
        EXPECT_GE(TopMargin("grdStatusVoie", line), 5.0f);
        EXPECT_LE(TopMargin("grdStatusVoie", line), h + 12);
    }
}

// Four different coefficients are set so that a value shown in the wrong place is noticed. Law 0
// has no coefficients and hides the whole grid.
TEST_F(AnalogChannelPage, CoefficientsByLaw) {
    gSetup.coeffFoncA[1] = 1.5f;
    gSetup.coeffFoncB[1] = 2;
    gSetup.coeffFoncC[1] = 3;
    gSetup.coeffFoncD[1] = 4;
    gSetup.function[1] = 0;
    Show();
    EXPECT_FALSE(GridVisible("grdCoefFonctionVoie"));
    const struct {
        uint8_t law;
        int pairs;
        const char16_t* button;
    } kLaws[] = {{1, 4, u"Changement\nd'unit\u00e9"}, {2, 2, u"aX + b"},       {3, 2, u"a|X| + b"},
                 {4, 3, u"aX\u00b2 + b X + c"},      {5, 2, u"a ln(|X|) + b"}, {6, 4, u"a \u221a(d|X|+c) + b"},
                 {7, 3, u"a Exp(cX) + b"},           {8, 2, u"a(1/X) + b"}};
    for (const auto& l : kLaws) {
        gSetup.function[1] = l.law;
        Show();
        EXPECT_EQ(Shown("grdFonctionVoie", 1), l.button) << int(l.law);
        EXPECT_TRUE(GridVisible("grdCoefFonctionVoie"));
        // Caption and value alternate, so pair k is children 2k and 2k + 1. For law 4, with three
        // pairs, children 0 to 5 are shown and 6 and 7 are hidden.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Visible("grdCoefFonctionVoie", 2 * k), k < l.pairs) << int(l.law) << " " << k;
            EXPECT_EQ(Visible("grdCoefFonctionVoie", 2 * k + 1), k < l.pairs) << int(l.law) << " " << k;
        }
        // Law 1 is entered as two points, X1, X2, Y1 and Y2, and its fields do not follow the
        // order of the coefficients: they read b, a, c, d, here 2, 1.5, 3 and 4. The other laws
        // start with a and then b.
        if (l.law == 1) {
            EXPECT_EQ(Shown("grdCoefFonctionVoie", 0), u"Coeff  X1 :");
            EXPECT_EQ(Shown("grdCoefFonctionVoie", 1), u"2.000");  // X1 is b
            EXPECT_EQ(Shown("grdCoefFonctionVoie", 3), u"1.500");  // X2 is a
            EXPECT_EQ(Shown("grdCoefFonctionVoie", 4), u"Coeff  Y1 :");
            EXPECT_EQ(Shown("grdCoefFonctionVoie", 5), u"3.000");
            EXPECT_EQ(Shown("grdCoefFonctionVoie", 7), u"4.000");
        } else {
            EXPECT_EQ(Shown("grdCoefFonctionVoie", 0), u"Coeff  a :");
            EXPECT_EQ(Shown("grdCoefFonctionVoie", 1), u"1.500");
            EXPECT_EQ(Shown("grdCoefFonctionVoie", 3), u"2.000");
        }
    }
}

// The operands and the operator are stored by function number, channel - 204, but the coefficients
// by channel, hence index 0 beside index 204. A constant of 0 is left out of the formula, while a
// factor of 1 is still written.
TEST_F(AnalogChannelPage, AFunctionChannelShowsItsFormula) {
    gActiveChannel = 204;
    gSetup.func_chX[0] = 0;
    gSetup.func_chY[0] = 1;
    gSetup.func_operation[0] = 0;
    gSetup.coeffFoncA[204] = 0.5f;
    gSetup.coeffFoncB[204] = 0;
    gSetup.coeffFoncC[204] = 0.5f;
    Show();
    EXPECT_FALSE(GridVisible("grdTypeVoie"));
    EXPECT_FALSE(GridVisible("grdFonctionVoie"));
    EXPECT_TRUE(GridVisible("grdTypeFonction"));
    EXPECT_EQ(Shown("grdTypeFonction", 0), u"0.5*Voie A1 + 0.5*Voie A2");
    EXPECT_EQ(Shown("grdPersoVoie", 0), u"FA1");
    gSetup.coeffFoncA[204] = 2;
    gSetup.coeffFoncB[204] = 10;
    gSetup.coeffFoncC[204] = 1;
    gSetup.func_chY[0] = 22;
    gSetup.func_operation[0] = 2;
    // The formula is asked for directly, so the setup counts without a new Show. Operator 2 is
    // written "x" and channel 22 reads B3.
    EXPECT_EQ(AnalogFunctionFormula(204), u"2*Voie A1 x 1*Voie B3 + 10");
    gSetup.func_operation[0] = 9;  // out of the operators' table
    gSetup.func_chX[0] = 250;
    // An operator or a channel that cannot be named becomes "?" and the rest of the formula still
    // stands. Below 204 the function returns an empty text.
    EXPECT_EQ(AnalogFunctionFormula(204), u"2*Voie ? ? 1*Voie B3 + 10");
    EXPECT_EQ(AnalogFunctionFormula(3), u"");
}

// Thickness runs from 1 to 8 and position from -100 to 100, and a step beyond either end leaves
// the value alone.
TEST_F(AnalogChannelPage, ThicknessAndPositionStepsStopAtTheirLimits) {
    const struct {
        const char* grid;
        int button, before, after;
        bool thickness;
    } kSteps[] = {{"grdPersoVoie", 7, 8, 8, true},  {"grdPersoVoie", 6, 1, 1, true},
                  {"grdPersoVoie", 7, 3, 4, true},  {"grdCalibreVoie", 7, 100, 100, false},
                  {"grdCalibreVoie", 6, -100, -100, false}, {"grdCalibreVoie", 7, 0, 1, false}};
    for (const auto& s : kSteps) {
        // Without this the two actions of the previous case would still be waiting, and a press
        // that queued nothing would pass the count.
        ClearQueue();
        if (s.thickness)
            gSetup.thickness[1] = static_cast<uint8_t>(s.before);
        else
            gSetup.positionEcran[1] = static_cast<int8_t>(s.before);
        Show();
        Press(s.grid, s.button);
        EXPECT_EQ(s.thickness ? int(gSetup.thickness[1]) : int(gSetup.positionEcran[1]), s.after) << s.before;
        EXPECT_EQ(gUiActionCount.load(), 2) << "commit and apply, also at a limit";
        Press(s.grid, s.button);
        EXPECT_EQ(gUiActionCount.load(), 2) << "not queued twice while waiting";
    }
    // The last case started at 0 and its button was pressed twice, once for each check of the
    // count, hence 2.
    EXPECT_EQ(Shown("grdCalibreVoie", 4), u"Position 2%");
    gSetup.thickness[1] = 3;
    Show();
    Press("grdPersoVoie", 7);
    EXPECT_EQ(Shown("grdPersoVoie", 4), u"Epaisseur 4");
}

TEST_F(AnalogChannelPage, TheResetButtonRestartsTheCounters) {
    gActiveChannel = 201;
    gSetup.ChannelType[201] = 6;
    // Each total gets its own non-zero value. One press with channel 201 active must clear all of
    // them, not just the total of the channel shown.
    for (int i = 0; i < kSpecialInputs; ++i) gCounterTotal[i] = 1000u + i;
    Show();
    ASSERT_TRUE(Visible("grdTypeVoie", 7));
    Press("grdTypeVoie", 7);
    for (int i = 0; i < kSpecialInputs; ++i) EXPECT_EQ(gCounterTotal[i], 0u) << i;
}

// Each part opens a window from its button, writes what that window would leave in the setup, and
// closes it. It then checks that the section was redrawn without a new Show. The parts share one
// page and one setup, so their order matters.
TEST_F(AnalogChannelPage, TheWindowsItOpensCloseIntoTheirSections) {
    gSetup.ChannelType[1] = 0;
    gSetup.SubKind[1] = 0;
    gSetup.filtreEnable[1] = 0;
    gSetup.function[1] = 0;
    Show();
    Press("grdTypeVoie", 6);
    ASSERT_EQ(TopClass(), PopupClassName(22));
    gSetup.filtreEnable[1] = 1;  // what the window leaves
    gSetup.filter[1] = 100;
    Answer();
    EXPECT_EQ(Shown("grdTypeVoie", 6), u"100.00 Hz");
    EXPECT_EQ(Shown("grdStatusVoie", 8), u"1 M\u03a9\nBP 100.00 Hz");

    Press("grdTypeVoie", 9);
    ASSERT_EQ(TopClass(), PopupClassName(68));
    // The window is told through this global which channel it works on.
    EXPECT_EQ(gSamplingDialogChannel, 1);
    gSetup.SamplingPeriodCode[1] = 4;
    Answer();
    EXPECT_EQ(Shown("grdTypeVoie", 9), u"Tps. Moyennage\n       20 ms");

    Press("grdFonctionVoie", 1);
    ASSERT_EQ(TopClass(), PopupClassName(23));
    gSetup.function[1] = 3;
    Answer();
    EXPECT_EQ(Shown("grdFonctionVoie", 1), u"a|X| + b");
    EXPECT_TRUE(GridVisible("grdCoefFonctionVoie"));

    // The windows answered so far may have queued actions of their own; the count below is to hold
    // only what the sensor window's answer adds.
    ClearQueue();
    Press("grdTypeVoie", 5);
    ASSERT_EQ(TopClass(), PopupClassName(27));
    Answer();
    EXPECT_EQ(gUiActionCount.load(), 1) << "the sensor's settings are applied";

    Press("grdFonctionVoie", 2);
    EXPECT_EQ(TopClass(), PopupClassName(60));
    CloseAllPopups();
    Settle();
    // The same button leads to popup 60 or, on the ten-channel variant, to popup 70. The variant
    // stays on for the rest of this test and is reset by TearDown.
    gTenChannelVariant = 1u;
    Show();
    Press("grdFonctionVoie", 2);
    EXPECT_EQ(TopClass(), PopupClassName(70));
    CloseAllPopups();
    Settle();

    Press("grdCalibreVoie", 5);
    ASSERT_EQ(TopClass(), "Wnd_PositionVoie");
    // Here the window does its own work: its button is clicked instead of the setup being written
    // by the test, and the position and its caption must both follow.
    XRPtr<IXRButton> top;
    ASSERT_EQ(GetChildButton(WindowGrid("grdPosition"), 2, std::addressof(top)), S_OK);
    top->OnClick();
    Dispatch();
    Settle();
    EXPECT_EQ(gSetup.positionEcran[1], 100);
    EXPECT_EQ(Shown("grdCalibreVoie", 4), u"Position 100%");

    gActiveChannel = 204;
    gSetup.func_chX[0] = 0;
    gSetup.func_chY[0] = 1;
    gSetup.func_operation[0] = 0;
    gSetup.coeffFoncA[204] = 1;
    gSetup.coeffFoncB[204] = 0;
    gSetup.coeffFoncC[204] = 1;
    Show();
    Press("grdTypeFonction", 0);
    ASSERT_EQ(TopClass(), PopupClassName(30));
    gSetup.func_operation[0] = 1;
    Answer();
    EXPECT_EQ(Shown("grdTypeFonction", 0), u"1*Voie A1 - 1*Voie A2");
}

// Turning hertz into revolutions per minute is law 2, aX + b, with a = 60 and b = 0. The values
// given in the channel's unit are multiplied as well: range 100 to 6000, zero 50 to 3000, S2 20 to
// 1200. The screen position is a percentage and stays at -100.
TEST_F(AnalogChannelPage, TheRpmButtonTurnsHertzIntoRevolutionsAndBack) {
    gActiveChannel = 0;
    gSetup.ChannelType[0] = 4;
    gSetup.range[0] = 100;
    gSetup.zeroPosition[0] = 50;
    gSetup.positionEcran[0] = -100;
    gSetup.Thresholds[0] = {10, 20};
    Show();
    ASSERT_TRUE(Visible("grdTypeVoie", 8));
    Press("grdTypeVoie", 8);
    EXPECT_EQ(gSetup.function[0], 2);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncA[0], 60);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncB[0], 0);
    EXPECT_FLOAT_EQ(gSetup.range[0], 6000);
    EXPECT_FLOAT_EQ(gSetup.zeroPosition[0], 3000);
    EXPECT_FLOAT_EQ(gSetup.Thresholds[0].S2, 1200);
    EXPECT_EQ(gSetup.positionEcran[0], -100);
    EXPECT_EQ(gSetup.formatISO[0], 2);
    EXPECT_STREQ(gSetup.UnitText[0], "tr/min");
    EXPECT_EQ(Shown("grdFonctionVoie", 1), u"aX + b");
    EXPECT_EQ(gUiActionCount.load(), 2);
    // The second press is the way back: the law returns to 0 and the scaled values are divided
    // again, 6000 to 100 and S1 600 to 10.
    Press("grdTypeVoie", 8);
    EXPECT_EQ(gSetup.function[0], 0);
    EXPECT_FLOAT_EQ(gSetup.range[0], 100);
    EXPECT_FLOAT_EQ(gSetup.Thresholds[0].S1, 10);
    EXPECT_EQ(gSetup.formatISO[0], 0);
    EXPECT_STREQ(gSetup.UnitText[0], "tr/min") << "the unit text stays";
    EXPECT_EQ(Shown("grdFonctionVoie", 1), u"Sans");
}

// Each value button opens the same keypad, set up through gNumericEntry, so the test checks the
// title and allowed keys first and then where the number is stored.
TEST_F(AnalogChannelPage, KeypadsOpenWithTitleSignAndKeysAndStore) {
    gSetup.ChannelType[1] = 3;
    gSetup.zeroPosition[1] = -2.5f;
    Show();
    Press("grdCalibreVoie", 1);
    ASSERT_EQ(TopClass(), "Wnd_Num");
    EXPECT_STREQ(gNumericEntry.title, "Calibre Voie A2");
    EXPECT_EQ(gNumericEntry.noSign, 1);
    EXPECT_EQ(gNumericEntry.noPrefix, 1) << "a thermocouple's range has no prefix keys";
    KeypadEnter("20");
    EXPECT_FLOAT_EQ(gSetup.range[1], 20);
    EXPECT_NE(Shown("grdCalibreVoie", 1).find(u"20"), std::u16string::npos);
    Press("grdCalibreVoie", 3);
    // The keypad's title is narrow text with one byte for the accented letter, unlike the UTF-16
    // captions of the page.
    EXPECT_STREQ(gNumericEntry.title, "Z\xe9ro Voie A2");
    // A negative value is handed over in two parts, the sign as text and the magnitude as a
    // positive number: -2.5 becomes "-" and 2.5.
    EXPECT_STREQ(gNumericEntry.sign, "-");
    EXPECT_DOUBLE_EQ(gNumericEntry.value, 2.5);
    KeypadEnter("4", false);
    EXPECT_FLOAT_EQ(gSetup.zeroPosition[1], -2.5f) << "cancelled";
    // Kept to prove that entering S2 leaves S1 alone, since both thresholds of a channel sit side
    // by side in the setup.
    const float s1 = gSetup.Thresholds[1].S1;
    Press("grdSeuilVoie", 3);
    EXPECT_STREQ(gNumericEntry.title, "Seuil S2 Voie A2");
    KeypadEnter("7");
    EXPECT_FLOAT_EQ(gSetup.Thresholds[1].S2, 7);
    EXPECT_FLOAT_EQ(gSetup.Thresholds[1].S1, s1) << "only the threshold its button chose";
    Press("grdSeuilVoie", 1);
    EXPECT_STREQ(gNumericEntry.title, "Seuil S1 Voie A2");
    KeypadEnter("3");
    EXPECT_FLOAT_EQ(gSetup.Thresholds[1].S1, 3);
    gActiveChannel = 0;
    gSetup.ChannelType[0] = 4;
    Show();
    Press("grdCalibreVoie", 1);
    EXPECT_EQ(gNumericEntry.noPrefix, 0);
    EXPECT_EQ(gNumericEntry.noSubUnits, 1) << "a frequency on A1: no milli or micro keys";
}

TEST_F(AnalogChannelPage, NameColourLinesAndRecording) {
    ChannelSetClear(&gSetup.RecordedChannels);
    gChannelValues[1] = 40000;  // within the range: "="
    Show();
    Press("grdPersoVoie", 2);
    ASSERT_EQ(TopClass(), "Wnd_Texte");
    EXPECT_EQ(std::u16string(gTextKeypadPrompt), u"Nom Voie A2");
    TextEnter(u"Pompe");
    // The whole field is compared, 5 letters and 22 zero bytes, so letters left over from a longer
    // name would be noticed.
    EXPECT_EQ(std::string(gSetup.ChannelName[1], kChannelNameLength), std::string("Pompe") + std::string(22, '\0'));
    EXPECT_EQ(Shown("grdPersoVoie", 1), u"Pompe");

    Press("grdPersoVoie", 3);
    ASSERT_EQ(TopClass(), "Wnd_Couleur");
    EXPECT_EQ(gColourChoice, ColourToOpaqueArgb(gSetup.color[1]));
    // The window works in ARGB, with red in the third byte, while the setup keeps red in the
    // lowest. The value must be converted both ways: on opening into gColourChoice, and on closing
    // back into the setup.
    gColourChoice = 0xFFFF0000u;  // red, as the window answers it
    Answer();
    EXPECT_EQ(gSetup.color[1], 0x000000FFu) << "red in the low byte of the setup's word";
    // The brush shared by the channel's drawings must take the new colour too, not only the setup.
    XRColor brush = 0;
    gChannelBrushes[1]->GetColor(&brush);
    EXPECT_EQ(brush, 0xFFFF0000u);

    // One press changes four things: the setup's switch, the box, the opacity of the value button
    // and the line in the diagram. The second press checks that the switch goes back.
    Press("grdSeuilVoie", 2);
    EXPECT_EQ(gSetup.ThresholdEnables[1].S2Enable, 1);
    EXPECT_TRUE(Checked("grdSeuilVoie", 2));
    EXPECT_FLOAT_EQ(OpacityOf("grdSeuilVoie", 3), 1.0f);
    EXPECT_TRUE(Visible("grdStatusVoie", 6));
    Press("grdSeuilVoie", 2);
    EXPECT_EQ(gSetup.ThresholdEnables[1].S2Enable, 0);

    Press("grdSeuilVoie", 4);
    EXPECT_TRUE(ChannelSetHas(gSetup.RecordedChannels, 1));
    EXPECT_TRUE(Checked("grdSeuilVoie", 4));
    Tick(kTimerAnalogChannelRefresh);
    EXPECT_EQ(LiveLine().rfind("A2 =", 0), 0u);
    Press("grdSeuilVoie", 4);
    EXPECT_FALSE(ChannelSetHas(gSetup.RecordedChannels, 1));
    Tick(kTimerAnalogChannelRefresh);
    EXPECT_EQ(LiveLine(), "");
}

TEST_F(AnalogChannelPage, WhileAnAcquisitionRunsSettingsAreRefusedButTheHeaderWorks) {
    gSetup.ChannelType[1] = 0;
    gSetup.thickness[1] = 3;
    Show();
    // Set after Show, so the page is built while idle and the refusal is decided at the moment of
    // the press.
    gAcquisitionState = kAcqRunning;
    // A copy of the whole record, so that a refused press that changes any field is caught, not
    // only the field its button belongs to.
    const SetupRecord before = gSetup;
    const struct {
        const char* grid;
        int child;
    } kRefused[] = {{"grdTypeVoie", 4}, {"grdTypeVoie", 6}, {"grdCalibreVoie", 1}, {"grdCalibreVoie", 3},
                    {"grdSeuilVoie", 1}, {"grdSeuilVoie", 4}, {"grdFonctionVoie", 1}, {"grdFonctionVoie", 2}};
    for (const auto& r : kRefused) {
        Press(r.grid, r.child);
        EXPECT_EQ(TopClass(), "Wnd_Erreur") << r.grid << " " << r.child;
        EXPECT_EQ(gPopupDepth, 0) << "nothing opened under the message";
        // The message is closed after each press; otherwise the next press would find the old
        // message on top and pass without a refusal of its own.
        CloseAllPopups();
        CloseAllMessageWindows();
        Settle();
    }
    EXPECT_EQ(std::memcmp(&before, &gSetup, sizeof gSetup), 0);
    // The record box must agree with the unchanged setup after the refused press.
    EXPECT_FALSE(Checked("grdSeuilVoie", 4));
    // From here on come the controls that stay usable during an acquisition: thickness, threshold
    // lines, colour and name.
    Press("grdPersoVoie", 7);
    EXPECT_EQ(gSetup.thickness[1], 4);
    const uint8_t line = gSetup.ThresholdEnables[1].S1Enable;
    Press("grdSeuilVoie", 0);
    EXPECT_NE(gSetup.ThresholdEnables[1].S1Enable, line) << "the line boxes are not refused";
    Press("grdPersoVoie", 3);
    EXPECT_EQ(TopClass(), "Wnd_Couleur");
    CloseAllPopups();
    Settle();
    Press("grdPersoVoie", 2);
    EXPECT_EQ(TopClass(), "Wnd_Texte");
}

TEST_F(AnalogChannelPage, TheLiveValueStaysStillUnderAWindow) {
    ChannelSetClear(&gSetup.RecordedChannels);
    ChannelSetAdd(&gSetup.RecordedChannels, 1);
    gChannelValues[1] = 40000;
    Show();
    Tick(kTimerAnalogChannelRefresh);
    const std::string before = LiveLine();
    ASSERT_NE(before, "");
    ASSERT_EQ(OpenWindow(10), S_OK);
    Settle();
    gChannelValues[1] = 20000;
    // The timer's procedure is called directly, so the result depends on the procedure alone and
    // not on whether the timer is set at that moment. With a window open it must leave the text as
    // it was; the same call after closing shows the new value.
    OnAnalogChannelRefreshTimer(nullptr, kTimerAnalogChannelRefresh);
    EXPECT_EQ(LiveLine(), before);
    CloseAllPopups();
    Settle();
    OnAnalogChannelRefreshTimer(nullptr, kTimerAnalogChannelRefresh);
    EXPECT_NE(LiveLine(), before);
}

// Channels 204 and 243 are the two ends of the function channels, k = 0 and k = 39. Their settings
// share the per-channel arrays only where those are long enough, so a change must be checked
// against fewer fields than an input's.
TEST_F(AnalogChannelPage, AFunctionChannelsChangeValidatesOnlyItsOwnFields) {
    for (int channel : {204, 243}) {
        const int k = channel - 204;
        // Bytes that an input channel's validation of entry 204 + k would
        // reach past the 204-entry arrays: each one it would change.
        gSetup.SubKind[k] = 4;                 // read as the channel's type
        gSetup.VerticalSensitivity[k] = 5;     // cleared as the measure mode
        gSetup.ChannelSpareSwitch[k] = 9;      // reset as the averaging code
        gActiveChannel = static_cast<uint8_t>(channel);
        Show();
        // Copied after Show, so that anything showing the page corrects is already in it. The one
        // difference allowed after the press is then the S1 switch.
        SetupRecord expected = gSetup;
        expected.ThresholdEnables[channel].S1Enable = expected.ThresholdEnables[channel].S1Enable == 1 ? 0 : 1;
        Press("grdSeuilVoie", 0);
        // The input arrays end at 204 entries: nothing past them is written.
        EXPECT_EQ(std::memcmp(&expected, &gSetup, sizeof gSetup), 0) << channel;
        ClearQueue();
    }
}

// One missing name must make OnLoaded report failure without stopping the rest of the work. The
// test renames an element in a copy of the real markup, loads that copy, and checks that the
// sections are filled and another button still works.
TEST_F(AnalogChannelPage, AMissingElementFailsTheBindingAndTheRestIsHooked) {
    // The page's markup less the name of its keyboard button, from a
    // resource module of its own.
    const UserControlClass* type = FindUserControlClass("Page_VoieAnalogique");
    ASSERT_NE(type, nullptr);
    const XamlResourceEntry* original = FindXamlResource(kXamlMarkupType, type->resourceId);
    ASSERT_NE(original, nullptr);
    std::string text, error;
    ASSERT_TRUE(UnpackXamlResource(original->data, original->size, &text, &error)) << error;
    const std::string name = "x:Name=\"btngrdPersoVoie_2\"";
    ASSERT_NE(text.find(name), std::string::npos);
    text.replace(text.find(name), name.size(), "x:Name=\"btnRenamed\"");
    // Static, like the entry below, because the application is given their addresses and lives
    // longer than this test.
    static std::vector<uint8_t> packed;
    packed = PackXamlResource(text);
    static XamlResourceEntry entry;
    entry = {kXamlMarkupType, type->resourceId, type->name, packed.data(), packed.size()};
    // The address of the entry serves as the module's handle, a value that belongs to no other
    // object while the entry exists.
    const uintptr_t module = reinterpret_cast<uintptr_t>(&entry);
    XRPtr<IXRApplication> application;
    ASSERT_EQ(GetXamlApplication(&application), S_OK);
    application->AddResourceModule(module, &entry, 1);
    XRPtr<IXRCustomUserControlBase> control(new IXRCustomUserControlBase(type->name));
    XRPtr<CustomUserControl> page;
    // Attach takes over the reference that comes with the new page without adding one.
    page.Attach(MakePageVoieAnalogique(*type));
    ASSERT_TRUE(page);
    page->AddRef();
    XRXamlSource source;
    MakeXamlSourceRecord(&source, module, type->resourceId);
    // The page gets its control before the markup is loaded into it, and OnLoaded comes last
    // because it looks the named elements up.
    ASSERT_EQ(page->AttachControlBase(control.Get()), S_OK);
    ASSERT_EQ(application->LoadXamlSourceIntoControl(&source, control.Get()), S_OK);
    gSetup.thickness[1] = 3;
    EXPECT_EQ(page->OnLoaded(control.Get()), E_FAIL);
    XRPtr<IXRGrid> header;
    // This page was not put up by ShowPage, so Named and Press do not reach it: its elements are
    // fetched from the control itself.
    ASSERT_EQ(control->FindName("grdPersoVoie", &header), S_OK);
    XRPtr<IXRUIElementCollection> children;
    XRPtr<IXRUIElement> caption, up;
    header->GetChildren(&children);
    children->GetItem(4, &caption);
    children->GetItem(7, &up);
    std::u16string shown;
    dynamic_cast<IXRTextBlock*>(caption.Get())->GetText(&shown);
    EXPECT_EQ(shown, u"Epaisseur 3") << "the sections are shown";
    dynamic_cast<IXRButtonBase*>(up.Get())->OnClick();
    EXPECT_EQ(gSetup.thickness[1], 4) << "the other buttons are hooked";
    dynamic_cast<IXRTextBlock*>(caption.Get())->GetText(&shown);
    EXPECT_EQ(shown, u"Epaisseur 4");
    // The page was loaded by hand, so its refresh timer is stopped by hand too and cannot run into
    // the next test.
    KillUiTimer(kTimerAnalogChannelRefresh);
}

// Channel 244 is one past the last function channel, 243. The page falls back to showing A1, but
// only for itself: gActiveChannel keeps 244. A press and a tick are added because they use the
// channel index as well.
TEST_F(AnalogChannelPage, TheLogicWordAsActiveChannelReadsNoArrayPastItsEnd) {
    gActiveChannel = 244;
    Show();
    EXPECT_EQ(Shown("grdPersoVoie", 0), u"A1");
    Press("grdPersoVoie", 7);
    Tick(kTimerAnalogChannelRefresh);
    EXPECT_EQ(gActiveChannel, 244) << "the page leaves the opener's channel";
}

// Shows 11 cases in each of 6 languages and fails if the description of the element tree marks
// anything as clipped. Long numbers such as -12345.5 are chosen to make the texts wide.
TEST_F(AnalogChannelPage, FitsInEveryLanguage) {
    // Each type with its widest texts, and a function channel.
    const struct {
        int channel;
        uint8_t type, wires, cold, filter, law;
    } kCases[] = {{1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 1, 1}, {1, 2, 0, 0, 0, 6}, {1, 3, 0, 1, 1, 4},
                  {1, 4, 0, 0, 0, 2}, {1, 6, 0, 0, 0, 0}, {1, 7, 1, 0, 1, 7}, {1, 8, 0, 0, 1, 8},
                  {1, 9, 0, 0, 0, 5}, {200, 4, 0, 0, 0, 0}, {204, 0, 0, 0, 0, 0}};
    gSetup.func_chX[0] = 199;
    gSetup.func_chY[0] = 203;
    gSetup.func_operation[0] = 3;
    gSetup.coeffFoncA[204] = -12.125f;
    gSetup.coeffFoncB[204] = -1000.5f;
    gSetup.coeffFoncC[204] = 0.333f;
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        for (size_t k = 0; k < sizeof kCases / sizeof kCases[0]; ++k) {
            const auto& c = kCases[k];
            gActiveChannel = static_cast<uint8_t>(c.channel);
            // The input arrays have 204 entries, so a function channel must not be written into
            // them. The thresholds and the colour below exist for function channels too.
            if (c.channel < 204) {
                gSetup.ChannelType[c.channel] = c.type;
                gSetup.ptWires[c.channel] = c.wires;
                gSetup.compensationSF[c.channel] = c.cold;
                gSetup.filtreEnable[c.channel] = c.filter;
                gSetup.filter[c.channel] = 1000.5f;
                gSetup.function[c.channel] = c.law;
                gSetup.shunt[c.channel] = 0.125f;
                gSetup.SamplingPeriodCode[c.channel] = 6;
            }
            gSetup.Thresholds[c.channel] = {-12345.5f, 12345.5f};
            gSetup.ThresholdEnables[c.channel] = {1, 1};
            gSetup.color[c.channel] = 0x0000FFu;  // red, which the headless palette would leave black
            // The shared brushes hold their own colours, so a new value in the setup reaches them
            // only through this call, which must come before the page is shown.
            UpdateSharedBrushColours();
            Show();
            const std::string tree = DescribeElementTree(Named<IXRGrid>("grdPgVoie").Get());
            EXPECT_EQ(tree.find(" clipped"), std::string::npos) << int(language) << " case " << k << "\n" << tree;
            UpdateSharedBrushColours();
            // Leaves one picture for each language and case, such as analog_channel_page_0_3 for
            // language 0 and the thermocouple.
            WriteScreen("analog_channel_page_" + std::to_string(language) + "_" + std::to_string(k));
        }
    }
}

}  // namespace
