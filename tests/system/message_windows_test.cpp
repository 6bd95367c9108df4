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

// The lines of the first user control of that class, itself first.
Lines WindowLines(const Lines& tree, const std::string& className) {
    // An empty result means the class is not in the tree, and WaitWindow reads it as the window
    // being gone.
    Lines window;
    // Depth -1 stands for "not found yet", so it also selects the branch taken for each line until
    // the window turns up.
    int depth = -1;
    for (const std::string& line : tree) {
        if (depth < 0) {
            // The spaces on both sides make the class name match as a whole word, not as part of a
            // longer name.
            if (line.find(" " + className + " ") != std::string::npos) {
                depth = DepthOf(line);
                window.push_back(line);
            }
            continue;
        }
        // With a parent listed before its children, the first line no deeper than the window lies
        // outside it. For a window at depth 2, lines at 3 and 4 are kept and the next line at 2
        // ends the search.
        if (DepthOf(line) <= depth) break;
        window.push_back(line);
    }
    return window;
}

// Gives the first line that holds the word, or "" when none does, so the tests compare with "" for
// both presence and absence.
std::string LineWith(const Lines& lines, const std::string& word) {
    for (const std::string& line : lines)
        if (line.find(word) != std::string::npos) return line;
    return "";
}

// Constructing it does not call Start; each test does that first and gives up if it fails.
class Instrument {
public:
    explicit Instrument(const char* name) : process_(name) {}
    InstrumentProcess& process() { return process_; }

