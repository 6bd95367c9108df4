/*
 * Lists the WLAN networks found, joins or leaves one and forgets the stored ones. A timer drives
 * RefreshNetworkList, which changes just the rows that differ. Touching a row asks a question; a
 * yes leaves the connected network or, with none, opens the security panel, whose Connect hands
 * over name, algorithms and key. QueueConnectionState posts a notification code to the main
 * window, and ShowConnectionState turns a code into the state line and the shared globals. The
 * static callbacks reach the open window through gSsidWindow, and the key texts are wiped on
 * connecting, disconnecting and leaving.
 */
#include "ui/system/wnd_ssid.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "platform/registry/registry.h"
#include "platform/wlan/wlan.h"
#include "platform/wlan/wlan_key_vault.h"
#include "platform/xaml/host_window.h"
#include "remote/network_settings.h"
#include "texts/text_tables.h"
#include "ui/shell/app.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/text_keypad.h"
#include "ui/system/page_config.h"

SharedWord<uint8_t> gWlanConnected = 0;
// Holds kWlanConnectionAttemptFail after a failed attempt, so that a completion arriving
// afterwards is not shown as a success. Connect and Disconnect set it back to 0.
SharedWord<uint32_t> gWlanLastFailure = 0;
// 1 after Connect, 2 after Disconnect, 0 again once ShowConnectionState has shown a result. It
// decides between the texts for a failed connection and for a lost one, and whether the scan
// starts again.
uint32_t gWlanRequest = 0;
std::u16string gWlanProfileName;
std::u16string gWlanAuthentication;
std::u16string gWlanEncryption;
std::u16string gWlanKeyMaterial;
// An empty text means "not read yet": ReadWlanAddress reads the registry only then.
char gWlanAddressText[32] = {};
char gWlanStateLine[128] = {};

