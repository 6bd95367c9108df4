/*
 * Lets the user choose a memory block to review, open a recorded file or write the reviewed data
 * to a file. The window's handlers only collect choices; the work is posted as actions, which are
 * the functions near the end. Writing is a chain: the file window, a timer that waits for it to
 * close, the building of gExportPath, then either the export or a question about replacing an
 * existing file. gExportPath carries the choice to the actions, so it must be complete before one
 * is posted.
 */
#include "ui/review/wnd_bloc_fichier.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "acquisition/acq_memory.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/run_programming.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/string_utils.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "display/ft_page_state.h"
#include "storage/trace_export.h"
#include "core/reject_if_running.h"
#include "platform/os/os_sync.h"
#include "core/file_layer.h"
#include "storage/recording_status.h"
#include "texts/text_tables.h"
#include "ui/files/wnd_fichier.h"
#include "ui/review/wnd_play.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/dialog_answers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"

// Counts from 1 and is global, so the chosen number is kept when the window is closed and opened
// again.
SharedWord<uint8_t> gReviewBlockNumber = 1;

namespace {

constexpr int32_t kFileWindow = 11;
constexpr int32_t kBlockFileWindow = 39;  // this window
constexpr int32_t kAttentionWindow = 7;
constexpr uint8_t kDiskErrorStatus = 3;
// These are the positions of the children in the panel. Clicks are told apart by IndexInParent, so
// the list and the panel's layout must change together.
enum Child { kReadBlock = 0, kBlockText = 1, kBlockDown = 2, kBlockUp = 3, kReadFile = 4, kWriteFile = 5, kExit = 6 };

// The export's path, chosen on the user-interface thread and taken by the
// main loop's action, both under the data lock.
char gExportPath[kCurrentFilePathSize] = {};

class Wnd_BlocFichier : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements(
            "grdBlocFichier", &grdBlocFichier, "btngrdBlocFichier_0", &buttons[0], "btngrdBlocFichier_4",
            &buttons[1], "btngrdBlocFichier_5", &buttons[2], "btngrdBlocFichier_6", &buttons[3],
            "rbtngrdBlocFichier_2", &steps[0], "rbtngrdBlocFichier_3", &steps[1]);
        for (auto& button : buttons)
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_BlocFichier::OnButtonClick));
        for (auto& step : steps)
            if (step) step->AddClickEventHandler(CreateDelegate(this, &Wnd_BlocFichier::OnBlockNumberClick));
        // Runs even when an element was not found; the failure is only reported through hr.
        SetUp();
        return hr;
    }

