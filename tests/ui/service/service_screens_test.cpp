// The service screens: the rules of the adjustment page and its windows
// (word colours, steps, clamps, durations, progress), the lock countdown and
// unlock presses with the remote lock, the four-hour screen test, and the
// screens themselves on the headless application in the six languages.
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <string>

#include "acquisition/channel_adjustment.h"
#include "core/device_files.h"
#include "core/instrument_locks.h"
#include "core/melody_request.h"
#include "core/module_record.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/text_lookup.h"
#include "core/ui_command.h"
#include "menus/backlight.h"
#include "menus/calibration_actions.h"
#include "platform/board/board.h"
#include "platform/os/os_time.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_render.h"
#include "remote/keyboard_lock.h"
#include "remote/remote_interpreter.h"
#include "support/temp_root.h"
#include "tests/ui/shell/shell_fixture.h"
#include "tests/ui/shell/top_window.h"
#include "tests/ui/unclipped.h"
#include "ui/service/lock_windows.h"
#include "ui/service/page_ajustage.h"
#include "ui/service/page_damier.h"
#include "ui/service/service_rules.h"
#include "ui/service/service_windows.h"
#include "ui/shell/message_services.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// ------------------------------------------------------------ the rules

TEST(ServiceRules, WordBrushesAtTheirBounds) {
    // The words are held as int so that one table serves the unsigned gains and references and the
    // signed offsets; kind selects the function and the cast. Each limit appears with its
    // neighbour: gain 44563 is out of range and 44564 normal, offset 6599 is normal and 6600 out.
    // The default values 52428, 0 and 50000 have a brush of their own, though they lie inside the
    // normal range.
    const struct {
        int kind;  // 0 gain, 1 offset, 2 reference
        int word;
        WordBrush brush;
    } cases[] = {
        {0, 52428, WordBrush::Default}, {0, 44563, WordBrush::OutOfRange}, {0, 57670, WordBrush::OutOfRange},
        {0, 44564, WordBrush::Normal},  {0, 57669, WordBrush::Normal},     {0, 0, WordBrush::OutOfRange},
        {1, -6600, WordBrush::OutOfRange}, {1, 6600, WordBrush::OutOfRange}, {1, -6599, WordBrush::Normal},
        {1, 6599, WordBrush::Normal},   {1, 0, WordBrush::Default},        {2, 50000, WordBrush::Default},
        {2, 45000, WordBrush::OutOfRange}, {2, 55000, WordBrush::OutOfRange}, {2, 45001, WordBrush::Normal},
        {2, 54999, WordBrush::Normal},
    };
    for (const auto& c : cases) {
        const WordBrush brush = c.kind == 0   ? GainWordBrush(static_cast<uint16_t>(c.word))
                                : c.kind == 1 ? OffsetWordBrush(static_cast<int16_t>(c.word))
                                              : ReferenceWordBrush(static_cast<uint16_t>(c.word));
        EXPECT_EQ(brush, c.brush) << c.kind << " " << c.word;
    }
}

// Index 13 steps the range down and 14 up, between 1 and 17; 15 leaves it alone, and range 0 stays
// 0 on a step down. Indices 20 and 21 step the channel down and up between 0 and 19. Only the
// column that belongs to the row's index is compared, so the other one has no effect.
TEST(ServiceRules, RangeAndChannelStepsStopAtTheirEnds) {
    const struct {
        int value, index, range, channel;
    } cases[] = {
        {1, 13, 1, 0}, {2, 13, 1, 1}, {17, 14, 17, 18}, {16, 14, 17, 17}, {0, 13, 0, 0}, {5, 15, 5, 5},
        {0, 20, 0, 0}, {19, 21, 19, 19}, {18, 21, 18, 19}, {7, 20, 7, 6},
    };
    for (const auto& c : cases) {
        if (c.index == 13 || c.index == 14 || c.index == 15) {
            EXPECT_EQ(StepAdjustRange(c.value, c.index), c.range) << c.value << " " << c.index;
        }
        if (c.index == 20 || c.index == 21) {
            EXPECT_EQ(StepAdjustChannel(c.value, c.index), c.channel) << c.value << " " << c.index;
        }
    }
}

