/*
 * Implements a depth-dependent model vector and its packed evaluation for groups of such vectors.
 * Values sit in A from index 1 to N, and func interpolates them over the linked depth vector and
 * then applies the optional probe layer. A spline is built at first use and carries a stamp;
 * SetFilled drops it and takes a fresh tick, which NeedRecalc compares with the ticks of the
 * parents. TVeMoRow copies the splines of several vectors into one block and uses those stamps to
 * notice when the block must be rebuilt. The remaining code builds identifiers, converts between
 * depth and height, finds extremes and works out report column formats.
 */
#include "models/vectors/cvVemo.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "foundation/cvClock.h"
#include "foundation/cvIntOf.h"
#include "foundation/cvInterp.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvSplineHint.h"
#include "foundation/cvStr.h"
#include "models/cvModServices.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVeLinks.h"
#include "models/vectors/cvVemoAt.h"

namespace {
const std::string CRLF = "\r\n";

// Grids 0 and 1 take X or XD as main depth, other grids X or h. SplineInit uses this to refuse a
// spline of the depth scale over itself.
bool IsMainDepthName(const std::string& Name, int32_t FMOD) {
  if (FMOD == 0 || FMOD == 1) return Name == "X" || Name == "XD";
  return Name == "X" || Name == "h";
}

// A zero byte inside a message would be invisible, so it is spelled out as #0.
std::string Ch0(char C) { return C == 0 ? std::string("#0") : std::string(1, C); }
}  // namespace

// One table shared by the whole program, constructed at the first call and therefore independent
// of static initialization order between translation units.
TVeLinks& VeLinks() {
  static TVeLinks links;
  return links;
}

TVEMO::TVEMO()
    : Parents(std::make_unique<TStrList>()), VParents(std::make_unique<std::vector<TVEMO*>>()) {}

TVEMO::~TVEMO() = default;

// ---------------------------------------------------------------------------------------------
// Identification

std::string TVEMO::LamSId(double Lam) { return "LAM=" + FSt(8, 3, Lam); }

std::string TVEMO::MjuSId(double Mju) { return "MJU=" + FSt(5, 3, Mju); }

// The flags are raised here but not lowered, so a flag set beforehand adds its part even when the
// value is empty or zero. The order of parts is fixed because sIdV is passed to the parent lookup
// as a key. With AT=FE and ION=2 the result is "AT=FE|ION=2". MakeSId must follow, since sId
// embeds sIdV.
void TVEMO::MakeSIdV() {
  if (!AT.empty()) KAT = 1;
  if (ION > 0) KION = 1;
  if (!LIN6.empty()) KLIN = 1;
  if (LAM > 0) KLAM = 1;
  if (MJU > 0) KMJU = 1;
  std::string s;
  auto add = [&s](const std::string& Part) { s += (s.empty() ? "" : "|") + Part; };
  if (KAT) add("AT=" + AT);
  if (KION) add("ION=" + IntStr(ION));
  if (KLIN) add("LI=" + LIN6);
  if (KLAM) add(LamSId(LAM));
  if (KMJU) add(MjuSId(MJU));
  sIdV = s;
  MakeSId();
}

// Check_hVEMO spells out this same layout, sMOD|NAME|FMOD, to look up the heights, so a change of
// order or separator must be made in both places.
void TVEMO::MakeSId() {
  sId = sMOD + "|" + NAME + "|" + IntStr(FMOD);
  if (!sIdV.empty()) sId += "|" + sIdV;
}

// Follows the flags, not the values, in the same order as MakeSIdV. MJU is written in rounded
// thousandths, so 0.5 gives "_M500".
std::string TVEMO::NameSuffix() const {
  std::string s;
  if (KAT) s += "_" + AT;
  if (KION) s += "_" + IntStr(ION);
  if (KLIN) s += "_" + LIN6;
  if (KLAM) s += "_L" + I64Str(IntClamp<int64_t>(LAM));
  if (KMJU) s += "_M" + I64Str(IntClamp<int64_t>(std::nearbyint(MJU * 1000)));
  return s;
}

std::string TVEMO::FullName() const { return sMOD + "_" + NAME + "_" + IntStr(N) + "_" + sIdV; }

// Written as name, space, grid number, for example "T 0"; FindParent splits the line back into
// these two words.
std::string TVEMO::ParentLine() const { return NAME + " " + IntStr(FMOD); }

// ---------------------------------------------------------------------------------------------
// Fill state and parents

void TVEMO::SetFilled() {
  // Call this after the values in A are final: it marks them valid, discards what was computed
  // from the old ones, and takes a new tick so that dependants see themselves as older.
  KA = FilledMark;
  DropDerived();
  TCalc = UniqueTick();
}

// An unfilled vector needs work whatever its parents say, and a filled one without parents does
// not. Otherwise one parent with a later tick is enough. A parent line that finds no vector is
// passed over and does not force a recalculation.
bool TVEMO::NeedRecalc() const {
  if (!IsFilled()) return true;
  if (!Parents || Parents->Count() == 0) return false;
  for (int i = 0; i < Parents->Count(); ++i) {
    const TVEMO* p = FindParent((*Parents)[i]);
    if (p && p->TCalc > TCalc) return true;
  }
  return false;
}

TVEMO* TVEMO::FindParent(const std::string& Line) const {
  const std::string name = WordN(Line, 1);
  const std::string g = WordN(Line, 2);
  // A line without a second word means grid 0.
  const int32_t fmod = TrimCtl(g).empty() ? 0 : ValIntOr0(g);
  // The search uses this vector's own sMOD and sIdV, so the line needs to hold just the name and
  // the grid.
  return Keeper().FindParentVeMo(sMOD, name, sIdV, fmod);
}

// Replaces the ancestry with that of Src followed by Src itself, so indirect ancestors are also
// seen by NeedRecalc. A null Src leaves both lists empty. Src must be another vector, because the
// own lists are cleared before those of Src are read.
void TVEMO::SetParents(TVEMO* Src) {
  if (!Parents) Parents = std::make_unique<TStrList>();
  if (!VParents) VParents = std::make_unique<std::vector<TVEMO*>>();
  Parents->Clear();
  VParents->clear();
  if (!Src) return;
  if (Src->Parents) Parents->AddStrings(*Src->Parents);
  Parents->Add(Src->ParentLine());
  if (Src->VParents) *VParents = *Src->VParents;
  VParents->push_back(Src);
}

// Merges a further source into the ancestry, skipping entries already present, so sources with
// common ancestors do not repeat them. Lines are compared after trimming, vectors by address.
// Unlike SetParents, a null Src changes nothing.
void TVEMO::AddParents(TVEMO* Src) {
  if (!Src) return;
  if (!Parents) Parents = std::make_unique<TStrList>();
  if (!VParents) VParents = std::make_unique<std::vector<TVEMO*>>();
  auto hasLine = [this](const std::string& L) {
    const std::string t = TrimCtl(L);
    for (int i = 0; i < Parents->Count(); ++i)
      if (TrimCtl((*Parents)[i]) == t) return true;
    return false;
  };
  auto hasVec = [this](const TVEMO* V) {
    for (const TVEMO* p : *VParents)
      if (p == V) return true;
    return false;
  };
  if (Src->Parents)
    for (int i = 0; i < Src->Parents->Count(); ++i)
      if (!hasLine((*Src->Parents)[i])) Parents->Add((*Src->Parents)[i]);
  if (!hasLine(Src->ParentLine())) Parents->Add(Src->ParentLine());
  if (Src->VParents)
    for (TVEMO* p : *Src->VParents)
      if (!hasVec(p)) VParents->push_back(p);
  if (!hasVec(Src)) VParents->push_back(Src);
}

