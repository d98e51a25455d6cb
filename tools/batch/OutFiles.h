// The harness's own output files: each written whole or left as it was.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace batch {
// Writes Bytes as File (a system path, UTF-8) through a temporary copy beside it, synced and
// closed before it replaces File. False, with the file and the reason on standard error, when it
// could not be written: File is then as it was and no copy is left; the files written before
// it in this run are named with it.
bool WriteOutFile(const std::string& File, const std::string& Bytes);

// A file a command rewrites in several steps (a map file: its main header, then its maps) kept
// as it is until Commit: dropped without Commit, it is put back byte for byte (or removed, when
// there was none before), and the backups and the temporary copy ("<File>.tmp~<pid>") made of it
// meanwhile go too. The earlier file is held
// by a link "<File>.keep~<pid>" (a copy where the folder takes no links).
class TKeptFile {
 public:
  explicit TKeptFile(std::string File);  // a system path
  ~TKeptFile();
  TKeptFile(const TKeptFile&) = delete;
  TKeptFile& operator=(const TKeptFile&) = delete;
  // False, with the file and the reason on standard error, when the earlier file could not be
  // kept: the command must not touch it then.
  bool Ok() const { return ok_; }
  void Commit();

 private:
  std::string file_, keep_;
  bool ok_ = false, had_ = false, done_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  std::vector<std::string> links_;  // names linked to the earlier file before
};
}  // namespace batch