TEST(ServiceRules, KeypadClampsDurationsAndProgress) {
    EXPECT_EQ(ClampColdJunction(30), 25);
    EXPECT_EQ(ClampColdJunction(12), 18);
    // NaN compares false with every number, so a clamp made of plain comparisons could let it
    // through. Both clamps must send it to their lower limit.
    EXPECT_EQ(ClampColdJunction(NAN), 18);
    EXPECT_EQ(ClampColdJunction(21.5), 21.5);
    EXPECT_EQ(ClampModuleNumber(12000), 10000u);
    EXPECT_EQ(ClampModuleNumber(-3), 0u);
    EXPECT_EQ(ClampModuleNumber(NAN), 0u);
    // The fraction is dropped, not rounded: 4321.7 gives 4321.
    EXPECT_EQ(ClampModuleNumber(4321.7), 4321u);
    // Steps 0 to 5 last 20 s and steps 6 to 17 last 4 s.
    for (int step = 0; step <= 17; ++step) EXPECT_EQ(CalibratorDuration(step), step > 5 ? 4 : 20) << step;
    EXPECT_DOUBLE_EQ(AdjustFullScale(1), 0.001);
    EXPECT_DOUBLE_EQ(AdjustFullScale(17), 200);
    // Step 0 is the offset, which has no range, so its full scale is 0. The other steps are in
    // volts, from 0.001 to 200.
    EXPECT_DOUBLE_EQ(AdjustFullScale(0), 0);
    // A 10 s run: 1 to 11, then 0 while the run goes on.
    int32_t seconds = 0;
    std::string seen;
    // The count goes one past the duration before it wraps: with 10 it reaches 11, then gives 0
    // and starts again at 1.
    for (int i = 0; i < 13; ++i) {
        seconds = NextProgressSecond(seconds, 10);
        seen += std::to_string(seconds) + " ";
    }
    EXPECT_EQ(seen, "1 2 3 4 5 6 7 8 9 10 11 0 1 ");
}

TEST(ServiceRules, BatteryAndBacklightSettingsStayInTheirLimits) {
    // Index 3 steps down, 4 steps up and any other leaves the value alone. The coefficient stays
    // within -100 to 100 and the level within 0 to 62. A value already outside is brought to the
    // limit first and stepped afterwards: -120 stepped up becomes -100, then -99, and 130 stepped
    // down gives the level 62, then 61.
    const struct {
        int value, index, coefficient, level;
    } cases[] = {
        {100, 4, 100, 62}, {-100, 3, -100, 0}, {0, 3, -1, 0}, {0, 4, 1, 1}, {62, 4, 63 - 1 + 1, 62},
        {-99, 3, -100, 0}, {99, 4, 100, 62}, {-120, 4, -99, 1}, {130, 3, 99, 61}, {5, 5, 5, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StepBatteryCoefficient(c.value, c.index), c.coefficient) << c.value << " " << c.index;
        EXPECT_EQ(StepMinimumBacklight(c.value, c.index), c.level) << c.value << " " << c.index;
    }
    gSavedState.Language = 0;
    char text[100];
    FormatBatteryText(10805, 3, text, sizeof text);
    EXPECT_STREQ(text, "Tension batterie 10.805 V\nCoefficient 3");
    // 9007 checks that the decimals keep their leading zeros (9.007, not 9.7), and -101 that the
    // coefficient is limited in the text too.
    FormatBatteryText(9007, -101, text, sizeof text);
    EXPECT_STREQ(text, "Tension batterie 9.007 V\nCoefficient -100");
}

TEST(ServiceRules, TheCountdownBeepsNineTimesThenLocksUnlessLockedAlready) {
    // The second pass reports a remote lock from tick 4 onwards. The beeps and the stop of the
    // timer must not change; only the opening of the window drops out.
    for (const bool remote : {false, true}) {
        uint32_t countdown = 0;
        int beeps = 0, windows = 0, stops = 0;
        for (int tick = 0; tick < 10; ++tick) {
            // The caller owns the countdown and passes it back at each tick. Ticks 0 to 8 beep,
            // and the tenth call stops the timer and, if nothing has locked the recorder yet,
            // opens the window.
            const LockTick t = LockCountdownTick(&countdown, remote && tick >= 4);
            beeps += t.beep;
            windows += t.openWindow;
            stops += t.stopTimer;
            if (tick < 9) {
                EXPECT_FALSE(t.stopTimer) << tick;
            }
        }
        EXPECT_EQ(beeps, 9);
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(windows, remote ? 0 : 1) << "a remote lock during the countdown has its window already";
    }
}

TEST(ServiceRules, FivePressesUnlockAndTheCountStartsAgain) {
    uint32_t presses = 0;
    // The counter belongs to the caller, and the function clears it itself on the fifth press.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(UnlockPress(&presses));
    EXPECT_TRUE(UnlockPress(&presses));
    EXPECT_EQ(presses, 0u) << "the next lock needs five presses again, with no pause first";
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(UnlockPress(&presses));
    EXPECT_TRUE(UnlockPress(&presses));
}

