// The text keyboard and the numeric keypad on the headless application:
// what each key does to the field, the answers their openers read back, and
// their screens in the six languages.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "core/melody_request.h"
#include "texts/text_tables.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/value_units.h"

namespace {

// Calls of CountAnswer, the callback these tests give to each opening. A test compares the count
// to tell a window that was answered from one that was refused or merely removed.
int gAnswers = 0;
void CountAnswer() { ++gAnswers; }

// Shared base of both keypads' tests. Elements are reached as a named grid plus a child index, so
// the order of the children is part of what the tests rely on: inserting a key in the middle of a
// grid moves the meaning of each index after it.
class KeypadWindows : public ShellFixture {
protected:
    // These globals outlive a window and a test, so they are put back to a known state before the
    // first opening.
    void SetUp() override {
        ShellFixture::SetUp();
        gSavedState.Language = 0;
        gAnswers = 0;
        gMelodyRequest = 0;
        // 7 is neither of the two answers, 1 for validate and 0 for cancel, so a keyboard that
        // wrote no answer cannot pass for one that did.
        gTextKeypadValidated = 7;
        std::memset(&gNumericEntry, 0, sizeof gNumericEntry);
        Layout();
    }
    // The windows go first and the record is cleared last: removing a keypad can itself write to
    // gNumericEntry, and the next test must not inherit that.
    void TearDown() override {
        CloseAllPopups();
        Settle();
        gSavedState.Language = 0;
        std::memset(&gNumericEntry, 0, sizeof gNumericEntry);
    }

