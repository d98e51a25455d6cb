/*
 * Carries out what the user asks for on the Start tab: work on the line database, loading of
 * solar-atlas profiles, and small utilities. A database handler reads its controls at the click,
 * copies the values into a lambda and passes it to Shell.StartDBJob; results needed afterwards sit
 * in shared_ptr objects that the finish callback opens. The atlas handlers work on a snapshot
 * instead: the controls become a TAtlasForm, a rule changes it, and it is written back.
 * RegisterHandlers also installs callbacks that hold this tab, and the destructor takes them away
 * again.
 */
#include "mainwindow/TabStart.h"

#include "mainwindow/Corvesta.h"
#include "mainwindow/TabProj.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <filesystem>

#include "foundation/cvJob.h"
#include "platform/FileErr.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "app/cvEd.h"
#include "linedata/cvAtLevels.h"
#include "linedata/cvCleanups.h"
#include "linedata/cvDM.h"
#include "linedata/cvKurDamping.h"
#include "linedata/cvKurImport.h"
#include "linedata/cvLIDA.h"
#include "linedata/cvLLIDA.h"
#include "linedata/cvUpkeep.h"
#include "foundation/cvTab.h"
#include "mainwindow/StartUtils.h"
#include "platform/Clipboard.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvCont.h"
#include "linedata/cvLineImport.h"
#include "linedata/cvLDServices.h"
#include "app/AppLinks.h"
#include "synthesis/drivers/cvProjRuns.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"
#include "app/cvApp.h"
#include "foundation/cvStrList.h"
#include "mainwindow/PictPlotter.h"
#include "models/variator/cvVariContext.h"
#include "plotting/cvPLOT.h"

// Acts in one case only: the routine returned false and the job is neither cancelled nor failed
// already. A more exact reason given by the routine itself is therefore kept. A false from the job
// "ClearKurLines" with no reason ends it with "ClearKurLines: не завершено".
void TTabStart::FailUnless(TJob& J, bool Ok) {
  if (Ok || J.Cancelled() || J.State() == TJobState::Failed) return;
  std::string Text = J.Name();
  Text += ": не завершено"_cp;
  J.Fail(Text);
}

void TTabStart::RegisterHandlers(platform::THandlerRegistry& H) {
  TCorvestaTab::RegisterHandlers(H);
  InstallLambFields();
  RegisterFITSHandlers(H);
  CV_HANDLER(H, btAutoSaveClick);
  CV_HANDLER(H, btAutoLoadClick);
  CV_HANDLER(H, btLoadKurLinesClick);
  CV_HANDLER(H, Button8Click);
  CV_HANDLER(H, btClearKurLinesClick);
  CV_HANDLER(H, btCalcD0KurLinesClick);
  CV_HANDLER(H, btLoadKurucz_g46NClick);
  CV_HANDLER(H, btRepLLIDAClick);
  CV_HANDLER(H, btClearLLIDAClick);
  CV_HANDLER(H, edFormSizeApplyClick);
  CV_HANDLER(H, edCORASizeApplyClick);
  CV_HANDLER(H, EdExcelDecPointChange);
  CV_HANDLER(H, btSave4Click);
  CV_HANDLER(H, btLoad4Click);
  CV_HANDLER(H, btCurrentTestClick);
  CV_HANDLER(H, cbAtlasKindChange);
  CV_HANDLER(H, cbCTetaChange);
  CV_HANDLER(H, cbObsCaseChange);
  CV_HANDLER(H, cbAtlasLamsChange);
  CV_HANDLER(H, edAtlasLineChange);
  CV_HANDLER(H, btCancelWdLClick);
  CV_HANDLER(H, btLoadUNClick);
  CV_HANDLER(H, btPrintSpectrClick);
  CV_HANDLER(H, btTest_StartClick);
  CV_HANDLER(H, btTest3_StartClick);
  CV_HANDLER(H, btTest2_StartClick);
  CV_HANDLER(H, btRepDubleLinesClick);
  CV_HANDLER(H, btLoadLineObsVornClick);
  CV_HANDLER(H, btLoadLineVALDShortClick);
  CV_HANDLER(H, btLinesZeeStructClick);
  CV_HANDLER(H, btAtLevelsClick);
  RegisterUpkeepHandlers(H);
}