TEST(ServiceRules, TheScreenTestCoversAtFourHoursAndSignalsAfter14700) {
    // The covered column is what the screen already shows, so cover asks for a change and comes
    // only while it is false: 14400 covers once and not again. The melody ignores it and starts
    // strictly after 14700, so a late first tick at 20000 asks for both.
    const struct {
        uint64_t elapsed;
        bool covered, cover, melody;
    } cases[] = {
        {0, false, false, false},       {14399, false, false, false}, {14400, false, true, false},
        {14400, true, false, false},    {14700, true, false, false},  {14701, true, false, true},
        {20000, false, true, true},     {20001, true, false, true},
    };
    for (const auto& c : cases) {
        const DamierTick tick = DamierStep(c.elapsed, c.covered);
        EXPECT_EQ(tick.cover, c.cover) << c.elapsed;
        EXPECT_EQ(tick.melody, c.melody) << c.elapsed;
    }
    // 3999 counts at 1000 per second are 3 whole seconds, the rest being dropped. A frequency of 0
    // must give 0 instead of a division by zero.
    EXPECT_EQ(ElapsedCounterSeconds(5, 5 + 3 * 1000 + 999, 1000), 3u);
    EXPECT_EQ(ElapsedCounterSeconds(0, 10, 0), 0u);
}

// ------------------------------------------------------------ the screens

class ServiceScreens : public TopWindowFixture {
protected:
    // The pages read and change global state, so every test starts from the default set-up, French
    // texts, an empty action queue, no lock and two modules. A test that needs something else sets
    // it before it opens its screen.
    void SetUp() override {
        TopWindowFixture::SetUp();
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        ClearQueue();
        gAppConfig = AppConfig{};
        gRecorderLocked = 0;
        gLockWindowFlag = 0;
        gMelodyRequest = 0;
        gModuleCount = 2;
    }
    // The windows are closed before the lock flags are cleared. Timer 16 is stopped by hand
    // because a test may end while the lock countdown or a count of unlock presses is still using
    // it.
    void TearDown() override {
        CloseAllMessageWindows();
        CloseAllPopups();
        Settle();
        ClearQueue();
        KillUiTimer(16);
        gRecorderLocked = 0;
        gLockWindowFlag = 0;
        gSavedState.Language = 0;
    }
    // Each UTF-16 unit from 128 up becomes '?', so the ASCII parts of a text can be compared and
    // printed as an ordinary string.
    static std::string Narrow(const std::u16string& text) {
        std::string out;
        for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
        return out;
    }
    // The result is null for anything but a text block. The local smart pointer gives up its
    // reference on return, so the pointer serves only to compare identity with the shared brushes
    // and must not be kept.
    static IXRBrush* Foreground(IXRUIElement* element) {
        XRPtr<IXRBrush> brush;
        if (auto* block = dynamic_cast<IXRTextBlock*>(element)) block->GetForeground(&brush);
        return brush.Get();
    }
    // A failed ASSERT leaves only this helper, not the test that called it, which is why the tests
    // look up the grid and check it themselves.
    static void ShowAdjustPage() {
        ASSERT_EQ(ShowPage(12), S_OK);
        Dispatch();
        Layout();
    }
    // A digit is its own child index and the point is child 10; child 18 confirms and 19 cancels.
    // The class check comes first, since the presses mean nothing in another window.
    static void Keypad(const std::string& digits, bool ok = true) {
        ASSERT_EQ(TopClass(), "Wnd_Num");
        Press("grdNum", 13);
        for (char d : digits) Press("grdNum", d == '.' ? 10 : d - '0');
        Press("grdNum", ok ? 18 : 19);
    }

    // As a member it is built before SetUp runs and destroyed after TearDown, so it is there for
    // every file the screens write. The tests read those files back through it.
    TempRoot root;
};

