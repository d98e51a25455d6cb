/*
 * Builds, stores and evaluates tables of the Voigt functions H and F over ln a and v. Each node is
 * a quadrature; rows of fixed a are spread over threads, written to four files, read back and
 * turned into cubic splines in v, and an evaluation then joins four neighbouring rows by a cubic
 * in ln a. The loaded tables are shared by the whole process, while the chosen method is set in
 * the calling thread's calculation context. Points the tables don't cover go to Taylor or
 * Humlicek. Two diagnostic tables at the end compare spline interpolation with the reference
 * quadratures.
 */
#include "synthesis/transfer/cvVoigtSpline.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <mutex>
#include <thread>

#include "foundation/cvFile.h"
#include "foundation/cvInterp.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTab.h"
#include "models/cvModServices.h"
#include "models/vectors/cvCalcContext.h"
#include "platform/FileErr.h"
#include "synthesis/transfer/cvVoigt.h"

// ---- the grid

TVoigtSplineGrid TVoigtSplineGrid::Make(double AMin, double AMax, int32_t Na, double Dv,
                                        int32_t Nv1, double VSwitch, double VMax, int32_t Nv2) {
  // Node 6 lies on AMin and node Na - 5 on AMax, leaving five guard nodes outside each end; hence
  // the divisor Na - 11, which needs Na above 11. The logarithmic v axis is laid out the same way
  // between VSwitch and VMax.
  TVoigtSplineGrid g;
  g.Na = Na;
  g.Nv1 = Nv1;
  g.Nv2 = Nv2;
  g.AMin = AMin;
  g.AMax = AMax;
  g.LnA6 = std::log(AMin);
  g.DA = (std::log(AMax) - std::log(AMin)) / (Na - 11);
  g.Dv = Dv;
  g.VSwitch = VSwitch;
  g.VMax = VMax;
  g.DL = (std::log(VMax) - std::log(VSwitch)) / (Nv2 - 11);
  return g;
}

// With these numbers the step in ln a is ln(1e5)/1989, about 0.00579. The linear v axis runs from
// -0.015 to 1344 * 0.003 = 4.032, so it passes VSwitch = 4 by ten nodes and the changeover stays
// clear of the spline's end.
TVoigtSplineGrid TVoigtSplineGrid::Standard() {
  return Make(0.001, 100, 2000, 0.003, 1350, 4, 2000, 1350);
}

// A sub-grid whose row 1 is row First of this one: LnA6 moves to row First + 5 while DA stays, so
// the nodes coincide with the parent's. AMin and AMax shrink to leave five guard rows at each end
// again, so NaRows must exceed 10 for a usable range.
TVoigtSplineGrid TVoigtSplineGrid::Rows(int32_t First, int32_t NaRows) const {
  TVoigtSplineGrid g = *this;
  g.Na = NaRows;
  g.LnA6 = LnA(First + 5);
  g.AMin = std::exp(g.LnA6);
  g.AMax = std::exp(LnA(First + NaRows - 6));
  return g;
}

double TVoigtSplineGrid::LnA(int32_t i) const { return LnA6 + (i - 6) * DA; }
double TVoigtSplineGrid::V(int32_t j) const { return (j - 6) * Dv; }
double TVoigtSplineGrid::LnW(int32_t k) const { return std::log(VSwitch) + (k - 6) * DL; }

// The second character of Code selects the v axis: '2' means the logarithmic one, anything else
// the linear one. The standard grid gives "V1350a2000_H1.dat" for H1.
std::string TVoigtSplineGrid::FileName(const std::string& Dir, const std::string& Code) const {
  const int32_t nv = Code.size() > 1 && Code[1] == '2' ? Nv2 : Nv1;
  std::string d = Dir;
  if (!d.empty() && d.back() != '/' && d.back() != '\\') d += '/';
  return d + "V" + IntStr(nv) + "a" + IntStr(Na) + "_" + Code + ".dat";
}

// Row 0 and column 0 are stored too, hence the + 1 on both sizes. A standard table takes 2001 *
// 1351 * 8 = 21626808 bytes; the reader and the writer both check against this length.
int64_t TVoigtSplineGrid::FileBytes(const std::string& Code) const {
  const int32_t nv = Code.size() > 1 && Code[1] == '2' ? Nv2 : Nv1;
  return static_cast<int64_t>(Na + 1) * (nv + 1) * 8;
}

