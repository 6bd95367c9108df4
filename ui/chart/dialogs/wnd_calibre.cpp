/*
 * Lets the user set the span, centre and screen position of one channel, by steps, by keypad or by
 * a small window with three fixed positions. Each change goes straight into gSetup; the commit and
 * the application to the channel are then queued as user-interface actions. Windows opened from
 * here answer through static callbacks, which reach the window by gShownCalibre. Selected picks
 * the channel shown, while gActiveChannel must be set to it before anything that acts on the
 * active channel. The gZoomSaved arrays outlive the window and hold the settings to compare with
 * on exit.
 */
#include "display/ft_page_state.h"
#include "ui/chart/dialogs/wnd_calibre.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "core/locked_setters.h"
#include "core/text_lookup.h"
#include "core/setup_validation.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "menus/channel_actions.h"
#include "platform/os/os_sync.h"
#include "core/instrument_locks.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/pickers/channel_pickers.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/shell/value_units.h"

// Per channel, 1 while the settings differ from the three saved values below. OnGridLoaded then
// leaves those values alone, so they survive several openings of the window.
uint8_t gZoomSaved[kChannelSlots] = {};
float gZoomSavedSpan[kChannelSlots] = {};
float gZoomSavedCentre[kChannelSlots] = {};
int8_t gZoomSavedZero[kChannelSlots] = {};


namespace {

// Floor for stepping the span down, which keeps it above 0.
constexpr double kSmallestSpan = 0.001;
constexpr double kStep = 1.01;
constexpr double kFirstCentreStep = 0.01;
constexpr uint32_t kSingleChannelWindow = 64;
constexpr uint32_t kSingleChannelWindowTenInputs = 71;
// Positions in grdCalibre, used three ways: to address the text children, to tell which button was
// touched, and as the number at the end of the buttons' element names. A change in the layout's
// order must be followed here.
enum Child { kChannel = 0, kSpanDown = 1, kSpanUp = 2, kSpanText = 3, kSpanKeypad = 4, kCentreDown = 5,
             kCentreUp = 6, kCentreText = 7, kCentreKeypad = 8, kZeroDown = 9, kZeroUp = 10, kZeroText = 11,
             kPositionButton = 12, kExit = 13 };

bool Queued(UiAction action) { return IsUiActionQueued(action); }

// The channel the window acts on, kept within the setup's channels.
int Selected() { return gFtSelectedChannel >= 0 && gFtSelectedChannel < kChannelSlots ? gFtSelectedChannel : 0; }

// The validation of a channel's settings on the setup itself, under the
// data lock: analog and function channels alike.
void ValidateChannel(int channel) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (hold.held()) ValidateChannelSettingsIn(channel, gSetup);
}

class Wnd_Calibre;
// Not an owning pointer: set when a window loads and cleared by its destructor. The callbacks test
// it because an answer can arrive when no window is left.
Wnd_Calibre* gShownCalibre = nullptr;

class Wnd_Calibre : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_Calibre() override {
        // Compared first, so that the late end of an older window does not clear the pointer of a
        // newer one.
        if (gShownCalibre == this) gShownCalibre = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements();
        // The five plain buttons share one handler and the six repeat buttons another; each
        // handler tells them apart by their position in the grid.
        for (IXRButton* button : {btngrdFtCalibre_0.Get(), btngrdFtCalibre_4.Get(), btngrdFtCalibre_8.Get(),
                                  btngrdFtCalibre_12.Get(), btngrdFtCalibre_13.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Calibre::OnButton));
        for (auto& step : rbtngrdFtCalibre)
            if (step) step->AddClickEventHandler(CreateDelegate(this, &Wnd_Calibre::OnStepButton));
        if (grdCalibre) grdCalibre->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Calibre::OnGridLoaded));
        gShownCalibre = this;
        return hr;
    }

    void ShowChannelTitle() {
        char text[kAccessorTextLength];
        std::snprintf(text, sizeof text, "%s %s", Tr(kTxtChCurseursSurVoie), ChannelLabelText(Selected()).c_str());
        SetChildText(grdCalibre, kChannel, text, nullptr);
    }
    void ShowSpanAndCentre() {
        const int c = Selected();
        char unit[100];
        FormatChannelUnit(c, unit, sizeof unit);
        // Cuts the unit to 7 characters at most before it goes into the two readings.
        unit[7] = 0;
        char reading[kAccessorTextLength], text[kAccessorTextLength];
        FormatReadingText(c, gSetup.range[c], unit, reading, sizeof reading);
        std::snprintf(text, sizeof text, "%s : %s", Tr(kTxtChKeypadCalibre), TrimBlanks(reading).c_str());
        SetChildText(grdCalibre, kSpanText, text, nullptr);
        FormatReadingText(c, gSetup.zeroPosition[c], unit, reading, sizeof reading);
        std::snprintf(text, sizeof text, "%s : %s", Tr(kTxtChCalibreZero), TrimBlanks(reading).c_str());
        SetChildText(grdCalibre, kCentreText, text, nullptr);
    }
    void ShowZeroPosition() {
        char text[kAccessorTextLength];
        // The percent sign is passed as a character argument, so the format string needs no escape
        // for it.
        std::snprintf(text, sizeof text, "%s : %d %c", Tr(kTxtChPosition), gSetup.positionEcran[Selected()], '%');
        SetChildText(grdCalibre, kZeroText, text, nullptr);
    }

