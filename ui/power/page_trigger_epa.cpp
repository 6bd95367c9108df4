// The analysis recording page (page 15): the recording file (medium, folder,
// prefix, size, period) and the table of the fourteen analysis items with
// their colours, names, bounds and activity.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "acquisition/acquisition_states.h"
#include "acquisition/run_control.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/console_report.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_cleaning.h"
#include "core/text_lookup.h"
#include "core/unit_texts.h"
#include "menus/record_length_text.h"
#include "platform/os/os_sync.h"
#include "power_analysis/epa_item_texts.h"
#include "power_analysis/epa_items.h"
#include "power_analysis/epa_setup.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/chart/dialogs/wnd_couleur.h"
#include "ui/files/file_paths.h"
#include "ui/files/wnd_fichier.h"
#include "ui/power/power_setup_pages.h"
#include "ui/power/setup_touch.h"
#include "ui/recording/recording_texts.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/file_playback.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/status_bar.h"
#include "ui/shell/ui_action_queue.h"

// Edits the recording file settings and the fourteen-place table of analysis items, both kept in
// gSetup. The table is ordered: the first AnalysisItemCount places are active and the rest wait
// behind them, so ticking a box moves an item across that border. RefreshItemTable is where
// changes to the table meet: it applies the setup, puts a logic item last and redraws the rows
// under the data lock. Windows and the keypad return through static callbacks that find the page
// by gShownAnalysisRecording, and gEpaEditedItem remembers which row a window was opened for.
int32_t gEpaEditedItem = 0;

