/*
 * Plays a text script that draws graphs on a TGRAF. Play reads it line by line; commands store
 * settings in the player or act on the TGRAF at once, loading commands go through CurvLoad and
 * ReadColumns to fill Curv, and Draw applies view, window, curve and grid. Settings outlive a play
 * and are shared with included scripts, so the order of commands matters: a scale rule has to be
 * set before the bounds it converts, and the data file and X column before the command that loads.
 * A canvas must be attached before Play, for instance through DevDefine.
 */
#include "plotting/cvGPlayer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "foundation/cvCIL.h"
#include "foundation/cvFile.h"
#include "foundation/cvFunc.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "platform/Canvas.h"
#include "platform/FileErr.h"
#include "plotting/cvGRAD.h"

TGPlayer* GPlayer = nullptr;

TGPlayer& EnsureGPlayer() {
  if (!GPlayer) {
    GPlayer = new TGPlayer();
    GPlayer->SetGraf(&EnsureGRAF());
  }
  return *GPlayer;
}

// Nulling the pointer lets EnsureGPlayer build a new player later; references it returned before
// this call are dangling.
void FreeGPlayer() {
  delete GPlayer;
  GPlayer = nullptr;
}

namespace {

bool AllOf(const std::string& S, char C) {
  // A separator needs at least three characters, so "--" is an ordinary line that Play skips.
  if (S.size() < 3) return false;
  for (char c : S)
    if (c != C) return false;
  return true;
}

bool NextIsKey(const TCIL& R) { return R.IsNextChar('#'); }

// Something left on the line that is not a key item.
bool NextIsValue(const TCIL& R) {
  // Pos is a 1-based column, hence the j - 1 below. A blank tail or a '#' gives false, which is
  // how callers recognise an optional field as absent.
  const int32_t len = static_cast<int32_t>(R.Line.size());
  int32_t j = R.Pos < 1 ? 1 : R.Pos;
  while (j <= len && (R.Line[static_cast<size_t>(j - 1)] == ' ' ||
                      R.Line[static_cast<size_t>(j - 1)] == '\t'))
    ++j;
  return j <= len && R.Line[static_cast<size_t>(j - 1)] != '#';
}

// An integer word (as TCIL::GetInt) and the column it starts in.
int32_t IntAt(TCIL& R, int32_t& Col) {
  const std::string W = R.GetWord();
  Col = R.WordStart;
  const int32_t V = R.WordToInt(W);
  R.WordStart = 0;
  return V;
}

// Limits of what a script gives: marker sizes in mm, view edges (per cent, mm or pixels).
constexpr double kMaxMarkMm = 1000, kMaxViewEdge = 100000;

// V when |V| <= Limit; else the reader's error naming the field (and the file, line, position).
double InRange(TCIL& R, double V, double Limit, const std::string& Field) {
  // Written as a negated <= so that NaN, for which the comparison is false, is refused too.
  if (!(std::fabs(V) <= Limit))
    R.Err(Field + " = " + ShortSt(8, V) + " вне пределов "_cp + ShortSt(8, -Limit) + ".." +
          ShortSt(8, Limit) + "!");
  return V;
}

}  // namespace

void TGPlayer::SetGraf(TGRAF* G) {
  Graf = G;
  Curv.reset();
  RunMark = 0;
  Path.clear();
  DataFile.clear();
  JoinedFile.clear();
  GrafikText.clear();
  DevFile.clear();
  ViewKind = 'O';
  ViewX1 = 0, ViewX2 = 1, ViewY1 = 0, ViewY2 = 1;
  XScale = YScale = 'N';
  XMin = 0, XMax = 1, YMin = 0, YMax = 1;
  MarkCh = '.';
  Kind = 0;
  MarkSize = 1;
  // Zero means not given yet: CurvLoad refuses to read while ColX, ColY or NLines is 0.
  SkipLines = NLines = ColX = ColY = 0;
  StrHAdj = 'L';
  StrVAdj = 'U';
  StrMargin = 1;
  FuncX.clear();
  FuncY.clear();
  Pending_ = false;
  Depth_ = 0;
}

void TGPlayer::DevDefine(platform::TCanvas* Canvas) {
  if (DevFile.empty())
    ErrAbs("GPlayer DevDefine - файл, описатель графич.уст-ва не задан!"_cp);
  DevDefineFrom(Canvas, DevFile);
}

