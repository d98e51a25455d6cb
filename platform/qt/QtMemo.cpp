/*
 * Keeps the memo's text in the widget's document, one text block to a line, and turns it to and
 * from code page 1251 at the calls. Changes made by the program raise program_ while they run, and
 * a document change seen while it is zero is told to the handler as the user's edit. BeginEdit and
 * EndEdit nest into one undo step; a caret or scroll asked inside it waits for the outermost
 * EndEdit. Key presses, double clicks and the wheel go through actions_ to the handler first and
 * reach QPlainTextEdit when it leaves them.
 */
#include "platform/qt/QtMemo.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/CodePage.h"
#include "platform/SysInfo.h"
#include "platform/qt/UserPlace.h"

namespace platform {

namespace {

QString ToQ(const std::string& S) { return QString::fromStdString(Cp1251ToUtf8(S)); }

std::string FromQ(const QString& S) {
  const QByteArray u = S.toUtf8();
  return Utf8ToCp1251(std::string_view(u.constData(), static_cast<size_t>(u.size())));
}

// CR LF and CR become LF.
QString ToLf(const std::string& S) {
  // Works on bytes before the conversion: code page 1251 has one byte to a character, so a CR byte
  // is a CR. The LF of a pair is skipped, and "a\r\nb\rc" becomes "a\nb\nc".
  std::string out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\r') {
      out += '\n';
      if (i + 1 < S.size() && S[i + 1] == '\n') ++i;
    } else {
      out += S[i];
    }
  }
  return ToQ(out);
}

// Text put into the widget: the line and paragraph separators and CR LF (or CR) become LF, so
// that every line break is a line of the memo (a separator inside a line would be read as '?').
QString Lf(QString S) {
  // The pair goes first: with the single CR replaced before it, "a\r\nb" would hold two LF and
  // gain an empty line.
  S.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  S.replace(QChar('\r'), QChar('\n'));
  S.replace(QChar(QChar::LineSeparator), QChar('\n'));
  S.replace(QChar(QChar::ParagraphSeparator), QChar('\n'));
  return S;
}

// Keys of the main block by hardware scan code (set 1), as the keyboard has them whatever the
// layout: scan code -> virtual-key code.
uint16_t VKOfScan(int Scan) {
  static const uint16_t table[58] = {
      0,   0,   '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 189, 187, 0,   0,   // 0..15
      'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 219, 221, 0,   0,           // 16..29
      'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 186, 222, 192, 0,   220,         // 30..43
      'Z', 'X', 'C', 'V', 'B', 'N', 'M', 188, 190, 191, 0,   0,   0,   32};         // 44..57
  // 0 stands both for a scan code outside the table and for a place in it with no key, and the
  // caller then tries its other ways.
  return Scan >= 0 && Scan < 58 ? table[Scan] : 0;
}

// Keys by the character they give in the US English layout.
uint16_t VKOfAscii(int C) {
  // For capital letters and digits the virtual-key code is the ASCII code itself; a small letter
  // is 32 above its capital, so 'a' (97) gives 65.
  if ((C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9')) return static_cast<uint16_t>(C);
  if (C >= 'a' && C <= 'z') return static_cast<uint16_t>(C - 32);
  // The three arrays run in parallel, so a new key needs an entry in each at the same place: '-'
  // and '_' both stand at index 1 and give 189. The loop is bounded by keys, which leaves the
  // strings' closing zero out of the comparison.
  static const char plain[] = "`-=[]\\;',./";
  static const char shifted[] = "~_+{}|:\"<>?";
  static const uint16_t keys[] = {192, 189, 187, 219, 221, 220, 186, 222, 188, 190, 191};
  for (size_t i = 0; i < std::size(keys); ++i)
    if (plain[i] == C || shifted[i] == C) return keys[i];
  // The shifted digits in the order of the row: '!' at 0 gives '1', '(' at 8 gives '9', and ')' at
  // 9 is the '0' key.
  static const char digitShift[] = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i)
    if (digitShift[i] == C) return static_cast<uint16_t>(i == 9 ? '0' : '1' + i);
  return 0;
}

// Keys by the Russian letter they give in the standard Russian layout.
uint16_t VKOfRussian(char32_t U) {
  // Holds capitals, so the caller must raise the letter's case first. The letters pair with keys
  // by index: the first of them gives 'Q', the last gives 192.
  static const char32_t letters[] = U"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ";
  static const uint16_t keys[] = {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 219,
                                  221, 'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 186,
                                  222, 'Z', 'X', 'C', 'V', 'B', 'N', 'M', 188, 190, 192};
  for (size_t i = 0; i < std::size(keys); ++i)
    if (letters[i] == U) return keys[i];
  return 0;
}

}  // namespace