TEST_F(ServiceScreens, TheAdjustmentPageStartsOnTheOffsetOfChannelOne) {
    // The selection and the mode start on values the page must not keep: both are expected to be 0
    // once it is shown.
    gAdjustChannel = 0;
    gAdjustSelection = 9;
    gAdjustMode = 3;
    // The table has 17 words of each kind. Offset n is at child 24 + n and gain n at 41 + n, so
    // the four words changed below appear at children 41, 42, 26 and 27.
    for (int n = 0; n < 17; ++n) {
        gCalibration.gainWords[n] = 50000;
        gCalibration.offsetWords[n] = 12;
    }
    gCalibration.gainWords[0] = 52428;
    gCalibration.gainWords[1] = 44563;
    gCalibration.offsetWords[2] = 0;
    gCalibration.offsetWords[3] = -6600;
    ShowAdjustPage();
    auto page = Named<IXRGrid>("grdAjust");
    auto table = Named<IXRGrid>("grdVoiesA");
    ASSERT_TRUE(page && table);
    EXPECT_EQ(gAdjustSelection, 0);
    EXPECT_EQ(gAdjustMode, 0);
    EXPECT_TRUE(IsChecked(Child(page, 2))) << "Offset";
    // The range controls have no meaning for an offset, so they stay hidden until a gain step is
    // chosen.
    for (int i = 13; i <= 15; ++i) EXPECT_FALSE(Visible(Child(page, i))) << i;
    EXPECT_EQ(Narrow(Text(Child(page, 16))), "Calibrateur  0V");
    EXPECT_EQ(Narrow(Text(Child(page, 23))), "Voie 1");
    EXPECT_EQ(gAdjustDuration, 20);
    // The offsets of the step are marked, but a word's own state is drawn over it.
    EXPECT_EQ(Foreground(Child(table, 24)), gBrushHighlight.Get());
    EXPECT_EQ(Foreground(Child(table, 26)), gBrushDefaultValue.Get());
    EXPECT_EQ(Foreground(Child(table, 27)), gBrushOutOfRange.Get());
    // Gain word 2 holds 50000: in range and not the default, so it keeps the normal brush while
    // the offset step is selected.
    EXPECT_EQ(Foreground(Child(table, 41)), gBrushDefaultValue.Get());
    EXPECT_EQ(Foreground(Child(table, 42)), gBrushOutOfRange.Get());
    EXPECT_EQ(Foreground(Child(table, 43)), gBrushNormal.Get());
    EXPECT_EQ(Narrow(Text(Child(table, 24))), "12");
    EXPECT_EQ(Narrow(Text(Child(table, 42))), "44563");

    // Gain from the offset: step 1, 1 mV, half of it on the calibrator.
    Click(Child(page, 3));
    EXPECT_EQ(gAdjustSelection, 1);
    EXPECT_EQ(Narrow(Text(Child(page, 15))), "Calibre\n1mV");
    EXPECT_EQ(Narrow(Text(Child(page, 16))), "Calibrateur  0.5mV");
    EXPECT_TRUE(Visible(Child(page, 13)));
    EXPECT_EQ(Foreground(Child(table, 43)), gBrushNormal.Get());
    Click(Child(page, 13));  // down at step 1: nothing
    EXPECT_EQ(gAdjustSelection, 1);
    // Twenty presses from step 1 would pass the end, so the step stops at 17. The duration falls
    // to 4 s on the way, as it does for every step above 5.
    for (int i = 0; i < 20; ++i) Click(Child(page, 14));
    EXPECT_EQ(gAdjustSelection, 17);
    EXPECT_EQ(gAdjustDuration, 4);
    EXPECT_EQ(Narrow(Text(Child(page, 15))), "Calibre\n200V");
    // Channels 1 to 20.
    Click(Child(page, 20));
    EXPECT_EQ(Narrow(Text(Child(page, 23))), "Voie 1");
    // Twenty-five presses overshoot on purpose: the channel stops at index 19, shown as "Voie 20".
    for (int i = 0; i < 25; ++i) Click(Child(page, 21));
    EXPECT_EQ(Narrow(Text(Child(page, 23))), "Voie 20");
    // SetUp does not reset the channel, so the test puts it back for those that follow.
    gAdjustChannel = 0;
}

TEST_F(ServiceScreens, AKeypadEntryIsClampedAndClosesNothingBelowIt) {
    ShowAdjustPage();
    auto page = Named<IXRGrid>("grdAjust");
    ASSERT_TRUE(page);
    // A window stands below the keypad: the entry must leave it open.
    gReglageMode = 1;
    Open(26);
    ASSERT_EQ(TopClass(), "Wnd_Reglage");
    Click(Child(page, 9));
    // 30 is above the limit of the cold junction, so 25 is stored, and the button shows the stored
    // value and not the typed one.
    Keypad("30");
    EXPECT_FLOAT_EQ(gReferenceTemperature, 25);
    EXPECT_EQ(TopClass(), "Wnd_Reglage") << "the keypad's answer closes nothing else";
    EXPECT_EQ(Narrow(Text(Child(page, 9))), "Soudure\nfroide: 25.00");
    Click(Child(page, 9));
    Keypad("12");
    EXPECT_FLOAT_EQ(gReferenceTemperature, 18);
    Click(Child(page, 9));
    Keypad("21", false);
    EXPECT_FLOAT_EQ(gReferenceTemperature, 18) << "a cancelled keypad changes nothing";
    EXPECT_EQ(TopClass(), "Wnd_Reglage");
    // The cancelled keypad's handler is gone: the next answer is the module number's alone.
    Click(Child(page, 10));
    // If the handler of the cancelled entry were still waiting, this answer would also reach the
    // cold junction and clamp it to 25; it has to stay at 18.
    Keypad("12000");
    EXPECT_EQ(gNumSoudure, 10000u);
    EXPECT_FLOAT_EQ(gReferenceTemperature, 18);
    EXPECT_EQ(Narrow(Text(Child(page, 10))), "NumMod: 10000");
    // The temperature is a global that SetUp leaves alone, so the test restores it.
    gReferenceTemperature = 23;
}

