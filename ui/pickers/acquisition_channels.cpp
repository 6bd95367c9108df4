// The recorded channels (pop-up 59, 69 on the ten-input model): which
// inputs, special inputs and function channels are acquired, group by
// group, and whether the logic inputs and the function channels are
// recorded at all. Every tick is stored at once; the exit queues the
// commit and the application of the settings.
#include <cstdio>

#include "acquisition/channel_programming.h"
#include "acquisition/memory_blocks.h"
#include "core/instrument_locks.h"
#include "core/module_record.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "display/time_texts.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/pickers/channel_picker_base.h"
#include "ui/pickers/channel_pickers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"

// The group on show and the chart flag live outside the window object, one pair for each layout;
// the factories at the end hand the addresses of the matching pair to the window.
int32_t gAcquisitionGroup = 0;
uint8_t gAcquisitionFromChart = 0;
int32_t gAcquisitionGroup10 = 0;
uint8_t gAcquisitionFromChart10 = 0;

namespace {

// Children of grdGroupeSelection and grdExit, and the legend of the
// connector picture.
constexpr int kHeaderCaption = 0;
// These are positions among the children of the layout's panels, so reordering the children there
// means changing these numbers.
constexpr int kHeaderPeriod = 1;
constexpr int kHeaderSelect = 2;
constexpr int kExitLogic = 0;
constexpr int kExitFunctions = 2;
constexpr int kPinLegend = 26;
// Counts the terminator as well, so the legend itself holds at most 299 characters.
constexpr size_t kLegendCharacters = 300;

// The setup record holds the truth and the boxes mirror it: a Fill method loads the boxes of the
// shown group from the setup, a click writes them back through ApplyBoxes, and RefreshHeader then
// derives the period, the group caption and the counts. The same channel boxes serve all groups,
// so a box means a channel only together with the current group.
class AcquisitionChannels : public ChannelPickerBase {
public:
    AcquisitionChannels(const UserControlClass& type, bool tenInputs, int32_t* group, uint8_t* fromChart)
        : ChannelPickerBase(type, tenInputs, 2), group_(group), fromChart_(fromChart) {}

    // Binding comes before hooking, since the hooks work on the bound elements. A missing element
    // turns the result into E_FAIL but does not stop the rest: the null checks let whatever was
    // found still be hooked.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = BindFamily(true);
        if (FAILED(BindElements("grdAcquisitionVoie", &root_, "grdGroupeSelection", &grdGroupeSelection,
                                "grdVoiesLogiques", &grdVoiesLogiques, "chkgrdMesure_0", &selectGroup_,
                                "chkgrdLogique", &logic_, "chkgrdFonctions", &functions_, "btnAcquisitionExit",
                                &exit_)))
            hr = E_FAIL;
        if (root_) root_->AddLoadedEventHandler(CreateDelegate(this, &AcquisitionChannels::OnRootLoaded));
        HookTabs(this, &AcquisitionChannels::OnGroupButton);
        if (selectGroup_) selectGroup_->AddClickEventHandler(CreateDelegate(this, &AcquisitionChannels::OnSelectGroup));
        // The special inputs need no hooks of their own, because their four boxes are the first
        // four of this grid.
        HookElements(grdVoieSelection, Elements(), this, &AcquisitionChannels::OnChannelBox);
        HookElements(grdFonctionSelection, kFunctionElements, this, &AcquisitionChannels::OnChannelBox);
        if (logic_) logic_->AddClickEventHandler(CreateDelegate(this, &AcquisitionChannels::OnLogicBox));
        if (functions_) functions_->AddClickEventHandler(CreateDelegate(this, &AcquisitionChannels::OnFunctionsBox));
        if (exit_) exit_->AddClickEventHandler(CreateDelegate(this, &AcquisitionChannels::OnExit));
        return hr;
    }

private:
    int Group() const { return *group_; }
    // Channel boxes of a group: twenty (ten on the ten-input layout), the
    // four special inputs in the special group.
    int BoxesOf(int group) const { return group == kSpecialTab ? kSpecialElements : Elements(); }

