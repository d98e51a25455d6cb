/*
 * Computes continuous opacity per gram of matter, either from analytic terms or from an H-minus
 * table read from disk, and fills depth vectors with it. KappaSetup chooses the files and
 * InitKappa loads them, setting Calc.Mark as its last step; the evaluators stop with ModFatal
 * while that mark is absent. The tables and the calculator are shared through the TKappaState of
 * the current calculation context. The term functions give values per hydrogen atom, and NHg turns
 * them into values per gram. Arrays are 1-based: slot 0 is allocated but holds no data.
 */
#include "models/physics/cvKappa.h"

#include <atomic>
#include <cmath>

#include "foundation/cvCIL.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "linedata/cvMend.h"
#include "models/cvModServices.h"
#include "models/physics/cvPhysFill.h"
#include "models/variator/cvVari.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvVemo.h"

using physfill::Need;

namespace {
constexpr double kBoltz = 1.38062e-16;
constexpr double kTheta = static_cast<double>(PhysThetaFactor);
inline size_t Ix(int32_t i) { return static_cast<size_t>(i); }

double NHg() {
  const TMEND* m = Elements();
  if (!m) ModFatal("MEND не загружен: нет таблицы элементов!"_cp);
  return m->NH_perGramm;
}
}  // namespace

TKappaState& Kappa() {
  TCalcContext& c = CalcCtx();
  if (!c.Kappa) ModFatal("Kappa: у контекста расчёта нет объектов поглощения!"_cp);
  return *c.Kappa;
}

// ---------------------------------------------------------------------------------------------
// Terms

double KappaHmBF(double Pe, double Theta, double Lam) {
  // Stays 0 from 16419 Å upwards, which makes the whole bound-free term vanish beyond that edge.
  double alpha = 0;
  if (Lam < 14200) {
    alpha = 0.00680133 + Lam * (1.78708e-4 + Lam * (1.6479e-7 + Lam * (-2.04842e-11 +
                                                                        Lam * 5.95244e-16)));
  } else if (Lam < 16419) {
    // Distance below the edge in thousands of Å: Lam = 15419 gives f = 1 and alpha = 0.4516. At
    // the edge f is 0, so alpha falls to 0 without a jump.
    const double f = (16419 - Lam) / 1000;
    alpha = f * (0.269818 + f * (0.22019 + f * (-0.0411288 + f * 0.00273236)));
  }
  // The bracket is the stimulated-emission correction. At Lam = 5000 and Theta = 1 it is 1 -
  // exp(-5.709) = 0.9967; it matters more towards long waves and high temperatures.
  return 4.158e-27 * alpha * std::pow(Theta, 2.5) * std::exp(1.739 * Theta) *
         (1 - std::exp(-28545 * Theta / Lam)) * Pe;
}

double KappaHmFF(double Pe, double Theta, double Lam) {
  const double l2 = Lam * Lam;
  // A quadratic in Theta whose three coefficients are themselves quadratics in Lam. Unlike
  // KappaHmBF, it applies no separate stimulated-emission factor.
  return 1e-26 * Pe *
         ((0.0053666 - 3.2062e-6 * Lam - 4.0192e-10 * l2) +
          (-0.011493 + 1.1924e-5 * Lam + 7.0355e-9 * l2) * Theta +
          (0.27039 - 5.939e-6 * Lam + 3.4592e-10 * l2) * Theta * Theta);
}

double KappaH(double Theta, double Lam) {
  // The two exponentials in Theta combine to about exp(-30.92 * Theta), so the term falls steeply
  // as the gas cools.
  return 1.045e-26 * Lam * Lam * Lam * std::exp(-31.304 * Theta) *
         (1 - std::exp(-28545 * Theta / Lam)) * std::exp(31.304 * Theta / 81) *
         0.015972399693329926;
}

double SigmaRayH(double Lam) {
  const double l2 = Lam * Lam, l4 = l2 * l2;
  return 5.799e-13 / l4 + 1.422e-6 / (l4 * l2) + 2.784 / (l4 * l4);
}

