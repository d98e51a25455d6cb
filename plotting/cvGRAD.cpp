// The graphics device GRAF: binding, viewports, world windows, mapping, lines, points, text.
#include "plotting/cvGRAD.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "foundation/cvColor.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvWarnBox.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"

// Draws plots on a canvas through a two-step mapping: a viewport in pixels (VIPOMM, VIPOPO,
// VIPO10) and a world window (WINDOW). Either may be set first, because both end in VIEWDD, which
// works out the factors KX and KY once the two are known. An INIG call has to come before them,
// since it records the page size and resets both settings; ENDG closes the device. Drawing methods
// map world points to pixels, and the line methods carry a current position in TPX, TPY and their
// real twins TPXR, TPYR. Output goes to Canvas, which is either the target itself or, after
// ShadeOn, a bitmap copied to the target by ShadeFlush.
TGRAF* GRAF = nullptr;

TGRAF& EnsureGRAF() {
  if (!GRAF) GRAF = new TGRAF();
  return *GRAF;
}

namespace {

// The static lives inside the function, so it is built on the first call and can be used while
// other globals are still being set up.
TPlotServices& ServicesSlot() {
  static TPlotServices S;
  return S;
}

void Trace(const std::string& Text) {
  if (Sayer && ChanOn(2)) Sayer->ChanLog(2, Text);
}

std::string Hex(uint32_t V, int Digits) {
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "%0*X", Digits, V);
  return Buf;
}

// Six is the precision handed to ShortSt for numbers in traces and in the report.
std::string Num(double x) { return ValSt(6, x); }

// A zero character is spelled out as "#0", since a raw NUL inside the report text could cut the
// line short where it is shown.
std::string ChText(char C) {
  return C == 0 ? std::string("#0") : std::string(1, C);
}

// Changes only the letters a to z; other bytes, Cyrillic ones included, pass through unchanged.
// That is enough for comparing device names with "PRINTER".
std::string Upper(std::string S) {
  for (char& C : S)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 32);
  return S;
}

}  // namespace

TPlotServices& Plotting() { return ServicesSlot(); }

namespace {
// One pointer per thread: a replay scope opened on one thread leaves the warnings of the others
// alone.
thread_local TReplayWarns* t_replay = nullptr;
}  // namespace

// Shows a warning, or only logs it when the active replay already raised the same one in its last
// recorded run. Cause is the identity used for that test and falls back to Text; give it when Text
// holds changing numbers, or each new value would count as a new warning.
void PlotWarn(const std::string& Text, const std::string& Cause) {
  if (t_replay && t_replay->Repeat(Cause.empty() ? Text : Cause)) {
    if (ServicesSlot().Log) ServicesSlot().Log(Text);
    else WARNLogged(Text);
    return;
  }
  if (ServicesSlot().Warn) ServicesSlot().Warn(Text);
  else WARNAbs(Text);
}

// The key and the cause are joined by a line break, so the same cause under another key counts as
// a different warning.
bool TReplayWarns::Raised(const std::string& Cause) const {
  const std::string K = Key_ + '\n' + Cause;
  return std::find(Last_.begin(), Last_.end(), K) != Last_.end();
}

// In echo mode this only looks the cause up. Otherwise it also notes the cause once in Now_, which
// becomes the list for the next run. The answer comes from Last_, so a cause raised twice within
// its first run is reported as new both times.
bool TReplayWarns::Repeat(const std::string& Cause) {
  if (Echo_) return Raised(Cause);
  const bool Was = Raised(Cause);
  std::string K = Key_ + '\n' + Cause;
  if (std::find(Now_.begin(), Now_.end(), K) == Now_.end()) Now_.push_back(std::move(K));
  return Was;
}

// Starts a recording run: the warnings raised while it lives are collected from empty in Now_, and
// the destructor makes them the list that the next run is compared with. The previous replay
// pointer, echo flag and key are kept for restoring, so scopes must end in the reverse order of
// their start.
TReplayScope::TReplayScope(TReplayWarns& W)
    : W_(W), Was_(std::exchange(t_replay, &W)), WasEcho_(W.Echo_), WasKey_(W.Key_) {
  W_.Echo_ = false;
  W_.Now_.clear();
  W_.Key_.clear();
}

// Starts an echo under Key: warnings are compared with the last recorded run but not recorded.
// When a replay is already active on this thread the scope stays idle, so that a recording in
// progress keeps its own mode and key; the destructor then has nothing to undo.
TReplayScope::TReplayScope(TReplayWarns& W, const std::string& Key)
    : W_(W), Was_(t_replay), Echo_(true), Idle_(t_replay != nullptr) {
  if (Idle_) return;
  t_replay = &W;
  WasEcho_ = std::exchange(W_.Echo_, true);
  WasKey_ = std::exchange(W_.Key_, Key);
}

TReplayScope::~TReplayScope() {
  if (Idle_) return;
  t_replay = Was_;
  // Only a recording run replaces Last_. An echo leaves it as it was, so several echoes can follow
  // one recording.
  if (!Echo_) {
    W_.Last_.swap(W_.Now_);
    W_.Now_.clear();
  }
  W_.Echo_ = WasEcho_;
  W_.Key_ = std::move(WasKey_);
}

// Drops the installed services and then fixes the screen at 1920 by 1080, so that the page size
// computed by INIGCanvas no longer depends on the real display.
void ResetPlotServices() {
  ServicesSlot() = TPlotServices();
  ServicesSlot().ScreenSize = [] { return std::pair<int32_t, int32_t>(1920, 1080); };
}

