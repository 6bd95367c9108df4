/*
 * One window class serves four radio-button lists, each described by a constant RadioFamily record
 * with its element names, captions and the setting it edits. Loading hooks the clicks; the
 * captions and the mark on the present choice follow when the grid raises its loaded event. A
 * click turns the button's place in the grid into a code by adding the family's base, stores it
 * and queues a commit. The family with a null code pointer works on gSavedState.BargraphOption
 * instead and queues no commit.
 */
#include "ui/chart/dialogs/wnd_radio_choices.h"

#include <cstdio>
#include <new>

#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr int kTextIntervalCount = 12;
constexpr size_t kCaptionLength = 100;

// One member of the family: its elements, the setup code it edits and how
// its captions read.
struct RadioFamily {
    const char* grid;
    const char* radioFormat;  // the radio buttons' names, numbered from firstRadio
    int firstRadio;
    int radios;
    const char* exit;
    uint32_t* code;  // null: the bargraph option of the saved state
    int32_t base;
    bool closesOnChoice;
    // Receives the button's place counted from 0, not the code; a caption function that needs the
    // code adds the base itself.
    void (*caption)(int index, char* out, size_t size);
};

void TimeBaseCaption(int index, char* out, size_t size) {
    std::snprintf(out, size, "%s", TimeBaseText(index + kTimeBaseFirstCode));
}
// Two lines per button, taken from the same position of two text lists, which must therefore stay
// in step.
void PaperSpeedCaption(int index, char* out, size_t size) {
    std::snprintf(out, size, "%s\n%s", TrVariant(kTxtCdlgPaperSpeeds, index), TrVariant(kTxtCdlgTimePerCm, index));
}
void TextIntervalRadioCaption(int index, char* out, size_t size) {
    std::snprintf(out, size, "%s", TextIntervalCaption(index + kTextIntervalFirstCode));
}
void OptionCaption(int index, char* out, size_t size) {
    std::snprintf(out, size, "%s", Tr(index == 0 ? kTxtCdlgBargraphMaxRight : kTxtCdlgBargraphMaxLeft));
}

// The names start at 8, but codes come from the place in the grid, counted from 0: the first
// button stores 25 and the fourteenth 38.
const RadioFamily kTimeBase{"grdVitesseReticule", "rbtgrdVitesseReticule_%d", 8, 14, "btngrdVitesseReticule_22",
                            &gSetup.DisplayTimeBaseIndex, kTimeBaseFirstCode, true, TimeBaseCaption};
const RadioFamily kPaperSpeed{"grdVitessePapier", "rbtgrdVitessePapier_%d", 0, 11, "btngrdVitessePapier_11",
                              &gSetup.SamplingPeriodIndex, kPaperSpeedFirstCode, false, PaperSpeedCaption};
// Twelve buttons, codes 28 to 39, the range TextIntervalCaption accepts.
const RadioFamily kTextInterval{"grdVitesseTexte", "rbtgrdVitesseTexte_%d", 0, 12, "btngrdVitesseTexte_11",
                                &gSetup.SpeedIndex, kTextIntervalFirstCode, false, TextIntervalRadioCaption};
const RadioFamily kOption{"grdOption", "rbtgrdOption_%d", 0, 2, "btnOptionExit", nullptr, 0, false, OptionCaption};

// Must not be less than the longest family, the time base with 14; the loading loop stops here, so
// further buttons would get no click handler.
constexpr int kMostRadios = 14;

class RadioChoiceWindow : public CustomUserControl {
public:
    // The family is kept by reference and must outlive the window, as the file's constants do.
    RadioChoiceWindow(const UserControlClass& type, const RadioFamily& family) : CustomUserControl(type), family_(family) {}

    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = FindElement(family_.grid, &grid_);
        char name[48];
        for (int i = 0; i < family_.radios && i < kMostRadios; ++i) {
            std::snprintf(name, sizeof name, family_.radioFormat, family_.firstRadio + i);
            if (FAILED(FindElement(name, &radios_[i]))) hr = E_FAIL;
            if (radios_[i]) radios_[i]->AddClickEventHandler(CreateDelegate(this, &RadioChoiceWindow::OnChoice));
        }
        if (FAILED(FindElement(family_.exit, &exit_))) hr = E_FAIL;
        if (exit_) exit_->AddClickEventHandler(CreateDelegate(this, &RadioChoiceWindow::OnExit));
        if (grid_) grid_->AddLoadedEventHandler(CreateDelegate(this, &RadioChoiceWindow::OnGridLoaded));
        return hr;
    }

