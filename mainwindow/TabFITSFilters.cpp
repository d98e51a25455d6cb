// The FITS tab's level filters and the numbers behind the maps: the filter and operand fields
// with their settings keys, the recount of the level combinations and the current mask, filter
// sets, the sessions grid's filter, the walks over the combinations (graphs, histograms, the
// text table, averaged profiles: jobs on copies of the maps), a cut, the mean curves, the session
// constants (CB0, the area summary) and "d2Circ". The computing is in scans/cvMapStats.h and
// scans/cvSessionConsts.h.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "app/cvEd.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTab.h"
#include "foundation/cvTunes.h"
#include "app/cvApp.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FormCells.h"
#include "mainwindow/PictPlotter.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TestLinks.h"
#include "plotting/cvGRAD.h"
#include "plotting/cvPLOT.h"
#include "scans/cvFIOut.h"
#include "scans/cvFITS.h"
#include "scans/cvFOOps.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvMapAlg.h"
#include "scans/cvMapStats.h"
#include "scans/cvMapView.h"
#include "scans/cvScanOptions.h"
#include "scans/cvScanServices.h"
#include "scans/cvSessionConsts.h"

namespace {

// Null until the application object and its FITS settings exist, so callers test the result before
// they use it.
TTunes* Tunes() { return App ? App->TunFITS.get() : nullptr; }

// A settings key of the section "FITS": removed when the text is empty.
void PutKey(const std::string& Key, const std::string& Text) {
  // Without a settings object the change is dropped silently. A text of blanks alone counts as
  // empty and removes the key; any other text is stored exactly as passed, so trimming is up to
  // the caller.
  TTunes* t = Tunes();
  if (!t) return;
  if (TrimSp(Text).empty())
    t->Clear(Key);
  else
    t->Set(Key, Text);
}

// An operand or filter combo set by the program: its settings key written as a typed text writes
// it (the combos report only what the user types or picks).
void SetOperand(platform::TComboBox* C, const std::string& Key, const std::string& Name) {
  // The key is written from what the control holds after the assignment, not from Name, so
  // settings and field agree.
  C->SetText(Name);
  PutKey(Key, TrimSp(C->Text()));
}

// Reads a whole number from a field. A text that ValIntCode rejects gives 0, so callers cannot
// tell a bad entry from a typed zero; where 0 is no use they raise it themselves, as bt_ListClick
// does for the digits.
int32_t IntOf(const std::string& S) {
  int32_t code = 0;
  const int32_t v = ValIntCode(TrimSp(S), code);
  return code == 0 ? v : 0;
}

// Does nothing when there is no editor, so callers need no test of their own.
void ToEditor(const std::string& Title, const TStringList& L) {
  if (EdAssigned(Ed)) Ed->EdLoadSL(Title, &L);
}

// Hands one graph to the plotter with the plotter's current kT. Callers add all their graphs first
// and then run PlayOnce a single time.
void Plot(const TXYGraph& G) {
  if (!PLOTTER) return;
  PLOTTER->NewGraph(G.X, G.Y, G.Tile, PLOTTER->kT, G.Format, G.Title, G.NameX, G.NameY, G.DimX, G.DimY);
}

// The session of a session folder: its last part.
std::string FolderSession(const std::string& Folder) {
  // "/a/b/XX_YY" gives "XX_YY" and a text without a slash comes back whole. A folder that ends in
  // a slash gives an empty name, which btCB0Click rejects by its length.
  const size_t p = Folder.find_last_of('/');
  return p == std::string::npos ? Folder : Folder.substr(p + 1);
}

// Columns are found by name, so the code does not depend on their order in the grid; -1 means the
// grid has no column of that name.
int32_t ColOf(TCvGrid* G, const char* Name) {
  TGxCustomColumn* c = G->ColumnByName(Name);
  return c ? c->Index() : -1;
}

}  // namespace

// ---------------------------------------------------------------- events and handlers

const std::vector<platform::TFormEvent>& TTabFITS::FilterEvents() {
  // Built on the first call and kept for the life of the program. The third field must match a
  // name registered in RegisterFilterHandlers, or the event finds no handler there. Several
  // controls may share one handler: the six filter fields all use FiltControlExit.
  static const std::vector<platform::TFormEvent> e = {
      {"cbFilt1", "OnChange", "cbFilt1Change"},     {"cbFilt2", "OnChange", "cbFilt2Change"},
      {"cbFilt3", "OnChange", "cbFilt3Change"},     {"edFilt11", "OnChange", "edFilt11Change"},
      {"edFilt21", "OnChange", "edFilt21Change"},   {"edFilt31", "OnChange", "edFilt31Change"},
      {"cb_OpY", "OnChange", "cb_OpYChange"},       {"cb_OpX", "OnChange", "cb_OpXChange"},
      {"cb_OpC", "OnChange", "cb_OpCChange"},       {"cbFilt1", "OnEnter", "cbFilt1Enter"},
      {"cbFilt2", "OnEnter", "cbFilt2Enter"},       {"cbFilt3", "OnEnter", "cbFilt3Enter"},
      {"cbFilt1", "OnExit", "FiltControlExit"},     {"cbFilt2", "OnExit", "FiltControlExit"},
      {"cbFilt3", "OnExit", "FiltControlExit"},     {"edFilt11", "OnExit", "FiltControlExit"},
      {"edFilt21", "OnExit", "FiltControlExit"},    {"edFilt31", "OnExit", "FiltControlExit"},
      {"edFOFiltCur", "OnChange", "edFOFiltCurChange"}, {"udFilt", "OnChange", "udFiltChange"},
      {"bt_FOGra", "OnClick", "bt_FOGraClick"},     {"bt_Hist", "OnClick", "bt_HistClick"},
      {"bt_List", "OnClick", "bt_ListClick"},       {"bt_Cut", "OnClick", "bt_CutClick"},
      {"bt_Prof", "OnClick", "bt_ProfClick"},       {"btMeanX", "OnClick", "btMeanXClick"},
      {"btMeanY", "OnClick", "btMeanYClick"},       {"btMeanY_t", "OnClick", "btMeanY_tClick"},
      {"btMeanY_vO", "OnClick", "btMeanY_vOClick"}, {"bt_vO_t", "OnClick", "bt_vO_tClick"},
      {"btMeanY_k", "OnClick", "btMeanY_kClick"},
      {"btd2Circ", "OnClick", "btd2CircClick"},     {"udXCut", "OnChange", "udXCutClick"},
      {"udYCut", "OnChange", "udYCutClick"},        {"ed_IX1", "OnChange", "ed_IX1Change"},
      {"ed_IY1", "OnChange", "ed_IY1Change"},
      {"cb_OpY", "OnEnter", "OperandEnter"},        {"cb_OpX", "OnEnter", "OperandEnter"},
      {"cb_OpC", "OnEnter", "OperandEnter"},        {"pm_Graph", "OnClick", "pm_GraphClick"},
      {"pm_Hist", "OnClick", "bt_HistClick"},       {"pm_SetX", "OnClick", "pm_SetXClick"},
      {"pm_SetY", "OnClick", "pm_SetYClick"},       {"pm_SetFilt", "OnClick", "pm_SetFiltClick"},
  };
  return e;
}

