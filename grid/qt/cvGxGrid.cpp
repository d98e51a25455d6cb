// The grid core: layout, line widths, row positions, shown-row scrolling and painting; and the
// concrete grid over its row store.
#include "grid/qt/cvGxGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "grid/cvGxDraw.h"
#include "grid/qt/cvGxPaint.h"

// Lays out, scrolls and paints a grid, and adds the concrete grid that keeps its rows in a cell
// store. The base class derives the line widths, the header, input, body and footer bands and the
// row positions from its options and topRow_; row data comes through overridable calls, which
// TCvGrid answers from cells_. A paint runs from PaintTo through the report or slide painter to
// DrawCell and PaintCellContent, with canvas_ set just for that time. Setters store their value,
// recompute what hangs on it and then repaint. Repaints and the vertical range wait while
// updateCount_ is above zero, and EndUpdate makes up for them.
QFont GxQFont(const TGxFont& F) {
  QFont f(QString::fromStdString(F.Name));
  f.setPointSize(F.Size > 0 ? F.Size : 8);
  f.setBold(F.Style & fsBold);
  f.setItalic(F.Style & fsItalic);
  f.setUnderline(F.Style & fsUnderline);
  f.setStrikeOut(F.Style & fsStrikeOut);
  return f;
}

namespace {
constexpr uint32_t clBtnHighlight = 0xFF000014;
// QRect::right() and bottom() give the last pixel inside, one less than left plus width. These two
// give the first pixel outside, so that rectangles can be laid edge to edge.
int RightOf(const QRect& R) { return R.left() + R.width(); }
int BottomOf(const QRect& R) { return R.top() + R.height(); }
}  // namespace

// ======================= TGxCustomGridControl =======================

TGxCustomGridControl::TGxCustomGridControl(QWidget* Parent) : TGxScrollControl(Parent) {
  InstallGxPalette();
  columns_ = std::make_unique<TGxColumns>(this);
  styles_[hsAuto] = std::make_unique<TDefaultStyleDisplay>();
  styles_[hsFlatBorders] = std::make_unique<TFlatStyleDisplay>();
  styles_[hsOldStyle] = std::make_unique<TOldStyleDisplay>();
  styles_[hsOutlook] = std::make_unique<TOutlookStyleDisplay>();
  styles_[hsVista] = std::make_unique<TVistaStyleDisplay>();
  UpdateBorder();
  setFocusPolicy(Qt::StrongFocus);
  HorzScrollBar().LineStep = 5;
  HorzScrollBar().PageStep = 10;
  VertScrollBar().PageStep = 10;
  ComputeLineWidths();
  resize(250, 150);
}

TGxCustomGridControl::~TGxCustomGridControl() {
  // Set before the columns go, so that a notice they send on the way out is dropped by
  // ColumnChange and makes ColumnsChanged close no editor.
  destroying_ = true;
  columns_.reset();
}

// Does nothing inside an update; EndUpdate issues the one repaint that is then owed. Code that
// must refresh even then calls viewport()->update() itself.
void TGxCustomGridControl::Repaint() {
  if (updateCount_ == 0) viewport()->update();
}

void TGxCustomGridControl::Relayout() {
  UpdateVertScrollBar();
  Repaint();
  UpdateEditor();
}

// Starts from zero widths, so without goGrid no line takes any room. With lines both ways and
// ao3DGridLines, Vert, Left3D, Horz and Top3D are 1 and Spacing is 2: a row 20 high then moves the
// next row down by 22. Must run again after a change of the options, the appearance or the line
// style, before the layout that uses the widths.
void TGxCustomGridControl::ComputeLineWidths() {
  lines_ = {};
  if (HasOption(goGrid)) {
    if (gridLinesStyle_ != lsHorizontalOnly) {
      lines_.Vert = 1;
      if (HasAppearance(ao3DGridLines)) lines_.Left3D = 1;
    }
    if (gridLinesStyle_ != lsVerticalOnly) {
      lines_.Horz = 1;
      if (HasAppearance(ao3DGridLines)) lines_.Top3D = 1;
    }
  }
  lines_.Spacing = lines_.Top3D + lines_.Horz;
}

void TGxCustomGridControl::SetAppearanceOptions(TAppearanceOptions A) {
  appearance_ = A;
  ComputeLineWidths();
  Relayout();
}

void TGxCustomGridControl::SetBorderStyle(TBorderStyle B) {
  borderStyle_ = B;
  UpdateBorder();
}

void TGxCustomGridControl::UpdateBorder() {
  // with visual styles the widget style draws the border, otherwise a thin plain edge
  if (borderStyle_ == bsNone)
    setFrameStyle(QFrame::NoFrame);
  else if (enableVisualStyles_ && ThemesActive())
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  else
    setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
}

void TGxCustomGridControl::SetCaption(const WideString& C) {
  caption_ = C;
  Repaint();
}

void TGxCustomGridControl::SetFixedCols(int N) {
  columns_->SetFixedCols(N);
  Repaint();
  UpdateEditor();
}

void TGxCustomGridControl::SetGridLinesStyle(TGridLinesStyle S) {
  gridLinesStyle_ = S;
  ComputeLineWidths();
  Relayout();
}

void TGxCustomGridControl::SetGridStyle(TGridStyle S) {
  if (S == gridStyle_) return;
  gridStyle_ = S;
  // The slide painter draws no input row, so a selection left there would keep the body cells from
  // being shown as selected. The open editor is closed before the cells move to their slide
  // places.
  if (S == gsSlides) {
    CloseEditor();
    inputSelected_ = false;
  }
  // The new style is stored by now: IndicatorWidth depends on it, and the columns' left edges
  // count the indicator strip.
  columns_->Layout(false);
  GridStyleChanged();
  UpdateHorzScrollBar();
  Relayout();
}

void TGxCustomGridControl::SetEnableVisualStyles(bool V) {
  enableVisualStyles_ = V;
  UpdateBorder();
  Repaint();
}

void TGxCustomGridControl::SetHeaderStyle(THeaderStyle S) {
  headerStyle_ = S;
  Repaint();
}

void TGxCustomGridControl::SetOptions(TGridOptions O) {
  // Read before options_ is replaced, to see whether the indicator strip comes or goes. The
  // columns' left edges include the strip, so just that change calls for a new column layout.
  const bool ind = IndicatorShown();
  options_ = O;
  ComputeLineWidths();
  if (ind != IndicatorShown()) columns_->Layout(false);
  UpdateHorzScrollBar();
  Relayout();
}

void TGxCustomGridControl::SetRowSize(int N) {
  // PaintRows steps through the space below the last row by rowSize_ plus the line spacing; with a
  // size of zero and no lines it would never reach the bottom. In TCvGrid, rows already there keep
  // their own height, and AddRows hands the new size to later ones.
  if (N <= 0) return;
  rowSize_ = N;
  Relayout();
}

void TGxCustomGridControl::SetFont(const TGxFont& F) {
  font_ = F;
  for (int i = 0; i < columns_->ColumnCount(); ++i) columns_->Column(i)->ParentFontChanged(F);
  Repaint();
}

void TGxCustomGridControl::EndUpdate() {
  // A surplus call leaves the count at zero instead of driving it negative, which would block
  // Repaint for good. It still refreshes the grid.
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0) {
    UpdateVertScrollBar();
    viewport()->update();
  }
}

bool TGxCustomGridControl::IsValidCell(int Col, int Row) {
  return Col >= 0 && Col < columns_->ColumnCount() && Row >= 0 && Row < RowCount();
}

void TGxCustomGridControl::SelectColumn(int Col) {
  if (columns_->IsValidIndex(Col)) SelectCell(Col, selectedRow_, 0);
}

int TGxCustomGridControl::CellAreaWidth() {
  return ClientWidth() - (gridStyle_ == gsReport && HasOption(goIndicator) ? 12 : 0);
}

// ---- virtual operations with a body here ----

bool TGxCustomGridControl::PrepareCellFont(int Col, int Row, TCellState State) {
  // The false result tells PaintCellContent to draw no text; TCvGrid overrides this to prepare the
  // same font and return true. Without a canvas no paint is running and there is nothing to set.
  if (!canvas_) return false;
  TGxCustomColumn* c = columns_->Column(Col);
  // PaintTo fills colFonts_ once per paint, by column index, which spares a font conversion for
  // each cell. An index beyond that list gets its font made here.
  QFont f = static_cast<size_t>(Col) < colFonts_.size() ? colFonts_[static_cast<size_t>(Col)]
                                                         : GxQFont(c->Font());
  if (State & csBoldTextSelection) f.setBold(true);
  canvas_->setFont(f);
  canvas_->setPen(GxColor(CellTextColor(isEnabled() ? DisplayTextColor(Col, Row) : clGrayText)));
  return false;
}

uint32_t TGxCustomGridControl::GetCellColor(int Col, int) { return columns_->Column(Col)->Color(); }

