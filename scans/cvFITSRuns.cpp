#include "scans/cvFITSRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "foundation/cvIntOf.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "scans/cvFIOut.h"
#include "scans/cvFOOps.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanServices.h"
#include "scans/cvSessionConsts.h"

namespace fitsruns {

namespace {

const std::string kCrLf = "\r\n";

bool IsFile(const std::string& F) {
  std::error_code ec;
  return std::filesystem::is_regular_file(F, ec);
}

std::string OwnFile(const TLFITS& S) { return S.OutFolder + "/" + S.sFN; }

void SplitSession(const std::string& S, std::string& Da, std::string& Ti) {
  const size_t u = S.find('_');
  Da = S.substr(0, u);
  Ti = u == std::string::npos ? std::string() : S.substr(u + 1);
}

// The maps a stage makes: the live registered maps of the session that were not there when the
// object was made, told by their serial numbers (a stage frees maps, and a map made after that
// may take a freed map's address), not counting copies of the window's maps the job only read. Save writes those computed here (also over their place in the
// file) into the own output file (started when missing), Drop frees every new map that holds
// computed values.
class TStageMaps {
 public:
  explicit TStageMaps(const TRunCtx& Ctx) {
    SplitSession(Ctx.Session, da_, ti_);
    if (TLFIOut* r = LFIOOrNull())
      for (const auto& m : r->Items)
        if (m) before_.insert(m->Serial);
  }
  std::vector<TFIOut*> New() const {
    std::vector<TFIOut*> n;
    if (TLFIOut* r = LFIOOrNull())
      for (const auto& m : r->Items)
        if (FIOutAssigned(m.get()) && !before_.count(m->Serial) && m->CopyOf == 0 &&
            m->Da == da_ && m->Ti == ti_)
          n.push_back(m.get());
    return n;
  }
  // False when cancelled or a save failed (the file then as it was).
  bool Save(TJob& Job, TRunCtx& Ctx, bool WarnEmpty) {
    std::vector<TFIOut*> maps;
    for (TFIOut* m : New()) {
      // a map read from the file and not computed here stays as the file has it; one computed
      // again over its place in the file is written there anew
      if (m->kSoft != 1 || (m->nb0 != 0 && !(m->kLoad & 8))) continue;
      if (m->aData.empty()) {
        if (WarnEmpty) WARNAbs("Данные пусты kLoad="_cp + IntStr(m->kLoad) + " " + m->Name);
        continue;
      }
      maps.push_back(m);
    }
    if (maps.empty()) return !Job.Cancelled();
    if (Job.Cancelled()) return false;
    TLFITS& s = *Ctx.Scan;
    // a missing own file is begun in a copy: its header and these maps reach the file together
    std::unique_ptr<TMapSaveSession> fresh;
    if (!IsFile(OwnFile(s)) && !StartMapFile(s, ScanMapStats(s), fresh)) return false;
    std::vector<std::string> names;
    const TFIOut* cont = nullptr;
    for (TFIOut* m : maps) {
      names.push_back(m->Name);
      if (m->Name == "CONT") cont = m;
    }
    const int32_t n = SaveMaps(Job, maps);
    if (n != static_cast<int32_t>(maps.size()) || (fresh && !fresh->Commit())) return false;
    // a file begun earlier takes the figures of the CONT map made here (and the options it was
    // made with) into its main header; a stage that made none leaves the header as it is
    if (!fresh && cont) RefreshStatCards(s, TRoadFigures{cont, false});
    s.OwnFileExists = true;
    for (const std::string& nm : names) Ctx.Saved.push_back(nm);
    return true;
  }
  // (a map computed again and written over its place in the file stays when the window holds a
  // map of its name: the window takes it in that map's place after the job. Not Saved: none
  // stays, the window keeps the maps the file holds, and the job says which.)
  void Drop(TJob& Job, bool Saved) {
    TLFIOut* r = LFIOOrNull();
    if (!r) return;
    std::string kept;
    for (TFIOut* m : New()) {
      const bool rewritten = (m->kLoad & 8) && m->nb0 != 0 && r->Base && !r->BaseCleared &&
                             r->Base->GetFIOutDT(m->Da, m->Ti, m->Name);
      if (rewritten && !Saved) kept += (kept.empty() ? "" : ", ") + m->Name;
      if ((m->kLoad & 8 || m->nb0 == 0) && (!rewritten || !Saved)) r->Remove(m);
    }
    if (!kept.empty() && !Job.Cancelled())
      Job.Warn("Рассчитанные карты "_cp + kept +
               " не записаны в файл - в списке карт остались карты из файла"_cp);
  }
  // The stage's end: its maps saved unless Ok is false, then dropped.
  bool Finish(TJob& Job, TRunCtx& Ctx, bool Ok, bool WarnEmpty = false) {
    if (Ok && !Job.Cancelled()) Ok = Save(Job, Ctx, WarnEmpty);
    Drop(Job, Ok);
    return Ok && !Job.Cancelled();
  }

