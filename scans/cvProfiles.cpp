// Profile access of a slit file and of a scan: the Stokes profiles of a slit pixel raw or
// normalised, against pixel, wavelength or velocity, as 3 x 3 means, text tables and sums over
// pixels, and the per-file summaries over the measurement columns.
#include <algorithm>
#include <cmath>

#include "foundation/cvArr.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvProf.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStat.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTab.h"
#include "scans/cvFITS.h"
#include "scans/cvLFITS.h"

namespace {

// Turns the stored Stokes columns of one slit file, or of a scan of such files, into profiles,
// text tables and sums. A request first passes a readiness check that loads the data on demand,
// then a selection text decides which columns GetCol3 reads. The integers are divided by the
// continuum if asked, set against an axis, and P and D are derived from the finished I, Q and U.
// Scan calls check the file index, then hand over to one file or add up three neighbours. The
// continuum list ACnt is shared and filled on first need; a size of nY + 1 marks it as filled.
// Profiles count from 1 with slot 0 as filler, but the pixel argument y counts from 0 in some
// methods and from 1 in others.
constexpr double kLightKms = 299792.4562;
const char* const kStokesName[5] = {"", "I", "Q", "U", "V"};

// What a Stokes selection text asks for.
struct TSel {
  // Slot 0 stays false so that the index equals the Stokes number that GetCol3 takes.
  bool S[5] = {false, false, false, false, false};  // I, Q, U, V at 1..4
  bool P = false, D = false;
  bool Any() const { return S[1] || S[2] || S[3] || S[4]; }
};

// Letters are case sensitive, may come in any order, and unknown ones are ignored. P also switches
// on Q and U, and D switches on I, because they are computed from those columns: "VP" gives Q, U,
// V and P.
TSel ParseSel(const std::string& Text) {
  TSel r;
  // Handled before the letter loop, which would ignore 'X' and 'i' and so select only one of the
  // two columns needed here.
  if (Text == "QXi" || Text == "UXi") {
    r.S[2] = r.S[3] = true;
    return r;
  }
  for (char c : Text) switch (c) {
      case 'I': r.S[1] = true; break;
      case 'Q': r.S[2] = true; break;
      case 'U': r.S[3] = true; break;
      case 'V': r.S[4] = true; break;
      case 'P': r.P = r.S[2] = r.S[3] = true; break;
      case 'D': r.D = r.S[1] = true; break;
      default: break;
    }
  return r;
}

// Returns a reference to the caller's own array, so assigning through it fills the output
// argument. Any s other than 1, 2 or 3 gives V.
TARe& Pick(int s, TARe& I, TARe& Q, TARe& U, TARe& V) {
  return s == 1 ? I : s == 2 ? Q : s == 3 ? U : V;
}

// P and D (D[1] = 0, D[i] = (I[i] - I[i - 1]) / Step(i)) from the filled I, Q, U.
template <class StepFn>
void FillPD(const TSel& Sel, int32_t nLam, const TARe& I, const TARe& Q, const TARe& U, TARe& P,
            TARe& D, StepFn Step) {
  // Q and U must already be filled to nLam + 1 slots; ParseSel sees to their selection whenever P
  // is asked for.
  if (Sel.P) {
    P.assign(static_cast<size_t>(nLam) + 1, 0.0);
    for (int32_t i = 1; i <= nLam; ++i) P[i] = std::sqrt(Q[i] * Q[i] + U[i] * U[i]);
  }
  if (Sel.D) {
    // D is one slot shorter than the profiles: for nLam = 4 it has slots 0..3, of which 2 and 3
    // are computed. Ending at nLam - 1 also keeps a Step that reads X[i + 1] inside X. The max
    // keeps one slot for an empty profile.
    D.assign(static_cast<size_t>(std::max(nLam, 1)), 0.0);
    for (int32_t i = 2; i <= nLam - 1; ++i) D[i] = (I[i] - I[i - 1]) / Step(i);
  }
}

// The table header "L I Q U V " of the selected parameters.
std::string TableHead(const TSel& Sel) {
  // The trailing space matches the table rows, which also end each field with one: "IV" gives "L I
  // V ".
  std::string h = "L ";
  for (int s = 1; s <= 4; ++s)
    if (Sel.S[s]) h += std::string(kStokesName[s]) + " ";
  return h;
}

}  // namespace

// ================================================================ slit file

