// The registry file, as text so that a person can read it on the flash disk:
//
//   QESREG 1
//   [HKEY_LOCAL_MACHINE\Comm\HTTPD\/FileSystem]
//   "Name" = string "caf%E9 %0A"
//   "Port" = number 8080
//   "Key" = binary 0102FF
//   "List" = multi "first%00second%00"
//   checksum 1A2B3C4D
//
// Every key has its line, parents before children, its values below it. Names
// and strings keep printable ASCII as is and write every other byte, '%' and
// the delimiters as %HH, so that any byte round-trips and a line never breaks.
// The checksum is the CRC-32 of everything before its line: a torn or edited
// file is refused whole rather than half believed.
#include <array>
#include <charconv>
#include <cstdint>

#include "platform/registry/registry_tree.h"

namespace {

// The line break belongs to the magic, so a first line that merely begins this way, such as
// "QESREG 10", does not match.
constexpr std::string_view kMagicLine = "QESREG 1\n";
constexpr std::string_view kChecksumTag = "checksum ";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
// Delimiters escaped inside a key path component and inside a quoted text.
constexpr std::string_view kKeySpecials = "\\[]";
// Backslashes and brackets need no escape between quotes, where they delimit nothing.
constexpr std::string_view kQuotedSpecials = "\"";

struct TypeWord {
    RegType type;
    std::string_view word;
};
// No word is the beginning of another, so DecodeTypedPayload can take the first row that matches,
// whatever their order.
const TypeWord kTypeWords[] = {
    {kRegString, "string"},
    {kRegNumber, "number"},
    {kRegBinary, "binary"},
    {kRegMultiString, "multi"},
};

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // One step of the reflected CRC-32: the low bit leaves on the right, and the polynomial is
        // applied when that bit was 1. The table holds the result of eight steps for each byte
        // value.
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

uint32_t Crc32(std::string_view bytes) {
    static constexpr std::array<uint32_t, 256> kTable = MakeCrcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) crc = kTable[(crc ^ c) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void AppendHexByte(std::string& out, unsigned char c) {
    // The byte must be unsigned: 0xE9 >> 4 is 14 and picks 'E', while a negative char would give
    // an index outside the digits.
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0x0F];
}

bool NeedsEscape(unsigned char c, std::string_view specials) {
    // '%' introduces an escape and so has to be escaped itself. A space (0x20) stays readable, a
    // line feed becomes %0A.
    return c < 0x20 || c > 0x7E || c == '%' || specials.find(static_cast<char>(c)) != std::string_view::npos;
}

void AppendEscaped(std::string& out, std::string_view bytes, std::string_view specials) {
    for (unsigned char c : bytes) {
        if (!NeedsEscape(c, specials)) {
            out += static_cast<char>(c);
            continue;
        }
        out += '%';
        AppendHexByte(out, c);
    }
}

std::string_view WordOf(RegType type) {
    for (const TypeWord& row : kTypeWords) {
        if (row.type == type) return row.word;
    }
    return {};
}

void AppendValue(std::string& out, const RegValue& value) {
    out += '"';
    AppendEscaped(out, value.name, kQuotedSpecials);
    out += "\" = ";
    out += WordOf(value.type);
    // Numbers are written in decimal, texts quoted and escaped, blocks as bare hex. An empty block
    // is the word alone, without a trailing space, which DecodeTypedPayload would refuse.
    if (value.type == kRegNumber) {
        out += ' ';
        out += std::to_string(RegNumberOf(value.bytes));
    } else if (value.type == kRegString || value.type == kRegMultiString) {
        out += " \"";
        AppendEscaped(out, value.bytes, kQuotedSpecials);
        out += '"';
    } else if (!value.bytes.empty()) {
        out += ' ';
        for (unsigned char c : value.bytes) AppendHexByte(out, c);
    }
    out += '\n';
}

// `path` arrives already escaped. The key's line comes before its values and children, so a key
// that holds nothing survives a reload too.
void AppendKey(std::string& out, const RegNode& node, const std::string& path) {
    out += '[';
    out += path;
    out += "]\n";
    for (const RegValue& value : node.values) AppendValue(out, value);
    for (const auto& child : node.children) {
        std::string childPath = path + '\\';
        // A backslash inside a name becomes %5C, so those left in the path are separators and the
        // decoder can split on them before unescaping.
        AppendEscaped(childPath, child->name, kKeySpecials);
        AppendKey(out, *child, childPath);
    }
}

int HexValue(char c) {
    // Lower-case digits are folded to upper case first: 'e' becomes 'E', found at position 14.
    size_t digit = kHexDigits.find(static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c));
    return digit == std::string_view::npos ? -1 : static_cast<int>(digit);
}

