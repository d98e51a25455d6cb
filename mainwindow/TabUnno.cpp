/*
 * Drives the tab that lists line profiles in a grid: filters, pages, measured column groups, edits
 * and reports. The widgets' state is gathered into a TUnnoFillIn, UnnoFill turns it and the
 * profile list into rows of texts, and ngUnnoFill puts those into the grid. Grid rows lead back to
 * profiles through the index in their GxUIdx cell. Long operations run on copies in a job, and its
 * end puts the results into the list's profiles, found again by AddNo. Told keeps measures between
 * fills, so whatever changes a profile must make Told forget it before the next fill.
 */
#include "mainwindow/TabUnno.h"

#include <QLineEdit>
#include <mutex>

#include <QBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvDirs.h"
#include "app/cvEd.h"
#include "foundation/cvClock.h"
#include "foundation/cvIntOf.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvTunes.h"
#include "foundation/cvWarnBatch.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/PictPlotter.h"
#include "models/cvOTL.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "plotting/cvGRAD.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvPlotHost.h"
#include "synthesis/cvSynServices.h"
#include "synthesis/fit/cvFitReports.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"

namespace {

// Windows virtual-key codes, as E.Key carries them.
constexpr uint16_t kUp = 38, kDown = 40, kPrior = 33, kNext = 34;

// Gives null as long as there is no App. Flags then read as off and setting one does nothing, so
// callers need no check of their own.
TTunes* Common() { return App ? App->TunCommon.get() : nullptr; }
bool CommonFlag(const std::string& Key) { return Common() && Common()->Flag(Key); }
void SetCommonFlag(const std::string& Key, bool On) {
  if (Common()) Common()->SetBool(Key, On);
}

// Makes a name fit for use inside a settings key: "A=1" becomes "A:1". The code that reads a flag
// and the code that writes it must both go through here, or they would use different keys.
std::string Colon(std::string S) {
  std::replace(S.begin(), S.end(), '=', ':');
  return S;
}

bool NumText(const std::string& S, double& X) { return UnnoNumber(S, X); }

// A cell the grid doesn't have reads as empty text.
std::string CellText(TFormCvGrid* G, int C, int R) {
  TCell* c = G->Cell(C, R);
  return c ? c->GetAsText() : std::string();
}

bool CellChecked(TFormCvGrid* G, int C, int R) {
  TCell* c = G->Cell(C, R);
  return c && c->GetAsBoolean();
}

// Gives -1 when the grid has no column of that name.
int Col(TFormCvGrid* G, const char* Name) {
  TGxCustomColumn* c = G->ColumnByName(Name);
  return c ? G->Columns().IndexOf(c) : -1;
}

std::string ColCaption(TGxCustomColumn* C) { return gx::A(C->Header().Caption()); }

// The copies' Stokes arrays and what goes with them moved into the list's profile.
void TakeArrays(TUNNO& D, TUNNO& S) {
  // What was derived from the old arrays goes before the new arrays come in. Callers that also
  // carry measured results must therefore write them after this call, not before it.
  D.FreeSplines();
  D.FreeSplinesB();
  D.ResetDerived();
  D.NDL = S.NDL;
  D.KSym = S.KSym;
  D.ILAM = S.ILAM;
  D.StoredHalf = S.StoredHalf;
  D.KCONT = S.KCONT;
  D.Vma = S.Vma;
  D.DLA = S.DLA;
  D.DLG = S.DLG;
  D.VmaCur = S.VmaCur;
  // The arrays are moved, not copied. S is a job's working copy that is dropped afterwards, so
  // nothing may read its arrays once this has run.
  D.UK = std::move(S.UK);
  D.UNN = std::move(S.UNN);
  D.UL = std::move(S.UL);
  D.UI = std::move(S.UI);
  D.UQ = std::move(S.UQ);
  D.UU = std::move(S.UU);
  D.UV = std::move(S.UV);
  D.UIB = std::move(S.UIB);
  D.UQB = std::move(S.UQB);
  D.UUB = std::move(S.UUB);
  D.UVB = std::move(S.UVB);
  D.UIC = std::move(S.UIC);
  D.UQC = std::move(S.UQC);
  D.UUC = std::move(S.UUC);
  D.UVC = std::move(S.UVC);
}

// A working copy: the record, its arrays and the analysis inputs (the blurred arrays too).
std::unique_ptr<TUNNO> WorkCopy(const TUNNO& S) {
  // CopyFrom is followed by the inputs set by hand. An input that the analysis comes to need, and
  // that CopyFrom doesn't carry, has to be added here, otherwise a job would work with the default
  // of a fresh TUNNO.
  auto c = std::make_unique<TUNNO>();
  c->CopyFrom(S);
  c->UIB = S.UIB;
  c->UQB = S.UQB;
  c->UUB = S.UUB;
  c->UVB = S.UVB;
  c->UK = S.UK;
  c->UNN = S.UNN;
  c->Vma = S.Vma;
  c->DLA = S.DLA;
  c->DLG = S.DLG;
  c->RStep = S.RStep;
  c->DCut = S.DCut;
  c->wL1 = S.wL1;
  c->wL2 = S.wL2;
  c->LamSh = S.LamSh;
  return c;
}

}  // namespace

namespace {
// edLam0_for_Pu as the profile reports of a job read it (kept by the window's thread)
std::mutex Lam0Lock;
// Guarded by Lam0Lock: the field's change event writes it in the window's thread while a job may
// be reading it through the function installed in RegisterHandlers.
std::string Lam0Text;
}  // namespace

// (a job reads the text as it was when the job started: a change made meanwhile is kept for its
// end by the event gate)
void TTabUnno::edLam0_for_PuChange(TSender) {
  std::lock_guard<std::mutex> g(Lam0Lock);
  Lam0Text = edLam0_for_Pu->Text();
}

void TTabUnno::RegisterHandlers(platform::THandlerRegistry& H) {
  TCorvestaTab::RegisterHandlers(H);
  // The reader hands out a copy of the text made under the lock, so profile reports inside a job
  // don't touch the edit field.
  Synthesis().Lam0ForPu.Install([] {
    std::lock_guard<std::mutex> g(Lam0Lock);
    return Lam0Text;
  });
  // One handler for each group button, named after its control plus "Click". The switch is
  // captured by value, so each handler keeps its own.
  for (int s = 0; s < US_Count; ++s) {
    const auto sw = static_cast<TUnnoSwitch>(s);
    H.Add(std::string(UnnoButton(sw).Control) + "Click", [this, sw](TSender) { GroupClick(sw); });
  }
  CV_HANDLER(H, ngUnnoSelectCell);
  CV_HANDLER(H, ngUnnoKeyDown);
  CV_HANDLER(H, edngUNNOpageChange);
  CV_HANDLER(H, edLam0_for_PuChange);
  CV_HANDLER(H, btngUNNOPagesClick);
  CV_JOB_FREE_HANDLER(H, btUnnoOneClick);
  CV_HANDLER(H, btGUnnoClick);
  CV_HANDLER(H, ngUnnoHeaderClick);
  CV_HANDLER(H, ngUnnoAfterRowMove);
  // These events are registered with handlers that do nothing on purpose: the names are known, but
  // no action follows.
  H.Add("ngUnnoKeyUp", [](TSender) {});
  H.Add("ngUnnoVerticalScroll", [](TSender) {});
  H.Add("btUnnoTestClick", [](TSender) {});
  CV_HANDLER(H, ngQUESTAfterEdit);
  CV_HANDLER(H, ngULINAfterEdit);
  CV_HANDLER(H, ngULINCellClick);
  CV_HANDLER(H, btKeyFilterClick);
  H.Add("btFILTsVARIClick", [this](TSender) { ngUnnoFill(); });
  CV_HANDLER(H, btLUNNO_FiltersClick);
  CV_JOB_FREE_HANDLER(H, btBlurClick);
  CV_JOB_FREE_HANDLER(H, btApplyBlurClick);
  CV_JOB_FREE_HANDLER(H, btApplyBlurAllClick);
  CV_HANDLER(H, cbUnnoBlurChange);
  CV_JOB_FREE_HANDLER(H, btNormToContClick);
  CV_HANDLER(H, btUNSpreadClick);
  CV_JOB_FREE_HANDLER(H, btUNSpreadAllClick);
  CV_HANDLER(H, btUNsetWLClick);
  CV_HANDLER(H, ngUnnoAfterEdit);
  CV_HANDLER(H, btUNsetDCutClick);
  CV_HANDLER(H, btngUNNOClearClick);
  CV_JOB_FREE_HANDLER(H, btRunTestClick);
  CV_JOB_FREE_HANDLER(H, btFill_HMClick);
  CV_JOB_FREE_HANDLER(H, btFill_CVClick);
  CV_JOB_FREE_HANDLER(H, BitBtn1Click);
  CV_JOB_FREE_HANDLER(H, btCFRFClick);
  CV_HANDLER(H, btUnnoPrintClick);
  CV_JOB_FREE_HANDLER(H, btUnnoOnePrintClick);
  CV_JOB_FREE_HANDLER(H, btUnnoCustomPrintClick);
  CV_JOB_FREE_HANDLER(H, btUNNOvarPrintClick);
}

// ---------------------------------------------------------------- showing

