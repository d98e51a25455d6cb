// The FITS tab's map operations without the window: a definition line or name computed into the
// registry (the evaluator's edge cases, a bare name from the file, a second run replacing the
// first), batches that stop or go on, maps erased from the own file (several at once, the block
// from the file's directory, other kinds refused), and the calculation stages and their cases
// on a generated scan: what they save, a cancelled stage, the level of Ldxx, the stand-in
// stages, the refusals and the RUN queue stopping at a case its run did not mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "foundation/cvFile.h"
#include "foundation/cvLit.h"
#include "foundation/cvStrList.h"
#include "platform/FileErr.h"
#include "scans/cvFITSRuns.h"
#include "scans/cvFOOps.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFIOut.h"
#include "scans/cvMapAlg.h"
#include "scans/support/MapFiles.h"
#include "scans/support/MapRuns.h"
#include "support/SinkRecorder.h"

namespace {

using maptest::kDa;
using maptest::kTi;
using maptest::MakeMap;

std::vector<std::string> FileNames(const std::string& File) {
  std::vector<TMapExt> dir;
  ReadMapDir(File, dir, nullptr, true);
  std::vector<std::string> n;
  for (const TMapExt& e : dir) n.push_back(e.Name);
  return n;
}

int CountNamed(const std::string& Name) {
  int n = 0;
  for (const auto& m : LFIOReg().Items)
    if (FIOutAssigned(m.get()) && m->Name == Name && m->Da == kDa && m->Ti == kTi) ++n;
  return n;
}

class FODefs : public ::testing::Test {
 protected:
  void SetUp() override {
    foops::FOLines().clear();
    foops::InstallCalcFO();
  }
  void TearDown() override { foops::FOLines().clear(); }
  void Reg(const std::string& Name, float K) {
    LFIOReg().Add(MakeMap(Name, 5, 4, [K](int x, int y) { return K * (x + 1) + y; }));
  }
  maptest::MapRoot root;
};

TEST_F(FODefs, LinesAndNamesAsTheEvaluatorTakesThem) {
  testsupport::SinkRecorder rec;
  for (const char* n : {"W2QUV295", "W2QUV195", "CONT", "CONT2", "LWb1", "LWr1"})
    Reg(n, static_cast<float>(std::string(n).size()));
  TLFIOut& reg = LFIOReg();
  reg.HcvSL = std::make_unique<TStringList>();
  reg.HcvSL->Add(FITCardRF("CB0", 6, "continuum", 4.0));
  reg.HcvSL->Add(FITEndCard());
  foops::FOLines() = {"Cnt=mid(CONT,CONT2)"};
  struct TCase {
    const char* Text;
    const char* Made;      // the registered map, empty: none
    bool Ok, Number;
    std::string Warning;   // a part of a warning, empty: none expected
  };
  const TCase cases[] = {
      {"W2QUV=add(W2QUV295,W2QUV195)", "W2QUV", true, false, ""},
      {"VW1=mul(add(mul(add(mid(LWb1,LWr1),-56.5),0.021549),+0.5792),47.57477079)", "VW1", true,
       false, ""},
      {"CB0=rat(CONT,$CB0)", "CB0", true, false, ""},
      {"cs=circsub(CONT,CONT2,360)", "cs", true, false, ""},
      {"x=abs(3)", "", true, false, "Карта <3> - что дальше?"_cp},
      {"Cnt", "Cnt", true, false, ""},
      {"NOPE", "", false, false, "не описана в файле FO.txt и не может быть рассчитана!"_cp},
  };
  for (const TCase& c : cases) {
    rec.texts.clear();
    bool ok = false, number = false;
    TFIOut* m = foops::CalcFO(c.Text, kDa, kTi, ok, number);
    EXPECT_EQ(ok, c.Ok) << c.Text;
    EXPECT_EQ(number, c.Number) << c.Text;
    if (*c.Made) {
      ASSERT_TRUE(m) << c.Text << (rec.texts.empty() ? "" : " " + rec.texts[0]);
      EXPECT_EQ(m->Name, c.Made);
      EXPECT_EQ(m->kSoft, 1);
      EXPECT_EQ(m->DaNum, '\0');
      EXPECT_EQ(m->kLoad & 8, 8);
      EXPECT_EQ(reg.GetFIOutDT(kDa, kTi, c.Made), m);
    } else {
      EXPECT_FALSE(m) << c.Text;
    }
    if (!c.Warning.empty()) {
      EXPECT_TRUE(rec.Has(c.Warning)) << c.Text;
    }
  }
  // the constant came from the header: CONT / 4
  EXPECT_FLOAT_EQ(reg.GetFIOutDT(kDa, kTi, "CB0")->aData[2][1],
                  reg.GetFIOutDT(kDa, kTi, "CONT")->aData[2][1] / 4);
  // a definition run again replaces its earlier result
  ASSERT_TRUE(foops::CalcFOByName("W2QUV=add(W2QUV295,W2QUV195)", kDa, kTi));
  EXPECT_EQ(CountNamed("W2QUV"), 1);
}

TEST_F(FODefs, ABareNameInTheFileIsLoadedAndBatchesStopOrGoOn) {
  testsupport::SinkRecorder rec;
  ASSERT_TRUE(WriteMainHeader(root.scan, TScanMapStats{}));
  auto c3 = MakeMap("CONT3", 5, 4, maptest::Wave);
  ASSERT_TRUE(c3->Save());
  Reg("CONT", 2);
  foops::FOLines() = {"CONT3=abs(CONT)", "Two=mul(CONT,2)"};
  bool ok = false, number = false;
  TFIOut* m = foops::CalcFO("CONT3", kDa, kTi, ok, number);
  ASSERT_TRUE(m);
  EXPECT_NE(m->nb0, 0);  // the file's map, not computed
  // "New FOs" stops at a name without a definition; "Auto FOs" runs every line
  TJob j1("new");
  EXPECT_EQ(foops::RunFOLines(j1, {"NOPE ! no such map", "Two"}, kDa, kTi, true), 0);
  EXPECT_EQ(CountNamed("Two"), 0);
  EXPECT_EQ(j1.State(), TJobState::Failed);  // nothing made is no success
  TJob j2("auto");
  EXPECT_EQ(foops::RunFOLines(j2, {"NOPE", "", "Two"}, kDa, kTi, false), 1);
  EXPECT_EQ(CountNamed("Two"), 1);
  EXPECT_NE(j2.State(), TJobState::Failed);
  EXPECT_TRUE(j2.Partly());
  // a blank line is no line to run: every other line made its map
  TJob j3("all");
  EXPECT_EQ(foops::RunFOLines(j3, {"", "Two"}, kDa, kTi, true), 1);
  EXPECT_FALSE(j3.Partly());
  EXPECT_NE(j3.State(), TJobState::Failed);
}

// "New FOs" goes on after a line of a wrong form: the bracket warning, the text after a closing
// bracket (passed over by the evaluator, the map made) and the line without a map are each told
// with the line's number and text; the run stops only at a name without a definition.
TEST_F(FODefs, ABatchGoesOnAfterAWrongFormAndNamesEachLine) {
  Reg("CONT", 2);
  TJob j("new");
  EXPECT_EQ(foops::RunFOLines(j, {"Z=mid(CONT", "Y=abs(CONT)x", "Two=mul(CONT,2)", "NOPE", "Three=mul(CONT,3)"},
                              kDa, kTi, true),
            2);
  EXPECT_EQ(CountNamed("Y"), 1);
  EXPECT_EQ(CountNamed("Two"), 1);
  EXPECT_EQ(CountNamed("Three"), 0);
  EXPECT_TRUE(j.Partly());
  std::vector<std::string> said;
  for (const TJob::TWarning& w : j.Warnings()) said.push_back(w.Text);
  auto has = [&](const std::string& Text) {
    return std::find(said.begin(), said.end(), Text) != said.end();
  };
  EXPECT_TRUE(has("строка 1 <Z=mid(CONT>: В выражении <mid(CONT> лишняя открывающая скобка ("_cp));
  EXPECT_TRUE(has("строка 1 <Z=mid(CONT>: Неверная запись <mid(CONT>: не закрыта скобка \"(\""_cp));
  EXPECT_TRUE(has("строка 2 <Y=abs(CONT)x>: Неверная запись <abs(CONT)x>: текст после "_cp
                  "закрывающей скобки функции"_cp));
  EXPECT_TRUE(has("строка 4 <NOPE>: Карта с именем <NOPE>\n\rне описана в файле FO.txt и не "_cp
                  "может быть рассчитана!"_cp));
  for (const std::string& w : said) EXPECT_EQ(w.find("строка 3 "_cp), std::string::npos) << w;
}

// A definition that needs itself, directly or through others, is refused with the chain of names
// and the batch goes on; a name needed twice without a cycle is computed.
TEST_F(FODefs, DefinitionCyclesAreRefusedWithTheirNames) {
  Reg("CONT", 2);
  struct TCase {
    std::vector<std::string> Defs;
    std::string Line, Chain;
  };
  const TCase cases[] = {
      {{"AA=abs(AA)"}, "Q=add(AA,CONT)", "AA -> AA"},
      {{"AA=abs(BB)", "BB=mul(AA,2)"}, "Q=add(AA,CONT)", "AA -> BB -> AA"},
      {{"AA=abs(BB)", "BB=mul(AA,2)"}, "BB", "BB -> AA -> BB"},
      {{"AA=abs(BB)", "BB=sub(CONT,CC)", "CC=rat(DD,3)", "DD=mid(CONT,AA)"}, "Q=neg(AA)",
       "AA -> BB -> CC -> DD -> AA"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line + " " + c.Chain);
    foops::FOLines() = c.Defs;
    testsupport::SinkRecorder rec;
    bool ok = false, number = false;
    EXPECT_FALSE(foops::CalcFO(c.Line, kDa, kTi, ok, number));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(rec.Has("ссылается само на себя через цепочку "_cp + c.Chain)) << rec.texts.size();
    for (const char* n : {"Q", "AA", "BB", "CC", "DD"}) EXPECT_EQ(CountNamed(n), 0) << n;
    TJob j("new");
    EXPECT_EQ(foops::RunFOLines(j, {c.Line, "Two=mul(CONT,2)"}, kDa, kTi, true), 1);
    EXPECT_TRUE(j.Partly());
    bool named = false;
    for (const TJob::TWarning& w : j.Warnings())
      named = named || (w.Text.rfind("строка 1 <"_cp + c.Line + ">: ", 0) == 0 &&
                        w.Text.find(c.Chain) != std::string::npos);
    EXPECT_TRUE(named);
    LFIOReg().Remove(LFIOReg().GetFIOutDT(kDa, kTi, "Two"));
  }
  // no cycle: a name needed twice
  foops::FOLines() = {"D=add(E,E)", "E=abs(CONT)"};
  ASSERT_TRUE(foops::CalcFOByName("D", kDa, kTi));
  EXPECT_EQ(CountNamed("D"), 1);
}

// A chain of 10,000 definitions (C0 needs C1, ..., C9999 needs CONT) is computed, and closed into
// a cycle (C9999 needs C0) it is refused with its chain, cut to its first and last names; a line
// and a bare name alike, without the deep nesting that ended the program.
TEST_F(FODefs, TenThousandDefinitionsInAChainOrACycle) {
  Reg("CONT", 2);
  constexpr int kN = 10000;
  std::vector<std::string> defs;
  for (int i = 0; i + 1 < kN; ++i)
    defs.push_back("C" + std::to_string(i) + "=abs(C" + std::to_string(i + 1) + ")");
  std::string chain;
  for (int i = 0; i < 10; ++i) chain += "C" + std::to_string(i) + " -> ";
  chain += "... (пропущено имён: 9980) -> "_cp;
  for (int i = kN - 10; i < kN; ++i) chain += "C" + std::to_string(i) + " -> ";
  chain += "C0";
  struct TCase {
    const char* Last;  // the definition of C9999
    const char* Text;
    std::string Said;  // empty: the map is made
  };
  const TCase cases[] = {
      {"C9999=abs(CONT)", "Q=add(C0,CONT)", ""},
      {"C9999=abs(CONT)", "C0", ""},
      {"C9999=abs(C0)", "Q=add(C0,CONT)",
       "Карта <C0> не может быть рассчитана: её определение в FO.txt ссылается само на себя "_cp
       "через цепочку "_cp + chain},
      {"C9999=abs(C0)", "C0",
       "Карта <C0> не может быть рассчитана: её определение в FO.txt ссылается само на себя "_cp
       "через цепочку "_cp + chain},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Last) + " " + c.Text);
    for (int32_t i = LFIOReg().Count() - 1; i >= 0; --i)
      if (TFIOut* m = LFIOReg().Item(i); m && m->Name != "CONT") LFIOReg().Remove(m);
    foops::FOLines() = defs;
    foops::FOLines().push_back(c.Last);
    testsupport::SinkRecorder rec;
    bool ok = false, number = false;
    TFIOut* m = foops::CalcFO(c.Text, kDa, kTi, ok, number);
    EXPECT_TRUE(ok);
    if (c.Said.empty()) {
      ASSERT_TRUE(m) << (rec.texts.empty() ? "" : rec.texts[0]);
      const TFIOut& cont = *LFIOReg().GetFIOutDT(kDa, kTi, "CONT");
      const float want = c.Text[0] == 'Q' ? 2 * cont.aData[2][1] : cont.aData[2][1];
      EXPECT_FLOAT_EQ(m->aData[2][1], want);
      EXPECT_EQ(CountNamed("C9999"), 1);
      EXPECT_TRUE(rec.texts.empty()) << rec.texts[0];
    } else {
      EXPECT_FALSE(m);
      EXPECT_TRUE(rec.Has(c.Said)) << (rec.texts.empty() ? "" : rec.texts[0]);
      EXPECT_EQ(rec.texts.size(), 1u);
      for (const char* n : {"Q", "C0", "C1", "C9999"}) EXPECT_EQ(CountNamed(n), 0) << n;
    }
  }
}