// Binds the handler names to code. Change handlers of the filter and operand fields only store the
// text under its settings key; the recount of the combinations waits until a filter field is left.
void TTabFITS::RegisterFilterHandlers(platform::THandlerRegistry& H) {
  // (the controls are looked up when the handler runs: the form may be built after this)
  static const char* const keys[3] = {"Filt1_Map", "Filt2_Map", "Filt3_Map"};
  // Static storage lets the lambdas below use both tables long after this method has returned.
  static const char* const vals[3] = {"Filt1_Val", "Filt2_Val", "Filt3_Val"};
  auto combo = [this](int K) { return K == 0 ? cbFilt1 : K == 1 ? cbFilt2 : cbFilt3; };
  auto edit = [this](int K) { return K == 0 ? edFilt11 : K == 1 ? edFilt21 : edFilt31; };
  // The index k runs from 0 while control names and keys count from 1: k = 1 registers
  // cbFilt2Change, edFilt21Change and cbFilt2Enter and writes Filt2_Map and Filt2_Val.
  for (int k = 0; k < 3; ++k) {
    const std::string n = IntStr(k + 1);
    H.Add("cbFilt" + n + "Change",
          [this, k, combo](TSender) { PutKey(keys[k], TrimSp(combo(k)->Text())); });
    // The level text goes through TabsToBlanks here and in FiltControls alike, so the stored text
    // and the one the filter works with are the same.
    H.Add("edFilt" + n + "1Change",
          [this, k, edit](TSender) { PutKey(vals[k], TabsToBlanks(edit(k)->Text())); });
    // Entering a filter combo also records which of the three was used last; pm_SetFiltClick puts
    // the current map there. Entering a level edit does not move this focus.
    H.Add("cbFilt" + n + "Enter", [this, k, combo](TSender) {
      FiltFocus = k + 1;
      FillOperandCombo(combo(k));
    });
  }
  H.Add("cb_OpYChange", [this](TSender) { PutKey("OpY_Map", TrimSp(cb_OpY->Text())); });
  H.Add("cb_OpXChange", [this](TSender) { PutKey("OpX_Map", TrimSp(cb_OpX->Text())); });
  H.Add("cb_OpCChange", [this](TSender) { PutKey("OpC_Map", cb_OpC->Text()); });
  // (leaving or entering a field while a job runs: the registry is the job's, nothing is read)
  H.Add("FiltControlExit", [this](TSender) {
    if (!Jobs.Busy()) UpDateCurFilt();
  });
  // One handler serves the three operand combos and takes the one to fill from the event's sender;
  // a sender of another type is ignored.
  H.Add("OperandEnter", [this](TSender E) {
    if (Jobs.Busy()) return;
    if (auto* c = dynamic_cast<platform::TComboBox*>(E.Sender)) FillOperandCombo(c);
  });
  // the map list's popup: the current map as an operand or a filter map
  H.Add("pm_SetXClick", [this](TSender) {
    if (JobHoldsData()) return;
    if (TFIOut* m = CurMap(true)) SetOperand(cb_OpX, "OpX_Map", m->Name);
  });
  H.Add("pm_SetYClick", [this](TSender) {
    if (JobHoldsData()) return;
    if (TFIOut* m = CurMap(true)) SetOperand(cb_OpY, "OpY_Map", m->Name);
  });
  H.Add("pm_SetFiltClick", [this](TSender) {
    if (JobHoldsData()) return;
    // A focus outside 1 to 3 falls back to the first filter. With FiltFocus = 2 the map's name
    // goes to cbFilt2 and to the key Filt2_Map.
    if (FiltFocus < 1 || FiltFocus > 3) FiltFocus = 1;
    platform::TComboBox* f[3] = {cbFilt1, cbFilt2, cbFilt3};
    if (TFIOut* m = CurMap(true))
      SetOperand(f[FiltFocus - 1], "Filt" + IntStr(FiltFocus) + "_Map", m->Name);
  });
  H.Add("pm_GraphClick", [this](TSender E) {
    if (JobHoldsData()) return;
    if (TFIOut* m = CurMap(true)) {
      // The session is moved to that of the map, because the graph looks its operand names up in
      // FOSession. When no map is current, the warning is given and the graph is still tried with
      // the fields as they stand.
      SetOperand(cb_OpY, "OpY_Map", m->Name);
      FOSession = m->DTKey();
    }
    bt_FOGraClick(E);
  });
  H.Add("ngFO_FiltCellClick", [this](TSender E) {
    // Only a click on a name in a data row feeds the auto fill, and only while its box is checked.
    // The grid is noted as the last one clicked in either case.
    if (cbAutoFill->Checked() && E.Col == ColOf(ngFO_Filt, "gxFO_Name") && E.Row >= 0 &&
        E.Row < ngFO_Filt->RowCount())
      InsertAutoFill(ngFO_Filt->CellAt(E.Col, E.Row)->GetAsText());
    LastClickGrid = "ngFO_Filt";
  });
  // the picture tool's histogram of a graph's values
  Plotting().PlotHistogram = [this](const TARe& X, const std::string& Name) {
    // The hook keeps a pointer to this tab, so the tab must outlive any call made through it.
    Ready();
    PlotHistogram(X, Name);
  };
  CV_HANDLER(H, edFOFiltCurChange);
  H.Add("udFiltChange", [this](TSender) {
    // The up-down writes only the edit; the recount is left to the edit's own change handler.
    // FiltUpdating is set while UpDateCurFilt fills both controls, and without the test that
    // filling would come back here.
    if (!FiltUpdating) edFOFiltCur->SetText(IntStr(udFilt->Position()));
  });
  // The handlers that start a job call busy() as their first step.
  CV_HANDLER(H, bt_FOGraClick);
  CV_HANDLER(H, bt_HistClick);
  CV_HANDLER(H, bt_ListClick);
  CV_JOB_FREE_HANDLER(H, bt_CutClick);
  CV_HANDLER(H, bt_ProfClick);
  CV_JOB_FREE_HANDLER(H, bt_MaskClick);
  // The number picks the curve in MeanClick: 0 is MeanXGraph, 1 is MeanYGraph, 2 the Y mean over
  // time and 3 over the orbital velocity. The last two also need a loaded scan.
  H.Add("btMeanXClick", [this](TSender) {
    if (!JobHoldsData()) MeanClick(0);
  });
  H.Add("btMeanYClick", [this](TSender) {
    if (!JobHoldsData()) MeanClick(1);
  });
  H.Add("btMeanY_tClick", [this](TSender) {
    if (!JobHoldsData()) MeanClick(2);
  });
  H.Add("btMeanY_vOClick", [this](TSender) {
    if (!JobHoldsData()) MeanClick(3);
  });
  CV_JOB_FREE_HANDLER(H, bt_vO_tClick);
  CV_JOB_FREE_HANDLER(H, btMeanY_kClick);
  CV_HANDLER(H, btCB0Click);
  CV_HANDLER(H, btListCalc_CVClick);
  CV_HANDLER(H, btd2CircClick);
  H.Add("udXCutClick", [this](TSender) { CutStep(true); });
  H.Add("udYCutClick", [this](TSender) { CutStep(false); });
  // the first point's edits and their up-downs follow each other
  H.Add("ed_IX1Change", [this](TSender) {
    if (CutMoving) return;
    CutX1 = IntOf(ed_IX1->Text());
    CutMoving = true;
    udXCut->SetValue(CutX1);
    CutMoving = false;
  });
  H.Add("ed_IY1Change", [this](TSender) {
    if (CutMoving) return;
    CutY1 = IntOf(ed_IY1->Text());
    CutMoving = true;
    udYCut->SetValue(CutY1);
    CutMoving = false;
  });
  CV_HANDLER(H, bt_AddFiltSetClick);
  CV_HANDLER(H, cb_FiltSetChange);
  H.Add("bt_FOFilt_OnClick", [this](TSender) { SetAllFOFilt(true); });
  H.Add("bt_FO_Filt_offClick", [this](TSender) { SetAllFOFilt(false); });
  // A double click switches the check mark only in the column gxOn; elsewhere, or outside the data
  // rows, it does nothing.
  H.Add("ngFO_FiltCellDblClick", [this](TSender E) {
    if (E.Col != ColOf(ngFO_Filt, "gxOn") || E.Row < 0 || E.Row >= ngFO_Filt->RowCount()) return;
    TCell* c = ngFO_Filt->CellAt(E.Col, E.Row);
    c->SetAsBoolean(!c->GetAsBoolean());
  });
  CV_HANDLER(H, sbSesFilterClick);
}

