// Time synchronisation: one SNTP exchange over UDP sets the system clock to
// the server's time plus a whole number of hours, at start and every 300 s
// while it is enabled. The chip is not written. The settings live in
// "\flashdisk\ntp.txt".
//
// InitNtpSync is declared with the services in remote_services.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os/os_shared_word.h"

struct OsThread;

// The server's port; the request goes to it plus the port offset.
constexpr int kNtpPort = 123;
constexpr size_t kNtpPacketSize = 48;
constexpr size_t kNtpServerNameSize = 50;
constexpr uint32_t kNtpReceiveTimeoutMs = 5000;
constexpr uint32_t kNtpPeriodMs = 300000;
constexpr int kNtpThreadPriority = 253;

// The settings, guarded by gDataMutex as the other user settings.
extern SharedWord<uint8_t> gNtpEnabled;
extern char gNtpServerName[kNtpServerNameSize];
extern SharedWord<int32_t> gNtpHourOffset;
extern OsThread* gNtpThread;

struct NtpSettings {
    uint8_t enabled;
    char serverName[kNtpServerNameSize];
    int32_t hourOffset;
};

// The text of ntp.txt read as "%d %S %d" reads it: any white space between
// the fields, the name up to the next white space and cut to 49 characters.
// Reading stops at the first field that is not there or does not read
// (a number out of range included): that field and the ones after it keep
// their values in *settings. An enabled field other than 1 is 0.
void ParseNtpSettings(const char* text, size_t length, NtpSettings* settings);
// 1 when the file was read, else 0 and gNtpEnabled is 0.
int LoadNtpSettings();
// 1, or 0 when the file cannot be written.
int SaveNtpSettings();
void StartNtpSyncThread();
// Pauses the periodic thread between two exchanges (an exchange under way
// ends, and its correction is dropped). Pauses do not nest: one start
// resumes it.
void StopNtpSyncThread();
void StartNtpSyncOnce();

// 1 when the exchange succeeded (whether or not the clock could be set),
// 0 when it failed or its result lies beyond what the clock record holds
// (years 2000 to 2099); the clock is then unchanged.
int SyncClockWithNtpServer(const char* server, int32_t hourOffset);
// 1 and the offset in seconds when an acceptable reply came, else 0.
int QueryNtpServerOffset(const char* server, double* offset);

// A reply is taken only when it is exactly one 48-byte datagram with leap
// indicator not 3 (clock not synchronised), version 3 or 4, mode 4
// (server), stratum 1 to 15, an originate timestamp equal byte for byte to
// the transmit timestamp of the request, and a transmit timestamp not zero.
bool NtpReplyAcceptable(const uint8_t* reply, size_t length, const uint8_t* request);
double NtpOffsetOf(double t1, double t2, double t3, double t4);

double GetSecondsSince1970();
struct SplitTime {
    int64_t year;
    int month;  // 1..12
    int day;
    int hours;
    int minutes;
    double seconds;  // with the fraction
};
void SplitSecondsSince1970(double seconds, SplitTime* split);
double ReadNtpTimestamp(const uint8_t* buffer, size_t position);
// The last byte is random (false when no random byte could be had).
bool WriteNtpTimestamp(uint8_t* buffer, size_t position, double seconds);
