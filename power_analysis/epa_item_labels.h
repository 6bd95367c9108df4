// Labels of the power-analysis items ("U1rms", "P 1", "U1.Harm.20", ...).
#pragma once

// Builds the label of entry `item` of gEpaItems into text (at least
// kEpaItemLabelSize bytes) and into gEpaItemLabels: at most 13 characters;
// in single-phase, with statisticFlag non-zero, the item's statistic is
// appended as ".min", ".max" or ".ave". An index outside the table gives an
// empty text.
void FormatEpaItemLabel(char* text, int item, int statisticFlag);
