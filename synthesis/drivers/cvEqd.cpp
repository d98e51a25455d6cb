/*
 * Builds the wavelength grid of one profile adaptively, at a single output depth, so that its
 * points mark equal steps of line depth below the continuum. STESAUTO checks the settings, then
 * drives a TEqd through a fixed order: Start lays out the centre, seeds and wings, Extremum
 * refines the deepest place, and Levels closes in on each level crossing. Each stage reads the
 * intensities left in the profile by the one before, so the order matters. The blue side is worked
 * only when KSym is 2. Every new wavelength is integrated by Point, which also reports progress
 * and turns a cancel into an exception caught in STESAUTO.
 */
#include "synthesis/drivers/cvEqd.h"

#include <cmath>
#include <string>

#include "foundation/cvIntOf.h"
#include "foundation/cvJob.h"
#include "foundation/cvLink.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvProf.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "models/cvOTL.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvCont.h"
#include "models/vectors/cvVemo.h"
#include "synthesis/cvSynServices.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"

// One instance serves the whole process: a limit changed through the reference holds for later
// runs on all threads, and no lock guards it.
TEqdLimits& EqdLimits() {
  static TEqdLimits l;
  return l;
}

namespace {

// Bits or-ed into a point's UK, so one point can play several parts: a start point has 1|2 = 3,
// and becomes 7 if the extremum falls on it. Zero means inserted but not yet integrated.
enum : int32_t {
  kComputed = 1,
  kStart = 2,
  kExtremum = 4,
  kRedLevel = 8,
  kBlueLevel = 16,
  kRedFinal = 32,
  kBlueFinal = 64
};

// Unwinds the nested refinement loops when the job says stop, so that they need no cancel checks
// of their own.
struct TCancelled {};

void Trace(int Ch, const std::string& Text) {
  if (ChanOn(Ch)) Sayer->ChanLog(Ch, Text);
}

// Grid wavelengths are kept to 7 decimals, so that repeated estimates of one place compare equal
// and the refinement loops can end.
double Round7(double x) { return RoundDec(x, 7); }

std::string Lam(double x) { return FSt(1, 7, x); }

// One run of the automatic grid on profile U.
class TEqd {
 public:
  TEqd(TJob& Job, TUNNO& U, double XOut) : job_(Job), u_(U), xOut_(XOut) {}

  // Integrates point i at the output depth and or-s Flag into its UK.
  void Point(int32_t i, int32_t Flag) {
    TCONT& C = Cont();
    C.WK.LAM = u_.UL[i];
    // The vectors are 1-based: slot 0 is unused and the single wavelength sits in slot 1.
    ul1_[1] = u_.UL[i];
    Synthesis().StartDepths(ul1_, x00_);
    const double x00 = x00_.size() > 1 ? x00_[1] : 0.0;
    // the fixed grid's first output depth: the same start values, the same integration
    Synthesis().AdvancePoint(i, u_, xOut_, xOut_, x00);
    u_.UK[i] |= kComputed | Flag;
    ++points_;
    if (!job_.Step(points_, 0, "STESAUTO " + u_.sULin + ": " + IntStr(points_) + " точек"_cp))
      throw TCancelled();
  }

  // Inserts Lam (rounded); true when new (Index its position).
  bool Insert(int32_t& Index, double L) { return u_.InsertLam(Index, Round7(L)); }

  double RI(int32_t i) const { return u_.UI[i] / u_.CONT; }
  // Depth in percent of the continuum: an intensity of 0.7 of CONT gives 30.
  double Depth(int32_t i) const { return (1 - RI(i)) * 100; }

  // Callers rely on this not returning. A negative Level prints as a dash, for failures tied to no
  // level.
  [[noreturn]] void Fail(const std::string& Text, double Level, double L) const {
    ErrAbs(Text + "\r\nSTESAUTO: линия "_cp + u_.sULin + " (" + FSt(1, 4, u_.LAMB) +
           "), уровень "_cp + (Level >= 0 ? FSt(1, 3, Level) + "%" : std::string("-")) +
           ", длина волны "_cp + Lam(L));
  }

