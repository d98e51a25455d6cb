// The grid's public operations for the program: cell keys, cells by index, row deletion,
// insertion and moving, and the row-sort routines over the text operations.
#include <algorithm>

#include "grid/cvGxNum.h"
#include "grid/qt/cvGxGrid.h"

TGxListError::TGxListError(int Index)
    : TGxError("List index out of bounds (" + std::to_string(Index) + ")") {}

namespace {

// Only Key is lowered, so Word must be given in lower case.
bool IsWord(const std::string& Key, const char* Word) {
  return gx::LowerCp1251(Key) == Word;
}

// Being noreturn, it lets callers use the parsed number right after the check.
[[noreturn]] void InvalidKey(const char* What, const std::string& Key,
                             const TGxCustomGridControl* Grid) {
  throw TGxError("Invalid " + std::string(What) + " '" + Key + "' for '" + Grid->ClassName() +
                 ":" + gx::A(GxWide(Grid->objectName())) + "'.");
}

}  // namespace

// The special words are tried first, then, for columns, the column name, and a number last; a
// column named "3" therefore wins over index 3. The result is not range-checked: "last" in an
// empty grid gives -1. CellByKey leaves that check to CellAt.
std::pair<int, int> TGxCustomGridControl::ResolveCellKeys(const TGxKey& ColKey,
                                                          const TGxKey& RowKey) {
  int row = 0, col = 0;
  const std::string& rk = RowKey.Text;
  if (IsWord(rk, "first")) {
    row = 0;
  } else if (IsWord(rk, "last")) {
    row = RowCount() - 1;
  } else if (IsWord(rk, "selected")) {
    row = selectedRow_;
  } else {
    int32_t v;
    if (!gx::TryParseInt(rk, v)) InvalidKey("Rowname", rk, this);
    row = v;
  }
  const std::string& ck = ColKey.Text;
  if (IsWord(ck, "first")) {
    col = 0;
  } else if (IsWord(ck, "last")) {
    col = columns_->ColumnCount() - 1;
  } else if (IsWord(ck, "selected")) {
    col = selectedColumn_;
  } else if (TGxCustomColumn* c = columns_->ColumnByName(ck)) {
    col = c->Index();
  } else {
    int32_t v;
    if (!gx::TryParseInt(ck, v)) InvalidKey("Columnname", ck, this);
    col = v;
  }
  return {col, row};
}

void TGxCustomGridControl::CellTextByKey(const TGxKey& ColKey, const TGxKey& RowKey,
                                         WideString& Text) {
  const auto [col, row] = ResolveCellKeys(ColKey, RowKey);
  GetCellText(col, row, Text);
}

void TGxCustomGridControl::EndEdit() {
  // The edit position is cleared before the event, so the handler already sees no cell in edit.
  // The event is raised even when no cell was being edited.
  editCol_ = editRow_ = -1;
  if (OnEditExit) Guarded("OnEditExit", [&] { OnEditExit(this); });
}

// ======================= TCvGrid =======================

TCell* TCvGrid::CellAt(int Col, int Row) {
  // The row is checked before the column, and the error carries the index that failed.
  if (Row < 0 || Row >= cells_->RowCount()) throw TGxListError(Row);
  if (Col < 0 || Col >= cells_->ColCount()) throw TGxListError(Col);
  return cells_->GetCell(Col, Row);
}

TCell* TCvGrid::CellByKey(const TGxKey& ColKey, const TGxKey& RowKey) {
  const auto [col, row] = ResolveCellKeys(ColKey, RowKey);
  return CellAt(col, row);
}

void TCvGrid::DeleteRow(int Row) {
  if (!IsValidRow(Row)) throw TGxListError(Row);
  EndEdit();
  // Read before the deletion, while the row still exists.
  const bool shown = cells_->GetRow(Row)->Shown();
  // A row goes together with all its descendants; the count is capped at the rows that remain from
  // Row on.
  int removed = 1 + cells_->DescendantCount(Row);
  removed = std::min(removed, cells_->RowCount() - Row);
  // Deleting from the end keeps the lower indexes valid: row 4 with two descendants removes 6, 5,
  // then 4.
  for (int r = Row + removed - 1; r >= Row; --r) cells_->DeleteRow(r);
  if (shown) {
    RecountShown();
    // Rows removed above the view pull the top row up with them: top 10 less 3 removed rows is 7.
    if (Row < topRow_ && topRow_ > 0) topRow_ = std::max(0, topRow_ - removed);
  }
  if (topRow_ >= cells_->RowCount()) topRow_ = std::max(0, lastShown_);
  // The selection stays within the shown rows; an empty grid has no selected row.
  const int last = cells_->VisibleRowCount() == 0 ? -1 : lastShown_;
  if (selectedRow_ >= last) selectedRow_ = last;
  UpdateVertScrollBar();
  Repaint();
}

