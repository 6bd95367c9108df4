// The power-analysis set-up pages as a lab reaches them: pages 16 and 15
// shown by the board, touched, and the setup read back over the command link
// byte for byte; the settings kept across a restart; the Modbus port left
// alone by the item moves.
#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/setup_offsets.h"

namespace {

// Drives the instrument as a separate process: elements are found by name in its element tree and
// tapped at their centre, then the setup is read back over the command link as one byte image. The
// tests compare images taken before and after a touch, so they see both the stored value and any
// byte that should have stayed. Reading needs remote mode and touching needs local mode, so each
// read switches over and back. The fixture owns the process and the link; Start must run before
// anything uses either.
constexpr int kLinkPort = 23;
constexpr int kModbusPort = 502;

using Element = TreeElement;

// Copies the bytes out because an offset in the image need not be aligned for a 32-bit read. There
// is no bounds check: offset + 4 must lie within the image, which SetupImage keeps at one fixed
// length even when a read fails.
uint32_t WordAt(const std::string& image, size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, image.data() + offset, 4);
    return v;
}
float FloatAt(const std::string& image, size_t offset) {
    float v = 0;
    std::memcpy(&v, image.data() + offset, 4);
    return v;
}
// Compares only up to the shorter length, so a difference in length is not reported; images from
// SetupImage all have the same length.
std::set<size_t> Changed(const std::string& a, const std::string& b) {
    std::set<size_t> out;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) out.insert(i);
    return out;
}
// Each offset is followed by a space, the last one too: {5, 9} gives "5 9 ". Expected strings must
// therefore end in a space.
std::string Describe(const std::set<size_t>& offsets) {
    std::string out;
    for (size_t o : offsets) out += std::to_string(o) + " ";
    return out;
}

class PowerSetupSystem : public ::testing::Test {
protected:
    // The link is dropped before the process stops. A test that has already stopped the
    // instrument, or never got it running, skips the exit check.
    void TearDown() override {
        link_.reset();
        if (instrument_.Running()) {
            EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        }
    }
    // Also used to start again after a Stop, so the port is asked for and the link made anew each
    // time. A failed ASSERT here leaves only this function, not the test that called it.
    void Start() {
        ASSERT_TRUE(instrument_.StartAndWaitReady({"--screen", "none"}));
        ASSERT_TRUE(instrument_.WaitPage(10));
        link_ = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
        ASSERT_TRUE(link_->connected());
        // Connecting puts the instrument in remote mode, whose overlay takes
        // no touch: back to local before the first touch.
        ASSERT_TRUE(WaitFor([&] { return instrument_.Status()["remote"] == "1"; }));
        ASSERT_TRUE(link_->SendLine("*LOC"));
        ASSERT_TRUE(instrument_.WaitLocal());
    }
    static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // Generous: a machine loaded with ThreadSanitizer runs takes seconds
    // to open a window.
    template <class Predicate>
    static bool WaitFor(Predicate holds, int ms = InstrumentProcess::kWaitMs) {
        // Only the sleeps count towards ms, not the time the predicate takes, so a predicate that
        // reads the setup can make the real wait longer. The check after the loop gives one last
        // chance once the time is used up.
        for (int waited = 0; waited < ms; waited += 50, Wait(50))
            if (holds()) return true;
        return holds();
    }
    std::vector<Element> Tree() {
        std::vector<Element> elements;
        for (const std::string& line : instrument_.ListCommand("tree")) elements.push_back(ParseTreeLine(line));
        return elements;
    }
    Element Find(const std::string& name) {
        for (const Element& e : Tree())
            if (e.name == name) return e;
        // A name not in the tree gives an empty Element, which callers take as not shown; Keypad
        // relies on this to see that the pad has closed.
        return {};
    }
    bool Opened(const std::string& windowClass) {
        for (const Element& e : Tree())
            if (e.type == windowClass && e.visible) return true;
        return false;
    }
    bool Shows(const std::string& text) {
        for (const Element& e : Tree())
            if (e.visible && e.w > 0 && e.text == text) return true;
        return false;
    }
    void Touch(const std::string& name) {
        Element e;
        // The predicate keeps the element it accepted, so the tap uses the position from the same
        // tree reading that showed it visible with a width.
        ASSERT_TRUE(WaitFor([&] { return (e = Find(name)).visible && e.w > 0; })) << name << " is not shown";
        ASSERT_TRUE(instrument_.TapAt(e.x + e.w / 2, e.y + e.h / 2));
        // What the touch asked of the main loop is done a pass later.
        instrument_.WaitLoopPasses();
    }
    // Takes digits and a point only: "0.5" touches keys 0, 10 and 5, then 18 to confirm. It
    // returns once the pad has gone, so the next touch cannot land on it.
    void Keypad(const std::string& keys) {
        ASSERT_TRUE(WaitFor([&] { return Find("grdNum").w > 0; })) << "the keypad is open";
        for (char k : keys) Touch("btngrdNum_" + std::to_string(k == '.' ? 10 : k - '0'));
        Touch("btngrdNum_18");
        ASSERT_TRUE(WaitFor([&] { return Find("grdNum").w == 0; })) << "the keypad closed";
        instrument_.WaitLoopPasses();
    }
    // Goes back to local mode before returning, so a touch may follow directly. The block's head
    // is cut off, so the offsets count from the first byte after it. A short read fails the EXPECT
    // and gives zeros of the full length, which keeps indexing by the callers within bounds.
    std::string SetupImage() {
        std::string block;
        EXPECT_TRUE(link_->SendLine("*REM"));
        EXPECT_TRUE(link_->SendLine("READSETup ?"));
        EXPECT_TRUE(link_->ReadBytes(kSetupBlock, &block));
        EXPECT_TRUE(link_->SendLine("*LOC"));
        EXPECT_TRUE(instrument_.WaitLocal());
        return block.size() == kSetupBlock ? block.substr(kBlockHead) : std::string(kSetupBlock - kBlockHead, '\0');
    }
    // A page's own first refresh stores what it shows (a slow machine runs
    // it after the page has settled): an image that no longer changes over
    // passes of the main loop, to compare a touch's change with.
    std::string SettledSetupImage() {
        std::string settled = SetupImage();
        // Ends when two reads in a row agree, or at the deadline with the last image read.
        for (InstrumentProcess::Deadline until; until.Pending();) {
            instrument_.WaitLoopPasses();
            const std::string again = SetupImage();
            if (again == settled) break;
            settled = again;
        }
        return settled;
    }
    InstrumentProcess instrument_{"power-setup"};
    std::unique_ptr<CommandLinkClient> link_;
};

