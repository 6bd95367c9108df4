/*
 * Shows a full-screen pattern and, once the performance counter says enough time has passed, lays
 * a grey rectangle over it and requests a melody. Loading the page records the counter's start and
 * frequency and starts a one-second timer; each tick reaches the page through gShownDamier, asks
 * DamierStep what is due and carries it out. Time comes from the counter and not from counting
 * ticks, so late or lost ticks do not shift the schedule.
 */
#include "ui/service/page_damier.h"

#include <new>

#include "core/melody_request.h"
#include "platform/os/os_time.h"
#include "ui/service/service_rules.h"
#include "ui/shell/app.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/shared_brushes.h"

namespace {

constexpr uint32_t kDamierTimer = 19;
constexpr uint32_t kDamierPeriodMs = 1000;
constexpr uint8_t kEndOfTestMelody = 11;

uint64_t gDamierFrequency = 0;
uint64_t gDamierStart = 0;
XRPtr<IXRRectangle> gDamierCover;

class Page_Damier;
Page_Damier* gShownDamier = nullptr;

class Page_Damier : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Page_Damier() override {
        // Clear the pointer only if it still names this page; a newer page may have registered
        // itself before the old one is destroyed.
        if (gShownDamier == this) gShownDamier = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdPageDamier", &grdPageDamier);
        if (FAILED(hr)) return hr;
        gDamierPage = this;
        gShownDamier = this;
        covered = 0;
        gDamierCover = nullptr;
        gDamierFrequency = OsQueryPerformanceFrequency();
        gDamierStart = OsQueryPerformanceCounter();
        SetUiTimer(kDamierTimer, kDamierPeriodMs, OnDamierTimer);
        return hr;
    }

    void Tick() {
        const uint64_t elapsed =
            ElapsedCounterSeconds(gDamierStart, OsQueryPerformanceCounter(), gDamierFrequency);
        const DamierTick tick = DamierStep(elapsed, covered != 0);
        // covered is set only once the rectangle is in the tree, so a failed Cover is tried again
        // at the next tick. The melody waits for covered too, although DamierStep can already
        // allow it on the strength of tick.cover.
        if (tick.cover && Cover()) covered = 1;
        if (covered != 0 && tick.melody) gMelodyRequest = kEndOfTestMelody;
    }

    uint8_t covered = 0;

private:
    bool Cover() {
        XRPtr<IXRRectangle> cover;
        if (!gXamlApplication || FAILED(gXamlApplication->CreateObject(&cover)) || !cover) return false;
        cover->SetWidth(1024);
        cover->SetHeight(800);
        const XRThickness none{};
        cover->SetMargin(&none);
        cover->SetHorizontalAlignment(XRHorizontalAlignment_Center);
        cover->SetVerticalAlignment(XRVerticalAlignment_Center);
        cover->SetOpacity(1.0f);
        cover->SetFill(gGreyBrush.Get());
        if (FAILED(AddChild(grdPageDamier, cover.Get()))) return false;
        gDamierCover = cover;
        return true;
    }

    XRPtr<IXRGrid> grdPageDamier;
};

}  // namespace

void OnDamierTimer(HostWindow*, uint32_t) {
    // The page switch releases the page and kills this timer; a late tick
    // finds nothing.
    if (gDamierPage == nullptr || gShownDamier == nullptr) return;
    gShownDamier->Tick();
}

int DamierCovered() { return gShownDamier && gDamierPage ? gShownDamier->covered : -1; }

CustomUserControl* MakePageDamier(const UserControlClass& type) { return new (std::nothrow) Page_Damier(type); }