void TGxCustomGridControl::GetCellHint(int Col, int Row, WideString& Hint) {
  if (OnCellHint) Guarded("OnCellHint", [&] { OnCellHint(this, Col, Row, Hint); });
}

int TGxCustomGridControl::GetHorzScrollMax() {
  if (gridStyle_ == gsSlides) return 0;
  // How far the columns stick out on the right. Columns of 600 pixels with a strip of 12 in a
  // viewport of 400 give 212; columns that fit give 0.
  return std::max(0, columns_->VisibleWidth() + IndicatorWidth() - ClientWidth());
}

int TGxCustomGridControl::GetRowHeight(int) { return rowSize_; }

int TGxCustomGridControl::SelectedCount() {
  int n = 0;
  for (int r = 0; r < RowCount(); ++r) n += IsRowSelected(r) ? 1 : 0;
  return n;
}

// The scroll position counts shown rows, so the maximum is the number of shown rows less those
// that fit at the very end. With a body of 100, no light line and ten rows of 20 plus 1 spacing,
// four fit (84, while five need 105), so the maximum is 6.
int TGxCustomGridControl::GetVertScrollMax() {
  const int shown = VisibleRowCount();
  if (shown == 0) return 0;
  const int h = BodyRect().height() - lines_.Top3D;
  if (gridStyle_ == gsSlides) {
    // Slides share one height, so a division does. At least one slide counts as fitting even when
    // the body is lower than a slide, and the test of per guards against dividing by zero.
    const int per = slideSize_ + lines_.Horz;
    return std::max(0, shown - std::max(1, per > 0 ? h / per : 1));
  }
  // shown rows that fit counted from the bottom
  int fit = 0, sum = 0;
  // Counted upwards from the last shown row because heights may differ: the rows at the end decide
  // how far down the grid must go to show the last one whole.
  for (int r = LastShownRow(); r >= 0 && r < RowCount(); --r) {
    if (!IsRowShown(r)) continue;
    sum += GetRowHeight(r) + lines_.Spacing;
    if (sum > h) break;
    ++fit;
  }
  return std::max(0, shown - fit);
}

void TGxCustomGridControl::ColumnsChanged(int Kind, int, int) {
  // The open editor may belong to a column that is about to go. While the grid is being destroyed
  // it is left alone.
  if (!destroying_ && (Kind == TCells::ccDelete || Kind == TCells::ccClear)) CloseEditor();
  UpdateHorzScrollBar();
}

void TGxCustomGridControl::ColumnsListChanged(int Kind) {
  if (Kind != TCells::ccClear) UpdateEditor();
  Repaint();
}

void TGxCustomGridControl::RefreshCell(int Col, int Row) {
  if (!IsValidCell(Col, Row)) return;
  const TGxRect r = GetCellRect(Col, Row);
  // The cell rectangle leaves out the light line above and the grid line below, so both are added;
  // otherwise a colour change could leave old line pixels behind.
  viewport()->update(QRect(r.Left, r.Top - lines_.Top3D, r.Width(),
                           r.Height() + lines_.Top3D + lines_.Horz));
  if (HasOption(goIndicator)) viewport()->update(QRect(0, r.Top - 1, 12, r.Height() + 2));
}

void TGxCustomGridControl::RowHeightChanged(int Row, int Height) {
  if (OnChangeRowHeight)
    Guarded("OnChangeRowHeight", [&] { OnChangeRowHeight(this, Row, Height); });
}

void TGxCustomGridControl::RowVisibilityChanged(int, bool) {
  UpdateVertScrollBar();
  Repaint();
  UpdateEditor();
}

void TGxCustomGridControl::SelectRow(int Row) {
  // Row -1 is allowed and means no selected row. In an empty grid nothing happens.
  if (RowCount() > 0 && Row >= -1 && Row < RowCount()) {
    // Cleared first, since SelectCell would otherwise take its input row branch and change only
    // the input column, ignoring Row.
    inputSelected_ = false;
    SelectCell(selectedColumn_, Row, 0);
  }
}

void TGxCustomGridControl::UpdateHorzScrollBar() {
  TGxScrollBar& b = HorzScrollBar();
  b.SetScrollMax(GetHorzScrollMax());
  // A page step is a twentieth of the viewport width: 400 pixels give 20.
  b.PageStep = static_cast<int>(std::nearbyint(ClientWidth() * 0.05));
  b.Update();
}

void TGxCustomGridControl::UpdateVertScrollBar() {
  if (updateCount_ > 0) return;
  VertScrollBar().SetScrollMax(GetVertScrollMax());
}

// Layers are applied in order: the cell's own colour, the darkening of the sorted column, then the
// selection. A blended selection is mixed with the colour reached so far, while the plain and the
// unfocused selection replace it.
uint32_t TGxCustomGridControl::DisplayColor(int Col, int Row) {
  uint32_t c = GetCellColor(Col, Row);
  if (HasAppearance(aoIndicateSortedColumn) && Col == sortedColumn_ && sortedColumn_ >= 0)
    c = GxDarker(c, 10);
  if (CellSelected(Col, Row)) {
    // During a paint the focus is the one PaintTo noted at its start, so cells of one pass agree;
    // outside a paint it is asked afresh.
    if (!(canvas_ ? focusedNow_ : GridFocused()))
      c = inactiveSelectionColor_;
    else if (HasAppearance(aoAlphaBlendedSelection))
      c = TGraphicsProvider::MixColors(c, clHighlight, 0.25);
    else
      c = SelectionColor;
  }
  return c;
}

uint32_t TGxCustomGridControl::DisplayTextColor(int Col, int Row) {
  if (CellSelected(Col, Row) && (canvas_ ? focusedNow_ : GridFocused()))
    return highlightedTextColor_;
  return columns_->Column(Col)->Font().Color;
}

// Decides whether a cell is shown highlighted, which is not the same as its row being marked:
// slides, a selection in the input row, coDontHighlight and a hidden unfocused selection can each
// switch the highlight off.
bool TGxCustomGridControl::CellSelected(int Col, int Row) {
  if (gridStyle_ == gsSlides && !HasAppearance(aoHighlightSlideCells)) return false;
  if (inputSelected_) return false;
  if (!columns_->IsValidIndex(Col) || columns_->Column(Col)->HasOption(coDontHighlight))
    return false;
  const bool focused = canvas_ ? focusedNow_ : GridFocused();
  if (!focused && HasAppearance(aoHideSelection)) return false;
  const bool edited = Col == editCol_ && Row == editRow_;
  if (!HasOption(goSelectFullRow)) return Col == selectedColumn_ && Row == selectedRow_ && !edited;
  if (!IsValidRow(Row) || !IsRowSelected(Row)) return false;
  const bool isSel = Col == selectedColumn_ && Row == selectedRow_;
  // In full row mode the cell under the cursor can stand out by staying unhighlighted. With row 2
  // marked, column 1 selected and aoIndicateSelectedCell set, columns 0 and 2 are highlighted and
  // column 1 keeps its own colour. A cell being edited is left out as well.
  return !isSel || (!HasAppearance(aoIndicateSelectedCell) && !edited);
}

bool TGxCustomGridControl::GridFocused() const {
  if (hasFocus()) return true;
  // Focus in a child widget, such as an editor inside the grid, counts as the grid's own;
  // otherwise the selection would turn to its inactive colour as soon as the child took the focus.
  const QWidget* f = QApplication::focusWidget();
  return f && isAncestorOf(f);
}

TGxRect TGxCustomGridControl::GetCellRect(int Col, int Row) {
  TGxCustomColumn* c = columns_->Column(Col);
  // Right and bottom are exclusive edges. In slides the column's bounds are relative to the top of
  // the slide; in a report the row gives top and height, and a row that does not exist is taken as
  // rowSize_ high. Col is not checked here, so the caller must pass a valid index.
  const int top = RowTop(Row);
  if (gridStyle_ == gsSlides) {
    const TGxSlideBounds& b = c->SlideBounds();
    return {b.Left, top + b.Top, b.Right(), top + b.Bottom()};
  }
  const int left = ColumnScreenLeft(c);
  const int h = IsValidRow(Row) ? GetRowHeight(Row) : rowSize_;
  return {left, top, left + c->Width(), top + h};
}

void TGxCustomGridControl::EndRead() {
  reading_ = false;
  // Column places and widths are settled first, because the scroll ranges and the visible
  // rectangles worked out afterwards are read from them.
  columns_->Layout(true);
  columns_->AutoSize(nullptr, true);
  Relayout();
  UpdateHorzScrollBar();
  Repaint();
}

void TGxCustomGridControl::ClearRows() {
  topRow_ = 0;
  selectedColumn_ = 0;
  selectedRow_ = -1;
  multiMarked_ = false;
  EndEdit();
}

