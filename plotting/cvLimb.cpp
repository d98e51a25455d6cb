/*
 * Fits a circle to a table of limb points, once directly for the memo and then by trial steps from
 * a start circle typed in the edits. LimbFitStart builds the points and resets the step state;
 * CircFitStep and CircFitLoop both advance through StepCore, which moves C and adapts Lambda. The
 * loop only computes: its lines and last trial circle wait until LoopDone writes and draws them,
 * so LoopDone has to run before the next loop clears them. LimbFromHeader only fills the edits, so
 * it takes effect with the next LimbFitStart.
 */
#include "plotting/cvLimb.h"

#include <algorithm>
#include <cmath>

#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "plotting/cvGRAD.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvPlotShapes.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFIOut.h"

namespace {

std::string NoPointsText() { return "Подбор окружности: точек предела нет (таблица пуста)!"_cp; }

}  // namespace

std::string LimbLSQLine(const TCirclePt& Centre, double R) {
  return "C_x=" + ShortSt(5, Centre.X) + " C_y=" + ShortSt(5, Centre.Y) + " R=" + ShortSt(6, R);
}

double TLimbFit::Num(const std::string& Text, double Default) const {
  int32_t code = 0;
  const double v = ValRealCode(TrimCtl(Text), code);
  if (code != 0 || !std::isfinite(v)) {
    WARNAbs("Предел солнца: неверное число <"_cp + Text + ">, взято "_cp + ShortSt(6, Default));
    return Default;
  }
  return v;
}

void TLimbFit::LimbScaleXY(double S) {
  const size_t n = Y.size();
  for (size_t i = 1; i < n && i < X.size(); ++i) {
    X[i] *= S;
    Y[i] /= S;
  }
}

void TLimbFit::LimbPointsFromXY() {
  N = Y.empty() ? 0 : static_cast<int32_t>(Y.size()) - 1;
  P.assign(static_cast<size_t>(N), TCirclePt{});
  for (int32_t i = 0; i < N; ++i)
    P[static_cast<size_t>(i)] = TCirclePt{X[static_cast<size_t>(i) + 1],
                                          Y[static_cast<size_t>(i) + 1]};
}

bool TLimbFit::LimbFitStart(const TARe& AX, const TARe& AY) {
  X = AX;
  Y = AY;
  // LimbPointsFromXY reads X up to the last index of Y, so a shorter X is padded with zeros.
  if (X.size() < Y.size()) X.resize(Y.size(), 0.0);
  const double k = Num(Edits.Kx, 1.0);
  // X is multiplied and Y divided by the root, so their ratio changes by the whole k: for k = 4, X
  // doubles and Y halves.
  LimbScaleXY(std::sqrt(std::fabs(k)));
  LimbPointsFromXY();
  if (N < 1) {
    WARNAbs(NoPointsText());
    return false;
  }
  if (Plotter) {
    if (PreparePicture) PreparePicture();
    Plotter->UpDateCurGraph(X, Y, 1, 0, "_oK 1", "CurLimb(Ellipsed)", "X", "Y", "", "");
  }
  TCirclePt Centre;
  double R = 0;
  if (CircleLSQ(P, N - 1, Centre, R) && Memo) Memo(LimbLSQLine(Centre, R));
  C = TCircle{Num(Edits.XC, 0), Num(Edits.YC, 0), Num(Edits.Radius, 980)};
  if (Plotter) {
    AddCircle(*Plotter, C.XC, C.YC, C.R);
    Plotter->PlayOnce();
  }
  I = 0;
  Eps = Num(Edits.Eps, 1e-3);
  Lambda = 1;
  S1 = 1;
  S2 = 2;
  return true;
}

