// The maps of the Gauss-model fits and of the polarisation sums: the Doppler-width maps by the
// wing-tilt and by the full wing fit (Calc_D, CalcD_Full), the 38 core-fit maps (CalcCoreMaps),
// the filtered maps of a band (CalcFilt) and the 46 polarisation-integral maps (CalcKVI,
// CalcKVISave). Each run is a job: progress per slit file, cancel between files releases the maps
// the run set up. The fits run the slit pixels in order through one line measurement object;
// their standing warnings are gathered by kind and handed over once after the run.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvProf.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "scans/cvCoreMaps.h"
#include "scans/cvCurI.h"
#include "scans/cvFIOut.h"
#include "scans/cvFITS.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanServices.h"
#include "scans/cvWarnGroups.h"

namespace {

// Takes up to seven characters from index 6 of the scan name. The size test matters because substr
// throws when its start lies past the end; a name of six characters or fewer gives an empty part.
std::string DateTimePart(const TLFITS& S) {
  return S.ScanName.size() > 6 ? S.ScanName.substr(6, 7) : std::string();
}

// Ix counts from zero but is shown from one, so the first of 120 files reads as number 1 of 120.
std::string Progress(const TLFITS& S, const std::string& Mid, int32_t Ix, int32_t N) {
  return DateTimePart(S) + Mid + ZeroPad(Ix + 1, 4) + "/" + IntStr(N);
}

// X runs along the rows and Y along the columns of aData, and a line holds one Y. A null map or a
// pixel outside the array is dropped silently, so the callers may pass slots that could not be set
// up.
void Put(TFIOut* M, int32_t X, int32_t Y, float V) {
  if (M && X >= 0 && Y >= 0 && X < static_cast<int32_t>(M->aData.Rows()) &&
      Y < static_cast<int32_t>(M->aData.Cols()))
    M->aData.Line(static_cast<size_t>(Y))[X] = V;
}

// An index outside the column reads as 0. A column the fit left empty or short therefore gives
// zeros in the map instead of a read past its end.
double At(const TARe& Col, int32_t I) {
  return I >= 0 && I < static_cast<int32_t>(Col.size()) ? Col[static_cast<size_t>(I)] : 0.0;
}

// Closes a map once its pixels are in: MinMaxMean has to follow the last Put, or the figures would
// miss later values. A null map or one without data is passed over unmarked.
void Finish(TFIOut* M) {
  if (!M || M->aData.empty()) return;
  M->kLoad |= 8;
  M->MinMaxMean();
}

// The map's data made NX by NY; the values where both sizes overlap stay.
void Fit(TFIOut& M, int32_t NX, int32_t NY) {
  // A negative size is made 0 before the cast, since as size_t it would turn into a huge
  // allocation.
  const size_t nx = static_cast<size_t>(std::max(NX, 0)), ny = static_cast<size_t>(std::max(NY, 0));
  if (M.aData.Rows() != nx || M.aData.Cols() != ny) {
    TAR4R4Flat d(nx, ny);
    const size_t cx = std::min(nx, M.aData.Rows()), cy = std::min(ny, M.aData.Cols());
    for (size_t y = 0; y < cy; ++y)
      for (size_t x = 0; x < cx; ++x) d.Line(y)[x] = M.aData.Line(y)[x];
    M.aData = std::move(d);
  }
  // The sizes are written even when the array already had the right shape, so nX and nY agree with
  // aData on return for sizes of zero or more.
  M.nX = NX;
  M.nY = NY;
}

// One map of the wing runs: its work slot, key and the AWing column it takes.
struct TWingMap {
  // Slot is the index in OuWork and Col the index in AWing. Both run 1..8 but in different orders:
  // slot 2 of the tilt maps takes column 3.
  int Slot;
  const char *Name, *Title;
  int Col;
};

const TWingMap kTiltMaps[] = {{1, "Dtilt1", "DLDbyTilt,B for 6301", 1},
                              {2, "Dtilt2", "DLDbyTilt,B for 6302", 3},
                              {3, "BWdl", "B by Width for 6301", 2},
                              {4, "BWd2", "B by Width for 6302", 4},
                              {5, "Dktilt1", "NormCoeff for DLDtilt, 6301", 5},
                              {6, "Dktilt2", "NormCoeff for DLDtilt, 6302", 7},
                              {7, "kat1", "CoreSlope by WingTilt 6301", 6},
                              {8, "kat2", "CoreSlope by WingTilt 6302", 8}};

const TWingMap kFullMaps[] = {{1, "DFull1", "DLD+DLH for 6301", 1},
                              {2, "DFull2", "DLD+DLH for 6302", 3},
                              {3, "kaF1", "CoreSlope for B=0, 6301", 2},
                              {4, "kaF2", "CoreSlope for B=0, 6302", 4},
                              {5, "DkFull1", "NormCoeff for DLDFull, 6301", 5},
                              {6, "DkFull2", "NormCoeff for DLDFull, 6302", 7},
                              {7, "d0Full1", "Max depth d0 for DLDFull, 6301", 6},
                              {8, "d0Full2", "Max depth d0 for DLDFull, 6302", 8}};

}  // namespace

