/*
 * Stores the vectors of the models and finds them by a text key made of model, name, grid number
 * and line identification. A vector enters through InitVEMO or one of the adding methods, which
 * list it and file it in index_; several vectors may share a key, and TCalc decides which one a
 * plain lookup returns. SrcFill computes a working vector's values from the model's grid 0, going
 * to the conversion rules when the quantity itself is missing. Removal repairs the links between
 * the vectors kept and calls OnDeleted before the removed ones are cleared.
 */
#include "models/vectors/cvLVemo.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "foundation/cvCIL.h"
#include "foundation/cvClock.h"
#include "foundation/cvSL.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "models/cvModServices.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvCont.h"
#include "models/vectors/cvConv.h"
#include "platform/FileErr.h"

namespace {
const std::string CRLF = "\r\n";

bool AnyVector(const TVEMO&) { return true; }
bool IsMasterVector(const TVEMO& V) { return V.VESrc == nullptr; }
bool IsCloneVector(const TVEMO& V) { return V.VESrc != nullptr; }
}  // namespace

namespace {

// The formats read from the format file, while the file stays as it was (its size, time and
// inode): every new vector of a model grid asks, in every worker's context.
struct TFormatMemo {
  struct TEntry {
    bool Found = false;
    int32_t N = 0;
    double X0 = 0, DX = 0;
  };
  // Guards the fields below, which the calculation threads share.
  std::mutex Lock;
  std::string File;
  struct stat Stamp {};
  std::map<int32_t, TEntry> Formats;
};

TFormatMemo& FormatMemo() {
  static TFormatMemo m;
  return m;
}

bool SameStamp(const struct stat& A, const struct stat& B) {
  // The inode and device also tell apart a file put in place of the old one with the same size and
  // time.
  return A.st_ino == B.st_ino && A.st_dev == B.st_dev && A.st_size == B.st_size &&
         A.st_mtim.tv_sec == B.st_mtim.tv_sec && A.st_mtim.tv_nsec == B.st_mtim.tv_nsec;
}

}  // namespace

// Gets the depth grid number FMOD: N points from X0 in steps of DX. A format remembered for the
// same state of the file is returned without reading; otherwise the file is searched heading by
// heading. The outputs stay 0 unless the number is found.
bool StdModFormat(int32_t FMOD, int32_t& N, double& X0, double& DX) {
  N = 0;
  X0 = DX = 0;
  const std::string fn = Models().DirOf("GEDA", "ROUT");
  struct stat st {};
  // Taken before the reading: if the file changes meanwhile, the memo holds the older stamp and
  // the next call reads again.
  const bool stamped = ::stat(platform::SysPath(fn).c_str(), &st) == 0;
  TFormatMemo& memo = FormatMemo();
  if (stamped) {
    std::lock_guard<std::mutex> lock(memo.Lock);
    if (memo.File == fn && SameStamp(memo.Stamp, st)) {
      const auto it = memo.Formats.find(FMOD);
      if (it != memo.Formats.end() && it->second.Found) {
        N = it->second.N;
        X0 = it->second.X0;
        DX = it->second.DX;
        return true;
      }
    }
  }
  TCIL cil;
  bool faulted = false;
  cil.SetErrProc([&faulted](const std::string& T, const std::string& F, int32_t L, int32_t P) {
    faulted = true;
    Models().OpenAt(T, F, L, P);
  });
  cil.Load(fn, "FMOR");
  bool found = false;
  while (cil.FindKey("СТАНДАРТНЫЙ ФОРМАТ МОДЕЛЕЙ"_cp)) {
    cil.NextLine();
    if (cil.GetInt() != FMOD) continue;
    cil.NextLine();
    N = cil.GetInt();
    cil.NextLine();
    X0 = cil.GetReal();
    cil.NextLine();
    DX = cil.GetReal();
    found = true;
    break;
  }
  cil.Unload();
  if (!found)
    WARNAbs("ReadStdModFormat - в файле "_cp + fn + " нет стандартного формата моделей номер "_cp +
            IntStr(FMOD));
  // Nothing is remembered after a reading error, or without a stamp to compare with later.
  if (found && stamped && !faulted) {
    std::lock_guard<std::mutex> lock(memo.Lock);
    // Formats read from another file, or from an earlier state of this one, must not mix with the
    // new one.
    if (memo.File != fn || !SameStamp(memo.Stamp, st)) {
      memo.File = fn;
      memo.Stamp = st;
      memo.Formats.clear();
    }
    memo.Formats[FMOD] = {true, N, X0, DX};
  }
  return found;
}

