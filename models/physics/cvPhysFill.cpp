/*
 * Support for filling one depth vector from others of the same model and grid: inputs are looked
 * up, outputs sized, the probe layer found, and the last fill remembered on its first output so
 * that an unchanged one can be skipped. FillKeyed asks Layer first and, without a layer,
 * MemoState; it then returns, renews the parents and calls MemoStamps, or computes and calls
 * MemoKeep. Point values sit at A[1..N]. MemoKeep must run after the outputs have their values and
 * parents, because it copies the values and the TCalc stamps as they are then.
 */
#include "models/physics/cvPhysFill.h"

#include <algorithm>
#include <cstring>

#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"

namespace physfill {

TVEMO* Need(const TVEMO& Target, const std::string& NAME, const std::string& sIdV) {
  return Keeper().NeedWrkVeMo(NAME, Target.sMOD, sIdV, Target.FMOD);
}

TVEMO* Optional(const TVEMO& Target, const std::string& NAME, const std::string& sIdV) {
  std::string msg;
  return Keeper().GetWrkVeMo(NAME, Target.sMOD, msg, sIdV, Target.FMOD);
}

// A[0] stays an unused 0 because points are numbered from 1. Clearing Ch drops the mark of an
// earlier layer, which MemoState would otherwise take for a layered output.
void Size(TVEMO& V, int32_t N) {
  V.A.assign(static_cast<size_t>(N) + 1, 0.0);
  V.N = N;
  V.Ch = 0;
}

// The last input that answers with a kind sets C, and prev hands it to the next GetHolePar. A null
// input is passed over but still uses up one of the Ask places.
bool Layer(const std::string& Tag, const std::vector<TVEMO*>& In, char& C, double& XL,
           double& XU, size_t Ask) {
  const TVEMO* prev = nullptr;
  C = 0;
  for (size_t j = 0; j < In.size() && j < Ask; ++j) {
    TVEMO* v = In[j];
    if (!v) continue;
    char c = 0;
    v->GetHolePar(Tag, prev, XU, XL, c);
    if (c != 0) {
      C = c;
      prev = v;
    }
  }
  return C != 0;
}

void SetParentsOf(TVEMO& O, const std::vector<TVEMO*>& Parents) {
  bool first = true;
  for (TVEMO* p : Parents) {
    if (!p) continue;
    if (first) O.SetParents(p); else O.AddParents(p);
    first = false;
  }
}

TFillKey& TFillKey::operator<<(double V) {
  uint64_t b;
  std::memcpy(&b, &V, sizeof b);
  W.push_back(b);
  return *this;
}

TFillKey& TFillKey::operator<<(int32_t V) {
  W.push_back(static_cast<uint64_t>(static_cast<int64_t>(V)));
  return *this;
}

TFillKey& TFillKey::operator<<(uint64_t V) {
  W.push_back(V);
  return *this;
}

TFillKey& TFillKey::operator<<(const void* P) {
  W.push_back(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(P)));
  return *this;
}

// The length goes first so that the zero padding of the last word cannot make two texts look
// equal. Ten characters give three words: 10, the first eight bytes, then two bytes and six zeros.
TFillKey& TFillKey::operator<<(const std::string& S) {
  W.push_back(S.size());
  for (size_t i = 0; i < S.size(); i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, S.data() + i, std::min<size_t>(8, S.size() - i));
    W.push_back(w);
  }
  return *this;
}

namespace {
// Bits are compared instead of numbers, so a NaN matches itself and -0.0 differs from 0.0.
bool SameBits(const double* A, const double* B, size_t N) {
  return N == 0 || std::memcmp(A, B, N * sizeof(double)) == 0;
}

// The stamps MemoState compares: inputs, parents, outputs (0 for a missing input).
void Stamps(const std::vector<TVEMO*>& In, const std::vector<TVEMO*>& Out,
            const std::vector<TVEMO*>& Parents, std::vector<uint32_t>& S) {
  S.clear();
  for (const TVEMO* v : In) S.push_back(v ? v->TCalc : 0);
  for (const TVEMO* v : Parents) S.push_back(v ? v->TCalc : 0);
  for (const TVEMO* v : Out) S.push_back(v->TCalc);
}
}  // namespace

