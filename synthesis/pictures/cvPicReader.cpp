/*
 * Hands out description lines as words, numbers and colours. Open or OpenLines loads the text,
 * NextLine selects a line, and the typed readers all take their text through Word, which advances
 * Pos and records LastWord and WordNo. Fail builds its message from that shared state and does not
 * return, so callers need no error checks. Two free functions split quest names and parse colour
 * texts.
 */
#include "synthesis/pictures/cvPicReader.h"

#include <cctype>

#include "platform/FileErr.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "plotting/cvGRAD.h"
#include "synthesis/cvSynServices.h"

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string CutComment(const std::string& S) {
  // The first "!" ends the text even inside a word, so no word can contain one.
  const size_t p = S.find('!');
  return TrimCtl(p == std::string::npos ? S : S.substr(0, p));
}

}  // namespace

void TPicReader::Open(const std::string& AFileName, const std::string& ATag) {
  FileName = AFileName;
  Tag = ATag;
  if (!platform::IsRegularFile(AFileName))
    ErrAbs("CLIN." + ATag + "(" + AFileName + ") Файла "_cp + AFileName + " нет!"_cp);
  TStringList L;
  L.LoadFromFile(AFileName);
  OpenLines(L.Lines(), AFileName, ATag);
}

// No line is current after this: Word returns an empty string until NextLine has succeeded.
void TPicReader::OpenLines(const std::vector<std::string>& Lines, const std::string& Name,
                           const std::string& ATag) {
  lines_ = Lines;
  FileName = Name;
  Tag = ATag;
  next_ = 0;
  LineNo = 0;
  Line.clear();
  LastWord.clear();
  Pos = 0;
}

bool TPicReader::NextLine() {
  while (next_ < lines_.size()) {
    const std::string l = CutComment(lines_[next_++]);
    if (l.empty() || IsAllInSet(DelBlanks(l), SepChars, 1)) continue;
    Line = l;
    // The index has already moved past this line, so it equals the 1-based number, with skipped
    // lines counted.
    LineNo = static_cast<int32_t>(next_);
    Pos = 0;
    WordNo = 0;
    LastWord.clear();
    return true;
  }
  Line.clear();
  Pos = 0;
  return false;
}

bool TPicReader::AtEnd() const {
  size_t p = static_cast<size_t>(Pos);
  while (p < Line.size() && Blank(Line[p])) ++p;
  return p >= Line.size();
}

std::string TPicReader::Word() {
  size_t p = static_cast<size_t>(Pos);
  while (p < Line.size() && Blank(Line[p])) ++p;
  const size_t b = p;
  while (p < Line.size() && !Blank(Line[p])) ++p;
  Pos = static_cast<int32_t>(p);
  LastWord = Line.substr(b, p - b);
  // Counted even when no word was left, so the error for a missing third number names word 3.
  ++WordNo;
  return LastWord;
}

std::string TPicReader::Rest() {
  const std::string r = TrimCtl(Line.substr(std::min(Line.size(), static_cast<size_t>(Pos))));
  Pos = static_cast<int32_t>(Line.size());
  return r;
}

int32_t TPicReader::Int() {
  const std::string w = Word();
  int32_t code = 0;
  const int32_t v = ValIntCode(w, code);
  if (code != 0) Fail(IntInputErrText(w, code));
  return v;
}

double TPicReader::Real() {
  const std::string w = Word();
  int32_t code = 0;
  const double v = ValRealCode(w, code);
  // Makes a missing number an error even if the conversion accepts an empty word.
  if (w.empty() && code == 0) code = 1;
  if (code != 0) Fail(RealInputErrText(w, code, WordNo));
  return v;
}

bool TPicReader::OptReal(double& V) {
  const int32_t pos = Pos, no = WordNo;
  const std::string last = LastWord;
  const std::string w = Word();
  // Restoring all three fields makes the look ahead invisible, and V keeps its old value. Any
  // other word must be a number: a bad one is fatal, not treated as absent.
  if (w.empty() || w[0] == '#') {
    Pos = pos;
    WordNo = no;
    LastWord = last;
    return false;
  }
  int32_t code = 0;
  V = ValRealCode(w, code);
  if (code != 0) Fail(RealInputErrText(w, code, WordNo));
  return true;
}

double TPicReader::RealIn(const std::string& What, double Lo, double Hi) {
  const double v = Real();
  // Written as a negation so that NaN, which fails both comparisons, is rejected too.
  if (!(v >= Lo && v <= Hi))
    Fail("число "_cp + What + " = <" + LastWord + "> вне пределов "_cp + I64Str(static_cast<int64_t>(Lo)) + ".." +
         I64Str(static_cast<int64_t>(Hi)));
  return v;
}

uint32_t TPicReader::Color(const std::string& What) {
  const std::string w = Word();
  uint32_t c = 0;
  if (!ParseColor(w, c)) Fail("ошибка в цвете "_cp + What + " = <" + w + ">");
  return c;
}

void TPicReader::Fail(const std::string& Text) {
  const std::string where = "\r\nфайл "_cp + FileName + ", строка "_cp + IntStr(LineNo) +
                            ", слово <"_cp + LastWord + ">";
  const std::string M = "CLIN.<" + Tag + ">-F-" + Text;
  // Must come before ErrAbs, which does not return. The column is the 1-based start of the last
  // word: Pos 7 after a word of 3 characters gives 5.
  Synthesis().OpenAt(M, FileName, LineNo, Pos - static_cast<int32_t>(LastWord.size()) + 1);
  ErrAbs(M + where);
}

void SplitQuestStep(const std::string& Text, std::string& Quest, int32_t& Step) {
  // Set first, so that each early return leaves the whole text and step 1. "a.b.12" gives "a.b"
  // and 12, while "a.x" and "a." stay whole.
  Quest = Text;
  Step = 1;
  const size_t p = Text.rfind('.');
  if (p == std::string::npos || p + 1 >= Text.size()) return;
  int32_t code = 0;
  const int32_t n = ValIntCode(Text.substr(p + 1), code);
  if (code != 0) return;
  Quest = Text.substr(0, p);
  Step = n;
}

bool ParseColor(const std::string& Word, uint32_t& Color) {
  if (Word.empty()) return false;
  if (Word[0] == '$') {
    // One to eight digits, which just fit 32 bits. The mask below then drops the top byte:
    // "$FF00FF80" gives 00FF80.
    if (Word.size() < 2 || Word.size() > 9) return false;
    uint32_t v = 0;
    for (size_t i = 1; i < Word.size(); ++i) {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(Word[i])));
      if (c >= '0' && c <= '9') v = v * 16 + static_cast<uint32_t>(c - '0');
      else if (c >= 'A' && c <= 'F') v = v * 16 + static_cast<uint32_t>(c - 'A' + 10);
      else return false;
    }
    Color = v & 0xFFFFFF;
    return true;
  }
  int32_t code = 0;
  const int32_t n = ValIntCode(Word, code);
  if (code != 0 || n < 0) return false;
  Color = TGRAF::IdxToColor(static_cast<uint32_t>(n)) & 0xFFFFFF;
  return true;
}
