#include "synthesis/profiles/cvUnnoTable.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_map>

#include "foundation/cvArr.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvTab.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "platform/CodePage.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"
#include "synthesis/transfer/cvZee.h"

namespace {

// Creation order; each with its display position.
const TUnnoColumn kColumns[kUnnoColumns] = {
    {"GxUIdx", "Idx", 'N', UG_TT, 0, false},
    {"GxUQuest", "Quest", 'T', UG_TT, 1, false},
    {"GxUIQ", "IQ", 'N', UG_TT, 2, false},
    {"GxUKVari", "KV", 'N', UG_Base, 3, true},
    {"GxUsVari", "sVari", 'T', UG_Base, 4, true},
    {"GxU1Vari", "Vari_1", 'T', UG_Base, 5, true},
    {"GxU2Vari", "Vari_2", 'T', UG_Base, 6, true},
    {"GxU3Vari", "Vari_3", 'T', UG_Base, 7, true},
    {"GxU4Vari", "Vari_4", 'T', UG_Base, 8, true},
    {"GxU5Vari", "Vari_5", 'T', UG_Base, 9, true},
    {"GxU6Vari", "Vari_6", 'T', UG_Base, 10, true},
    {"GxU7Vari", "Vari_7", 'T', UG_Base, 11, true},
    {"GxU8Vari", "Vari_8", 'T', UG_Base, 12, true},
    {"GxU9Vari", "Vari_9", 'T', UG_Base, 13, true},
    {"GxU10Vari", "Vari_10", 'T', UG_Base, 14, true},
    {"GxU11Vari", "Vari_11", 'T', UG_Base, 15, true},
    {"GxU12Vari", "Vari_12", 'T', UG_Base, 16, true},
    {"GxULin6", "LIN", 'T', UG_K, 17, true},
    {"GxUK4", "K4", 'N', UG_K, 18, true},
    {"GxUNDL", "NL", 'N', UG_K, 19, true},
    {"GxUKL", "KL", 'N', UG_K, 20, true},
    {"GxUChDL", "ChDL", 'T', UG_K, 21, true},
    {"GxUSym", "Sym", 'N', UG_K, 22, true},
    {"GxUILAM", "ILam", 'N', UG_K, 23, true},
    {"GxULAMB", "LAMB", 'N', UG_K, 24, true},
    {"GxUDLVD", "DLVD", 'N', UG_K, 25, true},
    {"GxUDLG", "DLG", 'N', UG_K, 26, true},
    {"GxULAM1", "L1", 'N', UG_K, 27, true},
    {"GxULAMN", "LN", 'N', UG_K, 28, true},
    {"GxUKCon", "KCon", 'N', UG_K, 29, true},
    {"GxUCont", "Cont", 'T', UG_TT, 30, false},
    {"GxUTeff", "Teff", 'T', UG_TT, 31, false},
    {"GxUCTeta", "CTeta", 'T', UG_TT, 32, false},
    {"GxUKSpl", "Spl", 'N', UG_K, 33, true},
    {"GxUKDif", "Dif", 'N', UG_K, 34, true},
    {"GxUKRef", "Ref", 'N', UG_K, 35, true},
    {"GxUNPeak", "Nd", 'N', UG_D, 36, false},
    {"GxUd0", "d0", 'T', UG_D, 37, false},
    {"GxUdMax", "dMax", 'T', UG_D, 38, false},
    {"GxURVMax", "RVMax", 'T', UG_D, 39, false},
    {"GxULamC", "Lam_C", 'T', UG_D, 40, false},
    {"GxUCurvI", "CurvI", 'T', UG_D, 41, false},
    {"GxUwL1", "wL1", 'T', UG_W, 42, false},
    {"GxUwL2", "wL2", 'T', UG_W, 43, false},
    {"GxUwI", "wI", 'T', UG_W, 44, false},
    {"GxUwV", "wV", 'T', UG_W, 45, false},
    {"GxUwQ", "wQ", 'T', UG_W, 46, false},
    {"GxUwU", "wU", 'T', UG_W, 47, false},
    {"GxUvw", "V/W", 'T', UG_W, 48, false},
    {"GxUMV1", "MV1", 'T', UG_M, 49, false},
    {"GxUML", "ML", 'T', UG_M, 50, false},
    {"GxUH0ad", "H0", 'T', UG_None, 59, false},
    {"GxUBiv", "Biv", 'T', UG_M, 52, false},
    {"GxUBqu", "Bqu", 'T', UG_M, 63, false},
    {"GxU_XI", "XI", 'T', UG_M, 54, false},
    {"GxU_GM", "GM(M)", 'T', UG_M, 55, false},
    {"GxUMVa", "MVa", 'T', UG_M, 56, false},
    {"GxUMQUa", "MQUa", 'T', UG_M, 57, false},
    {"GxUMI1", "MI1", 'T', UG_M, 60, false},
    {"GxUMV2", "MV2", 'T', UG_M, 58, false},
    {"GxUMQ1", "MQ1", 'T', UG_M, 61, false},
    {"GxUMQ2", "MQ2", 'T', UG_M, 53, false},
    {"GxUMU2", "MU2", 'T', UG_M, 62, false},
    {"GxUwH", "width", 'T', UG_WH, 64, false},
    {"GxUwLev", "d(w)", 'T', UG_WH, 65, false},
    {"GxUDLam", "dLam", 'T', UG_WH, 66, false},
    {"GxURefShift", "shift", 'T', UG_R, 67, false},
    {"GxURefVma", "Vma", 'T', UG_R, 68, false},
    {"GxURefDI", "d_i", 'T', UG_R, 69, false},
    {"GxURQUEST", "R_Que", 'T', UG_R, 70, false},
    {"GxURsObs", "R_Obs", 'T', UG_R, 71, false},
    {"GxURIQ", "R_IQ", 'T', UG_R, 72, false},
    {"GxURKVari", "R_K", 'T', UG_R, 73, false},
    {"GxURsId", "R_sId", 'T', UG_R, 74, false},
    {"GxULQ", "LQmax", 'T', UG_L, 75, true},
    {"GxULV", "LVmax", 'T', UG_L, 76, true},
    {"GxULVG", "LVgrav", 'T', UG_L, 78, true},
    {"GxULVz", "LVz", 'T', UG_L, 77, true},
    {"GxULIQ", "LIQm", 'T', UG_L, 79, true},
    {"GxULIV", "LIVm", 'T', UG_L, 83, true},
    {"GxULIpV", "LIpV", 'T', UG_L, 80, true},
    {"GxULImV", "LImV", 'T', UG_L, 81, true},
    {"GxUL_IV", "LIV", 'T', UG_L, 82, true},
    {"GxULH", "LHэфф", 'T', UG_L, 84, true},  // utf-8: UnnoCaption converts
    {"GxUH", "H(Гс)", 'T', UG_L, 85, true},  // utf-8: UnnoCaption converts
    {"GxURI", "RI", 'T', UG_DD, 86, false},
    {"GxURV", "RV", 'T', UG_DD, 87, false},
    {"GxURQ", "RQ", 'T', UG_DD, 88, false},
    {"GxURU", "RU", 'T', UG_DD, 89, false},
    {"GxUbiLamC", "biLC", 'T', UG_b, 90, false},
    {"GxUbiLamD0", "biLD", 'T', UG_b, 92, false},
    {"GxUbiLamD5", "biL5", 'T', UG_b, 91, false},
    {"GxUbiLam1", "biL1", 'T', UG_b, 93, false},
    {"GxUbiLamR", "biLR", 'T', UG_b, 94, false},
    {"GxUbiLamL", "biLL", 'T', UG_b, 95, false},
    {"GxUbiRIR", "biRIR", 'T', UG_b, 96, false},
    {"GxUbiRIL", "biRIL", 'T', UG_b, 97, false},
    {"GxUILC", "ILC", 'T', UG_T, 98, false},
    {"GxUILL", "ILL", 'T', UG_T, 99, false},
    {"GxUILR", "ILR", 'T', UG_T, 100, false},
    {"GxUILCL", "ILcL", 'T', UG_T, 101, false},
    {"GxUILCR", "ILcR", 'T', UG_T, 102, false},
    {"GxURQR", "QR", 'T', UG_T, 103, false},
    {"GxURQL", "QL", 'T', UG_T, 104, false},
    {"GxUDWmin", "dmin", 'T', UG_T, 105, false},
    {"GxUDWmax", "dmax", 'T', UG_T, 51, false},
    {"GxUbi1", "bi1", 'T', UG_b9, 106, false},
    {"GxUbi2", "bi2", 'T', UG_b9, 107, false},
    {"GxUbi3", "bi3", 'T', UG_b9, 108, false},
    {"GxUbi4", "bi4", 'T', UG_b9, 109, false},
    {"GxUbi5", "bi5", 'T', UG_b9, 110, false},
    {"GxUbi6", "bi6", 'T', UG_b9, 111, false},
    {"GxUbi7", "bi7", 'T', UG_b9, 112, false},
    {"GxUbi8", "bi8", 'T', UG_b9, 113, false},
    {"GxUbi9", "bi9", 'T', UG_b9, 114, false},
    {"GxUivB1", "ivB1", 'T', UG_B, 115, false},
    {"GxUivB2", "ivB2", 'T', UG_B, 116, false},
    {"GxUivB3", "ivB3", 'T', UG_B, 117, false},
    {"GxUivB4", "ivB4", 'T', UG_B, 118, false},
    {"GxUivB5", "ivB5", 'T', UG_B, 119, false},
    {"GxUivB6", "ivB6", 'T', UG_B, 120, false},
    {"GxUivB7", "ivB7", 'T', UG_B, 121, false},
    {"GxUivB8", "ivB8", 'T', UG_B, 122, false},
    {"GxUivB9", "ivB9", 'T', UG_B, 123, false},
    {"GxUivBCore", "ivBCore", 'T', UG_B, 124, false},
    {"GxUivB06", "ivB06", 'T', UG_B, 125, false},
    {"GxUivB94", "ivB94", 'T', UG_B, 126, false},
};

const std::unordered_map<std::string, int>& ColumnIndexMap() {
  static const std::unordered_map<std::string, int> m = [] {
    std::unordered_map<std::string, int> r;
    for (int i = 0; i < kUnnoColumns; ++i) r.emplace(kColumns[i].Name, i);
    return r;
  }();
  return m;
}

// The column indexes used by the fill, looked up once.
struct TCols {
  int Idx, Quest, IQ, KVari, sVari;
  int Lin6, K4, NDL, KL, ChDL, Sym, ILAM, LAMB, DLVD, DLG, LAM1, LAMN, KCon, Cont, Teff, CTeta,
      KSpl, KDif, KRef;
  int NPeak, d0, dMax, RVMax, LamC, CurvI;
  int wL1, wL2, wI, wV, wQ, wU, vw;
  int MV1, ML, Biv, Bqu, XI, GM, MVa, MQUa, MI1, MV2, MQ1, MQ2, MU2;
  int wH, wLev, DLam;
  int RefShift, RefVma, RefDI, RQUEST, RsObs, RIQ, RKVari, RsId;
  int LQ, LV, LVG, LVz, LIQ, LIV, LIpV, LImV, L_IV, LH, H;
  int RI, RV, RQ, RU;
  int biLamC, biLamD0, biLamD5, biLam1, biLamR, biLamL, biRIR, biRIL;
  int ILC, ILL, ILR, ILCL, ILCR, RQR, RQL, DWmin, DWmax;
  int bi1, ivB1, ivBCore, ivB06, ivB94;
};

const TCols& Cols() {
  static const TCols c = [] {
    auto i = [](const char* n) { return UnnoColumnIndex(n); };
    TCols r{};
    r.Idx = i("GxUIdx"), r.Quest = i("GxUQuest"), r.IQ = i("GxUIQ"), r.KVari = i("GxUKVari");
    r.sVari = i("GxUsVari");
    r.Lin6 = i("GxULin6"), r.K4 = i("GxUK4"), r.NDL = i("GxUNDL"), r.KL = i("GxUKL");
    r.ChDL = i("GxUChDL"), r.Sym = i("GxUSym"), r.ILAM = i("GxUILAM"), r.LAMB = i("GxULAMB");
    r.DLVD = i("GxUDLVD"), r.DLG = i("GxUDLG"), r.LAM1 = i("GxULAM1"), r.LAMN = i("GxULAMN");
    r.KCon = i("GxUKCon"), r.Cont = i("GxUCont"), r.Teff = i("GxUTeff"), r.CTeta = i("GxUCTeta");
    r.KSpl = i("GxUKSpl"), r.KDif = i("GxUKDif"), r.KRef = i("GxUKRef");
    r.NPeak = i("GxUNPeak"), r.d0 = i("GxUd0"), r.dMax = i("GxUdMax"), r.RVMax = i("GxURVMax");
    r.LamC = i("GxULamC"), r.CurvI = i("GxUCurvI");
    r.wL1 = i("GxUwL1"), r.wL2 = i("GxUwL2"), r.wI = i("GxUwI"), r.wV = i("GxUwV");
    r.wQ = i("GxUwQ"), r.wU = i("GxUwU"), r.vw = i("GxUvw");
    r.MV1 = i("GxUMV1"), r.ML = i("GxUML"), r.Biv = i("GxUBiv"), r.Bqu = i("GxUBqu");
    r.XI = i("GxU_XI"), r.GM = i("GxU_GM"), r.MVa = i("GxUMVa"), r.MQUa = i("GxUMQUa");
    r.MI1 = i("GxUMI1"), r.MV2 = i("GxUMV2"), r.MQ1 = i("GxUMQ1"), r.MQ2 = i("GxUMQ2");
    r.MU2 = i("GxUMU2");
    r.wH = i("GxUwH"), r.wLev = i("GxUwLev"), r.DLam = i("GxUDLam");
    r.RefShift = i("GxURefShift"), r.RefVma = i("GxURefVma"), r.RefDI = i("GxURefDI");
    r.RQUEST = i("GxURQUEST"), r.RsObs = i("GxURsObs"), r.RIQ = i("GxURIQ");
    r.RKVari = i("GxURKVari"), r.RsId = i("GxURsId");
    r.LQ = i("GxULQ"), r.LV = i("GxULV"), r.LVG = i("GxULVG"), r.LVz = i("GxULVz");
    r.LIQ = i("GxULIQ"), r.LIV = i("GxULIV"), r.LIpV = i("GxULIpV"), r.LImV = i("GxULImV");
    r.L_IV = i("GxUL_IV"), r.LH = i("GxULH"), r.H = i("GxUH");
    r.RI = i("GxURI"), r.RV = i("GxURV"), r.RQ = i("GxURQ"), r.RU = i("GxURU");
    r.biLamC = i("GxUbiLamC"), r.biLamD0 = i("GxUbiLamD0"), r.biLamD5 = i("GxUbiLamD5");
    r.biLam1 = i("GxUbiLam1"), r.biLamR = i("GxUbiLamR"), r.biLamL = i("GxUbiLamL");
    r.biRIR = i("GxUbiRIR"), r.biRIL = i("GxUbiRIL");
    r.ILC = i("GxUILC"), r.ILL = i("GxUILL"), r.ILR = i("GxUILR"), r.ILCL = i("GxUILCL");
    r.ILCR = i("GxUILCR"), r.RQR = i("GxURQR"), r.RQL = i("GxURQL"), r.DWmin = i("GxUDWmin");
    r.DWmax = i("GxUDWmax");
    r.bi1 = i("GxUbi1"), r.ivB1 = i("GxUivB1"), r.ivBCore = i("GxUivBCore");
    r.ivB06 = i("GxUivB06"), r.ivB94 = i("GxUivB94");
    return r;
  }();
  return c;
}

const TUnnoButton kButtons[US_Count] = {
    {"btUnnoK", "UnnoK", true, UG_K,
     {"GxUK4", "GxULin6", "GxUNDL", "GxUKL", "GxUChDL", "GxUSym", "GxUKCon", "GxUILAM", "GxULAMB",
      "GxUDLVD", "GxUDLG", "GxULAM1", "GxULAMN", "GxUKSpl", "GxUKDif", "GxUKRef"}},
    {"btUnnoT", "UnnoT", true, UG_T,
     {"GxURQR", "GxURQL", "GxUDWmin", "GxUDWmax", "GxUILC", "GxUILL", "GxUILR", "GxUILCL",
      "GxUILCR"}},
    {"btUnnoTT", "UnnoTT", false, UG_TT,
     {"GxUCont", "GxUTeff", "GxUCTeta", "GxUIdx", "GxUQuest", "GxUIQ"}},
    {"btUnnoW", "UnnoW", true, UG_W,
     {"GxUwI", "GxUwL1", "GxUwL2", "GxUwV", "GxUwQ", "GxUwU", "GxUvw"}},
    {"btUnnoM", "UnnoM", false, UG_M,
     {"GxUMV1", "GxUMV2", "GxUMVa", "GxUMI1", "GxUMQ1", "GxUMQ2", "GxUML", "GxUMU2", "GxUMQUa",
      "GxUBiv", "GxUBqu", "GxU_XI", "GxU_GM"}},
    {"btUnnoD", "UnnoD", true, UG_D,
     {"GxUd0", "GxUdMax", "GxURVMax", "GxULamC", "GxUCurvI", "GxUNPeak"}},
    {"btUnnoWH", "UnnoWH", true, UG_WH, {"GxUwH", "GxUwLev", "GxUDLam"}},
    {"btUnnoR", "UnnoR", true, UG_R,
     {"GxURefShift", "GxURefVma", "GxURefDI", "GxURQUEST", "GxURsObs", "GxURIQ", "GxURKVari",
      "GxURsId"}},
    {"btUnnoL", "UnnoL", true, UG_L,
     {"GxULV", "GxULVG", "GxULVz", "GxULQ", "GxULIV", "GxULIpV", "GxULImV", "GxUL_IV", "GxULIQ",
      "GxULH", "GxUH"}},
    {"btUnnoDD", "UnnoDD", false, UG_DD, {"GxURI", "GxURV", "GxURQ", "GxURU"}},
    {"btUnnoBisector", "UnnoB", false, UG_b,
     {"GxUbiLamC", "GxUbiLamD0", "GxUbiLamD5", "GxUbiLam1", "GxUbiLamR", "GxUbiLamL", "GxUbiRIR",
      "GxUbiRIL"}},
    {"btUnnoBisector9", "UnnoB9", false, UG_b9,
     {"GxUbi1", "GxUbi2", "GxUbi3", "GxUbi4", "GxUbi5", "GxUbi6", "GxUbi7", "GxUbi8", "GxUbi9"}},
    {"btUnno_COGiv", "UnnoIVbi", false, UG_B,
     {"GxUivB1", "GxUivB2", "GxUivB3", "GxUivB4", "GxUivB5", "GxUivB6", "GxUivB7", "GxUivB8",
      "GxUivB9", "GxUivBCore", "GxUivB94", "GxUivB06"}},
};

bool Num(const std::string& S, double& X) { return UnnoNumber(S, X); }

std::string Lower(const std::string& S) { return UpCaseStrCyr(S); }

// A sorted set of texts compared ignoring letter case.
struct TNameSet {
  std::vector<std::string> Names;
  explicit TNameSet(const std::vector<std::string>& L) {
    for (const std::string& s : L) Names.push_back(Lower(s));
    std::sort(Names.begin(), Names.end());
  }
  bool Has(const std::string& S) const {
    return std::binary_search(Names.begin(), Names.end(), Lower(S));
  }
};

constexpr double kSqrt2 = 1.4142135623731;
constexpr double kRadDeg = 57.29577951308232;

// H of the variator's key "H": a one-word value as a number; "G a b ..." the mean of a and b.
double FieldOfVari(TVARIATOR* V) {
  if (!V || V->NoKey("H")) return 0;
  const std::string s = V->GetS0("H");
  const int32_t n = WordCount(s);
  double x = 0;
  if (n == 1) return Num(s, x) ? x : 0;
  if (n >= 3 && WordN(s, 1) == "G") {
    double a = 0, b = 0;
    if (Num(WordN(s, 2), a) && Num(WordN(s, 3), b)) return (a + b) / 2;
  }
  return 0;
}

struct TRowCtx {
  const TUnnoFillIn& In;
  std::array<bool, US_Count> On;
  double SplitMin = 0, SplitMax = 0, DLam = 0;
  char LevKind = '1';
  double Level = 0.5;
};

// The table's number texts: a number that prints as zero prints without its sign (a symmetric
// line's bisector is 0, not "-0.000000").
std::string Unsigned0(std::string T) {
  const size_t m = T.find_first_not_of(' ');
  if (m == std::string::npos || T[m] != '-') return T;
  // the mantissa up to its exponent: zeros and a decimal mark only ("-Inf" keeps its sign)
  bool zero = false;
  for (size_t i = m + 1; i < T.size(); ++i) {
    const char ch = T[i];
    if (ch == 'E' || ch == 'e' || ch == '+' || ch == '-') break;
    if (ch == '0')
      zero = true;
    else if (ch != '.' && ch != ',')
      return T;
  }
  if (!zero) return T;
  T.erase(m, 1);
  if (m > 0) T.insert(0, 1, ' ');  // a padded text keeps its width
  return T;
}
// a value the formatter boxes (not finite) is blank, as the formatter leaves it: its cause is the
// measure's warning, told once, not the formatter's box on every fill ("-Inf" of FSt is kept)
std::string CellFSt(int W, int D, double X) {
  return std::isnan(X) ? std::string() : Unsigned0(FSt(W, D, X));
}
std::string CellShortSt(int N, double X) {
  return std::isfinite(X) ? Unsigned0(ShortSt(N, X)) : std::string();
}
std::string CellEFSt(int N, double X) {
  return std::isfinite(X) ? Unsigned0(EFSt(N, X)) : std::string();
}
std::string CellSigSt(int N, double X) {
  return std::isfinite(X) ? Unsigned0(SigSt(N, X)) : std::string();
}

void FillGroups(TRowCtx& C, TUNNO& P, TVARIATOR* V, std::vector<std::string>& R) {
  const TCols& c = Cols();
  const auto& on = C.On;
  const bool iOnly = P.K4 == 1;
  // the warnings that follow belong to the row and its group(s)
  auto group = [&](uint32_t Groups) {
    if (C.In.Told) C.In.Told->At(P.AddNo, Groups);
  };
  auto bit = [](TUnnoSwitch S) { return 1u << S; };
  // a column holding a value that is not finite (NaN, an infinity): the cells reading it are
  // blank on the row, told once by its first point where a group switched on reads it, not by
  // what each measure met beside it; the other cells keep their values
  enum : uint8_t { kL = 1, kI = 2, kQ = 4, kU = 8, kV = 16, kC = 32 };
  const uint8_t rel = kL | kC;  // what every relative value of a point reads besides its column
  uint8_t bad = 0;
  {
    uint32_t measuring = 0;
    for (TUnnoSwitch s : {US_W, US_M, US_D, US_T, US_WH, US_DD, US_L, US_b, US_b9, US_B})
      measuring |= bit(s);
    const bool hasUL = P.NDL >= 1 && NOf(P.UL) >= P.NDL;
    for (const TUNNO::TNonFinite& f : P.NonFinite()) {
      uint32_t readers = measuring;
      switch (f.Column) {
        case 'L':
          bad |= kL;
          // K shows the grid's ends
          if (hasUL && (!std::isfinite(P.UL[1]) || !std::isfinite(P.UL[static_cast<size_t>(P.NDL)])))
            readers |= bit(US_K);
          break;
        case 'I':
          bad |= kI;
          break;
        case 'Q':
          bad |= kQ;
          readers = bit(US_W) | bit(US_M) | bit(US_DD) | bit(US_L);
          break;
        case 'U':
          bad |= kU;
          readers = bit(US_W) | bit(US_M) | bit(US_DD);
          break;
        case 'V':
          bad |= kV;
          readers = bit(US_W) | bit(US_M) | bit(US_D) | bit(US_DD) | bit(US_L) | bit(US_B);
          break;
        default:
          // TT shows the continuum; the relative values of a profile not divided by it read it
          if (P.KCONT != 1) bad |= kC;
          readers = bit(US_TT) | (P.KCONT != 1 ? measuring : 0);
          break;
      }
      uint32_t shown = 0;
      for (int s = 0; s < US_Count; ++s)
        if (on[static_cast<size_t>(s)]) shown |= readers & bit(static_cast<TUnnoSwitch>(s));
      if (shown != 0) {
        group(shown);
        P.WarnNonFinite(f);
      }
    }
  }
  // none of the columns Reads holds a value that is not finite
  auto ok = [&](uint8_t Reads) { return (Reads & bad) == 0; };
  const bool readI = ok(kI | rel);
  group(bit(US_TT));
  if (on[US_TT]) {
    R[c.Cont] = CellShortSt(11, P.CONT);
    R[c.Teff] = CellSigSt(10, P.Teff);
    R[c.CTeta] = CellShortSt(10, P.MJU);
  }
  group(bit(US_K));
  if (on[US_K]) {
    R[c.Lin6] = P.sULin;
    R[c.K4] = IntStr(P.K4);
    R[c.NDL] = IntStr(P.NDL);
    R[c.KL] = IntStr(P.KL);
    R[c.ChDL] = P.ChDL ? std::string(1, P.ChDL) : std::string();
    R[c.Sym] = IntStr(P.KSym);
    R[c.ILAM] = IntStr(P.ILAM);
    R[c.LAMB] = CellShortSt(10, P.LAMB + P.DLVD);
    R[c.DLVD] = CellShortSt(10, P.DLVD);
    R[c.DLG] = CellShortSt(10, P.DLG * 1000);
    const bool hasUL = P.NDL >= 1 && NOf(P.UL) >= P.NDL;
    R[c.LAM1] = CellShortSt(10, (hasUL ? P.UL[1] : 0) + P.DLVD);
    R[c.LAMN] = CellShortSt(10, (hasUL ? P.UL[static_cast<size_t>(P.NDL)] : 0) + P.DLVD);
    R[c.KCon] = IntStr(P.KCONT);
    R[c.KSpl] = IntStr(P.SPLINE);
    R[c.KDif] = IntStr(P.KDif);
    R[c.KRef] = IntStr(P.KRef);
  }
  double z = 0;
  group(bit(US_W) | bit(US_L) | bit(US_M));
  if (on[US_W] || on[US_L] || on[US_M]) z = P.LAMB * P.LAMB * LineGEff(P.sULin) * 4.6686032e-10;
  group(bit(US_R));
  if (on[US_R]) {
    // a comparison never made leaves its cells blank: no shift computed, no fit made (an exact
    // fit shows its zeros), no reference named
    const bool shifted = P.KShift != 0 || P.LamSh != 0;
    const bool fitted = P.RefFitted;
    const bool named = !P.QUESTRef.empty() || P.IQRef != 0 || P.KVARIRef != 0;
    R[c.RefShift] = shifted ? CellFSt(6, 2, P.LamSh * 1000) : std::string();
    R[c.RefVma] = fitted ? CellFSt(6, 4, P.Vma9) : std::string();
    R[c.RefDI] = fitted ? CellFSt(6, 3, P.dIRef * 100) : std::string();
    R[c.RQUEST] = P.QUESTRef;
    R[c.RsObs] = P.sObs;
    R[c.RIQ] = named ? IntStr(P.IQRef) : std::string();
    R[c.RKVari] = named ? IntStr(P.KVARIRef) : std::string();
    R[c.RsId] = P.sIdRef;
  }
  group(bit(US_W));
  if (on[US_W]) {
    double wi = 0, wv = 0, wq = 0, wu = 0, l1 = 0, l2 = 0;
    const bool readV = ok(kV | rel), readQ = ok(kQ | rel), readU = ok(kU | rel);
    if (C.SplitMax > 0) {
      // mA from LAMB; a red limit above LAMB in number makes both wavelengths (EqWidth)
      wi = readI ? P.EqWidth('I', C.SplitMin, C.SplitMax) : NAN;
      if (!iOnly) {
        wv = readV ? P.EqWidth('V', C.SplitMin, C.SplitMax) : NAN;
        wq = readQ ? P.EqWidth('Q', C.SplitMin, C.SplitMax) : NAN;
        wu = readU ? P.EqWidth('U', C.SplitMin, C.SplitMax) : NAN;
      }
    } else {
      wi = readI ? P.EqWidthDef('I') : NAN;
      if (!iOnly) {
        wv = readV ? P.EqWidthDef('V') : NAN;
        wq = readQ ? P.EqWidthDef('Q') : NAN;
        wu = readU ? P.EqWidthDef('U') : NAN;
      }
      l1 = P.wL1 != 0 ? (P.LAMB - P.wL1) * 1000 : 0;
      l2 = P.wL2 != 0 ? (P.wL2 - P.LAMB) * 1000 : 0;
    }
    R[c.wL1] = CellShortSt(6, l1);
    R[c.wL2] = CellShortSt(6, l2);
    R[c.wI] = CellEFSt(10, wi);
    R[c.wV] = CellEFSt(10, wv);
    R[c.wQ] = CellEFSt(8, wq);
    R[c.wU] = CellEFSt(8, wu);
    R[c.vw] = readI && readV ? CellShortSt(8, wi > 0 ? wv / wi : wv) : std::string();
  }
  group(bit(US_M));
  if (on[US_M]) {
    // a moment not measured (no reference point) leaves its cell and those made from it blank
    double mv1 = 0, mv2 = 0, mva = 0, mq1 = 0, mq2 = 0, mu2 = 0, mqua = 0;
    bool fv1 = true, fv2 = true, fva = true, fq1 = true, fq2 = true, fu2 = true, fqua = true;
    if (!iOnly) {
      // (the moments are divided by the intensity's equivalent width; the second ones of Q and U
      // are taken about the centroid of both)
      fv1 = fv2 = readI && ok(kV);
      fq1 = readI && ok(kQ);
      fq2 = fu2 = readI && ok(kQ | kU);
      if (fv1) mv1 = P.VMoment1(&fv1);
      if (fv2) mv2 = P.VMoment2(&fv2);
      if (fq1) mq1 = P.QMoment1(&fq1);
      if (fq2) mq2 = P.QMoment2(&fq2);
      if (fu2) mu2 = P.UMoment2(&fu2);
      // (the centroids are taken from the reference point the intensity's line gives)
      fva = readI && ok(kV);
      fqua = readI && ok(kQ | kU);
      if (fva) mva = P.VaMoment(&fva);
      if (fqua) mqua = P.QaMoment(&fqua);
    }
    const double ml = std::sqrt(std::sqrt(mq2 * mq2 + mu2 * mu2));
    bool fi1 = readI;
    const double mi1 = readI ? P.IMoment1(&fi1) : 0;
    double xi = 0;
    if (mu2 == 0) {
      xi = mq2 != 0 ? 90 : 0;
    } else {
      xi = std::atan2(mu2, mq2) * kRadDeg / 2;
      if (xi < 0) xi += 180;
    }
    const double gm = mv1 != 0 ? std::atan(ml * kSqrt2 / mv1) * kRadDeg : 90;
    const bool fl = fq2 && fu2;
    auto cell = [](bool F, double X) { return F ? CellShortSt(10, X) : std::string(); };
    R[c.MV1] = cell(fv1, mv1);
    R[c.MV2] = cell(fv2, mv2);
    R[c.MVa] = cell(fva, mva);
    R[c.MQ1] = cell(fq1, mq1);
    R[c.MQ2] = cell(fq2, mq2);
    R[c.MU2] = cell(fu2, mu2);
    R[c.MQUa] = cell(fqua, mqua);
    R[c.ML] = cell(fl, ml);
    R[c.MI1] = cell(fi1, mi1);
    // no linear polarisation: no azimuth; nor an inclination without any polarisation (an
    // intensity-only profile keeps the rule's 0 and 90)
    R[c.XI] = cell(fl && (iOnly || mq2 != 0 || mu2 != 0), xi);
    R[c.GM] = cell(fv1 && fl && (iOnly || mv1 != 0 || ml != 0), gm);
    // the fields divide by the Zeeman factor: none without a Lande factor (no splitting, no field)
    R[c.Biv] = cell(fv1 && z != 0, z != 0 ? mv1 / z : 0);
    R[c.Bqu] = cell(fl && z != 0, z != 0 ? ml * kSqrt2 / z : 0);
  }
  bool runs = false;  // no monotonic run of the intensity: the T group's bounds are none
  group(bit(US_D) | bit(US_T));
  // (the count of monotonic runs takes an infinite point as the data gives it: a numeric column
  // has no blank; the T group's bounds and depths read nothing there)
  if (on[US_D] || on[US_T]) R[c.NPeak] = IntStr(P.FindMonoRuns(&runs));
  runs = runs && readI;
  group(bit(US_D));
  if (on[US_D] && ok(kV | rel)) R[c.RVMax] = CellShortSt(6, P.GetAmpl("RV") * 100);
  if (on[US_D] && readI) {
    bool f0 = false;  // no point found: blank, with its box
    const double d0 = P.GetD0(&f0);
    R[c.d0] = f0 ? CellShortSt(10, d0 * 100) : std::string();
    R[c.dMax] = CellShortSt(8, P.GetDepth() * 100);
    bool fc = false;  // no depression: no centre
    const double lc = P.GetLamVD(&fc);
    R[c.LamC] = fc ? CellShortSt(9, lc) : std::string();
    // no curve (cut at a fraction of no depth, or whole below the cut): blank, with its box
    R[c.CurvI] = P.CalcLCurvI() ? CellShortSt(9, P.LCurv) : std::string();
  }
  group(bit(US_T));
  if (on[US_T]) {
    const TMonoRuns& m = P.MonoRuns;
    auto f = [&](double X) { return runs ? CellFSt(4, 3, X) : std::string(); };
    auto i = [&](int32_t X) { return runs ? IntStr(X) : std::string(); };
    R[c.RQR] = f(m.MRUpAmp);
    R[c.RQL] = f(m.MRDnAmp);
    R[c.DWmax] = f(m.MRCoreDepth * 100);
    R[c.DWmin] = f(m.MRWingDepth * 100);
    R[c.ILC] = i(P.IDepth);
    R[c.ILL] = i(m.MRDnBeg);
    R[c.ILR] = i(m.MRUpEnd);
    R[c.ILCL] = i(m.MRDnEnd);
    R[c.ILCR] = i(m.MRUpBeg);
  }
  group(bit(US_WH));
  if (on[US_WH] && readI) {
    // the level (its central depth not found: blank); width and bisector where both wings reach
    // it, else blank with the box naming the wing
    bool fl = false, fw = false;
    const double rel = P.RelLevel(C.LevKind, C.Level, &fl);
    const double w = fl ? P.WidthAt(C.LevKind, C.Level, &fw) : 0;
    R[c.wH] = fw ? CellEFSt(8, w) : std::string();
    R[c.DLam] = fw ? CellEFSt(8, P.BisecAt(C.LevKind, C.Level)) : std::string();
    R[c.wLev] = fl ? CellEFSt(4, (1 - rel) * 100) : std::string();
  }
  group(bit(US_DD));
  if (on[US_DD]) {
    const double x = P.LAMB + C.DLam / 1000;
    // (a spline through a point without a number reads none anywhere)
    auto at = [&](uint8_t Col, double (TUNNO::*F)(double)) {
      return iOnly ? CellEFSt(8, 0.0) : ok(Col | rel) ? CellEFSt(8, (P.*F)(x)) : std::string();
    };
    R[c.RI] = readI ? CellEFSt(10, P.IAt(x)) : std::string();
    R[c.RV] = at(kV, &TUNNO::VAt);
    R[c.RQ] = at(kQ, &TUNNO::QAt);
    R[c.RU] = at(kU, &TUNNO::UAt);
  }
  group(bit(US_L));
  if (on[US_L]) {
    // a position past the grid's ends (0 where none was found) leaves its cell blank
    const bool hasUL = P.NDL >= 1 && NOf(P.UL) >= P.NDL;
    const double g1 = hasUL ? std::min(P.UL[1], P.UL[static_cast<size_t>(P.NDL)]) : 0;
    const double g2 = hasUL ? std::max(P.UL[1], P.UL[static_cast<size_t>(P.NDL)]) : 0;
    auto pos = [&](int Width, double Lam, double Scale, bool Found = true) {
      return Found && hasUL && Lam >= g1 && Lam <= g2 ? CellEFSt(Width, (Lam - P.LAMB) * Scale)
                                                      : std::string();
    };
    // an extremum not found (no line centre, or nothing but equal values past it): blank
    auto extr = [&](int Width, double (TUNNO::*F)(bool*)) {
      bool f = false;
      const double x = (P.*F)(&f);
      return pos(Width, x, 1, f);
    };
    // (the extrema are searched from the intensity's line centre; V's zero crossing reads V alone)
    if (!iOnly) {
      const bool readIQ = readI && ok(kQ), readIV = readI && ok(kV);
      if (readIQ) R[c.LQ] = extr(8, &TUNNO::ExtrQ);
      if (readIV) R[c.LV] = extr(10, &TUNNO::ExtrV);
      // one lobe of V on the grid, or no crossing between its lobes: no zero crossing and no
      // red lobe's centroid
      if (ok(kV | kL)) {
        const double vg = readIV ? P.VLobe20() : 0;
        bool lobes = false;
        const double vz = P.VZeroCross(&lobes);
        R[c.LVG] = lobes && readIV ? pos(10, vg, 1) : std::string();
        R[c.LVz] = lobes ? pos(10, vz, 1000) : std::string();
      }
      if (readIQ) R[c.LIQ] = extr(8, &TUNNO::ExtrIQ);
      if (readIV) {
        R[c.LIV] = extr(8, &TUNNO::ExtrIV);
        // centres of gravity without a reference point are none
        bool fp = false, fm = false;
        const double ipv = P.dl_IpV(&fp), imv = P.dl_ImV(&fm);
        R[c.LIpV] = fp ? CellEFSt(8, ipv) : std::string();
        R[c.LImV] = fm ? CellEFSt(8, imv) : std::string();
        R[c.L_IV] = fp && fm ? CellEFSt(8, ipv - imv) : std::string();
      }
    } else {
      R[c.LQ] = R[c.LIQ] = R[c.LIV] = CellEFSt(8, 0.0);
      R[c.LV] = R[c.LVG] = R[c.LVz] = CellEFSt(10, 0.0);
    }
    const double h = FieldOfVari(V);
    R[c.LH] = CellFSt(8, 4, z * h);
    R[c.H] = CellFSt(6, 0, h);
  }
  group(bit(US_b));
  if (on[US_b] && readI) {
    double r[8] = {};
    std::array<bool, 8> f{};
    P.BisecPoints(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], &f);
    // Mean, top at the deepest point, d = 0.5, foot, rightmost, leftmost (wavelengths), then the
    // residual intensities at the rightmost and leftmost points; a point not found stays blank
    auto mA = [&](int k) { return f[k] ? CellFSt(10, 6, (r[k] - P.LAMB) * 1000) : std::string(); };
    auto ri = [&](int k) { return f[k] ? CellFSt(5, 3, r[k]) : std::string(); };
    R[c.biLamC] = mA(0);
    R[c.biLamD0] = mA(1);
    R[c.biLamD5] = mA(2);
    R[c.biLam1] = mA(3);
    R[c.biLamR] = mA(4);
    R[c.biLamL] = mA(5);
    R[c.biRIR] = ri(6);
    R[c.biRIL] = ri(7);
  }
  // the stored results of the b9 and B jobs: blank where the job has not run on the profile (a
  // row added after it) or did not measure the value
  group(bit(US_b9));
  if (on[US_b9])
    for (int k = 0; k < 9; ++k) {
      const double b = P.Bi9A[static_cast<size_t>(k)];
      R[c.bi1 + k] = P.Bi9Done && readI && !std::isnan(b) ? CellFSt(10, 6, b) : std::string();
    }
  group(bit(US_B));
  if (on[US_B] && readI && ok(kV)) {
    auto cell = [](bool F, double X) { return F ? CellFSt(10, 6, X) : std::string(); };
    for (size_t k = 0; k < 9; ++k) R[c.ivB1 + static_cast<int>(k)] = cell(P.CogBFound[k], P.CogB[k]);
    R[c.ivBCore] = cell(P.CoreBFound, P.CoreB);
    R[c.ivB06] = cell(P.B06Found, P.B06);
    R[c.ivB94] = cell(P.B94Found, P.B94);
  }
}

