// The pop-up stack through sequences of events, each ending in the state
// the stack, its backdrops, the page timers and the two flags must be in;
// the factory's ids; the message windows.
#include <string>
#include <vector>

#include "shell_fixture.h"
#include "ui/shell/message_services.h"

namespace {

using PopupStack = ShellFixture;

// The steps a sequence is made of: requests to open or close, and single ticks of the two
// transition timers. With the ticks as separate events, a sequence can stop halfway through a fade
// or put another request in the middle of it. RunEvent carries them out one by one, and the test
// looks at the state only after the last.
enum class Event { Open10, Open33, OpenTick, CloseTick, Close, CloseQuiet, Pop, CloseAll };

// Results are dropped on purpose: some sequences contain a request that is refused, and what
// counts is the state afterwards.
void RunEvent(Event event) {
    switch (event) {
    case Event::Open10: OpenWindow(10); break;
    case Event::Open33: OpenWindow(33); break;
    case Event::OpenTick: HostFireTimer(gMainWindow, kTimerPopupOpen); break;
    case Event::CloseTick: HostFireTimer(gMainWindow, kTimerPopupClose); break;
    case Event::Close: ClosePopup(1); break;
    // With 0 the window goes through the same closing ticks as with 1, but without telling its
    // opener.
    case Event::CloseQuiet: ClosePopup(0); break;
    case Event::Pop: PopPopup(); break;
    case Event::CloseAll: CloseAllPopups(); break;
    }
}

// One row of the table and the state its events must end in. gridChildren is 1 for the page plus 2
// for each window, so two open windows make 5.
struct Sequence {
    const char* what;
    std::vector<Event> events;
    int depth;
    int slots;             // windows on the stack
    int gridChildren;      // page + backdrop and window pairs
    float topBackdrop;     // of slot depth, -1 without one
    bool ftTimerRunning;   // the F(t) page's timer 10
    uint32_t ftPeriod;     // its period when running
    uint8_t opening;
    uint8_t closing;
};

using E = Event;
// An opening takes two ticks: the first shows the window and its backdrop, the second clears
// gPopupOpening and resumes the page timers. A close mirrors it: the first tick hides the window,
// the second removes it and resumes. Take the close during a close: window 33 is fading out above
// window 10 when the second request comes, so 33 goes at once and 10 starts to close, which leaves
// one slot, three children and the closing flag set.
const Sequence kSequences[] = {
    {"pushed: hidden, page timers paused", {E::Open10}, 0, 1, 3, 0.0f, false, 0, 1, 0},
    {"first tick shows it", {E::Open10, E::OpenTick}, 0, 1, 3, 0.5f, false, 0, 1, 0},
    {"second tick settles it, the chart timer back at 30 ms", {E::Open10, E::OpenTick, E::OpenTick}, 0, 1, 3, 0.5f,
     true, 30, 0, 0},
    {"closing pauses again", {E::Open10, E::OpenTick, E::OpenTick, E::Close}, 0, 1, 3, 0.5f, false, 0, 0, 1},
    {"first close tick hides it", {E::Open10, E::OpenTick, E::OpenTick, E::Close, E::CloseTick}, 0, 1, 3, 0.0f,
     false, 0, 0, 1},
    {"second close tick removes it and resumes",
     {E::Open10, E::OpenTick, E::OpenTick, E::Close, E::CloseTick, E::CloseTick}, 0, 0, 1, -1, true, 30, 0, 0},
    {"a close during the opening finishes it, resumes, then closes",
     {E::Open10, E::OpenTick, E::Close, E::CloseTick, E::CloseTick}, 0, 0, 1, -1, true, 30, 0, 0},
    {"a close before the first tick as well", {E::Open10, E::Close, E::CloseTick, E::CloseTick}, 0, 0, 1, -1, true,
     30, 0, 0},
    {"a second window stacks above", {E::Open10, E::OpenTick, E::OpenTick, E::Open33, E::OpenTick, E::OpenTick}, 1, 2,
     5, 0.5f, true, 30, 0, 0},
    {"a request during an opening opens nothing", {E::Open10, E::Open33}, 0, 1, 3, 0.0f, false, 0, 1, 0},
    {"a close while a close runs takes the first at once",
     {E::Open10, E::OpenTick, E::OpenTick, E::Open33, E::OpenTick, E::OpenTick, E::Close, E::CloseTick, E::Close},
     0, 1, 3, 0.5f, false, 0, 0, 1},
    {"pop removes at once", {E::Open10, E::OpenTick, E::OpenTick, E::Pop}, 0, 0, 1, -1, true, 30, 0, 0},
    {"close without completion", {E::Open10, E::OpenTick, E::OpenTick, E::CloseQuiet, E::CloseTick, E::CloseTick}, 0,
     0, 1, -1, true, 30, 0, 0},
    {"close all", {E::Open10, E::OpenTick, E::OpenTick, E::Open33, E::OpenTick, E::CloseAll}, 0, 0, 1, -1, true, 30, 1,
     0},
    {"a window opened over one fading out and popped: both go",
     {E::Open10, E::OpenTick, E::OpenTick, E::Close, E::Open33, E::Pop, E::OpenTick}, 0, 0, 1, -1, true, 30, 0, 0},
    {"a window opened over one fading out and closed: both go",
     {E::Open10, E::OpenTick, E::OpenTick, E::Close, E::Open33, E::OpenTick, E::OpenTick, E::Close, E::CloseTick,
      E::CloseTick},
     0, 0, 1, -1, true, 30, 0, 0},
    {"close all during a close ends the close", {E::Open10, E::OpenTick, E::OpenTick, E::Close, E::CloseAll}, 0, 0, 1,
     -1, true, 30, 0, 0},
};

TEST_F(PopupStack, SequencesEndInTheirState) {
    for (const Sequence& s : kSequences) {
        // Run by hand for each row, since the framework calls it only once per test and the
        // windows of one row would otherwise still stand in the next.
        SetUp();
        ASSERT_EQ(ShowPage(10), S_OK);
        // Armed at 55 ms while a resume arms it at 30, so the period shows that the timer was
        // really stopped and started again.
        ASSERT_TRUE(SetUiTimer(kTimerFtRefresh, 55, PageTimerProcedure(kTimerFtRefresh)));
        for (Event event : s.events) RunEvent(event);
        EXPECT_EQ(gPopupDepth, s.depth) << s.what;
        EXPECT_EQ(FilledSlots(), s.slots) << s.what;
        EXPECT_EQ(RootChildCount(), s.gridChildren) << s.what;
        EXPECT_FLOAT_EQ(BackdropOpacity(gPopupDepth), s.topBackdrop) << s.what;
        uint32_t period = 0;
        EXPECT_EQ(TimerSet(kTimerFtRefresh, &period), s.ftTimerRunning) << s.what;
        if (s.ftTimerRunning) {
            EXPECT_EQ(period, s.ftPeriod) << s.what;
        }
        EXPECT_EQ(gPopupOpening, s.opening) << s.what;
        EXPECT_EQ(gPopupClosing, s.closing) << s.what;
    }
}

// The window is on the stack from the start but fully transparent until the first tick. In the
// root grid the backdrop comes right after the page and the window after its backdrop, so the
// backdrop covers the page and lies under the window.
TEST_F(PopupStack, TheWindowsFadeInAndTheBackdropIsAFullScreenRectangle) {
    ASSERT_EQ(OpenWindow(10), S_OK);
    EXPECT_FLOAT_EQ(SlotOpacity(0), 0.0f);
    Tick(kTimerPopupOpen);
    EXPECT_FLOAT_EQ(SlotOpacity(0), 1.0f);
    float width = 0, height = 0;
    gPopupBackdrops[0]->GetWidth(&width);
    gPopupBackdrops[0]->GetHeight(&height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(RootChildClass(1), "Rectangle");
    EXPECT_EQ(RootChildClass(2), "Wnd_Num");
}

TEST_F(PopupStack, ANinthWindowIsRefusedAndTheEighthStaysOnTop) {
    for (int i = 0; i < kPopupSlots; ++i) {
        ASSERT_EQ(OpenWindow(i % 2 ? 33 : 10), S_OK) << i;
        // Each opening has to finish first, because a request made during one opens nothing.
        Settle();
    }
    ASSERT_EQ(gPopupDepth, 7);
    // Holding the reference keeps the eighth window alive, so the pointer comparison below is
    // meaningful.
    XRPtr<IXRCustomUserControl> eighth = gPopupStack[7];
    EXPECT_EQ(OpenWindow(10), E_FAIL);
    EXPECT_EQ(gPopupStack[7].Get(), eighth.Get());
    EXPECT_EQ(gPopupOpening, 0) << "the refused request does not block the next one";
    // The page and eight pairs make 17: the refused window left neither itself nor a backdrop
    // behind.
    EXPECT_EQ(RootChildCount(), 1 + 2 * kPopupSlots);
    ClosePopup(1);
    Settle();
    EXPECT_EQ(OpenWindow(10), S_OK);
    Settle();
    EXPECT_EQ(gPopupDepth, 7);
}

// What the callers of the message windows leave for them.
void LeaveMessageTexts(const char16_t* text) {
    // Fills every message buffer, so a caller need not know which window reads which. At most 16
    // characters are copied while the terminator goes at the text's own length, so the text may
    // have no more than 16; "Batterie faible" has 15.
    for (char16_t* buffer : {gAttentionText, gErrorText, gInfoText, gProgressText}) {
        std::u16string(text).copy(buffer, 16);
        buffer[std::u16string(text).size()] = 0;
    }
}

TEST_F(PopupStack, FactoryIdsAndTheirRefusals) {
    for (int32_t id : {0, 31, 57, 73, -5}) {
        EXPECT_EQ(OpenWindow(id), E_FAIL) << id;
        EXPECT_EQ(gPopupOpening, 0) << "a failed request leaves no opening behind: " << id;
        EXPECT_FALSE(gPopupStack[0]) << id;
    }
    for (int32_t id = 1; id <= kLastPopupId; ++id) {
        // The two ids inside the range that have no window; they were refused above.
        if (id == 31 || id == 57) continue;
        // A fresh stack for each id, as the ninth window would otherwise be refused for want of a
        // slot.
        SetUp();
        // Ids 7, 16, 17 and 50 are refused while their texts are empty.
        LeaveMessageTexts(u"Message");
        ASSERT_EQ(OpenWindow(id), S_OK) << id;
        EXPECT_EQ(SlotClass(gPopupStack, 0), PopupClassName(id)) << id;
    }
    EXPECT_STREQ(PopupClassName(25), "Wnd_ValidationVoie");
    EXPECT_STREQ(PopupClassName(1), "Wnd_ValidationVoie");
    EXPECT_STREQ(PopupClassName(72), "Wnd_ValidationVoieCustom10Channels");
}

TEST_F(PopupStack, CompletionCallsTheOpenerTwiceOnCloseAndNeverOnPop) {
    std::vector<bool> seen;
    // Attaches to the window on top, so it has to be called after OpenWindow and again for each
    // new window.
    auto hook = [&seen] {
        XRPtr<IXRCustomUserControlBase> window;
        gPopupStack[gPopupDepth]->GetRuntimeControl(&window);
        window->AddIsEnabledChangedEventHandler(
            [&seen](IXRDependencyObject*, XRBoolChangedEventArgs* args) {
                seen.push_back(args->newValue);
                // Fails on the first call, the disabling, to show that a handler's error does not
                // hold back the second call.
                return args->newValue ? S_OK : E_FAIL;
            },
            nullptr);
    };
    ASSERT_EQ(OpenWindow(10), S_OK);
    hook();
    Settle();
    ClosePopup(1);
    // Compared before Settle: both calls come from within ClosePopup, not from the ticks that
    // follow.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    Settle();
    seen.clear();
    ASSERT_EQ(OpenWindow(10), S_OK);
    hook();
    Settle();
    PopPopup();
    EXPECT_TRUE(seen.empty());
}

TEST_F(PopupStack, ClosingAWindowNoLongerOnTopMovesTheOnesAboveDown) {
    ASSERT_EQ(OpenWindow(10), S_OK);
    Settle();
    ClosePopup(1);
    // Another window comes while the first one closes.
    ASSERT_EQ(OpenWindow(33), S_OK);
    Tick(kTimerPopupOpen);
    Tick(kTimerPopupOpen);
    Settle();
    EXPECT_EQ(gPopupDepth, 0);
    EXPECT_EQ(SlotClass(gPopupStack, 0), "Wnd_ConfEcran");
    EXPECT_EQ(RootChildCount(), 3);
}

TEST_F(PopupStack, AMessageWindowWithNothingToSayIsNotOpened) {
    LeaveMessageTexts(u"");
    const int children = RootChildCount();
    for (int32_t id : {7, 16, 17, 50}) {
        EXPECT_EQ(OpenWindow(id), E_FAIL) << id;
        EXPECT_EQ(gPopupOpening, 0) << id;
        EXPECT_FALSE(gPopupStack[0]) << id;
    }
    // OpenMessageWindow refuses with 1, which the SUCCEEDED macro counts as success; a caller has
    // to compare with S_OK to notice it.
    for (int32_t id : {7, 16}) EXPECT_EQ(OpenMessageWindow(id), 1) << id;
    EXPECT_FALSE(gMessageStack[0]);
    EXPECT_EQ(RootChildCount(), children) << "no backdrop nor window left behind";
    // The window with a text still opens, and another window is not held up.
    LeaveMessageTexts(u"Batterie faible");
    EXPECT_EQ(OpenMessageWindow(16), S_OK);
    EXPECT_EQ(SlotClass(gMessageStack, 0), "Wnd_Erreur");
    EXPECT_EQ(OpenWindow(10), S_OK);
}

TEST_F(PopupStack, MessageWindowsStandAboveAndGoWhenAPopupOpens) {
    LeaveMessageTexts(u"Message");
    ASSERT_EQ(OpenWindow(10), S_OK);
    Settle();
    ASSERT_EQ(OpenMessageWindow(16), S_OK);
    EXPECT_EQ(SlotClass(gMessageStack, 0), "Wnd_Erreur");
    // Index 4 because the page is 0, the pop-up's backdrop and window are 1 and 2, and the message
    // window's own backdrop is 3.
    EXPECT_EQ(RootChildClass(4), "Wnd_Erreur");
    ASSERT_EQ(OpenMessageWindow(7), S_OK);
    EXPECT_EQ(gMessageDepth, 1);
    EXPECT_EQ(OpenMessageWindow(3), 1);
    EXPECT_FALSE(TimerSet(kTimerPopupOpen)) << "no transition for message windows";
    // Opening a pop-up first clears the message stack. Both message windows go with their
    // backdrops, which leaves the page and two pop-up pairs, 5 children.
    ASSERT_EQ(OpenWindow(33), S_OK);
    EXPECT_FALSE(gMessageStack[0]);
    EXPECT_EQ(gMessageDepth, 0);
    EXPECT_EQ(RootChildCount(), 5);
}

// A resume does not ask whether the timer's page is still current; the timer procedure does so at
// its next tick and stops itself. Setting gCurrentPageId by hand produces that state without a
// whole page switch.
TEST_F(PopupStack, ATimerResumedAfterItsPageWentStopsItselfAtItsNextTick) {
    ASSERT_EQ(ShowPage(10), S_OK);
    ASSERT_TRUE(SetUiTimer(kTimerFtRefresh, 55, PageTimerProcedure(kTimerFtRefresh)));
    ASSERT_EQ(OpenWindow(10), S_OK);  // pauses it
    EXPECT_FALSE(TimerSet(kTimerFtRefresh));
    gCurrentPageId = 2;  // as the switch does first
    CloseAllPopups();    // the removal resumes it
    ASSERT_TRUE(TimerSet(kTimerFtRefresh));
    Tick(kTimerFtRefresh);
    EXPECT_FALSE(TimerSet(kTimerFtRefresh));
}

TEST_F(PopupStack, NestedPausesKeepTheFlagsAndOneResumeRearmsOnce) {
    SetUiTimer(2, 500, PageTimerProcedure(2));
    PausePageTimers();
    // The second pause finds the timer already stopped and must not take that for "was not
    // running", or the flag would be lost and the timer never resumed.
    PausePageTimers();
    EXPECT_EQ(gPausedPageTimers[0], 1);
    ResumePageTimers();
    EXPECT_TRUE(TimerSet(2));
    EXPECT_EQ(gPausedPageTimers[0], 0);
    // Stopped by hand, so that the second resume would show if it armed the timer again.
    KillUiTimer(2);
    ResumePageTimers();
    EXPECT_FALSE(TimerSet(2)) << "a resume without a pause re-arms nothing";
}

}  // namespace
