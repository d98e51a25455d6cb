/*
 * Integrates hydrostatic equilibrium down through a stellar model, turning a premodel's theta into
 * gas pressure, electron pressure and opacity. doION reads the settings, fills the element lists
 * and the opacity vector, then hands over to CREMOD, which works from the top point N to point 1.
 * At a layer PPTFUN must run before SahaAll and SahaAll before the electron-pressure solver,
 * because they pass results through the thread's TION state, not through arguments. The two
 * pressures depend on one another, so the electron-pressure iteration runs inside the gas-pressure
 * one, and OPTIMUM retunes the damping factor of both.
 */
#include "models/physics/cvIon.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "foundation/cvFile.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "linedata/cvMend.h"
#include "models/cvModServices.h"
#include "models/cvOTL.h"
#include "models/cvPMod.h"
#include "models/physics/cvKappa.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvCont.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVemo.h"
#include "platform/FileErr.h"

namespace {
// Links theta and temperature by T = kTheta / theta, so theta 0.8 is about 6300 K.
constexpr double kTheta = 5039.9345841032444118;
constexpr double kLn10 = 2.302585092994046;

// One state per thread, so builds on different threads do not mix their layers or damping factors.
// It also carries values from one step of a build to the next, which makes the order of calls
// matter.
thread_local TION tIon;
// The calculation log of the running build (nullptr: none open).
thread_local TTextFile* tLog = nullptr;

// The layer and element arrays count from 1 and leave slot 0 unused, so the index is cast without
// subtracting 1.
inline size_t Ix(int32_t i) { return static_cast<size_t>(i); }

// The caller has built Text before the channel is tested; costly messages in the loops therefore
// test ChanOn themselves first.
void Trace(int Ch, const std::string& Text) {
  if (ChanOn(Ch)) Sayer->ChanLog(Ch, Text);
}

void LogLine(const std::string& Text) {
  if (tLog && tLog->IsOpen()) tLog->WriteLn(Text);
}

// "K=<layer> X=<depth>" of the layer being solved, for error texts.
std::string LayerText() {
  const TION& S = tIon;
  return "K=" + IntStr(S.Layer) + " X=" + FSt(5, 2, S.LayerX);
}

TVARIATOR& Vari() {
  TVARIATOR* V = VariCtx().VARI;
  if (!V) ModFatal("doION: нет текущего вариатора VARI!"_cp);
  return *V;
}

TMEND& Mend() {
  TMEND* m = Elements();
  if (!m) ModFatal("doION: не загружена таблица элементов MEND!"_cp);
  return *m;
}

// A theta that is zero, negative or NaN gives 273 K, so PPTFUN gets a positive temperature from
// such input. The negated comparison is what catches NaN.
double TempOf(double Teta) {
  double t = Teta > 0 ? kTheta / Teta : 0;
  if (!(t > 0)) t = 273;
  return t;
}

// A pressure of zero or less is stored as 0, which reads the same as the logarithm of a pressure
// of 1.
double LgP(double P) { return P > 0 ? std::log10(P) : 0; }

// Restores the state of the log on every exit of doION: closed, and removed when (nearly)
// empty, so that a build that logs nothing leaves no log, the earlier build's neither. The log is
// written the one way of every rewrite (a copy beside it renamed over it): a log cut by a full
// disk leaves the earlier one as it was and is named.
class TLogScope {
 public:
  explicit TLogScope(const std::string& Path) : path_(Path) {
    if (path_.empty()) return;
    ForceFileDir(path_);
    tmp_ = TempCopyName(path_);
    file_.Assign(tmp_);
    file_.Rewrite();
    IOCheck("Rewrite", path_);  // a failure names the log, not its copy
    // Set after the check has passed: a constructor that throws gets no destructor call, and tLog
    // would be left pointing at a destroyed file.
    tLog = &file_;
  }
  // Clears tLog before closing, so that LogLine cannot write to a closed file. The size is
  // measured after the close, when buffered text has reached the disk; a copy of 0 to 2 bytes
  // counts as empty. Errors are turned into a warning here, because an exception leaving a
  // destructor would end the program.
  ~TLogScope() {
    if (path_.empty()) return;
    tLog = nullptr;
    try {
      file_.Close();
      if (platform::FileSizeOf(tmp_) < 3) {
        std::remove(platform::SysPath(tmp_).c_str());
        DelFileSS(path_);
      } else {
        RenameOver(tmp_, path_);
      }
    } catch (const std::exception& e) {
      std::remove(platform::SysPath(tmp_).c_str());
      WARNAbs("doION: журнал <"_cp + path_ + "> не записан ("_cp +
              CopyErrorAsFile(e.what(), tmp_, path_) + ")");
    }
  }
  TLogScope(const TLogScope&) = delete;
  TLogScope& operator=(const TLogScope&) = delete;