// Tables are flat, row by row, and indexed from 1: node (i, j) is at i * (Nv + 1) + j. Row 0 and
// column 0 stay zero as padding.
void TVoigtSplineValues::Alloc(const TVoigtSplineGrid& Grid) {
  G = Grid;
  const size_t n1 = static_cast<size_t>(G.Na + 1) * (G.Nv1 + 1);
  const size_t n2 = static_cast<size_t>(G.Na + 1) * (G.Nv2 + 1);
  H1.assign(n1, 0.0);
  F1.assign(n1, 0.0);
  H2.assign(n2, 0.0);
  F2.assign(n2, 0.0);
}

// ---- the quadrature values

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// The integral of the Voigt integrand (H: exp(-t^2)/((v-t)^2 + a^2), F: the same times (v - t))
// over [-T, T] in parts: beyond |t| = 10 the Gaussian (below 1e-43) adds nothing a double holds,
// and inside, the peak at t = v (width a) is cut out with its shoulders to 30 a, each part an
// adaptive quadrature of its own with the relative tolerance Tol.
double PartsQuad(bool IsH, double T, double Tol, double v, double a) {
  // Long double keeps digits in v - t close to the peak, where the denominator falls to a^2.
  const long double lv = v, a2 = static_cast<long double>(a) * a;
  auto fh = [lv, a2](long double t) {
    const long double d = lv - t;
    return std::exp(-t * t) / (d * d + a2);
  };
  auto ff = [lv, a2](long double t) {
    const long double d = lv - t;
    return d * std::exp(-t * t) / (d * d + a2);
  };
  const long double L = std::min<long double>(10, T);
  // At most five cuts are used. For a = 0.001 and v = 1 they are -10, 0.97, 1, 1.03 and 10; with a
  // large a the shoulders fall outside the limits and only v itself splits the range.
  long double cuts[6];
  int n = 0;
  cuts[n++] = -L;
  // With |v| at or beyond L the peak lies outside the integration range, so one interval is
  // enough.
  if (std::fabs(v) < L) {
    const long double w = 30.0L * a;
    if (lv - w > -L) cuts[n++] = lv - w;
    cuts[n++] = lv;
    if (lv + w < L) cuts[n++] = lv + w;
  }
  cuts[n++] = L;
  long double sum = 0;
  // The absolute tolerance passed is 0, so the relative Tol governs each part separately. The
  // parts' error estimates and flags are not passed on.
  for (int k = 0; k + 1 < n; ++k) {
    long double res = 0, err = 0, flag = 0;
    int32_t nf = 0;
    if (IsH)
      QUANC8(TRealFunc80(fh), cuts[k], cuts[k + 1], 0.0L, Tol, res, err, nf, flag);
    else
      QUANC8(TRealFunc80(ff), cuts[k], cuts[k + 1], 0.0L, Tol, res, err, nf, flag);
    sum += res;
  }
  // The integrals are scaled here to the conventions of VoigtHQuad and VoigtFQuad: a/pi for H and
  // 1/(2 pi) for F.
  return static_cast<double>(IsH ? sum * a / kPi : sum / (2 * kPi));
}

std::atomic<int64_t> gSplitNodes{0};

}  // namespace

// F is odd in v, so around v = 0 it is set to exactly 0 instead of integrating two halves that
// cancel. The counter takes one step per node, not per integral, and orders no other data, so
// relaxed is enough.
void VoigtSplineNode(double T, double Tol, double a, double v, double& H, double& F) {
  H = PartsQuad(true, T, Tol, v, a);
  F = std::fabs(v) < 1e-7 ? 0.0 : PartsQuad(false, T, Tol, v, a);
  gSplitNodes.fetch_add(1, std::memory_order_relaxed);
}

int64_t VoigtSplineSplitNodes() { return gSplitNodes.load(); }

namespace {

// Fills row i of all four tables at one a. The first five linear nodes have negative v and are
// integrated like the others, so the splines run smoothly through v = 0.
void ComputeRow(const TVoigtSplineGrid& G, int32_t i, TVoigtSplineValues& Out) {
  const double a = std::exp(G.LnA(i));
  const size_t r1 = static_cast<size_t>(i) * (G.Nv1 + 1), r2 = static_cast<size_t>(i) * (G.Nv2 + 1);
  for (int32_t j = 1; j <= G.Nv1; ++j)
    VoigtSplineNode(G.T, G.Tol, a, G.V(j), Out.H1[r1 + j], Out.F1[r1 + j]);
  for (int32_t k = 1; k <= G.Nv2; ++k)
    VoigtSplineNode(G.T, G.Tol, a, std::exp(G.LnW(k)), Out.H2[r2 + k], Out.F2[r2 + k]);
}

}  // namespace

