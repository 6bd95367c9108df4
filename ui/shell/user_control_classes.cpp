/*
 * Connects the class names used in the markup to the functions that build their screens.
 * RegisterUserControls walks kUserControlClasses by row and hands the runtime each row's class id,
 * name and create function. When the runtime needs an instance, CreateUserControlOfRow takes the
 * same row number, finds the maker by name and passes class and maker on to CreateUserControl. The
 * two tables meet through the name text alone, so a class needs the same spelling in both.
 */
#include "ui/shell/user_control_classes.h"

#include <cstdio>
#include <cstring>

#include "ui/chart/bargraph_dmm_ft.h"
#include "ui/chart/bargraph/bargraph.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/channels/page_voie.h"
#include "ui/channels/page_voie_analogique.h"
#include "ui/chart/dialogs/wnd_calibre.h"
#include "ui/chart/dialogs/wnd_couleur.h"
#include "ui/dmm/bargraph_dmm.h"
#include "ui/dmm/page_dmm.h"
#include "ui/dmm/page_dmm580.h"
#include "ui/pickers/channel_pickers.h"
#include "ui/power/bargraph_epa.h"
#include "ui/power/page_visualisation_epa.h"
#include "ui/power/power_setup_pages.h"
#include "ui/files/wnd_fichier.h"
#include "ui/conditions/condition_windows.h"
#include "ui/functions/wnd_calcul.h"
#include "ui/functions/wnd_fct_math.h"
#include "ui/functions/wnd_fonction_voie.h"
#include "ui/logic/page_voie_logique.h"
#include "ui/review/wnd_bloc_fichier.h"
#include "ui/review/wnd_play.h"
#include "ui/chart/dialogs/wnd_radio_choices.h"
#include "ui/chart/dialogs/wnd_conf_ecran.h"
#include "ui/inputs/input_windows.h"
#include "ui/recording/page_trigger.h"
#include "ui/recording/wnd_periode.h"
#include "ui/chart/dialogs/wnd_diagramme.h"
#include "ui/chart/dialogs/wnd_papier.h"
#include "ui/chart/dialogs/wnd_trace_memoire.h"
#include "ui/shell/app.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/message_windows.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/page_garde.h"
#include "ui/shell/page_home.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/status_bar.h"
#include "ui/system/page_config.h"
#include "ui/system/wnd_langue.h"
#include "ui/system/wnd_network.h"
#include "ui/system/wnd_ssid.h"
#include "ui/system/wnd_time.h"
#include "ui/system/wnd_version.h"
#include "ui/system/wnd_vnc.h"
#include "ui/xy/page_xy.h"
#include "ui/service/lock_windows.h"
#include "ui/service/page_ajustage.h"
#include "ui/service/page_damier.h"
#include "ui/service/service_windows.h"
#include "ui/functions/page_fonction.h"

// One slot for each row of kUserControlClasses, at the same index. The slots are zero until
// RegisterControl is given their address.
uint32_t gUserControlRegistrations[kUserControlClassCount] = {};

