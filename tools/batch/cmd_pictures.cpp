// Picture commands of the harness: frame sequences of profile plots from a description file
// (cora) or from "#SG" lines (sg), the Zeeman pattern test (zee-test), model-vector curves from
// a "#MG" description (gvemo) and the Milne-Eddington test profile (rach-test). Each draws on a
// bitmap in memory, writes it as a GIF and prints what it drew: viewports in percent and pixels,
// ranges and points per curve, and the reports.
#include <cstdio>
#include <iostream>
#include <map>
#include <set>

#include "app/cvApp.h"
#include "app/cvDirs.h"
#include "app/services/cvServices.h"
#include "foundation/cvFile.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "linedata/cvDM.h"
#include "linedata/cvLDServices.h"
#include "linedata/cvMend.h"
#include "models/cvModServices.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "platform/Canvas.h"
#include "platform/FileErr.h"
#include "plotting/cvGRAD.h"
#include "plotting/gif/cvGIF.h"
#include "synthesis/cvSynServices.h"
#include "synthesis/drivers/cvProjRuns.h"
#include "synthesis/pictures/cvCora.h"
#include "synthesis/pictures/cvGVemo.h"
#include "synthesis/pictures/cvRachTest.h"
#include "synthesis/pictures/cvZeeTest.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"
#include "tools/batch/Batch.h"

namespace {

// A null list prints nothing, so callers can pass the `.get()` of a report without testing it
// first.
void Print(const TStringList* L) {
  if (!L) return;
  for (int i = 0; i < L->Count(); ++i) std::cout << batch::U8((*L)[i]) << "\n";
}

// Filled by Options and read by each picture command. Frame 0 means that --frame was not given,
// since the option accepts only 1 and up. File is the single argument without a leading "--"; a
// second one makes the options Bad. Out is kept as typed, while the other texts go through
// batch::Cp.
struct TPicOpts {
  std::string Project, Db, Out, Ctrl, File;
  int32_t Frame = 0, W = 800, H = 600;
  // The leading "--" is dropped, so "--rows 4" is held as "rows=4". TextOpt and NumOpt return the
  // first match, so when such an option is repeated its first value counts.
  std::vector<std::string> Num;  // named numeric options as "name=value"
  bool Warn = false, Bad = false;
};

// A numeric option of a command: its range, whole numbers only when Whole.
struct TNumRange {
  double Lo, Hi;
  // Chooses the parser as well as the rule: IntArg when set, RealArg otherwise. A range written
  // with two numbers only, such as --dlam, therefore accepts fractions.
  bool Whole = false;
};


// Common options; Extra names options taking a number (in its range) that the command reads from
// Num.
TPicOpts Options(const std::vector<std::string>& Args,
                 const std::map<std::string, TNumRange>& Extra = {}) {
  TPicOpts o;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    // An option that needs a value but stands last fails every branch that tests this, is refused
    // as a file name because of its "--", and ends as Bad.
    const bool more = i + 1 < Args.size();
    if (a == "--project" && more) o.Project = batch::Cp(Args[++i]);
    else if (a == "--db" && more) o.Db = batch::Cp(Args[++i]);
    else if (a == "--out" && more) o.Out = Args[++i];
    else if (a == "--ctrl" && more) o.Ctrl = batch::Cp(Args[++i]);
    else if (a == "--frame" && more) o.Bad |= !batch::IntArg(Args[++i], "--frame", 1, 100000, o.Frame);
    else if (a == "--size" && more) o.Bad |= !batch::SizeArg(Args[++i], 16, 8192, o.W, o.H);
    else if (a == "--warn") o.Warn = true;
    else if (Extra.count(a) && more) {
      const TNumRange& r = Extra.at(a);
      // These only receive the result of the check. The text itself is stored, so a command may
      // read it back as text or as a number.
      double v = 0;
      int32_t n = 0;
      const bool ok = r.Whole ? batch::IntArg(Args[i + 1], a.c_str(), static_cast<int64_t>(r.Lo),
                                              static_cast<int64_t>(r.Hi), n)
                              : batch::RealArg(Args[i + 1], a.c_str(), r.Lo, r.Hi, v);
      o.Bad |= !ok;
      // The index moves onto the value only here, because the check above still reads it as i + 1.
      o.Num.push_back(a.substr(2) + "=" + Args[++i]);
    } else if (o.File.empty() && a.rfind("--", 0) != 0) o.File = batch::Cp(a);
    else o.Bad = true;
    // Parsing ends at the first bad argument. The commands test Bad before calling Setup, so a
    // mistyped option opens no project and no database.
    if (o.Bad) break;
  }
  return o;
}

