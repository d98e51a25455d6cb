// The plotter's interaction: point edits of the current graph, the nearest-graph search, device
// to world conversion, the current graph's world-window ranges, the tool refresh and the grids,
// and the two text reports.
#include <algorithm>
#include <cmath>

#include "foundation/cvArr.h"
#include "foundation/cvFunc.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSL.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "plotting/cvPLOT.h"

namespace {

// Edits points of the current graph, finds the graph nearest to a device position, adjusts world
// windows, and copies the resulting state into the tool, the grids and two text reports. Graph,
// point and window numbers count from 1, and k = 0 means no current graph. IA is the active point
// and IB the fulcrum, while WorldWinXY and ViewXY remember the active point in world and device
// units and must follow each edit. Conversions between the two units need SetGraphView first,
// because each graph has its own tile and world windows.
std::string B01(bool v) { return v ? "1" : "0"; }

// Fails on blank text, on a parse error and on infinite or NaN values. The output may already be
// overwritten when it fails, so callers set their default again after a false result.
bool ReadReal(const std::string& S, double& v) {
  int32_t Code = 0;
  const std::string T = TrimCtl(S);
  if (T.empty()) return false;
  v = ValRealCode(T, Code);
  return Code == 0 && std::isfinite(v);
}

double& At(TARe& A, int32_t i) { return A[static_cast<size_t>(i)]; }

}  // namespace

// ---------------------------------------------------------------- device of a graph

void TPLOTTER::SetGraphView(const TOneGraph& G) {
  // The area is looked up by the graph's chain, then the current area is tried, and a
  // default-constructed area serves when neither exists. A viewport can therefore be set even with
  // no area list.
  const TArrPlot Unit;
  TArrPlot* A = LPlot ? ArrPlotByID(G.Chain) : nullptr;
  if (!A) A = ArrPlot();
  Gra->VIPO10Rect((A ? *A : Unit).TileRect(G.nXnY_Index));
  const TRangeRe X = G.XRange(*LWorldWin), Y = G.YRange(*LWorldWin);
  // the replay has shown what this window warns of: a click or an edit only logs it
  int32_t i = GraphCount();
  while (i > 0 && Graph(i) != &G) --i;
  // The number names the graph in the log. The search above ends at 0 when G is not an element of
  // the list itself, for example a copy, because it compares addresses.
  TReplayScope Echo(ReplayWarns, "G" + IntStr(i));
  Gra->WINDOW(X.Lo, X.Hi, Y.Lo, Y.Hi);
}

// ---------------------------------------------------------------- point edits

