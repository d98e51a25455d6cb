/*
 * Runs the Gauss fits and the centre-of-gravity measurements on the scan services' current
 * profile, Scans().CurI. A fit button goes through RunOp: the controls are read into a map of
 * names and texts, the operation works on that map and on CurI, the map is written back, and the
 * drawing comes last because it sets the model up from the form again. Settings for code off the
 * window's thread travel in Scans().CurISet, which has to be filled from the form before a job
 * starts. Long loops and the core maps run as jobs, and their finishing callbacks update the page.
 * The constructor hands other modules links into this object, and the destructor withdraws them.
 */
#include "mainwindow/TabTest.h"

#include <QCoreApplication>
#include <QPalette>
#include <QThread>
#include <cmath>
#include <memory>
#include <set>

#include "app/cvEd.h"
#include "foundation/cvArr.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStat.h"
#include "foundation/cvStr.h"
#include "foundation/cvTab.h"
#include "foundation/cvWarnBox.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/PictPlotter.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TestLinks.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvPlotShapes.h"
#include "scans/cvCurI.h"
#include "scans/cvFIOut.h"
#include "scans/cvFITS.h"
#include "scans/cvGauss.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvMapAlg.h"
#include "scans/cvScanServices.h"

namespace {

// The controls of the group as texts: edits and combo boxes by their text, labels by their
// caption, check boxes "1"/"0".
std::string TextOf(QObject* O) {
  if (auto* e = dynamic_cast<platform::TEdit*>(O)) return e->Text();
  if (auto* l = dynamic_cast<platform::TLabel*>(O)) return l->Caption();
  if (auto* c = dynamic_cast<platform::TCheckBox*>(O)) return c->Checked() ? "1" : "0";
  if (auto* c = dynamic_cast<platform::TComboBox*>(O)) return c->Text();
  // A null pointer ends here too, since dynamic_cast of null gives null, so a missing control
  // reads as empty text.
  return {};
}

// Texts and captions are written only when they differ, which leaves unchanged fields untouched. A
// check box is set regardless, and any text other than "1" clears it.
void SetTextOf(QObject* O, const std::string& T) {
  if (auto* e = dynamic_cast<platform::TEdit*>(O)) {
    if (e->Text() != T) e->SetText(T);
  } else if (auto* l = dynamic_cast<platform::TLabel*>(O)) {
    if (l->Caption() != T) l->SetCaption(T);
  } else if (auto* c = dynamic_cast<platform::TCheckBox*>(O)) {
    c->SetChecked(T == "1");
  } else if (auto* c = dynamic_cast<platform::TComboBox*>(O)) {
    if (c->Text() != T) c->SetText(T);
  }
}

// V is overwritten even when the text is not a number, so a default placed in it beforehand is
// lost. Callers that need a default set it again on false, as InitialL0 does with -1.
bool IntText(const std::string& S, int32_t& V) {
  int32_t code = 0;
  V = ValIntCode(TrimBlanks(S), code);
  return code == 0;
}

// Overwrites V on failure in the same way as IntText, so test the result before using V.
bool RealText(const std::string& S, double& V) {
  int32_t code = 0;
  V = ValRealCode(TrimBlanks(S), code);
  return code == 0;
}

// Also false when there is no application object; the scan links then work from the recorded
// settings without reading the form.
bool OnWindowThread() {
  return QCoreApplication::instance() &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

TTabTest::TTabTest(TCorvesta& Shell) : TFormTab(Shell) {
  testlinks::THooks& h = testlinks::Hooks();
  // (each link makes the form first when it is not made yet)
  h.SetFITiX.Install([this](const std::string& T) {
    Ready();
    if (edFITiX) edFITiX->SetText(T);
  });
  h.SetFITiY.Install([this](const std::string& T) {
    Ready();
    if (edFITiY) edFITiY->SetText(T);
  });
  h.SetProfilePixel.Install([this](double Cont, int32_t X, int32_t Y) {
    Ready();
    // This one test stands for the whole group: the two labels below are used without a test of
    // their own.
    if (!edICont6301) return;
    edICont6301->SetText(ShortSt(9, Cont));
    lb_iX->SetCaption(IntStr(X));
    lb_iY->SetCaption(IntStr(Y));
  });
  h.CurILineFromForm.Install([this](TCurI& C) {
    Ready();
    CurILineFromForm(C);
  });
  h.GaussParamsToCurI.Install([this](TCurI& C) {
    Ready();
    GaussParamsToCurI(C);
  });
  h.FitCurIProfile.Install([this] {
    Ready();
    FitCurIProfile();
  });
  h.DrawGaussFits.Install([this] {
    Ready();
    DrawGaussFits();
  });
  // The scan services' set-up reads this form on the window's thread; a job's thread takes the
  // record the window filled before the job started.
  Scans().SetupCurI.Install([this](TCurI& C) {
    // Controls may be read on the window's thread only. Elsewhere the block is skipped and the
    // set-up uses CurISet as it was last filled.
    if (OnWindowThread()) {
      Ready();
      FormToServices();
    }
    return ::SetupCurI(C, Scans().CurISet);
  });
  Scans().GaussParamsToCurI.Install([this](TCurI& C) {
    if (OnWindowThread()) {
      Ready();
      FormToServices();
    }
    ::GaussParamsToCurI(C, Scans().CurISet);
  });
  InstallToolLinks();
}

// The installed links captured this object, so they have to go before it does; a link left behind
// would call into a destroyed tab.
TTabTest::~TTabTest() {
  testlinks::THooks& h = testlinks::Hooks();
  for (auto* l : {&h.SetFITiX, &h.SetFITiY}) l->Reset();
  h.SetProfilePixel.Reset();
  h.CurILineFromForm.Reset();
  h.GaussParamsToCurI.Reset();
  h.FitCurIProfile.Reset();
  h.DrawGaussFits.Reset();
  ResetToolLinks();
  // These two links are replaced rather than emptied: the scan services can still set a model up
  // without the form, from the last recorded CurISet.
  Scans().SetupCurI.Install([](TCurI& C) { return ::SetupCurI(C, Scans().CurISet); });
  Scans().GaussParamsToCurI.Install([](TCurI& C) { ::GaussParamsToCurI(C, Scans().CurISet); });
}

void TTabTest::RegisterHandlers(platform::THandlerRegistry& H) {
  TFormTab::RegisterHandlers(H);
  // the Gauss-fit and COG groups work on the scan's CurI and the scan, which the scan's jobs
  // ("5 D,H", "Gauss Cores", the slit measurements) write
  CV_JOB_FREE_HANDLER(H, btLoadIClick);
  CV_JOB_FREE_HANDLER(H, btReGSClick);
  CV_JOB_FREE_HANDLER(H, btGSrepClick);
  CV_JOB_FREE_HANDLER(H, btGSajustClick);
  CV_JOB_FREE_HANDLER(H, btGSloopClick);
  CV_JOB_FREE_HANDLER(H, btD6k3LoopClick);
  CV_JOB_FREE_HANDLER(H, btb6k3LoopClick);
  CV_JOB_FREE_HANDLER(H, btbDk3LoopClick);
  CV_JOB_FREE_HANDLER(H, btbHk3LoopClick);
  CV_JOB_FREE_HANDLER(H, bt_xDClick);
  CV_JOB_FREE_HANDLER(H, bt_1Click);
  CV_JOB_FREE_HANDLER(H, bt_gsBackClick);
  CV_JOB_FREE_HANDLER(H, btCOGClick);
  CV_HANDLER(H, btGSmemoTabClick);
  CV_JOB_FREE_HANDLER(H, btTestFuncClick);
  CV_HANDLER(H, ed_H_GsChange);
  CV_HANDLER(H, edGSdlhChange);
  CV_HANDLER(H, edDLDk6301Change);
  CV_JOB_FREE_HANDLER(H, btProf6301Click);
  CV_JOB_FREE_HANDLER(H, btBiClick);
  CV_JOB_FREE_HANDLER(H, cb_6301_02Change);
  CV_JOB_FREE_HANDLER(H, bt_gsRestartClick);
  CV_JOB_FREE_HANDLER(H, btMultClick);
  CV_JOB_FREE_HANDLER(H, btGaussCalcClick);
  CV_HANDLER(H, edFITiXChange);
  CV_HANDLER(H, edFITiYChange);
  CV_JOB_FREE_HANDLER(H, btFITtoGRAClick);
  CV_JOB_FREE_HANDLER(H, btCOGforIVClick);
  CV_JOB_FREE_HANDLER(H, btCOGfor_IClick);
  CV_JOB_FREE_HANDLER(H, btB2GraClick);
  CV_JOB_FREE_HANDLER(H, btV2GraClick);
  CV_HANDLER(H, btCOGofIV2Click);
  CV_JOB_FREE_HANDLER(H, bt_AlgoClick);
  // the Unno tab's centre-of-gravity measurements read "W-Line" and "k Mul" from here
  Shell.TabObject<TTabUnno>().WLine = [this] {
    // The field is read at each call, so an edit counts from the next measurement. The default is
    // repeated in the return because RealText overwrites v on failure.
    double v = 0.1;
    return ed_WLine && RealText(ed_WLine->Text(), v) ? v : 0.1;
  };
  Shell.TabObject<TTabUnno>().KMul = [this] {
    int32_t v = 2;
    return ed_kMul && IntText(ed_kMul->Text(), v) ? v : 2;
  };
  RegisterBenchHandlers(H);
  RegisterToolHandlers(H);
}

void TTabTest::FormBuilt() {
  // the wing section's labels: the blue wing's in blue, the red wing's in red
  auto ink = [](platform::TLabel* L, Qt::GlobalColor C) {
    QPalette P = L->palette();
    P.setColor(QPalette::WindowText, C);
    L->setPalette(P);
  };
  for (platform::TLabel* L : {lbLeI1, lbNLe1, lbNLe2, lbNLe3}) ink(L, Qt::blue);
  for (platform::TLabel* L : {lbRiI1, lbNRi1, lbNRi2, lbNRi3}) ink(L, Qt::red);
}

// ---------------------------------------------------------------- the form as texts

TGaussForm TTabTest::ReadForm() const {
  TGaussForm f;
  // GaussFormDefaults decides which controls belong to the form. A name without a control keeps
  // its default text, so the map holds each of those keys, and code such as f.at("cb_6301_02")
  // depends on its key being present.
  for (const auto& [name, text] : GaussFormDefaults()) {
    QObject* o = Shell.Control(name);
    f[name] = o ? TextOf(o) : text;
  }
  return f;
}

// While writing_ is set, the change handlers of the field strength, splitting and width fields
// return at once; otherwise they would read a half-written form and write it back. It is a plain
// flag, not a counter, so a nested call would clear it too early.
void TTabTest::WriteForm(const TGaussForm& F) {
  writing_ = true;
  for (const auto& [name, text] : F)
    if (QObject* o = Shell.Control(name)) SetTextOf(o, text);
  writing_ = false;
}

// Brings the memo's text into CurISet.MemoGSparam, the list that the routines read and extend.
// Call it before such a routine and MemoOut after it.
void TTabTest::MemoIn() {
  TStringList& m = Scans().CurISet.MemoGSparam;
  m.Clear();
  for (const std::string& l : memoGSparam->Lines()) m.Add(l);
  // Without a provider the FIOutMemo list from an earlier call stays in place.
  if (testlinks::Hooks().FIOutMemo.Provided())
    Scans().CurISet.Gauss.FIOutMemo = testlinks::Hooks().FIOutMemo();
}

// Replaces the whole memo by the service list, so lines typed since the last MemoIn are lost.
void TTabTest::MemoOut() {
  const TStringList& m = Scans().CurISet.MemoGSparam;
  std::vector<std::string> lines;
  for (int i = 0; i < m.Count(); ++i) lines.push_back(m[i]);
  memoGSparam->SetLines(lines);
}

// The callbacks hold this tab, so an environment must not outlive it. RunOp swaps Draw for a
// postponed drawing.
TGaussEnv TTabTest::Env() {
  TGaussEnv e;
  e.LoadFromEd = [this](TCurI& C) { return LoadCurIFromEd(C); };
  e.Draw = [this] { DrawGaussFits(); };
  return e;
}

namespace {
// The warnings of one press, each said once: the drawing sets the model up from the form again
// and would repeat the set-up's message (the wing crossings missing) once per drawing.
struct TSaidOnce : TWarnSieve {
  std::set<std::string> Said;
  // insert reports true for a new text, so the first telling returns false and lets the message
  // through; a repeat returns true.
  bool Told(const std::string& Text) override { return !Said.insert(Text).second; }
};
}  // namespace

// One press from start to end: form and memo are read, the operation runs on the scan's CurI, form
// and memo are written back, then the curves are drawn. ScanCurI is asked for CurI here, so
// callers that need an existing profile test Scans().CurI first.
void TTabTest::RunOp(const std::string& Op) {
  TSaidOnce once;
  const TWarnSieveScope scope(&once);
  TGaussForm f = ReadForm();
  MemoIn();
  TCurI& c = ScanCurI();
  // the drawing sets the model up from the form: it waits until the form shows the result
  bool draw = false;
  TGaussEnv env = Env();
  // Only a flag is set, so several drawing requests within one operation end in a single drawing.
  env.Draw = [&draw] { draw = true; };
  GaussFormRun(c, Scans().CurISet, f, Op, env);
  WriteForm(f);
  MemoOut();
  if (draw) DrawGaussFits();
}

void TTabTest::FormToServices() {
  MemoIn();
  // GaussFieldsFromForm fills the same Gauss record that holds FIOutMemo, so the list MemoIn has
  // just stored is set aside and put back after it.
  const TStringList memo = Scans().CurISet.Gauss.FIOutMemo;
  GaussFieldsFromForm(ReadForm(), Scans().CurISet.Gauss);
  Scans().CurISet.Gauss.FIOutMemo = memo;
}

// ---------------------------------------------------------------- routines

void TTabTest::CurILineFromForm(TCurI& C) { ::CurILineFromForm(C, ReadForm()); }

// The leading colons below pick the scan services' routine of the same name; without them the
// method would call itself.
void TTabTest::GaussParamsToCurI(TCurI& C) {
  FormToServices();
  ::GaussParamsToCurI(C, Scans().CurISet);
  MemoOut();
}

// False means the set-up did not complete. The memo is written back in either case, so it shows
// the list as the set-up left it.
bool TTabTest::SetupCurI(TCurI& C) {
  MemoIn();
  const bool ok = SetupCurIFromForm(C, Scans().CurISet, ReadForm());
  MemoOut();
  return ok;
}

bool TTabTest::WingsFound() {
  // A local record is filled, so this check leaves the shared CurISet untouched.
  TCurIFields g;
  GaussFieldsFromForm(ReadForm(), g);
  // The product is zero as soon as one of the two wings is zero, so both are required.
  if (g.LeWi * g.RiWi != 0) return true;
  WARNAbs("Запустите расчёт крыльев! (Кнопка \"Bi\")"_cp);
  return false;
}

// The form is read first, so that texts the model does not set keep their values when the map is
// written back.
void TTabTest::CurIToForm() {
  TGaussForm f = ReadForm();
  ::CurIToForm(ScanCurI(), f);
  WriteForm(f);
}

// Takes the profile from columns 1 and 2 of the editor's table at the line given in edFirstString.
// It returns false, with the profile in C unchanged, when there is no editor or no points.
bool TTabTest::LoadCurIFromEd(TCurI& C) {
  if (!EdAssigned(Ed) || !Ed->Memo) return false;
  int32_t line = 0;
  IntText(edFirstString->Text(), line);
  // The line is set before TabBounds is asked for the table's limits, and the editor's Line stays
  // there afterwards.
  Ed->Line = line;
  int32_t top = 0, bottom = 0;
  Ed->TabBounds(top, bottom);
  auto sl = std::make_unique<TStringList>();
  for (const std::string& l : Ed->Memo->Lines()) sl->Add(l);
  TARe x, y;
  std::string nx, ny;
  SLExtractAXAY(sl.get(), top, bottom, 1, 2, x, y, nx, ny);
  // The arrays count from 1 and element 0 is only a placeholder, so a size below 2 means there are
  // no points.
  if (y.size() < 2) return false;
  if (C.AY.empty()) {  // a measurer without a profile takes the form's line and options
    CurILineFromForm(C);
    GaussParamsToCurI(C);
  }
  C.SetAXAY(x, y);
  return true;
}

void TTabTest::FitCurIProfile() { RunOp("ajst"); }

// Computes the model curves of both lines first, then replaces their pictures in the plotter. The
// model comes from the form through SetupCurI, so changes have to be written to the form before
// this is called.
void TTabTest::DrawGaussFits() {
  if (!Scans().CurI) return;
  TCurI& c = *Scans().CurI;
  SetupCurI(c);
  const bool qg = cbQg->Checked(), qL = cbQL->Checked(), qa = cbQa->Checked(),
             qk = cbQk->Checked(), q3 = cbQ3->Checked(), qLor = cbQaLor->Checked();
  struct TLineData {
    const Tgs* g;
    int32_t p1, p2;
    TARe X, Y;
  };
  TLineData lines[2] = {{&c.gs1, 1, 60, {}, {}}, {&c.gs2, 61, 112, {}, {}}};
  for (TLineData& L : lines) {
    // A record without a positive DLDk keeps empty curves, and the size tests below then skip it.
    if (L.g->DLDk <= 0) continue;
    // Element 0 is the placeholder of the arrays that count from 1.
    L.X.assign(1, 0.0);
    L.Y.assign(1, 0.0);
    for (int32_t p = L.p1; p <= L.p2; ++p) {
      double I = 0;
      gs_ProfI(*L.g, p - L.g->Lam0, I);
      // The intensity is computed at the unshifted pixel, and the point is then moved sideways by
      // the bisector's shift at that intensity: pixel 30 with a shift of 0.2 is plotted at 30.2.
      L.X.push_back(p + gs_BisShift(*L.g, I));
      L.Y.push_back(I);
    }
  }
  if (!PrepPictPlotter()) return;
  TPLOTTER& P = *PLOTTER;
  std::string sfx = "_";
  sfx += IntStr(P.kLayOut);
  const int32_t t = P.kT;
  // A model curve drawn before is replaced in the windows it was drawn in (over the measured
  // profile, whose windows carry the profile plot's keys): it takes their keys, so a redraw
  // warns of no other dimension. A new curve brings the model's own keys.
  auto update = [&P, t](const TARe& X, const TARe& Y, const char* Fmt, const std::string& Title,
                        const std::string& Grp) {
    const bool again = P.FindPicByTitle(Title) > 0;
    P.UpDateGraphByTitle(X, Y, 1, t, Fmt, Title, "lam", "int", again ? "" : Grp, again ? "" : "pix");
  };
  for (int k = 0; k < 2; ++k) {
    const TLineData& L = lines[k];
    if (L.X.size() < 2) continue;
    const std::string n = IntStr(k + 1), grp = "Stokes_I_" + n;
    const Tgs& g = *L.g;
    // The auxiliary lines are deleted whatever the check boxes say, so clearing a box removes its
    // line at the next drawing.
    for (const std::string& s : {"Укос гауссианы_"_cp, std::string("Lambda0_"), std::string("d0Line_")})
      P.DelPicByTitle(s + n + sfx);
    P.RestoreSaved();
    if (qg) update(L.X, L.Y, "=oB 1", "Gauss_" + n + sfx, grp);
    P.RestoreSaved();
    // The offset makes the line pass Lam0 + B at intensity d0. With A = 2, d0 = 0.5, Lam0 = 30 and
    // B = 0.1 it is 29.1, and 2 * 0.5 + 29.1 = 30.1.
    if (qa) AddLinePic(P, 2, "Укос гауссианы_"_cp + n + sfx, g.A, g.Lam0 + g.B - g.A * g.d0);
    P.RestoreSaved();
    if (qL) AddVLineInWW(P, ":#B", "Lambda0_" + n + sfx, g.Lam0);
    P.RestoreSaved();
    if (qk) AddLevelLine(P, "-+K 1", 2, g.Lam0 - 4, g.Lam0 + 4, g.d0, "d0Line_" + n + sfx);
  }
  for (int k = 0; k < 2; ++k) {
    const TLineData& L = lines[k];
    const Tgs& g = *L.g;
    const std::string n = IntStr(k + 1), grp = "Stokes_I_" + n;
    if (qLor && L.X.size() >= 2) {
      TARe x(1, 0.0), y(1, 0.0);
      for (int32_t p = L.p1; p <= L.p2; ++p) {
        double I = 0;
        LorentzProfI(g.Cont, p, g.Lam0, g.aL, g.DLD, g.DLDk, I);
        // The Lorentz points stay on whole pixels; the bisector's shift is not applied to them.
        x.push_back(p);
        y.push_back(I);
      }
      update(x, y, ";.R", "Lorenc_" + n + sfx, grp);
    }
    if (q3 && g.DLDk > 0) {
      // The old components are deleted before the field is tested, so they also disappear when H
      // drops to zero.
      for (const char* s : {"Gauss_SB_", "Gauss_SR_", "Gauss_Pi_"})
        P.DelPicByTitle(s + n + sfx);
      if (g.H > 0) {
        const double dlh = _H2DLH(g);
        auto comp = [&](double x0, double w, const std::string& Title) {
          TARe x(1, 0.0), y(1, 0.0);
          for (int32_t p = L.p1; p <= L.p2; ++p) {
            double I = 0;
            GaussBisProfI(g.Cont, p, x0, g.A, g.DLD, g.DLDk, I);
            x.push_back(p);
            // The weight scales the depth below the continuum, not the intensity: continuum 1,
            // intensity 0.4 and weight 0.5 give 1 - 0.6 * 0.5 = 0.7.
            y.push_back(g.Cont - (g.Cont - I) * w);
          }
          update(x, y, "-.R", Title + n + sfx, grp);
        };
        // The three weights add up to 1. With fPi = 0.2 and kSig = 0.5 they are 0.4, 0.4 and 0.2;
        // the outer two components sit dlh to either side of Lam0.
        comp(g.Lam0 - dlh, (1 - g.fPi) * (1 - g.kSig), "Gauss_SB_");
        comp(g.Lam0 + dlh, (1 - g.fPi) * g.kSig, "Gauss_SR_");
        if (g.fPi > 0) comp(g.Lam0, g.fPi, "Gauss_Pi_");
      }
    }
  }
  P.PlayOnce();
}

// The start position is the mean of the red and blue wing maps' values, at the pixel shown in the
// labels or averaged over the map. When a map is missing or cannot be loaded, the result is
// DefaultL0 for the form, after a warning.
double TTabTest::InitialL0() {
  const TGaussForm f = ReadForm();
  double L = DefaultL0(f);
  int32_t ix = -1, iy = -1;
  if (!IntText(lb_iX->Caption(), ix)) ix = -1;
  if (!IntText(lb_iY->Caption(), iy)) iy = -1;
  // The state is cleared ahead of the map checks, so it happens even when the default is returned.
  if (Scans().CurI) Scans().CurI->ClearDLDState();
  TLFIOut* reg = LFIOOrNull();
  if (!reg) {
    WARNAbs("Список карт LFIO ещё не заполнен!"_cp);
    return L;
  }
  TFIOut* cur = testlinks::Hooks().CurFIOut();
  if (!cur) {
    WARNAbs("Текущая карта не задана! Выберите карту в таблице LFIO!"_cp);
    return L;
  }
  const bool l1 = f.at("cb_6301_02") == "6301";
  TFIOut* r = reg->GetFIOut(cur->Da, cur->Ti, l1 ? "LWr1" : "LWr2", cur->Ver);
  TFIOut* b = reg->GetFIOut(cur->Da, cur->Ti, l1 ? "LWb1" : "LWb2", cur->Ver);
  if (!r || !b) {
    WARNAbs("Запустите расчёт карт LW(b,r) для текущей сессии!"_cp);
    return L;
  }
  // Both maps must be loaded before either is used, since the result needs a value from each.
  for (TFIOut* m : {r, b})
    if (!m->EnsureLoaded()) {
      WARNAbs("InitialL0 ERR Данные карты "_cp + m->Name + " не найдены в файле!"_cp);
      return L;
    }
  double vr = 0, vb = 0;
  // No pixel is chosen, so the averages serve. Equal vMeanAv values, such as two zeros, give way
  // to vMean.
  if (ix < 0 || iy < 0) {
    vr = r->vMeanAv;
    vb = b->vMeanAv;
    if (vr == vb) {
      vr = r->vMean;
      vb = b->vMean;
    }
  } else if (ix < r->nX && iy < r->nY && ix < b->nX && iy < b->nY && !r->aData.empty() &&
             !b->aData.empty()) {
    vr = r->aData[static_cast<size_t>(ix)][static_cast<size_t>(iy)];
    vb = b->aData[static_cast<size_t>(ix)][static_cast<size_t>(iy)];
  } else {
    // The pixel lies outside one of the maps or the data are empty, so the averages stand in for
    // it.
    vr = r->vMeanAv;
    vb = b->vMeanAv;
  }
  // For example, 31.2 in the red wing and 29.0 in the blue give 30.1.
  return (vr + vb) / 2;
}

// ---------------------------------------------------------------- Gauss-fit buttons

void TTabTest::btLoadIClick(TSender) {
  // Has to be noted before ScanCurI is called, because afterwards CurI exists and a new one could
  // not be told from an old one. Only a new one takes its line and options from the form here.
  const bool existed = Scans().CurI != nullptr;
  TCurI& c = ScanCurI();
  if (!existed) {
    CurILineFromForm(c);
    GaussParamsToCurI(c);
  }
  LoadCurIFromEd(c);
}

void TTabTest::btReGSClick(TSender) { RunOp("doop"); }
void TTabTest::btGSrepClick(TSender) {
  // (without the wings the set-up stops half way: a report of that model would be NaN)
  if (WingsFound()) RunOp("report");
}
void TTabTest::btGSajustClick(TSender) { FitCurIProfile(); }
void TTabTest::btD6k3LoopClick(TSender) { RunOp("D6k3"); }
void TTabTest::btb6k3LoopClick(TSender) { RunOp("b6k3"); }
void TTabTest::btbDk3LoopClick(TSender) { RunOp("bDk3"); }
void TTabTest::btbHk3LoopClick(TSender) { RunOp("bHk3"); }
void TTabTest::bt_xDClick(TSender) { RunOp("xD"); }
void TTabTest::bt_1Click(TSender) { RunOp("H41"); }

void TTabTest::bt_gsBackClick(TSender) {
  if (Scans().CurI) RunOp("back");
}

void TTabTest::btCOGClick(TSender) {
  if (!Scans().CurI) {
    WARNAbs("Надо загрузить профиль CurI (кнопка \"Load I\")"_cp);
    return;
  }
  RunOp("cog");
}

void TTabTest::btGSloopClick(TSender) {
  // the size of the run decides: a long one is a job on a copy
  MemoIn();
  const TStringList& m = Scans().CurISet.Gauss.FIOutMemo;
  // The memo's first line holds the number of repeats and the lines after it are the operations.
  // An unreadable first line leaves 0, which takes the short way through RunOp.
  int64_t reps = 0;
  if (m.Count() > 0) {
    const std::string first = TrimBlanks(m[0]);
    int32_t v = 0;
    if (IntText(first, v)) reps = v;
  }
  // Repeats times operations: "50" followed by four lines counts as 200. A list with the first
  // line alone counts as one operation, and the 64-bit type keeps a large product from
  // overflowing.
  if (reps * std::max(m.Count() - 1, 1) > LoopJobThreshold)
    LoopJob();
  else
    RunOp("loop");
}

void TTabTest::LoopJob() {
  TGaussForm f = ReadForm();
  MemoIn();
  TCurI& c = ScanCurI();
  // A profile already in CurI is used as it is; the editor is read only when there is none, and
  // without points the loop does not start.
  if (c.AY.size() < 2 && !LoadCurIFromEd(c)) return;
  // (without the wing crossings the operation list is not read: the set-up's box says why)
  const bool set = SetupCurIFromForm(c, Scans().CurISet, f);
  MemoOut();
  if (!set) return;
  // With no repeats there is nothing worth a job, so the operation runs at once on CurI itself.
  if (c.NRep == 0) {
    GaussFormRun(c, Scans().CurISet, f, "loop", Env());
    return;
  }
  // The job fits a copy, so CurI keeps its old model until the run has finished, and a cancelled
  // or failed run changes nothing in it.
  auto copy = std::make_shared<TCurI>(c);
  auto codes = std::make_shared<TStringList>(Scans().CurISet.CodeList);
  auto rep = std::make_shared<TStringList>();
  // The copied pointers still lead to the shared lists, so they are turned to the job's own. The
  // lambdas hold the shared pointers that keep those lists alive.
  copy->CodeList = codes.get();
  copy->SLRep = rep.get();
  auto job = std::make_shared<TJob>("CurI Loop");
  Jobs.Start(
      job,
      [copy, codes, rep](TJob& J) {
        copy->CheckLam();
        RunCodeListRepeats(*copy, &J);
      },
      [this, copy, codes, rep](TJob& J) {
        if (J.Cancelled() || J.State() != TJobState::Done) {
          if (J.Cancelled()) J.Warn("Модель CurI не изменена"_cp);
          return;
        }
        TCurI& c = ScanCurI();
        // The assignment below brings in pointers to the job's lists, which vanish with the
        // callbacks. CurI's own two pointers are therefore saved and put back.
        TStringList* slrep = c.SLRep;
        const TStringList* list = c.CodeList;
        c = *copy;
        c.SLRep = slrep;
        c.CodeList = list;
        // The memo is read again before the report is appended, so lines typed during the run are
        // kept.
        MemoIn();
        Scans().CurISet.MemoGSparam.AddStrings(*rep);
        // The form is read anew for the same reason: fields edited during the run and not set by
        // the model keep their new texts.
        TGaussForm f = ReadForm();
        ::CurIToForm(c, f);
        WriteForm(f);
        MemoOut();
        DrawGaussFits();
      });
}

void TTabTest::btGSmemoTabClick(TSender) {
  TStringList sl;
  for (const std::string& l : memoGSparam->Lines()) sl.Add(l);
  if (sl.Count() == 0) return;
  LineTabStrings(&sl, sl.Count() - 1);
  std::vector<std::string> lines;
  for (int i = 0; i < sl.Count(); ++i) lines.push_back(sl[i]);
  memoGSparam->SetLines(lines);
}

void TTabTest::btTestFuncClick(TSender) {
  TCurI& c = ScanCurI();
  SetupCurI(c);
  int32_t i = 0;
  if (!IntText(ed_I->Text(), i)) return;
  // The wing crossings must exist, and the pixel must be a real element; index 0 is the
  // placeholder.
  if (c.iB() * c.iR() == 0 || i < 1 || i >= static_cast<int32_t>(c.AY.size())) return;
  const Tgs& g = c.gs;
  const double ay = c.AY[static_cast<size_t>(i)];
  const double dLI = gs_BisShift(g, ay), W0 = i - g.Lam0;
  double I1 = 0, I2 = 0, dLam = 0, dLaR = 0, w = 0;
  gs_ProfI(g, W0 - dLI, I1);
  Gauss2_dL(c.AY, i, g, dLam, dLaR, w);
  const double dD = ay - I1;
  // A trial step of 0.1 pixel towards the place where the model would match the measured value. In
  // a line that is darkest at its centre, a value above the model lies further out: +0.1 on the
  // red side and -0.1 on the blue side.
  const double dd = (W0 >= 0 && dD > 0) || (W0 < 0 && dD <= 0) ? 0.1 : -0.1;
  gs_ProfI(g, W0 + dd - dLI, I2);
  const double sdD = I2 - I1;
  // One linear step from the local slope: dD = 0.02, sdD = 0.01 and dd = 0.1 give -0.2. A flat
  // model gives 0 instead of a division by zero.
  const double dLam2 = sdD != 0 ? -dD / sdD * dd : 0;
  auto s = [](double v) { return ShortSt(5, v); };
  std::vector<std::string> lines = memoGSparam->Lines();
  lines.push_back(
      "H=" + std::string(c.H2DLH() > 0 ? "T" : "F") + " ii=" + IntStr(i) + " AY=" + RoundStr(ay) +
      " dLI=" + s(dLI) + " dLam=" + s(dLam) + " dLam2=" + s(dLam2) + " dLaR=" + s(dLaR) +
      " W0=" + s(W0) + " dPix1,2=" + s(I1) + "," + s(I2) + " dD=" + s(dD) + " /dD=" + s(sdD) +
      " dd=" + FDecSt(1, dd));
  memoGSparam->SetLines(lines);
}

void TTabTest::ed_H_GsChange(TSender) {
  // The writes made by WriteForm must not come back here, or this handler and edGSdlhChange would
  // answer each other's changes.
  if (writing_) return;
  TGaussForm f = ReadForm();
  HGsToDLH(f);
  WriteForm(f);
}

void TTabTest::edGSdlhChange(TSender) {
  if (writing_) return;
  TGaussForm f = ReadForm();
  DLHToB(f);
  WriteForm(f);
}

void TTabTest::edDLDk6301Change(TSender) {
  // (while a job fits CurI the typed value waits in the field: every fit reads the form first)
  if (writing_ || Jobs.Busy() || !Scans().CurI) return;
  double v = 0;
  if (!RealText(edDLDk6301->Text(), v)) return;
  Scans().CurI->gs.DLDk = v;
  // d0 is derived from the record that holds DLDk, so it is computed again after each change of
  // the width.
  Scans().CurI->gs.d0 = gs_get_d0(Scans().CurI->gs);
}

// ---------------------------------------------------------------- drawing, wings, start values

void TTabTest::btProf6301Click(TSender) { DrawGaussFits(); }

void TTabTest::btBiClick(TSender) {
  if (!Scans().CurI) return;
  TGaussForm f = ReadForm();
  if (WingSection(*Scans().CurI, f)) WriteForm(f);
}

void TTabTest::cb_6301_02Change(TSender) {
  TSaidOnce once;
  const TWarnSieveScope scope(&once);
  // InitialL0 takes the line from the combo box, which already shows the new choice, and so gives
  // the start position for the new line.
  const double L = InitialL0();
  TGaussForm f = ReadForm();
  const bool line1 = SwitchLineTexts(f, L);
  WriteForm(f);
  if (Scans().CurI) {
    TCurI& c = *Scans().CurI;
    const Tgs& saved = line1 ? c.gs1 : c.gs2;
    // La12 must carry the line's own number before the saved record is used, so a record not
    // filled for this line never replaces the current model.
    if (saved.La12 == (line1 ? 1 : 2)) {
      c.gs = saved;
      CurIToForm();
    }
    // CurIToForm may have changed the controls since f was read, so the map is read again; writing
    // the old one would undo that.
    f = ReadForm();
    if (WingSection(c, f)) WriteForm(f);
  }
  DrawGaussFits();
}

void TTabTest::bt_gsRestartClick(TSender) {
  const double L = InitialL0();
  TGaussForm f = ReadForm();
  RestartTexts(f, L);
  WriteForm(f);
  if (Scans().CurI) {
    TCurI& c = *Scans().CurI;
    (f.at("cb_6301_02") == "6301" ? c.gs1 : c.gs2) = c.gs;
  }
}

void TTabTest::btMultClick(TSender) {
  double h0 = 0, hmax = 0, step = 0;
  if (!RealText(edH0->Text(), h0) || !RealText(edHMax->Text(), hmax) ||
      !RealText(edHStep->Text(), step))
    return;
  // Refuses a zero step and a step that leads away from the end: from 0 to 3 by -1 gives a product
  // of -3. Equal limits pass and give a single drawing.
  if (step == 0 || (hmax - h0) * step < 0) {
    WARNAbs("Mult: шаг поля "_cp + edHStep->Text() + " не ведёт от " + edH0->Text() + " к " +
            edHMax->Text() + "!");
    return;
  }
  // (without the wings each drawing would show the saved records of a model never set up)
  if (Scans().CurI && !WingsFound()) return;
  // Rounding absorbs floating-point error: 0.3 / 0.1 is slightly below 3 and would be cut to 2. A
  // range that is not a whole number of steps ends at the nearest one: 0 to 11 by 4 rounds 2.75 to
  // 3 and ends at 12.
  const int64_t n = std::llround(std::nearbyint((hmax - h0) / step));
  TSaidOnce once;
  const TWarnSieveScope scope(&once);
  if (PLOTTER) PLOTTER->MultReset();
  for (int64_t k = 0; k <= n; ++k) {
    ed_H_Gs->SetText(FDecSt(3, h0 + k * step));  // its change handler sets the splitting
    // Tested at each pass, because the first drawing may be what creates the plotter.
    if (PLOTTER) PLOTTER->MultNext();
    DrawGaussFits();
  }
  if (PLOTTER) PLOTTER->ToolsRefresh();
}

// ---------------------------------------------------------------- Gauss Cores

void TTabTest::btGaussCalcClick(TSender) {
  testlinks::THooks& h = testlinks::Hooks();
  const std::string folder = h.CurSessionFolder();
  if (folder.empty()) return;
  // The job and its finishing callback share ownership, so the scan stays alive even if the tab
  // moves on to another one.
  std::shared_ptr<TLFITS> scan = h.LinkLFITS(folder);
  if (!scan) return;
  // The job's thread does not read the form, so the settings are recorded in CurISet here, before
  // the job starts.
  FormToServices();
  if (TCurI* c = Scans().CurI.get()) SetupCurI(*c);
  TStringList memo;
  auto job = std::make_shared<TJob>("Gauss Cores " + scan->ScanName);
  // the core fits run beside the group's fields; the FITS tab comes back after them
  Shell.ShowPage("TabTest");
  // the maps it loads and makes enter the registry after the job
  StartMapJob(
      Jobs, job,
      [scan](TJob& J) {
        if (scan->Bit(1))
          J.Warn("GaussCores Calc повторный запрос на LoadHeaders!"_cp);
        else if (!scan->LoadHeaders(J))
          return;
        if (scan->SOLAR_RA == 0) {  // the inversion-result geometry not read yet
          int32_t n = 0;
          int64_t b = 0;
          scan->ReadMEMainHeader(n, b);
        }
        if (scan->Count() == 0) return;
        // The middle file stands for the whole scan: with 200 files it is index 100. Its two mean
        // line positions become the scan's; if its data do not load, the scan keeps the positions
        // it had.
        TFITS& mid = *scan->Files[static_cast<size_t>(scan->Count() / 2)];
        if (mid.LoadData()) {
          mid.CalcL5_1_2();
          scan->LC1Pix = mid.LCMean1;
          scan->LC2Pix = mid.LCMean2;
        }
        TLFIOut& reg = LFIOReg();
        const std::string da = scan->ScanDa(), ti = scan->ScanTi();
        // The first map alone decides whether both are requested; the loop below then checks each
        // of them.
        if (!reg.GetFIOutDT(da, ti, "H_L_6301")) {
          TStringList want;
          want.Add("H_L_6301");
          want.Add("H_L_6302");
          if (!reg.LoadOwn(da, ti, &want, false, &J))
            WARNAbs("bt_GaussCalc Карта "_cp + da + "_" + ti + " H_L_6301 не загружена!"_cp);
        }
        // Looked up again after the loading step, as the pointers may be null. The fit needs both
        // maps, so one missing map ends the job with a warning.
        TFIOut* h1 = reg.GetFIOutDT(da, ti, "H_L_6301");
        TFIOut* h2 = reg.GetFIOutDT(da, ti, "H_L_6302");
        for (auto [m, n] : {std::pair{h1, "H_L_6301"}, std::pair{h2, "H_L_6302"}})
          if (!m || !m->EnsureLoaded()) {
            WARNAbs("btGaussCalc ERR Данные карты "_cp + n + " не найдены в файле!"_cp);
            return;
          }
        // Owned here and lent to CalcCoreMaps as a raw pointer, so it has to live until that call
        // returns.
        std::unique_ptr<TFIOut> start = fo::Mid(*h1, *h2);
        // A map already linked to the scan is kept; only an empty link is filled from the
        // registry.
        if (!scan->OuCont) scan->OuCont.Set(reg.GetFIOutDT(da, ti, "CONT"));
        if (!scan->OuGc1) scan->OuGc1.Set(reg.GetFIOutDT(da, ti, "GRC_6301"));
        if (!scan->OuGc2) scan->OuGc2.Set(reg.GetFIOutDT(da, ti, "GRC_6302"));
        if (!scan->CalcCoreMaps(J, start.get())) J.Fail("CalcCoreMaps");
      },
      [this, scan](TJob& J) {
        // The memo and the page are brought back whatever the outcome; only showing the scan
        // depends on success.
        MemoOut();
        Shell.ShowPage("TabFITS");
        // (the scan looked up again: shown only while it is still the tab's)
        if (J.State() == TJobState::Done && scan == testlinks::Hooks().CurLFITS())
          testlinks::Hooks().ShowScanInfo(*scan);
      });
}

// ---------------------------------------------------------------- COG for I±V

void TTabTest::edFITiXChange(TSender) {
  int32_t v = 0;
  // Unreadable text, such as an emptied field, is not passed on.
  if (IntText(edFITiX->Text(), v)) testlinks::Hooks().SetFITSiX(edFITiX->Text());
}

void TTabTest::edFITiYChange(TSender) {
  int32_t v = 0;
  if (IntText(edFITiY->Text(), v)) testlinks::Hooks().SetFITSiY(edFITiY->Text());
}

void TTabTest::btFITtoGRAClick(TSender) { testlinks::Hooks().PlotIpmV(); }

void TTabTest::btCOGforIVClick(TSender) { COGFieldMaps(true, false, 'B'); }
void TTabTest::btCOGfor_IClick(TSender) { COGFieldMaps(true, false, 'I'); }

void TTabTest::btB2GraClick(TSender) {
  const std::string t = cb_B_V->Text();
  // The first letter of the choice selects the quantity, 'B' or 'V'; an empty box would have no
  // first letter.
  if (!t.empty()) COGFieldMaps(false, true, t[0]);
}

void TTabTest::btV2GraClick(TSender) { COGFieldMaps(false, true, 'I'); }

void TTabTest::COGFieldMaps(bool List, bool Plot, char Kind) {
  testlinks::THooks& h = testlinks::Hooks();
  const bool relD = cbRel2D->Checked();
  int32_t ix = 0, iy = 0;
  // A negative ix selects the summed profiles of the current filter instead of a single pixel of
  // the scan.
  if (!h.GetProfileSel(ix, iy)) return;
  std::shared_ptr<TLFITS> scan = h.CurLFITS();
  if (!scan) {
    WARNAbs("Нужно загрузить список LFITS!"_cp);
    return;
  }
  // Zero smoothing is taken as options not yet set, and they are filled in before the profiles are
  // read.
  if (scan->ContSmooth == 0) h.LFITS_SetOptions(*scan);
  const std::string session = h.CurSessionName();
  if (session.empty()) return;
  int32_t nn = 0;
  if (!IntText(ed_NN->Text(), nn)) return;
  const std::string kc = cbKCase->Text();
  if (kc.empty()) return;
  TCOGivMaps maps;
  COGMapValues(session, ix, iy, maps);
  const double vw1 = GetRcvFITKey("VW1", 0), vw2 = GetRcvFITKey("VW2", 0);
  TCOGivProfile prof;
  if (ix >= 0) {
    if (!COGivFromScan(*scan, ix, iy, prof)) return;
  } else {
    const std::string ft = h.FOFiltCur();
    int32_t k = 0;
    if (!IntText(ft, k)) {
      WARNAbs("Непонятный индекс текущего фильтра <"_cp + ft + ">");
      return;
    }
    TLFITS* pf = h.ProfLFITS();
    if (!pf || pf->Count() == 0) {
      WARNAbs("Профили по фильтрам пока ещё не заполнялись!"_cp);
      return;
    }
    // The filter's text counts from 1 and the files from 0, so "1" reads Files[0]. With three
    // filters, "4" gives index 3 and is refused.
    if (k - 1 < 0 || k - 1 >= pf->Count()) {
      WARNAbs("Индекс текущего фильтра "_cp + IntStr(k - 1) + " данные заполнены для "_cp +
              IntStr(pf->Count()) + " фильтров!"_cp);
      return;
    }
    // the filter's summed profiles as "Prof" left them, with their summed continuum
    const TFITS& f = *pf->Files[static_cast<size_t>(k - 1)];
    prof.IpV = f.IVpV;
    prof.ImV = f.IVmV;
    prof.I = f.IVI;
    prof.Cont = h.ProfContSum(k - 1);
    if (prof.IpV.size() < 2 || prof.Cont == 0) {
      WARNAbs("Точек для данного фильтра не найдено"_cp);
      return;
    }
  }
  // The table is kept in the member LastCOG, which each call overwrites. kc[0] is valid because an
  // empty case has already returned.
  COGivSlices(prof, maps, vw1, vw2, kc[0], nn, LastCOG);
  const TCOGivTable& T = LastCOG;
  edCont->SetText(FDecSt(3, prof.Cont));
  edMinIV1->SetText(FDecSt(1, T.mid1));
  edMinIV2->SetText(FDecSt(1, T.mid2));
  if (Plot && T.N > 0 && PrepPictPlotter()) {
    // The quantity picks the x arrays, one for each line. The y arrays are the relative depth d
    // for both lines when cbRel2D is ticked, otherwise the intensities, with a set of their own
    // for kind 'I'.
    const TARe& x1 = Kind == 'B' ? T.B1 : Kind == 'V' ? T.V1 : T.vi1;
    const TARe& x2 = Kind == 'B' ? T.B2 : Kind == 'V' ? T.V2 : T.vi2;
    const std::string q = Kind == 'B' ? "Bscog" : Kind == 'V' ? "Vslos" : "Vicog";
    const TARe& y1 = relD ? T.d : Kind == 'I' ? T.yi_1 : T.y_1;
    const TARe& y2 = relD ? T.d : Kind == 'I' ? T.yi_2 : T.y_2;
    const std::string yname = relD ? "d/d0" : "I/Icont", yaxis = relD ? "part" : "int";
    // keyed by their quantities: a field or velocity never takes a profile's wavelength scale
    PLOTTER->NewGraph(x1, y1, 1, PLOTTER->kT, ":pB 1", yname + "(" + q + ")", "lam", yaxis, q, yname);
    PLOTTER->NewGraph(x2, y2, 1, PLOTTER->kT, ":^R 0.8", yname + "(" + q + ")", "lam", yaxis, q, yname);
    PLOTTER->PlayOnce();
  }
  if (List && EdAssigned(Ed)) Ed->EdLoadSL("Sliced COG Fields", &T.Lines);
}

void TTabTest::btCOGofIV2Click(TSender) {
  int32_t n = 0;
  if (!IntText(ed_NN->Text(), n) || !EdAssigned(Ed) || !Ed->Memo) return;
  int32_t top = 0, bottom = 0;
  Ed->TabBounds(top, bottom);
  auto sl = std::make_unique<TStringList>();
  for (const std::string& l : Ed->Memo->Lines()) sl->Add(l);
  TARe x, y;
  std::string nx, ny;
  // The column at the editor's current word gives x and the next one gives y: word 3 reads columns
  // 3 and 4, and a word number below 1 reads columns 1 and 2.
  const int32_t col = std::max(Ed->WordNo, 1);
  SLExtractAXAY(sl.get(), top, bottom, col, col + 1, x, y, nx, ny);
  if (y.size() < 2) return;
  if (PrepPictPlotter())
    PLOTTER->NewGraph(x, y, 1, PLOTTER->kT, "-+K 1", ny + "(" + nx + ")", nx, ny, "", "");
  int32_t i1 = 0, i2 = 0;
  double cont = 0, d0 = 0;
  IntText(ed_L1->Text(), i1);
  IntText(ed_L2->Text(), i2);
  RealText(ed_Cont->Text(), cont);
  RealText(ed_d0->Text(), d0);
  TStringList out;
  TARe gx, gy;
  COGEdSlices(x, y, n, i1, i2, cont, d0, out, gx, gy);
  // The second graph needs at least two slices and one real point besides the placeholder element.
  if (n >= 2 && PLOTTER && gx.size() > 1)
    PLOTTER->NewGraph(gx, gy, 1, PLOTTER->kT, "=oB 1", "y(L)", "i", "l", "", "");
  if (PLOTTER) PLOTTER->PlayOnce();
  std::vector<std::string> lines;
  for (int i = 0; i < out.Count(); ++i) lines.push_back(out[i]);
  // The result replaces the memo's former lines.
  memoGSparam->SetLines(lines);
}

void TTabTest::bt_AlgoClick(TSender) {
  int32_t ix = -1, iy = -1;
  if (!IntText(edFITiX->Text(), ix)) ix = -1;
  if (!IntText(edFITiY->Text(), iy)) iy = -1;
  if (ix < 0 || iy < 0) return;
  testlinks::THooks& h = testlinks::Hooks();
  std::shared_ptr<TLFITS> scan = h.CurLFITS();
  if (!scan || scan->Count() == 0) {
    // the scan of the selected session is loaded first; the press goes on after the load
    h.LoadLFITS([this, ix, iy] {
      // The scan is asked for again once the load is over, since it may have brought none. The
      // pixel is the one captured at the press, even if the fields have changed since.
      std::shared_ptr<TLFITS> s = testlinks::Hooks().CurLFITS();
      if (s && s->Count() > 0) AlgoOn(*s, ix, iy);
    });
    return;
  }
  AlgoOn(*scan, ix, iy);
}

void TTabTest::AlgoOn(TLFITS& Scan, int32_t ix, int32_t iy) {
  TLFITS* scan = &Scan;
  testlinks::THooks& h = testlinks::Hooks();
  if (scan->ContSmooth == 0) h.LFITS_SetOptions(*scan);
  TStringList out;
  // When the calculation fails, the editor keeps its text.
  if (!AlgoRithm(*scan, ix, iy, CurIV, out)) return;
  if (EdAssigned(Ed)) Ed->EdLoadSL("06%_Core", &out);
}
