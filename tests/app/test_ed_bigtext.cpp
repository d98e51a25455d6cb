// The editor in a big text: the status and the table at the caret read the lines around the
// caret from the memo, never a copy of the whole text, and find the same block and columns as
// the table engine does over the whole text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/support/EdFixture.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTab.h"
#include "foundation/cvTabCol.h"

namespace {

// A memo that counts its line reads and its copies of the whole text.
class CountingMemo : public platform::MemoryMemo {
 public:
  std::string Line(int Index) const override {
    ++reads;
    return MemoryMemo::Line(Index);
  }
  std::vector<std::string> Lines() const override {
    ++copies;
    return MemoryMemo::Lines();
  }
  void Reset() { reads = copies = 0; }
  mutable int reads = 0, copies = 0;
};

class EdBigText : public EdFixture {
 protected:
  void SetUp() override {
    EdFixture::SetUp();
    big.SetFocused(true);
    ed.Init(nullptr, &big, &edFile, &edReply, &edJS, &edIP, &edColCur, &lbKind, &lbWordN,
            &lbCurTT, &filer, &keyb, tunes.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
            [this](const TEdStatus& s) { status.push_back(s); });
    ed.Writable = true;
    ed.SetInsert(true);
  }
  void Load(const std::vector<std::string>& Lines) {
    TStringList l;
    for (const std::string& s : Lines) l.Add(s);
    ed.EdLoadSL("big", &l);
    big.Reset();
  }
  // Caret to a 1-based line and column and the status brought up to date; the lines it read.
  int StatusAt(int Line, int Col) {
    big.SetCaret(Line - 1, Col - 1);
    const int before = big.reads;
    ed.UpdateStatus();
    return big.reads - before;
  }

  CountingMemo big;
};

constexpr int kLines = 100000;

// Gap, start and width of each column.
std::vector<int32_t> Columns(const TTextTabStruct& T) {
  std::vector<int32_t> v;
  for (int c = 1; c <= T.Count(); ++c) {
    int32_t g = 0, s = 0, w = 0;
    T.GetBeWi(c, g, s, w);
    v.insert(v.end(), {g, s, w});
  }
  return v;
}

// A log: blocks of three lines, each block another word count.
std::vector<std::string> Log() {
  std::vector<std::string> v;
  for (int i = 0; i < kLines; ++i) {
    std::string s = "12:00:" + std::to_string(i % 60) + " #" + std::to_string(i);
    for (int k = 0; k <= (i / 3) % 4; ++k) s += " w" + std::to_string(k);
    v.push_back(s);
  }
  return v;
}

// A title line over a table of kLines - 1 rows of three right-aligned numbers.
std::vector<std::string> Table() {
  std::vector<std::string> v{"results"};
  char b[64];
  for (int i = 1; i < kLines; ++i) {
    std::snprintf(b, sizeof b, "%8d %6.1f %9d", i, (i % 7) + 0.5, i * 3);
    v.emplace_back(b);
  }
  return v;
}

TEST_F(EdBigText, KeysInALogReadTheLinesAroundTheCaretOnly) {
  Load(Log());
  // moves into other blocks, across the text
  for (const int line : {50000, 50001, 50004, 99999, 100000, 1, 70000})
    EXPECT_LE(StatusAt(line, 3), 12) << line;
  // typing: a blank that splits a word (a new word count: the block is found again), a digit,
  // Enter (to the next line's indent), each followed by the status as the key's release does
  StatusAt(60000, 3);
  const int before = big.reads;
  ed.TypeChar(' ');
  ed.UpdateStatus();
  ed.TypeChar('7');
  ed.UpdateStatus();
  ed.KeyCmd(256 + platform::vk::Return);
  ed.UpdateStatus();
  EXPECT_LE(big.reads - before, 40);
  EXPECT_EQ(big.Line(59999).substr(0, 5), "12 7:");
  EXPECT_EQ(big.copies, 0);
  EXPECT_EQ(status.back().Line, 60001);
}

TEST_F(EdBigText, ATableIsReadOnceWhenFoundAndNotAgainWhileTheCaretStaysInIt) {
  Load(Table());
  // onto the first row from the title: the table is found, its rows read once
  StatusAt(1, 1);
  EXPECT_LE(StatusAt(2, 4), kLines + 3);
  EXPECT_EQ(ed.TabTop, 2);
  EXPECT_EQ(ed.TabBottom, kLines);
  ASSERT_TRUE(ed.CurTT);
  ASSERT_EQ(ed.CurTT->Count(), 3);
  EXPECT_EQ(status.back().ColInfo, "Col1 IB=4 W=5-3");
  // within the table: moves and a digit typed into a number read a line or two
  EXPECT_LE(StatusAt(50000, 9), 2);
  EXPECT_LE(StatusAt(99999, 9), 2);
  const int before = big.reads;
  ed.TypeChar('1');
  ed.UpdateStatus();
  EXPECT_LE(big.reads - before, 8);
  // Ctrl+C on a number copies its column, on a gap the table: each the block's rows
  const auto rows = [this] {
    const std::string t = clipboard.Text();
    int n = 0;
    for (size_t p = t.find("\r\n"); p != std::string::npos; p = t.find("\r\n", p + 2)) ++n;
    return n;
  };
  big.SetCaret(49999, 7);
  EXPECT_TRUE(ed.KeyDown('C', false, true, false));
  EXPECT_EQ(rows(), kLines - 1);
  EXPECT_EQ(clipboard.Text().substr(0, 3), "1\r\n");
  big.SetCaret(49999, 8);
  EXPECT_TRUE(ed.KeyDown('C', false, true, false));
  EXPECT_EQ(rows(), kLines - 1);
  EXPECT_NE(clipboard.Text().find('\t'), std::string::npos);
  EXPECT_EQ(big.copies, 0);
}

// The block and the columns found from the memo are those the table engine finds over the whole
// text, for every line of texts with blocks at the ends, one-line blocks, empty lines and quoted
// cells.
TEST_F(EdBigText, TheBlockIsTheOneFoundOverTheWholeText) {
  const std::vector<std::vector<std::string>> texts = {
      {"a b", "1 2", "3 4", "x", "", "", "5 6 7", "8 9 10"},
      {"only"},
      {"", "p q", "\"r s\" t", "u v", "w"},
      {" 1  2", " 3  4", "   5   6", " 7 8", "end of it"},
  };
  for (const auto& text : texts) {
    Load(text);
    TStringList all;
    for (const std::string& s : text) all.Add(s);
    for (int n = 1; n <= static_cast<int>(text.size()); ++n) {
      SCOPED_TRACE(testing::Message() << "text " << text[0] << " line " << n);
      int f = 0, l = 0;
      TabRowsByChar(&all, n, ed.Sep, ed.Quote, f, l);
      TTextTabStruct want;
      TabStructByChar(&want, &all, f, l, ed.Quote, ed.Sep);
      StatusAt(n, 1);
      EXPECT_EQ(ed.TabTop, f);
      EXPECT_EQ(ed.TabBottom, l);
      ASSERT_TRUE(ed.CurTT);
      EXPECT_EQ(Columns(*ed.CurTT), Columns(want));
      // the same block given as bounds (the panel's "t1".."t2"), also reaching past the end
      ed.MakeCurTT(f, l + 2);
      TabStructByChar(&want, &all, f, l + 2, ed.Quote, ed.Sep);
      EXPECT_EQ(Columns(*ed.CurTT), Columns(want));
      ed.ResetTable();
    }
    EXPECT_EQ(big.copies, 0);
  }
}

}  // namespace
