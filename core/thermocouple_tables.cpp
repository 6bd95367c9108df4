#include "core/thermocouple_tables.h"

#include <iterator>

// The points are closer where the characteristic bends, so that linear
// interpolation between them stays within a fraction of a degree.

// Type J: EMF in 0.05 µV counts at 27 temperatures from -210 °C to 1200 °C.
static const ThermocouplePoint kTypeJPoints[] = {
    {-210, -161912}, {-197, -156473}, {-182, -149108}, {-165, -139487}, {-148, -128654}, {-130, -116012},
    {-110, -100724}, {-85, -80029}, {-60, -57849}, {-30, -29627}, {0, 0}, {20, 20379},
    {50, 51696}, {100, 105354}, {190, 204433}, {280, 304344}, {370, 403836}, {460, 503222},
    {550, 604206}, {630, 697334}, {690, 770193}, {780, 884137}, {870, 999784}, {930, 1074586},
    {1020, 1182434}, {1110, 1287113}, {1200, 1390725},
};
static_assert(std::size(kTypeJPoints) == 27);

// Type K: EMF in 0.05 µV counts at 33 temperatures from -250 °C to 1370 °C.
static const ThermocouplePoint kTypeKPoints[] = {
    {-250, -128074}, {-242, -127153}, {-233, -125777}, {-222, -123617}, {-210, -120692}, {-197, -116895},
    {-181, -111378}, {-164, -104561}, {-145, -95849}, {-125, -85516}, {-102, -72280}, {-80, -58395},
    {-55, -41339}, {-25, -19351}, {0, 0}, {20, 15963}, {80, 65313}, {140, 114670},
    {230, 186813}, {320, 260774}, {410, 336358}, {500, 412804}, {590, 489523}, {680, 565762},
    {770, 640845}, {860, 714362}, {950, 786192}, {1040, 856348}, {1110, 909722}, {1190, 969246},
    {1260, 1019794}, {1320, 1061866}, {1370, 1096136},
};
static_assert(std::size(kTypeKPoints) == 33);

// Type T: EMF in 0.05 µV counts at 22 temperatures from -200 °C to 400 °C.
static const ThermocouplePoint kTypeTPoints[] = {
    {-200, -112018}, {-190, -108767}, {-175, -103340}, {-160, -97306}, {-145, -90703}, {-125, -81025},
    {-105, -70375}, {-85, -58789}, {-65, -46305}, {-40, -29495}, {-20, -15134}, {0, 0},
    {20, 15789}, {50, 40704}, {80, 67136}, {115, 99740}, {150, 134047}, {190, 175149},
    {240, 229116}, {280, 274135}, {340, 344337}, {400, 417384},
};
static_assert(std::size(kTypeTPoints) == 22);

// Type S: EMF in 0.05 µV counts at 32 temperatures from -50 °C to 1767 °C.
static const ThermocouplePoint kTypeSPoints[] = {
    {-50, -4714}, {-35, -3453}, {-20, -2056}, {-10, -1054}, {0, 0}, {15, 1675},
    {30, 3453}, {50, 5973}, {75, 9335}, {105, 13644}, {140, 18990}, {180, 25451},
    {220, 32218}, {270, 41021}, {330, 51982}, {400, 65195}, {480, 80727}, {560, 96645},
    {640, 112955}, {720, 129715}, {800, 146897}, {880, 164500}, {965, 183664}, {1050, 203305},
    {1140, 224572}, {1230, 246167}, {1320, 267950}, {1410, 289783}, {1500, 311530}, {1590, 333052},
    {1680, 354211}, {1767, 373750},
};
static_assert(std::size(kTypeSPoints) == 32);

// Type B: EMF in 0.05 µV counts at 47 temperatures from 0 °C to 1820 °C.
// The points below 200 °C serve the cold junction at module temperatures,
// where the EMF stays within 3 µV of zero: it dips to -2.6 µV near 21 °C
// and is back at zero at 42 °C, so the first segment skips the dip to keep
// the EMF column increasing.
static const ThermocouplePoint kTypeBPoints[] = {
    {0, 0}, {43, 4}, {52, 59}, {62, 142}, {72, 248}, {84, 405},
    {98, 629}, {113, 917}, {130, 1304}, {150, 1841}, {172, 2533}, {200, 3564},
    {220, 4404}, {240, 5329}, {265, 6605}, {290, 8012}, {315, 9548}, {340, 11213},
    {370, 13380}, {400, 15727}, {430, 18253}, {460, 20956}, {490, 23832}, {520, 26880},
    {550, 30096}, {585, 34058}, {620, 38241}, {660, 43287}, {700, 48610}, {740, 54202},
    {780, 60057}, {820, 66168}, {870, 74156}, {920, 82520}, {970, 91248}, {1020, 100325},
    {1070, 109736}, {1130, 121452}, {1190, 133601}, {1250, 146152}, {1310, 159069}, {1380, 174545},
    {1460, 192676}, {1550, 213480}, {1640, 234504}, {1730, 255513}, {1820, 276270},
};
static_assert(std::size(kTypeBPoints) == 47);

