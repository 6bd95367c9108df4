/*
 * Builds the configuration page and keeps it current: language, screen-off delay, clock,
 * configuration files, network and alarm outputs. OnLoaded binds the elements, fills the texts,
 * publishes the page in gPublishedObjects and starts the clock timer; from then on the timer and
 * the pop-up completions find the page through ShownPage instead of holding a pointer. Buttons are
 * told apart by their position in the parent grid, so the index constants must agree with the
 * markup. FormatAlarmSummary reads gSetup and leaves the locking to its caller.
 */
#include "ui/system/page_config.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "acquisition/alarm_outputs.h"
#include "core/channel_set.h"
#include "core/clock_time.h"
#include "core/instrument_locks.h"
#include "core/legacy_drawing.h"
#include "core/locked_setters.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "menus/backlight.h"
#include "menus/channel_actions.h"
#include "menus/configuration_actions.h"
#include "platform/os/os_sync.h"
#include "platform/wlan/net_adapters.h"
#include "core/clock_texts.h"
#include "remote/network_settings.h"
#include "remote/remote_services.h"
#include "texts/text_tables.h"
#include "ui/chart/bargraph/bargraph.h"
#include "ui/conditions/condition_sections.h"
#include "ui/files/wnd_fichier.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/status_bar.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/shell/value_units.h"
#include "ui/system/wnd_ssid.h"


namespace {

// Positions of the children in grdMisc. The same numbers serve to write a caption and, through
// IndexInParent, to recognise the button that was pressed, so a child inserted in the markup
// shifts both.
enum MiscChild : int {
    kLanguageCaption = 0,
    kLanguageButton = 1,
    kDelayText = 2,
    kDelayDown = 3,
    kDelayUp = 4,
    kClockButton = 5,
    kRemoteScreenButton = 6,
    kOptionsButton = 7,
    kUpdateButton = 8,
};
constexpr int32_t kLanguageWindow = 2;
constexpr int32_t kTimeWindow = 3;
constexpr int32_t kOptionsWindow = 5;
constexpr int32_t kVersionWindow = 8;
constexpr int32_t kNetworkWindow = 9;
constexpr int32_t kAlarmWindow = 12;
constexpr int32_t kRemoteScreenWindow = 66;
constexpr int32_t kAttentionWindow = 7;
constexpr int kLanguages = 6;
// grdAlarme holds the alarm texts first, from child 0, then two buttons for each output: 4 and 5
// for the first, 10 and 11 for the fourth.
constexpr int kAlarmButtonFirst = 4;
constexpr int kAlarmButtonLast = 11;
constexpr int kMinDelayMinutes = 1;
constexpr int kMaxDelayMinutes = 30;
constexpr uint32_t kShortLockMs = 20;
constexpr int kListedAlarmChannels = 4;
constexpr int kLogicInputs = 12;

class Page_Config;
Page_Config* ShownPage();

class Page_Config : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    // A failed binding does not stop the set-up: the null checks skip buttons that were not found,
    // and the result of BindElements is returned at the end.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements();
        for (IXRButton* button : {btngrdMisc_1.Get(), btngrdMisc_5.Get(), btngrdMisc_6.Get(), btngrdMisc_7.Get(),
                                  btngrdMisc_8.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Page_Config::OnMiscButton));
        for (IXRRepeatButton* button : {rbtngrdMisc_3.Get(), rbtngrdMisc_4.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Page_Config::OnBacklightDelayButton));
        for (auto& button : btngrdConfig)
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Page_Config::OnConfigButton));
        if (btngrdReseau_0) btngrdReseau_0->AddClickEventHandler(CreateDelegate(this, &Page_Config::OnNetworkButton));
        for (auto& button : btngrdAlarme)
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Page_Config::OnAlarmButton));
        ChooseBargraph();
        RefreshAll();
        ShowBacklightDelay();
        // Must come before the timer call below, which looks the page up here; without the entry
        // OnConfigClockTimer would find no page and return without drawing.
        gPublishedObjects[kPublishedConfig] = XRPtr<IXRCustomUserControl>(this);
        // A direct first call, so the clock and the alarm states show at once and not after the
        // first period.
        OnConfigClockTimer(nullptr, kTimerConfigClock);
        SetUiTimer(kTimerConfigClock, kConfigClockPeriodMs, OnConfigClockTimer);
        // UpdateCaptions has written the wired address alone; this adds the wireless one when that
        // link is connected.
        RefreshNetworkText();
        ShowAlarmTexts();
        return hr;
    }

    void RefreshAll() {
        UpdateCaptions();
        ShowLanguageFlag();
        ShowAlarmTexts();
    }
    void RefreshNetworkText();
    void ShowClock();
    void ShowAlarmOutputStates();