// NaN and the infinities get fixed spellings before ShortSt is reached, so it receives finite
// numbers only.
std::string ValSt(int N, double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "+Inf" : "-Inf";
  return ShortSt(N, x);
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Values that are not finite or do not
// fit give INT32_MIN on both sides, so the sign of an overflow is lost. Callers must limit the
// value first or test for INT32_MIN, as DRAWW does.
int32_t RoundEven(double x) {
  if (!std::isfinite(x) || x >= 2147483647.0 || x <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(std::nearbyint(x));  // default mode: to nearest, ties to even
}

// Rounds up, so a positive size gives at least one pixel: 1 mm at 3.78 pixels per mm gives 4. The
// test is written so that NaN fails it and returns 0. With the size cut to 1000 mm and the density
// below 1e6 the product stays under 1e9 and fits the result.
int32_t MarkArmPix(double Mm, double PixPerMm) {
  if (!(Mm > 0 && PixPerMm > 0 && PixPerMm < 1e6)) return 0;
  return static_cast<int32_t>(std::ceil(std::min(Mm, 1000.0) * PixPerMm));
}

// The result is a pair rather than a position: X holds the minimum and Y the maximum. Element 0 is
// unused in these 1-based arrays, so a size below 2 means there is no data and gives a default
// point.
TPointRe AReMinMaxPoint(const TARe& A) {
  if (A.size() < 2) return {};
  TPointRe R{A[1], A[1]};
  for (size_t i = 2; i < A.size(); ++i) {
    R.X = std::min(R.X, A[i]);
    R.Y = std::max(R.Y, A[i]);
  }
  return R;
}

// ---------------------------------------------------------------- binding and life

void TGRAF::INIGDev(const std::string& Name, double aPageMmX, double aPageMmY,
                    int32_t aPagePixX, int32_t aPagePixY) {
  // Tested before any field changes: the page size in millimetres is a divisor below, and a
  // refused call leaves the earlier device settings in place.
  if (aPageMmX == 0 || aPageMmY == 0) {
    PlotWarn("GRAF.INIGDev<" + Name + "> не должен быть вызван когда IPagX/Y=0!"_cp);
    return;
  }
  DeviceName = Name;
  CurColor = Upper(Name) == "PRINTER" ? 0 : 0x800000;
  BackColor = 0xFFFFFF;
  Dash.SetWidth(0);
  Dash.SetSolid();
  // The viewport and the world window are both forgotten here, so each has to be set again after a
  // device is bound.
  TPX = TPY = 0;
  ViewOpCase = 'Z';
  IsWorldWin = 'N';
  IsViewOp = 'N';
  PageMmX = aPageMmX;
  PageMmY = aPageMmY;
  PagePixX = aPagePixX;
  PagePixY = aPagePixY;
  PixPerMmX = PagePixX / PageMmX;
  PixPerMmY = PagePixY / PageMmY;
  // Until VIEWDD computes real factors, KX and KY hold pixels per millimetre.
  KX = PixPerMmX;
  KY = PixPerMmY;
  TextDX = TextDY = 0;
  Debug_IO = 0;
  // This is the mark CheckStarted tests, so it is set last, when the page geometry is complete.
  OnRun = RunMark;
  ++IdRun;
}

void TGRAF::INIGCanvas(platform::TCanvas* aCanvas, double aSizeInInches) {
  if (!aCanvas) ErrAbs("Err Graf Ini-G-Canvas Значение Canvas не присвоено!"_cp);
  Canvas = TargetCanvas = aCanvas;
  // ShadeOn does nothing while Shade is set. Clearing the flag first makes it size the bitmap for
  // the new target and redirect Canvas to it again.
  if (Shade) {
    Shade = false;
    ShadeOn();
  }
  SizeInInches = aSizeInInches;
  std::pair<int32_t, int32_t> Screen{platform::ScreenWidth(), 1080};
  if (Plotting().ScreenSize) Screen = Plotting().ScreenSize();
  const double W = Screen.first, H = Screen.second;
  if (W == 0) {
    PlotWarn("GRAF.INIGCanvas Width=0!");
    return;
  }
  double D = aSizeInInches;
  // With no diagonal given, one in inches is assumed from the screen width. For 1920 by 1080 it is
  // 24, so P = 2202.9 / (25.4 * 24), about 3.61 pixels per mm, and a clip 1000 pixels wide becomes
  // a page of 277 mm.
  if (D == 0) D = W <= 1440 ? 19 : W <= 1600 ? 21 : W <= 1920 ? 24 : 27;
  const double P = std::sqrt(W * W + H * H) / (25.4 * D);
  const TRect C = TargetCanvas->ClipRect();
  const int32_t w = C.Right - C.Left, h = C.Bottom - C.Top;
  if (w == 0 || h == 0)
    ErrAbs("Err Graf Ini-G-Canvas ClipRect для Canvas не задан!\n\rВозможно, форма на которой "
           "лежит Canvas минимизирована!"_cp);
  INIGDev("Canvas", RoundEven(w / P), RoundEven(h / P), w, h);
  // Has to follow INIGDev, which sets its own starting colour.
  CurColor = 0x808080;
}

// Binds a printer canvas at 600 dots per inch, so 4960 pixels make about 210 mm. Right and Bottom
// of the clip serve as the page size, which takes the clip to start at 0, 0. PrnOpen stays false
// because the print job belongs to the caller, and ENDG then does not end it.
void TGRAF::INIGPrinter(platform::TCanvas* PrinterCanvas) {
  if (!PrinterCanvas) ErrAbs("Err Graf Ini-G-Canvas Значение Canvas не присвоено!"_cp);
  PrnOpen = false;
  Canvas = TargetCanvas = PrinterCanvas;
  const TRect C = Canvas->ClipRect();
  INIGDev("PRINTER", C.Right / (600 / 25.4), C.Bottom / (600 / 25.4), C.Right, C.Bottom);
  CurColor = 0;
}

void TGRAF::INIGPrinter() {
  TPlotServices& S = Plotting();
  platform::TCanvas* C = S.PrinterBegin ? S.PrinterBegin() : nullptr;
  if (!C) ErrAbs("Err Graf Ini-G-Printer Принтер не готов к печати!"_cp);
  INIGPrinter(C);
  // Set after the canvas overload, which clears it. It tells ENDG that the job was begun here and
  // must be ended there.
  PrnOpen = true;
}

void TGRAF::ENDG() {
  // The flush needs Shade still set, so it comes before the flag is cleared.
  if (Shade) ShadeFlush();
  Shade = false;
  if (PrnOpen && Upper(DeviceName) == "PRINTER") {
    // Cleared before PrinterEnd is called, so a page that fails to print is not ended a second
    // time by a later ENDG.
    PrnOpen = false;
    if (Plotting().PrinterEnd && !Plotting().PrinterEnd())
      ErrAbs("Err Graf ENDG Страница не напечатана!"_cp);
  }
  DeviceName.clear();
  OnRun = 0;
}

// True between a successful INIGDev and ENDG. An empty Name makes the test silent; otherwise a
// failure warns with the name of the calling method.
bool TGRAF::CheckStarted(const std::string& Name) {
  if (OnRun == RunMark) return true;
  if (!Name.empty()) PlotWarn("GRAF." + Name + " - graf not yet started!");
  return false;
}

// Redirects drawing into a 24-bit bitmap of the target's clip size; nothing reaches the target
// until ShadeFlush. The bitmap is reused from one call to the next. It takes over the current
// font, so text is measured and drawn as it would have been on the canvas in use before.
void TGRAF::ShadeOn() {
  if (Shade || !TargetCanvas) return;
  const TRect C = TargetCanvas->ClipRect();
  if (!ShadeBMP) ShadeBMP = std::make_unique<platform::TBitmap>(0, 0, 24);
  ShadeBMP->SetSize(C.Right - C.Left + 1, std::abs(C.Top - C.Bottom) + 1);
  ShadeBMP->Canvas().Font = (Canvas ? Canvas : TargetCanvas)->Font;
  Canvas = &ShadeBMP->Canvas();
  Shade = true;
}

void TGRAF::ShadeFlush() {
  if (!Shade || !TargetCanvas || !ShadeBMP) return;
  TargetCanvas->Draw(0, 0, *ShadeBMP);
}

// Collects the device state as readable lines and changes nothing, so it may be called before a
// device is bound.
std::unique_ptr<TStringList> TGRAF::Report() const {
  auto L = std::make_unique<TStringList>();
  L->Add("Graf Device=<" + DeviceName + "> Size in Inches=" + ShortSt(5, SizeInInches) +
         " Debug_IO=" + IntStr(Debug_IO));
  if (!OwnerName.empty())
    L->Add("OnRun=" + Hex(static_cast<uint32_t>(OnRun), 4) + " IdRun=" + IntStr(IdRun) +
           " Owner=<" + OwnerName + ">");
  else
    L->Add("Система TGraf - owner не назначен!OnRun="_cp + Hex(static_cast<uint32_t>(OnRun), 4) +
           " IdRun=" + IntStr(IdRun));
  L->Add((ShadeBMP ? "ShadeBMP Width=" + IntStr(ShadeBMP->Width()) +
                         " Height=" + IntStr(ShadeBMP->Height())
                   : std::string("ShadeBMP Not Assigned!")) +
         " Shade is " + (Shade ? "On" : "Off"));
  std::string Op;
  switch (ViewOpCase) {
    case 0: Op = "<#0>=NotActivated"; break;
    case 'M': Op = "<M>=mm"; break;
    case 'P': Op = "<P>=Pix"; break;
    case 'Z': Op = "<Z>=Noset"; break;
    default: Op = "<" + std::string(1, ViewOpCase) + ">=Unknown";
  }
  L->Add("ViewOpCase=" + Op + " Is(WorldWin)=<" + ChText(IsWorldWin) + "> Is(ViewOp)=<" +
         ChText(IsViewOp) + ">");
  L->Add("");
  L->Add("=======  Геометрия устройства  ======="_cp);
  L->Add("Page Size (XxY) = (" + Num(PageMmX) + "x" + Num(PageMmY) + ")mm ; (" +
         IntStr(PagePixX) + "x" + IntStr(PagePixY) + ")pixels ; Pix per mm: X=" +
         Num(PixPerMmX) + " Y=" + Num(PixPerMmY));
  L->Add("====  Геометрия видовой операции  ===="_cp);
  L->Add("-- ФИЗ.КООРД.ПОЛЯ ЗРЕНИЯ в точках --"_cp);
  L->Add("View X=(" + Num(XV1) + ".." + Num(XV2) + ") dX=" + Num(XVD) + " Y=(" + Num(YV1) +
         ".." + Num(YV2) + ") dY=" + Num(YVD));
  L->Add("-- МИРОВЫЕ КООРДИНАТЫ --"_cp);
  L->Add("Wind X0=" + Num(XW0) + " dX=" + Num(XWD) + " Y0=" + Num(YW0) + " dY=" + Num(YWD));
  L->Add("-- МНОЖИТЕЛИ ДЛЯ ВИДОВОЙ ОПЕРАЦИИ --"_cp);
  L->Add("ViewOp Factors =(" + Num(KX) + "x" + Num(KY) + ")");
  L->Add("-- ПОЛЕ ВИДОВОЙ ОПЕРАЦИИ В ТОЧКАХ --"_cp);
  L->Add("ViewOp Rect =(" + IntStr(ViewRect.Left) + ".." + IntStr(ViewRect.Right) + ")x(" +
         IntStr(ViewRect.Bottom) + ".." + IntStr(ViewRect.Top) + ")");
  L->Add("- ТЕКУШИЕ ФИЗИЧЕСКИЕ КООРДИНАТЫ В ЦЕЛЫХ И В REAL ПИКСЕЛЯХ -"_cp);
  L->Add("TP =(" + IntStr(TPX) + "," + IntStr(TPY) + ") exactly (" + Num(TPXR) + "," +
         Num(TPYR) + ")");
  L->Add("CurColor=" + ColorName(CurColor) + " MarkFillColor=" + ColorName(MarkFillColor) +
         " BackColor=" + ColorName(BackColor));
  L->Add("-- Обслуживание вывода строк --"_cp);
  L->Add("Axis labels AdjHor=<" + ChText(AdjHor) + "> AdjVer=<" + ChText(AdjVer) +
         "> dx=" + IntStr(TextDX) + " dy=" + IntStr(TextDY) + " Dir=" + IntStr(Dir) +
         " ICurStr=" + IntStr(ICurStr) + " IPixMargin=" + IntStr(IPixMargin) +
         " Color=" + ColorName(TextColor));
  L->Add("-- Параметры маркера --"_cp);
  const char* Fill = FillBy == 0 ? "NotFilled" : FillBy == 1 ? "AutoColor"
                     : FillBy == 2 ? "OwnColor" : "Unknown";
  L->Add("Marker Ch=<" + ChText(MarkCh) + "> FillBy=" + Fill + "(" + IntStr(FillBy) +
         ") Size=" + Num(MarkSize) + "mm PixBold=<" + ChText(PixBold) + ">");
  L->Add("-- установки ширины и параметров штриха --"_cp);
  L->Add("Dashed Line Case=<" + ChText(Dash.Case) + "> width of (Gap=" + IntStr(Dash.Gap) +
         " Bar=" + IntStr(Dash.Bar) + " Dot=" + IntStr(Dash.Dot) + " Sum=" + IntStr(Dash.Sum) +
         ") kDash(int)=" + IntStr(Dash.kDash) + " (real)=" + Num(Dash.Width) +
         ") LinkPhase=" + Num(LinkPhase));
  return L;
}

// ---------------------------------------------------------------- colours

uint32_t TGRAF::IdxToColor(uint32_t n) {
  static const uint32_t Table[16] = {0,        0x00007F, 0x007F00, 0x007F7F, 0x7F0000, 0x7F007F,
                                     0x7F7F00, 0x7F7F7F, 0xAFAFAF, 0x0000FF, 0x00FF00, 0x00FFFF,
                                     0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  // Only 1 to 15 are palette numbers; other values are taken as colours themselves. So 9 gives
  // 0x0000FF, while 16 stays the colour 0x000010.
  return n >= 1 && n <= 15 ? Table[n] : n;
}

void TGRAF::SetGColor(uint32_t Color) {
  Trace("SetGColor $" + Hex(Color, 8));
  CurColor = Color;
  // The font follows the drawing colour because TextInView prints in the font's own colour.
  if (Canvas) Canvas->Font.Color = Color;
}

void TGRAF::SetGCOLR(uint32_t n) {
  const uint32_t C = IdxToColor(n);
  std::string N = IntStr(static_cast<int32_t>(n));
  while (N.size() < 2) N = " " + N;
  Trace("SetGCOLR " + N + " => $" + Hex(C, 8));
  SetGColor(C);
}

void TGRAF::SetBkColor(uint32_t Color) {
  BackColor = Color;
  if (Canvas) Canvas->Brush.Color = Color;
}

// ---------------------------------------------------------------- viewports

void TGRAF::ViewRectFromEdges() {
  ViewRect.Left = RoundEven(std::min(XV1, XV2));
  ViewRect.Right = RoundEven(std::max(XV1, XV2));
  ViewRect.Top = RoundEven(std::min(YV1, YV2));
  ViewRect.Bottom = RoundEven(std::max(YV1, YV2));
}

namespace {
// Viewport edges in pixels beyond this are refused: the arithmetic stays far from int overflow.
constexpr double kMaxViewPix = 1e8;
// True when every edge (in pixels) is a number within the limit; else a warning naming the call.
bool ViewEdgesFit(const char* Op, std::initializer_list<double> Pix) {
  // Written as a negated comparison so that NaN is refused too. The first bad edge ends the check
  // with a single warning.
  for (double p : Pix)
    if (!(std::fabs(p) <= kMaxViewPix)) {
      PlotWarn(std::string("GRAF.") + Op +
               ": поле вывода вне допустимых пределов (край "_cp + FSt(0, 0, p) +
               " пикселей), поле вывода не изменено"_cp);
      return false;
    }
  return true;
}
}  // namespace

// Edges are millimetres from the top left of the page: on a page of 277 mm and 1000 pixels, x = 30
// falls on pixel 108. y1 may be larger than y2, and that is what makes world Y grow upwards, as in
// the default set by WToPixSafe. The fit test comes before any field is written, so a refused call
// keeps the old viewport.
void TGRAF::VIPOMM(double x1, double x2, double y1, double y2) {
  if (!CheckStarted("VIPOMM")) return;
  if (!ViewEdgesFit("VIPOMM", {x1 / PageMmX * PagePixX, x2 / PageMmX * PagePixX,
                               y1 / PageMmY * PagePixY, y2 / PageMmY * PagePixY}))
    return;
  Trace("PAGE=" + Num(PageMmX) + "*" + Num(PageMmY) + " == " + IntStr(PagePixX) + "*" +
        IntStr(PagePixY));
  if (x1 > x2)
    ErrAbs("GRAF.VIPOMM при задании поля вывода X2,Y2 должны быть больше X1,Y1!"_cp);
  ViewOpCase = 'M';
  XV1 = RoundEven(x1 / PageMmX * PagePixX);
  XV2 = RoundEven(x2 / PageMmX * PagePixX);
  YV1 = RoundEven(y1 / PageMmY * PagePixY);
  YV2 = RoundEven(y2 / PageMmY * PagePixY);
  XVD = XV2 - XV1;
  YVD = YV2 - YV1;
  ViewRectFromEdges();
  Trace("XV=(" + Num(XV2) + "-" + Num(XV1) + ")=(" + Num(XVD) + ")");
  Trace("YV=(" + Num(YV2) + "-" + Num(YV1) + ")=(" + Num(YVD) + ")");
  VIEWDD();
}

// Pixels are counted from 1, with Y from the bottom of the page. With 1080 rows, y1 = 1 gives YV1
// = 1079, the lowest row, and y2 = 1080 gives YV2 = 0. YVD is therefore zero or negative, and a
// rising world window gets a negative KY.
void TGRAF::VIPOPO(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
  if (!CheckStarted("VIPOPO")) return;
  Trace("PAGE=" + Num(PageMmX) + "*" + Num(PageMmY) + " == " + IntStr(PagePixX) + "*" +
        IntStr(PagePixY));
  if (x2 < x1)
    ErrAbs("GRAF.VIPOPO при задании поля вывода\r\nX2="_cp + IntStr(x2) +
           " должны быть больше"_cp + "\r\n" + "X1=" + IntStr(x1) + " !");
  if (y2 < y1)
    ErrAbs("GRAF.VIPOPO при задании поля вывода\r\nY2="_cp + IntStr(y2) +
           " должны быть больше"_cp + "\r\n" + "Y1=" + IntStr(y1) + " !");
  ViewOpCase = 'P';
  // Widened to double before subtracting, so extreme integers do not overflow.
  XV1 = static_cast<double>(x1) - 1;
  XV2 = static_cast<double>(x2) - 1;
  YV1 = static_cast<double>(PagePixY) - y1;
  YV2 = static_cast<double>(PagePixY) - y2;
  XVD = XV2 - XV1;
  YVD = YV2 - YV1;
  ViewRectFromEdges();
  Trace("XV=(" + Num(XV2) + "-" + Num(XV1) + ")=(" + Num(XVD) + ")");
  Trace("YV=(" + Num(YV2) + "-" + Num(YV1) + ")=(" + Num(YVD) + ")");
  VIEWDD();
}

void TGRAF::VIPOPOR(double x1, double x2, double y1, double y2) {
  // Checked before rounding, because RoundEven turns any edge that does not fit into INT32_MIN.
  if (!ViewEdgesFit("VIPOPO", {x1, x2, y1, y2})) return;
  VIPOPO(RoundEven(x1), RoundEven(x2), RoundEven(y1), RoundEven(y2));
}

// Edges are fractions of the page, 0 to 1, with Y from the bottom. Each is scaled by the page size
// less one and moved to the 1-based count of VIPOPO: with 1001 columns, 0.1 and 0.9 give 101 and
// 901, stored there as 100 and 900. Swapped edges are put in order first, so VIPOPO does not stop
// on them.
void TGRAF::VIPO10(double x1, double x2, double y1, double y2) {
  if (!CheckStarted("VIPO10")) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (!ViewEdgesFit("VIPO10", {(PagePixX - 1) * x1, (PagePixX - 1) * x2, (PagePixY - 1) * y1,
                               (PagePixY - 1) * y2}))
    return;
  const int32_t X1 = RoundEven((PagePixX - 1) * x1) + 1, X2 = RoundEven((PagePixX - 1) * x2) + 1;
  const int32_t Y1 = RoundEven((PagePixY - 1) * y1) + 1, Y2 = RoundEven((PagePixY - 1) * y2) + 1;
  Trace("VIPO10 %X(" + IntStr(RoundEven(100 * x1)) + ":" + IntStr(RoundEven(100 * x2)) +
        ") %Y(" + IntStr(RoundEven(100 * y1)) + ":" + IntStr(RoundEven(100 * y2)) +
        ") => pointX(" + IntStr(X1) + ":" + IntStr(X2) + ") pointY(" + IntStr(Y1) + ":" +
        IntStr(Y2) + ")");
  VIPOPO(X1, X2, Y1, Y2);
}

void TGRAF::VIPOPC(double x1, double x2, double y1, double y2) {
  VIPO10(x1 / 100, x2 / 100, y1 / 100, y2 / 100);
}

void TGRAF::VIEWOP(char Kind, double x1, double x2, double y1, double y2) {
  switch (Kind) {
    case '%':
    case 'O': VIPOPC(x1, x2, y1, y2); break;
    case 'M': VIPOMM(x1, x2, y1, y2); break;
    case 'P': VIPOPOR(x1, x2, y1, y2); break;
    default:
      PlotWarn("GRAF VIEWOP Err: Тип видовой операции = <"_cp + std::string(1, Kind) +
              "> допустимы типы <M/P/O/%>"_cp);
  }
}

// Sets the world range shown in the viewport. x1 > x2 or y1 > y2 is accepted and turns the axis
// round. A range of zero width is warned about and widened, since VIEWDD divides by it.
void TGRAF::WINDOW(double x1, double x2, double y1, double y2) {
  if (!CheckStarted("WINDOW")) return;
  IsWorldWin = 'Y';
  XW0 = x1;
  XWD = x2 - x1;
  YW0 = y1;
  YWD = y2 - y1;
  auto Head = [&] {
    return "Graf.WINDOW(" + FSt(0, 3, x1) + "," + FSt(0, 3, x2) + ":" + ShortSt(4, y1) + "," +
           ShortSt(4, y2) + ")" + "\r\n";
  };
  auto Widen = [](double v, double& W0, double& WD) {
    // A single value gets one per cent on either side: 100 becomes 99 to 101, a width of 2. Zero
    // has no such share and gets -0.01 to 0.01.
    const double Lo = v != 0 ? 0.99 * v : -0.01, Hi = v != 0 ? 1.01 * v : 0.01;
    W0 = Lo;
    WD = Hi - Lo;
  };
  if (XWD == 0) {
    // The second argument stays the same while the text carries the changing numbers, so a replay
    // recognises the warning again.
    PlotWarn(Head() + "X1 = XN !!!", "X1 = XN");
    Widen(x1, XW0, XWD);
  }
  if (YWD == 0) {
    PlotWarn(Head() + "Y1 = YN !!!", "Y1 = YN");
    Trace("WORLD X=(" + Num(XW0) + ":" + Num(x2) + ")" + " Y=(" + Num(YW0) + ":" + Num(y2) + ")");
    Widen(y1, YW0, YWD);
  }
  VIEWDD();
}

// Recomputes the pixels per world unit after either half of the mapping changes. IsViewOp becomes
// 'Y' only when a viewport and a window of non-zero size are both set. A viewport from 100 to 900
// with a window from 0 to 10 gives KX = 80.
void TGRAF::VIEWDD() {
  if (!CheckStarted("VIEWDD")) return;
  Trace("VIEWDD- Op=" + ChText(ViewOpCase) + " World=" + ChText(IsWorldWin) +
        " XWD=" + Num(XWD) + " YWD=" + Num(YWD));
  IsViewOp = 'N';
  if ((ViewOpCase == 'M' || ViewOpCase == 'P') && IsWorldWin == 'Y' && XWD != 0 && YWD != 0) {
    IsViewOp = 'Y';
    KX = XVD / XWD;
    KY = YVD / YWD;
    Trace(" Pix/Wrld X=" + Num(KX) + " Y=" + Num(KY));
  }
  Trace(" DD=" + ChText(IsViewOp));
}

// ---------------------------------------------------------------- mapping

namespace {
// A pixel position far off the surface is kept within this bound, so that the margins, offsets
// and text sizes added to it later stay within int.
constexpr int32_t kPixRoom = INT32_MAX / 4;
// Limits before rounding, because RoundEven alone would send a point far to the right to
// INT32_MIN, on the left. Infinities end at the bound on their own side. NaN passes through clamp
// unchanged, so it is caught first.
int32_t PixRoom(double p) {
  if (std::isnan(p)) return -kPixRoom;
  return RoundEven(std::clamp(p, -static_cast<double>(kPixRoom), static_cast<double>(kPixRoom)));
}
// A margin or an offset in pixels (a script's number) within the same bound.
int32_t RoomFor(int32_t d) { return std::clamp(d, -kPixRoom, kPixRoom); }
}  // namespace

// Maps a world point for marks and text, supplying what is missing first: a viewport in
// millimetres and a window of 0 to 255 on both axes. It can therefore change the device state,
// unlike WToPixR.
TPoint TGRAF::WToPixSafe(double x, double y) {
  if (IsViewOp != 'Y') {
    if (ViewOpCase != 'M' && ViewOpCase != 'P')
      VIPOMM(30, 108.8169696969697, 92.89142857142858, 0);
    if (IsWorldWin != 'Y') WINDOW(0, 255, 0, 255);
  }
  double ox = (x - XW0) * KX, oy = (y - YW0) * KY;
  const double LX = 5 * std::abs(XVD), LY = 5 * std::abs(YVD);
  // The distance from the first edge is held to five viewport sizes: with XV1 = 100 and a width of
  // 800, X stays within -3900 to 4100.
  if (std::abs(ox) > LX) ox = ox > 0 ? LX : -LX;
  if (std::abs(oy) > LY) oy = oy > 0 ? LY : -LY;
  return TPoint{PixRoom(XV1 + ox), PixRoom(YV1 + oy)};
}

// Being const, it cannot set up defaults; without a complete mapping it returns a default point
// whatever the arguments.
TPointRe TGRAF::WToPixR(double x, double y) const {
  if (IsViewOp != 'Y' || IsWorldWin != 'Y') return {};
  return TPointRe{WXToPixR(x), WYToPixR(y)};
}

void TGRAF::MOVEW(double x, double y) { SetTPR(WXToPixR(x), WYToPixR(y)); }

// Moves the current position to a pixel, held within five viewport sizes of either edge: for edges
// 100 and 900 that is -3900 to 4900. PointGrid uses it to put the position back.
void TGRAF::SetTPClamped(int32_t px, int32_t py) {
  auto Clamp = [](double p, double a, double b) {
    const double lo = std::min(a, b), hi = std::max(a, b), e = std::abs(b - a);
    if (p < lo - 5 * e) return static_cast<double>(RoundEven(lo - 5 * e));
    if (p > hi + 5 * e) return static_cast<double>(RoundEven(hi + 5 * e));
    return p;
  };
  TPXR = Clamp(px, XV1, XV2);
  TPYR = Clamp(py, YV1, YV2);
  TPX = static_cast<int32_t>(TPXR);
  TPY = static_cast<int32_t>(TPYR);
}

// Keeps the exact position beside the rounded one. When a coordinate does not fit an integer, TPX
// or TPY becomes INT32_MIN, and DRAWW then takes the real value.
void TGRAF::SetTPR(double px, double py) {
  TPXR = px;
  TPYR = py;
  TPX = RoundEven(px);
  TPY = RoundEven(py);
}

// ---------------------------------------------------------------- pixels and lines

namespace {
// A finite pixel coordinate rounded, ends far off the surface kept on their side.
int32_t PixIn(double p) { return PixRoom(p); }
}  // namespace

void TGRAF::PutPix(int32_t x, int32_t y) {
  if (!Canvas) return;
  platform::TBitmap* B = Canvas->Bitmap();
  if (!B) {
    Canvas->SetPixel(x, y, CurColor);
    return;
  }
  // The bytes are written straight into the bitmap row, so a pixel outside the clip has to be
  // dropped here; writing it would touch memory outside the row. Right and Bottom are already
  // outside.
  const TRect C = Canvas->ClipRect();
  if (x < C.Left || x >= C.Right || y < C.Top || y >= C.Bottom) return;
  uint8_t* P = B->ScanLine(y) + static_cast<size_t>(x) * B->BytesPerPixel();
  // Bits 16 to 23 of the colour go into the first byte and the lowest bits into the third.
  P[0] = static_cast<uint8_t>(CurColor >> 16);
  P[1] = static_cast<uint8_t>(CurColor >> 8);
  P[2] = static_cast<uint8_t>(CurColor);
}

// A canvas with no bitmap behind it gets whole shapes instead of single pixels.
bool TGRAF::Vectors() const { return Canvas && !Canvas->Bitmap(); }

// The edges are inclusive, and FillRect leaves out the right and bottom ones, hence the + 1: l = r
// = 5 fills one column. Canvas must not be null; the callers test Vectors() first.
void TGRAF::FillPix(int32_t l, int32_t t, int32_t r, int32_t b) {
  platform::TBrush Old = Canvas->Brush;
  Canvas->Brush.Color = CurColor;
  Canvas->Brush.Style = platform::TBrushStyle::Solid;
  Canvas->FillRect(TRect{l, t, r + 1, b + 1});
  Canvas->Brush = Old;
}

// Widens across the line's main direction, vertically for a flat line: PixBold '3' puts one extra
// pixel on each side, '5' puts two, and other values none.
void TGRAF::ThickPix(int32_t x, int32_t y, bool XMajor) {
  const int32_t W = PixBold == '3' ? 1 : PixBold == '5' ? 2 : 0;
  for (int32_t d = -W; d <= W; ++d) XMajor ? PutPix(x, y + d) : PutPix(x + d, y);
}

// Draws both ends inclusive by integer error steps along the longer axis; equal lengths count as
// Y-major. The lengths are 64-bit because the difference of two 32-bit coordinates may not fit in
// 32 bits.
void TGRAF::LinePix(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = std::abs(static_cast<int64_t>(x2) - x1);
  const int64_t dy = std::abs(static_cast<int64_t>(y2) - y1);
  const bool XMajor = dx > dy;
  // Major coordinate ascends from the end with the smaller one.
  if (XMajor ? x1 > x2 : y1 > y2) {
    // With the order of the ends fixed, a segment covers the same pixels whichever way it is
    // drawn.
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (Vectors()) {
    // A painter gets the thickened line as one band: the same pixels within one.
    const int32_t W = PixBold == '3' ? 1 : PixBold == '5' ? 2 : 0;
    const int32_t ox = XMajor ? 0 : W, oy = XMajor ? W : 0;
    platform::TBrush OldBrush = Canvas->Brush;
    const uint32_t OldPen = Canvas->Pen.Color;
    Canvas->Brush.Color = Canvas->Pen.Color = CurColor;
    Canvas->Brush.Style = platform::TBrushStyle::Solid;
    if (W == 0) Canvas->Polygon({{x1, y1}, {x2, y2}});
    else Canvas->Polygon({{x1 - ox, y1 - oy}, {x2 - ox, y2 - oy}, {x2 + ox, y2 + oy},
                          {x1 + ox, y1 + oy}});
    Canvas->Brush = OldBrush;
    Canvas->Pen.Color = OldPen;
    return;
  }
  const int64_t dmaj = XMajor ? dx : dy, dmin = XMajor ? dy : dx;
  const int32_t s = XMajor ? (y2 >= y1 ? 1 : -1) : (x2 >= x1 ? 1 : -1);
  // The sign of e decides whether the minor coordinate moves. From (0,0) to (4,2) e starts at 0
  // and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2). When both ends coincide the loop runs
  // once and sets one pixel.
  int64_t e = 2 * dmin - dmaj;
  int32_t a = XMajor ? x1 : y1, b = XMajor ? y1 : x1;
  for (int64_t i = 0; i <= dmaj; ++i) {
    XMajor ? ThickPix(a, b, true) : ThickPix(b, a, false);
    if (e < 0) {
      e += 2 * dmin;
    } else {
      b += s;
      e += 2 * (dmin - dmaj);
    }
    ++a;
  }
}

namespace {
// Liang-Barsky: parameters t0 <= t1 of the part of P0 + t (P1 - P0) inside the rectangle.
bool ClipParams(double x0, double y0, double x1, double y1, double L, double T, double R,
                double B, double& t0, double& t1) {
  t0 = 0;
  t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - L, R - x0, y0 - T, B - y0};
  for (int i = 0; i < 4; ++i) {
    // No movement along this axis: the segment is either outside this edge for its whole length or
    // not limited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
    } else {
      const double r = q[i] / p[i];
      // A negative p means the segment enters across this edge and raises t0; a positive one means
      // it leaves and lowers t1. From (-10,5) to (10,5) the left edge at 0 gives r = -10 / -20 =
      // 0.5, so the visible part starts at x = 0.
      if (p[i] < 0) t0 = std::max(t0, r);
      else t1 = std::min(t1, r);
    }
  }
  return t0 <= t1;
}
}  // namespace

// Draws from the current position to the world point and moves there. The line is cut to the page,
// not to the viewport, so it may run past the viewport's frame.
void TGRAF::DRAWW(double x, double y) {
  const double ex = WXToPixR(x), ey = WYToPixR(y);
  // The position is stored even when it is not finite. The next finite point then only moves the
  // position, and drawing resumes with the point after it.
  if (!std::isfinite(ex) || !std::isfinite(ey) || !std::isfinite(TPXR) ||
      !std::isfinite(TPYR)) {
    SetTPR(ex, ey);  // a curve breaks at a point that is not finite
    return;
  }
  // Ends past the integer range keep their side of the page (rounded as reals).
  const double sx = TPX != INT32_MIN ? TPX : std::nearbyint(TPXR);
  const double sy = TPY != INT32_MIN ? TPY : std::nearbyint(TPYR);
  const double rx = std::nearbyint(ex), ry = std::nearbyint(ey);
  double t0, t1;
  if (!ClipParams(sx, sy, rx, ry, 0, 0, PagePixX, PagePixY, t0, t1)) {
    // Whole numbers are printed only below 2e9, where the cast to int fits.
    auto End = [](double p) { return std::abs(p) < 2e9 ? IntStr(static_cast<int32_t>(p)) : Num(p); };
    WARN("Отрезок ["_cp + End(sx) + "," + End(sy) + "] - [" + End(rx) + "," + End(ry) +
         "] не попал в окно вывода!"_cp);
  } else {
    LinePix(RoundEven(sx + t0 * (rx - sx)), RoundEven(sy + t0 * (ry - sy)),
            RoundEven(sx + t1 * (rx - sx)), RoundEven(sy + t1 * (ry - sy)));
  }
  // The uncut end is stored, even after a miss, so the next segment keeps its true slope instead
  // of starting from the page edge.
  SetTPR(ex, ey);
}

// The point becomes a square of 1, 3 or 5 pixels a side according to PixBold. It also moves the
// current position, which PointGrid has to undo.
void TGRAF::PointW(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const TPoint P = WToPixSafe(x, y);
  const int32_t W = PixBold == '3' ? 1 : PixBold == '5' ? 2 : 0;
  if (Vectors()) FillPix(P.X - W, P.Y - W, P.X + W, P.Y + W);
  else for (int32_t dy = -W; dy <= W; ++dy)
    for (int32_t dx = -W; dx <= W; ++dx) PutPix(P.X + dx, P.Y + dy);
  TPX = P.X;
  TPY = P.Y;
}

void TGRAF::HLineW(double x1, double x2, double y) {
  if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y)) return;
  const int32_t Row = PixIn(WYToPixR(y));
  int32_t a = PixIn(WXToPixR(x1)), b = PixIn(WXToPixR(x2));
  if (a > b) std::swap(a, b);
  if (Canvas) {  // only the columns on the surface matter
    // A far end may lie half a billion columns away; cutting to the surface keeps the loop short.
    // One column beyond each side is left in, and PutPix drops it on a bitmap.
    a = std::max(a, -1);
    b = std::min(b, Canvas->Bounds().Width());
  }
  const int32_t W = PixBold == '3' ? 1 : PixBold == '5' ? 2 : 0;
  if (Vectors()) FillPix(a, Row - W, b, Row + W);
  else for (int32_t c = a; c <= b; ++c) ThickPix(c, Row, true);
  // The position becomes the uncut end at x2, so a following DRAWW continues from there.
  SetTPR(WXToPixR(x2), WYToPixR(y));
}

