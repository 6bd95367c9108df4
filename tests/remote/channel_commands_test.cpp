// The channel commands through the interpreter: what each leaves at its
// setup offsets, what the queries answer and which error is raised.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/frame_records.h"
#include "command_link_fixture.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/value_format.h"
#include "power_analysis/epa_item_values.h"
#include "power_analysis/epa_items.h"
#include "remote/channel_commands.h"
#include "remote/system_commands.h"
#include "setup_image.h"

namespace {

// Byte offsets of arrays indexed by channel. Arrays for analog channels only have 204 entries, for
// example 868 + 4 * 204 = 1684, and arrays for all channels have 244, for example 4540 + 4 * 244 =
// 5516. The three FUNCXY arrays have 40 entries, one per function channel, and start at channel
// 204. A name takes 27 bytes, so 24194 + 27 * 244 = 30782.
constexpr size_t kType = 256;
constexpr size_t kShunt = 868;
constexpr size_t kPtWires = 1684;
constexpr size_t kThermocouple = 1888;
constexpr size_t kCompensationOff = 2092;
constexpr size_t kTemperatureUnit = 2296;
constexpr size_t kFilterOn = 2500;
constexpr size_t kFilter = 3520;
constexpr size_t kScalingLaw = 4336;
constexpr size_t kRange = 4540;
constexpr size_t kZero = 5516;
constexpr size_t kCoefA = 6492;
constexpr size_t kCoefB = 7468;
constexpr size_t kCoefC = 8444;
constexpr size_t kCoefD = 9420;
constexpr size_t kScreenPosition = 10396;
constexpr size_t kPeriodCode = 12348;
constexpr size_t kPtResistance = 13652;
constexpr size_t kThresholds = 15200;
constexpr size_t kThresholdEnables = 17152;
constexpr size_t kSourceX = 17640;
constexpr size_t kSourceY = 17680;
constexpr size_t kOperation = 17720;
constexpr size_t kNames = 24194;
constexpr size_t kUnits = 30782;

const uint8_t* Image() { return SetupImage(); }
uint8_t Byte(size_t offset) { return SetupByteAt(offset); }
float Real(size_t offset) { return SetupValueAt<float>(offset); }
std::string Bytes(size_t offset, size_t count) { return SetupBytesAt(offset, count); }

// Sends command lines through the interpreter and looks at the raw bytes of the setup. Every test
// begins with default settings and channel 0.
class ChannelCommands : public CommandLinkFixture {
protected:
    void SetUp() override {
        CommandLinkFixture::SetUp();
        // The copy must be taken before the reset below, or TearDown would restore the defaults
        // and not the former setup. The record is more than 30 kB long and is therefore held on
        // the heap.
        saved_ = std::make_unique<SetupRecord>(gSetup);
        ResetSetupToDefaults();
        gActiveChannel = 0;
        gRemoteReadingUnit = 0;
        gRemoteSettingsChanged = 0;
    }
    void TearDown() override {
        gSetup = *saved_;
        gActiveChannel = 0;
        gRemoteReadingUnit = 0;
        // Only one test sets this; cleared here so that the other tests keep the full set of
        // channels.
        gTenChannelVariant = 0;
    }
    std::unique_ptr<SetupRecord> saved_;
};

TEST_F(ChannelCommands, ChannelKeywordsSelectByIndexAndClamp) {
    struct Case {
        const char* keyword;
        uint8_t channel;
    };
    // A letter stands for 20 analog channels, so B3 is 20 + 2 = 22 and J20 is 9 * 20 + 19 = 199.
    // K1 to K4 follow from 200. A function letter stands for 4 channels from 204 on, so FJ4 is 204
    // + 9 * 4 + 3 = 243. LOG comes after the last of them, and ALL selects channel 0.
    const Case cases[] = {{"A1", 0}, {"B3", 22}, {"J20", 199}, {"K1", 200}, {"K4", 203},
                          {"FA1", 204}, {"FJ4", 243}, {"LOG", 244}, {"ALL", 0}};
    for (const Case& c : cases) {
        // 77 is the index of none of the keywords, so a command that selects nothing is noticed.
        gActiveChannel = 77;
        gRemoteSettingsChanged = 0;
        EXPECT_EQ(ErrorAfter(std::string("CHannel ") + c.keyword), 0) << c.keyword;
        EXPECT_EQ(gActiveChannel, c.channel) << c.keyword;
        EXPECT_EQ(gRemoteSettingsChanged.load(), 1) << c.keyword;
    }
    gTenChannelVariant = 1;
    Ask("CHannel B1\n");
    // On the full model B1 would be index 20.
    EXPECT_EQ(gActiveChannel, 0) << "the ten-channel model has no B1";
}

TEST_F(ChannelCommands, ChannelQueryNamesTheChannelThenItsValue) {
    Ask("CHannel B3\n");
    const std::string reply = Ask("CHannel ?\n");
    EXPECT_EQ(reply.rfind(":CHANNEL B3;", 0), 0u) << reply;
    // Only the presence of a value is checked, because its text depends on the current reading.
    EXPECT_GT(reply.size(), strlen(":CHANNEL B3;\n")) << "the value text follows: " << reply;
    EXPECT_EQ(reply.back(), '\n');
}

// One place to look at after a command. Commands that write several fields appear once per field.
struct WriteCase {
    const char* lines;  // after «CHannel A1»
    size_t offset;
    int width;          // 1 byte, 4 float
    float value;
};

TEST_F(ChannelCommands, SetFormsLandAtTheirOffsets) {
    // A PT100 value is stored times 100, so 12.5 becomes 1250; for a PT1000 the 50 is limited to
    // 30 and stored as 3000. FILter 0 clears the switch but keeps the 2.5. CALDEC sets the screen
    // position back to 0. On a function channel coefficients B and C trade places, B going to
    // kCoefC and C to kCoefB. A sampling period that is not in the series, such as 7, gives code 0
    // and does not keep the former code.
    const WriteCase cases[] = {
        {"TYPe:SHUNT 2.5", kType, 1, 1},
        {"TYPe:SHUNT 2.5", kShunt, 4, 2.5f},
        {"CHannel A2\nTYPe:PT100 W3,12.5", kType + 1, 1, 2},
        {"CHannel A2\nTYPe:PT100 W3,12.5", kPtWires + 1, 1, 1},
        {"CHannel A2\nTYPe:PT100 W3,12.5", kPtResistance + 4, 4, 1250.0f},
        {"TYPe:PT1000 W2,50", kPtResistance, 4, 3000.0f},
        {"TYPe:PT1000 W2,50", kType, 1, 7},
        {"TYPe:RESistance", kType, 1, 8},
        {"TYPe:THErmo K,NOCOMP,FAR", kType, 1, 3},
        {"TYPe:THErmo K,NOCOMP,FAR", kThermocouple, 1, 1},
        {"TYPe:THErmo K,NOCOMP,FAR", kCompensationOff, 1, 1},
        {"TYPe:THErmo K,NOCOMP,FAR", kTemperatureUnit, 1, 1},
        {"CHannel K1\nTYPe:FREQ", kType + 200, 1, 4},
        {"CHannel K2\nTYPe:COUnter", kType + 201, 1, 6},
        {"CHannel K3\nTYPe:PWM", kType + 202, 1, 9},
        {"UNIT KEL", kTemperatureUnit, 1, 2},
        {"FILter 2.5", kFilterOn, 1, 1},
        {"FILter 2.5", kFilter, 4, 2.5f},
        {"FILter 2.5\nFILter 0", kFilterOn, 1, 0},
        {"FILter 2.5\nFILter 0", kFilter, 4, 2.5f},
        {"RANGE 10,0.5,-20", kRange, 4, 10.0f},
        {"RANGE 10,0.5,-20", kZero, 4, 0.5f},
        {"RANGE 10,0.5,-20", kScreenPosition, 1, static_cast<uint8_t>(-20)},
        {"RANGE 10,0.5,-20\nCALDEC 20,1", kScreenPosition, 1, 0},
        {"CALDEC 20,1", kRange, 4, 20.0f},
        {"THREshold S2,ON,1.5", kThresholds + 4, 4, 1.5f},
        {"THREshold S2,ON,1.5", kThresholdEnables + 1, 1, 1},
        {"CHannel B3\nTHREshold S1,ON,-2", kThresholds + 8 * 22, 4, -2.0f},
        {"FUNCMATH AX", kScalingLaw, 1, 2},
        {"COEFf A,3", kCoefA, 4, 3.0f},
        {"COEFf B,2", kCoefB, 4, 2.0f},
        {"COEFf X1,4", kCoefB, 4, 4.0f},
        {"COEFf Y1,5", kCoefC, 4, 5.0f},
        {"COEFf X2,6", kCoefA, 4, 6.0f},
        {"COEFf D,7", kCoefD, 4, 7.0f},
        {"COEFf K,8", kCoefB, 4, 8.0f},
        {"CHannel FA1\nCOEFf B,2", kCoefC + 4 * 204, 4, 2.0f},
        {"CHannel FA1\nCOEFf C,9", kCoefB + 4 * 204, 4, 9.0f},
        {"CHannel FA1\nFUNCXY A1,DIV,A2", kSourceX, 1, 0},
        {"CHannel FA1\nFUNCXY A1,DIV,A2", kSourceY, 1, 1},
        {"CHannel FA1\nFUNCXY A1,DIV,A2", kOperation, 1, 3},
        {"CHANNELSAMPPERIOD 10", kPeriodCode, 1, 3},
        {"CHANNELSAMPPERIOD 100", kPeriodCode, 1, 6},
        {"CHANNELSAMPPERIOD 10\nCHANNELSAMPPERIOD 7", kPeriodCode, 1, 0},
        {"CHannel K4\nCHANNELSAMPPERIOD 2", kPeriodCode + 203, 1, 1},
    };
    for (const WriteCase& c : cases) {
        ResetSetupToDefaults();
        // The reset does not choose a channel, so each case selects A1 first; a CHannel line of
        // its own then overrides that.
        EXPECT_EQ(ErrorAfter(std::string("CHannel A1\n") + c.lines), 0) << c.lines;
        if (c.width == 1) {
            // The position -20 is in the table as the byte 236, which a float holds exactly.
            EXPECT_EQ(Byte(c.offset), static_cast<uint8_t>(c.value)) << c.lines;
        } else {
            EXPECT_FLOAT_EQ(Real(c.offset), c.value) << c.lines;
        }
    }
}

TEST_F(ChannelCommands, TextsArePaddedWithBlanks) {
    // Read before the command, to show that the 27 bytes written for A1 stop where the name of A2
    // begins.
    const std::string neighbour = Bytes(kNames + 27, 27);
    Ask("CHannel A1\nNAMe 'Pump'\nUNITFunction 'bar'\n");
    // Four letters and 22 blanks fill the 26 characters, and the 27th byte is the terminator. The
    // unit has six characters and a terminator. The queries below return both texts without the
    // padding.
    EXPECT_EQ(Bytes(kNames, 27), std::string("Pump") + std::string(22, ' ') + std::string(1, '\0'));
    EXPECT_EQ(Bytes(kUnits, 7), std::string("bar   ") + std::string(1, '\0'));
    EXPECT_EQ(Bytes(kNames + 27, 27), neighbour) << "A2's name untouched";
    EXPECT_EQ(Ask("NAMe ?\nUNITFunction ?\n"), ":NAME 'Pump'\n:UNITFUNCTION 'bar'\n");
}

struct ReplyCase {
    const char* lines;
    const char* reply;
};

TEST_F(ChannelCommands, QueriesAnswerAsTheyWereSet) {
    // Replies come from the stored state, not from an echo of the command: the PT1000 resistance
    // of 50 returns as 30, a filter switched off reads 0 although its value is kept, and OFFAUTO
    // stays OFF after ON. COEFF lists A, B and C under the law AX but X1, Y1, X2 and Y2 under
    // NONe. Positions and periods are right-aligned in three places, and the threshold and
    // coefficient lists end with a comma.
    const ReplyCase cases[] = {
        {"TYPe:PT100 W3,12.5\nTYPe ?", ":TYPE:PT100 W3,+1.250E+01\n"},
        {"TYPe:PT1000 W2,50\nTYPe ?", ":TYPE:PT1000 W2,+3.000E+01\n"},
        {"TYPe:VOLtage\nTYPe ?", ":TYPE:VOLTAGE \n"},
        {"TYPe:THErmo K,NOCOMP,FAR\nTYPe ?", ":TYPE:THERMO K,NOCOMP,FAR\n"},
        {"TYPe:SHUNT 2.5\nTYPe ?", ":TYPE:SHUNT +2.500E+00\n"},
        {"UNIT KEL\nUNIT ?", ":UNIT KEL\n"},
        {"FILter 2.5\nFILter ?", ":FILTER +2.500E+00\n"},
        {"FILter 2.5\nFILter 0\nFILter ?", ":FILTER +0.000E+00\n"},
        {"RANGE 10,0,0\nRANGE ?", ":RANGE +1.000E+01,+0.000E+00,  0\n"},
        {"RANGE 10,0.5,-20\nRANGE ?", ":RANGE +1.000E+01,+5.000E-01,-20\n"},
        {"CALDEC 20,1\nCALDEC ?", ":CALDEC +2.000E+01,+1.000E+00\n"},
        {"THREshold S1,OFF,-3\nTHREshold S2,ON,1.5\nTHREshold ?",
         ":THRESHOLD S1,OFF,-3.000E+00,S2,ON,+1.500E+00,\n"},
        {"FUNCMATH SQRX\nFUNCMATH ?", ":FUNCMATH SQRX\n"},
        {"FUNCMATH AX\nCOEFf A,3\nCOEFf B,2\nCOEFf C,1\nCOEFf ?",
         ":COEFF A,+3.000E+00,B,+2.000E+00,C,+1.000E+00,\n"},
        {"FUNCMATH NONe\nCOEFf X1,1\nCOEFf Y1,2\nCOEFf X2,3\nCOEFf Y2,4\nCOEFf ?",
         ":COEFF X1,+1.000E+00,Y1,+2.000E+00,X2,+3.000E+00,Y2,+4.000E+00,\n"},
        {"CHannel FA1\nFUNCXY A1,DIV,A2\nFUNCXY ?", ":FUNCXY A1,DIV,A2\n"},
        {"CHANNELSAMPPERIOD 10\nCHANNELSAMPPERIOD ?", ":CHANNELSAMPPERIOD  10\n"},
        {"OFFAUto ON\nOFFAUto ?", ":OFFAUTO OFF\n"},
    };
    for (const ReplyCase& c : cases) {
        ResetSetupToDefaults();
        Ask("CHannel A1\n");
        EXPECT_EQ(Ask(std::string(c.lines) + "\n"), c.reply) << c.lines;
    }
}

// Also used for the refused queries further down; error 0 means that the command is ignored
// without an error.
struct RefusalCase {
    const char* channel;
    const char* lines;
    int error;
};

// A refused or ignored command leaves every byte of the setup as it was.
TEST_F(ChannelCommands, RefusalsChangeNothing) {
    // Error 3 is raised when the command does not exist for the kind of channel selected. The
    // cases with 0 are ignored silently, such as a voltage type on K1 or a filter on FA1, so a
    // remote program cannot tell them from success by the error alone.
    const RefusalCase cases[] = {
        {"LOG", "NAMe 'X'", 3},
        {"LOG", "UNITFunction 'X'", 3},
        {"LOG", "RANGE 10,0,0", 3},
        {"LOG", "CALDEC 10,0", 3},
        {"LOG", "THREshold S1,ON,1", 3},
        {"LOG", "COEFf A,2", 3},
        {"LOG", "CHANNELSAMPPERIOD 10", 3},
        {"FA1", "CHANNELSAMPPERIOD 10", 3},
        {"FA1", "TYPe:VOLtage", 3},
        {"FA1", "UNIT CEL", 3},
        {"FA1", "FUNCMATH AX", 3},
        {"A1", "FUNCMATH ADVDT", 3},
        {"A1", "FUNCMATH AINTV", 3},
        {"A1", "FUNCXY A1,PLUS,A2", 3},
        {"K1", "TYPe:VOLtage", 0},
        {"A1", "TYPe:FREQ", 0},
        {"FA1", "FILter 2", 0},
        {"A1", "TYPe:GAUge HALF,2V,2.0", 0},
        {"A1", "OFFAUto ON", 0},
    };
    for (const RefusalCase& c : cases) {
        ResetSetupToDefaults();
        Ask(std::string("CHannel ") + c.channel + "\n");
        // Taken after the channel has been selected, so the comparison covers the refused command
        // alone. It spans the whole record and would also show a write to a field nobody expected.
        const std::vector<uint8_t> before(Image(), Image() + sizeof gSetup);
        EXPECT_EQ(ErrorAfter(c.lines), c.error) << c.channel << " " << c.lines;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), Image())) << c.channel << " " << c.lines;
    }
}