    // Gives a borrowed pointer: the local XRPtr drops its reference on return and the grid's own
    // reference keeps the element alive. Don't hold the result past the closing of the window. A
    // missing grid or a failed lookup gives null, which Shown and Caption accept.
    static IXRUIElement* Child(const XRPtr<IXRGrid>& grid, int index) {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> child;
        if (!grid || FAILED(grid->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return nullptr;
        return child.Get();  // the grid keeps it
    }
    // The count stays -1 when it cannot be read, so a loop running up to it makes no turn and an
    // equality check fails.
    static int ChildCount(const XRPtr<IXRGrid>& grid) {
        int count = -1;
        GetChildCount(grid, &count);
        return count;
    }
    // Reads the visibility set on the element itself, with null counting as hidden.
    // ExpectTouchTargets asks IsVisibleInTree instead, because there a key inside a collapsed grid
    // has to be skipped.
    static bool Shown(IXRUIElement* element) {
        XRVisibility visibility = XRVisibility_Collapsed;
        if (element) element->GetVisibility(&visibility);
        return visibility == XRVisibility_Visible;
    }
    // Anything but a button with string content gives the empty string, so a search by caption
    // passes over it.
    static std::u16string Caption(IXRUIElement* element) {
        auto* button = dynamic_cast<IXRButton*>(element);
        XRValue content;
        if (!button || FAILED(button->GetContent(&content))) return u"";
        return content.type == XRValueType_String ? content.string : u"";
    }
    // Calls the click handler directly, whether or not the key is shown. The "no sign" rows of the
    // keypad depend on this: they press key 11 while the flag keeps it hidden. A failed assertion
    // leaves this helper but not the calling test.
    static void Press(const XRPtr<IXRGrid>& grid, int index) {
        auto* button = dynamic_cast<IXRButton*>(Child(grid, index));
        ASSERT_NE(button, nullptr) << index;
        button->OnClick();
        Layout();
    }
    static IXRTextBox* Box(const XRPtr<IXRGrid>& grid, int index) {
        return dynamic_cast<IXRTextBox*>(Child(grid, index));
    }
    static std::u16string BoxText(const XRPtr<IXRGrid>& grid, int index) {
        std::u16string text;
        if (IXRTextBox* box = Box(grid, index)) box->GetText(&text);
        return text;
    }
    // -1 means that there is no text box at that index; a caret before the first character reads
    // 0.
    static int BoxCaret(const XRPtr<IXRGrid>& grid, int index) {
        int caret = -1;
        if (IXRTextBox* box = Box(grid, index)) box->GetSelectionStart(&caret);
        return caret;
    }
    static std::string Tree() { return DescribeElementTree(gVisualHost->Root()); }
    // Every button of grid at least 44 px each way, where it is shown.
    static void ExpectTouchTargets(const XRPtr<IXRGrid>& grid, const char* name) {
        // The bounds come from the last layout pass, so callers run Layout first. Hidden keys are
        // passed over, and so are children that are not buttons, such as the text box.
        for (int i = 0; i < ChildCount(grid); ++i) {
            auto* button = dynamic_cast<IXRButton*>(Child(grid, i));
            if (!button || !button->IsVisibleInTree()) continue;
            EXPECT_GE(button->bounds.width, 44) << name << " " << i;
            EXPECT_GE(button->bounds.height, 44) << name << " " << i;
        }
    }
};

// ------------------------------------------------------------ the keyboard

class TextKeyboard : public KeypadWindows {
protected:
    // The assertion ends this helper alone: after a refused opening the test runs on, with the
    // failure already recorded.
    static void OpenKeyboard(const char* text, int32_t maxLength) {
        ASSERT_EQ(OpenTextKeypad("Nom", text, maxLength, CountAnswer), S_OK);
        Settle();
        Layout();
    }
    // In grdTexte child 0 is the edit box, 7 is validate and 8 is cancel.
    static std::u16string Field() { return BoxText(Grid("grdTexte"), 0); }
    static int Caret() { return BoxCaret(Grid("grdTexte"), 0); }
    // Joins the names of the shown pages, so two pages visible at once give something like
    // "grdMaj+grdMin". That matches no expected name, and no page is found under it when Touch
    // looks one up.
    static std::string VisiblePage() {
        std::string shown;
        for (const char* page : {"grdMaj", "grdMajFR", "grdMin", "grdMinFR", "grdAccent"})
            if (Shown(Grid(page).Get())) shown += shown.empty() ? page : std::string("+") + page;
        return shown;
    }
    // A touch on the visible page: a fixed key by its name, else the key
    // whose caption is the text (the page keys are found by index only).
    static void Touch(const std::string& key) {
        XRPtr<IXRGrid> page = Grid(VisiblePage().c_str());
        ASSERT_TRUE(page) << VisiblePage();
        // The position in this list is the child index on the page, the same on the five pages:
        // CLR is 0 and RIGHT is 6. PG1 and PG2 go by name because their captions change from page
        // to page.
        const char* fixed[] = {"CLR", "PG1", "PG2", "BS", "DEL", "LEFT", "RIGHT"};
        for (int i = 0; i < 7; ++i)
            if (key == fixed[i]) return Press(page, i);
        const std::u16string caption = key == "SPACE" ? u" " : Utf8ToUtf16(key);
        // Starting at 7 keeps the page keys out of the search. On the small-letter pages key 1 is
        // captioned "A", and a search from 0 would change the page instead of reporting a missing
        // letter. The first match wins, so "~" on the accent page is key 7, not 30.
        for (int i = 7; i < ChildCount(page); ++i)
            if (Caption(Child(page, i)) == caption) return Press(page, i);
        FAIL() << "no key " << key << " on " << VisiblePage();
    }
    // Turns the UTF-8 of the test source into the UTF-16 of the captions. It expects well-formed
    // sequences of one to three bytes, since the following bytes are read unchecked. For é, bytes
    // C3 A9: 03 shifted left by 6 is C0, and with 29 that makes E9.
    static std::u16string Utf8ToUtf16(const std::string& utf8) {
        std::u16string out;
        for (size_t i = 0; i < utf8.size(); ++i) {
            const unsigned char c = utf8[i];
            if (c < 0x80) out += c;
            else if ((c & 0xE0) == 0xC0) out += static_cast<char16_t>(((c & 0x1F) << 6) | (utf8[++i] & 0x3F));
            else {
                const char16_t hi = static_cast<char16_t>((c & 0x0F) << 12);
                const char16_t mid = static_cast<char16_t>((utf8[i + 1] & 0x3F) << 6);
                out += static_cast<char16_t>(hi | mid | (utf8[i + 2] & 0x3F));
                // Two steps here and one from the loop pass the three bytes of the sequence.
                i += 2;
            }
        }
        return out;
    }
};

TEST_F(TextKeyboard, OpensOnTheCapitalPageOfTheLanguageWithThePromptAndText) {
    struct Case {
        uint8_t language;
        const char* page;
        const char16_t* rowOneFirst;  // row 1, column 1
    };
    // The letter page is chosen when the keyboard opens, so the window is closed and opened again
    // for each language. Language 0 takes the AZERTY page, with A in row 1; languages 1 and 2 take
    // the QWERTY page, with Q there.
    for (const Case& c : {Case{0, "grdMajFR", u"A"}, Case{1, "grdMaj", u"Q"}, Case{2, "grdMaj", u"Q"}}) {
        gSavedState.Language = c.language;
        OpenKeyboard("Voie A1", 20);
        EXPECT_EQ(VisiblePage(), c.page) << int(c.language);
        EXPECT_EQ(Field(), u"Voie A1");
        XRPtr<IXRTextBlock> prompt;
        // XRPtr overloads the & operator to hand out its inner pointer; std::addressof gives the
        // address of the XRPtr itself, which this accessor takes.
        ASSERT_EQ(GetChildTextBlock(Grid("grdLegende"), 1, std::addressof(prompt)), S_OK);
        std::u16string text;
        prompt->GetText(&text);
        EXPECT_EQ(text, u"Nom");
        XRPtr<IXRGrid> page = Grid(c.page);
        bool found = false;
        for (int i = 7; i < ChildCount(page); ++i) {
            if (GetChildGridRow(page, i) == 1 && Caption(Child(page, i)) == c.rowOneFirst) found = true;
        }
        EXPECT_TRUE(found) << c.page;
        CloseAllPopups();
        Settle();
    }
}

TEST_F(TextKeyboard, ThePagesHoldTheirKeysInOrder) {
    OpenKeyboard("", 10);
    struct Page {
        const char* name;
        int keys;
        const char16_t* pageKeys[2];
    };
    // Seven fixed keys come first, then the keys that type: 46 on the letter pages, which makes
    // 53, and 47 on the accent page, which makes 54. A page key carries the caption of the page it
    // leads to, so PG1 and PG2 differ between the pages.
    for (const Page& p : {Page{"grdMaj", 53, {u"1a", u"à"}}, Page{"grdMajFR", 53, {u"1a", u"à"}},
                          Page{"grdMin", 53, {u"A", u"à"}}, Page{"grdMinFR", 53, {u"A", u"à"}},
                          Page{"grdAccent", 54, {u"A", u"1a"}}}) {
        XRPtr<IXRGrid> page = Grid(p.name);
        ASSERT_EQ(ChildCount(page), p.keys) << p.name;
        EXPECT_EQ(Caption(Child(page, 1)), p.pageKeys[0]) << p.name;
        EXPECT_EQ(Caption(Child(page, 2)), p.pageKeys[1]) << p.name;
        EXPECT_EQ(Caption(Child(page, p.keys - 1)), u" ") << p.name << ": the space closes the page";
    }
    // The two tildes are separate children in the same row, and both count towards the 54.
    // Dropping one would shift the index of the keys that follow it.
    XRPtr<IXRGrid> accent = Grid("grdAccent");
    EXPECT_EQ(Caption(Child(accent, 7)), u"~");
    EXPECT_EQ(Caption(Child(accent, 30)), u"~") << "two tildes on one place";
    EXPECT_EQ(GetChildGridRow(accent, 7), 1);
    EXPECT_EQ(GetChildGridRow(accent, 30), 1);
}

// One typing run: the keys are played from a caret at the end of the start text, and text is what
// the field must hold afterwards.
struct TypingCase {
    uint8_t language;
    const char* start;
    std::vector<std::string> keys;
    const char16_t* text;
};

class TextKeyboardTyping : public TextKeyboard, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TextKeyboardTyping, KeysEditTheField) {
    const TypingCase& c = GetParam();
    gSavedState.Language = c.language;
    OpenKeyboard(c.start, 30);
    IXRTextBox* box = Box(Grid("grdTexte"), 0);
    ASSERT_NE(box, nullptr);
    // The caret is set by hand because the rows count their LEFT keys from the end. With "ABC",
    // two LEFT keys bring it from 3 to 1, where BS takes the A and DEL takes the B.
    box->SetSelectionStart(static_cast<int>(std::u16string(Field()).size()));
    for (const std::string& key : c.keys) Touch(key);
    EXPECT_EQ(Field(), c.text);
    EXPECT_TRUE(box->HasFocus()) << "every key gives the field the focus again";
}

// In the second French row PG2 leads from capitals to accents, PG2 again to small letters for the
// x, PG1 back to capitals, and PG2 to accents for the ç. In the row with four LEFT keys the caret
// stops at 0, so BS finds nothing before it and DEL removes the A, leaving "BC".
INSTANTIATE_TEST_SUITE_P(
    Keys, TextKeyboardTyping,
    ::testing::Values(
        TypingCase{0, "", {"A", "Z", "PG1", "a", "z", "1"}, u"AZaz1"},  // French: AZERTY, 1a to small letters
        TypingCase{1, "", {"Q", "W", "PG1", "q", "w", "1"}, u"QWqw1"},  // English: QWERTY
        TypingCase{1, "", {"PG2", "é", "ü", "PG1", "B"}, u"éüB"},       // à to accents, A back to capitals
        TypingCase{0, "", {"PG2", "PG2", "x", "PG1", "PG2", "ç"}, u"xç"},  // 1a on the accents to small letters
        TypingCase{1, "", {"A", "SPACE", "B"}, u"A B"},
        TypingCase{1, "ABC", {"LEFT", "LEFT", "BS"}, u"BC"},
        TypingCase{1, "ABC", {"LEFT", "LEFT", "DEL", "X"}, u"AXC"},
        TypingCase{1, "ABC", {"RIGHT", "D"}, u"ABCD"},  // right at the end stays there
        TypingCase{1, "ABC", {"LEFT", "LEFT", "LEFT", "LEFT", "BS", "DEL"}, u"BC"},
        TypingCase{1, "ABC", {"CLR", "K"}, u"K"},
        TypingCase{1, "", {"!", "@", "PG1", "=", "[", "PG2", "£", "µ"}, u"!@=[£µ"}));

// The limit equals the length of the text, 26, so the field opens exactly full and the next
// character has to be refused.
TEST_F(TextKeyboard, AFullFieldRefusesCharactersWithMelodyFive) {
    OpenKeyboard("abcdefghijklmnopqrstuvwxyz", 26);
    Box(Grid("grdTexte"), 0)->SetSelectionStart(26);
    Touch("A");
    EXPECT_EQ(Field(), u"abcdefghijklmnopqrstuvwxyz");
    // The cast compares the low byte of the request alone.
    EXPECT_EQ(static_cast<uint8_t>(gMelodyRequest), 5);
    // Cleared so that the second half can show that an accepted character requests no melody: BS
    // brings the text to 25, and A fills it to 26 again, which the limit still allows.
    gMelodyRequest = 0;
    Touch("BS");
    Touch("A");
    EXPECT_EQ(Field(), u"abcdefghijklmnopqrstuvwxyA");
    EXPECT_EQ(static_cast<uint8_t>(gMelodyRequest), 0);
}

// With a limit of 0 and six characters, LEFT puts the caret at 5, BS removes the E and DEL the F,
// leaving "ABCD". That is still over the limit, so Q is refused a second time. The limit governs
// insertion and does not trim the text that was passed in.
TEST_F(TextKeyboard, WithoutRoomOnlyTheEditingKeysWork) {
    OpenKeyboard("ABCDEF", 0);
    Box(Grid("grdTexte"), 0)->SetSelectionStart(6);
    Touch("Q");
    EXPECT_EQ(Field(), u"ABCDEF") << "a text longer than the limit is shown whole";
    Touch("LEFT");
    Touch("BS");
    Touch("DEL");
    EXPECT_EQ(Field(), u"ABCD");
    Touch("Q");
    EXPECT_EQ(Field(), u"ABCD") << "shortened, not lengthened";
    Touch("CLR");
    EXPECT_EQ(Field(), u"");
}

// The answer is there as soon as the click returns, before Settle; the window leaves the popup
// stack after it. An opener therefore hears of the answer while the keyboard is still open.
TEST_F(TextKeyboard, ValidateDeliversTheFieldAndCancelKeepsTheOpenersText) {
    OpenKeyboard("Voie", 30);
    Touch("CLR");
    Press(Grid("grdTexte"), 7);  // validate
    EXPECT_EQ(gTextKeypadValidated, 1);
    EXPECT_EQ(gTextKeypadText[0], 0);
    EXPECT_EQ(gAnswers, 1) << "the opener hears of the answer";
    // Starts as "x" so that the empty result proves the buffer was written. An emptied field that
    // is validated counts as an answer: the call returns true with "".
    char taken[8] = "x";
    EXPECT_TRUE(TakeTextKeypadText(taken, sizeof taken));
    EXPECT_STREQ(taken, "");
    Settle();
    EXPECT_FALSE(gPopupStack[0]);

    // gAnswers is not reset between the two openings, hence the 2 further down. After a cancel the
    // text global holds the opener's "Voie" without the typed Z, and TakeTextKeypadText returns
    // false.
    OpenKeyboard("Voie", 30);
    Touch("Z");
    Press(Grid("grdTexte"), 8);  // cancel
    EXPECT_EQ(gTextKeypadValidated, 0);
    EXPECT_EQ(std::u16string(gTextKeypadText), u"Voie");
    EXPECT_EQ(gAnswers, 2);
    EXPECT_FALSE(TakeTextKeypadText(taken, sizeof taken));
    Settle();
    EXPECT_FALSE(gPopupStack[0]);
}

TEST_F(TextKeyboard, AValidatedTextIsCutTo249CharactersAndNarrowedForTheOpener) {
    OpenKeyboard("", 300);
    // 300 characters go straight into the box, filling the limit. Validation keeps the first 249,
    // so 50 of the é and the closing "!" are lost.
    Box(Grid("grdTexte"), 0)->SetText((std::u16string(299, u'é') + u"!").c_str());
    Press(Grid("grdTexte"), 7);
    EXPECT_EQ(std::u16string(gTextKeypadText), std::u16string(249, u'é'));
    // Room for ten characters and the terminator. In code page 1252 é is the single byte E9, so
    // each character takes one byte.
    char taken[11];
    ASSERT_TRUE(TakeTextKeypadText(taken, sizeof taken));
    EXPECT_STREQ(taken, "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9") << "the opener's width, code page 1252";
}

// Closes the keyboard while the accent page shows. If the page choice outlived the window, the
// second opening would come up on grdAccent.
TEST_F(TextKeyboard, EveryOpeningStartsOnTheCapitalPage) {
    gSavedState.Language = 1;
    OpenKeyboard("", 10);
    Touch("PG2");
    EXPECT_EQ(VisiblePage(), "grdAccent");
    Press(Grid("grdTexte"), 8);
    Settle();
    OpenKeyboard("", 10);
    EXPECT_EQ(VisiblePage(), "grdMaj");
}

TEST_F(TextKeyboard, EveryPageFitsInEachLanguageWithFingerSizedKeys) {
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        // A whole sentence serves as the prompt, to try the caption row with a long text in each
        // language.
        ASSERT_EQ(OpenTextKeypad(Tr(kTxtVoulezVousArreterLEnregistreur), "Voie", 30, CountAnswer), S_OK);
        Settle();
        Layout();
        // Checks capitals, small letters and accents in turn: PG1 leads to the small letters, PG2
        // to the accents, and the last PG1 back to the capitals. Checking comes before the key, so
        // that last change only leaves the keyboard on its opening page.
        for (int page = 0; page < 3; ++page) {
            const std::string name = VisiblePage();
            const std::string tree = Tree();
            EXPECT_EQ(tree.find(" clipped"), std::string::npos) << int(language) << " " << name << "\n" << tree;
            ExpectTouchTargets(Grid(name.c_str()), name.c_str());
            Touch(page == 0 ? "PG1" : page == 1 ? "PG2" : "PG1");
        }
        ExpectTouchTargets(Grid("grdTexte"), "grdTexte");
        CloseAllPopups();
        Settle();
    }
}

// -------------------------------------------------------------- the keypad

struct Entry {
    // The defaults describe a signed entry in volts, in English, with no restriction set, so a
    // case spells out only what differs.
    double value = 0;
    const char* sign = "+";
    const char* unit = "V";
    uint8_t language = 1;
    uint8_t noPrefix = 0, noSign = 0, kiloMegaMode = 0, integerOnly = 0, noSubUnits = 0;
};

class NumericKeypad : public KeypadWindows {
protected:
    // gNumericEntry carries the request in and the answer out. The value goes in as a magnitude
    // with its sign apart and comes back signed: 4 with "-" returns -4. limitsText is left as it
    // stands, so a test may fill it before calling this.
    static void OpenKeypad(const Entry& entry) {
        gSavedState.Language = entry.language;
        NumericEntry& e = gNumericEntry;
        std::snprintf(e.title, sizeof e.title, "Seuil");
        e.value = entry.value;
        std::snprintf(e.sign, sizeof e.sign, "%s", entry.sign);
        std::snprintf(e.unit, sizeof e.unit, "%s", entry.unit);
        e.unitGiven = 1;
        e.noPrefix = entry.noPrefix;
        e.noSign = entry.noSign;
        e.kiloMegaMode = entry.kiloMegaMode;
        e.integerOnly = entry.integerOnly;
        e.noSubUnits = entry.noSubUnits;
        ASSERT_EQ(OpenNumericKeypad(CountAnswer), S_OK);
        Settle();
        Layout();
    }
    // Child 20 is the display; the twenty keys before it have indexes 0 to 19.
    static std::u16string Display() { return BoxText(Grid("grdNum"), 20); }
    static int Caret() { return BoxCaret(Grid("grdNum"), 20); }
    // Keys by their caption: digits, ".", "+-", "E" exponent, "C" clear,
    // "BS", "DEL", "L", "R", "OK", "X" cancel; prefix keys "k", "P1", "m", "u".
    static void Touch(const std::string& key) {
        // The position in the list is the child index in grdNum, so a digit's index is the digit
        // itself.
        const char* names[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".",
                               "+-", "E", "C", "BS", "DEL", "L", "R", "OK", "X"};
        for (int i = 0; i < 20; ++i)
            if (key == names[i]) return Press(Grid("grdNum"), i);
        // The second key has a neutral name because its role depends on the mode: it is the base
        // unit normally and mega when kiloMegaMode is set.
        const char* prefixes[] = {"k", "P1", "m", "u"};
        for (int i = 0; i < 4; ++i)
            if (key == prefixes[i]) return Press(Grid("grdNumUnite"), i);
        FAIL() << key;
    }
    static void TouchAll(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) Touch(key);
    }
};

