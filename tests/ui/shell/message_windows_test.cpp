// The question, error, information and progress windows on the headless
// application: their texts, buttons, timers and the stack each closes.
#include <string>

#include <memory>

#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "texts/text_tables.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/message_windows.h"

namespace {

// Drives the question, error, information and progress windows the way their callers do: a test
// fills the global text buffers and flags, opens a window by id, lays the frame out, then reads
// the window's children by index or fires its timer by hand. The same windows can stand on the
// pop-up stack or on the message stack, and several tests put one on each to see which stack a
// close acts on. The globals outlive a test, so SetUp and TearDown put back those that would leak
// into the next one.
class MessageWindows : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        gAttentionCountdown = 0;
        // The tests expect 1 or 0 as answers, so a 7 still there means that no answer was written.
        gAttentionResult = 7;
        gInfoHasButton = 0;
        gSavedState.Language = 0;
        Layout();
    }
    void TearDown() override {
        CloseAllMessageWindows();
        CloseAllPopups();
        gSavedState.Language = 0;
    }

    // The frame's layout: the windows fill themselves when first laid out.
    // Opens pop-up id with its text through the entry point's buffer.
    static XRPtr<IXRCustomUserControlBase> Open(int32_t id) {
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this helper
        // must return one.
        EXPECT_EQ(OpenWindow(id), S_OK) << id;
        Settle();
        Layout();
        return Runtime(gPopupStack[gPopupDepth]);
    }
    // An empty slot gives a null element, and Grid passes that on as a null grid, so a window that
    // failed to open shows up as failed expectations further on.
    static XRPtr<IXRCustomUserControlBase> Runtime(const XRPtr<IXRCustomUserControl>& window) {
        XRPtr<IXRCustomUserControlBase> element;
        if (window) window->GetRuntimeControl(&element);
        return element;
    }
    static XRPtr<IXRGrid> Grid(const XRPtr<IXRCustomUserControlBase>& window, const char* name) {
        XRPtr<IXRGrid> grid;
        if (window) window->FindName(name, &grid);
        return grid;
    }
    static std::u16string ChildText(const XRPtr<IXRGrid>& grid, int index) {
        XRPtr<IXRTextBlock> block;
        std::u16string text;
        if (SUCCEEDED(GetChildTextBlock(grid, index, std::addressof(block)))) block->GetText(&text);
        return text;
    }
    // Starts from Collapsed, so a missing grid or child reads as hidden too. Only the child's own
    // visibility is asked, not that of its parents.
    static bool ChildShown(const XRPtr<IXRGrid>& grid, int index) {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> child;
        XRVisibility visibility = XRVisibility_Collapsed;
        if (grid && SUCCEEDED(grid->GetChildren(&children)) && SUCCEEDED(children->GetItem(index, &child)))
            child->GetVisibility(&visibility);
        return visibility == XRVisibility_Visible;
    }
    // Calls the button's handler directly, with no pointer position or hit test, so it also
    // reaches a collapsed button. A failed ASSERT leaves this helper only; the calling test goes
    // on.
    static void Click(const XRPtr<IXRGrid>& grid, int index) {
        XRPtr<IXRButton> button;
        ASSERT_EQ(GetChildButton(grid, index, std::addressof(button)), S_OK) << index;
        button->OnClick();
    }
    // Counts the window's completions: disabled, then enabled again.
    static int gCompletions;
    // A completed close disables the window and then enables it; counting only the change to
    // enabled makes one close count as 1. The handler captures nothing, which is why the counter
    // is static. Attach it after opening and before the close under test.
    static void CountCompletions(const XRPtr<IXRCustomUserControlBase>& window) {
        gCompletions = 0;
        ASSERT_TRUE(window);
        window->AddIsEnabledChangedEventHandler([](IXRDependencyObject*, XRBoolChangedEventArgs* args) {
            if (args && args->newValue) ++gCompletions;
            return S_OK;
        });
    }
    static IXRUIElement* RootElement() { return gVisualHost->Root(); }
    // An error on the message stack, as the low-battery warning puts it.
    static void ShowMessage(const std::u16string& text) {
        // copy writes no terminator, so the next line adds it at text.size(); the text therefore
        // has to be shorter than kErrorTextLength.
        text.copy(gErrorText, kErrorTextLength - 1);
        gErrorText[text.size()] = 0;
        ASSERT_EQ(OpenMessageWindow(16), S_OK);
        Layout();
    }
    // Builds the expected French text, which goes with language 0 from SetUp. The plural stays for
    // every number: with 1 left it still ends in "dans 1 secondes".
    static std::u16string Countdown(const std::u16string& text, int left) {
        const std::string n = std::to_string(left);
        return text + u" \nFermeture de cette fenêtre dans " + std::u16string(n.begin(), n.end()) + u" secondes";
    }
};
int MessageWindows::gCompletions = 0;