    // Starts at group 0 whatever group was shown last. The boxes are filled before RefreshHeader
    // runs, because its select-group caption is worked out from the ticks on screen.
    HRESULT OnRootLoaded(IXRDependencyObject*, XRRoutedEventArgs*) {
        *group_ = 0;
        SetChildText(grdExit, kExitLogic, Tr(kTxtHomeVoiesLogiques), nullptr);
        SetChildText(grdExit, kExitFunctions, Tr(kTxtPkFoncValid), nullptr);
        SetChildText(grdGroupeOngletVoie, 0, Tr(kTxtPkGroupes), nullptr);
        SetChildText(grdGroupeSelection, kHeaderCaption, Tr(kTxtPkMinPeriod), nullptr);
        ShowPinLegend();
        FillChannelBoxes(0);
        FillFunctionBoxes(0);
        const ChannelSet recorded = RecordedChannelsNow();
        if (recorded.FunctionFlag == 0) SetElementVisible(grdFonctionSelection.Get(), 0);
        ShowTabBar();
        SetCheckBoxChecked(logic_, SetupByteNow(gSetup.LogicEnabled) == 1 ? 1 : 0);
        SetCheckBoxChecked(functions_, recorded.FunctionFlag == 1 ? 1 : 0);
        RefreshHeader();
        return S_OK;
    }

    // Builds three lines of connector text from translated words and fixed pin numbers. All four
    // widened words are in use at the same time, which is why each has its own buffer.
    void ShowPinLegend() {
        const char16_t* pins = Widen(Tr(kTxtPkBroches), pinsText_);
        const char16_t* et = Widen(Tr(kTxtPkEt), andText_);
        const char16_t* voies = Widen(Tr(kTxtHomeVoies), channelsText_);
        const char16_t* pin = Widen(Tr(kTxtPkBroche), pinText_);
        std::u16string legend = u" 0V " + std::u16string(pins) + u" 3, 4, 5 " + et + u" 17\n";
        legend += std::u16string(u" ") + voies + u"K1 : " + pin + u" 7 | " + voies + u"K2 : " + pin + u" 19\n";
        legend += std::u16string(u" ") + voies + u"K3 : " + pin + u" 6 | " + voies + u"K4 : " + pin + u" 18";
        // Four buffers used up to ten times in all can exceed the limit, so the text is cut to 299
        // characters, leaving room for a terminator.
        if (legend.size() > kLegendCharacters - 1) legend.resize(kLegendCharacters - 1);
        SetChildString(grdVoiesLogiques, kPinLegend, legend.c_str());
    }
    // Taking the array by reference fixes its size at 64, so the length given to the conversion
    // cannot drift from the buffer. The returned pointer is valid until the same buffer is filled
    // again.
    static const char16_t* Widen(const char* text, char16_t (&buffer)[64]) {
        AnsiToWide(buffer, 64, text);
        return buffer;
    }

    // Restricted mode offers only what the acquisition memory holds: a box
    // of any other channel is dimmed and its channel leaves the recorded
    // set as soon as it is shown.
    void FillBox(const XRPtr<IXRGrid>& grid, int index, int channel) {
        if (*fromChart_ == 1) {
            bool held = false;
            {
                // The inner block gives the data lock back before the elements are touched and
                // before the locked channel operation below starts.
                OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
                held = hold.held() && ChannelSetHasBit(RunRecordedChannels(), channel) == 1;
            }
            ShowEnabled(grid, index, held, held ? 1.0f : kDimmedOpacity);
            if (!held) RunLockedChannelOp(&gSetup.RecordedChannels, channel, 0);
        } else {
            ShowEnabled(grid, index, true, 1.0f);
        }
        // The tick is read from the setup after the possible removal above, so a channel just
        // dropped shows as unticked.
        SetChildChecked(grid, index, ChannelSetHas(RecordedChannelsNow(), channel));
        ShowCaption(grid, index, channel);
    }