// Computes rows First..Last, clipped to 1..Na, and returns true only if all of them were finished
// without a cancel; an empty range counts as success. With Threads at 0 or below the hardware's
// count is used, and as that may be reported as 0, the clamp keeps at least one thread.
bool VoigtSplineComputeRows(const TVoigtSplineGrid& G, int32_t First, int32_t Last,
                            TVoigtSplineValues& Out, int32_t Threads, TJob* Job) {
  // An Out of matching size keeps its other rows, so a table can be filled in several calls. Only
  // H1 is measured: Out must be either empty or allocated for this same grid.
  if (Out.H1.size() != static_cast<size_t>(G.Na + 1) * (G.Nv1 + 1)) Out.Alloc(G);
  First = std::max(First, 1);
  Last = std::min(Last, G.Na);
  const int32_t rows = Last - First + 1;
  if (rows <= 0) return true;
  int32_t threads = Threads > 0 ? Threads : static_cast<int32_t>(std::thread::hardware_concurrency());
  threads = std::clamp(threads, 1, rows);
  // next hands out rows and done counts finished ones. Each fetch_add gives a row to exactly one
  // thread; next may run past Last, which is the signal to leave.
  std::atomic<int32_t> next{First}, done{0};
  std::atomic<bool> stop{false};
  const std::string text = "VoigtSpline: строки таблиц"_cp;
  // each row writes only its own slots: any thread count gives the same tables
  std::mutex lock;
  std::condition_variable rowDone;
  auto work = [&](bool Reports) {
    for (;;) {
      if (stop.load()) return;
      // Pool threads check the job before claiming a row. The single-threaded run skips this,
      // since it learns of a cancel from Step after each row.
      if (Job && !Reports && !Job->Checkpoint()) {
        stop = true;
        break;
      }
      const int32_t i = next.fetch_add(1);
      if (i > Last) break;
      ComputeRow(G, i, Out);
      const int32_t d = done.fetch_add(1) + 1;
      if (Reports && Job && !Job->Step(d, rows, text)) stop = true;
      // done is raised before the mutex is taken, and the waiting thread tests done while holding
      // it, so a notification can't slip in between its test and its wait.
      std::lock_guard<std::mutex> l(lock);
      rowDone.notify_all();
    }
    std::lock_guard<std::mutex> l(lock);
    rowDone.notify_all();
  };
  if (threads == 1) {
    work(true);
  } else {
    // the calling thread reports progress (and passes on a cancel) while the others compute
    std::vector<std::thread> pool;
    for (int32_t t = 0; t < threads; ++t) pool.emplace_back(work, false);
    int32_t told = 0;
    std::unique_lock<std::mutex> l(lock);
    while (done.load() < rows && !stop.load()) {
      // The time limit lets the loop notice a cancel even while no row finishes, and covers a
      // worker that leaves at the top of its loop without notifying.
      rowDone.wait_for(l, std::chrono::milliseconds(200));
      const int32_t d = done.load();
      if (Job && d != told) {
        // Step is called with the mutex released, so a slow progress display doesn't hold up
        // workers that have just finished a row.
        l.unlock();
        if (!Job->Step(d, rows, text)) stop = true;
        l.lock();
        told = d;
      }
      if (Job && Job->Cancelled()) stop = true;
    }
    l.unlock();
    for (std::thread& t : pool) t.join();
    // The last rows may finish while Step is reporting an earlier count; the loop then ends
    // without having told the full total, so it is reported here.
    if (Job && !stop.load() && told != rows) Job->Step(rows, rows, text);
  }
  // A cancel wins even if the last row has been completed.
  if (Job && Job->Cancelled()) return false;
  return done.load() == rows;
}

// ---- the tables

