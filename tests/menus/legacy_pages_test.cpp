// The drawn pages by mode and handler: the recording set-up's branches and
// sample limit, the trigger items and zero calibration, the condition page's
// rows and summary, the mode and paper pages, the numeric screen, the drawn
// cursor drag in both orientations, and the routes into them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "acquisition/channel_scale_apply.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/trigger_conditions.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/device_files.h"
#include "core/setup_files.h"
#include "core/setup_record.h"
#include "core/value_format.h"
#include "display/trace_column.h"
#include "display/trace_cursors.h"
#include "core/saved_state.h"
#include "display/trace_view.h"
#include "menus/backlight.h"
#include "menus/channel_frame_screens.h"
#include "menus/condition_page.h"
#include "display/cursor_overlay.h"
#include "menus/drawn_cursor_view.h"
#include "menus/legacy_toolbar.h"
#include "menus/menu_dispatch.h"
#include "menus/menu_fixture.h"
#include "menus/mode_paper_pages.h"
#include "menus/option_panel.h"
#include "menus/recording_setup_page.h"
#include "menus/trigger_channel_items.h"
#include "acquisition/run_control.h"
#include "power_analysis/epa_items.h"
#include "core/storage_media.h"
#include "core/instrument_locks.h"
#include "support/temp_root.h"
#include "texts/text_tables.h"

namespace {

// Shared ground for the page tests and, through DrawnCursors, for the cursor tests. It keeps a
// copy of the whole setup record and of the media count, and starts each test with the mode flags
// cleared. Globals outside these two have to be put back by the test that changes them, unless the
// tear-down below resets them.
class LegacyPages : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        *setup_ = gSetup;
        gSetup.AnalysisMode = 0;
        gSetup.AcquisitionModeOn = 0;
        gSetup.AcquisitionView = 0;
        gSetup.RecordToFile = 0;
        gSetup.TemplateMode = 0;
        media_ = gMediaPresentCount;
        gSensorZeroWaitMs = 0;
    }
    void TearDown() override {
        gSetup = *setup_;
        gMediaPresentCount = media_;
        // Tests point this at a condition on their own stack, so it must not outlive the test
        // body.
        gEditedCondition = nullptr;
        gConditionPage = {};
        MenuScreenFixture::TearDown();
    }
    // The column holding the item, -1 for none.
    static int ColumnOf(TextEntry label) {
        for (int c = 0; c < kMenuColumns; ++c) {
            for (int r = 0; r < kMenuRows; ++r) {
                const MenuItem* item = MenuItemAt(c, r);
                // Compares the text table's entry, not the translated text. Columns are searched
                // from left to right and the first match wins.
                if (item != nullptr && item->label == label) return c;
            }
        }
        return -1;
    }
    std::unique_ptr<SetupRecord> setup_ = std::make_unique<SetupRecord>();
    uint8_t media_ = 0;
};

TEST_F(LegacyPages, RecordingPageBranchesBySaveKindAndSpeed) {
    struct Case {
        uint8_t save, toFile, numeric;
        uint32_t speed;
        bool sampling, folder, blocks;
    };
    // The last three cases differ only in speed and numeric mode: speed 16 with numeric 0 stops
    // after sampling, while speed 16 with numeric 1, or speed 15, goes on to the blocks column.
    const Case cases[] = {
        {0, 0, 0, 5, false, false, false},   // no save: the page ends with the save column
        {1, 1, 0, 5, true, true, false},     // file save
        {1, 0, 0, 16, true, false, false},   // memory at 50 mm/s on F(t): stops after sampling
        {1, 0, 1, 16, true, false, true},    // the numeric print-out goes on
        {1, 0, 0, 15, true, false, true},
    };
    for (const Case& c : cases) {
        gSetup.SaveOption = c.save;
        gSetup.SaveInDirectMode = c.toFile;
        gSetup.NumericMode = c.numeric;
        gSetup.ChartSpeedIndex = c.speed;
        // Cleared before each build, so that a hook left by the case before cannot pass for one
        // set by this build.
        gMenuPageCallback = nullptr;
        const int columns = BuildDirectRecordingPage();
        // Names the case in a failure, for example 1610 for speed 16, save 1, file 0. The numeric
        // flag is not part of it, so the third and fourth cases share that number.
        SCOPED_TRACE(c.speed * 100 + c.save * 10 + c.toFile);
        EXPECT_EQ(ColumnOf(kTxtPgPeriodeAcquisition) >= 0, c.sampling);
        EXPECT_EQ(ColumnOf(kTxtPgRepertoire) >= 0, c.folder);
        EXPECT_EQ(ColumnOf(kTxtPgBlocs) >= 0, c.blocks);
        EXPECT_EQ(ColumnOf(kTxtPgSansSauvegarde) >= 0, true);
        EXPECT_EQ(columns, gMenuColumnCount);
        // gMenuItems is one flat array with kMenuRows cells per column, so this index is the top
        // cell of the last column counted.
        EXPECT_EQ(gMenuItems[(columns - 1) * kMenuRows] != nullptr || ColumnOf(kTxtPgApresFinTrace) >= 0, true);
        // The impossible memory save removes the page hook.
        EXPECT_EQ(gMenuPageCallback == nullptr, c.save == 1 && c.toFile == 0 && c.numeric == 0 && c.speed >= 16);
    }
}

TEST_F(LegacyPages, ChartEndActionTwoOffersTheConfigurationItem) {
    gSetup.SaveOption = 0;
    gSetup.ChartStopKind = 2;
    BuildDirectRecordingPage();
    EXPECT_GE(ColumnOf(kTxtPgConfigurationItem), 0);
    // The page is built anew on each call, so the item must disappear once the stop kind no longer
    // asks for it.
    gSetup.ChartStopKind = 0;
    BuildDirectRecordingPage();
    EXPECT_LT(ColumnOf(kTxtPgConfigurationItem), 0);
}

