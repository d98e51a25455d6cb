// One level-1 file: header length, keys, decoding of the cube, and the refusals of files the
// decoding cannot handle (one message naming the file, nothing else lost).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStrList.h"
#include "scans/cvFITS.h"
#include "scans/cvLFITS.h"
#include "scans/support/ScanFiles.h"
#include "support/SinkRecorder.h"
#include "support/TestSupport.h"

namespace {

using scantest::Level1Cards;
using scantest::TFile;

class FitsTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  testsupport::SinkRecorder rec;
  TLFITS scan;

  // A scan folder (linked, no references yet) holding the one file.
  TFITS& Read(const TFile& F, const std::string& Name = "SP3D_a.fits") {
    // The file has to exist and the scan has to be linked before the header is read. The reference
    // returned is to the fixture's single TFITS, so a test that reads several files calls Clear()
    // between them.
    scantest::Write(dir.file(Name), F);
    scan.Path_Name = dir.str();
    scan.kStep = 1;
    file.Link(0, &scan);
    file.ReadHeader(dir.str(), Name);
    return file;
  }
  // Declared after the scan it is linked to, and so destroyed before it.
  TFITS file;
};

TEST_F(FitsTest, HeaderLengthCountsBlankCardsAndRoundsToBlocks) {
  struct Case {
    int EndAt;       // card number of END
    int BlankAfter;  // blank cards after END before the data
    int64_t nbH0;
  };
  // A card takes 80 bytes and a block 2880, that is 36 cards. END as card 36 fills one block; 37
  // cards with 35 blank ones fill two; 40 cards are 3200 bytes, rounded up to 5760.
  for (const Case c : {Case{36, 0, 2880}, Case{37, 35, 5760}, Case{40, 0, 5760}}) {
    TFile f;
    f.Cards = Level1Cards(2);
    f.Cards.resize(6);  // SIMPLE .. NAXIS3
    while (static_cast<int>(f.Cards.size()) < c.EndAt - 1)
      f.Cards.push_back(FITCardI("PAD" + std::to_string(f.Cards.size()), 1, ""));
    f.PadHeader = false;
    f.Words = scantest::PlainWords(2);
    // END is added by hand and the writer's own turned off, so that blank cards can follow it.
    // They count towards the header length but not towards nCards.
    f.Cards.push_back(FITEndCard());
    f.End = false;
    for (int i = 0; i < c.BlankAfter; ++i) f.Cards.push_back(FITBlankCard());
    TFITS& r = Read(f, "SP3D_" + std::to_string(c.EndAt) + ".fits");
    EXPECT_TRUE(r.Bit(1)) << c.EndAt;
    EXPECT_EQ(r.nCards, c.EndAt);
    EXPECT_EQ(r.nbH0, c.nbH0) << c.EndAt;
    file.Clear();
  }
}

TEST_F(FitsTest, DecodesSignedScaledWords) {
  // per SPBSHFT: the factor of I, Q, U, V
  const int k[4][5] = {{0, 1, 1, 1, 1}, {0, 2, 1, 1, 1}, {0, 2, 1, 1, 2}, {0, 2, 2, 2, 2}};
  // The values sit on both sides of the sign bit, where signed and unsigned reading part.
  const uint16_t raw[] = {0, 1, 32767, 32768, 32769, 65535};
  for (int sh = 0; sh <= 3; ++sh) {
    TFile f;
    f.Cards = Level1Cards(2, sh);
    f.Words = scantest::PlainWords(2);
    // Each Stokes plane has 224 words, 112 for each of the two slit pixels. Skipping the first 112
    // puts the test values at the start of pixel 2, the one read back below.
    for (int s = 0; s < 4; ++s)
      for (int i = 0; i < 6; ++i) f.Words[static_cast<size_t>(s) * 224 + 112 + i] = raw[i];
    TFITS& r = Read(f, "SP3D_" + std::to_string(sh) + ".fits");
    ASSERT_TRUE(r.LoadData());
    for (int s = 1; s <= 4; ++s) {
      TAIn out;
      ASSERT_TRUE(r.GetCol3(2, s, out));
      // The 112 samples are counted from 1; element 0 is a spare that stays 0.
      ASSERT_EQ(out.size(), 113u);
      EXPECT_EQ(out[0], 0);
      for (int i = 0; i < 6; ++i) {
        const int32_t v = s == 1 || raw[i] < 32769 ? raw[i] : raw[i] - 65536;
        EXPECT_EQ(out[static_cast<size_t>(i) + 1], k[sh][s] * v) << "sh=" << sh << " s=" << s;
      }
    }
    file.Clear();
  }
  EXPECT_TRUE(rec.texts.empty()) << rec.texts.front();
}

