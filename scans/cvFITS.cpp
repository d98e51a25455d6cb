/*
 * Reads one FITS file per slit position, a text header followed by a cube of 16-bit words
 * (wavelength, slit point, Stokes parameter), and derives the wavelength scale, line centres and
 * continuum from it. ReadHeader collects the cards, fills the fields and sets bit 1; LoadData
 * needs that bit, reads the cube and sets bit 2; GetCol3 then serves profiles to the measuring
 * methods. Link ties the object to its Owner, which holds the reference values, warning batch and
 * byte counters shared by the scan. Checking a header against the scan may itself load the cube,
 * when the wavelength step is negative.
 */
#include "scans/cvFITS.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>

#include "foundation/cvArr.h"
#include "foundation/cvCentre.h"
#include "foundation/cvFunc.h"
#include "foundation/cvInterp.h"
#include "foundation/cvLit.h"
#include "foundation/cvProf.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "platform/FileErr.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanServices.h"

namespace {

const std::string kCrLf = "\r\n";

std::string JoinPath(const std::string& Folder, const std::string& Name) {
  // An empty folder gives the bare name; adding a slash would turn it into a path from the root.
  if (Folder.empty()) return Name;
  if (Folder.back() == '/' || Folder.back() == '\\') return Folder + Name;
  return Folder + "/" + Name;
}

// Leading spaces are skipped and blank text gives an empty word. ReadFitsCards relies on this to
// recognise END in a card padded to 80 characters.
std::string FirstWord(const std::string& S) {
  size_t a = 0;
  while (a < S.size() && S[a] == ' ') ++a;
  size_t b = a;
  while (b < S.size() && S[b] != ' ') ++b;
  return S.substr(a, b - a);
}

// Reads exactly 80 bytes with no length of its own, so the caller must have them in the buffer.
bool IsBlankRecord(const char* P) {
  for (int i = 0; i < 80; ++i)
    if (P[i] != ' ') return false;
  return true;
}

std::string ReadFailText(const std::string& Path, int32_t I, int64_t Offset, int32_t Code,
                         const std::string& Last) {
  return "Ошибка при чтении блока из файла \r\n<"_cp + Path + ">" + kCrLf + "I = " + IntStr(I) +
         " nbH0=" + I64Str(Offset) + ", LStr=80" + kCrLf + "IOResult of Reset = " + IntStr(Code) +
         kCrLf + "ErrLast=<" + Last + ">";
}

// The reader's code (DOS numbering) and text for a file that would not open, from errno Err:
// the reason, not "File Not Found" for every failure.
int32_t OpenFailCode(const std::string& Path, int Err, std::string& Text) {
  const int32_t code = platform::DosErrorForPath(Err, Path);
  switch (code) {
    case 2: Text = "File Not Found"; break;
    case 3: Text = "Path Not Found"; break;
    case 4: Text = "Too Many Open Files"; break;
    case 5: Text = "Access Denied"; break;
    case 206: Text = "File Name Too Long"; break;
    default: Text = "File Not Opened, errno " + IntStr(Err); break;
  }
  return code;
}

// Reads up to Want bytes at Offset; the count read (short at the end of the file).
int64_t ReadAt(int Fd, char* Buf, int64_t Want, int64_t Offset) {
  int64_t got = 0;
  while (got < Want) {
    const ssize_t r = ::pread(Fd, Buf + got, static_cast<size_t>(Want - got), Offset + got);
    // A read may return fewer bytes than asked, hence the loop. End of file and a read error both
    // stop it, and the caller sees either one only as a short count.
    if (r <= 0) break;
    got += r;
  }
  return got;
}

}  // namespace

// ---------------------------------------------------------------- header blocks

bool ReadFitsCards(const std::string& Path, int64_t Offset, TStringList& Cards, int32_t& NCards,
                   int32_t& NHead, std::string& Error, int32_t& ErrCode, std::string* OpenWhy) {
  const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::string why;
    // errno is handed over at once, before another library call can overwrite it.
    ErrCode = OpenFailCode(Path, errno, why);
    Error = ReadFailText(Path, 1, Offset, ErrCode, why);
    if (OpenWhy) *OpenWhy = why;
    return false;
  }
  struct stat st{};
  // The file size serves only the error text, and is 0 if it cannot be obtained.
  const int64_t size = ::fstat(fd, &st) == 0 ? st.st_size : 0;
  std::string buf;
  // Grows buf until it holds upto bytes counted from Offset, and returns false if the file ends
  // first. It reads two 2880-byte FITS blocks at a time: the first request for 80 bytes brings in
  // up to 5760, enough for 72 cards without another read.
  auto ensure = [&](int64_t upto) {
    while (static_cast<int64_t>(buf.size()) < upto) {
      const int64_t chunk = 2 * 2880;
      const size_t old = buf.size();
      buf.resize(old + chunk);
      const int64_t got = ReadAt(fd, buf.data() + old, chunk, Offset + static_cast<int64_t>(old));
      // Cutting the buffer back to what arrived keeps its size equal to the real data, which the
      // test on return depends on.
      buf.resize(old + static_cast<size_t>(got));
      if (got <= 0) break;
    }
    return static_cast<int64_t>(buf.size()) >= upto;
  };
  // Closes the file itself, so a return through it must not close again. Rec counts from 1: record
  // 3 starts 160 bytes after Offset.
  auto fail = [&](int32_t Rec) {
    ErrCode = 100;
    Error = ReadFailText(Path, Rec, 0, ErrCode,
                         "EOF: record " + IntStr(Rec) + " at byte " +
                             I64Str(Offset + 80LL * (Rec - 1)) + ", file size " + I64Str(size));
    ::close(fd);
    return false;
  };
  int32_t n = 0;
  std::string key;
  // At the test n is the number of cards already taken, so the next one needs 80 * (n + 1) bytes.
  // The END card is itself added and counted.
  while (key != "END" && n < TFITS::kMaxCards) {
    if (!ensure(80LL * (n + 1))) return fail(n + 1);
    std::string card = buf.substr(80 * static_cast<size_t>(n), 80);
    ++n;
    key = FirstWord(card);
    Cards.Add(card);
  }
  if (key != "END") {
    ::close(fd);
    // Code 0 tells this case from a read failure: the bytes were readable but END did not appear.
    // The cards gathered so far remain in Cards.
    ErrCode = 0;
    Error = "TFITS.ReadHeader ERR: нет карты END в первых 600 картах заголовка"_cp + kCrLf +
            "файл=<"_cp + Path + ">";
    return false;
  }
  NCards = n;
  int32_t m = n;
  // Blank records after END are padding and count towards NHead but not NCards: END as card 70
  // followed by two blanks gives 70 and 72. The loop needs a non-blank record to stop, so a file
  // that ends right after its header is reported as a failure.
  for (;;) {
    if (!ensure(80LL * (m + 1))) return fail(m + 1);
    if (!IsBlankRecord(buf.data() + 80 * static_cast<size_t>(m))) break;
    ++m;
  }
  ::close(fd);
  NHead = m;
  return true;
}

