// Packs the program's XAML resources into one C++ source: every markup file
// of the manifest, checked with the run time's own parser and schema and
// packed in the resource format, and every image, as it is.
//
//   xaml_packer OUT_SOURCE RESOURCES_DIR [GENERATED_XAML_DIR]
//
// GENERATED_XAML_DIR holds markup the build generates from tables
// (NAME.xaml there counts as written, like one in RESOURCES_DIR/xaml).
//
// RESOURCES_DIR/xaml/resources.txt is the manifest ("ID NAME" a line, '#'
// comments); RESOURCES_DIR/xaml/NAME.xaml is packed when it exists, as type
// SLWE_XAML under ID and NAME; a class without markup is left out. Files of
// RESOURCES_DIR/images/ (PNG only) are packed as type XAML_RESOURCE, id 0,
// named by their path below RESOURCES_DIR ("images/logo.png").
//
// Any fault (a bad manifest line, a markup file outside the manifest,
// malformed markup, an element or attribute the schema does not know, an
// unknown user-control class, a name given twice in one scope, a file that
// is not a PNG image) stops the build with FILE:LINE: message.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/cpp_literal.h"

#include "platform/xaml/xaml_markup.h"
#include "platform/xaml/xaml_resource.h"
#include "platform/xaml/xaml_schema.h"

// The packer is built from the run time's resource sources but carries no
// resources of its own.
const XamlResourceEntry kXamlResourceTable[] = {{nullptr, 0, nullptr, nullptr, 0}};
const size_t kXamlResourceTableCount = 0;

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kAppId = 100;
const char* const kAppName = "App";
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct ManifestLine {
    uint16_t id;
    std::string name;
    int line;
};

struct Resource {
    const char* type;
    uint16_t id;
    std::string name;
    std::string source;  // for the comment
    std::vector<uint8_t> bytes;
};

std::vector<std::string> gFaults;

// line 0: a fault of the whole file.
void Fault(const std::string& where, int line, const std::string& what) {
    gFaults.push_back(where + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what);
}

