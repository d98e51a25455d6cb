// The grid's input layer: hit regions, presses and releases on cells and headers, double
// clicks, keyboard navigation, the type-ahead row search and the wheel.
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

#include "grid/cvGxNum.h"
#include "grid/qt/cvGxGrid.h"
#include "grid/qt/cvGxPaint.h"

namespace {

// Turns mouse, wheel and key events into selection, in-place editing, sorting, resizing and
// dragging on the grid. A press records where it landed and which drag may follow, moves develop
// that drag or show hover hints, and the release reads the recorded state, resets it and carries
// the action out. One of three line editors at a time serves as editor_, either for a body cell
// (editCol_, editRow_) or for the input row (inputEditCol_); SetupEditor has to come before its
// text and AfterEditorText after it. settingText_ marks text the grid sets itself, which keeps it
// out of OnEdit. Typed characters end in KeyPress, which plays the cell, opens an editor or
// extends the row search.
int ShiftOf(Qt::KeyboardModifiers M) { return static_cast<int>(M); }

// QRect::right() is already the last pixel inside, so the strict comparison drops that pixel too:
// a rectangle at x 0 with width 10 accepts 0 to 8. Rectangles one pixel wide or high accept
// nothing.
bool Holds(const QRect& R, const QPoint& P) {
  // right and bottom edges pulled in by one pixel
  return R.width() > 1 && R.height() > 1 && P.x() >= R.left() && P.x() < R.right() &&
         P.y() >= R.top() && P.y() < R.bottom();
}

}  // namespace

TGxCustomGrid::TGxCustomGrid(QWidget* Parent) : TGxCustomGridControl(Parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  // Single shot, and KeyPress restarts it with each searched character, so the search text
  // survives while keys follow within half a second and is cleared after a longer pause.
  searchTimer_.setSingleShot(true);
  searchTimer_.setInterval(500);
  QObject::connect(&searchTimer_, &QTimer::timeout, this, [this] { searchText_.clear(); });
  dragBox_ = new TColumnDragBox(this);
  arrowUp_ = new TDragArrow(this, 1);
  arrowDown_ = new TDragArrow(this, 2);
  textEd_ = new TGxEdit(viewport());
  spinEd_ = new TGxSpinEdit(viewport());
  comboEd_ = new TGxComboBox(viewport());
  // editor_ points at one of the three editors from here on; SetupEditor swaps it to suit the
  // column being edited.
  editor_ = textEd_;
  for (TGxCustomEdit* e : {static_cast<TGxCustomEdit*>(textEd_),
                           static_cast<TGxCustomEdit*>(spinEd_),
                           static_cast<TGxCustomEdit*>(comboEd_)}) {
    e->setFrame(false);
    e->hide();
    e->installEventFilter(this);
    // Typing reaches OnEdit from here. Text set by the grid is held back by settingText_, and a
    // change in an editor that is not the current one is ignored, because the three editors share
    // this handler.
    QObject::connect(e, &QLineEdit::textChanged, this, [this, e](const QString& T) {
      if (settingText_ || e != editor_ || !Editing() || !OnEdit) return;
      const auto [c, r] = EditCell();
      // c and r are structured bindings, which C++17 lambdas cannot capture by name directly; the
      // init captures copy them.
      Guarded("OnEdit", [&, c = c, r = r] { OnEdit(this, c, r, GxWide(T)); });
    });
  }
  // the list's selection and closing reach the column's events
  auto popupColumn = [this]() -> TGxPopupColumn* {
    // The input row goes first: while it is being edited its column is in inputEditCol_, and
    // otherwise the column comes from the edited cell. With neither, the index is invalid and the
    // handlers do nothing.
    const int c = inputEditCol_ >= 0 ? inputEditCol_ : EditCell().first;
    return Columns().IsValidIndex(c) ? dynamic_cast<TGxPopupColumn*>(Columns().Column(c))
                                     : nullptr;
  };
  comboEd_->OnSelect = [this, popupColumn](QObject*) {
    if (TGxPopupColumn* c = popupColumn(); c && c->OnSelect)
      Guarded("OnSelect", [&] { c->OnSelect(c); });
  };
  comboEd_->OnCloseUp = [this, popupColumn](QObject*) {
    if (TGxPopupColumn* c = popupColumn(); c && c->OnCloseUp)
      Guarded("OnCloseUp", [&] { c->OnCloseUp(c); });
  };
}

// ---- editing ----

void TGxCustomGrid::SetEditorText(const QString& T) {
  // The former flag is put back rather than set to false, so a caller that has already raised
  // settingText_ keeps it raised after this call.
  const bool old = settingText_;
  settingText_ = true;
  editor_->setText(T);
  settingText_ = old;
}

// Chooses the editor for the column and copies the column's settings into it. The editors are
// reused from column to column, so what one column sets stays until another overwrites it. The
// text must be set afterwards, since length limit, items and number range are prepared here.
void TGxCustomGrid::SetupEditor(TGxCustomColumn* Column) {
  switch (Column->GetInplaceEditKind()) {
    case ekSpinEdit: editor_ = spinEd_; break;
    case ekComboBox: editor_ = comboEd_; break;
    default: editor_ = textEd_; break;
  }
  // The previous column may have used another editor; it is hidden so that two editors are not
  // visible together.
  for (TGxCustomEdit* e : {static_cast<TGxCustomEdit*>(textEd_),
                           static_cast<TGxCustomEdit*>(spinEd_),
                           static_cast<TGxCustomEdit*>(comboEd_)})
    if (e != editor_ && e->isVisible()) e->hide();
  const bool old = settingText_;
  // Both flags stay up for the whole setup, because changing a limit or style can alter the text
  // left over from the previous cell, and that must not be reported as an edit.
  settingText_ = true;
  editor_->TextUpdateLock = true;
  editor_->SetAlignment(Column->Alignment());
  editor_->setFrame(false);
  editor_->SetEditMargins(1, editor_->EditMargins().Right);
  if (auto* t = dynamic_cast<TGxTextColumn*>(Column)) {
    editor_->CellStyle = true;
    // 32767 is the default limit of QLineEdit, so a column without a maximum gets back the full
    // length after one that had a shorter limit.
    editor_->setMaxLength(t->MaxLength() > 0 ? t->MaxLength() : 32767);
  }
  if (auto* s = dynamic_cast<TGxStringsColumn*>(Column); s && editor_ == comboEd_) {
    comboEd_->DropDownCount = s->DropDownCount;
    comboEd_->Items = s->Items();
    comboEd_->SetPreviewBorder(false);
    if (auto* cb = dynamic_cast<TGxComboBoxColumn*>(Column)) {
      comboEd_->SetStyle(cb->Style == cbsDropDownList ? dsDropDownList : dsDropDown);
      comboEd_->DisplayMode = cb->DataMode;
    } else {
      comboEd_->DisplayMode = dmDefault;
    }
    // Comes after the combo box branch and has the last word: a list column's value is an item
    // index, so free typing is not offered for it.
    if (dynamic_cast<TGxListColumn*>(Column)) comboEd_->SetStyle(dsDropDownList);
  }
  if (auto* n = dynamic_cast<TGxCustomNumberColumn*>(Column); n && editor_ == spinEd_) {
    spinEd_->Options = n->EditOptions;
    spinEd_->Min = n->Min;
    spinEd_->Max = n->Max;
    if (auto* spin = dynamic_cast<TGxNumberColumn*>(Column)) {
      spinEd_->Increment = spin->Increment;
      spinEd_->SetSpinButtons(spin->SpinButtons);
    }
  }
  editor_->TextUpdateLock = false;
  settingText_ = old;
}

// Finishes what depends on the text already being in the editor: the precision of a number, or the
// item index of a list. Call it after each setText that loads a value, otherwise the list's index
// does not follow the text shown.
void TGxCustomGrid::AfterEditorText(TGxCustomColumn* Column) {
  const bool old = settingText_;
  settingText_ = true;
  if (auto* n = dynamic_cast<TGxNumberColumn*>(Column); n && editor_ == spinEd_) {
    spinEd_->SetPrecision(n->Precision);
  } else if (editor_ == comboEd_) {
    if (dynamic_cast<TGxListColumn*>(Column)) {
      // A list column keeps the item's index as its text. "2" selects item 2, an empty text
      // selects item 0, and a text that is no integer, such as "abc", selects -1. EditorValue
      // writes the index back in the same form.
      int32_t i = 0;
      const std::string t = comboEd_->text().toStdString();
      if (!t.empty() && !gx::TryParseInt(t, i)) i = -1;
      comboEd_->SetItemIndex(i);
    } else if (auto* cb = dynamic_cast<TGxComboBoxColumn*>(Column);
               cb && cb->Style == cbsDropDownList) {
      const WideString t = GxWide(comboEd_->text());
      const auto& items = comboEd_->Items;
      const auto it = std::find(items.begin(), items.end(), t);
      // A text that is not among the items leaves the item index as it was.
      if (it != items.end()) comboEd_->SetItemIndex(static_cast<int>(it - items.begin()));
    }
  }
  settingText_ = old;
}