// The callbacks capture this tab, so they are emptied here; a call after the destructor would
// reach controls that no longer exist.
TTabStart::~TTabStart() { LineData().LambFields = {}; }

namespace {
// The sheet's rows move into a scrolling page, so that the window keeps its smallest height.
void ScrollRows(QWidget* Sheet) {
  QLayout* old = Sheet ? Sheet->layout() : nullptr;
  // A null sheet, or one without a layout, is left as it is.
  if (!old) return;
  auto* page = new QWidget;
  page->setObjectName(Sheet->objectName() + "Rows");
  auto* rows = new QVBoxLayout;
  rows->setContentsMargins(old->contentsMargins());
  rows->setSpacing(old->spacing());
  while (QLayoutItem* it = old->takeAt(0)) rows->addItem(it);
  page->setLayout(rows);  // takes the rows' widgets
  // The old layout is empty by now and has to go first: Qt does not give a widget a second layout
  // while it still has one.
  delete old;
  auto* scroll = new QScrollArea;
  scroll->setObjectName(Sheet->objectName() + "Scroll");
  scroll->setFrameShape(QFrame::NoFrame);
  // The page follows the size of the scroll area, so the rows still stretch with the window.
  scroll->setWidgetResizable(true);
  scroll->setWidget(page);
  auto* lay = new QVBoxLayout(Sheet);
  // The rows' margins were copied to the inner layout; zero here keeps them from being added
  // twice.
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(scroll);
}
}  // namespace

void TTabStart::BuildForm(QWidget* F, platform::TFormRegistry& R) {
  TFormTab::BuildForm(F, R);
  // Comes after the base call because it moves only the rows that the sheet's layout holds at this
  // moment.
  ScrollRows(Sheet());
}

void TTabStart::InstallLambFields() {
  // The order of the four callbacks is fixed by the members of LambFields: text of edLamb1, text
  // of edLamb2, focus on edLamb1, focus on edLamb2. Each calls Ready() before it touches its
  // field.
  LineData().LambFields = {[this] {
                             Ready();
                             return edLamb1->Text();
                           },
                           [this] {
                             Ready();
                             return edLamb2->Text();
                           },
                           [this] {
                             Ready();
                             FocusByProgram(edLamb1);
                           },
                           [this] {
                             Ready();
                             FocusByProgram(edLamb2);
                           }};
}

void TTabStart::btAutoSaveClick(TSender) {
  // NewSaveDir is a callback supplied from elsewhere, so it is tested before it is called.
  if (!LineData().NewSaveDir.Provided()) {
    WARNAbs("DBAutoSave: App не создан!"_cp);
    return;
  }
  // Asked for once, so that the job's name and the backup use the same folder.
  const std::string dir = LineData().NewSaveDir();
  auto job = std::make_shared<TJob>("AutoSave " + dir);
  Shell.StartDBJob(job, [dir](TJob& J, TDM& D) { FailUnless(J, DBBackup(J, D, dir)); });
}

void TTabStart::btAutoLoadClick(TSender) {
  const std::string dir = LineData().LastSaveDir();
  // An empty name means that there is nothing to restore from; no job is started.
  if (dir.empty()) {
    WARN("Директория автосохранения не найдена!"_cp);
    return;
  }
  auto job = std::make_shared<TJob>("AutoLoad " + dir);
  Shell.StartDBJob(job, [dir](TJob& J, TDM& D) { FailUnless(J, DBRestore(J, D, dir)); });
}

void TTabStart::btLoadKurLinesClick(TSender) {
  double from = 0, to = 0;
  // A refused range ends the handler before a job exists. The two numbers are then captured by
  // value, since the handler's locals are gone when the job runs.
  if (!GetLambFromTo(from, to)) return;
  auto job = std::make_shared<TJob>("LoadKurLines");
  Shell.StartDBJob(job, [from, to](TJob& J, TDM& D) {
    TKurImportResult result;
    FailUnless(J, LoadKurLines(J, D, from, to, result));
  });
}

