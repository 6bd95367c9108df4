// The four alarm outputs as the board drives them from register 0, for the
// board socket: the command `alarms` ("ok alarms A=1 B=0 C=1 D=0 word=0x0005")
// and the status field `alarms=0x0005`. Bit k drives output k (A..D); 1 is
// an output switched on.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/board/board_socket.h"
#include "platform/fpga/fpga_state.h"

namespace {

constexpr int kAlarmOutputs = 4;

std::string WordText(uint16_t word) {
    char text[8];
    snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(word));
    return text;
}

bool AlarmsCommand(const std::vector<std::string>& words, std::string* reply) {
    if (words.size() != 1) return false;
    const uint16_t word = FpgaAlarmOutputs();
    *reply = "alarms";
    for (int k = 0; k < kAlarmOutputs; ++k) {
        *reply += ' ';
        *reply += static_cast<char>('A' + k);
        *reply += (word >> k & 1) ? "=1" : "=0";
    }
    *reply += " word=" + WordText(word);
    return true;
}

void AppendAlarmStatus(std::string* out) { *out += "alarms=" + WordText(FpgaAlarmOutputs()); }

}  // namespace

void FpgaRegisterAlarmCommand() {
    BoardRegisterCommand("alarms", "", AlarmsCommand);
    BoardAddStatusProvider(AppendAlarmStatus);
}