TEST_F(ServiceScreens, ResetSnifferWritesTheCountersAtOnce) {
    // Six different non-zero values, so that a cleared counter cannot be taken for a kept one, nor
    // one kept counter for another.
    gUsageCounters = UsageCounters{100, 200, 300, 400, 500, 600};
    ShowAdjustPage();
    Click(Child(Named<IXRGrid>("grdAjust"), 22));
    const std::string file = root.Read("FlashDisk/Sniffeur.bin");
    // The size is asserted before the copy, because memcpy would read past the end of a shorter
    // string.
    ASSERT_EQ(file.size(), sizeof(UsageCounters));
    UsageCounters written{};
    std::memcpy(&written, file.data(), sizeof written);
    EXPECT_EQ(written.poweredOnSeconds, 0u);
    EXPECT_EQ(written.highSupplySeconds, 0u);
    EXPECT_EQ(written.fileAcquisitionSeconds, 0u);
    // The reset is partial: the paper chart, memory acquisition and power analysis counters must
    // come through unchanged.
    EXPECT_EQ(written.paperChartSeconds, 300u);
    EXPECT_EQ(written.memoryAcquisitionSeconds, 400u);
    EXPECT_EQ(written.powerAnalysisSeconds, 600u);
    EXPECT_EQ(root.Read("FlashDisk/ConfApp.bin").size(), sizeof(AppConfig));
}

TEST_F(ServiceScreens, DiagnosticsNameTheSensorsAndEveryModule) {
    // The sensors get different values, so a mix-up of the two would show both in the globals and
    // in the text.
    BoardSetSocTemperature(kBoardSocCpuSensor, 51);
    BoardSetSocTemperature(kBoardSocSystemSensor, 39);
    gAppConfig.serialNumber = 1234;
    gModuleCount = 2;
    gModuleRecords[0].coldJunctionOffset = 150;
    gModuleRecords[1].coldJunctionOffset = -50;
    ShowAdjustPage();
    // The click is what reads the sensors into the globals; the text formatted below is built from
    // them.
    Click(Child(Named<IXRGrid>("grdAjust"), 18));
    EXPECT_EQ(gCpuTemperature, 51);
    EXPECT_EQ(gSysTemperature, 39);
    char text[1024];
    FormatDiagnosticsText(text, sizeof text);
    const std::string s = text;
    // The text is made of single bytes, so the accented letters are compared as hexadecimal
    // escapes.
    EXPECT_NE(s.find("Num\xE9ro de s\xE9rie : 1234\n"), std::string::npos) << s;
    // The literal is split after \xB0 because a hexadecimal escape takes every hexadecimal digit
    // that follows, and C is one.
    EXPECT_NE(s.find("CPU =: 51\xB0" "C   SYS =: 39\xB0" "C\n"), std::string::npos) << s;
    EXPECT_NE(s.find("T1 = filtre:"), std::string::npos) << s;
    EXPECT_NE(s.find("T2 = filtre:"), std::string::npos) << s;
    // With two modules the list has to stop at T2.
    EXPECT_EQ(s.find("T3 ="), std::string::npos) << s;
    EXPECT_TRUE(IsWindowClassOpen("Wnd_Info"));
}

