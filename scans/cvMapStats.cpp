/*
 * Turns filter rows and registered maps into pixel masks, and from those builds value lists,
 * graphs, histograms and averaged profiles. UpDateCurFilt serves the controls: it reads the
 * registry directly and leaves the current mask in the shared Scans().Filt state. The batch work
 * goes through a TMapWalk instead: PrepMapWalk must succeed first, and the walk functions then
 * step a level index from all zeros through the filter combinations, building a fresh mask for
 * each. Value and axis arrays are one-based, with element 0 as a placeholder, while map pixels and
 * mask cells count from 0, so column x pairs with axis element x + 1.
 */
#include "scans/cvMapStats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/cvIntOf.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStat.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTab.h"
#include "scans/cvFIOut.h"
#include "scans/cvFITS.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanServices.h"

namespace {

const std::string kNl = "\r\n";

// Shortens a session text for messages and titles; a text under 13 characters comes back whole.
std::string Ses13(const std::string& S) { return S.substr(0, 13); }

// The pointer belongs to the registry, so callers here use it at once or copy the map. Null covers
// both a missing registry and a map that was not found.
TFIOut* SessionMap(const std::string& Session, const std::string& Name) {
  TLFIOut* r = LFIOOrNull();
  return r ? r->FindByDTName(Session, Name) : nullptr;
}

// nearbyint follows the current rounding mode; in the default one ties go to the even neighbour,
// so 2.5 gives 2 and 3.5 gives 4.
int32_t Round(double V) { return IntClamp<int32_t>(std::nearbyint(V)); }

}  // namespace

// ---------------------------------------------------------------- the filter controls

int32_t FiltLevelCount(const std::string& Levels, const std::string& MapName,
                       const std::string& Session) {
  const std::string levels = TrimSp(TabsToBlanks(Levels)), name = TrimSp(MapName);
  // A blank row is a normal state and gives 0 silently; a row naming a map the session lacks also
  // gives 0, but with a warning. UpDateCurFilt reads 0 as a row that takes no part.
  if (levels.empty() || name.empty()) return 0;
  if (!SessionMap(Session, name)) {
    WARNAbs("Карта "_cp + name + " не загружена!"_cp);
    return 0;
  }
  return CountFiltLevels(levels);
}

// Rows without a map name or with fewer than two words of text are dropped, so a filter's position
// in L is not its row number.
void FiltListFromControls(const TFiltControls& C, TFiltList& L) {
  L.clear();
  for (const TFiltRow& r : C.Rows) {
    const std::string name = TrimSp(r.Map), text = TabsToBlanks(r.Text);
    if (name.empty() || WordCount(text) < 2) continue;
    MakeListFilt(L, name, text, r.Abs, r.Hist);
  }
}

// An upper limit of zero or below counts back from the last pixel: with NX = 100, 0 gives 99, -5
// gives 94, and 150 is cut to 99. The lower limits are unnamed here and come back unchanged, so
// loops over the area must raise a negative start to 0 themselves. A strongly negative upper limit
// stays negative, and such loops then run zero times.
void ClipArea(int32_t NX, int32_t NY, int32_t&, int32_t& X2, int32_t&, int32_t& Y2) {
  if (X2 >= NX) X2 = NX - 1;
  if (Y2 >= NY) Y2 = NY - 1;
  if (X2 <= 0) X2 = NX - 1 + X2;
  if (Y2 <= 0) Y2 = NY - 1 + Y2;
}