// The program's root, the project (the demo when none is given), the services, the element
// table and the line database.
bool Setup(const TPicOpts& O, bool Db) {
  if (O.Warn) Sayer->WarnOn();
  if (!batch::UseProject(O.Project)) return false;
  InstallSynthesisServices();
  // There is no editor to open at the faulty place, so a reading error is told as
  // file:line:position on standard error. The model and synthesis services each have their own
  // hook, and both get this handler.
  auto where = [](const std::string&, const std::string& File, int32_t Line, int32_t Pos) {
    std::cerr << "corvesta-batch: " << batch::U8(File) << ":" << Line << ":" << Pos << "\n";
  };
  Models().OpenAt.Install(where);
  Synthesis().OpenAt.Install(where);
  Models().MemoTestAdd.Install([](const std::string& Text) { Sayer->ChanLog(-1, Text); });
  CopyOptionTemplates();
  // gvemo stops here: it draws model vectors and needs neither the element table nor the line
  // database. For the other commands a failed database connection makes Setup false, and they exit
  // with 1.
  if (!Db) return true;
  CreateMEND();
  MEND->LoadAll();
  CreateDM();
  return batch::ConnectLineDb(*DM, O.Db);
}

// Without --out nothing is written and that is no error; the command still prints what it drew.
// The bitmaps are borrowed and must live until the call returns.
void SaveGif(const std::string& Out, const std::vector<platform::TBitmap*>& Frames, int32_t Delay) {
  if (Out.empty() || Frames.empty()) return;
  TCvGIF G;
  for (platform::TBitmap* B : Frames) {
    const int32_t i = G.AddFrame(TDib::FromBitmap(*B));
    // The delay is stored in 16 bits, so it is clamped before the cast: 70000 becomes 65535
    // instead of wrapping to 4464, and a negative interval becomes 0. A single frame gets no
    // delay.
    if (Frames.size() > 1) G.SetFrameDelay(G.FrameAt(i), uint16_t(std::clamp(Delay, 0, 65535)));
  }
  if (Frames.size() > 1) {
    G.SetLooping(true);
    G.SetRepeatCount(1000);
  }
  G.SaveToFile(Out);
  std::cout << "gif " << Out << " frames " << Frames.size() << "\n";
}

// The quests whose profiles the sequence draws, run as the Project tab's RUN does.
void RunQuests(TJob& J, const TCORA& C, TLUNNO& List) {
  // A set, so a quest used by several plots or frames runs once. The runs go in sorted order of
  // the names, not in the order of the frames.
  std::set<std::string> quests;
  for (const auto& f : C.LKadr)
    for (const auto& p : f) {
      quests.insert(p->QUEST);
      // The second quest of a plot is taken for every kind except 'O'.
      if (p->Kind != 'O') quests.insert(p->QUEST2);
    }
  for (const std::string& q : quests) {
    // A quest without a control file is reported and skipped. The sequence is still drawn, with
    // the profiles of the quests that did run.
    if (!platform::IsRegularFile(FindNoCase(App->sProjDir, "ONE/" + q + ".DAT"))) {
      std::cout << "quest " << batch::U8(q) << " has no control file: not run\n";
      continue;
    }
    // Application-wide state, set before the run and left at the last quest tried.
    App->sQuest = q;
    TQuestText text;
    TLUNNO made;
    if (!LoadAndRunOne(J, q, made, text)) {
      // Cancelling ends the whole loop, while a plain failure costs only this quest and the next
      // one is tried.
      if (J.Cancelled()) return;
      std::cout << "quest " << batch::U8(q) << " not run\n";
      continue;
    }
    // The list is new for each quest, so the count is that quest's own; List gathers the profiles
    // of all of them.
    std::cout << "quest " << batch::U8(q) << " profiles " << made.Count() << "\n";
    List.TakeAll(made);
  }
}

