/*
 * Answers the program's register reads and writes from a FakeFpga object, so that tests run
 * without the device. Writes are logged, and those to the shared data and latch registers also
 * drive a two-wire serial memory through its clock and data lines; reads take their values from
 * queues, fields or the state of that bus. The helpers at the end build the module images and FIFO
 * records that tests load. Reads and writes go through gFakeFpga, which FakeFpgaTest sets before
 * it installs the access functions.
 */
#include "fake_fpga.h"

FakeFpga* gFakeFpga = nullptr;

namespace {

uint16_t FakeRead(uint32_t offset) {
    FakeFpga& fake = *gFakeFpga;
    switch (offset) {
        case kFpgaRegVersion: {
            if (fake.versions.empty()) return 0xFFFF;
            const uint16_t version = fake.versions.front();
            // The last entry stays in the queue: {0, 80} answers 0 once and 80 from then on.
            if (fake.versions.size() > 1) fake.versions.pop_front();
            return version;
        }
        case kFpgaRegFifoData: {
            // Counted before the empty check, so a read of an empty FIFO shows up too, although it
            // yields 0xFFFF.
            ++fake.fifoDataReads;
            if (fake.fifo.empty()) return 0xFFFF;
            const uint16_t word = fake.fifo.front();
            fake.fifo.pop_front();
            return word;
        }
        // The empty bit follows the queue, while fault bits remain set until a 1 is written to the
        // restart register.
        case kFpgaRegFifoStatus: return static_cast<uint16_t>((fake.fifo.empty() ? kFifoStatusEmpty : 0) | fake.faultBits);
        case kFpgaRegInputFlags:
            // The module data bit comes from the bus as it stands now, not from the stored flags.
            return static_cast<uint16_t>((fake.inputFlags & ~kInputFlagModuleData) | (fake.DataLine() ? 1 : 0));
        case kFpgaRegTemperatureSensor: return fake.temperatureSensor;
        case kFpgaRegTemperatureRef: return fake.temperatureReference;
        default: return 0;
    }
}

void Latch(FakeFpga& fake) {
    const uint16_t word = fake.sharedData;
    // Slots count from 1 in the register: 1 becomes index 0, and 0 or a cleared transfer bit means
    // no slot.
    const int slot = (word & kModuleTransfer) != 0 ? (word & kModuleSlotMask) - 1 : -1;
    if (slot != fake.selectedSlot) {
        fake.selectedSlot = slot;
        fake.slave.Reset();
    }
    // An empty slot passes no edges on, so the data line is not pulled low and the program sees no
    // acknowledge.
    if (slot < 0 || slot >= kModuleSlots || !fake.modules[slot].present) return;
    const bool scl = (word & kModuleClock) != 0;
    const bool sda = (word & kModuleDataDriven) == 0 || (word & kModuleDataLevel) != 0;
    fake.slave.OnLines(&fake.modules[slot], scl, sda);
}

void FakeWrite(uint32_t offset, uint16_t value) {
    FakeFpga& fake = *gFakeFpga;
    fake.writes.emplace_back(offset, value);
    // Storing the word moves no line of the memory; that takes a 1 written to the latch register.
    if (offset == kFpgaRegSharedData) fake.sharedData = value;
    if (offset == kFpgaRegModuleLatch && value == 1) Latch(fake);
    if (offset == kFpgaRegRestart && value == 1) fake.faultBits = 0;
}

}  // namespace

bool FakeFpga::DataLine() const {
    // The line is shared: it is high only if neither the program nor the memory pulls it low.
    const bool master = (sharedData & kModuleDataDriven) == 0 || (sharedData & kModuleDataLevel) != 0;
    return master && !slave.SlaveLow();
}

std::vector<uint16_t> FakeFpga::WritesTo(uint32_t offset) const {
    std::vector<uint16_t> values;
    for (const auto& [at, value] : writes) {
        if (at == offset) values.push_back(value);
    }
    return values;
}

// Turns line levels into bus events by comparing them with the previous ones. Data changing while
// the clock stays high is a start (falling) or a stop (rising); otherwise bits are taken on the
// rising clock edge and the memory changes its output on the falling one.
void ModuleBusSlave::OnLines(ModuleMemory* memory, bool scl, bool sda) {
    const bool wasScl = scl_;
    const bool wasSda = sda_;
    scl_ = scl;
    sda_ = sda;
    if (wasScl && scl && wasSda && !sda) OnStart();
    else if (wasScl && scl && !wasSda && sda) Reset();
    else if (!wasScl && scl) OnRising(memory, sda && !slaveLow_);
    else if (wasScl && !scl) OnFalling(memory);
}