void TGRAF::VLineW(double y1, double y2, double x) {
  if (!std::isfinite(y1) || !std::isfinite(y2) || !std::isfinite(x)) return;
  const int32_t Col = PixIn(WXToPixR(x));
  int32_t a = PixIn(WYToPixR(y1)), b = PixIn(WYToPixR(y2));
  if (a > b) std::swap(a, b);
  if (Canvas) {
    // The rows are cut to the surface for the same reason as the columns in HLineW.
    a = std::max(a, -1);
    b = std::min(b, Canvas->Bounds().Height());
  }
  const int32_t W = PixBold == '3' ? 1 : PixBold == '5' ? 2 : 0;
  if (Vectors()) FillPix(Col - W, a, Col + W, b);
  else for (int32_t r = a; r <= b; ++r) ThickPix(Col, r, false);
  SetTPR(WXToPixR(x), WYToPixR(y2));
}

// The order of the sides leaves the current position at (x2, y2).
void TGRAF::RectW(double x1, double x2, double y1, double y2) {
  HLineW(x1, x2, y1);
  HLineW(x1, x2, y2);
  VLineW(y1, y2, x1);
  VLineW(y1, y2, x2);
}

// Guards loops that step from a to b by d. A zero, negative or non-finite step would never finish
// or never start properly, and too small a one would take very long; these are refused with a
// warning. For 0 to 10 by 0.5 the count tested is 20.
bool TGRAF::MarksFit(const char* Op, double a, double b, double d) {
  const double n = std::abs(b - a) / d;
  if (std::isfinite(a) && std::isfinite(b) && std::isfinite(d) && d > 0 && n < MaxMarks)
    return true;
  PlotWarn(std::string("GRAF.") + Op + ": шаг "_cp + ValSt(6, d) + " для диапазона "_cp +
          ValSt(6, a) + ".." + ValSt(6, b) + " недопустим, ничего не рисуем"_cp);
  return false;
}

