// The clock as a lab sees it: the battery clock chip set through the board,
// the instrument's clock in `status` and in the HTTP Date line, and time
// synchronisation against a server on loopback, forged replies included.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/system/instrument_harness.h"
#include "tests/system/loopback_client.h"
#include "tests/support/chronyd_server.h"

namespace {

// Runs the instrument as a separate process and measures how far its clock stands from the host's.
// The files a test places under the root, board.json, rtc.txt and FlashDisk/ntp.txt, set the chip
// and the time server, so they go in before the start that is to see them. ClockAhead gives the
// difference that the tests compare with zero, an hour or a year. For synchronisation, a Responder
// thread or chronyd must hold the instrument's NTP port before the start; PutTimestamp and
// GetTimestamp convert between host time and packet bytes.
constexpr int kNtpPort = 123;
constexpr int kHttpPort = 8080;
// 31,536,000 s, the same span as the 31536000000 ms written to rtc.txt in the absent chip test.
constexpr double kYear = 365 * 86400.0;
constexpr double kNtpEpoch = 2208988800.0;

double HostNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// "YYYY-MM-DD HH:MM:SS" of seconds since 1970.
std::string ChipText(double seconds) {
    const time_t whole = static_cast<time_t>(seconds);
    tm parts{};
    gmtime_r(&whole, &parts);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// Seconds since 1970 of "YYYY-MM-DD?HH:MM:SS.mmm" (any separator in the
// middle), or NaN.
double ParseTime(const std::string& text) {
    tm parts{};
    int milliseconds = 0;
    // %*c skips the separator without counting it, so a full text gives 7 fields with either 'T'
    // or a space. The last field is taken as whole milliseconds and needs its three digits: ".5"
    // would give 5 ms, not 500.
    if (sscanf(text.c_str(), "%d-%d-%d%*c%d:%d:%d.%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday, &parts.tm_hour,
               &parts.tm_min, &parts.tm_sec, &milliseconds) != 7) {
        return NAN;
    }
    // tm counts years from 1900 and months from 0, so 2031-05 becomes 131 and 4. timegm reads the
    // parts as UTC, whatever the host's time zone.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return static_cast<double>(timegm(&parts)) + milliseconds / 1000.0;
}

// The instrument's clock minus the host's, read from `status`.
double ClockAhead(InstrumentProcess& instrument) {
    // The host's clock is read on both sides of the request and the middle taken, so a slow answer
    // shifts the result by half its duration at most. An unreadable clock text gives NaN, which
    // fails EXPECT_NEAR.
    const double before = HostNow();
    const double clock = ParseTime(instrument.Status()["clock"]);
    return clock - (before + HostNow()) / 2;
}

// Returns the value of the Date line, or "" when connecting, sending or finding the line fails.
// ParseTime turns "" into NaN, so such a failure shows in the caller's EXPECT_NEAR.
std::string HttpDate(InstrumentProcess& instrument) {
    struct Reader : LoopbackClient {
        using LoopbackClient::LoopbackClient;
        // The head of the answer: a busy instrument may take seconds over it.
        std::string All() {
            std::string all;
            char buffer[4096];
            pollfd entry{fd_, POLLIN, 0};
            // The wait limit applies to each piece received, not to the whole head.
            while (all.find("\r\n\r\n") == std::string::npos && poll(&entry, 1, InstrumentProcess::kWaitMs) > 0) {
                const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                all.append(buffer, static_cast<size_t>(n));
            }
            return all;
        }
    } reader(instrument.Port(kHttpPort));
    if (!reader.connected() || !reader.Send("GET /values HTTP/1.1\r\nHost: x\r\n\r\n")) return "";
    const std::string head = reader.All();
    const size_t at = head.find("\r\nDate: ");
    if (at == std::string::npos) return "";
    return head.substr(at + 8, head.find("\r\n", at + 8) - at - 8);
}

std::string Json(const std::string& key, const std::string& value) { return "{\"" + key + "\": \"" + value + "\"}"; }

TEST(ClockSystem, AChipAYearAheadSetsTheClockAtEveryStart) {
    InstrumentProcess instrument;
    const double chip = HostNow() + kYear;
    instrument.PlaceFile("board.json", Json("rtc", ChipText(chip)));
    for (int start = 0; start < 2; ++start) {
        ASSERT_TRUE(instrument.StartAndWaitReady());
        EXPECT_NEAR(ClockAhead(instrument), kYear, 3.0) << "start " << start;
        const double date = ParseTime(HttpDate(instrument));
        EXPECT_NEAR(date - HostNow(), kYear, 3.0) << "start " << start;
        const std::string answer = instrument.Command("rtc");
        EXPECT_EQ(answer.substr(0, 11), "ok rtc " + ChipText(chip).substr(0, 4)) << answer;
        EXPECT_EQ(instrument.Stop(), 0);
    }
}

TEST(ClockSystem, TheChipSetFromTheBoardIsReadAtTheNextStart) {
    InstrumentProcess instrument;
    ASSERT_TRUE(instrument.StartAndWaitReady());
    EXPECT_NEAR(ClockAhead(instrument), 0.0, 3.0) << "a fresh chip holds host UTC";
    // Set 9 s into the minute, the chip leaves 51 s for the stop and restart before the minute
    // compared below changes.
    const std::string set = instrument.Command("rtc set 2031-05-06 07:08:09");
    EXPECT_EQ(set.substr(0, 23), "ok rtc 2031-05-06 07:08") << set;
    EXPECT_NEAR(ClockAhead(instrument), 0.0, 3.0) << "the chip is read only at start";
    EXPECT_EQ(instrument.Stop(), 0);
    ASSERT_TRUE(instrument.StartAndWaitReady());
    EXPECT_EQ(instrument.Status()["clock"].substr(0, 16), "2031-05-06T07:08");
    EXPECT_EQ(instrument.Stop(), 0);
}

TEST(ClockSystem, AnAbsentChipLeavesHostUtc) {
    InstrumentProcess instrument;
    instrument.PlaceFile("board.json", Json("rtc", "absent"));
    // The offset is 365 days in milliseconds. With the chip absent the instrument must not take it
    // over, while the board's `rtc` command still answers with the time a year on.
    instrument.PlaceFile("rtc.txt", "offset_ms 31536000000\ncontrol 0\nstatus 0\n");
    ASSERT_TRUE(instrument.StartAndWaitReady());
    EXPECT_NEAR(ClockAhead(instrument), 0.0, 3.0);
    EXPECT_EQ(instrument.Command("rtc").substr(0, 11), "ok rtc " + ChipText(HostNow() + kYear).substr(0, 4));
    EXPECT_NE(instrument.Log().find("clock chip: no answer"), std::string::npos) << instrument.Log();
    EXPECT_EQ(instrument.Stop(), 0);
}

// A time server of the test's own on the instrument's NTP port (plus the
// offset): it answers the first request with whatever `answer` makes of
// it, then keeps the request for the test.
class Responder {
public:
    using Answer = std::function<std::string(const std::string& request)>;
    Responder(int port, Answer answer, bool fromOtherPort = false)
        : answer_(std::move(answer)), fromOtherPort_(fromOtherPort) {
        // Both sockets are bound before the thread starts, so an early request waits in the
        // socket's queue. If the port is taken, fd_ is -1, which poll ignores, and Serve merely
        // times out; hence the test checks bound() first.
        fd_ = Bind(port);
        other_ = Bind(0);
        thread_ = std::thread([this] { Serve(); });
    }
    ~Responder() {
        // The thread uses both sockets, so it has to end before they are closed. With no request
        // this waits out the whole poll in Serve.
        if (thread_.joinable()) thread_.join();
        close(fd_);
        close(other_);
    }
    bool bound() const { return fd_ >= 0; }
    // The request, once one came (waits for it).
    std::string Request() {
        // The join makes request_ readable without a lock, as the thread has finished writing it.
        // An empty string means that no request came in time.
        if (thread_.joinable()) thread_.join();
        return request_;
    }

private:
    // Port 0 lets the system pick a free port, which gives other_ a source port the instrument
    // never asked.
    static int Bind(int port) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    void Serve() {
        // The instrument asks once started: its start's own deadline and
        // the one wait after it.
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, 2 * InstrumentProcess::kWaitMs) <= 0) return;
        char bytes[512];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(fd_, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) return;
        request_.assign(bytes, static_cast<size_t>(n));
        const std::string reply = answer_(request_);
        sendto(fromOtherPort_ ? other_ : fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
               length);
    }
    Answer answer_;
    bool fromOtherPort_;
    int fd_ = -1;
    int other_ = -1;
    std::string request_;
    std::thread thread_;
};