// One run of the keypad: display is what must show after the keys and before OK, value is what the
// record must hold once OK has answered.
struct KeypadCase {
    const char* what;
    Entry entry;
    std::vector<std::string> keys;
    const char16_t* display;
    double value;  // after OK
};

class NumericKeypadKeys : public NumericKeypad, public ::testing::WithParamInterface<KeypadCase> {};

TEST_P(NumericKeypadKeys, ShowTheEntryAndOkReturnsTheSignedBaseValue) {
    const KeypadCase& c = GetParam();
    OpenKeypad(c.entry);
    TouchAll(c.keys);
    // Read before OK, since the window goes away after the answer.
    EXPECT_EQ(Display(), c.display) << c.what;
    Touch("OK");
    EXPECT_EQ(gNumericEntry.result, 1) << c.what;
    // A relative tolerance of 1e-9 suits results from 2e-6 up to 1.2e7; the added 1e-15 keeps it
    // above zero for the rows that expect 0.
    EXPECT_NEAR(gNumericEntry.value, c.value, std::abs(c.value) * 1e-9 + 1e-15) << c.what;
    EXPECT_EQ(gAnswers, 1) << c.what;
    Settle();
    EXPECT_FALSE(gPopupStack[0]) << c.what;
}

Entry WithValue(double value, const char* unit = "V") {
    Entry e;
    e.value = value;
    e.unit = unit;
    return e;
}
// This modifier and those below take the entry by value and return the changed copy, so they can
// be nested around WithValue.
Entry French(Entry e) {
    e.language = 0;
    return e;
}
// Empties the sign text along with setting the flag, so that the display opens as "4V" and not
// "+4V".
Entry NoSign(Entry e) {
    e.noSign = 1;
    e.sign = "";
    return e;
}
Entry NoPrefix(Entry e) {
    e.noPrefix = 1;
    return e;
}
Entry KiloMega(Entry e) {
    e.kiloMegaMode = 1;
    return e;
}
Entry Negative(Entry e) {
    e.sign = "-";
    return e;
}