// A line nested deeper than the evaluator takes (one call per bracket) is refused with its name,
// in a batch with its text cut to its start, never ending the program: at the limit it is
// computed without a word, one bracket past it and far past it refused; a bare name whose
// definition nests too deep, and an expression evaluated by itself, the same.
TEST_F(FODefs, LinesNestedTooDeepAreRefusedByName) {
  Reg("CONT", 2);
  auto nested = [](int N, bool Closed = true) {
    std::string e;
    for (int i = 0; i < N; ++i) e += "abs(";
    e += "CONT";
    if (Closed) e += std::string(static_cast<size_t>(N), ')');
    return e;
  };
  const int lim = kFOMaxNesting;
  struct TCase {
    std::string Line;
    int Depth;  // 0: computed
  };
  const TCase cases[] = {
      {"Y=" + nested(lim), 0},
      {"Y=add(CONT," + nested(lim - 1) + ")", 0},
      {"Y=" + nested(lim + 1), lim + 1},
      {"Y=add(" + nested(lim) + ",CONT)", lim + 1},
      {"Y=" + nested(25000), 25000},
      {"Y=" + nested(25000, false), 25000},
      {"Y=" + nested(100000), 100000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line.substr(0, 40) + " " + std::to_string(c.Line.size()));
    LFIOReg().Remove(LFIOReg().GetFIOutDT(kDa, kTi, "Y"));
    TJob j("new");
    EXPECT_EQ(foops::RunFOLines(j, {c.Line, "Two=mul(CONT,2)"}, kDa, kTi, true), c.Depth ? 1 : 2);
    std::vector<TJob::TWarning> said = j.Warnings();
    if (!c.Depth) {
      ASSERT_EQ(CountNamed("Y"), 1);
      const TFIOut& cont = *LFIOReg().GetFIOutDT(kDa, kTi, "CONT");
      const float want = c.Line[2] == 'a' && c.Line[3] == 'd' ? 2 * cont.aData[2][1]
                                                              : cont.aData[2][1];
      EXPECT_FLOAT_EQ(LFIOReg().GetFIOutDT(kDa, kTi, "Y")->aData[2][1], want);
      EXPECT_TRUE(said.empty()) << said[0].Text;
      continue;
    }
    EXPECT_EQ(CountNamed("Y"), 0);
    EXPECT_EQ(CountNamed("Two"), 1);  // the batch went on
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].Text, "строка 1 <"_cp + c.Line.substr(0, 200) + "...>: Карта <Y> не может "_cp
                                "быть рассчитана: скобки вложены на глубину "_cp +
                                std::to_string(c.Depth) + ", больше допустимой (256)"_cp);
  }
  // a name defined too deep, and the expression alone
  foops::FOLines() = {"DEEP=" + nested(25000)};
  testsupport::SinkRecorder rec;
  bool ok = false, number = false;
  EXPECT_FALSE(foops::CalcFO("DEEP", kDa, kTi, ok, number));
  EXPECT_TRUE(ok);
  ASSERT_EQ(rec.texts.size(), 1u);
  EXPECT_NE(rec.texts[0].find("Карта <DEEP> не может быть рассчитана: скобки вложены на глубину "_cp
                              "25000"),
            std::string::npos)
      << rec.texts[0];
  rec.texts.clear();
  int32_t kind = 0;
  EXPECT_FALSE(FOOperN(nested(100000), kDa, kTi, kind));
  EXPECT_FALSE(FOLineToMap("Z=" + nested(lim + 1), kDa, kTi));
  ASSERT_EQ(rec.texts.size(), 2u);
  EXPECT_NE(rec.texts[0].find("Операция <abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs("
                              "abs(...> не может быть рассчитана: скобки вложены на глубину 100000"_cp),
            std::string::npos)
      << rec.texts[0];
}

