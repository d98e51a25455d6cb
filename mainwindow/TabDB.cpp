/*
 * Turns a chosen table into a select statement, runs it as a job and shows what comes back.
 * ChooseTable starts the path: it drops the old result, reads the table's fields and fills the
 * sort and filter grids, which then hold the user's choices until SortRows and FiltRows read them
 * back. The statement built last stays in last_ beside its text in MemoSQL. RunStatement moves the
 * rows of a finished query into result_ and sets open_, which the print button checks. The energy
 * converter at the end shares no state with this path.
 */
#include "mainwindow/TabDB.h"

#include <QLineEdit>
#include <QTimer>
#include <memory>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTunes.h"
#include "grid/qt/cvGxForm.h"
#include "linedata/cvDM.h"
#include "mainwindow/Corvesta.h"

namespace {

// Null when there is no application object or no settings; callers test it and then go on without
// stored values.
TTunes* Common() { return App ? App->TunCommon.get() : nullptr; }

std::string CellText(TFormCvGrid* G, int C, int R) {
  TCell* c = G->Cell(C, R);
  return c ? c->GetAsText() : std::string();
}

// Gives -1 when the grid has no column of that name. The click and edit handlers compare the
// event's column with this index, so they don't depend on a fixed column order.
int Col(TFormCvGrid* G, const char* Name) {
  TGxCustomColumn* c = G->ColumnByName(Name);
  return c ? G->Columns().IndexOf(c) : -1;
}

void SetText(TFormCvGrid* G, const char* Column, int R, const std::string& S) {
  if (TCell* c = G->CellAt(Col(G, Column), R)) c->SetAsText(S);
}

// List cells hold the index of their item.
int CellIndex(TFormCvGrid* G, int C, int R) {
  // A missing cell reads as 0, the same as the first item of the list.
  TCell* c = G->Cell(C, R);
  return c ? c->GetAsInteger() : 0;
}
void SetIndex(TFormCvGrid* G, const char* Column, int R, int Index) {
  if (TCell* c = G->CellAt(Col(G, Column), R)) c->SetAsInteger(Index);
}
// An index outside the operator list gives an empty operator instead of a read past the end.
std::string OperatorAt(int Index) {
  const auto& ops = DBOperators();
  return Index >= 0 && Index < static_cast<int>(ops.size()) ? ops[static_cast<size_t>(Index)] : "";
}
// The reverse of OperatorAt. An operator that is not in the list, an empty one included, becomes
// 0, so a new filter row shows the first item.
int OperatorIndex(const std::string& Op) {
  const auto& ops = DBOperators();
  for (size_t i = 0; i < ops.size(); ++i)
    if (ops[i] == Op) return static_cast<int>(i);
  return 0;
}

// The left edge of the result grid beside the sort-and-filter panel, its right edge kept.
void PlaceGrid(TTabDB& T, bool PanelShown) {
  T.PanelSortFilt->setVisible(PanelShown);
  T.btSFTunes->SetCaption(PanelShown ? "<<" : ">>");
}

}  // namespace

void TTabDB::BuildForm(QWidget* F, platform::TFormRegistry& R) {
  // The base class builds the form first; the controls used below are reached through members that
  // need it done.
  TFormTab::BuildForm(F, R);
  btDBOK->setVisible(false);
  DBGrid->SetCaption("");
  // The table lists choose when an item is picked, or on Enter after a name was typed whole: an
  // item's name on Enter is a pick already; another name is chosen here, to be reported.
  for (platform::TComboBox* L : {ListDB, ListSFTunes}) {
    QLineEdit* e = L->lineEdit();
    if (!e) continue;
    const std::string name = L->objectName().toStdString();
    QObject::connect(e, &QLineEdit::returnPressed, L, [this, L, name] {
      // The check waits for the next turn of the event loop, so that a pick made by the same Enter
      // can set table_ first. Only a text that still differs from table_ is then reported as a
      // selection.
      QTimer::singleShot(0, L, [this, L, name] {
        if (TrimCtl(L->Text()) != table_) Shell.Events.Fire(name, "OnSelect");
      });
    });
  }
}

