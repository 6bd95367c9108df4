// Compiles the text tables (resources/texts/*.txt, UTF-8) into the
// Windows-1252 TextEntry constants the program looks up.
//
//   text_table_compiler OUT_HEADER OUT_SOURCE TABLE.txt...
//
// Table format, one text a line, fields separated by one tab:
//   Name <tab> French <tab> English <tab> German <tab> Spanish <tab> Italian <tab> Swedish
//   +    <tab> French <tab> ...            (the next variant of the entry above)
// Lines that are empty or begin with '#' are ignored. Name becomes the
// constant kTxtName. A cell "?" marks a missing translation, a cell "^" the
// absent-string mark, "" an empty string. A cell in double quotes keeps its
// leading and trailing blanks (unquoted cells may not have any). Inside a
// cell: \n newline, \t tab, \\ backslash.
//
// Any fault (a character Windows-1252 cannot hold, a wrong column count, a
// missing French or English text) stops the build with FILE:LINE: message.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/cpp_literal.h"

namespace {

constexpr int kLanguages = 6;
constexpr int kMaxGroups = 42;      // TrVariant takes variants 0 to 41
constexpr char kEntryEnd = '\x01';  // kTextEntryEnd of core/text_lookup.h
const char* const kLanguageNames[kLanguages] = {"French", "English", "German", "Spanish", "Italian", "Swedish"};

struct Entry {
    std::string name;
    std::string file;
    int line = 0;
    std::vector<std::string> strings;   // Windows-1252, 6 per group; "^" stands alone
};

struct Fault {
    std::string where;
    std::string what;
};

// The code points 0x80..0x9F of Windows-1252; 0 where the code page has none.
const char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<char> ToCp1252(char32_t cp) {
    if (cp == '\n' || cp == '\t' || (cp >= 0x20 && cp < 0x7F)) return static_cast<char>(cp);
    if (cp >= 0xA0 && cp <= 0xFF) return static_cast<char>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == cp) return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

// Decodes one UTF-8 sequence at text[i]; advances i. 0xFFFFFFFF when invalid.
char32_t DecodeUtf8(const std::string& text, size_t& i) {
    const unsigned char lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFFFFFF;
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k, ++i) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFFFFFF;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    return cp;
}

std::string HexCodePoint(char32_t cp) {
    char text[16];
    snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
    return text;
}

// Unquotes, unescapes and converts one cell; throws a Fault's text on error.
std::string ConvertCell(std::string cell, const char* language) {
    const bool quoted = cell.size() >= 2 && cell.front() == '"' && cell.back() == '"';
    if (quoted) {
        cell = cell.substr(1, cell.size() - 2);
    } else if (!cell.empty() && (cell.front() == ' ' || cell.back() == ' ')) {
        throw std::string(language) + " text has leading or trailing blanks; put it in double quotes to keep them";
    }
    std::string out;
    for (size_t i = 0; i < cell.size();) {
        char32_t cp = DecodeUtf8(cell, i);
        if (cp == 0xFFFFFFFF) throw std::string(language) + " text is not valid UTF-8";
        if (cp == '\\' && i < cell.size()) {
            const char next = cell[i++];
            cp = next == 'n' ? U'\n' : next == 't' ? U'\t' : next == '\\' ? U'\\' : 0xFFFFFFFE;
            if (cp == 0xFFFFFFFE) throw std::string(language) + " text has an unknown escape \\" + next;
        }
        const std::optional<char> byte = ToCp1252(cp);
        if (!byte) throw std::string(language) + " text holds " + HexCodePoint(cp) + ", which Windows-1252 cannot hold";
        out += *byte;
    }
    if (!quoted && out.empty()) throw std::string(language) + " text is missing (write \"\" for an empty text)";
    if (out.size() > 1 && out[0] == '^') throw std::string(language) + " text may not begin with '^' (the absent-string mark)";
    return out;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t')) fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

bool IsIdentifier(const std::string& name) {
    if (name.empty() || !isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Adds one table line (a new entry or a variant of the last one).
void ReadLine(const std::string& file, int lineNumber, std::string line, std::vector<Entry>& entries,
              bool& lastEntryInFile) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') return;
    const std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() != kLanguages + 1) {
        throw std::string("expected 7 tab-separated columns (name and six languages), found ") +
            std::to_string(fields.size());
    }
    if (fields[0] == "+") {
        if (!lastEntryInFile) throw std::string("a variant line '+' needs an entry line above it");
        if (entries.back().strings.size() >= kLanguages * kMaxGroups) {
            throw "entry " + entries.back().name + " has more than 42 variants";
        }
    } else {
        if (!IsIdentifier(fields[0])) throw "entry name '" + fields[0] + "' is not a letter followed by letters and digits";
        entries.push_back({fields[0], file, lineNumber, {}});
        lastEntryInFile = true;
    }
    for (int language = 0; language < kLanguages; ++language) {
        std::string text = ConvertCell(fields[language + 1], kLanguageNames[language]);
        if (language < 2 && (text.empty() || text[0] == '?' || text == "^")) {
            throw std::string(kLanguageNames[language]) + " text is missing (French and English are required)";
        }
        entries.back().strings.push_back(std::move(text));
    }
}

void ReadTable(const std::string& file, std::vector<Entry>& entries, std::vector<Fault>& faults) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        faults.push_back({file, "cannot be read"});
        return;
    }
    std::string line;
    bool lastEntryInFile = false;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        try {
            ReadLine(file, lineNumber, line, entries, lastEntryInFile);
        } catch (const std::string& what) {
            faults.push_back({file + ":" + std::to_string(lineNumber), what});
        }
    }
}

