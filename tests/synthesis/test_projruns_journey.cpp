// Project runs through the command-line harness as the Project tab's RUN makes them: the demo
// quest of two lines at three field strengths, a varied switch whose companion key is read only
// under its other value, steps run in order, and the reference-model runs of one line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

using TRun = testsupport::TBatchRun;

TRun Harness(const std::string& Args, const std::string& Prefix = std::string()) {
  return testsupport::RunBatch(Args, Prefix);
}

// A copy of the demo project (the runs write their option and result files there).
struct TProject {
  testsupport::TempDir tmp;
  std::string dir = tmp.file("Demo");
  TProject() {
    std::filesystem::copy(testsupport::SourceRoot() + "/data/Projects/Demo", dir,
                          std::filesystem::copy_options::recursive);
  }
  void Quest(const std::string& Name, const std::string& Keys) {
    testsupport::WriteFile(dir + "/ONE/" + Name + ".DAT",
                           "#MOD T HSRA=#\n#MOD_ROOT APP #\n#MOD_DIR MODS #\n#LIN FE6302 #\n"
                           "#GM 0 #\n#XI 0 #\n#VD 0 #\n#VMI 1 #\n#DLK 100 #\n#NLAM 5 #\n"
                           "#A_OPT 46_04 #\n#OPACITY LANDI #\n" +
                               Keys);
  }
  TRun Run(const std::string& Quest) {
    return Harness("run-quest --summary --project '" + dir + "' " + Quest);
  }
};

// "IQ=<step> K=<combination>" of every profile line, in list order.
std::vector<std::string> ProfileKeys(const std::string& Out) {
  std::vector<std::string> r;
  const std::regex re("profile Q=\\S+ IQ=(\\d+) K=(\\d+)");
  for (std::sregex_iterator i(Out.begin(), Out.end(), re), e; i != e; ++i)
    r.push_back((*i)[1].str() + "." + (*i)[2].str());
  return r;
}

// The keys a step kept after the run ("step Q.IQ NK=n keys: ...").
std::string StepLine(const std::string& Out, const std::string& Step) {
  const size_t p = Out.find("step " + Step + " ");
  return p == std::string::npos ? std::string() : Out.substr(p, Out.find('\n', p) - p);
}

TEST(ProjectRunJourney, DemoQuestOfTwoLinesAtThreeFieldsWritesItsResultFile) {
  TProject p;
  const TRun r = p.Run("pair");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ProfileKeys(r.out),
            (std::vector<std::string>{"1.1", "1.2", "1.3", "1.4", "1.5", "1.6"}));
  EXPECT_NE(StepLine(r.out, "pair.1").find("NK=6"), std::string::npos) << r.out;
  // the result file in the profile list's text: its control text once, closed by one "#RUN",
  // then one block per combination; the reader takes all six back
  const std::string file = p.dir + "/DC/pair.txt";
  const std::string text = testsupport::ReadFile(file);
  size_t runs = 0;
  for (size_t i = text.find("#RUN"); i != std::string::npos; i = text.find("#RUN", i + 1)) ++runs;
  EXPECT_EQ(runs, 1u) << text;
  EXPECT_NE(text.find("VARI(6)=#LIN=FE6302 #H=2000"), std::string::npos) << text;
  const TRun back = Harness("unno-load --project '" + p.dir + "' --quest pair '" + file + "'");
  ASSERT_EQ(back.status, 0) << back.out;
  EXPECT_NE(back.out.find("6 profiles"), std::string::npos) << back.out;
}

// "#ModifS" is read only while "#ModifT" is 1: every combination still runs. Afterwards the
// step keeps what was read, drops the single key nothing read and keeps (and names) the varied
// one nothing read, so the grid that numbers the profiles stays.
TEST(ProjectRunJourney, KeysReadUnderLaterValuesSurviveTheRun) {
  TProject p;
  p.Quest("modif",
          "#H 0 #\n#ModifT 0 1 #\n#ModifS YA 0.1 x 0.2=#\n#UNREAD 1 2 #\n#SPARE 5 #\n"
          "#RUN CONT #\n");
  const TRun r = p.Run("modif");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ProfileKeys(r.out), (std::vector<std::string>{"1.1", "1.2", "1.3", "1.4"}));
  const std::string step = StepLine(r.out, "modif.1");
  EXPECT_NE(step.find("NK=4"), std::string::npos) << step;
  EXPECT_NE(step.find("#ModifS"), std::string::npos) << step;
  EXPECT_NE(step.find("#UNREAD"), std::string::npos) << step;
  EXPECT_EQ(step.find("#SPARE"), std::string::npos) << step;
  // named once, by the synthesis driver (the run then finds it marked)
  EXPECT_NE(r.out.find("не прочитаны параметры с несколькими значениями #UNREAD"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("ни одного значения ключей #UNREAD"), std::string::npos) << r.out;
  // the result file's control text still spans the whole grid: all four read back
  const TRun back = Harness("unno-load --project '" + p.dir + "' --quest modif '" + p.dir +
                            "/DC/modif.txt'");
  ASSERT_EQ(back.status, 0) << back.out;
  EXPECT_NE(back.out.find("4 profiles"), std::string::npos) << back.out;
}