namespace {

constexpr int kRows = 14;
constexpr int kLastPlace = kRows - 1;
// The range of sampling speed indexes this page works with: a lower index is raised to 19 when the
// page loads, and the step buttons stop at 19 and 38.
constexpr uint32_t kFirstPeriod = 19;
constexpr uint32_t kLastPeriod = 38;
constexpr int32_t kFileWindow = 11;
constexpr int32_t kColourChooser = 15;
constexpr int32_t kPeriodWindow = 42;
constexpr uint8_t kFileUseRecordings = 1;
// Positions in grdParamEPA. Row i owns the children 5 * i to 5 * i + 4 (swatch, name, lower bound,
// upper bound, check box), so fourteen rows end at 69. The headers start at 71, the colour buttons
// fill 97 to 110 and the item buttons 111 to 124.
constexpr int kFirstColourButton = 97;
constexpr int kFirstItemButton = 111;
constexpr int kFirstHeader = 71;
// The limits of a file's length in samples. The upper one is also the size that FileSizeMode 1
// stands for.
constexpr double kFewestSamples = 1000;
constexpr double kMostSamples = 1e9;

// Characters above 0xFF become an underscore, one for one, so the length stays that of the wide
// text.
std::string Narrow(const std::u16string& wide) {
    std::string out;
    for (char16_t c : wide) out += c < 0x100 ? static_cast<char>(c) : '_';
    return out;
}

// The setup's colour word of a brush's colour (brushes hold ARGB).
uint32_t BrushColourWord(IXRSolidColorBrush* brush) {
    XRColor argb = 0;
    if (brush) brush->GetColor(&argb);
    // The top byte is masked off, leaving the 24 colour bits that the setup keeps.
    return ColourToOpaqueArgb(argb) & 0x00FFFFFFu;
}

// One place of the item table: descriptor, bounds and colour, as they move.
struct ItemPlace {
    uint32_t descriptor;
    float low, high;
    uint32_t colour;
};

// The colour comes through EpaItemColourWord, which reads brush 0 for place 0 and the setup word
// for the others.
ItemPlace ReadPlace(int p) {
    return {gSetup.ItemDescriptors[p], gSetup.ItemWindowLow[p], gSetup.ItemWindowHigh[p], EpaItemColourWord(p)};
}

// Stores a place through the locked setters; the colour of place 0 is the
// Modbus port's word as well, so it lives in brush 0 only.
void WritePlace(int p, const ItemPlace& v) {
    CopyLockedWord(&gSetup.ItemDescriptors[p], v.descriptor);
    SetSharedWord(&gSetup.ItemWindowLow[p], v.low);
    SetSharedWord(&gSetup.ItemWindowHigh[p], v.high);
    // The colour array starts at place 1, hence p - 1; for place 0 the index would be -1.
    if (p != 0) SetLockedInt(reinterpret_cast<int32_t*>(&gSetup.AnalysisItemColour[p - 1]), static_cast<int32_t>(v.colour));
    // The brush follows the item, so what is painted with the brush of place p takes the moved
    // item's colour.
    if (p < kEpaItemBrushCount) SetBrushColor(v.colour, gEpaItemBrushes[p].Get());
}

// Moves the item of place `from` to place `to`, the places between shifting
// one step toward `from`.
void MoveItem(int from, int to) {
    if (from == to || from < 0 || to < 0 || from > kLastPlace || to > kLastPlace) return;
    ItemPlace places[kRows];
    // The places are read before any is written, because writing a place also recolours its brush,
    // and the colour of place 0 exists nowhere else.
    for (int p = 0; p < kRows; ++p) places[p] = ReadPlace(p);
    const ItemPlace moved = places[from];
    if (from < to) {
        for (int p = from; p < to; ++p) places[p] = places[p + 1];
    } else {
        for (int p = from; p > to; --p) places[p] = places[p - 1];
    }
    places[to] = moved;
    // Places outside the span between the two ends have not changed and are not written again.
    const int lo = from < to ? from : to;
    const int hi = from < to ? to : from;
    for (int p = lo; p <= hi; ++p) WritePlace(p, places[p]);
}

// The fraction (ten-thousandths of the channel's display scale) of a value
// of channel c, as the item texts read it back.
float ChannelFraction(int c, double value) {
    const double span = gScaleTop[c] - gScaleBottom[c];
    double f = span != 0 ? (value - gScaleBottom[c]) / span * 10000.0 : 0.0;
    if (!(f >= 0)) f = 0;
    if (f > 10000) f = 10000;
    return static_cast<float>(f);
}

// A sender that is not a toggle button counts as not ticked.
bool IsTicked(IXRDependencyObject* sender) {
    auto* toggle = dynamic_cast<IXRToggleButton*>(sender);
    bool ticked = false;
    if (toggle) toggle->GetIsChecked(&ticked);
    return ticked;
}

class Page_TriggerEPA;
// Lets static completions reach the page. Set when the page loads and cleared by its destructor,
// so it can be null when a window closes.
Page_TriggerEPA* gShownAnalysisRecording = nullptr;

class Page_TriggerEPA : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Page_TriggerEPA() override {
        // A newer page may already have put itself here, and its pointer must not be wiped by the
        // old one.
        if (gShownAnalysisRecording == this) gShownAnalysisRecording = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements();
        for (auto* button : {btngrdFichierEPA_1.Get(), btngrdFichierEPA_3.Get(), btngrdFichierEPA_4.Get()})
            Hook(button, &Page_TriggerEPA::OnFileButtonClick);
        for (auto* step : {rbtngrdFichierEPA_5.Get(), rbtngrdFichierEPA_6.Get()})
            Hook(step, &Page_TriggerEPA::OnPeriodStepClick);
        for (auto& box : checks) Hook(box.Get(), &Page_TriggerEPA::OnItemCheckClick);
        for (auto& button : colourButtons) Hook(button.Get(), &Page_TriggerEPA::OnItemButtonClick);
        for (auto& button : itemButtons) Hook(button.Get(), &Page_TriggerEPA::OnItemButtonClick);
        // Texts, values and greying wait for the grid's Loaded event, in UpdateCaptions; here the
        // handlers are only attached.
        if (grdPgTriggerEPA)
            grdPgTriggerEPA->AddLoadedEventHandler(CreateDelegate(this, &Page_TriggerEPA::UpdateCaptions));
        Hook(chkgrdFichierEPA_7.Get(), &Page_TriggerEPA::OnLargestFileClick);
        gShownAnalysisRecording = this;
        return hr;
    }

private:
    template <class Element>
    void Hook(Element* element, HRESULT (Page_TriggerEPA::*handler)(IXRDependencyObject*, XRRoutedEventArgs*)) {
        if (element) element->AddClickEventHandler(CreateDelegate(this, handler));
    }

