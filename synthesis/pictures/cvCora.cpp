/*
 * Reads text descriptions of profile plots into lists of plots per frame and draws a frame on a
 * canvas or the printer. ReadFile takes the positional format (ReadScale, then FillKadrs),
 * ReadDescr and ReadDescrLines the keyword format (ReadSG); both fill LKadr, whose element K-1
 * holds the plots of frame K. DrawKadr and PrintFrame pass a frame's plots to DrawOne, which sets
 * the viewport, fetches the profiles from the TLUNNO list, combines two where the kind asks for it
 * and hands the result to RAGR. A description has to be read before drawing; a plot that cannot be
 * drawn leaves its reason in TPlotDone and the next one is still tried.
 */
#include "synthesis/pictures/cvCora.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "foundation/cvFile.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "models/cvModServices.h"
#include "platform/Canvas.h"
#include "platform/FileErr.h"
#include "plotting/cvGRAD.h"
#include "synthesis/pictures/cvPicReader.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"

namespace {

// Limit of view edges, steps and margins read from a description (per cent, mm or pixels): the
// viewport arithmetic stays far from int overflow.
constexpr double kMaxEdge = 100000;

// Point arrays count from 1 and leave element 0 unused, so a size of n + 1 means n points; an
// empty array gives 0, not -1.
int32_t NOf(const TARe& A) { return A.empty() ? 0 : static_cast<int32_t>(A.size()) - 1; }

std::string Num(double x) { return ShortSt(6, x); }

// Exact and case-sensitive. BI and I/L pass here but are computed apart in RAGR: StoredPar has no
// branch for them and would return plain I.
bool KnownPar(const std::string& P) {
  static const char* const kWords[] = {"RI",  "RQ",  "RU",  "RV", "I+Q",
                                       "I-Q", "I+V", "I-V", "BI", "I/L"};
  for (const char* w : kWords)
    if (P == w) return true;
  return false;
}

// The combination over the stored points (a half profile keeps its one wing).
void StoredPar(const TUNNO& U, const std::string& P, TARe& Y) {
  const int32_t n = U.NDL;
  Y.assign(static_cast<size_t>(n) + 1, 0.0);
  auto at = [](const TARe& A, int32_t i) { return i < static_cast<int32_t>(A.size()) ? A[i] : 0.0; };
  for (int32_t i = 1; i <= n; ++i) {
    const double I = at(U.UI, i), Q = at(U.UQ, i), Uu = at(U.UU, i), V = at(U.UV, i);
    double y = I;
    if (P == "RQ") y = Q;
    else if (P == "RU") y = Uu;
    else if (P == "RV") y = V;
    else if (P == "I+Q") y = I + Q;
    else if (P == "I-Q") y = I - Q;
    else if (P == "I+V") y = I + V;
    else if (P == "I-V") y = I - V;
    Y[i] = y;
  }
}

// Keeps drawing inside the viewport while it lives.
class TClipToView {
 public:
  explicit TClipToView(TGRAF& G) : c_(G.Canvas) {
    // Without a canvas both the constructor and the destructor do nothing.
    if (!c_) return;
    saved_ = c_->ClipRect();
    const TRect& R = G.ViewRect;
    // The view is intersected with the clip already in force, so drawing can only be narrowed. The
    // added pixel keeps ViewRect's last column and row inside.
    TRect v{std::max(R.Left, saved_.Left), std::max(R.Top, saved_.Top),
            std::min(R.Right + 1, saved_.Right), std::min(R.Bottom + 1, saved_.Bottom)};
    // A view wholly outside the old clip would give a reversed rectangle; it is collapsed to zero
    // size instead, and nothing is drawn.
    if (v.Right < v.Left) v.Right = v.Left;
    if (v.Bottom < v.Top) v.Bottom = v.Top;
    c_->SetClipRect(v);
  }
  ~TClipToView() {
    if (c_) c_->SetClipRect(saved_);
  }
  // A copy would put the old clip back when it died, while the first object still relies on the
  // narrowed one.
  TClipToView(const TClipToView&) = delete;
  TClipToView& operator=(const TClipToView&) = delete;

 private:
  platform::TCanvas* c_;
  TRect saved_;
};

void NoteView(const TGRAF& G, TPlotDone* D) {
  if (!D) return;
  D->PixLeft = G.ViewRect.Left;
  D->PixRight = G.ViewRect.Right;
  D->PixTop = G.ViewRect.Top;
  D->PixBottom = G.ViewRect.Bottom;
}

std::string ProfText(const std::string& Q, int32_t IQ) { return Q + "." + IntStr(IQ); }

}  // namespace

// ---------------------------------------------------------------- TOneProf

std::string TOneProf::Name() const {
  // Gives for example "O Q.2 K5 RI" for one profile and "S Q.2 K5 P.1 K3 RV" for two; the report,
  // the warnings and the print progress show this text.
  std::string s = std::string(1, Kind) + " " + ProfText(QUEST, IQ) + " K" + IntStr(KProf);
  if (Kind == 'S' || Kind == 's' || Kind == 'A' || Kind == 'a')
    s += " " + ProfText(QUEST2, IQ2) + " K" + IntStr(KProf2);
  return s + " " + PAR;
}