 private:
  std::string path_, tmp_;
  TTextFile file_;
};
}  // namespace

TION& IonState() { return tIon; }

// ---------------------------------------------------------------------------------------------
// Partition functions, Saha factors, electrons per nucleus

void PPTFUN(double T) {
  // Fills U0, U1 and U2 of elements 1 to NAT for temperature T. SahaAll reads these values, so a
  // new temperature needs both calls, this one first.
  if (T <= 0) ModFatal("PPTFUN Температура = "_cp + ReSt(T) + " <=0 !!!");
  TION& S = tIon;
  TMEND& m = Mend();
  for (int32_t k = 1; k <= S.NAT; ++k) {
    TIonElement& e = S.AT[Ix(k)];
    const TATOM* a = m.GetAtom(e.Z);
    e.U0 = a->CalcU(0, T);
    e.U1 = a->CalcU(1, T);
    // Hydrogen has one electron and so no second ionisation stage; the zero here goes with the
    // zero S2 in SahaAll.
    e.U2 = e.Z < 2 ? 0 : a->CalcU(2, T);
    if (ChanOn(14))
      Sayer->ChanLog(14, "T=" + EFSt(4, T) + " ЭЛ-Т="_cp + e.Sym + " U0+1+2=" + EFSt(4, e.U0) +
                             "+" + EFSt(4, e.U1) + "+" + EFSt(4, e.U2) + "=" +
                             EFSt(4, e.U0 + e.U1 + e.U2));
  }
}

// Leaves the electron pressure out of the factors, so they stay valid through the whole pressure
// iteration of a layer; fPELA and HStep divide by the current Pe. A zero lower partition function
// gives a factor of 0, meaning no ionisation.
void SahaAll(double T) {
  TION& S = tIon;
  for (int32_t k = 1; k <= S.NAT; ++k) {
    TIonElement& e = S.AT[Ix(k)];
    e.S1 = e.U0 != 0 ? SahaPhi(T, e.EION1, e.U0, e.U1) : 0;
    e.S2 = e.Z < 2 || e.U1 == 0 ? 0 : SahaPhi(T, e.EION2, e.U1, e.U2);
    if (ChanOn(14))
      LogLine("T=" + FSt(6, 0, T) + " " + e.Sym + " EIon1=" + FSt(6, 3, e.EION1) +
              " EIon2=" + FSt(6, 3, e.EION2) + " S1=" + EWSt(12, e.S1) + " S2=" + EWSt(12, e.S2));
  }
}

// Returns the free electrons element K gives per nucleus of the whole mixture. r1 and r2 are the
// ratios of neighbouring ionisation stages, f1 and f2 the shares of singly and doubly ionised
// atoms. With r1 = 4 and r2 = 0.5 the stages stand as 1 : 4 : 2, so f1 = 4/7, f2 = 2/7 and the
// atom gives 8/7 electrons, then weighted by BETTA. Pe must be above zero.
double fPELA(int32_t K, double Pe) {
  const TIonElement& e = tIon.AT[Ix(K)];
  const double r1 = e.S1 / Pe;
  double r2 = K == 1 ? 0 : e.S2 / Pe;
  // So small a ratio counts as no second ionisation, and f2 takes its zero branch instead of
  // dividing by it.
  if (r2 < 1e-24) r2 = 0;
  const double f1 = r1 > 0 ? 1 / (r2 + 1 / r1 + 1) : 0;
  const double f2 = r2 > 0 ? 1 / (1 / (r1 * r2) + 1 / r2 + 1) : 0;
  const double r = (2 * f2 + f1) * e.BETTA;
  if (r == 0)
    WARNAbs("fPELA - расчет доли электронов атома \""_cp + e.Sym + "\" возвращает \"0\" для PE="_cp +
            ReSt(Pe) + " BETTA=" + ReSt(e.BETTA) + " S1=" + ReSt(e.S1) + " S2=" + ReSt(e.S2));
  return r;
}

