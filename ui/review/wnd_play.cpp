/*
 * Asks whether the chosen recording is to be loaded for review, then carries out the answer.
 * OnLoaded copies the path under the data lock and builds the question from that copy. A yes
 * clears the old review source, closes the pop-ups, loads the recording and redraws the chart
 * page, in that order, and each locked step takes the data lock for itself. A no sets
 * gReviewHalted and closes two windows. The set-up choice travels from the check box through
 * withSetup to OpenFileOption, which is set just for the length of the load.
 */
#include "ui/review/wnd_play.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/saved_state.h"
#include "core/text_lookup.h"
#include "display/ft_page_state.h"
#include "display/trace_column.h"
#include "platform/os/os_sync.h"
#include "core/instrument_locks.h"
#include "core/file_layer.h"
#include "storage/record_reader.h"
#include "texts/text_tables.h"
#include "ui/chart/ft/ft_window_words.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_home.h"
#include "ui/shell/popup_stack.h"
#include "ui/files/file_paths.h"

namespace {

// Places of the children in grdPlay. SetChildText and IndexInParent work by these numbers, so a
// new order in the markup must be followed here.
enum Child { kQuestion = 0, kLoadSetup = 1, kLoad = 2, kDecline = 3 };

class Wnd_Play : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdPlay", &grdPlay, "chkgrdPlay_1", &chkgrdPlay_1, "btngrdPlay_2",
                                        &btngrdPlay_2, "btngrdPlay_3", &btngrdPlay_3);
        if (grdPlay) grdPlay->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Play::OnRootLoaded));
        if (chkgrdPlay_1) chkgrdPlay_1->AddClickEventHandler(CreateDelegate(this, &Wnd_Play::OnLoadConfigClick));
        for (IXRButton* button : {btngrdPlay_2.Get(), btngrdPlay_3.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Play::OnAnswerClick));
        char question[kPlayQuestionLength + 1];
        char path[kCurrentFilePathSize] = {};
        {
            // One byte less than the array is copied, so the zero it was filled with still ends
            // the path. If the lock is not had, the path stays empty and the load button is
            // disabled below.
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (hold.held()) std::memcpy(path, gCurrentFilePath, sizeof path - 1);
        }
        FormatPlayQuestion(path, question, sizeof question);
        SetChildText(grdPlay, kQuestion, question, nullptr);
        // Opened with no recording chosen there is nothing to load.
        if (btngrdPlay_2 && ExtractFileName(path).empty()) btngrdPlay_2->SetIsEnabled(false);
        char caption[kPlayQuestionLength + 1];
        std::snprintf(caption, sizeof caption, "%s %s ?", Tr(kTxtRvCharger), Tr(kTxtRvConfiguration));
        SetChildText(grdPlay, kLoadSetup, caption, nullptr);
        // Taken from the box as it first stands, so an answer given without touching it still
        // matches what the user sees.
        withSetup = Ticked();
        return hr;
    }

private:
    uint8_t Ticked() const {
        bool ticked = false;
        if (chkgrdPlay_1) chkgrdPlay_1->GetIsChecked(&ticked);
        return ticked ? 1 : 0;
    }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        return !sender || !args ? E_INVALIDARG : S_OK;
    }

    HRESULT OnLoadConfigClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        withSetup = Ticked();
        return S_OK;
    }

    HRESULT OnAnswerClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Closing the pop-ups may drop the last other reference to this window while its handler
        // still runs.
        const XRPtr<IXRCustomUserControl> keep(this);
        const int index = IndexInParent(sender);
        if (index == kLoad) {
            const uint8_t setup = withSetup;
            {
                // This scope ends before the pop-ups close and before LoadPlaybackRecording takes
                // the same lock itself.
                OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
                if (hold.held()) ClearReviewSource();
            }
            CloseAllPopups();
            LoadPlaybackRecording(setup);
            RefreshChartPage();
            std::memset(gChannelZoomSaved, 0, sizeof gChannelZoomSaved);
            // Nothing is left to close: the two closes find an empty stack.
            ClosePopup(0);
            ClosePopup(0);
            ShowChartPage();
            return S_OK;
        }
        if (index == kDecline) gReviewHalted = 1;
        // This window and the file window beneath it go, without a word
        // to the file window's opener.
        ClosePopup(0);
        ClosePopup(0);
        return S_OK;
    }

    // The chart page's steps after a load: the time axis, then, when the
    // page is live, its status bar, chart, value panel and review buttons.
    static void RefreshChartPage() {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (!hold.held()) return;
        UpdateTimeAxisScale();
        Page_Ft* page = LiveFtPage();
        if (!page) return;
        StatusUpdateForPage(page->Get<IXRUIElement>(kFt_usrStatusFt).Get());
        RequestChartRefresh();
        page->UpdateValueScales(-1);
        page->RefreshReviewButtons();
    }

    XRPtr<IXRGrid> grdPlay;
    XRPtr<IXRCheckBox> chkgrdPlay_1;
    XRPtr<IXRButton> btngrdPlay_2, btngrdPlay_3;
    uint8_t withSetup = 0;
};

}  // namespace

void FormatPlayQuestion(const char* path, char* out, int size) {
    // 49 characters of the name at most, as the window's line holds.
    const std::string name = ExtractFileName(path ? path : "").substr(0, 49);
    char text[200];
    if (name.empty())
        std::snprintf(text, sizeof text, "%s %s :\n%s", Tr(kTxtRvCharger), Tr(kTxtRvFichier), Tr(kTxtFmPasDeFichier));
    else
        std::snprintf(text, sizeof text, "%s %s :\n%s ?", Tr(kTxtRvCharger), Tr(kTxtRvFichier), name.c_str());
    // The smaller of the buffer and the 49 characters wins. With "Charger fichier :" and its line
    // break taking 18, a 29-character name still keeps its " ?", while a 40-character one is cut
    // to 31.
    const int limit = size - 1 < kPlayQuestionLength ? size - 1 : kPlayQuestionLength;
    std::snprintf(out, static_cast<size_t>(limit) + 1, "%s", text);
}

// Without the lock nothing is changed and nothing is loaded. An earlier refusal is undone first,
// by clearing gReviewHalted.
void LoadPlaybackRecording(uint8_t withSetup) {
    // The review file and state are the main loop's, which works under
    // this lock.
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return;
    gReviewHalted = 0;
    // LoadRecordingForReview takes no argument, so the choice reaches it through the saved state;
    // it is put back to 0 before the lock is released.
    gSavedState.OpenFileOption = withSetup;
    gRecordingStatus = 0;
    LoadRecordingForReview();
    gSavedState.OpenFileOption = 0;
}

CustomUserControl* MakeWndPlay(const UserControlClass& type) { return new (std::nothrow) Wnd_Play(type); }