namespace {

// Header read (else the operation's message) and the cube loaded on demand. A file whose header
// could not be read is named with the reason: it would not open, or its header is damaged or
// cut short.
bool Ready(TFITS& F, const char* Name) {
  // A null Name makes the check silent: the caller gets false and no message. With a Name, the
  // text depends on whether the file failed to open, failed later in its header, or was not read
  // yet.
  if (!F.Bit(1)) {
    const std::string path =
        (F.Folder.empty() || F.Folder.back() == '/' ? F.Folder : F.Folder + "/") + F.FileName;
    if (Name && F.Failed && !F.FileName.empty() && !F.OpenFail.empty())
      WARNAbs("Файл щели <"_cp + path + "> не прочитан: его не открыть ("_cp + F.OpenFail +
              "), профилей этого файла нет.\r\n"
              "Откройте доступ к файлу и загрузите скан заново (Ld)."_cp);
    else if (Name && F.Failed && !F.FileName.empty())
      WARNAbs("Файл щели <"_cp + path +
              "> не прочитан: его заголовок повреждён или обрезан, профилей этого файла нет.\r\n"
              "Замените файл и загрузите скан заново (Ld)."_cp);
    else if (Name)
      WARNAbs(std::string(Name) + " ERROR!\r\nHeader Not Loaded Yet!!!");
    return false;
  }
  // Bit 2 marks the data as present, so LoadData runs only when they are not, and its failure
  // becomes the result.
  return F.Bit(2) || F.LoadData();
}

// The wavelength list of the scan, or the file's own.
void Lambdas(TFITS& F, TARe& Out) {
  // The scan's list is taken only when its length fits this file, because callers index the result
  // up to nLam.
  if (F.Owner && NOf(F.Owner->Refs.ALam) == F.nLam)
    Out = F.Owner->Refs.ALam;
  else
    F.GetALam(Out);
}

}  // namespace

// The divisor for slit pixel y, counted from 1: its continuum times the scan's KCont. For example,
// 20000 with KCont 1.02 gives 20400. A pixel outside the slit or a zero continuum gives 1, so
// callers divide without a test and get raw counts back in those cases.
double TFITS::Normaliser(int32_t y) {
  if (static_cast<int32_t>(ACnt.size()) != nY + 1) GetContAll();
  if (y < 1 || y >= static_cast<int32_t>(ACnt.size())) return 1;
  const double c = ACnt[static_cast<size_t>(y)] * (Owner ? Owner->KCont : 1.0);
  return c == 0 ? 1 : c;
}

// Sums slit pixels y - 1, y and y + 1 wavelength by wavelength; y counts from 1 here, unlike in
// GetFITArr. A row that GetCol3 refuses adds nothing and the result is still true, so the sum may
// hold fewer than three rows. Entries of Out that were not selected keep their old contents.
bool TFITS::GetFIT3(int32_t y, const std::string& Sel, TStokes4& Out) {
  if (!Ready(*this, "TFITS.GetFIT3")) return false;
  const TSel sel = ParseSel(Sel);
  TAIn col;
  for (int s = 1; s <= 4; ++s) {
    if (!sel.S[s]) continue;
    TAIn& o = Out[static_cast<size_t>(s)];
    o.assign(static_cast<size_t>(nLam) + 1, 0);
    for (int32_t yy = y - 1; yy <= y + 1; ++yy)
      if (GetCol3(yy, s, col))
        for (int32_t i = 1; i <= nLam; ++i) o[i] += col[i];
  }
  return true;
}

// y counts from 0, hence the y + 1 for GetCol3. A column that cannot be read is passed over and
// its array left as it was; the result is true if at least one was read. P and D only select their
// source columns here, nothing is derived from them.
bool TFITS::GetFITArr(int32_t y, const std::string& Sel, TARe& X, TARe& I, TARe& Q, TARe& U,
                      TARe& V) {
  if (!Ready(*this, nullptr)) return false;
  const TSel sel = ParseSel(Sel);
  TAIn col;
  bool any = false;
  for (int s = 1; s <= 4; ++s) {
    if (!sel.S[s] || !GetCol3(y + 1, s, col)) continue;
    Pick(s, I, Q, U, V) = AInToARe(col);
    any = true;
  }
  if (any) {
    X.assign(static_cast<size_t>(nLam) + 1, 0.0);
    for (int32_t i = 1; i <= nLam; ++i) X[i] = i;
  }
  return any;
}

// Text table of raw counts for pixel y, counted from 0. Unlike GetFITArr it gives up with a null
// result as soon as one selected column is missing, before any line is made, so a table always has
// all its columns.
std::unique_ptr<TStringList> TFITS::GetFIT_SL(int32_t y, const std::string& Sel) {
  TTimedSection timed("FITS.GetFIT_SL");
  if (!Ready(*this, "TFITS.GetFIT_SL")) return nullptr;
  const TSel sel = ParseSel(Sel);
  TStokes4 c;
  for (int s = 1; s <= 4; ++s)
    if (sel.S[s] && !GetCol3(y + 1, s, c[static_cast<size_t>(s)])) return nullptr;
  auto sl = std::make_unique<TStringList>();
  sl->Add(TableHead(sel));
  for (int32_t i = 1; i <= nLam; ++i) {
    std::string line = IntStr(i) + " ";
    for (int s = 1; s <= 4; ++s)
      if (sel.S[s]) line += IntStr(c[static_cast<size_t>(s)][i]) + " ";
    sl->Add(line);
  }
  LineTabStrings(sl.get(), 1);
  return sl;
}

