#include "acquisition/resistance_tables.h"

#include <iterator>

// PT100 resistance in ohms against °C, from 10 Ω to 500 Ω, mostly every 30 °C;
// the last point holds 850 °C up to the top of the input.
static const LinearPoint kPt100Points[] = {
    {10, -219.415}, {18.52, -200}, {31.34, -170}, {43.88, -140}, {56.19, -110}, {68.33, -80},
    {80.31, -50}, {92.16, -20}, {100, 0}, {107.79, 20}, {115.54, 40}, {127.08, 70},
    {138.51, 100}, {149.83, 130}, {161.05, 160}, {172.17, 190}, {183.19, 220}, {194.1, 250},
    {204.9, 280}, {215.61, 310}, {226.21, 340}, {236.7, 370}, {247.09, 400}, {257.38, 430},
    {267.56, 460}, {277.64, 490}, {287.62, 520}, {297.49, 550}, {307.25, 580}, {316.92, 610},
    {326.48, 640}, {335.93, 670}, {345.28, 700}, {354.53, 730}, {363.67, 760}, {372.71, 790},
    {381.65, 820}, {390.48, 850}, {500, 850},
};
static_assert(std::size(kPt100Points) == 39);

// Nominal ohms measured on the high range against the true ohms, from the
// range's adjustment against reference resistors.
static const LinearPoint kHighRangeCorrectionPoints[] = {
    {0, 0}, {17, 20}, {499, 500}, {1000, 1000}, {2000, 2000},
    {3004, 3000}, {4004, 4000}, {5000, 5000}, {6006, 6000}, {7008, 7000},
    {7509, 7500}, {8008, 8000}, {9006, 9000}, {10000, 10000}, {100000, 100000},
};
static_assert(std::size(kHighRangeCorrectionPoints) == 15);

const LinearTable Pt100Table = {kPt100Points, static_cast<int>(std::size(kPt100Points))};
const LinearTable HighRangeCorrectionTable = {kHighRangeCorrectionPoints,
                                              static_cast<int>(std::size(kHighRangeCorrectionPoints))};