void TTabUnno::TabUnnoShow() {
  // (the profile list is a running job's: the table is shown when it has ended)
  if (ShowAfterJob()) return;
  Shell.ProjTab().TabProjShow();
  // Done at the first show only: the buttons take their saved state and their columns follow. The
  // computed groups US_b, US_b9 and US_B are not in the list, because their columns need a job to
  // measure the rows first (see GroupClick).
  if (!UnnoTabReady) {
    UnnoTabReady = true;
    for (TUnnoSwitch s : {US_K, US_D, US_W, US_WH, US_R, US_L, US_T}) {
      auto* b = Shell.ControlAs<platform::TSpeedButton>(UnnoButton(s).Control);
      if (b) b->SetDown(CommonFlag(UnnoButton(s).Key));
      ShowGroup(s);
    }
  }
  // Must come before the fill, which takes its page length from Page.PageRows.
  UnnoRowsPerPage();
  UnnoPaged = btngUNNOPages->Down();
  UnnoPageGuard = false;
  // The profile box is a shared control, brought into this tab's panel at each show. Qt hides a
  // widget when its parent changes, hence the show() after the move.
  if (auto* one = Shell.ControlAs<QWidget>("cbOneCont")) {
    one->setParent(PanelOneCont);
    if (PanelOneCont->layout()) PanelOneCont->layout()->addWidget(one);
    one->show();
  }
  // The table is filled before FillUnnoParamGrid, which takes its names from the slot column
  // captions that the fill sets.
  UnnoRefresh();
  CORAFillOneCont();
  FillUnnoParamGrid();
  ShowUnnoFilterPanel();
}

// The filter grids come first: the fill reads their ticked rows as its filter.
void TTabUnno::UnnoRefresh() {
  FillUnnoFilterGrids();
  ngUnnoFill();
}

void TTabUnno::UnnoRowsPerPage() {
  // Whole rows that fit the grid's height, less one. A row takes its size plus 2, and 16 stands in
  // for an unset size. With a height of 400 and rows of 16 that is 400 / 18 = 22, so 21 rows. A
  // very low grid still gets one row.
  const int rs = ngUnno->RowSize() > 0 ? ngUnno->RowSize() : 16;
  int32_t rows = ngUnno->height() / (rs + 2) - 1;
  if (rows < 1) rows = 1;
  Page.PageRows = rows;
  lbngUNNOstrperpg->SetCaption(IntStr(rows));
}

void TTabUnno::CORAFillOneCont() {
  auto* one = Shell.ControlAs<platform::TComboBox>("cbOneCont");
  if (!one) return;
  // The chosen position is kept over the rebuild when it still exists, else the first item is
  // taken. Items 0 to n-1 are the list's indices and a blank one is added after them, meaning "no
  // profile". With 3 profiles the box has 4 items, so an old position of 5 falls back to 0. An
  // empty list leaves the box empty.
  const int32_t prev = one->ItemIndex();
  one->ClearItems();
  const int32_t n = LUNNO ? LUNNO->Count() : 0;
  if (n == 0) return;
  for (int32_t i = 0; i < n; ++i) one->AddItem(IntStr(i));
  one->AddItem(" ");
  one->SetItemIndex(prev >= 0 && prev < one->ItemCount() ? prev : 0);
}

// Item positions equal list indices, so the position is the answer. A missing box, no choice or
// the blank last item gives -1. The result is not compared with the list's present count; callers
// do that before they use it.
int32_t TTabUnno::CurrentProfile() const {
  auto* one = Shell.ControlAs<platform::TComboBox>("cbOneCont");
  if (!one) return -1;
  const int32_t i = one->ItemIndex();
  if (i < 0 || TrimSp(one->Text()).empty()) return -1;
  return i;
}

// ---------------------------------------------------------------- the fill

TUnnoFillIn TTabUnno::FillInput() {
  // Collects everything the fill depends on, so that UnnoFill needs no widgets. Numbers are passed
  // as the text the user typed: the fill parses them and reports a bad one through its Stop value.
  // Told is handed over as a pointer to this tab's own store, so the fill can both use and add
  // measures.
  TUnnoFillIn in;
  for (int s = 0; s < US_Count; ++s) {
    auto* b =
        Shell.ControlAs<platform::TSpeedButton>(UnnoButton(static_cast<TUnnoSwitch>(s)).Control);
    in.On[static_cast<size_t>(s)] = b && b->Down();
  }
  in.Paged = btngUNNOPages->Down();
  in.PageRows = Page.PageRows;
  in.sVariFilter = edsVARIFiltr->Text();
  in.sVariFilterOn = btFILTsVARI->Down();
  // Only ticked rows become filter conditions, as pairs of parameter name and wanted value. The
  // quest and line grids below are read the same way.
  const int on = Col(ngUPARAM, "GxUPOn"), nm = Col(ngUPARAM, "GxUPName"), vl = Col(ngUPARAM, "GxUPVal");
  for (int r = 0; r < ngUPARAM->RowCount(); ++r)
    if (CellChecked(ngUPARAM, on, r))
      in.ParamFilter.emplace_back(CellText(ngUPARAM, nm, r), CellText(ngUPARAM, vl, r));
  in.SplitMin = edSplitMin->Text();
  in.SplitMax = edSplitMax->Text();
  in.DLam = edUnnoDLam->Text();
  in.LevelMode = cbUnnoLevel->Text();
  in.Level = edUnnoLevel->Text();
  const int qo = Col(ngQUEST, "GxQUOn"), qn = Col(ngQUEST, "GxQUName");
  for (int r = 0; r < ngQUEST->RowCount(); ++r)
    if (CellChecked(ngQUEST, qo, r)) in.Quests.push_back(CellText(ngQUEST, qn, r));
  const int lo = Col(ngULIN, "GxULOn"), ln = Col(ngULIN, "GxULLin6");
  for (int r = 0; r < ngULIN->RowCount(); ++r)
    if (CellChecked(ngULIN, lo, r)) in.Lines.push_back(CellText(ngULIN, ln, r));
  in.WLine = WLine();
  in.KMul = KMul();
  in.Told = &Told;
  return in;
}

void TTabUnno::ngUnnoFill() {
  if (!LUNNO) return;
  // While a job runs the fill is put off to its end and starts again from the top, so it reads the
  // widgets as they are by then.
  if (Jobs.Busy()) {
    Jobs.AfterJob("", [this] { ngUnnoFill(); });
    return;
  }
  UnnoPaged = btngUNNOPages->Down();
  const TUnnoFillIn in = FillInput();
  TUnnoFillOut out;
  // the fill's warnings in one box (a job's end fills outside a user's action)
  struct TBatch {
    TBatch() { BeginWarnBatch(); }
    ~TBatch() { EndWarnBatch(); }
  } batch;
  ngUnno->BeginUpdate();
  // Closes the grid's update on each way out, early returns and exceptions included. It is
  // declared after the batch and so destroyed before it: the grid is usable again by the time the
  // collected warnings come out.
  struct TEnd {
    TFormCvGrid* G;
    ~TEnd() { G->EndUpdate(); }
  } end{ngUnno};
  try {
    UnnoFill(LUNNO, VariCtx().LVARI, in, Page, out);
  } catch (...) {
    // After a failure, rows that don't match the filters must not stay. The old ones are kept only
    // when the fill had already set a stop reason and had not yet cleared them.
    if (out.RowsCleared || out.Stop == TUnnoStop::None) ngUnno->ClearRows();
    throw;
  }
  // The fill may hand back other split limits than it was given. The fields are rewritten only
  // when they differ, which spares needless change events.
  if (out.SplitMin != in.SplitMin) edSplitMin->SetText(out.SplitMin);
  if (out.SplitMax != in.SplitMax) edSplitMax->SetText(out.SplitMax);
  // This stop leaves before ClearRows, so the old rows stay in view. The two level stops below
  // come after it and leave the table empty.
  if (out.Stop == TUnnoStop::BadDLam) {
    edUnnoDLam->SetText("0");
    FocusByProgram(edUnnoDLam);
    return;
  }
  ngUnno->ClearRows();
  if (out.Stop == TUnnoStop::BadLevelMode) {
    FocusByProgram(cbUnnoLevel);
    return;
  }
  if (out.Stop == TUnnoStop::BadLevel) {
    FocusByProgram(edUnnoLevel);
    return;
  }
  // An empty text means the fill has no new first row to show, so the field keeps its own.
  if (!out.FirstRowText.empty()) edngUNNOstr1->SetText(out.FirstRowText);
  // the variable-field columns
  bool any = false;
  // Slots count from 1 and out.Slots from 0, so slot 1 takes Slots[0]. The captions are more than
  // headings: FillUnnoParamGrid and btKeyFilterClick use them as parameter names, so an unused
  // slot has its caption emptied too.
  for (int s = 1; s <= kUnnoSlots; ++s) {
    TGxCustomColumn* c = ngUnno->Columns().Column(UnnoSlotColumn(s));
    const std::string& key = out.Slots[static_cast<size_t>(s - 1)];
    c->SetVisible(!key.empty());
    c->Header().SetCaption(gx::W(key));
    any = any || !key.empty();
  }
  // The column is hidden but stays in the grid: ngUnnoSelectCell, the custom report and CF/RF
  // still read its cells.
  if (any) ngUnno->Columns().Column(UnnoColumnIndex("GxUsVari"))->SetVisible(false);
  if (out.AnyProfile)
    for (const auto& [c, v] : UnnoIQUVColumns(out.IQUV, in.On)) ngUnno->Columns().Column(c)->SetVisible(v);
  lastIQUV_ = out.IQUV;
  // All rows are added in one go. Empty texts are then skipped, which relies on the rows being new
  // and not reused.
  const int n = static_cast<int>(out.Rows.size());
  if (n > 0) ngUnno->AddRows(n);
  for (int r = 0; r < n; ++r) {
    const auto& row = out.Rows[static_cast<size_t>(r)];
    for (int c = 0; c < kUnnoColumns; ++c)
      if (!row[static_cast<size_t>(c)].empty()) ngUnno->CellAt(c, r)->SetAsText(row[static_cast<size_t>(c)]);
  }
  // every value and caption read whole
  ngUnno->FitColumnsToTexts();
}