namespace {

// Row splines of one table (values V, rows of Nv + 1, over the abscissae X[1..Nv]) into the
// interleaved array: per row and node y, B, C, D; Off 0 for H, 4 for F.
void RowSplines(const std::vector<double>& V, int32_t Na, int32_t Nv, const TARe& X,
                std::vector<double>& Out, int Off) {
  // The spline arrays are indexed from 1 like the tables, hence the extra element.
  TARe y(static_cast<size_t>(Nv) + 1), b, c, d;
  for (int32_t i = 1; i <= Na; ++i) {
    const size_t r = static_cast<size_t>(i) * (Nv + 1);
    for (int32_t j = 1; j <= Nv; ++j) y[j] = V[r + j];
    SplineCoefFMM(X, y, b, c, d);
    for (int32_t j = 1; j <= Nv; ++j) {
      // Eight doubles per node: y, B, C, D of H, then the same for F. One lookup thus finds both
      // functions side by side in memory.
      double* p = &Out[(r + j) * 8 + Off];
      p[0] = y[j];
      p[1] = b[j];
      p[2] = c[j];
      p[3] = d[j];
    }
  }
}

// The cubic in Horner's form, with t measured from the piece's left node in the units of that
// table's axis: v or ln v.
inline double Piece(const double* p, double t) { return p[0] + t * (p[1] + t * (p[2] + t * p[3])); }

}  // namespace

// Splines are taken along v only; the a direction is interpolated at evaluation time. The first
// abscissae are kept so that Eval can find its interval by one division instead of a search.
TVoigtSplineTables::TVoigtSplineTables(const TVoigtSplineValues& Values) : g_(Values.G) {
  const TVoigtSplineGrid& G = g_;
  lnA1_ = G.LnA(1);
  lnW1_ = G.LnW(1);
  v1_ = G.V(1);
  lin_.assign(static_cast<size_t>(G.Na + 1) * (G.Nv1 + 1) * 8, 0.0);
  log_.assign(static_cast<size_t>(G.Na + 1) * (G.Nv2 + 1) * 8, 0.0);
  TARe x1(static_cast<size_t>(G.Nv1) + 1, 0.0), x2(static_cast<size_t>(G.Nv2) + 1, 0.0);
  for (int32_t j = 1; j <= G.Nv1; ++j) x1[j] = G.V(j);
  for (int32_t k = 1; k <= G.Nv2; ++k) x2[k] = G.LnW(k);
  RowSplines(Values.H1, G.Na, G.Nv1, x1, lin_, 0);
  RowSplines(Values.F1, G.Na, G.Nv1, x1, lin_, 4);
  RowSplines(Values.H2, G.Na, G.Nv2, x2, log_, 0);
  RowSplines(Values.F2, G.Na, G.Nv2, x2, log_, 4);
}

// Returns false, leaving H and F untouched, when a or |v| is outside the tables. The comparisons
// are written negated so that a NaN is rejected as well.
bool TVoigtSplineTables::Eval(double a, double v, double& H, double& F) const {
  const TVoigtSplineGrid& G = g_;
  // the range ends as given (their logarithms' rounding aside)
  if (!(a >= G.AMin * (1 - 1e-12) && a <= G.AMax * (1 + 1e-12))) return false;
  // The tables are read at |v|: H is even in v, and the sign saved here is given back to F, which
  // is odd.
  const double s = v < 0 ? -1.0 : 1.0;
  v = std::fabs(v);
  if (!(v <= G.VMax)) return false;
  const double la = std::log(a);
  // Rows ia - 1 to ia + 2 are used, so the clamp keeps them within 1..Na. In the standard grid a =
  // 1 is at position 6 + 0.6 * 1989 = 1199.4, giving ia = 1199 and u = 0.4 below.
  int32_t ia = static_cast<int32_t>((la - lnA1_) / G.DA) + 1;
  ia = std::clamp(ia, 2, G.Na - 2);
  // the row pieces at v: linear table up to VSwitch, logarithmic beyond
  const double* p;
  size_t rowStride;
  double t;
  if (v <= G.VSwitch) {
    // For v = 1 on the standard grid this gives j = 339, whose node is 333 * 0.003 = 0.999, so t =
    // 0.001. The upper clamp keeps to the last piece that has a node on its right.
    int32_t j = static_cast<int32_t>((v - v1_) / G.Dv) + 1;
    j = std::clamp(j, 1, G.Nv1 - 1);
    t = v - G.V(j);
    rowStride = static_cast<size_t>(G.Nv1 + 1) * 8;
    p = lin_.data() + (static_cast<size_t>(ia - 1) * (G.Nv1 + 1) + j) * 8;
  } else {
    const double lv = std::log(v);
    int32_t k = static_cast<int32_t>((lv - lnW1_) / G.DL) + 1;
    k = std::clamp(k, 1, G.Nv2 - 1);
    t = lv - G.LnW(k);
    rowStride = static_cast<size_t>(G.Nv2 + 1) * 8;
    p = log_.data() + (static_cast<size_t>(ia - 1) * (G.Nv2 + 1) + k) * 8;
  }
  double h[4], f[4];
  // The same column of four successive rows: p starts at row ia - 1 and advances by one whole row.
  for (int r = 0; r < 4; ++r, p += rowStride) {
    h[r] = Piece(p, t);
    f[r] = Piece(p + 4, t);
  }
  // the cubic through the four rows at ln a (equally spaced nodes: Lagrange's form of the
  // four-point spline, which is that one cubic)
  const double u = (la - G.LnA(ia)) / G.DA;
  const double um = u + 1, u1 = u - 1, u2 = u - 2;
  // Weights for nodes at -1, 0, 1 and 2. With u = 0.4 they are -0.064, 0.672, 0.448 and -0.056,
  // which add up to 1, so a constant is reproduced.
  const double w0 = -u * u1 * u2 / 6, w1 = um * u1 * u2 / 2, w2 = -um * u * u2 / 2,
               w3 = um * u * u1 / 6;
  H = w0 * h[0] + w1 * h[1] + w2 * h[2] + w3 * h[3];
  F = v < 1e-8 ? 0.0 : s * (w0 * f[0] + w1 * f[1] + w2 * f[2] + w3 * f[3]);
  return true;
}

