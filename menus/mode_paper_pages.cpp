/*
 * Builds the acquisition mode, paper and configuration pages of the drawn menu and holds the
 * handlers behind their items. A Show function takes MenuLock, resets the menu tables, places
 * constant items and calls RefreshMenuScreen; a choice that alters which items belong on the page
 * rebuilds it through gMenuPageCallback. Several items point straight into gSetup, so their
 * handlers run after the value has changed and must correct or undo it; the handlers make their
 * own writes to gSetup under gDataMutex. Saving a configuration takes two steps:
 * SaveConfigurationToDisk opens the name editor, and SaveConfigurationFromMenu runs once the name
 * is validated.
 */
#include "menus/mode_paper_pages.h"

#include <cstdio>
#include <cstring>

#include "acquisition/channel_programming.h"
#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "acquisition/run_control.h"
#include "acquisition/status_banner.h"
#include "core/saved_state.h"
#include "display/chart_texts.h"
#include "display/display_controls.h"
#include "display/paper_rasters.h"
#include "display/time_texts.h"
#include "menus/acquisition_mode.h"
#include "menus/chart_layout_page.h"
#include "menus/configuration_actions.h"
#include "menus/file_manager_page.h"
#include "menus/legacy_main_pages.h"
#include "menus/menu_model.h"
#include "core/reject_if_running.h"
#include "core/setting_actions.h"
#include "menus/text_keyboard.h"
#include "menus/trace_screen_items.h"
#include "core/file_layer.h"
#include "storage/recording_status.h"
#include "core/storage_media.h"
#include "platform/os/os_sync.h"
#include "core/clock_texts.h"
#include "core/instrument_locks.h"
#include "texts/text_tables.h"

uint8_t gPaperPrinterFitted = 0;
uint8_t gPowerAnalysisOffered = 1;
uint8_t gFftAnalysisOffered = 0;