void TGPlayer::DevDefineFrom(platform::TCanvas* Canvas, const std::string& File) {
  if (!Graf) return;
  if (!platform::IsRegularFile(File)) {
    WARNAbs("Файла "_cp + File + " не существует!"_cp);
    return;
  }
  TCIL R;
  R.Load(File, "GRAD");
  auto Next = [&R]() {
    R.NextLine();
    if (R.Line.empty()) R.Err("В описании графического устройства меньше 5 строк!"_cp);
  };
  // The lines are taken in a fixed order: name, MmX, MmY, PixX, PixY. An empty Line after NextLine
  // counts as the end of the description.
  Next();
  const std::string Name = TrimCtl(R.Line);
  Next();
  const double MmX = R.GetReal();
  Next();
  const double MmY = R.GetReal();
  Next();
  const int32_t PixX = R.GetInt();
  Next();
  const int32_t PixY = R.GetInt();
  R.Unload();
  Graf->INIGDev(Name, MmX, MmY, PixX, PixY);
  Graf->Canvas = Graf->TargetCanvas = Canvas;
}

void TGPlayer::PlayFile(const std::string& File, const TStringList* Vars) {
  TCIL R;
  R.Load(File, "GRAPH");
  Play(R, Vars);
  R.Unload();
}

// Converts with the rule in force at the moment of the call, so a later change of XScale or FuncX
// does not touch bounds already stored.
double TGPlayer::RuleX(double v) const { return FuncByChar(XScale, FuncX, v); }
double TGPlayer::RuleY(double v) const { return FuncByChar(YScale, FuncY, v); }

void TGPlayer::CurveKeys(TCIL& R) {
  if (!NextIsKey(R) || !Graf) return;
  Graf->CurColor = TGRAF::IdxToColor(
      static_cast<uint32_t>(R.KeyInt("#COLOR", static_cast<int32_t>(Graf->CurColor))));
  MarkCh = R.KeyChar("#MARK", MarkCh);
  MarkSize = InRange(R, R.KeyReal("#RMARK", MarkSize), kMaxMarkMm, "#RMARK: размер маркера"_cp);
  Kind = R.KeyInt("#KLINE", Kind);
}

// Takes up to two optional bounds and stops at the first gap, so Hi can only follow Lo and a
// single number changes Lo alone. The axis rule is applied here, so the window holds converted
// values.
void TGPlayer::OptRange(TCIL& R, bool IsX, double& Lo, double& Hi) {
  for (double* V : {&Lo, &Hi}) {
    if (!NextIsValue(R)) return;
    const double v = R.GetReal();
    *V = IsX ? RuleX(v) : RuleY(v);
  }
}

void TGPlayer::DoGrid(TCIL& R) {
  // Declarators are evaluated left to right, so the reads follow the field order of the script.
  // Turned into arguments of one call, their order would no longer be guaranteed.
  double x1 = R.GetReal(), x2 = R.GetReal(), dx = R.GetReal();
  double y1 = R.GetReal(), y2 = R.GetReal(), dy = R.GetReal();
  const uint32_t Color = TGRAF::IdxToColor(static_cast<uint32_t>(R.GetInt()));
  const char Ch = R.GetChar();
  const double Size = InRange(R, R.GetReal(), kMaxMarkMm, "#GRID: размер маркера"_cp);
  // Per axis: a rule other than N keeps the step count of the given bounds; the step becomes the
  // rule's span over that count, cut to one significant digit.
  auto Axis = [&R](char Rule, const std::string& F, double& a, double& b, double& d,
                   const char* Name) {
    if (d == 0 || !std::isfinite(d))
      R.Err("#GRID: шаг сетки по "_cp + Name + " равен 0!"_cp);
    if (Rule != 'F' && Rule != 'E' && Rule != 'L') return;
    // Bounds 0..10 with step 2 give n = 5; if the rule maps the ends to 0 and 3.1, the span gives
    // 3.1 / 5 = 0.62 and the step becomes 0.6. A step of 30 rounds n to 0 and is refused before
    // the division.
    const double n = std::nearbyint(std::fabs(b - a) / d);
    if (n == 0 || !std::isfinite(n))
      R.Err("#GRID: число шагов сетки по "_cp + Name + " равно 0!"_cp);
    a = FuncByChar(Rule, F, a);
    b = FuncByChar(Rule, F, b);
    d = RoundToFirstDigit((b - a) / n);
    if (d == 0) R.Err("#GRID: шаг сетки по "_cp + Name + " равен 0!"_cp);
  };
  Axis(XScale, FuncX, x1, x2, dx, "X");
  Axis(YScale, FuncY, y1, y2, dy, "Y");
  if (Graf) Graf->EnsureGrider().SetGrid(Ch, Color, x1, x2, dx, y1, y2, dy, Size);
}