TEST_F(ServiceScreens, TheSettingWindowShowsAndClampsAndWritesOnClose) {
    gBatteryFiltered = 10805;
    gAppConfig.batteryCorrection = 3;
    gReglageMode = 0;
    Open(26);
    ASSERT_EQ(TopClass(), "Wnd_Reglage");
    auto grid = Named<IXRGrid>("grdReglage");
    EXPECT_EQ(Narrow(Text(Child(grid, 5))), "Tension batterie 10.805 V\nCoefficient 3");
    // Timer 5 keeps the voltage up to date while the window is open: a new reading shows only
    // after its tick, and closing the window must stop it.
    uint32_t period = 0;
    ASSERT_TRUE(TimerSet(5, &period));
    EXPECT_EQ(period, 330u);
    gBatteryFiltered = 11000;
    Tick(5);
    EXPECT_EQ(Narrow(Text(Child(grid, 5))), "Tension batterie 11.000 V\nCoefficient 3");
    // Child 3 steps down and 4 up, here from 3 to 2. The change goes to the configuration at once,
    // and the file is read only after the close.
    Click(Child(grid, 3));
    EXPECT_EQ(gAppConfig.batteryCorrection, 2);
    Click(Child(grid, 6));
    EXPECT_FALSE(TimerSet(5));
    const std::string file = root.Read("FlashDisk/ConfApp.bin");
    ASSERT_EQ(file.size(), 6u);
    // The file is the configuration byte for byte: byte 2 is the minimum backlight, 3 the battery
    // correction and 5 the demonstration mode. The correction can be negative, hence the signed
    // cast.
    EXPECT_EQ(static_cast<int8_t>(file[3]), 2);

    gAppConfig.minimumBacklight = 70;  // out of range in the file: corrected at the first display
    gReglageMode = 1;
    Open(26);
    // The window was closed and opened again, so the grid has to be looked up anew; the earlier
    // pointer belongs to the first window.
    grid = Named<IXRGrid>("grdReglage");
    EXPECT_EQ(gAppConfig.minimumBacklight, 62);
    EXPECT_EQ(Narrow(Text(Child(grid, 5))), "Mini backlight 62%");
    EXPECT_EQ(gBacklightLevel.load(), 63u);
    // At 62 the step up has no effect, while the step down gives 61, which is the value expected
    // in the file after the close.
    Click(Child(grid, 4));
    EXPECT_EQ(gAppConfig.minimumBacklight, 62);
    Click(Child(grid, 3));
    EXPECT_EQ(gAppConfig.minimumBacklight, 61);
    Click(Child(grid, 6));
    EXPECT_EQ(static_cast<uint8_t>(root.Read("FlashDisk/ConfApp.bin")[2]), 61);
}

TEST_F(ServiceScreens, TheRunWindowCountsSecondsAndQueuesTheRun) {
    // The duration is set before the window opens, since the progress count wraps by it.
    gAdjustDuration = 10;
    Open(32);
    ASSERT_EQ(TopClass(), "Wnd_Etalonnage");
    // Opening the window only queues the run. The test never executes the action, so the count
    // below depends on the timer ticks alone.
    EXPECT_EQ(Queued(RunAdjustmentAction), 1);
    uint32_t period = 0;
    ASSERT_TRUE(TimerSet(6, &period));
    EXPECT_EQ(period, 1000u);
    std::string seen;
    // Twelve ticks of a 10 s run show 1 to 11 and then 0, the same wrap as in the rule test above.
    for (int i = 0; i < 12; ++i) {
        Tick(6);
        seen += std::to_string(EtalonnageProgressValue()) + " ";
    }
    EXPECT_EQ(seen, "1 2 3 4 5 6 7 8 9 10 11 0 ");
}

TEST_F(ServiceScreens, DemoModeRefusesTheAdjustment) {
    Open(6);
    ASSERT_EQ(TopClass(), "Wnd_Ajustage");
    auto demo = Named<IXRCheckBox>("chkgrdSuppl_0");
    ASSERT_TRUE(demo);
    demo->SetIsChecked(true);
    Click(demo.Get());  // the click toggles it: the box now reads as clicked
    // The state after the click is read and not assumed. Whichever way the box ended up, the
    // configuration and byte 5 of the file must agree with it.
    const bool ticked = IsChecked(demo.Get());
    EXPECT_EQ(gAppConfig.demonstrationMode, ticked ? 1 : 0);
    EXPECT_EQ(static_cast<uint8_t>(root.Read("FlashDisk/ConfApp.bin")[5]), ticked ? 1 : 0);
    // The refusal needs demonstration mode on, so a box that was left unticked is clicked once
    // more.
    if (!ticked) Click(demo.Get());
    ASSERT_EQ(gAppConfig.demonstrationMode, 1);
    Press("grdAjustage", 2);
    EXPECT_EQ(gCurrentPageId.load(), 2) << "refused: the page stays";
    EXPECT_TRUE(IsWindowClassOpen("Wnd_Erreur"));
    CloseAllMessageWindows();
    // With the mode switched off, the same press must open page 12, which shows that the refusal
    // came from the mode alone.
    Click(demo.Get());
    EXPECT_EQ(gAppConfig.demonstrationMode, 0);
    Press("grdAjustage", 2);
    EXPECT_EQ(gCurrentPageId.load(), 12);
}