  void Start(const TUNNO* Previous, double LevelStep, double WingStep) {
    const double step = WingStep / 1000;
    TCONT& C = Cont();
    // the seeds first: Previous may be this profile itself (it has no grid yet)
    TARe seeds;
    // Only the last point of each red level refinement carries kRedFinal, so the intermediate
    // trial points of the earlier profile are not inherited.
    if (Previous && Previous != &u_)
      for (int32_t i = 1; i <= Previous->NDL && i < static_cast<int32_t>(Previous->UK.size()); ++i)
        if (Previous->UK[i] & kRedFinal) seeds.push_back(Previous->UL[i]);
    C.WK.LAM = u_.LAMB;
    u_.AllocAll(1);
    u_.KL = 0;
    u_.UL[1] = u_.LAMB;
    u_.ILAM = 1;
    Point(1, kStart);
    // Must come before the first Depth call, since RI divides by CONT.
    if (C.MCONT) u_.CONT = C.MCONT->func(xOut_);
    for (double s : seeds) {
      int32_t idx = 0;
      u_.InsertLam(idx, s);  // UK of a new point is 0
    }
    // The centre already has its flags, so only the seeds are integrated here.
    for (int32_t i = 1; i <= u_.NDL; ++i)
      if (u_.UK[i] == 0) Point(i, kStart);
    // red wing
    const TEqdLimits& lim = EqdLimits();
    int32_t i = u_.NDL, n = 0;
    // Steps outward from the reddest point until the depth is no more than one level step, so that
    // even the first level has a grid point beyond it for Levels to interpolate from.
    while (Depth(i) > LevelStep) {
      const double l = Round7(u_.UL[u_.NDL] + step);
      if (++n > lim.WingPoints)
        Fail("STESAUTO: красное крыло не возвращается к континууму за "_cp +
                 IntStr(lim.WingPoints) + " шагов"_cp,
             LevelStep, l);
      int32_t idx = 0;
      if (!u_.InsertLam(idx, l)) Fail("1 Повторный InsertLam("_cp + Lam(l) + ")", LevelStep, l);
      Point(idx, kStart);
      i = idx;
    }
    if (u_.KSym != 2) return;
    // blue wing
    i = 1;
    n = 0;
    while (Depth(i) > LevelStep) {
      ++n;
      // Counted from the line centre, not from the last point: with LAMB 5000 and a WingStep of 50
      // the points are 4999.95, 4999.9 and so on.
      const double l = Round7(u_.LAMB - n * step);
      if (n > lim.WingPoints)
        Fail("STESAUTO: синее крыло не возвращается к континууму за "_cp +
                 IntStr(lim.WingPoints) + " шагов"_cp,
             LevelStep, l);
      int32_t idx = 0;
      if (!u_.InsertLam(idx, l)) Fail("2 Повторный InsertLam("_cp + Lam(l) + ")", LevelStep, l);
      Point(idx, kStart);
      i = idx;
    }
  }

  // The extremum of I on one side ('R' or 'L') by repeated insertion.
  void Extremum(char Side, double Tol) {
    const std::string tag = Side == 'R' ? "R-Экстремум"_cp : "L-Экстремум"_cp;
    double l = Round7(u_.ExtrAt("I", Side, u_.ILAM));
    const double l00 = l;
    Trace(11, tag + " Insert " + Lam(l));
    int32_t idx = 0;
    if (Insert(idx, l))
      Point(idx, kExtremum);
    else
      u_.UK[idx] |= kExtremum;
    double l1 = l, l2 = l;
    int32_t passes = 0;
    const int32_t cap = EqdLimits().ExtremumPasses;
    for (;;) {
      ++passes;
      l2 = l1;
      l1 = l;
      l = Round7(u_.ExtrAt("I", Side, u_.ILAM));
      Trace(11, tag + " - ЗАПОЛНИМ ТОЧКИ ВОКРУГ ЭКСТРЕМУМА "_cp + Lam(l) + " NDL=" + IntStr(u_.NDL));
      if (Insert(idx, l)) {
        Point(idx, kExtremum);
      } else {
        // The estimate hit an existing point, so the middle between it and the previous estimate
        // is tried: 5000.04 after 5000.02 gives 5000.03.
        l = Round7((l + l1) / 2);
        if (Insert(idx, l)) Point(idx, kExtremum);
      }
      // Ends when the estimate repeats, or when its move is within tolerance and reverses the
      // previous one, which means the extremum is enclosed. A small move in the same direction may
      // be slow creep and goes on. In the first pass l2 equals l1, so only a repeat can end it.
      // The 1e-9 slack absorbs rounding in the difference.
      if (l == l1 || (std::fabs(l - l1) <= Tol / 1000 * (1 + 1e-9) && (l1 - l) * (l2 - l1) < 0))
        break;
      if (passes >= cap)
        Fail("STESAUTO: экстремум не найден за "_cp + IntStr(cap) + " проходов: LAM00="_cp +
                 ShortSt(11, l00) + " LAM2=" + ShortSt(11, l2) + " LAM1=" + ShortSt(11, l1),
             -1, l);
    }
    if (Side == 'R' && passes > 3)
      WARN("STESAUTO-WARN плохая сходимость при заполнении точек вокруг экстремума:\r\nK="_cp +
           IntStr(passes) + " LAM00=" + ShortSt(11, l00) + " LAM2=" + ShortSt(11, l2) +
           " LAM1=" + ShortSt(11, l1));
  }

