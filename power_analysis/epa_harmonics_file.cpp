#include "power_analysis/epa_harmonics_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "acquisition/channel_programming.h"
#include "core/clock_time.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "storage/trace_export.h"
#include "display/channel_texts.h"
#include "power_analysis/epa_harmonics.h"
#include "power_analysis/epa_item_texts.h"
#include "power_analysis/epa_measurements.h"
#include "power_analysis/epa_setup.h"
#include "core/clock_texts.h"

uint8_t gHarmonicExported[kEpaExportFlags] = {};
uint8_t gHarmonicsExportActive = 0;
uint32_t gHarmonicsCountdown = 0;
DataFileHandle gHarmonicsFile = nullptr;

namespace {

constexpr int kViewInputs = 6;
// A line under construction is written out in parts of about this size.
constexpr size_t kLinePart = 500;
constexpr uint32_t kSlowPassUs = 5000;
constexpr char kHeadingWord[] = "Harmonique";

// The text the tick has formatted and the main loop not yet taken (data
// lock); the text the main loop writes without the lock, and its file; what
// a close asked for during that write leaves for the write's settle.
std::string gWaitingText;
std::string gWritingText;
DataFileHandle gWritingFile = nullptr;
std::string gClosingText;
bool gCloseOwed = false;

void WritePart(const std::string& text) { gWaitingText += text; }

void WriteText(DataFileHandle file, std::string& text) {
    uint32_t written = 0;
    if (file != nullptr && !text.empty()) WriteFileBlock(file, text.data(), static_cast<uint32_t>(text.size()), &written);
    text.clear();
}

// Parts of a long line go out as soon as they pass 500 characters.
void FlushIfLong(std::string& line) {
    if (line.size() <= kLinePart) return;
    WritePart(line);
    line.clear();
}

// One cell of a number: no blank around it, the decimal point as the
// language writes it (a comma in every language but English).
std::string NumberCell(const char* text) {
    char localised[64];
    std::snprintf(localised, sizeof localised, "%s", text);
    LocaliseDecimalPoint(localised);
    std::string cell(localised);
    while (!cell.empty() && cell.back() == ' ') cell.pop_back();
    while (!cell.empty() && cell.front() == ' ') cell.erase(cell.begin());
    return cell;
}

std::string LabelOf(int input) {
    char label[32] = {};
    FormatChannelLabel(label, static_cast<uint8_t>(input));
    std::string text(label);
    for (char& c : text) {
        if (c == '\t' || c == '\r' || c == '\n' || c == '"') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void AppendHeadingCells(std::string& line, int input) {
    const std::string label = LabelOf(input);
    line += '\t';
    line += label;
    line += "fund";
    for (int rank = 2; rank <= kEpaHarmonicRanks; ++rank) {
        char cell[40];
        std::snprintf(cell, sizeof cell, "\t%sH%02d", label.c_str(), rank);
        line += cell;
        FlushIfLong(line);
    }
}

// U3 and I3 have no spectrum: their fundamental cell holds their rms and
// their level cells stay empty.
void AppendValueCells(std::string& line, int input) {
    char text[40];
    const bool analysed = input < kEpaHarmonicInputs;
    const float fundamental = analysed ? gEpaFundamental[input] : gEpaRms[input];
    FormatEpaPhaseValue(text, input, fundamental, 0);
    line += '\t';
    line += NumberCell(text);
    for (int rank = 2; rank <= kEpaHarmonicRanks; ++rank) {
        line += '\t';
        if (analysed) {
            std::snprintf(text, sizeof text, "%4.1f", gEpaHarmonics[input][rank - 1] / 10.0);
            line += NumberCell(text);
        }
        FlushIfLong(line);
    }
}

// A file may be replaced only when it is an earlier harmonics file; a text
// record or anything else keeps its name.
bool MayReplace(const char* path) {
    if (IsFileMissing(path)) return true;
    DataFileHandle file = nullptr;
    if (OpenDataFile(path, 1, &file) != 0) return false;
    char start[sizeof kHeadingWord] = {};
    uint32_t read = 0;
    ReadFileBlock(file, start, sizeof start, &read);
    CloseDataFile(&file);
    return read == sizeof start && std::memcmp(start, kHeadingWord, sizeof kHeadingWord - 1) == 0 &&
           start[sizeof kHeadingWord - 1] == '\t';
}

uint32_t LinePeriodPasses() {
    const uint32_t index = gSetup.SpeedIndex < kSamplingPeriodCount ? gSetup.SpeedIndex : kSamplingPeriodCount - 1;
    const uint32_t passes = static_cast<uint32_t>(gSamplingPeriods[index]) / kSlowPassUs;
    return passes;
}

void WriteValueLine() {
    ClockTime now{};
    GetClockTime(&now);
    char timeText[kClockTimeTextSize] = {};
    char dateText[kClockDateTextSize] = {};
    FormatTimeAndDate(now, timeText, dateText, kDateStyleMonthDigits);
    std::string line = std::string(dateText) + " " + timeText;
    WritePart(line);
    line.clear();
    for (int n = 0; n < kViewInputs; ++n) {
        if (gHarmonicExported[n] == 1) AppendValueCells(line, n);
    }
    line += "\r\n";
    WritePart(line);
}

}  // namespace

bool BuildHarmonicsFilePath(const char* recordPath, char* path, int size) {
    const char* name = std::strrchr(recordPath, '\\');
    const char* slash = std::strrchr(recordPath, '/');
    if (name == nullptr || (slash != nullptr && slash > name)) name = slash;
    name = name == nullptr ? recordPath : name + 1;
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) return false;
    const int stem = static_cast<int>(dot - recordPath) + 1;
    if (std::snprintf(path, size, "%.*stxt", stem, recordPath) >= size) return false;
    return std::strcmp(path, recordPath) != 0;
}

void SelectExportedHarmonicInputs() {
    std::memset(gHarmonicExported, 0, sizeof gHarmonicExported);
    SelectHarmonicShownInputs();
    for (int n = 0; n < kViewInputs; ++n) gHarmonicExported[n] = gEpaHarmonicShown[n];
}

void OpenHarmonicsTextFile() {
    if (gSetup.HarmonicExportOn != 1) return;
    char path[kCurrentFilePathSize];
    if (!BuildHarmonicsFilePath(gCurrentFilePath, path, sizeof path)) return;
    if (!MayReplace(path)) return;
    gHarmonicsCountdown = 0;
    DeleteDataFile(path);
    if (CreateDataFile(path, 0, &gHarmonicsFile) != 0) {
        gHarmonicsFile = nullptr;
        return;
    }
    SelectExportedHarmonicInputs();
    std::string line = kHeadingWord;
    for (int n = 0; n < kViewInputs; ++n) {
        if (gHarmonicExported[n] == 1) AppendHeadingCells(line, n);
    }
    line += "\r\n";
    WritePart(line);
    gHarmonicsExportActive = 1;
    WriteHarmonicsTextLine();
}

void WriteHarmonicsTextLine() {
    if (gHarmonicsExportActive != 1) return;
    if (gHarmonicsCountdown != 0) {
        --gHarmonicsCountdown;
        return;
    }
    // The line of this pass is one of its period's passes.
    const uint32_t passes = LinePeriodPasses();
    gHarmonicsCountdown = passes > 0 ? passes - 1 : 0;
    WriteValueLine();
}

void CloseHarmonicsTextFile() {
    gHarmonicsExportActive = 0;
    if (gWritingFile != nullptr && gWritingFile == gHarmonicsFile) {
        // The main loop writes to it without the lock: the write's settle
        // writes the rest and closes it.
        gClosingText.swap(gWaitingText);
        gWaitingText.clear();
        gHarmonicsFile = nullptr;
        gCloseOwed = true;
        return;
    }
    WriteText(gHarmonicsFile, gWaitingText);
    if (gHarmonicsFile != nullptr) CloseDataFile(&gHarmonicsFile);
}

bool TakeHarmonicsText() {
    if (gWaitingText.empty() || gHarmonicsFile == nullptr) return false;
    gWritingText.swap(gWaitingText);
    gWaitingText.clear();
    gWritingFile = gHarmonicsFile;
    return true;
}

void WriteHarmonicsText() { WriteText(gWritingFile, gWritingText); }

void SettleHarmonicsText() {
    DataFileHandle file = gWritingFile;
    gWritingFile = nullptr;
    if (!gCloseOwed) return;
    gCloseOwed = false;
    WriteText(file, gClosingText);
    CloseDataFile(&file);
}

void WriteWaitingHarmonicsText() {
    if (!TakeHarmonicsText()) return;
    WriteHarmonicsText();
    SettleHarmonicsText();
}