// Makes the columns of a group follow its button. It reads the button's present state, so a caller
// that changes the button has to do so first. A button that can't be found counts as up and hides
// the group.
void TTabUnno::ShowGroup(TUnnoSwitch S) {
  const TUnnoButton& b = UnnoButton(S);
  auto* btn = Shell.ControlAs<platform::TSpeedButton>(b.Control);
  const bool down = btn && btn->Down();
  // every column, not only when the first differs: a fill of intensity profiles hides the first
  // M column and leaves the others of the group shown
  for (const char* n : b.Columns)
    if (TGxCustomColumn* c = ngUnno->ColumnByName(n)) c->SetVisible(down);
}

// ---------------------------------------------------------------- group buttons

void TTabUnno::GroupClick(TUnnoSwitch S) {
  const TUnnoButton& b = UnnoButton(S);
  // the line filter's one-line button runs the DD handler: it reads btUnnoDD
  auto* btn = Shell.ControlAs<platform::TSpeedButton>(b.Control);
  // The pressed state is saved at once, before it is known whether a computed group can be
  // measured. The ended function below takes it back if it can't.
  const bool down = btn && btn->Down();
  SetCommonFlag(b.Key, down);
  // Releasing a button, or pressing one whose group the fill measures itself, is settled here
  // without a job. Only pressing US_b, US_b9 or US_B goes on.
  if (!down || (S != US_b && S != US_b9 && S != US_B)) {
    ShowGroup(S);
    if (down) {
      Told.ForgetGroup(S);  // the group measures every row anew
      ngUnnoFill();
    }
    return;
  }
  // the computed group shows once its job has measured the rows; without the measures the
  // button comes up again
  auto ended = [this, S](bool Applied) {
    if (!Applied) {
      if (auto* b = Shell.ControlAs<platform::TSpeedButton>(UnnoButton(S).Control)) b->SetDown(false);
      SetCommonFlag(UnnoButton(S).Key, false);
    }
    // Comes after the button may have been put up, because ShowGroup goes by the button.
    ShowGroup(S);
    if (Applied) ngUnnoFill();
  };
  // Only the profiles now in the table are measured, so with paging on this is the shown page.
  const std::vector<int32_t> idx = RowIdxs();
  if (S == US_b) {
    double step = 0;
    if (!NumText(edUnnoRStep->Text(), step)) {
      WARNAbs("Неправильное число в поле \"Шаг для бисектора\" <"_cp + edUnnoRStep->Text() +
              "> - не число!"_cp);
      FocusByProgram(edUnnoRStep);
      return;
    }
    // The step is in percent, so it sets how many levels are cut: 100 / step. The smallest step
    // allowed is therefore 100 / kUnnoMaxLevels, and 0 stands for the default of 0.5 %.
    if (!UnnoStepBounded(step)) {
      WARNAbs("Шаг для бисектора <"_cp + edUnnoRStep->Text() + "> %: нужен 0 (шаг 0.5 %) или от "_cp +
              ShortSt(5, 100.0 / kUnnoMaxLevels) + " % (уровней не больше "_cp +
              IntStr(kUnnoMaxLevels) + ")");
      FocusByProgram(edUnnoRStep);
      return;
    }
    CopiesJob(
        "Bisector", idx, [step](TJob&, TUNNO& U) {
          UnnoFullForm(U);
          // Percent to fraction: a typed 0.5 becomes 0.005, and 0 stays 0.
          U.RStep = step / 100;
          U.Bisector();
        },
        [](TUNNO& O, TUNNO& C) {
          // KSym differs when the work changed the form in which the copy's arrays are stored. The
          // results belong to that form, so the arrays move along with them. This has to be the
          // first step, since TakeArrays resets derived values and would wipe results written
          // earlier.
          if (C.KSym != O.KSym) TakeArrays(O, C);
          O.RStep = C.RStep;
          O.YInt = C.YInt;
          O.BiSec = C.BiSec;
          O.WingL = C.WingL;
          O.WingR = C.WingR;
          O.Width = C.Width;
          O.BisecDone = C.BisecDone;
        },
        ended, S);
  } else if (S == US_b9) {
    CopiesJob(
        "Bisector9", idx, [](TJob&, TUNNO& U) { U.Bisector9(); },
        [](TUNNO& O, TUNNO& C) {
          if (C.KSym != O.KSym) TakeArrays(O, C);
          O.Bi9A = C.Bi9A;
          O.Bi9B = C.Bi9B;
          O.Bi9C = C.Bi9C;
          O.Bi9D = C.Bi9D;
          O.Bi9Done = C.Bi9Done;
        },
        ended, S);
  } else {
    // The controls are read here, in the window's thread, and the work gets their values by copy.
    const bool ang = cbQAngs->Checked();
    const double wl = WLine();
    const int32_t km = KMul();
    CopiesJob(
        "COGivField", idx, [ang, wl, km](TJob&, TUNNO& U) { UnnoCOGField(U, ang, wl, km); },
        [](TUNNO& O, TUNNO& C) {
          if (C.KSym != O.KSym) TakeArrays(O, C);
          O.CogB = C.CogB;
          O.CogV = C.CogV;
          O.B06 = C.B06;
          O.B94 = C.B94;
          O.CoreB = C.CoreB;
          O.CogBFound = C.CogBFound;
          O.B06Found = C.B06Found;
          O.B94Found = C.B94Found;
          O.CoreBFound = C.CoreBFound;
        },
        ended, S);
  }
}

// List indices of the table's rows from top to bottom. Rows without a valid index are left out, so
// a position in the result need not be the row's number.
std::vector<int32_t> TTabUnno::RowIdxs() {
  std::vector<int32_t> r;
  for (int i = 0; i < ngUnno->RowCount(); ++i) {
    const int32_t k = RowIdx(i);
    if (k >= 0) r.push_back(k);
  }
  return r;
}

// Finds the profile behind a row by the index written in its GxUIdx cell, not by the row's
// position, so it also holds for a paged or filtered table. Gives -1 for a row outside the table,
// a cell that is no number, an index the list no longer has, or no list. A result of 0 or more
// thus also tells the caller that LUNNO is there.
int32_t TTabUnno::RowIdx(int32_t R) {
  if (R < 0 || R >= ngUnno->RowCount() || !LUNNO) return -1;
  double x = 0;
  if (!NumText(CellText(ngUnno, UnnoColumnIndex("GxUIdx"), R), x)) return -1;
  const int32_t i = IntClamp<int32_t>(x, -1);
  return i >= 0 && i < LUNNO->Count() ? i : -1;
}

namespace {
// Turns list indices into the profiles' lasting numbers. Indices outside the list are dropped, so
// the result can be shorter than Idx.
std::vector<int64_t> AddNos(const TLUNNO* List, const std::vector<int32_t>& Idx) {
  std::vector<int64_t> rows;
  for (int32_t i : Idx)
    if (List && i >= 0 && i < List->Count()) rows.push_back(List->Items(i)->AddNo);
  return rows;
}
}  // namespace

// Searches the whole list and gives null when the profile has been deleted since its number was
// noted, which callers have to expect after a job.
TUNNO* TTabUnno::ProfileByNo(int64_t No) {
  if (!LUNNO) return nullptr;
  for (int32_t i = 0; i < LUNNO->Count(); ++i)
    if (LUNNO->Items(i)->AddNo == No) return LUNNO->Items(i);
  return nullptr;
}

// For actions that change the list's profiles directly, without copies: they must not run beside a
// job. Tells the user and returns true when the caller has to give up.
bool TTabUnno::JobHoldsProfiles() {
  if (!Jobs.Busy()) return false;
  Jobs.SayBusy();
  return true;
}

