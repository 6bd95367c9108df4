#include "remote/rest_endpoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "acquisition/sample_fifo.h"
#include "core/channel_print_format.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/setup_record.h"
#include "core/string_utils.h"
#include "core/unit_texts.h"
#include "menus/channel_texts.h"
#include "platform/fs/instrument_fs.h"
#include "platform/os/os_sync.h"
#include "remote/rest_service.h"
#include "runtime/hardware_tick.h"
#include "runtime/program_entry.h"

namespace {

constexpr int kValueObjects = 245;
constexpr int kConfigObjects = 256;
constexpr int kDigitalInputFirst = 244;
constexpr size_t kValueUnitLength = 6;
constexpr size_t kConfigUnitLength = 5;
constexpr size_t kLogicNameShown = 19;
constexpr size_t kHostFieldLength = 19;
constexpr size_t kHeadRoom = 512;
constexpr uint16_t kLogicInputBits = 0x0FFF;  // the twelve logic inputs
constexpr char kSdCardFolder[] = "\\SD card";
constexpr char kConfigFileName[] = "myCurrentConfig.cnf";
// Deeper folders than a card's paths can name are not listed.
constexpr int kFolderDepthLimit = 32;

// Texts of the coded settings, 8-bit; a code past a table's end gives "".
const char* const kFormatTexts[] = {"basic", "thermo", "expo", "fixe"};
const char* const kThermocoupleTexts[] = {"J", "K", "T", "S", "B", "E", "N", "C", "L", "R"};
const char* const kTemperatureUnitTexts[] = {"\xB0" "C", "\xB0" "F", "\xB0" "K", "/1000"};
const char* const kScalingLawTexts[] = {
    "no",          "unitChange",  "aX + b",           "a|X| + b",      "aX\xB2 + bX + c",
    "a ln(X) + b", "a sqrt(dX + c) + b", "a exp(cX) + b", "a(1/X) + b",
};
const char* const kOperationTexts[] = {"+", "-", "x", "/"};

struct IconRow {
    const char* mark;
    const char* icon;
};
const IconRow kIcons[] = {
    {".rec", "images/rec.png"},
    {".cnf", "images/cnf.png"},
    {".bmp", "images/picture.png"},
};

template <size_t N>
const char* CodeText(const char* const (&table)[N], unsigned code) {
    return code < N ? table[code] : "";
}

void SetText(json_t* object, const char* key, const char* text8) {
    json_object_set_new(object, key, json_string(Latin1ToUtf8(text8).c_str()));
}

// Jansson has no real for NaN or infinity; such a value goes out as null
// rather than leaving its key out.
void SetReal(json_t* object, const char* key, float value) {
    json_object_set_new(object, key, std::isfinite(value) ? json_real(value) : json_null());
}

void SetInteger(json_t* object, const char* key, json_int_t value) {
    json_object_set_new(object, key, json_integer(value));
}

void SetBool(json_t* object, const char* key, bool value) {
    json_object_set_new(object, key, json_boolean(value));
}

void SetLabel(json_t* object, int channel) {
    char label[8];
    FormatChannelLabel(label, static_cast<uint8_t>(channel));
    SetText(object, "channel", label);
}

void SetUnit(json_t* object, int channel, size_t longest) {
    char unit[kValueTextSize] = "";
    AppendPrefixAndUnit(unit, channel, gScaleExponent[channel]);
    unit[longest] = '\0';
    SetText(object, "unit", unit);
}

void SetChannelName(json_t* object, int channel) {
    char name[kChannelNameLength + 1];
    GetTrimmedChannelName(name, static_cast<uint8_t>(channel));
    SetText(object, "name", name);
}

bool InUse(int channel) { return ChannelSetHas(gSetup.RecordedChannels, channel) != 0; }

// Below 204 the frame's code on the display scale; the function channels
// exist only as the tick's channel values, already on that scale; the logic
// word has no scale and goes out as its input bits.
float CurrentValue(int channel) {
    if (channel < kFunctionChannelFirst) {
        return RawToPhysical(ToRaw16(channel, gRawFrame[channel]), channel);
    }
    if (channel < kLogicWordChannel) return RawToPhysical(gChannelValues[channel], channel);
    return static_cast<float>(gRawFrame[kLogicWordIndex] & kLogicInputBits);
}

json_t* ValueObject(int channel) {
    json_t* object = json_object();
    if (channel < kLogicWordChannel) {
        SetLabel(object, channel);
    } else {
        SetText(object, "channel", "LOG");
    }
    SetBool(object, "enable", InUse(channel));
    if (channel < kLogicWordChannel) {
        SetUnit(object, channel, kValueUnitLength);
        SetChannelName(object, channel);
    } else {
        SetText(object, "name", "");
    }
    SetReal(object, "value", CurrentValue(channel));
    return object;
}

void AddDisplayKeys(json_t* object, int i) {
    SetUnit(object, i, kConfigUnitLength);
    SetReal(object, "range", gSetup.range[i]);
    SetReal(object, "zeroPosition", gSetup.zeroPosition[i]);
    SetInteger(object, "positionEcran", gSetup.positionEcran[i]);
    SetReal(object, "coeffFoncA", gSetup.coeffFoncA[i]);
    SetReal(object, "coeffFoncB", gSetup.coeffFoncB[i]);
    SetReal(object, "coeffFoncC", gSetup.coeffFoncC[i]);
    SetReal(object, "coeffFoncD", gSetup.coeffFoncD[i]);
    SetBool(object, "S1Enable", gSetup.ThresholdEnables[i].S1Enable != 0);
    SetBool(object, "S2Enable", gSetup.ThresholdEnables[i].S2Enable != 0);
    SetReal(object, "S1", gSetup.Thresholds[i].S1);
    SetReal(object, "S2", gSetup.Thresholds[i].S2);
    SetInteger(object, "color", gSetup.color[i]);
    SetInteger(object, "thickness", gSetup.thickness[i]);
    SetText(object, "formatISO", CodeText(kFormatTexts, gSetup.formatISO[i]));
}

void AddInputKeys(json_t* object, int i) {
    SetBool(object, "filtreEnable", gSetup.filtreEnable[i] != 0);
    SetReal(object, "filter", gSetup.filter[i]);
    SetReal(object, "shunt", gSetup.shunt[i]);
    SetBool(object, "compensationSF", gSetup.compensationSF[i] == 0);
    SetInteger(object, "ptWires", gSetup.ptWires[i] + 2);
    SetText(object, "thermocouple", CodeText(kThermocoupleTexts, gSetup.thermocouple[i]));
    SetText(object, "temperatureUnit", CodeText(kTemperatureUnitTexts, gSetup.temperatureUnit[i]));
    SetReal(object, "ptResistance", gSetup.ptResistance[i]);
    SetText(object, "function", CodeText(kScalingLawTexts, gSetup.function[i]));
}

void AddFunctionKeys(json_t* object, int i) {
    const int n = i - kFunctionChannelFirst;
    SetInteger(object, "func_chX", gSetup.func_chX[n]);
    SetInteger(object, "func_chY", gSetup.func_chY[n]);
    SetText(object, "func_operation", CodeText(kOperationTexts, gSetup.func_operation[n]));
}

json_t* DigitalInputObject(int i) {
    const int input = i - kDigitalInputFirst;
    json_t* object = json_object();
    char label[16];
    snprintf(label, sizeof label, "DI%d", input + 1);
    SetText(object, "channel", label);
    SetBool(object, "enable", input < gSetup.LogicChannelCount);
    char name[kLogicNameLength + 1];
    GetLogicChannelName(name, static_cast<uint8_t>(input));
    name[kLogicNameShown] = '\0';
    TrimTrailingSpaces(name);
    SetText(object, "name", name);
    return object;
}

json_t* ConfigObject(int i) {
    if (i >= kDigitalInputFirst) return DigitalInputObject(i);
    json_t* object = json_object();
    SetLabel(object, i);
    SetBool(object, "enable", InUse(i));
    SetChannelName(object, i);
    AddDisplayKeys(object, i);
    if (i < kFunctionChannelFirst) {
        AddInputKeys(object, i);
    } else {
        AddFunctionKeys(object, i);
    }
    return object;
}

// The host folders already listed: a folder link on the host (the
// instrument's cards have none) could otherwise make the walk endless.
struct FolderWalk {
    std::set<std::string> listed;
};

bool FirstVisit(const std::string& folder, FolderWalk* walk) {
    std::string host;
    if (FsResolvePath(folder.c_str(), &host) != kFsOk) return false;
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(host, error);
    return !error && walk->listed.insert(canonical.string()).second;
}

void AddFolderItems(const std::string& folder, const std::string& linkPrefix, json_t* array, int depth,
                    FolderWalk* walk) {
    std::vector<FsEntry> entries;
    if (depth >= kFolderDepthLimit || !FirstVisit(folder, walk)) return;
    if (FsListFolder(folder.c_str(), &entries) != kFsOk) return;
    for (const FsEntry& entry : entries) {
        json_t* object = json_object();
        SetText(object, "text", entry.name.c_str());
        if (entry.folder) {
            SetText(object, "imageUrl", "images/folder.png");
            json_t* items = json_array();
            AddFolderItems(folder + "\\" + entry.name, linkPrefix + entry.name + "/", items, depth + 1, walk);
            json_object_set_new(object, "items", items);
        } else {
            const std::string link = linkPrefix + entry.name;
            SetText(object, "url", link.c_str());
            SetText(object, "imageUrl", IconForFileName(link.c_str()));
        }
        json_array_append_new(array, object);
    }
}

// The body after its text-body head, sent at once.
int SendJsonAnswer(int socket, json_t* root) {
    if (root == nullptr) {
        SendHttpStatus(socket, kRestUnavailable);
        return -1;
    }
    char* text = json_dumps(root, 0);
    json_decref(root);
    if (text == nullptr) {
        SendHttpStatus(socket, kRestInternalError);
        return -1;
    }
    const size_t length = strlen(text);
    std::vector<char> answer(length + kHeadRoom);
    const size_t head = BuildHttpResponseHead(kRestOk, length, answer.data(), kHeadRoom, kHttpTextBody, nullptr);
    memcpy(answer.data() + head, text, length + 1);
    free(text);
    return SendHttpText(socket, answer.data());
}

}  // namespace

