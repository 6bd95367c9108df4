/*
 * Runs the settings page for the twelve logic inputs: one selected input whose name and colour can
 * be edited, plus an enable tick and a channel count that apply to the whole group. Each redraw
 * first copies the setup fields under the data mutex and then draws from that copy, while each
 * change goes through a locked setter and queues CommitSetupRecord. The selection lives in
 * gLogicEditIndex, outside the page object, so the colour window and text keypad can answer
 * through static functions. Those functions reach the page through gShownLogicPage, which may be
 * null by then.
 */
#include "ui/logic/page_voie_logique.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/chart/dialogs/wnd_couleur.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/dialog_answers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"

// Zero-based selected input. It outlives the page, so reopening the page shows the same input
// again; read it through EditIndex, which bounds it.
uint8_t gLogicEditIndex = 0;
// Entry k is the child position in grdVoiesLogiques of the pin text for input k, so input 0 lights
// child 13 and input 1 child 25.
const int kLogicInputPins[kLogicInputs] = {13, 25, 12, 24, 11, 23, 10, 22, 9, 21, 8, 20};

namespace {

// Length limit handed to the keypad; the size of the stored field is kLogicNameLength.
constexpr int kNameLength = 19;
// These values are child positions inside their grid, used both to set texts and to recognise the
// clicked button, so they must follow the layout's child order.
enum EditChild { kEditTitle = 0, kPrevious = 1, kNext = 2, kColour = 3, kNameBox = 4, kEditName = 5 };
enum ValidChild { kValidity = 0, kCountText = 1, kFewer = 2, kMore = 3 };
constexpr int kLegendChild = 26;
// Children of grdLogique: 0 to 11 are the row texts, 24 to 33 the ruling lines, and the row
// buttons start at 34.
constexpr int kFirstLine = 24;
constexpr int kLastLine = 33;
constexpr int kFirstRowButton = 34;
constexpr float kUnusedOpacity = 0.4f;

// The page's copy of the logic fields, with the count bounded to 1..12.
struct LogicFields {
    bool enabled = false;
    int count = 1;
    std::string names[kLogicInputs];
    uint32_t colours[kLogicInputs] = {};
};

// Returns false and leaves the output untouched when the mutex is not obtained within the wait,
// and callers then skip their work. The lock ends with this function, so no drawing happens while
// it is held.
bool ReadLogicFields(LogicFields* out) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return false;
    out->enabled = gSetup.LogicEnabled == 1;
    const int count = gSetup.LogicChannelCount;
    // A stored 0 becomes 1 and a stored 40 becomes 12; only the copy is corrected, not the setup.
    out->count = count < 1 ? 1 : count > kLogicInputs ? kLogicInputs : count;
    for (int i = 0; i < kLogicInputs; ++i) {
        // The stored name has no terminator when it fills its field, so the extra zeroed byte
        // supplies one.
        char name[kLogicNameLength + 1] = {};
        std::memcpy(name, gSetup.LogicName[i], kLogicNameLength);
        std::string text(name);
        // Trailing spaces are dropped and inner ones kept; a blank or empty name gives npos and so
        // an empty string.
        const size_t last = text.find_last_not_of(' ');
        out->names[i] = last == std::string::npos ? "" : text.substr(0, last + 1);
        out->colours[i] = gSetup.LogicColour[i];
    }
    return true;
}

// An index of 12 or more falls back to input 0, which keeps every array access made with it in
// range.
int EditIndex() { return gLogicEditIndex < kLogicInputs ? gLogicEditIndex : 0; }

IXRSolidColorBrush* HighlightTextBrush() { return gCyanBrush.Get(); }
IXRSolidColorBrush* NormalTextBrush() { return gWhiteBrush.Get(); }

class Page_VoieLogique;
// Non-owning pointer to the page loaded last, null when there is none.
Page_VoieLogique* gShownLogicPage = nullptr;