void TTabStart::Button8Click(TSender) {
  double from = 0, to = 0;
  if (!GetLambFromTo(from, to)) return;
  auto job = std::make_shared<TJob>("Check_KurKey");
  // Shared by both lambdas: the job fills the list and the finish step opens it in the editor, but
  // only after Done, so a cancelled or failed check shows no partial list.
  auto list = std::make_shared<TStringList>();
  Shell.StartDBJob(
      job, [list, from, to](TJob& J, TDM&) { FailUnless(J, CheckKurKey(J, from, to, *list)); },
      [list](TJob& J) {
        if (J.State() == TJobState::Done && EdAssigned(Ed)) Ed->EdLoadSL("Check_KurKey", list.get());
      },
      false);
}

void TTabStart::RunCleanup(
    const std::string& Name,
    std::function<bool(TJob&, TDM&, const std::string&, const std::string&)> Work) {
  // The range is passed on as typed, without parsing, and is read before the job starts: later
  // edits of the two fields do not change a running clean-up. Work returns its success, which
  // FailUnless turns into the job's state.
  const std::string a = edLamb1->Text(), b = edLamb2->Text();
  auto job = std::make_shared<TJob>(Name);
  Shell.StartDBJob(job, [a, b, Work](TJob& J, TDM& D) { FailUnless(J, Work(J, D, a, b)); });
}

void TTabStart::btClearKurLinesClick(TSender) {
  double from = 0, to = 0;
  // The numbers serve only as a check that the range is accepted; RunCleanup reads the same fields
  // again as text.
  if (!GetLambFromTo(from, to)) return;
  RunCleanup("ClearKurLines", [](TJob& J, TDM& D, const std::string& A, const std::string& B) {
    TCleanupResult r;
    return ClearKurLines(J, D, A, B, r);
  });
}

void TTabStart::btCalcD0KurLinesClick(TSender) {
  double from = 0, to = 0;
  if (!GetLambFromTo(from, to)) return;
  if (!LUNNO) return;
  const std::string a = edLamb1->Text(), b = edLamb2->Text();
  auto job = std::make_shared<TJob>("CalcD0KurLines");
  // The job works on the object that LUNNO points to at the click. It holds a plain pointer, so
  // that object has to live until the job ends.
  TLUNNO* profiles = LUNNO;
  Shell.StartDBJob(job, [profiles, a, b](TJob& J, TDM& D) {
    FailUnless(J, CalcD0KurLines(J, D, *profiles, a, b));
  });
}

void TTabStart::btTest_StartClick(TSender) {
  RunCleanup("DelHyperFineLines", [](TJob& J, TDM& D, const std::string& A, const std::string& B) {
    TCleanupResult r;
    return DelHyperFineLines(J, D, A, B, r);
  });
}

void TTabStart::btTest3_StartClick(TSender) {
  // The two limits are extra parameters that RunCleanup does not know, so they travel inside the
  // lambda, as text like the range.
  const std::string hm = edWminHM->Text(), cv = edWminCV->Text();
  RunCleanup("DelKurDummyLines",
             [hm, cv](TJob& J, TDM& D, const std::string& A, const std::string& B) {
               TCleanupResult r;
               return DelKurDummyLines(J, D, A, B, hm, cv, r);
             });
}

void TTabStart::btTest2_StartClick(TSender) {
  // The choice is fixed at the click; switching the radio button during the job has no effect on
  // it.
  const bool del = rbDelLines->Checked();
  RunCleanup("DelHeavyLines", [del](TJob& J, TDM& D, const std::string& A, const std::string& B) {
    TCleanupResult r;
    return DelHeavyLines(J, D, A, B, del, r);
  });
}

void TTabStart::btRepDubleLinesClick(TSender) {
  const bool del = rbDelLines->Checked();
  RunCleanup("DelDubleLines", [del](TJob& J, TDM& D, const std::string& A, const std::string& B) {
    TCleanupResult r;
    return DelDubleLines(J, D, A, B, del, r);
  });
}

