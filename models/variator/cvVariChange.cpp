// Changes of a built variator, combination choice, reports and the control text.
#include <algorithm>
#include <cstdio>

#include "foundation/cvFile.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvTempCopy.h"
#include "models/cvModServices.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariText.h"
#include "platform/FileErr.h"

namespace {

const std::string CRLF = "\r\n";

using varitext::Words;

// Drops one leading "#" at most and leaves text without it, or empty text, as it is. Reports list
// keys in this bare form.
std::string KeyNoHash(const std::string& K) {
  return K.size() > 0 && K[0] == '#' ? K.substr(1) : K;
}

// Looks for a space that is still there after TrimCtl, so "a b" counts and "ab" does not. The
// control text uses this to choose how a value is closed.
bool HasBlank(const std::string& S) {
  const std::string t = TrimCtl(S);
  return t.find(' ') != std::string::npos;
}

// Walks of many combinations report progress and look for cancel this often.
constexpr int32_t kWalkStep = 4096;

// False when the thread's job was cancelled.
bool WalkStep(int32_t K, int32_t NK, const std::string& Text) {
  // Calls between the marks cost one remainder. A walk of fewer than 4096 combinations therefore
  // neither reports progress nor notices a cancel.
  if (K % kWalkStep != 0) return true;
  TJob* job = CurrentJob();
  // With no job on the thread the walk simply goes on.
  return !job || job->Step(K, NK, Text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Changes

void TVARIATOR::UpDate(const std::string& Key, const std::string& Value, uint32_t NewStamp) {
  TVariRec* r = FindRec(Key);
  if (!r)
    ErrAbs("VARIATOR.UpDate(Key) ERROR:" + CRLF + " Key=<" + VariKey(Key) +
           "> Not Found in \"Ctrl File\" (in START DATA) !!!" + CRLF +
           "Please check that the string <#INC default.dat #> exist at the begining" + CRLF +
           "of START DATA and NOT marked as a commentary");
  // A varied key changes in one place: the value that the current combination KIdx selects. The
  // other values stay, so the grid keeps its size and NK needs no recalculation. A parameter with
  // one value or none takes number 1 without asking for the combination.
  const int32_t i = r->NVals() <= 1 ? 1 : KeyValIdx(Key);
  // Put needs an existing item, so a parameter without values gets its first one by Add.
  if (r->NVals() == 0)
    r->Vals.Add(Value);
  else
    r->Vals.Put(i - 1, Value);
  r->Stamp = NewStamp;
}

// Brings the other parameters of Key's dimension up to Key's number of values by repeating their
// last value. If Key has 3 values and a joined parameter holds "x" and "y", that one becomes "x",
// "y", "y"; one without values is filled with empty texts. Joined parameters are read by a shared
// value number, so their counts must agree.
void TVARIATOR::ConcateExpand(const std::string& Key) {
  TVariRec* r = FindRec(Key);
  if (!r) return;
  if (r->NVals() <= 1) {
    WARN("VARI.ConcateExpand Key=" + r->Key + CRLF +
         "холостой вызов, так ка число вариантов = 1 !"_cp);
    return;
  }
  // Single values all carry LIdx 0; the test against 0 keeps them from being taken for one common
  // dimension.
  for (auto& x : items_)
    if (x && x.get() != r && x->LIdx == r->LIdx && x->LIdx != 0)
      while (x->NVals() < r->NVals())
        x->Vals.Add(x->NVals() > 0 ? x->Vals[x->NVals() - 1] : std::string());
}

// Adds a value to an existing parameter. A single-valued one turns into a new dimension and moves
// into the front block; one that is varied already grows in place, and the parameters joined to it
// grow along. Added tells the caller whether the grid has changed.
void TVARIATOR::Append(const std::string& Key, const std::string& Value, bool& Added) {
  Added = false;
  const int32_t j = KeyIdx(Key);
  if (j == 0)
    ErrAbs("VARIATOR.Append(Key) ERROR:" + CRLF + " Key=<" + VariKey(Key) +
           "> Not Exist; it is nothing to Expand!!!");
  TVariRec* r = Rec(j);
  // The comparison is by exact text: "1" and "1.0" count as two values. A value already present
  // leaves the variator untouched, with Added still false.
  for (int i = 0; i < r->NVals(); ++i)
    if (r->Vals[i] == Value) return;
  if (r->NVals() <= 1) {
    // The first position behind the multi-valued block, taken while this parameter still has one
    // value. Single-valued parameters stand behind the block, so j is normally at or beyond it.
    const int32_t at = GetNJPar() + 1;
    r->Vals.Add(Value);
    if (j < at) {
      WARNAbs("VARI.Append - у нас авария позиция одномерного варианта "_cp + IntStr(j) + CRLF +
              "меньше номера его нового вхождения "_cp + IntStr(at) + CRLF +
              "ВАРИАТОР ТЕПЕРЬ ИСПОРЧЕН!"_cp);
      return;
    }
    // The new dimension gets the next number and the last place in the block, so it runs fastest
    // and the earlier dimensions keep their numbers.
    r->LIdx = GetML() + 1;
    r->Kind = 1;
    // Since j is not below at, taking the record out does not shift the target position. With a
    // block of 2 and the parameter at 5, it goes to 3, and the former 3 and 4 become 4 and 5.
    auto rec = TakeRec(j);
    InsertRec(at, std::move(rec));
  } else {
    r->Vals.Add(Value);
    // Without this the joined parameters would have no value for the new number.
    ConcateExpand(r->Key);
  }
  Check("Append(Key,sVal) on Ready");
  RecalcNK();
  ++NAdd;
  Added = true;
}

// Gives Key a value that goes with the newest value of the parent, so it belongs after the
// parent's own change. The parent's value count picks the way: with 1, Key is set or added as a
// single value; with 2, an existing Key gets its second value and joins the parent's dimension;
// with any other count, the last value of R is overwritten.
void TVARIATOR::ConAppend(const std::string& ParentKey, TVariRec* R, const std::string& Value,
                          const std::string& Key) {
  TVariRec* parent = FindRec(ParentKey);
  if (!parent)
    ErrAbs("VARIATOR.ConAppend(Key) ERROR:" + CRLF + "Parent parametr Key=<" + VariKey(ParentKey) +
           "> Not Exist!");
  const int32_t n = parent->NVals();
  if (n == 1) {
    if (!NoKey(Key))
      UpDate(Key, Value, 0);
    else
      AddP(VariKey(Key) + " " + Value);
  } else if (n == 2) {
    int32_t j = KeyIdx(Key);
    if (j == 0) {
      AddP(VariKey(Key) + " " + Value);
      j = KeyIdx(Key);
    } else {
      if (Rec(j)->NVals() != 1) WARNAbs("VARI.ConAppend желательно проверить!"_cp);
      const int32_t at = GetNJPar() + 1;
      if (j < at && Rec(j)->LIdx == 0) {
        Rec(j)->Vals.Add(Value);
        WARNAbs("VARI.ConAppend - у нас авария позиция одномерного варианта "_cp + IntStr(j) +
                CRLF + "меньше номера его нового вхождения "_cp + IntStr(at) + CRLF +
                "ВАРИАТОР ТЕПЕРЬ ИСПОРЧЕН!"_cp);
        return;
      }
      TVariRec* r = Rec(j);
      // Sharing the parent's dimension number with Kind 2 makes the two vary together; no
      // dimension is added, so NK does not multiply.
      r->LIdx = parent->LIdx;
      r->Kind = 2;
      r->Vals.Add(Value);
      // The record is taken out before the parent's position is looked up, because its removal can
      // shift that position. If the parent is then at 1 with a joined parameter at 2, the search
      // ends at 2 and the record goes in at 3, which keeps the dimension in one piece.
      auto rec = TakeRec(j);
      // right after the parent's dimension
      int32_t pj = KeyIdx(parent->Key);
      while (Rec(pj + 1) && Rec(pj + 1)->LIdx == parent->LIdx) ++pj;
      InsertRec(pj + 1, std::move(rec));
    }
  } else if (R && R->NVals() > 0) {
    // When the parent grew through Append, ConcateExpand has already padded its joined parameters
    // with a repeat of their last value. That repeat is what gets replaced here, so the count
    // stays equal to the parent's.
    R->Vals.Put(R->NVals() - 1, Value);
  }
  Check("ConAppend(Key,sVal) on Ready");
  RecalcNK();
  ++NAdd;
}

void TVARIATOR::MoveToTail(const std::string& Key) {
  const int32_t j = KeyIdx(Key);
  if (j == 0) ModFatal("VARIATOR.MoveToTail ERR: Key=" + VariKey(Key) + " Not Found!");
  // Varied parameters must stay in the front block in dimension order, so they are refused with a
  // warning and nothing moves.
  if (Rec(j)->NVals() > 1) {
    WARNAbs("VARIATOR.MoveToTail ERR: нельзя перемещать в конец запись"_cp + CRLF +
            "у которой более одного значения!"_cp + CRLF + "Key=" + VariKey(Key));
    return;
  }
  // The record itself moves, so its use count, source and stamp go with it.
  auto rec = TakeRec(j);
  items_.push_back(std::move(rec));
  RecalcNK();
}

// ---------------------------------------------------------------------------------------------
// Combination choice

void TVARIATOR::StepK(const std::string& Key, int32_t N) {
  const int32_t j = KeyIdx(Key);
  // An unknown key or a value number beyond the key's count leaves KIdx as it was.
  if (j == 0 || NVals(Key) < N) return;
  // p is the number of combinations that pass before Key changes its value: the product of the
  // value counts of the dimensions behind it. Joined parameters (Kind 2) are left out because they
  // move with the first of their dimension. The product is 64-bit so that a large grid does not
  // overflow it.
  int64_t p = 1;
  const int32_t last = GetNJPar();
  for (int32_t m = j + 1; m <= last; ++m)
    if (Rec(m)->Kind != 2) p *= Rec(m)->NVals();
  // Key takes value N, the faster dimensions keep their values and the slower ones return to their
  // first. With dimensions of 2, 3 and 4 values and KIdx 18 (values 2, 2, 2), choosing value 3 of
  // the second gives p = 4 and 2*4 + 17%4 + 1 = 10, that is values 1, 3, 2.
  const int64_t k = (N - 1) * p + (KIdx - 1) % p + 1;
  if (k > NK)
    WARNAbs("ОТЛАДКА!!! VARI.StepK  KK="_cp + IntStr(static_cast<int32_t>(k)) +
            " > NK=" + IntStr(NK) + " !!!");
  KIdx = static_cast<int32_t>(k);
}

// Works out beforehand how many combinations must match, then walks the whole grid and compares
// value numbers. The expected count serves as a check on the request. Empty Keys with empty
// Indices put no condition and give every combination from 1 to NK.
std::vector<int32_t> TVARIATOR::GetK(const std::string& Keys, const std::vector<int32_t>& Indices) {
  const std::vector<std::string> keys = Words(Keys);
  if (keys.size() != Indices.size())
    ModFatal("VARI(" + QUEST + ").GetK в списке параметров <"_cp + Keys + "> " +
             IntStr(static_cast<int32_t>(keys.size())) +
             " ключей, а в массиве их номеров всего "_cp +
             IntStr(static_cast<int32_t>(Indices.size())) + " элементов!"_cp);
  int64_t p = 1;
  std::vector<int32_t> js;
  for (size_t i = 0; i < keys.size(); ++i) {
    const int32_t n = NVals(keys[i]);
    if (Indices[i] > n)
      ModFatal("VARI(" + QUEST + ").GetK в списке параметров <"_cp + Keys + "> для ключа <"_cp +
               keys[i] + "> есть всего "_cp + IntStr(n) +
               " вариантов, а в массиве номеров затребован номер "_cp + IntStr(Indices[i]));
    // A joined key adds no factor, since its value number is already fixed by the first key of its
    // dimension.
    if (!IsJoined(keys[i]) && n > 0) p *= n;
    js.push_back(KeyIdx(keys[i]));
  }
  if (NK % p != 0)
    ModFatal("VARI(" + QUEST + ").GetK общее число вариантов "_cp + IntStr(NK) +
             " не делится на затребованное число вариантов "_cp + IntStr(static_cast<int32_t>(p)));
  // With dimensions of 2, 3 and 4 values, NK is 24. Asking for value 2 of the first and 1 of the
  // third gives p = 8 and want = 3, and the walk finds 13, 17 and 21.
  const int64_t want = NK / p;
  std::vector<int32_t> res;
  for (int32_t k = 1; k <= NK; ++k) {
    if (!WalkStep(k, NK, "VARI.GetK " + QUEST)) return {};
    bool all = true;
    for (size_t i = 0; i < js.size() && all; ++i) {
      const TVariRec* r = Rec(js[i]);
      // A single-valued parameter has value number 1 in each combination, so asking for 1 puts no
      // restriction on the result.
      const int32_t idx = (!r || r->LIdx == 0) ? 1 : DimValIdx(r->LIdx, k);
      all = idx == Indices[i];
    }
    if (!all) continue;
    res.push_back(k);
    // One match too many already proves the request inconsistent, for instance when a varied key
    // is listed twice with the same number; the rest of the walk is spared.
    if (static_cast<int64_t>(res.size()) > want) ModFatal("VARI.GetK не может быть!"_cp);
  }
  // Too few matches arise when a joined key is asked for without the first key of its dimension:
  // it added no factor to p but still filters. The message therefore advises choosing the first
  // one.
  if (static_cast<int64_t>(res.size()) != want) {
    std::string idx;
    for (int32_t v : Indices) idx += (idx.empty() ? "" : " ") + IntStr(v);
    ModFatal("VARI(" + QUEST + ").GetK не может быть (IA <> NRes) = ("_cp +
             IntStr(static_cast<int32_t>(res.size())) + " <> " +
             IntStr(static_cast<int32_t>(want)) + "=" + IntStr(NK) + "/" +
             IntStr(static_cast<int32_t>(p)) + ")" + CRLF + "строка ключей Keys=<"_cp + Keys + ">" +
             CRLF + "список индексов ключей = "_cp + idx + CRLF + CRLF +
             "Из присоединенных ключей надо выбирать первый!!!"_cp);
  }
  return res;
}

int32_t TVARIATOR::GetKByStr(const std::string& Keys, const std::string& Indices) {
  std::vector<int32_t> idx;
  for (const auto& w : Words(Indices)) idx.push_back(ValIntOr0(w));
  const std::vector<int32_t> k = GetK(Keys, idx);
  // Combinations count from 1, so 0 stands for none, as after a cancelled walk.
  return k.empty() ? 0 : k.front();
}

// Builds the label of a contribution or response function from the Modif flags, the words of
// ModifS and XD. The values come through the counting accessors, so asking for the name also marks
// these parameters as read.
void TVARIATOR::GetCFRFVemoName(std::string& Name, std::string& Scale) {
  // Set first so that each early return below leaves "Err" in both results.
  Name = Scale = "Err";
  const char* probes[] = {"ModifETA", "ModifH", "ModifVD", "ModifVmi", "ModifT"};
  const char letters[] = {'E', 'H', 'V', 'I', 'T'};
  char q = 0;
  // The first flag equal to "1" in the order of the table wins; the flags after it are not read.
  for (int i = 0; i < 5 && !q; ++i)
    if (TrimCtl(GetSDef(probes[i], "0")) == "1") q = letters[i];
  if (!q) {
    WARNAbs("VARI.GetCFRFVemoName( ) ERR:" + CRLF +
            "В вариаторе не определен физ.параметр пробного слоя,"_cp + CRLF +
            "поэтому нельзя построить ф-ю вклада/отклика!"_cp);
    return;
  }
  const std::string s = GetSDef("ModifS", "");
  const std::vector<std::string> w = Words(s);
  std::string xd = TrimCtl(GetS0("XD"));
  // The fourth word of ModifS stands in when XD is empty.
  if (xd.empty() && w.size() >= 4) xd = w[3];
  if (xd.empty()) {
    WARNAbs("ProbeStep неопределен!"_cp + CRLF + "ModifS=<" + s + ">");
    return;
  }
  const std::string w1 = w.empty() ? std::string() : w[0];
  // The first word holds the scale letter, then the operation letter. A third character is
  // accepted for the T probe alone, where it chooses between RF_Theta and RF_T.
  if (!(w1.size() == 2 || (q == 'T' && w1.size() == 3))) {
    WARNAbs("В строке #ModifS = <"_cp + s + "> первый параметр должен содержать "_cp +
            (q == 'T' ? "2 или 3 символа!"_cp : "2 символа!"_cp));
    return;
  }
  if (w1[0] != 'H' && w1[0] != 'Y') {
    WARNAbs("В строке #ModifS = <"_cp + s + "> первый символ может быть только Y или H!"_cp);
    return;
  }
  const std::string scale = w1[0] == 'H' ? "h" : "X";
  const char op = w1[1];
  if (op != 'A' && op != 'C' && op != 'M') {
    WARNAbs("В строке #ModifS = <"_cp + s +
            "> первый символ может быть только C(onst), M(ul) или A(dd)!"_cp);
    return;
  }
  if (w.size() < 2) {
    WARNAbs("В строке #ModifS = <"_cp + s +
            "> не найдено второе слово - значение пробного параметра!"_cp);
    return;
  }
  const std::string probe = w[1];
  int32_t code = 0;
  double value = ValRealCode(probe, code);
  // A nonzero code means the word is not a plain number, which leaves "$name" as the one accepted
  // form. The named parameter must itself hold a number: a second "$" is not followed and ends
  // with "Err".
  if (code != 0) {
    if (probe[0] != '$') {
      WARNAbs("В строке #ModifS = <"_cp + s +
              "> второе слово - значение пробного параметра должно содержать число!\n\r"_cp +
              "или переменную (имя которой предваряется символом \"$\")"_cp);
      return;
    }
    const std::string v = TrimCtl(GetS0(probe.substr(1)));
    WARNAbs("Переменная <"_cp + probe + "> её содержимое <"_cp + v + ">");
    value = ValRealCode(v, code);
    if (code != 0) return;
  }
  std::string name;
  switch (q) {
    case 'E':
      // The value matters for this probe alone: zero selects the contribution function CF,
      // anything else the response RF_ETA.
      name = value != 0 ? "RF_ETA" : "CF(" + scale + "_" + xd + ")";
      break;
    case 'H':
      name = "RF_H";
      break;
    case 'I':
      name = "RF_Vmi";
      break;
    case 'T':
      name = w1.size() == 3 && w1[2] == 'T' ? "RF_Theta" : "RF_T";
      break;
    default:
      name = "RF_VD";
      break;
  }
  // Names beginning with R still lack their brackets, while CF got them above. With the E probe,
  // XD empty and ModifS "HA 0.1 0 5" the result is "RF_ETA(h_5,A=0.1)"; with "0" as second word it
  // is "CF(h_5)". The probe appears as written, so a "$name" stays a name.
  if (name[0] == 'R') name += "(" + scale + "_" + xd + "," + std::string(1, op) + "=" + probe + ")";
  Name = name;
  Scale = scale;
}

// ---------------------------------------------------------------------------------------------
// Reports

std::unique_ptr<TStringList> TVARIATOR::ParList() const {
  auto l = std::make_unique<TStringList>();
  l->Add("Список параметров вариатора "_cp + QUEST + "." + IntStr(IQ) + ":");
  for (int32_t j = 1; j <= Count(); ++j) {
    const TVariRec* r = Rec(j);
    l->Add("J=" + PadLeft(IntStr(j), 2) + " N=" + PadLeft(IntStr(r->NVals()), 2) +
           " L=" + IntStr(r->LIdx) + " " + r->Key);
  }
  l->Add("");
  l->Add("N-число значений параметра, L-порядк.№ многозначн.параметра"_cp);
  return l;
}

std::unique_ptr<TStringList> TVARIATOR::VariantList() {
  auto l = std::make_unique<TStringList>();
  l->Add("Список вариантов вариатора <"_cp + QUEST + ">." + IntStr(IQ) + " :");
  int32_t curL = 0;
  std::string keys;
  for (int32_t j = 1; j <= Count(); ++j) {
    const TVariRec* r = Rec(j);
    if (r->LIdx == 0) continue;
    // Parameters of one dimension stand side by side, so a change of LIdx closes a group. The line
    // of the finished group is written at that moment, and the last group after the loop.
    if (r->LIdx != curL) {
      if (curL != 0) l->Add("L = " + PadLeft(IntStr(curL), 2) + " Вариант = "_cp + keys);
      curL = r->LIdx;
      keys = r->Key;
    } else {
      keys += " " + r->Key;
    }
  }
  if (curL != 0) l->Add("JJ = " + PadLeft(IntStr(curL), 2) + " Вариант = "_cp + keys);
  for (int32_t k = 1; k <= NK; ++k) {
    // A cancel keeps the lines written so far, unlike GetK, which gives up its partial result.
    if (!WalkStep(k, NK, "VARI.VariantList " + QuestName())) break;
    l->Add("K = " + PadLeft(IntStr(k), 3) + " => " + GetKS(k));
  }
  return l;
}

std::unique_ptr<TStringList> TVARIATOR::ReportDump() const {
  auto l = std::make_unique<TStringList>();
  char addr[32];
  // The low 32 bits of the object's address, shown as two 16-bit halves, tell apart variators with
  // the same quest and step.
  const auto a = reinterpret_cast<uintptr_t>(this);
  std::snprintf(addr, sizeof addr, "$%04X:%04X", static_cast<unsigned>((a >> 16) & 0xFFFF),
                static_cast<unsigned>(a & 0xFFFF));
  l->Add("! Вариатор QUEST=<"_cp + QUEST + ">." + IntStr(IQ) + " vAdd=" + IntStr(NAdd) +
         " NK=" + IntStr(NK) + " " + addr + "  REPORT_DUMP:");
  for (int32_t j = 1; j <= Count(); ++j) {
    const TVariRec* r = Rec(j);
    // The dump numbers records from 0, one less than their position J.
    const std::string head = PadLeft(IntStr(j - 1), 3) + " ";
    if (!r) {
      l->Add(head + " RECORD NOT ASSIGNED!");
      continue;
    }
    // The guard word is tested before the key and values are touched, so a cleared record shows up
    // as a message.
    if (r->KObj != VariRecLive) {
      l->Add(head + " RECORD HAS NOT PROPERLY ASSIGNMENT!");
      continue;
    }
    if (r->NVals() <= 1) {
      l->Add(head + r->Key + " " + (r->NVals() ? r->Vals[0] : std::string()));
    } else {
      l->Add(head + r->Key + " " + r->Vals[0]);
      for (int i = 1; i < r->NVals(); ++i) l->Add(r->Vals[i] + (i == r->NVals() - 1 ? " #" : ""));
    }
  }
  return l;
}

std::unique_ptr<TStringList> TVARIATOR::MultiKeys() const {
  auto l = std::make_unique<TStringList>();
  // Joined parameters are listed too, as they carry their dimension's number.
  for (const auto& r : items_)
    if (r && r->LIdx != 0) l->Add(KeyNoHash(r->Key));
  return l;
}

// Compares parameters that have exactly one value in both variators. Varied keys and keys found in
// one of the two are passed over, so an empty list does not mean that the variators are equal.
std::unique_ptr<TStringList> TVARIATOR::DiffKeys(const TVARIATOR* Other) const {
  auto l = std::make_unique<TStringList>();
  if (!Other) return l;
  for (const auto& r : items_) {
    if (!r || r->NVals() != 1) continue;
    const TVariRec* o = Other->FindRec(r->Key);
    if (!o || o->NVals() != 1) continue;
    const std::string a = TrimCtl(r->Vals[0]), b = TrimCtl(o->Vals[0]);
    if (a == b) continue;
    int32_t ca = 0, cb = 0;
    const double x = ValRealCode(a, ca), y = ValRealCode(b, cb);
    // Different texts with the same number, such as "1" and "1.0", are no difference. The numbers
    // are compared exactly, without tolerance.
    if (ca == 0 && cb == 0 && x == y) continue;
    l->Add(KeyNoHash(r->Key));
  }
  return l;
}

std::unique_ptr<TStringList> TVARIATOR::GetValsSL(const std::string& Key) const {
  const TVariRec* r = FindRec(Key);
  // An unknown key gives nullptr, while a known key without values gives an empty list; callers
  // have to tell these apart.
  if (!r) return nullptr;
  auto l = std::make_unique<TStringList>();
  l->AddStrings(r->Vals);
  return l;
}

// ---------------------------------------------------------------------------------------------
// Control text

namespace {

// The value column of single-valued parameters: the largest length, unless it stands far
// above the ones before it.
int32_t SingleValueWidth(const std::vector<const TVariRec*>& Recs) {
  // l2 and l3 hold the previous maxima, not the second and third largest lengths, so the order of
  // the records matters. Lengths 3, 5, 20 leave 20, 5, 3: since 20 is more than 6 above 5, the
  // width falls back to 5 and 6 is returned.
  int32_t l1 = 0, l2 = 0, l3 = 0;
  for (const TVariRec* r : Recs) {
    const std::string v = r->NVals() ? r->Vals[0] : std::string();
    // The extra column leaves a space before the closing "=#": a lone "a b" becomes "a b =#",
    // while "abc" becomes "abc #".
    const int32_t len = static_cast<int32_t>(v.size()) + (HasBlank(v) ? 1 : 0);
    if (len > l1) {
      l3 = l2;
      l2 = l1;
      l1 = len;
    }
  }
  int32_t w = l1;
  if (w - l2 > 6) w = l2;
  if (w - l3 > 6) w = l3;
  return w + 1;
}

// Single-valued parameters in the layout of the control text; the "#RUN" line, when HoldRun,
// goes to Held instead.
void WriteSingles(TStringList& L, const std::vector<const TVariRec*>& Recs, bool HoldRun,
                  std::string& Held) {
  if (Recs.empty()) return;
  size_t keyW = 0;
  for (const TVariRec* r : Recs) keyW = std::max(keyW, r->Key.size());
  const int32_t kw = static_cast<int32_t>(keyW) + 1;
  const int32_t w = SingleValueWidth(Recs);
  for (const TVariRec* r : Recs) {
    const std::string v = r->NVals() ? r->Vals[0] : std::string();
    std::string line = PadRight(r->Key, kw);
    // A value longer than the column is written whole and pushes its closing mark to the right;
    // nothing is cut off.
    line += static_cast<int32_t>(v.size()) < w - 1 ? PadRight(v, w - 1) : v;
    line += HasBlank(v) ? "=#" : " #";
    if (HoldRun && line.find("#RUN") != std::string::npos)
      Held = line;
    else
      L.Add(line);
  }
}

// Writes each parameter as a key line followed by one line per value, with "#" closing the last.
// Values "1" and "2.5" are both padded to 4 columns, and the second line ends in "#". With
// MarkJoins a joined parameter gets "==" after its key.
void WriteMultis(TStringList& L, const std::vector<const TVariRec*>& Recs, bool MarkJoins) {
  if (Recs.empty()) return;
  size_t keyW = 0, valW = 0;
  for (const TVariRec* r : Recs) {
    keyW = std::max(keyW, r->Key.size());
    for (int i = 0; i < r->NVals(); ++i) valW = std::max(valW, r->Vals[i].size());
  }
  for (const TVariRec* r : Recs) {
    L.Add(PadRight(r->Key, static_cast<int32_t>(keyW) + 1) +
          (MarkJoins && r->Kind == 2 ? " ==" : ""));
    for (int i = 0; i < r->NVals(); ++i) {
      std::string line = PadRight(r->Vals[i], static_cast<int32_t>(valW) + 1);
      if (i == r->NVals() - 1) line += "#";
      L.Add(line);
    }
  }
}

}  // namespace

std::unique_ptr<TStringList> TVARIATOR::CtrlTextUse() const {
  auto l = std::make_unique<TStringList>();
  l->Add("! Вариатор <"_cp + QUEST + ">." + IntStr(IQ) + " :");
  std::vector<const TVariRec*> singles, multis;
  for (const auto& r : items_) {
    // a varied key spans the grid the results are numbered by: written even when unread
    if (!r || (r->NUse <= 0 && r->LIdx == 0)) continue;
    (r->LIdx == 0 ? singles : multis).push_back(r.get());
  }
  std::string held;
  // The "#RUN" line is held back so that it follows all parameters, the varied ones included, just
  // before the closing line.
  WriteSingles(*l, singles, true, held);
  WriteMultis(*l, multis, true);
  if (!held.empty()) l->Add(held);
  l->Add("#EXIT USE #");
  return l;
}

std::unique_ptr<TStringList> TVARIATOR::CtrlTextAll() const {
  auto l = std::make_unique<TStringList>();
  l->Add("! Вариатор QUEST=<"_cp + QUEST + ">." + IntStr(IQ) + " :");
  if (Count() == 0) {
    l->Add("! текущий вариатор <"_cp + QUEST + ">." + IntStr(IQ) + " не содержит записей!"_cp);
    return l;
  }
  std::vector<const TVariRec*> singles, multis;
  std::string none;
  // Writes out what has been collected and empties both lists. Within each such part the single
  // values come before the varied ones, and column widths are worked out for that part alone.
  auto flush = [&] {
    WriteSingles(*l, singles, false, none);
    WriteMultis(*l, multis, false);
    singles.clear();
    multis.clear();
  };
  for (const auto& r : items_) {
    if (!r) continue;
    // Here "#RUN" keeps its place between the parameters: those collected before it are written
    // first, those after it form a new part.
    if (r->Key == "#RUN") {
      flush();
      WriteSingles(*l, {r.get()}, false, none);
      continue;
    }
    (r->LIdx == 0 ? singles : multis).push_back(r.get());
  }
  flush();
  l->Add("#EXIT ALL #");
  return l;
}

void TVARIATOR::SaveCtrlText(const std::string& FileName, int32_t Mode) const {
  auto l = CtrlTextUse();
  // Any mode but 1 writes line by line into the file opened by TxtOpen. Both ways end the text
  // with the same "#####" line.
  if (Mode != 1) {
    TTextFile f;
    TxtOpen(f, Mode, FileName);
    for (int i = 0; i < l->Count(); ++i) f.WriteLn((*l)[i]);
    f.Write("#####\n\r");
    f.Close();
    return;
  }
  // a new file goes through a copy renamed over it: a full disk leaves the earlier one whole
  std::string bytes;
  // The full text is put together in memory first, so the file is written in a single call whose
  // failure is reported with its reason.
  l->AppendFileText(bytes);
  bytes += "#####\n\r";
  std::string why;
  if (!WriteFileBytes(platform::SysPath(FileName), bytes.data(), bytes.size(), &why))
    ErrAbs("TVARIATOR.SaveCtrlText: файл <"_cp + FileName + "> не записан ("_cp + why + ")");
}

void TVARIATOR::ExchangeJ(int32_t J) {
  // The last position has no successor, so it is left alone, like any position outside the list.
  if (J < 1 || J >= Count()) return;
  // The owning pointers change places, not the records, so a TVariRec pointer obtained earlier
  // still points to the same parameter.
  std::swap(items_[static_cast<size_t>(J - 1)], items_[static_cast<size_t>(J)]);
  RecalcNK();
}