private:
    HRESULT BindElements() {
        // Qualified because this class's own BindElements hides the inherited one.
        HRESULT hr = CustomUserControl::BindElements(
            "grdCalibre", &grdCalibre, "btngrdFtCalibre_0", &btngrdFtCalibre_0, "btngrdFtCalibre_4",
            &btngrdFtCalibre_4, "btngrdFtCalibre_8", &btngrdFtCalibre_8, "btngrdFtCalibre_12", &btngrdFtCalibre_12,
            "btngrdFtCalibre_13", &btngrdFtCalibre_13);
        const int steps[] = {kSpanDown, kSpanUp, kCentreDown, kCentreUp, kZeroDown, kZeroUp};
        char name[32];
        // Array entry i is not the number in the name: entries 0 to 5 are rbtngrdFtCalibre_1, 2,
        // 5, 6, 9 and 10.
        for (int i = 0; i < 6; ++i) {
            std::snprintf(name, sizeof name, "rbtngrdFtCalibre_%d", steps[i]);
            if (FAILED(FindElement(name, &rbtngrdFtCalibre[i]))) hr = E_FAIL;
        }
        return hr;
    }

    HRESULT OnGridLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int c = Selected();
        // The present settings are saved only when the last exit left them equal to the saved
        // ones, or none has been made yet. If the span was saved as 10 and left at 12, opening
        // again keeps 10 as the value to compare with.
        if (gZoomSaved[c] == 0) {
            gZoomSavedSpan[c] = gSetup.range[c];
            gZoomSavedCentre[c] = gSetup.zeroPosition[c];
            gZoomSavedZero[c] = gSetup.positionEcran[c];
        }
        ShowChannelTitle();
        ShowSpanAndCentre();
        ShowZeroPosition();
        return S_OK;
    }

    HRESULT OnButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int c = Selected();
        switch (IndexInParent(sender)) {
        case kChannel:
            // The picker hands back the channel written here when it is left
            // without a choice.
            if (gTenChannelVariant.load()) {
                gChannelChoiceCurrent10 = gChannelChoiceResult10 = static_cast<int16_t>(c);
            } else {
                gChannelChoiceCurrent = gChannelChoiceResult = static_cast<int16_t>(c);
            }
            // The call names the window that fits the variant; OnChannelChosen reads the result
            // variable of the same variant.
            OpenDialogForAnswer(gTenChannelVariant.load() ? kSingleChannelWindowTenInputs : kSingleChannelWindow,
                                &Wnd_Calibre::OnChannelChosen);
            break;
        case kSpanKeypad:
            // Set before the keypad opens, because the application queued by its answer works on
            // gActiveChannel.
            gActiveChannel = static_cast<uint8_t>(c);
            // The span keypad is opened for positive values only; the centre below may be
            // negative.
            OpenKeypad(Tr(kTxtChKeypadCalibre), gSetup.range[c], true, &Wnd_Calibre::OnSpanEntered);
            break;
        case kCentreKeypad:
            gActiveChannel = static_cast<uint8_t>(c);
            OpenKeypad(Tr(kTxtChKeypadZero), gSetup.zeroPosition[c], false, &Wnd_Calibre::OnCentreEntered);
            break;
        case kPositionButton:
            // The position window has no channel parameter and writes to gActiveChannel.
            gActiveChannel = static_cast<uint8_t>(c);
            OpenDialogForAnswer(kChannelPositionWindow, &Wnd_Calibre::OnPositionChosen);
            break;
        case kExit: {
            // Nothing is put back here; the settings are only compared with the saved ones. The
            // comparison is exact, so a step up followed by a step down may still count as a
            // change through rounding.
            const bool same = gSetup.range[c] == gZoomSavedSpan[c] && gSetup.zeroPosition[c] == gZoomSavedCentre[c] &&
                              gSetup.positionEcran[c] == gZoomSavedZero[c];
            gZoomSaved[c] = same ? 0 : 1;
            ClosePopup(1);
            break;
        }
        default: break;
        }
        return S_OK;
    }

    static void OpenKeypad(const char* what, double value, bool positiveOnly, DialogAnswered done) {
        char title[sizeof gNumericEntry.title];
        std::snprintf(title, sizeof title, "%s %s %s", what, Tr(kTxtVoie), ChannelLabelText(Selected()).c_str());
        OpenChannelValueKeypad(title, value, positiveOnly, done);
    }

    static void OnChannelChosen() {
        // Leaving the picker without a choice returns the channel written before it opened, so the
        // selection stays as it was. The new channel is kept even if the window has gone; only the
        // texts need it.
        const int chosen = gTenChannelVariant.load() ? gChannelChoiceResult10 : gChannelChoiceResult;
        if (chosen >= 0 && chosen < kChannelSlots) gFtSelectedChannel = chosen;
        if (!gShownCalibre) return;
        gShownCalibre->ShowChannelTitle();
        gShownCalibre->ShowSpanAndCentre();
        gShownCalibre->ShowZeroPosition();
    }
    static void OnSpanEntered() { StoreEntered(&gSetup.range[Selected()]); }
    static void OnCentreEntered() { StoreEntered(&gSetup.zeroPosition[Selected()]); }
    // Only a result of 1 stores the value; any other leaves the setup alone and queues nothing.
    // Validation comes before the display, so the texts show the settings as validation left them,
    // and the commit is posted ahead of the application.
    static void StoreEntered(float* field) {
        if (gNumericEntry.result != 1) return;
        SetLockedFloat(field, gNumericEntry.value);
        ValidateChannel(Selected());
        if (gShownCalibre) gShownCalibre->ShowSpanAndCentre();
        PostUiAction(CommitSetupRecord);
        PostUiAction(ApplyChannelSettingsLocked);
    }
    static void OnPositionChosen() {
        // The position itself was stored by the other window; what is left is to validate it and
        // show it.
        ValidateChannel(Selected());
        if (gShownCalibre) gShownCalibre->ShowZeroPosition();
        // The position window has queued the same two just before.
        QueueChannelApplyOnce();
    }

    // Runs for every click a held repeat button raises. Each one changes the setup and the text at
    // once, while QueueChannelApplyOnce keeps the queue from filling with repeats.
    HRESULT OnStepButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int c = Selected();
        // The queued application acts on the channel shown here.
        gActiveChannel = static_cast<uint8_t>(c);
        const int index = IndexInParent(sender);
        const int8_t zero = gSetup.positionEcran[c];
        switch (index) {
        case kSpanDown: SetLockedFloat(&gSetup.range[c], SpanStepDown(gSetup.range[c])); break;
        case kSpanUp: SetLockedFloat(&gSetup.range[c], SpanStepUp(gSetup.range[c])); break;
        case kCentreDown: SetLockedFloat(&gSetup.zeroPosition[c], CentreStepDown(gSetup.zeroPosition[c])); break;
        case kCentreUp: SetLockedFloat(&gSetup.zeroPosition[c], CentreStepUp(gSetup.zeroPosition[c])); break;
        case kZeroDown:
            // Tested before the step, so -99 still goes to -100 and -100 stays; the upper end
            // stops at 100 in the same way.
            if (zero >= -99) SetLockedSByte(&gSetup.positionEcran[c], zero - 1);
            break;
        case kZeroUp:
            if (zero <= 99) SetLockedSByte(&gSetup.positionEcran[c], zero + 1);
            break;
        // A sender at some other position leaves before the display and the queue are touched.
        default: return S_OK;
        }
        if (index == kZeroDown || index == kZeroUp)
            ShowZeroPosition();
        else
            ShowSpanAndCentre();
        QueueChannelApplyOnce();
        return S_OK;
    }

    XRPtr<IXRGrid> grdCalibre;
    XRPtr<IXRButton> btngrdFtCalibre_0, btngrdFtCalibre_4, btngrdFtCalibre_8, btngrdFtCalibre_12, btngrdFtCalibre_13;
    XRPtr<IXRRepeatButton> rbtngrdFtCalibre[6];
};

