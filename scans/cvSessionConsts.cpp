/*
 * Derives figures that describe a whole session from its maps and stores them as cards in the main
 * header of the session's own output file. The CB0, area and BML calculations share one path: load
 * the wanted maps into the registry, build further maps from expression lines, reduce these
 * through a histogram or filters to a few numbers, and pass the cards to SetSessionCards.
 * CalcD2Circ instead leaves two new maps in the registry. Order matters: $CB0, $VW1 and $VW2 in
 * the expression lines refer to cards that CalcCB0 writes, so it has to run before the two
 * summaries.
 */
#include "scans/cvSessionConsts.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/cvInterp.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStat.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "platform/FileErr.h"
#include "scans/cvCircleFit.h"
#include "scans/cvFIOut.h"
#include "scans/cvFITS.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvMapAlg.h"
#include "scans/cvScanInfo.h"
#include "scans/cvScanReports.h"

namespace {

const std::string kNl = "\r\n";

// Cuts at the first underscore; without one the whole name becomes Da and Ti is empty.
void Split(const std::string& S, std::string& Da, std::string& Ti) {
  const size_t u = S.find('_');
  Da = u == std::string::npos ? S : S.substr(0, u);
  Ti = u == std::string::npos ? std::string() : S.substr(u + 1);
}

// "the 7 characters from position 7" of the session: the day and the hour.
std::string Short7(const std::string& S) { return S.size() > 6 ? S.substr(6, 7) : S; }

std::string ShortCard(const std::string& Key, int32_t Digits, const std::string& Comment,
                      double V) {
  return FITCardStr(Key, ExpLetterFix(TrimSp(ShortSt(Digits, V))), Comment);
}

TStringList Wanted(std::initializer_list<const char*> Names) {
  TStringList l;
  for (const char* n : Names) l.Add(n);
  return l;
}

// Null stands both for a map that is not registered and for one whose data cannot be read, so
// callers need a single test.
TFIOut* Loaded(const std::string& Da, const std::string& Ti, const std::string& Name) {
  TFIOut* m = LFIOReg().GetFIOutDT(Da, Ti, Name);
  return m && m->EnsureLoaded() ? m : nullptr;
}

// The expression lines of a calculation; the first failure stops.
bool RunLines(TJob& Job, const std::vector<std::string>& Lines, const std::string& Da,
              const std::string& Ti) {
  // The lines run in order, so a later one may use a map made by an earlier one, as BIV uses BIV1
  // and BIV2. A stop halfway leaves the maps of the finished lines in the registry.
  for (size_t i = 0; i < Lines.size(); ++i) {
    if (Job.Cancelled()) return false;
    // The text before "=" is the name of the map to make. An existing map of that name is dropped
    // only when its kLoad has bit 8, the value CalcD2Circ also gives to the maps it computes;
    // others stay registered.
    const std::string name = Lines[i].substr(0, Lines[i].find('='));
    // a map of that name made before is made again from the current operands
    if (TFIOut* old = LFIOReg().GetFIOutDT(Da, Ti, name); old && (old->kLoad & 8))
      LFIOReg().Remove(old);
    if (!FOLineToMap(Lines[i], Da, Ti)) return false;
  }
  return true;
}

// Means of the maps over the pixels whose Filter value lies in a band [Lo, Hi] and whose
// continuum lies in [CLo, CHi] (both bounds inclusive, as the level filters test), for every
// band in one pass over the pixels. Bands from Nested on are [0, Hi] with growing Hi: a pixel is
// summed once into the first of them that holds it, and each band's sums are those of the bands
// up to it.
struct TMeans3 {
  // Holds sums while the pixels are read and means after the division. With N = 0 the three values
  // are plain zeros, not means, so a reader has to test N first.
  double A = 0, B = 0, C = 0;
  int64_t N = 0;
};
struct TBand {
  double Lo = 0, Hi = 0;
};
std::vector<TMeans3> FilteredMeans(const TFIOut& Filter, const std::vector<TBand>& Bands,
                                   size_t Nested, const TFIOut& Cont, double CLo, double CHi,
                                   const TFIOut& A, const TFIOut& B, const TFIOut& C) {
  const size_t nb = Bands.size();
  std::vector<TMeans3> r(nb);
  // The one-pass shortcut holds only when the nested bands start at 0 and their Hi strictly rises.
  // Otherwise each band is tested on its own, with the same result but more work. A histogram peak
  // at x = 0, for example, makes each Hi 0 and leads there.
  bool growing = Nested < nb;
  for (size_t k = Nested; k < nb; ++k)
    growing = growing && Bands[k].Lo == 0 && (k == Nested || Bands[k].Hi > Bands[k - 1].Hi);
  const size_t direct = growing ? Nested : nb;
  std::vector<double> his;
  for (size_t k = direct; k < nb; ++k) his.push_back(Bands[k].Hi);
  // One index runs through the raw data of all five maps, so they must have the same size; CalcCB0
  // checks that with SameSize before it calls.
  const size_t n = static_cast<size_t>(Filter.nX) * static_cast<size_t>(Filter.nY);
  const float *f = Filter.aData.Data(), *c = Cont.aData.Data(), *a = A.aData.Data(),
              *b = B.aData.Data(), *cc = C.aData.Data();
  auto add = [&](TMeans3& m, size_t i) {
    m.A += a[i];
    m.B += b[i];
    m.C += cc[i];
    ++m.N;
  };
  for (size_t i = 0; i < n; ++i) {
    const double w = c[i];
    // Written as a negation so that a NaN continuum is skipped too.
    if (!(w >= CLo && w <= CHi)) continue;
    const double v = f[i];
    for (size_t k = 0; k < direct; ++k)
      if (v >= Bands[k].Lo && v <= Bands[k].Hi) add(r[k], i);
    // The nested bands begin at 0, so a negative value belongs to none of them.
    if (direct < nb && v >= 0) {
      // Finds the first band whose Hi is not below v. With Hi 10, 11, 12 a value of 10.5 goes to
      // the second band, exactly 11 also to the second because the bound is inclusive, and 12.5 to
      // none.
      const size_t j = static_cast<size_t>(std::lower_bound(his.begin(), his.end(), v) - his.begin());
      if (j < his.size()) add(r[direct + j], i);
    }
  }
  // Running sums: counts of 4, 3, 2 become 4, 7, 9. This must come before the division below,
  // since means cannot be added up this way.
  for (size_t k = direct + 1; k < nb; ++k) {
    r[k].A += r[k - 1].A;
    r[k].B += r[k - 1].B;
    r[k].C += r[k - 1].C;
    r[k].N += r[k - 1].N;
  }
  for (TMeans3& m : r)
    if (m.N > 0) {
      m.A /= m.N;
      m.B /= m.N;
      m.C /= m.N;
    }
  return r;
}

bool SameSize(const std::vector<const TFIOut*>& Maps) {
  for (const TFIOut* m : Maps)
    if (m->nX != Maps[0]->nX || m->nY != Maps[0]->nY) {
      WARNAbs("Карты "_cp + Maps[0]->Name + " и "_cp + m->Name + " разного размера!"_cp);
      return false;
    }
  return true;
}

// Shared by CalcCB0 and CalcSessionSummary, so that both get VW1 and VW2 from the same formula.
// Read from the inside out: a mid value of 57.5 in the first line becomes 1 after the shift,
// 0.021549 after scaling, 0.600749 after the offset and about 28.58 in the end.
const std::vector<std::string>& VWLines() {
  static const std::vector<std::string> l = {
      "VW1=mul(add(mul(add(mid(LWb1,LWr1),-56.5),0.021549),+0.5792),47.57477079)",
      "VW2=mul(add(mul(add(mid(LWb2,LWr2),-56.5),0.021549),-0.4132),47.5672796)"};
  return l;
}

}  // namespace