// Returns what the controls show and updates the shared filter state as it goes. State ends as -1
// when no row has levels, 0 when there are levels but the mask was not built, and 1 when it was.
TCurFiltView UpDateCurFilt(const TFiltControls& C, const std::string& Session, int32_t Cur) {
  TCurFiltView v;
  TFiltState& st = Scans().Filt;
  int32_t counts[3];
  for (int k = 0; k < 3; ++k) counts[k] = FiltLevelCount(C.Rows[k].Text, C.Rows[k].Map, Session);
  if (counts[0] + counts[1] + counts[2] == 0) {
    st.StepCount = 0;
    st.Step = 0;
    st.State = -1;
    return v;
  }
  // Set before the steps that may return early, so Mask and MaskN belong to the current step only
  // once State has become 1.
  st.State = 0;
  // Rows without levels count as a factor of 1, so counts of 3, 0 and 4 give 12 combinations. The
  // product is 64-bit so that the cap below is compared with the full number rather than a wrapped
  // one.
  int64_t n = counts[0] < 2 ? 1 : counts[0];
  if (counts[1] > 1) n *= counts[1];
  if (counts[2] > 1) n *= counts[2];
  if (n > kMaxFiltCombs) {
    WARNAbs("Число вариантов фильтра "_cp + I64Str(n) + " больше "_cp + IntStr(kMaxFiltCombs) +
            ": перебираются только первые "_cp + IntStr(kMaxFiltCombs) + "!");
    n = kMaxFiltCombs;
    v.Capped = true;
  }
  v.Shown = true;
  v.Count = static_cast<int32_t>(n);
  // Steps run from 1 to Count and anything outside falls back to 1: with 12 combinations, a
  // request for 13 or for 0 shows the first.
  v.Cur = Cur > v.Count || Cur <= 0 ? 1 : Cur;
  st.StepCount = v.Count;
  st.Step = v.Cur;
  int32_t lv[3];
  LevelIndexAtStep(v.Cur, counts[0], counts[1], counts[2], lv[0], lv[1], lv[2]);
  for (int k = 0; k < 3; ++k) {
    // Unused rows get no memo line, so the position of a line in Memo need not match its row.
    if (counts[k] <= 0) continue;
    const std::string levels = TrimSp(TabsToBlanks(C.Rows[k].Text));
    const std::string level = FiltSpecWord(levels, lv[k]);
    v.Memo.push_back(TrimSp(C.Rows[k].Map) + " " + level);
  }
  // the mask of the current combination
  TFiltList L;
  FiltListFromControls(C, L);
  // Levels may have been counted although no row gave a usable filter; the view then still shows
  // the step counter, but without a mask.
  if (L.empty()) return v;
  TFiltMaps maps;
  for (const auto& f : L) {
    TFIOut* m = SessionMap(Session, f->Na);
    // One map that cannot be loaded ends the whole build, because the mask needs a map for each
    // filter in L, in the same order.
    if (!m || !m->EnsureLoaded()) {
      WARNAbs("GetFiltFOs-Err: Для сессии <"_cp + Ses13(Session) +
              "> не удалось загрузить карту <"_cp + f->Na + ">!");
      return v;
    }
    maps.push_back(m);
  }
  TAIn limits;
  for (const auto& f : L) limits.push_back(f->Count());
  TAIn idx;
  ResetLevelIndex(v.Cur, limits, idx);
  int32_t x1 = C.X1, x2 = C.X2, y1 = C.Y1, y2 = C.Y2;
  // The first filter's map sets the pixel area for the whole combination.
  ClipArea(maps[0]->nX, maps[0]->nY, x1, x2, y1, y2);
  int32_t cnt = 0;
  MapFiltMask(C.Filt, maps[0]->nX, maps[0]->nY, x1, x2, y1, y2, maps, L, idx, st.Mask, cnt);
  st.MaskN = cnt;
  st.State = 1;
  v.MaskBuilt = true;
  v.MaskN = cnt;
  return v;
}

// ---------------------------------------------------------------- walks

TMapWalk::TMapWalk() = default;
// Defaulted here, where cvFIOut.h is included, because destroying the owned maps needs the
// complete TFIOut type.
TMapWalk::~TMapWalk() = default;
// Moving a walk keeps the raw pointers in FiltMaps valid: the maps are heap objects held by
// unique_ptr, and only their ownership moves.
TMapWalk::TMapWalk(TMapWalk&&) noexcept = default;
TMapWalk& TMapWalk::operator=(TMapWalk&&) noexcept = default;

// Gives 0 without filters, so the walk loops do nothing. A limit below 1 counts as 1: limits 2, 0
// and 5 give 10. The result is capped at kMaxFiltCombs, the same cap UpDateCurFilt uses.
int32_t TMapWalk::Combinations() const {
  if (Filters.empty()) return 0;
  int64_t n = 1;
  for (int32_t l : Limits) n *= std::max(l, 1);
  return static_cast<int32_t>(std::min<int64_t>(n, kMaxFiltCombs));
}

// Searches the walk's own copies by exact name, not the registry. The walk keeps ownership, so the
// pointer must not outlive it.
const TFIOut* TMapWalk::Map(const std::string& Name) const {
  for (const auto& m : Maps)
    if (m->Name == Name) return m.get();
  return nullptr;
}

// Clones the map and then carries over its values and the fields listed here. The source must
// already be loaded, and both buffers must hold nX * nY contiguous floats, since the values are
// copied as one block.
std::unique_ptr<TFIOut> CopyMapData(const TFIOut& M) {
  auto c = M.Clone();
  if (!c) return nullptr;
  c->kSoft = M.kSoft;
  c->sVar = M.sVar;
  c->Com = M.Com;
  std::memcpy(c->aData.Data(), M.aData.Data(),
              static_cast<size_t>(M.nX) * static_cast<size_t>(M.nY) * sizeof(float));
  c->kLoad = M.kLoad;
  c->vMin = M.vMin;
  c->vMax = M.vMax;
  c->vMean = M.vMean;
  return c;
}

// Builds the name list in the order X, Y, then the words of C. A missing X is reported, while a
// missing Y or extra name is left out silently. Later names then move up, and the graph code takes
// the first two entries as X and Y. Repeated names are kept.
std::vector<std::string> OperandMapList(const std::string& X, const std::string& Y,
                                        const std::string& C, const std::string& Session) {
  std::vector<std::string> r;
  const std::string x = TrimSp(X), y = TrimSp(Y);
  if (SessionMap(Session, x))
    r.push_back(x);
  else
    WARNAbs("X-Карта <"_cp + x + "> не найдена для сессии "_cp + Session);
  if (SessionMap(Session, y)) r.push_back(y);
  const int32_t n = WordCount(C);
  for (int32_t i = 1; i <= n; ++i) {
    const std::string w = WordN(C, i);
    if (SessionMap(Session, w)) r.push_back(w);
  }
  return r;
}

