// The one gate every window event passes: a kept event runs later on what the user acted on (a
// row found again by its texts, the value the user gave put back) or says why it cannot; a
// nested event runs as part of the handler that raised it by a call, but one that comes while
// the handler turns the event loop passes the gate on its own; a kept event of a window that is
// gone does nothing, and every window is an event source while it lives.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/qt/cvGxForm.h"
#include "gridqt/support/GridFixture.h"
#include "platform/qt/FormRegistry.h"

namespace {

struct TGateFixture : ::testing::Test {
  std::vector<platform::TGateEvent> asked;
  std::vector<platform::TReplay> kept;
  bool hold = true;
  void SetUp() override {
    testsupport::QtTestApp();
    platform::SetEventGate([this](const platform::TGateEvent& E, const std::function<void()>& Run,
                                  platform::TKeep Keep) {
      asked.push_back(E);
      if (!hold) {
        Run();
        return true;
      }
      kept.push_back(Keep());
      return false;
    });
    (void)platform::TakeLoopTurns();
  }
  void TearDown() override { platform::SetEventGate(nullptr); }
  bool Replay(size_t I, std::string* Why = nullptr) {
    std::string why;
    hold = false;
    const bool ran = kept.at(I)(why);
    if (Why) *Why = why;
    return ran;
  }
};

TEST_F(TGateFixture, AKeptEventRunsLaterWithItsArgumentsAndANestedOneRunsInPlace) {
  platform::TFormRegistry reg;
  QPushButton a;
  QLineEdit b;
  reg.Add("btA", &a, "TButton");
  reg.Add("edB", &b, "TEdit");
  platform::THandlerRegistry h;
  std::vector<std::string> log;
  platform::TFormDispatcher d(reg, h, "W");
  h.Add("btAClick", [&](const platform::TFormEventArgs& E) {
    log.push_back("A " + std::to_string(E.Row));
    d.Fire("edB", "OnChange");  // nested: part of A
  });
  h.Add("edBChange", [&](const platform::TFormEventArgs&) { log.push_back("B " + b.text().toStdString()); });
  ASSERT_TRUE(d.Bind({{"btA", "OnClick", "btAClick"}, {"edB", "OnChange", "edBChange"}}).empty());

  platform::TFormEventArgs e;
  e.Row = 7;
  EXPECT_TRUE(d.Fire("btA", "OnClick", e));
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Window, "W");
  EXPECT_EQ(asked[0].Handler, "btAClick");
  EXPECT_EQ(asked[0].Kind, "TButton");
  ASSERT_EQ(kept.size(), 1u);

  EXPECT_TRUE(Replay(0));
  EXPECT_EQ(log, (std::vector<std::string>{"A 7", "B "}));
  // the nested event never reached the gate
  EXPECT_EQ(asked.size(), 2u);
  const auto src = platform::EventSources();
  EXPECT_NE(std::find(src.begin(), src.end(), &d), src.end());
  EXPECT_EQ(d.GateEvents().size(), 2u);

  // the program writing the field from its own timer (no key or click of the user's on its way):
  // the change is part of the code that wrote it, as the nested event; the user's key is kept
  hold = true;
  log.clear();
  kept.clear();
  bool wrote = false;
  QTimer::singleShot(0, &b, [&] {
    b.setText("9");
    wrote = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return wrote; }, 5000));
  EXPECT_EQ(log, (std::vector<std::string>{"B 9"}));
  EXPECT_TRUE(kept.empty());
  QTest::keyClick(&b, Qt::Key_1);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(kept.size(), 1u);
}

