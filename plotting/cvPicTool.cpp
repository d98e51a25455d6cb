// The picture tool's handlers and text rules.
#include "plotting/cvPicTool.h"

#include <algorithm>
#include <cmath>

#include "foundation/cvIntOf.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvPictState.h"

namespace {

// The marker, line and colour sets share no character, so one character of a format can play only
// one of these roles. A character added to two sets would be found, and overwritten, by two of the
// FormatWith functions below.
const char kMarkers[] = "#*+./<>V\\^dhopsvx";
const char kLines[] = "-:;=_~";
const char kColors[] = "BCGKMRWYbcgkmrwy";

bool In(const char* Set, char C) {
  for (const char* p = Set; *p; ++p)
    if (*p == C) return true;
  return false;
}

// Blank text is refused before v is touched, but text that fails to convert has already
// overwritten v with the converter's result. Callers that carry on after a false must therefore
// set v themselves, as btKGraIncClick does with 0.
bool IsInt(const std::string& S, int32_t& v) {
  const std::string T = TrimCtl(S);
  if (T.empty()) return false;
  int32_t Code = 0;
  v = ValIntCode(T, Code);
  return Code == 0;
}

// Same contract as IsInt for reals. Infinities and NaN count as failures too, so they can't reach
// margins, axis positions or sizes through the tool's fields.
bool IsReal(const std::string& S, double& v) {
  const std::string T = TrimCtl(S);
  if (T.empty()) return false;
  int32_t Code = 0;
  v = ValRealCode(T, Code);
  return Code == 0 && std::isfinite(v);
}

std::string B01(bool v) { return v ? "1" : "0"; }

// The format without its "[...]" part (first "[" to last "]") and "(...)" part (first "(" to
// last ")"), and those parts.
void SplitFormat(const std::string& F, std::string& Rest, std::string& Sq, std::string& Rd) {
  // The square part is cut out before the round one is searched for, so parentheses inside the
  // square brackets never count as a dash group. For "o- 2 1 (3 4)" Rd becomes "(3 4)" and Rest
  // "o- 2 1 ". A bracket without its partner stays in Rest.
  Rest = F;
  Sq.clear();
  Rd.clear();
  const size_t a = Rest.find('['), b = Rest.rfind(']');
  if (a != std::string::npos && b != std::string::npos && b > a) {
    Sq = Rest.substr(a, b - a + 1);
    Rest.erase(a, b - a + 1);
  }
  const size_t c = Rest.find('('), d = Rest.rfind(')');
  if (c != std::string::npos && d != std::string::npos && d > c) {
    Rd = Rest.substr(c, d - c + 1);
    Rest.erase(c, d - c + 1);
  }
}

// Asking for a missing word gives an empty string, which the size functions below treat the same
// as a size of zero.
std::string Word(const std::string& S, int32_t n) {
  return WordCount(S) >= n ? WordN(S, n) : std::string();
}

// A comparison of text, not of value: only the empty string and exactly "0" mean no size, while
// "0.0" counts as a size.
bool NonZero(const std::string& S) { return !S.empty() && S != "0"; }

}  // namespace

// ---------------------------------------------------------------- text rules

bool ParseMarginText(const std::string& Text, double& M1, double& M2, std::string& BadWord) {
  // One number serves both sides, two numbers separated by a slash or a space are taken in turn,
  // and further words are ignored. "5" gives M1 = M2 = 5, "5/7" gives 5 and 7. BadWord is empty
  // for blank text. M1 is already written when the second word fails, so the outputs count only
  // after a true result.
  std::string T = Text;
  std::replace(T.begin(), T.end(), '/', ' ');
  const int32_t N = WordCount(T);
  if (N == 0) {
    BadWord.clear();
    return false;
  }
  const std::string W1 = WordN(T, 1), W2 = N >= 2 ? WordN(T, 2) : W1;
  if (!IsReal(W1, M1)) {
    BadWord = W1;
    return false;
  }
  if (!IsReal(W2, M2)) {
    BadWord = W2;
    return false;
  }
  return true;
}

bool ApplyAxisPos(TWorldWin& W, const std::string& Text, bool IsX) {
  const std::string T = TrimCtl(Text);
  // The default second position is 2, a value outside the allowed range that the test further down
  // accepts by name. A field with a single number thus resets Pos2 to 2 instead of keeping its
  // former value.
  std::string S1 = T, S2 = "2";
  if (WordCount(T) > 1) {
    S1 = TrimCtl(WordN(T, 1));
    S2 = TrimCtl(WordN(T, 2));
  }
  double p1 = 0;
  // The first number decides the result: when it is unreadable or out of range the window is left
  // untouched and false is returned. Trouble with the second number still returns true with the
  // first one applied, and an unreadable second number isn't even reported.
  if (!IsReal(S1, p1)) {
    PlotWarn("Неверное число <"_cp + T + "|=>|" + S1 + "> в поле ввода"_cp);
    return false;
  }
  const std::string WarnX =
      "Положение оси X не должно быть вне границ [-0.5..1.5] в окне по Y"_cp;
  if (p1 < -0.5 || p1 > 1.5) {
    PlotWarn(IsX ? WarnX : "Положение оси Y1 не должно быть вне границ [0..1] в окне по X"_cp);
    return false;
  }
  W.PosOX = p1;
  double p2 = 0;
  if (IsReal(S2, p2)) {
    if ((p2 >= -0.5 && p2 <= 1.5) || p2 == 2) {
      W.Pos2 = p2;
      // Keeps PosOX the lower of the two positions whatever order was typed: "0.9 0.1" ends as
      // PosOX 0.1 and Pos2 0.9.
      if (W.Pos2 < W.PosOX) std::swap(W.Pos2, W.PosOX);
    } else {
      PlotWarn(IsX ? WarnX : "Положение оси Y2 не должно быть вне границ [0..1] в окне по X"_cp);
    }
  }
  return true;
}

// The first character sets the digits' side at PosOX, the second at Pos2; text shorter than two
// characters changes nothing. The positions are read here, so a later change of position doesn't
// turn the sides by itself.
void ApplyDigitPos(TWorldWin& W, const std::string& Text) {
  if (Text.size() < 2) return;
  const char Out = "ф"_cp[0], Ins = "х"_cp[0];
  // The sign is mirrored for an axis beyond the middle of the window, so the same letter keeps its
  // sense at both edges. The Out letter gives -1 at position 0 and 1 at position 1. A character
  // that isn't one of the three leaves that side as it was.
  auto Code = [&](char C, int32_t& Side, double Pos) {
    int32_t v;
    if (C == Out) v = -1;
    else if (C == Ins) v = 1;
    else if (C == '0') v = 0;
    else return;
    Side = Pos > 0.5 ? -v : v;
  };
  Code(Text[0], W.PDOX, W.PosOX);
  Code(Text[1], W.PDOX2, W.Pos2);
}

// Only the first marker character found is replaced; with none there, the new one goes in front.
// With 's', "o-" becomes "s-" and "-" becomes "s-" as well.
std::string FormatWithMarker(const std::string& Format, char Ch) {
  std::string F = Format;
  for (char& C : F)
    if (In(kMarkers, C)) {
      C = Ch;
      return F;
    }
  return std::string(1, Ch) + F;
}

std::string FormatWithDash(const std::string& Format, char Ch) {
  // The dash group is taken out before the search, so a line character inside the parentheses
  // can't be mistaken for the line style. It is put back only when the new style is '~'. "o- 2 1
  // (3 4)" becomes "o~ 2 1 (3 4)" with '~', but "o: 2 1" with ':', which loses the group for good.
  std::string Rest = Format, Rd;
  const size_t c = Rest.find('('), d = Rest.rfind(')');
  if (c != std::string::npos && d != std::string::npos && d > c) {
    Rd = Rest.substr(c, d - c + 1);
    Rest.erase(c, d - c + 1);
  }
  Rest = TrimCtl(Rest);
  bool Done = false;
  for (char& C : Rest)
    if (In(kLines, C)) {
      C = Ch;
      Done = true;
      break;
    }
  if (!Done) Rest = std::string(1, Ch) + Rest;
  if (Ch == '~' && !Rd.empty()) Rest += " " + Rd;
  return Rest;
}