 private:
  std::string da_, ti_;
  std::set<uint64_t> before_;
};

// A stage whose result maps are registered already is not run again: it says so, and what to do
// to run it again.
void AlreadyThere(const std::string& Who, const std::string& Maps, const std::string& Session,
                  const std::string& Remedy = "очистите список карт"_cp) {
  WARNAbs(Who + ": " + Maps + " сеанса "_cp + Session +
          " уже есть в LFIO - расчёт не выполнялся"_cp + " (" + Remedy +
          ", чтобы рассчитать заново)"_cp);
}

bool FileHoldsMap(const std::string& File, const std::string& Name) {
  if (!IsFile(File)) return false;
  std::vector<TMapExt> dir;
  ReadMapDir(File, dir, nullptr, true);
  for (const TMapExt& e : dir)
    if (e.Name == Name) return true;
  return false;
}

// Loads the named maps of the session from its own output file (only those names).
void LoadOwnNames(const std::string& Da, const std::string& Ti,
                  const std::vector<std::string>& Names, TJob& Job) {
  TStringList w;
  for (const std::string& n : Names) w.Add(n);
  LFIOReg().LoadOwn(Da, Ti, &w, false, &Job);
}

bool UserCase(const std::string& C) {
  static const std::set<std::string> u = {"4_DFull", "5_D,H", "1Ldxx", "7_IV", "8_IV", "9_Filt"};
  return u.count(C) > 0;
}

}  // namespace

const std::vector<std::string>& RunCases() {
  static const std::vector<std::string> c = {"CONT",    "LIV",      "WIQUV", "3_LW(b,r)", "KVI",
                                             "23_CB0",  "3.5_List", "BML",   "4_DFull",   "5_D,H",
                                             "1Ldxx",   "7_IV",     "8_IV",  "9_Filt"};
  return c;
}

std::vector<bool> CaseMarks(const std::string& Session, bool CV) {
  const std::vector<std::string>& cases = RunCases();
  std::vector<bool> marks(cases.size(), false);
  auto mark = [&](const char* C) {
    for (size_t i = 0; i < cases.size(); ++i)
      if (cases[i] == C) marks[i] = true;
  };
  std::string da, ti;
  SplitSession(Session, da, ti);
  const std::string own = GetCVFITName(da, ti);
  const bool have = !Session.empty() && IsFile(own);
  if (!CV) {
    // the map cases only: the three session-constant cases follow their cards below
    for (size_t i = 0; i < cases.size(); ++i)
      marks[i] = cases[i] != "1Ldxx" && cases[i] != "23_CB0" && cases[i] != "3.5_List" &&
                 cases[i] != "BML";
  } else if (have) {
    std::vector<TMapExt> dir;
    ReadMapDir(own, dir, nullptr, true);
    for (const TMapExt& e : dir) {
      const std::string& n = e.Name;
      if (n.find("CONT2") != std::string::npos) mark("CONT");
      if (n.find("LC") != std::string::npos && n.find("LCO") == std::string::npos) mark("1Ldxx");
      if (n.find("wVp") != std::string::npos) mark("KVI");
      if (n == "LWI2") mark("3_LW(b,r)");
      if (n == "d0Full2") mark("4_DFull");
      if (n == "kat2") mark("5_D,H");
      if (n == "L-Wr2") mark("LIV");
      if (n == "B1IV5") mark("7_IV");
      if (n == "B1IV06") mark("8_IV");
      if (n.rfind("flt", 0) == 0) mark("9_Filt");
      if (n == "BML2") mark("WIQUV");
    }
  }
  // the session constants: keys of the own file's main header
  TStringList h;
  int32_t count = 0;
  if (have) GetFITSHead(own, 0, count, &h);
  if (count >= 7) {
    if (GetFITKeyRDef("CB0", &h, 0) != 0) mark("23_CB0");
    if (GetFITKeyRDef("tDura", &h, 0) != 0) mark("3.5_List");
    if (GetFITKeyRDef("maBML2", &h, 0) != 0) mark("BML");
  }
  return marks;
}

std::vector<std::string> MarkedItems(const std::vector<bool>& Marks) {
  std::vector<std::string> r = RunCases();
  for (size_t i = 0; i < r.size() && i < Marks.size(); ++i)
    if (Marks[i]) r[i] += "*";
  return r;
}

std::string FirstPending(const std::vector<bool>& Marks) {
  for (size_t i = 0; i < RunCases().size() && i < Marks.size(); ++i)
    if (!Marks[i]) return RunCases()[i];
  return "";
}

namespace {

// The session's scan linked and its headers read when it holds another session (or none), and
// the inversion file's header read: the scan summary after the stage shows the session.
bool LinkSessionScan(TJob& J, TRunCtx& C) {
  if (!C.Scan) return true;
  if (C.Scan->ScanName != C.Session || C.Scan->Count() == 0) {
    C.Scan->Clear();
    C.Scan->Link(ScanFolder(C.Session));
    if (!C.Scan->LoadHeaders(J) || J.Cancelled()) return false;
  }
  C.Scan->ReadMEMainHeaderIfAny();
  return true;
}

}  // namespace

std::map<std::string, TStageHook>& StageHooks() {
  static std::map<std::string, TStageHook> h = {
      {"23_CB0",
       [](TJob& J, TRunCtx& C) {
         // (the constants need only the own file: a session without its slit files still runs)
         std::error_code ec;
         if (std::filesystem::is_directory(ScanFolder(C.Session), ec) &&
             !LinkSessionScan(J, C) && J.Cancelled())
           return false;
         TCB0Result r;
         if (!CalcCB0(J, C.Session, r)) return false;
         // the constants CB0, VW1, VW2 just written are read again by the next stage
         if (C.Scan) C.Scan->HOwnRead.reset();
         return true;
       }},
      {"3.5_List",
       [](TJob& J, TRunCtx& C) {
         TSummaryResult r;
         r.Error = C.SummaryError;
         return C.Scan && CalcSessionSummary(J, C.Session, *C.Scan, r);
       }},
      {"BML",
       [](TJob& J, TRunCtx& C) {
         // the session's scan linked and its headers read, as the summary does
         if (!LinkSessionScan(J, C)) return false;
         TBMLResult r;
         return CalcBMLSummary(J, C.Session, r);
       }},
  };
  return h;
}

bool PrepScan(TJob& Job, TRunCtx& Ctx, const std::string& Who) {
  if (!Ctx.Scan) return false;
  if (Ctx.Session.size() < 15) {
    WARNAbs("Перед запуском расчёта нужно выбрать строку в таблице сеансов!"_cp);
    return false;
  }
  const std::string folder = ScanFolder(Ctx.Session);
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    WARNAbs("Папка <"_cp + folder + "> не найдена!"_cp);
    return false;
  }
  TLFITS& s = *Ctx.Scan;
  if (s.Path_Name != folder) {
    s.Clear();
    s.Link(folder);
  }
  // the scan summary's centre, times, radius and angles (a link reads only the slit files)
  s.ReadMEMainHeaderIfAny();
  if (s.ContSmooth == 0) s.SetOptions(Ctx.W1, Ctx.W2, Ctx.KRC, Ctx.Smooth);
  s.Light = Ctx.Light;
  s.OwnFileExists = IsFile(OwnFile(s));
  if (s.Bit(1)) {
    WARN(Who + " повторный запрос на LoadHeaders!"_cp);
  } else if (!s.LoadHeaders(Job)) {
    return false;
  }
  return !Job.Cancelled() && s.Count() > 0;
}