// Offers three fixed screen positions for gActiveChannel, which the opener must have set. A choice
// is stored, queued and closes the window with 1; the exit button stores nothing and closes it
// with 0.
class Wnd_PositionVoie : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdPosition", &grdPosition, "btngrdPosition_0", &btngrdPosition[0],
                                        "btngrdPosition_1", &btngrdPosition[1], "btngrdPosition_2",
                                        &btngrdPosition[2], "btngrdPosition_3", &btngrdPosition_3);
        for (auto& button : btngrdPosition)
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_PositionVoie::OnPositionButton));
        if (btngrdPosition_3) btngrdPosition_3->AddClickEventHandler(CreateDelegate(this, &Wnd_PositionVoie::OnExit));
        if (grdPosition) grdPosition->AddLoadedEventHandler(CreateDelegate(this, &Wnd_PositionVoie::OnGridLoaded));
        return hr;
    }

private:
    HRESULT OnGridLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        SetChildText(grdPosition, 0, Tr(kTxtChMin), nullptr);
        SetChildText(grdPosition, 1, Tr(kTxtChCentre), nullptr);
        SetChildText(grdPosition, 2, Tr(kTxtChMax), nullptr);
        return S_OK;
    }
    HRESULT OnPositionButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // Guards both the position, which must be one of the three buttons, and the index into the
        // setup's channel array.
        if (index < 0 || index > 2 || gActiveChannel >= kChannelSlots) return S_OK;
        // Buttons 0, 1 and 2 give -100, 0 and 100.
        SetLockedSByte(&gSetup.positionEcran[gActiveChannel], (index - 1) * 100);
        QueueChannelApplyOnce();
        ClosePopup(1);
        return S_OK;
    }
    HRESULT OnExit(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(0);
        return S_OK;
    }

    XRPtr<IXRGrid> grdPosition;
    XRPtr<IXRButton> btngrdPosition[3];
    XRPtr<IXRButton> btngrdPosition_3;
};

}  // namespace

