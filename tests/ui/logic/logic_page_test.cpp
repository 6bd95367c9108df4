// The logic inputs page: validity, count and opacities, the edited input
// and its pin, names and colours stored by their bytes, the model's strip,
// and the page in the six languages.
#include <cstring>

#include "tests/ui/functions/screen_fixture.h"
#include "ui/chart/dialogs/wnd_couleur.h"
#include "ui/logic/page_voie_logique.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/text_keypad.h"

namespace {

// Shows the logic inputs page from a seeded setup, taps children of its grids and checks the
// texts, brushes and opacities as well as the exact setup bytes that changed. The seeds must be in
// place before Show, and a test that reseeds calls Show again. For names and colours the test
// plays the part of the dialog: it writes the dialog's global result and then calls Answer, which
// closes the window and lets the page take the value. The edited input, the model variant and the
// page class are global state, so the fixture sets them around each test.
class LogicPage : public ScreenFixture {
protected:
    // Named falls back to the page of this class when the top window lacks the element, so the
    // class must be set before the first lookup.
    void SetUp() override {
        ScreenFixture::SetUp();
        PageClass() = "Page_VoieLogique";
        gLogicEditIndex = 0;
        gTenChannelVariant = 0;
    }
    // The class name and the variant outlive the fixture object. They are put back after the base
    // has closed the popups, so that later tests do not look for their elements on this page.
    void TearDown() override {
        ScreenFixture::TearDown();
        PageClass() = "Page_Home";
        gTenChannelVariant = 0;
        ShowPage(2);
    }
    static void Show() {
        ASSERT_EQ(ShowPage(kLogicInputsPage), S_OK);
        Dispatch();
        Layout();
    }
    // Opacity runs from 0 to 1, so the starting -1 makes a missing child fail against either
    // expected value.
    static float Opacity(const char* grid, int index) {
        float opacity = -1;
        if (IXRUIElement* e = Child(grid, index)) e->GetOpacity(&opacity);
        return opacity;
    }
    // The pointer is returned without a reference and serves only to compare which brush is used.
    // It is null when the child is not a text block.
    static IXRBrush* Foreground(const char* grid, int index) {
        XRPtr<IXRBrush> brush;
        if (auto* block = dynamic_cast<IXRTextBlock*>(Child(grid, index))) block->GetForeground(&brush);
        return brush.Get();
    }
    static IXRBrush* Stroke(const char* grid, int index) {
        XRPtr<IXRBrush> brush;
        if (auto* shape = dynamic_cast<IXRShape*>(Child(grid, index))) shape->GetStroke(&brush);
        return brush.Get();
    }
    // Gives a field's place as a byte offset in gSetup, the same measure ChangedBytes reports. The
    // field must lie inside gSetup.
    static size_t Offset(const void* field) {
        return static_cast<size_t>(reinterpret_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&gSetup));
    }
};

struct RowCase {
    uint8_t enabled, count;
    int opaqueRows;
    bool countShown;
};
// The last two cases meet at the lower end: a count of 0 still leaves one row opaque, as a count
// of 1 does. With the inputs disabled no row is opaque, although the count is 12.
const RowCase kRowCases[] = {{1, 4, 4, true}, {1, 12, 12, true}, {0, 12, 0, false}, {1, 1, 1, true}, {1, 0, 1, true}};

TEST_F(LogicPage, RowsInUseAreOpaqueAndTheOthersFaded) {
    for (const RowCase& c : kRowCases) {
        gSetup.LogicEnabled = c.enabled;
        gSetup.LogicChannelCount = c.count;
        Show();
        // All the rows are visited, so with a count of 4 rows 0 to 3 must be at 1.0 and the rest
        // at 0.4.
        for (int i = 0; i < kLogicInputs; ++i)
            EXPECT_FLOAT_EQ(Opacity("grdLogique", i), i < c.opaqueRows ? 1.0f : 0.4f) << int(c.count) << " row " << i;
        // The count text and its two step buttons disappear together when the inputs are disabled.
        for (int child : {1, 2, 3}) EXPECT_EQ(Visible("grdValidVoiesLogiques", child), c.countShown);
        EXPECT_EQ(Checked("grdValidVoiesLogiques", 0), c.enabled == 1);
    }
}