void TTabDB::RegisterHandlers(platform::THandlerRegistry& H) {
  TCorvestaTab::RegisterHandlers(H);
  CV_HANDLER(H, ListDBChange);
  CV_HANDLER(H, btDBGOClick);
  CV_HANDLER(H, btDBApplyClick);
  CV_HANDLER(H, btDataPrintClick);
  CV_HANDLER(H, btSFTunesClick);
  CV_HANDLER(H, ngDBSortSelectCell);
  CV_HANDLER(H, ngDBSortClick);
  CV_HANDLER(H, ngDBFilterSelectCell);
  CV_HANDLER(H, ngDBFilterAfterEdit);
  CV_HANDLER(H, edEVChange);
  CV_HANDLER(H, edSM_1Change);
  CV_HANDLER(H, btDBFirstClick);
  CV_HANDLER(H, btDBPriorClick);
  CV_HANDLER(H, btDBNextClick);
  CV_HANDLER(H, btDBLastClick);
}

void TTabDB::FillQueryList() {
  ListDB->ClearItems();
  ListSFTunes->ClearItems();
  // Both lists were cleared above, so without a data module they stay empty.
  if (!DM) return;
  for (const auto& ds : DM->DataSets())
    if (std::string(ds.Name) != "ADOQuery") {
      ListDB->AddItem(ds.Table->CommandText());
      ListSFTunes->AddItem(ds.Table->CommandText());
    }
}

void TTabDB::RestoreDBTunes() {
  TTunes* t = Common();
  const std::string last = t ? t->Get("Data_ListDB") : std::string();
  // A table that is already in the list box is not chosen again: ChooseTable would clear the
  // result and rebuild both grids each time the tab is shown.
  if (!last.empty() && last != ListDB->Text()) {
    ListDB->SetText(last);
    ChooseTable(last);
  }
  const std::string down = t ? t->Get("Data_SFTunesDown") : std::string();
  // Three spellings count as shown; a missing key reads as empty and leaves the panel hidden.
  const bool shown = down == "1" || down == "Y" || down == "y";
  btSFTunes->SetDown(shown);
  PlaceGrid(*this, shown);
  btDBOK->setVisible(false);
  DBFiltCol = t ? t->GetIntDef("ngDBFCol", 0) : 0;
  DBFiltRow = t ? t->GetIntDef("ngDBFRow", 0) : 0;
}

void TTabDB::btSFTunesClick(TSender) {
  if (TTunes* t = Common()) {
    if (btSFTunes->Down())
      t->Set("Data_SFTunesDown", "1");
    else
      t->Clear("Data_SFTunesDown");
  }
  // With settings at hand the panel is placed from the value just stored, by the same path as when
  // the tab is shown. Without them only the button's own state is left to go by.
  if (Common()) RestoreDBTunes();
  else PlaceGrid(*this, btSFTunes->Down());
}

void TTabDB::ListDBChange(TSender E) {
  const bool fromTunes = E.Sender == ListSFTunes;
  const std::string table = TrimCtl(fromTunes ? ListSFTunes->Text() : ListDB->Text());
  // ListDB has to follow a choice made in the other list, because btDBApplyClick takes the table
  // name from ListDB.
  if (fromTunes) ListDB->SetText(table);
  ChooseTable(table);
}

bool TTabDB::IsTextField(const std::string& Field) const {
  // Names are compared without regard to case, and a field unknown to the table counts as not
  // text. The statement builder asks this through the lambda in btDBApplyClick.
  for (const TFieldDef& f : fields_)
    if (UpCaseStrCyr(f.Name) == UpCaseStrCyr(Field)) return f.DataType == TFieldType::ftString;
  return false;
}

void TTabDB::ChooseTable(const std::string& Table) {
  if (Table.empty()) return;
  if (TTunes* t = Common()) t->Set("Data_ListDB", Table);
  table_ = Table;
  // The old result is closed and emptied before the new fields are read, so that ShowResult below
  // clears the grid and printing is refused until a query on the new table has finished.
  open_ = false;
  result_ = TDBResult{};
  last_ = PlainDBStatement(Table);
  MemoSQL->SetLines({last_.Text});
  // the fields of the chosen table, from the file's schema
  fields_.clear();
  // fields_ stays empty when the database is not ready or the table has no fields there; the
  // warning then appears, both grids end up without rows and Auto Play runs nothing.
  if (DMReady()) fields_ = DBTableFields(DM->ADOConnection, Table);
  if (fields_.empty()) WARNAbs("Таблица <"_cp + Table + "> не найдена в базе данных"_cp);
  std::vector<TDBSortRow> sort;
  std::vector<TDBFiltRow> filt;
  for (size_t i = 0; i < fields_.size(); ++i) {
    // Each field starts with order 99, ascending, and with its position in the table as its
    // number.
    sort.push_back({fields_[i].Name, static_cast<int32_t>(i), 99, false});
    TDBFiltRow f;
    f.Field = fields_[i].Name;
    f.FldN = static_cast<int32_t>(i);
    filt.push_back(f);
  }
  ShowSortRows(sort);
  ShowFiltRows(filt);
  ShowResult();
  if (btAutoPlay->Down() && !fields_.empty()) RunStatement(last_);
}

