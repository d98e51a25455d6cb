/*
 * Links the plotter (PLOTTER) with the controls that edit its graphs and windows. The plotter
 * fills the two grids and reads or writes single controls by name through MainGet and MainSet;
 * edits in a grid go back to it through ApplyRow or graf::EditWindow. Graph numbers start at 0 in
 * the grid and at 1 in the plotter, so they are converted at each crossing. Tables of the editor's
 * text are plotted too, one at a time by PlayGraphic or as a stepped job started by
 * btNewGrafClick, which works from a copy of the text.
 */
#include "mainwindow/TabGraf.h"

#include "mainwindow/FormCells.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvGLib.h"
#include "app/cvInf.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTab.h"
#include "foundation/cvTabCol.h"
#include "foundation/cvTunes.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "platform/Colors.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/RichEdit.h"
#include "platform/qt/UserPlace.h"
#include "plotting/cvGrafList.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvPicTool.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"

namespace {

using formcells::ngColorize0;
using formcells::ReadInt;
using formcells::ReadReal;

// Null while the tool window does not exist, so callers need a fallback or a check.
TPicTool* Tool() { return FPicTool ? &FPicTool->Model : nullptr; }

// Without the tool window the value set at design time decides.
bool ToolOn(const char* Name) { return Tool() ? Tool()->Get(Name) == "1" : PicToolDesignValue(Name) == "1"; }

}  // namespace

TTabGraf::~TTabGraf() {
  // The tool holds a plain pointer to this tab, which would dangle after destruction. It is
  // cleared only if it still points here, so another host's registration stays.
  if (FPicTool && FPicTool->Model.Main == this) FPicTool->Model.Main = nullptr;
}

void TTabGraf::RegisterHandlers(platform::THandlerRegistry& H) {
  TFormTab::RegisterHandlers(H);
  CV_HANDLER(H, gx_PicListAfterEdit);
  CV_HANDLER(H, gx_PicListCellClick);
  CV_HANDLER(H, gx_PicListHeaderClick);
  CV_HANDLER(H, gx_PicListMouseMove);
  CV_HANDLER(H, gx_PicListDrawCellBackground);
  CV_HANDLER(H, pmPicList_SetRowClick);
  CV_HANDLER(H, pmPicList_AllClick);
  CV_HANDLER(H, btGActAllClick);
  CV_HANDLER(H, btGActClrClick);
  CV_HANDLER(H, btGActEvnClick);
  CV_HANDLER(H, btGActOddClick);
  CV_HANDLER(H, btFillClick);
  CV_HANDLER(H, btOperClick);
  CV_HANDLER(H, btDelPicListClick);
  CV_HANDLER(H, btJoinYClick);
  CV_HANDLER(H, gx_WindListAfterEdit);
  CV_HANDLER(H, WL_ClearDimClick);
  CV_HANDLER(H, rbFulcrumNoClick);
  CV_HANDLER(H, rbActPointOffClick);
  CV_HANDLER(H, rbActPointStartClick);
  CV_HANDLER(H, btActPtoFulcrumClick);
  CV_HANDLER(H, edMoveStepPChange);
  CV_HANDLER(H, edMoveStepChange);
  CV_HANDLER(H, btPushUClick);
  CV_HANDLER(H, btPushDClick);
  CV_HANDLER(H, btPlotterUpDateClick);
  CV_HANDLER(H, cbScaleChange);
  CV_HANDLER(H, btGraHistClick);
  CV_HANDLER(H, btStartGIFClick);
  CV_HANDLER(H, btNewGrafClick);
  CV_HANDLER(H, RTFPicTitleChange);
  CV_HANDLER(H, RTFsXTitChange);
  CV_HANDLER(H, RTFsYTitChange);
}

void TTabGraf::AttachTool() {
  // Called on show and again before plotting, because the tool window may not have existed the
  // time before. Repeating it does no harm.
  if (FPicTool) FPicTool->Model.Main = this;
}

void TTabGraf::TabGrafShow() {
  AttachTool();
  // Runs once per shell, whichever call comes first: the stored base path is put into its edit
  // before TabControlsSetDirs runs.
  if (!Shell.qProjCtrlsReady) {
    const std::string base = App && App->TunGlobal ? App->TunGlobal->Get("ProjBasePath") : "";
    if (!base.empty()) Shell.ProjTab().edBasePath->SetText(base);
    Shell.ProjTab().TabControlsSetDirs();
    Shell.qProjCtrlsReady = true;
  }
  PicListBulk = false;
  // The grids are about to be refilled, so row and column indexes remembered from the old contents
  // no longer mean anything; -1 stands for none.
  PicListCol = PicListRow = PicListAnchorRow = PicListNum = -1;
  if (PLOTTER) {
    PLOTTER->FillGraphGrid();
    PLOTTER->FillWWGrid();
  }
}

// ---------------------------------------------------------------- the plotter's side