// Name is tried as given first, then under Path. The included script runs on this same player, so
// settings it changes stay changed afterwards, and a curve loaded before #INC but not yet drawn is
// no longer pending, because the nested Play clears Pending_.
void TGPlayer::DoInc(TCIL& R, const std::string& Name) {
  std::string File;
  if (platform::IsRegularFile(Name)) {
    File = Name;
  } else {
    const std::string J = PathJoin(Path, Name);
    if (platform::IsRegularFile(J)) File = J;
  }
  if (File.empty())
    R.Err("не найден файл <"_cp + Name + ">" + "\n\r" + "ни в заданной директории <"_cp + Path +
          ">," + "\n\r" + "ни в текущей  директории <"_cp + platform::CurrentDir() + ">");
  // Stops a script that includes itself, directly or in a ring, from recursing without end.
  if (Depth_ >= MaxIncDepth)
    R.Err("#INC: вложенность файлов больше "_cp + IntStr(MaxIncDepth) + ", файл <"_cp + File +
          ">");
  ++Depth_;
  try {
    PlayFile(File, R.Vars.get());
  } catch (...) {
    // The level is given back on an error too; the player lives on, and a level left behind would
    // reduce the nesting open to later plays.
    --Depth_;
    throw;
  }
  --Depth_;
  CountsLine_ = -1;  // the included script's lines are not this one's
}

// View and window come first because they set the mapping the curve is drawn with; the grid comes
// last, over the curve. Pending_ lets a loaded curve be drawn once: a second Draw with no new load
// repeats the grid alone.
void TGPlayer::Draw() {
  if (!Graf) return;
  Graf->VIEWOP(ViewKind, ViewX1, ViewX2, ViewY1, ViewY2);
  Graf->WINDOW(XMin, XMax, YMin, YMax);
  if (Pending_ && Curv) Graf->CURVStyled(&Curv->X, &Curv->Y, Kind, MarkCh, MarkSize);
  Graf->EnsureGrider().Draw();
  Pending_ = false;
}

