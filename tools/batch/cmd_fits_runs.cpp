// The FITS tab's calculation stages, the RUN queue and the map erase without the window.
//   fits-run SCAN [--lcxx X] [--opts W1 W2 KRC SMOOTH] [--cancel-after N] CASE...
//       each CASE as the tab's RUN runs it for the session of SCAN (a session name under the data
//       root, or a folder root/yyyy_mm/yyyymmdd_hhmmss whose root becomes the data root): a case
//       of the combo ("CONT", "LIV", "1Ldxx", "23_CB0*" ...), "RUN" the queue with an empty case
//       (the pending automatic cases of this session and the following ones of its month), "_1"
//       CONT for every session of the month that lacks it. After each: the maps saved and the
//       combo's items with their marks. A case done over part of the scan (some slit files
//       unreadable) saves its maps, says "done partly: K of M slit files read" and ends with 3.
//       A CASE that is none of these is a bad argument (2): nothing runs. --lcxx is the level of
//       "1Ldxx" as the tab's ed_LCxx (a number 0..1, 0 for 0.5), --opts the line options the scan
//       is read with (the FITS tab's fields as the tab starts unless given); a value that is no
//       such number is a bad argument too. "LFIO" registers the maps of the session's own file
//       as the tab's "Load LFIO" does. Each runs as the tab runs it: with a map registry of its
//       own over the process's one (read only), which takes its maps over when it ends.
//   fits-erase [--root DIR] DATE TIME NAME...
//       the maps erased from the session's own output file (no backup), then the file's maps.
// The definitions of the data root's "FO.txt" are the operation list of both.
#include <filesystem>
#include <iostream>

#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "scans/cvFIOut.h"
#include "scans/cvFITSRuns.h"
#include "scans/cvFOOps.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanOptions.h"
#include "scans/cvScanServices.h"
#include "scans/cvSessions.h"
#include "tools/batch/Batch.h"