TEST_F(ServiceScreens, TheFactoryRestoreIsQueuedAndReportsItsOutcome) {
    Open(5);
    // The path to the restore is the supplementary window, the adjustment window and then the
    // confirmation; the class is checked at each level so that a press cannot land in the wrong
    // window.
    Press("grdSuppl", 3);
    ASSERT_EQ(TopClass(), "Wnd_Ajustage");
    Press("grdAjustage", 0);
    ASSERT_EQ(TopClass(), "Wnd_Attention");
    Press("grdAttention", 2);
    EXPECT_EQ(FilledSlots(), 0) << "the confirmation and both windows go";
    EXPECT_EQ(Queued(RestoreFactoryCalibrationAction), 1) << "not run on the user-interface thread";
    EXPECT_FALSE(IsWindowClassOpen("Wnd_Info")) << "no text before the restore ran";
    // No factory file: the error text, and the user file is not written.
    ClearQueue();
    // The queued action is run by hand. The temporary root holds no factory file, so this is the
    // failing outcome: the error window and not the information one.
    RestoreFactoryCalibrationAction();
    Dispatch();
    EXPECT_TRUE(IsWindowClassOpen("Wnd_Erreur"));
    EXPECT_FALSE(IsWindowClassOpen("Wnd_Info"));
    CloseAllMessageWindows();
}

TEST_F(ServiceScreens, TheLockCountsDownLocksAndUnlocksByFivePresses) {
    Open(5);
    Press("grdSuppl", 1);
    ASSERT_EQ(TopClass(), "Wnd_Attention");
    Press("grdAttention", 2);
    EXPECT_EQ(FilledSlots(), 0) << "the supplementary window closes with the confirmation";
    int beeps = 0;
    for (int tick = 0; tick < 9; ++tick) {
        // The request is cleared before each tick, so that each beep is counted from its own tick
        // and not from one left standing.
        gMelodyRequest = 0;
        Tick(16);
        beeps += gMelodyRequest == 6;
    }
    EXPECT_EQ(beeps, 9);
    EXPECT_EQ(gRecorderLocked.load(), 0);
    // The tenth tick locks instead of beeping, opens the lock window and stops the timer.
    Tick(16);
    Settle();
    EXPECT_EQ(gRecorderLocked.load(), 1);
    EXPECT_EQ(TopClass(), "Wnd_Verrouillage");
    EXPECT_FALSE(TimerSet(16));
    auto unlock = Named<IXRButton>("btngrdVerrouillage_0");
    ASSERT_TRUE(unlock);
    for (int i = 0; i < 4; ++i) Click(unlock.Get());
    // Timer 16 also ends a series of presses: the tick sets the count back, so four presses before
    // it and four after it do not add up to an unlock. Only a fifth press in the same series does.
    Tick(16);  // a second without a press
    for (int i = 0; i < 4; ++i) Click(unlock.Get());
    EXPECT_EQ(gRecorderLocked.load(), 1);
    Click(unlock.Get());
    Settle();
    EXPECT_EQ(gRecorderLocked.load(), 0);
    EXPECT_FALSE(IsWindowClassOpen("Wnd_Verrouillage"));
    EXPECT_EQ(gUnlockPresses, 0u);
}

TEST_F(ServiceScreens, ARemoteLockDuringTheCountdownGivesOneWindowAndTheRemoteUnlockClosesIt) {
    // The remote lock arrives halfway: five ticks pass before it and five after it, so the
    // countdown still reaches its tenth tick with the recorder already locked.
    StartLockCountdown();
    for (int tick = 0; tick < 5; ++tick) Tick(16);
    SetRemoteLock(1);
    Dispatch();
    Settle();
    EXPECT_EQ(TopClass(), "Wnd_Verrouillage");
    for (int tick = 0; tick < 5; ++tick) Tick(16);
    Settle();
    EXPECT_EQ(FilledSlots(), 1) << "the tenth tick opens no second lock window";
    // Another window over the lock window: the remote unlock closes the lock window itself.
    gReglageMode = 1;
    // The lock window is no longer the top one here, so an unlock that simply closed the top
    // window would remove the wrong one.
    Open(26);
    ASSERT_EQ(TopClass(), "Wnd_Reglage");
    SetRemoteLock(0);
    Dispatch();
    Settle();
    EXPECT_FALSE(IsWindowClassOpen("Wnd_Verrouillage"));
    EXPECT_EQ(TopClass(), "Wnd_Reglage");
    EXPECT_EQ(gRecorderLocked.load(), 0);
}

