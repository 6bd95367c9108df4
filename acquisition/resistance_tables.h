// Resistance tables: the PT100 characteristic and the correction of the
// high resistance range.
#pragma once

struct LinearPoint {
    float x;
    float y;
};

// Points strictly increasing in x.
struct LinearTable {
    const LinearPoint* points;
    int count;
};

// Ohms to °C.
extern const LinearTable Pt100Table;
// Nominal ohms to corrected ohms on the high range.
extern const LinearTable HighRangeCorrectionTable;