void TPLOTTER::PointMove(char Key) {
  // Left and right move the active point by one device pixel, while up and down move it by the
  // step from the tool and may carry neighbouring points along, depending on the edit mode. Other
  // keys are ignored.
  if (GraphCount() == 0 || (Key != 'L' && Key != 'R' && Key != 'U' && Key != 'D')) return;
  if (!ChkCurPic()) return;
  TOneGraph& G = *CurPict();
  // An active point that is not in use is not moved.
  if (!G.IAUsed) return;
  const int32_t IA = G.IA;
  if (IA < 1 || IA > G.N) {
    PlotWarn("PointMove ОШИБКА неправильный индекс активной точки IA="_cp + IntStr(IA) +
             " N=" + IntStr(G.N));
    return;
  }
  // Both remembered coordinates must still agree with the arrays within 1e-10. This stops an edit
  // when the data or the current graph has changed since the point was remembered, so code that
  // moves the active point must update WorldWinXY too.
  if (std::fabs(At(G.AX, IA) - WorldWinXY.X) > 1e-10) {
    PlotWarn("PointMove ОШИБКА - значение точки X не совпадает с запомненным!"_cp);
    return;
  }
  if (std::fabs(At(G.AY, IA) - WorldWinXY.Y) > 1e-10) {
    PlotWarn("PointMove ОШИБКА - значение точки Y не совпадает с запомненным!"_cp);
    return;
  }
  // The step is in device pixels, not world units, and applies to vertical moves only. Unreadable
  // text gives a step of 1.
  double s = 1;
  if (!ReadReal(Tools->MainGet("edMoveStepP"), s)) s = 1;
  if (!Gra || !LWorldWin) return;
  SetGraphView(G);
  const double x0 = At(G.AX, IA), y0 = At(G.AY, IA);
  // The column is rounded to a whole pixel but the row stays fractional, so a vertical step such
  // as 0.25 still moves the point.
  int32_t px = RoundEven(Gra->WXToPixR(x0));
  double py = Gra->WYToPixR(y0);
  switch (Key) {
    case 'L': --px; break;
    case 'R': ++px; break;
    case 'U': py -= s; break;  // device rows grow downwards
    default: py += s; break;
  }
  if ((Key == 'L' || Key == 'R') && px != ViewXY.X) {
    WorldWinXY.X = Gra->PixRToWX(px);
    At(G.AX, IA) = WorldWinXY.X;
    ViewXY.X = px;
  }
  if (Key == 'U' || Key == 'D') {
    const double y = Gra->PixRToWY(py);
    // The shift is taken in world units from the point's old value, so its sign and size follow
    // the scale of the Y window. A step of 2 pixels on an axis with 0.1 units per pixel gives d =
    // 0.2 or -0.2.
    const double d = y - y0;
    if (y != WorldWinXY.Y) {
      const std::string Kind = TrimCtl(Tools->MainGet("cbMoveKind"));
      // The first letter of the mode text picks the edit, so renaming an item in that box can
      // change what the keys do. Empty or unknown text leaves the graph alone.
      const char M = Kind.empty() ? 0 : Kind[0];
      const int32_t IB = G.IB;
      // An index outside 1..N gives 0 here instead of reading past the array; only the two ramp
      // modes use xb.
      const double xb = IB >= 1 && IB <= G.N ? At(G.AX, IB) : 0;
      bool Changed = true;
      switch (M) {
        case 'P':
          for (int32_t i = 1; i <= G.N; ++i) At(G.AY, i) += d;
          break;
        case 'H': At(G.AY, IA) = y; break;
        case 'L': AReAddRamp(G.AY, G.AX, d, x0, xb); break;
        case 'B': AReAddRampPos(G.AY, G.AX, d, x0, xb); break;
        case 'T': {
          double a = 0, b = 0;
          if (!ReadReal(Tools->MainGet("edStepX"), a)) a = 0;
          if (!ReadReal(Tools->MainGet("edHalfWidth"), b)) b = 0;
          // The width passed on is the product of the two fields, so 0.05 and 3 give 0.15. A field
          // that cannot be read counts as 0.
          AReAddGauss(G.AY, G.AX, d, x0, a * b);
          break;
        }
        default: Changed = false; break;
      }
      if (Changed) {
        // The value is read back from the array rather than taken from y, so that the next call's
        // comparison with WorldWinXY holds exactly whatever the chosen edit did to this point.
        WorldWinXY.Y = At(G.AY, IA);
        ViewXY.Y = RoundEven(py);
        G.ToPicTool(*Tools, Win(), *LWorldWin);
      }
    }
  }
  Tools->ToolSet({{"edMouseWX", ShortSt(8, WorldWinXY.X)}, {"edMouseWY", ShortSt(8, WorldWinXY.Y)}});
  // The callback is optional and receives the whole Y array. It also runs when the key left the
  // data unchanged, so it is no proof of an edit.
  if (Plotting().EditedGraph) Plotting().EditedGraph(G.Name, G.AY);
}

// Puts the active point at given world coordinates without touching its neighbours. Each
// coordinate is compared with WorldWinXY and, if different, written to the array, the remembered
// position and the tool together. Without a canvas the data still changes, but ViewXY keeps its
// old pixel.
void TPLOTTER::PointSetWPos(double x, double y) {
  TOneGraph* G = CurPict();
  if (!G) {
    PlotWarn("PLOTTER.PointSetWPos ERROR CurPict is Absent!");
    return;
  }
  if (G->IA <= 0 || G->IA > G->N) {
    PlotWarn("PLOTTER.PointSetWPos ERROR ActivePoint Has No proper index IA=" + IntStr(G->IA));
    return;
  }
  if (Gra && LWorldWin) SetGraphView(*G);
  if (x != WorldWinXY.X) {
    WorldWinXY.X = x;
    At(G->AX, G->IA) = x;
    if (Gra) ViewXY.X = Gra->WXToPix(x);
    Tools->ToolSet({{"edMouseWX", ShortSt(8, x)}});
  }
  if (y != WorldWinXY.Y) {
    WorldWinXY.Y = y;
    At(G->AY, G->IA) = y;
    if (Gra) ViewXY.Y = Gra->WYToPix(y);
    Tools->ToolSet({{"edMouseWY", ShortSt(8, y)}});
  }
}

