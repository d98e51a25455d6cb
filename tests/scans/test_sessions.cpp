// The session archive of the FITS tab: months, the sessions grid's rows from generated scans and
// map files, disc positions, the keys that vary over a scan, "FO.txt", source characters, the
// Stokes selection and matrix tiles, a header taken out and written back; and the bundled root
// remade byte for byte by the generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "scans/cvFitsCard.h"
#include "scans/cvSessions.h"
#include "support/SinkRecorder.h"
#include "support/TestSupport.h"
#include "tools/scangen/cvScanGen.h"

namespace {
namespace fs = std::filesystem;
using namespace sessions;

TScanGenOptions Small(const std::string& Start, int Files = 6, int NY = 12) {
  TScanGenOptions o;
  o.Files = Files;
  o.NY = NY;
  o.Start = Start;
  return o;
}

// A file whose main header holds Cards (END added), then one block of data.
void WriteHeaderFile(const std::string& Path, int Cards) {
  std::string b;
  for (int i = 0; i < Cards - 1; ++i) {
    std::string c = FITCardI("KEY" + std::to_string(i), i, "");
    c.resize(80, ' ');
    b += c;
  }
  std::string e = FITEndCard();
  e.resize(80, ' ');
  b += e;
  b.append((2880 - b.size() % 2880) % 2880, ' ');
  b.append(2880, 'D');
  testsupport::WriteFile(Path, b);
}

TEST(Sessions, MonthItemsListAllThenYearsThenMonths) {
  testsupport::TempDir d;
  for (const char* m : {"2008_01", "2007_02", "2007_01", "notes", "20x7_03"})
    fs::create_directories(d.path() / m);
  testsupport::WriteFile(d.file("FO.txt"), "");
  EXPECT_EQ(MonthItems(d.str()),
            (std::vector<std::string>{"All", "2007", "2008", "2007_01", "2007_02", "2008_01"}));
}

// The first slit file of a folder: the least ".fits" name, also past many entries (several
// directory reads); other endings and a folder named like a file pass; none in a missing folder.
TEST(Sessions, FirstFitsTakesTheLeastFitsName) {
  testsupport::TempDir d;
  EXPECT_EQ(FirstFits(d.file("missing")), "");
  EXPECT_EQ(FirstFits(d.str()), "");
  const std::string pad(120, 'x');
  for (int i = 0; i < 300; ++i)
    testsupport::WriteFile(d.file("k" + std::to_string(1000 + i) + pad + ".fits"), "");
  testsupport::WriteFile(d.file("a.fitsx"), "");
  testsupport::WriteFile(d.file("a.txt"), "");
  fs::create_directories(d.path() / "b.fits");
  EXPECT_EQ(FirstFits(d.str()), d.str() + "/b.fits");
  testsupport::WriteFile(d.file("j" + pad + ".fits"), "");
  EXPECT_EQ(FirstFits(d.str()), d.str() + "/b.fits");
  testsupport::WriteFile(d.file("a_0.fits"), "");
  EXPECT_EQ(FirstFits(d.str()), d.str() + "/a_0.fits");
}

TEST(Sessions, RowsFromScansAndMapFiles) {
  testsupport::TempDir d;
  const std::string r = d.str();
  // own and inversion-result file; only the inversion-result file; an output folder alone
  TScanGenOptions a = Small("2019-06-22T16:45:05.000");
  GenerateScan(r, a);
  GenerateOwnFile(r, a);
  GenerateInversionFile(r, a);
  TScanGenOptions b = Small("2019-06-23T09:00:00.000", 8, 10);
  b.ScnSum = 0;
  GenerateScan(r, b);
  GenerateInversionFile(r, b);
  fs::create_directories(d.path() / "2019_06" / "20190624_1200");
  TSessionFill out;
  FillSessions(r, "2019_06", out);
  ASSERT_EQ(out.Rows.size(), 2u);
  const TSessionRow& x = out.Rows[0];
  EXPECT_EQ(x.DaTi, "20190622_164505");
  EXPECT_EQ(x.Cell("GxFITS_CV"), "true");
  EXPECT_EQ(x.Cell("GxFITS_ME"), "true");
  EXPECT_EQ(x.Cell("GxFITS_M2"), "");
  EXPECT_EQ(x.Cell("GxFITS_nnX"), "6");  // from the own file, read first
  EXPECT_EQ(x.Cell("GxFITS_nY"), "12");
  EXPECT_EQ(x.Cell("GxFITS_nX"), "6");
  EXPECT_EQ(x.Cell("GxFITS_bin"), "1");
  EXPECT_EQ(x.Cell("GxFITS_nRep"), "1");
  EXPECT_EQ(x.Cell("GxFITS_exp"), "4.8");
  EXPECT_EQ(x.Cell("GxFITS_maxB"), "1502");
  EXPECT_EQ(x.Cell("GxFITS_dVmi"), "-0.3");
  EXPECT_EQ(x.Cell("GxFITS_Xcen"), "-350.0");
  const TSessionRow& y = out.Rows[1];
  EXPECT_EQ(y.Cell("GxFITS_CV"), "");
  EXPECT_EQ(y.Cell("GxFITS_nnX"), "8");  // from the inversion-result file
  EXPECT_EQ(y.Cell("GxFITS_bin"), "0");
  EXPECT_EQ(y.Cell("GxFITS_nRep"), "1");  // SCN_SUM 0: the positions are NSLITPOS
  EXPECT_EQ(y.Cell("GxFITS_CB0"), "");

  // the grid as text, and nothing of the process's current folder moved
  const fs::path cwd = fs::current_path();
  TSessionFill all;
  FillSessions(r, "All", all);
  EXPECT_EQ(all.Rows.size(), 2u);
  EXPECT_EQ(fs::current_path(), cwd);
  const auto text = SessionRowsText(out.Rows, {{"GxFITS_DaTi", "Dt_HHMMSS"}, {"GxFITS_CV", "CV"},
                                               {"GxFITS_maxB", "max B"}});
  EXPECT_EQ(text, (std::vector<std::string>{"Dt_HHMMSS CV max_B", "20190622_164505 + 1502",
                                            "20190623_090000 - 0"}));
}

// Headers read in several blocks: keys past the first blocks (also past four, the reader's
// step), the first of two cards of a key, a header cut short in a block (its file still
// marked, no values), a level-2.1 file; the month reached by a relative root.
TEST(Sessions, RowsReadHeadersOfManyBlocks) {
  testsupport::TempDir d;
  const std::string r = d.str();
  const std::string month = r + "/2020_01", out = month + "/20200105_0800";
  fs::create_directories(out);
  fs::create_directories(month + "/20200105_080000");
  auto card = [](std::string C) {
    C.resize(80, ' ');
    return C;
  };
  auto header = [&](const std::vector<std::string>& Lead, int Filler, const std::vector<std::string>& Tail,
                    bool End) {
    std::string b;
    for (const std::string& c : Lead) b += card(c);
    for (int i = 0; i < Filler; ++i) b += card(FITCardI("F" + std::to_string(i), i, ""));
    for (const std::string& c : Tail) b += card(c);
    if (End) b += card(FITEndCard());
    return b;
  };
  // own file: 250 cards (seven blocks), CB0 twice (the first counts) and VW1 in the last block
  std::string own = header({FITCardI("NAXIS1", 40, ""), FITCardI("NAXIS2", 7, ""),
                            FITCardRD("CB0", 3, "", 1.25)},
                           240, {FITCardRD("CB0", 3, "", 9.5), FITCardRD("VW1", 4, "", 2.5)}, true);
  ASSERT_GT(own.size(), 6u * 2880);
  own.append((2880 - own.size() % 2880) % 2880, ' ');
  own.append(2880, 'D');
  testsupport::WriteFile(out + "/20200105_0800.fits", own);
  // inversion-result file: no END, the file ends inside its third block
  std::string me = header({FITCardRD("XCEN", 1, "", 100.0)}, 70, {}, false);
  me.resize(2 * 2880 + 800, ' ');
  testsupport::WriteFile(out + "/20200105_080000.fits", me);
  testsupport::WriteFile(out + "/20200105_080000_L2.1.fits", "");
  // slit files: the least name is read, its NSLITPOS in its second block
  std::string slit = header({FITCardI("SCN_SUM", 2, "")}, 40, {FITCardI("NSLITPOS", 20, "")}, true);
  slit.append((2880 - slit.size() % 2880) % 2880, ' ');
  testsupport::WriteFile(month + "/20200105_080000/b.fits", slit);
  testsupport::WriteFile(month + "/20200105_080000/c.fits", "");
  TSessionFill fill;
  FillSessions(r, "2020_01", fill);
  ASSERT_EQ(fill.Rows.size(), 1u);
  const TSessionRow& x = fill.Rows[0];
  EXPECT_EQ(x.Cell("GxFITS_CV"), "true");
  EXPECT_EQ(x.Cell("GxFITS_ME"), "true");
  EXPECT_EQ(x.Cell("GxFITS_M2"), "true");
  EXPECT_EQ(x.Cell("GxFITS_nnX"), "40");
  EXPECT_EQ(x.Cell("GxFITS_nY"), "7");
  EXPECT_EQ(x.Cell("GxFITS_CB0"), "1.250");
  EXPECT_EQ(x.Cell("GxFITS_VW1"), "2.5000");
  EXPECT_EQ(x.Cell("GxFITS_Xcen"), "");
  EXPECT_EQ(x.Cell("GxFITS_bin"), "2");
  EXPECT_EQ(x.Cell("GxFITS_nX"), "20");
  EXPECT_EQ(x.Cell("GxFITS_nRep"), "4");
  // the same rows through a root named relatively
  const fs::path cwd = fs::current_path();
  fs::current_path(r);
  TSessionFill rel;
  FillSessions(".", "2020_01", rel);
  fs::current_path(cwd);
  ASSERT_EQ(rel.Rows.size(), 1u);
  EXPECT_EQ(rel.Rows[0].Values, x.Values);
}

// A session's row read plainly: each header through the header reader (absent or bad map-file
// keys 0; scan and inversion-result keys looked up loudly), by the grid's columns.
std::vector<std::string> PlainRow(const std::string& Month, const std::string& Name) {
  std::vector<std::string> v(SessionColumns().size());
  auto put = [&](const char* Col, std::string T) { v[static_cast<size_t>(SessionColumnIndex(Col))] = std::move(T); };
  const std::string e = Name.substr(0, 13), o = Month + "/" + e;
  put("GxFITS_DaTi", Name);
  bool first = true;
  int32_t naxis1 = 0;
  for (const bool own : {true, false}) {
    const std::string f = o + "/" + (own ? e : Name) + ".fits";
    if (!fs::is_regular_file(f)) continue;
    put(own ? "GxFITS_CV" : "GxFITS_ME", "true");
    TStringList c;
    if (!ReadHeaderCards(f, 0, c)) continue;
    auto r = [&](const char* K) { return GetFITKeyRDef(K, &c, 0); };
    if (first) {
      naxis1 = static_cast<int32_t>(r("NAXIS1"));
      put("GxFITS_nnX", IntStr(naxis1));
      put("GxFITS_nY", IntStr(static_cast<int32_t>(r("NAXIS2"))));
      first = false;
    }
    if (own) {
      put("GxFITS_maxB", IntStr(static_cast<int32_t>(
                             std::nearbyint(std::max(std::fabs(r("HL_N_MA")), std::fabs(r("HL_S_MA")))))));
      const struct {
        const char *Col, *Key;
        int D;
      } fix[] = {{"GxFITS_CB0", "CB0", 3},      {"GxFITS_VW1", "VW1", 4},     {"GxFITS_VW2", "VW2", 4},
                 {"GxFITS_pLimb", "pLimb", 2},  {"GxFITS_pU", "pU", 2},       {"GxFITS_ppu", "ppu", 2},
                 {"GxFITS_pB077", "pB077", 2},  {"GxFITS_pB007", "pB007", 2}, {"GxFITS_minC", "minCB0", 3},
                 {"GxFITS_tDura", "tDura", 2},  {"GxFITS_tDay", "tDay", 4},   {"GxFITS_TT1", "TT_1", 4},
                 {"GxFITS_TT2", "TT_2", 4},     {"GxFITS_TT3", "TT_3", 4},    {"GxFITS_TT4", "TT_4", 4},
                 {"GxFITS_TT5", "TT_5", 4},     {"GxFITS_TT6", "TT_6", 4},    {"GxFITS_SolXC", "SOLXC_LM", 1}};
      for (const auto& x : fix) put(x.Col, FDecSt(x.D, r(x.Key)));
      const std::string mi = GetFITKeyAll("dVCmi", &c), ma = GetFITKeyAll("dVCma", &c);
      put("GxFITS_dVmi", mi.empty() ? "[]" : mi);
      put("GxFITS_dVma", ma.empty() ? "[]" : ma);
      put("GxFITS_BML1", FDecSt(1, r("maBML1")));
      put("GxFITS_BML2", FDecSt(1, r("maBML2")));
      put("GxFITS_maBIV", FDecSt(1, r("maBIV")));
      put("GxFITS_miBIV", FDecSt(1, r("miBIV")));
    } else {
      const double xc = GetFITKeyRAll("XCEN", &c), yc = GetFITKeyRAll("YCEN", &c),
                   rs = GetFITKeyRAll("SOLAR_RA", &c);
      double lat, lon, ang;
      DiscPosition(xc, yc, rs, lat, lon, ang);
      put("GxFITS_Xcen", FDecSt(1, xc));
      put("GxFITS_Ycen", FDecSt(1, yc));
      put("GxFITS_RSun", FDecSt(1, rs));
      put("GxFITS_lat", FDecSt(1, lat));
      put("GxFITS_long", FDecSt(1, lon));
      put("GxFITS_Angle", FDecSt(1, ang));
    }
  }
  TStringList c;
  const std::string slit = FirstFits(Month + "/" + Name);
  if (!slit.empty() && ReadHeaderCards(slit, 0, c)) {
    const int32_t bin = static_cast<int32_t>(GetFITKeyRAll("SCN_SUM", &c));
    const double fovy = GetFITKeyRAll("FOVY", &c);
    const int32_t n = static_cast<int32_t>(GetFITKeyRAll("NSLITPOS", &c));
    const double exp = GetFITKeyRAll("EXPTIME", &c);
    put("GxFITS_bin", IntStr(bin));
    put("GxFITS_fovy", ShortSt(4, fovy));
    put("GxFITS_nX", IntStr(n));
    put("GxFITS_nRep", IntStr(Repetitions(naxis1, n, bin)));
    put("GxFITS_exp", ShortSt(3, exp));
    put("GxFITS_Cadence", ShortSt(3, (bin > 0 ? n / bin : n) * exp / 60.0));
  }
  const std::string l2 = o + "/" + Name + "_L2.1.fits";
  if (fs::exists(l2) && !fs::is_directory(l2)) put("GxFITS_M2", "true");
  return v;
}

// The grid's rows equal the plain reading, warnings included, over sessions with and without
// their map and level-2.1 files, headers cut short or empty, odd cards (a key set in or led by
// a tab, quoted, "/" inside the value field, control characters among many blanks before it, an
// exponent without its letter, a time, a repeated key, bad and missing numbers) and extra files
// and folders beside the slit files.
TEST(Sessions, RowsEqualThePlainReading) {
  testsupport::TempDir d;
  const std::string r = d.str(), month = r + "/2021_03";
  auto card = [](std::string C) {
    C.resize(80, ' ');
    return C;
  };
  auto file = [&](const std::string& Path, const std::vector<std::string>& Cards, bool End, size_t Size) {
    std::string b;
    for (const std::string& c : Cards) b += card(c);
    if (End) b += card(FITEndCard());
    b.resize(Size ? Size : b.size() + (2880 - b.size() % 2880) % 2880, ' ');
    fs::create_directories(fs::path(Path).parent_path());
    testsupport::WriteFile(Path, b);
  };
  // whole sessions from the generator; the first with a level-2.1 file and extra slit-folder files
  TScanGenOptions a = Small("2021-03-01T08:00:00.000");
  GenerateScan(r, a);
  GenerateOwnFile(r, a);
  GenerateInversionFile(r, a);
  testsupport::WriteFile(month + "/20210301_0800/20210301_080000_L2.1.fits", "");
  testsupport::WriteFile(month + "/20210301_080000/zz.fits", "");
  testsupport::WriteFile(month + "/20210301_080000/notes.txt", "x");
  TScanGenOptions b = Small("2021-03-02T09:00:00.000", 4, 8);
  GenerateScan(r, b);
  GenerateInversionFile(r, b);
  fs::create_directories(month + "/20210302_0900/20210302_090000_L2.1.fits");  // a folder
  // damaged: an own header without END cut inside its second block, an empty inversion-result
  // file, a slit header with a quoted count, a bad and a missing number
  const std::string s3 = month + "/20210303_1000/";
  file(s3 + "20210303_1000.fits", {FITCardI("NAXIS1", 9, ""), FITCardStr("CB0", "2.5", "")}, false, 2880 + 1000);
  testsupport::WriteFile(s3 + "20210303_100000.fits", "");
  file(month + "/20210303_100000/SP.fits",
       {FITCardI("SCN_SUM", 2, ""), "NSLITPOS= ' 12 '", "EXPTIME = 'abc'"}, true, 0);
  // odd cards in the own and inversion-result files; a folder named as the least slit file
  const std::string s4 = month + "/20210304_1100/";
  file(s4 + "20210304_1100.fits",
       {FITCardI("NAXIS1", 30, ""), FITCardI("NAXIS2", 5, ""), "  CB0   =   1.5", "CB0     = 7.5",
        "VW1     = 0.25 / a comment", "VW2     =                 1/4", "pU      = '0.5'",
        "ppu     = 1.5E+01", "pB077   = 1.5+01", "tDay    = 12:30:00", "dVCmi   = 'a b'",
        "HL_N_MA = 10", "HL_S_MA = -3000.5", "TT_1    = -1.23456e-3", "maBML1  =",
        FITCardStr("minCB0", "0.6835", ""), "pLimb   =     \t  \x01                0.75",
        "\tpB007  = 2.5", "tDura   =                   \xC0 1"},
       true, 0);
  file(s4 + "20210304_110000.fits", {FITCardI("NAXIS1", 77, ""), FITCardStr("XCEN", "120.25", ""),
                                     FITCardStr("SOLAR_RA", "0", "")}, true, 0);
  fs::create_directories(month + "/20210304_110000/a.fits");
  file(month + "/20210304_110000/b.fits", {FITCardI("NSLITPOS", 3, "")}, true, 0);
  // an output folder without its session, a session without its output folder, a stray file
  file(month + "/20210305_1200/20210305_1200.fits", {FITCardI("NAXIS1", 1, "")}, true, 0);
  fs::create_directories(month + "/20210306_130000");
  testsupport::WriteFile(month + "/notes.txt", "x");
  // more sessions than the fill keeps descriptors open for at once
  std::vector<std::string> names = {"20210301_080000", "20210302_090000", "20210303_100000",
                                    "20210304_110000", "20210306_130000"};
  for (int i = 0; i < 12; ++i) {
    TScanGenOptions m = Small("2021-03-" + std::to_string(10 + i) + "T07:30:00.000", 1, 4);
    GenerateScan(r, m);
    GenerateOwnFile(r, m);
    GenerateInversionFile(r, m);
    names.push_back("202103" + std::to_string(10 + i) + "_073000");
  }

  testsupport::SinkRecorder rec(testsupport::SinkRecorder::kStripWarnPrefix);
  TSessionFill fill;
  FillSessions(r, "2021_03", fill);
  std::vector<std::string> fillSaid = rec.texts;
  rec.texts.clear();
  ASSERT_EQ(fill.Rows.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(fill.Rows[i].DaTi, names[i]);
    EXPECT_EQ(fill.Rows[i].Values, PlainRow(month, names[i])) << names[i];
  }
  std::vector<std::string> plainSaid = rec.texts;
  std::sort(fillSaid.begin(), fillSaid.end());
  std::sort(plainSaid.begin(), plainSaid.end());
  EXPECT_EQ(fillSaid, plainSaid);
  // the cases the fixture means to hold
  const TSessionRow &x = fill.Rows[0], &y = fill.Rows[1], &z = fill.Rows[2], &w = fill.Rows[3];
  EXPECT_EQ(x.Cell("GxFITS_M2"), "true");
  EXPECT_EQ(x.Cell("GxFITS_exp"), "4.8");
  EXPECT_EQ(y.Cell("GxFITS_M2"), "");
  EXPECT_EQ(y.Cell("GxFITS_CV"), "");
  EXPECT_EQ(z.Cell("GxFITS_CV"), "true");
  EXPECT_EQ(z.Cell("GxFITS_ME"), "true");
  EXPECT_EQ(z.Cell("GxFITS_CB0"), "");
  EXPECT_EQ(z.Cell("GxFITS_nX"), "12");
  EXPECT_EQ(w.Cell("GxFITS_CB0"), "1.500");
  EXPECT_EQ(w.Cell("GxFITS_pU"), ".50");
  EXPECT_EQ(w.Cell("GxFITS_pB077"), "15.00");
  EXPECT_EQ(w.Cell("GxFITS_pLimb"), ".75");
  EXPECT_EQ(w.Cell("GxFITS_pB007"), "2.50");
  EXPECT_EQ(w.Cell("GxFITS_tDura"), ".00");
  EXPECT_EQ(w.Cell("GxFITS_dVmi"), "a b");
  EXPECT_EQ(w.Cell("GxFITS_dVma"), "[]");
  EXPECT_EQ(w.Cell("GxFITS_maxB"), "3000");
  EXPECT_EQ(w.Cell("GxFITS_nnX"), "30");
  EXPECT_EQ(w.Cell("GxFITS_nX"), "");
  EXPECT_TRUE(std::any_of(plainSaid.begin(), plainSaid.end(),
                          [](const std::string& t) { return t.find("<FOVY>") != std::string::npos; }));
  EXPECT_TRUE(std::any_of(plainSaid.begin(), plainSaid.end(),
                          [](const std::string& t) { return t.find("<abc>") != std::string::npos; }));
}

TEST(Sessions, AYearWithoutMonthsAndAMissingMonthWarn) {
  testsupport::TempDir d;
  fs::create_directories(d.path() / "2008_01");
  testsupport::SinkRecorder rec(testsupport::SinkRecorder::kStripWarnPrefix);
  TSessionFill out;
  FillSessions(d.str(), "2009", out);
  EXPECT_TRUE(out.Rows.empty());
  EXPECT_TRUE(rec.Has("Для года 2009 нет данных по месяцам!"_cp));
  FillSessions(d.str(), "2009_05", out);
  EXPECT_TRUE(out.MissingMonth);
  EXPECT_TRUE(rec.Has("Это странно!!!"_cp));
}

TEST(Sessions, DiscPositionAndRepetitions) {
  struct {
    double x, y, r, lat, lon, ang;
  } cases[] = {
      {0, 0, 950, 0, 90, 0},
      {1200, 0, 950, 0, 180, 90},  // u clipped to 1
      {0, -2000, 950, -90, 90, 90},
      {475, 0, 950, 0, 120, 30},
      {10, 10, 0, 0, 90, 0},  // no radius: the centre
  };
  for (const auto& c : cases) {
    double lat, lon, ang;
    DiscPosition(c.x, c.y, c.r, lat, lon, ang);
    EXPECT_NEAR(lat, c.lat, 1e-9) << c.x << " " << c.y;
    EXPECT_NEAR(lon, c.lon, 1e-9) << c.x << " " << c.y;
    EXPECT_NEAR(ang, c.ang, 1e-9) << c.x << " " << c.y;
  }
  struct {
    int naxis1, n, bin, rep;
  } reps[] = {{48, 24, 1, 2}, {36, 24, 1, 2}, {60, 24, 1, 2}, {84, 24, 1, 4},
              {24, 24, 0, 1}, {24, 24, 2, 2}, {5, 0, 1, 0}, {0, 24, 1, 0}};
  for (const auto& c : reps)
    EXPECT_EQ(Repetitions(c.naxis1, c.n, c.bin), c.rep) << c.naxis1 << "/" << c.n << "/" << c.bin;
}

TEST(Sessions, VaryingKeysCompareByKey) {
  const std::vector<std::string> k0{"SIMPLE", "DATE_OBS", "SLITPOS", "XCEN", "EXPTIME"};
  const std::vector<std::string> v0{"T", "a", "0", "1.0", "4.8"};
  bool stopped = false;
  int steps = 0;
  auto step = [&](int32_t) { return ++steps > 0; };
  // one file: nothing varies, no progress
  EXPECT_TRUE(VaryingKeys({k0}, {v0}, step, stopped).empty());
  EXPECT_EQ(steps, 0);
  // the later file's cards in another order and one key missing (EXPTIME): by key
  const std::vector<std::string> k1{"SIMPLE", "XCEN", "SLITPOS", "DATE_OBS"};
  const std::vector<std::string> v1{"T", "1.0", "1", "b"};
  EXPECT_EQ(VaryingKeys({k0, k1, k0}, {v0, v1, v0}, step, stopped),
            (std::vector<std::string>{"DATE_OBS", "SLITPOS", "EXPTIME"}));
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(stopped);
  EXPECT_TRUE(VaryingKeys({k0, k1}, {v0, v1}, [](int32_t) { return false; }, stopped).empty());
  EXPECT_TRUE(stopped);
}

TEST(Sessions, FOListSkipsCommentsAndHeaderKeys) {
  testsupport::TempDir d;
  testsupport::WriteFile(d.file("FO.txt"),
                         "! a comment\nBIV1 = mul(sub(LIVp195,LIVm195),348.23)  ! field\n"
                         "$CB0=1\n   ! only a comment\nCnt=mid(CONT,CONT2)\r\nNAME\n");
  std::vector<std::string> n, l;
  ASSERT_TRUE(LoadFOList(d.str(), n, l));
  EXPECT_EQ(n, (std::vector<std::string>{"BIV1", "Cnt", "NAME"}));
  EXPECT_EQ(l[0], "BIV1=mul(sub(LIVp195,LIVm195),348.23)");
  testsupport::SinkRecorder rec(testsupport::SinkRecorder::kStripWarnPrefix);
  EXPECT_FALSE(LoadFOList(d.file("none"), n, l));
  EXPECT_TRUE(rec.Has("Не найден путь к БД Hinode!"_cp));
  EXPECT_EQ(n.size(), 3u);  // kept
}

TEST(Sessions, SourceCharacters) {
  std::vector<std::pair<std::string, std::string>> rows;
  auto enter = [&](const std::string& S) {
    char c = 0;
    bool isNew = false;
    if (!SourceCharOfSession(rows, S, c, isNew)) return std::string("refused");
    if (isNew) rows.emplace_back(S, std::string(1, c));
    return std::string(1, c);
  };
  EXPECT_EQ(enter("s0"), "0");
  EXPECT_EQ(enter("s1"), "1");
  EXPECT_EQ(enter("s2"), "2");
  EXPECT_EQ(enter("s1"), "1");
  EXPECT_EQ(rows.size(), 3u);
  std::string got;
  for (int i = 3; i < 62; ++i) got = enter("s" + std::to_string(i)), (void)got;
  EXPECT_EQ(rows[10].second, "A");
  EXPECT_EQ(rows[36].second, "a");
  EXPECT_EQ(rows[61].second, "z");
  testsupport::SinkRecorder rec;
  EXPECT_EQ(enter("s62"), "refused");  // a 63rd session: no slot left
  EXPECT_EQ(rows.size(), 62u);
  EXPECT_FALSE(rec.texts.empty());
  EXPECT_EQ(SourceSlotOfChar('0'), 1);
  EXPECT_EQ(SourceSlotOfChar('z'), 62);
  EXPECT_EQ(SourceSlotOfChar('#'), -1);
}

TEST(Sessions, ProfileSelectionsAndTiles) {
  const std::string pm = "\xB1";
  struct {
    std::string text, sel;
    bool ok;
  } cases[] = {{"iqu", "IQU", true},       {"I" + pm + "V", "I" + pm + "V", true},
               {"P  (Q+U)", "P", true},    {"D  (d(I/d(L)", "D", true},
               {"biB", "biB", true},       {"QXi", "QXi", true},
               {"IVQUD", "", false},       {"IVX", "", false},
               {"", "", false}};
  for (const auto& c : cases) {
    testsupport::SinkRecorder rec;
    std::string s;
    EXPECT_EQ(ProfileSelection(c.text, s), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(s, c.sel) << c.text;
    }
    EXPECT_EQ(rec.texts.empty(), c.ok) << c.text;
  }
  EXPECT_EQ(CurveTitles("IQU"), (std::vector<std::string>{"Stokes_I", "Stokes_Q", "Stokes_U"}));
  EXPECT_EQ(CurveTitles("I" + pm + "V"), (std::vector<std::string>{"Stokes_I+V", "Stokes_I-V"}));
  struct {
    int dx, dy, n, tile;
  } tiles[] = {{0, 0, 1, 1}, {0, 0, 3, 5}, {-1, -1, 3, 1}, {1, 1, 3, 9}, {0, 0, 5, 13},
               {-2, -2, 5, 1}, {2, 2, 5, 25}, {1, 0, 5, 14}, {0, 1, 5, 18}};
  for (const auto& t : tiles) EXPECT_EQ(MatrixTile(t.dx, t.dy, t.n), t.tile);
}

// Copies left by header rewrites killed before their rename are removed by the next rewrite in
// the folder; other files stay.
TEST(Sessions, HeaderRewriteRemovesCopiesKilledRewritesLeft) {
  testsupport::TempDir d;
  const std::string f = d.file("20070101_1200.fits");
  WriteHeaderFile(f, 48);
  for (const char* n : {"20070101_1200.fits.hdtmp", "20070101_1201.fits.hdtmp", "keep.txt"})
    testsupport::WriteFile(d.file(n), "cut");
  ASSERT_TRUE(HeaderReturn(HeaderText(f, 0), false));
  EXPECT_FALSE(fs::exists(d.file("20070101_1200.fits.hdtmp")));
  EXPECT_FALSE(fs::exists(d.file("20070101_1201.fits.hdtmp")));
  EXPECT_TRUE(fs::exists(d.file("keep.txt")));
  EXPECT_EQ(HeaderText(f, 0).size(), 50u);
}

TEST(Sessions, HeaderTakenOutAndWrittenBack) {
  testsupport::TempDir d;
  const std::string f = d.file("dir with blanks/20070101_1200.fits");
  fs::create_directories(d.path() / "dir with blanks");
  WriteHeaderFile(f, 48);
  const std::string data = testsupport::ReadFile(f).substr(5760);
  std::vector<std::string> t = HeaderText(f, 0);
  ASSERT_EQ(t.size(), 50u);
  EXPECT_EQ(t[0], f + " 0 48");
  EXPECT_EQ(t[1], "-------------------");
  EXPECT_EQ(t.back().substr(0, 3), "END");

  // 48 cards cut to 40: written back as 48, DUMMY000..007 before END
  std::vector<std::string> cut(t.begin(), t.begin() + 2 + 39);
  cut.push_back(t.back());
  ASSERT_TRUE(HeaderReturn(cut, false));
  std::vector<std::string> back = HeaderText(f, 0);
  ASSERT_EQ(back.size(), 50u);
  EXPECT_EQ(back[2 + 39].substr(0, 8), "DUMMY000");
  EXPECT_EQ(back[2 + 46].substr(0, 8), "DUMMY007");
  EXPECT_EQ(back[2 + 47].substr(0, 3), "END");
  EXPECT_EQ(testsupport::ReadFile(f).substr(5760), data);

  // grown to 72 cards: still two blocks; to 73 refused
  auto grown = [&](int Cards) {
    std::vector<std::string> g = HeaderText(f, 0);
    g.pop_back();
    while (static_cast<int>(g.size()) - 2 < Cards - 1) g.push_back(FITCardI("NEW", 1, ""));
    g.push_back(FITEndCard());
    return g;
  };
  const std::string before = testsupport::ReadFile(f);
  {
    testsupport::SinkRecorder rec(testsupport::SinkRecorder::kStripWarnPrefix);
    EXPECT_FALSE(HeaderReturn(grown(73), false));
    EXPECT_TRUE(rec.Has("первоначально их 48"_cp));
    EXPECT_EQ(testsupport::ReadFile(f), before);
  }
  std::vector<std::string> g72 = grown(72);
  ASSERT_TRUE(HeaderReturn(g72, true));
  EXPECT_EQ(HeaderText(f, 0).size(), 74u);
  EXPECT_EQ(testsupport::ReadFile(f + ".bak"), before);  // the backup asked for
  EXPECT_EQ(testsupport::ReadFile(f).substr(5760), data);

  // the header in the file no longer the one taken out (72 cards now, the text says 48)
  {
    testsupport::SinkRecorder rec(testsupport::SinkRecorder::kStripWarnPrefix);
    const std::string now = testsupport::ReadFile(f);
    EXPECT_FALSE(HeaderReturn(cut, false));
    EXPECT_EQ(testsupport::ReadFile(f), now);
  }
  // bad first lines: nothing written
  struct {
    std::string line, says;
  } bad[] = {{f + " x 72", "Ошибка в номере стартового байта S=<x>"_cp},
             {f + " 0 7a", "Ошибка в числе строк Header-а S=<7a>"_cp},
             {d.file("none.fits") + " 0 72", " НЕ существует!"_cp}};
  for (const auto& b : bad) {
    testsupport::SinkRecorder rec(testsupport::SinkRecorder::kStripWarnPrefix);
    std::vector<std::string> l = g72;
    l[0] = b.line;
    const std::string now = testsupport::ReadFile(f);
    EXPECT_FALSE(HeaderReturn(l, false)) << b.line;
    EXPECT_TRUE(rec.Has(b.says)) << b.line;
    EXPECT_EQ(testsupport::ReadFile(f), now);
  }
}

// The bundled root (data/FITS) is what the generator writes for its commands in the README.
TEST(Sessions, BundledRootRemadeByTheGenerator) {
  testsupport::TempDir d;
  TScanGenOptions a;
  a.Files = 24;
  a.NY = 80;
  a.Noise = 20;
  a.Seed = 20190622;
  ASSERT_FALSE(GenerateScan(d.str(), a).empty());
  ASSERT_FALSE(GenerateInversionFile(d.str(), a).empty());
  TScanGenOptions b;
  b.Files = 6;
  b.NY = 20;
  b.Noise = 20;
  b.Seed = 20190703;
  b.Start = "2019-07-03T08:10:00.000";
  ASSERT_FALSE(GenerateScan(d.str(), b).empty());
  ASSERT_FALSE(GenerateInversionFile(d.str(), b).empty());
  ASSERT_TRUE(WriteFOList(d.str()));
  const fs::path bundled = testsupport::SourceRoot() + "/data/FITS";
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(d.path())) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), d.path());
    ++files;
    EXPECT_EQ(testsupport::ReadFile(e.path().string()),
              testsupport::ReadFile((bundled / rel).string()))
        << rel;
  }
  EXPECT_EQ(files, 24 + 1 + 1 + 6 + 1 + 1 + 1);
}

}  // namespace