namespace {

constexpr uint8_t kTraceScreen = 11;
constexpr uint8_t kModeScreen = 19;
constexpr int kFirstMinuteIndex = 34;
constexpr int kLastPeriodIndex = 39;
// Limits in tenths of a pulse per mm: 160 is 16.0 and 50000 is 5000.0.
constexpr uint16_t kMinPulseTenths = 160;
constexpr uint16_t kMaxPulseTenths = 50000;
constexpr uint8_t kFirstMmPerSecondIndex = 10;

const PendingMessage kCaptionFft = {1, kTxtPgModeAnalyseFft};
const PendingMessage kCaptionMemory = {2, kTxtPgModeCaptionMemoire};
const PendingMessage kCaptionTemplate = {2, kTxtPgModeCaptionGabarit};
const PendingMessage kCaptionFile = {2, kTxtPgModeCaptionFichier};
const PendingMessage kCaptionDirect = {2, kTxtPgModeCaptionDirect};

void ModeDirect() { SetAcquisitionMode(0); }
void ModeMemory() { SetAcquisitionMode(1); }
void ModeTemplate() { SetAcquisitionMode(2); }
void ModeFile() { SetAcquisitionMode(3); }
void ModeFft() {}


const MenuItem kDirectItem = MakeActionItem(ModeDirect, kTxtPgModeDirect);
const MenuItem kMemoryItem = MakeActionItem(ModeMemory, kTxtPgModeMemoire);
const MenuItem kTemplateItem = MakeActionItem(ModeTemplate, kTxtPgModeGabarit);
const MenuItem kFileItem = MakeActionItem(ModeFile, kTxtPgModeFichier);
const MenuItem kAnalysisItem = MakeActionItem(EnterNetworkAnalysisMode, kTxtPgModeAnalyse, kTxtPgModeReseaux);
const MenuItem kFftItem = MakeActionItem(ModeFft, kTxtPgModeAnalyseLower, kTxtPgModeFft);

// The paper page's items: the chart kind, the speed value and unit, the
// pulse editor with its clock, the numeric print period.
void OnPaperKindChanged();
// The setup keeps one speed index, while the page shows a unit and a value. These two bytes give
// the items something to point at, and BuildPaperPage refills them from the index on each build.
uint8_t gSpeedUnitChoice = 0;
uint8_t gSpeedValueChoice = 0;
void NoAction() {}
const MenuItem kPaperKindItem = {OnPaperKindChanged, &gSetup.NumericMode, kItemChoice, 2, kTxtBoutonMode,
                                 kTxtPgPaperKind, nullptr, nullptr};
const MenuItem kSpeedValueItem = {NoAction, &gSpeedValueChoice, kItemByte, 0, kTxtPgVitessePapier, nullptr, nullptr,
                                  nullptr};
const MenuItem kSpeedUnitItem = {NoAction, &gSpeedUnitChoice, kItemChoice, 2, kTxtPgVitesseItem, nullptr, nullptr,
                                 nullptr};
const MenuItem kPulseItem = {OnPulsesPerMmEdited, &gSetup.PulsesPerMm, kItemDigits, 0x15, kTxtPgImpulsion,
                             kTxtPgParMm, nullptr, nullptr};
const MenuItem kClockItem = {OnChartClockSourceChanged, &gSetup.ChartSpeedOption, kItemChoice, 2, kTxtPgVitesseItem,
                             kTxtInterneExterne, nullptr, nullptr};
const MenuItem kPrintPeriodItem = {NoAction, &gSetup.SpeedIndex, kItemByte, 0, kTxtPgVitesseItem, nullptr, nullptr,
                                   nullptr};

void ResetConfigurationItem() { ResetConfiguration(); }
const MenuItem kResetItem = MakeActionItem(ResetConfigurationItem, kTxtPgResetItem, kTxtPgConfigurationItem);
const MenuItem kSaveItem = MakeActionItem(SaveConfigurationToDisk, kTxtPgSauverItem, kTxtPgSurDisque);
const MenuItem kLoadItem = MakeActionItem(LoadConfigurationFromDisk, kTxtPgRecupererItem, kTxtPgSurDisque);

MenuCursor gModeCursor = {};
MenuCursor gPaperCursor = {};
// No clock second equals -1, so the first update draws.
int gLastClockSecond = -1;

void PlaceItem(int column, int row, const MenuItem* item) {
    if (column < 0 || column >= kMenuColumns || row < 0 || row >= kMenuRows) return;
    gMenuItems[column * kMenuRows + row] = item;
}

// NumericMode already holds the new choice when this runs. If a run is in progress the choice is
// undone by flipping it: 0 changed to 1 goes back to 0. The flip is a true undo only while the
// item has exactly two choices. Otherwise the page is rebuilt, because the rows below the paper
// kind depend on it.
void OnPaperKindChanged() {
    if (RejectIfRunning() != 0) {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gSetup.NumericMode = gSetup.NumericMode == 0 ? 1 : 0;
        return;
    }
    DrawModeBanner();
    if (gMenuPageCallback != nullptr) gMenuPageCallback();
}

}  // namespace

// The order of the tests decides when several flags are set: network analysis first, without a
// caption, then FFT, then file before template before memory. ModeBannerText tests in the same
// order, so a new mode has to be added to both.
const PendingMessage* SetModeCaptionMessage() {
    if (gSetup.AnalysisMode == 1) return nullptr;
    if (gSetup.AcquisitionView == 1) return &kCaptionFft;
    if (gSetup.AcquisitionModeOn == 1) {
        if (gSetup.RecordToFile == 1) return &kCaptionFile;
        if (gSetup.TemplateMode == 1) return &kCaptionTemplate;
        return &kCaptionMemory;
    }
    return &kCaptionDirect;
}

