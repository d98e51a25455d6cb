// The memo service over a QPlainTextEdit: UTF-8 in the widget, code page 1251 outside. Keys,
// clicks, double clicks and the wheel are offered to the memo's handler first, with keys given
// as virtual-key codes (platform::vk) whatever the system's keyboard layout is.
#pragma once
#include <QPlainTextEdit>
#include <QTextCursor>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/Memo.h"
#include "platform/qt/FormRegistry.h"

class QKeyEvent;

namespace platform {

// Whether a pasted or dropped source has text to insert (not so: none, no formats, empty text).
bool HasPasteText(const QMimeData* Source);

class QtMemo : public QPlainTextEdit, public Memo {
  Q_OBJECT

 public:
  explicit QtMemo(QWidget* Parent = nullptr);

  int LineCount() const override;
  std::string Line(int Index) const override;
  void SetLine(int Index, const std::string& Text) override;
  void InsertLine(int Index, const std::string& Text) override;
  void DeleteLine(int Index) override;
  std::vector<std::string> Lines() const override;
  void SetLines(const std::vector<std::string>& Lines) override;
  void ReplaceLines(const std::vector<std::string>& Lines) override;
  void BeginEdit() override;
  void EndEdit() override;

  void CaretPos(int& Line, int& Column) const override;
  void SetCaret(int Line, int Column) override;
  bool HasSelection() const override;
  std::string SelectedText() const override;
  void SelectAll() override;
  void InsertText(const std::string& Text) override;

  int TopLine() const override;
  void SetTopLine(int Line) override;
  int VisibleLineCount() const override;
  void ScrollCaretIntoView() override;
  bool Visible() const override;
  void SetVisible(bool On) override;
  bool ParentVisible() const override;
  std::string Name() const override;
  std::string ParentName() const override;
  void BeginUpdate() override;
  void EndUpdate() override;
  bool ReadOnly() const override;
  void SetReadOnly(bool On) override;
  uint32_t Color() const override;
  void SetColor(uint32_t Color) override;
  std::string FontName() const override { return fontName_; }
  int FontCharset() const override { return fontCharset_; }
  int FontHeight() const override { return fontHeight_; }
  void SetFont(const std::string& Name, int Charset, int Height) override;

  bool Focused() const override;
  void SetFocus() override;
  void SetHandler(MemoHandler* Handler) override;
  void Post(std::function<void()> Fn) override;

 protected:
  void keyPressEvent(QKeyEvent* E) override;
  void keyReleaseEvent(QKeyEvent* E) override;
  void mousePressEvent(QMouseEvent* E) override;
  void mouseDoubleClickEvent(QMouseEvent* E) override;
  void wheelEvent(QWheelEvent* E) override;
  bool canInsertFromMimeData(const QMimeData* Source) const override;
  void insertFromMimeData(const QMimeData* Source) override;
  void inputMethodEvent(QInputMethodEvent* E) override;
  void mouseMoveEvent(QMouseEvent* E) override;
  void contextMenuEvent(QContextMenuEvent* E) override;

 private:
  void KeepCaret(int Line, int Column);
  // The whole text replaced as one step of the undo.
  void PutAll(const std::vector<std::string>& Lines);
  // Whether the handler lets the memo change its own text (Tell: a refusal is said).
  bool MayEdit(bool Tell) const { return !handler_ || handler_->MemoMayEdit(Tell); }
  // Runs Fn with the widget's own editing off when the handler refuses edits (a drag out of the
  // memo then copies, the context menu offers no edit).
  template <class F> void Locked(F&& Fn);
  // Changes made through the calls of Memo (the program's), not reported to the handler.
  int program_ = 0;
  struct TProgramEdit {
    explicit TProgramEdit(QtMemo& M) : m(M) { ++m.program_; }
    ~TProgramEdit() { --m.program_; }
    TProgramEdit(const TProgramEdit&) = delete;
    TProgramEdit& operator=(const TProgramEdit&) = delete;
    QtMemo& m;
  };

  // the open step of the undo (BeginEdit), its depth
  int edits_ = 0;
  QTextCursor step_;
  // the caret put and the scroll asked while a step is open, made at its end
  std::optional<std::pair<int, int>> caret_;
  bool scroll_ = false;
  MemoHandler* handler_ = nullptr;
  // the handler's keys and mouse as events of the window "Ed", through the event gate
  std::unique_ptr<TActionSource> actions_;
  bool oneEmptyLine_ = false;  // an empty document holding one empty line (not none)
  int updates_ = 0;
  std::string fontName_ = "Courier";
  int fontCharset_ = 204;
  int fontHeight_ = 20;
};

// The virtual-key code of a key event: letters, digits, punctuation and the Russian letters
// give the code of their key on the standard keyboard; 0 for keys without one.
uint16_t VirtualKeyOf(const QKeyEvent* E);

}  // namespace platform