// The pointer is left alone, so a second start followed by a read address goes on from the memory
// address just written.
void ModuleBusSlave::OnStart() {
    state_ = kReceive;
    slaveLow_ = false;
    bits_ = 0;
    bytesInFrame_ = 0;
}

void ModuleBusSlave::OnRising(ModuleMemory*, bool sda) {
    if (state_ == kReceive) {
        shift_ = static_cast<uint8_t>(shift_ << 1 | (sda ? 1 : 0));
        ++bits_;
    }
    if (state_ == kAckIn) masterAck_ = !sda;
}

void ModuleBusSlave::ByteReceived(ModuleMemory* memory) {
    const int index = bytesInFrame_++;
    // Byte 0 is the device address with the direction in its low bit, bytes 1 and 2 are the memory
    // address, high byte first, and later bytes are data. Going idle here gives no acknowledge.
    if (index == 0) {
        reading_ = (shift_ & 1) != 0;
        if ((shift_ & 0xFE) != kModuleMemoryWrite) { state_ = kIdle; return; }
        // Only read addresses are counted: with two refusals set, the first two go unanswered and
        // the third is accepted.
        if (reading_ && memory->readAddressesSeen++ < memory->readAddressesRefused) { state_ = kIdle; return; }
    } else if (index == 1) {
        pointer_ = static_cast<uint16_t>(shift_ << 8);
    } else if (index == 2) {
        pointer_ = static_cast<uint16_t>(pointer_ | shift_);
    } else {
        memory->bytes[pointer_++ % memory->bytes.size()] = shift_;
    }
    slaveLow_ = true;
    state_ = kAckOut;
}

void ModuleBusSlave::OnFalling(ModuleMemory* memory) {
    switch (state_) {
        case kReceive:
            if (bits_ == 8) ByteReceived(memory);
            break;
        case kAckOut:
            slaveLow_ = false;
            bits_ = 0;
            if (!reading_) { state_ = kReceive; break; }
            state_ = kSend;
            shift_ = memory->bytes[pointer_++ % memory->bytes.size()];
            slaveLow_ = (shift_ & 0x80) == 0;
            break;
        case kSend:
            ++bits_;
            // Puts out the next bit, highest first. After the eighth the line is released so that
            // the master can acknowledge.
            slaveLow_ = bits_ < 8 && ((shift_ << bits_) & 0x80) == 0;
            if (bits_ == 8) state_ = kAckIn;
            break;
        case kAckIn:
            if (!masterAck_) { state_ = kIdle; break; }
            state_ = kSend;
            bits_ = 0;
            shift_ = memory->bytes[pointer_++ % memory->bytes.size()];
            slaveLow_ = (shift_ & 0x80) == 0;
            break;
        case kIdle: break;
    }
}

// Words go high byte first from offset 2, and their sum modulo 65536 goes to bytes 10 and 11:
// words 1, 2, 3, 4 end in 0x00, 0x0A. A nonzero checksumError makes the sum wrong on purpose.
std::array<uint8_t, 12> ModuleImage(const std::array<uint16_t, 4>& words, uint16_t checksumError) {
    std::array<uint8_t, 12> image{};
    uint16_t sum = 0;
    for (int i = 0; i < 4; ++i) {
        image[2 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
        image[3 + 2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
        sum = static_cast<uint16_t>(sum + words[i]);
    }
    sum = static_cast<uint16_t>(sum + checksumError);
    image[10] = static_cast<uint8_t>(sum >> 8);
    image[11] = static_cast<uint8_t>(sum & 0xFF);
    return image;
}

std::vector<uint16_t> FifoRecord(uint16_t header, uint32_t sum, uint16_t logic, std::array<uint16_t, 4> special) {
    // The sum travels low word first: 0x00012345 becomes 0x2345, 0x0001.
    return {0xDEBA, header, static_cast<uint16_t>(sum & 0xFFFF), static_cast<uint16_t>(sum >> 16), logic,
            special[0], special[1], special[2], special[3]};
}

uint16_t FifoHeader(int moduleCode, int inputCode, int averagingCode, uint16_t flags) {
    // The module takes bits 0..3, the input bits 4..8 and averaging starts at bit 9: (1, 3, 2)
    // gives 0x431. Nothing is masked, so an input of 32 would spill into averaging.
    return static_cast<uint16_t>(moduleCode | inputCode << 4 | averagingCode << 9 | flags);
}

void FakeFpgaTest::SetUp() {
    gFakeFpga = &fake_;
    SetFpgaAccessForTest(
        [](uint32_t offset) { return FakeRead(offset); },
        [](uint32_t offset, uint16_t value) { FakeWrite(offset, value); });
}

void FakeFpgaTest::TearDown() {
    // The access functions go first, since they dereference gFakeFpga.
    SetFpgaAccessForTest(nullptr, nullptr);
    gFakeFpga = nullptr;
}