void TCvGrid::InsertRow(int Row) {
  // Row may equal the row count, which adds the row at the end.
  if (Row < 0 || Row > cells_->RowCount()) throw TGxListError(Row);
  EndEdit();
  cells_->RowHeight = RowSize();
  cells_->InsertRow(Row);
  LastAddedRow = Row;
  RecountShown();
  UpdateVertScrollBar();
  Repaint();
  // Rows from Row on have moved down by one, so the selection follows its row: with row 5
  // selected, inserting at 3 selects 6.
  if (selectedRow_ >= Row) SelectCell(selectedColumn_, selectedRow_ + 1, 0);
}

void TCvGrid::MoveRow(int From, int To) {
  if (!IsValidRow(From)) throw TGxListError(From);
  if (!IsValidRow(To)) throw TGxListError(To);
  EndEdit();
  cells_->MoveRow(From, To);
  RecountShown();
  Repaint();
}

void TCvGrid::AddChildRow(int Row, bool AfterDescendants) {
  if (!IsValidRow(Row)) throw TGxListError(Row);
  // Must be read before the insertion, which gives the row a child. A row getting its first child
  // has its cell refreshed below.
  const bool first = cells_->GetRow(Row)->ChildCount == 0;
  // The new row goes right below its parent or after the whole subtree: for row 3 with 4
  // descendants, at 4 or at 8.
  const int at = Row + 1 + (AfterDescendants ? cells_->DescendantCount(Row) : 0);
  cells_->RowHeight = RowSize();
  cells_->AddChildRow(Row, at);
  LastAddedRow = at;
  RecountShown();
  if (selectedRow_ >= at) ++selectedRow_;  // the selection stays on its row
  UpdateVertScrollBar();
  if (first) RefreshCell(selectedColumn_, Row);
  Repaint();
  UpdateEditor();
}

void TCvGrid::AppendRows(int N) {
  if (N < 1) return;
  // Both values describe the store before AddRows. If nothing was shown, the first new row becomes
  // the first shown one.
  const bool noneShown = cells_->VisibleRowCount() == 0;
  const int before = cells_->RowCount();
  cells_->RowHeight = RowSize();
  cells_->AddRows(N);
  if (noneShown) firstShown_ = before;
  // Appended rows end the store, so the last shown row is set directly, without RecountShown.
  LastAddedRow = lastShown_ = cells_->RowCount() - 1;
  UpdateVertScrollBar();
  Repaint();
  UpdateEditor();
}

void TCvGrid::SetRowExpanded(int Row, bool Expanded) {
  if (!IsValidRow(Row)) throw TGxListError(Row);
  TRow* p = cells_->GetRow(Row);
  // A row without children keeps its state, and nothing is redrawn.
  if (p->ChildCount == 0) return;
  p->Expanded = Expanded;
  const int last = Row + cells_->DescendantCount(Row);
  // rows follow their parents: each takes its parent's state
  for (int r = Row + 1; r <= last; ++r) {
    // Going downwards, a parent is updated before its children, so a collapse reaches all levels:
    // with row 2 collapsed, child 3 gets false, and grandchild 4 gets false from row 3 even if row
    // 3 is itself expanded.
    const TRow* parent = cells_->GetRow(r)->ParentRow;
    cells_->SetRowParentsExpanded(r, parent ? parent->ParentsExpanded && parent->Expanded : true);
  }
  RecountShown();
  // If the collapse hid the top row, the collapsed row takes its place.
  if (topRow_ < cells_->RowCount() && !IsRowShown(topRow_)) topRow_ = Row;
  UpdateVertScrollBar();
  Repaint();
  UpdateEditor();
}

void TCvGrid::SelectRowRange(int From, int To, bool Selected) {
  // The ends may come in either order and are cut to the existing rows: 5 and 2 cover rows 2 to 5.
  // A range wholly outside leaves lo above hi, and no row changes.
  const int lo = std::max(0, std::min(From, To)), hi = std::min(RowCount() - 1, std::max(From, To));
  for (int r = lo; r <= hi; ++r) cells_->GetRow(r)->Selected = Selected;
  Repaint();
}