// Tries the surest sources first: the keypad flag, the keys Qt names, the function keys, the X11
// scan code, then the character of the key and last the text typed. The later ones depend on the
// layout, so a change of their order changes the code a key gets.
uint16_t VirtualKeyOf(const QKeyEvent* E) {
  const int k = E->key();
  const Qt::KeyboardModifiers m = E->modifiers();
  // Must come before the rest: Qt gives a keypad digit the same key as the one in the main row,
  // and the modifier tells them apart. Keypad 7 gives 96 + 7 = 103. Keypad Enter, and the arrows
  // with NumLock off, fall through to the switch below.
  if (m & Qt::KeypadModifier) {
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<uint16_t>(96 + (k - Qt::Key_0));
    switch (k) {
      case Qt::Key_Asterisk: return 106;
      case Qt::Key_Plus: return 107;
      case Qt::Key_Minus: return 109;
      // The decimal key of the keypad gives a point or a comma by layout; it is one key and has
      // one code.
      case Qt::Key_Period:
      case Qt::Key_Comma: return 110;
      case Qt::Key_Slash: return 111;
      default: break;
    }
  }
  switch (k) {
    case Qt::Key_Backspace: return vk::Back;
    // Qt reports Shift+Tab as a key of its own, Backtab; the shift reaches the handler as a
    // modifier.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_CapsLock: return vk::Capital;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_NumLock: return vk::NumLock;
    case Qt::Key_ScrollLock: return vk::Scroll;
    default: break;
  }
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<uint16_t>(vk::F1 + (k - Qt::Key_F1));
  // On X11 the scan code names the key whatever the system's layout is.
  if (QGuiApplication::platformName() == QLatin1String("xcb") && E->nativeScanCode() > 8) {
    // X11 key codes stand 8 above the scan codes: 24 becomes 16, the 'Q' key. The test for more
    // than 8 keeps the difference positive, and a 0 from the table lets the search go on.
    const uint16_t v = VKOfScan(static_cast<int>(E->nativeScanCode()) - 8);
    if (v) return v;
  }
  if (k > 32 && k < 127) return VKOfAscii(k);
  const char32_t u = QChar(static_cast<char16_t>(k)).toUpper().unicode();
  // Qt's named keys lie above 0xFFFF and u holds just their low 16 bits, so without this range
  // such a key could be taken for a letter.
  if (k > 0 && k < 0x10000) {
    if (const uint16_t v = VKOfRussian(u)) return v;
  }
  // The last resort is the character typed. A control character, as Ctrl with a letter may give,
  // matches no letter below and ends in 0.
  const QString t = E->text();
  if (!t.isEmpty()) {
    const char32_t c = t.at(0).toUpper().unicode();
    if (c > 32 && c < 127) return VKOfAscii(static_cast<int>(c));
    return VKOfRussian(c);
  }
  return 0;
}