bool StageCONT(TJob& Job, TRunCtx& Ctx) {
  if (!Ctx.Scan) return false;
  TLFITS& s = *Ctx.Scan;
  s.ReleaseSlot(s.OuCont);
  s.ReleaseSlot(s.OuWork[1]);
  s.Clear();
  if (!PrepScan(Job, Ctx, "AnyCalc_CV")) return false;
  TStageMaps maps(Ctx);
  return maps.Finish(Job, Ctx, s.CalcCont0(Job));
}

std::string LdxxLevel(const std::string& Field) {
  int32_t code = 0;
  const double x = ValRealCode(TrimBlanks(Field), code);
  int64_t n = 0;  // (a level beyond any whole number gives the default)
  if (code == 0) IntOf(std::nearbyint(x * 100), n);
  return n == 0 ? "50" : I64Str(n);
}

// The inversion file's main header, read once per scan.
static void ReadMEHeaderOnce(TLFITS& S) {
  if (S.HMERead) return;
  int32_t n = 0;
  int64_t b = 0;
  S.ReadMEMainHeader(n, b);
}

bool StageLdxx(TJob& Job, TRunCtx& Ctx) {
  if (!PrepScan(Job, Ctx, "btLdxx")) return false;
  TLFITS& s = *Ctx.Scan;
  ReadMEHeaderOnce(s);
  const std::string da = s.ScanDa(), ti = s.ScanTi();
  TStageMaps maps(Ctx);
  TLFIOut& reg = LFIOReg();
  TFIOut* cont = reg.GetFIOutDT(da, ti, "CONT");
  if (!cont) {
    if (IsFile(OwnFile(s))) {
      if (!reg.LoadOwn(da, ti, nullptr, true, &Job)) {
        WARNAbs("btLdXX Карта "_cp + da + "_" + ti + " CONT не загружена!"_cp);
        return maps.Finish(Job, Ctx, false);
      }
      cont = reg.GetFIOutDT(da, ti, "CONT");
      if (cont) cont->EnsureLoaded();
    } else if (!s.LoadRowData(Job)) {
      return maps.Finish(Job, Ctx, false);
    } else {
      cont = s.OuCont.Get();
    }
  }
  if (cont) s.OuCont.Set(cont);
  bool missing = true;
  s.LoadD0Maps(missing);
  const std::string L = LdxxLevel(Ctx.LCxx);
  int32_t code = 0;
  const double level = ValRealCode(L, code) / 100.0;
  bool ok = true;
  // a level whose maps are registered is not computed again; one only in the file is computed
  // anew with the options of now and rewritten there
  const std::string lc1 = "LC" + L + "1", lc2 = "LC" + L + "2";
  if (!reg.GetFIOutDT(da, ti, lc1)) {
    ok = s.CalcBisLC(Job, level);
  } else if (FileHoldsMap(OwnFile(s), lc1)) {
    // (the stage reads the session's maps from its file when CONT is not listed: a cleared list
    // brings them back, only their erasing lets the level be computed again)
    AlreadyThere("btLdXX", "карты "_cp + lc1 + ", " + lc2, Ctx.Session,
                 "удалите карты "_cp + lc1 + ", " + lc2 +
                     " из файла сеанса (\"Erase\" в списке карт)"_cp);
  } else {
    AlreadyThere("btLdXX", "карты "_cp + lc1 + ", " + lc2, Ctx.Session);
  }
  return maps.Finish(Job, Ctx, ok);
}