// Writes 8 bytes, highest first: 32 bits of seconds since 1900, then 32 bits of fraction in units
// of 2^-32 s. Half a second after 1970 gives 2208988800 and 2147483648, bytes 83 AA 7E 80 80 00 00
// 00. The packet must already reach to at + 8.
void PutTimestamp(std::string* packet, size_t at, double seconds) {
    const double whole = std::floor(seconds);
    const uint64_t value = static_cast<uint64_t>(whole + kNtpEpoch) << 32 |
                           static_cast<uint64_t>((seconds - whole) * 4294967296.0);
    for (int i = 0; i < 8; ++i) (*packet)[at + i] = static_cast<char>(value >> (56 - 8 * i));
}

double GetTimestamp(const std::string& packet, size_t at) {
    uint64_t value = 0;
    // Without the uint8_t cast a byte of 0x80 or more could be sign-extended and overwrite the
    // bits above it.
    for (int i = 0; i < 8; ++i) value = value << 8 | static_cast<uint8_t>(packet[at + i]);
    return static_cast<double>(value >> 32) - kNtpEpoch + static_cast<double>(value & 0xFFFFFFFFu) / 4294967296.0;
}

// A server's reply an hour ahead of the host: T2 = T3 = now + 3,600 s.
std::string HourAhead(const std::string& request) {
    std::string reply(48, '\0');
    reply[0] = 0x24;  // version 4, server
    reply[1] = 2;
    // The request's transmit time, bytes 40 to 47, returns as the originate time in bytes 24 to
    // 31, by which a client ties a reply to its request.
    if (request.size() >= 48) reply.replace(24, 8, request, 40, 8);
    PutTimestamp(&reply, 32, HostNow() + 3600.0);
    PutTimestamp(&reply, 40, HostNow() + 3600.0);
    return reply;
}

