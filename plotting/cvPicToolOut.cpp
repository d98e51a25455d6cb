// The picture tool's points, curve operations, reference lines, statistics, reports and film.
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/cvIntOf.h"
#include "foundation/cvJob.h"
#include "foundation/cvLink.h"
#include "foundation/cvLit.h"
#include "foundation/cvSL.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "platform/Clipboard.h"
#include "plotting/cvCalc.h"
#include "plotting/cvCurveOps.h"
#include "plotting/cvFilm.h"
#include "plotting/cvGraph.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvPicTool.h"
#include "plotting/cvPictState.h"
#include "plotting/cvPlotShapes.h"

namespace {

// True only for a finite number. v is written in each case, with 0 for empty text or with whatever
// the parse gave on an error, so callers must look at the result before using v. Infinity and NaN
// are refused because they would spread into the curve data.
bool Number(const std::string& S, double& v) {
  const std::string T = TrimCtl(S);
  int32_t c = 0;
  v = T.empty() ? 0 : ValRealCode(T, c);
  return !T.empty() && c == 0 && std::isfinite(v);
}

// A number whose parse error is not checked: what could be read, else 0.
double Loose(const std::string& S) {
  double v = 0;
  return Number(S, v) ? v : 0.0;
}

// Tries a whole number first. Text that fails as an integer is read again as a real and clamped
// into the int32 range, so a huge value ends at the limit instead of overflowing, and text that is
// no number at all ends as 0.
int32_t LooseInt(const std::string& S) {
  int32_t c = 0;
  const int32_t v = ValIntCode(TrimCtl(S), c);
  return c == 0 ? v : IntClamp<int32_t>(Loose(S));
}

}  // namespace

// Ties control names to methods. The lambdas hold this, so the map must not outlive the tool. P is
// tested when a button is pressed, not here, because the plotter may come or go after
// installation.
void TPicTool::InstallOutputs() {
  auto& H = Handlers_;
  H["btPrevPoint"] = [this] { btPrevPointClick(); };
  H["btNextPoint"] = [this] { btNextPointClick(); };
  H["btDelPoint"] = [this] { btDelPointClick(); };
  H["btSetPoint"] = [this] { btSetPointClick(); };
  H["btAddPoint"] = [this] { btAddPointClick(); };
  H["cbAutoDel"] = [this] { cbAutoDelClick(); };
  H["btOper"] = [this] { btOperClick(); };
  // The comma expression runs left to right: change the curves, refresh the controls, then redraw,
  // so both the controls and the picture see the new data.
  H["btPicSubtract"] = [this] { if (P) { SubCompare(*P), Refresh(), P->PlayOnce(); } };
  H["btPicAdd"] = [this] { if (P) { MeanWithCompare(*P), Refresh(), P->PlayOnce(); } };
  H["btPicDivide"] = [this] { if (P) { DivByCompare(*P), Refresh(), P->PlayOnce(); } };
  H["btIPOLLine"] = [this] { btIPOLLine0Click(); };
  H["btIPOLSpline"] = [this] { btIPOLSpline0Click(); };
  H["btInvertIndex"] = [this] { btInvertIndexClick(); };
  H["btNormolize"] = [] {};  // "n" does nothing
  H["btDoSmooth"] = [this] { btDoSmoothClick(); };
  H["btHistGra"] = [this] { btHistGraClick(); };
  H["cbSmooth"] = [this] { cbSmoothChange(); };
  // the smoothing count shares the X overlap's handler, which reads edTileX
  H["edNInterval"] = [this] { edTileChange(true); };
  H["btLineX"] = [this] { btLineXClick(); };
  H["btLineY"] = [this] { btLineYClick(); };
  H["btNewGraf"] = [this] { btNewGrafClick(); };
  H["btGraHist"] = [this] { btGraHistClick(); };
  H["btPicStat"] = [this] { btPicStatClick(); };
  H["btPrint"] = [this] { btPrintClick(); };
  H["btOXReport"] = [this] { btOXReportClick(); };
  H["btPLOTTERReport"] = [this] { btPLOTTERReportClick(); };
  H["btOpenGraphTunes"] = [this] { btOpenGraphTunesClick(); };
  H["btGIF"] = [this] { btGIFClick(); };
}

// ---------------------------------------------------------------- points

