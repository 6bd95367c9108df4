/*
 * Turns markup text into a header plus zlib stream, turns such bytes back into text, and finds
 * entries in a resource table. Packing writes the two sizes into the header, and unpacking holds
 * the stream against both before it hands out any text. The lookups scan the table from the front
 * and return a pointer into it, so the first matching entry wins and the caller frees nothing.
 */
#include "platform/xaml/xaml_resource.h"

#include <zlib.h>

#include <cstring>

namespace {

// Byte by byte, so the result does not depend on the host's byte order: 258 (0x0102) is written as
// 02 01 00 00.
void PutLe32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The casts come before the shifts: a top byte of 0x80 or more, promoted to plain int, would be
// shifted into the sign bit.
uint32_t GetLe32(const uint8_t* in) {
    return in[0] | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16 |
           static_cast<uint32_t>(in[3]) << 24;
}

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

char NameChar(char c) {
    if (c == '\\') return '/';
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c;
}

// Skips at most one leading separator on each side. The loop stops at the first terminator, and
// the last comparison holds only if both names ended there, so "a/b" does not match "a/bc".
bool NamesMatch(const char* stored, const char* wanted) {
    if (*stored == '/' || *stored == '\\') ++stored;
    if (*wanted == '/' || *wanted == '\\') ++wanted;
    for (; *stored && *wanted; ++stored, ++wanted) {
        if (NameChar(*stored) != NameChar(*wanted)) return false;
    }
    return *stored == *wanted;
}

}  // namespace

std::vector<uint8_t> PackXamlResource(const std::string& text) {
    if (text.size() > kXamlResourceMaxSize) return {};
    uLongf deflated = compressBound(text.size());
    // Room for the worst case, so the stream can be written straight behind the header. compress2
    // takes the room in deflated and leaves the stream's true length there, which the resize below
    // cuts to.
    std::vector<uint8_t> out(kXamlResourceHeaderSize + deflated);
    if (compress2(out.data() + kXamlResourceHeaderSize, &deflated, reinterpret_cast<const Bytef*>(text.data()),
                  text.size(), Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    out.resize(kXamlResourceHeaderSize + deflated);
    memcpy(out.data(), kXamlResourceMagic, sizeof kXamlResourceMagic);
    PutLe32(out.data() + 8, static_cast<uint32_t>(text.size()));
    PutLe32(out.data() + 12, static_cast<uint32_t>(deflated));
    return out;
}

bool UnpackXamlResource(const uint8_t* data, size_t size, std::string* text, std::string* error) {
    if (data == nullptr || size < kXamlResourceHeaderSize) {
        return Fail(error, "resource of " + std::to_string(size) + " bytes is shorter than its 16-byte header");
    }
    if (memcmp(data, kXamlResourceMagic, sizeof kXamlResourceMagic) != 0) {
        return Fail(error, "resource does not begin with the XAML resource magic");
    }
    const uint32_t inflated = GetLe32(data + 8);
    const uint32_t deflated = GetLe32(data + 12);
    if (inflated == 0) return Fail(error, "resource holds an empty markup text");
    // Checked before the string is allocated, since a corrupt header could otherwise ask for up to
    // 4 GB.
    if (inflated > kXamlResourceMaxSize || deflated > kXamlResourceMaxSize) {
        return Fail(error, "resource sizes " + std::to_string(inflated) + "/" + std::to_string(deflated) +
                               " exceed the 16 MB bound");
    }
    // Cannot wrap below zero, as the size was checked against the header at the top.
    const size_t available = size - kXamlResourceHeaderSize;
    if (deflated > available) {
        return Fail(error, "deflated size " + std::to_string(deflated) + " runs past the " +
                               std::to_string(available) + " bytes after the header");
    }
    std::string out(inflated, '\0');
    // Both lengths go in as limits and come back as the bytes written and the bytes consumed,
    // which the checks below compare with the header.
    uLongf outSize = inflated;
    uLong inSize = deflated;
    const int status = uncompress2(reinterpret_cast<Bytef*>(out.data()), &outSize, data + kXamlResourceHeaderSize, &inSize);
    // The output filled up with input left: the stream holds more text.
    if (status == Z_BUF_ERROR && inSize < deflated) {
        return Fail(error, "stream inflates to more than the " + std::to_string(inflated) + " bytes of the header");
    }
    if (status != Z_OK) return Fail(error, "corrupt or truncated zlib stream (zlib error " + std::to_string(status) + ")");
    if (outSize != inflated) {
        return Fail(error, "stream inflates to " + std::to_string(outSize) + " bytes, the header says " +
                               std::to_string(inflated));
    }
    if (inSize != deflated) {
        return Fail(error, "stream ends after " + std::to_string(inSize) + " bytes, the header says " +
                               std::to_string(deflated));
    }
    // Reached only when all checks passed, so on failure the caller's string is untouched. A null
    // text makes the call a mere check.
    if (text) *text = std::move(out);
    return true;
}

const XamlResourceEntry* FindXamlResource(const char* type, uint16_t id) {
    if (type == nullptr) return nullptr;
    for (size_t i = 0; i < kXamlResourceTableCount; ++i) {
        const XamlResourceEntry& entry = kXamlResourceTable[i];
        if (entry.id == id && strcmp(entry.type, type) == 0) return &entry;
    }
    return nullptr;
}

const XamlResourceEntry* FindXamlResourceByNameIn(const XamlResourceEntry* table, size_t count, const char* type,
                                                  const char* name) {
    if (type == nullptr || name == nullptr) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (strcmp(table[i].type, type) == 0 && NamesMatch(table[i].name, name)) return &table[i];
    }
    return nullptr;
}

const XamlResourceEntry* FindXamlResourceByName(const char* type, const char* name) {
    return FindXamlResourceByNameIn(kXamlResourceTable, kXamlResourceTableCount, type, name);
}

size_t XamlResourceCount() { return kXamlResourceTableCount; }

const XamlResourceEntry* XamlResourceAt(size_t index) {
    return index < kXamlResourceTableCount ? &kXamlResourceTable[index] : nullptr;
}