void TTabFITS::FormBuilt() {
  // a click kept while a job runs finds its session again after a refill
  ngFITS_YM->PlaceRowKey = [this](int R) {
    return formcells::CellText(ngFITS_YM, "GxFITS_DaTi", R);
  };
  // the memo of "Plus Map" starts with a definition line to run
  memoFIOut->SetLines({"KVI=rat(add(KQ90,KU90),KW90)"});
  // the cut's first point within the largest slit image
  udXCut->SetMax(2047);
  udYCut->SetMax(1023);
  // the line options a scan is read with, from where the harness takes them too
  const auto& opts = FITSTabOptionTexts();
  platform::TEdit* e[] = {edd6301, edd6302, edKRC, edContSmooth};
  // Texts and edits are paired by position, so FITSTabOptionTexts must keep this order and hold no
  // more than the four entries the array has.
  for (size_t i = 0; i < opts.size(); ++i) e[i]->SetText(opts[i]);
  // the matrix's N takes an item when it is chosen, a typed N on Enter (or with "<=")
  if (QLineEdit* ed = cbArrPlotNN->lineEdit())
    QObject::connect(ed, &QLineEdit::returnPressed, cbArrPlotNN, [this] {
      // The zero timer lets the combo finish its own work on Enter before the text is compared. A
      // text equal to the present MatrixN, as after a choice already carried out, fires nothing,
      // so the matrix is not laid out twice.
      QTimer::singleShot(0, cbArrPlotNN, [this] {
        if (TrimCtl(cbArrPlotNN->Text()) != IntStr(MatrixN))
          Shell.Events.Fire("cbArrPlotNN", "OnSelect");
      });
    });
  // the pixel's edits and their up-downs follow each other at once, also while their handlers
  // wait for a running job: the up-down steps from what the edit holds
  for (auto [e, u] : {std::pair{edFITSiX, udFITSiX}, std::pair{edFITSiY, udFITSiY}}) {
    // A text that is no number leaves the up-down alone, so half-typed input does no harm. Signals
    // are blocked while the value is set; otherwise the up-down would answer and rewrite the edit,
    // for example turn a typed "07" into "7" under the user's cursor. The earlier blocking state
    // is put back afterwards.
    QObject::connect(e, &QLineEdit::textChanged, u, [e, u] {
      int32_t code = 0;
      const int32_t v = ValIntCode(DelBlanks(e->Text()), code);
      if (code != 0 || u->Position() == v) return;
      const bool was = u->blockSignals(true);
      u->SetValue(v);
      u->blockSignals(was);
    });
    // The way back writes only when the texts differ. The edit's change signal then finds the
    // up-down already at that number and returns, which ends the exchange after one round.
    QObject::connect(u, &QSpinBox::valueChanged, e, [e, u] {
      if (IntStr(u->Position()) != DelBlanks(e->Text())) e->SetText(IntStr(u->Position()));
    });
  }
}

// ---------------------------------------------------------------- the filter fields

TFiltControls TTabFITS::FiltControls() {
  // Copies the filter fields into plain values on the window's thread, so that a job can work from
  // them without touching a control. Coordinates that are not whole numbers arrive as 0.
  TFiltControls c;
  platform::TComboBox* combos[3] = {cbFilt1, cbFilt2, cbFilt3};
  platform::TEdit* edits[3] = {edFilt11, edFilt21, edFilt31};
  platform::TCheckBox* abs[3] = {cb_Abs1, cb_Abs2, cb_Abs3};
  platform::TCheckBox* his[3] = {cb_His1, cb_His2, cb_His3};
  for (int k = 0; k < 3; ++k) {
    c.Rows[k].Map = TrimSp(combos[k]->Text());
    c.Rows[k].Text = TabsToBlanks(edits[k]->Text());
    c.Rows[k].Abs = abs[k]->Checked();
    c.Rows[k].Hist = his[k]->Checked();
  }
  c.X1 = IntOf(ed_IX1->Text());
  c.X2 = IntOf(ed_IX2->Text());
  c.Y1 = IntOf(ed_IY1->Text());
  c.Y2 = IntOf(ed_IY2->Text());
  c.PerSession = cb_ses->Checked();
  c.Filt = cbFilt->Checked();
  return c;
}

void TTabFITS::EnsureFOSession() {
  // A session already set is kept, even if the sessions grid has moved on; the handlers that need
  // another one assign FOSession themselves. With no current session either, it stays empty.
  if (FOSession.empty()) FOSession = CurSession;
}