// The frames of a read sequence: one frame (or --frame K) drawn; several played as the timer
// does and written as the CORA tab's GIF (1..N, then N..1).
int DrawSequence(TCORA& C, const TPicOpts& O) {
  // Both contexts and their scopes last to the end of the function, because the frames are drawn
  // after the job has finished.
  TOwnVariContext vctx;
  TVariScope vscope(vctx);
  TOwnCalcContext ctx;
  TCalcScope scope(ctx);
  TLUNNO list;
  TJob job("CORA " + C.FileName);
  int rc = batch::RunAsJob(job, [&](TJob& J) {
    LoadVectorLists(ctx);
    RunQuests(J, C, list);
  });
  if (rc != 0) return rc;
  std::cout << "sequence " << batch::U8(C.FileName) << " frames " << C.NKadr << " interval "
            << C.Interval << " kind " << C.ScaleKind << " plots";
  for (size_t k = 0; k < C.LKadr.size(); ++k) std::cout << " " << C.LKadr[k].size();
  std::cout << "\nlabel " << C.FrameLabel() << "\n";
  TGRAF G;
  // One bitmap serves every frame and is drawn over each time, so a frame that must survive the
  // next draw has to be copied.
  platform::TBitmap B(O.W, O.H);
  auto draw = [&](int32_t K) {
    const TFrameDone F = C.DrawKadr(K, B.Canvas(), list, G);
    Print(F.Report().get());
    if (F.StopTimer) std::cout << "timer stopped at frame " << K << "\n";
    return F;
  };
  std::vector<std::unique_ptr<platform::TBitmap>> keep;
  std::vector<platform::TBitmap*> frames;
  // The number of frames is known only from the sequence that was read, so Options cannot check
  // this limit. The exit code is 2 here, against 1 for a failed setup or a file not found.
  if (O.Frame > C.NKadr) {
    std::cerr << "corvesta-batch: --frame " << O.Frame << ": the sequence "
              << batch::U8(C.FileName) << " has " << C.NKadr << " frames\n";
    return 2;
  }
  // --frame K gives a single picture even for an animated sequence. A sequence that is not
  // animated is drawn at frame 1 when no frame is asked for.
  if (O.Frame > 0 || !C.Animated()) {
    // Set before the label is printed, so that FrameLabel is asked with the chosen frame as the
    // current one.
    C.KKadr = O.Frame > 0 ? O.Frame : 1;
    std::cout << "label " << C.FrameLabel() << "\n";
    draw(C.KKadr);
    frames.push_back(&B);
  } else {
    std::string ticks;
    // Only the labels are collected here and nothing is drawn. There are two ticks more than a
    // pass there and back: with 3 frames 8 ticks, where the pass has 6.
    for (int32_t t = 0; t < 2 * C.NKadr + 2; ++t) {
      C.Tick();
      ticks += " " + C.FrameLabel();
    }
    std::cout << "timer" << ticks << "\n";
    for (int32_t j = 0; j < 2 * C.NKadr; ++j) {
      // With 3 frames j runs 0..5 and K goes 1, 2, 3, 3, 2, 1, so both end frames are drawn twice
      // in a row when the GIF loops.
      const int32_t K = j < C.NKadr ? j + 1 : 2 * C.NKadr - j;
      const TFrameDone F = draw(K);
      // A copy, since the next draw overwrites B. The copies are held by pointer, so the addresses
      // in frames stay valid while the vector grows.
      keep.push_back(std::make_unique<platform::TBitmap>(B));
      frames.push_back(keep.back().get());
      // The frame that stops the timer is already kept, so it becomes the last one of a shortened
      // GIF.
      if (F.StopTimer) break;
    }
  }
  SaveGif(O.Out, frames, C.Interval);
  return 0;
}

// cora [--project DIR] [--db FILE] [--frame K] [--out FILE.gif] [--size WxH] FILE|QUEST
int Cora(const std::vector<std::string>& Args) {
  TPicOpts o = Options(Args);
  if (o.Bad || o.File.empty()) return batch::Usage();
  if (!Setup(o, true)) return 1;
  // a path (as given, or in the project folder), else a quest's sequence file
  std::string file = SlashPath(o.File);
  // A name with a folder in it is resolved by ProjectFile. A bare name is used directly if such a
  // file exists, and otherwise is taken as a quest name, from which CoraFileOf builds the path.
  if (file.find('/') != std::string::npos) {
    if (!batch::ProjectFile(o.File, "sequence file", file)) return 1;
  } else if (!platform::IsRegularFile(file)) {
    file = CoraFileOf(o.File, 1);
    if (!batch::RequireFile(file, "sequence file")) return 1;
  }
  TCORA C;
  TJob job("CORA.ReadAndDrow");
  // Reading is a job of its own, so a failure there returns before any quest is run.
  const int rc = batch::RunAsJob(job, [&](TJob&) { C.ReadFile(file); });
  if (rc != 0) return rc;
  return DrawSequence(C, o);
}