// Works as FormatWithMarker does, with the colour letters: 'r' turns "bo-" into "ro-" and, as no
// colour is there to replace, "o-" into "ro-".
std::string FormatWithColor(const std::string& Format, char Ch) {
  std::string F = Format;
  for (char& C : F)
    if (In(kColors, C)) {
      C = Ch;
      return F;
    }
  return std::string(1, Ch) + F;
}

std::string FormatWithMarkSize(const std::string& Format, std::string S) {
  // The words of a format are positional: style, marker size, line size, then the bracketed parts.
  // A line size therefore needs a marker size in front of it, and "0" holds the place. Setting "0"
  // turns "o- 2 3" into "o- 0 3", but "o- 2" into plain "o-".
  std::string Rest, Sq, Rd;
  SplitFormat(Format, Rest, Sq, Rd);
  const std::string w1 = Word(Rest, 1), w3 = Word(Rest, 3);
  const bool L = NonZero(w3), Sz = NonZero(S);
  if (L && !Sz) S = "0";
  std::string F = w1;
  if (L || Sz) F += " " + S;
  if (L) F += " " + w3;
  if (!(Sq + Rd).empty()) F += " " + Sq + Rd;
  return F;
}

std::string FormatWithLineSize(const std::string& Format, const std::string& T) {
  // The counterpart for the third word: an absent marker size is filled with "0" so that the line
  // size doesn't slide into its place. "o-" with "3" gives "o- 0 3". A line size of "0" is dropped
  // instead, so "o- 2 3" becomes "o- 2".
  std::string Rest, Sq, Rd;
  SplitFormat(Format, Rest, Sq, Rd);
  const std::string w1 = Word(Rest, 1);
  std::string w2 = Word(Rest, 2);
  const bool L = NonZero(T), Sz = NonZero(w2);
  if (L && !Sz) w2 = "0";
  std::string F = w1;
  if (L || Sz) F += " " + w2;
  if (L) F += " " + T;
  if (!(Sq + Rd).empty()) F += " " + Sq + Rd;
  return F;
}

std::string FormatWithDashGroup(const std::string& Format, const std::string& Group) {
  // The old round group in Rd is deliberately not copied, as Group takes its place. Both size
  // words go through unchanged, and the square part stays in front of the group.
  std::string Rest, Sq, Rd;
  SplitFormat(Format, Rest, Sq, Rd);
  std::string F = Word(Rest, 1);
  const std::string w2 = Word(Rest, 2), w3 = Word(Rest, 3);
  if (!w2.empty()) F += " " + w2;
  if (!w3.empty()) F += " " + w3;
  return F + " " + Sq + Group;
}

// Numbers the styles from 1, padded to two characters. ParseLineStyles relies on this numbering
// when the text comes back from the editor, so the two must change together.
std::unique_ptr<TStringList> LineStylesText(const TStringList& Styles) {
  auto L = std::make_unique<TStringList>();
  for (int32_t i = 0; i < Styles.Count(); ++i) {
    std::string N = IntStr(i + 1);
    if (N.size() < 2) N = " " + N;
    L->Add(N + " " + Styles[i]);
  }
  return L;
}

// Reading ends at the first blank line or at the first number out of sequence, and what was read
// so far is returned. Lines whose first word starts with '!' are skipped without using up a
// number. Lines numbered 1, 2, 4 give two styles.
std::unique_ptr<TStringList> ParseLineStyles(const TStringList& Text) {
  auto L = std::make_unique<TStringList>();
  int32_t Next = 1;
  for (int32_t i = 0; i < Text.Count(); ++i) {
    const std::string Line = Text[i];
    if (TrimCtl(Line).empty()) break;
    const std::string W1 = WordN(Line, 1);
    if (!W1.empty() && W1[0] == '!') continue;
    int32_t n = 0;
    if (!IsInt(W1, n) || n != Next) break;
    std::string Rest = TrimCtl(Line);
    // Cuts the number off the trimmed line by its length; whatever follows a '!' then goes as a
    // remark. A line holding just its number still adds an empty style, which keeps the list in
    // step with the numbering.
    Rest = Rest.substr(std::min(Rest.size(), W1.size()));
    const size_t Bang = Rest.find('!');
    if (Bang != std::string::npos) Rest.erase(Bang);
    L->Add(TrimCtl(Rest));
    ++Next;
  }
  return L;
}

// Pages count from 1 here. With BackAndForth the direction turns at an end without moving, so each
// end is held for two steps: three pages run 1, 2, 3, 3, 2, 1, 1, 2. Without it the page after the
// last is 1. A downward run goes on to page 1 even if BackAndForth has been switched off
// meanwhile.
void FilmStep(int32_t& kT, int32_t& kTDir, int32_t Pages, bool BackAndForth) {
  if (Pages < 2) return;
  if (kTDir == -1) {
    --kT;
    if (kT < 1) {
      kTDir = 1;
      kT = 1;
    }
    return;
  }
  ++kT;
  if (kT > Pages) {
    if (BackAndForth) {
      kTDir = -1;
      kT = Pages;
    } else {
      kT = 1;
    }
  }
}

// Unlike FilmStep, these two cycle through frame 0 as well: with two pages the order is 0, 1, 2, 0
// forwards and 0, 2, 1, 0 backwards. With no pages both stay at 0.
int32_t NextFrame(int32_t kT, int32_t Pages) { return kT + 1 > Pages ? 0 : kT + 1; }
int32_t PrevFrame(int32_t kT, int32_t Pages) { return kT - 1 < 0 ? Pages : kT - 1; }

// Finds how far the window must grow for the plot to span a whole number of steps. The margins are
// percentages, so f is the plot's share of the width. From 0 to 447 with step 100, margins 5 and 5
// and d = 1: f = 0.9, g = 4 + 1 = 5, Target = 500 and Grow = 556 - 497 = 59.
bool SizeStep(int32_t x1, int32_t x2, int32_t Step, double m1, double m2, int32_t d,
              int32_t& Grow, int32_t& Target) {
  if (Step < 1) return false;
  const double f = 1 - (m1 + m2) / 100;
  // Margins that add up to 100 or more leave no plot, and f is a divisor below. The test is
  // written in the negative so that a NaN fails it too.
  if (!(f > 0)) return false;
  const int32_t e = std::abs(x2 - x1);
  const int32_t g = e / Step + d;
  if (g <= 0) return false;
  Target = g * Step;
  Grow = RoundEven(Target / f) - RoundEven(e / f);
  return true;
}

// Looks for a window width at which each interval between points takes a whole number of pixels. n
// is the number of intervals, so at least two points are needed, and Width is written only on
// success.
bool FitWidthToPoints(int32_t NPoints, double XRange, int32_t Desktop, int32_t Frame,
                      int32_t DeviceWidth, double m1, double m2, int32_t& Width) {
  int32_t n = NPoints - 1;
  if (n < 1) return false;
  // With as many intervals as the desktop has pixels or more, one pixel per interval can't fit. If
  // the X range lies above 20 and below the desktop width, the rounded range serves as the number
  // of intervals instead.
  if (n >= Desktop && Desktop > XRange && XRange > 20) n = RoundEven(XRange);
  const double f = (100 - (m1 + m2)) / 100;
  if (!(f > 0)) return false;
  const int32_t G = RoundEven(DeviceWidth * f);
  // The integer quotient plus one gives the next whole pixel count per interval, so w is always
  // above G, by at most n. A plot of G = 900 pixels with 100 intervals gets 100 * (9 + 1) = 1000.
  int32_t w = n * (G / n + 1);
  int32_t L = RoundEven(w / f) + Frame + 1;
  // While the window would not fit the desktop, i intervals are joined into one, which lowers the
  // excess over G. In the example above i = 2 gives 50 * 19 = 950 and i = 3 gives 33 * 28 = 924.
  // The search ends when no interval is left, and the last width then stands even if it is still
  // too wide.
  for (int32_t i = 2; L >= Desktop; ++i) {
    const int32_t m = n / i;
    if (m < 1) break;
    w = m * (G / m + 1);
    L = RoundEven(w / f) + Frame + 1;
  }
  // Takes off the pixels that rounding and the extra one in L add to the plot beyond w, so that
  // the plot part comes back to the whole multiple.
  Width = L - (IntClamp<int32_t>((L - Frame) * f) - w);
  return true;
}