// Marks each crossing: X from 0 to 10 by 5 and Y from 0 to 4 by 2 give nine points. The loops test
// at the end, so at least one point is drawn even when an end lies below its start. The current
// position is saved and put back, because PointW moves it.
void TGRAF::PointGrid(double x1, double x2, double dx, double y1, double y2, double dy) {
  if (!MarksFit("PointGrid", x1, x2, dx) || !MarksFit("PointGrid", y1, y2, dy)) return;
  const int32_t sx = TPX, sy = TPY;
  double x = x1;
  do {
    double y = y1;
    do {
      PointW(x, y);
      y += dy;
    } while (y <= y2);
    x += dx;
  } while (x <= x2);
  SetTPClamped(sx, sy);
}

// Both edges of ViewRect are part of the frame, so it covers the outermost pixels of the viewport.
void TGRAF::FrameView() {
  const TRect& R = ViewRect;
  if (Vectors()) {
    FillPix(R.Left, R.Top, R.Right, R.Top);
    FillPix(R.Left, R.Bottom, R.Right, R.Bottom);
    FillPix(R.Left, R.Top, R.Left, R.Bottom);
    FillPix(R.Right, R.Top, R.Right, R.Bottom);
    return;
  }
  for (int32_t x = R.Left; x <= R.Right; ++x) {
    PutPix(x, R.Top);
    PutPix(x, R.Bottom);
  }
  for (int32_t y = R.Top; y <= R.Bottom; ++y) {
    PutPix(R.Left, y);
    PutPix(R.Right, y);
  }
}

