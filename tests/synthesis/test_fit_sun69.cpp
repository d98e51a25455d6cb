// Observed five-angle profile files: the wavelength at the end of a text, the next larger offset,
// one file into five observed profiles (angles, continuum fields, rows left out, the row of the
// largest offset kept), and the READ_SUN69 run over a folder (combination numbers, "#LIN", the
// observations' five angles in "#CTETA" whatever the files hold, a skipped file; a reader error,
// a cancel or a folder without a line leaves the quest's profiles and the variator as they were).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "models/variator/cvVari.h"
#include "platform/CodePage.h"
#include "support/TestSupport.h"
#include "synthesis/fit/cvSun69.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"
#include "synthesis/support/SynEnv.h"

namespace {

// A five-angle file: identifier, wavelength line, angle line, rows.
std::string FiveAngle(const std::string& Id, const std::string& Lam, const std::string& Mu,
                      const std::string& Rows) {
  return "! test file\n" + Id + "\n" + Lam + "\n" + Mu + "\n" + Rows;
}

// Rows: offset (7 columns) and five intensity fields of 5 columns.
const char* const kRows =
    "-1200.0  500  500  500  500  500\n"
    "  -50.0  850                    \n"
    "  -50.0  100  100  100  100  100\n"
    "    0.0  400  420  440  460  480\n"
    "   50.0  860  870  880  890  900\n";

TEST(FiveAngleFiles, EndOfTextWavelengthAndNextLargerOffset) {
  testsupport::SynEnv env;
  EXPECT_EQ(EndStrToLam("Fe I 6302.500"), 6302.5);
  EXPECT_EQ(EndStrToLam("6302.500"), 6302.5);
  EXPECT_EQ(EndStrToLam(""), 0);
  EXPECT_EQ(EndStrToLam("Fe I 6302.5.1"), 0);
  EXPECT_EQ(env.Count("EndStrToLam-Err строку <6302.5.1>"_cp), 1);
  const TARe a = {0, 3, 1, 2, 2};
  EXPECT_EQ(AReNextAbove(a, 1), 3);
  EXPECT_EQ(AReNextAbove(a, 2), 1);
  EXPECT_EQ(AReNextAbove(a, 3), 5);
}

TEST(FiveAngleFiles, OneFileGivesFiveProfiles) {
  testsupport::SynEnv env;
  testsupport::TempDir dir;
  const std::string f = dir.file("fe.txt");
  testsupport::WriteFile(f, FiveAngle("FE6302 extra", "Fe I 6302.500", "1.00 0.8 0.6 0.4405 0.442",
                                      kRows));
  TLUNNO list;
  std::array<double, 5> mu{};
  ASSERT_EQ(Load5Profiles(f, 10, "Q", 3, list, mu), 5);
  EXPECT_EQ(mu, (std::array<double, 5>{1, 0.8, 0.6, 0.436, 0.442}));
  ASSERT_EQ(list.Count(), 5);
  for (int a = 0; a < 5; ++a) {
    const TUNNO& U = *list.Items(a);
    EXPECT_EQ(U.KVARI, 11 + a);
    EXPECT_EQ(U.QUEST, "Q");
    EXPECT_EQ(U.IQ, 3);
    EXPECT_EQ(U.sULin, "FE6302");
    EXPECT_EQ(U.MJU, mu[static_cast<size_t>(a)]);
    EXPECT_EQ(U.K4, 1);
    EXPECT_EQ(U.KSym, 2);
    EXPECT_EQ(U.KCONT, 1);
    EXPECT_EQ(U.ALG, "READ");
    // -1200 left out; the first of the two -50 rows; the row of the largest offset kept
    ASSERT_EQ(U.NDL, 3);
    EXPECT_DOUBLE_EQ(U.UL[1], 6302.45);
    EXPECT_DOUBLE_EQ(U.UL[3], 6302.55);
    EXPECT_EQ(U.ILAM, 2);
  }
  EXPECT_DOUBLE_EQ(list.Items(0)->UI[1], 0.85);
  EXPECT_DOUBLE_EQ(list.Items(1)->UI[1], 1.0);
  EXPECT_DOUBLE_EQ(list.Items(4)->UI[3], 0.9);
}

// A READ_SUN69 step over a folder.
struct TSunRun {
  testsupport::SynEnv env;
  testsupport::TempDir dir;
  TVARIATOR V{"OBS", 1};
  TLUNNO list;
  TSunRun() {
    std::filesystem::create_directories(dir.file("sun"));
    env.ctx.VARI = &V;
    V.AddP("#SRCDIR " + dir.file("sun"));
    V.AddP("#ALG READ");
  }
  void Put(const std::string& Name, const std::string& Text) {
    testsupport::WriteFile(dir.file("sun/" + Name), Text);
  }
  // A profile of the quest (step IQ) or of another quest, there before the run.
  void Old(const std::string& Quest, int32_t IQ) {
    auto u = std::make_unique<TUNNO>();
    u->QUEST = Quest;
    u->IQ = IQ;
    u->sULin = "OLD";
    list.Add(std::move(u));
  }
  // CancelAt: the file step (0-based) at which the run is cancelled; -1 none.
  bool Run(int CancelAt = -1) {
    TJob job("READ_SUN69");
    job.OnProgress = [&](const TJobProgress& P) {
      if (P.Done == CancelAt) job.Cancel();
    };
    const bool ok = RunJob(job, [&](TJob& J) { ReadSun69(J, list); });
    for (const auto& w : job.Warnings()) warnings.push_back(w.Text);
    error = job.Error();
    return ok;
  }
  // The warnings of the runs holding Part.
  int Count(const std::string& Part) const {
    int n = 0;
    for (const auto& t : warnings) n += t.find(Part) != std::string::npos;
    return n;
  }
  std::vector<std::string> Ctetas() const {
    std::vector<std::string> c;
    const int32_t j = V.KeyIdx("#CTETA");
    for (int32_t i = 1; i <= V.NValsOfPar(j); ++i) c.push_back(V.ValOfPar(j, i));
    return c;
  }
  std::vector<std::string> warnings;
  std::string error;
};

const std::vector<std::string> kObservedAngles = {"1.00", "0.80", "0.60", "0.436", "0.28"};

TEST(ReadSun69Run, CtetaIsTheObservationsAnglesWhateverTheFileHolds) {
  struct TCase {
    const char* Mu;
    std::array<double, 5> MJU;
  };
  const TCase cases[] = {
      {"1 0.8 0.6 0.44 0.28", {1, 0.8, 0.6, 0.436, 0.28}},
      {"1.00 0.80 0.60 0.4409 0.28", {1, 0.8, 0.6, 0.436, 0.28}},
      {"1 0.8 0.6 0.442 0.28", {1, 0.8, 0.6, 0.442, 0.28}},
      {"1 0.9 0.6 0.44 0.28", {1, 0.9, 0.6, 0.436, 0.28}},
      {"0.9 0.7 0.5 0.3 0.1", {0.9, 0.7, 0.5, 0.3, 0.1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mu);
    TSunRun r;
    r.Put("a.txt", FiveAngle("FE6301", "6301.5", c.Mu, kRows));
    ASSERT_TRUE(r.Run()) << r.error;
    EXPECT_EQ(r.Ctetas(), kObservedAngles);
    ASSERT_EQ(r.list.Count(), 5);
    for (int a = 0; a < 5; ++a)
      EXPECT_EQ(r.list.Items(a)->MJU, c.MJU[static_cast<size_t>(a)]) << a;  // the file's own
    EXPECT_TRUE(r.warnings.empty());
  }
}

TEST(ReadSun69Run, EveryFileOfFiveAnglesGivesItsCombinations) {
  TSunRun r;
  r.Old("OBS", 1);
  r.Old("OBS", 2);
  r.Old("OTHER", 1);
  r.Put("a.txt", FiveAngle("FE6301", "6301.5", "1 0.8 0.6 0.44 0.28", kRows));
  r.Put("b.txt", FiveAngle("FE6302", "Fe I 6302.5", "1 0.8 0.6 0.44 0.28", kRows));
  r.Put("c.txt", FiveAngle("FE6303", "6303", "1 0.8 0.6 0.44", kRows));       // four angles
  r.Put("d.txt", FiveAngle("FE6304", "6304", "1 0.9 0.6 0.44 0.28", kRows));  // other angles
  ASSERT_TRUE(r.Run()) << r.error;
  // the quest's earlier profiles (both steps) replaced, the other quest's kept
  ASSERT_EQ(r.list.Count(), 16);
  EXPECT_EQ(r.list.Items(0)->QUEST, "OTHER");
  for (int i = 1; i < 16; ++i) EXPECT_EQ(r.list.Items(i)->KVARI, i) << i;
  EXPECT_EQ(r.list.CountQuest("OBS", 1), 15);
  EXPECT_EQ(r.V.NVals("#LIN"), 3);
  EXPECT_EQ(r.Ctetas(), kObservedAngles);
  EXPECT_EQ(r.V.NK, 15);
  // combination (line - 1) * 5 + angle is the profile's KVARI
  struct TCase {
    int32_t K;
    const char* Lin;
    double Cteta, MJU;
  };
  for (const TCase c : {TCase{1, "FE6301", 1, 1}, TCase{7, "FE6302", 0.8, 0.8},
                        TCase{10, "FE6302", 0.28, 0.28}, TCase{12, "FE6304", 0.8, 0.9},
                        TCase{14, "FE6304", 0.436, 0.436}}) {
    SCOPED_TRACE(c.K);
    r.V.KIdx = c.K;
    EXPECT_EQ(r.V.GetS("#LIN"), c.Lin);
    EXPECT_EQ(r.V.GetR("#CTETA", 0), c.Cteta);
    const TUNNO* u = r.list.GetByVar("OBS", 1, c.K);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->sULin, c.Lin);
    EXPECT_EQ(u->MJU, c.MJU);
  }
  EXPECT_EQ(r.Count("должно быть 5 гелиоцентрических углов"_cp), 1);
  EXPECT_EQ(r.warnings.size(), 1u);
}

TEST(ReadSun69Run, FailedOrCancelledRunLeavesTheQuestAsItWas) {
  const std::string good = FiveAngle("FE6301", "6301.5", "1 0.8 0.6 0.44 0.28", kRows);
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Files;
    int CancelAt;
    const char* Error;  // empty: cancelled
  };
  const TCase cases[] = {
      {"reader error in the second file",
       {{"a.txt", good},
        {"b.txt", FiveAngle("FE6302", "6302.5", "1 0.8 0.6 0.44 0.28", "  -1x0  500\n")}},
       -1,
       "Ошибка при чтении X=<-1x0>"},
      {"wavelength line without a number",
       {{"a.txt", good}, {"b.txt", FiveAngle("FE6302", "Fe I", "1 0.8 0.6 0.44 0.28", kRows)}},
       -1,
       "Ошибка при чтении длины волны в строке"},
      {"empty folder", {}, -1, "нет значений"},
      {"only a file of four angles",
       {{"a.txt", FiveAngle("FE6301", "6301.5", "1 0.8 0.6 0.44", kRows)}},
       -1,
       "нет значений"},
      {"cancelled at the second file", {{"a.txt", good}, {"b.txt", good}}, 1, ""},
      {"cancelled after the last file", {{"a.txt", good}, {"b.txt", good}}, 2, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSunRun r;
    r.Old("OBS", 1);
    for (const auto& [name, text] : c.Files) r.Put(name, text);
    EXPECT_FALSE(r.Run(c.CancelAt));
    if (*c.Error) {
      EXPECT_NE(r.error.find(platform::Utf8ToCp1251(c.Error)), std::string::npos) << r.error;
    }
    ASSERT_EQ(r.list.Count(), 1);
    EXPECT_EQ(r.list.Items(0)->sULin, "OLD");
    EXPECT_TRUE(r.V.NoKey("#LIN"));
    EXPECT_TRUE(r.V.NoKey("#CTETA"));
  }
}

TEST(ReadSun69Run, MissingFolderOrKey) {
  TSunRun r;  // no such folder, then no "#SRCDIR" at all
  r.Old("OBS", 1);
  r.V.AddP("#SRCDIR " + r.dir.file("none"));
  EXPECT_TRUE(r.Run());
  EXPECT_EQ(r.Count("в переменной #SRCDIR управляющего файла НЕ НАЙДЕН!"_cp), 1);
  r.V.DelJ(r.V.KeyIdx("#SRCDIR"));
  EXPECT_FALSE(r.Run());
  EXPECT_NE(r.error.find("#SRCDIR"), std::string::npos) << r.error;
  EXPECT_EQ(r.list.Count(), 1);
  EXPECT_TRUE(r.V.NoKey("#LIN"));
}

}  // namespace
