// The texts that describe a stored run or a loaded recording in the first
// two lines of the status banner, and the geometry of the review position
// bar of the drawn trace screen.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kBannerLineSize = 128;

// Review bar geometry, drawn-screen pixels.
extern uint16_t gReviewBarLeft;
extern uint16_t gReviewBarBaseline;
extern uint16_t gReviewBarWidth;
extern uint16_t gReviewBarHeight;
extern uint16_t gReviewBarOrigin;
// The drawn screen's text position, where the bar is laid out.
extern uint16_t gDrawTextX;
extern uint16_t gDrawTextY;

// "%d/%d" of the number and the block count; empty in analysis mode.
void FormatBlockNumberText(char* out, size_t size, uint8_t number);
// Lines 0 and 1 of the banner for the stored run shown; nothing while an
// acquisition is active.
void FormatStoredRunBanner(uint8_t withPoints, char* line0, char* line1);

struct ReviewBarLayout {
    uint16_t fill;       // columns of the bar that hold data
    uint16_t markFrom;   // the window marker, columns a .. b
    uint16_t markTo;
};
// Records the geometry and lays the bar out (the drawing calls themselves
// are empty in this system).
ReviewBarLayout DrawPositionBar(int16_t width, uint8_t height, uint8_t kind, uint8_t withFill);

struct ReviewBarTrigger {
    char mark;        // 'T' at the trigger, '<' before the bar, '>' past it, 0 none
    uint16_t column;  // where the mark stands on the bar
};
// The review bar of the drawn trace screen from gReviewBarOrigin to areaRight
// less one character, with the trigger mark outside a live-traced run and
// outside analysis mode.
ReviewBarTrigger DrawReviewPositionBar(uint16_t areaRight, uint16_t charWidth);
