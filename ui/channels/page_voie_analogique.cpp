#include "ui/channels/page_voie_analogique.h"

#include <cstdio>
#include <new>

#include "core/channel_set.h"
#include "core/setup_record.h"
#include "core/value_format.h"
#include "menus/channel_texts.h"
#include "platform/os/os_sync.h"
#include "runtime/program_entry.h"
#include "texts/text_tables.h"
#include "core/text_lookup.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/shared_brushes.h"

Page_VoieAnalogique* gVoieAnalogiquePage = nullptr;

namespace {
constexpr int kFirstFunctionChannel = 204;
constexpr uint8_t kLastScalingLaw = 8;
constexpr size_t kLiveLineLength = 99;
}  // namespace

class Page_VoieAnalogique : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Page_VoieAnalogique() override {
        if (gVoieAnalogiquePage == this) gVoieAnalogiquePage = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT bound = BindElements();
        if (grdPgVoie) grdPgVoie->AddLoadedEventHandler(CreateDelegate(this, &Page_VoieAnalogique::OnRootLoaded));
        const bool tenInputs = gTenChannelVariant.load() != 0;
        if (usrBargraph10ChannelsConfig) SetElementVisible(usrBargraph10ChannelsConfig.Get(), tenInputs ? 1 : 0);
        if (usrBargraphVoieAnalogique) SetElementVisible(usrBargraphVoieAnalogique.Get(), tenInputs ? 0 : 1);
        SetChildText(grdCalibreVoie, 0, Tr(kTxtChCalibre), nullptr);
        SetChildText(grdCalibreVoie, 2, Tr(kTxtChCalibreZero), nullptr);
        SetChildText(grdTypeVoie, 5, Tr(kTxtChCapteurExterne), nullptr);
        SetChildText(grdTypeVoie, 7, Tr(kTxtChInitialisation), nullptr);
        SetChildText(grdTypeVoie, 8, Tr(kTxtCpTrMin), nullptr);
        SetChildText(grdSeuilVoie, 0, Tr(kTxtChTraceS1), nullptr);
        SetChildText(grdSeuilVoie, 2, Tr(kTxtCpTraceS2), nullptr);
        SetChildText(grdSeuilVoie, 4, Tr(kTxtChValidationVoie), nullptr);
        SetChildText(grdFonctionVoie, 0, Tr(kTxtChFonction), nullptr);
        SetChildText(grdFonctionVoie, 2, Tr(kTxtCpCopierVers), nullptr);
        if (gBackgroundBrush) SetChildFill(grdStatusVoie, 0, gBackgroundBrush.Get(), 0);
        const int ch = gActiveChannel;
        // A law the page has no coefficients for reads as none; the
        // acquisition thread reads the law, so the store takes the lock.
        if (ch < kFirstFunctionChannel) {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (hold.held() && gSetup.function[ch] > kLastScalingLaw) gSetup.function[ch] = 0;
        }
        // The sections keep their markup's texts until their displays are
        // built: the page binds, captions and refreshes its live line now.
        gVoieAnalogiquePage = this;
        SetUiTimer(kTimerAnalogChannelRefresh, kAnalogChannelRefreshMs, OnAnalogChannelRefreshTimer);
        return bound;
    }

    HRESULT BindElements() {
        HRESULT hr = CustomUserControl::BindElements(
            "grdPgVoie", &grdPgVoie, "grdPersoVoie", &grdPersoVoie, "btngrdPersoVoie_2", &btngrdPersoVoie_2,
            "btngrdPersoVoie_3", &btngrdPersoVoie_3, "rbtngrdPersoVoie_6", &rbtngrdPersoVoie_6, "rbtngrdPersoVoie_7",
            &rbtngrdPersoVoie_7, "grdTypeVoie", &grdTypeVoie);
        char name[32];
        for (int i = 0; i < 6; ++i) {
            std::snprintf(name, sizeof name, "btngrdTypeVoie_%d", 4 + i);
            if (FAILED(FindElement(name, &btngrdTypeVoie[i]))) hr = E_FAIL;
        }
        if (FAILED(CustomUserControl::BindElements(
                "grdTypeFonction", &grdTypeFonction, "btngrdTypeFonction_0", &btngrdTypeFonction_0, "grdCalibreVoie",
                &grdCalibreVoie, "btngrdCalibreVoie_1", &btngrdCalibreVoie_1, "btngrdCalibreVoie_3",
                &btngrdCalibreVoie_3, "btngrdCalibreVoie_5", &btngrdCalibreVoie_5, "rbtngrdCalibreVoie_6",
                &rbtngrdCalibreVoie_6, "rbtngrdCalibreVoie_7", &rbtngrdCalibreVoie_7, "grdSeuilVoie", &grdSeuilVoie,
                "chkSeuilVoie_0", &chkSeuilVoie_0, "btnSeuilVoie_1", &btnSeuilVoie_1, "chkSeuilVoie_2",
                &chkSeuilVoie_2, "btnSeuilVoie_3", &btnSeuilVoie_3, "chkSeuilVoieValidation_4",
                &chkSeuilVoieValidation_4)))
            hr = E_FAIL;
        if (FAILED(CustomUserControl::BindElements(
                "grdFonctionVoie", &grdFonctionVoie, "btnFonctionVoie_1", &btnFonctionVoie_1, "btnFonctionVoie_2",
                &btnFonctionVoie_2, "grdCoefFonctionVoie", &grdCoefFonctionVoie, "grdStatusVoie", &grdStatusVoie,
                "pthgrdStatusVoie_1", &pthgrdStatusVoie_1, "usrBargraphVoieAnalogique", &usrBargraphVoieAnalogique,
                "usrBargraph10ChannelsConfig", &usrBargraph10ChannelsConfig, "usrStatusVoieAnalogique",
                &usrStatusVoieAnalogique)))
            hr = E_FAIL;
        return hr;
    }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        return sender && args ? S_OK : E_INVALIDARG;
    }

    // The short name and the value, only while the channel is recorded.
    void ShowLiveValue() {
        const uint8_t ch = gActiveChannel;
        if (!ChannelSetHas(gSetup.RecordedChannels, ch)) {
            SetChildText(grdStatusVoie, kStatusLiveValueChild, "", nullptr);
            return;
        }
        char label[8] = {}, value[128] = {}, line[kLiveLineLength + 1];
        FormatChannelLabel(label, ch);
        FormatChannelValue(value, ch, 1, 1);
        std::snprintf(line, sizeof line, "%s %s", label, value);
        SetChildText(grdStatusVoie, kStatusLiveValueChild, line, nullptr);
    }

    XRPtr<IXRGrid> grdPgVoie, grdPersoVoie;
    XRPtr<IXRButton> btngrdPersoVoie_2, btngrdPersoVoie_3;
    XRPtr<IXRRepeatButton> rbtngrdPersoVoie_6, rbtngrdPersoVoie_7;
    XRPtr<IXRGrid> grdTypeVoie;
    XRPtr<IXRButton> btngrdTypeVoie[6];
    XRPtr<IXRGrid> grdTypeFonction;
    XRPtr<IXRButton> btngrdTypeFonction_0;
    XRPtr<IXRGrid> grdCalibreVoie;
    XRPtr<IXRButton> btngrdCalibreVoie_1, btngrdCalibreVoie_3, btngrdCalibreVoie_5;
    XRPtr<IXRRepeatButton> rbtngrdCalibreVoie_6, rbtngrdCalibreVoie_7;
    XRPtr<IXRGrid> grdSeuilVoie;
    XRPtr<IXRCheckBox> chkSeuilVoie_0;
    XRPtr<IXRButton> btnSeuilVoie_1;
    XRPtr<IXRCheckBox> chkSeuilVoie_2;
    XRPtr<IXRButton> btnSeuilVoie_3;
    XRPtr<IXRCheckBox> chkSeuilVoieValidation_4;
    XRPtr<IXRGrid> grdFonctionVoie;
    XRPtr<IXRButton> btnFonctionVoie_1, btnFonctionVoie_2;
    XRPtr<IXRGrid> grdCoefFonctionVoie, grdStatusVoie;
    XRPtr<IXRPath> pthgrdStatusVoie_1;
    XRPtr<IXRUIElement> usrBargraphVoieAnalogique, usrBargraph10ChannelsConfig, usrStatusVoieAnalogique;
};

void OnAnalogChannelRefreshTimer(HostWindow*, uint32_t) {
    if (gCurrentPageId.load() != kAnalogChannelPage) {
        KillUiTimer(kTimerAnalogChannelRefresh);
        gVoieAnalogiquePage = nullptr;
        return;
    }
    // The converted frame is the tick's, the recorded set the main loop's,
    // both written under the data lock; a busy lock skips this refresh.
    OsMutexLock data(gDataMutex, 20);
    if (!data.held()) return;
    if (gVoieAnalogiquePage) gVoieAnalogiquePage->ShowLiveValue();
}

CustomUserControl* MakePageVoieAnalogique(const UserControlClass& type) {
    return new (std::nothrow) Page_VoieAnalogique(type);
}