TEST_F(LegacyPages, SampleLimitEditorKeepsItsBounds) {
    gSetup.FileSizeUnit = 0;
    gSetup.FilePreTriggerLength = 4;
    // The pre-trigger length 4 is the lower bound and 1000 the upper one. Values from 1001 to
    // 10000 are cut to 1000 (1500 gives 1000), but anything above 10000 falls back to the lower
    // bound (10001 gives 4).
    const struct {
        uint16_t edited;
        uint16_t stored;
    } cases[] = {{0, 4}, {3, 4}, {4, 4}, {500, 500}, {1500, 1000}, {10000, 1000}, {10001, 4}, {65535, 4}};
    for (const auto& c : cases) {
        // Reset in each round, because the handler must set it to 1 whether or not the value was
        // changed.
        gTouchDragState = 0;
        gSampleLimitEdit = c.edited;
        OnSampleLimitEdited();
        EXPECT_EQ(gSetup.FileSizeLimit, c.stored) << c.edited;
        EXPECT_EQ(gTouchDragState, 1);
    }
}

TEST_F(LegacyPages, FileSaveChoiceTogglesBothFlags) {
    gSetup.SaveOption = 0;
    gSetup.SaveInDirectMode = 0;
    // The two flags move together: the first call sets both and the second clears both.
    OnFileSaveChosen();
    EXPECT_EQ(gSetup.SaveInDirectMode, 1);
    EXPECT_EQ(gSetup.SaveOption, 1);
    OnFileSaveChosen();
    EXPECT_EQ(gSetup.SaveInDirectMode, 0);
    EXPECT_EQ(gSetup.SaveOption, 0);
}

TEST_F(LegacyPages, SamplingPeriodAndSummaryTexts) {
    char text[200];
    gSetup.ExternalClock = 0;
    // The choices are list positions, not values. Position 0 stands for 1, position 2 for 5 and
    // position 12 for 10000, and the unit choice picks µs (0) or ms (1).
    gSamplingValueChoice = 2;
    gSamplingUnitChoice = 1;
    FormatSamplingPeriodChoice(text, sizeof text);
    EXPECT_STREQ(text, "5ms");
    gSamplingValueChoice = 12;
    gSamplingUnitChoice = 0;
    FormatSamplingPeriodChoice(text, sizeof text);
    EXPECT_STREQ(text, "10000\xB5s");
    gSamplingValueChoice = 200;   // out of its list: the first entry
    FormatSamplingPeriodChoice(text, sizeof text);
    EXPECT_STREQ(text, "1\xB5s");
    // The external clock takes precedence: the value and unit choices are still set but no longer
    // appear in the text.
    gSetup.ExternalClock = 1;
    FormatSamplingPeriodChoice(text, sizeof text);
    EXPECT_STREQ(text, " externe (VL16)");

    gSetup.SaveOption = 1;
    gSetup.SaveInDirectMode = 1;
    // With no medium present a file save is reported as impossible, yet the summary still goes on
    // to the acquisition period, here the external clock set above.
    gMediaPresentCount = 0;
    FormatSaveSummary(text, sizeof text);
    EXPECT_STREQ(text, "Sauvegarde Fichier Impossible P\xE9riode acquisition  externe (VL16)");
    FormatRealTimeSaveLine(text, sizeof text);
    // The literal is split after \xE9 because the next letter, e, is a hexadecimal digit and would
    // be read as part of the escape. The start line below is split before its c for the same
    // reason.
    EXPECT_STREQ(text, "Sauvegarde\ntemps r\xE9" "el:Impossible ");
    // Without saving, the summary leaves out the acquisition period as well.
    gSetup.SaveOption = 0;
    FormatSaveSummary(text, sizeof text);
    EXPECT_STREQ(text, "Sauvegarde Sans");
    gSetup.PreTriggerPercent = 5;
    gRecordingStartChoice = 2;
    FormatStartLine(text, sizeof text);
    EXPECT_STREQ(text, "D\xE9part Attente   Pr\xE9-d\xE9" "clenchement5 %");
}

TEST_F(LegacyPages, ConditionTimeShortForm) {
    // The first three bytes are hours, minutes and seconds. The sixth, 17, appears only in the
    // long form.
    const uint8_t time[7] = {12, 34, 56, 0, 5, 17, 124};
    char text[64];
    FormatConditionTime(text, sizeof text, time, 0);
    EXPECT_STREQ(text, "12h34m56");
    FormatConditionTime(text, sizeof text, time, 1);
    // The ninth character is the space after the time. What follows is checked only for containing
    // the 17, so the layout of that part is left open.
    EXPECT_EQ(std::string(text).substr(0, 9), "12:34:56 ");
    EXPECT_NE(std::string(text).find("17"), std::string::npos);
}

TEST_F(LegacyPages, UnreachableThresholdByConditionKind) {
    ConditionRecord condition{};
    condition.ChannelMode = 1;
    ChannelSetAdd(&condition.S2Channels, 7);
    // For a channel of the S2 set the entry at index 1 counts, and the raw value 0xFFFF marks a
    // threshold that cannot be reached.
    gThresholdsRaw[7][1] = 0xFFFF;
    EXPECT_EQ(HasUnreachableThreshold(condition), 1);
    gThresholdsRaw[7][1] = 1234;
    EXPECT_EQ(HasUnreachableThreshold(condition), 0);
    gThresholdsRaw[7][1] = 0xFFFF;
    // The threshold is unreachable again at this point, so the 0 can come only from the condition
    // being off.
    condition.IsLogic = kConditionOff;   // off: whatever the thresholds
    EXPECT_EQ(HasUnreachableThreshold(condition), 0);
}

