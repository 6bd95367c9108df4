// The read-out row editor of the drawn trace screen ("Calcul math."): the
// current row, its channel and measurement, adding and removing rows. The
// rows are the setup's five read-outs; nothing reaches the page here.
#pragma once
#include <cstdint>

// Working values of the items: the current row (1..count), its channel, the
// measurement within its type and the type (0 amplitude, 1 time, 2 calculation).
extern uint8_t gReadoutEditRow;
extern uint8_t gReadoutEditChannel;
extern uint8_t gReadoutEditFunction;
extern uint8_t gReadoutEditType;

// Fills the column with the editor's items, the values from the current row.
void BuildReadoutEditorColumn(int column);
// 0 becomes the count, past the count becomes 1.
void OnReadoutRowNumberItem();
void OnReadoutChannelItem();
// kind = function + 8 x type into the current row.
void OnReadoutKindItem();
// At most five rows; the first row added leaves the editor for the main
// column, a later one becomes current.
void OnReadoutAddItem();
// The current row goes, the rows after it move up and it is kept just past
// the last; the last row removed leaves the editor for the main column.
void OnReadoutRemoveItem();