// Recounts the level combinations for the fields as they stand and shows the current one. The free
// function of the same name does the counting and returns the combination number to use, which
// replaces FiltCombCur.
void TTabFITS::UpDateCurFilt() {
  if (FiltUpdating) return;
  EnsureFOSession();
  // Setting the up-down and the edit below raises their change events. The flag stops these from
  // starting a second recount inside this one, so it has to be cleared on every way out.
  FiltUpdating = true;
  const TCurFiltView v = ::UpDateCurFilt(FiltControls(), FOSession, FiltCombCur);
  FiltCombCount = v.Count;
  FiltCombCur = v.Cur;
  memoCurFilt->setVisible(v.Shown);
  udFilt->setVisible(v.Shown);
  edFOFiltCur->setVisible(v.Shown);
  lbNFilt->setVisible(v.Shown);
  if (v.Shown) {
    lbNFilt->SetCaption(IntStr(v.Count));
    udFilt->SetMin(1);
    // The limits come before the value, because a spin box cuts a value to its range: with an old
    // maximum of 3, combination 5 would end up as 3.
    udFilt->SetMax(v.Count);
    udFilt->SetValue(v.Cur);
    edFOFiltCur->SetText(IntStr(v.Cur));
    memoCurFilt->SetLines(v.Memo);
    memoCurFilt->SetCaret(0, 0);
    if (v.MaskBuilt) {
      // The search for the map is silent here, since this also runs when the user merely leaves a
      // field.
      if (TFIOut* m = CurMap(false)) m->InfoToPanel();
    }
  }
  FiltUpdating = false;
}

void TTabFITS::edFOFiltCurChange(TSender) {
  // The first test ignores the text that UpDateCurFilt itself writes. With no maps registered
  // there is nothing to count, so the typed number is not taken over.
  if (FiltUpdating || JobHoldsData()) return;
  TLFIOut* r = LFIOOrNull();
  if (!r || r->Count() == 0) return;
  // An emptied field gives 0 here; the recount then puts the number it settled on into FiltCombCur
  // and the field.
  FiltCombCur = IntOf(edFOFiltCur->Text());
  UpDateCurFilt();
}

TFIOut* TTabFITS::CurMap(bool Warn) {
  // The session is settled first because the fallback looks the name in cb_OpY up within it. The
  // result can be null even with Warn, and the map still belongs to its registry: callers use it
  // but do not free it.
  EnsureFOSession();
  TFIOut* m = testlinks::Hooks().CurFIOut();
  if (!m) {
    TLFIOut* r = LFIOOrNull();
    m = r ? r->FindByDTName(FOSession, TrimSp(cb_OpY->Text())) : nullptr;
  }
  if (!m && Warn) WARNAbs("Никакая карта не выбрана в списке LFIO! Выберите карту!"_cp);
  return m;
}

bool TTabFITS::PrepWalk(const std::vector<std::string>& Names, bool WithScan, TMapWalk& W) {
  // False means the walk cannot be used and the caller has to stop. The scan is passed only for
  // work that needs its axes, such as the coordinate columns of the text table.
  return PrepMapWalk(FiltControls(), FOSession, Names, WithScan ? CurLFITS.get() : nullptr, W);
}

// ---------------------------------------------------------------- the walks

void TTabFITS::bt_FOGraClick(TSender) {
  if (busy()) return;
  EnsureFOSession();
  // All fields are read before the job starts; the work function sees only the prepared walk.
  const std::vector<std::string> names =
      OperandMapList(cb_OpX->Text(), cb_OpY->Text(), cb_OpC->Text(), FOSession);
  // The handler returns while the job is still running, so walk and result are shared with its
  // functions. The work function fills the result and the completion function reads it afterwards.
  auto walk = std::make_shared<TMapWalk>();
  if (!PrepWalk(names, false, *walk)) return;
  if (!PrepPictPlotter()) return;
  auto out = std::make_shared<std::vector<TXYGraph>>();
  StartMapJob(Jobs, std::make_shared<TJob>("Graph " + FOSession),
              [walk, out](TJob& J) { *out = MapGraphs(J, *walk); },
              [this, out](TJob&) {
                for (const TXYGraph& g : *out) Plot(g);
                if (PLOTTER) PLOTTER->PlayOnce();
                FillFIO();
              });
}

void TTabFITS::bt_HistClick(TSender) {
  if (busy()) return;
  TFIOut* cur = CurMap(false);
  if (!cur) {
    WARNAbs("Не выбрана текущая карта - строка в таблице LFIO, её индекс = "_cp +
            IntStr(FIORow) + "!");
    return;
  }
  // The current map is made the X operand and its session the walk's session, so the histogram is
  // of the map marked in the list whatever the field held before.
  SetOperand(cb_OpX, "OpX_Map", cur->Name);
  FOSession = cur->DTKey();
  std::vector<std::string> names =
      OperandMapList(cb_OpX->Text(), cb_OpY->Text(), cb_OpC->Text(), FOSession);
  if (names.empty()) {
    WARNAbs("Нужная карта должна быть выбрана в поле \"X\"!"_cp);
    return;
  }
  // Only the first name stays, so the walk carries a single map even when the Y and C fields are
  // filled too.
  names.resize(1);
  auto walk = std::make_shared<TMapWalk>();
  if (!PrepWalk(names, false, *walk)) return;
  auto out = std::make_shared<std::vector<TARe>>();
  const std::string title = "Hist_" + names[0];
  StartMapJob(Jobs, std::make_shared<TJob>("Hist " + FOSession),
              [walk, out](TJob& J) { *out = MapHistValues(J, *walk); },
              [this, out, title](TJob&) {
                // Every set of values gets a histogram of its own under the same title.
                // PlotHistogram also writes the limits to their fields, so those of the last set
                // remain there.
                for (const TARe& v : *out) PlotHistogram(v, title);
                FillFIO();
              });
}

THistSettings TTabFITS::GrafHistSettings() {
  THistSettings s;
  // These controls are found by name in the shell's registry. One that is not there leaves the
  // default of THistSettings in place.
  const platform::TFormRegistry& R = Shell.Registry;
  if (auto* e = R.As<platform::TEdit>("edkMi")) s.kMi = e->Text();
  if (auto* e = R.As<platform::TEdit>("edkMa")) s.kMa = e->Text();
  if (auto* e = R.As<platform::TEdit>("edNN")) s.NN = e->Text();
  if (auto* c = R.As<platform::TCheckBox>("cbGraHist")) s.SortCut = c->Checked();
  if (auto* c = R.As<platform::TComboBox>("cbLogNorm")) s.LogNorm = c->Text();
  return s;
}

