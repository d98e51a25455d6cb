/*
 * Drives the temperature-analysis window from the choice of a vector to the job that shifts it.
 * OpenTAnalize checks the vector, stores its key, fills the wavelengths and then shows the window;
 * the key comes first because Refresh does nothing without it. Refresh finds the vector by key and
 * fills the fields, and the calculation buttons work from the text of those fields. The buttons
 * that need the keeper refuse while a job runs, whereas Refresh puts itself off until the job has
 * ended.
 */
#include "mainwindow/FTAnalize.h"

#include "app/cvApp.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvClock.h"
#include "foundation/cvJob.h"
#include "foundation/cvLink.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvWarnBox.h"
#include "mainwindow/Corvesta.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVemo.h"
#include "plotting/qt/cvPictWindows.h"
#include "synthesis/drivers/cvTAnalize.h"

TFTAnalize* FTAnalize = nullptr;

namespace {
// V is assigned before the text is judged, so callers may use it only when the result is true.
// Blank text counts as no number.
bool Number(const std::string& Text, double& V) {
  int32_t code = 0;
  const std::string t = TrimSp(Text);
  V = ValRealCode(t, code);
  return code == 0 && !t.empty();
}
}  // namespace

TFTAnalize::TFTAnalize(QWidget* Parent) : QWidget(Parent, Qt::Tool) {
  BuildForms(this, Registry);
  // With an App each handler runs inside its Guard, which is told the sender; without one the
  // handler runs directly.
  Events.Guard = [](QObject* Sender, const std::function<void()>& Run) {
    if (!App) {
      Run();
      return;
    }
    const TSenderInfo I = SenderInfoOf(Sender);
    App->Guard(&I, Run);
  };
  Events.OnMissing = [](const std::string& H) { cvlink::NotAvailable(H); };
  Handlers.Add("cbQLambChange", [this](const platform::TFormEventArgs&) { cbQLambChange(); });
  Handlers.Add("btSetTCClick", [this](const platform::TFormEventArgs&) { btSetTCClick(); });
  Handlers.Add("btCALC_byTeffClick",
               [this](const platform::TFormEventArgs&) { btCALC_byTeffClick(); });
  Handlers.Add("btCALC_byCONTClick",
               [this](const platform::TFormEventArgs&) { btCALC_byCONTClick(); });
  Handlers.Add("btVEMOReturnClick",
               [this](const platform::TFormEventArgs&) { btVEMOReturnClick(); });
  // Bound last, when the controls, the handlers and OnMissing are all in place.
  Events.Bind(FormEvents());
}

TFTAnalize::~TFTAnalize() {
  // Destroying some other instance leaves the global alone. Once it is null, OpenTAnalize makes a
  // new window.
  if (FTAnalize == this) FTAnalize = nullptr;
}

TQtJobRunner& TFTAnalize::Jobs() {
  // A runner set from outside wins over the main window's, so the window can also work without
  // Corvesta.
  if (Runner) return *Runner;
  if (!Corvesta) ErrAbs("FTAnalize: нет главного окна для расчета!"_cp);
  return Corvesta->Jobs;
}

bool TFTAnalize::KeeperHeld() {
  // Tested first because Jobs() reports an error when there is neither a runner nor a main window;
  // the keeper then counts as free.
  if (!(Runner || Corvesta)) return false;
  if (!Jobs().Busy() && !TQtJobRunner::Active()) return false;
  Jobs().SayBusy();
  return true;
}

void TFTAnalize::FillQLamb() {
  const std::vector<std::string> lams = TAnalizeLams(Keeper());
  {
    // Blocked so that adding items and selecting the first do not each run cbQLambChange; the
    // single Refresh below comes after all of them.
    const QSignalBlocker block(cbQLamb);
    // a second opening adds only the wavelengths not listed yet
    for (const std::string& l : lams) {
      bool have = false;
      for (int32_t i = 0; i < cbQLamb->ItemCount() && !have; ++i) have = cbQLamb->Item(i) == l;
      if (!have) cbQLamb->AddItem(l);
    }
    if (cbQLamb->ItemCount() > 0) cbQLamb->SetItemIndex(0);
  }
  Refresh();
}

void TFTAnalize::SetVector(const TVEMO& V) {
  key_ = {V.NAME, V.sMOD, V.sIdV, V.FMOD};
  hasKey_ = true;
  // A new vector starts with nothing said, so its own loss or missing continuum is reported even
  // if the previous vector's already was.
  goneSaid_ = false;
  contMissSaid_.clear();
}

