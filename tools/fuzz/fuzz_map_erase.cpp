// libFuzzer target of the map files with the FITS tab's Erase: the input is a session's own map
// file; the registry loads it, then its first map (named twice) and its last are erased and the
// file read again. Nothing may crash, read freed memory or overflow.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "FuzzFolder.h"
#include "scans/cvFIOut.h"
#include "scans/cvFOOps.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanServices.h"

namespace {
const char* const kDa = "20190622";
const char* const kTi = "164505";
std::string gOwn;

// A scan's own file of three small maps: the seed.
std::string SeedFile(const std::string& Root) {
  TLFITS scan;
  scan.OutFolder = Root + "/2019_06/20190622_1645";
  scan.sFN = "20190622_1645.fits";
  scan.sFNME = "20190622_164505.fits";
  scan.ScanName = "20190622_164505";
  scan.TSTART = "2019-06-22T16:45:05";
  std::filesystem::create_directories(scan.OutFolder);
  gOwn = scan.OutFolder + "/" + scan.sFN;
  if (!WriteMainHeader(scan, TScanMapStats{})) return "";
  int k = 0;
  for (const char* name : {"CONT", "B", "C"}) {
    auto m = std::make_unique<TFIOut>();
    m->Name = name;
    m->Ver = "20241023";
    m->kSoft = 1;
    m->Da = kDa;
    m->Ti = kTi;
    m->AssignMem(5 + k, 4);
    for (int x = 0; x < 5 + k; ++x)
      for (int y = 0; y < 4; ++y) m->aData[x][y] = 1.0f + x - 0.5f * y;
    m->kLoad = 9;
    m->MinMaxMean();
    m->Save();
    ++k;
  }
  std::ifstream in(gOwn, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
  const std::string root = fuzzsup::Folder("erase");
  Scans().DataRoot.Install([r = root + "/"] { return r; });
  const std::string seed = SeedFile(root);
  fuzzsup::Seed(*Argc, *Argv, "seed1.fits", seed);
  fuzzsup::Seed(*Argc, *Argv, "seed2.fits", seed + "XYZ\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzzsup::WriteFile(gOwn, std::string(reinterpret_cast<const char*>(Data), Size));
  TLFIOut& reg = LFIOReg();
  reg.ClearAll();
  try {
    reg.LoadOwn(kDa, kTi, nullptr, true);
    TFIOut* first = nullptr;
    TFIOut* last = nullptr;
    for (const auto& m : reg.Items)
      if (FIOutAssigned(m.get()) && m->kSoft == 1) {
        if (!first) first = m.get();
        last = m.get();
      }
    if (first) foops::EraseMaps({first, first, last}, false);
    for (const auto& m : reg.Items)
      if (FIOutAssigned(m.get())) m->EnsureLoaded();
  } catch (const std::exception&) {
  }
  reg.ClearAll();
  return 0;
}
