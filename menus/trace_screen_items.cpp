/*
 * Fills the columns of the drawn trace screen with menu items and carries out what those items do.
 * Builders place pointers to constant items in the shared gMenuItems grid. Handlers expect a new
 * value to be in its variable already, bring it into range where needed, then redraw, restart the
 * display or arm its trigger. gTraceScreenState remembers which part of the screen is open, and
 * the return item picks its destination from it. Several handlers branch on gMemoryViewOn, because
 * a stored acquisition is shown again or rebuilt where a live trace is restarted.
 */
#include "display/ft_page_state.h"
#include "menus/trace_screen_items.h"

#include <cstdio>
#include <cstring>

#include "acquisition/acquisition_states.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/module_bus.h"
#include "acquisition/pulse_inputs.h"
#include "acquisition/run_control.h"
#include "acquisition/run_programming.h"
#include "acquisition/sweep_capture.h"
#include "acquisition/trace_ring.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/pending_message.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/value_format.h"
#include "display/chart_texts.h"
#include "display/display_controls.h"
#include "display/trace_cursors.h"
#include "display/trace_renderer.h"
#include "display/trace_view.h"
#include "menus/acquisition_mode.h"
#include "menus/colour_editor.h"
#include "display/cursor_overlay.h"
#include "menus/drawn_cursor_view.h"
#include "menus/file_manager_page.h"
#include "menus/readout_row_editor.h"
#include "core/setting_actions.h"
#include "platform/os/os_sync.h"
#include "storage/record_reader.h"
#include "core/storage_media.h"
#include "texts/text_tables.h"

uint8_t gTraceScreenState = kTraceStateMain;
uint8_t gSpeedEdit = 0;
uint8_t gTimeBaseSource = 0;
uint8_t gXyPenDown = 1;
uint8_t gXyVectors = 0;
uint8_t gCustomGrid = 0;
uint8_t gBlockEdit = 0;
char gSpeedItemText[32] = {};

namespace {

constexpr uint8_t kTraceScreen = 11;
constexpr uint8_t kLastSpeedIndex = 30;
constexpr int8_t kLevelLimit = 100;
constexpr uint8_t kPositionLimit = 10;
constexpr uint8_t kPositionWrap = 100;
constexpr uint8_t kNumericModeNone = 2;
// Value of gNumericDisplayMode beside the 0 and 1 that are copied straight from
// gSetup.NumericDisplay.
constexpr uint8_t kKindXy = 1;

// Has static lifetime because OnAutoSetItem hands out its address through gPendingMessage instead
// of a copy.
const PendingMessage kAutoSetQuestion = {0x0201, kTxtAttentionConfigurationVoies};

bool StoredView() { return gMemoryViewOn != 0; }
bool TraceScreenShown() { return gMenuScreen == kTraceScreen; }

// Takes a plain function pointer, so the lambdas passed in cannot capture and must reach their
// data through globals. The lock object ends with this function, so the redraw or trigger call
// that follows in a handler runs outside its scope.
void WithSetup(void (*change)()) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    change();
}

// Redraws without a rebuild, and does nothing while another menu screen is up; the changed setting
// then simply waits in the setup.
void RedrawIfShown() {
    if (TraceScreenShown()) RedrawTraceNoRebuild();
}

// The colour editor gets the address of the setup word itself, so that word must outlive the
// editing. Without a menu cursor the target is still set, but no column is opened.
void OpenColour(uint32_t* colour) {
    gColourTarget = colour;
    if (gMenuCursor != nullptr) ShowColourEditorColumn(gMenuCursor->activeColumn);
}

// The grid is stored column by column: column 1, row 2 is entry kMenuRows + 2. An item beyond the
// last row or outside the columns is dropped silently, so a builder that grows past kMenuRows
// loses its last items. Rows are expected to count up from 0.
void Put(int column, int row, const MenuItem* item) {
    if (column >= 0 && column < kMenuColumns && row < kMenuRows) gMenuItems[column * kMenuRows + row] = item;
}