double SigmaRayH2(double Ratio, double Lam) {
  const double l2 = Lam * Lam, l4 = l2 * l2;
  // Scales linearly with Ratio. Both callers here pass 0, so the molecular term adds nothing to
  // their sums.
  return Ratio * (8.14e-13 / l4 + 1.28e-6 / (l4 * l2) + 1.61 / (l4 * l4));
}

double SigmaThomson(double NePerNH) { return 6.652e-25 * NePerNH; }

// ---------------------------------------------------------------------------------------------
// Functions per gram

namespace {
// The Zwaan object a formula needs: a missing setup is reported (as the table's is).
void NeedSetup(const char* Who, double Lam, double T) {
  const TKappaState& k = Kappa();
  if (!k.Zwaan || k.Calc.Mark != TKappaCalculator::ReadyMark)
    ModFatal(std::string(Who) + " LAMB=" + ReSt(Lam) + " T=" + ReSt(T) +
             " не инициализирован!"_cp);
}
}  // namespace

// Adds up the analytic terms at one point. Pg is accepted but not read.
double KappaFormula(double Lam, double T, double Pe, double /*Pg*/, double NH) {
  NeedSetup("KappaKalculator", Lam, T);
  const double th = kTheta / T;
  const double hm = KappaHmBF(Pe, th, Lam) + KappaHmFF(Pe, th, Lam);
  // Ideal gas law for the electrons: Pe = 10 and T = 5000 give ne = 10 / 6.903e-13 = 1.449e13 per
  // cm^3.
  const double ne = Pe / (kBoltz * T);
  // The Zwaan factor is a fractional addition to H-minus: 0.05 makes that part 1.05 * hm, and 0
  // leaves it unchanged.
  return (hm + hm * ZwaanFactor(Lam) + KappaH(th, Lam) + SigmaRayH(Lam) + SigmaRayH2(0, Lam) +
          SigmaThomson(ne / NH)) *
         NHg();
}

// The result is per unit electron pressure; KappaCalcValue and PKAPEX multiply it by Pe
// themselves.
double KappaTable(double T, double Lam) {
  if (Kappa().Calc.Mark != TKappaCalculator::ReadyMark)
    ModFatal("KappaKalculator LAMB=" + ReSt(Lam) + " T=" + ReSt(T) + " не инициализирован!"_cp);
  return HMTableValue(Lam, kTheta / T) * NHg();
}

double KappaCalcValue(double Lam, double T, double Pe, double Pg, double NH) {
  const TKappaCalculator& c = Kappa().Calc;
  // Exactly 6100 K still takes the formula. The negated comparison sends a NaN temperature there
  // too.
  if (c.Function == 2 && !(T > 6100)) return KappaFormula(Lam, T, Pe, Pg, NH);
  // Pe is applied on this branch alone, because the formula already carries it inside its H-minus
  // terms.
  return Pe * KappaTable(T, Lam);
}

// ---------------------------------------------------------------------------------------------
// Tables

namespace {
// A table file in the directive reader; its errors open the editor at their place.
void LoadTableFile(TCIL& R, const std::string& File, const std::string& Caption) {
  // Set before Load so that an error raised while loading can already be shown at its place.
  R.SetErrProc([](const std::string& T, const std::string& F, int32_t L, int32_t P) {
    Models().OpenAt(T, F, L, P);
  });
  R.Load(File, Caption);
}
}  // namespace