// Stores the new selection, then closes the old cell's editor, scrolls, updates the row marks and
// repaints; OnSelectCell comes last, so its handler finds the finished state. It is raised even
// when the same cell is chosen again, but not in an empty grid, for a refused or disabled target,
// or for the input row.
void TGxCustomGridControl::SelectCell(int Col, int Row, int Shift) {
  bool accept = true;
  if (OnBeforeSelect) Guarded("OnBeforeSelect", [&] { OnBeforeSelect(this, Col, Row, accept); });
  if (!accept) return;
  const bool ctrl = Shift & Qt::ControlModifier, shift = Shift & Qt::ShiftModifier;
  if (multiMarked_ && !ctrl && !shift) {
    // a plain selection ends the multi-row one
    multiMarked_ = false;
    for (int r = 0; r < RowCount(); ++r)
      if (IsRowSelected(r)) SetRowSelected(r, false);
    // With the old row forgotten, choosing any real row counts as a change, even the one selected
    // before, and OnDeselectCell has no valid cell to report.
    selectedRow_ = -1;
    selectedColumn_ = 0;
  }
  if (!columns_->IsValidIndex(Col) || !columns_->Column(Col)->Enabled) return;
  if (inputSelected_) {
    // The input row holds the selection: only its column changes.
    const int old = inputColumn_;
    if (old == Col) return;
    inputColumn_ = Col;
    if (OnInputSelectCell) Guarded("OnInputSelectCell", [&] { OnInputSelectCell(this, Col); });
    viewport()->update(InputRect());
    return;
  }
  const int oldCol = selectedColumn_, oldRow = selectedRow_;
  selectedColumn_ = Col;
  selectedRow_ = Row;  // any integer is stored; painting checks it
  const bool changed = oldCol != Col || oldRow != Row;
  if (changed) {
    // The old cell may be gone or may never have existed, as with row -1, so it is checked before
    // the handler is told. Choosing the same cell again skips this block and leaves an open editor
    // alone.
    if (OnDeselectCell && IsValidCell(oldCol, oldRow))
      Guarded("OnDeselectCell", [&] { OnDeselectCell(this, oldCol, oldRow); });
    CloseEditor();
  }
  if (AutoScroll && IsValidRow(Row)) ScrollRowIntoView(Row);
  if (RowCount() == 0) return;
  if (HasOption(goSelectFullRow)) {
    if (HasOption(goMultiSelect) && (ctrl || shift) && IsValidRow(Row)) {
      multiMarked_ = true;
      if (shift) {
        // Shift marks the rows from the anchor to Row and, without Ctrl, unmarks the rest. With
        // anchor 3, row 6 marks 3 to 6, and a following Shift on row 1 marks 1 to 3, because the
        // anchor does not move. An anchor that is no longer a valid row gives way to Row itself.
        const int a = IsValidRow(RangeAnchor) ? RangeAnchor : Row;
        const int lo = std::min(a, Row), hi = std::max(a, Row);
        for (int r = 0; r < RowCount(); ++r) {
          const bool in = r >= lo && r <= hi;
          if (in && !IsRowSelected(r)) SetRowSelected(r, true);
          if (!in && !ctrl && IsRowSelected(r)) SetRowSelected(r, false);
        }
      } else {
        // Ctrl alone flips one row and leaves the others marked. That row becomes the anchor for
        // the next Shift range.
        SetRowSelected(Row, !IsRowSelected(Row));
        RangeAnchor = Row;
      }
    } else {
      // multiMarked_ can still be set here when Ctrl or Shift came with an invalid row or without
      // goMultiSelect. The old row then keeps its mark along with the others.
      if (IsValidRow(oldRow) && !multiMarked_) SetRowSelected(oldRow, false);
      if (IsValidRow(Row)) SetRowSelected(Row, true);
      RangeAnchor = Row;
    }
  }
  if (changed) {
    RefreshCell(oldCol, oldRow);
    RefreshCell(Col, Row);
    // The two cell refreshes above do not cover the rest of a highlighted row or the indicator
    // mark, so those modes repaint the whole grid.
    if (HasOption(goSelectFullRow) || HasOption(goIndicator)) Repaint();
  }
  if (OnSelectCell) Guarded("OnSelectCell", [&] { OnSelectCell(this, Col, Row); });
}

// ---- layout ----

int TGxCustomGridControl::IndicatorWidth() const {
  return gridStyle_ == gsReport && (options_ & Go(goIndicator)) ? kGxIndicatorWidth : 0;
}

int TGxCustomGridControl::ClientWidth() { return viewport()->width(); }

bool TGxCustomGridControl::IndicatorShown() { return IndicatorWidth() > 0; }

QRect TGxCustomGridControl::HeaderRect() {
  const int ind = IndicatorWidth();
  // The width follows the columns and the scroll position and may reach past the viewport, unlike
  // BodyRect, which stops at the viewport's edge. With a strip of 12, columns of 600 and a scroll
  // of 100, the right edge is 512 and the width 500.
  const int right = ind + columns_->VisibleWidth() - HScroll();
  return QRect(ind, 0, std::max(0, right - ind), HasOption(goHeader) ? headerSize_ : 0);
}

QRect TGxCustomGridControl::InputRect() {
  const QRect h = HeaderRect();
  const int top = HasOption(goHeader) ? headerSize_ : 0;
  // Below the input cells lies a strip of 6 pixels plus the grid line, which PaintColumnParts
  // fills. The same height is taken off the top of the body.
  return QRect(h.left(), top, h.width(), HasOption(goInput) ? inputSize_ + 6 + lines_.Horz : 0);
}

QRect TGxCustomGridControl::InputCellRect(const TGxCustomColumn* Column) {
  return QRect(ColumnScreenLeft(Column), InputRect().top(), Column->Width(), inputSize_);
}

QRect TGxCustomGridControl::BodyRect() {
  const int ind = IndicatorWidth();
  const QRect in = InputRect();
  const int top = in.top() + in.height();
  const int right = std::min(ClientWidth(), ind + columns_->VisibleWidth() - HScroll());
  int bottom = viewport()->height();
  if (HasOption(goFooter)) bottom -= footerSize_ + 4 + lines_.Horz;
  return QRect(ind, top, std::max(0, right - ind), std::max(0, bottom - top));
}

QRect TGxCustomGridControl::FooterRect() {
  const QRect h = HeaderRect();
  const int hgt = HasOption(goFooter) ? footerSize_ + 4 + lines_.Horz : 0;
  return QRect(h.left(), viewport()->height() - hgt, h.width(), hgt);
}

int TGxCustomGridControl::ColumnScreenLeft(const TGxCustomColumn* C) {
  if (gridStyle_ == gsSlides) return C->SlideBounds().Left;
  // Fixed columns stay where the layout put them; the others move left by the scroll position and
  // can slide under them, so the painters clip at the right edge of the fixed ones.
  const bool fixed = C->VisibleIndex() >= 0 && C->VisibleIndex() < columns_->FixedCols();
  return C->Left() - (fixed ? 0 : HScroll());
}

int TGxCustomGridControl::RowTop(int Row) {
  // The painter knows the top of the row it is drawing. Taking it from there spares a walk over
  // the rows for each cell and also serves the empty rows below the last one.
  if (Row == paintRow_) return paintRowTop_;
  const QRect body = BodyRect();
  const int bottom = BottomOf(body);
  const int n = RowCount();
  const int pitch = gridStyle_ == gsSlides ? slideSize_ + lines_.Horz : 0;
  int y = body.top() + lines_.Top3D;
  // Adds up the shown rows from the top row. With topRow_ 5, a body top of 30, no light line and
  // rows of 20 plus 1, row 7 starts at 72. The walk stops once it is past the body, so a row far
  // below gets a position out of sight, not its true one.
  if (Row >= topRow_) {
    for (int r = topRow_; r < Row && y <= bottom; ++r) {
      if (r < n && !IsRowShown(r)) continue;
      y += pitch ? pitch : (r < n ? GetRowHeight(r) : rowSize_) + lines_.Spacing;
    }
  } else {
    // A row above the top row gets a position above the body. The walk upwards is cut off after
    // 100000 pixels, which bounds the work in a long grid.
    for (int r = topRow_ - 1; r >= Row && r >= 0 && y >= body.top() - 100000; --r) {
      if (r < n && !IsRowShown(r)) continue;
      y -= pitch ? pitch : GetRowHeight(r) + lines_.Spacing;
    }
  }
  return y;
}

// Counts whole rows from the current top row downwards, so the answer can change with the scroll
// position when heights differ. GetVertScrollMax counts from the end instead.
int TGxCustomGridControl::RowsThatFit() {
  const int h = BodyRect().height() - lines_.Top3D;
  int sum = 0, k = 0;
  for (int r = topRow_; r < RowCount(); ++r) {
    if (!IsRowShown(r)) continue;
    sum += (gridStyle_ == gsSlides ? slideSize_ + lines_.Horz : GetRowHeight(r) + lines_.Spacing);
    if (sum > h) break;
    ++k;
  }
  return k;
}

