/*
 * Checks the clock synchronisation from its smallest steps up to the running thread: timestamps,
 * offset, calendar split, reply check and settings come first, then whole exchanges over UDP on
 * loopback. GoodReply builds the base reply both for the acceptance table, which alters it case by
 * case, and for LoopbackServer, which fills in its own times. The server picks a free port and
 * steers the client to it through the port offset, so it has to be constructed before a
 * synchronisation starts. Settings, thread handle and quit flag are globals shared by the tests,
 * and an exchange moves the clock that GetSecondsSince1970 reads, so NtpExchange sets it back to
 * the host's time after each test.
 */
#include "remote/ntp_sync.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "core/instrument_locks.h"
#include "platform/os/os_clock.h"
#include "platform/os/os_ports.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "remote/ntp_sync_test_hooks.h"
#include "remote/remote_services.h"
#include "support/temp_root.h"

namespace {


// NTP counts from 1900, so 1700000000 + 2208988800 = 3908988800, stored high byte first. The
// fraction 0.5 is half of 2^32, hence 0x80 in its top byte. Byte 47 is left out because it varies
// from call to call.
TEST(NtpTimestamps, TheRequestTimeAndItsFraction) {
    uint8_t buffer[48] = {};
    ASSERT_TRUE(WriteNtpTimestamp(buffer, 40, 1700000000.5));
    const uint32_t seconds = 3908988800u;
    EXPECT_EQ(buffer[40], seconds >> 24);
    EXPECT_EQ(buffer[41], (seconds >> 16) & 0xFF);
    EXPECT_EQ(buffer[42], (seconds >> 8) & 0xFF);
    EXPECT_EQ(buffer[43], seconds & 0xFF);
    EXPECT_EQ(buffer[44], 0x80);
    EXPECT_EQ(buffer[45], 0x00);
    EXPECT_EQ(buffer[46], 0x00);
    EXPECT_NEAR(ReadNtpTimestamp(buffer, 40), 1700000000.5, 1e-6);
}

// A random byte may repeat by chance, so one equal pair proves nothing; up to 64 further stamps of
// the same time are tried until one differs.
TEST(NtpTimestamps, TheLastByteIsNotTheSameEveryTime) {
    uint8_t first[8] = {};
    bool differs = false;
    ASSERT_TRUE(WriteNtpTimestamp(first, 0, 1.0));
    for (int i = 0; i < 64 && !differs; ++i) {
        uint8_t next[8] = {};
        ASSERT_TRUE(WriteNtpTimestamp(next, 0, 1.0));
        differs = next[7] != first[7];
    }
    EXPECT_TRUE(differs);
}

TEST(NtpTimestamps, ReadBack) {
    struct Case {
        uint8_t bytes[8];
        double seconds;
    };
    // 0x83AA7E80 is 2208988800, the seconds from 1900 to 1970, and so reads as 0. In the
    // fraction's top byte 0x40 stands for 0.25 and 0xC0 for 0.75.
    const Case cases[] = {
        {{0x83, 0xAA, 0x7E, 0x80, 0, 0, 0, 0}, 0.0},
        {{0x83, 0xAA, 0x7E, 0x81, 0x40, 0, 0, 0}, 1.25},
        {{0xE8, 0xFE, 0x6F, 0x80, 0xC0, 0, 0, 0}, 1700000000.75},
    };
    for (const Case& c : cases) EXPECT_NEAR(ReadNtpTimestamp(c.bytes, 0), c.seconds, 1e-9);
}

// The arguments are request sent, request received, reply sent and reply received. The offset is
// the mean of the two differences: ((100.5 - 100.0) + (100.6 - 100.2)) / 2 = 0.45.
TEST(NtpOffset, TheFourTimestamps) {
    EXPECT_NEAR(NtpOffsetOf(100.0, 100.5, 100.6, 100.2), 0.45, 1e-12);
    EXPECT_NEAR(NtpOffsetOf(100.0, 3700.0, 3700.0, 100.0), 3600.0, 1e-12);
    EXPECT_NEAR(NtpOffsetOf(100.0, 99.0, 99.0, 100.2), -1.1, 1e-12);
}

TEST(NtpSplit, DatesAndTimesOfDay) {
    struct Case {
        double seconds;
        int64_t year;
        int month, day, hours, minutes;
        double secondsOfMinute;
    };
    // The last case needs rounding towards the earlier day: -1.0 is the final second of 1969, not
    // a negative time on 1 January 1970. The third is the leap day of a century year divisible by
    // 400.
    const Case cases[] = {
        {0.0, 1970, 1, 1, 0, 0, 0.0},
        {1700000000.5, 2023, 11, 14, 22, 13, 20.5},
        {951782400.0, 2000, 2, 29, 0, 0, 0.0},
        {4102444799.25, 2099, 12, 31, 23, 59, 59.25},
        {-1.0, 1969, 12, 31, 23, 59, 59.0},
    };
    for (const Case& c : cases) {
        SplitTime split{};
        SplitSecondsSince1970(c.seconds, &split);
        EXPECT_EQ(split.year, c.year) << c.seconds;
        EXPECT_EQ(split.month, c.month) << c.seconds;
        EXPECT_EQ(split.day, c.day) << c.seconds;
        EXPECT_EQ(split.hours, c.hours) << c.seconds;
        EXPECT_EQ(split.minutes, c.minutes) << c.seconds;
        EXPECT_NEAR(split.seconds, c.secondsOfMinute, 1e-6) << c.seconds;
    }
    // Every day of two centuries agrees with the platform's calendar.
    for (int64_t day = 0; day < 2 * 36525; ++day) {
        SplitTime split{};
        // Noon keeps the value well away from both day boundaries. The range also passes 2100, a
        // century year without a leap day.
        SplitSecondsSince1970(static_cast<double>(day) * 86400 + 43200, &split);
        int64_t year = 0;
        int month = 0, dayOfMonth = 0, dayOfWeek = 0;
        OsCivilFromDays(day, &year, &month, &dayOfMonth, &dayOfWeek);
        // Packs the date into one number, such as 20231114, so that a single comparison covers
        // year, month and day.
        ASSERT_EQ(split.year * 10000 + split.month * 100 + split.day, year * 10000 + month * 100 + dayOfMonth) << day;
    }
}

// A reply as a well-behaved server sends it to `request`.
void GoodReply(const uint8_t* request, uint8_t* reply) {
    memset(reply, 0, 48);
    reply[0] = 0x24;  // no leap, version 4, server
    reply[1] = 2;
    // A server returns the request's transmit time (bytes 40 to 47) as the originate time (bytes
    // 24 to 31). The client recognises the answer to its own request by it.
    memcpy(reply + 24, request + 40, 8);
    reply[32] = reply[40] = 0xE9;
    reply[47] = 1;
}

// Each case changes one property of a good reply, so a refusal can be traced to that property. The
// first byte packs leap indicator (2 bits), version (3) and mode (3): 0x24 is 0, 4, 4, while 0xE4
// is 3, 4, 4. The change to byte 31 shows that the originate time is compared down to its random
// last byte.
TEST(NtpReply, OnlyAWellFormedAnswerToTheRequestIsTaken) {
    uint8_t request[48] = {0x1B};
    ASSERT_TRUE(WriteNtpTimestamp(request, 40, 1800000000.25));
    struct Case {
        const char* what;
        void (*change)(uint8_t* reply);
        size_t length;
        bool taken;
    };
    const Case cases[] = {
        {"as sent", [](uint8_t*) {}, 48, true},
        {"version 3", [](uint8_t* r) { r[0] = 0x1C; }, 48, true},
        {"leap second announced", [](uint8_t* r) { r[0] = 0x64; }, 48, true},
        {"stratum 15", [](uint8_t* r) { r[1] = 15; }, 48, true},
        {"47 bytes", [](uint8_t*) {}, 47, false},
        {"68 bytes", [](uint8_t*) {}, 68, false},
        {"empty", [](uint8_t*) {}, 0, false},
        {"leap indicator 3", [](uint8_t* r) { r[0] = 0xE4; }, 48, false},
        {"version 2", [](uint8_t* r) { r[0] = 0x14; }, 48, false},
        {"version 5", [](uint8_t* r) { r[0] = 0x2C; }, 48, false},
        {"mode 3 (a client)", [](uint8_t* r) { r[0] = 0x23; }, 48, false},
        {"mode 5 (broadcast)", [](uint8_t* r) { r[0] = 0x25; }, 48, false},
        {"stratum 0 (kiss of death)", [](uint8_t* r) { r[1] = 0; }, 48, false},
        {"stratum 16", [](uint8_t* r) { r[1] = 16; }, 48, false},
        {"originate off in its random byte", [](uint8_t* r) { r[31] ^= 1; }, 48, false},
        {"originate off in its seconds", [](uint8_t* r) { r[24] ^= 0x80; }, 48, false},
        {"transmit zero", [](uint8_t* r) { memset(r + 40, 0, 8); }, 48, false},
    };
    for (const Case& c : cases) {
        uint8_t reply[68];
        GoodReply(request, reply);
        c.change(reply);
        EXPECT_EQ(NtpReplyAcceptable(reply, c.length, request), c.taken) << c.what;
    }
}

// Fields are read in order, separated by any run of white space, and reading stops at the first
// one that fails; fields already read are kept. So "1 ntp1 x" sets flag and name but leaves the
// hours at 7. A number beyond 32 bits fails like a letter does, and a flag of 2 reads as disabled.
TEST(NtpSettingsText, ReadAsTheFormattedInputReadsIt) {
    struct Case {
        const char* text;
        uint8_t enabled;
        const char* server;
        int32_t hours;
    };
    const std::string longName(60, 'n');
    const Case cases[] = {
        {"1\nntp1\n-5", 1, "ntp1", -5},
        {"0\r\n192.168.1.10\r\n2\r\n", 0, "192.168.1.10", 2},
        {"  1\t\tpool.example\n\n+3 trailing", 1, "pool.example", 3},
        {"", 9, "old", 7},
        {"x 1 2", 9, "old", 7},
        {"1", 1, "old", 7},
        {"1 ntp1", 1, "ntp1", 7},
        {"1 ntp1 x", 1, "ntp1", 7},
        {"1 ntp1 2147483648", 1, "ntp1", 7},
        {"1 ntp1 -2147483648", 1, "ntp1", -2147483647 - 1},
        {"99999999999 ntp1 2", 9, "old", 7},
        {"2 ntp1 1", 0, "ntp1", 1},
    };
    for (const Case& c : cases) {
        // The values 9, "old" and 7 differ from what the texts would set, which makes an untouched
        // field visible.
        NtpSettings settings{9, "old", 7};
        ParseNtpSettings(c.text, strlen(c.text), &settings);
        EXPECT_EQ(settings.enabled, c.enabled) << c.text;
        EXPECT_STREQ(settings.serverName, c.server) << c.text;
        EXPECT_EQ(settings.hourOffset, c.hours) << c.text;
    }
    // The 11 characters beyond the cut have to be skipped as well; left in the input, they would
    // be taken for the hour offset and the 4 would be lost.
    const std::string text = "1 " + longName + " 4";
    NtpSettings settings{};
    ParseNtpSettings(text.data(), text.size(), &settings);
    EXPECT_EQ(std::string(settings.serverName), longName.substr(0, 49)) << "cut to 49";
    EXPECT_EQ(settings.hourOffset, 4);
}

class NtpFiles : public ::testing::Test {
protected:
    TempRoot root_;
};

// The globals are cleared between saving and loading, so the values checked at the end come from
// the file. Writing 5 as 1 matters because the parser takes a flag such as 2 for disabled.
TEST_F(NtpFiles, SavedAndLoaded) {
    gNtpEnabled = 5;
    strcpy(gNtpServerName, "ntp1");
    gNtpHourOffset = -5;
    ASSERT_EQ(SaveNtpSettings(), 1);
    EXPECT_EQ(root_.Read("FlashDisk/ntp.txt"), "1\nntp1\n-5") << "any non-zero enabled is written as 1";
    gNtpEnabled = 0;
    gNtpServerName[0] = '\0';
    gNtpHourOffset = 0;
    ASSERT_EQ(LoadNtpSettings(), 1);
    EXPECT_EQ(gNtpEnabled, 1);
    EXPECT_STREQ(gNtpServerName, "ntp1");
    EXPECT_EQ(gNtpHourOffset, -5);
}

// The return value 0 tells a missing file from a loaded one. Only the flag changes, so the server
// name and hours in memory survive.
TEST_F(NtpFiles, AMissingFileDisablesAndKeepsTheRest) {
    gNtpEnabled = 1;
    strcpy(gNtpServerName, "ntp1");
    gNtpHourOffset = 3;
    EXPECT_EQ(LoadNtpSettings(), 0);
    EXPECT_EQ(gNtpEnabled, 0);
    EXPECT_STREQ(gNtpServerName, "ntp1");
    EXPECT_EQ(gNtpHourOffset, 3);
}

// The text ends after the flag: it is taken over, yet without a server name no thread is started.
TEST_F(NtpFiles, NoServerNoThread) {
    root_.Write("FlashDisk/ntp.txt", "1\n");
    InitNtpSync();
    EXPECT_EQ(gNtpEnabled, 1);
    EXPECT_EQ(gNtpThread, nullptr);
}

// A server on loopback that answers every request with T2 = T3 = its own
// clock plus shiftSeconds, and counts them.
class LoopbackServer {
public:
    explicit LoopbackServer(double shiftSeconds) : shift_(shiftSeconds) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        // Port 0 in the bind lets the system choose a free port, which getsockname reports. The
        // offset is the distance from kNtpPort to it, so a client using the standard port ends up
        // here. It is set before any test can send a request.
        OsSetPortOffset(ntohs(address.sin_port) - kNtpPort);
        thread_ = std::thread([this] { Serve(); });
    }
    // Serve notices the flag after at most one 20 ms wait. The join comes before the close so that
    // the thread cannot use a descriptor that is already closed.
    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    int requests() const { return requests_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd ready{fd_, POLLIN, 0};
            // The short timeout brings the loop back to stop_ even when no request arrives.
            if (poll(&ready, 1, 20) <= 0) continue;
            uint8_t request[48];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            if (recvfrom(fd_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &length) != 48) continue;
            uint8_t reply[48];
            GoodReply(request, reply);
            // Replaces the fixed times from GoodReply. The clock read here is the one a
            // synchronisation sets, so after a successful exchange the next reply adds the shift
            // on top of the time already moved.
            WriteNtpTimestamp(reply, 32, GetSecondsSince1970() + shift_);
            memcpy(reply + 40, reply + 32, 8);
            sendto(fd_, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), length);
            ++requests_;
        }
    }
    double shift_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

