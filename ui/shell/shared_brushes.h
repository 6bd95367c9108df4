// The brushes and trace shapes that every page shares, created once before
// the processing loop and coloured from the setup, so that one recolouring
// changes every element that shows a setting's colour.
#pragma once
#include <cstdint>

// ToOpaqueArgb, ColourToOpaqueArgb: the brushes take their colours from it.
#include "core/argb_colour.h"
#include "platform/xaml/xaml_elements.h"

constexpr int kChannelBrushCount = 256;
constexpr int kEpaColourBrushCount = 8;
constexpr int kEpaItemBrushCount = 14;
constexpr int kLogicBrushCount = 16;
constexpr int kTracePolylineCount = 256;
constexpr int kAuxTracePolylineCount = 512;
constexpr int kLogicPolylineCount = 16;
constexpr int kLogicRowDefinitionCount = 32;
constexpr int kPhasorRotationCount = 5;

extern XRPtr<IXRSolidColorBrush> gChannelBrushes[kChannelBrushCount];
extern XRPtr<IXRSolidColorBrush> gEpaColourBrushes[kEpaColourBrushCount];
extern XRPtr<IXRSolidColorBrush> gEpaItemBrushes[kEpaItemBrushCount];
extern XRPtr<IXRSolidColorBrush> gLogicBrushes[kLogicBrushCount];
extern XRPtr<IXRSolidColorBrush> gBackgroundBrush, gForegroundBrush, gDisplayColour3Brush, gDisplayColour4Brush;
extern XRPtr<IXRSolidColorBrush> gBackdropBrush, gColourDialogBrush, gBlackBrush, gRedBrush, gGreenBrush,
    gGreenBrush2, gBlueBrush, gWhiteBrush, gGreyBrush, gCyanBrush, gStatusLightBlueBrush, gStatusBlueBrush,
    gStatusLightRedBrush;
// The calibration tables of the adjustment page: a plain word, the words of
// the step being adjusted, a word outside its range, a word at its default.
extern XRPtr<IXRSolidColorBrush> gBrushNormal, gBrushHighlight, gBrushOutOfRange, gBrushDefaultValue;
extern XRPtr<IXRRotateTransform> gPhasorRotations[kPhasorRotationCount];

extern XRPtr<IXRPolyline> gTracePolylines[kTracePolylineCount];
extern XRPtr<IXRPointCollection> gTracePoints[kTracePolylineCount];
extern XRPtr<IXRPolyline> gAuxTracePolylines[kAuxTracePolylineCount];
extern XRPtr<IXRPointCollection> gAuxTracePoints[kAuxTracePolylineCount];
extern XRPtr<IXRDoubleCollection> gAuxDashArrays[kAuxTracePolylineCount];
extern XRPtr<IXRPolyline> gLogicPolylines[kLogicPolylineCount];
extern XRPtr<IXRPointCollection> gLogicPoints[kLogicPolylineCount];
extern XRPtr<IXRRowDefinition> gLogicRowDefinitions[kLogicRowDefinitionCount];
extern XRPtr<IXRPolyline> gSparePolyline;
extern XRPtr<IXRPointCollection> gSparePoints;
extern uint8_t gTraceCurvesShown;

void CreateTraceShapes();
void CreateSharedBrushes();
// Colours every shared brush from the setup. Called on another thread (a
// setup received by the command link) it hands the work to the
// user-interface thread, where the brushes live.
void UpdateSharedBrushColours();
void HideTracePolylines();
HRESULT SetBrushColor(uint32_t colour, IXRSolidColorBrush* brush);
