#include "power_analysis/epa_engine.h"

#include "core/legacy_drawing.h"
#include "menus/legacy_toolbar.h"
#include "menus/menu_model.h"
#include "menus/mode_paper_pages.h"
#include "core/setting_actions.h"
#include "power_analysis/epa_menu_pages.h"
#include "power_analysis/epa_views.h"
#include "texts/text_tables.h"

namespace {
constexpr uint8_t kEpaChannelsScreen = 16;
}

SharedWord<uint8_t> gEpaViewRefresh = 0;

// The drawn channels screen (menu screen 16): the input page, the wiring of
// the analysis inputs, the item columns, the mode banner and the title. The
// analysis screen returns to its main keys and the pending menu is let go.
void ShowEpaChannelsScreen() {
    MenuLock lock;
    ReturnToMainLegacyScreen();
    gMenuScreen = kEpaChannelsScreen;
    gToolbarActive = 1;
    ShowEpaInputPage();
    DrawEpaChannelsScreen();
    CompleteMenuPage();
    DrawModeBanner();
    gTextCursorX = static_cast<int16_t>(gMenuAreaLeft);
    gTextCursorY = static_cast<int16_t>(gMenuAreaTop);
    DrawTranslatedText(kTxtPgVoiesReseau);
    SelectEpaScreenVariant(0);
    gEpaMenuPending = 0;
}
