// Any bytes as the datagram that comes back from a time server, against a
// request whose transmit time is the input's first eight bytes: a reply is
// taken only when it is well formed and answers that request, and what it
// gives always splits into a date and time that exist.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "remote/ntp_sync.h"

namespace {

void Require(bool condition) {
    if (!condition) abort();
}

void RequireSplitHolds(double seconds) {
    SplitTime split{};
    SplitSecondsSince1970(seconds, &split);
    Require(split.month >= 1 && split.month <= 12);
    Require(split.day >= 1 && split.day <= 31);
    Require(split.hours >= 0 && split.hours < 24);
    Require(split.minutes >= 0 && split.minutes < 60);
    Require(split.seconds >= 0.0 && split.seconds < 60.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    uint8_t request[kNtpPacketSize] = {0x1B};
    memcpy(request + 40, data, 8);
    const uint8_t* reply = data + 8;
    const size_t length = size - 8;
    const bool taken = NtpReplyAcceptable(reply, length, request);
    if (!taken) return 0;
    Require(length == kNtpPacketSize);
    Require((reply[0] >> 6) != 3);
    Require(((reply[0] >> 3) & 7) == 3 || ((reply[0] >> 3) & 7) == 4);
    Require((reply[0] & 7) == 4);
    Require(reply[1] >= 1 && reply[1] <= 15);
    Require(memcmp(reply + 24, request + 40, 8) == 0);
    const double t1 = ReadNtpTimestamp(reply, 24);
    const double t2 = ReadNtpTimestamp(reply, 32);
    const double t3 = ReadNtpTimestamp(reply, 40);
    static const uint8_t kZero[8] = {};
    Require(memcmp(reply + 40, kZero, 8) != 0);
    const double offset = NtpOffsetOf(t1, t2, t3, t1);
    Require(std::isfinite(offset));
    for (double seconds : {t1, t2, t3, t1 + offset}) RequireSplitHolds(seconds);
    return 0;
}