bool PrepMapWalk(const TFiltControls& C, const std::string& Session,
                 const std::vector<std::string>& Names, const TLFITS* Scan, TMapWalk& W) {
  // Starts from an empty walk so nothing of an earlier one survives. When the function returns
  // false, W may be partly filled and must not be walked.
  W = TMapWalk();
  W.Session = Session;
  W.X1 = C.X1;
  W.X2 = C.X2;
  W.Y1 = C.Y1;
  W.Y2 = C.Y2;
  W.PerSession = C.PerSession;
  W.KeepText = C.Filt;
  W.Names = Names;
  FiltListFromControls(C, W.Filters);
  if (W.Filters.empty()) {
    WARNAbs("Ни один фильтр не задан!"_cp);
    return false;
  }
  // Returns the walk's copy of a map, making it on first use, so a map that is both filter and
  // operand is copied once. The returned pointers stay valid while W.Maps grows, because the
  // vector moves the unique_ptrs and not the maps.
  auto take = [&](const std::string& Name, bool Filter) -> TFIOut* {
    for (const auto& m : W.Maps)
      if (m->Name == Name) return m.get();
    TFIOut* m = SessionMap(Session, Name);
    const std::string pre = Filter ? "GetFiltFOs-Err: " : "";
    if (!m) {
      WARNAbs(pre + "Для сессии <"_cp + Ses13(Session) + "> в LFIO не найдена карта <"_cp + Name +
              ">!");
      return nullptr;
    }
    std::unique_ptr<TFIOut> c;
    if (m->EnsureLoaded()) c = CopyMapData(*m);
    if (!c) {
      WARNAbs(pre + "Для сессии <"_cp + Ses13(Session) + "> не удалось загрузить карту <"_cp +
              Name + ">!");
      return nullptr;
    }
    // The copy takes the requested name because later lookups, here and in TMapWalk::Map, compare
    // with exactly that text.
    c->Name = Name;
    W.Maps.push_back(std::move(c));
    return W.Maps.back().get();
  };
  // Filters, FiltMaps and Limits stay parallel: entry k of each belongs to the same filter, and so
  // does entry k of a level index.
  for (const auto& f : W.Filters) {
    TFIOut* m = take(f->Na, true);
    if (!m) return false;
    W.FiltMaps.push_back(m);
    W.Limits.push_back(f->Count());
  }
  for (const std::string& n : Names)
    if (!take(n, false)) return false;
  // Copying the axis numbers lets coordinates be computed later without the scan. Without a scan,
  // Have is not set and the coordinate arrays are not filled.
  if (Scan) {
    W.Axes.Have = true;
    W.Axes.AX = Scan->AXCEN;
    W.Axes.AT = Scan->AXT;
    W.Axes.AvO = Scan->AXvO;
    for (const auto& f : Scan->Files) {
      // A missing file still adds zeros, which keeps one entry per column; these three arrays are
      // indexed by x itself, unlike the one-based AX, AT and AvO.
      W.Axes.CRPIX2.push_back(f ? f->CRPIX2 : 0);
      W.Axes.CDELT2.push_back(f ? f->CDELT2 : 0);
      W.Axes.CRVAL2.push_back(f ? f->CRVAL2 : 0);
    }
  }
  return true;
}

bool WalkMask(const TMapWalk& W, const TAIn& Index, TAByBy& Mask, int32_t& Count, int32_t& X1,
              int32_t& X2, int32_t& Y1, int32_t& Y2) {
  Mask.clear();
  Count = 0;
  // Without a first filter map there is no size to clip against, so the mask stays empty and the
  // limit outputs are left as the caller set them.
  if (W.FiltMaps.empty() || !W.FiltMaps[0]) return false;
  const TFIOut& f = *W.FiltMaps[0];
  X1 = W.X1;
  X2 = W.X2;
  Y1 = W.Y1;
  Y2 = W.Y2;
  ClipArea(f.nX, f.nY, X1, X2, Y1, Y2);
  MaskOfLevels(f.nX, f.nY, X1, X2, Y1, Y2, W.FiltMaps, W.Filters, Index, Mask, Count);
  return true;
}