namespace {

// The signal pictures, weakest first: a network's quality 0-25, 26-50,
// 51-75, above. The rows share one picture each, found by these pointers.
constexpr const char* kSignalIcons[] = {"\\FLASHDISK\\Pictures\\WiFi_1.png", "\\FLASHDISK\\Pictures\\WiFi_2.png",
                                        "\\FLASHDISK\\Pictures\\WiFi_3.png", "\\FLASHDISK\\Pictures\\WiFi_4.png"};

constexpr char kConnmgrKey[] = "\\Comm\\Connmgr\\Settings\\";
constexpr char kInterfacesKey[] = "\\SOFTWARE\\Microsoft\\Wlansvc\\Interfaces\\";
constexpr char kWlanTcpIpKey[] = "Comm\\netrtwlanu1\\Parms\\TcpIp";
constexpr uint32_t kClientVersion = 3;
constexpr int32_t kConfigPage = 3;
constexpr int32_t kAttentionWindow = 7;
constexpr int kStateChild = 1;
constexpr int kPromptChild = 1;
constexpr int kKeyBoxChild = 2;
constexpr int kKeyButton = 3;
constexpr int kConnectButton = 16;
constexpr int kForgetButton = 2;
constexpr int kCloseButton = 3;
constexpr int kItemHeight = 42;
constexpr int kIconWidth = 42;
constexpr uint32_t kCloseRetryMs = 20;

// The security and encryption radio buttons by their index in the panel.
struct Keyword {
    int button;
    const char* word;
    bool security;
};
// The flag tells which choice a word belongs to: true for gWlanAuthentication, false for
// gWlanEncryption. The button numbers are child positions in the panel, so a change of the
// markup's order must be followed here, in the two tables below and in OnLoaded.
const Keyword kKeywords[] = {
    {5, "open", true},  {6, "shared", true}, {7, "WPAPSK", true}, {8, "WPA2PSK", true},
    {10, "none", false}, {11, "WEP", false},  {12, "TKIP", false}, {13, "AES", false},
};
// The platform's default algorithms and the button each presets.
struct Algorithm {
    uint32_t value;
    int button;
};
const Algorithm kAuthentications[] = {{1, 5}, {2, 6}, {4, 7}, {7, 8}};
const Algorithm kCiphers[] = {{0, 10}, {1, 11}, {2, 12}, {4, 13}};

const char* KeywordOf(int button) {
    for (const Keyword& k : kKeywords)
        if (k.button == button) return k.word;
    return nullptr;
}

void Wipe(std::u16string* text) { WlanWipe(text); }
void WipeKey() {
    OPENSSL_cleanse(gWlanKeyText, sizeof gWlanKeyText);
    Wipe(&gWlanKeyMaterial);
}

std::u16string Widened(const char* text) {
    char16_t wide[kSsidMaxBytes * 2 + 2];
    AnsiToWide(wide, sizeof wide / sizeof wide[0], text);
    return wide;
}

// An entry counts as a WLAN connection only when its Type is a 16-byte binary equal to the known
// one. One that cannot be opened or read counts as something else and is therefore kept.
bool IsWlanConnection(RegKey* connections, const std::string& name) {
    RegKey* entry = nullptr;
    if (RegOpenSubKey(connections, name.c_str(), &entry) != kRegOk) return false;
    std::string type;
    const bool wlan = RegGetBinary(entry, "Type", &type) == kRegOk && type.size() == 16 &&
                      std::memcmp(type.data(), kCmWlanConnectionType, 16) == 0;
    RegCloseKey(entry);
    return wlan;
}

// Only the connection manager's WLAN connections: a modem's or a VPN's
// stay; the key goes when nothing is left in it.
void DeleteConnections() {
    RegKey* settings = nullptr;
    if (RegOpenKey(kRegLocalMachine, kConnmgrKey, &settings) != kRegOk) return;
    RegKey* connections = nullptr;
    if (RegOpenSubKey(settings, "Connections", &connections) == kRegOk) {
        uint32_t count = 0;
        // The names are collected before the first deletion: deleting while counting through the
        // indexes would shift the later subkeys and skip some.
        std::vector<std::string> wlan;
        if (RegCountSubKeys(connections, &count) == kRegOk)
            for (uint32_t i = 0; i < count; ++i) {
                std::string name;
                if (RegGetSubKeyName(connections, i, &name) == kRegOk && IsWlanConnection(connections, name))
                    wlan.push_back(name);
            }
        for (const std::string& name : wlan) RegDeleteKey(connections, name.c_str());
        // Counted again after the deletions. A count that fails is taken as not empty, so the key
        // stays when its contents are unknown.
        const bool empty = RegCountSubKeys(connections, &count) == kRegOk && count == 0;
        RegCloseKey(connections);
        if (empty) RegDeleteKey(settings, "Connections");
        RegFlushKey(settings);
    }
    RegCloseKey(settings);
}

void ClearInterface(const std::string& name) {
    std::string path = std::string(kInterfacesKey) + name;
    // A name that already ends in a backslash gets no second one.
    if (path.back() != '\\') path += '\\';
    RegKey* key = nullptr;
    if (RegOpenKey(kRegLocalMachine, path.c_str(), &key) != kRegOk) return;
    // The list is emptied first, and the profiles go only when that worked; otherwise the list
    // could name profiles that no longer exist.
    if (RegSetMultiString(key, "ProfileList", {}) == kRegOk) RegDeleteKey(key, "Profiles");
    RegFlushKey(key);
    RegCloseKey(key);
}

std::string ConnectedName(uint32_t* state) {
    // The name starts empty and the state as disconnected, so a query that fills in nothing reads
    // as "no connection".
    char name[kSsidMaxBytes + 1] = {};
    uint32_t quality = 0;
    *state = kWlanStateDisconnected;
    QueryWlanConnection(state, name, &quality);
    return name;
}

// Leaves the connected network (the window's question answered yes, or
// forgetting while connected).
void Disconnect() {
    uint32_t state = 0;
    // Read before anything is deleted, as the name of the connected network is what finds its
    // entry.
    const std::string name = ConnectedName(&state);
    gWlanLastFailure = 0;
    // Marks the drop as wanted: a failure notice that follows then reads as disconnected, not as a
    // failed connection.
    gWlanRequest = 2;
    DeleteConnectionEntry(Widened(name.c_str()));
    gWlanConnected = 0;
    WipeKey();
    // The scan was stopped when the question opened; it starts again here so that the list shows
    // the new state.
    SetUiTimer(kTimerSsidScan, kSsidScanPeriodMs, OnSsidScanTimer);
}

class Wnd_SSID_Window;
// Set once the root grid is loaded and cleared by Forget. Callbacks from the keypad, the question
// and the timer test it before touching the window.
Wnd_SSID_Window* gSsidWindow = nullptr;

class Wnd_SSID_Window : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    // However the window goes (its buttons, a page switch), nothing writes
    // to it afterwards and no scan refreshes it.
    ~Wnd_SSID_Window() override { Forget(); }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = CustomUserControl::BindElements(
            "grdSSID_", &grdSSID_, "grdSSID", &grdSSID, "lstSSID", &lstSSID, "btngrdSSID_1", &btngrdSSID_1,
            "btngrdSSID_2", &btngrdSSID_2, "grdWifi", &grdWifi, "btngrdWifi_3", &btngrdWifi_3, "chkgrdWifi_15",
            &chkgrdWifi_15, "btngrdWifi_16", &btngrdWifi_16);
        // Child positions of the radio buttons: radio_[0] to radio_[3] are the security choices 5
        // to 8, radio_[4] to radio_[7] the encryption choices 10 to 13. So radio_[2] is button 7,
        // "WPAPSK".
        const int radios[8] = {5, 6, 7, 8, 10, 11, 12, 13};
        for (int i = 0; i < 8; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "btngrdWifi_%d", radios[i]);
            if (FAILED(FindElement(name, &radio_[i]))) hr = E_FAIL;
        }
        if (grdSSID_) grdSSID_->AddLoadedEventHandler(CreateDelegate(this, &Wnd_SSID_Window::OnRootLoaded));
        if (lstSSID)
            lstSSID->AddSelectionChangedEventHandler(CreateDelegate(this, &Wnd_SSID_Window::OnNetworkSelected));
        if (btngrdSSID_1) btngrdSSID_1->AddClickEventHandler(CreateDelegate(this, &Wnd_SSID_Window::OnListButtonClick));
        if (btngrdSSID_2) btngrdSSID_2->AddClickEventHandler(CreateDelegate(this, &Wnd_SSID_Window::OnListButtonClick));
        if (btngrdWifi_3) btngrdWifi_3->AddClickEventHandler(CreateDelegate(this, &Wnd_SSID_Window::OnPanelButtonClick));
        if (btngrdWifi_16)
            btngrdWifi_16->AddClickEventHandler(CreateDelegate(this, &Wnd_SSID_Window::OnPanelButtonClick));
        for (auto& radio : radio_)
            if (radio) radio->AddClickEventHandler(CreateDelegate(this, &Wnd_SSID_Window::OnSecurityClick));
        if (chkgrdWifi_15) chkgrdWifi_15->AddClickEventHandler(CreateDelegate(this, &Wnd_SSID_Window::OnAdHocClick));
        return hr;
    }

    // One scan: reads the networks of the first interface, brings the state line up to date when
    // the connected network is among them, and hands the names and pictures to ShowNetworks.
    // Without an interface, a handle or a result the list is emptied, so that no outdated rows
    // remain.
    void RefreshNetworkList() {
        std::vector<WlanAvailableNetwork> networks;
        if (gWlanInterfacePresent != 1 || !gWlanHandle || gWlanInterfaces.empty() ||
            WlanGetAvailableNetworkList(gWlanHandle, gWlanInterfaces.front().id, 0, &networks) != kWlanOk) {
            ClearList();
            return;
        }
        networks_ = std::move(networks);
        uint32_t state = 0;
        const std::string connected = ConnectedName(&state);
        std::vector<Listed> wanted;
        for (const WlanAvailableNetwork& network : networks_) {
            std::string name = SsidText(network.ssid, network.ssidLength);
            // The platform can report one network twice, with its profile and without. While it is
            // connected or being joined, the entry without a profile is left out, so that it does
            // not stand in the list twice.
            if (state != kWlanStateDisconnected && name == connected && network.profileName.empty()) continue;
            if (state == kWlanStateConnected && name == connected) {
                // Reads the registry only while the address is still empty, so a scan normally
                // costs no access here. It must come before the line is formatted.
                Wnd_SSID::ReadWlanAddress();
                FormatConnectedLine(name.c_str(), gWlanAddressText, gWlanStateLine, sizeof gWlanStateLine);
                ShowState();
                gWlanConnected = 1;
            }
            wanted.push_back({std::move(name), WlanSignalIcon(network.quality)});
        }
        ShowNetworks(std::move(wanted));
    }

    void ShowState() { SetChildText(grdSSID, kStateChild, gWlanStateLine, nullptr); }

    // Ends the window's part in the shared state. The test makes a second call harmless, as when
    // the destructor runs after Close, and keeps an old window from stopping the timer of a newer
    // one.
    void Forget() {
        if (gSsidWindow != this) return;
        gSsidWindow = nullptr;
        KillUiTimer(kTimerSsidScan);
        WipeKey();
        ForgetTextKeypadText();
    }

    // Closed by its own buttons: the key texts wiped, the scan stopped.
    void Close(uint8_t completion) {
        ClearKeyBox();
        Forget();
        ClosePopup(completion);
    }