// The upper bounds run before the lower ones for each value, and a value made 3.3e38 passes the
// lower test untouched. The sign is not kept: -1e39 becomes +3.3e38 and -1e-40 becomes +2.5e-38.
void BoundFullWing(std::array<double, 9>& W, int32_t Ix, int32_t Y) {
  auto upper = [&](int K, const char* Mark) {
    // Written as a negated comparison because a NaN fails every comparison: it lands here together
    // with infinities and values that are too large.
    if (!(std::fabs(W[K]) <= 3.3e38)) {
      WARNAbs("ix=" + IntStr(Ix) + " iY=" + IntStr(Y) + Mark + ShortSt(4, W[K]));
      W[K] = 3.3e38;
    }
  };
  auto lower = [&](int K, const char* Mark) {
    // An exact zero also counts as too small, so a pixel whose fit left 0 is stored as 2.5e-38 by
    // the full run.
    if (std::fabs(W[K]) < 2.5e-38) {
      if (Mark) WARNAbs("ix=" + IntStr(Ix) + " iY=" + IntStr(Y) + Mark + ShortSt(4, W[K]));
      W[K] = 2.5e-38;
    }
  };
  upper(6, " >>>> d01=");
  upper(8, " >>>> d02=");
  lower(6, " <<<< d01=");
  lower(8, " <<<< d02=");
  upper(1, " >>>> DF1=");
  upper(3, " >>>> DF2=");
  upper(5, " >>>> Dk1=");
  upper(7, " >>>> Dk2=");
  lower(1, " <<<< DF1=");
  lower(3, " <<<< DF2=");
  lower(5, nullptr);
  lower(7, nullptr);
}

// ---------------------------------------------------------------- Doppler widths of the wing fits

