/*
 * Turns the four line-option texts into numbers, either the built-in defaults or texts a caller
 * supplies, and hands the result to a scan.
 */
#include "scans/cvScanOptions.h"

#include <cmath>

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

int ScanOptionsFromTexts(const std::array<std::string, 4>& Texts, TScanOptions& O) {
  double v[4] = {};
  // Values gather in a local array, so a text refused at index 2 leaves O unchanged although texts
  // 0 and 1 were already read.
  for (size_t i = 0; i < Texts.size(); ++i) {
    const std::string t = TrimCtl(Texts[i]);
    int32_t code = 0;
    v[i] = ValRealCode(t, code);
    // beyond an int is no line option: the bounds made from it are cast to pixel numbers
    if (code != 0 || t.empty() || !(std::fabs(v[i]) <= kScanOptionMax)) return static_cast<int>(i);
  }
  O = {v[0], v[1], v[2], v[3]};
  return -1;
}

void SetScanOptions(TLFITS& Scan, const TScanOptions& O) {
  Scan.SetOptions(O.W1, O.W2, O.KRC, O.Smooth);
}