// If the mutex cannot be had in time, the display kind stays as it was and nothing is redrawn. The
// inner block releases the lock before OnDisplayKindItem runs, which reads the new kind back from
// gSetup.
void ChooseDisplayKind(uint8_t kind) {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (!hold.held()) return;
        gSetup.DisplayView = kind;
    }
    OnDisplayKindItem();
}
void OnFtItem() { ChooseDisplayKind(0); }
void OnXyItem() { ChooseDisplayKind(kKindXy); }
void OnNumericItem() { ChooseDisplayKind(2); }

const MenuItem kFtItem = {OnFtItem, nullptr, kItemAction, 1, kTxtTsFt, nullptr, nullptr, nullptr};
const MenuItem kXyItem = {OnXyItem, nullptr, kItemAction, 1, kTxtTsXy, nullptr, nullptr, nullptr};
const MenuItem kNumericItem = {OnNumericItem, nullptr, kItemAction, 1, kTxtTsNumerique, nullptr, nullptr, nullptr};
const MenuItem kFullScreenItem = {OnFullScreenItem, nullptr, kItemAction, 1, kTxtTsPleinEcran, nullptr, nullptr,
                                  nullptr};
const MenuItem kModifyItem = {OnModifyDiagramsItem, nullptr, kItemAction, 2, kTxtTsModification, kTxtTsDiagrammes,
                              nullptr, nullptr};
// Replaces the column under the cursor but leaves gTraceScreenState alone, so the return item in
// the new column acts on the state that was set before.
void OnOptionColumnItem() {
    if (gMenuCursor == nullptr) return;
    BuildTraceOptionColumn(gMenuCursor->activeColumn);
    RefreshMenuScreen();
}
const MenuItem kOptionItem = {OnOptionColumnItem, nullptr, kItemAction, 2, kTxtTsOption, kTxtTsGraphique, nullptr,
                              nullptr};
const MenuItem kBoundaryItem = {OnBoundaryItem, &gSetup.ShowBoundary, kItemChoiceSideBySide, 2, kTxtTsBorne,
                                kTxtTsSansAvec, nullptr, nullptr};
// Shares its handler with kBoundaryItem: the choice lives in the setup byte each item points to,
// and the handler needs nothing but a redraw.
const MenuItem kBoundaryKindItem = {OnBoundaryItem, &gSetup.BoundaryMultiple, kItemChoiceSideBySide, 2, kTxtTsBorne,
                                    kTxtTsSimpleMultiple, nullptr, nullptr};
const MenuItem kNumericDisplayItem = {OnNumericDisplayItem, nullptr, kItemAction, 2, kTxtTsAffichage,
                                      kTxtTsNumeriqueMin, nullptr, nullptr};
const MenuItem kNewWindowItem = {OnNewWindowItem, nullptr, kItemAction, 2, kTxtTsNouvelle, kTxtTsFenetre, nullptr,
                                 nullptr};
const MenuItem kSpeedItem = {OnSpeedItem, &gSpeedEdit, kItemByte, 2, kTxtTsVitesse, nullptr, nullptr, nullptr};
const MenuItem kTimeBaseItem = {OnTimeBaseSourceItem, &gTimeBaseSource, kItemChoiceSideBySide, 2, kTxtTsBaseDeTemps,
                                kTxtTsManuelPapier, nullptr, nullptr};
const MenuItem kXChannelItem = {OnXChannelItem, &gSetup.XChannel, kItemChannel, 2, kTxtTsVoieX, nullptr, nullptr,
                                nullptr};
// Shares OnXChannelItem with the X channel item, so a change here also brings XChannel back into
// range before the refresh.
const MenuItem kSeveralYItem = {OnXChannelItem, &gSetup.MoreYChannels, kItemChoiceSideBySide, 2, kTxtTsVoieY,
                                kTxtTsUnSeulPlusieurs, nullptr, nullptr};
const MenuItem kXyStyleItem = {OnXyStyleItem, &gXyVectors, kItemChoiceSideBySide, 2, nullptr, kTxtTsPointVecteur,
                               nullptr, nullptr};
const MenuItem kPenItem = {OnXyPenItem, &gXyPenDown, kItemChoiceSideBySide, 2, kTxtTsTrace, kTxtTsOuiNon, nullptr,
                           nullptr};
