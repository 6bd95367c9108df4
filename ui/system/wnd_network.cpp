/*
 * Shows and changes the wired adapter's DHCP flag and static addresses, and shows the MAC address
 * of the adapter in view. OnLoaded binds the elements and hooks the handlers; the texts are filled
 * when the root grid reports that it is loaded. A change is written to the shared settings first,
 * then ShowAddresses draws the window again from them. Address entries pass through the numeric
 * keypad, whose static callbacks find the window through gNetworkWindow.
 */
#include "ui/system/wnd_network.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "platform/wlan/net_adapters.h"
#include "remote/network_settings.h"
#include "remote/remote_services.h"
#include "texts/text_tables.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/popup_stack.h"
#include "ui/system/wnd_ssid.h"

uint8_t gWlanAdapterShown = 0;

namespace {

constexpr int kDhcpChild = 0;
constexpr int kMacChild = 4;
constexpr int kWlanButton = 3;

TextEntry RowCaption(int row) { return row == 0 ? kTxtNwAdresseIp : row == 1 ? kTxtNwMasque : kTxtNwPasserelle; }

class Wnd_Network;
// The window that the keypad's callbacks refresh, since they carry no object of their own; null
// while no window is registered.
Wnd_Network* gNetworkWindow = nullptr;

class Wnd_Network : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_Network() override {
        // A later window may have registered itself by now; its pointer must stay.
        if (gNetworkWindow == this) gNetworkWindow = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = CustomUserControl::BindElements(
            "grdNetwork", &grdNetwork, "chkgrdNetwork_0", &chkgrdNetwork_0, "grdIP", &grdIP, "btngrdIP_0",
            &btngrdIP[0], "btngrdIP_1", &btngrdIP[1], "btngrdIP_2", &btngrdIP[2], "btngrdIP_3", &btngrdIP[3],
            "btngrdNetwork_2", &btngrdNetwork_2, "grdEthernet", &grdEthernet, "rbtgrdEthernet_0", &rbtgrdEthernet[0],
            "rbtgrdEthernet_1", &rbtgrdEthernet[1]);
        if (grdNetwork) grdNetwork->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Network::OnRootLoaded));
        if (chkgrdNetwork_0) chkgrdNetwork_0->AddClickEventHandler(CreateDelegate(this, &Wnd_Network::OnDhcpClick));
        for (auto& button : btngrdIP)
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Network::OnAddressButtonClick));
        if (btngrdNetwork_2) btngrdNetwork_2->AddClickEventHandler(CreateDelegate(this, &Wnd_Network::OnCloseClick));
        for (auto& radio : rbtgrdEthernet)
            if (radio) radio->AddClickEventHandler(CreateDelegate(this, &Wnd_Network::OnAdapterClick));
        gNetworkWindow = this;
        return hr;
    }

    // Draws one of two views. With DHCP on, or with the WLAN adapter in view, the three static
    // rows are hidden and the check box carries the address in use. Otherwise the rows are shown
    // with the stored address, mask and gateway, and the check box reads plain "DHCP".
    void ShowAddresses() {
        SetCheckBoxChecked(chkgrdNetwork_0, gEthernetDhcpEnabled != 0 ? 1 : 0);
        char text[kNetworkTextLength];
        if (gEthernetDhcpEnabled == 1 || gWlanAdapterShown == 1) {
            for (int i = 0; i < 3; ++i) SetChildVisible(grdIP, i, 0);
            // Marked unread only where it is read again: the WLAN view of a
            // static adapter leaves the last DHCP address as it is.
            if (gEthernetDhcpEnabled == 1) {
                gDhcpAddressText[0] = '0';
                ReadDhcpAddress();
            }
            FormatDhcpText(gDhcpAddressText, text, sizeof text);
            SetContent(text);
            return;
        }
        for (int i = 0; i < 3; ++i) SetChildVisible(grdIP, i, 1);
        LoadEthernetSettings();
        SetContent("DHCP");
        for (int i = 0; i < 3; ++i) {
            // The array holds the three addresses one after another: row 0 takes bytes 0 to 3, row
            // 1 bytes 4 to 7, row 2 bytes 8 to 11. OnAddressButtonClick counts the same way.
            FormatAddressButtonText(i, &gEthernetAddressBytes[4 * i], text, sizeof text);
            SetChildText(grdIP, i, text, nullptr);
        }
    }

