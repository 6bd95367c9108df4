/*
 * Shows four function channels at a time, one per column with eight rows of settings, and stores
 * what the user changes. A click records the channel in gActiveChannel and opens a keypad or
 * window; a static close handler later stores the answer for that channel and redraws through
 * gShownFunctionPage. Settings are read from gSetup again at each refresh, under the data lock.
 * The arrows move gFunctionPageGroup, from which the channel of a column is derived. Maximum and
 * minimum are computed from range, zero and screen position, so entering one becomes a new range
 * and zero.
 */
#include "ui/functions/page_fonction.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "core/module_record.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "display/display_pages.h"
#include "menus/channel_actions.h"
#include "platform/os/os_sync.h"
#include "core/instrument_locks.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/chart/dialogs/wnd_couleur.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/shell/value_units.h"

// Zero-based group of four channels on show. The arrows wrap it within the module count, and
// loading the page sets it back to 0.
int32_t gFunctionPageGroup = 0;

namespace {

constexpr int kFirstFunction = 204;
constexpr int kFunctionCount = 40;
constexpr int kColumns = 4;
constexpr int kRows = 8;
// The caption of row r is child 40 + r of the grid, so the captions take 40 to 47.
constexpr int kCaptionFirst = 40;
constexpr int kAnalogPage = 14;
constexpr int kFormulaWindow = 30;
// The length read from the setup and the limit given to the text keypad. OnNameEntered repeats it
// in its "%.26s" format, so the two must change together.
constexpr int kNameLength = 26;
constexpr uint32_t kRefreshDataWaitMs = 500;
constexpr uint32_t kCellTextColour = 0xDCDCDC;
constexpr uint32_t kWarningColour = 0x0000FF;  // red in the low byte
// The order is the layout: it gives the cell index in Cell, the cases in OnRowButton and the order
// of the captions in OnLoaded. A row moved here must move there too.
enum Row { kName, kFormula, kRange, kZero, kMaximum, kMinimum, kThreshold1, kThreshold2 };

const char* const kOperators[4] = {"+", "-", "x", "/"};

// Group 2, column 1 gives 204 + 4 * 2 + 1 = 213. The result can pass the last function, 243, so
// callers compare it with kFirstFunction + kFunctionCount before indexing with it.
int ChannelOfColumn(int column) { return kFirstFunction + kColumns * gFunctionPageGroup + column; }

// The first 26 characters of the name, without the blanks that pad it.
std::string ShownName(int channel) {
    // strnlen stops at 26 characters, so a name that fills the field without a terminating zero is
    // not read beyond it.
    const char* field = gSetup.ChannelName[channel];
    return TrimBlanks(std::string(field, strnlen(field, kNameLength)).c_str());
}

std::string Reading(int channel, double value) {
    char unit[8] = "";
    FormatChannelUnit(channel, unit, sizeof unit);
    char text[64];
    FormatReadingText(channel, value, unit, text, sizeof text);
    return TrimBlanks(text);
}

// The zero value sits at positionEcran percent of the half screen, counted from the middle. With
// range 10 and zero 0, position 0 gives a maximum of 5, position 100 gives 0 and position -100
// gives 10.
float Maximum(int ch) {
    return gSetup.zeroPosition[ch] + gSetup.range[ch] * (100.0f - gSetup.positionEcran[ch]) / 200.0f;
}
// Taken from Maximum so that the two limits are exactly one range apart, whatever the screen
// position.
float Minimum(int ch) { return Maximum(ch) - gSetup.range[ch]; }

}  // namespace

// Steps one group and wraps at both ends: with 3 modules, right from 2 gives 0 and left from 0
// gives 2. A count of zero or less is taken as one module, which leaves only group 0.
int FunctionGroupAfter(int group, bool right, int moduleCount) {
    const int modules = moduleCount > 0 ? moduleCount : 1;
    int next = group + (right ? 1 : -1);
    if (next < 0) next = modules - 1;
    if (next >= modules) next = 0;
    return next;
}

