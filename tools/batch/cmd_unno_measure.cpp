// The measuring options of "unno-load": every profile of a result file measured as the Unno
// tab's table shows it (depth, equivalent width, level-curve table, bisector points, nine-level
// bisector, field from the centres of gravity of I+-V, moments, width and bisector at a level),
// and what its buttons run: differences and sums of profiles, the macroturbulence fit against a
// reference, a contribution or response function stored in the keeper, and the reports. Each
// list-wide piece of work is a job (progress per profile; --cancel-after stops it, keeping the
// profiles done); a failing job leaves the program and the list as they were.
#include <cstdio>
#include <cmath>
#include <iostream>

#include "foundation/cvJob.h"
#include "foundation/cvStr.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnnoMeasure.h"
#include "tools/batch/Batch.h"
#include "tools/batch/UnnoMeasure.h"

namespace {

std::string Num(double x) {
  char b[40];
  std::snprintf(b, sizeof b, "%.9g", x);
  return b;
}

// Takes a null list and prints nothing, so a report can be handed over without a test at the call.
void Print(const TStringList* L) {
  if (!L) return;
  for (int i = 0; i < L->Count(); ++i) std::cout << batch::U8((*L)[i]) << "\n";
}

// Puts a blank before each number, the first included, so the labels printed in front of a row end
// without one.
template <size_t N>
std::string Row(const std::array<double, N>& A) {
  std::string s;
  for (double x : A) s += " " + Num(x);
  return s;
}

// The list-wide jobs stop after --cancel-after profiles (set inside the job, after the runner's
// progress display).
void CancelAfter(TJob& J, long N) {
  // A negative N means no limit. N = 0 cancels at the first progress report, since Done is then
  // already at least 0.
  if (N < 0) return;
  // The earlier callback is kept in shown and called first, so the progress display goes on
  // working. J is held by reference, so the callback may be used only while the job exists. Cancel
  // is a request: how soon the work ends depends on where the job looks for it.
  J.OnProgress = [&J, N, shown = J.OnProgress](const TJobProgress& P) {
    if (shown) shown(P);
    if (P.Done >= N) J.Cancel();
  };
}

// Looks up combination K within the question and IQ of the current variator. Without a variator,
// or without such a profile, it writes a message and returns null, so callers need only test the
// pointer.
TUNNO* ByK(TLUNNO& List, int K) {
  TVARIATOR* V = VariCtx().VARI;
  TUNNO* U = V ? List.GetByVar(V->QUEST, V->IQ, K) : nullptr;
  if (!U) std::cerr << "corvesta-batch: no profile of combination " << K << "\n";
  return U;
}

void PrintProfile(const TUNNO& U, const char* Title) {
  std::cout << Title << " Q=" << batch::U8(U.QUEST) << " IQ=" << U.IQ << " K=" << U.KVARI
            << " KDif=" << U.KDif << " NDL=" << U.NDL << " KSym=" << U.KSym << " K4=" << U.K4
            << " CONT=" << Num(U.CONT) << " PART=" << Num(U.PART) << "\n";
  // Points are counted from 1, and the loop also stops at the end of UI, so an NDL larger than the
  // array does no harm. Q, U and V are added only where K4 is not 1 and UV reaches this point.
  for (int32_t i = 1; i <= U.NDL && i < static_cast<int32_t>(U.UI.size()); ++i) {
    std::cout << "row " << Num(U.UL[i]) << " " << Num(U.UI[i]);
    if (U.K4 != 1 && i < static_cast<int32_t>(U.UV.size()))
      std::cout << " " << Num(U.UQ[i]) << " " << Num(U.UU[i]) << " " << Num(U.UV[i]);
    std::cout << "\n";
  }
  // The number of levels is taken from YInt alone; WingL, WingR, BiSec and Width are read with the
  // same k and must be as long.
  const int32_t levels = NOf(U.YInt);
  for (int32_t k = 1; k <= levels; ++k)
    std::cout << "level " << Num(U.YInt[k]) << " " << Num(U.WingL[k]) << " " << Num(U.WingR[k])
              << " " << Num(U.BiSec[k]) << " " << Num(U.Width[k]) << "\n";
}

// Keeps the first nonzero code, not the larger one: Worst(1, 2) is 1, Worst(0, 2) is 2. A later
// success therefore cannot hide an earlier failure.
int Worst(int A, int B) { return A != 0 ? A : B; }

}  // namespace

