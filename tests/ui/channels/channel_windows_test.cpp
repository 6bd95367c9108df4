// The colour, calibre and position windows on the headless application:
// the colour they hand back, the steps and entries they store, and their
// screens in the six languages.
#include <cairo.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "core/saved_state.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_render.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/value_format.h"
#include "menus/channel_actions.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/chart/dialogs/wnd_calibre.h"
#include "ui/chart/dialogs/wnd_couleur.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_windows.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

// Opens the windows by id on a headless shell, presses their controls by position, and reads back
// what they leave in globals such as gColourChoice, gSetup, gActiveChannel and gZoomSaved. A test
// first writes the globals a window starts from, then calls Open, because the window takes its
// starting values as it opens. Some presses only queue work, so KeypadEnter and PressAndRun also
// run the queue before a test looks at the result. The step functions, the slider conversion and
// the validation are called directly, with no window.
extern int32_t gFtSelectedChannel;

namespace {

// The completion given to each opened window is a plain function with no context, so its count
// lives in a global that SetUp sets back to zero.
int gAnswers = 0;
void CountAnswer() { ++gAnswers; }

// The helpers find a control by its index among the children of a named grid. Reordering a grid's
// children therefore breaks the numbers used here, even when the window still looks the same.
class ChannelWindows : public ShellFixture {
protected:
    // The globals outlive a test, so each one starts from default setup, language 0, an empty
    // queue and no zoom backup. A backup flag left by an earlier test would change what leaving
    // the calibre window stores.
    void SetUp() override {
        ShellFixture::SetUp();
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        gAnswers = 0;
        ClearQueue();
        std::memset(gZoomSaved, 0, sizeof gZoomSaved);
    }
    // Windows are closed and settled before the queue is cleared, so that work queued by the
    // closing is dropped too and does not reach the next test.
    void TearDown() override {
        CloseAllPopups();
        Settle();
        ClearQueue();
        gSavedState.Language = 0;
        gFtSelectedChannel = 0;
    }
    // A failed ASSERT here returns from Open only, not from the calling test, which is why several
    // tests check TopClass() straight after it.
    static void Open(int32_t id) {
        ASSERT_EQ(OpenDialogForAnswer(id, CountAnswer), S_OK);
        Settle();
        Layout();
    }
    static std::u16string Text(const char* grid, int index) { return ShownText(Child(Grid(grid), index)); }
    static IXRSlider* Slider(int index) { return dynamic_cast<IXRSlider*>(Child(Grid("grdCouleur"), index)); }
    // Gives -1 when the child is no slider, a value outside the 0 to 255 of a colour component.
    static float SliderValue(int index) {
        float value = -1;
        if (IXRSlider* slider = Slider(index)) slider->GetValue(&value);
        return value;
    }
    // Gives 0 for a null element, one that is no shape, or a brush that is not solid. The expected
    // colours are opaque, with 0xFF on top, so 0 matches none of them.
    static uint32_t FillOf(IXRUIElement* element) {
        XRPtr<IXRBrush> fill;
        XRColor colour = 0;
        if (auto* shape = dynamic_cast<IXRShape*>(element); shape && SUCCEEDED(shape->GetFill(&fill)))
            if (auto* solid = dynamic_cast<IXRSolidColorBrush*>(fill.Get())) solid->GetColor(&colour);
        return colour;
    }
    // A palette button's colour is the fill of the shape set as its content. It is read while the
    // value still holds that object, before FreeXRValue.
    static uint32_t SwatchOf(int button) {
        auto* b = dynamic_cast<IXRButton*>(Child(Grid("grdCouleur"), button));
        XRValue content;
        uint32_t colour = 0;
        if (b && SUCCEEDED(b->GetContent(&content)) && content.type == XRValueType_Object)
            colour = FillOf(dynamic_cast<IXRUIElement*>(content.object.Get()));
        if (b) FreeXRValue(&content);
        return colour;
    }
    // Digits sit at the child index equal to their value, the point at 10 and OK at 18, so "20"
    // presses 2, 0, 18. Only digits and the point are handled.
    static void KeypadEnter(const std::string& digits) {
        XRPtr<IXRGrid> keys = Grid("grdNum");
        ASSERT_TRUE(keys);
        for (char d : digits) Press("grdNum", d == '.' ? 10 : d - '0');
        Press("grdNum", 18);
        RunUiActions();  // the main loop's pass
    }
    // A press whose queued work the main loop then runs.
    static void PressAndRun(const char* grid, int index) {
        Press(grid, index);
        RunUiActions();
    }
};

// ------------------------------------------------------------------ colour

TEST_F(ChannelWindows, TheColourWindowOpensOnTheColourAndKeepsIt) {
    // Three different components, so that two exchanged sliders would show: children 2, 5 and 8
    // hold red, green and blue.
    gColourChoice = 0xFF123456;
    Open(kColourWindow);
    ASSERT_EQ(TopClass(), "Wnd_Couleur");
    EXPECT_EQ(gColourChoice, 0xFF123456u);
    EXPECT_FLOAT_EQ(SliderValue(2), 0x12);
    EXPECT_FLOAT_EQ(SliderValue(5), 0x34);
    EXPECT_FLOAT_EQ(SliderValue(8), 0x56);
    EXPECT_EQ(FillOf(Child(Grid("grdCouleur"), 30)), 0xFF123456u);
    Press("grdCouleur", 51);
    EXPECT_EQ(gAnswers, 1);
    EXPECT_EQ(gColourChoice, 0xFF123456u);
}

TEST_F(ChannelWindows, SlidersGiveWholeOpaqueColours) {
    EXPECT_EQ(ColourFromSliders(255, 0, 0), 0xFFFF0000u);
    // Fractions are cut, not rounded: 100.7 gives 100, 1.99 gives 1 and 0.2 gives 0, hence
    // 0xFF640100. The next line shows the clamping: -3 becomes 0 and 300 becomes 255.
    EXPECT_EQ(ColourFromSliders(100.7f, 1.99f, 0.2f), 0xFF000000u + 100 * 65536u + 256u);
    EXPECT_EQ(ColourFromSliders(-3, 300, 255), 0xFF00FFFFu);
    gColourChoice = 0xFF000000;
    Open(kColourWindow);
    // Setting the value is enough to store the colour, with no exit press: 200.6 is cut to 200,
    // which is 0xC8.
    Slider(5)->SetValue(200.6f);
    EXPECT_EQ(gColourChoice, 0xFF00C800u);
    EXPECT_EQ(FillOf(Child(Grid("grdCouleur"), 30)), 0xFF00C800u);
}

TEST_F(ChannelWindows, APaletteChoiceThenASliderLeavesThePaletteButtonItsColour) {
    gColourChoice = 0xFF000000;
    Open(kColourWindow);
    Press("grdCouleur", 50);  // red
    EXPECT_EQ(gColourChoice, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(SliderValue(2), 255);
    Slider(5)->SetValue(128);
    EXPECT_EQ(gColourChoice, 0xFFFF8000u);
    EXPECT_EQ(FillOf(Child(Grid("grdCouleur"), 30)), 0xFFFF8000u);
    // The preview must not share a brush with the palette button. If it did, the slider move from
    // red to orange would recolour the button as well.
    EXPECT_EQ(SwatchOf(50), 0xFFFF0000u);
    Press("grdCouleur", 31);  // white
    EXPECT_EQ(gColourChoice, 0xFFFFFFFFu);
    EXPECT_EQ(SwatchOf(50), 0xFFFF0000u);
}

// ----------------------------------------------------------------- calibre

TEST(CalibreSteps, SpanAndCentreSteps) {
    // A span step divides or multiplies by 1.01 and stops at 0.001: 0.00101 / 1.01 lands on that
    // floor, and a further step stays there.
    EXPECT_DOUBLE_EQ(SpanStepDown(0.00101), 0.001);
    EXPECT_DOUBLE_EQ(SpanStepDown(0.001), 0.001);
    EXPECT_DOUBLE_EQ(SpanStepDown(10.1), 10.1 / 1.01);
    EXPECT_DOUBLE_EQ(SpanStepUp(10), 10.1);
    // Scaling cannot leave zero, so the first step from it jumps to 0.01 or -0.01. Elsewhere the
    // steps scale the magnitude and keep the sign: down from -0.01 gives about -0.0099, nearer
    // zero.
    EXPECT_DOUBLE_EQ(CentreStepUp(0), 0.01);
    EXPECT_DOUBLE_EQ(CentreStepDown(0), -0.01);
    EXPECT_NEAR(CentreStepDown(-0.01), -0.0099, 1e-5);
    EXPECT_NEAR(CentreStepUp(-0.01), -0.0101, 1e-9);
    EXPECT_NEAR(CentreStepDown(2), 2 / 1.01, 1e-12);
}

TEST_F(ChannelWindows, StepsStoreTheSelectedChannelAndQueueItsApplicationOnce) {
    gFtSelectedChannel = 1;
    // Differs from the selected channel, so that the later check proves the window made channel 1
    // the active one.
    gActiveChannel = 7;
    gSetup.range[1] = 10;
    gSetup.zeroPosition[1] = 0;
    // One below the upper limit: the first press on child 10 reaches 100 and the second must hold
    // it there.
    gSetup.positionEcran[1] = 99;
    Open(kCalibreWindow);
    ASSERT_EQ(TopClass(), "Wnd_Calibre");
    EXPECT_EQ(Text("grdCalibre", 0), u"Curseurs\nsur voie A2");
    for (int i = 0; i < 5; ++i) Press("grdCalibre", 2);
    EXPECT_NEAR(gSetup.range[1], 10 * 1.01 * 1.01 * 1.01 * 1.01 * 1.01, 1e-4);
    EXPECT_EQ(gActiveChannel, 1);
    // Five presses store five spans, ending near 10.51, but each job waits in the queue once.
    EXPECT_EQ(Queued(CommitSetupRecord), 1);
    EXPECT_EQ(Queued(ApplyChannelSettingsLocked), 1);
    Press("grdCalibre", 6);
    EXPECT_FLOAT_EQ(gSetup.zeroPosition[1], 0.01f);
    Press("grdCalibre", 10);
    Press("grdCalibre", 10);
    EXPECT_EQ(gSetup.positionEcran[1], 100);
    EXPECT_EQ(Text("grdCalibre", 11), u"Position : 100 %");
    gSetup.positionEcran[1] = -100;
    Press("grdCalibre", 9);
    EXPECT_EQ(gSetup.positionEcran[1], -100);
    EXPECT_EQ(Text("grdCalibre", 3).rfind(u"Calibre : ", 0), 0u);
    Press("grdCalibre", 13);
    EXPECT_EQ(gZoomSaved[1], 1);
    // The backup holds the span from before the window opened, 10, not the stepped one.
    EXPECT_FLOAT_EQ(gZoomSavedSpan[1], 10);
    EXPECT_EQ(gAnswers, 1);
}

TEST_F(ChannelWindows, LeavingWithoutAChangeKeepsNoBackupAndAnEarlierOneStays) {
    gFtSelectedChannel = 3;
    Open(kCalibreWindow);
    Press("grdCalibre", 13);
    EXPECT_EQ(gZoomSaved[3], 0);
    // An existing backup with a recognisable span: opening and leaving again must not replace 77
    // with the current one.
    gZoomSaved[3] = 1;
    gZoomSavedSpan[3] = 77;
    Open(kCalibreWindow);
    Press("grdCalibre", 13);
    EXPECT_EQ(gZoomSaved[3], 1);
    EXPECT_FLOAT_EQ(gZoomSavedSpan[3], 77);
}

TEST_F(ChannelWindows, KeypadEntriesOfAnAnalogAndAFunctionChannel) {
    for (int channel : {1, 210}) {
        gFtSelectedChannel = channel;
        Open(kCalibreWindow);
        Press("grdCalibre", 4);
        ASSERT_EQ(TopClass(), "Wnd_Num") << channel;
        EXPECT_EQ(gActiveChannel, channel);
        // The span's keypad offers no sign, while the one for the zero, opened from child 8, does.
        EXPECT_EQ(gNumericEntry.noSign, 1);
        KeypadEnter("20");
        EXPECT_FLOAT_EQ(gSetup.range[channel], 20) << channel;
        Press("grdCalibre", 8);
        EXPECT_EQ(gNumericEntry.noSign, 0);
        if (channel == 210) {
            EXPECT_STREQ(gNumericEntry.title, "Z\xe9ro Voie FB3");
        }
        KeypadEnter("3");
        EXPECT_FLOAT_EQ(gSetup.zeroPosition[channel], 3) << channel;
        RunUiActions();
        CloseAllPopups();
        Settle();
    }
}

TEST_F(ChannelWindows, ValidatingFunctionChannelsLeavesTheInputArraysAlone) {
    SetupRecord image = gSetup;
    // Fills the bytes from ChannelType up to range with a varying pattern, the low byte of offset
    // times 7, so that a stray write by a function channel's validation shows up. This relies on
    // ChannelType lying before range in the record; changes outside that stretch are not compared.
    for (size_t i = offsetof(SetupRecord, ChannelType); i < offsetof(SetupRecord, range); ++i)
        reinterpret_cast<unsigned char*>(&image)[i] = static_cast<unsigned char>(i * 7);
    const SetupRecord before = image;
    for (int channel : {204, 243}) ValidateChannelSettingsIn(channel, image);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const unsigned char*>(&before) + offsetof(SetupRecord, ChannelType),
                          reinterpret_cast<const unsigned char*>(&image) + offsetof(SetupRecord, ChannelType),
                          offsetof(SetupRecord, range) - offsetof(SetupRecord, ChannelType)),
              0);
}