// ---------------------------------------------------------------- the header

namespace {

// The cards set in (and the keys removed from) the main header of the own output file Path, read
// as the file holds it now; with OnlyChanged the file is written only when a card changed.
bool SetFileCards(const std::string& Path,
                  const std::vector<std::pair<std::string, std::string>>& Cards,
                  const std::vector<std::string>& Remove, bool OnlyChanged) {
  // the header as the file holds it now (a second run sees the first one's cards)
  TStringList h;
  int32_t n = 0;
  GetFITSHead(Path, 0, n, &h);
  // No cards read counts as a failure, so the file is not rewritten from an empty header.
  if (n == 0) return false;
  // Without OnlyChanged this starts true, and the header is written even when each card already
  // matches.
  bool any = !OnlyChanged;
  for (const std::string& k : Remove) {
    // A removal is noticed by the drop in the number of lines, a replaced card below by its
    // changed flag.
    const int32_t before = h.Count();
    HeaderDelKey(&h, k);
    any = any || h.Count() != before;
  }
  for (const auto& [k, c] : Cards) {
    bool changed = false;
    HeaderReField(&h, k, c, changed);
    any = any || changed;
  }
  // Nothing to change is a success, not a failure; the file is left alone.
  if (!any) return true;
  // The keys being set, joined as in "CB0,VW1,VW2", for the message that RewriteMainHeader gives
  // when it refuses.
  std::string what;
  for (const auto& c : Cards) what += (what.empty() ? "" : ",") + c.first;
  // (the registry's copy of the header follows the file)
  return RewriteMainHeader(Path, h, "SetSessionCards", what);
}

}  // namespace

// Each card is a pair of its key and the finished card text. Unlike RefreshStatCards this rewrites
// the header on each call, whether or not a value differs.
bool SetSessionCards(const std::string& Session,
                     const std::vector<std::pair<std::string, std::string>>& Cards,
                     const std::vector<std::string>& Remove) {
  std::string da, ti;
  Split(Session, da, ti);
  const std::string path = GetCVFITName(da, ti);
  if (path.empty() || !platform::IsRegularFile(path)) {
    WARNAbs("Файл <"_cp + path + "> не существует!"_cp);
    return false;
  }
  return SetFileCards(path, Cards, Remove, false);
}