// sg [--project DIR] [--db FILE] [--frame K] [--out FILE.gif] [--size WxH] FILE
int Sg(const std::vector<std::string>& Args) {
  TPicOpts o = Options(Args);
  if (o.Bad || o.File.empty()) return batch::Usage();
  if (!Setup(o, true)) return 1;
  std::string file;
  if (!batch::ProjectFile(o.File, "description", file)) return 1;
  TCORA C;
  TJob job("CORA.ReadDescr");
  const int rc = batch::RunAsJob(job, [&](TJob&) { C.ReadDescr(file); });
  if (rc != 0) return rc;
  // Forces the single-picture branch of DrawSequence, so sg never plays the sequence, even an
  // animated one.
  if (o.Frame == 0) o.Frame = 1;
  return DrawSequence(C, o);
}

// The "=" belongs to the match, so a name cannot match a longer one that merely begins with it.
std::string TextOpt(const TPicOpts& O, const std::string& Name, const std::string& Default) {
  for (const std::string& s : O.Num)
    if (s.rfind(Name + "=", 0) == 0) return s.substr(Name.size() + 1);
  return Default;
}

// The default also stands in when the stored text does not convert, that is when ValRealCode gives
// a code other than 0.
double NumOpt(const TPicOpts& O, const std::string& Name, double Default) {
  for (const std::string& s : O.Num)
    if (s.rfind(Name + "=", 0) == 0) {
      int32_t code = 0;
      const double v = ValRealCode(s.substr(Name.size() + 1), code);
      if (code == 0) return v;
    }
  return Default;
}

// zee-test [--project DIR] [--db FILE] [--ctrl FILE] [--in-row N] [--rows N] [--width N]
//          [--dlam V] [--out FILE.gif] [--size WxH]
int ZeeTestCmd(const std::vector<std::string>& Args) {
  TPicOpts o = Options(Args, {{"--in-row", {1, 100, true}},
                              {"--rows", {1, 100, true}},
                              {"--width", {1, 100, true}},
                              {"--dlam", {-1e4, 1e4}}});
  // This command has no positional argument, so a stray file name is refused; the control file
  // comes through --ctrl.
  if (o.Bad || !o.File.empty()) return batch::Usage();
  if (!Setup(o, true)) return 1;
  std::string ctrl = o.Ctrl;
  // Only the default control file goes through CheckByTPL. A path from --ctrl is used as given.
  if (ctrl.empty()) {
    cvDirs->CheckByTPL("ZEE", "CTRL");
    ctrl = cvDirList("ZEE", "CTRL");
  }
  const std::string res = cvDirList("ZEE", "RES");
  ForceFileDir(res);
  // the layout fields as the tab's edits hold them
  std::string inRow = TextOpt(o, "in-row", "5"), rows = TextOpt(o, "rows", "4"),
              width = TextOpt(o, "width", "4");
  // The fields are taken as text, not through NumOpt, because ZeeLayoutField does the conversion.
  // They become the panels in a row, the rows and the pen width passed to ZeeTestDraw.
  const int32_t r1 = ZeeLayoutField(inRow), r2 = ZeeLayoutField(rows), r3 = ZeeLayoutField(width);
  TZeeTestResult R;
  TJob job("ZeeTest");
  const int rc = batch::RunAsJob(job, [&](TJob& J) {
    // The run gives false both when cancelled and when it fails, so the "not found" error is
    // raised only if the job was not cancelled.
    if (!ZeeTestRun(J, ctrl, res, NumOpt(o, "dlam", 0), R) && !J.Cancelled())
      ErrAbs("Файл ["_cp + ctrl + "] не найден!"_cp);
  });
  if (rc != 0) return rc;
  Print(R.Report.get());
  std::cout << "report " << batch::U8(res) << "\n";
  std::cout << "layout " << r1 << " x " << r2 << " pen " << r3 << " hfs " << ShortSt(5, R.HfsMin)
            << " .. " << ShortSt(5, R.HfsMax) << "\n";
  for (size_t p = 0; p < R.Panels.size(); ++p) {
    const TZeePanel& P = R.Panels[p];
    std::cout << "panel " << p << " " << (P.HFS ? "hfs " + IntStr(P.H.N) : "pattern " + IntStr(P.Z.NCOMP) + " npi " + IntStr(P.Z.NPI))
              << " " << batch::U8(P.Title) << "\n";
  }
  TGRAF G;
  platform::TBitmap B(o.W, o.H);
  ZeeTestDraw(G, B.Canvas(), R, r1, r2, r3);
  SaveGif(o.Out, {&B}, 0);
  return 0;
}

