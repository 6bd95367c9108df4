// The channel page's handlers: the sensor presets (asked first), the
// scaling step, the limits of resistance, thickness and millimetres, the
// copy target, the range steps and the refusal while recording.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "acquisition/module_bus.h"
#include "acquisition/run_control.h"
#include "core/channel_scale.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/value_format.h"
#include "menus/channel_actions.h"
#include "menus/channel_menu_items.h"
#include "menus/menu_fixture.h"
#include "menus/text_keyboard.h"

namespace {

// The handlers under test take their input from gChannelPageEdit or another global and store it in
// gSetup for the active channel, here 3. Column 0 starts with the page's first item in row 0, and
// a preset or copy question temporarily replaces that column, which is how the tests see a
// question open and close. The base fixture is set up first and torn down last, around the saving
// and restoring of gSetup and the installed channel count.
class ChannelMenuItems : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        // Copied before ResetSetupToDefaults, otherwise TearDown would hand the defaults to later
        // tests.
        setup_ = gSetup;
        installed_ = gInstalledChannels;
        ResetSetupToDefaults();
        gInstalledChannels = 40;
        gActiveChannel = 3;
        gChannelPageEdit = {};
        gMenuColumnCount = 1;
        gMenuColumnTitles[0] = "x\0x\0x\0x\0x\0x\0\x01";
        gMenuItems[0] = kChannelPageItems[0];
    }
    void TearDown() override {
        // Clears the recording state that RefusedWhileRecording sets; left at 2, it would make
        // handlers refuse in the tests that follow.
        gAcquisitionState = 0;
        gSetup = setup_;
        gInstalledChannels = installed_;
        MenuScreenFixture::TearDown();
    }
    // Runs a preset's question, then its "Valider" (row 1 of the column).
    void Confirm(void (*ask)()) {
        ask();
        // A failed ASSERT returns from this helper only, not from the calling test. It protects
        // the dereferences of row 1 below.
        ASSERT_NE(MenuItemAt(0, 1), nullptr);
        EXPECT_STREQ(Tr(MenuItemAt(0, 1)->label), "Valider");
        MenuItemAt(0, 1)->handler();
        EXPECT_EQ(MenuItemAt(0, 0), kChannelPageItems[0]) << "the page's column is back";
    }
    SetupRecord setup_{};
    int installed_ = 0;
};

TEST_F(ChannelMenuItems, Presets) {
    const int c = 3;
    // Starting values other than 0, so that the checks show the preset clearing the filter and the
    // sub-kind, while coefficient C keeps its 7.
    gSetup.filtreEnable[c] = 4;
    gSetup.SubKind[c] = 1;
    gSetup.coeffFoncC[c] = 7.0f;
    Confirm(AskCurrentLoopPreset);
    EXPECT_EQ(gSetup.ChannelType[c], 1);
    EXPECT_EQ(gSetup.SubKind[c], 0);
    EXPECT_EQ(gSetup.filtreEnable[c], 0);
    EXPECT_EQ(gSetup.function[c], 1);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncB[c], 0.004f);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncA[c], 0.02f);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncC[c], 7.0f) << "the physical points stay";
    // Runs on the result of the previous preset, so coefficient B has to go from 0.004 back to 0.
    Confirm(AskVoltagePreset);
    EXPECT_EQ(gSetup.ChannelType[c], 0);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncB[c], 0.0f);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncA[c], 10.0f);
    // One threshold on each side of 0: the speed preset keeps S1 at 5 and replaces S2, which is
    // -1, with 1000.
    gSetup.Thresholds[c].S1 = 5.0f;
    gSetup.Thresholds[c].S2 = -1.0f;
    Confirm(AskSpeedPreset);
    EXPECT_EQ(gSetup.function[c], 2);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncA[c], 60.0f);
    EXPECT_EQ(gSetup.formatISO[c], 2);
    EXPECT_FLOAT_EQ(gSetup.range[c], 10000.0f);
    EXPECT_EQ(gSetup.positionEcran[c], -100);
    EXPECT_FLOAT_EQ(gSetup.Thresholds[c].S1, 5.0f) << "a threshold above 0 stays";
    EXPECT_FLOAT_EQ(gSetup.Thresholds[c].S2, 1000.0f);
    EXPECT_EQ(std::string(gSetup.UnitText[c]), "tr/min");
}

TEST_F(ChannelMenuItems, APresetCancelledChangesNothing) {
    // The whole record is compared, so a change to any field of any channel by the question or by
    // its cancel row would be noticed.
    const SetupRecord before = gSetup;
    AskCurrentLoopPreset();
    EXPECT_STREQ(Tr(MenuItemAt(0, 0)->label), "Annuler");
    MenuItemAt(0, 0)->handler();
    EXPECT_EQ(memcmp(&before, &gSetup, sizeof(gSetup)), 0);
    EXPECT_EQ(MenuItemAt(0, 0), kChannelPageItems[0]);
}