void TPLOTTER::AddPointAt(double x, double y) {
  TOneGraph* G = CurPict();
  if (!G || G->N < 1) return;
  // The sign lets one scan serve rising and falling X. For X = 5, 3, 1 and x = 4, dir is -1: point
  // 1 gives (4 - 5) * -1 = 1 and is passed, point 2 gives -1 and stops the scan, so the new point
  // goes in at 2. An x beyond the last point ends at N + 1. The scan relies on X being sorted.
  const double dir = At(G->AX, 1) > At(G->AX, G->N) ? -1 : 1;
  int32_t i = 1;
  while (i <= G->N && (x - At(G->AX, i)) * dir > 0) ++i;
  // In sorted data an equal X can only be where the scan stopped, so one comparison is enough. It
  // is exact: a point that differs in the last digit is accepted.
  if (i <= G->N && At(G->AX, i) == x) {
    PlotWarn("Нельзя добавить точку к графику, так как уже существует точка с тем же X="_cp +
             ShortSt(9, x));
    return;
  }
  G->InsertPoint(i, x, y);
  G->IA = i;
  G->IAUsed = true;
  // The new point is now the active one, so both remembered positions must move with it, or
  // PointMove would refuse the next key.
  WorldWinXY = TPointRe{x, y};
  if (Gra && LWorldWin) {
    SetGraphView(*G);
    ViewXY = TPoint{Gra->WXToPix(x), Gra->WYToPix(y)};
  }
  Tools->ToolsRefresh();
}

// Works between the active point and the fulcrum, so both must be in use and lie within 1..N;
// otherwise it returns without a warning. It changes only the Y array and asks for no replay or
// refresh itself.
void TPLOTTER::FlattenCurPic() {
  if (GraphCount() == 0 || !ChkCurPic()) return;
  TOneGraph& G = *CurPict();
  if (!G.IAUsed || !G.IBUsed || G.IA == 0) return;
  if (G.IA < 1 || G.IA > G.N || G.IB < 1 || G.IB > G.N) return;
  AReLinBridge(G.AY, G.AX, G.IA, G.IB);
}

void TPLOTTER::SetFulcrum() {
  if (!ChkCurPic()) return;
  TOneGraph& G = *CurPict();
  if (!G.IAUsed || G.IA <= 0) return;
  G.IBUsed = true;
  // The active point becomes the fulcrum and IA is cleared, so another point has to be picked
  // before PointMove accepts a key again.
  G.IB = G.IA;
  G.IA = 0;
  // All MainGet calls are finished before MainSet runs, because the list is built first. The old
  // active-point texts therefore reach the fulcrum fields before the zeros overwrite their source.
  Tools->MainSet({{"edOneG_IX", Tools->MainGet("edAneG_IX")},
                  {"edOneG_IY", Tools->MainGet("edAneG_IY")},
                  {"edOneG_I", Tools->MainGet("edAneG_I")},
                  {"edAneG_IX", "0"},
                  {"edAneG_IY", "0"}});
  ToolsRefresh();
}

void TPLOTTER::DeleteFulcrum() {
  if (!ChkCurPic()) return;
  TOneGraph& G = *CurPict();
  G.IBUsed = false;
  if (LWorldWin) G.ToPicTool(*Tools, Win(), *LWorldWin);
}

// ---------------------------------------------------------------- the mouse