bool TLFITS::CalcWingMaps(TJob& Job, bool Full) {
  // Common body of both wing runs. Full selects the map table, the fit called on each file and
  // whether the values are bounded before they are stored; the loop, the cancel path and the
  // closing steps are the same.
  TTimedSection timed(Full ? "LFITS.CalcD_Full" : "LFITS.Calc_D");
  const TWingMap* defs = Full ? kFullMaps : kTiltMaps;
  // The results of an earlier run go first. Both runs share the slots OuWork[1..8], so starting
  // one also discards the maps of the other.
  for (int k = 1; k <= 8; ++k) ReleaseSlot(OuWork[k]);
  const int32_t n = Count(), ny = ScanNY();
  for (int k = 0; k < 8; ++k) {
    // A set-up that yields no map does not stop the run: Get then gives null, and Put and Finish
    // skip that map.
    FOInitOwn(OuWork[defs[k].Slot], defs[k].Name, defs[k].Title, "2022");
    if (TFIOut* m = OuWork[defs[k].Slot].Get()) m->AssignMem(n, ny);
  }
  const std::string mid = Full ? " LFITS.CalcD_Full|iX=" : " LFITS.Calc_D,H|iX=";
  TWarnGroups groups;
  int32_t noWing = 0;
  for (int32_t ix = 0; ix < n; ++ix) {
    // Step is asked before the file is loaded, so a cancel costs no further reading. The
    // half-filled maps are released, and the gathered warnings are not flushed on this path.
    if (!Job.Step(ix, n, Progress(*this, mid, ix, n))) {
      for (int k = 1; k <= 8; ++k) ReleaseSlot(OuWork[k]);
      return false;
    }
    TFITS& f = *Files[static_cast<size_t>(ix)];
    // A file that does not load is skipped without ending the run; nothing is written to its map
    // column ix.
    if (f.LoadData()) {
      if (Full)
        f.FitWingFull(&groups, &noWing);
      else
        f.FitWingTilt(&groups, &noWing);
      // The maps are put in order of their AWing column here, so that the pixel loop can use one
      // index c for both the value and its target.
      TFIOut* maps[9] = {};
      for (int k = 0; k < 8; ++k) maps[defs[k].Col] = OuWork[defs[k].Slot].Get();
      for (int32_t y = 0; y < ny; ++y) {
        std::array<double, 9> w{};
        // The fit columns count pixels from 1 and the maps from 0, hence y + 1: map row 0 takes
        // element 1.
        for (int c = 1; c <= 8; ++c) w[static_cast<size_t>(c)] = At(f.AWing[static_cast<size_t>(c)], y + 1);
        if (Full) {
          // The scope has to live through the BoundFullWing call, as it ties the warnings raised
          // there to this pixel in groups.
          TWarnGroups::TScope scope(&groups, ix, y);
          BoundFullWing(w, ix, y);
        }
        for (int c = 1; c <= 8; ++c) Put(maps[c], ix, y, static_cast<float>(w[static_cast<size_t>(c)]));
      }
    }
    // In Light mode the file's data is dropped as soon as its values are in the maps, so nothing
    // below may read f's columns.
    if (Light) f.FreeAll();
  }
  // The closing step reports n of n. Its answer is ignored: with the last file done, a cancel no
  // longer discards the maps. The max keeps the index from going negative when there are no files.
  Job.Step(n, n, Progress(*this, mid, std::max(n - 1, 0), n));
  for (int k = 1; k <= 8; ++k) Finish(OuWork[k].Get());
  groups.Flush();
  // Pixel lines without wing positions are only counted during the run and reported here in one
  // warning, after the grouped ones.
  if (noWing > 0)
    WARNAbs(std::string(Full ? "LFITS.CalcD_Full: " : "LFITS.Calc_D: ") + IntStr(noWing) +
            " линий пикселей без положений крыльев (LWb, LWr) не подогнаны: значения 0"_cp);
  return true;
}

bool TLFITS::Calc_D(TJob& Job) { return CalcWingMaps(Job, false); }

bool TLFITS::CalcD_Full(TJob& Job) { return CalcWingMaps(Job, true); }

// ---------------------------------------------------------------- core-fit maps

