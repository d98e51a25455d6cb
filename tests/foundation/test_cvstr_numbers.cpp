// Number input (ValReal family, times of day, date-time stamps) and the number formatters.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/cvDate.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "platform/MsgBox.h"

namespace {

struct Report {
  std::string text;
  int32_t pos;
};

// Records string-error reports and message boxes for the life of a test.
class CvStrNumbers : public ::testing::Test {
 protected:
  void SetUp() override {
    // StrErrHandler is a global, so the previous handler is kept here and TearDown puts it back
    // after the test, whether its checks passed or failed.
    saved_ = StrErrHandler;
    // The lambda holds this fixture's address. It has to be out of the global before the fixture
    // is destroyed, or a later string error would write into a dead reports_.
    StrErrHandler = [this](const std::string& t, int32_t p) { reports_.push_back({t, p}); };
  }
  void TearDown() override { StrErrHandler = saved_; }

  // The result comes from TryEncodeDate, so the dated cases don't depend on a written-out day
  // number. A refused date fails the test but does not stop it: the caller still gets r, which
  // starts at 0.
  static double Day(int y, int m, int d) {
    double r = 0;
    EXPECT_TRUE(TryEncodeDate(y, m, d, r));
    return r;
  }

  std::vector<Report> reports_;
  // googletest builds a new fixture for each test, so the list behind Shown() starts empty and
  // counts of boxes need no clearing.
  platform::ScriptedMsgBoxes boxes_;

 private:
  TStrErrHandler saved_;
};

// Runs one table through both ValReal and ValRealCode. Times are fractions of a day, so 12:30 is
// 12.5 / 24, and a stamp is its date plus that fraction. An all-zero date adds nothing:
// 00000000_18 is 18 / 24 = 0.75. Second fractions .5 and .25 count, while the expected value for
// 12:34:56.1234 holds whole seconds.
TEST_F(CvStrNumbers, ValRealReadsEveryNumberForm) {
  const double d = Day(2009, 12, 31);
  struct Case {
    const char* text;
    double want;
  } cases[] = {
      {"1.5-3", 0.0015},
      {" -2.0+12 ", -2e12},
      {"1.5E-3", 0.0015},
      {"-3", -3},
      {"+4.25", 4.25},
      {".5", 0.5},
      {"7.", 7},
      {"\t12\r\n", 12},
      {"", 0},
      {"1e-400", 0},  // underflow reads as 0
      {"12:30", 12.5 / 24},
      {"12:", 0.5},
      {"00:00:01.5", 1.5 / 86400},
      {"12:34:56.1234", (12 * 3600 + 34 * 60 + 56) / 86400.0},
      {"06:00:00.25", (6 * 3600 + 0.25) / 86400.0},
      {"20091231_120000", d + 0.5},
      {"091231_06", d + 0.25},
      {"20091231_1230", d + 12.5 / 24},
      {"20091231_", d},
      {"00000000_18", 0.75},
      {"2009-12-31T12:00:00.000", d + 0.5},
      {"0000-00-00T18:00:00.000", 0.75},
  };
  for (const auto& c : cases) {
    // The tolerance has a relative and an absolute part. For -2e12 the relative part allows 0.002,
    // a few steps of a double at that size; for a wanted 0 it vanishes and the absolute 1e-15
    // remains.
    EXPECT_NEAR(ValReal(c.text), c.want, std::fabs(c.want) * 1e-15 + 1e-15) << c.text;
    // Starting from -1 makes the check for 0 prove that ValRealCode stores a code on success too,
    // instead of leaving the variable alone.
    int32_t code = -1;
    EXPECT_NEAR(ValRealCode(c.text, code), c.want, std::fabs(c.want) * 1e-15 + 1e-15) << c.text;
    EXPECT_EQ(code, 0) << c.text;
  }
  EXPECT_TRUE(reports_.empty());
}

// Short plain decimals (read without the general conversion) give the correctly rounded value,
// bit for bit as std::from_chars, also at 15 digits, with leading zeros, signs and a negative 0;
// longer or other forms still read.
TEST_F(CvStrNumbers, PlainDecimalsReadCorrectlyRounded) {
  // A fixed seed, and plain remainders instead of the library's distributions, give the same texts
  // on each run and with each standard library, so a failing text can be reproduced.
  std::mt19937_64 rng(7);
  std::vector<std::string> texts = {"0", "-0", "+5", "0.1", "0.3", "-0.0567", "22010.5",
                                    "999999999999999", "0.000000000000001", "000123.4500",
                                    "9007199254740993", "1234567890.1234567", "5.", ".5"};
  for (int k = 0; k < 20000; ++k) {
    // Lengths run from 1 to 15 digits. Such an integer is below 2^53 (about 9.007e15) and powers
    // of ten up to 10^15 are exact doubles, so one division of the two is already correctly
    // rounded. The fixed list goes beyond that with 9007199254740993, which is 2^53 + 1 and no
    // double.
    const int n = 1 + static_cast<int>(rng() % 15);
    std::string d;
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + rng() % 10);
    // p runs from 0 to n, but a point goes in only strictly between two digits. The values 0 and n
    // leave an integer; a point at either end is covered by "5." and ".5" in the fixed list.
    const int p = static_cast<int>(rng() % static_cast<uint64_t>(n + 1));
    if (p > 0 && p < n) d.insert(static_cast<size_t>(p), ".");
    texts.push_back((rng() % 3 == 0 ? "-" : "") + d);
  }
  for (const std::string& t : texts) {
    // True for a plus as well as a minus: it is the number of sign characters to step over, added
    // to the pointer as 0 or 1. std::from_chars does not accept a leading plus, so the sign is
    // taken off first.
    const bool neg = t[0] == '-' || t[0] == '+';
    double want = 0;
    std::from_chars(t.data() + neg, t.data() + t.size(), want, std::chars_format::general);
    // Negating after the conversion turns "-0" into a negative zero, which the comparison of bits
    // below expects from ValRealPlainCode too.
    if (t[0] == '-') want = -want;
    int32_t code = -1;
    const double got = ValRealPlainCode(t, code);
    EXPECT_EQ(code, 0) << t;
    // Comparing bytes is stricter than ==, which takes 0 and -0 as equal.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << t << " " << got << " " << want;
  }
}

