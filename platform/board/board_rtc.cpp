/*
 * Plays a clock chip on a two-wire bus. The pin watchers turn the processor's writes to SCL and
 * SDA into clock edges, starts and stops, and these drive a state machine that takes or sends one
 * bit per clock. The chip counts no time itself: its time is host time plus an offset, copied into
 * the registers at each start and turned back into an offset when a write ends. The chip's lock is
 * taken before the pin lock. BoardStartRtc must run after any BoardReset, which would drop its
 * watchers.
 */
#include "platform/board/board_rtc.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/board_internal.h"
#include "platform/board/board_socket.h"

namespace {

constexpr uint8_t kChipAddress = 0x68;
constexpr int kRegisterCount = 0x13;  // 0x00-0x12; the pointer wraps after the last
constexpr int kTimeRegisters = 7;
constexpr int kRegControl = 0x0E;
constexpr int kRegStatus = 0x0F;
// What the chip holds after its first power-up: oscillator on, square wave
// off; oscillator-stopped flag and 32 kHz output set.
constexpr uint8_t kFreshControl = 0x1C;
constexpr uint8_t kFreshStatus = 0x88;
constexpr uint8_t kCenturyBit = 0x80;
constexpr uint8_t kTwelveHourBit = 0x40;
// File times count in steps of 100 ns.
constexpr int64_t kTicksPerMillisecond = 10000;

// Receive and Send are seen from the chip. Address, Receive and Send last eight clocks, and the
// Ack phase after each is the ninth. Phases advance on the falling clock, except that a missing
// acknowledge ends a read on the rise.
enum class Phase { Idle, Address, AddressAck, Receive, ReceiveAck, Send, SendAck };

struct Chip {
    std::mutex lock;  // the bus threads and the board socket
    bool present = true;
    int64_t offsetMs = 0;  // added to host UTC
    // The first seven are only a snapshot of the time, renewed at each start; control and status
    // are the lasting ones.
    uint8_t registers[kRegisterCount] = {};
    std::string file;
    // The bus as the chip sees it.
    int scl = 1;
    int sda = 1;  // the level the processor last drove
    Phase phase = Phase::Idle;
    int bits = 0;
    uint8_t shift = 0;
    // The first byte written after a start is the register pointer, not data.
    bool firstByte = true;
    uint8_t pointer = 0;
    bool wrote = false;
    bool timeWritten = false;
    int64_t timeWrittenAtMs = 0;
};

Chip gChip;

int64_t HostMs() { return static_cast<int64_t>(OsGetHostTimeAsFileTime()) / kTicksPerMillisecond; }

// Tens go in the high half, ones in the low: 59 becomes 0x59. Holds for 0 to 99.
uint8_t ToBcd(int value) { return static_cast<uint8_t>((value / 10) << 4 | value % 10); }

// A half above 9 is no decimal digit, so 0x5A is refused while 0x59 gives 59.
bool FromBcd(uint8_t bcd, int low, int high, int* value) {
    if ((bcd & 0x0F) > 9 || (bcd >> 4) > 9) return false;
    *value = (bcd >> 4) * 10 + (bcd & 0x0F);
    return *value >= low && *value <= high;
}

void ChipTime(const Chip& chip, OsDateTime* time) {
    OsFileTimeToDateTime(static_cast<uint64_t>((HostMs() + chip.offsetMs) * kTicksPerMillisecond), time);
}

// The time registers hold the time of the transfer's start, so that a read
// never sees the seconds roll over between two bytes.
void LatchTime(Chip* chip) {
    OsDateTime now{};
    ChipTime(*chip, &now);
    const int year = now.year;
    chip->registers[0] = ToBcd(now.second);
    chip->registers[1] = ToBcd(now.minute);
    chip->registers[2] = ToBcd(now.hour);
    // The register counts weekdays from 1, so day 0 is stored as 1.
    chip->registers[3] = static_cast<uint8_t>(now.dayOfWeek + 1);
    chip->registers[4] = ToBcd(now.day);
    // December 2107 gives 0x92 here (0x12 with the century bit) and 0x07 in the year register.
    chip->registers[5] = static_cast<uint8_t>(ToBcd(now.month) | (year >= 2100 ? kCenturyBit : 0));
    chip->registers[6] = ToBcd(year % 100);
}

// The time the written registers give, or false when they name none (the
// chip then keeps counting from its old time).
bool WrittenTime(const uint8_t* registers, OsDateTime* time) {
    int second = 0, minute = 0, hour = 0, day = 0, month = 0, year = 0;
    // The masks strip bits that are not part of the number. An hour written in twelve-hour mode
    // makes the whole time invalid, and the weekday register is not looked at. Whether the month
    // has that many days is left to the conversion in SetTimeLocked.
    const bool valid = FromBcd(registers[0] & 0x7F, 0, 59, &second) && FromBcd(registers[1] & 0x7F, 0, 59, &minute) &&
                       (registers[2] & kTwelveHourBit) == 0 && FromBcd(registers[2] & 0x3F, 0, 23, &hour) &&
                       FromBcd(registers[4] & 0x3F, 1, 31, &day) && FromBcd(registers[5] & 0x1F, 1, 12, &month) &&
                       FromBcd(registers[6], 0, 99, &year);
    if (!valid) return false;
    *time = OsDateTime{static_cast<uint16_t>((registers[5] & kCenturyBit ? 2100 : 2000) + year),
                       static_cast<uint16_t>(month),
                       0,
                       static_cast<uint16_t>(day),
                       static_cast<uint16_t>(hour),
                       static_cast<uint16_t>(minute),
                       static_cast<uint16_t>(second),
                       0};
    return true;
}

// Writes a neighbour file and renames it over the old one, so that a save cut short leaves the
// previous file whole. Failures are silent and the chip runs on with what it has in memory. The
// caller holds the chip's lock.
void SaveFile(const Chip& chip) {
    if (chip.file.empty()) return;
    const std::string temporary = chip.file + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out) return;
    const bool written = std::fprintf(out, "offset_ms %lld\ncontrol %u\nstatus %u\n",
                                      static_cast<long long>(chip.offsetMs), chip.registers[kRegControl],
                                      chip.registers[kRegStatus]) > 0;
    // Buffered text may fail to reach the disk only at the close, so its result decides about the
    // rename too.
    if (std::fclose(out) == 0 && written) std::rename(temporary.c_str(), chip.file.c_str());
}

