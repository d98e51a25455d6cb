/*
 * Runs one dialog calculation and prepares its graphs, along with the arithmetic of slider scales,
 * wavelength grids and quest names. In DialogCalc the rows are first written into a variator by
 * DiaReadParams, then RunAlg runs, DiaCases numbers the cases, and computed profiles are paired
 * with observed ones before FillDif makes the differences. The current variator and the variator
 * list live in the shared VariCtx(), so a switch made here is seen by later code too. The scale
 * and grid functions work on what they are given and take no part in the run.
 */
#include "synthesis/fit/cvDialogCalc.h"

#include <cmath>
#include <memory>

#include "foundation/cvIntOf.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "synthesis/drivers/cvRunAlg.h"
#include "synthesis/fit/cvDi.h"
#include "synthesis/fit/cvFitUtil.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"

namespace {

constexpr int32_t kMaxCases = 5;

// The keep-edited rule of the model keeper on for one run only.
class TKeepEdited {
 public:
  // The old flag is read in both cases but written back only when On is true, so an inactive guard
  // leaves changes made during its life alone.
  explicit TKeepEdited(bool On) : on_(On), saved_(CalcCtx().VeMoKeepEdited) {
    if (on_) CalcCtx().VeMoKeepEdited = true;
  }
  // Restoring in the destructor also covers an exception that passes through the block.
  ~TKeepEdited() {
    if (on_) CalcCtx().VeMoKeepEdited = saved_;
  }
  TKeepEdited(const TKeepEdited&) = delete;
  TKeepEdited& operator=(const TKeepEdited&) = delete;

 private:
  bool on_, saved_;
};

// A missing record or another number of values counts as different. Values are compared as trimmed
// texts in order, so "5.0" and "5.00" differ.
bool SameVals(const TVariRec* R, const std::vector<std::string>& Vals) {
  if (!R || R->NVals() != static_cast<int32_t>(Vals.size())) return false;
  for (int32_t i = 0; i < R->NVals(); ++i)
    if (TrimCtl(R->Vals[i]) != TrimCtl(Vals[static_cast<size_t>(i)])) return false;
  return true;
}

// Key (with "#") with these values, added as one parameter unless it is there already.
void PutKey(TVARIATOR& V, const std::string& Key, const std::vector<std::string>& Vals) {
  // An empty list writes nothing: the key keeps what it had.
  if (Vals.empty() || SameVals(V.FindRec(Key), Vals)) return;
  TStringList l;
  l.Add(Key);
  for (const std::string& v : Vals) l.Add(v);
  V.AddPSL(&l);
}

// Accepts a key with or without its mark: "A" and "#A" both give "#A", and an empty key gives "#"
// alone.
std::string Hash(const std::string& Key) {
  const std::string k = TrimCtl(Key);
  return !k.empty() && k[0] == '#' ? k : "#" + k;
}

// Element 0 holds no point and is skipped, so values 2 and 4 after it give 6 / 2 = 3. An array
// without points gives 0 instead of a division by zero.
double MeanI(TUNNO& D) {
  TARe y;
  D.CopyUParFull("RI", y);
  double s = 0;
  for (size_t i = 1; i < y.size(); ++i) s += y[i];
  return y.size() > 1 ? s / static_cast<double>(y.size() - 1) : 0;
}

std::string Place(const std::string& Q, int32_t IQ, int32_t K) {
  return "QUEST=<" + Q + "> шаг="_cp + IntStr(IQ) + " комбинация="_cp + IntStr(K);
}

}  // namespace

// ---------------------------------------------------------------- scales

double DiaScaleValue(const TDiaScale& S, double F) {
  // The interpolation runs on the bounds as stored. On a logarithmic scale 1..3 with F = 0.5 this
  // gives s = 2, and the value is 100.
  const double s = S.L + (S.R - S.L) * F;
  return S.Log ? std::pow(10.0, s) : s;
}

bool DiaBarPos(const TDiaScale& S, double V, int32_t& Pos) {
  if (S.R == S.L) return false;
  // Written as a negation so that NaN is refused too. Pos stays untouched on a false return.
  if (S.Log && !(V > 0)) return false;
  const double x = S.Log ? std::log10(V) : V;
  // For logarithmic bounds 1..3 and V = 100, x is 2 and the position is (2 - 1) * 100 / 2 = 50.
  Pos = IntClamp<int32_t>(std::nearbyint((x - S.L) * 100 / (S.R - S.L)));
  return true;
}

