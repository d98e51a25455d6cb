// The common fill of a depth vector from other vectors of the same model and grid: inputs found
// filled in the keeper, the target sized to the first input, a per-point formula, the probe layer
// carried over by tag (kinds C, M and *), the filled mark and the parents.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/cvSayer.h"
#include "models/vectors/cvVemo.h"

namespace physfill {

constexpr int32_t MaxIn = 8;
constexpr int32_t MaxOut = 10;

// A required filled input of Target's model and grid (fatal when missing).
TVEMO* Need(const TVEMO& Target, const std::string& NAME, const std::string& sIdV = "");
// An optional input: nullptr when absent or unfilled.
TVEMO* Optional(const TVEMO& Target, const std::string& NAME, const std::string& sIdV = "");

// Sizes each output to N points.
void Size(TVEMO& V, int32_t N);

// The probe layer of the inputs (asked in order with Tag); false when none has one.
// Only the first Ask inputs are asked.
bool Layer(const std::string& Tag, const std::vector<TVEMO*>& In, char& C, double& XL,
           double& XU, size_t Ask = 1000);

// O's parents: the first of Parents set, the others added (none: left as they are).
void SetParentsOf(TVEMO& O, const std::vector<TVEMO*>& Parents);

// Calls Calc(values, outputs), or Calc(values, outputs, x) when it takes the depth: x is the
// bound being evaluated, NaN on the grid points.
template <class TCalc>
inline void CallCalc(TCalc& Calc, const double* V, double* R, double X) {
  if constexpr (std::is_invocable_v<TCalc&, const double*, double*, double>)
    Calc(V, R, X);
  else
    Calc(V, R);
}

// Evaluates Calc(values of the inputs at x, outputs) with and without the layers at both bounds
// and sets each output's layer. A nullptr input reads 0.
template <class TCalc>
void SetLayers(const std::vector<TVEMO*>& In, const std::vector<TVEMO*>& Out, char C, double XL,
               double XU, TCalc Calc) {
  double v[MaxIn], r[4][MaxOut];
  const double xs[2] = {XL, XU};
  for (int b = 0; b < 2; ++b)
    for (int layered = 0; layered < 2; ++layered) {
      for (size_t j = 0; j < In.size(); ++j)
        v[j] = In[j] ? (layered ? In[j]->func(xs[b]) : In[j]->func0(xs[b])) : 0.0;
      CallCalc(Calc, v, r[b * 2 + layered], xs[b]);
    }
  for (size_t k = 0; k < Out.size(); ++k)
    if (Out[k]) Out[k]->SetHoleFrom(C, XL, XU, r[1][k], r[3][k], r[0][k], r[2][k]);
}

// The values and layers of Fill, the probe layer (C, XL, XU) already asked for: the outputs
// sized, Calc per point, the layer set when C != 0, each output filled with its parents.
template <class TCalc>
void FillAsked(const std::vector<TVEMO*>& In, const std::vector<TVEMO*>& Out, TCalc& Calc,
               const std::vector<TVEMO*>& Parents, char C, double XL, double XU) {
  const int32_t n = In[0]->N;
  for (TVEMO* o : Out) Size(*o, n);
  double v[MaxIn], r[MaxOut] = {};  // each Calc writes its outputs; zeroed for the compiler
  for (int32_t i = 1; i <= n; ++i) {
    for (size_t j = 0; j < In.size(); ++j) v[j] = In[j] ? In[j]->A[static_cast<size_t>(i)] : 0.0;
    CallCalc(Calc, v, r, std::nan(""));
    for (size_t k = 0; k < Out.size(); ++k) Out[k]->A[static_cast<size_t>(i)] = r[k];
  }
  if (C != 0) SetLayers(In, Out, C, XL, XU, Calc);
  for (TVEMO* o : Out) {
    o->SetFilled();
    SetParentsOf(*o, Parents);
  }
}

// The whole pattern for outputs that all take the same inputs: per point, Calc(values, outs);
// the layer by Tag; each output filled with the first input as parent and the others added.
template <class TCalc>
void Fill(const std::string& Tag, const std::vector<TVEMO*>& In, const std::vector<TVEMO*>& Out,
          TCalc Calc, const std::vector<TVEMO*>& Parents, size_t Ask = 1000) {
  char c = 0;
  double xl = 0, xu = 0;
  Layer(Tag, In, c, xl, xu, Ask);
  FillAsked(In, Out, Calc, Parents, c, xl, xu);
}

// Everything a keyed fill's formula reads besides its inputs' values, word by word (numbers by
// their bits, texts byte for byte).
struct TFillKey {
  std::vector<uint64_t> W;
  TFillKey& operator<<(double V);
  TFillKey& operator<<(int32_t V);
  TFillKey& operator<<(uint64_t V);
  TFillKey& operator<<(const void* P);
  TFillKey& operator<<(const std::string& S);
};

// What the outputs' memo says of a fill with this key, tag, inputs, outputs and parents.
enum class TMemoState {
  None,    // to be computed
  Values,  // the outputs hold what the fill would give them; their parents are to be set
  All      // nothing the fill would change: values, parents and every stamp as it left them
};
TMemoState MemoState(const TFillKey& Key, const std::string& Tag, const std::vector<TVEMO*>& In,
                     const std::vector<TVEMO*>& Out, const std::vector<TVEMO*>& Parents);
// Keeps the fill just made on its first output (or drops the memo: Keep false).
void MemoKeep(bool Keep, const TFillKey& Key, const std::string& Tag,
              const std::vector<TVEMO*>& In, const std::vector<TVEMO*>& Out,
              const std::vector<TVEMO*>& Parents);
// After the parents were set anew on kept values: the stamps as they are now.
void MemoStamps(const std::vector<TVEMO*>& In, const std::vector<TVEMO*>& Out,
                const std::vector<TVEMO*>& Parents);

// Fill, left undone when the outputs already hold what it would make: the same key, tag,
// inputs (pointers and values), outputs (values as the last keyed fill made them, unlayered)
// and parents as at the last keyed fill of the first output, without a probe layer. A fill that
// warned is not kept. True when nothing was done at all (the parents' and inputs' stamps as
// then too): a caller that sets more parents of its own from the inputs may skip that as well.
template <class TCalc>
bool FillKeyed(const TFillKey& Key, const std::string& Tag, const std::vector<TVEMO*>& In,
               const std::vector<TVEMO*>& Out, TCalc Calc, const std::vector<TVEMO*>& Parents,
               size_t Ask = 1000) {
  char c = 0;
  double xl = 0, xu = 0;
  const bool layered = Layer(Tag, In, c, xl, xu, Ask);
  if (!layered) {
    const TMemoState m = MemoState(Key, Tag, In, Out, Parents);
    if (m == TMemoState::All) return true;
    if (m == TMemoState::Values) {
      for (TVEMO* o : Out) SetParentsOf(*o, Parents);
      MemoStamps(In, Out, Parents);
      return false;
    }
  }
  const uint64_t tick = WarnTick();
  FillAsked(In, Out, Calc, Parents, c, xl, xu);
  MemoKeep(!layered && WarnTick() == tick, Key, Tag, In, Out, Parents);
  return false;
}

}  // namespace physfill