void TPicTool::ResetActivePoint(int32_t I) {
  TOneGraph* G = CurGraph();
  if (!G) return;
  // Points are numbered from 1 and slot 0 of AX and AY is not a point, so the valid range is 1..N.
  // Anything else is reported and leaves IA as it was; with N = 0 every index is refused.
  if (I < 1 || I > G->N) {
    Warn("все проверки уже сделаны, НО ResetActivePoint I="_cp + IntStr(I) + " вне 1.."_cp +
         IntStr(G->N));
    return;
  }
  G->IA = I;
  const double x = G->AX[static_cast<size_t>(I)], y = G->AY[static_cast<size_t>(I)];
  P->WorldWinXY = TPointRe{x, y};
  // The pixel position needs both the device and the world windows. The graph's view is set first
  // because WToPixR converts by it. Without them ViewXY keeps its old value, while the world
  // position above is already updated.
  if (P->Gra && P->LWorldWin) {
    P->SetGraphView(*G);
    const TPointRe D = P->Gra->WToPixR(x, y);
    P->ViewXY = TPoint{RoundEven(D.X), RoundEven(D.Y)};
  }
  // btSetPointClick and btAddPointClick read these same fields back, so the text put here is the
  // starting value for an edit.
  Put("edMouseWX", ShortSt(8, x));
  Put("edMouseWY", ShortSt(8, y));
  P->PlayOnce();
}

// Steps back with wraparound. With N = 5, point 3 goes to 2 and point 1 goes to 5; IA = 0 also
// lands on the last point, since the test is IA < 2.
void TPicTool::btPrevPointClick() {
  if (!ValidCur()) return;
  const TOneGraph& G = *CurGraph();
  if (!G.IAUsed) return;
  ResetActivePoint(G.IA < 2 ? G.N : G.IA - 1);
}

// Steps forward with wraparound. With N = 5, point 5 gives 6 > 5 and so goes to 1; IA = 0 also
// goes to 1.
void TPicTool::btNextPointClick() {
  if (!ValidCur()) return;
  const TOneGraph& G = *CurGraph();
  if (!G.IAUsed) return;
  ResetActivePoint(G.IA + 1 > G.N ? 1 : G.IA + 1);
}

// Refuses to remove the only point left, so a curve is not emptied from here. The index is copied
// first because the follow-up choice needs the place that was deleted.
void TPicTool::btDelPointClick() {
  if (!ValidCur()) return;
  TOneGraph& G = *CurGraph();
  const int32_t A = G.IA;
  if (A <= 0 || !G.IAUsed || G.N <= 1) return;
  G.DeletePoint(A);
  // The point after the deleted one now has index A and becomes active. If the last was deleted,
  // say A = 5 with N now 4, the choice falls back to 4.
  ResetActivePoint(A > G.N ? A - 1 : A);
}

void TPicTool::btSetPointClick() {
  double x = 0, y = 0;
  for (const char* E : {"edMouseWX", "edMouseWY"}) {
    // The ninth character is the only one that differs between the two names, so it selects both
    // the target variable and the warning text. Renaming either control must keep that position.
    double& v = E[8] == 'X' ? x : y;
    if (!Number(Get(E), v)) {
      Warn(E[8] == 'X' ? "В поле WX не число!"_cp : "В поле WY не число!"_cp);
      Put(std::string(E) + ".Focus", "1");
      return;
    }
  }
  // The fields are checked before P, so a bad number is reported and focused even when there is no
  // plotter. Nothing is moved until both values have been read.
  if (!P) return;
  P->PointSetWPos(x, y);
  P->PlayOnce();
}

// Needs an active point: IA nonzero and IAUsed set. Both coordinates are read before AddPointAt is
// called, so an error in the second field leaves the curve unchanged.
void TPicTool::btAddPointClick() {
  if (!ValidCur()) return;
  const TOneGraph& G = *CurGraph();
  if (G.IA == 0 || !G.IAUsed) return;
  double x = 0, y = 0;
  for (const char* E : {"edMouseWX", "edMouseWY"}) {
    double& v = E[8] == 'X' ? x : y;
    if (!Number(Get(E), v)) {
      Warn(E[8] == 'X' ? "В поле WX не число!"_cp : "В поле WY не число!"_cp);
      Put(std::string(E) + ".Focus", "1");
      return;
    }
  }
  P->AddPointAt(x, y);
  Refresh();
  P->PlayOnce();
}

// ---------------------------------------------------------------- curve operations

void TPicTool::cbAutoDelClick() {
  if (P) P->AutoDelOnPicModify = On("cbAutoDel");
}

// The operand is read with Loose, so empty or unreadable text acts as 0 with no warning.
// btIPOLClick treats the same field strictly.
void TPicTool::btOperClick() {
  if (!P) return;
  AddModifPic(*P, Get("cbOperator"), On("cbZoomX"), On("cbZoomY"), Loose(Get("edOperand")));
  Refresh();
  P->PlayOnce();
}