private:
    void SetContent(const char* text) {
        if (chkgrdNetwork_0) chkgrdNetwork_0->SetContent(ToWideScratch(text));
    }

    void ShowAdapterChoice() {
        // The DHCP choice concerns the wired adapter, so the WLAN view replaces it with the button
        // that opens the WLAN window. The two radio buttons appear only when there is a WLAN
        // interface to choose.
        SetCheckBoxVisible(chkgrdNetwork_0, gWlanAdapterShown == 0 ? 1 : 0);
        SetChildVisible(grdIP, kWlanButton, gWlanAdapterShown == 1 ? 1 : 0);
        const int radios = gWlanInterfacePresent == 1 ? 1 : 0;
        SetChildVisible(grdEthernet, 0, radios);
        SetChildVisible(grdEthernet, 1, radios);
        if (rbtgrdEthernet[0]) rbtgrdEthernet[0]->SetIsChecked(gWlanAdapterShown == 0);
        if (rbtgrdEthernet[1]) rbtgrdEthernet[1]->SetIsChecked(gWlanAdapterShown == 1);
    }

    void ShowMacAddress() {
        std::vector<NetAdapter> adapters;
        if (!NetListAdapters(&adapters)) return;  // the line stays as it was
        char text[100];
        FormatMacLine(adapters, gWlanAdapterShown, text, sizeof text);
        SetChildText(grdNetwork, kMacChild, text, nullptr);
    }

    static HRESULT SetCheckBoxVisible(const XRPtr<IXRCheckBox>& box, int flag) {
        return box ? SetElementVisible(box.Get(), flag) : E_FAIL;
    }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        SetChildText(grdIP, kWlanButton, Tr(kTxtNwReseauxWifi), nullptr);
        ShowAddresses();
        ShowAdapterChoice();
        ShowMacAddress();
        return S_OK;
    }

    HRESULT OnDhcpClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        bool checked = false;
        if (chkgrdNetwork_0) chkgrdNetwork_0->GetIsChecked(&checked);
        gEthernetDhcpEnabled = checked ? 1 : 0;
        WriteEthernetDhcpFlag();
        // Rebound as the address writes are, so that the adapter holds the
        // address the window then shows.
        RebindEthernetAdapter();
        ShowAddresses();
        return S_OK;
    }

    HRESULT OnAddressButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Indexed by the button's place in grdIP, so the order must match RowCaption and the
        // address array: address, mask, gateway.
        static const DialogAnswered kEntered[3] = {OnIpAddressEntered, OnSubnetMaskEntered, OnGatewayEntered};
        const int index = IndexInParent(sender);
        if (index == kWlanButton) {
            OpenWindow(kSsidWindow);
            return S_OK;
        }
        // Guards the table and the address array, which have entries for 0 to 2 only.
        if (index < 0 || index > 2) return S_OK;
        const uint8_t* bytes = &gEthernetAddressBytes[4 * index];
        char text[100];
        std::snprintf(text, sizeof text, "%03d.%03d.%03d.%03d", bytes[0], bytes[1], bytes[2], bytes[3]);
        PrepareNumericEntry(Tr(RowCaption(index)), text);
        OpenNumericKeypad(kEntered[index]);
        return S_OK;
    }

    static void OnIpAddressEntered() { TakeEntry(WriteEthernetIpAddress); }
    static void OnSubnetMaskEntered() { TakeEntry(WriteEthernetSubnetMask); }
    static void OnGatewayEntered() { TakeEntry(WriteEthernetGateway); }
    // The common end of the three entries. A keypad result other than 1 changes nothing, and an
    // invalid address brings a message and is not written. A valid one is written even when the
    // window has gone meanwhile; then just the redraw is left out.
    static void TakeEntry(void (*write)(const char*)) {
        if (gNumericEntry.result != 1) return;
        if (ValidateIpAddressText(gNumericEntry.text) != 0) {
            gInfoHasButton = 1;
            ShowInfoMessage(Tr(kTxtNwAdresseInvalide));
            return;
        }
        write(PlainDottedAddress(gNumericEntry.text).c_str());
        if (gNetworkWindow) gNetworkWindow->ShowAddresses();
    }

    HRESULT OnCloseClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(1);
        return S_OK;
    }

    HRESULT OnAdapterClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index != 0 && index != 1) return S_OK;
        gWlanAdapterShown = static_cast<uint8_t>(index);
        ShowAddresses();
        ShowAdapterChoice();
        ShowMacAddress();
        return S_OK;
    }

    XRPtr<IXRGrid> grdNetwork;
    XRPtr<IXRCheckBox> chkgrdNetwork_0;
    XRPtr<IXRGrid> grdIP;
    XRPtr<IXRButton> btngrdIP[4];
    XRPtr<IXRButton> btngrdNetwork_2;
    XRPtr<IXRGrid> grdEthernet;
    XRPtr<IXRRadioButton> rbtgrdEthernet[2];
};

}  // namespace

void FormatAddressButtonText(int row, const uint8_t bytes[4], char* out, size_t size) {
    // Keeps the text to 39 characters even in a larger buffer. The tab and the address take 16 of
    // them, which leaves 23 for the caption, or 22 in row 1 with its extra blank; a longer caption
    // cuts off the end of the address.
    const size_t room = size < kNetworkTextLength ? size : kNetworkTextLength;
    std::snprintf(out, room, row == 1 ? "%s \t%03d.%03d.%03d.%03d" : "%s\t%03d.%03d.%03d.%03d", Tr(RowCaption(row)),
                  bytes[0], bytes[1], bytes[2], bytes[3]);
}

void FormatDhcpText(const char* address, char* out, size_t size) {
    const size_t room = size < kNetworkTextLength ? size : kNetworkTextLength;
    std::snprintf(out, room, "DHCP %s", address ? address : "");
}

void FormatMacLine(const std::vector<NetAdapter>& adapters, int wlan, char* out, size_t size) {
    // The dash is written first and stays when no adapter matches; a match in the loop overwrites
    // the whole line.
    std::snprintf(out, size, "%s:\n-", Tr(kTxtNwAdresseMac));
    for (const NetAdapter& adapter : adapters) {
        const bool taken = wlan == 0 ? adapter.type == kNetAdapterEthernet && adapter.name == kWiredAdapterName
                                     : adapter.type != kNetAdapterEthernet && adapter.name == kWlanAdapterName;
        if (!taken) continue;
        const uint8_t* a = adapter.hardwareAddress;
        std::snprintf(out, size, "%s:\n%.2X-%.2X-%.2X-%.2X-%.2X-%.2X", Tr(kTxtNwAdresseMac), a[0], a[1], a[2], a[3],
                      a[4], a[5]);
    }
}

std::string PlainDottedAddress(const char* text) {
    uint8_t bytes[4];
    // The bytes are used without looking at the outcome of the parse, so the text must have passed
    // ValidateIpAddressText, as TakeEntry makes sure.
    ParseEthernetAddress(text, bytes);
    char plain[16];
    std::snprintf(plain, sizeof plain, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return plain;
}

CustomUserControl* MakeWndNetwork(const UserControlClass& type) { return new (std::nothrow) Wnd_Network(type); }