// In the first case 11 is the place of the small t in the text as given; in the quoted text, with
// its inserted E, the t stands at 12. The position need not point at the offending character:
// "1.5x" gives 1, not 4.
TEST_F(CvStrNumbers, ValRealReportsBadTextWithTheLastAttemptsPosition) {
  struct Case {
    const char* text;
    const char* shown;  // the text as the report quotes it (exponent letter inserted)
    int32_t pos;
  } cases[] = {
      {"2009-12-31t12:00:00.000", "2009E-12-31t12:00:00.000", 11},
      {"abc", "abc", 1},
      {"1.5x", "1.5x", 1},
      {"1e400", "1e400", 1},  // overflow is an error, never infinity
      {"1.2.3", "1.2.3", 1},
  };
  for (const auto& c : cases) {
    // The list is shared by the whole loop, so it is emptied to let the count below prove exactly
    // one report per ValReal call.
    reports_.clear();
    EXPECT_EQ(ValReal(c.text), 0) << c.text;
    ASSERT_EQ(reports_.size(), 1u) << c.text;
    EXPECT_EQ(reports_[0].text,
              "Ошибка ValReal или HMSReal при вводе действительного числа <"_cp + c.shown + ">");
    EXPECT_EQ(reports_[0].pos, c.pos) << c.text;
    // Starts at the success value, so a ValRealCode that left the code untouched would fail the
    // next check.
    int32_t code = 0;
    EXPECT_EQ(ValRealCode(c.text, code), 0);
    EXPECT_EQ(code, c.pos) << c.text;
  }
}

