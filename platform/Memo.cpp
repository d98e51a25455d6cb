/*
 * Holds the text as a vector of lines with one caret and a selection that is either everything or
 * nothing. Edits change lines_, keep the caret inside the text and end in Changed, which counts an
 * undo step or marks the open BeginEdit group; SetLines resets the count instead. Posted calls
 * wait in a queue until RunPosted.
 */
#include "platform/Memo.h"

#include <algorithm>
#include <utility>

namespace platform {

MemoryMemo::MemoryMemo(std::string Name, std::string ParentName)
    : name_(std::move(Name)), parentName_(std::move(ParentName)) {}

std::string MemoryMemo::Line(int Index) const {
  if (Index < 0 || Index >= LineCount()) return {};
  return lines_[static_cast<size_t>(Index)];
}

void MemoryMemo::SetLine(int Index, const std::string& Text) {
  if (Index < 0 || Index >= LineCount()) return;
  lines_[static_cast<size_t>(Index)] = Text;
  CutCaret();
  Changed();
}

void MemoryMemo::InsertLine(int Index, const std::string& Text) {
  if (Index < 0 || Index > LineCount()) Index = LineCount();
  lines_.insert(lines_.begin() + Index, Text);
  // After the insert, LineCount() - 1 is the old count, so an appended line leaves the caret
  // alone; a line put at or above the caret's line moves it down with its text.
  if (Index <= line_ && Index < LineCount() - 1) ++line_;
  selAll_ = false;
  CutCaret();
  Changed();
}

void MemoryMemo::DeleteLine(int Index) {
  if (Index < 0 || Index >= LineCount()) return;
  lines_.erase(lines_.begin() + Index);
  if (Index < line_) --line_;
  selAll_ = false;
  CutCaret();
  Changed();
}

void MemoryMemo::SetLines(const std::vector<std::string>& Lines) {
  lines_ = Lines;
  line_ = col_ = top_ = 0;
  selAll_ = false;
  steps_ = 0;
  stepChanged_ = false;
}

void MemoryMemo::ReplaceLines(const std::vector<std::string>& Lines) {
  lines_ = Lines;
  line_ = col_ = 0;
  selAll_ = false;
  Changed();
}

void MemoryMemo::Changed() {
  if (edits_ > 0)
    stepChanged_ = true;
  else
    ++steps_;
}

void MemoryMemo::EndEdit() {
  // Only the outermost EndEdit counts, and only if something changed: two edits in nested groups
  // give one step, an empty group none. An unmatched call does nothing.
  if (edits_ > 0 && --edits_ == 0 && std::exchange(stepChanged_, false)) ++steps_;
}

void MemoryMemo::CaretPos(int& Line, int& Column) const {
  Line = line_;
  Column = col_;
}

void MemoryMemo::CutCaret() {
  line_ = std::clamp(line_, 0, std::max(0, LineCount() - 1));
  col_ = std::clamp(col_, 0, static_cast<int>(Line(line_).size()));
}

void MemoryMemo::SetCaret(int Line, int Column) {
  line_ = Line;
  col_ = Column;
  selAll_ = false;
  CutCaret();
}

std::string MemoryMemo::SelectedText() const {
  if (!selAll_) return {};
  std::string s;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i) s += "\r\n";
    s += lines_[i];
  }
  return s;
}

bool MemoryMemo::InsertByUser(const std::string& Text) {
  // The handler is asked first, so a refusal leaves text, caret and undo count untouched.
  if (handler_ && !handler_->MemoMayEdit(true)) return false;
  InsertText(Text);
  if (handler_ && !Text.empty()) handler_->MemoEdited();
  return true;
}

void MemoryMemo::InsertText(const std::string& Text) {
  if (selAll_) {
    lines_.clear();
    line_ = col_ = 0;
    selAll_ = false;
  }
  if (lines_.empty()) lines_.emplace_back();
  std::string& cur = lines_[static_cast<size_t>(line_)];
  // The rest of the caret's line is held back and rejoined after the last inserted piece: with the
  // caret between ab and cd, x CR LF y gives abx and ycd, the caret after y.
  const std::string tail = cur.substr(static_cast<size_t>(col_));
  cur.erase(static_cast<size_t>(col_));
  size_t i = 0;
  while (i <= Text.size()) {
    size_t e = Text.find_first_of("\r\n", i);
    if (e == std::string::npos) e = Text.size();
    lines_[static_cast<size_t>(line_)] += Text.substr(i, e - i);
    col_ = static_cast<int>(lines_[static_cast<size_t>(line_)].size());
    if (e == Text.size()) break;
    if (Text[e] == '\r' && e + 1 < Text.size() && Text[e + 1] == '\n') ++e;
    i = e + 1;
    // The insertion may reallocate lines_ and invalidate cur, so the loop indexes the line anew
    // each time.
    lines_.insert(lines_.begin() + line_ + 1, std::string());
    ++line_;
    col_ = 0;
  }
  lines_[static_cast<size_t>(line_)] += tail;
  Changed();
}

void MemoryMemo::SetTopLine(int Line) { top_ = std::clamp(Line, 0, std::max(0, LineCount() - 1)); }

void MemoryMemo::ScrollCaretIntoView() {
  if (line_ < top_) top_ = line_;
  if (line_ >= top_ + visibleLines_) top_ = line_ - visibleLines_ + 1;
}

void MemoryMemo::EndUpdate() {
  if (updates_ > 0) --updates_;
}

void MemoryMemo::SetFont(const std::string& Name, int Charset, int Height) {
  fontName_ = Name;
  fontCharset_ = Charset;
  fontHeight_ = Height;
}

int MemoryMemo::RunPosted() {
  int n = 0;
  while (!posted_.empty()) {
    // Taken off the queue before it runs, so it may post more; those run in this same loop, which
    // ends only once nothing new is posted.
    auto fn = std::move(posted_.front());
    posted_.pop_front();
    if (fn) fn();
    ++n;
  }
  return n;
}

}  // namespace platform