// ---------------------------------------------------------------- object

TFITS::TFITS() = default;
TFITS::~TFITS() = default;

// The result counts from 1, like the s argument of GetCol3. Any letter other than Q, U or V, in
// either case, falls back to 1, the intensity.
int32_t StokesIndex(char Letter) {
  switch (Letter) {
    case 'Q': case 'q': return 2;
    case 'U': case 'u': return 3;
    case 'V': case 'v': return 4;
    default: return 1;
  }
}

void SplitHeaderStr(const std::string& Card, std::string& Key, std::string& Value) {
  const size_t p = Card.find('=');
  // A card without '=' is split by position: the first 8 columns are the key and the rest is the
  // value, so "COMMENT some text" gives COMMENT and "some text". The length test keeps a short
  // card from being cut past its end.
  if (p == std::string::npos) {
    Key = CardTrim(Card.substr(0, 8));
    Value = Card.size() > 8 ? CardTrim(Card.substr(8)) : std::string();
    return;
  }
  Key = CardTrim(Card.substr(0, p));
  Value = CardValue(Card);
}

// A null Scan keeps the present owner and changes only the index. If there is no owner at all,
// neither the index nor bit 0, the linked mark, is set.
void TFITS::Link(int32_t Index, TLFITS* Scan) {
  if (Scan) Owner = Scan;
  if (!CheckSelf("Link")) return;
  IXI = Index;
  SetBit(0);
}

bool TFITS::CheckSelf(const std::string& Name) const {
  if (!Owner) {
    WARNAbs("TFITS." + Name + "ERR Owner Not Assigned");
    return false;
  }
  return true;
}

// A negative IXI means the object has no place in the scan yet, so Owner cannot be asked for its
// file name.
bool TFITS::CheckLinked(const std::string& Name) const {
  if (!CheckSelf(Name)) return false;
  if (IXI < 0) {
    WARNAbs(Name + "ERR IXI<0 => Self Not Linked!");
    return false;
  }
  return true;
}

std::string TFITS::FullName() const { return JoinPath(Folder, FileName); }

std::string TFITS::fNam() const {
  if (!CheckLinked("fNam")) return "";
  return Owner->fNam(IXI);
}

std::string TFITS::OwnerOutName() const { return Owner ? Owner->sFN : std::string(); }

// While the owner has a batch open, warnings are handed to it under Group; otherwise the text goes
// out at once. Group should therefore leave out details that vary from file to file.
void TFITS::KeyWarn(const std::string& Group, const std::string& Text) {
  if (Owner && Owner->Batch)
    Owner->Batch->Add(Group, Text);
  else
    WARNAbs(Text);
}

// Marks the file as failed and clears bit 1, which makes LoadData and GetCol3 decline it. The
// result is false in every case.
bool TFITS::Refuse(const std::string& Text) {
  Failed = true;
  ClearBit(1);
  KeyWarn(Text, Text);
  return false;
}

// Gives minutes since midnight and ignores the date: "2007-01-02T10:30:15.000" yields 600 + 30 +
// 0.25 = 630.25. Without a 'T' the result is 0, and a missing or unreadable part counts as 0.
double TFITS::ObsMinutes(const std::string& DateObs) {
  const size_t p = DateObs.find('T');
  const std::string t = p == std::string::npos ? std::string() : DateObs.substr(p + 1);
  auto part = [&](size_t a, size_t n) {
    if (a >= t.size()) return 0.0;
    int32_t code = 0;
    const double v = ValRealCode(t.substr(a, n), code);
    return code == 0 ? v : 0.0;
  };
  return part(0, 2) * 60 + part(3, 2) + part(6, 6) / 60;
}

// ---------------------------------------------------------------- header