namespace {

// Word order: kind, quest, step, for S and s the second quest and step, then the profile number or
// numbers, PAR, blur, four view edges, XMax, YMax, colour, frame. Steps are words of their own
// here, unlike the quest.step words of FillKadrs. Null is returned at the first bad word; Loud
// only decides whether a message is shown.
std::unique_ptr<TOneProf> ParseLine(const std::string& Line, bool Loud) {
  auto P = std::make_unique<TOneProf>();
  const int32_t nw = WordCount(Line);
  int32_t k = 1;
  // Past the end of the line it keeps giving empty words, which the number readers below refuse,
  // so a short line fails as a bad number.
  auto word = [&]() { return k <= nw ? WordN(Line, k++) : std::string(); };
  auto bad = [&](const char* What, const std::string& W) {
    if (Loud)
      WARNAbs("Ошибка при разборе профиля из строки\r\n<"_cp + Line + ">" + "\r\n" +
              "ошибка в числе "_cp + What + " = <" + W + ">");
    // Always false, so that the readers can end in "|| bad(...)" and both report and fail in one
    // expression.
    return false;
  };
  auto integer = [&](const char* What, int32_t& V) {
    const std::string w = word();
    int32_t code = 0;
    V = w.empty() ? 0 : ValIntCode(w, code);
    return (!w.empty() && code == 0) || bad(What, w);
  };
  auto real = [&](const char* What, double& V) {
    const std::string w = word();
    int32_t code = 0;
    V = w.empty() ? 0 : ValRealCode(w, code);
    return (!w.empty() && code == 0) || bad(What, w);
  };
  // a view edge beyond the limit is refused like a bad number
  auto edge = [&](const char* What, double& V) {
    if (!real(What, V)) return false;
    // A NaN fails this comparison too and is refused.
    if (std::fabs(V) <= kMaxEdge) return true;
    if (Loud)
      WARNAbs("Ошибка при разборе профиля из строки\r\n<"_cp + Line + ">" + "\r\n" +
              "число "_cp + What + " = " + Num(V) + " вне пределов -100000..100000"_cp);
    return false;
  };
  auto colour = [&](const char* What, uint32_t& C) {
    const std::string w = word();
    return ParseColor(w, C) || bad(What, w);
  };
  const std::string kind = word();
  // A blank line gives null without a message, even when Loud.
  if (kind.empty()) return nullptr;
  P->Kind = kind[0];
  const bool two = P->Kind == 'S' || P->Kind == 's';
  P->QUEST = word();
  if (!integer("IQ", P->IQ)) return nullptr;
  if (two) {
    P->QUEST2 = word();
    if (!integer("IQ2", P->IQ2)) return nullptr;
  }
  if (!integer("KProf", P->KProf)) return nullptr;
  if (two && !integer("KProf2", P->KProf2)) return nullptr;
  P->PAR = word();
  // The || chain reads the words strictly from left to right and stops at the first failure, so
  // the order here is the file's order and one bad line gives one message.
  if (!real("BGauss", P->BGauss) || !edge("X1", P->X1) || !edge("X2", P->X2) ||
      !edge("Y1", P->Y1) || !edge("Y2", P->Y2) || !real("XMax", P->XMax) ||
      !real("YMax", P->YMax) || !colour("FuncColor", P->FuncColor) ||
      !integer("JKadr", P->JKadr))
    return nullptr;
  return P;
}

}  // namespace

std::unique_ptr<TOneProf> TOneProf::Parse(const std::string& Line) { return ParseLine(Line, true); }
std::unique_ptr<TOneProf> TOneProf::TryParse(const std::string& Line) {
  return ParseLine(Line, false);
}

std::unique_ptr<TStringList> TFrameDone::Report() const {
  auto L = std::make_unique<TStringList>();
  for (const TPlotDone& p : Plots) {
    std::string s = "frame " + IntStr(Frame) + " plot " + p.Name + " view " +
                    std::string(1, p.VWKind) + " " + Num(p.V1) + " " + Num(p.V2) + " " +
                    Num(p.V3) + " " + Num(p.V4) + " px " + IntStr(p.PixLeft) + ".." +
                    IntStr(p.PixRight) + " x " + IntStr(p.PixTop) + ".." + IntStr(p.PixBottom);
    // A drawn plot lists its world ranges and the point count of each curve: one number, or two
    // when a mirrored wing was added.
    if (p.Problem.empty()) {
      s += " x " + Num(p.WX1) + ".." + Num(p.WX2) + " y " + Num(p.WY1) + ".." + Num(p.WY2) +
           " points";
      for (int32_t n : p.Points) s += " " + IntStr(n);
    } else {
      s += " empty: " + p.Problem;
    }
    L->Add(s);
  }
  return L;
}

// ---------------------------------------------------------------- viewports

void CellViewport(int32_t NCol, int32_t NRow, double StepX, double StepY, double MarginX,
                  double MarginY, int32_t Cell, double& X1, double& X2, double& Y1, double& Y2) {
  // Counts below 1 are taken as 1; a zero NCol would otherwise divide by zero in the next lines.
  if (NCol < 1) NCol = 1;
  if (NRow < 1) NRow = 1;
  // Cells are numbered from 1 along the rows: with 3 columns, cell 5 is column 2 of row 2.
  const int32_t col = (Cell - 1) % NCol + 1, row = (Cell - 1) / NCol + 1;
  // Steps are per cents of a cell's width, so the row spans (NCol - 1) * StepX + 100 of them, and
  // a shrinks that span to the page between the margins. With 2 columns, StepX 110 and MarginX 5,
  // a = 90 / 210 = 0.4286: column 1 takes 5..47.86 and column 2 takes 52.14..95. A step under 100
  // makes cells overlap.
  const double a = (100 - 2 * MarginX) / ((NCol - 1) * StepX + 100);
  X1 = (col - 1) * StepX * a + MarginX;
  X2 = X1 + 100 * a;
  const double b = (100 - 2 * MarginY) / ((NRow - 1) * StepY + 100);
  // Rows are counted from the top while Y grows upwards, so Y1 is the upper edge. Two rows at step
  // 100 without margins give 100..50 and 50..0.
  Y1 = 100 - ((row - 1) * StepY * b + MarginY);
  Y2 = Y1 - 100 * b;
}

// ---------------------------------------------------------------- RAGR