// One variant of HourAhead's reply: `change` edits the finished packet in place, and `ahead` is
// 3,600 if the reply is to be taken, 0 if refused.
struct ReplyCase {
    const char* name;
    std::function<void(std::string*)> change;
    bool fromOtherPort;
    double ahead;  // the instrument's clock afterwards, seconds ahead of the host
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ClockNtpReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ClockNtpReply, OnlyAnHonestReplyMovesTheClock) {
    const ReplyCase& c = GetParam();
    InstrumentProcess instrument;
    instrument.PlaceFile("FlashDisk/ntp.txt", "1\n127.0.0.1\n0\n");
    Responder responder(
        instrument.Port(kNtpPort),
        [&c](const std::string& request) {
            std::string reply = HourAhead(request);
            c.change(&reply);
            return reply;
        },
        c.fromOtherPort);
    ASSERT_TRUE(responder.bound());
    ASSERT_TRUE(instrument.StartAndWaitReady());
    const std::string request = responder.Request();
    ASSERT_EQ(request.size(), 48u);
    EXPECT_EQ(static_cast<uint8_t>(request[0]), 0x1B) << "no leap indicator, version 3, client";
    EXPECT_EQ(request.substr(1, 39), std::string(39, '\0'));
    EXPECT_NEAR(GetTimestamp(request, 40), HostNow(), 5.0) << "the request's transmit time";
    // The instrument takes or refuses the reply as soon as it has it: its
    // clock is watched for two seconds.
    double ahead = ClockAhead(instrument);
    for (InstrumentProcess::Deadline until; until.Pending();) {
        // An expected hour ends the loop as soon as the clock is near it. With 0 expected, being
        // near proves nothing yet, so the watch runs to the deadline and breaks off early only
        // when the clock has moved away, which then fails the check below.
        const bool near = std::fabs(ahead - c.ahead) <= 2.0;
        if (near == (c.ahead != 0.0)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ahead = ClockAhead(instrument);
    }
    EXPECT_NEAR(ahead, c.ahead, 2.0) << c.name;
    EXPECT_EQ(instrument.Stop(), 0);
}

// Apart from the honest one, each case alters one thing. 0x23 keeps version 4 but carries the
// client's mode 3, 0xE4 sets both leap bits, and the wrong originate differs by the lowest bit of
// byte 31, just 2^-32 s, so a near match must be refused too.
INSTANTIATE_TEST_SUITE_P(
    Replies, ClockNtpReply,
    ::testing::Values(
        ReplyCase{"honest", [](std::string*) {}, false, 3600.0},
        ReplyCase{"47 bytes", [](std::string* r) { r->resize(47); }, false, 0.0},
        ReplyCase{"68 bytes", [](std::string* r) { r->resize(68, '\0'); }, false, 0.0},
        ReplyCase{"mode 3", [](std::string* r) { (*r)[0] = 0x23; }, false, 0.0},
        ReplyCase{"stratum 0", [](std::string* r) { (*r)[1] = 0; }, false, 0.0},
        ReplyCase{"stratum 16", [](std::string* r) { (*r)[1] = 16; }, false, 0.0},
        ReplyCase{"leap 3", [](std::string* r) { (*r)[0] = static_cast<char>(0xE4); }, false, 0.0},
        ReplyCase{"wrong originate", [](std::string* r) { (*r)[31] = static_cast<char>((*r)[31] ^ 1); }, false, 0.0},
        ReplyCase{"zero transmit", [](std::string* r) { r->replace(40, 8, std::string(8, '\0')); }, false, 0.0},
        ReplyCase{"other source port", [](std::string*) {}, true, 0.0}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) {
        std::string name;
        // Test names may hold letters, digits and underscores, so "47 bytes" becomes "47_bytes".
        // No two cases may end up with the same name.
        for (const char* c = info.param.name; *c; ++c) name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// True once something answers an SNTP request on the port.
bool Answers(int port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool answered = false;
    // At most 100 tries of 100 ms, about 10 s. Each try sends afresh, since a request sent before
    // the server has bound its port is lost.
    for (int attempt = 0; attempt < 100 && !answered; ++attempt) {
        std::string request(48, '\0');
        request[0] = 0x1B;
        PutTimestamp(&request, 40, HostNow());
        sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
        pollfd ready{fd, POLLIN, 0};
        char reply[64];
        answered = poll(&ready, 1, 100) > 0 && recv(fd, reply, sizeof reply, 0) == 48;
    }
    close(fd);
    return answered;
}

TEST(ClockSystem, ChronydBringsAClockAYearOffToTheHostsAndTheChipKeepsItsOwn) {
    InstrumentProcess instrument;
    const int port = instrument.Port(kNtpPort);
    ChronydServer chronyd(port);
    ASSERT_TRUE(Answers(port)) << chronyd.Log();
    instrument.PlaceFile("board.json", Json("rtc", ChipText(HostNow() - kYear)));
    instrument.PlaceFile("FlashDisk/ntp.txt", "1\n127.0.0.1\n0\n");
    ASSERT_TRUE(instrument.StartAndWaitReady());
    double ahead = ClockAhead(instrument);
    for (InstrumentProcess::Deadline until; until.Pending() && std::fabs(ahead) > 1.0;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ahead = ClockAhead(instrument);
    }
    EXPECT_NEAR(ahead, 0.0, 1.0) << instrument.Log();
    EXPECT_EQ(instrument.Stop(), 0);
    // ntp.txt is still in place, so a server left running could correct the clock again after the
    // second start and hide what the chip holds.
    chronyd.Stop();
    ASSERT_TRUE(instrument.StartAndWaitReady());
    EXPECT_NEAR(ClockAhead(instrument), -kYear, 3.0) << "the chip was not written";
    EXPECT_EQ(instrument.Stop(), 0);
}

}  // namespace