// (the controls are looked up through the shell: a form not built yet is built first)
std::string TTabGraf::MainGet(const std::string& Name) {
  Ready();
  // The control's actual type decides how it is read. Check boxes, radio buttons and speed buttons
  // answer "1" or "0", the same form MainSet accepts for checks.
  QObject* O = Shell.Control(Name);
  if (auto* E = dynamic_cast<platform::TEdit*>(O)) return E->Text();
  if (auto* C = dynamic_cast<platform::TComboBox*>(O)) return C->Text();
  if (auto* C = dynamic_cast<platform::TCheckBox*>(O)) return C->Checked() ? "1" : "0";
  if (auto* C = dynamic_cast<platform::TRadioButton*>(O)) return C->Checked() ? "1" : "0";
  if (auto* B = dynamic_cast<platform::TSpeedButton*>(O)) return B->Down() ? "1" : "0";
  if (auto* L = dynamic_cast<platform::TLabel*>(O)) return L->Caption();
  if (auto* M = dynamic_cast<platform::TMemo*>(O)) {
    std::string T;
    for (const std::string& S : M->Lines()) T += (T.empty() ? "" : "\r\n") + S;
    return T;
  }
  // A name that fits none of the types above is answered from Kept_, where MainSet stores values
  // it has no control for, and last by the base class.
  const auto It = Kept_.find(Name);
  return It != Kept_.end() ? It->second : TPlotHost::MainGet(Name);
}

void TTabGraf::MainSet(const TCtlValues& Values) {
  Ready();
  for (const auto& [k, v] : Values) {
    QObject* O = Shell.Control(k);
    // (a field whose change by the user waits for the running job's end keeps the user's value)
    if (O && !platform::ProgramMayWrite(*O, platform::QtStr(v))) continue;
    if (auto* E = dynamic_cast<platform::TEdit*>(O)) {
      E->SetText(v);
    } else if (auto* C = dynamic_cast<platform::TComboBox*>(O)) {
      // A value found in the list is selected by its index, so the combo box has a current item;
      // any other value is only set as text.
      const std::vector<std::string> Items = C->Items();
      const auto It = std::find(Items.begin(), Items.end(), v);
      if (It != Items.end())
        C->SetItemIndex(int32_t(It - Items.begin()));
      else
        C->SetText(v);
    } else if (auto* B = dynamic_cast<platform::TCheckBox*>(O)) {
      B->SetChecked(v == "1");
    } else if (auto* B = dynamic_cast<platform::TRadioButton*>(O)) {
      B->SetChecked(v == "1");
    } else if (auto* L = dynamic_cast<platform::TLabel*>(O)) {
      L->SetCaption(v);
    } else if (auto* T = dynamic_cast<platform::TRichEdit*>(O)) {
      T->SetText(v);
    } else {
      // Stored so that a later MainGet can still return the value for a name without a matching
      // control.
      Kept_[k] = v;
    }
  }
}

namespace {
// A grid row's key: the texts of the named columns.
std::function<std::string(int)> KeyOfColumns(TFormCvGrid* G, std::vector<const char*> Columns) {
  return [G, Columns = std::move(Columns)](int R) {
    std::string k;
    // The tab after each text keeps neighbouring columns apart: "1" and "12" would otherwise give
    // the same key as "11" and "2".
    for (const char* c : Columns) k += formcells::CellText(G, c, R) + '\t';
    return k;
  };
}
}  // namespace

void TTabGraf::FormBuilt() {
  // an edit kept while a job runs acts on the scale it was typed for: its number in the
  // plotter's list, its chain and its axis
  gx_WindList->PlaceRowKey = KeyOfColumns(gx_WindList, {"gxWL_Num", "gxWL_sChain", "gxWL_kxy"});
  // and one kept for a curve's row acts on that curve: its number and its points' count (its
  // windows may be given it anew meanwhile)
  gx_PicList->PlaceRowKey = KeyOfColumns(gx_PicList, {"gxPL_Num", "gxPL_NPoint"});
}

// Gives the column's index in gx_PicList, or -1 when there is no column of that name.
int32_t TTabGraf::GridCol(const char* Name) {
  TGxCustomColumn* c = gx_PicList->ColumnByName(Name);
  return c ? gx_PicList->Columns().IndexOf(c) : -1;
}

std::string TTabGraf::CellText(const char* Col, int32_t Row) {
  const int32_t c = GridCol(Col);
  // A missing column or a row outside the grid gives an empty text, not an error, so callers may
  // pass an unset row of -1.
  TCell* Cell = c >= 0 && Row >= 0 && Row < gx_PicList->RowCount() ? gx_PicList->CellAt(c, Row) : nullptr;
  return Cell ? Cell->GetAsText() : std::string();
}

void TTabGraf::SetCell(const char* Col, int32_t Row, const std::string& Text) {
  const int32_t c = GridCol(Col);
  if (c < 0 || Row < 0 || Row >= gx_PicList->RowCount()) return;
  if (TCell* Cell = gx_PicList->CellAt(c, Row)) Cell->SetAsText(Text);
}