// The text starts at 10 and tick n shows 10 - n, so the tenth tick shows 0 with the window still
// open. Only the eleventh closes it.
TEST_F(MessageWindows, TheUnansweredQuestionCountsDownAndClosesAtTheEleventhTickAnsweredNo) {
    // \xEA is the single-byte ê, so comparing with the UTF-16 literal below checks the conversion
    // as well.
    AnsiToWide(gAttentionText, kAttentionTextLength, "Voulez vous arr\xEAter ?");
    gAttentionCountdown = 1;
    auto window = Open(7);
    CountCompletions(window);
    const XRPtr<IXRGrid> grid = Grid(window, "grdAttention");
    EXPECT_EQ(ChildText(grid, 0), Countdown(u"Voulez vous arrêter ?", 10));
    uint32_t period = 0;
    ASSERT_TRUE(TimerSet(kTimerAttentionCountdown, &period));
    EXPECT_EQ(period, 1000u);
    for (int tick = 1; tick <= 10; ++tick) {
        Tick(kTimerAttentionCountdown);
        EXPECT_EQ(ChildText(grid, 0), Countdown(u"Voulez vous arrêter ?", 10 - tick)) << tick;
    }
    EXPECT_TRUE(TimerSet(kTimerAttentionCountdown)) << "still open after ten ticks";
    EXPECT_EQ(gCompletions, 0);
    Tick(kTimerAttentionCountdown);
    EXPECT_FALSE(TimerSet(kTimerAttentionCountdown));
    EXPECT_EQ(gAttentionResult, 0);
    EXPECT_EQ(gAttentionCountdown, 0);
    EXPECT_EQ(gCompletions, 1) << "the opener hears of the answer";
    // The answer and the completion come with the tick itself; the slot is checked only after the
    // closing transition has run.
    Settle();
    EXPECT_FALSE(gPopupStack[0]);
}

TEST_F(MessageWindows, EachButtonAnswersAndStopsTheCountdown) {
    struct Case {
        int child;
        uint8_t result;
    };
    // Child 2 is expected to answer 1 and child 3 to answer 0.
    for (const Case& c : {Case{2, 1}, Case{3, 0}}) {
        // Set again in each round, because the answer clears the countdown flag and overwrites the
        // result of the round before.
        gAttentionCountdown = 1;
        gAttentionResult = 7;
        std::u16string(u"Question").copy(gAttentionText, 8);
        gAttentionText[8] = 0;
        auto window = Open(7);
        CountCompletions(window);
        // One tick first, so the click interrupts a countdown that is already under way.
        Tick(kTimerAttentionCountdown);
        Click(Grid(window, "grdAttention"), c.child);
        EXPECT_EQ(gAttentionResult, c.result) << c.child;
        EXPECT_FALSE(TimerSet(kTimerAttentionCountdown)) << c.child;
        EXPECT_EQ(gAttentionCountdown, 0);
        EXPECT_EQ(gCompletions, 1);
        Settle();
        EXPECT_FALSE(gPopupStack[0]) << c.child;
    }
}

// SetUp left gAttentionCountdown at 0, so child 0 must hold the bare question without the closing
// line, and no timer may run.
TEST_F(MessageWindows, AQuestionWithoutCountdownShowsItsTextAloneAndWaits) {
    ShowAttentionMessage("Effacer la m\xE9moire ?");
    Settle();
    Layout();
    auto window = Runtime(gPopupStack[0]);
    EXPECT_EQ(ChildText(Grid(window, "grdAttention"), 0), u"Effacer la mémoire ?");
    EXPECT_FALSE(TimerSet(kTimerAttentionCountdown));
    ASSERT_TRUE(gPopupStack[0]);
}

// The question lies on the pop-up stack with an error above it on the message stack. When its
// countdown runs out it must leave its own stack; closing whatever is topmost would take the error
// away instead.
TEST_F(MessageWindows, AQuestionUnderAMessageWindowClosesItselfAndLeavesTheMessageAlone) {
    AnsiToWide(gAttentionText, kAttentionTextLength, "Voulez vous arr\xEAter ?");
    gAttentionCountdown = 1;
    auto question = Open(7);
    CountCompletions(question);
    ShowMessage(u"Batterie faible");  // the message stack's error window, above it
    ASSERT_EQ(SlotClass(gMessageStack, 0), "Wnd_Erreur");
    // Eleven ticks, since ten leave the question open at 0.
    for (int tick = 0; tick < 11; ++tick) Tick(kTimerAttentionCountdown);
    EXPECT_EQ(gCompletions, 1) << "the question's own opener hears of it";
    Settle();
    EXPECT_FALSE(gPopupStack[0]) << "the question closed as the pop-up it is";
    EXPECT_EQ(SlotClass(gMessageStack, 0), "Wnd_Erreur") << "the message stays";
}