const MenuItem kCustomGridItem = {OnCustomGridItem, &gCustomGrid, kItemChoiceSideBySide, 2, kTxtTsReticulePerso,
                                  kTxtTsSansAvec, nullptr, nullptr};
const MenuItem kXyResetItem = {OnTraceResetItem, nullptr, kItemAction, 1, kTxtTsReset, nullptr, nullptr, nullptr};
const MenuItem kLoadFileItem = {OnLoadFileItem, nullptr, kItemAction, 2, kTxtTsCharger, kTxtTsFichier, nullptr,
                                nullptr};
const MenuItem kBlockItem = {OnBlockItem, &gBlockEdit, kItemByte, 1, kTxtTsBloc, nullptr, nullptr, nullptr};
const MenuItem kBlocksFilesItem = {OnBlocksAndFilesItem, nullptr, kItemAction, 2, kTxtTsBlocsEt, kTxtTsFichiers,
                                   nullptr, nullptr};
const MenuItem kStoredScreenItem = {OnStoredScreenItem, nullptr, kItemAction, 1, kTxtTsEcran, nullptr, nullptr,
                                    nullptr};
// Saving the screen to a bitmap is an operation this instrument does not
// have: the item calls it and nothing happens.
void SaveScreenToBitmap() {}
const MenuItem kScreenCopyItem = {SaveScreenToBitmap, nullptr, kItemAction, 2, kTxtTsCopieEcran, kTxtTsDansBmp,
                                  nullptr, nullptr};
// "Calcul math.": the read-out row editor in place of the active column.
void OnMathItem() {
    if (gMenuCursor == nullptr) return;
    BuildReadoutEditorColumn(gMenuCursor->activeColumn);
    RefreshMenuScreen();
}
const MenuItem kMathItem = {OnMathItem, nullptr, kItemAction, 1, kTxtTsCalculMath, nullptr, nullptr, nullptr};
const MenuItem kScreenItem = {OnMainScreenItem, nullptr, kItemAction, 1, kTxtTsEcran, nullptr, nullptr, nullptr};
const MenuItem kFreezeItem = {OnFreezeItem, nullptr, kItemAction, 1, kTxtTsStop, nullptr, nullptr, nullptr};
// Same toggle handler as kFreezeItem. BuildTraceMainColumn shows one of the two according to
// gTraceHold, so the label names what the next press does.
const MenuItem kRestartItem = {OnFreezeItem, nullptr, kItemAction, 1, kTxtTsRelancer, nullptr, nullptr, nullptr};
const MenuItem kTriggerItem = {OnTriggerColumnItem, nullptr, kItemAction, 1, kTxtTsDeclenchement, nullptr, nullptr,
                               nullptr};
const MenuItem kAutoSetItem = {OnAutoSetItem, nullptr, kItemAction, 2, kTxtTsAuto, kTxtTsSet, nullptr, nullptr};
const MenuItem kBackgroundItem = {OnBackgroundColourItem, nullptr, kItemAction, 1, kTxtTsFond, nullptr, nullptr,
                                  nullptr};
const MenuItem kGridItem = {OnGridColourItem, nullptr, kItemAction, 1, kTxtTsReticule, nullptr, nullptr, nullptr};
const MenuItem kCursorItem = {OnCursorColourItem, nullptr, kItemAction, 1, kTxtTsCurseur, nullptr, nullptr, nullptr};
// Carries neither a handler nor a value, so code that runs an item must allow for a null handler.
const MenuItem kNoteItem = {nullptr, nullptr, kItemAction, 1, kTxtTsAnnotation, nullptr, nullptr, nullptr};
const MenuItem kZoomCursorItem = {OnZoomCursorItem, nullptr, kItemAction, 2, kTxtTsZoom, kTxtTsCurseur, nullptr,
                                  nullptr};