QtMemo::QtMemo(QWidget* Parent) : QPlainTextEdit(Parent) {
  // Without wrapping a block takes one row of the screen, so the scroll bar's value is a line
  // number; SetTopLine relies on it.
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setObjectName(QStringLiteral("MemoEd"));
  // The flag has a meaning just while the document is empty. Any text clears it, so a memo whose
  // text the user then deletes counts no lines.
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    if (!document()->isEmpty()) oneEmptyLine_ = false;
  });
  // every change of the text by a road of the widget's own is the user's edit
  connect(document(), &QTextDocument::contentsChange, this, [this](int, int Removed, int Added) {
    // The count is read when the document sends the signal, so a TProgramEdit must still be alive
    // at that moment; for a step that is its end, not the line that changed the text.
    if (program_ == 0 && handler_ && (Removed != 0 || Added != 0)) handler_->MemoEdited();
  });
  SetFont(fontName_, fontCharset_, fontHeight_);
}

int QtMemo::LineCount() const {
  // An empty document still has one block, so blockCount() cannot tell no lines from one empty
  // line; the flag does. Two empty lines are a lone line break, which is not an empty document.
  if (document()->isEmpty()) return oneEmptyLine_ ? 1 : 0;
  return document()->blockCount();
}

std::string QtMemo::Line(int Index) const {
  if (Index < 0 || Index >= LineCount() || document()->isEmpty()) return {};
  return FromQ(document()->findBlockByNumber(Index).text());
}

void QtMemo::KeepCaret(int L, int C) {
  // (inside a step the widget's layout is not yet made: the caret is placed at the step's end)
  if (edits_ > 0) {
    // A later caret replaces the one held before. The limits are applied when the step ends,
    // against the lines there are then.
    caret_ = {L, C};
    return;
  }
  const int n = LineCount();
  if (n == 0) return;
  L = std::clamp(L, 0, n - 1);
  QTextBlock b = document()->findBlockByNumber(L);
  QTextCursor cur(b);
  // A block's length counts its separator: "abc" has length 4, so a column of 10 becomes 3, the
  // place after the last letter.
  cur.setPosition(b.position() + std::clamp(C, 0, std::max(0, b.length() - 1)));
  setTextCursor(cur);
}

void QtMemo::SetLine(int Index, const std::string& Text) {
  const TProgramEdit program(*this);
  if (Index < 0 || Index >= LineCount()) return;
  const MemoEdit step(this);
  int l = 0, c = 0;
  // Read before the text changes, since the replacement may move the widget's cursor.
  CaretPos(l, c);
  if (document()->isEmpty()) {
    PutAll({Text});
  } else {
    QTextCursor cur(document()->findBlockByNumber(Index));
    // The selection stops before the line break, so the neighbouring lines stay apart.
    cur.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cur.insertText(ToQ(Text));
    // The one line of the memo was set to an empty text: the document is empty now but still
    // counts one line.
    if (document()->isEmpty()) oneEmptyLine_ = true;
  }
  KeepCaret(l, c);
}

void QtMemo::InsertLine(int Index, const std::string& Text) {
  const TProgramEdit program(*this);
  const int n = LineCount();
  // An index out of range means the end, not a refusal as in SetLine and DeleteLine.
  if (Index < 0 || Index > n) Index = n;
  int l = 0, c = 0;
  CaretPos(l, c);
  const int newLine = (n > 0 && Index <= l) ? l + 1 : l;
  const MemoEdit step(this);
  if (document()->isEmpty()) {
    // An empty document stands for n = 0 or n = 1 empty lines, and these are rebuilt as a list.
    // With n = 1, "a" put at 0 gives {"a", ""}; inserting the bare text would lose the empty line.
    std::vector<std::string> v(static_cast<size_t>(n));
    v.insert(v.begin() + Index, Text);
    PutAll(v);
  } else if (Index == n) {
    QTextCursor cur(document());
    cur.movePosition(QTextCursor::End);
    // At the end the break goes before the new text, elsewhere after it, so that no extra empty
    // line appears.
    cur.insertText(QStringLiteral("\n") + ToQ(Text));
  } else {
    QTextCursor cur(document()->findBlockByNumber(Index));
    cur.insertText(ToQ(Text) + QStringLiteral("\n"));
  }
  KeepCaret(newLine, c);
}

