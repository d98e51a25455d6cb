// libFuzzer target of the report settings ("SYS\report.txt"): the input read as the report file
// of a quantity list of three keys (reader errors are the file's; nothing may crash or overflow).
#include <cstdint>
#include <exception>
#include <string>

#include "FuzzFolder.h"
#include "models/vectors/cvVePa.h"

namespace {
std::string gDir;
}

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
  gDir = fuzzsup::Folder("report");
  fuzzsup::WriteFile(gDir + "/v.txt", "T Temperature 0 K\nX lgTau 1 dex\nLGPG lgPg 0 dex\n");
  fuzzsup::WriteFile(gDir + "/s.txt", "T 2 L 3000 9000 500\n");
  fuzzsup::Seed(*Argc, *Argv, "seed1.txt",
                "! KEY KOUT CH MUL DIG W0 HD\nT 1 N 1 5 0 T\nX 1 N 2 4 -1 X\nLGPG 0 L 1 4 9 lgPg\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string report = gDir + "/r.txt";
  fuzzsup::WriteFile(report, std::string(reinterpret_cast<const char*>(Data), Size));
  TPhysParamList l;
  l.SetFiles(gDir + "/v.txt", gDir + "/s.txt", report);
  try {
    l.ReadVEMO();
  } catch (const std::exception&) {
  }
  return 0;
}