// Gives the text to store for the column, which is not always the text shown. A list column
// showing its third item returns "2", and a number editor returns its value formatted by FloatText
// unless eoAllowAll is set.
WideString TGxCustomGrid::EditorValue(TGxCustomColumn* Column) {
  const bool old = settingText_;
  settingText_ = true;
  // EditingDone comes before the value is read, so that whatever the editor does to finish its
  // text is included. settingText_ is raised around it to keep such a change out of OnEdit.
  editor_->EditingDone();
  settingText_ = old;
  if (editor_ == comboEd_ && dynamic_cast<TGxListColumn*>(Column))
    return GxWide(QString::number(comboEd_->ItemIndex()));
  // a number editor hands over its value in its own format (raw text with eoAllowAll)
  if (editor_ == spinEd_ && !spinEd_->Has(eoAllowAll))
    return GxWide(QString::fromStdString(gx::FloatText(spinEd_->Value())));
  return GxWide(editor_->text());
}

// Makes the cell the edited one and prepares an empty editor with its font and background. The
// caller checks beforehand that the cell may be edited, and afterwards fills in the text and calls
// PlaceEditor; nothing is shown here.
void TGxCustomGrid::OpenEditor(int Col, int Row) {
  editCol_ = Col;
  editRow_ = Row;
  TGxCustomColumn* c = Columns().Column(Col);
  SetupEditor(c);
  editor_->setFont(GxQFont(c->Font()));
  QPalette pal = editor_->palette();
  pal.setColor(QPalette::Base, GxColor(GetCellColor(Col, Row)));
  editor_->setPalette(pal);
  // Clears what the previous cell left, so that a typed first key starts from an empty text.
  SetEditorText(QString());
}

// Moves the open editor over its cell or input field and shows it. It is called on opening with
// TakeFocus true and from UpdateEditor with false, and it may also hide the editor without ending
// the edit when the cell is out of sight.
void TGxCustomGrid::PlaceEditor(bool TakeFocus) {
  QRect box;
  if (inputEditCol_ >= 0) {
    box = InputCellRect(Columns().Column(inputEditCol_)).adjusted(1, 1, -1, -1);
  } else {
    const auto [col, row] = EditCell();
    const TGxRect r = GetCellRect(col, row);
    const QRect body = BodyRect();
    // The corners of a QRect made from two points are inclusive, hence the 1 taken off Right and
    // Bottom. The vertical line's width comes off as well, and one more pixel when goGrid is off.
    box = QRect(QPoint(r.Left + LineWidths().Left3D, r.Top),
                QPoint(r.Right - LineWidths().Vert - (HasOption(goGrid) ? 0 : 1) - 1, r.Bottom - 1));
    if (!IsRowShown(row) || box.top() < body.top()) {
      // its cell is above the body or hidden: so is the editor, and the grid keeps the focus
      // (hiding would pass it on)
      if (editor_->hasFocus()) {
        // ending_ tells eventFilter that this loss of focus is intended; an edit must not be
        // applied and closed merely because its cell scrolled out of view.
        ending_ = true;
        setFocus(Qt::OtherFocusReason);
        ending_ = false;
      }
      editor_->hide();
      return;
    }
    box.adjust(1, 1, -1, -1);
    // A cell scrolled partly past the left side gets a shorter editor that begins at the body's
    // edge, so the editor does not cover what lies to the left of it.
    box.setLeft(std::max({0, body.left(), box.left()}));
  }
  // When the cell comes back into view the grid still holds the focus it took on hiding, and it is
  // handed back to the editor. If the focus is elsewhere, the editor reappears without taking it.
  const bool wasHidden = !editor_->isVisible();
  editor_->setGeometry(box);
  editor_->show();
  if (TakeFocus || (wasHidden && hasFocus())) editor_->setFocus(Qt::OtherFocusReason);
}

void TGxCustomGrid::UpdateEditor() {
  if (editor_ && Editing()) PlaceEditor(false);
}

// A combo box you can type into, opened on one of its items: typing replaces the item, as
// choosing another from the list does.
bool TGxCustomGrid::PickSelected() const {
  return editor_ == comboEd_ && comboEd_->Style() == dsDropDown && comboEd_->TextIsItem();
}

bool TGxCustomGrid::ListEditor() const {
  return editor_ == comboEd_ && comboEd_->Style() == dsDropDownList;
}

namespace {
// The common gate for opening a cell editor: the grid is writable, the cell exists, the column has
// the eaEdit ability, and PlayOf gives nothing for it. Columns with a play take clicks and keys
// through PlayCell instead.
bool CanEditCell(TGxCustomGrid& G, int Col, int Row) {
  if (G.ReadOnly || !G.IsValidCell(Col, Row)) return false;
  TGxCustomColumn* c = G.Columns().Column(Col);
  return (c->GetEditAbilities() & eaEdit) && !G.PlayOf(c);
}
}  // namespace

// Opens the editor on a cell with Text, or with the cell's own text when Text is empty. A call for
// the cell already being edited does nothing, so that what the user has typed is kept.
void TGxCustomGrid::EditCell(int Col, int Row, const WideString& Text) {
  if (EditCell() == std::make_pair(Col, Row) || !CanEditCell(*this, Col, Row)) return;
  bool accept = true;
  // Asked before the running edit is applied: a refusal leaves the earlier editor open and
  // untouched.
  if (OnBeforeEdit) OnBeforeEdit(this, Col, Row, accept);
  if (!accept) return;
  // The earlier edit has to end before OpenEditor overwrites editCol_ and editRow_, which
  // ApplyEdit needs to know where the value goes. If applying throws, the new editor is not
  // opened.
  ApplyAndEndEdit();
  OpenEditor(Col, Row);
  WideString start = Text;
  if (start.empty()) GetCellText(Col, Row, start);
  if (OnApplyEditText) OnApplyEditText(this, Col, Row, start);
  // Loading the cell's own text is no edit and stays silent. A Text given by the caller counts as
  // one, so the flag is down and the change goes to OnEdit.
  settingText_ = Text.empty();
  editor_->setText(GxQString(start));
  settingText_ = false;
  AfterEditorText(Columns().Column(Col));
  PlaceEditor(true);
  editor_->EditorPrepared();
  if (Columns().Column(Col)->HasOption(coEditorAutoSelect) || PickSelected())
    editor_->selectAll();
  else
    editor_->end(false);
}

// Opens the editor for a key typed on a selected cell. It starts empty and the character replaces
// the old text, except in a list, which starts on the cell's current item.
void TGxCustomGrid::EditCellWithKey(int Col, int Row, char16_t C) {
  if (EditCell() == std::make_pair(Col, Row) || !CanEditCell(*this, Col, Row)) return;
  bool accept = true;
  if (OnBeforeEdit) OnBeforeEdit(this, Col, Row, accept);
  if (!accept) return;
  ApplyAndEndEdit();
  OpenEditor(Col, Row);
  if (ListEditor()) {  // a list starts on the cell's item: a typed text that is no item keeps it
    WideString start;
    GetCellText(Col, Row, start);
    if (OnApplyEditText) OnApplyEditText(this, Col, Row, start);
    SetEditorText(GxQString(start));
    AfterEditorText(Columns().Column(Col));
  }
  PlaceEditor(true);
  // The event has key code 0 and carries just the text, so eventFilter's switch matches none of
  // its special keys and the editor handles the character as ordinary typing.
  QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(C)));
  QApplication::sendEvent(editor_, &typed);  // through the editor's filter
  editor_->end(false);
}

// Stores the editor's value and leaves the editor open; closing is up to EndEdit. It returns true
// when a value was stored, and false when nothing is being edited, the text is unchanged, or the
// edit was refused.
bool TGxCustomGrid::ApplyEdit() {
  // A value of the input row goes to its column without the accept and edit events, since there is
  // no row for it yet; AddInputRow writes it into a cell later.
  if (inputEditCol_ >= 0) {
    TGxCustomColumn* c = Columns().Column(inputEditCol_);
    c->SetInputValue(EditorValue(c));
    return true;
  }
  if (!Editing()) return false;
  const auto [col, row] = EditCell();
  WideString value = EditorValue(Columns().Column(col));
  WideString old;
  GetCellText(col, row, old);
  // An unchanged text ends here, so opening and leaving an editor fires none of the edit events.
  if (value == old) return false;
  bool accept = true;
  if (OnEditAccept) OnEditAccept(this, col, row, value, accept);
  // OnEditAccept may have deleted rows or columns, so the cell is checked again before anything is
  // written to it.
  if (RowCount() == 0 || !IsValidCell(col, row)) return false;
  if (!accept) return false;
  if (OnEditText) OnEditText(this, col, row, value);
  SetCellText(col, row, value);  // a conversion error goes to whatever ended the edit
  if (OnAfterEdit) OnAfterEdit(this, col, row, value);
  return true;
}