// Walks the mask column by column and gathers the chosen pixels into parallel arrays: index i in
// iX, iY, the coordinates and each Values[k] is the same pixel, for i from 1 to N. Values[k]
// follows W.Names[k].
bool CollectFilteredValues(const TMapWalk& W, const TAIn& Index, bool Coords, TCollected& R) {
  R = TCollected();
  R.Values.assign(W.Names.size(), TARe(1, 0.0));
  std::vector<const TFIOut*> maps;
  for (const std::string& n : W.Names) maps.push_back(W.Map(n));
  TAByBy mask;
  int32_t cnt = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  if (!WalkMask(W, Index, mask, cnt, x1, x2, y1, y2)) return false;
  // One more than the pixel count, for the placeholder at element 0.
  const size_t room = static_cast<size_t>(cnt) + 1;
  R.iX.assign(1, 0);
  R.iY.assign(1, 0);
  R.iX.reserve(room);
  R.iY.reserve(room);
  for (TARe& v : R.Values) v.reserve(room);
  const bool coords = Coords && W.Axes.Have;
  if (coords) {
    for (TARe* a : {&R.aX, &R.tX, &R.vO, &R.fiY}) {
      a->assign(1, 0.0);
      a->reserve(room);
    }
  }
  // Reads a one-based axis for a zero-based column: column 0 takes A[1]. A column past the end of
  // the axis gives 0.
  auto axis = [](const TARe& A, int32_t X) {
    return X + 1 < static_cast<int32_t>(A.size()) ? A[static_cast<size_t>(X) + 1] : 0.0;
  };
  const int32_t x0 = std::max(x1, 0), y0 = std::max(y1, 0);
  for (int32_t x = x0; x <= x2 && x < static_cast<int32_t>(mask.size()); ++x) {
    const std::vector<uint8_t>& col = mask[static_cast<size_t>(x)];
    for (int32_t y = y0; y <= y2 && y < static_cast<int32_t>(col.size()); ++y) {
      if (!col[static_cast<size_t>(y)]) continue;
      R.iX.push_back(x);
      R.iY.push_back(y);
      if (coords) {
        R.aX.push_back(axis(W.Axes.AX, x));
        R.tX.push_back(axis(W.Axes.AT, x));
        R.vO.push_back(axis(W.Axes.AvO, x));
        const size_t f = static_cast<size_t>(x);
        // The row's position by the file's linear scale: with CRPIX2 = 4, CDELT2 = 0.5 and CRVAL2
        // = 100, row 10 gives (10 - 4) * 0.5 + 100 = 103.
        R.fiY.push_back(f < W.Axes.CRPIX2.size()
                            ? (y - W.Axes.CRPIX2[f]) * W.Axes.CDELT2[f] + W.Axes.CRVAL2[f]
                            : 0.0);
      }
      for (size_t k = 0; k < maps.size(); ++k) {
        const TFIOut* m = maps[k];
        // A map that is missing or smaller than the mask contributes 0 instead of skipping the
        // pixel; skipping would shift its values against the other arrays.
        R.Values[k].push_back(m && x < m->nX && y < m->nY ? m->aData[x][y] : 0.0);
      }
    }
  }
  R.N = static_cast<int32_t>(R.iX.size()) - 1;
  return true;
}

// Makes one Y(X) graph per filter combination from the first two names. Cancelling ends the loop
// and returns the graphs finished so far.
std::vector<TXYGraph> MapGraphs(TJob& Job, const TMapWalk& W) {
  std::vector<TXYGraph> out;
  if (W.Names.size() < 2) {
    std::string t = "В списке карт должно быть минимум две карты - X и Y"_cp + kNl + "Найдено"_cp +
                    kNl;
    for (const std::string& n : W.Names) t += n + kNl;
    WARNAbs(t);
    return out;
  }
  const int32_t n = W.Combinations();
  TAIn idx(W.Limits.size(), 0);
  for (int32_t c = 1; c <= n; ++c) {
    if (!Job.Step(c - 1, n, "Graph " + IntStr(c) + "/" + IntStr(n))) break;
    TCollected r;
    CollectFilteredValues(W, idx, false, r);
    // With two maps, one pixel is enough: 2 * 2 = 4 passes, while an empty selection gives 2 * 1 =
    // 2 and only a warning. Skipped combinations leave no entry, so a graph's position in the
    // result is not its combination number.
    if (W.Names.size() * static_cast<size_t>(r.N + 1) > 3) {
      TXYGraph g;
      g.X = std::move(r.Values[0]);
      g.Y = std::move(r.Values[1]);
      g.DimY = "dim2";
      g.DimX = "dim1";
      g.NameY = W.Names[1];
      g.NameX = W.Names[0];
      g.Title = W.Names[1] + "(" + W.Names[0] + ")_" + Ses13(W.Session);
      g.Format = "_.K";
      out.push_back(std::move(g));
    } else {
      WARNAbs("Graph Y(X) - массив AA не заполнен!"_cp);
    }
    // Must run after a skipped graph too, otherwise the index would fall behind c.
    NextLevelIndex(idx, W.Limits);
  }
  return out;
}

// Collects the values of the first name only, one array per combination. An empty selection still
// adds an array holding just the placeholder, so entry c - 1 belongs to combination c; cancelling
// shortens the list.
std::vector<TARe> MapHistValues(TJob& Job, const TMapWalk& W) {
  std::vector<TARe> out;
  if (W.Names.empty()) {
    WARNAbs("Нужная карта должна быть выбрана в поле \"X\"!"_cp);
    return out;
  }
  const int32_t n = W.Combinations();
  TAIn idx(W.Limits.size(), 0);
  for (int32_t c = 1; c <= n; ++c) {
    if (!Job.Step(c - 1, n, "Hist " + IntStr(c) + "/" + IntStr(n))) break;
    TCollected r;
    CollectFilteredValues(W, idx, false, r);
    out.push_back(std::move(r.Values[0]));
    NextLevelIndex(idx, W.Limits);
  }
  return out;
}