std::string Latin1ToUtf8(const char* text) {
    std::string out;
    for (const auto* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        if (*c < 0x80) {
            out += static_cast<char>(*c);
        } else {
            out += static_cast<char>(0xC0 | *c >> 6);
            out += static_cast<char>(0x80 | (*c & 0x3F));
        }
    }
    return out;
}

const char* IconForFileName(const char* link) {
    for (const IconRow& row : kIcons) {
        if (strstr(link, row.mark) != nullptr) return row.icon;
    }
    return "images/file.png";
}

std::string RestLinkPrefix(const char* head) {
    std::string host;
    const char* at = strstr(head, "Host: ");
    if (at != nullptr) {
        at += strlen("Host: ");
        while (*at != '\0' && *at != ':' && *at != '\r' && *at != '\n' && host.size() < kHostFieldLength) {
            host += *at++;
        }
    }
    return "http://" + host + "/FileSystem/";
}

void AddFolderItemsJson(const std::string& folder, const std::string& linkPrefix, json_t* array) {
    FolderWalk walk;
    AddFolderItems(folder, linkPrefix, array, 0, &walk);
}

json_t* BuildFileListJson(const char* head) {
    json_t* root = json_array();
    AddFolderItemsJson(kSdCardFolder, RestLinkPrefix(head), root);
    return root;
}