// atMs is the host time at which the given time was true. A time of 1,000,000 ms set at host time
// 900,000 ms gives an offset of 100,000 ms. The caller holds the lock.
bool SetTimeLocked(Chip* chip, const OsDateTime& time, int64_t atMs) {
    uint64_t fileTime = 0;
    if (!OsDateTimeToFileTime(time, &fileTime)) return false;
    chip->offsetMs = static_cast<int64_t>(fileTime) / kTicksPerMillisecond - atMs;
    return true;
}

// A write ends with a stop or a repeated start: the registers it wrote take
// effect, the time from the instant its first time register was written.
void FinishWrite(Chip* chip) {
    // A transfer that only set the register pointer, as before a read, leaves nothing to apply or
    // save.
    if (!chip->wrote) return;
    OsDateTime written{};
    // Registers the transfer did not write still hold the time latched at its start, so writing
    // the minutes alone keeps the hour and date.
    if (chip->timeWritten && WrittenTime(chip->registers, &written)) {
        SetTimeLocked(chip, written, chip->timeWrittenAtMs);
    }
    chip->wrote = false;
    chip->timeWritten = false;
    SaveFile(*chip);
}

// The chip pulls SDA low or lets it go; a pin the processor drives as an
// output keeps the processor's level.
void DriveSda(int level) { BoardSetInputLevel(kPinRtcSda, level); }

// Stores data bytes in successive registers. The pointer is reduced to the register count, so
// after 0x12 comes 0x00 and a pointer byte of 0x13 also selects 0x00.
void TakeByte(Chip* chip, uint8_t byte) {
    if (chip->firstByte) {
        chip->pointer = static_cast<uint8_t>(byte % kRegisterCount);
        chip->firstByte = false;
        return;
    }
    if (chip->pointer < kTimeRegisters && !chip->timeWritten) {
        chip->timeWritten = true;
        chip->timeWrittenAtMs = HostMs();
    }
    chip->registers[chip->pointer] = byte;
    chip->pointer = static_cast<uint8_t>((chip->pointer + 1) % kRegisterCount);
    chip->wrote = true;
}

