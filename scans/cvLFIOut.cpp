/*
 * Keeps the registry of maps: finds them by date, time, name and version, loads them from FITS
 * files and saves them grouped by file. LFIOReg gives the registry of the current thread, which is
 * a job's own one inside a TJobLFIOScope and the shared one otherwise. A job's registry can have a
 * Base: a lookup that misses goes on there and registers a copy of what it finds. Adopt later
 * moves the job's own maps and header lists into the receiving registry. The loads gather maps and
 * header lines first and register them only after the file has passed its checks. The last
 * functions keep a separate list of entries with a current index.
 */
#include "scans/cvLFIOut.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSL.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "scans/cvFIOut.h"
#include "scans/cvFITS.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanServices.h"

namespace {

const std::string kNl = "\r\n";
constexpr int32_t kMaxExt = 1000;

std::string HexK(uint32_t V) { return HexInt8(V); }

// Words are parted by blanks only: "B  x1 y" gives "B" and, in Second, "x1". Second is emptied
// when there is no second word, but a blank S returns before Second is touched.
std::string FirstWord(const std::string& S, std::string* Second = nullptr) {
  size_t a = S.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  size_t b = S.find(' ', a);
  const std::string w = S.substr(a, b == std::string::npos ? std::string::npos : b - a);
  if (Second) {
    Second->clear();
    if (b != std::string::npos) {
      const size_t c = S.find_first_not_of(' ', b);
      if (c != std::string::npos) {
        const size_t d = S.find(' ', c);
        *Second = S.substr(c, d == std::string::npos ? std::string::npos : d - c);
      }
    }
  }
  return w;
}

// Cuts at the first C. Without one the whole text is returned, while After returns an empty one,
// so a key with no "_" becomes a date with an empty time, and GetFIOutDT then accepts any time.
std::string Before(const std::string& S, char C) {
  const size_t p = S.find(C);
  return p == std::string::npos ? S : S.substr(0, p);
}

std::string After(const std::string& S, char C) {
  const size_t p = S.find(C);
  return p == std::string::npos ? std::string() : S.substr(p + 1);
}

// 80 characters, the length of a FITS card, like the header lines it parts. ReplacePrimary finds
// the end of the primary header by this line.
const std::string& EqLine() {
  static const std::string s(80, '=');
  return s;
}
const std::string& DashLine() {
  static const std::string s = std::string(40, '-') + std::string(40, ' ');
  return s;
}

}  // namespace

// An empty version and "220101" count as the same, whichever side has which; all others must be
// equal, so "230101" does not match an empty one.
bool VersionMatches(const std::string& MapVer, const std::string& Wanted) {
  return MapVer == Wanted || (MapVer == "220101" && Wanted.empty()) ||
         (MapVer.empty() && Wanted == "220101");
}

namespace {
// Not an owner, and separate for each thread: a registry set by a job is not seen by other
// threads.
thread_local TLFIOut* tJobLFIO = nullptr;
}

// The earlier pointer is put back at the end, so scopes can be nested. Local must outlive the
// scope, and the scope must end on the thread that began it.
TJobLFIOScope::TJobLFIOScope(TLFIOut& Local) : prev_(tJobLFIO) { tJobLFIO = &Local; }
TJobLFIOScope::~TJobLFIOScope() { tJobLFIO = prev_; }

// Makes the shared registry on first use. LFIOOrNull does not, so it suits callers that only want
// to look.
TLFIOut& LFIOReg() {
  if (tJobLFIO) return *tJobLFIO;
  auto& p = Scans().LFIO;
  if (!p) p = std::make_unique<TLFIOut>();
  return *p;
}
TLFIOut* LFIOOrNull() { return tJobLFIO ? tJobLFIO : Scans().LFIO.get(); }

TLFIOut::TLFIOut() = default;
TLFIOut::~TLFIOut() = default;