// Type E: EMF in 0.05 µV counts at 33 temperatures from -250 °C to 1000 °C.
static const ThermocouplePoint kTypeEPoints[] = {
    {-250, -194416}, {-244, -193106}, {-237, -191277}, {-228, -188436}, {-218, -184688}, {-207, -179881},
    {-195, -173916}, {-181, -166060}, {-166, -156657}, {-150, -145579}, {-132, -131911}, {-113, -116199},
    {-92, -97401}, {-70, -76216}, {-46, -51509}, {-20, -23027}, {0, 0}, {20, 23831},
    {50, 60936}, {82, 102302}, {112, 142658}, {145, 188633}, {189, 252151}, {238, 325311},
    {290, 405110}, {370, 530971}, {460, 675337}, {550, 820891}, {640, 966118}, {730, 1109950},
    {820, 1251757}, {910, 1390986}, {1000, 1527151},
};
static_assert(std::size(kTypeEPoints) == 33);

// Type N: EMF in 0.05 µV counts at 37 temperatures from -250 °C to 1300 °C.
static const ThermocouplePoint kTypeNPoints[] = {
    {-250, -86266}, {-245, -85939}, {-238, -85361}, {-230, -84531}, {-221, -83378}, {-211, -81829},
    {-200, -79807}, {-188, -77233}, {-175, -74029}, {-161, -70116}, {-146, -65422}, {-130, -59879},
    {-112, -53029}, {-92, -44731}, {-70, -34876}, {-45, -22922}, {-20, -10359}, {0, 0},
    {20, 10497}, {50, 26789}, {83, 45505}, {118, 66260}, {155, 89165}, {195, 114947},
    {238, 143710}, {290, 179736}, {380, 244656}, {470, 312020}, {560, 381099}, {650, 451272},
    {740, 521964}, {830, 592663}, {920, 662982}, {1010, 732668}, {1100, 801529}, {1190, 869281},
    {1300, 950034},
};
static_assert(std::size(kTypeNPoints) == 37);

// Type C: EMF in 0.05 µV counts at 38 temperatures from -20 °C to 2320 °C.
// The reference function starts at 0 °C; its continuation gives the point
// of -20 °C, so that a module below freezing is not taken at 0 °C.
static const ThermocouplePoint kTypeCPoints[] = {
    {-20, -5255}, {0, 0}, {20, 5440}, {50, 13960}, {80, 22880}, {120, 35300},
    {150, 45000}, {200, 61780}, {250, 79240}, {300, 97260}, {350, 115760}, {400, 134620},
    {490, 169220}, {580, 204300}, {670, 239480}, {760, 274460}, {850, 309000}, {940, 342940},
    {1030, 376100}, {1110, 404880}, {1190, 432940}, {1270, 460240}, {1350, 486780}, {1420, 509360},
    {1490, 531360}, {1560, 552740}, {1630, 573560}, {1700, 593760}, {1770, 613360}, {1840, 632340},
    {1910, 650660}, {1980, 668300}, {2040, 682840}, {2100, 696780}, {2150, 707940}, {2200, 718640},
    {2260, 730780}, {2320, 742140},
};
static_assert(std::size(kTypeCPoints) == 38);

// Type L: EMF in 0.05 µV counts at 37 temperatures from -200 °C to 850 °C.
static const ThermocouplePoint kTypeLPoints[] = {
    {-200, -163000}, {-180, -151200}, {-160, -138600}, {-140, -125200}, {-120, -110600}, {-100, -95000},
    {-80, -77800}, {-60, -59600}, {-40, -40600}, {-20, -20400}, {0, 0}, {20, 21000},
    {40, 42200}, {60, 63800}, {80, 85400}, {100, 107400}, {120, 129400}, {140, 151800},
    {160, 174200}, {180, 196600}, {200, 219000}, {220, 241400}, {240, 263800}, {260, 286200},
    {280, 308800}, {300, 331200}, {350, 387200}, {400, 443200}, {450, 500000}, {500, 557000},
    {550, 615000}, {600, 673400}, {650, 732800}, {700, 794400}, {750, 858400}, {800, 924400},
    {850, 992600},
};
static_assert(std::size(kTypeLPoints) == 37);

// Type R: EMF in 0.05 µV counts at 39 temperatures from -50 °C to 1768 °C
// (the end of the type's range: extrapolating the segment below 1581 °C
// reads 7 °C low at 1768 °C).
static const ThermocouplePoint kTypeRPoints[] = {
    {-50, -4520}, {-38, -3600}, {-26, -2560}, {-11, -1120}, {4, 420}, {19, 2100},
    {34, 3900}, {54, 6460}, {74, 9180}, {94, 12060}, {121, 16160}, {151, 20980},
    {183, 26400}, {213, 31680}, {248, 38100}, {288, 45680}, {333, 54520}, {381, 64240},
    {430, 74420}, {484, 85960}, {546, 99540}, {608, 113480}, {670, 127800}, {732, 142480},
    {794, 157520}, {856, 172940}, {918, 188720}, {980, 204840}, {1042, 221300}, {1119, 242180},
    {1196, 263440}, {1273, 284980}, {1350, 306680}, {1427, 328440}, {1504, 350140}, {1581, 371700},
    {1658, 392994}, {1735, 413695}, {1768, 422030},
};
static_assert(std::size(kTypeRPoints) == 39);