// ---------------------------------------------------------------- the tool

TPicTool::TPicTool() {
  // The keys are control names as the window reports them to Changed, so a renamed control
  // silently loses its handler. The lambdas hold this object's address, and the table is good for
  // this object only.
  auto& H = Handlers_;
  H["btShowPic"] = [this] { btShowPicClick(); };
  H["btClearView"] = [this] { btCORAClearClick(); };
  H["btKGraInc"] = [this] { btKGraIncClick(); };
  H["btKGraDec"] = [this] { btKGraDecClick(); };
  H["edKPic"] = [this] { edKPicChange(); };
  H["btOneGraph"] = [this] { btOneGraphClick(); };
  H["btKGraMoveLeft"] = [this] { btKGraMoveLeftClick(); };
  H["cbGraVisible"] = [this] { cbGraVisibleClick(); };
  H["btPicDel"] = [this] { btPicDelClick(); };
  // C is captured as a pointer; it points at a string literal, which outlives the loop and the
  // tool.
  for (const char* C : {"edPicTitle", "edsXTit", "edsYTit"})
    H[C] = [this, C] { edTitleChange(C); };
  H["btHighLightCurPic"] = [this] { btHighLightCurPicClick(); };
  H["btPic0"] = [this] { btPic0Click(); };
  H["edKPic0"] = H["edKPoint"] = [this] { edKPic0Change(); };
  H["btHighLightPic0"] = [this] { btHighLightPic0Click(); };
  H["bt_QGoCancel"] = [this] { Updating = false; };
  H["lbColorBk"] = [this] { lbColorBkClick(); };
  H["btFontDialog"] = [this] { btFontDialogClick(); };
  H["edLineStyle"] = [this] { edLineStyleChange(); };
  H["btApplyStyle"] = [this] { btApplyStyleClick(); };
  H["edLineStyleNumber"] = H["edMarkSize"] = [this] { edMarkSizeChange(); };
  H["btDelFormat"] = [this] { btDelFormatClick(); };
  H["btFormatsSave"] = [this] { btFormatsSaveClick(); };
  H["btFormatsLoad"] = [this] { btFormatsLoadClick(); };
  H["cbMark"] = [this] { cbMarkChange(); };
  H["cbLineStile"] = [this] { cbLineStileChange(); };
  H["cbForeColor"] = [this] { cbForeColorChange(); };
  H["edLineSize"] = [this] { edLineSizeChange(); };
  H["edDashGap"] = H["edDashWide"] = H["edDashDot"] = [this] { edDashGapChange(); };
  H["btAPinclude"] = [this] { btAPincludeClick(); };
  H["edKLayOut"] = [this] { edKLayOutChange(); };
  H["edNX"] = H["edNY"] = H["edNT"] = [this] { edNXChange(); };
  H["btT_prev"] = [this] { btTClick(-1); };
  H["btT_next"] = [this] { btTClick(1); };
  H["edMargX"] = [this] { edMargChange("edMargX"); };
  H["edMargY"] = [this] { edMargChange("edMargY"); };
  H["edTileX"] = [this] { edTileChange(true); };
  H["edTileY"] = [this] { edTileChange(false); };
  H["btOneGR"] = [this] { btOneGClick(1); };
  H["btOneGL"] = [this] { btOneGClick(-1); };
  H["LabelX"] = [this] { LabelClick('X'); };
  H["LabelY"] = [this] { LabelClick('Y'); };
  H["btDivWX"] = [this] { btDivWXClick(); };
  H["btDivWY"] = [this] { btDivWYClick(); };
  H["btInvertX"] = [this] { btInvertXClick(); };
  H["btInvertY"] = [this] { btInvertYClick(); };
  H["udX+"] = [this] { udXClick(1); };
  H["udX-"] = [this] { udXClick(-1); };
  H["udY+"] = [this] { udYClick(1); };
  H["udY-"] = [this] { udYClick(-1); };
  // Registers the paired axis controls from one body. The axis letter is part of the name, which
  // gives "btOXXShow" and "btOXYShow", and X must be captured by value because it changes with
  // each pass.
  for (bool X : {true, false}) {
    const std::string A = X ? "X" : "Y";
    H["btOX" + A + "Show"] = [this, X] { btOXShowClick(X); };
    H["cbOX" + A + "DigitPos"] = [this, X] { cbDigitPosChange(X); };
    H["edOX" + A + "Pos"] = [this, X] { edOXPosChange(X); };
    H["edOX" + A + "MSize"] = [this, X] { edOXMSizeChange(X); };
    H["edNMrk" + A] = [this, X] { edNMrkChange(X); };
    H["cbZoom" + A] = [this, X] { cbZoomClick(X); };
  }
  H["btChangeXY"] = [this] { btChangeXYClick(); };
  H["btFuzeWin"] = [this] { btFuzeWinClick(); };
  H["btEqZoomWin"] = [this] { btEqZoomWinClick(); };
  H["btSetZoom"] = [this] { btSetZoomClick(); };
  H["btZoom"] = [this] { btZoomClick(); };
  H["btTEST"] = [this] { btTESTClick(); };
  H["btXWidth"] = [this] { btXWidthClick(); };
  InstallOutputs();
}

// A control that was never written reads as its design value, so handlers work before the window
// has reported anything.
std::string TPicTool::Get(const std::string& Name) const {
  const auto It = Ctl_.find(Name);
  return It != Ctl_.end() ? It->second : PicToolDesignValue(Name);
}

// The value is stored before OnSet hears of it, so a Get made from within OnSet already sees the
// new text. Put itself runs no handler; only Changed does.
void TPicTool::Put(const std::string& Name, const std::string& Value) {
  Ctl_[Name] = Value;
  if (OnSet) OnSet(Name, Value);
}

void TPicTool::Changed(const std::string& Name) {
  const auto It = Handlers_.find(Name);
  if (It != Handlers_.end()) It->second();
}

void TPicTool::Warn(const std::string& Text) { PlotWarn(Text); }

bool TPicTool::ValidCur() { return P && P->ChkCurPic(); }

TOneGraph* TPicTool::CurGraph() { return P ? P->CurPict() : nullptr; }

// Says what each control edits: 'G' the current curve, 'A' its plot area, 'X' and 'Y' a world
// window. NameOf builds its text from the letter, so a control added to the tool belongs either
// here or in OwnerFree.
const std::map<std::string, char>& TPicTool::Owned() {
  static const std::map<std::string, char> m = {
      {"cbGraVisible", 'G'},  {"edPicTitle", 'G'},    {"edsXTit", 'G'},      {"edsYTit", 'G'},
      {"cbPixBold", 'G'},     {"edLineStyle", 'G'},   {"cbMark", 'G'},       {"cbLineStile", 'G'},
      {"cbForeColor", 'G'},   {"edMarkSize", 'G'},    {"edLineSize", 'G'},   {"edDashGap", 'G'},
      {"edDashWide", 'G'},    {"edDashDot", 'G'},     {"edNX", 'A'},         {"edNY", 'A'},
      {"edNT", 'A'},          {"edMargX", 'A'},       {"edMargY", 'A'},      {"edTileX", 'A'},
      {"edTileY", 'A'},       {"cbOXXDigitPos", 'X'}, {"edOXXPos", 'X'},     {"edOXXMSize", 'X'},
      {"edNMrkX", 'X'},       {"edWX1", 'X'},         {"edWX2", 'X'},        {"edVX1", 'X'},
      {"edVX2", 'X'},         {"cbOXYDigitPos", 'Y'}, {"edOXYPos", 'Y'},     {"edOXYMSize", 'Y'},
      {"edNMrkY", 'Y'},       {"edWY1", 'Y'},         {"edWY2", 'Y'},        {"edVY1", 'Y'},
      {"edVY2", 'Y'},
  };
  return m;
}

