// The items of the drawn trace screen (menu screen 11): display kind, full
// screen, colours, speed, time base, display trigger, freeze, the XY
// choices, stored blocks and the "Retour" of its columns. The menu input is
// not connected: these handlers run only when other code calls them.
#pragma once
#include <cstdint>

#include "menus/menu_model.h"

// Which columns the trace screen shows.
enum TraceScreenState : uint8_t {
    kTraceStateMain = 0,
    kTraceStateBlocks = 1,
    kTraceStateDisplay = 2,
    kTraceStateCursor = 3,
    kTraceStateCursorZoom = 4,
    kTraceStateDiagrams = 5,
    kTraceStateReview = 6,
    kTraceStateTrigger = 8,
};
extern uint8_t gTraceScreenState;

// Working values of the items.
// The full-screen flag is the chart page's gFullScreen (ui/chart/ft_page_state).
extern uint8_t gSpeedEdit;          // 0..30
extern uint8_t gTimeBaseSource;     // 0 manual, 1 chart
extern uint8_t gXyPenDown;
extern uint8_t gXyVectors;          // 0 dots, 1 vectors
extern uint8_t gCustomGrid;
extern uint8_t gBlockEdit;
// The speed item's text: FormatChartSpeedText variant 1 up to its "-".
extern char gSpeedItemText[32];

void OnDisplayKindItem();
void OnFullScreenItem();
// "Fond", "Réticule", "Curseur": the colour editor on that colour word.
void OnBackgroundColourItem();
void OnGridColourItem();
void OnCursorColourItem();
// An index above 30 becomes 0, then at most the fastest speed allowed.
void OnSpeedItem();
void OnTimeBaseSourceItem();
// Below the channel count.
void OnTriggerChannelItem();
void OnTriggerColumnItem();
// -101 and below become -100, above 100 become 100.
void OnTriggerLevelItem();
// Above 100 becomes 0, above 10 becomes 10.
void OnTriggerPositionItem();
void OnTriggerEdgeItem();
// Asks the confirmation: the channel setups would be changed.
void OnAutoSetItem();
void OnModifyDiagramsItem();
void OnFreezeItem();
void OnXChannelItem();
void OnXyStyleItem();
void OnXyPenItem();
void OnCustomGridItem();
void OnTraceResetItem();
void OnLoadFileItem();
void OnBlockItem();
void OnBlocksAndFilesItem();
void OnStoredScreenItem();
void OnMainScreenItem();
// Leaves the current column by the trace-screen state.
void OnTraceReturnItem();
void OnBoundaryItem();
void OnNumericDisplayItem();
void OnNewWindowItem();
// "Zoom" "Curseur": the cursor menu of the active channel, its cursors drawn.
void OnZoomCursorItem();
// Toggles the channel of the row in the recorded set and shows it.
void OnChannelOnOffItem(uint8_t channel);

// The column builders of the trace screen.
void BuildTraceMainColumn(int column);
void BuildTraceDisplayColumn(int column);
void BuildTraceTriggerColumn(int column);
// "Option" "graphique": "Retour", "Borne" (and its kind while shown), the
// numeric display (and the new window while it is on), "XY" in the stored
// view, "Calcul math." outside power analysis.
void BuildTraceOptionColumn(int column);
// "Retour", the X channel, one or more Y, dots or vectors, the pen, the
// custom grid and "Reset".
void BuildTraceXyColumn(int column);
// "Retour", the block, "Blocs et fichiers", "Ecran" and "Charger fichier".
void BuildTraceStoredColumn(int column);
// The frozen trace: "Relancer", "Zoom" "Curseur", "Copie écran", the time
// base and the speed.
void BuildTraceHeldColumn(int column);