int32_t DiaScaleExpand(TDiaScale& S, double F, double K, int32_t Dir) {
  const double W = S.R - S.L;
  // The scale point under the bar is taken before the bounds move, because it must stay under the
  // bar. With 0..10, F = 0.25, K = 2 and Dir = 1 it is 2.5, the bounds become -2.5 and 17.5, and
  // the position is 5 * 100 / 20 = 25 as before.
  const double s = S.L + W * F;
  // Relative change of the width: K = 2 gives 1 (doubled) when widening and -0.5 (halved) when
  // narrowing.
  const double c = Dir > 0 ? K - 1 : 1 / K - 1;
  S.L = S.L - F * W * c;
  S.R = S.R + (1 - F) * W * c;
  if (S.R == S.L) return 0;
  return IntClamp<int32_t>(std::nearbyint((s - S.L) * 100 / (S.R - S.L)));
}

double DiaScaleShift(TDiaScale& S, double F, double T) {
  // Both bounds move by the width saved here, so the width is kept. A scale 0..10 with T = 0.1
  // becomes -1..9, and F = 0.5 now gives 4.
  const double W = S.R - S.L;
  S.L -= W * T;
  S.R -= W * T;
  return DiaScaleValue(S, F);
}

std::string DiaSig4(double X) { return TrimCtl(SigSt(4, X)); }

std::string DiaShiftText(const TDiaScale& S, double V) {
  return S.Log ? FSt(6, 3, V) : DiaSig4(V);
}

// ---------------------------------------------------------------- parameters

int32_t DiaReadParams(TVARIATOR& V, const TDiaParams& P) {
  for (const TDiaRow& r : P.Rows) {
    const std::string key = Hash(r.Key);
    // A missing key is added first; UpDate follows in either case and carries the row's Time.
    if (V.NoKey(key)) V.AddPQOneStr(key + " " + r.Value + " ", true);
    V.UpDate(key, r.Value, r.Time);
  }
  for (const TDiaObsRow& o : P.Obs)
    if (o.Axis == 1) PutKey(V, Hash(o.Key), {o.Val});
  int32_t x = 0;
  for (const TDiaObsRow& o : P.Obs) {
    if (o.Axis != 2) continue;
    // K counts from 1. With items 0.2, 0.5, 1 and K = 2 only "0.5" is written and x is 2. K = 0,
    // or a K beyond the list, writes all items and sets x to 0.
    if (o.K != 0 && static_cast<int32_t>(P.XItems.size()) >= o.K) {
      PutKey(V, Hash(o.Key), {P.XItems[static_cast<size_t>(o.K - 1)]});
      x = o.K;
    } else {
      PutKey(V, Hash(o.Key), P.XItems);
      x = 0;
    }
  }
  // With several X rows the last one decides the index; with none it is 0, meaning all values.
  return x;
}

// XIndex 3 gives {3} whatever N is; XIndex 0 with N = 3 gives {1, 2, 3}. XIndex 0 with N = 0 gives
// an empty list, which DialogCalc refuses.
std::vector<int32_t> DiaCases(int32_t XIndex, int32_t N) {
  std::vector<int32_t> c;
  if (XIndex != 0) c.push_back(XIndex);
  else
    for (int32_t i = 1; i <= N; ++i) c.push_back(i);
  return c;
}

// ---------------------------------------------------------------- the calculation

TVARIATOR* DiaVariOf(const std::string& VariDia, std::string* Why) {
  TVariContext& ctx = VariCtx();
  // DialogCalc passes Why, so the text becomes its job's failure message instead of a separate
  // warning.
  auto refuse = [Why](const std::string& Text) -> TVARIATOR* {
    if (Why) *Why = Text;
    else WARNAbs(Text);
    return nullptr;
  };
  const std::string q = TrimCtl(VariDia);
  // The current variator is tested before the list, so a name equal to its quest keeps it even if
  // the list holds another of that quest.
  if (q.empty() || (ctx.VARI && ctx.VARI->QUEST == q)) {
    if (!ctx.VARI) return refuse("CALC: рабочий вариатор VARI не определен!"_cp);
    return ctx.VARI;
  }
  TVARIATOR* V = ctx.LVARI ? ctx.LVARI->GetQuestVARI(q) : nullptr;
  if (!V) return refuse("CALC: в списке вариаторов нет квеста <"_cp + q + "> (cbVARI_Dia)"_cp);
  // The choice outlives this call: the variator found stays current even when the calculation
  // fails later.
  ctx.VARI = V;
  return V;
}

namespace {

// A calculation that cannot go on fails its job with the reason: nothing is drawn and the job's
// outcome says so.
bool Refuse(TJob& Job, const std::string& Text) {
  Job.Fail(Text);
  return false;
}

}  // namespace