// ValRealOr0 accepts blanks at both ends, ValRealQuiet only in front. What ValRealQuiet cannot
// read comes back as 0, so its caller cannot tell a bad text from a real zero.
TEST_F(CvStrNumbers, BlankAndQuietVariantsNeverReport) {
  EXPECT_EQ(ValRealOr0("   "), 0);
  EXPECT_EQ(ValIntOr0(" \t"), 0);
  EXPECT_EQ(ValRealOr0(" 2.5 "), 2.5);
  EXPECT_EQ(ValIntOr0(" 42"), 42);
  EXPECT_EQ(ValRealQuiet(" 2.5"), 2.5);
  EXPECT_EQ(ValRealQuiet("1.5-3"), 0);  // no exponent fix
  EXPECT_EQ(ValRealQuiet("2.5 "), 0);   // no trimming at the end
  EXPECT_EQ(ValRealQuiet("12:30"), 0);  // no time form
  EXPECT_TRUE(reports_.empty());
}

// The code is the 1-based position of the first character that does not fit, or length + 1 when
// the text ends before a digit: "" gives 1 and "-" gives 2. A trailing blank is an error. Hex
// fills all 32 bits, so $FFFFFFFF is -1, while 2147483648 fails at its tenth digit and leaves the
// first nine, 214748364.
TEST_F(CvStrNumbers, IntegerConversionValuesAndErrorPositions) {
  struct Case {
    const char* text;
    int32_t code;
    int32_t value;  // ValIntCode's value on success, ValInt's partial value on error
  } cases[] = {
      {"", 1, 0},          {"  12", 0, 12},          {"+7", 0, 7},
      {"-15", 0, -15},     {"12a", 3, 12},           {"12 ", 3, 12},
      {"-", 2, 0},         {" ", 2, 0},              {"$1F", 0, 31},
      {"x1f", 0, 31},      {"0x10", 0, 16},          {"-$10", 0, -16},
      {"$1G", 3, 1},       {"$FFFFFFFF", 0, -1},     {"2147483647", 0, 2147483647},
      {"-2147483648", 0, std::numeric_limits<int32_t>::min()},
      {"2147483648", 10, 214748364},
      {"1.5", 2, 1},
  };
  for (const auto& c : cases) {
    int32_t code = -1;
    const int32_t v = ValIntCode(c.text, code);
    EXPECT_EQ(code, c.code) << c.text;
    // The two functions differ on bad text. For "12a" ValIntCode returns 0 with code 3, while
    // ValInt returns the 12 read so far and reports position 3.
    EXPECT_EQ(v, c.code == 0 ? c.value : 0) << c.text;
    reports_.clear();
    EXPECT_EQ(ValInt(c.text), c.value) << c.text;
    if (c.code == 0) {
      EXPECT_TRUE(reports_.empty()) << c.text;
    } else {
      ASSERT_EQ(reports_.size(), 1u) << c.text;
      EXPECT_EQ(reports_[0].text, "Ошибка ValInt при вводе целого <"_cp + c.text + ">");
      EXPECT_EQ(reports_[0].pos, c.code);
    }
  }
}

// When the text stops too early the position is its last character, 1 for "1" and 2 for "12";
// otherwise it is the character that does not fit, such as the point at 6 in "12:34.56". Hours
// alone are refused here, though ValReal reads "12:" as 0.5.
TEST_F(CvStrNumbers, TimeOfDayErrorPositions) {
  struct Case {
    const char* text;
    int32_t code;
  } cases[] = {
      {"12:3x", 5}, {"12:34.56", 6}, {"12:34:56:7", 9}, {"1", 1},
      {"12", 2},    {"1234", 3},     {"12-30", 3},
  };
  for (const auto& c : cases) {
    int32_t code = 0;
    EXPECT_EQ(ValHMS(c.text, code), 0) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
  }
  // Empty text is a valid time of 0, not an error, and the -1 shows that the code is really
  // stored.
  int32_t code = -1;
  EXPECT_EQ(ValHMS("", code), 0);
  EXPECT_EQ(code, 0);
  // An empty fraction shows the integer report, the value stands.
  EXPECT_NEAR(ValHMS("12:00:00.", code), 0.5, 1e-15);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(reports_.size(), 1u);
  // Position 1 is what the integer table above gives for empty text.
  EXPECT_EQ(reports_[0].pos, 1);
}