// ---------------------------------------------------------------------------------------------
// Values

const TARe* TVEMO::DepthArray() const {
  // Kh equal to 1 selects heights, anything else the LGTAU scale. The result is null when that
  // link is unset; whether the linked vector is filled is left to the caller.
  const TVEMO* d = Kh == 1 ? hVEMO : LGTAU;
  return d ? &d->A : nullptr;
}

void TVEMO::DropSpline() {
  if (KSpl != SplineMark) return;
  // Equal stamps mean that the copies of X and Y in SplMade describe exactly this spline, so it is
  // set aside for SplineInit to take back if the data turn out unchanged.
  if (SplMade && SPLINE && SplMade->Stamp == SplStamp) {
    SplMade->Kept = std::move(SPLINE);
  } else {
    TSPLINE::Clear(SPLINE.get());
    SPLINE.reset();
    SplMade.reset();
  }
  // The zero stamp differs from the one a TVeMoRow recorded for a built spline, which is how the
  // row learns that its packed copy is out of date.
  KSpl = 0;
  SplStamp = 0;
}

void TVEMO::DropDerived() {
  DropSpline();
  // With W0 equal to 0 the column width was computed from the values, so going back from 2 to 1
  // marks it as stale. Widths for other W0 do not depend on the values and stay.
  if (RepSet && RepSet->W0 == 0 && RepSet->KA == 2) RepSet->KA = 1;
}

namespace {
// Compares bits, not numbers: +0 and -0 count as different, while identical NaN patterns count as
// equal.
bool SameBits(const TARe& A, const TARe& B) {
  return A.size() == B.size() &&
         (A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof(double)) == 0);
}
}  // namespace

// Builds the spline of A over the depth vector, or takes back the one dropped last. The code after
// the checks uses the depth vector without testing it again, so it relies on ModFatal not
// returning.
void TVEMO::SplineInit() {
  const std::string head = "VEMO Spline Init для вектора <"_cp + NAME;
  if (KX != 0 && IsMainDepthName(NAME, FMOD))
    ModFatal(head + ">, который является главным вектором глубин! Модель = <"_cp + sMOD + ">");
  if (!IsFilled())
    ModFatal(head + "> модель = <"_cp + sMOD + "> не заполнены значения вектора!"_cp);
  // From grid 2 on, heights may stand in for LGTAU; below that LGTAU is required.
  const bool grid2 = FMOD >= 2;
  if ((!grid2 && !LGTAU) || (grid2 && !LGTAU && !hVEMO))
    ModFatal(head + "> модель = <"_cp + sMOD + "> неопределен вектор глубин LGTAU (или hVEMO)!"_cp);
  const bool lgOk = LGTAU && LGTAU->IsFilled();
  const bool hOk = hVEMO && hVEMO->IsFilled();
  if ((!grid2 && !lgOk) || (grid2 && !lgOk && !hOk))
    ModFatal(head + "> модель = <"_cp + sMOD + "> не заполнен вектор глубин LGTAU (или hVEMO)!"_cp);
  // A filled LGTAU wins even when heights are available too. Heights are reached here on grids
  // from 2 up, since the check above has stopped the lower ones.
  const TARe& depth = lgOk ? LGTAU->A : hVEMO->A;
  // the spline dropped last, made from the same data: the same spline
  if (SplMade && SplMade->Kept && SplMade->Kept->IsReady() && SplMade->N == N &&
      SameBits(SplMade->X, depth) && SameBits(SplMade->Y, A)) {
    SPLINE = std::move(SplMade->Kept);
    // The old stamp returns together with the old spline, so a row packed from it is still current
    // and need not be rebuilt.
    SplStamp = SplMade->Stamp;
    KSpl = SplineMark;
    return;
  }
  if (!SPLINE) SPLINE = std::make_unique<TSPLINE>();
  SPLINE->SetData(N, depth, A);
  // The counter is shared by all vectors and is atomic, so two splines do not get the same stamp
  // even when built on different threads. Counting starts at 1, which leaves 0 to mean no spline.
  static std::atomic<uint64_t> stamps{0};
  SplStamp = ++stamps;
  if (!SplMade) SplMade = std::make_unique<TSplineMade>();
  // Copies of the input are kept because A and the depth vector may be overwritten before the next
  // comparison.
  SplMade->N = N;
  SplMade->X = depth;
  SplMade->Y = A;
  SplMade->Stamp = SplStamp;
  SplMade->Kept.reset();
  // Without the mark the next evaluation calls SplineInit again.
  if (SPLINE->IsReady()) KSpl = SplineMark;
}

// Gives the interpolated value without the probe layer. ChIPOL selects the method: 0, S or s the
// spline, built on demand, 2 linear and 4 cubic interpolation straight from the arrays. An unknown
// code or a missing depth vector warns and gives 0.
double TVEMO::func0(double x) {
  switch (ChIPOL) {
    case 0:
    case 'S':
    case 's':
      if (KSpl != SplineMark) SplineInit();
      return SPLINE->Eval(x);
    case '2':
    case '4': {
      const TARe* d = DepthArray();
      // NOf is the highest usable index, one less than the array length, so this asks for points 1
      // to N.
      if (!d || NOf(*d) < N || N < 1) {
        WARNAbs("ERR TVEMO.func0 вектор <"_cp + NAME + "> модель <"_cp + sMOD +
                ">: не задан вектор глубин LGTAU (или hVEMO)!"_cp);
        return 0;
      }
      // Elements 0 to N are copied, which keeps the 1-based layout and cuts off whatever a longer
      // array holds beyond N.
      TARe x1(d->begin(), d->begin() + N + 1), y1(A.begin(), A.begin() + N + 1);
      return ChIPOL == '2' ? AReLinIpol(x1, y1, x) : AReIpolCubicX(x1, y1, x);
    }
    default:
      WARNAbs("ERR TVEMO.func0 ChIPOL=<" + std::string(1, ChIPOL) + ">");
      return 0;
  }
}

namespace {

// The probe layer's change of the value v at x.
double ProbeLayer(const TVEMO& V, double x, double v) {
  // XU is the smaller bound and XL the larger one, and both ends belong to the layer. With v=3 and
  // Val=0.5, code C gives 0.5, M gives 3.5 and * gives 1.5. The spline itself is untouched, so
  // changing a layer needs no rebuild.
  if (V.Ch != 0 && V.XU <= x && x <= V.XL) {
    switch (V.Ch) {
      case 'C': return V.Val;
      case 'M': return v + V.Val;
      case '*': return v * V.Val;
      default: break;
    }
  }
  return v;
}

}  // namespace