void TTabFITS::PlotHistogram(const TARe& Values, const std::string& Title) {
  TXYGraph g;
  double lo = 0, hi = 0;
  // When no graph can be made, neither the picture window nor the limit fields are touched.
  // Otherwise the limits found go back to edMiVal and edMaVal.
  if (!HistogramGraph(Values, Title, GrafHistSettings(), g, lo, hi)) return;
  if (!PrepPictPlotter()) return;
  Plot(g);
  if (PLOTTER) PLOTTER->PlayOnce();
  const platform::TFormRegistry& R = Shell.Registry;
  if (auto* e = R.As<platform::TEdit>("edMiVal")) e->SetText(ShortSt(5, lo));
  if (auto* e = R.As<platform::TEdit>("edMaVal")) e->SetText(ShortSt(5, hi));
}

void TTabFITS::bt_ListClick(TSender) {
  if (busy()) return;
  EnsureFOSession();
  TListColumns cols;
  cols.iX = cb_iX->Checked();
  cols.iY = cb_iY->Checked();
  cols.aX = cb_AngleX->Checked();
  cols.fiY = cb_AngleY->Checked();
  cols.T = cb_T->Checked();
  cols.vO = cb_vO->Checked();
  // At least one digit: an empty field, a bad number or 0 all give 1.
  cols.NDig = std::max(IntOf(edNDig->Text()), 1);
  // The pixel numbers come without a scan. Only the angle, time and orbital velocity columns need
  // one, so a table without them starts without reading headers.
  const bool coords = cols.aX || cols.fiY || cols.T || cols.vO;
  if (coords && (!CurLFITS || CurLFITS->Count() == 0)) {
    // the coordinate columns read the scan's axes: the session's scan linked and read
    const std::string folder = ScanFolder(FOSession);
    LinkSessionFolder(folder);
    // PrepWalk below takes the scan, so its headers have to be read before it and not inside the
    // main job.
    TJob hj("headers");
    RunJob(hj, [this](TJob& J) { CurLFITS->LoadHeaders(J); });
  }
  const std::vector<std::string> names =
      OperandMapList(cb_OpX->Text(), cb_OpY->Text(), cb_OpC->Text(), FOSession);
  auto walk = std::make_shared<TMapWalk>();
  if (!PrepWalk(names, coords, *walk)) return;
  auto out = std::make_shared<TStringList>();
  StartMapJob(Jobs, std::make_shared<TJob>("List " + FOSession),
              [walk, out, cols](TJob& J) { MapListText(J, *walk, cols, *out); },
              [this, out](TJob& J) {
                // After a cancel the editor keeps its old text and the page does not change.
                if (J.Cancelled()) return;
                ToEditor("FITS ", *out);
                FillFIO();
                Shell.ShowPage("TabEd");
              });
}

// Averages the Stokes profiles of the pixels that each level combination selects. The session
// comes from the first filter's map, the maps and the scan are prepared here, and the slit files
// are then read in a job.
void TTabFITS::bt_ProfClick(TSender) {
  if (busy()) return;
  TFiltControls c = FiltControls();
  TFiltList L;
  FiltListFromControls(c, L);
  if (L.empty()) {
    WARNAbs("Ни один фильтр не задан!"_cp);
    return;
  }
  auto ses = LSes_by_Na(L[0]->Na);
  // The first session that has the first filter's map is used. Only one is handled per run, which
  // is why the per-session box must be off.
  if (!ses || ses->Count() == 0) {
    WARNAbs("Не найдены сессии для строки:\n\r<"_cp + L[0]->Na + ">");
    return;
  }
  if (c.PerSession) {
    WARNAbs("Уберите значёк, который позволяет рассматривать сессии раздельно\r\nи выбирите одну нужную сессию!"_cp);
    return;
  }
  FOSession = (*ses)[0];
  std::string da, ti;
  // The name is split at its first underscore: "AAA_BBB" gives "AAA" and "BBB", the two parts by
  // which the registry finds a map.
  da = FOSession.substr(0, FOSession.find('_'));
  ti = FOSession.substr(FOSession.find('_') + 1);
  std::vector<std::string> names;
  if (cbVLOSprof->Checked()) {
    // The two mid() maps below are calculated from these four, so all must exist first. The first
    // one that is absent is named in the warning and ends the run.
    for (const char* n : {"LWb1", "LWr1", "LWb2", "LWr2"})
      if (!LFIOReg().GetFIOutDT(da, ti, n)) {
        WARNAbs("В сеансе "_cp + FOSession + " не рассчитана карта "_cp + n);
        return;
      }
    // run again, each replaces the map of its name the last run made
    for (const char* l : {"LV51=mid(LWb1,LWr1)", "LV52=mid(LWb2,LWr2)"})
      if (!foops::CalcFOByName(l, da, ti)) return;
    names = {"LV51", "LV52"};
  }
  auto walk = std::make_shared<TMapWalk>();
  // The field values read at the start are used again, so the walk has the same filters as the
  // check above. The scan goes to the job separately.
  if (!PrepMapWalk(c, FOSession, names, nullptr, *walk)) return;
  LinkSessionFolder(ScanFolder(FOSession));
  // The options are set after the link, because linking can put another scan object in CurLFITS.
  LFITS_SetOptions();
  if (EdAssigned(Ed)) {
    TStringList none;
    Ed->EdLoadSL("Stokes_Profiles ", &none);
  }
  // The job keeps its own share of the scan, so the object stays alive even if the tab lets go of
  // it during the run. The check box is copied as well, since the job must not read controls.
  std::shared_ptr<TLFITS> scan = CurLFITS;
  const bool vlos = cbVLOSprof->Checked();
  auto text = std::make_shared<TStringList>();
  auto combs = std::make_shared<std::vector<TProfComb>>();
  // the memory labels follow the run (its headers read, then slit after slit)
  ShowMemoryLabels();
  // Two places end this timer: the completion function, and the line after StartMapJob when the
  // job did not start and no completion will come. Without the second the labels would go on being
  // refreshed four times a second.
  auto* mem = new QTimer(lbMem);
  QObject::connect(mem, &QTimer::timeout, lbMem, [this] { ShowMemoryLabels(); });
  mem->start(250);
  const bool started = StartMapJob(
      Jobs, std::make_shared<TJob>("Prof " + FOSession),
      [walk, scan, vlos, text, combs](TJob& J) {
        // A scan whose headers are already there is used as it is. If reading fails or is
        // cancelled, no profiles are made.
        if (scan->Count() == 0 || !scan->Bit(1)) {
          if (!scan->LoadHeaders(J) || J.Cancelled()) return;
        }
        StokesProfilesByFilter(J, *walk, *scan, vlos, *text, *combs);
      },
      [this, text, combs, mem](TJob& J) {
        mem->deleteLater();
        ShowMemoryLabels();
        if (J.Cancelled() || J.State() != TJobState::Done) return;
        // the profiles of the combinations replace the last run's only now
        auto p = std::make_unique<TLFITS>();
        ProfContSums.clear();
        // Files and ProfContSums are filled side by side, so the same index in both means the same
        // combination. Keep this order when anything is added.
        for (const TProfComb& c : *combs) {
          auto f = std::make_unique<TFITS>();
          f->IVpV = c.IpV;
          f->IVmV = c.ImV;
          f->IVI = c.I;
          f->IVRow = -1;
          p->Files.push_back(std::move(f));
          ProfContSums.push_back(c.ContSum);
        }
        ProfLFITS = std::move(p);
        ToEditor("Stokes_Profiles ", *text);
      });
  if (!started) mem->deleteLater();
}

