/*
 * Puts the keeper's vectors into the table ngVEMO and carries out the user's actions on them.
 * Stored flags fill the selector grids, Select reads those grids back, and ngVEMOFill turns the
 * selection into Rows and cells, so the selectors must be filled before the table. Actions go the
 * other way: RowVector leads from a table row to its vector, the keeper is changed, and the table
 * is filled again. A vector drawn by btPicVEMOClick is remembered in EditedVectors, through which
 * EditedGraph writes a changed curve back and RedrawEdited draws it again. While a job runs the
 * keeper belongs to it, so refills wait and actions are refused.
 */
#include "mainwindow/TabVEMO.h"

#include "mainwindow/MainLinks.h"

#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvTimeSup.h"
#include "foundation/cvClock.h"
#include "foundation/cvFunc.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvTunes.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/JobGate.h"
#include "mainwindow/FTAnalize.h"
#include "mainwindow/PictPlotter.h"
#include "models/cvModServices.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvCont.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVePa.h"
#include "models/vectors/cvVemo.h"
#include "plotting/cvGRAD.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvPlotHost.h"
#include "plotting/cvWorldWin.h"
#include "mainwindow/WinRange.h"

namespace {

// Null while there is no application object, so callers test the result before use.
TTunes* Common() { return App ? App->TunCommon.get() : nullptr; }

// Gives -1 when the grid has no column of that name; the result is a position, so it holds only
// while the columns keep their order.
int Col(TFormCvGrid* G, const char* Name) {
  TGxCustomColumn* c = G->ColumnByName(Name);
  return c ? G->Columns().IndexOf(c) : -1;
}

// Null for an unknown column or a row outside the grid. The fill methods use the result untested
// because they have just added the rows, so the names they pass must match columns of the form.
TCell* CellOf(TFormCvGrid* G, const char* ColName, int R) {
  const int c = Col(G, ColName);
  return c < 0 || R < 0 || R >= G->RowCount() ? nullptr : G->CellAt(c, R);
}

std::string CellText(TFormCvGrid* G, const char* ColName, int R) {
  TCell* c = CellOf(G, ColName, R);
  return c ? c->GetAsText() : std::string();
}

// A cell that does not exist counts as off.
bool CellOn(TFormCvGrid* G, const char* ColName, int R) {
  TCell* c = CellOf(G, ColName, R);
  return c && c->GetAsBoolean();
}

void ShowText(const std::string& Title, const TStringList& L) {
  if (EdAssigned(Ed)) Ed->EdLoadSL(Title, &L);
}

// The check box of the Graf tab that lets the table redraw the edited vectors (checked at
// design; the Graf tab's issue builds it).
bool VemoToPic(const TCorvesta& Shell) {
  // A missing check box counts as checked, so redrawing does not depend on the Graf tab having it.
  static const std::string kName = "cbVEMOtoPic";
  auto* c = Shell.ControlAs<platform::TCheckBox>(kName);
  return !c || c->Checked();
}

// The text of a number cell: ShortSt's digits, its compact exponent ("-3.18261-09") given the
// letter the number column reads ("-3.18261E-09"); a value that is not finite as it is.
void SetNumCell(TCell* C, int N, double X) {
  if (!std::isfinite(X)) {
    C->SetAsFloat(X);
    return;
  }
  std::string t = ShortSt(N, X);
  // The search starts at index 1 to pass over the number's own sign. In "-3.18261-09" it stops at
  // index 8, where a digit stands before the sign, and E goes in there. In "1.5E-09" the character
  // before the sign is already E, so nothing is inserted.
  const size_t p = t.find_first_of("+-", 1);
  if (p != std::string::npos && (std::isdigit(static_cast<unsigned char>(t[p - 1])) || t[p - 1] == '.'))
    t.insert(p, 1, 'E');
  C->SetAsText(t);
}

// Columns shown or hidden together, one settings flag for each group; SetVEMOColumns pairs the
// groups with their flags.
const char* const kGroupA[] = {"GxVEMOTime", "GxVEMOKEd", "GxVEMONAlg", "GxVEMOParents"};
const char* const kGroupR[] = {"GxKOut", "GxTYPR", "GxKMul", "GxNDig", "GxNW", "GxsHd"};
const char* const kGroupH[] = {"GxVEMOHoleCh", "GxVEMOHoleX0", "GxVEMOHoleX1", "GxVEMOHoleVal"};
const char* const kGroupE[] = {"GxVEMOhEff", "GxVEMOhGap", "GxVEMOhGap1", "GxVEMOhGap2"};

// A graph drawn again over new values keeps its windows: each of its two windows that no longer
// holds the graph's curve takes the range of every curve drawn on it (its direction kept).
void FitGraphWindows(TPLOTTER& P, int32_t Graph) {
  // Graph numbers start at 1, so zero or less means that no graph was found.
  const TOneGraph* G = Graph > 0 ? P.Graph(Graph) : nullptr;
  if (!G || !P.LWorldWin) return;
  // False for an empty array or a range that is not finite, so such a curve neither moves a window
  // nor widens one.
  auto range = [&](const TARe& A, double& Lo, double& Hi) {
    if (NOf(A) < 1) return false;
    AReRange(A, Lo, Hi);
    return std::isfinite(Lo) && std::isfinite(Hi);
  };
  for (const bool x : {true, false}) {
    const int32_t w = x ? G->WinX : G->WinY;
    TWorldWin* W = P.LWorldWin->GetWin(w);
    double lo = 0, hi = 0;
    if (!W || !range(x ? G->AX : G->AY, lo, hi)) continue;
    // P1 may be the larger end when the axis runs backwards, hence the min and max. A window from
    // 10 to 0 holds a curve of 2 to 8 and is left as it is.
    if (lo >= std::min(W->P1, W->P2) && hi <= std::max(W->P1, W->P2)) continue;
    // Graphs sharing the window are joined into the range so that they stay in view. With a window
    // of 0 to 10, this curve at 2 to 12 and another at -1 to 5, the new range is -1 to 12.
    for (int32_t i = 1; i <= P.GraphCount(); ++i) {
      const TOneGraph* O = P.Graph(i);
      double a = 0, b = 0;
      if (O && (x ? O->WinX : O->WinY) == w && range(x ? O->AX : O->AY, a, b)) {
        lo = std::min(lo, a);
        hi = std::max(hi, b);
      }
    }
    SetWinRange(*W, lo, hi);
  }
}

}  // namespace