    void FillChannelBoxes(int group) {
        for (int i = 0; i < BoxesOf(group); ++i) FillBox(grdVoieSelection, i, ChannelOfElement(group, i));
    }

    void FillFunctionBoxes(int group) {
        // The special group must stop here: group 10 would give function channels from 204 + 4 *
        // 10 = 244, past the last one, 243.
        if (group == kSpecialTab) return;
        for (int j = 0; j < kFunctionElements; ++j) FillBox(grdFonctionSelection, j, FunctionOfElement(group, j));
    }

    // Looks at the boxes on screen, not at the setup, and leaves the function boxes out. A box
    // that is missing or undetermined counts as unticked.
    bool AllBoxesTicked() const {
        for (int i = 0; i < BoxesOf(Group()); ++i)
            if (!IsChildChecked(grdVoieSelection, i)) return false;
        return true;
    }

    // Call it after the boxes are up to date, since the caption depends on their ticks while the
    // counts come from the setup.
    void RefreshHeader() {
        char text[64] = "";
        int index = 0;
        {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (hold.held()) index = GetMinSamplingPeriodIndex();
        }
        // An index outside the table leaves the text empty, which blanks the period instead of
        // reading past the table.
        if (index >= 0 && index < kSamplingPeriodCount) FormatTimeMicroseconds(text, sizeof text, gSamplingPeriods[index]);
        SetChildText(grdGroupeSelection, kHeaderPeriod, text, nullptr);
        // The caption names what the next press will do: with all boxes ticked it offers to
        // unselect, otherwise to select.
        SetChildText(grdGroupeSelection, kHeaderSelect, Tr(AllBoxesTicked() ? kTxtPkUnselectGroup : kTxtPkSelectGroup),
                     nullptr);
        // This check box serves as a push button. A click toggles it, so its tick is taken away
        // again each time.
        SetCheckBoxChecked(selectGroup_, 0);
        const ChannelSet recorded = RecordedChannelsNow();
        for (int g = 0; g < kSpecialTab; ++g) {
            if (TenInputs() && g != 0) continue;
            int n = 0;
            for (int i = 0; i < Elements(); ++i) n += ChannelSetHas(recorded, ChannelOfElement(g, i));
            char count[16] = "";
            // The text stays empty for a group with nothing recorded or past the installed
            // modules, and writing it still matters because it wipes an earlier count.
            if (n > 0 && g < gModuleCount) std::snprintf(count, sizeof count, "(%d)", n);
            // The count text is the child right after its tab button: with a stride of 2, group 3
            // has button 7 and count 8.
            SetChildText(grdGroupeOngletVoie, ButtonOfTab(g) + 1, count, nullptr);
        }
    }

    // The new group is stored first, because RefreshHeader reads it through Group(). ShowBoxes
    // enables boxes without regard to the chart flag, so the fills must follow it to disable again
    // those that restricted mode does not offer.
    HRESULT OnGroupButton(IXRDependencyObject* sender, XRRoutedEventArgs*) {
        const int group = TabOfButton(sender);
        *group_ = group;
        const bool special = group == kSpecialTab;
        SetElementVisible(grdVoiesLogiques.Get(), special ? 1 : 0);
        // Only the boxes: the ten-input layout's picture follows them.
        ShowBoxes(grdVoieSelection, special ? kSpecialElements : 0, Elements(), !special);
        // Hides the boxes and not the grid, whose own visibility follows the function channels'
        // check box; changing group therefore does not bring back a grid that was switched off.
        ShowBoxes(grdFonctionSelection, 0, kFunctionElements, !special);
        FillChannelBoxes(group);
        FillFunctionBoxes(group);
        RefreshHeader();
        return S_OK;
    }

    static void ShowBoxes(const XRPtr<IXRGrid>& grid, int from, int to, bool shown) {
        for (int i = from; i < to; ++i) {
            SetChildEnabled(grid, i, shown ? 1 : 0);
            SetChildVisible(grid, i, shown ? 1 : 0);
        }
    }