namespace {

// Writes named values into one row, counted from 0, adding rows until it exists. Names without a
// column in the grid are skipped.
void CellsToRow(TFormCvGrid* G, int32_t Row, const TCtlValues& Cells) {
  while (G->RowCount() <= Row) G->AddRows(1);
  for (const auto& [k, v] : Cells) {
    TGxCustomColumn* c = G->ColumnByName(k);
    if (!c) continue;
    TCell* Cell = G->CellAt(G->Columns().IndexOf(c), Row);
    if (!Cell) continue;
    // Check box columns hold a boolean, so the text is translated: "1" and three spellings of
    // "true" mean checked, everything else unchecked.
    if (dynamic_cast<TGxCheckBoxColumn*>(c))
      Cell->SetAsBoolean(v == "1" || v == "True" || v == "true" || v == "TRUE");
    else
      Cell->SetAsText(v);
  }
}

}  // namespace

void TTabGraf::GraphToGrid(int32_t Row, const TCtlValues& Cells) {
  Ready();
  // Graphs are numbered from 1 here. Graph 3 is written to grid row 2 with "2" in gxPL_Num;
  // ApplyRow adds the 1 back when the row is edited.
  if (Row < 1) return;
  TCtlValues C = Cells;
  // the grid counts graphs from 0: row Row - 1 shows the plotter's graph Row
  for (auto& [k, v] : C)
    if (k == "gxPL_Num") v = IntStr(Row - 1);
  CellsToRow(gx_PicList, Row - 1, C);
}

void TTabGraf::GraphGridUnits(const TStringList& Dims) {
  Ready();
  std::vector<WideString> Items;
  for (int32_t i = 0; i < Dims.Count(); ++i) Items.push_back(gx::W(Dims[i]));
  // Both unit columns offer the same list, and a column that is absent or of another type is
  // passed over.
  for (const char* N : {"gxPL_YUnits", "gxPL_XUnits"})
    if (auto* c = dynamic_cast<TGxStringsColumn*>(gx_PicList->ColumnByName(N))) c->SetItems(Items);
}

void TTabGraf::WindowToGrid(int32_t Row, const TCtlValues& Cells) {
  Ready();
  // Rows of the windows grid are counted from 0 and used as given, unlike those of GraphToGrid.
  if (Row >= 0) CellsToRow(gx_WindList, Row, Cells);
}

void TTabGraf::GridClear(const std::string& Grid) {
  Ready();
  if (Grid == "gx_PicList") gx_PicList->ClearRows();
  if (Grid == "gx_WindList") gx_WindList->ClearRows();
}

// ---------------------------------------------------------------- graph grid

std::vector<bool> TTabGraf::ActiveRows() {
  // One flag for each grid row, all false when the grid has no gxPL_Act column.
  std::vector<bool> A(size_t(gx_PicList->RowCount()));
  const int32_t c = GridCol("gxPL_Act");
  for (size_t r = 0; r < A.size(); ++r) {
    TCell* Cell = c >= 0 ? gx_PicList->CellAt(c, int(r)) : nullptr;
    A[r] = Cell && Cell->GetAsBoolean();
  }
  return A;
}

// Sends the value now in row R's cell to the plotter, so the cell must be written before the call.
// It also makes the row's graph the current one.
void TTabGraf::ApplyRow(int32_t R, const std::string& Col) {
  if (!PLOTTER) {
    WARNAbs("PLOTTER Not Assigned");
    return;
  }
  int32_t Num = 0;
  // The graph is found by the number in the row, not by the row's position, and 1 is added for the
  // plotter's count.
  if (ReadInt(CellText("gxPL_Num", R), Num)) PLOTTER->SetCurPic(Num + 1);
  std::string V;
  if (TGxCustomColumn* c = gx_PicList->ColumnByName(Col)) {
    // Check boxes are passed on as "1" or "0", other cells as their text.
    TCell* Cell = gx_PicList->CellAt(gx_PicList->Columns().IndexOf(c), R);
    if (Cell)
      V = dynamic_cast<TGxCheckBoxColumn*>(c) ? (Cell->GetAsBoolean() ? "1" : "0")
                                              : Cell->GetAsText();
  }
  if (!graf::EditGraph(PLOTTER, Tool(), Col, V)) return;
  // During a bulk change the refresh is left to the caller, which does it once after the last row.
  if (!PicListBulk) PLOTTER->ToolsRefresh();
}

void TTabGraf::gx_PicListAfterEdit(TSender E) {
  // Events from outside the cells carry a negative or too large index and are ignored.
  if (E.Col < 0 || E.Col >= gx_PicList->Columns().ColumnCount() || E.Row < 0) return;
  ApplyRow(E.Row, gx_PicList->Columns().Column(E.Col)->Name);
}

void TTabGraf::gx_PicListCellClick(TSender E) {
  PicListCol = E.Col;
  PicListRow = E.Row;
  int32_t Num = -1;
  // A cell showing 4 makes PicListNum 5, the plotter's number, which is then also written to the
  // tool's edKPic.
  if (ReadInt(CellText("gxPL_Num", E.Row), Num)) PicListNum = Num + 1;
  if (E.Col >= 0 && E.Col < gx_PicList->Columns().ColumnCount())
    lbCurCol->SetCaption(gx::A(gx_PicList->Columns().Column(E.Col)->Header().Caption()));
  if (TPicTool* T = Tool()) T->Put("edKPic", IntStr(PicListNum));
  gx_PicList->Repaint();
}

