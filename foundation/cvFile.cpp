/*
 * Text, table and record files are read and written here through POSIX calls, with strings held in
 * code page 1251 in memory and text written as UTF-8. Opening a TTextFile returns a DOS error code
 * and also parks it for IOResult, from which TxtOpen and IOCheck raise; later read and write
 * failures raise EInOutError through RaiseIO. Whole-file writers fill a copy beside the target and
 * rename it over, in the order refusal test, removal of stale copies, write, PutCopyInPlace.
 * Record routines instead change the file in place at computed offsets. The last-error variables
 * are per thread, so they must be read on the thread that made the call.
 */
#include "foundation/cvFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvTempCopy.h"
#include "platform/CodePage.h"
#include "platform/FileErr.h"
#include "platform/SysInfo.h"

// Holds 0 or a DOS error code, and from the record routines also 996 (record size not positive),
// 997 (empty file name), 998 (record above the size limit) or 99999 (record index out of range in
// RAWrRec).
thread_local int32_t IOLastErr = 0;
// Cleared by a successful read or a successful RAWrRec. A file that can't be opened sets IOLastErr
// alone and leaves an older text here, so look at the returned bool first.
thread_local std::string RALastErrText;
thread_local int32_t TxtOpenErr = 0;
thread_local std::string IOErrMsg;

namespace {

const std::string kCrLf = "\r\n";
// Code of the latest Reset, Rewrite or Append on this thread. It waits here until IOResult takes
// it, and the next open overwrites it.
thread_local int32_t gPendingIO = 0;

std::string Num(int64_t v) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion can't
  // run out of room and its error code needs no test.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Pads on the left and never cuts: 7 at width 3 with '0' gives "007", while 1234 at width 3 stays
// "1234".
std::string PadNum(int64_t v, size_t width, char fill) {
  std::string s = Num(v);
  if (s.size() < width) s.insert(0, width - s.size(), fill);
  return s;
}

// Digits are filled from the right, four bits at a time, so higher bits that don't fit are
// dropped: 0x1A with 4 digits gives "001A", with 1 digit "A".
std::string HexUpper(uint32_t v, int digits) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string s(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 15];
  return s;
}


// Upper case of code page 1251 letters (Latin and Cyrillic).
std::string UpperCp(const std::string& s) {
  std::string r = s;
  for (char& ch : r) {
    unsigned char c = static_cast<unsigned char>(ch);
    // In code page 1251 a small letter lies 32 above its capital, both for a..z and for
    // 0xE0..0xFF. The letter at 0xB8 is the exception, with its capital at 0xA8, hence the branch
    // of its own. The unsigned type matters: as a signed char the Cyrillic codes would be negative
    // and fail these comparisons.
    if ((c >= 'a' && c <= 'z') || c >= 0xE0) c = static_cast<unsigned char>(c - 32);
    else if (c == 0xB8) c = 0xA8;
    ch = static_cast<char>(c);
  }
  return r;
}

// Start (0-based) of the bare name: after the last "\", "/" or ":".
size_t BareStart(const std::string& name) {
  // The colon counts here but not in FolderOf: for "C:a.txt" the bare name starts at 2, while
  // FolderOf gives an empty folder.
  size_t p = name.find_last_of("\\/:");
  return p == std::string::npos ? 0 : p + 1;
}

// Folder part of a name including its last separator; empty when it has none.
std::string FolderOf(const std::string& name) {
  size_t p = name.find_last_of("\\/");
  return p == std::string::npos ? std::string() : name.substr(0, p + 1);
}

// The file a temporary copy "<file>.tmp~<pid>" of this process is written for (the name itself
// when it is no such copy): errors about a copy name its file.
std::string FileOfCopy(std::string name) {
  const std::string mark = ".tmp~" + std::to_string(::getpid());
  // The suffix may be there twice, when a copy was itself written through a copy: for process 12,
  // "a.txt.tmp~12.tmp~12" comes back as "a.txt". The strict size test keeps a name that is nothing
  // but the suffix from becoming empty.
  while (name.size() > mark.size() && name.compare(name.size() - mark.size(), mark.size(), mark) == 0)
    name.resize(name.size() - mark.size());
  return name;
}

// Callers translate errno in the argument list, so it is read before the string work here can
// change it. A code without a known text leaves out the part in angle brackets.
[[noreturn]] void RaiseIO(int32_t code, const std::string& op, const std::string& name) {
  std::string text = "I/O error " + Num(code);
  std::string t = IOErrText(code);
  if (!t.empty()) text += " <" + t + ">";
  throw EInOutError(text + " " + op + " \"" + FileOfCopy(name) + "\"");
}

int OpenSys(const std::string& name, int flags, mode_t mode = 0666) {
  // O_CLOEXEC keeps the descriptor out of programs started later, such as those of OpenDoc and
  // RunFile. The mode counts only together with O_CREAT and is still cut by the umask.
  return ::open(platform::SysPath(name).c_str(), flags | O_CLOEXEC, mode);
}

int64_t SizeOfFd(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

// Reads exactly n bytes or raises. pread may deliver less than asked, so pointer, count and offset
// move on together until nothing is left; the descriptor's own position is not touched.
void PReadAll(int fd, void* buf, size_t n, int64_t off, const std::string& name) {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t r = ::pread(fd, p, n, off);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) RaiseIO(platform::DosErrorFromErrno(errno), "read", name);
    if (r == 0) RaiseIO(100, "read", name);  // read beyond the end of the file
    p += r;
    n -= static_cast<size_t>(r);
    off += r;
  }
}

// The counterpart of PReadAll: writes all n bytes or raises, with code 101 when the system accepts
// nothing without giving an error. An offset at or past the end makes the file grow.
void PWriteAll(int fd, const void* buf, size_t n, int64_t off, const std::string& name) {
  const auto* p = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t r = ::pwrite(fd, p, n, off);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) RaiseIO(r < 0 ? platform::DosErrorFromErrno(errno) : 101, "write", name);
    p += r;
    n -= static_cast<size_t>(r);
    off += r;
  }
}

void CloseFd(int fd, const std::string& name) {
  // On Linux the descriptor is already released when close is interrupted, so EINTR is neither an
  // error nor a reason to call close again, which could hit a descriptor opened meanwhile by
  // another thread.
  if (::close(fd) != 0 && errno != EINTR) RaiseIO(platform::DosErrorFromErrno(errno), "close", name);
}

