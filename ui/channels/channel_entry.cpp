#include "ui/channels/channel_entry.h"

#include <cmath>
#include <cstdio>

#include "menus/channel_texts.h"
#include "ui/shell/numeric_keypad.h"

std::string ChannelLabelText(int channel) {
    char label[8] = {};
    if (channel >= 0 && channel < 256) FormatChannelLabel(label, static_cast<uint8_t>(channel));
    return label;
}

std::string TrimBlanks(const char* text) {
    const std::string s(text ? text : "");
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

HRESULT OpenChannelValueKeypad(const char* title, double value, bool positiveOnly, DialogAnswered done) {
    ResetNumericEntry();
    std::snprintf(gNumericEntry.title, sizeof gNumericEntry.title, "%s", title);
    std::snprintf(gNumericEntry.sign, sizeof gNumericEntry.sign, "%s", value >= 0 ? "+" : "-");
    gNumericEntry.value = std::fabs(value);
    gNumericEntry.noSign = positiveOnly ? 1 : 0;
    return OpenNumericKeypad(done);
}