namespace {

// The classes whose screens are built; a new screen adds its row here.
struct BuiltUserControl {
    // Compared byte by byte with UserControlClass::name, so letter case and endings count.
    const char* name;
    // Takes the class description and returns the new control; a maker such as MakePageConfig
    // allocates without throwing and so can return null.
    MakeUserControl make;
};
// Row order is free here, because MakerOf searches by name and takes the first match. The key is
// the class name and not the maker's: "Wnd_AcquisitionVoie10Channelsxaml" keeps its ending
// although its maker is MakeWndAcquisitionVoie10Channels, and tidying the text in this table alone
// would make registration refuse the class.
const BuiltUserControl kBuiltUserControls[] = {
    {"Page_Garde", MakePageGarde},
    {"Wnd_Attention", MakeWndAttention},
    {"Wnd_Erreur", MakeWndErreur},
    {"Wnd_Info", MakeWndInfo},
    {"Wnd_Abort", MakeWndAbort},
    {"Wnd_Texte", MakeWndTexte},
    {"Wnd_Num", MakeWndNum},
    {"Status", MakeStatus},
    {"Page_Home", MakePageHome},
    {"Page_Ft", MakePageFt},
    {"Page_Voie", MakePageVoie},
    {"Wnd_Couleur", MakeWndCouleur},
    {"Page_AnalyseReseau", MakePageAnalyseReseau},
    {"Page_TriggerEPA", MakePageTriggerEPA},
    {"Wnd_ChoixParam", MakeWndChoixParam},
    {"Wnd_CouleurEPA", MakeWndCouleurEPA},
    {"Wnd_ParamEPA", MakeWndParamEPA},
    {"Wnd_ConfEcranEPA", MakeWndConfEcranEPA},
    {"Wnd_Calibre", MakeWndCalibre},
    {"Wnd_PositionVoie", MakeWndPositionVoie},
    {"Page_VoieAnalogique", MakePageVoieAnalogique},
    {"Wnd_ValidationVoieSingleAndFunction", MakeWndValidationVoieSingleAndFunction},
    {"Wnd_ValidationVoieSingleAndFunction10Channels", MakeWndValidationVoieSingleAndFunction10Channels},
    {"Wnd_ValidationVoieSingle", MakeWndValidationVoieSingle},
    {"Wnd_ValidationVoieSingle10Channels", MakeWndValidationVoieSingle10Channels},
    {"Wnd_ValidationVoieMultiple", MakeWndValidationVoieMultiple},
    {"Wnd_ValidationVoieMultiple10Channels", MakeWndValidationVoieMultiple10Channels},
    {"Wnd_ValidationVoieCustom", MakeWndValidationVoieCustom},
    {"Wnd_ValidationVoieCustom10Channels", MakeWndValidationVoieCustom10Channels},
    {"Wnd_ValidationVoie", MakeWndValidationVoie},
    {"Wnd_AcquisitionVoie", MakeWndAcquisitionVoie},
    {"Wnd_AcquisitionVoie10Channelsxaml", MakeWndAcquisitionVoie10Channels},
    {"Wnd_SelectPositionVoie", MakeWndSelectPositionVoie},
    {"Wnd_ChoixVoie", MakeWndChoixVoie},
    {"Wnd_CopieVoie", MakeWndCopieVoie},
    {"Wnd_Fichier", MakeWndFichier},
    {"Page_Config", MakePageConfig},
    {"Wnd_Langue", MakeWndLangue},
    {"Wnd_Lumin", MakeWndLumin},
    {"Wnd_Time", MakeWndTime},
    {"Wnd_Version", MakeWndVersion},
    {"Wnd_Modbus", MakeWndModbus},
    {"Wnd_VNC", MakeWndVnc},
    {"Wnd_Network", MakeWndNetwork},
    {"Wnd_SSID", MakeWndSsid},
    {"Wnd_Start", MakeWndStart},
    {"Wnd_Stop", MakeWndStop},
    {"Wnd_Seuil", MakeWndSeuil},
    {"Wnd_Pente", MakeWndPente},
    {"Wnd_Alarme", MakeWndAlarme},
    {"Wnd_SeuilAlarme", MakeWndSeuilAlarme},
    {"Wnd_FonctionVoies", MakeWndFonctionVoies},
    {"Wnd_Calcul", MakeWndCalcul},
    {"Wnd_FctMath", MakeWndFctMath},
    {"Page_VoieLogique", MakePageVoieLogique},
    {"Wnd_BlocFichier", MakeWndBlocFichier},
    {"Wnd_Play", MakeWndPlay},
    {"Wnd_VitesseReticule", MakeWndVitesseReticule},
    {"Wnd_VitessePapier", MakeWndVitessePapier},
    {"Wnd_VitesseTexte", MakeWndVitesseTexte},
    {"Wnd_Option", MakeWndOption},
    {"Wnd_ConfEcran", MakeWndConfEcran},
    {"Page_Trigger", MakePageTrigger},
    {"Wnd_Periode", MakeWndPeriode},
    {"Wnd_SamplingPeriod", MakeWndSamplingPeriod},
    {"Wnd_TypeEntree", MakeWndTypeEntree},
    {"Wnd_Filtre", MakeWndFiltre},
    {"Wnd_FormatNombre", MakeWndFormatNombre},
    {"Wnd_PT100", MakeWndPT100},
    {"Wnd_Capteur", MakeWndCapteur},
    {"Wnd_Fonction", MakeWndFonction},
    {"Wnd_VoiesSpeciales", MakeWndVoiesSpeciales},
    {"Wnd_Transfo", MakeWndTransfo},
    {"Page_XY", MakePageXY},
    {"Page_Fonction", MakePageFonction},
    {"Wnd_TraceMemoire", MakeWndTraceMemoire},
    {"Wnd_Papier", MakeWndPapier},
    {"Wnd_Diagramme", MakeWndDiagramme},
    {"BargraphDMM_FT", MakeBargraphDMM_FT},
    {"Bargraph", MakeBargraph},
    {"Page_DMM580", MakePageDmm580},
    {"Page_DMM580_6channels", MakePageDmm580SixChannels},
    {"BargraphDMM", MakeBargraphDmm},
    {"BargraphDMM10Channels", MakeBargraphDmm10Channels},
    {"Page_DMM", MakePageDmm},
    {"Page_VisualisationEPA", MakePageVisualisationEpa},
    {"BargraphEPA", MakeBargraphEpa},
    {"Page_Ajustage", MakePageAjustage},
    {"Page_Damier", MakePageDamier},
    {"Wnd_Ajustage", MakeWndAjustage},
    {"Wnd_Etalonnage", MakeWndEtalonnage},
    {"Wnd_Reglage", MakeWndReglage},
    {"Wnd_Suppl", MakeWndSuppl},
    {"Wnd_Verrouillage", MakeWndVerrouillage},
};

// Linear search, run for each class at registration and again for each control created. The name
// must not be null, since strcmp reads it at once. A null result tells the caller that no screen
// is built for the class.
MakeUserControl MakerOf(const char* name) {
    for (const BuiltUserControl& built : kBuiltUserControls)
        if (std::strcmp(built.name, name) == 0) return built.make;
    return nullptr;
}

// Registers one row and returns the first failure met: fetching the application, then the maker
// check, then the runtime's own answer. The row must be below kUserControlClassCount, as it
// indexes both arrays without a check.
HRESULT RegisterWithRuntime(size_t row) {
    XRPtr<IXRApplication> application;
    HRESULT hr = GetXamlApplication(&application);
    if (FAILED(hr)) return hr;
    const UserControlClass& type = kUserControlClasses[row];
    // A class the markup names but no screen makes would fail only when first
    // shown; refusing it here stops the start-up at once.
    if (!MakerOf(type.name)) return E_NOTIMPL;
    // The runtime receives type.create and not the maker, because its callback has no parameter
    // for a row or a maker. The last argument ties the registration to this row's slot.
    return application->RegisterControl(type.classId, type.name, kXamlProgramNamespace, type.create,
                                        &gUserControlRegistrations[row]);
}

}  // namespace

