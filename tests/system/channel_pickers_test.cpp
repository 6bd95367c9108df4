// The channel pickers as a new user meets them, on both models: the home
// page's "Validation voies et fonctions" window ticked by finger through
// the board socket, then the recorded channels read back over the command
// link (VALid ? and the setup image); the template channels window, the
// calibre window's channel choice and the copy of a channel's settings by
// touch.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/setup_offsets.h"

namespace {

constexpr int kLinkPort = 23;
constexpr int kFtPage = 10;

using Tree = std::vector<std::string>;

// The tree's line of the named element, the last one (the top window's)
// when several carry the name; "" when none.
std::string LineOf(const Tree& tree, const std::string& name) {
    std::string found;
    for (const std::string& line : tree)
        if (line.find(" " + name + " ") != std::string::npos) found = line;
    return found;
}

bool HasText(const Tree& tree, const std::string& text) {
    for (const std::string& line : tree)
        if (line.find("\"" + text + "\"") != std::string::npos) return true;
    return false;
}

bool LineHas(const Tree& tree, const std::string& name, const std::string& word) {
    return LineOf(tree, name).find(" " + word) != std::string::npos;
}

// The texts in the lines after the named element's, up to the next
// element of the same depth: what a button or a box shows.
std::string CaptionOf(const Tree& tree, const std::string& name) {
    const std::string line = LineOf(tree, name);
    std::string caption;
    bool inside = false;
    int depth = -1;
    for (const std::string& entry : tree) {
        if (entry == line) {
            inside = true;
            depth = std::stoi(entry);
            continue;
        }
        if (!inside) continue;
        if (std::stoi(entry) <= depth) break;
        const size_t open = entry.find('"');
        const size_t close = entry.rfind('"');
        if (open != std::string::npos && close > open) caption += entry.substr(open + 1, close - open - 1);
    }
    return caption;
}

class ChannelPickersByTouch : public ::testing::Test {
protected:
    void TearDown() override {
        link_.reset();
        if (instrument_ && instrument_->Running()) {
            EXPECT_EQ(instrument_->Stop(), 0) << instrument_->Log();
        }
    }

    void Start(const std::string& board, const std::vector<std::string>& arguments) {
        instrument_ = std::make_unique<InstrumentProcess>("channel-pickers");
        instrument_->PlaceFile("board.json", board);
        ASSERT_TRUE(instrument_->StartAndWaitReady(arguments));
        link_ = std::make_unique<CommandLinkClient>(instrument_->Port(kLinkPort));
        ASSERT_TRUE(link_->connected());
        // The link's connection puts the instrument in remote mode, which
        // dims the screen: the local mode takes touches.
        ASSERT_TRUE(link_->Local());
        ASSERT_TRUE(instrument_->WaitLocal());
        // The chart page comes after the cover and stores its own settings
        // as it loads: the home page is shown once it has.
        ASSERT_TRUE(instrument_->WaitPage(kFtPage)) << instrument_->Command("status");
        ASSERT_EQ(instrument_->Command("page 2"), "ok page 2 Page_Home");
    }

    // The tree once it satisfies the condition (or the last one read).
    Tree TreeWhen(const std::function<bool(const Tree&)>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
        Tree tree;
        do {
            tree = instrument_->ListCommand("tree");
            if (condition(tree)) return tree;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        } while (std::chrono::steady_clock::now() < deadline);
        return tree;
    }
    // A finger on the element, then the tree once the element reads word
    // ("checked", "unchecked") or, for an empty word, once anything changed.
    Tree Touch(const std::string& name, const std::string& word = "") {
        const Tree before = instrument_->ListCommand("tree");
        EXPECT_TRUE(instrument_->TouchElement(name));
        return TreeWhen([&](const Tree& tree) { return word.empty() ? tree != before : LineHas(tree, name, word); });
    }

    // The setup image and VALid ? over the link; remote mode only while
    // they are read, so that the screen takes touches again.
    std::string ReadSetupImage() {
        // What a touch queued for the main loop is stored on its next pass.
        EXPECT_TRUE(instrument_->WaitLoopPasses());
        EXPECT_TRUE(link_->SendLine("*REM"));
        const std::string image = link_->ReadSetupImage();
        valid_ = link_->Query("VALid ?");
        EXPECT_TRUE(link_->SendLine("*LOC"));
        // The next touch comes once the screen has left remote mode.
        EXPECT_TRUE(instrument_->WaitLocal());
        return image;
    }
    static float RealAt(const std::string& image, size_t offset) {
        float value = 0.0f;
        if (image.size() >= offset + sizeof value) std::memcpy(&value, image.data() + offset, sizeof value);
        return value;
    }
    static uint8_t Byte(const std::string& image, size_t offset) {
        return offset < image.size() ? static_cast<uint8_t>(image[offset]) : 0xEE;
    }
    static bool Bit(const std::string& image, int channel) {
        return (Byte(image, kRecordedChannels + channel / 8) >> (channel % 8)) & 1;
    }