TFIOut* TLFIOut::Item(int32_t I) const {
  return I >= 0 && I < Count() ? Items[static_cast<size_t>(I)].get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lookups

TFIOut* TLFIOut::FindName(const std::string& Name, int32_t Start, int32_t& Index) const {
  // Stays -1 unless a map is found, so callers can tell a hit from a miss and go on from Index +
  // 1.
  Index = -1;
  for (int32_t i = std::max(Start, 0); i < Count(); ++i) {
    TFIOut* m = Item(i);
    if (!m) return nullptr;
    if (m->Name != Name) continue;
    Index = i;
    // A map that fails this test is still returned, after a message listing the whole registry.
    // Callers must test it themselves, as GetFIOut does.
    if (!FIOutAssigned(m)) {
      TStringList rep;
      rep.Add("LFIO.GetFIOut-ERR у карты <"_cp + Name + "> kRun не задан!, "_cp + "I=" +
              IntStr(i) + " Count=" + IntStr(Count()) +
              (m->Owner ? ", sDtTi=" + m->Owner->ScanName
                        : ", Owner=LFITS не присвоен!"_cp));
      for (int32_t k = 0; k < Count(); ++k) {
        const TFIOut* q = Item(k);
        rep.Add(IntStr(k) + " " + (q ? q->Name + " " + q->Ti + " " +
                                           (FIOutAssigned(q) ? "true" : "false")
                                     : std::string("nil")));
      }
      WARNAbsSL(&rep);
    }
    return m;
  }
  return nullptr;
}

TFIOut* TLFIOut::GetFIOut(const std::string& Da, const std::string& Ti, const std::string& Name,
                          const std::string& Ver) const {
  int32_t i = -1;
  // The same name may be registered for several dates, times and versions, so the search goes on
  // behind each hit that does not fit.
  for (TFIOut* m = FindName(Name, 0, i); m; m = FindName(Name, i + 1, i)) {
    if (!FIOutAssigned(m)) {
      WARNAbs("LFIO.GetFIOut " + Da + " " + Ti + " <" + Name + "> ver=<" + Ver +
              "> ERR: kRun = $" + HexK(m->kRun));
      return nullptr;
    }
    if (m->Da == Da && m->Ti == Ti && VersionMatches(m->Ver, Ver)) return m;
  }
  // Base is asked only after the own list and never again once ClearAll has run here. FromBase
  // registers the copy, so the next lookup finds it in the own list.
  return Base && !BaseCleared ? FromBase(Base->GetFIOut(Da, Ti, Name, Ver)) : nullptr;
}

TFIOut* TLFIOut::GetFIOutDT(const std::string& Da, const std::string& Ti,
                            const std::string& Name) const {
  for (int32_t i = 0; i < Count(); ++i) {
    TFIOut* m = Item(i);
    if (!m || (!Name.empty() && m->Name != Name)) continue;
    if (!FIOutAssigned(m)) {
      if (!Name.empty())
        WARNAbs("LFIO[" + IntStr(Count()) + "].GetFIOut(" + Da + "," + Ti + ", <" + Name +
                "> ERR kRun=$" + HexK(m->kRun));
      continue;
    }
    // The time need only begin with Ti: "1030" fits a map of "103015", and an empty Ti fits every
    // time. The version plays no part, so the first fitting map in list order wins.
    if (m->Da == Da && m->Ti.rfind(Ti, 0) == 0) return m;
  }
  return Base && !BaseCleared ? FromBase(Base->GetFIOutDT(Da, Ti, Name)) : nullptr;
}

TFIOut* TLFIOut::FindByDTName(const std::string& Key, const std::string& Name) const {
  return GetFIOutDT(Before(Key, '_'), After(Key, '_'), Name);
}

// Takes keys such as "B[2]|220101_1030". The name ends at the first "[" or "|", and a date of six
// digits gets "20" in front, giving B and 20220101_1030. A key without a date part finds the first
// map of that name.
TFIOut* TLFIOut::FindByKey(const std::string& Key) const {
  const std::string name = Before(Before(Key, '['), '|');
  std::string dt = After(Key, '|');
  if (Before(dt, '_').size() == 6) dt = "20" + dt;
  const std::string tPart = After(dt, '_');
  for (int32_t i = 0; i < Count(); ++i) {
    TFIOut* m = Item(i);
    if (!FIOutAssigned(m) || m->Name != name) continue;
    if (dt.empty()) return m;
    // Here the key must begin with the map's own date and the first four characters of its time,
    // the reverse of the prefix test in GetFIOutDT. An empty date is ruled out first, as it would
    // be a prefix of every key.
    if (!m->Da.empty() && dt.rfind(m->Da, 0) == 0 && tPart.rfind(m->Ti.substr(0, 4), 0) == 0)
      return m;
  }
  return Base && !BaseCleared ? FromBase(Base->FindByKey(Key)) : nullptr;
}

// The strict lookup: the version must be equal as text, so an empty one and "220101" are different
// here, unlike in GetFIOut.
TFIOut* TLFIOut::FindKey(const std::string& Da, const std::string& Ti, const std::string& Name,
                         const std::string& Ver) const {
  for (const auto& m : Items)
    if (FIOutAssigned(m.get()) && m->Name == Name && m->Da == Da && m->Ti == Ti && m->Ver == Ver)
      return m.get();
  return Base && !BaseCleared ? FromBase(Base->FindKey(Da, Ti, Name, Ver)) : nullptr;
}

TFIOut* TLFIOut::FromBase(const TFIOut* Map) const {
  if (!FIOutAssigned(Map)) return nullptr;
  // (the job's thread owns this registry; the window's map is only read)
  std::unique_ptr<TFIOut> c = Map->Copy();
  // Marks the map as a copy; Adopt leaves out maps whose CopyOf is not 0.
  c->CopyOf = Map->Serial;
  // The lookups are const but add to Items here. A loop that holds an iterator or reference into
  // Items must not call them, while pointers to the maps stay good because each map is held by its
  // own unique_ptr.
  return const_cast<TLFIOut*>(this)->Add(std::move(c));
}

// Compares the four key fields and not the pointer, so a copy finds the registered map of the same
// key.
int32_t TLFIOut::IndexOfFO(const TFIOut* Map) const {
  // A dead map is reported as not found; it is never freed here (the registry may still list it).
  if (!FIOutAssigned(Map)) return -1;
  for (int32_t i = 0; i < Count(); ++i) {
    const TFIOut* m = Item(i);
    if (m && m->Name == Map->Name && m->Da == Map->Da && m->Ti == Map->Ti && m->Ver == Map->Ver)
      return i;
  }
  return -1;
}

// A list of none or one counts as one source. Otherwise every map must have the DaNum of the
// first, and an empty slot makes the answer false.
bool TLFIOut::SameSrc() const {
  if (Count() <= 1) return true;
  const TFIOut* f = Item(0);
  for (int32_t i = 1; i < Count(); ++i) {
    const TFIOut* m = Item(i);
    if (!f || !m || m->DaNum != f->DaNum) return false;
  }
  return true;
}

// A blank stands for no source, both when the service is not provided and when it returns 0.
char TLFIOut::CurSrcChar() const {
  const auto& l = Scans().CurSrcChar;
  if (!l.Provided()) return ' ';
  const char c = l();
  return c ? c : ' ';
}

// ---------------------------------------------------------------------------------------------
// Changes

TFIOut* TLFIOut::AddFIOut(const std::string& Key, const std::string& Name,
                          const std::string& Title, const std::string& Ver, int32_t Kind,
                          int32_t NX, int32_t NY, TLFITS* Owner) {
  const std::string da = Before(Key, '_'), ti = After(Key, '_');
  // An existing map is returned as it is: title, kind, sizes and owner from this call are not
  // applied to it. Without a version the looser lookup is used, so a map of any version whose time
  // begins with ti is taken.
  if (TFIOut* m = Ver.empty() ? GetFIOutDT(da, ti, Name) : GetFIOut(da, ti, Name, Ver)) return m;
  auto m = std::make_unique<TFIOut>();
  m->Name = Name;
  m->Com = Title;
  m->Ver = Ver;
  m->kSoft = Kind;
  m->nX = NX;
  m->nY = NY;
  m->Owner = Owner;
  m->Da = da;
  m->Ti = ti;
  return Add(std::move(m));
}

// Takes ownership and does not look for duplicates; callers that need unique keys look first. The
// pointer is good until the map leaves the list.
TFIOut* TLFIOut::Add(std::unique_ptr<TFIOut> Map) {
  Items.push_back(std::move(Map));
  return Items.back().get();
}

// Finds the map by key, so one that is no longer assigned is not removed here; ReFineList drops
// those. When Map is the registered object itself, the pointer must not be used afterwards.
void TLFIOut::Remove(const TFIOut* Map) {
  const int32_t i = IndexOfFO(Map);
  if (i < 0) return;
  // The registered object is the one freed; a given copy stays its owner's.
  if (TFIOut* m = Item(i)) m->Release();
  Items.erase(Items.begin() + i);
}

void TLFIOut::ReFineList() {
  // Runs from the end, so that erasing an entry does not shift those still to be visited.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TFIOut* m = Item(i);
    if (!m) {
      WARNAbs("LFIO.ReFineList NotAssigned " + IntStr(i) + "/" + IntStr(Count()));
      Items.erase(Items.begin() + i);
    } else if (!FIOutAssigned(m)) {
      if (m->Name.empty())
        WARNAbs("LFIO.ReFineList Not(QRun) +" + IntStr(i) + "/" + IntStr(Count()) +
                " Name не задан!"_cp);
      Items.erase(Items.begin() + i);
    }
  }
}

