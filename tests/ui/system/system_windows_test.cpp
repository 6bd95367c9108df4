// The configuration page and its windows on the headless application: the
// page's texts and steps, the clock and alarm texts, the time steppers, the
// language, brightness, time, Modbus and remote-screen windows, and every
// screen in the six languages.
#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "acquisition/acquisition_test_hooks.h"
#include "acquisition/fpga_registers.h"
#include "core/channel_set.h"
#include "core/clock_time.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "menus/backlight.h"
#include "platform/registry/registry.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_render.h"
#include "remote/ntp_sync.h"
#include "remote/remote_services.h"
#include "support/firmware_package_builder.h"
#include "support/temp_root.h"
#include "tests/ui/shell/shell_fixture.h"
#include "tests/ui/shell/top_window.h"
#include "ui/conditions/condition_sections.h"
#include "ui/shell/message_services.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/system/page_config.h"
#include "platform/wlan/net_adapters.h"
#include "remote/network_settings.h"
#include "ui/system/vnc_password.h"
#include "ui/system/wnd_langue.h"
#include "ui/system/wnd_time.h"
#include "ui/system/wnd_version.h"
#include "ui/system/wnd_vnc.h"

namespace {

// Two lowercase digits per byte, high half first and no separator, so an eight-byte block becomes
// the sixteen characters the known answers are written in.
std::string Hex(const uint8_t* bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The backlight register is written, never read back: the test keeps what
// reached it.
uint16_t gBacklightRegister = 0;
// The access hooks are installed as a pair, so this fills the read side with 0 whatever offset is
// asked for.
uint16_t ReadNoRegister(uint32_t) { return 0; }
// Writes to other offsets are dropped, so they cannot replace the backlight value a test is about
// to compare.
void RecordBacklight(uint32_t byteOffset, uint16_t value) {
    if (byteOffset == kFpgaRegBacklight) gBacklightRegister = value;
}

// ------------------------------------------------------------ pure rules

TEST(ConfigTexts, BacklightDelaySteps) {
    // The expected texts are French, so the language is set here instead of relying on what an
    // earlier test left behind.
    gSavedState.Language = 0;
    // Index 3 steps down and 4 steps up. Stepping down from 1 minute switches dimming off and
    // keeps the 1; stepping up while off only switches it on, so 7 stays 7; stepping down while
    // off still lowers 10 to 9; 30 is the ceiling. Index 5 changes nothing. The literals are split
    // after \xE9 because a hexadecimal escape takes in every hex digit that follows, and the c of
    // "cran" is one.
    const struct {
        uint8_t on, minutes;
        int index;
        uint8_t onAfter, minutesAfter;
        const char* text;
    } cases[] = {
        {1, 1, 3, 0, 1, "Extinction lumi\xE8re \xE9" "cran : Sans"},
        {0, 1, 4, 1, 1, "Extinction lumi\xE8re \xE9" "cran : 1 min"},
        {0, 10, 3, 0, 9, "Extinction lumi\xE8re \xE9" "cran : Sans"},
        {0, 7, 4, 1, 7, "Extinction lumi\xE8re \xE9" "cran : 7 min"},
        {1, 30, 4, 1, 30, "Extinction lumi\xE8re \xE9" "cran : 30 min"},
        {1, 10, 5, 1, 10, "Extinction lumi\xE8re \xE9" "cran : 10 min"},
    };
    for (const auto& c : cases) {
        gSavedState.AutoDimEnabled = c.on;
        gSavedState.AutoDimMinutes = c.minutes;
        // The step and the formatter are linked only through gSavedState: the first changes its
        // two fields, the second takes no value and builds its text from them.
        StepBacklightDelay(c.index);
        EXPECT_EQ(gSavedState.AutoDimEnabled, c.onAfter) << int(c.minutes) << " " << c.index;
        EXPECT_EQ(gSavedState.AutoDimMinutes, c.minutesAfter) << int(c.minutes) << " " << c.index;
        char text[80];
        FormatBacklightDelay(text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(ConfigTexts, ClockLinesByFormAndOrder) {
    gSavedState.Language = 0;
    ClockTime t{};
    // Months count from 0 and years from 1900, so 2 and 125 give March 2025. Only the hour changes
    // from case to case.
    t.hours = 14, t.minutes = 5, t.seconds = 9, t.day = 3, t.month = 2, t.years = 125;
    // Order 0 is day, month, year, with a space in front of the day; 1 is month, day, year; 2 is
    // year, month, day. In twelve-hour form 14 reads 02 PM, and hour 0 reads 12 AM, not 00.
    const struct {
        int hour, twelve, order;
        const char* text;
    } cases[] = {
        {14, 0, 1, "14:05:09\nmars 03 2025"},
        {14, 1, 0, "02:05:09 PM\n 03 mars 2025"},
        {14, 0, 2, "14:05:09\n2025 mars 03"},
        {12, 1, 0, "12:05:09 PM\n 03 mars 2025"},  // noon reads 12, as on the status bar
        {0, 1, 0, "12:05:09 AM\n 03 mars 2025"},
    };
    for (const auto& c : cases) {
        t.hours = c.hour;
        char text[120];
        FormatConfigClock(t, c.twelve, c.order, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(ConfigTexts, AlarmSummaries) {
    gSavedState.Language = 0;
    ResetSetupToDefaults();
    char text[600];
    gSetup.AlarmKind[0] = 0;
    FormatAlarmSummary(0, text, sizeof text);
    EXPECT_STREQ(text, "Sans alarme");
    gSetup.AlarmKind[1] = 2;
    FormatAlarmSummary(1, text, sizeof text);
    EXPECT_STREQ(text, "Alarme sur acquisition");
    // A marker to detect writing: kind 9 is unknown to the formatter, which must leave the buffer
    // as it was. A caller that reuses a buffer therefore keeps its previous text in that case.
    std::strcpy(text, "kept");
    gSetup.AlarmKind[2] = 9;
    FormatAlarmSummary(2, text, sizeof text);
    EXPECT_STREQ(text, "kept");

    // Logic inputs: 1 high, 2 any, the rest low, joined by AND.
    gSetup.AlarmKind[1] = 1;
    ConditionRecord& logic = gSetup.AlarmCondition[1];
    // Cleared first, so that the summary depends on nothing but the fields set below and not on
    // what the defaults put in the record.
    std::memset(&logic, 0, sizeof logic);
    logic.IsLogic = 1;
    // Bit 0 is the first character of the pattern. Level bit 0 gives the leading 1, ignore bit 1
    // gives the X in second place, and the ten inputs left at zero complete the twelve characters.
    logic.LogicLevels = 1;
    logic.LogicIgnoreMask = 2;
    FormatAlarmSummary(1, text, sizeof text);
    EXPECT_STREQ(text, "Alarme sur voies logiques 1X0000000000 AND");

    // Several channels against S1 joined by "and": at most four, then "...".
    ConditionRecord& several = gSetup.AlarmCondition[0];
    std::memset(&several, 0, sizeof several);
    gSetup.AlarmKind[0] = 1;
    several.ChannelMode = 1;
    several.Combination = 1;
    // Channel numbers count from 0 while the text counts from 1: channels 0, 1 and 2 appear as A1,
    // A2 and A3.
    for (int c = 0; c < 3; ++c) ChannelSetAdd(&several.S1Channels, c);
    FormatAlarmSummary(0, text, sizeof text);
    const std::string three = text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The thresholds after the signs are left out of the comparison.
    EXPECT_EQ(three.rfind("Alarme sur voie  A1>", 0), 0u) << three;
    EXPECT_NE(three.find("et A2>"), std::string::npos) << three;
    EXPECT_NE(three.find("et A3>"), std::string::npos) << three;
    EXPECT_EQ(three.find("..."), std::string::npos) << three;
    for (int c = 3; c < 5; ++c) ChannelSetAdd(&several.S1Channels, c);
    // Channel 1 is now in both sets. S1Channels makes it part of the condition, and
    // S1BelowChannels turns its sign round, so A2> becomes A2<.
    ChannelSetAdd(&several.S1BelowChannels, 1);
    FormatAlarmSummary(0, text, sizeof text);
    const std::string five = text;
    // Five channels are selected: A4 is the last one written, and the dots stand in place of A5.
    EXPECT_NE(five.find("A2<"), std::string::npos) << five;
    EXPECT_NE(five.find("A4>"), std::string::npos) << five;
    EXPECT_EQ(five.find("A5"), std::string::npos) << five;
    EXPECT_EQ(five.substr(five.size() - 3), "...") << five;
}

TEST(TimeSteps, WrapAndClampAsTheCalendarSays) {
    // Indexes 1 and 2 step the day down and up, 4 and 5 the month, 7 and 8 the year. Days and
    // months wrap without carrying: 1 March down gives 31 March, and December up gives January of
    // the same year. The day is then cut to the month's length, so 31 March with the month down is
    // 28 February in 2025 and 29 in 2024. Years are held to 2000-2099, even when they start
    // outside, as 1900 and 2150 do.
    const struct {
        int day, month, year;  // month 0-11, full year
        int index;
        int dayAfter, monthAfter, yearAfter;
    } dates[] = {
        {31, 2, 2025, 4, 28, 1, 2025}, {31, 2, 2024, 4, 29, 1, 2024}, {29, 1, 2024, 8, 28, 1, 2025},
        {1, 2, 2025, 1, 31, 2, 2025},  {31, 2, 2025, 2, 1, 2, 2025},  {15, 0, 2025, 4, 15, 11, 2025},
        {15, 11, 2025, 5, 15, 0, 2025}, {29, 1, 2000, 7, 29, 1, 2000}, {15, 5, 2099, 8, 15, 5, 2099},
        {29, 1, 2028, 1, 28, 1, 2028}, {10, 3, 1900, 8, 10, 3, 2000}, {10, 3, 2150, 7, 10, 3, 2099},
    };
    for (const auto& d : dates) {
        ClockTime t{};
        // The table holds full years, while the clock counts from 1900: 2025 is stored as 125.
        t.day = d.day, t.month = d.month, t.years = d.year - 1900;
        StepEditedDate(&t, d.index);
        EXPECT_EQ(t.day, d.dayAfter) << d.day << "/" << d.month << "/" << d.year << " " << d.index;
        EXPECT_EQ(t.month, d.monthAfter) << d.day << "/" << d.month << "/" << d.year << " " << d.index;
        EXPECT_EQ(t.years + 1900, d.yearAfter) << d.day << "/" << d.month << "/" << d.year << " " << d.index;
    }
    ClockTime t{};
    t.hours = 23, t.minutes = 0, t.seconds = 0;
    // Hour up, minute down, second down, each at its limit. The fields wrap independently: the
    // minute going from 0 to 59 does not take the hour back, and the second doing the same does
    // not lower the minute to 58.
    StepEditedTime(&t, 2);
    StepEditedTime(&t, 4);
    StepEditedTime(&t, 7);
    EXPECT_EQ(t.hours, 0);
    EXPECT_EQ(t.minutes, 59);
    EXPECT_EQ(t.seconds, 59);
    // Index 3 lies between the steppers of the hour and the minute and leaves the minute alone.
    StepEditedTime(&t, 3);
    EXPECT_EQ(t.minutes, 59);
    char text[8];
    // A positive offset carries a plus sign, zero carries none.
    const std::pair<int, const char*> offsets[] = {{3, "+3"}, {1, "+1"}, {0, "0"}, {-5, "-5"}, {12, "+12"}};
    for (const auto& [offset, shown] : offsets) {
        FormatHourOffset(offset, text, sizeof text);
        EXPECT_STREQ(text, shown);
    }
}

TEST(RemoteScreenPassword, DesBlocksOfTheVncSchemeBothWays) {
    // Known answers of single DES under the scheme's mirrored key.
    const std::pair<const char*, const char*> known[] = {
        {"abc", "9c0a172d3482e122"},
        {"12345678", "f0e43164f6c2e373"},
        {"123456789", "f0e43164f6c2e373"},  // eight characters at most
    };
    for (const auto& [password, block] : known) {
        uint8_t out[8] = {};
        // The block is eight bytes long whatever the length of the password. Asserted, because the
        // comparison and the decryption below both use the block.
        ASSERT_TRUE(EncryptVncPassword(password, out));
        EXPECT_EQ(Hex(out, 8), block) << password;
        std::string back;
        ASSERT_TRUE(DecryptVncPassword(out, &back));
        // Decryption must give back three characters for "abc", without padding, and the first
        // eight for the nine-character password, whose block equals that of "12345678".
        EXPECT_EQ(back, std::string(password).substr(0, 8));
    }
    EXPECT_EQ(MaskedText("abc"), u"\u2022\u2022\u2022");
    EXPECT_EQ(AcceptedModbusPort(5020), 5020);
    EXPECT_EQ(AcceptedModbusPort(1), 1);
    EXPECT_EQ(AcceptedModbusPort(65535), 65535);
    // 0 is the answer for a refused port, so it cannot itself be a valid one. The accepted range
    // is 1 to 65535, both ends included.
    EXPECT_EQ(AcceptedModbusPort(0), 0);
    EXPECT_EQ(AcceptedModbusPort(70000), 0);
    EXPECT_EQ(AcceptedModbusPort(-3), 0);
    // The slider value is rounded to the nearest whole level and held to 1-63: 0.2 would round to
    // 0 and is raised to 1, 62.6 becomes 63, and 80 is cut to 63.
    EXPECT_EQ(BacklightLevelFromSlider(1), 1);
    EXPECT_EQ(BacklightLevelFromSlider(0.2f), 1);
    EXPECT_EQ(BacklightLevelFromSlider(62.6f), 63);
    EXPECT_EQ(BacklightLevelFromSlider(80), 63);
}

// ------------------------------------------------------- on the screen

class SystemWindows : public TopWindowFixture {
protected:
    void SetUp() override {
        TopWindowFixture::SetUp();
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        ClearQueue();
        ASSERT_EQ(RegistryLoad("\\FlashDisk\\registry.dat"), kRegOk);
    }
    // The windows are closed and settled before the queue is cleared, so an action queued by a
    // closing window does not reach the next test.
    void TearDown() override {
        CloseAllPopups();
        Settle();
        ClearQueue();
        gSavedState.Language = 0;
        RegistryUnload();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the folder exists both
    // when the registry is loaded and when it is unloaded.
    TempRoot root;
};

TEST_F(SystemWindows, ALanguageSetsTheDateOrderWithIt) {
    // English (1) brings the month-first order 1; French (0) and German (2) bring the day-first
    // order 0. The starting order always differs from the expected one, so an unchanged value
    // cannot pass.
    const struct {
        int button;
        uint8_t dateBefore, language, dateAfter;
    } cases[] = {{1, 2, 1, 1}, {2, 2, 2, 0}, {2, 1, 2, 0}, {0, 1, 0, 0}};
    for (const auto& c : cases) {
        gSetup.DateFormat = c.dateBefore;
        // Emptied in each round, so that the single commit counted below comes from this round's
        // choice.
        ClearQueue();
        Open(kLanguageWindow);
        ASSERT_EQ(TopClass(), "Wnd_Langue");
        Press("grdLangue", c.button);
        EXPECT_EQ(gSavedState.Language, c.language);
        EXPECT_EQ(gSetup.DateFormat, c.dateAfter);
        EXPECT_EQ(Queued(CommitSetupRecord), 1);
        EXPECT_NE(TopClass(), "Wnd_Langue");
    }
}

TEST_F(SystemWindows, TheBrightnessSliderAppliesTheLevelAtOnce) {
    // The recorder goes in before the window opens, so register writes made from then on are
    // caught.
    SetFpgaAccessForTest(ReadNoRegister, RecordBacklight);
    gSavedState.BacklightLevel = 40;
    Open(kBrightnessWindow);
    ASSERT_EQ(TopClass(), "Wnd_Lumin");
    auto slider = Named<IXRSlider>("sldLumin");
    float value = 0;
    slider->GetValue(&value);
    EXPECT_FLOAT_EQ(value, 40);
    // Setting the value runs the window's change handler directly. The saved level, the shared
    // level and the register follow without any confirming button.
    slider->SetValue(1);
    EXPECT_EQ(gSavedState.BacklightLevel, 1);
    EXPECT_EQ(gBacklightLevel.load(), 1u);
    EXPECT_EQ(gBacklightRegister, 2);  // the register's floor
    // Above the floor the register takes the level unchanged.
    slider->SetValue(33);
    EXPECT_EQ(gBacklightRegister, 33);
    SetFpgaAccessForTest(nullptr, nullptr);
}

TEST_F(SystemWindows, TheTimeWindowWritesTheClockOnlyWhenAFieldWasStepped) {
    gSetup.DateFormat = 0;
    // A known starting time, 15 June 2026 at 10:20:30, in the clock that the queued action later
    // writes.
    gClockTime = ClockTime{};
    gClockTime.hours = 10, gClockTime.minutes = 20, gClockTime.seconds = 30;
    gClockTime.day = 15, gClockTime.month = 5, gClockTime.years = 126;
    Open(kTimeWindow);
    ASSERT_EQ(TopClass(), "Wnd_Time");
    Click(Named<IXRButton>("btnTimeExit").Get());
    // Opened and closed with no step taken: no clock write may be queued, or merely looking at the
    // window would set the clock.
    EXPECT_EQ(Queued(SetClockAction), 0);

    Open(kTimeWindow);
    EXPECT_TRUE(TimerSet(kTimerTimeWindowClock));
    Click(Named<IXRRepeatButton>("rbtngrdDate_8").Get());  // year up
    EXPECT_FALSE(TimerSet(kTimerTimeWindowClock));
    // The expected values are read back from the edited clock after the clicks, so the checks
    // below follow their transfer to the real clock and do not depend on the size of a step.
    const int year = gEditedClock.years;
    Click(Named<IXRRepeatButton>("rbtngrdHeure_2").Get());  // hour up
    const int hour = gEditedClock.hours;
    // Tens digit, then units digit: hour 9 would have to read "09".
    EXPECT_EQ(Text(Child(Named<IXRGrid>("grdHeure"), 0)), std::u16string(1, u'0' + hour / 10) + char16_t(u'0' + hour % 10));
    Click(Named<IXRButton>("btnTimeExit").Get());
    ASSERT_EQ(Queued(SetClockAction), 1);
    // The window is already closed here, but the action has not run yet. The edited clock must
    // keep its values until it does.
    EXPECT_EQ(gEditedClock.years, year);
    RunUiActions();
    EXPECT_EQ(gClockTime.hours, hour);
    EXPECT_EQ(gClockTime.years, year);
}

TEST_F(SystemWindows, TheNtpServerNameKeepsWhatTheKeyboardTook) {
    gNtpEnabled = 1;
    SaveNtpSettings();
    Open(kTimeWindow);
    Click(Named<IXRButton>("btngrdPersoVoie_2").Get());
    ASSERT_EQ(TopClass(), "Wnd_Texte");
    const std::u16string forty = u"ntp-server-with-a-long-name.example.org1";  // 40 characters
    // The text goes straight into the keypad's field; cell 7 of the same grid then confirms it.
    dynamic_cast<IXRTextBox*>(Child(Named<IXRGrid>("grdTexte"), 0))->SetText(forty.c_str());
    Press("grdTexte", 7);
    EXPECT_STREQ(gNtpServerName, "ntp-server-with-a-long-name.example.org1");
    // The name must begin at offset 2 of the saved file, behind exactly two other characters, and
    // be there in full.
    EXPECT_EQ(root.Read("FlashDisk/ntp.txt").find("ntp-server-with-a-long-name.example.org1"), 2u);
    gNtpEnabled = 0;
}

TEST_F(SystemWindows, AModbusPortOutsideTheRangeIsRefused) {
    gSetup.ModbusPort = 502;
    // Set before the window opens; the port button is then expected to be enabled.
    gModbusStopFlag = 1;
    Open(kModbusWindow);
    ASSERT_EQ(TopClass(), "Wnd_Modbus");
    EXPECT_EQ(Text(Named<IXRButton>("btngrdPort").Get()), u"502");
    bool enabled = false;
    Named<IXRButton>("btngrdPort")->GetIsEnabled(&enabled);
    EXPECT_TRUE(enabled);
    // The order matters: the refused 70000 must leave the 502 set above, and only then does 5020
    // replace it.
    for (const auto& [typed, stored] : {std::pair<const char*, uint32_t>{"70000", 502}, {"5020", 5020}}) {
        Click(Named<IXRButton>("btngrdPort").Get());
        ASSERT_EQ(TopClass(), "Wnd_Num");
        Press("grdNum", 13);  // clear what is shown
        // The digit keys sit in the cells of the same number, so '7' presses cell 7. Cell 18
        // confirms the entry.
        for (const char* d = typed; *d; ++d) Press("grdNum", *d - '0');
        Press("grdNum", 18);
        EXPECT_EQ(gSetup.ModbusPort, stored) << typed;
        if (stored == 502) {
            EXPECT_EQ(TopClass(), "Wnd_Erreur");
            // The error window is removed so that the next round can click the port button beneath
            // it.
            PopPopup();
        }
    }
    EXPECT_EQ(Text(Named<IXRButton>("btngrdPort").Get()), u"5020");
    gModbusStopFlag = 0;
}

TEST_F(SystemWindows, TheRemoteScreenPasswordIsTypedMaskedAndStoredAsItsBlock) {
    Open(kRemoteScreenWindow);
    ASSERT_EQ(TopClass(), "Wnd_VNC");
    EXPECT_EQ(Text(Named<IXRTextBox>("tbxMotPass").Get()), u"");
    Click(Named<IXRButton>("btnClavier").Get());
    ASSERT_EQ(TopClass(), "Wnd_Texte");
    // Three keys of the capital page: the field shows bullets only.
    auto page = Named<IXRGrid>("grdMajFR");
    std::u16string typed;
    for (int i = 0; i < 3; ++i) {
        IXRUIElement* key = Child(page, 10 + i);
        // The expected password is collected from the key captions themselves, so the test does
        // not depend on which letters lie in cells 10 to 12.
        typed += Text(key).substr(0, 1);
        Click(key);
    }
    const std::u16string field = Text(Child(Named<IXRGrid>("grdTexte"), 0));
    EXPECT_EQ(field, u"\u2022\u2022\u2022");
    // The bullets must not be a mere disguise in the field: the typed text may not appear anywhere
    // in the description of the window's elements.
    EXPECT_EQ(DescribeElementTree(Top().Get()).find(std::string(typed.begin(), typed.end())), std::string::npos);
    Press("grdTexte", 7);
    EXPECT_EQ(Text(Named<IXRTextBox>("tbxMotPass").Get()), u"\u2022\u2022\u2022");
    EXPECT_EQ(ReadVncPassword(), "");  // nothing stored before OK
    // The keypad's shared buffer must be wiped to its last character once the text has been handed
    // over, or the password would stay readable there.
    for (char16_t c : gTextKeypadText) EXPECT_EQ(c, 0);
    Click(Named<IXRButton>("btnExitOK").Get());
    EXPECT_EQ(ReadVncPassword(), std::string(typed.begin(), typed.end()));
    RegKey* key = nullptr;
    ASSERT_EQ(RegOpenKey(kRegCurrentUser, kVncPasswordKeyPath, &key), kRegOk);
    std::string block;
    EXPECT_EQ(RegGetBinary(key, kVncPasswordValue, &block), kRegOk);
    RegCloseKey(key);
    // Three characters still give a full eight-byte block, and the typed text must not occur
    // inside it.
    EXPECT_EQ(block.size(), 8u);
    EXPECT_EQ(block.find(std::string(typed.begin(), typed.end())), std::string::npos);
    // Opened again: as many bullets as the stored password has characters.
    Open(kRemoteScreenWindow);
    EXPECT_EQ(Text(Named<IXRTextBox>("tbxMotPass").Get()), u"\u2022\u2022\u2022");
}

// Turns the shared text into a string, so that the comparisons look at the characters and not at
// an address.
std::u16string InfoShown() { return gInfoText; }
// A filler for the action queue, used to leave no room for the installation.
void NoAction() {}

TEST_F(SystemWindows, TheVersionWindowFindsInstallsAndNeverLeavesTheWaitForEver) {
    // The same message covers three outcomes below: no package on the key, a damaged package, and
    // an installation that could not be queued.
    const std::u16string missing = u"Fichier release absent ou corrompu";
    Open(kVersionWindow);
    ASSERT_EQ(TopClass(), "Wnd_Version");
    EXPECT_EQ(Text(Child(Named<IXRGrid>("grdVersion"), 0)).rfind(u"Version: ", 0), 0u);
    // No key, then a key without package (one on the SD card is not looked at).
    Click(Named<IXRButton>("btngrdVersion_2").Get());
    EXPECT_EQ(TopClass(), "Wnd_Info");
    EXPECT_EQ(InfoShown(), u"Pas de disque ou de cl\u00e9 USB ");
    PopPopup();
    // The presence of this folder stands for an inserted key. The package written next to it on
    // the SD card must not change the answer.
    std::filesystem::create_directories(root.path() + "/USB HD");
    root.Write("SD card/VersionQES580_560_9.bin", BuildFirmwarePackage({{"qes580.exe", "sd"}}));
    Click(Named<IXRButton>("btngrdVersion_2").Get());
    EXPECT_EQ(InfoShown(), missing);
    PopPopup();
    // A damaged package: asked, installed by the main loop, refused.
    std::string damaged = BuildFirmwarePackage({{"qes580.exe", "new program"}});
    // One flipped bit damages the content while the file name stays valid, so the package is still
    // found and offered, and is refused only at installation.
    damaged[3] ^= 1;
    root.Write("USB HD/VersionQES580_560_2.1.bin", damaged);
    root.Write("FlashDisk/qes580.exe", "old program");
    Click(Named<IXRButton>("btngrdVersion_2").Get());
    ASSERT_EQ(TopClass(), "Wnd_Attention");
    EXPECT_EQ(std::u16string(gAttentionText), u"R\u00e9cup\u00e9ration fichier VersionQES580_560_2.1.bin");
    Press("grdAttention", 2);
    EXPECT_EQ(TopClass(), "Wnd_Info");
    EXPECT_EQ(InfoShown(), u"Attendez svp . . .");
    // Confirming only queues the work, which is why the waiting text is already up while the old
    // program is still in place.
    ASSERT_EQ(Queued(InstallFirmwareAction), 1);
    // The action runs first; the dispatch and the settling after it let its result reach the
    // window, where it replaces the waiting text.
    RunUiActions();
    Dispatch();
    Settle();
    EXPECT_EQ(InfoShown(), missing);
    // A refused package must leave the installed program as it was.
    EXPECT_EQ(root.Read("FlashDisk/qes580.exe"), "old program");
    PopPopup();
    // A good one: restart the recorder.
    root.Write("USB HD/VersionQES580_560_2.1.bin", BuildFirmwarePackage({{"qes580.exe", "new program"}}));
    Click(Named<IXRButton>("btngrdVersion_2").Get());
    Press("grdAttention", 2);
    RunUiActions();
    Dispatch();
    Settle();
    EXPECT_EQ(InfoShown(), u"Relancer l'enregistreur");
    EXPECT_EQ(root.Read("FlashDisk/qes580.exe"), "new program");
    PopPopup();
    // A full queue drops the installation: the wait closes and says so.
    for (int i = 0; i < 3; ++i) PostUiAction(NoAction);
    Click(Named<IXRButton>("btngrdVersion_2").Get());
    Press("grdAttention", 2);
    // The queue is deliberately not run here: the waiting window has to end without any action
    // being carried out.
    Dispatch();
    Settle();
    EXPECT_EQ(Queued(InstallFirmwareAction), 0);
    EXPECT_EQ(TopClass(), "Wnd_Info");
    EXPECT_EQ(InfoShown(), missing);
    ClearQueue();
}

// The third alarm's button opens the alarm window on output C: the page
// and the window share the number of the alarm edited.
TEST_F(SystemWindows, AnAlarmButtonOpensTheAlarmWindowOnItsOutput) {
    // Set to another alarm first, so that the 2 found at the end can only come from the click.
    gAlarmIndex = 0;
    ASSERT_EQ(ShowPage(3), S_OK);
    Layout();
    XRPtr<IXRUIElementCollection> children;
    GetRootGridChildren(&children);
    XRPtr<IXRButton> third;
    int count = 0;
    children->GetCount(&count);
    // The page is one of the root grid's children, at a place not assumed here. Each child is
    // asked for the name until one knows it.
    for (int i = 0; i < count && !third; ++i) {
        XRPtr<IXRUIElement> child;
        children->GetItem(i, &child);
        if (auto* page = dynamic_cast<IXRFrameworkElement*>(child.Get())) page->FindName("btngrdAlarme_6", &third);
    }
    ASSERT_TRUE(third);
    Click(third.Get());
    EXPECT_EQ(TopClass(), "Wnd_Alarme");
    EXPECT_EQ(gAlarmIndex, 2);
    ClosePopup(1);
}

TEST_F(SystemWindows, TheConfigurationPageStepsAndSummarises) {
    gSavedState.AutoDimEnabled = 1;
    gSavedState.AutoDimMinutes = 1;
    ASSERT_EQ(ShowPage(3), S_OK);
    Layout();
    XRPtr<IXRUIElementCollection> children;
    GetRootGridChildren(&children);
    XRPtr<IXRGrid> misc;
    int count = 0;
    children->GetCount(&count);
    for (int i = 0; i < count && !misc; ++i) {
        XRPtr<IXRUIElement> child;
        children->GetItem(i, &child);
        if (auto* page = dynamic_cast<IXRFrameworkElement*>(child.Get())) page->FindName("grdMisc", &misc);
    }
    ASSERT_TRUE(misc);
    EXPECT_TRUE(TimerSet(kTimerConfigClock));
    Click(Child(misc, 3));  // down at one minute: dimming off
    EXPECT_EQ(gSavedState.AutoDimEnabled, 0);
    EXPECT_EQ(Text(Child(misc, 2)), u"Extinction lumi\u00e8re \u00e9cran : Sans");
    // Up from the off state gives back 1 min, not 2: the first step only switches dimming on
    // again.
    Click(Child(misc, 4));
    EXPECT_EQ(Text(Child(misc, 2)), u"Extinction lumi\u00e8re \u00e9cran : 1 min");
    Click(Child(misc, 1));
    ASSERT_EQ(TopClass(), "Wnd_Langue");
    Press("grdLangue", 2);
    // The same grid is still in use, so the page under the language window must have renewed its
    // texts in place, without being shown again.
    EXPECT_EQ(Text(Child(misc, 0)), u"Sprache");
}

// Loading is from the disk, saving to it, in every language.
TEST_F(SystemWindows, TheSetupButtonsLoadFromAndSaveToTheDiskInEachLanguage) {
    const struct {
        const char16_t* load;
        const char16_t* save;
    } kCaptions[] = {
        {u"R\u00e9cup\u00e9rer sur disque", u"Sauver sur disque"},
        {u"Load from disk", u"Save to disk"},
        {u"Laden von Disk", u"Speichern auf Disk"},
        {u"Cargar del disco", u"Guardar en disco"},
        {u"Carica da disco", u"Salva su disco"},
        {u"H\u00e4mta fr\u00e5n disk", u"Spara till disk"},
    };
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        // Shown again in each round, because the language is changed directly here and not through
        // the language window.
        ASSERT_EQ(ShowPage(3), S_OK);
        Layout();
        XRPtr<IXRUIElementCollection> children;
        GetRootGridChildren(&children);
        XRPtr<IXRGrid> config;
        XRPtr<IXRUIElement> page;
        // Unlike the searches in the tests above, this takes the page to be the root grid's first
        // child.
        children->GetItem(0, &page);
        if (auto* element = dynamic_cast<IXRFrameworkElement*>(page.Get())) element->FindName("grdConfig", &config);
        ASSERT_TRUE(config);
        EXPECT_EQ(Text(Child(config, 1)), kCaptions[language].load) << int(language);
        EXPECT_EQ(Text(Child(config, 2)), kCaptions[language].save) << int(language);
    }
}

TEST_F(SystemWindows, TheNetworkTextShowsTheWiredAdaptersAddressFromTheAdapterList) {
    std::string error;
    ASSERT_TRUE(NetStartAdapters(R"({"ethernet": {"dhcp_address": "10.20.30.40"}})", &error)) << error;
    RegKey* key = nullptr;
    ASSERT_EQ(RegCreateKey(kRegLocalMachine, "Comm\\AX88772B1\\Parms\\TcpIp", &key), kRegOk);
    RegSetNumber(key, "EnableDHCP", 1);
    RegSetMultiString(key, "IpAddress", {"192.168.5.6"});
    // DHCP is switched on in two places, the adapter's key and the program's own setting; the
    // second half of the test switches both off again.
    gEthernetDhcpEnabled = 1;
    ASSERT_EQ(ShowPage(3), S_OK);
    Layout();
    XRPtr<IXRUIElementCollection> children;
    GetRootGridChildren(&children);
    XRPtr<IXRGrid> network;
    int count = 0;
    children->GetCount(&count);
    for (int i = 0; i < count && !network; ++i) {
        XRPtr<IXRUIElement> child;
        children->GetItem(i, &child);
        if (auto* page = dynamic_cast<IXRFrameworkElement*>(child.Get())) page->FindName("grdReseau", &network);
    }
    ASSERT_TRUE(network);
    EXPECT_EQ(Text(Child(network, 0)), u"R\u00e9seau 10.20.30.40");
    // The registry's DHCP address is the list's.
    std::vector<std::string> lent;
    // The test has not written this value: it must have come from starting the adapters with the
    // list above.
    EXPECT_EQ(RegGetMultiString(key, "DhcpIPAddress", &lent), kRegOk);
    EXPECT_EQ(lent, std::vector<std::string>{"10.20.30.40"});
    // Without DHCP the key's own address.
    RegSetNumber(key, "EnableDHCP", 0);
    gEthernetDhcpEnabled = 0;
    RefreshConfigNetworkText();
    // The fixed address is shown with three digits per part, so 5.6 reads 005.006, whereas the
    // DHCP address above appears unpadded.
    EXPECT_EQ(Text(Child(network, 0)), u"R\u00e9seau 192.168.005.006");
    RegCloseKey(key);
    // An empty list replaces the invented address, so that later tests do not find it.
    ASSERT_TRUE(NetStartAdapters("{}", &error));
}

TEST_F(SystemWindows, EveryScreenFitsInTheSixLanguages) {
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        ASSERT_EQ(ShowPage(3), S_OK);
        Layout();
        // 0 stands for the configuration page itself, which is examined from the visual root; the
        // other numbers are windows opened over it.
        for (int32_t id : {0, 11, 2, 3, 8, 58, 66, 67}) {
            if (id) Open(id);
            XRPtr<IXRUIElement> shown = id ? XRPtr<IXRUIElement>(Top().Get()) : XRPtr<IXRUIElement>(gVisualHost->Root());
            const std::string tree = DescribeElementTree(shown.Get());
            // The description marks cut-off elements with this word, so one search covers the
            // whole screen. On failure the full tree is printed to show which element it was.
            EXPECT_EQ(tree.find(" clipped"), std::string::npos) << int(language) << " " << id << "\n" << tree;
            WriteScreen("system_screen_" + std::to_string(id) + "_" + std::to_string(language));
            // Closed before the next number, so that windows do not pile up and the top one is the
            // one being examined.
            CloseAllPopups();
            Settle();
        }
    }
}

}  // namespace