// Divides by 1.01, so 10 becomes about 9.9; a result of 0.001 or less is replaced by 0.001.
double SpanStepDown(double span) { return span / kStep > kSmallestSpan ? span / kStep : kSmallestSpan; }
double SpanStepUp(double span) { return span * kStep; }
// A centre of 0 would stay 0 under any division, so the first step from there goes to -0.01.
double CentreStepDown(double centre) { return centre == 0 ? -kFirstCentreStep : centre / kStep; }
// From 0 the first step goes to 0.01, which later steps can then multiply.
double CentreStepUp(double centre) { return centre == 0 ? kFirstCentreStep : centre * kStep; }

// Each action is tested separately, so one still waiting is not doubled and one already taken is
// posted again. When both are missing, the commit is queued before the application.
void QueueChannelApplyOnce() {
    if (!Queued(CommitSetupRecord)) PostUiAction(CommitSetupRecord);
    if (!Queued(ApplyChannelSettingsLocked)) PostUiAction(ApplyChannelSettingsLocked);
}

// Returns null when memory runs out, as does the factory below, instead of throwing.
CustomUserControl* MakeWndCalibre(const UserControlClass& type) { return new (std::nothrow) Wnd_Calibre(type); }
CustomUserControl* MakeWndPositionVoie(const UserControlClass& type) {
    return new (std::nothrow) Wnd_PositionVoie(type);
}
