/*
 * Runs the clock-setting window: it shows time and date, steps them by hand, picks their display
 * formats, and switches between manual setting and NTP with a server name and an hour offset. A
 * timer refreshes the window's copy of the clock until the first step on a time or date field,
 * after which the copy changes by steps alone. Each change of that copy is also stored in
 * gEditedClock under gDataMutex. Format choices are written to gSetup at once and their commit is
 * posted, while a stepped clock is applied by an action posted on exit. The sync thread is stopped
 * on loading and started again on exit if NTP is on.
 */
#include "ui/system/wnd_time.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/melody_request.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "platform/os/os_sync.h"
#include "core/clock_texts.h"
#include "remote/ntp_sync.h"
#include "remote/remote_services.h"
#include "texts/text_tables.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"

// Mirror of the open window's clock_, rewritten by StoreEdited under gDataMutex after a load, a
// refresh or a step.
ClockTime gEditedClock{};

namespace {

constexpr uint8_t kLeaveMelody = 9;
constexpr int kServerKeyboardLimit = 100;
// Hour offsets stop at these two ends; they do not wrap round.
constexpr int kLowestOffset = -12;
constexpr int kHighestOffset = 12;
constexpr int kServerTextChild = 1;
constexpr int kOffsetTextChild = 1;
// Children 0 to 8 of grdHeure are the hours, minutes and seconds with their step buttons; the
// suffix follows them.
constexpr int kAmPmChild = 9;

// Date orders: the columns of grdDate's nine children.
const int kDateColumns[3][9] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8},
    {3, 4, 5, 0, 1, 2, 6, 7, 8},
    {6, 7, 8, 3, 4, 5, 0, 1, 2},
};

// Months count from 0, as in ClockTime; a value outside 0 to 11 gives the first month's text
// instead of reading past the table's entries.
const char* MonthName(int month) { return TrVariant(kTxtCfMois, month >= 0 && month < 12 ? month : 0); }

class Wnd_Time;
// The window that the timer and the keypad callback reach, both being plain functions without an
// object. It is set once the root has loaded and is null again after exit, so both must test it.
Wnd_Time* gTimeWindow = nullptr;

// Works on its own copy of the clock, clock_: handlers change the copy, store it with StoreEdited,
// then redraw the fields concerned.
class Wnd_Time : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_Time() override {
        // After OnExitClick the pointer is already null and nothing is left to do. If another
        // window has registered itself meanwhile, its pointer and its timer must stay untouched.
        if (gTimeWindow != this) return;
        gTimeWindow = nullptr;
        KillUiTimer(kTimerTimeWindowClock);
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        // A failed lookup does not stop the loading: the handlers go on the elements that were
        // found, hence the null tests, and the failure is returned at the end.
        const HRESULT hr = BindElements();
        for (auto& button : timeSteps_)
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Time::OnTimeButtonClick));
        for (auto& button : dateSteps_)
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Time::OnDateButtonClick));
        for (auto& radio : dateOrders_)
            if (radio) radio->AddClickEventHandler(CreateDelegate(this, &Wnd_Time::OnDateOrderClick));
        for (auto& radio : timeFormats_)
            if (radio) radio->AddClickEventHandler(CreateDelegate(this, &Wnd_Time::OnTimeFormatClick));
        for (auto& radio : syncTypes_)
            if (radio) radio->AddClickEventHandler(CreateDelegate(this, &Wnd_Time::OnSyncTypeClick));
        for (auto& button : utcSteps_)
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Time::OnUtcOffsetClick));
        if (btnTimeExit) btnTimeExit->AddClickEventHandler(CreateDelegate(this, &Wnd_Time::OnExitClick));
        if (btngrdPersoVoie_2)
            btngrdPersoVoie_2->AddClickEventHandler(CreateDelegate(this, &Wnd_Time::OnServerButtonClick));
        // Texts and values are filled in later, by OnRootLoaded, when the root grid reports that
        // it is loaded.
        if (grdHeureDate) grdHeureDate->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Time::OnRootLoaded));
        return hr;
    }

    // Timer path: overwrites clock_ with the running clock. It must not run after a step, or it
    // would discard what the user has set; Freeze sees to that by killing the timer.
    void Refresh() {
        GetClockTime(&clock_);
        StoreEdited();
        ShowTime();
        ShowTimeFormatSamples();
        ShowDate();
    }