// Closes the editor without calling ApplyEdit. Callers that want to keep the typed text apply it
// first, as ApplyAndEndEdit and ApplyThenEndEdit do.
void TGxCustomGrid::EndEdit() {
  // the grid takes the focus back before the editor hides (hiding would pass it on)
  if (editor_ && editor_->hasFocus()) {
    // The editor loses the focus here on purpose; without the flag, eventFilter could take it for
    // the user leaving and apply the edit that is being closed.
    ending_ = true;
    setFocus(Qt::OtherFocusReason);
    ending_ = false;
  }
  if (editor_) editor_->hide();
  // Repaints while editCol_, editRow_ and inputEditCol_ still tell where the editor was, so it has
  // to come before the reset and the inherited EndEdit.
  if (EditCell().first >= 0) RefreshCell(editCol_, editRow_);
  if (inputEditCol_ >= 0) viewport()->update(InputRect());
  inputEditCol_ = -1;
  TGxCustomGridControl::EndEdit();
}

void TGxCustomGrid::CloseEditor() {
  if (Editing()) EndEdit();
}

// The local object's destructor closes the editor on every way out, even when ApplyEdit throws on
// a conversion error; the exception then travels on to the caller with the editor already closed.
void TGxCustomGrid::ApplyAndEndEdit() {
  struct TEnd {
    TGxCustomGrid* G;
    ~TEnd() { if (G->Editing()) G->EndEdit(); }
  } end{this};
  ApplyEdit();
}

// Differs from ApplyAndEndEdit in that EndEdit runs even with no editor open. A press on a cell,
// on the indicator or outside the regions comes through here.
void TGxCustomGrid::ApplyThenEndEdit() {
  struct TEnd {
    TGxCustomGrid* G;
    ~TEnd() { G->EndEdit(); }
  } end{this};
  ApplyEdit();
}

// Selects a column of the input row and, if it can be edited, opens the editor there. Text given
// means open with that text, or with the stored input value when it is empty; a null Text means
// the editor was called by typing C.
void TGxCustomGrid::OpenInput(int Col, const WideString* Text, char16_t C) {
  if (!HasOption(goInput) || !Columns().IsValidIndex(Col)) return;
  ApplyAndEndEdit();
  if (!inputSelected_) {
    // The selection moves from the body to the input row, so the body's selected cell is repainted
    // in its new state.
    inputSelected_ = true;
    if (IsValidRow(selectedRow_)) RefreshCell(selectedColumn_, selectedRow_);
  }
  const int old = inputColumn_;
  inputColumn_ = Col;
  TGxCustomColumn* c = Columns().Column(Col);
  if ((c->GetEditAbilities() & eaInput) && !ReadOnly && !PlayOf(c)) {
    inputEditCol_ = Col;
    SetupEditor(c);
    editor_->setFont(GxQFont(c->Font()));
    QPalette pal = editor_->palette();
    pal.setColor(QPalette::Base, GxColor(c->Color()));
    pal.setColor(QPalette::Text, GxColor(c->Font().Color));
    editor_->setPalette(pal);
    settingText_ = true;
    // A list always starts on a text, the stored input value if none is given, because a typed
    // character can only choose among items. Other editors opened by a key start empty.
    editor_->setText(Text || ListEditor()
                         ? GxQString(!Text || Text->empty() ? c->InputValue() : *Text)
                         : QString());
    settingText_ = false;
    if (Text || ListEditor()) AfterEditorText(c);
    if (!Text) {
      QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(C)));
      QApplication::sendEvent(editor_, &typed);
    }
    PlaceEditor(true);
    if (Text && (c->HasOption(coEditorAutoSelect) || PickSelected()))
      editor_->selectAll();
    else
      editor_->end(false);
  }
  viewport()->update(InputRect());
  // Fires when the input column really changed; opening the same column again does not repeat it.
  if (old != Col && OnInputSelectCell) OnInputSelectCell(this, Col);
}

void TGxCustomGrid::EditInputCell(int Col, const WideString& Text) { OpenInput(Col, &Text, 0); }

void TGxCustomGrid::EditInputCellWithKey(int Col, char16_t C) { OpenInput(Col, nullptr, C); }

// Turns the values of the input row into a new last row. It returns false, with the input values
// untouched, if OnInputAccept refuses.
bool TGxCustomGrid::AddInputRow() {
  bool accept = true;
  if (OnInputAccept) OnInputAccept(this, accept);
  if (!accept) return false;
  AddRows(1);
  const int row = RowCount() - 1;
  TGxColumns& cols = Columns();
  for (int i = 0; i < cols.ColumnCount(); ++i) {
    TGxCustomColumn* c = cols.Column(i);
    // An empty input falls back to the column's default. With that empty too, the new cell is not
    // written at all.
    const WideString& v = c->InputValue().empty() ? c->DefaultValue : c->InputValue();
    if (!v.empty()) SetCellText(i, row, v);
  }
  // Cleared in a second pass, after the whole row has been written, so that a failure while
  // writing a cell leaves the typed input in the columns.
  for (int i = 0; i < cols.ColumnCount(); ++i) cols.Column(i)->SetInputValue({});
  if (OnInputAdded) OnInputAdded(this);
  return true;
}

// Sees the current editor's keys and focus changes before the editor does. Returning true keeps a
// key from the editor; an event from either of the other two editors goes straight to the
// inherited filter.
bool TGxCustomGrid::eventFilter(QObject* Watched, QEvent* E) {
  if (Watched != editor_) return TGxCustomGridControl::eventFilter(Watched, E);
  if (E->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(E);
    bool handled = false;
    Guarded("EditorKeyDown", [&] {
      switch (k->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
          ApplyAndEndEdit();
          handled = true;
          break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          if (inputEditCol_ >= 0) {
            // The column is remembered because the events fired by AddInputRow can change
            // inputEditCol_.
            const int col = inputEditCol_;
            ApplyEdit();
            settingText_ = true;
            editor_->clear();
            settingText_ = false;
            AddInputRow();
            settingText_ = true;
            // Shows what the column holds now: empty after a row was added, or the typed value
            // again when OnInputAccept refused. The editor stays open for the next entry either
            // way.
            editor_->setText(GxQString(Columns().Column(col)->InputValue()));
            settingText_ = false;
            editor_->selectAll();
            handled = true;
            break;
          }
          // Such a column's editor needs Enter for itself, so the key is left unhandled and passes
          // on to the editor.
          if (EditCell().first >= 0 && (Columns().Column(editCol_)->GetBehaviour() & cbEditorKeepsEnter))
            break;
          ApplyAndEndEdit();
          setFocus(Qt::OtherFocusReason);
          handled = true;
          break;
        case Qt::Key_Escape:
          if (HasOption(goEscClearEdit)) {
            // The edit stays open with an empty text. settingText_ is not raised, so the clearing
            // is reported to OnEdit like a deletion by the user.
            editor_->clear();
          } else {
            EndEdit();
            setFocus(Qt::OtherFocusReason);
          }
          handled = true;
          break;
        default: break;
      }
    });
    return handled;
  }
  if (E->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(E)->reason() != Qt::PopupFocusReason) {  // not the list opening
    QWidget* f = QApplication::focusWidget();
    // Focus going to the grid itself or to a widget inside it is not leaving. Elsewhere, including
    // to no widget at all, the edit is applied and closed and OnExit fires, because the grid gets
    // no focusOutEvent of its own while its editor holds the focus.
    if (Editing() && !ending_ && f != this && !(f && isAncestorOf(f))) {
      Guarded("EditorExit", [&] { ApplyAndEndEdit(); });
      if (OnExit) Guarded("OnExit", [&] { OnExit(this); });
      viewport()->update();
    }
  }
  return TGxCustomGridControl::eventFilter(Watched, E);
}

// The regions are tested in order and the first hit wins. In the slides style there is just the
// header and everything else counts as cells; the indicator comes late because it is tested by x
// alone.
TGxCustomGrid::THitRegion TGxCustomGrid::GetHitRegion(const QPoint& P) {
  if (GridStyle() == gsSlides)
    return HasOption(goHeader) && Holds(HeaderRect(), P) ? hrHeader : hrCells;
  if (HasOption(goHeader) && Holds(HeaderRect(), P)) return hrHeader;
  if (HasOption(goInput) && Holds(InputRect(), P)) return hrInput;
  if (Holds(BodyRect(), P)) return hrCells;
  if (HasOption(goFooter) && Holds(FooterRect(), P)) return hrFooter;
  if (HasOption(goIndicator) && P.x() >= 0 && P.x() < IndicatorWidth()) return hrIndicator;
  return hrNone;
}