// ---- the program's tables

namespace {

std::mutex gTablesLock;
std::shared_ptr<const TVoigtSplineTables> gTables;
// A raw copy of gTables' pointer, which lets evaluations read the current tables without taking
// the lock.
std::atomic<const TVoigtSplineTables*> gCurrent{nullptr};
// An evaluation may still be using the raw pointer when the tables are replaced, and holds no
// reference of its own. Dropping an entry here could free tables in use.
std::vector<std::shared_ptr<const TVoigtSplineTables>> gRetired;  // replaced ones stay alive

std::mutex gPrepareLock;
bool gDeclined = false;

}  // namespace

std::shared_ptr<const TVoigtSplineTables> VoigtSplineLoaded() {
  std::lock_guard<std::mutex> l(gTablesLock);
  return gTables;
}

// Passing null takes the tables out of use: evaluations that start afterwards fall back to
// Humlicek.
void SetVoigtSplineTables(std::shared_ptr<const TVoigtSplineTables> Tables) {
  std::lock_guard<std::mutex> l(gTablesLock);
  if (gTables) gRetired.push_back(gTables);
  gTables = std::move(Tables);
  gCurrent.store(gTables.get());
}

// Below a = 0.001, zero and negative values included, Taylor is used whether or not tables are
// loaded. From there up the tables answer if they cover the point, otherwise Humlicek does.
void VoigtSplineEval(double a, double v, double& H, double& F) {
  if (a < 0.001) {
    VoigtTaylor(a, v, H, F);
    return;
  }
  const TVoigtSplineTables* t = gCurrent.load(std::memory_order_acquire);
  if (t && t->Eval(a, v, H, F)) return;
  VoigtHumlicek(a, v, H, F);
}

// ---- files

namespace {

// The order is shared with TableOf and ColsOf, which take the position in this list; the odd
// positions, 1 and 3, are the tables on the logarithmic axis.
const char* const kCodes[4] = {"H1", "H2", "F1", "F2"};

std::vector<double>& TableOf(TVoigtSplineValues& V, int c) {
  return c == 0 ? V.H1 : c == 1 ? V.H2 : c == 2 ? V.F1 : V.F2;
}
int32_t ColsOf(const TVoigtSplineGrid& G, int c) { return (c == 1 || c == 3 ? G.Nv2 : G.Nv1) + 1; }

std::string TempName(const std::string& File) { return TempCopyName(File); }

}  // namespace

// Tests existence only; lengths are checked when the files are read.
bool VoigtSplineFilesPresent(const std::string& Dir, const TVoigtSplineGrid& G) {
  for (const char* c : kCodes)
    if (!platform::IsRegularFile(G.FileName(Dir, c))) return false;
  return true;
}