private:
    void SetUp() {
        SetChildText(grdBlocFichier, kReadBlock, Tr(kTxtRvLireBloc), nullptr);
        SetChildText(grdBlocFichier, kReadFile, Tr(kTxtRvLireFichier), nullptr);
        SetChildText(grdBlocFichier, kWriteFile, Tr(kTxtRvEcrireDonnees), nullptr);
        RefreshBlockNumber();
        // These defaults stand if the lock is not obtained in time: the block controls and the
        // write button are then hidden, and reading a file is still offered.
        int32_t mark = 0;
        uint8_t source = 0;
        {
            // The two words are copied together under the lock, which is released before the
            // elements are touched.
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (hold.held()) {
                mark = gStoredAcquisitionMark;
                source = gReadSource;
            }
        }
        // Writing needs a stored acquisition or read source 2, while the block controls need the
        // acquisition. With mark 0 and source 2, only the block controls are hidden.
        SetChildVisible(grdBlocFichier, kWriteFile, mark != 0 || source == 2 ? 1 : 0);
        for (int child = kReadBlock; child <= kBlockUp; ++child) SetChildVisible(grdBlocFichier, child, mark != 0 ? 1 : 0);
        SetChildVisible(grdBlocFichier, kReadFile, 1);
    }

    void RefreshBlockNumber() {
        char text[100];
        // The explicit load is needed because a variadic call does not convert the wrapper to its
        // value.
        std::snprintf(text, sizeof text, "%s %d", Tr(kTxtRvNumeroDeBloc), gReviewBlockNumber.load());
        SetChildText(grdBlocFichier, kBlockText, text, nullptr);
    }

    // Changes only the number shown; the block itself is selected by the read button.
    HRESULT OnBlockNumberClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        uint8_t last = 0;
        {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (hold.held()) last = gLastBlockIndex;
        }
        const uint8_t number = gReviewBlockNumber;
        const int index = IndexInParent(sender);
        if (index == kBlockDown && number > 1) gReviewBlockNumber = static_cast<uint8_t>(number - 1);
        // gLastBlockIndex counts from 0 and the number from 1: with a last index of 3, number 3
        // can still go up to 4, and 4 stays. If the lock is not obtained the last index counts as
        // 0, so the number cannot rise from 1.
        if (index == kBlockUp && number <= last) gReviewBlockNumber = static_cast<uint8_t>(number + 1);
        RefreshBlockNumber();
        return S_OK;
    }

    HRESULT OnButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        switch (IndexInParent(sender)) {
        case kReadBlock: PostUiAction(SelectReviewBlockAction); break;
        case kReadFile:
            gFileManagerOpenMode = 1;
            SetLockedByte(&gSavedState.ActiveUse, kDataFileUse);
            OpenDialogForAnswer(kFileWindow, &Wnd_BlocFichier::OnReadFileClosed);
            break;
        case kWriteFile:
            gFileManagerOpenMode = 0;
            // Cleared before the window opens, so an earlier press of its exit button is not taken
            // for this answer in ContinueWrite.
            gFileManagerExitPressed = 0;
            SetLockedByte(&gSavedState.ActiveUse, kDataFileUse);
            OpenDialogForAnswer(kFileWindow, &Wnd_BlocFichier::OnWriteFileClosed);
            break;
        case kExit: ClosePopup(1); break;
        default: break;
        }
        return S_OK;
    }

    // The file window loads the chosen recording through the playback
    // window itself.
    static void OnReadFileClosed() {}

    // The file window's answer comes as it starts to close: the rest waits
    // for it, and the keyboard it opened, to be gone, so that the close below
    // is this window's (on a busy machine the keyboard can still be on top).
    static void OnWriteFileClosed() { SetUiTimer(kTimerWriteAnswer, 1, &Wnd_BlocFichier::OnWriteAnswerTimer); }

    static void OnWriteAnswerTimer(HostWindow*, uint32_t) {
        // Returning without stopping the timer lets the next tick test again, until the file
        // window is gone and nothing lies above this window.
        if (IsWindowClassOpen(PopupClassName(kFileWindow))) return;
        const int slot = PopupSlotOfClass(PopupClassName(kBlockFileWindow));
        if (slot >= 0 && slot != gPopupDepth) return;
        // Stopped before the answer is handled, so one answer is not handled twice.
        KillUiTimer(kTimerWriteAnswer);
        ContinueWrite();
    }

    static void ContinueWrite() {
        // Comes before the exit test, so this window closes even when the user left the file
        // window without choosing.
        ClosePopup(1);
        if (gFileManagerExitPressed == 1) {
            gFileManagerExitPressed = 0;
            return;
        }
        // The results are carried out of the locked block, so messages and pop-ups are opened
        // after the lock is released.
        bool fits = false;
        bool missing = false;
        {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (!hold.held()) return;
            fits = BuildDataFilePath(gCurrentFilePath, gSetup.AnalysisMode == 1, gExportPath, sizeof gExportPath);
            // The disk is asked about the full name with its extension, and only when that name
            // could be built.
            missing = fits && IsFileMissing(gExportPath) != 0;
        }
        // A name the extension does not fit is refused, never cut to
        // another file's name.
        if (!fits) {
            ShowErrorMessage(Tr(kTxtErreurNomFichier));
            return;
        }
        if (missing) {
            PostUiAction(ExportReviewedDataAction);
            return;
        }
        char question[200];
        std::snprintf(question, sizeof question, "%s\n%s", Tr(kTxtRvFichierExiste), Tr(kTxtRvRemplacer));
        AnsiToWide(gAttentionText, kAttentionTextLength, question);
        // The question closes itself, answered no, after its countdown.
        gAttentionCountdown = 1;
        gAttentionResult = 0;
        // If the question cannot open, the countdown flag is taken back so that it does not stay
        // set for the attention window's next use.
        if (FAILED(OpenDialogForAnswer(kAttentionWindow, &Wnd_BlocFichier::OnReplaceAnswered))) gAttentionCountdown = 0;
    }

    static void OnReplaceAnswered() {
        // Any answer but 1 leaves the existing file as it is, and no export is posted.
        if (gAttentionResult == 1) PostUiAction(ReplaceAndExportReviewedDataAction);
    }

    XRPtr<IXRGrid> grdBlocFichier;
    XRPtr<IXRButton> buttons[4];
    XRPtr<IXRRepeatButton> steps[2];
};

void StartExportOf(const char* path) {
    // A run going on keeps its own file's path.
    if (RejectIfRunning() != 0) return;
    // StartTraceExport takes no argument, so the path is put in gCurrentFilePath before it is
    // called.
    std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", path);
    StartTraceExport();
}

}  // namespace

// The length is measured first, and a name that does not fit is refused with out untouched. The
// terminator needs a place too: a base of 10 characters makes 14 with the extension and needs a
// size of at least 15.
bool BuildDataFilePath(const char* base, bool analysisMode, char* out, size_t size) {
    if (!base || !out) return false;
    const int n = std::snprintf(nullptr, 0, "%s%s", base, analysisMode ? ".Rec" : ".rec");
    if (n < 0 || static_cast<size_t>(n) >= size) return false;
    FormatCut(out, size, "%s%s", base, analysisMode ? ".Rec" : ".rec");
    return true;
}

void SelectReviewBlockAction() {
    const uint8_t number = gReviewBlockNumber;
    // Number 0 is compared as block 1. The halt is lifted only when the block changes; selecting
    // the block already shown keeps it.
    if ((number == 0 ? 1 : number) != gBlockNumberShown) gReviewHalted = 0;
    SelectBlockForReview(number);
}

void ExportReviewedDataAction() { StartExportOf(gExportPath); }

void ReplaceAndExportReviewedDataAction() {
    if (DeleteDataFile(gExportPath) != 0) {
        // The old file stays and nothing is written over it.
        gRecordingStatus = kDiskErrorStatus;
        PostRecordingErrorMessage();
        gRecordingStatus = 0;
        return;
    }
    StartExportOf(gExportPath);
}

CustomUserControl* MakeWndBlocFichier(const UserControlClass& type) {
    return new (std::nothrow) Wnd_BlocFichier(type);
}
