#include "scans/cvSessions.h"

#include <dirent.h>
#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "foundation/cvFile.h"
#include "foundation/cvTempCopy.h"
#include "foundation/cvIntOf.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "platform/FileErr.h"
#include "scans/cvFitsCard.h"

namespace sessions {
namespace fs = std::filesystem;

int ReadCards(const std::string& File, int64_t Offset, TStringList& Cards);
std::vector<std::pair<bool, std::string>> ListTyped(const std::string& Folder);

namespace {

// Descriptors closed together: each run of consecutive numbers in one close_range call (every
// number of a run is one of ours, so no other descriptor is touched).
class TFdCloser {
 public:
  TFdCloser() = default;
  TFdCloser(const TFdCloser&) = delete;
  TFdCloser& operator=(const TFdCloser&) = delete;
  ~TFdCloser() { Flush(); }
  // Fd stays open until the next Add (or Flush) at the earliest.
  void Add(int Fd) {
    if (Fd < 0) return;
    if (n_ == kMax) Flush();
    fds_[n_++] = Fd;
  }
  void Flush() {
    std::sort(fds_, fds_ + n_);
    for (int i = 0; i < n_;) {
      int j = i;
      while (j + 1 < n_ && fds_[j + 1] == fds_[j] + 1) ++j;
      if (j == i || ::close_range(static_cast<unsigned>(fds_[i]), static_cast<unsigned>(fds_[j]), 0) != 0)
        for (int k = i; k <= j; ++k) ::close(fds_[k]);
      i = j + 1;
    }
    n_ = 0;
  }

 private:
  static constexpr int kMax = 32;
  int fds_[kMax];
  int n_ = 0;
};

// Each entry of an open folder, read straight into a buffer on the stack (no directory stream:
// its buffer, status and flags calls, for a folder read once), to Each(const dirent64&).
template <class F>
void ForEachEntry(int Fd, F&& Each) {
  alignas(8) char buf[16384];
  for (;;) {
    const long got = ::syscall(SYS_getdents64, Fd, buf, sizeof buf);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(buf + at);
      at += e->d_reclen;
      Each(*e);
    }
  }
}

}  // namespace

std::string FirstFitsAt(int Dir, const std::string& SysFolder);
std::string LeastFits(int Fd);

namespace {

const std::string kCrLf = "\r\n";
constexpr int32_t kMaxCards = 600;
constexpr uint64_t kEndKey = 0x2020202020444E45ull;  // "END     " read as a little-endian number

bool DigitsOrUnderscore(const std::string& S) {
  for (char c : S)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '_')) return false;
  return !S.empty();
}

bool IsFile(const std::string& F) { return platform::IsRegularFile(F); }

// A main header read into one buffer (80-byte cards up to END, at most kMaxCards); keys looked
// up along it. One object serves file after file (its buffers reused).
struct THead {
  std::vector<char> Mem;  // the cards read, Size bytes of it
  size_t Size = 0;
  TStringList Cards;  // made only for the header reader's warnings
  bool Listed = false;
  struct TKey {
    uint64_t Key;
    uint8_t Size;
  };
  std::vector<TKey> Keys;  // per card: its key's bytes and length
  std::vector<uint32_t> Slots;  // open addressing by key: 1 + the key's first card (0 free)
  // N (<= 8) bytes from P as a number; P has 8 bytes readable.
  static uint64_t Pack(const char* P, size_t N) {
    uint64_t k;
    std::memcpy(&k, P, 8);
    return N == 8 ? k : k & ((uint64_t{1} << (8 * N)) - 1);
  }
  // The high bit of each byte of W above ' ' (as an unsigned character).
  static uint64_t Above(uint64_t W) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull,
                       kTo80 = 0x5F5F5F5F5F5F5F5Full;  // 0x21 + 0x5F = 0x80
    return (((W & kLow7) + kTo80) | W) & kHigh;
  }
  size_t Slot(uint64_t K, size_t N) const {
    return static_cast<size_t>(((K ^ N) * 0x9E3779B97F4A7C15ull) >> 40) & (Slots.size() - 1);
  }
  // -1 the file does not open (or is a folder), 0 no END in its header, 1 read. Its descriptor
  // goes to Closer. Dir: a folder's descriptor (or AT_FDCWD), SysName relative to it. Blocks:
  // the blocks read by the first call (the last file of the kind's header), set to this one's.
  int ReadAt(int Dir, const std::string& SysName, TFdCloser& Closer, size_t& Blocks);
  const char* Card(size_t C) const { return Mem.data() + C * 80; }
  // A key of N (<= 8) characters as a number (as the cards' keys are packed).
  static uint64_t PackKey(const char* Key, size_t N) {
    uint64_t k = 0;
    for (size_t i = 0; i < N && i < 8; ++i)
      k |= static_cast<uint64_t>(static_cast<unsigned char>(Key[i])) << (8 * i);
    return k;
  }
  // The first card of a key of N (<= 8) characters (-1 none).
  int Find(const char* Key, size_t N) const { return N > 8 ? -1 : Find(PackKey(Key, N), N); }
  // The same for the key packed as K.
  int Find(uint64_t k, size_t N) const {
    if (N > 8 || Slots.empty()) return -1;
    for (size_t h = Slot(k, N); Slots[h] != 0; h = (h + 1) & (Slots.size() - 1)) {
      const TKey& x = Keys[Slots[h] - 1];
      if (x.Key == k && x.Size == N) return static_cast<int>(Slots[h] - 1);
    }
    return -1;
  }
  // A card's value as CardValue gives it: after the first "=", the next 22 characters and the
  // rest up to "/", unquoted and trimmed. Without a quote it is a plain span of the card: B, E
  // set and 1; 2 with a quote (the value then through CardValue); 0 without "=" (no value).
  int Span(size_t C, const char*& B, const char*& E) const {
    const char* card = Card(C);
    const char* eq = card[8] == '=' ? card + 8 : static_cast<const char*>(std::memchr(card, '=', 80));
    if (!eq) return 0;
    const char* b = eq + 1;
    const char* e = card + 80;
    if (e - b > 22) {
      const char* slash = static_cast<const char*>(std::memchr(b + 22, '/', static_cast<size_t>(e - b - 22)));
      if (slash) e = slash;
    }
    if (std::memchr(b, '\'', static_cast<size_t>(e - b))) return 2;
    // the leading blanks of a right-justified value eight at a time
    while (e - b >= 8 && Above(Pack(b, 8)) == 0) b += 8;
    while (b < e && static_cast<unsigned char>(*b) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(e[-1]) <= ' ') --e;
    B = b;
    E = e;
    return 1;
  }
  std::string Value(size_t C) const {
    const char *b = nullptr, *e = nullptr;
    switch (Span(C, b, e)) {
      case 1: return std::string(b, e);
      case 2: return CardValue(std::string(Card(C), 80));
      default: return "";
    }
  }
  std::string S(const std::string& Key) const {
    const int c = Find(Key.data(), Key.size());
    return c < 0 ? std::string() : Value(static_cast<size_t>(c));
  }
  const TStringList& List() {
    if (!Listed)
      for (size_t i = 0; i + 80 <= Size; i += 80) Cards.Add(std::string(Mem.data() + i, 80));
    Listed = true;
    return Cards;
  }
};

