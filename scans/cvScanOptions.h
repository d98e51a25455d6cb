// The line options a scan is read with (TLFITS::SetOptions): the distances of the line bounds
// from the centres of 6301 and 6302 (mA), the continuum level correction and the continuum
// smoothing window (mA).
#pragma once
#include <array>
#include <string>

class TLFITS;

struct TScanOptions {
  double W1 = 0, W2 = 0, KRC = 0, Smooth = 0;
};

// The texts of the FITS tab's fields edd6301, edd6302, edKRC and edContSmooth as the tab starts.
// The tab fills the fields from them; the harness reads a scan with them unless told otherwise.
const std::array<std::string, 4>& FITSTabOptionTexts();
// The same as numbers.
TScanOptions FITSTabOptions();
// The largest magnitude a line option may have (an int's).
constexpr double kScanOptionMax = 2147483647.0;
// Four texts in the order above read as the FITS tab reads its fields: each trimmed and taken
// by the program's real conversion, any value up to kScanOptionMax in magnitude (ContSmooth 0 is
// "not set yet", warned where a continuum is smoothed). -1 with O filled, else the index of the
// first text that is no such number (empty, not a number, or beyond it), O left as it was.
int ScanOptionsFromTexts(const std::array<std::string, 4>& Texts, TScanOptions& O);
void SetScanOptions(TLFITS& Scan, const TScanOptions& O);