TPLOTTER::THit TPLOTTER::HitTest(double px, double py, double Dist2) {
  THit H;
  H.Dist2 = Dist2;
  if (GraphCount() == 0 || !Gra || !LWorldWin) return H;
  int32_t Index1 = 0;
  double DistP1 = 0;
  for (int32_t n = 1; n <= GraphCount(); ++n) {
    const TOneGraph& G = *Graph(n);
    // Distances are comparable only in device units, so each graph is measured under its own view.
    // Afterwards the canvas keeps the view of the last graph tested, not that of the current one.
    SetGraphView(G);
    int32_t Index = 0;
    double DP = 0, DC = 0;
    Gra->NearestOnCurve(&G.AX, &G.AY, px, py, Index, DP, DC);
    // The two nearest graphs are kept in one pass. Distances 5, 3, 4 with a limit of 10 go as
    // follows: graph 1 leads with 5, graph 2 takes the lead and pushes graph 1 to second, then
    // graph 3 replaces it with 4. The caller's Dist2 limits only a graph that enters directly as
    // second; a former leader takes that place at any distance. On a tie the earlier graph stays.
    if (n == 1) {
      H.Pic1 = n, H.Dist1 = DC, Index1 = Index, DistP1 = DP;
    } else if (DC < H.Dist1) {
      H.Pic2 = H.Pic1, H.Dist2 = H.Dist1;
      H.Pic1 = n, H.Dist1 = DC, Index1 = Index, DistP1 = DP;
    } else if (DC < H.Dist2) {
      H.Pic2 = n, H.Dist2 = DC;
    }
  }
  H.Index = Index1;
  H.DistP = DistP1;
  // An index below 1 means no point was found, and X and Y then keep their initial values.
  if (H.Index >= 1) {
    const TOneGraph& G = *Graph(H.Pic1);
    H.X = G.AX[static_cast<size_t>(H.Index)];
    H.Y = G.AY[static_cast<size_t>(H.Index)];
  }
  auto Title = [&](int32_t n) {
    const TOneGraph* G = n > 0 ? Graph(n) : nullptr;
    return G ? G->Name : std::string();
  };
  Tools->MainSet({{"edTargetMX", ShortSt(8, px)},
                  {"edTargetMY", ShortSt(8, py)},
                  {"edTargetPic1N", IntStr(H.Pic1)},
                  {"edTargetPic2N", IntStr(H.Pic2)},
                  {"edTargetPoint", IntStr(H.Index)},
                  {"edTargetDist1", ShortSt(5, H.Dist1)},
                  {"edTargetDist2", ShortSt(5, H.Dist2)},
                  {"edTargetDistP", ShortSt(5, H.DistP)},
                  {"edTargetPX", ShortSt(5, H.X)},
                  {"edTargetPY", ShortSt(5, H.Y)},
                  {"edTargetPic1Name", Title(H.Pic1)},
                  {"edTargetPic2Name", Title(H.Pic2)}});
  return H;
}

// Converts with the view of graph k and gives (0, 0) when there is no such graph, canvas or window
// list. An empty graph list also resets k to 0.
TPointRe TPLOTTER::DevToWorld(double px, double py) {
  if (!LGraph || LGraph->empty()) k = 0;
  if (k <= 0) return TPointRe{0, 0};
  const TOneGraph* G = Graph(k);
  if (!G || !Gra || !LWorldWin) return TPointRe{0, 0};
  SetGraphView(*G);
  return TPointRe{Gra->PixRToWX(px), Gra->PixRToWY(py)};
}

// ---------------------------------------------------------------- world-window ranges

void TPLOTTER::SetCurWWRange(bool doX, bool doY, double xmin, double xmax, double ymin,
                             double ymax) {
  const TOneGraph* G = CurPict();
  if (!G || !LWorldWin) return;
  // A world window can be shared, so the new range applies to every graph that uses it. Only the
  // grid is refilled here; nothing is replayed.
  if (TWorldWin* W = LWorldWin->GetWin(G->WinX); W && doX) W->P1 = xmin, W->P2 = xmax;
  if (TWorldWin* W = LWorldWin->GetWin(G->WinY); W && doY) W->P1 = ymin, W->P2 = ymax;
  FillWWGrid();
}

void TPLOTTER::GetCurWWRange(double& xmin, double& xmax, double& ymin, double& ymax) {
  xmin = xmax = ymin = ymax = 0;
  const TOneGraph* G = CurPict();
  if (!G || !LWorldWin) return;
  const TRangeRe X = G->XRange(*LWorldWin), Y = G->YRange(*LWorldWin);
  xmin = X.Lo, xmax = X.Hi, ymin = Y.Lo, ymax = Y.Hi;
}

void TPLOTTER::GetCurWWRangeY(double& ymin, double& ymax) {
  double a, b;
  GetCurWWRange(a, b, ymin, ymax);
}

void TPLOTTER::CopyCompareScale(bool doX, bool doY) {
  if (!ChkCurPic() || k_Compare <= 0) return;
  const TOneGraph* G = CurPict();
  const TOneGraph* C = Graph(k_Compare);
  if (!G || !C || !LWorldWin) return;
  auto Copy = [&](int32_t Own, int32_t Other) {
    TWorldWin* W = LWorldWin->GetWin(Own);
    const TWorldWin* O = LWorldWin->GetWin(Other);
    if (!W || !O || Own == Other) return;
    // The window keeps its own centre and takes the span of the other. Own 2..6 and other 0..10
    // give c = 4 and h = 5, hence -1..9. The half span keeps its sign, so a reversed comparison
    // window passes on its direction.
    const double c = (W->P1 + W->P2) / 2, h = (O->P2 - O->P1) / 2;
    W->P1 = c - h;
    W->P2 = c + h;
  };
  if (doX) Copy(G->WinX, C->WinX);
  if (doY) Copy(G->WinY, C->WinY);
  PlayOnce();
}

