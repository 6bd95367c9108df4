/*
 * Works on instrument paths and file names as plain text, without opening a file or touching a
 * window. Paths are split at their backslashes, names are sorted into kinds by extension, and
 * sizes, labels and listings are put in the form the window shows. The folder routines build on
 * one another: a search pattern loses its star, then its last separator. PathInsideMedium is the
 * check that copying, deleting, saving and creating a folder put a path through before acting on
 * it.
 */
#include "ui/files/file_paths.h"

#include <algorithm>
#include <cstdio>

#include "core/text_lookup.h"
#include "texts/text_tables.h"

namespace {

constexpr char16_t kFolderMark = u'\u25BA';

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Changes A to Z alone, so accented bytes keep their value whatever the locale.
std::string Lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

struct SizeStep {
    uint64_t divisor;
    char prefix;
};
// Largest first, because FormatSize stops at the first divisor that fits. The divisor 1 must stay
// at index 3, where FormatSize picks it up for 0 bytes.
const SizeStep kSizeSteps[] = {{1ull << 30, 'G'}, {1ull << 20, 'M'}, {1ull << 10, 'k'}, {1, ' '}};

// Equal times give false both ways round, the strict order that std::stable_sort requires.
bool OlderThan(const ListedFile& a, const ListedFile& b) {
    return a.writeSeconds != b.writeSeconds ? a.writeSeconds < b.writeSeconds : a.writeNanos < b.writeNanos;
}

}  // namespace

std::string ExtensionOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

int GetFileKind(const std::string& name) {
    const std::string extension = ExtensionOf(name);
    // The parts are looked for anywhere in the extension, so "a.cnf2" still counts as a
    // configuration.
    if (Contains(extension, "rec")) return kFileKindRecording;
    if (Contains(extension, "Rec")) return kFileKindAnalysisRecording;
    const std::string lower = Lowered(extension);
    for (const char* image : {"bmp", "png", "jpg", "jpeg", "tiff"})
        if (Contains(lower, image)) return kFileKindImage;
    if (Contains(lower, "cnf")) return kFileKindConfiguration;
    return kFileKindUnknown;
}

const char* FileKindIcon(int kind) {
    switch (kind) {
    case kFileKindImage: return "\\FLASHDISK\\Pictures\\photo.png";
    case kFileKindConfiguration: return "\\FLASHDISK\\Pictures\\package_utilities.png";
    case kFileKindRecording: return "\\FLASHDISK\\Pictures\\grapheft.png";
    case kFileKindAnalysisRecording: return "\\FLASHDISK\\Pictures\\ModeEPA.png";
    default: return "\\FLASHDISK\\Pictures\\interrogation.png";
    }
}

std::string FormatSize(uint64_t bytes) {
    // Preset for 0 bytes, where no quotient reaches 1 and the loop chooses nothing.
    const SizeStep* step = &kSizeSteps[3];
    for (const SizeStep& candidate : kSizeSteps)
        if (bytes / candidate.divisor >= 1) {
            step = &candidate;
            break;
        }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %c%s", static_cast<double>(bytes) / static_cast<double>(step->divisor),
                  step->prefix, Tr(kTxtFwUniteOctet));
    return text;
}

std::u16string FolderItemLabel(const std::u16string& name, const std::string& fullPath) {
    std::u16string label = name;
    bool first = true;
    const size_t end = std::min<size_t>(fullPath.size(), 1000);
    // Starts behind the leading separator. "\SD card\Essais\Nord" has two more: the first puts a
    // tab and the mark before the name, the second adds two tabs, three in all. The root row
    // passes an empty path and gets neither.
    for (size_t i = 1; i < end; ++i) {
        if (fullPath[i] != '\\') continue;
        if (first)
            label = std::u16string(1, u'\t') + kFolderMark + label;
        else
            label = u"\t\t" + label;
        first = false;
    }
    return label;
}

bool SanitiseName(std::string* name) {
    if (!name) return false;
    std::string clean = name->substr(0, kTypedNameLength);
    // Control characters are replaced too; the unsigned cast keeps accented bytes from counting as
    // negative and being replaced with them.
    for (char& c : clean)
        if (std::string("\\/:*?\"<>|").find(c) != std::string::npos || static_cast<unsigned char>(c) < 0x20) c = '_';
    if (clean.empty() || clean == "." || clean == "..") return false;
    *name = clean;
    return true;
}

std::string FromSecondSeparator(const std::string& path) {
    const size_t first = path.find('\\');
    const size_t second = first == std::string::npos ? std::string::npos : path.find('\\', first + 1);
    return second == std::string::npos ? std::string("\\") : path.substr(second);
}

std::string PatternFolder(const std::string& pattern) {
    if (!pattern.empty() && pattern.back() == '*') return pattern.substr(0, pattern.size() - 1);
    return pattern;
}

std::string PatternPath(const std::string& pattern) {
    std::string folder = PatternFolder(pattern);
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

std::string ExtractFileName(const std::string& path) {
    const size_t at = path.rfind('\\');
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::u16string ExtractFileNameW(const std::u16string& path) {
    const size_t at = path.rfind(u'\\');
    return at == std::u16string::npos ? path : path.substr(at + 1);
}

std::u16string CopyPrefixBefore(const std::u16string& text, const std::u16string& part) {
    if (part.empty()) return {};
    const size_t at = text.find(part);
    return at == std::u16string::npos || at == 0 ? std::u16string() : text.substr(0, at);
}

bool PathInsideMedium(const std::string& path, const std::string& root) {
    if (path.size() > kFileWindowMaxPath || root.empty()) return false;
    if (path.size() < root.size() || Lowered(path.substr(0, root.size())) != Lowered(root)) return false;
    if (path.size() == root.size()) return true;
    // Without this test "\SD card2\a" would pass as lying inside "\SD card".
    if (path[root.size()] != '\\') return false;
    size_t at = root.size() + 1;
    // Takes one component per turn. "\SD card\..\a" fails at its first; a final separator only
    // yields an empty last part, which passes.
    while (at <= path.size()) {
        size_t end = path.find('\\', at);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(at, end - at);
        if (part == "." || part == ".." || part.find_first_of("/:") != std::string::npos) return false;
        at = end + 1;
    }
    return true;
}

void SortNewestFirst(std::vector<ListedFile>* files) {
    if (!files) return;
    // Repeated passes over neighbours, swapping a strictly older first: ties
    // keep their order.
    std::stable_sort(files->begin(), files->end(),
                     [](const ListedFile& a, const ListedFile& b) { return OlderThan(b, a); });
}