// As GetFIT_SL, but with wavelengths in the first column and the counts divided by the continuum
// of the same pixel. Normaliser counts from 1 like GetCol3, so both get y + 1.
std::unique_ptr<TStringList> TFITS::GetFITNorm_SL(int32_t y, const std::string& Sel) {
  if (!Ready(*this, "TFITS.GetFITNorm_SL")) return nullptr;
  const TSel sel = ParseSel(Sel);
  TStokes4 c;
  for (int s = 1; s <= 4; ++s)
    if (sel.S[s] && !GetCol3(y + 1, s, c[static_cast<size_t>(s)])) return nullptr;
  const double norm = Normaliser(y + 1);
  TARe lam;
  Lambdas(*this, lam);
  auto sl = std::make_unique<TStringList>();
  sl->Add(TableHead(sel));
  for (int32_t i = 1; i <= nLam; ++i) {
    std::string line = ShortSt(9, lam[i]) + " ";
    for (int s = 1; s <= 4; ++s)
      if (sel.S[s]) line += ShortSt(6, c[static_cast<size_t>(s)][i] / norm) + " ";
    sl->Add(line);
  }
  LineTabStrings(sl.get(), 1);
  return sl;
}

bool TFITS::GetFITARe2(int32_t y, const std::string& Sel, char YMode, char XMode, double Lam0,
                       TARe& X, TARe& M, TARe& I, TARe& Q, TARe& U, TARe& V, TARe& P, TARe& D) {
  if (!Ready(*this, "TFITS.GetFITARe2")) return false;
  const TSel sel = ParseSel(Sel);
  const double norm = YMode == 'n' ? Normaliser(y + 1) : 1;
  TAIn col;
  for (int s = 1; s <= 4; ++s) {
    if (!sel.S[s]) continue;
    TARe& o = Pick(s, I, Q, U, V);
    o.assign(static_cast<size_t>(nLam) + 1, 0.0);
    if (!GetCol3(y + 1, s, col)) continue;
    for (int32_t i = 1; i <= nLam; ++i) o[i] = col[i] / norm;
  }
  // Velocities need the scan, so without an Owner modes '1' and '2' fall back to pixels, while 'n'
  // uses the file's own wavelength scale.
  auto xf = [&](double x) {
    switch (XMode) {
      case '1': return Owner ? Owner->Pix2V1(x) : x;
      case '2': return Owner ? Owner->Pix2V2(x) : x;
      case 'n': return (Owner ? Owner->Pix2Lam(x) : Pix2Lam(x)) - Lam0;
      default: return x;
    }
  };
  if (sel.Any()) {
    X.assign(static_cast<size_t>(nLam) + 1, 0.0);
    for (int32_t i = 1; i <= nLam; ++i) X[i] = xf(i);
  }
  // M holds the points halfway between neighbouring pixels: for nLam = 4 these are pixels 1.5, 2.5
  // and 3.5, converted like X.
  if (sel.D) {
    M.assign(static_cast<size_t>(std::max(nLam, 1)), 0.0);
    for (int32_t i = 1; i <= nLam - 1; ++i) M[i] = xf(i + 0.5);
  }
  // A step of 1 gives D per pixel whatever scale X has.
  FillPD(sel, nLam, I, Q, U, P, D, [](int32_t) { return 1.0; });
  return true;
}

// Normalised profiles against wavelength less Lam0, without a message when the file is not ready.
// D is taken per unit of wavelength, not per pixel as in GetFITARe2.
bool TFITS::GetFITNormArr(int32_t y, const std::string& Sel, double Lam0, TARe& X, TARe& M,
                          TARe& I, TARe& Q, TARe& U, TARe& V, TARe& P, TARe& D) {
  if (!Ready(*this, nullptr)) return false;
  const TSel sel = ParseSel(Sel);
  const double norm = Normaliser(y + 1);
  TAIn col;
  for (int s = 1; s <= 4; ++s) {
    if (!sel.S[s]) continue;
    TARe& o = Pick(s, I, Q, U, V);
    o.assign(static_cast<size_t>(nLam) + 1, 0.0);
    if (!GetCol3(y + 1, s, col)) continue;
    for (int32_t i = 1; i <= nLam; ++i) o[i] = col[i] / norm;
  }
  TARe lam;
  Lambdas(*this, lam);
  // X is filled whatever the selection, and before FillPD, whose step function reads it.
  X.assign(static_cast<size_t>(nLam) + 1, 0.0);
  for (int32_t i = 1; i <= nLam; ++i) X[i] = lam[i] - Lam0;
  if (sel.D) {
    M.assign(static_cast<size_t>(std::max(nLam, 1)), 0.0);
    for (int32_t i = 1; i <= nLam - 1; ++i) M[i] = (X[i] + X[i + 1]) / 2;
  }
  FillPD(sel, nLam, I, Q, U, P, D, [&X](int32_t i) { return X[i + 1] - X[i]; });
  return true;
}