bool DialogCalc(TJob& Job, TLUNNO& List, const TDiaCalcIn& In, TDiaCalcOut& Out) {
  // Out is cleared first and filled only after the last false return, so a refused or cancelled
  // call hands back an empty result.
  Out = TDiaCalcOut{};
  TVariContext& ctx = VariCtx();
  std::string why;
  TVARIATOR* V = In.ByCurv ? ctx.VARI : DiaVariOf(In.VariDia, &why);
  if (!V)
    return Refuse(Job, In.ByCurv ? "CALC by CURV: рабочий вариатор VARI не определен!"_cp : why);
  // The parameters go in before "#ALG" is read below, so a row may also set the algorithm word.
  const int32_t xIndex = DiaReadParams(*V, In.Params);
  const int32_t n = static_cast<int32_t>(In.Params.XItems.size());
  {
    // The guard's block ends right after the run, so the pairing and differences below work with
    // the old flag again.
    TKeepEdited keep(In.ByCurv);
    const std::string word = In.ByCurv ? std::string("RECONT") : TrimCtl(V->GetS("#ALG"));
    TStringList report;
    RunAlg(Job, word, report, List);
  }
  if (Job.Cancelled()) return false;
  // Whatever variator the run leaves as current, the one that received the parameters is put back.
  ctx.VARI = V;

  const std::string q = V->QUEST;
  std::vector<int32_t> cases = DiaCases(xIndex, n);
  const std::string qobs = TrimCtl(V->GetS("#Q_OBS"));
  const std::string obsV = TrimCtl(V->GetS("#OBS_V")), obsX = TrimCtl(V->GetS("#OBS_X"));
  const std::string keyV = "#" + obsV, keyX = "#" + obsX;
  TLVARI* L = ctx.LVARI;
  // The count of a quest's variators serves as the step number in the profile lookups below, which
  // selects the last step.
  const int32_t iqObs = L ? L->CountQuest(qobs) : 0;
  const int32_t iq = L ? L->CountQuest(q) : 0;
  TVARIATOR* obsVari = L ? L->GetQuestVARI(qobs) : nullptr;
  const int32_t vIdx = In.ObsValIdx;
  if (cases.empty()) {
    return Refuse(Job, "CALC: список случаев пуст (нет значений "_cp + keyX + "): "_cp +
                           Place(q, iq, 0));
  }
  if (static_cast<int32_t>(cases.size()) > kMaxCases) {
    WARNAbs("CALC: случаев "_cp + IntStr(static_cast<int32_t>(cases.size())) +
            ", сравниваются первые "_cp + IntStr(kMaxCases));
    // The run has already computed its combinations; the cut only limits which are compared and
    // drawn.
    cases.resize(kMaxCases);
  }
  if (!obsVari) {
    return Refuse(Job, "CALC: нет вариатора наблюдений "_cp + Place(qobs, iqObs, 0));
  }
  const int32_t nc = static_cast<int32_t>(cases.size());
  std::vector<TUNNO*> U(cases.size()), O(cases.size()), D(cases.size(), nullptr);
  // profiles of earlier runs keep no reference: only this run's cases get differences
  for (int32_t i = 0; i < List.Count(); ++i)
    if (List.Items(i)->QUEST == q) List.Items(i)->URef = nullptr;
  for (int32_t j = 1; j <= nc; ++j) {
    // j numbers the computed combinations, x the observed X values. When the third X value was
    // chosen the variator holds that value alone, so j = 1 is paired with x = 3, and with vIdx = 1
    // the index text is "1 3".
    const int32_t x = cases[static_cast<size_t>(j - 1)];
    std::string keys = keyV, idx = IntStr(vIdx);
    if (!obsX.empty()) {
      keys += " " + keyX;
      idx += " " + IntStr(x);
    }
    // A result not above 0 is treated as no match and ends in the refusal for a missing observed
    // profile.
    const int32_t kj = obsVari->GetKByStr(keys, idx);
    TUNNO* u = List.GetByVar(q, iq, j);
    TUNNO* o = kj > 0 ? List.GetByVar(qobs, iqObs, kj) : nullptr;
    if (!u) {
      return Refuse(Job, "CALC: нет рассчитанного профиля "_cp + Place(q, iq, j));
    }
    if (!o) {
      return Refuse(Job, "CALC: нет наблюдаемого профиля "_cp + Place(qobs, iqObs, kj) + " (" +
                             keys + " " + idx + ")");
    }
    u->URef = o;
    U[static_cast<size_t>(j - 1)] = u;
    O[static_cast<size_t>(j - 1)] = o;
  }
  // This has to follow the pairing loop, since the differences rest on the URef set there.
  List.FillDif(Job, In.ByCurv ? In.AppQuest : q);
  if (Job.Cancelled()) return false;
  for (int32_t j = 1; j <= nc; ++j) D[static_cast<size_t>(j - 1)] = List.GetDifByVar(q, j);
  // The case list is not empty and each profile was checked above, so back() is a valid pointer.
  U.back()->CheckKVARI(" Calc at DIALOG Tab ", *V);

  Out.NCases = nc;
  Out.TwoRows = In.Prof && (In.Diff || In.Bisect || In.Width);
  std::string c;
  for (int32_t j = 1; j <= nc; ++j) {
    TUNNO& u = *U[static_cast<size_t>(j - 1)];
    TUNNO& o = *O[static_cast<size_t>(j - 1)];
    TUNNO* d = D[static_cast<size_t>(j - 1)];
    // GetSK takes no combination number, so the index is moved first to make the titles follow the
    // case. The index is not put back afterwards.
    if (j <= V->NK) V->KIdx = j;
    const std::string vV = TrimCtl(V->GetSK(keyV));
    const std::string vX = obsX.empty() ? std::string() : TrimCtl(V->GetSK(keyX));
    const std::string tail = " " + vV + " " + vX;
    // With 3 cases the profiles fill cells 1..3 and the difference graphs 4..6; without profiles
    // the difference graphs take 1..3.
    const int32_t second = In.Prof ? nc + j : j;
    if (In.Prof) {
      TDiaGraph g;
      u.GetULVD(g.X);
      u.CopyUParFull("RI", g.Y);
      g.DimX = "A";
      g.DimY = "RI";
      g.NameX = "l A";
      g.Title = q + tail;
      g.Cell = j;
      if (In.ByCurv) {
        g.NameY = " RI";
        g.Line = In.CurvLine;
        Out.Graphs.push_back(std::move(g));
      } else {
        g.NameY = (u.KVARI <= V->NK ? V->GetKS(u.KVARI) : std::string()) + " RI";
        g.Line = "-.K";
        Out.Graphs.push_back(std::move(g));
        TDiaGraph h;
        o.GetFullLam(h.X);
        o.CopyUParFull("RI", h.Y);
        h.DimX = "A";
        h.DimY = "RI";
        h.NameX = "l A";
        c = o.KVARI <= obsVari->NK ? obsVari->GetKS(o.KVARI) : std::string();
        h.NameY = c + " RI";
        h.Title = qobs + tail;
        h.Line = "=.B";
        h.Cell = j;
        Out.Graphs.push_back(std::move(h));
      }
    }
    // A missing difference does not fail the job. A 0 is stored so that DifMean keeps one entry
    // per case.
    if (!d) {
      if (In.Diff || In.Bisect || In.Width)
        WARNAbs("CALC: нет разностного профиля "_cp + Place(q, iq, j));
      Out.DifMean.push_back(0);
      continue;
    }
    Out.DifMean.push_back(MeanI(*d));
    const std::string cc = In.ByCurv ? std::string() : c;
    auto add = [&](bool On, const std::string& Word, const TARe& X, const TARe& Y,
                   const std::string& DimX, const std::string& DimY, const std::string& Line) {
      if (!On) return;
      TDiaGraph g;
      g.X = X;
      g.Y = Y;
      g.DimX = DimX;
      g.DimY = DimY;
      g.NameX = "l A";
      g.NameY = Word + " " + cc + " RI";
      g.Title = Word + " " + q + tail;
      g.Line = Line;
      g.Cell = second;
      // Element 0 is no point, so a size of 1 is an empty curve. It is left out with a warning and
      // the other graphs are still added.
      if (g.X.size() <= 1 || g.Y.size() <= 1) {
        WARNAbs("График <"_cp + g.Title + "> имеет нулевой размер!"_cp);
        return;
      }
      Out.Graphs.push_back(std::move(g));
    };
    if (In.Diff) {
      TARe x, y;
      d->GetFullLam(x);
      d->CopyUParFull("RI", y);
      add(true, "DIF", x, y, "A", "d_RI", "-.R");
    }
    // Bisector and width share YInt as the vertical values and differ in the horizontal array.
    add(In.Bisect, "Bisect", d->BiSec, d->YInt, "dA", "RI", "-.B");
    add(In.Width, "Width", d->Width, d->YInt, "dA(W)", "RI", "-.G");
  }
  return true;
}