// All four tables go to temporary files first, and the real names are replaced only after each one
// has been written with the expected length. A failure before that leaves the old set in place and
// removes the temporaries.
bool WriteVoigtSplineFiles(const std::string& Dir, const TVoigtSplineValues& V) {
  const TVoigtSplineGrid& G = V.G;
  if (!ForceFileDir(G.FileName(Dir, "H1"))) {
    WARNAbs("VoigtSpline: не удается создать папку таблиц <"_cp + Dir + ">");
    return false;
  }
  std::vector<std::string> written;
  auto dropWritten = [&] {
    for (const std::string& f : written) DelFileSS(f);
  };
  for (int c = 0; c < 4; ++c) {
    const int32_t m = ColsOf(G, c);
    // The const_cast only serves TableOf's signature; the values are just read here.
    const std::vector<double>& flat = TableOf(const_cast<TVoigtSplineValues&>(V), c);
    TARe2 t(static_cast<size_t>(G.Na) + 1);
    for (int32_t i = 0; i <= G.Na; ++i)
      t[i].assign(flat.begin() + static_cast<ptrdiff_t>(i) * m,
                  flat.begin() + static_cast<ptrdiff_t>(i + 1) * m);
    std::string tmp;
    bool ok = false;
    try {
      tmp = TempName(G.FileName(Dir, kCodes[c]));
      ok = WrTARe2(t, G.Na + 1, m, tmp);
    } catch (const std::exception& e) {
      WARNAbs("WrTARe2.ERR: файл <"_cp + G.FileName(Dir, kCodes[c]) + "> не записан: "_cp + e.what());
      ok = false;
    }
    // Recorded before the check, so that a half-written file is deleted with the others. The name
    // is empty only if making it threw.
    if (!tmp.empty()) written.push_back(tmp);
    if (!ok || FileSizeSS(tmp) != G.FileBytes(kCodes[c])) {
      dropWritten();
      WARNAbs("VoigtSpline: таблица <"_cp + G.FileName(Dir, kCodes[c]) +
              "> не записана, файлы таблиц оставлены как были"_cp);
      return false;
    }
  }
  for (int c = 0; c < 4; ++c) RenameOver(written[c], G.FileName(Dir, kCodes[c]));
  return true;
}

// On failure V may already hold some of the tables, so it must not be used unless the result is
// true.
bool ReadVoigtSplineFiles(const std::string& Dir, const TVoigtSplineGrid& G,
                          TVoigtSplineValues& V) {
  V.Alloc(G);
  for (int c = 0; c < 4; ++c) {
    const std::string f = G.FileName(Dir, kCodes[c]);
    const int32_t m = ColsOf(G, c);
    if (!platform::IsRegularFile(f)) {
      WARNAbs("RdTARe2 - файл <"_cp + f + "> не существует!"_cp);
      return false;
    }
    // The length is compared before reading, so a file cut short or made for another grid size is
    // refused.
    if (FileSizeSS(f) != G.FileBytes(kCodes[c])) {
      WARNAbs("VoigtSpline: файл <"_cp + f + "> длиной "_cp + I64Str(FileSizeSS(f)) +
              " байт, а должно быть "_cp + I64Str(G.FileBytes(kCodes[c])));
      return false;
    }
    TARe2 t(static_cast<size_t>(G.Na) + 1, TARe(static_cast<size_t>(m), 0.0));
    bool ok = false;
    try {
      ok = RdTARe2(t, G.Na + 1, m, f);
    } catch (const std::exception& e) {
      WARNAbs("RdTARe2.ERR: файл <"_cp + f + "> не прочитан: "_cp + e.what());
      ok = false;
    }
    if (!ok) return false;
    std::vector<double>& flat = TableOf(V, c);
    for (int32_t i = 0; i <= G.Na; ++i)
      std::copy(t[i].begin(), t[i].end(), flat.begin() + static_cast<ptrdiff_t>(i) * m);
  }
  return true;
}

std::string VoigtSplineQuestion() {
  return "Заполнение массивов интерполяции потребует много минут"_cp + "\r\n" +
         "и 84 мегабайта места на диске."_cp + "\r\n\r\n" +
         "Если выберите \"ДА\" - ждите окончания расчета!"_cp;
}

// An empty result means that no folder service is provided; VoigtSplinePrepare then stays with
// Humlicek.
std::string VoigtSplineDir() {
  if (!Models().DirOf.Provided()) return std::string();
  return Models().DirOf("VOIGT", "TAB");
}

bool VoigtSplineDeclined() {
  std::lock_guard<std::mutex> lock(gPrepareLock);
  return gDeclined;
}

void SetVoigtSplineDeclined(bool Declined) {
  std::lock_guard<std::mutex> lock(gPrepareLock);
  gDeclined = Declined;
}