void TPLOTTER::JoinWorldWins(bool doX, bool doY) {
  if (!ChkCurPic()) return;
  if (k_Compare <= 0) {
    PlotWarn("График сравнения не задан"_cp);
    return;
  }
  const TOneGraph* C = Graph(k_Compare);
  TOneGraph* G = CurPict();
  if (!C || !G) return;
  auto Join = [&](bool IsX) {
    // Both numbers are copied first, because the loop below also renumbers the current graph. All
    // graphs on the old window move, not just the current one: with the current graph on 3 and the
    // comparison on 5, every user of 3 goes to 5. Only then can the old window be released as
    // unused.
    const int32_t Old = IsX ? G->WinX : G->WinY, New = IsX ? C->WinX : C->WinY;
    if (Old == New) return;
    for (int32_t i = 1; i <= GraphCount(); ++i) {
      TOneGraph& Gr = *Graph(i);
      int32_t& W = IsX ? Gr.WinX : Gr.WinY;
      if (W == Old) W = New;
    }
    FreeWWIfUnused(Old);
  };
  if (doX) Join(true);
  if (doY) Join(false);
  PlayOnce();
  Tools->ToolsRefresh();
}

// Sets the windows of graph k to the extent of its data. Rounding comes before widening, so a
// range that is still a single value after rounding also ends up with a width. The display is not
// replayed here.
void TPLOTTER::FitWWToCurPic(bool doX, bool doY) {
  if (k <= 0) return;
  TOneGraph* G = Graph(k);
  if (!G || !LWorldWin) return;
  // the array's length counts its unused element 0: a graph of one point is fitted (widened)
  const int32_t L = static_cast<int32_t>(G->AX.size());
  if (L <= 1) {
    PlotWarn("У графика "_cp + G->Name + " число точек = "_cp + IntStr(L));
    return;
  }
  double x1, x2, y1, y2;
  AReRange(G->AX, x1, x2);
  AReRange(G->AY, y1, y2);
  if (TrimCtl(Tools->ToolGet("sbScalesRounding")) == "1" && Gra) {
    const TArrPlot Unit;
    const TArrPlot* A = LPlot ? ArrPlotByID(G->Chain) : nullptr;
    const TRectRe T = (A ? *A : Unit).TileRectPix(*Gra, G->nXnY_Index);
    // One interval is allowed per 50 pixels of the tile, so 420 pixels give 8. A tile smaller than
    // 50 pixels gives 0, and its bounds stay unrounded.
    const int32_t nx = std::abs(RoundEven(T.X2 - T.X1)) / 50;
    const int32_t ny = std::abs(RoundEven(T.Y2 - T.Y1)) / 50;
    if (doX && nx > 0) RoundBounds(x1, x2, nx, x1, x2);
    if (doY && ny > 0) RoundBounds(y1, y2, ny, y1, y2);
  }
  // Equal bounds would leave the window without a span. A constant 5 becomes 4.95..5.05, and 0
  // becomes -0.01..0.01, since a relative margin would vanish there.
  auto Widen = [](double& a, double& b) {
    if (a != b) return;
    const double d = a == 0 ? 0.01 : 0.01 * std::fabs(a);
    a -= d;
    b += d;
  };
  Widen(x1, x2);
  Widen(y1, y2);
  if (TWorldWin* W = LWorldWin->GetWin(G->WinX); W && doX) W->P1 = x1, W->P2 = x2;
  if (TWorldWin* W = LWorldWin->GetWin(G->WinY); W && doY) W->P1 = y1, W->P2 = y2;
  Tools->ToolsRefresh();
}

// ---------------------------------------------------------------- the tool refresh