void TTabGraf::gx_PicListHeaderClick(TSender E) {
  // Only the column changes here; the current row stays, and btFillClick will work on the column
  // chosen this way.
  PicListCol = E.Col;
  if (E.Col >= 0 && E.Col < gx_PicList->Columns().ColumnCount())
    lbCurCol->SetCaption(gx::A(gx_PicList->Columns().Column(E.Col)->Header().Caption()));
}

void TTabGraf::gx_PicListMouseMove(TSender E) {
  const auto [c, r] = gx_PicList->CellAtPoint(QPoint(E.X, E.Y));
  gx_PicList->setToolTip(
      QString::fromStdString("Cell[X=" + IntStr(c) + " Y=" + IntStr(r) + "]"));
}

void TTabGraf::gx_PicListDrawCellBackground(TSender E) {
  const QRect R = formcells::CellRect(E);
  // The current row is tested first, so it keeps its own colouring when it is the anchor row as
  // well.
  if (E.Row == PicListRow)
    ngColorize0(gx_PicList, 40, E.DefaultDrawing, R, E.Row, E.Col, PicListRow, PicListCol);
  else if (E.Row == PicListAnchorRow)
    ngColorize0(gx_PicList, 25, E.DefaultDrawing, R, E.Row, E.Col, PicListAnchorRow, -1);
}

void TTabGraf::pmPicList_SetRowClick(TSender) {
  // The same menu item sets the anchor and removes it: the first click stores the current row and
  // shows it in the caption, the next one clears both.
  if (PicListAnchorRow < 0) {
    PicListAnchorRow = PicListRow;
    pmPicList_SetRow->SetCaption("Fornax " + IntStr(PicListRow));
  } else {
    PicListAnchorRow = -1;
    pmPicList_SetRow->SetCaption("Fornax");
  }
  gx_PicList->Repaint();
}

void TTabGraf::pmPicList_AllClick(TSender) {
  // The range starts out empty (0 to -1), so the loop does nothing if SelectRange leaves it
  // unchanged.
  int32_t From = 0, To = -1;
  graf::SelectRange(PicListAnchorRow, PicListRow, gx_PicList->RowCount(), From, To);
  PicListBulk = true;
  for (int32_t r = From; r <= To; ++r) {
    SetCell("gxPL_Act", r, "True");
    // The mark has to be in the cell before ApplyRow, which reads it back as a boolean.
    if (TCell* C = gx_PicList->CellAt(GridCol("gxPL_Act"), r)) C->SetAsBoolean(true);
    ApplyRow(r, "gxPL_Act");
  }
  PicListBulk = false;
  if (PLOTTER) PLOTTER->ToolsRefresh();
}

void TTabGraf::BulkMark(char Kind) {
  const std::vector<bool> M = graf::BulkMarks(gx_PicList->RowCount(), Kind);
  const int32_t c = GridCol("gxPL_Act");
  PicListBulk = true;
  // Each row goes to the plotter, including those whose mark is taken off, so marks from before do
  // not linger there.
  for (size_t r = 0; r < M.size(); ++r) {
    if (TCell* C = gx_PicList->CellAt(c, int(r))) C->SetAsBoolean(M[r]);
    ApplyRow(int32_t(r), "gxPL_Act");
  }
  PicListBulk = false;
  if (PLOTTER) PLOTTER->ToolsRefresh();
}

void TTabGraf::btFillClick(TSender) {
  const std::vector<std::string> Lines = memoPicListFldVal->Lines();
  if (Lines.empty() || PicListCol < 0 || PicListCol >= gx_PicList->Columns().ColumnCount()) return;
  // The column to fill is the one last clicked, in a cell or in its header.
  const std::string Col = gx_PicList->Columns().Column(PicListCol)->Name;
  const auto V = graf::FillValues(ActiveRows(), Lines);
  PicListBulk = true;
  for (size_t r = 0; r < V.size(); ++r) {
    // A row without a value from FillValues keeps its cell and is not sent to the plotter.
    if (!V[r]) continue;
    if (TCell* C = gx_PicList->CellAt(PicListCol, int(r))) C->SetAsText(*V[r]);
    ApplyRow(int32_t(r), Col);
  }
  PicListBulk = false;
  if (PLOTTER) PLOTTER->ToolsRefresh();
}

void TTabGraf::btOperClick(TSender) {
  double Step = 0;
  int32_t Shift = 0;
  // Both fields must hold numbers, or no graph is touched.
  if (!PLOTTER || !ReadReal(edStepY->Text(), Step) || !ReadInt(edShift1->Text(), Shift)) return;
  const std::vector<bool> A = ActiveRows();
  // The numbers are collected before the first operation, because operations can add or delete
  // graphs and so change what the grid shows.
  std::vector<int32_t> Nums;
  for (size_t r = 0; r < A.size(); ++r) {
    int32_t n = 0;
    if (A[r] && ReadInt(CellText("gxPL_Num", int32_t(r)), n)) Nums.push_back(n + 1);
  }
  const bool X = ToolOn("cbZoomX"), Y = ToolOn("cbZoomY");
  // the last first: a graph deleted with its replacement leaves the numbers below it
  for (int32_t k = int32_t(Nums.size()) - 1; k >= 0; --k) {
    PLOTTER->SetCurPic(Nums[size_t(k)]);
    // The command gets k, the position among the active graphs, not the graph's number. With
    // graphs 2, 5 and 7 active, 7 is handled first with k = 2 and 2 last with k = 0.
    graf::AddModifPic()(*PLOTTER, graf::OperCommand(Step, Shift, k), X, Y);
  }
  PLOTTER->ToolsRefresh();
  PLOTTER->PlayOnce();
}