// Picks the measuring options out of Args and leaves the remaining words there in their old order
// for the caller to parse. Errors do not stop the loop but set Bad, so the caller has to look at
// Bad before it uses the other fields.
TUnnoMeasureArgs TakeMeasureArgs(std::vector<std::string>& Args) {
  TUnnoMeasureArgs o;
  std::vector<std::string> rest;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    // Moves the loop index to the value it takes. The reference a was bound earlier and still
    // names the option, which the messages below depend on. If no word is left, Bad is set and To
    // keeps its content.
    auto text = [&](std::string& To) {
      if (i + 1 < Args.size()) To = batch::Cp(Args[++i]);
      else o.Bad = true;
      o.Any = true;
    };
    // Once Bad is set nothing more is converted, so one wrong value does not bring a row of
    // further messages. The text is turned back by U8 because the word was passed through Cp when
    // it was taken.
    auto real = [&](double& To) {
      std::string t;
      text(t);
      if (!o.Bad && !batch::RealArg(batch::U8(t), a.c_str(), -1e30, 1e30, To)) o.Bad = true;
    };
    // Reads the number as a real first, so 3.0 and 1e3 are accepted while 2.5 is refused by the
    // floor test. The negated limit also catches NaN, and it must come before the cast, which is
    // undefined for a value outside int.
    auto integer = [&](int& To) {
      double x = 0;
      real(x);
      if (o.Bad) return;
      if (!(std::fabs(x) < 2147483647.0) || x != std::floor(x)) {
        batch::BadArg(a + " <" + std::to_string(x) + ">: not a whole number");
        o.Bad = true;
        return;
      }
      To = static_cast<int>(x);
    };
    if (a == "--measure") o.Measure = o.Any = true;
    else if (a == "--levels") o.Levels = o.Measure = o.Any = true;
    else if (a == "--rstep") {
      // The bound is tested on the step times 100, so 0.01 is checked as 1. By then Args[i] is the
      // value and no longer the option, which is why the message can print it.
      real(o.RStep);
      if (!o.Bad && !UnnoStepBounded(o.RStep * 100)) {
        batch::BadArg("--rstep <" + Args[i] + ">: 0 or a step of at least " +
                      Num(1.0 / kUnnoMaxLevels) + " (at most " + std::to_string(kUnnoMaxLevels) +
                      " levels)");
        o.Bad = true;
      }
    }
    else if (a == "--wline") real(o.WLine);
    else if (a == "--kmul") integer(o.KMul);
    else if (a == "--cog-index") o.CogIndex = true;
    else if (a == "--level") {
      // This option takes two words, the kind and then the number. Each kind has two spellings
      // that end in one letter: 1 or A, D0 or C, Dmax or P.
      std::string k;
      text(k);
      if (k == "1" || k == "A") o.LevelKind = 'A';
      else if (k == "D0" || k == "C") o.LevelKind = 'C';
      else if (k == "Dmax" || k == "P") o.LevelKind = 'P';
      else if (!o.Bad) {
        batch::BadArg("--level <" + batch::U8(k) + ">: not 1, D0 or Dmax");
        o.Bad = true;
      }
      real(o.Level);
    } else if (a == "--dif") {
      // Two numbers are read one after the other; the second call goes on from the index the first
      // one left.
      integer(o.Dif[0]);
      integer(o.Dif[1]);
    } else if (a == "--dif2") {
      integer(o.Dif2[0]);
      integer(o.Dif2[1]);
    } else if (a == "--sum") {
      std::string t;
      text(t);
      for (const std::string& w : {t}) {
        size_t p = 0;
        // Splits at commas: for "3,5" the first pass takes "3" and sets p to 2, the second finds
        // no comma, takes "5" and ends. With <= a comma at the very end still yields a last, empty
        // piece, which goes through the same check.
        while (p <= w.size()) {
          const size_t q = w.find(',', p);
          const std::string n = w.substr(p, q == std::string::npos ? std::string::npos : q - p);
          int32_t code = 0;
          const int k = ValIntCode(n, code);
          if (code != 0 && !o.Bad) {
            batch::BadArg("--sum <" + batch::U8(t) + ">: not whole numbers separated by commas");
            o.Bad = true;
          }
          // The number is stored even when its code reports an error, so SumK counts only while
          // Bad is not set.
          o.SumK.push_back(k);
          if (q == std::string::npos) break;
          p = q + 1;
        }
      }
    } else if (a == "--fit") integer(o.FitRef);
    else if (a == "--fill-dif") integer(o.FillDifRef);
    else if (a == "--cfrf") text(o.CFRF);
    else if (a == "--slice") integer(o.Slice);
    else if (a == "--filter") text(o.Filter);
    else if (a == "--report") {
      // The option may be repeated; the reports are printed in the order given.
      std::string r;
      text(r);
      o.Reports.push_back(r);
    } else if (a == "--cancel-after") {
      std::string t;
      text(t);
      int32_t n = 0;
      // n stays 0 when the value is missing or refused; only Bad tells this from a real
      // --cancel-after 0.
      if (!o.Bad && !batch::IntArg(batch::U8(t), "--cancel-after", 0, 1000000000, n)) o.Bad = true;
      o.CancelAfter = n;
    } else rest.push_back(a);
  }
  // Args is replaced only after the loop, because a refers into it while the words are being read.
  Args = rest;
  return o;
}