// The brush is left solid and in the background colour afterwards; it is not restored.
void TGRAF::ClearG() {
  if (!Canvas) return;
  Canvas->Brush.Color = BackColor;
  Canvas->Brush.Style = platform::TBrushStyle::Solid;
  Canvas->FillRect(Canvas->ClipRect());
}

void TGRAF::ClearView() {
  if (!Canvas) return;
  Canvas->Brush.Color = BackColor;
  Canvas->Brush.Style = platform::TBrushStyle::Solid;
  // The rectangle is taken afresh from the edges, so the fill follows the current XV and YV
  // values.
  ViewRectFromEdges();
  Canvas->FillRect(ViewRect);
}

// ---------------------------------------------------------------- text

void ClearTextOut(platform::TCanvas& Canvas, int32_t X, int32_t Y, const std::string& S,
                  uint32_t Color) {
  const uint32_t Old = Canvas.Font.Color;
  const auto OldBrush = Canvas.Brush.Style;
  Canvas.Font.Color = Color;
  // A clear brush leaves what is already drawn visible between the letters; with a solid one the
  // text would sit on a filled box. The brush style and font colour are put back afterwards.
  Canvas.Brush.Style = platform::TBrushStyle::Clear;
  Canvas.TextOut(X, Y, S);
  Canvas.Brush.Style = OldBrush;
  Canvas.Font.Color = Old;
}