bool RAGR(TGRAF& G, TUNNO& U, const std::string& PAR, uint32_t Color, uint32_t GridColor,
          double YMax, double XMax, double XRight, TPlotDone* Done) {
  auto problem = [&](const std::string& T) {
    if (Done) Done->Problem = T;
    return false;
  };
  // Noted before the checks, so that a refused plot still reports its pixel rectangle.
  NoteView(G, Done);
  // With both ends at 0 the x window would have no width.
  if (XMax == 0 && XRight == 0) {
    WARN("RAGR Err: XG=0 - неверно заданы границы по X"_cp);
    return problem("RAGR Err: XG=0 - неверно заданы границы по X"_cp);
  }
  Sayer->ChanLog(-1, "==RAGR " + PAR);
  if (!KnownPar(PAR)) return problem("RAGR недопустимый параметр Стокса PAR="_cp + PAR);
  if (U.NDL < 1 || U.UL.empty() || (U.UI.empty() && PAR != "BI"))
    return problem("CORA.PROS вектор MSTOKES Not Assigned!"_cp);
  // Intensity-like quantities hang from the continuum at 100 per cent; a difference profile (KDif
  // 1) swings about zero even when its word contains I, and so takes the symmetric range.
  const bool intensity = PAR.find('I') != std::string::npos && PAR != "I/L" && U.KDif != 1;
  const bool absolute = U.ChDL == 'A';
  TARe X, Y;
  bool mirror = false;
  if (PAR == "BI") {
    // The bisector is computed on demand and stored in U itself, so later draws of the same
    // profile find it ready.
    if (NOf(U.YInt) < 2) U.Bisector();
    const int32_t n = std::min(NOf(U.YInt), NOf(U.BiSec));
    X.assign(static_cast<size_t>(n) + 1, 0.0);
    Y.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int32_t i = 1; i <= n; ++i) {
      // A bisector value of exactly 0 becomes NaN, so the point has no x position rather than one
      // on the line centre.
      X[i] = U.BiSec[i] == 0 ? NAN : U.BiSec[i];
      Y[i] = U.YInt[i];
    }
  } else if (PAR == "I/L") {
    TARe s, m;
    U.GetDerivI(s, m);
    const int32_t n = std::min(NOf(s), NOf(m));
    X.assign(static_cast<size_t>(n) + 1, 0.0);
    Y.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int32_t i = 1; i <= n; ++i) {
      X[i] = m[i];
      // Cancels the multiplication by 100 that all curves get before drawing.
      Y[i] = s[i] * 0.01;
    }
    // The mirror is taken about x = 0, which fits only a half profile in relative wavelengths that
    // starts at the centre.
    mirror = !absolute && n >= 1 && std::fabs(U.UL[1]) <= 1e-4 && U.KSym == 1;
  } else if (absolute && U.KSym == 1) {
    // a half profile on absolute wavelengths: its full form, V turned on the mirrored wing
    U.GetFullLam(X);
    TARe s, v;
    StoredPar(U, PAR, s);
    StoredPar(U, "RV", v);
    const int32_t n = U.NDL;
    Y.assign(X.size(), 0.0);
    // n stored points unfold to 2n - 1 because both wings share the centre. With n = 3 the centre
    // goes to index 3, stored point 2 to indices 4 and 2, and point 3 to 5 and 1.
    if (NOf(X) == 2 * n - 1) {
      // At the centre V is taken back out of I+V and I-V, leaving I: with I 0.8 and V 0.1, I+V
      // gives 0.9 - 0.1 = 0.8.
      Y[n] = PAR == "I+V" || PAR == "I-V" ? s[1] - (PAR == "I+V" ? v[1] : -v[1]) : s[1];
      for (int32_t i = 2; i <= n; ++i) {
        Y[n - 1 + i] = s[i];
        // V changes sign on the mirrored wing, so I+V turns into I-V there and the reverse: with I
        // 0.8 and V 0.1, 0.9 - 2 * 0.1 = 0.7, which is I-V.
        Y[n + 1 - i] = PAR == "RV" ? -s[i] : PAR == "I+V" ? s[i] - 2 * v[i]
                                         : PAR == "I-V" ? s[i] + 2 * v[i] : s[i];
      }
    }
  } else {
    X = U.UL;
    // Wavelengths are cut to NDL points so that their number matches what StoredPar returns.
    X.resize(static_cast<size_t>(U.NDL) + 1);
    StoredPar(U, PAR, Y);
    // The first point lying at the centre alone decides here, without KSym. X[1] exists because
    // NDL below 1 was refused above.
    mirror = std::fabs(X[1]) <= 1e-4;
  }
  if (Y.size() != X.size()) return problem("CORA.PROS вектор MSTOKES Not Assigned!"_cp);
  // Brings the values to fractions of the continuum. KCONT 1 needs no division, a CONT near 0 must
  // not be divided by, and one near 1 would change nothing. BI is left out because its Y holds the
  // levels from YInt.
  if (PAR != "BI" && U.KCONT != 1 && std::fabs(U.CONT) > 1e-4 && std::fabs(U.CONT - 1) > 1e-4)
    for (double& y : Y) y /= U.CONT;
  // x range: offsets in A from XMax to XRight (or -XMax)
  double x1 = XMax / 1000, x2 = XRight != 0 ? XRight / 1000 : -XMax / 1000;
  // XMax and XRight are offsets in mA from the line: XMax 240 with XRight 0 gives 0.24..-0.24, and
  // on absolute wavelengths with LAMB 6302.5 it becomes 6302.74..6302.26.
  if (absolute) {
    x1 += U.LAMB;
    x2 += U.LAMB;
  }
  // With YMax 80 an intensity is shown from 20 to 100 per cent, any other quantity from -80 to 80.
  const double y1 = intensity ? 100 - YMax : -YMax, y2 = intensity ? 100 : YMax;
  G.WINDOW(x1, x2, y1, y2);
  if (Done) {
    Done->WX1 = x1;
    Done->WX2 = x2;
    Done->WY1 = y1;
    Done->WY2 = y2;
  }
  // Holds until the function returns, so the grid, the curve and its mirror are all cut at the
  // view's edges and the old clip comes back on leaving.
  TClipToView clip(G);
  G.SetGColor(GridColor);
  // The ends are sorted for the grid, since x1 is usually the larger one.
  G.PointGrid(std::min(x1, x2), std::max(x1, x2), 0.04, std::min(y1, y2), std::max(y1, y2), 5);
  G.SetGColor(0xFFFFFF);
  G.SetGColor(Color);
  // PROS: the curve, and the mirror of a half profile from its centre
  for (size_t i = 1; i < Y.size(); ++i) Y[i] *= 100;
  // Y is in per cent by now, the unit of the window set above.
  G.CURV(&X, &Y, 0);
  if (Done) Done->Points.push_back(NOf(X));
  if (mirror) {
    const bool flip = PAR == "RV";
    TARe MX(X.size()), MY(Y.size());
    for (size_t i = 1; i < X.size(); ++i) {
      MX[i] = -X[i];
      // V is odd about the line centre, so its mirrored wing is turned upside down.
      MY[i] = flip ? -Y[i] : Y[i];
    }
    G.MOVEW(0, Y[1]);
    G.CURV(&MX, &MY, 0);
    if (Done) Done->Points.push_back(NOf(MX));
  }
  G.SetGColor(0xFFFFFF);
  return true;
}