private:
    HRESULT BindElements() {
        HRESULT hr = CustomUserControl::BindElements(
            "grdPgConfig", &grdPgConfig, "grdMisc", &grdMisc, "btngrdMisc_1", &btngrdMisc_1, "rbtngrdMisc_3",
            &rbtngrdMisc_3, "rbtngrdMisc_4", &rbtngrdMisc_4, "btngrdMisc_5", &btngrdMisc_5, "btngrdMisc_6",
            &btngrdMisc_6, "btngrdMisc_7", &btngrdMisc_7, "btngrdMisc_8", &btngrdMisc_8, "grdConfig", &grdConfig,
            "grdEtiquetteConfig", &grdEtiquetteConfig, "grdReseau", &grdReseau, "btngrdReseau_0", &btngrdReseau_0,
            "grdEtiquetteReseau", &grdEtiquetteReseau, "grdAlarme", &grdAlarme, "grdEtiquetteAlarme",
            &grdEtiquetteAlarme, "usrBargraphConfig", &usrBargraphConfig, "usrBargraph10ChannelsConfig",
            &usrBargraph10ChannelsConfig, "usrBargraphEPAConfig", &usrBargraphEPAConfig, "usrStatusConfig",
            &usrStatusConfig);
        char name[32];
        for (int i = 0; i < 3; ++i) {
            std::snprintf(name, sizeof name, "btngrdConfig_%d", i);
            if (FAILED(FindElement(name, &btngrdConfig[i]))) hr = E_FAIL;
        }
        // The names count from 2 while the array counts from 0: btngrdAlarme[0] is
        // "btngrdAlarme_2" and btngrdAlarme[7] is "btngrdAlarme_9". Neither number is the child
        // position, which starts at kAlarmButtonFirst.
        for (int i = 0; i < 8; ++i) {
            std::snprintf(name, sizeof name, "btngrdAlarme_%d", i + 2);
            if (FAILED(FindElement(name, &btngrdAlarme[i]))) hr = E_FAIL;
        }
        return hr;
    }

    // Power analysis shows its own strip alone; otherwise the model's
    // multimeter strip.
    void ChooseBargraph() {
        uint8_t analysis = 0;
        {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            analysis = gSetup.AnalysisMode;
        }
        // One of the three strips ends up visible: the conditions exclude one another and cover
        // both values of ten.
        const bool ten = gTenChannelVariant.load() != 0;
        SetElementVisible(usrBargraphEPAConfig.Get(), analysis == 1);
        SetElementVisible(usrBargraphConfig.Get(), analysis != 1 && !ten);
        SetElementVisible(usrBargraph10ChannelsConfig.Get(), analysis != 1 && ten);
    }

    void UpdateCaptions() {
        char text[200];
        SetChildText(grdMisc, kLanguageCaption, Tr(kTxtCfLangue), nullptr);
        SetChildText(grdMisc, kDelayText, Tr(kTxtCfExtinctionLumiere), nullptr);
        SetChildText(grdMisc, kRemoteScreenButton, "VNC", nullptr);
        SetChildText(grdMisc, kOptionsButton, Tr(kTxtCfOptionSupplementaire), nullptr);
        SetChildText(grdMisc, kUpdateButton, Tr(kTxtCfMiseAJourVersion), nullptr);
        SetChildText(grdEtiquetteConfig, 1, Tr(kTxtCfConfiguration), nullptr);
        SetChildText(grdConfig, 0, Tr(kTxtCfInitialisation), nullptr);
        std::snprintf(text, sizeof text, "%s %s", Tr(kTxtCfRecuperer), Tr(kTxtCfSurDisque));
        SetChildText(grdConfig, 1, text, nullptr);
        // Loading is from the disk and saving to it: one French text, two
        // variants in the other languages.
        std::snprintf(text, sizeof text, "%s %s", Tr(kTxtCfSauver), TrVariant(kTxtCfSurDisque, 1));
        SetChildText(grdConfig, 2, text, nullptr);
        SetChildText(grdEtiquetteReseau, 1, Tr(kTxtCfReseau), nullptr);
        std::snprintf(text, sizeof text, "%s\n%s", Tr(kTxtCfReseau), EthernetText().c_str());
        SetChildText(grdReseau, 0, text, nullptr);
        SetChildText(grdEtiquetteAlarme, 1, Tr(kTxtCfAlarme), nullptr);
        // One letter for each button, so both buttons of an output carry the same one: i = 4 and i
        // = 5 are the pair for C.
        const char letters[] = "AABBCCDD";
        for (int i = 0; i < 8; ++i) {
            std::snprintf(text, sizeof text, "%s %c", Tr(kTxtCfAlarme), letters[i]);
            SetChildText(grdAlarme, kAlarmButtonFirst + i, text, nullptr);
        }
        ShowBacklightDelay();
    }

    void ShowLanguageFlag() {
        XRValue content;
        if (!btngrdMisc_1 || FAILED(btngrdMisc_1->GetContent(&content))) return;
        XRPtr<IXRStackPanel> flags;
        // The cast gives null for an object that is not a stack panel, and the loop below then
        // does nothing. The pointer is taken before FreeXRValue gives up the value's object.
        if (content.type == XRValueType_Object) flags = dynamic_cast<IXRStackPanel*>(content.object.Get());
        FreeXRValue(&content);
        // The flags lie in the order of the language numbers: a Language of 2 shows the third flag
        // and hides the other five.
        for (int i = 0; i < kLanguages && flags; ++i) SetStackChildVisible(flags, i, i == gSavedState.Language ? 1 : 0);
    }

    void ShowBacklightDelay() {
        char text[80];
        FormatBacklightDelay(text, sizeof text);
        RestoreBacklight();
        SetChildText(grdMisc, kDelayText, text, nullptr);
    }

    static std::string EthernetText() {
        char text[40];
        if (gEthernetDhcpEnabled == 1) {
            gDhcpAddressText[0] = '0';
            ReadEthernetAdapterAddress();
            std::snprintf(text, sizeof text, "%s", gDhcpAddressText);
        } else {
            LoadEthernetSettings();
            // Each byte is padded to three digits, so 7 prints as 007 and the text keeps one
            // width.
            std::snprintf(text, sizeof text, "%03d.%03d.%03d.%03d", gEthernetAddressBytes[0], gEthernetAddressBytes[1],
                          gEthernetAddressBytes[2], gEthernetAddressBytes[3]);
        }
        return text;
    }

    // Holds the lock over all the outputs, since FormatAlarmSummary reads gSetup without taking
    // it. FormatChannelUnit, further down the same path, takes it once more, so gDataMutex has to
    // let its owner take it twice.
    void ShowAlarmTexts() {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (!hold.held()) return;
        for (int i = 0; i < kAlarmOutputs; ++i) {
            // Starts from the text on screen, because FormatAlarmSummary leaves its buffer as it
            // was for an alarm kind it does not know; the caption then stays.
            char text[600] = {};
            XRPtr<IXRTextBlock> block;
            if (SUCCEEDED(GetChildTextBlock(grdAlarme, i, std::addressof(block))) && block.Get()) {
                std::u16string shown;
                block->GetText(&shown);
                WideToAnsiString(shown, text, sizeof text);
            }
            FormatAlarmSummary(i, text, sizeof text);
            SetChildText(grdAlarme, i, text, nullptr);
        }
    }
    static void WideToAnsiString(const std::u16string& wide, char* out, size_t size);

    // A pop-up window and, when one opened, the page's handler on it.
    static void OpenAndHook(int32_t id, std::function<void()> done) {
        if (done)
            OpenWindowWithCompletion(id, std::move(done));
        else
            OpenWindow(id);
    }

    HRESULT OnMiscButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        switch (IndexInParent(sender)) {
        case kLanguageButton: {
            OpenAndHook(kLanguageWindow, [] {
                // The page is looked up when the completion runs and not captured, as it may no
                // longer be the one on show by then.
                if (Page_Config* page = ShownPage()) page->RefreshAll();
                RefreshStatusBarLanguage();
                // The channel bargraph re-writes its caption, when one is shown.
                BargraphPopupClosed(true);
            });
            break;
        }
        case kClockButton: OpenWindow(kTimeWindow); break;
        case kRemoteScreenButton: OpenWindow(kRemoteScreenWindow); break;
        case kOptionsButton: OpenWindow(kOptionsWindow); break;
        case kUpdateButton:
            if (RejectIfRunningPopup() == 0) OpenWindow(kVersionWindow);
            break;
        default: break;
        }
        return S_OK;
    }

    static void RefreshStatusBarLanguage();

    HRESULT OnBacklightDelayButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The button's position in grdMisc is itself the argument: kDelayDown or kDelayUp.
        StepBacklightDelay(IndexInParent(sender));
        ShowBacklightDelay();
        return S_OK;
    }

    HRESULT OnConfigButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        if (RejectIfRunningPopup() != 0) return S_OK;
        switch (IndexInParent(sender)) {
        case 0:
            AnsiToWideAttention(Tr(kTxtCfConfigurationEffacee));
            OpenAndHook(kAttentionWindow, [] {
                // An answer of 1 goes on to the reset; after any other the configuration stays as
                // it was.
                if (gAttentionResult != 1) return;
                // Asked again because the state may have changed while the question was on screen.
                if (RejectIfRunningPopup() != 0) return;
                ResetConfiguration();
                ShowPage(3);
            });
            break;
        case 1:
        case 2: {
            // Button 1 loads and button 2 saves. Both use the same file window, and
            // gFileManagerOpenMode tells the two apart, so it is set before the window opens.
            const bool load = IndexInParent(sender) == 1;
            gFileManagerOpenMode = load ? 1 : 0;
            SetLockedByte(&gSavedState.ActiveUse, 0);
            OpenWindow(kFileWindow);
            break;
        }
        default: break;
        }
        return S_OK;
    }
    static void AnsiToWideAttention(const char* text);

    HRESULT OnNetworkButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        OpenAndHook(kNetworkWindow, [] { RefreshConfigNetworkText(); });
        return S_OK;
    }

    HRESULT OnAlarmButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index < kAlarmButtonFirst || index > kAlarmButtonLast) return S_OK;
        // Integer division joins the two buttons of an output: positions 8 and 9 both give 2. The
        // range test above keeps the result within 0 to 3.
        gAlarmIndex = static_cast<uint8_t>((index - kAlarmButtonFirst) / 2);
        OpenAndHook(kAlarmWindow, [] {
            if (Page_Config* page = ShownPage()) page->ShowAlarmTexts();
        });
        return S_OK;
    }

    XRPtr<IXRGrid> grdPgConfig, grdMisc;
    XRPtr<IXRButton> btngrdMisc_1;
    XRPtr<IXRRepeatButton> rbtngrdMisc_3, rbtngrdMisc_4;
    XRPtr<IXRButton> btngrdMisc_5, btngrdMisc_6, btngrdMisc_7, btngrdMisc_8;
    XRPtr<IXRGrid> grdConfig;
    XRPtr<IXRButton> btngrdConfig[3];
    XRPtr<IXRGrid> grdEtiquetteConfig, grdReseau;
    XRPtr<IXRButton> btngrdReseau_0;
    XRPtr<IXRGrid> grdEtiquetteReseau, grdAlarme;
    XRPtr<IXRButton> btngrdAlarme[8];
    XRPtr<IXRGrid> grdEtiquetteAlarme;
    XRPtr<IXRCustomUserControlBase> usrBargraphConfig, usrBargraph10ChannelsConfig, usrBargraphEPAConfig,
        usrStatusConfig;
    // The clock text last written to the button. It starts empty, so the first tick that gets the
    // lock draws. ShowClock copies the full size of this array, so its local buffer must be at
    // least as long.
    char shownClock_[120] = {};
};

