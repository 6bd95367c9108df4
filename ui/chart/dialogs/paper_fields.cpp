/*
 * Moves the paper grid and trace title between the setup record and a window's elements. The Show
 * functions only read the record. A title edit takes two steps: OpenPaperTitleKeypad starts it,
 * and StorePaperTitle fetches the answer, stores it under the lock and queues the commit.
 */
#include "ui/chart/dialogs/paper_fields.h"

#include <cstdio>
#include <cstring>

#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr size_t kTitleShown = sizeof(SetupRecord::Title);

}  // namespace

void ShowPaperGridChoice(const XRPtr<IXRGrid>& grid, int firstGrid, int firstLine) {
    // A stored pattern above 3 is shown as 0, no grid, so the index stays on the four pattern
    // radios.
    const int pattern = gSetup.GridPattern <= 3 ? gSetup.GridPattern : 0;
    SetChildChecked(grid, firstGrid + pattern, 1);
    SetChildVisible(grid, firstLine, pattern != 0);
    SetChildVisible(grid, firstLine + 1, pattern != 0);
    if (pattern != 0) SetChildChecked(grid, firstLine + (gSetup.GridOption != 0 ? 1 : 0), 1);
}

void ShowPaperTitle(const XRPtr<IXRGrid>& grid, int index) {
    char title[kTitleShown + 1] = "";
    std::memcpy(title, gSetup.Title, kTitleShown);
    SetChildText(grid, index, title, nullptr);
}

void OpenPaperTitleKeypad(DialogAnswered done) {
    char title[kTitleShown + 1] = "";
    {
        // The lock ends with this block, before the keypad opens; if it is not obtained, the
        // keypad starts empty.
        OsMutexLock data(gDataMutex, kDataMutexWaitMs);
        if (data.held()) std::memcpy(title, gSetup.Title, kTitleShown);
    }
    OpenTextKeypad(Tr(kTxtPdNomDuTrace), TrimBlanks(title).c_str(), kTitleShown, done);
}

bool StorePaperTitle() {
    char entered[kTextKeypadTextLength];
    if (!TakeTextKeypadText(entered, sizeof entered)) return false;
    char title[kTitleShown + 1] = {};
    std::snprintf(title, sizeof title, "%.124s", entered);
    // The title field holds 124 characters; a full one has no terminator.
    CopyLocked(gSetup.Title, title, sizeof gSetup.Title);
    PostUiAction(CommitSetupRecord);
    return true;
}
