// The channel pickers: the windows in which the user chooses channels by
// touch, and the words through which their openers hand them a request and
// read their answer back. Every word here belongs to the user-interface
// thread: the opener writes the request words, opens the window by its
// pop-up id with a completion (OpenDialogForAnswer), and reads the result
// words in that completion. A window writes its result words only when
// the user makes a choice; its exit or cancel button leaves them as the
// opener wrote them.
#pragma once
#include <cstdint>

#include "core/channel_set.h"
#include "display/display_pages.h"

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kAcquisitionChannelsWindow = 59;
constexpr int32_t kAcquisitionChannelsWindowTenInputs = 69;
constexpr int32_t kCopyChannelsWindow = 60;
constexpr int32_t kCopyChannelsWindowTenInputs = 70;
constexpr int32_t kSourceChannelWindow = 61;
constexpr int32_t kCustomPageWindow = 62;
constexpr int32_t kCustomPageWindowTenInputs = 72;
constexpr int32_t kSlotChoiceWindow = 63;
constexpr int32_t kChannelChoiceWindow = 64;
constexpr int32_t kChannelChoiceWindowTenInputs = 71;
constexpr int32_t kXyChannelsWindow = 25;
constexpr int32_t kFirstFourChoiceWindow = 13;
constexpr int32_t kTemplateChannelsWindow = 29;

// One channel, analog, special or function (pop-ups 64 and 71): the
// channel now chosen and the answer, 0 to 243; the tab the window shows.
extern int16_t gChannelChoiceCurrent;
extern int16_t gChannelChoiceResult;
extern int32_t gChannelChoiceTab;
extern int16_t gChannelChoiceCurrent10;
extern int16_t gChannelChoiceResult10;
extern int32_t gChannelChoiceTab10;

// One analog or special channel (pop-up 61): the answer is -1 until a
// choice, and the opener sets it back to -1 once it has used it.
extern int32_t gSourceChoiceCurrent;
extern int32_t gSourceChoiceResult;
extern int32_t gSourceChoiceTab;

// The copy of gActiveChannel's settings (pop-ups 60 and 70): the ticked
// channels while the window is open and the tab shown.
extern ChannelSet gCopyTargets;
extern int32_t gCopyTargetsTab;
extern ChannelSet gCopyTargets10;
extern int32_t gCopyTargetsTab10;

// The custom display pages' editor (pop-ups 62 and 72): its copy of the
// display-page table, the page edited (0 or 1), the last custom page and
// the tab shown.
extern DisplayPageTable gCustomPageTable;
extern int32_t gCustomPageEdited;
extern int32_t gCustomPageLast;
extern int32_t gCustomPageTab;
extern DisplayPageTable gCustomPageTable10;
extern int32_t gCustomPageEdited10;
extern int32_t gCustomPageLast10;
extern int32_t gCustomPageTab10;

// The recorded channels (pop-ups 59 and 69): the group shown, and the
// chart page's flag that limits the choice to the channels the acquisition
// memory holds while it is set.
extern int32_t gAcquisitionGroup;
extern uint8_t gAcquisitionFromChart;
extern int32_t gAcquisitionGroup10;
extern uint8_t gAcquisitionFromChart10;

// The XY page's panel (pop-up 25): 1 hides the X channel's box and the
// logic-input box; 1 offers only what the acquisition memory holds (its
// exit button clears it).
extern uint8_t gValidationXyMode;
extern uint8_t gValidationMemoryOnly;

// The slot of the shown display page last chosen (pop-up 63), -1 before
// the first choice.
extern int32_t gSelectedPositionSlot;

// One of channels A1 to A4 (pop-up 13), in and out.
extern uint8_t gChosenChannel;

// The deferred copy that the copy window's OK button queues: on the main
// processing thread, under gDataMutex, the settings of gActiveChannel go to
// the ticked channels in ascending order, then every channel's scale is
// applied again. The window leaves the targets in a set guarded by
// gDataMutex.
void CopyChannelSettingsToTargetsAction();

CustomUserControl* MakeWndValidationVoieSingleAndFunction(const UserControlClass& type);
CustomUserControl* MakeWndValidationVoieSingleAndFunction10Channels(const UserControlClass& type);
CustomUserControl* MakeWndValidationVoieSingle(const UserControlClass& type);
CustomUserControl* MakeWndValidationVoieSingle10Channels(const UserControlClass& type);
CustomUserControl* MakeWndValidationVoieMultiple(const UserControlClass& type);
CustomUserControl* MakeWndValidationVoieMultiple10Channels(const UserControlClass& type);
CustomUserControl* MakeWndValidationVoieCustom(const UserControlClass& type);
CustomUserControl* MakeWndValidationVoieCustom10Channels(const UserControlClass& type);
CustomUserControl* MakeWndAcquisitionVoie(const UserControlClass& type);
CustomUserControl* MakeWndAcquisitionVoie10Channels(const UserControlClass& type);
CustomUserControl* MakeWndValidationVoie(const UserControlClass& type);
CustomUserControl* MakeWndSelectPositionVoie(const UserControlClass& type);
CustomUserControl* MakeWndChoixVoie(const UserControlClass& type);
CustomUserControl* MakeWndCopieVoie(const UserControlClass& type);