TEST_F(ChannelCommands, QueriesOutsideTheirChannelsAnswerNothingButTheError) {
    const RefusalCase cases[] = {
        {"FA1", "TYPe ?", 3}, {"LOG", "FILter ?", 3}, {"FA1", "UNIT ?", 3},  {"LOG", "FUNCMATH ?", 3},
        {"A1", "FUNCXY ?", 3}, {"LOG", "NAMe ?", 3},  {"LOG", "RANGE ?", 3}, {"FA1", "CHANNELSAMPPERIOD ?", 3},
    };
    for (const RefusalCase& c : cases) {
        Ask(std::string("CHannel ") + c.channel + "\n");
        EXPECT_EQ(Ask(std::string(c.lines) + "\n"), "") << c.channel << " " << c.lines;
        // An empty command adds no error of its own, so this fetches the one left by the query
        // above.
        EXPECT_EQ(ErrorAfter(""), c.error) << c.channel << " " << c.lines;
    }
}

TEST_F(ChannelCommands, CalDecAloneLeavesThePageAlone) {
    Ask("CHannel A1\n");
    // Selecting a channel sets the flag too, as the first test shows, so it has to be cleared
    // before CALDEC is tried.
    gRemoteSettingsChanged = 0;
    Ask("CALDEC 20,1\n");
    EXPECT_EQ(gRemoteSettingsChanged.load(), 0);
    Ask("RANGE 20,1,0\n");
    EXPECT_EQ(gRemoteSettingsChanged.load(), 1);
}