TEST_F(FitsTest, StokesOnTheFourthAxisReadsAsThird) {
  TFile f;
  f.Cards = Level1Cards(2);
  scantest::SetCard(f.Cards, "NAXIS", FITCardI("NAXIS", 4, ""));
  scantest::SetCard(f.Cards, "NAXIS3", FITCardI("NAXIS3", 1, ""));
  // Index 6 is right behind NAXIS3, which keeps the axis cards in order. The reader is expected to
  // swap the lengths, giving NAXIS3 = 4 and NAXIS4 = 1.
  f.Cards.insert(f.Cards.begin() + 6, FITCardI("NAXIS4", 4, ""));
  f.Words = scantest::PlainWords(2);
  TFITS& r = Read(f);
  ASSERT_TRUE(r.Bit(1));
  EXPECT_EQ(r.NAXIS3, 4);
  EXPECT_EQ(r.NAXIS4, 1);
  ASSERT_TRUE(r.LoadData());
  TAIn v;
  ASSERT_TRUE(r.GetCol3(1, 4, v));
  EXPECT_EQ(v[1], 0x1234 + 3);
}

TEST_F(FitsTest, PixelOutsideTheSlitLeavesTheArray) {
  TFile f;
  f.Cards = Level1Cards(2);
  f.Words = scantest::PlainWords(2);
  TFITS& r = Read(f);
  ASSERT_TRUE(r.LoadData());
  // A marker value: a refused call must leave the caller's array as it was. Slit pixels count from
  // 1, so both 0 and 3 are outside a slit of two.
  TAIn out{7};
  EXPECT_FALSE(r.GetCol3(0, 1, out));
  EXPECT_FALSE(r.GetCol3(3, 1, out));
  EXPECT_EQ(out, TAIn{7});
  EXPECT_TRUE(rec.Has("TFITS.GetCol1 ERR: i2=3 Not in [1..2]"));
}

// Files the decoding cannot handle: one message that names the file and what is wrong; the
// header stage stays clear and the file is marked failed.
TEST_F(FitsTest, RefusesFilesItCannotDecode) {
  struct Case {
    const char* Name;
    const char* Key;
    std::string Card;
    const char* Says;
  };
  // Each case spoils one card of a good header. For the last one the data length is 112 * 12000 *
  // 4 planes * 2 bytes = 10752000.
  const Case cases[] = {
      {"bitpix", "BITPIX", FITCardI("BITPIX", 8, ""), "BITPIX=8"},
      {"naxis", "NAXIS", FITCardI("NAXIS", 2, ""), "NAXIS=2"},
      {"naxis1", "NAXIS1", FITCardI("NAXIS1", 100, ""), "NAXIS1=100"},
      {"stokes", "NAXIS3", FITCardI("NAXIS3", 3, ""), "NAXIS3=3"},
      {"huge", "NAXIS2", FITCardI("NAXIS2", 12000, ""), "LData=10752000"},
  };
  for (const Case& c : cases) {
    rec.texts.clear();
    TFile f;
    f.Cards = Level1Cards(2);
    scantest::SetCard(f.Cards, c.Key, c.Card);
    f.Words = scantest::PlainWords(2);
    const std::string name = std::string("SP3D_") + c.Name + ".fits";
    TFITS& r = Read(f, name);
    EXPECT_FALSE(r.Bit(1)) << c.Name;
    EXPECT_TRUE(r.Failed) << c.Name;
    // Exactly one message, so a refusal is not followed by complaints about later keys.
    ASSERT_EQ(rec.texts.size(), 1u) << c.Name;
    EXPECT_NE(rec.texts[0].find(name), std::string::npos) << rec.texts[0];
    EXPECT_NE(rec.texts[0].find(c.Says), std::string::npos) << rec.texts[0];
    file.Clear();
  }
}