// Searches in display order with both edges included, so a shared edge belongs to the column on
// the left: with columns at 0 to 100 and 100 to 200, x 100 gives the first. Where a scrolled
// column lies under a fixed one, the fixed one is found, as it comes earlier. Null if no visible
// column is hit.
TGxCustomColumn* TGxCustomGrid::ColumnAtX(int X) {
  TGxColumns& cols = Columns();
  for (int i = 0; i < cols.ColumnCount(); ++i) {
    TGxCustomColumn* c = cols.ColumnAtPosition(i);
    if (!c->Visible()) continue;
    const int l = ColumnScreenLeft(c);
    if (X >= l && X <= l + c->Width()) return c;
  }
  return nullptr;
}

// Finds the column whose right edge is near enough to drag: for an edge at 100, x from 97 to 102.
// Columns with coFixedSize have no grip.
TGxCustomColumn* TGxCustomGrid::GripColumnAtX(int X) {
  TGxColumns& cols = Columns();
  const int fixedRight = IndicatorWidth() + cols.FixedWidth();
  for (int i = 0; i < cols.ColumnCount(); ++i) {
    TGxCustomColumn* c = cols.ColumnAtPosition(i);
    if (!c->Visible() || c->HasOption(coFixedSize)) continue;
    const bool fixed = c->VisibleIndex() < cols.FixedCols();
    // A scrolled column's edge can lie beneath the fixed columns, where it is not visible and must
    // not be caught.
    if (!fixed && X < fixedRight) continue;
    const int r = ColumnScreenLeft(c) + c->Width();
    if (X >= r - 3 && X <= r + 2) return c;
  }
  return nullptr;
}

// The column is -1 beside the columns. A point above the body is given the top row, so callers
// that need a real body cell check the region as well.
std::pair<int, int> TGxCustomGrid::CellAtPoint(const QPoint& P) {
  TGxCustomColumn* c = ColumnAtX(P.x());
  const int col = c ? c->Index() : -1;
  if (P.y() < BodyRect().top()) return {col, TopRow()};
  return {col, RowAtY(P.y())};
}

// Measures the drawn text of each shown row, so the time grows with the number of rows. The width
// is the widest text plus 5 pixels, and at least 13; the text-fit hint in mouseMoveEvent uses the
// same 5.
void TGxCustomGrid::BestFitColumn(TGxCustomColumn* Column) {
  const int col = Column->Index();
  int widest = 0;
  for (int r = 0; r < RowCount(); ++r) {
    if (!IsRowShown(r)) continue;
    WideString t;
    GetDrawText(col, r, t);
    widest = std::max(widest, TextWidth(Column->Font(), t));
  }
  Column->SetWidth(5 + std::max(8, widest));
}

// Takes the tallest text among the visible columns, plus 2 pixels, but not less than RowSize().
// Multi-line columns are wrapped at their width less 4 pixels, so a narrower column makes a taller
// row.
void TGxCustomGrid::BestFitRow(int Row) {
  if (!IsValidRow(Row)) return;
  int h = RowSize();
  TGxColumns& cols = Columns();
  for (int i = 0; i < cols.ColumnCount(); ++i) {
    TGxCustomColumn* c = cols.Column(i);
    if (!c->Visible()) continue;
    WideString t;
    GetDrawText(i, Row, t);
    const QFontMetrics fm(GxQFont(c->Font()));
    const int flags = c->IsMultiLine() ? Qt::TextWordWrap : Qt::TextSingleLine;
    const int th = fm.boundingRect(QRect(0, 0, std::max(1, c->Width() - 4), 100000), flags,
                                   GxQString(t)).height() + 2;
    h = std::max(h, th);
  }
  RowHeightChanged(Row, h);
}

// Selects the next shown row whose text in Col begins with Text, ignoring case. Both sides are
// converted to the same lower-case code page before comparing. It returns false and leaves the
// selection alone when nothing matches.
bool TGxCustomGrid::SearchRow(int Col, const WideString& Text, bool FromStart) {
  const int n = RowCount();
  if (n == 0 || !Columns().IsValidIndex(Col)) return false;
  const std::string want = gx::LowerCp1251(gx::A(Text));
  auto matches = [&](int r) {
    if (!IsRowShown(r)) return false;
    WideString t;
    GetCellText(Col, r, t);
    return gx::LowerCp1251(gx::A(t.substr(0, Text.size()))) == want;
  };
  auto found = [&](int r) {
    // The search column serves for matching alone; the selection keeps its own column and moves to
    // the found row.
    SelectCell(SelectedColumn(), r, 0);
    if (UpdateCount() == 0) ScrollRowIntoView(r);
    return true;
  };
  if (FromStart) {
    for (int r = 0; r < n; ++r)
      if (matches(r)) return found(r);
    return false;
  }
  // Starts below the selected row and wraps round, coming to the selected row last: with 5 rows
  // and row 2 selected the order is 3, 4, 0, 1, 2. With no selection (-1) the first loop covers
  // every row and the second does nothing.
  const int sel = SelectedRow();
  for (int r = std::max(0, sel + 1); r < n; ++r)
    if (matches(r)) return found(r);
  for (int r = 0; r <= std::min(sel, n - 1); ++r)
    if (matches(r)) return found(r);
  return false;
}

// Gives the position the dragged column would have after the drop, counted with the column already
// taken out of its old place. The nearer half of the column under the pointer decides the side.
// Beside the columns, or over the dragged one, its own position comes back, which means no move.
int TGxCustomGrid::DropPosition(TGxCustomColumn* Dragged, const QPoint& P) {
  TGxColumns& cols = Columns();
  TGxCustomColumn* prev = nullptr;
  for (int i = 0; i < cols.ColumnCount(); ++i) {
    TGxCustomColumn* c = cols.ColumnAtPosition(i);
    if (!c->Visible() && c != Dragged) continue;
    const int l = ColumnScreenLeft(c), r = l + c->Width();
    if (P.x() >= l && P.x() <= r && c->Visible()) {
      if (c == Dragged) return Dragged->Position();
      const int mid = r - c->Width() / 2;
      // Right half, so it lands after c. With A B C D, dragging D (3) over the right half of B (1)
      // gives 2: A B D C. Dragging A (0) over the right half of C (2) gives 2 as well: B C A D, as
      // C moves down one when A leaves.
      if (P.x() > mid) return c->Position() + (Dragged->Position() >= c->Position() ? 1 : 0);
      // Left half of a column further right, so it lands before c, in the place of the column
      // preceding it: dragging A (0) over the left half of C (2) gives 1, which makes B A C D. If
      // the preceding column is the dragged one, the result is its own position and nothing moves.
      if (c->Position() >= Dragged->Position()) return prev ? prev->Position() : c->Position();
      return c->Position();
    }
    prev = c;
  }
  return Dragged->Position();
}

// ---- row moves ----

int TGxCustomGrid::VisibleRowStep(int From, int Steps) {
  const int n = RowCount();
  int r = From;
  const int dir = Steps < 0 ? -1 : 1;
  for (int k = 0; k < std::abs(Steps); ++k) {
    int next = r + dir;
    while (next >= 0 && next < n && !IsRowShown(next)) next += dir;
    if (next < 0 || next >= n) break;
    r = next;
  }
  return r;
}

void TGxCustomGrid::SelectNextRow(int Shift) {
  if (RowCount() == 0) return;
  const int from = IsValidRow(SelectedRow()) ? SelectedRow() : -1;
  // Without a valid selection the first shown row is taken instead of a step.
  const int r = from < 0 ? FirstShownRow() : VisibleRowStep(from, 1);
  if (r == from) return;
  SelectCell(SelectedColumn(), r, Shift);
  // past the bottom: one line down through the bar (OnVerticalScroll fires)
  const QRect body = BodyRect();
  if (RowTop(r) + GetRowHeight(r) > body.top() + body.height()) ScrollCommand(1, scLineDown, 0);
}

void TGxCustomGrid::SelectPriorRow(int Shift) {
  if (RowCount() == 0 || !IsValidRow(SelectedRow())) return;
  const int r = VisibleRowStep(SelectedRow(), -1);
  if (r == SelectedRow()) return;
  SelectCell(SelectedColumn(), r, Shift);
  // The new row has gone above the top, and one line up through the scroll bar brings the view
  // after it.
  if (r < TopRow()) ScrollCommand(1, scLineUp, 0);
}