TTabVEMO::TTabVEMO(TCorvesta& Shell) : TFormTab(Shell) {}

// The links and the timer call back into this object through a captured pointer, so they are taken
// down before it goes. A new callback installed elsewhere needs its removal here.
TTabVEMO::~TTabVEMO() {
  Models().VEMOFill.Reset();
  mainlinks::Hooks().VEMOFill.Reset();
  Plotting().EditedGraph = nullptr;
  if (TimeSup) TimeSup->DelTimer("ngVEMOfill");
}

// The handlers registered with CV_HANDLER that work on the keeper guard themselves: they call
// KeeperBusy first or go through ngVEMOFill, which postpones itself. Keep that in mind when
// changing a handler's macro.
void TTabVEMO::RegisterHandlers(platform::THandlerRegistry& H) {
  TCorvestaTab::RegisterHandlers(H);
  CV_JOB_FREE_HANDLER(H, ngFMODAfterEdit);
  CV_JOB_FREE_HANDLER(H, ngKDERAfterEdit);
  CV_JOB_FREE_HANDLER(H, ngModAfterEdit);
  CV_HANDLER(H, ngSIDAfterEdit);
  CV_JOB_FREE_HANDLER(H, ngVEMOAfterEdit);
  CV_HANDLER(H, ngVEMOSelectCell);
  CV_HANDLER(H, btVEMOClick);
  CV_HANDLER(H, btVEMOHeighClick);
  CV_HANDLER(H, btRepCBOnClick);
  CV_HANDLER(H, btRepCBOffClick);
  CV_HANDLER(H, btCalcVEMOClick);
  CV_HANDLER(H, cbCalcVEMOChange);
  CV_JOB_FREE_HANDLER(H, Button1Click);
  CV_JOB_FREE_HANDLER(H, btVEMOReportClick);
  CV_JOB_FREE_HANDLER(H, btNGVEMOReportClick);
  CV_HANDLER(H, btVEMOPrintClick);
  CV_HANDLER(H, btVEMOClearOneClick);
  CV_HANDLER(H, btVEMODELClearClick);
  CV_HANDLER(H, btVEMOClearAtLiLamClick);
  CV_JOB_FREE_HANDLER(H, btPicVEMOClick);
  CV_HANDLER(H, btTAnalizeClick);
  // the refill other code asks for: from a worker it comes to the window's thread, and while a
  // job runs it waits for the job's end (the keeper is the job's)
  Models().VEMOFill.Install([this] {
    // The grids may be touched only in the window's thread. The call is queued and the worker goes
    // on at once, so it must not count on the table being filled when this returns.
    if (QThread::currentThread() != Shell.thread()) {
      QMetaObject::invokeMethod(
          &Shell,
          [this] {
            Ready();
            ngVEMOFill();
          },
          Qt::QueuedConnection);
      return;
    }
    Ready();
    ngVEMOFill();
  });
  // the window's own delayed refills (the Dialog tab's "ngVEMOfill") fill the table too
  mainlinks::Hooks().VEMOFill.Install([this] {
    Ready();
    ngVEMOFill();
  });
  Plotting().EditedGraph = [this](const std::string& Title, const TARe& AY) {
    Ready();
    EditedGraph(Title, AY);
  };
}

// ---------------------------------------------------------------- settings

TVemoFlags TTabVEMO::Flags() const {
  // A flag is on when its key is present and is removed, not set to zero, when turned off. Without
  // settings each flag reads as off and writes are dropped.
  TVemoFlags f;
  f.Get = [](const std::string& K) { return Common() && Common()->Flag(K); };
  f.Set = [](const std::string& K, bool On) {
    if (!Common()) return;
    if (On)
      Common()->Set(K, "1");
    else
      Common()->Clear(K);
  };
  return f;
}