void TLFIOut::ClearAll() {
  for (auto& m : Items)
    if (FIOutAssigned(m.get())) m->Release();
  Items.clear();
  // Cuts the lookups off from Base, or they would bring the cleared maps back as copies. Adopt
  // reads the flag and clears the receiving registry as well.
  if (Base) BaseCleared = true;
}

namespace {

bool SameFile(const std::string& A, const std::string& B) {
  if (A.empty() || B.empty()) return false;
  if (A == B) return true;
  std::error_code ec;
  // Catches two spellings of one path. With ec a file that does not exist gives false instead of
  // an exception.
  return std::filesystem::equivalent(A, B, ec);
}

// The primary cards of a header list (up to its first "=" line) replaced by Cards through END.
void ReplacePrimary(TStringList& L, const TStringList& Cards) {
  // Everything from the separator on, which is the headers of the extensions, is carried over
  // unchanged. If there is no separator, all old lines go and one is added after the new cards.
  int eq = 0;
  while (eq < L.Count() && L[eq].find("=============================") == std::string::npos) ++eq;
  TStringList fresh;
  for (int i = 0; i < Cards.Count(); ++i) {
    fresh.Add(Cards[i]);
    if (CardLookupKey(Cards[i]) == "END") break;
  }
  if (eq == L.Count()) fresh.Add(EqLine());
  for (int i = eq; i < L.Count(); ++i) fresh.Add(L[i]);
  L.Clear();
  L.AddStrings(fresh);
}

}  // namespace