private:
    HRESULT BindElements() {
        HRESULT hr = CustomUserControl::BindElements(
            "grdHeureDate", &grdHeureDate, "grdType", &grdType, "rbtgrdTypeTime_0", &syncTypes_[0], "rbtgrdTypeTime_1",
            &syncTypes_[1], "grdHeure", &grdHeure, "grdEtiquetteHeure", &grdEtiquetteHeure, "grdFormatHeure",
            &grdFormatHeure, "rbtgrdFormatHeure_0", &timeFormats_[0], "rbtgrdFormatHeure_1", &timeFormats_[1],
            "grdEtiquetteFormatHeure", &grdEtiquetteFormatHeure, "grdDate", &grdDate, "grdEtiquetteDate",
            &grdEtiquetteDate, "grdNTP", &grdNTP, "btngrdPersoVoie_2", &btngrdPersoVoie_2, "grdNTP_UTC", &grdNTP_UTC,
            "rbtngrdUTC_1", &utcSteps_[0], "rbtngrdUTC_2", &utcSteps_[1], "rbtgrdFormatDate_0", &dateOrders_[0],
            "rbtgrdFormatDate_1", &dateOrders_[1], "rbtgrdFormatDate_2", &dateOrders_[2], "grdEtiquetteFormatDate",
            &grdEtiquetteFormatDate, "btnTimeExit", &btnTimeExit);
        // Child positions of the step buttons, which are also their name suffixes; 0, 3 and 6 are
        // the value texts. So timeSteps_[2] is rbtngrdHeure_4, the minutes' minus button.
        const int steps[] = {1, 2, 4, 5, 7, 8};
        char name[32];
        for (int i = 0; i < 6; ++i) {
            std::snprintf(name, sizeof name, "rbtngrdHeure_%d", steps[i]);
            // One missing button turns the result into a failure, but the loop still binds the
            // others.
            if (FAILED(FindElement(name, &timeSteps_[i]))) hr = E_FAIL;
            std::snprintf(name, sizeof name, "rbtngrdDate_%d", steps[i]);
            if (FAILED(FindElement(name, &dateSteps_[i]))) hr = E_FAIL;
        }
        return hr;
    }

    // Copies one setup byte under the data mutex, so callers work on a value and hold no lock
    // while they touch the interface.
    static int Setting(const uint8_t* field) {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        return *field;
    }
    static bool TwelveHour() { return Setting(&gSetup.ClockDisplayMode) != 0; }

    // Copies the whole structure in one locked step, so that a reader holding gDataMutex never
    // sees the new hour with the old minute.
    void StoreEdited() {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gEditedClock = clock_;
    }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Sync stays stopped while the window is open; OnExitClick starts it again if NTP is
        // enabled.
        StopNtpSyncThread();
        if (syncTypes_[0]) syncTypes_[0]->SetContent(ToWideScratch(Tr(kTxtTmAucuneSynchro)));
        if (syncTypes_[1]) syncTypes_[1]->SetContent(ToWideScratch(Tr(kTxtTmNtp)));
        SetChildText(grdNTP, 0, Tr(kTxtTmServeurNtp), nullptr);
        SetChildText(grdNTP_UTC, 0, Tr(kTxtTmUtc), nullptr);
        {
            // The inner block releases the mutex before StoreEdited takes it again.
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            clock_ = gClockTime;
        }
        StoreEdited();
        // Must be set before the timer starts: a tick that finds no window kills the timer.
        gTimeWindow = this;
        SetChildText(grdEtiquetteHeure, 1, Tr(kTxtTmHeure), nullptr);
        SetChildText(grdEtiquetteDate, 1, Tr(kTxtTmDate), nullptr);
        SetChildText(grdEtiquetteFormatDate, 1, Tr(kTxtTmFormat), nullptr);
        SetChildText(grdEtiquetteFormatHeure, 1, Tr(kTxtTmFormat), nullptr);
        ShowTime();
        ShowTimeFormatSamples();
        ShowDate();
        ShowDateOrder();
        ShowTimeFormat();
        ShowDateFormatSamples();
        SetUiTimer(kTimerTimeWindowClock, kTimeWindowClockMs, OnTimeWindowClockTimer);
        ShowSynchronisation();
        return S_OK;
    }

    // Writes the values to children 0, 3 and 6. In 24-hour mode the suffix child is emptied,
    // otherwise the text of an earlier 12-hour display would remain.
    void ShowTime() {
        char text[8];
        if (TwelveHour()) {
            char suffix[4] = {};
            std::snprintf(text, sizeof text, "%.2d", SplitHour12(clock_.hours, suffix));
            SetChildText(grdHeure, 0, text, nullptr);
            SetChildText(grdHeure, kAmPmChild, suffix, nullptr);
        } else {
            std::snprintf(text, sizeof text, "%.2d", clock_.hours);
            SetChildText(grdHeure, 0, text, nullptr);
            SetChildText(grdHeure, kAmPmChild, "", nullptr);
        }
        std::snprintf(text, sizeof text, "%.2d", clock_.minutes);
        SetChildText(grdHeure, 3, text, nullptr);
        std::snprintf(text, sizeof text, "%.2d", clock_.seconds);
        SetChildText(grdHeure, 6, text, nullptr);
    }
    // Labels both format buttons with the current time, each in its own format whichever is
    // selected: 15:04:05 gives "15:04:05" on the first, and the split hour with its suffix on the
    // second.
    void ShowTimeFormatSamples() {
        char text[40], suffix[4] = {};
        const int hour12 = SplitHour12(clock_.hours, suffix);
        std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", clock_.hours, clock_.minutes, clock_.seconds);
        if (timeFormats_[0]) timeFormats_[0]->SetContent(ToWideScratch(text));
        std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d %s", hour12, clock_.minutes, clock_.seconds, suffix);
        if (timeFormats_[1]) timeFormats_[1]->SetContent(ToWideScratch(text));
    }
    void ShowDate() {
        char text[16];
        std::snprintf(text, sizeof text, "%.2d", clock_.day);
        SetChildText(grdDate, 0, text, nullptr);
        SetChildText(grdDate, 3, MonthName(clock_.month), nullptr);
        // Years are counted from 1900: a stored 125 shows as 2025.
        std::snprintf(text, sizeof text, "%.2d", clock_.years + 1900);
        SetChildText(grdDate, 6, text, nullptr);
    }
    // Sample order matches the rows of kDateColumns and the stored DateFormat. Day 5 of 2025 gives
    // "05 month 2025", "month, 05 2025" and "2025 month 05".
    void ShowDateFormatSamples() {
        char text[80];
        const char* month = MonthName(clock_.month);
        const int year = clock_.years + 1900;
        std::snprintf(text, sizeof text, "%.2d %s %d", clock_.day, month, year);
        if (dateOrders_[0]) dateOrders_[0]->SetContent(ToWideScratch(text));
        std::snprintf(text, sizeof text, "%s, %.2d %d", month, clock_.day, year);
        if (dateOrders_[1]) dateOrders_[1]->SetContent(ToWideScratch(text));
        std::snprintf(text, sizeof text, "%d %s %.2d", year, month, clock_.day);
        if (dateOrders_[2]) dateOrders_[2]->SetContent(ToWideScratch(text));
    }
    // Rearranges the date by grid column, leaving the child order alone, so the step handlers can
    // go on using child positions. With order 1, the day's children 0 to 2 go to columns 3 to 5
    // and the month's 3 to 5 to columns 0 to 2. A stored value outside 0 to 2 leaves the layout as
    // it is.
    void ShowDateOrder() {
        const int order = Setting(&gSetup.DateFormat);
        if (order < 0 || order > 2) return;
        if (dateOrders_[order]) dateOrders_[order]->SetIsChecked(true);
        for (int i = 0; i < 9; ++i) SetChildGridColumn(grdDate, i, kDateColumns[order][i]);
    }
    void ShowTimeFormat() {
        const int flag = Setting(&gSetup.ClockDisplayMode);
        if (flag == 0 && timeFormats_[0]) timeFormats_[0]->SetIsChecked(true);
        if (flag == 1 && timeFormats_[1]) timeFormats_[1]->SetIsChecked(true);
        ShowTime();
    }
    void ShowOffset() {
        char text[16];
        FormatHourOffset(gNtpHourOffset.load(), text, sizeof text);
        SetChildText(grdNTP_UTC, kOffsetTextChild, text, nullptr);
    }
    void ShowSynchronisation() {
        // Settings are loaded anew on each call, so callers that have changed the mode or the
        // server name call SaveNtpSettings first.
        LoadNtpSettings();
        const bool ntp = gNtpEnabled.load() != 0;
        // Manual fields and the NTP panel exclude each other: with NTP on, the time and date grids
        // are hidden, so their step buttons cannot be used.
        SetElementVisible(grdHeure.Get(), ntp ? 0 : 1);
        SetElementVisible(grdDate.Get(), ntp ? 0 : 1);
        SetElementVisible(grdNTP.Get(), ntp ? 1 : 0);
        if (syncTypes_[ntp ? 1 : 0]) syncTypes_[ntp ? 1 : 0]->SetIsChecked(true);
        if (!ntp) return;
        char name[kNtpServerNameSize];
        {
            // The name is copied under the lock and shown after its release.
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            std::snprintf(name, sizeof name, "%s", gNtpServerName);
        }
        XRPtr<IXRTextBox> box;
        if (SUCCEEDED(GetChildTextBox(grdNTP, kServerTextChild, std::addressof(box))) && box) box->SetText(ToWideScratch(name));
        ShowOffset();
    }

    // The first step freezes the fields for the rest of the window's life.
    void Freeze() {
        // Without this the next tick would replace the stepped value with the running clock.
        // touched_ is what later makes OnExitClick set the clock.
        KillUiTimer(kTimerTimeWindowClock);
        touched_ = true;
    }

    HRESULT OnTimeButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        Freeze();
        // The button's position among its siblings selects the field and the direction. The step
        // starts from the last refreshed time, which Freeze has just fixed.
        StepEditedTime(&clock_, IndexInParent(sender));
        StoreEdited();
        ShowTime();
        return S_OK;
    }
    HRESULT OnDateButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        Freeze();
        StepEditedDate(&clock_, IndexInParent(sender));
        StoreEdited();
        ShowDate();
        return S_OK;
    }
    HRESULT OnTimeFormatClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // A change of format does not set touched_, so by itself it never causes the clock to be
        // set on exit.
        SetLockedByte(&gSetup.ClockDisplayMode, IndexInParent(sender) == 1 ? 1 : 0);
        PostUiAction(CommitSetupRecord);
        ShowTime();
        return S_OK;
    }
    HRESULT OnDateOrderClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // The index is stored and later selects a row of kDateColumns, so anything outside 0 to 2
        // is dropped here.
        if (index < 0 || index > 2) return S_OK;
        SetLockedByte(&gSetup.DateFormat, index);
        PostUiAction(CommitSetupRecord);
        ShowDateOrder();
        return S_OK;
    }
    HRESULT OnSyncTypeClick(IXRDependencyObject* sender, XRRoutedEventArgs*) {
        const int index = IndexInParent(sender);
        if (index == 0 || index == 1) gNtpEnabled = static_cast<uint8_t>(index);
        // Saved before the redraw, because ShowSynchronisation loads the settings again.
        SaveNtpSettings();
        ShowSynchronisation();
        return E_NOTIMPL;
    }
    HRESULT OnUtcOffsetClick(IXRDependencyObject* sender, XRRoutedEventArgs*) {
        const int index = IndexInParent(sender);
        const int32_t offset = gNtpHourOffset.load();
        // Child 2 lowers and child 3 raises the offset, each only inside the limits: at 12, child
        // 3 changes nothing. The new value is not saved here; OnExitClick does that, which is why
        // only ShowOffset is called for the redraw.
        if (index == 2 && offset > kLowestOffset) gNtpHourOffset = offset - 1;
        if (index == 3 && offset < kHighestOffset) gNtpHourOffset = offset + 1;
        ShowOffset();
        return E_NOTIMPL;
    }
    HRESULT OnServerButtonClick(IXRDependencyObject*, XRRoutedEventArgs*) {
        char name[kNtpServerNameSize];
        {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            std::snprintf(name, sizeof name, "%s", gNtpServerName);
        }
        // Strips trailing spaces from the local copy, so that typing continues right after the
        // name; the stored name is unchanged.
        for (size_t n = std::strlen(name); n > 0 && name[n - 1] == ' '; --n) name[n - 1] = '\0';
        OpenTextKeypad("Serveur NTP", name, kServerKeyboardLimit, &Wnd_Time::OnServerNameEntered);
        return E_NOTIMPL;
    }
    // Static because it is handed to the keypad as a plain callback. The name is stored and saved
    // even if the window has gone; only the redraw needs gTimeWindow.
    static void OnServerNameEntered() {
        char name[kNtpServerNameSize] = {};
        // The name keeps what the file holds (49 characters), not fewer.
        if (!TakeTextKeypadText(name, sizeof name)) return;
        {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            // If the mutex was not obtained in time, the entered name is dropped and nothing is
            // saved.
            if (!hold.held()) return;
            std::memcpy(gNtpServerName, name, sizeof gNtpServerName);
        }
        SaveNtpSettings();
        if (gTimeWindow) gTimeWindow->ShowSynchronisation();
    }

    HRESULT OnExitClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Covers offset steps, which are not saved when clicked, and comes before sync is
        // restarted.
        SaveNtpSettings();
        if (gNtpEnabled.load() == 1) {
            StartNtpSyncOnce();
            InitNtpSync();
        }
        // Timer and pointer are cleared before the pop-up closes, so no later tick or keypad
        // callback reaches this window.
        KillUiTimer(kTimerTimeWindowClock);
        gTimeWindow = nullptr;
        gMelodyRequest = kLeaveMelody;
        // Untouched fields write nothing: the clock runs on as it was,
        // not set back to the last refresh.
        if (touched_) PostUiAction(SetClockAction);
        ClosePopup(1);
        return S_OK;
    }

    XRPtr<IXRGrid> grdHeureDate, grdType, grdHeure, grdEtiquetteHeure, grdFormatHeure, grdEtiquetteFormatHeure, grdDate,
        grdEtiquetteDate, grdNTP, grdNTP_UTC, grdEtiquetteFormatDate;
    XRPtr<IXRRadioButton> syncTypes_[2], timeFormats_[2], dateOrders_[3];
    // Array order follows the name suffixes: hours minus and plus, minutes minus and plus, seconds
    // minus and plus, and likewise for day, month and year.
    XRPtr<IXRRepeatButton> timeSteps_[6], dateSteps_[6], utcSteps_[2];
    XRPtr<IXRButton> btngrdPersoVoie_2, btnTimeExit;
    ClockTime clock_{};
    // Set by Freeze and never reset, so stepping a value back to where it began still sets the
    // clock on exit.
    bool touched_ = false;
};

