// Graphs: copies of the arrays, the line-format string, order and sorting, reports and the rows
// shown in the tool windows.
#include "plotting/cvGraph.h"

#include <atomic>
#include <cmath>

#include "foundation/cvArr.h"
#include "foundation/cvColor.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTab.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

namespace {

// The marker, dash and colour sets have no character in common, so the order of the tests in
// SetFormat decides nothing. A character added to two sets would go to the first test that takes
// it: marker, then dash, then colour.
const char kMarkChars[] = ".o+*|x#sd^3vV><ph/\\";
const char kDashChars[] = "_-=:;~";
const char kColorChars[] = "rgbcmywkanRGBCMYWKAN";

bool In(const char* Set, char C) {
  if (C == 0) return false;
  for (const char* p = Set; *p; ++p)
    if (*p == C) return true;
  return false;
}

// A zero character put into a string would sit there as an embedded NUL, so an unset marker or
// dash is shown as "#0".
std::string ChText(char C) { return C == 0 ? std::string("#0") : std::string(1, C); }

// The text between the n-th "[" (from 1) and the next "]" (or the end); empty when none.
bool BracketText(const std::string& B, int n, std::string& T) {
  // p ends one past the n-th "[". For "[FF0000][00FF00]" and n = 2 the finds stop at 0 and 8, p is
  // 9, the "]" is at 15, and T gets the six characters between. When there is no n-th group, T is
  // left as the caller had it.
  size_t p = 0;
  for (int i = 0; i < n; ++i) {
    p = B.find('[', p);
    if (p == std::string::npos) return false;
    ++p;
  }
  const size_t e = B.find(']', p);
  T = B.substr(p, e == std::string::npos ? std::string::npos : e - p);
  return true;
}

std::string Sig9(double x) { return ShortSt(9, x); }

}  // namespace

// ---------------------------------------------------------------- colours

uint32_t ChColor(char Ch) {
  // The values hold red in the low byte and blue in the third, so 'R' is 0x0000FF and 'B' is
  // 0xFF0000, the reverse of the RRGGBB order used in texts.
  switch (Ch) {
    case 'K': case 'k': return 0x000000;
    case 'R': case 'r': return 0x0000FF;
    case 'G': case 'g': return 0x00FF00;
    case 'B': case 'b': return 0xFF0000;
    case 'C': case 'c': return 0xFFFF00;
    case 'M': case 'm': return 0xFF00FF;
    case 'Y': case 'y': return 0x00FFFF;
    case 'W': case 'w': return 0xFFFFFF;
    default:
      PlotWarn("ChColor WARNING: Ch=<" + ChText(Ch) + ">");
      return 0;
  }
}