// "Couleur": the colour column in place of the active one.
void OnColourColumnItem() {
    if (gMenuCursor == nullptr) return;
    // Taken before the column is cleared and held through the refresh, so another holder of the
    // menu lock cannot meet a half-filled column.
    MenuLock lock;
    const int column = gMenuCursor->activeColumn;
    ClearMenuColumn(column);
    int row = 0;
    for (const MenuItem* item : {&kBackgroundItem, &kGridItem, &kCursorItem, &kNoteItem}) Put(column, row++, item);
    RefreshMenuScreen();
}
const MenuItem kColourItem = {OnColourColumnItem, nullptr, kItemAction, 1, kTxtTsCouleur, nullptr, nullptr, nullptr};
const MenuItem kTraceReturnItem = {OnTraceReturnItem, nullptr, kItemAction, 1, kTxtRetour, nullptr, nullptr, nullptr};
const MenuItem kTriggerChannelItem = {OnTriggerChannelItem, &gSetup.DisplayTriggerChannel, kItemChannel, 2,
                                      kTxtTsEntreeDecl, nullptr, nullptr, nullptr};
const MenuItem kTriggerLevelItem = {OnTriggerLevelItem, &gSetup.DisplayTriggerLevel, kItemSignedByte, 4,
                                    kTxtTsNiveau, kTxtTsUniteLevel, nullptr, nullptr};
const MenuItem kTriggerPositionItem = {OnTriggerPositionItem, &gSetup.DisplayTriggerPosition, kItemByte, 2,
                                       kTxtTsPositionDecl, kTxtTsUniteDiv, nullptr, nullptr};
const MenuItem kTriggerEdgeItem = {OnTriggerEdgeItem, &gSetup.DisplayTriggerEdge, kItemChoiceSideBySide, 2,
                                   kTxtTsFront, kTxtTsFronts, nullptr, nullptr};

}  // namespace

// Works from gSetup.DisplayView, so the kind must be stored before the call. XY goes through
// SelectXyDisplay alone; the other kinds share ApplyDisplayKind.
void OnDisplayKindItem() {
    if (gSetup.DisplayView == kKindXy) {
        SelectXyDisplay();
        return;
    }
    ApplyDisplayKind();
}

void OnFullScreenItem() {
    gFullScreen = gFullScreen != 0 ? 0 : 1;
    // Numeric mode 1 does not survive the switch to full screen and is not put back on leaving it.
    // Mode 2 is left untouched.
    if (gFullScreen != 0 && gNumericDisplayMode == 1) gNumericDisplayMode = 0;
    // In the stored view the flags change and the live display is neither rebuilt nor restarted.
    if (StoredView()) return;
    if (gFullScreen != 0) {
        RebuildDisplay();
    } else {
        RestartDisplay();
    }
}

void OnBackgroundColourItem() { OpenColour(&gSetup.BackgroundColour); }
void OnGridColourItem() { OpenColour(&gSetup.GridColour); }
void OnCursorColourItem() { OpenColour(&gSetup.CursorColour); }

// The order of the two limits matters. An index above 30 counts as invalid and becomes 0, then the
// result is held to gMaxChartSpeedIndex. With a maximum of 24, an edit value of 28 gives 24, while
// 35 or a byte wrapped to 255 gives 0.
void OnSpeedItem() {
    if (gSpeedEdit > kLastSpeedIndex) gSpeedEdit = 0;
    if (gSpeedEdit > gMaxChartSpeedIndex) gSpeedEdit = gMaxChartSpeedIndex;
    SetChartSpeedIndex(gSpeedEdit);
    FormatChartSpeedText(gSpeedEdit, gSpeedItemText, sizeof(gSpeedItemText), 1);
    // Cuts the text at its first dash; a text without one is kept whole.
    char* dash = strchr(gSpeedItemText, '-');
    if (dash != nullptr) *dash = '\0';
}

void OnTimeBaseSourceItem() {
    ResetTraceView();
    ApplyDisplayTimeBase();
    {
        // The index is read after ApplyDisplayTimeBase, so the setup records the speed in force
        // after that call. If the lock is not obtained the setup keeps its former index, and the
        // display is still refreshed.
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (hold.held()) gSetup.DisplayTimeBaseIndex = static_cast<uint32_t>(gDisplaySpeedIndex.load());
    }
    if (TraceScreenShown()) RefreshDisplay();
}