// Writes one table per filter combination. On cancel it returns false, and Out keeps the lines
// already added.
bool MapListText(TJob& Job, const TMapWalk& W, const TListColumns& Cols, TStringList& Out) {
  const int32_t n = W.Combinations();
  const bool coords = Cols.aX || Cols.fiY || Cols.T || Cols.vO;
  const int32_t nd = std::max(Cols.NDig, 1);
  TAIn idx(W.Limits.size(), 0);
  std::string line;
  for (int32_t c = 1; c <= n; ++c) {
    if (!Job.Step(c - 1, n, "List " + IntStr(c) + "/" + IntStr(n))) return false;
    const std::string ft = FiltListText(W.Filters, idx);
    // The area is printed as the user gave it, before clipping, so zero or negative upper limits
    // appear unchanged.
    if (W.X1 + W.X2 + W.Y1 + W.Y2 > 0)
      Out.Add("[(" + IntStr(W.X1) + "," + IntStr(W.X2) + ");(" + IntStr(W.Y1) + "," +
              IntStr(W.Y2) + ")] " + ft);
    else
      Out.Add(ft);
    // Out already holds earlier combinations, so the table's start has to be taken from the
    // current line count.
    const int32_t head = Out.Count();
    line.clear();
    if (Cols.iX) line += " iX ";
    if (Cols.aX) line += " aX ";
    if (Cols.T) line += " tX ";
    if (Cols.vO) line += " vO ";
    if (Cols.iY) line += " iY ";
    if (Cols.fiY) line += " fiY ";
    for (const std::string& nm : W.Names) line += " " + nm;
    Out.Add(line);
    TCollected r;
    CollectFilteredValues(W, idx, coords, r);
    // False when the walk has no axes. The coordinate columns then print 0, so each row still has
    // as many fields as the heading.
    const bool haveC = coords && r.aX.size() == r.iX.size();
    for (int32_t i = 1; i <= r.N; ++i) {
      line.clear();
      if (Cols.iX) line += " " + IntStr(r.iX[static_cast<size_t>(i)]);
      if (Cols.aX) line += " " + (haveC ? ShortSt(6, r.aX[static_cast<size_t>(i)]) : "0");
      if (Cols.T) line += " " + (haveC ? ShortSt(5, r.tX[static_cast<size_t>(i)]) : "0");
      if (Cols.vO) line += " " + (haveC ? IntStr(Round(r.vO[static_cast<size_t>(i)])) : "0");
      if (Cols.iY) line += " " + IntStr(r.iY[static_cast<size_t>(i)]);
      if (Cols.fiY) line += " " + (haveC ? ShortSt(6, r.fiY[static_cast<size_t>(i)]) : "0");
      for (const TARe& v : r.Values) line += " " + ShortSt(nd, v[static_cast<size_t>(i)]);
      Out.Add(line);
      // Polls for cancelling once per 65536 rows, since Job.Step is reached only once per
      // combination.
      if ((i & 0xFFFF) == 0 && Job.Cancelled()) return false;
    }
    if (r.N + 1 > 2) LineTabStrings(&Out, head + 1);
    Out.Add(std::string(50, '='));
    NextLevelIndex(idx, W.Limits);
  }
  return true;
}

// ---------------------------------------------------------------- the histogram

bool HistogramGraph(const TARe& Values, const std::string& Title, const THistSettings& S,
                    TXYGraph& G, double& Lo, double& Hi) {
  // Limits or a bin count that do not parse, or a bin count below 1, return false without a
  // message. G, Lo and Hi are untouched on each false return.
  int32_t code = 0;
  const double kMi = ValRealCode(TrimSp(S.kMi), code);
  if (code != 0) return false;
  const double kMa = ValRealCode(TrimSp(S.kMa), code);
  if (code != 0) return false;
  const int32_t bins = ValIntCode(TrimSp(S.NN), code);
  if (code != 0 || bins < 1) return false;
  const int32_t n = static_cast<int32_t>(Values.size());
  // n includes the placeholder, hence n - 1 in the message. For 100 bins n must be at least 50,
  // which means 49 real values. The 64-bit product keeps the doubling from overflowing.
  if (2 * static_cast<int64_t>(n) < bins) {
    WARNAbs("Слишком мало точек на графике N="_cp + IntStr(n - 1) + kNl +
            "чтобы построить гистограмму из "_cp + IntStr(bins) + " столбиков!"_cp);
    return false;
  }
  // Only a capital L as the first character selects the logarithmic form; any other text, or none,
  // gives plain counts.
  const bool log = !S.LogNorm.empty() && S.LogNorm[0] == 'L';
  TARe means, counts;
  AReHistogram(Values, bins, S.SortCut, kMi, kMa, log ? 'L' : 'N', Lo, Hi, means, counts);
  G = TXYGraph();
  G.X = std::move(means);
  G.Y = std::move(counts);
  G.DimY = "dim2";
  G.DimX = "dim1";
  G.NameY = log ? "Log(n)" : "n";
  G.NameX = Title;
  G.Title = "Hist(" + Title + ")";
  G.Format = "-.K";
  return true;
}

// ---------------------------------------------------------------- cut and means