// Gathers in keys the cards for which a figure was measured and takes only these from the full
// StatCards set, so the file's other statistics keep their values. Having nothing to update
// returns true; false means that there is no own file, no readable header or a write that failed.
bool RefreshStatCards(const TLFITS& Scan, const TRoadFigures& Road) {
  // The folder text "###" is handled like a missing file name: there is no own file to update.
  if (Scan.OutFolder == "###" || Scan.sFN.empty()) return false;
  const std::string path = Scan.OutFolder + "/" + Scan.sFN;
  if (!platform::IsRegularFile(path)) return false;
  TStringList h;
  int32_t n = 0;
  GetFITSHead(path, 0, n, &h);
  if (n == 0) return false;
  TScanMapStats st = ScanMapStats(Scan);
  std::vector<std::string> keys;
  // The data must be in memory, because the map's vMax and vMin supply the continuum extremes.
  const bool contMap = Road.Cont && Road.Cont->kLoad >= 2 && !Road.Cont->aData.empty();
  if (contMap) {
    st.ICNT_MA = WholeCounts(Road.Cont->vMax);
    st.ICNT_MI = WholeCounts(Road.Cont->vMin);
    keys = {"ICNT_MA", "ICNT_MI", "K_CONT", "DL6301", "DL6302"};
  }
  if (Road.Stats) {
    // the slit files' extremes describe the file's CONT map only when measured with its options
    bool sameOptions = true;
    for (const auto& [k, c] : StatCards(st))
      if (k == "K_CONT" || k == "DL6301" || k == "DL6302") {
        // Compared as numbers, so that 1 and 1.0 agree. An option card missing from the file makes
        // sameOptions false, and the slit files' extremes are then not used.
        const std::string v = GetFITKey(k, &h, 0, n);
        sameOptions = sameOptions && !v.empty() &&
                      ValRealQuiet(TrimSp(v)) == ValRealQuiet(CardTrim(CardValue(c)));
      }
    // The slit files' extremes serve only when the CONT map is not loaded; otherwise the map's own
    // ones were taken above.
    if (!contMap && Scan.ContWhole && sameOptions) {
      st.ICNT_MA = WholeCounts(Scan.ContMax);
      st.ICNT_MI = WholeCounts(Scan.ContMin);
      keys.insert(keys.end(), {"ICNT_MA", "ICNT_MI"});
    }
    if (Scan.LinesMeasured) keys.insert(keys.end(), {"GC_1", "GC_2", "LC_1", "LC_2"});
    if (Scan.VelMeasured) keys.insert(keys.end(), {"VL_R_MA", "VL_B_MA"});
    if (Scan.FieldMeasured) keys.insert(keys.end(), {"HL_N_MA", "HL_S_MA"});
  }
  std::vector<std::pair<std::string, std::string>> cards;
  for (auto& kc : StatCards(st))
    if (std::find(keys.begin(), keys.end(), kc.first) != keys.end()) cards.push_back(std::move(kc));
  if (cards.empty()) return true;
  return SetFileCards(path, cards, {}, true);
}

// ---------------------------------------------------------------- the peak histogram

int32_t PeakHistBins(int32_t NX, int32_t NY) {
  // Four times the square root of the pixel number: 100 by 400 pixels have a root of 200 and give
  // 800 bins. The product is formed as a double so that it cannot overflow an int.
  return static_cast<int32_t>(std::nearbyint(4 * std::sqrt(static_cast<double>(NX) * NY)));
}

// Values counts from 1; both callers put a placeholder in element 0. H is built anew, so nothing
// of an earlier histogram remains.
void MakePeakHist(const TARe& Values, int32_t NX, int32_t NY, TPeakHist& H) {
  H = TPeakHist();
  // At least one bin, because N is the divisor in the next line. With 800 bins the two fractions
  // are 0.0025 and 0.9975.
  H.N = std::max(PeakHistBins(NX, NY), 1);
  H.FracLo = 2.0 / H.N;
  H.FracHi = 1 - H.FracLo;
  AReHistogram(Values, H.N, true, H.FracLo, H.FracHi, 'N', H.Lo, H.Hi, H.X, H.Count);
  AReMean3(H.Count, H.Smooth);
  // The search starts at 1 since element 0 is no bin. The strict comparison lets the lowest bin
  // win a tie.
  H.IMax = 1;
  for (int32_t i = 1; i < static_cast<int32_t>(H.Smooth.size()); ++i)
    if (H.Smooth[static_cast<size_t>(i)] > H.Smooth[static_cast<size_t>(H.IMax)]) H.IMax = i;
  // With no bins at all IMax would point past the end, so the peak keeps its initial values.
  if (H.Smooth.size() > 1) {
    H.PMax = H.Smooth[static_cast<size_t>(H.IMax)];
    H.XPeak = H.X[static_cast<size_t>(H.IMax)];
  }
}