// Here k counts functions from 0, not channels: callers subtract kFirstFunction. Outside 0 to 39
// the text becomes empty, and with a size of 0 nothing is written. The letters a, b and c are
// printed as they stand, not replaced by their values.
void FormatFunctionFormula(int k, char* text, size_t size) {
    if (k < 0 || k >= kFunctionCount) {
        if (size) *text = 0;
        return;
    }
    const std::string a = ChannelLabelText(gSetup.func_chX[k]);
    const std::string b = ChannelLabelText(gSetup.func_chY[k]);
    // The operation code indexes the four signs; a code of 4 or more shows "?" instead of reading
    // past the table.
    const char* op = gSetup.func_operation[k] < 4 ? kOperators[gSetup.func_operation[k]] : "?";
    std::snprintf(text, size, "a %s %s %s b %s %s + c", Tr(kTxtVoie), a.c_str(), op, Tr(kTxtVoie), b.c_str());
}

// Finds the range and zero that put one limit at v while the other stays where it is. With span
// 10, centre 0 and zeroPercent 0 the limits are -5 and 5; a maximum of 15 gives span 20 and centre
// 5, so the limits become -5 and 15. A minimum of -15 gives span 20 and centre -5.
void FunctionSpanForLimit(bool maximum, float v, float span, float centre, int8_t zeroPercent, float* newSpan,
                          float* newCentre) {
    // The part of the span that lies above the zero value, the same ratio as in Maximum. The
    // formulas must stay the same, or the limit shown after an entry would differ from the one
    // typed.
    const float share = (100.0f - static_cast<float>(zeroPercent)) / 200.0f;
    const float lo = centre - span + span * share;
    const float hi = centre + span * share;
    // Negative when the new maximum is below the current minimum, or the new minimum above the
    // current maximum. The negated test that follows also catches a NaN, which a plain "less than"
    // would let through.
    float s = maximum ? v - lo : hi - v;
    // A zero or negative span would later be divided by: the other limit
    // gives way instead.
    if (!(s >= kFunctionMinimumSpan)) s = kFunctionMinimumSpan;
    *newSpan = s;
    *newCentre = maximum ? v - s * share : v + s - s * share;
}

namespace {

class Page_Fonction;
// The close handlers are static and run after a dialog ends, so they reach the page through this
// pointer instead of holding one of their own.
Page_Fonction* gShownFunctionPage = nullptr;

class Page_Fonction : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Page_Fonction() override {
        // Cleared only if it still names this page; a newer page that has loaded meanwhile keeps
        // its registration.
        if (gShownFunctionPage == this) gShownFunctionPage = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        // A missing element does not stop the loading: the result is kept and returned at the end,
        // while the hooks below skip elements that are null.
        const HRESULT bound = BindElements();
        for (auto& head : heads_) HookClick(head, &Page_Fonction::OnRowButton);
        for (auto& cell : cells_) HookClick(cell, &Page_Fonction::OnRowButton);
        for (auto& dot : dots_)
            if (dot) dot->AddMouseLeftButtonDownEventHandler(CreateDelegate(this, &Page_Fonction::OnDotPressed));
        if (grdPgFonctions_) grdPgFonctions_->AddLoadedEventHandler(CreateDelegate(this, &Page_Fonction::OnRootLoaded));
        HookClick(btngrdLeft_, &Page_Fonction::OnLeftClick);
        HookClick(btngrdRight_, &Page_Fonction::OnRightClick);
        // Must come before RefreshTable, which takes the channels and the title from the group.
        gFunctionPageGroup = 0;
        const bool ten = gTenChannelVariant != 0;
        SetElementVisible(usrBargraph10_.Get(), ten ? 1 : 0);
        SetElementVisible(usrBargraph_.Get(), ten ? 0 : 1);
        const TextEntry captions[kRows] = {kTxtChNom,  kTxtChFonction, kTxtChCalibre,  kTxtFnZero,
                                           kTxtChMax,  kTxtChMin,      kTxtChSeuilS1, kTxtChSeuilS2};
        for (int r = 0; r < kRows; ++r) SetChildText(grdFonctions_, kCaptionFirst + r, Tr(captions[r]), nullptr);
        gShownFunctionPage = this;
        RefreshTable();
        return bound;
    }