// The controls that edit no curve, area or window, each with the reason. No name stands in both
// tables, and NameOf gives an empty string for these.
const std::map<std::string, std::string>& TPicTool::OwnerFree() {
  static const std::string chooses = "chooses what the tool shows";
  static const std::string setting = "a setting of the tool";
  static const std::string mouse = "the mouse's place and step";
  static const std::string readout = "read only: says which curve and windows are shown";
  static const std::map<std::string, std::string> m = {
      {"edLineStyleNumber", chooses}, {"edArrPlot", chooses},     {"edAPk", chooses},
      {"edKLayOut", chooses},         {"edKPoint", chooses},      {"cbActivePoint", setting},
      {"cbZoomX", setting},           {"cbZoomY", setting},       {"sbScalesRounding", setting},
      {"edDV", setting},              {"edOperand", setting},     {"cbOperator", setting},
      {"cbSmooth", setting},          {"edNInterval", setting},   {"cbAutoDel", setting},
      {"btClipBrdSrc", setting},      {"edXCol", setting},        {"edYCol", setting},
      {"edMouseVX", mouse},           {"edMouseVY", mouse},       {"edMouseWX", mouse},
      {"edMouseWY", mouse},           {"edMouseDnX", mouse},      {"edMouseDnY", mouse},
      {"edMouseWheelDelta", mouse},   {"btMouseHold", mouse},     {"edKPic", readout},
      {"edKPic0", readout},           {"edKXY", readout},         {"edKWX", readout},
      {"edKWY", readout},
  };
  return m;
}

std::string TPicTool::ShownFor(const std::string& Control) const {
  return NameOf(Control, true);
}

std::string TPicTool::ShownIdFor(const std::string& Control) const {
  return NameOf(Control, false);
}

// Makes the curve with this serial current and returns the function that undoes it. Curves are
// remembered by serial because their places shift when others are added, deleted or moved. An
// unknown serial or 0 gives an empty function, which the caller must test before calling. The
// returned function uses this tool and must not outlive it.
std::function<void()> TPicTool::ShowCurve(uint32_t Serial) {
  auto place = [this](uint32_t S) {
    for (int32_t i = 1; S != 0 && P && i <= P->GraphCount(); ++i)
      if (P->Graph(i)->Serial == S) return i;
    return 0;
  };
  const int32_t at = place(Serial);
  if (at == 0) return {};
  const TOneGraph* was = CurGraph();
  const uint32_t back = was ? was->Serial : 0;
  auto show = [this](int32_t k) {
    // Without this test, showing the curve that is current already would refresh the whole tool
    // for nothing.
    if (k == P->k) return;
    P->SetCurPic(k);
    Refresh();
  };
  show(at);
  // (the one current before, wherever it stands then; none when it is gone)
  return [this, back, place, show] {
    // A back of 0 means no curve was current before, and show(0) restores just that. When the
    // former curve has been deleted, place gives 0 while back isn't 0, and the present choice is
    // left alone.
    if (const int32_t k = place(back); k > 0 || back == 0) show(k);
  };
}

// With Words the text is for reading, such as "кривая 2 из 5 (№ 17)"; without it the text is an
// identity, "кривая № 17", that can be compared later. Putting the place or the count into the
// second form would make the same curve look like another.
std::string TPicTool::NameOf(const std::string& Control, bool Words) const {
  const auto it = Owned().find(Control);
  if (it == Owned().end()) return "";
  const int32_t n = P ? P->GraphCount() : 0;
  // (the plotter's current curve, which the handlers act on; its own number: one drawn in its
  // place by a later picture is another curve, one drawn again there by its title the same)
  const int32_t k = P ? P->k : 0;
  const TOneGraph* g = P ? P->Graph(k) : nullptr;
  const std::string serial = g ? "№ "_cp + IntStr(static_cast<int32_t>(g->Serial)) : "";
  // (its place and the number of curves are words only: curves added or deleted beside it leave
  // it the same curve)
  const std::string curve =
      Words ? "кривая "_cp + IntStr(k) + " из "_cp + IntStr(n) + (g ? " (" + serial + ")" : "")
            : "кривая "_cp + serial;
  if (it->second == 'G') return curve;
  if (it->second == 'A')
    return "область "_cp + Get("edArrPlot") + " раскладки "_cp + IntStr(P ? P->kLayOut : 0) +
           " (" + curve + ")";
  const bool x = it->second == 'X';
  return "окно "_cp + (x ? "X " : "Y ") + Get(x ? "edKWX" : "edKWY") + " (" + curve + ")";
}

// The window comes from the number shown in the tool, not from the current graph, so an edit lands
// on the window the user sees. Number 0 is refused because slot 0 of the list is a placeholder.
TWorldWin* TPicTool::ToolWin(bool IsX) {
  int32_t w = 0;
  if (!P || !P->LWorldWin || !IsInt(Get(IsX ? "edKWX" : "edKWY"), w) || w <= 0) return nullptr;
  return P->LWorldWin->GetWin(w);
}

void TPicTool::Refresh() {
  if (P) P->ToolsRefresh();
}

// The common end of the quick style changes: format set, tool redrawn from the graph, picture
// replayed. Unlike SetGraphStyle it doesn't enter the new format into the list of line styles.
void TPicTool::Apply(const std::string& Format) {
  TOneGraph* G = CurGraph();
  if (!G) return;
  G->SetFormat(Format);
  P->ShowCurInTool();
  P->PlayOnce();
}

// ---------------------------------------------------------------- host

void TPicTool::ToolsRefresh() { Refresh(); }

bool TPicTool::GetMargins(double& MargX, double& MargY, double& MargX2, double& MargY2,
                          double& TileX, double& TileY) {
  std::string Bad;
  // The tool is brought up before the message and the focus, so that the user can see the field at
  // fault. The fields are checked in order and the first bad one ends the reading; outputs filled
  // before it keep their new values.
  auto Fail = [&](const std::string& Control, const std::string& Text) {
    if (OnShowTool) OnShowTool();
    Warn(Text);
    Put(Control + ".Focus", "1");
    return false;
  };
  if (!ParseMarginText(Get("edMargX"), MargX, MargX2, Bad))
    return Fail("edMargX", "Неверное число в поле<"_cp + Bad + ">");
  if (!ParseMarginText(Get("edMargY"), MargY, MargY2, Bad))
    return Fail("edMargY", "Неверное число в поле<"_cp + Bad + ">");
  if (!IsReal(Get("edTileX"), TileX)) return Fail("edTileX", "Неверное число в поле"_cp);
  if (!IsReal(Get("edTileY"), TileY)) return Fail("edTileY", "Неверное число в поле"_cp);
  return true;
}

void TPicTool::GraphToPicTool(const TCtlValues& Tool, const TCtlValues& GrafTab) {
  // The lock keeps these writes from coming back as user edits: handlers that test Updating would
  // otherwise write the shown values into the graph again.
  TUpdatingLock Lock(*this);
  ToolSet(Tool);
  MainSet(GrafTab);
}

void TPicTool::StyleToTool(const TCtlValues& Style) {
  TUpdatingLock Lock(*this);
  ToolSet(Style);
}

void TPicTool::ToolSet(const TCtlValues& Values) {
  for (const auto& [k, v] : Values) {
    // Names starting with "MG" belong to the picture window and are passed on one by one; without
    // that window they are dropped and not stored here.
    if (k.compare(0, 2, "MG") == 0) {
      if (Pict) Pict->ToolSet({{k, v}});
      continue;
    }
    Put(k, v);
  }
}

void TPicTool::GraphToGrid(int32_t Row, const TCtlValues& Cells) {
  if (Main) Main->GraphToGrid(Row, Cells);
}

void TPicTool::GraphGridUnits(const TStringList& Dims) {
  if (Main) Main->GraphGridUnits(Dims);
}

void TPicTool::WindowToGrid(int32_t Row, const TCtlValues& Cells) {
  if (Main)
    Main->WindowToGrid(Row, Cells);
  else
    TPlotHost::WindowToGrid(Row, Cells);
}

void TPicTool::GridClear(const std::string& Grid) {
  if (Main) Main->GridClear(Grid);
}