    // Binds the single controls in one call and the three columns of row controls by names built
    // from their child positions. A missing element turns the result into E_FAIL, but the loops go
    // on so that the others are still bound.
    HRESULT BindElements() {
        HRESULT hr = CustomUserControl::BindElements(
            "grdPgTriggerEPA", &grdPgTriggerEPA, "grdFichierEPA", &grdFichierEPA, "btngrdFichierEPA_1",
            &btngrdFichierEPA_1, "btngrdFichierEPA_3", &btngrdFichierEPA_3, "btngrdFichierEPA_4", &btngrdFichierEPA_4,
            "rbtngrdFichierEPA_5", &rbtngrdFichierEPA_5, "rbtngrdFichierEPA_6", &rbtngrdFichierEPA_6,
            "chkgrdFichierEPA_7", &chkgrdFichierEPA_7, "grdParamEPA", &grdParamEPA);
        char name[32];
        for (int i = 0; i < kRows; ++i) {
            // The check boxes are named after their child positions: 4 for row 0, 9 for row 1, up
            // to 69 for row 13.
            std::snprintf(name, sizeof name, "chkgrdParamEPA_%d", 5 * i + 4);
            if (FAILED(FindElement(name, &checks[i]))) hr = E_FAIL;
        }
        for (int i = 0; i < kRows; ++i) {
            std::snprintf(name, sizeof name, "btngrdParamEPA_%d", kFirstColourButton + i);
            if (FAILED(FindElement(name, &colourButtons[i]))) hr = E_FAIL;
        }
        for (int i = 0; i < kRows; ++i) {
            std::snprintf(name, sizeof name, "btngrdParamEPA_%d", kFirstItemButton + i);
            if (FAILED(FindElement(name, &itemButtons[i]))) hr = E_FAIL;
        }
        if (FAILED(CustomUserControl::BindElements("usrStatusTriggerEPA", &usrStatusTriggerEPA, "usrBargraphTriggerEPA",
                                                   &usrBargraphTriggerEPA)))
            hr = E_FAIL;
        return hr;
    }

    HRESULT UpdateCaptions(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        SetChildText(grdFichierEPA, 7, Tr(kTxtRcTailleMaximum), nullptr);
        const char* headers[] = {Tr(kTxtApMesure), Tr(kTxtChMin), Tr(kTxtChMax)};
        // The three headings are written twice, since the table stands in two halves: children 71
        // to 73 and again 74 to 76.
        for (int h = 0; h < 6; ++h) SetChildText(grdParamEPA, kFirstHeader + h, headers[h % 3], nullptr);
        ShowFileBlock();
        // An index below 19 is corrected in the setup and committed, so the page then shows the
        // period that is really stored.
        if (gSetup.SamplingSpeedIndex < kFirstPeriod) {
            SetLockedInt(reinterpret_cast<int32_t*>(&gSetup.SamplingSpeedIndex), kFirstPeriod);
            QueueCommit();
        }
        // Outside the idle state the file buttons and the controls of the rows are disabled.
        if (gAcquisitionState != kAcqIdle) {
            for (int child : {1, 3, 4, 5, 6}) SetChildEnabled(grdFichierEPA, child, 0);
            for (int i = 0; i < kRows; ++i) {
                SetChildEnabled(grdParamEPA, 5 * i + 4, 0);
                SetChildEnabled(grdParamEPA, kFirstColourButton + i, 0);
                SetChildEnabled(grdParamEPA, kFirstItemButton + i, 0);
            }
        }
        // While a file is played back the boxes choose which recorded items are shown, so they are
        // enabled for active rows only. This block comes after the one above because both set the
        // same boxes and the last call wins.
        if (gFilePlayback == 1) {
            for (int i = 0; i < kRows; ++i) {
                SetChildEnabled(grdParamEPA, kFirstItemButton + i, 0);
                SetChildEnabled(grdParamEPA, 5 * i + 4, i < gSetup.AnalysisItemCount ? 1 : 0);
            }
        }
        ShowPeriod();
        RefreshItemTable();
        return S_OK;
    }

public:
    void ShowPeriod() {
        const int32_t index = static_cast<int32_t>(gSetup.SamplingSpeedIndex);
        // The lookup is made for indexes of 10 and above; below that the text is left empty.
        SetChildText(grdFichierEPA, 4, index >= 10 ? PeriodText(index) : "", nullptr);
    }