void PeakCrossings(const TPeakHist& H, double Level, double& Lo, double& Hi) {
  Lo = Hi = 0;
  const int32_t n = NOf(H.Smooth);
  if (n < 1) return;
  // Hi is passed ahead of Lo here; exchanging them would swap the two sides of the peak.
  WingsAtLevel(H.X, H.Smooth, 1, Hi, Lo, Level, H.IMax, n);
  // a side where the histogram never falls to the level gives the peak's own x
  bool left = false, right = false;
  // Each scan covers its own side with the peak bin included. Smoothed counts of 5, 9, 10, 4 at
  // level 7 have 5 on the left and 4 on the right, so both crossings stand. At level 3 neither
  // side falls that low, and Lo and Hi both become XPeak.
  for (int32_t i = 1; i <= H.IMax && !left; ++i) left = H.Smooth[static_cast<size_t>(i)] <= Level;
  for (int32_t i = H.IMax; i <= n && !right; ++i) right = H.Smooth[static_cast<size_t>(i)] <= Level;
  if (!left) Lo = H.XPeak;
  if (!right) Hi = H.XPeak;
}

// ---------------------------------------------------------------- CB0

bool CalcCB0(TJob& Job, const std::string& Session, TCB0Result& R) {
  // The region without field is taken to be the pixels whose W2QUV lies round the peak of its
  // histogram. The continuum and both velocities are averaged over these pixels at five widths of
  // the peak, and the five means are averaged again.
  std::string da, ti;
  Split(Session, da, ti);
  const int64_t steps = 4;
  if (!Job.Step(0, steps, Short7(Session) + " Calc $CB0,$VW1,$VW2")) return false;
  TLFIOut& reg = LFIOReg();
  const TStringList want =
      Wanted({"CONT", "W2QUV195", "W2QUV295", "LWb1", "LWr1", "LWb2", "LWr2"});
  reg.LoadOwn(da, ti, &want, false, &Job);
  if (Job.Cancelled()) return false;
  for (const char* n : {"CONT", "W2QUV195", "LWb1"})
    if (!reg.GetFIOutDT(da, ti, n)) {
      WARNAbs("В сеансе "_cp + Session + " не рассчитана карта "_cp + n);
      return false;
    }
  std::vector<std::string> lines = {"W2QUV=add(W2QUV295,W2QUV195)"};
  for (const std::string& l : VWLines()) lines.push_back(l);
  if (!RunLines(Job, lines, da, ti)) return false;
  const TFIOut* cont = Loaded(da, ti, "CONT");
  const TFIOut* w2 = Loaded(da, ti, "W2QUV");
  const TFIOut* vw1 = Loaded(da, ti, "VW1");
  const TFIOut* vw2 = Loaded(da, ti, "VW2");
  if (!cont || !w2 || !vw1 || !vw2 || !SameSize({cont, w2, vw1, vw2})) return false;
  if (!Job.Step(1, steps, Short7(Session) + " Calc $CB0,$VW1,$VW2")) return false;
  // the continuum filter: one level from m/2 to 20 m, written with 5 digits
  double mean = 0;
  {
    const size_t n = static_cast<size_t>(cont->nX) * static_cast<size_t>(cont->nY);
    const float* p = cont->aData.Data();
    long double s = 0;
    for (size_t i = 0; i < n; ++i) s += p[i];
    mean = n ? static_cast<double>(s / n) : 0;
  }
  // Passing through text makes the bounds exactly the numbers that the written form of a level
  // filter would hold. A mean of 10000 gives a band from 5000 to 200000.
  const double clo = ValRealQuiet(ShortSt(5, mean / 2)), chi = ValRealQuiet(ShortSt(5, 20 * mean));
  // Element 0 is a placeholder, as the histogram counts its values from 1.
  TARe values(1, 0.0);
  {
    const size_t n = static_cast<size_t>(cont->nX) * static_cast<size_t>(cont->nY);
    values.reserve(n + 1);
    const float *c = cont->aData.Data(), *w = w2->aData.Data();
    // The same continuum band is passed to FilteredMeans below, so the histogram and the means
    // draw on the same set of pixels.
    for (size_t i = 0; i < n; ++i)
      if (c[i] >= clo && c[i] <= chi) values.push_back(w[i]);
  }
  MakePeakHist(values, cont->nX, cont->nY, R.Hist);
  const TPeakHist& H = R.Hist;
  TStringList table;
  // The text after "pMax=" is the number of the peak's bin; the height of the peak follows "N=".
  table.Add("pMax=" + ShortSt(5, H.IMax) + " x=" + ShortSt(5, H.XPeak) + " N=" +
            ShortSt(5, H.PMax));
  auto line = [](double K, double Level, double Lo, double Hi, const TMeans3& M) {
    return ShortSt(5, K) + "  " + ShortSt(5, Level) + "  " + ShortSt(5, Lo) + "  " +
           ShortSt(5, Hi) + "  " + ShortSt(7, M.A) + "  " + ShortSt(5, M.B) + "  " +
           ShortSt(5, M.C) + "  " + ShortSt(5, (M.B + M.C) / 2);
  };
  // the five levels of the peak, then 30 bands from 0 up to 3.9 times the peak's value
  std::vector<TBand> bands;
  // bands[0] belongs to 0.9 of the peak height and bands[4] to 0.5; the loop that averages them
  // relies on the index 9 - k.
  for (int k = 9; k >= 5; --k) {
    TBand b;
    PeakCrossings(H, k * 0.1 * H.PMax, b.Lo, b.Hi);
    bands.push_back(b);
  }
  // For a peak at 20 the upper bounds run 20, 22, 24 and so on up to 78. These bands take the
  // indexes 5 to 34 and serve the table only; CB0, VW1 and VW2 come from the first five.
  for (int i = 1; i <= 30; ++i) bands.push_back({0, (1 + 0.1 * (i - 1)) * H.XPeak});
  if (!Job.Step(2, steps, "CB0: " + IntStr(static_cast<int32_t>(bands.size())) + " filters"))
    return false;
  // The 5 is the index where the nested bands begin. cont appears twice: once as the condition on
  // the pixels, once as the first map to average.
  const std::vector<TMeans3> m = FilteredMeans(*w2, bands, 5, *cont, clo, chi, *cont, *vw1, *vw2);
  double sc = 0, s1 = 0, s2 = 0;
  int used = 0;
  for (int k = 9; k >= 5; --k) {
    const size_t j = static_cast<size_t>(9 - k);
    table.Add(line(k, k * 0.1 * H.PMax, bands[j].Lo, bands[j].Hi, m[j]));
    // Skipping keeps the zeros of an empty band out of the sums. If the 0.9 level holds no pixel,
    // the other four are divided by 4. Each level weighs the same, whatever its number of pixels.
    if (m[j].N == 0) continue;  // a level no pixel passes has no means
    sc += m[j].A;
    s1 += m[j].B;
    s2 += m[j].C;
    ++used;
  }
  // The table still reaches the caller's list, if there is one, so the levels can be inspected
  // after a failure.
  if (used == 0) {
    WARNAbs("CB0: ни одна точка сеанса "_cp + Session + " не прошла фильтры уровней W2QUV!"_cp);
    if (R.Table) R.Table->AddStrings(table);
    return false;
  }
  R.CB0 = sc / used;
  R.VW1 = s1 / used;
  R.VW2 = s2 / used;
  table.Add("");
  for (int i = 1; i <= 30; ++i) {
    const size_t j = static_cast<size_t>(4 + i);
    table.Add(line(i, H.PMax, 0, bands[j].Hi, m[j]));
  }
  if (R.Table) R.Table->AddStrings(table);
  if (!Job.Step(3, steps, "CB0: header")) return false;
  std::vector<std::pair<std::string, std::string>> cards = {
      {"CB0", ShortCard("CB0", 8, "CONT Level for reg.without Field", R.CB0)},
      {"VW1", ShortCard("VW1", 6, "Vlos_6301 for reg.without Field", R.VW1)},
      {"VW2", ShortCard("VW2", 6, "Vlos_6302 for reg.without Field", R.VW2)}};
  // the continuum level without field and the continuum's extremes over it, as the main
  // header's statistics give them
  TScanMapStats st;
  st.CNT_H0 = R.CB0;
  // Extremes relative to the level without field: a maximum of 30000 with CB0 = 20000 gives 1.5. A
  // CB0 of 0 skips the division.
  if (R.CB0 != 0) {
    st.CNT_MI = cont->vMin / R.CB0;
    st.CNT_MA = cont->vMax / R.CB0;
  }
  // StatCards builds its cards from all of st, but only these three figures were set here. Taking
  // the others as well would put initial values over the file's own statistics.
  for (const auto& kc : StatCards(st))
    if (kc.first == "CNT_H0" || kc.first == "CNT_MI" || kc.first == "CNT_MA") cards.push_back(kc);
  // When the write is refused the function returns false although R already holds the computed
  // figures.
  R.Written = SetSessionCards(Session, cards, {});
  return R.Written;
}