void TFITS::GetAI(int32_t y, TARe& Out) {
  // One buffer per thread, kept between calls: parallel loops over slit pixels neither share it
  // nor allocate it anew for each pixel.
  thread_local TAIn col;
  if (!GetCol3(y, 1, col)) return;
  const double norm = Normaliser(y);
  Out.assign(static_cast<size_t>(nLam) + 1, 0.0);
  for (int32_t i = 1; i <= nLam; ++i) Out[i] = col[i] / norm;
}

// Normalised V, with y counted from 0, unlike GetAI: the same slit pixel is GetAI (y + 1) and
// GetAV (y).
void TFITS::GetAV(int32_t y, TARe& Out) {
  thread_local TAIn col;
  if (!GetCol3(y + 1, 4, col)) return;
  const double norm = Normaliser(y + 1);
  Out.assign(static_cast<size_t>(nLam) + 1, 0.0);
  for (int32_t i = 1; i <= nLam; ++i) Out[i] = col[i] / norm;
}

void TFITS::GetIReal(int32_t y, TARe& Out) {
  TAIn col;
  if (!GetCol3(y, 1, col)) return;
  Out = AInToARe(col);
}

void TFITS::GetIV(int32_t y, TARe& IpV, TARe& ImV, TARe& I) {
  TAIn ci, cv;
  if (!GetCol3(y + 1, 1, ci) || !GetCol3(y + 1, 4, cv)) return;
  const size_t n = static_cast<size_t>(nLam) + 1;
  IpV.assign(n, 0.0);
  ImV.assign(n, 0.0);
  I.assign(n, 0.0);
  for (int32_t i = 1; i <= nLam; ++i) {
    // Converted to double before adding, so the sum cannot overflow the integer type.
    IpV[i] = double(ci[i]) + cv[i];
    ImV[i] = double(ci[i]) - cv[i];
    I[i] = ci[i];
  }
}

void TFITS::SetIVRow(int32_t y) {
  if (IVRow == y && static_cast<int32_t>(IVI.size()) == nLam + 1) return;
  IVRow = -1;
  IVpV.clear();
  IVmV.clear();
  IVI.clear();
  GetIV(y, IVpV, IVmV, IVI);
  if (static_cast<int32_t>(IVI.size()) == nLam + 1) IVRow = y;
}

// Minimum over the n slots from i, cut at the end of the array; 0 for an empty array. The start is
// clamped before the window is counted, and n below 2 gives the single value at i. In profiles i
// should count from 1, as slot 0 holds the filler 0.
double RowMin(const TARe& A, int32_t i, int32_t n) {
  const int32_t last = static_cast<int32_t>(A.size()) - 1;
  if (last < 0) return 0;
  i = std::clamp(i, 0, last);
  double m = A[static_cast<size_t>(i)];
  for (int32_t k = i + 1; k <= i + n - 1 && k <= last; ++k) m = std::min(m, A[static_cast<size_t>(k)]);
  return m;
}

// These three read the row last fetched by SetIVRow, so it must be called first; after a failed
// fetch they give 0.
double TFITS::MinIpV(int32_t i, int32_t n) const { return RowMin(IVpV, i, n); }
double TFITS::MinImV(int32_t i, int32_t n) const { return RowMin(IVmV, i, n); }
double TFITS::MinI(int32_t i, int32_t n) const { return RowMin(IVI, i, n); }

// ---------------------------------------------------------------- sums over pixels

namespace {

// Only ever lengthens the arrays, with zeros, so sums already collected survive and files of
// different nLam can be added into the same set.
void SizeSums(TStokesRe4& Sums, int32_t nLam) {
  for (int s = 1; s <= 4; ++s)
    if (static_cast<int32_t>(Sums[static_cast<size_t>(s)].size()) < nLam + 1)
      Sums[static_cast<size_t>(s)].resize(static_cast<size_t>(nLam) + 1, 0.0);
}

}  // namespace

