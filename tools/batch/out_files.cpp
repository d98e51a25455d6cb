// The harness's own output files written whole (see OutFiles.h).
#include "tools/batch/OutFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "foundation/cvTempCopy.h"

namespace batch {

bool WriteOutFile(const std::string& File, const std::string& Bytes) {
  // the files this run wrote: a command that writes several names them with a failure, so
  // that the files written and the one not are told apart
  static std::vector<std::string> written;
  std::error_code ec;
  const bool had = std::filesystem::exists(File, ec);
  std::string err;
  const bool ok = WriteFileBytes(File, Bytes.data(), Bytes.size(), &err);
  if (ok) {
    written.push_back(File);
    return true;
  }
  std::cerr << "corvesta-batch: output file " << File << " not written: " << err
            << (had ? "; the earlier file is left as it was" : "");
  if (!written.empty()) {
    std::cerr << "; written before it:";
    for (const std::string& w : written) std::cerr << " " << w;
  }
  std::cerr << "\n";
  return false;
}

namespace {
// Names in the folder of File, other than File, that are links to dev:ino.
std::vector<std::string> LinksOf(const std::string& File, dev_t Dev, ino_t Ino) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  const fs::path f(File);
  std::error_code ec;
  for (fs::directory_iterator it(f.parent_path().empty() ? fs::path(".") : f.parent_path(), ec),
       end;
       !ec && it != end; it.increment(ec)) {
    struct stat st {};
    const std::string n = it->path().string();
    if (it->path().filename() == f.filename() || ::lstat(n.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_dev == Dev && st.st_ino == Ino) names.push_back(n);
  }
  return names;
}
}  // namespace

TKeptFile::TKeptFile(std::string File) : file_(std::move(File)) {
  RemoveStaleTempCopiesMarked(file_, ".keep~");
  struct stat st {};
  if (::stat(file_.c_str(), &st) != 0) {
    ok_ = true;  // nothing to keep: a failure removes what was made
    return;
  }
  had_ = true;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  keep_ = file_ + ".keep~" + std::to_string(::getpid());
  std::error_code ec;
  std::filesystem::remove(keep_, ec);
  if (::link(file_.c_str(), keep_.c_str()) != 0) {
    // the cause told is the copy's, or the link's when the copy gave none
    const int linkErr = errno;
    std::error_code copyErr;
    if (!std::filesystem::copy_file(file_, keep_, copyErr)) {
      const std::string why = copyErr ? copyErr.message() : std::string(std::strerror(linkErr));
      std::filesystem::remove(keep_, ec);
      std::cerr << "corvesta-batch: " << file_ << ": the earlier file could not be kept while it "
                << "is rewritten (" << why << "); left as it was\n";
      return;
    }
  }
  links_ = LinksOf(file_, dev_, ino_);
  ok_ = true;
}

void TKeptFile::Commit() {
  done_ = true;
  std::error_code ec;
  if (!keep_.empty()) std::filesystem::remove(keep_, ec);
}

TKeptFile::~TKeptFile() {
  if (!ok_ || done_) return;
  std::error_code ec;
  if (!had_) {
    std::filesystem::remove(file_, ec);
    return;
  }
  // a copy of the file this process began and left (a save stopped short of its room)
  std::filesystem::remove(file_ + ".tmp~" + std::to_string(::getpid()), ec);
  struct stat st {};
  const bool same = ::stat(file_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
  // (a rename between two links of one file does nothing: the link is removed instead)
  if (same ? ::unlink(keep_.c_str()) != 0 : std::rename(keep_.c_str(), file_.c_str()) != 0) {
    std::cerr << "corvesta-batch: " << file_ << ": the earlier file could not be put back ("
              << std::strerror(errno) << "); it is kept as " << keep_ << "\n";
    return;
  }
  // the backups made of the earlier file while it was rewritten
  for (const std::string& n : LinksOf(file_, dev_, ino_))
    if (std::find(links_.begin(), links_.end(), n) == links_.end()) std::filesystem::remove(n, ec);
}

}  // namespace batch