std::string QuestStep(const TUNNO& U) { return U.QUEST + "." + IntStr(U.IQ); }

}  // namespace

bool UnnoNumber(const std::string& S, double& X) {
  int32_t code = 0;
  const std::string t = TrimSp(S);
  if (t.empty()) return false;
  X = ValRealCode(t, code);
  return code == 0;
}

bool UnnoFieldNumber(const std::string& Field, const std::string& S, double& X) {
  if (UnnoNumber(S, X)) return true;
  if (!TrimSp(S).empty())
    WARNAbs("Неправильное число в поле \""_cp + Field + "\" <" + S + "> - не число!"_cp);
  return false;
}

const TUnnoColumn& UnnoColumn(int Index) { return kColumns[Index]; }

std::string UnnoCaption(int Index) { return platform::Utf8ToCp1251(kColumns[Index].Caption); }

int UnnoColumnIndex(const std::string& Name) {
  const auto& m = ColumnIndexMap();
  auto it = m.find(Name);
  return it == m.end() ? -1 : it->second;
}

int UnnoSlotColumn(int N) { return UnnoColumnIndex("GxU" + std::to_string(N) + "Vari"); }

const TUnnoButton& UnnoButton(TUnnoSwitch S) { return kButtons[S]; }

void UnnoFill(TLUNNO* List, TLVARI* LVARI, const TUnnoFillIn& In, TUnnoPageState& P,
              TUnnoFillOut& Out) {
  Out = TUnnoFillOut{};
  Out.SplitMin = In.SplitMin;
  Out.SplitMax = In.SplitMax;
  Out.DLam = In.DLam;
  if (!List) return;
  // a warning a row told in an earlier fill goes to the log; the profiles no longer listed are
  // forgotten
  TWarnSieveScope sieve(In.Told);
  if (In.Told) {
    In.Told->At(0, 0);
    std::vector<int64_t> listed;
    for (int32_t i = 0; i < List->Count(); ++i) listed.push_back(List->Items(i)->AddNo);
    std::sort(listed.begin(), listed.end());
    In.Told->KeepListed(listed);
  }
  P.PageRows = std::max<int32_t>(1, In.PageRows);
  TRowCtx ctx{In, In.On};
  // slit bounds (a bound that is no number is told and set to 0)
  double smax = 0, smin = 0;
  if (UnnoFieldNumber("slit", In.SplitMax, smax)) {
    if (!UnnoFieldNumber("slit", In.SplitMin, smin)) {
      Out.SplitMin = "0";
      smin = 0;
    }
    if (smin > smax) {
      std::swap(smin, smax);
      std::swap(Out.SplitMin, Out.SplitMax);
    }
  } else {
    smax = 0;
    if (!TrimSp(In.SplitMax).empty()) Out.SplitMax = "0";
  }
  ctx.SplitMin = smin;
  ctx.SplitMax = smax;
  if (!Num(In.DLam, ctx.DLam)) {
    Out.DLam = "0";
    Out.Stop = TUnnoStop::BadDLam;
    return;
  }
  Out.RowsCleared = true;
  if (In.On[US_WH]) {
    const std::string m = TrimSp(In.LevelMode);
    if (m == "1") ctx.LevKind = '1';
    else if (m == "D0") ctx.LevKind = 'C';
    else if (m == "Dmax") ctx.LevKind = 'P';
    else {
      WARNAbs("В комбо-боксе для ражима вычисления ширины линии должно быть \"1\",\"D0\" или \"Dmax\"!"_cp);
      Out.Stop = TUnnoStop::BadLevelMode;
      return;
    }
    if (!Num(In.Level, ctx.Level)) {
      Out.Stop = TUnnoStop::BadLevel;
      return;
    }
  }
  const TNameSet quests(In.Quests), lines(In.Lines);
  if (P.FirstRow == 0) {
    P.FirstRow = 1;
    Out.FirstRowText = "1";
    P.CurRow = 0;
  }
  const bool sFilt = In.sVariFilterOn && !In.sVariFilter.empty();
  auto sPass = [&](const std::string& s) {
    return s.empty() || !sFilt || s.find(In.sVariFilter) != std::string::npos;
  };
  // what both passes need of a profile, found once: whether it passes the quest and line
  // filters, its quest step, its variator and its combination text (consecutive profiles of one
  // quest step and line share the lookups)
  struct TSeen {
    bool Pass = false;
    TVARIATOR* V = nullptr;
    std::string sVari;
  };
  const int32_t count = List->Count();
  std::vector<TSeen> seen(static_cast<size_t>(count));
  std::vector<std::string> qsOf(static_cast<size_t>(count));
  // first pass: the variable-field slots
  int nSlots = 0;
  std::string prevQS, lastQS, lastLine;
  bool lastQPass = false, lastLPass = false;
  TVARIATOR* prevV = nullptr;
  bool warned13 = false;
  for (int32_t i = 0; i < count; ++i) {
    TUNNO& U = *List->Items(i);
    if (U.K4 == 4) Out.IQUV = true;
    std::string& qs = qsOf[static_cast<size_t>(i)];
    qs = QuestStep(U);
    if (qs != lastQS) {
      lastQS = qs;
      lastQPass = quests.Has(qs);
    }
    if (U.sULin != lastLine) {
      lastLine = U.sULin;
      lastLPass = lines.Has(U.sULin);
    }
    if (!lastQPass || !lastLPass) continue;
    TSeen& s = seen[static_cast<size_t>(i)];
    s.Pass = true;
    const bool changed = qs != prevQS;
    TVARIATOR* V = changed || !prevV ? (LVARI ? LVARI->GetQuestIQVARI(U.QUEST, U.IQ) : nullptr)
                                     : prevV;
    if (!V)
      ErrAbs("ERR Corvesta.ngUnnoFill( QUEST=<"_cp + qs + "> запись LUNNO №"_cp + IntStr(i) +
             " вариатор Not Assigned!!!"_cp);
    if (V->NK < U.KVARI)
      ErrAbs("ERR Corvesta.ngUnnoFill("_cp + V->QUEST + ")." + IntStr(V->IQ) +
             " № комбинации UN.KVARI="_cp + IntStr(U.KVARI) + " > числа комбинаций VARI.NK = "_cp +
             IntStr(V->NK) + "\r\nLUNNO Index=" + IntStr(i) + " Общее число параметров = "_cp +
             IntStr(V->Count()));
    s.V = V;
    s.sVari = V->GetKS(U.KVARI);
    V->KIdx = U.KVARI;
    if (sPass(s.sVari) && changed) {
      std::vector<std::string> keys;
      if (auto mk = V->MultiKeys())
        for (int k = 0; k < mk->Count(); ++k) keys.push_back((*mk)[k]);
      if (auto dk = V->DiffKeys(prevV == V ? nullptr : prevV))
        for (int k = 0; k < dk->Count(); ++k)
          if (std::find(keys.begin(), keys.end(), (*dk)[k]) == keys.end()) keys.push_back((*dk)[k]);
      for (const std::string& k : keys) {
        if (std::find(Out.Slots.begin(), Out.Slots.begin() + nSlots, k) != Out.Slots.begin() + nSlots)
          continue;
        if (nSlots == kUnnoSlots) {
          if (!warned13) WARNAbs("Кол-во переменных полей более "_cp + "12");
          warned13 = true;
          continue;
        }
        Out.Slots[static_cast<size_t>(nSlots++)] = k;
      }
    }
    prevQS = qs;
    prevV = V;
  }
  Out.AnyProfile = count > 0;
  // second pass: the rows
  bool measures = false;
  for (int g = 0; g < US_Count; ++g)
    measures = measures || (In.On[static_cast<size_t>(g)] && g != US_K && g != US_TT && g != US_R);
  int32_t n = 0;
  prevQS.clear();
  const int32_t first = P.FirstRow, last = P.FirstRow + P.PageRows - 1;
  for (int32_t i = 0; i < count; ++i) {
    const TSeen& s = seen[static_cast<size_t>(i)];
    if (!s.Pass) continue;
    TUNNO& U = *List->Items(i);
    const std::string& qs = qsOf[static_cast<size_t>(i)];
    if (In.Told) In.Told->At(0, 0);
    if (qs != prevQS && !TrimSp(prevQS).empty())
      WARN("ОТЛАДКА! - в списке LUNNO в профиле №"_cp + IntStr(i) + " происходит смена квеста."_cp +
           "\r\nдо сих пор шли строки квеста <"_cp + prevQS + ">\r\n теперь пойдут строки квеста <"_cp +
           qs + ">");
    prevQS = qs;
    TVARIATOR* V = s.V;
    const std::string& sv = s.sVari;
    if (!sv.empty() && sFilt && sv.find(In.sVariFilter) == std::string::npos) continue;
    if (!In.ParamFilter.empty()) {
      V->KIdx = U.KVARI;
      bool ok = true;
      // a profile whose variator has no such key does not pass
      for (const auto& [key, val] : In.ParamFilter)
        if (ok && (V->NoKey(key) || V->GetS0(key) != val)) ok = false;
      if (!ok) continue;
    }
    if (In.Told) In.Told->At(U.AddNo, 0);  // the profile's own, till it is loaded anew
    if (U.NDL == 0) {
      WARNAbs("UN.NDL=0!!! UN.sULin=" + U.sULin + " UN.QUEST=" + U.QUEST);
      continue;
    }
    ++n;
    if (In.Paged && (n < first || n > last)) continue;
    V->KIdx = U.KVARI;
    std::vector<std::string> R(kUnnoColumns);
    const TCols& c = Cols();
    R[c.Idx] = IntStr(i);
    R[c.Quest] = U.QUEST;
    R[c.IQ] = IntStr(U.IQ);
    R[c.KVari] = IntStr(U.KVARI);
    R[c.sVari] = sv;
    // the slots hold the keys of every listed quest: blank where this profile's variator has none
    for (int k = 0; k < nSlots; ++k)
      R[UnnoSlotColumn(k + 1)] = V->GetS0(Out.Slots[static_cast<size_t>(k)]);
    if (In.Told) In.Told->At(U.AddNo, ~0u);
    if (measures) UnnoFullForm(U);
    FillGroups(ctx, U, V, R);
    Out.Rows.push_back(std::move(R));
  }
  if (In.Told) In.Told->At(0, 0);
  P.RowCount = n;
  if (n > 0 && n < P.FirstRow) {
    P.FirstRow = ((n - 1) / P.PageRows) * P.PageRows + 1;
    Out.FirstRowText = IntStr(P.FirstRow);
    P.CurRow = P.PageRows - 1;
  } else if (n == 0) {
    P.FirstRow = 0;
  }
}

