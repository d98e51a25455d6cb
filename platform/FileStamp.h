// A file's stamp for results kept while the file stays as it was: its size, modification and
// change times to the nanosecond, inode and device.
#pragma once
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

struct FileStamp {
  struct stat St {};
};

// The stamp of a program name (symbolic links followed); false when the name is empty, the call
// fails, or the name is a folder.
bool StampOfFile(const std::string& name, FileStamp& stamp);
bool SameStamp(const FileStamp& a, const FileStamp& b);
// Whether a result read after the stamp was taken may be kept under it: the file was last
// modified two seconds or more before now. A file written again later then shows another time
// even where the file system keeps its times in coarse steps (up to two seconds); a file written
// just now (or dated ahead of the clock) is read again each time until it has settled. (A time
// set back by hand changes the change time, which the stamp compares too.)
bool SettledStamp(const FileStamp& stamp);

// What was read of files, each kept under the stamp it was read at; shared by threads (the map
// is guarded, a value is copied out).
template <class V>
class FilesKeptByStamp {
 public:
  // What was kept of File under Stamp into Out; false when nothing, or under another stamp.
  bool Find(const std::string& File, const FileStamp& Stamp, V& Out) {
    std::lock_guard<std::mutex> lock(lock_);
    const auto it = files_.find(File);
    if (it == files_.end() || !SameStamp(it->second.first, Stamp)) return false;
    Out = it->second.second;
    return true;
  }
  void Keep(const std::string& File, const FileStamp& Stamp, V Value) {
    std::lock_guard<std::mutex> lock(lock_);
    files_[File] = {Stamp, std::move(Value)};
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::pair<FileStamp, V>> files_;
};

}  // namespace platform