// Codes from the time part count from the character after the underscore: in "20091231_12_0" the 3
// is the second underscore, seen as the third character of "12_0". The 68 cannot be a position, as
// those texts have 9 and 15 characters.
TEST_F(CvStrNumbers, StampErrorCodes) {
  struct Case {
    const char* text;
    int32_t code;
  } cases[] = {
      {"2009123", 1},        {"2009a231", 5},  {"2009_1200", 68},
      {"200912311200000", 68}, {"20091231_12_0", 3}, {"20091231_1_", 2},
  };
  for (const auto& c : cases) {
    int32_t code = 0;
    EXPECT_EQ(ValStampDT(c.text, code), 0) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
  }
  int32_t code = -1;
  // Six digits with no underscore are read as hhmmss, here 06:30:00. Followed by an underscore, as
  // in 091231_06, six digits are a date.
  EXPECT_NEAR(ValStampDT("063000", code), 6.5 / 24, 1e-15);  // a time alone
  EXPECT_EQ(code, 0);
  // The text is one character short of the 23 that the ISO form takes, and that gives code 1
  // although its date and time would read well.
  EXPECT_EQ(ValISODateTime("2009-12-31T12:00:00.00", code), 0);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ValISODateTime("2009/12/31T12:00:00.000", code), 0);
  EXPECT_EQ(code, 5);
  // The x is character 16 of the whole text but character 5 of the time. The code therefore equals
  // that of the wrong date separator above, and a caller cannot tell the two apart by it.
  EXPECT_EQ(ValISODateTime("2009-12-31T12:0x:00.000", code), 0);
  EXPECT_EQ(code, 5);  // the time's own position
}

// The code stays 0 for an impossible date and the time part is kept, so the report is the one sign
// that the date was dropped. A caller looking at the code alone would take 0.5 for a full stamp.
TEST_F(CvStrNumbers, ImpossibleDatesGiveDateZeroAndAReportInBothStampForms) {
  int32_t code = -1;
  EXPECT_NEAR(ValStampDT("20090431_120000", code), 0.5, 1e-15);
  EXPECT_EQ(code, 0);
  // The ISO form behaves the same and lets no exception escape.
  double v = 0;
  EXPECT_NO_THROW(v = ValISODateTime("2009-13-31T06:00:00.000", code));
  EXPECT_NEAR(v, 0.25, 1e-15);
  EXPECT_EQ(code, 0);
  // 2010 is no leap year, so 29 February is refused through ValReal as well, and 18:00 leaves
  // 0.75.
  EXPECT_NO_THROW(v = ValReal("2010-02-29T18:00:00.000"));
  EXPECT_NEAR(v, 0.75, 1e-15);
  // Three calls, one report each, in the order of the calls. The text is built from the numbers,
  // not copied from the input, so month 04 shows as 4.
  ASSERT_EQ(reports_.size(), 3u);
  EXPECT_EQ(reports_[0].text, "2009:4:31");
  EXPECT_EQ(reports_[1].text, "2009:13:31");
  EXPECT_EQ(reports_[2].text, "2010:2:29");
  // Position 0 sets these reports apart from conversion errors, whose positions start at 1.
  for (const auto& r : reports_) EXPECT_EQ(r.pos, 0);
}

// An E goes in where a sign directly follows a mantissa that starts the text. A leading sign, an
// exponent letter already there, or a text that starts with something else leaves it unchanged.
TEST_F(CvStrNumbers, FixExpE) {
  EXPECT_EQ(FixExpE("1.5-3"), "1.5E-3");
  EXPECT_EQ(FixExpE("-2.+1"), "-2.E+1");
  EXPECT_EQ(FixExpE("1e-3"), "1e-3");
  EXPECT_EQ(FixExpE("-3"), "-3");
  EXPECT_EQ(FixExpE("x1-3"), "x1-3");
  EXPECT_EQ(FixExpE(""), "");
}