void TTabStart::btLoadLineObsVornClick(TSender) {
  auto job = std::make_shared<TJob>("Load LineObservVorn");
  // The finish step looks at this result whatever the job's state, since a reader error is of
  // interest just when the load did not succeed. ErrLine above 0 means that there is a place to
  // open; 0 opens nothing.
  auto r = std::make_shared<TLineImportResult>();
  Shell.StartDBJob(
      job, [r](TJob& J, TDM& D) { FailUnless(J, LoadLineObservVorn(J, D, *r)); },
      [r](TJob&) {
        // a reader error of the table: the editor opens at its place once the job is over
        if (r->ErrLine > 0) LineData().OpenAt(r->ErrText, r->ErrFile, r->ErrLine, r->ErrPos);
      });
}

void TTabStart::btLoadLineVALDShortClick(TSender) {
  // The source is the text in the editor, so without an editor and its memo there is nothing to
  // load.
  if (!EdAssigned(Ed) || !Ed->Memo) return;
  // the job reads a copy of the editor's text
  auto lines = std::make_shared<TStringList>();
  for (const std::string& l : Ed->Memo->Lines()) lines->Add(l);
  auto job = std::make_shared<TJob>("Load VALD Line Short");
  Shell.StartDBJob(job, [lines](TJob& J, TDM& D) {
    TLineImportResult r;
    FailUnless(J, LoadLineVALDShort(J, D, *lines, r));
  });
}

void TTabStart::btLinesZeeStructClick(TSender) {
  auto job = std::make_shared<TJob>("Calc Lines ZeeStructure");
  Shell.StartDBJob(job, [](TJob& J, TDM& D) {
    TLineImportResult r;
    FailUnless(J, FillLinesZeeStruct(J, D, r));
  });
}

void TTabStart::btAtLevelsClick(TSender) {
  std::string dir = edKuruczPath->Text();
  // Adds a separator only where one is missing: "/data/kur" and "levels.dat" give
  // "/data/kur/levels.dat", and "/data/kur/" gives the same. An empty folder adds none, because
  // "/levels.dat" would point to the root instead of the current directory.
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += "/";
  const std::string file = dir + cbKuruczFile->Text();
  // Checked before the job is made, so a wrong name is answered at once by a warning.
  if (!std::filesystem::is_regular_file(platform::SysPath(file))) {
    WARNAbs("Файл <"_cp + file + "> не найден!"_cp);
    return;
  }
  // Both choices are passed as list positions, so the order of the items in the two boxes is part
  // of the call to LoadAtLevels.
  const int32_t load = cbLevelLoad->ItemIndex(), rep = cbLevelRep->ItemIndex();
  auto job = std::make_shared<TJob>("LoadAtLevels");
  auto list = std::make_shared<TStringList>();
  // An empty Title after a finished job means that there is no report, and the editor is then left
  // alone.
  auto r = std::make_shared<TAtLevelsResult>();
  Shell.StartDBJob(
      job,
      [file, load, rep, list, r](TJob& J, TDM& D) {
        FailUnless(J, LoadAtLevels(J, D, file, load, rep, *list, *r));
      },
      [list, r](TJob& J) {
        if (J.State() == TJobState::Done && !r->Title.empty() && EdAssigned(Ed))
          Ed->EdLoadSL(r->Title, list.get());
      });
}

void TTabStart::btLoadKurucz_g46NClick(TSender) {
  auto job = std::make_shared<TJob>("Load Kurucz g4,g6,gNat");
  // Carries the counts from the job to the finish step. With Found 120 and Records 500 the panel
  // reads "Kurucz g4,g6,gNat: 120 из 500 линий"; a cancelled or failed job writes no such line.
  auto result = std::make_shared<TKurDampingResult>();
  const std::string folder = KuruczDir();
  Shell.StartDBJob(
      job,
      [result, folder](TJob& J, TDM& D) { FailUnless(J, LoadKuruczDamping(J, D, folder, *result)); },
      [result](TJob& J) {
        if (J.State() == TJobState::Done)
          ldlinks::Progress("Kurucz g4,g6,gNat: "_cp + IntStr(result->Found) + " из "_cp +
                   IntStr(result->Records) + " линий"_cp);
      });
}