namespace {
// The line identification of a new vector from "KEY=value|...".
void ParseSIdV(TVEMO& V, const std::string& Text) {
  if (TrimCtl(Text).empty()) return;
  auto items = SplitByChar(Text, '|');
  for (int k = 0; k < items->Count(); ++k) {
    const std::string item = TrimCtl((*items)[k]);
    if (item.empty()) continue;
    const std::string head =
        "LVEMO.InitVEMO ERR - в параметре <"_cp + item + "> из списка параметров <"_cp + Text;
    // The first "=" divides the item, so a value may contain others. The text AT=FE|LAM=6302.5
    // sets AT to FE with KAT 1, and LAM to 6302.5 with KLAM 1.
    const size_t eq = item.find('=');
    if (eq == std::string::npos)
      ModFatal("LVEMO.InitVEMO ERR - в параметре №"_cp + IntStr(k) + " <" + item +
               "> из списка из "_cp + IntStr(items->Count()) + " параметров <"_cp + Text +
               "> должен быть знак \"=\", отделяющий ключ от значения"_cp);
    if (eq == 0) ModFatal(head + "> пропущен ключ параметра"_cp);
    if (eq + 1 == item.size()) ModFatal(head + "> пропущено значение параметра"_cp);
    const std::string key = item.substr(0, eq);
    const std::string value = item.substr(eq + 1);
    int32_t code = 0;
    if (key == "AT") {
      V.KAT = 1;
      V.AT = value.substr(0, 2);
    } else if (key == "LI") {
      V.KLIN = 1;
      V.LIN6 = value;
    } else if (key == "ION") {
      V.ION = ValIntCode(value, code);
      if (code != 0) ModFatal(head + " значение не является числом"_cp);
      V.KION = 1;
    } else if (key == "LAM" || key == "MJU") {
      const double r = ValRealCode(value, code);
      if (code != 0) ModFatal(head + " значение нельзя преобразовать в число"_cp);
      if (key == "LAM") {
        V.LAM = r;
        V.KLAM = 1;
      } else {
        V.MJU = r;
        V.KMJU = 1;
      }
    } else {
      ModFatal("LVEMO.InitVEMO ERR - в параметре <"_cp + item + "> из списка параметров <"_cp +
               Text + " найдено недопустимое значение ключа <"_cp + key + ">");
    }
  }
}
}  // namespace

std::string JoinCRLF(const TStringList& L) {
  std::string s;
  for (int i = 0; i < L.Count(); ++i) s += (i ? CRLF : std::string()) + L[i];
  return s;
}

TLVEMO::~TLVEMO() = default;

// NAME comes first among the arguments but MOD first in the key: NAME T, MOD HOLMU, sIdV AT=FE and
// FMOD 2 give HOLMU|T|2|AT=FE. An empty sIdV leaves off the last bar as well.
std::string TLVEMO::MakeKey(const std::string& NAME, const std::string& MOD,
                            const std::string& sIdV, int32_t FMOD) {
  std::string k = MOD + "|" + NAME + "|" + IntStr(FMOD);
  if (!sIdV.empty()) k += "|" + sIdV;
  return k;
}

TVEMO* TLVEMO::Append(std::unique_ptr<TVEMO> V) {
  TVEMO* v = V.get();
  items_.push_back(std::move(V));
  // Filed under the sId it has now, so sId must be final before this call; a vector whose key
  // changed later would no longer be found.
  index_[v->sId].push_back(v);
  return v;
}

// ---------------------------------------------------------------------------------------------
// Lookups

TVEMO* TLVEMO::Newest(const std::string& Key, bool (*Pred)(const TVEMO&)) const {
  const auto it = index_.find(Key);
  if (it == index_.end()) return nullptr;
  TVEMO* best = nullptr;
  // Starting from 0 with a strict comparison, a vector whose TCalc is 0 is never returned, and of
  // two equal stamps the one earlier in the bucket wins.
  uint32_t stamp = 0;
  for (TVEMO* v : it->second)
    if (v->sId == Key && Pred(*v) && v->TCalc > stamp) {
      best = v;
      stamp = v->TCalc;
    }
  return best;
}

int32_t TLVEMO::IndexOf(const TVEMO* V) const {
  if (!V) return -1;
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == V) return static_cast<int32_t>(i);
  return -1;
}