std::vector<TDBSortRow> TTabDB::SortRows() const {
  std::vector<TDBSortRow> rows;
  const int f = Col(ngDBSort, "gxSDBFld"), n = Col(ngDBSort, "gxSDBFldN"),
            o = Col(ngDBSort, "gxSDBOrd"), d = Col(ngDBSort, "gxSDBDir");
  for (int r = 0; r < ngDBSort->RowCount(); ++r) {
    TDBSortRow s;
    s.Field = CellText(ngDBSort, f, r);
    s.FldN = ValIntOr0(CellText(ngDBSort, n, r));
    int32_t code = 0;
    s.Ord = ValIntCode(TrimCtl(CellText(ngDBSort, o, r)), code);
    // A text that is not a whole number falls back to 99, the order ChooseTable gives a field at
    // the start.
    if (code != 0) s.Ord = 99;
    // Item 1 of the direction list is descending; ShowSortRows writes the same 0 or 1.
    s.Desc = CellIndex(ngDBSort, d, r) == 1;
    rows.push_back(s);
  }
  return rows;
}

std::vector<TDBFiltRow> TTabDB::FiltRows() const {
  std::vector<TDBFiltRow> rows;
  const int f = Col(ngDBFilter, "gxFDBFld"), n = Col(ngDBFilter, "gxFDBFldN"),
            on = Col(ngDBFilter, "gxFDBOnOff"), o1 = Col(ngDBFilter, "gxFDBOper1"),
            v1 = Col(ngDBFilter, "gxFDBVal1"), o2 = Col(ngDBFilter, "gxFDBOper2"),
            v2 = Col(ngDBFilter, "gxFDBVal2");
  for (int r = 0; r < ngDBFilter->RowCount(); ++r) {
    TDBFiltRow s;
    s.Field = CellText(ngDBFilter, f, r);
    s.FldN = ValIntOr0(CellText(ngDBFilter, n, r));
    TCell* c = ngDBFilter->Cell(on, r);
    s.On = c && c->GetAsBoolean();
    // The cell holds an index, while the statement builder gets the operator's text.
    s.Op1 = OperatorAt(CellIndex(ngDBFilter, o1, r));
    s.Val1 = CellText(ngDBFilter, v1, r);
    s.Op2 = OperatorAt(CellIndex(ngDBFilter, o2, r));
    s.Val2 = CellText(ngDBFilter, v2, r);
    rows.push_back(s);
  }
  return rows;
}

void TTabDB::ShowSortRows(const std::vector<TDBSortRow>& Rows) {
  ngDBSort->ClearRows();
  if (Rows.empty()) return;
  // Rows are made first and filled after. Element i goes to grid row i, so the order of the vector
  // is the order SortRows reads back.
  ngDBSort->AddRows(static_cast<int>(Rows.size()));
  for (size_t i = 0; i < Rows.size(); ++i) {
    const int r = static_cast<int>(i);
    SetText(ngDBSort, "gxSDBFld", r, Rows[i].Field);
    SetText(ngDBSort, "gxSDBFldN", r, IntStr(Rows[i].FldN));
    SetText(ngDBSort, "gxSDBOrd", r, IntStr(Rows[i].Ord));
    SetIndex(ngDBSort, "gxSDBDir", r, Rows[i].Desc ? 1 : 0);
  }
}