bool StageLW(TJob& Job, TRunCtx& Ctx) {
  if (!PrepScan(Job, Ctx, "btLW")) return false;
  TLFITS& s = *Ctx.Scan;
  bool missing = true;
  s.LoadD0Maps(missing);
  if (LFIOReg().GetFIOutDT(s.ScanDa(), s.ScanTi(), "LWI2") &&
      Job.Ask("FIOut с именем "_cp + "LWI2" + " присутствует, прервать расчёт?"_cp, true)) {
    // stopped as the user asked: the job ends interrupted, not failed
    Job.Cancel();
    return false;
  }
  TStageMaps maps(Ctx);
  return maps.Finish(Job, Ctx, s.CalcLW(Job));
}

namespace {

// The wing fits read the continuum and the wing positions from the registry: the session's maps
// are brought in from its file (or computed), and the scan's continuum set from CONT. False, with
// the warning naming Calc, when one is missing.
bool WingFitMaps(TLFITS& s, const std::string& Calc) {
  const std::string da = s.ScanDa(), ti = s.ScanTi();
  TLFIOut& reg = LFIOReg();
  for (const char* n : {"CONT", "LWb1", "LWb2", "LWr1", "LWr2"})
    if (!reg.GetFIOutDT(da, ti, n) &&
        (!foops::CalcFOByName(n, da, ti) || !reg.GetFIOutDT(da, ti, n))) {
      WARNAbs("Перед запуском расчёта "_cp + Calc +
              " надо чтобы в LFIO\r\nбыли карты CONT,LWb1,LWb2,LWr1,LWr2"_cp);
      return false;
    }
  s.OuCont.Set(reg.GetFIOutDT(da, ti, "CONT"));
  return true;
}

}  // namespace

