// The plotter: binding, plot areas, the graph list, adding and replacing graphs, world-window
// bookkeeping and the replay.
#include "plotting/cvPLOT.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"

// Null until PlotterUnitInit runs and again after FreePLOTTER, so code that may run outside that
// span has to test it.
TPLOTTER* PLOTTER = nullptr;

// A repeated call keeps the device and its settings, and re-initialises the existing plotter
// instead of replacing it, so pointers to PLOTTER held elsewhere stay valid. SizeInInches and
// Shade are set only when the device is made here.
void PlotterUnitInit() {
  if (!GRAF) {
    TGRAF& G = EnsureGRAF();
    G.SizeInInches = 0;
    G.Shade = false;
  }
  if (PLOTTER) PLOTTER->Init(GRAF);
  else PLOTTER = new TPLOTTER(GRAF);
}

void FreePLOTTER() {
  // The pointer is nulled after the delete because PlotterUnitInit decides by it whether to
  // construct a plotter or to call Init on the old one.
  delete PLOTTER;
  PLOTTER = nullptr;
}

namespace {

// Joins words From to To of ID, counted from 1 with both ends included, with one blank between
// them; From above To gives an empty string. AddArrPlot uses it to cut the last word off an area's
// ID.
std::string Words(const std::string& ID, int32_t From, int32_t To) {
  std::string S;
  for (int32_t i = From; i <= To; ++i) S += (S.empty() ? "" : " ") + WordN(ID, i);
  return S;
}

// The title of world window W beside its axis, drawn on G's viewport and window as the axis
// Grid drew left them: an X title centred under (or over) the tick labels where the page has
// room, else beyond the axis's right end on the axis's line, else at the page's right end of the
// labels' row when it clears the last label; a Y title over the axis's top, on the side of its
// labels.
void AxisTitle(TGRAF& G, const TGRIDER& Grid, const TWorldWin& W, bool IsX, char Side,
               double Pos, uint32_t Color) {
  // Side is the letter Play derives from PDOX or PDOX2: 'N' stands for an axis without labels,
  // which gets no title here either.
  platform::TCanvas* C = G.Canvas;
  if (!C || W.sOX.empty() || Side == 'N') return;
  const std::string& T = W.sOX;
  const int32_t w = C->TextWidth(T), h = C->TextHeight(T);
  const TRect& V = G.ViewRect;
  int32_t L = 0, Top = 0;
  if (IsX) {
    // The title clears the tick arm, the label row and 2-pixel gaps. With row 400, a = 5 and h =
    // 12 a title below the axis starts at 400 + 2 + 5 + 12 + 2 = 421, and one above it at 400 - 2
    // - 5 - 12 - 2 - 12 = 367.
    const int32_t a = MarkArmPix(W.MrkSz, G.PixPerMmY);
    const int32_t row = static_cast<int32_t>(std::lround(G.WYToPixR(Pos)));
    Top = Side == 'U' ? row - 2 - a - h - 2 - h : row + 2 + a + h + 2;
    L = (V.Left + V.Right - w) / 2;
    if (Top < 0 || Top + h > G.PagePixY) {
      L = V.Right + a + 4;
      Top = row - h / 2;
      if (L + w > G.PagePixX) {
        // Beyond the axis there is no room, so the title is set flush with the page's right end.
        // It moves into the labels' row only if it starts at least 4 pixels after the last label
        // or there are no labels; otherwise it stays on the axis's own line.
        L = std::max(0, G.PagePixX - w - 1);
        // the last label's right end (the ticks at round label values, Grid's last drawing)
        const double v = Grid.XLo + (Grid.NX - 1) * Grid.DX;
        // Labels show A + B * x, so the label value is turned back into a window coordinate before
        // it is placed: with A = 10 and B = 2 the label 30 stands at x = 10.
        const double x = W.ScFun ? (v - W.ScFun->A) / W.ScFun->B : v;
        const int32_t lw = C->TextWidth(DecadeSt(Grid.XDec, true, v));
        const double end = G.WXToPixR(x) + lw / 2.0;
        if (Grid.NX < 1 || L >= end + 4) Top = Side == 'U' ? row - 2 - a - h : row + 2 + a;
      }
    }
  } else {
    const int32_t a = MarkArmPix(W.MrkSz, G.PixPerMmX);
    const int32_t col = static_cast<int32_t>(std::lround(G.WXToPixR(Pos)));
    L = Side == 'R' ? col + a + 2 : col - a - 2 - w;
    // The inner max keeps the upper bound from going below 0 when the title is wider than the
    // page; std::clamp requires its bounds in order.
    L = std::clamp(L, 0, std::max(0, G.PagePixX - w - 1));
    Top = std::max(0, V.Top - a - 2 - h);
  }
  ClearTextOut(*C, L, Top, T, Color);
}

// Smallest and largest finite value among A[1] to A[N]; element 0 is not read. The result has a
// width even for constant data, so that it can serve as a scale: all values 5 give 4.95 to 5.05,
// and all zeros give -0.01 to 0.01.
TRangeRe Extent(const TARe& A, int32_t N) {
  // a value that is not finite gives no end of a scale
  double Lo = std::numeric_limits<double>::infinity(), Hi = -Lo;
  for (int32_t i = 1; i <= N; ++i) {
    const double v = A[static_cast<size_t>(i)];
    if (!std::isfinite(v)) continue;
    Lo = std::min(Lo, v);
    Hi = std::max(Hi, v);
  }
  // Lo is still above Hi only when no finite value was met, which includes N = 0.
  if (Lo > Hi) return {-0.01, 0.01};
  if (Lo == Hi) {
    const double d = 0.01 * std::fabs(Lo);
    if (Lo == 0) return {-0.01, 0.01};
    return {Lo - d, Hi + d};
  }
  return {Lo, Hi};
}

// Two tiles share a page region (tiles that touch only along an edge do not).
bool SharesPage(const TRectRe& A, const TRectRe& B) {
  return !(A.X2 <= B.X1 || B.X2 <= A.X1 || A.Y2 <= B.Y1 || B.Y2 <= A.Y1);
}

// Takes byte number Byte of the colour, adds S and wraps around at 256. The added 256 keeps the
// sum from going negative for the negative shifts Play passes. For a byte of 255 and S = 64: (255
// + 64 + 256) % 256 = 63.
uint8_t Shift(uint32_t C, int Byte, int S) {
  return static_cast<uint8_t>((static_cast<int>((C >> (8 * Byte)) & 0xFF) + S + 256) % 256);
}

}  // namespace