// Computes over all rows, including those under collapsed parents. Columns of kind fkNone keep
// their caption and raise no event. With no rows, OnFooterCalculate still runs with 0, but the
// caption is "0" whatever v holds.
void TCvGrid::CalculateFooters() {
  TGxColumns& cols = Columns();
  const int n = RowCount();
  for (int c = 0; c < cols.ColumnCount(); ++c) {
    TGxCustomColumn* col = cols.Column(c);
    const TFormulaKind kind = col->Footer().FormulaKind();
    if (kind == fkNone) continue;
    double v = 0;
    if (n > 0) {
      switch (kind) {
        case fkAverage:
        case fkSum:
          for (int r = 0; r < n; ++r) v += cells_->GetCell(c, r)->GetAsFloat();
          if (kind == fkAverage) v /= n;
          break;
        case fkCount: v = n; break;
        case fkDistinct: {
          std::vector<WideString> seen;
          for (int r = 0; r < n; ++r) seen.push_back(cells_->GetCell(c, r)->GetAsString());
          // Sorting puts equal texts side by side for std::unique: "a", "b", "a" becomes "a", "a",
          // "b" and counts 2. Texts differing only in case count separately.
          std::sort(seen.begin(), seen.end());
          v = static_cast<double>(std::unique(seen.begin(), seen.end()) - seen.begin());
          break;
        }
        case fkMaximum:
        case fkMinimum:
          // Starting from row 0 instead of from zero keeps the maximum right for negative columns:
          // -5 and -3 give -3.
          v = cells_->GetCell(c, 0)->GetAsFloat();
          for (int r = 1; r < n; ++r) {
            const double x = cells_->GetCell(c, r)->GetAsFloat();
            v = kind == fkMaximum ? std::max(v, x) : std::min(v, x);
          }
          break;
        case fkCustom:
          // The handler is given the value of row 0 to start from.
          v = cells_->GetCell(c, 0)->GetAsFloat();
          if (OnColumnFooterValue) Guarded("OnColumnFooterValue", [&] { OnColumnFooterValue(this, c, v); });
          break;
        default: break;
      }
    }
    if (OnFooterCalculate) Guarded("OnFooterCalculate", [&] { OnFooterCalculate(this, c, v); });
    col->Footer().SetCaption(n > 0 ? gx::W(gx::FloatText(v)) : WideString(u"0"));
  }
}

// ---- row-sort routines ----

void GxGridSwapRows(TCvGrid& Grid, int A, int B) {
  const int n = Grid.RowCount();
  if (A >= n || B >= n) return;
  for (int i = 0; i < Grid.Columns().ColumnCount(); ++i) {
    WideString a, b;
    Grid.GetCellText(i, A, a);
    Grid.GetCellText(i, B, b);
    Grid.SetCellText(i, A, b);
    Grid.SetCellText(i, B, a);
  }
}

namespace {

// After pass i, row i holds the first of the rows from i on: 3, 1, 2 becomes 1, 3, 2 and then 1,
// 2, 3. Less takes row indexes and must read the cells anew each time, since a swap changes what
// they hold. Rows that compare equal may change their relative order.
template <class Before>
void ExchangeSort(TCvGrid& Grid, Before Less) {
  const int n = Grid.RowCount();
  for (int i = 0; i + 1 < n; ++i)
    for (int d = i + 1; d < n; ++d)
      if (Less(d, i)) GxGridSwapRows(Grid, i, d);
}

}  // namespace

// Ascending by column A, then by column B where A is equal. The comparison is strict, so two equal
// rows are not swapped.
void GxGridSortIntInt(TCvGrid& Grid, int A, int B) {
  ExchangeSort(Grid, [&](int d, int i) {
    const int ad = Grid.CellAt(A, d)->GetAsInteger(), ai = Grid.CellAt(A, i)->GetAsInteger();
    return ad < ai || (ad == ai && Grid.CellAt(B, d)->GetAsInteger() <
                                       Grid.CellAt(B, i)->GetAsInteger());
  });
}

// Rows checked in column A come first; within each group, column B ascends.
void GxGridSortBoolInt(TCvGrid& Grid, int A, int B) {
  ExchangeSort(Grid, [&](int d, int i) {
    const bool ad = Grid.CellAt(A, d)->GetAsBoolean(), ai = Grid.CellAt(A, i)->GetAsBoolean();
    return (ad && !ai) || (ad == ai && Grid.CellAt(B, d)->GetAsInteger() <
                                           Grid.CellAt(B, i)->GetAsInteger());
  });
}