bool StageDFull(TJob& Job, TRunCtx& Ctx) {
  if (!PrepScan(Job, Ctx, "bt_DFull")) return false;
  TLFITS& s = *Ctx.Scan;
  if (!WingFitMaps(s, "CalcDFull")) return false;
  if (LFIOReg().GetFIOutDT(s.ScanDa(), s.ScanTi(), "d0Full2")) {
    AlreadyThere("bt_DFull", "карта d0Full2"_cp, Ctx.Session);
    return true;
  }
  TStageMaps maps(Ctx);
  return maps.Finish(Job, Ctx, s.CalcD_Full(Job));
}

bool StageDH(TJob& Job, TRunCtx& Ctx) {
  if (!PrepScan(Job, Ctx, "bt_HCalc")) return false;
  TLFITS& s = *Ctx.Scan;
  if (LFIOReg().GetFIOutDT(s.ScanDa(), s.ScanTi(), "kat2")) {
    AlreadyThere("bt_HCalc", "карта kat2"_cp, Ctx.Session);
    return true;
  }
  if (!WingFitMaps(s, "Calc_D")) return false;
  TStageMaps maps(Ctx);
  return maps.Finish(Job, Ctx, s.Calc_D(Job));
}

bool StageIV(TJob& Job, TRunCtx& Ctx, bool Fine) {
  if (!PrepScan(Job, Ctx, "AnyCalc_CV")) return false;
  TLFITS& s = *Ctx.Scan;
  // CB0, VW1, VW2 as the file holds them now ("23_CB0" may have written them since the link)
  s.ReadOwnMainHeader();
  TStageMaps maps(Ctx);
  return maps.Finish(Job, Ctx, Fine ? s.CalcIV_COG05(Job) : s.CalcIV_COG(Job));
}

bool StageFilt(TJob& Job, TRunCtx& Ctx) {
  if (!PrepScan(Job, Ctx, "AnyCalc_CV")) return false;
  TLFITS& s = *Ctx.Scan;
  const std::string da = s.ScanDa(), ti = s.ScanTi();
  LoadOwnNames(da, ti, {"CONT", "wVp195", "wVn195", "wVp295", "wVn295"}, Job);
  if (Job.Cancelled()) return false;
  TLFIOut& reg = LFIOReg();
  for (const char* n : {"CONT", "wVp195"})
    if (!reg.GetFIOutDT(da, ti, n)) {
      WARNAbs("В сеансе "_cp + Ctx.Session + " не рассчитана карта "_cp + n);
      return false;
    }
  for (const char* l : {"WV1=add(abs(wVp195),abs(wVn195))", "WV2=add(abs(wVp295),abs(wVn295))"}) {
    bool ok = true, number = false;
    if (!foops::CalcFO(l, da, ti, ok, number)) return false;
  }
  s.OuCont.Set(reg.GetFIOutDT(da, ti, "CONT"));
  TStageMaps maps(Ctx);
  int32_t m = 0;
  return maps.Finish(Job, Ctx, s.CalcFilt(Job, m), true);
}

bool StageKVI(TJob& Job, TRunCtx& Ctx) {
  if (!PrepScan(Job, Ctx, "AnyCalc_CV")) return false;
  TLFITS& s = *Ctx.Scan;
  ReadMEHeaderOnce(s);
  const std::string da = s.ScanDa(), ti = s.ScanTi();
  TLFIOut& reg = LFIOReg();
  TStageMaps maps(Ctx);
  TFIOut* cont = reg.GetFIOutDT(da, ti, "CONT");
  if (!cont) {
    if (IsFile(OwnFile(s))) {
      // the session's maps read; the stage goes on with their CONT (it used to stop here and
      // run only on a second request, which stopped the RUN queue at KVI)
      if (!reg.LoadOwn(da, ti, nullptr, true, &Job)) {
        WARNAbs("bt_\"KVI Fine\" Карты для "_cp + da + "_" + ti + " не загружены!"_cp);
        return false;
      }
      cont = reg.GetFIOutDT(da, ti, "CONT");
      if (!cont) {
        WARNAbs("В сеансе "_cp + Ctx.Session + " не рассчитана карта CONT"_cp);
        return false;
      }
    } else {
      if (!s.LoadRowData(Job)) return maps.Finish(Job, Ctx, false);
      cont = s.OuCont.Get();
    }
  }
  s.OuCont.Set(cont);
  // the continuum map computed here goes into the file before the polarisation maps
  if (!maps.Save(Job, Ctx, false)) return maps.Finish(Job, Ctx, false);
  TStageMaps kvi(Ctx);
  const bool ok = s.CalcKVISave(Job);
  // the maps it saved, also those the registry held before (computed again over their place)
  for (int k = 1; ok && k <= 23; ++k)
    for (int l = 1; l <= 2; ++l)
      if (const TFIOut* m = s.OuAny.At(k, l).Get(); m && m->nb0 != 0)
        Ctx.Saved.push_back(m->Name);
  kvi.Drop(Job, ok);
  maps.Drop(Job, true);
  return ok && !Job.Cancelled();
}