bool DecodeHex(std::string_view hex, std::string* bytes) {
    // Two digits make a byte, so an odd count is refused. On failure `bytes` may already hold a
    // part of the data, and callers have to discard it.
    if (hex.size() % 2 != 0) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = HexValue(hex[i]);
        int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        *bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

bool Unescape(std::string_view text, std::string_view specials, std::string* bytes) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both digits must lie inside the text: in "caf%E9" the '%' is at 3 and 5 < 6 passes,
            // while "caf%E" is refused.
            if (i + 2 >= text.size()) return false;
            if (!DecodeHex(text.substr(i + 1, 2), bytes)) return false;
            i += 2;
            continue;
        }
        // A raw byte that AppendEscaped would have escaped cannot come from the encoder, so the
        // text is refused.
        if (NeedsEscape(static_cast<unsigned char>(text[i]), specials)) return false;
        *bytes += text[i];
    }
    return true;
}

bool ParseHex32(std::string_view hex, uint32_t* n) {
    // The caller sets *n to zero beforehand, as digits are shifted into what it holds; exactly
    // eight fill the 32 bits.
    if (hex.size() != 8) return false;
    for (char c : hex) {
        int digit = HexValue(c);
        if (digit < 0) return false;
        *n = *n * 16 + static_cast<uint32_t>(digit);
    }
    return true;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Checks the magic line and the checksum; *body is what lies between them.
bool CheckFrame(std::string_view text, std::string_view* body) {
    if (!StartsWith(text, kMagicLine) || text.back() != '\n') return false;
    // The search starts before the final line feed and so finds the end of the line above the
    // checksum. The caller rules out an empty text, and the magic guarantees enough length for the
    // subtraction.
    size_t lastLine = text.rfind('\n', text.size() - 2);
    if (lastLine == std::string_view::npos || lastLine + 1 < kMagicLine.size()) return false;
    std::string_view checksum = text.substr(lastLine + 1, text.size() - lastLine - 2);
    if (!StartsWith(checksum, kChecksumTag)) return false;
    uint32_t stored = 0;
    if (!ParseHex32(checksum.substr(kChecksumTag.size()), &stored)) return false;
    // The sum covers the magic and the line feed before the checksum line, the same bytes that
    // RegEncode had in `out` when it computed the sum.
    if (stored != Crc32(text.substr(0, lastLine + 1))) return false;
    *body = text.substr(kMagicLine.size(), lastLine + 1 - kMagicLine.size());
    return true;
}

int RootOfName(std::string_view name) {
    for (int root = 0; root < kRegRootCount; ++root) {
        if (name == RegRootName(root)) return root;
    }
    return -1;
}

// The returned pointer stays valid while the list grows, because the list holds shared pointers
// and not the nodes themselves.
RegNode* ChildForLoad(RegNode* node, const std::string& name) {
    if (RegNode* child = RegFindChild(node, name)) return child;
    node->children.push_back(std::make_shared<RegNode>());
    node->children.back()->name = name;
    return node->children.back().get();
}

// "[ROOT\key\key]": makes the key current, creating it as needed.
bool DecodeKeyLine(std::string_view line, RegRoots& roots, RegNode** current) {
    if (line.size() < 2 || line.back() != ']') return false;
    std::string_view path = line.substr(1, line.size() - 2);
    size_t end = path.find('\\');
    int root = RootOfName(path.substr(0, end));
    if (root < 0) return false;
    RegNode* node = roots[root].get();
    // For ROOT\Comm\HTTPD the first pass takes Comm and the second HTTPD; there `end` becomes
    // npos, substr runs to the end of the path and the loop stops. A bare root skips the loop and
    // becomes the current key.
    while (end != std::string_view::npos) {
        path.remove_prefix(end + 1);
        end = path.find('\\');
        std::string name;
        if (!Unescape(path.substr(0, end), kKeySpecials, &name) || name.empty()) return false;
        node = ChildForLoad(node, name);
    }
    *current = node;
    return true;
}

bool DecodePayload(RegType type, std::string_view payload, std::string* bytes) {
    if (type == kRegBinary) return DecodeHex(payload, bytes);
    if (type == kRegString || type == kRegMultiString) {
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one.
        if (payload.size() < 2 || payload.front() != '"' || payload.back() != '"') return false;
        return Unescape(payload.substr(1, payload.size() - 2), kQuotedSpecials, bytes);
    }
    uint64_t n = 0;
    auto [end, error] = std::from_chars(payload.data(), payload.data() + payload.size(), n);
    // The whole payload has to be digits. Parsing into 64 bits lets 4294967296 be seen as too
    // large instead of wrapping to 0; longer numbers that overflow even that come back as an
    // error.
    if (error != std::errc() || end != payload.data() + payload.size() || n > 0xFFFFFFFFu) return false;
    *bytes = RegNumberBytes(static_cast<uint32_t>(n));
    return true;
}

// Splits "word payload" (or a bare "binary" for an empty block) and decodes it.
bool DecodeTypedPayload(std::string_view typed, RegValue* value) {
    for (const TypeWord& row : kTypeWords) {
        if (!StartsWith(typed, row.word)) continue;
        std::string_view rest = typed.substr(row.word.size());
        value->type = row.type;
        // Only a block may lack a payload; an empty string is still written as two quotes.
        if (rest.empty()) return row.type == kRegBinary;
        if (rest.front() != ' ' || rest.size() == 1) return false;
        return DecodePayload(row.type, rest.substr(1), &value->bytes);
    }
    return false;
}

// "\"name\" = type payload", added to the current key.
bool DecodeValueLine(std::string_view line, RegNode* current) {
    // Quotes inside a name are written as %22, so the next quote closes the name. A value line
    // before the first key line has no current key and is refused.
    size_t close = line.find('"', 1);
    if (!current || close == std::string_view::npos) return false;
    RegValue value;
    if (!Unescape(line.substr(1, close - 1), kQuotedSpecials, &value.name)) return false;
    std::string_view rest = line.substr(close + 1);
    if (!StartsWith(rest, " = ") || !DecodeTypedPayload(rest.substr(3), &value)) return false;
    // A second value of the same name makes the whole file invalid, whereas a repeated key line
    // just makes that key current again.
    if (RegValueIndex(current, value.name) >= 0) return false;
    current->values.push_back(std::move(value));
    return true;
}

bool DecodeLine(std::string_view line, RegRoots& roots, RegNode** current) {
    if (StartsWith(line, "[")) return DecodeKeyLine(line, roots, current);
    if (StartsWith(line, "\"")) return DecodeValueLine(line, *current);
    // Blank lines and unknown ones end up here and fail the load.
    return false;
}

}  // namespace