// The common frame for long work on profiles. Work runs in the job on private copies. When the job
// has ended well, Apply carries over from each copy what the list's profile should take. Ended
// gets true only if at least one profile took its result, and false when there is no list, the job
// did not start, was cancelled or failed. Without an Ended the table is refilled here.
void TTabUnno::CopiesJob(const std::string& Name, const std::vector<int32_t>& Idx,
                         std::function<void(TJob&, TUNNO&)> Work,
                         std::function<void(TUNNO&, TUNNO&)> Apply,
                         std::function<void(bool)> Ended, TUnnoSwitch Group) {
  if (!LUNNO) {
    if (Ended) Ended(false);
    return;
  }
  // Shared by the job's two functions, which keeps the copies alive until the last of them is
  // gone.
  auto copies = std::make_shared<std::vector<std::unique_ptr<TUNNO>>>();
  // Idx must hold valid indices only. Items is called without a check, and copies and nos must
  // stay in step, since the end of the job pairs them by position.
  for (int32_t i : Idx) copies->push_back(WorkCopy(*LUNNO->Items(i)));
  // the profiles are found again by their numbers when the job ends, never by a kept pointer
  // or index
  const std::vector<int64_t> nos = AddNos(LUNNO, Idx);
  auto job = std::make_shared<TJob>(Name);
  const bool started = Jobs.Start(
      job,
      [copies, Work](TJob& J) {
        const int64_t n = static_cast<int64_t>(copies->size());
        for (int64_t k = 0; k < n; ++k) {
          // A false Step means the job has to stop. The copies already worked on are then
          // discarded at the end.
          if (!J.Step(k, n, "профиль "_cp + IntStr(static_cast<int32_t>(k + 1)) + "/" + IntStr(static_cast<int32_t>(n))))
            return;
          Work(J, *(*copies)[static_cast<size_t>(k)]);
        }
        J.Step(n, n, "");
      },
      [this, copies, nos, Apply, Ended, Group](TJob& J) {
        // The results go in together or not at all: a cancelled or failed job leaves the list as
        // it was.
        if (J.Cancelled() || J.State() != TJobState::Done || !LUNNO) {
          if (J.Cancelled()) J.Warn("Список профилей не изменён"_cp);
          if (Ended) Ended(false);
          return;
        }
        std::vector<int64_t> changed;
        // A profile deleted while the job ran is passed over; the others still take their results.
        for (size_t k = 0; k < nos.size() && k < copies->size(); ++k)
          if (TUNNO* u = ProfileByNo(nos[k])) {
            Apply(*u, *(*copies)[k]);
            changed.push_back(nos[k]);
          }
        if (changed.empty()) {
          if (Ended) Ended(false);
          return;
        }
        // US_Count stands for "no group": everything told about the changed rows is forgotten.
        // With a group given, only that group's measures go and the others need no new measuring.
        if (Group == US_Count) Told.ForgetRows(changed);
        else Told.ForgetGroup(Group, &changed);
        if (Ended) Ended(true);
        else ngUnnoFill();
      });
  if (!started && Ended) Ended(false);
}


void TTabUnno::ForgetTold(const std::vector<int32_t>& Idx) { Told.ForgetRows(AddNos(LUNNO, Idx)); }

// Forgets only the groups that read the changed input, so that setting DCut, for instance, doesn't
// cost the measures that don't depend on it.
void TTabUnno::ForgetTold(const std::vector<int32_t>& Idx, TUnnoInput Changed) {
  const std::vector<int64_t> rows = AddNos(LUNNO, Idx);
  Told.ForgetGroups(UnnoGroupsReading(Changed), &rows);
}

// ---------------------------------------------------------------- selection, keys, pages

void TTabUnno::ngUnnoSelectCell(TSender E) {
  // The selected cell is kept in Page, where the key, page and plot handlers look for it.
  Page.CurCol = E.Col;
  Page.CurRow = E.Row;
  const int32_t idx = RowIdx(E.Row);
  // The shared profile box follows the selection, so the buttons that act on the current profile
  // take the row last selected.
  if (auto* one = Shell.ControlAs<platform::TComboBox>("cbOneCont"))
    if (idx >= 0) one->SetText(IntStr(idx));
  TGxCustomColumn* col = E.Col >= 0 && E.Col < ngUnno->Columns().ColumnCount() ? ngUnno->Columns().Column(E.Col) : nullptr;
  // Describes the chosen column together with the settings it was measured under. btCFRFClick
  // later passes this text on to the extraction.
  if (col) {
    TUnnoSIdFields f{edUnnoBlur->Text(), cbUnnoBlur->Text(), edUnnoDLam->Text(),
                     edUnnoLevel->Text(), cbUnnoLevel->Text(), edSplitMin->Text(),
                     edSplitMax->Text(), edUnnoRStep->Text()};
    edsId->SetText(UnnoSIdDescriptor(ColCaption(col), f));
  }
  // (the list is a running job's: the wavelength waits for the next selection)
  if (idx >= 0 && !Jobs.Busy()) lbLamCur->SetCaption(FSt(9, 3, LUNNO->Items(idx)->LAMB));
  if (E.Row >= 0 && E.Row < ngUnno->RowCount()) {
    lbCurKV->SetCaption(CellText(ngUnno, UnnoColumnIndex("GxUKVari"), E.Row));
    lbCurSVari->SetCaption(CellText(ngUnno, UnnoColumnIndex("GxUsVari"), E.Row));
    lbCurQUEST->SetCaption(CellText(ngUnno, UnnoColumnIndex("GxUQuest"), E.Row) + "." +
                           CellText(ngUnno, UnnoColumnIndex("GxUIQ"), E.Row));
  }
  // "-" marks that no parameter column is selected, and btKeyFilterClick tests for just that text.
  // A parameter column then puts its caption and the cell's value here as the filter to offer.
  lbKeyField->SetCaption("-");
  lbKeyVal->SetCaption("");
  btKeyFilter->setEnabled(false);
  if (col && UnnoIsParamColumn(col->Name)) {
    lbKeyField->SetCaption(ColCaption(col));
    lbKeyVal->SetCaption(CellText(ngUnno, E.Col, E.Row));
    btKeyFilter->setEnabled(true);
  }
  FillUnnoParamGrid();
}

void TTabUnno::SyncUnnoPage() {
  // the key moves keep Page.Page already; the field shows whatever page that is
  UnnoSyncPage(Page);
  // SetValue raises edngUNNOpageChange, which would turn the page and fill the table again. The
  // guard makes that handler return at once.
  if (edngUNNOpage->Value() != Page.Page) {
    UnnoPageGuard = true;
    edngUNNOpage->SetValue(Page.Page);
    UnnoPageGuard = false;
  }
  lbngUNNOpg->SetCaption(IntStr(Page.Page));
}

void TTabUnno::ngUnnoKeyDown(TSender E) {
  const uint16_t key = E.Key;
  // Shift, Ctrl and Alt pressed alone (codes 16 to 18) are no command and should not bring up the
  // warning below.
  if (key >= 16 && key <= 18) return;
  bool refill = false;
  // The two helpers move the cursor within Page alone and say through refill whether other rows
  // are needed. The new fill replaces the rows, so the cursor cell is selected again after it,
  // provided the row exists.
  if (key == kUp || key == kDown) {
    if (key == kUp) UnnoKeyUp(Page, refill);
    else UnnoKeyDown(Page, refill);
    if (refill) {
      edngUNNOstr1->SetText(IntStr(Page.FirstRow));
      ngUnnoFill();
      if (Page.CurRow >= 0 && Page.CurRow < ngUnno->RowCount()) ngUnno->SelectCell(Page.CurCol, Page.CurRow, 0);
    }
    SyncUnnoPage();
    return;
  }
  if (key == kPrior || key == kNext) {
    // Changing the field is enough: its change event turns the page and fills the table.
    edngUNNOpage->SetValue(Page.Page + (key == kPrior ? -1 : 1));
    return;
  }
  const std::string name = Page.CurCol >= 0 && Page.CurCol < kUnnoColumns ? UnnoColumn(Page.CurCol).Name : "";
  // These two columns take typed limits, so keys pressed there belong to the cell. ngUnnoAfterEdit
  // receives the finished value.
  if (name == "GxUwL1" || name == "GxUwL2") return;
  std::string shift;
  if (E.Shift) shift += "Shift ";
  if (E.Alt) shift += "Alt ";
  if (E.Ctrl) shift += "Ctrl ";
  WARNAbs("ngUnnoKeyDown WARN: ROW=" + IntStr(Page.CurRow) + " COL=" + IntStr(Page.CurCol) +
          "\r\nКлавиша с номером "_cp + IntStr(key) + " < ShiftState: <" + shift +
          ">> не обрабатывается"_cp);
}

void TTabUnno::edngUNNOpageChange(TSender) {
  // The change came from the program, not the user: drop the guard and do nothing.
  if (UnnoPageGuard) {
    UnnoPageGuard = false;
    return;
  }
  int32_t sel = -1;
  // Takes the page asked for and settles in Page which one is shown. The field is then rewritten
  // from Page.Page, under the guard so that this doesn't start a second turn.
  UnnoPageChange(Page, edngUNNOpage->Value(), sel);
  edngUNNOstr1->SetText(IntStr(Page.FirstRow));
  UnnoPageGuard = true;
  edngUNNOpage->SetValue(Page.Page);
  UnnoPageGuard = false;
  lbngUNNOpg->SetCaption(IntStr(Page.Page));
  ngUnnoFill();
  // The new page may have fewer rows than the old one, so the row is checked against the count
  // after the fill. A sel of -1 selects nothing.
  if (sel >= 0 && sel < ngUnno->RowCount()) {
    ngUnno->SelectCell(Page.CurCol, sel, 0);
    FocusByProgram(ngUnno);
  }
  // The fill works with Page as well, so field and label are brought level with it once more.
  SyncUnnoPage();
}