TEST_F(ChannelCommands, ReadingsListTheChannelsInUse) {
    ChannelSetClear(&gSetup.RecordedChannels);
    gSetup.LogicEnabled = 0;
    // With no recorded channel and the logic inputs off, the reply is still a line, though without
    // any entry.
    EXPECT_EQ(Ask("RDC ?\n"), "\n");
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    ChannelSetAdd(&gSetup.RecordedChannels, 22);
    gChannelValues[0] = 65535;
    gChannelValues[22] = 0;
    gRemoteReadingUnit = 1;
    // In this unit the full 16-bit code 65535 reads 10000, and each number is right-aligned in
    // five places. The channels come in index order.
    EXPECT_EQ(Ask("RDC ?\n"), "A1:10000,B3:    0,\n");
    gRemoteReadingUnit = 0;
    const std::string iso = Ask("RDC ?\n");
    EXPECT_EQ(iso.rfind("A1:>", 0), 0u) << "a code at the top of the scale reads above: " << iso;
    EXPECT_NE(iso.find(",B3:<"), std::string::npos) << iso;
    gSetup.LogicEnabled = 1;
    const std::string withLogic = Ask("RDC ?\n");
    const size_t at = withLogic.find("Log=");
    ASSERT_NE(at, std::string::npos) << withLogic;
    // Four characters for the label, sixteen for the inputs and one for the line end.
    EXPECT_EQ(withLogic.size() - at, 4u + 16u + 1u) << "sixteen inputs, no comma after them: " << withLogic;
}