// Reads the grids as they stand now, not the stored flags. Models and sId values are collected as
// the names switched off, so a name that is not in its grid is not excluded here. FMOD and KDER
// rows that do not exist count as off.
TVemoSelect TTabVEMO::Select() const {
  TVemoSelect s;
  for (int r = 0; r < 3; ++r) s.FMOD[static_cast<size_t>(r)] = r < ngFMOD->RowCount() && CellOn(ngFMOD, "GxFMODQ", r);
  for (int r = 0; r < 2; ++r) s.KDER[static_cast<size_t>(r)] = r < ngKDER->RowCount() && CellOn(ngKDER, "GxKDERQ", r);
  for (int r = 0; r < ngMod->RowCount(); ++r)
    if (!CellOn(ngMod, "GxModQ", r)) s.ModOff.insert(CellText(ngMod, "GxModName", r));
  for (int r = 0; r < ngSID->RowCount(); ++r)
    if (!CellOn(ngSID, "GxSIDQ", r)) s.SidOff.insert(CellText(ngSID, "GxSID", r));
  return s;
}

// ---------------------------------------------------------------- selector grids

void TTabVEMO::FillFMODGrid() {
  // The row number is the FMOD value itself, 0 to 2; Select and btCalcVEMOClick rely on that.
  const auto rows = FMODRowsFromFlags(Flags());
  ngFMOD->ClearRows();
  ngFMOD->AddRows(3);
  for (int r = 0; r < 3; ++r) {
    CellOf(ngFMOD, "GxFMOD", r)->SetAsText(IntStr(r));
    CellOf(ngFMOD, "GxFMODQ", r)->SetAsBoolean(rows[static_cast<size_t>(r)]);
  }
}

// As with FMOD, the row number is the value, here 0 or 1.
void TTabVEMO::FillKDERGrid() {
  const auto rows = KDERRowsFromFlags(Flags());
  ngKDER->ClearRows();
  ngKDER->AddRows(2);
  for (int r = 0; r < 2; ++r) {
    CellOf(ngKDER, "GxKDER", r)->SetAsText(IntStr(r));
    CellOf(ngKDER, "GxKDERQ", r)->SetAsBoolean(rows[static_cast<size_t>(r)]);
  }
}

void TTabVEMO::FillSelector(TFormCvGrid* G, const char* OnCol, const char* NameCol,
                            const std::vector<TVemoSelRow>& Rows) {
  G->ClearRows();
  if (Rows.empty()) return;
  G->AddRows(static_cast<int>(Rows.size()));
  for (size_t i = 0; i < Rows.size(); ++i) {
    CellOf(G, NameCol, static_cast<int>(i))->SetAsText(Rows[i].Name);
    CellOf(G, OnCol, static_cast<int>(i))->SetAsBoolean(Rows[i].On);
  }
}

// The lists depend on the FMOD rows that are on, which are read from the grid, so ngFMOD must be
// filled first.
void TTabVEMO::FillModSIDGrids() {
  std::vector<TVemoSelRow> mods, sids;
  VemoSelectorLists(Keeper(), Select().FMOD, Flags(), &mods, &sids);
  FillSelector(ngMod, "GxModQ", "GxModName", mods);
  FillSelector(ngSID, "GxSIDQ", "GxSID", sids);
}

// Passes no list for the models, so the model grid is left alone, and hands over the models
// switched off in it to narrow the sId rows.
void TTabVEMO::FillSIDGrid() {
  const TVemoSelect s = Select();
  std::vector<TVemoSelRow> sids;
  VemoSelectorLists(Keeper(), s.FMOD, Flags(), nullptr, &sids, &s.ModOff);
  FillSelector(ngSID, "GxSIDQ", "GxSID", sids);
}

// The order matters: FillModSIDGrids reads the FMOD grid, and ngVEMOFill reads all four selectors
// and leaves the table empty while ngFMOD has no rows.
void TTabVEMO::RefreshVEMOTab() {
  FillFMODGrid();
  FillKDERGrid();
  FillModSIDGrids();
  ngVEMOFill();
}

void TTabVEMO::SetVEMOColumns() {
  auto group = [&](const char* const* Cols, size_t N, const char* Flag) {
    const bool on = Common() && Common()->Flag(Flag);
    for (size_t i = 0; i < N; ++i)
      if (TGxCustomColumn* c = ngVEMO->ColumnByName(Cols[i])) c->SetVisible(on);
  };
  group(kGroupA, std::size(kGroupA), "VemoA");
  group(kGroupR, std::size(kGroupR), "VemoR");
  group(kGroupH, std::size(kGroupH), "VemoH");
  group(kGroupE, std::size(kGroupE), "VemohEff");
}

// Changes visibility only; btCalcVEMOClick passes the check state of cbKDER whether or not the box
// is seen.
void TTabVEMO::SetcbKDERVisible() { cbKDER->setVisible(cbCalcVEMO->Text() == "dSdTau"); }

// ---------------------------------------------------------------- the table