    HRESULT BindElements() {
        // The search goes on after a failure, so that the elements which do exist are bound; one
        // failure is enough to return an error.
        HRESULT hr = CustomUserControl::BindElements("grdPgFonctions", &grdPgFonctions_, "grdTab", &grdTab_,
                                                     "btngrdLeft", &btngrdLeft_, "btngrdRight", &btngrdRight_,
                                                     "grdFonctions", &grdFonctions_);
        char name[32];
        for (int c = 0; c < kColumns; ++c) {
            // The number in the element's name is the same one used as child index when texts are
            // set and clicks decoded, so names and grid order must agree.
            std::snprintf(name, sizeof name, "btngrdFonction_%d", kFunctionHeadFirst + c);
            if (FAILED(FindElement(name, &heads_[c]))) hr = E_FAIL;
        }
        for (int c = 0; c < kColumns; ++c) {
            std::snprintf(name, sizeof name, "elpgrdFonction_%d", kFunctionDotFirst + c);
            if (FAILED(FindElement(name, &dots_[c]))) hr = E_FAIL;
        }
        for (int i = 0; i < kColumns * kRows; ++i) {
            std::snprintf(name, sizeof name, "btngrdFonction_%d", kFunctionCellFirst + i);
            if (FAILED(FindElement(name, &cells_[i]))) hr = E_FAIL;
        }
        for (auto [key, slot] : {std::pair{"usrBargraphFonction", &usrBargraph_},
                                 std::pair{"usrBargraph10ChannelsConfig", &usrBargraph10_},
                                 std::pair{"usrStatusFonction", &usrStatus_}}) {
            if (FAILED(FindElement(key, slot))) hr = E_FAIL;
        }
        return hr;
    }

    void RefreshTable() {
        // The setup is the main loop's too: the table is read under the
        // data lock.
        OsMutexLock data(gDataMutex, kRefreshDataWaitMs);
        // When the lock is not obtained in time the table keeps its previous texts; nothing is
        // drawn from values read without it.
        if (!data.held()) return;
        const int g = gFunctionPageGroup;
        char page[64] = "";
        GetDisplayPageName(g + 3, page, sizeof page);
        char title[96];
        // Group 0 is titled FA, group 1 FB and so on.
        std::snprintf(title, sizeof title, "%s : F%c", page, 'A' + g);
        SetChildText(grdTab_, 1, title, nullptr);
        for (int c = 0; c < kColumns; ++c) {
            const int ch = ChannelOfColumn(c);
            // A group can reach past the last function; such a column is left untouched, because
            // its channel number would index beyond the functions.
            if (ch >= kFirstFunction + kFunctionCount) continue;
            SetChildText(grdFonctions_, kFunctionHeadFirst + c, ChannelLabelText(ch).c_str(), nullptr);
            SetChildFill(grdFonctions_, kFunctionDotFirst + c, gChannelBrushes[ch].Get(), 0);
            SetChildText(grdFonctions_, Cell(kName, c), ShownName(ch).c_str(), nullptr);
            ShowFormulaCell(c);
            SetChildText(grdFonctions_, Cell(kRange, c), Reading(ch, gSetup.range[ch]).c_str(), nullptr);
            SetChildText(grdFonctions_, Cell(kZero, c), Reading(ch, gSetup.zeroPosition[ch]).c_str(), nullptr);
            SetChildText(grdFonctions_, Cell(kMaximum, c), Reading(ch, Maximum(ch)).c_str(), nullptr);
            SetChildText(grdFonctions_, Cell(kMinimum, c), Reading(ch, Minimum(ch)).c_str(), nullptr);
            ShowThresholdCells(c);
        }
    }

    void ShowFormulaCell(int c) {
        char text[128];
        FormatFunctionFormula(ChannelOfColumn(c) - kFirstFunction, text, sizeof text);
        SetChildText(grdFonctions_, Cell(kFormula, c), text, nullptr);
    }

