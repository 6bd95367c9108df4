// The refusal of changes while an acquisition or a chart runs.
#pragma once

// 1 when the chart runs or waits for its trigger, or the acquisition is in
// any state but Idle; else 0.
int IsAcquisitionOrChartRunning();
// Posts "Arrêter le tracé ou l'acquisition", in the current language, to the
// main window's error window (UiCommand 16).
void PostStopAcquisitionMessage();
// IsAcquisitionOrChartRunning, posting the message when it answers 1; an
// action that gets 1 changes nothing and returns.
int RejectIfRunning();