void TFITS::ReadHeader(const std::string& AFolder, const std::string& Name) {
  // Bit 1 means a header was read and accepted, so a repeat call returns silently. A failed or
  // refused header leaves the bit clear and can be tried again.
  if (Bit(1)) return;
  std::error_code ec;
  if (!AFolder.empty() && !std::filesystem::is_directory(AFolder, ec)) {
    WARNAbs("TFITS.ReadHeader(" + Name + ") Err:" + kCrLf + "Directory <" + AFolder +
            "> Not Exists!");
    return;
  }
  if (Name.compare(0, 4, "SP3D") != 0 || Name.size() < 4) {
    WARNAbs("FITS.ReadHeader-ERR: sFN <> SP3D....\r\nsFN=<" + Name + ">" + kCrLf + "IXI=" +
            IntStr(IXI) + " IXP=" + IntStr(IXP) + " IXpos=" + IntStr(IXpos));
    return;
  }
  const std::string path = JoinPath(AFolder, Name);
  if (!std::filesystem::is_regular_file(path, ec)) {
    WARNAbs("TFITS.ReadHeader Err:\r\nFile <" + path + ">" +
            (std::filesystem::is_directory(path, ec) ? " Is A Folder!" : " Not Exists!"));
    return;
  }
  // The object is unchanged up to here, so a wrong folder, name or path leaves the earlier header
  // in place.
  Folder = AFolder;
  FileName = Name;
  // A reread starts from an empty list: stale cards of a failed read are never looked up.
  if (!HSL) HSL = std::make_unique<TStringList>();
  HSL->Clear();
  nCards = nHeadCards = 0;
  nbH0 = 0;
  Failed = false;
  OpenFail.clear();
  std::string err;
  int32_t code = 0, n = 0, m = 0;
  if (!ReadFitsCards(path, 0, *HSL, n, m, err, code, &OpenFail)) {
    Failed = true;
    WARNAbs(err);
    return;
  }
  nCards = n;
  nHeadCards = m;
  nbH0 = 80LL * m;
  // FITS data starts on a 2880-byte boundary, so the offset is rounded up and the padding counts
  // as header cards. With 75 cards, 6000 bytes become 8640 and nHeadCards 108; 72 cards give 5760
  // and stay as they are.
  if (nbH0 % 2880 != 0) {
    nbH0 = (nbH0 / 2880 + 1) * 2880;
    nHeadCards = static_cast<int32_t>(nbH0 / 80);
  }

  BITPIX = GetKeyI("BITPIX");
  // NAXIS has to be set before GetAXISi, CalcVolume and GetAXIS, because all three loop up to it.
  NAXIS = GetKeyI("NAXIS");
  int32_t ax[5];
  GetAXISi("NAXIS", ax);
  // Some cubes put an axis of length 1 before the Stokes axis. Swapping the two lengths brings
  // Stokes to axis 3, where GetCol3 expects it, and an axis of length 1 does not alter the order
  // of the data.
  if (ax[3] == 1 && ax[4] == 4) std::swap(ax[3], ax[4]);
  NAXIS1 = ax[1];
  NAXIS2 = ax[2];
  NAXIS3 = ax[3];
  NAXIS4 = ax[4];
  nLam = NAXIS1;
  nY = NAXIS2;
  CRVAL1 = GetKeyR("CRVAL1");
  CDELT1 = GetKeyR("CDELT1");
  CRPIX1 = GetKeyR("CRPIX1");
  SPBSHFT = GetKeyI("SPBSHFT");
  XCEN = GetKeyR("XCEN");
  XSCALE = GetKeyR("XSCALE");
  NSLITPOS = GetKeyI("NSLITPOS");
  IXP = GetKeyI("SLITINDX");
  IXpos = GetKeyI("SLITPOS");
  // Slit position times step plus the offset: 10 with a step of 0.3 and an offset of -50 gives
  // -47.
  XI0 = IXpos * XSCALE + XCEN;
  DATE_OBS = GetKeyS("DATE_OBS");
  TObs = ObsMinutes(DATE_OBS);
  YCEN = GetKeyR("YCEN");
  EXPTIME = GetKeyR("EXPTIME");
  // Needs BITPIX and the four axis lengths, and supplies the LData that is tested below.
  CalcVolume();
  DATA_LEV = GetKeyI("DATA_LEV");
  GetAXIS("CTYPE", CTYPE);
  GetAXIS("CUNIT", CUNIT);
  DOPVUSED = GetKeyR("DOPVUSED");
  DOP_RCV = GetKeyR("DOP_RCV");
  T_SPCCD = GetKeyR("T_SPCCD");
  T_FGCCD = GetKeyR("T_FGCCD");
  T_CTCCD = GetKeyR("T_CTCCD");
  T_SPCEB = GetKeyR("T_SPCEB");
  T_FGCEB = GetKeyR("T_FGCEB");
  T_CTCEB = GetKeyR("T_CTCEB");
  FOVX = GetKeyR("FOVX");
  CRVAL2 = GetKeyR("CRVAL2");
  CRPIX2 = GetKeyR("CRPIX2");
  CDELT2 = GetKeyR("CDELT2");
  YSCALE = GetKeyR("YSCALE");
  FOVY = GetKeyR("FOVY");

  // What the decoding handles: 16-bit words, 112 wavelengths, a slit, four Stokes parameters.
  const std::string who = "TFITS.ReadHeader ERR: файл=<"_cp + path + ">" + kCrLf;
  // The refusals come after all fields are filled, so the values of a refused file can still be
  // looked at while bit 1 stays clear.
  if (BITPIX != 16) {
    Refuse(who + "BITPIX=" + IntStr(BITPIX) + " (читаются только 16-битовые данные)"_cp);
    return;
  }
  if (NAXIS != 3 && NAXIS != 4) {
    Refuse(who + "NAXIS=" + IntStr(NAXIS) + " (нужно 3 или 4)"_cp);
    return;
  }
  if (NAXIS1 != 112) {
    Refuse(who + "NAXIS1=" + IntStr(NAXIS1) + " (нужно 112)"_cp);
    return;
  }
  if (NAXIS2 < 1) {
    Refuse(who + "NAXIS2=" + IntStr(NAXIS2) + " (нет точек на щели)"_cp);
    return;
  }
  // This tests the lengths after the swap. A fourth axis is accepted only if it adds no data: 112
  // x 512 x 4 x 1 passes and 112 x 512 x 4 x 2 does not.
  if (NAXIS3 != 4 || (NAXIS == 4 && NAXIS4 > 1)) {
    Refuse(who + "NAXIS3=" + IntStr(NAXIS3) + " NAXIS4=" + IntStr(NAXIS4) +
           " (нет оси Стокса из 4 параметров)"_cp);
    return;
  }
  if (LData > kMaxData) {
    Refuse(who + "LData=" + I64Str(LData) + " > " + I64Str(kMaxData) +
           " (куб слишком велик)"_cp);
    return;
  }
  // Set only after every test has passed; LoadData and the scan check build on these guarantees.
  SetBit(1);
}

// Takes folder and file name from the owner by index, and unlike the other overload it warns about
// a repeat. The comparison with the scan runs only for an accepted header, because it may need
// LoadData, which demands bit 1.
void TFITS::ReadHeader() {
  if (!CheckLinked("ReadHeader")) return;
  if (Bit(1)) {
    WARNAbs("TFITS.ReadHeader WARNING!\r\nHeader Already Loaded!!!");
    return;
  }
  const std::string name = fNam();
  ReadHeader(Owner->Path_Name, name);
  if (Bit(1)) CheckWithScan();
}