void TTabDB::ShowFiltRows(const std::vector<TDBFiltRow>& Rows) {
  ngDBFilter->ClearRows();
  if (Rows.empty()) return;
  ngDBFilter->AddRows(static_cast<int>(Rows.size()));
  const int on = Col(ngDBFilter, "gxFDBOnOff");
  for (size_t i = 0; i < Rows.size(); ++i) {
    const int r = static_cast<int>(i);
    SetText(ngDBFilter, "gxFDBFld", r, Rows[i].Field);
    SetText(ngDBFilter, "gxFDBFldN", r, IntStr(Rows[i].FldN));
    if (TCell* c = ngDBFilter->CellAt(on, r)) c->SetAsBoolean(Rows[i].On);
    SetIndex(ngDBFilter, "gxFDBOper1", r, OperatorIndex(Rows[i].Op1));
    SetText(ngDBFilter, "gxFDBVal1", r, Rows[i].Val1);
    SetIndex(ngDBFilter, "gxFDBOper2", r, OperatorIndex(Rows[i].Op2));
    SetText(ngDBFilter, "gxFDBVal2", r, Rows[i].Val2);
  }
}

void TTabDB::ngDBSortSelectCell(TSender E) {
  DBSortCol = E.Col;
  DBSortRow = E.Row;
}

void TTabDB::ngDBSortClick(TSender E) {
  // A click event without a cell carries a negative column or row; the cell remembered by
  // ngDBSortSelectCell is used then.
  if (E.Col >= 0) DBSortCol = E.Col;
  if (E.Row >= 0) DBSortRow = E.Row;
  if (DBSortCol != Col(ngDBSort, "gxSDBOrd")) return;
  // The grid is the only store of the sort choices, so they are read out, changed by DBSortClick
  // and written back as a whole.
  std::vector<TDBSortRow> rows = SortRows();
  DBSortClick(rows, DBSortRow);
  ShowSortRows(rows);
}

void TTabDB::ngDBFilterSelectCell(TSender E) {
  DBFiltCol = E.Col;
  DBFiltRow = E.Row;
  // The cell is kept in the settings as well, where RestoreDBTunes finds it when the tab is shown
  // again.
  if (TTunes* t = Common()) {
    t->SetInt("ngDBFCol", DBFiltCol);
    t->SetInt("ngDBFRow", DBFiltRow);
  }
}

void TTabDB::ngDBFilterAfterEdit(TSender E) {
  const int col = E.Col >= 0 ? E.Col : DBFiltCol;
  // Only a change of the on/off column rearranges the rows. An edit of an operator or value leaves
  // the grid as it is, so the row being filled in doesn't move.
  if (col != Col(ngDBFilter, "gxFDBOnOff")) return;
  std::vector<TDBFiltRow> rows = FiltRows();
  DBFiltSort(rows);
  ShowFiltRows(rows);
}

void TTabDB::btDBApplyClick(TSender) {
  const std::string table = TrimCtl(ListDB->Text());
  if (table.empty()) return;
  // The builder's output is kept whole in last_: MemoSQL can show only the text, and the bound
  // values would be lost without it.
  last_ = BuildDBStatement(table, SortRows(), FiltRows(),
                           [this](const std::string& F) { return IsTextField(F); });
  MemoSQL->SetLines({last_.Text});
  if (btAutoPlay->Down()) RunStatement(last_);
}

void TTabDB::btDBGOClick(TSender) {
  std::string text;
  // The memo's lines are joined by single spaces, so "SELECT *" and "FROM T" on two lines become
  // "SELECT * FROM T". Empty lines at the top add nothing.
  for (const std::string& l : MemoSQL->Lines()) text += (text.empty() ? "" : " ") + l;
  text = TrimCtl(text);
  if (text.empty()) return;
  // the statement the grids made runs with its values bound; a typed one as it stands
  if (text == last_.Text) {
    RunStatement(last_);
  } else {
    TDBStatement s;
    // A typed statement has no separate values, so Params stays empty and the text shown is also
    // the text executed.
    s.Text = s.Select = text;
    RunStatement(s);
  }
}

bool TTabDB::RunStatement(const TDBStatement& S) {
  auto job = std::make_shared<TJob>("Запрос к базе данных"_cp);
  auto out = std::make_shared<TDBResult>();
  // The job works on copies, since S may refer to last_, which a new table or Apply replaces while
  // the query is still running.
  const std::string select = S.Select, shown = S.Text;
  const std::vector<TcvValue> params = S.Params;
  return Shell.StartDBJob(
      job,
      [out, select, params, shown](TJob& J, TDM& D) {
        RunDBQuery(J, D.ADOConnection, select, params, shown, *out);
      },
      [this, out](TJob& J) {
        // A job that failed or was stopped leaves the earlier result and open_ as they were; its
        // partial rows go away with out.
        if (J.State() != TJobState::Done) return;
        result_ = std::move(*out);
        open_ = true;
        ShowResult();
      });
}

