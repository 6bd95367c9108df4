// Every picker on both models, in the six languages, with the longest
// names: nothing marked clipped, every target a finger's size; the screens
// are written as PNGs beside the test's temporary files to be looked at.
#include <cairo.h>

#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_render.h"
#include "tests/ui/pickers/picker_fixture.h"

namespace {

class PickersLook : public PickerFixture {};

struct Screen {
    bool tenInputs;
    int32_t id;
    const char* tab;  // a tab button to press first, or null
};

// The boxes of every kind of toggle and button at least 44 px each way.
void ExpectFingerTargets(const std::string& tree, const std::string& what) {
    size_t at = 0;
    while ((at = tree.find('\n', at)) != std::string::npos) {
        const size_t end = tree.find('\n', at + 1);
        const std::string line = tree.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        at = end;
        const bool target = line.find("CheckBox") != std::string::npos || line.find("RadioButton") != std::string::npos ||
                            line.find(" Button") != std::string::npos;
        const size_t box = line.find('@');
        if (!target || box == std::string::npos || line.find("Collapsed") != std::string::npos) continue;
        int x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(line.c_str() + box, "@%d,%d,%d,%d", &x, &y, &w, &h) != 4 || (w == 0 && h == 0)) continue;
        EXPECT_GE(w, 44) << what << ": " << line;
        EXPECT_GE(h, 44) << what << ": " << line;
        if (end == std::string::npos) break;
    }
}

TEST_F(PickersLook, EveryPickerFitsInEveryLanguageWithTheLongestNames) {
    const Screen screens[] = {
        {false, kChannelChoiceWindow, nullptr},        {false, kChannelChoiceWindow, "btngrdAcquisitionGroupe_Spe_10"},
        {false, kSourceChannelWindow, nullptr},        {false, kCopyChannelsWindow, nullptr},
        {false, kCustomPageWindow, nullptr},           {false, kAcquisitionChannelsWindow, nullptr},
        {false, kAcquisitionChannelsWindow, "btngrdAcquisitionGroupe_Spe_10"},
        {false, kXyChannelsWindow, nullptr},           {false, kSlotChoiceWindow, nullptr},
        {false, kFirstFourChoiceWindow, nullptr},      {false, kTemplateChannelsWindow, nullptr},
        {true, kChannelChoiceWindowTenInputs, nullptr}, {true, kCopyChannelsWindowTenInputs, nullptr},
        {true, kCustomPageWindowTenInputs, nullptr},   {true, kAcquisitionChannelsWindowTenInputs, nullptr},
        {true, kAcquisitionChannelsWindowTenInputs, "btngrdAcquisitionGroupe_Spe_10"},
    };
    for (const Screen& screen : screens) {
        UseModel(screen.tenInputs, screen.tenInputs ? 1 : 10);
        // Names of 26 capitals (shown at 12) and of 17 (shown at 16).
        for (int c = 0; c < kChannelSlots; ++c) SetName(c, c % 2 ? "TEMPERATURE ENTREE FOUR 12" : "PRESSION CUVE A12");
        Record({0, 1, 2, 3, 4, 5, 200, 201, 204, 205}, 1);
        for (uint8_t language = 0; language < 6; ++language) {
            gSavedState.Language = language;
            gChannelChoiceCurrent = gChannelChoiceResult = 0;
            Open(screen.id);
            if (screen.tab) TapNamed(screen.tab);
            Layout();
            const std::string what = std::to_string(screen.id) + (screen.tab ? " special" : "") + " language " +
                                     std::to_string(language);
            const std::string tree = DescribeElementTree(Top().Get());
            EXPECT_EQ(tree.find(" clipped"), std::string::npos) << what << "\n" << tree;
            ExpectFingerTargets(tree, what);
            WriteScreen("picker_" + std::to_string(screen.id) + (screen.tab ? "_special" : "") + "_" + std::to_string(language));
            CloseAllPopups();
            Settle();
        }
    }
}

}  // namespace
