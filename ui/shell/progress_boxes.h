// The progress boxes of the core's long jobs (a trace export, a copy between
// media, a printout) and the refusal of a recording the disk cannot keep up
// with, as the UiCommands of those jobs ask for them.
#pragma once

// " Sauvegarde", the recording's base name, "Ecriture En cours" over the
// export's percent; its cancel ends the export.
void ShowSaveProgressBox();
// "Copie en cours" over the copy's percent; its cancel stops the copy.
void ShowCopyProgressBox();
// "Tracé en cours" over the printout's percent; its cancel stops the chart.
void ShowTraceProgressBox();
// The error window: the recording cannot start, the disk is too slow.
void ShowDiskTooSlowError();