// Adds the raw profiles of the flagged pixels onto Sums, which are not cleared. Flags counts from
// 0, so flag p belongs to slit pixel p + 1; a value of 0 or less leaves the pixel out, and flags
// beyond nY are ignored.
bool TFITS::GetProfSum(const TAIn& Flags, TStokesRe4& Sums) {
  if (!Ready(*this, "TFITS.GetProfSum")) return false;
  SizeSums(Sums, nLam);
  TAIn col;
  const int32_t n = std::min<int32_t>(nY, static_cast<int32_t>(Flags.size()));
  for (int32_t p = 0; p < n; ++p) {
    if (Flags[static_cast<size_t>(p)] <= 0) continue;
    for (int s = 1; s <= 4; ++s)
      if (GetCol3(p + 1, s, col))
        for (int32_t i = 1; i <= nLam; ++i) Sums[static_cast<size_t>(s)][i] += col[i];
  }
  // In a Light scan the data are released once summed, so a sum over the whole scan need not keep
  // each file's cube in memory.
  if (Owner && Owner->Light) FreeData();
  return true;
}

// The same sum with each profile first moved by its pixel's shift. Shifts counts from 0 like
// Flags, and a pixel past its end is taken unshifted.
bool TFITS::GetProfSum(const TAIn& Flags, const TARe& Shifts, TStokesRe4& Sums) {
  if (!Ready(*this, "TFITS.GetProfSum")) return false;
  SizeSums(Sums, nLam);
  TAIn col;
  TARe r;
  const int32_t n = std::min<int32_t>(nY, static_cast<int32_t>(Flags.size()));
  for (int32_t p = 0; p < n; ++p) {
    if (Flags[static_cast<size_t>(p)] <= 0) continue;
    const double sh = p < static_cast<int32_t>(Shifts.size()) ? Shifts[static_cast<size_t>(p)] : 0;
    for (int s = 1; s <= 4; ++s) {
      if (!GetCol3(p + 1, s, col)) continue;
      AInShiftToARe(col, sh, r);
      for (int32_t i = 1; i <= nLam && i < static_cast<int32_t>(r.size()); ++i)
        Sums[static_cast<size_t>(s)][i] += r[i];
    }
  }
  return true;
}

// Sums into a fresh set and adds it to Sums only on success, so a file that cannot be read leaves
// the caller's totals as they were.
bool TFITS::AccProfSum(const TAIn& Flags, TStokesRe4& Sums) {
  TStokesRe4 fresh;
  for (int s = 1; s <= 4; ++s) fresh[static_cast<size_t>(s)].assign(Sums[1].size(), 0.0);
  if (!GetProfSum(Flags, fresh)) return false;
  for (int s = 1; s <= 4; ++s) {
    TARe& a = Sums[static_cast<size_t>(s)];
    const TARe& b = fresh[static_cast<size_t>(s)];
    if (a.size() < b.size()) a.resize(b.size(), 0.0);
    for (size_t i = 0; i < b.size(); ++i) a[i] += b[i];
  }
  return true;
}

// Adds the continua of the flagged pixels to Total without clearing it, so calls for several files
// build one total. Flag p goes with ACnt[p + 1].
void TFITS::AddContSum(const TAIn& Flags, double& Total) {
  if (static_cast<int32_t>(ACnt.size()) != nY + 1) GetContAll();
  const int32_t n = std::min<int32_t>(nY, static_cast<int32_t>(Flags.size()));
  for (int32_t p = 0; p < n; ++p)
    if (Flags[static_cast<size_t>(p)] >= 1 && p + 1 < static_cast<int32_t>(ACnt.size()))
      Total += ACnt[static_cast<size_t>(p) + 1];
}

// ---------------------------------------------------------------- per-file summaries

namespace {

// Smallest and largest of Val (1..nY) with their pixels; on ties the first pixel is kept. Starting
// both from pixel 1 is what allows the else: a value cannot be below the minimum and above the
// maximum at once. With nY below 1 the default record is returned.
template <class ValFn>
TColumnExtremes Extremes(int32_t nY, ValFn Val) {
  TColumnExtremes e;
  if (nY < 1) return e;
  e.Min = e.Max = Val(1);
  e.YMin = e.YMax = 1;
  for (int32_t y = 2; y <= nY; ++y) {
    const double v = Val(y);
    if (v < e.Min) {
      e.Min = v;
      e.YMin = y;
    } else if (v > e.Max) {
      e.Max = v;
      e.YMax = y;
    }
  }
  return e;
}

// Slots outside the column count as 0, so short or empty measurement columns can be passed to the
// summaries.
double At(const TARe& A, int32_t y) {
  return y >= 0 && y < static_cast<int32_t>(A.size()) ? A[static_cast<size_t>(y)] : 0;
}

}  // namespace

// ContExtWhole records whether the continuum list was complete, since At would have put zeros in
// for missing pixels.
void TFITS::ContExtremes() {
  if (static_cast<int32_t>(ACnt.size()) != nY + 1) GetContAll();
  ContExt = Extremes(nY, [this](int32_t y) { return At(ACnt, y); });
  ContExtWhole = nY > 0 && static_cast<int32_t>(ACnt.size()) == nY + 1;
}