bool TUnnoTold::Told(const std::string& Text) {
  if (row_ == 0) return false;
  const auto [it, added] = told_.try_emplace({row_, Text}, groups_);
  it->second |= groups_;
  return !added;
}

void TUnnoTold::ForgetGroups(uint32_t Groups, const std::vector<int64_t>* Rows) {
  for (auto it = told_.begin(); it != told_.end();) {
    const bool row = !Rows || std::find(Rows->begin(), Rows->end(), it->first.first) != Rows->end();
    it = row && (it->second & Groups) ? told_.erase(it) : std::next(it);
  }
}

uint32_t UnnoGroupsReading(TUnnoInput In) {
  switch (In) {
    case TUnnoInput::Limits:  // the widths, and the moments divided by the width of I
      return 1u << US_W | 1u << US_M;
    case TUnnoInput::DCut:  // the level curve
      return 1u << US_D;
  }
  return 0;
}

void TUnnoTold::ForgetRows(const std::vector<int64_t>& Rows) {
  for (auto it = told_.begin(); it != told_.end();)
    it = std::find(Rows.begin(), Rows.end(), it->first.first) != Rows.end() ? told_.erase(it)
                                                                           : std::next(it);
}

void TUnnoTold::KeepListed(const std::vector<int64_t>& Listed) {
  for (auto it = told_.begin(); it != told_.end();)
    it = std::binary_search(Listed.begin(), Listed.end(), it->first.first) ? std::next(it)
                                                                           : told_.erase(it);
}