// Without a main window the values live in Main_, where MainSet puts them, and names never set
// fall back to the host's default. With one, Main_ is bypassed in both directions.
std::string TPicTool::MainGet(const std::string& Name) {
  if (Main) return Main->MainGet(Name);
  const auto It = Main_.find(Name);
  return It != Main_.end() ? It->second : TPlotHost::MainGet(Name);
}

void TPicTool::MainSet(const TCtlValues& Values) {
  if (Main) return Main->MainSet(Values);
  for (const auto& [k, v] : Values) Main_[k] = v;
}

bool TPicTool::PictVisible() { return Pict && Pict->W.Visible(); }

void TPicTool::PictOuterSize(int32_t& Width, int32_t& Height) {
  Width = Height = 0;
  if (Pict) Pict->W.OuterSize(Width, Height);
}

// ---------------------------------------------------------------- form

void TPicTool::FormShow() {
  Shown = true;
  Put("edLineStyleNumber", IntStr(PlotLineStyles().Selected));
  if (Pict && Pict->W.Visible())
    Put("btShowPic.Hint", Pict->PlotterOn ? "Выключить \"Plotter\""_cp
                                          : "Включить  \"Plotter\""_cp);
  if (Plotting().GetSetting) {
    // The stored margins are put in under the lock so that edMargChange doesn't take them for
    // typing and apply them to a plot area. An empty setting leaves the field as it is, and a
    // missing or zero character size changes no font.
    TUpdatingLock Lock(*this);
    for (const char* K : {"edMargX", "edMargY"}) {
      const std::string V = Plotting().GetSetting(K);
      if (!V.empty()) Put(K, V);
    }
    int32_t Size = 0;
    if (IsInt(Plotting().GetSetting("picCharSize"), Size) && Size != 0) ApplyCharSize(Size);
  }
  if (Pict) Pict->PicPopupMenuUpdate();
}

// The window's canvas and the device's canvas are reached separately, and either may be missing,
// so each gets the size behind its own test.
void TPicTool::ApplyCharSize(int32_t Size) {
  if (platform::TCanvas* C = Pict ? Pict->W.WinCanvas() : nullptr) C->Font.Size = Size;
  if (P && P->Gra && P->Gra->Canvas) P->Gra->Canvas->Font.Size = Size;
}

void TPicTool::FormHide() {
  Shown = false;
  if (Pict) Pict->PicPopupMenuUpdate();
}

// ---------------------------------------------------------------- graphs

void TPicTool::btShowPicClick() {
  // The button has three meanings, tested in this order: a minimized window is only restored, a
  // visible one has its plotter switched on or off, and a hidden one is shown with the plotter
  // restarted. Playing is cleared when the window comes up, since a flag left set would make
  // PlayOnce skip replays.
  if (!Pict) return;
  TPictWin& W = Pict->W;
  if (W.Minimized()) {
    W.ShowWindow();
    if (P) P->Playing = false;
    return;
  }
  if (W.Visible()) {
    if (Pict->PlotterOn) Pict->StopPlotter();
    else Pict->RestartPlotter();
    return;
  }
  W.ShowWindow();
  Pict->RestartPlotter();
  if (P) P->Playing = false;
}

void TPicTool::lbColorBkClick() {
  platform::TColorDialog D;
  D.Color = ColorBk;
  if (!D.Execute()) return;
  ColorBk = D.Color & 0xFFFFFF;
  Put("lbColorBk.Color", IntStr(static_cast<int32_t>(ColorBk)));
  if (P) P->bkColor = ColorBk;
}

void TPicTool::btFontDialogClick() {
  platform::TCanvas* C = P && P->Gra ? P->Gra->Canvas : nullptr;
  if (!C) {
    Warn("PLOTTER.Gra.CANVAS Not Assigned!");
    return;
  }
  // The device canvas keeps its own character set whatever the dialog returns: it is saved here
  // and put back after the whole font has been assigned. The size is stored as a setting, which
  // FormShow applies again.
  const int32_t Charset = C->Font.Charset;
  platform::TFontDialog D;
  D.Font = C->Font;
  D.Execute();  // a cancel leaves the font it opened with, which is applied all the same
  if (Plotting().SetSetting) Plotting().SetSetting("picCharSize", IntStr(D.Font.Size));
  C->Font = D.Font;
  if (P->Gra->ShadeBMP) P->Gra->ShadeBMP->Canvas().Font = D.Font;
  if (platform::TCanvas* W = Pict ? Pict->W.WinCanvas() : nullptr) W->Font = D.Font;
  C->Font.Charset = Charset;
}

void TPicTool::btCORAClearClick() {
  if (!P) return;
  P->ClearAll();
  // a blank page where the picture was (the window shows its canvas, drawn or not)
  if (P->Gra && P->Gra->OwnerName == "TFPict" && P->Gra->OnRun == TGRAF::RunMark) {
    P->ClearDevice();
    P->Gra->ShadeFlush();
  }
  if (Pict && Pict->W.Visible()) Pict->W.Repaint();
}

// Steps from the number in the field rather than from the plotter's own and wraps past the last
// graph: with three graphs 3 leads to 1. Unreadable text counts as 0 and so leads to 1. The lock
// is held to the end, so numbers written by Refresh don't start another step.
void TPicTool::btKGraIncClick() {
  if (Updating || !P) return;
  TUpdatingLock Lock(*this);
  const int32_t n = P->GraphCount();
  if (n < 2) return;
  int32_t k = 0;
  if (!IsInt(Get("edKPic"), k)) k = 0;
  k = k + 1 > n ? 1 : k + 1;
  P->SetCurPic(k);
  UserMoved();
  if (On("btOneGraph")) P->ShowOnlyCurPic();
  Refresh();
}

void TPicTool::btKGraDecClick() {
  if (Updating || !P) return;
  TUpdatingLock Lock(*this);
  const int32_t n = P->GraphCount();
  if (n < 2) return;
  int32_t k = 0;
  if (!IsInt(Get("edKPic"), k)) k = 0;
  // Both 1 and an unreadable field, taken as 0, lead to the last graph.
  k = k < 2 ? n : k - 1;
  P->SetCurPic(k);
  UserMoved();
  if (On("btOneGraph")) P->ShowOnlyCurPic();
  Refresh();
}

// A number above the count selects graph 1, and with no graphs it is taken as 0. A number that is
// current already ends the handler, so the field can be rewritten with the same number without a
// further refresh.
void TPicTool::edKPicChange() {
  if (!P) return;
  int32_t v = 0;
  if (!IsInt(Get("edKPic"), v)) v = 0;
  const int32_t n = P->GraphCount();
  if (n == 0) v = 0;
  else if (v > n) v = 1;
  if (v == P->k) return;
  P->SetCurPic(v);
  Refresh();
}

void TPicTool::btOneGraphClick() {
  if (!P || !On("btOneGraph") || P->k < 1 || P->k > P->GraphCount() || Updating) return;
  {
    TUpdatingLock Lock(*this);
    P->ShowOnlyCurPic();
  }
  Refresh();
}

void TPicTool::btKGraMoveLeftClick() {
  if (Updating || !P) return;
  TUpdatingLock Lock(*this);
  const int32_t n = P->GraphCount();
  int32_t k = 0;
  if (n < 2 || !IsInt(Get("edKPic"), k) || k < 1 || k > n) return;
  TLGraph& L = *P->LGraph;
  auto G = std::move(L[static_cast<size_t>(k - 1)]);
  L.erase(L.begin() + (k - 1));
  // To is a place in the list as it will be after the insertion. The list is one shorter at this
  // moment, so for k = 1 the insertion point To - 1 = n - 1 is its end, and the first graph goes
  // round to the last place. Selecting To keeps the moved graph current.
  const int32_t To = k == 1 ? n : k - 1;
  L.insert(L.begin() + (To - 1), std::move(G));
  P->SetCurPic(To);
  Refresh();
}

void TPicTool::cbGraVisibleClick() {
  if (Updating) return;
  if (TOneGraph* G = CurGraph()) {
    G->QViz = On("cbGraVisible");
    P->FillGraphGrid();
  }
}

void TPicTool::btPicDelClick() {
  if (P) P->DelCurPic();
}

