// What the start, stop and alarm condition windows share: the globals that
// pass a channel or a condition between them and their threshold and slope
// windows, the paging of their channel tables, the logic-input pattern, the
// wait's time and date steps, and the stores that keep the trigger tick
// from seeing a condition half changed. Everything here runs on the
// user-interface thread.
#pragma once
#include <cstdint>
#include <string>

#include "acquisition/alarm_outputs.h"
#include "core/clock_time.h"
#include "core/condition_record.h"
#include "core/setup_record.h"
#include "platform/xaml/xaml_application.h"
#include "ui/pickers/channel_pickers.h"
#include "ui/shell/setup_queue.h"

constexpr int32_t kAlarmWindow = 12;
constexpr int32_t kAlarmThresholdWindow = 19;
constexpr int32_t kStartWindow = 43;
constexpr int32_t kSlopeWindow = 44;
constexpr int32_t kThresholdWindow = 45;
constexpr int32_t kStopWindow = 49;
constexpr int32_t kChannelPickerWindow = 64;
constexpr int32_t kChannelPickerWindowTenInputs = 71;

constexpr int kLogicInputsShown = 12;
constexpr int kTableRows = 10;
constexpr int kSpecialPage = 20;
constexpr int kLastTablePage = 30;
constexpr int kFirstSlopePeriod = 22;
constexpr int kLastSlopePeriod = 39;

// 1 while the start window edits a condition, 0 while the stop window does:
// the threshold and slope windows edit the condition it names.
extern uint8_t gEditStartCondition;
// The logic input under the cursor of the three logic editors, 0 to 11.
extern uint8_t gLogicInputCursor;
// The channel the threshold window (gThresholdChannel), the slope window
// (gSlopeChannel) and the alarm threshold window (gAlarmTableChannel) edit.
extern uint8_t gThresholdChannel;
extern uint8_t gSlopeChannel;
extern uint8_t gAlarmTableChannel;
// The alarm output the alarm window edits, 0 to 3.
extern uint8_t gAlarmIndex;
// The channel-table pages of the start, stop and alarm windows, 0 to 30.
extern int32_t gStartTablePage;
extern int32_t gStopTablePage;
extern int32_t gAlarmTablePage;

// The condition the threshold and slope windows edit.
ConditionRecord* EditedTriggerCondition();
// The alarm condition of gAlarmIndex (kept within the four outputs).
ConditionRecord* EditedAlarmCondition();

// A copy of a setting taken under the data lock, so that a refresh never
// reads a value the main loop is writing; a lock that does not come gives
// the value's zero.
ConditionRecord ReadCondition(const ConditionRecord* condition);
uint8_t ReadSetupByte(const uint8_t* field);
float ReadThreshold(int channel, int index);
int32_t ReadSlopePeriod();

// Stores a threshold of a channel and refreshes the raw code the trigger
// and alarm evaluation compares with, in one hold of the data lock.
void StoreThreshold(int channel, int index, double value);
// Stores both logic words of a condition in one hold of the data lock.
void StoreLogicWords(ConditionRecord* condition, uint32_t levels, uint32_t ignore);

// A channel kept within 0..243, as a table index.
int BoundedChannel(int channel);

// Channel table pages: 0..19 ten analog channels from 10 p, 20 the special
// inputs, 21..30 four function channels from 120 + 4 p.
int TablePageFirstChannel(int page);
int TablePageRows(int page);
std::string TablePageLabel(int page);
// Whether a page exists with moduleCount modules of the twenty-input model.
bool TablePageInstalled(int page, int moduleCount);
// The pages the arrows lead to: past the installed modules only the pages
// where the condition uses a channel (in S1 or S2); the ten-input model
// cycles A1-A10, K1-K4 and, with functionChannels, FA1-FA4.
int PreviousTablePage(int page, const ConditionRecord& condition, int moduleCount, bool tenInputs,
                      bool functionChannels);
int NextTablePage(int page, const ConditionRecord& condition, int moduleCount, bool tenInputs,
                  bool functionChannels);
// A stored page kept within 0..30.
int BoundedTablePage(int32_t page);

// "X" ignored, "1" high, "0" low; input 32 and above have no bit.
const char* FormatLogicState(const ConditionRecord& condition, int input);
// The two words after the key "0", "1" or "X" on input (any other key
// changes nothing).
void ApplyLogicKey(char key, int input, uint32_t* levels, uint32_t* ignore);

// The wait's steps. Hours 0..23, minutes and seconds 0..59, with wrap;
// day 1 to the month's last with wrap; month 0..11 (January 0)
// with wrap, the day then kept within the month; year (minus 2000) down
// only above 14, up only below 255.
// which: 0 hours, 1 minutes, 2 seconds; up or down.
void StepWaitTime(uint8_t* dateTime, int which, bool up);
// which: 0 day, 1 month, 2 year.
void StepWaitDate(uint8_t* dateTime, int which, bool up);
// The day kept within the month and year of the date.
uint8_t DayWithinMonth(const uint8_t* dateTime);
// True when the stored date and time come before now (the same second is
// not past).
bool IsWaitDatePast(const uint8_t* dateTime, const ClockTime& now);

// The caption of a slope or sampling period code (22 to 39 for slopes): the
// period table's own duration.
const char* PeriodCaption(int code);

// The element accessors of these windows.
HRESULT SetChildUnderline(const XRPtr<IXRGrid>& grid, int index, int flag);
HRESULT ShowChildElement(const XRPtr<IXRRadioButton>& radio, int flag);
HRESULT SetGridRow(IXRUIElement* element, int row);
// Text of a button's content (its first character decides a logic key).
std::u16string ButtonCaption(IXRDependencyObject* sender);
// Whether the toggle that raised the event now reads checked.
bool SenderChecked(IXRDependencyObject* sender);

// ---- Panels the three condition windows share.

// The keypad on threshold s (0 S1, 1 S2) of channel: "Seuil S1 Voie A1",
// its sign and magnitude, the channel's unit; EnteredThreshold() tells
// done which threshold it was.
void OpenThresholdKeypad(int channel, int s, void (*done)());
int EnteredThreshold();
// The channel picker preset on channel (the exit button then hands it back
// unchanged) and its answer, the low byte of the picker's result word.
void OpenChannelPicker(int channel, void (*done)());
uint8_t PickedChannel();
// Shows the page label "A1-A10" in child 1 of the page tab.
void ShowTablePageLabel(const XRPtr<IXRGrid>& tab, int page);
// Moves *page one arrow step for the condition.
void StepTablePage(int32_t* page, bool next, const ConditionRecord& condition);
// The name of the input under the cursor in child 0 of the logic panel, in
// the input's colour; the states of the twelve inputs, the cursor's
// underlined.
void ShowLogicInputName(const XRPtr<IXRGrid>& logic);
void ShowLogicStates(const XRPtr<IXRGrid>& states, const ConditionRecord& condition);
// A key of the logic panel (its child index 2 to 6 and caption) on the
// condition: the cursor moves, or the input takes the key's state and the
// cursor moves on; both panels are refreshed.
void PressLogicKey(ConditionRecord* condition, int index, const std::u16string& caption, const XRPtr<IXRGrid>& logic,
                   const XRPtr<IXRGrid>& states);
// The reading of a value of channel with its unit, at most limit - 1
// characters.
std::string ReadingWithUnit(int channel, float value, size_t limit);
// A value in the channel's engineering notation with prefix and unit, as
// the alarm windows show thresholds.
std::string EngineeringText(int channel, float value);