    void ShowPathTexts() {
        char folder[257];
        // The record's fields are copied by length and then terminated here, so a folder that
        // fills its 256 bytes, or a prefix that fills 12, still ends properly.
        std::memcpy(folder, gSetup.RecordFolder, 256);
        folder[256] = 0;
        char prefix[13];
        std::memcpy(prefix, gSetup.RecordFilePrefix, 12);
        prefix[12] = 0;
        SetChildText(grdFichierEPA, 0, folder, nullptr);
        SetChildText(grdFichierEPA, 1, prefix, nullptr);
    }

    void ShowFileBlock() {
        static const char* const kRoots[2] = {"\\SD card", "\\USB HD"};
        char folder[257];
        std::memcpy(folder, gSetup.RecordFolder, 256);
        folder[256] = 0;
        char prefix[13];
        std::memcpy(prefix, gSetup.RecordFilePrefix, 12);
        prefix[12] = 0;
        // Medium 1 is the USB disk and any other value is taken as the SD card. Root, folder and
        // prefix are joined with nothing between them, so the folder has to carry its own
        // separators.
        std::string path = std::string(kRoots[gSetup.RecordingMedium == 1 ? 1 : 0]) + folder + prefix;
        if (path.size() > 100) path.resize(100);
        SetChildText(grdFichierEPA, 0, path.c_str(), nullptr);
        SetChildText(grdFichierEPA, 1, prefix, nullptr);
        // Mode 1 means the largest file, so limit and unit are forced to match it: 1000 with unit
        // 1 (millions) is 1,000,000,000 samples. This comes before FileSizeLine so that the line
        // shows the forced values.
        if (gSetup.FileSizeMode == 1) {
            SetChildChecked(grdFichierEPA, 7, 1);
            SetLockedFloatFromInt(&gSetup.FileSizeLimit, 1000);
            SetLockedByte(&gSetup.FileSizeUnit, 1);
            QueueCommit();
        } else {
            SetChildChecked(grdFichierEPA, 7, 0);
        }
        SetChildText(grdFichierEPA, 3, FileSizeLine().c_str(), nullptr);
        char capacity[200];
        FormatRecordLengthText(capacity, sizeof capacity);
        SetChildText(grdFichierEPA, 2, capacity, nullptr);
    }

    // The engine checks the items first; at most one logic item stays
    // active, shown last. The data lock is held over the apply and the
    // moves so that the main loop never meets a half-moved table.
    void RefreshItemTable() {
        {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (!hold.held()) {
                ConsoleSay("analysis item table not refreshed: the data lock is busy");
                return;
            }
            ApplyEpaSetup();
            // Counted in a local and stored once, so that gEnergyItemsPresent does not drop to 0
            // while the items are being scanned.
            uint8_t energy = 0;
            for (int i = 0; i < gSetup.AnalysisItemCount && i < kAnalysisItemSlots; ++i)
                if (EpaItemKind(gSetup.ItemDescriptors[i]) == kEpaItemEnergy) energy = 1;
            gEnergyItemsPresent = energy;
            // This may change both the order and the count of items, so it has to precede the
            // drawing of the check boxes and rows.
            KeepLogicItemLast();
            ShowItemChecks();
            for (int i = 0; i < kRows; ++i) {
                ShowItemSwatch(i);
                // The label comes before the bounds: for a channel item FormatItemLabel also
                // writes the item's window into the setup, and FormatEpaItemBounds would otherwise
                // print the previous one.
                FormatItemLabel(i);
                char lower[kValueTextSize] = "-";
                char upper[kValueTextSize] = "-";
                // A logic item has no bounds to print and keeps the two dashes.
                if (EpaItemKind(gSetup.ItemDescriptors[i]) != kEpaItemLogic) FormatEpaItemBounds(lower, upper, i, 0);
                SetChildText(grdParamEPA, 5 * i + 2, lower, nullptr);
                SetChildText(grdParamEPA, 5 * i + 3, upper, nullptr);
            }
        }
        QueueCommit();
    }

