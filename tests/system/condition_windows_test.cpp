// A start condition set by finger on the start window (opened through the
// board socket's `popup`), read back over the command link and run on a
// board signal: first a rising edge over threshold S1 of A1, then a pattern
// of the logic inputs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/setup_offsets.h"

namespace {

constexpr int kLinkPort = 23;

class ConditionWindowsSystem : public ::testing::Test {
protected:
    virtual std::vector<std::string> Arguments() const { return {}; }
    void SetUp() override {
        ASSERT_TRUE(instrument_.StartAndWaitReady(Arguments()));
        link_ = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
        ASSERT_TRUE(link_->connected());
        // The chart page shown five seconds after start stores its own
        // settings as it loads: the windows open over it once it is there.
        ASSERT_TRUE(instrument_.WaitPage(10));
    }
    void TearDown() override {
        link_.reset();
        if (instrument_.Running()) {
            EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        }
    }
    int Run(const std::string& line) {
        EXPECT_TRUE(link_->SendLine(line));
        return link_->Error();
    }
    bool Board(const std::string& line) { return instrument_.Command(line).rfind("ok", 0) == 0; }
    static float RealAt(const std::string& image, size_t offset) {
        float value = 0.0f;
        if (image.size() >= offset + sizeof value) std::memcpy(&value, image.data() + offset, sizeof value);
        return value;
    }
    // The touches go to the screen in local mode; the link's commands
    // run in remote mode.
    // After a failed touch the window is not where the next ones expect it:
    // they are not made, rather than each waiting out the deadline.
    void Touch(const std::string& name) {
        if (HasFatalFailure()) return;
        ASSERT_TRUE(instrument_.TouchElement(name)) << name;
        // What the touch asked of the main loop is done a pass later.
        instrument_.WaitLoopPasses();
    }
    bool PopupShows(const std::string& className, int ms = InstrumentProcess::kWaitMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            for (const std::string& line : instrument_.ListCommand("tree"))
                if (line.find(className) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    std::string RecordBecomes(const std::string& expected, int ms) {
        std::string state;
        instrument_.WaitUntil([&] { return (state = link_->Query("RECord ?")) == expected; }, ms);
        return state;
    }
    bool AcquisitionStateBecomes(const std::string& state, int ms) {
        return instrument_.WaitStatus("acq_state", state, ms);
    }
    // Arms the run, waits until the condition is looked at, raises the
    // signal and sees the run pass its trigger and end. The end of the run
    // shows the chart page again, which closes every window over it; the
    // link reports the run off before that: the page is built again once
    // more (page_shows) before a window opens over it.
    void RunOnSignal(const std::string& low, const std::string& high) {
        ASSERT_TRUE(Board(low));
        ASSERT_TRUE(link_->SendLine("*REM"));
        EXPECT_EQ(Run("RECord ON"), 0);
        EXPECT_EQ(RecordBecomes(":RECORD WAIT TRIGGER", InstrumentProcess::kWaitMs), ":RECORD WAIT TRIGGER");
        EXPECT_TRUE(AcquisitionStateBecomes("2", InstrumentProcess::kWaitMs)) << instrument_.Command("status");
        const std::string shows = instrument_.Status()["page_shows"];
        ASSERT_FALSE(shows.empty()) << instrument_.Command("status");
        ASSERT_TRUE(Board(high));
        const std::string after = RecordBecomes(":RECORD WAIT END", InstrumentProcess::kWaitMs);
        EXPECT_TRUE(after == ":RECORD WAIT END" || after == ":RECORD OFF") << after << instrument_.Command("status");
        EXPECT_EQ(RecordBecomes(":RECORD OFF", InstrumentProcess::kWaitMs), ":RECORD OFF");
        EXPECT_TRUE(instrument_.WaitUntil([&] { return instrument_.Status()["page_shows"] != shows; }))
            << "the end of the run shows the chart page again: " << instrument_.Command("status");
    }

    // The answer of `alarms` once it is expected, or the last one after 5 s.
    std::string AlarmsBecome(const std::string& expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
        std::string answer;
        do {
            answer = instrument_.Command("alarms");
            if (answer == expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return answer;
    }

    InstrumentProcess instrument_;
    std::unique_ptr<CommandLinkClient> link_;
};

TEST_F(ConditionWindowsSystem, AThresholdStartSetByTouchIsWhatTheLinkReadsAndStartsTheRun) {
    ASSERT_TRUE(link_->SendLine("*REM"));
    for (const char* line : {"VALid ALL,OFF", "VALid A1,ON", "CHannel A1", "RANGE 10,0,0", "MODE MEMory"})
        EXPECT_EQ(Run(line), 0) << line;
    ASSERT_TRUE(link_->SendLine("*LOC"));
    ASSERT_TRUE(instrument_.WaitLocal());
    ASSERT_TRUE(Board("signal A1 dc 0"));

    ASSERT_TRUE(Board("popup 43"));
    ASSERT_TRUE(PopupShows("Wnd_Start"));
    Touch("rbtgrdStart_1");         // "Déclencheur"
    Touch("rbtgrdStartVoie_0");     // "Voie analogique"
    Touch("rbtgrdStartUnSeuil_2");  // "Seuil S1"
    Touch("rbtgrdStartUnSeuil_6");  // "Front montant"
    Touch("btngrdStartUnSeuil_8");
    ASSERT_TRUE(PopupShows("Wnd_Num"));
    Touch("btngrdNum_13");  // clear
    Touch("btngrdNum_1");
    Touch("btngrdNum_18");  // OK
    Touch("btnStartExit");

    ASSERT_TRUE(link_->SendLine("*REM"));
    const std::string image = link_->ReadSetupImage();
    ASSERT_EQ(image.size(), kSetupSize) << instrument_.Log();
    EXPECT_EQ(image[17760], 1) << "start on a condition";
    for (size_t offset : {17768, 17769, 17771, 17772, 17773, 17774}) EXPECT_EQ(image[offset], 0) << offset;
    EXPECT_FLOAT_EQ(RealAt(image, 15200), 1.0f);
    EXPECT_EQ(link_->Query("START ?"), ":START:TRIG ");
    EXPECT_EQ(link_->Query("TRIG ?"), ":TRIG :CHannel A1,S1,POS");
    ASSERT_TRUE(link_->SendLine("*LOC"));
    RunOnSignal("signal A1 dc 0", "signal A1 dc 2");

    // Again on the logic inputs: input 1 high, the others ignored. The end
    // of the run shows the chart page again: the window opens over it once
    // it has loaded.
    ASSERT_TRUE(link_->SendLine("*LOC"));
    ASSERT_TRUE(instrument_.WaitLocal());
    ASSERT_TRUE(instrument_.WaitPage(10));
    ASSERT_TRUE(Board("popup 43"));
    ASSERT_TRUE(PopupShows("Wnd_Start")) << instrument_.Command("status");
    Touch("rbtgrdStartVoie_2");  // "Voies logiques"
    for (int i = 0; i < 12; ++i) Touch("btngrdStartLogique_2");  // the cursor back to input 1
    Touch("btngrdStartLogique_5");                               // "1"
    for (int i = 0; i < 11; ++i) Touch("btngrdStartLogique_6");  // "X"
    Touch("btnStartExit");
    ASSERT_TRUE(link_->SendLine("*REM"));
    const std::string logic = link_->Query("TRIG ?");
    EXPECT_EQ(logic.rfind(":TRIG :LOG \"1XXXXXXXXXXX", 0), 0u) << logic;
    const std::string again = link_->ReadSetupImage();
    ASSERT_EQ(again.size(), kSetupSize);
    EXPECT_EQ(again[17768], 1);
    uint32_t levels = 0, ignored = 0;
    std::memcpy(&levels, again.data() + 17920, 4);
    std::memcpy(&ignored, again.data() + 17924, 4);
    EXPECT_EQ(levels & 0xFFF, 1u);
    EXPECT_EQ(ignored & 0xFFF, 0xFFEu);
    ASSERT_TRUE(link_->SendLine("*LOC"));
    RunOnSignal("signal logic word 0", "signal logic word 1");
}

// The alarm's combination table by touch: output A in alarm while B3 is
// below its S1 of 1 V.
TEST_F(ConditionWindowsSystem, AnAlarmSetThroughItsTableFollowsTheInputEachWay) {
    ASSERT_TRUE(link_->SendLine("*REM"));
    for (const char* line : {"VALid ALL,OFF", "VALid A1,ON", "VALid B3,ON", "CHannel B3", "RANGE 10,0,0"})
        EXPECT_EQ(Run(line), 0) << line;
    ASSERT_TRUE(link_->SendLine("*LOC"));
    ASSERT_TRUE(instrument_.WaitLocal());
    ASSERT_TRUE(Board("signal B3 dc 2"));

    ASSERT_TRUE(Board("popup 12"));
    ASSERT_TRUE(PopupShows("Wnd_Alarme"));
    Touch("rbtgrdAlarmeType_1");         // "Déclencheur "
    Touch("rbtgrdAlarmeVoie_1");         // the combination
    Touch("rbtgrdAlarmeCombinaison_0");  // any threshold
    Touch("btngrdRight");
    Touch("btngrdRight");                // B1-B10
    Touch("btngrdAlarmeCombinaison_59"); // row 2: B3
    ASSERT_TRUE(PopupShows("Wnd_SeuilAlarme"));
    Touch("chkgrdAlarmeS1_0");
    Touch("rbtgrdAlarmeS1_2");  // "< inférieur"
    Touch("btngrdAlarmeS1_1");
    ASSERT_TRUE(PopupShows("Wnd_Num"));
    Touch("btngrdNum_13");
    Touch("btngrdNum_1");
    Touch("btngrdNum_18");
    Touch("btngrdSeuilAlarme_2");
    Touch("btnAlarmeExit");

    const std::string quiet = "ok alarms A=0 B=1 C=1 D=1 word=0x000E";
    const std::string alarm = "ok alarms A=1 B=1 C=1 D=1 word=0x000F";
    EXPECT_EQ(AlarmsBecome(quiet), quiet) << "B3 at 2 V";
    ASSERT_TRUE(Board("signal B3 dc 0.5"));
    EXPECT_EQ(AlarmsBecome(alarm), alarm) << "B3 at 0.5 V";
    ASSERT_TRUE(Board("signal B3 dc 2"));
    EXPECT_EQ(AlarmsBecome(quiet), quiet) << "B3 back above";

    ASSERT_TRUE(link_->SendLine("*REM"));
    const std::string image = link_->ReadSetupImage();
    ASSERT_EQ(image.size(), kSetupSize);
    EXPECT_EQ(image[19100], 1);
    EXPECT_EQ(image[19108 + 1], 1) << "a combination";
    EXPECT_EQ(image[19108 + 3], 22) << "the row's channel";
    EXPECT_EQ(static_cast<uint8_t>(image[19108 + 8 + 2]) & (1u << (22 - 16)), 1u << (22 - 16)) << "B3 in S1";
    EXPECT_EQ(static_cast<uint8_t>(image[19108 + 80 + 2]) & (1u << (22 - 16)), 1u << (22 - 16)) << "below";
    EXPECT_FLOAT_EQ(RealAt(image, 15200 + 8 * 22), 1.0f);
}

// The ten-input model: its channel table pages through A1-A10 and K1-K4.
class TenInputConditionWindowsSystem : public ConditionWindowsSystem {
protected:
    std::vector<std::string> Arguments() const override { return {"--model", "560"}; }
    bool TreeShows(const std::string& text) {
        for (const std::string& line : instrument_.ListCommand("tree"))
            if (line.find("\"" + text + "\"") != std::string::npos) return true;
        return false;
    }
};

TEST_F(TenInputConditionWindowsSystem, TheCombinationTablePagesThroughTheModelsPages) {
    ASSERT_TRUE(link_->SendLine("*REM"));
    EXPECT_EQ(Run("MODE MEMory"), 0);
    ASSERT_TRUE(link_->SendLine("*LOC"));
    ASSERT_TRUE(instrument_.WaitLocal());
    ASSERT_TRUE(Board("popup 43"));
    ASSERT_TRUE(PopupShows("Wnd_Start"));
    Touch("rbtgrdStart_1");
    Touch("rbtgrdStartVoie_1");
    EXPECT_TRUE(TreeShows("A1-A10"));
    Touch("btngrdRight");
    EXPECT_TRUE(TreeShows("K1-K4"));
    EXPECT_TRUE(TreeShows("K4"));
    Touch("btngrdRight");
    EXPECT_TRUE(TreeShows("A1-A10")) << "no function channels recorded: back to the first page";
    Touch("btngrdLeft");
    EXPECT_TRUE(TreeShows("K1-K4"));
}

}  // namespace