void CheckNamesUnique(const std::vector<Entry>& entries, std::vector<Fault>& faults) {
    std::map<std::string, const Entry*> seen;
    for (const Entry& entry : entries) {
        auto [it, added] = seen.emplace(entry.name, &entry);
        if (added) continue;
        faults.push_back({entry.file + ":" + std::to_string(entry.line),
                          "entry " + entry.name + " is already defined at " + it->second->file + ":" +
                              std::to_string(it->second->line)});
    }
}

std::string EntryBytes(const Entry& entry) {
    std::string bytes;
    for (const std::string& text : entry.strings) bytes += text == "^" ? text : text + '\0';
    return bytes + kEntryEnd;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The French text of the first variant, as a comment (ASCII only).
std::string Comment(const Entry& entry) {
    std::string out;
    for (unsigned char c : entry.strings[0]) out += c == '\n' ? ' ' : c < 0x80 ? static_cast<char>(c) : '~';
    return out.substr(0, 60);
}

// Leaves an unchanged file alone, so that its users are not rebuilt.
void WriteIfChanged(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in && old == text) return;
    in.close();
    std::ofstream(path, std::ios::binary) << text;
}

void WriteHeader(const std::string& path, const std::vector<Entry>& entries) {
    std::ostringstream out;
    out << "// Generated from resources/texts/*.txt by tools/text_table_compiler. Do not edit.\n"
           "#pragma once\n#include <cstddef>\n\n#include \"core/text_lookup.h\"\n\n";
    for (const Entry& entry : entries) out << "extern const TextEntry kTxt" << entry.name << ";  // " << Comment(entry) << "\n";
    out << "\n// Every entry of the tables, in table order, for the checks that walk them.\n"
           "struct TextTableRow {\n    const char* Name;\n    TextEntry Entry;\n    int Groups;\n"
           "    const char* Table;\n    int Line;\n};\n"
           "extern const TextTableRow kTextTableRows[];\nextern const size_t kTextTableRowCount;\n";
    WriteIfChanged(path, out.str());
}

void WriteSource(const std::string& path, const std::string& headerName, const std::vector<Entry>& entries) {
    std::ostringstream out;
    out << "// Generated from resources/texts/*.txt by tools/text_table_compiler. Do not edit.\n"
        << "#include \"texts/" << headerName << "\"\n\n";
    for (const Entry& entry : entries) {
        out << "constexpr TextEntry kTxt" << entry.name << " = " << CppStringLiteral(EntryBytes(entry)) << ";\n";
    }
    out << "\nconst TextTableRow kTextTableRows[] = {\n";
    for (const Entry& entry : entries) {
        out << "    {\"" << entry.name << "\", kTxt" << entry.name << ", " << entry.strings.size() / kLanguages
            << ", \"" << BaseName(entry.file) << "\", " << entry.line << "},\n";
    }
    out << "};\nconst size_t kTextTableRowCount = " << entries.size() << ";\n";
    WriteIfChanged(path, out.str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s OUT_HEADER OUT_SOURCE TABLE.txt...\n", argv[0]);
        return 2;
    }
    std::vector<Entry> entries;
    std::vector<Fault> faults;
    for (int i = 3; i < argc; ++i) ReadTable(argv[i], entries, faults);
    CheckNamesUnique(entries, faults);
    if (entries.empty()) faults.push_back({argv[3], "the tables hold no entry"});
    for (const Fault& fault : faults) fprintf(stderr, "%s: error: %s\n", fault.where.c_str(), fault.what.c_str());
    if (!faults.empty()) return 1;
    WriteHeader(argv[1], entries);
    WriteSource(argv[2], BaseName(argv[1]), entries);
    return 0;
}