// gvemo [--project DIR] [--out FILE.gif] [--size WxH] DESCRIPTION: the models named by the
// description loaded into a fresh keeper and its curves drawn.
int GVemo(const std::vector<std::string>& Args) {
  TPicOpts o = Options(Args);
  if (o.Bad || o.File.empty()) return batch::Usage();
  const std::string file = SlashPath(o.File);
  // Checked before Setup, so a wrong name is told without opening the project. Unlike sg, the path
  // does not go through ProjectFile.
  if (!batch::RequireFile(file, "description")) return 1;
  if (!Setup(o, false)) return 1;
  InstallModelServices();
  TStringList L;
  L.LoadFromFile(file);
  std::vector<std::string> lines = L.Lines();
  // HOLMU is loaded whatever the description says, and the set keeps a model named several times
  // from being loaded again.
  std::set<std::string> models{"HOLMU"};
  // Words count from 1 and k stops one short of the last, so word k + 1 exists. In "#MG_MOD A #MOD
  // B" k = 1 adds A and k = 3 adds B; a key that ends its line adds nothing.
  for (const std::string& l : lines)
    for (int32_t k = 1; k < WordCount(l); ++k)
      if (WordN(l, k) == "#MG_MOD" || WordN(l, k) == "#MOD") models.insert(WordN(l, k + 1));
  TOwnCalcContext ctx;
  TCalcScope scope(ctx);
  TGRAF G;
  platform::TBitmap B(o.W, o.H);
  TGVEMO V;
  TJob job("GVEMO " + file);
  const int rc = batch::RunAsJob(job, [&](TJob&) {
    LoadVectorLists(ctx);
    for (const std::string& m : models) {
      // A model that does not load is printed as missing and the job goes on, so the curves of the
      // others can still be drawn.
      ctx.LVEMO->LoadModel("", "", "", m);
      std::cout << "model " << batch::U8(m) << (ctx.LVEMO->HasMod(m) ? " loaded" : " missing") << "\n";
    }
    // The page is painted white and the canvas handed over before LoadDescr, which does the
    // drawing itself.
    B.Canvas().Brush.Color = 0xFFFFFF;
    B.Canvas().FillRect(TRect{0, 0, o.W, o.H});
    V.SetCanvas(&B.Canvas());
    V.LoadDescr(lines, *ctx.LVEMO, G);
  });
  if (rc != 0) return rc;
  std::cout << "page px " << o.W << " x " << o.H << "\n";
  for (const TGVemoCurve& c : V.Curves)
    std::cout << "curve " << batch::U8(c.Vector) << (c.Drawn ? " drawn" : " not drawn") << " points "
              << c.Points << " x " << ShortSt(6, c.X1) << ".." << ShortSt(6, c.X2) << " y "
              << ShortSt(6, c.YDown) << ".." << ShortSt(6, c.YUp) << "\n";
  SaveGif(o.Out, {&B}, 0);
  return 0;
}

