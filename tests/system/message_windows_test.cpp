// The message windows as a user meets them: the texts they show, their
// buttons by touch, the power-off question's countdown and its answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/instrument_harness.h"

namespace {

using Lines = std::vector<std::string>;

int DepthOf(const std::string& line) { return std::atoi(line.c_str()); }

// The lines of the first user control of that class, itself first.
Lines WindowLines(const Lines& tree, const std::string& className) {
    Lines window;
    int depth = -1;
    for (const std::string& line : tree) {
        if (depth < 0) {
            if (line.find(" " + className + " ") != std::string::npos) {
                depth = DepthOf(line);
                window.push_back(line);
            }
            continue;
        }
        if (DepthOf(line) <= depth) break;
        window.push_back(line);
    }
    return window;
}

std::string LineWith(const Lines& lines, const std::string& word) {
    for (const std::string& line : lines)
        if (line.find(word) != std::string::npos) return line;
    return "";
}

std::string CentreOf(const std::string& line) {
    int x = 0, y = 0, w = 0, h = 0;
    const size_t at = line.rfind(" @");
    if (at == std::string::npos || std::sscanf(line.c_str() + at, " @%d,%d,%d,%d", &x, &y, &w, &h) != 4) return "";
    return std::to_string(x + w / 2) + " " + std::to_string(y + h / 2);
}

class Instrument {
public:
    explicit Instrument(const char* name) : process_(name) {}
    InstrumentProcess& process() { return process_; }

    bool Start() {
        return process_.StartAndWaitReady({"--screen", "none"}) && process_.Command("page 2") == "ok page 2 Page_Home";
    }
    Lines Window(const std::string& className) { return WindowLines(process_.ListCommand("tree"), className); }
    // Waits until the window is there (or gone) in the tree.
    bool WaitWindow(const std::string& className, bool shown, int timeoutMs = 2000) {
        for (int waited = 0; waited <= timeoutMs; waited += 20) {
            if (Window(className).empty() != shown) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // A finger on the named element of the window.
    bool Tap(const std::string& className, const std::string& name) {
        const std::string centre = CentreOf(LineWith(Window(className), " " + name + " "));
        if (centre.empty()) return false;
        return process_.Command("touch down " + centre) == "ok touch down " + centre &&
               process_.Command("touch up") == "ok touch up " + centre;
    }

private:
    InstrumentProcess process_;
};

TEST(MessageWindows, TheDiskErrorOfACaptureShowsItsTextAndClosesOnItsButton) {
    Instrument instrument("error-window");
    ASSERT_TRUE(instrument.Start());
    ASSERT_EQ(instrument.process().Command("medium sd capacity 1000").rfind("ok", 0), 0u);
    EXPECT_EQ(instrument.process().Command("capture"), "error Erreur disque\\nCarte SD");
    ASSERT_TRUE(instrument.WaitWindow("Wnd_Erreur", true));
    const Lines window = instrument.Window("Wnd_Erreur");
    EXPECT_NE(LineWith(window, " TextBlock - visible \"Erreur disque Carte SD\""), "") << window[0];
    EXPECT_EQ(LineWith(window, " clipped "), "");
    ASSERT_TRUE(instrument.Tap("Wnd_Erreur", "btnErreur"));
    EXPECT_TRUE(instrument.WaitWindow("Wnd_Erreur", false));
    EXPECT_EQ(instrument.process().Stop(), 0) << instrument.process().Log();
}

TEST(MessageWindows, TheCapturesInformationHasItsCloseButton) {
    Instrument instrument("info-window");
    ASSERT_TRUE(instrument.Start());
    EXPECT_EQ(instrument.process().Command("capture"), "ok \\SD card\\FolderBMP\\BMP0000.bmp");
    ASSERT_TRUE(instrument.WaitWindow("Wnd_Info", true));
    const Lines window = instrument.Window("Wnd_Info");
    EXPECT_NE(LineWith(window, "\"La copie d'écran se trouve dans le fichier \\SD card\\FolderBMP\\BMP0000.bmp\""),
              "");
    EXPECT_NE(LineWith(window, " btnInfo visible "), "");
    EXPECT_EQ(LineWith(window, " clipped "), "");
    ASSERT_TRUE(instrument.Tap("Wnd_Info", "btnInfo"));
    EXPECT_TRUE(instrument.WaitWindow("Wnd_Info", false));
    EXPECT_EQ(instrument.process().Stop(), 0) << instrument.process().Log();
}

TEST(MessageWindows, ThePowerQuestionCountsDownAndItsOkEndsTheInstrument) {
    Instrument instrument("power-ok");
    ASSERT_TRUE(instrument.Start());
    std::filesystem::remove(instrument.process().root() / "FlashDisk" / "qes580.cnf");
    ASSERT_EQ(instrument.process().Command("key power").rfind("ok", 0), 0u);
    ASSERT_TRUE(instrument.WaitWindow("Wnd_Attention", true));
    std::string text;
    for (int i = 0; i < 50 && text.empty(); ++i) {
        text = LineWith(instrument.Window("Wnd_Attention"), "Fermeture de cette fenêtre dans");
        if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(text.find("\"Voulez vous arrêter l'enregistreur ?  Fermeture de cette fenêtre dans "),
              std::string::npos)
        << text;
    ASSERT_TRUE(instrument.Tap("Wnd_Attention", "btngrdAttention_2"));
    EXPECT_EQ(instrument.process().WaitExit(10000), 0) << instrument.process().Log();
    EXPECT_TRUE(std::filesystem::exists(instrument.process().root() / "FlashDisk" / "qes580.cnf"))
        << "the setup was saved";
}

TEST(MessageWindows, AnUnansweredPowerQuestionClosesAfterElevenSecondsAndTheKeyWorksAgain) {
    Instrument instrument("power-none");
    ASSERT_TRUE(instrument.Start());
    ASSERT_EQ(instrument.process().Command("key power").rfind("ok", 0), 0u);
    ASSERT_TRUE(instrument.WaitWindow("Wnd_Attention", true));
    const auto opened = std::chrono::steady_clock::now();
    EXPECT_TRUE(instrument.WaitWindow("Wnd_Attention", false, 13000));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - opened).count();
    EXPECT_GE(seconds, 10000);
    EXPECT_EQ(instrument.process().Command("key power").rfind("ok", 0), 0u);
    ASSERT_TRUE(instrument.WaitWindow("Wnd_Attention", true)) << "asked again";
    // Cancel answers no: the instrument runs on.
    ASSERT_TRUE(instrument.Tap("Wnd_Attention", "btngrdAttention_3"));
    EXPECT_TRUE(instrument.WaitWindow("Wnd_Attention", false));
    EXPECT_EQ(instrument.process().Command("page 2"), "ok page 2 Page_Home");
    EXPECT_EQ(instrument.process().Stop(), 0) << instrument.process().Log();
}

}  // namespace