namespace {

struct TCoreDef {
  const char *Name, *Title;
};

// Entry 0 is a blank filler, so the table index equals the map number 1..38 used for OuCore and
// ACore.
const TCoreDef kCore[39] = {{"", ""},
                            {"Core1_A8", "Line Regr.A 8point 6301"},
                            {"Core1_A6", "Line Regr.A 6point 6301"},
                            {"Core1_A41", "Line Regr.A 4(1)point 6301"},
                            {"Core1_A42", "Line Regr.A 4(2)point 6301"},
                            {"Core1_B8", "Line Regr.B 8point 6301"},
                            {"Core1_B6", "Line Regr.B 6point 6301"},
                            {"Core1_B41", "Line Regr.B 4(1)point 6301"},
                            {"Core1_B42", "Line Regr.B 4(2)point 6301"},
                            {"Core2_A8", "Line Regr.A 8point 6302"},
                            {"Core2_A6", "Line Regr.A 6point 6302"},
                            {"Core2_A41", "Line Regr.A 4(1)point 6302"},
                            {"Core2_A42", "Line Regr.A 4(2)point 6302"},
                            {"Core2_B8", "Line Regr.B 8point 6302"},
                            {"Core2_B6", "Line Regr.B 6point 6302"},
                            {"Core2_B41", "Line Regr.B 4(1)point 6302"},
                            {"Core2_B42", "Line Regr.B 4(2)point 6302"},
                            {"Cor1_DLD8", "Core DLD 8point 6301"},
                            {"Cor1_DLD6", "Core DLD 6point 6301"},
                            {"Cor1_DLD41", "Core DLD 4(1)point 6301"},
                            {"Cor1_DLD42", "Core DLD 4(2)point 6301"},
                            {"Cor2_DLD8", "Core DLD 8point 6302"},
                            {"Cor2_DLD6", "Core DLD 6point 6302"},
                            {"Cor2_DLD41", "Core DLD 4(1)point 6302"},
                            {"Cor2_DLD42", "Core DLD 4(2)point 6302"},
                            {"Core1_d0", "Core d0 6301"},
                            {"Core2_d0", "Core d0 6302"},
                            {"Cor1_DLDk", "Core DLDk 6301"},
                            {"Cor2_DLDk", "Core DLDk 6302"},
                            {"Cor1_DLD", "Core DLD 6301"},
                            {"Cor2_DLD", "Core DLD 6302"},
                            {"Cor16_L0", "Core Lam0 6point 6301"},
                            {"Cor14_L0", "Core Lam0 4point 6301"},
                            {"Cor26_L0", "Core Lam0 6point 6302"},
                            {"Cor24_L0", "Core Lam0 4point 6302"},
                            {"Core1_L0p", "CorePeak Lam0 6301"},
                            {"Core2_L0p", "CorePeak Lam0 6302"},
                            {"Core1_L0", "Core Lam0 6301"},
                            {"Core2_L0", "Core Lam0 6302"}};

}  // namespace

// A number outside 1..38 gives an empty name instead of a read past the table.
const char* CoreMapName(int32_t J) { return J >= 1 && J <= 38 ? kCore[J].Name : ""; }

bool TLFITS::cvGaussCore_Init() {
  // Slot 18 stands for the whole set: if it is filled, the maps are taken as set up, and a second
  // call only warns and succeeds. A repeated core run thus goes on with the maps it already has.
  if (OuCore[18]) {
    WARNAbs("TLFITS.cvGaussCore_Init WARNING: Повторный вызов!"_cp);
    return true;
  }
  // The product is formed in 64 bits so that it cannot overflow; it is zero when either size is
  // missing.
  if (static_cast<int64_t>(nX) * ScanNY() == 0) {
    WARNAbs("TLFITS.cvGaussCore_Init ERR - до вызова процедуры надо завести значения nX и nY!"_cp);
    return false;
  }
  TLFIOut& reg = LFIOReg();
  const char src = reg.CurSrcChar();
  // Sets the order of registration, which differs from the numbering: the A maps of both lines
  // (1..4, 9..12), then the B maps (5..8, 13..16), then 17..38. The slot index stays the map
  // number throughout.
  std::vector<int> order;
  for (int j = 1; j <= 4; ++j) order.push_back(j);
  for (int j = 9; j <= 12; ++j) order.push_back(j);
  for (int j = 5; j <= 8; ++j) order.push_back(j);
  for (int j = 13; j <= 38; ++j) order.push_back(j);
  for (int j : order)
    OuCore[j].Set(reg.AddFIOut(ScanName, kCore[j].Name, kCore[j].Title, "2022", 1, nX, ScanNY(),
                               this));
  for (int j = 1; j <= 38; ++j)
    if (TFIOut* m = OuCore[j].Get()) m->DaNum = src;
  return true;
}

// Fit keeps the overlapping values of maps that already exist, so after a repeated set-up old
// values stand until the file loop overwrites them.
void TLFITS::AllocCoreMaps() {
  for (int j = 1; j <= 38; ++j)
    if (TFIOut* m = OuCore[j].Get()) Fit(*m, nX, ScanNY());
}