// Null when no page is published or when the published object is of another type. Callers here use
// the result at once and do not keep it.
Page_Config* ShownPage() {
    IXRCustomUserControl* object = gPublishedObjects[kPublishedConfig].Get();
    return object ? dynamic_cast<Page_Config*>(object) : nullptr;
}

void Page_Config::WideToAnsiString(const std::u16string& wide, char* out, size_t size) {
    WideToAnsi(wide.c_str(), out, size);
}

void Page_Config::AnsiToWideAttention(const char* text) { AnsiToWide(gAttentionText, kAttentionTextLength, text); }

void Page_Config::RefreshStatusBarLanguage() {
    if (Status* status = CurrentStatus()) {
        status->SetMenuCaption();
        status->UpdateForPage();
    }
}

void Page_Config::RefreshNetworkText() {
    const std::string ethernet = EthernetText();
    if (gWlanInterfacePresent == 1) {
        uint32_t state = 0, quality = 0;
        char name[33] = {};
        QueryWlanConnection(&state, name, &quality);
        // A state of 1 sets the flag and reads the address; any other leaves the flag as it
        // stands, and the test below goes by the flag.
        if (state == 1) {
            gWlanConnected = 1;
            Wnd_SSID::ReadWlanAddress();
        }
    }
    char text[120];
    if (gWlanInterfacePresent == 1 && gWlanConnected == 1)
        std::snprintf(text, sizeof text, "%s %s\n%s %s", Tr(kTxtCfReseau), ethernet.c_str(), Tr(kTxtCfWifi),
                      gWlanAddressText);
    else
        std::snprintf(text, sizeof text, "%s %s", Tr(kTxtCfReseau), ethernet.c_str());
    SetChildText(grdReseau, 0, text, nullptr);
}