int32_t TLVEMO::IndexOfSId(const std::string& Key) const { return IndexOf(FindSIdVeMo(Key)); }

TVEMO* TLVEMO::FindSIdVeMo(const std::string& Key) const { return Newest(Key, AnyVector); }

TVEMO* TLVEMO::GetSIDVeMo(const std::string& Key) const {
  TVEMO* v = FindSIdVeMo(Key);
  if (!v) WARN("VEMO.GetSIDVeMo не найден вектор с sId= <"_cp + Key + ">");
  return v;
}

TVEMO* TLVEMO::FindVeMo(const std::string& NAME, const std::string& MOD, const std::string& sIdV,
                        int32_t FMOD) const {
  return FindSIdVeMo(MakeKey(NAME, MOD, sIdV, FMOD));
}

TVEMO* TLVEMO::GetVeMo(const std::string& NAME, const std::string& MOD, const std::string& sIdV,
                       int32_t FMOD) const {
  return GetSIDVeMo(MakeKey(NAME, MOD, sIdV, FMOD));
}

// Returns the first master in the bucket whatever its TCalc, so unlike FindSIdVeMo it also finds
// one not yet stamped; InitVEMO needs that to avoid making a second original.
TVEMO* TLVEMO::FindSIdVeMoOrig(const std::string& Key) const {
  const auto it = index_.find(Key);
  if (it == index_.end()) return nullptr;
  for (TVEMO* v : it->second)
    if (v->sId == Key && IsMasterVector(*v)) return v;
  return nullptr;
}

int32_t TLVEMO::IndexOfSIdOrig(const std::string& Key) const {
  return IndexOf(FindSIdVeMoOrig(Key));
}

TVEMO* TLVEMO::FindVeMoOrig(const std::string& NAME, const std::string& MOD,
                            const std::string& sIdV, int32_t FMOD) const {
  return FindSIdVeMoOrig(MakeKey(NAME, MOD, sIdV, FMOD));
}

TVEMO* TLVEMO::GetSIDVeMoOrig(const std::string& Key) const {
  TVEMO* v = FindSIdVeMoOrig(Key);
  if (!v) WARN("VEMO.GetSIDVeMoOrig не найден вектор с sId= <"_cp + Key + ">");
  return v;
}

TVEMO* TLVEMO::GetVeMoOrig(const std::string& NAME, const std::string& MOD,
                           const std::string& sIdV, int32_t FMOD) const {
  return GetSIDVeMoOrig(MakeKey(NAME, MOD, sIdV, FMOD));
}

int32_t TLVEMO::IndexOfClone(const std::string& Key) const {
  return IndexOf(Newest(Key, IsCloneVector));
}

int32_t TLVEMO::IndexFilled(const std::string& NAME, const std::string& MOD,
                            const std::string& sIdV, int32_t FMOD) const {
  const TVEMO* v = FindVeMo(NAME, MOD, sIdV, FMOD);
  return v && v->IsFilled() ? IndexOf(v) : -1;
}

TVEMO* TLVEMO::FindParentVeMo(const std::string& MOD, const std::string& NAME,
                              const std::string& sIdV, int32_t FMOD) const {
  TVEMO* best = nullptr;
  uint32_t stamp = 0;
  for (const auto& p : items_) {
    TVEMO* v = p.get();
    if (v->sMOD != MOD || v->NAME != NAME || v->FMOD != FMOD) continue;
    // A vector without identification suits any request; otherwise its sIdV must occur in the
    // request as a piece of text: AT=FE suits AT=FE|LAM=5000, AT=CA does not. Among those that
    // suit, the latest TCalc wins, not the closest match.
    if (!v->sIdV.empty() && sIdV.find(v->sIdV) == std::string::npos) continue;
    if (v->TCalc > stamp) {
      best = v;
      stamp = v->TCalc;
    }
  }
  return best;
}