// The input maps and the line windows are checked before any core map is set up, so a run refused
// by those checks leaves the existing core maps as they were.
bool TLFITS::CalcCoreMaps(TJob& Job, const TFIOut* /*H: not used by the fit*/,
                          TStringList* Memo) {
  TTimedSection timed("LFITS.CalcCoreMaps");
  auto missing = [](const std::string& Name) {
    WARNAbs("CalcCore ERR Данные карты "_cp + Name + " не найдены в файле!"_cp);
    return false;
  };
  TFIOut* cont = OuCont.Get();
  if (!cont) return missing(OuCont.Named() ? OuCont.Name() : std::string("CONT"));
  if (!cont->EnsureLoaded()) return missing(cont->Name);
  // These two maps are optional: an empty slot is accepted, but a map that is present and cannot
  // be loaded ends the run.
  for (TMapSlot* s : {&OuGc1, &OuGc2})
    if (TFIOut* m = s->Get(); m && !m->EnsureLoaded()) return missing(m->Name);
  // The fit state starts from the set-up on every run (repeated runs give the same maps).
  TCurI& C = ScanCurI();
  // Clearing must come before SetupCurI, because Tgs also holds settings such as kSig, fPi and kH;
  // clearing afterwards would wipe what the set-up put there.
  C.gs = C.gs1 = C.gs2 = Tgs{};
  Scans().SetupCurI(C);
  // Each product is zero if either bound of that line's window is unset, so one test per line
  // covers both ends.
  if (C.iB1 * C.iR1 == 0 || C.iB2 * C.iR2 == 0) {
    WARNAbs("LFITS.CalcCoreMaps: не заданы окна линий CurI (6301: iB1="_cp + IntStr(C.iB1) +
            " iR1=" + IntStr(C.iR1) + "; 6302: iB2=" + IntStr(C.iB2) + " iR2=" + IntStr(C.iR2) +
            "); расчёт не начат"_cp);
    return false;
  }
  if (!cvGaussCore_Init()) return false;
  AllocCoreMaps();
  const int32_t n = Count(), ny = ScanNY();
  TWarnGroups groups;
  // The fit's notes collect in a local list and are appended to the caller's list, or to
  // MemoGSparam when none is given, only after the last file. A cancelled run adds no notes.
  TStringList memo;
  int32_t noCentre = 0;
  for (int32_t ix = 0; ix < n; ++ix) {
    if (!Job.Step(ix, n, Progress(*this, " LFITS.CalcCore|iX=", ix, n))) {
      for (int j = 1; j <= 38; ++j) ReleaseSlot(OuCore[j]);
      return false;
    }
    TFITS& f = *Files[static_cast<size_t>(ix)];
    if (f.LoadData()) {
      // The continuum must be in place before the fit: it is taken from the map, and computed from
      // the file only when the map gives none.
      if (!f.ContFromMap()) f.GetContAll();
      f.LoadGRCColumns();
      // The same C passes through all files, so fit state can carry over from one pixel or file to
      // the next. Changing the file order, or running files in parallel, could change the result.
      f.CalcCore(&C, &memo, &groups, &noCentre);
      for (int j = 1; j <= 38; ++j) {
        TFIOut* m = OuCore[j].Get();
        const TARe& col = f.ACore[static_cast<size_t>(j)];
        for (int32_t y = 0; y < ny; ++y) Put(m, ix, y, static_cast<float>(At(col, y + 1)));
      }
    }
    if (Light) f.FreeAll();
  }
  Job.Step(n, n, Progress(*this, " LFITS.CalcCore|iX=", std::max(n - 1, 0), n));
  for (int j = 1; j <= 38; ++j) Finish(OuCore[j].Get());
  groups.Flush();
  if (noCentre > 0)
    WARNAbs("LFITS.CalcCoreMaps: " + IntStr(noCentre) +
            " линий пикселей без положения центра не подогнаны: значения 0"_cp);
  (Memo ? *Memo : Scans().CurISet.MemoGSparam).AddStrings(memo);
  return true;
}