private:
    // A network as its row shows it.
    struct Listed {
        std::string name;
        const char* icon;
    };
    struct Row {
        // What the row displays at present. Rewrite compares against it, so it must change
        // together with the elements.
        Listed shown;
        XRPtr<IXRListBoxItem> item;
        XRPtr<IXRGrid> grid;
        XRPtr<IXRImage> icon;
        XRPtr<IXRTextBlock> text;
    };

    void ClearList() {
        rows_.clear();
        if (!lstSSID) return;
        XRPtr<IXRUIElementCollection> items;
        if (SUCCEEDED(lstSSID->GetItems(&items)) && items)
            for (int count = 0; SUCCEEDED(items->GetCount(&count)) && count > 0;) items->RemoveAt(count - 1);
    }

    // A scan mostly finds what is listed: the rows that still show the
    // right network stay untouched (no layout, no repaint), the rows
    // between the unchanged head and tail are rewritten in place, and rows
    // are added or removed only where the count changed.
    void ShowNetworks(std::vector<Listed> wanted) {
        XRPtr<IXRUIElementCollection> items;
        if (!lstSSID || FAILED(lstSSID->GetItems(&items)) || !items) {
            ClearList();
            return;
        }
        // The code below uses one index for both the elements and rows_. When the counts differ,
        // the two no longer match and the list is built from nothing.
        if (items->Count() != static_cast<int>(rows_.size())) ClearList();  // the markup's items, or a lost row
        // A rebuilt row shows no highlight: a touched row comes back plain,
        // as it did when every scan rebuilt the list.
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (!rows_[i].item->isSelected) continue;
            // A copy, because RemoveRow destroys the row that holds the original.
            const Listed shown = rows_[i].shown;
            RemoveRow(items.Get(), i);
            InsertRow(items.Get(), i, shown);
        }
        // Compares names only. With rows A B C D and wanted A B D, head is 2, tail is 1 and end is
        // 3 - 1 = 2, so the row at 2, C, is removed. From A B D to A B C D, end is 2 again and C
        // is inserted there before D.
        size_t head = 0;
        while (head < rows_.size() && head < wanted.size() && rows_[head].shown.name == wanted[head].name) ++head;
        // Counts only within what the head has left over, so head and tail cannot overlap even
        // when a name occurs twice.
        size_t tail = 0;
        while (tail < rows_.size() - head && tail < wanted.size() - head &&
               rows_[rows_.size() - 1 - tail].shown.name == wanted[wanted.size() - 1 - tail].name)
            ++tail;
        // Rows from `end` on are added or removed; the tail follows them.
        const size_t end = std::min(rows_.size(), wanted.size()) - tail;
        while (rows_.size() > wanted.size()) RemoveRow(items.Get(), end);
        for (size_t i = end; rows_.size() < wanted.size(); ++i) {
            if (InsertRow(items.Get(), i, wanted[i])) continue;
            // Out of memory: the list ends at the row that could not be made.
            while (rows_.size() > i) RemoveRow(items.Get(), i);
            // Cuts the wanted list to the rows that exist. This ends the loop and keeps the two
            // lists equally long for the rewriting below.
            wanted.resize(i);
        }
        // Head and tail were matched by name alone, so this pass is also where a changed signal
        // picture reaches them.
        for (size_t i = 0; i < rows_.size(); ++i) Rewrite(&rows_[i], wanted[i]);
    }

    void RemoveRow(IXRUIElementCollection* items, size_t index) {
        items->RemoveAt(static_cast<int>(index));
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    }

    // Builds a complete row before it enters the list. When a step that is checked here fails,
    // neither the elements nor rows_ has changed; rows_ gets the row only after the list has
    // accepted the item, which keeps both in the same order.
    bool InsertRow(IXRUIElementCollection* items, size_t index, const Listed& network) {
        Row row;
        row.grid = XRMake<IXRGrid>();
        row.icon = XRMake<IXRImage>();
        row.text = XRMake<IXRTextBlock>();
        row.item = XRMake<IXRListBoxItem>();
        XRPtr<IXRRowDefinitionCollection> rows;
        XRPtr<IXRColumnDefinitionCollection> columns;
        if (!row.grid || !row.icon || !row.text || !row.item || FAILED(row.grid->GetRowDefinitions(&rows)) ||
            FAILED(row.grid->GetColumnDefinitions(&columns)) || !rows || !columns)
            return false;
        const XRGridLength rowHeight{kItemHeight, XRGridUnitType_Pixel};
        const XRGridLength iconWidth{kIconWidth, XRGridUnitType_Pixel};
        auto line = XRMake<IXRRowDefinition>();
        line->SetHeight(&rowHeight);
        rows->Add(line.Get());
        auto first = XRMake<IXRColumnDefinition>();
        first->SetWidth(&iconWidth);
        columns->Add(first.Get());
        columns->Add(XRMake<IXRColumnDefinition>().Get());
        row.icon->SetWidth(36);
        row.icon->SetHeight(36);
        AddChild(row.grid, row.icon.Get());
        row.text->SetAttachedProperty("Grid.Column", 1);
        row.text->SetVerticalAlignment(XRVerticalAlignment_Center);
        AddChild(row.grid, row.text.Get());
        Rewrite(&row, network);
        if (FAILED(row.item->SetContent(row.grid.Get())) ||
            FAILED(items->Insert(static_cast<int>(index), row.item.Get())))
            return false;
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
        return true;
    }

    // Only what differs is set: an unchanged row stays as it was painted.
    void Rewrite(Row* row, const Listed& network) {
        // Pictures are compared by pointer, which works because the paths come from kSignalIcons.
        if (network.icon && network.icon != row->shown.icon) {
            if (IXRBitmapImage* picture = SignalPicture(network.icon)) row->icon->SetSource(picture);
            row->shown.icon = network.icon;
        }
        if (network.name != row->shown.name) {
            row->text->SetText(SsidItemText(network.name).c_str());
            row->grid->SetName(network.name.c_str());
            row->shown.name = network.name;
        }
    }

    // One picture per signal level, shared by the rows and made before the
    // first paint: a row's new level is then a new source for its own icon
    // (a picture given a file invalidates every image, as any may show it),
    // and each file is decoded once.
    IXRBitmapImage* SignalPicture(const char* path) {
        for (const auto& [file, picture] : pictures_)
            if (file == path) return picture.Get();
        // A picture that cannot be made is not stored, so a later request for the same path tries
        // again.
        XRPtr<IXRBitmapImage> picture;
        if (!gXamlFactory || FAILED(gXamlFactory->CreateObject(&picture)) || !picture ||
            FAILED(picture->SetUriSource(path)))
            return nullptr;
        pictures_.emplace_back(path, picture);
        return picture.Get();
    }

    void ClearKeyBox() {
        XRPtr<IXRTextBox> box;
        if (SUCCEEDED(GetChildTextBox(grdWifi, kKeyBoxChild, std::addressof(box))) && box) box->SetText(u"");
    }

    // Finds the radio button by its position in the panel, the number the preset tables use, not
    // by its index in radio_.
    void CheckButton(int child) {
        for (int i = 0; i < 8; ++i)
            if (radio_[i] && IndexInParent(radio_[i].Get()) == child) radio_[i]->SetIsChecked(true);
    }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // From here on the static callbacks and ShowConnectionState reach this window.
        gSsidWindow = this;
        gWlanAddressText[0] = 0;
        gWlanStateLine[0] = 0;
        ShowState();
        if (radio_[2]) radio_[2]->SetIsChecked(true);
        if (radio_[3]) radio_[3]->SetIsChecked(false);
        SetChildText(grdWifi, kConnectButton, Tr(kTxtSsSeConnecter), nullptr);
        // Name, algorithms, key and ad-hoc flag start empty, so nothing chosen in an earlier
        // opening goes into a new connection.
        gWlanProfileName.clear();
        gWlanAuthentication.clear();
        gWlanEncryption.clear();
        WipeKey();
        gWlanAdHoc = 0;
        SetChildText(grdWifi, 5, Tr(kTxtSsOuvert), nullptr);
        SetChildText(grdWifi, 6, Tr(kTxtSsPartage), nullptr);
        SetChildText(grdWifi, 10, Tr(kTxtSsAucun), nullptr);
        SetChildText(grdSSID, kForgetButton, Tr(kTxtSsOublierReseaux), nullptr);
        // The security panel stays hidden until a yes to the question with no network connected.
        SetElementVisible(grdWifi.Get(), 0);
        for (const char* icon : kSignalIcons) SignalPicture(icon);
        RefreshNetworkList();
        SetUiTimer(kTimerSsidScan, kSsidScanPeriodMs, OnSsidScanTimer);
        return S_OK;
    }

    HRESULT OnNetworkSelected(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        int index = -1;
        if (lstSSID) lstSSID->GetSelectedIndex(&index);
        // Nothing selected gives -1; such an index, or one past the rows, must not reach rows_.
        if (index < 0 || index >= static_cast<int>(rows_.size())) return S_OK;
        // Kept as a copy, since the answer comes later and needs the name even if the rows have
        // changed by then.
        touched_ = rows_[index].shown.name;
        uint32_t state = 0;
        const std::string connected = ConnectedName(&state);
        // Without a connection the question names the touched network, to be joined; otherwise it
        // names the one in use, to be left, whichever row was touched.
        char question[200];
        FormatConnectQuestion(state == kWlanStateDisconnected, touched_.c_str(), connected.c_str(), question,
                              sizeof question);
        AnsiToWide(gAttentionText, kAttentionTextLength, question);
        if (SUCCEEDED(OpenWindowWithCompletion(kAttentionWindow, OnConnectAnswered)))
            KillUiTimer(kTimerSsidScan);  // the list stays still while the user answers
        return S_OK;
    }

    static void OnConnectAnswered() {
        if (gAttentionResult != 1 || !gSsidWindow) return;
        gSsidWindow->ConnectAnswered();
    }
    void ConnectAnswered() {
        // While connected, a yes only leaves the present network; joining the touched one takes
        // another touch.
        if (gWlanConnected == 1) {
            Disconnect();
            return;
        }
        // The name is cut to 32 characters, and the profile name is made from the cut copy so that
        // both agree.
        std::snprintf(gWlanSelectedSsid, sizeof gWlanSelectedSsid, "%.32s", touched_.c_str());
        gWlanProfileName = Widened(gWlanSelectedSsid);
        char prompt[200];
        FormatKeyPrompt(gWlanSelectedSsid, prompt, sizeof prompt);
        SetChildText(grdWifi, kPromptChild, prompt, nullptr);
        // Presets the panel from what the last scan told about this network. The loop does not
        // stop at the first match, so a later entry of the same name wins; an algorithm missing
        // from the tables leaves the present choice alone.
        for (const WlanAvailableNetwork& network : networks_) {
            if (SsidText(network.ssid, network.ssidLength) != gWlanSelectedSsid) continue;
            const WlanPreset preset = WlanPresetFor(network.defaultAuthentication, network.defaultCipher);
            if (preset.security) {
                CheckButton(preset.securityButton);
                gWlanAuthentication = Widened(preset.security);
            }
            if (preset.encryption) {
                CheckButton(preset.encryptionButton);
                gWlanEncryption = Widened(preset.encryption);
            }
        }
        SetElementVisible(grdWifi.Get(), 1);
    }

    HRESULT OnSecurityClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        for (const Keyword& k : kKeywords) {
            if (k.button != index) continue;
            (k.security ? gWlanAuthentication : gWlanEncryption) = Widened(k.word);
        }
        return S_OK;
    }

    HRESULT OnAdHocClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Switched at each click instead of read from the box, starting from the 0 that
        // OnRootLoaded sets.
        gWlanAdHoc = gWlanAdHoc ? 0 : 1;
        return S_OK;
    }

    HRESULT OnPanelButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index == kKeyButton) {
            char prompt[200];
            FormatKeyPrompt(gWlanSelectedSsid, prompt, sizeof prompt);
            // The platform takes 63 characters of pass phrase: the keyboard
            // takes no more, so that nothing is cut unseen.
            OpenMaskedTextKeypad(prompt, kWlanKeyMaxCharacters, OnKeyEntered);
        } else if (index == kConnectButton) {
            Connect();
        }
        return S_OK;
    }

    static void OnKeyEntered() {
        // Room for the longest pass phrase and its final zero. The keypad's text is discarded
        // whether or not an entry was taken, and this copy is wiped last, after KeyEntered has
        // used it.
        char key[kWlanKeyMaxCharacters + 1] = {};
        const bool taken = TakeTextKeypadText(key, sizeof key);
        ForgetTextKeypadText();
        if (taken && gSsidWindow) gSsidWindow->KeyEntered(key);
        OPENSSL_cleanse(key, sizeof key);
    }
    void KeyEntered(const char* key) {
        // A shorter key would overwrite just the beginning of a longer old one; wiping first
        // leaves no remainder in the buffer.
        WipeKey();
        std::snprintf(gWlanKeyText, sizeof gWlanKeyText, "%.63s", key);
        gWlanKeyMaterial.reserve(kWlanKeyMaxCharacters + 1);  // no reallocation leaves a copy behind
        // The step through uint8_t keeps a byte above 127 positive: 0xE9 becomes U+00E9, where a
        // signed char would give U+FFE9.
        for (const char* c = gWlanKeyText; *c; ++c) gWlanKeyMaterial += static_cast<char16_t>(static_cast<uint8_t>(*c));
        const size_t length = std::strlen(key);
        XRPtr<IXRTextBox> box;
        // The box receives one bullet per character, eight for a key of eight, and not the key
        // itself.
        if (SUCCEEDED(GetChildTextBox(grdWifi, kKeyBoxChild, std::addressof(box))) && box)
            box->SetText(length <= static_cast<size_t>(kWlanKeyMaxCharacters)
                             ? std::u16string(length, u'\u2022').c_str()
                             : u"");
    }

    void Connect() {
        // Request and failure mark are set before the connection is asked for, so that a
        // notification finds them ready. A mark left from an earlier failure would make
        // ShowConnectionState ignore the success of this attempt.
        gWlanRequest = 1;
        gWlanLastFailure = 0;
        std::snprintf(gWlanStateLine, sizeof gWlanStateLine, "%s", Tr(kTxtSsConnexionEnCours));
        ShowState();
        ConnectWlanNetwork(gWlanProfileName, gWlanAuthentication, gWlanEncryption, gWlanKeyMaterial, gWlanAdHoc);
        // The platform holds the key now: nothing here keeps it.
        WipeKey();
        ClearKeyBox();
        SetElementVisible(grdWifi.Get(), 0);
    }

    HRESULT OnListButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index == kForgetButton) {
            AnsiToWide(gAttentionText, kAttentionTextLength, Tr(kTxtSsOublierQuestion));
            OpenWindowWithCompletion(kAttentionWindow, OnForgetAnswered);
        } else if (index == kCloseButton) {
            Close(0);
        }
        return S_OK;
    }

    static void OnForgetAnswered() {
        if (gAttentionResult != 1) return;
        // The answer is carried out even when the window has gone; only the closing below needs
        // it.
        Wnd_SSID::ForgetNetworks();
        if (!gSsidWindow) return;
        // The question is still on top, closing: this window closes once
        // it is on top again, on its own timer.
        gSsidWindow->closeAfterForget_ = true;
        // Uses the scan's timer with a short period. It must follow ForgetNetworks, which may
        // start the same timer with the scan period through Disconnect.
        SetUiTimer(kTimerSsidScan, kCloseRetryMs, OnSsidScanTimer);
    }