TPLOTTER::TPLOTTER(TGRAF* Device) {
  // Init refuses to work while Playing is set, so the flag has to be down before the call.
  Playing = false;
  Init(Device);
}

// ---------------------------------------------------------------- life

void TPLOTTER::Init(TGRAF* Device) {
  // Called from within a replay, Init would change the device and the current area under Play, so
  // it leaves everything as it is.
  if (Playing) {
    PlotWarn("Вызвали PLOTTER.Init в момент, пока проигрывается график!"_cp);
    return;
  }
  // A missing device is only warned of and the rest is still set up; INIG, ClearDevice and Play
  // test Gra themselves before using it.
  if (!Device) PlotWarn("TPLOTTER.Init Err нарушен порядок вызова cvGRAD и cvPLOT"_cp);
  Gra = Device;
  GraId = 1000;
  // Existing plot areas and world windows survive a repeated Init, and the graph list is not
  // touched. Only the initial area is set up afresh, and it becomes the current one as number 0.
  if (!LPlot) LPlot = std::make_unique<TLPlot>();
  if (InitArea_) InitArea_->Init();
  else InitArea_ = std::make_unique<TArrPlot>();
  InitArea_->SetOwnerPlotter(1);
  ArrPlotNo_ = 0;
  if (!LWorldWin) LWorldWin = std::make_unique<TLWorldWin>();
  bkColor = 0xFFFFFF;
  AutoDelOnPicModify = false;
  Playing = false;
}

void TPLOTTER::INIG(platform::TCanvas* Canvas, const std::string& FormClass, TPlotHost* Form,
                    double Size) {
  if (!Gra) {
    PlotWarn("GraViewer.INIG Err \"Gra\" Not Assigned!");
    return;
  }
  // ChkCurPic accepts a current graph only while Ready holds this mark; Reset takes it away, so
  // after a Reset the plotter has to pass through INIG again.
  Ready = ReadyMark;
  Gra->INIGCanvas(Canvas, Size);
  GraId = Gra->GetIdRun();
  Gra->SetOwner(FormClass);
  Window = Form;
  if (FormClass == "TFPict") {
    Win().SetPlotterOn(true);
    Win().SetBlinkTimer(true);
  }
}

// Undoes the binding but leaves LGraph alone. A positive area number would point into the LPlot
// just freed and becomes -1; number 0 may stay, because InitArea_ is kept.
void TPLOTTER::Reset() {
  Ready = 0;
  if (LWorldWin) LWorldWin->ClearAll();
  LWorldWin.reset();
  LPlot.reset();
  if (ArrPlotNo_ > 0) ArrPlotNo_ = -1;
  Gra = nullptr;
}

void TPLOTTER::ClearDevice() {
  if (!Gra) return;
  Gra->SetBkColor(bkColor);
  Gra->ClearG();
}

void TPLOTTER::Hide() {
  ClearDevice();
  if (OwnerIsPict()) {
    Win().SetPlotterOn(false);
    Win().SetBlinkTimer(false);
    Win().HideWindow();
  }
  if (Gra) Gra->ENDG();
}

// Works in two stages. With graphs in the list it frees them and the areas but keeps the device
// bound; called with a list that is already empty it hides the output and resets the plotter. With
// no list at all it stops after the caption and the switch.
void TPLOTTER::ClearAll() {
  ReplayWarns.Clear();
  if (!Gra || Gra->OnRun != TGRAF::RunMark) return;
  if (OwnerIsPict()) {
    Win().SetCaption("CV Picture");
    Win().SetPlotterOn(false);
  }
  if (!LGraph) return;
  if (!LGraph->empty()) {
    while (!LGraph->empty()) {
      // The graph leaves the list before FreeGraph runs, because FreeWWIfUnused scans the list and
      // would otherwise still count this graph as a user of its windows.
      std::unique_ptr<TOneGraph> G = std::move(LGraph->back());
      LGraph->pop_back();
      FreeGraph(*G);
    }
    if (LPlot)
      while (!LPlot->empty()) LPlot->pop_back();
    CurPictNo_ = 0;
    ArrPlotNo_ = -1;
    // no area is left for a number to name: the next base area becomes the current one
    kLayOut = 0;
    return;
  }
  Hide();
  Reset();
}

// ---------------------------------------------------------------- plot areas

TArrPlot* TPLOTTER::ArrPlot() {
  // ArrPlotNo_ codes the current area: 0 is the initial area, a positive number is the place in
  // LPlot counted from 1, and -1 is none. A number past the end of the list gives nullptr, so
  // callers have to test the result.
  if (ArrPlotNo_ == 0) return InitArea_.get();
  if (ArrPlotNo_ > 0 && LPlot && ArrPlotNo_ <= static_cast<int32_t>(LPlot->size()))
    return (*LPlot)[static_cast<size_t>(ArrPlotNo_ - 1)].get();
  return nullptr;
}

void TPLOTTER::SetArrPlot(TArrPlot* A) {
  // Set first, so that a null pointer, or an area that belongs neither to LPlot nor to InitArea_,
  // leaves no current area.
  ArrPlotNo_ = -1;
  if (!A) return;
  if (A == InitArea_.get()) {
    ArrPlotNo_ = 0;
    return;
  }
  if (LPlot)
    for (size_t i = 0; i < LPlot->size(); ++i)
      if ((*LPlot)[i].get() == A) ArrPlotNo_ = static_cast<int32_t>(i + 1);
}

// The silent lookup, for callers that can do without the area. FindArrPlot warns instead and falls
// back to the current area, so its result may carry another ID or be nullptr.
TArrPlot* TPLOTTER::ArrPlotByID(const std::string& ID) {
  if (!LPlot) return nullptr;
  for (auto& A : *LPlot)
    if (A->sChain == ID) return A.get();
  return nullptr;
}

