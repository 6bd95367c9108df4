// The drawn analysis screens on the menu engine: the channels screen
// ("VOIES RESEAU"), the input page, and the item page with its window and
// set-up handlers. No input reaches them; their handlers are exact so that a
// front end can be put back on them.
#pragma once
#include <cstdint>

#include "core/text_lookup.h"

// The item page's fields of the item being edited.
struct EpaItemFields {
    uint8_t item;       // 0..13
    uint8_t kind;
    uint8_t quantity;
    uint8_t phase;      // 0..2, 3 the total
    uint8_t channel;
    uint8_t rank;
    uint8_t source;
};
extern EpaItemFields gEpaItemFields;
// The phase texts of the item page: "1", "2", "3" and "Total".
extern char gEpaPhaseTexts[4][8];
void SetTotalTexts();

// Fills the item page (menu screen 8 in analysis mode) from gEpaItemFields.item.
void FillEpaItemMenu();
// Rebuilds the descriptor from the fields, stores, validates and applies it.
void StoreEpaItemFields();
// The item count edited: 1..14, every item validated again.
void OnEpaItemCountEdited();
// A bound entered in the item's physical units, as the window's fraction
// in ten-thousandths; on an empty range the window stays.
void SetEpaWindowLow(float value);
void SetEpaWindowHigh(float value);
void ResetEpaWindow();
// The set-up handlers' clamps, then the set-up applied.
void OnEpaSetupEdited();
void ToggleHarmonicExport();

// The input page: one on/off key per installed analog channel.
void ShowEpaInputPage();
// Toggles a channel's membership of the analysis inputs; -1 for a channel
// the page does not list.
int ToggleEpaInputChannel(int channel);
// Shows the analysis channels on the analysis screen: menu screen 16 with
// the input page, the wiring, the mode banner and the title.
void ShowEpaChannelsScreen();
// The analysis set-up and the setup applied, then the channels screen.
void ApplyEpaSetupAndShowChannels();
// The wiring marks of the channels screen: per phase the voltage and the
// current input mode.
void DrawEpaChannelsScreen();
