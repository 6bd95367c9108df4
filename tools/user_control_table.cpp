// Makes the program's table of user-control classes: one row per class of
// resources/xaml/user_controls.txt, in its order, with the class's resource
// id from the manifest resources.txt, its kind from its name and a class id
// derived from its name, so that the same name always has the same id.
//
//   user_control_table OUT_SOURCE RESOURCES_DIR
//
// A name missing from the manifest, one given twice or a manifest class
// missing from the list stops the build with FILE:LINE: message.
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> gFaults;

void Fault(const fs::path& file, int line, const std::string& message) {
    gFaults.push_back(file.string() + ":" + std::to_string(line) + ": " + message);
}

struct Line {
    int number;
    std::string text;
};

// The lines that are not empty and not comments, blanks trimmed.
std::vector<Line> ReadLines(const fs::path& file) {
    std::vector<Line> lines;
    std::ifstream in(file);
    if (!in) {
        Fault(file, 0, "cannot be read");
        return lines;
    }
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        const size_t first = text.find_first_not_of(" \t\r");
        if (first == std::string::npos || text[first] == '#') continue;
        const size_t last = text.find_last_not_of(" \t\r");
        lines.push_back({number, text.substr(first, last - first + 1)});
    }
    return lines;
}

uint64_t Fnv1a(const std::string& text, uint64_t seed) {
    uint64_t hash = seed;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

const char* KindOf(const std::string& name) {
    if (name.rfind("Page_", 0) == 0) return "UserControlKind::Page";
    if (name.rfind("Wnd_", 0) == 0) return "UserControlKind::Window";
    return "UserControlKind::Control";
}

// A class id as an XRGuid initialiser: two hashes of the name.
std::string ClassId(const std::string& name) {
    const uint64_t high = Fnv1a(name, 0xcbf29ce484222325ull);
    const uint64_t low = Fnv1a("clr-namespace:QES." + name, 0x84222325cbf29ce4ull);
    char text[160];
    std::snprintf(text, sizeof text, "{0x%08" PRIx32 ", 0x%04x, 0x%04x, {", static_cast<uint32_t>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF));
    std::string out = text;
    for (int i = 7; i >= 0; --i) {
        std::snprintf(text, sizeof text, "0x%02x%s", static_cast<unsigned>((low >> (8 * i)) & 0xFF), i ? ", " : "}}");
        out += text;
    }
    return out;
}

void WriteIfChanged(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream old;
    old << in.rdbuf();
    if (in && old.str() == text) return;
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT_SOURCE RESOURCES_DIR\n", argv[0]);
        return 2;
    }
    const fs::path xamlDir = fs::path(argv[2]) / "xaml";
    const fs::path manifestFile = xamlDir / "resources.txt";
    const fs::path listFile = xamlDir / "user_controls.txt";
    std::map<std::string, int> ids;
    for (const Line& line : ReadLines(manifestFile)) {
        std::istringstream words(line.text);
        int id = 0;
        std::string name;
        if (!(words >> id >> name)) {
            Fault(manifestFile, line.number, "expected ID NAME");
            continue;
        }
        if (name != "App") ids[name] = id;
    }
    std::vector<std::pair<std::string, int>> rows;
    std::set<std::string> listed;
    for (const Line& line : ReadLines(listFile)) {
        auto id = ids.find(line.text);
        if (id == ids.end()) {
            Fault(listFile, line.number, line.text + " is not a class of the manifest resources.txt");
            continue;
        }
        if (!listed.insert(line.text).second) {
            Fault(listFile, line.number, line.text + " is listed twice");
            continue;
        }
        rows.emplace_back(line.text, id->second);
    }
    for (const auto& [name, id] : ids) {
        if (!listed.count(name)) Fault(listFile, 0, name + " of the manifest is missing from the list");
    }
    for (const std::string& fault : gFaults) std::fprintf(stderr, "%s\n", fault.c_str());
    if (!gFaults.empty()) return 1;

    std::ostringstream out;
    out << "// Generated from resources/xaml/user_controls.txt and resources.txt by tools/user_control_table.\n"
           "// Do not edit.\n"
           "#include \"ui/shell/user_control_classes.h\"\n\n"
           "static_assert(kUserControlClassCount == "
        << rows.size()
        << ");\n\n"
           "const UserControlClass kUserControlClasses[kUserControlClassCount] = {\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        out << "    {\"" << rows[i].first << "\", " << rows[i].second << ", " << KindOf(rows[i].first) << ", "
            << ClassId(rows[i].first) << ", CreateUserControlOfRow<" << i << ">},\n";
    }
    out << "};\n";
    WriteIfChanged(argv[1], out.str());
    return 0;
}