void TTabDB::ShowResult() {
  // All changes to the grid lie between BeginUpdate and EndUpdate, which must stay paired.
  DBGrid->BeginUpdate();
  DBGrid->ClearRows();
  TGxColumns& cols = DBGrid->Columns();
  while (cols.ColumnCount() > 0) cols.Remove(cols.Column(cols.ColumnCount() - 1));
  for (size_t i = 0; i < result_.Fields.size(); ++i) {
    // Columns are named by position, gxDB0, gxDB1 and so on, so two result fields with the same
    // name still get different column names.
    auto* c = cols.Add<TGxTextColumn>("gxDB" + IntStr(static_cast<int32_t>(i)));
    c->Header().SetCaption(gx::W(result_.Fields[i]));
    // Types is read with the index of Fields, so a result must carry a type for each of its
    // fields.
    c->SetWidth(result_.Types[i] == TFieldType::ftString ? 110 : 80);
  }
  // Rows are added once the columns stand, because the loop below looks up each cell by column and
  // row.
  if (!result_.Rows.empty()) DBGrid->AddRows(static_cast<int>(result_.Rows.size()));
  for (size_t r = 0; r < result_.Rows.size(); ++r)
    for (size_t c = 0; c < result_.Rows[r].size(); ++c)
      if (TCell* cell = DBGrid->CellAt(static_cast<int>(c), static_cast<int>(r)))
        cell->SetAsText(result_.Rows[r][c]);
  DBGrid->EndUpdate();
}

void TTabDB::MoveResultRow(int Row) {
  if (DBGrid->RowCount() == 0) return;
  // The row is held within the grid. With 10 rows, Next on row 9 asks for 10 and stays on 9, and
  // Prior on row 0 asks for -1 and stays on 0. The empty grid was turned away above, as its upper
  // bound would be -1.
  Row = std::max(0, std::min(Row, DBGrid->RowCount() - 1));
  // The selected column is kept; a negative one becomes the first.
  DBGrid->SelectCell(std::max(0, DBGrid->SelectedColumn()), Row, 0);
  DBGrid->ScrollRowIntoView(Row);
}

void TTabDB::btDBFirstClick(TSender) { MoveResultRow(0); }
void TTabDB::btDBPriorClick(TSender) { MoveResultRow(DBGrid->SelectedRow() - 1); }
void TTabDB::btDBNextClick(TSender) { MoveResultRow(DBGrid->SelectedRow() + 1); }
void TTabDB::btDBLastClick(TSender) { MoveResultRow(DBGrid->RowCount() - 1); }

void TTabDB::btDataPrintClick(TSender) {
  // A result without rows still prints: what counts is that a query ran to its end.
  if (!open_) {
    WARNAbs("Таблица ADOQuery не активна!"_cp);
    return;
  }
  TStringList sl;
  for (const std::string& l : DBDumpLines(result_)) sl.Add(l);
  if (EdAssigned(Ed)) Ed->EnterSL("DATA " + result_.Statement, &sl);
}

void TTabDB::edEVChange(TSender) {
  // Writing the other field can raise its change event, which would convert the value back and
  // replace the text being typed; converting_ breaks that circle in both directions.
  if (converting_) return;
  int32_t code = 0;
  const double v = ValRealCode(TrimCtl(edEV->Text()), code);
  if (code != 0 || TrimCtl(edEV->Text()).empty()) return;
  converting_ = true;
  edSM_1->SetText(EVToCm1Text(v));
  converting_ = false;
}

void TTabDB::edSM_1Change(TSender) {
  if (converting_) return;
  int32_t code = 0;
  const double v = ValRealCode(TrimCtl(edSM_1->Text()), code);
  // An empty or unfinished number leaves the other field with its last value.
  if (code != 0 || TrimCtl(edSM_1->Text()).empty()) return;
  converting_ = true;
  edEV->SetText(Cm1ToEVText(v));
  converting_ = false;
}
