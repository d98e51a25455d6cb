// Zeeman patterns: Runge fractions of the Fe I pair and the closed cases, the "#ZEE" text in
// both forms with its refusals, and the reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStrList.h"
#include "linedata/cvLIDA.h"
#include "linedata/cvZeeman.h"
#include "support/SinkRecorder.h"

namespace {

using testsupport::SinkRecorder;

// Components are counted from 1, not 0: slots 1..NPI hold the pi group and NPI+1..NCOMP the sigma
// group. Only one side of the symmetric pattern is stored, so a finished pattern gives 1/4 here
// and 1/4 in SigmaSum; the mirror side brings the total to 1.
double PiSum(const TZEEMAN& z) {
  double s = 0;
  for (int k = 1; k <= z.NPI; ++k) s += z.Strength[k];
  return s;
}
// Starts just past the pi group, so it is right only while pi components are stored ahead of sigma
// ones. With NPI = 2 and NCOMP = 6 it adds slots 3 to 6.
double SigmaSum(const TZEEMAN& z) {
  double s = 0;
  for (int k = z.NPI + 1; k <= z.NCOMP; ++k) s += z.Strength[k];
  return s;
}

TEST(Zeeman, NormalTriplet) {
  SinkRecorder sink;
  TZEEMAN z;
  ASSERT_TRUE(z.SetRUNGE(0, 0, 1, 1));
  ASSERT_EQ(z.NCOMP, 2);
  ASSERT_EQ(z.NPI, 1);
  EXPECT_EQ(z.Shift[1], 0);
  // SetRUNGE leaves a pi component at zero shift with its full 1/2, since it is its own mirror
  // image; the sigma component stands for one of two and has 1/4.
  EXPECT_DOUBLE_EQ(z.Strength[1], 0.5);
  EXPECT_DOUBLE_EQ(z.Shift[2], 1);
  EXPECT_DOUBLE_EQ(z.Strength[2], 0.25);
  // The argument order differs between the two calls: SetRUNGE takes J and g level by level (JL,
  // GL, JU, GU), ZeeSetRunge takes both J first and then both g. This is the same triplet as
  // above, now with the zero-shift pi strength halved to 1/4.
  ZeeSetRunge("TRIPLET", z, 0, 1, 0, 1);
  EXPECT_DOUBLE_EQ(z.Strength[1], 0.25);
  EXPECT_DOUBLE_EQ(z.GetGEff(), 1);
  EXPECT_TRUE(sink.texts.empty());
}

TEST(Zeeman, FeI6302) {
  SinkRecorder sink;
  TZEEMAN z;
  ZeeSetRunge("FE6302", z, 1, 0, 2.5, 0);
  ASSERT_EQ(z.NCOMP, 2);
  ASSERT_EQ(z.NPI, 1);
  EXPECT_EQ(z.Shift[1], 0);
  EXPECT_DOUBLE_EQ(z.Shift[2], 2.5);
  EXPECT_DOUBLE_EQ(PiSum(z), 0.25);
  EXPECT_DOUBLE_EQ(SigmaSum(z), 0.25);
  EXPECT_DOUBLE_EQ(z.GetGEff(), 2.5);
  EXPECT_TRUE(sink.texts.empty());
}

// J = 2 -> 2, where the pi transition at M = 0 has no strength and is not stored. The pi shifts
// are therefore M (11/6 - 3/2) = M/3 for M = 1 and 2, and with nothing at zero shift no strength
// is halved.
TEST(Zeeman, FeI6301) {
  SinkRecorder sink;
  TZEEMAN z;
  ZeeSetRunge("FE6301", z, 2, 2, 11.0 / 6, 1.5);
  ASSERT_EQ(z.NPI, 2);
  ASSERT_EQ(z.NCOMP, 6);
  const double pi[] = {1.0 / 3, 2.0 / 3};
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(z.Shift[k + 1], pi[k], 1e-14);
  // the sigma group as stored: 13/6, 11/6, 3/2, 7/6
  const double sg[] = {13.0 / 6, 11.0 / 6, 1.5, 7.0 / 6};
  // The offset 3 is NPI + 1. The values are 3/2 + M/3 for lower M = 2, 1, 0, -1, so the order is
  // part of what is checked.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(z.Shift[k + 3], sg[k], 1e-14);
  EXPECT_NEAR(PiSum(z), 0.25, 1e-15);
  EXPECT_NEAR(SigmaSum(z), 0.25, 1e-15);
  // The strength-weighted mean of the sigma shifts: weights 4, 6, 6, 4 on the four values above
  // give 5/3.
  EXPECT_NEAR(z.GetGEff(), 5.0 / 3, 1e-14);
  EXPECT_TRUE(sink.texts.empty());
}

TEST(Zeeman, HalfIntegerAndEqualG) {
  SinkRecorder sink;
  TZEEMAN z;
  // J = 1/2 -> 3/2: the pi list starts at M = 1/2
  ASSERT_TRUE(z.SetRUNGE(0.5, 2, 1.5, 4.0 / 3));
  ASSERT_EQ(z.NPI, 1);
  EXPECT_NEAR(z.Shift[1], (2 - 4.0 / 3) * 0.5, 1e-14);
  EXPECT_NEAR(PiSum(z), 0.25, 1e-14);
  EXPECT_NEAR(SigmaSum(z), 0.25, 1e-14);
  // equal g: every pi at 0, merged into one, normalisation exact
  ASSERT_TRUE(z.SetRUNGE(2, 1.5, 3, 1.5));
  EXPECT_EQ(z.NPI, 1);
  EXPECT_EQ(z.Shift[1], 0);
  EXPECT_NEAR(z.Strength[1], 0.5, 1e-14);  // counted half: 1/4
  EXPECT_TRUE(sink.texts.empty());
}

TEST(Zeeman, RefusedCombinations) {
  SinkRecorder sink;
  TZEEMAN z;
  // A valid pattern with two components is loaded first, so that a refused call which cleared or
  // overwrote it would show in NCOMP.
  ZeeSetRunge("KEEP", z, 1, 0, 2.5, 0);
  // JU - JL = 2: refused, the pattern unchanged
  EXPECT_FALSE(z.SetRUNGE(0, 1, 2, 1));
  EXPECT_EQ(z.NCOMP, 2);
  ASSERT_EQ(sink.texts.size(), 1u);
  EXPECT_NE(sink.texts[0].find("РАЗНИЦА УГЛОВЫХ МОМЕНТОВ"_cp), std::string::npos);
  // 2J not whole
  EXPECT_FALSE(z.SetRUNGE(0.3, 1, 1, 1));
  EXPECT_NE(sink.texts.back().find("ПЛОХОЕ СОЧЕТАНИЕ JL И JU"_cp), std::string::npos);
  // a J without a number, infinite or beyond an int: no J at all
  const double kInf = INFINITY;
  // 3e9 is finite and whole but above the largest 32-bit int, 2147483647, so it has to be refused
  // by its size. Each value is tried as the lower and as the upper J, hence two messages per
  // round.
  for (const double J : {std::nan(""), kInf, -kInf, 1e300, 3e9}) {
    sink.texts.clear();
    EXPECT_FALSE(z.SetRUNGE(J, 1, 1, 1)) << J;
    EXPECT_FALSE(z.SetRUNGE(1, 1, J, 1)) << J;
    ASSERT_EQ(sink.texts.size(), 2u) << J;
    for (const std::string& t : sink.texts)
      EXPECT_NE(t.find("ПЛОХОЕ СОЧЕТАНИЕ JL И JU"_cp), std::string::npos) << J;
  }
  EXPECT_EQ(z.NCOMP, 2);
  // through ZeeSetRunge both are fatal
  EXPECT_THROW(ZeeSetRunge("BAD", z, 0, 2, 1, 1), std::exception);
  // J 0 -> 0 has no sigma strength: the operation stops (no process exit), pattern kept
  try {
    ZeeSetRunge("J00", z, 0, 0, 1, 1);
    // FAIL returns from the test instead of throwing, so the handler below sees only what
    // ZeeSetRunge throws.
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Сумма Sigma-компонент = 0!"_cp), std::string::npos);
  }
  EXPECT_EQ(z.NCOMP, 2);
  // The new name is stored even though the operation fails, so after such an error Name does not
  // tell which components are held.
  EXPECT_EQ(z.Name, "J00");
}

TEST(Zeeman, HandFractionForm) {
  SinkRecorder sink;
  TZEEMAN z;
  // NCOMP and NPI, then a denominator with NCOMP shift numerators, then a denominator with NCOMP
  // strength numerators: shifts 0/5 and 2/5, strengths 1/4 and 1/4. The strengths are taken as
  // written, with no halving at zero shift.
  z.SetByHand("2 1   5 0 2   4 1 1");
  EXPECT_EQ(z.Name, "HAND_ZEE");
  ASSERT_EQ(z.NCOMP, 2);
  EXPECT_EQ(z.NPI, 1);
  EXPECT_EQ(z.Shift[1], 0);
  EXPECT_DOUBLE_EQ(z.Shift[2], 0.4);
  EXPECT_DOUBLE_EQ(z.Strength[1], 0.25);
  EXPECT_DOUBLE_EQ(z.Strength[2], 0.25);
  EXPECT_TRUE(sink.texts.empty());
}

TEST(Zeeman, HandFourWords) {
  SinkRecorder sink;
  TZEEMAN z;
  // Four words select the other form: both J doubled, so 2 and 4 mean J = 1 and 2, then the two g.
  // The name is what follows the exclamation mark, its leading blank kept.
  z.SetByHand("2 4 1.5 1.2 ! my line");
  EXPECT_EQ(z.Name, " my line");
  EXPECT_EQ(z.JL2, 2);
  EXPECT_EQ(z.JU2, 4);
  EXPECT_EQ(z.GL, 1.5);
  EXPECT_EQ(z.GU, 1.2);
  // the zero-shift pi component halved, as from the levels: pi and sigma a quarter each
  EXPECT_EQ(z.Shift[1], 0);
  EXPECT_NEAR(PiSum(z), 0.25, 1e-14);
  EXPECT_NEAR(SigmaSum(z), 0.25, 1e-14);
  z.SetByHand("2 4 1.5 1.2");
  EXPECT_EQ(z.Name, "");
  z.SetByHand("2 4 1.5 x1.2");
  EXPECT_TRUE(sink.Has("слово <x1.2> из строки <2 4 1.5 x1.2> - не REAL!"_cp));
}

// The four-word text gives the pattern ZeeSetLine gives for the same J and g: both lines of the
// Fe I pair, and anomalous patterns with and without a zero-shift pi component.
TEST(Zeeman, HandFourWordsEqualsLevels) {
  struct Case {
    int jl2, ju2;
    double gl, gu;
  } cases[] = {{2, 0, 2.5, 0}, {4, 4, 11.0 / 6, 1.5}, {4, 2, 1.5, 0.5}, {1, 3, 2, 4.0 / 3},
               {6, 4, 1.25, 1.1}};
  for (const Case& c : cases) {
    SinkRecorder sink;
    TLIDA L;
    L.JL2 = c.jl2;
    L.JU2 = c.ju2;
    L.GL = c.gl;
    L.GU = c.gu;
    ZeeSetLine(L);
    char text[96];
    // 17 significant digits bring a double back exactly, so the text form starts from the same g
    // as the record and 4/3 or 11/6 adds no rounding difference.
    std::snprintf(text, sizeof text, "%d %d %.17g %.17g", c.jl2, c.ju2, c.gl, c.gu);
    TZEEMAN h;
    h.SetByHand(text);
    const TZEEMAN& z = L.Zee;
    // The counts must agree before the loop, which compares the two patterns slot by slot.
    ASSERT_EQ(h.NCOMP, z.NCOMP) << text;
    ASSERT_EQ(h.NPI, z.NPI) << text;
    for (int k = 1; k <= z.NCOMP; ++k) {
      EXPECT_NEAR(h.Shift[k], z.Shift[k], 1e-12) << text << " component " << k;
      EXPECT_NEAR(h.Strength[k], z.Strength[k], 1e-12) << text << " component " << k;
    }
    EXPECT_NEAR(PiSum(h), 0.25, 1e-12) << text;
    EXPECT_NEAR(SigmaSum(h), 0.25, 1e-12) << text;
    EXPECT_TRUE(sink.texts.empty()) << text;
  }
}

TEST(Zeeman, HandRefusals) {
  const std::string example = "\r\nПример строки описания:\r\n"
                              "#ZEE 2 1   5 0 2   4 1 1 =# ! NCOMP=2,NPI=1  (0,2)/5  (1,1)/4"_cp;
  // None of these texts has four words, as that count would be read as J and g. They fail in
  // reading order: the counts first, then the word total, then the fractions.
  struct Case {
    std::string text, message;
  } cases[] = {
      {"7", "Не хватает параметров!"_cp},
      {"a 1 2 3 4 5", "Ошибка в параметре J21 (или NCOMP)!"_cp},
      {"1 b 2 3 4 5", "Ошибка в параметре J22 (или NPI)!"_cp},
      {"1 2 1 0 1 1", "Параметров NCOMP меньше, чем параметров NPI!"_cp},
      {"1 0 1 0 1", "Если NCOMP=1 то должно быть \r\n(NCOMP + 1) * 2 + 2 = NPARAM т.е. 6 = 5 "
                    "что не соблюдается!"_cp},
      {"1 0 q 0 1 1", "Ошибка в знаменателе дроби Рунге <q>!"_cp},
      {"1 0 1 z 1 1", "Ошибка в числителе 1 дроби Рунге <z>!"_cp},
      {"1 0 1 0 s 1", "Ошибка в знаменателе нормировки <s>!"_cp},
      {"1 0 1 0 1 t", "Ошибка в числителе 1 дроби нормировки <t>!"_cp},
  };
  for (const Case& c : cases) {
    SinkRecorder sink;
    TZEEMAN z;
    // The message quotes the text up to the exclamation mark, blank included, and the name becomes
    // ERROR rather than the comment.
    z.SetByHand(c.text + " ! comment");
    EXPECT_EQ(z.Name, "ERROR") << c.text;
    ASSERT_EQ(sink.texts.size(), 1u) << c.text;
    EXPECT_NE(sink.texts[0].find("TZEEMAN.SetByHand <" + c.text + " >! " + c.message + example),
              std::string::npos)
        << sink.texts[0];
  }
}

TEST(Zeeman, HandCapacityAndZeroDenominators) {
  // more than 25 components, or a zero denominator, store nothing
  for (const std::string& text :
       {std::string("26 0 1"), std::string("2 1 0 0 2 4 1 1"), std::string("2 1 5 0 2 0 1 1")}) {
    SinkRecorder sink;
    TZEEMAN z;
    z.SetByHand(text);
    EXPECT_EQ(z.Name, "ERROR") << text;
    EXPECT_EQ(z.NCOMP, 0) << text;
    EXPECT_EQ(z.Shift[1], 0) << text;
    EXPECT_EQ(sink.texts.size(), 1u) << text;
  }
  SinkRecorder sink;
  TZEEMAN z;
  // This text has the right number of words, (26 + 1) * 2 + 2 = 56, so only the limit of 25
  // components can refuse it.
  std::string big = "26 0 1";
  for (int i = 0; i < 26; ++i) big += " 1";
  big += " 1";
  for (int i = 0; i < 26; ++i) big += " 1";
  z.SetByHand(big);
  EXPECT_EQ(z.NCOMP, 0);
  EXPECT_TRUE(sink.Has("NCOMP=26"));
}

TEST(Zeeman, ReportsAndClone) {
  SinkRecorder sink;
  TZEEMAN z;
  ZeeSetRunge("FE6302", z, 1, 0, 2.5, 0);
  auto r = z.Report();
  ASSERT_EQ(r->Count(), 10);
  EXPECT_EQ((*r)[0], "NCOMP=  2 NPI= 1 J1=1 J2=0 G1=2.5 G2=0");
  EXPECT_EQ((*r)[1], " РАСЩЕПЛЕНИЯ : "_cp);
  EXPECT_EQ((*r)[2], "( 0.000 )");
  EXPECT_EQ((*r)[3], "  2.500");
  EXPECT_EQ((*r)[5], "( 0.250 )");
  EXPECT_EQ((*r)[6], "  0.250");
  EXPECT_EQ((*r)[7], "  G_EFF = 2.5");
  EXPECT_EQ((*r)[8].rfind("FE6302 geff= 2.5 V0= ", 0), 0u) << (*r)[8];
  // The last report line is itself in the four-word form with doubled J, 2 and 0 for J = 1 and 0,
  // the name after the exclamation mark.
  EXPECT_EQ((*r)[9], "2 0 2.5 0 !FE6302");
  TZEEMAN c;
  c.LoadClone(z);
  EXPECT_EQ(c.GetGEff(), z.GetGEff());
  EXPECT_EQ(c.Name, "FE6302");
  // A null target is reported through the sink and the call returns.
  ZeeLoadClone(nullptr, z);
  EXPECT_TRUE(sink.Has("перед TZEEMAN.LoadClone(LIN8=<FE6302> Self NOT ASSIGNED!"_cp));
  c.Clear();
  EXPECT_EQ(c.NCOMP, 0);
  EXPECT_EQ(c.GetGEff(), 0);
}

TEST(Zeeman, LineRecordOwnsItsPattern) {
  SinkRecorder sink;
  TLIDA L;
  L.JL2 = 2;
  L.JU2 = 0;
  L.GL = 2.5;
  L.GU = 0;
  L.LAMB = 6302.4936;
  ZeeSetLine(L);
  EXPECT_DOUBLE_EQ(L.Zee.GetGEff(), 2.5);
  // The copied record must bring its pattern along, as ZeeSetLine is not called on the copy.
  TLIDA copy(L);
  EXPECT_DOUBLE_EQ(copy.Zee.GetGEff(), 2.5);
  // the report line carries the effective Landé factor
  EXPECT_NE(L.sRepLine().find(" 2.500 "), std::string::npos) << L.sRepLine();
}

}  // namespace