  // The level crossings on one side.
  void Levels(char Side, double LevelStep, int32_t NLev, double Tol) {
    const bool red = Side == 'R';
    const int32_t flag = red ? kRedLevel : kBlueLevel, fin = red ? kRedFinal : kBlueFinal;
    const int32_t iR = u_.FindExtr("I", Side, u_.ILAM);
    if (iR < 1) return;
    const double rMin0 = RI(iR);
    const double dMin = (1 - rMin0) * 100;
    Trace(15, (red ? "R-Экстремум  dMin = "_cp : "L-Экстремум  dMin = "_cp) + ShortSt(8, dMin));
    const int32_t cap = EqdLimits().LevelPasses;
    for (int32_t k = 1; k <= NLev; ++k) {
      const double level = k * LevelStep;
      const double r = 1 - level / 100;
      // Levels run from the continuum down, so the first one deeper than the extremum ends the
      // search: with a step of 10 and dMin 34, levels 10, 20 and 30 are sought.
      if (level > dMin || r < rMin0) break;
      // the crossing on the grid as it stands (the profile's own wavelengths: no shift added)
      int32_t iOut = 0, iIn = 0;
      double lw = WingPoint(u_, Side, iOut, iIn, r, rMin0);
      if (lw == -1) {
        const int32_t e = red ? u_.NDL : 1;
        Fail(std::string(red ? "UNNO.WingPointR-ERR rLev Above WingR!" : "UNNO.WingPointL-ERR rLev Above WingL!") +
                 "\r\nrLev=" + ShortSt(8, r) + " rMin0=" + ShortSt(8, rMin0) + " NDL=" +
                 IntStr(u_.NDL) + (red ? " LamWingR=" : " LamWingL=") + Lam(u_.UL[e]) +
                 (red ? " WingR=" : " WingL=") + ShortSt(8, RI(e)),
             level, u_.UL[e]);
      }
      lw = Round7(lw);
      // An existing point serves as the crossing, so it is marked without another integration.
      if (iOut == iIn) {
        u_.UK[iOut] |= flag;
        continue;
      }
      int32_t idx = 0;
      if (Insert(idx, lw)) {
        // A point put between neighbours 4 and 5 takes index 5, the larger of the two, on either
        // wing.
        const int32_t want = std::max(iOut, iIn);
        if (idx != want)
          Fail("Что-то не так! LAM0="_cp + Lam(lw) + " I=" + IntStr(idx) + " I1=" +
                   IntStr(iOut) + " I2=" + IntStr(iIn) + " d%=" + ShortSt(5, level) + " J=" +
                   IntStr(k),
               level, lw);
        Point(idx, flag);
      } else {
        u_.UK[idx] |= flag;
      }
      double d = RI(idx) - r, dPrev = d;
      double l0 = lw;
      double l = Round7(WingPoint(u_, Side, iOut, iIn, r, rMin0));
      int32_t passes = 0;
      // Since d equals dPrev at first, a crossing is refined at least once unless the estimate
      // repeats exactly. After that the loop ends when the move is within tolerance and the last
      // two points lie on opposite sides of the level. With Tol 1 the limit is 0.001: residuals of
      // +0.002 then -0.001 and a next move of 0.0004 finish it.
      while (l != -1 && (std::fabs(l - l0) > Tol / 1000 * (1 + 1e-9) ||
                         ((dPrev > 0) == (d > 0) && l != l0))) {
        if (++passes > cap)
          Fail("STESAUTO: пересечение уровня не уточнено за "_cp + IntStr(cap) +
                   " проходов: LAM0="_cp + Lam(l0) + " LAM1=" + Lam(l),
               level, l);
        const int32_t before = idx;
        if (Insert(idx, l)) {
          Point(idx, flag);
        } else {
          // Landing on the point just computed would bring no new information, so the search stops
          // with an error instead of circling.
          if (idx == before)
            Fail(std::string(red ? "Прав.крыло"_cp : "Левое крыло"_cp) + " LAM0=" + Lam(l0) +
                     " => LAM1=" + Lam(l) + " d=" + ShortSt(5, level) +
                     " Повторный InsertLam("_cp + Lam(l) + ")!",
                 level, l);
          u_.UK[idx] |= flag;
        }
        l0 = l;
        dPrev = d;
        d = RI(idx) - r;
        l = Round7(WingPoint(u_, Side, iOut, iIn, r, rMin0));
      }
      u_.UK[idx] |= fin;
    }
  }