class Page_VoieLogique : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Page_VoieLogique() override {
        // The test matters if a newer page has loaded before this one is destroyed: the newer
        // page's pointer must survive.
        if (gShownLogicPage == this) gShownLogicPage = nullptr;
    }

    // A missing element does not stop the loading: the remaining handlers are still attached and
    // the page is still filled, and the failure is only reported in the result. Hence the null
    // tests before each use.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = BindElements(
            "grdPgLogique", &grdPgLogique, "grdPersoVoieLogique", &grdPersoVoieLogique, "grdValidVoiesLogiques",
            &grdValidVoiesLogiques, "grdVoiesLogiques", &grdVoiesLogiques, "grdLogique", &grdLogique,
            "rbtngrdPersoVoieLogique_1", &rbtngrdPersoVoieLogique_1, "rbtngrdPersoVoieLogique_2",
            &rbtngrdPersoVoieLogique_2, "btngrdPersoVoieLogique_3", &btngrdPersoVoieLogique_3,
            "btngrdPersoVoieLogique_5", &btngrdPersoVoieLogique_5, "chkgrdValidVoiesLogiques_0",
            &chkgrdValidVoiesLogiques_0, "rbtngrdValidVoiesLogiques_2", &rbtngrdValidVoiesLogiques_2,
            "rbtngrdValidVoiesLogiques_3", &rbtngrdValidVoiesLogiques_3, "usrBargraphLogique", &usrBargraphLogique,
            "usrBargraph10ChannelsConfig", &usrBargraph10ChannelsConfig, "usrBargraphEPALogique",
            &usrBargraphEPALogique, "usrVoieLogique", &usrVoieLogique);
        char name[32];
        for (int i = 0; i < kLogicInputs; ++i) {
            // The names run from btngrdLogique_42 to btngrdLogique_53. That number is not the
            // child position, which starts at kFirstRowButton.
            std::snprintf(name, sizeof name, "btngrdLogique_%d", 42 + i);
            if (FAILED(FindElement(name, &rows[i]))) hr = E_FAIL;
            if (rows[i]) rows[i]->AddClickEventHandler(CreateDelegate(this, &Page_VoieLogique::OnLogicRowClick));
        }
        if (grdPgLogique) grdPgLogique->AddLoadedEventHandler(CreateDelegate(this, &Page_VoieLogique::OnRootLoaded));
        for (IXRRepeatButton* step : {rbtngrdPersoVoieLogique_1.Get(), rbtngrdPersoVoieLogique_2.Get()})
            if (step) step->AddClickEventHandler(CreateDelegate(this, &Page_VoieLogique::OnEditButtonClick));
        for (IXRButton* button : {btngrdPersoVoieLogique_3.Get(), btngrdPersoVoieLogique_5.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Page_VoieLogique::OnEditButtonClick));
        if (chkgrdValidVoiesLogiques_0)
            chkgrdValidVoiesLogiques_0->AddClickEventHandler(CreateDelegate(this, &Page_VoieLogique::OnValidityClick));
        for (IXRRepeatButton* step : {rbtngrdValidVoiesLogiques_2.Get(), rbtngrdValidVoiesLogiques_3.Get()})
            if (step) step->AddClickEventHandler(CreateDelegate(this, &Page_VoieLogique::OnCountClick));
        gShownLogicPage = this;
        SetUp();
        return hr;
    }

    // Redraws the editor and the table row of the selected input, and through RefreshLogicRow the
    // pin highlight. Call it after changing gLogicEditIndex or the input's name or colour.
    void RefreshSelected() {
        LogicFields s;
        if (!ReadLogicFields(&s)) return;
        const int i = EditIndex();
        char title[100];
        std::snprintf(title, sizeof title, "%s %d", Tr(kTxtLgVoieLogique), i + 1);
        SetChildText(grdPersoVoieLogique, kEditTitle, title, nullptr);
        SetChildText(grdPersoVoieLogique, kNameBox, s.names[i].c_str(), nullptr);
        SetChildTextColour(grdPersoVoieLogique, kNameBox, gLogicBrushes[i].Get(), 0);
        SetChildTextBoxBackground(grdPersoVoieLogique, kNameBox, gBackgroundBrush.Get(), 0);
        RefreshLogicRow(s, i);
    }

    // Hides the count controls while logic inputs are disabled, then redraws all rows through
    // RefreshCount, since their opacity depends on the enable flag too.
    void RefreshValidity() {
        LogicFields s;
        if (!ReadLogicFields(&s)) return;
        SetCheckBoxChecked(chkgrdValidVoiesLogiques_0, s.enabled ? 1 : 0);
        for (int child : {kCountText, kFewer, kMore}) SetChildVisible(grdValidVoiesLogiques, child, s.enabled ? 1 : 0);
        RefreshCount(s);
    }