// Each output has a pair of buttons, of which one is visible. With a mask of 5, outputs 0 and 2
// are set: children 5 and 9 show and 4 and 8 are hidden, while outputs 1 and 3 show children 6 and
// 10.
void Page_Config::ShowAlarmOutputStates() {
    {
        OsMutexLock hold(gDataMutex, kShortLockMs);
        // When the lock is busy or power analysis is on, the buttons stay as they are.
        if (!hold.held() || gSetup.AnalysisMode == 1) return;
    }
    // Read once, so that all the outputs drawn belong to the same moment.
    const uint8_t mask = gAlarmMask.load();
    for (int i = 0; i < kAlarmOutputs; ++i) {
        const bool set = (mask >> i) & 1;
        SetChildVisible(grdAlarme, 2 * i + kAlarmButtonFirst, set ? 0 : 1);
        SetChildVisible(grdAlarme, 2 * i + kAlarmButtonFirst + 1, set ? 1 : 0);
    }
}

// Copies the time and both display settings under one lock, so they belong together, and formats
// after releasing it.
void Page_Config::ShowClock() {
    ClockTime time{};
    int twelveHour = 0, dateOrder = 0;
    {
        // A busy lock skips one tick; the clock shows the next.
        OsMutexLock hold(gDataMutex, kShortLockMs);
        if (!hold.held()) return;
        time = gClockTime;
        twelveHour = gSetup.ClockDisplayMode;
        dateOrder = gSetup.DateFormat;
    }
    char text[120];
    FormatConfigClock(time, twelveHour, dateOrder, text, sizeof text);
    // Most ticks of 25 ms fall in the same second: nothing to repaint.
    if (std::strcmp(text, shownClock_) == 0) return;
    std::memcpy(shownClock_, text, sizeof shownClock_);
    SetChildText(grdMisc, kClockButton, text, nullptr);
}

}  // namespace