public:
    // The scan's tick, or the close after forgetting once the question is gone.
    void OnTimer() {
        // Once the close is pending no scan runs; a tick then only tests whether the window can
        // go.
        if (!closeAfterForget_) {
            RefreshNetworkList();
            return;
        }
        // Closes when this window is on top and no pop-up is opening or closing. Otherwise nothing
        // happens and the next tick, 20 ms later, tests again.
        if (gPopupStack[gPopupDepth].Get() == this && gPopupClosing == 0 && gPopupOpening == 0) Close(1);
    }

private:
    bool closeAfterForget_ = false;

    XRPtr<IXRGrid> grdSSID_, grdSSID;
    XRPtr<IXRListBox> lstSSID;
    XRPtr<IXRButton> btngrdSSID_1, btngrdSSID_2;
    XRPtr<IXRGrid> grdWifi;
    XRPtr<IXRButton> btngrdWifi_3;
    XRPtr<IXRRadioButton> radio_[8];
    XRPtr<IXRCheckBox> chkgrdWifi_15;
    XRPtr<IXRButton> btngrdWifi_16;
    // The last successful scan, kept so that ConnectAnswered can look up the default algorithms of
    // the touched network.
    std::vector<WlanAvailableNetwork> networks_;
    std::vector<Row> rows_;  // the list's items, in its order
    std::vector<std::pair<const char*, XRPtr<IXRBitmapImage>>> pictures_;
    std::string touched_;
};

}  // namespace