 private:
  TJob& job_;
  TUNNO& u_;
  double xOut_;
  int64_t points_ = 0;
  TARe ul1_ = TARe(2, 0.0), x00_;
};

}  // namespace

bool STESAUTO(TJob& Job, std::unique_ptr<TUNNO>& U, const TUNNO* Previous, TLUNNO& List,
              TUNNO*& Last) {
  TTimedSection timing("STESAUTO");
  TOptionScope opt("CONT");
  TCONT& C = Cont();
  Last = nullptr;
  Trace(1, "=== STESAUTO STARTED ===========");
  if (!U) return false;
  const double levelStep = C.LamEqD[0], wingStep = C.LamEqD[1], tol = C.LamEqD[2];
  int32_t nLev = 0;
  // The small addend keeps a quotient a hair under a whole number from losing a level. With a step
  // of 0 or less nLev stays 0 and Levels adds nothing.
  if (levelStep > 0 && !IntOf(100 / levelStep + 1E-7, nLev))
    ErrAbs("STESAUTO: шаг по уровню #LAM_eqD слишком мал, а он "_cp + ShortSt(8, levelStep));
  // Slot 0 of AXOUT is unused, so a size of 2 means one output depth, read below as AXOUT[1].
  const int32_t NOUT = C.AXOUT.empty() ? 0 : static_cast<int32_t>(C.AXOUT.size()) - 1;
  if (NOUT != 1) {
    WARNAbs("STESAUTO: Режим с автоматическим подбором шага по длине волны\r\nпока расчитан на "
            "расчет только одного слоя\r\nа задано слоев вывода "_cp +
            IntStr(NOUT) + "!");
    return false;
  }
  if (!Synthesis().AdvancePoint.Provided() || !Synthesis().StartDepths.Provided()) {
    cvlink::NotAvailable(Synthesis().AdvancePoint.Provided() ? "aSEX0" : "PLAM");
    return false;
  }
  if (!(wingStep > 0))
    ErrAbs("STESAUTO: шаг по крылу #LAM_eqD должен быть больше 0, а он "_cp + ShortSt(8, wingStep));
  if (!(tol > 0))
    ErrAbs("STESAUTO: точность #LAM_eqD должна быть больше 0, а она "_cp + ShortSt(8, tol));
  // the reference wavelength: the line's when the profile still has the default
  if ((U->LAMB == 0 || U->LAMB == 5000) && C.LAMB != 0) U->LAMB = C.LAMB;
  // Rounded before Start uses it as the first grid point, to match the points inserted later.
  U->LAMB = Round7(U->LAMB);
  const double XOut = C.AXOUT[1];
  TEqd e(Job, *U, XOut);
  try {
    e.Start(Previous, levelStep, wingStep);
    e.Extremum('R', tol);
    e.Levels('R', levelStep, nLev, tol);
    if (U->KSym == 2) {
      e.Extremum('L', tol);
      e.Levels('L', levelStep, nLev, tol);
    }
  } catch (const TCancelled&) {
    return false;  // the half-made profile is dropped with U's owner
  }
  if (C.MCONT) U->CONT = C.MCONT->func(XOut);
  // Teff keeps its earlier value when the wavelength is zero or the continuum is not positive.
  if (U->LAMB != 0 && U->CONT > 0) U->Teff = PlanckTb(U->LAMB, U->CONT);
  U->LGT = XOut;
  U->KLGT = 1;
  // Ownership passes to the list and U is left empty, so the profile's fields are filled in before
  // this.
  Last = List.Add(std::move(U));
  Trace(1, "=== STESAUTO ENDED ===========");
  return true;
}
