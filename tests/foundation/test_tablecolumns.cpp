// Text-table columns: column blocks as text, column edits and the column structure.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTab.h"
#include "foundation/cvTabCol.h"
#include "platform/MsgBox.h"

namespace {

using Lines = std::vector<std::string>;

TStringList Make(const Lines& lines) {
  TStringList l;
  for (const auto& s : lines) l.Add(s);
  return l;
}

Lines Of(const TStringList& l) { return l.Lines(); }

// Holds the three numbers of a TTextTabCol so that a whole structure can be compared with one
// EXPECT_EQ. googletest finds the friend PrintTo by argument lookup and prints a mismatch as
// (Gap,Start,Width) instead of raw bytes.
struct Col {
  int32_t Gap, Start, Width;
  bool operator==(const Col&) const = default;
  friend void PrintTo(const Col& c, std::ostream* os) {
    *os << "(" << c.Gap << "," << c.Start << "," << c.Width << ")";
  }
};

// Items counts from 0, while GetIC and GetBeWi number the columns from 1, with 0 for no column.
std::vector<Col> Cols(const TTextTabStruct& tt) {
  std::vector<Col> c;
  for (int i = 0; i < tt.Count(); ++i) {
    const TTextTabCol& r = tt.Items(i);
    c.push_back({r.Gap, r.Start, r.Width});
  }
  return c;
}

class TableColumns : public ::testing::Test {
 protected:
  // ExcelDecPoint is a global that BlockText sets to a comma; without the reset, later tests in
  // the same program would inherit it.
  void TearDown() override { ExcelDecPoint = '.'; }
  // Texts in the order shown. Nothing clears them here, so a test compares the boxes of its whole
  // run, and one unexpected box fails it.
  Lines Boxes() const {
    Lines t;
    for (const auto& b : boxes.Shown()) t.push_back(b.text);
    return t;
  }
  platform::ScriptedMsgBoxes boxes;
};

// ---- column blocks as text ----

TEST_F(TableColumns, BlockText) {
  TStringList l = Make({"ab", "abcdef", " 1.5 \t", " 1.5-3 "});
  std::string t;
  // The numbers are first row, last row, start position and width, with rows and positions counted
  // from 1.
  SLColBlockText(&l, 1, 2, 1, 4, t);
  EXPECT_EQ(t, "ab\r\nabcd\r\n");  // a short row gives what it has
  SLColBlockText(&l, 4, 5, 2, 4, t);
  EXPECT_EQ(t, "1.5-\r\n    \r\n");  // a row beyond the list gives Width blanks
  // Row 0 lies outside the list just as a row past its end does, and also yields Width blanks.
  SLColBlockText(&l, 0, 0, 1, 3, t);
  EXPECT_EQ(t, "   \r\n");
  // The trimmed form strips the tab after 1.5 as well, and a row past the end becomes an empty
  // line instead of ten blanks.
  SLColBlockTrim(&l, 3, 5, 1, 10, t);
  EXPECT_EQ(t, "1.5\r\n1.5-3\r\n\r\n");
  ExcelDecPoint = ',';
  // Numbers take the decimal point from ExcelDecPoint, and 1.5-3 gains its E to become 1,5E-3; the
  // text cell abcdef passes through unchanged.
  SLColBlockNum(&l, 2, 4, 1, 10, t);
  EXPECT_EQ(t, "abcdef\r\n1,5\r\n1,5E-3\r\n");
}

// ---- column edits ----

TEST_F(TableColumns, MovesColumnsLeftAndRight) {
  // n is the number of the column to move, counted from 1 by words, not a character position.
  struct Case {
    const char* what;
    bool right;
    Lines in;
    int n;
    Lines out;
  } cases[] = {
      {"right", true, {"a b", "c d"}, 2, {"a  b", "c  d"}},
      {"right passes rows without the word", true, {"a b", "c"}, 2, {"a  b", "c"}},
      {"left", false, {"a  b"}, 2, {"a b"}},
      {"left keeps one blank between columns", false, {"a b"}, 2, {"a b"}},
      {"left needs room in every row", false, {"a  b", "c d"}, 2, {"a  b", "c d"}},
      {"left passes rows without the word", false, {"a  b", "c"}, 2, {"a b", "c"}},
      {"first column left", false, {" a b", "  c d"}, 1, {"a b", " c d"}},
      {"first column at the margin stays", false, {" a b", "c d"}, 1, {" a b", "c d"}},
  };
  for (const Case& c : cases) {
    TStringList l = Make(c.in);
    if (c.right)
      SLColMoveRight(&l, 1, 5, c.n);  // rows beyond the list are passed over
    else
      SLColMoveLeft(&l, 1, 5, c.n);
    EXPECT_EQ(Of(l), c.out) << c.what;
  }
  SLColMoveRight(nullptr, 1, 1, 1);
  // A missing list is reported by the right move but not by the left one, so a single box is
  // expected.
  SLColMoveLeft(nullptr, 1, 1, 1);
  EXPECT_EQ(Boxes(), (Lines{"SLColMoveRight исходный список строк не задан!"_cp}));
}

TEST_F(TableColumns, SwapsBlocks) {
  TStringList l = Make({"ab cde f", "ab cd", "x", "head"});
  // After the rows come width and start of one block, then width and start of the other: 3
  // characters at 4 and 2 at 1. Row 2 is read as "ab", a blank and "cd ", giving "cd ", a blank
  // and "ab". Row 4 is outside the range and stays.
  SLColSwap(&l, 1, 3, 3, 4, 2, 1);
  // A short row is padded for the exchange, so its columns stay in line with the others.
  EXPECT_EQ(Of(l), (Lines{"cde ab f", "cd  ab", "    x", "head"}));
  TStringList o = Make({"abcdef"});
  // Width 2 at 4 and width 4 at 1 share position 4.
  SLColSwap(&o, 1, 1, 2, 4, 4, 1);  // overlapping blocks: nothing
  // A block of width 0 also leaves the row alone.
  SLColSwap(&o, 1, 1, 0, 4, 2, 1);
  EXPECT_EQ(Of(o), (Lines{"abcdef"}));
}

TEST_F(TableColumns, NumbersRows) {
  TStringList l;
  for (int i = 1; i <= 12; ++i) l.Add("L" + std::to_string(i));
  // Numbering starts at 1 on the first row of the range, not at the row's own index. The field
  // here is two blanks plus the digits of the largest number: 10 rows give width 4, the 2 rows
  // below give width 3.
  SLColNumber(&l, 3, 12, 1);
  EXPECT_EQ(l[0], "L1");
  EXPECT_EQ(l[1], "L2");
  EXPECT_EQ(l[2], "   1L3");
  EXPECT_EQ(l[10], "   9L11");
  EXPECT_EQ(l[11], "  10L12");
  TStringList s = Make({"ab", "abcd"});
  SLColNumber(&s, 1, 2, 4);  // a short row gets the number at its end
  EXPECT_EQ(Of(s), (Lines{"ab  1", "abc  2d"}));
}

TEST_F(TableColumns, CutPasteDelete) {
  TStringList l = Make({"abcdef", "ab"});
  std::string t;
  // Start 3, width 2. Row 2 exists but ends before position 3, so it adds an empty line; rows 3
  // and 4 add nothing, whereas SLColBlockText would give blanks for them.
  SLColCut(&l, 1, 4, 3, 2, t);
  EXPECT_EQ(t, "cd\r\n\r\n");  // existing rows only
  EXPECT_EQ(Of(l), (Lines{"abef", "ab"}));

  // The one line XY goes into both rows. "ab" has no position 4, so the text is appended without
  // padding.
  SLColPaste(&l, "XY", 1, 2, 4);
  EXPECT_EQ(Of(l), (Lines{"abeXYf", "abXY"}));
  SLColPaste(&l, "", 1, 2, 1);
  EXPECT_EQ(Of(l), (Lines{"abeXYf", "abXY"}));

  // The width comes first here, then the rows and the start position: 2 characters from position
  // 4. "abXY" loses its last character because the cut runs past its end.
  SLColDelete(&l, 2, 1, 2, 4);
  EXPECT_EQ(Of(l), (Lines{"abef", "abX"}));
  // A zero or negative width must leave the rows untouched.
  SLColDelete(&l, 0, 1, 2, 1);
  SLColDelete(&l, -3, 1, 2, 1);
  EXPECT_EQ(Of(l), (Lines{"abef", "abX"}));
}

TEST_F(TableColumns, InsertsLinesAsColumn) {
  // list is the column to insert, rows the table that receives it, and col the position in the
  // table where it goes.
  struct Case {
    const char* what;
    Lines list;
    Lines rows;
    int col;
    Lines out;
  } cases[] = {
      {"lead and trail blanks, zeros for missing lines", {"7", "8"}, {"a", "b", "c"}, 1,
       {" 7 a", " 8 b", " 0 c"}},
      {"padded to the longest line", {"1", "22"}, {"ab", "cd"}, 2, {"a 1 b", "c 22d"}},
      {"lines starting with a blank need no lead", {" 1", " 2"}, {"ab", "cd"}, 2,
       {"a 1b", "c 2d"}},
      {"extra lines are left over", {"1", "2", "3"}, {"x"}, 1, {" 1 x"}},
      // the rows past the lines are filled as the lines are: a right-aligned column's filler
      // keeps its blank, the numbers on both sides stay as they were
      {"right-aligned, shorter than the table", {" 10", " 20"},
       {"  x   y", "  1   3", "  2   5", "  4   6"}, 4,
       {"  x 10   y", "  1 20   3", "  2  0   5", "  4  0   6"}},
      {"right-aligned decimals", {" 1.5", " 2.5"}, {"  1   3", "  2   5", "  4   6"}, 4,
       {"  1 1.5   3", "  2 2.5   5", "  4   0   6"}},
      {"right-aligned, longer than the table", {" 10", " 20", " 30"}, {"  1   3", "  2   5"}, 4,
       {"  1 10   3", "  2 20   5"}},
      {"right-aligned at column 1", {" 7"}, {"a", "b"}, 1, {" 7 a", " 0 b"}},
      {"left-aligned, shorter than the table", {"10", "20"}, {"  1   3", "  2   5", "  4   6"}, 4,
       {"  1 10   3", "  2 20   5", "  4 00   6"}},
      {"left-aligned decimals", {"1.5"}, {"  1   3", "  2   5"}, 4, {"  1 1.5   3", "  2 000   5"}},
      {"one line without a blank makes the lead", {" 1", "22"}, {"a b", "c d", "e f"}, 2,
       {"a  1 b", "c 22 d", "e 00 f"}},
      {"blank lines only", {" "}, {"ab", "cd"}, 2, {"a b", "c d"}},
  };
  for (const Case& c : cases) {
    TStringList l = Make(c.rows);
    TStringList list = Make(c.list);
    // The filler depends on the whole list. If the lines all start with a blank, a missing one is
    // a single 0 at the right edge: width 3 gives "  0". Otherwise it is zeros over the full width
    // after the lead: 10 and 20 give " 00", and 1.5 gives " 000".
    SLColInsertSL(&l, &list, 1, static_cast<int32_t>(c.rows.size()), c.col);
    EXPECT_EQ(Of(l), c.out) << c.what;
  }
  TStringList l = Make({"a", "b", "c"});
  // The text is split at its line breaks and then behaves like the first case above, zero for the
  // missing third line included.
  SLColInsertText(&l, "7\r\n8\r\n", 1, 3, 1);
  EXPECT_EQ(Of(l), (Lines{" 7 a", " 8 b", " 0 c"}));
  // Empty text, no list and an empty list insert nothing; the zero filler needs at least one line
  // to take its width from.
  SLColInsertText(&l, "", 1, 3, 1);
  SLColInsertSL(&l, nullptr, 1, 3, 1);
  TStringList empty;
  SLColInsertSL(&l, &empty, 1, 3, 1);
  EXPECT_EQ(Of(l), (Lines{" 7 a", " 8 b", " 0 c"}));
}

// ---- the column structure ----

TEST_F(TableColumns, ColumnAtPosition) {
  TTextTabStruct tt;
  // Arguments are Gap, Start and Width; the result is the zero-based index of the new column.
  EXPECT_EQ(tt.AddCol(1, 2, 3), 0);
  EXPECT_EQ(tt.AddCol(2, 6, 2), 1);
  // A column's area begins at Start - Gap: 2 - 1 = 1 for the first, 6 - 2 = 4 for the second.
  // Position 4 therefore counts as column 2 although column 1, with Start 2 and Width 3, reaches
  // it too. Positions past the end stay in the last column.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {100, 2}};
  for (auto [pos, ic] : cases) EXPECT_EQ(tt.GetIC(pos), ic) << "Pos=" << pos;

  int32_t g = -1, s = -1, w = -1;
  tt.GetBeWi(2, g, s, w);
  EXPECT_EQ(Col({g, s, w}), Col({2, 6, 2}));
  // A column number out of range overwrites the outputs with zeros and shows a box, so stale
  // values cannot be mistaken for a column.
  tt.GetBeWi(3, g, s, w);
  EXPECT_EQ(Col({g, s, w}), Col({0, 0, 0}));
  tt.GetBeWi(0, g, s, w);
  // The static forms accept a null structure. GetIC and GetBeWi report it, ClearCols stays silent,
  // which is why four boxes are expected below.
  EXPECT_EQ(TTextTabStruct::GetIC(nullptr, 5), 0);
  TTextTabStruct::GetBeWi(nullptr, 1, g, s, w);
  TTextTabStruct::ClearCols(nullptr);
  EXPECT_EQ(Boxes(), (Lines{"TextTabStruct.GetBeWi текущая строка IC=3 вне строчек! NC=2"_cp,
                            "TextTabStruct.GetBeWi текущая строка IC=0 вне строчек! NC=2"_cp,
                            "cvStr.TextTabStruct.GetIC(5) Структура Not Assigned!"_cp,
                            "cvStr.TextTabStruct.GetBeWi(1) Структура Not Assigned!"_cp}));
  tt.ClearCols();
  EXPECT_EQ(tt.Count(), 0);
  EXPECT_EQ(tt.GetIC(3), 0);
}

TEST_F(TableColumns, StructureFromRows) {
  const TStringList aligned = Make({" x   val  ", "  1   2.5 ", " 10  -0.25"});
  TTextTabStruct tt;
  tt.AddCol(9, 9, 9);  // rebuilding starts from scratch
  // A column spans from the leftmost start to the rightmost end of its words. The second words
  // cover 6-8, 7-9 and 6-10, so Start is 6 and Width 5; column 1 ends at 3, which leaves Gap 2.
  TabStructByWords(&tt, &aligned, 1, 3);
  EXPECT_EQ(Cols(tt), (std::vector<Col>{{1, 2, 2}, {2, 6, 5}}));
  TabStructByChar(&tt, &aligned, 1, 9, '"', ' ');  // To lowered to the last row
  EXPECT_EQ(Cols(tt), (std::vector<Col>{{1, 2, 2}, {2, 6, 5}}));

  const TStringList quoted = Make({"\"a b\"  1", "\"c\"    22"});
  // The blank inside "a b" does not split the word, and the quotes count towards the width:
  // positions 1 to 5.
  TabStructByChar(&tt, &quoted, 1, 2, '"', ' ');
  EXPECT_EQ(Cols(tt), (std::vector<Col>{{0, 1, 5}, {2, 8, 2}}));

  const TStringList semi = Make({" a ;1.5;x", " bb;22 ;y"});
  // With ';' the blanks belong to the cells, so " a " is 3 wide and the separator itself is the
  // Gap of 1.
  TabStructByChar(&tt, &semi, 1, 2, '\0', ';');
  EXPECT_EQ(Cols(tt), (std::vector<Col>{{0, 1, 3}, {1, 5, 3}, {1, 9, 1}}));
  EXPECT_EQ(tt.GetIC(3), 1);
  EXPECT_EQ(tt.GetIC(4), 2);  // the separator starts the next column's area

  // Overlapping columns, a single row, or no structure give no columns.
  const TStringList overlap = Make({"abc  x", "a b"});
  // Column 1 reaches position 3 through abc, while column 2 already starts at 3 through b. The
  // three columns of the previous call must go too, not stay behind.
  TabStructByWords(&tt, &overlap, 1, 2);
  EXPECT_EQ(tt.Count(), 0);
  TabStructByChar(&tt, &overlap, 1, 2, '"', ' ');
  EXPECT_EQ(tt.Count(), 0);
  TabStructByWords(&tt, &aligned, 2, 2);
  EXPECT_EQ(tt.Count(), 0);
  TabStructByWords(&tt, &aligned, 4, 6);
  EXPECT_EQ(tt.Count(), 0);
  // A missing structure is the one case here that is reported; the number in the text tells the
  // two functions apart.
  TabStructByWords(nullptr, &aligned, 1, 3);
  TabStructByChar(nullptr, &aligned, 1, 3, '"', ' ');
  EXPECT_EQ(Boxes(), (Lines{"CurTT(1) Not Assigned!!!", "CurTT(2) Not Assigned!!!"}));
}

TEST_F(TableColumns, StructureAgreesWithWordsOfAlignedTable) {
  // On every non-blank character of an aligned table the structure's column is the word's number.
  TStringList l = Make({"Имя Знач Ошибка N"_cp, "Fe 6302.5 0.01 1", "Ti 6303.75 0.2 12",
                        "Ni 12 -1.5-3 3"});
  LineTabStrings(&l, 1);
  TTextTabStruct tt;
  TabStructByChar(&tt, &l, 1, l.Count(), '"', ' ');
  // Fatal on purpose: with a wrong column count the loop below would only bury the cause under
  // many mismatches.
  ASSERT_EQ(tt.Count(), 4);
  for (int r = 0; r < l.Count(); ++r)
    for (int p = 1; p <= static_cast<int>(l[r].size()); ++p)
      if (l[r][static_cast<size_t>(p - 1)] != ' ') {
        EXPECT_EQ(tt.GetIC(p), WordIndexAt(l[r], p)) << "row " << r + 1 << " pos " << p;
      }
}

}  // namespace