TEST_F(ChannelMenuItems, RefusedWhileRecording) {
    gAcquisitionState = 2;
    const SetupRecord before = gSetup;
    // The question still opens while recording, and its column still closes after the
    // confirmation; only the change to the setup is refused.
    Confirm(AskVoltagePreset);
    gChannelPageEdit.inputType = 3;
    OnInputTypeItem();
    OnScalingCalcItem();
    EXPECT_EQ(memcmp(&before, &gSetup, sizeof(gSetup)), 0);
    // One post for each refused action: the preset, the input type and the scaling calculation.
    EXPECT_EQ(ErrorPosts(), 3);
}

// The first two items store 0 and 1 although the edited law is 4, so the law counts only for the
// calculation item. There the stored function is the law plus 2, at most 8: law 0 gives 2, 5 gives
// 7, 6 gives 8 and 99 is held at 8. A format of 9 must also come out as 2 or less.
TEST_F(ChannelMenuItems, ScalingStepSetsTheLawAndFormat) {
    const struct {
        void (*item)();
        uint8_t law;
        uint8_t format;
        uint8_t stored;
    } kCases[] = {
        {OnScalingNoneItem, 4, 1, 0}, {OnScalingUnitItem, 4, 1, 1}, {OnScalingCalcItem, 0, 2, 2},
        {OnScalingCalcItem, 5, 0, 7}, {OnScalingCalcItem, 6, 0, 8}, {OnScalingCalcItem, 99, 9, 8},
    };
    for (const auto& c : kCases) {
        gChannelPageEdit.law = c.law;
        gChannelPageEdit.format = c.format;
        c.item();
        // The int conversion makes a failure print the law as a number; a uint8_t would be printed
        // as a character.
        EXPECT_EQ(gSetup.function[3], c.stored) << int{c.law};
        EXPECT_LE(gSetup.formatISO[3], 2);
    }
}

TEST_F(ChannelMenuItems, LimitsOfTheByteItems) {
    gChannelPageEdit.rtdResistance = 4000;
    OnRtdResistanceItem();
    // The limit is written back to the edited value as well as to the setup, so the page shows
    // what was stored.
    EXPECT_EQ(gChannelPageEdit.rtdResistance, 3000);
    EXPECT_FLOAT_EQ(gSetup.ptResistance[3], 3000.0f);
    // Thickness is held between 1 and 8: 0 rises to 1, while 9 and 255 fall to 8.
    for (const auto& c : {std::pair<uint8_t, uint8_t>{0, 1}, {1, 1}, {8, 8}, {9, 8}, {255, 8}}) {
        gChannelPageEdit.thickness = c.first;
        OnThicknessItem();
        EXPECT_EQ(gSetup.thickness[3], c.second) << int{c.first};
    }
    // The stored height runs against the edited value: it is 254 minus the value, after the value
    // is held between 4 and 250. So 100 gives 154, 0 counts as 4 and gives 250, and 251 counts as
    // 250 and gives 4.
    for (const auto& c : {std::pair<uint8_t, uint8_t>{0, 250}, {4, 250}, {100, 154}, {250, 4}, {251, 4}}) {
        gChannelPageEdit.millimetres = c.first;
        OnMillimetreItem();
        EXPECT_EQ(gSetup.ChannelTraceHeight[3], c.second) << int{c.first};
    }
}

TEST_F(ChannelMenuItems, CopyTargetWithinTheInstalledChannels) {
    // Channels count from 0, so with 40 installed the last valid target is 39, whose label is B20.
    gCopyTargetChannel = 200;
    OnCopyTargetItem();
    EXPECT_EQ(gCopyTargetChannel, 39);
    EXPECT_STREQ(gCopyTargetLabel, "B20");
    gCopyTargetChannel = 5;
    gSetup.ChannelType[3] = 4;
    AskCopyChannel();
    ASSERT_NE(MenuItemAt(0, 2), nullptr);
    // The item in row 2 edits gCopyTargetChannel directly through its pointer, so the target can
    // still be changed while the question is open. Row 1 then copies channel 3 to it.
    EXPECT_EQ(MenuItemAt(0, 2)->value, &gCopyTargetChannel);
    MenuItemAt(0, 1)->handler();
    EXPECT_EQ(gSetup.ChannelType[5], 4);
}

// An argument of 1 moves the range index up by one and 5 moves it down by one; other codes such as
// 3 leave it alone. The index stops at the ends, 18 at the top and 0 at the bottom, instead of
// wrapping.
TEST_F(ChannelMenuItems, RangeSteps) {
    gSetup.VerticalSensitivity[3] = 17;
    StepChannelRange(1);
    EXPECT_EQ(gSetup.VerticalSensitivity[3], 18);
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the digits of 500 would become part of the character code.
    EXPECT_STREQ(gRangeCaption, "\xB1" "500 V");
    StepChannelRange(1);
    EXPECT_EQ(gSetup.VerticalSensitivity[3], 18);
    // The caption depends on the channel type too: with type 1, index 0 reads in mA instead of V.
    gSetup.ChannelType[3] = 1;
    gSetup.VerticalSensitivity[3] = 1;
    StepChannelRange(5);
    EXPECT_EQ(gSetup.VerticalSensitivity[3], 0);
    EXPECT_STREQ(gRangeCaption, "\xB1" "0.5mA");
    StepChannelRange(5);
    EXPECT_EQ(gSetup.VerticalSensitivity[3], 0);
    StepChannelRange(3);   // neither up nor down
    EXPECT_EQ(gSetup.VerticalSensitivity[3], 0);
}