TEST_F(LegacyPages, SensorZeroRunsASecondPassOnlyAfterAShift) {
    const int channel = 3;
    gActiveChannel = channel;
    gSetup.function[channel] = 2;   // aX + b
    gSetup.coeffFoncA[channel] = 2.0f;
    gSetup.coeffFoncB[channel] = 0.0f;
    // The law must be applied before gCodeScale and gCodeOffset are read, since the expected
    // results are worked out from them.
    ApplyChannelScale(channel, 1);
    // With a scale of 0 every offset would come out as 0 and the checks below would prove nothing.
    ASSERT_NE(gCodeScale[channel], 0.0f);
    // The input on its zero: the displayed value does not move.
    gRawFrame[channel] = static_cast<uint16_t>(gCodeOffset[channel]);
    // The cast drops the fraction of the code offset, so what is left is less than one code, not
    // necessarily 0. The expected b takes this remainder into account.
    const float rest = (gRawFrame[channel] - gCodeOffset[channel]) * gCodeScale[channel];
    // The result is the number of passes: 1 when the first correction was too small to need a
    // second look, 2 after a real shift.
    EXPECT_EQ(CalibrateSensorZero(), 1);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncB[channel], -rest * 2.0f);
    // An offset of 0.5 % of the range: b takes -offset x a, then a second
    // look finds it settled.
    ApplyChannelScale(channel, 1);
    gRawFrame[channel] = static_cast<uint16_t>(gRawFrame[channel] + 300);
    const float offset = (gRawFrame[channel] - gCodeOffset[channel]) * gCodeScale[channel];
    // Makes sure that the 300 codes really move the displayed value, offset x a, by at least
    // 0.005; otherwise a second pass could not be expected.
    ASSERT_GE(std::fabs(offset * 2.0f), 0.005f);
    EXPECT_EQ(CalibrateSensorZero(), 2);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncB[channel], -offset * 2.0f);
    // Without the linear law a takes a - b + offset and b the offset.
    gSetup.function[channel] = 0;
    gSetup.coeffFoncA[channel] = 1.0f;
    // A b other than 0 beforehand shows that it is replaced by the offset, not added to. Unlike
    // the linear law, the offset goes in with its own sign and without the factor a.
    gSetup.coeffFoncB[channel] = 0.25f;
    ApplyChannelScale(channel, 1);
    gRawFrame[channel] = static_cast<uint16_t>(gCodeOffset[channel] + 300);
    const float third = (gRawFrame[channel] - gCodeOffset[channel]) * gCodeScale[channel];
    CalibrateSensorZero();
    EXPECT_FLOAT_EQ(gSetup.coeffFoncB[channel], third);
}

TEST_F(LegacyPages, ChannelMenuOpensOnItsChannelWithTheFrame) {
    ShowChannelMenu(21);
    EXPECT_EQ(gMenuScreen, 4);
    EXPECT_EQ(gActiveChannel, 21);
    EXPECT_EQ(gCursorChannel, 21);
    char text[kTextCellColumns + 1];
    // Reads back the drawn text one line height below y = 16. Channel 21 is named B2, as channel
    // 20 is B1 and channel 30 is B11.
    ReadTextCellLine(0, 16 + kLineHeight, text);
    EXPECT_NE(std::string(text).find("B2"), std::string::npos) << text;
    // Zeroed so that a page opened by the refused call would show.
    gMenuScreen = 0;
    ShowChannelMenu(244);   // not a channel of the page: nothing
    EXPECT_EQ(gMenuScreen, 0);
}

TEST_F(LegacyPages, SubKindIsRefusedWhileRunning) {
    gActiveChannel = 2;
    gSetup.SubKind[2] = 0;
    EXPECT_EQ(SetChannelSubKind(1), 1);
    EXPECT_EQ(gSetup.SubKind[2], 1);
    // State 2 counts as running. The change is then refused with a 0 result and an error post, and
    // the earlier value stays.
    gSavedState.AcquisitionState = 2;
    EXPECT_EQ(SetChannelSubKind(0), 0);
    EXPECT_EQ(gSetup.SubKind[2], 1);
    EXPECT_EQ(ErrorPosts(), 1);
}

TEST_F(LegacyPages, SensorZeroItemAsksForTheSignalFirst) {
    gActiveChannel = 3;
    // Nothing is calibrated yet: the call leaves a request to apply the signal and a callback that
    // waits for validation.
    StartSensorZeroCalibration();
    EXPECT_EQ(ErrorPosts(), 1);
    ASSERT_NE(gPendingMessage, nullptr);
    EXPECT_STREQ(Tr(gPendingMessage->text), "Appliquer le signal");
    EXPECT_NE(gMenuValidateCallback, nullptr);
}

TEST_F(LegacyPages, ConditionRowsStopAtTheListedChannels) {
    ConditionRecord condition{};
    gEditedCondition = &condition;
    ChannelSetAdd(&condition.S1Channels, 4);
    ChannelSetAdd(&condition.S1Channels, 9);
    ChannelSetAdd(&condition.S2Channels, 30);
    // Channel rows begin at row 2 and list the S1 channels in rising order, then those of S2. Rows
    // before and after the list give -1.
    EXPECT_EQ(ChannelAtCursorRow(2), 4);
    EXPECT_EQ(ChannelAtCursorRow(3), 9);
    EXPECT_EQ(ChannelAtCursorRow(4), 30);
    EXPECT_EQ(ChannelAtCursorRow(5), -1);   // past the list: no channel 244 and on
    EXPECT_EQ(ChannelAtCursorRow(1), -1);
    gConditionPage.threshold = 0;
    RemoveThresholdChannelAtRow(5);   // nothing done
    EXPECT_EQ(CountChannelsInSet(condition.S1Channels), 2);
    // The same row is removed twice on purpose: once channel 4 is gone, channel 9 moves up into
    // row 2.
    RemoveThresholdChannelAtRow(2);
    RemoveThresholdChannelAtRow(2);
    EXPECT_EQ(CountChannelsInSet(condition.S1Channels), 0);
    char text[200];
    // With S1 empty the summary starts at the S2 channel 30, named B11.
    FormatConditionSummary(text, sizeof text, condition);
    EXPECT_EQ(std::string(text).substr(0, 7), "B11(S2)") << text;
}