void ShowModeMenu() {
    if (RejectIfRunning() != 0) return;
    MenuLock lock;
    gMenuScreen = kTraceScreen;
    ReturnToMainLegacyScreen();
    // Set after ReturnToMainLegacyScreen, which puts the number back to 0.
    gMenuScreen = kModeScreen;
    ClearAllMenuColumns();
    gModeCursor = {};
    for (uint8_t& row : gModeCursor.selectedRow) row = kNoMenuRow;
    gMenuCursor = &gModeCursor;
    gMenuColumnTitles[0] = kTxtBoutonMode;
    // The first rows close up: without a printer memory, template and file take rows 0 to 2, with
    // one they take 1 to 3 below the direct item. Analysis and FFT keep rows 5 and 6 either way.
    int row = 0;
    if (gPaperPrinterFitted != 0) PlaceItem(0, row++, &kDirectItem);
    PlaceItem(0, row++, &kMemoryItem);
    PlaceItem(0, row++, &kTemplateItem);
    PlaceItem(0, row, &kFileItem);
    if (gPowerAnalysisOffered != 0) PlaceItem(0, 5, &kAnalysisItem);
    if (gFftAnalysisOffered != 0) PlaceItem(0, 6, &kFftItem);
    gMenuColumnCount = 1;
    gPendingMessage = SetModeCaptionMessage();
    PostErrorMessage();
    RefreshMenuScreen();
}

TextEntry ModeBannerText() {
    if (gSetup.AnalysisMode == 1) return kTxtPgAnalyseReseau;
    if (gSetup.AcquisitionView == 1) return kTxtPgModeAnalyseFft;
    if (gSetup.AcquisitionModeOn == 1) {
        if (gSetup.RecordToFile == 1) return kTxtPgModeFichier;
        return gSetup.TemplateMode == 1 ? kTxtPgModeGabarit : kTxtPgModeMemoire;
    }
    return kTxtPgModeDirect;
}

// The mode bitmaps are not held here; the banner is its text.
void DrawModeBanner() {
    gTextCursorX = 1;
    gTextCursorY = 1;
    // The analysis name is drawn as two texts, the second one line height lower, so the single
    // text ModeBannerText gives for this mode is not used here.
    if (gSetup.AnalysisMode == 1) {
        DrawTranslatedText(kTxtPgModeAnalyse);
        gTextCursorX = 1;
        gTextCursorY = static_cast<int16_t>(1 + gLineHeight);
        DrawTranslatedText(kTxtPgModeReseaux);
        return;
    }
    DrawTranslatedText(ModeBannerText());
}

void ClearStatusColumns() {
    FillBox(gMenuAreaLeft, 0, gMenuAreaLeft + 160, gMenuAreaTop - 1);
    FillBox(gMenuAreaRight - 160, 0, gMenuAreaRight, gMenuAreaTop - 1);
}

// May be called as often as wanted: it draws only on the trace screen and only when the second
// differs from the one drawn last.
void UpdateStatusClock() {
    if (gMenuScreen != kTraceScreen) return;
    const int second = gClockTimeOfDay.seconds;
    if (second == gLastClockSecond) return;
    gLastClockSecond = second;
    gTextCursorX = static_cast<int16_t>(gMenuAreaRight - 80);
    gTextCursorY = 0;
    DrawTextAtCursor(gClockTimeText);
}

// Splits the index into unit, value within the unit, and the number of values the unit offers.
// From 10 on the unit is 1: index 13 gives value 3, and the count, maximum - 9, includes both
// ends. Below 10 the unit is 0 and the value repeats every five, so 3 and 8 both give 3 and the
// index cannot be recovered from the split.
ChartSpeedSplit SplitChartSpeedIndex(uint32_t index) {
    if (index >= kFirstMmPerSecondIndex) {
        return {1, static_cast<uint8_t>(index - kFirstMmPerSecondIndex),
                static_cast<uint8_t>(gMaxChartSpeedIndex - 9)};
    }
    return {0, static_cast<uint8_t>(index % 5), 5};
}

