// The pop-up window factory: a window by its pop-up id, created by its
// class id and pushed on the pop-up stack.
#include "ui/shell/app.h"
#include "ui/shell/message_windows.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/user_control_classes.h"

namespace {

// Ids 31 and 57 name no window; 25 is a second id of the channel
// validation; 69 to 72 are the layouts for modules of ten inputs.
const char* const kPopupClasses[kLastPopupId + 1] = {
    nullptr,
    "Wnd_ValidationVoie", "Wnd_Langue", "Wnd_Time", "Wnd_Option", "Wnd_Suppl", "Wnd_Ajustage", "Wnd_Attention",
    "Wnd_Version", "Wnd_Network", "Wnd_Num", "Wnd_Fichier", "Wnd_Alarme", "Wnd_ChoixVoie", "Wnd_ChoixParam",
    "Wnd_Couleur", "Wnd_Erreur", "Wnd_Info", "Wnd_Texte", "Wnd_SeuilAlarme", "Wnd_PT100", "Wnd_TypeEntree",
    "Wnd_Filtre", "Wnd_Fonction", "Wnd_FormatNombre", "Wnd_ValidationVoie", "Wnd_Reglage", "Wnd_Capteur",
    "Wnd_PositionVoie", "Wnd_CopieVoie", "Wnd_FonctionVoies", nullptr, "Wnd_Etalonnage", "Wnd_ConfEcran",
    "Wnd_TraceMemoire", "Wnd_Diagramme", "Wnd_VitesseReticule", "Wnd_Calcul", "Wnd_Calibre", "Wnd_BlocFichier",
    "Wnd_FctMath", "Wnd_ConfEcranEPA", "Wnd_Periode", "Wnd_Start", "Wnd_Pente", "Wnd_Seuil", "Wnd_VitessePapier",
    "Wnd_VitesseTexte", "Wnd_Papier", "Wnd_Stop", "Wnd_Abort", "Wnd_CouleurEPA", "Wnd_Transfo", "Wnd_ParamEPA",
    "Wnd_Verrouillage", "Wnd_Play", "Wnd_SSID", nullptr, "Wnd_Lumin", "Wnd_AcquisitionVoie",
    "Wnd_ValidationVoieMultiple", "Wnd_ValidationVoieSingle", "Wnd_ValidationVoieCustom", "Wnd_SelectPositionVoie",
    "Wnd_ValidationVoieSingleAndFunction", "Wnd_VoiesSpeciales", "Wnd_VNC", "Wnd_Modbus", "Wnd_SamplingPeriod",
    "Wnd_AcquisitionVoie10Channelsxaml", "Wnd_ValidationVoieMultiple10Channels",
    "Wnd_ValidationVoieSingleAndFunction10Channels", "Wnd_ValidationVoieCustom10Channels",
};

}  // namespace

const char* PopupClassName(int32_t id) { return id >= 1 && id <= kLastPopupId ? kPopupClasses[id] : nullptr; }

HRESULT OpenWindow(int32_t id) { return gApp ? gApp->OpenWindow(id) : E_FAIL; }

HRESULT App::OpenWindow(int32_t id) {
    gPopupClosing = 0;
    if (gPopupOpening == 1) return S_OK;
    if (IsMessageWindowWithoutText(id)) return E_FAIL;
    gPopupOpening = 1;
    CloseAllMessageWindows();
    HRESULT hr = E_FAIL;
    gXamlFactory = nullptr;
    GetXamlApplication(&gXamlFactory);
    XRPtr<IXRUIElementCollection> children;
    const char* className = PopupClassName(id);
    XRPtr<IXRCustomUserControl> window;
    if (gXamlFactory && SUCCEEDED(GetRootGridChildren(&children)) && className &&
        SUCCEEDED(gXamlFactory->CreateObject(UserControlClassId(className), &window))) {
        hr = PushPopup(gXamlFactory.Get(), window.Get(), children.Get());
    }
    // A request that pushed nothing has no opening to end: the flag would
    // otherwise refuse every later request.
    if (FAILED(hr)) gPopupOpening = 0;
    return FAILED(hr) ? E_FAIL : hr;
}
