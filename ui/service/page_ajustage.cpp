/*
 * Runs the adjustment page, where the user picks the kind of adjustment, the range or reference
 * and the channel, sees the stored calibration words and starts the adjustment window. The choice
 * lives in globals, chiefly gAdjustMode for the kind and gAdjustSelection for the step within it;
 * handlers change these and then call the Show methods, which redraw from them. ShowAdjustStep
 * leads on to ShowRangeTexts, ShowCalibrationTable and ShowModuleRecords. Answers from the keypad
 * and the adjustment window come to static functions, which reach the page through
 * gShownAdjustPage. The functions at the end read the processor temperatures, write the
 * diagnostics text and reset the usage counters.
 */
#include "ui/service/page_ajustage.h"

#include <cstdio>
#include <new>

#include "acquisition/channel_adjustment.h"
#include "acquisition/module_temperature.h"
#include "core/channel_set.h"
#include "core/device_files.h"
#include "core/instrument_locks.h"
#include "core/module_record.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "display/time_texts.h"
#include "menus/calibration_actions.h"
#include "menus/setup_summary.h"
#include "platform/board/board.h"
#include "platform/os/os_clock.h"
#include "platform/os/os_sync.h"
#include "core/clock_texts.h"
#include "texts/text_tables.h"
#include "ui/dmm/page_dmm.h"
#include "ui/service/service_rules.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr int32_t kReglageWindow = 26;
constexpr int32_t kEtalonnageWindow = 32;
constexpr int32_t kHomePage = 2;
constexpr uint32_t kEtalonnageTimer = 6;
constexpr uint32_t kShortLockMs = 20;
// grdAjust's children.
enum : int {
    // Numbers are places in the grid, and several loops run from one name to another, so the range
    // controls 13 to 15 and the run 12 to 16 must stay unbroken.
    kSeveralRadio = 0, kOneRadio = 1, kOffsetRadio = 2, kGainRadio = 3, kShiftRadio = 4, kColdRadio = 5,
    kBatteryCheck = 6, kFirstButton = 7, kColdButton = 9, kModuleButton = 10, kVoiesAButton = 11,
    kVoiesPtButton = 12, kRangeDown = 13, kRangeUp = 14, kRangeText = 15, kCalibratorText = 16,
    kChannelText = 23,
};
// grdVoiesA's children.
constexpr int kOffsetCell = 24, kGainCell = 41, kTiroirCaption = 58, kRecordLine = 70, kRanges = 17;
// grdVoiesPt's children.
constexpr int kPtValueCell = 10, kReferences = 8;
// Kinds of the adjustment.
constexpr uint8_t kKindUniversal = 0, kKindShift = 1, kKindColdJunction = 2, kKindResistance = 3;

// Any state other than OutOfRange and Default gets the normal brush. The pointer is borrowed from
// the shared brushes, so the caller must not release it.
IXRSolidColorBrush* BrushFor(WordBrush brush) {
    if (brush == WordBrush::OutOfRange) return gBrushOutOfRange.Get();
    return brush == WordBrush::Default ? gBrushDefaultValue.Get() : gBrushNormal.Get();
}

class Page_Ajustage;
// The page that late answers should redraw, or null when there is none. It is set in OnLoaded and
// does not keep the page alive.
Page_Ajustage* gShownAdjustPage = nullptr;

class Page_Ajustage : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Page_Ajustage() override {
        // Cleared only if it still points here: a newer page may have loaded before this one is
        // destroyed, and it must stay known.
        if (gShownAdjustPage == this) gShownAdjustPage = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements();
        for (IXRRadioButton* radio : {rbtgrdAjust_0.Get(), rbtgrdAjust_1.Get(), rbtgrdAjust_2.Get(),
                                      rbtgrdAjust_3.Get(), rbtgrdAjust_5.Get()})
            if (radio) radio->AddClickEventHandler(CreateDelegate(this, &Page_Ajustage::OnModeRadio));
        if (chkgrdAjust_6) chkgrdAjust_6->AddClickEventHandler(CreateDelegate(this, &Page_Ajustage::OnBatteryOption));
        for (IXRButton* button : {btngrdAjust_7.Get(), btngrdAjust_8.Get(), btngrdAjust_9.Get(), btngrdAjust_10.Get(),
                                  btngrdAjust_11.Get(), btngrdAjust_12.Get(), btngrdAjust_17.Get(),
                                  btngrdAjust_18.Get(), btngrdAjust_19.Get(), btngrdAjust_22.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Page_Ajustage::OnButtonClick));
        for (IXRRepeatButton* button : {rbtngrdAjust_13.Get(), rbtngrdAjust_14.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Page_Ajustage::OnRangeButton));
        for (IXRRepeatButton* button : {rbtngrdAjust_20.Get(), rbtngrdAjust_21.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Page_Ajustage::OnChannelButton));
        if (chkgrdVoiesA_0)
            chkgrdVoiesA_0->AddClickEventHandler(CreateDelegate(this, &Page_Ajustage::OnChannelInUse));
        if (rbtgrdVoiesA_4)
            rbtgrdVoiesA_4->AddClickEventHandler(CreateDelegate(this, &Page_Ajustage::OnChannelRadio));
        for (auto& radio : resistanceRadios_)
            if (radio) radio->AddClickEventHandler(CreateDelegate(this, &Page_Ajustage::OnResistanceRadio));
        // Set before the first drawing, once the handlers are in place, so that an answer arriving
        // from now on finds this page.
        gShownAdjustPage = this;
        // The root grid is loaded with the page: its set-up runs now.
        UpdateCaptions();
        return hr;
    }

    // Called after the adjustment window has closed. Both tables are redrawn whichever one is
    // visible, so the hidden one is up to date when the user switches to it.
    void RefreshAfterRun() {
        ShowCalibrationTable();
        ShowResistanceTable();
        ShowModuleRecords();
    }

