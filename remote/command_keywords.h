// Indexes of the remote keyword vocabulary, for the tables that spell command
// paths with them. One list gives both the indexes and the spellings, so the
// two cannot drift apart.
#pragma once
#include <cstdint>

#include "remote/command_table.h"

// X(identifier, spelling) for keywords 2 to 173, in table order; capitals must
// be typed, trailing lower-case letters may be left off.
#define QES_REMOTE_KEYWORDS(X) \
  X(MODE, "MODE") X(FUNCtion, "FUNCtion") X(ONOFf, "ONOFf") X(PAGe, "PAGe") \
  X(KEYBlock, "KEYBlock") X(CHannel, "CHannel") X(RDC, "RDC") X(NAMe, "NAMe") X(TYPe, "TYPe") \
  X(VOLtage, "VOLtage") X(SHUNT, "SHUNT") X(FREQ, "FREQ") X(PT100, "PT100") X(THErmo, "THErmo") \
  X(GAUge, "GAUge") X(COUnter, "COUnter") X(UNIT, "UNIT") X(PT1000, "PT1000") \
  X(RESistance, "RESistance") X(MODULE, "MODULE") X(REPMODULE, "REPMODULE") X(RANGE, "RANGE") \
  X(FILter, "FILter") X(THREshold, "THREshold") X(FUNCMATH, "FUNCMATH") X(COEFf, "COEFf") \
  X(UNITFunction, "UNITFunction") X(MesCOEFDT, "Mes_COEF_DT") X(FUNCXY, "FUNCXY") \
  X(ALArm, "ALArm") X(DEF, "DEF") X(DATe, "DATe") X(HOUrs, "HOUrs") X(RECAll, "RECAll") \
  X(STORe, "STORe") X(SENDSETup, "SENDSETup") X(TRIG, "TRIG") X(LOG, "LOG") X(COm, "COm") \
  X(DELta, "DELta") X(REset, "REset") X(ADD, "ADD") X(DIRECTPLOT, "DIRECTPLOT") X(SPEed, "SPEed") \
  X(EXT, "EXT") X(BASESPeed, "BASESPeed") X(NONe, "NONe") X(TEXTSpeed, "TEXTSpeed") \
  X(GRID, "GRID") X(LENGth, "LENGth") X(COLOR, "COLOR") X(LOGCOLOR, "LOGCOLOR") X(START, "START") \
  X(STOP, "STOP") X(MANual, "MANual") X(WAIt, "WAIt") X(AUTO, "AUTO") X(DEFLOG, "DEFLOG") \
  X(SCREen, "SCREen") X(XY, "XY") X(FT, "FT") X(TEXTe, "TEXTe") X(TIMEBase, "TIMEBase") \
  X(RUN, "RUN") X(TYpe, "TYpe") X(GRATicule, "GRATicule") X(CHART, "CHART") X(TITle, "TITle") \
  X(BOUndary, "BOUndary") X(RDCBINary, "RDCBINary") X(REARm, "REARm") X(SETup, "SETup") \
  X(SAVE, "SAVE") X(MEM, "MEM") X(CONT, "CONT") X(MEMSpeed, "MEMSpeed") X(MEMBloc, "MEMBloc") \
  X(POSTrig, "POSTrig") X(RECord, "RECord") X(CAPtion, "CAPtion") X(WRIte, "WRIte") \
  X(FILE, "FILE") X(OUTBloc, "OUTBloc") X(OUTREC, "OUTREC") X(PLOTRec, "PLOTRec") \
  X(READSETup, "READSETup") X(READPAcq, "READPAcq") X(READCUrren, "READCUrren") \
  X(READCyclique, "READCyclique") X(VALid, "VALid") X(DEFPAcq, "DEFPAcq") X(PRETrig, "PRETrig") \
  X(ADJust, "ADJust") X(GAIn, "GAIn") X(SENsor, "SENsor") X(STAtus, "STAtus") X(PWM, "PWM") \
  X(ERRor, "ERRor") X(SRQENABLE, "SRQ_ENABLE") X(SRQTYPE, "SRQ_TYPE") X(SERIal, "SERIal") \
  X(OFFAUto, "OFFAUto") X(OUTSample, "OUTSample") X(OUTMem, "OUTMem") X(READMem, "READMem") \
  X(RDUnit, "RDUnit") X(MATH, "MATH") X(MATHDEF, "MATHDEF") X(StarRST, "*RST") X(StarIDN, "*IDN") \
  X(StarIDNQ, "*IDN?") X(StarOPT, "*OPT") X(StarOPTQ, "*OPT?") X(StarLOC, "*LOC") \
  X(StarREM, "*REM") X(StarSTB, "*STB") X(StarSTBQ, "*STB?") X(StarSRE, "*SRE") \
  X(StarSREQ, "*SRE?") X(StarESR, "*ESR") X(StarESRQ, "*ESR?") X(StarESE, "*ESE") \
  X(StarCLS, "*CLS") X(StarESEQ, "*ESE?") X(StarPRE, "*PRE") X(StarPREQ, "*PRE?") \
  X(StarIST, "*IST") X(StarISTQ, "*IST?") X(StarTST, "*TST") X(StarTSTQ, "*TST?") \
  X(StarWAI, "*WAI") X(StarOPC, "*OPC") X(StarOPCQ, "*OPC?") X(StarTRG, "*TRG") \
  X(UPGrade, "UPGrade") X(ERSTAtus, "ERSTAtus") X(HARDcopy, "HARDcopy") X(TXTMarq, "TXTMarq") \
  X(MARQ, "MARQ") X(BANC, "BANC") X(FREEZe, "FREEZe") X(POSLOG, "POSLOG") X(NOMLOG, "NOMLOG") \
  X(ENRP, "ENRP") X(ENRM, "ENRM") X(BLOCclav, "BLOCclav") X(NAMEFILE, "NAMEFILE") X(PARM, "PARM") \
  X(PCOU, "PCOU") X(PTEX, "PTEX") X(PLAR, "PLAR") X(PTOR, "PTOR") X(TX, "TX") X(CO, "CO") \
  X(WS, "WS") X(AR, "AR") X(EPAI, "EPAI") X(INITCOUNT, "INITCOUNT") X(CALDEC, "CALDEC") \
  X(PAPMode, "PAPMode") X(ONOff, "ONOff") X(LINe, "LINe") X(LOGEXT, "LOGEXT") X(TypGra, "TypGra") \
  X(PRINTPict, "PRINT_Pict") X(PRINTBMP, "PRINT_BMP") X(ENVSETUP, "ENV_SETUP") X(BMP, "BMP") \
  X(LINE, "LINE") X(TEXT, "TEXT") X(CHANNELSAMPPERIOD, "CHANNELSAMPPERIOD") X(VIDE, "VIDE")

