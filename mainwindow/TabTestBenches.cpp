// The Test tab's Voigt tables, unit calculator and small benches: the handlers read the fields,
// run the tables as jobs (synthesis/transfer/cvVoigtTestTab.h, the Humlicek error table, the
// disk rings) and show the results; the conversions are foundation/cvUnitCalc.h's.
#include <QBoxLayout>
#include <cmath>
#include <memory>

#include "app/cvDirs.h"
#include "app/cvEd.h"
#include "app/cvGLib.h"
#include "app/cvTimeSup.h"
#include "foundation/cvFile.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvUnitCalc.h"
#include "linedata/cvLDServices.h"
#include "linedata/cvLLIDA.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/JobGate.h"
#include "models/vectors/cvCalcContext.h"
#include "mainwindow/TabCORA.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabTest.h"
#include "plotting/cvGRAD.h"
#include "synthesis/transfer/cvVoigt.h"
#include "synthesis/transfer/cvVoigtTestTab.h"

namespace {

// An empty field is no number either.
bool IntOf(const platform::TEdit* E, int32_t& V) {
  // V is assigned before the check, so after a false it holds whatever the parser gave and the
  // callers must not use it. Both this test and the one for reals stay silent; the OrSay forms
  // below add the warning.
  const std::string t = TrimBlanks(E->Text());
  int32_t code = 0;
  V = ValIntCode(t, code);
  return code == 0 && !t.empty();
}

bool RealOf(const platform::TEdit* E, double& V) {
  const std::string t = TrimBlanks(E->Text());
  int32_t code = 0;
  V = ValRealCode(t, code);
  return code == 0 && !t.empty();
}

// A field that is no number: its own text as the warning.
bool RealOrSay(const platform::TEdit* E, double& V) {
  if (RealOf(E, V)) return true;
  WARNAbs(E->Text());
  return false;
}

// Callers chain these checks with ||, so the first bad field ends the chain: the user gets one
// warning at a time, and the variables of the later fields keep their initial 0.
bool IntOrSay(const platform::TEdit* E, int32_t& V) {
  if (IntOf(E, V)) return true;
  WARNAbs(E->Text());
  return false;
}

// The edit the user types in (the form's active control), also when its change kept while a job
// ran acts at the job's end.
bool HasFocus(const QWidget* W) { return jobgate::UsersChange(W); }

// An equal text is not written again. The Zeeman calculator hands back all three of its results,
// the typed field's included, and this keeps an unchanged one from being reset under the user's
// hands.
void Put(platform::TEdit* E, const std::string& T) {
  if (E->Text() != T) E->SetText(T);
}

}  // namespace

// Some of these handlers serve several edits: edDLHChange and edXChange tell by the sender which
// field was typed in, so the registered method name need not match the field's own name.
void TTabTest::RegisterBenchHandlers(platform::THandlerRegistry& H) {
  CV_HANDLER(H, btVoigClick);
  CV_HANDLER(H, btGVoigClick);
  CV_HANDLER(H, btGaussClick);
  CV_HANDLER(H, btTestSplineClick);
  CV_HANDLER(H, edEV_CalcChange);
  CV_HANDLER(H, edSM_1_CalcChange);
  CV_HANDLER(H, edT_CalcChange);
  CV_HANDLER(H, edTETA_CalcChange);
  CV_HANDLER(H, eddTChange);
  CV_HANDLER(H, eddTETAChange);
  CV_HANDLER(H, edDLHChange);
  CV_HANDLER(H, edXChange);
  CV_HANDLER(H, edFIChange);
  CV_HANDLER(H, edTestEFStChange);
  CV_HANDLER(H, btLineRectSectClick);
  CV_HANDLER(H, edDateTimeInChange);
  CV_HANDLER(H, btRINGClick);
  CV_HANDLER(H, Button9Click);
}

// ---------------------------------------------------------------- Voigt tables