// Returns the table's own pointers, not copies: Rewrite and SignalPicture recognise a picture by
// its address. The upper bounds belong to the lower level, so 25 gives the first picture and 26
// the second.
const char* WlanSignalIcon(uint32_t quality) {
    if (quality <= 25) return kSignalIcons[0];
    if (quality <= 50) return kSignalIcons[1];
    if (quality <= 75) return kSignalIcons[2];
    return kSignalIcons[3];
}

void FormatConnectedLine(const char* ssid, const char* address, char* out, size_t size) {
    // The name is limited to 32 characters and the address to 31; a null pointer reads as an empty
    // text.
    std::snprintf(out, size, "%s %.32s\nIP %.31s", Tr(kTxtSsConnecte), ssid ? ssid : "", address ? address : "");
}

void FormatConnectQuestion(bool disconnected, const char* touched, const char* connected, char* out, size_t size) {
    if (disconnected)
        std::snprintf(out, size, "%s\n%.32s ?", Tr(kTxtSsVoulezConnecter), touched ? touched : "");
    else
        std::snprintf(out, size, "%s\n%.32s ?", Tr(kTxtSsVoulezDeconnecter), connected ? connected : "");
}

void FormatKeyPrompt(const char* ssid, char* out, size_t size) {
    // Keeps the prompt to 99 characters even in a larger buffer; the callers here pass 200 bytes.
    std::snprintf(out, size < 100 ? size : 100, "%s %.32s", Tr(kTxtSsSaisirMotDePasse), ssid ? ssid : "");
}