// One handler serves the three title fields, and the name passed in picks the member; any name
// other than the first two lands in the Y axis name. The picture isn't replayed here.
void TPicTool::edTitleChange(const std::string& Control) {
  if (Updating) return;
  TOneGraph* G = CurGraph();
  if (!G) return;
  const std::string T = Get(Control);
  if (Control == "edPicTitle") G->Name = T;
  else if (Control == "edsXTit") G->OXName = T;
  else G->OYName = T;
}

void TPicTool::btHighLightCurPicClick() {
  if (!P) return;
  // The number of the highlighted graph is fixed at the moment of switching on and is 0 when off.
  // The picture window's menu item and the tool's button are both written so that they show the
  // same state.
  P->CurPictHighLight = !P->CurPictHighLight;
  P->KPicHL = P->CurPictHighLight ? P->k : 0;
  if (Pict) Pict->ToolSet({{"MGGraLive.Checked", B01(P->CurPictHighLight)}});
  Put("btHighLightCurPic", B01(P->CurPictHighLight));
}

void TPicTool::btPic0Click() {
  if (!P) return;
  P->k_Compare = P->k;
  Refresh();
}

// Text that isn't a number, or a number above the count, clears the comparison graph. The field is
// rewritten only when the accepted number differs from the typed one.
void TPicTool::edKPic0Change() {
  if (!P) return;
  int32_t v = 0;
  if (!IsInt(Get("edKPic0"), v)) {
    P->k_Compare = 0;
    Put("edKPic0", "0");
    return;
  }
  P->k_Compare = P->GraphCount() > 0 && v <= P->GraphCount() ? v : 0;
  if (P->k_Compare != v) Put("edKPic0", IntStr(P->k_Compare));
}

void TPicTool::btHighLightPic0Click() {
  if (!P) return;
  // Highlighting needs a comparison graph. The button is released before the warning, so it
  // doesn't stay down for a state that wasn't entered.
  if (P->k_Compare == 0 && On("btHighLightPic0")) {
    Put("btHighLightPic0", "0");
    P->ComparePictHighLight = false;
    Warn("График сравнения не выбран!!!"_cp);
    return;
  }
  P->ComparePictHighLight = On("btHighLightPic0");
}

// ---------------------------------------------------------------- line styles

void TPicTool::SetGraphStyle(const std::string& Format) {
  if (!ValidCur()) return;
  TOneGraph& G = *CurGraph();
  // The format is looked up as the graph holds it after SetFormat, not as it was passed. It is
  // added only when the list lacks it, so using a style again just selects its entry. Nothing is
  // replayed here, and callers show the graph in the tool themselves.
  G.SetFormat(TrimCtl(Format));
  TLineStyles& LS = PlotLineStyles();
  StyleIndex = LS.Selected;
  int32_t At = LS.List->IndexOf(G.CurvShowFormat);
  if (At < 0) At = LS.List->Add(G.CurvShowFormat);
  LS.Selected = At;
  Put("edLineStyle.Items", IntStr(LS.List->Count()));
  Put("edLineStyleNumber", IntStr(LS.Selected));
  Put("lbNLineStyles", IntStr(LS.List->Count()));
}

// There is no test of Updating here because edLineStyleChange calls this with the lock already
// held; such a test would turn that call into nothing.
void TPicTool::btApplyStyleClick() {
  TUpdatingLock Lock(*this);
  if (!ValidCur()) return;
  SetGraphStyle(TrimCtl(Get("edLineStyle")));
  P->ShowCurInTool();
}

void TPicTool::edLineStyleChange() {
  if (Updating) return;
  TUpdatingLock Lock(*this);
  int32_t Index = -1;
  if (!IsInt(Get("edLineStyle.Index"), Index)) Index = -1;
  Put("edLineStyleNumber", IntStr(Index));
  if (Index >= 0 && Index != StyleIndex) btApplyStyleClick();
}

void TPicTool::btDelFormatClick() {
  TLineStyles& LS = PlotLineStyles();
  // At least one style must remain, which also guarantees that the neighbour looked up below
  // exists.
  if (LS.List->Count() <= 1) return;
  TUpdatingLock Lock(*this);
  int32_t Sel = -1;
  if (!IsInt(Get("edLineStyle.Index"), Sel)) Sel = LS.Selected;
  if (Sel < 0 || Sel >= LS.List->Count()) Sel = std::max(0, LS.Selected);
  // The neighbour is copied as text before the deletion, since its index may shift. It is the
  // previous style, or the next one when the first is deleted. SetGraphStyle then gives it to the
  // current graph and selects it.
  const std::string Neighbour = (*LS.List)[Sel < 1 ? Sel + 1 : Sel - 1];
  LS.List->Delete(Sel);
  LS.Selected = std::min(LS.Selected, LS.List->Count() - 1);
  Put("edLineStyle.Items", IntStr(LS.List->Count()));
  SetGraphStyle(Neighbour);
  if (P) P->ShowCurInTool();
}

void TPicTool::SetGraphMarker(const std::string& Ch) {
  TOneGraph* G = CurGraph();
  if (!G || Ch.empty()) return;
  Apply(FormatWithMarker(G->CurvShowFormat, Ch[0]));
}

void TPicTool::SetGraphDash(const std::string& Ch) {
  TOneGraph* G = CurGraph();
  if (!G || Ch.empty()) return;
  Apply(FormatWithDash(G->CurvShowFormat, Ch[0]));
}

void TPicTool::cbForeColorChange() {
  TOneGraph* G = CurGraph();
  const std::string C = TrimCtl(Get("cbForeColor"));
  if (!G || C.empty()) return;
  Apply(FormatWithColor(G->CurvShowFormat, C[0]));
}

void TPicTool::cbMarkChange() {
  if (Updating) return;
  // Apply writes the graph's values back into the tool, this control among them; the lock lets the
  // test above stop that from starting the handler again.
  TUpdatingLock Lock(*this);
  if (CurGraph()) SetGraphMarker(TrimCtl(Get("cbMark")));
}

void TPicTool::cbLineStileChange() {
  TUpdatingLock Lock(*this);
  if (CurGraph()) SetGraphDash(TrimCtl(Get("cbLineStile")));
}

void TPicTool::SetGraphMarkSize(const std::string& S) {
  double v;
  const std::string T = TrimCtl(S);
  // The number is only checked here; the format receives the text as typed, trimmed, so its
  // spelling is kept.
  if (!IsReal(T, v) || !ValidCur()) return;
  Apply(FormatWithMarkSize(CurGraph()->CurvShowFormat, T));
}

void TPicTool::edMarkSizeChange() {
  if (Updating) return;
  TUpdatingLock Lock(*this);
  SetGraphMarkSize(Get("edMarkSize"));
}

void TPicTool::edLineSizeChange() {
  if (Updating) return;
  TUpdatingLock Lock(*this);
  const std::string T = TrimCtl(Get("edLineSize"));
  double v;
  TOneGraph* G = CurGraph();
  if (!IsReal(T, v) || !G) return;
  // Goes through SetGraphStyle, so each accepted line size also enters its format into the style
  // list, while a marker size goes through Apply and doesn't.
  SetGraphStyle(FormatWithLineSize(G->CurvShowFormat, T));
  P->ShowCurInTool();
}

void TPicTool::edDashGapChange() {
  if (Updating) return;
  TUpdatingLock Lock(*this);
  int32_t g, w, d;
  TOneGraph* G = CurGraph();
  if (!G || !IsInt(Get("edDashGap"), g) || !IsInt(Get("edDashWide"), w) ||
      !IsInt(Get("edDashDot"), d))
    return;
  // A dot value of 0 is left out, giving a group of two numbers: 3, 5, 0 makes "(3 5)" and 3, 5, 1
  // makes "(3 5 1)". All three fields must hold whole numbers before anything changes.
  const std::string Group =
      "(" + IntStr(g) + " " + IntStr(w) + (d != 0 ? " " + IntStr(d) : std::string()) + ")";
  SetGraphStyle(FormatWithDashGroup(G->CurvShowFormat, Group));
  P->ShowCurInTool();
}