// The reverse arrangement: the error is the pop-up and the question stands above it on the message
// stack. The click goes to the error's grid, taken before the question opened.
TEST_F(MessageWindows, AnErrorPopupUnderAMessageWindowClosesAsAPopup) {
    ShowErrorMessage("Vitesse trop rapide");
    Settle();
    Layout();
    auto error = Runtime(gPopupStack[0]);
    gAttentionCountdown = 0;
    AnsiToWide(gAttentionText, kAttentionTextLength, "Effacer la m\xE9moire ?");
    ASSERT_EQ(OpenMessageWindow(7), S_OK);
    Layout();
    Click(Grid(error, "grdErreur"), 2);
    Settle();
    EXPECT_FALSE(gPopupStack[0]);
    EXPECT_EQ(SlotClass(gMessageStack, 0), "Wnd_Attention");
}

TEST_F(MessageWindows, TheErrorWindowShowsItsFirst199CharactersAndEmptiesItsTextOnClose) {
    std::u16string text(kErrorTextLength, u'e');
    // Every place of the buffer is filled, so the window cannot rely on finding an end in it; the
    // text it shows must be 199 characters long.
    text.copy(gErrorText, kErrorTextLength);  // no terminator: the window cuts it
    auto window = Open(16);
    const XRPtr<IXRGrid> grid = Grid(window, "grdErreur");
    EXPECT_EQ(ChildText(grid, 0), std::u16string(199, u'e'));
    Click(grid, 2);
    // Checked before Settle: the click itself empties the text, not the end of the fade.
    EXPECT_EQ(gErrorText[0], 0);
    Settle();
    EXPECT_FALSE(gPopupStack[0]);
}

TEST_F(MessageWindows, TheErrorWindowOnTheMessageStackLeavesIt) {
    ShowMessage(u"Batterie faible");
    auto window = Runtime(gMessageStack[0]);
    const XRPtr<IXRGrid> grid = Grid(window, "grdErreur");
    EXPECT_EQ(ChildText(grid, 0).substr(0, 8), u"Batterie");
    Click(grid, 2);
    // No Settle before this check, because a window on the message stack leaves at once, without
    // the closing transition of a pop-up.
    EXPECT_FALSE(gMessageStack[0]);
}

TEST_F(MessageWindows, TheInformationWindowHasItsButtonOnlyWhenAskedFor) {
    for (uint8_t withButton : {0, 1}) {
        std::u16string text(kInfoTextLength, u'i');
        text.copy(gInfoText, kInfoTextLength);
        gInfoHasButton = withButton;
        auto window = Open(17);
        const XRPtr<IXRGrid> grid = Grid(window, "grdInfo");
        EXPECT_EQ(ChildText(grid, 0), std::u16string(1023, u'i'));
        EXPECT_EQ(ChildShown(grid, 2), withButton == 1);
        // Opening uses the flag up, so a caller has to set it again for each window that needs the
        // button.
        EXPECT_EQ(gInfoHasButton, 0) << "asked for one window";
        // Child 2 exists in both rounds, or Click would fail; without the flag it is only
        // collapsed, and its click must then leave the window open.
        Click(grid, 2);
        Settle();
        EXPECT_EQ(static_cast<bool>(gPopupStack[0]), withButton == 0) << "without a button a click does nothing";
        // The round without a button leaves its window on the stack, so it is removed here before
        // the next one opens.
        CloseAllPopups();
    }
}

// The progress window polls this byte through ReadProgress. Being volatile, it is loaded anew on
// each call.
volatile uint8_t gProgress = 0;
uint8_t ReadProgress() { return gProgress; }
int gAborts = 0;
void CountAbort() { ++gAborts; }

// The bar depends on the value at opening: 0 and 100 show it, 101 and 255 hide it. The button
// depends only on whether an abort function is given, so the four cases cover each combination of
// the two.
TEST_F(MessageWindows, TheProgressWindowShowsItsBarAndButtonAsItsCallerAsks) {
    struct Case {
        uint8_t progress;
        void (*abort)();
        bool bar, button;
    };
    for (const Case& c : {Case{0, CountAbort, true, true}, Case{100, nullptr, true, false},
                          Case{101, CountAbort, false, true}, Case{255, nullptr, false, false}}) {
        gProgress = c.progress;
        ASSERT_EQ(ShowProgressWindow("Sauvegarde", ReadProgress, c.abort), S_OK);
        Settle();
        Layout();
        const XRPtr<IXRGrid> grid = Grid(Runtime(gPopupStack[0]), "grdAbort");
        EXPECT_EQ(ChildText(grid, 0), u"Sauvegarde");
        EXPECT_EQ(ChildShown(grid, 1), c.bar) << int(c.progress);
        EXPECT_EQ(ChildShown(grid, 2), c.button) << int(c.progress);
        CloseAllPopups();
    }
}

