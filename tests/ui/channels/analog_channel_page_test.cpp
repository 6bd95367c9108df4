// The analog-channel page on the headless application: its layout and
// bindings, the set-up's captions and law reset, and the live value line.
#include <cairo.h>

#include <cstring>
#include <string>

#include "core/channel_set.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/value_format.h"
#include "menus/engine_state_placeholders.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_render.h"
#include "runtime/program_entry.h"
#include "tests/ui/channels/page_control.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/channels/page_voie_analogique.h"
#include "ui/shell/message_windows.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/shared_brushes.h"

namespace {

class AnalogChannelPage : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        gActiveChannel = 1;
        gTenChannelVariant = 0u;
    }
    void TearDown() override {
        CloseAllMessageWindows();
        CloseAllPopups();
        Settle();
        gSavedState.Language = 0;
        gTenChannelVariant = 0u;
        ShowPage(2);
    }
    static void Show() {
        ASSERT_EQ(ShowPage(kAnalogChannelPage), S_OK);
        Dispatch();
        XamlInvalidateLayout();
        gVisualHost->UpdateLayout();
    }
    static XRPtr<IXRCustomUserControlBase> Page() {
        return ShownPageControl("Page_VoieAnalogique");
    }
    template <class T>
    static XRPtr<T> Named(const char* name) {
        XRPtr<T> element;
        if (auto page = Page()) page->FindName(name, &element);
        return element;
    }
    static IXRUIElement* ChildOf(const char* grid, int index) {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> child;
        auto g = Named<IXRGrid>(grid);
        if (!g || FAILED(g->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return nullptr;
        return child.Get();
    }
    static std::u16string TextOf(const char* grid, int index) {
        IXRUIElement* element = ChildOf(grid, index);
        std::u16string text = u"<none>";
        if (auto* block = dynamic_cast<IXRTextBlock*>(element)) block->GetText(&text);
        return text;
    }
    static std::string LiveLine() {
        const std::u16string wide = TextOf("grdStatusVoie", kStatusLiveValueChild);
        return std::string(wide.begin(), wide.end());
    }
    static int ChildCount(const char* grid) {
        XRPtr<IXRUIElementCollection> children;
        int count = -1;
        auto g = Named<IXRGrid>(grid);
        if (g && SUCCEEDED(g->GetChildren(&children))) children->GetCount(&count);
        return count;
    }
};

TEST_F(AnalogChannelPage, SectionsHaveTheirChildrenInBindingOrder) {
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
        XRVisibility shown = XRVisibility_Visible;
        button->GetVisibility(&shown);
        EXPECT_EQ(shown, XRVisibility_Collapsed) << i;
    }
}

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

TEST_F(AnalogChannelPage, AnUnknownLawBecomesNoneOnInputsOnly) {
    gSetup.function[1] = 9;
    gSetup.function[203] = 8;
    Show();
    EXPECT_EQ(gSetup.function[1], 0);
    gActiveChannel = 203;
    Show();
    EXPECT_EQ(gSetup.function[203], 8);
}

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

TEST_F(AnalogChannelPage, TheLiveValueShowsOnlyWhileRecorded) {
    ChannelSetClear(&gSetup.RecordedChannels);
    ChannelSetAdd(&gSetup.RecordedChannels, 1);
    gConvertedFrame[1] = 40000;
    Show();
    uint32_t period = 0;
    ASSERT_TRUE(TimerSet(kTimerAnalogChannelRefresh, &period));
    EXPECT_EQ(period, kAnalogChannelRefreshMs);
    EXPECT_EQ(LiveLine(), "") << "nothing before the first tick";
    Tick(kTimerAnalogChannelRefresh);
    const std::string first = LiveLine();
    EXPECT_EQ(first.rfind("A2 =", 0), 0u) << first;
    gConvertedFrame[1] = 20000;
    Tick(kTimerAnalogChannelRefresh);
    EXPECT_NE(LiveLine(), first);
    EXPECT_EQ(LiveLine().rfind("A2 =", 0), 0u);
    ChannelSetRemove(&gSetup.RecordedChannels, 1);
    Tick(kTimerAnalogChannelRefresh);
    EXPECT_EQ(LiveLine(), "");
}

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
    SetUiTimer(kTimerAnalogChannelRefresh, kAnalogChannelRefreshMs, PageTimerProcedure(kTimerAnalogChannelRefresh));
    Tick(kTimerAnalogChannelRefresh);
    EXPECT_FALSE(TimerSet(kTimerAnalogChannelRefresh)) << "it stops itself on another page";
    EXPECT_EQ(gVoieAnalogiquePage, nullptr);
}

TEST_F(AnalogChannelPage, FitsInEveryLanguage) {
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        Show();
        const std::string tree = DescribeElementTree(Named<IXRGrid>("grdPgVoie").Get());
        EXPECT_EQ(tree.find(" clipped"), std::string::npos) << int(language) << "\n" << tree;
        UpdateSharedBrushColours();
        PaintCanvas canvas(1024, 600);
        canvas.Clear(0xFF000000u);
        XamlRenderTree(gVisualHost->Root(), canvas);
        canvas.Flush();
        const std::string path = ::testing::TempDir() + "analog_channel_page_" + std::to_string(language) + ".png";
        EXPECT_EQ(cairo_surface_write_to_png(canvas.Surface(), path.c_str()), CAIRO_STATUS_SUCCESS);
    }
}

}  // namespace
