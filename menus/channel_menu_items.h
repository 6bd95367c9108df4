// The items of the drawn channel page (menu screen 4) and their handlers:
// input type, sensor settings, scaling, unit text, the sensor presets, the
// copy to another channel, zero and position, the threshold traces, the
// line thickness and the paper height. Nothing reaches the page here; the
// handlers change the setup of gActiveChannel as a front end would.
#pragma once
#include <cstddef>
#include <cstdint>

#include "menus/menu_model.h"

// Edit values of the page (copied into the channel's setup by the handlers).
struct ChannelPageEdit {
    uint8_t inputType;       // index into the offered types
    uint8_t thermocouple;
    uint8_t compensation;    // 0 compensated
    uint8_t temperatureUnit;
    uint8_t shunt;
    uint16_t rtdResistance;  // ohms
    uint8_t filter;
    uint8_t scaling;         // 0 none, 1 unit change, 2 calculation
    uint8_t law;             // entry of the law list
    uint8_t format;
    uint8_t centreZero;
    uint8_t thickness;       // 1..8
    uint8_t millimetres;     // 4..250
    int8_t position;         // percent
    float zeroLevel;
    uint8_t firstRow;        // first shown row of the page
    uint8_t firstRowMax;
};
extern ChannelPageEdit gChannelPageEdit;
// The type codes the input type choice offers.
constexpr uint8_t kOfferedInputTypes[] = {0, 1, 2, 3, 4};
constexpr uint16_t kMaxRtdResistance = 3000;

void OnInputTypeItem();
void OnSensorSettingItem();     // thermocouple, compensation, unit, threshold
void OnRtdResistanceItem();
// The scaling selection actions: 0, 1 or 2, then the scaling apply step.
void OnScalingNoneItem();
void OnScalingUnitItem();
void OnScalingCalcItem();
void ApplyScalingStep();
// The presets, each asked first; the confirmation runs the preset.
void AskCurrentLoopPreset();
void AskVoltagePreset();
void AskSpeedPreset();
void ApplyCurrentLoopPreset();   // 4-20 mA
void ApplyVoltagePreset();       // 0-10 V
void ApplySpeedPreset();         // tr/min
// gCopyTargetChannel limited to the installed channels; its label into
// gCopyTargetLabel.
void OnCopyTargetItem();
extern char gCopyTargetLabel[8];
// The confirmation column holding the copy target; its validate copies.
void AskCopyChannel();
void OnRowsUpItem();
void OnRowsDownItem();
void OnZeroResetItem();
void OnPositionMaxItem();
void OnPositionCentreItem();
void OnPositionMinItem();
// "Unité modif": the keyboard on the channel's six-character unit text;
// its "Retour" stores the text into the channel.
void OnUnitTextItem();
extern char gChannelUnitEdit[8];
void OnThresholdTraceItem();
void OnCentreZeroItem();
// Thickness within 1..8 into the channel's line thickness.
void OnThicknessItem();
// Millimetres within 4..250, stored as 254 - mm.
void OnMillimetreItem();
// key 1 raises the range index up to 18, keys above 4 lower it down to 0;
// the caption becomes "±" and the range text.
void StepChannelRange(int key);
extern char gRangeCaption[16];
// "0.5mV" .. "500 V", "A" in place of "V" for a current input.
void FormatRangeText(char* buffer, size_t size, int index, bool current);
// "Position :" and "%3d mm" of the slot height and screen position.
void FormatChannelPositionText(char* buffer, size_t size, int slotHeightMm, int position);

// The frame beside the channel page: a bevelled box holding the channel's
// scale (top and bottom values, the zero mark, ten ticks) and the threshold
// levels whose trace switches are on. Drawn only while the surface is open.
void DrawChannelMenuFrame();
// The frame's box: left, top, right and bottom in surface pixels.
struct ChannelFrameBox {
    int left;
    int top;
    int right;
    int bottom;
};
ChannelFrameBox GetChannelFrameBox();

extern const MenuItem* const kChannelPageItems[];
extern const size_t kChannelPageItemCount;