TVEMO* TFTAnalize::Vector() const {
  if (!hasKey_) return nullptr;
  TVEMO* v = Keeper().FindVeMo(key_.NAME, key_.sMOD, key_.sIdV, key_.FMOD);
  // A vector that exists but is not filled counts as gone.
  return v && v->IsFilled() ? v : nullptr;
}

TVEMO* TFTAnalize::VectorOrSay() const {
  TVEMO* v = Vector();
  // Without a key there is nothing to name in a message, so the result is a silent nullptr.
  if (!v && hasKey_)
    WARNAbs("Вектор модели не найден в LVEMO! MOD="_cp + key_.sMOD + " NAME=" + key_.NAME +
            " SID=<" + key_.sIdV + "> FMOD=" + IntStr(key_.FMOD));
  return v;
}

void TFTAnalize::ShowGone() {
  LModName->SetCaption(key_.sMOD);
  LFMOD->SetCaption(IntStr(key_.FMOD));
  edVEMOName->SetText(key_.NAME);
  // Numbers of the lost vector left here could still be taken over as wanted values by
  // btSetTCClick.
  for (platform::TEdit* e : {edVEMOTime, edVEMOKEd, edTEff, edCont}) e->SetText("");
  if (goneSaid_) return;
  // Refresh clears the flag when the vector is found again, so a second loss gets its own message.
  goneSaid_ = true;
  VectorOrSay();
}

void TFTAnalize::Refresh() {
  if (!hasKey_) return;
  // the keeper is a running job's: the window refreshes once the job has ended
  if ((Runner || Corvesta) && Jobs().Busy()) {
    // Several requests during one job become one refresh. The flag is dropped before Refresh runs,
    // so that call can queue again if another job is busy by then.
    if (!refreshPending_) {
      refreshPending_ = true;
      Jobs().AfterJob("", [this] {
        refreshPending_ = false;
        Refresh();
      });
    }
    return;
  }
  TVEMO* found = Vector();
  if (!found) {
    ShowGone();
    return;
  }
  goneSaid_ = false;
  TVEMO& V = *found;
  LModName->SetCaption(V.sMOD);
  LFMOD->SetCaption(IntStr(V.FMOD));
  edVEMOName->SetText(V.NAME);
  edVEMOTime->SetText(MsToHMSms(V.TCalc));
  edVEMOKEd->SetText(IntStr(V.KEd));
  double lam = 0;
  if (!Number(cbQLamb->Text(), lam)) return;
  double I = 0, teff = 0;
  // a continuum missing (its model, grid and wavelength in the text) is said once, not again at
  // every refresh (each "Return" ends with one) until the continuum has been found
  struct TOnce : TWarnSieve {
    std::string& Said;
    explicit TOnce(std::string& S) : Said(S) {}
    bool Told(const std::string& Text) override {
      // Only the last text is compared: warnings A, A, B, A let through A, B and A.
      if (Text == Said) return true;
      Said = Text;
      return false;
    }
  } once(contMissSaid_);
  {
    // The sieve is limited to this block, so warnings raised elsewhere are not held back by it.
    const TWarnSieveScope scope(&once);
    if (!TAnalizeCont(Keeper(), V, lam, I, teff)) return;
  }
  contMissSaid_.clear();
  edCont->SetText(ESt(8, I));
  edTEff->SetText(FDecSt(3, teff));
  ed_dTETA0->SetText(TAnalizePremodShift());
}

void TFTAnalize::cbQLambChange() { Refresh(); }

void TFTAnalize::btSetTCClick() {
  // Copies the current values as a starting point for the wanted ones. Calculating at once,
  // without changing them, ends in the "already matched" message.
  edQTeff->SetText(edTEff->Text());
  edQCONT->SetText(edCont->Text());
}

void TFTAnalize::btCALC_byTeffClick() {
  // the shown Teff is the vector's: without the vector it is no one's
  if (KeeperHeld() || !VectorOrSay()) return;
  double q = 0, t = 0, d0 = 0;
  if (!Number(edQTeff->Text(), q)) {
    WARNAbs("В поле \"Требуемая Teff\" введена строка, которую не удается преобразовать в число!"_cp);
    return;
  }
  // Refresh fills this field, so it is empty, for instance, when no continuum has been found yet.
  if (!Number(edTEff->Text(), t)) {
    WARNAbs("Проблема Ры-8984!"_cp);
    return;
  }
  // Exact comparison works because both numbers are read from text: 5800 typed against 5800.000
  // shown is equal.
  if (q == t) {
    WARNAbs("Температура подобрана!"_cp);
    return;
  }
  if (!Number(ed_dTETA0->Text(), d0)) {
    WARNAbs("Проблема Ры-8988!"_cp);
    return;
  }
  // For display only: btVEMOReturnClick takes its shift from edC_dTETA, not from this field.
  edT_dTETA->SetText(FDecSt(9, TAnalizeDTetaByTeff(q, t, d0)));
}