// Looks up the two halves independently. Authentication 7 with cipher 4 gives button 8, "WPA2PSK",
// and button 13, "AES"; a value missing from its table leaves that half at -1 and null, which the
// caller tests.
WlanPreset WlanPresetFor(uint32_t authentication, uint32_t cipher) {
    WlanPreset preset{-1, nullptr, -1, nullptr};
    for (const Algorithm& a : kAuthentications)
        if (a.value == authentication) preset.securityButton = a.button, preset.security = KeywordOf(a.button);
    for (const Algorithm& a : kCiphers)
        if (a.value == cipher) preset.encryptionButton = a.button, preset.encryption = KeywordOf(a.button);
    return preset;
}

std::string SsidText(const uint8_t* ssid, uint32_t length) {
    if (!ssid) return "";
    // The bytes carry their length instead of a final zero, and the length is capped before it is
    // used.
    const uint32_t n = length < kSsidMaxBytes ? length : kSsidMaxBytes;
    std::string text(reinterpret_cast<const char*>(ssid), n);
    // Cut at the first zero byte, so that the result compares equal to names held as C strings:
    // the four bytes "ab", zero, "c" give "ab".
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

std::u16string SsidItemText(const std::string& name) {
    std::u16string wide = Widened(name.substr(0, kSsidMaxBytes).c_str());
    return wide;
}

// Leaves the connected network first, then clears the connection manager's entries and the stored
// profiles of the interfaces. Returns 1 when the interfaces cannot be opened or counted, though
// the first two steps are done by then; a single interface that fails is passed over and the
// result is still 0.
int Wnd_SSID::ForgetNetworks() {
    if (gWlanConnected == 1) Disconnect();
    DeleteConnections();
    RegKey* interfaces = nullptr;
    if (RegOpenKey(kRegLocalMachine, kInterfacesKey, &interfaces) != kRegOk) return 1;
    uint32_t count = 0;
    if (RegCountSubKeys(interfaces, &count) != kRegOk) {
        RegCloseKey(interfaces);
        return 1;
    }
    // Counting through the indexes is sound here: ClearInterface changes the contents of an
    // interface's key but does not delete that key, so the numbering stays.
    for (uint32_t index = 0; index < count; ++index) {
        std::string name;
        if (RegGetSubKeyName(interfaces, index, &name) != kRegOk) continue;
        ClearInterface(name.substr(0, 256));
    }
    RegFlushKey(interfaces);
    RegCloseKey(interfaces);
    return 0;
}

void Wnd_SSID::ShowConnectionState(uint32_t code) {
    const char* text = nullptr;
    if (code == kWlanConnectionAttemptFail) {
        gWlanLastFailure = kWlanConnectionAttemptFail;
        // A failure after Connect is reported as a failed connection, one without such a request
        // as a disconnection.
        text = Tr(gWlanRequest == 1 ? kTxtSsConnexionEchouee : kTxtSsDeconnecte);
        // Touching a row stopped the scan; the end of the requested attempt, good or bad, starts
        // it again.
        if (gWlanRequest == 1) SetUiTimer(kTimerSsidScan, kSsidScanPeriodMs, OnSsidScanTimer);
        DeleteConnectionEntry(gWlanProfileName);
        gWlanConnected = 0;
    } else if (code == kWlanConnectionComplete) {
        // A completion after a failed attempt is dropped before it can change the state line or
        // gWlanConnected, so the failure text stays.
        if (gWlanLastFailure == kWlanConnectionAttemptFail) return;
        text = Tr(kTxtSsConnexionEtablie);
        if (gWlanRequest == 1) SetUiTimer(kTimerSsidScan, kSsidScanPeriodMs, OnSsidScanTimer);
        gWlanConnected = 1;
    } else if (code == kWlanDisconnected) {
        text = Tr(kTxtSsDeconnecte);
        gWlanConnected = 0;
    } else {
        return;
    }
    std::snprintf(gWlanStateLine, sizeof gWlanStateLine, "%s", text);
    if (gSsidWindow) gSsidWindow->ShowState();
    if (code != kWlanConnectionAttemptFail) {
        gWlanAddressText[0] = 0;  // the adapter's address changed with the connection
        // Reads the registry because the text was emptied just above; with the old address still
        // in place it would return at once.
        ReadWlanAddress();
    }
    if (gCurrentPageId == kConfigPage) RefreshConfigNetworkText();
    // The request is answered: a later notice that nobody asked for must not be taken as its
    // outcome.
    gWlanRequest = 0;
}

bool Wnd_SSID::QueueConnectionState(uint32_t code) {
    // Only posts the code, so the caller's thread touches neither the window nor the shared texts
    // here.
    return HostPostMessage(gMainWindow, kWmWlanNotification, code, 0);
}

void Wnd_SSID::ReadWlanAddress() {
    if (gWlanAddressText[0] != 0) return;
    RegKey* key = nullptr;
    if (RegCreateKey(kRegLocalMachine, kWlanTcpIpKey, &key) != kRegOk) return;
    std::string address;
    // A missing value leaves the text empty, so the next scan that finds the network connected
    // tries again.
    if (RegGetString(key, "DhcpIPAddress", &address) == kRegOk)
        std::snprintf(gWlanAddressText, sizeof gWlanAddressText, "%s", address.c_str());
    RegCloseKey(key);
}

void OnSsidScanTimer(HostWindow*, uint32_t) {
    // Disconnect and ShowConnectionState can start the timer while no window is registered; the
    // first tick then stops it.
    if (!gSsidWindow) {
        KillUiTimer(kTimerSsidScan);
        return;
    }
    gSsidWindow->OnTimer();
}

CustomUserControl* MakeWndSsid(const UserControlClass& type) { return new (std::nothrow) Wnd_SSID_Window(type); }