TEST_F(CvStrNumbers, DefaultHandlerShowsTheErrorBox) {
  // Replaces the recording handler for this test, so the error goes to boxes_ and not to reports_.
  // TearDown still restores the handler saved before the test.
  StrErrHandler = StrErrBoxPos;
  EXPECT_EQ(ValInt("q"), 0);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].caption, "Ошибка обработки строк!"_cp);
  // The box holds ValInt's own report text with the position added after it.
  EXPECT_EQ(boxes_.Shown()[0].text, "Ошибка ValInt при вводе целого <q> позиция ошибки = 1"_cp);
}

// One row for the formatters that take a digit count: n is the number of significant digits asked
// for, x the value, and want the exact text, leading blank included.
struct RealCase {
  int n;
  double x;
  const char* want;
};

// The first column is a minus or a blank, then come n digits and an exponent without a letter, at
// least two digits long. 9.9996 at four digits keeps its exponent and shows 10.00, giving up one
// decimal, while 9.99999e99 moves on to 1.000+100.
TEST_F(CvStrNumbers, ExponentialText) {
  const RealCase cases[] = {
      {4, 0, " 0.000+00"},
      {4, 12345.678, " 1.235+04"},
      {4, -0.00012346, "-1.235-04"},
      {4, 3e150, " 3.000+150"},
      {4, 9.9996, " 10.00+00"},
      {3, 1e-150, " 1.00-150"},
      {2, -7.26e-5, "-7.3-05"},
      {4, 1.5e-100, " 1.500-100"},   // exponent -100 needs three digits
      {4, 9.99999e99, " 1.000+100"},  // rounds up into the next decade
      {4, 4.9406564584124654e-324, " 4.941-324"},
      {2, 1.25, " 1.2+00"},  // exact halves go to the even digit
      {2, 1.75, " 1.8+00"},
      {3, -0.125, "-1.25-01"},
  };
  for (const auto& c : cases) EXPECT_EQ(ESt(c.n, c.x), c.want) << c.n << " " << c.x;
  EXPECT_TRUE(boxes_.Shown().empty());
}

// The mantissa is the extended value scaled into [1, 10) rounded to N - 1 decimals exactly as the
// C library's printf rounds it, over many values and widths.
TEST_F(CvStrNumbers, ExponentialMantissaAsPrintf) {
  // The generator below mixes its state by shifts and xor alone, so the seed must not be 0: a zero
  // state would yield 0 forever.
  uint64_t seed = 88172645463325252ull;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  for (int t = 0; t < 20000; ++t) {
    // Widths run from 2 to 17. Starting at 2 keeps the n - 2 decimals of the second print from
    // going negative, which printf would treat as no precision given.
    const int n = 2 + static_cast<int>(next() % 16);
    // The upper 53 bits fit a double exactly, and ldexp only moves the exponent, so x carries no
    // rounding of its own.
    const double x = std::ldexp(static_cast<double>(next() >> 11), -static_cast<int>(next() % 120));
    // Zero would never leave the loop below that multiplies by ten until the value reaches 1.
    if (x == 0) continue;
    // eps becomes 10^-n and sets where the decade changes. For n = 4 a value from 9.9999 up is
    // divided by ten and prints as 1.000; 9.9996 stays and rounds to 10.000.
    long double eps = 1;
    for (int i = 0; i < n; ++i) eps /= 10;
    long double a = x;
    while (a >= 10 - eps) a /= 10;
    while (a < 1 - eps / 2) a *= 10;
    char want[64];
    std::snprintf(want, sizeof want, "%*.*Lf", n + 1, n - 1, a);
    // n digits and a point take n + 1 characters. A longer text means that the mantissa rounded up
    // to 10, so it is printed again with one decimal less.
    if (static_cast<int>(std::strlen(want)) > n + 1)
      std::snprintf(want, sizeof want, "%*.*Lf", n, n - 2, a);
    const std::string e = ESt(n, x);
    // x is positive here, so column 0 is the blank sign column and is skipped. The comparison
    // stops at the end of the mantissa; the exponent is checked by the table above.
    EXPECT_EQ(e.substr(1, std::strlen(want)), want) << n << " " << x << " " << e;
  }
}

