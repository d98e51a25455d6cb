#include "scans/cvScanOptions.h"

#include "foundation/cvStr.h"
#include "scans/cvLFITS.h"

const std::array<std::string, 4>& FITSTabOptionTexts() {
  static const std::array<std::string, 4> t = {"350", "350", "1", "90"};
  return t;
}

TScanOptions FITSTabOptions() {
  const auto& t = FITSTabOptionTexts();
  return {ValReal(t[0]), ValReal(t[1]), ValReal(t[2]), ValReal(t[3])};
}

void SetScanOptions(TLFITS& Scan, const TScanOptions& O) {
  Scan.SetOptions(O.W1, O.W2, O.KRC, O.Smooth);
}