double TVEMO::func(double x) { return ProbeLayer(*this, x, func0(x)); }

// Gives the value of func, but carries the interval found last in Hint, which shortens the search
// when successive depths lie close together. The other interpolation kinds go through func and
// leave Hint alone.
double VeMoFuncAt(TVEMO& V, double x, int32_t& Hint) {
  if (V.ChIPOL != 0 && V.ChIPOL != 'S' && V.ChIPOL != 's') return V.func(x);
  if (V.KSpl != TVEMO::SplineMark) V.SplineInit();
  return ProbeLayer(V, x, SplineEvalHint(*V.SPLINE, x, Hint));
}

namespace {

bool IsSplineKind(char C) { return C == 0 || C == 'S' || C == 's'; }

// The spline's arrays hold its N points (what SplineEvalHint evaluates).
bool SplineUsable(const TSPLINE& S) {
  const int32_t n = S.N;
  return n >= 2 && NOf(S.X) >= n && NOf(S.Y) >= n && NOf(S.B) >= n && NOf(S.C) >= n &&
         NOf(S.D) >= n;
}

}  // namespace

// Tells whether the packed copy still matches these vectors, by address, stamp and interpolation
// code. Differences are gathered with OR and no early exit, because the same pass must also look
// at the probe layer of each vector.
bool TVeMoRow::Current(TVEMO* const* Vs, int32_t K, bool& Holes) const {
  // a stamp is dropped with the spline (DropSpline, Clear) and never used again
  const bool sized = static_cast<size_t>(K) == V.size();
  const TVEMO* const* own = V.data();
  const uint64_t* st = Stamp.data();
  const char* kind = Kind.data();
  // A different count starts the result off as changed and skips the comparison loop, whose arrays
  // would have other lengths.
  uint64_t diff = !sized;
  char ch = 0;
  for (int32_t k = 0; k < K && sized; ++k) {
    const TVEMO* v = Vs[k];
    diff |= (reinterpret_cast<uintptr_t>(v) ^ reinterpret_cast<uintptr_t>(own[k])) |
            (v->SplStamp ^ st[k]) | static_cast<unsigned char>(v->ChIPOL ^ kind[k]);
    ch |= v->Ch;
  }
  // Holes must be right even when the answer is false, since the callers rebuild and then evaluate
  // with it.
  if (!sized)
    for (int32_t k = 0; k < K; ++k) ch |= Vs[k]->Ch;
  Holes = ch != 0;
  return diff == 0;
}

namespace {

// True for +0 alone; -0 has its sign bit set and fails.
bool PlusZero(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b == 0;
}

// The spline is Y[1] everywhere on its grid: every slope +0 and every Y the same (not -0, which
// the expression turns into +0).
bool ConstantSpline(const TSPLINE& S) {
  const double y = S.Y[1];
  uint64_t yb;
  std::memcpy(&yb, &y, sizeof yb);
  if (yb == 0x8000000000000000ULL || !std::isfinite(y)) return false;
  for (int32_t i = 1; i <= S.N; ++i) {
    const size_t iu = static_cast<size_t>(i);
    if (std::memcmp(&S.Y[iu], &y, sizeof y) != 0 || !PlusZero(S.B[iu]) || !PlusZero(S.C[iu]) ||
        !PlusZero(S.D[iu]))
      return false;
  }
  return true;
}

}  // namespace

// Records the state of the vectors and, if they are all splines on one grid, packs their
// coefficients. Otherwise it returns early with Packed false, and EvalAt asks the vectors one by
// one. The record is valid in both cases, so an unpackable row is not rebuilt at each call.
void TVeMoRow::Build(TVEMO* const* Vs, int32_t K) {
  V.assign(Vs, Vs + K);
  Stamp.assign(static_cast<size_t>(K), 0);
  Kind.assign(static_cast<size_t>(K), 0);
  Packed = false;
  N = 0;
  // Zero is no valid interval, so the first packed evaluation has to search.
  Hint = 0;
  bool splines = true;
  for (int32_t k = 0; k < K; ++k) {
    TVEMO& v = *Vs[k];
    // The spline must exist before its stamp is read; a stamp of 0 recorded here would look
    // outdated as soon as an evaluation built the spline.
    if (IsSplineKind(v.ChIPOL) && v.KSpl != TVEMO::SplineMark) v.SplineInit();
    Stamp[static_cast<size_t>(k)] = v.SplStamp;
    Kind[static_cast<size_t>(k)] = v.ChIPOL;
    splines = splines && IsSplineKind(v.ChIPOL) && v.KSpl == TVEMO::SplineMark && v.SPLINE &&
              v.SplStamp != 0 && SplineUsable(*v.SPLINE);
  }
  if (!splines) return;
  if (K < 1) return;
  const TSPLINE& s0 = *Vs[0]->SPLINE;
  const int32_t n = s0.N;
  for (int32_t k = 1; k < K; ++k) {
    const TSPLINE& s = *Vs[k]->SPLINE;
    // Grids must agree bit for bit from point 1 on, because a single interval search then serves
    // the whole row.
    if (s.N != n || std::memcmp(&s.X[1], &s0.X[1], static_cast<size_t>(n) * sizeof(double)) != 0)
      return;
  }
  X.assign(s0.X.begin(), s0.X.begin() + n + 1);
  VarIdx.clear();
  SameIdx.clear();
  SameOf.clear();
  ConstIdx.clear();
  ConstVal.clear();
  auto sameCoef = [n](const TSPLINE& a, const TSPLINE& b) {
    const size_t bytes = static_cast<size_t>(n) * sizeof(double);
    return std::memcmp(&a.Y[1], &b.Y[1], bytes) == 0 && std::memcmp(&a.B[1], &b.B[1], bytes) == 0 &&
           std::memcmp(&a.C[1], &b.C[1], bytes) == 0 && std::memcmp(&a.D[1], &b.D[1], bytes) == 0;
  };
  // Sorts the vectors into constant, repeated and varying, so that EvalAt computes polynomials for
  // the last group alone. If 0 and 3 vary, 1 is constant and 2 equals 0, then VarIdx is {0,3},
  // ConstIdx {1}, SameIdx {2} and SameOf {0}. SameOf holds a position in the row, not in VarIdx.
  for (int32_t k = 0; k < K; ++k) {
    const TSPLINE& s = *Vs[k]->SPLINE;
    if (ConstantSpline(s)) {
      ConstIdx.push_back(k);
      ConstVal.push_back(s.Y[1]);
      continue;
    }
    int32_t same = -1;
    for (int32_t j : VarIdx)
      if (sameCoef(s, *Vs[j]->SPLINE)) {
        same = j;
        break;
      }
    if (same >= 0) {
      SameIdx.push_back(k);
      SameOf.push_back(same);
    } else {
      VarIdx.push_back(k);
    }
  }
  const size_t nv = VarIdx.size();
  // Coefficients are stored interval by interval, then vector by vector, four numbers each, so one
  // evaluation reads a contiguous stretch. With three varying vectors, interval 2 of the vector
  // with j=1 starts at (1*3+1)*4=16.
  Coef.assign(static_cast<size_t>(n) * nv * 4, 0.0);
  for (int32_t i = 1; i <= n; ++i)
    for (size_t j = 0; j < nv; ++j) {
      const TSPLINE& s = *Vs[VarIdx[j]]->SPLINE;
      double* c = &Coef[(static_cast<size_t>(i - 1) * nv + j) * 4];
      const size_t iu = static_cast<size_t>(i);
      c[0] = s.Y[iu];
      c[1] = s.B[iu];
      c[2] = s.C[iu];
      c[3] = s.D[iu];
    }
  N = n;
  Packed = true;
  // the buckets of the interval search, on a strictly rising grid only (the interval is then
  // the one and only, whichever way it is found)
  Bucket.clear();
  bool rising = n >= 2 && std::isfinite(X[1]) && std::isfinite(X[static_cast<size_t>(n)]);
  for (int32_t i = 1; rising && i < n; ++i)
    rising = X[static_cast<size_t>(i)] < X[static_cast<size_t>(i) + 1];
  if (rising) {
    // Four buckets per grid point, equally wide, each holding the interval at its left edge. For X
    // = 0, 1, 4 there are 12 buckets and the scale is 3; bucket 2 starts at 0.67 and holds
    // interval 1, bucket 3 starts at 1 and holds interval 2.
    const int32_t nb = 4 * n;
    BucketLo = X[1];
    BucketScale = nb / (X[static_cast<size_t>(n)] - X[1]);
    // Leaving here keeps the row packed but without buckets, and EvalAt then bisects.
    if (!std::isfinite(BucketScale) || !(BucketScale > 0)) return;
    Bucket.resize(static_cast<size_t>(nb));
    // The index is carried from bucket to bucket, since their edges rise too, so the table is
    // filled in one pass over the grid.
    int32_t i = 1;
    for (int32_t b = 0; b < nb; ++b) {
      const double at = BucketLo + b / BucketScale;
      while (i < n && X[static_cast<size_t>(i) + 1] <= at) ++i;
      Bucket[static_cast<size_t>(b)] = i;
    }
  }
}