bool MapCut(const TFIOut& M, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t W,
            TXYGraph& G) {
  G = TXYGraph();
  const double dx = X2 - X1, dy = Y2 - Y1;
  // One sample per pixel of length, rounded: from (0,0) to (3,4) the length is 5, so there are 5
  // samples 0.6 and 0.8 pixels apart in x and y. The last lies at (2.4, 3.2); the end point itself
  // is not sampled.
  const int32_t n = Round(std::sqrt(dx * dx + dy * dy));
  if (n < 1 || M.aData.empty()) return false;  // coinciding points: nothing to draw
  // The map's values as rows of x (TAR4R4 [x][y]) for the pixel-window mean.
  TAR4R4 a(static_cast<size_t>(M.nX), std::vector<float>(static_cast<size_t>(M.nY)));
  for (int32_t x = 0; x < M.nX; ++x)
    for (int32_t y = 0; y < M.nY; ++y) a[static_cast<size_t>(x)][static_cast<size_t>(y)] = M.aData[x][y];
  const double len = std::sqrt(dx * dx + dy * dy);
  // A unit vector across the segment, (-0.8, 0.6) for the 3 by 4 example. len cannot be 0 here,
  // because coinciding points have already returned.
  const double nx = -dy / len, ny = dx / len;  // left normal
  G.X.assign(1, 0.0);
  G.Y.assign(1, 0.0);
  for (int32_t i = 0; i < n; ++i) {
    const double px = X1 + i * dx / n, py = Y1 + i * dy / n;
    double v = 0;
    if (W <= 1) {
      v = AR4R4PixAvg(a, px, py);
    } else {
      // W samples one pixel apart across the segment, centred on it.
      for (int32_t k = 0; k < W; ++k) {
        // Offsets are symmetric about the segment: W = 3 gives -1, 0, 1 and W = 4 gives -1.5,
        // -0.5, 0.5, 1.5.
        const double d = k - (W - 1) / 2.0;
        v += AR4R4PixAvg(a, px + d * nx, py + d * ny);
      }
      v /= W;
    }
    G.X.push_back(i);
    G.Y.push_back(v);
  }
  // Two samples or fewer do not count as a cut. G already holds them without titles, so callers
  // must go by the return value.
  if (n <= 2) return false;
  const std::string seg =
      "[(" + IntStr(X1) + "," + IntStr(Y1) + "):(" + IntStr(X2) + "," + IntStr(Y2) + ")]";
  G.DimY = "dim_" + M.Name;
  G.DimX = "pix";
  G.NameY = M.Name;
  G.NameX = seg;
  G.Title = "Cut_<" + M.Name + ">(" + seg + ")";
  G.Format = "-.K";
  return true;
}

namespace {

// FiltText matters only with a mask; without one the title ends in _noFilt whatever text was
// passed.
std::string MeanTitle(const std::string& Name, const std::string& Axis, const TAByBy* Mask,
                      const std::string& FiltText) {
  return "Mean<" + Name + ">(" + Axis + ")" + (Mask ? FiltText : std::string("_noFilt"));
}

}  // namespace

// Averages the map into one value per row. With a mask the map supplies both arrays; without one
// it supplies only the means, and the positions are made here.
bool MeanXGraph(const TFIOut& M, const TAByBy* Mask, const std::string& FiltText, TXYGraph& G) {
  G = TXYGraph();
  if (Mask) {
    M.MaskedAMeanX(*Mask, G.X, G.Y);
  } else {
    M.AMeanX(G.Y);
    // One mean per row plus the placeholder is required, because the positions below assume that
    // element i is row i - 1.
    if (static_cast<int32_t>(G.Y.size()) != M.nY + 1) {
      WARNAbs("cv.FO_MeanX length(AY)=" + IntStr(static_cast<int32_t>(G.Y.size())) + "<>" +
              IntStr(M.nY + 1) + "=" + M.Name + ".nY+1");
      return false;
    }
    G.X.assign(G.Y.size(), 0.0);
    for (size_t i = 1; i < G.X.size(); ++i) G.X[i] = static_cast<double>(i - 1);
  }
  G.Title = MeanTitle(M.Name, "xPos", Mask, FiltText);
  G.NameY = M.Name;
  G.NameX = "xPos";
  G.DimY = "dim_" + M.Name;
  G.DimX = "nPix";
  G.Format = "-.K";
  return NOf(G.Y) > 0;
}

// The counterpart of MeanXGraph for the yPos axis. Without a mask the positions take their length
// from the means, so the two arrays match.
bool MeanYGraph(const TFIOut& M, const TAByBy* Mask, const std::string& FiltText, TXYGraph& G) {
  G = TXYGraph();
  if (Mask) {
    M.MaskedAMeanY(*Mask, G.X, G.Y);
  } else {
    M.AMeanY(G.Y);
    G.X.assign(G.Y.size(), 0.0);
    for (size_t i = 1; i < G.X.size(); ++i) G.X[i] = static_cast<double>(i - 1);
  }
  G.Title = MeanTitle(M.Name, "yPos", Mask, FiltText);
  G.NameY = M.Name;
  G.NameX = "yPos";
  G.DimY = "dim_" + G.Title;
  G.DimX = "nPix";
  G.Format = "-.K";
  return NOf(G.Y) > 0;
}

