/*
 * Tells whether a file is unchanged by comparing stat data. Take the stamp before reading, keep
 * the result only if SettledStamp agrees, and compare a fresh stamp later.
 */
#include "platform/FileStamp.h"

#include <cstdint>
#include <ctime>

#include "platform/FileErr.h"

namespace platform {

bool StampOfFile(const std::string& name, FileStamp& stamp) {
  if (name.empty()) return false;
  return ::stat(SysPath(name).c_str(), &stamp.St) == 0 && !S_ISDIR(stamp.St.st_mode);
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
  const struct stat &A = a.St, &B = b.St;
  return A.st_ino == B.st_ino && A.st_dev == B.st_dev && A.st_size == B.st_size &&
         A.st_mtim.tv_sec == B.st_mtim.tv_sec && A.st_mtim.tv_nsec == B.st_mtim.tv_nsec &&
         A.st_ctim.tv_sec == B.st_ctim.tv_sec && A.st_ctim.tv_nsec == B.st_ctim.tv_nsec;
}

bool SettledStamp(const FileStamp& stamp) {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  auto ns = [](time_t s, long n) { return static_cast<int64_t>(s) * 1000000000 + n; };
  const int64_t limit = ns(now.tv_sec, now.tv_nsec) - int64_t{2000000000};
  // With the clock at 12.0 s the limit is 10.0 s: a file modified at 10.0 is settled, one at 10.1
  // is not.
  return ns(stamp.St.st_mtim.tv_sec, stamp.St.st_mtim.tv_nsec) <= limit;
}

}  // namespace platform
