#include "core/text_lookup.h"

#include <cstring>

#include "core/saved_state.h"

namespace {

const char* StringAt(TextEntry entry, int index) {
    const char* text = entry;
    for (int i = 0; i < index; ++i) text += strlen(text) + 1;
    return text;
}

bool Missing(const char* text) { return text[0] == '?'; }

}  // namespace

const char* Tr(TextEntry entry) {
    const int language = gSavedState.Language <= 5 ? gSavedState.Language : 0;
    const char* text = StringAt(entry, language);
    if (!Missing(text)) return text;
    text = StringAt(entry, 1);
    return Missing(text) ? StringAt(entry, 0) : text;
}
