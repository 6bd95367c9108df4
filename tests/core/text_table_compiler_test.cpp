// The text-table compiler: what it writes for a good table and how it
// refuses a bad one (file and line named, no output written).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_root.h"

namespace {

// Runs the text-table compiler as a separate program on small tables and checks its exit status,
// its messages and the files it leaves. Compile writes the table, starts the program and collects
// a CompilerRun; Source then reads back the generated C++ text, so it is of use only after a
// Compile. A good table must give status 0 and the expected string constants. A bad one must give
// another status, a message with file and line, and neither output file.
struct CompilerRun {
    int status;
    std::string output;   // stderr of the compiler
};

class TextTableCompiler : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return root_.path() + "/" + name; }

    CompilerRun Compile(const std::string& table) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the compiler opens the table.
        std::ofstream(Path("table.txt"), std::ios::binary) << table;
        const std::string command = std::string("'") + QES_TEXT_TABLE_COMPILER + "' '" + Path("out.h") + "' '" +
                                    Path("out.cpp") + "' '" + Path("table.txt") + "' 2>&1";
        // Status -1 stands until pclose answers, so a shell that could not be started never looks
        // like a success.
        CompilerRun run{-1, ""};
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return run;
        std::array<char, 256> chunk{};
        while (fgets(chunk.data(), chunk.size(), pipe) != nullptr) run.output += chunk.data();
        run.status = pclose(pipe);
        return run;
    }

    std::string Source() const {
        std::ifstream in(Path("out.cpp"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempRoot root_;
};

const std::string kGood = "# a comment\n\nVoie\tVoie\tChannel\tKanal\tCanal\tCanale\tKanal\n";

TEST_F(TextTableCompiler, WritesOneConstantPerEntryInWindows1252) {
    const CompilerRun run = Compile(kGood +
                            "OffOn\tOff\tOff\tAus\t^\t?\tAv\n"
                            "+\tOn\tOn\tAn\t\"\"\tOn\tP\xC3\xA5\n"
                            "Blank\t\" Sans \"\tLine\\none\tx\ty\tz\tw\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string source = Source();
    EXPECT_NE(source.find("kTxtVoie = \"Voie\\000Channel\\000Kanal\\000Canal\\000Canale\\000Kanal\\000\\001\""),
              std::string::npos) << source;
    // "^" stands alone, "" is an empty string, å is the byte 0xE5.
    EXPECT_NE(source.find("\"Off\\000Off\\000Aus\\000^\\?\\000Av\\000On\\000On\\000An\\000\\000On\\000P\\345\\000\\001\""),
              std::string::npos) << source;
    EXPECT_NE(source.find("\" Sans \\000Line\\012one\\000"), std::string::npos) << source;
    // The row gives name, constant, number of groups, table file without its directory, and line.
    // The "+" line adds a second group to OffOn, while the line stays 4, where the entry began.
    EXPECT_NE(source.find("{\"OffOn\", kTxtOffOn, 2, \"table.txt\", 4}"), std::string::npos) << source;
}

struct RefusalCase {
    const char* name;
    std::string table;
    std::string message;   // expected in the compiler's output
};

class TextTableCompilerRefusal : public TextTableCompiler, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TextTableCompilerRefusal, NamesTheFileAndLineAndWritesNothing) {
    const CompilerRun run = Compile(GetParam().table);
    EXPECT_NE(run.status, 0);
    // The message starts with the line number, so this one search checks file, line and reason
    // together.
    EXPECT_NE(run.output.find("table.txt:" + GetParam().message), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(Path("out.cpp")));
    EXPECT_FALSE(std::filesystem::exists(Path("out.h")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextTableCompilerRefusal,
    ::testing::Values(
        RefusalCase{"not_in_cp1252", kGood + "Arrow\tFl\xC3\xA8" "che\tArrow \xE2\x86\x92\tx\tx\tx\tx\n",
                    "4: error: English text holds U+2192, which Windows-1252 cannot hold"},
        RefusalCase{"too_few_columns", kGood + "Short\tCourt\tShort\tKurz\n", "4: error: expected 7"},
        RefusalCase{"too_many_columns", "A\t1\t2\t3\t4\t5\t6\t7\n", "1: error: expected 7"},
        RefusalCase{"french_missing", kGood + "NoFrench\t?\tEnglish\tx\tx\tx\tx\n",
                    "4: error: French text is missing"},
        RefusalCase{"english_empty", kGood + "NoEnglish\tFran\xC3\xA7" "ais\t\"\"\tx\tx\tx\tx\n",
                    "4: error: English text is missing"},
        RefusalCase{"english_absent", kGood + "+\tdeux\t^\tx\tx\tx\tx\n", "4: error: English text is missing"},
        RefusalCase{"empty_cell", kGood + "Gap\tTrou\tGap\t\tx\tx\tx\n", "4: error: German text is missing"},
        RefusalCase{"stray_blank", kGood + "Pad\tBlanc \tBlank\tx\tx\tx\tx\n", "4: error: French text has leading"},
        RefusalCase{"bad_utf8", kGood + "Bad\tMauvais\tBad\t\xE9\tx\tx\tx\n", "4: error: German text is not valid UTF-8"},
        RefusalCase{"c1_control", kGood + "Ctl\tCtl\tCtl\tx\t\xC2\x81\tx\tx\n", "4: error: Spanish text holds U+0081"},
        RefusalCase{"variant_first", "+\tOn\tOn\tAn\tOn\tOn\tOn\n", "1: error: a variant line"},
        RefusalCase{"duplicate_name", kGood + kGood.substr(13), "4: error: entry Voie is already defined at"},
        RefusalCase{"bad_name", "Two words\tA\tB\tC\tD\tE\tF\n", "1: error: entry name 'Two words'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