// Extremes of the sum of both columns at each pixel, not of each column apart.
void TFITS::WidthExtremes(const TARe& AW1, const TARe& AW2) {
  WidthExt = Extremes(nY, [&](int32_t y) { return At(AW1, y) + At(AW2, y); });
}

// Extremes of the mean of the pair: 1200 and 1400 count as 1300.
void TFITS::PairExtremes(const TARe& AHM1, const TARe& AHM2) {
  PairExt = Extremes(nY, [&](int32_t y) { return (At(AHM1, y) + At(AHM2, y)) / 2; });
}

// Extrapolates the mean continuum to an empty pixel set. For twelve rising limits, 0.005 to 0.060,
// the pixels with AQual below the limit give one point: their number and their mean continuum. A
// straight line goes through the points and b is kept. Three pixels below 0.005 with a mean of
// 20000 give the point (3, 20000).
void TFITS::ContIntercept(const TARe& AQual) {
  if (static_cast<int32_t>(ACnt.size()) != nY + 1) GetContAll();
  // Slot 0 is filler; the points start at 1, as in the other arrays here.
  TARe X(1, 0.0), Y(1, 0.0);
  for (int k = 1; k <= 12; ++k) {
    const double t = 0.005 * k;
    int32_t count = 0;
    double sum = 0;
    for (int32_t y = 1; y <= nY; ++y)
      if (At(AQual, y) < t) {
        ++count;
        sum += At(ACnt, y);
      }
    // A limit that no pixel meets gives no point, which also avoids a division by zero.
    if (count > 0) {
      X.push_back(count);
      Y.push_back(sum / count);
    }
  }
  double a = 0, b = 0;
  AReLinFit(X, Y, a, b);
  QualIntercept = b;
}

// ================================================================ scan

double TLFITS::Pix2V1(double x) const {
  const double l = Lam1 != 0 ? Lam1 : 6301.5008;
  return (Pix2Lam(x) - l) / l * kLightKms - VW1;
}

// As Pix2V1, with the second line's wavelength and its own zero point VW2.
double TLFITS::Pix2V2(double x) const {
  const double l = Lam2 != 0 ? Lam2 : 6302.4932;
  return (Pix2Lam(x) - l) / l * kLightKms - VW2;
}

namespace {

// The scan's checks: linked, headers read; the file of index F.
TFITS* ScanFile(TLFITS& S, const char* Name, int32_t F) {
  // The checks go from the scan to the file, so the message names the first stage that is missing;
  // a null result means the message has been given.
  if (!S.Bit(0)) {
    WARNAbs(std::string(Name) + " ERROR!\r\nLFITS Not Assigned Yet!!!");
    return nullptr;
  }
  if (!S.Bit(1)) {
    WARNAbs(std::string(Name) + " ERROR!\r\nHeaders Not Loaded Yet!!!");
    return nullptr;
  }
  TFITS* f = S.FITSByIndex(F);
  if (!f) WARNAbs(std::string(Name) + " ERROR!\r\nf=" + IntStr(F) + " Not in [0.." +
                  IntStr(S.Count() - 1) + "]");
  return f;
}

// The 3 x 3 sums of files F - 1 .. F + 1 at slit pixel y and the nine continua (and, per file,
// the continuum of pixel y). F must lie in 1..count - 2.
bool NineSum(TLFITS& S, const char* Name, int32_t F, int32_t y, const TSel& Sel,
             const std::string& SelText, TStokesRe4& Sum, double& ContSum, double CentreCont[3]) {
  // y counts from 1 here, as in GetFIT3. Sum must come in empty: arrays that already have the
  // right length are added to, not cleared.
  if (!ScanFile(S, Name, F)) return false;
  if (F < 1 || F > S.Count() - 2) {
    WARNAbs(std::string(Name) + " ERROR!\r\nf=" + IntStr(F) + " Not in [1.." +
            IntStr(S.Count() - 2) + "]: нужны соседние позиции щели"_cp);
    return false;
  }
  ContSum = 0;
  TStokes4 part;
  for (int k = 0; k < 3; ++k) {
    TFITS* f = S.FITSByIndex(F - 1 + k);
    if (!f || !f->GetFIT3(y, SelText, part)) return false;
    for (int s = 1; s <= 4; ++s) {
      if (!Sel.S[s]) continue;
      TARe& o = Sum[static_cast<size_t>(s)];
      if (static_cast<int32_t>(o.size()) != f->nLam + 1) o.assign(static_cast<size_t>(f->nLam) + 1, 0.0);
      for (int32_t i = 1; i <= f->nLam; ++i) o[i] += part[static_cast<size_t>(s)][i];
    }
    if (static_cast<int32_t>(f->ACnt.size()) != f->nY + 1) f->GetContAll();
    // Rows outside the slit count as 0 in the continuum sum, through At.
    for (int32_t yy = y - 1; yy <= y + 1; ++yy) ContSum += At(f->ACnt, yy);
    CentreCont[k] = At(f->ACnt, y);
  }
  return true;
}

int32_t ScanLam(TLFITS& S, int32_t F) {
  TFITS* f = S.FITSByIndex(F);
  return f ? f->nLam : 0;
}

}  // namespace

