// The form grid: settings and columns from the form texts, and its events for the dispatcher.
#include "grid/qt/cvGxForm.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "foundation/cvLit.h"
#include "grid/cvGxNum.h"
#include "platform/qt/FormRegistry.h"
#include "platform/qt/QtMemo.h"

namespace {

// Connects the grid to forms described by texts. Static initialisation registers BindGridEvent,
// which turns grid callbacks into TFormEventArgs, and KeepGridPlace, which records the grid at an
// event so that a later check can find the same row again. TFormCvGrid opens a reading phase in
// its constructor, takes options as word lists and columns as key and value pairs, and closes the
// phase in Loaded, which also widens columns to their captions. Unknown words and settings that do
// not fit a column throw std::logic_error.
template <size_t N>
uint32_t Words(const std::string& Text, const char* const (&Names)[N], const char* What) {
  uint32_t bits = 0;
  std::istringstream in(Text);
  std::string w;
  while (in >> w) {
    size_t i = 0;
    while (i < N && w != Names[i]) ++i;
    if (i == N) throw std::logic_error(std::string("unknown ") + What + " \"" + w + "\"");
    // The name's index is its bit, so a table may hold at most 32 names. "goEscClearEdit goGrid"
    // has indexes 2 and 4 and gives 4 + 16 = 20. A repeated word changes nothing, and an empty
    // text gives 0.
    bits |= 1u << i;
  }
  return bits;
}

// Returns the index of the one matching name, which callers cast straight to an enumeration or
// switch on. The match is exact, including case.
template <size_t N>
int Word(const std::string& W, const char* const (&Names)[N], const char* What) {
  for (size_t i = 0; i < N; ++i)
    if (W == Names[i]) return static_cast<int>(i);
  throw std::logic_error(std::string("unknown ") + What + " \"" + W + "\"");
}

// Names in the order of the enumerations' values.
const char* const kGridOptions[] = {
    "goCanHideColumn", "goDisableColumnMoving", "goEscClearEdit", "goFooter",
    "goGrid", "goHeader", "goIndicator", "goInput", "goLockFixedCols", "goMultiSelect",
    "goRowResizing", "goRowMoving", "goSecondClickEdit", "goSelectFullRow",
    "goUseDefaultValues"};
const char* const kAppearance[] = {
    "ao3DGridLines", "aoAlphaBlendedSelection", "aoBoldTextSelection", "aoDontFillCells",
    "aoHideFocus", "aoHideSelection", "aoHighlightSlideCells", "aoHintMarks",
    "aoIndicateSelectedCell", "aoIndicateSortedColumn"};
const char* const kColumnOptions[] = {
    "coAutoSize", "coCanClick", "coCanInput", "coCanSort", "coDisableMoving",
    "coDontHighlight", "coEditing", "coEditorAutoSelect", "coFixedSize", "coImageForIcon",
    "coTextForCaption", "coPublicUsing", "coSearchColumn", "coShowTextFitHint"};
const char* const kEditOptions[] = {"eoAllowAll", "eoAllowFloat", "eoAllowSigns",
                                    "eoDisablePaste", "eoDisableTyping"};
const char* const kAlignments[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char* const kStyles[] = {"cbsDropDown", "cbsDropDownList"};
const char* const kSortTypes[] = {"stAlphabetic", "stBoolean", "stCaseInsensitive", "stCustom",
                                  "stNumeric",    "stDate",    "stIP"};
// AddColumn switches on these indexes, so the order here and the case numbers there have to change
// together.
const char* const kKinds[] = {"text", "number", "checkbox", "list", "combobox"};

int Int(const std::string& V, const std::string& Key) {
  int32_t i = 0;
  if (!gx::TryParseInt(V, i)) throw std::logic_error("column " + Key + " needs an integer");
  return i;
}

double Float(const std::string& V, const std::string& Key) {
  double d = 0;
  if (!gx::TryParseFloat(V, d)) throw std::logic_error("column " + Key + " needs a number");
  return d;
}

// Any other text, "TRUE" or "yes" included, counts as false and raises no error.
bool Bool(const std::string& V) { return V == "1" || V == "true" || V == "True"; }

// The grid's events for the form dispatcher.
bool BindGridEvent(QObject* O, const std::string& Ev,
                   const std::function<void(platform::TFormEventArgs)>& Bound, QObject* Ctx) {
  // An object of another class is declined with false, as is an event name not handled below.
  auto* g = dynamic_cast<TFormCvGrid*>(O);
  if (!g) return false;
  using Args = platform::TFormEventArgs;
  // The grid's callbacks end with the dispatcher's context, as its connections do: a grid that
  // loses the focus while its window is destroyed does not call a dispatcher already gone.
  auto Fire = [alive = QPointer<QObject>(Ctx), Bound](Args A) {
    // Ctx is watched through a QPointer, which turns null when the object is destroyed; a callback
    // arriving after that is dropped.
    if (alive) Bound(std::move(A));
  };
  auto cell = [Fire](int C, int R) {
    Args a;
    a.Col = C;
    a.Row = R;
    Fire(a);
  };
  auto mods = [](Args& A, int Shift) {
    A.Shift = Shift & Qt::ShiftModifier;
    A.Ctrl = Shift & Qt::ControlModifier;
    A.Alt = Shift & Qt::AltModifier;
  };
  if (Ev == "OnSelectCell") {
    g->OnSelectCell = [cell](QObject*, int C, int R) { cell(C, R); };
  } else if (Ev == "OnCellClick") {
    g->OnCellClick = [cell](QObject*, int C, int R) { cell(C, R); };
  } else if (Ev == "OnCellDblClick") {
    g->OnCellDblClick = [cell](QObject*, int C, int R) { cell(C, R); };
  } else if (Ev == "OnHeaderClick") {
    // A header click has no row, so the handler gets -1 for it.
    g->OnHeaderClick = [cell](QObject*, int C) { cell(C, -1); };
  } else if (Ev == "OnFooterClick") {
    g->OnFooterClick = [cell](QObject*, int C) { cell(C, -1); };
  } else if (Ev == "OnAfterEdit") {
    g->OnAfterEdit = [Fire](QObject*, int C, int R, const WideString& V) {
      Args a;
      a.Col = C;
      a.Row = R;
      a.Value = gx::A(V);
      Fire(a);
    };
  } else if (Ev == "OnAfterRowMove") {
    g->OnAfterRowMove = [Fire](QObject*, int From, int To) {
      Args a;
      a.Row = From;
      a.Position = To;
      Fire(a);
    };
  } else if (Ev == "OnVerticalScroll") {
    g->OnVerticalScroll = [Fire](QObject*, int P) {
      Args a;
      a.Position = P;
      Fire(a);
    };
  } else if (Ev == "OnDrawCellBackground") {
    g->OnDrawCellBackground = [Fire](QObject*, int C, int R, const QRect& Rc, TCellState,
                                     bool& Default) {
      Args a;
      a.Col = C;
      a.Row = R;
      a.Left = Rc.left();
      a.Top = Rc.top();
      // QRect's right() and bottom() are the last pixels inside, while the arguments carry the
      // edges just past them. A rectangle at (10, 5), 20 wide and 8 high, has right() 29 and
      // bottom() 12 and is passed as 30 and 13.
      a.Right = Rc.right() + 1;
      a.Bottom = Rc.bottom() + 1;
      // The handler writes through this pointer into the grid's own variable, so it must be used
      // only while the callback runs.
      a.DefaultDrawing = &Default;
      Fire(a);
    };
  } else if (Ev == "OnKeyDown" || Ev == "OnKeyUp") {
    auto h = [Fire, mods](QObject*, int& Key, int Shift) {
      Args a;
      // A temporary event wraps the Qt key and modifiers because VirtualKeyOf takes an event. It
      // is built as a KeyPress for OnKeyUp too. Key itself is not written back, so a handler
      // cannot change it through the arguments.
      const QKeyEvent k(QEvent::KeyPress, Key, Qt::KeyboardModifiers(Shift));
      a.Key = platform::VirtualKeyOf(&k);
      mods(a, Shift);
      Fire(a);
    };
    (Ev == "OnKeyDown" ? g->OnKeyDown : g->OnKeyUp) = h;
  } else if (Ev == "OnKeyPress") {
    g->OnKeyPress = [Fire](QObject*, char16_t& C) {
      Args a;
      a.Key = C;
      Fire(a);
    };
  } else if (Ev == "OnMouseDown" || Ev == "OnMouseMove") {
    auto h = [Fire, mods](QObject*, int Button, int Shift, int X, int Y) {
      Args a;
      a.X = X;
      a.Y = Y;
      // Whatever is neither right nor middle is reported as Left, including a move with no button
      // held.
      a.Button = Button == Qt::RightButton    ? platform::TMouseButton::Right
                 : Button == Qt::MiddleButton ? platform::TMouseButton::Middle
                                              : platform::TMouseButton::Left;
      mods(a, Shift);
      Fire(a);
    };
    (Ev == "OnMouseDown" ? g->OnMouseDown : g->OnMouseMove) = h;
  } else if (Ev == "OnClick") {
    g->OnClick = [Fire](QObject*) { Fire(Args{}); };
  } else if (Ev == "OnExit") {
    g->OnExit = [Fire](QObject*) { Fire(Args{}); };
  } else {
    return false;  // the widget's own event stream
  }
  return true;
}

// What a kept event of the grid acted on: the row by its texts (the edited cell left out), under
// what the grid showed then (its owner). At the job's end the row is found again where it stands
// now and an edit's value put back into its cell; a grid that shows something else, or no longer
// that row, refuses the event.
using TTexts = std::vector<std::vector<std::string>>;
// Copies the text of each cell, indexed by row and then column. A missing cell adds an empty
// string, so that later texts keep their column index, and a negative row count is taken as 0.
TTexts GridTexts(TFormCvGrid& G) {
  const int cols = G.Columns().ColumnCount();
  TTexts t(static_cast<size_t>(std::max(G.RowCount(), 0)));
  for (int r = 0; r < G.RowCount(); ++r)
    for (int c = 0; c < cols; ++c) {
      TCell* cell = G.CellAt(c, r);
      t[static_cast<size_t>(r)].push_back(cell ? cell->GetAsText() : std::string());
    }
  return t;
}

// Builds the short row description used in the refusal message. Row is a copy, so erasing the
// skipped cell leaves the caller's texts intact. Empty cells add no extra spaces, and a result
// over 60 bytes is cut to 57 plus three dots.
std::string RowWords(std::vector<std::string> Row, int Skip) {
  if (Skip >= 0 && Skip < static_cast<int>(Row.size())) Row.erase(Row.begin() + Skip);
  std::string s;
  for (const std::string& w : Row)
    if (!w.empty()) s += (s.empty() ? "" : " ") + w;
  return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

// A row's key: the tab's (PlaceRowKey), else the row's texts, the edited cell left out.
std::string RowKey(TFormCvGrid& G, const TTexts& T, int Row, int Skip) {
  // PlaceRowKey is asked about the row as the grid stands at this moment, and T is not consulted;
  // T therefore has to be a fresh snapshot for both ways to agree.
  if (G.PlaceRowKey) return G.PlaceRowKey(Row);
  std::string k;
  const auto& r = T[static_cast<size_t>(Row)];
  // The tab after each text keeps cell borders in the key: "ab", "c" and "a", "bc" would otherwise
  // give the same one.
  for (size_t c = 0; c < r.size(); ++c)
    if (static_cast<int>(c) != Skip) k += r[c] + '\t';
  return k;
}

// Runs when the event happens and returns a function to run later. The first half records owner,
// texts and row key; the returned check compares them with the grid's state at that time, corrects
// E.Row or fills Why and returns false. For an object that is not a form grid the result is empty.
platform::TPlaceCheck KeepGridPlace(QObject* O, const platform::TFormEventArgs& A) {
  auto* g = dynamic_cast<TFormCvGrid*>(O);
  if (!g) return {};
  const bool edit = A.Event == "OnAfterEdit";
  // The row must exist now, since it indexes the snapshot below. Other events, such as a scroll,
  // are held to the owner alone.
  const bool rowEvent = A.Row >= 0 && A.Row < g->RowCount() &&
                        (edit || A.Event == "OnCellClick" || A.Event == "OnSelectCell" ||
                         A.Event == "OnCellDblClick" || A.Event == "OnAfterRowMove");
  const std::string owner = g->PlaceOwner ? g->PlaceOwner() : std::string();
  // The edited cell is left out of comparisons because its text may differ between the event and
  // the check. For other events -1 matches no column.
  const int skip = edit ? A.Col : -1;
  // The shared pointer lets copies of the returned check use one snapshot instead of duplicating
  // all the texts.
  auto texts = std::make_shared<TTexts>(rowEvent ? GridTexts(*g) : TTexts{});
  std::string key, words;
  int keyed = 0;  // rows of that key then
  if (rowEvent) {
    key = RowKey(*g, *texts, A.Row, skip);
    words = RowWords((*texts)[static_cast<size_t>(A.Row)], skip);
    // Counts the rows that shared the key at the event, the row itself included. With more than
    // one, a changed grid gives no way to tell which was meant, so the check searches only when
    // this is 1.
    for (int r = 0; r < static_cast<int>(texts->size()); ++r) keyed += RowKey(*g, *texts, r, skip) == key;
  }
  // The grid may be destroyed before the check runs; the QPointer is then null and the check
  // returns false with no reason given.
  QPointer<TFormCvGrid> at(g);
  return [at, owner, texts, edit, rowEvent, skip, key, words, keyed, col = A.Col,
          row = A.Row](platform::TFormEventArgs& E, std::string& Why) {
    TFormCvGrid* g = at.data();
    if (!g) return false;
    const std::string now = g->PlaceOwner ? g->PlaceOwner() : std::string();
    if (now != owner) {
      Why = "таблица показывает теперь "_cp + now + ", а не "_cp + owner;
      return false;
    }
    if (!rowEvent) return true;
    const TTexts cur = GridTexts(*g);
    // True when the row count and the compared texts are as they were, the edited cell aside. The
    // row then keeps its old index even if several rows have equal keys.
    bool whole = cur.size() == texts->size();
    for (size_t r = 0; whole && r < cur.size(); ++r)
      for (size_t c = 0; whole && c < cur[r].size(); ++c)
        whole = (static_cast<int>(r) == row && static_cast<int>(c) == skip) ||
                (c < (*texts)[r].size() && cur[r][c] == (*texts)[r][c]);
    // Starts at the old index for an unchanged grid, else at -1 for not found. In the search the
    // first match stores its index and a second turns it into -2: matches at rows 2 and 5 go -1,
    // 2, -2. Both negative values are refused below.
    int found = whole ? row : -1;
    // A row move is not searched for, because its Position refers to the old order as well; it
    // passes only if the grid is unchanged.
    if (!whole && !edit && E.Event == "OnAfterRowMove") found = -1;
    else if (!whole && keyed == 1)
      // the row where it stands now, when it is there once
      for (int r = 0; r < static_cast<int>(cur.size()); ++r)
        if (RowKey(*g, cur, r, skip) == key) found = found == -1 ? r : -2;
    if (found < 0) {
      Why = "строки «"_cp + words + "» больше нет в таблице"_cp;
      return false;
    }
    // The handler must see the row's present index, which may differ from the one recorded.
    E.Row = found;
    // The value is written back only where the cell shows something else, for instance after a
    // reload restored the old text. An equal text is left alone, so SetAsText is not called
    // needlessly.
    if (edit)
      if (TCell* c = g->CellAt(col, found); c && c->GetAsText() != E.Value) c->SetAsText(E.Value);
    return true;
  };
}

// The initialiser runs for its side effects, once, during static initialisation; the stored value
// carries no information.
const bool kBinderAdded = [] {
  platform::AddFormBinder(BindGridEvent);
  platform::AddPlaceKeeper(KeepGridPlace);
  return true;
}();

}  // namespace

TFormCvGrid::TFormCvGrid(QWidget* Parent) : TCvGrid(Parent) {
  (void)kBinderAdded;
  setProperty("formClass", "TCvGrid");
  // Stays open while options and columns are set; Loaded makes the matching EndRead call.
  BeginRead();
}

// The mask is built from zero, so options not named are passed as off. An unknown word throws
// before SetOptions is reached, leaving the current options as they were.
void TFormCvGrid::SetFormOptions(const std::string& W) {
  SetOptions(Words(W, kGridOptions, "grid option"));
}

void TFormCvGrid::SetFormAppearance(const std::string& W) {
  SetAppearanceOptions(Words(W, kAppearance, "appearance option"));
}

std::string TFormCvGrid::Hint() const { return gx::A(GxWide(toolTip())); }
void TFormCvGrid::SetHint(const std::string& H) { setToolTip(GxQString(gx::W(H))); }
void TFormCvGrid::SetHelpKeyword(const std::string& K) {
  setProperty("helpKeyword", GxQString(gx::W(K)));
}

// Goes through Spec twice. Kind and name are needed to construct the column and may stand anywhere
// in the list, so they are gathered first; the other settings are applied in their given order
// once the column exists.
TGxCustomColumn* TFormCvGrid::AddColumn(const TColumnSpec& Spec) {
  std::string kind = "text", name;
  for (const auto& [k, v] : Spec) {
    if (k == "kind") kind = v;
    if (k == "name") name = v;
  }
  // Names must be unique among the columns, but several columns may have none.
  if (!name.empty() && Columns().ColumnByName(name))
    throw std::logic_error("a second column named \"" + name + "\" in " +
                           objectName().toStdString());
  std::unique_ptr<TGxCustomColumn> col;
  switch (Word(kind, kKinds, "column kind")) {
    case 0: col = std::make_unique<TGxTextColumn>(name); break;
    case 1: col = std::make_unique<TGxNumberColumn>(name); break;
    case 2: col = std::make_unique<TGxCheckBoxColumn>(name); break;
    case 3: col = std::make_unique<TGxListColumn>(name); break;
    default: col = std::make_unique<TGxComboBoxColumn>(name); break;
  }
  // Ownership passes to the column list here; c is a plain pointer to the same column and must not
  // be deleted.
  TGxCustomColumn* c = Columns().Add(std::move(col));
  // The default position is the order of adding; a "position" setting later in this method
  // replaces it.
  c->SetPosition(c->Index());
  // These casts are null when the column lacks the group of settings concerned, and needs() turns
  // that null into an error naming the key before the pointer is used.
  auto* num = dynamic_cast<TGxCustomNumberColumn*>(c);
  auto* spin = dynamic_cast<TGxNumberColumn*>(c);
  auto* strings = dynamic_cast<TGxStringsColumn*>(c);
  auto* combo = dynamic_cast<TGxComboBoxColumn*>(c);
  auto needs = [&](bool Ok, const std::string& Key) {
    if (!Ok) throw std::logic_error("column setting \"" + Key + "\" does not fit a " + kind +
                                    " column");
  };
  for (const auto& [k, v] : Spec) {
    if (k == "kind" || k == "name") {
    } else if (k == "caption") {
      c->Header().SetCaption(gx::W(v));
    } else if (k == "hint") {
      c->Header().Hint = gx::W(v);
    } else if (k == "width") {
      c->SetWidth(Int(v, k));
    } else if (k == "position") {
      c->SetPosition(Int(v, k));
    } else if (k == "visible") {
      c->SetVisible(Bool(v));
    } else if (k == "options") {
      c->SetOptions(Words(v, kColumnOptions, "column option"));
    } else if (k == "alignment") {
      c->SetAlignment(static_cast<TAlignment>(Word(v, kAlignments, "alignment")));
    } else if (k == "items") {
      needs(strings, k);
      std::vector<WideString> items;
      size_t from = 0;
      // Splits at each bar and keeps empty parts: "a|b|" gives "a", "b" and an empty item, and an
      // empty value gives a single empty item. The last part has no bar after it, so substr
      // receives npos and takes the rest.
      for (;;) {
        const size_t bar = v.find('|', from);
        items.push_back(gx::W(v.substr(from, bar == std::string::npos ? bar : bar - from)));
        if (bar == std::string::npos) break;
        from = bar + 1;
      }
      strings->SetItems(items);
    } else if (k == "style") {
      needs(combo, k);
      combo->Style = static_cast<TCompoBoxStyle>(Word(v, kStyles, "combo-box style"));
    } else if (k == "sorttype") {
      c->SetSortType(static_cast<TSortType>(Word(v, kSortTypes, "sort type")));
    } else if (k == "defaultvalue") {
      c->DefaultValue = gx::W(v);
    } else if (k == "tag") {
      c->Tag = Int(v, k);
    } else if (k == "editoptions") {
      needs(num, k);
      num->EditOptions = Words(v, kEditOptions, "edit option");
    } else if (k == "spinbuttons") {
      needs(spin, k);
      spin->SpinButtons = Bool(v);
    } else if (k == "precision") {
      needs(spin, k);
      spin->Precision = Int(v, k);
    } else if (k == "increment") {
      needs(spin, k);
      spin->Increment = Float(v, k);
    } else if (k == "min" || k == "max") {
      needs(num, k);
      (k == "min" ? num->Min : num->Max) = Float(v, k);
    } else {
      throw std::logic_error("unknown column setting \"" + k + "\"");
    }
  }
  // Comes after the loop so that the column list is told of the column once its settings are
  // complete.
  Columns().ColumnRead(c);
  return c;
}

namespace {
// The room a header caption or a cell text needs in a column: the text and the two pixels of
// margin at each side that the displays leave.
int TextRoom(const TGxCustomColumn* C, const QString& T) {
  // Measured in the column's own font: a text 50 pixels wide needs 56.
  return QFontMetrics(GxQFont(C->Font())).horizontalAdvance(T) + 6;
}
}  // namespace

// To be called once the form's columns have been added, since it closes the reading phase and
// visits the columns present then.
void TFormCvGrid::Loaded() {
  EndRead();
  for (int i = 0; i < Columns().ColumnCount(); ++i) {
    TGxCustomColumn* C = Columns().Column(i);
    const WideString& cap = C->Header().Caption();
    // A header of orientation 1 is not measured, as the horizontal advance would not describe its
    // width.
    if (cap.empty() || C->Header().Orientation() == 1) continue;
    const int need =
        TextRoom(C, QString::fromUtf16(cap.data(), static_cast<qsizetype>(cap.size())));
    // Columns are only asked to grow, so a larger width given in the form text stays.
    if (C->Width() < need) C->SetWidth(need);
  }
}

namespace {
// Takes the largest of the present width, the caption's room and each row's text, so it never asks
// for a narrower column. It reads every row, which makes the cost grow with the row count.
void FitColumn(TFormCvGrid& G, TGxCustomColumn* C) {
  const int col = G.Columns().IndexOf(C);
  const WideString& cap = C->Header().Caption();
  int need = C->Width();
  if (C->Header().Orientation() != 1)
    need = std::max(need, TextRoom(C, QString::fromUtf16(cap.data(), static_cast<qsizetype>(cap.size()))));
  for (int r = 0; r < G.RowCount(); ++r) {
    WideString t;
    G.GetCellText(col, r, t);
    need = std::max(need, TextRoom(C, QString::fromUtf16(t.data(), static_cast<qsizetype>(t.size()))));
  }
  if (need != C->Width()) C->SetWidth(need);
}
}  // namespace

// Returns false when no column has that name. A hidden column is fitted too, unlike in
// FitColumnsToTexts.
bool TFormCvGrid::FitColumnToTexts(const char* Name) {
  TGxCustomColumn* C = ColumnByName(Name);
  if (!C) return false;
  FitColumn(*this, C);
  return true;
}

void TFormCvGrid::FitColumnsToTexts() {
  for (int i = 0; i < Columns().ColumnCount(); ++i) {
    TGxCustomColumn* C = Columns().Column(i);
    if (C->Visible()) FitColumn(*this, C);
  }
}
