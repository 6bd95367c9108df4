// The refresh of the live view and of its strip: timer 13 turns the phasor
// arrows, timer 14 writes the U, I and F texts, the items and the
// histogram. Both controls share the settings snapshot and the helpers
// below. User-interface thread only.
#pragma once
#include <cstdint>

#include "core/channel_set.h"
#include "platform/xaml/xaml_application.h"

// The view flags, in setup order.
enum EpaView { kEpaViewHarmonics = 0, kEpaViewScope = 1, kEpaViewPhasors = 2, kEpaViewItems = 3 };
constexpr int kEpaShownItems = 14;

// The analysis settings the two controls read, copied under the data lock.
struct EpaViewSettings {
    bool read = false;   // false when the lock did not come: nothing is shown from it
    uint8_t analysisOn = 0;
    uint8_t networkType = 0;
    uint8_t itemCount = 0;
    uint8_t views[4] = {};
    uint8_t harmonicMode = 0;
    uint8_t harmonicInput = 0;
    uint8_t harmonicRank = 2;
    uint8_t bandCount = 0;
    uint32_t items[kEpaShownItems] = {};
    ChannelSet shownInputs = {};
    uint8_t logicOn = 0;
    uint8_t logicCount = 0;
};
EpaViewSettings ReadEpaViewSettings(uint32_t waitMs = 5000);

// The item table's use: value items and whether the last shown item is the
// logic inputs' one.
struct EpaItemLayout {
    int valueItems = 0;
    bool logic = false;
};
EpaItemLayout LayOutEpaItems(const EpaViewSettings& s);

// "U", "I", "A3", "A4" on a single-phase network, else "U1", "I1", "U2",
// "I2"; empty past input 3.
const char* EpaInputLabel(int input, uint8_t networkType);

// The rotate transform's angle for a phasor at `radians` from U1: the
// screen turns clockwise, so the angle is negated.
float PhasorTransformAngle(float radians);

// The histogram's step for a largest harmonic of `maximum` whole percent
// (at least 5): the scale runs from 0 to 5 steps.
int HarmonicScaleStep(int maximum);

// Builds the THD line of input c at rank r into text (size bytes).
void FormatThdLine(char* text, int size, int input, int rank);

// The steps the strip's and the page's timer procedures share: the arrows
// of a phasor grid, and the U, I and F texts of a value grid.
void TurnPhasorArrows(const XRPtr<IXRGrid>& grid, uint8_t networkType);
void WriteValueTexts(const XRPtr<IXRGrid>& grid, const EpaViewSettings& s);
// Texts 0-15 of a logic box: the bits of the logic word as "0" or "1".
void WriteLogicBits(const XRPtr<IXRGrid>& box, uint16_t word);
