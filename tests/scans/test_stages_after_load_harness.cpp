// The FITS tab's stages through the harness after the session's maps were registered as "Load
// LFIO" registers them, and after "1Ldxx" (which registers them too), each in a process of its
// own: every stage computes and saves what it computes and saves in a process that registered
// nothing, or stops saying why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "scans/cvFIOut.h"

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The values (big-endian float32) of each map of a map file, by name.
std::map<std::string, std::vector<float>> FileMaps(const std::string& File) {
  std::map<std::string, std::vector<float>> r;
  std::vector<TMapExt> dir;
  ReadMapDir(File, dir, nullptr, true);
  std::ifstream in(File, std::ios::binary);
  for (const TMapExt& e : dir) {
    std::vector<float>& v = r[e.Name];
    in.seekg(e.nbData0);
    for (int64_t k = 0; k < e.nbData / 4; ++k) {
      unsigned char b[4];
      in.read(reinterpret_cast<char*>(b), 4);
      const uint32_t u = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
      float f;
      std::memcpy(&f, &u, 4);
      v.push_back(f);
    }
  }
  return r;
}

// The same maps with the same values (within 1e-3 of each map's largest value: a stage may take
// the continuum from the registered CONT map, stored as float32, instead of measuring it), and
// the same main header.
void ExpectSameFile(const std::string& Want, const std::string& Got) {
  EXPECT_EQ(testsupport::ReadFile(Got).substr(0, 5760), testsupport::ReadFile(Want).substr(0, 5760));
  const auto w = FileMaps(Want), g = FileMaps(Got);
  ASSERT_EQ(g.size(), w.size());
  for (const auto& [name, values] : w) {
    ASSERT_TRUE(g.count(name)) << name;
    const std::vector<float>& v = g.at(name);
    ASSERT_EQ(v.size(), values.size()) << name;
    float top = 0;
    for (float x : values) top = std::max(top, std::fabs(x));
    for (size_t i = 0; i < v.size(); ++i)
      ASSERT_NEAR(v[i], values[i], 1e-3 * top + 1e-6) << name << " at " << i;
  }
}

// What the harness says of the last run of Case: "case ... done|stopped" and its "saved" line.
std::string CaseLines(const std::string& Out, const std::string& Case) {
  const size_t a = Out.rfind("case " + Case + " ");
  if (a == std::string::npos) return "(no case line)";
  return Out.substr(a, Out.find("\nmarks", a) - a);
}

TEST(StagesAfterLoadHarness, EachStageSavesWhatItSavesWithoutTheLoad) {
  testsupport::TempDir dir;
  fs::copy(testsupport::SourceRoot() + "/data/FITS", dir.str(), fs::copy_options::recursive);
  const std::string scan = dir.str() + "/2019_06/20190622_164505";
  const std::string own = dir.str() + "/2019_06/20190622_1645/20190622_1645.fits";
  const std::string plain = dir.file("plain.fits");
  auto run = [&](const std::string& Args) { return testsupport::RunBatch("fits-run " + scan + " " + Args); };
  // the session's file holding the maps of the first stages and the level 0.5
  auto r = run("CONT LIV WIQUV '3_LW(b,r)' KVI 23_CB0 1Ldxx");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string made = testsupport::ReadFile(own);

  struct TStage {
    const char* Case;
    const char* Saved;  // the "saved" line's start, or a warning saying why nothing was
  };
  const TStage stages[] = {
      {"CONT", "saved CONT CONT2 LCONT LCONT2\n"},
      {"LIV", "saved LIV1 LIV2 "},
      {"WIQUV", "saved WI1 WI2 "},
      {"KVI", "saved wVp195 wVp295 "},
      {"4_DFull", "saved DFull1 "},
      {"5_D,H", "saved Dtilt1 "},
      {"7_IV", "saved B1IV1 "},
      {"8_IV", "saved B1IV06 "},
      {"9_Filt", "saved fltVa2C_70_72 fltVa2V_70_72\n"},
      {"23_CB0", "saved\n"},
      {"3.5_List", "saved\n"},
      {"BML", "saved\n"},
      // a level the registry holds is not computed again, and the report says so
      {"1Ldxx", "btLdXX: карты LC501, LC502 сеанса 20190622_164505 уже есть в LFIO"},
  };
  for (const TStage& st : stages) {
    SCOPED_TRACE(st.Case);
    const std::string arg = std::string("'") + st.Case + "'";
    testsupport::WriteFile(own, made);
    const auto alone = run(arg);
    ASSERT_EQ(alone.status, 0) << alone.out;
    ASSERT_NE(alone.out.find(st.Saved), std::string::npos) << alone.out;
    fs::copy_file(own, plain, fs::copy_options::overwrite_existing);
    for (const char* before : {"LFIO", "1Ldxx"}) {
      SCOPED_TRACE(before);
      testsupport::WriteFile(own, made);
      const auto after = run(std::string(before) + " " + arg);
      EXPECT_EQ(after.status, 0) << after.out;
      EXPECT_EQ(CaseLines(after.out, st.Case), CaseLines(alone.out, st.Case)) << after.out;
      EXPECT_NE(after.out.find(st.Saved), std::string::npos) << after.out;
      ExpectSameFile(plain, own);
    }
  }

  // the wings the registry holds: the stage asks whether to stop, and stops leaving the file
  testsupport::WriteFile(own, made);
  r = run("LFIO '3_LW(b,r)'");
  EXPECT_EQ(r.status, 130) << r.out;
  EXPECT_NE(r.out.find("FIOut с именем LWI2 присутствует, прервать расчёт?\n  answered yes"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(testsupport::ReadFile(own), made);
}

}  // namespace