// y counts from 0 in this and the other single-file calls below, since it goes unchanged to the
// TFITS method; the 3 x 3 calls count it from 1.
std::unique_ptr<TStringList> TLFITS::GetFIT_SL(int32_t F, int32_t y, const std::string& Sel) {
  TFITS* f = ScanFile(*this, "TLFITS.GetFIT_SL", F);
  return f ? f->GetFIT_SL(y, Sel) : nullptr;
}

std::unique_ptr<TStringList> TLFITS::GetFITNorm_SL(int32_t F, int32_t y,
                                                   const std::string& Sel) {
  TFITS* f = ScanFile(*this, "TLFITS.GetFITNorm_SL", F);
  return f ? f->GetFITNorm_SL(y, Sel) : nullptr;
}

// Cont is set only on success.
bool TLFITS::GetFITArr(int32_t F, int32_t y, const std::string& Sel, char YMode, char XMode,
                       double Lam0, TARe& X, TARe& M, TARe& I, TARe& Q, TARe& U, TARe& V,
                       TARe& P, TARe& D, double& Cont) {
  TFITS* f = ScanFile(*this, "TLFITS.GetFITArr", F);
  if (!f || !f->GetFITARe2(y, Sel, YMode, XMode, Lam0, X, M, I, Q, U, V, P, D)) return false;
  Cont = f->GetContIY(y);
  return true;
}

bool TLFITS::GetFITNormArr(int32_t F, int32_t y, const std::string& Sel, double Lam0, TARe& X,
                           TARe& M, TARe& I, TARe& Q, TARe& U, TARe& V, TARe& P, TARe& D) {
  TFITS* f = ScanFile(*this, "TLFITS.GetFITNormArr", F);
  return f && f->GetFITNormArr(y, Sel, Lam0, X, M, I, Q, U, V, P, D);
}

// Mean raw profiles of the 3 x 3 pixels around file F and slit pixel y, counted from 1, with their
// mean continuum. Both divide by a fixed 9, so F needs a neighbour on each side.
bool TLFITS::GetFIT9Arr(int32_t F, int32_t y, const std::string& Sel, TARe& X, TARe& M, TARe& I,
                        TARe& Q, TARe& U, TARe& V, TARe& P, TARe& D, double& Cont) {
  const TSel sel = ParseSel(Sel);
  TStokesRe4 sum;
  double cs = 0, cc[3] = {0, 0, 0};
  if (!NineSum(*this, "TLFITS.GetFIT9Arr", F, y, sel, Sel, sum, cs, cc)) return false;
  const int32_t nLam = ScanLam(*this, F);
  Cont = cs / 9;
  for (int s = 1; s <= 4; ++s) {
    if (!sel.S[s]) continue;
    TARe& o = Pick(s, I, Q, U, V);
    o.assign(static_cast<size_t>(nLam) + 1, 0.0);
    for (int32_t i = 1; i <= nLam; ++i) o[i] = sum[static_cast<size_t>(s)][i] / 9;
  }
  if (sel.Any()) {
    X.assign(static_cast<size_t>(nLam) + 1, 0.0);
    for (int32_t i = 1; i <= nLam; ++i) X[i] = i;
  }
  if (sel.D) {
    M.assign(static_cast<size_t>(std::max(nLam, 1)), 0.0);
    for (int32_t i = 1; i <= nLam - 1; ++i) M[i] = i + 0.5;
  }
  FillPD(sel, nLam, I, Q, U, P, D, [](int32_t) { return 1.0; });
  return true;
}

// Divides the summed profile by the sum of the nine continua, so the factor 9 cancels: 162000 over
// 180000 gives 0.9.
bool TLFITS::GetFIT9NormArr(int32_t F, int32_t y, const std::string& Sel, double Lam0, TARe& X,
                            TARe& M, TARe& I, TARe& Q, TARe& U, TARe& V, TARe& P, TARe& D) {
  const TSel sel = ParseSel(Sel);
  TStokesRe4 sum;
  double cs = 0, cc[3] = {0, 0, 0};
  if (!NineSum(*this, "TLFITS.GetFIT9NormArr", F, y, sel, Sel, sum, cs, cc)) return false;
  // Not null: NineSum has already fetched this file.
  TFITS* f = FITSByIndex(F);
  const int32_t nLam = f->nLam;
  const double div = cs == 0 ? 1 : cs;
  for (int s = 1; s <= 4; ++s) {
    if (!sel.S[s]) continue;
    TARe& o = Pick(s, I, Q, U, V);
    o.assign(static_cast<size_t>(nLam) + 1, 0.0);
    for (int32_t i = 1; i <= nLam; ++i) o[i] = sum[static_cast<size_t>(s)][i] / div;
  }
  TARe lam;
  Lambdas(*f, lam);
  X.assign(static_cast<size_t>(nLam) + 1, 0.0);
  for (int32_t i = 1; i <= nLam; ++i) X[i] = lam[i] - Lam0;
  if (sel.D) {
    M.assign(static_cast<size_t>(std::max(nLam, 1)), 0.0);
    for (int32_t i = 1; i <= nLam - 1; ++i) M[i] = (X[i] + X[i + 1]) / 2;
  }
  FillPD(sel, nLam, I, Q, U, P, D, [&X](int32_t i) { return X[i + 1] - X[i]; });
  return true;
}