// The first file supplies the reference values of the scan. A later file that differs is reported
// and then becomes the reference, so a change is announced once: slit lengths 512, 512, 256, 256
// give one warning, at the third file.
void TFITS::CheckWithScan() {
  TScanRefs& R = Owner->Refs;
  const std::string tail =
      IntStr(IXI) + kCrLf + "файл=<"_cp + FileName + ">" + kCrLf + "LFITS.sFN=" + OwnerOutName();
  auto check = [&](bool Differs, bool RefEmpty, const std::string& Text, auto Take) {
    if (RefEmpty)
      Take();
    else if (Differs) {
      // The group is the text without index and file name, so the same kind of change in several
      // files falls under one heading.
      KeyWarn(Text, Text + tail);
      Take();
    }
  };
  check(nY != R.nY, R.nY == 0,
        "TFITS.ReadHeader WARN число точек на щели nY изменилось для IXI="_cp, [&] { R.nY = nY; });
  check(NSLITPOS != R.NSLITPOS, R.NSLITPOS == 0,
        "TFITS.ReadHeader WARN число точек NSLITPOS изменилось для IXI="_cp,
        [&] { R.NSLITPOS = NSLITPOS; });
  check(EXPTIME != R.EXPTIME, R.EXPTIME == 0,
        "TFITS.ReadHeader WARN время экспозиции EXPTIME изменилось для IXI="_cp,
        [&] { R.EXPTIME = EXPTIME; });
  // GetALam can load the cube and reverse the sign of CDELT1, which makes this step much dearer
  // than the others. The lists are compared exactly, so the smallest difference in a wavelength
  // counts as a change.
  TARe lam;
  GetALam(lam);
  check(lam != R.ALam, R.ALam.empty(), "TFITS.ReadHeader WARN список длин волн изменился IXI="_cp,
        [&] { R.ALam = lam; });
}

// The first matching card wins if a key is repeated. An empty result means either a missing key or
// an empty value, and no warning is given here. The search stops at nCards, which is set only
// after a complete read, so cards of a failed read are not found.
std::string TFITS::GetKeyS(const std::string& Key) const {
  if (!HSL) return "";
  const int n = std::min(nCards, HSL->Count());
  for (int i = 0; i < n; ++i)
    if (CardLookupKey((*HSL)[i]) == Key) return CardValue((*HSL)[i]);
  return "";
}

// Missing and malformed values both give 0, with a warning under separate groups. The caller
// cannot tell that 0 from a real one.
int32_t TFITS::GetKeyI(const std::string& Key) {
  const std::string v = GetKeyS(Key);
  if (v.empty()) {
    KeyWarn("GetKeyI " + Key, "TFITS.GetKeyI WARNING: Key <" + Key + "> Not Found!" + kCrLf +
                                  "файл=<"_cp + FileName + "> IX=" + IntStr(IXI) +
                                  " HSL.Count=" + IntStr(nCards) + kCrLf + "LFITS.sFN=" +
                                  OwnerOutName() + kCrLf + KeyListText());
    return 0;
  }
  int32_t code = 0;
  const int32_t r = ValIntCode(v, code);
  if (code != 0) {
    KeyWarn("GetKeyI bad " + Key, "TFITS.GetKeyI WARNING: для ключа <"_cp + Key + "> " + kCrLf +
                                      "найдено недопустимое целое значение <"_cp + v + "> !!!" +
                                      kCrLf + "файл=<"_cp + FileName + ">" + kCrLf +
                                      "LFITS.sFN=" + OwnerOutName());
    return 0;
  }
  return r;
}

// Follows the rules of GetKeyI for real numbers, with 0 and a warning for a missing or unreadable
// value.
double TFITS::GetKeyR(const std::string& Key) {
  const std::string v = GetKeyS(Key);
  if (v.empty()) {
    KeyWarn("GetKeyR " + Key, "TFITS.GetKeyR WARNING: Key <" + Key + "> Not Found!" + kCrLf +
                                  "файл=<"_cp + FileName + "> IX=" + IntStr(IXI) +
                                  " HSL.Count=" + IntStr(nCards) + kCrLf + "LFITS.sFN=" +
                                  OwnerOutName() + kCrLf + KeyListText());
    return 0;
  }
  int32_t code = 0;
  const double r = ValRealCode(v, code);
  if (code != 0) {
    KeyWarn("GetKeyR bad " + Key, "TFITS.GetKeyR WARNING: для ключа <"_cp + Key + "> " + kCrLf +
                                      "найдено недопустимое действительное значение <"_cp + v +
                                      "> !!!" + kCrLf + "файл=<"_cp + FileName + ">" + kCrLf +
                                      "LFITS.sFN=" + OwnerOutName());
    return 0;
  }
  return r;
}

// Tries a plain number first. Only text of exactly 23 characters, such as
// "2007-01-02T10:30:15.000", is then read as a date and time; anything else gives 0 and a warning.
double TFITS::GetKeyVal(const std::string& Key) {
  const std::string v = GetKeyS(Key);
  if (v.empty()) {
    KeyWarn("GetKeyVal " + Key, "TFITS.GetKeyVal WARNING: Key <" + Key + "> Not Found!" + kCrLf +
                                    "файл=<"_cp + FileName + ">  IX=" + IntStr(IXI) +
                                    "HSL.Count=" + IntStr(nCards) + kCrLf + "LFITS.sFN=" +
                                    OwnerOutName() + kCrLf + KeyListText());
    return 0;
  }
  int32_t code = 0;
  double r = ValRealCode(v, code);
  if (code == 0) return r;
  if (v.size() == 23) {
    r = ValISODateTime(v, code);
    if (code == 0) return r;
  }
  KeyWarn("GetKeyVal bad " + Key,
          "FITS.GetKeyVal-ERR: Не понятно как интерпретировать число\r\n<"_cp + v + "> Ключ=<"_cp +
              Key + ">");
  return 0;
}

// Slot 0 stays empty so that the index equals the axis number. The limit of 4 keeps a larger NAXIS
// from running past the five slots.
void TFITS::GetAXIS(const std::string& Prefix, std::string Out[5]) {
  for (int i = 0; i < 5; ++i) Out[i].clear();
  if (NAXIS == 0) {
    KeyWarn("GetAXIS " + Prefix, "TFITS.GetAXIS WARNING: Key <" + Prefix + "> " + kCrLf +
                                     " число осей ещё не задано!!!"_cp);
    return;
  }
  for (int i = 1; i <= std::min(NAXIS, 4); ++i) Out[i] = GetKeyS(Prefix + IntStr(i));
}