TArrPlot* TPLOTTER::FindArrPlot(const std::string& ID) {
  if (!LPlot) {
    PlotWarn("PLOTTER.FindArrPlot Список ArrPlot LPlot not Assigned!"_cp);
    return ArrPlot();
  }
  if (TArrPlot* A = ArrPlotByID(ID)) return A;
  std::string S = "PLOTTER.FindArrPlot Область вывода с ID=<"_cp + ID + "> " +
                  "не найдена. Список областей вывода:"_cp + "\n\r" + "<";
  for (auto& A : *LPlot) S += A->sChain + " / ";
  PlotWarn(S + ">");
  return ArrPlot();
}

// Adds an area and makes it current; an empty ID counts as "0". The ID "0" starts a new list and
// drops the areas there were, while another ID hangs the area under the one named by all its words
// but the last: "0 2" goes under "0". Returns nullptr if the layout is refused.
TArrPlot* TPLOTTER::AddArrPlot(const std::string& aID, int32_t Place, int32_t nx, int32_t ny,
                               int32_t nt, double margX, double margY, double margX2,
                               double margY2, double tileX, double tileY, double timeT) {
  std::string ID = TrimCtl(aID);
  if (ID.empty()) ID = "0";
  // A layout that cannot be kept changes nothing.
  TArrPlot Probe;
  if (!Probe.SetLayout(nx, ny, nt, tileX, tileY, timeT, margX, margY, margX2, margY2))
    return nullptr;
  auto A = std::make_unique<TArrPlot>();
  if (ID == "0") {
    LPlot = std::make_unique<TLPlot>();
    if (ArrPlotNo_ > 0) ArrPlotNo_ = -1;
    A->SetOwnerPlotter(Place);
  } else {
    if (!LPlot) LPlot = std::make_unique<TLPlot>();
    const int32_t NW = WordCount(ID);
    const std::string Parent = NW > 1 ? Words(ID, 1, NW - 1) : ID;
    // The parent is looked up before the new area enters the list. A one-word ID names itself as
    // parent, and could otherwise find the very area being built.
    if (TArrPlot* P = FindArrPlot(Parent)) A->SetOwnerArea(*P, Place);
  }
  A->SetLayout(nx, ny, nt, tileX, tileY, timeT, margX, margY, margX2, margY2);
  A->sChain = ID;
  LPlot->push_back(std::move(A));
  ArrPlotNo_ = static_cast<int32_t>(LPlot->size());
  kXY = 1;
  kT = 0;
  return LPlot->back().get();
}

// Turns the current area into kLayOut, the number from which AddGraph picks its area; an area that
// is not in LPlot by its chain gives 1. Without this step an area chosen by SetArrPlot is lost at
// the next AddGraph, since SelArrPlot sets the area anew from kLayOut.
void TPLOTTER::SyncCurArrPlot() {
  kLayOut = 1;
  TArrPlot* A = ArrPlot();
  if (!A || !LPlot) return;
  for (size_t i = 0; i < LPlot->size(); ++i)
    if ((*LPlot)[i]->sChain == A->sChain) {
      kLayOut = static_cast<int32_t>(i + 1);
      return;
    }
}

// The opposite direction of SyncCurArrPlot: kLayOut decides the current area. An unset number
// takes the first area; a number past the end, or an empty list, leaves none.
void TPLOTTER::SelArrPlot() {
  if (LPlot && !LPlot->empty()) {
    if (kLayOut == 0) kLayOut = 1;
    if (kLayOut >= 1 && kLayOut <= static_cast<int32_t>(LPlot->size())) {
      ArrPlotNo_ = kLayOut;
      return;
    }
  }
  ArrPlotNo_ = -1;
}

// Makes sure that the base area "0" exists, building it from the tool's margins if needed. That
// goes through AddArrPlot("0"), which replaces the whole list. False when the owner is not the
// picture window, the margins cannot be read or the layout is refused.
bool TPLOTTER::CheckArrPlot() {
  if (!Gra || Gra->OwnerName.empty()) {
    PlotWarn("PLOTTER.CheckArrPlot Gra.Owner Not Assigned!");
    return false;
  }
  if (Gra->OwnerName != "TFPict") {
    PlotWarn("PLOTTER.CheckArrPlot Gra.Owner.ClassName = <" + Gra->OwnerName +
             ">, Must Be <TFPict>!");
    return false;
  }
  if (ArrPlotByID("0")) return true;
  double mX, mY, mX2, mY2, tX, tY;
  if (!Tools->GetMargins(mX, mY, mX2, mY2, tX, tY)) return false;
  return AddArrPlot("0", 1, 1, 1, 0, mX, mY, mX2, mY2, tX, tY, 100) != nullptr;
}

// ---------------------------------------------------------------- graphs

TOneGraph* TPLOTTER::Graph(int32_t n) {
  // Graph numbers count from 1, as elsewhere in the plotter; 0 and numbers past the end give
  // nullptr.
  if (!LGraph || n < 1 || n > GraphCount()) return nullptr;
  return (*LGraph)[static_cast<size_t>(n - 1)].get();
}

TOneGraph* TPLOTTER::CurPict() { return Graph(CurPictNo_); }

// k holds the selected graph, while CurPictNo_ also follows the graph being drawn during Play;
// here both are set together. A number below 1 selects none, one past the end selects the first.
void TPLOTTER::SetCurPic(int32_t n) {
  if (n < 1) {
    k = 0;
    CurPictNo_ = 0;
    return;
  }
  k = n > GraphCount() ? 1 : n;
  CurPictNo_ = k;
}

bool TPLOTTER::ChkCurPic() {
  if (Ready != ReadyMark || k < 1 || !LGraph || LGraph->empty()) return false;
  // A selection left behind by a shortened list goes back to graph 1, yet this call still reports
  // false; a following call can then accept graph 1.
  if (k > GraphCount()) {
    k = 1;
    return false;
  }
  CurPictNo_ = k;
  const TOneGraph* G = Graph(k);
  if (!G) {
    PlotWarn("PLOTTER.ChkCurPic ER: График "_cp + IntStr(k) + " в списке LGraph равен NIL!"_cp);
    return false;
  }
  if (G->Chain.empty()) {
    PlotWarn("PLOTTER.ChkCurPic ER: для графика "_cp + IntStr(k) +
             " в списке LGraph равен не задан sChain!"_cp);
    return false;
  }
  return true;
}