void REHM(const std::string& File, TKappaHM01& HM) {
  if (ChanOn(1)) Sayer->ChanLog(1, "REHM STARTED");
  const bool tr = ChanOn(3);
  TCIL r;
  LoadTableFile(r, File, "REHM");
  // The three heading lines are skipped unparsed; the line after them carries the counts.
  for (int i = 0; i < 3; ++i) r.NextLineRaw();
  r.NextLine();
  // The label words must be consumed to reach the numbers behind them; their text is used just for
  // the log.
  const std::string w1 = r.GetWord();
  const int32_t nt = r.GetInt();
  const std::string w2 = r.GetWord();
  const int32_t nl = r.GetInt();
  if (tr) Sayer->ChanLog(3, w1 + FSt(3, 0, nt) + " " + w2 + FSt(3, 0, nl));
  // This exact word means that the table holds decimal logarithms, which HMTableValue undoes after
  // interpolating.
  HM.IsLg = r.GetWord() == "#LG_KAPPA_H_MINUS" ? 1 : 0;
  // Tested before the counts size any array, since Ix casts a negative count to an unsigned value
  // that is no usable length.
  if (nt < 1 || nl < 1)
    r.Err("REHM " + File + ": NT=" + IntStr(nt) + " NL=" + IntStr(nl) + " <= 0!");
  HM.NT = nt;
  HM.NL = nl;
  HM.THETA.assign(Ix(nt) + 1, 0.0);
  HM.LAMBDA.assign(Ix(nl) + 1, 0.0);
  // Theta is the outer index: NT = 3 and NL = 2 give 4 rows of 3 slots.
  HM.TAB.assign(Ix(nt) + 1, TARe(Ix(nl) + 1, 0.0));
  r.NextLine();
  const std::string w3 = r.GetWord();
  std::string line = w3;
  for (int32_t j = 1; j <= nt; ++j) {
    HM.THETA[Ix(j)] = r.GetReal();
    if (tr) line += FSt(6, 1, HM.THETA[Ix(j)]);
  }
  if (tr) {
    Sayer->ChanLog(3, line);
    Sayer->ChanLog(3, "----------------------------------------");
  }
  r.NextLine();  // the separator
  // The file has one line per wavelength, with the wavelength first and then NT values, so the
  // storing below transposes it.
  for (int32_t i = 1; i <= nl; ++i) {
    r.NextLine();
    HM.LAMBDA[Ix(i)] = r.GetReal();
    if (tr) line = FSt(7, 0, HM.LAMBDA[Ix(i)]);
    for (int32_t j = 1; j <= nt; ++j) {
      HM.TAB[Ix(j)][Ix(i)] = r.GetReal();
      if (tr) line += FSt(6, 2, HM.TAB[Ix(j)][Ix(i)]);
    }
    if (tr) Sayer->ChanLog(3, line);
  }
  r.Unload();
}

void REZwaan(const std::string& File, TARe& X, TARe& Y) {
  if (ChanOn(1)) Sayer->ChanLog(1, "REZwaan STARTED");
  TCIL r;
  LoadTableFile(r, File, "REZwaan");
  if (!r.FindKey("СТРОК"_cp))
    r.Err("В файле "_cp + File + " должно быть слово \"СТРОК\", оно не найдено!"_cp);
  // The declared number of rows is an upper limit; a negative one counts as 0.
  const int32_t n = std::max(0, r.GetInt());
  if (!r.FindKey("------"))
    r.Err("В файле "_cp + File + " должен быть разделитель \"------\", он не найден!"_cp);
  X.assign(Ix(n) + 1, 0.0);
  Y.assign(Ix(n) + 1, 0.0);
  int32_t count = 0;
  for (int32_t i = 1; i <= n; ++i) {
    r.NextLine();
    if (r.Line.empty()) break;
    X[Ix(i)] = r.GetReal();
    Y[Ix(i)] = r.GetReal();
    ++count;
  }
  // Cuts the arrays to the rows really read, so that NOf gives the true number of points to the
  // spline. With 10 rows declared and an empty line after 7, each array keeps 8 slots.
  X.resize(Ix(count) + 1);
  Y.resize(Ix(count) + 1);
  r.Unload();
}

namespace {
// Fractional index of v in the ascending Axis[1..n] (v inside).
double FracIndex(const TARe& Axis, int32_t n, double v) {
  // Finds the first node not below v. On the axis 0.5, 1.0, 1.5, v = 1.2 stops at i = 3 and
  // returns 3 - 0.3 / 0.5 = 2.4.
  int32_t i = 1;
  while (i < n && Axis[Ix(i)] < v) ++i;
  // An exact hit returns a whole number, which INTER4 relies on to skip interpolation. The i == 1
  // test keeps the line below from using slot 0.
  if (Axis[Ix(i)] == v || i == 1) return i;
  return i - (Axis[Ix(i)] - v) / (Axis[Ix(i)] - Axis[Ix(i - 1)]);
}
}  // namespace