    // In normal use a tick means that the row is active. During playback it means active and
    // shown, from the ShownItems bits, while the opacity still follows activity alone: an active
    // item that is hidden has no tick but full opacity.
    void ShowItemChecks() {
        for (int i = 0; i < kRows; ++i) {
            bool on = i < gSetup.AnalysisItemCount;
            if (gFilePlayback == 1) on = on && ChannelSetHasBit(gSetup.ShownItems, i);
            SetChildChecked(grdParamEPA, 5 * i + 4, on ? 1 : 0);
            const float opacity = i < gSetup.AnalysisItemCount ? 1.0f : 0.5f;
            for (int k = 1; k <= 3; ++k) SetChildOpacity(grdParamEPA, 5 * i + k, opacity);
        }
    }

    void ShowItemSwatch(int i) { SetChildFill(grdParamEPA, 5 * i, gEpaItemBrushes[i].Get(), 0); }

    // Writes the name of the item in place i, and for a channel item also refreshes the stored
    // bounds, so it is more than a drawing step. An unknown kind gives an empty name.
    void FormatItemLabel(int i) {
        const uint32_t item = gSetup.ItemDescriptors[i];
        const bool poly = gSetup.NetworkType != 0;
        char text[100];
        text[0] = 0;
        switch (EpaItemKind(item)) {
        case kEpaItemVoltage:
        case kEpaItemCurrent: {
            const char letter = EpaItemKind(item) == kEpaItemVoltage ? 'U' : 'I';
            const uint8_t q = EpaItemQuantity(item);
            // The text table is read for quantities 0 to 6; a higher number leaves the name as the
            // letter alone, or the letter and its phase.
            const char* quantity = q < 7 ? TrVariant(kTxtApQuantites, q) : "";
            if (poly && EpaItemPhase(item) != kEpaPhaseTotal)
                std::snprintf(text, sizeof text, "%c%d %s", letter, EpaItemPhase(item) + 1, quantity);
            else
                std::snprintf(text, sizeof text, "%c %s", letter, quantity);
            break;
        }
        case kEpaItemPower: {
            const uint8_t q = EpaItemQuantity(item);
            std::snprintf(text, sizeof text, "P %s", q < 3 ? TrVariant(kTxtApPuissances, q) : "");
            break;
        }
        case kEpaItemEnergy: std::snprintf(text, sizeof text, "%s", TrVariant(kTxtApGrandeurs, 8)); break;
        case kEpaItemPowerFactor: std::snprintf(text, sizeof text, "%s", Tr(kTxtApFacteurPuissance)); break;
        case kEpaItemFrequency: std::snprintf(text, sizeof text, "%s", Tr(kTxtApFrequence)); break;
        case kEpaItemHarmonic: {
            static const char* const kPoly[8] = {"U1", "I1", "U2", "I2", "U3", "I3", "?", "?"};
            const uint8_t source = EpaItemSource(item);
            // On a single phase there are two inputs, so source 0 is U and any other source is I;
            // with several phases the source picks its name from the table.
            const char* input = poly ? kPoly[source] : (source == 0 ? "U" : "I");
            std::snprintf(text, sizeof text, "%s %s %d", input, Tr(kTxtApHarmonique), EpaItemRank(item));
            break;
        }
        case kEpaItemChannel: {
            const int c = EpaItemChannel(item);
            std::snprintf(text, sizeof text, "%s ", ChannelShortName(c).c_str());
            // The bounds follow the channel's display window, kept as
            // fractions of its scale as every item's bounds are.
            const double half = gSetup.range[c] / 2.0;
            SetSharedWord(&gSetup.ItemWindowLow[i], ChannelFraction(c, gSetup.zeroPosition[c] - half));
            SetSharedWord(&gSetup.ItemWindowHigh[i], ChannelFraction(c, gSetup.zeroPosition[c] + half));
            break;
        }
        case kEpaItemLogic: std::snprintf(text, sizeof text, "%s", Tr(kTxtApVoiesLogiques)); break;
        default: break;
        }
        SetChildText(grdParamEPA, 5 * i + 1, text, nullptr);
    }

private:
    static std::string ChannelShortName(int c) { return ChannelLabelText(c); }