void TPicTool::btFormatsSaveClick() {
  const TStringList& L = *PlotLineStyles().List;
  if (L.Count() < 2) return;
  if (Plotting().EditText) Plotting().EditText("LineStyles", *LineStylesText(L));
  else Warn("FPicTool.btFormatsSave - функция пока недоступна"_cp);
}

void TPicTool::btFormatsLoadClick() {
  std::unique_ptr<TStringList> Text =
      Plotting().EditorText ? Plotting().EditorText() : std::make_unique<TStringList>();
  // The text is checked twice: for enough lines, then for more than two styles that
  // ParseLineStyles accepts in sequence. The present list stays whole until both checks and the
  // question have passed.
  if (Text->Count() <= 2) {
    Warn("Проверьте текст - слишком мало строк форматов линий!"_cp);
    return;
  }
  std::unique_ptr<TStringList> New = ParseLineStyles(*Text);
  if (New->Count() <= 2) {
    Warn("Проверьте текст - должно быть более 2-х строк с идущими по порядку номерами!"_cp);
    return;
  }
  TLineStyles& LS = PlotLineStyles();
  // The question is asked only when more than two styles would be lost. The AskYesNo hook answers
  // it when installed, otherwise a message box does.
  if (LS.List->Count() > 2) {
    const std::string Q = "Список форматов содержит "_cp + IntStr(LS.List->Count()) +
                          " элементов, при загрузке они будут удалены. Продолжить?"_cp;
    const std::string Caption = "А Вы, Вельм, уверены???"_cp;
    const bool Yes = Plotting().AskYesNo
                         ? Plotting().AskYesNo(Q, Caption)
                         : platform::ShowMsgBox(Q, Caption, platform::MsgButtons::YesNo) ==
                               platform::MsgResult::Yes;
    if (!Yes) return;
  }
  LS.List = std::move(New);
  LS.Selected = LS.List->Count() > 0 ? 0 : -1;
  Put("edLineStyle.Items", IntStr(LS.List->Count()));
  Put("lbNLineStyles", IntStr(LS.List->Count()));
}

// ---------------------------------------------------------------- plot areas and frames

void TPicTool::btAPincludeClick() {
  if (!P) return;
  const std::string T = Get("edAPk");
  int32_t k = 0;
  if (!IsInt(T, k) || k == 0) {
    Warn("Неверное число <"_cp + T + ">");
    Put("edAPk.Focus", "1");
    return;
  }
  const std::string ID = TrimCtl(Get("edArrPlot"));
  if (!P->FindArrPlot(ID)) return;
  // The new area's identifier is the shown one with the place number appended, so "A" with 2 gives
  // "A 2". It starts as a single tile and frame with the default margins, and the current area is
  // synchronised before the tool is refreshed.
  if (!P->AddArrPlotDef(ID + " " + IntStr(k), k, 1, 1, 1)) return;
  P->SyncCurArrPlot();
  Refresh();
}

void TPicTool::edKLayOutChange() {
  if (!P) return;
  int32_t v;
  if (IsInt(Get("edKLayOut"), v)) P->kLayOut = v;
  Refresh();
}

void TPicTool::edNXChange() {
  int32_t nx, ny, nt;
  if (!P || !IsInt(Get("edNX"), nx) || !IsInt(Get("edNY"), ny) || !IsInt(Get("edNT"), nt) ||
      Updating)
    return;
  TUpdatingLock Lock(*this);
  P->SelArrPlot();
  if (TArrPlot* A = P->ArrPlot()) A->SetTiles(nx, ny, nt);
}

void TPicTool::edMargChange(const std::string& Control) {
  if (!P || P->k == 0 || P->GraphCount() == 0 || Updating) return;
  P->SelArrPlot();
  TArrPlot* A = P->ArrPlot();
  if (!A) return;
  double mX, mY, mX2, mY2, tX, tY;
  // All margin and tile fields are read together, so a bad number in any of them stops the change,
  // not just one in the edited field. The tile counts and timeT are passed back as they were, and
  // the setting is saved only after the layout was accepted.
  if (!GetMargins(mX, mY, mX2, mY2, tX, tY)) return;
  A->SetLayout(A->nx, A->ny, A->nt, tX, tY, A->timeT, mX, mY, mX2, mY2);
  if (Plotting().SetSetting) Plotting().SetSetting(Control, Get(Control));
}

void TPicTool::edTileChange(bool IsX) {
  double v;
  if (!P || P->k == 0 || P->GraphCount() == 0 || Updating ||
      !IsReal(Get(IsX ? "edTileX" : "edTileY"), v))
    return;
  P->SelArrPlot();
  if (TArrPlot* A = P->ArrPlot()) (IsX ? A->tileX : A->tileY) = v;
}

void TPicTool::btOneGClick(int32_t Dir) {
  if (!P || P->k <= 0) return;
  TOneGraph* G = P->Graph(P->k);
  if (!G) return;
  // The tile count is raised to at least 1 so that the wrap below always ends on a valid tile:
  // with four tiles, 4 steps on to 1 and 1 steps back to 4.
  const int32_t n = std::max(1, P->TileCountOf(*G));
  int32_t t = G->nXnY_Index + Dir;
  if (t > n) t = 1;
  if (t < 1) t = n;
  G->nXnY_Index = t;
  G->ToPicTool(*this, Pict ? static_cast<TPlotHost&>(*Pict) : StandInPlotHost(), *P->LWorldWin);
}

void TPicTool::btTClick(int32_t Dir) {
  if (!P) return;
  const TArrPlot* A = P->ArrPlot();
  const int32_t Pages = A ? A->nt : 0;
  P->kT = Dir > 0 ? NextFrame(P->kT, Pages) : PrevFrame(P->kT, Pages);
  for (int32_t i = 1; i <= P->GraphCount(); ++i) {
    TOneGraph& G = *P->Graph(i);
    // Visibility is rewritten for all graphs, so choices made by hand are lost. A graph is shown
    // exactly in the frame of its own time index; those with index 0 appear in frame 0 alone, not
    // on each page.
    G.QViz = G.TimeIndex == 0 ? P->kT == 0 : G.TimeIndex == P->kT;
  }
  P->PlayOnce();
  Refresh();
}

// ---------------------------------------------------------------- world windows

void TPicTool::LabelClick(char Axis) {
  if (!P || P->k < 1 || P->k > P->GraphCount()) return;
  TOneGraph& G = *P->Graph(P->k);
  G.SortBy(Axis);
  G.ToPicTool(*this, Pict ? static_cast<TPlotHost&>(*Pict) : StandInPlotHost(), *P->LWorldWin);
}

void TPicTool::btDivWClick(bool IsX) {
  if (!P || P->k <= 0 || !P->LWorldWin) return;
  TOneGraph* G = P->Graph(P->k);
  if (!G) return;
  int32_t& Own = IsX ? G->WinX : G->WinY;
  const std::string A = IsX ? "X" : "Y";
  // A window used by this graph alone has nothing to be separated from. Without this test each
  // click would add another window to the list.
  if (CountGraphsOnWin(*P->LGraph, Own) <= 1) {
    Warn("Координата "_cp + A + " для данного графика индивидуальна, \r\nеё не с чем разделять!"_cp);
    return;
  }
  // A copy, not a reference: the limits must survive NewWin, which changes the list they come
  // from. Only the two limits are carried over, so the graph keeps its scale while the axis
  // settings start afresh.
  const TWorldWin Old = *P->LWorldWin->GetWin(Own);
  const int32_t n = P->LWorldWin->NewWin();
  TWorldWin& W = *P->LWorldWin->GetWin(n);
  W.Kind = A[0];
  W.Chain = G->Chain;
  W.sOX = A;
  W.sDim.clear();
  W.P1 = Old.P1;
  W.P2 = Old.P2;
  Own = n;
  Refresh();
}

void TPicTool::btOXShowClick(bool IsX) {
  if (!ValidCur()) return;
  TOneGraph& G = *CurGraph();
  TWorldWin* W = P->LWorldWin->GetWin(IsX ? G.WinX : G.WinY);
  if ((IsX ? G.WinX : G.WinY) <= 0 || !W) return;
  // The flag belongs to the window, so showing or hiding the axis affects all graphs that share
  // this scale.
  W->kOX = On(IsX ? "btOXXShow" : "btOXYShow") ? 1 : 0;
  Refresh();
  P->ShowWWInTool();
}