void TTabGraf::btDelPicListClick(TSender) {
  if (!PLOTTER) return;
  const std::vector<bool> A = ActiveRows();
  // Rows are taken from the bottom up: with graphs 2 and 4 marked, deleting 4 first leaves number
  // 2 valid, while the other order would shift 4 down to 3.
  for (int32_t r = int32_t(A.size()) - 1; r >= 0; --r) {
    int32_t n = 0;
    if (!A[size_t(r)] || !ReadInt(CellText("gxPL_Num", r), n)) continue;
    PLOTTER->SetCurPic(n + 1);
    PLOTTER->DelCurPic();
  }
  PLOTTER->ToolsRefresh();
  // nothing left: the picture emptied (a replay of no graphs only warns)
  if (PLOTTER->GraphCount() > 0)
    PLOTTER->PlayOnce();
  else
    PLOTTER->ClearDevice();
}

void TTabGraf::btJoinYClick(TSender) {
  if (!PLOTTER) return;
  const std::vector<bool> A = ActiveRows();
  std::vector<int32_t> kYs(A.size()), Nums(A.size());
  for (size_t r = 0; r < A.size(); ++r) {
    ReadInt(CellText("gxPL_kYs", int32_t(r)), kYs[r]);
    ReadInt(CellText("gxPL_Num", int32_t(r)), Nums[r]);
  }
  const int32_t T = graf::JoinTarget(A, kYs);
  // A negative target means there is nothing to join to.
  if (T < 0) return;
  // The target's plotter number is set before the loop; then each other active graph is made
  // current in turn and joined, the target itself being skipped.
  PLOTTER->k_Compare = Nums[size_t(T)] + 1;
  for (size_t r = 0; r < A.size(); ++r) {
    if (!A[r] || int32_t(r) == T) continue;
    PLOTTER->SetCurPic(Nums[r] + 1);
    PLOTTER->JoinWorldWins(false, true);
  }
  PLOTTER->ToolsRefresh();
}

// ---------------------------------------------------------------- world windows

void TTabGraf::gx_WindListAfterEdit(TSender E) {
  if (E.Col < 0 || E.Col >= gx_WindList->Columns().ColumnCount() || E.Row < 0) return;
  TGxCustomColumn* NumCol = gx_WindList->ColumnByName("gxWL_Num");
  int32_t Num = -1;
  if (NumCol) ReadInt(gx_WindList->CellAt(gx_WindList->Columns().IndexOf(NumCol), E.Row)->GetAsText(), Num);
  TCell* C = gx_WindList->CellAt(E.Col, E.Row);
  // The window is addressed by the number in its row. When the edited cell cannot be found, the
  // value carried by the event is used.
  graf::EditWindow(PLOTTER, Num, gx_WindList->Columns().Column(E.Col)->Name,
                   C ? C->GetAsText() : E.Value);
}

void TTabGraf::WL_ClearDimClick(TSender) {
  if (!PLOTTER) {
    WARNAbs("PLOTTER Not Assigned");
    return;
  }
  PLOTTER->ClearWWDims();
}

// ---------------------------------------------------------------- points

bool TTabGraf::PointsLocked() {
  // Refuses while the tool is updating its controls, so that a change made by the program is not
  // taken for the user's, and when there is no plotter or no current graph.
  TPicTool* T = Tool();
  return (T && T->Updating) || !PLOTTER || !PLOTTER->ChkCurPic();
}

void TTabGraf::DeleteFulcrum() {
  // PLOTTER is used unchecked here, so a caller has to pass PointsLocked first.
  PLOTTER->DeleteFulcrum();
  if (FPict) FPict->State().PicPopupMenuUpdate();
}

void TTabGraf::rbFulcrumNoClick(TSender) {
  if (PointsLocked()) return;
  TUpdatingLock L(*Tool());
  DeleteFulcrum();
}

void TTabGraf::PointCapture(bool On) {
  if (PointsLocked()) return;
  TUpdatingLock L(*Tool());
  // The flag belongs to the current graph and is set before ShowCurInTool, so the tool shows the
  // new state.
  PLOTTER->CurPict()->IAUsed = On;
  PLOTTER->ShowCurInTool();
}

void TTabGraf::rbActPointOffClick(TSender) { PointCapture(false); }
void TTabGraf::rbActPointStartClick(TSender) { PointCapture(true); }

void TTabGraf::SetFulcrum() {
  if (!PLOTTER) return;
  PLOTTER->SetFulcrum();
  if (FPict) FPict->State().PicPopupMenuUpdate();
}

// ---------------------------------------------------------------- move steps