bool CaseWIQUV(TJob& Job, TRunCtx& Ctx) {
  if (!PrepScan(Job, Ctx, "W_Mom_CALC")) return false;
  TLFITS& s = *Ctx.Scan;
  const std::string da = s.ScanDa(), ti = s.ScanTi();
  TLFIOut& reg = LFIOReg();
  reg.ClearAll();
  LoadOwnNames(da, ti,
               {"CONT", "CONT2", "LIV1", "LIV2", "LBIV1", "LBIV2", "L-Wb1", "L-Wb2", "L-Wr1",
                "L-Wr2"},
               Job);
  if (Job.Cancelled()) return false;
  for (const char* l : {"LBor1=add(LIV1,mid(LBIV1,L-Wr1))", "LBob1=sub(LIV1,mid(LBIV1,L-Wb1))",
                        "LBor2=add(LIV2,mid(LBIV2,L-Wr2))", "LBob2=sub(LIV2,mid(LBIV2,L-Wb2))"}) {
    bool ok = true, number = false;
    if (!foops::CalcFO(l, da, ti, ok, number)) return false;
  }
  TStageMaps maps(Ctx);
  return maps.Finish(Job, Ctx, s.Calc_W_Mom(Job));
}

bool CaseLIV(TJob& Job, TRunCtx& Ctx) {
  if (!PrepScan(Job, Ctx, "LIV_CALC")) return false;
  TLFITS& s = *Ctx.Scan;
  const std::string da = s.ScanDa(), ti = s.ScanTi();
  LoadOwnNames(da, ti, {"CONT", "CONT2"}, Job);
  if (Job.Cancelled()) return false;
  TLFIOut& reg = LFIOReg();
  for (const char* n : {"CONT", "CONT2"})
    if (!reg.GetFIOutDT(da, ti, n)) {
      WARNAbs("В сеансе "_cp + Ctx.Session + " не рассчитана карта "_cp + n);
      return false;
    }
  bool ok = true, number = false;
  if (!foops::CalcFO("Cnt=mid(CONT,CONT2)", da, ti, ok, number)) {
    reg.ClearAll();
    return false;
  }
  TStageMaps maps(Ctx);
  const bool done = maps.Finish(Job, Ctx, s.Calc_LIV(Job));
  reg.ClearAll();
  return done;
}

std::string CaseName(const std::string& CaseText) {
  std::string c = TrimBlanks(CaseText);
  if (!c.empty() && c.back() == '*') c.pop_back();
  return c;
}

bool KnownCase(const std::string& CaseText) {
  const std::string c = CaseName(CaseText);
  const auto& cases = RunCases();
  if (std::find(cases.begin(), cases.end(), c) != cases.end()) return true;
  const auto& hooks = StageHooks();
  const auto h = hooks.find(c);
  return h != hooks.end() && h->second;
}

std::string UnknownCaseText(const std::string& CaseText) {
  return "Алгоритм <"_cp + CaseName(CaseText) + "> не описан и не может быть запущен!"_cp;
}

