#include "storage/recording_text_rows.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "acquisition/channel_programming.h"
#include "acquisition/record_start_time.h"
#include "acquisition/run_control.h"
#include "core/channel_scale.h"
#include "core/record_data_writer.h"
#include "core/setup_record.h"
#include "core/value_format.h"
#include "menus/channel_texts.h"
#include "storage/file_layer.h"
#include "storage/record_format.h"
#include "storage/recording_status.h"
#include "storage/recording_writer.h"
#include "texts/text_tables.h"

namespace {

constexpr size_t kLineBufferSize = 10000;
constexpr size_t kLineWriteThreshold = 3000;
constexpr size_t kLineSize = 4096;

struct PrefixRow {
    char prefix;
    const char* power;
};
// A value's unit prefix as its power of ten, so that a spreadsheet reads it.
const PrefixRow kPrefixes[] = {
    {'p', "E-12"}, {'n', "E-9"}, {'\xB5', "E-6"}, {'m', "E-3"}, {'K', "E3"}, {'k', "E3"}, {'M', "E6"}, {'G', "E9"},
};

void Append(std::string* line, const char* text) { line->append(text); }

std::string ValueText(int channel, uint16_t raw) {
    char text[64] = {};
    FormatRawWithLimits(text, channel, RescaleRawValue(channel, raw, 0), 0, 1);
    std::string value;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c != ' ') value += *c;
    }
    if (!value.empty() && (value[0] == '=' || value[0] == '>' || value[0] == '<')) value.erase(0, 1);
    char number[80];
    snprintf(number, sizeof(number), "%s", value.c_str());
    PrefixAsPowerOfTen(number, sizeof(number));
    return number;
}

}  // namespace

void PrefixAsPowerOfTen(char* text, size_t size) {
    const size_t length = strlen(text);
    if (length == 0) return;
    for (const PrefixRow& row : kPrefixes) {
        if (text[length - 1] != row.prefix) continue;
        text[length - 1] = '\0';
        snprintf(text + length - 1, size - (length - 1), "%s", row.power);
        return;
    }
}

uint32_t BuildRecordingTextHeading(char* buffer, size_t size) {
    std::vector<uint8_t> scratch(RecordHeaderLength(kMaxChannelDescriptors, kMaxLogicNames) + kRecordAnalysisBlockSize);
    BuildRecordingHeader(scratch.data(), 0, 0);
    std::string text = Tr(kTxtDeclencheur);
    char time[64] = {};
    FormatRecordStartTime(time, sizeof(time), 1);
    time[24] = '\0';
    text += "\t";
    text += time;
    text += "\r\n";
    char period[64] = {};
    FormatSamplePeriodText(period, sizeof(period), CurrentSamplePeriodUs());
    text += period;
    text += "\r\n";
    text += Tr(kTxtDatation);
    text += "\t";
    for (int channel = 0; channel < kLogicWordChannel; ++channel) {
        if (!ChannelSetHas(gRecordedSet, channel)) continue;
        char name[64] = {};
        GetTrimmedChannelName(name, static_cast<uint8_t>(channel));
        text += name;
        text += "\t";
    }
    for (int i = 0; i < gRecordedLogicCount; ++i) {
        char name[kLogicNameSize + 1] = {};
        memcpy(name, gSetup.LogicName[i], kLogicNameSize);
        for (int j = kLogicNameSize - 1; j >= 0 && name[j] == ' '; --j) name[j] = '\0';
        text += name;
        text += "\t";
    }
    text += "\r\n";
    const size_t length = text.size() < size ? text.size() : size;
    memcpy(buffer, text.data(), length);
    return static_cast<uint32_t>(length);
}

void FormatRecordingTextRow(const uint16_t* row, int32_t rowNumber, char* line, size_t size) {
    std::string text;
    char time[48];
    snprintf(time, sizeof(time), "%-6f", static_cast<double>(rowNumber) * CurrentSamplePeriodUs() / 1000000.0);
    for (const char* c = time; *c != '\0'; ++c) {
        if (*c != ' ') text += *c;
    }
    text += "\t";
    int column = 0;
    for (int channel = 0; channel < kFunctionChannelFirst; ++channel) {
        if (!ChannelSetHasBit(gRecordedSet, channel)) continue;
        Append(&text, ValueText(channel, row[column++]).c_str());
        text += "\t";
    }
    if (gLogicNamesInHeader != 0) {
        const uint16_t logic = row[column];
        for (int i = 0; i < gRecordedLogicCount; ++i) {
            text += (logic >> i) & 1 ? '1' : '0';
            text += "\t";
        }
    }
    snprintf(line, size, "%s", text.c_str());
}

uint32_t WriteRecordingTextRows(const uint16_t* words, uint32_t byteCount) {
    const uint32_t columns = gRecordColumns < 1 ? 1 : gRecordColumns;
    const uint32_t rows = byteCount / 2 / columns;
    std::string buffer;
    buffer.reserve(kLineBufferSize);
    char line[kLineSize];
    int64_t textBytes = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        FormatRecordingTextRow(words + r * columns, gTextRowCounter++, line, sizeof(line));
        buffer += line;
        buffer += "\r\n";
        if (buffer.size() < kLineWriteThreshold) continue;
        textBytes += WriteExportData(buffer.data(), static_cast<uint32_t>(buffer.size()));
        buffer.clear();
    }
    if (!buffer.empty()) textBytes += WriteExportData(buffer.data(), static_cast<uint32_t>(buffer.size()));
    const int64_t raw = static_cast<int64_t>(rows) * columns * 2;
    gFreeSpaceEstimate.fetch_add(raw - textBytes, std::memory_order_relaxed);
    return gRecordingStatus == 1 ? static_cast<uint32_t>(raw) : 0;
}
