// Import of the 6,900-byte and 74,600-byte setup files: hand-built old files
// with known values at their old offsets, checked by field name in gSetup;
// refused versions, untouched fields and the 17,000-byte read limit.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "core/setup_import.h"
#include "core/setup_record.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Sits two bytes before the power-analysis block, so a loop that fills the file body overwrites it
// and has to set the letter again afterwards.
constexpr size_t kVariantAt = 5498;           // variant letter of a 6,900-byte file
constexpr size_t kAnalysis6900 = 5500;        // power-analysis block of a 6,900-byte file
// Written over the pattern's ModbusPort bytes. Item colour word 0 of both old formats falls on
// that field, so a port other than this one shows that the colour was imported.
constexpr uint32_t kKeptPort = 1502;

// Writes the low byte first, whatever the byte order of the machine: 1 << 8 at offset 12 gives
// byte 12 = 0 and byte 13 = 1. The vector is not bounds-checked, so at + 1 must lie inside the
// file.
void PutU16(Bytes& f, size_t at, uint16_t v) {
    f[at] = v & 0xFF;
    f[at + 1] = v >> 8;
}
// Low byte first again: 0x1234 becomes the bytes 34 12 00 00.
void PutU32(Bytes& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = (v >> (8 * i)) & 0xFF;
}
// Copies the bit pattern through memcpy instead of converting the value, so a float that is
// imported unchanged can be compared with EXPECT_EQ without a tolerance.
void PutF32(Bytes& f, size_t at, float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    PutU32(f, at, bits);
}
// Takes a length instead of stopping at a zero, so that a test can place text behind the
// terminator: "Temp\0xyz" has 4 + 1 + 3 = 8 bytes.
void PutBytes(Bytes& f, size_t at, const char* bytes, size_t n) { memcpy(f.data() + at, bytes, n); }

// Bytes a test does not set are zero, so it states only the values it cares about. The default
// version 16 lies inside the accepted range 14 to 19 and below 19, where the source of the
// pre-trigger length changes.
Bytes File6900(int version = 16, char variant = 'D') {
    Bytes f(kSetup6900FileSize, 0);
    f[0] = static_cast<uint8_t>(version);
    f[kVariantAt] = static_cast<uint8_t>(variant);
    return f;
}

// The version of this format is a 16-bit word, not a single byte as in the 6,900-byte files.
Bytes File74600() {
    Bytes f(kSetup74600FileSize, 0);
    PutU16(f, 0, kSetup74600Version);
    return f;
}

// A file whose every byte carries a value, so that every row writes something.
Bytes Scrambled(Bytes f, size_t from, size_t to) {
    // The range is half-open. Callers start at 1 or 2 to spare the version. Because 131 is odd,
    // any 256 consecutive bytes run through all 256 values, so neighbouring bytes differ.
    for (size_t i = from; i < to; ++i) f[i] = static_cast<uint8_t>(i * 131 + 7);
    return f;
}

// A raw byte view of the global, so that values from offsetof(SetupRecord, ...) index straight
// into it and reserved bytes can be checked too.
uint8_t* SetupBytes() { return reinterpret_cast<uint8_t*>(&gSetup); }

// Returns an independent copy, so it stays valid as the "before" state while an import changes
// gSetup.
Bytes SnapshotSetup() { return Bytes(SetupBytes(), SetupBytes() + sizeof gSetup); }

// Gives the bytes a known value that is zero only once in 256, so a field the importer clears can
// be told from one it leaves alone. The port has to be set after the loop, which would otherwise
// overwrite it.
void FillSetupWithPattern() {
    for (size_t i = 0; i < sizeof gSetup; ++i) SetupBytes()[i] = static_cast<uint8_t>(i * 37 + 11);
    gSetup.ModbusPort = kKeptPort;
}

// Lists the set bits in ascending order, so expected lists must be ascending as well. Comparing
// the whole list also catches stray bits, such as pattern bits that the importer did not clear.
std::vector<int> BitsOf(const ChannelSet& set) {
    std::vector<int> bits;
    for (int n = 0; n < kChannelSetBits; ++n) {
        if (ChannelSetHasBit(set, n)) bits.push_back(n);
    }
    return bits;
}

// First offset at which the setup differs from the snapshot, -1 for none.
long FirstDifference(const Bytes& before) {
    // Returns the offset instead of a yes or no, so that a failure message leads to the field
    // through its offset in SetupRecord.
    for (size_t i = 0; i < before.size(); ++i) {
        if (SetupBytes()[i] != before[i]) return static_cast<long>(i);
    }
    return -1;
}

// The importers write into the one global gSetup, so without a refill before each test the result
// of one would leak into the next. A test that imports several times and looks at kept bytes must
// refill between the rounds itself.
class SetupImportTest : public ::testing::Test {
protected:
    void SetUp() override { FillSetupWithPattern(); }
};

// ---- 6,900-byte files: where each kind of field lands

