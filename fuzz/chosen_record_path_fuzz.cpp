// Any 16-bit text as the path the file window hands back: the prefix is
// always a 12-character name field of file-safe characters ended by a NUL,
// the folder a terminated text of at most 255 characters that begins with
// "\" when it is not empty, and neither takes a character from past the
// path's length.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/text_cleaning.h"
#include "ui/recording/recording_texts.h"

namespace {

void Require(bool condition) {
    if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string path(size / 2, u'\0');
    if (!path.empty()) std::memcpy(path.data(), data, path.size() * 2);
    // The stated length is the first byte's share of the text, so a length
    // shorter than the text is tried too.
    const size_t length = size > 0 ? path.size() * data[0] / 255 : 0;
    const ChosenRecordPath chosen = SplitChosenRecordPath(path.c_str(), length);
    Require(chosen.prefix[12] == 0);
    for (int i = 0; i < 12; ++i) {
        const char c = chosen.prefix[i];
        Require(c != 0 && c != ' ' && !IsForbiddenFileNameChar(c));
    }
    const size_t folder = strnlen(chosen.folder, sizeof chosen.folder);
    Require(folder < sizeof chosen.folder);
    if (folder > 0) Require(chosen.folder[0] == '\\');
    std::u16string shown = path.substr(0, length);
    const size_t nul = shown.find(u'\0');
    if (nul != std::u16string::npos) shown.resize(nul);
    Require(folder <= shown.size());
    return 0;
}