// ---------------------------------------------------------------- Di spans

bool DiFillLams(TDiLamSpan& S, double La1, double La2, double DL, const std::string& MainLine,
                const std::function<double(const std::string&)>& MainLam) {
  if (La1 == La2) {
    WARNAbs("FillALam Err: должны быть заданы границы la1 и la2!"_cp);
    return false;
  }
  if (DL == 0) {
    WARNAbs("FillALam Err: должен быть задан шаг dla!"_cp);
    return false;
  }
  // A step above 0.3 is read as thousandths: 5 becomes 0.005, while 0.02 stays as it is.
  const double dl = DL > 0.3 ? DL / 1000 : DL;
  auto tooMany = [&] {
    WARNAbs("FillALam Err: шаг dla <"_cp + ShortSt(6, DL) + "> дает больше "_cp +
            IntStr(kDiMaxLamPoints) + " точек между la1 и la2!"_cp);
    return false;
  };
  const std::string line = TrimCtl(MainLine);
  double c = 0;
  if (line.empty()) {
    int32_t n = 0;
    if (!IntOf(std::nearbyint((La2 - La1) / dl), n) || n > kDiMaxLamPoints || n < -kDiMaxLamPoints)
      return tooMany();
    // Without a line the centre is a whole number of steps from La1: 5000..5001 with step 0.1
    // gives n = 10 and c = 5000.5. For an odd n the right side gets one step more.
    c = La1 + dl * (n / 2);
  } else {
    c = MainLam ? MainLam(line) : 0;
    if (c == 0) {
      WARNAbs("FillALam Err: не загружена линия <"_cp + line + ">!");
      return false;
    }
    // A first bound not above 0 marks both bounds as offsets from the line in thousandths: -500
    // and 500 around 6302.5 become 6302 and 6303.
    if (!(La1 > 0)) {
      La1 = c + La1 / 1000;
      La2 = c + La2 / 1000;
    }
  }
  const double fL = std::nearbyint((c - La1) / dl), fR = std::nearbyint((La2 - c) / dl);
  // A count is negative when the centre lies outside the bounds, or when the sign of the step does
  // not fit their order.
  if (fL < 0 || fR < 0) {
    WARNAbs("FillALam Err: центр <"_cp + FSt(0, 4, c) + "> вне границ la1 и la2!"_cp);
    return false;
  }
  int32_t jL = 0, jR = 0;
  // The sum must stay below the limit because the centre adds one more point. The negated
  // comparison also refuses NaN, before any conversion to int.
  if (!(fL + fR < kDiMaxLamPoints) || !IntOf(fL, jL) || !IntOf(fR, jR)) return tooMany();
  // S is changed only from here on, so a refusal leaves the span as it was. With jL = jR = 5 there
  // are 11 points with the centre at index 6; element 0 is unused.
  S.nL = jL + 1 + jR;
  S.Lams.assign(static_cast<size_t>(S.nL) + 1, 0);
  S.Lams[static_cast<size_t>(jL + 1)] = c;
  // Each point is taken from the centre by a multiple of the step, so rounding errors do not add
  // up along the grid.
  for (int32_t k = 1; k <= jL; ++k) S.Lams[static_cast<size_t>(jL + 1 - k)] = c - k * dl;
  for (int32_t m = 1; m <= jR; ++m) S.Lams[static_cast<size_t>(jL + 1 + m)] = c + m * dl;
  S.KL = 1;
  // the offsets a variator gets are taken from the line's wavelength
  if (!line.empty()) S.LAMB = c;
  return true;
}

std::string DiLamsLine(const TDiLamSpan& S) {
  std::string s;
  // The second test keeps the loop inside the array when nL is larger than what Lams holds.
  for (int32_t i = 1; i <= S.nL && i < static_cast<int32_t>(S.Lams.size()); ++i) {
    if (i > 1) s += ' ';
    s += TrimCtl(SigSt(9, S.Lams[static_cast<size_t>(i)]));
  }
  return s;
}

// ---------------------------------------------------------------- the VARI tab's names

void VariNameSplit(const std::string& Text, std::string& Quest, int32_t& Step) {
  const std::string t = TrimCtl(Text);
  const std::vector<std::string> w = fit::Words(t);
  if (w.size() <= 1) {
    Quest = t;
    Step = 1;
    return;
  }
  Step = ValIntOr0(w.back());
  // The search runs from the end so that the same digits inside the name are not hit: "A3 3" gives
  // quest "A3" and step 3.
  const size_t p = t.rfind(w.back());
  Quest = TrimCtl(t.substr(0, p));
}