// ---------------------------------------------------------------- the area summary

bool CalcSessionSummary(TJob& Job, const std::string& Session, TLFITS& Scan, TSummaryResult& R) {
  std::string da, ti;
  Split(Session, da, ti);
  const int64_t steps = 4;
  if (!Job.Step(0, steps, Short7(Session) + " Calc [pU ... tDura]")) return false;
  TLFIOut& reg = LFIOReg();
  // The registry is emptied for this run, so maps made earlier, for this or another session, have
  // to be loaded or calculated again afterwards.
  reg.ClearAll();
  // A scan that already belongs to this session is reused. Otherwise it is linked and its headers
  // are read, since the time report and the duration below need its files.
  if (Scan.ScanName != Session || Scan.Count() == 0) {
    Scan.Link(ScanFolder(Session));
    if (!Scan.LoadHeaders(Job) || Job.Cancelled()) return false;
  }
  // the scan summary's centre, times, radius and angles
  Scan.ReadMEMainHeaderIfAny();
  const TStringList want =
      Wanted({"CONT", "W2QUV195", "W2QUV295", "LWb1", "LWr1", "LWb2", "LWr2"});
  reg.LoadOwn(da, ti, &want, false, &Job);
  if (Job.Cancelled()) return false;
  for (const char* n : {"W2QUV195", "LWb1"})
    if (!reg.GetFIOutDT(da, ti, n)) {
      WARNAbs("В сеансе "_cp + Session + " не рассчитана карта "_cp + n);
      return false;
    }
  // VW_1 and VW_2 need the VW1 and VW2 made by the lines before them. The CB0 line makes the map
  // that MakeStdFilters asks for.
  std::vector<std::string> lines = VWLines();
  for (const char* l : {"W2QUV=add(W2QUV295,W2QUV195)", "VW_1=sub(VW1,$VW1)",
                        "VW_2=sub(VW2,$VW2)", "CB0=rat(CONT,$CB0)"})
    lines.push_back(l);
  if (!RunLines(Job, lines, da, ti)) return false;
  if (!Job.Step(1, steps, Short7(Session) + " Calc [pU ... tDura]")) return false;
  const TFIOut* w2 = Loaded(da, ti, "W2QUV");
  if (!w2) return false;
  TARe values(1, 0.0);
  const size_t n = static_cast<size_t>(w2->nX) * static_cast<size_t>(w2->nY);
  values.reserve(n + 1);
  // All pixels go in here, without the continuum band that CalcCB0 applies to its histogram.
  for (size_t i = 0; i < n; ++i) values.push_back(w2->aData.Data()[i]);
  TPeakHist H;
  MakePeakHist(values, w2->nX, w2->nY, H);
  // The W2QUV values where the histogram crosses 70 percent of its peak height become Lo and Hi,
  // which MakeStdFilters then uses as filter bounds.
  const double level = 0.7 * H.PMax;
  PeakCrossings(H, level, R.Lo, R.Hi);
  // Lo equals Hi when the histogram falls to the level on neither side, because PeakCrossings then
  // gives the peak's x for both. The negated form also catches a NaN.
  if (!(R.Lo < R.Hi)) {
    WARNAbs("Что-то не так с гистограммой"_cp + kNl + "Max=Round(" + ShortSt(4, H.IMax) +
            ") Level=" + ShortSt(4, level) + kNl + " N=" + ShortSt(4, H.N) + " i_left=" +
            ShortSt(4, R.Lo) + " i_right=" + ShortSt(4, R.Hi));
    // The caller's list, if given, receives the histogram itself: x, count and smoothed count of
    // each bin.
    if (R.Error)
      for (int32_t i = 1; i < static_cast<int32_t>(H.X.size()); ++i)
        R.Error->Add(ShortSt(6, H.X[static_cast<size_t>(i)]) + " " +
                     ShortSt(6, H.Count[static_cast<size_t>(i)]) + " " +
                     ShortSt(6, H.Smooth[static_cast<size_t>(i)]));
    return false;
  }
  if (!Job.Step(2, steps, Short7(Session) + " Calc [pU ... tDura]")) return false;
  // Called for what it stores in the scan and its files; the report is dropped.
  SlitTimeReport(Scan);
  TStdFilters f;
  if (!MakeStdFilters(Session, R.Lo, R.Hi, f)) return false;
  // The letters in order: beyond the limb, umbra, penumbra, lowest brightness, W2QUV between Lo
  // and Hi, W2QUV from 0 to Lo.
  R.pLimb = f.A;
  R.pU = f.B;
  R.ppu = f.C;
  R.minCB0 = f.D;
  R.pB077 = f.E;
  R.pB007 = f.F;
  R.tDura = Scan.Duration;
  R.tDay = Scan.TMid;
  if (!Job.Step(3, steps, Short7(Session) + " Calc [pU ... tDura]")) return false;
  // Setting the eight cards and deleting the sixteen keys listed after them happen in one rewrite
  // of the header.
  R.Written = SetSessionCards(
      Session,
      {{"pLimb", FITCardRD("pLimb", 2, "part of the area outside the limb, %", R.pLimb)},
       {"pU", FITCardRD("pU", 2, "part of area occupied by Umbra, %", R.pU)},
       {"ppu", FITCardRD("ppu", 2, "part of area occupied by penumbra, %", R.ppu)},
       {"minCB0", FITCardRD("minCB0", 3, "minimum brightness on the map", R.minCB0)},
       {"pB077", FITCardRD("pB077", 3, "part of area W2QUV=0 at level 0.7", R.pB077)},
       {"pB007", FITCardRD("pB007", 3, "part of area W2QUV=0 before hist level 0.7", R.pB007)},
       {"tDura", FITCardRD("tDura", 2, "session duration in minutes", R.tDura)},
       {"tDay", FITCardRD("tDay", 4, "mid-session time of day", R.tDay)}},
      {"HLNMA_IX", "HLNMA_IY", "HLSMA_IX", "HLSMA_IY", "VLRMA_IX", "VLRMA_IY", "VLBMA_IX",
       "VLBMA_IY", "CMTMA_IX", "CMTMA_IY", "CMTMI_IX", "CMTMI_IY", "CNTH0_AX", "CNTH0_AY",
       "CNTH0_BX", "CNTH0_BY"});
  return R.Written;
}