void TTabTest::btVoigClick(TSender) {
  // All fields are read here, before the job is made, so the job works on plain copies and touches
  // no control.
  int32_t n = 0;
  double vmax = 0, dld = 0, a = 0;
  if (!IntOrSay(edTestNumber, n) || !RealOrSay(edVoigXMax, vmax) || !RealOrSay(edVoigB, dld) ||
      !RealOrSay(edVoigA, a))
    return;
  if (TrimSp(cbVoigKind->Text()).empty()) {
    WARNAbs("Поле \"Сорт VOIG\" не заполнено!"_cp);
    return;
  }
  // The count is checked before the job exists: a refused N starts nothing and leaves the last
  // picture and list alone.
  if (!VoigtTestCountOk(n, 2)) return;
  const bool sym = cbVoigSym->Checked();
  // Shared by the job, which fills it, and the end callback, which reads it; this handler returns
  // long before either is through with it.
  auto table = std::make_shared<TVoigtTestTable>();
  auto job = std::make_shared<TJob>("ТЕСТ ФУНКЦИЙ"_cp);
  // CalcCtx() is evaluated at the click, when the lambda is built, and not when the job gets its
  // turn.
  Jobs.Start(
      job,
      // the window's Voigt method, in a context of the job's own
      [=, ctx = CalcCtx()](TJob& J) mutable {
        TCalcScope scope(ctx);
        // A false return also comes up on a cancel, so the job is marked failed only when nobody
        // cancelled it.
        if (!VoigtTestTab(n, vmax, dld, a, sym, *table, &J) && !J.Cancelled())
          J.Fail("ТЕСТ ФУНКЦИЙ: N="_cp + IntStr(n));
      },
      [this, table](TJob& J) {
        // A failed or cancelled run may leave the table half filled, so only a finished one is
        // drawn and listed.
        if (J.State() != TJobState::Done) return;
        DrawVoigtTest(*table);
        if (EdAssigned(Ed)) Ed->EnterSL("ТЕСТ ФУНКЦИЙ"_cp, &table->List);
      });
}

void TTabTest::DrawVoigtTest(const TVoigtTestTable& T) {
  // The width test is written as !(VMax > X0) rather than VMax <= X0, so that a NaN limit is
  // refused too.
  auto* img = Shell.ControlAs<platform::TImage>("ImageCORA");
  // a grid of no width (Vmax 0, or below 0 for the half grid) has no picture
  if (!img || !(T.VMax > T.X0)) return;
  // a graphics state of its own: the shared one stays with the picture window
  TGRAF G;
  G.INIGCanvas(&img->Canvas(), GRAF ? GRAF->SizeInInches : 0);
  G.VIPOPC(0, 100, 0, 100);
  // The ordinate runs a tenth past 0 and 1 on either side, which keeps the reference line at 1 and
  // curves touching 0 inside the frame.
  G.WINDOW(T.X0, T.VMax, -0.1, 1.1);
  G.SetBkColor(0xFFFFFF);
  G.ClearG();
  // A constant 1 for each grid point, since the curve routine takes an abscissa and an ordinate
  // array in pairs.
  const TARe one(T.V.size(), 1.0);
  auto curve = [&](uint32_t Color, const TARe& Y) {
    G.SetGColor(Color);
    G.CURVStyled(&T.V, &Y, 0, '.', 0);
  };
  // Five curves share three colours: L with HIG, and H with the line at 1. Later curves are drawn
  // over earlier ones, so H covers the others where they coincide.
  curve(0xFF0000, T.G);
  curve(0x0000FF, T.L);
  curve(0x0000FF, T.HIG);
  curve(0x000000, T.H);
  curve(0x000000, one);
  G.ENDG();
  img->update();
}

void TTabTest::btGVoigClick(TSender) {
  auto* img = Shell.ControlAs<QWidget>("ImageCORA");
  if (!img) return;
  // Moves the one image widget instead of copying it. A missing host, or the host it is already
  // in, changes nothing.
  auto place = [img](QWidget* Host) {
    if (!Host || img->parentWidget() == Host) return;
    img->setParent(Host);
    if (auto* B = qobject_cast<QBoxLayout*>(Host->layout()))
      B->addWidget(img, 1);
    else if (Host->layout())
      Host->layout()->addWidget(img);
    // Qt hides a widget when its parent changes, so it must be shown again after the move.
    img->show();
  };
  if (btGVoig->Down()) {
    // The home has to be noted before place() runs, because the move changes parentWidget().
    voigImageHome_ = img->parentWidget();
    place(Shell.FITSTab().Sheet());
  } else {
    // With no home noted, place() gets null and does nothing, so a release without an earlier
    // press is harmless to the layout.
    place(voigImageHome_);
    voigImageHome_ = nullptr;
  }
}