void TTabVEMO::ngVEMOFill() {
  // The keeper must not be read while a job works on it. Several requests during one job lead to a
  // single refill afterwards.
  if (Jobs.Busy()) {
    // once per job: the table refills when the keeper is the window's again
    if (!fillPending_) {
      fillPending_ = true;
      Jobs.AfterJob("", [this] {
        // Cleared before the refill, so that the call can queue itself again if another job is
        // already running.
        fillPending_ = false;
        ngVEMOFill();
      });
    }
    return;
  }
  // VemoHeighGap takes the text by reference and may change it; the box is written only when it
  // did.
  std::string gap = edHeighGap->Text();
  const double p = VemoHeighGap(gap);
  if (gap != edHeighGap->Text()) edHeighGap->SetText(gap);
  SetVEMOColumns();
  const bool reread = ParamList().ReadVEMO();
  ngVEMO->BeginUpdate();
  // Ends the grid's update on each way out, including the early return below and an exception.
  struct TEnd {
    TFormCvGrid* G;
    ~TEnd() { G->EndUpdate(); }
  } end{ngVEMO};
  ngVEMO->ClearRows();
  // Cleared together with the grid, so that Rows[r] and table row r describe the same vector.
  Rows.clear();
  if (ngFMOD->RowCount() == 0) return;
  VemoTableRows(Keeper(), Select(), Flags(), p, Common() && Common()->Flag("VemohEff"), reread,
                Rows);
  if (!Rows.empty()) ngVEMO->AddRows(static_cast<int>(Rows.size()));
  // Column positions are looked up once here instead of for each cell of each row.
  const int cIdx = Col(ngVEMO, "GxVEMOIdx"), cQ = Col(ngVEMO, "GxVEMOQ"),
            cF = Col(ngVEMO, "GxVFMOD"), cN = Col(ngVEMO, "GxVEMON"), cM = Col(ngVEMO, "GxModel"),
            cName = Col(ngVEMO, "GxVEMOName"), cSidV = Col(ngVEMO, "GxVEMOsIdV"),
            cED = Col(ngVEMO, "GxVEMOsED"), cKOut = Col(ngVEMO, "GxKOut"),
            cTYPR = Col(ngVEMO, "GxTYPR"), cKMul = Col(ngVEMO, "GxKMul"),
            cDig = Col(ngVEMO, "GxNDig"), cNW = Col(ngVEMO, "GxNW"), cHd = Col(ngVEMO, "GxsHd"),
            cTime = Col(ngVEMO, "GxVEMOTime"), cKEd = Col(ngVEMO, "GxVEMOKEd"),
            cAlg = Col(ngVEMO, "GxVEMONAlg"), cPar = Col(ngVEMO, "GxVEMOParents"),
            cSId = Col(ngVEMO, "GxVEMOsId"), cHCh = Col(ngVEMO, "GxVEMOHoleCh"),
            cH0 = Col(ngVEMO, "GxVEMOHoleX0"), cH1 = Col(ngVEMO, "GxVEMOHoleX1"),
            cHV = Col(ngVEMO, "GxVEMOHoleVal"), cKX = Col(ngVEMO, "GxVEMOKX"),
            cxN = Col(ngVEMO, "GxVEMOxN"), chN = Col(ngVEMO, "GxVEMOhN"),
            cIP = Col(ngVEMO, "GxVEMOchIPOL"), cSpl = Col(ngVEMO, "GxVEMOKSpl"),
            cEff = Col(ngVEMO, "GxVEMOhEff"), cGap = Col(ngVEMO, "GxVEMOhGap"),
            cGap1 = Col(ngVEMO, "GxVEMOhGap1"), cGap2 = Col(ngVEMO, "GxVEMOhGap2");
  for (int r = 0; r < static_cast<int>(Rows.size()); ++r) {
    const TVemoRow& w = Rows[static_cast<size_t>(r)];
    auto set = [&](int C, const std::string& T) { ngVEMO->CellAt(C, r)->SetAsText(T); };
    auto setNum = [&](int C, double X) { SetNumCell(ngVEMO->CellAt(C, r), 6, X); };
    set(cIdx, IntStr(w.Idx));
    ngVEMO->CellAt(cQ, r)->SetAsBoolean(w.Rep);
    set(cF, IntStr(w.F));
    set(cN, IntStr(w.N));
    set(cM, w.Model);
    set(cName, w.Name);
    set(cSidV, w.sIdV);
    set(cED, w.sED);
    // A row without report settings keeps its format cells empty; ngVEMOAfterEdit likewise ignores
    // format edits for a vector without RepSet.
    if (w.HasRep) {
      set(cKOut, IntStr(w.KOut));
      set(cTYPR, w.TYPR);
      setNum(cKMul, w.KMul);
      set(cDig, IntStr(w.NDig));
      set(cNW, IntStr(w.NW));
      set(cHd, w.Hd);
    }
    set(cTime, MsToHMSms(w.TCalc));
    set(cKEd, IntStr(w.KEd));
    set(cAlg, IntStr(w.NAlg));
    set(cPar, w.Parents);
    set(cSId, w.sId);
    if (w.Hole) {
      set(cHCh, w.HoleCh);
      setNum(cH0, w.HX0);
      setNum(cH1, w.HX1);
      setNum(cHV, w.HVal);
    }
    set(cKX, IntStr(w.KX));
    set(cxN, IntStr(w.xN));
    set(chN, IntStr(w.hN));
    set(cIP, w.IPol);
    set(cSpl, IntStr(w.KSpl));
    // The height columns get values only when the rows were calculated with "VemohEff" on, which
    // is why btVEMOHeighClick refills when its button goes down.
    if (w.Eff) {
      set(cEff, FSt(0, 2, w.hEff));
      set(cGap, FSt(0, 2, w.hGap));
      set(cGap1, FSt(0, 2, w.hGap1));
      set(cGap2, FSt(0, 2, w.hGap2));
    }
  }
  VEMODirty = false;
  RedrawEdited();
}