    bool Start() {
        // The exact answer to "page 2" confirms that the home page is up before a test goes on;
        // the command is not sent if the process never became ready.
        return process_.StartAndWaitReady({"--screen", "none"}) && process_.Command("page 2") == "ok page 2 Page_Home";
    }
    Lines Window(const std::string& className) { return WindowLines(process_.ListCommand("tree"), className); }
    // Waits until the window is there (or gone) in the tree.
    bool WaitWindow(const std::string& className, bool shown, int timeoutMs = InstrumentProcess::kWaitMs) {
        // Only the sleeps are counted, not the time taken to fetch the tree, so the real wait can
        // be longer than timeoutMs. A timeout of 0 still looks once.
        for (int waited = 0; waited <= timeoutMs; waited += 20) {
            // Waiting for a shown window needs empty() false, waiting for a closed one needs it
            // true: in both cases the two flags differ.
            if (Window(className).empty() != shown) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // A finger on the named element of the window.
    // Looked for once no window fades in or out, so that a window just
    // opened is read where it stands.
    bool Tap(const std::string& className, const std::string& name) {
        if (!process_.WaitSettled()) return false;
        // The spaces around the name keep btngrdNum_1 from finding btngrdNum_10 or btngrdNum_18.
        const std::string centre = InstrumentProcess::CentreOf(LineWith(Window(className), " " + name + " "));
        if (centre.empty()) return false;
        return process_.TapAt(centre);
    }

private:
    InstrumentProcess process_;
};

TEST(MessageWindows, TheDiskErrorOfACaptureShowsItsTextAndClosesOnItsButton) {
    Instrument instrument("error-window");
    ASSERT_TRUE(instrument.Start());
    // rfind with position 0 tests only the start of the answer, so whatever follows "ok" is left
    // open.
    ASSERT_EQ(instrument.process().Command("medium sd capacity 1000").rfind("ok", 0), 0u);
    // The answer holds a backslash and an n as two characters, where the window's line below shows
    // a space.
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
    // Removed before the question is asked, so that finding the file at the end proves this
    // shutdown wrote it. A file that is not there is no error for remove.
    std::filesystem::remove(instrument.process().root() / "FlashDisk" / "qes580.cnf");
    ASSERT_EQ(instrument.process().Command("key power").rfind("ok", 0), 0u);
    ASSERT_TRUE(instrument.WaitWindow("Wnd_Attention", true));
    std::string text;
    // The window can be in the tree before its countdown text is, so the text is polled for. If
    // the deadline passes, text stays empty and the check below fails.
    for (InstrumentProcess::Deadline until; until.Pending() && text.empty();) {
        text = LineWith(instrument.Window("Wnd_Attention"), "Fermeture de cette fenêtre dans");
        if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The text is compared only up to the number, which changes while the window is open.
    EXPECT_NE(text.find("\"Voulez vous arrêter l'enregistreur ?  Fermeture de cette fenêtre dans "),
              std::string::npos)
        << text;
    ASSERT_TRUE(instrument.Tap("Wnd_Attention", "btngrdAttention_2"));
    // The process must end by itself with status 0, so the test waits for the exit and does not
    // call Stop.
    EXPECT_EQ(instrument.process().WaitExit(InstrumentProcess::kWaitMs), 0) << instrument.process().Log();
    EXPECT_TRUE(std::filesystem::exists(instrument.process().root() / "FlashDisk" / "qes580.cnf"))
        << "the setup was saved";
}

TEST(MessageWindows, AnUnansweredPowerQuestionClosesAfterElevenSecondsAndTheKeyWorksAgain) {
    Instrument instrument("power-none");
    ASSERT_TRUE(instrument.Start());
    ASSERT_EQ(instrument.process().Command("key power").rfind("ok", 0), 0u);
    ASSERT_TRUE(instrument.WaitWindow("Wnd_Attention", true));
    // Taken once the window has been seen, a little after it really opened, so the measured time
    // comes out slightly short. The lower bound of ten seconds leaves room for that.
    const auto opened = std::chrono::steady_clock::now();
    EXPECT_TRUE(instrument.WaitWindow("Wnd_Attention", false, 13000));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - opened).count();
    // The count is in milliseconds: 10000 is ten seconds, and the wait above gives up at about
    // thirteen.
    EXPECT_GE(seconds, 10000);
    EXPECT_EQ(instrument.process().Command("key power").rfind("ok", 0), 0u);
    ASSERT_TRUE(instrument.WaitWindow("Wnd_Attention", true)) << "asked again";
    // Cancel answers no: the instrument runs on.
    ASSERT_TRUE(instrument.Tap("Wnd_Attention", "btngrdAttention_3"));
    EXPECT_TRUE(instrument.WaitWindow("Wnd_Attention", false));
    // An answered command shows that the process outlived the question.
    EXPECT_EQ(instrument.process().Command("page 2"), "ok page 2 Page_Home");
    EXPECT_EQ(instrument.process().Stop(), 0) << instrument.process().Log();
}

// The keypads as pop-ups 10 and 18, by touch: what their text boxes show
// after each key.
std::string Field(const Lines& window) {
    // Takes the first visible text box of the window.
    const std::string line = LineWith(window, " TextBox - visible");
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    // Cuts between the first and the last quote, so quotes inside the text are kept. For "+5V"
    // with its opening quote at 10, the closing one is at 14 and three characters are taken. No
    // quote, or a single one, gives "".
    return open == std::string::npos || close == open ? "" : line.substr(open + 1, close - open - 1);
}

TEST(KeypadWindows, ANumberTypedByTouchOnTheKeypad) {
    Instrument instrument("keypad");
    ASSERT_TRUE(instrument.Start());
    EXPECT_EQ(instrument.process().Command("popup 10"), "ok popup 10 Wnd_Num");
    ASSERT_TRUE(instrument.WaitWindow("Wnd_Num", true));
    // No caller: nothing asked, the unit of the selected input.
    EXPECT_EQ(Field(instrument.Window("Wnd_Num")), "0V");
    struct Step {
        const char* key;
        const char* shown;
    };
    // Each step starts from the text the one before left, so their order matters. After +5,2kV,
    // key 14 takes off the 2, key 16 changes nothing, key 11 turns the sign and the bare comma
    // goes, and key 13 clears digits, sign and prefix down to +V. After key 12 opens the exponent,
    // the 3 lands behind E+ and still before the unit.
    for (const Step& step : {Step{"btngrdNum_5", "+5V"}, Step{"btngrdNumUnite_0", "+5kV"},
                             Step{"btngrdNum_10", "+5,kV"}, Step{"btngrdNum_2", "+5,2kV"},
                             Step{"btngrdNum_14", "+5,kV"}, Step{"btngrdNum_16", "+5,kV"},
                             Step{"btngrdNum_11", "-5kV"},
                             Step{"btngrdNum_13", "+V"}, Step{"btngrdNum_7", "+7V"},
                             Step{"btngrdNum_12", "+7E+V"}, Step{"btngrdNum_3", "+7E+3V"}}) {
        ASSERT_TRUE(instrument.Tap("Wnd_Num", step.key)) << step.key;
        // Read once with no wait, so the key must have taken effect by the time Tap returns.
        EXPECT_EQ(Field(instrument.Window("Wnd_Num")), step.shown) << step.key;
    }
    EXPECT_EQ(LineWith(instrument.Window("Wnd_Num"), " clipped"), "");
    ASSERT_TRUE(instrument.Tap("Wnd_Num", "btngrdNum_18"));
    EXPECT_TRUE(instrument.WaitWindow("Wnd_Num", false)) << "OK closes it";
    EXPECT_EQ(instrument.process().Stop(), 0) << instrument.process().Log();
}

TEST(KeypadWindows, TheKeyboardTurnsItsPagesByTouchAndCancelCloses) {
    Instrument instrument("keyboard");
    ASSERT_TRUE(instrument.Start());
    EXPECT_EQ(instrument.process().Command("popup 18"), "ok popup 18 Wnd_Texte");
    ASSERT_TRUE(instrument.WaitWindow("Wnd_Texte", true));
    Lines window = instrument.Window("Wnd_Texte");
    EXPECT_NE(LineWith(window, " grdMajFR visible"), "") << "French: the AZERTY capitals";
    EXPECT_NE(LineWith(window, " grdMaj collapsed"), "");
    // Opened without a caller, the keyboard has no room: a character key
    // types nothing.
    ASSERT_TRUE(instrument.Tap("Wnd_Texte", "btngrdMaj_72"));
    EXPECT_EQ(Field(instrument.Window("Wnd_Texte")), "");
    ASSERT_TRUE(instrument.Tap("Wnd_Texte", "btngrdMaj_54"));  // 1a
    // The lines are a copy taken at one moment, so they are read again after the page turns.
    window = instrument.Window("Wnd_Texte");
    EXPECT_NE(LineWith(window, " grdMinFR visible"), "");
    // Checked along with the new page, so that the small letters replace the capitals and do not
    // just join them.
    EXPECT_NE(LineWith(window, " grdMajFR collapsed"), "");
    ASSERT_TRUE(instrument.Tap("Wnd_Texte", "btngrdMin_55"));  // à
    EXPECT_NE(LineWith(instrument.Window("Wnd_Texte"), " grdAccent visible"), "");
    EXPECT_EQ(LineWith(instrument.Window("Wnd_Texte"), " clipped"), "");
    ASSERT_TRUE(instrument.Tap("Wnd_Texte", "btnTexteCancel"));
    EXPECT_TRUE(instrument.WaitWindow("Wnd_Texte", false));
    EXPECT_EQ(instrument.process().Stop(), 0) << instrument.process().Log();
}

}  // namespace
