// Random profile sets and what every measure of the Unno table must keep on them: the
// generator, the table's fills in random companies of groups, the checks, and the profile
// written as a result file. Shared by the property test (tests/synthesis) and the fuzz target
// (tools/fuzz), so it uses no test framework.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "support/SinkRecorder.h"
#include "synthesis/profiles/cvUnno.h"

namespace unnoinv {

// Where the generator and the checks take their decisions from.
class TChoices {
 public:
  virtual ~TChoices() = default;
  // A number in [0, 1).
  virtual double Unit() = 0;
  double Uniform(double A, double B) { return A + (B - A) * Unit(); }
  double LogUniform(double A, double B);
  int Int(int A, int B);  // A..B
  bool Chance(double P) { return Unit() < P; }
  double Normal();
};

// A generator seeded by (Seed, Index): every profile of a run made again from its number.
class TSeeded : public TChoices {
 public:
  TSeeded(uint64_t Seed, uint64_t Index);
  double Unit() override;

 private:
  uint64_t s_;
};

// The bytes of a fuzz input, two per decision; past their end a generator seeded by them.
class TBytes : public TChoices {
 public:
  TBytes(const uint8_t* Data, size_t Size);
  double Unit() override;

 private:
  const uint8_t* d_;
  size_t n_, at_ = 0;
  uint64_t s_;
};

// One generated profile as it is stored, and what the generator knows of it.
struct TGenProfile {
  std::unique_ptr<TUNNO> U;
  bool SpreadFirst = false;  // a half profile spread before the table sees it
  bool Symmetric = false;    // I symmetric about Centre (no noise, no NaN)
  bool OneDip = false;       // its depression (a half profile's full form) has one minimum
  bool VAnti = false;        // V antisymmetric about Centre (no noise, no NaN)
  bool NaN = false;          // values that are not finite (NaN, +Inf, -Inf): in the
                             // wavelengths, I, Q, U, V at a few points, or the continuum
  std::unique_ptr<TUNNO> Twin;  // of such a profile: the one generated, every value finite
  std::string NonFiniteText;    // and its values that are not finite (" V12=-Inf C=NaN")
  double Centre = 0;         // A: the line's centre; a half profile's first point
  std::string Text;          // a short description for messages
  // What the generator made true: the stored I is 1 - Depression at every point (to the text's
  // digits) where Known (no noise, no NaN points).
  struct TTruth {
    bool Known = false;
    bool Kink = false;  // a half profile of a line off its first point or asymmetric: its
                        // full form's mirror point is a kink
    double Depth = 0;   // the depression's deepest value
    double Fwhm = 0;    // mA: the line's (of two components the narrower one's)
    double VLobe = 0;   // mA: antisymmetric V's lobes lie this far either side of Centre
    double CoreLo = 0, CoreHi = 0;  // mA from LAMB: past these the line's wings are smooth on
                                    // the scale of their distance from them
    // 1 - I/Ic of the table's full form at X mA from LAMB
    std::function<double(double)> Depression;
  } Truth;
};

void Generate(TChoices& R, TGenProfile& G);

struct TFailure {
  std::string Invariant;  // one of kInvariants
  std::string Detail;
};
extern const char* const kInvariants[];
extern const int kInvariantCount;

// The measuring environment of one thread: fresh services, a sink recording the warnings, a
// variator list holding the quest step "inv.1" the table's rows belong to, a calculation
// context as the harness has it.
class TEnv {
 public:
  TEnv();
  ~TEnv();
  TEnv(const TEnv&) = delete;
  TEnv& operator=(const TEnv&) = delete;
  testsupport::SinkRecorder Sink;
  // Told before every fill what it fills (a watcher names the fill that did not return).
  std::function<void(const std::string& Fill)> Progress;
  TOwnVariContext Vari;
  TOwnCalcContext Calc;

 private:
  TVariScope vs_;
  TCalcScope cs_;
};

// Every group of the table (W with and without a slit, D, L, M, WH, DD, T, b, b9, B, K) alone
// and in random companies and orders, earlier fills, the slits and the readings between points
// the invariants need; the failures appended. A measure that throws is a failure of "returns".
void Check(TEnv& Env, const TGenProfile& G, TChoices& R, std::vector<TFailure>& F);

// The profile as a result file of quest Quest (the file's name without its extension): the
// step's control text and the profile's block as a synthesis writes them. Empty when written;
// else what went wrong. Loaded (the harness's way) it is compared with the profile: Same tells
// whether every number came back as it was.
std::string WriteProfileFile(const TGenProfile& G, const std::string& Path, bool& Same);

}  // namespace unnoinv
