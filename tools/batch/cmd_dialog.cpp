// Dialog and Di commands of the harness: one "CALC" of the Dialog tab without drawing
// (dialog-calc: the quest's DIA step builds the page, its rows and observation choice go into the
// variator, the "#ALG" run and the differences; the graphs' titles and the differences printed)
// and the wavelength grid "Fill Lambs" makes for one span (di-lams).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>

#include "app/cvApp.h"
#include "app/services/cvServices.h"
#include "foundation/cvClock.h"
#include "foundation/cvFile.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "linedata/cvDM.h"
#include "linedata/cvMend.h"
#include "models/cvLines.h"
#include "models/cvModServices.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvCont.h"
#include "synthesis/cvSynServices.h"
#include "synthesis/drivers/cvProjRuns.h"
#include "synthesis/drivers/cvRunAlg.h"
#include "synthesis/fit/cvDi.h"
#include "synthesis/fit/cvDialogCalc.h"
#include "synthesis/fit/cvFitState.h"
#include "synthesis/profiles/cvLUnno.h"
#include "tools/batch/Batch.h"

namespace {

// Both commands of this file build on this setup: the project is chosen first, then the services,
// option templates and MEND's data are put in place, and DM is created last so that the line
// database can be connected to it. False means that the project or the database failed, and the
// caller ends with code 1. dialog-calc then runs a quest, turns the page it leaves into parameters
// and hands them to DialogCalc; di-lams needs this setup only when a line is named, and gives its
// span to DiFillLams with a callback that looks up the line's wavelength.
bool Setup(const std::string& Db, const std::string& Project) {
  if (!batch::UseProject(Project)) return false;
  InstallSynthesisServices();
  CopyOptionTemplates();
  CreateMEND();
  MEND->LoadAll();
  CreateDM();
  return batch::ConnectLineDb(*DM, Db);
}

// The Dialog page's parameters as the tab reads them: rows 1..6, the observation grid with the
// values box's first item (or Set's value of the "V" key), X row K.
TDiaParams PageParams(const TPageView& P, const std::map<std::string, std::string>& Set,
                      int32_t XK) {
  TDiaParams r;
  for (int32_t i = 1; i <= 6; ++i) {
    // A row with a blank key is left out, so Rows may hold fewer than six entries, still in page
    // order.
    const std::string key = TrimCtl(P.Text("edKey" + IntStr(i)));
    if (key.empty()) continue;
    const auto s = Set.find(key);
    // A value from Set wins over the page's text; the key must match exactly, as trimmed.
    r.Rows.push_back({key, s != Set.end() ? s->second : P.Text("edVal" + IntStr(i)),
                      UniqueTick()});
  }
  const auto x = P.Controls.find("cbObsValX");
  if (x != P.Controls.end()) r.XItems = x->second.Items;
  const auto v = P.Controls.find("cbObsVal");
  const auto g = P.Grids.find("ngVARIobs");
  // Without the grid the result still carries the rows and X items, with no observations.
  if (g == P.Grids.end()) return r;
  for (int32_t row = 0; row < g->second.RowCount(); ++row) {
    TDiaObsRow o;
    o.Key = g->second.At("gxVariOKey", row);
    o.Axis = ValIntOr0(g->second.At("gxVariOCh", row));
    if (o.Axis == 1 && v != P.Controls.end() && !v->second.Items.empty()) {
      // The lookup drops the key's first character, so a key "Vab" is found in Set as "ab"; a key
      // of one character is looked up whole. A value from Set is taken even if the box does not
      // list it.
      const std::string bare = o.Key.size() > 1 ? o.Key.substr(1) : o.Key;
      const auto s = Set.find(bare);
      o.Val = s != Set.end() ? s->second : v->second.Items.front();
    }
    if (o.Axis == 2) o.K = XK;
    r.Obs.push_back(o);
  }
  return r;
}

// dialog-calc [--project DIR] [--db FILE] [--set KEY=VAL]... [--x K] [--time N] QUEST
int DialogCalcCmd(const std::vector<std::string>& Args) {
  std::string db, quest, project;
  std::map<std::string, std::string> set;
  int32_t xk = 0, times = 0;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    // Checked once for the options that take a value, so the ++i in the branches below cannot run
    // past the last argument.
    if ((a == "--db" || a == "--set" || a == "--x" || a == "--project" || a == "--time") &&
        i + 1 >= Args.size())
      return batch::Usage();
    if (a == "--db") db = batch::Cp(Args[++i]);
    else if (a == "--project") project = batch::Cp(Args[++i]);
    else if (a == "--set") {
      const std::string kv = batch::Cp(Args[++i]);
      // The split is at the first '=', so "A=b=c" gives key A with value "b=c", and "A=" gives an
      // empty value. An empty key is refused.
      const size_t e = kv.find('=');
      if (e == std::string::npos || e == 0)
        return batch::BadArg("--set <" + Args[i] + ">: not KEY=VAL"), batch::Usage();
      std::string k = kv.substr(0, e);
      // One leading '#' is dropped, so "#A=5" and "A=5" set the same key; when a key is repeated
      // the last value stays.
      if (k[0] == '#') k.erase(0, 1);
      set[k] = kv.substr(e + 1);
    } else if (a == "--x") {
      if (!batch::IntArg(Args[++i], "--x", 0, 1000000, xk)) return batch::Usage();
    } else if (a == "--time") {
      if (!batch::IntArg(Args[++i], "--time", 0, 1000000, times)) return batch::Usage();
    } else if (a.rfind("--", 0) == 0 || !quest.empty()) return batch::Usage();
    else quest = batch::Cp(a);
  }
  if (quest.empty()) return batch::Usage();
  if (!Setup(db, project)) return 1;
  App->sQuest = quest;
  TOwnVariContext vctx;
  // Each scope is declared after its context and so is destroyed before it; the profile list is
  // declared outside the job because the quest fills it and DialogCalc reads it.
  TVariScope vscope(vctx);
  TOwnCalcContext ctx;
  TCalcScope scope(ctx);
  TLUNNO list;
  TJob job("CALC " + quest);
  return batch::RunAsJob(job, [&](TJob& J) {
    LoadVectorLists(ctx);
    TQuestText text;
    if (!LoadAndRunOne(J, quest, list, text)) {
      // A cancelled job leaves without this message, since the quest did not fail by itself.
      if (!J.Cancelled()) ErrAbs("квест "_cp + quest + " не запущен"_cp);
      return;
    }
    const TPageView& P = DialogPage();
    TDiaCalcIn in;
    in.VariDia = P.Text("cbVARI_Dia");
    in.Params = PageParams(P, set, xk);
    const auto v = P.Controls.find("cbObsVal");
    // The index counts from 1: a match at k = 2 gives 3. It stays 1 when no item equals the
    // observation's value, and the last match wins if several do.
    in.ObsValIdx = 1;
    if (v != P.Controls.end())
      for (const TDiaObsRow& o : in.Params.Obs)
        if (o.Axis == 1)
          for (size_t k = 0; k < v->second.Items.size(); ++k)
            if (v->second.Items[k] == o.Val) in.ObsValIdx = static_cast<int32_t>(k) + 1;
    in.Diff = true;
    in.Width = true;
    TDiaCalcOut out;
    // When this is false the counts, graphs and differences are still printed, but no timing is
    // done.
    const bool ok = DialogCalc(J, list, in, out);
    std::cout << "cases=" << out.NCases << " rows=" << (out.TwoRows ? 2 : 1)
              << (ok ? "" : " not drawn") << "\n";
    for (const TDiaGraph& g : out.Graphs)
      std::cout << "graph cell=" << g.Cell << " line=" << g.Line << " points="
                << (g.X.empty() ? 0 : g.X.size() - 1) << " title=<" << batch::U8(g.Title)
                << "> y=<" << batch::U8(g.NameY) << "> units=" << batch::U8(g.DimX) << ","
                << batch::U8(g.DimY) << "\n";
    for (size_t j = 0; j < out.DifMean.size(); ++j) {
      char b[64];
      std::snprintf(b, sizeof b, "dif %zu mean=%.6f", j + 1, out.DifMean[j]);
      std::cout << b << "\n";
    }
    if (times <= 0 || !ok) return;
    // timing: one "CALC" (rows into the variator, the run, the differences) against the run of
    // "#ALG" alone on the same variator, alternately; medians in ms
    std::vector<double> calc, run;
    const std::string word = TrimCtl(VariCtx().VARI->GetS("#ALG"));
    // Cancelling is tested here only between passes, so calc and run get the same number of
    // samples.
    for (int32_t k = 0; k < times && !J.Cancelled(); ++k) {
      auto t0 = std::chrono::steady_clock::now();
      DialogCalc(J, list, in, out);
      auto t1 = std::chrono::steady_clock::now();
      TStringList report;
      RunAlg(J, word, report, list);
      auto t2 = std::chrono::steady_clock::now();
      calc.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      run.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    // The vector is taken by value, so sorting leaves the samples alone. An even count gives the
    // upper middle one: of 4 values, index 2, the third smallest. No samples give 0.
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v.empty() ? 0.0 : v[v.size() / 2];
    };
    char b[96];
    std::snprintf(b, sizeof b, "time calc=%.3f run=%.3f", median(calc), median(run));
    std::cout << b << "\n";
  });
}

