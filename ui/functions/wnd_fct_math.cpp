/*
 * Shows the nineteen measurement kinds as radio buttons and stores the touched one in the
 * calculation row named by gMathFunctionRow. The opener sets that row first; loading then fills
 * the labels, repairs a stored kind that no button stands for, and checks the matching button. A
 * touch writes the setup and queues CommitSetupRecord at once, so closing the window has nothing
 * left to save.
 */
#include "ui/functions/wnd_fct_math.h"

#include <cstdio>
#include <new>

#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"

int32_t gMathFunctionRow = 0;

namespace {

constexpr int kKindButtons = 20;
constexpr int kHiddenButton = 19;
constexpr uint32_t kReadWaitMs = 200;

// Falls back to row 0 for a row outside 0 to 4, so the pointer stays on one of the five
// calculations. Reading through it needs gDataMutex, as in Refresh.
uint8_t* EditedKind() {
    const int row = gMathFunctionRow >= 0 && gMathFunctionRow < 5 ? gMathFunctionRow : 0;
    return &gSetup.ReadoutRows[row].MeasurementKind;
}

class Wnd_FctMath : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = BindElements("grdFctMath", &grdFctMath, "btngrdFctMath_20", &btngrdFctMath_20);
        char name[32];
        for (int i = 0; i < kKindButtons; ++i) {
            std::snprintf(name, sizeof name, "rbtgrdFctMath_%d", i);
            if (FAILED(FindElement(name, &kinds[i]))) hr = E_FAIL;
            if (kinds[i]) kinds[i]->AddClickEventHandler(CreateDelegate(this, &Wnd_FctMath::OnFunctionClick));
        }
        if (grdFctMath) grdFctMath->AddLoadedEventHandler(CreateDelegate(this, &Wnd_FctMath::OnRootLoaded));
        if (btngrdFctMath_20) btngrdFctMath_20->AddClickEventHandler(CloseOnExitClick);
        return hr;
    }

private:
    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        for (int i = 0; i < kMeasurementKinds; ++i) SetChildText(grdFctMath, i, TrVariant(kTxtFtKindLabels, i), nullptr);
        // The markup has one radio button more than there are kinds. Index 19 has no kind, so it
        // is hidden here, and OnFunctionClick ignores it as well.
        SetChildVisible(grdFctMath, kHiddenButton, 0);
        Refresh();
        return S_OK;
    }

    void Refresh() {
        uint8_t kind = 0;
        {
            OsMutexLock hold(gDataMutex, kReadWaitMs);
            if (!hold.held()) return;
            kind = *EditedKind();
        }
        const uint8_t repaired = RepairedMeasurementKind(kind);
        // A stored 19 is written back as 0 before button 0 is checked, so setup and screen agree.
        // The mutex was already released at the end of the block above.
        if (repaired != kind) SetLockedByte(EditedKind(), repaired);
        SetChildChecked(grdFctMath, repaired, 1);
        PostUiActionOnce(CommitSetupRecord);
    }

    HRESULT OnFunctionClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index < 0 || index >= kMeasurementKinds) return S_OK;
        SetLockedByte(EditedKind(), index);
        PostUiActionOnce(CommitSetupRecord);
        return S_OK;
    }

    XRPtr<IXRGrid> grdFctMath;
    XRPtr<IXRRadioButton> kinds[kKindButtons];
    XRPtr<IXRButton> btngrdFctMath_20;
};

}  // namespace

// The markup's bound is its 21 children, which let kinds 19 and 20 through
// with no radio button checked: every kind past the last shown one is 0.
uint8_t RepairedMeasurementKind(uint8_t kind) { return kind < kMeasurementKinds ? kind : 0; }

CustomUserControl* MakeWndFctMath(const UserControlClass& type) { return new (std::nothrow) Wnd_FctMath(type); }
