// The channel pages as a lab reaches them: the overview and the analog
// channel page through the board's touches, settings over the command link,
// the setup read back over the link and from the web server, the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/loopback_client.h"
#include "tests/system/setup_offsets.h"
#include "tests/system/trace_png.h"

namespace {

// The tree's line of the named element inside the last element of class
// scope, "" when there is none.
std::string LineIn(const std::vector<std::string>& tree, const std::string& scope, const std::string& name) {
    std::string found;
    bool inside = scope.empty();
    for (const std::string& line : tree) {
        if (!scope.empty() && line.find(" " + scope + " ") != std::string::npos) inside = true;
        if (inside && line.find(" " + name + " ") != std::string::npos) found = line;
    }
    return found;
}

bool HasText(const std::vector<std::string>& tree, const std::string& text) {
    for (const std::string& line : tree)
        if (line.find("\"" + text + "\"") != std::string::npos) return true;
    return false;
}

// The element's middle, once the tree holds it with a box (a window just
// opened may hold it before its layout), touched once no window fades.
void Touch(InstrumentProcess& instrument, const std::string& scope, const std::string& name) {
    std::string line;
    const bool placed = instrument.WaitUntil([&] {
        line = LineIn(instrument.ListCommand("tree"), scope, name);
        return !InstrumentProcess::CentreOf(line).empty();
    });
    ASSERT_TRUE(placed) << name;
    ASSERT_TRUE(instrument.TapLine(line)) << name;
}

// The tree once it holds() what the test asserts next, or the last one read.
std::vector<std::string> TreeWhen(InstrumentProcess& instrument,
                                  const std::function<bool(const std::vector<std::string>&)>& holds) {
    std::vector<std::string> tree;
    instrument.WaitUntil([&] { return holds(tree = instrument.ListCommand("tree")); });
    return tree;
}

TEST(ChannelOverviewByTouch, PagingAndARangeTypedOnTheKeypad) {
    InstrumentProcess instrument("channel-overview");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    ASSERT_EQ(instrument.Command("page 6"), "ok page 6 Page_Voie");
    std::vector<std::string> tree = instrument.ListCommand("tree");
    EXPECT_NE(LineIn(tree, "", "grdPgVoies"), "");
    // The heads' captions: A1-A10, then A11-A20 one group on, and back.
    EXPECT_TRUE(HasText(tree, "A1"));
    EXPECT_TRUE(HasText(tree, "A10"));
    EXPECT_FALSE(HasText(tree, "A11"));
    Touch(instrument, "", "btngrdRight");
    tree = TreeWhen(instrument, [](const std::vector<std::string>& now) {
        return HasText(now, "A11") && HasText(now, "A20") && !HasText(now, "A1");
    });
    EXPECT_TRUE(HasText(tree, "A11"));
    EXPECT_TRUE(HasText(tree, "A20"));
    EXPECT_FALSE(HasText(tree, "A1"));
    Touch(instrument, "", "btngrdLeft");
    EXPECT_TRUE(instrument.WaitTreeHas("\"A1\""));
    // The range cell of A2, then 2, 0 and OK on the keypad.
    Touch(instrument, "", "btngrdVoies_131");
    ASSERT_TRUE(instrument.WaitTreeHas(" Wnd_Num "));
    for (const char* key : {"btngrdNum_2", "btngrdNum_0", "btngrdNum_18"}) Touch(instrument, "Wnd_Num", key);
    // The keypad fades out before it goes; the range's texts follow it.
    tree = TreeWhen(instrument, [](const std::vector<std::string>& now) {
        return LineIn(now, "", "Wnd_Num").empty() && HasText(now, "20 V") && HasText(now, "10 V") &&
               HasText(now, "-10 V");
    });
    EXPECT_EQ(LineIn(tree, "", "Wnd_Num"), "");
    EXPECT_TRUE(HasText(tree, "20 V"));
    EXPECT_TRUE(HasText(tree, "10 V"));
    EXPECT_TRUE(HasText(tree, "-10 V"));
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

constexpr int kLinkPort = 23;
constexpr int kHttpPort = 8080;

using Element = TreeElement;

// A lab at the instrument: its screen by the board's touches, its link and
// its web server beside it.
class ChannelPagesSystem : public ::testing::Test {
protected:
    void TearDown() override {
        link_.reset();
        EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
    }
    void Start(const std::string& board, const std::vector<std::string>& arguments = {}) {
        instrument_.PlaceFile("board.json", board);
        ASSERT_TRUE(instrument_.StartAndWaitReady(arguments));
        // The chart page the cover leads to stores its own settings as it
        // loads: the lab starts once it has.
        ASSERT_TRUE(instrument_.WaitPage(10));
        ASSERT_TRUE(WaitFor([&] { return Find("grdPgFT").w > 0; }));
        link_ = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
        ASSERT_TRUE(link_->connected());
        // The connection makes the instrument remote, whose cover takes no
        // touch: the lab's touches come in local mode.
        Local();
    }
    static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    template <class Predicate>
    static bool WaitFor(Predicate holds, int ms = InstrumentProcess::kWaitMs) {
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
        return {};
    }
    // The text of the element's first text-bearing line below it.
    static std::string TextOf(const std::vector<Element>& tree, const std::string& name) {
        for (size_t i = 0; i < tree.size(); ++i) {
            if (tree[i].name != name) continue;
            if (!tree[i].text.empty()) return tree[i].text;
            for (size_t j = i + 1; j < tree.size() && tree[j].depth > tree[i].depth; ++j)
                if (!tree[j].text.empty()) return tree[j].text;
            return "";
        }
        return "<none>";
    }
    bool Opened(const std::string& windowClass) {
        for (const Element& e : Tree())
            if (e.type == windowClass && e.visible) return true;
        return false;
    }
    // The text of child index of the named grid: its own or the first one
    // below it.
    std::string ChildText(const std::string& grid, int index) {
        const std::vector<Element> tree = Tree();
        for (size_t i = 0; i < tree.size(); ++i) {
            if (tree[i].name != grid) continue;
            int child = -1;
            for (size_t j = i + 1; j < tree.size() && tree[j].depth > tree[i].depth; ++j) {
                if (tree[j].depth != tree[i].depth + 1 || ++child != index) continue;
                if (!tree[j].text.empty()) return tree[j].text;
                for (size_t k = j + 1; k < tree.size() && tree[k].depth > tree[j].depth; ++k)
                    if (!tree[k].text.empty()) return tree[k].text;
                return "";
            }
        }
        return "<none>";
    }
    static bool Shows(const std::vector<Element>& tree, const std::string& text) {
        for (const Element& e : tree)
            if (e.visible && e.w > 0 && e.text == text) return true;
        return false;
    }
    void TouchAt(int x, int y) { ASSERT_TRUE(instrument_.TapAt(x, y)); }
    // The middle of the named element, once it is shown (a key the local
    // mode brings back may take a pass of the main loop).
    void Touch(const std::string& name) {
        Element e;
        ASSERT_TRUE(WaitFor([&] { return (e = Find(name)).visible && e.w > 0; })) << name << " is not shown";
        TouchAt(e.x + e.w / 2, e.y + e.h / 2);
    }
    // Column heads of the overview, A1 .. A10 or what the group holds.
    std::vector<std::string> Heads() {
        const std::vector<Element> tree = Tree();
        std::vector<std::string> heads;
        for (int c = 0; c < 10; ++c) heads.push_back(TextOf(tree, "btngrdVoies_" + std::to_string(60 + c)));
        return heads;
    }
    // Text typed on the text window's keys: each character's key on the
    // keyboard page shown, or on the next page.
    void TypeOnKeyboard(const std::string& text) {
        for (char c : text) {
            bool typed = false;
            for (int page = 0; page < 3 && !typed; ++page) {
                const std::vector<Element> tree = Tree();
                for (size_t i = 0; i + 1 < tree.size() && !typed; ++i) {
                    const Element& key = tree[i];
                    if (key.type != "Button" || !key.visible || key.w == 0 || key.name.rfind("btngrdM", 0) != 0) continue;
                    if (TextOf(tree, key.name) != std::string(1, c)) continue;
                    TouchAt(key.x + key.w / 2, key.y + key.h / 2);
                    typed = true;
                }
                if (typed) break;
                // The first page key of the shown page leads to the other letters.
                for (const Element& key : tree)
                    if (key.visible && key.w > 0 && (key.name == "btngrdMaj_1" || key.name == "btngrdMin_1" ||
                                                     key.name == "btngrdMaj_54" || key.name == "btngrdMin_54")) {
                        TouchAt(key.x + key.w / 2, key.y + key.h / 2);
                        break;
                    }
            }
            ASSERT_TRUE(typed) << "no key for " << c;
        }
    }
    void ClearKeyboardText() {
        for (const Element& key : Tree())
            if (key.visible && key.w > 0 &&
                (key.name == "btngrdMaj_0" || key.name == "btngrdMin_0" || key.name == "btngrdMaj_53" ||
                 key.name == "btngrdMin_53")) {
                TouchAt(key.x + key.w / 2, key.y + key.h / 2);
                return;
            }
        ADD_FAILURE() << "no clear key";
    }
    void Keypad(const std::string& keys, bool ok = true) {
        ASSERT_TRUE(WaitFor([&] { return Find("grdNum").w > 0; })) << "the keypad is open";
        for (char k : keys) Touch("btngrdNum_" + std::to_string(k - '0'));
        Touch(ok ? "btngrdNum_18" : "btngrdNum_19");
        ASSERT_TRUE(WaitFor([&] { return Find("grdNum").w == 0; })) << "the keypad closed";
    }
    // The setup image as the link reads it; the link then leaves the
    // screen to the lab's touches again.
    std::string SetupImage() {
        // What a touch queued for the main loop is stored on its next pass.
        EXPECT_TRUE(instrument_.WaitLoopPasses());
        std::string block;
        EXPECT_TRUE(link_->SendLine("*REM"));
        EXPECT_TRUE(link_->SendLine("READSETup ?"));
        EXPECT_TRUE(link_->ReadBytes(kSetupBlock, &block));
        Local();
        return block.size() == kSetupBlock ? block.substr(kBlockHead) : std::string(kSetupBlock - kBlockHead, '\0');
    }
    static float FloatAt(const std::string& image, size_t offset) {
        float value = 0;
        std::memcpy(&value, image.data() + offset, sizeof value);
        return value;
    }
    void Remote(const std::vector<std::string>& lines) {
        EXPECT_TRUE(link_->SendLine("*REM"));
        for (const std::string& line : lines) {
            EXPECT_TRUE(link_->SendLine(line)) << line;
            EXPECT_EQ(link_->Error(), 0) << line;
        }
        Local();
    }
    // Local mode again: the screen takes touches once the status says so.
    void Local() {
        EXPECT_TRUE(link_->Local());
        EXPECT_TRUE(instrument_.WaitLocal());
    }
    std::string FileConfig() {
        LoopbackClient client(instrument_.Port(kHttpPort));
        EXPECT_TRUE(client.Send("GET /fileConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const std::string all = client.ReadToClose();
        const size_t body = all.find("\r\n\r\n");
        return body == std::string::npos ? std::string() : all.substr(body + 4);
    }
    Image Screen(const std::string& name) {
        const std::string path = (instrument_.root() / name).string();
        EXPECT_EQ(instrument_.Command("screen " + path), "ok " + path);
        return ReadPng(path);
    }
    // Pixels of colour inside an element's box.
    static int PixelsOf(const Image& image, const Element& e, uint32_t colour) {
        int count = 0;
        for (int y = e.y; y < e.y + e.h && y < image.height; ++y)
            for (int x = e.x; x < e.x + e.w && x < image.width; ++x)
                if (image.At(x, y) == colour) ++count;
        return count;
    }
    std::string Value(const std::string& channel) { return instrument_.Command("value " + channel); }
    static double ValueOf(const std::string& answer) {
        const size_t at = answer.find('=');
        return at == std::string::npos ? NAN : std::atof(answer.c_str() + at + 1);
    }

    InstrumentProcess instrument_{"channel-pages"};
    std::unique_ptr<CommandLinkClient> link_;
};

TEST_F(ChannelPagesSystem, FromHomeTheOverviewPagesTenChannelsAtATime) {
    Start(R"({ "modules": 1 })");
    Touch("btngrdStatus_38");
    ASSERT_TRUE(instrument_.WaitPage(2)) << "the menu key leads home";
    Touch("btngrdPage_3");
    ASSERT_TRUE(instrument_.WaitPage(6)) << "the channels button leads to the overview";
    ASSERT_TRUE(WaitFor([&] { return Find("grdPgVoies").w > 0; }));
    using Row = std::vector<std::string>;
    const Row first = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10"};
    const Row second = {"A11", "A12", "A13", "A14", "A15", "A16", "A17", "A18", "A19", "A20"};
    const Row special = {"K1", "K2", "K3", "K4", "", "", "", "", "", ""};
    EXPECT_EQ(Heads(), first);
    for (const Row* row : {&second, &special, &first}) {
        Touch("btngrdRight");
        EXPECT_EQ(Heads(), *row);
    }
    for (const Row* row : {&special, &second, &first}) {
        Touch("btngrdLeft");
        EXPECT_EQ(Heads(), *row);
    }
}

TEST_F(ChannelPagesSystem, ThreeTenInputModulesAreAllReached) {
    Start(R"({ "modules": 3 })", {"--model", "560"});
    ASSERT_EQ(instrument_.Command("page 6"), "ok page 6 Page_Voie");
    ASSERT_TRUE(WaitFor([&] { return Find("grdPgVoies").w > 0; }));
    EXPECT_EQ(Heads()[0], "A1");
    for (const char* head : {"B1", "C1", "K1", "A1"}) {
        Touch("btngrdRight");
        EXPECT_EQ(Heads()[0], head);
    }
}

TEST_F(ChannelPagesSystem, NameRangeLimitsAndTypeOfA2OnTheOverview) {
    Start(R"({ "modules": 1 })");
    ASSERT_EQ(instrument_.Command("page 6"), "ok page 6 Page_Voie");
    ASSERT_TRUE(WaitFor([&] { return Find("grdPgVoies").w > 0; }));

    Touch("btngrdVoies_81");  // A2's name
    ASSERT_TRUE(WaitFor([&] { return Find("grdTexte").w > 0; })) << "the keyboard is open";
    ClearKeyboardText();
    TypeOnKeyboard("Pompe");
    Touch("btnTexteExit");
    EXPECT_TRUE(WaitFor([&] { return Shows(Tree(), "Pompe"); }));
    std::string setup = SetupImage();
    EXPECT_EQ(setup.substr(kNames + 27, 27), std::string("Pompe") + '\0' + std::string(21, ' '));

    Touch("btngrdVoies_131");  // A2's range
    Keypad("20");
    // The range's texts are shown once the keypad's entry is applied.
    std::vector<Element> tree;
    WaitFor([&] {
        tree = Tree();
        return Shows(tree, "20 V") && Shows(tree, "10 V") && Shows(tree, "-10 V");
    });
    EXPECT_TRUE(Shows(tree, "20 V"));
    EXPECT_TRUE(Shows(tree, "10 V"));
    EXPECT_TRUE(Shows(tree, "-10 V"));
    setup = SetupImage();
    EXPECT_FLOAT_EQ(FloatAt(setup, kRange + 4), 20.0f);

    Touch("btngrdVoies_151");  // A2's maximum
    Keypad("8");
    setup = SetupImage();
    EXPECT_FLOAT_EQ(FloatAt(setup, kRange + 4), 18.0f) << "the minimum stays at -10";
    EXPECT_FLOAT_EQ(FloatAt(setup, kZeroPosition + 4), -1.0f);

    Touch("btngrdVoies_161");  // A2's minimum, then cancel
    Keypad("5", false);
    EXPECT_EQ(SetupImage(), setup) << "a cancel changes nothing";

    Remote({"CHannel A2", "TYPe:SHUNT 5"});
    setup = SetupImage();
    EXPECT_EQ(setup[256 + 1], 1) << "a current input";
    EXPECT_FLOAT_EQ(FloatAt(setup, 868 + 4), 5.0f);
    Touch("btngrdVoies_91");  // A2's type
    ASSERT_TRUE(WaitFor([&] { return Opened("Wnd_TypeEntree"); }))
        << "the input type window opens";
    Touch("btnEntreeExit");
    EXPECT_TRUE(WaitFor([&] { return !Opened("Wnd_TypeEntree"); })) << "and closes";
    EXPECT_TRUE(WaitFor([&] { return Shows(Tree(), "Courant (shunt 5\xce\xa9)"); })) << [&] {
        std::string texts;
        for (const Element& e : Tree())
            if (e.text.find("shunt") != std::string::npos) texts += e.text + "|";
        return texts;
    }();
}

TEST_F(ChannelPagesSystem, TheChannelPageRecordsAChannelAndColoursIt) {
    Start(R"({ "modules": 1 })");
    ASSERT_EQ(instrument_.Command("page 6"), "ok page 6 Page_Voie");
    Touch("btngrdVoies_61");  // A2's head
    ASSERT_TRUE(instrument_.WaitPage(14)) << "the head leads to the channel's page";
    ASSERT_TRUE(WaitFor([&] { return Find("grdPgVoie").w > 0; }));
    EXPECT_EQ(TextOf(Tree(), "grdPersoVoie"), "A2");
    // The live line is child 7 of the status panel.
    auto liveLine = [&] { return ChildText("grdStatusVoie", 7); };
    auto recorded = [&] { return (SetupImage()[kRecordedChannels] & 2) != 0; };
    if (recorded()) {
        Touch("chkSeuilVoieValidation_4");
        ASSERT_FALSE(recorded());
    }
    ASSERT_EQ(instrument_.Command("signal A2 dc 1.5").rfind("ok", 0), 0u);
    // A second in which a recorded A2 would have followed the new level.
    Wait(1000);
    EXPECT_EQ(liveLine(), "") << "no live value while A2 is not recorded";
    EXPECT_GT(std::fabs(ValueOf(Value("A2")) - 1.5), 0.05) << "the value does not follow before: " << Value("A2");

    Touch("chkSeuilVoieValidation_4");  // "Validation voie"
    EXPECT_TRUE(recorded());
    EXPECT_TRUE(WaitFor([&] { return std::fabs(ValueOf(Value("A2")) - 1.5) < 0.05; })) << Value("A2");
    EXPECT_TRUE(WaitFor([&] { return liveLine().rfind("A2 =", 0) == 0; })) << liveLine();
    EXPECT_TRUE(WaitFor([&] { return std::fabs(ValueOf(liveLine()) - 1.5) < 0.05; })) << liveLine();
    ASSERT_EQ(instrument_.Command("signal A2 dc -2").rfind("ok", 0), 0u);
    EXPECT_TRUE(WaitFor([&] { return std::fabs(ValueOf(Value("A2")) + 2) < 0.05; })) << Value("A2");
    EXPECT_TRUE(WaitFor([&] { return std::fabs(ValueOf(liveLine()) + 2) < 0.05; })) << liveLine();
    Touch("chkSeuilVoieValidation_4");
    EXPECT_FALSE(recorded());
    EXPECT_TRUE(WaitFor([&] { return liveLine().empty(); })) << liveLine();

    // The red palette button.
    Touch("btngrdPersoVoie_3");
    ASSERT_TRUE(WaitFor([&] { return Opened("Wnd_Couleur"); }));
    Touch("btngrdCouleur_50");
    Touch("btngrdCouleur_51");
    ASSERT_TRUE(WaitFor([&] { return !Opened("Wnd_Couleur"); }));
    // The setup file as the web server gives it: written by the main loop
    // after the window closed.
    std::string config;
    uint32_t word = 0;
    WaitFor([&] {
        config = FileConfig();
        if (config.size() < kColours + 8) return false;
        std::memcpy(&word, config.data() + kColours + 4, sizeof word);
        return word == 0x0000FFu;
    });
    ASSERT_GE(config.size(), kColours + 8);
    EXPECT_EQ(word, 0x0000FFu) << "red in the low byte";
    const uint32_t red = Pixel(0x0000FF);
    Element name;
    for (const Element& e : Tree())
        if (e.type == "TextBox" && e.visible) name = e;
    ASSERT_GT(name.w, 0);
    int redPixels = 0;
    WaitFor([&] { return (redPixels = PixelsOf(Screen("channel_page.png"), name, red)) > 20; });
    EXPECT_GT(redPixels, 20) << "the name in red";
    ASSERT_EQ(instrument_.Command("page 6"), "ok page 6 Page_Voie");
    ASSERT_TRUE(WaitFor([&] { return Find("elpgrdVoies_71").w > 0; }));
    const Element dot = Find("elpgrdVoies_71");
    EXPECT_GT(PixelsOf(Screen("overview.png"), dot, red), dot.w * dot.h / 4) << "A2's dot in red";
}

TEST_F(ChannelPagesSystem, K1InRevolutionsAMinuteAndNoChangeDuringARun) {
    Start(R"({ "modules": 1 })");
    Remote({"CHannel K1", "RANGE 100,0,0"});
    std::string setup = SetupImage();
    ASSERT_EQ(setup[256 + 200], 4) << "K1 counts a frequency";
    ASSERT_FLOAT_EQ(FloatAt(setup, kRange + 4 * 200), 100.0f);
    ASSERT_EQ(instrument_.Command("page 6"), "ok page 6 Page_Voie");
    // The overview opens on the group of the channel the link chose last.
    ASSERT_TRUE(WaitFor([&] { return Find("grdPgVoies").w > 0; }));
    EXPECT_EQ(Heads()[0], "K1");
    Touch("btngrdVoies_60");
    ASSERT_TRUE(instrument_.WaitPage(14));
    Touch("btngrdTypeVoie_8");  // rpm
    setup = SetupImage();
    EXPECT_EQ(setup[kScalingLaw + 200], 2);
    EXPECT_FLOAT_EQ(FloatAt(setup, kRange + 4 * 200), 6000.0f);
    EXPECT_EQ(setup[kNumberFormat + 200], 2);
    EXPECT_EQ(setup.substr(kUnits + 7 * 200, 7), std::string("tr/min") + '\0');
    EXPECT_TRUE(Shows(Tree(), "aX + b"));
    Touch("btngrdTypeVoie_8");
    setup = SetupImage();
    EXPECT_EQ(setup[kScalingLaw + 200], 0);
    EXPECT_FLOAT_EQ(FloatAt(setup, kRange + 4 * 200), 100.0f);
    EXPECT_EQ(setup[kNumberFormat + 200], 0);

    // A run started over the link: the settings refuse, paging still works.
    EXPECT_TRUE(link_->SendLine("*REM"));
    EXPECT_TRUE(link_->SendLine("RECord ON"));
    const std::string state = link_->Query("RECord ?");
    Local();
    ASSERT_EQ(instrument_.Command("page 6"), "ok page 6 Page_Voie");
    const std::string before = SetupImage();
    Touch("btngrdVoies_131");
    EXPECT_TRUE(WaitFor([&] { return Opened("Wnd_Erreur"); })) << state;
    EXPECT_FALSE(Opened("Wnd_Num"));
    const std::vector<Element> tree = Tree();
    bool refused = false;
    for (const Element& e : tree) refused |= e.text.find("Arr\xc3\xaater le trac\xc3\xa9") != std::string::npos;
    EXPECT_TRUE(refused) << "Arrêter le tracé ou l'acquisition";
    EXPECT_EQ(SetupImage().substr(kRange, 4 * 244), before.substr(kRange, 4 * 244));
    // The channel page refuses its range button too.
    ASSERT_EQ(instrument_.Command("page 14"), "ok page 14 Page_VoieAnalogique");
    ASSERT_TRUE(WaitFor([&] { return !Opened("Wnd_Erreur") && Find("grdPgVoie").w > 0; }));
    Touch("btngrdCalibreVoie_1");
    EXPECT_TRUE(WaitFor([&] { return Opened("Wnd_Erreur"); }));
    EXPECT_FALSE(Opened("Wnd_Num"));
    Remote({"RECord OFF"});
}

TEST_F(ChannelPagesSystem, TheCalibreAndPositionWindowsChangeTheChartsChannel) {
    Start(R"({ "modules": 1 })");
    ASSERT_EQ(instrument_.Command("popup 38"), "ok popup 38 Wnd_Calibre");
    ASSERT_TRUE(WaitFor([&] { return Find("grdCalibre").w > 0; })) << "the calibre window itself";
    // The channel its title names: "Curseurs\nsur voie" and its short name.
    const std::string title = ChildText("grdCalibre", 0);
    const size_t blank = title.rfind(' ');
    ASSERT_NE(blank, std::string::npos) << title;
    const std::string label = title.substr(blank + 1);
    ASSERT_GE(label.size(), 2u);
    ASSERT_EQ(label[0], 'A') << "a channel of module A: " << title;
    const int channel = std::atoi(label.c_str() + 1) - 1;
    const float span = FloatAt(SetupImage(), kRange + 4 * channel);
    ASSERT_GT(span, 0.0f);
    Touch("rbtngrdFtCalibre_2");  // span up
    EXPECT_TRUE(WaitFor([&] {
        return std::fabs(FloatAt(SetupImage(), kRange + 4 * channel) - span * 1.01f) < span * 1e-4f;
    })) << FloatAt(SetupImage(), kRange + 4 * channel);
    EXPECT_EQ(ChildText("grdCalibre", 3).rfind("Calibre : ", 0), 0u) << ChildText("grdCalibre", 3);
    Touch("btngrdFtCalibre_12");
    ASSERT_TRUE(WaitFor([&] { return Opened("Wnd_PositionVoie"); }));
    Touch("btngrdPosition_2");  // "Max."
    ASSERT_TRUE(WaitFor([&] { return !Opened("Wnd_PositionVoie"); }));
    EXPECT_EQ(static_cast<int8_t>(SetupImage()[kZeroPercent + channel]), 100);
    EXPECT_TRUE(WaitFor([&] { return ChildText("grdCalibre", 11) == "Position : 100 %"; }))
        << ChildText("grdCalibre", 11);
    Touch("btngrdFtCalibre_13");
    EXPECT_TRUE(WaitFor([&] { return !Opened("Wnd_Calibre"); }));
    ASSERT_EQ(instrument_.Command("popup 15"), "ok popup 15 Wnd_Couleur");
    EXPECT_TRUE(WaitFor([&] { return Find("grdCouleur").w > 0; })) << "the colour window itself";
}

}  // namespace
