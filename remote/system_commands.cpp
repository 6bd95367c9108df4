#include "remote/system_commands.h"

#include <cstdio>

#include "core/device_files.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_replies.h"
#include "runtime/runtime_helpers.h"

namespace {

constexpr uint8_t kWidthSerial = 4;

}  // namespace

void (*gRemoteRestartAction)(int withArgument) = RebootSystem;

void SetSerialNumberCommand() {
    gAppConfig.serialNumber = static_cast<uint16_t>(gRemoteIntParams[0]);
    // A number the file did not take would be gone at the next start.
    if (SaveAppConfig() != 0) SetRemoteError(kRemoteErrorContext);
}

void QuerySerialNumberCommand() {
    gRemoteIntParams[0] = gAppConfig.serialNumber;
    gReplyIntWidth = kWidthSerial;
}

// Settings changed since the last save are lost, as the lab expects of
// this command.
void RestartWithoutSavingCommand() { gRemoteRestartAction(0); }

// No update is ever started from the link: the status is always "null".
void QueryUpgradeCommand() {
    snprintf(gRemoteReplyText, kRemoteReplyTextSize, "null");
    gRemoteIntParams[0] = 0;
    gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodeUpgradeQuery);
    gReplyNodeCount = 1;
}