TEST_F(MessageWindows, TheBarFollowsTheByteEvery33MsUntilTheWindowIsRemoved) {
    gProgress = 0;
    gAborts = 0;
    ASSERT_EQ(ShowProgressWindow("Copie", ReadProgress, CountAbort), S_OK);
    Settle();
    Layout();
    auto window = Runtime(gPopupStack[0]);
    const XRPtr<IXRGrid> grid = Grid(window, "grdAbort");
    uint32_t period = 0;
    ASSERT_TRUE(TimerSet(kTimerProgress, &period));
    EXPECT_EQ(period, 33u);
    XRPtr<IXRUIElementCollection> children;
    XRPtr<IXRUIElement> child;
    grid->GetChildren(&children);
    children->GetItem(1, &child);
    auto* bar = dynamic_cast<IXRRangeBase*>(child.Get());
    ASSERT_NE(bar, nullptr);
    for (uint8_t percent : {uint8_t{25}, uint8_t{80}}) {
        gProgress = percent;
        Tick(kTimerProgress);
        // -1 is outside the values tested, so a GetValue that writes nothing cannot pass for 25 or
        // 80.
        float value = -1;
        bar->GetValue(&value);
        EXPECT_EQ(value, percent);
    }
    Click(grid, 2);
    EXPECT_EQ(gAborts, 1);
    Settle();
    // The test lets go of its own references before looking at what the removal left behind. bar
    // is a raw pointer to the same element as child and must not be used after this.
    window = nullptr;
    child = nullptr;
    children = nullptr;
    EXPECT_FALSE(gPopupStack[0]);
    EXPECT_EQ(gProgressValue, nullptr) << "a later tick finds nothing";
    EXPECT_EQ(gProgressAbort, nullptr);
    EXPECT_EQ(gProgressWindow, nullptr);
    EXPECT_FALSE(TimerSet(kTimerProgress));
}

// Here ClosePopup ends the window rather than its own button. The reader pointer and the timer
// must go all the same, or a later tick would call back into a caller that has finished.
TEST_F(MessageWindows, ClosedFromOutsideTheProgressWindowForgetsTheCallersByte) {
    gProgress = 10;
    ASSERT_EQ(ShowProgressWindow("Copie", ReadProgress, nullptr), S_OK);
    Settle();
    Layout();
    ClosePopup(0);
    Settle();
    EXPECT_EQ(gProgressValue, nullptr);
    EXPECT_FALSE(TimerSet(kTimerProgress));
}

// Searches a dump of the element tree for the word "clipped" and prints the whole tree on failure.
// The countdown is on for the question, so its text is measured together with the closing line.
TEST_F(MessageWindows, EveryWindowFitsItsTextsInEachLanguage) {
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        gAttentionCountdown = 1;
        AnsiToWide(gAttentionText, kAttentionTextLength, Tr(kTxtVoulezVousArreterLEnregistreur));
        Open(7);
        std::string tree = DescribeElementTree(RootElement());
        EXPECT_EQ(tree.find(" clipped "), std::string::npos) << int(language) << "\n" << tree;
        CloseAllPopups();
        // Makes sure the countdown of one language is not still running in the next round.
        KillUiTimer(kTimerAttentionCountdown);
        for (int id : {16, 17, 50}) {
            // All three texts are written again for each window: the error window empties its own
            // on close, and a window with an empty text is refused.
            AnsiToWide(gErrorText, kErrorTextLength, Tr(kTxtBatterieFaible));
            AnsiToWide(gInfoText, kInfoTextLength, Tr(kTxtBatterieFaible));
            AnsiToWide(gProgressText, kProgressTextLength, Tr(kTxtVoulezVousArreterLEnregistreur));
            // Set inside the loop because the information window clears it on opening; the button
            // then takes part in the layout.
            gInfoHasButton = 1;
            Open(id);
            tree = DescribeElementTree(RootElement());
            EXPECT_EQ(tree.find(" clipped "), std::string::npos) << int(language) << " " << id << "\n" << tree;
            CloseAllPopups();
        }
    }
}

}  // namespace
