#include "acquisition/acquisition_status.h"

#include <atomic>
#include <cstdio>
#include <vector>

#include "acquisition/fpga_bringup.h"
#include "acquisition/module_record.h"
#include "acquisition/sample_fifo.h"
#include "platform/board/board_socket.h"

namespace {

constexpr int kInputsPerModule = 20;

void AppendAcquisitionStatus(std::string* out) {
    char text[96];
    snprintf(text, sizeof text, "fpga=%d fpga_version=%u modules=%u", gNoFpga == 0 ? 1 : 0,
             static_cast<unsigned>(gFpgaVersion), static_cast<unsigned>(gModuleCount));
    out->append(text);
}

bool RunRaw(const std::vector<std::string>& words, std::string* reply) {
    if (words.size() != 2) {
        *reply = "usage: raw CHANNEL";
        return false;
    }
    const int channel = ChannelOfName(words[1]);
    if (channel < 0) {
        *reply = "unknown channel " + words[1];
        return false;
    }
    *reply = "raw " + words[1] + "=" + std::to_string(gRawFrame[channel]);
    return true;
}

}  // namespace

int ChannelOfName(const std::string& name) {
    if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'J') return -1;
    int input = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        input = input * 10 + (name[i] - '0');
    }
    if (input < 1 || input > kInputsPerModule || name[1] == '0') return -1;
    return (name[0] - 'A') * kInputsPerModule + input - 1;
}

void RegisterAcquisitionStatus() {
    static std::atomic<bool> registered{false};
    if (registered.exchange(true)) return;
    BoardAddStatusProvider(AppendAcquisitionStatus);
    BoardRegisterCommand("raw", RunRaw);
}