// ---------------------------------------------------------------- BML

bool CalcBMLSummary(TJob& Job, const std::string& Session, TBMLResult& R) {
  std::string da, ti;
  Split(Session, da, ti);
  if (!Job.Step(0, 3, Short7(Session) + " Calc [maxBML, max/minBIV]")) return false;
  TLFIOut& reg = LFIOReg();
  // Whatever was registered before is dropped, so the maps below are built from data loaded for
  // this session.
  reg.ClearAll();
  const TStringList want = Wanted(
      {"CONT", "CONT2", "BML1", "BML2", "LIVp195", "LIVm195", "LIVp295", "LIVm295"});
  reg.LoadOwn(da, ti, &want, false, &Job);
  if (Job.Cancelled()) return false;
  // BIV needs BIV1 and BIV2 from the lines before it: a difference of 2 between LIVp195 and
  // LIVm195 gives 696.46 in BIV1. The CB0 map is required by CalcBMLFilt, which masks the pixels
  // with its band from 0.3 to 2.
  if (!RunLines(Job,
                {"Cnt=mid(CONT,CONT2)", "BIV1=mul(sub(LIVp195,LIVm195),348.23)",
                 "BIV2=mul(sub(LIVp295,LIVm295),233.6195)", "BIV=mid(BIV1,BIV2)",
                 "CB0=rat(CONT,$CB0)"},
                da, ti))
    return false;
  if (!Job.Step(1, 3, Short7(Session) + " Calc [maxBML, max/minBIV]")) return false;
  if (!CalcBMLFilt(Session, R.maBML1, R.maBML2, R.maBIV, R.miBIV)) return false;
  if (!Job.Step(2, 3, Short7(Session) + " Calc [maxBML, max/minBIV]")) return false;
  R.Written = SetSessionCards(
      Session,
      {{"maBML1", FITCardRD("maBML1", 1, "maxField by L=Q+U moment for 6301", R.maBML1)},
       {"maBML2", FITCardRD("maBML2", 1, "maxField by L=Q+U moment for 6302", R.maBML2)},
       {"maBIV", FITCardRD("maBIV", 1, "max Positive Field by COG of I\xB1V", R.maBIV)},
       {"miBIV", FITCardRD("miBIV", 1, "max Negative Field by COG of I\xB1V", R.miBIV)}},
      {});
  return R.Written;
}