int THead::ReadAt(int Dir, const std::string& SysName, TFdCloser& Closer, size_t& Blocks) {
  Size = 0;
  Keys.clear();
  Slots.clear();
  Cards.Clear();
  Listed = false;
  const int fd = ::openat(Dir, SysName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  Closer.Add(fd);
  // as many blocks as the last header of the kind took, then two a call, straight into the
  // buffer and taken block by block
  constexpr size_t kBlock = 2880, kMax = static_cast<size_t>(kMaxCards) * 80;
  size_t chunkSize = std::clamp<size_t>(Blocks, 1, 4) * kBlock;
  int64_t off = 0;
  int r = 0;
  bool done = false;
  while (!done && Size < kMax) {
    if (Mem.size() < Size + chunkSize) Mem.resize(Size + chunkSize);
    char* chunk = Mem.data() + Size;
    const ssize_t read = ::pread(fd, chunk, chunkSize, off);
    chunkSize = 2 * kBlock;
    if (read < 0 && errno == EISDIR) return -1;
    if (read < 80) break;
    for (ssize_t from = 0; from < read && Size < kMax; from += static_cast<ssize_t>(kBlock)) {
      const ssize_t got = std::min<ssize_t>(static_cast<ssize_t>(kBlock), read - from);
      if (got < 80) {
        done = true;
        break;
      }
      // the block's cards sit at chunk + from; the kept ones end at Size
      const char* block = chunk + from;
      bool end = false;
      ssize_t i = 0;
      for (; i + 80 <= got && !end; i += 80) end = Pack(block + i, 8) == kEndKey;
      if (Mem.data() + Size != block) std::memmove(Mem.data() + Size, block, static_cast<size_t>(i));
      Size += static_cast<size_t>(i);
      if (end) {
        r = 1;
        done = true;
        break;
      }
    }
    off += read;
  }
  Size = std::min(Size, kMax);
  if (r == 1) Blocks = (Size + kBlock - 1) / kBlock;
  // the cards' keys packed once, trimmed as the header reader's lookup trims them (CardLookupKey):
  // a lookup compares numbers
  Keys.reserve(Size / 80);
  for (size_t i = 0; i < Size; i += 80) {
    // the first and the last byte above ' ' of the key's eight
    const uint64_t w = Pack(Mem.data() + i, 8), m = Above(w);
    if (m == 0) {
      Keys.push_back({0, 0});
      continue;
    }
    const int a = std::countr_zero(m) / 8, n = 8 - std::countl_zero(m) / 8;
    const uint64_t k = w >> (8 * a);
    Keys.push_back({n - a == 8 ? k : k & ((uint64_t{1} << (8 * (n - a))) - 1), static_cast<uint8_t>(n - a)});
  }
  size_t cap = 16;
  while (cap < 2 * Keys.size()) cap *= 2;
  Slots.assign(cap, 0);
  for (size_t c = 0; c < Keys.size(); ++c)
    for (size_t h = Slot(Keys[c].Key, Keys[c].Size);; h = (h + 1) & (cap - 1)) {
      if (Slots[h] == 0) {
        Slots[h] = static_cast<uint32_t>(c + 1);
        break;
      }
      const TKey& x = Keys[Slots[h] - 1];
      if (x.Key == Keys[c].Key && x.Size == Keys[c].Size) break;  // the first card of a key counts
    }
  return r;
}

// A card value as ValRealCode reads it; a plain one (no sign inside) without its copies.
bool RealOf(std::string_view V, double& X) {
  int32_t code = 0;
  bool sign = false;
  for (size_t i = 1; i < V.size() && !sign; ++i) sign = V[i] == '+' || V[i] == '-';
  if (!sign) {
    X = ValRealPlainCode(V, code);
    if (code == 0) return true;
  }
  X = ValRealCode(std::string(V), code);
  return code == 0;
}

// A key's real value; absent (or no number): 0 and, when Loud, the header reader's warning.
double KeyRAt(THead& H, const char* Key, size_t N, uint64_t Packed, bool Loud) {
  const int c = H.Find(Packed, N);
  if (c >= 0) {
    double x = 0;
    const char *b = nullptr, *e = nullptr;
    const int how = H.Span(static_cast<size_t>(c), b, e);
    // a plain span read straight from the card; a quoted value through CardValue
    if (how == 1 && b < e && RealOf(std::string_view(b, static_cast<size_t>(e - b)), x)) return x;
    if (how == 2) {
      const std::string v = H.Value(static_cast<size_t>(c));
      if (!v.empty() && RealOf(v, x)) return x;
    }
  }
  return Loud ? GetFITKeyRAll(Key, &H.List()) : GetFITKeyRDef(Key, &H.List(), 0);
}
// (a key written out: its length and number known where it is called)
template <size_t N>
inline double KeyR(THead& H, const char (&Key)[N], bool Loud) {
  return KeyRAt(H, Key, N - 1, THead::PackKey(Key, N - 1), Loud);
}

std::string Fix(int D, double X) { return FDecSt(D, X); }
std::string IntText(double X) { return IntStr(IntClamp<int32_t>(std::nearbyint(X))); }

// A column's place, looked up once per call site; a row's cell by place.
#define CV_COL(Name)                                   \
  ([]() -> int32_t {                                  \
    static const int32_t i = SessionColumnIndex(Name); \
    return i;                                         \
  }())
void Put(TSessionRow& R, int32_t Col, std::string Text) {
  if (Col >= 0) R.Values[static_cast<size_t>(Col)] = std::move(Text);
}

// The own-file columns of a row (absent keys 0, silently).
void OwnColumns(THead& H, TSessionRow& R) {
  auto k = [&](const auto& K) { return KeyR(H, K, false); };
  Put(R, CV_COL("GxFITS_maxB"), IntText(std::max(std::fabs(k("HL_N_MA")), std::fabs(k("HL_S_MA")))));
  Put(R, CV_COL("GxFITS_CB0"), Fix(3, k("CB0")));
  Put(R, CV_COL("GxFITS_VW1"), Fix(4, k("VW1")));
  Put(R, CV_COL("GxFITS_VW2"), Fix(4, k("VW2")));
  Put(R, CV_COL("GxFITS_pLimb"), Fix(2, k("pLimb")));
  Put(R, CV_COL("GxFITS_pU"), Fix(2, k("pU")));
  Put(R, CV_COL("GxFITS_ppu"), Fix(2, k("ppu")));
  Put(R, CV_COL("GxFITS_pB077"), Fix(2, k("pB077")));
  Put(R, CV_COL("GxFITS_pB007"), Fix(2, k("pB007")));
  Put(R, CV_COL("GxFITS_minC"), Fix(3, k("minCB0")));
  Put(R, CV_COL("GxFITS_tDura"), Fix(2, k("tDura")));
  Put(R, CV_COL("GxFITS_tDay"), Fix(4, k("tDay")));
  static const int32_t tt[6] = {CV_COL("GxFITS_TT1"), CV_COL("GxFITS_TT2"), CV_COL("GxFITS_TT3"),
                                CV_COL("GxFITS_TT4"), CV_COL("GxFITS_TT5"), CV_COL("GxFITS_TT6")};
  static const char ttKey[6][5] = {"TT_1", "TT_2", "TT_3", "TT_4", "TT_5", "TT_6"};
  for (int i = 0; i < 6; ++i) Put(R, tt[i], Fix(4, k(ttKey[i])));
  Put(R, CV_COL("GxFITS_SolXC"), Fix(1, k("SOLXC_LM")));
  const std::string mi = H.S("dVCmi"), ma = H.S("dVCma");
  Put(R, CV_COL("GxFITS_dVmi"), mi.empty() ? "[]" : mi);
  Put(R, CV_COL("GxFITS_dVma"), ma.empty() ? "[]" : ma);
  Put(R, CV_COL("GxFITS_BML1"), Fix(1, k("maBML1")));
  Put(R, CV_COL("GxFITS_BML2"), Fix(1, k("maBML2")));
  Put(R, CV_COL("GxFITS_maBIV"), Fix(1, k("maBIV")));
  Put(R, CV_COL("GxFITS_miBIV"), Fix(1, k("miBIV")));
}

void MEColumns(THead& H, TSessionRow& R) {
  const double xc = KeyR(H, "XCEN", true), yc = KeyR(H, "YCEN", true),
               rs = KeyR(H, "SOLAR_RA", true);
  Put(R, CV_COL("GxFITS_Xcen"), Fix(1, xc));
  Put(R, CV_COL("GxFITS_Ycen"), Fix(1, yc));
  Put(R, CV_COL("GxFITS_RSun"), Fix(1, rs));
  double lat = 0, lon = 0, ang = 0;
  DiscPosition(xc, yc, rs, lat, lon, ang);
  Put(R, CV_COL("GxFITS_lat"), Fix(1, lat));
  Put(R, CV_COL("GxFITS_long"), Fix(1, lon));
  Put(R, CV_COL("GxFITS_Angle"), Fix(1, ang));
}

// The scan's columns from the first slit file (NAxis1: the row's first map file's, or 0). The
// folder's system name is relative to Dir.
void ScanColumns(int Dir, const std::string& SysScanFolder, int32_t NAxis1, TSessionRow& R,
                 THead& h, TFdCloser& Closer, size_t& Blocks) {
  // the scan folder opened once: listed, and its slit file opened relative to it
  const int fd = ::openat(Dir, SysScanFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  Closer.Add(fd);
  const std::string f = LeastFits(fd);
  if (f.empty()) return;
  if (h.ReadAt(fd, f, Closer, Blocks) <= 0) return;
  const int32_t bin = IntClamp<int32_t>(KeyR(h, "SCN_SUM", true));
  const double fovy = KeyR(h, "FOVY", true);
  const int32_t n = IntClamp<int32_t>(KeyR(h, "NSLITPOS", true));
  const double exp = KeyR(h, "EXPTIME", true);
  const int32_t p = bin > 0 ? n / bin : n;
  Put(R, CV_COL("GxFITS_bin"), IntStr(bin));
  Put(R, CV_COL("GxFITS_fovy"), ShortSt(4, fovy));
  Put(R, CV_COL("GxFITS_nX"), IntStr(n));
  Put(R, CV_COL("GxFITS_nRep"), IntStr(Repetitions(NAxis1, n, bin)));
  Put(R, CV_COL("GxFITS_exp"), ShortSt(3, exp));
  Put(R, CV_COL("GxFITS_Cadence"), ShortSt(3, p * exp / 60.0));
}

// One month folder into Out (both passes).
// First13: the first row (of all months so far) of each 13-character start of a session name.
bool FillMonth(const std::string& Month, TSessionFill& Out, TJob* Job, int64_t& Done,
               int64_t Total, std::unordered_map<std::string, size_t>& First13) {
  if (!platform::IsDirectory(Month)) {
    WARNAbs("Папка <"_cp + Month + "> не существует!"_cp + kCrLf + "Это странно!!!"_cp);
    Out.MissingMonth = true;
    return true;
  }
  const std::vector<std::pair<bool, std::string>> list = ListTyped(Month);
  for (const auto& [isFile, e] : list)
    if (e.size() >= 15 && DigitsOrUnderscore(e)) {
      TSessionRow r;
      r.DaTi = e;
      Put(r, CV_COL("GxFITS_DaTi"), e);
      First13.emplace(e.substr(0, 13), Out.Rows.size());
      Out.Rows.push_back(std::move(r));
    }
  // The month's files are reached relative to the month folder (shorter path walks); by their
  // full names when it cannot be opened so.
  const int dir = ::open(platform::SysPath(Month).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int at = dir >= 0 ? dir : AT_FDCWD;
  // (names below the month are digits and "_": their system names are themselves)
  auto sys = [&](const std::string& Rel) {
    return dir >= 0 ? Rel : platform::SysPath(Join(Month, Rel));
  };
  auto statAt = [&](const std::string& Rel, struct stat& St) {
    return ::fstatat(at, sys(Rel).c_str(), &St, 0) == 0;
  };
  // a name below the month made in one reused buffer: the parts joined, as sys gives it
  std::string rel;
  auto relName = [&](std::string_view A, std::string_view B, std::string_view C,
                     std::string_view D) -> const std::string& {
    rel.assign(A).append(B).append(C).append(D);
    if (dir < 0) rel = sys(rel);
    return rel;
  };
  struct TDirClose {
    int Fd;
    ~TDirClose() {
      if (Fd >= 0) ::close(Fd);
    }
  } closeDir{dir};
  // the session's descriptors closed a few sessions at a time; one header buffer for all files
  TFdCloser closer;
  THead h;
  size_t ownBlocks = 1, meBlocks = 1, slitBlocks = 1;
  for (const auto& [isFile, name] : list) {
    const std::string& e = name;
    const bool maybeFile = isFile;
    if (e.size() != 13) continue;
    const auto row = First13.find(e);
    if (row == First13.end()) continue;
    const auto it = Out.Rows.begin() + static_cast<std::ptrdiff_t>(row->second);
    struct stat st;
    if (maybeFile && !(statAt(e, st) && S_ISDIR(st.st_mode))) {
      WARNAbs("Папка <"_cp + Join(Month, e) + "> не существует!"_cp + kCrLf + "Этого не должно быть!!!"_cp);
      break;
    }
    if (Job && !Job->Step(Done, Total, it->DaTi)) {
      Out.Cancelled = true;
      return false;
    }
    ++Done;
    TSessionRow& r = *it;
    const std::string s = r.DaTi;
    bool first = true;
    int32_t naxis1 = 0;
    // A map file: its check when it opens, its values when its header reads.
    auto mapFile = [&](const std::string& SysRel, bool Own) {
      const int got = h.ReadAt(at, SysRel, closer, Own ? ownBlocks : meBlocks);
      if (got < 0) return;
      Put(r, Own ? CV_COL("GxFITS_CV") : CV_COL("GxFITS_ME"), "true");
      if (got == 0) return;
      if (first) {
        naxis1 = IntClamp<int32_t>(KeyR(h, "NAXIS1", false));
        Put(r, CV_COL("GxFITS_nnX"), IntStr(naxis1));
        Put(r, CV_COL("GxFITS_nY"), IntStr(IntClamp<int32_t>(KeyR(h, "NAXIS2", false))));
        first = false;
      }
      if (Own)
        OwnColumns(h, r);
      else
        MEColumns(h, r);
    };
    mapFile(relName(e, "/", e, ".fits"), true);
    mapFile(relName(e, "/", s, ".fits"), false);
    ScanColumns(at, relName(s, "", "", ""), naxis1, r, h, closer, slitBlocks);
    if (::fstatat(at, relName(e, "/", s, "_L2.1.fits").c_str(), &st, 0) == 0 && !S_ISDIR(st.st_mode))
      Put(r, CV_COL("GxFITS_M2"), "true");
  }
  return true;
}

// The month folders of a year among the root's entries, sorted.
std::vector<std::string> YearMonths(const std::vector<std::string>& RootList, const std::string& Year) {
  std::vector<std::string> m;
  for (const std::string& e : RootList)
    if (e.size() == 7 && DigitsOrUnderscore(e) && e.compare(0, 4, Year) == 0) m.push_back(e);
  std::sort(m.begin(), m.end());
  return m;
}

}  // namespace

std::vector<std::pair<bool, std::string>> ListTyped(const std::string& Folder) {
  // the entries read straight from the folder; a link or an entry of unknown type looked up
  // (a link to a folder counts as a folder)
  std::vector<std::pair<bool, std::string>> out;
  const int fd = ::open(platform::SysPath(Folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return out;
  ForEachEntry(fd, [&](const struct dirent64& E) {
    const char* n = E.d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) return;
    bool dir = E.d_type == DT_DIR;
    if (E.d_type == DT_UNKNOWN || E.d_type == DT_LNK) {
      struct stat st;
      dir = ::fstatat(fd, n, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    std::string name(n);
    const bool ascii = std::all_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    out.emplace_back(!dir, ascii ? std::move(name) : platform::FromSysPath(name));
  });
  ::close(fd);
  std::sort(out.begin(), out.end());
  return out;
}

bool IsMonthName(const std::string& Name) { return Name.size() == 7 && DigitsOrUnderscore(Name); }
bool IsSessionName(const std::string& Name) {
  return Name.size() >= 15 && DigitsOrUnderscore(Name);
}

std::string Join(const std::string& Root, const std::string& Name) {
  if (Root.empty()) return Name;
  const char last = Root.back();
  return last == '/' || last == '\\' ? Root + Name : Root + "/" + Name;
}

std::vector<std::string> ListSorted(const std::string& Folder) {
  std::vector<std::string> out;
  for (auto& [f, n] : ListTyped(Folder)) out.push_back(std::move(n));
  return out;
}

std::vector<std::string> MonthItems(const std::string& Root) {
  std::vector<std::string> years, months;
  std::string last;
  for (const std::string& e : ListSorted(Root)) {
    if (e.size() < 7 || !DigitsOrUnderscore(e)) continue;
    if (e.substr(0, 4) != last) {
      last = e.substr(0, 4);
      years.push_back(last);
    }
    months.push_back(e);
  }
  std::vector<std::string> out{"All"};
  out.insert(out.end(), years.begin(), years.end());
  out.insert(out.end(), months.begin(), months.end());
  return out;
}

std::string SessionYearMonth(const std::string& Name) {
  if (Name.size() != 15) return "";
  return Name.substr(0, 4) + "_" + Name.substr(4, 2);
}

void SplitDaTi(const std::string& Name, std::string& Da, std::string& Ti) {
  const size_t p = Name.find('_');
  Da = Name.substr(0, p);
  Ti = p == std::string::npos ? std::string() : Name.substr(p + 1);
}

std::string SessionFolder(const std::string& Root, const std::string& Name) {
  return Join(Join(Root, SessionYearMonth(Name)), Name);
}

std::string SessionMapFile(const std::string& Root, const std::string& Name, int32_t Kind) {
  const std::string o = Join(Join(Root, SessionYearMonth(Name)), Name.substr(0, 13));
  if (Kind == 1) return Join(o, Name.substr(0, 13) + ".fits");
  if (Kind == 2) return Join(o, Name + ".fits");
  return Join(o, Name + "_L2.1.fits");
}

std::string FirstFits(const std::string& Folder) {
  const std::string f = FirstFitsAt(AT_FDCWD, platform::SysPath(Folder));
  return f.empty() ? f : Join(Folder, platform::FromSysPath(f.substr(f.rfind('/') + 1)));
}

// The first *.fits file of a folder (system name relative to Dir): its system name relative to
// Dir ("<folder>/<file>"), empty when none.
std::string FirstFitsAt(int Dir, const std::string& SysFolder) {
  const int fd = ::openat(Dir, SysFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return "";
  const std::string best = LeastFits(fd);
  ::close(fd);
  return best.empty() ? best : SysFolder + "/" + best;
}

// The least *.fits name of an open folder (empty when none).
std::string LeastFits(int Fd) {
  std::string best;
  ForEachEntry(Fd, [&](const struct dirent64& E) {
    const size_t n = std::strlen(E.d_name);
    if (n > 5 && std::memcmp(E.d_name + n - 5, ".fits", 5) == 0 &&
        (best.empty() || best.compare(E.d_name) > 0))
      best.assign(E.d_name, n);
  });
  return best;
}

bool ReadHeaderCards(const std::string& File, int64_t Offset, TStringList& Cards) {
  return ReadCards(File, Offset, Cards) > 0;
}

int ReadCards(const std::string& File, int64_t Offset, TStringList& Cards) {
  const int fd = ::open(platform::SysPath(File).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;

  char block[2880];
  int32_t n = 0;
  bool end = false;
  while (!end && n < kMaxCards) {
    const ssize_t got = ::pread(fd, block, sizeof block, Offset);
    if (got < 0 && errno == EISDIR) {  // a folder of that name
      ::close(fd);
      return -1;
    }
    if (got < 80) break;
    for (ssize_t i = 0; i + 80 <= got && n < kMaxCards; i += 80) {
      std::string card(block + i, 80);
      ++n;
      const bool isEnd = card.compare(0, 3, "END") == 0 && CardTrim(card.substr(0, 8)) == "END";
      Cards.Add(card);
      if (isEnd) {
        end = true;
        break;
      }
    }
    Offset += got;
  }
  ::close(fd);
  return end ? 1 : 0;
}

std::string TSessionRow::Cell(const std::string& Col) const {
  const int32_t i = SessionColumnIndex(Col);
  return i < 0 ? std::string() : Values[static_cast<size_t>(i)];
}

void TSessionRow::Set(const std::string& Col, std::string Text) {
  const int32_t i = SessionColumnIndex(Col);
  if (i >= 0) Values[static_cast<size_t>(i)] = std::move(Text);
}

int32_t SessionColumnIndex(const std::string& Col) {
  static const std::unordered_map<std::string, int32_t> index = [] {
    std::unordered_map<std::string, int32_t> m;
    for (size_t i = 0; i < SessionColumns().size(); ++i)
      m.emplace(SessionColumns()[i].first, static_cast<int32_t>(i));
    return m;
  }();
  auto it = index.find(Col);
  return it == index.end() ? -1 : it->second;
}

void FillSessions(const std::string& Root, const std::string& Choice, TSessionFill& Out,
                  TJob* Job) {
  Out = TSessionFill{};
  std::vector<std::string> months;
  if (Choice == "All" || Choice.size() == 4) {
    // the root listed once
    const std::vector<std::string> rootList = ListSorted(Root);
    std::vector<std::string> years;
    if (Choice == "All") {
      for (const std::string& e : rootList)
        if (e.size() == 7 && DigitsOrUnderscore(e) &&
            (years.empty() || years.back() != e.substr(0, 4)))
          years.push_back(e.substr(0, 4));
      std::sort(years.begin(), years.end());
      years.erase(std::unique(years.begin(), years.end()), years.end());
    } else {
      years.push_back(Choice);
    }
    for (const std::string& y : years) {
      const std::vector<std::string> m = YearMonths(rootList, y);
      if (m.empty()) WARNAbs("Для года "_cp + y + " нет данных по месяцам!"_cp);
      for (const std::string& x : m) months.push_back(Join(Root, x));
    }
  } else {
    months.push_back(Join(Root, Choice));
  }
  // The total for the progress: the output folders of all months (a cheap listing).
  int64_t total = 0, done = 0;
  if (Job)
    for (const std::string& m : months)
      for (const std::string& e : ListSorted(m))
        if (e.size() == 13) ++total;
  std::unordered_map<std::string, size_t> first13;
  for (const std::string& m : months)
    if (!FillMonth(m, Out, Job, done, total, first13)) return;
}

const std::vector<std::pair<std::string, std::string>>& SessionColumns() {
  static const std::vector<std::pair<std::string, std::string>> c = {
      {"GxFITS_Hd", "Hd"},         {"GxFITS_DaTi", "Dt_HHMMSS"}, {"GxFITS_CV", "CV"},
      {"GxFITS_ME", "ME"},         {"GxFITS_M2", "M2"},          {"GxFITS_nnX", "nnX"},
      {"GxFITS_nY", "nY"},         {"GxFITS_nX", "nX"},          {"GxFITS_nRep", "nn"},
      {"GxFITS_Cadence", "Cadenc"}, {"GxFITS_exp", "exp"},       {"GxFITS_bin", "bin"},
      {"GxFITS_fovy", "fovy"},     {"GxFITS_maxB", "max B"},     {"GxFITS_Xcen", "Xcen"},
      {"GxFITS_Ycen", "Ycen"},     {"GxFITS_RSun", "R_sun"},     {"GxFITS_lat", "Lat"},
      {"GxFITS_long", "Long"},     {"GxFITS_Angle", "Angle"},    {"GxFITS_CB0", "Cont_B0"},
      {"GxFITS_VW1", "VW1"},       {"GxFITS_VW2", "VW2"},        {"GxFITS_pLimb", "pLimb"},
      {"GxFITS_pU", "pU"},         {"GxFITS_ppu", "ppu"},        {"GxFITS_pB077", "pB0"},
      {"GxFITS_pB007", "pB0hot"},  {"GxFITS_minC", "minC"},      {"GxFITS_tDura", "Durat."},
      {"GxFITS_tDay", "tDay"},     {"GxFITS_TT1", "TT1"},        {"GxFITS_TT2", "TT2"},
      {"GxFITS_TT3", "TT3"},       {"GxFITS_TT4", "TT4"},        {"GxFITS_TT5", "TT5"},
      {"GxFITS_TT6", "TT6"},       {"GxFITS_SolXC", "SolXC"},    {"GxFITS_dVmi", "dVmi"},
      {"GxFITS_dVma", "dVma"},     {"GxFITS_BML1", "BML1"},      {"GxFITS_BML2", "BML2"},
      {"GxFITS_maBIV", "maBIV"},   {"GxFITS_miBIV", "miBIV"}};
  return c;
}

std::vector<std::string> SessionRowsText(
    const std::vector<TSessionRow>& Rows,
    const std::vector<std::pair<std::string, std::string>>& Cols) {
  std::vector<std::string> out;
  std::string head;
  for (const auto& [n, c] : Cols) {
    std::string t = c;
    std::replace(t.begin(), t.end(), ' ', '_');
    head += (head.empty() ? "" : " ") + t;
  }
  out.push_back(head);
  for (const TSessionRow& r : Rows) {
    std::string l;
    for (const auto& [n, c] : Cols) {
      std::string v = r.Cell(n);
      const bool check = n == "GxFITS_CV" || n == "GxFITS_ME" || n == "GxFITS_M2" || n == "GxFITS_Hd";
      if (check) v = v == "true" ? "+" : "-";
      if (v.empty()) v = "0";
      l += (l.empty() ? "" : " ") + v;
    }
    out.push_back(l);
  }
  return out;
}

void DiscPosition(double XCen, double YCen, double RSun, double& Lat, double& Long,
                  double& Angle) {
  auto clip = [](double r) {
    if (std::isnan(r)) return 0.0;
    return std::clamp(r, -1.0, 1.0);
  };
  const double u = RSun == 0 ? 0 : clip(XCen / RSun), v = RSun == 0 ? 0 : clip(YCen / RSun);
  const double d = 180.0 / M_PI;
  Lat = std::asin(v) * d;
  Long = std::asin(u) * d + 90;
  Angle = std::acos(std::cos(Lat / d) * std::cos((Long - 90) / d)) * d;
}

int32_t Repetitions(int32_t NAxis1, int32_t NSlitPos, int32_t Bin) {
  const int32_t p = Bin > 0 ? NSlitPos / Bin : NSlitPos;
  if (p == 0) return 0;
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(NAxis1) / p));
}

std::vector<std::pair<std::string, std::string>> SessionPanel(const std::string& Root,
                                                              const std::string& Name, bool CV) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string own = SessionMapFile(Root, Name, 1), me = SessionMapFile(Root, Name, 2);
  bool flag = IsFile(own);
  auto time = [](const std::string& T) {
    std::string t = T.substr(T.find('T') == std::string::npos ? 0 : T.find('T') + 1);
    t.erase(std::remove(t.begin(), t.end(), ':'), t.end());
    return t;
  };
  auto panel = [&](const std::string& File, bool IsME) {
    TStringList h;
    if (!ReadHeaderCards(File, 0, h)) return;
    if (flag) {
      out.emplace_back("lb_nX", IntStr(GetFITKeyIAll("NAXIS1", &h)));
      out.emplace_back("lb_nY", IntStr(GetFITKeyIAll("NAXIS2", &h)));
      out.emplace_back("lb_dX", Fix(3, GetFITKeyRAll("XSCALE", &h)));
      out.emplace_back("lb_dY", Fix(3, GetFITKeyRAll("YSCALE", &h)));
      out.emplace_back("lb_Ti0", time(GetFITKeyAll("TSTART", &h)));
      out.emplace_back("lb_Ti1", time(GetFITKeyAll("TEND", &h)));
      out.emplace_back("gbSes", "Session  " + Name);
    }
    if (IsME) {
      out.emplace_back("lb_PAng", Fix(3, GetFITKeyRAll("P_ANGLE", &h)));
      out.emplace_back("lb_BAng", Fix(3, GetFITKeyRAll("B_ANGLE", &h)));
      out.emplace_back("lb_XCEN", Fix(1, GetFITKeyRAll("XCEN", &h)));
      out.emplace_back("lb_YCEN", Fix(1, GetFITKeyRAll("YCEN", &h)));
    }
  };
  if (flag && CV) {
    panel(own, false);
    flag = false;
  }
  if (IsFile(me)) panel(me, true);
  const std::string f = FirstFits(SessionFolder(Root, Name));
  TStringList h;
  if (!f.empty() && ReadHeaderCards(f, 0, h)) {
    out.emplace_back("lb_Pix0", Fix(1, GetFITKeyRAll("CRPIX1", &h)));
    out.emplace_back("lb_Lam0", Fix(3, GetFITKeyRAll("CRVAL1", &h)));
    out.emplace_back("lb_dLam_dPix", Fix(3, GetFITKeyRAll("CDELT1", &h) * 1000));
    out.emplace_back("lb_nXp", IntStr(GetFITKeyIAll("NSLITPOS", &h)));
    out.emplace_back("lb_Expos", Fix(3, GetFITKeyRAll("EXPTIME", &h)));
    out.emplace_back("lb_nExp", IntStr(GetFITKeyIAll("SPNINT", &h)));
    out.emplace_back("lb_Binning", IntStr(GetFITKeyIAll("SPBSHFT", &h)) + " " +
                                       IntStr(GetFITKeyIAll("SCN_SUM", &h)) + " " +
                                       IntStr(GetFITKeyIAll("SCN_STEP", &h)));
  }
  return out;
}

std::vector<std::string> VaryingKeys(const std::vector<std::vector<std::string>>& Keys,
                                     const std::vector<std::vector<std::string>>& Values,
                                     const std::function<bool(int32_t)>& Step, bool& Stopped) {
  Stopped = false;
  std::vector<std::string> out;
  if (Keys.empty() || Values.empty()) return out;
  const std::vector<std::string>& k0 = Keys[0];
  const std::vector<std::string>& v0 = Values[0];
  std::vector<char> mark(k0.size(), 0);
  // The occurrence number of each position's key in the first file.
  std::vector<size_t> occ(k0.size());
  {
    std::map<std::string, size_t> seen;
    for (size_t i = 0; i < k0.size(); ++i) occ[i] = seen[k0[i]]++;
  }
  const size_t n = std::min(Keys.size(), Values.size());
  for (size_t f = 1; f < n; ++f) {
    if (Step && !Step(static_cast<int32_t>(f))) {
      Stopped = true;
      return {};
    }
    std::map<std::string, std::vector<const std::string*>> byKey;
    const auto& kf = Keys[f];
    const auto& vf = Values[f];
    for (size_t i = 0; i < kf.size() && i < vf.size(); ++i) byKey[kf[i]].push_back(&vf[i]);
    for (size_t i = 0; i < k0.size(); ++i) {
      if (mark[i]) continue;
      auto it = byKey.find(k0[i]);
      if (it == byKey.end() || occ[i] >= it->second.size() || i >= v0.size() ||
          *it->second[occ[i]] != v0[i])
        mark[i] = 1;
    }
  }
  for (size_t i = 0; i < k0.size(); ++i)
    if (mark[i]) out.push_back(k0[i]);
  return out;
}

bool LoadFOList(const std::string& Root, std::vector<std::string>& Names,
                std::vector<std::string>& Lines) {
  if (!platform::IsDirectory(Root)) {
    WARNAbs("Не найден путь к БД Hinode!"_cp);
    return false;
  }
  const std::string path = Join(Root, "FO.txt");
  std::ifstream f(platform::SysPath(path), std::ios::binary);
  if (!IsFile(path) || !f) {
    WARNAbs("Файл "_cp + path + " не найден!"_cp);
    return false;
  }
  Names.clear();
  Lines.clear();
  std::string l;
  while (std::getline(f, l)) {
    const size_t c = l.find('!');
    if (c != std::string::npos) l.erase(c);
    l.erase(std::remove_if(l.begin(), l.end(),
                           [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; }),
            l.end());
    const std::string name = l.substr(0, l.find('='));
    if (name.empty() || name[0] == '$') continue;
    Names.push_back(name);
    Lines.push_back(l);
  }
  return true;
}

int32_t SourceSlotOfChar(char C) {
  if (C == 0) return 0;
  if (C >= '0' && C <= '9') return C - '0' + 1;
  if (C >= 'A' && C <= 'Z') return C - 'A' + 11;
  if (C >= 'a' && C <= 'z') return C - 'a' + 37;
  return -1;
}

char SourceCharOfSlot(int32_t Slot) {
  if (Slot >= 1 && Slot <= 10) return static_cast<char>('0' + Slot - 1);
  if (Slot >= 11 && Slot <= 36) return static_cast<char>('A' + Slot - 11);
  if (Slot >= 37 && Slot <= 62) return static_cast<char>('a' + Slot - 37);
  return 0;
}

bool SourceCharOfSession(const std::vector<std::pair<std::string, std::string>>& Rows,
                         const std::string& Session, char& C, bool& New) {
  C = 0;
  New = true;
  bool used[63] = {};
  bool found = false;
  for (const auto& [s, num] : Rows) {
    if (s != Session) {
      if (!num.empty()) {
        const int32_t slot = SourceSlotOfChar(num[0]);
        if (slot >= 0 && slot <= 62) used[slot] = true;
      }
    } else {
      New = false;
      found = !num.empty();
      C = num.empty() ? 0 : num[0];
    }
  }
  if (found) return true;
  for (int32_t s = 1; s <= 62; ++s)
    if (!used[s]) {
      C = SourceCharOfSlot(s);
      return true;
    }
  WARNAbs("Сессии "_cp + Session + " не хватило символа источника: заняты все 62"_cp);
  return false;
}

bool ProfileSelection(const std::string& ComboText, std::string& Sel) {
  std::string t = ComboText;
  const size_t b = t.find_first_not_of(' ');
  t = b == std::string::npos ? std::string() : t.substr(b);
  Sel = t.substr(0, t.find(' '));
  if (Sel.empty() || Sel.size() > 4) {
    WARNAbs("В поле IQUV может быть от 1 до 4-х символов!"_cp);
    return false;
  }
  if (Sel == "biB" || Sel == "biV" || Sel == "QXi" || Sel == "UXi") return true;
  const char pm = static_cast<char>(0xB1);  // "±" in code page 1251
  for (char& c : Sel) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (std::string("DIPQUV").find(c) == std::string::npos && c != pm) {
      WARNAbs("В поле IQUV не допустимы символы кроме \"I,Q,U,V\""_cp + kCrLf +
              "а также DP± biB, biV, QXi, UXi!"_cp);
      return false;
    }
  }
  return true;
}

int32_t MatrixTile(int32_t Dx, int32_t Dy, int32_t N) { return (N * N + 1) / 2 + Dx + Dy * N; }

std::vector<std::string> CurveTitles(const std::string& Sel) {
  std::vector<std::string> t;
  if (Sel == "biB" || Sel == "biV") return t;
  const char pm = static_cast<char>(0xB1);
  std::string s = Sel;
  if (s == "QXi") return {"Stokes_LQ"};
  if (s == "UXi") return {"Stokes_LU"};
  if (s.find(pm) != std::string::npos) {
    if (s.find('V') != std::string::npos) {
      t = {"Stokes_I+V", "Stokes_I-V"};
    } else {
      t = {"Stokes_I+L", "Stokes_I-L"};
    }
  } else {
    if (s.find('I') != std::string::npos) t.push_back("Stokes_I");
    if (s.find('V') != std::string::npos) t.push_back("Stokes_V");
  }
  if (s.find('Q') != std::string::npos) t.push_back("Stokes_Q");
  if (s.find('U') != std::string::npos) t.push_back("Stokes_U");
  if (s.find('P') != std::string::npos) t.push_back("StoksQ+U");
  if (s.find('D') != std::string::npos) t.push_back("dI/dLam");
  return t;
}

std::vector<std::string> HeaderText(const std::string& File, int64_t Offset) {
  TStringList c;
  ReadHeaderCards(File, Offset, c);
  if (c.Count() == 0) return {};
  std::vector<std::string> out;
  out.push_back(File + " " + I64Str(Offset) + " " + IntStr(c.Count()));
  out.push_back("-------------------");
  for (int i = 0; i < c.Count(); ++i) out.push_back(c[i]);
  return out;
}

bool HeaderReturn(const std::vector<std::string>& Lines, bool Backup) {
  if (Lines.empty()) {
    WARNAbs("файл "_cp + "\n\r<>\n\r" + " НЕ существует!"_cp);
    return false;
  }
  // "file S N": S and N are the last two words (the name may hold blanks).
  std::string l1 = Lines[0];
  while (!l1.empty() && (l1.back() == ' ' || l1.back() == '\r' || l1.back() == '\t'))
    l1.pop_back();
  const size_t pN = l1.find_last_of(' ');
  const size_t pS = pN == std::string::npos ? pN : l1.find_last_not_of(' ', pN);
  const size_t pS0 = pS == std::string::npos ? pS : l1.find_last_of(' ', pS);
  std::string file, sS, sN;
  if (pS0 != std::string::npos) {
    file = l1.substr(0, pS0);
    while (!file.empty() && file.back() == ' ') file.pop_back();
    sS = l1.substr(pS0 + 1, pS - pS0);
    sN = l1.substr(pN + 1);
  } else {
    file = l1;
  }
  const size_t fb = file.find_first_not_of(' ');
  file = fb == std::string::npos ? std::string() : file.substr(fb);
  if (file.empty() || !IsFile(file)) {
    WARNAbs("файл "_cp + "\n\r<" + file + ">\n\r" + " НЕ существует!"_cp);
    return false;
  }
  int32_t code = 0;
  const int32_t s = ValIntCode(sS, code);
  if (code != 0 || sS.empty() || s < 0) {
    WARNAbs("Ошибка в номере стартового байта S=<"_cp + sS + "> " + kCrLf +
            "при попытке возврата Header-а в файл с именем"_cp + kCrLf + "<" + file + ">");
    return false;
  }
  const int32_t n = ValIntCode(sN, code);
  if (code != 0 || sN.empty() || n <= 0) {
    WARNAbs("Ошибка в числе строк Header-а S=<"_cp + sN + "> " + kCrLf +
            "при попытке возврата Header-а в файл с именем"_cp + kCrLf + "<" + file + ">");
    return false;
  }
  // The header at S must still be the one taken out: N cards, END last.
  TStringList now;
  if (!ReadHeaderCards(file, s, now) || now.Count() != n) {
    WARNAbs("Заголовок в файле <"_cp + file + "> по смещению "_cp + IntStr(s) +
            " не совпадает с взятым в редактор ("_cp + IntStr(n) + " строк с END в конце): "_cp +
            "сейчас "_cp + IntStr(now.Count()) + ". Файл не изменён."_cp);
    return false;
  }
  TStringList cards;
  for (size_t i = 2; i < Lines.size(); ++i) {
    std::string c = Lines[i];
    while (!c.empty() && (c.back() == '\r' || c.back() == '\n')) c.pop_back();
    cards.Add(c);
  }
  while (cards.Count() > 0 && CardTrim(cards[cards.Count() - 1]).empty())
    cards.Delete(cards.Count() - 1);
  const int32_t c = cards.Count();
  if (c == 0 || CardTrim(cards[c - 1].substr(0, std::min<size_t>(8, cards[c - 1].size()))) != "END") {
    WARNAbs("WriteHeader " + file + kCrLf + "не найдена строка \"END\""_cp);
    return false;
  }
  if (c > n && (c + 35) / 36 > (n + 35) / 36) {
    WARNAbs("При попытке возврата Header-а в файл с именем"_cp + kCrLf + "<" + file + ">" + kCrLf +
            "мы вывалились за полседнюю свободную в буфере строку"_cp + kCrLf +
            "хотим записать строку "_cp + IntStr(c) + " первоначально их "_cp + IntStr(n));
    return false;
  }
  for (int32_t i = 0; cards.Count() < n; ++i) {
    std::string d = "DUMMY" + ZeroPad(i, 3) + "=               0.0000 /";
    d.append(80 - d.size(), ' ');
    cards.Insert(cards.Count() - 1, d);
  }
  // Through a copy beside the file its links lead to, put in its place with its mode (a file
  // that takes no writes refused); the old file kept as its backup when asked.
  if (const std::string refusal = WriteRefusal(platform::SysPath(file)); !refusal.empty()) {
    WARNAbs("Заголовок не записан в файл <"_cp + file + "> (" + refusal + "); файл не изменён."_cp);
    return false;
  }
  const std::string tmp = platform::FromSysPath(WriteTargetOf(platform::SysPath(file))) + ".hdtmp";
  std::error_code ec;
  // copies left by rewrites that were killed before their rename go first
  {
    const fs::path folder = fs::path(platform::SysPath(tmp)).parent_path();
    std::vector<fs::path> stale;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
      if (e.path().extension() == ".hdtmp" && e.is_regular_file(ec)) stale.push_back(e.path());
    for (const fs::path& p : stale) fs::remove(p, ec);
    ec.clear();
  }
  fs::copy_file(platform::SysPath(file), platform::SysPath(tmp), fs::copy_options::overwrite_existing,
                ec);
  if (ec) {
    const std::string why = ec.message();
    fs::remove(platform::SysPath(tmp), ec);
    WARNAbs("Не удалось сделать копию файла <"_cp + file + ">: " + why);
    return false;
  }
  WriteHeader(tmp, s, cards);
  TStringList back;
  if (!ReadHeaderCards(tmp, s, back) || back.Count() < n) {
    fs::remove(platform::SysPath(tmp), ec);
    WARNAbs("Заголовок не записан в файл <"_cp + file + ">; файл не изменён."_cp);
    return false;
  }
  // the backup a link or a whole copy renamed to its name, never a part of one
  if (Backup && BackupKeepAs(file, file + ".bak") == file) {
    fs::remove(platform::SysPath(tmp), ec);
    WARNAbs("Не удалось сохранить копию <"_cp + file + ".bak>; файл не изменён."_cp);
    return false;
  }
  std::string why;
  if (!PutCopyInPlace(platform::SysPath(tmp), platform::SysPath(file), &why)) {
    WARNAbs("Не удалось заменить файл <"_cp + file + "> (" + why + "); файл не изменён."_cp);
    return false;
  }
  return true;
}

}  // namespace sessions