void TTabUnno::UnnoPagePrev() { edngUNNOpage->SetValue(Page.Page - 1); }
void TTabUnno::UnnoPageNext() { edngUNNOpage->SetValue(Page.Page + 1); }

void TTabUnno::btngUNNOPagesClick(TSender) {
  if (btngUNNOPages->Down()) {
    btngUNNOPages->SetCaption("All");
  } else {
    ngUnnoFill();
    btngUNNOPages->SetCaption("Pgs");
  }
}

void TTabUnno::btUnnoOneClick(TSender) {
  if (Page.CurRow < 0) {
    WARNAbs("Выберите строку в таблице с профилями!"_cp);
    return;
  }
  std::string title;
  TraceMask = 0;
  RDOT(cvDirList("CONT", "OTL"), TraceMask, title);
  UnnoProfToPlotter();
}

// Gives the blur width in mÅ as text, whichever unit is chosen. No number, zero, or no valid
// current profile gives "0". An unknown unit is an error.
std::string TTabUnno::CheckGetBlur() {
  double v = 0;
  const int32_t i = CurrentProfile();
  if (!NumText(edUnnoBlur->Text(), v) || v == 0 || i < 0 || !LUNNO || i >= LUNNO->Count())
    return "0";
  const std::string unit = cbUnnoBlur->Text();
  if (!unit.empty() && unit[0] == 'k') {
    const double lamb = LUNNO->Items(i)->LAMB;
    // Written as a negation so that a NaN wavelength is refused as well as zero or a negative one.
    if (!(lamb > 0))
      ErrAbs("cv09.CheckGetBlur  UNNO[" + IntStr(i) +
             "].LAMB=0\r\nДля перевода км/с в мА надо знать длину волны!"_cp);
    // Doppler width: the wavelength in Å times the velocity in km/s, over the speed of light in
    // thousands of km/s, comes out in mÅ. At 6000 Å, 1 km/s gives 6000 / 299.79, or 20.01.
    return FSt(7, 2, lamb * v / 299.7924562);
  }
  if (!unit.empty() && unit[0] == 'm') return edUnnoBlur->Text();
  ErrAbs("GetBlur: cbUnnoBlur.Text = " + unit + " !!!");
}

void TTabUnno::UnnoProfToPlotter() {
  if (Page.CurRow < 0) {
    WARNAbs("Выберите строку в таблице с профилями!"_cp);
    return;
  }
  const int32_t idx = RowIdx(Page.CurRow);
  if (idx < 0) return;
  // the quantity: the first row of the CoPi tab's ngStoPar (filled first when it has none)
  TTabCOPI& copi = Shell.COPITab();
  if (copi.ngStoPar->RowCount() == 0) copi.TabCOPIShow();
  std::string quantity = copi.ngStoPar->RowCount() > 0 ? TrimSp(copi.ngStoPar->CellAt(0, 0)->GetAsText()) : "";
  if (quantity.empty()) quantity = "RI";
  CheckGetBlur();
  TUNNO& U = *LUNNO->Items(idx);
  // Without a variator for the quest step the plot still works; only the title falls back on the
  // profile's own quest text.
  TVARIATOR* V = VariCtx().LVARI ? VariCtx().LVARI->GetIQuestVARI(U.QUEST, U.IQ) : nullptr;
  // Checked before GetKS is asked for the title, since a combination number above NK has no entry
  // in the variator.
  if (V && U.KVARI > V->NK)
    ErrAbs("ERR Corvesta.PicCORAShow("_cp + U.QUEST + ")." + IntStr(U.IQ) +
           " № комбинации UN.KVARI="_cp + IntStr(U.KVARI) + " > числа комбинаций VARI.NK = "_cp +
           IntStr(V->NK) + "\r\nОбщее число параметров = "_cp + IntStr(V->Count()));
  const std::string title = (V ? V->GetKS(U.KVARI) : U.QuestIQStr()) + " " + quantity;
  if (!ShowPictPlotter()) return;
  TARe x, y;
  U.GetFullLam(x);
  U.CopyUParFull(quantity, y);
  PLOTTER->SyncCurArrPlot();
  // the line style the picture tool shows
  const std::string style =
      PLOTTER->Tools ? PLOTTER->Tools->ToolGet("edLineStyle") : PicToolDesignValue("edLineStyle");
  PLOTTER->NewGraph(x, y, 1, PLOTTER->kT, TrimSp(style), title, "l A", quantity, "A", quantity);
  PLOTTER->ShowOwnAxes(PLOTTER->GraphCount());
  if (PLOTTER->Gra) PLOTTER->Gra->ClearView();
  PLOTTER->PlayOnce();
}

// Swaps the table for the picture and back. The picture belongs to another place in the window, so
// its parent is noted in imageParent_ before it is moved here and is used to return it when the
// button comes up. Qt hides a widget on a change of parent, hence show() both times.
void TTabUnno::btGUnnoClick(TSender) {
  auto* img = Shell.ControlAs<QWidget>("ImageCORA");
  if (!img) return;
  if (btGUnno->Down()) {
    imageParent_ = img->parentWidget();
    img->setParent(ngUnno->parentWidget());
    if (ngUnno->parentWidget()->layout()) ngUnno->parentWidget()->layout()->addWidget(img);
    img->show();
  } else if (imageParent_) {
    img->setParent(imageParent_);
    if (imageParent_->layout()) imageParent_->layout()->addWidget(img);
    img->show();
  }
  ngUnno->setVisible(!btGUnno->Down());
}

void TTabUnno::ngUnnoHeaderClick(TSender E) {
  if (E.Col >= 0 && E.Col < ngUnno->Columns().ColumnCount())
    WARNAbs("Кликнули по заголовку колонки "_cp + ColCaption(ngUnno->Columns().Column(E.Col)));
}

void TTabUnno::ngUnnoAfterRowMove(TSender E) {
  WARNAbs("ngUnnoAfterRowMove FromPos=" + IntStr(E.Row) + " ToPos=" + IntStr(E.Position));
}

// ---------------------------------------------------------------- filters

void TTabUnno::FillUnnoFilterGrids() {
  ngQUEST->ClearRows();
  ngULIN->ClearRows();
  if (!LUNNO) return;
  // Distinct quests and lines, in the order in which the list first has them.
  std::vector<std::string> qs, ls;
  for (int32_t i = 0; i < LUNNO->Count(); ++i) {
    const TUNNO& U = *LUNNO->Items(i);
    const std::string q = U.QuestIQStr();
    if (std::find(qs.begin(), qs.end(), q) == qs.end()) qs.push_back(q);
    if (std::find(ls.begin(), ls.end(), U.sULin) == ls.end()) ls.push_back(U.sULin);
  }
  if (!qs.empty()) ngQUEST->AddRows(static_cast<int>(qs.size()));
  for (size_t r = 0; r < qs.size(); ++r) {
    ngQUEST->CellAt(Col(ngQUEST, "GxQUName"), static_cast<int>(r))->SetAsText(qs[r]);
    // The stored flag means "switched off", so a quest that was never touched has no flag and
    // appears ticked. The lines below follow the same rule.
    ngQUEST->CellAt(Col(ngQUEST, "GxQUOn"), static_cast<int>(r))
        ->SetAsBoolean(!CommonFlag("UNNOQU|" + Colon(qs[r])));
  }
  if (!ls.empty()) ngULIN->AddRows(static_cast<int>(ls.size()));
  for (size_t r = 0; r < ls.size(); ++r) {
    ngULIN->CellAt(Col(ngULIN, "GxULLin6"), static_cast<int>(r))->SetAsText(ls[r]);
    ngULIN->CellAt(Col(ngULIN, "GxULOn"), static_cast<int>(r))
        ->SetAsBoolean(!CommonFlag("UNNOLIN|" + Colon(ls[r])));
  }
}

// Saves the ticks in the inverted form that FillUnnoFilterGrids reads: a ticked quest has its key
// removed, an unticked one has its flag set. Without common settings the ticks still filter the
// table but are not kept.
void TTabUnno::ngQUESTAfterEdit(TSender) {
  const int on = Col(ngQUEST, "GxQUOn"), nm = Col(ngQUEST, "GxQUName");
  for (int r = 0; r < ngQUEST->RowCount(); ++r) {
    const std::string key = "UNNOQU|" + Colon(CellText(ngQUEST, nm, r));
    if (!Common()) break;
    if (CellChecked(ngQUEST, on, r)) Common()->Clear(key);
    else Common()->SetFlag(key, true);
  }
  ngUnnoFill();
}

void TTabUnno::ngULINAfterEdit(TSender) {
  const int on = Col(ngULIN, "GxULOn"), nm = Col(ngULIN, "GxULLin6");
  // With btLineAlone down, ticking a line unticks the others. This applies only if the last click
  // was in the tick column and left its row ticked, so unticking a line doesn't disturb the rest.
  // It runs before the loop that saves the flags, so the stored state matches the grid.
  if (btLineAlone->Down() && ULinClickCol == on && ULinClickRow >= 0 &&
      ULinClickRow < ngULIN->RowCount() && CellChecked(ngULIN, on, ULinClickRow))
    for (int r = 0; r < ngULIN->RowCount(); ++r)
      ngULIN->CellAt(on, r)->SetAsBoolean(r == ULinClickRow);
  for (int r = 0; r < ngULIN->RowCount(); ++r) {
    const std::string key = "UNNOLIN|" + Colon(CellText(ngULIN, nm, r));
    if (!Common()) break;
    if (CellChecked(ngULIN, on, r)) Common()->Clear(key);
    else Common()->SetFlag(key, true);
  }
  ngUnnoFill();
}

