// One writer driven on a real small disk (see SmallDisk.h) filled to several levels and in a
// read-only folder: the new file whole, or a failure that says so naming the file, with the
// earlier file byte for byte and no copy left behind. Called inside CORVESTA_IN_OWN_MOUNTS.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "support/SinkRecorder.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

namespace testsupport {

// Writes Path (a file or a folder): variant 0 the earlier one, variant 1 the new one (larger);
// variant 0 may write nothing when the writer only makes what is missing. False, a raise or a
// warning: it said it failed.
using TFullDiskWrite = std::function<bool(const std::string& Path, int Variant)>;

// Drives Write for File (a name in the disk's folder). CallerNames: a failure is the writer's
// result and its callers name the file. Aside: the bytes the writer takes beside what it leaves
// while it writes (a database's log); with room for both it must end whole.
void ExpectWholeOrSaidOnAFullDisk(const std::string& File, const TFullDiskWrite& Write,
                                  bool CallerNames = false, int64_t Aside = 0);

// A file's bytes, or a folder's names and bytes below it ("" when missing).
std::string BytesBelow(const std::string& Path);

// Drives Write (as above) for File over an earlier file the user made three ways: a symbolic
// link to it (the link stays a link, its target takes the new bytes), a file of mode 0600 (it
// stays 0600) and a read-only file of mode 0444 (refused, naming the file unless CallerNames,
// left byte for byte). No copy is left beside the file or its target. A writer that makes
// folders, or makes its file only where it is missing, has no earlier file: skipped.
void ExpectKeepsWhatTheUserMade(const std::string& File, const TFullDiskWrite& Write,
                                bool CallerNames = false);

namespace fulldisk_detail {

struct TSaid {
  bool Failed = false;
  std::string Text;
};

inline TSaid Drive(const TFullDiskWrite& Write, const std::string& Path, int Variant) {
  TSaid r;
  SinkRecorder said(SinkRecorder::kWarnOn);
  try {
    r.Failed = !Write(Path, Variant);
  } catch (const std::exception& e) {
    r.Failed = true;
    r.Text += e.what();
  }
  for (const auto& t : said.texts) r.Text += "\n" + t;
  if (!said.texts.empty()) r.Failed = true;
  return r;
}

inline std::string FileBytes(const std::filesystem::path& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline std::set<std::string> Names(const std::string& Dir) {
  std::set<std::string> n;
  for (const auto& e : std::filesystem::directory_iterator(Dir)) n.insert(e.path().filename().string());
  n.erase(kFillerName);
  n.erase("lost+found");
  return n;
}

}  // namespace fulldisk_detail

inline std::string BytesBelow(const std::string& Path) {
  std::error_code ec;
  if (!std::filesystem::is_directory(Path, ec)) return fulldisk_detail::FileBytes(Path);
  std::map<std::string, std::string> files;
  for (auto it = std::filesystem::recursive_directory_iterator(Path, ec); it != std::filesystem::recursive_directory_iterator();
       ++it)
    files[std::filesystem::relative(it->path(), Path).generic_string()] =
        it->is_directory() ? std::string("/") : fulldisk_detail::FileBytes(it->path());
  std::string all = "/";
  for (const auto& [name, bytes] : files) all += name + "\n" + std::to_string(bytes.size()) + "\n" + bytes;
  return all;
}

inline void ExpectWholeOrSaidOnAFullDisk(const std::string& File, const TFullDiskWrite& Write,
                                  bool CallerNames, int64_t Aside) {
  TempDir base;
  const std::string disk = base.str() + "/disk";
  std::string why;
  if (!MountSmallDisk(disk, 1 << 20, &why)) GTEST_SKIP() << why;
  UnmountSmallDisk(disk);
  const int64_t page = 4096;
  // the earlier and the new file as written on a free disk
  const std::string free = base.str() + "/free";
  std::filesystem::create_directories(free);
  ASSERT_FALSE(fulldisk_detail::Drive(Write, free + "/" + File, 0).Failed);
  const std::string earlier = BytesBelow(free + "/" + File);
  const fulldisk_detail::TSaid ok = fulldisk_detail::Drive(Write, free + "/" + File, 1);
  ASSERT_FALSE(ok.Failed) << ok.Text;
  const std::string whole = BytesBelow(free + "/" + File);
  ASSERT_NE(whole, earlier);
  // the pages its files take
  int64_t need = 0;
  std::error_code ec;
  const std::filesystem::path made = free + "/" + File;
  auto pages = [page](uintmax_t Size) { return (static_cast<int64_t>(Size) + page - 1) / page * page; };
  if (std::filesystem::is_directory(made, ec)) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(made, ec))
      if (e.is_regular_file()) need += pages(e.file_size());
  } else {
    need = pages(std::filesystem::file_size(made, ec));
  }
  // free space left after the earlier file: none, a page, about half the new file, and room for
  // it (a writer that fits ends whole)
  for (int64_t level : {int64_t{0}, page, (need / 2 / page) * page, need + Aside + 4 * page}) {
    for (bool readOnly : {false, true}) {
      if (readOnly && level != 0) continue;
      SCOPED_TRACE(std::string(readOnly ? "read-only" : "free ") + std::to_string(level));
      ASSERT_TRUE(MountSmallDisk(disk, 1 << 20, &why)) << why;
      const std::string file = disk + "/" + File;
      ASSERT_FALSE(fulldisk_detail::Drive(Write, file, 0).Failed);
      ASSERT_EQ(BytesBelow(file), earlier);
      if (readOnly)
        ASSERT_TRUE(RemountReadOnly(disk));
      else
        ASSERT_GE(FillLeaving(disk, level), 0);
      const std::set<std::string> before = fulldisk_detail::Names(disk);
      const fulldisk_detail::TSaid s = fulldisk_detail::Drive(Write, file, 1);
      if (s.Failed) {
        EXPECT_EQ(BytesBelow(file), earlier) << s.Text;
        if (!CallerNames) {
          EXPECT_NE(s.Text.find(File), std::string::npos) << "the failure names no file: " << s.Text;
        }
      } else {
        EXPECT_FALSE(readOnly) << "a write into a read-only folder said nothing";
        EXPECT_EQ(BytesBelow(file), whole) << "a cut file was taken for written";
      }
      std::set<std::string> after = before;
      if (!s.Failed) after.insert(File);  // made where it was missing
      EXPECT_EQ(fulldisk_detail::Names(disk), after) << "copies left behind";
      if (level > need + Aside) {
        EXPECT_FALSE(s.Failed) << s.Text;
      }
      UnmountSmallDisk(disk);
    }
  }
}

