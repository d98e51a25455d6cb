// Text tables: block finding, alignment, sorting, regrouping and the spreadsheet exchange.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/cvLit.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTab.h"
#include "platform/Clipboard.h"
#include "platform/CodePage.h"
#include "platform/MsgBox.h"

namespace {

using Lines = std::vector<std::string>;

TStringList Make(const Lines& lines) {
  TStringList l;
  for (const auto& s : lines) l.Add(s);
  return l;
}

Lines Of(const TStringList& l) { return l.Lines(); }

class TextTables : public ::testing::Test {
 protected:
  // The decimal point and the clipboard text outlive a single test, so both are put into a known
  // state before each one.
  void SetUp() override {
    ExcelDecPoint = '.';
    platform::SetClipboardText("");
  }
  // Also reset on the way out, because test suites outside this fixture share the same global.
  void TearDown() override { ExcelDecPoint = '.'; }

  std::vector<std::string> Boxes() const {
    std::vector<std::string> t;
    for (const auto& b : boxes.Shown()) t.push_back(b.text);
    return t;
  }

  platform::ScriptedMsgBoxes boxes;
};

// ---- finding the block ----

TEST_F(TextTables, BlockByWordCount) {
  TStringList l = Make({"title", "a b", "1 2", "3 4", "", "x y z"});
  // n is the line asked about; first and last are the expected bounds of its block, counted from
  // 1. An empty block is written as last = first - 1, so a loop from first to last does nothing.
  struct Case {
    int n, first, last;
  } cases[] = {
      {3, 2, 4},  // the run of two-word lines
      {2, 2, 4},
      {1, 1, 1},
      {5, 5, 5},  // a line without words is a block of its own
      {6, 6, 6},
      {7, 7, 6},  // beyond the list: the empty block
      {0, 0, -1},
  };
  for (const Case& c : cases) {
    // Start values that no case expects, so an output left unset shows up as a failure.
    int32_t f = -99, t = -99;
    TabRowsByWords(&l, c.n, f, t);
    EXPECT_EQ(f, c.first) << "N=" << c.n;
    EXPECT_EQ(t, c.last) << "N=" << c.n;
  }
  int32_t f = -99, t = -99;
  TabRowsByWords(nullptr, 1, f, t);
  // Without a list the block is empty too; just the relation of the two bounds is fixed, not their
  // values.
  EXPECT_EQ(t, f - 1);
}

TEST_F(TextTables, BlockByColumnsCountsQuotedWordsWhole) {
  TStringList l = Make({"one", "\"a b\" c", "x y", "", "", "p;q"});
  int32_t f = 0, t = 0;
  // Row 2 has two columns because the quoted "a b" is one; split at each blank it would have
  // three, and row 3 would stand alone.
  TabRowsByChar(&l, 3, ' ', '"', f, t);
  EXPECT_EQ(f, 2);
  EXPECT_EQ(t, 3);
  // Empty lines are a block like any other (no special case for zero columns).
  TabRowsByChar(&l, 4, ' ', '"', f, t);
  EXPECT_EQ(f, 4);
  EXPECT_EQ(t, 5);
}

TEST_F(TextTables, RowBoundsTypedOrAutomatic) {
  // Rows 2..8 form the table.
  TStringList l = Make({"head line here", "a 1", "b 2", "c 3", "d 4", "e 5", "f 6", "g 7",
                        "end of table"});
  // js1 and js2 are the bounds as typed text, and row is the current line. They count only if both
  // are numbers, lie inside the real table 2..8 and enclose the row: 3..5 holds for row 4.
  // Otherwise the automatic bounds are used, silently if a field is empty or not a number, with a
  // box if the numbers do not fit. Reversed bounds such as 5..3 can enclose no row.
  struct Case {
    const char* js1;
    const char* js2;
    int row, first, last;
    const char* box;  // start of the expected box text, or empty
  } cases[] = {
      {"", "", 7, 2, 8, ""},
      {"x", "3", 7, 2, 8, ""},
      {"3", "5", 4, 3, 5, ""},
      {"2", "3", 7, 2, 8, "Текущая строка JS=7 не попадает в рамки заданных границ (JS1=2 JS2=3)"},
      {"1", "5", 4, 2, 8, "Заданные границы таблицы (JS1=1 JS2=5) лежат вне реальной таблицы,"},
      {"5", "3", 4, 2, 8, "Текущая строка JS=4"},
  };
  for (const Case& c : cases) {
    // Each case counts its own boxes, so those of the previous case must go first.
    boxes.Clear();
    int32_t a = 0, b = 0;
    TabRowBounds(&l, c.js1, c.js2, c.row, a, b);
    EXPECT_EQ(a, c.first) << c.js1 << ".." << c.js2;
    EXPECT_EQ(b, c.last) << c.js1 << ".." << c.js2;
    // The literals in the table are UTF-8, while the boxes hold code page 1251; unconverted, the
    // Cyrillic texts would not match.
    const std::string want = platform::Utf8ToCp1251(c.box);
    if (want.empty()) {
      EXPECT_TRUE(boxes.Shown().empty()) << c.js1 << ".." << c.js2;
    } else {
      ASSERT_EQ(boxes.Shown().size(), 1u) << c.js1 << ".." << c.js2;
      // rfind with position 0 tests for a prefix, so the rest of the message stays open here; one
      // complete text is compared below.
      EXPECT_EQ(boxes.Shown()[0].text.rfind(want, 0), 0u) << c.js1 << ".." << c.js2;
    }
  }
  boxes.Clear();
  int32_t a = 0, b = 0;
  TabRowBounds(&l, "2", "3", 7, a, b);
  EXPECT_EQ(Boxes()[0], "Текущая строка JS=7 не попадает в рамки заданных границ (JS1=2 JS2=3)\r\n"
                        "Выбираем для сортировки границы автоматически от 2 до 8"_cp);
}

// ---- aligning ----

TEST_F(TextTables, AlignsHeadersNumbersAndPoints) {
  // n is a line inside the block; the block around it is aligned and other lines are left alone.
  struct Case {
    const char* what;
    Lines in;
    int n;
    Lines out;
  } cases[] = {
      {"header row, integers, points lined up",
       {"x  val", "1 2.5", "10 -0.25", "3 7"},
       2,
       {" x   val  ", "  1   2.5 ", " 10  -0.25", "  3   7   "}},
      {"an integer gets blanks for the point and decimals",
       {"1.5", "22.25", "3"},
       1,
       {"  1.5 ", " 22.25", "  3   "}},
      {"the lowest text cell in row 5: rows 1-5 left-aligned, the rest on the point",
       {"a 1", "b 22", "c 3", "d 4", "e x", "f 10", "g 2.5"},
       7,
       {" a  1   ", " b  22  ", " c  3   ", " d  4   ", " e  x   ", " f  10  ", " g   2.5"}},
      {"lines around the block stay as they are",
       {"Report  of  today", "n v", "1 10", "22 3", "", "a b"},
       3,
       {"Report  of  today", " n   v ", "  1  10", " 22   3", "", "a b"}},
      {"exponent forms are numbers too",
       {"k val", "1 1.5-3", "2 -2.0E+12"},
       1,
       {" k  val     ", " 1   1.5-3  ", " 2  -2.0E+12"}},
  };
  for (const Case& c : cases) {
    TStringList l = Make(c.in);
    // In the first case the second column holds 2.5, -0.25 and 7. Two places are needed before the
    // point and three from it on, so the column is 5 wide: " 2.5 ", "-0.25" and " 7   ". The
    // header val starts at the left edge of the same five places.
    LineTabStrings(&l, c.n);
    EXPECT_EQ(Of(l), c.out) << c.what;
    // Aligning an aligned table changes nothing.
    LineTabStrings(&l, c.n);
    EXPECT_EQ(Of(l), c.out) << c.what << " (again)";
  }
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(TextTables, AlignsCyrillicHeadersByBytes) {
  TStringList l = Make({"Имя Знач Ошибка"_cp, "Fe 6302.5 0.01", "Ti 6303.75 0.2"});
  // In code page 1251 a letter is one byte, so byte lengths are column widths. The second column
  // is 7 wide for 6303.75 and the header of 4 letters gets 3 blanks. In the third the header is
  // the widest with 6, and the decimals are pushed to its right edge.
  LineTabStrings(&l, 2);
  EXPECT_EQ(Of(l), (Lines{" Имя  Знач     Ошибка"_cp, " Fe   6302.5     0.01",
                          " Ti   6303.75    0.2 "}));
}

TEST_F(TextTables, AlignmentReportsBadArguments) {
  TStringList l = Make({"a b", "1 2"});
  // Row 0 and a missing list are reported, in this order; a row past the end is not, so two boxes
  // are expected for three calls.
  LineTabStrings(&l, 0);
  LineTabStrings(nullptr, 1);
  LineTabStrings(&l, 3);  // beyond the list: nothing, silently
  EXPECT_EQ(Boxes(),
            (Lines{"В процедуре cvStr.LineTabStrings счёт строк идёт от 1, вы задали 0!"_cp,
                   "cvStr.LineTabStrings-Err: SL Not Assigned!"}));
  EXPECT_EQ(Of(l), (Lines{"a b", "1 2"}));
  // A line without words is left alone.
  TStringList e = Make({"a b", "   ", "1 2"});
  // The blank line forms a block of its own, so its neighbours are not aligned by this call
  // either.
  LineTabStrings(&e, 2);
  EXPECT_EQ(Of(e)[1], "   ");
}

TEST_F(TextTables, AlignsSeparatedAndQuotedColumns) {
  TStringList semi = Make({"a;1.5;x", "bb;22;y"});
  // '\0' stands for no quote character. The separators stay, with no blanks added around them: 1.5
  // and 22 need two places before the point and two from it on, hence " 1.5" and "22  ". The last
  // column gets no padding.
  LineTabStringsCh(&semi, 1, '\0', ';');
  EXPECT_EQ(Of(semi), (Lines{" a ; 1.5;x", " bb;22  ;y"}));

  TStringList quoted = Make({"\"New York\" 5", "Rome 10"});
  // The quotes count towards the width: "New York" takes 10 places, so Rome is followed by 6
  // blanks of padding and 2 between the columns.
  LineTabStringsCh(&quoted, 2, '"', ' ');
  EXPECT_EQ(Of(quoted), (Lines{" \"New York\"   5", " Rome        10"}));

  TStringList tabs = Make({"a\t1", "bb  \t 22"});
  // With a blank as separator tabs count as blanks, and a mixed run of them is a single gap. The
  // result contains blanks alone.
  LineTabStringsCh(&tabs, 1, '\0', ' ');
  EXPECT_EQ(Of(tabs), (Lines{" a    1", " bb  22"}));
}

TEST_F(TextTables, AlignsWholeListWithRaggedRows) {
  TStringList l = Make({"a b c", "1 2", "", "10 20 30.5"});
  // The list is one table here, whatever the word counts; LineTabStrings would end the block at
  // the row with two words. The short row lines up with the columns it has and gets no filler for
  // the third, and the empty line stays empty.
  AlignTabSL(&l);
  EXPECT_EQ(Of(l), (Lines{" a   b   c   ", "  1   2", "", " 10  20  30.5"}));
}

TEST_F(TextTables, RegroupsRowsIntoColumns) {
  TStringList l = Make({"top", "1 a", "2 b", "3 c", "4 d", "bottom"});
  // Two consecutive rows become one, column by column: rows "1 a" and "2 b" give 1 2 a b. The last
  // argument is a line inside the table, whose bounds keep top and bottom out of the regrouping.
  TabRowsToCols(&l, 2, 3);
  EXPECT_EQ(Of(l), (Lines{"top", " 1  2  a  b", " 3  4  c  d", "bottom"}));

  TStringList five = Make({"1 a", "2 b", "3 c", "4 d", "5 e"});
  // 5 rows leave one over in groups of 2. The call is refused as a whole, before any row is
  // changed.
  TabRowsToCols(&five, 2, 1);
  EXPECT_EQ(Boxes(),
            (Lines{"В таблице 5 строк, невозможно распределить по 2 остаются лишние!"_cp}));
  EXPECT_EQ(Of(five), (Lines{"1 a", "2 b", "3 c", "4 d", "5 e"}));

  TabRowsToCols(&five, 0, 1);  // no groups of zero rows
  EXPECT_EQ(Of(five).size(), 5u);
}

// ---- sorting ----

TEST_F(TextTables, SortsByColumnUnderPosition) {
  // row and pos pick the sort column: the word at that character position in that row. first and
  // last bound the rows that may move.
  struct Case {
    const char* what;
    Lines in;
    int row, pos, first, last;
    bool descending;
    Lines out;
  } cases[] = {
      {"one header row stays, numbers ascending",
       {"name val", "a 3", "b 1", "c 2"}, 2, 3, 1, 4, false,
       {"name val", "b 1", "c 2", "a 3"}},
      {"descending",
       {"name val", "a 3", "b 1", "c 2"}, 2, 3, 1, 4, true,
       {"name val", "a 3", "c 2", "b 1"}},
      {"numbers by value, not by text",
       {"k v", "p 10", "q -1.5", "r 1.5-3", "s 2"}, 3, 3, 1, 5, false,
       {"k v", "q -1.5", "r 1.5-3", "s 2", "p 10"}},
      {"text four rows down: all rows sorted as text",
       {"k v", "x y", "z w", "q r", "a 3"}, 1, 3, 1, 5, false,
       {"a 3", "q r", "k v", "z w", "x y"}},
      {"rows above FirstRow keep their places",
       {"3 t", "1 u", "9 a", "7 b", "8 c"}, 4, 1, 3, 5, false,
       {"3 t", "1 u", "7 b", "8 c", "9 a"}},
      {"position on the blank before a word sorts by that word",
       {"5 1", "4 3", "6 2"}, 1, 2, 1, 3, false,
       {"5 1", "6 2", "4 3"}},
      {"code page 1251 text compares by unsigned bytes, case-sensitively",
       {"1 Б", "2 я", "3 Z", "4 А", "5 Я"}, 1, 3, 1, 5, false,
       {"3 Z", "4 А", "1 Б", "5 Я", "2 я"}},
  };
  // Taken by non-const reference because the texts are converted in place. In code page 1251 the
  // capital letters start above the Latin ones and the small я is the highest byte, 255; compared
  // as signed characters the Cyrillic rows would come before Z.
  for (Case& c : cases) {
    for (auto& s : c.in) s = platform::Utf8ToCp1251(s);
    for (auto& s : c.out) s = platform::Utf8ToCp1251(s);
    TStringList l = Make(c.in);
    // By value 1.5-3 is 0.0015 and sorts between -1.5 and 2; as text, 10 would come before 2. With
    // position 2 on the blank of "5 1" the keys are 1, 3 and 2, not 5, 4 and 6.
    SortTabCol(&l, c.row, c.pos, c.first, c.last, c.descending);
    EXPECT_EQ(Of(l), c.out) << c.what;
  }
  TStringList l = Make({"name val", "a 3", "b 1", "c 2"});
  // The ascending form has no direction argument. FirstRow is 2 here, so the header is outside the
  // range and need not be recognised.
  SortTabColAsc(&l, 3, 3, 2, 4);
  EXPECT_EQ(Of(l), (Lines{"name val", "b 1", "c 2", "a 3"}));
  EXPECT_TRUE(boxes.Shown().empty());
}

// Rows with equal keys end where the exchange sort leaves them: for each place in turn every
// later row that comes first changes places with the row there, equal keys never.
TEST_F(TextTables, EqualKeysEndWhereTheExchangesLeaveThem) {
  // The expected orders are not those of a stable sort. For a 2, b 2, c 1 the first place swaps a
  // with c, giving c, b, a; b and a are then equal and stay. With d 3 and f 3 under the header, d
  // changes places with a and f with b, which leaves c, a, e, b.
  struct Case {
    const char* what;
    Lines in;
    bool descending;
    Lines out;
  } cases[] = {
      {"a smaller row after two equal ones turns them round",
       {"a 2", "b 2", "c 1"}, false, {"c 1", "b 2", "a 2"}},
      {"a smaller row between them leaves them",
       {"a 2", "c 1", "b 2"}, false, {"c 1", "a 2", "b 2"}},
      {"descending: the larger row last turns them round",
       {"a 1", "b 1", "c 2"}, true, {"c 2", "b 1", "a 1"}},
      {"under a header row",
       {"k v", "a 5", "b 5", "c 5", "d 3", "e 5", "f 3"}, false,
       {"k v", "d 3", "f 3", "c 5", "a 5", "e 5", "b 5"}},
      {"text keys",
       {"k v", "x y", "z w", "q w", "a w", "b a"}, false,
       {"b a", "k v", "q w", "a w", "z w", "x y"}},
  };
  for (const Case& c : cases) {
    TStringList l = Make(c.in);
    SortTabCol(&l, 1, 3, 1, static_cast<int32_t>(c.in.size()), c.descending);
    EXPECT_EQ(Of(l), c.out) << c.what;
  }
  // random tables of few keys against the exchanges themselves: numbers under a header row
  // that stays, or text (four rows or more), the header row sorted with the others
  uint32_t seed = 12345;
  // Yields 0 to m - 1; m must not be 0. The unsigned arithmetic wraps by definition, and the shift
  // drops the low bits, which repeat soonest in a generator of this kind.
  auto next = [&seed](uint32_t m) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % m;
  };
  for (int round = 0; round < 400; ++round) {
    // Remainders by 3 and by 2 run independently, so six rounds in a row cover numbers and text in
    // both directions.
    const bool text = round % 3 == 2, descending = round % 2 == 1;
    // Rows below the header: 1 to 40 for numbers, 3 to 42 for text. With the header that makes at
    // least four text rows, enough for the column to be taken as text.
    const int n = (text ? 3 : 1) + static_cast<int>(next(40));
    // At most 6 different keys, so equal ones are frequent; with a single key the rows below the
    // header must keep their order.
    const uint32_t keys = 1 + next(6);
    Lines in = {text ? "name q" : "n k"};
    // key[i] belongs to in[i]. The numeric header has an empty key, which std::stoi would reject
    // with an exception; it is never compared because its index is left out of row below.
    std::vector<std::string> key = {text ? "q" : ""};
    for (int i = 0; i < n; ++i) {
      const uint32_t k = next(keys);
      // Text keys run from p to u, so the header's q can tie with the rows below it.
      key.push_back(text ? std::string(1, static_cast<char>('p' + k)) : std::to_string(k));
      in.push_back("r" + std::to_string(i) + " " + key.back());
    }
    std::vector<size_t> row;
    for (size_t i = text ? 0 : 1; i < in.size(); ++i) row.push_back(i);
    // Strict in both directions: for equal keys neither row comes first, so the loop below does
    // not exchange them.
    auto first = [&](size_t a, size_t b) {  // row a comes before row b
      const std::string &ka = key[a], &kb = key[b];
      const bool less = text ? ka < kb : std::stoi(ka) < std::stoi(kb);
      const bool more = text ? kb < ka : std::stoi(kb) < std::stoi(ka);
      return descending ? more : less;
    };
    for (size_t i = 0; i < row.size(); ++i)
      for (size_t j = i + 1; j < row.size(); ++j)
        if (first(row[j], row[i])) std::swap(row[i], row[j]);
    Lines want;
    if (!text) want.push_back(in[0]);
    for (size_t r : row) want.push_back(in[r]);
    TStringList l = Make(in);
    // Row 2 is "r0" and its key, so position 3 is the blank before the key and selects the second
    // column. In the text header, position 3 would fall inside name. The last row is n + 1 because
    // of the header.
    SortTabCol(&l, 2, 3, 1, n + 1, descending);
    // Fatal, so the run stops at the first differing round and names it.
    ASSERT_EQ(Of(l), want) << "round " << round;
  }
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(TextTables, SortRefusesBadBounds) {
  const Lines in = {"a 3", "b 1", "c 2"};
  TStringList l = Make(in);
  // A last row beyond the list is refused with a box, not cut down to the list.
  SortTabCol(&l, 1, 3, 1, 5, false);
  EXPECT_EQ(Boxes(), (Lines{"SortTabCol-Err заказана сотрировка, где LastRow=5 > RowCount=3"_cp}));
  boxes.Clear();
  // These three are refused without a box; the final comparison shows that no refused call has
  // moved a row.
  SortTabCol(&l, 3, 3, 1, 2, false);  // the row outside the range
  SortTabCol(&l, 1, 3, 0, 3, false);  // rows count from 1
  SortTabCol(nullptr, 1, 1, 1, 1, false);
  EXPECT_TRUE(boxes.Shown().empty());
  EXPECT_EQ(Of(l), in);
}

TEST_F(TextTables, SortReportsAnUnreadableCellOnce) {
  // "1-" is a number word that ValReal cannot read; the other rows still sort.
  TStringList l = Make({"c 5", "d 1-", "e 2", "f 4", "g 3"});
  SortTabCol(&l, 1, 3, 1, 5, false);
  // The sort needs this cell in more than one comparison, yet the user must see one box for it,
  // not one per comparison.
  EXPECT_EQ(boxes.Shown().size(), 1u);
  // 5 is the largest readable key and must end last. Where the unreadable row lands is left open.
  EXPECT_EQ(Of(l)[4], "c 5");
}

// ---- spreadsheet exchange ----

TEST_F(TextTables, NumbersForSpreadsheet) {
  // A sign after the digits starts an exponent and gets an E, as in +2.0+12; a leading sign does
  // not, so -3 stays. An exponent that has its own letter keeps it. The point is replaced wherever
  // it stands, even in 1.2.3, which is no number.
  struct Case {
    const char* in;
    char point;
    const char* out;
  } cases[] = {
      {"1.5-3", '.', "1.5E-3"}, {"1.5-3", ',', "1,5E-3"}, {"2.5e-3", ',', "2,5e-3"},
      {"-3", '.', "-3"},        {"+2.0+12", '.', "+2.0E+12"}, {"abc", ',', "abc"},
      {"1.2.3", ',', "1,2,3"},  {"", ',', ""},
  };
  for (const Case& c : cases) {
    // NumToLocale has no argument for the point and reads this global, so it must be set before
    // the call.
    ExcelDecPoint = c.point;
    EXPECT_EQ(NumToLocale(c.in), c.out) << c.in;
  }
}

TEST_F(TextTables, SpreadsheetCellsBecomeTable) {
  platform::SetClipboardText("a b\t\t2");
  // The table is split into words at blanks, so a cell must stay one word: the blank in "a b"
  // becomes an underscore and the empty inner cell a dash. Otherwise the later columns would
  // shift.
  EXPECT_EQ(Of(*ClipboardToTab()), (Lines{" a_b  -  2"}));

  // An empty last cell is not filled, and its row stays a row of its own.
  platform::SetClipboardText("name\tval\t\r\n1\t2.5\t\r\n10\t-0.25\t\r\n");
  EXPECT_EQ(Of(*ClipboardToTab()), (Lines{" name  val  ", "    1   2.5 ", "   10  -0.25"}));

  // Blanks around an inner cell are trimmed.
  platform::SetClipboardText("Имя\tЗнач\tN\r\nFe\t 1.5 \t3\r\n"_cp);
  EXPECT_EQ(Of(*ClipboardToTab()), (Lines{" Имя  Знач  N"_cp, " Fe    1.5  3"}));

  platform::SetClipboardText("");
  auto empty = ClipboardToTab();
  // An empty clipboard still gives a list, so callers may use the result without a null check; the
  // assertion guards the dereference below.
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Count(), 0);
}

TEST_F(TextTables, ClipboardTextBecomesLines) {
  platform::SetClipboardText("a\tb  c");
  // A single line is no table: the tab turns into a blank and the double blank stays as it was.
  EXPECT_EQ(Of(*ClipboardToSL()), (Lines{"a b  c"}));
  platform::SetClipboardText("1\t2\r\n10\t20\r\n");
  // Two rows with tabs are aligned as a table, the numbers to the right.
  EXPECT_EQ(Of(*ClipboardToSL()), (Lines{"  1   2", " 10  20"}));
  platform::SetClipboardText("one line\r\n");
  // The closing line break does not add an empty second line.
  EXPECT_EQ(Of(*ClipboardToSL()), (Lines{"one line"}));
  platform::SetClipboardText("");
  EXPECT_EQ(ClipboardToSL()->Count(), 0);
}

TEST_F(TextTables, TableGoesToClipboardAndBack) {
  TStringList l = Make({"Отчёт"_cp, "Имя Знач"_cp, "Fe 1.5-3", "Ti 22.25", ""});
  ExcelDecPoint = ',';
  TabToClipboard(&l, 3);
  EXPECT_EQ(platform::ClipboardText(), "Имя\tЗнач\r\nFe\t1,5E-3\r\nTi\t22,25\r\n"_cp);
  EXPECT_TRUE(platform::ClipboardHasSpreadsheet());

  ExcelDecPoint = '.';
  platform::SetClipboardText("x\t1.5\r\ny\t22\r\n");
  auto back = ClipboardToTab();
  EXPECT_EQ(Of(*back), (Lines{" x   1.5", " y  22  "}));
  // The alignment blanks are dropped again on the way out, so the clipboard text equals the one
  // that was read.
  TabToClipboard(back.get(), 1);
  EXPECT_EQ(platform::ClipboardText(), "x\t1.5\r\ny\t22\r\n");

  platform::SetClipboardText("no tabs here");
  EXPECT_FALSE(platform::ClipboardHasSpreadsheet());
}

TEST_F(TextTables, ClipboardServiceIsReplaceable) {
  // Stands in for the clipboard: reading gives a fixed row, writing is recorded.
  struct Recorder : platform::ClipboardService {
    std::string Text() const override { return "p\tq"; }
    void SetText(const std::string& t) override { written = t; }
    std::string written;
  } rec;
  platform::ClipboardService* old = platform::SetClipboardService(&rec);
  EXPECT_EQ(Of(*ClipboardToTab()), (Lines{" p  q"}));
  TStringList l = Make({"1 2"});
  TabToClipboard(&l, 1);
  EXPECT_EQ(rec.written, "1\t2\r\n");
  // rec is local to this test; left installed, it would be a dangling pointer for the tests that
  // follow.
  platform::SetClipboardService(old);
  // Still the empty text from SetUp, so the table went to the recorder and not to the previous
  // service as well.
  EXPECT_EQ(platform::ClipboardText(), "");
}

}  // namespace