void TGPlayer::Play(TCIL& R, const TStringList* Vars) {
  R.Include("", "", "#INC", "");
  R.SetVarMarkers("#$", "$");
  if (Vars) R.SetVars(Vars);
  if (!IsReady()) RunMark = 0xA5A50000u;
  ++RunMark;
  // The commands in the loop use Graf without testing it, so this check has to stay ahead of the
  // loop.
  if (!Graf || !Graf->Canvas) {
    R.Unload();
    ErrAbs("Err GPlayer PLAY-Graf.Canvas Значение Canvas не присвоено!"_cp);
  }
  Pending_ = false;
  CountsLine_ = -1;
  for (R.NextLine(); !R.Line.empty(); R.NextLine()) {
    const std::string W = R.GetWord();
    if (W.empty() || W[0] != '#') {
      // Lines that are not commands matter only as separators: three or more dashes draw, three or
      // more equal signs end the play, and other text is passed over.
      const std::string T = TrimCtl(R.Line);
      if (AllOf(T, '-')) Draw();
      else if (AllOf(T, '=')) break;
      continue;
    }
    // Upper-casing makes command names case-insensitive. A name that matches no branch below is
    // skipped without a message.
    const std::string Cmd = UpCaseStrCyr(W.substr(1));
    if (Cmd == "CLEAR") {
      Graf->ClearG();
    } else if (Cmd == "CLEARVIEW") {
      Graf->ClearView();
    } else if (Cmd == "BKCOLOR") {
      Graf->BackColor = TGRAF::IdxToColor(static_cast<uint32_t>(R.GetInt()));
    } else if (Cmd == "COLOR") {
      Graf->CurColor = TGRAF::IdxToColor(static_cast<uint32_t>(R.GetInt()));
    } else if (Cmd == "PATH") {
      Path = R.GetRest();
      if (!platform::IsDirectory(Path))
        R.Err("Каталог <"_cp + Path + "> не существует!"_cp);
    } else if (Cmd == "FILE") {
      DataFile = R.GetRest();
      JoinedFile = PathJoin(Path, DataFile);
      // The file under Path wins over one of the same name reachable as given; the bare name is
      // the fallback.
      if (platform::IsRegularFile(JoinedFile))
        DataFile = JoinedFile;
      else if (!platform::IsRegularFile(DataFile))
        R.Err("файл <"_cp + JoinedFile + "> не существует!"_cp);
    } else if (Cmd == "VIEW") {
      const char K = R.GetChar();
      if (K != '%' && K != 'M' && K != 'O' && K != 'P')
        R.Err("Тип видовой операции <"_cp + std::string(1, K) + "> Not In [PMO%]!");
      ViewKind = K;
      ViewX1 = InRange(R, R.GetReal(), kMaxViewEdge, "#VIEW: край X1"_cp);
      ViewX2 = InRange(R, R.GetReal(), kMaxViewEdge, "#VIEW: край X2"_cp);
      ViewY1 = InRange(R, R.GetReal(), kMaxViewEdge, "#VIEW: край Y1"_cp);
      ViewY2 = InRange(R, R.GetReal(), kMaxViewEdge, "#VIEW: край Y2"_cp);
    } else if (Cmd == "SCALE") {
      // Both letters are checked before either is stored, and stored before the bounds are read,
      // so bounds on this line are already converted by the new rules.
      const char sx = R.KeyChar("#XSCAL", XScale), sy = R.KeyChar("#YSCAL", YScale);
      auto Check = [&R](char C, const char* Axis) {
        if (C != 'N' && C != 'L' && C != 'E' && C != 'F')
          R.Err("Тип масштаба "_cp + Axis + " <" + std::string(1, C) + "> Not In [NLEF]!");
      };
      Check(sx, "X");
      Check(sy, "Y");
      XScale = sx;
      YScale = sy;
      // Each bound present passes through its axis's rule; an absent one stays.
      auto Bound = [&R](const char* Key, double& V, auto Rule) {
        const std::string K = Key;
        // An absent bound is left alone rather than passed through Rule again, since the stored
        // value is already converted.
        if (!R.KeyWord(K).empty()) V = Rule(R.KeyReal(K, V));
      };
      Bound("#XMIN", XMin, [this](double v) { return RuleX(v); });
      Bound("#XMAX", XMax, [this](double v) { return RuleX(v); });
      Bound("#YMIN", YMin, [this](double v) { return RuleY(v); });
      Bound("#YMAX", YMax, [this](double v) { return RuleY(v); });
    } else if (Cmd == "FUNCX") {
      FuncX = R.GetRest();
    } else if (Cmd == "FUNCY") {
      FuncY = R.GetRest();
    } else if (Cmd == "WIND") {
      const double x1 = R.GetReal(), x2 = R.GetReal(), y1 = R.GetReal(), y2 = R.GetReal();
      XMin = RuleX(x1);
      XMax = RuleX(x2);
      YMin = RuleY(y1);
      YMax = RuleY(y2);
    } else if (Cmd == "GRMARK") {
      Graf->CurColor = TGRAF::IdxToColor(static_cast<uint32_t>(R.GetInt()));
      Kind = R.GetInt();
      MarkCh = R.GetChar();
      MarkSize = InRange(R, R.GetReal(), kMaxMarkMm, "#GRMARK: размер маркера"_cp);
    } else if (Cmd == "OXX") {
      const double At = R.GetReal();
      const int32_t Dec = R.GetInt();
      const char Side = R.GetChar();
      // The X axis labels sit at a height, so At is a Y value and takes the Y rule; #OXY mirrors
      // this with RuleX.
      Graf->EnsureGrider().SetOXLabels(Dec, Side, RuleY(At));
    } else if (Cmd == "OXY") {
      const double At = R.GetReal();
      const int32_t Dec = R.GetInt();
      const char Side = R.GetChar();
      Graf->EnsureGrider().SetOYLabels(Dec, Side, RuleX(At));
    } else if (Cmd == "GRID") {
      DoGrid(R);
    } else if (Cmd == "GRA") {
      // Remembers where the counts stand, because the load that finds them wrong may come later,
      // at #OY. Without a line count here, NLines keeps its earlier value and the column stays 1.
      CountsLine_ = R.NextLineNum() - 2;
      CountsCol_ = 1;
      SkipLines = R.GetInt();
      if (NextIsValue(R)) NLines = IntAt(R, CountsCol_);
      CurveKeys(R);
      Pending_ = true;
      CurvLoad(&R);
    } else if (Cmd == "OX") {
      // Only stores the X column and scale; nothing is loaded until #OY or #GRA, so #OX belongs
      // before #OY.
      ColX = R.GetInt();
      if (NextIsValue(R)) {
        const char C = R.GetChar();
        // A zero character keeps the current scale. The scale is set before OptRange, which
        // converts the bounds with it.
        if (C != 0) XScale = C;
        OptRange(R, true, XMin, XMax);
      }
      CurveKeys(R);
    } else if (Cmd == "OY") {
      ColY = R.GetInt();
      if (NextIsValue(R)) {
        const char C = R.GetChar();
        if (C != 0) YScale = C;
        OptRange(R, false, YMin, YMax);
      }
      CurveKeys(R);
      Pending_ = true;
      CurvLoad(&R);
    } else if (Cmd == "STRPOS") {
      StrHAdj = R.GetChar();
      StrVAdj = R.GetChar();
      StrMargin = R.GetInt();
    } else if (Cmd == "STRW") {
      const double x = R.GetReal(), y = R.GetReal();
      Graf->TextAtW(R.GetRest(), StrHAdj, x, y, StrVAdj, StrMargin);
    } else if (Cmd == "GRAFIK") {
      // The text is followed by four lines in fixed order: counts, X column, Y column, and curve
      // style. The column lines may add a scale letter and bounds.
      GrafikText = R.GetRest();
      auto Next = [&R]() {
        R.NextLine();
        if (R.Line.empty()) R.Err("#GRAFIK: блок описания кривой не закончен!"_cp);
      };
      Next();
      // Taken after Next, because the counts stand on the line below the command.
      CountsLine_ = R.NextLineNum() - 2;
      SkipLines = R.GetInt();
      NLines = IntAt(R, CountsCol_);
      Next();
      ColX = R.GetInt();
      if (NextIsValue(R)) {
        const char C = R.GetChar();
        if (C != 0) XScale = C;
        OptRange(R, true, XMin, XMax);
      }
      Next();
      ColY = R.GetInt();
      if (NextIsValue(R)) {
        const char C = R.GetChar();
        if (C != 0) YScale = C;
        OptRange(R, false, YMin, YMax);
      }
      Next();
      Graf->CurColor = TGRAF::IdxToColor(static_cast<uint32_t>(R.GetInt()));
      Kind = R.GetInt();
      MarkCh = R.GetChar();
      MarkSize = InRange(R, R.GetReal(), kMaxMarkMm, "#GRAFIK: размер маркера"_cp);
      Pending_ = true;
      CurvLoad(&R);
    } else if (Cmd == "AUTO_Y") {
      // Curv holds values already converted by the axis rule, so their range goes into the window
      // without RuleY. It reflects the curve loaded at this moment; a later load does not update
      // it.
      if (Curv) AReRange(Curv->Y, YMin, YMax);
      else YMin = YMax = 0;
    } else if (Cmd == "AUTO_X") {
      if (Curv) AReRange(Curv->X, XMin, XMax);
      else XMin = XMax = 0;
    } else if (Cmd == "DRAW") {
      Draw();
    } else if (Cmd == "INC") {
      DoInc(R, R.GetRest());
    }
  }
}

