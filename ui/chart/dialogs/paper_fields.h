// The paper fields the chart paper and memory-trace windows both edit: the
// grid with its line width and the trace title. The callers hold gDataMutex
// for the Show functions.
#pragma once
#include "platform/xaml/xaml_application.h"
#include "ui/shell/dialog_answers.h"

// Radio firstGrid + grid pattern checked; the two line-width radios from
// firstLine shown, with the line width checked, only while there is a grid.
void ShowPaperGridChoice(const XRPtr<IXRGrid>& grid, int firstGrid, int firstLine);
// Child index shows the trace title (124 characters at most).
void ShowPaperTitle(const XRPtr<IXRGrid>& grid, int index);
// The text window on the title without its trailing blanks; done on answer.
void OpenPaperTitleKeypad(DialogAnswered done);
// The answered title stored (cut to the field) and the commit queued;
// false when the window was left without confirming.
bool StorePaperTitle();