void QtMemo::DeleteLine(int Index) {
  const TProgramEdit program(*this);
  const int n = LineCount();
  if (Index < 0 || Index >= n) return;
  const MemoEdit step(this);
  if (n == 1) {
    // An empty list, unlike a list of one empty string, leaves the memo with no lines.
    PutAll({});
    return;
  }
  int l = 0, c = 0;
  CaretPos(l, c);
  const QTextBlock b = document()->findBlockByNumber(Index);
  QTextCursor cur(document());
  if (Index < n - 1) {
    cur.setPosition(b.position());
    cur.setPosition(b.next().position(), QTextCursor::KeepAnchor);
  } else {
    const QTextBlock p = b.previous();
    cur.setPosition(p.position() + p.length() - 1);
    cur.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
  }
  cur.removeSelectedText();
  // Deleting "x" from {"", "x"} empties the document, yet one empty line remains.
  if (document()->isEmpty()) oneEmptyLine_ = true;
  // A line deleted above the caret moves it up by one. If the caret's own line goes, its number
  // stays, and KeepCaret limits it when that was the last line.
  KeepCaret(Index < l ? l - 1 : l, c);
}

std::vector<std::string> QtMemo::Lines() const {
  std::vector<std::string> v;
  if (document()->isEmpty()) {
    if (oneEmptyLine_) v.emplace_back();
    return v;
  }
  v.reserve(static_cast<size_t>(document()->blockCount()));
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) v.push_back(FromQ(b.text()));
  return v;
}

namespace {
// No break follows the last line, so {"a", ""} gives "a\n", two blocks. An empty list and a list
// of one empty string both give empty text, which is why the callers set oneEmptyLine_ themselves.
QString Joined(const std::vector<std::string>& Lines) {
  std::string all;
  size_t total = 0;
  for (const std::string& s : Lines) total += s.size() + 1;
  all.reserve(total);
  for (size_t i = 0; i < Lines.size(); ++i) {
    if (i) all += '\n';
    all += Lines[i];
  }
  return ToQ(all);
}
}  // namespace

void QtMemo::SetLines(const std::vector<std::string>& Lines) {
  const TProgramEdit program(*this);
  // (the widget's own load: at once, with no history of edits)
  setPlainText(Joined(Lines));
  // Set after the load, as the text loaded cannot tell the two cases and a change signal may clear
  // the flag.
  oneEmptyLine_ = Lines.size() == 1 && Lines[0].empty();
}

void QtMemo::PutAll(const std::vector<std::string>& Lines) {
  const TProgramEdit program(*this);
  const MemoEdit step(this);
  QTextCursor cur(document());
  cur.select(QTextCursor::Document);
  if (Lines.empty())
    cur.removeSelectedText();
  else
    cur.insertText(Joined(Lines));
  oneEmptyLine_ = Lines.size() == 1 && Lines[0].empty();
}

void QtMemo::ReplaceLines(const std::vector<std::string>& Lines) {
  PutAll(Lines);
  KeepCaret(0, 0);
}

void QtMemo::BeginEdit() {
  // Inner calls are just counted; the outermost opens the edit block, and step_ is kept so that
  // the same cursor closes it.
  if (edits_++ > 0) return;
  step_ = QTextCursor(document());
  step_.beginEditBlock();
}

void QtMemo::EndEdit() {
  // An EndEdit without a BeginEdit does nothing. The depth is 0 from here on, so the KeepCaret
  // below sets the caret instead of holding it again.
  if (edits_ == 0 || --edits_ > 0) return;
  // (the document tells its changes at the step's end: they are the program's)
  const TProgramEdit program(*this);
  step_.endEditBlock();
  step_ = QTextCursor();
  if (const std::optional<std::pair<int, int>> c = std::exchange(caret_, std::nullopt))
    KeepCaret(c->first, c->second);
  // Comes after the caret is set, so that the view scrolls to its new place.
  if (std::exchange(scroll_, false)) ensureCursorVisible();
}