void UnnoFullForm(TUNNO& U) {
  // an undefined symmetry becomes full here, not in the middle of a fill (the depth group's
  // curvature makes it full): a refill shows the same "Sym"
  if (U.KSym != 2) U.MakeFull();
}

void UnnoCOGField(TUNNO& U, bool WavelengthAxis, double WLine, int32_t KMul) {
  UnnoFullForm(U);  // as the table measures it
  U.LamC = 0;        // kept 0 (the grid's middle) where no centre is found
  // a wavelength, an intensity or a continuum that is not finite measures no field: no centre
  // sought (the table names the value)
  bool finite = true;
  for (const TUNNO::TNonFinite& f : U.NonFinite())
    finite = finite && (f.Column == 'Q' || f.Column == 'U' || f.Column == 'V' ||
                        (f.Column == 'C' && U.KCONT == 1));
  if (finite) U.GetLam();
  U.COGivField(WavelengthAxis, WLine, KMul);
}

std::vector<std::pair<int, bool>> UnnoIQUVColumns(bool IQUV,
                                                  const std::array<bool, US_Count>& On) {
  std::vector<std::pair<int, bool>> r;
  auto set = [&](std::initializer_list<const char*> names, bool v) {
    for (const char* s : names) r.emplace_back(UnnoColumnIndex(s), v);
  };
  set({"GxUwV", "GxUwQ", "GxUwU", "GxUvw"}, IQUV && On[US_W]);
  set({"GxUMV1", "GxUMV2", "GxUML", "GxUMQ1", "GxUMQ2", "GxUMU2", "GxUBiv", "GxUBqu"},
      IQUV && On[US_M]);
  set({"GxURVMax"}, IQUV && On[US_D]);
  set({"GxURV", "GxURQ", "GxURU"}, IQUV && On[US_DD]);
  for (const char* s : kButtons[US_L].Columns) r.emplace_back(UnnoColumnIndex(s), IQUV && On[US_L]);
  return r;
}