// One undamped step: with s electrons per nucleus at the old pressure, electrons make up s / (s +
// 1) of all particles and carry that share of PG. For s = 0.25 and PG = 1000 the new Pe is 200.
void PeStep(double& Pe, double PG, double Old) {
  if (ChanOn(12)) {
    Sayer->ChanLog(12, "ДОЛИ АТОМОВ В 1-ОЙ И 2-ОЙ СТАДИЯХ ИОНИЗАЦИИ, ВКЛАД ЭЛ-НОВ ОТ ДАННОГО ЭЛЕМЕНТА:"_cp);
    Sayer->ChanLog(12, "АТОМ  N10     N21      N20    ИОНЫ-1    ИОНЫ-2 ЭЛ-НЫ/ЯДРА ЭЛ-НЫ_ЭЛ-ТА/ВСЕ_ЯДРА"_cp);
  }
  double s = 0;
  for (int32_t k = 1; k <= tIon.NAT; ++k) s += fPELA(k, Old);
  Trace(12, "ОТНОШ.ЧИСЛА ЭЛ-НОВ К ЧИСЛУ ВСЕХ ЯДЕР:"_cp + ReSt(s));
  Pe = PG * s / (s + 1);
  if (ChanOn(7))
    Sayer->ChanLog(7, "ЭЛ.ДАВЛЕНИЕ БЫЛО:"_cp + ReSt(Old) + " СТАЛО:"_cp + ReSt(Pe) + " PG=" +
                          ReSt(PG) + " Ne/Nвсех ядер="_cp + ReSt(s));
}

// Finds the damping factor with which a single step from X1 towards X2 would have landed on the
// solution X. X1 = 100, X2 = 200 and X = 160 give 0.6, and RelaxStep(0.6, 200, 100) is 160 again.
// Equal X1 and X2 leave F as it was. The ratio q serves the warnings alone.
void OPTIMUM(double& F, double X2, double X1, double X) {
  if (X2 == X1) return;
  const double q = X2 == 0 ? 1 : std::fabs(X1 / X2);
  F = (X - X1) / (X2 - X1);
  if (q >= 10)
    WARN("OPTIMUM-W-X1/X2=" + EFSt(3, q) + ">10 OPT(" + EFSt(4, X1) + "=>" + EFSt(4, F));
  else if (q <= 0.1)
    WARN("OPTIMUM-W-X1/X2=" + EFSt(3, q) + " < 1/10 OPT" + EFSt(4, X1) + "=>" + EFSt(4, F));
  Trace(10, "OPTIMNEW [" + EFSt(5, X1) + "," + EFSt(5, X2) + "] X=" + EFSt(5, X) +
                " => OPTIMUM=" + EFSt(5, F));
}

// Repeats PeStep with damping until the relative change falls below EPS. The Saha factors must
// already belong to T, which is used here for messages only. OPT_PE comes from the previous
// solution and is retuned for the next.
double FINDPE(double Pe, double EPS, double PG, double T) {
  TION& S = tIon;
  Trace(1, "FINDPE(T=" + FSt(6, 0, T) + ",PG=" + FSt(4, 2, PG) + ",PE0=" + FSt(4, 2, Pe) +
               " STARTED");
  double old = 0, x1 = 0, x2 = 0;
  for (int32_t step = 1;; ++step) {
    if (step > IonMaxPeSteps)
      ErrAbs("CREMOD: электронное давление не сошлось за "_cp + IntStr(IonMaxPeSteps) +
             " шагов на слое "_cp + LayerText() + " (T=" + FSt(6, 0, T) + " PG=" + ReSt(PG) +
             " PE=" + ReSt(Pe) + ")");
    old = Pe;
    PeStep(Pe, PG, old);
    // The first undamped step is kept, since OPTIMUM compares it with the final pressure. If the
    // loop ends on this very step, the formula gives the same factor back.
    if (step == 1) {
      x1 = old;
      x2 = Pe;
    }
    Pe = RelaxStep(S.OPT_PE, Pe, old);
    // Stops before a zero, negative or non-finite pressure becomes the divisor of the next fPELA.
    if (!std::isfinite(Pe) || Pe <= 0)
      ErrAbs("CREMOD: электронное давление PE="_cp + ReSt(Pe) + " на слое "_cp + LayerText() +
             " (T=" + FSt(6, 0, T) + " PG=" + ReSt(PG) + ")");
    if (std::fabs(Pe - old) / Pe < EPS) break;
  }
  OPTIMUM(S.OPT_PE, x2, x1, Pe);
  Trace(7, "ИТАК PE="_cp + ReSt(Pe));
  Trace(1, "FINDPE ENDED");
  return Pe;
}