// Three "#RUN" steps run in step order, and keys after the last "#RUN" make a fourth step with
// the inherited word; the working variator ends on the last step.
TEST(ProjectRunJourney, StepsRunInOrderAndTrailingKeysMakeAStep) {
  TProject p;
  p.Quest("steps", "#H 0 #\n#RUN CONT #\n#VD 1 #\n#RUN CONT #\n#VD 2 #\n#RUN CONT #\n#VD 3 #\n");
  const TRun r = p.Run("steps");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ProfileKeys(r.out), (std::vector<std::string>{"1.1", "2.1", "3.1", "4.1"}));
  EXPECT_NE(r.out.find("VARI steps.4"), std::string::npos) << r.out;
  // a quest without its file only warns
  const TRun none = p.Run("nofile");
  EXPECT_NE(none.out.find("не найден файл <"), std::string::npos) << none.out;
}

// A model whose gas pressure is 0 at every depth (HSRA with its PG column zeroed): the run
// stops with a readable text naming the model, the column and its value.
TEST(ProjectRunJourney, AModelWithoutGasPressureStopsNamingItsColumn) {
  TProject p;
  std::istringstream hsra(testsupport::ReadFile(testsupport::SourceRoot() + "/data/MODS/HSRA.mel"));
  std::string model;
  bool rows = false;
  for (std::string l; std::getline(hsra, l);) {
    if (rows && !l.empty()) {
      std::istringstream w(l);
      std::vector<std::string> ws{std::istream_iterator<std::string>(w), {}};
      ws.at(3) = "0";  // TAU T PE PG ...
      l.clear();
      for (const std::string& x : ws) l += " " + x;
    }
    rows = rows || l.rfind("-----", 0) == 0;
    model += l + "\n";
  }
  std::filesystem::create_directories(p.dir + "/MODS");
  testsupport::WriteFile(p.dir + "/MODS/NOPG.mel", model);
  testsupport::WriteFile(p.dir + "/ONE/nopg.DAT",
                         "#MOD T NOPG=#\n#MOD_ROOT PROJ #\n#MOD_DIR MODS #\n#LIN FE6302 #\n"
                         "#H 0 #\n#GM 0 #\n#XI 0 #\n#VD 0 #\n#VMI 1 #\n#DLK 100 #\n#NLAM 5 #\n"
                         "#A_OPT 46_04 #\n#OPACITY LANDI #\n#RUN CONT #\n");
  const TRun r = p.Run("nopg");
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("PCONT ERR: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" при LAM="), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("модель <NOPG>, колонка PG = 0 на всех глубинах"), std::string::npos)
      << r.out;
}

// The weak-field limit in a real atmosphere: Fe I 6302.5 (g_eff 2.5) in HSRA at 100 G along the
// line of sight; V = -4.6686e-13 g_eff lambda^2 B dI/dlambda within 10 % RMS, V > 0 in the blue.
TEST(ProjectRunJourney, WeakFieldInTheModelAtmosphere) {
  TProject p;
  testsupport::WriteFile(p.dir + "/ONE/weak.DAT",
                         "#MOD T HSRA=#\n#MOD_ROOT APP #\n#MOD_DIR MODS #\n#LIN FE6302 #\n"
                         "#H 100 #\n#GM 0 #\n#XI 0 #\n#VD 0 #\n#VMI 1 #\n#DLK 300 #\n"
                         "#NLAM 61 #\n#A_OPT 46_04 #\n#OPACITY LANDI #\n#ERR 1E-4 #\n"
                         "#RUN CONT #\n");
  const TRun r = p.Run("weak");
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<double> L, I, V;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("row ", 0) != 0) continue;
    std::istringstream w(line.substr(4));
    double l, i, q, u, v;
    if (!(w >> l >> i >> q >> u >> v)) continue;
    L.push_back(l);
    I.push_back(i);
    V.push_back(v);
  }
  ASSERT_EQ(L.size(), 121u) << r.out;
  double num = 0, den = 0;
  for (size_t k = 1; k + 1 < L.size(); ++k) {
    const double dIdl = (I[k + 1] - I[k - 1]) / (L[k + 1] - L[k - 1]);
    const double weak = -4.6686e-13 * 2.5 * 6302.4936 * 6302.4936 * 100 * dIdl;
    num += (V[k] - weak) * (V[k] - weak);
    den += weak * weak;
  }
  EXPECT_LT(std::sqrt(num / den), 0.10);
  EXPECT_GT(V[50], 0);  // blue lobe
  EXPECT_LT(V[70], 0);
}

