/*
 * Fills and runs a pop-up window that shows the traced channels, the points a channel holds, the
 * paper settings and the title, and that starts the paper trace. Loading binds the elements, hooks
 * the handlers, publishes the window in gShownTraceMemoire and fills it once. A radio choice goes
 * straight into gSetup and a commit is queued, whereas a title comes back later from the keypad
 * through a static callback that finds the window by that pointer. Texts drawn from set-up or run
 * data are written under gDataMutex and stay as they were when the lock is not had in time.
 */
#include "ui/chart/dialogs/wnd_trace_memoire.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "acquisition/acquisition_states.h"
#include "core/channel_set.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "display/channel_texts.h"
#include "display/chart_recorder.h"
#include "display/ft_page_state.h"
#include "platform/os/os_sync.h"
#include "core/instrument_locks.h"
#include "storage/record_reader.h"
#include "storage/recording_status.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/chart/dialogs/paper_fields.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/recording/recording_texts.h"

namespace {

constexpr int kFunctionFirst = 204;

}  // namespace

// The division drops the remainder: 1000 samples over 3 channels appear as the size text of 333.
void FormatPointsPerChannel(char* text, size_t size, uint64_t samples, uint8_t channels) {
    // Before any run was set up there is no channel to divide by.
    if (channels == 0) {
        std::snprintf(text, size, "- %s", Tr(kTxtPointsParVoie));
        return;
    }
    char count[32];
    FormatFileSize(count, sizeof count, samples / channels);
    std::snprintf(text, size, "%s %s", count, Tr(kTxtPointsParVoie));
}

namespace {

class Wnd_TraceMemoire;
// The destructor clears this only while it still points at the window going away, so the entry of
// a window loaded later survives the end of an earlier one.
Wnd_TraceMemoire* gShownTraceMemoire = nullptr;

class Wnd_TraceMemoire : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_TraceMemoire() override {
        // A window removed without its exit button is open no more.
        if (gShownTraceMemoire == this) gShownTraceMemoire = nullptr;
        gTraceMemoireOpen = 0;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements(
            "grdTraceMemoire", &grid_, "grdEtiquetteTrace", &captions_[0], "btngrdTraceMemoire_4", &buttons_[0],
            "grdEtiquetteReticule", &captions_[1], "rbtgrdTraceMemoire_7", &radios_[0], "rbtgrdTraceMemoire_8",
            &radios_[1], "rbtgrdTraceMemoire_9", &radios_[2], "rbtgrdTraceMemoire_10", &radios_[3],
            "rbtgrdTraceMemoire_11", &radios_[4], "rbtgrdTraceMemoire_12", &radios_[5], "grdEtiquetteNomTrace",
            &captions_[2], "btngrdTraceMemoire_16", &buttons_[1], "grdEtiquetteBorne", &captions_[3],
            "rbtgrdTraceMemoire_19", &radios_[6], "rbtgrdTraceMemoire_20", &radios_[7], "btngrdTraceMemoire_21",
            &buttons_[2]);
        // The null tests let the window work with the elements it has; the binding result is still
        // returned at the end.
        for (auto& button : buttons_)
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_TraceMemoire::OnButton));
        for (auto& radio : radios_)
            if (radio) radio->AddClickEventHandler(CreateDelegate(this, &Wnd_TraceMemoire::OnRadio));
        gShownTraceMemoire = this;
        Show();
        return hr;
    }

    void Show() {
        gTraceMemoireOpen = 1;
        SetChildText(captions_[0], 1, Tr(kTxtPdTrace), nullptr);
        SetChildText(captions_[1], 1, Tr(kTxtPdReticule), nullptr);
        SetChildText(captions_[2], 1, Tr(kTxtPdNomDuTrace), nullptr);
        SetChildText(captions_[3], 1, Tr(kTxtPdBorne), nullptr);
        SetChildText(grid_, 4, Tr(kTxtPdLancerTrace), nullptr);
        // The order here is the order of children 7 to 12: four grid patterns, then the two line
        // options that OnRadio stores as 0 and 1.
        const char* gridTexts[6] = {TrVariant(kTxtPdSansAvec, 0), Tr(kTxtPdCinqMm),         Tr(kTxtPdDixMm),
                                    Tr(kTxtPdDivisionEntiere),     TrVariant(kTxtPdFinLarge, 0), TrVariant(kTxtPdFinLarge, 1)};
        for (int i = 0; i < 6; ++i) SetChildText(grid_, 7 + i, gridTexts[i], nullptr);
        SetChildText(grid_, 19, TrVariant(kTxtPdSansAvec, 0), nullptr);
        SetChildText(grid_, 20, TrVariant(kTxtPdSansAvec, 1), nullptr);
        // Only what follows needs the lock. Without it the fixed captions above are already in
        // place, and the channel list, points, title and radio marks are left alone.
        OsMutexLock data(gDataMutex, kDataMutexWaitMs);
        if (!data.held()) return;
        char list[100];
        FormatLogicChannelList(list, sizeof list);
        SetChildText(grid_, 2, list, nullptr);
        char points[64];
        FormatPointsPerChannel(points, sizeof points, gStoredSampleCount, gRunChannelCount);
        SetChildText(grid_, 3, points, nullptr);
        ShowGridChoice();
        ShowTraceTitle();
        // A zero setting checks child 19, any other value child 20.
        SetChildChecked(grid_, 19 + (gSetup.AnnotateBoundary != 0 ? 1 : 0), 1);
    }

    void ShowGridChoice() { ShowPaperGridChoice(grid_, 7, 11); }

    void ShowTraceTitle() { ShowPaperTitle(grid_, 15); }

    // The child's place in the grid gives the value to store: child 9 sets GridPattern to 9 - 7 =
    // 2, child 12 sets GridOption to 1. Moving a radio button in the layout therefore changes what
    // it stores.
    HRESULT OnRadio(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index >= 7 && index <= 10) SetLockedByte(&gSetup.GridPattern, index - 7);
        if (index == 11 || index == 12) SetLockedByte(&gSetup.GridOption, index - 11);
        if (index == 19 || index == 20) SetLockedByte(&gSetup.AnnotateBoundary, index - 19);
        // Queued after the byte is stored, so that the commit finds the new choice.
        PostUiAction(CommitSetupRecord);
        OsMutexLock data(gDataMutex, kDataMutexWaitMs);
        if (data.held()) ShowGridChoice();
        return S_OK;
    }

    HRESULT OnButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        switch (IndexInParent(sender)) {
        case 4: PostUiAction(StartChartRecording); break;
        case 16: OpenPaperTitleKeypad(&OnTitleEntered); break;
        case 21:
            gTraceMemoireOpen = 0;
            ClosePopup(1);
            break;
        default: break;
        }
        return S_OK;
    }

    // Static because the keypad takes a plain function. The title is stored even if the window has
    // gone in the meantime; only the redraw needs the window.
    static void OnTitleEntered() {
        if (!StorePaperTitle()) return;
        if (!gShownTraceMemoire) return;
        OsMutexLock data(gDataMutex, kDataMutexWaitMs);
        if (data.held()) gShownTraceMemoire->ShowTraceTitle();
    }

    XRPtr<IXRGrid> grid_;
    XRPtr<IXRGrid> captions_[4];
    XRPtr<IXRButton> buttons_[3];
    XRPtr<IXRRadioButton> radios_[8];
};

}  // namespace

CustomUserControl* MakeWndTraceMemoire(const UserControlClass& type) {
    // A failed allocation gives the caller null instead of an exception.
    return new (std::nothrow) Wnd_TraceMemoire(type);
}