// Sums the electrons of elements 2 to NAT and rescales from per nucleus of the mixture to per
// hydrogen nucleus, the unit HStep works in. It relies on hydrogen being element 1.
double FINDQ(double Pe) {
  TION& S = tIon;
  // Warns once per build: CREMOD clears the flag at its start.
  if (!S.WarnedFINDQ) {
    WARNAbs("Вариант расчета Pe, который не должен вызываться!"_cp);
    S.WarnedFINDQ = true;
  }
  Trace(1, "FINDQ STARTED");
  double s = 0;
  for (int32_t k = 2; k <= S.NAT; ++k) s += fPELA(k, Pe);
  return S.NAT < 1 || S.AT[1].BETTA == 0 ? 0 : s / S.AT[1].BETTA;
}

// One step of the balance with hydrogen molecules, counted per hydrogen nucleus. V is the share of
// neutral atoms, y that of molecules and e the electrons. The quadratic in V comes from x4 * V * V
// = e * y, with y = (1 - F * V) / m and e both written through V. K1, K2 and K3 must have been set
// for the current temperature.
void HStep(double& Pe, double& V, double PG, double Old) {
  TION& S = tIon;
  const TIonElement& h = S.AT[1];
  const double x1 = h.S1 / Old, x2 = Old / S.K1, x3 = Old / S.K3, x4 = Old / S.K2;
  const double d = FINDQ(Old);
  const double F = x1 + 1 + x2, G = x1 - x2, hh = x1 * x3 / x4, m = 2 * (hh + 1);
  const double A = x4 * m * m + m * F * G - hh * F * F;
  const double B = 2 * F * hh - G * m + F * m * d;
  const double C = -(m * d + hh);
  const double disc = B * B - 4 * A * C;
  // A zero A would divide by zero in the root; the negated comparison also rejects a NaN
  // discriminant.
  if (A == 0 || !(disc >= 0))
    ErrAbs("FNDHPE: уравнение баланса водорода не имеет решения (A="_cp + ReSt(A) + " D=" +
           ReSt(disc) + ") на слое "_cp + LayerText());
  // C is not positive for a positive Pe, so with A above zero this is the root that is not
  // negative.
  V = (std::sqrt(disc) - B) / (2 * A);
  const double y = (1 - F * V) / m;
  const double e = x1 * V - x2 * V + hh * y + d;
  const double sum = Mend().SumAbund;
  Pe = PG / (sum / h.BETTA / e + 1);
  if (ChanOn(7))
    Sayer->ChanLog(7, "ЭЛ.ДАВЛЕНИЕ БЫЛО:"_cp + ReSt(Old) + " СТАЛО:"_cp + ReSt(Pe));
}

double FNDHPE(double& V, double Pe, double EPS, double PG, double T) {
  TION& S = tIon;
  if (!S.WarnedFNDHPE) {
    WARNAbs("Этот вариант процедуры нахождения электронного давлениядает абсолютно нереальные значения Pg!"_cp);
    S.WarnedFNDHPE = true;
  }
  Trace(1, "FNDHPE STARTED");
  if (S.NAT < 1 || S.AT[1].Z != 1)
    ErrAbs("FNDHPE: список элементов ионизации (#ATI) должен начинаться с водорода"_cp);
  // The constants depend on temperature alone, so they are computed once before the loop and read
  // by HStep from the state.
  const double th = kTheta / T;
  S.K1 = std::pow(10.0, 2.5 * std::log10(T) + 0.1249 - 0.747 * th);
  S.K2 = std::pow(10.0, 12.533505 - 4.9251644 * th + 0.056191273 * th * th -
                            0.0032687661 * th * th * th);
  S.K3 = std::pow(10.0, 11.206998 - 2.7942767 * th - 0.079196803 * th * th +
                            0.024790744 * th * th * th);
  double old = 0, x1 = 0, x2 = 0;
  for (int32_t step = 1;; ++step) {
    if (step > IonMaxPeSteps)
      ErrAbs("CREMOD: электронное давление (FNDHPE) не сошлось за "_cp + IntStr(IonMaxPeSteps) +
             " шагов на слое "_cp + LayerText());
    old = Pe;
    HStep(Pe, V, PG, old);
    if (step == 1) {
      x1 = old;
      x2 = Pe;
    }
    Pe = RelaxStep(S.OPT_PE, Pe, old);
    if (!std::isfinite(Pe))
      ErrAbs("CREMOD: электронное давление PE="_cp + ReSt(Pe) + " на слое "_cp + LayerText());
    // A pressure smaller in size than EPS ends the loop too, before the relative test divides by
    // it.
    if (std::fabs(Pe) < EPS || std::fabs(Pe - old) / std::fabs(Pe) < EPS) break;
  }
  OPTIMUM(S.OPT_PE, x2, x1, Pe);
  if (ChanOn(7)) LogLine("ИТАК PE="_cp + ReSt(Pe));
  Trace(1, "FNDHPE ENDED");
  return Pe;
}