double INTER4(int32_t NT, const TARe& THETA, const TARe2& TAB, const TARe& AXIS, double a,
              double theta) {
  // Clamping comes first because FracIndex expects a value inside the axis.
  if (theta < THETA[1]) {
    WARN("INTER4-W- THETA=" + FSt(4, 2, theta) + " < " + FSt(3, 1, THETA[1]));
    theta = THETA[1];
  } else if (theta > THETA[Ix(NT)]) {
    WARN("INTER4-W- THETA=" + FSt(4, 2, theta) + " > " + FSt(3, 1, THETA[Ix(NT)]));
    theta = THETA[Ix(NT)];
  }
  const int32_t nl = NOf(AXIS);
  if (a < AXIS[1]) {
    WARN("INTER4-W- LAMBDA=" + FSt(0, 1, a) + " < " + FSt(0, 1, AXIS[1]));
    a = AXIS[1];
  } else if (a > AXIS[Ix(nl)]) {
    WARN("INTER4-W- LAMBDA=" + FSt(0, 1, a) + " > " + FSt(0, 1, AXIS[Ix(nl)]));
    a = AXIS[Ix(nl)];
  }
  const double fr = FracIndex(THETA, NT, theta);
  const double fc = FracIndex(AXIS, nl, a);
  const int32_t d = static_cast<int32_t>(std::trunc(fr));
  const int32_t f = static_cast<int32_t>(std::trunc(fc));
  // Capped so that the last wavelength does not read past its row. The row d + 1 is touched just
  // when fr has a fraction, so the last theta is covered as well.
  const int32_t f1 = std::min(f + 1, nl);
  double p = TAB[Ix(d)][Ix(f)], q = TAB[Ix(d)][Ix(f1)];
  if (fr != d) {
    p = (fr - d) * (TAB[Ix(d + 1)][Ix(f)] - TAB[Ix(d)][Ix(f)]) + TAB[Ix(d)][Ix(f)];
    q = (fr - d) * (TAB[Ix(d + 1)][Ix(f1)] - TAB[Ix(d)][Ix(f1)]) + TAB[Ix(d)][Ix(f1)];
  }
  // Blends the two theta-interpolated columns: p = 2, q = 4 and fc - f = 0.25 give 2.5.
  return fc == f ? p : (fc - f) * (q - p) + p;
}

double HMTableValue(double Lam, double Theta) {
  const TKappaState& k = Kappa();
  if (!k.HM || k.HM->NT < 1)
    ModFatal("KappaKalculator LAMB=" + ReSt(Lam) + " не инициализирован!"_cp);
  const TKappaHM01& h = *k.HM;
  const double v = INTER4(h.NT, h.THETA, h.TAB, h.LAMBDA, Lam, Theta);
  // The power is taken after interpolation, so a logarithmic table is interpolated in the
  // logarithm. A value of 1.5 becomes 31.62 * 1e-30.
  return (h.IsLg ? std::pow(10.0, v) : v) * 1e-30;
}

double ZwaanFactor(double Lam) {
  const TKappaState& k = Kappa();
  // With the correction off or no spline the factor is 0, and callers get plain H-minus opacity.
  if (!k.Zwaan || k.Zwaan->Switch == 0 || !k.Zwaan->Spline) return 0;
  return k.Zwaan->Spline->Eval(Lam);
}