// A first digit or sign key replaces the shown value: "+-" then 3 turns 7 into -3. Once L has
// moved the caret the text is edited in place, so the sign key turns -4 into +4. A prefix scales
// the number and the display picks the prefix anew: 1500 with kilo is 1.5e6, shown as 1.5M. An
// exponent after a prefix writes the number out first: 5k becomes 5000, and E+2 makes 500000.
INSTANTIATE_TEST_SUITE_P(
    Entries, NumericKeypadKeys,
    ::testing::Values(
        KeypadCase{"opened as it stands", WithValue(0.0025), {}, u"+2.5mV", 0.0025},
        KeypadCase{"the first digit replaces", WithValue(0.0025), {"5"}, u"+5V", 5},
        KeypadCase{"then the kilo key", WithValue(0.0025), {"5", "k"}, u"+5kV", 5000},
        KeypadCase{"1500 then kilo rescales", WithValue(1), {"1", "5", "0", "0", "k"}, u"+1.5MV", 1.5e6},
        KeypadCase{"micro", WithValue(1), {"2", "u"}, u"+2µV", 2e-6},
        KeypadCase{"French comma", French(WithValue(3)), {"1", "2", ".", "5"}, u"+12,5V", 12.5},
        KeypadCase{"English point", WithValue(3), {"1", "2", ".", "5"}, u"+12.5V", 12.5},
        KeypadCase{"shown value uses a point in French", French(WithValue(2.5)), {}, u"+2.5V", 2.5},
        KeypadCase{"ohm without prefixes", NoPrefix(WithValue(12, "ohm")), {}, u"+12Ω", 12},
        KeypadCase{"ohm with its prefix", WithValue(0.0025, "ohm"), {}, u"+2.5mΩ", 0.0025},
        KeypadCase{"sign first, then 3", WithValue(7), {"+-", "3"}, u"-3V", -3},
        KeypadCase{"a negative value kept", Negative(WithValue(4)), {}, u"-4V", -4},
        KeypadCase{"the sign key toggles", Negative(WithValue(4)), {"L", "+-"}, u"+4V", 4},
        KeypadCase{"no sign: the key does nothing", NoSign(WithValue(4)), {"L", "+-"}, u"4V", 4},
        KeypadCase{"no sign: no sign shown as typed", NoSign(WithValue(4)), {"7"}, u"7V", 7},
        KeypadCase{"an exponent", WithValue(2), {"E", "3"}, u"+2E+3V", 2000},
        KeypadCase{"a negative exponent", WithValue(2), {"E", "+-", "3"}, u"+2E-3V", 0.002},
        KeypadCase{"no sign: exponent sign all the same", NoSign(WithValue(2)), {"E", "+-", "3"}, u"2E-3V", 0.002},
        KeypadCase{"an exponent after a prefix", WithValue(5), {"k", "E", "2"}, u"+5000E+2V", 500000},
        KeypadCase{"prefix keys wait during an exponent", WithValue(2), {"E", "k", "1"}, u"+2E+1V", 20},
        KeypadCase{"backspace stops at the sign", WithValue(5), {"L", "BS"}, u"+5V", 5},
        KeypadCase{"backspace without a sign", NoSign(WithValue(5)), {"BS", "9"}, u"9V", 9},
        KeypadCase{"delete stops before the unit", WithValue(0.0025), {"DEL"}, u"+2.5mV", 0.0025},
        KeypadCase{"delete in the number", WithValue(25), {"L", "L", "DEL"}, u"+5V", 5},
        KeypadCase{"left then insert", WithValue(25), {"R", "L", "4"}, u"+245V", 245},
        KeypadCase{"clear, then type", WithValue(25), {"C", "7"}, u"+7V", 7},
        KeypadCase{"clear shows no digits", WithValue(25), {"C"}, u"+V", 0},
        KeypadCase{"kilo-mega opens on mega", KiloMega(WithValue(2500000, "")), {}, u"+2.5M", 2500000},
        KeypadCase{"kilo-mega keys", KiloMega(WithValue(2000, "")), {"1", "2", "P1"}, u"+12M", 12000000},
        KeypadCase{"kilo-mega of zero", KiloMega(WithValue(0, "")), {}, u"+0k", 0}));

