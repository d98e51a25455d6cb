// The backup that keeps the file in place: its name (BackupRename's), its bytes, the file never
// moved; a name already linked to the file serves again; where the folder takes no links the
// backup is a copy made aside and renamed to its name.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "foundation/cvFile.h"
#include "foundation/cvLit.h"
#include "platform/FileErr.h"
#include "support/SinkRecorder.h"
#include "support/TestSupport.h"

namespace {
std::atomic<int> gLinkErrno{0};  // set: link(2) fails with it, as on a folder without links
}

extern "C" int link(const char* From, const char* To) noexcept {
  using F = int (*)(const char*, const char*);
  static const F real = reinterpret_cast<F>(::dlsym(RTLD_NEXT, "link"));
  if (const int e = gLinkErrno.load()) {
    errno = e;
    return -1;
  }
  return real(From, To);
}

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

ino_t Inode(const std::string& F) {
  struct stat st {};
  return ::stat(F.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::vector<std::string> Names(const TempDir& D) {
  std::vector<std::string> n;
  for (const auto& e : std::filesystem::directory_iterator(D.str()))
    n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

TEST(BackupKeep, TheFileStaysAndItsBackupTakesTheFirstFreeName) {
  for (int linkErr : {0, EPERM, EMLINK}) {
    SCOPED_TRACE(linkErr);
    gLinkErrno = linkErr;
    testsupport::SinkRecorder rec(testsupport::SinkRecorder::kWarnOn);
    TempDir d;
    const std::string f = d.file("data.fits");
    WriteFile(f, "old");
    WriteFile(d.file("data.0000"), "older");
    EXPECT_EQ(BackupKeep(f), d.file("data.0001"));
    EXPECT_EQ(ReadFile(f), "old");
    EXPECT_EQ(ReadFile(d.file("data.0001")), "old");
    EXPECT_EQ(ReadFile(d.file("data.0000")), "older");
    // linked, or a copy of its own
    EXPECT_EQ(Inode(f) == Inode(d.file("data.0001")), linkErr == 0);
    // the file replaced in one step: the backup keeps the old bytes
    WriteFile(d.file("new"), "new");
    ASSERT_EQ(std::rename(d.file("new").c_str(), f.c_str()), 0);
    EXPECT_EQ(ReadFile(d.file("data.0001")), "old");
    // the next backup: the next name
    EXPECT_EQ(BackupKeep(f), d.file("data.0002"));
    EXPECT_EQ(ReadFile(d.file("data.0002")), "new");
    EXPECT_EQ(Names(d), (std::vector<std::string>{"data.0000", "data.0001", "data.0002",
                                                  "data.fits"}));
    EXPECT_TRUE(rec.texts.empty()) << rec.texts.front();
    // no file: its name back, nothing made
    EXPECT_EQ(BackupKeep(d.file("absent.txt")), d.file("absent.txt"));
  }
  gLinkErrno = 0;
}

// A writer killed after its backup and before its rename leaves the backup linked to the file:
// the next backup of the unchanged file is that name, not a second one.
TEST(BackupKeep, ANameLinkedToTheFileServesAgain) {
  testsupport::SinkRecorder rec(testsupport::SinkRecorder::kWarnOn);
  TempDir d;
  const std::string f = d.file("m.fits");
  WriteFile(f, "maps");
  ASSERT_EQ(::link(f.c_str(), d.file("m.0000").c_str()), 0);
  EXPECT_EQ(BackupKeep(f), d.file("m.0000"));
  EXPECT_EQ(Names(d), (std::vector<std::string>{"m.0000", "m.fits"}));
  // a copy left by a killed copy (".bak~" of a process that is gone) goes
  WriteFile(f + ".bak~999999999", "ma");
  gLinkErrno = EPERM;
  std::filesystem::remove(d.file("m.0000"));
  EXPECT_EQ(BackupKeep(f), d.file("m.0000"));
  gLinkErrno = 0;
  EXPECT_EQ(ReadFile(d.file("m.0000")), "maps");
  EXPECT_EQ(Names(d), (std::vector<std::string>{"m.0000", "m.fits"}));
  // every name taken: a warning, the file's own name
  TempDir e;
  WriteFile(e.file("p"), "P");
  for (int i = 0; i < 10; ++i) WriteFile(e.file("p." + std::to_string(i)), "");
  EXPECT_EQ(BackupKeep(e.file("p")), e.file("p"));
  EXPECT_TRUE(rec.Has("BackupKeep"));
  EXPECT_EQ(ReadFile(e.file("p")), "P");
}

}  // namespace