// Returns true with the spline method current, or false with Humlicek current. The lock is held
// through the question, the computation and the reading, so a second thread waits and then finds
// the tables loaded. It isn't recursive: code called from here must not use VoigtSplineDeclined or
// SetVoigtSplineDeclined.
bool VoigtSplinePrepare(const std::string& Dir, const TVoigtSplineGrid& G, int32_t Threads,
                        bool AskAgain) {
  std::lock_guard<std::mutex> lock(gPrepareLock);
  TCalcContext& ctx = CalcCtx();
  auto humlicek = [&] {
    ctx.VoigtMethod = vmHumlicek;
    ctx.VoigtMethodName = "Humlicek";
    return false;
  };
  auto spline = [&] {
    ctx.VoigtMethod = vmSpline;
    ctx.VoigtMethodName = "Spline";
    return true;
  };
  // Tables already loaded are taken as they are, without comparing Dir or G; AskAgain is the way
  // to load others.
  if (!AskAgain) {
    const auto t = VoigtSplineLoaded();
    if (t) return spline();
  }
  if (Dir.empty()) {
    WARNAbs("VoigtSplineInit: папка таблиц функции Фойгта (VOIGT TAB) не задана, "_cp +
            "остаётся метод Хумличека."_cp);
    return humlicek();
  }
  // The question comes up only when a file is missing. A refusal is remembered and silences later
  // calls until AskAgain or SetVoigtSplineDeclined(false); an interrupted build isn't remembered
  // as a refusal.
  if (!VoigtSplineFilesPresent(Dir, G)) {
    if (gDeclined && !AskAgain) {
      WARN("VoigtSplineInit: таблицы сплайнов не построены, остаётся метод Хумличека."_cp);
      return humlicek();
    }
    if (!AskYesNo(VoigtSplineQuestion())) {
      gDeclined = true;
      return humlicek();
    }
    gDeclined = false;
    TVoigtSplineValues vals;
    vals.Alloc(G);
    TJob own("VoigtSpline");
    // Progress and cancelling go through the job already running on this thread, if there is one;
    // otherwise a local job stands in.
    TJob* job = CurrentJob();
    if (!VoigtSplineComputeRows(G, 1, G.Na, vals, Threads, job ? job : &own)) {
      WARNAbs("VoigtSplineInit: построение таблиц прервано, файлы не тронуты, "_cp +
              "остаётся метод Хумличека."_cp);
      return humlicek();
    }
    if (!WriteVoigtSplineFiles(Dir, vals)) return humlicek();
  }
  // Freshly built tables are also read back from disk, so both routes load their values through
  // the same length checks.
  TVoigtSplineValues vals;
  if (!ReadVoigtSplineFiles(Dir, G, vals)) {
    WARNAbs("VoigtSplineInit: таблицы не прочитаны, остаётся метод Хумличека."_cp);
    return humlicek();
  }
  SetVoigtSplineTables(std::make_shared<TVoigtSplineTables>(vals));
  return spline();
}

// ---- diagnostic tables

namespace {

constexpr double kSqrtPi = 1.7724538509;

// Quadrature values divided by sqrt(pi), beside the pure Gaussian G and Lorentzian L of unit area;
// RG and RL are their ratios to H, or 0 where H is 0.
struct TQuadRow {
  double H, F, G, L, RG, RL;
};

TQuadRow QuadRow(double a, double v, double Tol) {
  TQuadRow r;
  r.H = VoigtHQuad(100, Tol, v, a) / kSqrtPi;
  r.F = VoigtFQuad(100, Tol, v, a) / kSqrtPi;
  r.G = std::exp(-v * v) / std::sqrt(M_PI);
  r.L = a / ((v * v + a * a) * M_PI);
  r.RG = r.H != 0 ? r.G / r.H : 0;
  r.RL = r.H != 0 ? r.L / r.H : 0;
  return r;
}

}  // namespace

