/*
 * Edits a colour as three percentages and draws bevelled boxes. Opening copies the colour at
 * gColourTarget into gColourEdit and splits it into gColourPercent; a change of percentage
 * rebuilds the colour at gEditedColour, and only confirming writes the working copy back to the
 * target. When gEditedColour points elsewhere, percentage changes land there at once, without
 * confirmation. The drawing half takes its fill from the shared gDrawColour and puts it back
 * afterwards.
 */
#include "menus/colour_editor.h"
#include "menus/colour_percentages.h"

#include <algorithm>

#include "core/instrument_locks.h"
#include "core/legacy_drawing.h"
#include "display/display_controls.h"
#include "menus/menu_layout.h"
#include "menus/menu_model.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"

uint32_t* gColourTarget = nullptr;
uint32_t gColourEdit = 0;
uint32_t* gEditedColour = nullptr;
uint8_t gColourPercent[kColourFields] = {};

namespace {

// Bit offset of the field each percentage item edits: blue, green, red.
constexpr int kFieldShift[kColourFields] = {16, 8, 0};
constexpr int kSwatchCharacters = 10;

uint32_t Field(uint32_t colour, int shift) { return (colour >> shift) & kColourFieldMax; }

// Draws at the text cursor and moves it past the swatch, as printed text ten characters wide
// would. The previous drawing colour is restored for whatever is drawn next.
void DrawColourSwatch() {
    if (gEditedColour == nullptr) return;
    const uint32_t colour0 = gDrawColour;
    gDrawColour = *gEditedColour;
    const int width = kSwatchCharacters * kTextCellWidth;
    FillBox(gTextCursorX, gTextCursorY, gTextCursorX + width - 1, gTextCursorY + gLineHeight - 1);
    gDrawColour = colour0;
    gTextCursorX = static_cast<int16_t>(gTextCursorX + width);
}

const MenuItem kColourCancelItem = {CancelColourEdit, nullptr, kItemAction, 1, kTxtAnnuler, nullptr, nullptr, nullptr};
const MenuItem kColourConfirmItem = {ConfirmColourEdit, nullptr, kItemAction, 1, kTxtValider, nullptr, nullptr,
                                     nullptr};
// The order must match kFieldShift, because both are indexed by the same position in
// gColourPercent.
const MenuItem kColourPercentItems[kColourFields] = {
    {ApplyColourPercentages, &gColourPercent[0], kItemByte, 3, kTxtCouleurBleu, kTxtUnitePourcent, nullptr, nullptr},
    {ApplyColourPercentages, &gColourPercent[1], kItemByte, 3, kTxtCouleurVert, kTxtUnitePourcent, nullptr, nullptr},
    {ApplyColourPercentages, &gColourPercent[2], kItemByte, 3, kTxtCouleurRouge, kTxtUnitePourcent, nullptr, nullptr},
};
const MenuItem kColourSwatchItem = {DrawColourSwatch, nullptr, kItemCustom | kItemNoSoftKey, 0, nullptr, nullptr,
                                    nullptr, nullptr};

// A slot outside the menu grid is ignored, so a column opened too far down loses its last rows
// instead of writing outside the table.
void SetSlot(int column, int row, const MenuItem* item) {
    if (column < 0 || column >= kMenuColumns || row < 0 || row >= kMenuRows) return;
    gMenuItems[column * kMenuRows + row] = item;
}

}  // namespace

// OpenColourEditor and FillColourItems take the menu lock again while it is held here, which
// relies on the same thread being able to nest it.
void ShowColourEditorColumn(int column) {
    MenuLock lock;
    ClearMenuColumn(column);
    OpenColourEditor(column);
}

void OpenColourEditor(int column) {
    MenuLock lock;
    // Without a target the editor starts from 0, which is black, and confirming then stores
    // nothing.
    gColourEdit = gColourTarget != nullptr ? *gColourTarget : 0;
    gEditedColour = &gColourEdit;
    SetSlot(column, 0, &kColourCancelItem);
    SetSlot(column, 1, &kColourConfirmItem);
    FillColourItems(column, 2);
    RefreshMenuScreen();
}

