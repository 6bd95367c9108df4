// The interpreter on its own: bytes go into the input ring as the receive
// thread would put them, passes run as the main loop runs them, and the
// replies are taken as the reply thread would take them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "acquisition/trace_ring.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "display/display_refresh.h"
#include "core/setting_actions.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_link.h"
#include "remote/remote_replies.h"
#include "remote/remote_services.h"
#include "core/remote_status.h"

class CommandLinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRemoteInterpreter();
        ResetRemoteStatus();
        // The records and the screen as a process starts with them: a
        // command of an earlier case (MODE mem, a setup upload) must not
        // choose what this one's commands may do.
        memset(&gSetup, 0, sizeof gSetup);
        memset(&gSavedState, 0, sizeof gSavedState);
        gMenuScreen = 0;
        gReplayView = 0;
        gTraceHold = 0;
        gRemoteMode = 1;
    }

    // What does not fit waits, as TCP holds a client back, while passes
    // make room.
    void Send(const std::string& bytes) {
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        size_t sent = 0;
        for (int pass = 0; sent < bytes.size() && pass < 1000000; ++pass) {
            sent += AppendRemoteInput(data + sent, static_cast<uint32_t>(bytes.size() - sent));
            if (sent < bytes.size()) ProcessRemoteCommands();
        }
        ASSERT_EQ(sent, bytes.size());
    }

    // Passes until nothing is left to read, as many as the main loop would.
    void RunPasses(int limit = 200000) {
        for (int pass = 0; pass < limit; ++pass) {
            if (gRemotePendingCount.load() <= 0 && RemoteInputWaiting() == 0) return;
            ProcessRemoteCommands();
        }
    }

    // Everything replied since the last take, text then block.
    std::string Replies() {
        static uint8_t text[kRemoteReplySize];
        static uint8_t block[kRemoteBlockSize];
        RemoteReplyTake take{};
        if (!TakeRemoteReply(text, block, &take)) return "";
        return std::string(reinterpret_cast<char*>(text), take.textLength) +
               std::string(reinterpret_cast<char*>(block), take.blockLength);
    }

    std::string Ask(const std::string& lines) {
        Send(lines);
        RunPasses();
        return Replies();
    }

    // The error code of the commands just sent, as «ERRor ?» reads it.
    int ErrorAfter(const std::string& lines) {
        Replies();
        const std::string reply = Ask(lines + "\nERRor ?\n");
        const size_t at = reply.rfind(":ERROR ");
        if (at == std::string::npos) return -1;
        return std::stoi(reply.substr(at + 7));
    }
};