std::vector<int> UnnoShownColumns(const TUnnoFillOut& Out, const std::array<bool, US_Count>& On) {
  std::vector<bool> shown(kUnnoColumns, false);
  bool any = false;
  for (int s = 1; s <= kUnnoSlots; ++s)
    if (!Out.Slots[static_cast<size_t>(s - 1)].empty()) {
      shown[static_cast<size_t>(UnnoSlotColumn(s))] = true;
      any = true;
    }
  shown[static_cast<size_t>(UnnoColumnIndex("GxUKVari"))] = true;
  shown[static_cast<size_t>(UnnoColumnIndex("GxUsVari"))] = !any;
  for (int s = 0; s < US_Count; ++s)
    if (On[static_cast<size_t>(s)])
      for (const char* n : kButtons[s].Columns) shown[static_cast<size_t>(UnnoColumnIndex(n))] = true;
  if (Out.AnyProfile)
    for (const auto& [c, v] : UnnoIQUVColumns(Out.IQUV, On))
      if (!v) shown[static_cast<size_t>(c)] = false;
  std::vector<int> r;
  for (int i = 0; i < kUnnoColumns; ++i)
    if (shown[static_cast<size_t>(i)]) r.push_back(i);
  return r;
}

bool UnnoSyncPage(TUnnoPageState& P) {
  const int32_t rows = std::max<int32_t>(1, P.PageRows);
  const int32_t page = (P.FirstRow - 1 + P.CurRow) / rows + 1;
  if (page == P.Page) return false;
  P.Page = page;
  return true;
}