TEST_F(LegacyPages, ConditionSummaryShowsThreeEntriesThenEtc) {
    ConditionRecord condition{};
    condition.Combination = 0;
    condition.LevelMode = 1;
    // Four channels are one more than the summary spells out, so the fourth, A4, is replaced by
    // etc.
    for (int c : {0, 1, 2, 3}) ChannelSetAdd(&condition.S1Channels, c);
    // Membership in the below set turns the sign round: channel 1, named A2, gets < while its
    // neighbours keep >.
    ChannelSetAdd(&condition.S1BelowChannels, 1);
    char text[200];
    FormatConditionSummary(text, sizeof text, condition);
    EXPECT_STREQ(text, "A1(S1) >  ou A2(S1) <  ou A3(S1) > etc");
    ConditionRecord empty{};
    FormatConditionSummary(text, sizeof text, empty);
    EXPECT_STREQ(text, "");
}

TEST_F(LegacyPages, DirectionChoiceAddsOrRemovesTheRowChannel) {
    ConditionRecord condition{};
    gEditedCondition = &condition;
    ChannelSetAdd(&condition.S1Channels, 12);
    // below is the choice made on the page and is copied into the set for the channel at the row.
    // Row 2 is the first channel row, here channel 12.
    gConditionPage.below = 1;
    SetThresholdDirectionAtRow(2);
    EXPECT_EQ(ChannelSetHasBit(condition.S1BelowChannels, 12), 1);
    gConditionPage.below = 0;
    SetThresholdDirectionAtRow(2);
    EXPECT_EQ(ChannelSetHasBit(condition.S1BelowChannels, 12), 0);
}

TEST_F(LegacyPages, MenuPeriodTextsReadTheTable) {
    char text[32];
    const struct {
        int index;
        const char* text;
    } cases[] = {{34, "1 min"}, {35, "2 min"}, {37, "10 min"}, {38, "20 min"}, {39, "30 min"}};
    for (const auto& c : cases) {
        FormatMenuPeriodText(text, sizeof text, c.index);
        EXPECT_STREQ(text, c.text) << c.index;
    }
    // Index 40 is past the table. The buffer still holds \"30 min\" from the loop, so the
    // formatter must actively empty it.
    FormatMenuPeriodText(text, sizeof text, 40);
    EXPECT_STREQ(text, "");
}

TEST_F(LegacyPages, PulseEditorClampsAndSpeedSplits) {
    // The editor keeps 160 to 50000, both included. The setup counts tenths of a pulse, so the
    // lower limit of 160 becomes 16.0 pulses per mm in gPulsesPerMm.
    const struct {
        uint16_t edited, stored;
    } cases[] = {{0, 160}, {160, 160}, {161, 161}, {49999, 49999}, {50000, 50000}, {65535, 50000}};
    for (const auto& c : cases) {
        gSetup.PulsesPerMm = c.edited;
        OnPulsesPerMmEdited();
        EXPECT_EQ(gSetup.PulsesPerMm, c.stored);
        EXPECT_FLOAT_EQ(gPulsesPerMm, c.stored / 10.0f);
    }
    // Index 7 is position 2 in a group of five and index 12 is position 2 in a group of nine,
    // which fits groups that start at 5 and 10.
    const ChartSpeedSplit slow = SplitChartSpeedIndex(7);
    EXPECT_EQ(slow.unit, 0);
    EXPECT_EQ(slow.value, 2);
    EXPECT_EQ(slow.count, 5);
    const ChartSpeedSplit fast = SplitChartSpeedIndex(12);
    EXPECT_EQ(fast.unit, 1);
    EXPECT_EQ(fast.value, 2);
    EXPECT_EQ(fast.count, 18 - 9);
}

TEST_F(LegacyPages, ModeMenuOffersTheModesAndPostsTheCaption) {
    gPaperPrinterFitted = 0;
    ShowModeMenu();
    EXPECT_EQ(gMenuScreen, 19);
    // The first item offers the mode that is not in use: memory while in direct mode, and direct
    // further down once AcquisitionModeOn is set.
    EXPECT_EQ(MenuItemAt(0, 0)->label, kTxtPgModeMemoire);
    EXPECT_EQ(MenuItemAt(0, 5)->label, kTxtPgModeAnalyse);
    EXPECT_EQ(MenuItemAt(0, 6), nullptr);
    ASSERT_NE(gPendingMessage, nullptr);
    EXPECT_STREQ(Tr(gPendingMessage->text), "Mode\ndirect ");
    EXPECT_GE(ErrorPosts(), 1);
    gPaperPrinterFitted = 1;
    gSetup.AcquisitionModeOn = 1;
    gSetup.TemplateMode = 1;
    ShowModeMenu();
    gPaperPrinterFitted = 0;
    EXPECT_EQ(MenuItemAt(0, 0)->label, kTxtPgModeDirect);
    EXPECT_STREQ(Tr(gPendingMessage->text), "Mode\ngabarit");
    // The file mode goes before the template mode, which is still switched on here.
    gSetup.RecordToFile = 1;
    EXPECT_EQ(ModeBannerText(), kTxtPgModeFichier);
    // Analysis mode has no caption: the call returns nullptr even though the flags of the other
    // modes are still set.
    gSetup.AnalysisMode = 1;
    EXPECT_EQ(SetModeCaptionMessage(), nullptr);
}

