/*
 * Runs the file window: a folder list, a file list with the newest first, and buttons that copy,
 * delete, open, save and create on the SD card or the USB key. Rows are turned into paths through
 * vectors that run parallel to the two lists, while the gFileManager variables hold the state
 * shared with the rest of the program. A question or keypad ends in a completion that finds the
 * window again through gFileManagerWindow. What must wait for a closing pop-up or a worker is
 * parked as one pending step and run by a timer. gSavedState.ActiveUse decides which buttons show
 * and what Open does.
 */
#include "ui/files/wnd_fichier.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "core/ui_command.h"
#include "menus/channel_actions.h"
#include "platform/fs/instrument_fs.h"
#include "platform/os/os_clock.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"
#include "core/clock_texts.h"
#include "storage/file_copy.h"
#include "core/file_layer.h"
#include "storage/record_reader.h"
#include "core/storage_media.h"
#include "texts/text_tables.h"
#include "ui/files/file_operations.h"
#include "ui/files/file_paths.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/page_home.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/progress_boxes.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"

// For uses 0 and 2, nonzero offers Open and zero offers naming, saving over and new folders;
// UpdateButtons clears it for use 1.
uint8_t gFileManagerOpenMode = 0;
// 1 is the USB key and 0 the SD card; SwitchMedium copies the choice into gSetup.RecordingMedium.
uint8_t gFileManagerMedium = 0;
// Tells which list the buttons act on: nonzero the selected folder, zero the selected file. Copy,
// delete and UpdateButtons all read it.
uint8_t gFileManagerFolderListActive = 0;
// Set by Leave just before it closes the window. ResetFileWindowState does not clear it.
uint8_t gFileManagerExitPressed = 0;
uint8_t gFileManagerMultiSelect = 0;
// Besides meaning that no folder is selected, -1 lets AddFolderItem select the row that matches
// the folder setting. Set it to -1 before a refresh that should preselect.
int32_t gFileManagerFolderIndex = -1;
int32_t gFileManagerFileIndex = -1;
// This flag and the next say which lists can be used. UpdateButtons turns both on for uses 0 and
// 2; for uses 1 and 3 they stay as set, and a list that is off changes which buttons are shown.
uint8_t gFileManagerFolderListEnabled = 1;
uint8_t gFileManagerFileListEnabled = 1;
uint8_t gFileManagerUsbAllowed = 1;
// The pattern of the stored folder on the shown medium, such as "\SD card\Essais\*". AddFolderItem
// compares it with each new row as long as no folder index is set.
std::string gFileManagerFolderPattern;
std::u16string gFileManagerPath;
// Set when the grid has loaded and cleared by the destructor. Completions test it, since the
// window can be gone by the time an answer arrives.
CustomUserControl* gFileManagerWindow = nullptr;

namespace {

// The values are positions among the children of grdFichier: Show passes them on as child indexes
// and OnButtonClick compares them with IndexInParent. They must change together with the order of
// the elements in the layout.
enum Child : int {
    kFolderList = 0,
    kFileList = 1,
    kShowSdCard = 2,
    kShowUsbKey = 3,
    kCopyToUsb = 4,
    kCopyToSd = 5,
    kOpen = 6,
    kName = 7,
    kSaveOver = 8,
    kNewFolder = 9,
    kDelete = 10,
    kLeave = 11,
    kFreeSpaceLine = 12,
    kUsedSpaceBar = 13,
    kMultiSelectOn = 14,
    kMultiSelectOff = 15,
};
constexpr int kButtonCount = 12;
constexpr int32_t kAttentionWindow = 7;
constexpr int32_t kPlaybackWindow = 55;
constexpr int32_t kConfigurationNameLength = 16;
constexpr int32_t kOtherNameLength = 12;
constexpr uint32_t kSaveSettleMs = 100;
constexpr size_t kPatternLength = 99;
constexpr size_t kFolderSettingSize = 256;
constexpr size_t kImageNameSize = 33;
// A folder row of the large list: a fingertip high, whatever its label.
constexpr float kFolderRowHeight = 48;
constexpr int kBadHeaderStatus = 10;
// The file uses: 0 configurations, 1 recordings, 2 data files, 3 images.
constexpr uint8_t kDataFileUse = 2;
// The deferred step of a completion that must wait for the closing window
// to be gone (a new window, or closing the file window itself).
constexpr uint32_t kTimerFileWindowStep = 40;
constexpr uint32_t kFileWindowStepMs = 5;
// Seconds between 1601 and 1970 in the file-time units of 100 ns.
constexpr int64_t kUnixEpochFileTime = 116444736000000000;
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;

const char* WideRootOf(int medium) { return medium == 1 ? "\\USB HD\\" : "\\SD card\\"; }
// Callers add the separator themselves, as in RootOf(medium) + "\\" + name, whereas the text from
// WideRootOf already ends in one.
std::string RootOf(int medium) { return gMediaRoots[medium == 1 ? 1 : 0]; }

std::u16string Widen(const std::string& text) {
    // One element more than the text, for the terminator that the return below relies on to find
    // the end.
    std::vector<char16_t> wide(text.size() + 1);
    AnsiToWide(wide.data(), wide.size(), text.c_str());
    return wide.data();
}

// The folder setting of a file use: where it lives and how much it holds.
char* FolderSettingOf(uint8_t use) { return GetFolderOfUse(use); }
void StoreFolderSetting(uint8_t use, const std::string& folder) {
    // Zeroed first, so that the bytes behind the text are zero when the whole field is copied
    // below.
    char text[kFolderSettingSize] = {};
    std::snprintf(text, sizeof text, "%s", folder.c_str());
    // The recording folder is a setup field and the others live in the
    // saved state, which the main loop copies to save it: under the data
    // lock, both.
    const size_t size = use == 1 ? sizeof gSetup.RecordFolder : kFolderSettingSize;
    CopyLocked(FolderSettingOf(use), text, size);
}

// Turns seconds since 1970 into units of 100 ns since 1601: second 0 becomes 116444736000000000,
// and each further second adds 10,000,000. The result is the date, a space and the time.
std::string DateTimeText(int64_t seconds) {
    OsDateTime at{};
    OsFileTimeToDateTime(static_cast<uint64_t>(seconds * kFileTimeUnitsPerSecond + kUnixEpochFileTime), &at);
    ClockTime time{};
    ClockTimeFromDateTime(at, &time);
    time.milliseconds = -1;
    char timeText[kClockTimeTextSize] = {};
    char dateText[kClockDateTextSize] = {};
    FormatTimeAndDate(time, timeText, dateText, kDateStyleMonthDigits);
    return std::string(dateText) + " " + timeText;
}

// Runs step once no pop-up is opening or closing any more (and, when asked,
// once the file worker has ended).
std::function<void()> gPendingStep;
// Cleared by AfterTransitions and set again by AfterWorker, so one timer serves both kinds of
// wait.
bool gStepWaitsForWorker = false;
// The timer keeps firing until its conditions are met, then stops itself and runs the step once.
void OnStepTimer(HostWindow*, uint32_t) {
    if (gPopupOpening || gPopupClosing) return;
    if (gStepWaitsForWorker && gFileWorkerBusy.load() != 0) return;
    // The flag, the timer and the slot are all released before the step runs, because a step may
    // arm the next one: the copy step calls AfterWorker. Clearing them afterwards would cancel
    // that new wait.
    gStepWaitsForWorker = false;
    KillUiTimer(kTimerFileWindowStep);
    // Moved into a local, so that a step that stores its successor in gPendingStep does not
    // overwrite the function being run.
    auto step = std::move(gPendingStep);
    gPendingStep = nullptr;
    if (step) step();
}
// There is one slot: a second call before the timer has run the first step replaces that step.
// Work that must follow a step therefore has to be armed from inside it.
void AfterTransitions(std::function<void()> step) {
    gPendingStep = std::move(step);
    gStepWaitsForWorker = false;
    SetUiTimer(kTimerFileWindowStep, kFileWindowStepMs, OnStepTimer);
}
// Start the worker before calling this; with gFileWorkerBusy at 0 the step waits for pop-ups
// alone. The flag is set last because AfterTransitions clears it.
void AfterWorker(std::function<void()> step) {
    AfterTransitions(std::move(step));
    gStepWaitsForWorker = true;
}
// The window a worker's end closes, when it still stands on top.
void PopTopIf(const char* className) {
    // The class name is compared so that another window that has come to the top in the meantime
    // stays open.
    XRPtr<IXRCustomUserControlBase> top;
    if (gPopupStack[gPopupDepth] && SUCCEEDED(gPopupStack[gPopupDepth]->GetRuntimeControl(&top)) &&
        std::strcmp(top->TypeName(), className) == 0)
        PopPopup();
}

// The question passes through the shared gAttentionText, so one can be asked at a time. The
// completion does not receive the answer: each caller tests gAttentionResult for 1 itself.
void Ask(const char* text, std::function<void()> done) {
    AnsiToWide(gAttentionText, kAttentionTextLength, text);
    OpenWindowWithCompletion(kAttentionWindow, std::move(done));
}

// Owns the window's elements and the vectors that give each row its path. Code outside the class,
// the static completions included, reaches the object through gFileManagerWindow and has to expect
// null there.
class Wnd_Fichier : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    // The comparison matters when another window has already registered itself: its pointer must
    // survive the end of this one.
    ~Wnd_Fichier() override {
        if (gFileManagerWindow == this) gFileManagerWindow = nullptr;
    }

