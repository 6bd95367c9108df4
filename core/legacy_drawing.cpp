#include "core/legacy_drawing.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "display/trace_bitmaps.h"
#include "menus/channel_texts.h"

int16_t gTraceBitmapStride = 0;
int16_t gTraceBitmapHeight = 0;
int16_t gDrawnScreenWidth = 0;
int16_t gDrawnScreenHeight = 0;

int16_t gDrawnChartEdge = 0;
int16_t gDrawnTopStripHeight = 0;
int16_t gDrawnTextBandHeight = 0;
int16_t gDrawnBottomStripHeight = 0;
int16_t gDrawnOriginX = 0;
int16_t gDrawnOriginY = 0;
int16_t gDrawnColumnWidth = 0;

uint8_t gFontLineHeights[kLegacyFontCount] = {};
uint8_t gLineHeight = 0;

int16_t gTextCursorX = 0;
int16_t gTextCursorY = 0;
uint32_t gDrawColour = 0;
uint32_t gBackgroundColour = 0;
uint8_t gTextTransparent = 0;
int gFontEscapement = 0;
int gFontWeight = 0;
int gFontHeight = 0;
char gFontFace[32] = {};
int gSelectedFont = 0;
int gLineWidth = 1;
int gPenStyle = 0;

namespace {

constexpr char16_t kOhmSign = 0x03A9;
// The narrow byte that the drawn screen shows as the ohm sign.
constexpr unsigned char kOhmByte = 146;
constexpr int kVerticalEscapement = 900;
constexpr int kNormalWeight = 400;

// The cursor is a 16-bit column: positions past its range stop at its ends.
int16_t ToCursorColumn(int64_t x) {
    if (x < INT16_MIN) return INT16_MIN;
    if (x > INT16_MAX) return INT16_MAX;
    return static_cast<int16_t>(x);
}

int WideLength(const char16_t* text) {
    int n = 0;
    while (text[n] != 0) ++n;
    return n;
}

}  // namespace

void InitLegacyScreen() {
    gTraceBitmapStride = 1024;
    gTraceBitmapHeight = 600;
    for (int i = 0; i < kLegacyFontCount; ++i) {
        SelectFont(i);
        gFontLineHeights[i] = gLineHeight;
    }
    gDrawnScreenWidth = gTraceBitmapStride;
    gDrawnScreenHeight = gTraceBitmapHeight;
    gDrawnChartEdge = 660;
    gDrawnTopStripHeight = 132;
    gDrawnTextBandHeight = static_cast<int16_t>(3 * gFontLineHeights[8]);
    gDrawnBottomStripHeight = 132;
    gDrawnOriginX = 0;
    gDrawnOriginY = 0;
    gDrawnColumnWidth = 500;
    SetLineWidth(1);
    AllocateTraceBitmaps();
}

int MeasureTextWidth(const char* text) {
    return WideLength(ToWideScratch(text)) * kTextCellWidth;
}

char16_t* DrawTextAtCursor(const char* text) {
    char16_t* wide = ToWideScratch(text);
    for (int i = 0; wide[i] != 0; ++i) {
        if (static_cast<unsigned char>(text[i]) == kOhmByte) wide[i] = kOhmSign;
    }
    return wide;
}

void SetTextTransparent(int flag) { gTextTransparent = flag != 0 ? 1 : 0; }
void SetDrawColour(uint32_t colour) { gDrawColour = colour; }
void SetDrawColourSlot(int, uint32_t colour) { gDrawColour = colour; }

void FillBytes(void* buffer, size_t length, int value) {
    memset(buffer, value & 0xFF, length);
}

void FormatChannelShortName(char* text, uint8_t channel) { FormatChannelLabel(text, channel); }

void SetFont(int escapement, const char* face, int weight, int height) {
    gFontEscapement = escapement;
    gFontWeight = weight;
    gFontHeight = height;
    if (face != nullptr && face != gFontFace) snprintf(gFontFace, sizeof(gFontFace), "%s", face);
}

void SetFontHeight(int height) { SetFont(0, gFontFace, kNormalWeight, height); }

void SelectFont(int index) {
    if (index >= 0 && index < kLegacyFontCount) gSelectedFont = index;
}

void SelectDefaultFont() {}

void BeginVerticalText() {
    gFontEscapement = kVerticalEscapement;
    SelectFont(gSelectedFont);
}

void EndVerticalText() { gFontEscapement = 0; }

void PlotPixel(int, int, uint32_t) {}
void DrawLineSegment(int, int, int, int) {}

void SetLineWidth(int width) { gLineWidth = width; }
void SelectPenStyle(int style) { gPenStyle = style; }
void FillBox(int, int, int, int) {}

void DrawBoxOutline(int x1, int y1, int x2, int y2) {
    DrawLineSegment(x1, y1, x2, y1);
    DrawLineSegment(x2, y1, x2, y2);
    DrawLineSegment(x2, y2, x1, y2);
    DrawLineSegment(x1, y2, x1, y1);
}

void DrawCursorMarker() {
    const int width = MeasureTextWidth("M");
    DrawBoxOutline(gTextCursorX, gTextCursorY, gTextCursorX + width, gTextCursorY + gLineHeight);
}

void FillCircle(int, int, int) {}
void FillCircleAt(int16_t x, int16_t y, int16_t radius) { FillCircle(x, y, radius); }

void DrawTranslatedText(TextEntry entry) { DrawTextAtCursor(Tr(entry)); }

void DrawTextVariant(TextEntry entry, int variant) {
    DrawTextAtCursor(FindTextForLanguage(entry, variant, nullptr, nullptr));
}

void DrawTextAtOffset(const char* text, int offset) {
    const size_t length = strlen(text);
    const size_t start = offset < 0 ? 0 : std::min(static_cast<size_t>(offset), length);
    DrawTextAtCursor(text + start);
}

void DrawChar(char character) {
    const char text[2] = {character, '\0'};
    DrawTextAtCursor(text);
}

void DrawRepeatedChar(char character, int count) {
    for (int i = 0; i < count; ++i) DrawChar(character);
}

void DrawTextCenteredTo(const char* text, int rightX) {
    const int64_t room = int64_t{rightX} - gTextCursorX - MeasureTextWidth(text);
    gTextCursorX = ToCursorColumn(gTextCursorX + room / 2);
    DrawTextAtCursor(text);
}

void ClearToColumn(int x) {
    if (x > gDrawnScreenWidth || x <= gTextCursorX) return;
    std::swap(gDrawColour, gBackgroundColour);
    FillBox(gTextCursorX, gTextCursorY, x, gTextCursorY + gLineHeight - 1);
    std::swap(gDrawColour, gBackgroundColour);
    gTextCursorX = ToCursorColumn(x);
}

void ClearToColumnShort(int16_t x) { ClearToColumn(x); }

void AdvanceCursorColumns(int n) {
    const int16_t x = ToCursorColumn(int64_t{gTextCursorX} + int64_t{n} * kTextCellWidth);
    ClearToColumn(x);
    gTextCursorX = x;
}