void TPicTool::btIPOLClick(char Method) {
  double s = 0;
  // A bad operand stops the resampling here instead of turning into 0. Zero itself passes as a
  // valid number and goes on to ResampleCurPic.
  if (!Number(Get("edOperand"), s)) {
    Warn("&&&&&&&&");
    return;
  }
  if (!P) return;
  ResampleCurPic(*P, Method, s);
  Refresh();
  P->PlayOnce();
}

void TPicTool::btInvertIndexClick() {
  if (!P) return;
  MirrorCurPic(*P);
  Refresh();
  P->PlayOnce();
}

// Reads the bin borders from the first line of the memo only. An empty memo warns and gives an
// empty array, which btDoSmoothClick still hands to MeanYBinned.
TARe TPicTool::GridX() {
  const std::string Memo = MainGet("memoGridX");
  TARe A;
  if (Memo.empty()) {
    Warn("Заполните на странице Graf поле Memo, \r\nкоторое должно содержать список границ вектора вдоль X"_cp);
    return A;
  }
  // With no line break e is npos, and substr then takes the whole memo.
  const size_t e = Memo.find_first_of("\r\n");
  StrToARe(Memo.substr(0, e), A);
  return A;
}

// Picks the operation by the text of cbSmooth. The number is read for every item, though diff,
// intg, 2, 3, eq_P and Xgrid do not use it. Text that matches no item goes to the last branch with
// an empty method name.
void TPicTool::btDoSmoothClick() {
  if (!P) return;
  const double v = Loose(Get("edNInterval"));
  const std::string It = Get("cbSmooth");
  if (It == "diff") DiffCurPic(*P);
  else if (It == "intg") IntegralCurPic(*P);
  else if (It == "2") AddApproxCurPic(*P, "MEAN2", 2);
  else if (It == "3") AddApproxCurPic(*P, "MEAN3", 3);
  else if (It == "N") {
    // Zero source points per averaged point has no meaning, and unreadable text also arrives here
    // as 0. The return skips the refresh and redraw because no curve was added.
    if (v == 0) return;
    AddApproxCurPic(*P, "MEANSmooth", v);
  } else if (It == "gauss") AddApproxCurPic(*P, "GAUSS", v);
  else if (It == "eq_N") AddApproxCurPic(*P, "X_comb", v);
  else if (It == "eq_P") AddApproxCurPic(*P, "MEANeqP", 0);
  else if (It == "eq_x/N") AddApproxCurPic(*P, "MEAN_x_N", v);
  else if (It == "eq_W") AddApproxCurPic(*P, "MEANeqW", v);
  else if (It == "Xgrid") MeanYBinned(*P, GridX());
  else AddApproxCurPic(*P, "", v);
  Refresh();
  P->PlayOnce();
}

// Does the same smoothing as item N of btDoSmoothClick, whatever cbSmooth currently shows, and
// likewise does nothing for 0.
void TPicTool::btHistGraClick() {
  const double v = ValReal(TrimCtl(Get("edNInterval")));
  if (v == 0 || !P) return;
  AddApproxCurPic(*P, "MEANSmooth", v);
  Refresh();
  P->PlayOnce();
}

// Shows the number field only for items that use it. The hidden ones must match the branches of
// btDoSmoothClick that ignore the number, so a new item needs a change in both places.
void TPicTool::cbSmoothChange() {
  const std::string It = Get("cbSmooth");
  // The button is first put back to its usual place because Xgrid moves it; otherwise it would
  // stay there after another item is chosen.
  Put("btOpenGraphTunes.Left", "282");
  Put("btOpenGraphTunes.Top", "299");
  if (It == "diff" || It == "intg" || It == "2" || It == "3" || It == "eq_P") {
    Put("edNInterval.Visible", "0");
    return;
  }
  if (It == "Xgrid") {
    Put("edNInterval.Visible", "0");
    Put("btOpenGraphTunes.Left", "3");
    Put("btOpenGraphTunes.Top", "171");
    return;
  }
  Put("edNInterval.Visible", "1");
  // This general hint remains for eq_N and for any item not named below.
  std::string Hint = "Параметр сглаживания"_cp;
  if (It == "N") Hint = "Число исходных точек на одну усредненную"_cp;
  else if (It == "gauss") Hint = "Ширина гауссианы в единицах измерения X"_cp;
  else if (It == "eq_x/N") Hint = "Число равных по X отрезков"_cp;
  else if (It == "eq_W") Hint = "Ширина интервала усреднения"_cp;
  Put("edNInterval.Hint", Hint);
}

