#include "menus/mode_paper_pages.h"

#include <cstdio>
#include <cstring>

#include "acquisition/channel_programming.h"
#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "display/chart_texts.h"
#include "display/time_texts.h"
#include "menus/acquisition_mode.h"
#include "menus/configuration_actions.h"
#include "menus/legacy_main_pages.h"
#include "menus/menu_model.h"
#include "menus/reject_if_running.h"
#include "menus/setting_actions.h"
#include "platform/os/os_sync.h"
#include "remote/clock_texts.h"
#include "runtime/program_entry.h"
#include "texts/text_tables.h"

uint8_t gPaperPrinterFitted = 0;
uint8_t gPowerAnalysisOffered = 1;
uint8_t gFftAnalysisOffered = 0;

namespace {

constexpr uint8_t kTraceScreen = 11;
constexpr uint8_t kModeScreen = 19;
constexpr int kFirstMinuteIndex = 34;
constexpr int kLastPeriodIndex = 39;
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
const MenuItem kSaveItem = MakeActionItem(NoAction, kTxtPgSauverItem, kTxtPgSurDisque);
const MenuItem kLoadItem = MakeActionItem(NoAction, kTxtPgRecupererItem, kTxtPgSurDisque);

MenuCursor gModeCursor = {};
MenuCursor gPaperCursor = {};
int gLastClockSecond = -1;

void PlaceItem(int column, int row, const MenuItem* item) {
    if (column < 0 || column >= kMenuColumns || row < 0 || row >= kMenuRows) return;
    gMenuItems[column * kMenuRows + row] = item;
}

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
    gMenuScreen = kModeScreen;
    ClearAllMenuColumns();
    gModeCursor = {};
    for (uint8_t& row : gModeCursor.selectedRow) row = kNoMenuRow;
    gMenuCursor = &gModeCursor;
    gMenuColumnTitles[0] = kTxtBoutonMode;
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

void UpdateStatusClock() {
    if (gMenuScreen != kTraceScreen) return;
    const int second = gClockTimeOfDay.seconds;
    if (second == gLastClockSecond) return;
    gLastClockSecond = second;
    gTextCursorX = static_cast<int16_t>(gMenuAreaRight - 80);
    gTextCursorY = 0;
    DrawTextAtCursor(gClockTimeText);
}

ChartSpeedSplit SplitChartSpeedIndex(uint32_t index) {
    if (index >= kFirstMmPerSecondIndex) {
        return {1, static_cast<uint8_t>(index - kFirstMmPerSecondIndex),
                static_cast<uint8_t>(gMaxChartSpeedIndex - 9)};
    }
    return {0, static_cast<uint8_t>(index % 5), 5};
}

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

void OnChartClockSourceChanged() {
    if (gMenuPageCallback != nullptr) gMenuPageCallback();
    RestartChartAtNewSpeed();
}

void BuildPaperPage() {
    MenuLock lock;
    const ChartSpeedSplit split = SplitChartSpeedIndex(gSetup.ChartSpeedIndex);
    gSpeedUnitChoice = split.unit;
    gSpeedValueChoice = split.value;
    const int column = gMenuColumnCount < kMenuColumns ? gMenuColumnCount : kMenuColumns - 1;
    ClearMenuColumn(column);
    gMenuColumnTitles[column] = kTxtBoutonPapier;
    PlaceItem(column, 0, &kPaperKindItem);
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

// The chart layout page is rebuilt with the grid by its own builder.
void SetGridPattern(uint8_t pattern) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    gSetup.GridPattern = pattern <= 3 ? pattern : 0;
}

void SetGridLineWidth(uint8_t width) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    gSetup.GridOption = width != 0 ? 1 : 0;
}