void TGRAF::TextW(const std::string& S, double x, double y) {
  if (!Canvas || !std::isfinite(x) || !std::isfinite(y)) return;
  const TPoint P = WToPixSafe(x, y);
  ClearTextOut(*Canvas, P.X + TextDX, P.Y + TextDY, S, CurColor);
}

// Places text beside a world point. HAdj 'R' ends it Margin pixels before the point, 'M' centres
// it without a margin, and other values start it after the point: at pixel 200 with a width of 50
// and a margin of 3 the left edge is 147, 175 or 203. VAdj 'D' puts the text above the point, 'M'
// centres it, and other values put it below.
void TGRAF::TextAtW(const std::string& S, char HAdj, double x, double y, char VAdj,
                    int32_t Margin) {
  if (!Canvas || !std::isfinite(x) || !std::isfinite(y)) return;
  const TPoint P = WToPixSafe(x, y);
  // The point, the text size and the margin are each held to a quarter of the int range, so the
  // sums of three below cannot overflow.
  const int32_t w = RoomFor(Canvas->TextWidth(S)), h = RoomFor(Canvas->TextHeight(S));
  Margin = RoomFor(Margin);
  const int32_t L = HAdj == 'M' ? P.X - w / 2 : HAdj == 'R' ? P.X - w - Margin : P.X + Margin;
  const int32_t T = VAdj == 'D' ? P.Y - h - Margin : VAdj == 'M' ? P.Y - h / 2 : P.Y + Margin;
  ClearTextOut(*Canvas, L, T, S, CurColor);
}