void TGxCustomGrid::SelectFirstRow() {
  if (RowCount() == 0) return;
  SelectCell(SelectedColumn(), FirstShownRow(), 0);
  ScrollCommand(1, scTop, 0);
}

void TGxCustomGrid::SelectLastRow() {
  if (RowCount() == 0) return;
  SelectCell(SelectedColumn(), LastShownRow(), 0);
  ScrollCommand(1, scBottom, 0);
}

// Moves by N shown rows, up when negative, and stops at the ends. With no row selected the count
// begins at the first shown row, so N = 1 selects the second.
void TGxCustomGrid::MoveSelection(int N) {
  if (RowCount() == 0 || N == 0) return;
  int from = IsValidRow(SelectedRow()) ? SelectedRow() : FirstShownRow();
  int r = VisibleRowStep(from, N);
  r = std::clamp(r, FirstShownRow(), LastShownRow());
  SelectRow(r);
}

// Goes to the next editable column. After the last one a body selection goes on to the first
// visible column of the next row, while the input row keeps its column, since there is no row
// after it.
void TGxCustomGrid::SelectNextColumn() {
  TGxColumns& cols = Columns();
  const int at = InputSelected() ? InputColumn() : SelectedColumn();
  TGxCustomColumn* cur = cols.IsValidIndex(at) ? cols.Column(at) : nullptr;
  TGxCustomColumn* next = cur ? cols.NextEditable(cur) : nullptr;
  if (next && next != cur) {
    SelectCell(next->Index(), SelectedRow(), 0);
  } else if (!InputSelected()) {
    SelectNextRow();
    if (TGxCustomColumn* first = cols.FirstVisible()) SelectCell(first->Index(), SelectedRow(), 0);
  }
  ScrollColumnIntoView(InputSelected() ? InputColumn() : SelectedColumn());
}

void TGxCustomGrid::SelectPriorColumn() {
  TGxColumns& cols = Columns();
  const int at = InputSelected() ? InputColumn() : SelectedColumn();
  TGxCustomColumn* cur = cols.IsValidIndex(at) ? cols.Column(at) : nullptr;
  TGxCustomColumn* prior = cur ? cols.PriorEditable(cur) : nullptr;
  if (prior && prior != cur) {
    // While the input row is selected, the row passed here is still the body's selected row; it
    // serves to fill the argument.
    SelectCell(prior->Index(), SelectedRow(), 0);
  } else if (!InputSelected()) {
    SelectPriorRow();
    if (TGxCustomColumn* last = cols.LastVisible()) SelectCell(last->Index(), SelectedRow(), 0);
  }
  ScrollColumnIntoView(InputSelected() ? InputColumn() : SelectedColumn());
}

// ---- scrolling and column changes under an open editor ----

void TGxCustomGrid::ScrollCommand(int Kind, TGxScrollCommand C, int TrackPos) {
  // Scrolling vertically moves the cells from under a cell editor but leaves the input row where
  // it is, so its editor may stay open. Scrolling horizontally moves both, so either editor is
  // closed. ApplyEdit is not called here.
  if (Kind == 1 ? CellEditorOpen() : Editing()) EndEdit();
  TGxCustomGridControl::ScrollCommand(Kind, C, TrackPos);
}

void TGxCustomGrid::ColumnChange(TGxCustomColumn* Column, TGxColumnChange Kind, int Param) {
  // These changes can move, resize or hide the column under the editor, so it is closed before
  // they take effect. While the grid is being destroyed the editor is left alone.
  if (!destroying_ && Editing() &&
      (Kind == chPosition || Kind == chSort || Kind == chVisibility || Kind == chWidth))
    EndEdit();
  TGxCustomGridControl::ColumnChange(Column, Kind, Param);
}

void TGxCustomGrid::SetHotHeader(int Col) {
  if (Col == hotHeader_) return;
  hotHeader_ = Col;
  // The column is recorded in any case, but the header is repainted just for styles that draw a
  // hot column.
  if (CurrentStyleDisplay().GetStyleFlags() & sfHotTrack) viewport()->update(HeaderRect());
}

// ---- hints ----

void TGxCustomGrid::ShowHintAt(int X, int Y, const WideString& Text) {
  if (!ParentFormActive(this)) return;
  const QPoint g = viewport()->mapToGlobal(QPoint(X, Y));
  ActivateHintWide(this, QRect(g, QSize(viewport()->width(), 20)), GxQString(Text));
}

void TGxCustomGrid::HideHint() {
  // Returns early when no hint is recorded, as this is called on nearly every mouse move and on
  // leaving the grid.
  if (hintColumn_ < 0 && hintCell_.first < 0) return;
  hintColumn_ = -1;
  hintCell_ = {-1, -1};
  ReleaseHintWindow();
}

// Finds the row whose lower edge can be dragged from the indicator, or -1. A row with its top at
// 40, height 20 and a line of 1 has its edge at 61 and is caught from y 59 to 61. Rows below the
// body are not looked at.
int TGxCustomGrid::RowEdgeAt(const QPoint& P) {
  if (!HasOption(goRowResizing) || P.x() > kGxIndicatorWidth) return -1;
  const QRect body = BodyRect();
  for (int r = TopRow(); r < RowCount(); ++r) {
    if (!IsRowShown(r)) continue;
    const int top = RowTop(r);
    if (top > body.bottom()) break;
    const int bottom = top + GetRowHeight(r) + LineWidths().Horz;
    if (P.y() > bottom - 3 && P.y() < bottom + 1) return r;
  }
  return -1;
}

// ---- mouse ----

void TGxCustomGrid::mousePressEvent(QMouseEvent* E) {
  const QPoint p = E->position().toPoint();
  const int shift = ShiftOf(E->modifiers());
  if (E->button() == Qt::MiddleButton) {
    TGxCustomGridControl::mousePressEvent(E);
    return;
  }
  Guarded("MouseDown", [&] {
    if (OnMouseDown) OnMouseDown(this, E->button(), shift, p.x(), p.y());
    pressPoint_ = p;
    // Recorded for every press, because CellPress compares it with the selection and the release
    // opens an editor only over the same cell.
    pressCell_ = CellAtPoint(p);
    leftPressed_ = E->button() == Qt::LeftButton;
    if (!hasFocus() && isVisible()) setFocus(Qt::MouseFocusReason);
    if (Columns().ColumnCount() == 0) return;
    const THitRegion region = GetHitRegion(p);
    if (leftPressed_ && region == hrHeader) {
      // The grip is tested before the header itself, and the early return leaves pressedHeader_
      // unset, so that dragging an edge is not taken for a click or a column drag.
      if (TGxCustomColumn* g = GripColumnAtX(p.x())) {
        resizing_ = g;
        resizeDelta_ = 0;
        viewport()->update();
        return;
      }
    }
    switch (region) {
      case hrCells: CellPress(pressCell_.first, pressCell_.second, shift); break;
      case hrHeader:
        if (leftPressed_) {
          TGxCustomColumn* c = ColumnAtX(p.x());
          pressedHeader_ = c && c->HasOption(coCanClick) ? c->Index() : -1;
          if (pressedHeader_ >= 0) viewport()->update(HeaderRect());
        }
        break;
      case hrIndicator:
        // On a row's edge the press begins a resize and the row is not selected; elsewhere the
        // indicator selects the row like a cell does.
        if (const int r = RowEdgeAt(p); r >= 0 && leftPressed_) {
          resizingRow_ = r;
          resizeLineY_ = p.y();
          viewport()->update();
          break;
        }
        CellPress(pressCell_.first, pressCell_.second, shift);
        break;
      case hrNone: ApplyThenEndEdit(); break;
      default: break;
    }
  });
}

// Applies and closes any open editor, leaves the input row and selects the cell. The pressed row
// becomes rowSource_, from which mouseMoveEvent can start a row move.
void TGxCustomGrid::CellPress(int Col, int Row, int Shift) {
  secondClick_ = false;
  ApplyThenEndEdit();
  if (GridStyle() == gsReport && inputSelected_) {  // the input row is left
    inputSelected_ = false;
    viewport()->update(InputRect());
  }
  // Must be read before SelectCell below, which would make the pressed cell the selected one and
  // every click a second click. mouseReleaseEvent uses it for goSecondClickEdit.
  secondClick_ = pressCell_.first == SelectedColumn() && pressCell_.second == SelectedRow();
  if (!IsValidRow(Row)) return;
  rowSource_ = Row;
  // A press beside the columns or on the indicator still selects the row and keeps the selected
  // column.
  if (!Columns().IsValidIndex(Col)) Col = SelectedColumn();
  // a row cut off at the bottom comes into view
  const QRect body = BodyRect();
  if (RowTop(Row) + GetRowHeight(Row) > body.top() + body.height()) ScrollRowIntoView(Row);
  SelectCell(Col, Row, Shift);
}