// The operands of a line are taken in turn and its first failure ends it: the definitions of the
// names before it are computed and kept, none after it, also inside nested calls and through a
// chain of definitions. The warnings come in that order, each once: a definition that fails is
// named by the line that reached it as that operand's place says (a first operand "что дальше?",
// a second one "нет в LFIO и вообще нигде!"), and the lines below it end without a word more.
TEST_F(FODefs, OperandsAreResolvedInTurnAndTheFirstFailureEndsTheLine) {
  Reg("CONT", 2);
  const std::vector<std::string> defs = {"BB=abs(CONT)x", "EE=abs(CONT)",   "FF=mul(GG,2)",
                                         "GG=abs(CONT)",  "HH=abs(NOSUCH)", "JJ=abs(HH)",
                                         "KK=add(CONT,HH)"};
  const std::string undefined = "Карта с именем <NOSUCH>\n\rне описана в файле FO.txt"_cp;
  const std::string noSuch = "Карта <NOSUCH> - что дальше?"_cp;
  const std::string badBB = "Неверная запись <abs(CONT)x>"_cp;
  auto nowhere = [](const std::string& Expr, const std::string& Name) {
    return "FOOperN(" + Expr + "->" + Name + ",Dt=20190622,Ti=164505\n\r) Карты <"_cp + Name +
           "> нет в LFIO и вообще нигде!"_cp;
  };
  const std::string hhFirst = "Карта <HH> - что дальше?"_cp;
  struct TCase {
    const char* Line;
    std::vector<std::string> Said;  // the warnings, in order (each a part of its text)
    std::vector<std::string> Made;  // the definitions computed, in order
  };
  const TCase cases[] = {
      {"Y=add(NOSUCH,BB)", {undefined, noSuch}, {}},
      {"Y=add(NOSUCH,EE)", {undefined, noSuch}, {}},
      {"Y=add(EE,NOSUCH)", {undefined, nowhere("add(EE,NOSUCH)", "NOSUCH")}, {"EE"}},
      {"Y=add(BB,NOSUCH)", {badBB, undefined, nowhere("add(BB,NOSUCH)", "NOSUCH")}, {"BB"}},
      {"Y=circsub(FF,NOSUCH,360)", {undefined, nowhere("circsub(FF,NOSUCH,360)", "NOSUCH")},
       {"GG", "FF"}},
      {"Y=add(add(EE,NOSUCH),FF)", {undefined, nowhere("add(EE,NOSUCH)", "NOSUCH")}, {"EE"}},
      {"Y=add(abs(NOSUCH),EE)", {undefined, noSuch}, {}},
      {"Y=add(EE,abs(add(FF,NOSUCH)))", {undefined, nowhere("add(FF,NOSUCH)", "NOSUCH")},
       {"EE", "GG", "FF"}},
      // a definition that fails, as a first and as a second operand, in the line or nested
      {"Y=add(HH,EE)", {undefined, noSuch, hhFirst}, {}},
      {"Y=add(EE,HH)", {undefined, noSuch, nowhere("add(EE,HH)", "HH")}, {"EE"}},
      {"Y=add(EE,abs(HH))", {undefined, noSuch, hhFirst}, {"EE"}},
      {"Y=add(EE,add(GG,HH))", {undefined, noSuch, nowhere("add(GG,HH)", "HH")}, {"EE", "GG"}},
      {"Y=circsub(EE,HH,360)", {undefined, noSuch, nowhere("circsub(EE,HH,360)", "HH")}, {"EE"}},
      // ... and one more definition down: told where it failed, JJ and KK end without a word
      {"Y=add(EE,JJ)", {undefined, noSuch, hhFirst}, {"EE"}},
      {"Y=add(JJ,EE)", {undefined, noSuch, hhFirst}, {}},
      {"Y=add(EE,KK)", {undefined, noSuch, nowhere("add(CONT,HH)", "HH")}, {"EE"}},
      {"JJ", {undefined, noSuch, hhFirst}, {}},
      {"HH", {undefined, noSuch}, {}},
      {"Y=add(foo(CONT),EE)",
       {"Функции foo(FO) не существует!"_cp, "Неверная запись <foo(CONT)>: функции foo(FO) нет"_cp},
       {}},
      {"Y=add(abs(3),BB)", {"Карта <3> - что дальше?"_cp}, {}},
      {"Y=mid(FF,add(BB,EE))", {badBB}, {"GG", "FF", "BB", "EE", "Y"}},
      {"FF", {}, {"GG", "FF"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    for (int32_t i = LFIOReg().Count() - 1; i >= 0; --i)
      if (TFIOut* m = LFIOReg().Item(i); m && m->Name != "CONT") LFIOReg().Remove(m);
    foops::FOLines() = defs;
    testsupport::SinkRecorder rec;
    bool ok = false, number = false;
    TFIOut* m = foops::CalcFO(c.Line, kDa, kTi, ok, number);
    EXPECT_EQ(m != nullptr, c.Made.size() > 0 && c.Made.back() == (c.Line[1] == '=' ? "Y" : c.Line));
    EXPECT_TRUE(ok);
    std::vector<std::string> made;
    for (int32_t i = 0; i < LFIOReg().Count(); ++i)
      if (TFIOut* r = LFIOReg().Item(i); r && r->Name != "CONT") made.push_back(r->Name);
    EXPECT_EQ(made, c.Made);
    std::string all;
    for (const std::string& t : rec.texts) all += "[" + t + "] ";
    ASSERT_EQ(rec.texts.size(), c.Said.size()) << all;
    for (size_t i = 0; i < c.Said.size(); ++i)
      EXPECT_NE(rec.texts[i].find(c.Said[i]), std::string::npos) << c.Said[i] << " in " << all;
  }
  // the line evaluated again after EE was computed tells its bracket warning once
  testsupport::SinkRecorder rec;
  bool ok = false, number = false;
  EXPECT_TRUE(foops::CalcFO("Z=add(EE,CONT", kDa, kTi, ok, number));
  EXPECT_EQ(std::count_if(rec.texts.begin(), rec.texts.end(),
                          [](const std::string& T) {
                            return T.find("<add(EE,CONT> лишняя открывающая скобка"_cp) !=
                                   std::string::npos;
                          }),
            1);
}

// A chain of definitions of every length up to 150 whose last one fails, reached as a first or a
// second operand: the chain's names are computed nested or, past the nesting the evaluation
// allows at once, one after another from the deepest; either way the failure is told once, by
// the line that reached it, and nothing of the chain is kept. The same chains whole give their
// map; closed into a cycle they are refused with the whole chain.
TEST_F(FODefs, ChainsOfEveryLengthTellAFailureOnceWhereItWasReached) {
  Reg("CONT", 2);
  for (int n = 1; n <= 150; ++n) {
    for (const int variant : {0, 1, 2, 3}) {  // first operand fails, second fails, made, cycle
      SCOPED_TRACE(std::to_string(n) + " names, variant " + std::to_string(variant));
      for (int32_t i = LFIOReg().Count() - 1; i >= 0; --i)
        if (TFIOut* m = LFIOReg().Item(i); m && m->Name != "CONT") LFIOReg().Remove(m);
      // L0 needs L1, ..., L{n-1} needs the last one's operand; the line reaches L0 second
      std::vector<std::string> defs;
      for (int i = 0; i + 1 < n; ++i)
        defs.push_back("L" + std::to_string(i) + "=" + (i % 2 ? "add(CONT,L" : "mid(L") +
                       std::to_string(i + 1) + (i % 2 ? ")" : ",CONT)"));
      const std::string last = "L" + std::to_string(n - 1);
      const char* tails[] = {"=abs(MM)", "=mul(CONT,MM)", "=abs(CONT)", "=abs(L0)"};
      defs.push_back(last + tails[variant]);
      defs.push_back("MM=abs(NOSUCH)");
      foops::FOLines() = defs;
      testsupport::SinkRecorder rec;
      bool ok = false, number = false;
      TFIOut* m = foops::CalcFO("Y=add(CONT,L0)", kDa, kTi, ok, number);
      EXPECT_TRUE(ok);
      std::string all;
      for (const std::string& t : rec.texts) all += "[" + t + "] ";
      if (variant == 2) {
        ASSERT_TRUE(m) << all;
        EXPECT_TRUE(rec.texts.empty()) << all;
        EXPECT_EQ(CountNamed(last), 1);
        continue;
      }
      EXPECT_FALSE(m);
      for (int i = 0; i < n; ++i) ASSERT_EQ(CountNamed("L" + std::to_string(i)), 0) << i;
      if (variant == 3) {
        ASSERT_EQ(rec.texts.size(), 1u) << all;
        EXPECT_NE(rec.texts[0].find("через цепочку L0 -> "_cp), std::string::npos) << all;
        EXPECT_NE(rec.texts[0].find(last + " -> L0"), std::string::npos) << all;
        continue;
      }
      // MM fails in the last one's line, as its first or its second operand
      ASSERT_EQ(rec.texts.size(), 3u) << all;
      EXPECT_NE(rec.texts[1].find("Карта <NOSUCH> - что дальше?"_cp), std::string::npos) << all;
      const std::string said =
          variant == 0 ? "Карта <MM> - что дальше?"_cp
                       : "FOOperN(mul(CONT,MM)->MM,Dt=20190622,Ti=164505\n\r) Карты <MM> нет в "_cp
                         "LFIO и вообще нигде!"_cp;
      EXPECT_NE(rec.texts[2].find(said), std::string::npos) << all;
    }
  }
}

TEST_F(FODefs, ErasingCutsEachBlockAndReloadsTheFilesMaps) {
  testsupport::SinkRecorder rec;
  ASSERT_TRUE(WriteMainHeader(root.scan, TScanMapStats{}));
  const char* names[] = {"A", "B", "C", "D", "E"};
  for (int i = 0; i < 5; ++i) {
    // sizes differ, so that a wrong offset shows in the data read back
    auto m = MakeMap(names[i], 7 + i, 5, [i](int x, int y) { return 100.0f * i + x + 0.5f * y; });
    ASSERT_TRUE(m->Save());
  }
  const int64_t before = maptest::Size(root.Own());
  TLFIOut& reg = LFIOReg();
  ASSERT_TRUE(reg.LoadOwn(kDa, kTi, nullptr, true));
  int64_t s = 0, e = 0;
  ASSERT_TRUE(foops::MapBlock(root.Own(), "E", s, e));
  EXPECT_EQ(e, before);  // the last block ends with the file
  int64_t cut = 0;
  for (const char* n : {"B", "D"}) {
    ASSERT_TRUE(foops::MapBlock(root.Own(), n, s, e));
    cut += e - s;
  }
  // B and D of one file in one call (ascending order given)
  ASSERT_TRUE(foops::EraseMaps({reg.GetFIOutDT(kDa, kTi, "B"), reg.GetFIOutDT(kDa, kTi, "D")},
                               false));
  EXPECT_EQ(FileNames(root.Own()), (std::vector<std::string>{"A", "C", "E"}));
  ASSERT_TRUE(foops::MapBlock(root.Own(), "D", s, e) == false);
  ASSERT_TRUE(foops::MapBlock(root.Own(), "C", s, e));
  for (int i : {0, 2, 4}) {
    TFIOut* m = reg.GetFIOutDT(kDa, kTi, names[i]);
    ASSERT_TRUE(m && m->EnsureLoaded()) << names[i];
    EXPECT_EQ(m->nX, 7 + i);
    EXPECT_FLOAT_EQ(m->aData[3][2], 100.0f * i + 3 + 1.0f);
  }
  EXPECT_EQ(reg.GetFIOutDT(kDa, kTi, "B"), nullptr);
  const int64_t after = maptest::Size(root.Own());
  EXPECT_EQ(after, before - cut);
  // a map of the inversion-result file is refused, the file untouched
  auto me = MakeMap("ME1", 5, 4, maptest::Wave);
  me->kSoft = 2;
  me->nb0 = 5760;
  TFIOut* mer = reg.Add(std::move(me));
  rec.texts.clear();
  EXPECT_FALSE(foops::EraseMaps({mer}, false));
  EXPECT_TRUE(rec.Has("удалять можно только карты собственного файла сеанса!"_cp));
  EXPECT_EQ(maptest::Size(root.Own()), after);
  // a map without a place in a file only leaves the registry
  TFIOut* loose = reg.Add(MakeMap("Loose", 5, 4, maptest::Wave));
  EXPECT_FALSE(foops::EraseMaps({loose}, false));
  EXPECT_EQ(CountNamed("Loose"), 0);
}

// A file with a few bytes after its last block: the load takes its maps, so the Erase does too
// (the bytes stay); a map named twice is cut once and freed once; copies of killed erases go.
TEST_F(FODefs, ErasingTakesTheLoadsViewOfADamagedFileAndEachMapOnce) {
  testsupport::SinkRecorder rec;
  ASSERT_TRUE(WriteMainHeader(root.scan, TScanMapStats{}));
  for (const char* n : {"CONT", "B", "C"}) ASSERT_TRUE(MakeMap(n, 6, 4, maptest::Wave)->Save());
  {
    std::ofstream f(root.Own(), std::ios::binary | std::ios::app);
    f << "XYZ\n\x01";
  }
  const std::string stale = root.Own() + ".cut~999999999";
  { std::ofstream(stale) << "copy"; }
  TLFIOut& reg = LFIOReg();
  reg.LoadOwn(kDa, kTi, nullptr, true);
  for (const char* last : {"C", "CONT"}) {
    TFIOut* m = reg.GetFIOutDT(kDa, kTi, last);
    ASSERT_TRUE(m) << last;
    const int64_t before = maptest::Size(root.Own());
    int64_t s = 0, e = 0;
    ASSERT_TRUE(foops::MapBlock(root.Own(), last, s, e)) << last;
    rec.texts.clear();
    foops::EraseMaps({m, m}, false);
    EXPECT_FALSE(rec.Has("Эта карта отсутствует в файле"_cp)) << last;
    EXPECT_EQ(maptest::Size(root.Own()), before - (e - s)) << last;
    EXPECT_EQ(CountNamed(last), 0) << last;
    const auto left = FileNames(root.Own());
    EXPECT_EQ(std::count(left.begin(), left.end(), last), 0) << last;
  }
  EXPECT_EQ(FileNames(root.Own()), std::vector<std::string>{"B"});
  TFIOut* b = reg.GetFIOutDT(kDa, kTi, "B");
  ASSERT_TRUE(b && b->EnsureLoaded());
  EXPECT_FLOAT_EQ(b->aData[3][2], maptest::Wave(3, 2));
  // the trailing bytes are still the file's last ones
  std::ifstream in(root.Own(), std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all.substr(all.size() - 5), "XYZ\n\x01");
  EXPECT_FALSE(platform::PathExists(stale));
}

// ---- stages on a generated scan

class Stages : public ::testing::Test {
 protected:
  Stages() : g(8, 12), hooks(fitsruns::StageHooks()) {
    foops::FOLines().clear();
    foops::InstallCalcFO();
    ctx.Scan = g.scan.get();
    ctx.Session = g.scan->ScanName;
  }
  ~Stages() override { fitsruns::StageHooks() = hooks; }
  bool Run(const std::string& Case, int CancelAt = -1) {
    return g.Run([&](TJob& J) { return fitsruns::RunCase(J, ctx, Case); }, CancelAt);
  }
  bool Marked(const std::string& Case) {
    const auto marks = fitsruns::CaseMarks(ctx.Session);
    for (size_t i = 0; i < marks.size(); ++i)
      if (fitsruns::RunCases()[i] == Case) return marks[i];
    return false;
  }
  runtest::GenScan g;
  std::map<std::string, fitsruns::TStageHook> hooks;
  fitsruns::TRunCtx ctx;
};

TEST_F(Stages, ContSavesItsFourMapsAndACancelSavesNothing) {
  // cancelled before the end: no file started
  EXPECT_FALSE(Run("CONT", 3));
  EXPECT_FALSE(std::filesystem::exists(g.Own()));
  EXPECT_FALSE(Marked("CONT"));
  ASSERT_TRUE(Run("CONT*")) << (g.job->Warnings().empty() ? "" : g.job->Warnings()[0].Text);
  EXPECT_EQ(ctx.Saved, (std::vector<std::string>{"CONT", "CONT2", "LCONT", "LCONT2"}));
  EXPECT_EQ(FileNames(g.Own()), ctx.Saved);
  EXPECT_TRUE(Marked("CONT"));
  // the result maps passed through the registry only
  EXPECT_EQ(LFIOReg().GetFIOutDT(g.scan->ScanDa(), g.scan->ScanTi(), "CONT"), nullptr);
  EXPECT_EQ(fitsruns::FirstPending(fitsruns::CaseMarks(ctx.Session)), "LIV");
  // a cancelled stage leaves the started file as it was
  const int64_t size = maptest::Size(g.Own());
  ctx.LCxx = "0.5";
  EXPECT_FALSE(Run("1Ldxx", 2));
  EXPECT_EQ(maptest::Size(g.Own()), size);
}

TEST_F(Stages, LdxxTakesItsLevelFromTheField) {
  struct TCase {
    const char* Field;
    std::vector<std::string> Maps;
  };
  const TCase cases[] = {{"0", {"LC501", "LC502"}}, {"0.3", {"LC301", "LC302"}}};
  for (const TCase& c : cases) {
    ctx.LCxx = c.Field;
    ctx.Saved.clear();
    ASSERT_TRUE(Run("1Ldxx")) << c.Field;
    for (const std::string& m : c.Maps)
      EXPECT_NE(std::find(ctx.Saved.begin(), ctx.Saved.end(), m), ctx.Saved.end()) << m;
  }
  const std::vector<std::string> names = FileNames(g.Own());
  for (const char* n : {"CONT", "d01", "d02", "Ld01", "Ld02", "LC501", "LC302"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  EXPECT_EQ(fitsruns::LdxxLevel("abc"), "50");
}

// The wing fits of 4_DFull and 5_D,H on the generated scan: every pixel with a line fitted inside
// its profile against its continuum (no Gauss-model warning of a missing continuum), the empty
// pixels named and left 0, the Doppler widths of both fits equal to the generator's within 3 %.
// 5_D,H started alone (its inputs only in the file) brings them in as 4_DFull does.
TEST_F(Stages, WingFitsMatchTheTruthAndNameTheirPixels) {
  ASSERT_TRUE(Run("CONT"));
  ASSERT_TRUE(Run("3_LW(b,r)"));
  ASSERT_TRUE(Run("4_DFull"));
  const std::string da = g.scan->ScanDa(), ti = g.scan->ScanTi();
  auto check = [&](const char* Stage, const char* W1, const char* W2) {
    EXPECT_FALSE(g.Warned("Gauss_dL")) << Stage;
    EXPECT_FALSE(g.Warned("ReturnSlitConts")) << Stage;
    // the generator's empty pixels: (2, NY/2) and (Files-3, 5), iY counted from 0
    EXPECT_TRUE(g.Warned("FITS.FitWing iX=2 iY=5:")) << Stage;
    EXPECT_TRUE(g.Warned("FITS.FitWing iX=5 iY=4:")) << Stage;
    TLFIOut& reg = LFIOReg();
    for (const char* n : {W1, W2}) {
      if (!reg.GetFIOutDT(da, ti, n)) {
        ASSERT_TRUE(foops::CalcFOByName(n, da, ti)) << n;
      }
      TFIOut* m = reg.GetFIOutDT(da, ti, n);
      ASSERT_TRUE(m && m->EnsureLoaded()) << n;
      int fitted = 0;
      for (int x = 0; x < g.opt.Files; ++x)
        for (int y = 1; y <= g.opt.NY; ++y) {
          const TGenPixel t = g.Truth(x, y);
          const float v = runtest::At(m, x, y - 1);
          if (t.Kind == 3) {  // 0, or the bound 2.5e-38 of 4_DFull's widths
            EXPECT_NEAR(v, 0.0f, 1e-30) << n << " " << x << "," << y;
            continue;
          }
          if (t.Kind > 1) continue;
          const double w = (n == W1 ? t.W1 : t.W2) / 0.021549;
          EXPECT_NEAR(v, w, 0.03 * w) << Stage << " " << n << " " << x << "," << y;
          ++fitted;
        }
      EXPECT_GT(fitted, 80) << n;
    }
  };
  check("4_DFull", "DFull1", "DFull2");
  LFIOReg().ClearAll();  // as after a restart: the maps only in the file
  ASSERT_TRUE(Run("5_D,H")) << (g.job->Warnings().empty() ? "" : g.job->Warnings()[0].Text);
  EXPECT_NE(std::find(ctx.Saved.begin(), ctx.Saved.end(), "kat2"), ctx.Saved.end());
  check("5_D,H", "Dtilt1", "Dtilt2");
}

TEST_F(Stages, StandInsRefusalsAndTheQueueStop) {
  // "23_CB0*": the star dropped, CB0 runs and stops without the session's maps; a hook put in
  // its place runs instead
  const auto cb0 = fitsruns::StageHooks()["23_CB0"];
  EXPECT_FALSE(Run("23_CB0*"));
  EXPECT_TRUE(g.Warned(" не рассчитана карта "_cp));
  int calls = 0;
  fitsruns::StageHooks()["23_CB0"] = [&](TJob&, fitsruns::TRunCtx&) {
    ++calls;
    return true;
  };
  EXPECT_TRUE(Run("23_CB0*"));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(Run("XYZ"));
  EXPECT_TRUE(g.Warned("Алгоритм <XYZ> не описан и не может быть запущен!"_cp));
  // D_Full without the wing maps in a file or the definitions
  EXPECT_FALSE(Run("4_DFull"));
  EXPECT_TRUE(g.Warned("Перед запуском расчёта CalcDFull надо чтобы в LFIO"_cp));
  EXPECT_FALSE(std::filesystem::exists(g.Own()));
  // LW with LWI2 registered asks; Yes stops it, nothing saved
  g.Fixture(g.scan->OuAny.At(3, 2), "LWI2", 1, "2022", [](int, int) { return 1.0f; });
  std::string asked;
  g.job.reset();
  const bool ok = g.Run([&](TJob& J) {
    J.OnAsk = [&](const std::string& T, bool) {
      asked = T;
      return true;
    };
    return fitsruns::RunCase(J, ctx, "3_LW(b,r)");
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(g.job->State(), TJobState::Cancelled);  // stopped as asked, not failed
  EXPECT_EQ(asked, "FIOut с именем LWI2 присутствует, прервать расчёт?"_cp);
  EXPECT_TRUE(ctx.Saved.empty());
  // the queue: a case whose run does not mark it stops the queue, named
  LFIOReg().ClearAll();
  fitsruns::TRunCtx q = ctx;
  const std::string s = ctx.Session;
  EXPECT_FALSE(g.Run([&](TJob& J) {
    // CONT, LIV, WIQUV and LW run and mark; KVI reads the file's maps and leaves its run to
    // the next request, so the refresh selects it again
    return fitsruns::RunQueue(J, q, {s}, 0, "");
  }));
  EXPECT_TRUE(g.Warned("> не отмечен после своего выполнения - очередь RUN остановлена!"_cp));
  EXPECT_TRUE(Marked("CONT"));
  // with CB0 itself the queue goes on through the session constants to the user's cases
  fitsruns::StageHooks()["23_CB0"] = cb0;
  g.job.reset();
  EXPECT_TRUE(g.Run([&](TJob& J) { return fitsruns::RunQueue(J, q, {s}, 0, ""); }));
  for (const char* c : {"23_CB0", "3.5_List", "BML"}) EXPECT_TRUE(Marked(c)) << c;
}

// The queue walks on past a session whose cases are all marked; "_1" skips a session whose own
// file holds CONT.
TEST_F(Stages, TheQueueWalksTheFollowingSessions) {
  const std::string first = ctx.Session;
  // the first session's own file marks every case: map names and main-header keys
  ASSERT_TRUE(WriteMainHeader(*g.scan, TScanMapStats{}));
  {
    std::fstream f(g.Own(), std::ios::in | std::ios::out | std::ios::binary);
    std::string head(5760, ' ');
    f.read(head.data(), 5760);
    size_t end = 0;
    while (end < 5760 && head.compare(end, 3, "END") != 0) end += 80;
    ASSERT_LT(end + 320, 5760u);
    const std::string cards = FITCardRF("CB0", 6, "", 1.0) + FITCardRF("tDura", 6, "", 1.0) +
                              FITCardRF("maBML2", 6, "", 1.0) + FITEndCard();
    head.replace(end, cards.size(), cards);
    f.seekp(0);
    f.write(head.data(), 5760);
  }
  for (const char* n : {"CONT2", "LC501", "wVp195", "LWI2", "d0Full2", "kat2", "L-Wr2", "B1IV5",
                        "B1IV06", "flt1", "BML2"}) {
    auto m = MakeMap(n, g.scan->nX, g.scan->ScanNY(), maptest::Wave);
    m->Da = g.scan->ScanDa();
    m->Ti = g.scan->ScanTi();
    ASSERT_TRUE(m->Save()) << n;
  }
  EXPECT_EQ(fitsruns::FirstPending(fitsruns::CaseMarks(first)), "");
  TScanGenOptions o = g.opt;
  o.Start = "2019-06-22T17:00:05.000";
  GenerateScan(g.dir.str(), o);
  const std::string second = "20190622_170005";
  const auto hooks = fitsruns::StageHooks();
  fitsruns::StageHooks()["23_CB0"] = [](TJob&, fitsruns::TRunCtx&) { return true; };
  EXPECT_FALSE(g.Run([&](TJob& J) { return fitsruns::RunQueue(J, ctx, {first, second}, 0, ""); }));
  // the second session's automatic cases ran until the hook's case, which its run left unmarked
  EXPECT_NE(std::find(ctx.Ran.begin(), ctx.Ran.end(), "CONT"), ctx.Ran.end());
  EXPECT_EQ(ctx.Session, second);
  EXPECT_TRUE(g.Warned("Сеанс 20190622_170005: расчёт <23_CB0> не отмечен"_cp));
  fitsruns::StageHooks() = hooks;
  // "_1": the first session's file has no map CONT, the second's has: only the first is run
  ctx.Ran.clear();
  const int64_t size2 = maptest::Size(GetCVFITName("20190622", "170005"));
  ASSERT_TRUE(g.Run([&](TJob& J) { return fitsruns::ContForAll(J, ctx, {first, second}); }));
  EXPECT_EQ(ctx.Ran, (std::vector<std::string>{"CONT"}));
  EXPECT_EQ(maptest::Size(GetCVFITName("20190622", "170005")), size2);
  EXPECT_EQ(ctx.Session, first);
}

}  // namespace