// Takes the ranges from the profile itself: y from GetAmpl, x from the first and last wavelength,
// turned into the mA offsets RAGR expects.
bool RAGRAuto(TGRAF& G, TUNNO& U, const std::string& PAR, uint32_t Color, uint32_t GridColor,
              TPlotDone* Done) {
  const double y = 100 * U.GetAmpl(PAR);
  double first = U.UL.size() > 1 ? U.UL[1] : 0, last = U.NDL >= 1 && NOf(U.UL) >= U.NDL ? U.UL[U.NDL] : 0;
  if (U.ChDL == 'A') {
    // A half profile stores the centre and one wing, so the other end is the last point reflected
    // about the first: centre 6302.5 and last 6303 give 6302.
    if (U.KSym == 1) first = 2 * U.UL[1] - last;
    first -= U.LAMB;
    last -= U.LAMB;
  }
  // The last wavelength goes in as XMax and the first as XRight. A relative half profile starts at
  // 0, and RAGR reads XRight 0 as -XMax, so its mirrored wing gets room: 0..0.5 A is shown over
  // 0.5..-0.5.
  return RAGR(G, U, PAR, Color, GridColor, y, last * 1000, first * 1000, Done);
}

// Kind chooses the viewport call that takes a..d; with any other letter the viewport already set
// in G stays.
void UnnoDraw(TGRAF& G, TUNNO& U, const std::string& Word, char Kind, double a, double b,
              double c, double d, TPlotDone* Done) {
  if (ChanOn(1)) Sayer->ChanLog(1, "UNNO.Draw");
  switch (Kind) {
    case '0': G.VIPO10(a, b, c, d); break;
    case 'M': G.VIPOMM(a, b, c, d); break;
    case 'P': G.VIPOPOR(a, b, c, d); break;
    default: break;
  }
  G.SetGColor(0xFFFF);
  G.FrameView();
  // The reason for a refusal travels in Done, so without Done nothing is warned here.
  if (!RAGRAuto(G, U, Word, 0xFFFF, 0x808080, Done) && Done && !Done->Problem.empty())
    WARNAbs("UNNO.Draw: " + Done->Problem);
}

// ---------------------------------------------------------------- TCORA

TCORA::TCORA() { SetDefaults(); }

// The starting state for the keyword format, whose setting lines change these fields one by one;
// without it a second description would inherit settings, names and frames from the first.
void TCORA::SetDefaults() {
  NProf = 0;
  ScaleKind = 'X';
  NKadr = 1;
  KKadr = 1;
  Dir = 1;
  Interval = 0;
  ColBack = 0xFFFFFF;
  ColGrid = 0x808080;
  ColFunc = 0;
  XMax = 240;
  YMax = 100;
  XRight = 0;
  Vma = 0;
  VmaUnit = "km/s";
  NCol = NRow = 1;
  StepX = StepY = 100;
  MarginX = MarginY = 0;
  KDef = 1;
  Names.clear();
  LKadr.clear();
}

// Frames are numbered from 1, a lower number gives frame 1, and missing frames are added empty.
// Adding frames may move the list, so a reference must not be kept across a later call with a
// larger number.
std::vector<std::unique_ptr<TOneProf>>& TCORA::GetKadr(int32_t i) {
  if (i < 1) i = 1;
  while (static_cast<int32_t>(LKadr.size()) < i) LKadr.emplace_back();
  return LKadr[static_cast<size_t>(i) - 1];
}

std::string TCORA::FrameLabel() const { return IntStr(KKadr) + "/" + IntStr(NKadr); }

// Runs to and fro, showing each end twice: with 3 frames 1, 2, 3, 3, 2, 1, 1, 2. The turning call
// changes Dir but leaves the frame as it was.
void TCORA::Tick() {
  if (Dir != -1) Dir = 1;
  if (Dir == 1) {
    if (++KKadr > NKadr) {
      KKadr = NKadr;
      Dir = -1;
    }
  } else if (--KKadr < 1) {
    KKadr = 1;
    Dir = 1;
  }
}

// Stepping by hand wraps round instead of turning back: left of frame 1 is NKadr, and StepRight
// goes from NKadr to 1. Dir is not touched.
void TCORA::StepLeft() {
  if (--KKadr < 1) KKadr = NKadr;
}

void TCORA::StepRight() {
  if (++KKadr > NKadr) KKadr = 1;
}