int32_t TPLOTTER::kPicByTitle(const std::string& Title) {
  if (!LGraph) {
    PlotWarn("PLOTTER.kPicByTitle<" + Title + "> список графиков LGraph Not Assigned!"_cp);
    return 0;
  }
  return FindPicByTitle(Title);
}

// Number of the first graph with this title, or 0; with duplicate titles the later ones are not
// reached. Unlike kPicByTitle it does not warn when there is no list.
int32_t TPLOTTER::FindPicByTitle(const std::string& Title) const {
  if (!LGraph) return 0;
  for (size_t i = 0; i < LGraph->size(); ++i)
    if ((*LGraph)[i]->Name == Title) return static_cast<int32_t>(i + 1);
  return 0;
}

TRectRe TPLOTTER::TileOf(const TOneGraph& G) {
  // A graph whose area is no longer in the list is placed by the tile of a default area.
  const TArrPlot Unit;
  const TArrPlot* B = ArrPlotByID(G.Chain);
  return (B ? *B : Unit).TileRect(G.nXnY_Index);
}

bool TPLOTTER::AxesShownOver(const TRectRe& T) {
  if (!LWorldWin) return false;
  auto shown = [&](int32_t w) {
    const TWorldWin* W = LWorldWin->GetWin(w);
    return W && W->Kind != 0 && W->kOX > 0;
  };
  for (int32_t i = 1; i <= GraphCount(); ++i) {
    const TOneGraph& G = *Graph(i);
    // TimeIndex 0 belongs to every frame; other graphs count only in their own frame kT. Play
    // applies the same test, so hidden axes of other frames do not matter here.
    if (!G.QViz || (G.TimeIndex != 0 && G.TimeIndex != kT)) continue;
    if (!SharesPage(TileOf(G), T)) continue;
    if (shown(G.WinX) || shown(G.WinY)) return true;
  }
  return false;
}

// Shows the axis of world window w over graph n's tile on the first free line. It gathers the axis
// lines already shown there in this frame, tries the places of kPos in order, and sets the labels
// on the side the line is nearer to.
void TPLOTTER::PlaceAxis(int32_t n, int32_t w) {
  const TOneGraph* G = Graph(n);
  TWorldWin* W = LWorldWin ? LWorldWin->GetWin(w) : nullptr;
  if (!G || !W || (W->Kind != 'X' && W->Kind != 'Y')) return;
  const bool IsX = W->Kind == 'X';
  const TRectRe T = TileOf(*G);
  // the lines of the other shown axes of this kind over the tile's region
  struct TLine {
    TWorldWin* W;
    double Pos;
    bool Second;
  };
  std::vector<TLine> Taken;
  std::vector<int32_t> Seen;
  for (int32_t i = 1; i <= GraphCount(); ++i) {
    const TOneGraph& O = *Graph(i);
    if (!O.QViz || (O.TimeIndex != 0 && O.TimeIndex != kT)) continue;
    const int32_t v = IsX ? O.WinX : O.WinY;
    if (v == w || std::find(Seen.begin(), Seen.end(), v) != Seen.end()) continue;
    TWorldWin* V = LWorldWin->GetWin(v);
    if (!V || V->Kind != W->Kind || V->kOX <= 0 || !SharesPage(TileOf(O), T)) continue;
    // A window used by several graphs is recorded once, and only after the tile test: a graph
    // elsewhere on the page must not hide that another graph of the same window does share this
    // region.
    Seen.push_back(v);
    Taken.push_back({V, V->PosOX, false});
    if (V->Pos2 != 2) Taken.push_back({V, V->Pos2, true});
  }
  // Fractions across the tile: both edges first, then pairs stepping inward by 0.12. With labelled
  // lines at 0 and 1 the new axis goes to 0.12. With a line at 0 whose unlabelled second line is
  // at 1, it takes 1 and the second line is removed (Pos2 = 2 means none). If all six are taken,
  // it falls back to 0.
  static const double kPos[] = {0, 1, 0.12, 0.88, 0.24, 0.76};
  double Pos = kPos[0];
  for (const double p : kPos) {
    bool free = true;
    for (const TLine& L : Taken)
      // an unlabelled second line gives way
      if (std::fabs(L.Pos - p) < 0.05 && !(L.Second && L.W->PDOX2 == 0)) free = false;
    if (free) {
      Pos = p;
      break;
    }
  }
  for (const TLine& L : Taken)
    if (L.Second && std::fabs(L.Pos - Pos) < 0.05) L.W->Pos2 = 2;
  W->kOX = 1;
  W->PosOX = Pos;
  W->PDOX = Pos > 0.5 ? 1 : -1;
  // the second line of its own only where it takes no side another axis stands on
  if (!Taken.empty()) W->Pos2 = 2;
}

// Shows the hidden axes of graph n, but only for windows that no other graph uses; a shared window
// keeps its axis as it is.
void TPLOTTER::ShowOwnAxes(int32_t n) {
  const TOneGraph* G = Graph(n);
  if (!G || !LWorldWin) return;
  for (const int32_t w : {G->WinX, G->WinY}) {
    TWorldWin* W = LWorldWin->GetWin(w);
    if (!W || W->Kind == 0 || W->kOX > 0) continue;
    bool shared = false;
    for (int32_t i = 1; i <= GraphCount() && !shared; ++i)
      shared = i != n && (Graph(i)->WinX == w || Graph(i)->WinY == w);
    if (!shared) PlaceAxis(n, w);
  }
}

void TPLOTTER::FreeGraph(TOneGraph& G) {
  // The window numbers are read before Clear and tested after it. The caller must have taken the
  // graph out of LGraph already, or its own entry would keep the windows in use.
  const int32_t wx = G.WinX, wy = G.WinY;
  G.Clear();
  FreeWWIfUnused(wx);
  if (wy != wx) FreeWWIfUnused(wy);
}