    HRESULT OnFileButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        switch (IndexInParent(sender)) {
        case 1:
            gFileManagerOpenMode = 0;
            gFileManagerUsbAllowed = 0;
            SetLockedByte(&gSavedState.ActiveUse, kFileUseRecordings);
            OpenWindowWithCompletion(kFileWindow, [] { OnFileChosen(); });
            break;
        case 3: {
            SetLockedByte(&gSetup.FileSizeMode, 0);
            ResetNumericEntry();
            NumericEntry& e = gNumericEntry;
            std::snprintf(e.title, sizeof e.title, "%s", Tr(kTxtRcNombreMaxEchantillons));
            std::snprintf(e.unit, sizeof e.unit, "%s", Tr(kTxtRcEchantillons));
            e.unitGiven = 1;
            e.integerOnly = 1;
            e.kiloMegaMode = 1;
            e.noSign = 1;
            e.multiplier = 1;
            e.firstKeyReplaces = 1;
            // The keypad works in plain samples, so the stored limit is multiplied out: 20 with
            // unit 0 is offered as 20000, and 20 with unit 1 as 20,000,000.
            e.value = gSetup.FileSizeLimit * (gSetup.FileSizeUnit == 1 ? 1e6 : 1e3);
            OpenNumericKeypad(&Page_TriggerEPA::OnSizeEntered);
            break;
        }
        case 4:
            OpenWindowWithCompletion(kPeriodWindow, [] {
                // The lambda needs a touch of its own, as the handler's ends with the handler. The
                // file block is redrawn along with the period because it holds the record length
                // text.
                const SetupTouch touch;
                if (!touch.held() || !gShownAnalysisRecording) return;
                gShownAnalysisRecording->ShowPeriod();
                gShownAnalysisRecording->ShowFileBlock();
                UpdateStatusForPage();
            });
            break;
        default: break;
        }
        QueueCommit();
        return S_OK;
    }

    // The file window leaves the full path of the name chosen; an empty
    // path (the window empties it when nothing was chosen) stores nothing.
    static void OnFileChosen() {
        const SetupTouch touch;
        if (!touch.held()) return;
        // A local copy, so the steps below work on one path even if the shared variable is reused.
        const std::u16string path = gFileManagerPath;
        if (path.empty()) return;
        std::u16string name = ExtractFileNameW(path);
        if (name.size() > 28) name.resize(28);
        char prefix[24] = {};
        // The size of 14 lets 13 characters through; after the clean-up the text is cut to 12, the
        // length the page reads back from the prefix field.
        std::snprintf(prefix, 14, "%s", Narrow(name).c_str());
        SanitiseFileNameField(prefix);
        prefix[12] = 0;
        const std::string before = Narrow(CopyPrefixBefore(path, name));
        char folder[256] = {};
        // The medium's root is dropped here because the display puts it back from RecordingMedium;
        // storing it too would show it twice.
        std::snprintf(folder, sizeof folder, "%s", FromSecondSeparator(before).c_str());
        CopyLocked(gSetup.RecordFilePrefix, prefix, 13);
        // The whole zero-filled buffer is copied, so nothing of a longer earlier folder is left
        // behind the new text.
        CopyLocked(gSetup.RecordFolder, folder, sizeof folder);
        if (gShownAnalysisRecording) gShownAnalysisRecording->ShowPathTexts();
        QueueCommit();
    }

    static void OnSizeEntered() {
        const SetupTouch touch;
        if (!touch.held()) return;
        if (gNumericEntry.result != 1) return;
        double x = gNumericEntry.value;
        // The negated test sends a NaN to the lower limit as well.
        if (!(x >= kFewestSamples)) x = kFewestSamples;
        if (x > kMostSamples) x = kMostSamples;
        // Exactly 1,000,000 still counts in thousands and is stored as 1000 with unit 0, while
        // 2,500,000 is stored as 2.5 with unit 1.
        const bool millions = x > 1e6;
        SetLockedByte(&gSetup.FileSizeUnit, millions ? 1 : 0);
        SetLockedFloat(&gSetup.FileSizeLimit, millions ? x / 1e6 : x / 1e3);
        // Comparing for equality works because the clamp above assigns this very constant: an
        // entry at or above the limit switches to the largest file.
        SetLockedByteFromChar(&gSetup.FileSizeMode, x == kMostSamples ? 1 : 0);
        QueueCommit();
        if (gShownAnalysisRecording) gShownAnalysisRecording->ShowFileBlock();
    }

    HRESULT OnPeriodStepClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        const uint32_t index = gSetup.SamplingSpeedIndex;
        uint32_t next = index;
        const int child = IndexInParent(sender);
        if (child == 5 && index > kFirstPeriod) next = index - 1;
        if (child == 6 && index < kLastPeriod) next = index + 1;
        // At either end of the range, or for an unexpected child, nothing is stored, redrawn or
        // committed.
        if (next == index) return S_OK;
        SetLockedWordFromByte(&gSetup.SamplingSpeedIndex, static_cast<int32_t>(next));
        ShowPeriod();
        ShowFileBlock();
        UpdateStatusForPage();
        QueueCommit();
        return S_OK;
    }

    HRESULT OnLargestFileClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        SetLockedByte(&gSetup.FileSizeMode, IsTicked(sender) ? 1 : 0);
        ShowFileBlock();
        QueueCommit();
        return S_OK;
    }

    HRESULT OnItemCheckClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        const int index = CheckBoxIndexInParent(sender);
        // Tested before the division, which rounds toward zero: position 3 would give (3 - 4) / 5
        // = 0 and pass for row 0. Valid positions map as 4 to row 0, 9 to row 1 and 69 to row 13.
        if (index < 4) return S_OK;
        const int row = (index - 4) / 5;
        if (row < 0 || row >= kRows) return S_OK;
        const bool ticked = IsTicked(sender);
        // During playback a tick changes just the item's view bit. Otherwise it changes the table
        // itself, and the data lock is held across the move and the new count so that they change
        // together.
        if (gFilePlayback == 1) {
            RunLockedChannelOp(&gSetup.ShownItems, row, ticked ? 1 : 0);
        } else {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (!hold.held()) return S_OK;
            if (ticked)
                ActivateEpaItem(row);
            else
                DeactivateEpaItem(row);
        }
        RefreshItemTable();
        QueueCommit();
        return S_OK;
    }

    HRESULT OnItemButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        // Both button columns share this handler, and the position tells them apart: 99 is the
        // colour button of row 2, 113 the item button of the same row.
        const int b = IndexInParent(sender);
        if (b >= kFirstColourButton && b < kFirstColourButton + kRows) {
            // Stored before the window opens, since OnItemColourChosen has no other way to know
            // which row was meant.
            gEpaEditedItem = b - kFirstColourButton;
            gColourChoice = ColourToOpaqueArgb(EpaItemColourWord(gEpaEditedItem));
            OpenWindowWithCompletion(kColourChooser, [] { OnItemColourChosen(); });
        } else if (b >= kFirstItemButton && b < kFirstItemButton + kRows) {
            gEpaEditedItem = b - kFirstItemButton;
            OpenWindowWithCompletion(kQuantityWindow, [] {
                const SetupTouch touch;
                if (touch.held() && gShownAnalysisRecording) gShownAnalysisRecording->RefreshItemTable();
            });
        }
        return S_OK;
    }

    // Place 0's colour word is the Modbus port: its colour goes to brush 0
    // only.
    static void OnItemColourChosen() {
        const SetupTouch touch;
        if (!touch.held()) return;
        const int item = gEpaEditedItem;
        // The row comes from a global that can be written elsewhere, so it is checked again before
        // it indexes the colour words and brushes.
        if (item < 0 || item >= kRows) return;
        const uint32_t colour = ColourToOpaqueArgb(gColourChoice) & 0x00FFFFFFu;
        if (item != 0)
            SetLockedInt(reinterpret_cast<int32_t*>(&gSetup.AnalysisItemColour[item - 1]), static_cast<int32_t>(colour));
        SetBrushColor(colour, gEpaItemBrushes[item].Get());
        if (gShownAnalysisRecording) gShownAnalysisRecording->ShowItemSwatch(item);
        QueueCommit();
    }

    XRPtr<IXRGrid> grdPgTriggerEPA, grdFichierEPA;
    XRPtr<IXRButton> btngrdFichierEPA_1, btngrdFichierEPA_3, btngrdFichierEPA_4;
    XRPtr<IXRRepeatButton> rbtngrdFichierEPA_5, rbtngrdFichierEPA_6;
    XRPtr<IXRCheckBox> chkgrdFichierEPA_7;
    XRPtr<IXRGrid> grdParamEPA;
    XRPtr<IXRCheckBox> checks[kRows];
    XRPtr<IXRButton> colourButtons[kRows];
    XRPtr<IXRButton> itemButtons[kRows];
    XRPtr<IXRCustomUserControlBase> usrStatusTriggerEPA, usrBargraphTriggerEPA;
};

}  // namespace