void TFITS::GetAXISi(const std::string& Prefix, int32_t Out[5]) {
  for (int i = 0; i < 5; ++i) Out[i] = 0;
  for (int i = 1; i <= std::min(NAXIS, 4); ++i) {
    const std::string v = GetKeyS(Prefix + IntStr(i));
    // A missing length stays 0 without a warning here; CalcVolume reports it when it meets the
    // zero.
    if (v.empty()) continue;
    int32_t code = 0;
    const int32_t r = ValIntCode(v, code);
    if (code != 0)
      KeyWarn("GetAXISi " + Prefix + IntStr(i),
              "TFITS.GetAXISi WARNING: для ключа <"_cp + Prefix + IntStr(i) + ">" + kCrLf +
                  "найдено недопустимое целое значение <"_cp + v + "> !!!");
    else
      Out[i] = r;
  }
}

// Skips the same HISTORY cards as HeaderValueList, so equal positions in the two lists belong to
// the same card. Any change to the selection has to be made in both. With one card or none, each
// returns a single placeholder.
std::unique_ptr<TStringList> TFITS::HeaderKeyList() const {
  auto L = std::make_unique<TStringList>();
  if (!HSL || HSL->Count() <= 1) {
    L->Add("FITS_HSL-Empty!");
    return L;
  }
  for (int i = 0; i < HSL->Count(); ++i) {
    const std::string k = CardLookupKey((*HSL)[i]);
    if (k != "HISTORY") L->Add(k);
  }
  return L;
}

std::unique_ptr<TStringList> TFITS::HeaderValueList() const {
  auto L = std::make_unique<TStringList>();
  if (!HSL || HSL->Count() <= 1) {
    L->Add("0");
    return L;
  }
  for (int i = 0; i < HSL->Count(); ++i) {
    const std::string& c = (*HSL)[i];
    if (CardLookupKey(c) == "HISTORY") continue;
    const size_t p = c.find('=');
    // A card without '=' still adds an entry, built from empty text; dropping it would shift the
    // values against the keys.
    std::string v = p == std::string::npos ? std::string() : c.substr(p + 1);
    const size_t s = v.find('/');
    if (s != std::string::npos) v.resize(s);
    L->Add(CardUnquote(v));
  }
  return L;
}

// Takes the first nine columns of each card, six to a row, so that a warning about a missing key
// can show which keys the file does have.
std::string TFITS::KeyListText() const {
  std::string r;
  if (!HSL) return r;
  for (int i = 0; i < HSL->Count(); ++i) {
    r += (*HSL)[i].substr(0, 9);
    if ((i + 1) % 6 == 0) r += kCrLf;
  }
  return r;
}

// ---------------------------------------------------------------- data

void TFITS::CalcVolume() {
  int64_t n = 1;
  const int32_t ax[5] = {0, NAXIS1, NAXIS2, NAXIS3, NAXIS4};
  for (int i = 1; i <= std::min(NAXIS, 4); ++i) {
    // An axis with no length is reported and then left out of the product, so it counts as 1.
    if (ax[i] == 0) {
      KeyWarn("CalcVolume " + IntStr(i), "TFITS.CalcVolume WARNING: Для оси "_cp + IntStr(i) +
                                             " не задан размер!"_cp);
      continue;
    }
    n *= ax[i];
    // The product is capped after each axis. Two 32-bit factors fit in 64 bits, so the next
    // multiplication cannot overflow, and the total fits the 32-bit NElem.
    if (n > INT32_MAX || n < -INT32_MAX) n = INT32_MAX;
  }
  NElem = static_cast<int32_t>(n);
  // Turns bits into whole bytes: 16 gives 15 / 8 + 1 = 2, and 8 gives 1. A cube of 112 x 512 x 4
  // has 229376 elements and takes 458752 bytes.
  LData = static_cast<int64_t>(NElem) * ((BITPIX - 1) / 8 + 1);
}

// A cube already in memory returns true at once, so callers may ask for it whenever they need
// data. Success leaves aData in the machine's byte order with bit 2 set; failure leaves it empty.
bool TFITS::LoadData() {
  TTimedSection timed("FITS.LoadData");
  MemTrendCheck("LoadData 1");
  if (!CheckSelf("LoadData ")) return false;
  if (Bit(2)) return true;
  if (!Owner->Bit(0)) {
    WARNAbs("Вызов FITS("_cp + DATE_OBS + " iX=" + IntStr(IXI) +
            ").LoadData до привязки LFITS!"_cp);
    return false;
  }
  // Two bytes per element is required because the read below fills an array of 16-bit words with
  // exactly LData bytes.
  if (!Bit(1) || NElem <= 0 || LData != 2LL * NElem) return false;
  MemTrendCheck("LoadData 2");
  const std::string path = JoinPath(Owner->Path_Name, FileName.empty() ? fNam() : FileName);
  // The counters rise before the file is opened, so failed attempts are included.
  Scans().BytesRead += LData;
  Scans().Loads += 1;
  aData.resize(static_cast<size_t>(NElem));
  MemTrendCheck("LoadData 3");
  int64_t got = 0, size = 0;
  int32_t code = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Code 2 stands for any failure to open. The message further down checks whether the file
    // exists to tell a missing one from other errors.
    code = 2;
  } else {
    struct stat st{};
    if (::fstat(fd, &st) == 0) size = st.st_size;
    // The file's bytes go straight into the word array, which avoids a second buffer but leaves
    // the byte order to be put right afterwards.
    got = ReadAt(fd, reinterpret_cast<char*>(aData.data()), LData, nbH0);
    ::close(fd);
    if (got < LData) code = 100;
  }
  MemTrendCheck("LoadData 4");
  if (code != 0) {
    // A cube that could not be read whole is not kept: bit 2 stays clear, the file is failed.
    TAWd().swap(aData);
    Failed = true;
    const std::string text =
        fd < 0 && [&] {
          std::error_code ec;
          return !std::filesystem::exists(path, ec);
        }()
            ? "TFITS.LoadData: файла <"_cp + path + "> нет - данные щели не загружены."_cp +
                  kCrLf + "Файл удалён или перемещён после чтения заголовков: верните его или "
                          "прочтите сессию заново."_cp
            : "TFITS.LoadData Ошибка при чтении блока из файла \r\n<"_cp + path + ">" + kCrLf +
        "I = 1 nbH0=" + I64Str(nbH0) + " LData=" + I64Str(LData) + kCrLf +
        "IOResult of Reset = " + IntStr(code) + kCrLf + "ErrLast=<прочитано "_cp + I64Str(got) +
        " байт с позиции "_cp + I64Str(nbH0) + ", размер файла "_cp + I64Str(size) + ">";
    if (Owner->Batch)
      Owner->Batch->Add(text, text);
    else
      WARNAbs(text);
    return false;
  }
  uint16_t* w = aData.data();
  // FITS stores the high byte first. On a little-endian machine the bytes 01 2C arrive as 2C01 hex
  // and the swap turns them into 012C hex, which is 300.
  for (int32_t j = 0; j < NElem; ++j) w[j] = static_cast<uint16_t>((w[j] >> 8) | (w[j] << 8));
  MemTrendCheck("LoadData 5");
  // The marker is checked before the owner's total is touched. The amount, two bytes per element,
  // must match what FreeData takes off again.
  if (Owner->Marker == TLFITS::kLive) Owner->BytesCubes += 2LL * NElem;
  SetBit(2);
  MemTrendCheck("LoadData 6");
  return true;
}