    // Handlers are attached to whatever elements were found, even when BindElements reports a
    // failure; the failure is still returned to the caller.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements();
        if (lstDossier) {
            lstDossier->AddMouseLeftButtonDownEventHandler(CreateDelegate(this, &Wnd_Fichier::OnFolderListTouched));
            lstDossier->AddSelectionChangedEventHandler(CreateDelegate(this, &Wnd_Fichier::OnFolderSelectionChanged));
        }
        if (lstFichier) {
            lstFichier->AddMouseLeftButtonDownEventHandler(CreateDelegate(this, &Wnd_Fichier::OnFileListTouched));
            lstFichier->AddSelectionChangedEventHandler(CreateDelegate(this, &Wnd_Fichier::OnFileSelectionChanged));
        }
        for (auto& button : buttons_)
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Fichier::OnButtonClick));
        if (grdFichier) grdFichier->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Fichier::OnGridLoaded));
        return hr;
    }

    void RefreshFolderList();
    void FormatFreeSpace();

private:
    HRESULT BindElements() {
        HRESULT hr =
            CustomUserControl::BindElements("grdFichier", &grdFichier, "lstDossier", &lstDossier, "lstFichier", &lstFichier);
        // The names run from btngrdFichier_2 to btngrdFichier_13 for buttons_[0] to buttons_[11].
        // A missing one turns the result into E_FAIL, but the search goes on so that the others
        // still work.
        char name[32];
        for (int i = 0; i < kButtonCount; ++i) {
            std::snprintf(name, sizeof name, "btngrdFichier_%d", i + 2);
            if (FAILED(FindElement(name, &buttons_[i]))) hr = E_FAIL;
        }
        return hr;
    }
    void Show(int child, bool shown) { SetChildVisible(grdFichier, child, shown ? 1 : 0); }

    HRESULT OnGridLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Registered before anything else, so that completions and RefreshFileWindow can find the
        // window from here on.
        gFileManagerWindow = this;
        gFileManagerMultiSelect = 0;
        // Has to come before the lists are enabled: for uses 0 and 2 it sets both enable flags to
        // 1, and the next two lines apply them.
        UpdateButtons();
        if (lstDossier) lstDossier->SetIsEnabled(gFileManagerFolderListEnabled != 0);
        if (lstFichier) lstFichier->SetIsEnabled(gFileManagerFileListEnabled != 0);
        gFileManagerFolderListActive = gFileManagerFolderListEnabled;
        // Must be -1 before RefreshFolderList, or AddFolderItem would not select the folder kept
        // in the setting.
        gFileManagerFolderIndex = -1;
        RefreshFolderList();
        UpdateMediumButtons();
        gFileManagerPath.clear();
        FormatFreeSpace();
        gFileManagerFolderListActive = gFileManagerFolderListEnabled;
        // The buttons of the selection the folder setting made.
        UpdateButtons();
        return S_OK;
    }

    // ------------------------------------------------------------ lists
    int SelectedIndex(const XRPtr<IXRListBox>& list) const {
        // A missing list and a list without a selection both give -1, so callers need one test for
        // the two.
        int index = -1;
        if (list) list->GetSelectedIndex(&index);
        return index;
    }
    // Empty without a selection. RefreshFolderList and RebuildFolderPattern's preselection depend
    // on telling that case from the root, whose pattern is never empty.
    std::string SelectedFolderPattern() const {
        const int index = SelectedIndex(lstDossier);
        return index >= 0 && index < static_cast<int>(folderPatterns_.size()) ? folderPatterns_[index] : std::string();
    }
    std::string ShownRootPattern() const { return std::string(WideRootOf(gFileManagerMedium)) + "*"; }

    void AddFolderItem(const std::string& name, const std::string& fullPath) {
        // An empty path stands for the medium root. "\SD card\Essais" becomes "\SD card\Essais\*",
        // the same form as gFileManagerFolderPattern, with which it is compared exactly, case
        // included.
        const std::string pattern = fullPath.empty() ? ShownRootPattern() : fullPath + "\\*";
        auto item = XRMake<IXRListBoxItem>();
        item->minHeight = kFolderRowHeight;
        item->SetContent(FolderItemLabel(Widen(name), fullPath).c_str());
        // Stored before the row is added and selected, because OnFolderSelectionChanged looks the
        // pattern up by the row's index.
        folderPatterns_.push_back(pattern);
        lstDossier->AddItem(item.Get());
        // The first match sets the index, which ends the comparison for the rows that follow.
        if (gFileManagerFolderIndex == -1 && pattern == gFileManagerFolderPattern) {
            gFileManagerFolderIndex = static_cast<int32_t>(folderPatterns_.size()) - 1;
            lstDossier->SetSelectedIndex(gFileManagerFolderIndex);
        }
    }

    // Depth first; a path past the window's limit is neither listed nor
    // entered, so that no folder chain can recurse without end.
    void AddSubfolders(const std::string& path) {
        std::vector<FsEntry> entries;
        // A folder that cannot be listed adds no rows of its own; the walk goes on with its
        // neighbours.
        if (path.size() > kFileWindowMaxPath || FsListFolder(path.c_str(), &entries) != kFsOk) return;
        for (const FsEntry& entry : entries) {
            if (entry.attributes != kFsAttributeFolder) continue;
            const std::string full = path + "\\" + entry.name;
            // The 2 is the room for the "\*" that AddFolderItem appends, so a folder path may have
            // up to 257 characters here.
            if (full.size() + 2 > kFileWindowMaxPath) continue;
            AddFolderItem(entry.name, full);
            // Entered directly after its own row, so that the subfolders stand below their parent,
            // as the tabs of the labels suggest.
            AddSubfolders(full);
        }
    }

    // Empties the file list and fills it from one folder. The path vectors are cleared together
    // with the rows, so a folder that cannot be listed leaves an empty list and no stale paths
    // behind.
    void FillFileList(const std::string& pattern) {
        const std::string prefix = PatternFolder(pattern);
        files_.clear();
        checks_.clear();
        if (!lstFichier) return;
        XRPtr<IXRUIElementCollection> items;
        // Removes from the end until none is left; a count that cannot be read ends the loop as
        // well.
        if (SUCCEEDED(lstFichier->GetItems(&items)))
            for (int count = 0; SUCCEEDED(items->GetCount(&count)) && count > 0;) items->RemoveAt(count - 1);
        lstFichier->SetSelectedIndex(-1);
        std::vector<FsEntry> entries;
        // The two forms serve different ends: "\SD card\Essais\" goes in front of each file name,
        // while "\SD card\Essais" without the separator is what gets listed.
        std::string folder = prefix;
        if (!folder.empty() && folder.back() == '\\') folder.pop_back();
        if (folder.size() > kFileWindowMaxPath || FsListFolder(folder.c_str(), &entries) != kFsOk) return;
        std::vector<ListedFile> listed;
        for (const FsEntry& entry : entries)
            if (entry.attributes != kFsAttributeFolder)
                listed.push_back({entry.name, entry.size, entry.modifiedUnix, entry.modifiedNanos});
        SortNewestFirst(&listed);
        // Stops at the first row that cannot be built. AddFileItem may have stored that row's path
        // already, but it is then the last one, so the rows before it still match their indexes.
        for (const ListedFile& file : listed)
            if (!AddFileItem(prefix, file)) break;
    }

    // Builds one row as a grid of two by two: the icon spans both rows on the left, the name
    // stands above size and date on the right. False means that the row is not in the list.
    bool AddFileItem(const std::string& prefix, const ListedFile& file) {
        auto grid = XRMake<IXRGrid>();
        auto icon = XRMake<IXRImage>();
        auto name = XRMake<IXRTextBlock>();
        auto detail = XRMake<IXRTextBlock>();
        if (!grid || !icon || !name || !detail) return false;
        XRPtr<IXRRowDefinitionCollection> rows;
        XRPtr<IXRColumnDefinitionCollection> columns;
        if (FAILED(grid->GetRowDefinitions(&rows)) || FAILED(grid->GetColumnDefinitions(&columns)) || !rows || !columns)
            return false;
        // The icon's column, then the texts'; two rows of the texts' height.
        const XRGridLength iconWidth{48, XRGridUnitType_Pixel};
        const XRGridLength autoHeight{1, XRGridUnitType_Auto};
        for (int i = 0; i < 2; ++i) {
            auto row = XRMake<IXRRowDefinition>();
            row->SetHeight(&autoHeight);
            rows->Add(row.Get());
            auto column = XRMake<IXRColumnDefinition>();
            // The second column gets no width and so takes the space that the icon leaves.
            if (i == 0) column->SetWidth(&iconWidth);
            columns->Add(column.Get());
        }
        icon->SetWidth(40);
        icon->SetHeight(40);
        icon->SetAttachedProperty("Grid.RowSpan", 2);
        SetImageSource(icon.Get(), FileKindIcon(GetFileKind(file.name)));
        AddChild(grid, icon.Get());
        // The box sets no column and so shares the icon's. One is stored per row in the order of
        // files_, because TickedPaths pairs the two vectors by index.
        if (gFileManagerMultiSelect) {
            auto check = XRMake<IXRCheckBox>();
            check->SetAttachedProperty("Grid.RowSpan", 2);
            check->AddClickEventHandler(CreateDelegate(this, &Wnd_Fichier::OnFileCheckClick));
            AddChild(grid, check.Get());
            checks_.push_back(check);
        }
        name->SetText(Widen(file.name));
        name->SetAttachedProperty("Grid.Column", 1);
        AddChild(grid, name.Get());
        // The size is cut to 19 characters, so a long unit text cannot push the date far to the
        // right.
        const std::string text = FormatSize(file.size).substr(0, 19) + " - " + DateTimeText(file.writeSeconds);
        detail->SetText(Widen(text));
        detail->SetAttachedProperty("Grid.Column", 1);
        detail->SetAttachedProperty("Grid.Row", 1);
        detail->SetFontSize(14);
        if (gGreyBrush) detail->SetForeground(gGreyBrush.Get());
        AddChild(grid, detail.Get());
        // Holds the full path, for example "\SD card\Essais\Mesure.cnf", so that operations need
        // not look at the folder selection again.
        files_.push_back(prefix + file.name);
        // In a list item of its own, so that a touch selects it.
        auto item = XRMake<IXRListBoxItem>();
        if (!item || FAILED(item->SetContent(grid.Get()))) return false;
        return SUCCEEDED(lstFichier->AddItem(item.Get()));
    }

    // Rows built without multiple selection have no boxes, so checks_ is then empty and so is the
    // result. The order is that of the list.
    std::vector<std::string> TickedPaths() const {
        std::vector<std::string> paths;
        for (size_t i = 0; i < checks_.size() && i < files_.size(); ++i) {
            bool ticked = false;
            checks_[i]->GetIsChecked(&ticked);
            if (ticked) paths.push_back(files_[i]);
        }
        return paths;
    }

    // --------------------------------------------------------- buttons
    void UpdateButtons() {
        // With two or more ticks, the buttons that work on a single file or name are hidden and
        // delete stays. This returns before the index variables are touched; one tick or none goes
        // through the ordinary rules below.
        if (gFileManagerMultiSelect && TickedPaths().size() >= 2) {
            for (int child : {kOpen, kName, kSaveOver, kNewFolder}) Show(child, false);
            Show(kDelete, true);
            return;
        }
        // The index goes into the variable of the active list; the other variable keeps its former
        // value, which the cases below may still read.
        const int index = SelectedIndex(gFileManagerFolderListActive ? lstDossier : lstFichier);
        (gFileManagerFolderListActive ? gFileManagerFolderIndex : gFileManagerFileIndex) = index;
        Show(kDelete, index >= 0);
        const uint8_t use = gSavedState.ActiveUse;
        switch (use) {
        // Recordings never offer Open or saving over. With the folder list off a name can be
        // typed, with the file list off a folder can be created; with both on, the two buttons
        // keep their present state.
        case 1:
            gFileManagerUsbAllowed = 0;
            gFileManagerOpenMode = 0;
            Show(kOpen, false);
            Show(kSaveOver, false);
            if (!gFileManagerFolderListEnabled) {
                Show(kName, true);
                Show(kNewFolder, false);
            }
            if (gFileManagerFileListEnabled) return;
            Show(kName, false);
            Show(kNewFolder, true);
            return;
        // Images can only be opened: with the folder list off, Open follows the file selection,
        // and with the file list off it is hidden.
        case 3:
            if (!gFileManagerFolderListEnabled) Show(kOpen, gFileManagerFileIndex >= 0);
            if (!gFileManagerFileListEnabled) Show(kOpen, false);
            for (int child : {kName, kSaveOver, kNewFolder}) Show(child, false);
            return;
        // Both lists are in use here. In open mode a selected file brings up Open; otherwise
        // naming and new folders are offered, with saving over added for a selected file of use 0.
        case 0:
        case 2:
            gFileManagerFolderListEnabled = 1;
            gFileManagerFileListEnabled = 1;
            if (gFileManagerOpenMode) {
                Show(kOpen, !gFileManagerFolderListActive && gFileManagerFileIndex >= 0);
                for (int child : {kName, kSaveOver, kNewFolder}) Show(child, false);
            } else {
                Show(kOpen, false);
                Show(kName, true);
                Show(kSaveOver, use == 0 && !gFileManagerFolderListActive && gFileManagerFileIndex >= 0);
                Show(kNewFolder, true);
            }
            return;
        default: return;
        }
    }

    // The copy button shown leads away from the present medium. The way to the USB key also needs
    // gFileManagerUsbAllowed, which UpdateButtons clears for recordings; the way back to the SD
    // card does not.
    void UpdateMediumButtons() {
        const bool usb = gFileManagerMedium == 1;
        Show(kShowSdCard, usb);
        Show(kShowUsbKey, !usb && gFileManagerUsbAllowed == 1);
        Show(kCopyToUsb, !usb);
        Show(kCopyToSd, usb);
    }

    void RebuildFolderPattern() {
        const char* folder = FolderSettingOf(gSavedState.ActiveUse);
        // The root already ends in a separator, so the one that starts the setting is skipped:
        // "\Essais\" gives "\SD card\Essais\*". An empty setting gives "\SD card\*".
        gFileManagerFolderPattern = std::string(WideRootOf(gFileManagerMedium)) + (folder[0] ? folder + 1 : "") + "*";
    }

    // A touch on the folders directs the buttons at them and drops the file selection, so that
    // copy and delete have one target.
    HRESULT OnFolderListTouched(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        gFileManagerFolderListActive = gFileManagerFolderListEnabled == 1 ? 1 : 0;
        UpdateButtons();
        if (lstFichier) lstFichier->SetSelectedIndex(-1);
        return S_OK;
    }
    HRESULT OnFolderSelectionChanged(IXRDependencyObject* sender, XRSelectionChangedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = SelectedIndex(lstDossier);
        // Without a selected row, as after RefreshFolderList has cleared the selection, the file
        // list stays as it is; the refresh fills it itself at its end.
        if (index < 0) return S_OK;
        gFileManagerFolderIndex = index;
        FillFileList(SelectedFolderPattern());
        if (lstFichier) lstFichier->SetSelectedIndex(-1);
        UpdateButtons();
        return S_OK;
    }
    HRESULT OnFileListTouched(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // With the file list off, the buttons stay directed at the folders even when the files are
        // touched.
        gFileManagerFolderListActive = gFileManagerFileListEnabled == 1 ? 0 : 1;
        UpdateButtons();
        return S_OK;
    }
    HRESULT OnFileSelectionChanged(IXRDependencyObject* sender, XRSelectionChangedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        UpdateButtons();
        return S_OK;
    }
    HRESULT OnFileCheckClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        UpdateButtons();
        return S_OK;
    }

    // One handler serves all the buttons and tells them apart by their position in the grid. Open
    // and AskSaveOver return their own result, the others S_OK.
    HRESULT OnButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        switch (IndexInParent(sender)) {
        case kShowSdCard:
        case kShowUsbKey: SwitchMedium(); break;
        case kCopyToUsb:
        case kCopyToSd: AskCopy(); break;
        case kOpen: return Open();
        case kName: EnterName(); break;
        case kSaveOver: return AskSaveOver();
        case kNewFolder: EnterFolderName(); break;
        case kDelete: AskDelete(); break;
        case kLeave: Leave(); break;
        case kMultiSelectOn:
        case kMultiSelectOff: {
            const bool on = IndexInParent(sender) == kMultiSelectOn;
            gFileManagerMultiSelect = on ? 1 : 0;
            Show(kMultiSelectOn, !on);
            Show(kMultiSelectOff, on);
            // Check boxes are made together with the rows, so switching the mode means building
            // the rows again; ticks made before are lost.
            RefillFileList();
            break;
        }
        default: break;
        }
        return S_OK;
    }

    void RefillFileList() {
        const int index = SelectedIndex(lstDossier);
        if (index < 0) return;
        gFileManagerFolderIndex = index;
        FillFileList(SelectedFolderPattern());
        if (lstFichier) lstFichier->SetSelectedIndex(-1);
        UpdateButtons();
    }

    void SwitchMedium() {
        if (gFileManagerMedium == 1) {
            gFileManagerMedium = 0;
            SetLockedByte(&gSetup.RecordingMedium, 0);
        } else {
            // Tested before anything is changed: without a key, the shown medium and the setup
            // stay as they were.
            if (IsUsbDiskPresent() == 0) {
                ShowErrorMessage(Tr(kTxtPasDeDisqueOuCleUsb));
                return;
            }
            gFileManagerMedium = 1;
            SetLockedByte(&gSetup.RecordingMedium, 1);
        }
        RebuildFolderPattern();
        // Lets the refresh look for the stored folder again on the medium just chosen.
        gFileManagerFolderIndex = -1;
        RefreshFolderList();
        UpdateMediumButtons();
        FormatFreeSpace();
    }

    // With the file list off the window serves to choose a folder. A selected "\SD card\Essais\*"
    // is then stored as "\Essais\" for uses 1 and 3, without the medium, and gFileManagerPath
    // receives "\SD card\Essais\".
    void Leave() {
        const int index = SelectedIndex(lstDossier);
        if (!gFileManagerFileListEnabled && index >= 0) {
            const std::string folder = FromSecondSeparator(PatternFolder(SelectedFolderPattern()));
            const uint8_t use = gSavedState.ActiveUse;
            if (use == 1 || use == 3) StoreFolderSetting(use, folder);
            gFileManagerPath = Widen(PatternFolder(SelectedFolderPattern()));
        }
        // Done before closing, so that the code that runs on the close finds the variables at
        // their defaults, apart from the exit mark set next.
        ResetFileWindowState();
        gFileManagerExitPressed = 1;
        ClosePopup(1);
    }

    // ------------------------------------------------------- operations
    // The selected file's path into gCurrentFilePath, its folder relative
    // to the medium root and its extension; false (and the error window)
    // without a selected file.
    bool GetSelectedFile(std::string* folder, std::string* name, std::string* extension) {
        const int index = SelectedIndex(lstFichier);
        if (index < 0 || index >= static_cast<int>(files_.size())) {
            ShowErrorMessage(Tr(kTxtFwSelectionnerFichier));
            return false;
        }
        // For "\SD card\Essais\Mesure.cnf" the name is "Mesure.cnf", the extension "cnf" and the
        // folder "\Essais\". Any output may be null, but gCurrentFilePath is overwritten in each
        // case.
        const std::string& path = files_[index];
        std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", path.c_str());
        const std::string fileName = ExtractFileName(path);
        // Four characters are enough for the longest extensions tested for, "jpeg" and "tiff".
        if (extension) *extension = ExtensionOf(fileName).substr(0, 4);
        if (name) *name = fileName;
        if (folder) *folder = FromSecondSeparator(path.substr(0, path.size() - fileName.size()));
        return true;
    }
    static bool IsConfigurationExtension(const std::string& extension) {
        // Takes either spelling anywhere in the extension; a mixed one such as "Cnf" is refused.
        return extension.find("CNF") != std::string::npos || extension.find("cnf") != std::string::npos;
    }

    void AskCopy() {
        char text[200];
        std::snprintf(text, sizeof text, "%s %s", TrVariant(kTxtFwCopierFichier, 0),
                      TrVariant(kTxtFwCopierFichier, gFileManagerMedium == 1 ? 2 : 1));
        // The completion captures no pointer to the window but asks gFileManagerWindow for it, as
        // the window may be destroyed while the question is open. AskDelete does the same.
        Ask(text, [] {
            if (gAttentionResult != 1) return;
            if (auto* window = static_cast<Wnd_Fichier*>(gFileManagerWindow)) window->CopyConfirmed();
        });
    }

    // Takes one of two ways. Ticked files go to a worker with a progress box; a single file or a
    // folder is measured, checked against the free space and handed to a posted action through
    // gCurrentFilePath.
    void CopyConfirmed() {
        const bool folder = gFileManagerFolderListActive != 0;
        const int index = SelectedIndex(folder ? lstDossier : lstFichier);
        const std::string otherRoot = RootOf(gFileManagerMedium == 1 ? 0 : 1);
        if (index < 0 || gFileManagerMultiSelect) {
            std::vector<std::string> ticked = gFileManagerMultiSelect ? TickedPaths() : std::vector<std::string>();
            if (ticked.empty()) return;
            // Waits until the question has closed before the progress box opens. The lambda owns
            // its copy of the paths and is mutable so that it can move them into the worker.
            AfterTransitions([ticked, otherRoot]() mutable {
                if (!StartCopyFilesWorker(std::move(ticked), otherRoot)) return;
                ShowCopyProgressBox();
                AfterWorker([] { PopTopIf("Wnd_Abort"); });
            });
            return;
        }
        std::string path;
        uint64_t size = 0;
        if (folder) {
            path = PatternPath(SelectedFolderPattern());
            gCopySingleFile = 0;
            size = GetFolderSize(path);
        } else {
            path = index < static_cast<int>(files_.size()) ? files_[index] : std::string();
            gCopySingleFile = 1;
            FsFile* file = nullptr;
            if (FsOpen(path.c_str(), kFsOpenExisting, &file) == kFsOk) {
                // A negative size would become a huge unsigned number and make the medium look
                // full, hence the lower limit of 0.
                size = static_cast<uint64_t>(std::max<int64_t>(FsFileSize(file), 0));
                FsClose(file);
            }
        }
        if (path.empty() || !PathInsideMedium(path, RootOf(gFileManagerMedium))) return;
        uint64_t freeBytes = 0, total = 0;
        // If the free space cannot be read it counts as 0, so a source with any bytes is refused
        // as not fitting.
        if (FsFreeSpace(otherRoot.c_str(), &freeBytes, &total) != kFsOk) freeBytes = 0;
        // A source that fills the free space exactly is still let through.
        if (freeBytes < size) {
            AfterTransitions([] { ShowErrorMessage(Tr(kTxtDisquePlein)); });
            return;
        }
        std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", path.c_str());
        PostUiAction(gFileManagerMedium == 1 ? CopyToSdCardAction : CopyToUsbKeyAction);
    }

    void AskDelete() {
        Ask(Tr(gFileManagerFolderListActive ? kTxtFwSupprimerDossier : kTxtFwSupprimerFichier), [] {
            if (gAttentionResult != 1) return;
            if (auto* window = static_cast<Wnd_Fichier*>(gFileManagerWindow)) window->DeleteConfirmed();
        });
    }

    void DeleteConfirmed() {
        std::vector<std::string> paths;
        const bool folder = gFileManagerFolderListActive != 0;
        const int index = SelectedIndex(folder ? lstDossier : lstFichier);
        // A selected folder goes first when the folder list is active, even with files ticked;
        // otherwise multiple selection deletes the ticked files and single selection the selected
        // one.
        if (index >= 0 && (folder || !gFileManagerMultiSelect)) {
            const std::string path = folder ? PatternPath(SelectedFolderPattern())
                                            : (index < static_cast<int>(files_.size()) ? files_[index] : "");
            if (!path.empty()) paths.push_back(path);
        } else if (gFileManagerMultiSelect) {
            paths = TickedPaths();
        }
        // The root of a medium is never deleted.
        std::vector<std::string> kept;
        // PathInsideMedium accepts the root itself, so it is the length test that drops it.
        for (const std::string& path : paths)
            if (path.size() > RootOf(gFileManagerMedium).size() && PathInsideMedium(path, RootOf(gFileManagerMedium)))
                kept.push_back(path);
        if (kept.empty()) return;
        // Comes before the worker starts, so that the review does not hold open a file that is
        // being deleted.
        CloseReviewFileIfDeleted(kept);
        const int previous = index;
        const bool wasFolder = folder;
        AfterTransitions([kept, previous, wasFolder]() mutable {
            if (!StartDeleteWorker(std::move(kept))) return;
            gInfoHasButton = 0;
            ShowInfoMessage(Tr(kTxtFwSuppressionEnCours));
            // The lists are read again only after the worker has ended; the row number travels
            // along because the selection may be gone by then.
            AfterWorker([previous, wasFolder] {
                PopTopIf("Wnd_Info");
                if (auto* window = static_cast<Wnd_Fichier*>(gFileManagerWindow)) window->DeleteDone(previous, wasFolder);
            });
        });
    }

    static void CloseReviewFileIfDeleted(const std::vector<std::string>& paths) {
        if (gReviewFile == nullptr) return;
        const std::string open = gLoadedFileName;
        for (const std::string& path : paths) {
            // Matches the file itself or a folder above it, ignoring case. The separator test
            // keeps the deletion of "\SD card\Essais" from closing a file in "\SD card\Essais2".
            const bool inside = open.size() >= path.size() && strncasecmp(open.c_str(), path.c_str(), path.size()) == 0 &&
                                (open.size() == path.size() || open[path.size()] == '\\');
            if (inside) {
                CloseDataFile(&gReviewFile);
                return;
            }
        }
    }

    // Selects the row above the deleted one: after row 3 that is row 2. After the first file it is
    // -1, which clears the selection and hides the delete button.
    void DeleteDone(int previous, bool folder) {
        const int index = previous - 1;
        if (folder) {
            RefreshFolderList();
            if (lstDossier) lstDossier->SetSelectedIndex(index);
            gFileManagerFolderIndex = index;
        } else {
            const std::string pattern = SelectedIndex(lstDossier) >= 0 ? SelectedFolderPattern() : ShownRootPattern();
            FillFileList(pattern);
            if (lstFichier) lstFichier->SetSelectedIndex(index);
            gFileManagerFileIndex = index;
        }
        Show(kDelete, index >= 0);
        FormatFreeSpace();
    }

    HRESULT AskSaveOver() {
        std::string folder, extension;
        if (!GetSelectedFile(&folder, nullptr, &extension)) return E_FAIL;
        if (!IsConfigurationExtension(extension)) {
            ShowErrorMessage(Tr(kTxtFwPasFichierConfig));
            return E_FAIL;
        }
        // Refused at once while running, before the question, so that
        // nothing of the old file is at stake.
        if (RejectIfRunningPopup() != 0) return E_FAIL;
        // Stored only once the file, its extension and the running state have all passed, so a
        // refused attempt leaves the folder setting alone.
        StoreFolderSetting(0, folder);
        // Kept as a copy of its own and written back after the answer, since gCurrentFilePath is
        // shared and may change while the question is open.
        const std::string target = gCurrentFilePath;
        Ask(Tr(kTxtFwRemplacerFichier), [target] {
            if (gAttentionResult != 1) return;
            std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", target.c_str());
            PostUiAction(ReplaceConfigurationAction);
            ResetFileWindowState();
            // The question is still closing at this point, so closing the file window waits its
            // turn and first checks that the window still exists.
            AfterTransitions([] {
                if (gFileManagerWindow) ClosePopup(1);
            });
        });
        return S_OK;
    }

    // Acts according to the use: a configuration is loaded after a question, a data file is probed
    // and played back, an image is stored by name. Other uses do nothing.
    HRESULT Open() {
        const uint8_t use = gSavedState.ActiveUse;
        std::string folder, name, extension;
        if (use == 0) {
            if (!GetSelectedFile(&folder, nullptr, &extension)) return E_FAIL;
            StoreFolderSetting(0, folder);
            if (!IsConfigurationExtension(extension)) {
                ShowErrorMessage(Tr(kTxtFwPasFichierConfig));
                return E_FAIL;
            }
            const std::string path = gCurrentFilePath;
            Ask(Tr(kTxtFwChargerConfig), [path] {
                if (gAttentionResult != 1) return;
                std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", path.c_str());
                PostUiAction(LoadConfigurationAction);
            });
            return S_OK;
        }
        if (use == kDataFileUse) {
            if (!GetSelectedFile(&folder, nullptr, nullptr)) return E_FAIL;
            // Starts as a failure, so that a lock not obtained in time is handled like a file that
            // cannot be read. The braces release the lock before any window opens.
            int probed = 1;
            {
                // The probe borrows the review's file and header, which the
                // main loop's review load reads under this lock.
                OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
                if (hold.held()) probed = ProbeRecordingFile();
            }
            if (probed == 0) {
                StoreFolderSetting(2, folder);
                OpenWindow(kPlaybackWindow);
                return S_OK;
            }
            char text[400];
            if (gRecordingStatus.load() == kBadHeaderStatus)
                std::snprintf(text, sizeof text, "%s\n%s\n%s", Tr(kTxtFichierErrone), Tr(kTxtEnteteFauxPourCeMode),
                              Tr(kTxtFwFichierVide));
            else
                std::snprintf(text, sizeof text, "%s\n%s", TrVariant(kTxtFwAttention, 0), TrVariant(kTxtFwAttention, 1));
            // The file window closes first and the error opens when it is gone, which is why the
            // message is copied into a string. After the error has closed in turn, the chart page
            // is shown.
            ResetFileWindowState();
            ClosePopup(0);
            const std::string message = text;
            AfterTransitions([message] {
                AnsiToWide(gErrorText, kErrorTextLength, message.c_str());
                OpenWindowWithCompletion(16, [] { AfterTransitions([] { ShowChartPage(); }); });
            });
            return S_OK;
        }
        if (use == 3) {
            if (!GetSelectedFile(&folder, &name, &extension)) return E_FAIL;
            bool image = false;
            for (const char* kind : {"BMP", "bmp", "PNG", "png", "TIFF", "tiff", "JPEG", "jpeg", "JPG", "jpg"})
                image = image || extension.find(kind) != std::string::npos;
            if (!image) {
                ShowErrorMessage(Tr(kTxtFwFormatNonSupporte));
                return E_FAIL;
            }
            StoreFolderSetting(3, folder);
            // The zeroed buffer is as large as the saved field, so the whole field is replaced and
            // nothing of a longer earlier name remains.
            char chosen[sizeof gSavedState.FileWindowName] = {};
            std::snprintf(chosen, sizeof chosen, "%s", name.substr(0, kImageNameSize - 1).c_str());
            CopyLocked(gSavedState.FileWindowName, chosen, sizeof chosen);
            ResetFileWindowState();
            ClosePopup(1);
        }
        return S_OK;
    }

    void EnterName() {
        const bool configuration = gSavedState.ActiveUse == 0;
        OpenTextKeypad(Tr(kTxtFwNomDeFichier), "", configuration ? kConfigurationNameLength : kOtherNameLength,
                       configuration ? &Wnd_Fichier::OnConfigurationNameEntered : &Wnd_Fichier::OnRecordingNameEntered);
    }

    // The typed name, cleaned; false (and the error window) for a name
    // that would name no file of the folder.
    static bool TakeTypedName(std::string* name) {
        char text[kTextKeypadTextLength] = {};
        // Ends without a message when the keypad yields no text; the error window is for a text
        // that SanitiseName refuses.
        if (!TakeTextKeypadText(text, sizeof text)) return false;
        *name = text;
        if (SanitiseName(name)) return true;
        // Deferred because the keypad may still be closing when its completion runs.
        AfterTransitions([] { ShowErrorMessage(Tr(kTxtErreurNomFichier)); });
        return false;
    }

    static void OnConfigurationNameEntered() {
        auto* window = static_cast<Wnd_Fichier*>(gFileManagerWindow);
        std::string name;
        if (!window || !TakeTypedName(&name)) return;
        window->SaveConfiguration(name);
    }

    // With "\SD card\Essais\*" selected, the name "Mesure" gives "\SD card\Essais\Mesure.cnf" and
    // the setting "\Essais\". Without a selected folder the file goes to the root of the medium.
    void SaveConfiguration(const std::string& name) {
        const int index = SelectedIndex(lstDossier);
        std::string path;
        if (index < 0) {
            path = RootOf(gFileManagerMedium) + "\\" + name + ".cnf";
            StoreFolderSetting(0, "\\");
            gFileManagerFolderIndex = 0;
        } else {
            const std::string folder = PatternFolder(SelectedFolderPattern());
            path = folder + name + ".cnf";
            StoreFolderSetting(0, FromSecondSeparator(folder));
        }
        // The length test keeps the copy into gCurrentFilePath from cutting the path, which would
        // save under another name.
        if (!PathInsideMedium(path, RootOf(gFileManagerMedium)) || path.size() >= kCurrentFilePathSize) {
            AfterTransitions([] { ShowErrorMessage(Tr(kTxtErreurNomFichier)); });
            return;
        }
        std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", path.c_str());
        PostUiAction(SaveNamedConfigurationAction);
        OsSleep(kSaveSettleMs);
        FillFileList(gFileManagerFolderIndex == 0 || index < 0 ? ShownRootPattern() : SelectedFolderPattern());
        FormatFreeSpace();
        RefreshFolderList();
        if (lstFichier) lstFichier->SetSelectedIndex(0);
    }

    static void OnRecordingNameEntered() {
        auto* window = static_cast<Wnd_Fichier*>(gFileManagerWindow);
        std::string name;
        if (!window || !TakeTypedName(&name)) return;
        const int index = window->SelectedIndex(window->lstDossier);
        const std::string folder =
            index >= 0 ? PatternFolder(window->SelectedFolderPattern()) : std::string(WideRootOf(gFileManagerMedium));
        const std::string path = folder + name;
        // A path that does not fit is dropped before any setting has been changed.
        if (path.size() >= kCurrentFilePathSize) return;
        std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", path.c_str());
        char prefix[sizeof gSetup.RecordFilePrefix] = {};
        std::snprintf(prefix, sizeof prefix, "%s", name.c_str());
        // The setup gets the typed name alone as prefix, while gCurrentFilePath and
        // gFileManagerPath receive the whole path.
        CopyLocked(gSetup.RecordFilePrefix, prefix, sizeof prefix);
        gFileManagerPath = Widen(path);
        // Only now, because it sets gFileManagerMedium back to 0 and the path above may be built
        // from that variable.
        ResetFileWindowState();
        // A data file named for the stored-data window is written by that
        // window's completion once this one closes; the leave button would
        // mark the write given up, so the name closes the window itself.
        if (gSavedState.ActiveUse == kDataFileUse)
            AfterTransitions([] {
                if (gFileManagerWindow) ClosePopup(1);
            });
    }

    void EnterFolderName() {
        OpenTextKeypad(Tr(kTxtFwNomRepertoire), "", kConfigurationNameLength, &Wnd_Fichier::OnFolderNameEntered);
    }

    static void OnFolderNameEntered() {
        auto* window = static_cast<Wnd_Fichier*>(gFileManagerWindow);
        std::string name;
        if (!window || !TakeTypedName(&name)) return;
        window->CreateFolder(name);
    }

    // Creates the folder in the selected one, or in the root without a selection. If the path is
    // refused or the creation fails, one message covers both and the setting stays unchanged.
    void CreateFolder(const std::string& name) {
        const int index = SelectedIndex(lstDossier);
        const std::string parent = index >= 0 ? PatternFolder(SelectedFolderPattern()) : RootOf(gFileManagerMedium) + "\\";
        const std::string path = parent + name;
        if (!PathInsideMedium(path, RootOf(gFileManagerMedium)) || FsCreateFolder(path.c_str()) != kFsOk) {
            AfterTransitions([] { ShowErrorMessage(Tr(kTxtFwRepertoireImpossible)); });
            return;
        }
        // Makes the new folder the stored one, so that the refresh selects it: "\SD
        // card\Essais\Nord" is stored as "\Essais\Nord\", which RebuildFolderPattern turns into
        // "\SD card\Essais\Nord\*", the pattern of the new row.
        StoreFolderSetting(gSavedState.ActiveUse, FromSecondSeparator(path) + "\\");
        RebuildFolderPattern();
        gFileManagerFolderIndex = -1;
        RefreshFolderList();
        FormatFreeSpace();
        UpdateButtons();
    }

    XRPtr<IXRGrid> grdFichier;
    XRPtr<IXRListBox> lstDossier;
    XRPtr<IXRListBox> lstFichier;
    XRPtr<IXRButton> buttons_[kButtonCount];
    // One search pattern per folder row at the same index; row 0 is the medium root.
    std::vector<std::string> folderPatterns_;
    // The full path of each file row, at the row's index.
    std::vector<std::string> files_;
    // Filled only for rows built during multiple selection, otherwise empty.
    std::vector<XRPtr<IXRCheckBox>> checks_;
};