const ThermocoupleTable kThermocoupleTables[kThermocoupleTypes] = {
    {kTypeJPoints, static_cast<int>(std::size(kTypeJPoints))},
    {kTypeKPoints, static_cast<int>(std::size(kTypeKPoints))},
    {kTypeTPoints, static_cast<int>(std::size(kTypeTPoints))},
    {kTypeSPoints, static_cast<int>(std::size(kTypeSPoints))},
    {kTypeBPoints, static_cast<int>(std::size(kTypeBPoints))},
    {kTypeEPoints, static_cast<int>(std::size(kTypeEPoints))},
    {kTypeNPoints, static_cast<int>(std::size(kTypeNPoints))},
    {kTypeCPoints, static_cast<int>(std::size(kTypeCPoints))},
    {kTypeLPoints, static_cast<int>(std::size(kTypeLPoints))},
    {kTypeRPoints, static_cast<int>(std::size(kTypeRPoints))},
};

// Cold-junction EMF in 0.05 µV counts from -20 °C to 70 °C: the reference
// functions (ITS-90; ASTM E988 for C, DIN 43710 for L), continued below
// 0 °C for B and C.
static const ThermocouplePoint kColdJunctionJ[] = {
    {-20, -19895}, {-10, -10014}, {0, 0}, {10, 10136}, {20, 20383},
    {30, 30733}, {40, 41177}, {50, 51706}, {60, 62313}, {70, 72991},
};
static const ThermocouplePoint kColdJunctionK[] = {
    {-20, -15551}, {-10, -7837}, {0, 0}, {10, 7937}, {20, 15962},
    {30, 24065}, {40, 32236}, {50, 40462}, {60, 48729}, {70, 57025},
};
static const ThermocouplePoint kColdJunctionT[] = {
    {-20, -15137}, {-10, -7661}, {0, 0}, {10, 7820}, {20, 15792},
    {30, 23929}, {40, 32236}, {50, 40714}, {60, 49363}, {70, 58178},
};
static const ThermocouplePoint kColdJunctionS[] = {
    {-20, -2057}, {-10, -1055}, {0, 0}, {10, 1105}, {20, 2258},
    {30, 3457}, {40, 4697}, {50, 5979}, {60, 7298}, {70, 8653},
};
// Minimum of -2.6 µV near 21 °C, back at zero at 42 °C.
static const ThermocouplePoint kColdJunctionB[] = {
    {-20, 146}, {-10, 61}, {0, 0}, {10, -38}, {20, -52},
    {30, -42}, {40, -10}, {50, 46}, {60, 124}, {70, 225},
};
static const ThermocouplePoint kColdJunctionE[] = {
    {-20, -23032}, {-10, -11631}, {0, 0}, {10, 11824}, {20, 23830},
    {30, 36020}, {40, 48395}, {50, 60952}, {60, 73690}, {70, 86606},
};
static const ThermocouplePoint kColdJunctionN[] = {
    {-20, -10361}, {-10, -5208}, {0, 0}, {10, 5218}, {20, 10504},
    {30, 15860}, {40, 21291}, {50, 26797}, {60, 32379}, {70, 38039},
};
static const ThermocouplePoint kColdJunctionC[] = {
    {-20, -5255}, {-10, -2653}, {0, 0}, {10, 2702}, {20, 5451},
    {30, 8248}, {40, 11089}, {50, 13975}, {60, 16903}, {70, 19873},
};
static const ThermocouplePoint kColdJunctionL[] = {
    {-20, -20400}, {-10, -10200}, {0, 0}, {10, 10400}, {20, 21000},
    {30, 31600}, {40, 42200}, {50, 53000}, {60, 63800}, {70, 74600},
};
static const ThermocouplePoint kColdJunctionR[] = {
    {-20, -2001}, {-10, -1030}, {0, 0}, {10, 1085}, {20, 2223},
    {30, 3412}, {40, 4648}, {50, 5930}, {60, 7255}, {70, 8621},
};

const ThermocoupleTable kColdJunctionTables[kThermocoupleTypes] = {
    {kColdJunctionJ, static_cast<int>(std::size(kColdJunctionJ))},
    {kColdJunctionK, static_cast<int>(std::size(kColdJunctionK))},
    {kColdJunctionT, static_cast<int>(std::size(kColdJunctionT))},
    {kColdJunctionS, static_cast<int>(std::size(kColdJunctionS))},
    {kColdJunctionB, static_cast<int>(std::size(kColdJunctionB))},
    {kColdJunctionE, static_cast<int>(std::size(kColdJunctionE))},
    {kColdJunctionN, static_cast<int>(std::size(kColdJunctionN))},
    {kColdJunctionC, static_cast<int>(std::size(kColdJunctionC))},
    {kColdJunctionL, static_cast<int>(std::size(kColdJunctionL))},
    {kColdJunctionR, static_cast<int>(std::size(kColdJunctionR))},
};