json_t* BuildValuesJson() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return nullptr;
    json_t* root = json_array();
    for (int channel = 0; channel < kValueObjects; ++channel) json_array_append_new(root, ValueObject(channel));
    return root;
}

json_t* BuildConfigJson() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return nullptr;
    json_t* channels = json_array();
    for (int i = 0; i < kConfigObjects; ++i) json_array_append_new(channels, ConfigObject(i));
    json_t* root = json_object();
    json_object_set_new(root, "channelConfiguration", channels);
    return root;
}

int RestGetFileList(int socket, const char* head, const char*) {
    return SendJsonAnswer(socket, BuildFileListJson(head));
}

int RestGetValues(int socket, const char*, const char*) { return SendJsonAnswer(socket, BuildValuesJson()); }

int RestGetConfig(int socket, const char*, const char*) { return SendJsonAnswer(socket, BuildConfigJson()); }

int RestGetConfigFile(int socket, const char*, const char*) {
    std::vector<char> answer(kSetupRecordSize + kHeadRoom);
    SetupRecord copy;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (!hold.held()) {
            SendHttpStatus(socket, kRestUnavailable);
            return -1;
        }
        memcpy(&copy, &gSetup, sizeof copy);
    }
    const size_t head =
        BuildHttpResponseHead(kRestOk, sizeof copy, answer.data(), kHeadRoom, kHttpAttachment, kConfigFileName);
    memcpy(answer.data() + head, &copy, sizeof copy);
    return SendHttpBytes(socket, answer.data(), head + sizeof copy);
}
