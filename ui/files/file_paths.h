// The file window's names, labels, sizes and paths: plain routines over
// 8-bit instrument paths and the wide texts the window shows, kept apart
// from the window so that they can be tested and fuzzed alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The longest path the window lists or enters (the platform's limit less
// its terminator); a deeper folder is neither shown nor walked.
constexpr size_t kFileWindowMaxPath = 259;
// A typed name keeps this many characters.
constexpr size_t kTypedNameLength = 16;

// Kinds of a listed file, by the icon it gets.
enum FileWindowKind : int {
    kFileKindUnknown = 0,
    kFileKindImage = 1,
    kFileKindConfiguration = 2,
    kFileKindRecording = 3,
    kFileKindAnalysisRecording = 4,
};
// The extension is the text after the last "."; "rec" is tested before
// "Rec" and both before lower-casing, so "REC" is kind 0.
int GetFileKind(const std::string& name);
// The icon of a kind ("\FLASHDISK\Pictures\...").
const char* FileKindIcon(int kind);

// "%.2f %c%s" of bytes over the largest power of 1024 that fits, its
// prefix (" ", "k", "M", "G") and the unit text ("o" in French): 30,458
// bytes give "29.74 ko".
std::string FormatSize(uint64_t bytes);

// A folder item's label: 2d - 1 tabs, "►" and the name, d the folder's
// depth below the medium root (1 for a folder of the root), read from the
// separators of fullPath after its first character.
std::u16string FolderItemLabel(const std::u16string& name, const std::string& fullPath);

// Replaces \ / : * ? " < > | by "_" and keeps 16 characters. False, with the
// name left as it is, for a name that can only name its folder or the one
// above it: "", "." and "..", also once cut.
bool SanitiseName(std::string* name);

// The part of a path from its second "\" on: "\SD card\Essais\Mesure.cnf"
// gives "\Essais\Mesure.cnf", "\SD card\Essais\" gives "\Essais\". A path
// with one "\" gives "\".
std::string FromSecondSeparator(const std::string& path);
// A folder item's search pattern without its final "*" (the folder with
// its final "\"), or without "\*" (the folder itself).
std::string PatternFolder(const std::string& pattern);
std::string PatternPath(const std::string& pattern);
// The text after the last "\" (the whole text without one).
std::string ExtractFileName(const std::string& path);
std::u16string ExtractFileNameW(const std::u16string& path);
// The text before the first occurrence of part; empty when part is absent
// or at the start.
std::u16string CopyPrefixBefore(const std::u16string& text, const std::u16string& part);
// The text after the last "." ("" without one).
std::string ExtensionOf(const std::string& name);
// True when the path lies inside root (a medium root such as "\SD card"):
// root itself or root + "\" + something, no "." or ".." component, no
// longer than kFileWindowMaxPath.
bool PathInsideMedium(const std::string& path, const std::string& root);

// One file of a listing, in listing order.
struct ListedFile {
    std::string name;
    uint64_t size = 0;
    int64_t writeSeconds = 0;  // last write, seconds since 1970
    uint32_t writeNanos = 0;
};
// Newest first; files of the same time keep their listing order.
void SortNewestFirst(std::vector<ListedFile>* files);