TEST_F(PowerSetupSystem, NetworkPageTouchesStoreWhatTheyShowAndNothingElse) {
    instrument_.PlaceFile("board.json", R"({ "modules": 3 })");
    Start();
    ASSERT_EQ(instrument_.Command("page 16"), "ok page 16 Page_AnalyseReseau");
    std::string before = SettledSetupImage();
    Touch("rbtgrdTypeReseau_1");
    std::string after = SetupImage();
    // The stored code is not the button's index: button 1 stores 2, while button 0 stores 0 in the
    // next test.
    EXPECT_EQ(after[kNetworkType], 2);
    EXPECT_EQ(Describe(Changed(before, after)), std::to_string(kNetworkType) + " ");
    EXPECT_TRUE(Shows("L1"));
    EXPECT_TRUE(Shows("L2"));
    EXPECT_TRUE(Shows("L3"));
    EXPECT_TRUE(Shows("A3"));
    EXPECT_TRUE(Shows("A4"));

    // Each step starts from the previous step's image, so earlier changes are not counted again.
    before = after;
    Touch("btngrdTension_6");
    Keypad("2500");
    after = SetupImage();
    // The value is stored scaled, with its unit in a separate byte: 2500 comes back as 2.5 with
    // unit 2, and 0.5 below as 500 with unit 0.
    EXPECT_FLOAT_EQ(FloatAt(after, kNominalVoltage), 2.5f);
    EXPECT_EQ(after[kNominalVoltageUnit], 2);
    // Checks a range, not an exact list, since bytes that happen to be equal in both floats do not
    // show up: going from 240 to 2.5 changes only two of the four.
    for (size_t at : Changed(before, after))
        EXPECT_TRUE(at == kNominalVoltageUnit || (at >= kNominalVoltage && at < kNominalVoltage + 4)) << at;

    before = after;
    Touch("btngrdCourant_9");
    Keypad("0.5");
    after = SetupImage();
    EXPECT_FLOAT_EQ(FloatAt(after, kNominalCurrent), 500.0f);
    EXPECT_EQ(after[kNominalCurrentUnit], 0);
    for (size_t at : Changed(before, after))
        EXPECT_TRUE(at == kNominalCurrentUnit || (at >= kNominalCurrent && at < kNominalCurrent + 4)) << at;

    before = after;
    Touch("rbtgrdCourant_1");
    after = SetupImage();
    EXPECT_EQ(after[kCurrentInput], 2) << "a current transformer in the engine's code";
    EXPECT_EQ(Describe(Changed(before, after)), std::to_string(kCurrentInput) + " ");
    EXPECT_TRUE(Find("btngrdCourant_7").visible) << "the transformer shows the shunt row too";

    // Kept across a shutdown and a restart.
    link_.reset();
    ASSERT_EQ(instrument_.Stop(), 0) << instrument_.Log();
    Start();
    const std::string restarted = SetupImage();
    EXPECT_EQ(restarted[kNetworkType], 2) << "still three-phase";
    EXPECT_FLOAT_EQ(FloatAt(restarted, kNominalVoltage), 2.5f);
    EXPECT_EQ(restarted[kCurrentInput], 2);
}

