// The logic inputs page (page 5): the connector with its pins, the table
// of the twelve inputs of the logic connector, the logic inputs on or off
// as a whole, how many are used, and the name and trace colour of each.
// Every change is stored at once.
#pragma once
#include <cstdint>

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kLogicInputsPage = 5;
constexpr int kLogicInputs = 12;

// The input being edited, 0 to 11; kept while other pages are shown.
extern uint8_t gLogicEditIndex;

// The connector pin of each logic input (input 1 on pin 13 ... 12 on 20).
extern const int kLogicInputPins[kLogicInputs];

// Stores a logic input's name as its 20 bytes: the text's characters, NUL
// after them, in one locked copy (a reader never sees half a name).
bool StoreLogicChannelName(int input, const char* text);

CustomUserControl* MakePageVoieLogique(const UserControlClass& type);