// ---------------------------------------------------------------------------------------------
// The build

namespace {
// Electron pressure by the solver the trace mask chooses (bit 17: FINDPE).
double SolvePe(double& V, double Pe, double PG, double T) {
  // V scales the opacity in CREMOD. FINDPE has no such share to return, so 1 leaves the product of
  // table opacity and Pe unchanged.
  if (ChanOn(17)) {
    V = 1;
    return FINDPE(Pe, IonEps, PG, T);
  }
  return FNDHPE(V, Pe, IonEps, PG, T);
}

// Points count from 1, so an array for N points needs N + 1 elements. A null vector is reported as
// "?".
void NeedPoints(const TVEMO* V, int32_t N, const std::string& Model) {
  if (!V || V->N < N || static_cast<int32_t>(V->A.size()) < N + 1)
    ErrAbs("CREMOD: у модели "_cp + Model + " вектор "_cp + (V ? V->NAME : std::string("?")) +
           " короче "_cp + IntStr(N) + " точек"_cp);
}
}  // namespace

// Needs WorkName, KAPERPE, MAS0 and OPT_PE set by doION. Results collect in local arrays, so a
// cancel or an error on the way discards them and LGPG, LGPE, KAP5 and T keep their values.
bool CREMOD(TJob& Job) {
  TION& S = tIon;
  Trace(1, "CREMOD STARTED");
  TLVEMO& K = Keeper();
  const std::string M = S.WorkName;
  TVEMO* teta = K.NeedWrkVeMo("TETA0", M, "", 1);
  TVEMO* pg0 = K.NeedWrkVeMo("PG0", M, "", 1);
  TVEMO* pe0 = K.NeedWrkVeMo("PE0", M, "", 1);
  const int32_t N = teta->N;
  if (N < 2) ErrAbs("CREMOD: у модели "_cp + M + " в векторе TETA0 меньше двух точек"_cp);
  Trace(1, "CREMOD TETA0[" + IntStr(N) + "] = " + FSt(5, 3, teta->A[Ix(N)]));
  TVEMO* X = K.InitVEMO(M, "X", "", 1);
  TVEMO* T = K.FindOrInitVEMO(M, "T", "", 1);
  TVEMO* LGPG = K.InitVEMO(M, "LGPG", "", 1);
  TVEMO* LGPE = K.InitVEMO(M, "LGPE", "", 1);
  TVEMO* KAP5 = K.InitVEMO(M, "KAP5", "", 1);
  NeedPoints(X, N, M);
  NeedPoints(pg0, N, M);
  NeedPoints(pe0, N, M);
  NeedPoints(S.KAPERPE, N, M);
  const TARe& x = X->A;
  const TARe& kpe = S.KAPERPE->A;
  // the new values; the vectors take them only when the whole build is done
  TARe lgpg(Ix(N) + 1, 0.0), lgpe(Ix(N) + 1, 0.0), kap(Ix(N) + 1, 0.0), tt(Ix(N) + 1, 0.0);
  double v = 1;
  S.WarnedFNDHPE = S.WarnedFINDQ = false;

  // the top point
  S.Layer = N;
  S.LayerX = x[Ix(N)];
  double PG = pg0->A[Ix(N)];
  if (PG <= 0) {
    WARNAbs("для вектора "_cp + pg0->NAME + " модели "_cp + pg0->sMOD + " на верхнем уровне (N="_cp +
            IntStr(N) + ") PG = " + EFSt(4, PG) + " => меняем знак!"_cp);
    PG = -PG;
  }
  // A column mass given in #MAS0 overrides the premodel's top pressure: 0.01 gives 0.01 * 27380 =
  // 273.8. Without one the mass is derived from that pressure and kept in the state.
  if (S.MAS0 > 0)
    PG = S.MAS0 * IonGravity;
  else
    S.MAS0 = PG / IonGravity;
  if (!(PG > 0))
    ErrAbs("CREMOD: у модели "_cp + M + " давление на верхнем уровне PG="_cp + ReSt(PG) +
           " (N=" + IntStr(N) + ")");
  double Pe = pe0->A[Ix(N)];
  // Just a starting guess for the solver when the premodel has no usable electron pressure.
  if (!(Pe > 0)) Pe = PG * 1e-4;
  double Tk = TempOf(teta->A[Ix(N)]);
  PPTFUN(Tk);
  SahaAll(Tk);
  Pe = SolvePe(v, Pe, PG, Tk);
  double kappa = kpe[Ix(N)] * Pe * v;
  lgpg[Ix(N)] = LgP(PG);
  lgpe[Ix(N)] = LgP(Pe);
  kap[Ix(N)] = kappa;
  tt[Ix(N)] = Tk;
  // P15: Pg^1.5 at the layer above, integrated from the top:
  //   d(Pg^1.5)/dX = 1.5 sqrt(Pg) dPg/dX = 1.5 g ln10 sqrt(Pg) tau / kappa
  double P15 = PG * std::sqrt(PG);
  // fUp is the integrand at the upper end of the next interval, without its constant factors. An
  // opacity of almost nothing gives 0 instead of a division by zero.
  double fUp = kappa > 1e-30 ? std::sqrt(PG) * std::pow(10.0, x[Ix(N)]) / kappa : 0;
  S.OPT_PG = 0.68;

  for (int32_t i = N - 1; i >= 1; --i) {
    // A cancel leaves here with the vectors untouched. For N = 72 the count runs from 1 to 71 of
    // 71.
    if (!Job.Step(N - i, N - 1, "CREMOD K=" + IntStr(i) + "/" + IntStr(N))) return false;
    S.Layer = i;
    S.LayerX = x[Ix(i)];
    const double tau = std::pow(10.0, x[Ix(i)]);
    // Point N is the top, so lg tau grows as i falls and the step is positive.
    const double dX = x[Ix(i)] - x[Ix(i + 1)];
    Tk = TempOf(teta->A[Ix(i)]);
    PPTFUN(Tk);
    SahaAll(Tk);
    if (ChanOn(21))
      Sayer->ChanLog(21, "CREMOD " + M + " K=" + IntStr(i) + " X=" + FSt(5, 2, x[Ix(i)]) +
                             " T=" + FSt(5, 0, Tk) + " lgPG=" + FSt(5, 2, LgP(PG)) +
                             " lgPE=" + FSt(6, 2, LgP(Pe)) + " EPSPE=" + FSt(8, 6, IonEps));
    // PG and Pe still hold the values of the layer above and serve as the first guess.
    double x1 = 0, x2 = 0, P15i = P15, DPG = 0;
    for (int32_t step = 1;; ++step) {
      if (!Job.Checkpoint()) return false;
      if (step > IonMaxPgSteps)
        ErrAbs("CREMOD: газовое давление не сошлось за "_cp + IntStr(IonMaxPgSteps) +
               " шагов на слое "_cp + LayerText() + " (DPG=" + EFSt(4, DPG) + ")");
      Pe = SolvePe(v, Pe, PG, Tk);
      // With PG at 0 the term f vanishes, and the new pressure comes from P15 and fUp alone.
      if (PG < 1e-50) {
        WARNAbs("PG=" + ReSt(PG));
        PG = 0;
      }
      kappa = kpe[Ix(i)] * Pe * v;
      const double f = kappa > 1e-30 ? std::sqrt(PG) * tau / kappa : 0;
      // Trapezoid over the interval, restarted from P15 on each pass so that repeated steps do not
      // pile up. With dX = 0.1 and both integrands 1 it adds 1.5 * 27380 * 2.302585 * 0.1, about
      // 9457.
      P15i = P15 + 1.5 * IonGravity * kLn10 * dX * 0.5 * (fUp + f);
      // Checked before the power 2/3, which gives NaN for a negative base.
      if (!(P15i > 0) || !std::isfinite(P15i))
        ErrAbs("CREMOD: интеграл давления PG^1.5="_cp + ReSt(P15i) + " на слое "_cp + LayerText());
      const double PGn = std::pow(P15i, 2.0 / 3.0);
      DPG = std::fabs((PGn - PG) / PGn);
      if (ChanOn(21))
        Sayer->ChanLog(21, "CREMOD X=" + FSt(5, 2, x[Ix(i)]) + " DPG=" + FSt(8, 4, DPG));
      if (ChanOn(15))
        Sayer->ChanLog(15, "K=" + PadLeft(IntStr(i), 3) + " PG->PG:" + EFSt(6, PG) + EFSt(6, PGn));
      if (step == 1) {
        x1 = PG;
        x2 = PGn;
      }
      double PGr = RelaxStep(S.OPT_PG, PGn, PG);
      // A factor above 1 can overshoot: from 100 towards 40 with 1.8 it lands on -8, while 0.68
      // gives 59.2. A factor below 1 stays between two positive pressures.
      if (PGr < 0) {
        S.OPT_PG = 0.68;
        PGr = RelaxStep(0.68, PGn, PG);
      }
      PG = PGr;
      // DPG compares the pressures before damping, so a small damping factor cannot pass for
      // convergence.
      if (DPG < IonEps) break;
    }
    OPTIMUM(S.OPT_PG, x2, x1, PG);
    // a factor outside (0, 2) would make the next layer's iteration diverge
    if (!(S.OPT_PG > 0 && S.OPT_PG < 2)) S.OPT_PG = 0.68;
    // Computed again with the accepted pressures; fUp and P15 then become the upper end of the
    // next interval.
    kappa = kpe[Ix(i)] * Pe * v;
    fUp = kappa > 1e-30 ? std::sqrt(PG) * tau / kappa : 0;
    P15 = P15i;
    lgpg[Ix(i)] = LgP(PG);
    lgpe[Ix(i)] = LgP(Pe);
    kap[Ix(i)] = kappa;
    tt[Ix(i)] = Tk;
  }
  // The last chance to cancel. No exit lies between the four takes below, so a cancel cannot leave
  // the vectors half replaced.
  if (!Job.Step(N - 1, N - 1, "CREMOD K=1/" + IntStr(N))) return false;
  // the build is whole: the vectors take the new values
  auto take = [&](TVEMO* V, TARe& A) {
    V->A = std::move(A);
    V->N = N;
    // A spline built on the old values would no longer match the new ones.
    V->DropSpline();
    V->SetFilled();
  };
  take(LGPG, lgpg);
  take(LGPE, lgpe);
  take(KAP5, kap);
  take(T, tt);
  Trace(1, "CREMOD ENDED");
  return true;
}