// ---------------------------------------------------------------- filtered maps

namespace {

struct TFiltKey {
  std::string S, A, F1, F2;
  int32_t M = 1;
};

// Gathers what identifies a filter run. The band limits stay as text because they go into the map
// names as typed; CalcFilt turns them into numbers separately.
TFiltKey FiltKey() {
  const TScanCalcFields& c = Scans().CurISet.Calc;
  TFiltKey k;
  k.S = c.FiltStokes;
  k.A = c.FiltAbs ? "a" : "";
  k.F1 = c.Filt1;
  k.F2 = c.Filt2;
  k.M = ValIntOr0(TrimBlanks(c.Filt1)) < 61 ? 1 : 2;
  return k;
}

}  // namespace

// Sets up the pair for one line: index 1 per continuum, index 2 per WV. With Stokes V, the
// absolute option and limits 50 and 55, the first is named fltVa1C_50_55. If the first set-up
// fails, the second is not tried.
bool TLFITS::InitFiltMaps() {
  const TFiltKey k = FiltKey();
  const std::string m = IntStr(k.M), band = "[" + k.F1 + "," + k.F2 + "]";
  return FOInitOwn(OuAny.At(1, k.M), "flt" + k.S + k.A + m + "C_" + k.F1 + "_" + k.F2,
                   "Filt(" + k.S + ") " + band + " per Cont for 630" + m, "2022") &&
         FOInitOwn(OuAny.At(2, k.M), "flt" + k.S + k.A + m + "V_" + k.F1 + "_" + k.F2,
                   "Filt(" + k.S + ") " + band + " per WV for 630" + m, "2022");
}

bool TLFITS::CalcFilt(TJob& Job, int32_t& M) {
  TTimedSection timed("LFITS.CalcFilt");
  const TFiltKey k = FiltKey();
  // The line number goes back to the caller before any step that can fail, so M is valid whatever
  // the result.
  M = k.M;
  const int32_t f1 = ValIntOr0(TrimBlanks(k.F1)), f2 = ValIntOr0(TrimBlanks(k.F2));
  const bool absolute = !k.A.empty();
  ReleaseSlot(OuAny.At(1, M));
  ReleaseSlot(OuAny.At(2, M));
  InitFiltMaps();
  WARNAbs("nX,nY=" + IntStr(nX) + "," + IntStr(ScanNY()));
  const int32_t n = Count(), ny = ScanNY();
  for (int kk = 1; kk <= 2; ++kk)
    if (TFIOut* m = OuAny.At(kk, M).Get()) {
      // The data is emptied first so that Fit finds no overlap to carry over, unlike the core
      // maps, where old values survive a resize.
      m->aData = TAR4R4Flat();
      Fit(*m, nX, ny);
    }
  auto releaseAll = [&] {
    ReleaseSlot(OuAny.At(1, M));
    ReleaseSlot(OuAny.At(2, M));
  };
  for (int32_t ix = 0; ix < n; ++ix) {
    if (!Job.Step(ix, n, Progress(*this, " LFITS.CalcFilt|iX=", ix, n))) {
      releaseAll();
      return false;
    }
    TFITS& f = *Files[static_cast<size_t>(ix)];
    if (f.LoadData()) {
      const std::string who = "LFITS.CalcFilt-Err (iX=" + IntStr(ix) + ")";
      if (!f.ContFromMap()) {
        WARNAbs(who + " не найден CONT"_cp);
        return false;
      }
      if (!f.MapRow("WV2", f.AW2)) {
        WARNAbs(who + " не найдены поляризации 2"_cp);
        return false;
      }
      if (!f.MapRow("WV1", f.AW1)) {
        WARNAbs(who + " не найдены поляризации 1"_cp);
        return false;
      }
      f.CalcFiltSums(f1, f2, k.S, absolute);
      for (int kk = 1; kk <= 2; ++kk) {
        TFIOut* m = OuAny.At(kk, M).Get();
        if (!m) {
          WARNAbs("OuAny[" + IntStr(kk) + "," + IntStr(M) + "] Not Assigned!");
          continue;
        }
        const TARe& col = f.ArN2[static_cast<size_t>(kk)][static_cast<size_t>(M)];
        // The value goes through ToSingleSafe because a plain cast of a double beyond the float
        // range is undefined in C++.
        for (int32_t y = 0; y < ny; ++y) Put(m, ix, y, ToSingleSafe(At(col, y + 1)));
      }
    }
    if (Light) f.FreeAll();
  }
  Job.Step(n, n, Progress(*this, " LFITS.CalcFilt|iX=", std::max(n - 1, 0), n));
  // marked and measured like the maps of every run
  Finish(OuAny.At(1, M).Get());
  Finish(OuAny.At(2, M).Get());
  return true;
}