TVEMO* TLVEMO::GetWrkVeMo(const std::string& NAME, const std::string& MOD, std::string& Msg,
                          const std::string& sIdV, int32_t FMOD) const {
  TVEMO* v = FindVeMo(NAME, MOD, sIdV, FMOD);
  if (v && v->IsFilled()) return v;
  // The search failed, and the counts pick the broadest cause for Msg: name unknown everywhere,
  // then model, then grid, then this combination, and last a vector found but not filled. On
  // success Msg is left as it was.
  int32_t byName = 0, byMod = 0, byGrid = 0;
  for (const auto& p : items_) {
    if (p->NAME == NAME) ++byName;
    if (p->sMOD == MOD) ++byMod;
    if (p->FMOD == FMOD) ++byGrid;
  }
  std::string part = " вектор <"_cp + NAME + "> для модели <"_cp + MOD + "> для сетки №"_cp +
                     IntStr(FMOD);
  if (!sIdV.empty()) part += " для дополнительных параметров <"_cp + sIdV + ">";
  if (byName == 0)
    Msg = "VEMO.GetWrkVeMo не найден никакой вектор с именем <"_cp + NAME + "> для sId=<"_cp + sIdV +
          ">";
  else if (byMod == 0)
    Msg = "VEMO.GetWrkVeMo не найден никакой вектор для модели <"_cp + MOD + "> для sId=<"_cp + sIdV +
          ">";
  else if (byGrid == 0)
    Msg = "VEMO.GetWrkVeMo не найден никакой вектор для сетки №"_cp + IntStr(FMOD) +
          " для sId=<"_cp + sIdV + ">";
  else if (!v)
    Msg = "VEMO.GetWrkVeMo не найден"_cp + part + CRLF + JoinCRLF(*ReportModList(MOD));
  else
    Msg = "VEMO.GetWrkVeMo не заполнен (Not Filled!)"_cp + part;
  return nullptr;
}

TVEMO* TLVEMO::NeedWrkVeMo(const std::string& NAME, const std::string& MOD,
                           const std::string& sIdV, int32_t FMOD) const {
  std::string msg;
  TVEMO* v = GetWrkVeMo(NAME, MOD, msg, sIdV, FMOD);
  if (!v) ModFatal(msg);
  return v;
}

bool TLVEMO::HasMod(const std::string& MOD) const {
  // A model with vectors on working grids alone does not count as present, since SrcFill needs its
  // grid 0.
  for (const auto& p : items_)
    if (p->sMOD == MOD && p->FMOD == 0) return true;
  return false;
}

bool TLVEMO::EnsureMod(const std::string& MOD) {
  if (HasMod(MOD)) return true;
  LoadModel("", "", "", MOD);
  return HasMod(MOD);
}