int TGxCustomGridControl::RowAtY(int Y) {
  const QRect body = BodyRect();
  int y = body.top() + lines_.Top3D;
  for (int r = topRow_; r < RowCount() && y < BottomOf(body); ++r) {
    if (!IsRowShown(r)) continue;
    const int h = gridStyle_ == gsSlides ? slideSize_ : GetRowHeight(r);
    // The grid line under a row belongs to that row. A point in the header or below the last row
    // matches none and gives -1.
    if (Y >= y && Y < y + h + lines_.Horz) return r;
    y += h + (gridStyle_ == gsSlides ? lines_.Horz : lines_.Spacing);
  }
  return -1;
}

void TGxCustomGridControl::ScrollRowIntoView(int Row) {
  if (!IsValidRow(Row) || !IsRowShown(Row)) return;
  TGxScrollBar& bar = VertScrollBar();
  if (Row < topRow_) {
    int k = 0;
    // The bar moves in shown rows, so hidden ones must not be counted. From top row 10 to row 6
    // with row 8 hidden, rows 6, 7 and 9 give 3 steps back, which puts row 6 at the top.
    for (int r = Row; r < topRow_; ++r) k += IsRowShown(r) ? 1 : 0;
    bar.SetScrollPos(bar.ScrollPos - k);
    return;
  }
  const int fit = RowsThatFit();
  if (fit == 0) return;
  int inView = 0, last = topRow_;
  for (int r = topRow_; r < RowCount() && inView < fit; ++r) {
    if (!IsRowShown(r)) continue;
    ++inView;
    last = r;
    if (r == Row) return;  // already in view
  }
  // Moves on by the number of shown rows past the last one in view. With rows 0 to 4 in view and
  // row 7 wanted, k is 3 and rows 3 to 7 are shown, given equal heights. If not even one row fits,
  // the method has returned before this.
  int k = 0;
  for (int r = last + 1; r <= Row; ++r) k += IsRowShown(r) ? 1 : 0;
  bar.SetScrollPos(bar.ScrollPos + k);
}

void TGxCustomGridControl::ScrollColumnIntoView(int Col) {
  if (gridStyle_ != gsReport || !columns_->IsValidIndex(Col)) return;
  const TGxCustomColumn* c = columns_->Column(Col);
  if (!c->Visible() || c->VisibleIndex() < columns_->FixedCols()) return;
  const int band = IndicatorWidth() + columns_->FixedWidth();
  const int left = c->Left() - HScroll(), right = left + c->Width();
  TGxScrollBar& bar = HorzScrollBar();
  // A column hidden under the fixed ones moves right until it touches them. One that sticks out on
  // the right moves left just far enough, but its left edge stops at the fixed columns: in a
  // viewport of 400 with band 60, a column from 80 to 580 moves by 20, not 180.
  if (left < band)
    bar.SetScrollPos(bar.ScrollPos - (band - left));
  else if (right > ClientWidth())
    bar.SetScrollPos(bar.ScrollPos + std::min(right - ClientWidth(), left - band));
  UpdateEditor();
}

// ---- scrolling ----

int TGxCustomGridControl::HorzScrollDelta(int Old, int New) { return Old - New; }

// Turns a change of the bar into a new topRow_ and returns how many pixels the body moves:
// negative when going down the rows, as the content goes up. The distance stops growing once it
// exceeds the body height, since nothing on screen could then be kept.
int TGxCustomGridControl::VertScrollDelta(int Old, int New) {
  const int n = RowCount();
  if (n == 0 || Old == New) return 0;
  const int limit = BodyRect().height();
  const bool slides = gridStyle_ == gsSlides;
  auto pitch = [&](int r) {
    return slides ? slideSize_ + lines_.Horz : GetRowHeight(r) + lines_.Spacing;
  };
  int dist = 0;
  if (VisibleRowCount() == n) {
    // every row is shown: the position is the top row itself
    const int to = std::clamp(New, 0, n - 1);
    const int a = std::min(topRow_, to), b = std::max(topRow_, to);
    for (int r = a; r < b && dist <= limit; ++r) dist += pitch(r);
    const bool forward = to > topRow_;
    topRow_ = to;
    RowsScrolled(forward ? b - a : a - b);
    return forward ? -dist : dist;
  }
  // With hidden rows the bar counts shown rows, so the top row is found by stepping. With row 2
  // hidden and row 1 on top, one step down leads to row 3 and the distance is the height of row 1
  // with its spacing. Stepping ends early at the first or last shown row.
  int steps = std::abs(New - Old);
  int r = topRow_;
  if (New > Old) {
    while (steps > 0) {
      int next = r + 1;
      while (next < n && !IsRowShown(next)) ++next;
      if (next >= n) break;
      if (dist <= limit) dist += pitch(r);
      r = next;
      --steps;
    }
    topRow_ = r;
    return -dist;
  }
  while (steps > 0) {
    int prev = r - 1;
    while (prev >= 0 && !IsRowShown(prev)) --prev;
    if (prev < 0) break;
    r = prev;
    if (dist <= limit) dist += pitch(r);
    --steps;
  }
  topRow_ = r;
  return dist;
}

// ---- columns host ----

void TGxCustomGridControl::ColumnChange(TGxCustomColumn* Column, TGxColumnChange Kind, int Param) {
  if (destroying_) return;
  switch (Kind) {
    case chInputValue: viewport()->update(InputCellRect(Column)); break;
    case chPosition:
      if (OnColumnMove)
        Guarded("OnColumnMove", [&] {
          OnColumnMove(this, Column->Index(), Param, Column->Position());
        });
      Repaint();
      break;
    case chVisibility:
      UpdateHorzScrollBar();
      Repaint();
      break;
    case chAppearance: Repaint(); break;
    case chSlideBounds:
      Repaint();
      if (OnSlideChange) Guarded("OnSlideChange", [&] { OnSlideChange(this, Column->Index()); });
      break;
    case chUnsort:
      // Only the column that carries the sort mark may clear it; a notice from another column
      // leaves the present mark alone.
      if (sortedColumn_ == Column->Index()) sortedColumn_ = -1;
      Repaint();
      break;
    case chWidth:
      Repaint();
      if (OnColumnResize)
        Guarded("OnColumnResize", [&] { OnColumnResize(this, Column->Index()); });
      UpdateHorzScrollBar();
      break;
    case chSort:
    case chSortOrder:
      Repaint();
      // A column that is sorted reorders the rows at once through SortColumn. Turning sorting off
      // arrives here unsorted and just repaints, so the rows keep their order.
      if (Column->Sorted()) SortColumn(Column, Column->SortKind() == skAscending);
      break;
  }
}

void TGxCustomGridControl::BeforeChange(TGxColumnsOperation Op, int Index) {
  // Told before the removal, while Index still names the column that goes. An addition is told in
  // AfterChange, when the column is already there.
  if (Op == opRemove) ColumnsChanged(TCells::ccDelete, Index, 0);
}

void TGxCustomGridControl::AfterChange(TGxColumnsOperation Op, int Index) {
  if (Op == opAdd) ColumnsChanged(TCells::ccAdd, Index, 0);
  ColumnsListChanged(Op);
}

void TGxCustomGridControl::RefreshColumn(TGxCustomColumn*, TGxColumnPart) { Repaint(); }

int TGxCustomGridControl::TextWidth(const TGxFont& Font, const WideString& Text) {
  // Measures with the same font conversion the painter uses, so that widths worked out from it
  // match the drawn text.
  return QFontMetrics(GxQFont(Font)).horizontalAdvance(GxQString(Text));
}

// There is one display object per kind, shared by the columns of that kind. PaintCellContent
// therefore has to set its fields anew for each cell, or a cell would show values of the one
// painted before.
TColumnDisplay& TGxCustomGridControl::DisplayOf(const TGxCustomColumn* C) {
  if (dynamic_cast<const TGxCheckBoxColumn*>(C)) return checkDisplay_;
  if (dynamic_cast<const TGxStringsColumn*>(C)) return stringsDisplay_;
  if (dynamic_cast<const TGxCustomNumberColumn*>(C)) return numberDisplay_;
  return textDisplay_;
}

TColumnPlay* TGxCustomGridControl::PlayOf(const TGxCustomColumn* C) {
  return C && C->HasPlay() ? &checkPlay_ : nullptr;
}

// ---- events of the window ----

void TGxCustomGridControl::paintEvent(QPaintEvent* E) {
  QPainter p(viewport());
  PaintTo(p, E->rect());
}

void TGxCustomGridControl::resizeEvent(QResizeEvent* E) {
  TGxScrollControl::resizeEvent(E);
  // a new size moves the cells under an open cell editor: it is closed without storing
  if (CellEditorOpen() && E->size() != E->oldSize()) EndEdit();
  // The columns take their new widths first, as the horizontal range is worked out from them.
  columns_->AutoSize(nullptr, true);
  UpdateHorzScrollBar();
  UpdateVertScrollBar();
  UpdateEditor();
}

void TGxCustomGridControl::focusInEvent(QFocusEvent* E) {
  TGxScrollControl::focusInEvent(E);
  viewport()->update();
}

void TGxCustomGridControl::focusOutEvent(QFocusEvent* E) {
  TGxScrollControl::focusOutEvent(E);
  viewport()->update();
}