// ---- the solar-atlas group ----

TAtlasForm TTabStart::AtlasFormFromControls() const {
  // A copy of the group's fields as they stand, mostly unparsed text. The item lists of
  // cbAtlasLams and cbCTeta are included because AtlasFormToControls can replace them.
  TAtlasForm f;
  f.Kind = cbAtlasKind->Text();
  f.Line = edAtlasLine->Text();
  f.Lams = cbAtlasLams->Text();
  f.LamsItems = cbAtlasLams->Items();
  f.FNamTpl = edFNamTpl->Text();
  f.ColLam = edColLam->Text();
  f.ColRI = edColRI->Text();
  f.ColCorrect = edColCorrect->Text();
  f.DLam = edDLam->Text();
  f.CTeta = cbCTeta->Text();
  f.CTetaItems = cbCTeta->Items();
  f.Path = edAtlasPath->Text();
  f.Quest = edObsLoadQUEST->Text();
  f.NSkip = edAtlasNSkip->Text();
  f.WmDLam = edWmDLam->Text();
  f.WpDLam = edWpDLam->Text();
  f.ObsCase = cbObsCase->Text();
  // isHidden gives the box's own flag. isVisible would also be false whenever a parent is hidden,
  // for example while another tab is in front, and writing that back would hide the box for good.
  f.ObsCaseVisible = !cbObsCase->isHidden();
  f.ObsCaseName = edObsCaseName->Text();
  f.NjuStep = edNjuStep->Text();
  f.LambdaNju = cbLambdaNju->Text();
  f.KLamNjuIndex = cbKLamNju->ItemIndex();
  f.KLamNju = edKLamNju->Text();
  f.UsenAir = cbUsenAir->Checked();
  return f;
}

void TTabStart::AtlasFormToControls(const TAtlasForm& F) {
  // Writes only a differing text, which avoids needless change signals and keeps the cursor in
  // place. Kind and ObsCase are inputs only: this method writes neither of them back.
  auto setEdit = [](platform::TEdit* E, const std::string& T) {
    if (E->Text() != T) E->SetText(T);
  };
  // edAtlasLineChange itself ends in this method, so a change signal from this write could start
  // the whole chain again.
  edAtlasLine->blockSignals(true);
  setEdit(edAtlasLine, F.Line);
  edAtlasLine->blockSignals(false);
  // The list is rebuilt only when it differs. The current text is put back after the rebuild,
  // because clearing the items can change it; the comparison with F.Lams below then decides the
  // final text.
  if (cbAtlasLams->Items() != F.LamsItems) {
    const std::string t = cbAtlasLams->Text();
    cbAtlasLams->ClearItems();
    for (const std::string& i : F.LamsItems) cbAtlasLams->AddItem(i);
    cbAtlasLams->SetText(t);
  }
  if (cbAtlasLams->Text() != F.Lams) cbAtlasLams->SetText(F.Lams);
  setEdit(edFNamTpl, F.FNamTpl);
  setEdit(edColLam, F.ColLam);
  setEdit(edColRI, F.ColRI);
  setEdit(edColCorrect, F.ColCorrect);
  setEdit(edDLam, F.DLam);
  // No text is saved here as it is for cbAtlasLams: the next statement sets F.CTeta wherever the
  // rebuild left something else.
  if (cbCTeta->Items() != F.CTetaItems) {
    cbCTeta->ClearItems();
    for (const std::string& i : F.CTetaItems) cbCTeta->AddItem(i);
  }
  if (cbCTeta->Text() != F.CTeta) cbCTeta->SetText(F.CTeta);
  setEdit(edAtlasPath, F.Path);
  setEdit(edObsLoadQUEST, F.Quest);
  setEdit(edAtlasNSkip, F.NSkip);
  setEdit(edWmDLam, F.WmDLam);
  setEdit(edWpDLam, F.WpDLam);
  cbObsCase->setVisible(F.ObsCaseVisible);
  setEdit(edObsCaseName, F.ObsCaseName);
  setEdit(edNjuStep, F.NjuStep);
  cbLambdaNju->SetText(F.LambdaNju);
  cbKLamNju->SetItemIndex(F.KLamNjuIndex);
  setEdit(edKLamNju, F.KLamNju);
  cbUsenAir->SetChecked(F.UsenAir);
}