void TTabFITS::bt_MaskClick(TSender) { FO_ShowMask(); }

void TTabFITS::FO_ShowMask() {
  EnsureFOSession();
  TMapWalk w;
  // No map names are passed: the mask needs the filters and their levels only.
  if (!PrepWalk({}, false, w)) return;
  TAIn idx;
  // Before the first recount FiltCombCur is 0, and the first combination is taken then. The number
  // is turned into one level index per filter, idx[k] for Filters[k].
  ResetLevelIndex(std::max(FiltCombCur, 1), w.Limits, idx);
  TAByBy mask;
  int32_t n = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  WalkMask(w, idx, mask, n, x1, x2, y1, y2);
  TFIOut* first = LFIOReg().FindByDTName(FOSession, w.Filters[0]->Na);
  if (!first) {
    WARNAbs("FO_ShowMask-ERR в списке TL элемент 0 = NIL");
    return;
  }
  std::string cap;
  // Each filter adds its name, its level range and two letters for absolute value and histogram. A
  // filter KB from 1 to 2 with only the first box set reads KB[1_2]yn, apart from the number
  // format; further filters follow after "|".
  for (size_t k = 0; k < w.Filters.size(); ++k) {
    double lo = 0, hi = 0;
    w.Filters[k]->LevelsI(idx[k], lo, hi);
    if (k > 0) cap += "|";
    cap += w.Filters[k]->Na + "[" + FDecSt(6, lo) + "_" + FDecSt(6, hi) + "]" +
           (w.Filters[k]->bAbs ? "y" : "n") + (w.Filters[k]->bHist ? "y" : "n");
  }
  // With maps of several sources registered, the first four characters of the map's Ti go in front
  // to tell their masks apart.
  if (!LFIOReg().SameSrc()) cap = "(" + first->Ti.substr(0, 4) + ")" + cap;
  if (!first->EnsureLoaded()) return;
  // The entry must be made current before GetLFOPItem is asked for it, as that call supplies the
  // text and numbers of the window caption.
  SetLFOPCur(cap);
  MaskCaption = cap;
  // the window under the mask's own entry and its number, fitted to the map
  int32_t no = 0, count = 0;
  const std::string entry = GetLFOPItem(no, count);
  MapCtls->TFITSMapCtls::Set("FMap.Caption", entry + " " + IntStr(no) + "(" + IntStr(count) + ")");
  MapViewLinks().FitClientToMap(first->nX, first->nY, FOZoom);
  // The map is drawn first and the mask applied to it afterwards; in the reverse order the plain
  // picture would cover the masked one.
  MapPict(*first);
  first->ShowMasked(mask);
}

// ---------------------------------------------------------------- cut and means

void TTabFITS::bt_CutClick(TSender) {
  if (!PrepPictPlotter()) return;
  TFIOut* m = CurMap(true);
  if (!m || !m->EnsureLoaded()) return;
  // Nothing is plotted when MapCut cannot make a cut from the two points and the width in the
  // fields.
  TXYGraph g;
  if (!MapCut(*m, IntOf(ed_IX1->Text()), IntOf(ed_IY1->Text()), IntOf(ed_IX2->Text()),
              IntOf(ed_IY2->Text()), IntOf(ed_grWide->Text()), g))
    return;
  Plot(g);
  if (PLOTTER) PLOTTER->PlayOnce();
}

void TTabFITS::FillOperandCombo(platform::TComboBox* C) {
  // Refilling the list would disturb the typed text, so it is saved and put back. Signals are
  // blocked meanwhile, so that the clearing does not count as user input and wipe the settings
  // key. The blank item lets the user empty the operand from the list.
  const std::string text = C->Text();
  C->blockSignals(true);
  C->ClearItems();
  C->AddItem("");
  if (TFIOut* m = testlinks::Hooks().CurFIOut()) C->AddItem(m->Name);
  const int32_t on = ColOf(ngFO_Filt, "gxOn"), nm = ColOf(ngFO_Filt, "gxFO_Name");
  for (int r = 0; r < ngFO_Filt->RowCount(); ++r)
    if (ngFO_Filt->CellAt(on, r)->GetAsBoolean()) C->AddItem(ngFO_Filt->CellAt(nm, r)->GetAsText());
  C->SetText(text);
  C->blockSignals(false);
}

// Moves the whole cut along one axis. With CutX1 at 100 and ed_IX2 at 150, a step of udXCut to 110
// gives d = 10 and sets ed_IX1 to 110 and ed_IX2 to 160, so the distance between the points is
// kept.
void TTabFITS::CutStep(bool X) {
  if (CutMoving) return;
  platform::TEdit* e1 = X ? ed_IX1 : ed_IY1;
  platform::TEdit* e2 = X ? ed_IX2 : ed_IY2;
  platform::TUpDown* ud = X ? udXCut : udYCut;
  int32_t& old = X ? CutX1 : CutY1;
  const int32_t now = ud->Position();
  const int32_t d = now - old;
  CutMoving = true;
  e1->SetText(IntStr(now));
  e2->SetText(IntStr(IntOf(e2->Text()) + d));
  CutMoving = false;
  (X ? CutX1Old : CutY1Old) = old;
  // The variable old refers to CutX1 or CutY1 itself, so the previous value has to be saved in the
  // line above before this one overwrites it.
  old = now;
}

void TTabFITS::MeanClick(int Kind) {
  TFIOut* m = CurMap(false);
  if (!m) {
    WARNAbs(Kind == 0 ? "Никакая карта не выбрана в списке LFIO! Выберите карту!"_cp
                      : "Никакая карта не отображена! Нарисуйте какую-нибудь карту!"_cp);
    return;
  }
  if (!m->EnsureLoaded()) return;
  if (!PrepPictPlotter()) return;
  const bool filt = cbFilt->Checked();
  TAByBy mask;
  if (filt && !CurFiltMask(mask)) return;
  // A null mask means the mean is taken without a filter.
  const TAByBy* mp = filt ? &mask : nullptr;
  // Read only after CurFiltMask, which writes this text for the combination it has just masked.
  const std::string ft = Scans().Filt.Text;
  TXYGraph g;
  bool ok = false;
  if (Kind == 0) {
    ok = MeanXGraph(*m, mp, ft, g);
  } else if (Kind == 1) {
    ok = MeanYGraph(*m, mp, ft, g);
  } else {
    if (!CurLFITS || CurLFITS->Count() == 0) {
      WARNAbs("LFITS Not Assigned!");
      return;
    }
    ok = MeanYAxisGraph(*m, *CurLFITS, Kind == 2 ? TMeanAxis::Time : TMeanAxis::VOrbit, "", mp,
                        ft, g);
  }
  if (ok) {
    Plot(g);
    if (PLOTTER) PLOTTER->PlayOnce();
  }
  // Panel and map list are refreshed even when no curve came out, because the map may have been
  // loaded on the way.
  m->InfoToPanel();
  FillFIO();
}