// Rebuilds the folder rows from the medium and then fills the file list. A row is selected again
// only if gFileManagerFolderIndex was -1 and the stored folder exists; in other cases the caller
// has to select one.
void Wnd_Fichier::RefreshFolderList() {
    if (!lstDossier) return;
    RebuildFolderPattern();
    // Read before the patterns are cleared below, as the selection means nothing afterwards.
    std::string keep = SelectedFolderPattern();
    if (keep.empty()) keep = ShownRootPattern();
    keep = keep.substr(0, kPatternLength);
    XRPtr<IXRUIElementCollection> items;
    if (SUCCEEDED(lstDossier->GetItems(&items)))
        for (int count = 0; SUCCEEDED(items->GetCount(&count)) && count > 0;) items->RemoveAt(count - 1);
    folderPatterns_.clear();
    lstDossier->SetSelectedIndex(-1);
    AddFolderItem(WideRootOf(gFileManagerMedium), "");
    AddSubfolders(RootOf(gFileManagerMedium));
    // The folder the setting preselected shows its files; otherwise the
    // folder selected before the refresh, or the root.
    const std::string preselected = SelectedFolderPattern();
    FillFileList(preselected.empty() ? keep : preselected);
}

void Wnd_Fichier::FormatFreeSpace() {
    const std::string root = RootOf(gFileManagerMedium);
    uint64_t freeBytes = 0, total = 0;
    // A medium that is absent or cannot be read shows 0 of 0.
    if (PathExists(root.c_str()) == 0 || FsFreeSpace(root.c_str(), &freeBytes, &total) != kFsOk) freeBytes = total = 0;
    const std::string line = FormatSize(freeBytes) + " " + Tr(kTxtFwLibresSur) + " " + FormatSize(total);
    SetChildString(grdFichier, kFreeSpaceLine, Widen(line).c_str());
    // With 1000 bytes in total and 250 free, the bar stands at 75. A total of 0 shows a full bar
    // and avoids the division by zero.
    const float used = total == 0 ? 100.0f : static_cast<float>((total - freeBytes) * 100 / total);
    SetChildRangeValue(grdFichier, kUsedSpaceBar, used);
}

}  // namespace

// Does nothing when no file window is loaded, so callers need not check first.
void RefreshFileWindow() {
    auto* window = static_cast<Wnd_Fichier*>(gFileManagerWindow);
    if (!window) return;
    window->FormatFreeSpace();
    window->RefreshFolderList();
}

// Leaves the enable flags, multiple selection, the exit mark and gFileManagerPath alone, so these
// outlast the closing of the window.
void ResetFileWindowState() {
    gFileManagerOpenMode = 0;
    gFileManagerMedium = 0;
    gFileManagerFolderIndex = -1;
    gFileManagerFolderListActive = 0;
    gFileManagerUsbAllowed = 1;
}

// Gives null instead of an exception when memory runs out.
CustomUserControl* MakeWndFichier(const UserControlClass& type) { return new (std::nothrow) Wnd_Fichier(type); }