void TTabStart::Show() {
  // Has to run before shown_ is set, since it is told from that flag whether this is the first
  // show.
  UpkeepShow(!shown_);
  if (!shown_) {
    shown_ = true;
    TAtlasForm f = AtlasFormFromControls();
    AtlasKindChange(f);
    AtlasFormToControls(f);
  }
  // A filled line field decides: the line is looked up again in the database. Only when it is
  // blank does the choice in cbAtlasLams drive the refresh.
  if (!TrimCtl(edAtlasLine->Text()).empty())
    edAtlasLineChange({});
  else
    cbAtlasLamsChange({});
}

void TTabStart::cbAtlasKindChange(TSender) {
  // The pattern of the four combo-box handlers: take a snapshot, let one atlas rule change it,
  // write it back. The rule never touches a control, so it needs no knowledge of the window.
  TAtlasForm f = AtlasFormFromControls();
  AtlasKindChange(f);
  AtlasFormToControls(f);
}

void TTabStart::cbCTetaChange(TSender) {
  TAtlasForm f = AtlasFormFromControls();
  AtlasCTetaChange(f);
  AtlasFormToControls(f);
}

void TTabStart::cbObsCaseChange(TSender) {
  TAtlasForm f = AtlasFormFromControls();
  AtlasObsCaseChange(f);
  AtlasFormToControls(f);
}

void TTabStart::cbAtlasLamsChange(TSender) {
  TAtlasForm f = AtlasFormFromControls();
  AtlasLamsChange(f);
  AtlasFormToControls(f);
}

void TTabStart::edAtlasLineChange(TSender) {
  const std::string id = TrimCtl(edAtlasLine->Text());
  // Returns without a message, as do the other exits below: while an identifier is being typed,
  // most of its states match no line.
  if (id.empty() || !DM || !DM->Connected()) return;
  TcvTable& lines = DM->ADOLines_;
  // Closing and reopening the table makes Locate search the records as they are now, including
  // those a job has changed over its own connection.
  lines.Close();
  lines.Open();
  if (!lines.Locate("LIN6", TextValue(id))) return;
  TAtlasForm f = AtlasFormFromControls();
  EnsureAtlasVariator(f.Quest, AtlasLoadStep);
  double lam = 0;
  if (!AtlasLoadLine(id, lam)) return;
  AtlasSetSpotCaseByLam(f, lam);
  // Reached only when the line was found and loaded; an earlier exit leaves the fields as the user
  // typed them.
  AtlasFormToControls(f);
}

void TTabStart::btCancelWdLClick(TSender) {
  edWmDLam->SetText("0");
  edWpDLam->SetText("0");
}

namespace {
void FocusAtlasField(TTabStart& T, const std::string& Name) {
  // An empty name means no field to blame. It must not reach findChild, which could match some
  // child without a name. A name that is not on the sheet gives null and moves no focus.
  if (Name.empty()) return;
  if (QWidget* w = T.Sheet()->findChild<QWidget*>(QString::fromStdString(Name))) FocusByProgram(w);
}
}  // namespace