void TTabTest::btGaussClick(TSender) {
  int32_t n = 0;
  double b = 0, vmax = 0;
  if (!IntOrSay(edTestNumber, n) || !RealOrSay(edVoigB, b) || !RealOrSay(edVoigXMax, vmax))
    return;
  auto sl = GaussArrayTab(n, b, vmax);
  if (sl && EdAssigned(Ed)) Ed->EdLoadSL("GaussArray", sl.get());
}

void TTabTest::btTestSplineClick(TSender) {
  // Unlike the other two table buttons, this one uses the silent checks: a field that is no number
  // just ends the click.
  double k = 0, vmax = 0, a = 0, dld = 0;
  int32_t n = 0;
  if (!RealOf(edACE, k) || !RealOf(edVoigXMax, vmax) || !RealOf(edVoigA, a) ||
      !RealOf(edVoigB, dld) || !IntOf(edTestNumber, n))
    return;
  // The job creates the list itself, so the two lambdas share a holder for it. The inner pointer
  // stays null until the table is complete, which the end callback tests before loading.
  auto list = std::make_shared<std::unique_ptr<TStringList>>();
  auto job = std::make_shared<TJob>("Тест IpolByGauss"_cp);
  Jobs.Start(
      job,
      [=, ctx = CalcCtx()](TJob&) mutable {
        // the spline tables made ready (a question before building them); the method it makes
        // current stays in the job's context
        TCalcScope scope(ctx);
        VoigtSplineInit();
        *list = VoigtHumlicekErrTab(n, a, k, vmax);
      },
      [list](TJob& J) {
        if (J.State() == TJobState::Done && *list && EdAssigned(Ed))
          Ed->EnterSL("Тест IpolByGauss"_cp, list->get());
      });
}

// ---------------------------------------------------------------- calculator

void TTabTest::edEV_CalcChange(TSender) {
  // The focus test stops the echo: typing eV writes the cm field, whose own change then finds no
  // focus and returns. Otherwise the rounded result would be converted back over the text being
  // typed. The other pairs below work alike.
  std::string t;
  if (HasFocus(edEV_Calc) && CalcEVToCm(edEV_Calc->Text(), t)) Put(edSM_1_Calc, t);
}

void TTabTest::edSM_1_CalcChange(TSender) {
  std::string t;
  if (HasFocus(edSM_1_Calc) && CalcCmToEV(edSM_1_Calc->Text(), t)) Put(edEV_Calc, t);
}

void TTabTest::edT_CalcChange(TSender) {
  std::string t;
  if (HasFocus(edT_Calc) && CalcTToTheta(edT_Calc->Text(), t)) Put(edTETA_Calc, t);
}

void TTabTest::edTETA_CalcChange(TSender) {
  std::string t;
  if (HasFocus(edTETA_Calc) && CalcThetaToT(edTETA_Calc->Text(), t)) Put(edT_Calc, t);
}

void TTabTest::eddTChange(TSender) {
  // The step is converted at the temperature now in edT_Calc. A later change of that temperature
  // does not come back here, so the partner step stays until a step field is typed in again.
  std::string t;
  if (HasFocus(eddT) && CalcDTToDTheta(edT_Calc->Text(), eddT->Text(), t)) Put(eddTETA, t);
}

void TTabTest::eddTETAChange(TSender) {
  std::string t;
  if (HasFocus(eddTETA) && CalcDThetaToDT(edTETA_Calc->Text(), eddTETA->Text(), t)) Put(eddT, t);
}

void TTabTest::edDLHChange(TSender E) {
  // only the field typed in acts: the partners written here do not start it again
  auto* typed = qobject_cast<QWidget*>(E.Sender);
  if (!typed || !HasFocus(typed)) return;
  TZeemanFrom from;
  if (typed == edDLH)
    from = TZeemanFrom::DLH;
  else if (typed == edDVLOS)
    from = TZeemanFrom::DVLOS;
  else if (typed == ed_H || typed == edLam || typed == ed_gEff)
    from = TZeemanFrom::Field;
  else
    return;
  // Typing in the splitting forgets the calculator's own text, so a 0 typed by the user counts as
  // the user's.
  if (from == TZeemanFrom::DLH) dlhWritten_.clear();
  TZeemanFields f{edLam->Text(), ed_gEff->Text(), edDLH->Text(), ed_H->Text(), edDVLOS->Text()};
  // a 0 the calculator wrote into the splitting (from the first key of "0.5" in H) is no 0 the
  // user typed: the next value typed is computed
  const bool written = !dlhWritten_.empty() && edDLH->Text() == dlhWritten_;
  // On false no field is written and dlhWritten_ keeps its value.
  if (!CalcZeeman(f, from, written)) return;
  Put(edDLH, f.DLH);
  Put(ed_H, f.H);
  Put(edDVLOS, f.DVLOS);
  // Typing "0.5" into H passes through "0": the splitting text computed then is remembered here,
  // and at the next key it still equals the field, so written is true and the calculation goes on.
  if (from != TZeemanFrom::DLH) dlhWritten_ = f.DLH;
}