void TPLOTTER::DelCurPic() {
  if (!ChkCurPic()) return;
  std::unique_ptr<TOneGraph> G = std::move((*LGraph)[static_cast<size_t>(k - 1)]);
  LGraph->erase(LGraph->begin() + (k - 1));
  FreeGraph(*G);
  // k stays, so the graph that followed the deleted one becomes current; after the last one it
  // steps back. Deleting graph 2 of 3 leaves k = 2, deleting graph 3 of 3 also gives k = 2, and an
  // emptied list gives 0.
  if (LGraph->empty() || k > GraphCount()) k = GraphCount();
  CurPictNo_ = k;
  if (Gra && Gra->OnRun == TGRAF::RunMark) Gra->ClearView();
  Tools->ToolsRefresh();
  PlayOnce();
}

int32_t TPLOTTER::DelPicByTitle(const std::string& Title) {
  // The found graph becomes the selection before it is deleted, and the earlier selection is not
  // restored as it is in DelPic. The returned number is the place the graph had, or 0 if the title
  // was not found.
  const int32_t n = kPicByTitle(Title);
  if (n > 0) {
    k = n;
    CurPictNo_ = n;
    DelCurPic();
  }
  return n;
}

void TPLOTTER::DelPic(int32_t n) {
  const int32_t Old = k;
  k = n;
  DelCurPic();
  // DelCurPic works on k, so the selection is lent to graph n and then put back, shifted if a
  // graph before it went. Selected 4 and deleted 2 gives 3; selected 2 and deleted 4 stays 2.
  k = Old - (n < Old ? 1 : 0);
  k = std::min(k, GraphCount());
  if (k >= 1) CurPictNo_ = k;
  else CurPictNo_ = 0;
}

void TPLOTTER::ShowOnlyCurPic() {
  for (int32_t i = 1; i <= GraphCount(); ++i) Graph(i)->QViz = (i == k);
}

// Graphs of the current frame are shown and those of other frames hidden. Graphs with TimeIndex 0
// belong to all frames and keep the visibility they have.
void TPLOTTER::ShowFrameGraphs() {
  for (int32_t i = 1; i <= GraphCount(); ++i) {
    TOneGraph& G = *Graph(i);
    if (G.TimeIndex == kT) G.QViz = true;
    else if (G.TimeIndex != 0) G.QViz = false;
  }
}

void TPLOTTER::MultNext() {
  ++kT;
  // The current area's frame count grows with the frame number but does not shrink, so it covers
  // the highest frame reached.
  if (TArrPlot* A = ArrPlot()) A->nt = std::max(A->nt, kT);
}

void TPLOTTER::AddGraph(const TARe& AX, const TARe& AY, const TARe* Weights, int32_t TileIndex,
                        int32_t TimeIndex, const std::string& LineFormat,
                        const std::string& Title, const std::string& AxisNameX,
                        const std::string& AxisNameY, const std::string& DimX,
                        const std::string& DimY) {
  // The area comes from kLayOut, whatever area was current before; a caller that wants another one
  // has to call SyncCurArrPlot after choosing it.
  SelArrPlot();
  TArrPlot* Area = ArrPlot();
  if (!Area) {
    PlotWarn("PLOTTER.AddGraph Текущая область вывода не задана! (ArrPlot not Assigned)"_cp);
    return;
  }
  const int32_t L = static_cast<int32_t>(AX.size());
  if (L <= 1) {
    PlotWarn("PLOTTER.AddGraph-ERR: число точек графика <"_cp + Title + "> = " + IntStr(L));
    return;
  }
  auto G = std::make_unique<TOneGraph>();
  G->Curv(AX, AY, LineFormat, TileIndex, Weights);
  G->TimeIndex = TimeIndex;
  G->Chain = Area->sChain;
  const TRangeRe XE = Extent(G->AX, G->N), YE = Extent(G->AY, G->N);
  // Without a title the name is built from the axes: X name "t" and Y name "U" give "U(t)".
  if (!Title.empty()) G->Name = Title;
  else if (!(AxisNameX + AxisNameY).empty()) G->Name = AxisNameY + "(" + AxisNameX + ")";
  else G->Name = "График"_cp;
  G->OXName = AxisNameX;
  G->OYName = AxisNameY;
  G->YTitle = G->Name.compare(0, 3, "<Y>") == 0;
  if (!LWorldWin) LWorldWin = std::make_unique<TLWorldWin>();
  auto Choose = [&](char Kind, int32_t Next, TRangeRe E, const std::string& Dim,
                    const std::string& AxisName) {
    // A window asked for through NextWWX or NextWWY comes first if it exists, then one that
    // FindWin matches by kind, range and dimension, and last a new one. Found is true only in the
    // second case, so a requested window keeps its range even where the graph runs beyond it.
    int32_t w = Next > 0 && LWorldWin->GetWin(Next) ? Next : 0;
    const bool Found = w == 0 && (w = LWorldWin->FindWin(Kind, E, Dim)) > 0;
    if (w == 0) w = LWorldWin->NewWin();
    TWorldWin& W = *LWorldWin->GetWin(w);
    // A window of the same dimension key taken by overlap widens to hold the graph too: it
    // would otherwise be drawn outside its tile.
    if (Found && !Dim.empty()) {
      if (W.P1 <= W.P2) {
        W.P1 = std::min(W.P1, E.Lo);
        W.P2 = std::max(W.P2, E.Hi);
      } else {
        // A window that runs from high to low keeps its direction while widening: 10 to 0 with
        // data from 2 to 14 becomes 14 to 0.
        W.P1 = std::max(W.P1, E.Hi);
        W.P2 = std::min(W.P2, E.Lo);
      }
    }
    // Kind 0 marks an unclaimed window, which takes its range, title and dimension from this
    // graph. A window already claimed keeps its title and dimension.
    if (W.Kind == 0) {
      W.Kind = Kind;
      W.Chain = G->Chain;
      W.sOX = AxisName.empty() ? std::string(1, Kind) : AxisName;
      W.sDim = Dim;
      W.P1 = E.Lo;
      W.P2 = E.Hi;
    }
    return w;
  };
  // A window the graph claims is its own scale (another dimension, or a range no window of its
  // dimension fits): where the page shows axes over its tile, its axis is shown too, so that the
  // curve is not read against another graph's axis.
  auto Fresh = [&](int32_t Next, char Kind, TRangeRe E, const std::string& Dim) {
    if (Next > 0 && LWorldWin->GetWin(Next)) return false;
    return LWorldWin->FindWin(Kind, E, Dim) == 0;
  };
  // Both answers are needed before Choose runs, because Choose claims a window for the graph and
  // the search would then no longer tell whether one had been there before.
  const bool FreshX = Fresh(NextWWX, 'X', XE, DimX), FreshY = Fresh(NextWWY, 'Y', YE, DimY);
  G->WinX = Choose('X', NextWWX, XE, DimX, AxisNameX);
  G->WinY = Choose('Y', NextWWY, YE, DimY, AxisNameY);
  // Decided while the graph is still outside the list, so that only axes of graphs already on the
  // page count. PlaceAxis needs a graph number and therefore has to wait until after the push.
  const bool Axes = (FreshX || FreshY) && AxesShownOver(TileOf(*G));
  if (!LGraph) LGraph = std::make_unique<TLGraph>();
  LGraph->push_back(std::move(G));
  if (Axes) {
    const TOneGraph& N = *LGraph->back();
    if (FreshX) PlaceAxis(GraphCount(), N.WinX);
    if (FreshY) PlaceAxis(GraphCount(), N.WinY);
  }
  k = GraphCount();
  CurPictNo_ = k;
  // The window requests hold for one graph only; LastWWX and LastWWY keep the numbers that were
  // really used.
  NextWWX = NextWWY = 0;
  LastWWX = LGraph->back()->WinX;
  LastWWY = LGraph->back()->WinY;
  Tools->ToolsRefresh();
}