// Closes a descriptor on the way out of a routine that may raise.
struct FdGuard {
  int fd;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
  // Disarms the guard by setting -1 and hands the descriptor over. The success paths pass it to
  // CloseFd, so that a failed close raises; the destructor closes silently because it may run
  // during an exception.
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Text files

TTextFile::~TTextFile() {
  // A failure to write out the buffered rest goes unnoticed here. Call Close to learn of it.
  if (out_) std::fclose(out_);
}

// Brings the object back to the closed state, whatever it was doing, and drops an open output
// without reporting errors. Reset, Rewrite and Append start with it, passing name_ itself, which
// std::string assignment allows.
void TTextFile::Assign(const std::string& FileName) {
  if (out_) {
    std::fclose(out_);
    out_ = nullptr;
  }
  mode_ = fmClosed;
  raw_.clear();
  pos_ = 0;
  name_ = FileName;
}

// The whole file is taken into memory, so later changes on disk are not seen and no descriptor
// stays open. After a failure the mode remains fmClosed and Eof gives true.
int32_t TTextFile::Reset() {
  Assign(name_);
  int32_t code = platform::ReadWholeFile(name_, raw_);
  gPendingIO = code;
  if (code != 0) return code;
  // The UTF-8 byte order mark goes before the encoding test, so that the text alone decides utf8_
  // and the first line doesn't begin with three stray bytes. The decision holds for the whole
  // file, not line by line.
  if (raw_.size() >= 3 && raw_.compare(0, 3, "\xEF\xBB\xBF") == 0) raw_.erase(0, 3);
  utf8_ = platform::IsUtf8WithNonAscii(raw_);
  pos_ = 0;
  mode_ = fmInput;
  return 0;
}

int32_t TTextFile::Rewrite() {
  Assign(name_);
  const std::string sys = platform::SysPath(name_);
  // Opening with "w" empties the file at once, so the earlier contents are gone even if nothing is
  // written afterwards. The "e" is the C library's letter for O_CLOEXEC.
  out_ = WriteRefusal(sys).empty() ? std::fopen(sys.c_str(), "wbe") : nullptr;
  int32_t code = out_ ? 0 : platform::DosErrorForPath(errno, name_);
  gPendingIO = code;
  if (out_) mode_ = fmOutput;
  return code;
}

int32_t TTextFile::Append() {
  Assign(name_);
  // There is no O_CREAT on purpose: a missing file must come back as an error, because TxtOpen
  // takes code 2 as the sign to go over to Rewrite.
  int fd = WriteRefusal(platform::SysPath(name_)).empty() ? OpenSys(name_, O_WRONLY | O_APPEND) : -1;
  int32_t code = 0;
  if (fd < 0) {
    code = platform::DosErrorForPath(errno, name_);
  } else {
    // From here on the stream owns the descriptor and fclose closes it. Only when fdopen fails
    // must it be closed by hand.
    out_ = ::fdopen(fd, "ab");
    if (!out_) {
      code = platform::DosErrorFromErrno(errno);
      ::close(fd);
    }
  }
  gPendingIO = code;
  if (out_) mode_ = fmOutput;
  return code;
}

// Also true for a file that is closed or open for output, so a reading loop over a file that
// failed to open ends before its first turn.
bool TTextFile::Eof() const { return mode_ != fmInput || pos_ >= raw_.size(); }

// Splits at "\r\n", a lone "\r" or a lone "\n" and reports which one it was. "a\r\nb\rc" gives
// "a", "b" and "c" with the endings "\r\n", "\r" and "". An ending at the very end starts no
// further line: "a\n" is one line.
bool TTextFile::ReadLnRaw(std::string& Raw, std::string& Eol) {
  Raw.clear();
  Eol.clear();
  if (Eof()) return false;
  size_t e = raw_.find_first_of("\r\n", pos_);
  if (e == std::string::npos) {
    Raw = raw_.substr(pos_);
    pos_ = raw_.size();
    return true;
  }
  Raw = raw_.substr(pos_, e - pos_);
  if (raw_[e] == '\r' && e + 1 < raw_.size() && raw_[e + 1] == '\n') {
    Eol = "\r\n";
    pos_ = e + 2;
  } else {
    Eol = raw_.substr(e, 1);
    pos_ = e + 1;
  }
  return true;
}

// Past the end this gives "", the same as for an empty line, so a loop has to ask Eof rather than
// look at the result.
std::string TTextFile::ReadLn() {
  std::string raw, eol;
  ReadLnRaw(raw, eol);
  return utf8_ ? platform::Utf8ToCp1251(raw) : raw;
}

void TTextFile::CheckWrite(const char* op) {
  if (!out_) RaiseIO(105, op, name_);  // file not open for output
  // The stream keeps its error mark after a failed write, so a caller that swallowed the first
  // exception gets another at the next write or flush.
  if (std::ferror(out_)) RaiseIO(platform::DosErrorFromErrno(errno), op, name_);
}

void TTextFile::Write(const std::string& S) { WriteRaw(platform::Cp1251ToUtf8(S)); }

void TTextFile::WriteLn(const std::string& S) {
  // The member buffer keeps its capacity between calls, which saves an allocation per line. Text
  // and line end go out in one call, and the line end is a bare "\n".
  line_.clear();
  platform::AppendCp1251AsUtf8(line_, S);
  line_ += '\n';
  WriteRaw(line_);
}

void TTextFile::WriteRaw(const std::string& Bytes) {
  CheckWrite("write");
  // The bytes usually land in the stream's buffer first, so a full disk may show only at Flush or
  // Close. An empty string writes nothing, yet the check above still raises if the file is not
  // open for output.
  if (!Bytes.empty() && std::fwrite(Bytes.data(), 1, Bytes.size(), out_) != Bytes.size())
    RaiseIO(platform::DosErrorFromErrno(errno), "write", name_);
}

void TTextFile::Flush(bool Sync) {
  CheckWrite("flush");
  // The order matters: fflush hands the stream's buffer to the system and fsync then waits for the
  // device. The other way round, the buffered bytes would miss the sync.
  if (std::fflush(out_) != 0) RaiseIO(platform::DosErrorFromErrno(errno), "flush", name_);
  if (Sync && ::fsync(::fileno(out_)) != 0)
    RaiseIO(platform::DosErrorFromErrno(errno), "flush", name_);
}

void TTextFile::Close() {
  if (out_) {
    std::FILE* f = out_;
    // The members are reset before anything can raise, so that neither a second Close nor the
    // destructor closes the same stream again.
    out_ = nullptr;
    mode_ = fmClosed;
    int err = 0;
    // The first failure is kept, and fclose runs in either case because it frees the stream. EIO
    // stands in when errno is 0, so that a failure can't turn into code 0.
    if (std::fflush(f) != 0 || std::ferror(f)) err = errno ? errno : EIO;
    if (std::fclose(f) != 0 && err == 0) err = errno ? errno : EIO;
    if (err != 0) RaiseIO(platform::DosErrorFromErrno(err), "close", name_);
    return;
  }
  mode_ = fmClosed;
  raw_.clear();
  pos_ = 0;
}

// Reading clears the code, so a second call gives 0. Take it once and keep it if it is needed
// later.
int32_t IOResult() {
  int32_t r = gPendingIO;
  gPendingIO = 0;
  return r;
}

std::string IOErrText(int32_t Code) {
  switch (Code) {
    case 2: return "файл не найден"_cp;
    case 3: return "путь доступа не найден"_cp;
    case 5: return "доступ отвергнут"_cp;
    case 6: return "недопустимая обработка"_cp;
    case 8: return "недостаточно памяти"_cp;
    case 10: return "недопустимая программная среда"_cp;
    case 11: return "неверный формат"_cp;
    case 18: return "файлы отсутствуют"_cp;
    default: return {};
  }
}

// Takes the pending code, so it must follow the open directly. IOLastErr is set on success too,
// and on failure the code and the text are stored before ErrAbs, so that they are there for
// whoever handles the error.
void IOCheck(const std::string& ModeName, const std::string& FileName) {
  int32_t code = IOResult();
  IOLastErr = code;
  if (code == 0) return;
  TxtOpenErr = code;
  IOErrMsg = "ERR(" + Num(code) + "<" + IOErrText(code) + ">) File.Open : " + ModeName + " \"" +
             FileOfCopy(FileName) + "\"";
  WARN(IOErrMsg);
  ErrAbs(IOErrMsg);
}

// Mode 0 reads, 1 rewrites and 2 appends. Another mode only assigns the name and leaves the file
// closed, without an error.
void TxtOpen(TTextFile& F, int32_t Mode, const std::string& FileName) {
  IOErrMsg.clear();
  TxtOpenErr = 0;
  F.Assign(FileName);
  switch (Mode) {
    case 0:
      F.Reset();
      IOCheck("Reset", FileName);
      break;
    case 1:
      F.Rewrite();
      IOCheck("Rewrite", FileName);
      break;
    case 2:
      // Code 2 means that there is no such file yet, so it is created by Rewrite. The text given
      // to IOCheck names both steps, which tells this case from a plain Rewrite in the message.
      if (F.Append() == 2) {
        IOResult();
        F.Rewrite();
        IOCheck("Append->Rewrite", FileName);
      } else {
        IOCheck("Append", FileName);
      }
      break;
    default:
      break;
  }
}

std::string TextFileName(const TTextFile& F) { return F.Name().substr(0, 260); }

void SLwriteln(TTextFile& F, const TStringList& List) {
  int32_t mode = F.Mode();
  // The mode is a fixed mark in the upper bits with the state in the two lowest. The mark is
  // tested first, since the low bits of a foreign value would mean nothing.
  if ((mode & 0xFFFC) != TTextFile::fmClosed) {
    WARNAbs("cvFile.SLwriteln Moda файла должна быть DFBx а найдена мода "_cp +
            HexUpper(static_cast<uint32_t>(mode), 4));
    return;
  }
  if ((mode & 3) != 2 && (mode & 3) != 3) {
    WARNAbs("cvFile.SLwriteln Moda файла должна быть 2 или 3, а найдена мода "_cp +
            HexUpper(static_cast<uint32_t>(mode & 3), 1));
    return;
  }
  for (int i = 0; i < List.Count(); ++i) F.WriteLn(List[i]);
}

// The result is built whole in memory and the source closed before the target is touched, so both
// names may lead to the same file. Line ends become "\n" and the last line gets one too: "a\r\nb"
// is written as "a\nb\n".
void CopyTxtFile(const std::string& Source, const std::string& Target) {
  TTextFile src;
  TxtOpen(src, 0, Source);
  std::string full = ExpandFileName(Target);
  if (!ForceFileDir(full)) {
    src.Close();
    ErrAbs("При вызове процедуры cvFile.CopyTxtFile(\""_cp + Source + "\"->\"" + Target +
           "\") невозможно создать поддиректорию "_cp + kCrLf + "\"" + FolderOf(full) + "\"");
  }
  // Lines keep their bytes: a UTF-8 source is copied as it is, a 1251 source is converted.
  std::string raw, eol, out;
  const bool utf8 = src.SourceIsUtf8();
  while (src.ReadLnRaw(raw, eol)) out += (utf8 ? raw : platform::Cp1251ToUtf8(raw)) + "\n";
  src.Close();
  // through a copy renamed over the target: a failed write leaves the earlier file
  std::string why;
  if (!WriteFileBytes(platform::SysPath(full), out.data(), out.size(), &why))
    ErrAbs("cvFile.CopyTxtFile: файл <"_cp + Target + "> не записан ("_cp + why + ")");
}

// StringList text files go through the same layer.
void TStringList::LoadFromFile(const std::string& fileName) {
  TTextFile F;
  TxtOpen(F, 0, fileName);
  // The list is emptied only after the open, so a file that can't be opened leaves the earlier
  // lines in place when the error raises.
  Clear();
  while (!F.Eof()) Add(F.ReadLn());
  F.Close();
}

// Gives the same bytes that SaveToFile writes for the lines, appended to Out instead of replacing
// it.
void TStringList::AppendFileText(std::string& Out) const {
  for (int i = 0; i < Count(); ++i) {
    platform::AppendCp1251AsUtf8(Out, (*this)[i]);
    Out += '\n';
  }
}

void TStringList::SaveToFile(const std::string& fileName) const { SaveToFile(fileName, {}); }

// Writes the lines converted to UTF-8, then the pieces of Tail byte for byte, with neither
// conversion nor added line ends.
void TStringList::SaveToFile(const std::string& fileName,
                             const std::vector<std::string>& Tail) const {
  auto writeAll = [this, &Tail](TTextFile& F) {
    // converted into a buffer written a megabyte at a time
    constexpr size_t kChunk = size_t{1} << 20;
    std::string buf;
    // The buffer is written only after a line has taken it to a megabyte or more. The extra 4096
    // bytes let that last line run over without a new allocation, unless it is longer.
    buf.reserve(kChunk + 4096);
    for (int i = 0; i < Count(); ++i) {
      platform::AppendCp1251AsUtf8(buf, (*this)[i]);
      buf += '\n';
      if (buf.size() >= kChunk) {
        F.WriteRaw(buf);
        buf.clear();
      }
    }
    for (const std::string& t : Tail) {
      // What is buffered must go out before a large piece is written directly, or the order would
      // change. With 10 bytes waiting and a piece of 1048576, the sum 1048586 is above the chunk
      // size, so the buffer is emptied first.
      if (buf.size() + t.size() > kChunk && !buf.empty()) {
        F.WriteRaw(buf);
        buf.clear();
      }
      if (t.size() >= kChunk)
        F.WriteRaw(t);
      else
        buf += t;
    }
    F.WriteRaw(buf);
    // Closing inside the lambda lets a late write error raise while the copy has not yet replaced
    // the file.
    F.Close();
  };
  auto inPlace = [&] {
    TTextFile F;
    TxtOpen(F, 1, fileName);
    writeAll(F);
  };
  // A regular (or new) file, or one a link leads to, is written the one way of every rewrite (a
  // copy renamed over it at the end, so that a killed run leaves the earlier file); anything
  // else (a device, a pipe) is written as it is. A failure raises naming the file.
  const std::string sys = platform::SysPath(fileName);
  struct stat st {};
  if (::stat(sys.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return inPlace();
  // Must be asked before the copy is made: a rename needs rights to the folder only, and would
  // replace a write-protected file without complaint.
  if (!WriteRefusal(sys).empty()) RaiseIO(platform::DosErrorFromErrno(EACCES), "rewrite", fileName);
  RemoveStaleTempCopies(WriteTargetOf(sys));
  const std::string tmp = platform::FromSysPath(TempCopyOf(sys));
  TTextFile F;
  F.Assign(tmp);
  if (F.Rewrite() != 0) {
    // Drops the pending code of the failed attempt, so that it can't be taken for the result of a
    // later operation.
    IOResult();
    return inPlace();  // the folder takes no copy: the usual error names the file
  }
  try {
    writeAll(F);
  } catch (const EInOutError& e) {
    std::remove(platform::SysPath(tmp).c_str());
    throw EInOutError(CopyErrorAsFile(e.what(), tmp, fileName));
  } catch (...) {
    std::remove(platform::SysPath(tmp).c_str());
    throw;
  }
  std::string why;
  // The copy has its final contents and is closed at this point. On failure PutCopyInPlace has
  // already deleted it and put errno back for the code used here.
  if (!PutCopyInPlace(platform::SysPath(tmp), sys, &why))
    RaiseIO(platform::DosErrorFromErrno(errno), "rename", fileName);
  // This path doesn't go through IOCheck, so the success has to be recorded here.
  IOLastErr = 0;
}

// ---------------------------------------------------------------------------------------------
// File names and folders

std::string CopyErrorAsFile(std::string Text, const std::string& Copy, const std::string& File) {
  // An empty search text would be found at each position. In the loop the search resumes behind
  // the inserted name, because File may itself contain Copy: replacing "a" by "aa" would otherwise
  // go on for ever.
  if (Copy.empty()) return Text;
  for (size_t p = Text.find(Copy); p != std::string::npos; p = Text.find(Copy, p + File.size()))
    Text.replace(p, Copy.size(), File);
  return Text;
}

// Follows symbolic links by hand to the last name, even if no file exists there yet. Writers need
// that name because a rename onto the link would replace the link and leave the file behind it
// unchanged.
std::string WriteTargetOf(const std::string& File) {
  std::string f = File;
  // a bounded walk: a loop of links ends as the system's own open would
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(f.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return f;
    // One byte more than the reported length: a result that fills the buffer means the link grew
    // in between and the text may be cut, so the walk stops there. Links that report length 0 get
    // 4096 bytes.
    std::string to(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(f.c_str(), to.data(), to.size());
    if (n <= 0 || static_cast<size_t>(n) >= to.size()) return f;
    to.resize(static_cast<size_t>(n));
    const size_t slash = f.find_last_of('/');
    // A relative link counts from the folder the link is in: "/d/a" pointing to "b/c" leads to
    // "/d/b/c". An absolute link, or a link name without a folder, gives the link text alone.
    f = to[0] == '/' || slash == std::string::npos ? to : f.substr(0, slash + 1) + to;
  }
  return f;
}

// The copy lies in the target's own folder because rename works only within one file system. The
// process id alone tells copies apart, so two writes of one file within a process must not
// overlap.
std::string TempCopyOf(const std::string& File) {
  return WriteTargetOf(File) + ".tmp~" + std::to_string(::getpid());
}

// Returns the reason as text, or "" when nothing speaks against writing. A missing file and
// anything but a regular file are not refused here; for those the later open decides.
std::string WriteRefusal(const std::string& File) {
  const std::string target = WriteTargetOf(File);
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  // a file with no write permission for anyone is refused to every user, the superuser too
  if ((st.st_mode & 0222) == 0 || (::access(target.c_str(), W_OK) != 0 && errno == EACCES))
    return std::strerror(EACCES);
  return {};
}

// Renames Copy over the file that File leads to, in one step, so a reader finds either the old or
// the new contents whole. On failure the copy is deleted, the file stays and Error gets the
// reason.
bool PutCopyInPlace(const std::string& Copy, const std::string& File, std::string* Error) {
  const std::string target = WriteTargetOf(File);
  auto fail = [&](const std::string& Why) {
    // Deleting the copy may change errno, and callers such as RenameOver build their DOS code from
    // it after the return.
    const int err = errno;
    if (Error) *Error = Why;
    std::remove(Copy.c_str());
    errno = err;
    return false;
  };
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const std::string refusal = WriteRefusal(File);
    if (!refusal.empty()) return fail(refusal);
    // the new file takes the place of the old one whole: its mode and, where allowed, its owner
    if (::geteuid() == 0 && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::chown(Copy.c_str(), st.st_uid, st.st_gid) != 0)
      return fail(std::strerror(errno));
    // The mode is set after the owner, because a change of owner can clear the set-user and
    // set-group bits. For a new file this block is skipped and the copy keeps the mode it was
    // created with.
    if (::chmod(Copy.c_str(), st.st_mode & 07777) != 0) return fail(std::strerror(errno));
  }
  if (std::rename(Copy.c_str(), target.c_str()) != 0) return fail(std::strerror(errno));
  return true;
}

// Write receives the name of the copy and must have written and closed it when it returns true,
// since the rename follows at once. When it returns false or throws, the copy is deleted and the
// file keeps its contents.
bool WriteViaTempCopy(const std::string& File, const std::function<bool(const std::string&)>& Write,
                      std::string* Error) {
  if (const std::string refusal = WriteRefusal(File); !refusal.empty()) {
    if (Error) *Error = refusal;
    return false;
  }
  const std::string target = WriteTargetOf(File);
  RemoveStaleTempCopies(target);
  const std::string tmp = TempCopyOf(File);
  bool ok = false;
  try {
    ok = Write(tmp);
  } catch (...) {
    std::remove(tmp.c_str());
    throw;
  }
  if (!ok) {
    std::remove(tmp.c_str());
    // A reason already given is kept. WriteFileBytes relies on this: its lambda fills the same
    // string that is passed here as Error.
    if (Error && Error->empty()) *Error = "not written";
    return false;
  }
  return PutCopyInPlace(tmp, File, Error);
}

bool WriteFileBytes(const std::string& File, const void* Data, size_t Size, std::string* Error) {
  std::string why;
  const bool ok = WriteViaTempCopy(File, [&](const std::string& Tmp) {
    const int fd = ::open(Tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      why = std::strerror(errno);
      return false;
    }
    const auto* p = static_cast<const char*>(Data);
    size_t left = Size;
    bool good = true;
    while (good && left > 0) {
      // write may take only part of the bytes, so the loop goes on with the rest. A result of 0
      // sets no errno, and is reported as a full disk.
      const ssize_t w = ::write(fd, p, left);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        why = std::strerror(w < 0 ? errno : ENOSPC);
        good = false;
      } else {
        p += w;
        left -= static_cast<size_t>(w);
      }
    }
    // The data must be on the device before the rename. Otherwise a power failure could leave the
    // file's name pointing to contents that were never stored.
    if (good && ::fsync(fd) != 0) {
      why = std::strerror(errno);
      good = false;
    }
    // The descriptor is closed after a failure as well, but the close error counts only when
    // nothing failed earlier, so that the first cause is the one reported.
    if (::close(fd) != 0 && good) {
      why = std::strerror(errno);
      good = false;
    }
    return good;
  }, &why);
  if (!ok && Error) *Error = why;
  return ok;
}

// Works on the text alone: the file need not exist and links are not followed. With "/w" as the
// current folder, "a\..\b.txt" gives "/w/b.txt". A ".." above the root is ignored, and a slash at
// the end is kept.
std::string ExpandFileName(const std::string& FileName) {
  if (FileName.empty()) return {};
  std::string s = FileName;
  for (char& c : s)
    if (c == '\\') c = '/';
  if (s[0] != '/') s = platform::CurrentDir() + "/" + s;
  const bool trailing = s.back() == '/';
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    std::string part = s.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string r;
  for (const auto& p : parts) r += "/" + p;
  if (r.empty() || trailing) r += "/";
  return r;
}

std::string PathJoin(const std::string& Folder, const std::string& Name) {
  std::string f = SlashPath(Folder), n = SlashPath(Name);
  if (f.empty() || f.back() == '/') return f + n;
  size_t colon = f.find(':');
  size_t colonPos = colon == std::string::npos ? 0 : colon + 1;
  // A folder that ends in its colon gets no slash, since that would change a drive-relative path
  // into one from the root: "C:" and "x" give "C:x", but "C:d" and "x" give "C:d/x".
  if (colonPos < f.size()) return f + "/" + n;
  return f + n;
}

std::string DirSlash(const std::string& Folder) {
  std::string f = SlashPath(Folder);
  // Asks the disk, so that the path of an existing file doesn't get a slash. A path that doesn't
  // exist is taken for a folder.
  if (f.empty() || f.back() == '/' || platform::IsRegularFile(f)) return f;
  return f + "/";
}

std::string SlashPath(const std::string& Path) {
  std::string r = Path;
  for (char& c : r)
    if (c == '\\') c = '/';
  return r;
}

// The dot is looked for in the bare name only, so "a.b/c" has no extension. "a." and "a" both give
// an empty Ext and the Name "a"; the length of Name against the whole tells them apart.
void SplitNameExt(const std::string& FileName, std::string& Name, std::string& Ext) {
  size_t bare = BareStart(FileName);
  std::string b = FileName.substr(bare);
  size_t dot = b.rfind('.');
  if (b == "." || b == ".." || dot == std::string::npos) {
    Name = FileName;
    Ext.clear();
    return;
  }
  Name = FileName.substr(0, bare + dot);
  Ext = b.substr(dot + 1);
}

std::string ExtUpper(const std::string& FileName) {
  std::string n, e;
  SplitNameExt(FileName, n, e);
  return UpperCp(e);
}

bool HasExt(const std::string& FileName, const std::string& Ext) {
  std::string n, e;
  SplitNameExt(FileName, n, e);
  // Comparing with the dot keeps apart a name ending in a dot and one without any: for an empty
  // Ext, "a." matches and "a" doesn't.
  return UpperCp(FileName.substr(n.size())) == "." + UpperCp(Ext);  // "" or "." + extension
}

void SplitPath(const std::string& FileName, std::string& Folder, std::string& BareName,
               std::string& Ext) {
  std::string full = ExpandFileName(FileName);
  Folder = FolderOf(full);
  std::string name = full.substr(Folder.size());
  std::string n, e;
  SplitNameExt(name, n, e);
  BareName = n;
  // Here the extension keeps its dot, unlike in SplitNameExt: "d/a.txt" gives "a" and ".txt".
  Ext = name.substr(n.size());
}

bool ForceFileDir(const std::string& FileName) {
  std::string folder = FolderOf(FileName);
  if (folder.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(platform::SysPath(folder)), ec);
  // The error code is left aside and the folder's existence decides, so a folder that was already
  // there, or that another process made meanwhile, counts as success.
  return platform::IsDirectory(folder);
}

bool InRangeI(int32_t X, int32_t Lo, int32_t Hi) { return Lo <= X && X <= Hi; }

std::string FileDateStr(int32_t Stamp) {
  static const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Taken as unsigned because the year field reaches the sign bit from 2044 on (64 << 9 sets bit
  // 15 of the date), and shifting a negative value would drag the sign along.
  uint32_t s = static_cast<uint32_t>(Stamp);
  uint32_t date = s >> 16, time = s & 0xFFFF;
  int day = static_cast<int>(date & 31);
  int month = static_cast<int>((date >> 5) & 15);
  // From the top, the date holds 7 bits of years since 1980, 4 of month and 5 of day. The date
  // word 22639 is 44, 3 and 15; with the time 9:05 the result is "15-Mar-24  9:05".
  int year = 1980 + static_cast<int>(date >> 9);
  int hour = static_cast<int>(time >> 11);
  int minute = static_cast<int>((time >> 5) & 63);
  std::string mon = (month >= 1 && month <= 12) ? kMonths[month - 1] : "???";
  return PadNum(day, 2, ' ') + "-" + mon + "-" + PadNum(year % 100, 2, '0') + PadNum(hour, 3, ' ') +
         ":" + PadNum(minute, 2, '0');
}

namespace {
// Each "*" first takes nothing; on a mismatch the last one takes one character more and matching
// resumes behind it. For "*ab" and "aab" the first try fails at the second "a", then the star
// takes one character and the rest fits. Going back to the last star is enough, because a longer
// stretch for an earlier one can't open up a match that this misses.
bool WildMatch(const std::string& m, const std::string& s) {
  size_t mi = 0, si = 0, star = std::string::npos, mark = 0;
  auto eq = [](char a, char b) {
    return UpperCp(std::string(1, a)) == UpperCp(std::string(1, b));
  };
  while (si < s.size()) {
    if (mi < m.size() && (m[mi] == '?' || (m[mi] != '*' && eq(m[mi], s[si])))) {
      ++mi;
      ++si;
    } else if (mi < m.size() && m[mi] == '*') {
      star = mi++;
      mark = si;
    } else if (star != std::string::npos) {
      mi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == '*') ++mi;
  return mi == m.size();
}

// DOS mask rules: "*.*" takes every name, a trailing ".*" also takes names
// without an extension.
bool MaskMatches(const std::string& mask, const std::string& name) {
  if (WildMatch(mask, name)) return true;
  // "*.*" fails on "README" for want of a dot, so the mask is tried again without its last two
  // characters, as "*". In the same way "a.*" takes the name "a".
  if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos)
    return WildMatch(mask.substr(0, mask.size() - 2), name);
  return false;
}
}  // namespace

// Accepts a folder, or a folder with a mask behind the last separator, and gives bare names. A
// folder that can't be opened gives an empty list, the same as one without matches.
std::unique_ptr<TStringList> ListFiles(const std::string& MaskOrFolder) {
  auto list = std::make_unique<TStringList>();
  std::string dir, mask;
  if (platform::IsDirectory(MaskOrFolder)) {
    dir = MaskOrFolder;
    mask = "*.*";
  } else {
    dir = FolderOf(MaskOrFolder);
    mask = MaskOrFolder.substr(dir.size());
    if (dir.empty()) dir = ".";
    if (mask.empty()) mask = "*.*";
  }
  DIR* d = ::opendir(platform::SysPath(dir).c_str());
  if (!d) return list;
  std::vector<std::string> names;
  std::string base = platform::SysPath(dir);
  if (base.back() != '/') base += '/';
  while (dirent* e = ::readdir(d)) {
    std::string sysName = e->d_name;
    if (sysName == "." || sysName == "..") continue;
    struct stat st;
    // stat looks through links, so a link to a regular file is listed, while a folder or a link
    // that leads nowhere is passed over.
    if (::stat((base + sysName).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string name = platform::FromSysPath(sysName);
    if (MaskMatches(mask, name)) names.push_back(name);
  }
  ::closedir(d);
  // The system delivers names in no fixed order. Sorting goes by byte value, so capitals come
  // before small Latin letters.
  std::sort(names.begin(), names.end());
  for (const auto& n : names) list->Add(n);
  return list;
}

bool OpenDoc(uintptr_t /*Wnd*/, const std::string& FileName) {
  std::string full = ExpandFileName(FileName);
  std::string folder = FolderOf(full);
  if (folder.empty()) folder = ".";
  return platform::SpawnDetached("xdg-open", {platform::SysPath(full)}, folder);
}

bool RunFile(uintptr_t /*Wnd*/, const std::string& FileName) {
  return platform::SpawnDetached("xdg-open", {platform::SysPath(FileName)}, std::string());
}

// ---------------------------------------------------------------------------------------------
// Whole-file operations

int64_t FileSizeSS(const std::string& FileName) {
  // A missing file and an empty one both give 0; test for existence separately where that matters.
  if (!platform::IsRegularFile(FileName)) return 0;
  return std::max<int64_t>(0, platform::FileSizeOf(FileName));
}

int64_t FileSizeH(int Handle) {
  // Leaves the handle positioned at the end of the file, so seek before reading or writing on.
  off_t end = ::lseek(Handle, 0, SEEK_END);
  return end < 0 ? 0 : static_cast<int64_t>(end);
}

// Gives local time in the packed form that FileDateStr takes apart. False with Stamp 0 means no
// name, no such file or a folder.
bool FileTimeSS(const std::string& FileName, int32_t& Stamp) {
  Stamp = 0;
  struct stat st;
  if (FileName.empty() || ::stat(platform::SysPath(FileName).c_str(), &st) != 0 ||
      S_ISDIR(st.st_mode))
    return false;
  std::time_t t = st.st_mtime;
  std::tm tm{};
  if (!::localtime_r(&t, &tm)) return false;
  int year = tm.tm_year + 1900;
  uint32_t date, time;
  // The 7-bit year field spans 1980 to 2107, so times outside are set to the nearest end. The
  // lower end is 33 << 16 and not 0, since 0 stands for a missing file in FileNewTimeCheck.
  if (year < 1980) {
    date = (1u << 5) | 1u;  // 1 January 1980
    time = 0;
  } else if (year > 2107) {
    date = (127u << 9) | (12u << 5) | 31u;
    time = (23u << 11) | (59u << 5) | 29u;
  } else {
    date = (static_cast<uint32_t>(year - 1980) << 9) | (static_cast<uint32_t>(tm.tm_mon + 1) << 5) |
           static_cast<uint32_t>(tm.tm_mday);
    // Seconds are stored halved to fit 5 bits, so two writes within the same two-second step give
    // the same stamp.
    time = (static_cast<uint32_t>(tm.tm_hour) << 11) | (static_cast<uint32_t>(tm.tm_min) << 5) |
           static_cast<uint32_t>(tm.tm_sec / 2);
  }
  Stamp = static_cast<int32_t>((date << 16) | time);
  return true;
}

bool FileNewTimeCheck(const std::string& FileName, int32_t& Stamp, const std::string& Tag) {
  int32_t t = 0;
  FileTimeSS(FileName, t);
  if (t == 0) ErrAbs("FileNewTimeCheck " + Tag + " FILE <" + FileName + "> NOT EXIST!");
  // Tests for a different time, not a later one, so a file replaced by an older version counts as
  // changed too. Stamp is updated only then, and a first call with Stamp 0 gives true for an
  // existing file.
  if (t == Stamp) return false;
  Stamp = t;
  return true;
}

void DelFileSS(const std::string& FileName) {
  if (!platform::IsRegularFile(FileName)) return;
  if (::unlink(platform::SysPath(FileName).c_str()) != 0)
    RaiseIO(platform::DosErrorFromErrno(errno), "delete", FileName);
}

void DelSmallFile(const std::string& FileName) {
  if (!platform::IsRegularFile(FileName) || platform::FileSizeOf(FileName) >= 3) return;
  if (::unlink(platform::SysPath(FileName).c_str()) != 0)
    RaiseIO(platform::DosErrorFromErrno(errno), "delete", FileName);
}

// rename(2) replaces a file of the new name in one step: delete-then-rename without the moment
// in which neither file exists.
std::string TempCopyName(const std::string& FileName) {
  const std::string sys = platform::SysPath(FileName);
  // Raises before the caller has written anything. The name returned below is meant to be filled
  // and then handed to RenameOver, which makes the same test again.
  if (!WriteRefusal(sys).empty()) RaiseIO(platform::DosErrorFromErrno(EACCES), "rewrite", FileName);
  RemoveStaleTempCopies(WriteTargetOf(sys));
  return platform::FromSysPath(TempCopyOf(sys));
}

// A copy put in the place of a file (through its links, keeping its mode); a failure names the
// file, not the copy.
void RenameOver(const std::string& OldName, const std::string& NewName) {
  // Without a copy nothing happens and no error is raised; the file under NewName stays as it is.
  if (!platform::IsRegularFile(OldName)) return;
  std::string why;
  if (!PutCopyInPlace(platform::SysPath(OldName), platform::SysPath(NewName), &why))
    RaiseIO(platform::DosErrorFromErrno(errno), "rename", NewName);
}

// The counter has as many digits as the extension has characters, at least one; the search is
// bounded (at most 10^6 names) and ends with a warning and the unchanged name when every name is
// taken or the rename fails.
std::string BackupRename(const std::string& FileName) {
  if (!platform::IsRegularFile(FileName)) return FileName;
  std::string base, ext;
  SplitNameExt(FileName, base, ext);
  // "a.txt" tries "a.000" to "a.999", and "a" without an extension only "a.0" to "a.9". The limit
  // stops growing at six digits, so a longer extension still gets at most a million tries.
  const size_t digits = std::max<size_t>(1, ext.size());
  int64_t limit = 1;
  for (size_t i = 0; i < std::min<size_t>(digits, 6); ++i) limit *= 10;
  for (int64_t n = 0; n < limit; ++n) {
    std::string cand = base + "." + PadNum(n, digits, '0');
    // Has to be asked first, because rename would silently replace an older backup of that name.
    if (platform::PathExists(cand)) continue;
    if (::rename(platform::SysPath(FileName).c_str(), platform::SysPath(cand).c_str()) != 0) {
      WARNAbs("BackupRename: не удается переименовать файл <"_cp + FileName + "> в <"_cp + cand +
              "> (" + IOErrText(platform::DosErrorFromErrno(errno)) + ")");
      return FileName;
    }
    return cand;
  }
  WARNAbs("BackupRename: все имена резервной копии файла <"_cp + FileName + "> (" + base + "." +
          std::string(digits, '?') + ") заняты, файл не переименован!"_cp);
  return FileName;
}

namespace {
// The file kept under the first free name of NameOf(0 .. Count - 1): a link, else a whole copy
// made aside and renamed to it (the name never shows a part). A name that exists is passed over
// unless it is the file itself under that name. Stale copies of killed runs go first.
std::string KeepUnder(const std::string& FileName, const std::function<std::string(int64_t)>& NameOf,
                      int64_t Count, const std::string& Names) {
  if (!platform::IsRegularFile(FileName)) return FileName;
  const std::string sys = platform::SysPath(FileName);
  RemoveStaleTempCopiesMarked(sys, ".bak~");
  struct stat own {};
  if (::stat(sys.c_str(), &own) != 0) return FileName;
  bool linksFail = false;
  for (int64_t n = 0; n < Count; ++n) {
    const std::string cand = NameOf(n);
    const std::string csys = platform::SysPath(cand);
    struct stat st {};
    // lstat looks at the name itself, so a link that leads nowhere also counts as taken.
    if (::lstat(csys.c_str(), &st) == 0) {
      // The same inode on the same device means that this name already holds the present contents,
      // so no second backup is made.
      if (S_ISREG(st.st_mode) && st.st_ino == own.st_ino && st.st_dev == own.st_dev) return cand;
      continue;
    }
    // A hard link costs no copying and keeps the old bytes as long as the file is later replaced
    // by a rename. A routine that writes into the file in place would change the backup with it.
    if (!linksFail) {
      // the file a link leads to, not the link: the backup keeps the old bytes
      if (::link(WriteTargetOf(sys).c_str(), csys.c_str()) == 0) return cand;
      // Another process took the name since the look-up, so the next one is tried. Another error,
      // such as a file system without hard links, switches this and the remaining names to
      // copying.
      if (errno == EEXIST) continue;
      linksFail = true;
    }
    const std::string tmp = sys + ".bak~" + std::to_string(::getpid());
    std::error_code ec;
    std::filesystem::copy_file(sys, tmp, std::filesystem::copy_options::overwrite_existing, ec);
    // Looked up again because the copying took time and the rename below would overwrite a file
    // that appeared meanwhile. The copy is left for the next turn, which overwrites it.
    if (!ec && platform::PathExists(cand)) continue;
    if (!ec && ::rename(tmp.c_str(), csys.c_str()) == 0) return cand;
    // The reason is put into words before the removal below, which reuses ec and may change errno.
    const std::string why = ec ? ec.message() : IOErrText(platform::DosErrorFromErrno(errno));
    std::filesystem::remove(tmp, ec);
    WARNAbs("BackupKeep: не удается сохранить копию файла <"_cp + FileName + "> в <"_cp + cand +
            "> (" + why + ")");
    return FileName;
  }
  WARNAbs("BackupKeep: все имена резервной копии файла <"_cp + FileName + "> (" + Names +
          ") заняты, копия не сохранена!"_cp);
  return FileName;
}
}  // namespace

// Counter names as BackupRename's.
std::string BackupKeep(const std::string& FileName) {
  // Unlike BackupRename, the file also stays under its own name. Getting FileName back means that
  // no backup was made, which is how FileCutBlock tells.
  std::string base, ext;
  SplitNameExt(FileName, base, ext);
  const size_t digits = std::max<size_t>(1, ext.size());
  int64_t limit = 1;
  for (size_t i = 0; i < std::min<size_t>(digits, 6); ++i) limit *= 10;
  return KeepUnder(
      FileName, [&](int64_t N) { return base + "." + PadNum(N, digits, '0'); }, limit,
      base + "." + std::string(digits, '?'));
}

std::string BackupKeepAs(const std::string& FileName, const std::string& Name) {
  return KeepUnder(
      FileName, [&](int64_t N) { return N == 0 ? Name : Name + std::to_string(N); }, 1000000,
      Name + "*");
}

namespace {
// Copies Count bytes from the current position of In to Out in 64 KiB chunks; false (with the
// FileCopy warnings) when a read gives nothing or a write falls short.
bool FileCopy(int In, int Out, int64_t Count, const std::string& InName, int64_t InSize,
              const std::string& OutName, std::vector<char>& buf) {
  while (Count > 0) {
    size_t want = static_cast<size_t>(std::min<int64_t>(Count, static_cast<int64_t>(buf.size())));
    ssize_t got;
    do got = ::read(In, buf.data(), want);
    while (got < 0 && errno == EINTR);
    // The end of the file before Count bytes is a failure as well: the caller took Count from the
    // file's size, so the file must have shrunk.
    if (got <= 0) {
      WARN("FileCopy: прочитано 0 байт из файла "_cp + InName + " длиной "_cp + Num(InSize) +
           " байт"_cp);
      return false;
    }
    ssize_t done = 0;
    while (done < got) {
      ssize_t w = ::write(Out, buf.data() + done, static_cast<size_t>(got - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += w;
    }
    if (done < got) {
      WARN("FileCopy: удалось записать только "_cp + Num(done) + " байт из требуемых "_cp +
           Num(got) + " байт в файл "_cp + OutName);
      return false;
    }
    Count -= got;
  }
  return true;
}
}  // namespace

// The data after the removed block is never lost: the new file is written aside from the file
// itself and renamed over it only when every byte was copied and it was closed without error.
void FileCutBlock(const std::string& FileName, int64_t Len1, int64_t Len2, bool KeepBackup) {
  if (!platform::IsRegularFile(FileName)) {
    WARNAbs("FileCutBlock: файл ["_cp + FileName + "] не существует!"_cp);
    return;
  }
  if (KeepBackup && BackupKeep(FileName) == FileName) {
    WARNAbs("FileCutBlock: файл ["_cp + FileName + "] не изменен: нет резервной копии"_cp);
    return;
  }
  const std::string sys = platform::SysPath(FileName);
  if (const std::string refusal = WriteRefusal(sys); !refusal.empty()) {
    WARNAbs("FileCutBlock: файл ["_cp + FileName + "] не изменен ("_cp + refusal + ")");
    return;
  }
  // the copy beside the file the name's links lead to
  const std::string target = platform::FromSysPath(WriteTargetOf(sys));
  RemoveStaleTempCopiesMarked(platform::SysPath(target), ".cut~");
  const std::string tmp = target + ".cut~" + std::to_string(::getpid());
  int in = OpenSys(FileName, O_RDONLY);
  if (in < 0) {
    WARNAbs("FileCutBlock: Не удается открыть файл"_cp + kCrLf + "<" + FileName + "> Handle=" +
            Num(in));
    return;
  }
  struct stat st;
  mode_t perm = 0666;
  int64_t size = 0;
  if (::fstat(in, &st) == 0) {
    size = static_cast<int64_t>(st.st_size);
    // The copy is created with the file's own mode, so that it isn't open to more users than the
    // file while it is being filled.
    perm = st.st_mode & 07777;
  }
  int out = OpenSys(tmp, O_WRONLY | O_CREAT | O_TRUNC, perm);
  if (out < 0) {
    ::close(in);
    WARNAbs("Не удается создать файл "_cp + FileName + " Handle=" + Num(out) + " (" +
            std::strerror(errno) + ")");
    return;
  }
  // Len1 is limited first, because the bound for Len2 depends on it. For a file of 100 bytes, Len1
  // = 80 and Len2 = 50 become 80 and 20: the end is cut off and the second copy moves 0 bytes.
  Len1 = std::clamp<int64_t>(Len1, 0, size);
  Len2 = std::clamp<int64_t>(Len2, 0, size - Len1);
  std::vector<char> buf(65536);
  bool ok = FileCopy(in, out, Len1, FileName, size, FileName, buf);
  // Jumps over the removed block. The first copy left the position at Len1, and the second goes on
  // from wherever this seek ends.
  if (ok) ok = ::lseek(in, Len1 + Len2, SEEK_SET) == Len1 + Len2;
  if (ok) ok = FileCopy(in, out, size - Len1 - Len2, FileName, size, FileName, buf);
  ::close(in);
  if (::close(out) != 0) ok = false;
  std::string why;
  if (ok) ok = PutCopyInPlace(platform::SysPath(tmp), sys, &why);
  if (!ok) {
    ::unlink(platform::SysPath(tmp).c_str());
    WARNAbs("FileCutBlock: ошибка при копировании, файл ["_cp + FileName + "] не изменен"_cp);
  }
}

bool FileRd256(const std::string& FileName, void* Buffer) {
  // The buffer must have room for 256 bytes. It is cleared first, so a shorter file is followed by
  // zeros and still counts as read.
  std::memset(Buffer, 0, 256);
  if (!platform::IsRegularFile(FileName)) {
    WARNAbs("FileRd256 - файл <"_cp + FileName + "> не существует!"_cp);
    return false;
  }
  int fd = OpenSys(FileName, O_RDONLY);
  if (fd < 0) {
    IOLastErr = platform::DosErrorFromErrno(errno);
    return false;
  }
  IOLastErr = 0;
  FdGuard g{fd};
  auto* p = static_cast<char*>(Buffer);
  size_t have = 0;
  while (have < 256) {
    ssize_t r = ::read(fd, p + have, 256 - have);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) RaiseIO(platform::DosErrorFromErrno(errno), "read", FileName);
    if (r == 0) break;
    have += static_cast<size_t>(r);
  }
  CloseFd(g.release(), FileName);
  return true;
}

namespace {
// The table may be larger than N x M; only its first N rows and M columns are used. The test must
// come before the memcpy and the offsets, which check nothing themselves.
bool TableFits(const TARe2& A, int32_t N, int32_t M) {
  if (N < 0 || M < 0 || A.size() < static_cast<size_t>(N)) return false;
  for (int32_t i = 0; i < N; ++i)
    if (A[static_cast<size_t>(i)].size() < static_cast<size_t>(M)) return false;
  return true;
}
}  // namespace

bool WrTARe2(const TARe2& A, int32_t N, int32_t M, const std::string& FileName) {
  if (!TableFits(A, N, M)) {
    WARNAbs("WrTARe2.ERR: таблица меньше "_cp + Num(N) + " x " + Num(M) + ", файл <"_cp + FileName +
            "> не записан"_cp);
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(M) * sizeof(double);
  // The file is bare doubles row by row, in the machine's own byte order and without a header: a 2
  // x 3 table takes 48 bytes. N and M are not stored, so the reader has to know them.
  std::string bytes(rowBytes * static_cast<size_t>(N), '\0');
  for (int32_t i = 0; i < N; ++i)
    std::memcpy(bytes.data() + rowBytes * static_cast<size_t>(i), A[static_cast<size_t>(i)].data(),
                rowBytes);
  // through a copy renamed over the file: a failed write leaves the earlier table
  std::string why;
  if (!WriteFileBytes(platform::SysPath(FileName), bytes.data(), bytes.size(), &why)) {
    IOLastErr = platform::DosErrorFromErrno(errno);
    WARNAbs("WrTARe2.ERR: Не удается создать файл <"_cp + FileName + "> Handle=-1 (" + why + ")");
    return false;
  }
  return true;
}

bool RdTARe2(TARe2& A, int32_t N, int32_t M, const std::string& FileName) {
  if (!platform::IsRegularFile(FileName)) {
    WARNAbs("RdTARe2 - файл <"_cp + FileName + "> не существует!"_cp);
    return false;
  }
  if (!TableFits(A, N, M)) {
    WARNAbs("RdTARe2.ERR: таблица меньше "_cp + Num(N) + " x " + Num(M) + ", файл <"_cp + FileName +
            "> не прочитан"_cp);
    return false;
  }
  int fd = OpenSys(FileName, O_RDONLY);
  IOLastErr = fd < 0 ? platform::DosErrorFromErrno(errno) : 0;
  if (fd < 0) return false;
  FdGuard g{fd};
  const size_t rowBytes = static_cast<size_t>(M) * sizeof(double);
  std::vector<double> row(static_cast<size_t>(M));
  int64_t off = 0;
  // Rows are read into a staging row first, so a short file raises before a row is half filled.
  for (int32_t i = 0; i < N; ++i, off += static_cast<int64_t>(rowBytes)) {
    // Row i starts at i times the row size, so with M = 3 row 2 lies at 48. When a short file
    // raises, the earlier rows of A are already replaced; bytes beyond N rows are ignored.
    PReadAll(fd, row.data(), rowBytes, off, FileName);
    std::copy(row.begin(), row.end(), A[static_cast<size_t>(i)].begin());
  }
  CloseFd(g.release(), FileName);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Record files

namespace {

bool WriteRecord(const std::string& FileName, int64_t HeadSize, int32_t RecSize, int64_t TailSize,
                 int32_t I, const void* Rec, bool plain) {
  const char* tag = plain ? "RAWrRec" : "RAWrRec1";
  if (RecSize <= 0) {  // the record count would divide by zero
    IOLastErr = 996;
    RALastErrText = std::string(tag) + "(<" + FileName + ">) ERR: I=" + Num(I) +
                    " RecSize=" + Num(RecSize) + "!!!";
    WARNAbs(RALastErrText);
    return false;
  }
  int fd = OpenSys(FileName, O_RDWR);
  int32_t code = fd < 0 ? platform::DosErrorForPath(errno, FileName) : 0;
  // Only the plain form creates a missing file; RAWrRec1 reports the error and returns false.
  if (plain && code == 2) {
    fd = OpenSys(FileName, O_RDWR | O_CREAT);
    code = fd < 0 ? platform::DosErrorForPath(errno, FileName) : 0;
  }
  IOLastErr = code;
  if (fd < 0) return false;
  FdGuard g{fd};
  const int64_t size = SizeOfFd(fd);
  // An incomplete record at the end is not counted. With a head of 10, records of 20, a tail of 5
  // and 55 bytes in all, this gives (55 - 10 - 5) / 20 = 2.
  const int64_t nRec = (size - HeadSize - TailSize) / RecSize;
  if (I < 1 || I > nRec + 1) {
    ::close(g.release());
    // A bad index is described by the plain form alone; after RAWrRec1 only the returned false
    // tells of it.
    if (plain) {
      IOLastErr = 99999;
      RALastErrText = "RAWrRec IRec=" + Num(I) + " NRec=" + Num(nRec) + " HeadSize=" +
                      Num(HeadSize) + " FileSize=" + Num(size);
    }
    return false;
  }
  std::vector<char> tail;
  // The tail must be read before the record is written over it. With the numbers above, record 3
  // goes to offset 50, where the tail lies; the tail is kept aside and written again at 70, and
  // the file grows to 75 bytes.
  if (I == nRec + 1 && TailSize > 0) {
    int64_t t = std::min(TailSize, size);
    tail.resize(static_cast<size_t>(t));
    PReadAll(fd, tail.data(), tail.size(), size - t, FileName);
  }
  const int64_t off = static_cast<int64_t>(I - 1) * RecSize + HeadSize;
  const auto* p = static_cast<const char*>(Rec);
  if (plain) {
    PWriteAll(fd, p, static_cast<size_t>(RecSize), off, FileName);
  } else {
    for (int64_t done = 0; done < RecSize;) {
      int64_t piece = std::min<int64_t>(4096, RecSize - done);
      PWriteAll(fd, p + done, static_cast<size_t>(piece), off + done, FileName);
      done += piece;
    }
  }
  if (!tail.empty()) PWriteAll(fd, tail.data(), tail.size(), off + RecSize, FileName);
  CloseFd(g.release(), FileName);
  if (plain) {
    IOLastErr = 0;
    RALastErrText.clear();
  }
  return true;
}

// Reading opens the file read-only: a record file that may not be written can still be read.
bool ReadRecord(const std::string& FileName, int64_t HeadSize, int32_t RecSize, int32_t I, void* Rec,
                bool plain) {
  const int64_t bufSize = plain ? 80000 : 10700000;
  const std::string tag = plain ? "RARdRec" : "RARdRec1";
  if (RecSize > bufSize) {
    RALastErrText = tag + " ERR: RecSize=" + Num(RecSize) + " > BufferSize=" + Num(bufSize);
    WARNAbs(RALastErrText);
    IOLastErr = 998;
    return false;
  }
  if (RecSize <= 0) {
    RALastErrText = "RARdRec(<" + FileName + ">) ERR: I=" + Num(I) + " RecSize=" + Num(RecSize) +
                    "!!! " + " BufferSize=" + Num(bufSize);
    WARNAbs(RALastErrText);
    IOLastErr = 996;
    return false;
  }
  if (FileName.empty()) {
    if (plain) {
      RALastErrText = "RARdRec ERR: FileName=<>" + kCrLf + "I=" + Num(I) + " RecSize=" +
                      Num(RecSize) + " > BufferSize=" + Num(bufSize);
      WARNAbs(RALastErrText);
    } else {
      WARNAbs("proc cvFile.RARdRec1 вызвана с пустым именем файла!"_cp);
    }
    IOLastErr = 997;
    return false;
  }
  int fd = OpenSys(FileName, O_RDONLY);
  IOLastErr = fd < 0 ? platform::DosErrorForPath(errno, FileName) : 0;
  if (fd < 0) return false;
  FdGuard g{fd};
  const int64_t size = SizeOfFd(fd);
  const int64_t nRec = (size - HeadSize) / RecSize;
  // One record past the last whole one may be read. For 250 bytes in records of 100, I = 3 gives
  // the last 50 bytes followed by 50 zeros, and I = 4 is refused.
  if (I < 1 || I > nRec + 1) {
    ::close(g.release());
    RALastErrText = "RARdRec I=" + Num(I) + " Not in [1.." + Num(nRec) + "]";
    return false;
  }
  // The record is gathered here and copied out at the end, so Rec stays untouched when a read
  // raises. The zero filling supplies the part beyond the end of the file.
  std::vector<char> stage(static_cast<size_t>(RecSize), 0);
  const int64_t off = static_cast<int64_t>(I - 1) * RecSize + HeadSize;
  const int64_t avail = std::clamp<int64_t>(size - off, 0, RecSize);
  for (int64_t done = 0; done < avail;) {
    int64_t piece = std::min<int64_t>(4096, avail - done);
    PReadAll(fd, stage.data() + done, static_cast<size_t>(piece), off + done, FileName);
    done += piece;
  }
  CloseFd(g.release(), FileName);
  std::memcpy(Rec, stage.data(), stage.size());
  RALastErrText.clear();
  return true;
}

}  // namespace

bool RAWrRec(const std::string& FileName, int64_t HeadSize, int32_t RecSize, int64_t TailSize,
             int32_t I, const void* Rec) {
  return WriteRecord(FileName, HeadSize, RecSize, TailSize, I, Rec, true);
}

bool RAWrRecNT(const std::string& FileName, int64_t HeadSize, int32_t RecSize, int32_t I,
               const void* Rec) {
  return RAWrRec(FileName, HeadSize, RecSize, 0, I, Rec);
}

bool RAWrRec1(const std::string& FileName, int64_t HeadSize, int32_t RecSize, int64_t TailSize,
              int32_t I, const void* Rec) {
  return WriteRecord(FileName, HeadSize, RecSize, TailSize, I, Rec, false);
}

bool RAWrRec1NT(const std::string& FileName, int64_t HeadSize, int32_t RecSize, int32_t I,
                const void* Rec) {
  return RAWrRec1(FileName, HeadSize, RecSize, 0, I, Rec);
}

bool RARdRec(const std::string& FileName, int64_t HeadSize, int32_t RecSize, int32_t I, void* Rec) {
  return ReadRecord(FileName, HeadSize, RecSize, I, Rec, true);
}

bool RARdRecF(const std::string& FileName, int64_t HeadSize, int32_t RecSize, int32_t I, void* Rec) {
  return RARdRec(FileName, HeadSize, RecSize, I, Rec);
}

bool RARdRec1(const std::string& FileName, int64_t HeadSize, int32_t RecSize, int32_t I, void* Rec) {
  return ReadRecord(FileName, HeadSize, RecSize, I, Rec, false);
}

bool RARdRec1F(const std::string& FileName, int64_t HeadSize, int32_t RecSize, int32_t I,
               void* Rec) {
  return RARdRec1(FileName, HeadSize, RecSize, I, Rec);
}

// Scans in blocks of 4096 bytes, read as records behind Offset. Position is written only when a
// differing byte turns up, so the caller sets it beforehand to recognise the other case.
void RAFindNot(const std::string& FileName, int64_t Offset, uint8_t Value, int64_t& Position) {
  unsigned char buf[4096];
  for (int32_t i = 1;; ++i) {
    if (!RARdRec(FileName, Offset, 4096, i, buf)) return;
    for (int k = 0; k < 4096; ++k)
      if (buf[k] != Value) {
        Position = Offset + static_cast<int64_t>(i - 1) * 4096 + k;
        return;
      }
  }
}

// ---------------------------------------------------------------- case-insensitive lookup

namespace {

std::string WithSlash(const std::string& Folder) {
  std::string f = SlashPath(Folder);
  // An empty folder stays empty, or a relative path would turn into one from the root. Unlike
  // DirSlash, this doesn't ask the disk.
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

// The entry of Folder whose name equals Name without regard to case; empty when none.
std::string EntryNoCase(const std::string& Folder, const std::string& Name) {
  std::vector<platform::TDirEntry> entries;
  if (!platform::ReadDirEntries(Folder, entries)) return std::string();
  const std::string want = UpCaseStrCyr(Name);
  for (const auto& e : entries) {
    if (e.Name == "." || e.Name == "..") continue;
    // When several names differ only in case, the first one the folder listing delivers wins. An
    // exact match is not preferred here; FindNoCase tests for that before calling.
    if (UpCaseStrCyr(e.Name) == want) return e.Name;
  }
  return std::string();
}

}  // namespace

// Walks Rel level by level and puts in the spelling found on disk. With "Sub" in "/d", the path
// "SUB/new.txt" gives "/d/Sub/new.txt" even if there is no such file yet, so the result also
// serves for creating one.
std::string FindNoCase(const std::string& Folder, const std::string& Rel) {
  const std::string rel = SlashPath(Rel);
  // a path given whole ("/" and a name) is not put under Folder
  const bool whole = rel.size() > 1 && rel[0] == '/' && rel[1] != '/';
  std::string cur = whole ? std::string("/") : WithSlash(Folder);
  const bool trailing = !rel.empty() && rel.back() == '/';
  {
    // a path that exists as written is the answer: one look-up, not one per level
    std::string direct = cur;
    bool any = false;
    for (size_t p = 0; p < rel.size();) {
      size_t e = rel.find('/', p);
      if (e == std::string::npos) e = rel.size();
      // Empty parts from doubled slashes are skipped, here and in the walk below, so both build
      // the same kind of path.
      if (e > p) {
        if (any) direct += '/';
        direct.append(rel, p, e - p);
        any = true;
      }
      p = e + 1;
    }
    if (any && platform::PathExists(direct)) return trailing ? direct + '/' : direct;
  }
  bool found = true;
  bool first = true;
  size_t p = 0;
  while (p < rel.size()) {
    size_t e = rel.find('/', p);
    if (e == std::string::npos) e = rel.size();
    const std::string comp = rel.substr(p, e - p);
    p = e + 1;
    if (comp.empty()) continue;
    if (!first) cur += '/';
    first = false;
    if (found && !platform::PathExists(cur + comp)) {
      const std::string real = EntryNoCase(cur, comp);
      if (!real.empty()) {
        cur += real;
        continue;
      }
      // Below a level that doesn't exist there is nothing to look up, so the remaining parts are
      // added as given and no further folder is read.
      found = false;
    }
    cur += comp;
  }
  if (trailing && !first) cur += '/';
  return cur;
}

namespace {
// A process that still runs: one that exists and has not ended as a zombie (a zombie whose
// parent never reaps it, as under an init that does not, writes nothing more).
bool ProcessRuns(int32_t Pid) {
  // Signal 0 sends nothing and only tests for the process. An error other than ESRCH, such as a
  // lack of rights to another user's process, means that it exists.
  if (::kill(Pid, 0) == -1 && errno == ESRCH) return false;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(Pid));
  FILE* f = std::fopen(path, "r");
  // Without the status file the process is taken as running: keeping a dead copy costs little,
  // deleting a live one would spoil a write.
  if (!f) return true;
  char buf[512];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // "pid (comm) S ...": the state follows the last ')'
  const char* p = std::strrchr(buf, ')');
  return !(p && p[1] == ' ' && p[2] == 'Z');
}
}  // namespace

void RemoveStaleTempCopies(const std::string& File) { RemoveStaleTempCopiesMarked(File, ".tmp~"); }

void RemoveStaleTempCopiesMarked(const std::string& File, const std::string& Marker) {
  namespace fs = std::filesystem;
  const fs::path f(File);
  const std::string prefix = f.filename().string() + Marker;
  std::error_code ec;
  // The error-code forms don't throw: a folder that can't be read, or a File without a folder
  // part, ends the loop without removing anything.
  for (fs::directory_iterator it(f.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.rfind(prefix, 0) != 0) continue;
    // "<pid>", or "<pid><Marker><pid>": a copy's own copy, left when the process was killed
    // while it wrote the copy through a copy of its own
    std::string rest = n.substr(prefix.size());
    if (const size_t at = rest.find(Marker); at != std::string::npos) {
      // "a.tmp~12.tmp~12" leaves "12.tmp~12", whose two halves agree, and is judged by process 12.
      // If they differ, the name is left alone.
      if (rest.substr(at + Marker.size()) != rest.substr(0, at)) continue;
      rest.resize(at);
    }
    int32_t code = 0;
    const int32_t pid = ValIntCode(rest, code);
    // What follows the marker must be a positive number. Copies of this process are left alone
    // too, since another of its threads may be writing one.
    if (code != 0 || pid <= 0 || pid == static_cast<int32_t>(::getpid())) continue;
    if (!ProcessRuns(pid)) {
      std::error_code e2;
      // A failed removal is ignored, as the clean-up must not hinder the write it precedes. If a
      // dead process's number is in use again, the copy stays until a later call.
      fs::remove(it->path(), e2);
    }
  }
}