// ---------------------------------------------------------------- reference lines

void TPicTool::btLineYClick() {
  if (!P) return;
  double x = 0;
  // The position comes from the clipboard or from edMouseWX. Clipboard text that is no number
  // gives a warning, while a bad field just ends the click.
  if (On("btClipBrdSrc")) {
    const std::string T = TrimCtl(platform::ClipboardText());
    if (!Number(T, x)) {
      Warn("В ClipBoard НЕ ЧИСЛО: <"_cp + T + ">");
      return;
    }
  } else if (!Number(Get("edMouseWX"), x)) {
    return;
  }
  AddVLineN(*P, LooseInt(Get("edOperand")), x, Loose(Get("edWY1")), Loose(Get("edWY2")));
  Refresh();
  P->PlayOnce();
}

// Adds level lines from X1 to X2. The clipboard may hold many heights, one per text line, and each
// good one adds a line; a bad one is reported and the loop goes on. Without the clipboard,
// edMouseWY gives a single height.
void TPicTool::btLineXClick() {
  if (!P) return;
  const double X1 = Loose(Get("edWX1")), X2 = Loose(Get("edWX2"));
  const int32_t n = LooseInt(Get("edOperand"));
  if (On("btClipBrdSrc")) {
    std::string T = platform::ClipboardText();
    for (char& c : T)
      if (c == '\t') c = ' ';
    size_t a = 0;
    while (a <= T.size()) {
      size_t e = T.find('\n', a);
      if (e == std::string::npos) e = T.size();
      const std::string L = TrimCtl(T.substr(a, e - a));
      a = e + 1;
      // A final line break makes one empty piece at the end, which is dropped silently. For
      // "1\n2\n" the size is 4: after "2" a is 4, the next piece is empty and a becomes 5, so the
      // loop stops. An empty line in the middle does get the warning.
      if (L.empty() && a > T.size()) break;
      double y = 0;
      if (Number(L, y)) AddLevelLineDef(*P, n, X1, X2, y);
      else Warn("В ClipBoard НЕ ЧИСЛО: <"_cp + L + ">");
    }
  } else {
    double y = 0;
    if (!Number(Get("edMouseWY"), y)) return;
    AddLevelLineDef(*P, n, X1, X2, y);
  }
  Refresh();
  P->PlayOnce();
}

// ---------------------------------------------------------------- new graph, histogram, statistics

void TPicTool::btNewGrafClick() {
  // The hooks in Plotting() may be unset, so each is tested before the call; in its absence the
  // name of the wanted function is reported.
  if (Plotting().PlayGraphic) Plotting().PlayGraphic();
  else cvlink::NotAvailable("TCorvesta.PlayGraphic");
}

void TPicTool::btGraHistClick() {
  if (!ValidCur()) return;
  const TOneGraph& G = *CurGraph();
  if (Plotting().PlotHistogram) Plotting().PlotHistogram(G.AX, "hist(" + G.OYName + ")");
  else cvlink::NotAvailable("TCorvesta.PlotHistogram");
}

void TPicTool::btPicStatClick() {
  if (!ValidCur()) return;
  const TOneGraph& G = *CurGraph();
  // Copies slots 0..N, which takes N + 1 elements because points start at 1. Both arrays must be
  // at least that long; anything stored beyond N stays out of the statistics.
  TARe X(G.AX.begin(), G.AX.begin() + G.N + 1), Y(G.AY.begin(), G.AY.begin() + G.N + 1);
  const TCalcStat S = CalcStatOf(X, Y, -1);
  if (Plotting().ShowCalcStat) Plotting().ShowCalcStat(S);
  else cvlink::NotAvailable("FCalc.ShowStat");
}

// ---------------------------------------------------------------- reports

void TPicTool::btPrintClick() {
  if (!P || !Plotting().EditText) return;
  Plotting().EditText("PLOTTER.ReportCurPic", *P->CurPicText());
}

void TPicTool::btOXReportClick() {
  if (!P || !Plotting().EditText) return;
  // Without world windows the editor still opens, with an empty list.
  auto L = P->LWorldWin ? P->LWorldWin->Report() : std::make_unique<TStringList>();
  Plotting().EditText("PLOTTER.OX_Report", *L);
}