bool MeanYAxisGraph(const TFIOut& M, TLFITS& Scan, TMeanAxis A, const std::string& Key,
                    const TAByBy* Mask, const std::string& FiltText, TXYGraph& G) {
  G = TXYGraph();
  // A Key axis also selects AXT here, so the length check below requires a matching time axis even
  // when the key values are what gets plotted.
  const TARe& ax = A == TMeanAxis::VOrbit ? Scan.AXvO : Scan.AXT;
  const std::string axName = A == TMeanAxis::VOrbit ? "AXvO" : "AXT";
  if (static_cast<int32_t>(ax.size()) != M.nX + 1) {
    WARNAbs("FO.Nx+1=" + IntStr(M.nX + 1) + "<>length(LFITS." + axName + ")=" +
            IntStr(static_cast<int32_t>(ax.size())));
    return false;
  }
  const std::string axis = A == TMeanAxis::Time     ? "time"
                           : A == TMeanAxis::VOrbit ? "vOrbit"
                                                    : "#" + Key;
  TARe key;
  // Scan is not const because of this call; the other two axes are only read.
  if (A == TMeanAxis::Key) Scan.KeyValArray(Key, key);
  if (Mask) {
    // the means of the columns over the mask against the axis of the column
    G.X.assign(1, 0.0);
    G.Y.assign(1, 0.0);
    for (int32_t x = 0; x < M.nX && x < static_cast<int32_t>(Mask->size()); ++x) {
      double s = 0;
      int32_t n = 0;
      const auto& col = (*Mask)[static_cast<size_t>(x)];
      for (int32_t y = 0; y < M.nY && y < static_cast<int32_t>(col.size()); ++y)
        if (col[static_cast<size_t>(y)]) s += M.aData[x][y], ++n;
      // Columns without a chosen pixel are left out, which avoids dividing by zero and keeps X and
      // Y paired, so a point's index is not its column.
      if (n == 0) continue;
      const TARe& a = A == TMeanAxis::Key ? key : ax;
      G.X.push_back(x + 1 < static_cast<int32_t>(a.size()) ? a[static_cast<size_t>(x) + 1] : 0.0);
      G.Y.push_back(s / n);
    }
  } else {
    M.AMeanY(G.Y);
    G.X = A == TMeanAxis::Key ? key : ax;
    // Matches X to the number of means; a shorter key array is padded with zeros.
    G.X.resize(G.Y.size(), 0.0);
  }
  G.Title = "Mean<" + M.Name + ">(" + axis + ")" + (Mask ? FiltText : std::string("_noFilt"));
  G.NameY = M.Name;
  G.NameX = axis;
  G.DimY = "dim_" + M.Name;
  G.DimX = A == TMeanAxis::VOrbit ? "m/s" : "min";
  G.Format = "-.K";
  return NOf(G.Y) > 2;
}

// Pairs the two axes element by element, so unequal lengths are refused.
bool VOtGraph(const TLFITS& Scan, TXYGraph& G) {
  G = TXYGraph();
  if (Scan.AXT.size() != Scan.AXvO.size()) {
    WARNAbs("length(LFITS.AXT)=" + IntStr(static_cast<int32_t>(Scan.AXT.size())) +
            "<>length(LFITS.AXvO)=" + IntStr(static_cast<int32_t>(Scan.AXvO.size())));
    return false;
  }
  G.X = Scan.AXT;
  G.Y = Scan.AXvO;
  G.DimY = "m/s";
  G.DimX = "min";
  G.NameY = "vO";
  G.NameX = "t";
  G.Title = "vO(t)";
  G.Format = "-.K";
  return NOf(G.Y) > 2;
}

// ---------------------------------------------------------------- averaged profiles

