// The one gate every window event passes: a kept event runs later with its arguments, a nested
// event runs as part of the handler that raised it, a kept event of a window that is gone does
// nothing, and every window is an event source while it lives.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gridqt/support/GridFixture.h"
#include "platform/qt/FormRegistry.h"

namespace {

struct TGateFixture : ::testing::Test {
  std::vector<platform::TGateEvent> asked;
  std::vector<std::function<void()>> kept;
  bool hold = true;
  void SetUp() override {
    testsupport::QtTestApp();
    platform::SetEventGate([this](const platform::TGateEvent& E, const std::function<void()>& Run,
                                  std::function<void()> Later) {
      asked.push_back(E);
      if (!hold) {
        Run();
        return true;
      }
      kept.push_back(std::move(Later));
      return false;
    });
  }
  void TearDown() override { platform::SetEventGate(nullptr); }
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
  h.Add("edBChange", [&](const platform::TFormEventArgs&) { log.push_back("B"); });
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

  hold = false;
  kept[0]();
  EXPECT_EQ(log, (std::vector<std::string>{"A 7", "B"}));
  // the nested event never reached the gate
  EXPECT_EQ(asked.size(), 2u);
  // the dispatcher is a source while it lives
  const auto src = platform::EventSources();
  EXPECT_NE(std::find(src.begin(), src.end(), &d), src.end());
  EXPECT_EQ(d.GateEvents().size(), 2u);
}

TEST_F(TGateFixture, AKeptEventOfAWindowThatIsGoneDoesNothing) {
  std::function<void()> later;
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
    hold = false;
    later();
    EXPECT_EQ(ran, 10);
  }
  later();
  EXPECT_EQ(ran, 10);
  for (platform::TEventSource* s : platform::EventSources())
    for (const auto& e : s->GateEvents()) EXPECT_NE(e.Window, "Map");
}

}  // namespace
