// The Test tab's Voigt comparison table and unit calculator without a window:
//   voigt-table N VMAX DLD A [--half]
//     the comparison table (grid from -VMAX, or from 0 with --half) as the editor shows it;
//   calc eV|cm|T|theta|dlh|h|vlos|disk VALUE...
//     eV E, cm C                     the other energy unit
//     T T [DT], theta TH [DTH]       theta (and its difference), or T (and its difference)
//     dlh|h|vlos LAM GEFF DLH H DV   the Zeeman and Doppler fields after typing the named one
//     disk R X Y                     latitude, longitude, rotation velocity and mu
//   Each output line is "name value"; a value that is no number is refused (exit 2), a value the
//   calculator gives no result for (T = 0, a point off the disk) fails (exit 1).
#include <iostream>
#include <string>
#include <vector>

#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "foundation/cvUnitCalc.h"
#include "synthesis/transfer/cvVoigtTestTab.h"
#include "tools/batch/Batch.h"

namespace {

int VoigtTable(const std::vector<std::string>& Args) {
  if (Args.size() < 4 || Args.size() > 5) return batch::Usage();
  bool half = false;
  if (Args.size() == 5) {
    if (Args[4] != "--half") return batch::Usage();
    half = true;
  }
  int32_t n = 0;
  double v[3];
  if (!batch::IntArg(Args[0], "N", 1, 100000, n) || !batch::RealArg(Args[1], "VMAX", 0, 1e6, v[0]) ||
      !batch::RealArg(Args[2], "DLD", 1e-6, 1e6, v[1]) || !batch::RealArg(Args[3], "A", 0, 1e6, v[2]))
    return batch::Usage();
  TJob job("ТЕСТ ФУНКЦИЙ"_cp);
  TVoigtTestTable t;
  bool done = false;
  const int rc = batch::RunAsJob(job, [&](TJob& J) {
    done = VoigtTestTab(n, v[0], v[1], v[2], !half, t, &J);
  });
  if (rc != 0) return rc;
  if (!done) {
    std::cerr << "corvesta-batch: voigt-table: no table for these values\n";
    return 1;
  }
  for (int32_t i = 0; i < t.List.Count(); ++i) std::cout << batch::U8(t.List[i]) << "\n";
  return 0;
}

void Out(const char* Name, const std::string& Value) {
  std::cout << Name << " " << batch::U8(Value) << "\n";
}

int Calc(const std::vector<std::string>& Args) {
  if (Args.empty()) return batch::Usage();
  const std::string& k = Args[0];
  std::vector<std::string> a;
  for (size_t i = 1; i < Args.size(); ++i) a.push_back(batch::Cp(Args[i]));
  // every value a number; a result the calculator cannot give (T = 0, ...) is a failure
  const bool known = ((k == "eV" || k == "cm") && a.size() == 1) ||
                     ((k == "T" || k == "theta") && (a.size() == 1 || a.size() == 2)) ||
                     ((k == "dlh" || k == "h" || k == "vlos") && a.size() == 5) ||
                     (k == "disk" && a.size() == 3);
  if (!known) return batch::Usage();
  for (size_t i = 1; i < Args.size(); ++i) {
    double x = 0;
    if (!batch::RealArg(Args[i], ("VALUE " + std::to_string(i)).c_str(), -1e300, 1e300, x))
      return batch::Usage();
  }
  auto none = [&]() {
    std::cerr << "corvesta-batch: calc " << k << ": no result for";
    for (size_t i = 1; i < Args.size(); ++i) std::cerr << " " << Args[i];
    std::cerr << "\n";
    return 1;
  };
  std::string x, y, z, w;
  if (k == "eV" || k == "cm") {
    if (!(k == "eV" ? CalcEVToCm(a[0], x) : CalcCmToEV(a[0], x))) return none();
    Out(k == "eV" ? "cm" : "eV", x);
  } else if (k == "T" || k == "theta") {
    const bool t = k == "T";
    if (!(t ? CalcTToTheta(a[0], x) : CalcThetaToT(a[0], x))) return none();
    Out(t ? "theta" : "T", x);
    if (a.size() == 2) {
      if (!(t ? CalcDTToDTheta(a[0], a[1], y) : CalcDThetaToDT(a[0], a[1], y))) return none();
      Out(t ? "dtheta" : "dT", y);
    }
  } else if (k == "dlh" || k == "h" || k == "vlos") {
    TZeemanFields f{a[0], a[1], a[2], a[3], a[4]};
    const TZeemanFrom from = k == "dlh"  ? TZeemanFrom::DLH
                             : k == "h" ? TZeemanFrom::Field
                                        : TZeemanFrom::DVLOS;
    if (!CalcZeeman(f, from)) return none();
    Out("dlh", f.DLH);
    Out("h", f.H);
    Out("vlos", f.DVLOS);
  } else {
    if (!CalcDiskXY(a[0], a[1], a[2], x, y)) return none();
    Out("fi", x);
    Out("l", y);
    if (CalcDiskFiL(x, y, z, w)) {
      Out("vrot", z);
      Out("mju", w);
    }
  }
  return 0;
}

const TBatchCommand kVoigtTable{"voigt-table", "voigt-table N VMAX DLD A [--half]", VoigtTable};
const TBatchCommand kCalc{"calc",
                          "calc eV|cm VALUE | T|theta VALUE [DIFF] | dlh|h|vlos LAM GEFF DLH H DV "
                          "| disk R X Y",
                          Calc};

}  // namespace
