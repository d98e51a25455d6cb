// Option switch files and their scope; output depth grids.
#include <gtest/gtest.h>
#include <utime.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "foundation/cvLit.h"
#include "models/cvOTL.h"
#include "models/cvRout.h"
#include "platform/CodePage.h"
#include "support/ModelsEnv.h"

using testsupport::ModelsEnv;

namespace {

// Writes small switch and grid files and checks what the readers make of them. Otl puts a fixed
// head before the switches, RDOT turns these into a bit mask, and TOptionScope installs such a
// mask as the trace mask for as long as it lives. RDOT also sets the trace flag of Sayer, and the
// scope pushes to StackIO, so the tests look at this global state as well as at the results.
struct OptionsTest : ::testing::Test {
  ModelsEnv env;
  std::string Otl(const std::string& Name, const std::string& Switches) {
    // The title is the first word of the second line, and the switches start on the fourth.
    return env.Write(Name, "free text\nPMOD3 title words\nSw Meaning\n" + Switches);
  }
};

TEST_F(OptionsTest, SwitchesInUtf8AndIn1251) {
  // The first three words mean on, in English or Russian, and give bits 0 to 2: 1 + 2 + 4 = 7.
  const std::string utf8 = "1 a\ny b\nДа c\nno d\n0 e\n";
  const std::string f1 = Otl("u.otl", utf8);
  const std::string f2 = Otl("w.otl", platform::Utf8ToCp1251(utf8));
  for (const std::string& f : {f1, f2}) {
    int32_t mask = -1;
    std::string title;
    RDOT(f, mask, title);
    EXPECT_EQ(mask, 7) << f;
    EXPECT_EQ(title, "PMOD3");
  }
}

TEST_F(OptionsTest, ShortFilesCommentsAndMissingFiles) {
  int32_t mask = -1;
  std::string title;
  RDOT(env.Write("three.otl", "a\nT3 x\nc\n"), mask, title);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(title, "T3");
  // Comment and blank lines take no switch number: the 1 is the second switch, bit 1, so the mask
  // is 2.
  RDOT(Otl("c.otl", "0\n! a comment line\n\n1\n"), mask, title);
  EXPECT_EQ(mask, 2);
  std::string many;
  for (int i = 0; i < 40; ++i) many += "1\n";
  RDOTIO(Otl("all.otl", many), mask);
  EXPECT_EQ(mask, 0x7FFFFFFF);  // bit 31 is never set
  Sayer->qTrace = true;
  RDOT(Otl("off.otl", "0\n1\n"), mask, title);
  EXPECT_FALSE(Sayer->qTrace);
  RDOT(env.dir.file("none.otl"), mask, title);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(title, "OTL");
  EXPECT_TRUE(env.sink.Has("для чтения опций (OTL-файл) не найден!"_cp));
}

// A switch file is read once while it stays as it was (its mask, title and trace flag given
// again as read), and read again when it changes, be it in place with the same size.
TEST_F(OptionsTest, SwitchFileKeptWhileUnchanged) {
  const std::string f = Otl("k.otl", "1\n0\n1\n");
  auto setOld = [&] {
    // Sets the access and modification times to a fixed moment. The change time cannot be set this
    // way, so it alone shows a rewrite of the same size.
    const utimbuf b{1000000000, 1000000000};
    ASSERT_EQ(utime(f.c_str(), &b), 0);
  };
  setOld();
  for (int pass = 0; pass < 2; ++pass) {
    int32_t mask = -1;
    std::string title;
    // Cleared before each pass, so the second one shows that a kept file still sets the flag.
    Sayer->qTrace = false;
    RDOT(f, mask, title);
    EXPECT_EQ(mask, 5) << pass;
    EXPECT_EQ(title, "PMOD3");
    EXPECT_TRUE(Sayer->qTrace);
  }
  for (const char* sw : {"0\n1\n1\n", "0\n1\n0\n"}) {
    // the same size and old time: the change time tells (beyond the file system's time step)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Otl("k.otl", sw);
    setOld();
    int32_t mask = -1;
    std::string title;
    Sayer->qTrace = true;
    RDOT(f, mask, title);
    // "0 1 1" sets bits 1 and 2, 2 + 4 = 6; "0 1 0" sets only bit 1.
    EXPECT_EQ(mask, sw == std::string("0\n1\n1\n") ? 6 : 2);
    EXPECT_FALSE(Sayer->qTrace);
  }
  std::remove(f.c_str());
  int32_t mask = -1;
  std::string title;
  // A kept mask must not outlive its file; the result is that of a missing one.
  RDOT(f, mask, title);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(title, "OTL");
}

TEST_F(OptionsTest, ScopeRestoresTheTraceMaskOnEveryExit) {
  const std::string f = Otl("p.otl", "1\n0\n1\n");
  Models().DirOf.Install([&](const std::string& M, const std::string& F) {
    if (M == "BAD") throw EInOutError("no such pair");
    return M == "PMOD3" && F == "OTL" ? f : std::string();
  });
  // Differs from the file's mask of 5, so installing and restoring can be told apart.
  TraceMask = 0x100;
  const int32_t depth = StackIO.Count;
  {
    TOptionScope o("PMOD3");
    EXPECT_EQ(o.Mask, 5);
    // Switches count from 1, and mask 5 has the first and the third on.
    EXPECT_TRUE(o.On(3));
    EXPECT_FALSE(o.On(2));
    EXPECT_EQ(TraceMask, 5);
    EXPECT_EQ(StackIO.Count, depth + 1);
  }
  EXPECT_EQ(TraceMask, 0x100);
  EXPECT_EQ(StackIO.Count, depth);
  EXPECT_THROW(
      {
        TOptionScope o("PMOD3");
        throw EInOutError("fatal stop inside the routine");
      },
      EInOutError);
  EXPECT_EQ(TraceMask, 0x100);
  EXPECT_EQ(StackIO.Count, depth);
  // C++ runs no destructor for an object whose constructor throws, so the constructor must itself
  // leave the mask and the stack as they were.
  EXPECT_THROW(TOptionScope("BAD"), EInOutError);
  EXPECT_EQ(TraceMask, 0x100);
  EXPECT_EQ(StackIO.Count, depth);
  {
    // With false the mask is not installed as the trace mask.
    TOptionScope o("PMOD3", false);
    EXPECT_EQ(TraceMask, 0x100);
  }
  TraceMask = 0;
}

TEST_F(OptionsTest, OutputGrids) {
  // A grid has a heading, its number, a name with the point count, and then one point a line.
  // Words after a point are ignored, and so are blanks around the number.
  const std::string f = env.Write("rout.txt",
                                  "! output grids\n"
                                  "СЕТКА ВЫВОДА\n1\nONE 3\n1.0\n0.5 x\n0.0\n"
                                  "СЕТКА ВЫВОДА\n 2 \nTWO 2\n-1.5\n-2\n"
                                  "СЕТКА ВЫВОДА\n3\nEMPTY 0\n");
  TARe g;
  LoadRoutFrom(f, 2, g);
  EXPECT_EQ(g, (TARe{0, -1.5, -2}));
  // Going back from grid 2 to grid 1 works, and the old points are replaced. Element 0 is a
  // filler, as points count from 1.
  LoadRoutFrom(f, 1, g);
  EXPECT_EQ(g, (TARe{0, 1.0, 0.5, 0.0}));
  LoadRoutFrom(f, 3, g);
  EXPECT_EQ(g, (TARe{0}));
  EXPECT_NE(
      ModelsEnv::FatalText([&] { LoadRoutFrom(f, 4, g); }).find("СЕТКА ВЫВОДА 4 не найдена!"_cp),
      std::string::npos);
  SetRoutOnePoint(g, -2.5);
  EXPECT_EQ(g, (TARe{0, -2.5}));
}

TEST_F(OptionsTest, BundledGridsCoverBothModels) {
  TARe g;
  LoadRoutFrom(testsupport::SourceRoot() + "/data/GEDA/ROUT.txt", 1, g);
  // 105 points and the filler; evenly spaced from 1.2 to -4.0 they lie 5.2 / 104 = 0.05 apart.
  ASSERT_EQ(g.size(), 106u);
  EXPECT_DOUBLE_EQ(g[1], 1.2);
  EXPECT_DOUBLE_EQ(g[105], -4.0);
  LoadRoutFrom(testsupport::SourceRoot() + "/data/GEDA/ROUT.txt", 2, g);
  EXPECT_EQ(g.size(), 52u);
}

}  // namespace