// The running drag is looked for first, in the order column resize, row resize, row move, column
// drag; each returns, so cursor and hint handling below is for hovering alone.
void TGxCustomGrid::mouseMoveEvent(QMouseEvent* E) {
  const QPoint p = E->position().toPoint();
  Guarded("MouseMove", [&] {
    if (OnMouseMove) OnMouseMove(this, 0, ShiftOf(E->modifiers()), p.x(), p.y());
    if (resizing_) {
      const int right = ColumnScreenLeft(resizing_) + resizing_->Width();
      // The column keeps its width during the drag and paintEvent draws the future edge from this
      // delta. The lower bound leaves 8 pixels: a column 50 wide cannot go below -42.
      resizeDelta_ = std::max(p.x() - right, 8 - resizing_->Width());
      viewport()->update();
      return;
    }
    if (resizingRow_ >= 0) {
      resizeLineY_ = std::max(p.y(), RowTop(resizingRow_) + 8);
      viewport()->update();
      return;
    }
    if (rowSource_ >= 0 && (E->buttons() & Qt::LeftButton) && HasOption(goRowMoving)) {
      // A few pixels of trembling in a click must not start a row move, so the pointer has to be
      // more than 5 away from the press, both axes added together.
      if (!movingRows_ && (p - pressPoint_).manhattanLength() > 5) movingRows_ = true;
      if (movingRows_) {
        const int r = RowAtY(p.y());
        // Beyond the rows the nearest end is taken: the top row above the body and the last shown
        // row below it.
        dropRow_ = r >= 0 ? r : (p.y() < BodyRect().top() ? TopRow() : LastShownRow());
        viewport()->update();
        return;
      }
    }
    // The box appears once, when the pointer has gone more than 3 pixels either way from the
    // press; draggingColumn_ then keeps this block from running again.
    if (pressedHeader_ >= 0 && (E->buttons() & Qt::LeftButton) && !draggingColumn_ &&
        !HasOption(goDisableColumnMoving) &&
        !Columns().Column(pressedHeader_)->HasOption(coDisableMoving) &&
        (std::abs(p.x() - pressPoint_.x()) > 3 || std::abs(p.y() - pressPoint_.y()) > 3)) {
      draggingColumn_ = true;
      TGxCustomColumn* c = Columns().Column(pressedHeader_);
      dragBox_->setFont(GxQFont(Font()));
      dragBox_->Caption = GxQString(c->Header().Caption());
      dragBox_->setGeometry(QRect(viewport()->mapToGlobal(QPoint(ColumnScreenLeft(c), 0)),
                                  QSize(c->Width(), HeaderSize())));
      dragBox_->show();
    }
    if (draggingColumn_) {
      DragMove(viewport()->mapToGlobal(p));
      return;
    }
    const THitRegion region = GetHitRegion(p);
    SetHotHeader(region == hrHeader && ColumnAtX(p.x()) ? ColumnAtX(p.x())->Index() : -1);
    if (region == hrHeader) {
      setCursor(GripColumnAtX(p.x()) ? Qt::SplitHCursor : Qt::ArrowCursor);
      // the header's hint under its left edge
      TGxCustomColumn* c = ColumnAtX(p.x());
      if (c && !c->Header().Hint.empty()) {
        // The hint is already up while the pointer stays on the same header, and showing it again
        // on each move is avoided.
        if (hintColumn_ != c->Index()) {
          hintCell_ = {-1, -1};
          hintColumn_ = c->Index();
          ShowHintAt(ColumnScreenLeft(c), HeaderSize() + 2, c->Header().Hint);
        }
      } else {
        HideHint();
      }
      return;
    }
    if (region == hrIndicator) {
      if (RowEdgeAt(p) >= 0) setCursor(Qt::SplitVCursor); else unsetCursor();
      HideHint();
      return;
    }
    unsetCursor();
    if (region != hrCells) {
      HideHint();
      return;
    }
    const std::pair<int, int> cell = CellAtPoint(p);
    if (!IsValidCell(cell.first, cell.second) || cell == EditCell()) {
      HideHint();
      return;
    }
    if (cell == hintCell_) return;
    HideHint();
    TGxCustomColumn* c = Columns().Column(cell.first);
    WideString text, hint;
    GetCellText(cell.first, cell.second, text);
    const TGxRect r = GetCellRect(cell.first, cell.second);
    // The column is too narrow for its text, with the same 5 pixels of padding that BestFitColumn
    // adds. This hint takes precedence over the cell's own from GetCellHint.
    if (c->HasOption(coShowTextFitHint) && c->Width() < TextWidth(c->Font(), text) + 5) {
      hintCell_ = cell;
      ShowHintAt(r.Left, r.Top, text);  // the whole text over the cell
      return;
    }
    GetCellHint(cell.first, cell.second, hint);
    if (!hint.empty()) {
      hintCell_ = cell;
      ShowHintAt(r.Right, r.Top - 20, hint);
    }
  });
  TGxCustomGridControl::mouseMoveEvent(E);
}

void TGxCustomGrid::mouseReleaseEvent(QMouseEvent* E) {
  const QPoint p = E->position().toPoint();
  if (E->button() == Qt::MiddleButton) {
    TGxCustomGridControl::mouseReleaseEvent(E);
    return;
  }
  // The press, header and move state is copied to locals and reset before any event handler runs.
  // A handler that throws or opens a dialog then finds no drag left half done.
  const int header = pressedHeader_;
  pressedHeader_ = -1;
  if (header >= 0) viewport()->update(HeaderRect());  // no longer drawn pressed
  const QPoint press = pressPoint_;
  const std::pair<int, int> pressCell = pressCell_;
  pressPoint_ = {-1, -1};
  const bool wasLeft = leftPressed_;
  leftPressed_ = false;
  const int source = rowSource_, drop = dropRow_;
  const bool moving = movingRows_;
  rowSource_ = dropRow_ = -1;
  movingRows_ = false;
  const bool dragged = draggingColumn_;
  draggingColumn_ = false;
  if (dragged) HideDragVisuals();
  Guarded("MouseUp", [&] {
    if (dragged && header >= 0) {
      TGxCustomColumn* c = Columns().Column(header);
      const QRect strip(0, 0, std::min(ColumnScreenLeft(Columns().LastVisible()) +
                                           Columns().LastVisible()->Width(),
                                       ClientWidth()),
                        BodyRect().top());
      // Dropping inside the header strip, up to the right edge of the last visible column, moves
      // the column. Dropping it anywhere else hides it if goCanHideColumn is set.
      if (strip.contains(p)) {
        const int to = DropPosition(c, p);
        const int fixed = Columns().FixedCols();
        // With two fixed columns locked, the columns at positions 0 and 1 cannot be moved, and no
        // column can be dropped on those positions. DragMove shows the forbidden cursor by the
        // same test.
        const bool locked = HasOption(goLockFixedCols) && (c->Position() < fixed || to < fixed);
        if (to != c->Position() && !locked) Columns().Move(c->Position(), to);
      } else if (HasOption(goCanHideColumn)) {
        c->SetVisible(false);
      }
      viewport()->update();
      return;
    }
    if (moving && source >= 0 && drop >= 0) {
      // The drop line lies above row drop, and taking the source out shifts the rows after it up
      // by one. Source 2 and drop 5 give 4, source 5 and drop 2 give 2; source 2 and drop 3 give
      // 2, which is no move.
      const int target = drop > source ? drop - 1 : drop;
      bool accept = true;
      if (OnRowMove) OnRowMove(this, source, target, accept);
      if (accept && target != source) {
        if (auto* g = dynamic_cast<TCvGrid*>(this)) g->MoveRow(source, target);
        if (OnAfterRowMove) OnAfterRowMove(this, source, target);
        SelectRow(target);
      }
      return;
    }
    if (resizingRow_ >= 0) {
      const int row = resizingRow_;
      resizingRow_ = -1;
      // The new height is the distance from the row's top to the line, at least 8. The row is
      // checked again because the handlers may have removed it during the drag.
      if (IsValidRow(row)) RowHeightChanged(row, std::max(8, resizeLineY_ - RowTop(row)));
      viewport()->update();
      return;
    }
    if (wasLeft && E->button() == Qt::LeftButton && OnClick && rect().contains(p)) OnClick(this);
    if (resizing_) {
      TGxCustomColumn* c = resizing_;
      // Cleared before SetWidth and OnColumnResize, so that a repaint or handler coming from them
      // no longer sees a resize in progress.
      resizing_ = nullptr;
      c->SetWidth(std::max(8, c->Width() + resizeDelta_));
      viewport()->update();
      if (OnColumnResize) OnColumnResize(this, c->Index());
      return;
    }
    if (header >= 0) {
      if (OnHeaderClick) OnHeaderClick(this, header);
      viewport()->update(HeaderRect());
    }
    if (E->button() != Qt::LeftButton) {
      EndEdit();
      return;
    }
    switch (GetHitRegion(p)) {
      case hrHeader: {
        TGxCustomColumn* c = ColumnAtX(p.x());
        // The press and the release must be on the same header. The first click sorts by the
        // column, and later clicks switch between ascending and descending.
        if (header >= 0 && c && c->Index() == header && c->HasOption(coCanSort)) {
          if (c->Sorted())
            c->SetSortKind(c->SortKind() == skAscending ? skDescending : skAscending);
          else
            c->SetSorted(true);
        }
        break;
      }
      case hrFooter:
        if (OnFooterClick) {
          const TGxCustomColumn* c = ColumnAtX(p.x());
          OnFooterClick(this, c ? c->Index() : -1);
        }
        break;
      case hrInput:
        if (TGxCustomColumn* c = ColumnAtX(p.x())) EditInputCell(c->Index());
        break;
      case hrCells: {
        const std::pair<int, int> cell = CellAtPoint(p);
        // The release after a double click comes with press.x() at -1, set by
        // mouseDoubleClickEvent, and so does not count as another click or open an editor.
        if (press.x() < 0 || cell != pressCell || !IsValidCell(cell.first, cell.second)) break;
        if (OnCellClick) OnCellClick(this, cell.first, cell.second);
        TGxCustomColumn* c = Columns().Column(cell.first);
        if (PlayOf(c)) {
          if (!ReadOnly &&
              (c->HasOption(coEditing) || (c->GetBehaviour() & cbPlayWithoutEditing))) {
            if (auto* g = dynamic_cast<TCvGrid*>(this)) {
              const TGxRect r = GetCellRect(cell.first, cell.second);
              // The cell gets its press and release together, and only now, once it is certain
              // that both fell on it. The coordinates are relative to the cell's top left corner.
              g->PlayCell(cell.first, cell.second, TCvGrid::paMouseDown, 0, p.x() - r.Left,
                          p.y() - r.Top);
              g->PlayCell(cell.first, cell.second, TCvGrid::paMouseUp, 0, p.x() - r.Left,
                          p.y() - r.Top);
            }
          }
          break;
        }
        // With goSecondClickEdit the first click just selects, and the editor opens when the press
        // found the cell already selected.
        if (!HasOption(goSecondClickEdit) || secondClick_) EditCell(cell.first, cell.second);
        break;
      }
      default: break;
    }
  });
}