// Out receives K values in the order of Vs. The check runs at each call, so a refilled vector is
// picked up without any notice from the caller.
void TVeMoRow::Eval(TVEMO* const* Vs, int32_t K, double x, double* Out) {
  bool holes;
  if (!Current(Vs, K, holes)) Build(Vs, K);
  EvalAt(Vs, K, x, holes, Out);
}

// Out is N rows of K values, row n starting at Out + n*K. The state of the vectors is checked once
// for the whole batch, so they must not change during the call.
void TVeMoRow::EvalMany(TVEMO* const* Vs, int32_t K, const double* x, int32_t N, double* Out) {
  bool holes;
  if (!Current(Vs, K, holes)) Build(Vs, K);
  const size_t k = static_cast<size_t>(K);
  for (int32_t n = 0; n < N; ++n) {
    double* out = Out + static_cast<size_t>(n) * k;
    // a depth met just before (the same bits): its values
    int32_t same = -1;
    // Looking back two rows also catches alternating depths: for a, b, a, b the last two rows are
    // copied from the first two.
    if (n >= 1 && std::memcmp(&x[n], &x[n - 1], sizeof(double)) == 0)
      same = n - 1;
    else if (n >= 2 && std::memcmp(&x[n], &x[n - 2], sizeof(double)) == 0)
      same = n - 2;
    if (same >= 0)
      std::copy(Out + static_cast<size_t>(same) * k, Out + static_cast<size_t>(same + 1) * k, out);
    else
      EvalAt(Vs, K, x[n], holes, out);
  }
}

void TVeMoRow::EvalAt(TVEMO* const* Vs, int32_t K, double x, bool Holes, double* Out) {
  // The negated comparison also sends NaN this way. Outside the grid the vectors' own evaluation
  // decides the value. Packed is tested first because X may be empty in an unpacked row.
  if (!Packed || !(x >= X[1]) || x > X[static_cast<size_t>(N)]) {
    for (int32_t k = 0; k < K; ++k) Out[k] = VeMoFuncAt(*Vs[k], x, Hint);
    return;
  }
  // the interval as SplineEvalHint finds it (the only one with X[i] <= x < X[i+1], or N)
  int32_t i = Hint;
  // The stored interval is tried first and checked for range as well, since VeMoFuncAt also
  // receives Hint by reference.
  if (!(i >= 1 && i <= N && X[static_cast<size_t>(i)] <= x &&
        (i == N || x < X[static_cast<size_t>(i) + 1]))) {
    if (!Bucket.empty()) {
      // the bucket's interval, then a walk to the one holding x (X rises strictly)
      const int32_t nb = static_cast<int32_t>(Bucket.size());
      // Rounding may land x in a neighbouring bucket, and a bucket may span several points, hence
      // the walk in both directions afterwards. On X = 0, 1, 4 with scale 3, x=2 gives bucket 6,
      // which already holds interval 2.
      const double f = (x - BucketLo) * BucketScale;
      // (below the grid, or -inf: the first; above, +inf or NaN: the last; no cast out of range)
      const int32_t b = f < 0 ? 0 : f < nb ? static_cast<int32_t>(f) : nb - 1;
      i = Bucket[static_cast<size_t>(b)];
      while (i < N && x >= X[static_cast<size_t>(i) + 1]) ++i;
      while (i > 1 && x < X[static_cast<size_t>(i)]) --i;
    } else {
      // Bisection keeps X[i] <= x with j as the upper limit; N+1 stands for a point past the end
      // and is not read. On X = 0, 1, 4 with x=2, m=2 moves i to 2, m=3 moves j to 3, and the
      // search ends with i=2.
      i = 1;
      int32_t j = N + 1;
      do {
        const int32_t m = (i + j) / 2;
        if (x < X[static_cast<size_t>(m)]) j = m;
        if (x >= X[static_cast<size_t>(m)]) i = m;
      } while (j > i + 1);
    }
    Hint = i;
  }
  // the same extended-precision expression as the spline's own value
  using LD = long double;
  const LD d = LD(x) - X[static_cast<size_t>(i)];
  const size_t nv = VarIdx.size(), nc = ConstIdx.size(), ns = SameIdx.size();
  const double* c = &Coef[static_cast<size_t>(i - 1) * nv * 4];
  const int32_t* vi = VarIdx.data();
  size_t j = 0;
  // four at a time: the same operations per vector, their chains side by side
  for (; j + 4 <= nv; j += 4, c += 16) {
    const LD a0 = c[0] + d * (c[1] + d * (c[2] + d * c[3]));
    const LD a1 = c[4] + d * (c[5] + d * (c[6] + d * c[7]));
    const LD a2 = c[8] + d * (c[9] + d * (c[10] + d * c[11]));
    const LD a3 = c[12] + d * (c[13] + d * (c[14] + d * c[15]));
    Out[vi[j]] = static_cast<double>(a0);
    Out[vi[j + 1]] = static_cast<double>(a1);
    Out[vi[j + 2]] = static_cast<double>(a2);
    Out[vi[j + 3]] = static_cast<double>(a3);
  }
  // The zero to three vectors left over from the groups of four.
  for (; j < nv; ++j, c += 4)
    Out[vi[j]] = static_cast<double>(c[0] + d * (c[1] + d * (c[2] + d * c[3])));
  // Copies come after the varying values they read and before the probe layers, because vectors
  // with equal splines may still have different layers.
  for (size_t k = 0; k < ns; ++k) Out[SameIdx[k]] = Out[SameOf[k]];
  for (size_t k = 0; k < nc; ++k) Out[ConstIdx[k]] = ConstVal[k];
  if (Holes)
    for (int32_t k = 0; k < K; ++k) Out[k] = ProbeLayer(*Vs[k], x, Out[k]);
}

