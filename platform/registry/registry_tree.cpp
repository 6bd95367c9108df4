/*
 * Finds keys and values in the in-memory tree by scanning each list in order for a name equal but
 * for ASCII case, splits key paths, and converts numbers to and from stored bytes.
 */
#include "platform/registry/registry_tree.h"

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool RegNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

std::vector<std::string> RegSplitPath(const char* path) {
    std::vector<std::string> parts;
    if (!path) return parts;
    std::string_view rest(path);
    while (!rest.empty()) {
        size_t end = rest.find('\\');
        if (end == std::string_view::npos) end = rest.size();
        if (end > 0) parts.emplace_back(rest.substr(0, end));
        // The last piece has no backslash after it, and removing end + 1 there would run past the
        // view.
        rest.remove_prefix(end == rest.size() ? end : end + 1);
    }
    return parts;
}

int RegChildIndex(const RegNode* node, std::string_view name) {
    for (size_t i = 0; i < node->children.size(); ++i) {
        if (RegNamesEqual(node->children[i]->name, name)) return static_cast<int>(i);
    }
    return -1;
}

RegNode* RegFindChild(RegNode* node, std::string_view name) {
    int index = RegChildIndex(node, name);
    // The raw pointer does not keep the child alive; the shared pointer in the tree does.
    return index < 0 ? nullptr : node->children[index].get();
}

int RegValueIndex(const RegNode* node, std::string_view name) {
    for (size_t i = 0; i < node->values.size(); ++i) {
        if (RegNamesEqual(node->values[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

const char* RegRootName(int root) {
    // Indexed unchecked, so root must be 0 or 1.
    static const char* const kNames[kRegRootCount] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"};
    return kNames[root];
}

uint32_t RegNumberOf(const std::string& bytes) {
    uint32_t n = 0;
    // Bytes 01 02 00 00 give 1 + 2 * 256 = 513; missing bytes count as zero, and uint8_t stops a
    // negative char from filling the higher bits.
    for (size_t i = 0; i < 4 && i < bytes.size(); ++i) n |= uint32_t(uint8_t(bytes[i])) << (8 * i);
    return n;
}

std::string RegNumberBytes(uint32_t n) {
    std::string bytes(4, '\0');
    for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>(n >> (8 * i));
    return bytes;
}