TEST_F(FitsTest, HeaderWithoutEndOrCutShortIsRefused) {
  TFile noEnd;
  noEnd.End = false;
  noEnd.PadHeader = false;
  // 700 cards are 56000 bytes of header in which no END turns up.
  for (int i = 0; i < 700; ++i) noEnd.Cards.push_back(FITCardI("K" + std::to_string(i), i, ""));
  TFITS& a = Read(noEnd, "SP3D_noend.fits");
  EXPECT_FALSE(a.Bit(1));
  EXPECT_TRUE(rec.Has("END"));
  EXPECT_TRUE(rec.Has("SP3D_noend.fits"));
  file.Clear();

  rec.texts.clear();
  TFile cut;
  cut.Cards = Level1Cards(2);
  // Ten whole cards and 17 bytes of the eleventh; the message gives byte 800, where the incomplete
  // card begins.
  cut.CutAt = 80 * 10 + 17;
  TFITS& b = Read(cut, "SP3D_cut.fits");
  EXPECT_FALSE(b.Bit(1));
  ASSERT_EQ(rec.texts.size(), 1u);
  EXPECT_NE(rec.texts[0].find("SP3D_cut.fits"), std::string::npos);
  EXPECT_NE(rec.texts[0].find("at byte 800"), std::string::npos) << rec.texts[0];
}

TEST_F(FitsTest, RereadAfterAFailureStartsFromAnEmptyList) {
  TFile cut;
  cut.Cards = Level1Cards(2);
  // Five whole cards can be read before the file ends, so the failed attempt has something it
  // could leave behind.
  cut.CutAt = 80 * 5;
  TFITS& r = Read(cut, "SP3D_x.fits");
  ASSERT_FALSE(r.Bit(1));
  TFile good;
  good.Cards = Level1Cards(2);
  scantest::SetCard(good.Cards, "EXPTIME", FITCardRF("EXPTIME", 6, "", 9.5));
  good.Words = scantest::PlainWords(2);
  scantest::Write(dir.file("SP3D_x.fits"), good);
  // Read again without Clear() in between: cards kept from the first attempt would make the counts
  // below too high.
  r.ReadHeader(dir.str(), "SP3D_x.fits");
  ASSERT_TRUE(r.Bit(1));
  // The extra card is END, which the writer adds and the list in the test does not hold.
  EXPECT_EQ(r.nCards, static_cast<int32_t>(good.Cards.size()) + 1);
  EXPECT_EQ(r.HSL->Count(), r.nCards);
  EXPECT_EQ(r.EXPTIME, 9.5);
}

TEST_F(FitsTest, TruncatedDataIsNotKept) {
  TFile f;
  f.Cards = Level1Cards(4);
  f.Words = scantest::PlainWords(4);
  // Four slit pixels need 112 * 4 * 4 * 2 = 3584 bytes of data, and only 1000 are there. The
  // header is whole, so the failure comes in LoadData.
  f.CutAt = 5760 + 1000;  // 40 cards: the data begin at 5760
  TFITS& r = Read(f, "SP3D_short.fits");
  ASSERT_TRUE(r.Bit(1));
  rec.texts.clear();
  EXPECT_FALSE(r.LoadData());
  EXPECT_FALSE(r.Bit(2));
  EXPECT_TRUE(r.Failed);
  EXPECT_TRUE(r.aData.empty());
  ASSERT_EQ(rec.texts.size(), 1u);
  EXPECT_NE(rec.texts[0].find("SP3D_short.fits"), std::string::npos);
  EXPECT_NE(rec.texts[0].find("nbH0=5760 LData=3584"), std::string::npos) << rec.texts[0];
}