// The "Option" panel of menu screen 14: its columns, the paper printer's
// one only with a printer, and its caption.
TEST_F(LegacyPages, OptionPanelOffersItsColumns) {
    for (uint8_t printer : {0, 1}) {
        gPaperPrinterFitted = printer;
        // The post counter runs on through both rounds, so each round compares with its own
        // starting count.
        const int posts = ErrorPosts();
        ShowOptionPanel();
        EXPECT_EQ(gMenuScreen, 14);
        EXPECT_EQ(gMenuColumnCount, 5 + printer);
        EXPECT_STREQ(Tr(gMenuColumnTitles[0]), "Batterie");
        EXPECT_STREQ(Tr(gMenuColumnTitles[1]), "Min reglage LCD ");
        EXPECT_STREQ(Tr(gMenuColumnTitles[2]), "R(10M\x92) :");
        EXPECT_STREQ(Tr(gMenuColumnTitles[3]), printer ? "R\xe9glage moteur" : "Modif Xilimp par JTAG");
        // The printer's column is inserted at index 3 and pushes the later ones along, so the
        // charger column moves from 3 to 4.
        EXPECT_EQ(ColumnOf(kTxtTsCharger), 3 + printer);
        ASSERT_NE(gPendingMessage, nullptr);
        EXPECT_STREQ(Tr(gPendingMessage->text), "Option");
        EXPECT_GT(ErrorPosts(), posts) << "the caption is posted";
    }
    gPaperPrinterFitted = 0;
}

// The panel's items: the device configuration marked for saving, the
// backlight floor kept at 25 and applied at once, and the head device's
// reprogramming, which this instrument cannot do, said to have failed.
TEST_F(LegacyPages, OptionPanelItemsTakeEffect) {
    // The device configuration and the backlight level are not part of the setup record, so the
    // fixture does not restore them and this test does so itself.
    const AppConfig config = gAppConfig;
    const uint32_t backlight = gBacklightLevel;
    struct Case {
        uint8_t typed;
        uint8_t kept;
    };
    // Values above 25 are cut to 25 and smaller ones are kept, so 40 gives 25 and 3 stays 3.
    for (const Case& c : {Case{40, 25}, Case{25, 25}, Case{3, 3}}) {
        gAppConfigChanged = 0;
        gAppConfig.minimumBacklight = c.typed;
        OnMinimumBacklightItem();
        EXPECT_EQ(gAppConfig.minimumBacklight, c.kept) << int(c.typed);
        // The level applied at once lies 7 above the stored minimum: 25 gives 32 and 3 gives 10.
        EXPECT_EQ(gBacklightLevel, c.kept + 7u) << int(c.typed);
        EXPECT_EQ(gAppConfigChanged, 1) << int(c.typed);
    }
    gAppConfigChanged = 0;
    OnBatteryCorrectionItem();
    EXPECT_EQ(gAppConfigChanged, 1);
    OnLoadHeadDeviceItem();
    ASSERT_NE(gPendingMessage, nullptr);
    EXPECT_STREQ(Tr(gPendingMessage->text), "Erreur de sauvegarde");
    gAppConfig = config;
    gAppConfigChanged = 0;
    SetBacklightLevel(backlight);
}

TEST_F(LegacyPages, PaperPageByKindAndClock) {
    gSetup.NumericMode = 0;
    gSetup.ChartSpeedOption = 1;
    ShowPaperMenu();
    EXPECT_GE(ColumnOf(kTxtPgImpulsion), 0);
    // The external clock option stays on, so it is the numeric mode alone that takes the pulse
    // column away.
    gSetup.NumericMode = 1;
    ShowPaperMenu();
    EXPECT_LT(ColumnOf(kTxtPgImpulsion), 0);
    gSetup.ChartSpeedOption = 1;
    gSetup.NumericMode = 0;
    // Stored in tenths, so the line shows 16.0/mm.
    gSetup.PulsesPerMm = 160;
    char text[120];
    FormatPaperLine(text, sizeof text);
    EXPECT_STREQ(text, "Mode F(t) Vitesse papier  externe (VL16) 16.0/mm");
}

TEST_F(LegacyPages, XyAndFtItemsAreRefusedWhileRunning) {
    gSetup.DisplayView = 0;
    gSetup.DisplayKind = 0;
    // Choosing XY sets the view and the kind together, and both are checked.
    SelectXyItem();
    EXPECT_EQ(gSetup.DisplayView, 1);
    EXPECT_EQ(gSetup.DisplayKind, 1);
    gSavedState.ChartRunState = 1;
    SelectFtItem();
    EXPECT_EQ(gSetup.DisplayView, 1) << "refused while the chart runs";
    // The memory page's choice, already toggled by the engine, goes back.
    gSetup.DisplayKind = 0;
    OnMemoryXyChoice();
    EXPECT_EQ(gSetup.DisplayKind, 1);
    gSavedState.ChartRunState = 0;
    gSetup.AcquisitionModeOn = 1;
    gSetup.DisplayKind = 0;
    // With the chart stopped the view takes over the chosen kind, in both directions.
    OnMemoryXyChoice();
    EXPECT_EQ(gSetup.DisplayView, 0);
    gSetup.DisplayKind = 1;
    OnMemoryXyChoice();
    EXPECT_EQ(gSetup.DisplayView, 1);
    SetGridPattern(3);
    EXPECT_EQ(gSetup.GridPattern, 3);
    // A pattern outside the range falls back to 0 and is not cut to the highest one.
    SetGridPattern(9);
    EXPECT_EQ(gSetup.GridPattern, 0);
}