std::string RegEncode(const RegRoots& roots) {
    std::string out(kMagicLine);
    for (int root = 0; root < kRegRootCount; ++root) AppendKey(out, *roots[root], RegRootName(root));
    // Taken before the tag is appended, since the checksum line is not part of its own sum.
    uint32_t crc = Crc32(out);
    out += kChecksumTag;
    // The highest byte goes first: 0x1A2B3C4D is written as 1A, 2B, 3C, 4D.
    for (int shift = 24; shift >= 0; shift -= 8) AppendHexByte(out, static_cast<unsigned char>(crc >> shift));
    out += '\n';
    return out;
}

bool RegDecode(const std::string& text, RegRoots& roots) {
    std::string_view body;
    if (text.empty() || !CheckFrame(text, &body)) return false;
    // Lines are decoded into a separate tree, so an error halfway leaves the caller's roots as
    // they were.
    RegRoots fresh;
    for (auto& root : fresh) root = std::make_shared<RegNode>();
    RegNode* current = nullptr;
    while (!body.empty()) {
        // CheckFrame returns a body that is empty or ends with a line feed, so `end` is a real
        // position here and the loop shortens the body with each line.
        size_t end = body.find('\n');
        if (!DecodeLine(body.substr(0, end), fresh, &current)) return false;
        body.remove_prefix(end + 1);
    }
    for (int root = 0; root < kRegRootCount; ++root) roots[root] = std::move(fresh[root]);
    return true;
}