void TTabGraf::MoveStepToWW() {
  std::string S;
  // The two step fields are converted into each other, and writing one raises its change event.
  // The guard stops that event from converting the value back and overwriting what the user is
  // typing.
  StepGuard_ = true;
  if (graf::MoveStepToWW(PLOTTER, edMoveStepP->Text(), S) &&
      platform::ProgramMayWrite(*edMoveStep, platform::QtStr(S)))
    edMoveStep->SetText(S);
  StepGuard_ = false;
}

void TTabGraf::edMoveStepPChange(TSender) {
  // Besides the guard, changes made while the tool is updating are ignored, since they do not come
  // from the user.
  if (StepGuard_ || (Tool() && Tool()->Updating)) return;
  MoveStepToWW();
}

void TTabGraf::edMoveStepChange(TSender) {
  if (StepGuard_ || (Tool() && Tool()->Updating)) return;
  std::string S;
  StepGuard_ = true;
  if (graf::MoveStepToPix(PLOTTER, edMoveStep->Text(), S)) edMoveStepP->SetText(S);
  StepGuard_ = false;
}

void TTabGraf::btPushUClick(TSender) {
  // The push needs an existing picture window with its plotter switched on; otherwise the click
  // does nothing.
  if (PLOTTER && FPict && FPict->State().PlotterOn) PLOTTER->PointMove('U');
}

void TTabGraf::btPushDClick(TSender) {
  if (PLOTTER && FPict && FPict->State().PlotterOn) PLOTTER->PointMove('D');
}

void TTabGraf::btPlotterUpDateClick(TSender) {
  if (PLOTTER) PLOTTER->ToolsRefresh();
}

// ---------------------------------------------------------------- histogram, animation

void TTabGraf::cbScaleChange(TSender) {
  std::string Mi, Ma;
  // An unreadable scale is reported with its own text, and both limit fields keep their values.
  if (!graf::ScaleTexts(cbScale->Text(), Mi, Ma)) {
    WARNAbs(cbScale->Text());
    return;
  }
  edkMi->SetText(Mi);
  edkMa->SetText(Ma);
}

void TTabGraf::btGraHistClick(TSender) {
  double kMi = 0, kMa = 0, Lo = 0, Hi = 0;
  int32_t NN = 0;
  // At least 4 points are required. ChkCurPic comes before CurPict so that the count is only read
  // from an existing graph.
  if (!PLOTTER || !PLOTTER->ChkCurPic() || PLOTTER->CurPict()->N <= 3) return;
  if (!ReadReal(edkMi->Text(), kMi) || !ReadReal(edkMa->Text(), kMa) || !ReadInt(edNN->Text(), NN))
    return;
  // Only the first letter of the mode counts, and an empty box means 'N'.
  const std::string Mode = cbLogNorm->Text();
  if (!graf::Histogram(PLOTTER, NN, kMi, kMa, cbGraHist->Checked(), Mode.empty() ? 'N' : Mode[0],
                       Lo, Hi))
    return;
  // Lo and Hi come out of Histogram and are shown as the limits it used.
  edMiVal->SetText(ShortSt(5, Lo));
  edMaVal->SetText(ShortSt(5, Hi));
  PLOTTER->ToolsRefresh();
  PLOTTER->PlayOnce();
}

void TTabGraf::btStartGIFClick(TSender) {
  if (!FPict) return;
  // The button's state tells start from stop: when it is up, the timer ends and the picture stays
  // as it is.
  if (!btStartGIF->Down()) {
    FPict->GIFTimer.stop();
    return;
  }
  int32_t Ms = 0;
  if (!graf::AnimationInterval(ed_tGIF->Text(), Ms)) {
    // The button is raised again, so that it does not look pressed while no animation runs.
    btStartGIF->SetDown(false);
    WARNAbs("Интервал анимации вне допустимого диапазона: "_cp + ed_tGIF->Text() + " с"_cp);
    return;
  }
  if (PLOTTER) {
    // Counter and direction are reset before the timer starts, so a restart does not go on from
    // where the last run stopped.
    PLOTTER->kT = 1;
    PLOTTER->kTDir = 1;
  }
  FPict->GIFTimer.setInterval(Ms);
  FPict->GIFTimer.start();
}

// ---------------------------------------------------------------- table plotting