// The colour of an item wherever it is kept: brush 0 for place 0, the setup word one position
// lower for the other places, and 0 for a place outside the table.
uint32_t EpaItemColourWord(int place) {
    if (place == 0) return BrushColourWord(gEpaItemBrushes[0].Get());
    if (place < 1 || place >= kAnalysisItemSlots) return 0;
    return gSetup.AnalysisItemColour[place - 1];
}

// Moves a waiting item to the first free active place. With 3 active items, ticking row 6 puts its
// item in place 3, shifts places 3 to 5 down by one and makes the count 4. Rows already active and
// a full table are left alone.
void ActivateEpaItem(int row) {
    const int count = gSetup.AnalysisItemCount;
    if (row < 0 || row > kLastPlace || row < count || count >= kRows) return;
    MoveItem(row, count);
    // The count rises after the move, so the place it adds already holds the chosen item.
    SetLockedByteFromChar(&gSetup.AnalysisItemCount, static_cast<uint8_t>(count + 1));
}

// Lowers the count and sends the item to the end of the table, which closes the gap among the
// active ones. With A B C active, unticking row 0 leaves B C active in places 0 and 1, with A in
// place 13.
void DeactivateEpaItem(int row) {
    const int count = gSetup.AnalysisItemCount;
    if (row < 0 || row >= count || count == 0) return;
    SetLockedByteFromChar(&gSetup.AnalysisItemCount, static_cast<uint8_t>(count - 1));
    // The last active item needs no move: the lower count alone leaves it in the first inactive
    // place.
    if (row != count - 1) MoveItem(row, kLastPlace);
}

void KeepLogicItemLast() {
    int count = gSetup.AnalysisItemCount;
    // The count is held to the table's fourteen rows before it is used to walk the descriptors.
    if (count > kRows) count = kRows;
    int logic = 0;
    for (int i = 0; i < count; ++i) logic += EpaItemKind(gSetup.ItemDescriptors[i]) == kEpaItemLogic ? 1 : 0;
    if (logic == 0) return;
    if (logic > 1) {
        count -= logic - 1;
        SetLockedByteFromChar(&gSetup.AnalysisItemCount, static_cast<uint8_t>(count));
    }
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (EpaItemKind(gSetup.ItemDescriptors[i]) == kEpaItemLogic) first = i;
    // With 4 active items and the logic item in place 1, it goes to place 3, and the items of
    // places 2 and 3 move up by one. Nothing is written when it is already last.
    if (first >= 0 && first != count - 1) MoveItem(first, count - 1);
}

// As the allocation does not throw, a lack of memory shows up as a null result for the caller to
// test.
CustomUserControl* MakePageTriggerEPA(const UserControlClass& type) { return new (std::nothrow) Page_TriggerEPA(type); }