// Places text against the viewport's own edges, so 'D' here means its bottom. For edges 100 and
// 900, a width of 50 and an offset of 10, 'R' starts at 840, 'M' at 475 and other values at 110.
// The text takes the font's current colour, which SetGColor keeps in step with CurColor.
void TGRAF::TextInView(const std::string& S, char HAdj, char VAdj, int32_t Offset) {
  if (!Canvas) return;
  const int32_t w = RoomFor(Canvas->TextWidth(S)), h = RoomFor(Canvas->TextHeight(S));
  Offset = RoomFor(Offset);
  const TRect& R = ViewRect;
  const int32_t L = HAdj == 'M'   ? R.Left + (R.Right - R.Left - w) / 2
                    : HAdj == 'R' ? R.Right - w - Offset
                                  : R.Left + Offset;
  const int32_t T = VAdj == 'D'   ? R.Bottom - h - Offset
                    : VAdj == 'M' ? R.Top + (R.Bottom - R.Top - h) / 2
                                  : R.Top + Offset;
  const auto OldBrush = Canvas->Brush.Style;
  Canvas->Brush.Style = platform::TBrushStyle::Clear;
  Canvas->TextOut(L, T, S);
  Canvas->Brush.Style = OldBrush;
}

// ---------------------------------------------------------------- queries