// The pointer moves on when a byte is loaded, so a later read without a new pointer byte continues
// at the following register.
void LoadNextByte(Chip* chip) {
    chip->shift = chip->registers[chip->pointer];
    chip->pointer = static_cast<uint8_t>((chip->pointer + 1) % kRegisterCount);
    chip->bits = 0;
    chip->phase = Phase::Send;
}

void OnClockRise(Chip* chip) {
    switch (chip->phase) {
    case Phase::Address:
    case Phase::Receive:
        // Bits arrive highest first and are sampled while the clock is high. Eight shifts push out
        // whatever the byte held before.
        chip->shift = static_cast<uint8_t>(chip->shift << 1 | BoardReadPin(kPinRtcSda));
        ++chip->bits;
        break;
    case Phase::AddressAck:
    case Phase::ReceiveAck:
        // The acknowledge shows only if the processor has made SDA an input by now, since an
        // output pin refuses the outside level.
        DriveSda(0);
        break;
    case Phase::Send:
        // Highest bit first: 0x59 goes out as 0, 1, 0, 1, 1, 0, 0, 1.
        DriveSda(chip->shift >> 7);
        chip->shift = static_cast<uint8_t>(chip->shift << 1);
        ++chip->bits;
        break;
    case Phase::SendAck:
        // The line is let go before it is read, so that an input pin nobody pulls low reads 1,
        // which means no acknowledge.
        DriveSda(1);
        // The processor's acknowledge asks for the next byte, its silence ends the read.
        if (BoardReadPin(kPinRtcSda) != 0) chip->phase = Phase::Idle;
        break;
    case Phase::Idle:
        break;
    }
}

void OnClockFall(Chip* chip) {
    switch (chip->phase) {
    case Phase::Address:
        // The clock's fall right after a start comes here with no bits yet, and the falls within
        // the byte with fewer than eight.
        if (chip->bits < 8) break;
        // The upper seven bits are the address and the lowest the direction: 0xD0 >> 1 is 0x68.
        // For another address, or when absent, the chip stays silent until the next start.
        chip->phase = chip->present && (chip->shift >> 1) == kChipAddress ? Phase::AddressAck : Phase::Idle;
        break;
    case Phase::AddressAck:
        DriveSda(1);
        // shift still holds the address byte; a lowest bit of 1 asks for a read.
        if (chip->shift & 1) {
            LoadNextByte(chip);
        } else {
            chip->phase = Phase::Receive;
            chip->bits = 0;
        }
        break;
    case Phase::Receive:
        if (chip->bits < 8) break;
        TakeByte(chip, chip->shift);
        chip->phase = Phase::ReceiveAck;
        break;
    case Phase::ReceiveAck:
        DriveSda(1);
        chip->phase = Phase::Receive;
        chip->bits = 0;
        break;
    case Phase::Send:
        if (chip->bits == 8) chip->phase = Phase::SendAck;
        break;
    case Phase::SendAck:
        // Reached only when the processor acknowledged, as OnClockRise has otherwise gone to Idle.
        LoadNextByte(chip);
        break;
    case Phase::Idle:
        break;
    }
}

// The pending write must be finished before the time is latched, or the latch would overwrite the
// time registers just written. The pointer is kept, so a repeated start can read from the register
// chosen before it.
void OnStart(Chip* chip) {
    FinishWrite(chip);
    LatchTime(chip);
    chip->phase = Phase::Address;
    chip->bits = 0;
    chip->firstByte = true;
}

void OnStop(Chip* chip) {
    FinishWrite(chip);
    chip->phase = Phase::Idle;
    DriveSda(1);
}

void WatchScl(int, int level) {
    std::lock_guard<std::mutex> guard(gChip.lock);
    // The watcher is called for every write to the output, so a repeated level must not count as
    // another clock edge.
    if (level == gChip.scl) return;
    gChip.scl = level;
    if (level) {
        OnClockRise(&gChip);
    } else {
        OnClockFall(&gChip);
    }
}