// Remembers the clicked cell for ngULINAfterEdit, which does not take the cell from its own event.
void TTabUnno::ngULINCellClick(TSender E) {
  ULinClickCol = E.Col;
  ULinClickRow = E.Row;
}

// Rebuilds the parameter list from the slot captions of the last fill, leaving out unused slots
// and those with "Vari_" in the caption. New rows get just a name; the tick and value are set
// later.
void TTabUnno::FillUnnoParamGrid() {
  ngUPARAM->ClearRows();
  for (int n = 1; n <= kUnnoSlots; ++n) {
    const std::string cap = ColCaption(ngUnno->Columns().Column(UnnoSlotColumn(n)));
    if (cap.empty() || cap.find("Vari_") != std::string::npos) continue;
    ngUPARAM->AddRows(1);
    const int r = ngUPARAM->RowCount() - 1;
    ngUPARAM->CellAt(Col(ngUPARAM, "GxUPName"), r)->SetAsText(cap);
  }
}

// Switches the filter on the selected parameter on or off. Turning it on stores the selected
// cell's value beside the name, turning it off empties it. The fill then picks up the ticked pairs
// through FillInput.
void TTabUnno::btKeyFilterClick(TSender) {
  if (lbKeyField->Caption() == "-") return;
  const int on = Col(ngUPARAM, "GxUPOn"), nm = Col(ngUPARAM, "GxUPName"), vl = Col(ngUPARAM, "GxUPVal");
  for (int r = 0; r < ngUPARAM->RowCount(); ++r) {
    if (CellText(ngUPARAM, nm, r) != lbKeyField->Caption()) continue;
    const bool now = !CellChecked(ngUPARAM, on, r);
    ngUPARAM->CellAt(on, r)->SetAsBoolean(now);
    ngUPARAM->CellAt(vl, r)->SetAsText(now ? lbKeyVal->Caption() : "");
  }
  ngUnnoFill();
}

void TTabUnno::btLUNNO_FiltersClick(TSender) { ShowUnnoFilterPanel(); }

namespace {

// The filter panel stands in a scroll area of its width in the panel's place, so that opening it
// takes the table's room and scrolls when the tab is lower than the panel, never growing the
// window.
QScrollArea* FilterPanelArea(QWidget* Panel) {
  QWidget* holder = Panel->parentWidget();
  // Once wrapped, the panel's parent is the area's viewport and its grandparent the area itself.
  // Later calls recognise this and return the same area instead of making another.
  if (auto* a = qobject_cast<QScrollArea*>(holder ? holder->parentWidget() : nullptr);
      a && a->widget() == Panel)
    return a;
  auto* a = new QScrollArea(holder);
  a->setObjectName(Panel->objectName() + "_Area");
  a->setFrameShape(QFrame::NoFrame);
  a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  a->setWidgetResizable(true);
  a->hide();
  // The area goes in just before the panel, with the panel's stretch. This must happen before
  // setWidget, which takes the panel out of its holder and with it the position to look for.
  for (QBoxLayout* line : holder ? holder->findChildren<QBoxLayout*>() : QList<QBoxLayout*>{})
    if (const int at = line->indexOf(Panel); at >= 0) {
      line->insertWidget(at, a, line->stretch(at));
      break;
    }
  a->setWidget(Panel);
  return a;
}

}  // namespace

void TTabUnno::ShowUnnoFilterPanel() {
  // Safe to call again at any time: the area is made at the first call and only sized, shown or
  // hidden afterwards.
  const bool down = btLUNNO_Filters->Down();
  QScrollArea* area = FilterPanelArea(gbLUNNO_Filters);
  // its width: the panel's and room for the bar, which shows only when the tab is too low
  area->setFixedWidth(gbLUNNO_Filters->sizeHint().width() +
                      area->verticalScrollBar()->sizeHint().width());
  gbLUNNO_Filters->setVisible(down);
  area->setVisible(down);
  btLUNNO_Filters->SetCaption(down ? "<<" : ">>");
}

// ---------------------------------------------------------------- operations

void TTabUnno::btBlurClick(TSender) {
  // Leaves the existing profiles as they are. Each quest concerned gets a new step with its own
  // variator, and blurred clones of the step-1 profiles in the table are added under that step.
  double width = 0;
  if (!NumText(edUnnoBlur->Text(), width)) {
    WARNAbs("<" + edUnnoBlur->Text() + "> не является числом!"_cp);
    FocusByProgram(edUnnoBlur);
    return;
  }
  if (width == 0 &&
      !AskYesNo("Размытие (Blur) с нулевой шириной не изменит профили!\r\nСоздать точные копии профилей?"_cp)) {
    FocusByProgram(edUnnoBlur);
    return;
  }
  TLVARI* L = VariCtx().LVARI;
  if (!L || !LUNNO || ngUnno->RowCount() == 0) return;
  const bool km = cbUnnoBlur->Text().find("km") != std::string::npos;
  const int qc = UnnoColumnIndex("GxUQuest"), iqc = UnnoColumnIndex("GxUIQ"), kc = UnnoColumnIndex("GxUKVari");
  // Only rows whose GxUIQ is 1 are sources, so profiles blurred earlier are not blurred again from
  // here.
  std::vector<std::pair<std::string, int32_t>> entries;  // (quest, KV) of the step-1 rows
  for (int r = 0; r < ngUnno->RowCount(); ++r)
    if (CellText(ngUnno, iqc, r) == "1")
      entries.emplace_back(CellText(ngUnno, qc, r), IntClamp<int32_t>(ValRealOr0(CellText(ngUnno, kc, r))));
  const int last = ngUnno->RowCount() - 1;
  const std::string quest = CellText(ngUnno, qc, last);
  // each quest of the copies (the last row's first) gets a variator of its own under its next
  // step: the one of its last row in the table, cloned with the blur's VMA
  std::vector<std::string> quests{quest};
  for (const auto& e : entries)
    if (std::find(quests.begin(), quests.end(), e.first) == quests.end()) quests.push_back(e.first);
  auto copies = std::make_shared<std::vector<std::unique_ptr<TVARIATOR>>>();
  std::map<std::string, int32_t> newIQ;
  for (const std::string& q : quests) {
    // Searches upward from the last row for the quest's lowest row. The quest names come from
    // these same rows, so a match is met by row 0 at the latest.
    int r = last;
    while (r > 0 && CellText(ngUnno, qc, r) != q) --r;
    TVARIATOR* V = L->GetQuestIQVARI(q, IntClamp<int32_t>(ValRealOr0(CellText(ngUnno, iqc, r))));
    if (!V) return;
    // The key is added to the list's own variator, not just to the clone, so the original step
    // gets a VMA of 0 beside the clone's new width.
    if (V->NoKey("VMA")) V->AddP("#VMA 0");
    std::unique_ptr<TVARIATOR> copy = V->Clone();
    // The new step is one above the quest's highest: with steps 1 to 3 it is 4. The number is
    // noted because the quest's clones must carry the same one.
    copy->IQ = newIQ[q] = L->MaxIQ(q) + 1;
    copy->UpDate("VMA", edUnnoBlur->Text(), UniqueTick());
    copies->push_back(std::move(copy));
  }
  // sources: copies of the list's profiles with their quests' new steps, read by the job; the
  // blurred ones join the list after it
  auto src = std::make_shared<std::vector<std::pair<std::unique_ptr<TUNNO>, int32_t>>>();
  for (const auto& [q, kv] : entries) {
    // A source that can't be found is reported and kept as a null entry, which the job skips.
    const TUNNO* s = LUNNO->GetByVar(q, 1, kv);
    if (!s) WARNAbs("btBlurClick ERR: не найден профиль КВЕСТ="_cp + q + ".1 KV=" + IntStr(kv));
    src->emplace_back(s ? WorkCopy(*s) : nullptr, newIQ[q]);
  }
  auto made = std::make_shared<std::vector<std::unique_ptr<TUNNO>>>();
  auto job = std::make_shared<TJob>("Blur " + quest);
  Jobs.Start(
      job,
      [src, made, km, width](TJob& J) {
        const int64_t n = static_cast<int64_t>(src->size());
        for (int64_t k = 0; k < n; ++k) {
          if (!J.Step(k, n, "Blur " + IntStr(static_cast<int32_t>(k + 1)) + "/" + IntStr(static_cast<int32_t>(n)))) return;
          const auto& [s, iq] = (*src)[static_cast<size_t>(k)];
          if (!s) continue;
          auto u = std::make_unique<TUNNO>();
          if (km) u->CloneBlurKM(*s, iq, width);
          else u->CloneBlurMA(*s, iq, width);
          made->push_back(std::move(u));
        }
      },
      [this, made, copies](TJob& J) {
        TLVARI* L = VariCtx().LVARI;
        // Until now the clones and variators existed only beside the list, so leaving here drops
        // them without a trace.
        if (J.Cancelled() || J.State() != TJobState::Done || !L || !LUNNO) return;
        for (auto& c : *copies) L->AddVARI(c);
        for (auto& u : *made) LUNNO->Add(std::move(u));
        // The whole tab is shown anew, not just the table, because new profiles also change the
        // filter grids and the profile box.
        TabUnnoShow();
      });
}