int32_t TGRAF::TheNearest(const TARe* AX, const TARe* AY, double px, double py) const {
  if (!AX) ErrAbs("GRAF TheNearest массив AX Not Assigned!"_cp);
  if (!AY || AX->size() != AY->size())
    ErrAbs("GRAF TheNearest массивы AX AY имеют разную размерность = "_cp +
           IntStr(static_cast<int32_t>(AX->size()) - 1) + " и "_cp +
           IntStr(AY ? static_cast<int32_t>(AY->size()) - 1 : -1));
  const int32_t n = static_cast<int32_t>(AX->size()) - 1;
  int32_t Best = 1;
  double BestD = INFINITY;
  for (int32_t i = 1; i <= n; ++i) {
    const TPointRe P = WToPixR((*AX)[i], (*AY)[i]);
    const double d = std::hypot(P.X - px, P.Y - py);
    if (d < BestD) {
      BestD = d;
      Best = i;
    }
  }
  return Best;
}

// Finds the nearest point and estimates the distance to the curve from the segment between that
// point and its neighbour closer to the cursor. An empty curve gives zero distances with Index 1,
// and a single point gives its own distance for both.
void TGRAF::NearestOnCurve(const TARe* AX, const TARe* AY, double px, double py,
                           int32_t& Index, double& DistPoint, double& DistCurve) const {
  Index = TheNearest(AX, AY, px, py);
  const int32_t n = static_cast<int32_t>(AX->size()) - 1;
  DistPoint = DistCurve = 0;
  if (n < 1) return;
  const TPointRe P = WToPixR((*AX)[Index], (*AY)[Index]);
  DistPoint = std::hypot(P.X - px, P.Y - py);
  if (n < 2) {
    DistCurve = DistPoint;
    return;
  }
  auto Pix = [&](int32_t i) { return WToPixR((*AX)[i], (*AY)[i]); };
  TPointRe Q;
  if (Index == 1) Q = Pix(2);
  else if (Index == n) Q = Pix(n - 1);
  else {
    const TPointRe A = Pix(Index - 1), B = Pix(Index + 1);
    Q = std::hypot(B.X - px, B.Y - py) < std::hypot(A.X - px, A.Y - py) ? B : A;
  }
  const double d0 = DistPoint, d1 = std::hypot(Q.X - px, Q.Y - py);
  const double L = std::hypot(Q.X - P.X, Q.Y - P.Y);
  // Splits the segment in the ratio of the two distances to estimate the foot of the
  // perpendicular, then applies Pythagoras. For ends (0,0) and (10,0) and a cursor at (5,3), d0 =
  // d1 = 5.83, t = 5 and r = 34 - 25 = 9, giving 3. The result is exact when the distances are
  // equal and an approximation otherwise, so r can fall below zero and is then taken as 0.
  const double t = d0 + d1 > 0 ? d0 / (d0 + d1) * L : 0;
  const double r = d0 * d0 - t * t;
  DistCurve = r <= 0 ? 0 : std::sqrt(r);
}