void OnTriggerChannelItem() {
    WithSetup([] {
        // With 12 channels installed, 12 or 200 becomes 11. The test for zero channels keeps the
        // subtraction from giving -1, which would turn into 255 in the byte.
        if (gSetup.DisplayTriggerChannel >= gInstalledChannels) {
            gSetup.DisplayTriggerChannel = static_cast<uint8_t>(gInstalledChannels > 0 ? gInstalledChannels - 1 : 0);
        }
    });
    ArmDisplayTrigger();
}

// The state is set before the restart, and from it OnTraceReturnItem later falls into its default
// case and goes to the diagrams state.
void OnTriggerColumnItem() {
    gTraceScreenState = kTraceStateTrigger;
    RestartDisplay();
}

void OnTriggerLevelItem() {
    WithSetup([] {
        int8_t& level = gSetup.DisplayTriggerLevel;
        // The lower test reads "at most -101", so -100 itself is kept: -120 becomes -100 and 127
        // becomes 100.
        if (level <= -kLevelLimit - 1) level = -kLevelLimit;
        if (level > kLevelLimit) level = kLevelLimit;
    });
    ArmDisplayTrigger();
}

void OnTriggerPositionItem() {
    WithSetup([] {
        uint8_t& position = gSetup.DisplayTriggerPosition;
        // This test must come before the next one. A byte wrapped below zero, such as 255, becomes
        // 0 here; with the order reversed it would end at 10. Values from 11 to 100 become 10, and
        // 0 to 10 stay.
        if (position > kPositionWrap) position = 0;
        if (position > kPositionLimit) position = kPositionLimit;
    });
    // Requested before the trigger is armed, so the flag is already up when the display acts on
    // the new position.
    gTraceFullRedraw = 1;
    ArmDisplayTrigger();
}

void OnTriggerEdgeItem() { ArmDisplayTrigger(); }

// Changes no channel setup itself; it leaves the question pending and posts it. The pointer must
// be set first, since the post carries no argument.
void OnAutoSetItem() {
    gPendingMessage = &kAutoSetQuestion;
    PostErrorMessage();
}

void OnModifyDiagramsItem() {
    gTraceScreenState = kTraceStateDiagrams;
    RefreshDisplay();
}

void OnFreezeItem() { ToggleDisplayHold(); }

void OnXChannelItem() {
    WithSetup([] { ClampChannelIndex(&gSetup.XChannel); });
    RefreshDisplay();
}

// A stored trace needs just the refresh. A live one also has its time base applied and its channel
// set loaded again.
void OnXyStyleItem() {
    RefreshDisplay();
    if (StoredView()) return;
    ApplyDisplayTimeBase();
    LoadDisplayChannelSet();
}

void OnXyPenItem() { ResetXyPoints(); }

void OnCustomGridItem() {
    RefreshDisplay();
    // The display column takes the place of the column under the cursor, so choosing the grid also
    // leaves the XY items.
    if (gMenuCursor != nullptr) BuildTraceDisplayColumn(gMenuCursor->activeColumn);
}

void OnTraceResetItem() {
    RestartSpecialChannels();
    ClearTraceBitmaps();
    RefreshDisplay();
}

void OnLoadFileItem() {
    // A nonzero result ends the action here, before the file manager page opens.
    if (RequireUsbDisk() != 0) return;
    ShowFileManagerPage(kFileFilterRecords);
}

void OnBlockItem() {
    // Cached file pages are dropped before the new block is selected, so that the display that
    // follows does not draw on pages of the block shown before.
    ResetFilePageCache();
    SelectBlockForReview(gBlockEdit);
    ShowStoredAcquisition();
}

void OnBlocksAndFilesItem() {
    gTraceScreenState = kTraceStateBlocks;
    ShowStoredAcquisition();
}

// Sets the same state as OnMainScreenItem, but shows the stored acquisition where that one
// restarts the live display.
void OnStoredScreenItem() {
    gTraceScreenState = kTraceStateDisplay;
    ShowStoredAcquisition();
}

void OnMainScreenItem() {
    gTraceScreenState = kTraceStateDisplay;
    RestartDisplay();
}