// SDA changing while SCL is high is a start (falling) or a stop (rising).
void WatchSda(int, int level) {
    std::lock_guard<std::mutex> guard(gChip.lock);
    const int before = gChip.sda;
    gChip.sda = level;
    // Only the processor's writes come here, since BoardSetInputLevel calls no watcher: the chip's
    // own bits cannot be taken for a start or stop.
    if (gChip.scl == 0 || before == level) return;
    if (level == 0) {
        OnStart(&gChip);
    } else {
        OnStop(&gChip);
    }
}

// The whole text must be one number in range: "12x" and an overflowing value are both refused.
bool ReadNumber(const char* text, long long* value) {
    const char* end = text + strlen(text);
    auto [stop, failure] = std::from_chars(text, end, *value);
    return *text != '\0' && failure == std::errc() && stop == end;
}

// rtc.txt: "offset_ms N", "control N", "status N", a line each.
bool LoadFile(Chip* chip) {
    FILE* in = std::fopen(chip->file.c_str(), "r");
    if (!in) return false;
    char key[16] = {};
    char value[32] = {};
    // The -1 stands for not seen, so a file lacking control or status fails the range check below.
    long long offset = 0, control = -1, status = -1;
    bool understood = true;
    int fields = 0;
    while (understood && std::fscanf(in, "%15s %31s", key, value) == 2) {
        long long number = 0;
        understood = ReadNumber(value, &number);
        const std::string name = key;
        if (name == "offset_ms") offset = number;
        else if (name == "control") control = number;
        else if (name == "status") status = number;
        else understood = false;
        ++fields;
    }
    std::fclose(in);
    // Ten thousand years either way is more than any chip holds.
    constexpr long long kLimitMs = 10000LL * 366 * 86400 * 1000;
    if (!understood || fields != 3 || control < 0 || control > 255 || status < 0 || status > 255 ||
        offset < -kLimitMs || offset > kLimitMs) {
        return false;
    }
    // The chip is touched only once every check has passed.
    chip->offsetMs = offset;
    chip->registers[kRegControl] = static_cast<uint8_t>(control);
    chip->registers[kRegStatus] = static_cast<uint8_t>(status);
    return true;
}

bool FileExists(const std::string& path) {
    FILE* in = std::fopen(path.c_str(), "r");
    if (!in) return false;
    std::fclose(in);
    return true;
}

std::string TimeAnswer(bool present) {
    OsDateTime now{};
    BoardGetRtcTime(&now);
    return "rtc " + BoardRtcTimeText(now) + (present ? "" : " absent");
}

// words[0] is the command itself, and date and time come as separate words, so setting takes four.
// The functions called here take the chip's lock, so it must not be held.
bool RunRtc(const std::vector<std::string>& words, std::string* reply) {
    if (words.size() == 1) {
        *reply = TimeAnswer(BoardRtcPresent());
        return true;
    }
    if (words.size() == 2 && (words[1] == "absent" || words[1] == "present")) {
        BoardSetRtcPresent(words[1] == "present");
        *reply = "rtc " + words[1];
        return true;
    }
    if (words.size() != 4 || words[1] != "set") return false;
    OsDateTime time{};
    if (!BoardParseRtcTime(words[2], words[3], &time)) {
        *reply = "rtc set needs YYYY-MM-DD HH:MM:SS from " + std::to_string(kRtcFirstYear) + " to " +
                 std::to_string(kRtcLastYear);
        return false;
    }
    BoardSetRtcTime(time);
    *reply = TimeAnswer(true);
    return true;
}

bool ParseField(const std::string& text, size_t at, size_t width, int* value) {
    uint32_t parsed = 0;
    if (!BoardParseDecimal(text.substr(at, width), 9999, &parsed)) return false;
    *value = static_cast<int>(parsed);
    return true;
}

}  // namespace

