#include "power_analysis/epa_engine.h"

#include "power_analysis/epa_views.h"

SharedWord<uint8_t> gEpaViewRefresh = 0;

// The drawn channels screen stands on the legacy menu engine; of it only
// its state changes take effect: the analysis screen returns to its main
// keys and the pending menu is let go.
void ShowEpaChannelsScreen() {
    SelectEpaScreenVariant(0);
    gEpaMenuPending = 0;
}