namespace {

bool RunOneCase(TJob& Job, TRunCtx& Ctx, const std::string& CaseText) {
  const std::string c = CaseName(CaseText);
  Ctx.Ran.push_back(c);
  if (c == "CONT") return StageCONT(Job, Ctx);
  if (c == "LIV") return CaseLIV(Job, Ctx);
  if (c == "WIQUV") {
    LFIOReg().ClearAll();
    return CaseWIQUV(Job, Ctx);
  }
  if (c == "3_LW(b,r)") return StageLW(Job, Ctx);
  if (c == "KVI") return StageKVI(Job, Ctx);
  if (c == "4_DFull") return StageDFull(Job, Ctx);
  if (c == "5_D,H") return StageDH(Job, Ctx);
  if (c == "1Ldxx") return StageLdxx(Job, Ctx);
  if (c == "7_IV") return StageIV(Job, Ctx, false);
  if (c == "8_IV") return StageIV(Job, Ctx, true);
  if (c == "9_Filt") return StageFilt(Job, Ctx);
  auto& hooks = StageHooks();
  auto h = hooks.find(c);
  if (h != hooks.end() && h->second) return h->second(Job, Ctx);
  Ctx.Ran.pop_back();
  WARNAbs(UnknownCaseText(c));
  return false;
}

}  // namespace

bool RunCase(TJob& Job, TRunCtx& Ctx, const std::string& CaseText) {
  const bool ok = RunOneCase(Job, Ctx, CaseText);
  // a case done over part of the scan (slit files whose cube could not be read) says how much
  if (ok && Ctx.Scan) {
    int32_t unread = 0;
    for (const auto& f : Ctx.Scan->Files) unread += f->Failed ? 1 : 0;
    if (unread > 0) {
      Job.Warn("<"_cp + TrimBlanks(CaseText) + "> выполнено частично: прочитано "_cp +
               IntStr(Ctx.Scan->Count() - unread) + " из "_cp + IntStr(Ctx.Scan->Count()) +
               " файлов щели"_cp);
      Job.SetPartly(Ctx.Scan->Count() - unread, Ctx.Scan->Count(), "файлов щели"_cp);
    }
  }
  return ok;
}

bool AutoRunPendingCases(TJob& Job, TRunCtx& Ctx) {
  std::string last;
  for (size_t guard = 0; guard <= RunCases().size(); ++guard) {
    if (Job.Cancelled()) return false;
    const std::string c = FirstPending(CaseMarks(Ctx.Session));
    if (c.empty() || UserCase(c)) return true;
    if (c == last) {
      WARNAbs("Сеанс "_cp + Ctx.Session + ": расчёт <"_cp + c +
              "> не отмечен после своего выполнения - очередь RUN остановлена!"_cp);
      return false;
    }
    last = c;
    RunCase(Job, Ctx, c);
  }
  return true;
}

bool RunQueue(TJob& Job, TRunCtx& Ctx, const std::vector<std::string>& Sessions, size_t From,
              const std::string& CaseText) {
  if (From >= Sessions.size()) return false;
  std::string c = TrimBlanks(CaseText);
  if (!c.empty()) {
    Ctx.Session = Sessions[From];
    return RunCase(Job, Ctx, c);
  }
  const int64_t n = static_cast<int64_t>(Sessions.size() - From);
  for (size_t i = From; i < Sessions.size(); ++i) {
    if (!Job.Step(static_cast<int64_t>(i - From), n, Sessions[i])) return false;
    if (i > From) {
      if (Ctx.Scan) Ctx.Scan->Clear();
      if (TLFIOut* r = LFIOOrNull())
        if (r->HcvSL) r->HcvSL->Clear();
    }
    Ctx.Session = Sessions[i];
    if (!AutoRunPendingCases(Job, Ctx)) return false;
  }
  return true;
}

bool ContForAll(TJob& Job, TRunCtx& Ctx, const std::vector<std::string>& Sessions) {
  const int64_t n = static_cast<int64_t>(Sessions.size());
  for (int64_t i = 0; i < n; ++i) {
    const std::string& s = Sessions[static_cast<size_t>(i)];
    if (!Job.Step(i, n, s)) return false;
    std::string da, ti;
    SplitSession(s, da, ti);
    bool has = false;
    if (IsFile(GetCVFITName(da, ti))) {
      std::vector<TMapExt> dir;
      ReadMapDir(GetCVFITName(da, ti), dir, nullptr, true);
      for (const TMapExt& e : dir) has = has || e.Name == "CONT";
    }
    if (has) continue;
    Ctx.Session = s;
    Ctx.Ran.push_back("CONT");
    StageCONT(Job, Ctx);
    if (Job.Cancelled()) return false;
  }
  return true;
}

}  // namespace fitsruns