// Converts the value after the probe layer has acted. Where a logarithm or reciprocal is
// undefined, v is returned unchanged: code L turns 100 into 2 but leaves -3 as it is. An unknown
// code means no conversion.
double TVEMO::FuncConv(char C, double x) {
  const double v = func(x);
  switch (C) {
    case 'E': return std::pow(10.0, v);
    case 'L': return v > 0 ? std::log10(v) : v;
    case 'R': return v != 0 ? 1.0 / v : v;
    case 'T': return v != 0 ? static_cast<double>(PhysThetaFactor / v) : v;
    case 'e': return std::exp(v);
    case 'l': return v > 0 ? std::log(v) : v;
    default: return v;
  }
}

// ---------------------------------------------------------------------------------------------
// Probe layer

bool TVEMO::ParseHole(const std::string& Text) {
  // Text holds type, value, centre and width. The layer fields are assigned at the very end, so a
  // false result leaves the previous layer in place.
  if (WordCount(Text) != 4) return false;
  const std::string type = WordN(Text, 1);
  const std::string t2 = type.substr(0, 2);
  if (t2 != "YC" && t2 != "YM" && t2 != "YP" && t2 != "HC" && t2 != "HM" && t2 != "HP") {
    if (type.size() >= 2 && type[1] == 'R')
      WARNAbs("В строке \"#ModifS\", задающей тип пробного слоя надо заменить <"_cp + type +
              "> на <"_cp + type[0] + "P>");
    return false;
  }
  int32_t c1 = 0, c2 = 0, c3 = 0;
  double val = ValRealCode(WordN(Text, 2), c1);
  const double x = ValRealCode(WordN(Text, 3), c2);
  const double w = ValRealCode(WordN(Text, 4), c3);
  if (c1 != 0 || c2 != 0 || c3 != 0) return false;
  // A third letter T on vector T means the value is given as its reciprocal scaled by
  // PhysThetaFactor; zero is left alone to avoid the division.
  if (NAME == "T" && type.size() >= 3 && type[2] == 'T' && val != 0)
    val = static_cast<double>(PhysThetaFactor / val);
  double xl, xu;
  // Y gives the layer on the depth scale: centre -1 and width 0.5 make XL=-0.75 and XU=-1.25.
  // Otherwise centre and width are heights, and the greater height becomes XU, the smaller bound,
  // because depth falls as height rises.
  if (type[0] == 'Y') {
    xl = x + w / 2;
    xu = x - w / 2;
  } else {
    xl = KMtoX(x - w / 2);
    xu = KMtoX(x + w / 2);
  }
  Ch = type[1];
  Val = val;
  XL = xl;
  XU = xu;
  return true;
}

// Derives a layer of type C that turns the values u into v, using both ends, L and U. Type C
// averages v, M averages the two differences, and * takes the geometric mean of the ratios. Ratios
// 8/4=2 and 8/1=8 give Val=4. A zero u counts as ratio 0, which makes the product 0, and an
// unknown type keeps the old Val.
void TVEMO::SetHoleFrom(char C, double XL_, double XU_, double vL, double vU, double uL,
                        double uU) {
  Ch = C;
  XL = XL_;
  XU = XU_;
  switch (C) {
    case 'C': Val = (vL + vU) / 2; break;
    case 'M': Val = ((vL - uL) + (vU - uU)) / 2; break;
    case '*': {
      const double r1 = uL != 0 ? vL / uL : 0;
      const double r2 = uU != 0 ? vU / uU : 0;
      Val = std::sqrt(r1 * r2);
      break;
    }
    default: break;
  }
}

// Two vectors may be combined if at most one has a layer, or if both have the same type and
// exactly equal bounds. Val is not compared.
void TVEMO::CheckHole(const std::string& Tag, const TVEMO* Other) const {
  auto allowed = [](char C) { return C == 0 || C == 'C' || C == 'M' || C == '*'; };
  const std::string head = Tag + " Err обнаружена \"дыра\" неразрешенного типа "_cp;
  if (!allowed(Ch)) ErrAbs(head + "[" + Ch0(Ch) + "] <> Const,Move,*Mul в векторе "_cp + NAME);
  if (!Other) return;
  if (!allowed(Other->Ch))
    ErrAbs(head + "[" + Ch0(Other->Ch) + "] <> C,M,* в векторе "_cp + Other->NAME);
  if (Ch == 0 || Other->Ch == 0) return;
  if (Ch != Other->Ch)
    ErrAbs(Tag + " Err обнаружено две \"дыры\" разного типа "_cp + NAME + "[" + Ch0(Ch) +
           "] <> " + Other->NAME + "[" + Ch0(Other->Ch) + "]");
  if (XL != Other->XL)
    ErrAbs(Tag + " Err обнаружено две \"дыры\" с разной границей X0 "_cp + NAME + "[" + ReSt(XL) +
           "] <> " + Other->NAME + "[" + ReSt(Other->XL) + "]");
  if (XU != Other->XU)
    ErrAbs(Tag + " Err обнаружено две \"дыры\" с разной границей X1 "_cp + NAME + "[" + ReSt(XU) +
           "] <> " + Other->NAME + "[" + ReSt(Other->XU) + "]");
}

// The outputs are written from this vector's own layer. Without one they keep what the caller put
// there, even if Other has a layer, so set them beforehand.
void TVEMO::GetHolePar(const std::string& Tag, const TVEMO* Other, double& XU_, double& XL_,
                       char& C) {
  CheckHole(Tag, Other);
  if (Ch == 0) return;
  C = Ch;
  XU_ = XU;
  XL_ = XL;
  // The channel is asked first so that the text is not built when nobody reads it.
  if (ChanOn(4))
    Sayer->ChanLog(4, Tag + ".GetHolePar Ch=" + std::string(1, Ch) + " X0=" + FSt(6, 4, XL) +
                          " X1=" + FSt(6, 4, XU));
}

// ---------------------------------------------------------------------------------------------
// Heights