void TTabVEMO::RedrawEdited() {
  // Quietly does nothing unless the picture window is already open and visible; a refill must not
  // bring it up.
  if (!VemoToPic(Shell) || EditedVectors.Empty() || !PLOTTER || !PLOTTER->Window ||
      !PLOTTER->Window->PictVisible() || !PLOTTER->ArrPlot())
    return;
  // The vectors are looked up in the present keeper, since the refill may follow a deletion.
  const std::vector<TVEMO*> vs = EditedVectors.Resolve(Keeper());
  if (vs.empty()) return;
  // each over the vector the user drew it against; one whose X is gone (or no longer of its
  // size) is not drawn again
  bool drawn = false;
  for (TVEMO* v : vs)
    if (const TVEMO* x = EditedVectors.XOf(Keeper(), *v); x && x->A.size() == v->A.size()) {
      DrawVector(*x, *v, "");
      drawn = true;
    }
  // Played once after the last graph is updated, and not at all when none was.
  if (drawn) PLOTTER->PlayOnce();
}

void TTabVEMO::DrawVector(const TVEMO& X, const TVEMO& Y, const std::string& Style) {
  // keyed by the two quantities, so that the graph keeps its own scales whatever other graphs
  // the picture holds when it is drawn again
  PLOTTER->UpDateGraphByTitle(X.A, Y.A, 1, PLOTTER->kT, Style, Y.FullName(), X.NAME, Y.NAME,
                              X.NAME, Y.NAME);
  PLOTTER->ShowOwnAxes(PLOTTER->FindPicByTitle(Y.FullName()));
}

void TTabVEMO::FormBuilt() {
  // an edit kept while a job runs acts on its vector, wherever the refill puts its row
  ngVEMO->PlaceRowKey = [this](int R) { return CellText(ngVEMO, "GxVEMOsId", R); };
}

TVEMO* TTabVEMO::RowVector(int32_t R) const {
  if (R < 0 || R >= ngVEMO->RowCount()) return nullptr;
  // the row names its vector by its place and key: a keeper changed since the fill (a vector
  // deleted or added elsewhere) moves the place, the key finds it or finds it gone
  const int32_t idx = ValIntOr0(CellText(ngVEMO, "GxVEMOIdx", R));
  const std::string sid = CellText(ngVEMO, "GxVEMOsId", R);
  const TLVEMO& K = Keeper();
  // The usual case: the keeper has not shifted and the place still holds the key.
  if (idx >= 0 && idx < K.Count() && K.Items(idx)->sId == sid) return K.Items(idx);
  // Otherwise the calculation time noted at the last fill tells apart vectors with the same key.
  // If a vector before place 5 was deleted, place 5 holds another key and the search finds the
  // vector at 4. One recalculated since has a new time and is not matched; a zero time cannot
  // identify anything.
  uint32_t stamp = 0;
  for (const TVemoRow& w : Rows)
    if (w.Idx == idx && w.sId == sid) stamp = w.TCalc;
  if (stamp == 0) return nullptr;
  for (int32_t i = 0; i < K.Count(); ++i)
    if (K.Items(i)->sId == sid && K.Items(i)->TCalc == stamp) return K.Items(i);
  return nullptr;
}

// Marked rows whose vector is gone are skipped, so the result can be shorter than the number of
// marks. The pointers belong to the keeper and must be used before anything is deleted from it.
std::vector<TVEMO*> TTabVEMO::MarkedVectors() const {
  std::vector<TVEMO*> r;
  for (int32_t i = 0; i < ngVEMO->RowCount(); ++i)
    if (CellOn(ngVEMO, "GxVEMOQ", i))
      if (TVEMO* v = RowVector(i)) r.push_back(v);
  return r;
}

void TTabVEMO::TabVEMOShow() {
  // (the keeper is a running job's: the tables are shown when it has ended)
  if (ShowAfterJob()) return;
  // Three degrees of work. The first show sets buttons and grids; a changed count, say 13 vectors
  // after 12, rebuilds the selectors too because new models may have come; changed values alone
  // need just the table.
  if (!VEMOTabShown) {
    VEMOTabShown = true;
    if (auto* b = Shell.Registry.As<platform::TButton>("btVEMO"); b && b->toolTip().isEmpty())
      Shell.TabControlsSetDirs();
    // The buttons take their state from the same flags that SetVEMOColumns reads, so button and
    // columns agree from the start.
    btVEMORep->SetDown(Common() && Common()->Flag("VemoR"));
    btVEMOAlg->SetDown(Common() && Common()->Flag("VemoA"));
    btVEMOHole->SetDown(Common() && Common()->Flag("VemoH"));
    btVEMOHeigh->SetDown(Common() && Common()->Flag("VemohEff"));
    RefreshVEMOTab();
    VEMOCountShown = Keeper().Count();
  } else if (Keeper().Count() != VEMOCountShown) {
    RefreshVEMOTab();
    VEMOCountShown = Keeper().Count();
  } else if (VEMODirty) {
    ngVEMOFill();
  }
  SetcbKDERVisible();
}