private:
    HRESULT BindElements() {
        // The base class's version must be named in full, because this method of the same name
        // hides it.
        HRESULT hr = CustomUserControl::BindElements(
            "grdAjust", &grdAjust, "rbtgrdAjust_0", &rbtgrdAjust_0, "rbtgrdAjust_1", &rbtgrdAjust_1, "rbtgrdAjust_2",
            &rbtgrdAjust_2, "rbtgrdAjust_3", &rbtgrdAjust_3, "rbtgrdAjust_4", &rbtgrdAjust_4, "rbtgrdAjust_5",
            &rbtgrdAjust_5, "chkgrdAjust_6", &chkgrdAjust_6, "btngrdAjust_7", &btngrdAjust_7, "btngrdAjust_8",
            &btngrdAjust_8, "btngrdAjust_9", &btngrdAjust_9, "btngrdAjust_10", &btngrdAjust_10, "btngrdAjust_11",
            &btngrdAjust_11, "btngrdAjust_12", &btngrdAjust_12, "rbtngrdAjust_13", &rbtngrdAjust_13,
            "rbtngrdAjust_14", &rbtngrdAjust_14, "btngrdAjust_17", &btngrdAjust_17, "btngrdAjust_18",
            &btngrdAjust_18, "btngrdAjust_19", &btngrdAjust_19, "rbtngrdAjust_20", &rbtngrdAjust_20,
            "rbtngrdAjust_21", &rbtngrdAjust_21, "btngrdAjust_22", &btngrdAjust_22, "grdVoiesA", &grdVoiesA,
            "chkgrdVoiesA_0", &chkgrdVoiesA_0, "rbtgrdVoiesA_4", &rbtgrdVoiesA_4, "grdVoiesPt", &grdVoiesPt);
        // Each name fills the radio of the same index. The search goes on after a failure, so one
        // missing element costs only its own radio; the result then becomes E_FAIL, and the null
        // pointer is skipped when handlers are attached.
        const char* names[kReferences] = {"rbtgrdVoies10",   "rbtgrdVoies20",   "rbtgrdVoies100",   "rbtgrdVoies200",
                                          "rbtgrdVoies1000", "rbtgrdVoies2000", "rbtgrdVoies10000", "rbtgrdVoies20000"};
        for (int i = 0; i < kReferences; ++i)
            if (FAILED(FindElement(names[i], &resistanceRadios_[i]))) hr = E_FAIL;
        return hr;
    }

    void UpdateCaptions() {
        SetChildVisible(grdAjust, kSeveralRadio, 1);
        SetChildVisible(grdAjust, kOneRadio, 1);
        SetChildText(grdAjust, kBatteryCheck, Tr(kTxtSvBatterie), nullptr);
        SetChildText(grdAjust, kOneRadio, Tr(kTxtSvUneSeuleVoie), nullptr);
        SetChildText(grdAjust, kSeveralRadio, Tr(kTxtSvPlusieursVoies), nullptr);
        SetChildText(grdAjust, 7, Tr(kTxtSvBatterie), nullptr);
        SetChildText(grdAjust, 8, Tr(kTxtSvBacklight), nullptr);
        SetChildText(grdAjust, kColdButton, Tr(kTxtSvCoupleMoteur), nullptr);
        SetChildText(grdAjust, kModuleButton, Tr(kTxtSvCpldImprimante), nullptr);
        SetChildText(grdAjust, kVoiesPtButton, Tr(kTxtSvVoiesPt), nullptr);
        SetChildText(grdAjust, kVoiesAButton, Tr(kTxtSvVoiesA), nullptr);
        SetChildText(grdAjust, 17, Tr(kTxtSvAjustage), nullptr);
        SetChildText(grdAjust, 22, Tr(kTxtSvResetSniffer), nullptr);
        SetChildText(grdVoiesA, 6, Tr(kTxtChCalibre), nullptr);
        SetChildText(grdVoiesA, 4, Tr(kTxtSvOffset), nullptr);
        SetChildText(grdVoiesA, 5, Tr(kTxtSvGain), nullptr);
        SetChildText(grdVoiesA, 2, Tr(kTxtSvVoieUniverselle), nullptr);
        SetChildText(grdVoiesA, 3, Tr(kTxtSvSoudureFroideTitre), nullptr);
        SetChildText(grdVoiesA, kTiroirCaption, Tr(kTxtSvTiroir), nullptr);
        SetChildText(grdVoiesA, 69, Tr(kTxtSvValeur), nullptr);
        // Every visit starts on the offset of the universal input.
        gAdjustSelection = 0;
        gAdjustMode = kKindUniversal;
        const int pt = gPtChannelsFitted != 0 ? 1 : 0;
        SetChildVisible(grdAjust, kVoiesAButton, pt);
        SetChildVisible(grdAjust, kVoiesPtButton, pt);
        if (gNoPrinter != 0) {
            SetChildVisible(grdAjust, kColdButton, 0);
            SetChildVisible(grdAjust, kModuleButton, 0);
        }
        // The Show methods read the kind and step set above, so they come after them. The channel
        // and the choice between one and several channels are not reset here, and the page shows
        // them as they were left.
        ShowChannelMode();
        ShowAdjustStep();
        ShowBatteryOption();
        ShowAdjustTable();
        ShowModuleRecords();
        ShowServiceValues();
        ShowChannelNumber();
    }

    // Only ever ticks a radio; clearing the one ticked before is left to the radio buttons' own
    // grouping.
    void SelectRadio(const XRPtr<IXRGrid>& grid, int index) { SetChildChecked(grid, index, 1); }

    void ShowChannelMode() {
        if (gAdjustSingleChannel == 0) {
            SelectRadio(grdAjust, kSeveralRadio);
        } else {
            SelectRadio(grdAjust, kOneRadio);
            // The reference radios have eight places. Channel index 0 gives radio 2 and index 5
            // gives radio 7; from index 6 on the sum is past the last one, and none is ticked.
            const int radio = gAdjustChannel + 2;
            if (radio < kReferences) SelectRadio(grdVoiesPt, radio);
        }
        for (int i = 0; i < kReferences; ++i) SetChildVisible(grdVoiesPt, i, 1);
    }

    void ShowRangeControls(int flag) {
        for (int i = kRangeDown; i <= kRangeText; ++i) SetChildVisible(grdAjust, i, flag);
    }

    // Step 0 is tested first because it means the offset whatever the kind; the kind counts only
    // for the other steps. The range controls are shown for the gain alone, the one case here in
    // which the user chooses a range.
    void ShowAdjustStep() {
        if (gAdjustSelection == 0) {
            SelectRadio(grdAjust, kOffsetRadio);
            ShowRangeControls(0);
        } else if (gAdjustMode == kKindUniversal) {
            SelectRadio(grdAjust, kGainRadio);
            ShowRangeControls(1);
        } else if (gAdjustMode == kKindShift || gAdjustMode == kKindColdJunction) {
            SelectRadio(grdAjust, gAdjustMode == kKindShift ? kShiftRadio : kColdRadio);
            ShowRangeControls(0);
            // This stands, because ShowRangeTexts leaves the duration alone for these two kinds
            // when the step is not 0. In its other cases it sets the duration from
            // CalibratorDuration.
            gAdjustDuration = 10;
        }
        ShowRangeTexts();
    }

    // Swaps the two tables, which share the same place on the page in turn: each shows the button
    // that leads to the other and hides its own. The resistance table returns early, since it has
    // no ranges or calibrator line to draw.
    void ShowAdjustTable() {
        if (gAdjustMode == kKindResistance) {
            const char* captions[kReferences] = {"10 ohm", "20 ohm", "100 ohm", "200 ohm", "1000 ohm",
                                                 "2000 ohm", "10000 ohm", "20000 ohm"};
            for (int i = 0; i < kReferences; ++i) SetChildText(grdVoiesPt, i, captions[i], nullptr);
            SetElementVisible(grdVoiesA.Get(), 0);
            SetElementVisible(grdVoiesPt.Get(), 1);
            SetChildVisible(grdAjust, kVoiesAButton, 1);
            // Children 12 to 16: the button of this table, the two range buttons, the range text
            // and the calibrator line.
            for (int i = kVoiesPtButton; i <= kCalibratorText; ++i) SetChildVisible(grdAjust, i, 0);
            ShowResistanceTable();
            gAdjustDuration = 10;
            return;
        }
        SetChildText(grdAjust, kOffsetRadio, Tr(kTxtSvOffset), nullptr);
        SetChildText(grdAjust, kGainRadio, Tr(kTxtSvGain), nullptr);
        SetChildText(grdAjust, kShiftRadio, Tr(kTxtSvDecalage), nullptr);
        SetChildText(grdAjust, kColdRadio, Tr(kTxtSvSoudureFroide), nullptr);
        SetElementVisible(grdVoiesA.Get(), 1);
        SetElementVisible(grdVoiesPt.Get(), 0);
        SetChildVisible(grdAjust, kVoiesAButton, 0);
        SetChildVisible(grdAjust, kVoiesPtButton, 1);
        SetChildVisible(grdAjust, kCalibratorText, 1);
        // The range controls hidden by the resistance table are not brought back above; this call
        // decides whether the present step needs them.
        ShowAdjustStep();
    }

    // Writes the full scale of the step and the value to set on the calibrator, then redraws the
    // table so that its highlight follows the step.
    void ShowRangeTexts() {
        char scale[40];
        char text[120];
        const int step = gAdjustSelection;
        FormatPrefixedValue(scale, sizeof scale, AdjustFullScale(step));
        std::snprintf(text, sizeof text, "%s\n%s", Tr(kTxtChCalibre), scale);
        SetChildText(grdAjust, kRangeText, text, nullptr);
        // The step is tested along with the kind: at step 0 the page shows the offset, so the last
        // branch applies whatever the kind.
        if (step != 0 && gAdjustMode == kKindColdJunction) {
            SetChildText(grdAjust, kCalibratorText, " ", nullptr);
        } else if (step != 0 && gAdjustMode == kKindShift) {
            // The shift takes the whole scale of step 0, not half the scale of its own step.
            FormatPrefixedValue(scale, sizeof scale, AdjustFullScale(0));
            std::snprintf(text, sizeof text, "%s %s", Tr(kTxtSvCalibrateur), scale);
            SetChildText(grdAjust, kCalibratorText, text, nullptr);
        } else {
            // The calibrator is set to half the full scale: a full scale of 10 gives a calibrator
            // value of 5.
            FormatPrefixedValue(scale, sizeof scale, AdjustFullScale(step) / 2);
            std::snprintf(text, sizeof text, "%s %s", Tr(kTxtSvCalibrateur), scale);
            SetChildText(grdAjust, kCalibratorText, text, nullptr);
            gAdjustDuration = CalibratorDuration(step);
        }
        ShowCalibrationTable();
    }

    // Colours go on in three layers, and their order matters: the normal brush everywhere, then
    // the highlight of the step being adjusted, then the colours of words that are out of range or
    // at their default. A later layer covers an earlier one.
    void ShowCalibrationTable() {
        // Cells 24 to 57: seventeen offsets from 24, then seventeen gains from 41. Without this
        // the highlight of the previous step would remain.
        for (int i = kOffsetCell; i < kGainCell + kRanges; ++i)
            SetChildTextColour(grdVoiesA, i, gBrushNormal.Get(), 0);
        // The highlight belongs to channel index 0. For the other channels the mark is the normal
        // brush, so no cell stands out.
        IXRSolidColorBrush* mark = gAdjustChannel == 0 ? gBrushHighlight.Get() : gBrushNormal.Get();
        const int step = gAdjustSelection;
        if (step == 0) {
            // The offset has no range of its own to mark, so the whole column is highlighted.
            for (int i = kOffsetCell; i < kOffsetCell + kRanges; ++i) SetChildTextColour(grdVoiesA, i, mark, 0);
        } else if (gAdjustMode == kKindUniversal) {
            // Gain steps count from 1 and cells from 41: step 1 marks cell 41, step 17 marks cell
            // 57.
            SetChildTextColour(grdVoiesA, step + kGainCell - 1, mark, 0);
        } else if (gAdjustMode == kKindShift) {
            SetChildTextColour(grdVoiesA, kTiroirCaption, mark, 0);
        } else if (gAdjustMode == kKindColdJunction) {
            SetChildTextColour(grdVoiesA, kOffsetCell, mark, 0);
        }
        // The record is copied whole, so the many text and colour calls below work on one set of
        // words with the lock already released.
        CalibrationRecord record{};
        {
            OsMutexLock hold(gDataMutex, kShortLockMs);
            record = gCalibration;
        }
        // For the cold junction the values that matter are in the module lines, which
        // ShowModuleRecords highlights, so the offset and gain words are blanked.
        const bool blank = gAdjustMode == kKindColdJunction;
        char text[16];
        for (int n = 0; n < kRanges; ++n) {
            std::snprintf(text, sizeof text, "%d", record.offsetWords[n]);
            SetChildText(grdVoiesA, kOffsetCell + n, blank ? " " : text, nullptr);
            const WordBrush offset = OffsetWordBrush(record.offsetWords[n]);
            // A normal word is left alone here, because setting its brush would wipe out the
            // highlight given above.
            if (offset != WordBrush::Normal) SetChildTextColour(grdVoiesA, kOffsetCell + n, BrushFor(offset), 0);
            std::snprintf(text, sizeof text, "%d", record.gainWords[n]);
            SetChildText(grdVoiesA, kGainCell + n, blank ? " " : text, nullptr);
            const WordBrush gain = GainWordBrush(record.gainWords[n]);
            if (gain != WordBrush::Normal) SetChildTextColour(grdVoiesA, kGainCell + n, BrushFor(gain), 0);
        }
        ShowModuleRecords();
    }

    void ShowResistanceTable() {
        // Gain steps go higher than the eight references. Coming from gain step 12, the selection
        // becomes 7, the last reference. The kind is tested because RefreshAfterRun calls this for
        // the other kinds too, whose step must not be changed.
        if (gAdjustMode == kKindResistance && gAdjustSelection > 6) gAdjustSelection = 7;
        static const char* const kCaptions[kReferences] = {"100 ohm",  "200 ohm",  "500 ohm",  "1000 ohm(1)",
                                                           "1000 ohm(2)", "2000 ohm", "5000 ohm", "10000 ohm"};
        CalibrationRecord record{};
        {
            OsMutexLock hold(gDataMutex, kShortLockMs);
            record = gCalibration;
        }
        char text[16];
        for (int j = 0; j < kReferences; ++j) {
            SetChildText(grdVoiesPt, j, kCaptions[j], nullptr);
            std::snprintf(text, sizeof text, "%d", record.referenceWords[j]);
            SetChildText(grdVoiesPt, kPtValueCell + j, text, nullptr);
            // Every word is given its colour on each pass, normal ones included, so this table
            // needs no clearing loop beforehand.
            SetChildTextColour(grdVoiesPt, kPtValueCell + j, BrushFor(ReferenceWordBrush(record.referenceWords[j])), 0);
        }
    }

    void ShowModuleRecords() {
        char line[120];
        // Bounded by the count of modules and by the size of the record table, whichever is
        // smaller.
        for (int i = 0; i < gModuleCount && i < kModuleSlots; ++i) {
            const ModuleRecord record = gModuleRecords[i];
            OsDateTime at{};
            // The record keeps just the upper 32 bits of a file time, which counts in units of 100
            // ns. One step of the stored value is therefore about 429.5 s, and the time shown can
            // be up to some seven minutes early.
            OsFileTimeToDateTime(static_cast<uint64_t>(record.adjustmentTime) << 32, &at);
            ClockTime time{};
            ClockTimeFromDateTime(at, &time);
            char timeText[kClockTimeTextSize] = "";
            char dateText[kClockDateTextSize] = "";
            // A blank record (time 0) has no date to show.
            if (record.adjustmentTime != 0) FormatTimeAndDate(time, timeText, dateText, kDateStyleMonthName);
            // V is the stored offset as it is, in hundredths of a degree: -35 stands for -0.35
            // degrees, as FormatDiagnosticsText applies it.
            std::snprintf(line, sizeof line, "T%d: N=%d | V=%d | %s %s", i + 1, record.coldJunctionSensor,
                          record.coldJunctionOffset, timeText, dateText);
            SetChildText(grdVoiesA, kRecordLine + i, line, nullptr);
            SetChildTextColour(grdVoiesA, kRecordLine + i,
                               gAdjustMode == kKindColdJunction ? gBrushHighlight.Get() : gBrushNormal.Get(), 0);
        }
    }

    // The two buttons carry their present value in their caption, so this must be called again
    // after either value changes.
    void ShowServiceValues() {
        char text[100];
        std::snprintf(text, sizeof text, "%s: %0.2f", Tr(kTxtSvSoudureFroide), static_cast<double>(gReferenceTemperature));
        SetChildText(grdAjust, kColdButton, text, nullptr);
        std::snprintf(text, sizeof text, "%s: %u", Tr(kTxtSvNumMod), static_cast<unsigned>(gNumSoudure));
        SetChildText(grdAjust, kModuleButton, text, nullptr);
    }

    void ShowChannelNumber() {
        char text[20];
        // Channels are counted from 0 inside and from 1 on the screen: index 0 is shown as 1.
        std::snprintf(text, sizeof text, "%s %d", Tr(kTxtVoie), gAdjustChannel + 1);
        SetChildText(grdAjust, kChannelText, text, nullptr);
    }

    void ShowBatteryOption() { SetChildChecked(grdAjust, kBatteryCheck, gAppConfig.batteryFitted == 1 ? 1 : 0); }

    static bool Ticked(IXRDependencyObject* sender) {
        bool checked = false;
        // A sender that is not a toggle button reads as not ticked.
        if (auto* toggle = dynamic_cast<IXRToggleButton*>(sender)) toggle->GetIsChecked(&checked);
        return checked;
    }

    // The same radios mean different things in the two tables. For the universal input they choose
    // the offset, the gain or the cold junction; in the resistance table they pick reference 0, 1
    // or 5 and never change the kind. That table is left through OnButtonClick.
    HRESULT OnModeRadio(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        const bool resistance = gAdjustMode == kKindResistance;
        switch (index) {
        case kSeveralRadio:
        case kOneRadio:
            gAdjustSingleChannel = index == kOneRadio ? 1 : 0;
            ShowChannelMode();
            if (!resistance) {
                ShowCalibrationTable();
                // The step has not changed, so redrawing the table is enough and the step's texts
                // and duration are left alone.
                return S_OK;
            }
            break;
        case kOffsetRadio:
            gAdjustSelection = 0;
            if (!resistance) gAdjustMode = kKindUniversal;
            break;
        case kGainRadio:
            if (resistance) {
                gAdjustSelection = 1;
            } else {
                // Coming from the offset, the gain starts at its first range; a step already above
                // 0 is kept.
                if (gAdjustSelection == 0) gAdjustSelection = 1;
                gAdjustMode = kKindUniversal;
            }
            break;
        case kColdRadio:
            // The step must not be 0 for the cold junction, or ShowAdjustStep would take it for
            // the offset.
            gAdjustSelection = resistance ? 5 : 1;
            if (!resistance) gAdjustMode = kKindColdJunction;
            break;
        default: return S_OK;
        }
        if (resistance)
            ShowResistanceTable();
        else
            ShowAdjustStep();
        return S_OK;
    }

    HRESULT OnBatteryOption(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        gAppConfig.batteryFitted = Ticked(sender) ? 1 : 0;
        SaveAppConfig();
        return S_OK;
    }

    // Fills in the shared numeric entry and opens the keypad. The limits are only shown to the
    // user; it is the answer functions that clamp the value.
    static void OpenKeypad(double value, int low, int high, uint8_t integerOnly, const char* unit, DialogAnswered done) {
        // Clears what the last use of the keypad left, so the fields not set below have their
        // reset values.
        ResetNumericEntry();
        gNumericEntry.value = value;
        gNumericEntry.unitGiven = 1;
        gNumericEntry.integerOnly = integerOnly;
        gNumericEntry.noPrefix = 1;
        gNumericEntry.noSign = 1;
        gNumericEntry.multiplier = 1;
        // The translated text is itself the format, so in each language it must take exactly two
        // integers, the lower limit first.
        std::snprintf(gNumericEntry.limitsText, sizeof gNumericEntry.limitsText, Tr(kTxtSvLimites), low, high);
        std::snprintf(gNumericEntry.unit, sizeof gNumericEntry.unit, "%s", unit);
        OpenNumericKeypad(done);
    }

    // The keypad's answer comes once, after it has closed: nothing more is
    // closed here, whatever stands below it.
    static void OnColdJunctionEntered() {
        if (gNumericEntry.result != 1) return;
        gReferenceTemperature = static_cast<float>(ClampColdJunction(gNumericEntry.value));
        // The value is kept even when no page is shown any more; only the redrawing needs one.
        if (Page_Ajustage* page = gShownAdjustPage) {
            page->ShowAdjustStep();
            page->ShowServiceValues();
        }
    }
    static void OnModuleNumberEntered() {
        if (gNumericEntry.result != 1) return;
        // The entry is a double, and the clamp brings it into the range of the stored module
        // number.
        gNumSoudure = ClampModuleNumber(gNumericEntry.value);
        if (Page_Ajustage* page = gShownAdjustPage) page->ShowServiceValues();
    }

    static void OnAdjustmentClosed() {
        KillUiTimer(kEtalonnageTimer);
        // The adjustment window leaves the stack before a message opens, so the message does not
        // come to stand on top of it.
        PopPopup();
        PostUiAction(CalibrationRefreshAction);
        if (Page_Ajustage* page = gShownAdjustPage) page->RefreshAfterRun();
        if (gCalibrationMissing == 1) {
            char board[110];
            std::snprintf(board, sizeof board, "\n%s %s", Tr(kTxtSvCarte), "Z1 A1 A2");
            char text[400];
            // Each part is cut to 100 characters, so the text takes at most 200 and fits its
            // buffer however long a translation is.
            std::snprintf(text, sizeof text, "%.100s%.100s", Tr(kTxtSvEtalonnageIncomplet), board);
            ShowErrorMessage(text);
        } else {
            // Set before the message is opened, since it is a global and not an argument of the
            // call.
            gInfoHasButton = 1;
            ShowInfoMessage(Tr(kTxtSvAjustageEffectue));
        }
    }

    HRESULT OnButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Cases count from child 7: children 11 and 12, the buttons that switch tables, arrive as
        // 4 and 5, and child 17, which starts the adjustment, as 10.
        switch (IndexInParent(sender) - kFirstButton) {
        case 0:
        case 1:
            // The window is the same for both buttons; the mode, set before it opens, tells it
            // which one was pressed.
            gReglageMode = IndexInParent(sender) == kFirstButton ? 0 : 1;
            OpenWindow(kReglageWindow);
            break;
        // The unit is written as two strings because C is a hexadecimal digit and would otherwise
        // be read as part of the escape.
        case 2: OpenKeypad(gReferenceTemperature, 18, 25, 0, "\xB0" "C", &Page_Ajustage::OnColdJunctionEntered); break;
        case 3: OpenKeypad(gNumSoudure, 0, 10000, 1, "", &Page_Ajustage::OnModuleNumberEntered); break;
        case 4:
            gAdjustMode = kKindColdJunction;
            ShowAdjustTable();
            break;
        case 5:
            gAdjustMode = kKindResistance;
            ShowAdjustTable();
            break;
        case 10: OpenWindowWithCompletion(kEtalonnageWindow, [] { OnAdjustmentClosed(); }); break;
        case 11: {
            // The diagnostics text prints the stored temperatures, so they are read afresh first.
            ReadSocTemperature();
            char text[kInfoTextLength];
            FormatDiagnosticsText(text, sizeof text);
            gInfoHasButton = 1;
            ShowInfoMessage(text);
            break;
        }
        case 12: ShowPage(kHomePage); break;
        case 15: ResetUsageCounters(); break;
        default: break;
        }
        return S_OK;
    }

    HRESULT OnRangeButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The child's place, 13 or 14, tells the step function which way to go. The texts are then
        // redrawn, and with them the calibrator duration and the table's highlight.
        gAdjustSelection = static_cast<uint8_t>(StepAdjustRange(gAdjustSelection, IndexInParent(sender)));
        ShowRangeTexts();
        return S_OK;
    }

    HRESULT OnChannelButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Here too the direction comes from the place of the button, 20 or 21.
        gAdjustChannel = static_cast<uint8_t>(StepAdjustChannel(gAdjustChannel, IndexInParent(sender)));
        ShowChannelNumber();
        return S_OK;
    }

    HRESULT OnChannelInUse(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The box's place in its grid is used as the channel index, so moving it in the markup
        // would switch another channel.
        const int channel = IndexInParent(sender);
        RunLockedChannelOp(&gSetup.RecordedChannels, channel, Ticked(sender) ? 1 : 0);
        // The bit is changed at once, while the commit of the set-up is left to the action queue
        // and so does not run inside the click.
        PostUiActionOnce(CommitSetupRecord);
        ShowChannelMode();
        ShowCalibrationTable();
        return S_OK;
    }

    HRESULT OnChannelRadio(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        gAdjustChannel = 0;
        ShowChannelMode();
        ShowCalibrationTable();
        return S_OK;
    }

    HRESULT OnResistanceRadio(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // An index outside the eight references leaves the selection as it was; it later picks out
        // one of eight stored words.
        if (index >= 0 && index < kReferences) gAdjustSelection = static_cast<uint8_t>(index);
        ShowChannelMode();
        ShowResistanceTable();
        return S_OK;
    }

    XRPtr<IXRGrid> grdAjust;
    XRPtr<IXRRadioButton> rbtgrdAjust_0, rbtgrdAjust_1, rbtgrdAjust_2, rbtgrdAjust_3, rbtgrdAjust_4, rbtgrdAjust_5;
    XRPtr<IXRCheckBox> chkgrdAjust_6;
    XRPtr<IXRButton> btngrdAjust_7, btngrdAjust_8, btngrdAjust_9, btngrdAjust_10, btngrdAjust_11, btngrdAjust_12;
    XRPtr<IXRRepeatButton> rbtngrdAjust_13, rbtngrdAjust_14;
    XRPtr<IXRButton> btngrdAjust_17, btngrdAjust_18, btngrdAjust_19;
    XRPtr<IXRRepeatButton> rbtngrdAjust_20, rbtngrdAjust_21;
    XRPtr<IXRButton> btngrdAjust_22;
    XRPtr<IXRGrid> grdVoiesA;
    XRPtr<IXRCheckBox> chkgrdVoiesA_0;
    XRPtr<IXRRadioButton> rbtgrdVoiesA_4;
    XRPtr<IXRGrid> grdVoiesPt;
    // The index is the reference number used throughout: the same one picks the radio in
    // grdVoiesPt and the stored reference word.
    XRPtr<IXRRadioButton> resistanceRadios_[kReferences];
};

}  // namespace

