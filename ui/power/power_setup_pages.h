// The power-analysis set-up screens: the network page (16), the analysis
// recording page (15) and the windows they and the chart page open: the
// item choice (14), the analysis colours (51), the measured quantity (53)
// and the live view's screen configuration (41).
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kNetworkSetupPage = 16;
constexpr int32_t kAnalysisRecordingPage = 15;
constexpr int32_t kItemChoiceWindow = 14;
constexpr int32_t kEpaScreenConfigWindow = 41;
constexpr int32_t kEpaColourWindow = 51;
constexpr int32_t kQuantityWindow = 53;

// The item row the recording page hands to the colour chooser and to the
// measured-quantity window; it keeps the last one edited.
extern int32_t gEpaEditedItem;
// The item chosen in the item-choice window: the chart page writes its own
// item before opening it and reads the choice once it has closed.
extern int32_t gEpaChoice;
// Analysed inputs 0..3 the harmonic histogram draws (read by the main
// processing thread's harmonic drawing), and the inputs shown in the live
// view's scope (its band count cannot pass them).
extern SharedWord<uint8_t> gHarmonicChannelShown[4];
extern uint8_t gEpaShownChannelCount;

// Current-input codes of the setup, as the engine reads them.
constexpr uint8_t kCurrentClamp = 0;
constexpr uint8_t kCurrentShunt = 1;
constexpr uint8_t kCurrentTransformerCode = 2;
// The page's radio buttons stand clamp, current transformer, shunt: the code
// of a radio and the radio of a code (a code past 2 gives -1).
uint8_t CurrentInputCodeOfRadio(int radio);
int CurrentInputRadioOfCode(uint8_t code);

// An entered value split into mantissa and prefix (0 milli, 1 none, 2 kilo):
// below 1 in milli-units and at least 1 of them, from 1000 in kilo-units and
// at most limit of them.
struct PrefixedValue {
    float mantissa;
    uint8_t prefix;
};
PrefixedValue SplitPrefixedValue(double entered, float limit);
// The mantissa times its prefix's power of 1000.
double PrefixedToValue(float mantissa, uint8_t prefix);
// A shunt entered in ohms, kept within 1 micro-ohm and 100 kilo-ohms.
double ClampShuntOhms(double entered);
// The voltage-ratio multiplier's label: "/1000" .. "X1000", index 0..4.
const char* VoltageMultiplierLabel(int index);

// Item moves of the recording page, each word through a locked setter:
// ticking row makes it the first inactive place's item, unticking it moves
// the items after it up and puts it at place 13. Colours move among places
// 1 to 13 only: the word of place 0 is the Modbus port too, and is never
// written here.
void ActivateEpaItem(int row);
void DeactivateEpaItem(int row);
// At most one active logic-inputs item, and that one last: further ones are
// dropped from the count and the first is moved to the last active place.
// The caller holds gDataMutex.
void KeepLogicItemLast();
// The colour shown for the item of place (0..13): brush 0's colour for
// place 0, the stored word otherwise.
uint32_t EpaItemColourWord(int place);

CustomUserControl* MakePageAnalyseReseau(const UserControlClass& type);
CustomUserControl* MakePageTriggerEPA(const UserControlClass& type);
CustomUserControl* MakeWndChoixParam(const UserControlClass& type);
CustomUserControl* MakeWndCouleurEPA(const UserControlClass& type);
CustomUserControl* MakeWndParamEPA(const UserControlClass& type);
CustomUserControl* MakeWndConfEcranEPA(const UserControlClass& type);