QImage TGxCustomGridControl::Render() {
  QImage img(viewport()->size(), QImage::Format_RGB32);
  img.fill(Qt::magenta);  // any pixel left unpainted shows
  QPainter p(&img);
  PaintTo(p, img.rect());
  return img;
}

// ---- painting ----

void TGxCustomGridControl::PaintTo(QPainter& P, const QRect& Clip) {
  // While canvas_ is set, the colour and selection tests treat a paint as running and use
  // focusedNow_ instead of asking for the focus.
  canvas_ = &P;
  clip_ = Clip;
  focusedNow_ = GridFocused();
  colFonts_.clear();
  for (int i = 0; i < columns_->ColumnCount(); ++i)
    colFonts_.push_back(GxQFont(columns_->Column(i)->Font()));
  const int ind = IndicatorWidth();
  const int cw = ClientWidth(), ch = viewport()->height();
  const QRect body = BodyRect();
  // The areas that may move when scrolling: sideways, what lies right of the indicator and the
  // fixed columns; up and down, the body without header, input row and footer.
  HorzScrollRect = QRect(ind + columns_->FixedWidth(), 0,
                         std::max(0, cw - ind - columns_->FixedWidth()), ch);
  VertScrollRect = QRect(0, body.top(), cw, body.height());
  TStyleDisplay& sd = CurrentStyleDisplay();
  sd.Canvas = &P;
  sd.EnableThemes = enableVisualStyles_ && ThemesActive();
  sd.Owner.Window = viewport();
  sd.Owner.Color = color_;
  sd.Owner.Focused = focusedNow_;
  sd.Owner.PressedColumn = PressedHeaderColumn();
  sd.Owner.HotColumn = HotHeaderColumn();
  if (gridStyle_ == gsReport) {
    PaintReport();
    const int end = ind + columns_->VisibleWidth() - HScroll();
    if (end < cw) {
      const int hh = HasOption(goHeader) ? headerSize_ : 0;
      if (hh > 0) sd.DrawEmptyHeader(QRect(end, 0, cw - end, hh));
      P.fillRect(QRect(end, hh, cw - end, ch - hh), GxColor(color_));
    }
  } else {
    PaintSlides();
  }
  // The caption stands in for rows, so it also appears when rows exist but are all hidden. It
  // starts at the scrolled left edge of the body and is centred from there to the viewport's right
  // edge.
  if (VisibleRowCount() == 0 && !caption_.empty()) {
    P.save();
    P.setFont(GxQFont(font_));
    P.setPen(GxColor(isEnabled() ? font_.Color : clGrayText));
    const int h = P.fontMetrics().height();
    const int left = body.left() - HScroll();
    P.drawText(QRect(left, body.top() + 4, cw - left, h),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, GxQString(caption_));
    P.restore();
  }
  if (OnPostDraw) Guarded("OnPostDraw", [&] { OnPostDraw(this); });
  // The painter belongs to the caller and ends with it, so the pointer must not outlive this call.
  // The reset follows OnPostDraw, whose handler can thus still draw on the canvas.
  paintRow_ = -1;
  canvas_ = nullptr;
}

void TGxCustomGridControl::PaintReport() {
  // Rows come first because the last one may run past the body into the footer. The footer,
  // painted afterwards, covers that part.
  PaintRows();
  PaintColumnParts();
}

void TGxCustomGridControl::PaintRows() {
  QPainter& P = *canvas_;
  const QRect body = BodyRect();
  const int bodyBottom = BottomOf(body);
  const int cw = ClientWidth();
  const int fixedRight = IndicatorWidth() + columns_->FixedWidth();
  const int n = RowCount();
  std::vector<TGxCustomColumn*> cols;
  for (int i = 0; i < columns_->ColumnCount(); ++i) {
    TGxCustomColumn* c = columns_->ColumnAtPosition(i);
    if (!c->Visible()) continue;
    const int left = ColumnScreenLeft(c);
    // Columns are walked by position, so once one starts beyond the right edge the later ones do
    // too. Those scrolled wholly under the fixed columns are skipped one by one.
    if (left >= cw) break;
    const bool fixed = c->VisibleIndex() < columns_->FixedCols();
    if (!fixed && left + c->Width() <= fixedRight) continue;
    cols.push_back(c);
  }
  TGxCustomColumn* lastVisible = columns_->LastVisible();
  // the strip right of the columns below the header is filled by PaintTo; the body starts at
  // the top light line
  int y = body.top() + lines_.Top3D;
  int row = std::max(0, topRow_);
  int selTop = -1, selH = 0;
  while (y < bodyBottom) {
    if (row < n) {
      if (!IsRowShown(row)) {
        ++row;
        continue;
      }
      const int h = GetRowHeight(row);
      paintRow_ = row;
      paintRowTop_ = y;
      // A last row that does not fit whole can be drawn as empty cells instead, keeping its own
      // height so that the lines below it stay in place.
      const bool blank = BlankPartialRows() && y + h > bodyBottom;
      for (TGxCustomColumn* c : cols) {
        if (blank) {
          const int l = ColumnScreenLeft(c);
          DrawEmptyCell(c, QRect(l, y, c->Width(), h), c == lastVisible);
        } else {
          DrawCell(c->Index(), row);
        }
      }
      if (HasOption(goIndicator))
        DrawIndicator(row, row == selectedRow_ && !inputSelected_,
                      IsRowSelected(row) || row == selectedRow_);
      if (row == selectedRow_) {
        selTop = y;
        selH = h;
      }
      y += h + lines_.Spacing;
      ++row;
    } else {
      // Below the last row the space is filled with empty rows of rowSize_. Their numbers run on
      // past the row count, so the indicator finds its top through RowTop without a stored row
      // behind it.
      paintRow_ = row;
      paintRowTop_ = y;
      for (TGxCustomColumn* c : cols)
        DrawEmptyCell(c, QRect(ColumnScreenLeft(c), y, c->Width(), rowSize_), c == lastVisible);
      if (HasOption(goIndicator)) DrawIndicator(row, false, false);
      y += rowSize_ + lines_.Spacing;
      ++row;
    }
  }
  paintRow_ = -1;
  // The frame spans all the columns, so it is drawn after the rows; drawn earlier, neighbouring
  // cells could paint over it. Clipping to the body keeps it off the header and footer.
  if (HasOption(goSelectFullRow) && focusedNow_ && selTop >= 0 && !HasAppearance(aoHideFocus)) {
    P.save();
    P.setClipRect(body, Qt::ReplaceClip);
    TGxPaint::DrawFocusFrame(P, QRect(body.left(), selTop, body.width(), selH),
                             HasAppearance(aoAlphaBlendedSelection));
    P.restore();
  }
}

void TGxCustomGridControl::DrawCellLines(const QRect& R, uint32_t GridColor, bool LastRow,
                                         bool LastColumn, bool Exists) {
  QPainter& P = *canvas_;
  const int l = R.left(), t = R.top(), w = R.width(), h = R.height();
  // R is the cell without its spacing: with 3D lines, a cell at 40 and 20 high has its light line
  // at 39, its dark one at 60, and the next cell starts at 62. The vertical lines lie inside R.
  // Framed style draws the outer edge in black, for real rows only.
  const bool framed = gridLinesStyle_ == lsFramed && Exists;
  if (lines_.Horz)
    P.fillRect(QRect(l, t + h, w, lines_.Horz), GxColor(framed && LastRow ? clBlack : GridColor));
  if (lines_.Top3D) P.fillRect(QRect(l, t - lines_.Top3D, w, 1), GxColor(clBtnHighlight));
  if (lines_.Left3D) P.fillRect(QRect(l, t - lines_.Top3D, 1, h + lines_.Top3D), GxColor(clBtnHighlight));
  if (lines_.Vert)
    P.fillRect(QRect(l + w - lines_.Vert, t - lines_.Top3D, lines_.Vert,
                     h + lines_.Top3D + lines_.Horz),
               GxColor(framed && LastColumn ? clBlack : GridColor));
}

void TGxCustomGridControl::DrawEmptyCell(TGxCustomColumn* C, const QRect& R, bool LastVisible) {
  QPainter& P = *canvas_;
  const QRect ext = R.adjusted(0, -lines_.Top3D, 0, lines_.Horz);
  if (!ext.intersects(clip_)) return;
  const int col = C->Index();
  uint32_t color = color_;
  if (HasAppearance(aoIndicateSortedColumn) && col == sortedColumn_) color = GxDarker(color, 10);
  uint32_t grid = gridLinesColor_;
  const TCellState state = csEmpty;
  if (OnCellColoring)
    Guarded("OnCellColoring", [&] { OnCellColoring(this, col, -1, color, grid, state); });
  P.save();
  QRect clip = ext.intersected(clip_);
  const bool fixed = C->VisibleIndex() < columns_->FixedCols();
  // Keeps a scrolled column from painting over the fixed columns beside it. DrawCell does the same
  // for real rows.
  if (!fixed) clip.setLeft(std::max(clip.left(), IndicatorWidth() + columns_->FixedWidth()));
  P.setClipRect(clip, Qt::ReplaceClip);
  // With lsActiveRows the lines of an empty row take the fill colour, so they vanish while the
  // spacing stays the same.
  if (HasOption(goGrid))
    DrawCellLines(R, gridLinesStyle_ == lsActiveRows ? color : grid, false, LastVisible, false);
  const QRect content = R.adjusted(lines_.Left3D, 0, -lines_.Vert, 0);
  bool def = !HasAppearance(aoDontFillCells);
  if (OnDrawCellBackground)
    Guarded("OnDrawCellBackground",
            [&] { OnDrawCellBackground(this, col, -1, content, state, def); });
  if (def) P.fillRect(content, GxColor(color));
  P.restore();
}