void TTabVEMO::EditedGraph(const std::string& Title, const TARe& AY) {
  // With btReturnVEMO up the edit stays in the picture only; during a job it is dropped, not kept
  // for later.
  if (!btReturnVEMO->Down() || Jobs.Busy()) return;
  TVEMO* v = EditedVectors.ByFullName(Keeper(), Title);
  // A curve with a different number of points is refused, because the vector must keep the length
  // of the X it is drawn over.
  if (!v || AY.size() != v->A.size()) return;
  // "A" down: the vector's old values stay in the keeper as a copy of it
  if (btVEMOReplace->Down()) {
    // Taken before the new values go in, otherwise the copy would hold the edited curve.
    auto copy = std::make_unique<TVEMO>();
    copy->CopyFrom(v);
    Keeper().AddCopy(std::move(copy));
  }
  v->A = AY;
  v->SetFilled();
  v->KEd = 2;
  VEMODirty = true;
  if (TimeSup)
    TimeSup->ArmTimer("ngVEMOfill", 601, [this](int32_t) {
      // Removed on its first tick, so one arming gives one refill.
      if (TimeSup) TimeSup->DelTimer("ngVEMOfill");
      jobgate::PassTimer("ngVEMOfill", [this] { ngVEMOFill(); });
    });
}

// ---------------------------------------------------------------- table events

void TTabVEMO::ngFMODAfterEdit(TSender E) {
  // The rows are read, corrected by FixFMODRows with the edited row in mind, and written back, so
  // the grid may show more changes than the user made. The model and sId lists follow, as they
  // depend on FMOD.
  std::array<bool, 3> rows{};
  for (int r = 0; r < 3 && r < ngFMOD->RowCount(); ++r) rows[static_cast<size_t>(r)] = CellOn(ngFMOD, "GxFMODQ", r);
  FixFMODRows(rows, E.Row, Flags());
  for (int r = 0; r < 3 && r < ngFMOD->RowCount(); ++r)
    CellOf(ngFMOD, "GxFMODQ", r)->SetAsBoolean(rows[static_cast<size_t>(r)]);
  FillModSIDGrids();
  ngVEMOFill();
}

void TTabVEMO::ngKDERAfterEdit(TSender) {
  std::array<bool, 2> rows{};
  for (int r = 0; r < 2 && r < ngKDER->RowCount(); ++r) rows[static_cast<size_t>(r)] = CellOn(ngKDER, "GxKDERQ", r);
  FixKDERRows(rows, Flags());
  for (int r = 0; r < 2 && r < ngKDER->RowCount(); ++r)
    CellOf(ngKDER, "GxKDERQ", r)->SetAsBoolean(rows[static_cast<size_t>(r)]);
  FillModSIDGrids();
  ngVEMOFill();
}

// The flag means "off": unchecking a model sets its "VEMO|" key and checking it removes the key,
// so a model without a stored flag is on. The model grid is not rebuilt, only the sId rows and the
// table that depend on it.
void TTabVEMO::ngModAfterEdit(TSender) {
  const TVemoFlags f = Flags();
  for (int r = 0; r < ngMod->RowCount(); ++r)
    f.Set("VEMO|" + VemoFlagKey(CellText(ngMod, "GxModName", r)), !CellOn(ngMod, "GxModQ", r));
  FillSIDGrid();
  ngVEMOFill();
}

// Stores "off" flags as the models do, under "VEMOSID|"; no other selector depends on these, so
// just the table is refilled.
void TTabVEMO::ngSIDAfterEdit(TSender) {
  const TVemoFlags f = Flags();
  for (int r = 0; r < ngSID->RowCount(); ++r)
    f.Set("VEMOSID|" + VemoFlagKey(CellText(ngSID, "GxSID", r)), !CellOn(ngSID, "GxSIDQ", r));
  ngVEMOFill();
}

// The report marks are stored on each edit, whichever column it was in, and before the checks that
// may return early. The key is the vector's name, so rows with equal names share one flag.
void TTabVEMO::ngVEMOAfterEdit(TSender E) {
  const TVemoFlags f = Flags();
  for (int r = 0; r < ngVEMO->RowCount(); ++r)
    f.Set("VEMOREP|" + CellText(ngVEMO, "GxVEMOName", r), !CellOn(ngVEMO, "GxVEMOQ", r));
  TVEMO* v = RowVector(E.Row);
  if (!v || !v->RepSet || E.Col < 0) return;
  TGxCustomColumn* c = ngVEMO->Columns().Column(E.Col);
  if (!c) return;
  // The column is recognised by name, not position. Columns other than the six format ones leave
  // without marking the format as changed.
  const std::string col = c->Name;
  const std::string t = TrimCtl(CellText(ngVEMO, col.c_str(), E.Row));
  TModREP& r = *v->RepSet;
  if (col == "GxKOut")
    r.KOut = ValIntOr0(t);
  else if (col == "GxTYPR") {
    // Only the first character counts, so "F8" gives 'F'; an emptied cell keeps the former letter.
    if (!t.empty()) r.Ch = t[0];
  } else if (col == "GxKMul")
    r.Mul = ValRealOr0(t);
  else if (col == "GxNDig")
    r.Dig = ValIntOr0(t);
  else if (col == "GxNW")
    r.W0 = ValIntOr0(t);
  else if (col == "GxsHd")
    r.Hd = t;
  else
    return;
  // the next report measures the format again
  v->RepChanged = true;
  r.Edited = true;
  r.KA = 1;
}