void MainHeaderRewritten(const std::string& Path, const TStringList& Cards) {
  TLFIOut* r = LFIOOrNull();
  if (!r) return;
  if (r->HcvSL && SameFile(r->HcvFile, Path)) ReplacePrimary(*r->HcvSL, Cards);
  // Only a registry with a Base notes the path: the header list of the other registry is not
  // touched from here, and Adopt brings it up to date later.
  if (r->Base) r->HeadersWritten.push_back(Path);
}

void TLFIOut::Adopt(TLFIOut& Job) {
  // Comes before the maps are taken over, since the job's clearing must remove the old maps and
  // not the new ones.
  if (Job.BaseCleared) ClearAll();
  if (Job.HcvSL) {
    HcvSL = std::move(Job.HcvSL);
    // The file name goes along with its list; SameFile needs it to tell whose header the list
    // holds.
    HcvFile = Job.HcvFile;
  }
  // the own file's main header as a job left it, when this registry's copy is that file's
  for (const std::string& p : Job.HeadersWritten)
    if (HcvSL && SameFile(HcvFile, p)) {
      TStringList cards;
      int32_t n = 0;
      // The header is read again from the file, so the list gets the cards as they stand there
      // now. When nothing was read, n is 0 and the old cards stay.
      GetFITSHead(p, 0, n, &cards);
      if (n > 0) ReplacePrimary(*HcvSL, cards);
    }
  Job.HeadersWritten.clear();
  if (Job.HmeSL) HmeSL = std::move(Job.HmeSL);
  if (Job.Hm2SL) Hm2SL = std::move(Job.Hm2SL);
  for (auto& m : Job.Items) {
    // a copy the job read stays the window's map
    if (!FIOutAssigned(m.get()) || m->CopyOf != 0) continue;
    // a map the job computed and wrote into its file replaces the one of its name and file, in
    // its place in the list
    const bool written = (m->kLoad & 8) && m->nb0 != 0;
    // The walk goes from the end, so place ends at the lowest index where a map was replaced: hits
    // at 5 and then 2 leave 2, and the new map goes in there.
    int32_t place = -1;
    for (int32_t i = Count() - 1; i >= 0; --i) {
      TFIOut* old = Item(i);
      if (FIOutAssigned(old) && old->Name == m->Name && old->Da == m->Da && old->Ti == m->Ti &&
          ((old->kSoft == 1 && old->nb0 == 0 && (old->kLoad & 8)) ||
           (written && old->kSoft == m->kSoft))) {
        Remove(old);
        place = i;
      }
    }
    // Asked after the replaced maps are gone. A map that still answers to this key stays, and the
    // job's one is freed with the job's list below.
    if (GetFIOut(m->Da, m->Ti, m->Name, m->Ver)) continue;
    if (place >= 0 && place <= Count())
      Items.insert(Items.begin() + place, std::move(m));
    else
      Add(std::move(m));
  }
  Job.Items.clear();
}