private:
    HRESULT OnGridLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        int children = 0;
        GetChildCount(grid_, &children);
        char caption[kCaptionLength];
        // The exit button is the grid's last child and must keep its own caption, so the loop
        // stops one short: 15 children give captions 0 to 13.
        for (int i = 0; i + 1 < children; ++i) {
            family_.caption(i, caption, sizeof caption);
            SetChildText(grid_, i, caption, nullptr);
        }
        if (!family_.code) {
            SetChildChecked(grid_, gSavedState.BargraphOption != 0 ? 1 : 0, 1);
            return S_OK;
        }
        // Wide and signed, so that a code below the base gives a negative difference instead of
        // wrapping round as uint32_t would.
        int64_t code = 0;
        {
            // Held just long enough to copy the code. Without the lock the captions stand but no
            // button is marked.
            OsMutexLock data(gDataMutex, kDataMutexWaitMs);
            if (!data.held()) return S_OK;
            code = *family_.code;
        }
        // A code at or past the exit button's place is no choice of the
        // list: the list's first code replaces it.
        if (code - family_.base >= children) {
            code = family_.base;
            // The setter takes a signed pointer; the signed and unsigned forms of one integer type
            // may share storage, so the cast is allowed.
            SetLockedInt(reinterpret_cast<int32_t*>(family_.code), family_.base);
            PostFtActionOnce(CommitSetupRecord);
        }
        const int64_t index = code - family_.base;
        // A time-base code of 3 gives index -22: no button is marked and the stored code stays.
        if (index >= 0 && index + 1 < children) SetChildChecked(grid_, static_cast<int>(index), 1);
        return S_OK;
    }

    HRESULT OnChoice(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index < 0) return S_OK;
        if (!family_.code) {
            // Returns before closesOnChoice is looked at, so that flag has no effect on this
            // family.
            SetLockedByte(&gSavedState.BargraphOption, index);
            return S_OK;
        }
        // The third paper-speed button, at place 2, stores 7.
        SetLockedInt(reinterpret_cast<int32_t*>(family_.code), index + family_.base);
        PostFtActionOnce(CommitSetupRecord);
        if (family_.closesOnChoice) ClosePopup(1);
        return S_OK;
    }

    HRESULT OnExit(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(1);
        return S_OK;
    }

    const RadioFamily& family_;
    XRPtr<IXRGrid> grid_;
    XRPtr<IXRRadioButton> radios_[kMostRadios];
    XRPtr<IXRButton> exit_;
};

}  // namespace

const char* TextIntervalCaption(int32_t code) {
    const int32_t index = code - kTextIntervalFirstCode;
    // The bounds are tested before the list is indexed. Codes 27 and 40 give an empty string
    // rather than null, which the caption function can print with %s.
    return index >= 0 && index < kTextIntervalCount ? TrVariant(kTxtCdlgTextIntervals, index) : "";
}

// Like the other makers here, returns null when memory runs out, since the allocation does not
// throw.
CustomUserControl* MakeWndVitesseReticule(const UserControlClass& type) {
    return new (std::nothrow) RadioChoiceWindow(type, kTimeBase);
}
CustomUserControl* MakeWndVitessePapier(const UserControlClass& type) {
    return new (std::nothrow) RadioChoiceWindow(type, kPaperSpeed);
}
CustomUserControl* MakeWndVitesseTexte(const UserControlClass& type) {
    return new (std::nothrow) RadioChoiceWindow(type, kTextInterval);
}
CustomUserControl* MakeWndOption(const UserControlClass& type) { return new (std::nothrow) RadioChoiceWindow(type, kOption); }