// An absurd opacity (lg gf ten orders too high) ends the run with an error naming wavelength and
// depth, where the transfer integration would otherwise take hours on one wavelength point.
TEST(ProjectRunJourney, AbsurdOpacityEndsInAnErrorNotAHang) {
  TProject p;
  p.Quest("huge", "#LGGF 9 #\n#H 1000 #\n#RUN CONT #\n");
  const TRun r = p.Run("huge");
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("IntegrateU ERR: более 1000000 шагов"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("при LAM=6302."), std::string::npos) << r.out;
}

// The reference-model runs of Fe I 6302.5 and 6301.5 (through the line data's link): central
// depths and equivalent widths of a strong line in both reference models.
TEST(ProjectRunJourney, ReferenceModelDepthsAndWidths) {
  const TRun r = Harness("ref-depths 8x000002 8x000001");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::regex re("line (\\S+) dHM=(\\S+) dCV=(\\S+) sum=(\\S+) WHM=(\\S+) WCV=(\\S+)");
  int lines = 0;
  for (std::sregex_iterator i(r.out.begin(), r.out.end(), re), e; i != e; ++i, ++lines) {
    const double dhm = std::stod((*i)[2]), dcv = std::stod((*i)[3]), sum = std::stod((*i)[4]);
    const double whm = std::stod((*i)[5]), wcv = std::stod((*i)[6]);
    SCOPED_TRACE((*i)[0].str());
    EXPECT_GT(dhm, 0.55);
    EXPECT_LT(dhm, 0.9);
    EXPECT_GT(dcv, 0.55);
    EXPECT_LT(dcv, 0.9);
    EXPECT_NEAR(sum, dhm + dcv, 1e-12);
    EXPECT_GT(whm, 60);  // mA; Fe I 6302.5 ~ 85, 6301.5 ~ 125 in the solar spectrum
    EXPECT_LT(whm, 160);
    EXPECT_GT(wcv, 60);
    EXPECT_LT(wcv, 160);
  }
  EXPECT_EQ(lines, 2) << r.out;
}

// Every quest of the bundled demo project runs headless as the window runs it (the five-angle
// observations first, which "adjust" and "dia" read), and the result file of each that writes a
// profile list reads back as "Load DC" reads it: one profile for each combination of the last
// step. Five quests leave no profile list, by what they compute: "sun69" reads observed profiles
// into the list (its RUN is the load, and it writes no file), "ion" builds a model, "di" and
// "dia" fill the fit pages, and "adjust" appends the fitted lg gf to its result file, which the
// reader then refuses with words.
TEST(ProjectRunJourney, EveryBundledQuestRunsAndItsResultsLoad) {
  TProject p;
  std::vector<std::string> quests;
  for (const auto& f : std::filesystem::directory_iterator(p.dir + "/ONE"))
    if (f.path().extension() == ".DAT" && f.path().stem() != "sun69")
      quests.push_back(f.path().stem().string());
  std::sort(quests.begin(), quests.end());
  quests.insert(quests.begin(), "sun69");
  EXPECT_EQ(quests.size(), 13u);
  const std::set<std::string> noList = {"sun69", "ion", "di", "dia", "adjust"};
  // (each run bounded: a hang fails here instead of holding the suite)
  auto load = [&](const std::string& Q) {
    return Harness("unno-load --project '" + p.dir + "' --quest " + Q + " '" + p.dir + "/DC/" +
                       Q + ".txt'",
                   "timeout 300 ");
  };
  for (const std::string& q : quests) {
    SCOPED_TRACE(q);
    const TRun r = Harness("run-quest --project '" + p.dir + "' " + q, "timeout 300 ");
    ASSERT_EQ(r.status, 0) << r.out;
    if (noList.count(q)) {
      if (q == "adjust") {
        const TRun back = load(q);
        EXPECT_NE(back.status, 0) << back.out;
        EXPECT_NE(back.out.find("Не найден блок профиля UNNO_PROF №1"), std::string::npos)
            << back.out;
      } else {
        EXPECT_FALSE(std::filesystem::exists(p.dir + "/DC/" + q + ".txt"));
      }
      continue;
    }
    // the combinations of the quest's last step, each one profile of the file
    std::smatch last, step;
    ASSERT_TRUE(std::regex_search(r.out, last, std::regex("\nVARI " + q + "\\.(\\d+)\n"))) << r.out;
    ASSERT_TRUE(std::regex_search(r.out, step,
                                  std::regex("step " + q + "\\." + last[1].str() + " NK=(\\d+) ")))
        << r.out;
    const TRun back = load(q);
    EXPECT_EQ(back.status, 0) << back.out;
    EXPECT_NE(back.out.find("corvesta-batch: " + step[1].str() + " profiles\n"), std::string::npos)
        << step[0] << "\n" << back.out;
  }
}

}  // namespace