void TGxCustomGridControl::DrawCell(int Col, int Row) {
  TGxCustomColumn* c = columns_->Column(Col);
  // A hidden column or a row that does not exist is left out. The row's place comes from
  // GetCellRect, which relies on the paint loop having set paintRow_ and paintRowTop_ for this
  // row.
  if (!c->Visible() || !IsValidRow(Row)) return;
  const TGxRect g = GetCellRect(Col, Row);
  const QRect R(g.Left, g.Top, g.Width(), g.Height());
  const bool report = gridStyle_ == gsReport;
  const QRect ext = report ? R.adjusted(0, -lines_.Top3D, 0, lines_.Horz) : R;
  if (!ext.intersects(clip_)) return;
  ++CellsPainted;
  QPainter& P = *canvas_;
  P.save();
  P.setFont(static_cast<size_t>(Col) < colFonts_.size() ? colFonts_[static_cast<size_t>(Col)]
                                                         : GxQFont(c->Font()));
  uint32_t color = DisplayColor(Col, Row);
  uint32_t grid = gridLinesColor_;
  TCellState state = 0;
  const bool selected = CellSelected(Col, Row);
  if (selected) {
    state |= csSelected;
    if (HasAppearance(aoBoldTextSelection)) state |= csBoldTextSelection;
  }
  if (focusedNow_ && !HasAppearance(aoHideFocus)) state |= csFocused;
  if (OnCellColoring)
    Guarded("OnCellColoring", [&] { OnCellColoring(this, Col, Row, color, grid, state); });
  // Applied after OnCellColoring, so soWhite replaces even a colour the handler chose and soDarker
  // darkens it. A selected cell keeps its colour.
  if (Col == sortedColumn_ && !selected) {
    if (sortedStyle_ == soDarker)
      color = GxDarker(color, 10);
    else if (sortedStyle_ == soWhite)
      color = clWhite;
  }
  QRect clip = ext.intersected(clip_);
  const bool fixed = c->VisibleIndex() < columns_->FixedCols();
  if (report && !fixed)
    clip.setLeft(std::max(clip.left(), IndicatorWidth() + columns_->FixedWidth()));
  P.setClipRect(clip, Qt::ReplaceClip);
  QRect content = R;
  if (report && HasOption(goGrid)) {
    const bool lastRow = Row == LastShownRow();
    DrawCellLines(R, grid, lastRow, c == columns_->LastVisible(), true);
    content = R.adjusted(lines_.Left3D, 0, -lines_.Vert, 0);
  }
  bool def = !HasAppearance(aoDontFillCells);
  cellBack_ = color;
  if (OnDrawCellBackground)
    Guarded("OnDrawCellBackground",
            [&] { OnDrawCellBackground(this, Col, Row, content, state, def); });
  if (def) P.fillRect(content, GxColor(color));
  // Switched on just around the content of a cell that is selected or was not filled here, and
  // switched off again so that it does not carry over to the next cell.
  cellBackCheck_ = selected || !def;
  PaintCellContent(c, Col, Row, content, state);
  cellBackCheck_ = false;
  // The frame around a single cell. In full row mode PaintRows frames the whole row instead.
  if (!HasOption(goSelectFullRow) && Col == selectedColumn_ && Row == selectedRow_ &&
      focusedNow_ && !inputSelected_ && RowCount() > 0 && content.intersects(BodyRect()) &&
      !HasAppearance(aoHideFocus))
    TGxPaint::DrawFocusFrame(P, content, HasAppearance(aoAlphaBlendedSelection));
  P.restore();
}

void TGxCustomGridControl::PaintCellContent(TGxCustomColumn* C, int Col, int Row,
                                            const QRect& Content, TCellState State) {
  TColumnDisplay& d = DisplayOf(C);
  d.Canvas = canvas_;
  d.ThemeWindow = viewport();
  d.Column = C;
  d.CellRect = {Content.left(), Content.top(), RightOf(Content), BottomOf(Content)};
  d.HighlightedTextColor = highlightedTextColor_;
  PrepareColumnDisplay(Col, Row, d);
  d.SelectedCell = Col == selectedColumn_ && Row == selectedRow_;
  const TDrawingOptions opt = C->DrawingOptions();
  // The text is drawn for the normal and custom modes only, and only if PrepareCellFont agrees.
  // OnCustomDrawCell, below, runs for any mode but the normal one, so in doCustom it draws over
  // the finished text.
  if ((opt == doNormal || opt == doCustom) && PrepareCellFont(Col, Row, State)) {
    d.Info = {};
    GetCellInfo(Col, Row, d.Info);
    WideString text;
    GetCellText(Col, Row, text);
    // The handler may change the text shown; the stored cell keeps its own. The font is prepared
    // after this, with the final text at hand.
    if (OnApplyCell) Guarded("OnApplyCell", [&] { OnApplyCell(this, Col, Row, text); });
    d.Info.AsString = text;
    d.AsString = text;
    d.AsBoolean = d.Info.AsBoolean;
    d.AsFloat = d.Info.AsFloat;
    d.AsInteger = d.Info.AsInteger;
    PrepareCellTextFont(Col, Row, State, text);
    d.Paint();
  }
  if (HasAppearance(aoHintMarks)) {
    WideString hint;
    // Hints are asked for at every paint of a cell while aoHintMarks is set, so a handler of
    // OnCellHint is called far more often than the mouse would cause.
    GetCellHint(Col, Row, hint);
    if (!hint.empty()) d.DrawHintMark();
  }
  if (opt != doNormal && OnCustomDrawCell)
    Guarded("OnCustomDrawCell", [&] { OnCustomDrawCell(this, Col, Row, Content, State); });
}

void TGxCustomGridControl::DrawIndicator(int Row, bool Selected, bool) {
  const int top = RowTop(Row);
  const int h = IsValidRow(Row) ? GetRowHeight(Row) : rowSize_;
  const QRect r(0, top - lines_.Top3D, kGxIndicatorWidth, h + lines_.Top3D + lines_.Horz);
  if (!r.intersects(clip_)) return;
  QPainter& P = *canvas_;
  P.save();
  P.setClipRect(r.intersected(clip_), Qt::ReplaceClip);
  TStyleDisplay& sd = CurrentStyleDisplay();
  sd.DrawIndicatorCell(r, Row);
  sd.DrawIndicatorMark(r, Selected, false);
  P.restore();
}

void TGxCustomGridControl::PaintColumnParts() {
  QPainter& P = *canvas_;
  TStyleDisplay& sd = CurrentStyleDisplay();
  const int cw = ClientWidth();
  const int ind = IndicatorWidth();
  const int fixedRight = ind + columns_->FixedWidth();
  const QRect in = InputRect(), foot = FooterRect();
  const bool header = HasOption(goHeader), input = HasOption(goInput),
             footer = HasOption(goFooter), grid = HasOption(goGrid);
  for (int i = 0; i < columns_->ColumnCount(); ++i) {
    TGxCustomColumn* c = columns_->ColumnAtPosition(i);
    if (!c->Visible()) continue;
    const int left = ColumnScreenLeft(c);
    if (left >= cw) break;
    const bool fixed = c->VisibleIndex() < columns_->FixedCols();
    if (!fixed && left + c->Width() <= fixedRight) continue;
    P.save();
    QRect clip = clip_;
    if (!fixed) clip.setLeft(std::max(clip.left(), fixedRight));
    P.setClipRect(clip, Qt::ReplaceClip);
    if (header) sd.DrawHeaderCell(c, QRect(left, 0, c->Width(), headerSize_));
    if (input)
      sd.DrawInputCell(c, QRect(left, in.top(), c->Width(), inputSize_), focusedNow_,
                       inputSelected_, grid, false, inputColumn_ == c->Index());
    if (footer)
      sd.DrawFooterCell(c, QRect(left, foot.top() + 4 + lines_.Horz, c->Width(), footerSize_),
                        grid);
    P.restore();
  }
  // The bands between the cell rows run across fixed and scrolled columns alike, so they are drawn
  // under the plain clip after the loop. The corner boxes fill the indicator strip beside header,
  // input row and footer, which no column covers.
  P.save();
  P.setClipRect(clip_, Qt::ReplaceClip);
  if (input && in.width() > 0)
    sd.DrawStripBand(QRect(in.left(), in.top() + inputSize_, in.width(), 6 + lines_.Horz));
  if (footer && foot.width() > 0)
    sd.DrawStripBand(QRect(foot.left(), foot.top(), foot.width(), 4 + lines_.Horz));
  if (ind > 0) {
    if (header) sd.DrawCornerBox(QRect(0, 0, ind, headerSize_), 0);
    if (input) sd.DrawCornerBox(QRect(0, in.top(), ind, in.height()), 0);
    if (footer) sd.DrawCornerBox(QRect(0, foot.top(), ind, foot.height()), 1);
  }
  P.restore();
}