bool TVEMO::Check_hVEMO() {
  // Tries the link, then the registered vectors, and finally computes the heights. True means the
  // link is set, not that the heights are filled, which is why XtoKM and KMtoX test that
  // separately.
  if (hVEMO) return true;
  TLVEMO& K = Keeper();
  if (TVEMO* h = K.FindSIdVeMo(sMOD + "|h|" + IntStr(FMOD))) {
    hVEMO = h;
    return true;
  }
  const TVEMO* kap = K.FindVeMo("KAP5", sMOD, "", FMOD);
  if (!kap || !kap->IsFilled()) {
    // This loop just finds what to report: it warns about the first vector in the list that is
    // missing or unfilled and stops there. The result is false either way.
    for (const char* n : {"T", "LGPG", "LGPE", "h"}) {
      const TVEMO* v = K.FindVeMo(n, sMOD, "", FMOD);
      if (!v || !v->IsFilled()) {
        WARNAbs("VEMO.Check_hVEMO вектор \""_cp + std::string(n) + "\" ещё не существует!"_cp + CRLF +
                "Видимо необходимо вызвать PMOD1"_cp);
        break;
      }
    }
    return false;
  }
  // An already registered RO is used as found, without looking at its fill state.
  if (!K.FindVeMo("RO", sMOD, "", FMOD)) {
    TVEMO* ro = K.InitVEMO(sMOD, "RO", "", FMOD);
    VeLinks().PRO(*ro);
  }
  TVEMO* h = K.InitVEMO(sMOD, "h", "", FMOD);
  VeLinks().PHeightKM(*h, 0.02);
  hVEMO = h;
  return true;
}

// Reads LGTAU and hVEMO as a table of pairs at equal indices. On failure it warns and returns x
// itself, so the result alone does not tell the caller that no conversion took place.
double TVEMO::XtoKM(double x) {
  if (!LGTAU) {
    WARNAbs("VEMO.XtoKM LGTAU not Assigned!");
    return x;
  }
  if (!LGTAU->IsFilled()) {
    WARNAbs("VEMO.XtoKM LGTAU not Filled!");
    return x;
  }
  // May create the heights as a side effect. Its result is not needed, because the link and its
  // fill state are tested next.
  Check_hVEMO();
  if (!hVEMO) {
    WARNAbs("VEMO.XtoKM невозможно создать вектор глубин в КМ!"_cp);
    return x;
  }
  if (!hVEMO->IsFilled()) {
    WARNAbs("VEMO.XtoKM вектор глубин hVEMO в км. НЕ ЗАПОЛНЕН!"_cp);
    return x;
  }
  return IPOL1Warn(LGTAU->A, hVEMO->A, x);
}

// The inverse of XtoKM over the same table with the columns exchanged, and with the same habit of
// returning the argument on failure.
double TVEMO::KMtoX(double h) {
  if (!LGTAU) {
    WARNAbs("VEMO.KMtoX LGTAU not Assigned!");
    return h;
  }
  if (!LGTAU->IsFilled()) {
    WARNAbs("VEMO.KMtoX LGTAU not Filled!");
    return h;
  }
  Check_hVEMO();
  if (!hVEMO) {
    WARNAbs("VEMO.KMtoX невозможно создать вектор глубин в КМ!"_cp);
    return h;
  }
  if (!hVEMO->IsFilled()) {
    WARNAbs("VEMO.KMtoX вектор глубин hVEMO в км. НЕ ЗАПОЛНЕН!"_cp);
    return h;
  }
  return IPOL1Warn(hVEMO->A, LGTAU->A, h);
}

// ---------------------------------------------------------------------------------------------
// Extremes, quantiles, dump

void TVEMO::MinMax(double& Mn, double& Mx) const {
  // When there is nothing to scan, Mn and Mx stay as the caller set them.
  if (!IsFilled() || N < 1) {
    WARNAbs("VEMO.MinMax массив A еще не заполнен!"_cp);
    return;
  }
  Mn = Mx = A[1];
  for (int32_t i = 2; i <= N; ++i) {
    if (A[static_cast<size_t>(i)] < Mn) Mn = A[static_cast<size_t>(i)];
    if (A[static_cast<size_t>(i)] > Mx) Mx = A[static_cast<size_t>(i)];
  }
}

// Finds the extremes of the values after conversion C, as they would be evaluated, probe layer
// included. Each refusal returns without writing Mn and Mx, so callers preset them.
void TVEMO::MinMaxF(double& Mn, double& Mx, int32_t Digits, char C) {
  const bool mainDepth =
      KX == 1 && (((NAME == "X" || NAME == "XD") && Kh == 0) || (NAME == "h" && Kh == 1));
  if (mainDepth) {
    WARNAbs("ф-я VEMO.MinMaxF не должна вызываться для главного вектора глубин!\r\n"_cp + NAME +
            "|" + sMOD + "|" + IntStr(FMOD));
    return;
  }
  if (!IsFilled()) {
    WARNAbs("VEMO.MinMaxF массив A еще не заполнен!"_cp);
    return;
  }
  // A depth vector that got past the check above is scanned as plain numbers, without conversion.
  if (NAME == "X" || NAME == "XD") {
    MinMax(Mn, Mx);
    return;
  }
  const TARe* d = DepthArray();
  if (KX == 0) {
    const TVEMO* link = Kh == 1 ? hVEMO : LGTAU;
    const std::string ln = Kh == 1 ? " hVEMO" : " LGTAU";
    if (!link) {
      WARNAbs("VEMO.MinMaxF VEMO." + NAME + ln + " ещё не Assigned!"_cp);
      return;
    }
    if (!link->IsFilled()) {
      WARNAbs("VEMO.MinMaxF VEMO." + NAME + ln + " ещё не заполнен!"_cp);
      return;
    }
  }
  if (N < 1) return;
  auto at = [&](int32_t i) {
    // Evaluating at the vector's own depth points brings in the interpolation and the probe layer;
    // the fallback below converts the stored values and sees no layer.
    if (d && NOf(*d) >= N) return FuncConv(C, (*d)[static_cast<size_t>(i)]);
    // a depth-scale quantity without its depth vector: its own values, converted
    const double keep = A[static_cast<size_t>(i)];
    switch (C) {
      case 'E': return std::pow(10.0, keep);
      case 'L': return keep > 0 ? std::log10(keep) : keep;
      case 'R': return keep != 0 ? 1.0 / keep : keep;
      case 'T': return keep != 0 ? static_cast<double>(PhysThetaFactor / keep) : keep;
      case 'e': return std::exp(keep);
      case 'l': return keep > 0 ? std::log(keep) : keep;
      default: return keep;
    }
  };
  double mn = at(1), mx = mn;
  const double small = std::pow(10.0, -Digits);
  for (int32_t i = 2; i <= N; ++i) {
    const double v = at(i);
    // Values negligible beside the running maximum are ignored: with Digits=3 and mx=1000,
    // magnitudes up to 1 are skipped. The maximum is the one found so far, so the order of points
    // matters, and point 1 counts in any case.
    if (std::fabs(v) > small * std::fabs(mx)) {
      if (v < mn)
        mn = v;
      else if (v > mx)
        mx = v;
    }
  }
  Mn = mn;
  Mx = mx;
}