// Indexes 0 to 33 are written as seconds and 34 to 39 as whole minutes; any other index leaves an
// empty text. The table is in microseconds, so 1800000000 / 60000000 + 0.5 = 30.5, which the cast
// cuts to 30. Adding the half turns the cut into rounding.
void FormatMenuPeriodText(char* buffer, size_t size, int n) {
    if (size == 0) return;
    buffer[0] = '\0';
    if (n < 0 || n > kLastPeriodIndex) return;
    if (n < kFirstMinuteIndex) {
        FormatTimeSeconds(buffer, size, gSamplingPeriods[n] / 1000000.0f, 1);
        return;
    }
    // The table goes on to 30 minutes at its last index; minutes are read
    // from it rather than from a fixed text.
    const int minutes = static_cast<int>(gSamplingPeriods[n] / 60000000.0f + 0.5f);
    std::snprintf(buffer, size, "%d%s", minutes, Tr(kTxtPgMinutes));
}

// The digit editor can leave any 16-bit value, so it is brought into 160 to 50000 before
// ApplyPulsesPerMm uses it: 120 becomes 160 and 60000 becomes 50000. The inner block releases the
// mutex before the touch is marked as consumed.
void OnPulsesPerMmEdited() {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        uint16_t& tenths = gSetup.PulsesPerMm;
        if (tenths <= kMinPulseTenths) tenths = kMinPulseTenths;
        if (tenths > kMaxPulseTenths - 1) tenths = kMaxPulseTenths;
        ApplyPulsesPerMm();
    }
    gTouchDragState = 1;
}

// The page is rebuilt because the clock source decides whether the speed rows or the pulse row are
// shown.
void OnChartClockSourceChanged() {
    if (gMenuPageCallback != nullptr) gMenuPageCallback();
    RestartChartAtNewSpeed();
}

void BuildPaperPage() {
    MenuLock lock;
    const ChartSpeedSplit split = SplitChartSpeedIndex(gSetup.ChartSpeedIndex);
    gSpeedUnitChoice = split.unit;
    gSpeedValueChoice = split.value;
    // The paper column is added after the columns already counted. With all 31 in use it replaces
    // the last one, column 30, and the count stays at 31.
    const int column = gMenuColumnCount < kMenuColumns ? gMenuColumnCount : kMenuColumns - 1;
    ClearMenuColumn(column);
    gMenuColumnTitles[column] = kTxtBoutonPapier;
    PlaceItem(column, 0, &kPaperKindItem);
    // The clock item sits in row 3 below the speed value and unit, but in row 2 below the single
    // pulse row. Numeric printing shows only the period.
    if (gSetup.NumericMode == 0) {
        if (gSetup.ChartSpeedOption == 0) {
            PlaceItem(column, 1, &kSpeedValueItem);
            PlaceItem(column, 2, &kSpeedUnitItem);
            PlaceItem(column, 3, &kClockItem);
        } else {
            PlaceItem(column, 1, &kPulseItem);
            PlaceItem(column, 2, &kClockItem);
        }
    } else {
        PlaceItem(column, 1, &kPrintPeriodItem);
    }
    gMenuColumnCount = static_cast<uint8_t>(column + 1);
}

// Joins the paper kind and the speed into one line. With the external clock on a graphic chart,
// 160 tenths are added as " 16.0" and the unit; in numeric mode the external text stands alone.
// The internal clock gives the print period or the chart speed instead.
void FormatPaperLine(char* buffer, size_t size) {
    if (size == 0) return;
    char speed[48] = "";
    if (gSetup.ChartSpeedOption != 0) {
        std::snprintf(speed, sizeof speed, "%s", Tr(kTxtPgExterneVl16));
        if (gSetup.NumericMode == 0) {
            const size_t used = std::strlen(speed);
            std::snprintf(speed + used, sizeof speed - used, "%5.1f%s", gSetup.PulsesPerMm / 10.0, Tr(kTxtPgParMm));
        }
    } else if (gSetup.NumericMode != 0) {
        FormatMenuPeriodText(speed, sizeof speed, static_cast<int>(gSetup.SpeedIndex));
    } else {
        FormatChartSpeedText(static_cast<uint8_t>(gSetup.ChartSpeedIndex), speed, sizeof speed, 0);
    }
    std::snprintf(buffer, size, "%s %s %s %s", Tr(kTxtBoutonMode), TrVariant(kTxtPgPaperKind, gSetup.NumericMode != 0),
                  Tr(kTxtPgVitessePapier), speed);
}

