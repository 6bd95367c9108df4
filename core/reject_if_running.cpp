#include "core/reject_if_running.h"

#include "core/saved_state.h"
#include "core/text_lookup.h"
#include "core/ui_command.h"
#include "texts/text_tables.h"

int IsAcquisitionOrChartRunning() {
    return gSavedState.ChartRunState != 0 || gSavedState.AcquisitionState != 0 ? 1 : 0;
}

// The text points into the constant tables, so it outlives the post; a full
// queue loses the message, which the refusal accepts.
void PostStopAcquisitionMessage() { PostUiCommand(kUiCommandErrorText, Tr(kTxtArreterLeTraceOuLAcquisition)); }

int RejectIfRunning() {
    const int running = IsAcquisitionOrChartRunning();
    if (running) PostStopAcquisitionMessage();
    return running;
}