private:
    void SetUp() {
        SetChildText(grdValidVoiesLogiques, kValidity, Tr(kTxtLgValiditeLogique), nullptr);
        SetChildText(grdVoiesLogiques, kLegendChild, WiringLegend().c_str(), nullptr);
        SetPanelBackgroundColour(grdLogique, gBackgroundBrush.Get(), 0);
        // The ruling lines of the table take the panel's line colour (the
        // row buttons after them have no stroke).
        for (int child = kFirstLine; child <= kLastLine; ++child)
            SetChildStroke(grdLogique, child, gForegroundBrush.Get(), 0);
        // One of these two bargraphs is shown and the other hidden, depending on the variant.
        const bool tenChannels = gTenChannelVariant.load() != 0;
        SetElementVisible(usrBargraph10ChannelsConfig.Get(), tenChannels ? 1 : 0);
        SetElementVisible(usrBargraphLogique.Get(), tenChannels ? 0 : 1);
        RefreshSelected();
        RefreshValidity();
    }

    static std::string WiringLegend() {
        const char* pins = Tr(kTxtLgBroches);
        const char* andText = Tr(kTxtLgEt);
        const std::string pin = Tr(kTxtLgBroche);
        const std::string alarm = Tr(kTxtLgAlarme);
        char text[300];
        // The eleven arguments must stay in step with the eleven %s of the format; a longer
        // translation is cut at 299 characters.
        std::snprintf(text, sizeof text, " 0V %s 3, 4, 5 %s 17\n 12 V %s  16\n %sA %s 14 | %sC %s 15\n %sB %s 1 | %sD %s 2",
                      pins, andText, pin.c_str(), alarm.c_str(), pin.c_str(), alarm.c_str(), pin.c_str(),
                      alarm.c_str(), pin.c_str(), alarm.c_str(), pin.c_str());
        return text;
    }

    void RefreshLogicRow(const LogicFields& s, int i) {
        SetChildText(grdLogique, i, s.names[i].c_str(), nullptr);
        SetChildTextColour(grdLogique, i, gLogicBrushes[i].Get(), 0);
        // With a count of 4 and logic enabled, rows 0 to 3 are fully opaque and rows 4 to 11
        // dimmed; when disabled, all twelve are dimmed.
        SetChildOpacity(grdLogique, i, i < s.count && s.enabled ? 1.0f : kUnusedOpacity);
        RefreshPins();
    }

    // Recolours all twelve pins, so the previously selected one loses its highlight without anyone
    // having to remember it.
    void RefreshPins() {
        for (int k = 0; k < kLogicInputs; ++k)
            SetChildTextColour(grdVoiesLogiques, kLogicInputPins[k],
                               k == EditIndex() ? HighlightTextBrush() : NormalTextBrush(), 0);
    }

    void RefreshCount(const LogicFields& s) {
        char text[200];
        std::snprintf(text, sizeof text, "%d %s(s)", s.count, Tr(kTxtLgVoie));
        SetChildText(grdValidVoiesLogiques, kCountText, text, nullptr);
        for (int i = 0; i < kLogicInputs; ++i) RefreshLogicRow(s, i);
    }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        return !sender || !args ? E_INVALIDARG : S_OK;
    }

    // Serves all four editor buttons and tells them apart by child position. Previous and next
    // stop at the first and last input instead of wrapping round.
    HRESULT OnEditButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int i = EditIndex();
        switch (IndexInParent(sender)) {
        case kPrevious:
            if (i > 0) {
                gLogicEditIndex = static_cast<uint8_t>(i - 1);
                RefreshSelected();
            }
            break;
        case kNext:
            if (i < kLogicInputs - 1) {
                gLogicEditIndex = static_cast<uint8_t>(i + 1);
                RefreshSelected();
            }
            break;
        case kColour: {
            LogicFields s;
            if (!ReadLogicFields(&s)) break;
            // Seeds the shared colour choice before the window opens; OnColourClosed reads the
            // result from the same variable.
            ToOpaqueArgb(s.colours[i], &gColourChoice);
            OpenDialogForAnswer(kColourWindow, &Page_VoieLogique::OnColourClosed);
            break;
        }
        case kEditName: {
            LogicFields s;
            if (!ReadLogicFields(&s)) break;
            char title[kTextKeypadPromptLength];
            // The byte B0 is the degree sign in Latin-1, giving for example "n°3" for index 2. The
            // hex escape ends at the percent sign; a hex digit placed there would be absorbed into
            // it.
            std::snprintf(title, sizeof title, "%s %s n\xB0%d", Tr(kTxtLgNom), Tr(kTxtLgVoieLogique), i + 1);
            OpenTextKeypad(title, s.names[i].c_str(), kNameLength, &Page_VoieLogique::OnNameEntered);
            break;
        }
        default: break;
        }
        return S_OK;
    }

    // The colour window has no cancel: the colour it shows when it closes
    // is stored, in the setup's own form of a colour word (red in the low
    // byte), as every brush and trace reads it.
    static void OnColourClosed() {
        const int i = EditIndex();
        int32_t chosen = 0;
        StoreInt(static_cast<int32_t>(ColourToOpaqueArgb(gColourChoice)), &chosen);
        SetLockedInt(reinterpret_cast<int32_t*>(&gSetup.LogicColour[i]), chosen);
        SetBrushColor(static_cast<uint32_t>(chosen), gLogicBrushes[i].Get());
        // Storing and committing do not need the page; only the redraw does.
        if (gShownLogicPage) {
            gShownLogicPage->RefreshSelected();
            gShownLogicPage->RefreshValidity();
        }
        PostUiActionOnce(CommitSetupRecord);
    }

    static void OnNameEntered() {
        char entered[kTextKeypadTextLength];
        // Without a text from the keypad, nothing is stored or committed.
        if (!TakeTextKeypadText(entered, sizeof entered)) return;
        StoreLogicChannelName(EditIndex(), entered);
        if (gShownLogicPage) gShownLogicPage->RefreshSelected();
        PostUiActionOnce(CommitSetupRecord);
    }

    HRESULT OnValidityClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        bool ticked = false;
        if (chkgrdValidVoiesLogiques_0) chkgrdValidVoiesLogiques_0->GetIsChecked(&ticked);
        // Stored before RefreshValidity, which reads the flag back from the setup rather than from
        // the tick box.
        SetLockedByte(&gSetup.LogicEnabled, ticked ? 1 : 0);
        PostUiActionOnce(CommitSetupRecord);
        RefreshValidity();
        return S_OK;
    }

    HRESULT OnCountClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        LogicFields s;
        const int index = IndexInParent(sender);
        if (ReadLogicFields(&s)) {
            int count = s.count;
            if (index == kFewer && count > 1) --count;
            if (index == kMore && count < kLogicInputs) ++count;
            // The display follows only if the count changed and the setter succeeded. At the
            // limits, 1 and 12, the count stays as it is.
            if (count != s.count && SetLockedByteFromChar(&gSetup.LogicChannelCount, static_cast<uint8_t>(count))) {
                s.count = count;
                RefreshCount(s);
            }
        }
        PostUiActionOnce(CommitSetupRecord);
        return S_OK;
    }

    HRESULT OnLogicRowClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Child 34 gives input 0 and child 45 input 11; anything outside that range is ignored.
        const int input = IndexInParent(sender) - kFirstRowButton;
        if (input < 0 || input >= kLogicInputs) return S_OK;
        gLogicEditIndex = static_cast<uint8_t>(input);
        RefreshSelected();
        return S_OK;
    }

    XRPtr<IXRGrid> grdPgLogique, grdPersoVoieLogique, grdValidVoiesLogiques, grdVoiesLogiques, grdLogique;
    XRPtr<IXRRepeatButton> rbtngrdPersoVoieLogique_1, rbtngrdPersoVoieLogique_2, rbtngrdValidVoiesLogiques_2,
        rbtngrdValidVoiesLogiques_3;
    XRPtr<IXRButton> btngrdPersoVoieLogique_3, btngrdPersoVoieLogique_5, rows[kLogicInputs];
    XRPtr<IXRCheckBox> chkgrdValidVoiesLogiques_0;
    XRPtr<IXRCustomUserControlBase> usrBargraphLogique, usrBargraph10ChannelsConfig, usrBargraphEPALogique,
        usrVoieLogique;
};

}  // namespace

// Stores a name padded with zeros to the full field, cutting longer text at kLogicNameLength.
// Returns false for a bad index, null text or a failed locked copy. It does not queue the commit;
// the caller does, as OnNameEntered shows.
bool StoreLogicChannelName(int input, const char* text) {
    if (input < 0 || input >= kLogicInputs || !text) return false;
    char name[kLogicNameLength] = {};
    const size_t n = strnlen(text, kLogicNameLength);
    std::memcpy(name, text, n);
    return CopyLocked(gSetup.LogicName[input], name, sizeof name);
}

CustomUserControl* MakePageVoieLogique(const UserControlClass& type) {
    // Gives null when memory runs out, instead of throwing.
    return new (std::nothrow) Page_VoieLogique(type);
}