// Runs the requested work in a fixed order, whatever the order on the command line: measuring,
// differences, sum, fit, difference profiles, contribution function, reports. A step that fails
// does not keep the later ones from running; the first nonzero code is returned. The reports come
// last and so see the list as the earlier steps left it.
int RunMeasureArgs(const TUnnoMeasureArgs& O, TLUNNO& List) {
  TVARIATOR* V = VariCtx().VARI;
  const std::string quest = V ? V->QUEST : std::string();
  const int32_t iq = V ? V->IQ : 0;
  // The profiles with KDif 0, gathered once before any work. Difference profiles made further down
  // are thus neither measured nor fitted. The pointers belong to the list, not to this vector.
  std::vector<TUNNO*> own;
  for (int32_t i = 0; i < List.Count(); ++i)
    if (List.Items(i)->KDif == 0) own.push_back(List.Items(i));
  int rc = 0;
  if (O.Measure) {
    TUnnoMeasureOpts mo;
    mo.RStep = O.RStep;
    mo.COGInAngstrom = !O.CogIndex;
    mo.WLine = O.WLine;
    mo.KMul = O.KMul;
    mo.LevelKind = O.LevelKind;
    mo.Level = O.Level;
    std::vector<TUnnoMeasure> rows;
    TJob job("UNNO measure " + quest);
    rc = Worst(rc, batch::RunAsJob(job, [&](TJob& J) {
      CancelAfter(J, O.CancelAfter);
      MeasureUnnoList(J, own, mo, rows);
    }));
    // Goes by rows, not by own: after a cancelled job rows may be shorter. Row n is printed with
    // profile own[n], so MeasureUnnoList must keep the order of own.
    for (size_t n = 0; n < rows.size(); ++n) {
      TUNNO& U = *own[n];
      const TUnnoMeasure& r = rows[n];
      std::cout << "profile K=" << U.KVARI << " IQ=" << U.IQ << " LIN=" << batch::U8(U.sULin)
                << " NDL=" << U.NDL << " LAMB=" << Num(U.LAMB) << "\n";
      std::cout << "depth " << Num(r.Depth) << " d0 " << Num(r.D0) << " EqWidthDef "
                << Num(r.EqWidth) << "\n";
      // RStep is printed from the profile and not from the option, so the line shows the step the
      // profile holds after the job.
      std::cout << "levels " << r.Levels << " RStep " << Num(U.RStep) << "\n";
      if (O.Levels)
        for (int32_t k = 1; k <= r.Levels; ++k)
          std::cout << "level " << Num(U.YInt[k]) << " " << Num(U.WingL[k]) << " "
                    << Num(U.WingR[k]) << " " << Num(U.BiSec[k]) << " " << Num(U.Width[k])
                    << "\n";
      std::cout << "BisecPoints" << Row(r.BisecPts) << "\n";
      std::cout << "Bisector9" << Row(r.Bisec9) << "\n";
      std::cout << "COGivField B" << Row(r.CogB) << "\n";
      std::cout << "COGivField v" << Row(r.CogVel) << "\n";
      std::cout << "COGivField core " << Num(r.CoreB) << " B06 " << Num(r.B06) << " B94 "
                << Num(r.B94) << "\n";
      std::cout << "moments V1 " << Num(r.VMoment1) << " V2 " << Num(r.VMoment2) << " Va "
                << Num(r.VaMoment) << " Q1 " << Num(r.QMoment1) << " Q2 " << Num(r.QMoment2)
                << " Qa " << Num(r.QaMoment) << " I1 " << Num(r.IMoment1) << " I2 "
                << Num(r.IMoment2) << "\n";
      std::cout << "at " << O.LevelKind << " " << Num(O.Level) << " WidthAt " << Num(r.WidthAt)
                << " BisecAt " << Num(r.BisecAt) << "\n";
    }
    std::cout << "measured " << rows.size() << " of " << own.size() << "\n";
  }
  auto pair = [&](const int K[2], bool Two) {
    // Both lookups are made before the test, so that two missing combinations give two messages.
    TUNNO* a = ByK(List, K[0]);
    TUNNO* b = ByK(List, K[1]);
    if (!a || !b) return 1;
    // The result lives only in this local profile: it is printed and dropped, not put into the
    // list here.
    TUNNO d;
    d.SetDefaults();
    TJob job(std::string(Two ? "UNNO.Dif2 " : "UNNO.Dif ") + quest);
    const int r = batch::RunAsJob(job, [&](TJob&) {
      if (Two)
        d.Dif2(*a, *b);
      else
        d.Dif(*a, *b);
    });
    if (r == 0) PrintProfile(d, Two ? "dif2" : "dif");
    return r;
  };
  // Combinations are asked for by a positive first number; 0 or less leaves the step out.
  if (O.Dif[0] > 0) rc = Worst(rc, pair(O.Dif, false));
  if (O.Dif2[0] > 0) rc = Worst(rc, pair(O.Dif2, true));
  if (!O.SumK.empty()) {
    std::vector<const TUNNO*> members;
    // A combination that is not found is named by ByK and left out of the members.
    for (int k : O.SumK)
      if (TUNNO* u = ByK(List, k)) members.push_back(u);
    TUNNO s;
    s.SetDefaults();
    TJob job("UNNO.Sum " + quest);
    const int r = batch::RunAsJob(job, [&](TJob&) { s.Sum(members); });
    if (r == 0) PrintProfile(s, "sum");
    rc = Worst(rc, r);
  }
  if (O.FitRef > 0) {
    if (TUNNO* ref = ByK(List, O.FitRef)) {
      // the reference as an observation comes: a copy divided by its continuum
      TUNNO obs;
      // The work is done on a copy because DivCont changes the profile, and the reference in the
      // list has to keep its own values. A profile with KCONT 1 is not divided.
      obs.CopyFrom(*ref);
      obs.sULin = ref->sULin;
      if (obs.KCONT != 1) obs.DivCont();
      TJob job("UNNO.AdJust " + quest);
      int32_t fitted = 0;
      std::vector<TUNNO*> others;
      // The reference is kept out of the list to be fitted, as it would be compared with itself.
      for (TUNNO* u : own)
        if (u != ref) others.push_back(u);
      rc = Worst(rc, batch::RunAsJob(job, [&](TJob& J) {
        CancelAfter(J, O.CancelAfter);
        fitted = AdJustList(J, others, obs);
      }));
      // A line is printed for each profile handed to the fit, also after a cancelled job; the
      // count below is what AdJustList returned.
      for (TUNNO* u : others)
        std::cout << "fit K=" << u->KVARI << " Vma9 " << Num(u->Vma9) << " dIRef "
                  << Num(u->dIRef) << " dIR2 " << Num(u->dIR2) << "\n";
      std::cout << "fitted " << fitted << "\n";
    } else {
      rc = Worst(rc, 1);
    }
  }
  if (O.FillDifRef > 0) {
    if (TUNNO* ref = ByK(List, O.FillDifRef)) {
      // The reference must be set in each profile before FillDif runs. The reference profile
      // itself is passed over, so it never points to itself.
      for (TUNNO* u : own)
        if (u != ref) u->URef = ref;
      TJob job("LUNNO.FillDif " + quest);
      rc = Worst(rc, batch::RunAsJob(job, [&](TJob& J) {
        CancelAfter(J, O.CancelAfter);
        List.FillDif(J, quest);
      }));
      int n = 0;
      // Counts over the whole list, so difference profiles that were there before this job are
      // printed and counted too.
      for (int32_t i = 0; i < List.Count(); ++i)
        if (List.Items(i)->KDif == 1) {
          ++n;
          PrintProfile(*List.Items(i), "difprofile");
        }
      std::cout << "difference profiles " << n << "\n";
    } else {
      rc = Worst(rc, 1);
    }
  }
  if (!O.CFRF.empty()) {
    TJob job("CFRF " + quest);
    std::string name;
    bool stored = false;
    TARe x, y;
    rc = Worst(rc, batch::RunAsJob(job, [&](TJob&) {
      List.ExtractCFRF(O.CFRF, quest, x, y, O.Slice, iq, O.Filter);
      stored = StoreCFRF(List, O.CFRF, quest, iq, O.Slice, O.Filter, name);
    }));
    // x and y are counted from 1, so the number of points is one less than the size; the test for
    // an empty array keeps 0 - 1 from wrapping round in the unsigned size.
    std::cout << "cfrf points " << (x.empty() ? 0 : x.size() - 1) << "\n";
    for (size_t i = 1; i < x.size() && i < y.size(); ++i)
      std::cout << "cfrf " << Num(x[i]) << " " << Num(y[i]) << "\n";
    std::cout << "cfrf stored " << (stored ? 1 : 0) << " " << batch::U8(name) << "\n";
    // The keeper's list is shown only after a successful store and only if the context has a
    // keeper.
    if (stored && CalcCtx().LVEMO) Print(CalcCtx().LVEMO->ReportList().get());
  }
  for (const std::string& r : O.Reports) {
    std::unique_ptr<TStringList> out;
    // An unknown name gives a message and code 2, and the loop goes on with the next report.
    // "vector" and "dump" describe the first profile of own; with own empty they end in the same
    // message.
    if (r == "list") out = List.List();
    else if (r == "vary") out = List.ReportListVary();
    else if (r == "quest") out = List.ReportQuest(quest, iq);
    else if (r == "quest4") out = List.ReportQuest4Tesk(quest, iq);
    else if (r == "vorn") out = List.ReportVorn(quest);
    else if (r == "lambs") out = List.ReportLambs(quest, iq);
    else if ((r == "vector" || r == "dump") && !own.empty())
      out = r == "vector" ? own.front()->ReportVector() : own.front()->FieldDump();
    else {
      std::cerr << "corvesta-batch: no report " << r << "\n";
      rc = Worst(rc, 2);
      continue;
    }
    std::cout << "report " << r << "\n";
    Print(out.get());
  }
  // This line is printed whatever failed before it; without a variator K is shown as 0.
  std::cout << "list " << List.Count() << " profiles; VARI K=" << (V ? V->KIdx : 0) << "\n";
  return rc;
}