void TLFIOut::ClearOwnBySrc(char Src) {
  // Touches only maps with kSoft 1 from the given source, and goes backwards because of the
  // erasing.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TFIOut* m = Item(i);
    if (FIOutAssigned(m) && m->kSoft == 1 && m->DaNum == Src) {
      m->Release();
      Items.erase(Items.begin() + i);
    }
  }
}

// Null means there is no registry, with a message; an empty list means no map has that name. The
// caller owns the list, and maps that are only in Base are not included.
std::unique_ptr<TStringList> LSes_by_Na(const std::string& Name) {
  TLFIOut* r = LFIOOrNull();
  if (!r) {
    WARNAbs("LSes_by_Na - Список карт LFIO не сформирован!"_cp);
    return nullptr;
  }
  auto l = std::make_unique<TStringList>();
  for (const auto& m : r->Items)
    if (FIOutAssigned(m.get()) && m->Name == Name) l->Add(m->DTKey());
  return l;
}

// ---------------------------------------------------------------------------------------------
// Map files

TStringList* TLFIOut::HmapSLDefine(int32_t Kind) {
  std::unique_ptr<TStringList>* p = Kind == 1 ? &HcvSL : Kind == 2 ? &HmeSL : Kind == 3 ? &Hm2SL
                                                                                  : nullptr;
  if (!p) return nullptr;
  if (!*p) *p = std::make_unique<TStringList>();
  (*p)->Clear();
  return p->get();
}

