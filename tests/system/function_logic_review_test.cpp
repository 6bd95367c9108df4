// A lab sets up function channels, the chart's calculations and the logic
// inputs by touch, and loads a recording back for review: through the
// board socket, the command link and the HTTP service only.
#include <gtest/gtest.h>
#include <jansson.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/loopback_client.h"
#include "tests/system/setup_offsets.h"
#include "tests/system/trace_png.h"

namespace {

constexpr int kLinkPort = 23;
constexpr int kHttpPort = 8080;

using Lines = std::vector<std::string>;

void Pause(int ms = 150) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The tree's line of the named element, "" when there is none.
std::string LineOf(const Lines& tree, const std::string& name) {
    for (const std::string& line : tree)
        if (line.find(" " + name + " ") != std::string::npos) return line;
    return "";
}
bool HasText(const Lines& tree, const std::string& text) {
    for (const std::string& line : tree)
        if (line.find("\"" + text + "\"") != std::string::npos && line.find(" visible ") != std::string::npos) return true;
    return false;
}
bool TouchLine(InstrumentProcess& instrument, const std::string& line) { return instrument.TapLine(line); }
void Tap(InstrumentProcess& instrument, const std::string& name) {
    ASSERT_TRUE(instrument.TapWhenShown(name));
    // What the touch asked of the main loop is done a pass later.
    instrument.WaitLoopPasses();
}
// Taps the shown key of the keyboard whose caption is text.
bool TapCaption(InstrumentProcess& instrument, const std::string& text) {
    int depth = -1;
    int hidden = -1;  // the level of a collapsed panel whose keys are not shown
    for (const std::string& line : instrument.ListCommand("tree")) {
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
            return TouchLine(instrument, line);
    }
    return false;
}
// The whole tree and status, and the end of the program's log (a setting
// the data lock kept from being stored is said there), for a failure's
// message.
std::string Dump(InstrumentProcess& instrument) {
    std::string all = instrument.Command("status") + "\n";
    for (const std::string& line : instrument.ListCommand("tree")) all += line + "\n";
    const std::string log = instrument.Log();
    constexpr size_t kLogTail = 4000;
    all += "--- log ---\n" + (log.size() > kLogTail ? log.substr(log.size() - kLogTail) : log);
    return all;
}
// A loaded machine under ThreadSanitizer can take seconds to open a window.
bool WaitFor(InstrumentProcess& instrument, const std::string& name, bool shown, int ms = InstrumentProcess::kWaitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        const bool there = LineOf(instrument.ListCommand("tree"), name) != "";
        if (there == shown) return true;
        Pause(50);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

class FunctionsLogicReview : public ::testing::Test {
protected:
    void StartInstrument(const std::vector<std::string>& arguments = {}) {
        std::vector<std::string> all = {"--screen", "none"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        ASSERT_TRUE(instrument_.StartAndWaitReady(all));
        // The start page's own setup writes come first.
        ASSERT_TRUE(instrument_.WaitPage(10));
        ASSERT_TRUE(instrument_.WaitLoopPasses());
        link_ = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
        ASSERT_TRUE(link_->connected());
        // The link's connection makes it remote, which dims the screen to
        // touches: the lab's touches come in local mode.
        Local();
    }
    bool RemoteBecomes(const char* state) { return instrument_.WaitStatus("remote", state); }
    void Local() {
        ASSERT_TRUE(link_->Local());
        ASSERT_TRUE(instrument_.WaitLocal());
    }
    void Remote() {
        ASSERT_TRUE(link_->SendLine("*REM"));
        ASSERT_TRUE(RemoteBecomes("1"));
    }
    void TearDown() override {
        link_.reset();
        if (instrument_.Running()) {
            EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        }
    }
    std::string SetupImage() {
        // The queued commit runs at the main loop's next pass.
        EXPECT_TRUE(instrument_.WaitLoopPasses());
        Remote();
        std::string block;
        EXPECT_TRUE(link_->SendLine("READSETup ?"));
        EXPECT_TRUE(link_->ReadBytes(kSetupSize + kBlockHead, &block));
        Local();
        return block.size() > kBlockHead ? block.substr(kBlockHead) : std::string();
    }
    // Types text on the open keyboard after clearing its field, then
    // validates it.
    void TypeOnKeyboard(const std::string& text) {
        const Lines tree = instrument_.ListCommand("tree");
        // Child 0 of the shown key page clears the field.
        bool cleared = false;
        for (size_t i = 0; i + 1 < tree.size() && !cleared; ++i)
            if (tree[i].find(" Grid grdMajFR visible") != std::string::npos ||
                tree[i].find(" Grid grdMaj visible") != std::string::npos)
                cleared = TouchLine(instrument_, tree[i + 1]);
        ASSERT_TRUE(cleared);
        for (char c : text) {
            const std::string key(1, c);
            if (!TapCaption(instrument_, key)) {
                // The other case's page first.
                ASSERT_TRUE(TapCaption(instrument_, "1a") || TapCaption(instrument_, "A")) << key;
                ASSERT_TRUE(TapCaption(instrument_, key)) << key;
            }
        }
        Tap(instrument_, "btnTexteExit");
    }
    std::string ConfigNameOf(const std::string& channel) {
        LoopbackClient http(instrument_.Port(kHttpPort));
        EXPECT_TRUE(http.Send("GET /config HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const std::string all = http.ReadToClose();
        const size_t start = all.find("\r\n\r\n");
        if (start == std::string::npos) return "<no body>";
        json_error_t error;
        json_t* root = json_loads(all.c_str() + start + 4, 0, &error);
        std::string name = "<none>";
        json_t* channels = json_object_get(root, "channelConfiguration");
        for (size_t i = 0; i < json_array_size(channels); ++i) {
            json_t* entry = json_array_get(channels, i);
            if (channel == json_string_value(json_object_get(entry, "channel")))
                name = json_string_value(json_object_get(entry, "name"));
        }
        json_decref(root);
        return name;
    }

    InstrumentProcess instrument_{"functions-logic-review"};
    std::unique_ptr<CommandLinkClient> link_;
};

TEST_F(FunctionsLogicReview, TheLogicInputsAreSetUpOnTheirPageByTouch) {
    StartInstrument();
    ASSERT_EQ(instrument_.Command("page 2"), "ok page 2 Page_Home");
    Tap(instrument_, "btngrdPage_2");
    ASSERT_TRUE(instrument_.WaitPage(5));
    // The page can be named before its boxes are laid out: the box is read
    // once it is shown, and the set-up once it shows the tap.
    ASSERT_TRUE(instrument_.WaitShown("chkgrdValidVoiesLogiques_0")) << Dump(instrument_);
    if (instrument_.ShownLine("chkgrdValidVoiesLogiques_0").find(" unchecked ") != std::string::npos)
        Tap(instrument_, "chkgrdValidVoiesLogiques_0");
    EXPECT_TRUE(instrument_.WaitUntil(
        [&] { return instrument_.ShownLine("chkgrdValidVoiesLogiques_0").find(" unchecked ") == std::string::npos; }))
        << Dump(instrument_);
    std::string image = SetupImage();
    EXPECT_EQ(image[109], 1) << Dump(instrument_);
    // Down to 4, then the bounds 1 and 12.
    for (int i = image[110]; i > 4; --i) Tap(instrument_, "rbtngrdValidVoiesLogiques_2");
    EXPECT_TRUE(HasText(instrument_.ListCommand("tree"), "4 Voie(s)"));
    EXPECT_EQ(SetupImage()[110], 4);
    for (int i = 0; i < 5; ++i) Tap(instrument_, "rbtngrdValidVoiesLogiques_2");
    EXPECT_EQ(SetupImage()[110], 1);
    for (int i = 0; i < 13; ++i) Tap(instrument_, "rbtngrdValidVoiesLogiques_3");
    EXPECT_EQ(SetupImage()[110], 12);
    EXPECT_TRUE(HasText(instrument_.ListCommand("tree"), "12 Voie(s)"));
    // Input 7's row makes it the edited input.
    Tap(instrument_, "btngrdLogique_48");
    EXPECT_TRUE(HasText(instrument_.ListCommand("tree"), "Voie logique 7"));
    // Input 3 named on the keyboard.
    Tap(instrument_, "btngrdLogique_44");
    Tap(instrument_, "btngrdPersoVoieLogique_5");
    ASSERT_TRUE(WaitFor(instrument_, "Wnd_Texte", true));
    EXPECT_TRUE(HasText(instrument_.ListCommand("tree"), "Nom Voie logique n°3"));
    TypeOnKeyboard("Pompe");
    ASSERT_TRUE(WaitFor(instrument_, "Wnd_Texte", false));
    image = SetupImage();
    EXPECT_EQ(image.substr(32530, 20), std::string("Pompe\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20));
    EXPECT_EQ(ConfigNameOf("DI3"), "Pompe");
    EXPECT_TRUE(HasText(instrument_.ListCommand("tree"), "Pompe"));
    // Nineteen characters, the keyboard's limit for a name: NUL at byte 19.
    Tap(instrument_, "btngrdLogique_45");
    Tap(instrument_, "btngrdPersoVoieLogique_5");
    ASSERT_TRUE(WaitFor(instrument_, "Wnd_Texte", true));
    TypeOnKeyboard("ABCDEFGHIJKLMNOPQRS");
    ASSERT_TRUE(WaitFor(instrument_, "Wnd_Texte", false));
    EXPECT_EQ(SetupImage().substr(32550, 20), std::string("ABCDEFGHIJKLMNOPQRS\0", 20));
    EXPECT_EQ(ConfigNameOf("DI4"), "ABCDEFGHIJKLMNOPQRS");
    // Input 3's colour from the colour window: its steel-blue swatch
    // (#4682B4).
    Tap(instrument_, "btngrdLogique_44");
    Tap(instrument_, "btngrdPersoVoieLogique_3");
    ASSERT_TRUE(WaitFor(instrument_, "Wnd_Couleur", true));
    Tap(instrument_, "btngrdCouleur_34");
    Tap(instrument_, "btngrdCouleur_51");
    ASSERT_TRUE(WaitFor(instrument_, "Wnd_Couleur", false));
    uint32_t colour = 0;
    std::memcpy(&colour, SetupImage().data() + 20168, 4);
    EXPECT_EQ(colour & 0xFFFFFF, 0xB48246u) << "red in the low byte, as every colour word of the setup";
    // The name of input 3 in its row is drawn in that colour.
    const std::string screen = (instrument_.root() / "logic_colour.png").string();
    EXPECT_EQ(instrument_.Command("screen " + screen), "ok " + screen);
    const Image png = ReadPng(screen);
    const std::string row = LineOf(instrument_.ListCommand("tree"), "btngrdLogique_44");
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(row.c_str() + row.rfind(" @"), " @%d,%d,%d,%d", &x, &y, &w, &h), 4) << row;
    int coloured = 0;
    for (int py = y; py < y + h && py < png.height; ++py)
        for (int px = x; px < x + w && px < png.width; ++px) coloured += png.At(px, py) == Pixel(colour) ? 1 : 0;
    EXPECT_GT(coloured, 20) << "pixels of the name in its colour";
    EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
}

TEST_F(FunctionsLogicReview, CalculationsChosenInTheirWindowAreWhatTheLinkReports) {
    StartInstrument();
    Remote();
    ASSERT_TRUE(link_->SendLine("VALid A2,ON"));
    Local();
    ASSERT_EQ(instrument_.Command("popup 37"), "ok popup 37 Wnd_Calcul");
    ASSERT_TRUE(WaitFor(instrument_, "grdCalcul", true));
    const std::string count = SetupImage().substr(21109, 1);
    for (int i = count[0]; i < 5; ++i) Tap(instrument_, "rbtngrdCalculNb_2");
    for (int i = 0; i < 2; ++i) Tap(instrument_, "rbtngrdCalculNb_1");
    EXPECT_TRUE(HasText(instrument_.ListCommand("tree"), "3 calculs mathématiques"));
    // The kinds by the kind window: row 1 the frequency, row 2 the RMS value.
    for (auto [row, kind] : {std::pair{"btngrdCalculFonction_1", "rbtgrdFctMath_8"},
                             std::pair{"btngrdCalculFonction_2", "rbtgrdFctMath_17"}}) {
        Tap(instrument_, row);
        ASSERT_TRUE(WaitFor(instrument_, "grdFctMath", true));
        Tap(instrument_, kind);
        Tap(instrument_, "btngrdFctMath_20");
        ASSERT_TRUE(WaitFor(instrument_, "grdFctMath", false));
    }
    EXPECT_TRUE(HasText(instrument_.ListCommand("tree"), "Fréquence"));
    EXPECT_TRUE(HasText(instrument_.ListCommand("tree"), "RMS"));
    std::string image = SetupImage();
    EXPECT_EQ(image[21109], 3);
    EXPECT_EQ(image[21113], 8);
    EXPECT_EQ(image[21115], 17);
    // One calculation always shows the common-channel strip: its shift
    // goes to the next recorded channel and back.
    for (int i = 0; i < 2; ++i) Tap(instrument_, "rbtngrdCalculNb_1");
    ASSERT_NE(LineOf(instrument_.ListCommand("tree"), "grdVoieFonction").find(" visible "), std::string::npos);
    const int first = static_cast<uint8_t>(SetupImage()[21110]);
    Tap(instrument_, "rbtngrdVoieNb_2");
    const int next = static_cast<uint8_t>(SetupImage()[21110]);
    EXPECT_GT(next, first);
    Remote();
    const std::string recorded = link_->Query("VALid ?");
    Local();
    EXPECT_NE(recorded.find(next < 20 ? "A" + std::to_string(next + 1) + "," : std::string("?")), std::string::npos)
        << recorded << " " << next;
    Tap(instrument_, "rbtngrdVoieNb_1");
    EXPECT_EQ(static_cast<uint8_t>(SetupImage()[21110]), first) << "back to the recorded channel below";
    for (int i = 0; i < 2; ++i) Tap(instrument_, "rbtngrdCalculNb_2");
    Remote();
    ASSERT_TRUE(link_->SendLine("MATH ?"));
    std::string block;
    ASSERT_TRUE(link_->ReadBytes(20, &block)) << "five values of the rows";
    float values[5] = {};
    std::memcpy(values, block.data(), sizeof values);
    EXPECT_EQ(values[3], 0.0f) << "beyond the three rows";
    EXPECT_EQ(values[4], 0.0f) << "beyond the three rows";
    EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
}

TEST_F(FunctionsLogicReview, TheTenInputModelOpensItsOwnPickerAndStrip) {
    StartInstrument({"--model", "560"});
    ASSERT_EQ(instrument_.Command("popup 37"), "ok popup 37 Wnd_Calcul");
    ASSERT_TRUE(WaitFor(instrument_, "grdCalcul", true));
    Tap(instrument_, "btngrdCalculVoie_0");
    EXPECT_TRUE(WaitFor(instrument_, "Wnd_ValidationVoieSingleAndFunction10Channels", true));
    ASSERT_EQ(instrument_.Command("page 5"), "ok page 5 Page_VoieLogique");
    const Lines tree = instrument_.ListCommand("tree");
    EXPECT_NE(LineOf(tree, "usrBargraph10ChannelsConfig").find(" visible "), std::string::npos);
    EXPECT_NE(LineOf(tree, "usrBargraphLogique").find(" collapsed "), std::string::npos);
    EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
}

TEST_F(FunctionsLogicReview, AFunctionChannelDefinedByTouchReadsItsFormula) {
    StartInstrument();
    Remote();
    for (const char* line : {"VALid A1,ON", "VALid A2,ON", "CHannel FA1", "FUNCXY A1,PLUS,A2", "RANGE 10,0,0"}) {
        ASSERT_TRUE(link_->SendLine(line)) << line;
        EXPECT_EQ(link_->Error(), 0) << line;
    }
    EXPECT_EQ(link_->Query("VALid ?").rfind(":VALID A1,A2,", 0), 0u);
    // The recorded set reaches the acquisition with the next channel
    // application (the range's).
    instrument_.WaitUntil([&] { return instrument_.Command("value A2").find("not recorded") == std::string::npos; });
    Local();
    ASSERT_EQ(instrument_.Command("signal A1 dc 1").rfind("ok", 0), 0u);
    ASSERT_EQ(instrument_.Command("signal A2 dc 2").rfind("ok", 0), 0u);
    ASSERT_EQ(instrument_.Command("popup 30"), "ok popup 30 Wnd_FonctionVoies");
    ASSERT_TRUE(WaitFor(instrument_, "grdFonctionVoies", true));
    Tap(instrument_, "rbtgrdEntreVoiesOper_1");
    const struct {
        const char* button;
        std::vector<const char*> keys;
    } entries[] = {{"btngrdEntreVoiesCoeff_1", {"btngrdNum_2"}},
                   {"btngrdEntreVoiesCoeff_3", {"btngrdNum_0", "btngrdNum_10", "btngrdNum_5"}},
                   {"btngrdEntreVoiesCoeff_5", {"btngrdNum_1"}}};
    for (const auto& entry : entries) {
        Tap(instrument_, entry.button);
        ASSERT_TRUE(WaitFor(instrument_, "Wnd_Num", true)) << entry.button;
        if (entry.button == entries[0].button) {
            EXPECT_TRUE(HasText(instrument_.ListCommand("tree"), "Coefficient  a Fonction FA1"));
        }
        for (const char* key : entry.keys) Tap(instrument_, key);
        Tap(instrument_, "btngrdNum_18");
        ASSERT_TRUE(WaitFor(instrument_, "Wnd_Num", false)) << entry.button;
    }
    // 2 x 1 V - 0.5 x 2 V + 1
    double value = NAN;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
    do {
        Pause(100);
        std::smatch match;
        const std::string answer = instrument_.Command("value FA1");
        if (std::regex_search(answer, match, std::regex("=(\\S+)"))) value = std::stod(match[1]);
    } while (std::fabs(value - 2.0) > 0.02 && std::chrono::steady_clock::now() < end);
    EXPECT_NEAR(value, 2.0, 0.02) << instrument_.Command("value FA1") << instrument_.Command("value A1")
                                  << instrument_.Command("value A2");
    // RMS, then back to the formula: the formula intact.
    Tap(instrument_, "rbtgrdEntreVoiesMode_1");
    EXPECT_NE(LineOf(instrument_.ListCommand("tree"), "grdEntreVoiesY").find(" collapsed "), std::string::npos);
    Tap(instrument_, "rbtgrdEntreVoiesMode_0");
    const std::string image = SetupImage();
    EXPECT_EQ(image[23450], 0);
    EXPECT_EQ(image[17640], 0);
    EXPECT_EQ(image[17680], 1);
    EXPECT_EQ(image[17720], 1);
    float a = 0, b = 0, c = 0;
    std::memcpy(&a, image.data() + 6492 + 4 * 204, 4);
    std::memcpy(&b, image.data() + 8444 + 4 * 204, 4);
    std::memcpy(&c, image.data() + 7468 + 4 * 204, 4);
    EXPECT_FLOAT_EQ(a, 2.0f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
}

TEST_F(FunctionsLogicReview, ARecordingLoadsForReviewByTouchWithOrWithoutItsSetUp) {
    StartInstrument();
    const auto span = [this] {
        float value = 0;
        std::memcpy(&value, SetupImage().data() + 4540, 4);
        return value;
    };
    const auto rangeOfA1 = [this](const char* range) {
        Remote();
        ASSERT_TRUE(link_->SendLine("CHannel A1"));
        ASSERT_TRUE(link_->SendLine(range));
        Local();
    };
    // A short file run by the link, a square on A1.
    rangeOfA1("RANGE 10,0,0");
    ASSERT_EQ(instrument_.Command("signal A1 square 4 5").rfind("ok", 0), 0u);
    Remote();
    for (const char* line : {"MODE FILE", "RECord ON", "RECord TRIG"}) ASSERT_TRUE(link_->SendLine(line)) << line;
    EXPECT_EQ(link_->Error(), 0);
    // The recording's own length.
    Pause(2000);
    ASSERT_TRUE(link_->SendLine("RECord OFF"));
    std::string state;
    // A loaded machine under ThreadSanitizer takes seconds to end the run:
    // the playback window is opened once it has.
    for (InstrumentProcess::Deadline until; until.Pending() && state != ":RECORD OFF"; until.Pause()) state = link_->Query("RECord ?");
    ASSERT_EQ(state, ":RECORD OFF");
    EXPECT_EQ(state, ":RECORD OFF");
    Local();
    rangeOfA1("RANGE 20,0,0");
    EXPECT_FLOAT_EQ(span(), 20.0f);
    // The load window over the chart page, the recording's set-up ticked.
    ASSERT_EQ(instrument_.Command("popup 55"), "ok popup 55 Wnd_Play");
    ASSERT_TRUE(WaitFor(instrument_, "chkgrdPlay_1", true));
    Lines tree = instrument_.ListCommand("tree");
    EXPECT_TRUE(HasText(tree, "Charger configuration ?"));
    bool named = false;
    for (const std::string& line : tree) named = named || line.find("File_Record_0001.rec ?\"") != std::string::npos;
    EXPECT_TRUE(named) << "the question names the recorded file";
    Tap(instrument_, "chkgrdPlay_1");
    Tap(instrument_, "btngrdPlay_2");
    ASSERT_TRUE(WaitFor(instrument_, "Wnd_Play", false));
    EXPECT_TRUE(instrument_.WaitPage(10));
    EXPECT_FLOAT_EQ(span(), 10.0f) << "the recording's set-up";
    // Changed again, the span stays through a load without the tick.
    rangeOfA1("RANGE 30,0,0");
    ASSERT_EQ(instrument_.Command("popup 55"), "ok popup 55 Wnd_Play");
    ASSERT_TRUE(WaitFor(instrument_, "chkgrdPlay_1", true));
    EXPECT_NE(LineOf(instrument_.ListCommand("tree"), "chkgrdPlay_1").find(" unchecked "), std::string::npos);
    Tap(instrument_, "btngrdPlay_2");
    ASSERT_TRUE(WaitFor(instrument_, "Wnd_Play", false));
    EXPECT_FLOAT_EQ(span(), 30.0f);
    // Declined: both windows go and the set-up stays.
    ASSERT_EQ(instrument_.Command("popup 55"), "ok popup 55 Wnd_Play");
    ASSERT_TRUE(WaitFor(instrument_, "chkgrdPlay_1", true));
    Tap(instrument_, "chkgrdPlay_1");
    Tap(instrument_, "btngrdPlay_3");
    ASSERT_TRUE(WaitFor(instrument_, "Wnd_Play", false));
    EXPECT_FLOAT_EQ(span(), 30.0f);
    EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
}

// The data of the loaded recording written to a data file named in the
// file window, to which the window adds ".rec".
TEST_F(FunctionsLogicReview, TheReviewedDataIsWrittenToANewFileAndAnExistingOneOnlyOnYes) {
    StartInstrument();
    Remote();
    for (const char* line : {"MODE FILE", "RECord ON", "RECord TRIG"}) ASSERT_TRUE(link_->SendLine(line)) << line;
    // The recording's own length.
    Pause(1500);
    ASSERT_TRUE(link_->SendLine("RECord OFF"));
    std::string state;
    // A loaded machine under ThreadSanitizer takes seconds to end the run:
    // the playback window is opened once it has.
    for (InstrumentProcess::Deadline until; until.Pending() && state != ":RECORD OFF"; until.Pause()) state = link_->Query("RECord ?");
    ASSERT_EQ(state, ":RECORD OFF");
    Local();
    ASSERT_EQ(instrument_.Command("popup 55"), "ok popup 55 Wnd_Play");
    ASSERT_TRUE(WaitFor(instrument_, "btngrdPlay_2", true));
    Tap(instrument_, "btngrdPlay_2");
    ASSERT_TRUE(instrument_.WaitPage(10));
    // The record folder of a fresh instrument.
    const std::filesystem::path sd = instrument_.root() / "SD card/FolderREC";
    const auto write = [this](const std::string& name, const char* answer) {
        ASSERT_EQ(instrument_.Command("popup 39"), "ok popup 39 Wnd_BlocFichier");
        ASSERT_TRUE(WaitFor(instrument_, "btngrdBlocFichier_5", true)) << name << "\n" << Dump(instrument_);
        Tap(instrument_, "btngrdBlocFichier_5");
        ASSERT_TRUE(WaitFor(instrument_, "btngrdFichier_7", true));
        Tap(instrument_, "btngrdFichier_7");
        ASSERT_TRUE(WaitFor(instrument_, "Wnd_Texte", true));
        TypeOnKeyboard(name);
        if (answer == nullptr) return;
        ASSERT_TRUE(WaitFor(instrument_, "Wnd_Attention", true));
        bool asked = false;
        for (const std::string& line : instrument_.ListCommand("tree"))
            asked = asked || (line.find("Le fichier existe déjà") != std::string::npos &&
                              line.find("Remplacer ?") != std::string::npos);
        EXPECT_TRUE(asked) << "the replace question";
        Tap(instrument_, answer);
        ASSERT_TRUE(WaitFor(instrument_, "Wnd_Attention", false));
    };
    // A new name: the file is written.
    write("Essai", nullptr);
    const std::filesystem::path written = sd / "Essai.rec";
    instrument_.WaitUntil([&] { return std::filesystem::exists(written); });
    EXPECT_TRUE(std::filesystem::exists(written)) << instrument_.Log();
    // The write's end closes its windows: the next window is opened once it
    // has, or that close would take the new one with it.
    ASSERT_TRUE(WaitFor(instrument_, "Wnd_Texte", false)) << Dump(instrument_);
    ASSERT_TRUE(WaitFor(instrument_, "Wnd_BlocFichier", false)) << Dump(instrument_);
    ASSERT_TRUE(instrument_.WaitSettled());
    // That name again exists: no keeps it, yes replaces it.
    const std::filesystem::path again = sd / "Mesure.rec";
    instrument_.PlaceFile("SD card/FolderREC/Mesure.rec", "old");
    write("Mesure", "btngrdAttention_3");
    // No write follows a no: the worker is asked nothing, and a pass later
    // the file is as it was.
    EXPECT_TRUE(instrument_.WaitLoopPasses());
    EXPECT_EQ(std::filesystem::file_size(again), 3u) << "kept on no";
    // Write-protected: the replace fails, the error shows, the old file stays.
    ASSERT_EQ(instrument_.Command("medium sd protect on").rfind("ok", 0), 0u);
    write("Mesure", "btngrdAttention_2");
    EXPECT_TRUE(WaitFor(instrument_, "Wnd_Erreur", true)) << "the disk error";
    EXPECT_EQ(std::filesystem::file_size(again), 3u) << "kept when it cannot be deleted";
    ASSERT_EQ(instrument_.Command("medium sd protect off").rfind("ok", 0), 0u);
    if (LineOf(instrument_.ListCommand("tree"), "btnErreur") != "") Tap(instrument_, "btnErreur");
    write("Mesure", "btngrdAttention_2");
    instrument_.WaitUntil([&] { return std::filesystem::file_size(again) != 3u; });
    EXPECT_NE(std::filesystem::file_size(again), 3u) << "replaced on yes";
    EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
}

}  // namespace