void TPLOTTER::UpDateGraphByTitle(const TARe& AX, const TARe& AY, int32_t TileIndex,
                                  int32_t TimeIndex, const std::string& LineFormat,
                                  const std::string& Title, const std::string& AxisNameX,
                                  const std::string& AxisNameY, const std::string& DimX,
                                  const std::string& DimY) {
  Update(true, AX, AY, TileIndex, TimeIndex, LineFormat, Title, AxisNameX, AxisNameY, DimX, DimY);
}

void TPLOTTER::UpDateCurGraph(const TARe& AX, const TARe& AY, int32_t TileIndex,
                              int32_t TimeIndex, const std::string& LineFormat,
                              const std::string& Title, const std::string& AxisNameX,
                              const std::string& AxisNameY, const std::string& DimX,
                              const std::string& DimY) {
  // Without a valid current graph there is nothing to replace, so the data are added as a new
  // graph.
  if (!ChkCurPic()) {
    AddGraph(AX, AY, nullptr, TileIndex, TimeIndex, LineFormat, Title, AxisNameX, AxisNameY,
             DimX, DimY);
    return;
  }
  Update(false, AX, AY, TileIndex, TimeIndex, LineFormat, Title, AxisNameX, AxisNameY, DimX,
         DimY);
}

void TPLOTTER::Update(bool ByTitle, const TARe& AX, const TARe& AY, int32_t TileIndex,
                      int32_t TimeIndex, const std::string& LineFormat, const std::string& Title,
                      const std::string& AxisNameX, const std::string& AxisNameY,
                      const std::string& aDimX, const std::string& aDimY) {
  const int32_t k0 = k;
  // d is the place of the graph to replace, or 0 to append. For a replacement the old graph's
  // tile, frame, line format and axis names win over the arguments; only the data, the title and
  // possibly the dimensions come from the caller.
  const int32_t d = ByTitle ? FindPicByTitle(Title) : k;
  // Whether a graph can be added is known before anything is deleted.
  if (AX.size() != AY.size())
    ErrAbs("OneGraph.Curv length(AX)=" + IntStr(static_cast<int32_t>(AX.size())) +
           " <> length(AY)=" + IntStr(static_cast<int32_t>(AY.size())) + " !");
  if (AX.size() <= 1 || !CheckArrPlot()) {
    PlotWarn("PLOTTER.UpDateGraph: график <"_cp + Title +
             "> не добавлен, список графиков не изменён!"_cp);
    return;
  }
  int32_t Tile = TileIndex, Time = TimeIndex;
  std::string Fmt = LineFormat, NX = AxisNameX, NY = AxisNameY, DimX = aDimX, DimY = aDimY;
  bool IAUsed = false, IBUsed = false;
  int32_t IA = 0, IB = 0;
  uint32_t Serial = 0;
  if (d > 0) {
    const TOneGraph& G = *Graph(d);
    // (a curve drawn again in its place by its title stays the same curve; the current one
    // replaced is another)
    if (ByTitle) Serial = G.Serial;
    // Both calls are needed: the first makes the old graph's area current, the second carries it
    // into kLayOut, from which AddGraph selects.
    SetArrPlot(FindArrPlot(G.Chain));
    SyncCurArrPlot();
    Tile = G.nXnY_Index;
    Time = G.TimeIndex;
    Fmt = G.CurvShowFormat;
    NX = G.OXName;
    NY = G.OYName;
    IAUsed = G.IAUsed;
    IBUsed = G.IBUsed;
    IA = G.IA;
    IB = G.IB;
    auto Dim = [&](std::string& New, int32_t w, const char* Axis) {
      const TWorldWin* W = LWorldWin ? LWorldWin->GetWin(w) : nullptr;
      const std::string Old = W ? W->sDim : "";
      if (New.empty()) New = Old;
      if (!Old.empty() && New != Old)
        PlotWarn("UpDateGraph Err размерность "_cp + Axis + " старая="_cp + Old + " новая="_cp +
                 New);
    };
    Dim(DimX, G.WinX, "X");
    Dim(DimY, G.WinY, "Y");
    // Requested before the deletion for two reasons: FreeWWIfUnused spares windows that are
    // requested, and AddGraph then takes them again. The new curve so keeps the old scale and
    // axes.
    NextWWX = G.WinX;
    NextWWY = G.WinY;
    // The deletion's replay is skipped (as while a replay runs): the list is whole again below,
    // and the only graph replaced would warn of an empty list in between.
    struct TQuiet {
      bool& Flag;
      bool Was;
      ~TQuiet() { Flag = Was; }
    } Quiet{Playing, Playing};
    Playing = true;
    // G refers to a graph that is destroyed here, which is why all it has to pass on was copied
    // above. Quiet restores Playing at the end of this block, before the new graph is added.
    DelPic(d);
  }
  if (kLayOut == 0) SyncCurArrPlot();
  const int32_t Before = GraphCount();
  AddGraph(AX, AY, nullptr, Tile, Time, Fmt, Title, NX, NY, DimX, DimY);
  // AddGraph may have refused, with its own warning; then there is no new graph to move or to
  // mark.
  if (GraphCount() == Before) return;
  // AddGraph appends, so the new graph is moved from the end to the old place. With 5 graphs and d
  // = 2, the deletion leaves 4, the new one arrives as number 5 and is put back as number 2; the
  // others keep their numbers.
  const int32_t p = d > 0 ? d : GraphCount();
  if (p < GraphCount()) {
    auto G = std::move(LGraph->back());
    LGraph->pop_back();
    LGraph->insert(LGraph->begin() + (p - 1), std::move(G));
  }
  if (d > 0) {
    TOneGraph& G = *Graph(p);
    if (Serial != 0) G.Serial = Serial;
    G.IAUsed = IAUsed;
    G.IBUsed = IBUsed;
    G.IA = IA;
    G.IB = IB;
  }
  // The selection from before the update returns. If none was selected, the graph just added stays
  // current.
  if (k0 > 0 && k0 <= GraphCount()) {
    k = k0;
    CurPictNo_ = k0;
    // (the add showed the new graph as current: the tool shows graph k0 again, its number too)
    Tools->ToolsRefresh();
    if (k0 == p) Graph(p)->ToPicTool(*Tools, Win(), *LWorldWin);
  }
}