// Makes the mask of the current level combination for the caller and leaves a copy, with its text,
// in the shared filter state. When the walk cannot be prepared it returns false and that state
// stays as it was.
bool TTabFITS::CurFiltMask(TAByBy& Mask) {
  EnsureFOSession();
  TMapWalk w;
  if (!PrepWalk({}, false, w)) return false;
  TAIn idx;
  ResetLevelIndex(std::max(FiltCombCur, 1), w.Limits, idx);
  int32_t n = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  WalkMask(w, idx, Mask, n, x1, x2, y1, y2);
  TFiltState& st = Scans().Filt;
  st.Mask = Mask;
  st.MaskN = n;
  st.Text = cbFilt->Checked() ? FiltListText(w.Filters, idx) : std::string();
  return true;
}

void TTabFITS::bt_vO_tClick(TSender) {
  // This curve comes from the scan alone, so no map has to be selected.
  if (!CurLFITS || CurLFITS->Count() == 0) {
    WARNAbs("LFITS Not Assigned!");
    return;
  }
  if (!PrepPictPlotter()) return;
  TXYGraph g;
  if (VOtGraph(*CurLFITS, g)) {
    Plot(g);
    if (PLOTTER) PLOTTER->PlayOnce();
  }
}

void TTabFITS::btMeanY_kClick(TSender) {
  TFIOut* m = CurMap(false);
  if (!m) {
    WARNAbs("Никакая карта не отображена (или не выбрана в LFIO)!\n\rНарисуйте + выберите в LFIO карту!"_cp);
    return;
  }
  if (!m->EnsureLoaded()) return;
  const std::string key = TrimSp(cbSrcFITSKey->Text());
  // "LFITS_Key" is the combo's text while no key has been chosen, so it is treated like an empty
  // one.
  if (key == "LFITS_Key" || key.empty()) {
    WARNAbs("Нарисуйте + выберите в LFIO карту\n\rзатем выбирите LFITS_Key!"_cp);
    return;
  }
  if (!CurLFITS || CurLFITS->Count() == 0) {
    WARNAbs("LFITS Not Assigned!");
    return;
  }
  if (!PrepPictPlotter()) return;
  TAByBy mask;
  const bool filt = cbFilt->Checked();
  if (filt && !CurFiltMask(mask)) return;
  TXYGraph g;
  if (MeanYAxisGraph(*m, *CurLFITS, TMeanAxis::Key, key, filt ? &mask : nullptr,
                     Scans().Filt.Text, g)) {
    Plot(g);
    if (PLOTTER) PLOTTER->PlayOnce();
    m->InfoToPanel();
    FillFIO();
  }
}

// ---------------------------------------------------------------- session constants

void TTabFITS::btCB0Click(TSender) {
  if (busy()) return;
  // the map list's current map's session when the list was used last, else the grid's row
  const std::string ses = FolderSession(CurSessionFolder());
  // A name too short for a session, the empty one included, ends the handler before FOSession is
  // changed.
  if (ses.size() < 15) return;
  FOSession = ses;
  auto table = std::make_shared<TStringList>();
  auto r = std::make_shared<TCB0Result>();
  // The result holds only a plain pointer to the list. Both functions therefore capture the shared
  // pointer too, which keeps the list alive after this handler returns.
  r->Table = table.get();
  const bool show = cbCB0_Show->Checked();
  StartMapJob(Jobs, std::make_shared<TJob>("23_CB0 " + ses),
             [ses, r, table](TJob& J) {
               // A calculation that gives up without a cancel is marked as failed, so the
               // completion function does not take its state for Done and skips the table and the
               // histogram.
               if (!CalcCB0(J, ses, *r) && !J.Cancelled()) J.Fail("23_CB0 " + ses + ": не выполнено"_cp);
             },
             [this, r, table, show](TJob& J) {
               // the next stage reads the constants CB0, VW1, VW2 just written
               if (J.State() == TJobState::Done && CurLFITS) CurLFITS->HOwnRead.reset();
               FillFIO();
               // The map list is refreshed in any case; editor and picture need a finished job and
               // the box that was checked at the click.
               if (J.State() != TJobState::Done || !show) return;
               ToEditor("Polariz", *table);
               if (!PrepPictPlotter() || !PLOTTER) return;
               TXYGraph g;
               g.X = r->Hist.X;
               g.Y = r->Hist.Smooth;
               g.DimY = "dim2";
               g.DimX = "dim1";
               g.NameY = "n";
               g.NameX = "W2QUV";
               g.Title = "Hist(W2QUV)";
               g.Format = "-.K";
               Plot(g);
               PLOTTER->PlayOnce();
             });
}

void TTabFITS::btListCalc_CVClick(TSender) {
  if (busy()) return;
  const std::string ses = CurSessionName();
  if (ses.empty()) return;
  FOSession = ses;
  LinkSessionFolder(ScanFolder(ses));
  // The job works on the scan linked at the click, even if the tab links another one during the
  // run.
  std::shared_ptr<TLFITS> scan = CurLFITS;
  auto err = std::make_shared<TStringList>();
  auto r = std::make_shared<TSummaryResult>();
  r->Error = err.get();
  StartMapJob(Jobs, std::make_shared<TJob>("3.5_List " + ses),
             [ses, scan, r](TJob& J) {
               if (!CalcSessionSummary(J, ses, *scan, *r) && !J.Cancelled())
                 J.Fail("3.5_List " + ses + ": не выполнено"_cp);
             },
             [this, scan, err](TJob&) {
               // The panel is updated only if the tab still shows the scan that was summarised.
               // The error list below appears whenever it has lines, also after a failed job.
               if (scan == CurLFITS) ShowScanInfo();
               FillFIO();
               if (err->Count() > 0) ToEditor("ERROR", *err);
             });
}

void TTabFITS::btd2CircClick(TSender) {
  if (busy()) return;
  // the session prepared for a calculation (the map list's or the sessions grid's)
  if (!PrepCalcSession()) return;
  // Copied after PrepCalcSession, which settles the session, so a later change of FOSession does
  // not reach the running job.
  const std::string ses = FOSession;
  StartMapJob(Jobs, std::make_shared<TJob>("d2Circ " + ses),
              [ses](TJob& J) { CalcD2Circ(J, ses); }, [this](TJob&) { FillFIO(); });
}

