// Harmonic levels and THD of the four analysed inputs from their spectra,
// and the harmonics view's caption, shown inputs and scale.
#pragma once
#include <cstdint>

constexpr int kEpaHarmonicViewInputs = 6;   // U1, I1, U2, I2, U3, I3
constexpr int kEpaHarmonicScaleRingSize = 10;
// Largest stored level and fundamental, and the largest THD: 600 % and
// 3,200 % in 0.1 % units.
constexpr int kEpaHarmonicLevelCap = 6000;
constexpr int kEpaThdCap = 32000;

extern uint8_t gEpaHarmonicShown[kEpaHarmonicViewInputs];
extern int gEpaHarmonicScaleRing[kEpaHarmonicScaleRingSize];
extern int gEpaHarmonicScaleRingPosition;
// The scale in percent the last chart was drawn at.
extern int gEpaHarmonicChartScale;

// Element offset of the centre of rank r in a buffer, for frequency f.
int EpaHarmonicCentre(float frequency, int rank);
// Stage 5 of the FFT, on buffer gEpaFftSlot.
void ComputeEpaHarmonics();
// The caption of the harmonics view, into a text of `size` bytes.
void BuildHarmonicsCaption(char* text, int size);
// Bars drawn for each rank by the shown inputs.
int SelectHarmonicShownInputs();
// The shown inputs and the scale the chart is drawn at; the drawing itself
// goes through the legacy drawing layer.
void DrawHarmonicsChart();
void UpdateHarmonicsView();
// Lays the view out and asks the stage thread to restart the FFT fill.
void SetUpHarmonicsView();