// Goes back one step by state: both cursor states lead to main, diagrams leads to display, and
// everything else, main included, leads to diagrams. Leaving diagrams may also bring back a
// remembered display kind, which then replaces the usual restart.
void OnTraceReturnItem() {
    bool kindRestored = false;
    switch (gTraceScreenState) {
        case kTraceStateCursor:
        case kTraceStateCursorZoom: gTraceScreenState = kTraceStateMain; break;
        case kTraceStateDiagrams:
            gTraceScreenState = kTraceStateDisplay;
            if (gDisplayKindMemory != 0) {
                // gDisplayKindMemory holds the kind plus one so that 0 can mean nothing
                // remembered: 3 restores kind 2, and 1 restores kind 0. It is cleared once used,
                // so the next return does not restore it again.
                WithSetup([] { gSetup.DisplayView = static_cast<uint8_t>(gDisplayKindMemory - 1); });
                gDisplayKindMemory = 0;
                OnDisplayKindItem();
                if (gMenuCursor != nullptr) BuildTraceDisplayColumn(gMenuCursor->activeColumn);
                kindRestored = true;
            }
            break;
        default: gTraceScreenState = kTraceStateDiagrams; break;
    }
    // Skipped after a restored kind, because OnDisplayKindItem has already applied the display.
    // Otherwise the stored view goes through SwitchToMemoryMode while an acquisition is in
    // progress and is shown directly when idle; a live view is restarted.
    if (!kindRestored) {
        gTemplateShown = 0;
        if (StoredView()) {
            if (gAcquisitionState != kAcqIdle) {
                SwitchToMemoryMode();
            } else {
                ShowStoredAcquisition();
            }
        } else {
            RestartDisplay();
        }
    }
    // Cleared last and on both paths, so a scroll restart requested during the steps above is
    // dropped as well.
    gScrollRestartRequest = 0;
}

void OnBoundaryItem() { RedrawIfShown(); }

// The state is what lets the return item lead back to main, and the cursor channel is set before
// the menu opens so that the menu starts on the active channel.
void OnZoomCursorItem() {
    gTraceScreenState = kTraceStateCursor;
    gCursorChannel = gActiveChannel;
    OpenCursorMenu();
    // The cursor menu marks the overlay active, so its cursors are drawn.
    gCursorOverlayActive = 1;
    RefreshCursorOverlay();
    RefreshMenuScreen();
}

// Switching on gives mode 1. Switching off gives mode 0 while NewWindow is set, and mode 2 when it
// is not. The option column is rebuilt afterwards because its new-window row exists only while the
// numeric display is on.
void OnNumericDisplayItem() {
    WithSetup([] {
        gSetup.NumericDisplay = gSetup.NumericDisplay != 0 ? 0 : 1;
        gNumericDisplayMode = gSetup.NumericDisplay;
        if (gSetup.NumericDisplay == 0 && gSetup.NewWindow == 0) gNumericDisplayMode = kNumericModeNone;
    });
    if (gMenuCursor != nullptr) BuildTraceOptionColumn(gMenuCursor->activeColumn);
    RedrawIfShown();
}

// The mode first follows NumericDisplay; switching the window off while that is 1 then makes it 2.
// With NumericDisplay at 1, off to on gives mode 1 and on to off gives mode 2; with it at 0 the
// mode is 0 either way.
void OnNewWindowItem() {
    WithSetup([] {
        const uint8_t wasOn = gSetup.NewWindow;
        gSetup.NewWindow = wasOn != 0 ? 0 : 1;
        gNumericDisplayMode = gSetup.NumericDisplay;
        if (wasOn != 0 && gSetup.NumericDisplay == 1) gNumericDisplayMode = kNumericModeNone;
    });
    RedrawIfShown();
}

void OnChannelOnOffItem(uint8_t channel) {
    // Channel numbers from kLogicWordChannel upward are not toggled here, and the call has no
    // effect for them.
    if (channel >= kLogicWordChannel) return;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (!hold.held()) return;
        if (ChannelSetHasBit(gSetup.RecordedChannels, channel) != 0) {
            ChannelSetRemove(&gSetup.RecordedChannels, channel);
        } else {
            ChannelSetAdd(&gSetup.RecordedChannels, channel);
        }
        // Copied under the same lock as the toggle, so the displayed set matches the recorded set
        // just changed. When the lock is not obtained, neither set changes and nothing is redrawn.
        gDisplayChannelSet = gSetup.RecordedChannels;
    }
    // The stored view rebuilds its review trace and raises the load state; the live view just
    // redraws.
    if (StoredView()) {
        RebuildReviewTrace(0);
        gReviewLoadState = 1;
        return;
    }
    RedrawTraceView();
}

