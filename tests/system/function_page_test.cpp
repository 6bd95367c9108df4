// The function-channel page as a user reaches it: from the home page by
// touch, FA1 made the sum of A2 and A3 over the command link, its name
// typed on the keyboard, its range and maximum typed on the keypad, and the
// value the instrument gives FA1 in each range.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/loopback_client.h"
#include "tests/system/setup_offsets.h"

namespace {

constexpr size_t kNameSize = 27;
constexpr int kFa1 = 204;
constexpr int kLinkPort = 23;
constexpr int kHttpPort = 8080;

float FloatAt(const std::string& image, size_t offset) {
    float value = 0;
    if (offset + 4 <= image.size()) std::memcpy(&value, image.data() + offset, 4);
    return value;
}

class FunctionPageSystem : public ::testing::Test {
protected:
    void SetUp() override {
        std::string setup;
        ASSERT_TRUE(instrument_.FreshSetupWithoutChannels(&setup));
        // A1, A2 and A3 (the module's first input leaves the scan for its
        // temperature cycle: A1's value stands still meanwhile, so A2 and
        // A3 are the sources), FA1, and the function channels admitted.
        setup[kRecordedChannels] = 7;
        setup[kRecordedChannels + kFa1 / 8] = static_cast<char>(1 << (kFa1 % 8));
        setup[kRecordedChannels + 32] = 1;
        instrument_.PlaceFile("FlashDisk/qes580.cnf", setup);
        instrument_.PlaceFile("board.json", R"({ "modules": 4, "signals": { "A2": "dc 4", "A3": "dc 3" } })");
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        link_ = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
        ASSERT_TRUE(link_->connected());
        // The sources' ranges hold their levels (a source is read within its
        // range); the formula over the link: a x A2 + c x A3 + b. On a
        // function channel the link's B names c, the factor of the second
        // source, and its C names b, the constant.
        for (const char* line : {"*REM", "CHannel A2", "RANGE 10,0,0", "CHannel A3", "RANGE 10,0,0", "CHannel FA1", "FUNCXY A2,PLUS,A3", "COEFf A,1", "COEFf B,1", "COEFf C,0"})
            EXPECT_TRUE(link_->SendLine(line)) << line;
        ASSERT_TRUE(instrument_.WaitPage(10)) << "the cover leads to the chart page";
        EXPECT_TRUE(link_->Local());
        ASSERT_TRUE(instrument_.WaitLocal());
        ASSERT_TRUE(TouchWhenShown("btngrdStatus_38"));
        ASSERT_TRUE(instrument_.WaitPage(2));
        ASSERT_TRUE(TouchWhenShown("btngrdPage_4"));
        ASSERT_TRUE(instrument_.WaitPage(7)) << "the function button leads to the function page";
    }
    void TearDown() override {
        link_.reset();
        EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
    }
    ::testing::AssertionResult TouchWhenShown(const std::string& name) { return instrument_.TapWhenShown(name); }
    std::vector<std::string> Tree() { return instrument_.ListCommand("tree"); }
    static bool HasText(const std::vector<std::string>& tree, const std::string& text) {
        for (const std::string& line : tree)
            if (line.find("\"" + text + "\"") != std::string::npos) return true;
        return false;
    }
    // Keys typed on the numeric keypad the touched cell opened, then OK.
    void Type(const std::string& cell, std::initializer_list<const char*> keys) {
        ASSERT_TRUE(instrument_.TouchElement(cell)) << cell;
        bool open = false;
        for (InstrumentProcess::Deadline until; until.Pending() && !open; until.Pause()) open = TreeHasWindow("Wnd_Num");
        ASSERT_TRUE(open) << "the keypad opens";
        for (const char* key : keys) ASSERT_TRUE(TouchWhenShown(key)) << key;
        ASSERT_TRUE(TouchWhenShown("btngrdNum_18"));
        for (InstrumentProcess::Deadline until; until.Pending() && open; until.Pause()) open = TreeHasWindow("Wnd_Num");
        ASSERT_FALSE(open) << "OK closes the keypad";
    }
    bool TreeHasWindow(const std::string& name) {
        for (const std::string& line : Tree())
            if (line.find(" " + name + " ") != std::string::npos) return true;
        return false;
    }
    std::string FileConfig() {
        LoopbackClient client(instrument_.Port(kHttpPort));
        EXPECT_TRUE(client.Send("GET /fileConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const std::string all = client.ReadToClose();
        const size_t body = all.find("\r\n\r\n");
        return body == std::string::npos ? std::string() : all.substr(body + 4);
    }
    // The setup as the web server gives it once holds() finds the change
    // a touch made in it (the main loop stores some after the window
    // closed), or the last one read.
    std::string FileConfigWhen(const std::function<bool(const std::string&)>& holds) {
        std::string image;
        instrument_.WaitUntil([&] {
            image = FileConfig();
            return image.size() == kSetupSize && holds(image);
        });
        return image;
    }
    // FA1's value once it settles near expected, or the last one read.
    double ValueOfFa1(double expected) {
        double value = NAN;
        for (InstrumentProcess::Deadline until; until.Pending(); until.Pause()) {
            const std::string reply = instrument_.Command("value FA1");
            const size_t equals = reply.find('=');
            if (equals == std::string::npos) continue;
            value = std::atof(reply.c_str() + equals + 1);
            if (std::fabs(value - expected) < 0.05) break;
        }
        return value;
    }
    // A finger on the centre of a tree line's box.
    bool TouchLine(const std::string& line) { return instrument_.TapLine(line); }
    // The shown key of the text keyboard whose caption is text.
    bool TapKey(const std::string& text) {
        int depth = -1;
        int hidden = -1;
        for (const std::string& line : Tree()) {
            const int level = std::atoi(line.c_str());
            if (line.find(" Wnd_Texte ") != std::string::npos) {
                depth = level;
                continue;
            }
            if (depth < 0) continue;
            if (level <= depth) break;
            if (hidden >= 0 && level > hidden) continue;
            hidden = line.find(" collapsed ") != std::string::npos ? level : -1;
            if (line.find("\"" + text + "\" @") != std::string::npos && line.find(" visible ") != std::string::npos &&
                line.find(",0,0") == std::string::npos)
                return TouchLine(line);
        }
        return false;
    }
    // The field cleared (child 0 of the shown key page), the text typed key
    // by key, then the keyboard's exit.
    void TypeOnKeyboard(const std::string& text) {
        const std::vector<std::string> tree = Tree();
        bool cleared = false;
        for (size_t i = 0; i + 1 < tree.size() && !cleared; ++i)
            if (tree[i].find(" Grid grdMajFR visible") != std::string::npos ||
                tree[i].find(" Grid grdMaj visible") != std::string::npos)
                cleared = TouchLine(tree[i + 1]);
        ASSERT_TRUE(cleared);
        for (char c : text) {
            const std::string key(1, c);
            if (!TapKey(key)) {
                ASSERT_TRUE(TapKey("1a") || TapKey("A")) << key;
                ASSERT_TRUE(TapKey(key)) << key;
            }
        }
        ASSERT_TRUE(TouchWhenShown("btnTexteExit"));
    }
    static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    InstrumentProcess instrument_;
    std::unique_ptr<CommandLinkClient> link_;
};

TEST_F(FunctionPageSystem, TheRangeSetOnThePageIsTheOneTheValueIsComputedIn) {
    std::vector<std::string> tree = Tree();
    for (const char* head : {"FA1", "FA2", "FA3", "FA4"}) EXPECT_TRUE(HasText(tree, head)) << head;
    EXPECT_TRUE(HasText(tree, "A1-A20 : FA")) << "the tab names the group";
    EXPECT_TRUE(HasText(tree, "a Voie A2 + b Voie A3 + c")) << "the formula cell";
    // "Somme" typed into FA1's name cell.
    ASSERT_TRUE(instrument_.TouchElement("btngrdFonction_70"));
    bool typing = false;
    for (InstrumentProcess::Deadline until; until.Pending() && !typing; until.Pause()) typing = TreeHasWindow("Wnd_Texte");
    ASSERT_TRUE(typing) << "the name cell opens the keyboard";
    TypeOnKeyboard("Somme");
    for (InstrumentProcess::Deadline until; until.Pending() && typing; until.Pause()) typing = TreeHasWindow("Wnd_Texte");
    ASSERT_FALSE(typing);
    EXPECT_TRUE(instrument_.WaitUntil([&] { return HasText(Tree(), "Somme"); })) << "the name cell shows it";
    {
        const std::string image = FileConfigWhen([](const std::string& i) {
            return i.compare(kNames + kNameSize * kFa1, 5, "Somme") == 0;
        });
        ASSERT_EQ(image.size(), kSetupSize);
        EXPECT_EQ(image.substr(kNames + kNameSize * kFa1, kNameSize), std::string("Somme") + std::string(kNameSize - 5, '\0'));
    }
    // Range 6 typed into FA1's range cell: FA1 lies in -3 .. 3.
    Type("btngrdFonction_78", {"btngrdNum_6"});
    std::string setup = FileConfigWhen([](const std::string& i) { return FloatAt(i, kRange + 4 * kFa1) == 6.0f; });
    ASSERT_EQ(setup.size(), kSetupSize);
    EXPECT_FLOAT_EQ(FloatAt(setup, kRange + 4 * kFa1), 6.0f);
    // 4 V + 3 V computed in that range stops at its top.
    EXPECT_NEAR(ValueOfFa1(3.0), 3.0, 0.05);
    // A maximum of 8 keeps the minimum: span 11, centre 2.5.
    Type("btngrdFonction_86", {"btngrdNum_8"});
    setup = FileConfigWhen([](const std::string& i) { return FloatAt(i, kRange + 4 * kFa1) == 11.0f; });
    EXPECT_FLOAT_EQ(FloatAt(setup, kRange + 4 * kFa1), 11.0f);
    EXPECT_FLOAT_EQ(FloatAt(setup, kZeroPosition + 4 * kFa1), 2.5f);
    // -3 .. 8 holds the sum: FA1 reads 7, no longer the old top of 3.
    EXPECT_NEAR(ValueOfFa1(7.0), 7.0, 0.05);
    // FA1's head: its channel page shows the formula with its coefficients.
    ASSERT_TRUE(TouchWhenShown("btngrdFonction_48"));
    ASSERT_TRUE(instrument_.WaitPage(14));
    bool formula = false;
    for (InstrumentProcess::Deadline until; until.Pending() && !formula; until.Pause()) formula = HasText(Tree(), "1*Voie A2 + 1*Voie A3");
    EXPECT_TRUE(formula);
}

// The range keypad is open when a file run starts over the link: the range
// typed then is applied during the run, so that the page, the link's query
// and the value computed all go by it.
TEST_F(FunctionPageSystem, ARangeTypedDuringARunIsTheOneTheRunComputesIn) {
    ASSERT_TRUE(instrument_.TouchElement("btngrdFonction_78"));
    bool open = false;
    for (InstrumentProcess::Deadline until; until.Pending() && !open; until.Pause()) open = TreeHasWindow("Wnd_Num");
    ASSERT_TRUE(open) << "the keypad opens";
    for (const char* line : {"*REM", "MODE FILE", "RECord ON", "RECord TRIG"}) EXPECT_TRUE(link_->SendLine(line)) << line;
    ASSERT_EQ(link_->Query("RECord ?"), ":RECORD WAIT END");
    EXPECT_TRUE(link_->SendLine("*LOC"));
    ASSERT_TRUE(instrument_.WaitLocal());
    for (const char* key : {"btngrdNum_6", "btngrdNum_18"}) ASSERT_TRUE(TouchWhenShown(key)) << key;
    for (InstrumentProcess::Deadline until; until.Pending() && open; until.Pause()) open = TreeHasWindow("Wnd_Num");
    ASSERT_FALSE(open) << "OK closes the keypad";
    EXPECT_TRUE(instrument_.WaitUntil([&] { return HasText(Tree(), "6"); })) << "the range cell";
    // 4 V + 3 V computed in -3 .. 3 stops at its top.
    EXPECT_NEAR(ValueOfFa1(3.0), 3.0, 0.05);
    for (const char* line : {"*REM", "CHannel FA1"}) EXPECT_TRUE(link_->SendLine(line)) << line;
    EXPECT_EQ(link_->Query("RANGE ?").rfind(":RANGE +6.000E+00", 0), 0u);
    EXPECT_EQ(link_->Query("RECord ?"), ":RECORD WAIT END") << "the run went on";
    EXPECT_TRUE(link_->SendLine("RECord OFF"));
}

TEST_F(FunctionPageSystem, WithFourModulesLeftShowsTheLastGroupAndRightComesBack) {
    ASSERT_TRUE(instrument_.TouchElement("btngrdLeft"));
    ASSERT_TRUE(instrument_.WaitUntil([&] { return HasText(Tree(), "D1-D20 : FD"); }));
    std::vector<std::string> tree = Tree();
    for (const char* head : {"FD1", "FD2", "FD3", "FD4"}) EXPECT_TRUE(HasText(tree, head)) << head;
    EXPECT_TRUE(HasText(tree, "D1-D20 : FD"));
    ASSERT_TRUE(instrument_.TouchElement("btngrdRight"));
    EXPECT_TRUE(instrument_.WaitUntil([&] { return HasText(Tree(), "FA1"); }));
}

}  // namespace