TMemoState MemoState(const TFillKey& Key, const std::string& Tag, const std::vector<TVEMO*>& In,
                     const std::vector<TVEMO*>& Out, const std::vector<TVEMO*>& Parents) {
  if (Out.empty() || In.empty() || !In[0] || !Out[0]->Memo) return TMemoState::None;
  const TFillMemo& m = *Out[0]->Memo;
  if (m.Tag != Tag || m.Key != Key.W || m.In.size() != In.size() || m.Out.size() != Out.size() ||
      m.Parents.size() != Parents.size())
    return TMemoState::None;
  for (size_t j = 0; j < In.size(); ++j)
    if (m.In[j] != In[j]) return TMemoState::None;
  for (size_t k = 0; k < Out.size(); ++k)
    if (m.Out[k] != Out[k]) return TMemoState::None;
  for (size_t k = 0; k < Parents.size(); ++k)
    if (m.Parents[k] != Parents[k]) return TMemoState::None;
  // the inputs' values the fill reads (1..N of the first input's N)
  const int32_t n = In[0]->N;
  if (n < 0 || m.InN.size() != 1 || m.InN[0] != n) return TMemoState::None;
  const size_t nu = static_cast<size_t>(n);
  size_t at = 0;
  // Values are packed without gaps: with n = 70 and two inputs the first lies at 0..69 and the
  // second at 70..139. A null input takes no room.
  for (const TVEMO* v : In) {
    if (!v) continue;
    if (v->A.size() < nu + 1 || m.InValues.size() < at + nu ||
        !SameBits(v->A.data() + 1, m.InValues.data() + at, nu))
      return TMemoState::None;
    at += nu;
  }
  if (at != m.InValues.size()) return TMemoState::None;
  // the outputs as the fill left them, unlayered
  at = 0;
  for (const TVEMO* o : Out) {
    // An output must have exactly n + 1 elements, as Size made it; an input may be longer, since
    // only 1..n is read.
    if (!o->IsFilled() || o->Ch != 0 || o->N != n || o->A.size() != nu + 1 ||
        m.OutValues.size() < at + nu || !SameBits(o->A.data() + 1, m.OutValues.data() + at, nu))
      return TMemoState::None;
    at += nu;
  }
  if (at != m.OutValues.size()) return TMemoState::None;
  thread_local std::vector<uint32_t> now;
  Stamps(In, Out, Parents, now);
  // Other stamps over equal values mean that something was touched since, so the caller still has
  // to renew the parents.
  return now == m.Stamp ? TMemoState::All : TMemoState::Values;
}

void MemoKeep(bool Keep, const TFillKey& Key, const std::string& Tag,
              const std::vector<TVEMO*>& In, const std::vector<TVEMO*>& Out,
              const std::vector<TVEMO*>& Parents) {
  if (Out.empty()) return;
  std::unique_ptr<TFillMemo>& slot = Out[0]->Memo;
  if (!Keep || In.empty() || !In[0] || In[0]->N < 0) {
    slot.reset();
    return;
  }
  if (!slot) slot = std::make_unique<TFillMemo>();
  TFillMemo& m = *slot;
  m.Tag = Tag;
  m.Key = Key.W;
  m.In.assign(In.begin(), In.end());
  m.Out.assign(Out.begin(), Out.end());
  m.Parents.assign(Parents.begin(), Parents.end());
  const int32_t n = In[0]->N;
  const size_t nu = static_cast<size_t>(n);
  m.InN.assign(1, n);
  m.InValues.clear();
  for (const TVEMO* v : In) {
    if (!v) continue;
    // An input too short for n points cannot be copied, so the memo goes and the next fill
    // computes again.
    if (v->A.size() < nu + 1) {
      slot.reset();
      return;
    }
    m.InValues.insert(m.InValues.end(), v->A.begin() + 1, v->A.begin() + 1 + n);
  }
  m.OutValues.clear();
  for (const TVEMO* o : Out) m.OutValues.insert(m.OutValues.end(), o->A.begin() + 1, o->A.end());
  Stamps(In, Out, Parents, m.Stamp);
}

void MemoStamps(const std::vector<TVEMO*>& In, const std::vector<TVEMO*>& Out,
                const std::vector<TVEMO*>& Parents) {
  if (!Out.empty() && Out[0]->Memo) Stamps(In, Out, Parents, Out[0]->Memo->Stamp);
}

}  // namespace physfill
