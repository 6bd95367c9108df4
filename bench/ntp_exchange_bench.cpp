// Time synchronisation against chronyd on loopback (chronyd -x serves the
// host's own clock and leaves it alone). BM_NtpSync: one exchange that sets
// the clock, started an hour off each time; exchange_us is the median time
// of an exchange, residual_us the median of the instrument's clock minus
// the host's right after it (20 exchanges). BM_UdpRoundTrip: a bare 48-byte
// request and its answer to the same server, the
// floor that the exchange stands on.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/loopback_port.h"
#include "platform/os/os_clock.h"
#include "platform/os/os_ports.h"
#include "remote/ntp_sync.h"
#include "tests/support/chronyd_server.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kExchanges = 20;

double HostSeconds() { return static_cast<double>(OsGetHostTimeAsFileTime()) * 1e-7 - 11644473600.0; }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// chronyd for the whole run, on a free port.
class Server {
public:
    Server() : port_(FreeLoopbackPort()), chronyd_(port_) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address_.sin_port = htons(static_cast<uint16_t>(port_));
        for (int attempt = 0; attempt < 100 && !ready_; ++attempt) ready_ = RoundTrip(100);
    }
    ~Server() { close(fd_); }
    bool ready() const { return ready_; }
    int port() const { return port_; }
    // One request as the instrument sends it, and its answer.
    bool RoundTrip(int waitMs = 5000) {
        uint8_t request[kNtpPacketSize] = {0x1B};
        WriteNtpTimestamp(request, 40, HostSeconds());
        const ssize_t sent = sendto(fd_, request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&address_),
                                    sizeof address_);
        if (sent != static_cast<ssize_t>(sizeof request)) return false;
        pollfd ready{fd_, POLLIN, 0};
        uint8_t reply[64];
        return poll(&ready, 1, waitMs) > 0 && recv(fd_, reply, sizeof reply, 0) == 48;
    }

private:
    int port_;
    ChronydServer chronyd_;
    int fd_ = -1;
    sockaddr_in address_{};
    bool ready_ = false;
};

Server& TheServer() {
    static Server server;
    return server;
}

void SetClockAnHourOff() {
    OsDateTime off{};
    OsFileTimeToDateTime(OsGetHostTimeAsFileTime() + 3600ull * 10000000ull, &off);
    OsSetSystemTime(off);
}

void BM_NtpSync(benchmark::State& state) {
    Server& server = TheServer();
    if (!server.ready()) {
        state.SkipWithError("chronyd does not answer");
        return;
    }
    OsSetPortOffset(server.port() - kNtpPort);
    std::vector<double> exchanges;
    std::vector<double> residuals;
    for (auto _ : state) {
        state.PauseTiming();
        SetClockAnHourOff();
        state.ResumeTiming();
        const auto start = Clock::now();
        const int synced = SyncClockWithNtpServer("127.0.0.1", 0);
        const double took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        state.PauseTiming();
        if (synced != 1) {
            state.SkipWithError("an exchange failed");
            break;
        }
        residuals.push_back((GetSecondsSince1970() - HostSeconds()) * 1e6);
        exchanges.push_back(took);
        state.ResumeTiming();
    }
    state.counters["exchange_us"] = Median(exchanges);
    state.counters["residual_us"] = Median(residuals);
}
BENCHMARK(BM_NtpSync)->Iterations(kExchanges)->Unit(benchmark::kMicrosecond);

void BM_UdpRoundTrip(benchmark::State& state) {
    Server& server = TheServer();
    if (!server.ready()) {
        state.SkipWithError("chronyd does not answer");
        return;
    }
    std::vector<double> trips;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!server.RoundTrip()) {
            state.SkipWithError("no answer");
            break;
        }
        trips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    state.counters["round_trip_us"] = Median(trips);
}
BENCHMARK(BM_UdpRoundTrip)->Iterations(kExchanges)->Unit(benchmark::kMicrosecond);

}  // namespace