// Reads the two data columns and converts them by the axis rules. Missing settings warn and return
// with the earlier Curv kept; once reading begins the old curve is gone, so a failed read leaves
// none.
void TGPlayer::CurvLoad(TCIL* Script) {
  if (DataFile.empty()) {
    WARNAbs("TGPlayer.CurvLoad ERR имя файла данных не задано!"_cp);
    return;
  }
  if (ColX <= 0) {
    WARNAbs("TGPlayer.CurvLoad ERR колонка X еще не задана!"_cp);
    return;
  }
  if (ColY <= 0) {
    WARNAbs("TGPlayer.CurvLoad ERR колонка Y еще не задана!"_cp);
    return;
  }
  if (NLines <= 0) {
    const std::string Text = "TGPlayer.CurvLoad ERR не задано число входных строк!"_cp;
    // a count given below zero stops the play at its line: the file, the line and the value
    // (the line of the command that loads when the counts came from another script)
    if (NLines < 0 && Script) {
      // CountsLine_ is -1 when this script has not given the counts itself, or after an #INC; then
      // the line of the loading command is named instead.
      const int32_t At = CountsLine_ >= 0 ? CountsLine_ : Script->CurLine;
      const int32_t AtCol = CountsLine_ >= 0 ? CountsCol_ : 1;
      std::string File;
      int32_t Line = 0, Col = 0;
      // The reader is moved back to the counts so that ErrText fills in the file and line of that
      // place for the message.
      Script->CurLine = At;
      Script->WordStart = AtCol;
      Script->ErrText("", File, Line, Col);
      Script->ErrAt(At, AtCol,
                    Text + " Файл <"_cp + File + ">, строка "_cp + IntStr(Line) +
                        ": число строк "_cp + IntStr(NLines) + " - должно быть больше 0."_cp);
    }
    WARNAbs(Text);
    return;
  }
  Curv.reset();
  // Filled apart from Curv and moved there only after both columns are read and converted, so a
  // half-read curve is not visible to Draw.
  auto C = std::make_unique<TCurv>();
  // the counts' own line is named when they reach past the data file
  std::function<void(const std::string&)> Refuse;
  // Without a script Refuse stays empty, and ReadColumns reports through the reader of the data
  // file.
  if (Script)
    Refuse = [Script, Line = CountsLine_ >= 0 ? CountsLine_ : Script->CurLine](
                 const std::string& T) { Script->ErrAt(Line, 1, T); };
  ReadColumns(DataFile, SkipLines, NLines, ColX, ColY, C->X, C->Y, Refuse);
  // These are the same rule letters the window bounds use, which keeps curve and window in the
  // same coordinates; other letters, such as 'N', leave the data as read. A later #SCALE does not
  // convert a loaded curve again.
  auto Rule = [](TARe& A, char R, const std::string& F) {
    if (R == 'E') AReEXP10(A);
    else if (R == 'F') AReFUNC(A, F);
    else if (R == 'L') AReLOG(A);
  };
  Rule(C->X, XScale, FuncX);
  Rule(C->Y, YScale, FuncY);
  Curv = std::move(C);
}