// Finds the depths below which given shares of the area under the curve lie: P/2, one half and
// 1-P/2. P=0.32 gives the shares 0.16, 0.5 and 0.84. The three results are 0 when the vector does
// not qualify or the curve is flat.
void TVEMO::CFQuantiles(double P, double& Median, double& Lower, double& Upper) const {
  Median = Lower = Upper = 0;
  if (FMOD != 2 || KX == 1) return;
  const TARe* x = DepthArray();
  if (!x || N < 2 || NOf(*x) < N || NOf(A) < N) return;
  // The last point serves as the zero level, so a constant offset in A does not contribute to the
  // area.
  auto d = [&](int32_t i) { return A[static_cast<size_t>(i)] - A[static_cast<size_t>(N)]; };
  auto trap = [&](int32_t i) {
    return (d(i - 1) + d(i)) / 2 * ((*x)[static_cast<size_t>(i)] - (*x)[static_cast<size_t>(i - 1)]);
  };
  double S = 0;
  for (int32_t i = 2; i <= N; ++i) S += trap(i);
  // A negative total is turned positive here, and the sign is applied to each slice below, so the
  // running sum climbs towards positive targets.
  double sign = 1;
  if (S < 0) {
    S = -S;
    sign = -1;
  }
  const double target[3] = {S * P / 2, S / 2, S * (1 - P / 2)};
  double* out[3] = {&Lower, &Median, &Upper};
  bool set[3] = {false, false, false};
  double sum = 0;
  for (int32_t i = 2; i <= N; ++i) {
    const double prev = sum;
    sum += sign * trap(i);
    for (int k = 0; k < 3; ++k) {
      // The first crossing counts; set[k] keeps a later one from overwriting it when the curve is
      // not monotonic.
      if (set[k] || !(sum > target[k])) continue;
      // Linear interpolation within the slice: with the sum going from 2 to 6, target 3 and x from
      // 1 to 2, the depth is 1+(3-2)/(6-2)=1.25.
      const double x0 = (*x)[static_cast<size_t>(i - 1)], x1 = (*x)[static_cast<size_t>(i)];
      *out[k] = sum != prev ? x0 + (target[k] - prev) / (sum - prev) * (x1 - x0) : x1;
      set[k] = true;
    }
  }
}

// The caller owns the returned list. Unset links and empty members are written out as such, so a
// half-built vector can be dumped too.
std::unique_ptr<TStrList> TVEMO::DumpFull() const {
  auto sl = std::make_unique<TStrList>();
  sl->Add("Вектор модели sId = <"_cp + sId + ">");
  sl->Add("sMOD=" + sMOD + " NAME=" + NAME + " FMOD=" + IntStr(FMOD) + " sIdV=" + sIdV +
          " sTAB=" + sTAB + " sMLdt=" + sMLdt);
  sl->Add("TCalc=" + IntHex8(TCalc) + "=" + I64Str(TCalc) + " sED(модификатор модели)=<"_cp + sED +
          "> KEd=" + IntStr(KEd));
  sl->Add("\"HOLE\" Ch=" + Ch0(Ch) + " XL=" + ShortSt(7, XL) + " XU=" + ShortSt(7, XU) +
          " Val=" + ShortSt(7, Val));
  sl->Add("KTyp=" + IntStr(KTyp) + "(1/2/4/8 - Source/Save/Count/Analize)" + " KX=" + IntStr(KX) +
          " Kh=" + IntStr(Kh) + " KLIN=" + IntStr(KLIN) + " KAT=" + IntStr(KAT) + " KION=" +
          IntStr(KION) + " KMJU=" + IntStr(KMJU) + " KLAM=" + IntStr(KLAM));
  sl->Add("AT=" + AT + " ION=" + IntStr(ION) + " LIN6=" + LIN6 + " LAM=" + ShortSt(7, LAM) +
          " MJU=" + ShortSt(7, MJU));
  // The low 32 bits of the address are shown, as two 16-bit halves.
  const auto p = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(PhysRec));
  sl->Add("Физ.размерность Pointer=$"_cp + WordHex(static_cast<uint16_t>(p >> 16)) + ":" +
          WordHex(static_cast<uint16_t>(p & 0xFFFF)));
  sl->Add("KEY1=" + KEY1.S + "." + IntStr(KEY1.I) + " KEY2=" + KEY2.S + "." + IntStr(KEY2.I) +
          " KEY3=" + KEY3.S + "." + IntStr(KEY3.I));
  sl->Add(TModSCAL::Text(SCALE1.get()));
  sl->Add(TModSCAL::Text(SCALE2.get()));
  sl->Add(TModSCAL::Text(SCALE3.get()));
  sl->Add("KRepSe=" + IntStr(KRepSe) + " " + (RepSet ? "RepSet Asigned" : "RepSet NOT Asigned"));
  sl->Add("LGTAU " + (LGTAU ? "sId=" + LGTAU->sId : std::string("NOT Assigned")));
  sl->Add("hVEMO " + (hVEMO ? "sId=" + hVEMO->sId : std::string("NOT Assigned")));
  // Prints the real array length, including element 0, next to the point count N.
  sl->Add((A.empty() ? std::string("A Not Assigned") : "length(A)=" + IntStr(NOf(A) + 1)) +
          " N=" + IntStr(N) + " KA=" + IntHex8(KA));
  sl->Add("NAlg=" + IntStr(NAlg) + " " +
          (VESrc ? "VESrc.sId=" + VESrc->sId : std::string("VESrc Not Assigned")));
  if (Parents) {
    std::string s = "Parents N=" + IntStr(Parents->Count()) + " ";
    for (int i = 0; i < Parents->Count(); ++i) s += (i ? " " : "") + (*Parents)[i];
    sl->Add(s);
  } else {
    sl->Add("Parents Not Assigned!");
  }
  if (VParents) {
    std::string s = "VParents N=" + IntStr(static_cast<int32_t>(VParents->size())) + " ";
    for (const TVEMO* v : *VParents) s += CRLF + v->sId + " " + MsToHMSms(v->TCalc);
    sl->Add(s);
  } else {
    sl->Add("VParents Not Assigned!");
  }
  sl->Add("Spline: Ch=" + std::string(1, ChIPOL) + " KSpl=" + IntHex8(KSpl) + " " +
          (SPLINE ? "SPLINE N=" + IntStr(SPLINE->N) : std::string("SPLINE Not Assigned")));
  return sl;
}

// ---------------------------------------------------------------------------------------------
// Scales and report format

void TVEMO::SetScales() {
  // PhysRec points into the parameter list and is not owned, while the scales are copied into
  // objects of this vector. An unknown NAME clears PhysRec and keeps the present scales.
  const TPhysParamRec* r = ParamList().GetByKey(NAME);
  PhysRec = r;
  if (!r) return;
  // The empty first entry lets the index match the scale numbers 1 to 3.
  std::unique_ptr<TModSCAL>* own[4] = {nullptr, &SCALE1, &SCALE2, &SCALE3};
  for (int n = 1; n <= 3; ++n) {
    if (!r->SCALE[n]) continue;
    if (!*own[n]) *own[n] = std::make_unique<TModSCAL>();
    **own[n] = *r->SCALE[n];
  }
}

void TVEMO::SetRepFmt() { SetRepFmtFrom(ParamList().GetByKey(NAME)); }

void TVEMO::SetRepFmtFrom(const TPhysParamRec* r) {
  if (!r || !r->RepSet) return;
  if (!RepSet) RepSet = std::make_unique<TModREP>();
  *RepSet = *r->RepSet;
  // The heading starts from that of the record, so repeated calls do not pile up suffixes.
  if (!sIdV.empty()) RepSet->Hd = r->RepSet->Hd + NameSuffix();
}