void QtMemo::CaretPos(int& L, int& C) const {
  // While a caret is held it is the answer, as the widget's cursor has not moved yet. Several
  // changes in one step thus build on each other's caret.
  if (caret_) {
    L = caret_->first;
    C = caret_->second;
    return;
  }
  if (document()->isEmpty()) {
    L = C = 0;
    return;
  }
  const QTextCursor cur = textCursor();
  L = cur.blockNumber();
  C = cur.positionInBlock();
}

void QtMemo::SetCaret(int L, int C) { KeepCaret(L, C); }

bool QtMemo::HasSelection() const { return textCursor().hasSelection(); }

std::string QtMemo::SelectedText() const {
  QString s = textCursor().selectedText();
  // Qt parts the lines of a selection with U+2029; outside the memo a line break is CR LF.
  s.replace(QChar(0x2029), QStringLiteral("\r\n"));
  return FromQ(s);
}

void QtMemo::SelectAll() { selectAll(); }

void QtMemo::InsertText(const std::string& Text) {
  const TProgramEdit program(*this);
  {
    const MemoEdit step(this);
    if (caret_ && LineCount() > 0) {
      // (at the caret put earlier in the step)
      const QTextBlock blk = document()->findBlockByNumber(std::clamp(caret_->first, 0, LineCount() - 1));
      QTextCursor cur(blk);
      cur.setPosition(blk.position() + std::clamp(caret_->second, 0, std::max(0, blk.length() - 1)));
      cur.insertText(ToLf(Text));
      caret_ = {cur.blockNumber(), cur.positionInBlock()};
    } else {
      // With no caret held the widget's own cursor is used, and a selection there is replaced.
      textCursor().insertText(ToLf(Text));
    }
  }
  // Stands outside the braces: this call's own step is over by then, and the scroll waits just for
  // a step opened further out.
  ScrollCaretIntoView();
}

int QtMemo::TopLine() const { return firstVisibleBlock().blockNumber(); }

void QtMemo::SetTopLine(int L) { verticalScrollBar()->setValue(std::max(L, 0)); }

int QtMemo::VisibleLineCount() const {
  const int h = fontMetrics().lineSpacing();
  // Counts whole lines: a height of 200 with a spacing of 16 gives 12.
  return h > 0 ? viewport()->height() / h : 0;
}

void QtMemo::ScrollCaretIntoView() {
  if (edits_ > 0)
    scroll_ = true;
  else
    ensureCursorVisible();
}

// Tells the memo's own state: isVisible() would also be false while a parent window is not shown.
bool QtMemo::Visible() const { return !isHidden(); }

void QtMemo::SetVisible(bool On) { setVisible(On); }

bool QtMemo::ParentVisible() const { return parentWidget() ? !parentWidget()->isHidden() : true; }

std::string QtMemo::Name() const { return FromQ(objectName()); }

std::string QtMemo::ParentName() const {
  return parentWidget() ? FromQ(parentWidget()->objectName()) : std::string();
}

void QtMemo::BeginUpdate() {
  if (updates_++ == 0) setUpdatesEnabled(false);
}

void QtMemo::EndUpdate() {
  // Painting comes back with the outermost EndUpdate; one without a BeginUpdate is ignored.
  if (updates_ > 0 && --updates_ == 0) setUpdatesEnabled(true);
}

bool QtMemo::ReadOnly() const { return isReadOnly(); }

void QtMemo::SetReadOnly(bool On) { setReadOnly(On); }