// di-lams [--db FILE] LA1 LA2 DL [LINE]
int DiLamsCmd(const std::vector<std::string>& Args) {
  std::string db;
  std::vector<std::string> pos;
  for (size_t i = 0; i < Args.size(); ++i) {
    if (Args[i] == "--db") {
      if (i + 1 >= Args.size()) return batch::Usage();
      db = batch::Cp(Args[++i]);
    } else pos.push_back(batch::Cp(Args[i]));
  }
  if (pos.size() < 3 || pos.size() > 4) return batch::Usage();
  double v[3];
  for (int k = 0; k < 3; ++k) {
    // LA1 and LA2 may be negative, but DL has a lower bound of 1e-6, which refuses a zero or
    // negative step.
    if (!batch::RealArg(batch::U8(pos[static_cast<size_t>(k)]), k == 0 ? "LA1" : k == 1 ? "LA2" : "DL",
                        k < 2 ? -1e7 : 1e-6, 1e7, v[k]))
      return batch::Usage();
  }
  const std::string line = pos.size() == 4 ? pos[3] : std::string();
  // Without a line the grid needs only the three numbers, so no project or database is opened and
  // --db has no effect.
  if (!line.empty() && !Setup(db, "")) return 1;
  TJob job("di-lams");
  // the line is loaded as the program loads it, with a working variator of its own
  TOwnVariContext vctx;
  TVariScope vscope(vctx);
  TVARIATOR work("di-lams", 1);
  // The context holds the address of a local object, so work has to live until the job below has
  // ended.
  vctx.VARI = &work;
  return batch::RunAsJob(job, [&](TJob&) {
    TDiLamSpan s;
    // The callback returns 0 both when the line does not load and when there is no CONT to read
    // LAMB from; the reason in why is not printed here.
    const bool ok = DiFillLams(s, v[0], v[1], v[2], line, [](const std::string& Id) {
      std::string why;
      if (!LoadLins(Id, "", &why)) return 0.0;
      return CalcCtx().CONT ? CalcCtx().CONT->LAMB : 0.0;
    });
    if (!ok) ErrAbs("di-lams: сетка не построена"_cp);
    std::cout << "nL=" << s.nL << " KL=" << s.KL << "\n" << DiLamsLine(s) << "\n";
  });
}

const TBatchCommand kDialogCalc{
    "dialog-calc", "dialog-calc [--project DIR] [--db FILE] [--set KEY=VAL]... [--x K] [--time N] QUEST", DialogCalcCmd};
const TBatchCommand kDiLams{"di-lams", "di-lams [--db FILE] LA1 LA2 DL [LINE]", DiLamsCmd};

}  // namespace