inline void ExpectKeepsWhatTheUserMade(const std::string& File, const TFullDiskWrite& Write,
                                       bool CallerNames) {
  namespace fs = std::filesystem;
  using fulldisk_detail::Drive;
  using fulldisk_detail::Names;
  TempDir base;
  const std::string free = base.str() + "/free";
  fs::create_directories(free);
  ASSERT_FALSE(Drive(Write, free + "/" + File, 0).Failed);
  std::error_code ec;
  if (!fs::is_regular_file(free + "/" + File, ec)) return;  // a folder, or nothing earlier
  const std::string earlier = BytesBelow(free + "/" + File);
  const fulldisk_detail::TSaid ok = Drive(Write, free + "/" + File, 1);
  ASSERT_FALSE(ok.Failed) << ok.Text;
  const std::string whole = BytesBelow(free + "/" + File);
  auto mode = [](const std::string& P) {
    return static_cast<int>(fs::status(P).permissions() & fs::perms::mask);
  };
  {
    SCOPED_TRACE("through a link");
    const std::string real = base.str() + "/real", work = base.str() + "/link";
    fs::create_directories(real);
    fs::create_directories(work);
    ASSERT_FALSE(Drive(Write, real + "/" + File, 0).Failed);
    fs::create_symlink("../real/" + File, work + "/" + File);
    const std::set<std::string> inReal = Names(real), inWork = Names(work);
    const fulldisk_detail::TSaid s = Drive(Write, work + "/" + File, 1);
    EXPECT_FALSE(s.Failed) << s.Text;
    EXPECT_TRUE(fs::is_symlink(work + "/" + File)) << "the link was replaced by a file";
    EXPECT_EQ(BytesBelow(real + "/" + File), whole) << "the link's target keeps the old bytes";
    EXPECT_EQ(Names(real), inReal) << "copies left behind";
    EXPECT_EQ(Names(work), inWork) << "copies left behind";
  }
  for (const int m : {0600, 0444}) {
    SCOPED_TRACE("mode " + std::to_string(m));
    const std::string dir = base.str() + "/mode" + std::to_string(m), file = dir + "/" + File;
    fs::create_directories(dir);
    ASSERT_FALSE(Drive(Write, file, 0).Failed);
    fs::permissions(file, static_cast<fs::perms>(m));
    const std::set<std::string> before = Names(dir);
    const fulldisk_detail::TSaid s = Drive(Write, file, 1);
    EXPECT_EQ(mode(file), m) << "the file's mode was not kept";
    EXPECT_EQ(Names(dir), before) << "copies left behind";
    if (m == 0600) {
      EXPECT_FALSE(s.Failed) << s.Text;
      EXPECT_EQ(BytesBelow(file), whole);
    } else {
      EXPECT_TRUE(s.Failed) << "a read-only file was rewritten without a word";
      EXPECT_EQ(BytesBelow(file), earlier) << "a read-only file was rewritten";
      if (!CallerNames) {
        EXPECT_NE(s.Text.find(File), std::string::npos) << "the refusal names no file: " << s.Text;
        EXPECT_EQ(s.Text.find(".tmp~"), std::string::npos) << "the refusal names the copy: " << s.Text;
      }
    }
    fs::permissions(file, fs::perms::owner_all);
  }
}

}  // namespace testsupport