std::string TVEMO::RepSetText() {
  if (!RepSet) return sId + " RepSet=NIL";
  const TModREP& r = *RepSet;
  // Zeros are printed when the extremes are refused, since neither function writes its outputs
  // then.
  double mn = 0, mx = 0;
  if (KX != 0)
    MinMax(mn, mx);
  else
    MinMaxF(mn, mx, 8, r.Ch);
  return sId + " KOut" + PadLeft(IntStr(r.KOut), 3) + " Skip=" + (r.Skip ? "Y" : "N") +
         " Ch=" + std::string(1, r.Ch) + " ChF=" + std::string(1, r.ChF) + " W0=" +
         PadLeft(IntStr(r.W0), 2) + " -> W=" + PadLeft(IntStr(r.W), 2) + " Dig=" +
         PadLeft(IntStr(r.Dig), 2) + " D0=" + PadLeft(IntStr(r.D0), 2) + " Mul=" + ESt(3, r.Mul) +
         " КА="_cp + PadLeft(IntStr(r.KA), 3) + " Hd=" + r.Hd + " Mi=" + ESt(5, mn) +
         " Ma=" + ESt(5, mx);
}

// Chooses format letter, decimals and column width by W0: positive is a fixed width, negative the
// raw form, zero a width fitted to the data. The last case needs a filled vector and becomes stale
// when the values change, see DropDerived.
void TVEMO::RepSetLeng() {
  if (!RepSet) return;
  TModREP& r = *RepSet;
  if (r.W0 >= 1) {
    WARNAbs("Запрограммировать вычисление точности при заданной ширине поля"_cp);
    r.W = r.W0;
    r.KA = 2;
  } else if (r.W0 < 0) {
    // Wide enough for the text of a sample number and for the heading.
    r.W = std::max(static_cast<int32_t>(ReSt(-1.5).size()), static_cast<int32_t>(r.Hd.size()));
    r.KA = 2;
    r.ChF = 'R';
  } else {
    if (!IsFilled())
      ModFatal("VEMO.RepSetLeng <" + sId +
               "> прежде, чем вычислять длину поля надо заполнить вектор!"_cp);
    double mn = 0, mx = 0;
    // the plain extremes stand where the converted ones are refused (a main depth vector)
    if (N >= 1) {
      mn = mx = A[1];
      for (int32_t i = 2; i <= N; ++i) {
        mn = std::min(mn, A[static_cast<size_t>(i)]);
        mx = std::max(mx, A[static_cast<size_t>(i)]);
      }
    }
    const bool mainDepth =
        KX == 1 && (((NAME == "X" || NAME == "XD") && Kh == 0) || (NAME == "h" && Kh == 1));
    if (!mainDepth) MinMaxF(mn, mx, r.Dig, r.Ch);
    if (r.Mul != 0 && r.Mul != 1) {
      mn *= r.Mul;
      mx *= r.Mul;
    }
    // The signed minimum is kept because its minus sign takes up a column. After this mn and mx
    // are magnitudes in rising order: -5 and 2 become 2 and 5 with smin=-5.
    const double smin = mn;
    mn = std::fabs(mn);
    mx = std::fabs(mx);
    if (mn > mx) std::swap(mn, mx);
    // Fixed notation would lose the digits of so small a magnitude, so the exponential form is
    // used.
    bool expo = mn < 0.001;
    int32_t m = 0;
    double rr = 1;
    if (!expo) {
      // m grows as the smallest magnitude shrinks, and rr sets how large the greatest may be in
      // fixed notation. For mn=0.05 and Dig=4, m is 3, rr is 10 and the limit is 100000; above it
      // the exponential form takes over.
      m = mn < 0.01 ? 4 : mn < 0.1 ? 3 : mn >= 1 ? 0 : 2;
      rr = r.Dig <= m ? 1 : std::pow(10.0, r.Dig - m);
      expo = rr * 10000 < mx;
    }
    if (expo) {
      r.ChF = 'E';
      r.D0 = 0;
      r.W = r.Dig + 5;
    } else {
      r.ChF = 'F';
      if (m >= 2) {
        r.D0 = m + r.Dig - 2;
      } else {
        // Counts the decimals needed for Dig significant digits of the smallest magnitude. For
        // mn=2 and Dig=4, t starts at 0.002 and passes 1 after three steps, so D0=3. The limit of
        // 30 ends the loop for extreme Dig.
        double t = mn / (rr / 10);
        int32_t k = 0;
        while (t < 1 && k < 30) {
          t *= 10;
          ++k;
        }
        r.D0 = k;
      }
      // The width is that of the longest candidate text: both extremes in significant digits, the
      // larger one with D0 decimals, and the heading.
      int32_t w = static_cast<int32_t>(SigSt(r.Dig, mx).size());
      w = std::max(w, static_cast<int32_t>(SigSt(r.Dig, smin).size()));
      w = std::max(w, static_cast<int32_t>(FDecSt(r.D0, mx).size()));
      w = std::max(w, static_cast<int32_t>(r.Hd.size()));
      r.W = w;
    }
    r.KA = 2;
  }
  KRepSe = 2;
}

// ---------------------------------------------------------------------------------------------
// Clearing

void TVEMO::Clear() {
  // Releases the data and identity but leaves the probe layer, tick, hVEMO, VESrc and ChIPOL as
  // they are; Reset deals with those. The parent lists are null afterwards, which NeedRecalc,
  // SetParents and AddParents allow for.
  Memo.reset();
  SPLINE.reset();
  SplMade.reset();
  // As in DropSpline, the zero stamp tells rows that packed this spline that it is gone.
  SplStamp = 0;
  A.clear();
  Parents.reset();
  VParents.reset();
  SCALE1.reset();
  SCALE2.reset();
  SCALE3.reset();
  RepSet.reset();
  sId.clear();
  sMOD.clear();
  NAME.clear();
  sIdV.clear();
  sED.clear();
  LIN6.clear();
  AT.clear();
  ION = 0;
  MJU = 0;
  LAM = 0;
  PhysRec = nullptr;
  KEY1 = KEY2 = KEY3 = TReadKey();
  FMOD = 0;
  KTyp = 0;
  KLIN = KAT = KION = KMJU = KLAM = 0;
  KRepSe = 0;
  KA = 0;
  KSpl = 0;
  N = 0;
  LGTAU = nullptr;
}

// Returns the vector to a reusable blank state: what Clear leaves behind is zeroed, the spline
// becomes the interpolation method, and the empty parent lists are created anew as in the
// constructor.
void TVEMO::Reset() {
  Clear();
  sMLdt.clear();
  sTAB.clear();
  TCalc = 0;
  Ch = 0;
  XL = XU = Val = 0;
  KX = Kh = 0;
  KEd = 0;
  hVEMO = nullptr;
  VESrc = nullptr;
  NAlg = 0;
  ChIPOL = 'S';
  Parents = std::make_unique<TStrList>();
  VParents = std::make_unique<std::vector<TVEMO*>>();
}