TEST_F(PowerSetupSystem, ResetSinglePhaseAndARefusalDuringARun) {
    instrument_.PlaceFile("board.json", R"({ "modules": 3 })");
    Start();
    ASSERT_EQ(instrument_.Command("page 16"), "ok page 16 Page_AnalyseReseau");
    Touch("btngrdTension_6");
    Keypad("400");
    // 400 differs from the default of 240, so finding 240 afterwards proves the reset took place.
    ASSERT_FLOAT_EQ(FloatAt(SetupImage(), kNominalVoltage), 400.0f);
    // "Initialisation", answered yes: the analysis defaults are back.
    Touch("btngrdTypeReseau_2");
    ASSERT_TRUE(WaitFor([&] { return Opened("Wnd_Attention"); }));
    Touch("btngrdAttention_2");
    EXPECT_TRUE(WaitFor([&] { return FloatAt(SetupImage(), kNominalVoltage) == 240.0f; }));
    ASSERT_TRUE(WaitFor([&] { return Find("rbtgrdTypeReseau_0").visible; }));
    Touch("rbtgrdTypeReseau_0");
    EXPECT_EQ(SetupImage()[kNetworkType], 0);
    EXPECT_TRUE(Shows("L"));
    EXPECT_TRUE(Shows("N"));
    EXPECT_FALSE(Shows("L3"));

    // A run started over the link: a value button is refused, nothing changes.
    EXPECT_TRUE(link_->SendLine("*REM"));
    // The test sends no stop for this run, so TearDown's clean exit is checked without one.
    EXPECT_TRUE(link_->SendLine("RECord ON"));
    EXPECT_TRUE(link_->Local());
    EXPECT_TRUE(instrument_.WaitLocal());
    const std::string before = SetupImage();
    Touch("btngrdTension_6");
    EXPECT_TRUE(WaitFor([&] { return Opened("Wnd_Erreur"); }));
    // Checked after the error window has appeared, when the touch has been dealt with; earlier, a
    // missing keypad would prove nothing.
    EXPECT_FALSE(Opened("Wnd_Num"));
    bool refused = false;
    // The escapes are the UTF-8 bytes of ê and é, matched as part of a longer text.
    for (const Element& e : Tree()) refused |= e.text.find("Arr\xc3\xaater le trac\xc3\xa9") != std::string::npos;
    EXPECT_TRUE(refused) << "Arrêter le tracé ou l'acquisition";
    const std::string after = SetupImage();
    // Compares bytes 20340 to 20451 instead of the whole image.
    EXPECT_EQ(after.substr(20340, 112), before.substr(20340, 112)) << "no analysis setting changed";
    EXPECT_EQ(after[kNetworkType], before[kNetworkType]);
}

