#include "acquisition/sensor_linearisation.h"

// Placeholders until the linearisation is built: no probe is linearised, so
// lead measurements have nothing to correct.
void UpdateLeadResistance(int, uint16_t) {}
void ResetLeadResistance(int) {}
