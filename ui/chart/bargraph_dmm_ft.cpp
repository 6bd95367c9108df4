/*
 * Looks up a fixed list of named elements when the panel loads and keeps a reference to each. The
 * name table drives the whole set-up: OnLoaded walks it once and stores each result at the same
 * index. No handlers or timers are attached.
 */
#include "ui/chart/bargraph_dmm_ft.h"

#include <new>

#include "ui/shell/custom_user_control.h"

const char* const kBargraphDmmFtNames[65] = {
    "grdBargraph", "grdPageNavigation",
    "grdA1A2", "grdA1", "btngrdA1_5", "grdA2", "btngrdA2_5",
    "grdA3A4", "grdA3", "btngrdA3_5", "grdA4", "btngrdA4_5",
    "grdA5A6", "grdA5", "btngrdA5_5", "grdA6", "btngrdA6_5",
    "grdA7A8", "grdA7", "btngrdA7_5", "grdA8", "btngrdA8_5",
    "grdA9A10", "grdA9", "btngrdA9_5", "grdA10", "btngrdA10_5",
    "grdA11A12", "grdA11", "btngrdA11_5", "grdA12", "btngrdA12_5",
    "grdA13A14", "grdA13", "btngrdA13_5", "grdA14", "btngrdA14_5",
    "grdA15A16", "grdA15", "btngrdA15_5", "grdA16", "btngrdA16_5",
    "grdA17A18", "grdA17", "btngrdA17_5", "grdA18", "btngrdA18_5",
    "grdA19A20", "grdA19", "btngrdA19_5", "grdA20", "btngrdA20_5",
    "grdFA1FA2", "grdFA1", "btngrdFA1_5", "grdFA2", "btngrdFA2_5",
    "grdFA3FA4", "grdFA3", "btngrdFA3_5", "grdFA4", "btngrdFA4_5",
    "grdLogique", "grdValeurLogique", "btngrdLogique_3",
};

namespace {

class BargraphDMM_FT : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = S_OK;
        // The 65 here, in the table and in elements_ must change together. A name that is not
        // found leaves its entry null and turns the result into E_FAIL, but the walk goes on to
        // the end.
        for (int i = 0; i < 65; ++i) {
            elements_[i] = nullptr;
            if (FAILED(FindElement(kBargraphDmmFtNames[i], &elements_[i])) || !elements_[i]) hr = E_FAIL;
        }
        return hr;
    }

private:
    XRPtr<IXRUIElement> elements_[65];
};

}  // namespace

CustomUserControl* MakeBargraphDMM_FT(const UserControlClass& type) { return new (std::nothrow) BargraphDMM_FT(type); }