std::string FirstColorLetter(const std::string& Format) {
  for (char C : Format) {
    const char U = (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C;
    if (In("KRGBCMYW", U)) return std::string(1, U);
  }
  return "K";
}

// A bad text only warns, and a value still comes back, so SetFormat stores the result in Color1 or
// Color2 without testing it.
uint32_t PlotRGBtoColor(const std::string& Text) {
  uint32_t C = clNone;
  if (!ParseRGBColor(Text, C)) PlotWarn("Err: StrRGBtoColor(" + Text + ")!!!");
  return C;
}

std::string PlotColorName(uint32_t Color) { return ColorName(Color); }

// One list serves every graph. It is created on the first call, so callers may use List without a
// null test, and the reference lets SetFormat change Selected for all of them.
TLineStyles& PlotLineStyles() {
  static TLineStyles S;
  if (!S.List) S.List = std::make_unique<TStringList>();
  return S;
}

// ---------------------------------------------------------------- the graph

TOneGraph::TOneGraph() {
  // The counter is shared by all graphs, and the pre-increment makes the first Serial 1. Clear
  // does not touch Serial, so an emptied graph keeps its identity.
  static std::atomic<uint32_t> drawn{0};
  Serial = ++drawn;
  Dash.SetSolid();
  Name = "График"_cp;
  OXName = "X";
  OYName = "Y";
}

// N, Ordered, QZ, Chain and CurvShowFormat keep their values here, so N can be above the size of
// the emptied arrays. That is why the point loops in SwapXY and DataText test the array sizes as
// well as N.
void TOneGraph::Clear() {
  AX.clear();
  AY.clear();
  AW.clear();
  WinX = WinY = 0;
  nXnY_Index = TimeIndex = 0;
  MarkCh = 0;
  MarkSize = 0;
  Color1 = Color2 = 0;
  IA = IB = 0;
  IAUsed = IBUsed = false;
  Dash.Clear();
  Name.clear();
  OXName.clear();
  OYName.clear();
}

// n is the last index and not a length: element 0 is no point, so 100 points need arrays of 101
// elements and n = 100. An n equal to the length would already read past the end, hence the >=
// tests.
void TOneGraph::LinkXY(const TARe& aX, const TARe& aY, int32_t n, const TARe* aW) {
  if (n == 0) ErrAbs("OneGraph.LinkXY N = 0 !!!");
  const int32_t LX = static_cast<int32_t>(aX.size()), LY = static_cast<int32_t>(aY.size());
  if (n >= LX) ErrAbs("OneGraph.LinkXY N=" + IntStr(n) + " >= len(AX)=" + IntStr(LX));
  if (n >= LY) ErrAbs("OneGraph.LinkXY N=" + IntStr(n) + " >= len(AY)=" + IntStr(LY));
  N = n;
  AX = aX;
  AY = aY;
  AW = aW ? *aW : TARe();
  // Weights count only when AW is as long as AX. With aW null AW is empty, and a weight array of
  // another length is kept but not used; SortBy and DataText repeat this length test instead of
  // reading QZ.
  QZ = AX.size() == AW.size();
}

void TOneGraph::Curv(const TARe& aX, const TARe& aY, const std::string& Format,
                     int32_t TileIndex, const TARe* aW) {
  // LinkXY checks that n fits into both arrays, which would let a Y longer than X through, so
  // equal lengths are demanded here first.
  if (aX.size() != aY.size())
    ErrAbs("OneGraph.Curv length(AX)=" + IntStr(static_cast<int32_t>(aX.size())) +
           " <> length(AY)=" + IntStr(static_cast<int32_t>(aY.size())) + " !");
  LinkXY(aX, aY, static_cast<int32_t>(aX.size()) - 1, aW);
  // Has to follow LinkXY, because the order is judged on the graph's own copies AX and AY.
  UpdateOrdered();
  nXnY_Index = TileIndex;
  TimeIndex = 0;
  SetFormat(Format);
  N = static_cast<int32_t>(aX.size()) - 1;
}

// Splits the format into bracketed groups and up to three words, sets the style fields from them
// and builds the normalised text. ":R 0 2" gives dash ':', no marker, colour R, marker size 0 and
// width 2, and is kept as ":.R 0 2".
void TOneGraph::SetFormat(const std::string& Format) {
  // 1. Bracketed groups out: colours as text B, the dash pattern P.
  std::string Rest = TrimCtl(Format), Part, B, P;
  // Each pass takes one "[...]" group out of Rest and appends it to B. The guard bounds the loop
  // even if ExtractBrackets hands back text that still holds both brackets.
  for (int Guard = 0; Guard < 64; ++Guard) {
    std::string R2;
    if (Rest.find('[') == std::string::npos || Rest.find(']') == std::string::npos) break;
    ExtractBrackets(Rest, "[]", R2, Part);
    if (Part.empty()) break;
    B += Part;
    Rest = R2;
  }
  // The pattern group has to leave before the words are counted: the blanks inside "(4 2)" would
  // otherwise make its numbers look like the marker size and the line width.
  if (Rest.find('(') != std::string::npos && Rest.find(')') != std::string::npos) {
    std::string R2;
    ExtractBrackets(Rest, "()", R2, P);
    Rest = R2;
  }
  const int32_t NW = WordCount(Rest);
  const std::string W1 = NW >= 1 ? WordN(Rest, 1) : "";
  const std::string W2 = NW >= 2 ? WordN(Rest, 2) : "";
  const std::string W3 = NW >= 3 ? WordN(Rest, 3) : "";
  // 2, 3. The sizes.
  bool Failed = false;
  // A missing size is 0 and no failure. An unreadable, infinite or NaN size becomes 0 too, but
  // sets Failed, which later holds back CurvShowFormat.
  double Base = 0, MSize = 0;
  if (!W3.empty()) {
    int32_t Code = 0;
    Base = ValRealCode(W3, Code);
    if (Code != 0 || !std::isfinite(Base)) {
      PlotWarn("Неаправильно задан базовый размер штриха: <"_cp + W3 + "> !");
      Base = 0;
      Failed = true;
    }
  }
  if (!W2.empty()) {
    int32_t Code = 0;
    MSize = ValRealCode(W2, Code);
    if (Code != 0 || !std::isfinite(MSize)) {
      PlotWarn("Неаправильно задан размер маркера: <"_cp + W2 + ">, оставляем 0"_cp);
      MSize = 0;
      Failed = true;
    }
  }
  // 4.
  Dash.SetWidth(Base);
  // Both sizes are overwritten even when the format leaves them out, whereas marker, dash and
  // colours change only when the format names them.
  MarkSize = MSize;
  // 5. The style word.
  char M = 0, D = 0;
  std::string Others;
  for (char C : W1) {
    // The first marker and the first dash win and later ones are dropped, so "-:o+K" leaves D =
    // '-', M = 'o' and Others = "K". Characters of no known set stay in Others and so reach the
    // normalised text.
    if (In(kMarkChars, C)) {
      if (!M) M = C;
    } else if (In(kDashChars, C)) {
      if (!D) D = C;
    } else {
      Others += C;
    }
  }
  if (M) MarkCh = M;
  if (D) Dash.SetStyle(D);
  // 6. Colour letters: two at most, surplus removed from the end.
  int32_t NC = 0;
  for (char C : Others) NC += In(kColorChars, C);
  // Going from the end means that an erase moves no character still to be visited. "RGBK" starts
  // with NC = 4, loses K and then B, and stops as "RG". The decrement inside the condition lets
  // the unsigned index reach 0 without wrapping in the body.
  for (size_t i = Others.size(); i-- > 0 && NC > 2;)
    if (In(kColorChars, Others[i])) {
      Others.erase(i, 1);
      --NC;
    }
  // The parts are put in a fixed order of dash, marker and rest, so "K-o" and "o-K" both become
  // "-oK" and share one entry of the style list. A missing dash is written '~' and a missing
  // marker '.'.
  std::string W = std::string(1, D ? D : '~') + (M ? M : '.') + Others;
  int32_t Seen = 0;
  for (char C : Others)
    if (In(kColorChars, C)) {
      // No more than two colour letters are left at this point: the first sets Color1, the second
      // Color2. With a single letter Color2 is not touched here.
      ++Seen;
      if (Seen == 1) Color1 = ChColor(C);
      else Color2 = ChColor(C);
    }
  // 7. Colours as text.
  const std::string BT = TrimCtl(B);
  std::string BN;
  // Letters go before colour texts. With two letters the "[...]" groups are ignored, with one
  // letter the first group supplies Color2, and with none the groups supply Color1 and, if there
  // is a second, Color2.
  if (!BT.empty() && NC < 2) {
    std::string T1, T2;
    BracketText(BT, 1, T1);
    const uint32_t C1 = PlotRGBtoColor(T1);
    if (NC == 0) {
      Color1 = C1;
      BN = "[" + T1 + "]";
      if (BracketText(BT, 2, T2)) {
        Color2 = PlotRGBtoColor(T2);
        BN += "[" + T2 + "]";
      }
    } else {
      Color2 = C1;
    }
  }
  // 8.
  Dash.Valid = true;
  // Valid was raised just before because it is read again below: without a pattern, a false left
  // by an earlier format must not block the new CurvShowFormat.
  if (!P.empty()) Dash.Init(P);
  // 9, 10.
  std::string F = W;
  // The size words are appended as typed and not reformatted, so "1.5" and "1.50" count as
  // different styles in the list.
  if (!W2.empty()) F += " " + W2;
  if (!W3.empty()) F += " " + W3;
  if (!(BN + P).empty()) F += " " + BN + P;
  // After a bad size or pattern CurvShowFormat keeps the last good text, although the style fields
  // already hold what was parsed from the new one.
  if (!Failed && Dash.Valid) CurvShowFormat = F;
  // 11.
  TLineStyles& LS = PlotLineStyles();
  int32_t At = -1;
  for (int32_t i = 0; i < LS.List->Count(); ++i)
    if ((*LS.List)[i] == F) At = i;
  if (At < 0) At = LS.List->Add(F);
  LS.Selected = At;
}

// N is recomputed from the array instead of being counted up, so it follows whatever AReInsert did
// with the index. Ordered is not refreshed; a caller that reads it afterwards needs UpdateOrdered,
// which SortBy calls itself.
void TOneGraph::InsertPoint(int32_t i, double x, double y) {
  AReInsert(AX, i, x);
  AReInsert(AY, i, y);
  N = static_cast<int32_t>(AX.size()) - 1;
}

void TOneGraph::DeletePoint(int32_t i) {
  AReDelete(AX, i);
  AReDelete(AY, i);
  N = static_cast<int32_t>(AX.size()) - 1;
}

bool TOneGraph::CheckOrd(char Axis) const {
  if (Axis == 'X' || Axis == 'x') return AReMonotonic(AX);
  if (Axis == 'Y' || Axis == 'y') return AReMonotonic(AY);
  PlotWarn("OneG.CheckOrd-Err: неаправильный аргумент <"_cp + ChText(Axis) + ">" + "\r\n" +
           "должно быть X или Y!"_cp);
  return false;
}

// Bit 1 stands for X and bit 2 for Y, so 3 means that both are ordered and 0 that neither is. The
// bits describe the arrays at the time of the call only.
void TOneGraph::UpdateOrdered() {
  Ordered = static_cast<uint8_t>((CheckOrd('X') ? 1 : 0) | (CheckOrd('Y') ? 2 : 0));
}

// Sorts the points by one axis and carries the other along, then corrects Ordered. X = 3, 1, 2
// with Y = 10, 20, 30 starts as Ordered = 2; sorting by X gives X = 1, 2, 3 with Y = 20, 30, 10
// and Ordered = 1.
void TOneGraph::SortBy(char Axis) {
  UpdateOrdered();
  const bool ByX = Axis == 'X' || Axis == 'x', ByY = Axis == 'Y' || Axis == 'y';
  // An unknown axis leaves the points alone without a warning, but Ordered has been refreshed by
  // then.
  if (!ByX && !ByY) return;
  const uint8_t Own = ByX ? 1 : 2, Other = ByX ? 2 : 1;
  if (Ordered & Own) return;
  TARe& K = ByX ? AX : AY;
  TARe& V = ByX ? AY : AX;
  const int32_t Last = static_cast<int32_t>(K.size()) - 1;
  // The sort starts at 1 because element 0 is no point. Weights of matching length must move with
  // their points, which takes the three-array sort.
  if (AW.size() == AX.size()) AReQSort3(1, Last, K, V, AW);
  else AReQSort2(1, Last, K, V);
  const bool OtherWas = Ordered & Other;
  Ordered |= Own;
  // If the other axis was ordered before, moving the points is taken to have broken that order and
  // its bit goes without a test. Otherwise the sort may have brought it into order, so it is
  // checked.
  if (OtherWas) Ordered &= static_cast<uint8_t>(~Other);
  else if (CheckOrd(ByX ? 'Y' : 'X')) Ordered |= Other;
  else Ordered &= static_cast<uint8_t>(~Other);
}

// UsesX and UsesY are the numbers of graphs on the present X and Y windows. Element 0 is not
// exchanged, as it is no point.
void TOneGraph::SwapXY(TLWorldWin& Wins, int32_t UsesX, int32_t UsesY) {
  for (int32_t i = 1; i <= N && i < static_cast<int32_t>(AX.size()) &&
                      i < static_cast<int32_t>(AY.size());
       ++i)
    std::swap(AX[static_cast<size_t>(i)], AY[static_cast<size_t>(i)]);
  std::swap(OXName, OYName);
  // The Kind of both windows is about to change. A window used by other graphs would change its
  // axis for them too, so this graph moves to a copy first.
  if (UsesX > 1)
    if (const TWorldWin* W = Wins.GetWin(WinX)) WinX = Wins.AddCopy(*W);
  if (UsesY > 1)
    if (const TWorldWin* W = Wins.GetWin(WinY)) WinY = Wins.AddCopy(*W);
  // Kind is set while the indices are still the old ones. With WinX = 3 and WinY = 5, window 3
  // becomes 'Y' and window 5 'X', and only then do the indices change places to WinX = 5, WinY =
  // 3.
  if (TWorldWin* W = Wins.GetWin(WinX)) W->Kind = 'Y';
  if (TWorldWin* W = Wins.GetWin(WinY)) W->Kind = 'X';
  std::swap(WinX, WinY);
}

// When GetWin finds no window the result is a default TRangeRe, so WorldRect and StepToWW can call
// this without a test of their own.
TRangeRe TOneGraph::XRange(const TLWorldWin& Wins) const {
  const TWorldWin* W = Wins.GetWin(WinX);
  return W ? MakeRange(W->P1, W->P2) : TRangeRe{};
}

TRangeRe TOneGraph::YRange(const TLWorldWin& Wins) const {
  const TWorldWin* W = Wins.GetWin(WinY);
  return W ? MakeRange(W->P1, W->P2) : TRangeRe{};
}

TRectRe TOneGraph::WorldRect(const TLWorldWin& Wins) const {
  const TRangeRe X = XRange(Wins), Y = YRange(Wins);
  return TRectRe{X.Lo, Y.Lo, X.Hi, Y.Hi};
}

// The method is const because only the windows change, not the graph. Every other graph on the
// same window gets the new limits with it.
void TOneGraph::SetWorldRect(TLWorldWin& Wins, const TRectRe& R) const {
  if (TWorldWin* W = Wins.GetWin(WinX)) W->P1 = R.X1, W->P2 = R.X2;
  if (TWorldWin* W = Wins.GetWin(WinY)) W->P1 = R.Y1, W->P2 = R.Y2;
}

void TOneGraph::StepToWW(const TGRAF& G, const TArrPlot* Area, const TLWorldWin& Wins,
                         double& kx, double& ky) const {
  // Without an Area the tile is computed from a default plot area.
  const TArrPlot Def;
  const TRectRe T = (Area ? *Area : Def).TileRectPix(G, nXnY_Index);
  const TRangeRe X = XRange(Wins), Y = YRange(Wins);
  // Device rows grow downward: the tile's top row is T.Y1.
  kx = (X.Hi - X.Lo) / (T.X2 - T.X1);
  // The reversed difference gives the sign: a Y range of 0..50 on a tile from row 20 down to row
  // 120 gives 50 / (20 - 120) = -0.5 per pixel.
  ky = (Y.Hi - Y.Lo) / (T.Y1 - T.Y2);
}

// ---------------------------------------------------------------- reports

std::unique_ptr<TStringList> TOneGraph::Report() const {
  auto L = std::make_unique<TStringList>();
  L->Add("======== ОТЧЁТ \"ПАРАМЕТРЫ ГРАФИКА\" ============"_cp);
  L->Add("Curv <" + Name + "> Axis OX=<" + OXName + "> OY=<" + OYName + ">");
  L->Add("Dimension=" + IntStr(N));
  L->Add("ArrRect Identification Chain = <" + Chain + ">");
  L->Add("CurvShowFormat=<" + CurvShowFormat + ">");
  L->Add("TimeIndex=" + IntStr(TimeIndex) + " nXnY_Index=" + IntStr(nXnY_Index));
  L->Add("Window(Scale)Case for_X=" + IntStr(WinX) + " for_Y=" + IntStr(WinY));
  L->Add("Marker Ch=<" + ChText(MarkCh) + "> " + " Size=" + ShortSt(4, MarkSize) +
         "mm PixBold=<" + ChText(PixBold) + ">");
  L->Add("Dashed Line Case=<" + ChText(Dash.Case) + "> width of (Gap=" + IntStr(Dash.Gap) +
         " Bar=" + IntStr(Dash.Bar) + " Dot=" + IntStr(Dash.Dot) + " Sum=" + IntStr(Dash.Sum) +
         ") BaseSize (kDash(int)=" + IntStr(Dash.kDash) + " (real)=" + ShortSt(4, Dash.Width) +
         ")");
  L->Add(" MarkerColor=" + PlotColorName(Color1) +
         " MarkerFillingColor=" + PlotColorName(Color2));
  L->Add("Active Point " + (IAUsed ? "USED, IA=" + IntStr(IA) : std::string("Not Used")) +
         "  Fulcrum Point " + (IBUsed ? "USED, IB=" + IntStr(IB) : std::string("Not Used")));
  return L;
}

std::unique_ptr<TStringList> TOneGraph::DataText() const {
  auto L = std::make_unique<TStringList>();
  const bool W = AW.size() == AX.size();
  L->Add(Name);
  // Columns are separated by blanks, so a blank inside an axis title would make one heading look
  // like two; it becomes '_'.
  L->Add(ReplaceChar(OXName, ' ', '_') + " " + ReplaceChar(OYName, ' ', '_') +
         (W ? " Weight" : ""));
  for (int32_t i = 1; i <= N && i < static_cast<int32_t>(AX.size()) &&
                      i < static_cast<int32_t>(AY.size());
       ++i) {
    const size_t u = static_cast<size_t>(i);
    L->Add(Sig9(AX[u]) + " " + Sig9(AY[u]) + (W ? " " + Sig9(AW[u]) : ""));
  }
  LineTabStrings(L.get(), 3);
  return L;
}

std::string TOneGraph::ListLine() const {
  return Name + "(" + OXName + "," + OYName + ") N=" + IntStr(N) + " kT=" + IntStr(TimeIndex) +
         " kXY=" + IntStr(nXnY_Index) + " in <" + Chain + ">  Line=<" + CurvShowFormat + ">";
}

// An empty list yields a single message line and skips the numbering and tabbing. The printed
// numbers are the vector index plus 1.
std::unique_ptr<TStringList> LGraphReport(const TLGraph& L) {
  auto R = std::make_unique<TStringList>();
  if (L.empty()) {
    R->Add("Нет ни одного графика в списке графиков LGraph!"_cp);
    return R;
  }
  for (size_t i = 0; i < L.size(); ++i)
    R->Add(IntStr(static_cast<int32_t>(i + 1)) + " " + L[i]->ListLine());
  LineTabStrings(R.get(), 1);
  return R;
}

// A graph that has Index as both its X and its Y window counts once, since the joined condition
// adds 0 or 1.
int32_t CountGraphsOnWin(const TLGraph& L, int32_t Index) {
  int32_t n = 0;
  for (const auto& G : L) n += (G->WinX == Index || G->WinY == Index);
  return n;
}

// ---------------------------------------------------------------- tool windows

void TOneGraph::ToGrid(TPlotHost& Host, const TLWorldWin& Wins, int32_t Row) const {
  // Either window may be missing; its unit cell is then blank while the rest of the row is still
  // filled.
  const TWorldWin* X = Wins.GetWin(WinX);
  const TWorldWin* Y = Wins.GetWin(WinY);
  const TCtlValues Cells = {{"gxPL_Act", BoolStr(Act)},
                            {"gxPL_TITLE", Name},
                            {"gxPL_TitY", OYName},
                            {"gxPL_TitX", OXName},
                            {"gxPL_QViz", BoolStr(QViz)},
                            {"gxPL_Num", IntStr(Row)},
                            {"gxPL_kXs", IntStr(WinX)},
                            {"gxPL_kYs", IntStr(WinY)},
                            {"gxPL_kXY", IntStr(nXnY_Index)},
                            {"gxPL_kT", IntStr(TimeIndex)},
                            {"gxPL_NPoint", IntStr(N)},
                            {"gxPL_QZ", BoolStr(QZ)},
                            {"gxPL_sFmt", CurvShowFormat},
                            {"gxPL_YUnits", Y ? Y->sDim : ""},
                            {"gxPL_XUnits", X ? X->sDim : ""}};
  Host.GraphToGrid(Row, Cells);
  Host.GraphGridUnits(*Wins.DimList());
}

void TOneGraph::ToPicTool(TPlotHost& Host, TPlotHost& Pict, const TLWorldWin& Wins) {
  const TWorldWin* X = Wins.GetWin(WinX);
  const TWorldWin* Y = Wins.GetWin(WinY);
  // Point N is a valid point (the replay draws it); only an index above N is moved.
  if (IBUsed && IB > N) {
    PlotWarn("Номер точки опоры KB="_cp + IntStr(IB) + " больше N="_cp + IntStr(N) + "!");
    IB = N;
  }
  if (IAUsed && IA > N) {
    PlotWarn("Номер активной точки KA="_cp + IntStr(IA) + " больше N="_cp + IntStr(N) + "!");
    IA = N;
  }
  auto B = [](bool v) { return std::string(v ? "1" : "0"); };
  const TCtlValues Tool = {{"edKXY", IntStr(nXnY_Index)},
                           {"cbGraVisible", B(QViz)},
                           {"edPicTitle", Name},
                           {"edsXTit", OXName},
                           {"edsYTit", OYName},
                           {"LabelX.Bold", B(Ordered & 1)},
                           {"LabelY.Bold", B(Ordered & 2)},
                           {"LabelZ.Visible", B(QZ)},
                           {"LabelZ.Bold", B(YTitle)},
                           {"edKPoint", IntStr(IA)},
                           {"cbActivePoint", B(IAUsed)}};
  Pict.SetCaption(Name + " " + IntStr(static_cast<int32_t>(AX.size()) - 1));
  // A point that is not in use is shown as index 0, for which At gives "0" since element 0 is no
  // point. With IAUsed false and IA = 7, edAneG_I and its coordinates show 0, while edKPoint still
  // shows 7.
  const int32_t KB = IBUsed ? IB : 0, KA = IAUsed ? IA : 0;
  auto At = [&](const TARe& A, int32_t i) {
    return i > 0 && i < static_cast<int32_t>(A.size()) ? Sig9(A[static_cast<size_t>(i)])
                                                       : std::string("0");
  };
  const TCtlValues Tab = {{"RTFPicTitle", Name},
                          {"RTFsXTit", OXName},
                          {"RTFsYTit", OYName},
                          {"RTFsXDim", "<" + (X ? X->sDim : std::string()) + ">"},
                          {"RTFsYDim", "<" + (Y ? Y->sDim : std::string()) + ">"},
                          {"lbOneG_N", IntStr(N)},
                          {"lbAneG_N", IntStr(N)},
                          {"rbFulcrumNo", B(!IBUsed)},
                          {"rbFulcrumGo", B(KB > 0)},
                          {"edOneG_I", IntStr(KB)},
                          {"edOneG_IX", At(AX, KB)},
                          {"edOneG_IY", At(AY, KB)},
                          {"rbActPointOff", B(!IAUsed)},
                          {"rbActPointStart", B(IAUsed)},
                          {"rbActPointGo", B(KA > 0)},
                          {"edAneG_I", IntStr(KA)},
                          {"edAneG_IX", At(AX, KA)},
                          {"edAneG_IY", At(AY, KA)}};
  Host.GraphToPicTool(Tool, Tab);
  Host.MoveStepToWW();
}

// The colour box is filled from the format text because Color1 holds a number and no letter. The
// sizes come from the parsed fields, so after a rejected format they can differ from edLineStyle.
void TOneGraph::StyleToTool(TPlotHost& Host) const {
  Host.StyleToTool({{"edLineStyle", CurvShowFormat},
                    {"cbMark", ChText(MarkCh)},
                    {"cbLineStile", ChText(Dash.Case)},
                    {"cbForeColor", FirstColorLetter(CurvShowFormat)},
                    {"edMarkSize", ShortSt(5, MarkSize)},
                    {"edLineSize", ShortSt(5, Dash.Width)},
                    {"edDashGap", IntStr(Dash.Gap)},
                    {"edDashWide", IntStr(Dash.Bar)},
                    {"edDashDot", IntStr(Dash.Dot)}});
}