// An event that reaches the window while a passed handler turns the event loop is not the
// handler's: it passes the gate (and the turn is reported); within a declared turn (a box, a
// dialog) it passes the gate without being reported.
TEST_F(TGateFixture, AnEventWhileAHandlerTurnsTheLoopPassesTheGate) {
  platform::TFormRegistry reg;
  QPushButton a, c;
  reg.Add("btA", &a, "TButton");
  reg.Add("btC", &c, "TButton");
  platform::THandlerRegistry h;
  std::vector<std::string> log;
  platform::TFormDispatcher d(reg, h, "W");
  bool declared = false;
  h.Add("btAClick", [&](const platform::TFormEventArgs&) {
    log.push_back("A");
    // a click that comes while A waits for the loop
    QTimer::singleShot(0, &c, [&] { d.Fire("btC", "OnClick"); });
    if (declared) {
      const platform::TLoopTurn turn;
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    } else {
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    d.Fire("btC", "OnClick");  // raised by A after the turn
  });
  h.Add("btCClick", [&](const platform::TFormEventArgs&) { log.push_back("C"); });
  ASSERT_TRUE(d.Bind({{"btA", "OnClick", "btAClick"}, {"btC", "OnClick", "btCClick"}}).empty());

  for (const bool turn : {false, true}) {
    SCOPED_TRACE(turn ? "within a declared turn" : "a turn of its own");
    declared = turn;
    asked.clear();
    kept.clear();
    log.clear();
    hold = false;
    d.Fire("btA", "OnClick");
    // the gate saw A and the click that came during the turn
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[1].Handler, "btCClick");
    EXPECT_EQ(log.front(), "A");
    EXPECT_EQ(std::count(log.begin(), log.end(), "C"), 2);
    const std::vector<std::string> turns = platform::TakeLoopTurns();
    if (turn)
      EXPECT_TRUE(turns.empty());
    else
      EXPECT_EQ(turns, std::vector<std::string>{"btAClick"});
  }
}