// True when at least one map of the file was selected, even if all of those were already
// registered. A cancel or a bad primary header returns before the registry or its header list is
// changed.
bool TLFIOut::Load(int32_t Kind, char Label, const std::string& Da, const std::string& Ti,
                   const TStringList* Wanted, bool All, TJob* Job) {
  const std::string file = GetFITNameByKind(Kind, Da, Ti);
  if (file.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    WARN("TLFIOut.Load-CV/ME-FITS ERR: файла\r\n<"_cp + file + ">" + kNl + "не существует!"_cp);
    return false;
  }
  const int64_t size = static_cast<int64_t>(std::filesystem::file_size(file, ec));
  // FITS files are built of blocks of 2880 bytes, so 5760 is two blocks, the room of two small
  // headers without data.
  if (size <= 5760) {
    WARNAbs("TLFIOut.Load-CV-FITS ERR: файл\r\n<"_cp + file + ">" + kNl + "имеет размер "_cp +
            I64Str(size) + " От него есть только заголовок!"_cp);
    return false;
  }
  TStringList primary;
  std::vector<std::string> heads;  // lines of the header list, handed over once read whole
  std::vector<std::unique_ptr<TFIOut>> taken;
  std::vector<std::string> takenVar;
  bool naxisBad = false, cancelled = false, limit = false;
  int32_t n = 0;
  const int64_t total = size;
  WalkMapFile(file, Kind, Da, Ti, true, &primary, [&](std::unique_ptr<TFIOut>& M) {
    // The primary cards are there when the first map arrives, so NAXIS can be checked at once and
    // a wrong file is left before its other maps are read.
    if (n == 0) {
      for (int i = 0; i < primary.Count(); ++i) heads.push_back(primary[i]);
      heads.push_back(EqLine());
      const std::string nx = GetFITKeyAll("NAXIS", &primary);
      if (CardTrim(nx) != "0") {
        naxisBad = true;
        return false;
      }
    }
    // The walk ends at map 1001. The maps gathered until then are still registered below, after a
    // message.
    if (++n > kMaxExt) {
      limit = true;
      return false;
    }
    if (Job && !Job->Step(M->nbData0, total, M->Name)) {
      cancelled = true;
      return false;
    }
    // The header lines of every map passed here are kept, also those of maps that are not
    // selected.
    for (int i = 0; i < M->HSL->Count(); ++i) heads.push_back((*M->HSL)[i]);
    heads.push_back(DashLine());
    heads.push_back(EqLine());
    M->DaNum = 'a';
    std::string second;
    bool wanted = false;
    for (int i = 0; Wanted && i < Wanted->Count() && !wanted; ++i)
      if (FirstWord((*Wanted)[i], &second) == M->Name) wanted = true;
    // Returning true without taking M skips this map and goes on to the next one.
    if (!wanted && !All) return true;
    // The second word of the wanted line plus the label: "B x" with label '0' gives "x0".
    if (wanted && !second.empty()) M->sVar = second + std::string(1, Label);
    taken.push_back(std::move(M));
    return true;
  });
  if (n == 0 && !primary.Count()) return false;
  // With no extension the walk's function was never called, so its work on the primary header is
  // done here.
  if (n == 0) {
    for (int i = 0; i < primary.Count(); ++i) heads.push_back(primary[i]);
    heads.push_back(EqLine());
    if (CardTrim(GetFITKeyAll("NAXIS", &primary)) != "0") naxisBad = true;
  }
  if (naxisBad) {
    WARNAbs("FIOut.Load-ERR: У \"правильного\" заголовка Corvesta и ME NAXIS=0!"_cp);
    return false;
  }
  if (limit) {
    WARNAbs("LFIO.Load-ERR: " + Da + Ti + " QAll=" + (All ? "true" : "false"));
    if (Wanted) WARNAbsSL(Wanted);
  }
  if (cancelled) return false;
  // Empties the old header list, so it must stay behind all the returns above.
  TStringList* h = HmapSLDefine(Kind);
  if (h)
    for (const std::string& l : heads) h->Add(l);
  if (Kind == 1) HcvFile = file;
  bool any = false;
  for (auto& m : taken) {
    any = true;
    if (GetFIOut(m->Da, m->Ti, m->Name, m->Ver)) continue;  // a registered map stays
    Add(std::move(m));
  }
  return any;
}