    // Writes all boxes of the shown group, not just the one clicked, so the boxes must already
    // belong to the current group when this runs.
    void ApplyBoxes() {
        const int group = Group();
        for (int i = 0; i < BoxesOf(group); ++i)
            RunLockedChannelOp(&gSetup.RecordedChannels, ChannelOfElement(group, i),
                               IsChildChecked(grdVoieSelection, i) ? 1 : 0);
        if (group == kSpecialTab) return;
        for (int j = 0; j < kFunctionElements; ++j)
            RunLockedChannelOp(&gSetup.RecordedChannels, FunctionOfElement(group, j),
                               IsChildChecked(grdFonctionSelection, j) ? 1 : 0);
    }

    // The header follows the ticks in every group: the special inputs
    // change the minimum sampling period too.
    HRESULT OnChannelBox(IXRDependencyObject*, XRRoutedEventArgs*) {
        ApplyBoxes();
        RefreshHeader();
        return S_OK;
    }

    // With 19 of 20 boxes ticked the press ticks them all; with 20 of 20 it clears them. Setting a
    // tick from code raises no click, so the setup and header are updated here explicitly. The
    // function boxes keep their ticks.
    HRESULT OnSelectGroup(IXRDependencyObject*, XRRoutedEventArgs*) {
        const int tick = AllBoxesTicked() ? 0 : 1;
        for (int i = 0; i < BoxesOf(Group()); ++i) SetChildChecked(grdVoieSelection, i, tick);
        ApplyBoxes();
        RefreshHeader();
        return S_OK;
    }

    HRESULT OnLogicBox(IXRDependencyObject*, XRRoutedEventArgs*) {
        bool on = false;
        if (logic_) logic_->GetIsChecked(&on);
        SetLockedByte(&gSetup.LogicEnabled, on ? 1 : 0);
        return S_OK;
    }

    HRESULT OnFunctionsBox(IXRDependencyObject*, XRRoutedEventArgs*) {
        bool on = false;
        if (functions_) functions_->GetIsChecked(&on);
        SetLockedByte(&gSetup.RecordedChannels.FunctionFlag, on ? 1 : 0);
        SetElementVisible(grdFonctionSelection.Get(), on ? 1 : 0);
        // Both the setup and the boxes are cleared: a box left ticked in the hidden grid would be
        // written back by ApplyBoxes at the next channel click. The special group has no function
        // channels to clear.
        if (!on && Group() != kSpecialTab) {
            for (int j = 0; j < kFunctionElements; ++j) {
                RunLockedChannelOp(&gSetup.RecordedChannels, FunctionOfElement(Group(), j), 0);
                SetChildChecked(grdFonctionSelection, j, 0);
            }
        }
        return S_OK;
    }

    // The ticks are already in the setup, so leaving cannot cancel them. The commit is posted
    // ahead of the application, and neither is called directly from this handler.
    HRESULT OnExit(IXRDependencyObject*, XRRoutedEventArgs*) {
        PostUiAction(CommitSetupRecord);
        PostUiAction(ApplyChannelSettingsLocked);
        ClosePopup(1);
        return S_OK;
    }

    // Both point at the global words of this layout; the window changes the group but just reads
    // the chart flag.
    int32_t* group_;
    uint8_t* fromChart_;
    XRPtr<IXRGrid> root_, grdGroupeSelection, grdVoiesLogiques;
    XRPtr<IXRCheckBox> selectGroup_, logic_, functions_;
    XRPtr<IXRButton> exit_;
    char16_t pinsText_[64], andText_[64], channelsText_[64], pinText_[64];
};

}  // namespace

// The layout flag and the pair of words must belong together. The result is null when memory runs
// out.
CustomUserControl* MakeWndAcquisitionVoie(const UserControlClass& type) {
    return MakePicker<AcquisitionChannels>(type, false, &gAcquisitionGroup, &gAcquisitionFromChart);
}
CustomUserControl* MakeWndAcquisitionVoie10Channels(const UserControlClass& type) {
    return MakePicker<AcquisitionChannels>(type, true, &gAcquisitionGroup10, &gAcquisitionFromChart10);
}