namespace {

// The refusals of a table plot over its columns: X, Y (the word at the caret) and the caret's
// word beyond the line's last (Cur, Last).
bool PlayColumnsOk(int32_t ColX, int32_t ColY, int32_t Cur, int32_t Last) {
  // Columns are counted from 1, and 0 means none is chosen. The zero tests come before the
  // comparison, so two unset columns are reported as a missing X, not as X and Y being the same.
  if (ColX == 0) {
    WARNAbs("Колонка X не выбрана!"_cp);
    return false;
  }
  if (ColY == 0) {
    WARNAbs("Текущая колонка, которая определяет Y не выбрана!"_cp);
    return false;
  }
  if (ColY == ColX) {
    WARNAbs("Текущая колонка, которая определяет Y совпадает с колонкой X!"_cp);
    return false;
  }
  if (Cur > Last) {
    WARNAbs("Текущая колонка №"_cp + IntStr(Cur) + " правее крайней колонки №"_cp + IntStr(Last) +
            "!");
    return false;
  }
  return true;
}

bool PlayRangeOk(int32_t T1, int32_t T2, int32_t Line) {
  // The first line must lie strictly before the last: 5 to 6 is accepted, 5 to 5 is refused with a
  // warning.
  if (T1 < T2) return true;
  WARNAbs("Диапазон строк от "_cp + IntStr(T1) + " до "_cp + IntStr(T2) + " задан неверно!"_cp +
          "\r\n" + "Текущая строка №"_cp + IntStr(Line));
  return false;
}

// Lines T1..T2 of Text, columns ColX and ColY, as one curve in the picture window. A table of a
// series draws into the window as it is: never shown, restored or activated (one the user closed
// during the series stays closed and holds the curve when opened again).
void PlotTableText(const TStringList& Text, int32_t T1, int32_t T2, int32_t ColX, int32_t ColY,
                   const std::string& Style, const double M[4], bool Series = false) {
  if (!FPict || !PLOTTER) return;
  if (!Series) FPict->ShowWindow();
  // The plotter is restarted when drawing is switched off or when it is tied to another window, so
  // the curve lands in this picture window.
  if (!FPict->State().PlotterOn || PLOTTER->Window != &FPict->Host()) FPict->State().RestartPlotter();
  // Bound after the possible restart, so that the window gets the PLOTTER in use from then on.
  FPict->Bind(*PLOTTER);
  graf::PlotTable(*PLOTTER, Text, T1, T2, ColX, ColY, Style, M);
}

std::string ToolLineStyle() {
  return Tool() ? Tool()->Get("edLineStyle") : PicToolDesignValue("edLineStyle");
}

// What the tables after the first of "New Graf" are read from, taken when it starts: the
// editor's text, the caret's column, the X column, the tool's margins and line style. Lines
// typed or inserted (the Calculator's) and fields changed while the series runs leave its
// tables as they were.
struct TGrafSeries {
  TStringList Text;
  char Sep = ' ', Quote = '"';
  int32_t ColX = 0;
  int32_t CaretCol = 0;  // from 0, cut to each table's line as the editor's caret is
  double M[4] = {10, 10, 10, 10};
  std::string Style;
  // where the series left the editor's caret (from 0); -1 once the editor is the user's
  int32_t EdLine = -1, EdCol = -1;
};

// The editor shows the series' tables (its caret on the table's line, "t1" and "t2" its bounds)
// while it holds the text taken with its caret where the series left it; once the user or the
// Calculator has changed either, the series leaves the editor alone.
void FollowInEditor(TGrafSeries& S, int32_t Line) {
  // A negative EdLine is final: once the series has let go of the editor, it does not take it up
  // again.
  if (S.EdLine < 0 || !EdAssigned(Ed) || !Ed->Memo) return;
  int L = 0, C = 0;
  Ed->Memo->CaretPos(L, C);
  // The number of lines, the caret and the text of the caret's line are compared with the copy;
  // the line index is checked before it is used on that copy.
  if (Ed->Memo->LineCount() != S.Text.Count() || L != S.EdLine || C != S.EdCol ||
      L >= S.Text.Count() || Ed->Memo->Line(L) != S.Text[L]) {
    S.EdLine = S.EdCol = -1;
    return;
  }
  Ed->Memo->SetCaret(Line - 1, S.CaretCol);
  Ed->UpdateStatus();
  Ed->ShowTabBounds();
  // The caret is read back because the editor may cut the column to a shorter line. Storing the
  // requested column instead would look like a user's move at the next table.
  Ed->Memo->CaretPos(L, C);
  S.EdLine = L;
  S.EdCol = C;
}

// The table around line Line (from 1) of the text taken, plotted as the editor's would be with
// its caret there.
void PlaySeriesTable(TGrafSeries& S, int32_t Line) {
  const std::string& text = S.Text[Line - 1];
  // The cut column is kept for the tables that follow: a caret at 30 on a line of 12 characters
  // becomes 12 and stays 12 even when later lines are longer.
  S.CaretCol = std::clamp<int32_t>(S.CaretCol, 0, static_cast<int32_t>(text.size()));
  // Done before the checks below, so the editor also shows a table that is then refused.
  FollowInEditor(S, Line);
  // WordIndexAt counts characters from 1, so caret column 0 is passed as 1.
  const int32_t Cur = WordIndexAt(text, S.CaretCol + 1);
  // The caret's word is the Y column here, so it is passed both as Y and as the current column. A
  // refusal skips this table only; the series goes on.
  if (!PlayColumnsOk(S.ColX, Cur, Cur, WordCount(text))) return;
  int32_t T1 = 0, T2 = 0;
  TabRowsByChar(&S.Text, Line, S.Sep, S.Quote, T1, T2);
  if (!PlayRangeOk(T1, T2, Line)) return;
  PlotTableText(S.Text, T1, T2, S.ColX, Cur, S.Style, S.M, true);
}

}  // namespace