void TFTAnalize::btCALC_byCONTClick() {
  if (KeeperHeld() || !VectorOrSay()) return;
  double q = 0, c = 0, d0 = 0, lam = 0;
  if (!Number(edQCONT->Text(), q)) {
    WARNAbs("В поле \"Требуемый уровень CONT\" введена строка, которую не удается преобразовать в число!"_cp);
    return;
  }
  if (!Number(edCont->Text(), c)) {
    WARNAbs("Проблема Ры-8985!"_cp);
    return;
  }
  if (q == c) {
    WARNAbs("Температура подобрана по CONT!"_cp);
    return;
  }
  if (!Number(ed_dTETA0->Text(), d0)) {
    WARNAbs("Проблема Ры-8989!"_cp);
    return;
  }
  // Unlike the calculation by Teff, this one depends on the wavelength, so the list's text must be
  // a number too.
  if (!Number(cbQLamb->Text(), lam)) {
    WARNAbs("Проблема Ры-8986!"_cp);
    return;
  }
  // This text is what Return reads later, so an edit by the user between the two clicks counts.
  edC_dTETA->SetText(FDecSt(9, TAnalizeDTetaByCont(q, c, lam, d0)));
}

void TFTAnalize::btVEMOReturnClick() {
  if (KeeperHeld()) return;
  double d = 0;
  if (!Number(edC_dTETA->Text(), d)) {
    WARNAbs("Неправильное число <"_cp + edC_dTETA->Text() + ">!");
    FocusByProgram(edC_dTETA);
    return;
  }
  TVEMO* v = VectorOrSay();
  if (!v) return;
  const std::string& n = v->NAME;
  // OpenTAnalize admits only these four names, but SetVector is public and takes a vector of any
  // name.
  if (n != "T" && n != "TEMP" && n != "TETA" && n != "TETA0") {
    TAnalizeShift(*v, d);  // warns, changes nothing
    return;
  }
  // the job finds the vector by its key when it starts (the keeper is the job's until it ends)
  const TKey k = key_;
  auto job = std::make_shared<TJob>("Return " + k.NAME + " " + k.sMOD);
  Jobs().Start(
      job,
      [k, d](TJob& J) {
        TVEMO* w = Keeper().FindVeMo(k.NAME, k.sMOD, k.sIdV, k.FMOD);
        if (!w || !w->IsFilled()) {
          J.Warn("Вектор модели не найден в LVEMO! MOD="_cp + k.sMOD + " NAME=" + k.NAME +
                 " SID=<" + k.sIdV + "> FMOD=" + IntStr(k.FMOD));
          return;
        }
        TAnalizeReturn(J, *w, d);
      },
      [this](TJob&) {
        // The callback is optional and runs before the window's own fields are read anew.
        if (AfterReturn) AfterReturn();
        Refresh();
      });
}

bool OpenTAnalize(TVEMO* V) {
  // the keeper is a running job's: V may be freed or rewritten under the window
  if (Corvesta && (Corvesta->Jobs.Busy() || TQtJobRunner::Active())) {
    Corvesta->Jobs.SayBusy();
    return false;
  }
  if (!V) {
    WARNAbs("В списке векторов моделей не выбрана строка!"_cp);
    return false;
  }
  const std::string& n = V->NAME;
  if (n != "T" && n != "TETA" && n != "TETA0" && n != "TEMP") {
    WARNAbs("Выберите строку с температурным распределением!"_cp);
    return false;
  }
  // Vector() treats an unfilled vector as gone, so the window would open only to report a loss.
  if (!V->IsFilled()) {
    WARNAbs("VEMO Not Filled!!!");
    return false;
  }
  // One window is reused for every vector. The main window is its Qt parent and deletes it, and
  // the destructor then resets the global.
  if (!FTAnalize) FTAnalize = new TFTAnalize(Corvesta);
  FTAnalize->SetVector(*V);
  FTAnalize->FillQLamb();
  ShowToolWindow(*FTAnalize);
  FTAnalize->raise();
  return true;
}

bool OpenTAnalizeRow(int32_t Row, int32_t Count, TVEMO* V) {
  // Valid rows are 1 to Count: with Count 5, row 0 gets the "nothing chosen" message and row 6 the
  // "no such row" one. An empty grid refuses every row.
  if (Row < 1) {
    WARNAbs("В списке векторов моделей не выбрана строка!"_cp);
    return false;
  }
  if (Row > Count) {
    WARNAbs("В списке векторов моделей выбрана несуществующая строка "_cp + IntStr(Row));
    return false;
  }
  return OpenTAnalize(V);
}