namespace {

namespace fs = std::filesystem;

// The data root (from a folder argument) and the definition list.
std::string Prepare(const std::string& Arg) {
  batch::UseProgramRoot();
  batch::DataRootFromScanArg(Arg);
  std::vector<std::string> names;
  sessions::LoadFOList(Scans().DataRoot(), names, foops::FOLines());
  foops::InstallCalcFO();
  const std::string folder = batch::ScanPath(Arg);
  return fs::path(folder).filename().string();
}

// The sessions of the month folder of a session, in name order.
std::vector<std::string> MonthSessions(const std::string& Session) {
  std::vector<std::string> r;
  const std::string month = sessions::SessionYearMonth(Session);
  for (const std::string& e : sessions::ListSorted(sessions::Join(Scans().DataRoot(), month)))
    if (sessions::IsSessionName(e) && e.size() == 15) r.push_back(e);
  return r;
}

int FitsRun(const std::vector<std::string>& Args) {
  if (Args.size() < 2) return batch::Usage();
  fitsruns::TRunCtx ctx;
  TScanOptions opts = FITSTabOptions();
  int32_t cancelAfter = -1;
  std::vector<std::string> cases;
  for (size_t a = 1; a < Args.size(); ++a) {
    if (Args[a] == "--lcxx" && a + 1 < Args.size()) {
      double level = 0;
      if (!batch::RealArg(Args[++a], "--lcxx", 0, 1, level)) return batch::Usage();
      ctx.LCxx = Args[a];
    } else if (Args[a] == "--opts") {
      if (!batch::ScanOptsArg(Args, a, opts)) return batch::Usage();
    } else if (Args[a] == "--cancel-after" && a + 1 < Args.size()) {
      if (!batch::IntArg(Args[++a], "--cancel-after", 0, 1000000000, cancelAfter))
        return batch::Usage();
    } else if (Args[a].rfind("--", 0) == 0) {
      return batch::Usage();
    } else {
      cases.push_back(batch::Cp(Args[a]));
    }
  }
  if (cases.empty()) return batch::Usage();
  // every case known before any runs: an unknown one is a bad argument
  for (const std::string& c : cases)
    if (c != "RUN" && c != "_1" && c != "LFIO" && !fitsruns::KnownCase(c)) {
      batch::BadArg("CASE <" + batch::U8(c) + ">: " + batch::U8(fitsruns::UnknownCaseText(c)));
      return batch::Usage();
    }
  batch::UseProgramRoot();
  if (!batch::RequireFolder(batch::ScanPath(batch::Cp(Args[0])), "scan folder")) return 1;
  const std::string session = batch::Cp(Prepare(batch::Cp(Args[0])));
  if (!sessions::IsSessionName(session)) {
    std::cerr << "not a session: " << Args[0] << "\n";
    return 2;
  }
  TLFITS scan;
  ctx.Scan = &scan;
  ctx.W1 = opts.W1;
  ctx.W2 = opts.W2;
  ctx.KRC = opts.KRC;
  ctx.Smooth = opts.Smooth;
  ctx.Session = session;
  struct TDetach {
    TLFITS& Scan;
    ~TDetach() {
      if (TLFIOut* reg = LFIOOrNull())
        for (const auto& m : reg->Items)
          if (m && m->Owner == &Scan) m->Owner = nullptr;
    }
  } detach{scan};
  int status = 0;
  for (const std::string& c : cases) {
    ctx.Saved.clear();
    bool ok = false;
    int32_t unread = 0;
    TJob job("RUN " + c + " " + session);
    TLFIOut local;
    local.Base = &LFIOReg();
    const int r = batch::RunAsJob(job, [&](TJob& J) {
      TJobLFIOScope scope(local);
      if (cancelAfter >= 0)
        J.OnProgress = [&J, cancelAfter, shown = J.OnProgress](const TJobProgress& P) {
          if (shown) shown(P);
          if (P.Done >= cancelAfter) J.Cancel();
        };
      const std::vector<std::string> month = MonthSessions(session);
      size_t from = 0;
      while (from < month.size() && month[from] != session) ++from;
      std::string da, ti;
      sessions::SplitDaTi(session, da, ti);
      if (c == "LFIO") {
        ok = LFIOReg().LoadOwn(da, ti, nullptr, true, &J);
        if (!ok && !J.Cancelled()) J.Fail("LFIO " + da + "_" + ti + ": no map loaded");
      }
      else if (c == "RUN")
        ok = fitsruns::RunQueue(J, ctx, month, from, "");
      else if (c == "_1")
        ok = fitsruns::ContForAll(J, ctx, month);
      else
        ok = fitsruns::RunCase(J, ctx, c);
      // a case that stops says so, as the window's stages do: the report names it, its warnings
      // say why
      if (!ok && !J.Cancelled() && J.State() != TJobState::Failed)
        J.Fail(J.Name() + ": не выполнено"_cp);
      ctx.Session = session;
      // a case done over part of the scan (its report says so too)
      unread = 0;
      for (const auto& f : scan.Files) unread += f->Failed ? 1 : 0;
    });
    if (!job.Cancelled()) LFIOReg().Adopt(local);
    local.ClearAll();
    // a case done over part of the scan (slit files whose cube could not be read): its maps are
    // saved, the case line says how many files were read, and the status is 3
    const bool partly = ok && (r == 0 || r == 3) && unread > 0;
    std::cout << "case " << batch::U8(c) << (ok ? partly ? " done partly" : " done" : " stopped");
    if (partly) std::cout << ": " << scan.Count() - unread << " of " << scan.Count() << " slit files read";
    std::cout << "\n";
    if (partly)
      std::cerr << "corvesta-batch: " << batch::U8(c) << " " << batch::U8(session) << ": done partly, "
                << unread << " of " << scan.Count() << " slit files not read\n";
    std::cout << "saved";
    for (const std::string& n : ctx.Saved) std::cout << " " << batch::U8(n);
    std::cout << "\nmarks";
    for (const std::string& i : fitsruns::MarkedItems(fitsruns::CaseMarks(session)))
      std::cout << " " << batch::U8(i);
    std::cout << "\n";
    if (r != 0 && r != 3 && status == 0) status = r;
    if (r == 0 && !ok && status == 0) status = 1;
    if (partly && status == 0) status = 3;
  }
  return status;
}

int FitsErase(const std::vector<std::string>& In) {
  std::vector<std::string> Args = In;
  std::string root;
  if (Args.size() >= 2 && Args[0] == "--root") {
    root = batch::Cp(Args[1]);
    Args.erase(Args.begin(), Args.begin() + 2);
  }
  if (Args.size() < 3) return batch::Usage();
  const std::string session = batch::Cp(Args[0]) + "_" + batch::Cp(Args[1]);
  Prepare(root.empty() ? session : sessions::SessionFolder(root, session));
  const std::string da = batch::Cp(Args[0]), ti = batch::Cp(Args[1]);
  TLFIOut& reg = LFIOReg();
  if (!reg.LoadOwn(da, ti, nullptr, true)) {
    std::cerr << "no own map file of " << da << "_" << ti << "\n";
    return 1;
  }
  std::vector<TFIOut*> maps;
  for (size_t a = 2; a < Args.size(); ++a) {
    TFIOut* m = reg.GetFIOutDT(da, ti, batch::Cp(Args[a]));
    if (!m) {
      std::cerr << "no map " << Args[a] << "\n";
      return 1;
    }
    maps.push_back(m);
  }
  const bool ok = foops::EraseMaps(maps, false);
  std::cout << "maps of " << da << "_" << ti << ":";
  for (const auto& m : reg.Items)
    if (FIOutAssigned(m.get()) && m->Da == da && m->Ti == ti && m->kSoft == 1)
      std::cout << " " << batch::U8(m->Name) << "#" << m->KH;
  std::cout << "\n";
  return ok ? 0 : 1;
}

const TBatchCommand kFitsRun{"fits-run",
                             "fits-run SCAN [--lcxx X] [--opts W1 W2 KRC SMOOTH] "
                             "[--cancel-after N] CASE|RUN|_1|LFIO...",
                             FitsRun};
const TBatchCommand kFitsErase{"fits-erase", "fits-erase [--root DIR] DATE TIME NAME...", FitsErase};

}  // namespace