void TTabTest::edXChange(TSender E) {
  auto* typed = qobject_cast<QWidget*>(E.Sender);
  if (!typed || !HasFocus(typed)) return;
  std::string fi, l;
  if (!CalcDiskXY(edRa->Text(), edX->Text(), edY->Text(), fi, l)) return;
  Put(edFI, fi);
  Put(edL, l);
  // Called directly because the two writes above cannot do it: their change events reach
  // edFIChange while the focus is in another field, and it ignores them.
  DiskFiLToResults();
}

void TTabTest::edFIChange(TSender E) {
  auto* typed = qobject_cast<QWidget*>(E.Sender);
  if (typed && HasFocus(typed)) DiskFiLToResults();
}

void TTabTest::DiskFiLToResults() {
  std::string vrot, mju;
  if (!CalcDiskFiL(edFI->Text(), edL->Text(), vrot, mju)) return;
  Put(edVRot, vrot);
  Put(edMju, mju);
}

// ---------------------------------------------------------------- small benches

void TTabTest::edTestEFStChange(TSender) {
  std::string r, f, e;
  if (!NumberFormatLines(edTestEFSt->Text(), edTestEFStN->Text(), edTestEFStD->Text(), r, f, e))
    return;
  lbRSt->SetCaption(r);
  lbFSt->SetCaption(f);
  lbESt->SetCaption(e);
}

void TTabTest::btLineRectSectClick(TSender) {
  int32_t v[8];
  // The order fixes the indices in v: 0 to 3 are the two end points, 4 to 7 the left, bottom,
  // right and top sides, as the ClipSegment call below expects them.
  const platform::TEdit* eds[8] = {edP1_x, edP1_y, edP2_x,  edP2_y,
                                   edR_left, edR_bot, edR_right, edR_top};
  for (int i = 0; i < 8; ++i)
    if (!IntOf(eds[i], v[i])) return;
  double x1, y1, x2, y2;
  const bool in = ClipSegment(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], x1, y1, x2, y2);
  memoGSparam->SetLines({in ? "P1=[" + ShortSt(4, x1) + "," + ShortSt(4, y1) + "] " + "P2=[" +
                                  ShortSt(4, x2) + "," + ShortSt(4, y2) + "]"
                            : "НЕ ПОПАЛИ!"_cp});
}

void TTabTest::edDateTimeInChange(TSender) {
  const std::string s = edDateTimeIn->Text();
  // Only the part before a 'T' is parsed: "2001-02-03T04:05" gives "2001-02-03", and a text
  // without 'T' is taken whole.
  const size_t t = s.find('T');
  const int32_t day = sYMD102Long(t == std::string::npos ? s : s.substr(0, t));
  // A day of 0 stands for a date that was not understood; the output then keeps its last value
  // while the user is still typing.
  if (day != 0) edDateTimeOut->SetText(DateToYMDStr(day));
}

void TTabTest::btRINGClick(TSender) {
  int32_t nring = 0, nseg = 0;
  // A field that is no integer is emptied instead of warned about, and no job starts.
  if (!IntOf(edNRing, nring)) {
    edNRing->SetText("");
    return;
  }
  if (!IntOf(edNSeg, nseg)) {
    edNSeg->SetText("");
    return;
  }
  // The path is settled at the click and captured by value, so the hint and the job name the same
  // file. The job has no end callback: the file is its whole result.
  const std::string file = cvDirList("RING", "RES");
  btRINGRES->SetHint(file);
  auto job = std::make_shared<TJob>("Do RING");
  Jobs.Start(job, [=](TJob&) {
    ForceFileDir(file);
    DiskRingsTable(nring, nseg, file);
  });
}

void TTabTest::Button9Click(TSender) {
  if (!LLIDA || !EdAssigned(Ed)) return;
  auto sl = LLIDA->GetSLDump();
  Ed->EdLoadSL("LLIDA", sl.get());
}