// An enumerator's value is the position of its spelling in gRemoteKeywords. A keyword inserted in
// the middle of the list moves the values after it, and the spellings move with them. The
// underlying type is one byte, the size of a path level.
enum RemoteKeyword : uint8_t {
    // Zero on purpose of use: a path level that is not filled in defaults to this value and so
    // ends the path.
    kKwNull = 0,  // ends a path
    // Has to equal 1, the place of the empty string in gRemoteKeywords. The list counts on from
    // here, so MODE becomes 2 and FUNCtion 3.
    kKwEmpty = kRemoteKeywordEmpty,
// Pastes the identifier behind kKw and ignores the spelling: X(StarIDNQ, "*IDN?") yields
// kKwStarIDNQ. The two are separate arguments because a spelling such as *IDN? is no valid C++
// name. Identifiers that differ only in case, such as LINe and LINE, give distinct enumerators.
#define QES_REMOTE_KEYWORD_INDEX(identifier, spelling) kKw##identifier,
    // Expands to one enumerator per entry, in list order, each followed by a comma, which is why
    // kKwEnd can follow directly.
    QES_REMOTE_KEYWORDS(QES_REMOTE_KEYWORD_INDEX)
#undef QES_REMOTE_KEYWORD_INDEX
    kKwEnd
};
// kKwEnd is one past the last keyword, so it equals the number of entries, the null and empty ones
// included. Were the list shorter than the declared count, the spelling array would compile and
// end in null pointers; this check stops the build instead.
static_assert(kKwEnd == kRemoteKeywordCount);