void TCORA::ReadScale(TPicReader& R) {
  if (!R.NextLine()) R.Fail("нет строки заголовка"_cp);
  NProf = R.Int();
  const std::string kind = R.Word();
  const char k = kind.empty() ? ' ' : static_cast<char>(UpCaseCyr(kind[0]));
  if (k != 'M' && k != 'O' && k != 'P') R.Fail("Тип масштаба должен быть M,O или P"_cp);
  // Plots of this format carry no view letter of their own; Viewport falls back on this one for
  // them.
  ScaleKind = k;
  NKadr = R.Int();
  if (NKadr < 1) R.Fail("число кадров должно быть не меньше 1"_cp);
  Interval = R.Int();
  ColBack = R.Color("ColBack");
  ColGrid = R.Color("ColGrid");
}

// Needs NProf from ReadScale and reads one line per plot. Within a frame the plots keep the file's
// order, so later ones are drawn over earlier ones.
void TCORA::FillKadrs(TPicReader& R) {
  LKadr.clear();
  for (int32_t n = 1; n <= NProf; ++n) {
    if (!R.NextLine()) {
      R.LastWord.clear();
      R.Fail("Строки профиля с номером "_cp + IntStr(n) + " не найдено!"_cp);
    }
    auto P = std::make_unique<TOneProf>();
    const std::string kind = R.Word();
    P->Kind = kind[0];
    if (std::string("OSsAa").find(P->Kind) == std::string::npos)
      R.Fail("Err Cora.FillKadrs ICONT="_cp + IntStr(n) + " РЕЖИМ = "_cp + kind +
             " не в ходит в разрешенный список \"OSsAa\""_cp);
    SplitQuestStep(R.Word(), P->QUEST, P->IQ);
    P->KProf = R.Int();
    // Only the kinds with two profiles have the second quest and number; for O the next word is
    // already PAR.
    if (P->Kind != 'O') {
      SplitQuestStep(R.Word(), P->QUEST2, P->IQ2);
      P->KProf2 = R.Int();
    }
    P->PAR = R.Word();
    P->BGauss = R.Real();
    // This format has no unit word: the number is in mA, used as a blur for O and as the slit
    // width for s.
    P->BUnit = "mA";
    P->X1 = R.RealIn("X1", -kMaxEdge, kMaxEdge);
    P->X2 = R.RealIn("X2", -kMaxEdge, kMaxEdge);
    P->Y1 = R.RealIn("Y1", -kMaxEdge, kMaxEdge);
    P->Y2 = R.RealIn("Y2", -kMaxEdge, kMaxEdge);
    P->XMax = R.Real();
    P->YMax = R.Real();
    P->FuncColor = R.Color("FuncColor");
    P->JKadr = R.Int();
    // GetKadr creates all frames up to the number given, so the bound also limits how long the
    // list can grow.
    if (P->JKadr < 1 || P->JKadr > 10000) R.Fail("недопустимый номер кадра"_cp);
    // Zero makes RAGR use the symmetric range XMax..-XMax.
    P->XRight = 0;
    P->VWKind = 0;
    // std::move is only a cast; P gives up its plot inside push_back, after JKadr has been read
    // from it.
    GetKadr(P->JKadr).push_back(std::move(P));
  }
}

void TCORA::ReadFile(const std::string& AFileName) {
  TPicReader R;
  R.Open(AFileName, "CORA.ReadAndDrow");
  ReadScale(R);
  FillKadrs(R);
  // A plot may name a frame beyond the header's count; the count is raised so that stepping
  // reaches it, and never lowered.
  if (static_cast<int32_t>(LKadr.size()) > NKadr) NKadr = static_cast<int32_t>(LKadr.size());
  FileName = AFileName;
  // With several frames the counter starts before the first, so the first Tick arrives at frame 1;
  // a single frame is current at once.
  KKadr = NKadr > 1 ? 0 : 1;
  Dir = 1;
}

void TCORA::ReadDescr(const std::string& AFileName) {
  TPicReader R;
  R.Open(AFileName, "CORA.ReadDescr");
  SetDefaults();
  // At least one frame then exists, so DRAWI gives a blank picture rather than a warning when the
  // description has no plots.
  GetKadr(1);
  ReadSG(R);
  FileName = AFileName;
}

void TCORA::ReadDescrLines(const std::vector<std::string>& Lines, const std::string& Name) {
  TPicReader R;
  R.OpenLines(Lines, Name, "CORA.ReadDescr");
  SetDefaults();
  GetKadr(1);
  ReadSG(R);
  FileName = Name;
}