void TGxCustomGridControl::PaintSlides() {
  PaintSlidesHeader();
  PaintSlideRows();
}

void TGxCustomGridControl::PaintSlidesHeader() {
  if (!HasOption(goHeader)) return;
  TStyleDisplay& sd = CurrentStyleDisplay();
  sd.DrawEmptyHeader(QRect(0, 0, ClientWidth(), headerSize_));
}

void TGxCustomGridControl::PaintSlideRows() {
  QPainter& P = *canvas_;
  const QRect body = BodyRect();
  const int cw = ClientWidth(), bottom = BottomOf(body);
  const int n = RowCount();
  int y = body.top();
  for (int row = std::max(0, topRow_); row < n && y < bottom; ++row) {
    if (!IsRowShown(row)) continue;
    const bool sel = IsRowSelected(row) || row == selectedRow_;
    uint32_t color = color_;
    if (sel)
      color = focusedNow_ ? slideSelectionColor_
                          : ((slidesOptions_ & So(soHideSelection)) ? color_ : clBtnFace);
    uint32_t grid = gridLinesColor_;
    TSlideState st = (sel ? uint32_t{stSelected} : 0u) | (focusedNow_ ? uint32_t{stFocused} : 0u);
    if (OnSlideColoring)
      Guarded("OnSlideColoring", [&] { OnSlideColoring(this, row, color, grid, st); });
    const QRect band(0, y, cw, slideSize_);
    P.fillRect(band, GxColor(color));
    // Noted before the cells are drawn: DrawCell takes its rectangle from GetCellRect, which adds
    // the column's slide bounds to this top.
    paintRow_ = row;
    paintRowTop_ = y;
    for (int i = 0; i < columns_->ColumnCount(); ++i) {
      TGxCustomColumn* c = columns_->ColumnAtPosition(i);
      if (!c->Visible()) continue;
      const TGxSlideBounds& b = c->SlideBounds();
      if (!c->SlideCaption().empty()) {
        P.save();
        P.setFont(GxQFont(c->Font()));
        P.setPen(GxColor(clGrayText));
        const QString cap = GxQString(c->SlideCaption());
        const int tw = P.fontMetrics().horizontalAdvance(cap);
        // The caption lies outside the column's bounds with a gap of 2. A text 30 wide beside
        // bounds starting at 100 takes 68 to 98; otherwise it ends 2 pixels above the bounds.
        if (c->SlideCaptionLocation() == clLeft)
          P.drawText(QRect(b.Left - 2 - tw, y + b.Top, tw, b.Height),
                     Qt::AlignRight | Qt::AlignVCenter, cap);
        else
          P.drawText(QRect(b.Left, y + b.Top - 2 - P.fontMetrics().height(), b.Width,
                           P.fontMetrics().height()),
                     Qt::AlignLeft | Qt::AlignBottom, cap);
        P.restore();
      }
      DrawCell(c->Index(), row);
    }
    if (sel && (slidesOptions_ & So(soFrame))) {
      P.save();
      P.setPen(GxColor(clWindowText));
      P.setBrush(Qt::NoBrush);
      // drawRect with a one pixel pen covers one pixel more than the width and height given, hence
      // the -1. The second, smaller rectangle makes the frame two pixels thick.
      P.drawRect(band.adjusted(0, 0, -1, -1));
      P.drawRect(band.adjusted(1, 1, -2, -2));
      P.restore();
    }
    y += slideSize_;
    if (HasOption(goGrid)) {
      P.fillRect(QRect(0, y, cw, lines_.Horz), GxColor(grid));
      y += lines_.Horz;
    }
  }
  paintRow_ = -1;
  if (y < bottom) P.fillRect(QRect(0, y, cw, bottom - y), GxColor(color_));
  // Slides draw no footer, but BodyRect still leaves room for one when goFooter is set. That room
  // is filled here, or old pixels would stay.
  if (BottomOf(body) < viewport()->height())
    P.fillRect(QRect(0, bottom, cw, viewport()->height() - bottom), GxColor(color_));
}

// ======================= TCvGrid =======================

TCvGrid::TCvGrid(QWidget* Parent) : TGxCustomGrid(Parent) {
  cells_ = std::make_unique<TCells>(&Columns(), this, RowSize());
  cells_->OnCellChange = [this](TCells&, int Col, int Row) {
    // Inside an update a cell change is neither painted nor reported. EndUpdate repaints the grid,
    // but OnChange is not raised afterwards for the cells changed meanwhile.
    if (updateCount_ > 0) return;
    RefreshCell(Col, Row);
    if (OnChange) Guarded("OnChange", [&] { OnChange(this, Col, Row); });
  };
}

TCvGrid::~TCvGrid() {
  destroying_ = true;
  // Cuts the callback before the store goes, so that a late cell change cannot reach the grid or
  // its handlers.
  cells_->OnCellChange = nullptr;
}

bool TCvGrid::PrepareCellFont(int Col, int Row, TCellState State) {
  TGxCustomGridControl::PrepareCellFont(Col, Row, State);
  return true;
}

uint32_t TCvGrid::GetCellColor(int Col, int Row) {
  TGxCustomColumn* c = Columns().Column(Col);
  if (c->ParentCellColor() || !IsValidCell(Col, Row)) return c->Color();
  return cells_->GetCell(Col, Row)->Color();
}

void TCvGrid::GetCellHint(int Col, int Row, WideString& Hint) {
  // The stored hint goes in first; the base call then lets an OnCellHint handler see it and
  // replace it.
  if (IsValidCell(Col, Row)) Hint = cells_->GetCell(Col, Row)->Hint;
  TGxCustomGridControl::GetCellHint(Col, Row, Hint);
}

void TCvGrid::GetCellInfo(int Col, int Row, TCellInfo& Info) {
  Info = cells_->GetCellInfo(Col, Row);
}

void TCvGrid::GetCellText(int Col, int Row, WideString& Text) {
  if (!IsValidCell(Col, Row)) return;  // outside the grid: Text stays
  Text = cells_->GetCell(Col, Row)->GetAsString();
}

void TCvGrid::GetDrawText(int Col, int Row, WideString& Text) {
  Text = Columns().Column(Col)->GetDrawText(cells_->GetCellInfo(Col, Row));
}

int TCvGrid::GetRowHeight(int Row) {
  // The measured height is used but not stored, so the handler runs each time a layout walk, a hit
  // test or a paint asks. It should be quick and give the same answer until the grid is laid out
  // again, or rows would be painted and found at different places.
  int h = cells_->GetRow(Row)->Height;
  if (OnMeasuringRowHeight) Guarded("OnMeasuringRowHeight", [&] { OnMeasuringRowHeight(this, Row, h); });
  return h;
}

bool TCvGrid::IsRowSelected(int Row) {
  return Row >= 0 && Row < cells_->RowCount() && cells_->GetRow(Row)->Selected;
}

void TCvGrid::PrepareCellTextFont(int Col, int Row, TCellState State, const WideString&) {
  if (!Canvas()) return;
  // Styles add up: a cell can make a column's text bold but cannot take away the column's own
  // style. An OnCellFormating handler can, as it gets the combined style. Font name and size stay
  // those set by PrepareCellFont.
  TFontStyles style = cells_->GetCell(Col, Row)->FontStyle | Columns().Column(Col)->Font().Style;
  if (State & csBoldTextSelection) style |= fsBold;
  uint32_t color = isEnabled() ? DisplayTextColor(Col, Row) : clGrayText;
  if (OnCellFormating)
    Guarded("OnCellFormating", [&] { OnCellFormating(this, Col, Row, color, style, State); });
  color = CellTextColor(color);
  QFont f = Canvas()->font();
  f.setBold(style & fsBold);
  f.setItalic(style & fsItalic);
  f.setUnderline(style & fsUnderline);
  f.setStrikeOut(style & fsStrikeOut);
  Canvas()->setFont(f);
  Canvas()->setPen(GxColor(color));
}

void TCvGrid::ColumnsChanged(int Kind, int Index, int Index2) {
  TGxCustomGridControl::ColumnsChanged(Kind, Index, Index2);
  // The base class has its columns before this constructor makes the store, so the store may not
  // be there yet.
  if (cells_) cells_->ColumnsChanged(Kind, Index, Index2);
}

void TCvGrid::SetCellText(int Col, int Row, const WideString& Text) {
  if (IsValidCell(Col, Row)) cells_->GetCell(Col, Row)->SetAsString(Text);
}

