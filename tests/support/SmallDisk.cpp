/*
 * Starts the running test program again under unshare, limited to the current test, and turns the
 * child's exit status and output into pass, skip or failure. The variable kChildMark, set only on
 * the child's command line, tells the two processes apart and keeps the child from starting
 * another. In the child the mount comes first, then the filling, and the read-only remount last,
 * since the filler has to be written.
 */
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace testsupport {

namespace {
const char* const kChildMark = "CORVESTA_OWN_MOUNTS";
}  // namespace

bool InOwnMounts() { return std::getenv(kChildMark) != nullptr; }

int RunInOwnMounts(std::string& Out) {
  Out.clear();
  const ::testing::TestInfo* T = ::testing::UnitTest::GetInstance()->current_test_info();
  char exe[4096];
  // readlink writes no closing zero, so one byte is kept back for it.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (!T || n <= 0) {
    Out = "no test or program path";
    return 77;
  }
  exe[n] = 0;
  const std::string filter = std::string(T->test_suite_name()) + "." + T->name();
  // (the run's shard settings would leave the one test to another shard)
  const std::string cmd = std::string("env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX ") +
                          kChildMark + "=1 unshare -Urm '" + exe +
                          "' --gtest_filter='" + filter + "' 2>&1";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) {
    Out = "popen: " + std::string(std::strerror(errno));
    return 77;
  }
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) Out.append(buf, got);
  const int st = ::pclose(p);
  // A death by signal becomes 128 plus its number, as shells report it: SIGSEGV (11) gives 139.
  const int rc = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
  if (rc == 0 && Out.find("[  PASSED  ] 1 test") == std::string::npos) return 77;  // skipped
  if (rc == 0) return Out.find("[  SKIPPED ]") != std::string::npos ? 77 : 0;
  // unshare itself refused (no namespaces here): the test cannot run, it did not fail
  if (Out.find("unshare:") != std::string::npos && Out.find("[ RUN      ]") == std::string::npos)
    return 77;
  return rc;
}

bool MountSmallDisk(const std::string& Dir, int64_t Bytes, std::string* Why) {
  std::error_code ec;
  // An error here is not reported on its own: without the folder the mount below fails and gives
  // the reason.
  std::filesystem::create_directories(Dir, ec);
  const std::string opt = "size=" + std::to_string(Bytes) + ",mode=0755";
  if (::mount("tmpfs", Dir.c_str(), "tmpfs", 0, opt.c_str()) != 0) {
    if (Why) *Why = "mount tmpfs at " + Dir + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// MNT_DETACH takes the mount out of the tree even while files on it are open.
bool UnmountSmallDisk(const std::string& Dir) { return ::umount2(Dir.c_str(), MNT_DETACH) == 0; }

bool RemountReadOnly(const std::string& Dir) {
  return ::mount(nullptr, Dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Writes until the file system refuses more, then cuts the tail off, so Dir must be on a small
// mount. Returns -1 on failure.
int64_t FillLeaving(const std::string& Dir, int64_t Free) {
  const std::string f = Dir + "/" + kFillerName;
  const int fd = ::open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  std::vector<char> zeros(65536, 'f');
  int64_t size = 0;
  for (;;) {
    const ssize_t w = ::write(fd, zeros.data(), zeros.size());
    if (w <= 0) break;
    size += w;
  }
  const long page = ::sysconf(_SC_PAGESIZE);
  // With 4096-byte pages, Free = 10000 gives back 8192.
  const int64_t give = (Free / page) * page;
  if (::ftruncate(fd, std::max<int64_t>(0, size - give)) != 0) size = -1;
  ::close(fd);
  struct statvfs s {};
  if (size < 0 || ::statvfs(Dir.c_str(), &s) != 0) return -1;
  return static_cast<int64_t>(s.f_bavail) * static_cast<int64_t>(s.f_frsize);
}

}  // namespace testsupport