// In power analysis the readings are the items in use, each as its
// read-out line shows it; the logic item gives the sixteen inputs. Nothing
// of the setup changes.
TEST_F(ChannelCommands, ReadingsOfAnAnalysisAreItsItems) {
    gSetup.AnalysisMode = 1;
    gSetup.AnalysisItemCount = 2;
    // The item table is not part of gSetup, so the fixture does not restore it; it is saved here
    // and put back by hand at the end.
    const uint32_t saved[2] = {gEpaItems[0], gEpaItems[1]};
    // Index 22 is channel B3.
    gEpaItems[0] = MakeEpaItem(kEpaItemChannel, 0, 0, 22);
    gEpaItems[1] = MakeEpaItem(kEpaItemLogic);
    char first[kEpaReadoutTextSize];
    // The expected text comes from the formatter of the read-out line, so the test follows that
    // formatter and fixes only the order and the separators of the reply.
    FormatEpaReadout(first, 0);
    ASSERT_NE(first[0], 0);
    const std::vector<uint8_t> before(Image(), Image() + sizeof gSetup);
    const std::string reply = Ask("RDC ?\n");
    EXPECT_EQ(reply.rfind(std::string(first) + ",Log=", 0), 0u) << reply;
    // The 1 is the comma after the first item, 4 and 16 are the label and the inputs, and the
    // final 2 are a comma and the line end. Unlike in the list of recorded channels, a comma
    // follows the logic inputs here.
    EXPECT_EQ(reply.size(), strlen(first) + 1 + 4 + 16 + 2) << reply;
    EXPECT_EQ(ErrorAfter(""), 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), Image()));
    gSetup.AnalysisItemCount = 0;
    EXPECT_EQ(Ask("RDC ?\n"), "\n");
    gEpaItems[0] = saved[0];
    gEpaItems[1] = saved[1];
}

}  // namespace

namespace {

#ifndef NDEBUG
// Built only when NDEBUG is not defined, as the standard assert does nothing in other builds.
// EXPECT_DEATH runs its statement in a child process, so the test program itself goes on.
TEST(ChannelEntryDeathTest, AnIndexPastItsArrayStopsTheProgram) {
    // A valid index comes back unchanged, so the call can stand directly inside the brackets of an
    // array access. 243 is the last of the 244 channels.
    EXPECT_EQ(ChannelEntry(243, kChannelSlots), 243);
    EXPECT_DEATH(ChannelEntry(244, kChannelSlots), "");
    // 204 is a valid channel, the first function channel FA1, but it lies just past the arrays
    // kept for analog channels; the limit passed in has to match the array.
    EXPECT_DEATH(ChannelEntry(204, kAnalogChannelSlots), "");
    EXPECT_DEATH(ChannelEntry(-1, kChannelSlots), "");
}
#endif

}  // namespace