void TGxCustomGrid::mouseDoubleClickEvent(QMouseEvent* E) {
  const QPoint p = E->position().toPoint();
  Guarded("DblClick", [&] {
    // Makes the release that follows be ignored for cells, see mouseReleaseEvent.
    pressPoint_ = {-1, -1};
    if (E->button() != Qt::LeftButton) return;
    const THitRegion region = GetHitRegion(p);
    if (region == hrHeader) {
      if (TGxCustomColumn* g = GripColumnAtX(p.x())) {
        if (g->GetBehaviour() & cbBestFit) BestFitColumn(g);
        return;
      }
      TGxCustomColumn* c = ColumnAtX(p.x());
      if (c && OnHeaderDblClick) OnHeaderDblClick(this, c->Index());
      return;
    }
    if (region == hrCells) {
      const std::pair<int, int> cell = CellAtPoint(p);
      if (IsValidCell(cell.first, cell.second) && OnCellDblClick)
        OnCellDblClick(this, cell.first, cell.second);
      return;
    }
    if (region == hrIndicator)
      if (const int r = RowEdgeAt(p); r >= 0) BestFitRow(r);
  });
}

// One notch is a line, or a page with Ctrl, and goes through ScrollCommand just as the scroll bar
// does. In the report style a grid with no vertical range scrolls sideways instead.
void TGxCustomGrid::wheelEvent(QWheelEvent* E) {
  const int dy = E->angleDelta().y();
  if (dy == 0) return;
  if (CellEditorOpen()) {  // the cells stay under an open cell editor
    E->accept();
    return;
  }
  const bool ctrl = E->modifiers() & Qt::ControlModifier;
  Guarded("MouseWheel", [&] {
    TGxScrollBar& v = VertScrollBar();
    if (dy < 0) {
      if (v.ScrollMax > 0 && v.ScrollPos < v.ScrollMax)
        ScrollCommand(1, ctrl ? scPageDown : scLineDown, 0);
      else if (GridStyle() == gsReport && HorzScrollBar().ScrollMax > 0)
        ScrollCommand(0, ctrl ? scPageDown : scLineDown, 0);
    } else {
      if (v.ScrollMax > 0)
        ScrollCommand(1, ctrl ? scPageUp : scLineUp, 0);
      else if (GridStyle() == gsReport && HorzScrollBar().ScrollMax > 0)
        ScrollCommand(0, ctrl ? scPageUp : scLineUp, 0);
    }
  });
  E->accept();
}

void TGxCustomGrid::focusOutEvent(QFocusEvent* E) {
  QWidget* f = QApplication::focusWidget();
  if (f && isAncestorOf(f)) {  // the editor took it
    TGxCustomGridControl::focusOutEvent(E);
    return;
  }
  // The edit is applied while the grid's state is still whole; then every drag in progress is
  // dropped, since its release may go to another window.
  Guarded("Exit", [&] { ApplyAndEndEdit(); });
  resizing_ = nullptr;
  resizingRow_ = -1;
  HideHint();
  if (draggingColumn_) HideDragVisuals();
  draggingColumn_ = movingRows_ = false;
  rowSource_ = dropRow_ = -1;
  pressedHeader_ = -1;
  hotHeader_ = -1;
  pressPoint_ = {-1, -1};
  leftPressed_ = false;
  TGxCustomGridControl::focusOutEvent(E);
  if (OnExit) Guarded("OnExit", [&] { OnExit(this); });
}

void TGxCustomGrid::leaveEvent(QEvent* E) {
  HideHint();
  SetHotHeader(-1);
  TGxCustomGridControl::leaveEvent(E);
}

// Also restores the cursor, which DragMove may have left as the forbidden one.
void TGxCustomGrid::HideDragVisuals() {
  dragBox_->hide();
  arrowUp_->hide();
  arrowDown_->hide();
  unsetCursor();
}

// Moves the caption box with the pointer and sets the two arrows on the place where the column
// would land. It uses DropPosition and the lock test as the release does, so that the arrows show
// what will happen.
void TGxCustomGrid::DragMove(const QPoint& Global) {
  if (pressedHeader_ < 0) return;
  TGxCustomColumn* c = Columns().Column(pressedHeader_);
  // the box: its horizontal centre on the pointer, its bottom 4 pixels below it
  dragBox_->move(Global.x() - dragBox_->width() / 2, Global.y() + 4 - dragBox_->height());
  const QPoint p = viewport()->mapFromGlobal(Global);
  TGxCustomColumn* last = Columns().LastVisible();
  const int right = last ? std::min(ColumnScreenLeft(last) + last->Width(), ClientWidth()) : 0;
  const int to = DropPosition(c, p);
  const int fixed = Columns().FixedCols();
  const bool locked = HasOption(goLockFixedCols) && (c->Position() < fixed || to < fixed);
  TGxCustomColumn* target = Columns().ColumnAtPosition(to);
  const bool inside = p.x() >= 0 && p.x() <= right && p.y() >= 0 && p.y() <= BodyRect().top();
  if (!inside || locked || !target->Visible()) {
    arrowUp_->hide();
    arrowDown_->hide();
    setCursor(Qt::ForbiddenCursor);
    return;
  }
  unsetCursor();
  if (to == c->Position()) {
    arrowUp_->hide();
    arrowDown_->hide();
    return;
  }
  const bool onlyOrFirst = target == Columns().FirstVisible();
  int edge = ColumnScreenLeft(target);
  // A column moving right lands behind the target, so the arrows go to its right edge; moving left
  // it lands in front, at the left edge. From position 1 to 3 marks the right edge of column 3,
  // from 3 to 1 the left edge of column 1.
  if (to > c->Position() && (!c->Visible() || !onlyOrFirst)) edge += target->Width();
  const QPoint top = viewport()->mapToGlobal(QPoint(edge, 0));
  arrowDown_->move(top.x() - 4, top.y() - 12);
  arrowUp_->move(top.x() - 4, top.y() + HeaderSize() - 1);
  arrowDown_->show();
  arrowUp_->show();
}