std::unique_ptr<TStringList> TLFITS::GetFIT9_SL(int32_t F, int32_t y, const std::string& Sel) {
  const TSel sel = ParseSel(Sel);
  TStokesRe4 sum;
  double cs = 0, cc[3] = {0, 0, 0};
  if (!NineSum(*this, "TLFITS.GetFIT9_SL", F, y, sel, Sel, sum, cs, cc)) return nullptr;
  const int32_t nLam = ScanLam(*this, F);
  auto sl = std::make_unique<TStringList>();
  sl->Add(TableHead(sel));
  for (int32_t i = 1; i <= nLam; ++i) {
    std::string line = IntStr(i) + " ";
    for (int s = 1; s <= 4; ++s)
      if (sel.S[s]) line += FDecSt0(1, sum[static_cast<size_t>(s)][i] / 9) + " ";
    sl->Add(line);
  }
  LineTabStrings(sl.get(), 1);
  return sl;
}

// The normalised mean as a table. Here the divisor comes from pixel y alone in each of the three
// files, counted three times for its three rows, times KCont: three continua of 20000 and KCont 1
// give 180000.
std::unique_ptr<TStringList> TLFITS::GetFIT9Norm_SL(int32_t F, int32_t y,
                                                    const std::string& Sel) {
  const TSel sel = ParseSel(Sel);
  TStokesRe4 sum;
  double cs = 0, cc[3] = {0, 0, 0};
  if (!NineSum(*this, "TLFITS.GetFIT9Norm_SL", F, y, sel, Sel, sum, cs, cc)) return nullptr;
  TFITS* f = FITSByIndex(F);
  const int32_t nLam = f->nLam;
  double div = 3 * (cc[0] + cc[1] + cc[2]) * KCont;
  if (div == 0) div = 1;
  TARe lam;
  Lambdas(*f, lam);
  auto sl = std::make_unique<TStringList>();
  sl->Add(TableHead(sel));
  for (int32_t i = 1; i <= nLam; ++i) {
    std::string line = ShortSt(9, lam[i]) + " ";
    for (int s = 1; s <= 4; ++s)
      if (sel.S[s]) line += ShortSt(6, sum[static_cast<size_t>(s)][i] / div) + " ";
    sl->Add(line);
  }
  LineTabStrings(sl.get(), 1);
  return sl;
}

// Adds the flagged pixels of the whole scan, Flags[f] belonging to file f. The total is collected
// in local and reaches Sums only after the last Step, so a job that is stopped leaves Sums
// unchanged.
bool TLFITS::SumProfiles(TJob& Job, const TAInIn& Flags, TStokesRe4& Sums) {
  if (!Bit(1)) {
    WARNAbs("TLFITS.SumProfiles ERROR!\r\nHeaders Not Loaded Yet!!!");
    return false;
  }
  TStokesRe4 local;
  const int32_t n = Count();
  for (int32_t f = 0; f < n; ++f) {
    if (!Job.Step(f, n, "LFITS.ProfSum " + IntStr(f + 1) + "/" + IntStr(n))) return false;
    // Files past the end of Flags have no selected pixels; the closing Step below still reports
    // the job as complete.
    if (f >= static_cast<int32_t>(Flags.size())) break;
    TFITS* file = FITSByIndex(f);
    // Files whose header was not read are passed over here, which keeps GetProfSum from warning
    // about each of them. A file whose data fail to load adds nothing and the sum goes on.
    if (!file || !file->Bit(1)) continue;
    file->GetProfSum(Flags[static_cast<size_t>(f)], local);
  }
  if (!Job.Step(n, n, "LFITS.ProfSum")) return false;
  for (int s = 1; s <= 4; ++s) {
    TARe& a = Sums[static_cast<size_t>(s)];
    const TARe& b = local[static_cast<size_t>(s)];
    if (a.size() < b.size()) a.resize(b.size(), 0.0);
    for (size_t i = 0; i < b.size(); ++i) a[i] += b[i];
  }
  return true;
}