// ---------------------------------------------------------------- polarisation-integral maps

namespace {

// Entry 0 is a filler, so the index is the map kind 1..23. The titles end in an open bracket that
// InitKVIRange completes with the level text and a closing one.
const char* const kKVIBase[24][2] = {
    {"", ""},
    {"wVp", "Signed p-Polarization V for 630 (I<"},
    {"wVn", "Signed n-Polarization V for 630 (I<"},
    {"wQp", "Signed p-Polarization Q for 630 (I<"},
    {"wQn", "Signed n-Polarization Q for 630 (I<"},
    {"wUp", "Signed p-Polarization U for 630 (I<"},
    {"wUn", "Signed n-Polarization U for 630 (I<"},
    {"wW", "Measure of EqWidth I for 630 (I<"},
    {"LVMp", "iLam of p-lobe of V for 630 (I<"},
    {"LVMn", "iLam of n-lobe of V for 630 (I<"},
    {"LVMa", "iLam of abs(V) for 630 (I<"},
    {"LVMb", "iLam of blue-lobe of V for 630 (I<"},
    {"LVMr", "iLam of red-lobe of V for 630 (I<"},
    {"W2QU", "EqWidth sqrt(Q*Q+U*U) for 630 (I<"},
    {"W2QUV", "EqWidth sqrt(Q*Q+U*U+V*V) for 630 (I<"},
    {"LIVp", "iLam of I+V for 630 (I<"},
    {"LIVm", "iLam of I-V for 630 (I<"},
    {"LQUa", "iLam of sqrt(Q*Q+U*U) for 630 (I<"},
    {"LQUc", "iLam of central lobe sqrt(Q*Q+U*U) for 630 (I<"},
    {"LQUb", "iLam of blue lobe sqrt(Q*Q+U*U) for 630 (I<"},
    {"LQUr", "iLam of red lobe sqrt(Q*Q+U*U) for 630 (I<"},
    {"WQUc", "EqW sqrt(Q*Q+U*U) central lobe for 630 (I<"},
    {"WQUb", "EqW sqrt(Q*Q+U*U) blue lobe for 630 (I<"},
    {"WQUr", "EqW sqrt(Q*Q+U*U) red lobe for 630 (I<"}};

// The level text becomes part of each name and title, so maps made at different levels can be told
// apart. K1 is passed on because names[0] belongs to kind K1, not to kind 1.
bool InitKVIRange(TLFITS& S, int K1, int K2) {
  const std::string r = RC90Str(Scans().CurISet.Calc);
  std::vector<std::string> names, titles;
  for (int k = K1; k <= K2; ++k) {
    names.push_back(kKVIBase[k][0] + r);
    titles.push_back(kKVIBase[k][1] + r + ")");
  }
  return S.InitLineMapPairs(S.OuAny, names, titles, K1, r);
}

}  // namespace

// Kinds 1..12 here and 13..23 in InitKVIMapsQU together fill the whole table; CalcKVI needs both.
bool TLFITS::InitKVIMapsV() { return InitKVIRange(*this, 1, 12); }

bool TLFITS::InitKVIMapsQU() { return InitKVIRange(*this, 13, 23); }

