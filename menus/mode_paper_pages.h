// The drawn pages that choose the acquisition mode (menu screen 19) and set
// up the paper chart, the mode banner and the drawn status clock. No input
// reaches the pages; the banner is reached from live code and only lays out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/text_lookup.h"
#include "runtime/pending_message.h"

// The instrument has no paper printer: the mode page then offers the
// memory modes only.
extern uint8_t gPaperPrinterFitted;
// Start-up options: power analysis offered, FFT analysis not.
extern uint8_t gPowerAnalysisOffered;
extern uint8_t gFftAnalysisOffered;

void ShowModeMenu();
// The caption of the current mode; null in power analysis.
const PendingMessage* SetModeCaptionMessage();
// The banner text of the current mode.
TextEntry ModeBannerText();
void DrawModeBanner();
void ClearStatusColumns();
// On the drawn trace screen (menu screen 11): redraws the clock when its
// seconds changed since the last call.
void UpdateStatusClock();

// The speed editor's split of a chart speed index.
struct ChartSpeedSplit {
    uint8_t unit;     // 0 mm/min, 1 mm/s
    uint8_t value;
    uint8_t count;    // entries of the value list
};
ChartSpeedSplit SplitChartSpeedIndex(uint32_t index);
// The menus' text of sampling period index n (0..39): the duration, and
// from index 34 (one minute) its minutes, "1 min" .. "30 min".
void FormatMenuPeriodText(char* buffer, size_t size, int n);
// "Impulsion" "/mm": the edited tenths kept within 160..50000, then the
// pulses per millimetre updated.
void OnPulsesPerMmEdited();
void OnChartClockSourceChanged();
void BuildPaperPage();
// The XY and F(t) items: refused while running, else the display kind and
// the memory view's XY flag follow.
void SelectXyItem();
void SelectFtItem();
// The memory page's XY/F(t) choice after its toggle: toggled back when
// refused; in memory mode the display kind is XY exactly with the flag.
void OnMemoryXyChoice();
// "Réticule" 0 "Sans" .. 3 "DIV" and "Fin"/"Large".
void SetGridPattern(uint8_t pattern);
void SetGridLineWidth(uint8_t width);
// The paper line: "Mode", the chart kind, "Vitesse papier" and the speed.
void FormatPaperLine(char* buffer, size_t size);
// The configuration column: reset, save and load of the setup.
void BuildConfigurationColumn(int column);
// The toolbar's configuration and paper pages: the column alone on the
// drawn screen.
void ShowConfigurationPage();
void ShowPaperMenu();
