// libFuzzer target of the Unno table's measures: the input's bytes drive the generator of random
// profiles and the companies of groups, slits and readings of the property test
// (tests/synthesis/support/UnnoInvariants.h); a broken invariant writes the profile as a result
// file into the target's folder and aborts with the failures.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "synthesis/support/UnnoInvariants.h"

namespace {
std::string gDir;
unnoinv::TEnv* gEnv = nullptr;
int gFailed = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
  gDir = fuzzsup::Folder("unno");
  gEnv = new unnoinv::TEnv();
  // a few inputs to start from: the bytes pick every kind the generator has
  for (int s = 0; s < 8; ++s) {
    std::string seed;
    for (int k = 0; k < 96; ++k) seed += static_cast<char>((s * 37 + k * 101) & 0xFF);
    fuzzsup::Seed(*Argc, *Argv, "seed" + std::to_string(s) + ".bin", seed);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  unnoinv::TBytes r(Data, Size);
  unnoinv::TGenProfile g;
  unnoinv::Generate(r, g);
  std::vector<unnoinv::TFailure> f;
  unnoinv::Check(*gEnv, g, r, f);
  if (f.empty()) return 0;
  const std::string file = gDir + "/failing" + std::to_string(++gFailed) + ".txt";
  bool same = false;
  const std::string err = unnoinv::WriteProfileFile(g, file, same);
  std::fprintf(stderr, "Unno measures: %s\n  profile %s%s\n", g.Text.c_str(), file.c_str(),
               err.empty() ? "" : (" not written: " + err).c_str());
  for (const auto& x : f) std::fprintf(stderr, "  %s: %s\n", x.Invariant.c_str(), x.Detail.c_str());
  std::abort();
}