// Works as a running state: a setting line changes the current values, and a #SG line copies them
// into its plot. A setting therefore affects only the #SG lines below it. Lines that begin with
// another word are passed over.
void TCORA::ReadSG(TPicReader& R) {
  auto unitOf = [](const std::string& W) {
    const std::string u = UpCaseStrCyr(W);
    // Both the Latin and the Cyrillic spelling give mA; any other word, and a missing one, gives
    // km/s.
    return u == "MA" || u == "МА"_cp ? std::string("mA") : std::string("km/s");
  };
  while (R.NextLine()) {
    const std::string key = R.Word();
    if (key == "#SG_HEAD") {
      NKadr = R.Int();
      if (NKadr < 1 || NKadr > 10000) R.Fail("недопустимое число кадров"_cp);
      Interval = R.Int();
      ColBack = R.Color("ColBack");
      ColGrid = R.Color("ColGrid");
      // Creates the announced frames ahead, so those that get no plot still exist as empty ones.
      GetKadr(NKadr);
    } else if (key == "#SG_NAMES") {
      // Names add up over several #SG_NAMES lines; #SG lines refer to them by number from 1.
      for (std::string w = R.Word(); !w.empty(); w = R.Word()) Names.push_back(w);
    } else if (key == "#SG_VWX") {
      NCol = R.Int();
      NRow = R.Int();
      if (NCol < 1 || NRow < 1) R.Fail("число столбцов и строк должно быть не меньше 1"_cp);
      StepX = R.RealIn("StepX", -kMaxEdge, kMaxEdge);
      StepY = R.RealIn("StepY", -kMaxEdge, kMaxEdge);
      MarginX = R.RealIn("MarginX", -kMaxEdge, kMaxEdge);
      MarginY = R.RealIn("MarginY", -kMaxEdge, kMaxEdge);
    } else if (key == "#SG_WV") {
      XMax = R.Real();
      YMax = R.Real();
      XRight = R.AtEnd() ? 0 : R.Real();
    } else if (key == "#SG_C") {
      ColFunc = R.Color("#SG_C");
    } else if (key == "#SG_K") {
      KDef = R.Int();
      if (KDef < 1 || KDef > 10000) R.Fail("недопустимый номер кадра"_cp);
    } else if (key == "#SG_VMA") {
      Vma = R.Real();
      VmaUnit = unitOf(R.Word());
    } else if (key == "#SG") {
      auto P = std::make_unique<TOneProf>();
      const std::string kind = R.Word();
      if (kind.size() != 1 || (kind[0] != 'O' && kind[0] != 'S'))
        R.Fail("[" + kind + "] - неизвестный тип графика профилей Стокса"_cp);
      P->Kind = kind[0];
      // A profile is written either as quest.step, known by its dot, or as a number in the names
      // list: "2" takes the second name, which must have been read already.
      auto profile = [&](std::string& Q, int32_t& IQ) {
        const std::string w = R.Word();
        if (w.find('.') != std::string::npos) {
          SplitQuestStep(w, Q, IQ);
          return;
        }
        int32_t code = 0;
        const int32_t n = w.empty() ? 0 : ValIntCode(w, code);
        if (w.empty() || code != 0) R.Fail("Ошибка в числе!"_cp);
        if (n < 1 || n > static_cast<int32_t>(Names.size()))
          R.Fail("Номер Quest "_cp + IntStr(n) + " превосходит "_cp +
                 IntStr(static_cast<int32_t>(Names.size())) + " число Quest-ов в списке"_cp);
        SplitQuestStep(Names[static_cast<size_t>(n) - 1], Q, IQ);
      };
      profile(P->QUEST, P->IQ);
      P->KProf = R.Int();
      if (P->Kind == 'S') {
        profile(P->QUEST2, P->IQ2);
        P->KProf2 = R.Int();
      }
      P->PAR = R.Word();
      P->BGauss = Vma;
      P->BUnit = VmaUnit;
      P->XMax = XMax;
      P->YMax = YMax;
      P->XRight = XRight;
      P->FuncColor = ColFunc;
      P->JKadr = KDef;
      P->NCol = NCol;
      P->NRow = NRow;
      P->StepX = StepX;
      P->StepY = StepY;
      P->MarginX = MarginX;
      P->MarginY = MarginY;
      bool view = false;
      // Between PAR and the first # word a blur and its unit may stand: "RI 2.5 mA #VWX 3" blurs
      // by 2.5 mA and uses cell 3. A blur without a unit keeps the unit of #SG_VMA.
      std::string w = R.Word();
      if (!w.empty() && w[0] != '#') {
        int32_t code = 0;
        P->BGauss = ValRealCode(w, code);
        if (code != 0)
          R.Fail("Число ["_cp + w + "] должно содержать величину замытия в км/с или мА"_cp);
        w = R.Word();
        if (!w.empty() && w[0] != '#') {
          P->BUnit = unitOf(w);
          w = R.Word();
        }
      }
      for (; !w.empty(); w = R.Word()) {
        if (w == "#VWO" || w == "#VWM" || w == "#VWP") {
          // The fourth character of the word is the view letter O, M or P.
          P->VWKind = w[3];
          P->X1 = R.RealIn("X1", -kMaxEdge, kMaxEdge);
          P->X2 = R.RealIn("X2", -kMaxEdge, kMaxEdge);
          P->Y1 = R.RealIn("Y1", -kMaxEdge, kMaxEdge);
          P->Y2 = R.RealIn("Y2", -kMaxEdge, kMaxEdge);
          view = true;
        } else if (w == "#VWX") {
          P->VWKind = 'X';
          P->Cell = R.Int();
          // Checked against the same grid that was copied into the plot above.
          if (P->Cell < 1 || P->Cell > NCol * NRow)
            R.Fail("номер клетки вне сетки #SG_VWX"_cp);
          view = true;
        } else if (w == "#WV") {
          P->XMax = R.Real();
          P->YMax = R.Real();
          // Cleared first, so that a #WV without a third number gives the symmetric range and not
          // the right edge inherited from #SG_WV.
          P->XRight = 0;
          R.OptReal(P->XRight);
        } else if (w == "#C") {
          P->FuncColor = R.Color("#C");
        } else if (w == "#K") {
          P->JKadr = R.Int();
          if (P->JKadr < 1 || P->JKadr > 10000) R.Fail("недопустимый номер кадра"_cp);
        } else {
          R.Fail("неизвестное слово в строке #SG"_cp);
        }
      }
      // A plot without a view word is refused, so its VWKind is set and the file-wide ScaleKind is
      // not consulted for it.
      if (!view) R.Fail("Не найден режим видовой операции #VW-O/M/P/X"_cp);
      GetKadr(P->JKadr).push_back(std::move(P));
    }
  }
  if (static_cast<int32_t>(LKadr.size()) > NKadr) NKadr = static_cast<int32_t>(LKadr.size());
  KKadr = 1;
  Dir = 1;
}