void ReadEthernetAdapterAddress() {
    std::vector<NetAdapter> adapters;
    if (!NetListAdapters(&adapters)) return;
    gDhcpAddressText[0] = '\0';
    for (const NetAdapter& adapter : adapters) {
        // Type and name must both match; should several adapters match, the last one stays.
        if (adapter.type == kNetAdapterEthernet && adapter.name == kWiredAdapterName)
            std::snprintf(gDhcpAddressText, sizeof gDhcpAddressText, "%s", adapter.ipAddress.c_str());
    }
    if (gDhcpAddressText[0] == '\0') std::snprintf(gDhcpAddressText, sizeof gDhcpAddressText, "0.0.0.0");
}

// The month counts from 0 and the years from 1900, as in the C library's tm, so 5 and 124 give the
// sixth month and 2024.
void FormatConfigClock(const ClockTime& time, int twelveHour, int dateOrder, char* out, size_t size) {
    // A month outside 0 to 11 takes the first name instead of asking for a variant that does not
    // exist.
    const char* month = TrVariant(kTxtCfMois, time.month >= 0 && time.month < 12 ? time.month : 0);
    const int year = time.years + 1900;
    char hour[24];
    if (twelveHour) {
        char suffix[4] = {};
        const int shown = SplitHour12(time.hours, suffix);
        std::snprintf(hour, sizeof hour, "%.2d:%.2d:%.2d %s", shown, time.minutes, time.seconds, suffix);
    } else {
        std::snprintf(hour, sizeof hour, "%.2d:%.2d:%.2d", time.hours, time.minutes, time.seconds);
    }
    // For day 7 of a month in 2024 the date line reads month 07 2024 in case 1, 2024 month 07 in
    // case 2, and 07 month 2024 otherwise.
    switch (dateOrder) {
    case 1: std::snprintf(out, size, "%s\n%s %.2d %d", hour, month, time.day, year); break;
    case 2: std::snprintf(out, size, "%s\n%d %s %.2d", hour, year, month, time.day); break;
    default: std::snprintf(out, size, "%s\n %.2d %s %d", hour, time.day, month, year); break;
    }
}