    // Reads the setup without locking, so it relies on RefreshTable holding the data lock around
    // the call.
    void ShowThresholdCells(int c) {
        const int ch = ChannelOfColumn(c);
        for (int j = 0; j < 2; ++j) {
            const int cell = Cell(j == 0 ? kThreshold1 : kThreshold2, c);
            const float level = j == 0 ? gSetup.Thresholds[ch].S1 : gSetup.Thresholds[ch].S2;
            const bool drawn = SetupThresholdEnable(gSetup, ch, j) == 1;
            SetChildText(grdFonctions_, cell, Reading(ch, level).c_str(), nullptr);
            // One colour with the other cells, the warning colour for a
            // drawn line the chart cannot show.
            SetChildTextColour(grdFonctions_, cell, nullptr,
                               drawn && !IsValueInView(ch, j) ? kWarningColour : kCellTextColour);
            // A threshold that is not drawn stays readable at half opacity, and its colour is then
            // never the warning one.
            SetChildOpacity(grdFonctions_, cell, drawn ? 1.0f : 0.5f);
        }
    }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        return sender && args ? S_OK : E_INVALIDARG;
    }

    HRESULT OnLeftClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) { return Step(sender, args, false); }
    HRESULT OnRightClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) { return Step(sender, args, true); }

    HRESULT Step(IXRDependencyObject* sender, XRRoutedEventArgs* args, bool right) {
        if (!sender || !args) return E_INVALIDARG;
        gFunctionPageGroup = FunctionGroupAfter(gFunctionPageGroup, right, gModuleCount);
        RefreshTable();
        return S_OK;
    }

    // Serves heads and cells alike, telling them apart by the position of the sender in its
    // parent. A cell 22 places after kFunctionCellFirst is row 22 / 4 = 5, the minimum, and column
    // 22 % 4 = 2. A head leaves row at -1.
    HRESULT OnRowButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Tested before gActiveChannel is touched, since a handler of an open dialog may still
        // need the channel recorded there.
        if (RejectIfRunningPopup()) return S_OK;
        const int p = IndexInParent(sender);
        int row = -1;
        int column = 0;
        if (p >= kFunctionHeadFirst && p < kFunctionHeadFirst + kColumns) {
            column = p - kFunctionHeadFirst;
        } else if (p >= kFunctionCellFirst && p < kFunctionCellFirst + kColumns * kRows) {
            row = (p - kFunctionCellFirst) / kColumns;
            column = (p - kFunctionCellFirst) % kColumns;
        } else {
            return S_OK;
        }
        const int ch = ChannelOfColumn(column);
        if (ch >= kFirstFunction + kFunctionCount) return S_OK;
        // The close handlers find their channel here, so it is set before a window opens. The
        // check above limits it to 243, which fits in the byte.
        gActiveChannel = static_cast<uint8_t>(ch);
        const std::string label = ChannelLabelText(ch);
        // The values the windows open on, read under the data lock; the
        // windows open after it is released.
        float span = 0, centre = 0, maximum = 0, minimum = 0, s1 = 0, s2 = 0;
        std::string name;
        {
            OsMutexLock data(gDataMutex, kRefreshDataWaitMs);
            if (!data.held()) return S_OK;
            span = gSetup.range[ch];
            centre = gSetup.zeroPosition[ch];
            maximum = Maximum(ch);
            minimum = Minimum(ch);
            s1 = gSetup.Thresholds[ch].S1;
            s2 = gSetup.Thresholds[ch].S2;
            name = ShownName(ch);
        }
        switch (row) {
        case -1: ShowPage(kAnalogPage); break;
        case kName: {
            char prompt[kTextKeypadPromptLength];
            std::snprintf(prompt, sizeof prompt, "%s %s %s", Tr(kTxtChNom), Tr(kTxtChFonction), label.c_str());
            OpenTextKeypad(prompt, name.c_str(), kNameLength, &OnNameEntered);
            break;
        }
        // No value comes back to this page from the formula window; its close handler only redraws
        // the table.
        case kFormula: OpenDialogForAnswer(kFormulaWindow, &OnFormulaClosed); break;
        // The range is offered as an absolute value because this keypad is opened for positive
        // numbers only.
        case kRange: OpenKeypad(Tr(kTxtChCalibre), "", label, std::fabs(span), true, &OnRangeEntered); break;
        case kZero: OpenKeypad(Tr(kTxtFnZero), "", label, centre, false, &OnZeroEntered); break;
        case kMaximum: OpenKeypad(Tr(kTxtChMax), "", label, maximum, false, &OnMaximumEntered); break;
        case kMinimum: OpenKeypad(Tr(kTxtChMin), "", label, minimum, false, &OnMinimumEntered); break;
        case kThreshold1: OpenKeypad(Tr(kTxtChSeuilS), "1", label, s1, false, &OnThreshold1Entered); break;
        case kThreshold2: OpenKeypad(Tr(kTxtChSeuilS), "2", label, s2, false, &OnThreshold2Entered); break;
        default: break;
        }
        return S_OK;
    }

    // "<what><n> Fonction <label>": every title names the function.
    static void OpenKeypad(const char* what, const char* number, const std::string& label, double value,
                           bool positiveOnly, DialogAnswered done) {
        // Given the size of the keypad's own title, so a long translation or label is cut here.
        char title[sizeof gNumericEntry.title];
        std::snprintf(title, sizeof title, "%s%s %s %s", what, number, Tr(kTxtChFonction), label.c_str());
        OpenChannelValueKeypad(title, value, positiveOnly, done);
    }

    HRESULT OnDotPressed(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int p = IndexInParent(sender);
        if (p < kFunctionDotFirst || p >= kFunctionDotFirst + kColumns) return S_OK;
        const int ch = ChannelOfColumn(p - kFunctionDotFirst);
        if (ch >= kFirstFunction + kFunctionCount) return S_OK;
        gActiveChannel = static_cast<uint8_t>(ch);
        {
            OsMutexLock data(gDataMutex, kRefreshDataWaitMs);
            if (!data.held()) return S_OK;
            // Converted to the colour window's format while the lock is held; OnColourChosen turns
            // the answer back into the setup's order.
            gColourChoice = ColourToOpaqueArgb(gSetup.color[ch]);
        }
        OpenDialogForAnswer(kColourWindow, &OnColourChosen);
        return S_OK;
    }

    // ------------------------------------------------------ close handlers

    static void OnNameEntered() {
        char entered[kTextKeypadTextLength];
        // Without a text to take, the name, the commit and the table are left alone.
        if (!TakeTextKeypadText(entered, sizeof entered)) return;
        // Zero-filled and copied at its full size, so that no end of a longer old name survives
        // behind a shorter new one.
        char name[kChannelNameLength] = {};
        std::snprintf(name, sizeof name, "%.26s", entered);
        const int ch = gActiveChannel;
        if (ch < kChannelSlots) CopyLocked(gSetup.ChannelName[ch], name, sizeof name);
        QueueSetupCommitOnce();
        Redraw();
    }

    static void OnFormulaClosed() { Redraw(); }

    // The correction is made in gNumericEntry itself because StoreEntered reads the value from
    // there: an entry of 0 is stored as kFunctionMinimumSpan.
    static void OnRangeEntered() {
        // A zero or negative range would later be divided by.
        if (gNumericEntry.result == 1 && !(gNumericEntry.value >= kFunctionMinimumSpan))
            gNumericEntry.value = kFunctionMinimumSpan;
        StoreEntered(&SetupRange);
    }
    static void OnZeroEntered() { StoreEntered(&SetupCentre); }
    static void OnThreshold1Entered() { StoreEntered(&SetupThreshold1); }
    static void OnThreshold2Entered() { StoreEntered(&SetupThreshold2); }
    static void OnMaximumEntered() { StoreLimit(true); }
    static void OnMinimumEntered() { StoreLimit(false); }

    // These four give StoreEntered the address of a field. They do not check the channel, so they
    // may be called only after ActiveIsFunction.
    static float* SetupRange(int ch) { return &gSetup.range[ch]; }
    static float* SetupCentre(int ch) { return &gSetup.zeroPosition[ch]; }
    static float* SetupThreshold1(int ch) { return &gSetup.Thresholds[ch].S1; }
    static float* SetupThreshold2(int ch) { return &gSetup.Thresholds[ch].S2; }

    // gActiveChannel can change while a window is open. This keeps a close handler from writing
    // outside the function channels.
    static bool ActiveIsFunction() { return gActiveChannel >= kFirstFunction && gActiveChannel < kChannelSlots; }

    // Stores only when the keypad's result is 1; otherwise nothing is written or queued.
    static void StoreEntered(float* (*field)(int)) {
        if (gNumericEntry.result != 1 || !ActiveIsFunction()) return;
        const int ch = gActiveChannel;
        SetLockedFloat(field(ch), gNumericEntry.value);
        FinishEntry(ch);
    }

    // The limits are not stored, so the entry is converted into a range and a zero. The three
    // setup values it depends on are read under one lock, and a wait that times out stores
    // nothing.
    static void StoreLimit(bool maximum) {
        if (gNumericEntry.result != 1 || !ActiveIsFunction()) return;
        const int ch = gActiveChannel;
        float span = 0.0f;
        float centre = 0.0f;
        {
            OsMutexLock data(gDataMutex, kDataMutexWaitMs);
            if (!data.held()) return;
            FunctionSpanForLimit(maximum, static_cast<float>(gNumericEntry.value), gSetup.range[ch],
                                 gSetup.zeroPosition[ch], gSetup.positionEcran[ch], &span, &centre);
        }
        // Both words are needed to hold the other limit. For limits -5 and 5 and a new maximum of
        // 15, a range of 20 with the old zero 0 would give -10 and 10.
        SetSharedWord(&gSetup.range[ch], span);
        SetSharedWord(&gSetup.zeroPosition[ch], centre);
        FinishEntry(ch);
    }

    // The range a function channel's value is computed in reaches the
    // conversion: the commit and the apply of this channel are queued. The
    // apply names the channel stored, so a channel the command link selects
    // before it runs cannot take its place.
    static void FinishEntry(int ch) {
        QueueChannelApply(ch);
        Redraw();
    }

    static void OnColourChosen() {
        const int ch = gActiveChannel;
        if (!ActiveIsFunction()) return;
        // The setup's colour words hold red in the low byte.
        const uint32_t argb = gColourChoice;
        // Swaps red and blue and drops the alpha byte: 0xFF112233 becomes 0x332211.
        const uint32_t word = (argb & 0xFF) << 16 | (argb & 0xFF00) | (argb >> 16 & 0xFF);
        CopyLocked(&gSetup.color[ch], &word, sizeof word);
        // The dots are filled with this shared brush, so it has to take the new colour along with
        // the setup word.
        SetBrushColor(word, gChannelBrushes[ch].Get());
        Redraw();
        QueueSetupCommitOnce();
    }

    // Does nothing when the page has gone before its dialog ended; the handlers store the entry
    // all the same. It takes the data lock through RefreshTable, so the handlers call it outside
    // their own lock.
    static void Redraw() {
        if (gShownFunctionPage) gShownFunctionPage->RefreshTable();
    }

    // Child index of a cell, row by row: the minimum of column 2 is 4 * 5 + 2 = 22. It does not
    // add kFunctionCellFirst, so it matches the decoding in OnRowButton only while that constant
    // is 0.
    static int Cell(int row, int column) { return kColumns * row + column; }

    // Skips a button that was not found, so one missing element does not keep the others from
    // being hooked.
    template <class Handler>
    void HookClick(const XRPtr<IXRButton>& button, Handler handler) {
        if (button) button->AddClickEventHandler(CreateDelegate(this, handler));
    }

    XRPtr<IXRGrid> grdPgFonctions_;
    XRPtr<IXRGrid> grdTab_;
    XRPtr<IXRButton> btngrdLeft_;
    XRPtr<IXRButton> btngrdRight_;
    XRPtr<IXRGrid> grdFonctions_;
    XRPtr<IXRButton> heads_[kColumns];
    XRPtr<IXREllipse> dots_[kColumns];
    // Row by row, in the same order as Cell.
    XRPtr<IXRButton> cells_[kColumns * kRows];
    XRPtr<IXRUIElement> usrBargraph_;
    XRPtr<IXRUIElement> usrBargraph10_;
    XRPtr<IXRUIElement> usrStatus_;
};

}  // namespace

// Returns null when memory runs out instead of throwing, so the caller has to test the result.
CustomUserControl* MakePageFonction(const UserControlClass& type) { return new (std::nothrow) Page_Fonction(type); }