// The common body behind the template of the same name: CreateUserControlOfRow<5> has the plain
// signature of CreateForRuntime and lands here with row 5. The row is not checked against the
// table size.
HRESULT CreateUserControlOfRow(size_t row, IXRCustomUserControlBase* runtimeControl, IXRCustomUserControl** created) {
    const UserControlClass& type = kUserControlClasses[row];
    const MakeUserControl make = MakerOf(type.name);
    // The output pointer is left unwritten on this path, so a caller must look at the result
    // before using it.
    if (!make) return E_NOTIMPL;
    return CreateUserControl(type, make, runtimeControl, created);
}

// Returns a pointer into the static table, valid for the whole run and not to be freed. A null
// name is treated like an unknown one.
const UserControlClass* FindUserControlClass(const char* name) {
    if (!name) return nullptr;
    for (const UserControlClass& type : kUserControlClasses)
        if (std::strcmp(type.name, name) == 0) return &type;
    return nullptr;
}

// A null name gives the null id too. A caller that must tell a missing class apart can test the
// pointer from FindUserControlClass instead.
XRGuid UserControlClassId(const char* name) {
    const UserControlClass* type = FindUserControlClass(name);
    return type ? type->classId : XRGuid{};
}

// Rows registered before a failure stay registered, as nothing here undoes them: if row 3 fails,
// rows 0 to 2 are known to the runtime and the rows from 4 on are not tried.
HRESULT RegisterUserControls() {
    HRESULT hr = S_OK;
    for (size_t row = 0; row < kUserControlClassCount; ++row) {
        hr = RegisterWithRuntime(row);
        if (FAILED(hr)) {
            // The debug output of the instrument: the console, not the screen.
            std::fputs("RegisterUserControls failed.\n", stderr);
            return hr;
        }
    }
    return hr;
}
