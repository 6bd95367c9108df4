/*
 * Shows the firmware and FPGA versions and runs the update from a USB key. A click on the update
 * button probes the key, looks for a package and asks for confirmation. Once confirmed, the wait
 * window goes up first and the installation is queued after it, so that the notification at its
 * end finds that window on top. The outcome travels in gFirmwareUpdateFailed, which the wait
 * window's completion turns into the final message.
 */
#include "ui/system/wnd_version.h"

#include <cctype>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "acquisition/fpga_bringup.h"
#include "core/firmware_version.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "platform/fs/instrument_fs.h"
#include "core/file_layer.h"
#include "storage/firmware_package.h"
#include "core/storage_media.h"
#include "texts/text_tables.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr int32_t kAttentionWindow = 7;
constexpr int32_t kInfoWindow = 17;
constexpr int kVersionText = 0;
constexpr int kUpdateCaption = 1;

// The first entry of the USB key's root whose name begins with the
// package prefix (as the listing gives them), "" when none.
std::string FindPackageName() {
    std::vector<FsEntry> entries;
    // A root that cannot be listed gives the same empty name as a key without a package, so the
    // user sees the same message for both.
    if (FsListFolder(gMediaRoots[1], &entries) != kFsOk) return {};
    const std::string prefix = kFirmwarePackagePrefix;
    for (const FsEntry& entry : entries) {
        // Shorter names are dropped first, which keeps entry.name[i] in range below.
        if (entry.name.size() < prefix.size()) continue;
        bool same = true;
        // The comparison ignores case, and the casts are needed because tolower is undefined for
        // negative char values.
        for (size_t i = 0; i < prefix.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(entry.name[i])) ==
                   std::tolower(static_cast<unsigned char>(prefix[i]));
        if (same) return entry.name;
    }
    return {};
}

// The button flag is set each time, because the wait window of an installation clears it.
void ShowResult(TextEntry text) {
    gInfoHasButton = 1;
    ShowInfoMessage(Tr(text));
}

// Completion of the wait window: that window is popped before the result takes its place.
void OnInstallDone() {
    PopPopup();
    ShowResult(gFirmwareUpdateFailed.load() == 1 ? kTxtFwReleaseAbsent : kTxtFwRelancerEnregistreur);
}

void OnUpdateConfirmed() {
    // Any result but 1 counts as a refusal and leaves everything as it was.
    if (gAttentionResult != 1) return;
    // A full queue would drop the installation: no wait that nothing ends.
    if (gUiActionCount.load() >= kUiActionSlots) {
        gFirmwareUpdateFailed = 1;
        ShowResult(kTxtFwReleaseAbsent);
        return;
    }
    gInfoHasButton = 0;
    AnsiToWide(gInfoText, kInfoTextLength, Tr(kTxtFmAttendez));
    // Cleared before the action is queued, or a failure left by an earlier attempt would be
    // reported for this one.
    gFirmwareUpdateFailed = 0;
    OpenWindowWithCompletion(kInfoWindow, OnInstallDone);
    // Dropped all the same: the wait must not stay for ever.
    if (!PostUiAction(InstallFirmwareAction)) {
        // Set before the notification, because OnInstallDone reads it to choose its message.
        gFirmwareUpdateFailed = 1;
        NotifyTopPopup();
    }
}

class Wnd_Version : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        // A failed binding is still returned, but each element that was found gets its handler.
        const HRESULT hr = BindElements("grdVersion", &grdVersion, "btngrdVersion_2", &btngrdVersion_2,
                                        "btngrdVersion_3", &btngrdVersion_3);
        if (btngrdVersion_2) btngrdVersion_2->AddClickEventHandler(CreateDelegate(this, &Wnd_Version::OnUpdateClick));
        if (btngrdVersion_3) btngrdVersion_3->AddClickEventHandler(CreateDelegate(this, &Wnd_Version::OnCloseClick));
        if (grdVersion) grdVersion->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Version::OnGridLoaded));
        return hr;
    }

private:
    HRESULT OnGridLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        char version[kFirmwareVersionSize] = {};
        FormatFirmwareVersion(version);
        char text[200];
        // The FPGA version is printed in hexadecimal, followed by a letter: A when
        // gBoardVariantFlag is 0, B otherwise.
        std::snprintf(text, sizeof text, "%s:%s\nXil : 0x%x %c", Tr(kTxtVersionLogiciel), version,
                      static_cast<unsigned>(gFpgaVersion.load()), static_cast<char>('A' + (gBoardVariantFlag ? 1 : 0)));
        SetChildText(grdVersion, kVersionText, text, nullptr);
        SetChildText(grdVersion, kUpdateCaption, Tr(kTxtFwModificationVersion), nullptr);
        return S_OK;
    }

    HRESULT OnUpdateClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        if (ProbeUsbDisk() == 0) {
            ShowResult(kTxtPasDeDisqueOuCleUsb);
            return S_OK;
        }
        // The name serves for the question alone; the queued action is given no argument.
        const std::string package = FindPackageName();
        if (package.empty()) {
            ShowResult(kTxtFwReleaseAbsent);
            return S_OK;
        }
        char text[300];
        std::snprintf(text, sizeof text, "%s %s", Tr(kTxtFwRecuperationFichier), package.c_str());
        gInfoHasButton = 1;
        AnsiToWide(gAttentionText, kAttentionTextLength, text);
        OpenWindowWithCompletion(kAttentionWindow, OnUpdateConfirmed);
        return S_OK;
    }

    HRESULT OnCloseClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(0);
        return S_OK;
    }

    XRPtr<IXRGrid> grdVersion;
    XRPtr<IXRButton> btngrdVersion_2, btngrdVersion_3;
};

}  // namespace

// The notification follows whatever the check found, since the wait window has no button to close
// it.
void InstallFirmwareAction() {
    CheckFirmwarePackage();
    NotifyTopPopup();
}

// Gives null when memory runs out, as the allocation does not throw.
CustomUserControl* MakeWndVersion(const UserControlClass& type) { return new (std::nothrow) Wnd_Version(type); }