TCircle TLimbFit::StepCore(std::vector<std::string>& Lines) {
  // These edits are read again at each step, so a change acts on the next one. Eps and the start
  // circle are read by LimbFitStart only.
  const double kF = Num(Edits.KFactor, 0.5), sXY = Num(Edits.SigXY, -1), sR = Num(Edits.SigR, 0);
  double gx = 0, gy = 0;
  CircGrad(P, C, gx, gy);
  const double a = Lambda * Eps;
  Edits.LamLM = ShortSt(4, a);
  double sd = 0;
  for (const TCirclePt& p : P) sd += DistToCircle(p, C);
  const double n = P.empty() ? 1 : static_cast<double>(P.size());
  const double dx = -gx * a * sXY, dy = -gy * a * sXY, dR = sR * sd / n;
  // The lambda captures by reference: the ">>" line shows the circle before the step with the
  // previous sums, the "<<" line the state after it.
  auto Line = [&](const char* Head) {
    return std::string(Head) + " I=" + IntStr(I) + " XC=" + ShortSt(5, C.XC) + " YC=" +
           ShortSt(5, C.YC) + " R=" + ShortSt(5, C.R) + " e2/e1=" + ValSt(3, S2 / S1) +
           " dx=" + ShortSt(4, dx) + " dy=" + ShortSt(4, dy) + " dR=" + ShortSt(4, dR);
  };
  Lines.push_back(Line(">>"));
  const TCircle Trial{C.XC + dx, C.YC + dy, C.R + dR};
  S1 = SumSqToCircle(P, C);
  S2 = SumSqToCircle(P, Trial);
  // With kF = 0.5 a rejected trial halves Lambda and an accepted one doubles it; equal sums count
  // as accepted.
  if (S2 > S1) {
    Lambda *= kF;
  } else {
    C = Trial;
    Lambda /= kF;
  }
  Lines.push_back(Line("<<"));
  ++I;
  return Trial;
}

void TLimbFit::Draw(const TCircle& Trial, bool Accepted) {
  if (!Plotter) return;
  AddCirclePic(*Plotter, "NewCIRCLE", 'B', Trial.XC, Trial.YC, Trial.R);
  if (Accepted) AddCircle(*Plotter, C.XC, C.YC, C.R);
  Plotter->PlayOnce();
}

void TLimbFit::CircFitStep() {
  if (P.empty()) {
    WARNAbs(NoPointsText());
    return;
  }
  std::vector<std::string> Lines;
  const TCircle Trial = StepCore(Lines);
  if (Memo)
    for (const std::string& L : Lines) Memo(L);
  Draw(Trial, !(S2 > S1));
}

void TLimbFit::CircFitLoop(TJob& Job) {
  Pending_.clear();
  LoopRan_ = true;
  I = 0;
  if (P.empty()) {
    Job.Warn(NoPointsText());
    return;
  }
  while (true) {
    if (!Job.Step(I, MaxLoopSteps, "CircFitLoop")) {
      Job.Warn("Подбор окружности прерван на шаге "_cp + IntStr(I) +
               ", оставлена последняя принятая окружность"_cp);
      break;
    }
    LastTrial_ = StepCore(Pending_);
    // StepCore has already raised I. The test after it also ends on a rejected trial: sums of 100
    // and 99.9 give 0.1 / 199.9, about 0.0005, which is below an Eps of 0.001.
    if (I > MaxLoopSteps) break;
    // All points on the circle: both sums 0, nothing left to improve.
    if (S1 + S2 == 0 || std::fabs(S2 - S1) / (S2 + S1) < Eps) break;
  }
}

void TLimbFit::LoopDone() {
  if (Memo)
    for (const std::string& L : Pending_) Memo(L);
  Pending_.clear();
  // Without a completed step LastTrial_ would be left from an earlier run. C is the last accepted
  // circle whatever became of the final trial, so it is drawn too.
  if (LoopRan_ && I > 0) Draw(LastTrial_, true);
  LoopRan_ = false;
}

bool TLimbFit::LimbFromHeader() {
  double v = 0;
  const TLFIOut* R = LFIOOrNull();
  if (!R || !R->HcvSL || !rdHdVar("SOLAR_RA", v)) {
    WARNAbs("Не удалось прочитать в LFIO.HcvSL параметр SOLAR_RA!"_cp);
    return false;
  }
  const TStringList* H = R->HcvSL.get();
  // Only entries 0 to 72 are searched, or fewer in a shorter header.
  const int32_t Last = std::min(72, H->Count() - 1);
  auto Key = [&](const char* K, const char* Empty) {
    const std::string t = GetFITKey(K, H, 0, Last);
    return t.empty() ? std::string(Empty) : t;
  };
  Edits.Radius = Key("SOLAR_RA", "");
  if (Edits.Radius.empty()) Edits.Radius = ShortSt(8, v);
  Edits.XC = Key("SOLXC_LM", "0");
  Edits.YC = Key("SOLYC_LM", "0");
  Edits.Kx = Key("SOLkXY", "1.0");
  return true;
}