// ShortSt takes whichever form is shorter: 0.00004 needs 7 characters as a fixed number and "
// 4.-05" needs 6, so the exponent form wins and loses its blank. Digits before the point are not
// cut, so 123456 stays whole at n = 4.
TEST_F(CvStrNumbers, ShortSigAndEfTexts) {
  const RealCase shortCases[] = {
      {4, 12345.678, "12346"}, {4, 0.00004, "4.-05"},  {4, 0.0123, "0.0123"},
      {4, 2.5, "2.5"},         {4, 1e20, "1.+20"},     {4, 0, "0"},
      {4, 123456, "123456"},   {4, -0.5, "-0.5"},      {3, 1e-7, "1.-07"},
      {4, 1.234e20, "1.234+20"},  // exponent zeros are never stripped
      {4, -2.5e30, "-2.5+30"},    {6, 3.14159265, "3.14159"},
      {2, 996000, "996000"},  // a mantissa rounded up to "10" keeps its zero
      {2, 9.96e30, "10+30"},      {1, -9.7e30, "-10+30"},
  };
  for (const auto& c : shortCases) EXPECT_EQ(ShortSt(c.n, c.x), c.want) << c.n << " " << c.x;
  const RealCase sigCases[] = {
      {4, 9.7, " 9.70"},       {4, 0, "0.00"},         {2, 0, " 0"},
      {4, 0.5, "0.5000"},      {4, 12345.678, "12346"}, {4, 12.3456, "12.35"},
      {4, 0.0123, "0.01230"},  {4, -12.3456, "-12.35"}, {4, -0.0123, "-0.01230"},
      {3, -0.6, "-0.60"},     {1, -0.6, "-1"},         {4, 1e19, " 1.000+19"},
  };
  for (const auto& c : sigCases) EXPECT_EQ(SigSt(c.n, c.x), c.want) << c.n << " " << c.x;
  EXPECT_EQ(EFSt(4, 12345.678), "12346");
  EXPECT_EQ(EFSt(4, 1e-7), " 1.000-07");
  EXPECT_TRUE(boxes_.Shown().empty());
}

// ShortSt as the shorter of SigSt's text without its trailing zeros and ESt's without the zeros
// before its exponent: the same text for values of every size, sign and width, halves and
// values that round up to the next decade among them.
TEST_F(CvStrNumbers, ShortIsTheShorterOfSigAndExp) {
  // A slow second route to ShortSt's text, built from SigSt and ESt. Their own texts are checked
  // by the tables above, so a mismatch here points to ShortSt.
  auto plain = [](int N, double x) {
    std::string F = SigSt(N, x);
    // Beyond the largest 64-bit integer, about 9.22e18, and for NaN the fixed form is not used and
    // the exponent form is returned whatever its length.
    const bool fixed = !std::isnan(x) && std::fabs(x) <= 9223372036854775807.0;
    // Without a point the zeros at the end are part of the number: stripping them would turn
    // 996000 into 996.
    if (fixed && F.find('.') != std::string::npos) {
      while (!F.empty() && F.back() == '0') F.pop_back();
      if (!F.empty() && F.back() == '.') F.pop_back();
    }
    std::string E = ESt(N, x);
    // The later of the two signs belongs to the exponent. In "-2.500+30" the minus at 0 is the
    // number's own and must not be taken for it.
    const size_t lp = E.rfind('+'), lm = E.rfind('-');
    size_t sp = lp;
    if (lm != std::string::npos && (sp == std::string::npos || lm > sp)) sp = lm;
    if (sp != std::string::npos) {
      size_t b = sp;
      while (b > 0 && E[b - 1] == '0') --b;
      // Zeros go only if a point stands before them: " 1.500+04" becomes " 1.5+04", but "10+30"
      // has no point, find gives npos, and the zero stays.
      if (E.find('.') < b) E.erase(b, sp - b);
    }
    // A tie goes to the fixed form. E is measured with its leading blank still on, and TrimCtl
    // takes that off only after the choice.
    return !fixed || E.size() < F.size() ? TrimCtl(E) : F;
  };
  uint64_t seed = 2463534242ull;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  std::vector<double> xs = {0.5,  -0.5,  0.05, 9.5,   99.5, 0.95,  1,     -1,   10,
                            1e-5, 1e18,  9e18, 1e19,  0.1,  0.2,   0.3,   -0.7, 2.5e-300,
                            5e-324, 123456789012.5, 999999999999.5, 0.099999999999999,
                            9.99999999999999, 0.00123456789012345};
  for (int t = 0; t < 25000; ++t) {
    // 9007199254740992 is 2^53, so m lies in [0, 1) with 53 random bits; the exponent then runs
    // from -45 to 24, across the limit of the fixed form.
    const double m = static_cast<double>(next() >> 11) / 9007199254740992.0;
    const int e = static_cast<int>(next() % 70) - 45;
    double x = m * std::pow(10.0, e);
    if (t % 3 == 0) x = std::round(x * 1e6) / 1e6;  // short decimals: halves and trailing zeros
    if (t % 5 == 0) x = -x;
    xs.push_back(x);
  }
  for (int N = 1; N <= 20; ++N)
    for (double x : xs) ASSERT_EQ(ShortSt(N, x), plain(N, x)) << N << " " << x;
  EXPECT_TRUE(boxes_.Shown().empty());
}