TEST_F(LogicPage, TheCountStepsWithinItsBoundsAndAlwaysQueuesItsCommit) {
    // Each case gives the starting count, the button and the resulting count. Child 2 steps down
    // and child 3 up, so 4 becomes 3 or 5, while 1 and 12 stay where they are.
    const uint8_t cases[][3] = {{4, 2, 3}, {4, 3, 5}, {1, 2, 1}, {12, 3, 12}, {11, 3, 12}};
    gSetup.LogicEnabled = 1;
    for (const auto& c : cases) {
        gSetup.LogicChannelCount = c[0];
        Show();
        // Cleared after Show, so the single commit counted below can only come from the tap.
        ClearQueue();
        const std::vector<uint8_t> before = SetupBytes();
        Press("grdValidVoiesLogiques", c[1]);
        EXPECT_EQ(gSetup.LogicChannelCount, c[2]) << int(c[0]);
        // At a bound nothing changes and this loop has no pass, yet the commit is still expected.
        for (size_t offset : ChangedBytes(before)) EXPECT_EQ(offset, 110u);
        EXPECT_EQ(Queued(CommitSetupRecord), 1);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%d Voie(s)", c[2]);
        EXPECT_EQ(Text("grdValidVoiesLogiques", 1), std::u16string(expected, expected + std::strlen(expected)));
    }
}

TEST_F(LogicPage, TheValidityBoxStoresByte109) {
    gSetup.LogicEnabled = 1;
    Show();
    // The box is fetched by name and clicked directly, so Dispatch has to be called here after
    // each click.
    auto box = Named<IXRCheckBox>("chkgrdValidVoiesLogiques_0");
    ASSERT_TRUE(box);
    box->OnClick();  // unticks, then the handler reads it
    Dispatch();
    EXPECT_EQ(gSetup.LogicEnabled, 0);
    EXPECT_FALSE(Visible("grdValidVoiesLogiques", 1));
    box->OnClick();
    Dispatch();
    EXPECT_EQ(gSetup.LogicEnabled, 1);
}

TEST_F(LogicPage, ARowTapEditsItsInputAndLightsItsPin) {
    Show();
    // The tap targets follow the row children, starting at 34, so 34 + 6 is the row of input index
    // 6. Its title counts from one and reads 7.
    Press("grdLogique", 34 + 6);
    EXPECT_EQ(gLogicEditIndex, 6);
    EXPECT_EQ(Text("grdPersoVoieLogique", 0), u"Voie logique 7");
    for (int k = 0; k < kLogicInputs; ++k) {
        // The table turns an input index into the child index of its pin in the connector drawing.
        // Only the edited input's pin is cyan, so the previously lit one must have gone back to
        // white.
        const int pin = kLogicInputPins[k];
        EXPECT_EQ(Foreground("grdVoiesLogiques", pin), k == 6 ? gCyanBrush.Get() : gWhiteBrush.Get()) << pin;
    }
    EXPECT_EQ(kLogicInputPins[6], 10);
    // The previous and next buttons stop at inputs 1 and 12.
    gLogicEditIndex = 0;
    // Child 1 steps back and child 2 forward. At either end the index stays and does not wrap
    // round.
    Press("grdPersoVoieLogique", 1);
    EXPECT_EQ(gLogicEditIndex, 0);
    gLogicEditIndex = 11;
    Press("grdPersoVoieLogique", 2);
    EXPECT_EQ(gLogicEditIndex, 11);
    Press("grdPersoVoieLogique", 1);
    EXPECT_EQ(gLogicEditIndex, 10);
}

