// Transfer commands of the harness: the Humlicek error table, the Zeeman pattern reports of a
// line, and the integration of a Stokes profile through an atmosphere of constant source
// function (the vector must stay I = S, Q = U = V = 0).
#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/services/cvServices.h"
#include "foundation/cvJob.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "linedata/cvLIDA.h"
#include "linedata/cvZeeman.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvCont.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVemo.h"
#include "synthesis/profiles/cvUnno.h"
#include "synthesis/transfer/cvAbsMatrix.h"
#include "synthesis/transfer/cvRK.h"
#include "synthesis/transfer/cvVoigt.h"
#include "tools/batch/Batch.h"

namespace {

// Takes the value that follows the option at i and leaves i on that value, so the caller's ++i
// goes on to the next option. The name is bound before i moves, so RealArg is still given the
// option and not the number. With nothing after the option it returns false before i or V is
// touched.
bool Real(const std::vector<std::string>& A, size_t& i, double& V) {
  if (i + 1 >= A.size()) return false;
  const std::string& name = A[i];
  return batch::RealArg(A[++i], name.c_str(), -1e30, 1e30, V);
}

void Print(const TStringList& L) {
  for (int32_t i = 0; i < L.Count(); ++i) std::cout << batch::U8(L[i]) << "\n";
}

// voigt-errtab [N A TOL VMAX]
int ErrTab(const std::vector<std::string>& Args) {
  // Defaults stand in the order N, A, TOL, VMAX, and arguments replace them from the left: to
  // change VMAX the three before it must be given too.
  double v[4] = {20, 0.5, 1e-10, 10};
  if (Args.size() > 4) return batch::Usage();
  const char* names[4] = {"N", "A", "TOL", "VMAX"};
  for (size_t i = 0; i < Args.size(); ++i)
    if (!batch::RealArg(Args[i], names[i], -1e6, 1e6, v[i])) return batch::Usage();
  // The comparisons are written negated so that a NaN is refused as well. N is bounded here
  // because it is cast to int32_t below; the cast drops a fraction, so 20.7 runs as 20.
  if (!(v[0] >= 1) || v[0] > 100000 || !(v[3] > 0))
    return batch::BadArg("N 1..100000, VMAX above 0"), batch::Usage();
  TJob job("VoigtHumlicekErrTab");
  return batch::RunAsJob(job, [&](TJob&) {
    Print(*VoigtHumlicekErrTab(static_cast<int32_t>(v[0]), v[1], v[2], v[3]));
  });
}

// zeeman FE6302 | FE6301 | --runge JL JU GL GU | --zee TEXT
int Zeeman(const std::vector<std::string>& Args) {
  if (Args.empty()) return batch::Usage();
  double p[4] = {0, 0, 0, 0};
  // The arguments are checked before the job is made, so a wrong call ends in the usage text and
  // starts no job.
  if (Args[0] == "--runge") {
    if (Args.size() != 5) return batch::Usage();
    const char* names[4] = {"JL", "JU", "GL", "GU"};
    // k + 1 skips the --runge word itself. The first two values (JL, JU) must lie in 0..50, the
    // last two (GL, GU) in -100..100.
    for (int k = 0; k < 4; ++k)
      if (!batch::RealArg(Args[static_cast<size_t>(k + 1)], names[k], k < 2 ? 0 : -100, k < 2 ? 50 : 100, p[k]))
        return batch::Usage();
  } else if (!((Args[0] == "FE6302" || Args[0] == "FE6301") && Args.size() == 1) &&
             !(Args[0] == "--zee" && Args.size() >= 2)) {
    return batch::Usage();
  }
  TJob job("TZEEMAN");
  return batch::RunAsJob(job, [&](TJob&) {
    TZEEMAN z;
    const std::string& a = Args[0];
    if (a == "FE6302") {
      // The numbers come in the same order as for --runge: JL 1, JU 0, GL 2.5, GU 0.
      ZeeSetRunge("FE6302", z, 1, 0, 2.5, 0);
    } else if (a == "FE6301") {
      ZeeSetRunge("FE6301", z, 2, 2, 11.0 / 6, 1.5);
    } else if (a == "--runge" && Args.size() == 5) {
      ZeeSetRunge("RUNGE", z, p[0], p[1], p[2], p[3]);
    } else if (a == "--zee" && Args.size() >= 2) {
      std::string t;
      // The words after --zee are joined again with single blanks, so the text need not be quoted
      // in the shell: --zee A B gives "A B".
      for (size_t k = 1; k < Args.size(); ++k) t += (k > 1 ? " " : "") + batch::Cp(Args[k]);
      z.SetByHand(t);
    } else {
      ErrAbs("zeeman: FE6302, FE6301, --runge JL JU GL GU or --zee TEXT");
    }
    Print(*z.Report());
  });
}

// transfer-const [--s S] [--err E] [--dlh MA] [--gamma DEG] [--chi DEG]: the Fe I 6302.5 line
// in an atmosphere of constant B = S, 21 points over +-0.15 A integrated from X = 1 to -4.5.
int ConstS(const std::vector<std::string>& Args) {
  double S = 2, err = 0.01, dlh = 40, gamma = 30, chi = 20;
  for (size_t i = 0; i < Args.size(); ++i) {
    // ok stays false for an unknown word as well as for a missing or unreadable value, so a single
    // test below covers these cases.
    bool ok = false;
    if (Args[i] == "--s") ok = Real(Args, i, S);
    else if (Args[i] == "--err") ok = Real(Args, i, err);
    else if (Args[i] == "--dlh") ok = Real(Args, i, dlh);
    else if (Args[i] == "--gamma") ok = Real(Args, i, gamma);
    else if (Args[i] == "--chi") ok = Real(Args, i, chi);
    if (!ok) return batch::Usage();
  }
  // A NaN fails the negated test. err must be above zero and bounded because it sets both the
  // error limit and the step factor EFDX further down.
  if (!(err >= 1e-8) || err > 1)
    return batch::BadArg("--err: 1e-8..1"), batch::Usage();
  TJob job("IntegrateU constant S");
  return batch::RunAsJob(job, [&](TJob& J) {
    TOwnCalcContext ctx;
    TCalcScope scope(ctx);
    const std::string mod = "CONST";
    const double lam0 = 6302.4936;
    const int32_t n = 651;
    TARe x(static_cast<size_t>(n) + 1);
    // The grid is counted from 1, hence the n + 1 elements. It falls from 1.5 at i = 1 to 1.5 -
    // 650 * 0.01 = -5.0 at i = 651, which leaves 0.5 beyond each end of the integration from 1 to
    // -4.5.
    for (int32_t i = 1; i <= n; ++i) x[static_cast<size_t>(i)] = 1.5 - (i - 1) * 0.01;
    TVEMO* X = ctx.LVEMO->AddVeMo("X", mod, x, 1, 1, "", 0, "");
    // Makes a vector of one constant value on the same n points and ties it to the grid through
    // LGTAU. X has to exist before the first call.
    auto add = [&](const std::string& name, double value, const std::string& id) {
      TVEMO* p =
          ctx.LVEMO->AddVeMo(name, mod, TARe(static_cast<size_t>(n) + 1, value), 1, 0, id, 0, "");
      p->LGTAU = X;
      return p;
    };
    TCONT& C = Cont();
    const std::string lam = TVEMO::LamSId(lam0);
    C.sMOD = mod;
    C.MX = X;
    // B and S are one and the same vector here. This is what makes I = S the exact answer that the
    // result is measured against.
    C.MB = C.MS = add("B", S, lam);
    C.MEC = add("ETAC", 1, lam);
    C.MDLH = add("DLH", dlh, lam);
    C.MDLVD = add("DLVD", 0, lam);
    C.MGM = add("GM", gamma, "");
    C.MXI = add("XI", chi, "");
    C.CTETA = 1;
    C.KVOIG = 6;
    C.LiSet.Count = 1;
    // The line list is counted from 1 like the grid: with Count = 1 the only line is Items[1].
    TLINEDATA& it = C.LiSet.Items[1];
    it.LI.LAMB = lam0;
    ZeeSetRunge("FE6302", it.LI.Zee, 1, 0, 2.5, 0);
    it.DLD = add("DLD", 30, "LI=FE6302");
    it.ETA = add("ETA", 10, "LI=FE6302");
    it.A = add("A", 0.05, "LI=FE6302");
    C.SETX.ERR = err;
    C.SETX.DXMA = 0.5;
    // The step factor follows from err and must be computed again when err changes: the default
    // 0.01 gives 120 * 0.01 * 50 = 60, and 60 to the power 0.2 is about 2.27.
    C.SETX.EFDX = std::pow(120 * err * 50, 0.2);
    TUNNO U;
    U.SetDefaults();
    U.SetULEqd(21, lam0, lam0 + 0.15, lam0 - 0.15);
    U.AllocU();
    double worst = 0;
    std::cout << "lambda I Q U V\n";
    for (int32_t i = 1; i <= U.NDL; ++i) {
      // A stop asked for between two wavelengths leaves here: the rows already printed remain, but
      // the closing line with the maximum is not written.
      if (!J.Step(i, U.NDL, "IntegrateU")) return;
      U.UI[i] = S;
      C.WK.LAM = U.UL[i];
      IntegrateU(i, U, -4.5, 1);
      // One running maximum over the wavelengths and the four components. It is an absolute
      // deviation, not divided by S: I = 2.001 with S = 2 counts as 0.001.
      worst = std::max({worst, std::fabs(U.UI[i] - S), std::fabs(U.UQ[i]), std::fabs(U.UU[i]),
                        std::fabs(U.UV[i])});
      std::cout << FSt(9, 4, U.UL[i]) << " " << ESt(12, U.UI[i]) << " " << ESt(12, U.UQ[i]) << " "
                << ESt(12, U.UU[i]) << " " << ESt(12, U.UV[i]) << "\n";
    }
    std::cout << "max |I-S|,|Q|,|U|,|V| = " << ESt(6, worst) << "\n" << std::flush;
  });
}

// These namespace-scope objects tie a command name and its usage text to the handler; nothing else
// in the file calls the three handlers.
const TBatchCommand kErrTab("voigt-errtab", "voigt-errtab [N A TOL VMAX]", ErrTab);
const TBatchCommand kZee("zeeman", "zeeman FE6302|FE6301|--runge JL JU GL GU|--zee TEXT", Zeeman);
const TBatchCommand kConstS("transfer-const",
                            "transfer-const [--s S] [--err E] [--dlh MA] [--gamma DEG] [--chi DEG]",
                            ConstS);

}  // namespace