bool BoardParseRtcTime(const std::string& date, const std::string& time, OsDateTime* parsed) {
    // The lengths are checked first, so that every position ParseField cuts out exists.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
    if (time.size() != 8 || time[2] != ':' || time[5] != ':') return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const bool numbers = ParseField(date, 0, 4, &year) && ParseField(date, 5, 2, &month) &&
                         ParseField(date, 8, 2, &day) && ParseField(time, 0, 2, &hour) &&
                         ParseField(time, 3, 2, &minute) && ParseField(time, 6, 2, &second);
    if (!numbers || year < kRtcFirstYear || year > kRtcLastYear) return false;
    OsDateTime result{static_cast<uint16_t>(year),   static_cast<uint16_t>(month),  0, static_cast<uint16_t>(day),
                      static_cast<uint16_t>(hour),   static_cast<uint16_t>(minute), static_cast<uint16_t>(second), 0};
    uint64_t fileTime = 0;
    if (!OsDateTimeToFileTime(result, &fileTime)) return false;
    // Converting back from the file time fills in the weekday, which was given as 0 above.
    OsFileTimeToDateTime(fileTime, parsed);
    return true;
}

std::string BoardRtcTimeText(const OsDateTime& time) {
    char text[48];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", time.year, time.month, time.day, time.hour,
             time.minute, time.second);
    return text;
}

void BoardStartRtc(const std::string& rtcFile, const std::string& firstTime, bool absent, std::string* note) {
    {
        std::lock_guard<std::mutex> guard(gChip.lock);
        gChip.file = rtcFile;
        gChip.present = !absent;
        gChip.offsetMs = 0;
        gChip.phase = Phase::Idle;
        gChip.scl = gChip.sda = 1;
        gChip.wrote = gChip.timeWritten = false;
        for (uint8_t& value : gChip.registers) value = 0;
        gChip.registers[kRegControl] = kFreshControl;
        gChip.registers[kRegStatus] = kFreshStatus;
        const bool existed = FileExists(rtcFile);
        // A file that is there but not understood is replaced by a fresh chip's, without using
        // firstTime.
        if (existed && !LoadFile(&gChip)) {
            if (note) *note = rtcFile + " not understood: the clock chip starts afresh at host UTC";
            gChip.registers[kRegControl] = kFreshControl;
            gChip.registers[kRegStatus] = kFreshStatus;
            gChip.offsetMs = 0;
            SaveFile(gChip);
        } else if (!existed) {
            OsDateTime first{};
            // firstTime is split at its first blank into date and time; if it does not parse, the
            // offset stays 0, which is host UTC.
            const size_t blank = firstTime.find(' ');
            if (blank != std::string::npos &&
                BoardParseRtcTime(firstTime.substr(0, blank), firstTime.substr(blank + 1), &first)) {
                SetTimeLocked(&gChip, first, HostMs());
            }
            SaveFile(gChip);
        }
    }
    BoardAttachOutputWatcher(kPinRtcScl, WatchScl);
    BoardAttachOutputWatcher(kPinRtcSda, WatchSda);
    BoardRegisterCommand("rtc", "[set YYYY-MM-DD HH:MM:SS | absent | present]", RunRtc);
}

// Takes effect and is saved at once, but a time the conversion refuses changes nothing. A transfer
// under way still sends the time latched at its start.
void BoardSetRtcTime(const OsDateTime& time) {
    std::lock_guard<std::mutex> guard(gChip.lock);
    if (SetTimeLocked(&gChip, time, HostMs())) SaveFile(gChip);
}

void BoardGetRtcTime(OsDateTime* time) {
    std::lock_guard<std::mutex> guard(gChip.lock);
    ChipTime(gChip, time);
}

void BoardSetRtcPresent(bool present) {
    {
        std::lock_guard<std::mutex> guard(gChip.lock);
        gChip.present = present;
        // Ends a transfer under way; the line is let go below in case the chip was holding it low.
        if (!present) gChip.phase = Phase::Idle;
    }
    DriveSda(1);
}

bool BoardRtcPresent() {
    std::lock_guard<std::mutex> guard(gChip.lock);
    return gChip.present;
}

uint8_t BoardRtcRegister(int index) {
    std::lock_guard<std::mutex> guard(gChip.lock);
    if (index < 0 || index >= kRegisterCount) return 0;
    // Renewed first, so that the caller gets the present time and not that of the last start.
    if (index < kTimeRegisters) LatchTime(&gChip);
    return gChip.registers[index];
}