TEST_F(LogicPage, NamesAreStoredWholeAndCancelKeepsThem) {
    gLogicEditIndex = 2;
    Show();
    Press("grdPersoVoieLogique", 5);
    ASSERT_EQ(TopClass(), "Wnd_Texte");
    EXPECT_EQ(std::u16string(gTextKeypadPrompt), u"Nom Voie logique n°3");
    EXPECT_EQ(gTextKeypadMaxLength, 19);
    const std::vector<uint8_t> before = SetupBytes();
    // Nineteen characters are the most the keypad allows, and with the closing NUL they fill the
    // twenty-byte name exactly.
    const char16_t nineteen[] = u"ABCDEFGHIJKLMNOPQRS";
    std::memcpy(gTextKeypadText, nineteen, sizeof nineteen);
    // Answer closes the window the same way for OK and cancel. This flag, set beforehand, is what
    // tells the page to take the text.
    gTextKeypadValidated = 1;
    Answer();
    EXPECT_EQ(std::memcmp(gSetup.LogicName[2], "ABCDEFGHIJKLMNOPQRS", 20), 0);  // NUL at byte 19
    // The subtraction is unsigned, so an offset below 32530 wraps to a huge value and fails too.
    // One comparison thus confines the changes to the twenty bytes of this name.
    for (size_t offset : ChangedBytes(before)) EXPECT_LT(offset - 32530u, 20u);
    EXPECT_EQ(Text("grdLogique", 2), u"ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(Text("grdPersoVoieLogique", 4), u"ABCDEFGHIJKLMNOPQRS");
    // Cancelled: nothing moves.
    Press("grdPersoVoieLogique", 5);
    const std::vector<uint8_t> kept = SetupBytes();
    // The buffer holds a different text on purpose: a page that ignored the flag would store "X"
    // and change the setup.
    std::memcpy(gTextKeypadText, u"X", sizeof(u"X"));
    gTextKeypadValidated = 0;
    Answer();
    EXPECT_TRUE(ChangedBytes(kept).empty());
    // Empty: all twenty bytes cleared.
    Press("grdPersoVoieLogique", 5);
    gTextKeypadText[0] = 0;
    gTextKeypadValidated = 1;
    Answer();
    const char zeros[20] = {};
    EXPECT_EQ(std::memcmp(gSetup.LogicName[2], zeros, 20), 0);
}

TEST_F(LogicPage, AColourFromTheColourWindowIsStoredAndRecoloursItsBrush) {
    gLogicEditIndex = 2;
    // The setup keeps red in the low byte, while the colour window uses ARGB with red above green
    // and blue. 0x000000FF therefore reaches the window as 0xFFFF0000, with the alpha made opaque.
    gSetup.LogicColour[2] = 0x000000FF;  // red in the setup's form
    Show();
    Press("grdPersoVoieLogique", 3);
    ASSERT_EQ(TopClass(), "Wnd_Couleur");
    EXPECT_EQ(gColourChoice, 0xFFFF0000u);
    const std::vector<uint8_t> before = SetupBytes();
    gColourChoice = 0xFF00C040u;  // as the window leaves it: ARGB
    Answer();
    EXPECT_EQ(Offset(&gSetup.LogicColour[2]), 20168u);
    // Red and blue change places on the way back: ARGB 0xFF00C040 has red 00, green C0 and blue
    // 40, and is stored as 0xFF40C000.
    EXPECT_EQ(gSetup.LogicColour[2], 0xFF40C000u);
    for (size_t offset : ChangedBytes(before)) EXPECT_LT(offset - 20168u, 4u);
    XRColor colour = 0;
    // The input's brush must carry the new colour in ARGB form, and the row's text must be drawn
    // with that very brush.
    gLogicBrushes[2]->GetColor(&colour);
    EXPECT_EQ(colour, 0xFF00C040u);
    EXPECT_EQ(Foreground("grdLogique", 2), gLogicBrushes[2].Get());
}

TEST_F(LogicPage, TheRulingLinesTakeThePanelLineColour) {
    Show();
    // Children 24 to 33 are the ten ruling lines. A child that is not a shape yields null and
    // fails the comparison.
    for (int child = 24; child <= 33; ++child) EXPECT_EQ(Stroke("grdLogique", child), gForegroundBrush.Get()) << child;
}

TEST_F(LogicPage, TheModelChoosesItsBargraphStrip) {
    for (uint32_t ten : {0u, 1u}) {
        // The variant is set before Show, and both values are tried in turn, so the page must also
        // hide the strip it showed before.
        gTenChannelVariant = ten;
        Show();
        EXPECT_EQ(Visible(Named<IXRUIElement>("usrBargraph10ChannelsConfig").Get()), ten == 1);
        EXPECT_EQ(Visible(Named<IXRUIElement>("usrBargraphLogique").Get()), ten == 0);
    }
}

TEST_F(LogicPage, FitsInEveryLanguage) {
    // A name of the greatest length makes the first row as long as a stored name can be.
    std::memcpy(gSetup.LogicName[0], "ABCDEFGHIJKLMNOPQRS", 19);
    // The helper sets the language before it calls this function, so the page is shown anew for
    // each one. Layout is left to the helper, which runs it straight after.
    ExpectFitsInEveryLanguage("logic_page_", [] {
        ShowPage(kLogicInputsPage);
        Dispatch();
    });
    // The helper has put the language back to 0, so the legend read below is the French one.
    Show();
    EXPECT_EQ(Text("grdVoiesLogiques", 26),
              u" 0V broches 3, 4, 5 et 17\n 12 V broche  16\n Alarme A broche 14 | Alarme C broche 15\n Alarme B "
              u"broche 1 | Alarme D broche 2");
}

}  // namespace