// ---------------------------------------------------------------------------------------------
// Preparation and runs

void FillIonList(TION& S) {
  // Depends on the marks that SetATI and SetATP put in the element table. Walking z upwards puts
  // hydrogen first whenever it is marked, as fPELA, FINDQ and HStep expect.
  TMEND& m = Mend();
  S.NAT = m.NATI;
  S.NATP = m.NATP;
  int32_t ni = 0, np = 0;
  const double sum = m.SumAbund != 0 ? m.SumAbund : TMEND::DefaultSumAbund;
  for (int32_t z = 1; z <= MendSize; ++z) {
    TATOM* a = m.GetAtom(z);
    // Abundances are logarithms on the scale where hydrogen is 12: 12 gives 1 and 7.5 gives about
    // 3.2e-5.
    const double ab = std::pow(10.0, a->ABUND - 12);
    // The lists have MaxList + 1 slots with slot 0 unused, so the 100th element still fits and
    // further ones are left out.
    if (a->ATI == 1 && ni < TION::MaxList) {
      TIonElement& e = S.AT[Ix(++ni)];
      e = TIonElement{};
      e.Sym = AtSymByNum(z);
      e.Z = z;
      e.EION1 = a->EIon[0];
      e.EION2 = a->EIon[1];
      e.BETTA = ab / sum;
    }
    if (a->ATP == 1 && np < TION::MaxList) {
      TAtpElement& e = S.ATP[Ix(++np)];
      e.Sym = AtSymByNum(z);
      e.Abund = ab;
      e.Weight = a->PAT;
    }
  }
  // the counts of what the lists hold (a mark of an unknown symbol counts in the table only)
  S.NAT = ni;
  S.NATP = np;
}