// ---------------------------------------------------------------- world windows

void TPLOTTER::FreeWWIfUnused(int32_t n) {
  // Window numbers run from 1 to Count() - 1. A window requested for the next graph is spared
  // although no graph uses it yet.
  if (!LWorldWin || n < 1 || n >= LWorldWin->Count()) return;
  if (n == NextWWX || n == NextWWY) return;
  for (int32_t i = 1; i <= GraphCount(); ++i)
    if (Graph(i)->WinX == n || Graph(i)->WinY == n) return;
  LWorldWin->ClearWin(n);
}

void TPLOTTER::CountWWUse() {
  if (!LWorldWin) return;
  for (int32_t i = 1; i < LWorldWin->Count(); ++i)
    LWorldWin->GetWin(i)->NUse = LGraph ? CountGraphsOnWin(*LGraph, i) : 0;
}

void TPLOTTER::ClearWWDims() {
  if (!LWorldWin) return;
  for (int32_t i = 1; i < LWorldWin->Count(); ++i) LWorldWin->GetWin(i)->sDim.clear();
  Tools->ToolsRefresh();
}

// ---------------------------------------------------------------- replay

void TPLOTTER::Play() {
  TReplayScope Replay(ReplayWarns);
  if (!Gra) {
    PlotWarn("PLOTTER.Play Поле вывода объект \"Gra\" Not Assigned!"_cp);
    return;
  }
  if (!Gra->TargetCanvas) {
    PlotWarn("PLOTTER.Play Канва поля вывода \"Gra.Canvas\" Not Assigned!"_cp);
    return;
  }
  if (OwnerIsPict() && Win().Minimized()) return;
  // A device that is not running cannot be drawn on, so the output is hidden instead.
  if (Gra->OnRun != TGRAF::RunMark) {
    Hide();
    return;
  }
  if (!LGraph) {
    PlotWarn("PLOTTER.Play Ни один график не описан (LGraph Not Assigned)!"_cp);
    return;
  }
  if (LGraph->empty()) {
    PlotWarn("PLOTTER.Play Ни один график не описан (LGraph.Count = 0)!"_cp);
    return;
  }
  TGRAF& G = *Gra;
  G.ShadeOn();
  G.SetBkColor(bkColor);
  G.ClearG();
  if (!LPlot)
    PlotWarn("PLOTTER.Play Список областей вывода ArrPlot не задан: (LPlot Not Assigned)!"_cp);
  if (!ArrPlot())
    PlotWarn("PLOTTER.Play Текущая область вывода не задана (ArrPlot Not Assigned)!"_cp);
  if (!LWorldWin) LWorldWin = std::make_unique<TLWorldWin>();
  const TArrPlot Unit;
  auto SetTile = [&](const TOneGraph& Gr) {
    // A graph whose area is missing is drawn in the fallback of FindArrPlot, and with no area at
    // all in a default one. The area used becomes the current one, so the replay leaves the last
    // drawn area current.
    TArrPlot* A = LPlot ? FindArrPlot(Gr.Chain) : ArrPlot();
    SetArrPlot(A);
    G.VIPO10Rect((A ? *A : Unit).TileRect(Gr.nXnY_Index));
  };
  const int32_t Phase = OwnerIsPict() ? Win().BlinkPhase() : 1;
  // Alternates between 0 and 1 with the blink phase, which makes the 'o' marker below switch
  // between sizes 0.35 and 0.7. Outside the picture window the phase stays 1 and nothing blinks.
  const int32_t h = (Phase - 1) % 2;
  NDrawn = 0;
  for (int32_t i = 1; i <= GraphCount(); ++i) {
    TOneGraph& Gr = *Graph(i);
    CurPictNo_ = i;
    if (!Gr.QViz || (Gr.TimeIndex != 0 && Gr.TimeIndex != kT)) continue;
    ++NDrawn;
    ReplayWarns.SetKey("G" + IntStr(i));
    SetTile(Gr);
    const TRangeRe X = Gr.XRange(*LWorldWin), Y = Gr.YRange(*LWorldWin);
    G.WINDOW(X.Lo, X.Hi, Y.Lo, Y.Hi);
    G.MarkCh = Gr.MarkCh;
    G.CurColor = Gr.Color1;
    G.PixBold = '1';
    if (i == k) {
      // An index beyond the curve's end, as when Update put a shorter curve in this place, falls
      // to 0, which draws no marker.
      if (Gr.IAUsed && Gr.IA > Gr.N) Gr.IA = 0;
      if (Gr.IA > 0 && Gr.IA <= Gr.N) {
        G.MarkCh = 'o';
        G.MarkSize = (h + 1) * 0.35;
        G.DrawMarker(Gr.AX[static_cast<size_t>(Gr.IA)], Gr.AY[static_cast<size_t>(Gr.IA)]);
      }
      if (Gr.IBUsed && Gr.IB > Gr.N) Gr.IB = 0;
      if (Gr.IB > 0 && Gr.IB <= Gr.N) {
        static const char kFulcrum[] = "+x*.";
        G.MarkCh = kFulcrum[std::clamp(Phase, 1, 4) - 1];
        G.MarkSize = 0.7;
        G.DrawMarker(Gr.AX[static_cast<size_t>(Gr.IB)], Gr.AY[static_cast<size_t>(Gr.IB)]);
      }
      if (CurPictHighLight) {
        static const int kShift[] = {0, 0, 64, 128, 196};
        const int s = kShift[std::clamp(Phase, 1, 4)];
        const uint32_t C = G.CurColor;
        // The two lower bytes move up and the third one down by the same shift. Black in phase 2
        // (s = 64) becomes 64, 64 and 192; phase 1 has shift 0 and shows the true colour.
        G.CurColor = Shift(C, 0, s) | Shift(C, 1, s) << 8 | uint32_t(Shift(C, 2, -s)) << 16;
        const std::string B = Tools->PixBoldText();
        G.PixBold = B.empty() ? '1' : B[0];
      }
    }
    if (i == k_Compare && ComparePictHighLight) {
      // Drawn in the background colour in every second phase, the compared curve blinks. This
      // comes after the highlight, so it decides the colour if both fall on the same graph.
      if (Phase == 2 || Phase == 4) G.CurColor = G.BackColor;
      G.PixBold = '5';
    }
    G.Dash = Gr.Dash;
    // Set again because the point markers above changed MarkCh and MarkSize.
    G.MarkCh = Gr.MarkCh;
    G.LinkPhase = 0;
    G.MarkSize = Gr.MarkSize;
    G.CURVDefault(&Gr.AX, &Gr.AY);
  }
  TGRIDER& Grid = G.EnsureGrider();
  G.PixBold = '1';
  // Axes come after all the curves and so lie on top of them. Each window with a shown axis is
  // drawn once per distinct tile that holds a visible graph of it.
  for (int32_t w = 1; w < LWorldWin->Count(); ++w) {
    TWorldWin& W = *LWorldWin->GetWin(w);
    if (W.kOX <= 0) continue;
    ReplayWarns.SetKey("W" + IntStr(w));
    if (W.NMrk == 0) {
      PlotWarn("PLAY0-ERR WW.NMrk=0 I=" + IntStr(w) + " Count=" + IntStr(LWorldWin->Count()) +
               "\r\n" + "XY=<" + (W.Kind ? std::string(1, W.Kind) : "#0") + "> sOX=" + W.sOX);
      // A mark count of 0 is replaced in the window itself, so the warning does not come back at
      // the next replay.
      W.NMrk = 5;
    }
    if (W.Kind != 'X' && W.Kind != 'Y') continue;
    const bool IsX = W.Kind == 'X';
    Grid.ClearFlags();
    // the tiles whose axis of this window is drawn already (several graphs share a tile)
    std::vector<TRect> Done;
    for (int32_t i = 1; i <= GraphCount(); ++i) {
      const TOneGraph& Gr = *Graph(i);
      if ((IsX ? Gr.WinX : Gr.WinY) != w || !Gr.QViz) continue;
      if (Gr.TimeIndex != 0 && Gr.TimeIndex != kT) continue;
      SetTile(Gr);
      const TRect V = G.ViewRect;
      if (std::any_of(Done.begin(), Done.end(), [&](const TRect& R) {
            return R.Left == V.Left && R.Top == V.Top && R.Right == V.Right && R.Bottom == V.Bottom;
          }))
        continue;
      Done.push_back(V);
      auto Side = [&](int32_t P) {
        return IsX ? (P < 0 ? 'D' : P == 0 ? 'N' : 'U') : (P < 0 ? 'L' : P == 0 ? 'N' : 'R');
      };
      auto Map = [&] {
        if (!W.ScFun) return;
        if (IsX) Grid.SetXMap(W.ScFun->A, W.ScFun->B);
        else Grid.SetYMap(W.ScFun->A, W.ScFun->B);
      };
      // The window's own range runs along the axis and 0 to 1 across it, which is what makes PosOX
      // and Pos2 fractions of the tile: 0 is one edge, 1 the opposite one.
      if (IsX) G.WINDOW(W.P1, W.P2, 0, 1);
      else G.WINDOW(0, 1, W.P1, W.P2);
      Map();
      if (IsX) Grid.SetOX(W.NMrk, Side(W.PDOX), W.P1, W.P2, W.PosOX, W.MrkSz);
      else Grid.SetOY(W.NMrk, Side(W.PDOX), W.P1, W.P2, W.PosOX, W.MrkSz);
      Grid.Draw();
      if (W.Pos2 != 2) {
        Map();
        if (IsX) Grid.SetOX(W.NMrk, Side(W.PDOX2), W.P1, W.P2, W.Pos2, W.MrkSz);
        else Grid.SetOY(W.NMrk, Side(W.PDOX2), W.P1, W.P2, W.Pos2, W.MrkSz);
        Grid.Draw();
      }
      // the title beside the first axis that carries labels
      const uint32_t Ink = TGRAF::IdxToColor(Grid.Color);
      if (Side(W.PDOX) != 'N') AxisTitle(G, Grid, W, IsX, Side(W.PDOX), W.PosOX, Ink);
      else if (W.Pos2 != 2) AxisTitle(G, Grid, W, IsX, Side(W.PDOX2), W.Pos2, Ink);
    }
  }
  // The drawing loop moved CurPictNo_ along the graphs; it returns to the selection, or to 0 if k
  // names no graph.
  CurPictNo_ = k >= 1 && k <= GraphCount() ? k : 0;
  G.ShadeFlush();
  Win().PictureChanged();
}

void TPLOTTER::PlayOnce() {
  // Does nothing while a replay runs, and Update raises the same flag to keep its deletion from
  // drawing. The guard object lowers the flag even if Play leaves by an exception, since a flag
  // left up would block later replays and Init.
  if (Playing) return;
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } Clear{Playing};
  Playing = true;
  Play();
}
