// Map algebra and level filters through the command-line harness on the demo scan, as a new user
// would try them: maps written and reloaded from the scan's own output file, "Cnt=mid(CONT,CNTN)"
// saved into it, then the masks of a two-filter combination counted. numpy checks the saved map
// (read by the file's offset rule) and the counts (bounds included); skipped without
// python3-astropy.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "scans/support/ScanFiles.h"
#include "support/TestSupport.h"

namespace {

int Batch(const std::string& Args, std::string& Out, const std::string& Env) {
  int status = -1;
  Out = testsupport::RunShell(Env + std::string(CORVESTA_BATCH) + " " + Args + " 2>/dev/null",
                              &status);
  return status;
}

// "NAME: [..] ..." then "  min A (..) max B (..) mean C": A and B of the map.
bool MinMax(const std::string& Out, const std::string& Name, std::string& Lo, std::string& Hi) {
  const size_t p = Out.find(Name + ": [");
  if (p == std::string::npos) return false;
  std::istringstream in(Out.substr(Out.find("  min ", p)));
  std::string w, skip;
  in >> w >> Lo >> skip >> w >> Hi;
  return w == "max";
}

TEST(MapAlgHarness, MidOfTwoMapsSavedThenMaskCountsOfTwoFilters) {
  testsupport::TempDir home;
  const std::string env = "XDG_DATA_HOME=" + home.str() + " ";
  const std::string file =
      home.str() + "/Corvesta/FITS/2019_06/20190622_1645/20190622_1645.fits";
  std::string out;
  ASSERT_EQ(Batch("maps-write 20190622_164505", out, env), 0) << out;
  ASSERT_EQ(Batch("mapalg 20190622 164505 --save 'Cnt=mid(CONT,CNTN)' 'LG=log(CONT)'", out, env),
            0)
      << out;
  EXPECT_NE(out.find("Cnt: [24,80] kLoad 8\n"), std::string::npos) << out;
  EXPECT_NE(out.find("maps saved: 2\n"), std::string::npos) << out;
  // Reloaded from the file: four maps.
  ASSERT_EQ(Batch("maps-dir 20190622 164505", out, env), 0);
  EXPECT_NE(out.find("\nCnt "), std::string::npos) << out;
  EXPECT_NE(out.find("\nLG "), std::string::npos) << out;
  // Each line runs as "New FOs" runs it: a wrong form is warned about (named as written, with the
  // line) and evaluated as far as it parses; a definition that needs itself is refused with the
  // chain of names; a definition that fails is named by the line that reached it as its
  // operand's place says; a line that makes no map fails the run.
  testsupport::WriteFile(home.str() + "/Corvesta/FITS/FO.txt",
                         testsupport::ReadFile(home.str() + "/Corvesta/FITS/FO.txt") +
                             "AA=abs(AA)\nBB=abs(CC)\nCC=mul(BB,2)\nDD=abs(NONE)\n");
  struct TBad {
    const char* Line;
    int Status;
    const char* Said;
  };
  const TBad bad[] = {
      {"X=ADD(CONT,CNTN)", 1, "Неверная запись <ADD(CONT,CNTN)>: функции ADD(FO1,FO2) нет"},
      {"X=add(CONT,CNTN,)", 1, "<add(CONT,CNTN,)>: пустой аргумент 3"},
      {"X=add(CONT,CNTN,7)", 1, "<add(CONT,CNTN,7)>: функции add(FO1,FO2,R) нет"},
      {"X=mid(CONT,abs(CNTN)", 0, "<mid(CONT,abs(CNTN)>: не закрыта скобка"},
      {"X=mid(CONT,CNTN))", 1, "лишняя закрывающая скобка"},
      {"X=abs(NONE)", 1, "Карта <NONE> - что дальше?"},
      {"Y=abs(CONT)x", 0, "<abs(CONT)x>: текст после закрывающей скобки функции"},
      {"Q=add(AA,CONT)", 1, "ссылается само на себя через цепочку AA -> AA"},
      {"Q=add(BB,CONT)", 1, "ссылается само на себя через цепочку BB -> CC -> BB"},
      {"Q=add(DD,CONT)", 1, "Карта <DD> - что дальше?"},
      {"Q=add(CONT,DD)", 1, "FOOperN(add(CONT,DD)->DD,Dt=20190622,Ti=164505\n\r) Карты <DD> нет в LFIO и вообще нигде!"},
  };
  for (const TBad& b : bad) {
    int st = 0;
    const std::string err = testsupport::RunShell(
        env + CORVESTA_BATCH + " mapalg 20190622 164505 '" + b.Line + "' 2>&1", &st);
    EXPECT_EQ(st, b.Status) << b.Line << "\n" << err;
    EXPECT_NE(err.find(std::string("строка 1 <") + b.Line + ">: "), std::string::npos) << err;
    EXPECT_NE(err.find(b.Said), std::string::npos) << err;
    EXPECT_EQ(err.find("add(FO1,FO2) не существует"), std::string::npos) << err;
    EXPECT_EQ(err.find("usage: corvesta-batch mapalg"), std::string::npos) << err;
    EXPECT_EQ(err.find(b.Line[0] + std::string(": [")) != std::string::npos, b.Status == 0) << err;
  }
  // A chain of 10,000 definitions is computed and, closed into a cycle, refused with its chain
  // (its first and last names); neither nests a call per name.
  {
    std::string fo = testsupport::ReadFile(home.str() + "/Corvesta/FITS/FO.txt");
    for (const char* p : {"CH", "CY"})
      for (int i = 0; i + 1 < 10000; ++i)
        fo += p + std::to_string(i) + "=abs(" + p + std::to_string(i + 1) + ")\n";
    testsupport::WriteFile(home.str() + "/Corvesta/FITS/FO.txt",
                           fo + "CH9999=abs(CONT)\nCY9999=abs(CY0)\n");
    std::string cut;
    for (int i = 0; i < 10; ++i) cut += "CY" + std::to_string(i) + " -> ";
    cut += "... (пропущено имён: 9980) -> ";
    for (int i = 9990; i < 10000; ++i) cut += "CY" + std::to_string(i) + " -> ";
    const TBad longOnes[] = {
        {"Q=add(CH0,CONT)", 0, "Q: [24,80] kLoad 8"},
        {"Q=add(CY0,CONT)", 1, ""},
    };
    const std::string said = "строка 1 <Q=add(CY0,CONT)>: Карта <CY0> не может быть рассчитана: "
                             "её определение в FO.txt ссылается само на себя через цепочку " +
                             cut + "CY0";
    for (const TBad& b : longOnes) {
      int st = 0;
      const std::string err = testsupport::RunShell(
          env + CORVESTA_BATCH + " mapalg 20190622 164505 '" + b.Line + "' 2>&1", &st);
      EXPECT_EQ(st, b.Status) << b.Line << "\n" << err;
      EXPECT_NE(err.find(*b.Said ? std::string(b.Said) : said), std::string::npos) << err;
    }
  }
  // A line nested deeper than the evaluator takes is refused with its name (the program does not
  // end): typed, and a name of FO.txt nested deeper than a command line can hold.
  {
    auto nested = [](int N) {
      std::string e;
      for (int i = 0; i < N; ++i) e += "abs(";
      return e + "CONT" + std::string(static_cast<size_t>(N), ')');
    };
    testsupport::WriteFile(home.str() + "/Corvesta/FITS/FO.txt",
                           testsupport::ReadFile(home.str() + "/Corvesta/FITS/FO.txt") + "DEEP=" +
                               nested(100000) + "\n");
    const std::string line = "Y=" + nested(25000);
    const TBad deep[] = {
        {line.c_str(), 1, "строка 1 <Y=abs(abs(abs("},
        {"DEEP", 1, "строка 1 <DEEP>: Карта <DEEP> не может быть рассчитана: скобки вложены на "
                    "глубину 100000, больше допустимой (256)"},
    };
    for (const TBad& b : deep) {
      int st = 0;
      const std::string err = testsupport::RunShell(
          env + CORVESTA_BATCH + " mapalg 20190622 164505 '" + b.Line + "' 2>&1", &st);
      EXPECT_EQ(st, b.Status) << err.substr(0, 400);
      EXPECT_NE(err.find(b.Said), std::string::npos) << err.substr(0, 400);
      if (b.Line[0] == 'Y') {
        EXPECT_NE(err.find("...>: Карта <Y> не может быть рассчитана: скобки вложены на глубину "
                           "25000, больше допустимой (256)"),
                  std::string::npos)
            << err.substr(0, 400);
      }
    }
  }
  // A name without a definition ends the run, done partly: the maps before it printed.
  {
    int st = 0;
    const std::string err = testsupport::RunShell(
        env + CORVESTA_BATCH +
            " mapalg 20190622 164505 'Z=mid(CONT' 'Two=mul(CONT,2)' NOPE 'Three=mul(CONT,3)' 2>&1",
        &st);
    EXPECT_EQ(st, 3) << err;
    EXPECT_NE(err.find("выполнено частично: 1 из 4 строк"), std::string::npos) << err;
    EXPECT_NE(err.find("Two: ["), std::string::npos) << err;
    EXPECT_EQ(err.find("Three: ["), std::string::npos) << err;
    EXPECT_NE(err.find("строка 3 <NOPE>: Карта с именем <NOPE>"), std::string::npos) << err;
  }

  // Two filters: CONT in two halves of its range, Cnt in two separate intervals.
  ASSERT_EQ(Batch("mapalg 20190622 164505 'Cnt2=abs(Cnt)'", out, env), 0) << out;
  std::string c0, c1, n0, n1;
  ASSERT_TRUE(MinMax(out, "Cnt2", n0, n1)) << out;
  ASSERT_EQ(Batch("mapalg 20190622 164505 'C2=abs(CONT)'", out, env), 0) << out;
  ASSERT_TRUE(MinMax(out, "C2", c0, c1)) << out;
  const double cl = std::stod(c0), ch = std::stod(c1), nl = std::stod(n0), nh = std::stod(n1);
  auto num = [](double v) {
    std::ostringstream s;
    s.precision(9);
    s << v;
    return s.str();
  };
  const std::string cMid = num((cl + ch) / 2);
  const std::string nA = num(nl + 0.1 * (nh - nl)), nB = num(nl + 0.45 * (nh - nl)),
                    nC = num(nl + 0.5 * (nh - nl)), nD = num(nh);
  const std::string contText = num(cl) + " " + cMid + " " + num(ch);
  const std::string cntText = nA + " " + nB + ", " + nC + " " + nD;
  ASSERT_EQ(Batch("mapmask 20190622 164505 --filt CONT '" + contText + "' --filt Cnt '" +
                      cntText + "'",
                  out, env),
            0)
      << out;
  std::vector<std::string> mine;
  std::string err;
  for (std::istringstream in(out); std::getline(in, err);) {
    const size_t l = err.find(" levels "), c = err.find(" count ");
    if (l == std::string::npos || c == std::string::npos) continue;
    std::istringstream n(err.substr(c + 7));
    int count = -1;
    n >> count;
    mine.push_back(err.substr(l + 8, err.find(':', l) - l - 8) + " " + std::to_string(count));
  }
  ASSERT_EQ(mine.size(), 4u) << out;
  EXPECT_NE(out.find("step 1/4 levels 1 1: CONT["), std::string::npos) << out;
  if (!scantest::HaveAstropy()) GTEST_SKIP() << "python3-astropy is not installed";
  const std::string py = "/usr/bin/python3 " + testsupport::SourceRoot() +
                         "/tests/scans/support/numpy_mapalg.py ";
  EXPECT_EQ(testsupport::RunShell(py + "mid " + file + " CONT CNTN Cnt 2>/dev/null"), "equal\n");
  const std::string ref = testsupport::RunShell(
      py + "mask " + file + " 'CONT:" + num(cl) + "/" + cMid + ";" + cMid + "/" + num(ch) +
      "' 'Cnt:" + nA + "/" + nB + ";" + nC + "/" + nD + "' 2>/dev/null");
  std::vector<std::string> theirs;
  for (std::istringstream in(ref); std::getline(in, err);) theirs.push_back(err);
  EXPECT_EQ(mine, theirs) << ref << out;
  // The whole map passes the full range of CONT, split over its two levels.
  int total = 0;
  for (const std::string& l : theirs) total += std::stoi(l.substr(l.rfind(' ') + 1));
  EXPECT_GT(total, 0);
}

}  // namespace