// Copies the spectrum of one slit point and one Stokes parameter, both counted from 1. Out gets
// nLam + 1 elements with slot 0 unused, so a pixel number is also its index. Header and data must
// both be loaded, as the method is const and loads nothing.
bool TFITS::GetCol3(int32_t y, int32_t s, TAIn& Out) const {
  if (!Bit(1)) {
    WARNAbs("TFITS.GetCol1 Err: Header Not Loaded Yet!");
    return false;
  }
  if (!Bit(2)) {
    WARNAbs("TFITS.GetCol1 Err: Data Not Loaded Yet!");
    return false;
  }
  if (y < 1 || y > NAXIS2) {
    WARNAbs("TFITS.GetCol1 ERR: i2=" + IntStr(y) + " Not in [1.." + IntStr(NAXIS2) + "]");
    return false;
  }
  if (s < 1 || s > NAXIS3) {
    WARNAbs("TFITS.GetCol1 ERR: i3=" + IntStr(s) + " Not in [1.." + IntStr(NAXIS3) + "]");
    return false;
  }
  int32_t k = 1;
  if ((s == 1 && SPBSHFT > 0) || ((s == 2 || s == 3) && SPBSHFT == 3) || (s == 4 && SPBSHFT > 1))
    k = 2;
  // every element written once (no clearing first): the pixels, then zeros past the row
  Out.resize(static_cast<size_t>(nLam) + 1);
  Out[0] = 0;
  // Wavelength runs fastest, then slit point, then Stokes parameter. With 112 wavelengths and 512
  // slit points, y = 3 and s = 2 start at (1 * 512 + 2) * 112 = 57568.
  const uint16_t* w = aData.data() + (static_cast<size_t>(s - 1) * NAXIS2 + (y - 1)) * NAXIS1;
  const int32_t m = std::max<int32_t>(0, std::min<int32_t>(NAXIS1, nLam));
  int32_t* o = Out.data();
  // Intensity is unsigned and uses the full 16 bits. The other parameters carry a sign, so a
  // stored 65535 means -1, and -2 after doubling.
  if (s == 1)
    for (int32_t l = 1; l <= m; ++l) o[l] = k * static_cast<int32_t>(w[l - 1]);
  else
    for (int32_t l = 1; l <= m; ++l) {
      const int32_t v = w[l - 1];
      o[l] = k * (v < 32769 ? v : v - 65536);
    }
  for (int32_t l = m + 1; l <= nLam; ++l) o[l] = 0;
  return true;
}

// Warns on each call and then forwards to GetCol3 with the same arguments and result.
bool TFITS::GetCol1(int32_t y, int32_t s, TAIn& Out) const {
  WARNAbs("функция GetCol1 должна быть заменена процедурой GetCol3 !!!"_cp);
  const bool ok = GetCol3(y, s, Out);
  if (ok && s == NAXIS3 && y == NAXIS2) WARNAbs("ijm=" + IntStr(NElem - 1));
  return ok;
}

// ---------------------------------------------------------------- wavelength scale

void TFITS::GetALam(TARe& Out) {
  // A negative step makes the direction of the scale doubtful, and the question is settled once
  // per scan in LamFlag: 0 undecided, 1 reverse the step, 2 keep it. Later files then follow the
  // flag without loading data. If the cube cannot be loaded, the flag stays 0 and the scale keeps
  // the negative step.
  if (CDELT1 < 0) {
    const int32_t flag = Owner ? Owner->Refs.LamFlag : 0;
    if (flag == 1) {
      CDELT1 = -CDELT1;
      CRVAL1 = 6302.08;
    } else if (flag == 0 && LoadData()) {
      SetBit(2);
      // The arrays are sized before CalcCGravs0, which skips rows beyond AClass, and the means can
      // be taken only after the centres are filled.
      AGRC1.resize(static_cast<size_t>(nY) + 1, 0);
      AGRC2.resize(static_cast<size_t>(nY) + 1, 0);
      AClass.resize(static_cast<size_t>(nY) + 1, 0);
      CalcCGravs0();
      MeanLinePos5();
      // The mean line positions are converted with the step still negative, to see whether the
      // header's own scale puts the two lines where they belong.
      const double l1 = Pix2Lam(MeanLC1), l2 = Pix2Lam(MeanLC2);
      const double r1 = Owner && Owner->Lam1 != 0 ? Owner->Lam1 : 6301.5008;
      const double r2 = Owner && Owner->Lam2 != 0 ? Owner->Lam2 : 6302.4932;
      // The mean distance from the expected wavelengths decides. Lines found at 6301.60 and
      // 6302.59 against the defaults are off by 0.0992 and 0.0968, so f is 0.098 and the step is
      // reversed. Up to 0.05 the negative step is kept; the warning appears only for f below 0.5.
      const double f = (std::fabs(l1 - r1) + std::fabs(l2 - r2)) / 2;
      int32_t decided = 2;
      if (f > 0.05) {
        if (f < 0.5)
          KeyWarn("GetALam", "FITS.GetALam Warning ОШИБКА в длинах волн\r\n6301.5 <> "_cp +
                                 FDecSt(3, l1) + " 6302.5 <> " + FDecSt(3, l2) + kCrLf +
                                 "отменяем отрицательный rdLam = "_cp + ShortSt(6, CDELT1) + "!");
        decided = 1;
        CDELT1 = -CDELT1;
        CRVAL1 = 6302.08;
      }
      if (Owner) Owner->Refs.LamFlag = decided;
    }
  }
  // Slot 0 holds 0 and the wavelengths start at index 1, in line with the columns from GetCol3.
  Out.assign(static_cast<size_t>(nLam) + 1, 0.0);
  for (int32_t i = 1; i <= nLam; ++i) Out[i] = Pix2Lam(i);
}