class NtpExchange : public ::testing::Test {
protected:
    // Takes the time from the host, which the tests do not move, so a shifted clock does not reach
    // the next test.
    void TearDown() override {
        OsDateTime host{};
        OsFileTimeToDateTime(OsGetHostTimeAsFileTime(), &host);
        OsSetSystemTime(host);
    }
    // File time counts 100 ns steps from 1601, so 1e-7 turns it into seconds, and 11644473600 is
    // the number of seconds from 1601 to 1970.
    static double ClockAhead() { return GetSecondsSince1970() - OsGetHostTimeAsFileTime() * 1e-7 + 11644473600.0; }
};

TEST_F(NtpExchange, TheClockBecomesTheServersPlusTheHourOffset) {
    LoopbackServer server(3600.0);
    struct Case {
        const char* name;
        int32_t hours;
        double ahead;
    };
    // The hours are added to the server's time: 2 hours give 3600 + 7200 = 10800 s ahead, and -1
    // hour cancels the server's shift.
    const Case cases[] = {{"127.0.0.1", 0, 3600.0}, {"localhost", 2, 3600.0 + 7200.0}, {"127.0.0.1", -1, 0.0}};
    for (const Case& c : cases) {
        // Without this reset the second case would start 3600 s ahead and end at 14400 instead of
        // 10800, since the server's replies follow the same clock.
        TearDown();
        ASSERT_EQ(SyncClockWithNtpServer(c.name, c.hours), 1) << c.name;
        EXPECT_NEAR(ClockAhead(), c.ahead, 1.0) << c.name << " " << c.hours;
    }
}

