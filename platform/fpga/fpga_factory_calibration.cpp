// The calibration a simulated unit leaves the factory with. A real unit is
// adjusted at the factory and its flash disk holds the result, the factory
// copy "Etal#####_Fac.bin" and the user copy "Etal#####.bin" (##### its
// serial number, 65535 while ConfApp.bin holds none). The simulated input
// stage has exact nominal figures (fpga_input_stage.h), so its adjustment is
// known beforehand: every gain word is the nominal one, every zero offset 0,
// and the resistance reference words put the references 100, 200, 500 and
// 1000 ohms (x 10 on the high range) at the codes the stage gives them once
// the instrument takes its fixed corrections off.
#include <cstdint>
#include <cstdio>

#include "platform/fpga/fpga_input_stage.h"
#include "platform/fpga/fpga_state.h"
#include "platform/fs/instrument_fs.h"

namespace {

constexpr int kGainWords = 19;
constexpr int kReferenceWords = 8;
constexpr uint16_t kNoSerialNumber = 0xFFFF;

#pragma pack(push, 2)
struct FactoryCalibration {
    uint16_t gain[kGainWords];
    int16_t offset[kGainWords];
    uint16_t reference[kReferenceWords];
};
#pragma pack(pop)
static_assert(sizeof(FactoryCalibration) == 92);

// Ohms of the four references of the low range, and what the instrument
// takes off each reference word before using it as a code.
constexpr double kReferenceOhms[4] = {100, 200, 500, 1000};
constexpr int kReferenceCorrections[4] = {15000, 15000, 5000, -10000};

FactoryCalibration StageCalibration() {
    FactoryCalibration record{};
    for (uint16_t& gain : record.gain) gain = static_cast<uint16_t>(kFpgaNominalGainWord);
    for (int k = 0; k < 4; ++k) {
        // The high range reads ten times the ohms at a tenth of the codes per ohm.
        const double code = kFpgaOhmsZeroCode + kReferenceOhms[k] * kFpgaCodesPerOhmLow;
        record.reference[k] = record.reference[4 + k] = static_cast<uint16_t>(code + kReferenceCorrections[k]);
    }
    return record;
}

uint16_t SerialNumber() {
    FsFile* file = nullptr;
    if (FsOpen("\\FlashDisk\\ConfApp.bin", kFsOpenExisting, &file) != kFsOk) return kNoSerialNumber;
    uint8_t bytes[2] = {};
    uint32_t done = 0;
    FsRead(file, bytes, sizeof bytes, &done);
    FsClose(file);
    return done == sizeof bytes ? static_cast<uint16_t>(bytes[0] | bytes[1] << 8) : kNoSerialNumber;
}

void WriteIfMissing(const char* path, const FactoryCalibration& record) {
    if (FsExists(path)) return;
    FsFile* file = nullptr;
    if (FsOpen(path, kFsCreateNew, &file) != kFsOk) {
        std::fprintf(stderr, "qes580: cannot write the factory calibration %s\n", path);
        return;
    }
    uint32_t done = 0;
    if (FsWrite(file, &record, sizeof record, &done) != kFsOk) {
        std::fprintf(stderr, "qes580: cannot write the factory calibration %s\n", path);
    }
    FsClose(file);
}

}  // namespace

// Only a unit without its factory copy is given one, so that a calibration
// the instrument has since adjusted and saved is kept.
void FpgaShipFactoryCalibration() {
    if (!FsMediumPresent(kFsFlashDisk)) return;
    char factory[40];
    char user[40];
    const int serial = SerialNumber();
    std::snprintf(factory, sizeof factory, "\\FlashDisk\\Etal%05d_Fac.bin", serial);
    std::snprintf(user, sizeof user, "\\FlashDisk\\Etal%05d.bin", serial);
    if (FsExists(factory)) return;
    const FactoryCalibration record = StageCalibration();
    WriteIfMissing(factory, record);
    WriteIfMissing(user, record);
}