void ReadColumns(const std::string& File, int32_t Skip, int32_t N, int32_t ColX, int32_t ColY,
                 TARe& X, TARe& Y,
                 const std::function<void(const std::string&)>& Refuse) {
  TCIL R;
  R.Load(File, "ReadColumns");
  const int32_t Lines = R.Count();
  // Compares N with the lines left instead of adding Skip + N, which could overflow. With 10 lines
  // and Skip 8, two are left and N = 3 is refused; Skip 50 is cut to 10, leaving none.
  if (Skip < 0 || N < 0 || N > Lines - std::min(Skip, Lines)) {
    const std::string Text = "строки данных: пропуск "_cp + IntStr(Skip) + ", число строк "_cp +
                             IntStr(N) + " - вне файла <"_cp + File + "> из "_cp + IntStr(Lines) +
                             " строк!"_cp;
    if (Refuse) {
      // The data file is released first, since Refuse is expected to leave by raising the script's
      // error.
      R.Unload();
      Refuse(Text);
    }
    R.Err(Text);
  }
  R.SkipLines(Skip);
  // Data is 1-based: N values take N + 1 elements, and element 0 stays 0.
  X.assign(static_cast<size_t>(N) + 1, 0.0);
  Y.assign(static_cast<size_t>(N) + 1, 0.0);
  const int32_t Last = std::max(ColX, ColY);
  for (int32_t i = 1; i <= N; ++i) {
    R.NextLineRaw();
    // Words are read up to the farther column and the rest of the row is ignored. With columns 1
    // and 4, a row of three words fails at w = 4 and the message gives 3 words against column 4.
    for (int32_t w = 1; w <= Last; ++w) {
      const std::string Word = R.GetWord();
      if (Word.empty())
        R.Err("В строке данных меньше слов ("_cp + IntStr(w - 1) + "), чем номер колонки "_cp +
              IntStr(Last));
      // Only words in the wanted columns are converted, so text in the other columns does no harm.
      if (w == ColX) X[static_cast<size_t>(i)] = R.WordToReal(Word);
      else if (w == ColY) Y[static_cast<size_t>(i)] = R.WordToReal(Word);
    }
  }
  R.Unload();
}