// ---------------------------------------------------------------- disc geometry

bool MainKeyReal(const std::string& Key, double& Value) {
  // The own output file's header is asked first, then HmeSL if the key gave no text. A key found
  // in neither is no error: the result is true with Value 0, so callers must read 0 as "not
  // given". Only a text that is no number returns false.
  Value = 0;
  TLFIOut* r = LFIOOrNull();
  std::string t = r && r->HcvSL ? GetFITKey(Key, r->HcvSL.get(), 0, 72) : std::string();
  if (t.empty() && r && r->HmeSL && r->HmeSL->Count() > 0)
    t = GetFITKey(Key, r->HmeSL.get(), 0, r->HmeSL->Count() - 1);
  if (t.empty()) return true;
  int32_t code = 0;
  const double v = ValRealCode(TrimSp(t), code);
  if (code != 0) {
    WARNAbs("В Header-е cv-FITS файла в переменной "_cp + Key + kNl +
            " найдена некорректная запись для числа"_cp + kNl + "<" + t + ">");
    return false;
  }
  Value = v;
  return true;
}

void DiscGeometry(double X, double Y, double XC, double YC, double R, double kXY, double& rR,
                  double& CosTet) {
  // The root of kXY stretches x and shrinks y by the same factor: kXY = 4 doubles X and halves Y,
  // and 1 changes nothing. kXY must be positive and R must not be 0; CalcD2Circ replaces a zero
  // ratio and refuses a zero radius.
  const double k = std::sqrt(kXY);
  const double d = DistToCircle(TCirclePt{X * k, Y / k}, TCircle{XC, YC, R});
  // The distance to the circle is negative inside it, so adding 1 gives the distance from the
  // centre in radii. With R = 960 a point 576 from the centre has d = -384, rR = 0.6 and CosTet =
  // 0.8.
  rR = d / R + 1;
  const double v = 1 - rR * rR;
  // Beyond the limb v is negative and has no real root. The root of its magnitude with a minus
  // sign keeps the value finite and marks the pixel as outside: rR = 1.25 gives v = -0.5625 and
  // CosTet = -0.75.
  CosTet = v >= 0 ? std::sqrt(v) : -std::sqrt(-v);
}