TEST_F(NtpExchange, AResultBeyondTheClockRecordIsRefused) {
    LoopbackServer server(0.0);
    // The last value is about a hundred years in hours. For the extremes the product with 3600
    // does not fit in 32 bits, and a wrapped result could pass for a plausible time.
    for (int32_t hours : {INT32_MAX, INT32_MIN, 24 * 366 * 100}) {
        EXPECT_EQ(SyncClockWithNtpServer("127.0.0.1", hours), 0) << hours;
        EXPECT_NEAR(ClockAhead(), 0.0, 1.0) << hours;
    }
}

TEST_F(NtpExchange, NoServerNoChange) {
    // A working server is running, so a failure comes from the name alone. If the 5 hours were
    // applied regardless, the clock would be 18000 s off.
    LoopbackServer server(0.0);
    for (const char* name : {"", "1.2.3", "no-such-host.invalid", "256.1.1.1"}) {
        EXPECT_EQ(SyncClockWithNtpServer(name, 5), 0) << name;
        EXPECT_NEAR(ClockAhead(), 0.0, 1.0) << name;
    }
}

TEST_F(NtpExchange, PausesDoNotNest) {
    LoopbackServer server(0.0);
    SetNtpPeriodForTest(10);
    gNtpEnabled = 1;
    strcpy(gNtpServerName, "127.0.0.1");
    StartNtpSyncThread();
    // Waits for at most 1000 sleeps of 10 and then reports whether the count was reached, so a
    // thread that never sends fails the test instead of hanging it.
    auto waitFor = [&](int count) {
        for (int i = 0; i < 1000 && server.requests() < count; ++i) OsSleep(10);
        return server.requests() >= count;
    };
    ASSERT_TRUE(waitFor(2)) << "the thread synchronises at once and then periodically";
    StopNtpSyncThread();
    StopNtpSyncThread();
    EXPECT_TRUE(NtpPausedForTest());
    StartNtpSyncThread();
    EXPECT_FALSE(NtpPausedForTest()) << "one start resumes after two pauses";
    // Counted from the resume, so the requests sent before the pause do not satisfy the wait.
    const int resumedAt = server.requests();
    EXPECT_TRUE(waitFor(resumedAt + 2));
    gQuitFlag = 1;
    EXPECT_TRUE(OsJoinThread(gNtpThread, 10000, nullptr)) << "the thread ends with the instrument";
    // The next test of this process starts without the thread, as a fresh
    // instrument does.
    OsCloseThread(gNtpThread);
    // A null handle means that no thread is running, as NoServerNoThread expects. The quit flag is
    // cleared only after the join; earlier, the thread could miss it and go on running.
    gNtpThread = nullptr;
    gQuitFlag = 0;
}

}  // namespace
