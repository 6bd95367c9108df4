// Inside the registry layer: the tree in memory, its text form and its file.
// Nothing outside platform/registry includes this header.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

struct RegValue {
    std::string name;   // the spelling first given
    RegType type = kRegString;
    std::string bytes;  // numbers as four little-endian bytes
};

// Children are shared so that a handle can watch its key with a weak pointer:
// once a key leaves the tree, nothing owns it and every handle on it expires.
struct RegNode {
    std::string name;
    std::vector<RegValue> values;
    std::vector<std::shared_ptr<RegNode>> children;
};

constexpr int kRegRootCount = 2;
using RegRoots = std::shared_ptr<RegNode>[kRegRootCount];

// Names of keys and values compare without regard to ASCII case only: the
// texts are Windows-1252 and the instrument never folded the upper half.
bool RegNamesEqual(std::string_view a, std::string_view b);
// Splits a key path on backslashes; empty components are dropped.
std::vector<std::string> RegSplitPath(const char* path);
RegNode* RegFindChild(RegNode* node, std::string_view name);
// Index of a child or value, or -1.
int RegChildIndex(const RegNode* node, std::string_view name);
int RegValueIndex(const RegNode* node, std::string_view name);

const char* RegRootName(int root);
uint32_t RegNumberOf(const std::string& bytes);
std::string RegNumberBytes(uint32_t n);

// The text form of the whole registry, checksum included.
std::string RegEncode(const RegRoots& roots);
// Rebuilds the roots from a text; false (roots untouched) unless the text is whole.
bool RegDecode(const std::string& text, RegRoots& roots);

enum RegReadResult { kRegFileRead, kRegFileMissing, kRegFileUnreadable };
RegReadResult RegReadFile(const std::string& path, std::string* text);
// Replaces the file by `text` through a synced temporary file and a rename.
bool RegWriteFile(const std::string& path, const std::string& text);
// Moves an unusable file to "<name>.bad" beside it ("registry.bad").
void RegSetFileAside(const std::string& path);
// Removes a temporary file that a write cut short left behind.
void RegDropTemporary(const std::string& path);