void TTabStart::btLoadUNClick(TSender) {
  // Counted before the fields are checked, so a refused attempt uses up a number too: after a
  // refused first click, the next load has step 2.
  ++AtlasLoadStep;
  TAtlasForm f = AtlasFormFromControls();
  auto plan = std::make_shared<TAtlasPlan>();
  // Fills the plan for the job. On refusal f.Focus names the field to correct, and neither the
  // controls nor the profiles have been changed here.
  if (!AtlasPrepare(f, App->sRoot, *plan)) {
    FocusAtlasField(*this, f.Focus);
    return;
  }
  AtlasFormToControls(f);
  auto data = std::make_shared<TAtlasData>();
  auto job = std::make_shared<TJob>("Атлас "_cp + plan->Line);
  // Copied now, because another click can raise AtlasLoadStep, and the quest field can be edited,
  // before the finish step uses them.
  const int32_t step = AtlasLoadStep;
  const std::string quest = f.Quest;
  Jobs.Start(
      job,
      [plan, data](TJob& J) {
        // A cancelled read also returns false; the second test keeps it cancelled instead of
        // failed.
        if (!AtlasRead(&J, *plan, *data) && !J.Cancelled()) J.Fail("Атлас не загружен"_cp);
      },
      [plan, data, step, quest](TJob& J) {
        // LUNNO is tested here, at the moment of use, since the time of the job lies between the
        // click and this step.
        if (J.State() != TJobState::Done || !LUNNO) return;
        std::vector<std::unique_ptr<TUNNO>> made = AtlasMake(*plan, *data, step, quest);
        TUNNO* last = nullptr;
        // The list takes over each profile; the pointer that Add returns is what remains usable
        // for the graph, as the entries of made are empty after the move.
        for (auto& u : made) last = LUNNO->Add(std::move(u));
        // The moved entries are null but still in the vector, so its size is the number of
        // profiles added.
        ldlinks::Progress("Атлас: профилей "_cp + IntStr(static_cast<int32_t>(made.size())) + " (" +
                 plan->Line + ")");
        // One graph at most: the last profile added, and none when the plan asks for AllCos or
        // nothing was made.
        if (!plan->AllCos && last && PrepPictPlotter()) {
          TARe x, y;
          last->GetFullLam(x);
          last->CopyUParFull("RI", y);
          PLOTTER->NewGraph(x, y, 1, PLOTTER->kT, "-.K", plan->Line, "LAMB", "RI", "A", "");
          PLOTTER->PlayOnce();
        }
      });
}

// The dump reads the window only: the working variator is left as it is.
void TTabStart::btPrintSpectrClick(TSender) {
  WARNAbs("Проверь формирование VARI внутри процедуры - оно здесь лишнее???"_cp);
  TAtlasForm f = AtlasFormFromControls();
  auto plan = std::make_shared<TAtlasPlan>();
  // Takes the place of AtlasPrepare for the dump. AtlasLoadLine is handed over as a function, and
  // a refusal names its field in f.Focus as in btLoadUNClick.
  if (!AtlasCheckFields(f, App->sRoot, AtlasLoadLine, *plan)) {
    FocusAtlasField(*this, f.Focus);
    return;
  }
  // The job gathers plain strings; the editor's list is made from them only after Done.
  auto lines = std::make_shared<std::vector<std::string>>();
  auto job = std::make_shared<TJob>("AtlasFragment");
  Jobs.Start(
      job, [plan, lines](TJob& J) { FailUnless(J, AtlasDump(&J, *plan, *lines)); },
      [lines](TJob& J) {
        if (J.State() != TJobState::Done || !EdAssigned(Ed)) return;
        TStringList sl;
        for (const std::string& l : *lines) sl.Add(l);
        Ed->EdLoadSL("AtlasFragment", &sl);
      });
}

void TTabStart::btRepLLIDAClick(TSender) {
  // Stays empty when there is no line list, and the report then opens without lines.
  TStringList sl;
  if (LLIDA)
    for (int32_t i = 0; i < LLIDA->Count(); ++i) sl.Add((*LLIDA)[i]->sRepLLIDA());
  if (EdAssigned(Ed)) Ed->EdLoadSL("LLIDA Report", &sl);
}

void TTabStart::btClearLLIDAClick(TSender) {
  if (LLIDA) LLIDA->ClearAll();
  // Cleared even when LLIDA is null, so no line name outlives the list.
  Cont().sLIN.clear();
  Cont().sLINFull.clear();
}

// ---- utilities ----