void TCORA::Viewport(const TOneProf& P, TGRAF& G, TPlotDone& D) const {
  // The plot's own view letter wins over the scale of the file.
  const char k = P.VWKind ? P.VWKind : ScaleKind;
  D.VWKind = k;
  D.V1 = P.X1;
  D.V2 = P.X2;
  D.V3 = P.Y1;
  D.V4 = P.Y2;
  switch (k) {
    case 'P': G.VIPOPOR(P.X1, P.X2, P.Y1, P.Y2); break;
    case 'M': G.VIPOMM(P.X1, P.X2, P.Y1, P.Y2); break;
    case 'X':
      // The cell's edges go straight into D, replacing the unused X1..Y2, so the report shows the
      // per cents actually drawn.
      CellViewport(P.NCol, P.NRow, P.StepX, P.StepY, P.MarginX, P.MarginY, P.Cell, D.V1, D.V2,
                   D.V3, D.V4);
      G.VIPOPC(D.V1, D.V2, D.V3, D.V4);
      break;
    default: G.VIPOPC(P.X1, P.X2, P.Y1, P.Y2); break;
  }
  NoteView(G, &D);
}

namespace {

// Half the difference of two intensity profiles over the second one's mean depression in a slit
// of width W (mA) around each point, bounded to -0.5 .. 0.5; a difference profile.
void SlitProfile(const TUNNO& U1, const TUNNO& U2, double WmA, TUNNO& Out) {
  Out.CopyFrom(U1);
  // KDif 1 makes RAGR use a range about zero, and KCONT and CONT 1 stop it from dividing by the
  // continuum again: Rel is applied below.
  Out.KDif = 1;
  Out.KCONT = 1;
  Out.CONT = 1;
  TARe L, I2, I1;
  U2.GetUL(L);
  U2.CopyUFull('I', I2);
  U1.CopyUFull('I', I1);
  const int32_t n = std::min({NOf(L), NOf(I2), NOf(I1)});
  const double w = WmA / 1000;
  auto dep = [&](int32_t i) { return 1 - U2.Rel(I2[i]); };
  TARe R(static_cast<size_t>(n) + 1, 0.0);
  for (int32_t i = 1; i <= n; ++i) {
    const double a = L[i] - w / 2, b = L[i] + w / 2;
    double area = 0;
    for (int32_t j = 1; j < n; ++j) {
      const double l = std::max(a, L[j]), r = std::min(b, L[j + 1]);
      // Skips segments outside the slit, and repeated or descending wavelengths, which would
      // divide by zero or count backwards.
      if (r <= l || L[j + 1] <= L[j]) continue;
      const double t1 = (l - L[j]) / (L[j + 1] - L[j]), t2 = (r - L[j]) / (L[j + 1] - L[j]);
      const double d1 = dep(j) + t1 * (dep(j + 1) - dep(j)), d2 = dep(j) + t2 * (dep(j + 1) - dep(j));
      // Trapezoid over the part of the segment inside the slit, with the depression interpolated
      // linearly at both cut ends.
      area += (r - l) * (d1 + d2) / 2;
    }
    // Divided by the full slit width, so where the slit reaches beyond the grid the outside part
    // counts as no depression.
    const double e = area / w;
    // With relative intensities 0.82 and 0.78 and a mean depression of 0.2 this gives 0.04 / 2 /
    // 0.2 = 0.1, drawn as 10 per cent. A zero depression gives 0 instead of a division by zero.
    const double v = e != 0 ? (U1.Rel(I1[i]) - U2.Rel(I2[i])) / 2 / e : 0;
    R[i] = std::clamp(v, -0.5, 0.5);
  }
  // The points come from the full-form copies, so the half-profile mark copied from U1 must not
  // survive.
  Out.KSym = 2;
  Out.UL = L;
  Out.UL.resize(static_cast<size_t>(n) + 1);
  Out.NDL = n;
  Out.UI = R;
  Out.UQ.assign(R.size(), 0.0);
  Out.UU.assign(R.size(), 0.0);
  Out.UV.assign(R.size(), 0.0);
  Out.K4 = 1;
}

}  // namespace