void TPicTool::btPLOTTERReportClick() {
  if (!P) return;
  TStringList L;
  // Pict may be null. It then counts as hidden, and the flags below read Off because each one
  // tests Pict first.
  const bool Vis = Pict && Pict->W.Visible();
  if (!Vis) L.Add("Форма для вывода графиков СКРЫТА!"_cp);
  auto OnOff = [](bool b) { return std::string(b ? "On" : "Off"); };
  L.Add("PLOTTER=" + OnOff(Pict && Pict->PlotterOn) + " CORA=" + OnOff(Pict && Pict->CORA) +
        " ZEE=" + OnOff(Pict && Pict->ZEE) + " Mod=" + OnOff(Pict && Pict->Mod));
  // With no device the few lines gathered so far go out as one warning, and the return keeps the
  // code below from dereferencing a null Gra.
  if (!P->Gra) {
    L.Add("Система PLOTTER не инициирована (PLOTTER.Gra=NIL)!"_cp);
    std::string T;
    for (int i = 0; i < L.Count(); ++i) T += (i ? "\r\n" : "") + L[i];
    Warn(T);
    return;
  }
  const TGRAF& G = *P->Gra;
  L.Add("PLOTTER.Gra: OnRun=" + IntHex8(static_cast<uint32_t>(G.OnRun)) +
        " IdRun=" + IntStr(G.IdRun) + " PLOTTER.GraId=" + IntStr(P->GraId));
  L.Add(G.OwnerName.empty() ? std::string("PLOTTER.Gra.Owner Not Assigned!")
                            : "PLOTTER.Gra.Owner.ClassName =" + G.OwnerName);
  L.Add("Graf.Device=<" + (GRAF ? GRAF->DeviceName : G.DeviceName) + ">");
  // Adds only lines not yet in the list, so text common to both reports appears once. Blank
  // separators are added with L.Add directly, since this filter would drop the second one.
  auto AddNew = [&L](const TStringList& R) {
    for (int i = 0; i < R.Count(); ++i)
      if (L.IndexOf(R[i]) < 0) L.Add(R[i]);
  };
  L.Add("");
  L.Add("============= Gra REPORT ============");
  AddNew(*G.Report());
  L.Add("");
  L.Add("============= PLOTTER REPORT ============");
  AddNew(*P->PlotterReport());
  if (Plotting().EditText) Plotting().EditText("Gra&PLOTTER REPORT", L);
}

void TPicTool::btOpenGraphTunesClick() {
  if (Plotting().ShowPage) Plotting().ShowPage("TabGraf");
  else cvlink::NotAvailable("ShowPageByName(TabGraf)");
}

// ---------------------------------------------------------------- the film

bool TPicTool::btGIFClick() {
  if (!P) return false;
  // Frames are drawn through the off-screen bitmap, so the film needs shading on and a bitmap
  // present before anything else is asked.
  if (!P->Gra || !P->Gra->Shade || !P->Gra->ShadeBMP) {
    Warn("btGIF-Make: Graf Not in QShade!");
    return false;
  }
  if (!P->LGraph) {
    Warn("btGIF-Make: LGraph Not Assigned!");
    return false;
  }
  const bool Both = MainGet("cb_gif_2side") == "1";
  uint16_t Delay = 0;
  if (!FilmDelay(MainGet("ed_tGIF"), Delay)) return false;
  const TOneGraph* G = CurGraph();
  const std::string Title = G ? G->Name : std::string("film");
  std::string File, Err;
  if (Plotting().FilmFile) File = Plotting().FilmFile(Title, Err);
  else Err = cvlink::NotAvailableText("cvDirListFile(CORA, GIF)");
  if (File.empty()) {
    Warn("btGIF-Make: файл фильма не задан: "_cp + Err);
    return false;
  }
  // The frames are shared because the job may run after this method has returned; the copy of the
  // pointer held by Work keeps them alive. Delay and File are captured by value for the same
  // reason.
  auto Frames = std::make_shared<std::vector<TDib>>();
  // All drawing is finished here, before the job starts, so the job itself only writes and does
  // not touch the plotter.
  FilmFrames(*P, Both, *Frames);
  if (Frames->empty()) {
    Warn("btGIF-Make: ни один кадр не нарисован, фильм не записан"_cp);
    return false;
  }
  auto Work = [Frames, Delay, File](TJob& J) {
    if (!FilmWrite(*Frames, Delay, File, J)) J.Warn("GIF: фильм не записан (отменено)"_cp);
  };
  if (Plotting().RunJob) {
    Plotting().RunJob("GIF " + File, Work, {});
  } else {
    TJob J("GIF " + File);
    RunJob(J, Work);
  }
  // True means the job was started or run, not that the file was written; a failed write is
  // reported through the job's own warning.
  return true;
}
