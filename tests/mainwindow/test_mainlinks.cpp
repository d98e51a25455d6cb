// The link mechanism on links of the test's own (the program's links are installed by its
// start-up, test_wiring.cpp): without a provider a link says so as loudly as its call deserves;
// an installed provider runs; a reset brings the stand-in back; every link alive is in the one
// list, copies too, and leaves it when destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "foundation/cvLink.h"
#include "support/SinkRecorder.h"

namespace {

bool Listed(const std::string& Name, bool Provided) {
  for (const cvlink::TLinkState& s : cvlink::AllLinks())
    if (s.Name == Name) return s.Provided == Provided;
  return false;
}

TEST(Links, StandInsSpeakAsTheirCallDeserves) {
  TLink<void(const std::string&)> loud{"test.Loud"};
  TLink<void()> quiet{"test.Quiet", TLinkLoudness::Quiet};
  TLink<int()> silent{"test.Silent", TLinkLoudness::Silent};
  struct Case {
    const char* Name;
    std::function<void()> Call;
    bool Shown;  // a warning the user sees
    bool Noted;  // a warning written while warnings are on
  };
  const Case cases[] = {
      {"test.Loud", [&] { loud("a.inp"); }, true, true},
      {"test.Quiet", [&] { quiet(); }, false, true},
      {"test.Silent", [&] { (void)silent(); }, false, false},
  };
  for (const Case& c : cases) {
    const std::string text = cvlink::NotAvailableText(c.Name);
    {
      testsupport::SinkRecorder plain;
      c.Call();
      EXPECT_EQ(plain.Has(text), c.Shown) << c.Name;
    }
    testsupport::SinkRecorder warnings(testsupport::SinkRecorder::kWarnOn);
    c.Call();
    EXPECT_EQ(warnings.Has(text), c.Noted) << c.Name;
  }
  EXPECT_EQ(silent(), 0);

  std::string ran;
  loud.Install([&](const std::string& F) { ran = F; });
  silent.Install([] { return 3; });
  testsupport::SinkRecorder rec(testsupport::SinkRecorder::kWarnOn);
  loud("b.inp");
  EXPECT_EQ(ran, "b.inp");
  EXPECT_EQ(silent(), 3);
  EXPECT_TRUE(rec.texts.empty());
  loud.Reset();
  EXPECT_FALSE(loud.Provided());
}

TEST(Links, EveryLinkAliveIsInTheListWithItsState) {
  auto a = std::make_unique<TLink<void()>>("test.ListedA");
  EXPECT_TRUE(Listed("test.ListedA", false));
  a->Install([] {});
  EXPECT_TRUE(Listed("test.ListedA", true));
  const std::vector<std::string> missing = cvlink::UnprovidedLinks();
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "test.ListedA"), 0);
  {
    // a copy (a services object copied) is listed on its own
    TLink<void()> copy(*a);
    const auto all = cvlink::AllLinks();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const cvlink::TLinkState& s) { return s.Name == "test.ListedA"; }),
              2);
  }
  a.reset();
  const auto all = cvlink::AllLinks();
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](const cvlink::TLinkState& s) { return s.Name == "test.ListedA"; }),
            0);
}

}  // namespace