TEST_F(LegacyPages, AskStopRecorderPendsTheQuestionAndSavesOnALowBattery) {
    // The configuration file is looked for below this temporary root, so the test starts without
    // one and the first check can expect none.
    TempRoot root;
    const uint16_t battery = gBatteryFiltered.load();
    gBatteryFiltered = 12000;
    AskStopRecorder();
    EXPECT_FALSE(std::filesystem::exists(root.path() + "/FlashDisk/qes580.cnf"));
    // The level that triggers saving lies between the two readings: 12000 writes no file and 9500
    // does. The question is asked whatever the reading.
    gBatteryFiltered = 9500;
    AskStopRecorder();
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/FlashDisk/qes580.cnf"));
    gBatteryFiltered = battery;
    ASSERT_NE(gPendingMessage, nullptr);
    EXPECT_STREQ(Tr(gPendingMessage->text), "Voulez vous arr\xEAter l'enregistreur ?");
}

TEST_F(LegacyPages, NumericScreenTilesAndLogicBits) {
    ChannelSetClear(&gSetup.RecordedChannels);
    const struct {
        int channels;
        bool logic;
        int columns, height;
    } cases[] = {{3, false, 1, 60}, {3, true, 1, 60}, {5, false, 1, 50}, {6, false, 1, 37},
                 {9, false, 2, 34}, {12, true, 2, 40}};
    for (const auto& c : cases) {
        ChannelSetClear(&gSetup.RecordedChannels);
        for (int n = 0; n < c.channels; ++n) ChannelSetAdd(&gSetup.RecordedChannels, n);
        // Member 244, one past the last function channel, stands for the logic inputs and adds one
        // tile, so 12 channels give 13 tiles.
        if (c.logic) ChannelSetAdd(&gSetup.RecordedChannels, 244);
        BuildNumericScreen();
        EXPECT_EQ(gNumericScreen.tiles, c.channels + (c.logic ? 1 : 0));
        EXPECT_EQ(gNumericScreen.columns, c.columns);
        EXPECT_EQ(gNumericScreen.fontHeight, c.logic && c.channels == 3 ? 60 : c.height);
    }
    // Sixteen digits, three spaces and the terminator need 20 characters, so 24 are enough.
    char bits[24];
    FormatLogicInputBits(bits, 0x8421);
    EXPECT_STREQ(bits, "1000 0100 0010 0001");
}

// Adds a plot of known size and four cursors to the page fixture. Positions are thousandths of the
// plot: entries 0 and 1 are the time cursors, 2 and 3 the level cursors. The earlier positions and
// chart direction are put back before the base tear-down.
class DrawnCursors : public LegacyPages {
protected:
    void SetUp() override {
        LegacyPages::SetUp();
        // The worked numbers in the tests use top 20, left 10, width 500 and height 400, with a
        // level band that starts 100 below the top and is 200 high.
        gDrawnPlot = {20, 10, 500, 400, 100, 200, 0};
        vertical_ = gVerticalChart;
        for (int k = 0; k < 4; ++k) saved_[k] = gCursorPositions[k];
        gCursorPositions[0] = 100;
        gCursorPositions[1] = 200;
        gCursorPositions[2] = 250;
        gCursorPositions[3] = 750;
        gCursorMode = 0;
        gCursorPairIndex = 0;
        gActiveCursor = 0;
        gCursorDragState = 0;
    }
    void TearDown() override {
        gVerticalChart = vertical_;
        for (int k = 0; k < 4; ++k) gCursorPositions[k] = saved_[k];
        gDrawnPlot = {};
        LegacyPages::TearDown();
    }
    uint8_t vertical_ = 0;
    uint16_t saved_[4] = {};
};

TEST_F(DrawnCursors, HorizontalDragStoresThousandths) {
    gVerticalChart = 0;
    // T2 lies at x = 10 + 200 x 500 / 1000 = 110.
    HandleCursorDrag(111, 300, 1);
    EXPECT_EQ(gActiveCursor, 1);
    // A last argument of 1 starts a touch and picks a cursor; 0 moves the picked one. The pick
    // must therefore come first.
    HandleCursorDrag(260, 300, 0);
    EXPECT_EQ(gCursorPositions[1], 500);   // (260 - 10) of 500 columns
    HandleCursorDrag(900, 300, 0);         // outside the plot: nothing
    EXPECT_EQ(gCursorPositions[1], 500);
    // Level cursor 2 at y = 20 + 100 + 750 x 200 / 1000 = 270.
    HandleCursorDrag(400, 271, 1);
    EXPECT_EQ(gActiveCursor, 3);
    EXPECT_EQ(gCursorMode, 1);
    // Within the band this is (170 - 20 - 100) x 1000 / 200 = 250.
    HandleCursorDrag(400, 170, 0);
    EXPECT_EQ(gCursorPositions[3], 250);
    // The sum here would give (410 - 120) x 1000 / 200 = 1450, which is cut to 1000. The point is
    // still inside the plot, so it is not ignored like the one at x = 900.
    HandleCursorDrag(400, 410, 0);   // below its band: at most 1000
    EXPECT_EQ(gCursorPositions[3], 1000);
}

TEST_F(DrawnCursors, OwnMemoryShownWhileIdleTakesNoTouch) {
    gVerticalChart = 0;
    const uint8_t view = gMemoryViewOn.load();
    gMemoryViewOn = 1;
    // The same pick and drag as in the horizontal test. With the memory view on and no
    // acquisition, neither the active cursor nor its position may change.
    HandleCursorDrag(111, 300, 1);
    HandleCursorDrag(260, 300, 0);
    gMemoryViewOn = view;
    EXPECT_EQ(gCursorPositions[1], 200);
    EXPECT_EQ(gActiveCursor, 0);
}