void UnnoPageChange(TUnnoPageState& P, int32_t Np, int32_t& SelectRow) {
  SelectRow = -1;
  const int32_t rows = std::max<int32_t>(1, P.PageRows);
  int32_t b = P.CurRow >= 0 ? P.FirstRow + P.CurRow : -1;
  int32_t page = P.Page;
  if (Np > P.Page) {
    if (P.FirstRow == 0) P.FirstRow = 1;
    if (P.RowCount < P.FirstRow + rows) {
      page = Np - 1;
      b = P.RowCount;
    } else {
      P.FirstRow += rows;
      if (b > 0) b = std::min(b + rows, P.RowCount);
      P.FirstRow = std::min(P.FirstRow, P.RowCount);
      page = (P.FirstRow - 1) / rows + 1;
    }
  } else if (Np < P.Page) {
    if (Np != 0) {
      P.FirstRow -= rows;
      if (b > 0) b = std::max(b - rows, 1);
      P.FirstRow = std::max(P.FirstRow, 1);
      page = (P.FirstRow - 1) / rows + 1;
    } else {
      if (P.FirstRow < 2) b = 1;
      else P.FirstRow = 1;
      page = 1;
    }
  }
  P.Page = page;
  if (P.CurRow >= 0 && b >= 0) {
    P.CurRow = b - P.FirstRow;
    if (b <= P.RowCount) SelectRow = P.CurRow;
  }
}