bool TLFITS::CalcKVI(TJob& Job, bool Step) {
  TTimedSection timed("LFITS.CalcKVI");
  const double level = RC90Level(Scans().CurISet.Calc);
  for (int k = 1; k <= 23; ++k)
    for (int l = 1; l <= 2; ++l) ReleaseSlot(OuAny.At(k, l));
  auto releaseAll = [&] {
    for (int k = 1; k <= 23; ++k)
      for (int l = 1; l <= 2; ++l) ReleaseSlot(OuAny.At(k, l));
  };
  // a map that cannot be set up (its set-up said why) ends the run before any file
  if (!InitKVIMapsV() || !InitKVIMapsQU()) {
    releaseAll();
    return false;
  }
  const int32_t n = Count(), ny = ScanNY();
  // Indexed from 1 like OuAny, with the pointers fetched once before the file loop. An entry may
  // stay null and is then skipped both when storing and in Finish.
  TFIOut* maps[24][3] = {};
  for (int k = 1; k <= 23; ++k)
    for (int l = 1; l <= 2; ++l)
      if ((maps[k][l] = OuAny.At(k, l).Get())) maps[k][l]->AssignMem(n, ny);
  for (int32_t ix = 0; ix < n; ++ix) {
    if (!Job.Step(ix, n, Progress(*this, " LFITS.CalcKVI|iX=", ix, n))) {
      releaseAll();
      return false;
    }
    TFITS& f = *Files[static_cast<size_t>(ix)];
    if (f.LoadData()) {
      if (!f.ContFromMap()) f.GetContAll();
      // The line-centre columns are loaded if possible and computed otherwise. This comes after
      // the continuum and before the sums.
      if (!f.LoadLCColumns()) f.CalcLCHalf();
      f.CalcSumsFine(Step ? 1 : 0, level);
      for (int k = 1; k <= 23; ++k)
        for (int l = 1; l <= 2; ++l) {
          TFIOut* m = maps[k][l];
          if (!m) continue;
          const TARe& col = f.ArN2[static_cast<size_t>(k)][static_cast<size_t>(l)];
          for (int32_t y = 0; y < ny; ++y) Put(m, ix, y, ToSingleSafe(At(col, y + 1)));
        }
    }
    if (Light) f.FreeAll();
  }
  Job.Step(n, n, Progress(*this, " LFITS.CalcKVI|iX=", std::max(n - 1, 0), n));
  for (int k = 1; k <= 23; ++k)
    for (int l = 1; l <= 2; ++l) Finish(maps[k][l]);
  return true;
}

// Runs the integrals and then saves the maps. The step option is on only when the field, trimmed
// of blanks, is exactly "1"; any other text means off.
bool TLFITS::CalcKVISave(TJob& Job) {
  const bool step = TrimBlanks(Scans().CurISet.Calc.KVIStep) == "1";
  if (!CalcKVI(Job, step)) return false;
  std::vector<TFIOut*> maps;
  for (int k = 1; k <= 23; ++k)
    for (int l = 1; l <= 2; ++l)
      if (TFIOut* m = OuAny.At(k, l).Get()) maps.push_back(m);
  if (maps.empty()) {
    WARNAbs("LFITS.CalcKVISave ERR: карты KVI не рассчитаны - сохранять нечего!"_cp);
    return false;
  }
  // a missing own output file is begun in a copy: its header and the maps reach the file
  // together
  std::error_code ec;
  // Stays empty when the output file already exists; the last line then has nothing to commit.
  std::unique_ptr<TMapSaveSession> fresh;
  // The error_code form does not throw: a path that cannot be examined counts as a missing file
  // and leads to StartMapFile.
  if (!std::filesystem::is_regular_file(OutFolder + "/" + sFN, ec) &&
      !StartMapFile(*this, ScanMapStats(*this), fresh))
    return false;
  // Success needs every map saved. Commit stands last in the chain, so a save that falls short
  // never commits the newly begun file.
  return SaveMaps(Job, maps) == static_cast<int32_t>(maps.size()) && (!fresh || fresh->Commit());
}