// The row kept here is the one btVEMOReportClick reports on; Button1Click and the drawing ask the
// grid for its selected row instead.
void TTabVEMO::ngVEMOSelectCell(TSender E) {
  VEMOCurCol = E.Col;
  VEMOCurRow = E.Row;
}

void TTabVEMO::btVEMOClick(TSender E) {
  auto* b = dynamic_cast<platform::TSpeedButton*>(E.Sender);
  if (!b || !Common()) return;
  // The caption is part of the key: the button "A" switches "VemoA". Changing a caption therefore
  // also changes which setting the button drives.
  Flags().Set("Vemo" + b->Caption(), b->Down());
  SetVEMOColumns();
}

// The flag is stored before the refill because ngVEMOFill reads it to decide whether heights are
// calculated. Going up needs no refill, just the columns hidden.
void TTabVEMO::btVEMOHeighClick(TSender) {
  Flags().Set("VemohEff", btVEMOHeigh->Down());
  SetVEMOColumns();
  if (btVEMOHeigh->Down()) ngVEMOFill();
}

// Sets the cells alone; MarkedVectors and the reports read the marks from there, so they take
// effect without a refill.
void TTabVEMO::btRepCBOnClick(TSender) {
  for (int r = 0; r < ngVEMO->RowCount(); ++r) CellOf(ngVEMO, "GxVEMOQ", r)->SetAsBoolean(true);
}

void TTabVEMO::btRepCBOffClick(TSender) {
  for (int r = 0; r < ngVEMO->RowCount(); ++r) CellOf(ngVEMO, "GxVEMOQ", r)->SetAsBoolean(false);
}

// ---------------------------------------------------------------- actions

bool TTabVEMO::KeeperBusy() {
  if (!Jobs.Busy()) return false;
  Jobs.SayBusy();
  return true;
}

void TTabVEMO::btCalcVEMOClick(TSender) {
  if (KeeperBusy()) return;
  const std::string q = WordN(cbCalcVEMO->Text(), 1);
  // Row 1 decides: 1 when it is on, even together with row 0, and 0 otherwise. Row 2 has no say.
  const int32_t fmod = ngFMOD->RowCount() >= 2 && CellOn(ngFMOD, "GxFMODQ", 1) ? 1 : 0;
  std::string model;
  // The first checked model in grid order is used; with none checked the name stays empty.
  for (int r = 0; r < ngMod->RowCount() && model.empty(); ++r)
    if (CellOn(ngMod, "GxModQ", r)) model = CellText(ngMod, "GxModName", r);
  std::string msg;
  // Made before the calculation, since VemoCalc may fail after it has already changed the keeper.
  TKeeperUndo undo(Keeper());
  TVEMO* made = nullptr;
  try {
    made = VemoCalc(Keeper(), q, model, fmod, cbKDER->Checked(), Cont().WK.LAM, msg);
  } catch (const std::exception& e) {
    // a vector the calculation needs is not in the keeper yet (a model only loaded): the
    // keeper stays as it was and the user is told what to run first
    undo.Restore();
    const std::string t = e.what();
    // The one expected failure is recognised by this name in the exception's text, so the two must
    // stay in step. Other errors are passed on, with the keeper already restored.
    if (t.find("GetWrkVeMo") == std::string::npos) throw;
    WARNAbs(t + "\r\n" + "Видимо необходимо вызвать PMOD1"_cp);
    ngVEMOFill();
    return;
  }
  if (!made) {
    if (!msg.empty()) WARNAbs(msg);
    return;
  }
  // The new vector may bring an sId the selector does not list yet, so that grid is filled before
  // the table.
  FillSIDGrid();
  ngVEMOFill();
}

void TTabVEMO::cbCalcVEMOChange(TSender) { SetcbKDERVisible(); }

void TTabVEMO::Button1Click(TSender) {
  const int32_t r = ngVEMO->SelectedRow();
  TVEMO* v = RowVector(r);
  if (r < 0 || !v) {
    WARNAbs("Выбрана строка "_cp + IntStr(r));
    return;
  }
  WARNAbs(v->RepSetText());
}

void TTabVEMO::btVEMOReportClick(TSender) {
  TVEMO* v = RowVector(VEMOCurRow);
  if (!v) {
    WARNAbs("НЕ ВЫБРАНА СТРОКА С ВЕКТОРОМ МОДЕЛИ!"_cp);
    return;
  }
  ShowText("VEMO_Report", *v->DumpFull());
}

void TTabVEMO::btNGVEMOReportClick(TSender) {
  // Done before the marks are collected, because a refill rebuilds the rows and the GxKOut cells
  // read below.
  if (ParamList().ReadVEMO()) ngVEMOFill();
  std::vector<TVemoMarked> marked;
  for (int32_t r = 0; r < ngVEMO->RowCount(); ++r)
    if (CellOn(ngVEMO, "GxVEMOQ", r))
      if (TVEMO* v = RowVector(r)) marked.push_back({v, ValIntOr0(CellText(ngVEMO, "GxKOut", r))});
  ShowText("VEMO_Report", *VemoMarkedReport(Keeper(), marked));
}