void TTabUnno::btApplyBlurClick(TSender) { ApplyBlurTo(false); }
void TTabUnno::btApplyBlurAllClick(TSender) { ApplyBlurTo(true); }

void TTabUnno::ApplyBlurTo(bool AllRows) {
  double vma = 0, w = 0;
  // Both fields are parsed in turn and the first bad one stops the click, with the focus set on
  // it.
  for (auto [e, x] : {std::pair{edBlurKm, &vma}, std::pair{edBlurMa, &w}})
    if (!NumText(e->Text(), *x)) {
      WARNAbs("Ошибка в числе <"_cp + e->Text() + ">");
      FocusByProgram(e);
      return;
    }
  const int32_t i = CurrentProfile();
  if (i < 0) {
    WARNAbs("Никакой профиль не выбран!"_cp);
    return;
  }
  if (!LUNNO || i >= LUNNO->Count()) return;
  CopiesJob(AllRows ? "Blur All" : "Blur 1", AllRows ? RowIdxs() : std::vector<int32_t>{i},
            [vma, w](TJob&, TUNNO& U) { U.ApplyBlur(vma, w / 1000); },
            [](TUNNO& O, TUNNO& C) { TakeArrays(O, C); });
}

void TTabUnno::cbUnnoBlurChange(TSender) {
  // (a unit typed key by key changes the text at each key: the width converts when the unit
  // switches, once)
  const bool km = cbUnnoBlur->Text().find("km") != std::string::npos;
  if (km == blurKm_) return;
  blurKm_ = km;
  std::string r;
  // Converts with the wavelength of the last selected row. If that fails, the field keeps its
  // number.
  if (UnnoBlurConvert(lbLamCur->Caption(), edUnnoBlur->Text(), km, r)) edUnnoBlur->SetText(r);
}

void TTabUnno::btNormToContClick(TSender) {
  const std::vector<int32_t> idx = RowIdxs();
  if (idx.empty()) {
    WARNAbs("Таблица профилей пуста!"_cp);
    return;
  }
  // The button is a toggle over the table: only if KCONT is 1 for all rows is the division undone.
  // With KCONT values 1, 1 and 0 the profiles are divided.
  bool allDivided = true;
  for (int32_t i : idx) allDivided = allDivided && LUNNO->Items(i)->KCONT == 1;
  CopiesJob(
      "C", idx,
      [allDivided](TJob&, TUNNO& U) {
        if (allDivided) U.UnDivCont();
        else U.DivCont();
      },
      [](TUNNO& O, TUNNO& C) { TakeArrays(O, C); });
}

void TTabUnno::btUNSpreadClick(TSender) {
  // The profile is changed directly in the list, so this must not happen while a job runs.
  if (JobHoldsProfiles()) return;
  const int32_t i = CurrentProfile();
  if (i < 0) {
    WARNAbs("Никакой профиль не выбран!"_cp);
    return;
  }
  if (!LUNNO || i >= LUNNO->Count()) return;
  LUNNO->Items(i)->Spread();
  // Comes before the fill, which would otherwise show the measures kept from before the change.
  ForgetTold({i});
  ngUnnoFill();
}

void TTabUnno::btUNSpreadAllClick(TSender) {
  CopiesJob("==", RowIdxs(), [](TJob&, TUNNO& U) { U.Spread(); },
            [](TUNNO& O, TUNNO& C) { TakeArrays(O, C); });
}

void TTabUnno::btUNsetWLClick(TSender) {
  if (JobHoldsProfiles()) return;
  double m = 0, p = 0;
  for (auto [e, x] : {std::pair{edSplitMin, &m}, std::pair{edSplitMax, &p}})
    if (!UnnoFieldNumber("slit", e->Text(), *x)) {
      FocusByProgram(e);
      return;
    }
  if (m > p) std::swap(m, p);  // swapped edits, as the fill takes them
  // wavelengths beyond the row's LAMB or offsets, as the fill measures them
  for (int32_t i : RowIdxs()) LUNNO->Items(i)->SetWLimits(m, p);
  ForgetTold(RowIdxs(), TUnnoInput::Limits);
  // Emptied once the limits are in the profiles and before the refill, which reads these fields
  // and would use them as its own limits.
  edSplitMin->SetText("");
  edSplitMax->SetText("");
  ngUnnoFill();
}

void TTabUnno::ngUnnoAfterEdit(TSender E) {
  const int32_t i = RowIdx(E.Row);
  if (i < 0) return;
  // The busy message is given only for the two limit columns, since an edit elsewhere changes no
  // profile.
  if ((E.Col == UnnoColumnIndex("GxUwL1") || E.Col == UnnoColumnIndex("GxUwL2")) && JobHoldsProfiles())
    return;
  const bool l1 = E.Col == UnnoColumnIndex("GxUwL1"), l2 = E.Col == UnnoColumnIndex("GxUwL2");
  double v = 0;
  if (!(l1 || l2) || !UnnoFieldNumber(l1 ? "wL1" : "wL2", E.Value, v)) return;
  TUNNO& U = *LUNNO->Items(i);
  (l1 ? U.wL1 : U.wL2) = U.WLimitLam(l2, v);
  // The table is not refilled here; the next fill measures anew the groups that depend on the
  // limits.
  ForgetTold({i}, TUnnoInput::Limits);
}

void TTabUnno::btUNsetDCutClick(TSender) {
  if (JobHoldsProfiles()) return;
  double d = 0;
  if (!NumText(edUnnoLevel->Text(), d)) return;
  for (int32_t i : RowIdxs()) LUNNO->Items(i)->DCut = d;
  ForgetTold(RowIdxs(), TUnnoInput::DCut);
  ngUnnoFill();
}

void TTabUnno::btngUNNOClearClick(TSender) {
  if (JobHoldsProfiles()) return;
  // The indices are read before anything is deleted, because the numbers in the cells stop
  // matching the list after the first deletion.
  std::vector<int32_t> idx;
  for (int r = 0; r < ngUnno->RowCount(); ++r) idx.push_back(RowIdx(r));
  for (size_t k = 1; k < idx.size(); ++k)
    if (idx[k] < idx[k - 1]) {
      WARNAbs("Для удаления строк таблица ngUNNO должна быть отсортирована по Idx по возрастанию!"_cp);
      return;
    }
  // Deleting from the end keeps the remaining indices valid, which is why they have to ascend.
  // With 2, 5 and 7, removing 7 first leaves 5 and 2 in place, whereas removing 2 first would
  // shift 5 to 4. A row without a profile is only taken out of the table.
  for (int r = ngUnno->RowCount() - 1; r >= 0; --r) {
    if (idx[static_cast<size_t>(r)] >= 0) LUNNO->DeleteAt(idx[static_cast<size_t>(r)]);
    ngUnno->DeleteRow(r);
  }
  // The list is shorter now, so the box's index items have to be made again.
  CORAFillOneCont();
}

void TTabUnno::btRunTestClick(TSender) {
  TLVARI* L = VariCtx().LVARI;
  if (!LUNNO || !L) return;
  // The number of SUN69 steps serves as the step number below, so the observations come from the
  // last step.
  const int32_t step = L->CountQuest("SUN69");
  if (step == 0) {
    WARNAbs("Нет вариатора квеста SUN69: подгонка CALC69_HM к наблюдениям невозможна"_cp);
    return;
  }
  std::vector<int32_t> idx;
  // the job fits to copies of the observations; each profile takes its observation found by
  // its number when the job ends
  auto r = std::make_shared<std::vector<std::unique_ptr<TUNNO>>>();
  auto refNo = std::make_shared<std::vector<int64_t>>();
  for (int32_t i = 0; i < LUNNO->Count(); ++i) {
    TUNNO& U = *LUNNO->Items(i);
    if (U.QUEST != "CALC69_HM") continue;
    idx.push_back(i);
    // A calculated profile is paired with the observation of the same combination number. Without
    // one a null copy and the number -1 are kept, so that idx, r and refNo stay parallel.
    const TUNNO* ref = LUNNO->GetByVar("SUN69", step, U.KVARI);
    r->push_back(ref ? WorkCopy(*ref) : nullptr);
    refNo->push_back(ref ? ref->AddNo : -1);
  }
  // Work isn't told which profile it has, so this counter finds the reference. That relies on
  // CopiesJob going through idx in order, one profile at a time.
  auto pos = std::make_shared<size_t>(0);
  CopiesJob(
      "TEST", idx,
      [r, pos](TJob&, TUNNO& U) {
        TUNNO* ref = (*r)[(*pos)++].get();
        U.URef = ref;
        if (ref) U.AdJust(*ref);
      },
      [r, refNo](TUNNO& O, TUNNO& C) {
        // The copy's URef points to a job copy that will be gone soon, so it must not be taken
        // over. The loop finds which copy it was and sets the list's own observation by number
        // instead, or null if that has been deleted.
        O.URef = nullptr;
        for (size_t k = 0; k < r->size() && C.URef; ++k)
          if ((*r)[k].get() == C.URef) O.URef = ProfileByNo((*refNo)[k]);
        O.Vma9 = C.Vma9;
        O.dIRef = C.dIRef;
        O.dIR2 = C.dIR2;
        O.RefFitted = C.RefFitted;
      });
}

