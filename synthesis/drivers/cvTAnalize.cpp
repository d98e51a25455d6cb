/*
 * Computes what the temperature analysis shows and carries out Return. The small functions look up
 * the continuum vector, turn intensities into brightness temperatures and temperatures into theta
 * differences; the resulting shift is what TAnalizeReturn applies through TAnalizeShift before it
 * recalculates the model. Vectors belong to the keeper and are changed in place, so Return takes a
 * copy of the values first.
 */
#include "synthesis/drivers/cvTAnalize.h"

#include <algorithm>
#include <cmath>

#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "linedata/cvLDServices.h"
#include "linedata/cvLLIDA.h"
#include "models/cvPMod.h"
#include "models/physics/cvIon.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvCont.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVemo.h"
#include "synthesis/me/cvMilned.h"

namespace {
// Numerator of theta = kTheta / T: 6000 K gives about 0.84, and a cooler layer has the larger
// theta.
constexpr double kTheta = 5039.9345841032444118;
}

std::vector<std::string> TAnalizeLams(const TLVEMO& K) {
  std::vector<std::string> r;
  const TLLIDA* lines = LineData().Lines();
  if (!lines) return r;
  auto keys = K.LIN6List();
  auto lams = lines->SLLamByIds(*keys);
  std::vector<std::pair<double, std::string>> v;
  // Paired with the number because sorting the texts would put "10000.000" before "5000.000";
  // equal texts end up side by side, where the loop below drops the repeats.
  for (int32_t i = 0; i < lams->Count(); ++i) v.emplace_back(ValRealOr0((*lams)[i]), (*lams)[i]);
  std::sort(v.begin(), v.end());
  for (auto& p : v)
    if (r.empty() || r.back() != p.second) r.push_back(p.second);
  return r;
}

TVEMO* TAnalizeContVector(TLVEMO& K, const TVEMO& V, double Lam) {
  const std::string id = TVEMO::LamSId(Lam) + "|" + TVEMO::MjuSId(1);
  TVEMO* c = K.FindVeMo("CONT", V.sMOD, id, V.FMOD);
  // A vector that exists but is not filled counts as missing.
  if (!c || !c->IsFilled()) {
    WARNAbs("Не найден вектор CONT для модели "_cp + V.sMOD + " FMOD=" + IntStr(V.FMOD) +
            " sIdV0=" + id + " !!!");
    return nullptr;
  }
  return c;
}

bool TAnalizeCont(TLVEMO& K, TVEMO& V, double Lam, double& I, double& Teff) {
  TVEMO* c = TAnalizeContVector(K, V, Lam);
  if (!c) return false;
  const TVEMO* x = V.LGTAU;
  // The arrays are used from 1 to N, so the scale must hold at least N + 1 elements before element
  // N is read.
  if (!x || V.N < 1 || static_cast<int32_t>(x->A.size()) <= V.N) {
    WARNAbs("У вектора "_cp + V.NAME + " модели "_cp + V.sMOD + " нет шкалы глубин X"_cp);
    return false;
  }
  I = c->func(x->A[static_cast<size_t>(V.N)]);
  Teff = PlanckTb(Lam, I);
  return true;
}

std::string TAnalizePremodShift() {
  TVARIATOR* v = VariCtx().VARI;
  if (!v) return "0";
  const std::string p = v->GetS0("#PREMOD");
  // "Q 1 0.05" gives "0.05"; "Q 0.05" has only two words and gives "0".
  if (WordCount(p) > 2 && WordN(p, 1) == "Q") return WordN(p, 3);
  return "0";
}

// For Q = 5800, T = 6000 and D0 = 0 this is 0.8690 - 0.8400 = +0.029: a lower wanted Teff needs a
// positive shift.
double TAnalizeDTetaByTeff(double Q, double T, double D0) { return kTheta / Q - kTheta / T + D0; }

double TAnalizeDTetaByCont(double Q, double C, double Lam, double D0) {
  return kTheta / PlanckTb(Lam, Q) - kTheta / PlanckTb(Lam, C) + D0;
}

bool TAnalizeShift(TVEMO& V, double D) {
  const std::string& n = V.NAME;
  if (n == "TETA" || n == "TETA0") {
    for (int32_t i = 1; i <= V.N; ++i) V.A[static_cast<size_t>(i)] += D;
  } else if (n == "T" || n == "TEMP") {
    for (int32_t i = 1; i <= V.N; ++i) {
      double& a = V.A[static_cast<size_t>(i)];
      // The same function converts both ways, since T = const / theta: 5040 K with D = 0.05 goes
      // 1.00, 1.05, then about 4800 K.
      a = ThetaT(ThetaT(a) + D);
    }
  } else {
    WARNAbs("Имя вектора температуры можат быть T,TEMP,TETA и TETA0, но не <"_cp + n + ">!");
    return false;
  }
  // The spline was built from the old values.
  V.DropSpline();
  V.SetFilled();
  V.KEd = 2;
  return true;
}

bool TAnalizeReturn(TJob& Job, TVEMO& V, double D) {
  const TARe before = V.A;
  const uint8_t ked = V.KEd;
  const uint32_t stamp = V.TCalc;
  const uint32_t filled = V.KA;
  // Copied because the messages below may be made after V itself has been replaced.
  const std::string name = V.NAME, mod = V.sMOD;
  TLVEMO& K = Keeper();
  // the recalculation may replace a kept vector (a probe-layer clone filed anew): only a vector
  // still in the keeper is put back
  const bool kept = K.IndexOf(&V) >= 0;
  auto putBack = [&] {
    // Compares the pointer only: if V was in the keeper and no longer is, it may be gone and must
    // not be written to.
    if (kept && K.IndexOf(&V) < 0) return;
    V.A = before;
    V.KEd = ked;
    V.TCalc = stamp;
    V.KA = filled;
    V.DropDerived();
  };
  // A refused shift has changed nothing, so there is nothing to put back.
  if (!TAnalizeShift(V, D)) return false;
  try {
    Job.Step(0, 2, "Return: " + name + " " + FDecSt(9, D));
    TCONT& C = Cont();
    bool done = true;
    if (C.ION) done = doION(Job);
    if (done && !Job.Cancelled()) {
      Job.Step(1, 2, "Return: PMOD3");
      done = C.MILN ? MILNED(C.ME) : PMOD3(3);
    }
    if (Job.Cancelled()) {
      putBack();
      Job.Warn("Return прерван: вектор "_cp + name + " модели "_cp + mod +
               " оставлен как был"_cp);
      return false;
    }
    Job.Step(2, 2, "Return");
    return done;
  } catch (...) {
    putBack();
    throw;
  }
}