void TPLOTTER::ToolsRefresh() {
  TUpdatingLock Lock(*Tools);
  const int32_t Count = GraphCount();
  Tools->ToolSet({{"lbNPic", IntStr(Count)}});
  Win().ToolSet({{"MGGraInc.Visible", B01(Count > 0)},
                 {"MGGraDec.Visible", B01(Count > 0)},
                 {"MGGraInc.Caption", "Next>" + IntStr(k) + "(" + IntStr(Count) + ")"},
                 {"MGGraDec.Caption", "Prev<" + IntStr(k) + "(" + IntStr(Count) + ")"}});
  {
    const TArrPlot* A = ArrPlot();
    Tools->ToolSet({{"edNT", IntStr(A ? A->nt : 0)},
                    {"lb_KT", "t" + IntStr(kT) + "/"},
                    {"edKPic", IntStr(k)},
                    {"edKPic0", IntStr(k_Compare)}});
  }
  TOneGraph* G = k > 0 ? Graph(k) : nullptr;
  // A number that no longer matches a graph is dropped here, so the code below may use G whenever
  // k is positive.
  if (k > 0 && !G) k = 0;
  if (k <= 0) {
    Tools->ToolSet({{"edKPoint", "0"}});
  } else {
    CurPictNo_ = k;
    G->ToPicTool(*Tools, Win(), *LWorldWin);
    G->ToGrid(*Tools, *LWorldWin, k);
    Tools->ToolSet({{"edKPoint", IntStr(G->IA)}});
    if (TArrPlot* A = ArrPlotByID(G->Chain)) SetArrPlot(A);
    // The style fields are reloaded only when another graph has become current; ShowCurInTool
    // records k in kPicLineFormat, so later refreshes of the same graph skip this.
    if (kPicLineFormat != k) ShowCurInTool();
    CurPictHighLight = k == KPicHL;
    Tools->ToolSet({{"btHighLightCurPic", B01(CurPictHighLight)}});
    Win().ToolSet({{"MGGraLive.Checked", B01(CurPictHighLight)}});
  }
  {
    const bool Viz = TrimCtl(Tools->ToolGet("cbGraVisible")) == "1";
    TCtlValues M = {{"MGGraViz.Checked", B01(Viz)},
                    {"MGOxX.Visible", B01(Viz)},
                    {"MGOxY.Visible", B01(Viz)},
                    {"MGGraLive.Checked", Tools->ToolGet("btHighLightCurPic")}};
    if (Viz) {
      M.push_back({"MGOxX.Checked", Tools->ToolGet("btOXXShow")});
      M.push_back({"MGOxY.Checked", Tools->ToolGet("btOXYShow")});
    }
    Win().ToolSet(M);
  }
  if (kLayOut == 0) kLayOut = 1;
  const int32_t NAreas = LPlot ? static_cast<int32_t>(LPlot->size()) : 0;
  Tools->ToolSet({{"edKLayOut", IntStr(kLayOut)}, {"lbNLayOut", IntStr(NAreas)}});
  // kLayOut counts from 1 but the list from 0. A number beyond the list selects nothing and leaves
  // the current area in place.
  if (kLayOut >= 1 && kLayOut <= NAreas) SetArrPlot((*LPlot)[static_cast<size_t>(kLayOut - 1)].get());
  if (const TArrPlot* A = ArrPlot()) {
    Tools->ToolSet({{"edArrPlot", A->sChain},
                    {"edNX", IntStr(A->nx)},
                    {"edNY", IntStr(A->ny)},
                    {"label776", IntStr(A->nx * A->ny)}});
    if (G) {
      auto Round = [&](int32_t Win, const char* E1, const char* E2) {
        TWorldWin* W = LWorldWin->GetWin(Win);
        if (!W || !std::isfinite(W->P1) || !std::isfinite(W->P2)) return;
        // Rounded to E significant digits; the edits show the kept values in full (the
        // E-digit text form turns 9.8 into "10" for E = 2).
        const int32_t E = DigitsForDiff(W->P1, W->P2) + 2;
        // This changes the window itself, not just the text shown, so a refresh can slightly shift
        // the range of every graph sharing it. Windows with non-finite limits are left out.
        W->P1 = RoundSig(W->P1, E);
        W->P2 = RoundSig(W->P2, E);
        Tools->ToolSet({{E1, ShortSt(15, W->P1)}, {E2, ShortSt(15, W->P2)}});
      };
      Round(G->WinX, "edWX1", "edWX2");
      Round(G->WinY, "edWY1", "edWY2");
      kPicWorldWindow = k;
      Tools->ToolSet({{"lbNPoint", IntStr(G->N)}});
      if (Gra) {
        const TArrPlot Unit;
        const TArrPlot* GA = LPlot ? ArrPlotByID(G->Chain) : nullptr;
        const TRectRe T = (GA ? *GA : Unit).TileRect(G->nXnY_Index);
        // Page fractions 0..1 map to pixels 0..size - 1: on a page 801 pixels wide, 0.5 becomes
        // 400 and 1 becomes 800.
        const double PX = Gra->PagePixX - 1, PY = Gra->PagePixY - 1;
        Tools->ToolSet({{"edVX1", IntStr(RoundEven(PX * T.X1))},
                        {"edVX2", IntStr(RoundEven(PX * T.X2))},
                        {"edVY1", IntStr(RoundEven(PY * T.Y1))},
                        {"edVY2", IntStr(RoundEven(PY * T.Y2))}});
      }
      if (Win().PictVisible() && Plotting().SetSetting) {
        int32_t W = 0, H = 0;
        Win().PictOuterSize(W, H);
        Plotting().SetSetting("FPictW", IntStr(W));
        Plotting().SetSetting("FPictH", IntStr(H));
      }
    } else {
      Tools->ToolSet({{"edKWX", "0"}, {"edKWY", "0"}});
    }
  }
  if (G) {
    Tools->ToolSet({{"edKWX", IntStr(G->WinX)}, {"edKWY", IntStr(G->WinY)}});
    ShowWWInTool();
  }
  // The grids come last, so they list the limits as rounded above.
  FillGraphGrid();
  FillWWGrid();
}