TEST_F(FitsTest, MissingKeysWarnAndNameIsChecked) {
  TFile f;
  f.Cards = Level1Cards(2);
  // A missing key brings a warning only and the header still counts as read; the same cards under
  // a name without SP3D are refused.
  scantest::DropCard(f.Cards, "EXPTIME");
  f.Words = scantest::PlainWords(2);
  TFITS& r = Read(f);
  EXPECT_TRUE(r.Bit(1));
  EXPECT_TRUE(rec.Has("TFITS.GetKeyR WARNING: Key <EXPTIME> Not Found!"));
  file.Clear();
  rec.texts.clear();
  TFITS& n = Read(f, "XX_a.fits");
  EXPECT_FALSE(n.Bit(1));
  EXPECT_TRUE(rec.Has("FITS.ReadHeader-ERR: sFN <> SP3D"));
}

// A slit file that is there but cannot be read says why: no permission is "Access Denied" (the
// reader's code 5), not "File Not Found"; a folder in the file's place is named a folder. As root
// the unreadable file is read by a child process that has given up root (root reads any file).
TEST_F(FitsTest, AnUnreadableSlitFileSaysWhy) {
  TFile f;
  f.Cards = Level1Cards(2);
  f.Words = scantest::PlainWords(2);
  scantest::Write(dir.file("SP3D_locked.fits"), f);
  ASSERT_EQ(::chmod(dir.file("SP3D_locked.fits").c_str(), 0), 0);
  scan.Path_Name = dir.str();
  scan.kStep = 1;
  file.Link(0, &scan);
  std::string said;
  // the header read, then a pixel's profile asked of the file: each names the reason
  TStokes4 profile;
  if (::geteuid() != 0) {
    file.ReadHeader(dir.str(), "SP3D_locked.fits");
    EXPECT_FALSE(file.Bit(1));
    EXPECT_FALSE(file.GetFIT3(1, "I", profile));
    for (const std::string& t : rec.texts) said += t;
  } else {
    // The child runs as another user and needs to pass through the folder to reach the file.
    ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
    // After fork the child's recorder is a separate copy, so its messages come back through a
    // pipe.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      // The group goes first: once the user is no longer root, changing the group would be
      // refused. The child leaves by _exit so that it does not run the rest of the test program.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      file.ReadHeader(dir.str(), "SP3D_locked.fits");
      // GetFIT3 is asked only when the header was not read, so on the expected path the messages
      // of both calls are collected.
      std::string t = file.Bit(1) || file.GetFIT3(1, "I", profile) ? "read" : "";
      for (const std::string& x : rec.texts) t += x;
      const ssize_t w = ::write(fds[1], t.data(), t.size());
      ::_exit(w == static_cast<ssize_t>(t.size()) ? 0 : 4);
    }
    ::close(fds[1]);
    char buf[4096];
    // The read returns 0 once the child has ended, because the parent has closed its own write
    // end. Emptying the pipe before waitpid also keeps a child with much to write from blocking
    // while the parent waits for it.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int st = -1;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  }
  EXPECT_NE(said.find("SP3D_locked.fits"), std::string::npos) << said;
  EXPECT_NE(said.find("IOResult of Reset = 5"), std::string::npos) << said;
  EXPECT_NE(said.find("ErrLast=<Access Denied>"), std::string::npos) << said;
  // The reason must be the permission alone: neither a missing file nor, below, a damaged one may
  // be named.
  EXPECT_EQ(said.find("Not Found"), std::string::npos) << said;
  EXPECT_NE(said.find("SP3D_locked.fits> не прочитан: его не открыть (Access Denied)"_cp),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("повреждён"_cp), std::string::npos) << said;

  rec.texts.clear();
  file.Clear();
  // A folder under a valid slit file name, so the name check passes and the kind of entry decides.
  std::filesystem::create_directory(dir.file("SP3D_dir.fits"));
  file.ReadHeader(dir.str(), "SP3D_dir.fits");
  EXPECT_FALSE(file.Bit(1));
  EXPECT_TRUE(rec.Has("SP3D_dir.fits> Is A Folder!")) << (rec.texts.empty() ? "" : rec.texts[0]);
}

}  // namespace