// The digit count may be negative and then rounds before the point: -3 turns 12345 into 12000. A
// value that rounds to zero loses its minus. Widths are minimums, so a longer number pushes the
// text out, and RoundStr stops at the largest 64-bit integer for 1e30.
TEST_F(CvStrNumbers, FixedAndDecimalTexts) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {FDecSt(2, 0.5), ".50"},
      {FDecSt0(2, 0.5), "0.50"},
      {FDecSt(2, -0.001), ".00"},
      {FDecSt(2, -0.5), "-0.50"},
      {FDecSt(0, -0.5), "0"},  // the half goes to the even 0, without a sign
      {FDecSt0(0, -2.5), "-2"},
      {FDecSt(-3, 12345), "12000"},
      {FDecSt(-2, -12345), "-12300"},
      {FDecSt(-3, 0), "0"},
      {FDecSt(1, 123.456), "123.5"},
      {FDecSt(0, 0.4), "0"},
      {FDecSt(2, 2e19), " 2.0+19"},
      {FSt(8, 3, -1.23456), "  -1.235"},
      {FSt(2, 3, 123.4567), "123.457"},  // never cut
      {FSt(0, 0, 2.5), "2"},             // exact halves go to even
      {FSt(5, 2, -0.0), " 0.00"},
      {FSt(5, 1, 1e36), " 1.0E+0036"},
      {FSt2(6, 1, 3.25), "   3.2"},
      {ReSt(12345), " 1.23450000000000E+0004"},
      {ReSt(-0.5), "-5.00000000000000E-0001"},
      {ReSt(0), " 0.00000000000000E+0000"},
      {EWSt(12, 1.5), " 1.500E+0000"},
      {EWSt(3, -1.5), "-1.5E+0000"},
      {EWSt(30, 1.0), "     1.00000000000000000E+0000"},
      {ManExpSt(4, 1e-3, 0.000123), "1.230e-04"},
      {DecadeSt(-6, false, 1234567), "1e+06"},
      {DecadeSt(7, false, 0.0001234), "1.234e-04"},
      {DecadeSt(2, true, 0.5), "0.50"},
      {DecadeSt(2, false, 0.5), ".50"},
      {RoundStr(2.5), "2"},
      {RoundStr(-3.7), "-4"},
      {RoundStr(1e30), "9223372036854775807"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Padding keeps the last characters when the number is too long: 12345 in three places is 345, and
// -123 in three places loses its minus. HalfStr counts halves, so 21 is 21/2 and 4 is 2.
TEST_F(CvStrNumbers, IntegerHexAndBinaryTexts) {
  // Low byte first, so these two bytes are the number 0x1234. BufToHex2 counts hex digits rather
  // than bytes and keeps the low ones: 3 gives 234.
  const uint8_t bytes[] = {0x34, 0x12};
  // VarSegOfs is given the address but shows the four bytes stored there, as high word and low
  // word: $0010:0020.
  const uint32_t place = 0x00100020;
  struct Case {
    std::string got, want;
  } cases[] = {
      {IntStr(std::numeric_limits<int32_t>::min()), "-2147483648"},
      {I64Str(-9000000000LL), "-9000000000"},
      {ZeroPad(-7, 3), "007"},
      {ZeroPad(12345, 3), "345"},
      {I64PadSt(4, -12), " -12"},
      {I64PadSt(3, -123), "123"},
      {I64PadSt(2, 12345), "45"},
      {I64PadSt(5, 42), "   42"},
      {HalfStr(0), " 0  "},
      {HalfStr(1), " 1/2"},
      {HalfStr(4), " 2  "},
      {HalfStr(21), "21/2"},
      {ByteHex(0xAB), "AB"},
      {WordHex(0xBEEF), "BEEF"},
      {IntHex8(255), "000000FF"},
      {IntHex(0), "0"},
      {IntHex(255), "FF"},
      {IntHex(0x80000000u), "80000000"},
      {BufToHex2(bytes, 3), "234"},
      {BufToHex2(bytes, 4), "1234"},
      {BufToHex2(bytes, 1), "4"},
      {PtrSegOfs(0x1234ABCD), "$1234:ABCD"},
      {VarSegOfs(&place), "$0010:0020"},
      {BitsToList(5), "0 2"},
      {BitsToList(0), ""},
      {BitsToList(0x80000001u), "0 31"},
      {ByteBin(0xA5), "10100101"},
      {IntBin(1), "00000000 00000000 00000000 00000001"},
      {IntBin(0x80FF0102u), "10000000 11111111 00000001 00000010"},
      {HexByte(0x0F), "0F"},
      {HexWord(0x0A0B), "0A0B"},
      {HexInt8(0xDEADBEEF), "DEADBEEF"},
      {BoolStr(true) + BoolStr(false), "truefalse"},
      {std::string{BoolChar(true), BoolChar(false)}, "10"},
      {IfElseStr(false, "a", "b"), "b"},
      {Choose3Str(1, "a", "b", "c") + Choose3Str(2, "a", "b", "c"), "bc"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// A doubtful digit count still gives a text, with a warning beside it; infinity and NaN give an
// empty text. The four calls show one box each, in this order, and the indexes below depend on
// that.
TEST_F(CvStrNumbers, FormatterMisuseIsWarnedNotRefused) {
  EXPECT_EQ(ESt(4, std::numeric_limits<double>::infinity()), "");
  EXPECT_EQ(ESt(4, std::nan("")), "");
  EXPECT_FALSE(ESt(0, 5.0).empty());
  EXPECT_EQ(EFSt(1, 12345.0), "12345");
  const auto& shown = boxes_.Shown();
  ASSERT_EQ(shown.size(), 4u);
  for (const auto& b : shown) EXPECT_EQ(b.caption, "cvStr Предупреждение или напоминание"_cp);
  const std::string over = "переполнение порядка при использовании формата ESt R="_cp;
  // Compares just the beginning, because what follows "R=" is the text of a value that is not
  // finite.
  EXPECT_EQ(shown[0].text.substr(0, over.size()), over);
  EXPECT_EQ(shown[1].text.substr(0, over.size()), over);
  EXPECT_EQ(shown[2].text, "Подозрительный вызов ESt - требуется 0 значащих цифр!"_cp +
                               "\r\nR= 5.00000000000000E+0000");
  EXPECT_EQ(shown[3].text, "Подозрительный вызов EFSt - требуется 1 значащих цифр!"_cp +
                               "\r\nR= 1.23450000000000E+0004");
}

}  // namespace
