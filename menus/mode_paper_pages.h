// The drawn pages that choose the acquisition mode (menu screen 19) and set
// up the paper chart, the mode banner and the drawn status clock. No input
// reaches the pages; the banner is reached from live code and only lays out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/pending_message.h"
#include "core/text_lookup.h"
#include "menus/menu_model.h"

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
// "Réticule" 0 "Sans" .. 3 "DIV" and "Fin"/"Large"; the layout page's
// reticle column is rebuilt after either.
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

// The BMP name line: the chosen file with ".bmp" after as much of its folder
// as fits the width (25 or 30 characters), a cut folder followed by "/../";
// " ? " without a name.
constexpr size_t kBmpNameNarrowWidth = 25;
constexpr size_t kBmpNameWideWidth = 30;
constexpr const char* kFolderCutMark = "/../";
constexpr size_t kFolderCutMarkLength = 4;
void FormatBmpNameLine(char* buffer, size_t size, size_t width);
// "Tracer un fichier bmp" marks its setup byte.
void OnPlotBmpItem();
// "Ecrire": the mark text on the paper unless a printout is pending.
void WriteMarkTextOnPaper();
// "Modification" "Diagrammes": the diagram editor on the F(t) view with the
// stored view off, then the status area redrawn.
void OpenDiagramEditorFromPaper();
extern const MenuItem kPlotBmpItem;
extern const MenuItem kBmpNameLineItem;
extern const MenuItem kWriteMarkItem;
extern const MenuItem kPaperDiagramsItem;
// "Sauver" "sur disque": refused while running or without a medium; else
// the keyboard on a 16-character configuration name, whose "Valider" runs
// SaveConfigurationFromMenu.
constexpr uint8_t kConfigNameLength = 16;
void SaveConfigurationToDisk();
// The typed name in the active folder with ".cnf": an existing file is
// asked about first (its "Valider" replaces it), else saved, "Sauvegarde"
// posted and the medium's free space shown.
void SaveConfigurationFromMenu();
// "Récupérer" "sur disque": the file manager on the configuration files.
void LoadConfigurationFromDisk();