// Each sensor is stored only when its own reading succeeds, so a failed one keeps its last
// temperature and cannot take over the other's.
void ReadSocTemperature() {
    int32_t celsius = 0;
    if (BoardReadSocTemperature(kBoardSocCpuSensor, &celsius)) gCpuTemperature = celsius;
    if (BoardReadSocTemperature(kBoardSocSystemSensor, &celsius)) gSysTemperature = celsius;
}

// Leaves an empty text when the lock is not had, and does nothing for a null or zero-sized buffer.
void FormatDiagnosticsText(char* out, size_t size) {
    if (!out || size == 0) return;
    out[0] = '\0';
    // The main loop measures the modules and the tick counts the time, both
    // under the data lock: the text is made from them under it.
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return;
    char duration[48];
    // The counter is in seconds and the formatter takes microseconds: one hour, 3600 s, is passed
    // as 3.6e9.
    FormatTimeMicroseconds(duration, sizeof duration, static_cast<float>(gUsageCounters.poweredOnSeconds) * 1e6f);
    int used = std::snprintf(out, size, "%s : %d\n%s %s\nCPU =: %d\xB0" "C   SYS =: %d\xB0" "C\n", Tr(kTxtNumeroDeSerie),
                             gAppConfig.serialNumber, Tr(kTxtSvTempsFonctionnement), duration, gCpuTemperature,
                             gSysTemperature);
    // The formatting call returns the length it wanted, not what it wrote, so used can pass size.
    // With size 100, 90 characters used and a line of 30, used becomes 120 and the loop ends
    // before the next pointer and remaining size go wrong.
    for (int i = 0; i < gModuleCount && i < kModuleSlots && used > 0 && static_cast<size_t>(used) < size; ++i) {
        const double filtered = gModuleTemperature[i];
        // The stored offset is in hundredths of a degree: 23.40 with an offset of -35 gives 23.05.
        const double adjusted = filtered + gModuleRecords[i].coldJunctionOffset / 100.0;
        used += std::snprintf(out + used, size - used, "T%d = filtre:%3.1f\xB0" "C  Etal:%3.1f\xB0" "C\n", i + 1,
                              filtered, adjusted);
    }
}

constexpr uint32_t kResetRefusedBusy = 0xFFFFFFFFu;

// Returns 0 when both saves return 0. If both fail, the result of the configuration save is the
// one returned, though the counters were saved first; kResetRefusedBusy means nothing was touched.
uint32_t ResetUsageCounters() {
    uint32_t counters = 0;
    {
        // The hardware tick counts these every second, under the data lock:
        // the zeroed counters are copied for the file under it too.
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        // A lock that stays busy resets and writes nothing.
        if (!hold.held()) return kResetRefusedBusy;
        gUsageCounters.poweredOnSeconds = 0;
        gUsageCounters.highSupplySeconds = 0;
        gUsageCounters.fileAcquisitionSeconds = 0;
        counters = SaveUsageCounters();
    }
    // Runs once the lock is released, and whatever the counters' save returned.
    const uint32_t config = SaveAppConfig();
    return config != 0 ? config : counters;
}

// Gives null when memory runs out, so the caller must test the result.
CustomUserControl* MakePageAjustage(const UserControlClass& type) { return new (std::nothrow) Page_Ajustage(type); }