// ---------------------------------------------------------------- continuum

bool TFITS::ContFromScanMap() {
  // A ready row from the map provider spares the per-row calculation, unless the owner asks for a
  // recomputation. It is accepted only with nY + 1 values, the length that GetContAll and
  // GetContIY take as the sign of a filled ACnt.
  if (Owner && !Owner->RecomputeCont && Scans().MapRow.Provided()) {
    TARe row;
    if (Scans().MapRow(*this, "CONT", row) && static_cast<int32_t>(row.size()) == nY + 1) {
      ACnt = std::move(row);
      return true;
    }
  }
  return false;
}

// Fills the continuum for the whole slit from the cheapest source: values already held, then the
// map row, then a calculation for each slit point.
void TFITS::GetContAll() {
  if (static_cast<int32_t>(ACnt.size()) == nY + 1) return;
  if (ContFromScanMap()) return;
  TWarnBatch local;
  // A local batch is opened only if the owner has none, so that warnings from all rows are
  // gathered and an outer batch is left alone.
  const bool own = Owner && !Owner->Batch;
  if (own) Owner->Batch = &local;
  ACnt.assign(static_cast<size_t>(nY) + 1, 0.0);
  for (int32_t y = 1; y <= nY; ++y) {
    double c = 0, lam = 0;
    // GetIContLam counts slit points from 0 and ACnt from 1, hence y - 1.
    GetIContLam(y - 1, c, lam);
    ACnt[static_cast<size_t>(y)] = c;
  }
  if (own) {
    // The pointer must be cleared before local goes out of scope, or the owner would keep the
    // address of a dead object.
    Owner->Batch = nullptr;
    local.Flush();
  }
}

// iY counts from 0, so its stored value sits at iY + 1. Without a filled ACnt just this row is
// calculated, and the result is not stored.
double TFITS::GetContIY(int32_t iY) {
  if (static_cast<int32_t>(ACnt.size()) == nY + 1 && iY >= 0 && iY < nY)
    return ACnt[static_cast<size_t>(iY) + 1];
  double c = 0, lam = 0;
  GetIContLam(iY, c, lam);
  return c;
}

bool TFITS::SmoothedI(int32_t iY, TARe& R) {
  const double smooth = Owner ? Owner->ContSmooth : 0;
  if (smooth == 0)
    KeyWarn("lsmooth", "FITS(" + IntStr(iY) + ").GetICont_01 lsmooth=0!!!");
  // These buffers keep their memory between calls, which saves allocations when a whole slit is
  // processed, and each thread has its own. Their contents are overwritten on each call.
  thread_local TAIn I;
  thread_local TARe Y;
  if (!GetCol3(iY + 1, 1, I)) return false;
  Y.assign(I.begin(), I.end());
  if (smooth == 0) {
    R = Y;  // no smoothing width: the profile as it is
  } else if (Owner && !LiteralSmoothing) {
    Owner->SmoothProfile(Y, R);
  } else {
    TARe X;
    // The scan's common wavelength list is used if it has the right number of points; otherwise
    // the file builds its own.
    if (Owner && NOf(Owner->Refs.ALam) == nLam)
      X = Owner->Refs.ALam;
    else
      GetALam(X);
    // The width is divided by 1000 to match the units of X, so a setting of 25 becomes 0.025.
    AReGSmooth(X, Y, R, smooth / 1000);
  }
  return true;
}

// Takes the continuum as the peak of the smoothed intensity times KRC, 1.05 by default, so a peak
// of 20000 gives 21000. If the profile cannot be read, Cont and Idx keep the values they came
// with, so callers set them beforehand.
void TFITS::GetIContMax(int32_t iY, double& Cont, int32_t& Idx) {
  const double krc = Owner && Owner->KRC != 0 ? Owner->KRC : 1.05;
  thread_local TARe R;
  if (!SmoothedI(iY, R)) return;
  double m = 0;
  int32_t i = 0;
  AReMAXIdx(R, m, i);
  Cont = m * krc;
  Idx = i;
}

void TFITS::GetIContLam(int32_t iY, double& Cont, double& Lam) {
  int32_t idx = 0;
  GetIContMax(iY, Cont, idx);
  Lam = Pix2Lam(idx);
}

// ---------------------------------------------------------------- centres of gravity

void TFITS::CalcCGrav5(int32_t y, double& g1, TARe& Values, TAIn& Pixels, double& g2) {
  g1 = g2 = 0;
  thread_local TAIn I;
  if (!GetCol3(y, 1, I)) return;
  CalcCGrav5(y, I, g1, Values, Pixels, g2);
}

// Finds the two line centres from the shape of the profile. Small ripples among the turning points
// are thinned out, and the centres are calculated only if exactly five points remain; otherwise
// both stay 0. The number of points is kept in AClass as the class of the row.
void TFITS::CalcCGrav5(int32_t y, const TAIn& I, double& g1, TARe& Values, TAIn& Pixels,
                       double& g2) {
  g1 = g2 = 0;
  thread_local TAIn V;
  AInTurnPoints(I, 1, std::min<int32_t>(112, nLam), V, Pixels);
  Values.assign(V.begin(), V.end());
  double mn = 0, mx = 0;
  if (NOf(Values) >= 1) AReMinMax(Values, mn, mx);
  // The threshold is a tenth of the spread of the turning values: between 5000 and 20000 it is
  // 1500. It follows the brightness of the row, so faint and bright profiles are judged alike.
  TurnPointsThin(Values, Pixels, (mx - mn) / 10);
  const int32_t n = NOf(Values);
  // AClass holds bytes, so the count is capped at 255. A row outside the array is skipped, which
  // lets the method run before the array is sized.
  if (y >= 1 && y < static_cast<int32_t>(AClass.size()))
    AClass[static_cast<size_t>(y)] = static_cast<uint8_t>(std::min(n, 255));
  // Points 1 and 3 enclose the first line and 3 and 5 the second, with the middle point shared.
  if (n == 5) {
    g1 = LineCenter1_IR(Pixels[1], Pixels[3], I);
    g2 = LineCenter1_IR(Pixels[3], Pixels[5], I);
  }
}