namespace {

// Call it with gDataMutex held, as it reads the thresholds directly. FormatChannelUnit also resets
// the keypad's unit mark, which binds this to the user-interface thread.
std::string ThresholdText(int channel, int threshold) {
    const ChannelThresholds& t = gSetup.Thresholds[channel];
    char unit[16] = {};
    FormatChannelUnit(channel, unit, sizeof unit);
    char text[64] = {};
    FormatReadingText(channel, threshold == 0 ? t.S1 : t.S2, unit, text, sizeof text);
    return text;
}

std::string ShortName(int channel) {
    char name[8] = {};
    FormatChannelShortName(name, static_cast<uint8_t>(channel));
    return name;
}

}  // namespace

// Kinds 0, 2 and 3 give a fixed sentence. Kind 1 is a condition, written in one of three forms
// tested in this order: logic inputs, a list of channels, a single channel. The caller holds
// gDataMutex.
void FormatAlarmSummary(int alarm, char* out, size_t size) {
    if (alarm < 0 || alarm >= kAlarmOutputs || !out || size == 0) return;
    switch (gSetup.AlarmKind[alarm]) {
    case 0: std::snprintf(out, size, "%s", Tr(kTxtCfSansAlarme)); return;
    case 2: std::snprintf(out, size, "%s", Tr(kTxtCfAlarmeAcquisition)); return;
    case 3: std::snprintf(out, size, "%s", Tr(kTxtCfAlarmePapier)); return;
    case 1: break;
    default: return;
    }
    const ConditionRecord& c = gSetup.AlarmCondition[alarm];
    if (c.IsLogic) {
        // Input 0 stands at the left. An ignored input is X whatever its level: ignore mask 1 with
        // levels 6 gives X11000000000.
        char pattern[kLogicInputs + 1] = {};
        for (int i = 0; i < kLogicInputs; ++i)
            pattern[i] = (c.LogicIgnoreMask >> i) & 1 ? 'X' : ((c.LogicLevels >> i) & 1 ? '1' : '0');
        std::snprintf(out, size, "%s %s %s", Tr(kTxtCfAlarmeVoiesLogiques), pattern, c.AnyLogicInput ? "OR" : "AND");
        return;
    }
    if (c.ChannelMode) {
        std::string list;
        // Counts thresholds, not channels: a channel tested on both S1 and S2 uses two of the four
        // places.
        int entries = 0;
        for (int channel = 0; channel < kChannelSlots && entries < kListedAlarmChannels; ++channel)
            for (int t = 0; t < 2 && entries < kListedAlarmChannels; ++t) {
                const ChannelSet& tested = t == 0 ? c.S1Channels : c.S2Channels;
                const ChannelSet& below = t == 0 ? c.S1BelowChannels : c.S2BelowChannels;
                if (!ChannelSetHas(tested, channel)) continue;
                if (entries > 0) list += Tr(c.Combination ? kTxtCfEt : kTxtCfOu);
                list += std::string(" ") + ShortName(channel) + (ChannelSetHas(below, channel) ? "<" : ">") +
                        ThresholdText(channel, t) + " ";
                // The dots come with the fourth entry itself; both loops then end.
                if (++entries == kListedAlarmChannels) list += "...";
            }
        std::snprintf(out, size, "%s %s", Tr(kTxtCfAlarmeVoie), list.c_str());
        return;
    }
    // A channel number past the table is shown as channel 0, which keeps the threshold lookup in
    // range.
    const int channel = c.Channel < kChannelSlots ? c.Channel : 0;
    // Kept as 0 or 1 for ThresholdText; the printed text shows it as 1 or 2.
    const int threshold = c.ThresholdIndex ? 1 : 0;
    std::snprintf(out, size, "%s %s, %s%d %s %s", Tr(kTxtCfAlarmeVoie), ShortName(channel).c_str(), Tr(kTxtChSeuilS),
                  threshold + 1, c.Below ? "<" : ">", ThresholdText(channel, threshold).c_str());
}