bool StokesProfilesByFilter(TJob& Job, const TMapWalk& W, TLFITS& Scan, bool VLOS,
                            TStringList& Text, std::vector<TProfComb>& Out) {
  // Sums the four profiles over the masked pixels of each combination and writes a text block and
  // a TProfComb for each. On cancel it returns false, keeping the blocks of the combinations
  // already finished.
  if (W.Filters.empty()) return false;
  if (W.PerSession) {
    WARNAbs("Уберите значёк, который позволяет рассматривать сессии раздельно"_cp + kNl +
            "и выбирите одну нужную сессию!"_cp);
    return false;
  }
  if (Scan.Count() == 0) {
    WARNAbs("LFITS Not Assigned!");
    return false;
  }
  // Looked up among the walk's copies, so both maps must have been named as operands or filters
  // when PrepMapWalk ran.
  const TFIOut* lv51 = VLOS ? W.Map("LV51") : nullptr;
  const TFIOut* lv52 = VLOS ? W.Map("LV52") : nullptr;
  if (VLOS && (!lv51 || !lv52)) {
    WARNAbs("В сеансе "_cp + W.Session + " не рассчитана карта LWb1"_cp);
    return false;
  }
  const TFITS* f0 = Scan.Files[0].get();
  const int32_t nLam = f0->nLam;
  // The pixel of a wavelength on the first file's scale, used for the whole scan: with CRVAL1 =
  // 6300, CDELT1 = 0.02 and CRPIX1 = 1, wavelength 6301.5 falls on pixel 76.
  const double p1 = (Scan.Lam1 - f0->CRVAL1) / f0->CDELT1 + f0->CRPIX1;
  const double p2 = (Scan.Lam2 - f0->CRVAL1) / f0->CDELT1 + f0->CRPIX1;
  const int32_t n = W.Combinations();
  TAIn idx(W.Limits.size(), 0);
  for (int32_t c = 1; c <= n; ++c) {
    TAByBy mask;
    int32_t cnt = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    WalkMask(W, idx, mask, cnt, x1, x2, y1, y2);
    TStokesRe4 sums;
    for (int s = 1; s <= 4; ++s) sums[static_cast<size_t>(s)].assign(static_cast<size_t>(nLam) + 1, 0.0);
    double cont = 0;
    int32_t pix = 0;
    const int32_t xs = std::max(x1, 0);
    for (int32_t x = xs; x <= x2 && x < static_cast<int32_t>(mask.size()); ++x) {
      // Progress runs over columns of all combinations: with 3 combinations of 100 columns, the
      // sixth column of the second reports 105 of 300.
      if (!Job.Step(static_cast<int64_t>(c - 1) * (x2 - xs + 1) + (x - xs),
                    static_cast<int64_t>(n) * (x2 - xs + 1),
                    "Prof " + IntStr(c) + "/" + IntStr(n) + " x=" + IntStr(x)))
        return false;
      const std::vector<uint8_t>& col = mask[static_cast<size_t>(x)];
      TAIn flags(col.size(), 0);
      int32_t k = 0;
      for (size_t y = 0; y < col.size(); ++y)
        if (col[y]) flags[y] = 1, ++k;
      if (k == 0) continue;
      TFITS* f = Scan.FITSByIndex(x);
      if (!f) continue;
      if (VLOS) {
        // The row's shift in pixels, averaged over both lines: offsets of 2 and 3 from p1 and p2
        // give 2.5. Unmasked rows keep 0. Both maps are read at the mask's x and y, so they must
        // be at least as large.
        TARe sh(col.size(), 0.0);
        for (size_t y = 0; y < col.size(); ++y)
          if (col[y])
            sh[y] = ((lv51->aData[x][static_cast<int32_t>(y)] - p1) +
                     (lv52->aData[x][static_cast<int32_t>(y)] - p2)) / 2;
        // The shifted profiles go into their own array and are added only on success, so a failed
        // column leaves the sums unchanged.
        TStokesRe4 one;
        for (int s = 1; s <= 4; ++s) one[static_cast<size_t>(s)].assign(sums[1].size(), 0.0);
        if (!f->GetProfSum(flags, sh, one)) continue;
        for (int s = 1; s <= 4; ++s)
          for (size_t i = 0; i < sums[1].size() && i < one[static_cast<size_t>(s)].size(); ++i)
            sums[static_cast<size_t>(s)][i] += one[static_cast<size_t>(s)][i];
      } else if (!f->AccProfSum(flags, sums)) {
        continue;
      }
      // Reached only when the column's profiles were added, so the profile sums, the continuum sum
      // and the pixel count cover the same columns.
      f->AddContSum(flags, cont);
      pix += k;
    }
    // the text block
    TStringList blk;
    for (size_t k = 0; k < W.Filters.size(); ++k) {
      const TsNaFilt& fl = *W.Filters[k];
      blk.Add(fl.Na + " " + fl.LevelText(idx[k]) + " abs_" + (fl.bAbs ? "Y" : "N") + " hist_" +
              (fl.bHist ? "Y" : "N"));
    }
    LineTabStrings(&blk, 1);
    TProfComb pc;
    pc.ContSum = cont;
    pc.Count = pix;
    // Both are divisors below, so a zero in either sends the combination to the message branch.
    if (cont != 0 && pix > 0) {
      const TFIOut* f1 = W.FiltMaps[0];
      if (x1 >= 1 || y1 >= 1)
        blk.Add("map_frame:(" + IntStr(x1) + "," + IntStr(x2) + "),(" + IntStr(y1) + "," +
                IntStr(y2) + "),(" + IntStr(f1->nX) + "," + IntStr(f1->nY) + ")");
      blk.Add("CONT=" + ShortSt(8, cont) + "/" + IntStr(pix) + "=" + ShortSt(8, cont / pix) +
              " Ses=" + f1->Da + "_" + f1->Ti);
      blk.Add("");
      const int32_t head = blk.Count();
      blk.Add("ILam Lam V1 V2 I Q U V rI rQ rU rV rL I+V I-V");
      pc.IpV.assign(static_cast<size_t>(nLam) + 1, 0.0);
      pc.ImV.assign(static_cast<size_t>(nLam) + 1, 0.0);
      pc.I.assign(static_cast<size_t>(nLam) + 1, 0.0);
      for (int32_t i = 1; i <= nLam; ++i) {
        const double I = sums[1][static_cast<size_t>(i)], Q = sums[2][static_cast<size_t>(i)],
                     U = sums[3][static_cast<size_t>(i)], V = sums[4][static_cast<size_t>(i)];
        // The Lam column holds the distance from 6300, not the full wavelength: 6301.5 prints as
        // 1.5.
        std::string l = IntStr(i) + " " + FDecSt(4, Scan.Pix2Lam(i) - 6300) + " " +
                        FDecSt(5, Scan.Pix2V1(i)) + " " + FDecSt(5, Scan.Pix2V2(i));
        for (double v : {I, Q, U, V}) l += " " + ShortSt(7, v / pix);
        for (double v : {I, Q, U, V, std::sqrt(Q * Q + U * U), I + V, I - V})
          l += " " + ShortSt(7, v / cont);
        blk.Add(l);
        // Stored as plain sums; a user who needs means or ratios has Count and ContSum in the same
        // record.
        pc.IpV[static_cast<size_t>(i)] = I + V;
        pc.ImV[static_cast<size_t>(i)] = I - V;
        pc.I[static_cast<size_t>(i)] = I;
      }
      LineTabStrings(&blk, head + 1);
      Text.AddStrings(blk);
    } else {
      blk.Add("Точек для данного фильтра не найдено"_cp);
      Text.AddStrings(blk);
      WARNAbs(blk.Text());
    }
    // Added for an empty combination too, with its arrays left empty, so entry c - 1 of what this
    // call adds belongs to combination c.
    Out.push_back(std::move(pc));
    NextLevelIndex(idx, W.Limits);
  }
  return true;
}