// Shows the error of a spline in v at fixed a. The nodes run from -6h to VMax with h = VMax/N, so
// v = 0 is inside the range. With N or M below 1 only the header is returned.
std::unique_ptr<TStringList> VoigtSplineTestTab(int32_t N, int32_t M, double a, double Tol,
                                                double VMax) {
  auto sl = std::make_unique<TStringList>();
  sl->Add(" J I V dHH dFF H F ");
  if (N < 1 || M < 1) return sl;
  const double h = VMax / N;
  const int32_t n = N + 7;
  TARe X(static_cast<size_t>(n) + 1), YH(X.size()), YF(X.size());
  for (int32_t i = 1; i <= n; ++i) {
    X[i] = (i - 1) * h - 6 * h;
    const TQuadRow q = QuadRow(a, X[i], Tol);
    YH[i] = q.H;
    YF[i] = q.F;
  }
  TARe bh, ch, dh, bf, cf, df;
  SplineCoefFMM(X, YH, bh, ch, dh);
  SplineCoefFMM(X, YF, bf, cf, df);
  // This equals h/M, since VMax + 6h is (N + 6)h.
  const double hf = (VMax + 6 * h) / ((N + 6) * static_cast<double>(M));
  for (int32_t m = 5 * M + 1; m <= M * N + 1; ++m) {
    // Keeps one point per interval, h/M short of its right node. With M = 10 the first is m = 60,
    // where v = 5.9h - 6h = -0.1h.
    if (m % M != 0) continue;
    const double v = (m - 1) * hf - 6 * h;
    const TQuadRow q = QuadRow(a, v, Tol);
    const double sh = SplineSEVAL(n, v, X, YH, bh, ch, dh);
    const double sf = SplineSEVAL(n, v, X, YF, bf, cf, df);
    sl->Add(I64PadSt(4, m) + " " + I64PadSt(3, (m - 1) / M + 1) + " " + ShortSt(5, v) + " " +
            ShortSt(13, sh - q.H) + " " + ShortSt(13, sf - q.F) + " " + ShortSt(16, q.H) + " " +
            ShortSt(16, q.F));
  }
  LineTabStrings(sl.get(), 2);
  return sl;
}

// The same comparison for a spline in ln a at fixed v, over a from 0.001 towards 100. A spline
// needs two nodes, so N below 2 gives the header alone.
std::unique_ptr<TStringList> VoigtDampingTab(int32_t N, int32_t M, bool All, double Tol,
                                             double v) {
  auto sl = std::make_unique<TStringList>();
  sl->Add(" J log(a) a dH dF H F HFlag HErr HNFun FFlag FErr FNFun ");
  if (N < 2 || M < 1) return sl;
  const double l0 = std::log(0.001), span = std::log(100.0) - std::log(0.001);
  TARe X(static_cast<size_t>(N) + 1), YH(X.size()), YF(X.size());
  for (int32_t i = 1; i <= N; ++i) {
    X[i] = l0 + (i - 1) * span / N;
    const TQuadRow q = QuadRow(std::exp(X[i]), v, Tol);
    YH[i] = q.H;
    YF[i] = q.F;
  }
  TARe bh, ch, dh, bf, cf, df;
  SplineCoefFMM(X, YH, bh, ch, dh);
  SplineCoefFMM(X, YF, bf, cf, df);
  // The last point falls on node N, which is one step short of ln 100, so the spline isn't
  // extrapolated.
  for (int32_t j = 1; j <= N * M - M + 1; ++j) {
    // Nodes are at j = (i - 1)M + 1. For an even M these are odd, so without All the table skips
    // the nodes, where the difference would say nothing; M = 2 leaves just the midpoints.
    if (!All && j % 2 != 0) continue;
    const double la = l0 + (j - 1) * span / (N * static_cast<double>(M));
    const double a = std::exp(la);
    double eh, ef, fh, ff;
    int32_t nh, nf;
    const double qh = VoigtHQuadEx(100, Tol, v, a, eh, nh, fh) / kSqrtPi;
    const double qf = VoigtFQuadEx(100, Tol, v, a, ef, nf, ff) / kSqrtPi;
    const double sh = SplineSEVAL(N, la, X, YH, bh, ch, dh);
    const double sf = SplineSEVAL(N, la, X, YF, bf, cf, df);
    sl->Add(I64PadSt(4, j) + " " + ShortSt(5, la / std::log(10.0)) + " " + ShortSt(5, a) + " " +
            ShortSt(13, sh - qh) + " " + ShortSt(13, sf - qf) + " " + ShortSt(16, qh) + " " +
            ShortSt(16, qf) + " " + ShortSt(13, fh) + " " + ShortSt(13, eh) + " " +
            IntStr(nh) + " " + ShortSt(13, ff) + " " + ShortSt(13, ef) + " " + IntStr(nf));
  }
  LineTabStrings(sl.get(), 2);
  return sl;
}