// rach-test [--db FILE] [--n N] [--w MA] [--h G] [--eta0 E] [--a A] [--dld MA] [--gamma DEG]
//           [--chi DEG] [--beta B] [--out FILE.gif] [--size WxH] ID
int RachTest(const std::vector<std::string>& Args) {
  // The lower bounds keep the Doppler width and the window above zero and ask for at least two
  // points.
  TPicOpts o = Options(Args, {{"--n", {2, 100000, true}},
                              {"--w", {1e-3, 1e6}},
                              {"--h", {0, 1e6}},
                              {"--eta0", {0, 1e8}},
                              {"--a", {0, 1e4}},
                              {"--dld", {1e-3, 1e6}},
                              {"--gamma", {-360, 360}},
                              {"--chi", {-360, 360}},
                              {"--beta", {0, 1e6}}});
  if (o.Bad || o.File.empty()) return batch::Usage();
  if (!Setup(o, true)) return 1;
  TMEPar p;
  p.ETA0 = NumOpt(o, "eta0", 10);
  p.A = NumOpt(o, "a", 0.05);
  p.DLD = NumOpt(o, "dld", 30);
  p.BETTA = NumOpt(o, "beta", 1.5);
  p.GM = NumOpt(o, "gamma", 30);
  p.XI = NumOpt(o, "chi", 20);
  p.CTETA = 1;
  const double h = NumOpt(o, "h", 1000);
  // The range of --n admits whole numbers only, so the cast from double loses nothing.
  const int32_t n = static_cast<int32_t>(NumOpt(o, "n", 41));
  const double w = NumOpt(o, "w", 400);
  TOwnVariContext vctx;
  TVariScope vscope(vctx);
  TGRAF G;
  platform::TBitmap B(o.W, o.H);
  TPlotDone D;
  TUNNO U;
  // Tells a line that was not found from a failed job: the job may end with rc 0 while this stays
  // false.
  bool ok = false;
  TJob job("RachTestProf " + o.File);
  const int rc = batch::RunAsJob(job, [&](TJob&) {
    TLIDA probe;
    // The splitting for a field depends on the wavelength, so the line is looked up first, by the
    // first 13 characters of ID. If it is not found, DLH keeps its initial value.
    if (probe.DBGetLIDA(o.File.substr(0, 13), LineData().LGGFSrcList())) p.DLH = DLHOfField(probe.LAMB, h);
    ok = RachTestProf(o.File, p, n, B.Canvas(), w, G, &D, &U);
  });
  if (rc != 0) return rc;
  // Leaves before SaveGif, so an unknown line writes no file even when --out was given.
  if (!ok) {
    std::cout << "line " << batch::U8(o.File) << " not in the database: nothing drawn\n";
    return 1;
  }
  std::cout << "profile " << batch::U8(U.sULin) << " LAMB=" << ShortSt(9, U.LAMB) << " NDL=" << U.NDL
            << " DLH=" << ShortSt(6, p.DLH) << " D0=" << ShortSt(6, U.GetD0()) << "\n";
  std::cout << "view px " << D.PixLeft << ".." << D.PixRight << " x " << D.PixTop << ".."
            << D.PixBottom << " x " << ShortSt(8, D.WX1) << ".." << ShortSt(8, D.WX2) << " y "
            << ShortSt(6, D.WY1) << ".." << ShortSt(6, D.WY2) << " points";
  for (int32_t k : D.Points) std::cout << " " << k;
  std::cout << (D.Problem.empty() ? "" : " empty: " + batch::U8(D.Problem)) << "\n";
  SaveGif(o.Out, {&B}, 0);
  return 0;
}

// Each entry holds the command's name, its usage line and its handler, in that order. The usage
// text is written by hand, so a new option has to be added both here and in the handler.
const TBatchCommand kCora{"cora",
                          "cora [--project DIR] [--db FILE] [--frame K] [--out FILE.gif] "
                          "[--size WxH] FILE|QUEST",
                          Cora};
const TBatchCommand kSg{"sg",
                        "sg [--project DIR] [--db FILE] [--frame K] [--out FILE.gif] [--size WxH] "
                        "FILE",
                        Sg};
const TBatchCommand kZee{"zee-test",
                         "zee-test [--project DIR] [--db FILE] [--ctrl FILE] [--in-row N] "
                         "[--rows N] [--width N] [--dlam V] [--out FILE.gif] [--size WxH]",
                         ZeeTestCmd};
const TBatchCommand kGVemo{"gvemo", "gvemo [--project DIR] [--out FILE.gif] [--size WxH] DESCRIPTION",
                           GVemo};
const TBatchCommand kRach{"rach-test",
                          "rach-test [--db FILE] [--n N] [--w MA] [--h G] [--eta0 E] [--a A] "
                          "[--dld MA] [--gamma DEG] [--chi DEG] [--beta B] [--out FILE.gif] "
                          "[--size WxH] ID",
                          RachTest};

}  // namespace
