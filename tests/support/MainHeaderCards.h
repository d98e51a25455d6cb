// The cards of a FITS file's main header as the tests compare them: the value text of each key
// up to END (trimmed, unquoted), and the keys of the statistics cards the map file keeps.
#pragma once
#include <map>
#include <string>

#include "foundation/cvStrList.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFITS.h"

namespace testsupport {

inline std::map<std::string, std::string> MainHeaderValues(const std::string& Path) {
  TStringList l;
  int32_t n = 0;
  GetFITSHead(Path, 0, n, &l);
  std::map<std::string, std::string> m;
  for (int i = 0; i < l.Count(); ++i)
    m[CardLookupKey(l[i])] = CardTrim(CardUnquote(CardTrim(CardValue(l[i]))));
  return m;
}

inline const char* const kStatCardKeys[] = {
    "CNT_H0", "CNT_MI", "CNT_MA",  "HL_N_MA", "HL_S_MA",  "VL_R_MA",  "VL_B_MA", "GC_1",   "GC_2",
    "LC_1",   "LC_2",   "ICNT_MA", "ICNT_MI", "IVABS_MA", "VIABS_MA", "K_CONT",  "DL6301", "DL6302"};

}  // namespace testsupport
