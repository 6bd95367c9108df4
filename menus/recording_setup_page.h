// The recording set-up of the direct mode on the drawn trigger screen
// (menu screen 8): how the chart starts and stops and whether a running
// direct chart is also saved, to memory or to a file. Reached by no input;
// the period and time texts serve the setup printout and the summary panel.
#pragma once
#include <cstddef>
#include <cstdint>

#include "menus/menu_model.h"

// The start choice of the page: "Manuel", "Déclencheur ", "Attente ".
extern uint8_t gRecordingStartChoice;
// The period choices of the sampling items: value 0..12 (1 .. 10000),
// unit 0..3 ("µs", "ms", " s").
extern uint8_t gSamplingValueChoice;
extern uint8_t gSamplingUnitChoice;
// The sample limit as the editor leaves it, in thousands.
extern uint16_t gSampleLimitEdit;

void ShowRecordingSetupMenu();
// The page's columns; answers the number of columns.
int BuildDirectRecordingPage();
// " externe (VL16)" with the external sampling clock, else value and unit.
void FormatSamplingPeriodChoice(char* buffer, size_t size);
// A time record {hour, minute, second, -, month 1..12, day, year}: the
// clock's time and date texts joined by a blank, or in the short form the
// time alone with 'h' and 'm' for its separators ("12h34m56").
void FormatConditionTime(char* buffer, size_t size, const uint8_t* time, int longForm);
// 1 when the F(t) chart runs at 50 mm/s or faster (index 16 on), which a
// memory save cannot follow; the page hook is then removed.
int IsDirectMemorySaveImpossible();
// The sample limit editor's handler.
void OnSampleLimitEdited();
// The "FICHIER" save choice: file save on or off together.
void OnFileSaveChosen();
// The start kinds "Direct", "Déclencheur", "Manuel".
void SetStartKind(uint8_t kind);
void OnRecordToMaximum();
// The page's summary lines.
void FormatStartLine(char* buffer, size_t size);
void FormatStartKindLine(char* buffer, size_t size);
void FormatSaveSummary(char* buffer, size_t size);
void FormatRealTimeSaveLine(char* buffer, size_t size);
void FormatFileNameLine(char* buffer, size_t size);
// The folder and base-name items in rows row and row + 1 of the column.
void PlaceFileNameItems(int column, int row);
// The "Voies"/"Channels" choice of the secondary stream column: steps and
// wraps after its last value; 1 is skipped in power analysis.
extern uint8_t gSecondaryChannelsChoice;
void StepSecondaryChannelsChoice();
// "Voies supplémentaire": the choice and twenty "Voie"/"Off" rows on the
// secondary stream's channel set (setup bytes 20,292: ChartChannels) in
// columns column and column + 1.
void BuildSecondaryChannelsColumn(int column);
// The item opening that column after the page's last one.
void OnSecondaryChannelsItem();
extern const MenuItem kSecondaryChannelsItem;