void TTabStart::edFormSizeApplyClick(TSender) {
  const int32_t w = ValInt(edFormW->Text()), h = ValInt(edFormH->Text());
  if (FPict) FPict->SetOuterSize(w, h);
}

void TTabStart::edCORASizeApplyClick(TSender) {
  const int32_t w = ValInt(edCORAW->Text()), h = ValInt(edCORAH->Text());
  if (!FPict) return;
  int32_t ow = 0, oh = 0, cw = 0, ch = 0;
  FPict->OuterSize(ow, oh);
  FPict->ClientSize(cw, ch);
  // Outer minus client size is the frame, and the wanted drawing area is added to it. With an
  // outer size of 820x640, a client size of 800x600 and 1000x700 wanted, the window becomes
  // 1020x740.
  FPict->SetOuterSize(ow + w - cw, oh + h - ch);
}

void TTabStart::EdExcelDecPointChange(TSender) {
  const std::string t = EdExcelDecPoint->Text();
  // Only the first character counts, so ",5" sets the comma. A field emptied during editing keeps
  // the previous point.
  if (!t.empty()) ExcelDecPoint = t[0];
}

namespace {
// The controls of the four groups in clipboard order.
std::array<std::vector<QWidget*>, 4> FITSGroupControls(TTabStart& T) {
  // This order is the clipboard format for both saving and loading: groups of 4, 5, 4 and 5
  // values, with the fields of cbFITS5 before those of cbFITS3. A changed order would put texts
  // copied earlier into the wrong fields.
  return {{{T.cbFITS1, T.cbFITSop1, T.cbFITS2, T.edFITSop1},
           {T.cbFITS5, T.cbFITSop3, T.cbFITS6, T.edFITSop3, T.cbFITSop13},
           {T.cbFITS3, T.cbFITSop2, T.cbFITS4, T.edFITSop2},
           {T.cbFITS7, T.cbFITSop4, T.cbFITS8, T.edFITSop4, T.cbFITSop24}}};
}
std::string ControlText(QWidget* W) {
  if (auto* c = dynamic_cast<platform::TComboBox*>(W)) return c->Text();
  if (auto* e = dynamic_cast<platform::TEdit*>(W)) return e->Text();
  // Any other control gives an empty text, so it still holds its place in the group.
  return std::string();
}
void SetControlText(QWidget* W, const std::string& T) {
  if (auto* c = dynamic_cast<platform::TComboBox*>(W)) c->SetText(T);
  if (auto* e = dynamic_cast<platform::TEdit*>(W)) e->SetText(T);
}
}  // namespace

void TTabStart::btSave4Click(TSender) {
  startutils::TFITSGroups g;
  const auto controls = FITSGroupControls(*this);
  for (size_t i = 0; i < 4; ++i)
    for (QWidget* w : controls[i]) g[i].push_back(ControlText(w));
  platform::SetClipboardText(startutils::FITSGroupsText(g));
}

void TTabStart::btLoad4Click(TSender) {
  startutils::TFITSGroups g;
  std::string error;
  // The whole text is parsed before the first control is written, so a text that is refused
  // changes no field.
  if (!startutils::FITSGroupsFromText(platform::ClipboardText(), g, error)) {
    WARNAbs(error);
    return;
  }
  const auto controls = FITSGroupControls(*this);
  // Stops at the shorter side: a group with 3 values for 5 controls sets the first 3 and leaves
  // the other 2, and surplus values are ignored.
  for (size_t i = 0; i < 4; ++i)
    for (size_t k = 0; k < controls[i].size() && k < g[i].size(); ++k)
      SetControlText(controls[i][k], g[i][k]);
}

void TTabStart::btCurrentTestClick(TSender) {
  // One field carries three arguments, and they are not passed in the order typed. "1000 0.5 20"
  // with "2" in edKurStr100 calls TestRandomGauss(1000, 20, 2, 0.5).
  const std::string w = edCurKurNam->Text();
  TestRandomGauss(ValInt(WordN(w, 1)), ValInt(WordN(w, 3)), ValReal(edKurStr100->Text()),
                  ValReal(WordN(w, 2)));
}