// The guide lines are drawn over the finished grid, so each step of a drag needs a repaint of the
// viewport, and the old lines vanish with it.
void TGxCustomGrid::paintEvent(QPaintEvent* E) {
  TGxCustomGridControl::paintEvent(E);
  QPainter p(viewport());
  const int h = viewport()->height(), w = viewport()->width();
  if (resizing_) {
    p.setPen(GxColor(clWindowText));
    const int l = ColumnScreenLeft(resizing_);
    const int x1 = resizing_->Index() == 0 ? l : l - 1;
    const int x2 = l + resizing_->Width() + resizeDelta_ - 1;
    p.drawLine(x1, 0, x1, h - 1);
    p.drawLine(x2, 0, x2, h - 1);
  }
  if (resizingRow_ >= 0) {
    p.setPen(GxColor(clWindowText));
    p.drawLine(0, resizeLineY_, w - 1, resizeLineY_);
  }
  if (movingRows_ && dropRow_ >= 0 && IsValidRow(dropRow_)) {
    // The line lies on the boundary above the drop row, one pixel up. For the top row that pixel
    // would fall outside the rows, so it is drawn on the row itself.
    const int y = RowTop(dropRow_) - (dropRow_ == TopRow() ? 0 : 1);
    p.setPen(GxColor(clRed));
    p.setBrush(GxColor(clRed));
    p.drawLine(8, y, w - 8, y);
    const QPoint left[] = {QPoint(0, y - 2), QPoint(7, y), QPoint(0, y + 2)};
    const QPoint rightHead[] = {QPoint(w - 1, y - 2), QPoint(w - 8, y), QPoint(w - 1, y + 2)};
    p.drawPolygon(left, 3);
    p.drawPolygon(rightHead, 3);
  }
}

// ---- keyboard ----

bool TGxCustomGrid::focusNextPrevChild(bool Next) {
  // Qt asks this before a Tab press is delivered; false means the focus does not move, and the key
  // goes on to keyPressEvent.
  if (WantTabs) return false;  // Tab stays in the grid
  return TGxCustomGridControl::focusNextPrevChild(Next);
}

void TGxCustomGrid::keyPressEvent(QKeyEvent* E) {
  int key = E->key();
  const int shift = ShiftOf(E->modifiers());
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !WantTabs) {
    E->ignore();
    return;
  }
  Guarded("KeyDown", [&] {
    if (OnKeyDown) OnKeyDown(this, key, shift);
    // A key that is 0 after OnKeyDown is swallowed: neither KeyDown nor the character that belongs
    // to it is handled. A character of 0 after OnKeyPress stops KeyPress in the same way.
    if (key != 0) KeyDown(key, shift);
    const QString t = E->text();
    if (key != 0 && t.size() == 1 && (key != Qt::Key_Return || WantReturns)) {
      char16_t c = t.at(0).unicode();
      if (OnKeyPress) OnKeyPress(this, c);
      if (c != 0) KeyPress(c);
    }
  });
  E->accept();
}

void TGxCustomGrid::keyReleaseEvent(QKeyEvent* E) {
  int key = E->key();
  Guarded("KeyUp", [&] {
    if (OnKeyUp) OnKeyUp(this, key, ShiftOf(E->modifiers()));
  });
}

void TGxCustomGrid::KeyDown(int Key, int Shift) {
  const bool editing = EditCell().first >= 0;
  // At least 1, so that the page keys still move when not even one whole row fits.
  const int p = std::max(1, RowsThatFit());
  switch (Key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (Key == Qt::Key_Backtab || (Shift & Qt::ShiftModifier))
        SelectPriorColumn();
      else
        SelectNextColumn();
      break;
    case Qt::Key_PageUp:
      // The first press goes to the top of the page shown and the next ones turn the page. With 10
      // rows fitting, top row 20 and row 25 selected, it selects 20, then 10 with the bar moved
      // back by 10.
      if (SelectedRow() > TopRow()) {
        SelectCell(SelectedColumn(), TopRow(), 0);
      } else if (IsValidRow(SelectedRow())) {
        SelectCell(SelectedColumn(), VisibleRowStep(SelectedRow(), -p), 0);
        VertScrollBar().SetScrollPos(VertScrollBar().ScrollPos - p);
      }
      break;
    case Qt::Key_PageDown: {
      // The last row that fits whole: from top row 20 with 10 fitting it is 29. Row 25 goes to 29
      // first and then to 39, with the bar moved on by 10.
      const int lastFull = VisibleRowStep(TopRow(), p - 1);
      if (SelectedRow() < lastFull) {
        SelectCell(SelectedColumn(), lastFull, 0);
      } else if (IsValidRow(SelectedRow())) {
        SelectCell(SelectedColumn(), VisibleRowStep(SelectedRow(), p), 0);
        VertScrollBar().SetScrollPos(VertScrollBar().ScrollPos + p);
      }
      break;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
      if (editing || !Columns().IsValidIndex(SelectedColumn())) break;
      if (Key == Qt::Key_Home) SelectFirstRow(); else SelectLastRow();
      break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      if (editing) break;
      TGxColumns& cols = Columns();
      // When whole rows are selected and no single cell is marked, moving between columns would
      // not be seen, so the arrows scroll the grid sideways instead.
      if (InputSelected() || !HasOption(goSelectFullRow) ||
          HasAppearance(aoIndicateSelectedCell)) {
        const int at = InputSelected() ? InputColumn() : SelectedColumn();
        if (!cols.IsValidIndex(at)) break;
        TGxCustomColumn* cur = cols.Column(at);
        TGxCustomColumn* next =
            Key == Qt::Key_Left ? cols.PriorEditable(cur) : cols.NextEditable(cur);
        if (next && next != cur) SelectCell(next->Index(), SelectedRow(), 0);
        // the selection where the user looks
        ScrollColumnIntoView(InputSelected() ? InputColumn() : SelectedColumn());
      } else {
        ScrollCommand(0, Key == Qt::Key_Left ? scLineUp : scLineDown, 0);
      }
      break;
    }
    case Qt::Key_Up:
      if (!editing) SelectPriorRow(Shift);
      break;
    case Qt::Key_Down:
      if (!editing) SelectNextRow(Shift);
      break;
    default: break;
  }
}

// Decides what a typed character does, in this order: Enter moves the selection, a play column
// gets the key, the input row or the cell opens its editor, and otherwise the text search goes on.
// While an editor is open, and for Escape (27), it does nothing.
void TGxCustomGrid::KeyPress(char16_t C) {
  if (Editing() || C == 27) return;
  if (C == 13) {
    if (!WantReturns) return;
    switch (SelectionMoveDirection) {
      case mdDown: SelectNextRow(); break;
      case mdRight: KeyDown(Qt::Key_Right, 0); break;
      case mdNone: break;
    }
    return;
  }
  TGxColumns& cols = Columns();
  if (!cols.IsValidIndex(SelectedColumn())) return;
  if (!InputSelected() && !IsValidRow(SelectedRow())) return;
  TGxCustomColumn* cur = cols.Column(SelectedColumn());
  if (PlayOf(cur) && !ReadOnly &&
      (cur->HasOption(coEditing) || (cur->GetBehaviour() & cbPlayWithoutEditing))) {
    if (auto* g = dynamic_cast<TCvGrid*>(this))
      g->PlayCell(SelectedColumn(), SelectedRow(), TCvGrid::paKey, C);
    return;
  }
  if (InputSelected()) {
    if (cols.IsValidIndex(InputColumn()) && cols.Column(InputColumn())->IsKeyAcceptable(C)) {
      ScrollColumnIntoView(InputColumn());
      EditInputCellWithKey(InputColumn(), C);
    }
    return;
  }
  if (!InputSelected() && cur->IsKeyAcceptable(C) && CanEditCell(*this, SelectedColumn(),
                                                                  SelectedRow())) {
    // the editor opens where the user looks: the selected cell scrolled into view first
    ScrollRowIntoView(SelectedRow());
    ScrollColumnIntoView(SelectedColumn());
    EditCellWithKey(SelectedColumn(), SelectedRow(), C);
    return;
  }
  // In a column meant for editing, a key it does not accept is dropped rather than turned into a
  // search.
  if (InputSelected() || cur->HasOption(coEditing) || RowCount() == 0) return;
  TGxCustomColumn* search = nullptr;
  for (int i = 0; i < cols.ColumnCount() && !search; ++i)
    if (cols.Column(i)->HasOption(coSearchColumn)) search = cols.Column(i);
  if (!search) return;
  // The restart keeps the characters typed so far, and the new one extends them: "a" and then "b"
  // within half a second looks for "ab".
  searchTimer_.start();
  searchText_ += C;
  SearchRow(search->Index(), searchText_, false);
}