// ---------------------------------------------------------------- filter sets

void TTabFITS::bt_AddFiltSetClick(TSender) {
  const std::string set = TrimSp(cb_FiltSet->Text());
  // "Any" stands for no particular set and cannot be used as a name.
  if (set == "Any" || set.empty()) return;
  // the name is a field of the set's keys: one the settings file cannot read back is refused
  if (const std::string no = TunesKeyRefusal("Имя набора фильтров"_cp, set); !no.empty()) {
    WARNAbs(no);
    return;
  }
  // The same set name is kept apart for the two calculation kinds: with rbME checked, set A and
  // map KB give the key "FiltME|A|KB", otherwise "FiltCV|A|KB".
  const std::string prefix = rbME->Checked() ? "FiltME|" : "FiltCV|";
  TTunes* t = Tunes();
  if (!t) return;
  const int32_t on = ColOf(ngFO_Filt, "gxOn"), nm = ColOf(ngFO_Filt, "gxFO_Name");
  for (int r = 0; r < ngFO_Filt->RowCount(); ++r) {
    const std::string key = prefix + set + "|" + ngFO_Filt->CellAt(nm, r)->GetAsText();
    // Unchecked maps lose their key, so saving under an existing name replaces the marks of every
    // map in the grid. Keys of maps that the grid does not list stay.
    if (ngFO_Filt->CellAt(on, r)->GetAsBoolean())
      t->Set(key, "1");
    else
      t->Clear(key);
  }
}

void TTabFITS::cb_FiltSetChange(TSender) {
  const std::string set = TrimSp(cb_FiltSet->Text());
  if (set == "Any" || set.empty()) return;
  TTunes* t = Tunes();
  if (!t) return;
  // The names of the chosen set are only shown in a message; the check marks in the grid do not
  // change.
  auto names = t->SubNames2(std::string(rbME->Checked() ? "FiltME" : "FiltCV") + "|" + set);
  if (names) WARNAbsSL(names.get());
}

void TTabFITS::SetAllFOFilt(bool On) {
  const int32_t on = ColOf(ngFO_Filt, "gxOn");
  for (int r = 0; r < ngFO_Filt->RowCount(); ++r) ngFO_Filt->CellAt(on, r)->SetAsBoolean(On);
}

// ---------------------------------------------------------------- the sessions grid's filter

void TTabFITS::FillSesFilt() {
  // Lists the columns of the sessions grid from index 5 on as filter fields. Grid column i becomes
  // row i - 5, so column 7 is row 2, and ApplySesFilter adds the 5 again. With five columns or
  // fewer the list stays empty.
  ngSesFilt->ClearRows();
  const int n = ngFITS_YM->Columns().ColumnCount();
  if (n <= 5) return;
  ngSesFilt->AddRows(n - 5);
  const int32_t f = ColOf(ngSesFilt, "GxSesFld");
  for (int i = 5; i < n; ++i) {
    TGxCustomColumn* c = ngFITS_YM->Columns().Column(i);
    // A column that is absent still fills its row, with an empty name, so the fixed distance of 5
    // holds for the rows after it.
    ngSesFilt->CellAt(f, i - 5)->SetAsText(c ? gx::A(c->Header().Caption()) : std::string());
  }
}

void TTabFITS::sbSesFilterClick(TSender) {
  // Filtering deletes rows from the grid, so they cannot simply be shown again: releasing the
  // button fills the grid anew.
  if (sbSesFilter->Down())
    ApplySesFilter();
  else
    cbFITS_YMChange({});
}

void TTabFITS::ApplySesFilter() {
  const int32_t f = ColOf(ngSesFilt, "GxSesFld"), a = ColOf(ngSesFilt, "GxValFrom"),
                b = ColOf(ngSesFilt, "GxValTo");
  TStringList lines;
  for (int r = 0; r < ngSesFilt->RowCount(); ++r) {
    const std::string lo = TrimSp(ngSesFilt->CellAt(a, r)->GetAsText()),
                      hi = TrimSp(ngSesFilt->CellAt(b, r)->GetAsText());
    // Both limits must be given; a row with just one of them does not filter.
    if (lo.empty() || hi.empty()) continue;
    // The row number at the end of the line leads back to the grid column: it returns as rec.Col,
    // so row 2 tests column 7.
    lines.Add(ngSesFilt->CellAt(f, r)->GetAsText() + " " + lo + " " + hi + " " + IntStr(r));
  }
  if (lines.Count() == 0) return;
  WARNAbsSL(&lines);
  TSesFltLst flt;
  TSesFltLst::Fill(&flt, lines);
  // One mark per grid row, decided before anything is deleted, so that a filter matching no row
  // can still be dropped without effect.
  std::vector<bool> keep(static_cast<size_t>(ngFITS_YM->RowCount()), true);
  int kept = 0;
  for (int r = 0; r < ngFITS_YM->RowCount(); ++r) {
    for (const TSesFltRec& rec : flt.Items) {
      const int c = rec.Col + 5;
      if (c >= ngFITS_YM->Columns().ColumnCount()) continue;
      int32_t code = 0;
      const double v = ValRealCode(TrimSp(ngFITS_YM->CellAt(c, r)->GetAsText()), code);
      // A row must pass every filter, with both limits included. For 1 to 5 a cell with 5 stays
      // and 5.1 goes; a cell that holds no number takes its row out as well.
      if (code != 0 || v < rec.Lo || v > rec.Hi) keep[static_cast<size_t>(r)] = false;
    }
    if (keep[static_cast<size_t>(r)]) ++kept;
  }
  // If no session would remain, the grid is left as it is.
  if (kept == 0) return;
  // the rows not kept are taken out: the kept rows keep their cells as they are (typed values,
  // check boxes included)
  ngFITS_YM->BeginUpdate();
  // Deleting runs from the bottom up: it moves only rows already dealt with, so the index r still
  // fits both the grid and the marks.
  for (int r = ngFITS_YM->RowCount() - 1; r >= 0; --r)
    if (!keep[static_cast<size_t>(r)]) ngFITS_YM->DeleteRow(r);
  ngFITS_YM->EndUpdate();
  // The old row number may lie beyond the shortened grid, so the current row goes back to the
  // first.
  YMRow = 0;
}

std::span<const platform::TFormEvent> TTabFITS::FormEvents() const {
  // The joined table is built once and is static because the caller gets only a span: its memory
  // has to outlast the call. The form's own events come first, then those of FilterEvents.
  static const std::vector<platform::TFormEvent> all = [] {
    std::vector<platform::TFormEvent> e;
    for (const platform::TFormEvent& f : TabFITSForm::EventTable()) e.push_back(f);
    for (const platform::TFormEvent& f : FilterEvents()) e.push_back(f);
    return e;
  }();
  return all;
}
