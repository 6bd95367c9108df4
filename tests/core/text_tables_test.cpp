// The compiled text tables: every entry complete and in Windows-1252.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/saved_state.h"
#include "core/text_lookup.h"
#include "texts/text_tables.h"

namespace {

// The five byte values that Windows-1252 leaves undefined.
bool IsUndefinedInCp1252(unsigned char c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

// An empty text passes, since the loop finds nothing to refuse. Tab and line break are the only
// control characters below 0x20 that are let through.
bool IsValidCp1252Text(const std::string& text) {
    // The bytes must be read as unsigned: with a signed char, 0xE9 would be -23 and be refused as
    // a control character below 0x20.
    for (unsigned char c : text) {
        if (IsUndefinedInCp1252(c)) return false;
        if (c < 0x20 && c != '\n' && c != '\t') return false;
        if (c == 0x7F) return false;
    }
    return true;
}

// Gives a failure message the place to correct, in the form "OffOn (table:line)", because the
// loops below run over all rows inside one test.
std::string Where(const TextTableRow& row) {
    return std::string(row.Name) + " (" + row.Table + ":" + std::to_string(row.Line) + ")";
}

// The other loops over the rows would pass without checking anything if the table were empty; this
// test rules that out.
TEST(TextTables, HoldEntries) { ASSERT_GT(kTextTableRowCount, 0u); }

// The strings of an entry as they stand, "^" as itself, up to the end mark.
std::vector<std::string> RawStrings(TextEntry entry) {
    std::vector<std::string> strings;
    size_t p = 0;
    // The end mark is looked for only where a string would start. The limit of 256 strings ends
    // the walk over an entry whose mark is not met.
    while (entry[p] != kTextEntryEnd && strings.size() < 256) {
        const std::string text = entry[p] == kAbsentTextMark ? std::string(1, kAbsentTextMark) : std::string(entry + p);
        // The absent mark has no terminator after it, so it takes one byte; other strings take
        // their length plus one. In "Off\0Off\0Aus\0^?\0Av\0" the strings start at 0, 4, 8, 12, 13
        // and 15. An empty string also advances by one, over its terminator.
        p += text == "^" ? 1 : text.size() + 1;
        strings.push_back(text);
    }
    return strings;
}

// A group is one variant in six languages, so an entry of two groups must hold 12 strings. The
// walk in RawStrings and CountTextGroups are both held against the count stored in the row.
TEST(TextTables, EveryEntryHoldsWholeGroups) {
    for (size_t i = 0; i < kTextTableRowCount; ++i) {
        const TextTableRow& row = kTextTableRows[i];
        ASSERT_GE(row.Groups, 1) << Where(row);
        EXPECT_EQ(RawStrings(row.Entry).size(), 6u * row.Groups) << Where(row);
        EXPECT_EQ(CountTextGroups(row.Entry), row.Groups) << Where(row);
    }
}

TEST(TextTables, EveryGroupHasFrenchAndEnglish) {
    for (size_t i = 0; i < kTextTableRowCount; ++i) {
        const TextTableRow& row = kTextTableRows[i];
        const std::vector<std::string> strings = RawStrings(row.Entry);
        for (size_t n = 0; n < strings.size(); ++n) {
            // Positions 0 and 1 of each group are French and English; the other four languages may
            // be missing. String 7, for example, is the English text of variant 1.
            if (n % 6 > 1) continue;
            const std::string& text = strings[n];
            EXPECT_TRUE(!text.empty() && text[0] != '?' && text[0] != kAbsentTextMark)
                << Where(row) << " variant " << n / 6 << (n % 6 == 0 ? " French" : " English");
        }
    }
}

TEST(TextTables, EveryStringIsWindows1252) {
    for (size_t i = 0; i < kTextTableRowCount; ++i) {
        const TextTableRow& row = kTextTableRows[i];
        const std::vector<std::string> strings = RawStrings(row.Entry);
        for (size_t n = 0; n < strings.size(); ++n) {
            EXPECT_TRUE(IsValidCp1252Text(strings[n])) << Where(row) << " string " << n;
        }
    }
}

// The languages are numbered in column order: 0 French, 1 English, 2 German, 3 Spanish, 4 Italian,
// 5 Swedish. The variant counts groups from 0.
struct QuotedCase {
    TextEntry entry;
    int variant;
    uint8_t language;
    const char* text;
};

class TextTablesQuoted : public ::testing::TestWithParam<QuotedCase> {
protected:
    // The language is global state that outlives the test, so it goes back to 0 for whatever runs
    // next in the same program.
    void TearDown() override { gSavedState.Language = 0; }
};

TEST_P(TextTablesQuoted, HoldTheSystemsOwnTexts) {
    gSavedState.Language = GetParam().language;
    EXPECT_EQ(std::string(TrVariant(GetParam().entry, GetParam().variant)), GetParam().text);
}

// Leading and trailing blanks are part of the expected texts, as in "Sans " and "Channel setups ".
// Acquisition in language 5 expects a text although the entry has no Swedish one, so this case
// covers the fallback of TrVariant.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextTablesQuoted,
    ::testing::Values(QuotedCase{kTxtVoie, 0, 0, "Voie"}, QuotedCase{kTxtVoie, 0, 1, "Channel"},
                      QuotedCase{kTxtArreterLeTraceOuLAcquisition, 0, 0, "Arr\xEAter le trac\xE9 ou l'acquisition"},
                      QuotedCase{kTxtArreterLeTraceOuLAcquisition, 0, 2, "Darstellung oder Speicherung anhalten"},
                      QuotedCase{kTxtVoulezVousArreterLEnregistreur, 0, 0, "Voulez vous arr\xEAter l'enregistreur ?"},
                      QuotedCase{kTxtVoulezVousArreterLEnregistreur, 0, 1, "Do you want to power off the recorder ?"},
                      QuotedCase{kTxtBatterieFaible, 0, 0,
                                 "Batterie faible.\nVotre enregistreur peut s'arr\xEAter \xE0 tout moment"},
                      QuotedCase{kTxtBatterieFaible, 0, 1, "Low battery.\n Your recorder will shut down soon."},
                      QuotedCase{kTxtSans, 0, 0, "Sans "}, QuotedCase{kTxtSans, 0, 1, "Disabled"},
                      QuotedCase{kTxtOffOn, 0, 2, "Aus"}, QuotedCase{kTxtOffOn, 1, 2, "An"},
                      QuotedCase{kTxtAttentionConfigurationVoies, 2, 0, "voies sera modifi\xE9" "e"},
                      QuotedCase{kTxtAttentionConfigurationVoies, 1, 1, "Channel setups "},
                      QuotedCase{kTxtEcritureEnCours, 0, 0, "   Ecriture En cours   "},
                      QuotedCase{kTxtAcquisition, 0, 5, "Acquisition"},
                      QuotedCase{kTxtEchantUnit, 1, 0, " M \xE9" "chant."},
                      QuotedCase{kTxtParVoie, 0, 1, "/channel"},
                      QuotedCase{kTxtArreterLeTraceOuLAcquisition, 0, 1, "Stop trace or recording"},
                      QuotedCase{kTxtArreterLeTraceOuLAcquisition, 0, 3, "Parar impresi\xF3n o registro"},
                      QuotedCase{kTxtArreterLeTraceOuLAcquisition, 0, 4, "Ferma stampa e registrazione"},
                      QuotedCase{kTxtArreterLeTraceOuLAcquisition, 0, 5, "Stoppa inspelning"},
                      QuotedCase{kTxtOffOn, 0, 0, "Off"}, QuotedCase{kTxtOffOn, 1, 1, "On"},
                      QuotedCase{kTxtAttentionConfigurationVoies, 0, 0, "Attention : la"},
                      QuotedCase{kTxtAttentionConfigurationVoies, 1, 0, "configuration des"},
                      QuotedCase{kTxtAttentionConfigurationVoies, 0, 1, "Warning : "},
                      QuotedCase{kTxtAttentionConfigurationVoies, 2, 1, "will be modified"},
                      QuotedCase{kTxtAcquisition, 0, 0, "Acquisition"},
                      QuotedCase{kTxtEchantUnit, 0, 0, " k \xE9" "chant."},
                      QuotedCase{kTxtEchantUnit, 0, 1, " k sample"}, QuotedCase{kTxtEchantUnit, 1, 1, " M sample"},
                      QuotedCase{kTxtParVoie, 0, 0, "/voie"}, QuotedCase{kTxtMaximum, 0, 0, "Maximum"},
                      QuotedCase{kTxtInterneExterne, 0, 0, "Interne"},
                      QuotedCase{kTxtInterneExterne, 1, 0, "Externe"}));

// Looks at the entry without the fallback: the stored Swedish string is "?", while TrVariant
// answers "Acquisition" for the same language. Together the two tests show that the text comes
// from another language.
TEST(TextTablesQuotedSwedish, AcquisitionHasNoSwedishOfItsOwn) {
    gSavedState.Language = 5;
    EXPECT_STREQ(FindTextForLanguage(kTxtAcquisition, 0, nullptr, nullptr), "?");
    // There is no fixture here to put the language back. A failed EXPECT does not leave the test,
    // so this line is still reached.
    gSavedState.Language = 0;
}

}  // namespace