void TPicTool::cbDigitPosChange(bool IsX) {
  if (TWorldWin* W = ToolWin(IsX)) ApplyDigitPos(*W, Get(IsX ? "cbOXXDigitPos" : "cbOXYDigitPos"));
}

void TPicTool::edOXPosChange(bool IsX) {
  if (TWorldWin* W = ToolWin(IsX)) ApplyAxisPos(*W, Get(IsX ? "edOXXPos" : "edOXYPos"), IsX);
}

void TPicTool::edOXMSizeChange(bool IsX) {
  if (Updating) return;
  TWorldWin* W = ToolWin(IsX);
  if (!W) return;
  const std::string T = Get(IsX ? "edOXXMSize" : "edOXYMSize");
  double v;
  if (!IsReal(T, v)) {
    if (!IsX) Warn("Неверное число <"_cp + T + "> в поле ввода"_cp);
    return;
  }
  TUpdatingLock Lock(*this);
  W->MrkSz = v;
}

void TPicTool::edNMrkChange(bool IsX) {
  if (Updating) return;
  TUpdatingLock Lock(*this);
  TWorldWin* W = ToolWin(IsX);
  if (!W) return;
  int32_t v = 0;
  if (!IsInt(Get(IsX ? "edNMrkX" : "edNMrkY"), v)) v = 0;
  // Unreadable, zero and negative entries all give 5 marks, so the window never gets a count below
  // 1 from here.
  W->NMrk = v <= 0 ? 5 : v;
}

// ---------------------------------------------------------------- scales

void TPicTool::btInvertClick(bool IsX) {
  if (!P || P->k < 1 || P->k > P->GraphCount()) return;
  const TOneGraph& G = *P->Graph(P->k);
  const int32_t w = IsX ? G.WinX : G.WinY;
  TWorldWin* W = w >= 0 ? P->LWorldWin->GetWin(w) : nullptr;
  if (!W) return;
  // Exchanging the limits reverses the axis without touching the data, and it does so for all
  // graphs on this window.
  std::swap(W->P1, W->P2);
  if (Pict) {
    Pict->FormPaint();
    Pict->W.Repaint();
  }
}

void TPicTool::btChangeXYClick() {
  if (!P || P->k < 1 || P->k > P->GraphCount()) return;
  TOneGraph& G = *P->Graph(P->k);
  // Both use counts are passed in because a graph can't tell from its own data whether its windows
  // are shared. They are taken before SwapXY alters anything.
  G.SwapXY(*P->LWorldWin, CountGraphsOnWin(*P->LGraph, G.WinX),
           CountGraphsOnWin(*P->LGraph, G.WinY));
  P->PlayOnce();
}

void TPicTool::btFuzeWinClick() {
  if (P) P->JoinWorldWins(On("cbZoomX"), On("cbZoomY"));
}

void TPicTool::btEqZoomWinClick() {
  if (P) P->CopyCompareScale(On("cbZoomX"), On("cbZoomY"));
}

void TPicTool::btSetZoomClick() {
  if (!P) return;
  int32_t Code;
  const double X1 = ValRealCode(TrimCtl(Get("edWX1")), Code);
  const double X2 = ValRealCode(TrimCtl(Get("edWX2")), Code);
  const double Y1 = ValRealCode(TrimCtl(Get("edWY1")), Code);
  const double Y2 = ValRealCode(TrimCtl(Get("edWY2")), Code);
  if (ValidCur()) P->SetCurWWRange(On("cbZoomX"), On("cbZoomY"), X1, X2, Y1, Y2);
  P->FillWWGrid();
}

void TPicTool::btZoomClick() {
  if (P) P->FitWWToCurPic(On("cbZoomX"), On("cbZoomY"));
}

void TPicTool::cbZoomClick(bool IsX) {
  const std::string Own = IsX ? "cbZoomX" : "cbZoomY", Other = IsX ? "cbZoomY" : "cbZoomX";
  // At least one axis stays ticked: clearing the last tick sets the other one, so the scale
  // commands always have an axis to act on.
  if (!On(Own) && !On(Other)) Put(Other, "1");
}

void TPicTool::btTESTClick() {
  if (!ValidCur()) {
    Warn("не задан текущий график!"_cp);
    return;
  }
  const TOneGraph& G = *CurGraph();
  auto Line = [&](int32_t w, const std::string& A) {
    const TWorldWin* W = P->LWorldWin->GetWin(w);
    const double a = W ? W->P1 : 0, b = W ? W->P2 : 0;
    // The span relative to the middle of the range: limits 90 and 110 give 20 / 100 = 0.2.
    const double r = std::fabs((b - a) / ((a + b) / 2));
    return "Знач.цифр "_cp + IntStr(DigitsForDiff(a, b)) + " DR" + A + "=" + ShortSt(3, r) + " " +
           A + "1=" + ShortSt(10, a) + " " + A + "2=" + ShortSt(10, b);
  };
  Warn(Line(G.WinX, "X") + "\r\n" + Line(G.WinY, "Y"));
}

void TPicTool::udClick(bool IsX, int32_t d) {
  if (!P || !Pict) return;
  const std::string A = IsX ? "X" : "Y";
  int32_t x1, x2, s;
  if (!IsInt(Get("edV" + A + "1"), x1) || !IsInt(Get("edV" + A + "2"), x2) ||
      !IsInt(Get("edDV"), s))
    return;
  // Without a current area the margins count as 0, and SizeStep then treats the whole width or
  // height as plot.
  const TArrPlot* Area = P->ArrPlot();
  const double m1 = Area ? (IsX ? Area->margX : Area->margY) : 0;
  const double m2 = Area ? (IsX ? Area->margX2 : Area->margY2) : 0;
  int32_t Grow = 0, Target = 0;
  if (!SizeStep(x1, x2, s, m1, m2, d, Grow, Target)) return;
  // FormResize follows the size change at once, because the edge fields are read again right after
  // the first growth.
  auto GrowBy = [&](int32_t g) {
    int32_t w, h;
    Pict->W.OuterSize(w, h);
    if (IsX) w += g;
    else h += g;
    Pict->W.SetOuterSize(w, h);
    Pict->FormResize();
  };
  GrowBy(Grow);
  if (!IsInt(Get("edV" + A + "1"), x1) || !IsInt(Get("edV" + A + "2"), x2)) return;
  // The first growth is computed from rounded percentages and can miss by a few pixels. The span
  // reached is compared with Target and the difference applied once: 498 reached for 500 grows the
  // window by 2 more.
  if (std::abs(x2 - x1) != Target) GrowBy(Target - std::abs(x2 - x1));
}

void TPicTool::btXWidthClick() {
  TOneGraph* G = CurGraph();
  if (!P || !G || !Pict || !P->Gra) return;
  double Lo = 0, Hi = 0;
  for (int32_t i = 1; i <= G->N; ++i) {
    // Points are stored from index 1. The first one sets both limits, and a graph without points
    // leaves the range at 0 and is refused by FitWidthToPoints.
    const double x = G->AX[static_cast<size_t>(i)];
    if (i == 1 || x < Lo) Lo = x;
    if (i == 1 || x > Hi) Hi = x;
  }
  int32_t ow, oh, cw, ch, x1, x2;
  Pict->W.OuterSize(ow, oh);
  Pict->W.ClientSize(cw, ch);
  if (!IsInt(Get("edVX1"), x1) || !IsInt(Get("edVX2"), x2)) return;
  const TArrPlot* Area = P->ArrPlot();
  int32_t Width = 0;
  // The difference of outer and client width is the window's frame, which has to be added to the
  // page. Only the width is fitted; the outer height read above is handed back unchanged.
  if (!FitWidthToPoints(G->N, Hi - Lo, Pict->W.DesktopWidth(), ow - cw, P->Gra->PagePixX,
                        Area ? Area->margX : 0, Area ? Area->margX2 : 0, Width)) {
    Warn("Нужно не менее 2 точек графика!"_cp);
    return;
  }
  Pict->W.SetOuterSize(Width, oh);
  Pict->FormResize();
}