    std::unique_ptr<InstrumentProcess> instrument_;
    std::unique_ptr<CommandLinkClient> link_;
    std::string valid_;
};

TEST_F(ChannelPickersByTouch, TheRecordedChannelsOfAThreeModuleRecorder) {
    Start(R"({"modules": 3})", {"--screen", "none"});
    Touch("btngrdPage_5");
    Tree tree = TreeWhen([](const Tree& t) { return !LineOf(t, "chkgrdMesure_0").empty(); });
    ASSERT_NE(LineOf(tree, "grdAcquisitionVoie"), "") << "the window opens";
    for (int g = 0; g < 10; ++g)
        EXPECT_EQ(LineHas(tree, "btngrdAcquisitionGroupe_" + std::to_string(g), "disabled"), g >= 3) << g;
    EXPECT_FALSE(LineHas(tree, "btngrdAcquisitionGroupe_Spe_10", "disabled"));
    EXPECT_EQ(CaptionOf(tree, "btngrdAcquisitionGroupe_3"), "D1-D20");
    EXPECT_TRUE(LineHas(tree, "chkgrdVoie_0", "checked")) << "A1 is recorded";
    const std::string start = ReadSetupImage();

    tree = Touch("chkgrdVoie_1", "checked");
    EXPECT_TRUE(HasText(tree, "(2)"));
    Touch("btngrdAcquisitionGroupe_1");
    tree = Touch("chkgrdVoie_2", "checked");
    EXPECT_TRUE(HasText(tree, "(1)")) << "beside B";
    std::string image = ReadSetupImage();
    EXPECT_TRUE(Bit(image, 1));
    EXPECT_TRUE(Bit(image, 22));
    EXPECT_EQ(valid_.rfind(":VALID A1,A2,B3", 0), 0u) << valid_;

    Touch("btngrdAcquisitionGroupe_0");
    tree = Touch("chkgrdMesure_0");
    tree = TreeWhen([](const Tree& t) { return HasText(t, "(20)"); });
    EXPECT_TRUE(HasText(tree, "(20)"));
    EXPECT_EQ(CaptionOf(tree, "chkgrdMesure_0"), "Désélectionner le groupe");
    image = ReadSetupImage();
    EXPECT_EQ(Byte(image, 76), 0xFF);
    EXPECT_EQ(Byte(image, 77), 0xFF);
    EXPECT_EQ(Byte(image, 78), 0x4F) << "A17-A20 and B3";

    Touch("btngrdAcquisitionGroupe_Spe_10");
    // The special group's boxes are read once they all show it.
    tree = TreeWhen([](const Tree& t) {
        return LineHas(t, "grdVoiesLogiques", "visible") && LineHas(t, "chkgrdVoie_3", "visible") &&
               LineHas(t, "chkgrdVoie_4", "collapsed");
    });
    EXPECT_TRUE(LineHas(tree, "grdVoiesLogiques", "visible"));
    EXPECT_TRUE(LineHas(tree, "chkgrdVoie_3", "visible"));
    EXPECT_TRUE(LineHas(tree, "chkgrdVoie_4", "collapsed"));
    Touch("chkgrdVoie_1", "checked");
    tree = Touch("chkgrdFonctions", "checked");
    Touch("btngrdAcquisitionGroupe_0");
    tree = TreeWhen([](const Tree& t) { return LineHas(t, "grdFonctionSelection", "visible"); });
    EXPECT_TRUE(LineHas(tree, "grdFonctionSelection", "visible"));
    // FA1 to FA4 under their default names.
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(CaptionOf(tree, "chkgrdFonction_" + std::to_string(j)), "Funct A" + std::to_string(j + 1)) << j;
    Touch("chkgrdLogique", "checked");
    image = ReadSetupImage();
    EXPECT_TRUE(Bit(image, 201));
    EXPECT_EQ(Byte(image, kFunctionFlag), 1);
    EXPECT_EQ(Byte(image, kLogicEnabled), 1);
    // Nothing outside the recorded channels moved.
    ASSERT_EQ(image.size(), start.size());
    for (size_t i = 0; i < image.size(); ++i) {
        if (i < kRecordedChannels || i > kLogicEnabled) {
            ASSERT_EQ(Byte(image, i), Byte(start, i)) << "setup byte " << i;
        }
    }

    tree = Touch("btnAcquisitionExit");
    tree = TreeWhen([](const Tree& t) { return LineOf(t, "grdAcquisitionVoie").empty(); });
    EXPECT_EQ(LineOf(tree, "grdAcquisitionVoie"), "") << "the window closed";
    EXPECT_EQ(instrument_->Command("status").find("page=2") != std::string::npos, true)
        << instrument_->Command("status");
    const std::string after = ReadSetupImage();
    EXPECT_EQ(after.substr(kRecordedChannels, 34), image.substr(kRecordedChannels, 34)) << "the exit keeps the ticks";
}

TEST_F(ChannelPickersByTouch, TheTenChannelRecorderOpensItsOwnWindow) {
    Start(R"({"modules": 1, "module_inputs": 10})", {"--screen", "none", "--model", "560"});
    Touch("btngrdPage_5");
    Tree tree = TreeWhen([](const Tree& t) { return !LineOf(t, "chkgrdMesure_0").empty(); });
    ASSERT_NE(LineOf(tree, "grdAcquisitionVoie"), "");
    EXPECT_EQ(CaptionOf(tree, "btngrdAcquisitionGroupe_0"), "A1-A10");
    EXPECT_NE(LineOf(tree, "btngrdAcquisitionGroupe_Spe_10"), "");
    EXPECT_EQ(LineOf(tree, "btngrdAcquisitionGroupe_1"), "") << "one module tab";
    EXPECT_NE(LineOf(tree, "chkgrdVoie_9"), "");
    EXPECT_EQ(LineOf(tree, "chkgrdVoie_10"), "") << "ten boxes";
    Touch("chkgrdVoie_4", "checked");
    std::string image = ReadSetupImage();
    EXPECT_TRUE(Bit(image, 4));
    tree = Touch("chkgrdMesure_0");
    tree = TreeWhen([](const Tree& t) { return HasText(t, "(10)"); });
    EXPECT_TRUE(HasText(tree, "(10)"));
    image = ReadSetupImage();
    EXPECT_EQ(Byte(image, 76), 0xFF);
    EXPECT_EQ(Byte(image, 77) & 0x03, 0x03);
    EXPECT_EQ(Byte(image, 77) & 0xFC, 0x00) << "ten channels only";
    Touch("btngrdAcquisitionGroupe_Spe_10");
    // The special group's boxes are read once they all show it.
    tree = TreeWhen([](const Tree& t) {
        for (int i = 0; i < 10; ++i)
            if (!LineHas(t, "chkgrdVoie_" + std::to_string(i), i < 4 ? "visible" : "collapsed")) return false;
        return true;
    });
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(LineHas(tree, "chkgrdVoie_" + std::to_string(i), i < 4 ? "visible" : "collapsed")) << i;
    Touch("chkgrdVoie_0", "checked");
    image = ReadSetupImage();
    EXPECT_TRUE(Bit(image, 200));
}

TEST_F(ChannelPickersByTouch, TemplateChannelsAndTheCalibreChannelChoice) {
    Start(R"({"modules": 1})", {"--screen", "none"});
    const std::string start = ReadSetupImage();
    ASSERT_EQ(instrument_->Command("popup 29"), "ok popup 29 Wnd_CopieVoie");
    Tree tree = TreeWhen([](const Tree& t) { return !LineOf(t, "grdCopieVoie").empty(); });
    EXPECT_EQ(CaptionOf(tree, "chkgrdCopieVoie_2").rfind("A3 : ", 0), 0u) << CaptionOf(tree, "chkgrdCopieVoie_2");
    Touch("chkgrdCopieVoie_2", "checked");
    Touch("btngrdCopieVoie_7");
    TreeWhen([](const Tree& t) { return LineOf(t, "grdCopieVoie").empty(); });
    std::string image = ReadSetupImage();
    EXPECT_EQ(image.substr(kTemplateChannels, 36), start.substr(kTemplateChannels, 36)) << "cancel puts the ticks back";
    ASSERT_EQ(instrument_->Command("popup 29"), "ok popup 29 Wnd_CopieVoie");
    TreeWhen([](const Tree& t) { return !LineOf(t, "grdCopieVoie").empty(); });
    Touch("chkgrdCopieVoie_2", "checked");
    Touch("btngrdCopieVoie_6");
    TreeWhen([](const Tree& t) { return LineOf(t, "grdCopieVoie").empty(); });
    image = ReadSetupImage();
    EXPECT_EQ(Byte(image, kTemplateChannels) & 0x04, 0x04);
    EXPECT_EQ(Byte(image, kTemplateChannels) & ~0x04, Byte(start, kTemplateChannels) & ~0x04);

    // The calibre window's channel button opens the one-channel picker; a
    // tap on A3 makes it the window's channel.
    ASSERT_EQ(instrument_->Command("popup 38"), "ok popup 38 Wnd_Calibre");
    tree = TreeWhen([](const Tree& t) { return !LineOf(t, "grdCalibre").empty(); });
    Touch("btngrdFtCalibre_0");
    tree = TreeWhen([](const Tree& t) { return !LineOf(t, "chkgrdVoie_13").empty(); });
    ASSERT_NE(LineOf(tree, "chkgrdVoie_13"), "") << "the picker opens";
    EXPECT_TRUE(LineHas(tree, "chkgrdVoie_11", "checked")) << "on the window's channel, A1";
    // A3 must be recorded to be offered.
    EXPECT_TRUE(LineHas(tree, "chkgrdVoie_13", "disabled"));
    Touch("btnVoieSingleExit_31");
    tree = TreeWhen([](const Tree& t) { return LineOf(t, "chkgrdVoie_13").empty(); });
    EXPECT_TRUE(HasText(tree, "Curseurs sur voie A1"));
    EXPECT_TRUE(link_->SendLine("*REM"));
    EXPECT_TRUE(link_->SendLine("VALid A3,ON"));
    EXPECT_EQ(link_->Error(), 0);
    EXPECT_TRUE(link_->SendLine("*LOC"));
    ASSERT_TRUE(instrument_->WaitLocal());
    Touch("btngrdFtCalibre_0");
    tree = TreeWhen([](const Tree& t) { return !LineOf(t, "chkgrdVoie_13").empty(); });
    EXPECT_FALSE(LineHas(tree, "chkgrdVoie_13", "disabled"));
    Touch("chkgrdVoie_13");
    tree = TreeWhen([](const Tree& t) { return HasText(t, "Curseurs sur voie A3"); });
    EXPECT_TRUE(HasText(tree, "Curseurs sur voie A3"));
}

TEST_F(ChannelPickersByTouch, TheCopyWindowCopiesTheEditedChannelOnOk) {
    Start(R"({"modules": 1})", {"--screen", "none"});
    ASSERT_TRUE(link_->SendLine("*REM"));
    for (const char* line : {"CHannel A1", "RANGE 20,0,0"}) {
        ASSERT_TRUE(link_->SendLine(line));
        EXPECT_EQ(link_->Error(), 0) << line;
    }
    ASSERT_TRUE(link_->SendLine("*LOC"));
    ASSERT_TRUE(instrument_->WaitLocal());
    const std::string start = ReadSetupImage();
    ASSERT_FLOAT_EQ(RealAt(start, kRange), 20.0f);
    ASSERT_NE(RealAt(start, kRange + 4), 20.0f);
    // The analog-channel page's channel, A1, is the one copied.
    ASSERT_EQ(instrument_->Command("popup 60"), "ok popup 60 Wnd_ValidationVoieMultiple");
    Tree tree = TreeWhen([](const Tree& t) { return !LineOf(t, "btnExitOK").empty(); });
    EXPECT_TRUE(LineHas(tree, "btngrdAcquisitionGroupe_Spe_11", "disabled"));
    Touch("chkgrdVoie_1", "checked");
    Touch("chkgrdVoie_2", "checked");
    EXPECT_EQ(RealAt(ReadSetupImage(), kRange + 4), RealAt(start, kRange + 4)) << "nothing before OK";
    Touch("btnExitOK");
    TreeWhen([](const Tree& t) { return LineOf(t, "btnExitOK").empty(); });
    std::string image;
    for (InstrumentProcess::Deadline until; until.Pending() && RealAt(image, kRange + 8) != 20.0f;) {
        image = ReadSetupImage();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FLOAT_EQ(RealAt(image, kRange + 4), 20.0f);
    EXPECT_FLOAT_EQ(RealAt(image, kRange + 8), 20.0f);
    EXPECT_FLOAT_EQ(RealAt(image, kRange + 12), RealAt(start, kRange + 12)) << "A4 was not ticked";
}

}  // namespace