bool doION(TJob& Job) {
  // Declared before the log, so it is destroyed after it: the log is closed while the option scope
  // is still in force.
  TOptionScope opt("MOD");
  std::string logPath;
  if (Models().FileOf.Provided())
    logPath = Models().FileOf("MOD", "LOG", opt.Title.empty() ? std::string("MOD") : opt.Title);
  TLogScope log(logPath);
  TION& S = tIon;
  TVARIATOR& V = Vari();
  TMEND& m = Mend();
  S.FMOD = V.GetI("#FMOD", 1);
  const std::string ati = V.GetS0("#ATI");
  const std::string atp = V.GetS0("#ATP");
  const double mju = V.GetR("#MJUPERH", 0);
  // Read again for each build, because CREMOD stores the mass it derives in the same field; a
  // leftover would override the next model's top pressure.
  S.MAS0 = V.GetR("#MAS0", 0);
  S.WorkName = VariModName();
  S.PremodName = SrcModName();
  Cont().sMOD = S.WorkName;
  m.SetATP(atp);
  m.SetATI(ati);
  StdModFormat(S.FMOD, S.FmodN, S.FmodX0, S.FmodDX);
  // Cleared because the new lists may be shorter than the previous build's.
  S.ATP.fill(TAtpElement{});
  S.AT.fill(TIonElement{});
  FillIonList(S);
  if (S.NAT < 1 || S.AT[1].Z != 1)
    ErrAbs("doION: список элементов ионизации <"_cp + ati +
           "> должен начинаться с водорода (H)"_cp);
  S.MjuMean = m.SumAbund != 0 ? m.MjuPerH / m.SumAbund : m.MjuPerH;
  // Zero keeps the table's own value; any other is written into the element table, and the mean is
  // derived from it again.
  if (mju != 0) {
    m.MjuPerH = mju;
    S.MjuMean = m.SumAbund != 0 ? m.MjuPerH / m.SumAbund : m.MjuPerH;
  }
  m.CalcMeans();
  Trace(1, "DEBUG doION: PREMODNAM=<" + S.PremodName + ">");
  TLVEMO& K = Keeper();
  K.InitVEMO(S.PremodName, "X", "", 1);
  for (const char* q : {"TETA0", "PG0", "PE0"}) {
    TVEMO* p = K.FindOrInitVEMO(S.PremodName, q, "", 1);
    // the working model's premodel vectors when it is the premodel itself (PMOD1 has changed
    // its theta) stay as PMOD1 left them
    if (S.PremodName != S.WorkName || !p->IsFilled()) p->SrcFill();
  }
  S.TETA0 = K.NeedWrkVeMo("TETA0", S.WorkName, "", 1);
  S.PG0 = K.NeedWrkVeMo("PG0", S.WorkName, "", 1);
  S.PE0 = K.NeedWrkVeMo("PE0", S.WorkName, "", 1);
  // the opacity per unit electron pressure over the theta the build uses
  K.InitVEMO(S.WorkName, "X", "", 1);
  S.KAPERPE = K.InitVEMO(S.WorkName, "KAPERPE", "", 1);
  // Must come before PKAPERPE, which computes the opacity CREMOD multiplies by Pe.
  KappaSetup(V);
  PKAPERPE(*S.KAPERPE, 5000);
  // Fresh starting factors, so that those tuned in an earlier build do not carry over.
  S.OPT_PE = 0.618;
  S.OPT_PG = 0.618;
  return CREMOD(Job);
}