// Jumps to the opposite end instead of taking a remainder, which suits steps of one: Wrapped(-1,
// 0, 23) is 23 and Wrapped(60, 0, 59) is 0.
int Wrapped(int value, int low, int high) { return value < low ? high : value > high ? low : value; }

}  // namespace

// The index is the button's child position. Fields do not carry into one another: a plus on minute
// 59 gives 0 and leaves the hour alone. Other positions change nothing.
void StepEditedTime(ClockTime* time, int index) {
    switch (index) {
    case 1: time->hours = Wrapped(time->hours - 1, 0, 23); break;
    case 2: time->hours = Wrapped(time->hours + 1, 0, 23); break;
    case 4: time->minutes = Wrapped(time->minutes - 1, 0, 59); break;
    case 5: time->minutes = Wrapped(time->minutes + 1, 0, 59); break;
    case 7: time->seconds = Wrapped(time->seconds - 1, 0, 59); break;
    case 8: time->seconds = Wrapped(time->seconds + 1, 0, 59); break;
    default: break;
    }
}

// Steps one field by child position. The day wraps within the current month, so the last day plus
// one gives 1 in the same month; December plus one gives January of the same year.
void StepEditedDate(ClockTime* time, int index) {
    const int year = time->years + 1900;
    const int last = DaysInMonth(time->month, year);
    switch (index) {
    case 1: time->day = time->day - 1 < 1 ? last : time->day - 1; break;
    case 2: time->day = time->day + 1 > last ? 1 : time->day + 1; break;
    case 4: time->month = Wrapped(time->month - 1, 0, 11); break;
    case 5: time->month = Wrapped(time->month + 1, 0, 11); break;
    case 7: --time->years; break;
    case 8: ++time->years; break;
    default: return;
    }
    // The chip holds no year outside its own hundred.
    if (time->years + 1900 < kFirstClockYear) time->years = kFirstClockYear - 1900;
    // Years stop at the limits, unlike days and months, which wrap.
    if (time->years + 1900 > kLastClockYear) time->years = kLastClockYear - 1900;
    // Comes last because the length of the month depends on the new month and year: 31 January
    // moved to February, or 29 February moved to a common year, has no such day.
    ClampDayOfMonth(time);
}

// Adds the plus sign to positive offsets only: 2 gives "+2", 0 gives "0" and -3 gives "-3".
void FormatHourOffset(int32_t offset, char* out, size_t size) {
    std::snprintf(out, size, offset >= 1 ? "+%d" : "%d", offset);
}

void OnTimeWindowClockTimer(HostWindow*, uint32_t) {
    // A tick may arrive with no window registered; the timer then removes itself.
    if (!gTimeWindow) {
        KillUiTimer(kTimerTimeWindowClock);
        return;
    }
    gTimeWindow->Refresh();
}

// Returns null when memory runs out, since the allocation does not throw.
CustomUserControl* MakeWndTime(const UserControlClass& type) { return new (std::nothrow) Wnd_Time(type); }