void InitKappa(TKappaCalculator& Calc, const std::string& Name, const std::string& HMFile,
               int32_t Switch, const std::string& ZFile) {
  TKappaState& k = Kappa();
  // Cleared before any loading, so a load that does not finish leaves the calculator marked as not
  // ready.
  Calc.Mark = 0;
  // A new file gets a new object instead of overwriting the old one, because other contexts may
  // share that table.
  if (!k.HM || k.HM->FileName != HMFile) {
    auto hm = std::make_shared<TKappaHM01>();
    static std::atomic<uint64_t> reads{0};
    // The counter is atomic since contexts belong to threads. The number goes into KappaKey, where
    // the address alone could repeat once an old table is freed.
    hm->Serial = ++reads;
    REHM(HMFile, *hm);
    hm->FileName = HMFile;
    k.HM = std::move(hm);
  }
  Calc.Name = Name;
  // Every name except "LANDI" selects the pure table, so HasFunction holds after this call.
  Calc.Function = Name == "LANDI" ? 2 : 1;
  if (!k.Zwaan) k.Zwaan = std::make_unique<TKZwaan>();
  k.Zwaan->Switch = Switch;
  // Switch is taken over on each call, while the file is read and the spline rebuilt just when the
  // name changes.
  if (k.Zwaan->FileName != ZFile) {
    k.Zwaan->FileName = ZFile;
    REZwaan(ZFile, k.Zwaan->X, k.Zwaan->Y);
    if (!k.Zwaan->Spline) k.Zwaan->Spline = std::make_unique<TSPLINE>();
    k.Zwaan->Spline->SetData(NOf(k.Zwaan->X), k.Zwaan->X, k.Zwaan->Y);
  }
  Calc.Mark = TKappaCalculator::ReadyMark;
}

void KappaSetup(TVARIATOR& Vari) {
  const std::string name = Vari.GetS("#OPACITY");
  // Every name other than "ALLER", "LANDI" included, reads the ALLEN table.
  const std::string hm = Models().DirOf("GEDA", name == "ALLER" ? "ALLER" : "ALLEN");
  const std::string zf = Models().DirOf("GEDA", "FZWAAN");
  InitKappa(Kappa().Calc, name, hm, Vari.GetI("#KZWAAN", 0), zf);
}

// ---------------------------------------------------------------------------------------------
// Depth vectors

namespace {
// What the opacity functions read besides their arguments: the calculator's function, the
// H-minus table (the object and its read), the hydrogen atoms per gram and the Zwaan factor at
// Lam.
physfill::TFillKey KappaKey(double Lam) {
  const TKappaState& k = Kappa();
  physfill::TFillKey key;
  // The factor itself enters the key, not the switch or the file name, so a Zwaan change that
  // leaves the value at Lam alone gives the same key.
  key << k.Calc.Function << static_cast<const void*>(k.HM.get())
      << (k.HM ? k.HM->Serial : uint64_t{0}) << ZwaanFactor(Lam) << Lam;
  const TMEND* m = Elements();
  key << (m ? m->NH_perGramm : 0.0);
  return key;
}

void CheckCalc(const std::string& Head) {
  TCalcContext& c = CalcCtx();
  // Looks at the context directly instead of through Kappa(), so that a missing object is reported
  // under the caller's heading.
  if (!c.Kappa || c.Kappa->Calc.Mark != TKappaCalculator::ReadyMark)
    ModFatal(Head + " не поготовлены таблицы поглощения!"_cp);
  if (!c.Kappa->Calc.HasFunction()) ErrAbs(Head + " не не выбрана функция поглощения!"_cp);
}
}  // namespace

void PKAP5(TVEMO& KAP5) {
  CheckCalc("PKAP5.Err при заполнении KAPPA(5000)"_cp);
  TVEMO* t = Need(KAP5, "T");
  TVEMO* pe = Need(KAP5, "LGPE");
  TVEMO* pg = Need(KAP5, "LGPG");
  TVEMO* nh = Need(KAP5, "NH");
  // The values v follow the order of the input list: T, LGPE, LGPG, NH. The pressures are stored
  // as logarithms and are raised here.
  physfill::FillKeyed(
      KappaKey(5000), "PKAP5", {t, pe, pg, nh}, {&KAP5},
      [](const double* v, double* r) {
        r[0] = KappaCalcValue(5000, v[0], std::pow(10.0, v[1]), std::pow(10.0, v[2]), v[3]);
      },
      {t, pg, pe, nh});
}

void PKAP(TVEMO& ETAC, double Lam) {
  CheckCalc("PKAP.Err при заполнении KAPPA("_cp + IntStr(static_cast<int32_t>(std::lround(Lam))) +
            ")");
  TVEMO* t = Need(ETAC, "T");
  TVEMO* pe = Need(ETAC, "LGPE");
  TVEMO* pg = Need(ETAC, "LGPG");
  TVEMO* nh = Need(ETAC, "NH");
  TVEMO* kap = Need(ETAC, "KAP5");
  physfill::FillKeyed(
      KappaKey(Lam), "PKAP", {t, pe, pg, nh, kap}, {&ETAC},
      [Lam](const double* v, double* r) {
        const double k =
            KappaCalcValue(Lam, v[0], std::pow(10.0, v[1]), std::pow(10.0, v[2]), v[3]);
        // Normalises to the opacity at 5000 Å; where KAP5 is 0 the plain value is stored instead
        // of dividing.
        r[0] = v[4] != 0 ? k / v[4] : k;
      },
      {t, pg, pe, nh, kap});
}