TEST_F(DrawnCursors, VerticalDragSwapsTheAxes) {
    gVerticalChart = 1;
    // T1 at y = 20 + 400 - 100 x 400 / 1000 = 380.
    EXPECT_EQ(DrawnCursorLine(0), 380);
    HandleCursorDrag(300, 381, 1);
    EXPECT_EQ(gActiveCursor, 0);
    // Time runs upwards from the plot's bottom edge here, so a smaller y gives a larger position.
    HandleCursorDrag(300, 220, 0);
    EXPECT_EQ(gCursorPositions[0], 500);   // 400 + 20 - 220 of 400 rows
    // Level cursor 1 at x = 10 + 250 x 200 / 1000 = 60.
    HandleCursorDrag(61, 200, 1);
    EXPECT_EQ(gActiveCursor, 2);
    // Levels now run along x: (110 - 10) x 1000 / 200 = 500.
    HandleCursorDrag(110, 200, 0);
    EXPECT_EQ(gCursorPositions[2], 500);
}

TEST_F(DrawnCursors, NoPickTakesThePairsOtherCursorAndZeroSizesMoveNothing) {
    gVerticalChart = 0;
    // The cursor lines lie at x = 60 and 110 and at y = 170 and 270, all far from this point. With
    // no line to pick, the touch changes from cursor 0 to its partner 1.
    HandleCursorDrag(400, 30, 1);
    EXPECT_EQ(gActiveCursor, 1);
    // The band height is the divisor when a touch becomes a level, so 0 must leave both level
    // cursors where they are.
    gDrawnPlot.bandHeight = 0;
    gCursorMode = 1;
    gActiveCursor = 2;
    HandleCursorDrag(300, 30, 1);
    HandleCursorDrag(300, 60, 0);
    EXPECT_EQ(gCursorPositions[2], 250);
    EXPECT_EQ(gCursorPositions[3], 750);
}

TEST_F(DrawnCursors, CursorMenuAndModes) {
    OpenCursorMenu();
    EXPECT_EQ(MenuItemAt(0, 0)->label, kTxtPgHorloge);
    EXPECT_EQ(MenuItemAt(0, 1)->label, kTxtPgCurseurAutres);
    EXPECT_LT(ColumnOf(kTxtPgZoomPlus), 0);   // zoom only in memory view
    gCursorPairIndex = 1;
    // The active cursor is the mode's first cursor plus the pair index: 2 + 1 = 3 in level mode,
    // and 0 + 1 = 1 after leaving it.
    EnterCursorMode();
    EXPECT_EQ(gCursorMode, 1);
    EXPECT_EQ(gActiveCursor, 3);
    LeaveCursorMode();
    EXPECT_EQ(gCursorMode, 0);
    EXPECT_EQ(gActiveCursor, 1);
    OnCursorScrollItem();
    EXPECT_EQ(gCursorMode, 2);
    // With the call above this makes five presses, after which the step is back at 0 and has not
    // simply kept growing.
    for (int n = 0; n < 4; ++n) OnCursorScrollItem();
    EXPECT_EQ(gCursorScrollStep, 0);
    SelectCursorPair(0);
    EXPECT_EQ(gCursorMode, 0);
}

TEST_F(DrawnCursors, ClockChoiceAndModeChooser) {
    OpenCursorMenu();
    const MenuItem* clock = MenuItemAt(0, 0);
    // The item points straight at the setup field, so a choice is stored there without a copy in
    // between.
    EXPECT_EQ(clock->value, &gSetup.TimeAxisAbsolute);
    gMemoryViewOn = 0;
    clock->handler();   // idle: the stored acquisition again
    EXPECT_EQ(gMemoryViewOn.load(), 1);
    gMemoryViewOn = 0;
    // The chooser: after a step key the mode and pair follow the active
    // cursor, otherwise the active cursor follows them.
    const MenuItem* chooser = MenuItemAt(0, 4);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(ItemType(*chooser), kItemCustom);
    // Active cursor = 2 x mode + pair. Keys 2104 and 2256 count as step keys, so active 3 gives
    // mode 1 and pair 1; with 1001 or 0 the mode and pair decide, and mode 1 with pair 1 gives
    // active 3.
    const struct {
        uint16_t key;
        uint8_t active, mode, pair;
        uint8_t activeAfter, modeAfter, pairAfter;
    } kCases[] = {{2104, 3, 0, 0, 3, 1, 1}, {2256, 0, 1, 1, 0, 0, 0}, {1001, 0, 1, 1, 3, 1, 1}, {0, 3, 0, 0, 0, 0, 0}};
    for (const auto& c : kCases) {
        gLastLegacyKeyCode = c.key;
        gActiveCursor = c.active;
        gCursorMode = c.mode;
        gCursorPairIndex = c.pair;
        chooser->handler();
        EXPECT_EQ(gActiveCursor, c.activeAfter) << c.key;
        EXPECT_EQ(gCursorMode, c.modeAfter) << c.key;
        EXPECT_EQ(gCursorPairIndex, c.pairAfter) << c.key;
    }
    gLastLegacyKeyCode = 0;
}

TEST_F(DrawnCursors, OverlayInXyDisplayFollowsTheXChannel) {
    gSetup.DisplayView = 1;
    gSetup.XChannel = 7;
    gCursorAxisSwap = 0;
    gActiveChannel = 7;
    DrawCursorOverlay();
    EXPECT_EQ(gVerticalChart, 1);
    EXPECT_EQ(gCursorAxisSwap, 1);
    // Reset by hand so that the next draw, with a channel other than the X channel, is judged
    // without the swap made by the first.
    gCursorAxisSwap = 0;
    gActiveChannel = 8;
    DrawCursorOverlay();
    EXPECT_EQ(gVerticalChart, 0);
    // A level-cursor channel outside the displayed set is not shown unless
    // the axes are swapped.
    gSetup.DisplayView = 0;
    gCursorMode = 1;
    // The displayed set is not part of the setup record, so it is kept here and put back at the
    // end.
    const ChannelSet displayed = gDisplayChannelSet;
    ChannelSetClear(&gDisplayChannelSet);
    gCursorChannel = 9;
    DrawCursorOverlay();
    EXPECT_EQ(gCursorShown, 0);
    // The swap alone is enough to show the cursor, although channel 9 is still missing from the
    // displayed set.
    gCursorAxisSwap = 1;
    DrawCursorOverlay();
    EXPECT_EQ(gCursorShown, 1);
    gCursorAxisSwap = 0;
    ChannelSetAdd(&gDisplayChannelSet, 9);
    DrawCursorOverlay();
    EXPECT_EQ(gCursorShown, 1);
    gDisplayChannelSet = displayed;
}