// Computes the maps rR_LM and cosTet pixel by pixel from the two coordinate maps and the disc's
// keys. The registry gets them only after the last pixel, so a cancelled run leaves maps of these
// names from an earlier run in place. Names, if given, collects the names of the maps made.
bool CalcD2Circ(TJob& Job, const std::string& Session, std::vector<std::string>* Names) {
  std::string da, ti;
  Split(Session, da, ti);
  TLFIOut& reg = LFIOReg();
  if (!Job.Step(0, 2, Short7(Session) + " d2Circ")) return false;
  // the own file's main header (no maps) when the registry holds none or another file's
  const std::string own = GetCVFITName(da, ti);
  // A header held without a file name is accepted as it is; only a different, non-empty name
  // counts as another file's.
  auto other = [&] { return !reg.HcvFile.empty() && reg.HcvFile != own; };
  if (!reg.HcvSL || reg.HcvSL->Count() == 0 || other()) {
    const TStringList none;
    reg.LoadOwn(da, ti, &none, false, &Job);
  }
  const TStringList want = Wanted({"X_Coordinate", "Y_Coordinate"});
  reg.LoadMEx('0', da, ti, &want, false);
  TFIOut* X = reg.GetFIOutDT(da, ti, "X_Coordinate");
  if (!X) {
    WARNAbs("В сеансе "_cp + Session + " не найдена карта X_Coordinate"_cp);
    return false;
  }
  TFIOut* Y = reg.GetFIOutDT(da, ti, "Y_Coordinate");
  if (!Y) {
    WARNAbs("В сеансе "_cp + Session + " не найдена карта Y_Coordinate"_cp);
    return false;
  }
  if (!X->EnsureLoaded()) return false;
  // Tested again because the load above may not have brought the header. The centre and radius
  // read below must come from this session's file.
  if (!reg.HcvSL || reg.HcvSL->Count() == 0 || other()) {
    WARNAbs("d2Circ ERR: Header CV-FITS файла ещё не загружен в список LFIO!"_cp);
    return false;
  }
  if (!Y->EnsureLoaded()) return false;
  if (X->nX != Y->nX || X->nY != Y->nY) {
    WARNAbs("Карты X_Coordinate и Y_Coordinate разного размера!"_cp);
    return false;
  }
  double ra = 0, xc = 0, yc = 0, kxy = 0, solar = 0;
  if (!MainKeyReal("SOLRA_LM", ra) || !MainKeyReal("SOLXC_LM", xc) ||
      !MainKeyReal("SOLYC_LM", yc) || !MainKeyReal("SOLkXY", kxy) ||
      !MainKeyReal("SOLAR_RA", solar))
    return false;
  // Here 0 means that the key was not given: the ratio falls back to 1 and the radius to SOLAR_RA.
  // DiscGeometry divides by both the radius and the root of the ratio.
  if (kxy == 0) kxy = 1;
  const double R = ra != 0 ? ra : solar;
  if (R == 0) {
    WARNAbs("не задан радиус Солнца, $SOLRA_LM и $SOLAR_RA = 0!"_cp);
    return false;
  }
  // Cloning X gives two maps of the right size; each pixel is overwritten below.
  std::unique_ptr<TFIOut> rr = X->Clone(), ct = X->Clone();
  if (!rr || !ct) return false;
  rr->Name = "rR_LM";
  ct->Name = "cosTet";
  for (int32_t x = 0; x < X->nX; ++x) {
    // True at x = 0, 64, 128 and so on, so progress and cancelling are handled once in 64 columns
    // and not at each one.
    if ((x & 63) == 0 && !Job.Step(1, 2, "d2Circ x=" + IntStr(x))) return false;
    for (int32_t y = 0; y < X->nY; ++y) {
      double t = 0, c = 0;
      DiscGeometry(X->aData[x][y], Y->aData[x][y], xc, yc, R, kxy, t, c);
      rr->aData[x][y] = static_cast<float>(t);
      ct->aData[x][y] = static_cast<float>(c);
    }
  }
  if (Job.Cancelled()) return false;
  // The settings copied from X are replaced before the maps are registered. The kLoad value 8
  // passes the loaded tests (at least 2) and carries the bit by which RunLines picks maps to make
  // again.
  for (auto* m : {&rr, &ct}) {
    (*m)->kLoad = 8;
    (*m)->kSoft = 1;  // the own output file: never written into the inversion file
    (*m)->DaNum = '0';
    (*m)->MinMaxMean();
    // The old map of the name goes first, so that lookups by name find the new one.
    if (TFIOut* old = reg.GetFIOutDT(da, ti, (*m)->Name)) reg.Remove(old);
    // The name has to be taken before Add, since the move leaves the pointer empty.
    if (Names) Names->push_back((*m)->Name);
    reg.Add(std::move(*m));
  }
  return true;
}