void TCvGrid::PrepareColumnDisplay(int, int, TColumnDisplay&) {}

void TCvGrid::RowHeightChanged(int Row, int Height) {
  if (!IsValidRow(Row)) return;
  // Stored first, so that the scroll range and the editor use the new height and an
  // OnChangeRowHeight handler already finds it in the row.
  cells_->GetRow(Row)->Height = Height;
  UpdateVertScrollBar();
  Repaint();
  UpdateEditor();
  TGxCustomGridControl::RowHeightChanged(Row, Height);
}

// Finds the ends of the shown rows: of five rows with the first and last hidden, 1 and 3. If no
// row is shown both are 0, and the early return keeps the searches from running without a match.
void TCvGrid::RecountShown() {
  const int n = cells_->RowCount();
  firstShown_ = 0;
  lastShown_ = 0;
  if (cells_->VisibleRowCount() == 0) return;
  int f = 0;
  while (f < n && !cells_->GetRow(f)->Shown()) ++f;
  int l = n - 1;
  while (l > 0 && !cells_->GetRow(l)->Shown()) --l;
  firstShown_ = f;
  lastShown_ = l;
}

void TCvGrid::RowVisibilityChanged(int Row, bool Visible) {
  if (!IsValidRow(Row)) return;
  cells_->SetRowVisible(Row, Visible);
  RecountShown();
  // keep the top row on a shown row
  if (topRow_ < cells_->RowCount() && !IsRowShown(topRow_)) {
    // A hidden top row gives way to the next shown one below it. If there is none, the last shown
    // row above takes its place, which is why RecountShown has to run before.
    int r = topRow_;
    while (r < cells_->RowCount() && !IsRowShown(r)) ++r;
    if (r >= cells_->RowCount()) r = lastShown_;
    topRow_ = r;
  }
  TGxCustomGridControl::RowVisibilityChanged(Row, Visible);
}

void TCvGrid::SetRowSelected(int Row, bool Value) {
  if (!IsValidRow(Row)) return;
  cells_->GetRow(Row)->Selected = Value;
  Repaint();
}

void TCvGrid::SortColumn(TGxCustomColumn* Column, bool Ascending) {
  const int col = Column->Index();
  EndEdit();
  sortedColumn_ = col;
  if (OnSortColumn) Guarded("OnSortColumn", [&] { OnSortColumn(this, col, Ascending); });
  // The row is remembered by its pointer because sorting changes its index. It is taken after
  // OnSortColumn, whose handler may itself change the selection, and looked up again once the rows
  // are in order.
  TRow* keep = IsValidRow(selectedRow_) ? cells_->GetRow(selectedRow_) : nullptr;
  cells_->Sort(col, Column->SortType(), !Ascending);
  if (keep) {
    SelectRow(cells_->IndexOfRow(keep));
    ScrollRowIntoView(selectedRow_);
  }
  // the top row from the scroll position
  const int pos = VertScrollBar().ScrollPos;
  if (cells_->VisibleRowCount() == cells_->RowCount()) {
    topRow_ = std::min(pos, std::max(0, cells_->RowCount() - 1));
  } else {
    // The scroll position counts shown rows, so the matching row is found by stepping over hidden
    // ones. With rows 0 and 2 hidden, position 2 goes from row 1 over 3 to 4. The result is held
    // within the rows, and is 0 without any.
    int r = 0, k = 0;
    while (r < cells_->RowCount() && !IsRowShown(r)) ++r;
    while (k < pos && r < cells_->RowCount()) {
      ++r;
      while (r < cells_->RowCount() && !IsRowShown(r)) ++r;
      ++k;
    }
    topRow_ = std::min(r, std::max(0, cells_->RowCount() - 1));
  }
  RecountShown();
  viewport()->update();
  if (OnAfterSort) Guarded("OnAfterSort", [&] { OnAfterSort(this, col); });
}

void TCvGrid::AddRows(int N) {
  if (N < 1) return;
  // The new rows start at the old count: adding 2 to 3 rows fills the default values into rows 3
  // and 4 and sets LastAddedRow to 4. The rows get the present RowSize, whatever height the
  // earlier ones have.
  const int before = cells_->RowCount();
  const bool noneShown = cells_->VisibleRowCount() == 0;
  cells_->RowHeight = RowSize();
  cells_->AddRows(N);
  if (HasOption(goUseDefaultValues)) {
    for (int c = 0; c < Columns().ColumnCount(); ++c) {
      const WideString& v = Columns().Column(c)->DefaultValue;
      if (v.empty()) continue;
      for (int r = before; r < before + N; ++r) SetCellText(c, r, v);
    }
  }
  // If no row was shown before, hidden ones included, the first new row becomes the first shown
  // one; otherwise the old first stays.
  if (noneShown) firstShown_ = before;
  LastAddedRow = lastShown_ = cells_->RowCount() - 1;
  UpdateVertScrollBar();
  Repaint();
}

void TCvGrid::ClearRows() {
  // The base part goes first: it ends the edit and drops the selection while the rows still exist.
  TGxCustomGridControl::ClearRows();
  cells_->ClearRows();
  firstShown_ = lastShown_ = 0;
  TGxScrollBar& v = VertScrollBar();
  // Range and position are reset as one change of the bar.
  v.BeginUpdate();
  v.SetScrollMax(0);
  v.SetScrollPos(0);
  v.EndUpdate();
  UpdateHorzScrollBar();
  viewport()->update();
}

void TCvGrid::ExchangeRows(int A, int B) {
  if (!IsValidRow(A) || !IsValidRow(B)) return;
  cells_->ExchangeRows(A, B);
  // A hidden row may have changed places with a shown one, which can move either end of the shown
  // range.
  RecountShown();
  Repaint();
}

std::string TCvGrid::CellText(int Col, int Row) {
  return IsValidCell(Col, Row) ? cells_->GetCell(Col, Row)->GetAsText() : std::string();
}

void TCvGrid::SetCellTextA(int Col, int Row, const std::string& Cp1251) {
  SetCellText(Col, Row, gx::W(Cp1251));
}

// Passes a key or mouse action to the column's in-place handler. False means it was not passed on:
// no such cell, a column without a handler, or a refusal by OnBeforeEdit. True does not promise
// that the value changed.
bool TCvGrid::PlayCell(int Col, int Row, TPlayAction Action, char16_t Key, int X, int Y) {
  if (!IsValidCell(Col, Row)) return false;
  TGxCustomColumn* c = Columns().Column(Col);
  TColumnPlay* play = PlayOf(c);
  if (!play) return false;
  bool accept = true;
  if (OnBeforeEdit) Guarded("OnBeforeEdit", [&] { OnBeforeEdit(this, Col, Row, accept); });
  if (!accept) return false;
  // The handler object is shared between columns, so place, values and rectangle are loaded anew
  // for each action.
  play->PlayCol = Col;
  play->PlayRow = Row;
  const TCellInfo info = cells_->GetCellInfo(Col, Row);
  play->AsBoolean = info.AsBoolean;
  play->AsInteger = info.AsInteger;
  play->AsFloat = info.AsFloat;
  play->AsString = cells_->GetCell(Col, Row)->GetAsString();
  play->Column = c;
  const TGxRect r = GetCellRect(Col, Row);
  // The same area DrawCell leaves for the content, without the vertical lines, so that mouse
  // positions are judged against what is seen.
  play->CellRect = {r.Left + LineWidths().Left3D, r.Top, r.Right - LineWidths().Vert, r.Bottom};
  play->OnToggle = [this](TColumnPlay& P) { SetRowSelected(P.PlayRow, !IsRowSelected(P.PlayRow)); };
  play->OnChange = [this](TColumnPlay& P) {
    const int col = P.PlayCol, row = P.PlayRow;
    bool ok = true;
    // A refusal here leaves the stored cell untouched, and OnAfterEdit is not raised. Otherwise
    // the value is stored by the column's kind, and the text is read back from the cell so that
    // the handler gets what was really stored.
    if (OnEditAccept) Guarded("OnEditAccept", [&] { OnEditAccept(this, col, row, P.AsString, ok); });
    if (!ok) return;
    TCell* cell = cells_->GetCell(col, row);
    if (Columns().Column(col)->CellKind() == ckInteger)
      cell->SetAsInteger(P.AsInteger);
    else
      cell->SetAsBoolean(P.AsBoolean);
    const WideString text = cell->GetAsString();
    if (OnAfterEdit) Guarded("OnAfterEdit", [&] { OnAfterEdit(this, col, row, text); });
  };
  switch (Action) {
    case paKey: play->KeyPress(Key); break;
    case paMouseDown: play->MouseDown(mbLeft, 0, X, Y); break;
    case paMouseUp: play->MouseUp(mbLeft, 0, X, Y); break;
  }
  // The callbacks hold this grid and were meant for this one action, so they are taken off the
  // handler object again.
  play->OnChange = nullptr;
  play->OnToggle = nullptr;
  return true;
}