void TFITS::CalcCGravs0() {
  if (!Bit(1)) {
    WARNAbs("TFITS.CalcCGravs Err: Header Not Loaded Yet!");
    return;
  }
  TARe v;
  TAIn p;
  for (int32_t y = 1; y <= nY; ++y) {
    double g1 = 0, g2 = 0;
    CalcCGrav5(y, g1, v, p, g2);
    // Only rows of class 5 have usable centres; others keep what the arrays held. The length of
    // AClass alone is tested, so AGRC1 and AGRC2 must be at least as long.
    if (y < static_cast<int32_t>(AClass.size()) && AClass[static_cast<size_t>(y)] == 5) {
      AGRC1[static_cast<size_t>(y)] = g1;
      AGRC2[static_cast<size_t>(y)] = g2;
    }
  }
}

// Averages the centres over rows of class 5 so that odd profiles do not pull the result. If there
// are none, MeanLinePos averages all rows instead, and nClass5 = 0 records that.
void TFITS::MeanLinePos5() {
  double s1 = 0, s2 = 0;
  int32_t n = 0;
  for (int32_t y = 1; y <= nY && y < static_cast<int32_t>(AClass.size()); ++y)
    if (AClass[static_cast<size_t>(y)] == 5) {
      s1 += AGRC1[static_cast<size_t>(y)];
      s2 += AGRC2[static_cast<size_t>(y)];
      ++n;
    }
  nClass5 = n;
  if (n == 0) {
    MeanLinePos();
    return;
  }
  MeanLC1 = s1 / n;
  MeanLC2 = s2 / n;
}

// Takes every row without regard to its class, so rows never filled enter with the zeros they were
// given. With no rows the means are 0, which avoids a division by zero.
void TFITS::MeanLinePos() {
  double s1 = 0, s2 = 0;
  const int32_t n = std::min<int32_t>(nY, NOf(AGRC1));
  for (int32_t y = 1; y <= n; ++y) {
    s1 += AGRC1[static_cast<size_t>(y)];
    s2 += AGRC2[static_cast<size_t>(y)];
  }
  MeanLC1 = n > 0 ? s1 / n : 0;
  MeanLC2 = n > 0 ? s2 / n : 0;
}

// ---------------------------------------------------------------- memory

void TFITS::FreeData() {
  // The subtraction needs the size of aData, so it comes before the array is released. The total
  // is held at zero or above.
  if (Owner && Owner->Marker == TLFITS::kLive)
    Owner->BytesCubes = std::max<int64_t>(0, Owner->BytesCubes - 2LL * aData.size());
  // Swapping with an empty temporary gives the memory back, whereas clear would keep the capacity.
  // With bit 2 off, the next LoadData reads the file again.
  TAWd().swap(aData);
  ClearBit(2);
}

// Drops the calculated columns but keeps header and cube. GetContAll judges by the length of ACnt,
// so the continuum is obtained afresh on the next request.
void TFITS::FreeCalc() {
  TARe().swap(ACnt);
  TARe().swap(AGRC1);
  TARe().swap(AGRC2);
  std::vector<uint8_t>().swap(AClass);
  FreeMeasures();
  for (TARe& c : ACore) TARe().swap(c);
  for (TARe& c : AWing) TARe().swap(c);
  ClearBit(3);
}

// After the cards are cleared, key lookups find nothing, although the fields already taken from
// the header keep their values.
void TFITS::FreeAll() {
  FreeData();
  FreeCalc();
  // the cards count once: a file freed before holds none
  if (Owner && Owner->Marker == TLFITS::kLive && HSL && HSL->Count() > 0)
    Owner->BytesCards = std::max<int64_t>(0, Owner->BytesCards - 80LL * nCards);
  if (HSL) HSL->Clear();
}

// Resets the contents to an empty state, including sizes, the failure mark and the stored
// extremes. The owner's byte totals are adjusted in FreeData and FreeAll, not here.
void TFITS::Clear() {
  TAWd().swap(aData);
  for (int i = 1; i <= 4; ++i) {
    CTYPE[i].clear();
    CUNIT[i].clear();
  }
  FileName.clear();
  TARe().swap(ACnt);
  TARe().swap(AGRC1);
  TARe().swap(AGRC2);
  std::vector<uint8_t>().swap(AClass);
  FreeMeasures();
  if (HSL) HSL->Clear();
  nCards = nHeadCards = 0;
  nbH0 = 0;
  NElem = 0;
  LData = 0;
  NAXIS1 = NAXIS2 = NAXIS3 = NAXIS4 = 0;
  BITPIX = NAXIS = DATA_LEV = 0;
  kStep = 0;
  Failed = false;
  OpenFail.clear();
  ContExt = TColumnExtremes();
  ContExtWhole = false;
}

// Gives an estimate from element counts, not from reserved memory. Integer and byte columns are
// also charged 8 bytes, and the cube and cards are left out. For 512 slit points ACnt has 513
// elements and adds 4104 bytes.
int64_t TFITS::ArraysVolume() const {
  // every per-slit column the measurements fill (FreeMeasures frees them), at 8 bytes a value
  size_t n = ACnt.size() + AGRC1.size() + AGRC2.size() + AClass.size();
  for (const TARe* c : {&ACntIdx, &ACnt2, &ACnt2Idx, &AQual, &ALC1, &ALC2, &ALWb1, &ALWr1, &ALWb2,
                        &ALWr2, &AW1, &AW2, &AVM1, &AVM2, &AHM1, &AHM2, &AHG1, &AHG2})
    n += c->size();
  for (const TAIn* c : {&Ad01, &Ad02, &ALd01, &ALd02}) n += c->size();
  for (const auto& row : ArN2)
    for (const TARe& c : row) n += c.size();
  for (const auto* a : {&ABiC1, &ABiC2, &ABiW1, &ABiW2})
    for (const TARe& c : *a) n += c.size();
  for (const auto* a : {&A35C1, &A35C2, &A35I1, &A35I2, &A35D1, &A35D2})
    for (const TARe& c : *a) n += c.size();
  n += ANExt1.size() + ANExt2.size();
  return 8LL * static_cast<int64_t>(n);
}
