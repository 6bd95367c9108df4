#pragma once

// A lab's client of the command link: raw TCP on loopback, lines out,
// reply lines and blocks back, as a script with a socket library would.

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <string>

#include "loopback_client.h"
#include "tests/system/setup_offsets.h"

class CommandLinkClient : public LoopbackClient {
public:
    explicit CommandLinkClient(int port) : LoopbackClient(port) {}

    bool SendLine(const std::string& line, bool crLf = false) { return Send(line + (crLf ? "\r\n" : "\n")); }

    // One reply line without its LF; false on time-out or end of stream.
    // The default deadline is the harness's one generous wait: a query is
    // answered late, never lost, on a machine busy with other work.
    bool ReadLine(std::string* line, int timeoutMs = 30000) {
        const auto deadline = Now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t end = received_.find('\n');
            if (end != std::string::npos) {
                *line = received_.substr(0, end);
                received_.erase(0, end + 1);
                return true;
            }
            if (!Receive(deadline)) return false;
        }
    }

    // Exactly count bytes (a block carries no terminator).
    bool ReadBytes(size_t count, std::string* bytes, int timeoutMs = 30000) {
        const auto deadline = Now() + std::chrono::milliseconds(timeoutMs);
        while (received_.size() < count) {
            if (!Receive(deadline)) return false;
        }
        *bytes = received_.substr(0, count);
        received_.erase(0, count);
        return true;
    }
    // The setup over READSETup, without the block's head; "" when no whole
    // block came.
    std::string ReadSetupImage() {
        std::string block;
        EXPECT_TRUE(SendLine("READSETup ?"));
        EXPECT_TRUE(ReadBytes(kSetupSize + kBlockHead, &block));
        return block.size() > kBlockHead ? block.substr(kBlockHead) : std::string();
    }

    // True when the instrument ends the connection within timeoutMs; what
    // arrived before the end is dropped.
    bool ReadsEnd(int timeoutMs) {
        const auto deadline = Now() + std::chrono::milliseconds(timeoutMs);
        while (Receive(deadline)) received_.clear();
        return ended_;
    }

    // The reply line of one query, "" (and a test failure) when none came.
    std::string Query(const std::string& line, bool crLf = false) {
        std::string reply;
        if (!SendLine(line, crLf) || !ReadLine(&reply)) ADD_FAILURE() << "no reply to " << line;
        return reply;
    }

    // «*LOC», once the link has run it («*OPC?» is a common command, which
    // local mode answers). A connection just made is served only after the
    // link's pause and comes with remote mode: a lab touching the screen
    // before the link has taken its «*LOC» would find the screen taken.
    bool Local() { return SendLine("*LOC") && Query("*OPC?") == " "; }

    // «ERRor ?»: the code of the command before it, or -1.
    int Error() {
        const std::string reply = Query("ERRor ?");
        if (reply.rfind(":ERROR ", 0) != 0) return -1;
        return std::stoi(reply.substr(7));
    }

    // Sends what the connection takes within ms without ever reading;
    // returns the bytes sent.
    size_t SendWithoutReading(const std::string& bytes, int ms) {
        const auto deadline = Now() + std::chrono::milliseconds(ms);
        size_t sent = 0;
        while (sent < bytes.size() && Now() < deadline) {
            pollfd entry{fd_, POLLOUT, 0};
            if (poll(&entry, 1, 100) <= 0) continue;
            const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        return sent;
    }

    // Ends the sending side only, as a pipeline's end of input does; the
    // replies still arrive.
    bool CloseSending() { return shutdown(fd_, SHUT_WR) == 0; }

    // True when nothing arrives within ms.
    bool Silent(int ms) {
        const auto deadline = Now() + std::chrono::milliseconds(ms);
        while (received_.empty() && Receive(deadline)) {
        }
        return received_.empty();
    }

private:
    static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }

    bool Receive(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Now()).count();
        if (left <= 0 || ended_) return false;
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(left)) <= 0) return false;
        char buffer[65536];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ended_ = true;
            return false;
        }
        received_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    std::string received_;
    bool ended_ = false;
};
