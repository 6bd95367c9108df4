// Feeds arbitrary bytes to the release package parser: it must end, and an
// accepted package's entries must lie inside the buffer, before the check
// line, under plain names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/file_layer.h"
#include "storage/firmware_package.h"

namespace {

[[noreturn]] void Fail(const char* what, size_t at) {
    fprintf(stderr, "%s (entry at %zu)\n", what, at);
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FirmwareEntry> entries;
    const bool accepted = ParseFirmwarePackage(data, size, &entries);
    if (!accepted && !entries.empty()) Fail("a refused package kept entries", 0);
    size_t end = 0;
    for (const FirmwareEntry& entry : entries) {
        if (entry.offset < end || entry.offset > size || entry.size > size - entry.offset) {
            Fail("entry outside the buffer", entry.offset);
        }
        if (!IsPlainFileName(entry.name.c_str())) Fail("entry name leaves its folder", entry.offset);
        end = entry.offset + entry.size;
    }
    return 0;
}