// The kind picks both the file name and the header list: 1 fills HcvSL, 2 HmeSL and 3 Hm2SL.
bool TLFIOut::LoadOwn(const std::string& Da, const std::string& Ti, const TStringList* Wanted,
                      bool All, TJob* Job) {
  return Load(1, '0', Da, Ti, Wanted, All, Job);
}
bool TLFIOut::LoadME(const std::string& Da, const std::string& Ti, const TStringList* Wanted,
                     bool All, TJob* Job) {
  return Load(2, '0', Da, Ti, Wanted, All, Job);
}
bool TLFIOut::LoadM2(const std::string& Da, const std::string& Ti, const TStringList* Wanted,
                     bool All, TJob* Job) {
  return Load(3, '0', Da, Ti, Wanted, All, Job);
}
bool TLFIOut::LoadMEx(char Label, const std::string& Da, const std::string& Ti,
                      const TStringList* Wanted, bool All) {
  return Load(2, Label, Da, Ti, Wanted, All);
}
bool TLFIOut::LoadOne(int32_t Kind, const std::string& Da, const std::string& Ti,
                      const std::string& Name) {
  TStringList w;
  w.Add(Name);
  return Load(Kind, '0', Da, Ti, &w, false);
}
bool TLFIOut::LoadOwnOrME(const std::string& Da, const std::string& Ti, const std::string& Name) {
  // The second file is opened only when the first did not give the map; a first file that does not
  // exist leaves its warning all the same.
  return LoadOne(1, Da, Ti, Name) || LoadOne(2, Da, Ti, Name);
}

// Takes the time before the date, unlike its neighbours. It selects nothing and has no cancel, and
// it returns true once the primary header is good, even when no map was added.
bool TLFIOut::LoadFileMaps(int32_t Kind, const std::string& Ti, const std::string& Da) {
  const std::string file = GetFITNameByKind(Kind, Da, Ti);
  if (file.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    WARN("TLFIOut.Load-CV/ME-FITS ERR: файла\r\n<"_cp + file + ">" + kNl + "не существует!"_cp);
    return false;
  }
  TStringList primary;
  std::vector<std::unique_ptr<TFIOut>> got;
  TStringList heads;
  int32_t n = 0;
  WalkMapFile(file, Kind, Da, Ti, false, &primary, [&](std::unique_ptr<TFIOut>& M) {
    if (++n > kMaxExt) return false;
    M->DaNum = 'a';
    got.push_back(std::move(M));
    return true;
  });
  if (primary.Count() == 0) return false;
  if (CardTrim(GetFITKeyAll("NAXIS", &primary)) != "0") {
    WARNAbs("FIOut.Load-ERR: У \"правильного\" заголовка Corvesta и ME NAXIS=0!"_cp);
    return false;
  }
  TStringList* h = HmapSLDefine(Kind);
  if (Kind == 1) HcvFile = file;
  h->AddStrings(primary);
  h->Add(EqLine());
  for (auto& m : got) {
    // Looser than the test in Load: a registered map of any version keeps the new one out. The
    // header of a map kept out is not listed either, only its separator.
    if (!GetFIOutDT(m->Da, m->Ti, m->Name)) {
      h->AddStrings(*m->HSL);
      h->Add(DashLine());
      Add(std::move(m));
    }
    h->Add(EqLine());
  }
  return true;
}

bool TLFIOut::LoadFileMapsDT(int32_t Kind, const std::string& Da, const std::string& Ti) {
  // The two texts change places here to fit the order LoadFileMaps expects.
  return LoadFileMaps(Kind, Ti, Da);
}
bool TLFIOut::LoadOwnFile(const std::string& Da, const std::string& Ti) {
  return LoadFileMaps(1, Ti, Da);
}