// The record's value is overwritten even when the entry is cancelled: it holds the typed 8, not
// the 5 it opened with. A caller has to look at result before using value.
TEST_F(NumericKeypad, CancelAnswersNoAndKeepsTheLastReading) {
    OpenKeypad(WithValue(5));
    TouchAll({"8", "X"});
    EXPECT_EQ(gNumericEntry.result, 0);
    EXPECT_EQ(gNumericEntry.value, 8) << "as last read back";
    EXPECT_EQ(gAnswers, 1);
    Settle();
    EXPECT_FALSE(gPopupStack[0]);
}

// In "+2.5mV" position 4 lies between the 5 and the m, so typing goes on in the number and not in
// the unit. With "ohm" the display is "+2.5mΩ", and the place is the same.
TEST_F(NumericKeypad, TheCaretStandsAfterTheNumber) {
    OpenKeypad(WithValue(0.0025));
    EXPECT_EQ(Caret(), 4);
    CloseAllPopups();
    Settle();
    OpenKeypad(WithValue(0.0025, "ohm"));
    EXPECT_EQ(Caret(), 4);
}

TEST_F(NumericKeypad, ItsKeysFollowTheFlags) {
    struct Case {
        const char* what;
        Entry entry;
        bool point, sign, exponent, prefixes;
        std::vector<int> prefixKeys;  // shown prefix keys
    };
    Entry integer = WithValue(3);
    integer.integerOnly = 1;
    Entry noSub = WithValue(3);
    noSub.noSubUnits = 1;
    // integerOnly takes away the point and noSign the sign key. noPrefix hides the exponent key as
    // well as the prefix grid. noSubUnits and kiloMegaMode both leave prefix keys 0 and 1,
    // dropping milli and micro.
    for (const Case& c : {Case{"plain", WithValue(3), true, true, true, true, {0, 1, 2, 3}},
                          Case{"integer", integer, false, true, true, true, {0, 1, 2, 3}},
                          Case{"no sign", NoSign(WithValue(3)), true, false, true, true, {0, 1, 2, 3}},
                          Case{"no prefix", NoPrefix(WithValue(3)), true, true, false, false, {}},
                          Case{"no sub-units", noSub, true, true, true, true, {0, 1}},
                          Case{"kilo-mega", KiloMega(WithValue(3)), true, true, true, true, {0, 1}}}) {
        OpenKeypad(c.entry);
        XRPtr<IXRGrid> keys = Grid("grdNum");
        XRPtr<IXRGrid> prefixes = Grid("grdNumUnite");
        EXPECT_EQ(Shown(Child(keys, 10)), c.point) << c.what;
        EXPECT_EQ(Shown(Child(keys, 11)), c.sign) << c.what;
        EXPECT_EQ(Shown(Child(keys, 12)), c.exponent) << c.what;
        EXPECT_EQ(Shown(prefixes.Get()), c.prefixes) << c.what;
        // With the grid itself hidden, what its keys say about their own visibility is not looked
        // at.
        if (c.prefixes) {
            std::vector<int> shown;
            for (int i = 0; i < 4; ++i)
                if (Shown(Child(prefixes, i))) shown.push_back(i);
            EXPECT_EQ(shown, c.prefixKeys) << c.what;
        }
        CloseAllPopups();
        Settle();
    }
    // The captions are built from the unit given at opening, with "ohm" written as Ω, so another
    // unit needs a new opening.
    OpenKeypad(WithValue(3, "ohm"));
    EXPECT_EQ(Caption(Child(Grid("grdNumUnite"), 0)), u"kΩ");
    EXPECT_EQ(Caption(Child(Grid("grdNumUnite"), 3)), u"µΩ");
    CloseAllPopups();
    Settle();
    OpenKeypad(KiloMega(WithValue(3, "S")));
    EXPECT_EQ(Caption(Child(Grid("grdNumUnite"), 1)), u"MS");
}