TPlotDone TCORA::DrawOne(const TOneProf& P, TLUNNO& List, TGRAF& G) {
  TPlotDone D;
  D.Name = P.Name();
  const std::string who = "CORA " + P.Name() + ": ";
  auto problem = [&](const std::string& T) {
    D.Problem = T;
    WARNAbs(who + T);
    return D;
  };
  try {
    Viewport(P, G, D);
    // Returns null with the reason in Why, telling a missing number in a loaded set from a set
    // with no profiles at all.
    auto fetch = [&](const std::string& Q, int32_t IQ, int32_t K, std::string& Why) -> TUNNO* {
      TUNNO* U = IQ >= 1 ? List.GetByVar(Q, IQ, K) : nullptr;
      if (!U)
        Why = IQ >= 1 && List.CountQuest(Q, IQ) > 0
                  ? "CORA профиля №"_cp + IntStr(K) + " в наборе "_cp + ProfText(Q, IQ) +
                        " не существует!"_cp
                  : "CORA: Ни одного профиля в набор "_cp + ProfText(Q, IQ) + " не загружено!"_cp;
      return U;
    };
    std::string why;
    TUNNO* U1 = fetch(P.QUEST, P.IQ, P.KProf, why);
    if (!U1) return problem(why);
    if (P.Kind == 'O') {
      if (P.BGauss != 0) {
        // The blur goes into a temporary clone, so the listed profile stays sharp for other plots.
        TUNNO B;
        if (P.BUnit == "km/s") B.CloneBlurKM(*U1, U1->IQ + 1, P.BGauss);
        else B.CloneBlurMA(*U1, U1->IQ + 1, P.BGauss);
        if (!RAGR(G, B, P.PAR, P.FuncColor, ColGrid, P.YMax, P.XMax, P.XRight, &D))
          return problem(D.Problem);
      } else if (!RAGR(G, *U1, P.PAR, P.FuncColor, ColGrid, P.YMax, P.XMax, P.XRight, &D)) {
        return problem(D.Problem);
      }
      return D;
    }
    if (std::string("AaSs").find(P.Kind) == std::string::npos)
      return problem("CORA.DrawOne: пока что ChStoGra (One/Add/Sub) не может отличаться от \"O\"!!!"_cp);
    TUNNO* U2 = fetch(P.QUEST2, P.IQ2, P.KProf2, why);
    if (!U2) return problem(why);
    // These kinds work point by point and need equal wavelength grids; S is let through because it
    // can interpolate.
    if (P.Kind != 'S') {
      if (U1->NDL != U2->NDL)
        return problem("NLAMB разное в "_cp + P.QUEST + " и "_cp + P.QUEST2);
      if (!EqUN(*U1, *U2).empty())
        return problem("массивы DL разные в "_cp + P.QUEST + " и "_cp + P.QUEST2);
    }
    TUNNO C;
    if (P.Kind == 'A' || P.Kind == 'a') {
      C.Sum({U1, U2});
    } else if (P.Kind == 'S') {
      if (printing_ || (TUNNO::EqLayout(*U1, *U2).empty() && EqUN(*U1, *U2).empty())) {
        C.Dif(*U1, *U2);
        if (printing_ && ChanOn(26)) {
          const std::string t = DirSlash(Models().Root()) + "TEST/";
          ForceFileDir(t + "UNSave.txt");
          UnnoAppendToFile(*U1, t + "UNSave1.txt", "");
          UnnoAppendToFile(*U2, t + "UNSave2.txt", "");
          UnnoAppendToFile(C, t + "UNSave.txt", "");
        }
      } else {
        // interpolated onto the second grid: both divided by their continuum first
        TUNNO a, b;
        a.CopyFrom(*U1);
        b.CopyFrom(*U2);
        // Works on the copies, so the profiles in the list keep their continuum.
        for (TUNNO* u : {&a, &b})
          if (u->KCONT != 1 && u->CONT != 0) u->DivCont();
        C.Dif2(a, b);
      }
      C.Mul(5);
    } else {
      // The width is a divisor in SlitProfile.
      if (P.BGauss == 0)
        return problem("в режиме \"s\" размер щели не может быть = 0 !!"_cp);
      SlitProfile(*U1, *U2, P.BGauss, C);
    }
    // the x range is counted from the line: a combination that did not keep it takes the first's
    if (C.LAMB == 0) {
      C.LAMB = U1->LAMB;
      C.DLVD = U1->DLVD;
      C.ILAM = U1->ILAM;
    }
    if (!RAGR(G, C, P.PAR, P.FuncColor, ColGrid, P.YMax, P.XMax, 0, &D)) return problem(D.Problem);
  } catch (const std::exception& e) {
    // An exception ends only this plot: its text becomes the plot's problem, without the "ErrAbs:
    // " prefix.
    std::string t = e.what();
    if (t.rfind("ErrAbs: ", 0) == 0) t = t.substr(8);
    return problem(TrimCtl(t));
  }
  return D;
}

// A K outside the list gives just the cleared background, as happens for frame 0 right after
// ReadFile of several frames.
TFrameDone TCORA::DrawKadr(int32_t K, platform::TCanvas& Canvas, TLUNNO& List, TGRAF& G) {
  TFrameDone F;
  F.Frame = K;
  G.INIGCanvas(&Canvas, 0);
  G.SetBkColor(ColBack);
  G.ClearG();
  if (K >= 1 && K <= static_cast<int32_t>(LKadr.size()))
    for (const auto& P : LKadr[static_cast<size_t>(K) - 1]) {
      F.Plots.push_back(DrawOne(*P, List, G));
      // One failed plot is enough to ask the caller to stop the animation; the frame's other plots
      // are still drawn.
      if (!F.Plots.back().Problem.empty()) F.StopTimer = true;
    }
  G.ENDG();
  return F;
}

TFrameDone TCORA::PrintFrame(TJob& Job, TLUNNO& List, TGRAF& G) {
  // The file is read anew, so FileName must already be set, and the current frame goes back to 1.
  ReadFile(FileName);
  KKadr = 1;
  TFrameDone F;
  F.Frame = 1;
  G.INIGPrinter();
  // Paper gets a white ground whatever ColBack says.
  G.SetBkColor(0xFFFFFF);
  G.ClearG();
  printing_ = true;
  try {
    const auto& plots = GetKadr(1);
    const int32_t n = static_cast<int32_t>(plots.size());
    for (int32_t i = 0; i < n; ++i) {
      // A cancel leaves the loop, but the page is still closed by ENDG with the plots drawn so
      // far.
      if (!Job.Step(i, n, "CORA " + plots[static_cast<size_t>(i)]->Name())) break;
      F.Plots.push_back(DrawOne(*plots[static_cast<size_t>(i)], List, G));
      if (!F.Plots.back().Problem.empty()) F.StopTimer = true;
    }
  } catch (...) {
    // DrawOne looks at this flag, so it must not stay set for later drawing on the screen.
    printing_ = false;
    throw;
  }
  printing_ = false;
  G.ENDG();
  return F;
}

TFrameDone TCORA::DRAWI(platform::TCanvas& Canvas, TLUNNO& List, TGRAF& G) {
  if (LKadr.empty()) {
    WARN("CORA.DRAWI LKadr Not Assigned!");
    return TFrameDone{};
  }
  return DrawKadr(KKadr, Canvas, List, G);
}

// A file for the given step is preferred, such as Q.3; otherwise the quest's common name is
// returned without checking that it exists.
std::string CoraFileOf(const std::string& Quest, int32_t Step) {
  const std::string b = Models().FileOf("RACH", "PIC", Quest + "." + IntStr(Step));
  if (platform::IsRegularFile(b)) return b;
  return Models().FileOf("RACH", "PIC", Quest);
}
