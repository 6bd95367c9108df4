// The colour editor of the drawn menu (three percentage items acting on a
// working copy of a setup colour) and the bevelled box the drawn screens
// frame their areas with. Nothing in the instrument opens the editor; the
// box draws only while the drawn surface is open.
#pragma once
#include <cstdint>

// Colour words hold red in bits 0-7, green in 8-15 and blue in 16-23.
constexpr int kColourFields = 3;
constexpr uint32_t kColourFieldMax = 255;

// The setup colour being edited; the caller sets it before opening.
extern uint32_t* gColourTarget;
// The working copy while the editor is open.
extern uint32_t gColourEdit;
// The colour the percentage items act on: the working copy, or a logic
// channel's colour when the logic page opens them.
extern uint32_t* gEditedColour;
// Percentages 0..100 of the blue, green and red fields, in the order of the
// editor's items.
extern uint8_t gColourPercent[kColourFields];

// Empties the column and opens the editor in it.
void ShowColourEditorColumn(int column);
// Working copy from the target; "Annuler", "Valider", then the percentage
// items; presents the menu screen.
void OpenColourEditor(int column);
// The percentages of the colour at gEditedColour and, from the first item
// on, the three percentage items and the swatch; first item 0 also titles
// the column "Couleur".
void FillColourItems(int column, int firstItem);
// The handler of the percentage items: a value stepped below 0 (above 200)
// becomes 0, one above 100 becomes 100, then each field is set from its
// percentage.
void ApplyColourPercentages();
// "Valider": the target takes the working copy, then "Annuler".
void ConfirmColourEdit();
// "Annuler": back to the screen the editor was opened from; the target is
// left as it was.
void CancelColourEdit();

// The two bevel colours of a fill colour: every field x 750 / 1000 and
// x 1500 / 1000 (limited to 255), after raising each field by 10 when the
// three add up to less than 10.
void DeriveBevelColours(uint32_t fill, uint32_t* dark, uint32_t* light);
// Fills x..x + width, y..y + height - 1 in the fill colour (gDrawColour)
// and draws three nested bevels: on the edge, one pixel inside with the
// colours exchanged, and inset by the border widths exchanged again.
void DrawRoundedRect(int x, int y, int height, int width, int borderX, int borderY);