bool TTabGraf::PlayGraphicArgs(TPlaySource Source, const std::string& ClassName, int32_t& ColX,
                               int32_t& T1, int32_t& T2, int32_t& ColY) {
  if (!EdAssigned(Ed) || !Ed->Memo) return false;
  // the current column: the word at the caret, the last one: the line's word count
  Ed->UpdateStatus();
  // Read only after UpdateStatus, which brings the word number and word count up to date with the
  // caret.
  const int32_t Cur = Ed->WordNo, Last = Ed->LineWords;
  switch (Source) {
    case TPlaySource::Panel: {
      // X comes from the field "nX" and Y from the caret. A missing field gives 0, which
      // PlayColumnsOk reports as no X column chosen.
      const TInfField* F = App && App->Inf ? App->Inf->FindFld("nX") : nullptr;
      ColX = F ? F->GetInt() : 0;
      ColY = Cur;
      break;
    }
    case TPlaySource::Tool: {
      TPicTool* T = Tool();
      // Here both columns come from the tool's fields; without the tool they are 0 and the plot is
      // refused.
      ColX = T ? ValIntOr0(T->Get("edXCol")) : 0;
      ColY = T ? ValIntOr0(T->Get("edYCol")) : 0;
      break;
    }
    default:
      WARNAbs("PlayGrafic - неизвестный Sender :"_cp + ClassName);
      return false;
  }
  if (!PlayColumnsOk(ColX, ColY, Cur, Last)) return false;
  // the table around the current line: its stored bounds, else found again
  T1 = Ed->TabTop;
  T2 = Ed->TabBottom;
  if (!(T1 < T2)) Ed->TabBounds(T1, T2);
  return PlayRangeOk(T1, T2, Ed->Line);
}

void TTabGraf::PlayGraphic(TPlaySource Source, const std::string& ClassName) {
  AttachTool();
  int32_t ColX = 0, ColY = 0, T1 = 0, T2 = 0;
  if (!PlayGraphicArgs(Source, ClassName, ColX, T1, T2, ColY)) return;
  double M[4] = {10, 10, 10, 10}, TX = 100, TY = 100;
  TPlotHost& Host = Tool() ? static_cast<TPlotHost&>(*Tool()) : StandInPlotHost();
  if (!Host.GetMargins(M[0], M[1], M[2], M[3], TX, TY)) return;
  if (!FPict || !PLOTTER) return;
  TStringList Text;
  // The plot takes a string list, so the editor's lines are copied into one first.
  for (const std::string& L : Ed->Memo->Lines()) Text.Add(L);
  PlotTableText(Text, T1, T2, ColX, ColY, ToolLineStyle(), M);
}

void TTabGraf::btNewGrafClick(TSender) {
  const int32_t Step = ValInt(edVertStep->Text());
  if (!EdAssigned(Ed) || !Ed->Memo) return;
  // The line and the table's bounds are taken before the first table is plotted; the series is
  // measured from here.
  const int32_t L0 = Ed->Line;
  int32_t T1 = Ed->TabTop, T2 = Ed->TabBottom;
  if (!(T1 < T2)) Ed->TabBounds(T1, T2);
  PlayGraphic(TPlaySource::Panel);
  if (Step <= 0 || T2 - T1 >= Step) return;
  // the tables after it, one per step of a job on the window's thread, read from what the series
  // takes now (the runner's Esc ends the series, its Space pauses it; Esc in a field and another
  // tab shown leave it running)
  auto S = std::make_shared<TGrafSeries>();
  for (const std::string& L : Ed->Memo->Lines()) S->Text.Add(L);
  S->Sep = Ed->Sep;
  S->Quote = Ed->Quote;
  const TInfField* F = App && App->Inf ? App->Inf->FindFld("nX") : nullptr;
  S->ColX = F ? F->GetInt() : 0;
  int CL = 0, CC = 0;
  // CaretPos counts from 0 while Ed->Line counts from 1, so these values are stored for comparing
  // with the caret, not as table lines.
  Ed->Memo->CaretPos(CL, CC);
  S->CaretCol = CC;
  S->EdLine = CL;
  S->EdCol = CC;
  double TX = 100, TY = 100;
  TPlotHost& Host = Tool() ? static_cast<TPlotHost&>(*Tool()) : StandInPlotHost();
  // Margins are taken once for all the tables; if that fails, the series does not start and the
  // first table stays plotted.
  if (!Host.GetMargins(S->M[0], S->M[1], S->M[2], S->M[3], TX, TY)) return;
  S->Style = ToolLineStyle();
  int32_t n = 0;
  for (int32_t e = L0 + Step; e - 1 < S->Text.Count(); e += Step) ++n;
  if (n == 0) return;
  // Held by a shared pointer because the job runs on after this handler has returned and has to
  // change the value between steps.
  auto next = std::make_shared<int32_t>(L0 + Step);
  Jobs.StartSteps(std::make_shared<TJob>("New Graf"), [this, S, next, L0, Step, n](TJob& J) {
    if (*next - 1 >= S->Text.Count()) return false;
    // Repeated at each step, since the tool window may be created while the series runs.
    AttachTool();
    PlaySeriesTable(*S, *next);
    const int32_t k = (*next - L0) / Step;
    J.Step(k, n, "New Graf: "_cp + IntStr(*next));
    *next += Step;
    // False ends the job, either after the last counted table or when the next line would lie
    // beyond the text.
    return k < n && *next - 1 < S->Text.Count();
  });
}