void FillColourItems(int column, int firstItem) {
    MenuLock lock;
    const uint32_t colour = gEditedColour != nullptr ? *gEditedColour : 0;
    for (int i = 0; i < kColourFields; ++i) {
        // Multiplying first keeps the precision, and the division rounds down: a field of 128
        // gives 12800 / 255 = 50, and 254 gives 99.
        gColourPercent[i] = static_cast<uint8_t>(Field(colour, kFieldShift[i]) * 100 / kColourFieldMax);
    }
    if (firstItem == 0 && column >= 0 && column < kMenuColumns) gMenuColumnTitles[column] = kTxtCouleur;
    for (int i = 0; i < kColourFields; ++i) SetSlot(column, firstItem + i, &kColourPercentItems[i]);
    SetSlot(column, firstItem + kColourFields, &kColourSwatchItem);
}

void ApplyColourPercentages() {
    if (gEditedColour == nullptr) return;
    // The edited colour may be a setup colour itself (a logic channel's).
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    // The editor shows the percentages the colour was given: a step below 0
    // wraps past 200 and reads 0, one above 100 reads 100.
    for (uint8_t& percent : gColourPercent) {
        // This test must come before the next one. 0 stepped down wraps to 255 and has to read 0;
        // with the order exchanged it would read 100.
        if (percent > 200) percent = 0;
        if (percent > 100) percent = 100;
    }
    ApplyColourPercentages(gColourPercent, gEditedColour);
}

void ConfirmColourEdit() {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        // If the mutex is not obtained in time the target keeps its old colour, yet the editor
        // still closes as if cancelled.
        if (hold.held() && gColourTarget != nullptr) *gColourTarget = gColourEdit;
    }
    CancelColourEdit();
}

// The power-analysis pages the editor can also be opened from are never
// entered here; the template screen and the trace screen both show the
// trace, whose rebuild takes the new colours.
void CancelColourEdit() {
    // Detaches the percentage items from a colour outside the editor, so later changes act on the
    // working copy again.
    gEditedColour = &gColourEdit;
    gTraceFullRedraw = 1;
}

void DeriveBevelColours(uint32_t fill, uint32_t* dark, uint32_t* light) {
    uint32_t fields[kColourFields];
    uint32_t sum = 0;
    for (int i = 0; i < kColourFields; ++i) {
        fields[i] = Field(fill, 8 * i);
        sum += fields[i];
    }
    // Scaling leaves black black, so both bevels would vanish. Raised to 10 per field, black gives
    // 7 for dark and 15 for light. A field of 200 gives 150, and 300 limited to 255.
    if (sum < 10) {
        for (uint32_t& f : fields) f += 10;
    }
    *dark = 0;
    *light = 0;
    for (int i = 0; i < kColourFields; ++i) {
        *dark |= (fields[i] * 750 / 1000) << (8 * i);
        *light |= std::min<uint32_t>(fields[i] * 1500 / 1000, kColourFieldMax) << (8 * i);
    }
}

namespace {

// Top and left edges in one colour, bottom and right in the other.
void DrawBevel(int x0, int y0, int x1, int y1, uint32_t topLeft, uint32_t bottomRight) {
    // Insets larger than half the box turn the corners around; such a bevel is left out.
    if (x1 < x0 || y1 < y0) return;
    gDrawColour = topLeft;
    DrawLineSegment(x0, y0, x1, y0);
    DrawLineSegment(x0, y0, x0, y1);
    // Drawn second, so the top right and bottom left corners, shared by both pairs of lines, take
    // this colour.
    gDrawColour = bottomRight;
    DrawLineSegment(x0, y1, x1, y1);
    DrawLineSegment(x1, y0, x1, y1);
}

}  // namespace

void DrawRoundedRect(int x, int y, int height, int width, int borderX, int borderY) {
    // Kept because each bevel overwrites gDrawColour; the last line restores it, so a caller can
    // draw several boxes without setting the fill again.
    const uint32_t fill = gDrawColour;
    FillBox(x, y, x + width, y + height - 1);
    uint32_t dark = 0;
    uint32_t light = 0;
    DeriveBevelColours(fill, &dark, &light);
    const int right = x + width;
    const int bottom = y + height - 1;
    DrawBevel(x, y, right, bottom, light, dark);
    DrawBevel(x + 1, y + 1, right - 1, bottom - 1, dark, light);
    DrawBevel(x + borderX, y + borderY, right - borderX, bottom - borderY, light, dark);
    gDrawColour = fill;
}