void TTabUnno::FillWDJob(const std::string& Code) {
  if (!LUNNO) return;
  // the job reads copies of the listed profiles
  auto copies = std::make_shared<std::vector<std::unique_ptr<TUNNO>>>();
  for (int32_t i : RowIdxs()) copies->push_back(WorkCopy(*LUNNO->Items(i)));
  auto job = std::make_shared<TJob>("FillWD " + Code);
  // The function owns a share in the copies, which keeps the plain pointers it gives to FillWD
  // valid for the run. Nothing is written back to the list.
  Shell.StartDBJob(job, [copies, Code](TJob& J, TDM& D) {
    std::vector<TUNNO*> profiles;
    for (auto& u : *copies) profiles.push_back(u.get());
    FillWD(J, D, Code, profiles);
  });
}

void TTabUnno::btFill_HMClick(TSender) { FillWDJob("HM"); }
void TTabUnno::btFill_CVClick(TSender) { FillWDJob("CV"); }

void TTabUnno::BitBtn1Click(TSender) {
  const int32_t i = CurrentProfile();
  if (i < 0) {
    WARNAbs("Никакой профиль не выбран!"_cp);
    return;
  }
  if (!LUNNO || i >= LUNNO->Count()) return;
  TUNNO& U = *LUNNO->Items(i);
  // If the index found lies outside UL, the wavelength is shown as 0.0 rather than read from the
  // array.
  const int32_t k = U.FindExtrR("I", U.ILAM);
  WARNAbs("n(Imax)=" + IntStr(k) + " Lam=" + ShortSt(8, k >= 0 && k < static_cast<int32_t>(U.UL.size()) ? U.UL[static_cast<size_t>(k)] : 0.0));
}

void TTabUnno::btCFRFClick(TSender) {
  if (ngUnno->RowCount() == 0 || !LUNNO || !VariCtx().LVARI) return;
  std::vector<TUnnoRowRef> rows;
  for (int r = 0; r < ngUnno->RowCount(); ++r)
    rows.push_back({RowIdx(r), CellText(ngUnno, UnnoColumnIndex("GxUQuest"), r),
                    IntClamp<int32_t>(ValRealOr0(CellText(ngUnno, UnnoColumnIndex("GxUIQ"), r))),
                    CellText(ngUnno, UnnoColumnIndex("GxUsVari"), r)});
  std::vector<std::string> caps;
  for (int c = 0; c < ngUnno->Columns().ColumnCount(); ++c) caps.push_back(ColCaption(ngUnno->Columns().Column(c)));
  // What the job needs from the controls is read now and captured by value.
  const std::string sid = edsId->Text();
  const std::string filter = btFILTsVARI->Down() ? edsVARIFiltr->Text() : std::string();
  const TUnnoFillIn in = FillInput();
  // the job reads whole copies of the profiles of the first row's quest step (the ones it
  // extracts from); each takes back what the extraction measured on it, found by its number
  // when the job ends
  auto copies = std::make_shared<TLUNNO>();
  std::vector<int64_t> nos;
  const int32_t first = rows[0].Idx;
  const TUNNO* P = first >= 0 && first < LUNNO->Count() ? LUNNO->Items(first) : nullptr;
  // The row indices refer to the window's list, but the job is given the shorter list of copies,
  // so they are all reset.
  for (TUnnoRowRef& r : rows) r.Idx = -1;
  if (P) {
    for (int32_t i = 0; i < LUNNO->Count(); ++i) {
      const TUNNO& U = *LUNNO->Items(i);
      if (U.QUEST != P->QUEST || U.IQ != P->IQ) continue;
      // Count before the Add is the index this copy is about to get. If the quest step's profiles
      // stand at 10 to 14 and the first row shows 12, its new index is 2.
      if (&U == P) rows[0].Idx = copies->Count();
      auto c = std::make_unique<TUNNO>();
      c->CopyWhole(U);
      copies->Add(std::move(c));
      // Kept in step with copies, so the end of the job can pair both by position.
      nos.push_back(U.AddNo);
    }
  }
  auto stored = std::make_shared<std::vector<std::string>>();
  TLVARI* L = VariCtx().LVARI;
  auto job = std::make_shared<TJob>("CF/RF");
  Jobs.Start(
      job,
      [=](TJob& J) {
        UnnoCFRF(J, *copies, *L, rows, caps, sid, filter, in.Quests, in.Lines, *stored);
        for (const std::string& s : *stored) J.Warn("CF/RF: "_cp + s);
      },
      [this, copies, nos](TJob& J) {
        if (J.Cancelled() || J.State() != TJobState::Done || !LUNNO) return;
        std::vector<int64_t> changed;
        for (size_t k = 0; k < nos.size() && static_cast<int32_t>(k) < copies->Count(); ++k)
          if (TUNNO* u = ProfileByNo(nos[k])) {
            u->CopyWhole(*copies->Items(static_cast<int32_t>(k)));
            changed.push_back(nos[k]);
          }
        // Told forgets the rows, but the table is left as it is until the next fill.
        if (!changed.empty()) Told.ForgetRows(changed);
      });
}

// ---------------------------------------------------------------- reports

void TTabUnno::btUnnoPrintClick(TSender) {
  // Prints the table as it is seen: only visible columns, with the texts that stand in the cells
  // and nothing measured anew.
  std::vector<int> cols;
  std::vector<std::string> caps;
  for (int c = 0; c < ngUnno->Columns().ColumnCount(); ++c)
    if (ngUnno->Columns().Column(c)->Visible()) {
      cols.push_back(c);
      caps.push_back(ColCaption(ngUnno->Columns().Column(c)));
    }
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < ngUnno->RowCount(); ++r) {
    std::vector<std::string> t;
    for (int c : cols) t.push_back(CellText(ngUnno, c, r));
    rows.push_back(std::move(t));
  }
  auto page = UnnoTableDump(caps, rows);
  if (EdAssigned(Ed)) Ed->EdLoadSL("PageUnno", page.get());
}

void TTabUnno::btUnnoOnePrintClick(TSender) {
  const int32_t i = CurrentProfile();
  // With a profile chosen, the page holds its field dump followed by its report. With none chosen,
  // a table of one quantity over the listed profiles is made instead.
  if (i >= 0) {
    if (!LUNNO || i >= LUNNO->Count()) return;
    std::string title;
    TraceMask = 0;
    RDOT(cvDirList("CONT", "OTL"), TraceMask, title);
    TUNNO& U = *LUNNO->Items(i);
    TStringList page;
    if (auto d = U.FieldDump()) page.AddStrings(*d);
    if (auto r = UnnoReport(U)) page.AddStrings(*r);
    if (EdAssigned(Ed)) Ed->EdLoadSL("1 Unno", &page);
    return;
  }
  // the quantity: the first row of the CoPi tab's ngStoPar (filled first when it has none)
  TTabCOPI& copi = Shell.COPITab();
  if (copi.ngStoPar->RowCount() == 0) copi.TabCOPIShow();
  if (copi.ngStoPar->RowCount() == 0) {
    WARNAbs("Никакой профиль не выбран, кроме того"_cp + "\r\n" +
            "на странице CoPi в таблице Param не заданы параметры Стокса для вывода!"_cp);
    return;
  }
  auto page = UnnoQuantityTable(*LUNNO, VariCtx().LVARI, RowIdxs(),
                                TrimSp(copi.ngStoPar->CellAt(0, 0)->GetAsText()));
  if (page && EdAssigned(Ed)) Ed->EdLoadSL("PageUnno", page.get());
}

void TTabUnno::btUnnoCustomPrintClick(TSender) {
  if (!LUNNO) return;
  // Index and variable text are collected together, not through RowIdxs, so that a row without a
  // profile drops out of both and the two stay parallel.
  std::vector<int32_t> idx;
  std::vector<std::string> sv;
  for (int r = 0; r < ngUnno->RowCount(); ++r) {
    const int32_t k = RowIdx(r);
    if (k < 0) continue;
    idx.push_back(k);
    sv.push_back(CellText(ngUnno, UnnoColumnIndex("GxUsVari"), r));
  }
  std::string opt = cbUReport->Text();
  // Variants share one report: RV and RQ are printed as R, LV and LQ as L.
  if (opt == "RV" || opt == "RQ") opt = "R";
  if (opt == "LV" || opt == "LQ") opt = "L";
  auto page = UnnoCustomReport(*LUNNO, idx, sv, opt, edUnnoRStep->Text());
  if (EdAssigned(Ed)) Ed->EdLoadSL("PageUnnoCustom", page.get());
}

void TTabUnno::btUNNOvarPrintClick(TSender) {
  const int32_t i = CurrentProfile();
  // Without a valid chosen profile the click does nothing and gives no message.
  if (i < 0 || !LUNNO || i >= LUNNO->Count()) return;
  auto page = LUNNO->Items(i)->ReportVector();
  if (EdAssigned(Ed)) Ed->EdLoadSL("UnnoVars", page.get());
}