void TPLOTTER::ShowCurInTool() {
  TOneGraph* G = CurPict();
  if (!G) return;
  TUpdatingLock Lock(*Tools);
  G->StyleToTool(*Tools);
  ShowWWInTool();
  kPicLineFormat = k;
}

void TPLOTTER::ShowWWInTool() {
  TOneGraph* G = k > 0 ? Graph(k) : nullptr;
  if (!G || !LWorldWin) return;
  TUpdatingLock Lock(*Tools);
  // Gives "0" for code 0. Otherwise the sign is weighed against the half of the picture the axis
  // lies in: code -1 at position 0 gives "ф", code 1 at the same position gives "х".
  auto Side = [](int32_t Code, double Pos) -> std::string {
    if (Code == 0) return "0";
    if ((Code < 0 && Pos <= 0.5) || (Code > 0 && Pos > 0.5)) return "ф"_cp;
    return "х"_cp;
  };
  auto Show = [&](bool IsX) {
    const int32_t w = IsX ? G->WinX : G->WinY;
    const std::string A = IsX ? "X" : "Y";
    Tools->ToolSet({{"edKW" + A, IntStr(w)}});
    const TWorldWin* W = LWorldWin->GetWin(w);
    if (w <= 0 || !W) return;
    const int32_t kSaved = k;
    k = 0;  // the button's own handler does nothing meanwhile
    // The destructor restores k on each way out, including the early return for a hidden axis. The
    // code in between must use the captured G, as k is 0 there.
    struct TBack {
      int32_t& K;
      int32_t V;
      ~TBack() { K = V; }
    } Back{k, kSaved};
    if (W->kOX > 0) Tools->ToolSet({{"btOX" + A + "Show", "1"}});
    const std::string Names[] = {"cbOX" + A + "DigitPos", "edOX" + A + "Pos",
                                 "edOX" + A + "MSize", "edNMrk" + A};
    if (W->kOX <= 0) {
      TCtlValues H;
      for (const std::string& N : Names) H.push_back({N + ".Visible", "0"});
      if (!IsX) H.push_back({"btOXYShow", "0"});
      Tools->ToolSet(H);
      return;
    }
    std::string Pos = ShortSt(3, W->PosOX);
    // A second position is added only if it is not 2 and differs from the first, so 0 and 1 appear
    // as two numbers separated by a blank.
    if (W->Pos2 != 2 && W->Pos2 != W->PosOX) Pos += " " + ShortSt(3, W->Pos2);
    Tools->ToolSet({{Names[0] + ".Visible", "1"},
                    {Names[1] + ".Visible", "1"},
                    {Names[2] + ".Visible", "1"},
                    {Names[3] + ".Visible", "1"},
                    {Names[0], Side(W->PDOX, W->PosOX) + Side(W->PDOX2, W->Pos2)},
                    {Names[1], Pos},
                    {Names[2], ShortSt(2, W->MrkSz)},
                    {Names[3], IntStr(W->NMrk)}});
  };
  Show(true);
  Show(false);
}

