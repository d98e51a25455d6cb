/*
 * Reads, edits and measures vertical blocks of a text table kept as a list of lines, with rows and
 * character positions counted from 1. The edits hand a per-line function to EditRows, which limits
 * the row range to the list, while the text readers use BlockText, which yields a line even for
 * rows outside it. Cutting collects the text and then deletes the block; inserting text splits it
 * into lines and inserts them as a list. For the column structure, each line becomes a series of
 * spans, MeasureRows merges these over the rows, and the result is stored in TTextTabStruct for
 * lookup by position.
 */
#include "foundation/cvTabCol.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "foundation/cvLit.h"
#include "foundation/cvSL.h"
#include "foundation/cvStr.h"
#include "foundation/cvTab.h"

namespace {

const std::string kCRLF = "\r\n";

TCharSet BlankTab() { return MakeCharSet(" \t"); }

bool HasRow(const TStringList* SL, int32_t r) { return SL && r >= 1 && r <= SL->Count(); }

// Up to Width characters from Col; positions before 1 hold no characters.
std::string Piece(const std::string& s, int32_t Col, int32_t Width) {
  // The part of the block left of the line is taken off the width: Col = -1 with Width = 5 covers
  // positions -1..3, so Col becomes 1 and Width 3.
  if (Col < 1) {
    Width += Col - 1;
    Col = 1;
  }
  return SubN(s, Col, Width);
}

// Characters 1..P-1, the text, then the rest from P; a shorter line gets the text at its end.
std::string InsertAt(const std::string& s, int32_t P, const std::string& text) {
  // P is tested before the cast: a negative P - 1 would become a huge size_t, and the text would
  // land at the end instead of the front.
  const size_t at = P < 1 ? 0 : std::min(static_cast<size_t>(P - 1), s.size());
  std::string r = s;
  r.insert(at, text);
  return r;
}

// Characters 1..P-1 and P+W..end.
std::string RemoveAt(const std::string& s, int32_t P, int32_t W) {
  // The sum is made in 64 bits so that P + W cannot overflow. The range is then cut to the line: P
  // = 0, W = 3 on "abcdef" gives [1, 3) and removes "ab".
  int64_t b = P, e = static_cast<int64_t>(P) + W;  // [b, e) 1-based
  b = std::max<int64_t>(b, 1);
  e = std::min<int64_t>(e, static_cast<int64_t>(s.size()) + 1);
  if (e <= b) return s;
  std::string r = s;
  r.erase(static_cast<size_t>(b - 1), static_cast<size_t>(e - b));
  return r;
}

// Each existing row From..To replaced by f(row number, line).
template <class F>
void EditRows(TStringList* SL, int32_t From, int32_t To, F f) {
  // A missing list is simply no work, so callers without a message of their own need no test
  // before calling.
  if (!SL) return;
  const int32_t lo = std::max(From, 1), hi = std::min(To, SL->Count());
  for (int32_t r = lo; r <= hi; ++r) SL->Put(r - 1, f(r, (*SL)[r - 1]));
}

// The block's pieces, each through f, one per row followed by CR LF.
template <class F>
std::string BlockText(const TStringList* SL, int32_t From, int32_t To, int32_t Col, int32_t Width,
                      F f, const std::string& missing) {
  // The range is not limited to the list: the result has To - From + 1 lines, so its line k still
  // belongs to row From + k - 1.
  std::string text;
  for (int32_t r = From; r <= To; ++r) {
    text += HasRow(SL, r) ? f(Piece((*SL)[r - 1], Col, Width)) : missing;
    text += kCRLF;
  }
  return text;
}

// Start and end (position after it) of each cell of a row, measured over rows From..To.
struct Span {
  int32_t s, e;
};

// The minima start at INT32_MAX and the maxima at 0, so the first cell measured replaces all four.
struct ColMeasure {
  int32_t Start = INT32_MAX, End = 0, Len = 0, Gap = INT32_MAX;
};

// False when neighbouring columns overlap anywhere in the block, even if no single row shows it:
// "ab c" and "abcd e" give column one an End of 5 and column two a Start of 4. Columns that just
// touch pass. Cells beyond the n-th are ignored, and a shorter row adds nothing to the columns it
// lacks. From..To must lie inside the list.
template <class Spans>
bool MeasureRows(const TStringList& SL, int32_t From, int32_t To, size_t n, Spans spans,
                 std::vector<ColMeasure>& cols) {
  cols.assign(n, ColMeasure{});
  for (int32_t r = From; r <= To; ++r) {
    const std::vector<Span> sp = spans(SL[r - 1]);
    // Starting at 1 makes the first column's gap its indentation: a word at position 3 has a gap
    // of 2.
    int32_t prevEnd = 1;
    for (size_t i = 0; i < sp.size() && i < n; ++i) {
      ColMeasure& c = cols[i];
      c.Start = std::min(c.Start, sp[i].s);
      c.End = std::max(c.End, sp[i].e);
      c.Len = std::max(c.Len, sp[i].e - sp[i].s);
      c.Gap = std::min(c.Gap, sp[i].s - prevEnd);
      prevEnd = sp[i].e;
    }
  }
  for (size_t i = 1; i < n; ++i)
    if (cols[i].Start < cols[i - 1].End) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Column blocks as text

void SLColBlockText(const TStringList* SL, int32_t From, int32_t To, int32_t Col, int32_t Width,
                    std::string& Text) {
  // Rows outside the list become Width blanks, keeping the block rectangular; a negative Width
  // must be raised to 0 before the cast.
  Text = BlockText(
      SL, From, To, Col, Width, [](const std::string& p) { return p; },
      std::string(static_cast<size_t>(std::max(Width, 0)), ' '));
}

void SLColBlockTrim(const TStringList* SL, int32_t From, int32_t To, int32_t Col, int32_t Width,
                    std::string& Text) {
  Text = BlockText(SL, From, To, Col, Width, TrimCtl, std::string());
}

void SLColBlockNum(const TStringList* SL, int32_t From, int32_t To, int32_t Col, int32_t Width,
                   std::string& Text) {
  // Trimming comes first because NumToLocale judges the whole string. With ExcelDecPoint set to a
  // comma, "1.5-3" becomes "1,5E-3".
  Text = BlockText(
      SL, From, To, Col, Width, [](const std::string& p) { return NumToLocale(TrimCtl(p)); },
      std::string());
}

// ---------------------------------------------------------------------------------------------
// Column edits

void SLColMoveRight(TStringList* SL, int32_t From, int32_t To, int32_t N) {
  if (!SL) {
    CvStrBox("SLColMoveRight исходный список строк не задан!"_cp);
    return;
  }
  EditRows(SL, From, To, [N](int32_t, const std::string& s) {
    // Only the N-th word and what follows it shift; a row without such a word stays as it is.
    const int32_t P = WordPos(s, N);
    return P > 0 ? InsertAt(s, P, " ") : s;
  });
}

void SLColMoveLeft(TStringList* SL, int32_t From, int32_t To, int32_t N) {
  if (!SL) return;
  // The first pass changes nothing and leaves at the first row that has no room, so either all
  // rows with an N-th word move or none does.
  const int32_t lo = std::max(From, 1), hi = std::min(To, SL->Count());
  for (int32_t r = lo; r <= hi; ++r) {
    const std::string& s = (*SL)[r - 1];
    const int32_t P = WordPos(s, N);
    if (P == 0) continue;
    // From the second word on, two blanks must stand before the word, so that one is left as
    // separator: "a  b" may become "a b", but no further. The first word needs just one. The tests
    // on P keep the indexes inside the line.
    const bool ok = N > 1 ? P >= 3 && s[static_cast<size_t>(P - 2)] == ' ' &&
                                s[static_cast<size_t>(P - 3)] == ' '
                          : P >= 2 && s[static_cast<size_t>(P - 2)] == ' ';
    if (!ok) return;
  }
  EditRows(SL, From, To, [N](int32_t, const std::string& s) {
    const int32_t P = WordPos(s, N);
    return P > 0 ? RemoveAt(s, P - 1, 1) : s;
  });
}

void SLColSwap(TStringList* SL, int32_t From, int32_t To, int32_t W2, int32_t P2, int32_t W1,
               int32_t P1) {
  // The left block (P1, W1) must end at or before the start of the right one (P2, W2); touching
  // blocks are allowed.
  if (W1 < 1 || W2 < 1 || P1 < 1 || P1 + W1 > P2) return;
  EditRows(SL, From, To, [=](int32_t, const std::string& line) {
    std::string s = line;
    const size_t need = static_cast<size_t>(P2 + W2 - 1);
    const bool padded = s.size() < need;
    // A short line is filled up so that both blocks exist and substr stays in range. Afterwards
    // such a line loses its trailing blanks, while a line that was long enough keeps them. "ab cd"
    // with P1 = 1, P2 = 4 and both widths 2 gives "cd ab".
    if (padded) s.resize(need, ' ');
    const size_t p1 = static_cast<size_t>(P1 - 1), w1 = static_cast<size_t>(W1);
    const size_t p2 = static_cast<size_t>(P2 - 1), w2 = static_cast<size_t>(W2);
    std::string r = s.substr(0, p1) + s.substr(p2, w2) + s.substr(p1 + w1, p2 - p1 - w1) +
                    s.substr(p1, w1) + s.substr(p2 + w2);
    if (padded)
      while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
  });
}

void SLColNumber(TStringList* SL, int32_t From, int32_t To, int32_t Col) {
  if (To < From) return;
  // Two more than the digits of the highest number: 12 rows give W = 4. Numbers count from From,
  // even if From lies before the list.
  const int32_t W = static_cast<int32_t>(IntStr(To - From + 1).size()) + 2;
  EditRows(SL, From, To, [=](int32_t r, const std::string& s) {
    return InsertAt(s, Col, I64PadSt(W, r - From + 1));
  });
}

void SLColCut(TStringList* SL, int32_t From, int32_t To, int32_t Col, int32_t Width,
              std::string& Text) {
  Text.clear();
  if (!SL) return;
  const int32_t lo = std::max(From, 1), hi = std::min(To, SL->Count());
  // The text must be gathered before SLColDelete removes it. Unlike in BlockText, rows outside the
  // list add no line.
  for (int32_t r = lo; r <= hi; ++r) Text += Piece((*SL)[r - 1], Col, Width) + kCRLF;
  SLColDelete(SL, Width, From, To, Col);
}

void SLColPaste(TStringList* SL, const std::string& Text, int32_t From, int32_t To, int32_t Col) {
  if (Text.empty()) return;
  // The whole Text goes into each row, line ends included; SLColInsertText is the one that spreads
  // lines over rows.
  EditRows(SL, From, To, [&](int32_t, const std::string& s) { return InsertAt(s, Col, Text); });
}

void SLColDelete(TStringList* SL, int32_t Width, int32_t From, int32_t To, int32_t Col) {
  if (Width <= 0) return;
  EditRows(SL, From, To, [=](int32_t, const std::string& s) { return RemoveAt(s, Col, Width); });
}

void SLColInsertSL(TStringList* SL, const TStringList* List, int32_t From, int32_t To,
                   int32_t Col) {
  if (!List || List->Count() == 0) return;
  int32_t M = 0;
  // One line starting with a non-blank is enough to put a separating blank before the column in
  // all rows. Lines "7" and "12" give M = 2, so a row past them receives " 00".
  bool lead = false;
  for (int i = 0; i < List->Count(); ++i) {
    const std::string& s = (*List)[i];
    M = std::max(M, static_cast<int32_t>(s.size()));
    if (!s.empty() && s[0] != ' ') lead = true;
  }
  const std::string Lead = lead ? " " : "";
  const std::string Trail = Col == 1 ? " " : "";
  // Rows past the list's lines: M zeros after the lead blank; lines that bring their own blank
  // in front (a right-aligned column) get a "0" right-aligned in M, so that the filler keeps that
  // blank and never runs into the column before it (all-blank lines: blanks).
  const std::string Filler = lead    ? std::string(static_cast<size_t>(M), '0')
                             : M > 1 ? PadLeft("0", M)
                                     : std::string(static_cast<size_t>(M), ' ');
  EditRows(SL, From, To, [&](int32_t r, const std::string& s) {
    // The list index counts from From, so rows cut off before the list use up their lines too.
    const int32_t k = r - From;
    const std::string body = k < List->Count()
                                 ? (M > 0 ? PadRightMark((*List)[k], M) : std::string())
                                 : Filler;
    return InsertAt(s, Col, Lead + body + Trail);
  });
}

void SLColInsertText(TStringList* SL, const std::string& Text, int32_t From, int32_t To,
                     int32_t Col) {
  if (Text.empty()) return;
  // CR LF is also what SLColCut writes, so a cut block can be put back row by row.
  std::unique_ptr<TStringList> list = SplitByStr(Text, kCRLF);
  SLColInsertSL(SL, list.get(), From, To, Col);
}

// ---------------------------------------------------------------------------------------------
// The column structure

int TTextTabStruct::AddCol(int32_t Gap, int32_t Start, int32_t Width) {
  // The index returned counts from 0, whereas GetIC and GetBeWi number columns from 1.
  cols_.push_back({Gap, Start, Width});
  return Count() - 1;
}

int32_t TTextTabStruct::GetIC(int32_t Pos) const {
  // The gap before a column belongs to it. With columns of Gap 1, Start 2 and Gap 2, Start 7, the
  // second begins at 5: Pos 4 gives 1 and Pos 5 gives 2. The result is 0 before the first column
  // and Count() after the last. Columns must be in ascending order.
  for (int i = 0; i < Count(); ++i)
    if (cols_[static_cast<size_t>(i)].Start - cols_[static_cast<size_t>(i)].Gap > Pos) return i;
  return Count();
}

void TTextTabStruct::GetBeWi(int32_t IC, int32_t& Gap, int32_t& Start, int32_t& Width) const {
  if (IC < 1 || IC > Count()) {
    Gap = Start = Width = 0;
    CvStrBox("TextTabStruct.GetBeWi текущая строка IC="_cp + IntStr(IC) + " вне строчек! NC="_cp +
             IntStr(Count()));
    return;
  }
  const TTextTabCol& c = cols_[static_cast<size_t>(IC - 1)];
  Gap = c.Gap;
  Start = c.Start;
  Width = c.Width;
}

void TTextTabStruct::ClearCols(TTextTabStruct* TT) {
  if (TT) TT->ClearCols();
}

int32_t TTextTabStruct::GetIC(const TTextTabStruct* TT, int32_t Pos) {
  if (!TT) {
    CvStrBox("cvStr.TextTabStruct.GetIC(" + IntStr(Pos) + ") Структура Not Assigned!"_cp);
    return 0;
  }
  return TT->GetIC(Pos);
}

void TTextTabStruct::GetBeWi(const TTextTabStruct* TT, int32_t IC, int32_t& Gap, int32_t& Start,
                             int32_t& Width) {
  // Without a structure the three outputs keep the caller's values, whereas a bad IC sets them to
  // 0.
  if (!TT) {
    CvStrBox("cvStr.TextTabStruct.GetBeWi(" + IntStr(IC) + ") Структура Not Assigned!"_cp);
    return;
  }
  TT->GetBeWi(IC, Gap, Start, Width);
}

void TabStructByWords(TTextTabStruct* Struct, const TStringList* SL, int32_t From, int32_t To) {
  if (!Struct) {
    CvStrBox("CurTT(1) Not Assigned!!!");
    return;
  }
  // Clearing comes first, so each later early return leaves an empty structure, also when columns
  // overlap. Row From fixes the number of columns.
  Struct->ClearCols();
  if (!(To > From) || !HasRow(SL, From)) return;
  To = std::min(To, SL->Count());
  const TCharSet bt = BlankTab();
  const size_t n = static_cast<size_t>(WordCountSet((*SL)[From - 1], bt));
  std::vector<ColMeasure> cols;
  const bool ok = MeasureRows(*SL, From, To, n, [&bt](const std::string& s) {
    std::vector<Span> sp;
    int32_t J = 1;
    for (;;) {
      std::string W;
      NextWordSet(s, J, bt, W);
      if (W.empty()) break;
      // J now stands just after the word, so a two-letter word with J = 5 spans [3, 5).
      sp.push_back({J - static_cast<int32_t>(W.size()), J});
    }
    return sp;
  }, cols);
  if (!ok) return;
  // Width is the longest single cell, not the whole extent: cells at [1, 3) and [3, 6) give 3, not
  // 5.
  for (const ColMeasure& c : cols) Struct->AddCol(c.Gap, c.Start, c.Len);
}

void TabStructByChar(TTextTabStruct* Struct, const TStringList* SL, int32_t From, int32_t To,
                     char Q, char C) {
  if (!Struct) {
    CvStrBox("CurTT(2) Not Assigned!!!");
    return;
  }
  Struct->ClearCols();
  if (!(To > From) || !HasRow(SL, From)) return;
  To = std::min(To, SL->Count());
  const size_t n = static_cast<size_t>(CountCols((*SL)[From - 1], Q, C));
  std::vector<ColMeasure> cols;
  bool ok;
  if (C == ' ') {
    const TCharSet bt = BlankTab();
    ok = MeasureRows(*SL, From, To, n, [&bt, Q](const std::string& s) {
      std::vector<Span> sp;
      int32_t J = 1;
      for (;;) {
        PassBlanc(s, J, bt);
        // The start is noted after the blanks are passed and before NextQWord moves J on.
        const int32_t start = J;
        std::string W;
        NextQWord(s, J, Q, W);
        if (W.empty()) break;
        sp.push_back({start, start + static_cast<int32_t>(W.size())});
      }
      return sp;
    }, cols);
  } else {
    // A field spans from after its separator up to the next separator (or the line's end).
    ok = MeasureRows(*SL, From, To, n, [C](const std::string& s) {
      std::vector<Span> sp;
      int32_t start = 1;
      // The loop runs one step past the last character to close the final field. Empty fields
      // count too: "a;;bc" split at ";" gives [1, 2), [3, 3) and [4, 6).
      for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == C) {
          sp.push_back({start, static_cast<int32_t>(i) + 1});
          start = static_cast<int32_t>(i) + 2;
        }
      return sp;
    }, cols);
  }
  if (!ok) return;
  // Here gap and width come from the merged extents, so the columns join without holes: extents
  // [1, 3) and [4, 7) give gaps 0 and 1, widths 2 and 3.
  int32_t prevEnd = 1;
  for (const ColMeasure& c : cols) {
    Struct->AddCol(c.Start - prevEnd, c.Start, c.End - c.Start);
    prevEnd = c.End;
  }
}