void PKAPEX(TVEMO& KATOMP, TVEMO& KAHMBF, TVEMO& KAHMFF, TVEMO& KAPALN, TVEMO& KAPLDI,
            TVEMO& KARAH2, TVEMO& KARAH, TVEMO& KAH, TVEMO& KAHMZW, TVEMO& KAHM, double Lam) {
  if (!Kappa().Zwaan || Kappa().Calc.Mark != TKappaCalculator::ReadyMark)
    ModFatal("PKAPEX LAMB=" + ReSt(Lam) + " не поготовлены таблицы поглощения!"_cp);
  TVEMO* t = Need(KAH, "T");
  TVEMO* pe = Need(KAH, "LGPE");
  TVEMO* nh = Need(KAH, "NH");
  const double nhg = NHg();
  const double zw = ZwaanFactor(Lam);
  // outputs: KATOMP, KAHMBF, KAHMFF, KAHM, KAHMZW, KAH, KARAH, KARAH2, KAPLDI, KAPALN
  physfill::TFillKey key = KappaKey(Lam);
  key << nhg << zw;
  const bool kept = physfill::FillKeyed(
      key, "PKAPEX", {t, pe, nh},
      {&KATOMP, &KAHMBF, &KAHMFF, &KAHM, &KAHMZW, &KAH, &KARAH, &KARAH2, &KAPLDI, &KAPALN},
      [&](const double* v, double* r) {
        // The results follow the order of the output list, and later ones reuse earlier ones, so
        // the order of these statements matters. r[8] sums r[3] and not r[1] and r[2], which it
        // already contains.
        const double T = v[0], Pe = std::pow(10.0, v[1]), th = kTheta / T;
        const double ne = Pe / (kBoltz * T);
        r[0] = SigmaThomson(ne / v[2]) * nhg;
        r[1] = KappaHmBF(Pe, th, Lam) * nhg;
        r[2] = KappaHmFF(Pe, th, Lam) * nhg;
        r[3] = r[1] + r[2];
        r[4] = r[3] * zw;
        r[5] = KappaH(th, Lam) * nhg;
        r[6] = SigmaRayH(Lam) * nhg;
        r[7] = SigmaRayH2(0, Lam) * nhg;
        r[8] = r[3] + r[4] + r[5] + r[6] + r[7] + r[0];
        r[9] = Pe * KappaTable(T, Lam);
      },
      {});
  // the parents below as the last fill set them
  if (kept) return;
  using physfill::SetParentsOf;
  // The fill above gets an empty parent list because each output depends on a different subset of
  // the inputs.
  SetParentsOf(KATOMP, {t, pe, nh});
  SetParentsOf(KAHMBF, {t, pe});
  SetParentsOf(KAHMFF, {t, pe});
  SetParentsOf(KAHM, {&KAHMFF, &KAHMBF});
  SetParentsOf(KAHMZW, {&KAHM});
  SetParentsOf(KAH, {t});
  SetParentsOf(KAPLDI, {t, pe, &KAHMZW, &KATOMP});
  SetParentsOf(KAPALN, {t, pe});
}

void PKAPERPE(TVEMO& V, double Lam) {
  TVEMO* t0 = Need(V, "TETA0");
  const int32_t n = t0->N;
  const TARe th = t0->A;
  physfill::Size(V, n);
  // KappaTable takes a temperature, hence the conversion of TETA0. Pe is not applied, so the
  // vector is opacity per unit electron pressure.
  for (int32_t i = 1; i <= n; ++i) V.A[Ix(i)] = KappaTable(ThetaT(th[Ix(i)]), Lam);
  V.SetFilled();
}