void UnnoKeyUp(TUnnoPageState& P, bool& Refill) {
  Refill = false;
  int32_t row = P.CurRow > 0 ? P.CurRow - 1 : 0;
  if (P.CurRow <= 0 && P.FirstRow > 1) {
    --P.FirstRow;
    Refill = true;
  }
  P.CurRow = std::max(row, 0);
  UnnoSyncPage(P);
}

void UnnoKeyDown(TUnnoPageState& P, bool& Refill) {
  Refill = false;
  int32_t row = P.CurRow;
  if (P.CurRow + 1 == P.PageRows) {
    if (P.RowCount >= P.PageRows + P.FirstRow) {
      ++P.FirstRow;
      Refill = true;
    }
  } else {
    row = P.CurRow + 1;
  }
  if (P.CurRow >= 0) P.CurRow = row;
  UnnoSyncPage(P);
}

std::string UnnoSIdDescriptor(const std::string& C, const TUnnoSIdFields& F) {
  auto set = [](const std::string& s) {
    const std::string t = TrimSp(s);
    return !t.empty() && t != "0";
  };
  std::string blur;
  if (F.Blur != "0") blur = "Vma=" + F.Blur + TrimSp(F.BlurUnit);
  auto withBlur = [&](std::string s) { return blur.empty() ? s : s + "|" + blur; };
  auto is = [&](std::initializer_list<const char*> l) {
    for (const char* s : l)
      if (C == s) return true;
    return false;
  };
  if (is({"RI", "RV", "RQ", "RU", "d0", "dMax", "RVMax", "Lam_C"}))
    return withBlur(set(F.DLam) ? C + "|dLam=" + TrimSp(F.DLam) : C);
  if (is({"width", "dLam"}))
    return withBlur(C + "|dLev=" + TrimSp(F.Level) + "|RLevel=" + TrimSp(F.LevelMode));
  if (is({"wI", "wV", "wQ", "wU", "V/W", "dlV"}))
    return withBlur(set(F.SplitMin) || set(F.SplitMax)
                        ? C + "|slit1=" + TrimSp(F.SplitMin) + "|slit2=" + TrimSp(F.SplitMax)
                        : C);
  if (C.compare(0, 2, "bi") == 0) {
    const bool digit = C.size() >= 3 && C[2] >= '1' && C[2] <= '9';
    return withBlur(digit ? C : C + "|Step=" + TrimSp(F.RStep));
  }
  return C;
}

bool UnnoIsParamColumn(const std::string& Name) {
  if (Name.size() < 8 || Name.compare(0, 3, "GxU") != 0) return false;
  size_t i = 3;
  while (i < Name.size() && Name[i] >= '0' && Name[i] <= '9') ++i;
  return i > 3 && Name.substr(i) == "Vari";
}

bool UnnoBlurConvert(const std::string& LambdaText, const std::string& XText, bool ToKm,
                     std::string& Result) {
  double lam = 0, x = 0;
  if (!Num(LambdaText, lam) || lam < 100 || !Num(XText, x) || !(x > 0)) return false;
  Result = ShortSt(6, ToKm ? x * 299.7924562 / lam : lam * x / 299.7924562);
  return true;
}

std::string UnnoCFRFCheck(const std::vector<TUnnoRowRef>& Rows) {
  if (Rows.empty()) return {};
  const std::string g =
      "Для вычисления ф-ий вклада/отклика в списке профилей Стокса\r\nв поле sVari должны быть "
      "вариации высоты пробного слоя\r\nПоле sVari должно содержать слово вида \"#XM=число\"!"_cp;
  const std::string q0 = Rows[0].Quest;
  const int32_t s0 = Rows[0].IQ;
  int32_t n = -1;
  for (size_t i = 0; i < Rows.size(); ++i) {
    const TUnnoRowRef& r = Rows[i];
    if (r.Quest != q0 || r.IQ != s0) continue;
    const int32_t w = WordCount(r.sVari);
    if (n < 0) n = w;
    else if (w != n)
      return "В поле sVari в строке "_cp + IntStr(static_cast<int32_t>(i)) +
             " изменилось число слов с "_cp + IntStr(n) + " на "_cp + IntStr(w) +
             "\r\nНа этот случай надо менять что-то в программе!"_cp;
    const size_t at = r.sVari.find("#XM=");
    if (at == std::string::npos)
      return "Строка "_cp + IntStr(static_cast<int32_t>(i) + 1) +
             " не содержит слова, которое начинается с \"#XM=\""_cp + "\r\n\r\n" + g;
    std::string v = r.sVari.substr(at + 4);
    v = v.substr(0, v.find(' '));
    if (!IsNumChars(v))
      return "Строка "_cp + IntStr(static_cast<int32_t>(i) + 1) +
             " содержит значение параметра #XM равное <"_cp + v + ">, а это не число!"_cp +
             "\r\n\r\n" + g;
  }
  return {};
}