// Leaves gMenuColumnCount alone, so it can also refill a column in place, as
// SaveConfigurationFromMenu does after the name editor. A caller starting a new page sets the
// count itself.
void BuildConfigurationColumn(int column) {
    if (column < 0 || column >= kMenuColumns) return;
    MenuLock lock;
    ClearMenuColumn(column);
    gMenuColumnTitles[column] = kTxtPgConfigurationItem;
    PlaceItem(column, 0, &kResetItem);
    PlaceItem(column, 1, &kSaveItem);
    PlaceItem(column, 2, &kLoadItem);
}

namespace {

MenuCursor gConfigurationCursor = {};

// Brings a page to a known start: no items or titles, no columns counted, column 0 active and no
// row selected. The caller holds MenuLock across this, the build and the refresh, so no other menu
// entry sees a half-filled page.
void StartPage(MenuCursor* cursor) {
    ReturnToMainLegacyScreen();
    ClearAllMenuColumns();
    gMenuColumnCount = 0;
    *cursor = {};
    for (uint8_t& row : cursor->selectedRow) row = kNoMenuRow;
    gMenuCursor = cursor;
}

}  // namespace

void ShowConfigurationPage() {
    MenuLock lock;
    StartPage(&gConfigurationCursor);
    BuildConfigurationColumn(0);
    gMenuColumnCount = 1;
    RefreshMenuScreen();
}

void ShowPaperMenu() {
    MenuLock lock;
    StartPage(&gPaperCursor);
    BuildPaperPage();
    RefreshMenuScreen();
}

namespace {

void StoreDisplayKind(uint8_t xy) {
    if (RejectIfRunning() != 0) return;
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    gSetup.DisplayView = xy;
    gSetup.DisplayKind = xy;
}

}  // namespace

void SelectXyItem() { StoreDisplayKind(1); }
void SelectFtItem() { StoreDisplayKind(0); }

// Undoes the stored choice during a run, in the same way as OnPaperKindChanged. Otherwise the
// displayed view follows the chosen kind only while AcquisitionModeOn is 1; in the other modes the
// choice is kept without changing the view. The mutex is released before the page is rebuilt.
void OnMemoryXyChoice() {
    if (RejectIfRunning() != 0) {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gSetup.DisplayKind = gSetup.DisplayKind == 0 ? 1 : 0;
        return;
    }
    DrawModeBanner();
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (gSetup.AcquisitionModeOn == 1) gSetup.DisplayView = gSetup.DisplayKind == 1 ? 1 : 0;
    }
    if (gMenuPageCallback != nullptr) gMenuPageCallback();
}

void SetGridPattern(uint8_t pattern) {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        // Patterns 0 to 3 are kept and anything higher falls back to 0.
        gSetup.GridPattern = pattern <= 3 ? pattern : 0;
    }
    RebuildReticleColumn();
}

void SetGridLineWidth(uint8_t width) {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        // The setup holds only two widths, so every non-zero width is stored as 1.
        gSetup.GridOption = width != 0 ? 1 : 0;
    }
    RebuildReticleColumn();
}