// Key 1, the base unit, is the one that stays, because the exponent already does the scaling. C
// drops the exponent together with the digits, and that brings the other prefix keys back.
TEST_F(NumericKeypad, TheExponentKeyLeavesTheBaseUnitOnlyAndClearBringsThePrefixesBack) {
    OpenKeypad(WithValue(3));
    Touch("E");
    XRPtr<IXRGrid> prefixes = Grid("grdNumUnite");
    EXPECT_FALSE(Shown(Child(prefixes, 0)));
    EXPECT_TRUE(Shown(Child(prefixes, 1)));
    EXPECT_FALSE(Shown(Child(prefixes, 2)));
    Touch("E");
    EXPECT_EQ(Display(), u"+3E+V") << "a second exponent key changes nothing";
    Touch("C");
    EXPECT_TRUE(Shown(Child(prefixes, 0)));
    EXPECT_TRUE(Shown(Child(prefixes, 3)));
    EXPECT_EQ(Display(), u"+V");
}

TEST_F(NumericKeypad, TextModeEditsTheTextInEveryLanguage) {
    for (uint8_t language : {0, 1}) {
        gSavedState.Language = language;
        // Switches the record to text, where the entry is edited as characters and no number is
        // read from it. The point stays a point in language 0 too, unlike the decimal comma of a
        // French number.
        PrepareNumericEntry("Adresse IP", "192");
        ASSERT_EQ(OpenNumericKeypad(CountAnswer), S_OK);
        Settle();
        Layout();
        EXPECT_EQ(Display(), u"192");
        EXPECT_FALSE(Shown(Grid("grdNumUnite").Get()));
        EXPECT_FALSE(Shown(Child(Grid("grdNum"), 12)));
        TouchAll({"1", ".", "2"});
        EXPECT_EQ(Display(), u"1.2") << "the first digit replaces; a point in every language";
        EXPECT_STREQ(gNumericEntry.text, "1.2") << "follows every edit";
        // BS leaves "1." and OK hands it over just as it stands, without completing or rejecting
        // it; checking the form is left to the caller.
        TouchAll({"BS", "OK"});
        EXPECT_EQ(gNumericEntry.result, 1);
        EXPECT_STREQ(gNumericEntry.text, "1.");
        Settle();
    }
}