void UnnoCFRF(TJob& Job, TLUNNO& List, TLVARI& LVARI, const std::vector<TUnnoRowRef>& Rows,
              const std::vector<std::string>& Captions, const std::string& SId,
              const std::string& Filter, const std::vector<std::string>& Quests,
              const std::vector<std::string>& Lines, std::vector<std::string>& Stored) {
  Stored.clear();
  if (Rows.empty()) return;
  const std::string bad = UnnoCFRFCheck(Rows);
  if (!bad.empty()) {
    WARNAbs(bad);
    return;
  }
  const size_t bar = SId.find('|');
  const std::string c = bar == std::string::npos ? SId : SId.substr(0, bar);
  if (std::find(Captions.begin(), Captions.end(), c) == Captions.end()) {
    WARNAbs("Среди колонок не найдена колонка с заголовком <"_cp + c + ">!");
    return;
  }
  // the extraction for the quest step the checks ran on: the table's first row's profile
  if (Rows[0].Idx < 0 || Rows[0].Idx >= List.Count()) return;
  TUNNO& P = *List.Items(Rows[0].Idx);
  const std::string quest = P.QUEST, qs = QuestStep(P);
  const int32_t step = P.IQ;
  TVARIATOR* V = LVARI.GetIQuestVARI(quest, step);
  if (!V) ErrAbs("CFRF: нет вариатора квеста "_cp + qs);
  V->GetNJPar();
  auto xm = V->GetValsSL("XM");
  const int32_t nxm = xm ? xm->Count() : 0;
  if (nxm == 0) ErrAbs("CFRF: у вариатора "_cp + qs + " нет ключа XM"_cp);
  const int32_t groups = V->NK / nxm;
  const TNameSet qset(Quests), lset(Lines);
  const std::string name = qset.Has(quest) ? quest : qs;
  // the slices are extracted first; the keeper changes only when the job was not cancelled
  std::vector<int32_t> slices;
  if (qset.Has(name)) {
    for (int32_t g = 1; g <= groups; ++g) {
      if (!Job.Step(g - 1, groups, "CFRF " + qs + " " + IntStr(g) + "/" + IntStr(groups))) return;
      TARe x, y;
      if (!List.ExtractCFRF(SId, quest, x, y, g, step, Filter) || NOf(y) == 0) continue;
      if (!lset.Has(V->GetS0("LIN"))) continue;
      if (TrimSp(V->GetS0("MOD")).empty()) {
        WARNAbs("Не профиля Стокса для квеста "_cp + qs +
                " не задана модель фотосферы -\r\nнельзя сформировать вектор CFRF!"_cp);
        break;
      }
      slices.push_back(g);
    }
    if (Job.Cancelled()) return;
    for (int32_t g : slices) {
      std::string vec;
      if (StoreCFRF(List, SId, quest, step, g, Filter, vec)) Stored.push_back(vec);
    }
  }
  if (slices.empty() && !qset.Has(name)) {
    std::string l;
    for (const std::string& q : Quests) l += "\r\n" + q;
    WARNAbs("QUEST с именем \""_cp + quest + "\" или \""_cp + qs + "\" не найден в списке:"_cp + l);
  }
}

std::unique_ptr<TStringList> UnnoTableDump(const std::vector<std::string>& Captions,
                                           const std::vector<std::vector<std::string>>& Rows) {
  auto page = std::make_unique<TStringList>();
  std::string h;
  for (const std::string& c : Captions) h += " " + c;
  page->Add(h);
  for (const auto& row : Rows) {
    std::string l;
    for (const std::string& t : row) {
      std::string w = TrimSp(t);
      // a blank cell as a blank inside one, so the cells after it stay under their captions
      if (w.empty()) w = "_";
      std::replace(w.begin(), w.end(), ' ', '_');
      l += " " + w;
    }
    page->Add(l);
  }
  if (page->Count() > 2) LineTabStrings(page.get(), 2);
  return page;
}

std::unique_ptr<TStringList> UnnoQuantityTable(TLUNNO& List, TLVARI* LVARI,
                                               const std::vector<int32_t>& Rows,
                                               const std::string& Key0) {
  if (Rows.empty()) {
    WARNAbs("Таблица профилей пуста!"_cp);
    return nullptr;
  }
  std::string key = Key0;
  if (key == "RV" || key == "RQ" || key == "RI" || key == "RU") key = key.substr(1);
  const bool stokes = key == "V" || key == "Q" || key == "I" || key == "U" || key == "IV" ||
                      key == "IQ";
  const bool slope = key == "I/L";
  if (!stokes && !slope) {
    WARNAbs("Величина <"_cp + Key0 + "> не поддерживается: только RI, RV, RQ, RU, IV, IQ и I/L"_cp);
    return nullptr;
  }
  TARe dl;
  List.Items(Rows[0])->GetDLmA(dl);
  int32_t n = NOf(dl);
  std::string head = "DL";
  std::vector<TARe> cols;
  TARe mid;
  double lamb = 0;
  for (int32_t idx : Rows) {
    TUNNO& U = *List.Items(idx);
    TVARIATOR* V = LVARI ? LVARI->GetIQuestVARI(U.QUEST, U.IQ) : nullptr;
    std::string name = V ? V->GetKS(U.KVARI) : std::string();
    name.erase(std::remove(name.begin(), name.end(), '#'), name.end());
    name = TrimSp(name);
    std::replace(name.begin(), name.end(), ' ', '_');
    TARe d;
    U.GetDLmA(d);
    if (NOf(d) != NOf(dl) || !AReSame(d, dl, 0.001)) continue;
    head += " " + name;
    TARe y;
    if (stokes) {
      U.GetUPar(key, y);
    } else {
      U.GetDerivI(y, mid);
      lamb = U.LAMB;
    }
    cols.push_back(std::move(y));
  }
  if (slope) n = n - 1;
  auto page = std::make_unique<TStringList>();
  page->Add(head);
  for (int32_t i = 1; i <= n; ++i) {
    std::string l = stokes ? ShortSt(5, dl[static_cast<size_t>(i)])
                           : ShortSt(5, (mid[static_cast<size_t>(i)] - lamb) * 1000);
    for (const TARe& y : cols)
      l += " " + (stokes ? ShortSt(9, i < static_cast<int32_t>(y.size()) ? y[static_cast<size_t>(i)] : 0)
                         : ShortSt(8, i < static_cast<int32_t>(y.size()) ? y[static_cast<size_t>(i)] : 0));
    page->Add(l);
  }
  if (page->Count() > 1) LineTabStrings(page.get(), 1);
  return page;
}

std::unique_ptr<TStringList> UnnoCustomReport(TLUNNO& List, const std::vector<int32_t>& Rows,
                                              const std::vector<std::string>& SVari,
                                              const std::string& Option, const std::string& RStep) {
  char opt = Option.empty() ? 'W' : Option[0];
  double dmax = 0;
  for (int32_t idx : Rows) dmax = std::max(dmax, List.Items(idx)->Depth);
  dmax *= 100;
  double step = 0;
  if (!Num(RStep, step)) step = 0;
  if (step == 0) step = 2;
  // (a depth without a number gives no column, and no count beyond an integer's)
  const double levels = dmax / step;
  const int32_t n = levels >= 1 ? static_cast<int32_t>(std::min(std::trunc(levels), 1e4)) : 0;
  std::string h = "sVari";
  for (int32_t e = 1; e <= n; ++e) {
    const std::string d = FDecSt(1, e * step);
    if (opt == '2') h += " Ld" + d + " Rd" + d;
    else if (opt == 'L') h += " Ld" + d;
    else if (opt == 'R') h += " Rd" + d;
    else h += " d" + d;
  }
  auto page = std::make_unique<TStringList>();
  page->Add(h);
  for (size_t r = 0; r < Rows.size(); ++r) {
    TUNNO& U = *List.Items(Rows[r]);
    std::string l = r < SVari.size() ? SVari[r] : std::string();
    std::replace(l.begin(), l.end(), ' ', '_');
    for (int32_t e = 1; e <= n; ++e) {
      const double x = step * e / 100;
      double left = 0, right = 0;
      switch (opt) {
        case 'W': l += " " + EFSt(8, U.WidthAt('1', x)); break;
        case 'b': l += " " + FDecSt(8, U.BisecAt('1', x)); break;
        case '2':
          U.WingsLamVD('1', x, left, right);
          l += " " + FDecSt(8, left) + " " + FDecSt(8, right);
          break;
        case 'L':
          U.WingsLamVD('1', x, left, right);
          l += " " + FDecSt(9, left);
          break;
        case 'R':
          U.WingsLamVD('1', x, left, right);
          l += " " + FDecSt(9, right);
          break;
        default: l += " " + EFSt(8, U.WidthAt('1', x)); break;
      }
    }
    page->Add(l);
  }
  if (page->Count() > 2) LineTabStrings(page.get(), 2);
  return page;
}
