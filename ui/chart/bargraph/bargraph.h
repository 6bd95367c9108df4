// The channel bargraph: per channel row (A1 .. A4, P1, P2, FA .. FD) a bar
// from the lowest to the highest value the channel has taken since the
// running extremes were reset, a check box that puts the channel into the
// recorded set and a button to its channel page; a last row shows the 16
// logic inputs. No page layout places it: while it is not shown, gBargraph
// is empty and its timer finds nothing to do. User-interface thread only.
#pragma once
#include <cstdint>

#include "ui/dmm/bargraph_dmm.h"
#include "ui/shell/page_switch.h"

// The multimeter strip's timer id: the shell's pause and resume around a
// pop-up window re-arm it with the strip's procedure and period.
constexpr uint32_t kTimerBargraph = kTimerBargraphDmm;
constexpr uint32_t kBargraphRefreshPeriodMs = 1;
constexpr int kBargraphChannelRows = 10;

// The control while it is shown; released by every page switch.
inline XRPtr<IXRCustomUserControl>& gBargraph = gPublishedObjects[kPublishedBargraph];
// The extremes on each channel's display scale (0 bottom, 65535 top).
extern uint16_t gBarMinimumCodes[244];
extern uint16_t gBarMaximumCodes[244];
// Non-zero when the two extra inputs P1 and P2 exist; nothing in this
// system sets it, so their rows stay collapsed.
extern uint8_t gExtraInputsPresent;

// The channel of channel row r: 0 .. 5 for rows 0 .. 5, 204 .. 207 (FA .. FD)
// for rows 6 .. 9; -1 for any other row.
int BargraphRowChannel(int row);

// The bar's left and right margins in a scale of the given width for the
// extremes lo and hi: never narrower than 2 px, and kept inside the scale.
struct BargraphMargins {
    float left;
    float right;
};
BargraphMargins BargraphBarMargins(uint16_t lo, uint16_t hi, bool maximumOnLeft, float width);

// The completion of a colour or language window opened under the control:
// re-writes its logic caption and row colours; E_FAIL for a completion
// without its flag, S_OK (nothing done) while no control is shown.
HRESULT BargraphPopupClosed(bool completed);

void OnBargraphTimer(struct HostWindow* window, uint32_t id);
CustomUserControl* MakeBargraph(const struct UserControlClass& type);