TEST_F(ChannelWindows, ThePositionWindowPutsTheZeroAtTheBottomMiddleOrTop) {
    gFtSelectedChannel = 2;
    Open(kCalibreWindow);
    Press("grdCalibre", 12);
    ASSERT_EQ(TopClass(), "Wnd_PositionVoie");
    EXPECT_EQ(Text("grdPosition", 1), u"Centre");
    // Children 0, 1 and 2 stand for -100, 0 and 100. The choice takes effect in the queued work,
    // after which the calibre window is on top again with its caption rewritten.
    PressAndRun("grdPosition", 2);
    EXPECT_EQ(gSetup.positionEcran[2], 100);
    EXPECT_EQ(TopClass(), "Wnd_Calibre");
    EXPECT_EQ(Text("grdCalibre", 11), u"Position : 100 %");
    Press("grdCalibre", 12);
    PressAndRun("grdPosition", 0);
    EXPECT_EQ(gSetup.positionEcran[2], -100);
    Press("grdCalibre", 12);
    PressAndRun("grdPosition", 1);
    EXPECT_EQ(gSetup.positionEcran[2], 0);
    Press("grdCalibre", 12);
    // Changed behind the windows' backs: a caption rewritten on exit would read 50 instead of 0.
    gSetup.positionEcran[2] = 50;
    PressAndRun("grdPosition", 3);  // exit: no answer, the caption stays
    EXPECT_EQ(TopClass(), "Wnd_Calibre");
    EXPECT_EQ(Text("grdCalibre", 11), u"Position : 0 %");
}

TEST_F(ChannelWindows, FitInEveryLanguage) {
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        for (int32_t id : {kColourWindow, kCalibreWindow, kChannelPositionWindow}) {
            Open(id);
            const std::string tree = DescribeElementTree(Top().Get());
            // The tree description marks a cut text with " clipped"; the whole tree is printed on
            // failure so that the element can be found.
            EXPECT_EQ(tree.find(" clipped"), std::string::npos) << int(language) << " " << id << "\n" << tree;
            WriteScreen("channel_window_" + std::to_string(id) + "_" + std::to_string(language));
            CloseAllPopups();
            Settle();
        }
    }
}

}  // namespace
