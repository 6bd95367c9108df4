/*
 * Builds the short text that names a measured item, from its packed descriptor in gEpaItems and
 * the network type in gSetup. The item's kind picks one helper, which appends its parts to an
 * initially empty work buffer. The entry point then drops a trailing blank, adds a statistic
 * suffix where one applies, cuts the text to the label size and copies it both to the caller and
 * into gEpaItemLabels.
 */
#include "power_analysis/epa_item_labels.h"

#include <cstdio>
#include <cstring>

#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "core/string_utils.h"
#include "core/text_lookup.h"
#include "power_analysis/epa_items.h"
#include "texts/text_tables.h"

namespace {

constexpr int kLabelLength = kEpaItemLabelSize - 1;
constexpr int kWorkSize = 40;
// Read at offset 3 * quantity: 1 gives "dc ", 5 gives " DF" with its blank in front, 6 gives
// "fun". The order must follow the quantity numbering.
constexpr char kQuantityCodes[] = "rmsdc Pk CF THD DFfun";   // three characters per quantity
constexpr char kPowerCodes[] = "P Q S Qc";                   // two characters per quantity
constexpr const char* kStatisticSuffixes[] = {"", ".min", ".max", ".ave"};

char PhaseLetter(uint8_t phase) {
    // Index 2 reads 3 in the multi-phase networks but T in single-phase; the mask keeps the index
    // within the four letters.
    const char* letters = gSetup.NetworkType != 0 ? "123T" : "12Tm";
    return letters[phase & 0x3];
}

void Append(char* work, const char* text) {
    const size_t length = strlen(work);
    snprintf(work + length, kWorkSize - length, "%s", text);
}

void AppendChars(char* work, const char* text, size_t count) {
    const size_t length = strlen(work);
    snprintf(work + length, kWorkSize - length, "%.*s", static_cast<int>(count), text);
}

// Quantities beyond the code strings (an item not yet validated) add nothing.
void VoltageOrCurrentLabel(char* work, uint32_t item) {
    AppendChar(work, EpaItemKind(item) == kEpaItemVoltage ? 'U' : 'I');
    AppendChar(work, PhaseLetter(EpaItemPhase(item)));
    const uint8_t quantity = EpaItemQuantity(item);
    if (gSetup.NetworkType != 0 && quantity <= kEpaQuantityFundamental) AppendChars(work, kQuantityCodes + 3 * quantity, 3);
}

void PowerLabel(char* work, int index, uint32_t item) {
    const uint8_t quantity = EpaItemQuantity(item);
    if (quantity > kEpaPowerQc) return;
    // Network type 1 shows no phase letter. Table position tells the entries apart instead:
    // quantity 0 reads "P" at index 0 and "CP" at index 3.
    if (gSetup.NetworkType == 1) {
        if (index >= 3) AppendChar(work, 'C');
        AppendChar(work, kPowerCodes[2 * quantity]);
        return;
    }
    AppendChars(work, kPowerCodes + 2 * quantity, 2);
    AppendChar(work, PhaseLetter(EpaItemPhase(item)));
}

void HarmonicLabel(char* work, uint32_t item) {
    const uint8_t source = EpaItemSource(item);
    const size_t length = strlen(work);
    // Even sources are voltages, odd ones currents, two to a phase: source 3 with rank 20 gives
    // "I2.Harm.20".
    snprintf(work + length, kWorkSize - length, "%c%d.Harm.%d", (source & 1) ? 'I' : 'U', source / 2 + 1,
             EpaItemRank(item));
}

void ChannelLabel(char* work, uint32_t item) {
    char name[kWorkSize] = "";
    FormatChannelShortName(name, EpaItemChannel(item));
    const size_t length = strlen(work);
    snprintf(work + length, kWorkSize - length, "%s %s", Tr(kTxtVoie), name);
}

void KindLabel(char* work, int index, uint32_t item) {
    switch (EpaItemKind(item)) {
    case kEpaItemVoltage:
    case kEpaItemCurrent: VoltageOrCurrentLabel(work, item); return;
    case kEpaItemPower: PowerLabel(work, index, item); return;
    case kEpaItemEnergy: Append(work, "E "); AppendChar(work, PhaseLetter(EpaItemPhase(item))); return;
    case kEpaItemPowerFactor: Append(work, "P.F"); AppendChar(work, PhaseLetter(EpaItemPhase(item))); return;
    case kEpaItemFrequency: Append(work, "Freq"); return;
    case kEpaItemHarmonic: HarmonicLabel(work, item); return;
    case kEpaItemChannel: ChannelLabel(work, item); return;
    case kEpaItemLogic: Append(work, Tr(kTxtVLog)); return;
    default: return;   // kinds the validation never leaves
    }
}

}  // namespace

void FormatEpaItemLabel(char* text, int item, int statisticFlag) {
    text[0] = '\0';
    if (!IsEpaItemIndex(item)) return;
    const uint32_t descriptor = gEpaItems[item];
    char work[kWorkSize] = "";
    KindLabel(work, item, descriptor);
    const size_t length = strlen(work);
    // Padded codes end in a blank ("U1dc "), which must go before a suffix is joined on. An empty
    // label has no last character to test.
    if (length > 0 && work[length - 1] == ' ') work[length - 1] = '\0';
    const uint8_t kind = EpaItemKind(descriptor);
    const uint8_t statistic = EpaItemStatistic(descriptor);
    if (statistic >= 1 && statistic <= 3 && gSetup.NetworkType == 0 && statisticFlag != 0 && kind != kEpaItemChannel &&
        kind != kEpaItemLogic) {
        Append(work, kStatisticSuffixes[statistic]);
    }
    // The cut comes after the suffix, so an overlong label loses its end; the copies below rely on
    // this terminator.
    work[kLabelLength] = '\0';
    memcpy(gEpaItemLabels[item], work, kEpaItemLabelSize);
    memcpy(text, work, kEpaItemLabelSize);
}