TEST_F(TGateFixture, AKeptEventOfAWindowThatIsGoneDoesNothing) {
  platform::TReplay later;
  int ran = 0;
  {
    platform::TActionSource s("Map");
    s.Add("MapPrev", "OnClick", "TMenuItem", [&] { ++ran; });
    s.Add("MapPrev", "OnClick", "TMenuItem", [&] { ran += 10; });  // replaces
    ASSERT_EQ(s.GateEvents().size(), 1u);
    EXPECT_EQ(s.GateEvents()[0].Handler, "Map.MapPrev.OnClick");
    EXPECT_TRUE(s.Run("MapPrev", "OnClick"));
    EXPECT_FALSE(s.Run("MapNext", "OnClick"));
    ASSERT_EQ(kept.size(), 1u);
    later = kept[0];
    EXPECT_TRUE(Replay(0));
    EXPECT_EQ(ran, 10);
  }
  std::string why;
  EXPECT_FALSE(later(why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(ran, 10);
  for (platform::TEventSource* s : platform::EventSources())
    for (const auto& e : s->GateEvents()) EXPECT_NE(e.Window, "Map");
}

// A combo's choice and an edit's text kept while the program changes them meanwhile: the user's
// value is put back before the handler runs; a choice the list no longer has is refused.
TEST_F(TGateFixture, AKeptChoiceOrTextActsOnWhatTheUserGave) {
  platform::TFormRegistry reg;
  QComboBox cb;
  cb.addItems({"pair", "fe6302", "demo"});
  QLineEdit ed;
  reg.Add("cbQ", &cb, "TComboBox");
  reg.Add("edV", &ed, "TEdit");
  platform::THandlerRegistry h;
  std::vector<std::string> log;
  platform::TFormDispatcher d(reg, h, "W");
  h.Add("cbQChange", [&](const platform::TFormEventArgs&) { log.push_back(cb.currentText().toStdString()); });
  h.Add("edVChange", [&](const platform::TFormEventArgs&) { log.push_back(ed.text().toStdString()); });
  ASSERT_TRUE(d.Bind({{"cbQ", "OnChange", "cbQChange"}, {"edV", "OnChange", "edVChange"}}).empty());

  cb.setCurrentIndex(2);  // the user picks "demo"
  d.Fire("cbQ", "OnChange");
  QTest::keyClicks(&ed, "777");  // the user types (an event each key)
  ASSERT_EQ(kept.size(), 4u);
  {
    const QSignalBlocker b1(cb), b2(ed);
    cb.setCurrentIndex(1);  // the job's end shows its own step
    ed.setText("5");
  }
  EXPECT_TRUE(Replay(0));
  EXPECT_TRUE(Replay(3));
  EXPECT_EQ(log, (std::vector<std::string>{"demo", "777"}));

  // a choice that is gone from the list
  hold = true;
  kept.clear();
  log.clear();
  cb.setCurrentIndex(0);
  d.Fire("cbQ", "OnChange");
  {
    const QSignalBlocker b(cb);
    cb.clear();
    cb.addItems({"sun69", "adjust"});
  }
  std::string why;
  EXPECT_FALSE(Replay(0, &why));
  EXPECT_TRUE(log.empty());
  EXPECT_NE(why.find("pair"), std::string::npos) << why;
  EXPECT_EQ(cb.currentText(), "sun69");  // left as the program has it
}

// A grid's kept click and edit act on the row the user saw, found again by its texts wherever the
// refill put it; a grid that shows another owner, or no longer that row, refuses the event.
TEST_F(TGateFixture, AKeptCellEventActsOnTheRowTheUserSaw) {
  testsupport::QtTestApp();
  TFormCvGrid g;
  g.setObjectName("ngS");
  g.AddColumn({{"name", "GxS"}, {"caption", "Session"}});
  g.AddColumn({{"name", "GxV"}, {"caption", "Value"}, {"options", "coEditing"}});
  g.Loaded();
  auto fill = [&](const std::vector<std::string>& Rows) {
    g.ClearRows();
    g.AddRows(static_cast<int>(Rows.size()));
    for (int r = 0; r < static_cast<int>(Rows.size()); ++r) {
      g.CellAt(0, r)->SetAsText(Rows[static_cast<size_t>(r)]);
      g.CellAt(1, r)->SetAsText("5");
    }
  };
  std::string owner = "pair.1";
  g.PlaceOwner = [&] { return owner; };
  platform::TFormRegistry reg;
  reg.Add("ngS", &g, "TCvGrid");
  platform::THandlerRegistry h;
  std::vector<std::string> log;
  platform::TFormDispatcher d(reg, h, "W");
  auto row = [&](const char* What) {
    return [&, What](const platform::TFormEventArgs& E) {
      log.push_back(std::string(What) + " " + g.CellAt(0, E.Row)->GetAsText() + " " +
                    g.CellAt(1, E.Row)->GetAsText());
    };
  };
  h.Add("ngSCellClick", row("click"));
  h.Add("ngSAfterEdit", row("edit"));
  ASSERT_TRUE(d.Bind({{"ngS", "OnCellClick", "ngSCellClick"}, {"ngS", "OnAfterEdit", "ngSAfterEdit"}})
                  .empty());
  auto click = [&](int R) {
    platform::TFormEventArgs e;
    e.Col = 0;
    e.Row = R;
    d.Fire("ngS", "OnCellClick", e);
  };
  auto edit = [&](int R, const std::string& V) {
    g.CellAt(1, R)->SetAsText(V);
    platform::TFormEventArgs e;
    e.Col = 1;
    e.Row = R;
    e.Value = V;
    d.Fire("ngS", "OnAfterEdit", e);
  };

  struct TCase {
    const char* Name;
    std::vector<std::string> After;  // the rows the job's end leaves
    std::string OwnerAfter;
    bool Runs;
    std::string Log;
  };
  const TCase cases[] = {
      {"the same rows", {"june", "july"}, "pair.1", true, "click july 5|edit july 7"},
      {"refilled, the row moved", {"may", "june", "july"}, "pair.1", true, "click july 5|edit july 7"},
      {"refilled without the row", {"may", "june"}, "pair.1", false, ""},
      {"another owner, the same rows", {"june", "july"}, "fe6302.1", false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    owner = "pair.1";
    fill({"june", "july"});
    hold = true;
    kept.clear();
    log.clear();
    click(1);
    edit(1, "7");
    ASSERT_EQ(kept.size(), 2u);
    fill(c.After);
    owner = c.OwnerAfter;
    std::string why1, why2;
    EXPECT_EQ(Replay(0, &why1), c.Runs);
    EXPECT_EQ(Replay(1, &why2), c.Runs);
    std::string got;
    for (const std::string& l : log) got += (got.empty() ? "" : "|") + l;
    EXPECT_EQ(got, c.Log);
    if (!c.Runs) {
      EXPECT_FALSE(why1.empty());
      EXPECT_FALSE(why2.empty());
      // nothing written into another row
      for (int r = 0; r < g.RowCount(); ++r) EXPECT_EQ(g.CellAt(1, r)->GetAsText(), "5");
    }
  }
}

}  // namespace