TEST_F(NumericKeypad, TheUnitOfTheActiveChannelWhenTheCallerGivesNone) {
    std::memset(&gSetup, 0, sizeof gSetup);
    gActiveChannel = 3;
    gSetup.function[3] = 1;
    // The setup keeps a unit as six characters padded with blanks. The padding is dropped on the
    // way to the display, so "bar   " gives "+2bar", and "kbar" on the kilo key.
    std::memcpy(gSetup.UnitText[3], "bar   ", 6);
    gNumericEntry.value = 2;
    std::snprintf(gNumericEntry.sign, sizeof gNumericEntry.sign, "+");
    gNumericEntry.unitGiven = 0;
    ASSERT_EQ(OpenNumericKeypad(CountAnswer), S_OK);
    Settle();
    Layout();
    EXPECT_EQ(Display(), u"+2bar");
    EXPECT_STREQ(gNumericEntry.unit, "bar");
    EXPECT_EQ(Caption(Child(Grid("grdNumUnite"), 0)), u"kbar");
    // The fixture code here does not reset gSetup or gActiveChannel, so the test puts them back
    // itself.
    std::memset(&gSetup, 0, sizeof gSetup);
    gActiveChannel = 0;
}

// FormatChannelUnit writes to the shared record even while a keypad is open. The keypad therefore
// has to work from the unit it took at opening: after the record's unit has been emptied, 3 and
// kilo must still show "+3kΩ" and return 3000.
TEST_F(NumericKeypad, AnotherPagePrintingAUnitLeavesTheOpenKeypadsUnitAlone) {
    std::memset(&gSetup, 0, sizeof gSetup);
    gSetup.function[5] = 1;  // a scaled channel without a unit
    OpenKeypad(WithValue(12, "ohm"));
    char unit[16];
    FormatChannelUnit(5, unit, sizeof unit);
    EXPECT_EQ(gNumericEntry.unitGiven, 1) << "an empty user unit marks the record";
    EXPECT_STREQ(gNumericEntry.unit, "") << "and empties its unit";
    Touch("3");
    Touch("k");
    EXPECT_EQ(Display(), u"+3kΩ");
    Touch("OK");
    EXPECT_EQ(gNumericEntry.value, 3000);
    std::memset(&gSetup, 0, sizeof gSetup);
}

// Three states are passed through for channel 3. Unscaled, the mark drops from 1 to 0. Scaled with
// a unit of zero bytes, it rises to 1 and the leftover "xyz" is emptied. Scaled with six blanks,
// it is 0 again.
TEST_F(NumericKeypad, FormatChannelUnitMarksTheRecord) {
    std::memset(&gSetup, 0, sizeof gSetup);
    char unit[16];
    gNumericEntry.unitGiven = 1;
    FormatChannelUnit(3, unit, sizeof unit);  // an unscaled voltage input
    EXPECT_EQ(gNumericEntry.unitGiven, 0);
    gSetup.function[3] = 1;
    std::snprintf(gNumericEntry.unit, sizeof gNumericEntry.unit, "xyz");
    FormatChannelUnit(3, unit, sizeof unit);
    EXPECT_EQ(gNumericEntry.unitGiven, 1);
    EXPECT_STREQ(gNumericEntry.unit, "");
    std::memcpy(gSetup.UnitText[3], "      ", 6);
    FormatChannelUnit(3, unit, sizeof unit);
    EXPECT_EQ(gNumericEntry.unitGiven, 0) << "blanks are a unit";
    std::memset(&gSetup, 0, sizeof gSetup);
}