bool ReadFile(const fs::path& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsClassName(const std::string& name) {
    if (name.empty() || !(isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (char c : name) {
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

// The manifest's lines; faults for what is malformed or given twice.
std::vector<ManifestLine> ReadManifest(const fs::path& path) {
    std::vector<ManifestLine> lines;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fault(path.string(), 0, "the manifest cannot be read");
        return lines;
    }
    std::map<uint16_t, int> ids;
    std::map<std::string, int> names;  // lower case: the lookups ignore case
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        std::string id;
        std::string name;
        std::string extra;
        fields >> id >> name >> extra;
        if (name.empty() || !extra.empty() || id.find_first_not_of("0123456789") != std::string::npos ||
            id.size() > 5 || std::stoul(id) == 0 || std::stoul(id) > 65535) {
            Fault(path.string(), number, "expected 'ID NAME' with ID from 1 to 65535: '" + text + "'");
            continue;
        }
        if (!IsClassName(name)) {
            Fault(path.string(), number, "'" + name + "' is not a class name (letters, digits, '_')");
            continue;
        }
        const ManifestLine line{static_cast<uint16_t>(std::stoul(id)), name, number};
        if (const auto [it, added] = ids.emplace(line.id, number); !added) {
            Fault(path.string(), number, "id " + id + " is already given at line " + std::to_string(it->second));
            continue;
        }
        if (const auto [it, added] = names.emplace(Lower(name), number); !added) {
            Fault(path.string(), number, "name " + name + " is already given at line " + std::to_string(it->second));
            continue;
        }
        lines.push_back(line);
    }
    const auto app = names.find(Lower(kAppName));
    if (app == names.end() || ids.count(kAppId) == 0 || ids[kAppId] != app->second) {
        Fault(path.string(), 0, "the manifest must give the application's resources as '100 App'");
    }
    return lines;
}

// App.xaml is a resource dictionary; every other file is one user control.
void CheckRoot(const XamlNode& root, const std::string& name, const std::string& file) {
    const char* expected = name == kAppName ? "ResourceDictionary" : "UserControl";
    if (root.name != expected) {
        Fault(file, root.line, "the root of " + name + ".xaml must be <" + expected + ">, not <" + root.name + ">");
    }
}

void PackMarkup(const fs::path& xamlDir, const fs::path& generatedDir, const std::vector<ManifestLine>& manifest,
                std::vector<Resource>& out) {
    std::map<std::string, uint16_t> classes;
    for (const ManifestLine& line : manifest) classes.emplace(line.name, line.id);
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(xamlDir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".xaml") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        if (classes.count(file.stem().string()) == 0) {
            Fault(file.string(), 0, file.filename().string() + " is not listed in the manifest resources.txt");
        }
    }
    const auto isKnownUserControl = [&classes](const std::string& name) {
        return name != kAppName && classes.count(name) != 0;
    };
    for (const ManifestLine& line : manifest) {
        fs::path file = xamlDir / (line.name + ".xaml");
        if (!generatedDir.empty() && !fs::exists(file) && fs::exists(generatedDir / (line.name + ".xaml"))) {
            file = generatedDir / (line.name + ".xaml");
        }
        std::string text;
        std::string error;
        XamlNode root;
        if (!fs::exists(file)) continue;
        if (!ReadFile(file, &text)) {
            Fault(file.string(), 0, "cannot be read");
            continue;
        }
        if (!ParseXamlMarkup(text, file.string(), &root, &error)) {
            gFaults.push_back(error);
            continue;
        }
        CheckRoot(root, line.name, file.string());
        ValidateXamlTree(root, file.string(), isKnownUserControl, &gFaults);
        std::vector<uint8_t> bytes = PackXamlResource(text);
        if (bytes.empty()) {
            Fault(file.string(), 0, "is larger than a resource may be (16 MB)");
            continue;
        }
        out.push_back({kXamlMarkupType, line.id, line.name, "xaml/" + line.name + ".xaml", std::move(bytes)});
    }
}

void PackImages(const fs::path& resourcesDir, std::vector<Resource>& out) {
    const fs::path imagesDir = resourcesDir / "images";
    if (!fs::is_directory(imagesDir)) return;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(imagesDir)) {
        if (entry.is_regular_file() && entry.path().filename() != "README.md") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::map<std::string, std::string> names;  // lower case -> as written
    for (const fs::path& file : files) {
        const std::string name = fs::relative(file, resourcesDir).generic_string();
        std::string bytes;
        if (!ReadFile(file, &bytes)) {
            Fault(file.string(), 0, "cannot be read");
            continue;
        }
        if (Lower(file.extension().string()) != ".png" || bytes.size() < sizeof kPngSignature ||
            bytes.compare(0, sizeof kPngSignature, reinterpret_cast<const char*>(kPngSignature), sizeof kPngSignature) != 0) {
            Fault(file.string(), 0, "is not a PNG image (resources/images holds PNG files only)");
            continue;
        }
        if (const auto [it, added] = names.emplace(Lower(name), name); !added) {
            Fault(file.string(), 0, "has the same name as " + it->second + " when case is ignored");
            continue;
        }
        out.push_back({kXamlImageType, 0, name, name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
}

std::string Comment(const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    return out;
}

std::string Source(const std::vector<Resource>& resources) {
    std::ostringstream out;
    out << "// Generated from resources/xaml and resources/images by tools/xaml_packer. Do not edit.\n"
           "#include \"platform/xaml/xaml_resource.h\"\n\nnamespace {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& resource = resources[i];
        out << "\n// " << Comment(resource.source) << ", " << resource.bytes.size() << " bytes\n"
            << "const uint8_t kResource" << i << "[] = {";
        for (size_t k = 0; k < resource.bytes.size(); ++k) {
            out << (k % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(resource.bytes[k]) << ",";
        }
        out << "\n};\n";
    }
    out << "\n}  // namespace\n\nconst XamlResourceEntry kXamlResourceTable[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& resource = resources[i];
        out << "    {\"" << resource.type << "\", " << resource.id << ", " << CppStringLiteral(resource.name) << ", kResource" << i
            << ", sizeof kResource" << i << "},\n";
    }
    out << "    {nullptr, 0, nullptr, nullptr, 0},\n};\nconst size_t kXamlResourceTableCount = " << resources.size()
        << ";\n";
    return out.str();
}

// Leaves an unchanged file alone, so that its users are not rebuilt.
void WriteIfChanged(const std::string& path, const std::string& text) {
    std::string old;
    if (ReadFile(path, &old) && old == text) return;
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: %s OUT_SOURCE RESOURCES_DIR [GENERATED_XAML_DIR]\n", argv[0]);
        return 2;
    }
    const fs::path resourcesDir = argv[2];
    const fs::path xamlDir = resourcesDir / "xaml";
    const std::vector<ManifestLine> manifest = ReadManifest(xamlDir / "resources.txt");
    std::vector<Resource> resources;
    const fs::path generatedDir = argc == 4 ? fs::path(argv[3]) : fs::path();
    if (gFaults.empty()) PackMarkup(xamlDir, generatedDir, manifest, resources);
    PackImages(resourcesDir, resources);
    for (const std::string& fault : gFaults) fprintf(stderr, "%s\n", fault.c_str());
    if (!gFaults.empty()) return 1;
    WriteIfChanged(argv[1], Source(resources));
    return 0;
}