void BuildTraceMainColumn(int column) {
    MenuLock lock;
    ClearMenuColumn(column);
    int row = 0;
    Put(column, row++, &kScreenItem);
    Put(column, row++, gTraceHold != 0 ? &kRestartItem : &kFreezeItem);
    // The trigger is offered up to speed index 24. Above that the row is not left empty: the
    // auto-set item moves up from row 2... to follow the freeze item directly.
    if (gDisplaySpeedIndex <= 24) Put(column, row++, &kTriggerItem);
    Put(column, row++, &kAutoSetItem);
    Put(column, row++, &kFullScreenItem);
    Put(column, row, &kOptionItem);
}

// A fixed list filling rows 0 to 6; the order in the braces is the order on the screen.
void BuildTraceDisplayColumn(int column) {
    MenuLock lock;
    ClearMenuColumn(column);
    int row = 0;
    for (const MenuItem* item :
         {&kFtItem, &kXyItem, &kNumericItem, &kFullScreenItem, &kModifyItem, &kColourItem, &kOptionItem}) {
        Put(column, row++, item);
    }
}

void BuildTraceXyColumn(int column) {
    MenuLock lock;
    ClearMenuColumn(column);
    int row = 0;
    for (const MenuItem* item : {&kTraceReturnItem, &kXChannelItem, &kSeveralYItem, &kXyStyleItem, &kPenItem,
                                 &kCustomGridItem, &kXyResetItem}) {
        Put(column, row++, item);
    }
}

void BuildTraceStoredColumn(int column) {
    MenuLock lock;
    ClearMenuColumn(column);
    int row = 0;
    for (const MenuItem* item : {&kTraceReturnItem, &kBlockItem, &kBlocksFilesItem, &kStoredScreenItem,
                                 &kLoadFileItem}) {
        Put(column, row++, item);
    }
}

// Has no return item: the way out is the restart item in row 0, which toggles the hold.
void BuildTraceHeldColumn(int column) {
    MenuLock lock;
    ClearMenuColumn(column);
    int row = 0;
    for (const MenuItem* item : {&kRestartItem, &kZoomCursorItem, &kScreenCopyItem, &kTimeBaseItem, &kSpeedItem}) {
        Put(column, row++, item);
    }
}

// Optional items close up instead of leaving gaps, so an item's row depends on the settings and
// must not be assumed elsewhere. With every condition met, seven rows are filled and the math item
// is in row 6; with none met, the numeric display item in row 2 is the last.
void BuildTraceOptionColumn(int column) {
    MenuLock lock;
    ClearMenuColumn(column);
    int row = 0;
    Put(column, row++, &kTraceReturnItem);
    Put(column, row++, &kBoundaryItem);
    if (gSetup.ShowBoundary != 0) Put(column, row++, &kBoundaryKindItem);
    Put(column, row++, &kNumericDisplayItem);
    if (gSetup.NumericDisplay != 0) Put(column, row++, &kNewWindowItem);
    // Reuses the item of the display column, so XY can be chosen from here while a stored
    // acquisition is shown.
    if (StoredView()) Put(column, row++, &kXyItem);
    if (gSetup.AnalysisMode == 0) Put(column, row, &kMathItem);
}

// The level and position items in this column point straight at setup bytes, and their handlers
// bring those bytes into range before arming the trigger.
void BuildTraceTriggerColumn(int column) {
    MenuLock lock;
    ClearMenuColumn(column);
    int row = 0;
    for (const MenuItem* item :
         {&kTraceReturnItem, &kTriggerChannelItem, &kTriggerLevelItem, &kTriggerPositionItem, &kTriggerEdgeItem}) {
        Put(column, row++, item);
    }
}