uint32_t QtMemo::Color() const {
  const QColor c = palette().color(QPalette::Base);
  // Red is the low byte, then green, then blue: pure red is 0x0000FF and pure blue 0xFF0000.
  // SetColor reads the same order and drops the bits above the 24th.
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

void QtMemo::SetColor(uint32_t C) {
  QPalette p = palette();
  p.setColor(QPalette::Base, QColor(static_cast<int>(C & 0xFF), static_cast<int>((C >> 8) & 0xFF),
                                    static_cast<int>((C >> 16) & 0xFF)));
  setPalette(p);
}

void QtMemo::SetFont(const std::string& Name, int Charset, int Height) {
  fontName_ = Name;
  fontCharset_ = Charset;
  fontHeight_ = Height;
  QFont f(ToQ(Name));
  // The hint and the fixed pitch steer Qt to a fixed-width font when the named one is not there.
  // Charset is just kept for FontCharset, and a Height of 0 or less leaves the default size.
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  if (Height > 0) f.setPixelSize(Height);
  setFont(f);
}

bool QtMemo::Focused() const { return hasFocus(); }

void QtMemo::SetFocus() {
  if (ProgramMayFocus()) setFocus();
}

void QtMemo::Post(std::function<void()> Fn) {
  // Queued, so Fn runs from the event loop after the present event, not inside this call. With the
  // memo as its context, a call still waiting is dropped when the memo is destroyed.
  QMetaObject::invokeMethod(
      this, [Fn = std::move(Fn)] { if (Fn) Fn(); }, Qt::QueuedConnection);
}

namespace {
// A key that only types or moves in the memo's own text (its commands open files, read the
// program's data and are another event).
bool TypingKey(const QKeyEvent* E) {
  // Shift and the keypad flag are set aside, so Shift with an arrow and the keypad digits count as
  // typing too.
  const Qt::KeyboardModifiers m = E->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  const int k = E->key();
  if (m == Qt::ControlModifier)
    return k == Qt::Key_A || k == Qt::Key_C || k == Qt::Key_V || k == Qt::Key_X ||
           k == Qt::Key_Z || k == Qt::Key_Y || k == Qt::Key_D || k == Qt::Key_T;
  if (m != Qt::NoModifier) return false;
  switch (k) {
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Insert: case Qt::Key_Left:
    case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Tab: case Qt::Key_Shift:
      return true;
    default:
      break;
  }
  const QString t = E->text();
  // Enter gives a CR, which is not printable, so it does not count as typing and goes on to the
  // handler's MemoLineKey.
  return t.size() == 1 && t.at(0).isPrint();
}
// A key the widget itself would answer by changing the text.
bool EditingKey(QKeyEvent* E) {
  // Asks Qt for the platform's own bindings, so each shortcut of a cut or an undo is found.
  // Copying and selecting are absent, as they leave the text alone.
  for (QKeySequence::StandardKey k :
       {QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
        QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine, QKeySequence::InsertParagraphSeparator,
        QKeySequence::InsertLineSeparator})
    if (E->matches(k)) return true;
  const QString t = E->text();
  // Tab is named apart because it is not a printable character.
  return !t.isEmpty() && (t.at(0).isPrint() || t.at(0) == QChar('\t')) &&
         !(E->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
}  // namespace

bool HasPasteText(const QMimeData* Source) {
  return Source && !Source->formats().isEmpty() && Source->hasText() && !Source->text().isEmpty();
}

void QtMemo::SetHandler(MemoHandler* Handler) {
  handler_ = Handler;
  // actions_ exists just while there is a handler; the event methods test handler_ before they use
  // it, so the two must be set and cleared together.
  actions_.reset();
  if (!Handler) return;
  actions_ = std::make_unique<TActionSource>("Ed");
  // (the sources' list raises these as a user would: the actions with a key of each kind)
  actions_->Add("Typing", "OnKeyDown", "TMemo", [this] { if (handler_) handler_->MemoKeyDown('1', false, false, false); }, this);
  // The flags are shift, ctrl, alt in this order: the sample command is Ctrl+Enter.
  actions_->Add("Command", "OnKeyDown", "TMemo", [this] { if (handler_) handler_->MemoKeyDown(0x0D, false, true, false); }, this);
  actions_->Add("Lines", "OnKeyDown", "TMemo", [this] { if (handler_) handler_->MemoKeyDown(vk::F6, false, false, false); }, this);
  actions_->Add("Mouse", "OnMouseDown", "TMemo", [this] { if (handler_) handler_->MemoClick(); }, this);
  actions_->Add("Mouse", "OnDblClick", "TMemo", [this] { if (handler_) handler_->MemoDoubleClick(); }, this);
  // One notch of a usual wheel, turned towards the user.
  actions_->Add("Wheel", "OnWheel", "TMemo", [this] { if (handler_) handler_->MemoWheel(-120); }, this);
}

void QtMemo::keyPressEvent(QKeyEvent* E) {
  const uint16_t key = VirtualKeyOf(E);
  const Qt::KeyboardModifiers m = E->modifiers();
  const bool shift = m & Qt::ShiftModifier, ctrl = m & Qt::ControlModifier,
             alt = m & Qt::AltModifier;
  // CapsLock has no portable query: a letter typed without modifiers tells its state.
  const QString t = E->text();
  if (t.size() == 1 && t.at(0).isLetter() && !shift && !ctrl && !alt)
    SetLockKeyOn('C', t.at(0).isUpper());
  if (handler_ && key != 0) {
    // Shared with the action, which then owns the flag as well and does not point into this call's
    // frame.
    auto handled = std::make_shared<bool>(false);
    // (a key the handler says only edits the memo's lines is of its own kind)
    const char* kind = TypingKey(E)                                            ? "Typing"
                       : handler_->MemoLineKey(key, shift, ctrl, alt) ? "Lines"
                                                                              : "Command";
    const bool ran = actions_->Pass(kind, "OnKeyDown", "TMemo",
                                    [this, handled, key, shift, ctrl, alt] {
                                      if (handler_) *handled = handler_->MemoKeyDown(key, shift, ctrl, alt);
                                    },
                                    this);
    // A key whose action did not run is swallowed as a handled one is, so the widget does not act
    // on it behind the gate.
    if (!ran || *handled) {
      E->accept();
      return;
    }
  }
  // Shift+Enter: a new line of the memo (the widget's own would be a separator inside the line;
  // the handler has counted it)
  if ((E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) && shift && !ctrl && !alt) {
    if (!isReadOnly()) {
      // Keeps the change signal from reporting the same edit to the handler again.
      const TProgramEdit counted(*this);
      textCursor().insertText(QStringLiteral("\n"));
      ensureCursorVisible();
    }
    E->accept();
    return;
  }
  // a key the handler left to the widget that would change the text (a cut, an undo, a paste)
  if (handler_ && !isReadOnly() && EditingKey(E) && !MayEdit(true)) {
    E->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(E);
}

bool QtMemo::canInsertFromMimeData(const QMimeData* Source) const {
  return HasPasteText(Source);
}

void QtMemo::insertFromMimeData(const QMimeData* Source) {
  // (a paste, a drop and the mouse's selection paste all come here; with nothing to paste, say an
  // empty clipboard or X selection, which comes with no formats at all, nothing happens: the
  // widget's own paste would fail on such a source)
  if (!HasPasteText(Source) || isReadOnly()) return;
  // Asked after the test for text, so that no refusal is said where there was nothing to paste.
  // The insertion below runs without a TProgramEdit, and so the handler learns of it through the
  // change signal.
  if (!MayEdit(true)) return;
  textCursor().insertText(Lf(Source->text()));
  ensureCursorVisible();
}

template <class F> void QtMemo::Locked(F&& Fn) {
  const Qt::TextInteractionFlags flags = textInteractionFlags();
  // Asks quietly, as moving the mouse is no attempt to edit. A read-only memo has no TextEditable
  // flag, so it is left as it is. The flags come back once Fn returns.
  const bool lock = handler_ && (flags & Qt::TextEditable) && !MayEdit(false);
  if (lock) setTextInteractionFlags(flags & ~Qt::TextEditable);
  Fn();
  if (lock) setTextInteractionFlags(flags);
}

void QtMemo::mouseMoveEvent(QMouseEvent* E) {
  Locked([&] { QPlainTextEdit::mouseMoveEvent(E); });
}

void QtMemo::contextMenuEvent(QContextMenuEvent* E) {
  Locked([&] { QPlainTextEdit::contextMenuEvent(E); });
}

void QtMemo::inputMethodEvent(QInputMethodEvent* E) {
  // A committed text is typed text: under the handler's lock only the composition is shown. The
  // composition alone changes no text (the widget marks its line changed all the same).
  const bool commits = E && (!E->commitString().isEmpty() || E->replacementLength() != 0);
  if (commits && handler_ && !isReadOnly() && !MayEdit(true)) {
    // The new event carries the composition but no commit string, so the refused text does not get
    // in.
    QInputMethodEvent e(E->preeditString(), E->attributes());
    const TProgramEdit composition(*this);
    QPlainTextEdit::inputMethodEvent(&e);
    return;
  }
  // Optional because the guard is wanted just for a bare composition, yet must last until the
  // widget has handled the event at the end of the method.
  std::optional<TProgramEdit> composition;
  if (!commits) composition.emplace(*this);
  // (a committed text with a line break starts lines as typed text does)
  if (E && (E->commitString().contains(QChar(QChar::LineSeparator)) ||
            E->commitString().contains(QChar(QChar::ParagraphSeparator)))) {
    QInputMethodEvent e(E->preeditString(), E->attributes());
    // The replaced range is passed on unchanged; just the separators in the text become LF.
    e.setCommitString(Lf(E->commitString()), E->replacementStart(), E->replacementLength());
    QPlainTextEdit::inputMethodEvent(&e);
    return;
  }
  QPlainTextEdit::inputMethodEvent(E);
}

void QtMemo::keyReleaseEvent(QKeyEvent* E) {
  QPlainTextEdit::keyReleaseEvent(E);
  // A held key sends repeated releases; the handler gets the real one. It comes here directly, not
  // through actions_.
  if (E->isAutoRepeat() || !handler_) return;
  const Qt::KeyboardModifiers m = E->modifiers();
  handler_->MemoKeyUp(VirtualKeyOf(E), m & Qt::ShiftModifier, m & Qt::ControlModifier,
                      m & Qt::AltModifier);
}

void QtMemo::mousePressEvent(QMouseEvent* E) {
  // Puts the caret where the right button was pressed, which drops a selection.
  if (E->button() == Qt::RightButton) setTextCursor(cursorForPosition(E->position().toPoint()));
  // The widget goes first, so the caret is already in its new place when MemoClick runs.
  QPlainTextEdit::mousePressEvent(E);
  if (handler_) actions_->Pass("Mouse", "OnMouseDown", "TMemo", [this] { if (handler_) handler_->MemoClick(); }, this);
}

void QtMemo::mouseDoubleClickEvent(QMouseEvent* E) {
  if (E->button() == Qt::LeftButton && handler_) {
    auto handled = std::make_shared<bool>(false);
    // Here the handler goes before the widget, whose own answer, selecting the word, follows just
    // when the click was left to it.
    const bool ran = actions_->Pass("Mouse", "OnDblClick", "TMemo", [this, handled] {
      if (handler_) *handled = handler_->MemoDoubleClick();
    }, this);
    if (!ran || *handled) {
      E->accept();
      return;
    }
  }
  QPlainTextEdit::mouseDoubleClickEvent(E);
}

void QtMemo::wheelEvent(QWheelEvent* E) {
  if (handler_) {
    auto handled = std::make_shared<bool>(false);
    const int d = E->angleDelta().y();
    const bool ran = actions_->Pass("Wheel", "OnWheel", "TMemo", [this, handled, d] {
      if (handler_) *handled = handler_->MemoWheel(d);
    }, this);
    // A turn the handler took, or one whose action did not run, does not scroll the text.
    if (!ran || *handled) {
      E->accept();
      return;
    }
  }
  QPlainTextEdit::wheelEvent(E);
}

}  // namespace platform