TEST_F(PowerSetupSystem, ItemTicksReorderTheTableAndTheModbusPortStays) {
    instrument_.PlaceFile("board.json", R"({ "modules": 3 })");
    Start();
    ASSERT_EQ(instrument_.Command("page 15"), "ok page 15 Page_TriggerEPA");
    // The page's own first refresh stores the record length it shows.
    const std::string before = SettledSetupImage();
    // The cast keeps the count from turning negative where char is signed.
    const int count = static_cast<uint8_t>(before[kItemCount]);
    // With all fourteen places active there would be no inactive place for the ticked item to move
    // to.
    ASSERT_LT(count, 14);
    // The first word of the colour table holds the Modbus port, not item 0's colour, so code that
    // moves or recolours items must leave it alone.
    ASSERT_EQ(WordAt(before, kItemColours), static_cast<uint32_t>(kModbusPort));
    // Ticking the last row's box makes that item the first inactive place's.
    Touch("chkgrdParamEPA_69");
    const std::string after = SetupImage();
    EXPECT_EQ(static_cast<uint8_t>(after[kItemCount]), count + 1);
    // The last of the fourteen words, index 13, moves to index count: with 4 active items, the
    // word at +52 ends up at +16.
    EXPECT_EQ(WordAt(after, kItemWords + 4 * count), WordAt(before, kItemWords + 4 * 13));
    EXPECT_EQ(WordAt(after, kItemColours), static_cast<uint32_t>(kModbusPort));
    for (size_t at : Changed(before, after)) {
        // Each table is fourteen 4-byte words, 56 bytes. The colour range starts 4 bytes in, so a
        // change to the port word fails here.
        const bool table = at == kItemCount || (at >= kItemWords && at < kItemWords + 56) ||
                           (at >= kItemLow && at < kItemLow + 56) || (at >= kItemHigh && at < kItemHigh + 56) ||
                           (at >= kItemColours + 4 && at < kItemColours + 56);
        EXPECT_TRUE(table) << "byte " << at << " outside the first fourteen items";
    }
    // Item 0's colour chosen on the palette: shown, and the port word kept.
    Touch("btngrdParamEPA_97");
    ASSERT_TRUE(WaitFor([&] { return Opened("Wnd_Couleur"); }));
    Touch("btngrdCouleur_35");
    Touch("btngrdCouleur_51");
    ASSERT_TRUE(WaitFor([&] { return !Opened("Wnd_Couleur"); }));
    const std::string coloured = SetupImage();
    EXPECT_EQ(WordAt(coloured, kItemColours), static_cast<uint32_t>(kModbusPort));
    // The other thirteen colour words, 52 bytes, are unchanged by item 0's new colour.
    EXPECT_EQ(coloured.substr(kItemColours + 4, 52), after.substr(kItemColours + 4, 52));
    modbus_t* context = modbus_new_tcp("127.0.0.1", instrument_.Port(kModbusPort));
    ASSERT_NE(context, nullptr);
    modbus_set_response_timeout(context, 2, 0);
    uint16_t pair[2] = {};
    bool answered = false;
    for (InstrumentProcess::Deadline until; until.Pending() && !answered;) {
        // The read is tried only after a successful connect and must return both registers. A
        // failed try closes the connection, so the next one connects afresh.
        answered = modbus_connect(context) == 0 && modbus_read_input_registers(context, 8, 2, pair) == 2;
        if (!answered) {
            modbus_close(context);
            Wait(100);
        }
    }
    modbus_close(context);
    modbus_free(context);
    EXPECT_TRUE(answered) << "the Modbus server answers on its port";

    // A name button opens the measured-quantity window; "Energie" leaves
    // only the range row.
    Touch("btngrdParamEPA_111");
    ASSERT_TRUE(WaitFor([&] { return Opened("Wnd_ParamEPA"); }));
    Touch("rbtgrdGrandeurEPA_3");
    // The low four bits of an item's word hold the measured quantity; button 3 stores 3. Waiting
    // for it means the groups below are looked up after the choice has been stored.
    EXPECT_TRUE(WaitFor([&] { return (WordAt(SetupImage(), kItemWords) & 0xF) == 3; }));
    EXPECT_TRUE(Find("grdCalibreEPA").visible);
    for (const char* group : {"grdTypeEPATension", "grdTypeEPAPuissance", "grdVoieTension", "grdVoieCourant",
                              "grdHarmoniqueMono", "grdHarmoniqueTri", "grdVoiesSuppl"})
        EXPECT_FALSE(Find(group).visible) << group;
    EXPECT_EQ(WordAt(SetupImage(), kItemColours), static_cast<uint32_t>(kModbusPort));
}

}  // namespace