TEST_F(NumericKeypad, AKeypadRemovedByAPageSwitchLeavesNothingForTheNextCaller) {
    Entry entry = NoSign(WithValue(5));
    entry.integerOnly = 1;
    // Filled before the opening because OpenKeypad does not touch it; the test needs it set to see
    // it cleared.
    std::snprintf(gNumericEntry.limitsText, sizeof gNumericEntry.limitsText, "Min = 0, Max = 9");
    OpenKeypad(entry);
    Touch("7");
    // Changing the page takes the window away without an answer. The callback stays silent, and
    // the removal itself must clear the request, or the next caller would inherit noSign,
    // integerOnly and the limits.
    ASSERT_EQ(ShowPage(3), S_OK);
    Settle();
    EXPECT_FALSE(gPopupStack[0]);
    EXPECT_EQ(gAnswers, 0) << "nobody answered";
    EXPECT_EQ(gNumericEntry.noSign, 0);
    EXPECT_EQ(gNumericEntry.integerOnly, 0);
    EXPECT_EQ(gNumericEntry.unitGiven, 0);
    EXPECT_STREQ(gNumericEntry.title, "");
    EXPECT_STREQ(gNumericEntry.limitsText, "");
    EXPECT_EQ(gNumericEntry.result, 0);
    ASSERT_EQ(ShowPage(2), S_OK);
}

TEST_F(NumericKeypad, AnswerThenANewKeypadKeepsTheNewCallersRecord) {
    OpenKeypad(WithValue(5));
    // OK has answered, but the first window is still there until the next Settle, which runs
    // inside the second OpenKeypad when the new request is already in the record. A removal that
    // cleared the record regardless would wipe the new caller's noSign.
    Touch("OK");
    // The caller's handler opens the next entry before the first window
    // has gone.
    OpenKeypad(NoSign(WithValue(6)));
    EXPECT_EQ(gNumericEntry.noSign, 1);
    Settle();
    EXPECT_EQ(gNumericEntry.noSign, 1) << "the first window's removal leaves it";
    EXPECT_EQ(Display(), u"6V");
}

TEST_F(NumericKeypad, TheLimitsShowOnlyWhenGiven) {
    OpenKeypad(WithValue(1));
    EXPECT_FALSE(Shown(Grid("grdMinMax").Get()));
    CloseAllPopups();
    Settle();
    // Written once the first keypad is gone, so that its removal cannot clear the text. An empty
    // limitsText is what keeps grdMinMax hidden.
    std::snprintf(gNumericEntry.limitsText, sizeof gNumericEntry.limitsText, "Min = 0, Max = 100");
    OpenKeypad(WithValue(1));
    EXPECT_TRUE(Shown(Grid("grdMinMax").Get()));
    XRPtr<IXRTextBlock> limits;
    ASSERT_EQ(GetChildTextBlock(Grid("grdMinMax"), 1, std::addressof(limits)), S_OK);
    std::u16string text;
    limits->GetText(&text);
    EXPECT_EQ(text, u"Min = 0, Max = 100");
}

TEST_F(NumericKeypad, FitsInEachLanguageWithFingerSizedKeys) {
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        // The record is filled by hand because OpenKeypad would replace the long title with
        // "Seuil" and the language with the entry's own. It is filled again on each turn, since a
        // removed keypad clears its request.
        NumericEntry& e = gNumericEntry;
        e.value = 1234.5;
        std::snprintf(e.sign, sizeof e.sign, "-");
        std::snprintf(e.unit, sizeof e.unit, "ohm");
        e.unitGiven = 1;
        std::snprintf(e.title, sizeof e.title, "%s", Tr(kTxtVoulezVousArreterLEnregistreur));
        std::snprintf(e.limitsText, sizeof e.limitsText, "%s", Tr(kTxtVoulezVousArreterLEnregistreur));
        ASSERT_EQ(OpenNumericKeypad(CountAnswer), S_OK);
        Settle();
        Layout();
        const std::string tree = Tree();
        EXPECT_EQ(tree.find(" clipped"), std::string::npos) << int(language) << "\n" << tree;
        ExpectTouchTargets(Grid("grdNum"), "grdNum");
        ExpectTouchTargets(Grid("grdNumUnite"), "grdNumUnite");
        CloseAllPopups();
        Settle();
    }
}

// gPopupOpening is raised just around each refused call and lowered at once, so that the later
// openings and closings run normally. In the second half the text keyboard is on the stack: had
// the refused call hooked that window, closing it could count as an answer for the keypad.
TEST_F(NumericKeypad, ARefusedOpeningHooksNothing) {
    gPopupOpening = 1;  // another window still opening: the factory does nothing
    EXPECT_EQ(OpenNumericKeypad(CountAnswer), E_FAIL);
    gPopupOpening = 0;
    EXPECT_FALSE(gPopupStack[0]);
    // Under an open window the refusal must not hook that window instead.
    ASSERT_EQ(OpenTextKeypad("Nom", "", 10, CountAnswer), S_OK);
    Settle();
    gPopupOpening = 1;
    EXPECT_EQ(OpenNumericKeypad(CountAnswer), E_FAIL);
    gPopupOpening = 0;
    CloseAllPopups();
    Settle();
    EXPECT_EQ(gAnswers, 0);
}

}  // namespace