void TPLOTTER::FillGraphGrid() {
  Tools->GridClear("gx_PicList");
  if (!LWorldWin) return;
  for (int32_t i = 1; i <= GraphCount(); ++i) Graph(i)->ToGrid(*Tools, *LWorldWin, i);
}

void TPLOTTER::FillWWGrid() {
  Tools->GridClear("gx_WindList");
  if (!LWorldWin) return;
  // The use counts are renewed before the rows are written. The loop starts at window 0, unlike
  // the numbering of graphs.
  CountWWUse();
  for (int32_t i = 0; i < LWorldWin->Count(); ++i) LWorldWin->GetWin(i)->ToGrid(*Tools, i);
}

// ---------------------------------------------------------------- reports

std::unique_ptr<TStringList> TPLOTTER::CurPicText() {
  if (const TOneGraph* G = CurPict()) return G->DataText();
  auto L = std::make_unique<TStringList>();
  L->Add("Текущий график неопределен!"_cp);
  return L;
}

std::unique_ptr<TStringList> TPLOTTER::PlotterReport() {
  auto R = std::make_unique<TStringList>();
  // The merged list is built while the old one still exists; the assignment then frees the old
  // one. Sections appear in the order of these calls.
  auto Merge = [&](const TStringList& B) { R = SLMerge(R.get(), &B); };
  std::string L1 = "PLOTTER GraId=" + IntStr(GraId) + " kT=" + IntStr(kT) + " kXY=" + IntStr(kXY) +
                   " k=" + IntStr(k) + " k_Compare=" + IntStr(k_Compare) +
                   " bkColor=" + PlotColorName(bkColor);
  L1 += LGraph ? " NCurv=" + IntStr(GraphCount()) : " NCurv=0; список LGraph not Assigned!"_cp;
  TStringList Head;
  Head.Add(L1);
  Head.Add("kPic(LineFormat)=" + IntStr(kPicLineFormat) +
           " kPic(WorldWindow)=" + IntStr(kPicWorldWindow));
  const TOneGraph* G = k >= 1 ? Graph(k) : nullptr;
  Head.Add("CurPict k=" + IntStr(k) +
           (G ? " " + G->Name + "(" + G->OXName + "," + G->OYName + ") N=" + IntStr(G->N)
              : " ни один график OneG не Assigned!"_cp));
  // The active point is reported only if the current graph passes ChkCurPic, while the line above
  // needs no more than a valid k.
  const bool Chk = ChkCurPic();
  const TOneGraph* C = Chk ? CurPict() : nullptr;
  Head.Add(" Active Point " +
           (C ? " k=" + IntStr(C->IA) + " Q=" + (C->IAUsed ? "true" : "false")
              : std::string(" (CurPict not Assigned)")) +
           " ТП ViewXY=("_cp + IntStr(ViewXY.X) + "," + IntStr(ViewXY.Y) + ") WorldWinXY=(" +
           ShortSt(9, WorldWinXY.X) + "," + ShortSt(9, WorldWinXY.Y) + ")");
  Head.Add("CurPictHighLight=" + std::string(CurPictHighLight ? "true" : "false") +
           " KPicHL=" + IntStr(KPicHL) +
           " ComparePictHighLight=" + (ComparePictHighLight ? "true" : "false") +
           " AutoDelOnPicModify=" + (AutoDelOnPicModify ? "true" : "false"));
  Merge(Head);
  if (LGraph) {
    TStringList S;
    S.Add("---------- Graph List -------------");
    Merge(S);
    Merge(*LGraphReport(*LGraph));
  }
  {
    TStringList S;
    // A missing window list still gets a heading that says so, whereas the graph list, area list
    // and single-graph sections are left out entirely when absent.
    S.Add(LWorldWin ? "--------- WorldWin List ------------" : "-- WorldWin List not Assigned ---");
    Merge(S);
    if (LWorldWin) Merge(*LWorldWin->Report());
  }
  {
    TStringList S;
    const TArrPlot* A = ArrPlot();
    S.Add(A ? "--------- ArrPlot Report ------------" : "-- ArrPlot Report not Assigned ---");
    Merge(S);
    if (A) Merge(*A->Report(Gra));
  }
  if (LPlot) {
    TStringList S;
    S.Add("---------- ArrPlot List ------------");
    Merge(S);
    Merge(*LPlotReport(*LPlot));
  }
  if (G) {
    TStringList S;
    S.Add("--------- OneG Report ------------");
    Merge(S);
    Merge(*G->Report());
  }
  return R;
}