// Off lies one step below the shortest delay. From 2 minutes, down gives 1, down again switches
// off with the minutes still at 1, and up switches on again at 1; at 30 minutes, up changes
// nothing.
void StepBacklightDelay(int index) {
    uint8_t on = gSavedState.AutoDimEnabled;
    uint8_t minutes = gSavedState.AutoDimMinutes;
    if (index == kDelayDown) {
        if (minutes > kMinDelayMinutes)
            --minutes;
        else
            on = 0;
    } else if (index == kDelayUp) {
        if (!on)
            on = 1;
        else if (minutes < kMaxDelayMinutes)
            ++minutes;
    } else {
        return;
    }
    // The main loop dims the screen by these bytes.
    SetLockedByte(&gSavedState.AutoDimEnabled, on);
    SetLockedByte(&gSavedState.AutoDimMinutes, minutes);
}

void FormatBacklightDelay(char* out, size_t size) {
    if (gSavedState.AutoDimEnabled)
        std::snprintf(out, size, "%s : %d min", Tr(kTxtCfExtinctionLumiere), gSavedState.AutoDimMinutes);
    else
        std::snprintf(out, size, "%s : %s", Tr(kTxtCfExtinctionLumiere), Tr(kTxtCfSans));
}

// The timer ends itself: once the page is no longer published, the next tick kills it, and the
// next OnLoaded starts it again.
void OnConfigClockTimer(HostWindow*, uint32_t) {
    Page_Config* page = ShownPage();
    if (!page) {
        KillUiTimer(kTimerConfigClock);
        return;
    }
    page->ShowAlarmOutputStates();
    page->ShowClock();
}

// Reaches the page from outside its class; without a page on show it does nothing.
void RefreshConfigNetworkText() {
    if (Page_Config* page = ShownPage()) page->RefreshNetworkText();
}

// Null when memory runs out, since this form of new does not throw; the caller has to test for it.
CustomUserControl* MakePageConfig(const UserControlClass& type) { return new (std::nothrow) Page_Config(type); }