TEST_F(LegacyPages, AnalysisItemColourOfAChannelItemIsItsChannels) {
    const uint32_t saved[2] = {gEpaItems[0], gEpaItems[1]};
    gEpaItems[0] = MakeEpaItem(kEpaItemChannel, 0, 0, 12);
    gEpaItems[1] = MakeEpaItem(kEpaItemVoltage);
    gSetup.color[12] = 0x123456;
    gSetup.AnalysisItemColour[1] = 0x654321;
    // Items are numbered from 1, so 1 means gEpaItems[0], a channel item that takes the colour of
    // channel 12. Item 2 is no channel and uses its own entry at index 1. Numbers 0 and 61 lie
    // outside the list and give the grid colour.
    EXPECT_EQ(GetAnalysisItemColour(1), 0x123456u);
    EXPECT_EQ(GetAnalysisItemColour(2), 0x654321u);
    EXPECT_EQ(GetAnalysisItemColour(0), gSetup.GridColour);
    EXPECT_EQ(GetAnalysisItemColour(61), gSetup.GridColour);
    gEpaItems[0] = saved[0];
    gEpaItems[1] = saved[1];
}

TEST_F(LegacyPages, HeaderZonesOpenTheModePage) {
    gTouchX = 40;
    // The header is split by height: y = 3 falls in the upper half, which opens the mode page, and
    // y = 12 in the lower one.
    gTouchY = 3;
    gMenuAreaLeft = 100;
    gMenuUiState = kMenuUiMenuShown;
    DispatchLegacyTouch(0);
    EXPECT_EQ(gMenuScreen, 19);
    gMenuScreen = 0;
    gTouchY = 12;   // the lower half right of the corner: the trigger hook, which is empty
    DispatchLegacyTouch(0);
    EXPECT_EQ(gMenuScreen, 0);
    gMenuAreaLeft = 8;
}

TEST_F(LegacyPages, TraceHeaderFifthsRunTheirActions) {
    // Static, because the actions are plain function pointers and a lambda that captures cannot
    // become one.
    static int runs[5] = {};
    gTraceHeaderActions[0] = [] { ++runs[0]; };
    gTraceHeaderActions[4] = [] { ++runs[4]; };
    // Shown, from y = 20 up to but not including 40, which is why y = 40 gives -1.
    gTraceHeader = {1, 20, 40};
    gMenuAreaRight = 641;   // a band of 640: fifths of 128
    EXPECT_EQ(TraceHeaderPart(0, 30), 0);
    EXPECT_EQ(TraceHeaderPart(127, 30), 0);
    EXPECT_EQ(TraceHeaderPart(128, 30), 1);
    EXPECT_EQ(TraceHeaderPart(639, 30), 4);
    EXPECT_EQ(TraceHeaderPart(640, 30), -1);
    EXPECT_EQ(TraceHeaderPart(100, 40), -1);
    gMenuUiState = kMenuUiTraceScreen;
    // 630 / 128 falls in fifth 4, 5 in fifth 0 and 300 in fifth 2, which has no action and must be
    // passed over.
    gTouchX = 630;
    gTouchY = 25;
    DispatchLegacyTouch(0);
    gTouchX = 5;
    DispatchLegacyTouch(0);
    gTouchX = 300;   // a fifth without an action
    DispatchLegacyTouch(0);
    // A hidden header takes no touch, so the last one at 630 must leave the count at 1.
    gTraceHeader.shown = 0;
    gTouchX = 630;
    DispatchLegacyTouch(0);
    EXPECT_EQ(runs[4], 1);
    EXPECT_EQ(runs[0], 1);
    gTraceHeaderActions[0] = gTraceHeaderActions[4] = nullptr;
    gTraceHeader = {};
    gMenuAreaRight = 640;
}

TEST_F(LegacyPages, PageStepKeysReachThePageHook) {
    static int steps = 0;
    static int lists = 0;
    gPageStepHook = [](int d) { steps += d; };
    // The factor 10 keeps the two hooks apart: a list step that reached the page hook would give a
    // different total.
    gPageListHook = [](int d) { lists += 10 * d; };
    DispatchStepKey(1232);
    DispatchStepKey(1232);
    DispatchStepKey(2256);
    DispatchStepKey(4304);
    DispatchStepKey(1248);
    DispatchStepKey(1248);
    gPageStepHook = nullptr;
    gPageListHook = nullptr;
    // With both hooks empty the key must be ignored, and the totals stay as they were.
    DispatchStepKey(1232);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(lists, -10);
}

TEST_F(LegacyPages, ToolbarButtonsOpenTheirPages) {
    const struct {
        int button;
        uint8_t screen;
    } cases[] = {{0, 19}, {3, 4}, {6, 8}};
    for (const auto& c : cases) {
        gMenuScreen = 0;
        gMenuUiState = kMenuUiToolbarPage;
        // The touch point comes from the button's own box, 5 pixels inside its top left corner, so
        // the test also covers finding the button by position.
        const ToolbarBox box = ToolbarButtonBox(kToolbarButtons[c.button]);
        gTouchX = static_cast<int16_t>(box.left + 5);
        gTouchY = static_cast<int16_t>(box.top + 5);
        OnToolbarButtonTouch();
        EXPECT_EQ(gMenuScreen, c.screen) << c.button;
    }
}

}  // namespace