std::unique_ptr<TStringList> FITExtDir(int32_t Kind, const std::string& Da,
                                       const std::string& Ti) {
  const std::string file = GetFITNameByKind(Kind, Da, Ti);
  std::error_code ec;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
    if (!file.empty())
      WARN("TLFIOut.Load-CV/ME-FITS ERR: файла\r\n<"_cp + file + ">" + kNl +
           "не существует!"_cp);
    return nullptr;
  }
  auto l = std::make_unique<TStringList>();
  l->Add("Name b0_hd b0_data L_hd L_data");
  int32_t n = 0;
  WalkMapFile(file, Kind, Da, Ti, true, nullptr, [&](std::unique_ptr<TFIOut>& M) {
    l->Add(M->Name + " " + I64Str(M->nb0) + " " + I64Str(M->nbData0) + " " + IntStr(M->nbHd) +
           " " + I64Str(M->nbData));
    return ++n < kMaxExt;
  });
  return l;
}

// Returns the number of maps whose file was completed, not the number of Save calls that worked. A
// cancel returns the count of the files done before it.
int32_t SaveMaps(TJob& Job, const std::vector<TFIOut*>& Maps) {
  // Maps grouped by file, in order of first appearance; each file's saves commit together.
  std::vector<std::string> files;
  std::map<std::string, std::vector<TFIOut*>> byFile;
  for (TFIOut* m : Maps) {
    if (!FIOutAssigned(m)) continue;
    const std::string f = m->FileName();
    if (!byFile.count(f)) files.push_back(f);
    byFile[f].push_back(m);
  }
  const int64_t total = static_cast<int64_t>(Maps.size());
  int64_t done = 0;
  int32_t saved = 0;
  for (const std::string& f : files) {
    auto& maps = byFile[f];
    // a session the caller holds for the file (a file begun anew) is committed by the caller
    TMapSaveSession* const outer = TMapSaveSession::Current();
    const bool joined = outer && !f.empty() && outer->File() == f;
    std::unique_ptr<TMapSaveSession> s;
    // One session spans all maps of the file, so they reach it together or not at all.
    if (!f.empty() && !joined) s = std::make_unique<TMapSaveSession>(f);
    int32_t ok = 0;
    bool failed = false;
    for (TFIOut* m : maps) {
      if (!Job.Step(done, total, m->Name)) return saved;  // the session drops: file unchanged
      ++done;
      if (m->Save())
        ++ok;
      else
        failed = true;
    }
    // One failed map is enough to give up the whole file: with three maps and the second failing,
    // none is counted, and the work goes on with the next file.
    if (failed) {
      Job.Warn("Файл <"_cp + f + "> оставлен без изменений"_cp);
      continue;
    }
    if (joined ? outer->Ok() : s && s->Ok() && s->Commit()) saved += ok;
  }
  Job.Step(done, total, "");
  return saved;
}

// ---------------------------------------------------------------------------------------------
// The map window's list

void SetLFOPCur(const std::string& Entry) {
  auto& l = Scans().LFOP;
  if (!l) l = std::make_unique<TStringList>();
  // Looks for Entry as a part of the lines, so a longer line that contains it is made current and
  // no new one is added.
  int i = SLIndexOfSub(Entry, l.get());
  if (i < 0) i = l->Add(Entry);
  Scans().LFOPIdx = i;
}

// Number counts from 1 while LFOPIdx counts from 0, so an index of 2 gives Number 3. Failures come
// back as a text beginning with "Err:", and Number and Count are set on every path.
std::string GetLFOPItem(int32_t& Number, int32_t& Count) {
  const auto& l = Scans().LFOP;
  if (!l) {
    Number = Count = 0;
    return "Err:Список LFOP Not Assigned!"_cp;
  }
  Number = Scans().LFOPIdx + 1;
  Count = l->Count();
  if (Count == 0) return "Err:Список LFOP имеет "_cp + IntStr(Count) + " элементов!"_cp;
  if (Number < 1 || Number > Count)
    return "Err:Запрошен "_cp + IntStr(Number) + "-ой/ый из "_cp + IntStr(Count) +
           " элементов!"_cp;
  return (*l)[Number - 1];
}

// Can return an "Err:" text too, so callers must check for it before using the entry.
std::string GetLFOPCur() {
  int32_t n = 0, c = 0;
  return GetLFOPItem(n, c);
}
