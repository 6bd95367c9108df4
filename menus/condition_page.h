// The drawn page (menu screen 9) that edits a threshold condition: its
// logic, the channels watched by thresholds S1 and S2 and each channel's
// direction. It works on gEditedCondition; nothing opens it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/condition_record.h"

constexpr int kConditionListRows = 22;
// Page state: the logic being chosen, the threshold edited (0 S1, 1 S2),
// the channel chosen for "Ajouter", the direction choice (0 above, 1 below),
// the adding flag, the list page and the flag that leaves S2 out of it.
struct ConditionPageState {
    uint8_t logic;
    uint8_t threshold;
    uint8_t chosenChannel;
    uint8_t below;
    uint8_t adding;
    uint8_t listPage;
    uint8_t firstSetOnly;
};
extern ConditionPageState gConditionPage;

void ReturnToConditionPage();
// Writes the chosen logic into the condition and refreshes the page.
void StoreConditionLogic();
void SetConditionLogic(uint8_t logic);
void StartAddingThreshold();
// Adds the chosen channel to the threshold set edited.
void AddChosenThresholdChannel();
// The channel of a row of the list (first listed on row 2), or -1 for a row
// past the listed channels.
int ChannelAtCursorRow(int row);
void RemoveThresholdChannelAtRow(int row);
// Adds the row's channel to the direction set of the threshold edited when
// the choice is "inferieur", removes it when "superieur".
void SetThresholdDirectionAtRow(int row);
void NextConditionListPage();
// The summary under the page title; empty for an empty condition.
void FormatConditionSummary(char* buffer, size_t size, const ConditionRecord& condition);
