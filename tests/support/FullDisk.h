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

}  // namespace testsupport