void FormatBmpNameLine(char* buffer, size_t size, size_t width) {
    if (size == 0) return;
    // Each copy is one byte longer than its field and starts zeroed, so a name that fills the
    // whole field still ends in a zero. Copying under the mutex lets the formatting run without
    // it.
    char name[sizeof gSetup.BmpFileName + 1] = "";
    char folder[sizeof gSetup.BmpFolder + 1] = "";
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        std::memcpy(name, gSetup.BmpFileName, sizeof gSetup.BmpFileName);
        std::memcpy(folder, gSetup.BmpFolder, sizeof gSetup.BmpFolder);
    }
    if (name[0] == '\0') {
        std::snprintf(buffer, size, " ? ");
        return;
    }
    char file[sizeof name + 4];
    std::snprintf(file, sizeof file, "%s.bmp", name);
    const size_t fileLength = std::strlen(file);
    const size_t folderLength = std::strlen(folder);
    if (folderLength + fileLength <= width) {
        std::snprintf(buffer, size, "%s%s", folder, file);
        return;
    }
    // The folder's start, cut to leave room for the mark and the name.
    const size_t kept = width > fileLength + kFolderCutMarkLength ? width - fileLength - kFolderCutMarkLength : 0;
    // The file name is never shortened to fit the width, only the folder is. With a width of 30
    // and a file name of 12, the folder keeps 18 characters less the length of the mark; when
    // nothing is left, the mark and the name stand alone and only size limits them.
    std::snprintf(buffer, size, "%.*s%s%s", static_cast<int>(kept), folder, kFolderCutMark, file);
}

// The choice is stored by the menu engine; the setup's persistence mark is
// empty in this instrument.
void OnPlotBmpItem() {}

// Does nothing while a printout is pending. The text is copied first so that the mutex is not held
// during printing, and the whole field is passed on by its size, not up to a zero.
void WriteMarkTextOnPaper() {
    if (gPaperPrintoutPending.load() != 0) return;
    char text[sizeof gSavedState.MarkText];
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        std::memcpy(text, gSavedState.MarkText, sizeof text);
    }
    PrintTextOnPaper(text, sizeof text);
}

void OpenDiagramEditorFromPaper() {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        // Without the mutex the view cannot be changed, so the editor is not opened at all.
        if (!hold.held()) return;
        // The editor works on the F(t) view; "Retour" brings the kind back.
        if (gSetup.DisplayView != 0 && gDisplayKindMemory == 0) {
            // Stored as view + 1 so that 0 can mean nothing remembered: view 1 is kept as 2. A
            // kind remembered earlier is not replaced, so opening the editor again does not lose
            // it.
            gDisplayKindMemory = static_cast<uint8_t>(gSetup.DisplayView + 1);
        }
        gSetup.DisplayView = 0;
    }
    gMemoryViewOn = 0;
    OnModifyDiagramsItem();
    RedrawStatusArea();
}

namespace {

constexpr uint8_t kFileNameTextFlag = 0x80;
constexpr uint8_t kFileStatusOk = 1;
constexpr uint8_t kFileStatusExists = 4;
constexpr uint8_t kFileStatusNameRefused = 5;

void DrawBmpNameLine() {
    char text[kBmpNameWideWidth + 1];
    FormatBmpNameLine(text, sizeof text, kBmpNameWideWidth);
    DrawTextAtCursor(text);
}

char gConfigNameEdit[kConfigNameLength + 1] = {};
// The keyboard's file-name mode on the configuration name.
const MenuItem kConfigNameItem = {nullptr, gConfigNameEdit, kItemText, kConfigNameLength | kFileNameTextFlag,
                                  kTxtPgSauverItem, kTxtPgSurDisque, nullptr, nullptr};
const PendingMessage kSavedMessage = {1, kTxtSauvegardeEnCours};

// The run check comes first, and the disk is not asked for when it refuses.
bool ConfigurationMediumReady() { return RejectIfRunning() == 0 && RequireUsbDisk() == 0; }

}  // namespace

const MenuItem kPlotBmpItem = {OnPlotBmpItem, &gSetup.PlotBmpFile, kItemChoiceSideBySide, 2, kTxtPgTracerBmp,
                               kTxtTsSansAvec, nullptr, nullptr};
const MenuItem kBmpNameLineItem = {DrawBmpNameLine, nullptr, kItemCustom, 1, nullptr, nullptr, nullptr, nullptr};
const MenuItem kWriteMarkItem = MakeActionItem(WriteMarkTextOnPaper, kTxtPgEcrire);
const MenuItem kPaperDiagramsItem = MakeActionItem(OpenDiagramEditorFromPaper, kTxtTsModification, kTxtTsDiagrammes);