int32_t TLVEMO::CountOrig(const std::string& MOD, int32_t FMOD) const {
  int32_t n = 0;
  for (const auto& p : items_)
    if (p->sMOD == MOD && p->FMOD == FMOD && p->VESrc == nullptr) ++n;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Creating and adding

TVEMO* TLVEMO::InitVEMO(const std::string& MOD, const std::string& NAME, const std::string& sIdV,
                        int32_t FMOD) {
  if (!ParamList().IsKey(NAME))
    ModFatal("VEMO.Init Mod=<" + MOD + "> недопустимый вектор: <"_cp + NAME +
             "> в списке физ.параметров LVEPA"_cp);
  // An existing original is returned as it is, with its values and size, so a caller that refills
  // it has to set both, as TryConvertVEMO does.
  if (TVEMO* v = FindVeMoOrig(NAME, MOD, sIdV, FMOD)) return v;
  int32_t n = 0;
  double x0 = 0, dx = 0;
  // A working grid takes its size from the format file. Grid 0 starts with n = 0 and is sized by
  // whoever fills it, but X or h must have been made first.
  if (FMOD != 0) {
    StdModFormat(FMOD, n, x0, dx);
    if (n < 0) n = 0;
  } else if (!FindVeMoOrig("X", MOD, "", 0) && !FindVeMoOrig("h", MOD, "", 0)) {
    ModFatal("LVEMO.InitVEMO Mod=<" + MOD + "> вектор: "_cp + NAME +
             " - при операции Init для оригинальных моделей (FMOD=0)"_cp +
             " сперва надо определить вектор X (или h)"_cp);
  }
  auto v = std::make_unique<TVEMO>();
  v->KX = static_cast<uint8_t>(ParamList().KindOf(NAME));
  if (NAME == "X" && v->KX == 1) {
    v->A.assign(static_cast<size_t>(n) + 1, 0.0);
    // The depths come from repeated addition: N = 3, X0 = -4 and DX = 0.5 give A[1..3] = -4, -3.5,
    // -3. A[0] is not used.
    double x = x0;
    for (int32_t i = 1; i <= n; ++i) {
      v->A[static_cast<size_t>(i)] = x;
      x += dx;
    }
    v->N = n;
    v->SetFilled();
    v->sMLdt = "X";
  } else {
    // The depth vector must already be on the same grid, X being preferred to h. The lookup goes
    // through Newest, so the vector must also have a stamp.
    TVEMO* d = FindVeMo("X", MOD, "", FMOD);
    if (!d) d = FindVeMo("h", MOD, "", FMOD);
    if (!d) {
      if (v->KX == 1)
        ModFatal("LVEMO.InitVEMO возможность использования вектора глубин с именем <"_cp + NAME +
                 ">" + CRLF + "при использовании сетки модели IFMOD="_cp + IntStr(FMOD) + CRLF +
                 "в отсутствие векторов X или h ещё не запрограммирована!"_cp);
      ModFatal("LVEMO.InitVEMO Mod=<" + MOD + "> вектор <"_cp + NAME +
               "> - Сначала надо определить вектор глубин X или h!"_cp + CRLF +
               "Сетка модели IFMOD="_cp + IntStr(FMOD));
    }
    v->LGTAU = d;
    // The zeros are room, not values: the vector is not marked filled here.
    v->A.assign(static_cast<size_t>(n) + 1, 0.0);
    v->N = n;
    v->KA = 0;
    v->sMLdt.clear();
  }
  v->sMOD = MOD;
  v->NAME = NAME;
  v->FMOD = FMOD;
  ParseSIdV(*v, sIdV);
  // Counted before Append, so the first original of a model and grid gets 1 and the second 2.
  v->NAlg = CountOrig(MOD, FMOD) + 1;
  v->MakeSIdV();
  v->DropSpline();
  v->SetScales();
  v->SetRepFmt();
  return Append(std::move(v));
}

TVEMO* TLVEMO::FindOrInitVEMO(const std::string& MOD, const std::string& NAME,
                              const std::string& sIdV, int32_t FMOD) {
  // This may return a clone, if that is the newest; InitVEMO hands out originals.
  if (TVEMO* v = FindVeMo(NAME, MOD, sIdV, FMOD)) return v;
  return InitVEMO(MOD, NAME, sIdV, FMOD);
}

TVEMO* TLVEMO::InitX0(const std::string& MOD) {
  if (FindVeMo("X", MOD, "", 0))
    ModFatal("LVEMO.InitX0 Mod=<" + MOD + "> вектор <X> уже был инициализирован!"_cp);
  auto v = std::make_unique<TVEMO>();
  v->sMOD = MOD;
  v->NAME = "X";
  v->FMOD = 0;
  v->KX = 1;
  v->Kh = 0;
  v->NAlg = CountOrig(MOD, 0) + 1;
  v->MakeSIdV();
  v->SetScales();
  v->SetRepFmt();
  // With a stamp of 0 Newest would pass this vector over, and InitVEMO would not find it as the
  // depth vector.
  v->TCalc = UniqueTick();
  return Append(std::move(v));
}

TVEMO* TLVEMO::AddVeMo(const std::string& NAME, const std::string& MOD, const TARe& Values,
                       uint8_t KTyp, uint8_t KX, const std::string& sIdV, int32_t FMOD,
                       const std::string& sTAB) {
  auto v = std::make_unique<TVEMO>();
  v->NAME = NAME;
  v->sMOD = MOD;
  v->sTAB = sTAB;
  v->FMOD = FMOD;
  // Taken over as text: unlike in InitVEMO, it is not parsed into AT, LIN6, LAM and the like, and
  // no vector of the same key is looked for.
  v->sIdV = sIdV;
  v->MakeSId();
  v->KX = KX;
  v->KTyp = KTyp;
  v->A = Values;
  // Values count from index 1, so even an empty vector needs its A[0].
  if (v->A.empty()) v->A.push_back(0.0);
  v->N = NOf(v->A);
  v->SetFilled();
  v->SetScales();
  v->SetRepFmt();
  v->NAlg = CountOrig(MOD, FMOD) + 1;
  return Append(std::move(v));
}

TVEMO* TLVEMO::AddClone(std::unique_ptr<TVEMO> V) {
  if (!V || V->NAME.empty()) return nullptr;
  if (!V->VESrc)
    WARNAbs("При добавлении к списку LVEMO клона "_cp + V->NAME +
            " у него обнаружена незаполненная ссылка VESrc!"_cp);
  // A clone of the same key is replaced in its own place, in items_ and in the bucket, so the
  // positions of the other vectors do not change.
  TVEMO* old = Newest(V->sId, IsCloneVector);
  if (!old) return Append(std::move(V));
  TVEMO* v = V.get();
  const int32_t at = IndexOf(old);
  auto& bucket = index_[old->sId];
  std::replace(bucket.begin(), bucket.end(), old, v);
  // The old clone stays alive to the end of the method, because its address is still compared
  // below and OnDeleted gets it as a key.
  std::unique_ptr<TVEMO> gone = std::move(items_[static_cast<size_t>(at)]);
  items_[static_cast<size_t>(at)] = std::move(V);
  std::unordered_map<const TVEMO*, std::string> map{{gone.get(), gone->sId}};
  // links to the old clone now lead to the new one
  for (const auto& p : items_) {
    if (p->LGTAU == gone.get()) p->LGTAU = v;
    if (p->hVEMO == gone.get()) p->hVEMO = v;
    // VESrc has to name a master, so it goes to the original of that key and not to the new clone,
    // and becomes null if there is none.
    if (p->VESrc == gone.get()) p->VESrc = FindSIdVeMoOrig(map.begin()->second);
    if (p->VParents) std::replace(p->VParents->begin(), p->VParents->end(), gone.get(), v);
  }
  if (OnDeleted) OnDeleted(map);
  gone->Clear();
  return v;
}

TVEMO* TLVEMO::AddCopy(std::unique_ptr<TVEMO> V) {
  if (!V || V->NAME.empty()) return nullptr;
  // Nothing is replaced: copies with one key pile up, and plain lookups return the one with the
  // latest TCalc.
  return Append(std::move(V));
}

void TLVEMO::LoadCFRF(const std::string& sIdVText, const std::string& LI, const TARe& Y,
                      const TARe& X, const std::string& Extra, const std::string& XNAME,
                      const std::string& YNAME, const std::string& MOD, const std::string& MJU) {
  TVEMO* xv = FindVeMo(XNAME, MOD, "", 2);
  if (xv) {
    // Curves of a model share the grid 2 vector XNAME, so depths that differ from it in a single
    // value or in number are refused.
    if (xv->A != X) {
      WARNAbs("LVEMO.LoadCFRF найдены разные векторы X для"_cp + xv->sId);
      return;
    }
  } else {
    AddVeMo(XNAME, MOD, X, 8, 1, "", 2, "");
    xv = FindVeMo(XNAME, MOD, "", 2);
    if (xv && XNAME == "h") xv->Kh = 1;
    if (!xv) {
      WARNAbs("Чтото Не ТАК!"_cp);
      return;
    }
  }
  // The identification is joined with bars in a fixed order, which lets a repeated call find its
  // vector again: LI = 123 and MJU = 0.5 with nothing else give LI=123|MJU=0.5.
  std::string id;
  auto add = [&id](const std::string& P) {
    if (!P.empty()) id += (id.empty() ? "" : "|") + P;
  };
  if (!LI.empty()) add("LI=" + LI);
  if (!MJU.empty()) add("MJU=" + MJU);
  std::string rest = sIdVText;
  for (const char* o : {"XM", "MOD", "LIN", "CTETA"}) rest = CutOption('#', o, rest);
  add(TrimCtl(rest));
  if (!Extra.empty()) id += (id.empty() ? "" : "|") + Extra;
  TVEMO* yv = FindVeMo(YNAME, MOD, id, 2);
  if (yv) {
    if (yv->A.size() != Y.size()) {
      WARNAbs("LVEMO.LoadCFRF при замене массива A у вектора "_cp + YNAME + "|" + MOD + "|2|" +
              id + " найдены вектор Y "_cp + " другого размера!"_cp);
      return;
    }
    yv->A = Y;
    // new values: what was made from the old ones goes (the stamp stays)
    yv->DropDerived();
  } else {
    AddVeMo(YNAME, MOD, Y, 8, 0, id, 2, "");
    yv = FindVeMo(YNAME, MOD, id, 2);
    if (!yv) {
      WARNAbs("LVEMO.LoadCFRF произошла какая-то фигня!"_cp);
      return;
    }
  }
  // SrcFill reads Kh to choose between the two depth links, so the link and Kh are set together.
  if (XNAME == "X") {
    yv->LGTAU = xv;
    yv->Kh = 0;
  } else if (XNAME == "h") {
    yv->hVEMO = xv;
    yv->Kh = 1;
  }
}

// ---------------------------------------------------------------------------------------------
// Deleting

void TLVEMO::DelWhere(const std::function<bool(const TVEMO&)>& Pred) {
  std::unordered_map<const TVEMO*, std::string> gone;
  // Holds the removed vectors until the links are moved and OnDeleted has run, so no link meets a
  // freed address in between.
  std::vector<std::unique_ptr<TVEMO>> freed;
  // Backwards, so that erasing entry i leaves the positions still to be visited unchanged.
  for (size_t i = items_.size(); i-- > 0;) {
    if (!Pred(*items_[i])) continue;
    TVEMO* v = items_[i].get();
    gone.emplace(v, v->sId);
    auto it = index_.find(v->sId);
    if (it != index_.end()) {
      auto& b = it->second;
      b.erase(std::remove(b.begin(), b.end(), v), b.end());
      if (b.empty()) index_.erase(it);
    }
    freed.push_back(std::move(items_[i]));
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (gone.empty()) return;
  // links of the vectors kept: to the vector of the same key that is left, or none
  for (const auto& p : items_) {
    // Runs after the whole removal, so the lookup cannot return another vector that is about to
    // go. VESrc asks for a master; a null link is not in gone and stays null.
    auto relink = [&](TVEMO*& L, bool Master) {
      const auto g = gone.find(L);
      if (g != gone.end()) L = Master ? FindSIdVeMoOrig(g->second) : FindSIdVeMo(g->second);
    };
    relink(p->LGTAU, false);
    relink(p->hVEMO, false);
    relink(p->VESrc, true);
    if (p->VParents) {
      auto& vp = *p->VParents;
      // Parents are dropped and not replaced: another vector with the same key is not the one
      // these values were computed from.
      vp.erase(std::remove_if(vp.begin(), vp.end(), [&](TVEMO* x) { return gone.count(x) > 0; }),
               vp.end());
    }
  }
  if (OnDeleted) OnDeleted(gone);
  for (auto& v : freed) v->Clear();
}

void TLVEMO::DelModF(const std::string& MOD, int32_t FMOD) {
  // A negative FMOD takes the model's vectors on every grid.
  DelWhere([&](const TVEMO& v) { return v.sMOD == MOD && (FMOD < 0 || v.FMOD == FMOD); });
}

void TLVEMO::DelModVeMo(const std::string& MOD, const std::string& NAME, int32_t FMOD) {
  DelWhere([&](const TVEMO& v) { return v.sMOD == MOD && v.NAME == NAME && v.FMOD == FMOD; });
}

void TLVEMO::DelLineVeMo() {
  DelWhere([](const TVEMO& v) {
    // Vectors identified by MJU or ION alone stay.
    return v.sIdV.find("AT=") != std::string::npos || v.sIdV.find("LI=") != std::string::npos ||
           v.sIdV.find("LAM=") != std::string::npos;
  });
}

void TLVEMO::DelHoleVeMo() {
  const std::string mod = CurMOD;
  DelWhere([&](const TVEMO& v) { return v.sMOD == mod && v.FMOD == 1 && v.Ch != 0; });
}

// ---------------------------------------------------------------------------------------------
// Queries

void TLVEMO::GetHolePar(char& Ch, double& XL, double& XU) const {
  if (CurMOD.empty()) ErrAbs("LVEMO.GetHolePar Err текущая модель CurMOD не задана!"_cp);
  Ch = 0;
  XL = XU = 0;
  // The outputs go in as XU, XL, Ch, the reverse of this method's own order. With no vector of
  // CurMOD on grid 1 they stay 0.
  for (const auto& p : items_)
    if (p->sMOD == CurMOD && p->FMOD == 1) p->GetHolePar("LVEMO.GetHole", p.get(), XU, XL, Ch);
}

std::unique_ptr<TStrList> TLVEMO::LIN6List() const {
  auto sl = std::make_unique<TStrList>();
  for (const auto& p : items_) {
    const std::string s = TrimCtl(p->LIN6);
    if (s.empty()) continue;
    bool have = false;
    // Compared as a piece of text: after ABC1 a later ABC is left out, but ABC first and ABC1
    // second are both kept.
    for (int i = 0; i < sl->Count() && !have; ++i) have = (*sl)[i].find(s) != std::string::npos;
    if (!have) sl->Add(s);
  }
  return sl;
}

// ---------------------------------------------------------------------------------------------
// Filling a working vector from its model's source vector

void TVEMO::SrcFill() {
  // The values come from interpolation: the grid 0 vector S of the same quantity, or one built by
  // the rules, is evaluated at this vector's own depths. A missing source is fatal for certain
  // names; for the others the method returns and the vector stays unfilled.
  TLVEMO& K = Keeper();
  const std::string& M = sMOD;
  if (!K.EnsureMod(M))
    ModFatal("SrcFill.ERR: VEMO_" + NAME + " для модели <"_cp + M + "> SID=<" + sId + ">" + CRLF +
             "не найден файл оригинальной модели!"_cp);
  TVEMO* S = K.FindVeMo(NAME, M, sIdV, 0);
  if (!S) {
    // Marks left by an earlier search would make ConvertVEMO skip those rules.
    CalcCtx().ConvList->ResetMarks();
    ConvertVEMO(M, NAME, S);
  }
  if (!S) {
    const std::string tail = "> Для вектора <"_cp + NAME + "> SID=<" + sId + ">" + CRLF +
                             "не найдено соответствия в оригинальной модели!"_cp + CRLF +
                             JoinCRLF(*K.ReportList());
    if (!Cont().ION) {
      if (NAME != "T" && NAME != "LGPG" && NAME != "LGPE") return;
      ModFatal("VEMO.SrcFill Модель <"_cp + M + tail);
    }
    if (NAME == "TETA0") ModFatal("VEMO.SrcFill.ERR: Модель <"_cp + M + tail);
    // PG0 and PE0 may be borrowed from the model HOLMU; any other name that gets here is left
    // unfilled.
    if (NAME != "PG0" && NAME != "PE0") return;
    if (!K.EnsureMod("HOLMU"))
      ModFatal("SrcFill.ERR: VEMO_" + NAME + " для модели <\"HOLMU\"> SID=<"_cp + sId + ">" +
               CRLF + "> не найден файл оригинальной модели!"_cp + CRLF +
               JoinCRLF(*K.ReportList()));
    CalcCtx().ConvList->ResetMarks();
    ConvertVEMO("HOLMU", NAME, S);
    if (!S)
      ModFatal("VEMO.SrcFill Модель <\"HOLMU\"> Для вектора <"_cp + NAME + "> SID=<" + sId + ">" +
               CRLF + "не найдено соответствия в оригинальной модели!"_cp + CRLF +
               JoinCRLF(*K.ReportList()));
  }
  const TVEMO* link = Kh == 1 ? hVEMO : LGTAU;
  if (!link || !link->IsFilled()) {
    std::string what;
    if (Kh == 1)
      what = link ? " не заполнен VEMO h(KM)!"_cp : "не привязан VEMO h(KM)!"_cp;
    else
      what = link ? " не заполнен VEMO X=LG(TAU)!"_cp : "не привязан VEMO X=LG(TAU)!"_cp;
    ModFatal("VEMO.SrcFill для модели <"_cp + M + "> для вектора <"_cp + NAME + "> для сетки №"_cp +
             IntStr(FMOD) + " SID=<" + sId + ">" + CRLF + what + CRLF + JoinCRLF(*K.ReportList()));
  }
  if (NAME == "T") {
    TVARIATOR* vari = VariCtx().VARI;
    const std::string ip = vari ? vari->GetSDef("#IPOLT", "S") : std::string("S");
    // Set on the source before SplineInit prepares the interpolation. T takes the first letter of
    // #IPOLT, or S when there is no variator or the text is empty.
    S->ChIPOL = ip.empty() ? 'S' : ip[0];
  }
  S->SplineInit();
  const TARe& d = link->A;
  if (static_cast<int32_t>(A.size()) < N + 1) A.resize(static_cast<size_t>(N) + 1);
  for (int32_t i = 1; i <= N; ++i) {
    const double x = d[static_cast<size_t>(i)];
    double v = S->func(x);
    // Interpolation can overshoot, so some results are bounded: T = 600000 becomes 500000, LGPG =
    // 12 becomes 10, and PG = -3 becomes 1e-20.
    if (NAME == "T") {
      if (v > 500000) v = 500000;
    } else if (NAME == "LGPG" || NAME == "LGPE") {
      if (v > 10) {
        v = 10;
        WARN("ограничиваем логарифм давления сверху"_cp);
      }
    } else if (NAME == "PG0" || NAME == "PE0" || NAME == "PG" || NAME == "PE") {
      if (v <= 0) {
        WARN("Модель "_cp + sMOD + " J=" + IntStr(i) + " h=" + EFSt(3, x) +
             " VEMO.SrcFill давление "_cp + NAME + " =" + EFSt(4, v) + " заменяем на +1E-20"_cp);
        v = 1e-20;
      }
    }
    A[static_cast<size_t>(i)] = v;
  }
  SetParents(S);
  SetFilled();
}