bool IONReportTo(TJob& Job, TStringList& Out) {
  TVARIATOR& V = Vari();
  // A variator without combinations still gets one pass.
  const int32_t nk = V.NK < 1 ? 1 : V.NK;
  for (int32_t k = 1; k <= nk; ++k) {
    if (!Job.Step(k - 1, nk, "ION " + IntStr(k) + "/" + IntStr(nk))) return false;
    // Selects the combination before PMOD1 and doION read the variator's settings.
    V.KIdx = k;
    // A combination PMOD1 turns down is skipped without a report, and the run goes on. A cancel in
    // doION instead ends the run, with the reports of earlier combinations left in Out.
    if (!PMOD1()) continue;
    if (!doION(Job)) return false;
    TLVEMO& K = Keeper();
    if (auto r = K.ReportMod(VariModName(), 1)) Out.AddStrings(*r);
    for (int j = 0; j < 4; ++j) Out.Add(std::string(48, '='));
    if (auto r = K.ReportMod(SrcModName(), 1)) Out.AddStrings(*r);
  }
  return true;
}

// Collects into a local list first, so a cancelled run shows nothing.
bool IONReport(TJob& Job) {
  TStringList out;
  if (!IONReportTo(Job, out)) return false;
  Models().ShowReport("ION ", out);
  return true;
}