TEST_F(SetupImportTest, File6900FieldsLandByName) {
    Bytes f = File6900(16, 'D');
    // Per-channel arrays are addressed as start + element size x channel; here the element is one
    // byte.
    f[24 + 3] = 2;                                   // ChannelType of channel 3
    PutF32(f, 420 + 4 * 3, 2.5f);                    // range of old channel 3
    // Old function channels start at 36 and new ones at 204, so each moves up by 168: 37 becomes
    // 205.
    PutF32(f, 420 + 4 * 37, 12.5f);                  // range of old channel 37 (function channel 1)
    PutU16(f, 8, 1 << 5);                            // recorded: channel 5 ...
    // Selections are 16-bit half-words: channel 37 is 2 x 16 + 5, so it is bit 5 of the half-word
    // 4 bytes into the set.
    PutU16(f, 8 + 4, 1 << 5);                        // ... and old channel 37 (half-word 2, bit 5)
    f[6] = 1;                                        // function-channel flag
    f[4005] = 1;                                     // LogicEnabled
    f[4004] = 8;                                     // LogicChannelCount
    // The condition record starts at 3716 with its channel in byte 3. A function channel is
    // renumbered here as well: 38 + 168 = 206.
    f[3716 + 3] = 38;                                // start condition channel
    f[3716 + 4] = 1;                                 // its threshold index
    // The S1 set begins 8 bytes into the condition. Channel 40 is 2 x 16 + 8, so it needs
    // half-word 2, bit 8, and arrives as 208.
    PutU16(f, 3716 + 8 + 4, 1 << 8);                 // S1 channels: old channel 40
    PutU16(f, 3716 + 32, 1 << 1);                    // S2-below channels: channel 1
    PutU32(f, 3716 + 40, 0x1234);                    // wanted logic levels
    PutU32(f, 3716 + 44, 0xF0F0);                    // ignored logic inputs
    PutU32(f, 1512 + 4 * 2, 0x7FFF);                 // colour word of channel 2
    // Comes out as 28, since the importer adds 10 to this index.
    f[3845] = 18;                                    // speed index
    // Codes stand for resistances: 2 gives 0.1 ohm.
    f[132 + 4] = 2;                                  // shunt code of channel 4
    // A code above 3 sets filtreEnable to 4 and puts the matching value into both filter and
    // ChannelSpare, 0.1 for code 6.
    f[348 + 5] = 6;                                  // filter code of channel 5
    f[3859] = 3;                                     // chart layout: three bands
    f[3944 + 0] = 1;                                 // band of channel 0
    f[3944 + 37] = 2;                                // band of old channel 37
    // The text behind the zero must not reach the setup; the name check below expects zeros from
    // the terminator to the end of the field.
    PutBytes(f, 1764 + 27 * 1, "Temp\0xyz", 8);      // name of channel 1
    PutU32(f, kAnalysis6900 + 208, 0x001F);          // item colour 0, where ModbusPort lies
    // Word k of the item colours goes to AnalysisItemColour[k - 1], so this one lands in element
    // 0.
    PutU32(f, kAnalysis6900 + 212, 0xF800);          // item colour 1
    PutU16(f, 3838, 500);                            // file size limit
    f[4006] = 2;                                     // logic trace height / 40
    // Stored in tens: 7 gives 70, written as a 32-bit value that also covers the two bytes behind
    // the 16-bit field.
    PutU16(f, 4958, 7);                              // spare percent / 10

    // ASSERT and not EXPECT: after a refusal the checks below would only compare the fill pattern.
    ASSERT_EQ(ImportSetup6900(f.data(), f.size()), 1);

    EXPECT_EQ(gSetup.ChannelType[3], 2);
    EXPECT_EQ(gSetup.range[3], 2.5f);
    EXPECT_EQ(gSetup.range[205], 12.5f);
    EXPECT_EQ(BitsOf(gSetup.RecordedChannels), (std::vector<int>{5, 205}));
    EXPECT_EQ(gSetup.RecordedChannels.FunctionFlag, 1);
    EXPECT_EQ(gSetup.LogicEnabled, 1);
    EXPECT_EQ(gSetup.LogicChannelCount, 8);
    EXPECT_EQ(gSetup.RecordedChannelsPad, 0);
    EXPECT_EQ(gSetup.StartCondition.Channel, 206);
    EXPECT_EQ(gSetup.StartCondition.ThresholdIndex, 1);
    EXPECT_EQ(BitsOf(gSetup.StartCondition.S1Channels), std::vector<int>{208});
    // The file sets no S2 channel, so the pattern's bits must have been replaced by an empty set,
    // not merged with the file's.
    EXPECT_EQ(BitsOf(gSetup.StartCondition.S2Channels), std::vector<int>{});
    EXPECT_EQ(BitsOf(gSetup.StartCondition.S2BelowChannels), std::vector<int>{1});
    EXPECT_EQ(gSetup.StartCondition.LogicLevels, 0x1234u);
    EXPECT_EQ(gSetup.StartCondition.LogicIgnoreMask, 0xF0F0u);
    EXPECT_EQ(gSetup.color[2], 0x7BFFFFu);
    EXPECT_EQ(gSetup.SpeedIndex, 28u);
    EXPECT_EQ(gSetup.shunt[4], 0.1f);
    EXPECT_EQ(gSetup.filtreEnable[5], 4);
    EXPECT_EQ(gSetup.filter[5], 0.1f);
    EXPECT_EQ(gSetup.ChannelSpare[5], 0.1f);
    EXPECT_EQ(gSetup.ChartLayout.BandCount, 3);
    EXPECT_EQ(gSetup.ChartLayout.Band[0], 1);
    EXPECT_EQ(gSetup.ChartLayout.Band[205], 2);
    // The extra layout bytes are written as zero for the converted channels, not left with the
    // pattern.
    EXPECT_EQ(gSetup.ChartLayoutExtraA[205], 0);
    EXPECT_EQ(gSetup.ChartLayoutExtraB[205], 0);
    EXPECT_EQ(Bytes(gSetup.ChannelName[1], gSetup.ChannelName[1] + kChannelNameLength),
              (Bytes{'T', 'e', 'm', 'p', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(gSetup.ModbusPort, kKeptPort) << "item colour word 0 is not imported";
    EXPECT_EQ(gSetup.AnalysisItemColour[0], 0xFF0000u);
    EXPECT_EQ(gSetup.FileSizeLimit, 500.0f);
    EXPECT_EQ(gSetup.LogicTraceHeight, 80);
    // Read as four raw bytes because the field itself is narrower: the value 70 also proves that
    // the two bytes behind it were zeroed.
    uint32_t spare;
    memcpy(&spare, SetupBytes() + offsetof(SetupRecord, SparePercent), 4);
    EXPECT_EQ(spare, 70u) << "x 10, over the two bytes after SparePercent";
}

TEST_F(SetupImportTest, File6900DateTimeBytesLandInTheirPlaces) {
    Bytes f = File6900();
    const uint8_t start[] = {13, 45, 30, 0, 6, 15, 24};   // hour, minute, second, -, month, day, year
    const uint8_t stop[] = {23, 59, 58, 0, 11, 31, 30};
    memcpy(f.data() + 3764, start, sizeof start);
    memcpy(f.data() + 3820, stop, sizeof stop);
    ASSERT_EQ(ImportSetup6900(f.data(), f.size()), 1);
    // The new order is second, minute, hour, day, month, year, and the unused fourth byte is
    // dropped. The values within each date differ, so any two swapped bytes would show.
    EXPECT_EQ(Bytes(gSetup.StartDateTime, gSetup.StartDateTime + 6), (Bytes{30, 45, 13, 15, 6, 24}));
    EXPECT_EQ(Bytes(gSetup.StopDateTime, gSetup.StopDateTime + 6), (Bytes{58, 59, 23, 31, 11, 30}));
}

TEST_F(SetupImportTest, File6900SpareSetsCopiedToAllFourWhenFlagIsOne) {
    for (uint8_t flag : {0, 1}) {
        // Each round needs the fresh pattern, because the check for flag 0 compares sets 1 to 3
        // with the snapshot taken here.
        FillSetupWithPattern();
        const Bytes before = SnapshotSetup();
        Bytes f = File6900();
        PutU16(f, 16, 1 << 3);
        // Half-word 2, bit 4 is channel 2 x 16 + 4 = 36, the first function channel, which becomes
        // 204.
        PutU16(f, 16 + 4, 1 << 4);   // old channel 36
        f[6] = flag;
        // LogicEnabled and the logic channel count also travel into the first two pad bytes of
        // each written spare set, checked below as 1 and 5.
        f[4005] = 1;
        f[4004] = 5;
        ASSERT_EQ(ImportSetup6900(f.data(), f.size()), 1);
        for (int i = 0; i < 4; ++i) {
            const ChannelSet& set = gSetup.SpareChannelSets[i];
            if (i > 0 && flag == 0) {
                EXPECT_EQ(memcmp(&set, before.data() + offsetof(SetupRecord, SpareChannelSets) + 36 * i, 36), 0)
                    << "spare set " << i << " untouched without the flag";
                // The set still holds the pattern here, so the value checks below do not apply to
                // it.
                continue;
            }
            EXPECT_EQ(BitsOf(set), (std::vector<int>{3, 204})) << "spare set " << i;
            EXPECT_EQ(set.FunctionFlag, flag);
            EXPECT_EQ(set.Pad[0], 1);
            EXPECT_EQ(set.Pad[1], 5);
            EXPECT_EQ(set.Pad[2], 0);
        }
    }
}

TEST_F(SetupImportTest, File6900ReadoutCountMarksByte21108) {
    for (uint8_t count : {0, 3}) {
        FillSetupWithPattern();
        // Taken after the refill and before the import, as the value that a count of 0 has to
        // leave in place.
        const uint8_t before = gSetup.Reserved21108;
        Bytes f = File6900();
        f[4008] = count;
        // Rows are pairs of channel and kind starting at 4009. They are imported whatever the
        // count says, so row 1 is expected in both rounds.
        f[4009 + 2 * 1] = 37;   // channel of row 1
        f[4010 + 2 * 1] = 9;    // its kind
        ASSERT_EQ(ImportSetup6900(f.data(), f.size()), 1);
        EXPECT_EQ(gSetup.ReadoutCount, count);
        // The byte becomes a plain 1, not the count: a count of 3 gives 1, while a count of 0
        // writes nothing.
        EXPECT_EQ(gSetup.Reserved21108, count != 0 ? 1 : before);
        EXPECT_EQ(gSetup.ReadoutRows[1].Channel, 205);
        EXPECT_EQ(gSetup.ReadoutRows[1].MeasurementKind, 9);
    }
}

TEST_F(SetupImportTest, File6900PreTriggerLengthByVersion) {
    struct Case { int version; uint32_t expected; };
    // 14 and 18 are the ends of the range that uses the 16-bit length at 4956; from 19 on the
    // 32-bit length at 6792 counts.
    for (const Case c : {Case{14, 0x1234u}, Case{18, 0x1234u}, Case{19, 0x00012345u}}) {
        Bytes f = File6900(c.version);
        // Both places are filled with different values, so a read from the wrong one is seen.
        // 0x12345 does not fit 16 bits, so a shortened read would give 0x2345.
        PutU16(f, 4956, 0x1234);
        PutU32(f, 6792, 0x00012345);
        ASSERT_EQ(ImportSetup6900(f.data(), f.size()), 1);
        EXPECT_EQ(gSetup.FilePreTriggerLength, c.expected) << "version " << c.version;
    }
}

TEST_F(SetupImportTest, File6900AnalysisBlock) {
    Bytes f = File6900(17, 'H');
    const size_t b = kAnalysis6900;
    // One old value serves three groups: this byte, like the ratio and the secondary below, is
    // expected in elements 0 to 2 of its new array.
    f[b + 4] = 7;                        // first option byte
    f[b + 11] = 9;                       // seventh option byte
    PutU16(f, b + 24, 3);                // ratio
    f[b + 23] = 5;                       // secondary
    // A 16-bit whole number in the file that becomes the float 60.0 in the setup.
    PutU16(f, b + 30, 60);               // the float at byte 20,464
    PutU32(f, b + 80 + 4 * 5, 0x03E0);   // analysis colour 5 ('H': green in bits 5-9)
    f[b + 12] = 2;                       // network type
    f[b + 22] = 7;                       // harmonic rank
    // Only the low four bits are the kind; the rest, 0xABC here, must survive the renumbering.
    // Items 0 and 23 are the two ends of the 24 old items.
    PutU32(f, b + 112 + 4 * 0, 0xABC8);  // item 0: kind 8 becomes 3
    PutU32(f, b + 112 + 4 * 23, 0x0053); // item 23: kind 3 becomes 4
    // Window limits are multiplied by 10 on import: 1.5 becomes 15 and -4 becomes -40.
    PutF32(f, b + 376 + 4 * 2, 1.5f);    // minimum of item 2
    PutF32(f, b + 472 + 4 * 2, -4.0f);   // maximum of item 2
    f[b + 568] = 2;                      // analysis layout: two bands
    // 41 is the last of the six old function channels and lands at 41 + 168 = 209.
    f[b + 653 + 41] = 2;                 // band of old channel 41
    // The last of the 24 old colour words. With word 0 skipped it goes to element 22.
    PutU32(f, b + 208 + 4 * 23, 0x7C00); // item colour 23 ('H': red in bits 10-14)

    ASSERT_EQ(ImportSetup6900(f.data(), f.size()), 1);

    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(gSetup.VoltageInputMode[g], 7) << g;
        EXPECT_EQ(gSetup.CtSecondaryUnit[g], 9) << g;
        EXPECT_EQ(gSetup.VtRatio[g], 3.0f) << g;
        EXPECT_EQ(gSetup.CtSecondary[g], 5.0f) << g;
    }
    float lead;
    // Reads the four bytes as a float through memcpy, independent of the type the field is
    // declared with.
    memcpy(&lead, SetupBytes() + offsetof(SetupRecord, SpareTextsLead), 4);
    EXPECT_EQ(lead, 60.0f);
    EXPECT_EQ(gSetup.PhaseColours[5], 0x00FF00u);
    EXPECT_EQ(gSetup.Reserved21127, 0);
    EXPECT_EQ(gSetup.NominalFrequency, 0);
    EXPECT_EQ(gSetup.NetworkType, 2);
    EXPECT_EQ(gSetup.HarmonicRank, 7);
    EXPECT_EQ(gSetup.ItemDescriptors[0], 0xABC3u);
    EXPECT_EQ(gSetup.ItemDescriptors[23], 0x0054u);
    EXPECT_EQ(gSetup.ItemWindowLow[2], 15.0f);
    EXPECT_EQ(gSetup.ItemWindowHigh[2], -40.0f);
    EXPECT_EQ(gSetup.AnalysisLayout.BandCount, 2);
    EXPECT_EQ(gSetup.AnalysisLayout.Band[209], 2);
    EXPECT_EQ(gSetup.AnalysisItemColour[22], 0xFF0000u);
}

TEST_F(SetupImportTest, File6900ItemKindsRenumbered) {
    // Indexed by the old kind. Kind 8 moves down to 3, which pushes 3 to 7 up by one; kinds 0 to 2
    // and 9 to 15 keep their numbers.
    const uint8_t expected[16] = {0, 1, 2, 4, 5, 6, 7, 8, 3, 9, 10, 11, 12, 13, 14, 15};
    Bytes f = File6900();
    // One item for each possible value of the four kind bits. The 0x5A0 above them checks that the
    // renumbering touches nothing else.
    for (uint32_t kind = 0; kind < 16; ++kind) PutU32(f, kAnalysis6900 + 112 + 4 * kind, 0x5A0u | kind);
    ASSERT_EQ(ImportSetup6900(f.data(), f.size()), 1);
    for (int kind = 0; kind < 16; ++kind) {
        EXPECT_EQ(gSetup.ItemDescriptors[kind], 0x5A0u | expected[kind]) << "old kind " << kind;
    }
}

// ---- 6,900-byte files: conversions as tables

struct IndexCase {
    size_t oldOffset;
    uint8_t oldValue;
    uint32_t expected;
    // Reads the target field when called, that is after the import, so one test body can serve
    // many fields. Being a plain function pointer, it accepts only lambdas without captures.
    uint32_t (*field)();
};

// GoogleTest uses this to name the failing case. The cast to int is needed because a uint8_t would
// be printed as a character.
std::ostream& operator<<(std::ostream& os, const IndexCase& c) {
    return os << "old byte " << c.oldOffset << " = " << int(c.oldValue) << " -> " << c.expected;
}

// Inheriting from the plain fixture keeps its SetUp, so the pattern is filled anew for every case
// of the table.
class SetupImportIndex6900 : public SetupImportTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(SetupImportIndex6900, ByteIndexBecomes32Bits) {
    const IndexCase& c = GetParam();
    Bytes f = File6900();
    f[c.oldOffset] = c.oldValue;
    ASSERT_EQ(ImportSetup6900(f.data(), f.size()), 1);
    EXPECT_EQ(c.field(), c.expected);
}

// The first six fields listed gain 10, and ChartSpeedIndex and SamplingPeriodIndex are copied as
// they are. The stream case 255 -> 265 shows that the sum is formed in more than 8 bits; in a byte
// it would wrap to 9.
INSTANTIATE_TEST_SUITE_P(
    SetupImportIndex6900, SetupImportIndex6900,
    ::testing::Values(
        IndexCase{3831, 12, 22, [] { return gSetup.SlopePeriodIndex; }},
        IndexCase{3845, 18, 28, [] { return gSetup.SpeedIndex; }},
        IndexCase{3846, 9, 19, [] { return gSetup.SamplingSpeedIndex; }},
        IndexCase{3994, 15, 25, [] { return gSetup.DisplayTimeBaseIndex; }},
        IndexCase{4943, 7, 17, [] { return gSetup.NumericTimeBaseIndex; }},
        IndexCase{6536, 0, 10, [] { return gSetup.StreamWord; }},
        IndexCase{6536, 255, 265, [] { return gSetup.StreamWord; }},
        IndexCase{3841, 13, 13, [] { return gSetup.ChartSpeedIndex; }},
        IndexCase{3842, 200, 200, [] { return gSetup.SamplingPeriodIndex; }}));

struct ColourCase {
    uint32_t oldWord;
    char variant;
    // Red in bits 16 to 23, green in bits 8 to 15, blue in bits 0 to 7.
    uint32_t expected;
};

std::ostream& operator<<(std::ostream& os, const ColourCase& c) {
    // Switches back to decimal at the end because the base sticks to the stream and would affect
    // whatever is printed next.
    return os << std::hex << "0x" << c.oldWord << " '" << c.variant << "' -> 0x" << c.expected << std::dec;
}

class SetupImportColour6900 : public SetupImportTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(SetupImportColour6900, ColourWordByVariantLetter) {
    const ColourCase& c = GetParam();
    Bytes f = File6900(16, c.variant);
    // The same word goes to four unrelated places, so each of them has to pass through the
    // conversion. Old channel 36 also checks that the colour follows its channel to 204.
    PutU32(f, 1512, c.oldWord);                 // trace colour of channel 0
    PutU32(f, 1512 + 4 * 36, c.oldWord);        // of old channel 36
    PutU32(f, 4264 + 4 * 1, c.oldWord);         // grid colour
    PutU32(f, 4984 + 4 * 15, c.oldWord);        // logic colour 16
    ASSERT_EQ(ImportSetup6900(f.data(), f.size()), 1);
    EXPECT_EQ(gSetup.color[0], c.expected);
    EXPECT_EQ(gSetup.color[204], c.expected);
    EXPECT_EQ(gSetup.GridColour, c.expected);
    EXPECT_EQ(gSetup.LogicColour[15], c.expected);
}

// Each 5-bit part is scaled by 255 / 31 in whole numbers, rounding down: 31 gives 255, and 15
// gives 3825 / 31 = 123. The 'D' layout leaves a gap at bit 5 between the lowest part and the one
// in bits 6 to 10, which is why 0x07C0 is pure green there.
INSTANTIATE_TEST_SUITE_P(
    SetupImportColour6900, SetupImportColour6900,
    ::testing::Values(
        ColourCase{0x7FFF, 'H', 0xFFFFFF},        // bits 0-14: white
        ColourCase{0x7FFF, 'D', 0x7BFFFF},        // bits 11-15 hold 15: 15 x 255 / 31 = 123
        ColourCase{0x001F, 'H', 0x0000FF},
        ColourCase{0x03E0, 'H', 0x00FF00},        // bits 5-9
        ColourCase{0x7C00, 'H', 0xFF0000},        // bits 10-14
        ColourCase{0x07C0, 'D', 0x00FF00},        // bits 6-10
        ColourCase{0xF800, 'D', 0xFF0000},        // bits 11-15
        ColourCase{0xF800, '8', 0xFF0000},        // every letter but 'H' takes the 'D' layout
        ColourCase{0x0010, 'E', 0x000083},        // 16 x 255 / 31 = 131
        ColourCase{0xFFFF0000, 'D', 0x000000}));  // upper half ignored

struct ShuntCase {
    uint8_t code;
    float ohms;
};

std::ostream& operator<<(std::ostream& os, const ShuntCase& c) {
    return os << "code " << int(c.code) << " -> " << c.ohms;
}

class SetupImportShunt6900 : public SetupImportTest, public ::testing::WithParamInterface<ShuntCase> {};

TEST_P(SetupImportShunt6900, ShuntCodeBecomesOhms) {
    Bytes f = File6900();
    // Channel 35 is the last analog channel of this format, so the case also covers the end of the
    // array.
    f[132 + 35] = GetParam().code;
    ASSERT_EQ(ImportSetup6900(f.data(), f.size()), 1);
    EXPECT_EQ(gSetup.shunt[35], GetParam().ohms);
}

// Codes 0 to 4 rise by a factor of ten from 0.001 ohm. Code 5 gives 50 ohms, and 7 and 255 give
// the same, so a code beyond the known ones still has a defined result.
INSTANTIATE_TEST_SUITE_P(SetupImportShunt6900, SetupImportShunt6900,
                         ::testing::Values(ShuntCase{0, 0.001f}, ShuntCase{1, 0.01f}, ShuntCase{2, 0.1f},
                                           ShuntCase{3, 1.0f}, ShuntCase{4, 10.0f}, ShuntCase{5, 50.0f},
                                           ShuntCase{7, 50.0f}, ShuntCase{255, 50.0f}));

struct FilterCase {
    uint8_t code;
    uint8_t enable;
    // Zero can serve as the "unchanged" mark because no code in the table yields a filter value of
    // 0.
    float value;   // filter and ChannelSpare; 0 when they stay as they were
};

std::ostream& operator<<(std::ostream& os, const FilterCase& c) {
    return os << "code " << int(c.code) << " -> " << int(c.enable) << ", " << c.value;
}

class SetupImportFilter6900 : public SetupImportTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(SetupImportFilter6900, FilterCode) {
    const FilterCase& c = GetParam();
    // Start values that no code produces, with opposite signs, so that an untouched field can be
    // told from a written one and the two fields from each other.
    gSetup.filter[0] = 7.5f;
    gSetup.ChannelSpare[0] = -7.5f;
    Bytes f = File6900();
    f[348] = c.code;
    ASSERT_EQ(ImportSetup6900(f.data(), f.size()), 1);
    EXPECT_EQ(gSetup.filtreEnable[0], c.enable);
    EXPECT_EQ(gSetup.filter[0], c.value != 0 ? c.value : 7.5f);
    EXPECT_EQ(gSetup.ChannelSpare[0], c.value != 0 ? c.value : -7.5f);
}

// Codes up to 3 pass straight into filtreEnable and leave the values alone. Above that the enable
// is always 4 and the code picks the value: 10, 1, 0.1 and 0.01 for 4 to 7, 0.01 again for 8, and
// 1.0 for the larger codes 9 and 200.
INSTANTIATE_TEST_SUITE_P(SetupImportFilter6900, SetupImportFilter6900,
                         ::testing::Values(FilterCase{0, 0, 0}, FilterCase{1, 1, 0}, FilterCase{3, 3, 0},
                                           FilterCase{4, 4, 10.0f}, FilterCase{5, 4, 1.0f},
                                           FilterCase{6, 4, 0.1f}, FilterCase{7, 4, 0.01f},
                                           FilterCase{8, 4, 0.01f}, FilterCase{9, 4, 1.0f},
                                           FilterCase{200, 4, 1.0f}));

// ---- channel number rules

struct ChannelCase {
    int oldChannel;
    int channel;   // -1: dropped
};

std::ostream& operator<<(std::ostream& os, const ChannelCase& c) {
    return os << "old " << c.oldChannel << " -> " << c.channel;
}

// Turns the -1 of a dropped channel into an empty list, so that both outcomes compare directly
// with BitsOf.
std::vector<int> Expected(int channel) { return channel < 0 ? std::vector<int>{} : std::vector<int>{channel}; }

class SetupImportSelection6900 : public SetupImportTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(SetupImportSelection6900, OldChannelInSelection) {
    const ChannelCase& c = GetParam();
    Bytes f = File6900();
    // Exactly one bit is set per case: old channel 41 is half-word 2, bit 9. The comparison then
    // proves where it went and that nothing else was set.
    PutU16(f, 4976 + 2 * (c.oldChannel / 16), static_cast<uint16_t>(1u << (c.oldChannel % 16)));
    ASSERT_EQ(ImportSetup6900(f.data(), f.size()), 1);
    EXPECT_EQ(BitsOf(gSetup.DisplayedChannels), Expected(c.channel));
    EXPECT_EQ(gSetup.DisplayedChannels.FunctionFlag, 0);
    EXPECT_EQ(gSetup.DisplayedChannels.Pad[0], 0);
}

// The cases sit on the edges of the numbering: 0 to 35 are analog, 36 to 41 function channels, and
// the spare bits from 42 to 63 have no channel and are dropped.
INSTANTIATE_TEST_SUITE_P(SetupImportSelection6900, SetupImportSelection6900,
                         ::testing::Values(ChannelCase{0, 0}, ChannelCase{15, 15}, ChannelCase{16, 16},
                                           ChannelCase{35, 35}, ChannelCase{36, 204}, ChannelCase{37, 205},
                                           ChannelCase{41, 209}, ChannelCase{42, -1}, ChannelCase{63, -1}));

class SetupImportChannelByte6900 : public SetupImportTest, public ::testing::WithParamInterface<ChannelCase> {};

// A channel stored as a byte is never dropped, unlike a bit in a selection. From 36 up it is
// shifted and wraps: 36 - 88 = -52 gives 204, and 100 - 88 gives 12. The chart condition, the
// alarm conditions and the readout rows must agree on this rule.
TEST_P(SetupImportChannelByte6900, ConditionAndReadoutChannel) {
    const ChannelCase& c = GetParam();
    Bytes f = File6900();
    f[4020 + 3] = static_cast<uint8_t>(c.oldChannel);   // chart condition channel
    // Alarm condition records lie 48 bytes apart in the file, each with its channel in byte 3.
    f[4072 + 48 * 3 + 3] = static_cast<uint8_t>(c.oldChannel);   // alarm condition 4
    f[4009 + 2 * 4] = static_cast<uint8_t>(c.oldChannel);   // readout row 5
    ASSERT_EQ(ImportSetup6900(f.data(), f.size()), 1);
    EXPECT_EQ(gSetup.ChartCondition.Channel, c.channel);
    EXPECT_EQ(gSetup.AlarmCondition[3].Channel, c.channel);
    EXPECT_EQ(gSetup.ReadoutRows[4].Channel, c.channel);
}

// From 36 up: (n - 88) modulo 256.
INSTANTIATE_TEST_SUITE_P(SetupImportChannelByte6900, SetupImportChannelByte6900,
                         ::testing::Values(ChannelCase{0, 0}, ChannelCase{35, 35}, ChannelCase{36, 204},
                                           ChannelCase{41, 209}, ChannelCase{51, 219}, ChannelCase{87, 255},
                                           ChannelCase{88, 0}, ChannelCase{100, 12}, ChannelCase{255, 167}));

class SetupImportSelection74600 : public SetupImportTest, public ::testing::WithParamInterface<ChannelCase> {};

// This format has 72 analog and 24 function channels in 32-bit selection words. Function channels
// therefore move up by 132, not 168: 72 becomes 204 and 95 becomes 227.
TEST_P(SetupImportSelection74600, OldChannelInSelectionAndArrays) {
    const ChannelCase& c = GetParam();
    Bytes f = File74600();
    PutU32(f, 12572 + 4 * (c.oldChannel / 32), 1u << (c.oldChannel % 32));
    // The old arrays hold 96 entries, so the dropped channels 96 to 127 have no element to fill or
    // to check.
    if (c.channel >= 0) PutF32(f, 2072 + 4 * c.oldChannel, 0.25f);   // zero position of the old channel
    ASSERT_EQ(ImportSetup74600(f.data(), f.size()), 1);
    EXPECT_EQ(BitsOf(gSetup.DisplayedChannels), Expected(c.channel));
    if (c.channel >= 0) {
        EXPECT_EQ(gSetup.zeroPosition[c.channel], 0.25f);
    }
}

INSTANTIATE_TEST_SUITE_P(SetupImportSelection74600, SetupImportSelection74600,
                         ::testing::Values(ChannelCase{0, 0}, ChannelCase{31, 31}, ChannelCase{32, 32},
                                           ChannelCase{71, 71}, ChannelCase{72, 204}, ChannelCase{73, 205},
                                           ChannelCase{80, 212}, ChannelCase{95, 227}, ChannelCase{96, -1},
                                           ChannelCase{127, -1}));

// ---- 74,600-byte files: where each kind of field lands

TEST_F(SetupImportTest, File74600FieldsLandByName) {
    // Needed for the fields that must keep their pattern: the second byte of Reserved17762, the
    // setup slot and the start date and time.
    const Bytes before = SnapshotSetup();
    Bytes f = File74600();
    f[176 + 3] = 7;                                  // ChannelType of channel 3
    PutF32(f, 1688 + 4 * 3, 2.5f);                   // range of channel 3
    PutF32(f, 1688 + 4 * 80, 3.5f);                  // range of old channel 80
    PutU32(f, 76, 1u << 5);                          // recorded: channel 5 ...
    // Word 2, bit 16 is channel 2 x 32 + 16 = 80, which becomes 80 + 132 = 212.
    PutU32(f, 76 + 8, 1u << 16);                     // ... and old channel 80 (word 2, bit 16)
    f[76 + 16] = 1;                                  // function-channel flag
    f[76 + 17] = 1;                                  // LogicEnabled
    f[76 + 18] = 12;                                 // LogicChannelCount
    f[9968 + 0] = 1;                                 // start trigger kind
    f[9968 + 1] = 1;                                 // its option
    f[9968 + 2] = 5;                                 // the byte after the option
    PutU32(f, 9968 + 4, 33);                         // slope period index
    // Unlike the bits of a selection, this byte is taken over as it stands, so 80 stays 80 while
    // the same channel in the sets becomes 212.
    f[9968 + 8 + 3] = 80;                            // start condition channel, unconverted
    // The S2 set starts 28 bytes into the condition. Word 2, bit 11 is channel 75, which arrives
    // as 207.
    PutU32(f, 9968 + 8 + 28 + 8, 1u << 11);          // S2 channels: old channel 75
    PutU32(f, 9968 + 8 + 88, 0xBEEF);                // wanted logic levels
    f[10080 + 2] = 9;                                // stop trigger count
    PutU32(f, 10080 + 4, 0x01020304);                // StopTriggerWord
    // Colours of this format already have 8 bits per part and are copied without the 5-bit
    // scaling.
    PutU32(f, 4184 + 4 * 2, 0x123456);               // colour word of channel 2
    PutF32(f, 392 + 4 * 4, 0.25f);                   // shunt of channel 4
    f[968 + 5] = 1;                                  // filter on, channel 5
    PutF32(f, 1328 + 4 * 5, 0.5f);                   // its filter value
    PutU32(f, 10488, 30);                            // speed index, as it is
    f[10512] = 4;                                    // chart layout: four bands
    f[10898 + 80] = 3;                               // band of old channel 80
    f[11090 + 80] = 7;                               // extra byte A
    f[11186 + 80] = 9;                               // extra byte B
    PutBytes(f, 5480 + 27 * 80, "Pressure\0abc", 12);   // name of old channel 80
    PutBytes(f, 12720 + 21 * 31, "Door", 5);         // logic name 32
    PutU32(f, 16556, 0xABCDEF);                      // item colour 0, where ModbusPort lies
    PutU32(f, 16560, 0x00FF00);                      // item colour 1
    // Only the low byte counts: 0x0302 must arrive as 2.
    PutU32(f, 16992, 0x0302);                        // display view: its low byte
    // The channel is the low byte and the kind the high byte, so 0x0B2A gives 0x2A and 0x0B.
    PutU16(f, 14262 + 2 * 5, 0x0B2A);                // sixth readout row
    f[13453] = 1;                                    // FunctionCopyMode of function channel 0
    // A value that must not come through: RecordedChannelsPad is expected to be 0, so it is
    // cleared instead of copied from here.
    f[76 + 19] = 0x55;                               // the byte after the old selection's pad bytes
    // The last of 61 colour words, landing in element 59 because word 0 is skipped.
    PutU32(f, 16556 + 4 * 60, 0x0000FF);             // item colour 60

    ASSERT_EQ(ImportSetup74600(f.data(), f.size()), 1);

    EXPECT_EQ(gSetup.ChannelType[3], 7);
    EXPECT_EQ(gSetup.range[3], 2.5f);
    EXPECT_EQ(gSetup.range[212], 3.5f);
    EXPECT_EQ(BitsOf(gSetup.RecordedChannels), (std::vector<int>{5, 212}));
    EXPECT_EQ(gSetup.RecordedChannels.FunctionFlag, 1);
    EXPECT_EQ(gSetup.LogicEnabled, 1);
    EXPECT_EQ(gSetup.LogicChannelCount, 12);
    EXPECT_EQ(gSetup.StartTriggerKind, 1);
    EXPECT_EQ(gSetup.StartTriggerOption, 1);
    EXPECT_EQ(gSetup.Reserved17762[0], 5);
    // The importer takes a single byte here, so the one after it keeps the pattern.
    EXPECT_EQ(gSetup.Reserved17762[1], before[offsetof(SetupRecord, Reserved17762) + 1]);
    EXPECT_EQ(gSetup.SlopePeriodIndex, 33u);
    EXPECT_EQ(gSetup.StartCondition.Channel, 80);
    EXPECT_EQ(BitsOf(gSetup.StartCondition.S2Channels), std::vector<int>{207});
    EXPECT_EQ(gSetup.StartCondition.LogicLevels, 0xBEEFu);
    EXPECT_EQ(gSetup.StopTriggerCount, 9);
    EXPECT_EQ(gSetup.StopTriggerWord, 0x01020304u);
    EXPECT_EQ(gSetup.color[2], 0x123456u);
    EXPECT_EQ(gSetup.shunt[4], 0.25f);
    EXPECT_EQ(gSetup.filtreEnable[5], 1);
    EXPECT_EQ(gSetup.filter[5], 0.5f);
    EXPECT_EQ(gSetup.SpeedIndex, 30u);
    EXPECT_EQ(gSetup.ChartLayout.BandCount, 4);
    EXPECT_EQ(gSetup.ChartLayout.Band[212], 3);
    EXPECT_EQ(gSetup.ChartLayoutExtraA[212], 7);
    EXPECT_EQ(gSetup.ChartLayoutExtraB[212], 9);
    EXPECT_EQ(Bytes(gSetup.ChannelName[212], gSetup.ChannelName[212] + 9),
              (Bytes{'P', 'r', 'e', 's', 's', 'u', 'r', 'e', 0}));
    EXPECT_EQ(gSetup.ChannelName[212][kChannelNameLength - 1], 0);
    EXPECT_STREQ(gSetup.LogicName[31], "Door");
    EXPECT_EQ(gSetup.ModbusPort, kKeptPort) << "item colour word 0 is not imported";
    EXPECT_EQ(gSetup.AnalysisItemColour[0], 0x00FF00u);
    EXPECT_EQ(gSetup.DisplayView, 2);
    EXPECT_EQ(gSetup.FunctionCopyMode[0], 1);
    EXPECT_EQ(gSetup.RecordedChannelsPad, 0);
    EXPECT_EQ(gSetup.AnalysisItemColour[59], 0x0000FFu);
    EXPECT_EQ(gSetup.SetupSlot, before[offsetof(SetupRecord, SetupSlot)]);
    EXPECT_EQ(gSetup.SixthReadoutRow.Channel, 0x2A);
    EXPECT_EQ(gSetup.SixthReadoutRow.MeasurementKind, 0x0B);
    EXPECT_EQ(memcmp(gSetup.StartDateTime, before.data() + offsetof(SetupRecord, StartDateTime), 6), 0)
        << "start date and time are not taken";
}

TEST_F(SetupImportTest, File74600AnalysisBlock) {
    Bytes f = File74600();
    // Start of the analysis block in this format; the offsets added to it below are relative, as
    // with kAnalysis6900.
    const size_t b = 14276;
    f[b + 0] = 1;                      // NetworkType
    f[b + 14] = 6;                     // byte 21,138
    // Index 60 is the last of 61 items. A low digit of 8 stays 8, since the renumbering of kinds
    // applies to the 6,900-byte files only.
    PutU32(f, b + 20 + 4 * 60, 0x98);  // item 60, kind kept
    // Window limits are not multiplied by 10 in this format.
    PutF32(f, b + 264 + 4 * 60, -2.0f);
    PutF32(f, b + 508 + 4 * 60, 2.0f);
    f[b + 752] = 2;                    // analysis layout: two bands
    // Channel 95 is the last of 96 in the layout and in both extra arrays, and becomes 227 in each
    // of them.
    f[b + 1138 + 95] = 2;              // band of old channel 95
    f[b + 1330 + 95] = 4;
    f[b + 1426 + 95] = 5;
    f[b + 1522] = 8;                   // AnalysisSpareByte
    PutF32(f, 15808, 1.25f);           // the float at 22,636
    f[15814] = 3;                      // byte 22,616
    ASSERT_EQ(ImportSetup74600(f.data(), f.size()), 1);
    EXPECT_EQ(gSetup.NetworkType, 1);
    EXPECT_EQ(gSetup.Reserved21137[1], 6);
    EXPECT_EQ(gSetup.ItemDescriptors[60], 0x98u);
    EXPECT_EQ(gSetup.ItemWindowLow[60], -2.0f);
    EXPECT_EQ(gSetup.ItemWindowHigh[60], 2.0f);
    EXPECT_EQ(gSetup.AnalysisLayout.BandCount, 2);
    EXPECT_EQ(gSetup.AnalysisLayout.Band[227], 2);
    EXPECT_EQ(gSetup.AnalysisLayoutExtraA[227], 4);
    EXPECT_EQ(gSetup.AnalysisLayoutExtraB[227], 5);
    EXPECT_EQ(gSetup.AnalysisSpareByte, 8);
    EXPECT_EQ(gSetup.AnalysisExtra.FloatC, 1.25f);
    EXPECT_EQ(gSetup.AnalysisExtra.BytesA[0], 3);
}

// ---- refused files leave gSetup as it was

struct RefusalCase {
    bool is74600;
    uint16_t version;   // first byte (6,900) or first word (74,600)
    size_t size;        // bytes given
    int result;
};

std::ostream& operator<<(std::ostream& os, const RefusalCase& c) {
    return os << (c.is74600 ? "74600" : "6900") << " version " << c.version << ", " << c.size << " bytes -> " << c.result;
}

class SetupImportRefusal : public SetupImportTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SetupImportRefusal, VersionAndSize) {
    const RefusalCase& c = GetParam();
    // The body is filled with changing bytes, so that a file accepted by mistake would alter the
    // setup visibly. The fill starts behind the version, which the next line replaces.
    Bytes f = c.is74600 ? Scrambled(File74600(), 2, kSetup74600FileSize) : Scrambled(File6900(), 1, kSetup6900FileSize);
    if (c.is74600) PutU16(f, 0, c.version); else f[0] = static_cast<uint8_t>(c.version);
    // The copy ends at the last byte given, so a memory checker can notice an importer that reads
    // beyond the size it was told.
    const Bytes given(f.begin(), f.begin() + c.size);   // exactly the bytes given
    const Bytes before = SnapshotSetup();
    const int result = c.is74600 ? ImportSetup74600(given.data(), given.size())
                                 : ImportSetup6900(given.data(), given.size());
    EXPECT_EQ(result, c.result);
    if (c.result == 0) {
        EXPECT_EQ(FirstDifference(before), -1) << "nothing written";
    } else {
        // Guards the opposite outcome: an importer that returns 1 without storing anything would
        // fail here.
        EXPECT_NE(FirstDifference(before), -1);
    }
}

// Versions 14 to 19 and a size of at least 6,900 are accepted, or exactly version 33 and at least
// 17,000 bytes. 0x0121 and 0x2100 carry 33 in only one of their two bytes, so their refusal shows
// that the whole word is compared.
INSTANTIATE_TEST_SUITE_P(
    SetupImportRefusal, SetupImportRefusal,
    ::testing::Values(RefusalCase{false, 0, 6900, 0}, RefusalCase{false, 13, 6900, 0},
                      RefusalCase{false, 14, 6900, 1}, RefusalCase{false, 19, 6900, 1},
                      RefusalCase{false, 20, 6900, 0}, RefusalCase{false, 255, 6900, 0},
                      RefusalCase{false, 16, 6899, 0}, RefusalCase{false, 16, 0, 0},
                      RefusalCase{true, 32, 17000, 0}, RefusalCase{true, 33, 17000, 1},
                      RefusalCase{true, 34, 17000, 0}, RefusalCase{true, 0x0121, 17000, 0},
                      RefusalCase{true, 0x2100, 17000, 0}, RefusalCase{true, 33, 16999, 0},
                      RefusalCase{true, 33, 74600, 1}));

TEST_F(SetupImportTest, NullFileRefused) {
    const Bytes before = SnapshotSetup();
    // The size is a valid one, so the refusal can only come from the null pointer.
    EXPECT_EQ(ImportSetup6900(nullptr, kSetup6900FileSize), 0);
    EXPECT_EQ(ImportSetup74600(nullptr, kSetup74600FileSize), 0);
    EXPECT_EQ(FirstDifference(before), -1);
}

// ---- the 74,600-byte importer reads the first 17,000 bytes only

TEST_F(SetupImportTest, File74600ReadsOnlyTheFirst17000Bytes) {
    const Bytes clean = Scrambled(File74600(), 2, kSetup74600ReadSize);
    Bytes garbage = clean;
    // Starts at the read limit, so the two files agree on every byte the importer may use and
    // differ only behind it.
    for (size_t i = kSetup74600ReadSize; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 29 + 201);
    const Bytes first(clean.begin(), clean.begin() + kSetup74600ReadSize);

    ASSERT_EQ(ImportSetup74600(clean.data(), clean.size()), 1);
    const Bytes fromClean = SnapshotSetup();
    // Without the refill the second import could write nothing and still match, because the result
    // of the first would be in place.
    FillSetupWithPattern();
    ASSERT_EQ(ImportSetup74600(garbage.data(), garbage.size()), 1);
    EXPECT_EQ(SnapshotSetup(), fromClean) << "bytes after 17,000 change nothing";
    FillSetupWithPattern();
    // Here the limit is also the end of the buffer, so the importer has to work without a single
    // byte more.
    ASSERT_EQ(ImportSetup74600(first.data(), first.size()), 1);   // a buffer of exactly 17,000 bytes
    EXPECT_EQ(SnapshotSetup(), fromClean);
}

// ---- fields the old formats do not hold are left byte-identical, and the
// fields they hold are all written

class WrittenBytes {
public:
    // Marking a byte twice is harmless, so ranges may overlap. The end must stay inside
    // SetupRecord, as the vector does not check its index.
    void Mark(size_t at, size_t n) {
        for (size_t i = 0; i < n; ++i) marked_[at + i] = true;
    }
    // Stride and width are separate: stride leads from one element to the next, width says how
    // many bytes of it are written.
    void MarkEach(size_t at, size_t stride, size_t width, const std::vector<int>& indexes) {
        for (int index : indexes) Mark(at + stride * index, width);
    }
    bool operator[](size_t i) const { return marked_[i]; }

private:
    std::vector<bool> marked_ = std::vector<bool>(sizeof(SetupRecord), false);
};

#define AT(field) offsetof(SetupRecord, field)
// Expands to two items, offset and size, so it fits both as the arguments of Mark and between the
// braces of a pair.
#define WHOLE(field) AT(field), sizeof(gSetup.field)

// Half-open: Span(204, 210) gives the six channels 204 to 209.
std::vector<int> Span(int from, int to) {
    std::vector<int> v;
    for (int i = from; i < to; ++i) v.push_back(i);
    return v;
}
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Arrays of the converted channels: the old analog channels keep their
// numbers, the old function channels land from 204.
void MarkChannelArrays(WrittenBytes& w, const std::vector<int>& analog, const std::vector<int>& channels) {
    // Settings that exist for analog channels only. The arrays further down also have elements for
    // the function channels and therefore take the longer list.
    for (size_t at : {AT(ChannelType), AT(SubKind), AT(VerticalSensitivity), AT(ptWires), AT(thermocouple),
                      AT(compensationSF), AT(temperatureUnit), AT(filtreEnable), AT(function),
                      AT(SamplingPeriodCode), AT(ChannelSpareSwitch)}) {
        w.MarkEach(at, 1, 1, analog);
    }
    w.MarkEach(AT(shunt), 4, 4, analog);
    w.MarkEach(AT(ChannelOffset), 2, 2, analog);
    w.MarkEach(AT(ptResistance), 4, 4, analog);
    for (size_t at : {AT(range), AT(zeroPosition), AT(coeffFoncA), AT(coeffFoncB), AT(coeffFoncC),
                      AT(coeffFoncD), AT(color)}) {
        w.MarkEach(at, 4, 4, channels);
    }
    for (size_t at : {AT(positionEcran), AT(thickness), AT(ChannelTraceHeight), AT(formatISO),
                      AT(ChartLayout.Band), AT(ChartLayoutExtraA), AT(ChartLayoutExtraB),
                      AT(AnalysisLayout.Band), AT(AnalysisLayoutExtraA), AT(AnalysisLayoutExtraB)}) {
        w.MarkEach(at, 1, 1, channels);
    }
    w.MarkEach(AT(ChannelName), kChannelNameLength, kChannelNameLength, channels);
    w.MarkEach(AT(UnitText), kUnitTextLength, kUnitTextLength, channels);
    w.MarkEach(AT(Thresholds), 8, 8, channels);
    w.MarkEach(AT(ThresholdEnables), 2, 2, channels);
}

struct Written6900Case {
    uint8_t functionFlag;   // byte 6: 1 copies the spare set into all four
    uint8_t filterCode;     // above 3 writes filter and ChannelSpare
    uint8_t readoutCount;   // not 0 writes byte 21,108
};

// Lists what the importer is expected to write, independently of its code. A field added to the
// import must be added here, or the comparison reports its offset. The three values of the case
// select the writes that depend on the file.
WrittenBytes Written6900(const Written6900Case& c) {
    const std::vector<int> analog = Span(0, 36);
    WrittenBytes w;
    MarkChannelArrays(w, analog, Join(analog, Span(204, 210)));
    w.MarkEach(AT(SpareChannelWords), 2, 2, Join(analog, Span(204, 210)));
    // One code decides for the whole array because the test gives all 36 channels the same one.
    if (c.filterCode > 3) {
        w.MarkEach(AT(filter), 4, 4, analog);
        w.MarkEach(AT(ChannelSpare), 4, 4, analog);
    }
    w.Mark(AT(TemplateMode), 5);   // ... PeakHysteresis
    w.Mark(WHOLE(RecordedChannels));
    // Without the flag only the first of the four spare sets is written.
    w.Mark(AT(SpareChannelSets), sizeof(ChannelSet) * (c.functionFlag == 1 ? 4 : 1));
    for (size_t at : {AT(func_chX), AT(func_chY), AT(func_operation), AT(FunctionCopyMode), AT(FunctionUnitChoice)}) {
        w.Mark(at, 6);
    }
    // Entries with WHOLE cover one field. Entries with AT and a number cover either a run of
    // neighbouring fields or just the first part of an array, such as 16 logic colours, 3 groups
    // of 4 bytes, or 23 item colours because word 0 is skipped.
    for (const auto& [at, n] : std::vector<std::pair<size_t, size_t>>{
             {WHOLE(StartTriggerKind)}, {WHOLE(StopTriggerKind)}, {WHOLE(StartCondition)}, {WHOLE(StopCondition)},
             {WHOLE(StartTriggerOption)}, {WHOLE(StopTriggerOption)}, {WHOLE(StopTriggerCount)},
             {WHOLE(StartDateTime)}, {WHOLE(StopDateTime)}, {WHOLE(SlopePeriodIndex)}, {WHOLE(ChartStopKind)},
             {WHOLE(Rearm)}, {WHOLE(FileSizeMode)}, {WHOLE(FileSizeUnit)}, {WHOLE(SaveInDirectMode)},
             {WHOLE(FileSizeLimit)}, {WHOLE(NumericMode)}, {WHOLE(ChartSpeedIndex)}, {WHOLE(SamplingPeriodIndex)},
             {WHOLE(ChartSpeedOption)}, {WHOLE(ExternalClock)}, {WHOLE(SpeedIndex)}, {WHOLE(SamplingSpeedIndex)},
             {AT(MemoryBlocks), 12}, {WHOLE(ChartLayout.BandCount)}, {AT(AnnotationInterval), 7},
             {WHOLE(DisplayTimeBaseIndex)}, {WHOLE(ViewOption)}, {WHOLE(ShowBoundary)}, {WHOLE(BoundaryMultiple)},
             {AT(DisplayTriggerChannel), 4}, {WHOLE(LogicTraceHeight)}, {WHOLE(LogicPosition)},
             {WHOLE(ReadoutCount)}, {WHOLE(ReadoutRows)}, {WHOLE(ChartStartMode)}, {WHOLE(ChartCondition)},
             {WHOLE(AlarmKind)}, {AT(AlarmCondition), 4 * sizeof(ConditionRecord)}, {AT(BackgroundColour), 16},
             {AT(TimeAxisAbsolute), 5}, {WHOLE(RecordFolder)}, {WHOLE(AnalysisMode)}, {WHOLE(CursorOption)},
             {WHOLE(NumericTimeBaseIndex)}, {WHOLE(PulsesPerMm)}, {AT(DisableTrigger), 3},
             {WHOLE(NumericDisplay)}, {WHOLE(FilePreTriggerLength)}, {AT(SparePercent), 4},
             {WHOLE(DisplayedChannels)}, {AT(LogicColour), 16 * 4}, {AT(LogicName), 16 * kLogicNameLength},
             {AT(EditionText), 128}, {WHOLE(ChartBandOption)}, {WHOLE(LogicBandOption)},
             {AT(VtRatio), 12}, {AT(NominalVoltage), 12}, {AT(NominalCurrent), 12},
             {AT(CtPrimary), 12}, {AT(CtSecondary), 12}, {AT(SpareTextsLead), 4},
             {AT(PhaseColours), 6 * 4}, {WHOLE(Reserved21127)}, {WHOLE(NominalFrequency)},
             {WHOLE(NetworkType)}, {WHOLE(ConnectionVariant)}, {WHOLE(AnalysisItemCount)}, {WHOLE(PeriodsPerWindow)},
             {WHOLE(ViewOptions)}, {WHOLE(HarmonicSource)}, {WHOLE(HarmonicInput)},
             {WHOLE(HarmonicRank)}, {WHOLE(Reserved21137[1])}, {AT(AnalysisItemColour), 23 * 4},
             {AT(ItemDescriptors), 24 * 4}, {AT(ItemWindowLow), 24 * 4}, {AT(ItemWindowHigh), 24 * 4},
             {WHOLE(AnalysisLayout.BandCount)}, {WHOLE(ChartChannels)}, {WHOLE(StreamWord)},
             {WHOLE(SpeedCheckOption)}, {AT(StreamFileName), 14}, {AT(RecordFilePrefix), 14},
             {WHOLE(HarmonicExportOn)}, {WHOLE(ChartLengthLimit)}, {WHOLE(ChartOption)},
             {WHOLE(Reserved20337[0])}, {WHOLE(NewWindow)}, {WHOLE(Reserved20290[0])},
             {WHOLE(Reserved20113[0])}, {WHOLE(Reserved22898[0])}}) {
        w.Mark(at, n);
    }
    // Seven options lie 4 bytes apart, and only three bytes of each are written, so the fourth
    // must keep its value.
    for (int option = 0; option < 7; ++option) w.Mark(AT(VoltageInputMode) + 4 * option, 3);   // groups 0..2
    if (c.readoutCount != 0) w.Mark(WHOLE(Reserved21108));
    return w;
}

// Needs no case parameter, since in this format the list does not depend on flags in the file: the
// filter values and the four spare sets are always written.
WrittenBytes Written74600() {
    const std::vector<int> analog = Span(0, 72);
    const std::vector<int> channels = Join(analog, Span(204, 228));
    WrittenBytes w;
    MarkChannelArrays(w, analog, channels);
    w.MarkEach(AT(ChannelSpare), 4, 4, analog);
    w.MarkEach(AT(filter), 4, 4, analog);
    // Analog channels only, whereas the 6,900-byte import also writes these words for its function
    // channels.
    w.MarkEach(AT(SpareChannelWords), 2, 2, analog);
    for (size_t at : {AT(SpareChannelBytesA), AT(SpareChannelBytesB), AT(SpareChannelBytesC)}) {
        w.MarkEach(at, 1, 1, channels);
    }
    // One byte for each of the 24 function channels.
    for (size_t at : {AT(func_chX), AT(func_chY), AT(func_operation), AT(FunctionCopyMode), AT(FunctionUnitChoice)}) {
        w.Mark(at, 24);
    }
    for (const auto& [at, n] : std::vector<std::pair<size_t, size_t>>{
             {AT(TemplateMode), 7}, {WHOLE(RecordedChannels)}, {WHOLE(SpareChannelSets)},
             {AT(StartTriggerKind), 3}, {WHOLE(SlopePeriodIndex)}, {WHOLE(StartCondition)},
             {AT(StopTriggerKind), 3}, {WHOLE(StopTriggerWord)}, {WHOLE(StopCondition)},
             {WHOLE(ChartStopKind)}, {WHOLE(Rearm)}, {AT(Reserved18114), 10}, {WHOLE(FileSizeLimit)},
             {WHOLE(SaveInDirectMode)}, {WHOLE(FileSizeMode)}, {WHOLE(FileSizeUnit)}, {WHOLE(NumericMode)},
             {WHOLE(ChartSpeedIndex)}, {WHOLE(SamplingPeriodIndex)}, {WHOLE(ChartSpeedOption)},
             {WHOLE(ExternalClock)}, {WHOLE(SpeedIndex)}, {WHOLE(SamplingSpeedIndex)}, {WHOLE(Reserved18156)},
             {AT(MemoryBlocks), 12}, {WHOLE(ChartLayout.BandCount)}, {AT(Reserved18908), 10},
             {WHOLE(DisplayTimeBaseIndex)}, {AT(ViewOption), 10}, {WHOLE(LogicTraceHeight)},
             {WHOLE(LogicPosition)}, {WHOLE(ChartStartMode)}, {WHOLE(ChartCondition)}, {WHOLE(AlarmKind)},
             {AT(AlarmCondition), 4 * sizeof(ConditionRecord)}, {AT(Reserved20068), 4},
             {AT(BackgroundColour), 16}, {AT(TimeAxisAbsolute), 5}, {WHOLE(RecordFolder)}, {WHOLE(PlotBmpFile)},
             {WHOLE(BmpFolder)}, {WHOLE(Reserved20102)}, {WHOLE(CursorOption)}, {WHOLE(NumericTimeBaseIndex)},
             {WHOLE(PulsesPerMm)}, {AT(DisableTrigger), 4}, {WHOLE(FilePreTriggerLength)}, {AT(SparePercent), 4},
             {WHOLE(DisplayedChannels)}, {WHOLE(LogicColour)}, {WHOLE(LogicName)}, {AT(ChartBandOption), 3},
             {WHOLE(ChartChannels)}, {WHOLE(StreamWord)}, {WHOLE(SpeedCheckOption)}, {WHOLE(Reserved20333)},
             {AT(HarmonicExportOn), 4}, {AT(VoltageInputMode), 124}, {WHOLE(SpareTextsLead)}, {WHOLE(SpareTexts)},
             {WHOLE(MarkerColour)}, {WHOLE(Reserved21108)}, {WHOLE(ReadoutCount)}, {WHOLE(ReadoutRows)},
             {WHOLE(SixthReadoutRow)}, {WHOLE(AnalysisMode)}, {AT(NetworkType), 15}, {WHOLE(ItemDescriptors)},
             {WHOLE(ItemWindowLow)}, {WHOLE(ItemWindowHigh)}, {WHOLE(AnalysisSpareByte)},
             {WHOLE(AnalysisLayout.BandCount)}, {WHOLE(AnalysisExtra.BytesA)}, {WHOLE(AnalysisExtra.FloatA)},
             {WHOLE(AnalysisExtra.FloatB)}, {WHOLE(AnalysisExtra.BytesB)}, {WHOLE(AnalysisExtra.FloatC)},
             {WHOLE(AnalysisExtra.BytesC)}, {WHOLE(EditionText)}, {WHOLE(Reserved22898)},
             {WHOLE(SpareFileText)}, {AT(Reserved22902[5]), 2}, {WHOLE(SpareName)}, {WHOLE(BmpFileName)},
             {WHOLE(StreamFileName)}, {WHOLE(RecordFilePrefix)}, {WHOLE(PhaseColours)}, {WHOLE(SpareWordsB)},
             {WHOLE(ShownItems)}, {WHOLE(AnalysisInputs)}, {WHOLE(AnalysisChannels3)},
             {WHOLE(SpareByteB)}, {WHOLE(SpareBytesB)}, {WHOLE(AnalysisItemColour)}, {WHOLE(DisplayView)}}) {
        w.Mark(at, n);
    }
    return w;
}

#undef WHOLE
#undef AT

// Imports the file onto the pattern and onto its inverse: a byte the
// importer writes comes out the same from both, every other byte keeps its
// own (different) value. Returns the first offset where that disagrees with
// the list of written fields, -1 for none.
long FirstMismatchWithWritten(const Bytes& file, int (*import)(const uint8_t*, size_t), const WrittenBytes& written) {
    // The starting point is whatever gSetup holds now, so the fixture must have filled it before
    // the call.
    const Bytes pattern = SnapshotSetup();
    Bytes inverse = pattern;
    // A byte never equals its complement, so two equal results can only come from a write.
    for (uint8_t& b : inverse) b = static_cast<uint8_t>(~b);
    Bytes results[2];
    const Bytes* starts[2] = {&pattern, &inverse};
    for (int r = 0; r < 2; ++r) {
        memcpy(SetupBytes(), starts[r]->data(), sizeof gSetup);
        // Distinct from -1 and from any offset, so a refused file is not mistaken for a clean
        // match.
        if (import(file.data(), file.size()) != 1) return -2;
        results[r] = SnapshotSetup();
    }
    for (size_t i = 0; i < pattern.size(); ++i) {
        const bool same = results[0][i] == results[1][i];
        // An unwritten byte that starts as 0x0B ends as 0x0B and 0xF4. The second condition
        // catches a byte that still differs between the runs but no longer has its starting value.
        if (same != written[i] || (!written[i] && results[0][i] != pattern[i])) return static_cast<long>(i);
    }
    return -1;
}

std::ostream& operator<<(std::ostream& os, const Written6900Case& c) {
    return os << "flag " << int(c.functionFlag) << ", filter " << int(c.filterCode) << ", readouts " << int(c.readoutCount);
}

class SetupImportUntouched6900 : public SetupImportTest, public ::testing::WithParamInterface<Written6900Case> {};

TEST_P(SetupImportUntouched6900, WritesExactlyTheFieldsOfItsFormat) {
    const Written6900Case& c = GetParam();
    Bytes f = Scrambled(File6900(19, 'H'), 1, kSetup6900FileSize);
    // Scrambled also overwrote the variant letter, so it is restored before the import.
    f[kVariantAt] = 'H';
    f[6] = c.functionFlag;
    // One filter code for all 36 analog channels, as Written6900 assumes.
    memset(f.data() + 348, c.filterCode, 36);
    f[4008] = c.readoutCount;
    EXPECT_EQ(FirstMismatchWithWritten(f, ImportSetup6900, Written6900(c)), -1);
    // The helper's second run starts from the inverse and its result remains in gSetup, so a kept
    // port reads as the complement: 1502 = 0x5DE gives 0xFFFFFA21.
    EXPECT_EQ(gSetup.ModbusPort, static_cast<uint32_t>(~kKeptPort)) << "the port of the setup is kept";
}

// The first case triggers all three conditional writes and the second none of them, so both sides
// of each condition are compared byte by byte.
INSTANTIATE_TEST_SUITE_P(SetupImportUntouched6900, SetupImportUntouched6900,
                         ::testing::Values(Written6900Case{1, 5, 3}, Written6900Case{0, 2, 0}));

TEST_F(SetupImportTest, File74600WritesExactlyTheFieldsOfItsFormat) {
    // Bytes behind the read limit are filled as well, so a field taken from there would be written
    // and show up as a mismatch.
    const Bytes f = Scrambled(File74600(), 2, kSetup74600FileSize);
    EXPECT_EQ(FirstMismatchWithWritten(f, ImportSetup74600, Written74600()), -1);
    EXPECT_EQ(gSetup.ModbusPort, static_cast<uint32_t>(~kKeptPort)) << "the port of the setup is kept";
}

}  // namespace