TEST_F(ChannelMenuItems, UnitTextThroughTheKeyboard) {
    const MenuItem* unit = nullptr;
    for (size_t i = 0; i < kChannelPageItemCount; ++i) {
        // Finds the item by its type rather than by a fixed row, so reordering the page does not
        // break the test.
        if (ItemType(*kChannelPageItems[i]) == kItemText) unit = kChannelPageItems[i];
    }
    ASSERT_NE(unit, nullptr);
    // Puts the item in row 1 of the page's column, which lets the last check see that this column
    // returns after the keyboard closes.
    gMenuItems[1] = unit;
    // Seven bytes: the three letters, three written NULs and the literal's own terminator, so
    // nothing of an older unit remains behind the text.
    memcpy(gSetup.UnitText[3], "bar\0\0\0", 7);
    gLastMenuKey = kNoMenuRow;
    unit->handler();
    ASSERT_EQ(gMenuUiState, kMenuUiTextKeyboard);
    EXPECT_EQ(std::string(gTextEdit.buffer, 3), "bar");
    // Places the cursor just after "bar", so the typed letter is appended and does not replace
    // one.
    gTextEdit.cursor = 3;
    TypeKeyboardChar('s');
    RunTextEditDone();   // the "Retour" of the keyboard
    EXPECT_EQ(gMenuUiState, kMenuUiMenuShown);
    // The keyboard keeps what its grid holds: the NULs after the text come back as blanks.
    EXPECT_EQ(std::string(gSetup.UnitText[3]), "bars  ");
    EXPECT_EQ(gSetup.UnitText[3][6], '\0');
    EXPECT_EQ(MenuItemAt(0, 1), unit) << "the page's column is back";
}

TEST_F(ChannelMenuItems, TheFrameBesideThePage) {
    const float bottom = gScaleBottom[3];
    const float top = gScaleTop[3];
    gScaleBottom[3] = -10.0f;
    gScaleTop[3] = 10.0f;
    // On a scale from -10 to 10, S1 at 5 lies 15/20 = 0.75 of the way up, the factor used below.
    // S2 at 20 is above the top.
    gSetup.Thresholds[3] = {5.0f, 20.0f};
    gSetup.ThresholdEnables[3] = {1, 1};
    DrawChannelMenuFrame();
    const ChannelFrameBox box = GetChannelFrameBox();
    const auto at = [&](int x, int y) { return pixels_[y * kScreenSurfaceWidth + x]; };
    // The scale starts 24 pixels inside the box's left edge and keeps 16 pixels clear above and
    // below. The marks are sampled at offsets from this x.
    const int x = box.left + 24;
    const int scaleTop = box.top + 16;
    const int scaleBottom = box.bottom - 16;
    const int zero = scaleBottom - (scaleBottom - scaleTop) / 2;
    EXPECT_EQ(at(x + 6, zero), ToSurfacePixel(0xFFFFFF)) << "the zero mark";
    const int s1 = scaleBottom - static_cast<int>(0.75f * static_cast<float>(scaleBottom - scaleTop));
    EXPECT_EQ(at(x + 40, s1), ToSurfacePixel(0x0000FF)) << "threshold S1, in range";
    int red = 0;
    // Counts threshold pixels over the full height of one column. Exactly one means that S1 is a
    // single pixel thick there and that S2 was not drawn at the edge of the box either.
    for (int y = box.top; y <= box.bottom; ++y) red += at(x + 40, y) == ToSurfacePixel(0x0000FF);
    EXPECT_EQ(red, 1) << "S2 lies above the scale: not drawn";
    EXPECT_EQ(at(box.right - 20, box.top + 20), ToSurfacePixel(0x604020)) << "the box's fill";
    EXPECT_EQ(at(box.left - 1, box.top + 20), 0);
    // Restored by hand because the fixture does not save the scale arrays. The test uses only
    // EXPECT checks, so a failure still reaches these lines.
    gScaleBottom[3] = bottom;
    gScaleTop[3] = top;
}

// The text runs against the stored position: -100 reads 100 mm and 100 reads 0 mm. The number is
// padded with blanks to three characters.
TEST_F(ChannelMenuItems, PositionText) {
    char text[32];
    FormatChannelPositionText(text, sizeof(text), 100, -100);
    EXPECT_STREQ(text, "Position :100 mm");
    FormatChannelPositionText(text, sizeof(text), 100, 100);
    EXPECT_STREQ(text, "Position :  0 mm");
}

}  // namespace