void SaveConfigurationToDisk() {
    // The name item is written straight into the active column, so there must be one within the
    // tables.
    if (gMenuCursor == nullptr || gMenuCursor->activeColumn >= kMenuColumns) return;
    if (!ConfigurationMediumReady()) return;
    MenuLock lock;
    gFileListState.chosenFilter = kFileFilterConfig;
    // The name starts as blanks over its full length; SaveConfigurationFromMenu strips those left
    // at the end.
    std::memset(gConfigNameEdit, ' ', kConfigNameLength);
    gConfigNameEdit[kConfigNameLength] = '\0';
    const int column = gMenuCursor->activeColumn;
    ClearMenuColumn(column);
    gMenuItems[column * kMenuRows] = &kConfigNameItem;
    gLastMenuKey = kNoMenuRow;
    OpenTextEditor(0);
    // Set after OpenTextEditor, so this callback is the one in force while the name is edited.
    gMenuValidateCallback = SaveConfigurationFromMenu;
}

void SaveConfigurationFromMenu() {
    if (RejectIfRunning() != 0) return;
    char name[kConfigNameLength + 1] = {};
    std::memcpy(name, gTextEdit.buffer, kConfigNameLength);
    // Blanks are cut from the end only: "AB  " becomes "AB", while "A B" keeps its inner blank. A
    // name of nothing but blanks becomes empty and is refused below.
    for (size_t n = std::strlen(name); n > 0 && name[n - 1] == ' '; --n) name[n - 1] = '\0';
    char path[kCurrentFilePathSize + 8] = "";
    BuildActiveFolderPath(path);
    const size_t used = std::strlen(path);
    const int n = std::snprintf(path + used, sizeof path - used, "%s", name);
    // snprintf returns the length it wanted, even when it had to cut the text, so a name too long
    // for path is caught here as well. The sum must stay below the size to leave a byte for the
    // closing zero.
    if (name[0] == '\0' || n < 0 || used + static_cast<size_t>(n) + std::strlen(".cnf") >= kCurrentFilePathSize) {
        gRecordingStatus = kFileStatusNameRefused;
        PostRecordingErrorMessage();
        return;
    }
    gConfigSaveAsText = 0;
    // The length with ".cnf" was checked against the file path above.
    std::memcpy(gCurrentFilePath, path, used + n);
    // sizeof counts the closing zero of ".cnf", so this copy also ends the path.
    std::memcpy(gCurrentFilePath + used + n, ".cnf", sizeof ".cnf");
    if (IsFileMissing(gCurrentFilePath) == 0) {
        // The "Valider" of this question deletes the old file and saves again.
        gRecordingStatus = kFileStatusExists;
        PostRecordingErrorMessage();
        ShowConfirmColumn(nullptr, 5);
        // The kind 5 column runs gFileManagerValidate through its own item. Pointing the general
        // callback at the same hook replaces this function, which would otherwise find the file
        // again and repeat the question.
        gMenuValidateCallback = gFileManagerValidate;
        return;
    }
    // Takes the path without ".cnf". Both the return value and the status must report success;
    // otherwise the name editor's column stays as it is.
    if (SaveConfigurationFile(path) != 0 || gRecordingStatus != kFileStatusOk) return;
    if (gMenuCursor != nullptr) BuildConfigurationColumn(gMenuCursor->activeColumn);
    // Has to precede the refresh, which draws nothing while the state is still that of the text
    // keyboard. The message is also set first, because the refresh posts it.
    gMenuUiState = kMenuUiMenuShown;
    gPendingMessage = &kSavedMessage;
    RefreshMenuScreen();
    char freeSpace[64];
    FormatFreeSpaceText(freeSpace, sizeof freeSpace);
    DrawTextAtCursor(freeSpace);
}

void LoadConfigurationFromDisk() {
    // If the check refuses, the page on screen is not replaced by the file list.
    if (!ConfigurationMediumReady()) return;
    ShowFileManagerPage(kFileFilterConfig);
}