// Prints the table as displayed: hidden columns are left out, and the positions gathered for the
// heading are used again for the rows, so both have the same order.
void TTabVEMO::btVEMOPrintClick(TSender) {
  TStringList L;
  std::vector<int> cols;
  std::string head;
  for (int c = 0; c < ngVEMO->Columns().ColumnCount(); ++c) {
    TGxCustomColumn* col = ngVEMO->Columns().Column(c);
    if (!col->Visible()) continue;
    cols.push_back(c);
    head += ' ';
    head += gx::A(col->Header().Caption());
  }
  L.Add(head);
  for (int r = 0; r < ngVEMO->RowCount(); ++r) {
    std::string s;
    for (int c : cols) {
      TCell* cell = ngVEMO->CellAt(c, r);
      s += ' ';
      if (cell) s += cell->GetAsText();
    }
    L.Add(s);
  }
  ShowText("PageVEMO", L);
}

void TTabVEMO::btVEMOClearOneClick(TSender) {
  if (KeeperBusy()) return;
  // The marked rows are resolved to vectors first, while the table still matches the keeper;
  // EditedVectors goes along because it refers to vectors of the same keeper.
  VemoDelete(Keeper(), EditedVectors, MarkedVectors());
  RefreshVEMOTab();
  // The new count is noted here so that the next show of the tab does not rebuild everything
  // again.
  VEMOCountShown = Keeper().Count();
}

// Works on the models checked in ngMod, not on the rows marked in the table.
void TTabVEMO::btVEMODELClearClick(TSender) {
  if (KeeperBusy()) return;
  std::vector<std::string> mods;
  for (int r = 0; r < ngMod->RowCount(); ++r)
    if (CellOn(ngMod, "GxModQ", r)) mods.push_back(CellText(ngMod, "GxModName", r));
  VemoDeleteModels(Keeper(), EditedVectors, mods);
  RefreshVEMOTab();
  VEMOCountShown = Keeper().Count();
}

void TTabVEMO::btVEMOClearAtLiLamClick(TSender) {
  if (KeeperBusy()) return;
  VemoDeleteLineVectors(Keeper(), EditedVectors);
  RefreshVEMOTab();
  VEMOCountShown = Keeper().Count();
}

void TTabVEMO::btPicVEMOClick(TSender) {
  TVEMO *x = nullptr, *y = nullptr;
  std::string msg;
  std::vector<TVEMO*> marked = MarkedVectors();
  if (!VemoDrawPair(marked, x, y, msg)) {
    // several of a kind marked (a loaded model marks all its vectors for the report): the row
    // the user stands on is one of the pair, the first marked vector of the other kind and of
    // its point count the other
    TVEMO* cur = RowVector(ngVEMO->SelectedRow());
    // The partner must differ in whether KX is above zero and have the same N. The first such
    // vector is kept unless a later one is the first to share the current row's sMOD: with the
    // current row in model P and candidates from Q, P and P, the second is taken.
    TVEMO* other = nullptr;
    if (cur)
      for (TVEMO* v : marked)
        if ((v->KX > 0) != (cur->KX > 0) && v->N == cur->N && (!other || (v->sMOD == cur->sMOD && other->sMOD != cur->sMOD))) other = v;
    if (!cur || !other) {
      WARNAbs(msg);
      return;
    }
    // The pair goes through VemoDrawPair again, so that it settles which is X and which is Y by
    // the same checks as for two marked rows.
    std::vector<TVEMO*> pair = {cur, other};
    if (!VemoDrawPair(pair, x, y, msg)) {
      WARNAbs(msg);
      return;
    }
  }
  // The picture window must exist before drawing; if it cannot be shown nothing is drawn and the
  // vector is not registered for editing.
  if (!ShowPictPlotter() || !PLOTTER) return;
  PLOTTER->SyncCurArrPlot();
  const std::string style = PLOTTER->Tools ? PLOTTER->Tools->ToolGet("edLineStyle") : "";
  DrawVector(*x, *y, style);
  // Called after the graph exists. An older graph of this title may have windows set for former
  // values, which could leave the new curve out of view.
  FitGraphWindows(*PLOTTER, PLOTTER->FindPicByTitle(y->FullName()));
  PLOTTER->PlayOnce();
  // Y is kept together with its X: RedrawEdited needs both, and EditedGraph accepts only curves
  // whose vector is listed here.
  EditedVectors.Add(*y, x);
}

void TTabVEMO::btTAnalizeClick(TSender) {
  if (KeeperBusy()) return;
  const int32_t r = ngVEMO->SelectedRow();
  // Grid rows count from 0, while the row passed here counts from 1, so grid row 0 goes as 1. The
  // refill on return is set only when the window did open.
  if (OpenTAnalizeRow(r + 1, ngVEMO->RowCount(), RowVector(r)) && FTAnalize)
    FTAnalize->AfterReturn = [this] { ngVEMOFill(); };
}
