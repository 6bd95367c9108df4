// The items of the drawn menu that lay out the paper chart: the number of
// diagrams, a channel's start and height, the reticle column, the
// annotation choices and the title and mark texts. Only menu records reach
// them; the chart and paper code read the settings they edit.
#pragma once
#include <cstdint>

#include "menus/menu_model.h"

// Working values of the page.
extern uint8_t gDiagramCountEdit;
extern uint16_t gChannelStartEdit;    // mm
extern uint16_t gChannelHeightEdit;   // mm
constexpr uint16_t kMinChannelHeight = 5;

// "Nb diagramme": 0 or above 200 becomes 1; stored into the chart layout's
// diagram count unless the trace screen is shown.
void OnDiagramCountItem();
// "Hauteur": at least 5 mm, and start + height within the logic-trace
// height maximum. A start past the maximum is first brought to
// maximum - 5, so that the height never goes below 5.
void OnChannelHeightItem();
// The reticle column (shared with the paper page): "Sans", "5 mm", "10 mm",
// "DIV" and, once a reticle is chosen, the line width choice.
void BuildReticleColumn(int column);
// The reticle column again where it was last built, after a grid change.
void RebuildReticleColumn();
// The reticle action items: GridPattern = 0..3, then the column again.
void SelectReticleNone();
void SelectReticle5mm();
void SelectReticle10mm();
void SelectReticleDiv();
extern const MenuItem kTitleTextItem;
extern const MenuItem kMarkTextItem;
extern const MenuItem kDiagramCountItem;
extern const MenuItem kChannelHeightItem;
