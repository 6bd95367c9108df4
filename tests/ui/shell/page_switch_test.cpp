// Page switching: every page id shows its class alone in the root grid,
// a bad id changes nothing.
#include "shell_fixture.h"

namespace {

using PageSwitch = ShellFixture;

// One row of the page table: the id given to ShowPage and the class then expected as the only
// child of the root grid.
struct PageCase {
    int32_t id;
    const char* className;
};

// Ids 8 and 17 are left out, since they do not follow the one id, one class rule and have tests of
// their own. The pages are shown one after another without a reset, so a count of 1 also proves
// that each switch removed the page before.
TEST_F(PageSwitch, EveryIdShowsItsClassAloneInTheRootGrid) {
    const PageCase cases[] = {
        {1, "Page_Garde"},   {2, "Page_Home"},         {3, "Page_Config"},        {4, "Page_Trigger"},
        {5, "Page_VoieLogique"}, {6, "Page_Voie"},     {7, "Page_Fonction"},      {9, "Page_XY"},
        {10, "Page_Ft"},     {11, "Page_DMM580"},      {12, "Page_Ajustage"},     {13, "Page_VisualisationEPA"},
        {14, "Page_VoieAnalogique"}, {15, "Page_TriggerEPA"}, {16, "Page_AnalyseReseau"}, {18, "Page_Damier"},
    };
    for (const PageCase& c : cases) {
        ASSERT_EQ(ShowPage(c.id), S_OK) << c.id;
        EXPECT_EQ(gCurrentPageId, c.id);
        EXPECT_EQ(RootChildCount(), 1) << c.id;
        EXPECT_EQ(RootChildClass(0), c.className) << c.id;
        EXPECT_EQ(gApp->pageReady, 1);
    }
}

TEST_F(PageSwitch, AnIdOutsideOneToEighteenChangesNothing) {
    ASSERT_EQ(ShowPage(10), S_OK);
    ASSERT_TRUE(SetUiTimer(kTimerFtRefresh, 55, PageTimerProcedure(kTimerFtRefresh)));
    ASSERT_EQ(OpenWindow(10), S_OK);
    // Opening a pop-up pauses the page timers. They run again once the opening has settled, which
    // the timer check below depends on.
    Settle();
    const uint32_t shows = gPageShows;
    // 0 and 19 are the first ids outside the range on either side.
    for (int32_t bad : {0, 19, -1}) {
        EXPECT_EQ(ShowPage(bad), E_NOTIMPL) << bad;
        EXPECT_EQ(gCurrentPageId, 10) << bad;
        EXPECT_EQ(gPageShows, shows) << "no page was built";
        EXPECT_TRUE(TimerSet(kTimerFtRefresh)) << "the page keeps its timer";
        EXPECT_EQ(SlotClass(gPopupStack, 0), "Wnd_Num") << "and its pop-up";
        EXPECT_EQ(RootChildClass(0), "Page_Ft");
    }
}

// Ids 17 and 10 both show Page_Ft, so only gFtAlternateMode tells them apart, and the switch to 10
// must clear it.
TEST_F(PageSwitch, SeventeenIsTheChartInItsAlternateModeUntilTheNextSwitch) {
    ASSERT_EQ(ShowPage(17), S_OK);
    EXPECT_EQ(RootChildClass(0), "Page_Ft");
    EXPECT_EQ(gFtAlternateMode, 1);
    ASSERT_EQ(ShowPage(10), S_OK);
    EXPECT_EQ(RootChildClass(0), "Page_Ft");
    EXPECT_EQ(gFtAlternateMode, 0);
}

TEST_F(PageSwitch, EightShowsTheChannelValidationOnThePopupStackOverAnEmptyGrid) {
    ASSERT_EQ(ShowPage(8), S_OK);
    // The two children are the backdrop and the window; there is no page under them.
    EXPECT_EQ(RootChildCount(), 2);
    EXPECT_EQ(RootChildClass(0), "Rectangle");
    EXPECT_EQ(RootChildClass(1), "Wnd_ValidationVoie");
    EXPECT_EQ(gPopupDepth, 0);
    EXPECT_EQ(SlotClass(gPopupStack, 0), "Wnd_ValidationVoie");
    Settle();
    EXPECT_FLOAT_EQ(BackdropOpacity(0), 0.5f);
    ClosePopup(1);
    Settle();
    EXPECT_EQ(RootChildCount(), 0) << "closing it leaves the grid empty until the next switch";
}

TEST_F(PageSwitch, TheSamePageAgainIsANewInstanceAndEverythingItPublishedGoes) {
    ASSERT_EQ(ShowPage(3), S_OK);
    XRPtr<IXRUIElement> first;
    RootChildren()->GetItem(0, &first);
    gPublishedObjects[kPublishedConfig] = gPopupStack[0];  // whatever it held
    // 100 ms is neither of the periods expected below, 500 and 25, so a timer that merely survived
    // the switch can be told from one armed afresh.
    for (uint32_t id : {2u, 3u, 4u, 9u, 14u, 19u}) SetUiTimer(id, 100, PageTimerProcedure(id));
    const uint32_t shows = gPageShows;
    ASSERT_EQ(ShowPage(gCurrentPageId), S_OK);
    EXPECT_EQ(gPageShows, shows + 1) << "the same page shown again is counted";
    XRPtr<IXRUIElement> second;
    RootChildren()->GetItem(0, &second);
    // first still holds the old page, so its address cannot have been reused and different
    // pointers do mean different instances.
    EXPECT_NE(first.Get(), second.Get());
    // 2 and 4 are missing here because the new page arms them again; their periods are checked
    // instead.
    for (uint32_t id : {3u, 9u, 14u, 19u}) EXPECT_FALSE(TimerSet(id)) << id;
    // The new page's status bar arms its own refresh again, and the new
    // configuration page its clock: both at their own periods, not the old.
    uint32_t period = 0;
    EXPECT_TRUE(TimerSet(2, &period));
    EXPECT_EQ(period, 500u);
    EXPECT_TRUE(TimerSet(4, &period));
    EXPECT_EQ(period, 25u);
}

}  // namespace