TEST_F(ServiceScreens, TheTestPatternIsCoveredAtFourHoursAndSignalsFrom14701) {
    ASSERT_EQ(ShowPage(18), S_OK);
    Layout();
    uint32_t period = 0;
    ASSERT_TRUE(TimerSet(19, &period));
    EXPECT_EQ(period, 1000u);
    // The counter is moved by hand, one count being one second here. The steps add up to 14399,
    // 14400, 14700 and 14701, the two sides of each limit.
    OsAdvancePerformanceCounter(14399);
    Tick(19);
    EXPECT_EQ(DamierCovered(), 0);
    OsAdvancePerformanceCounter(1);
    Tick(19);
    EXPECT_EQ(DamierCovered(), 1);
    OsAdvancePerformanceCounter(300);
    // The request is cleared before the tick, so the 0 checked next means that this tick asked for
    // no melody.
    gMelodyRequest = 0;
    Tick(19);
    EXPECT_EQ(gMelodyRequest, 0) << "14,700 s: not yet";
    OsAdvancePerformanceCounter(1);
    Tick(19);
    EXPECT_EQ(gMelodyRequest, 11);
    gMelodyRequest = 0;
    // The counter has not moved since the last tick, yet the melody is asked for again: past the
    // limit it depends on the elapsed time and not on a change.
    Tick(19);
    EXPECT_EQ(gMelodyRequest, 11) << "again every second";
    // Coming back restarts the four hours.
    ASSERT_EQ(ShowPage(18), S_OK);
    Tick(19);
    EXPECT_EQ(DamierCovered(), 0);
    ASSERT_EQ(ShowPage(2), S_OK);
    // -1 means that the pattern page is not shown, as distinct from 0 for shown and uncovered.
    // Leaving the page also stops its timer.
    EXPECT_EQ(DamierCovered(), -1);
    EXPECT_FALSE(TimerSet(19));
}

// The backlight and usage-counter buttons speak each language, not the
// English words the French screen keeps.
TEST_F(ServiceScreens, TheBacklightAndCounterButtonsAreTranslated) {
    // Language 0 has to come first in the loop, because its texts are stored here for the other
    // five to be compared with.
    std::u16string french[2];
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        ShowAdjustPage();
        auto grid = Named<IXRGrid>("grdAjust");
        ASSERT_TRUE(grid);
        const std::u16string shown[2] = {Text(Child(grid, 8)), Text(Child(grid, 22))};
        for (int k = 0; k < 2; ++k) {
            EXPECT_FALSE(shown[k].empty()) << int(language) << " " << k;
            if (language == 0) {
                french[k] = shown[k];
            } else if (language != 1 || k == 1) {
                // English keeps the word backlight; the others translate both.
                EXPECT_NE(shown[k], french[k]) << int(language) << " " << k;
            }
        }
    }
    EXPECT_EQ(french[0], u"Backlight");
    EXPECT_EQ(french[1], u"Reset Sniffer");
}

TEST_F(ServiceScreens, EveryServiceScreenFitsInTheSixLanguages) {
    // Ten modules and a five-digit battery reading make the texts longer than in the other tests,
    // which is what a check for clipped text needs.
    gModuleCount = 10;
    gBatteryFiltered = 12345;
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        // Window 0 stands for the page alone. The mode matters only for window 26, which is listed
        // twice because it shows the battery in mode 0 and the backlight in mode 1.
        struct Shown {
            int32_t page, window;
            uint8_t mode;
        };
        for (const Shown& s : {Shown{12, 0, 0}, Shown{18, 0, 0}, Shown{2, 5, 0}, Shown{2, 6, 0}, Shown{2, 26, 0},
                               Shown{2, 26, 1}, Shown{2, 32, 0}, Shown{2, 54, 0}}) {
            gReglageMode = s.mode;
            // The page is shown again for each entry, after the language and the mode are set, so
            // that its texts are built from them.
            ASSERT_EQ(ShowPage(s.page), S_OK);
            Dispatch();
            Layout();
            if (s.window) Open(s.window);
            const std::string label = std::to_string(language) + " page " + std::to_string(s.page) + " window " +
                                      std::to_string(s.window);
            ExpectNothingClipped(label);
            WriteScreen("service_" + std::to_string(s.page) + "_" + std::to_string(s.window) + "_" + std::to_string(s.mode) + "_" + std::to_string(language));
            CloseAllPopups();
            Settle();
            // Some windows queue work as they open, such as the run of window 32; it is dropped
            // here so that it does not pile up from one screen to the next.
            ClearQueue();
        }
    }
}

}  // namespace
