#include "mainwindow/TabFITS.h"

#include <QApplication>
#include <QCursor>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvArr.h"
#include "foundation/cvCentre.h"
#include "foundation/cvFunc.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTab.h"
#include "foundation/cvTunes.h"
#include "grid/qt/cvGxForm.h"
#include "grid/cvGxRowText.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FormCells.h"
#include "mainwindow/JobGate.h"
#include "mainwindow/PictPlotter.h"
#include "mainwindow/TabStart.h"
#include "platform/Clipboard.h"
#include "platform/FileErr.h"
#include "mainwindow/TestLinks.h"
#include "platform/Memo.h"
#include "plotting/cvGRAD.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvWorldWin.h"
#include "mainwindow/WinRange.h"
#include "plotting/qt/cvPictWindows.h"
#include "scans/cvCurI.h"
#include "scans/cvFIOut.h"
#include "scans/cvFITS.h"
#include "scans/cvFITSRuns.h"
#include "scans/cvMapView.h"
#include "scans/cvScanOptions.h"
#include "scans/cvFOOps.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanInfo.h"
#include "scans/cvScanReports.h"
#include "scans/cvScanServices.h"

namespace {

const std::string kCrLf = "\r\n";

TTunes* FITSTunes() { return App ? App->TunFITS.get() : nullptr; }
TTunes* CommonTunes() { return App ? App->TunCommon.get() : nullptr; }

std::string Trim(const std::string& S) {
  const size_t b = S.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const size_t e = S.find_last_not_of(" \t");
  return S.substr(b, e - b + 1);
}

std::string NoBlanks(std::string S) {
  S.erase(std::remove(S.begin(), S.end(), ' '), S.end());
  return S;
}

int32_t Col(TCvGrid* G, const char* Name) {
  TGxCustomColumn* c = G->ColumnByName(Name);
  return c ? c->Index() : -1;
}

std::string ColCaption(TGxCustomColumn* C) { return gx::A(C->Header().Caption()); }

void ShowInEditor(const std::string& Title, const std::vector<std::string>& Lines) {
  TStringList l;
  for (const std::string& s : Lines) l.Add(s);
  if (EdAssigned(Ed)) Ed->EdLoadSL(Title, &l);
}

void ShowInEditor(const std::string& Title, const TStringList& L) {
  if (EdAssigned(Ed)) Ed->EdLoadSL(Title, &L);
}

// The grid's visible columns as a table in the editor, aligned from its second line.
void GridToEditor(const std::string& Title, TFormCvGrid* G) {
  TStringList l;
  GridToSL(G->Columns(), G->Cells(), l);
  if (l.Count() > 2) LineTabStrings(&l, 2);
  ShowInEditor(Title, l);
}

// The column groups: toggle key, the columns it shows.
struct TGroup {
  const char* Key;
  std::vector<const char*> Cols;
};
const std::vector<TGroup>& Groups() {
  static const std::vector<TGroup> g = {
      {"FITSYM_t", {"GxFITS_TT1", "GxFITS_TT2", "GxFITS_TT3", "GxFITS_TT4", "GxFITS_TT5", "GxFITS_TT6"}},
      {"FITSYM_K", {"GxFITS_Xcen", "GxFITS_Ycen", "GxFITS_RSun"}},
      {"FITSYM_C", {"GxFITS_CB0", "GxFITS_pB077", "GxFITS_pB007", "GxFITS_minC", "GxFITS_maxB"}},
      {"FITSYM_T", {"GxFITS_Cadence", "GxFITS_tDura", "GxFITS_tDay"}},
      {"FITSYM_A", {"GxFITS_Angle", "GxFITS_long", "GxFITS_lat"}},
      {"FITSYM_U", {"GxFITS_pLimb", "GxFITS_pU", "GxFITS_ppu"}},
      {"FITSYM_V", {"GxFITS_dVmi", "GxFITS_dVma"}},
      {"FITSYM_B", {"GxFITS_BML1", "GxFITS_BML2", "GxFITS_maBIV", "GxFITS_miBIV"}}};
  return g;
}

}  // namespace

TTabFITS::TTabFITS(TCorvesta& Shell) : TFormTab(Shell) {
  // what the tab hands the Test tab goes through the Test tab's links
  TestLinks.SetField.Install([](const std::string& Control, const std::string& Text) {
    testlinks::THooks& h = testlinks::Hooks();
    if (Control == "edFITiX") h.SetFITiX(Text);
    if (Control == "edFITiY") h.SetFITiY(Text);
  });
  TestLinks.HandOverCurI.Install([](const TARe& X, const TARe& I, double Cont, int32_t iX,
                                    int32_t iY) {
    testlinks::THooks& h = testlinks::Hooks();
    h.SetProfilePixel(Cont, iX, iY);
    // the pixel's profile becomes CurI's, made with the Test tab's line and fit settings
    const bool existed = Scans().CurI != nullptr;
    TCurI& c = ScanCurI();
    if (!existed) {
      h.CurILineFromForm(c);
      h.GaussParamsToCurI(c);
    }
    c.gs.Cont = c.gs1.Cont = c.gs2.Cont = Cont;
    c.SetAXAY(X, I);
    c.iX = iX;
    c.iY = iY;
  });
  // what the Test tab asks of the scan and the pixel (a link that reaches the form makes it first
  // when it is not made yet)
  testlinks::THooks& h = testlinks::Hooks();
  h.CurLFITS.Install([this] { return CurLFITS; });
  h.GetProfileSel.Install([this](int32_t& X, int32_t& Y) {
    Ready();
    std::string sel;
    return GetProfileSel(X, Y, sel);
  });
  h.SetFITSiX.Install([this](const std::string& T) {
    Ready();
    edFITSiX->SetText(T);
  });
  h.SetFITSiY.Install([this](const std::string& T) {
    Ready();
    edFITSiY->SetText(T);
  });
  h.PlotIpmV.Install([this] {
    Ready();
    cb_FITS3->SetText("I±V"_cp);
    btFIT2EdNormClick({});
  });
  h.CurSessionName.Install([this] {
    Ready();
    return CurSessionName();
  });
  h.CurSessionFolder.Install([this] {
    Ready();
    return CurSessionFolder();
  });
  h.CurFIOut.Install([this] {
    Ready();
    return CurFIOut();
  });
  h.LinkLFITS.Install([this](const std::string& Folder) -> std::shared_ptr<TLFITS> {
    Ready();
    // a running job may be reading the scan: it is neither cleared nor relinked under it
    if (busy()) return nullptr;
    LinkLFITS(Folder);
    return CurLFITS;
  });
  h.LoadLFITS.Install([this](std::function<void()> Then) {
    Ready();
    return LoadLFITS(std::move(Then));
  });
  h.LFITS_SetOptions.Install([this](TLFITS& Scan) {
    Ready();
    double a = 0, b = 0, c = 0, d = 0;
    if (GetLFITSOptions(a, b, c, d)) Scan.SetOptions(a, b, c, d);
    Scan.Light = cbLFITS_QLight->Checked();
  });
  h.FOFiltCur.Install([this] {
    Ready();
    return Trim(edFOFiltCur->Text());
  });
  h.ProfLFITS.Install([this] { return ProfLFITS.get(); });
  h.ProfContSum.Install([this](int32_t K) {
    return K >= 0 && static_cast<size_t>(K) < ProfContSums.size() ? ProfContSums[static_cast<size_t>(K)]
                                                                  : 0.0;
  });
  h.FIOutMemo.Install([this] {
    Ready();
    TStringList l;
    for (const std::string& t : memoFIOut->Lines()) l.Add(t);
    return l;
  });
  h.ShowScanInfo.Install([this](TLFITS& Scan) {
    if (&Scan != CurLFITS.get()) return;
    Ready();
    ShowScanInfo();
  });
  // a scan's labels after its own routines changed it; from a job they wait for its end
  Scans().ShowScanInfo.Install([this](const TLFITS& Scan) {
    if (&Scan != CurLFITS.get() || QThread::currentThread() != qApp->thread()) return;
    Ready();
    ShowScanInfo();
  });
  // the matrix's labels laid out for the picture's new size
  Plotting().PictResized = [this] { MatrixRelayout(); };
  InitMaps();
}

TTabFITS::~TTabFITS() {
  Plotting().PlotHistogram = nullptr;  // installed by the filters' handlers
  Plotting().PictResized = nullptr;
  testlinks::THooks& h = testlinks::Hooks();
  h.CurLFITS.Reset();
  h.GetProfileSel.Reset();
  h.SetFITSiX.Reset();
  h.SetFITSiY.Reset();
  h.PlotIpmV.Reset();
  h.CurSessionName.Reset();
  h.CurSessionFolder.Reset();
  h.CurFIOut.Reset();
  h.LinkLFITS.Reset();
  h.LoadLFITS.Reset();
  h.LFITS_SetOptions.Reset();
  h.FOFiltCur.Reset();
  h.ProfLFITS.Reset();
  h.ProfContSum.Reset();
  h.FIOutMemo.Reset();
  h.ShowScanInfo.Reset();
  Scans().ShowScanInfo.Reset();
  if (CentreTrace && AReDebugSL == CentreTrace.get()) {
    AReDebug = false;
    AReDebugSL = nullptr;
  }
  DoneMaps();
}

void TTabFITS::RegisterHandlers(platform::THandlerRegistry& H) {
  TCorvestaTab::RegisterHandlers(H);
  CV_HANDLER(H, edFITSpathChange);
  CV_HANDLER(H, cbFITS_YMChange);
  CV_HANDLER(H, btYMClick);
  CV_HANDLER(H, btSesWideClick);
  H.Add("btTT6Click", [this](TSender) { ToggleClick("FITSYM_t", btTT6->Down()); });
  H.Add("btSunXYClick", [this](TSender) { ToggleClick("FITSYM_K", btSunXY->Down()); });
  H.Add("btContB0Click", [this](TSender) { ToggleClick("FITSYM_C", btContB0->Down()); });
  H.Add("btTimeClick", [this](TSender) { ToggleClick("FITSYM_T", btTime->Down()); });
  H.Add("btAngleClick", [this](TSender) { ToggleClick("FITSYM_A", btAngle->Down()); });
  H.Add("btUmbraClick", [this](TSender) { ToggleClick("FITSYM_U", btUmbra->Down()); });
  H.Add("btVCompenClick", [this](TSender) { ToggleClick("FITSYM_V", btVCompen->Down()); });
  // "B" keeps its own key (it shared the handler of "V" and stored the state of "V").
  H.Add("btBMomClick", [this](TSender) { ToggleClick("FITSYM_B", btBMom->Down()); });
  CV_HANDLER(H, btFITS_YMprintClick);
  CV_HANDLER(H, ngFITS_YMCellClick);
  CV_HANDLER(H, ngFITS_YMExit);
  CV_HANDLER(H, ngFITS_YMKeyDown);
  CV_HANDLER(H, ngFITS_YMMouseDown);
  CV_HANDLER(H, pmYM_FldFromClick);
  CV_HANDLER(H, pmYM_FldToClick);
  CV_HANDLER(H, btLoadFITSClick);
  CV_HANDLER(H, btLFITS_UpDateClick);
  CV_HANDLER(H, btLFITS_freeClick);
  CV_JOB_FREE_HANDLER(H, ngFITSCellClick);
  CV_JOB_FREE_HANDLER(H, edFITSiXChange);
  CV_JOB_FREE_HANDLER(H, udFITSiXClick);
  CV_HANDLER(H, btFIT2EdNormClick);
  CV_HANDLER(H, btFIT2_EdNormClick);
  CV_HANDLER(H, btFIT2EdClick);
  CV_HANDLER(H, cbArrPlotNNChange);
  CV_HANDLER(H, btCheck12LambClick);
  CV_HANDLER(H, rbCVClick);
  CV_HANDLER(H, rbMEClick);
  CV_HANDLER(H, bt_FITS_curClick);
  CV_HANDLER(H, bt_FITS_tunesClick);
  CV_HANDLER(H, ed_NCutChange);
  CV_HANDLER(H, edLamShiftChange);
  CV_JOB_FREE_HANDLER(H, btHdRepClick);
  CV_HANDLER(H, pmYM_HdReturnClick);
  CV_HANDLER(H, btSesMECV_structClick);
  CV_JOB_FREE_HANDLER(H, btServClick);
  CV_HANDLER(H, btFITSRepHeadersClick);
  H.Add("pmYM_mapClick", [this](TSender) {
    if (!JobHoldsData()) ShowSessionMap();
  });
  RegisterFilterHandlers(H);
  RegisterMapHandlers(H);
}

bool TTabFITS::busy() {
  if (!Jobs.Busy()) return false;
  Jobs.SayBusy();
  return true;
}

// ============================================================ root, months, sessions

std::string TTabFITS::Root() const { return Trim(edFITSpath->Text()); }

bool TTabFITS::ChkHinodePath(const std::string& Path) {
  if (!Path.empty() && platform::IsDirectory(Path)) return true;
  WARNAbs("Папка <"_cp + Path + "> не существует!"_cp + kCrLf +
          "Назначьте папку, в которой хранятся данные Hinode."_cp);
  return false;
}

void TTabFITS::TabFITSShow() {
  SelectingFIO = false;
  if (edFITSpath->Text().empty()) {
    const bool was = edFITSpath->blockSignals(true);
    edFITSpath->SetText(Scans().DataRoot());
    edFITSpath->blockSignals(was);
  }
  const std::string root = Root();
  if (!ChkHinodePath(root)) return;
  Scans().NCut = 320;
  // FITSRoot: the scans' and map files' data root follows the field.
  const std::string fr = sessions::Join(root, "");
  Scans().DataRoot.Install([fr] { return fr; });
  int32_t code = 0;
  const double ls = ValRealCode(Trim(edLamShift->Text()), code);
  if (code == 0) LamShift = ls;
  if (cbFITS_YM->ItemCount() == 0) FillFITS_YM();
  FillFiltSets();
  FillSesFilt();
  sessions::LoadFOList(root, FONames, FOLines);
  foops::FOLines() = FOLines;
  cbMaps->ClearItems();
  cbMaps->AddItem("");
  for (const std::string& n : FONames) cbMaps->AddItem(n);
  if (!FITSTunesRead) {
    LoadFITSTunes();
    FITSTunesRead = true;
  }
  FOSession = CurSession;
}

void TTabFITS::FillFITS_YM() {
  cbFITS_YM->ClearItems();
  for (const std::string& s : sessions::MonthItems(Root())) cbFITS_YM->AddItem(s);
}

void TTabFITS::LoadFITSTunes() {
  TTunes* t = FITSTunes();
  if (!t) return;
  auto get = [&](const char* K) { return t->Get(K); };
  if (!get("s15_last").empty()) CurSession = get("s15_last");
  auto put = [&](const char* K, auto* C) {
    const std::string v = get(K);
    if (!v.empty()) C->SetText(v);
  };
  put("Filt1_Map", cbFilt1);
  put("Filt2_Map", cbFilt2);
  put("Filt3_Map", cbFilt3);
  put("Filt1_Val", edFilt11);
  put("Filt2_Val", edFilt21);
  put("Filt3_Val", edFilt31);
  put("OpY_Map", cb_OpY);
  put("OpX_Map", cb_OpX);
  put("OpC_Map", cb_OpC);
  const std::string ym = get("FITS_YM");
  if (!ym.empty()) {
    cbFITS_YM->SetText(ym);
    cbFITS_YMChange({});
  }
}

void TTabFITS::edFITSpathChange(TSender) {
  cbFITS_YM->ClearItems();
  TabFITSShow();
}

void TTabFITS::cbFITS_YMChange(TSender) {
  const std::string root = Root();
  if (!ChkHinodePath(root)) {
    WARNAbs("<" + root + "> - неправильный путь!"_cp);
    return;
  }
  {
    const bool was = edFITSpath->blockSignals(true);
    edFITSpath->SetText(root);
    edFITSpath->blockSignals(was);
  }
  const std::string choice = Trim(cbFITS_YM->Text());
  btYM->SetCaption(choice.size() == 4 ? "YM" : "Y");
  FillSessions(choice);
}

void TTabFITS::FillSessions(const std::string& Choice) {
  if (busy()) return;
  const std::string root = Root();
  if (Choice == "All" || Choice.size() == 4) {
    // The whole archive or a year: a job; the grid changes when it has run to its end.
    auto job = std::make_shared<TJob>("Sessions " + Choice);
    auto out = std::make_shared<sessions::TSessionFill>();
    Jobs.Start(
        job, [root, Choice, out](TJob& J) { sessions::FillSessions(root, Choice, *out, &J); },
        [this, out, Choice](TJob& J) {
          if (J.Cancelled() || out->Cancelled || J.State() != TJobState::Done) return;
          ShowSessionRows(out->Rows);
          AfterFill(Choice);
        });
    return;
  }
  sessions::TSessionFill out;
  sessions::FillSessions(root, Choice, out, nullptr);
  ShowSessionRows(out.Rows);
  if (out.MissingMonth) FocusByProgram(cbFITS_YM);
  AfterFill(Choice);
}

void TTabFITS::ShowSessionRows(const std::vector<sessions::TSessionRow>& Rows) {
  ngFITS_YM->BeginUpdate();
  ngFITS_YM->ClearRows();
  YMRow = 0;
  if (!Rows.empty()) ngFITS_YM->AddRows(static_cast<int>(Rows.size()));
  for (size_t r = 0; r < Rows.size(); ++r)
    for (size_t k = 0; k < Rows[r].Values.size(); ++k) {
      const std::string& v = Rows[r].Values[k];
      if (v.empty()) continue;
      const int32_t c = Col(ngFITS_YM, sessions::SessionColumns()[k].first.c_str());
      if (c < 0) continue;
      TCell* cell = ngFITS_YM->CellAt(c, static_cast<int>(r));
      if (v == "true")
        cell->SetAsBoolean(true);
      else
        cell->SetAsText(v);
    }
  // the session's name is read whole in its column
  ngFITS_YM->FitColumnToTexts("GxFITS_DaTi");
  ngFITS_YM->EndUpdate();
}

void TTabFITS::AfterFill(const std::string& Choice) {
  const int32_t dc = Col(ngFITS_YM, "GxFITS_DaTi");
  // the month of the map list's current map: its session becomes the current one
  if (TFIOut* m = CurFIOut(); m && m->YearMonth() == cbFITS_YM->Text()) {
    YMRow = 0;
    for (int r = 0; r < ngFITS_YM->RowCount(); ++r)
      if (ngFITS_YM->CellAt(dc, r)->GetAsText() == m->DTKey()) {
        YMRow = r;
        break;
      }
    if (ngFITS_YM->RowCount() > 0) {
      CurSession = ngFITS_YM->CellAt(dc, YMRow)->GetAsText();
      if (TTunes* t = FITSTunes(); t && !CurSession.empty()) t->Set("s15_last", CurSession);
    }
  }
  for (int r = 0; r < ngFITS_YM->RowCount(); ++r)
    if (ngFITS_YM->CellAt(dc, r)->GetAsText() == CurSession && !CurSession.empty()) {
      ngFITS_YM->SelectCell(YMCol, r, 0);
      FocusByProgram(ngFITS_YM);
      ngFITS_YM->ScrollRowIntoView(r);
      YMRow = r;
      break;
    }
  // the panel of the row selected (not of row 0 when another is)
  ShowSession();
  ShowMemoryLabels();
  if (TTunes* t = FITSTunes()) {
    if (Choice != "All") t->Set("FITS_YM", Choice);
    if (!CurSession.empty()) t->Set("s15_last", CurSession);
  }
}

std::string TTabFITS::CurSessionName() {
  if (YMCol >= 0 && YMRow >= 0 && YMCol < ngFITS_YM->Columns().ColumnCount() &&
      YMRow < ngFITS_YM->RowCount())
    return ngFITS_YM->CellAt(Col(ngFITS_YM, "GxFITS_DaTi"), YMRow)->GetAsText();
  WARNAbs("Выберите строку и колонку в таблице сеансов Hinode!"_cp);
  return "";
}

void TTabFITS::ShowSession() {
  if (ngFITS_YM->RowCount() == 0) return;
  const std::string name = CurSessionName();
  if (name.empty()) return;
  for (const auto& [c, v] : sessions::SessionPanel(Root(), name, rbCV->Checked())) {
    if (c == "gbSes") {
      gbSes->SetCaption(v);
      FOSession = name;
    } else if (auto* l = Shell.ControlAs<platform::TLabel>(c)) {
      l->SetCaption(v);
    }
  }
}

void TTabFITS::btYMClick(TSender) {
  if (CurSession.empty()) {
    if (YMRow >= ngFITS_YM->RowCount()) {
      WARNAbs("ngFITS_YM запомнен Row="_cp + IntStr(YMRow + 1) + kCrLf + "а в таблице всего "_cp +
              IntStr(ngFITS_YM->RowCount()) + " строк!"_cp);
      return;
    }
    CurSession = ngFITS_YM->CellAt(Col(ngFITS_YM, "GxFITS_DaTi"), YMRow)->GetAsText();
  }
  std::string t = CurSession.substr(0, 4);
  if (btYM->Caption() == "YM" && CurSession.size() >= 6) t += "_" + CurSession.substr(4, 2);
  cbFITS_YM->SetText(t);
  cbFITS_YMChange({});
}

void TTabFITS::ngFITS_YMCellClick(TSender E) {
  if (E.Row < 0 || E.Row >= ngFITS_YM->RowCount()) return;
  YMCol = std::max(E.Col, 0);
  const bool changed = E.Row != YMRow;
  YMRow = E.Row;
  TGxCustomColumn* c = YMCol < ngFITS_YM->Columns().ColumnCount()
                           ? ngFITS_YM->Columns().Column(YMCol)
                           : nullptr;
  YMColCaption = c ? ColCaption(c) : "";
  const std::string s = ngFITS_YM->CellAt(Col(ngFITS_YM, "GxFITS_DaTi"), YMRow)->GetAsText();
  if (s.size() == 15) {
    CurSession = s;
    if (TTunes* t = FITSTunes()) t->Set("s15_last", s);
  }
  ngFITS_YM->update();
  if (c && c->Name == "GxFITS_ME")
    rbME->SetChecked(true);
  else
    rbCV->SetChecked(true);
  // (the registry's header list and maps are a running job's: left alone then)
  const bool job = Jobs.Busy();
  if (changed && !job)
    if (TLFIOut* r = LFIOOrNull())
      if (r->HcvSL) r->HcvSL->Clear();
  const std::string before = LastClickGrid;
  ShowSession();
  FillFOFiltList();
  LastClickGrid = "ngFITS_YM";
  ShowCalcState();
  if (cbAutoMap->Checked() && !job) ShowSessionMap();
  if (!before.empty() && before != "ngFITS_YM") PrevClickGrid = before;
  if (!ngFITS_YM->hasFocus()) FocusByProgram(ngFITS_YM);
}

void TTabFITS::ngFITS_YMExit(TSender) { ngFITS_YM->update(); }

void TTabFITS::ngFITS_YMKeyDown(TSender E) {
  if (E.Ctrl && (E.Key == 'C' || E.Key == 'c')) formcells::ngCell2ClipBrd(YMCol, YMRow, ngFITS_YM);
}

void TTabFITS::ngFITS_YMMouseDown(TSender E) {
  if (E.Button != platform::TMouseButton::Right) return;
  // the popup acts on the cell under the pointer: another cell is clicked first
  const auto [col, row] = ngFITS_YM->CellAtPoint(QPoint(E.X, E.Y));
  if (col >= 0 && row >= 0 && row < ngFITS_YM->RowCount() && (col != YMCol || row != YMRow)) {
    platform::TFormEventArgs e = E;
    e.Col = col;
    e.Row = row;
    ngFITS_YMCellClick(e);
  }
  pmFITS_YM->popup(QCursor::pos() + QPoint(5, 5));
}

void TTabFITS::FilterLimit(int32_t Column) {
  const int32_t f = Col(ngSesFilt, "GxSesFld");
  int32_t row = -1;
  for (int r = 0; r < ngSesFilt->RowCount(); ++r)
    if (ngSesFilt->CellAt(f, r)->GetAsText() == YMColCaption) row = r;
  if (row < 0 || YMRow < 0 || YMRow >= ngFITS_YM->RowCount() || YMCol < 0 ||
      YMCol >= ngFITS_YM->Columns().ColumnCount())
    return;
  ngSesFilt->CellAt(Column, row)->SetAsText(ngFITS_YM->CellAt(YMCol, YMRow)->GetAsText());
}
void TTabFITS::pmYM_FldFromClick(TSender) { FilterLimit(1); }
void TTabFITS::pmYM_FldToClick(TSender) { FilterLimit(2); }

// ---- wide view and column groups

void TTabFITS::ShowColumnGroups() {
  platform::TSpeedButton* b[] = {btTT6, btSunXY, btContB0, btTime, btAngle, btUmbra, btVCompen, btBMom};
  for (size_t i = 0; i < Groups().size(); ++i)
    for (const char* c : Groups()[i].Cols)
      if (TGxCustomColumn* col = ngFITS_YM->ColumnByName(c)) col->SetVisible(b[i]->Down());
}

void TTabFITS::ngFITS_YM_TabWidth() {
  if (btSesWide->Caption() != "<") return;
  int w = 24;
  for (int i = 0; i < ngFITS_YM->Columns().ColumnCount(); ++i)
    if (ngFITS_YM->Columns().Column(i)->Visible()) w += ngFITS_YM->Columns().Column(i)->Width();
  // Up to that width as the window allows (the grid shows its first columns in what is left).
  ngFITS_YM->setMinimumWidth(190);
  ngFITS_YM->setMaximumWidth(w);
}

void TTabFITS::btSesWideClick(TSender) {
  if (btSesWide->Caption() == ">") {
    gb_Buttons->setVisible(true);
    ShowColumnGroups();
    ngFITS_YM->raise();
    btSesWide->SetCaption("<");
    ngFITS_YM_TabWidth();
  } else {
    gb_Buttons->setVisible(false);
    ngFITS_YM->setFixedWidth(190);
    btSesWide->SetCaption(">");
  }
}

void TTabFITS::ToggleClick(const char* Key, bool Down) {
  if (TTunes* t = CommonTunes()) {
    if (Down)
      t->Set(Key, "1");
    else
      t->Clear(Key);
  }
  ShowColumnGroups();
  ngFITS_YM_TabWidth();
}

void TTabFITS::btFITS_YMprintClick(TSender) { GridToEditor("List_FITS_YM", ngFITS_YM); }

// ============================================================ the scan ("Ld")

std::string TTabFITS::CurSessionFolder() {
  std::string grid;
  if (YMRow >= 0 && YMRow < ngFITS_YM->RowCount()) {
    grid = sessions::SessionFolder(
        Root(), ngFITS_YM->CellAt(Col(ngFITS_YM, "GxFITS_DaTi"), YMRow)->GetAsText());
  } else if (ngFITS_YM->hasFocus() || LastClickGrid == "ngFITS_YM") {
    WARNAbs("Выберите строку в таблице FITS_YM!"_cp);
    return "";
  }
  // the map list focused or used last (a button pressed since takes the focus): the session of
  // its current map
  if (ngFIO->hasFocus() || LastClickGrid == "ngFIO") {
    if (TFIOut* m = CurFIOut()) return sessions::SessionFolder(Root(), m->Da + "_" + m->Ti);
    if (grid.empty()) WARNAbs("Выберите строку в таблице LFIO!"_cp);
  }
  return grid;
}

void TTabFITS::LinkSessionFolder(const std::string& Folder) {
  if (!CurLFITS) CurLFITS = std::make_unique<TLFITS>();
  if (CurLFITS->Path_Name != Folder) {
    CurLFITS->Clear();
    CurLFITS->Link(Folder);
  }
}

void TTabFITS::LinkLFITS(const std::string& Folder) {
  LinkSessionFolder(Folder);
  CurLFITS->OwnFileExists = platform::IsRegularFile(sessions::Join(CurLFITS->OutFolder, CurLFITS->sFN));
  LFITS_SetOptions();
}

bool TTabFITS::GetLFITSOptions(double& W1, double& W2, double& KRC, double& Smooth) {
  // the harness's --opts reads its four values by the same routine
  platform::TEdit* e[] = {edd6301, edd6302, edKRC, edContSmooth};
  TScanOptions o;
  const int bad = ScanOptionsFromTexts({e[0]->Text(), e[1]->Text(), e[2]->Text(), e[3]->Text()}, o);
  if (bad >= 0) {
    WARNAbs("Ошибка в числе!"_cp);
    FocusByProgram(e[bad]);
    return false;
  }
  W1 = o.W1;
  W2 = o.W2;
  KRC = o.KRC;
  Smooth = o.Smooth;
  return true;
}

void TTabFITS::LFITS_SetOptions() {
  if (!CurLFITS) {
    WARNAbs("Corvesta.LFITS_SetOptions ERR: LFITS NOT Assigned!");
    return;
  }
  double a = 0, b = 0, c = 0, d = 0;
  if (GetLFITSOptions(a, b, c, d)) CurLFITS->SetOptions(a, b, c, d);
  CurLFITS->Light = cbLFITS_QLight->Checked();
}

void TTabFITS::ShowScanInfo() {
  const TScanInfoView v = ::ShowScanInfo(CurLFITS.get());
  for (const auto& [c, t] : v.Labels) {
    if (c == "gbLFITS") {
      gbLFITS->SetCaption(t);
    } else if (auto* l = Shell.ControlAs<platform::TLabel>(c)) {
      l->SetCaption(t);
    }
  }
  ngFITS->BeginUpdate();
  ngFITS->ClearRows();
  if (!v.Rows.empty()) ngFITS->AddRows(static_cast<int>(v.Rows.size()));
  for (size_t r = 0; r < v.Rows.size(); ++r) {
    ngFITS->CellAt(0, static_cast<int>(r))->SetAsText(IntStr(v.Rows[r].first));
    ngFITS->CellAt(1, static_cast<int>(r))->SetAsText(IntStr(v.Rows[r].second));
  }
  ngFITS->EndUpdate();
  udFITSiX->SetMax(v.MaxIX);
  udFITSiY->SetMax(v.MaxIY);
  ReportToMemoHH();
}

void TTabFITS::SetLineCenterDebug(bool On) {
  if (!CentreTrace) CentreTrace = std::make_unique<TStringList>();
  AReDebugSL = CentreTrace.get();
  AReDebug = On;
}

void TTabFITS::ReportToMemoHH() {
  if (Jobs.Busy()) return;
  std::vector<std::string> add;
  auto take = [&](TStringList& L) {
    for (int i = 0; i < L.Count(); ++i) add.push_back(L[i]);
    L.Clear();
  };
  if (HHReport && CurLFITS) take(CurLFITS->CalcReport);
  if (CentreTrace) take(*CentreTrace);
  if (add.empty()) return;
  platform::TMemo* m = Shell.StartTab().memoHH;
  std::vector<std::string> lines = m->Lines();
  lines.insert(lines.end(), add.begin(), add.end());
  m->SetLines(lines);
}

bool TTabFITS::LoadLFITS(std::function<void()> Then) {
  if (busy()) return false;
  const std::string folder = CurSessionFolder();
  if (folder.empty()) return false;
  LinkSessionFolder(folder);
  auto job = std::make_shared<TJob>("Load_LFITS");
  auto keys = std::make_shared<std::vector<std::string>>();
  auto ok = std::make_shared<bool>(false);
  std::shared_ptr<TLFITS> scan = CurLFITS;
  Jobs.Start(
      job,
      [scan, keys, ok](TJob& J) {
        if (!scan->LoadHeaders(J) || J.Cancelled()) return;
        if (scan->SOLAR_RA == 0) {
          int32_t n = 0;
          int64_t b = 0;
          scan->ReadMEMainHeader(n, b);
        }
        const int32_t n = scan->Count();
        if (n == 0) return;
        std::vector<std::vector<std::string>> k(static_cast<size_t>(n)), v(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
          const TFITS* f = scan->Files[static_cast<size_t>(i)].get();
          auto kl = f->HeaderKeyList();
          auto vl = f->HeaderValueList();
          for (int j = 0; kl && j < kl->Count(); ++j) k[static_cast<size_t>(i)].push_back((*kl)[j]);
          for (int j = 0; vl && j < vl->Count(); ++j) v[static_cast<size_t>(i)].push_back((*vl)[j]);
        }
        bool stopped = false;
        *keys = sessions::VaryingKeys(
            k, v,
            [&](int32_t f) {
              return J.Step(f, n, "Load_LFITS|i=" + ZeroPad(f, 4) + "/" + IntStr(n));
            },
            stopped);
        *ok = !stopped;
      },
      [this, scan, keys, ok, Then](TJob& J) {
        if (scan != CurLFITS) return;
        ShowScanInfo();
        if (!*ok || J.Cancelled()) return;  // a cancelled comparison keeps the key list
        cbSrcFITSKey->ClearItems();
        for (const std::string& k : *keys) cbSrcFITSKey->AddItem(k);
        if (Then && scan->Count() > 0) Then();
      });
  return true;
}

void TTabFITS::btLoadFITSClick(TSender) { LoadLFITS(); }

void TTabFITS::btLFITS_UpDateClick(TSender) {
  if (busy()) return;
  std::vector<std::string> folders;
  const int32_t dc = Col(ngFITS_YM, "GxFITS_DaTi");
  for (int r = 0; r < ngFITS_YM->RowCount(); ++r)
    folders.push_back(sessions::SessionFolder(Root(), ngFITS_YM->CellAt(dc, r)->GetAsText()));
  if (folders.empty()) return;
  if (!CurLFITS) CurLFITS = std::make_unique<TLFITS>();
  std::shared_ptr<TLFITS> scan = CurLFITS;
  Jobs.Start(
      std::make_shared<TJob>("LFITS UpDate"),
      [scan, folders](TJob& J) {
        for (size_t i = 0; i < folders.size(); ++i) {
          if (!J.Step(static_cast<int64_t>(i), static_cast<int64_t>(folders.size()), folders[i]))
            return;
          if (scan->Path_Name != folders[i]) {
            scan->Clear();
            scan->Link(folders[i]);
          }
          scan->LoadHeaders(J);
        }
      },
      [this, scan](TJob&) {
        if (scan == CurLFITS) ShowScanInfo();
      });
}

void TTabFITS::btLFITS_freeClick(TSender) {
  if (!CurLFITS || busy()) return;
  CurLFITS->Clear();
  CurLFITS.reset();
  HHReport = false;
  ShowScanInfo();
}

TFITS* TTabFITS::FITSOfRow(int32_t Row) {
  if (!CurLFITS || Row < 0 || Row >= ngFITS->RowCount()) return nullptr;
  int32_t code = 0;
  const int32_t ix = ValIntCode(ngFITS->CellAt(0, Row)->GetAsText(), code);
  TFITS* found = nullptr;
  for (auto& f : CurLFITS->Files)
    if (f && f->IXI == ix) found = f.get();
  return found;
}

TFITS* TTabFITS::CurFITS() {
  if (FITSRow < 0 || FITSRow >= ngFITS->RowCount()) return nullptr;
  return FITSOfRow(FITSRow);
}

void TTabFITS::ngFITSCellClick(TSender E) {
  FITSCol = E.Col;
  FITSRow = E.Row;
  LastClickGrid = "ngFITS";
  TFITS* f = CurFITS();
  if (!f) return;
  edFITSiX->SetText(IntStr(f->IXI));
  TestLinks.SetField("edFITiX", IntStr(f->IXI));
  lb_nWkFITS->SetCaption(I64Str(f->ArraysVolume()));
}

// ============================================================ a pixel's profiles

bool TTabFITS::GetFITSiX(int32_t& IX) {
  int32_t code = 0;
  const std::string x = NoBlanks(edFITSiX->Text());
  IX = ValIntCode(x, code);
  if (code == 0 && !x.empty()) return true;
  WARNAbs("Ошибка в числе "_cp + edFITSiX->Text());
  FocusByProgram(edFITSiX);
  return false;
}

bool TTabFITS::GetFITSiXiY(int32_t& IX, int32_t& IY) {
  int32_t code = 0;
  const std::string x = NoBlanks(edFITSiX->Text()), y = NoBlanks(edFITSiY->Text());
  IX = ValIntCode(x, code);
  if (code != 0 || x.empty()) {
    WARNAbs("Ошибка в числе в поле iX <"_cp + edFITSiX->Text() + ">");
    FocusByProgram(edFITSiX);
    return false;
  }
  IY = ValIntCode(y, code);
  if (code != 0 || y.empty()) {
    WARNAbs("Ошибка в числе в поле iY <"_cp + edFITSiY->Text() + ">");
    FocusByProgram(edFITSiY);
    return false;
  }
  return true;
}

bool TTabFITS::GetProfileSel(int32_t& IX, int32_t& IY, std::string& Sel) {
  if (!GetFITSiXiY(IX, IY)) return false;
  return sessions::ProfileSelection(cb_FITS3->Text(), Sel);
}

namespace {

// What a profile curve's title stands for on its axis: "Stokes_I" is I, "StoksQ+U" the linear
// polarisation P.
std::string StokesOnAxis(const std::string& Title) {
  if (Title == "StoksQ+U") return "P";
  if (Title.rfind("Stokes_", 0) == 0) return Title.substr(7);
  return Title;
}

// The axes of a pixel's profiles drawn by "<=" (one pixel, not the matrix; Units the abscissa's
// name the curves gave its window): shown, the abscissa
// labelled in angstrom (over pixel numbers through the scan's dispersion, over wavelengths less
// Lam0 by adding it back) or in km/s, the ordinate by the Stokes parameters it carries, a second
// ordinate on the right. Windows once titled here keep what the user makes of them.
void ProfileAxes(TPLOTTER& P, const std::vector<std::pair<int32_t, std::string>>& Drawn,
                 const std::string& Units, char XKind, double Lam0, const TLFITS& Scan,
                 bool Normalised) {
  if (!P.LWorldWin || Drawn.empty()) return;
  const TOneGraph* first = P.Graph(Drawn.front().first);
  if (!first) return;
  if (TWorldWin* X = P.LWorldWin->GetWin(first->WinX); X && X->Kind == 'X' && X->sOX == Units) {
    // where the page shows other axes over the tile, the plotter has placed it already
    if (X->kOX <= 0) P.PlaceAxis(Drawn.front().first, first->WinX);
    if (XKind == 'p' && Scan.RefCDELT1 != 0) {
      X->ScFun = std::make_shared<TWorldWin::TScaleFun>(TWorldWin::TScaleFun{
          Scan.RefCRVAL1 - Scan.RefCRPIX1 * Scan.RefCDELT1, Scan.RefCDELT1});
      X->sOX = "Lambda, A";
    } else if (XKind == 'n') {
      X->ScFun = std::make_shared<TWorldWin::TScaleFun>(TWorldWin::TScaleFun{Lam0, 1});
      X->sOX = "Lambda, A";
    } else if (XKind == 'p') {
      X->sOX = "Pixel";
    } else {
      X->sOX = XKind == '1' ? "V1, km/s" : "V2, km/s";
    }
  }
  // the ordinates in the order of their first curve: the first on the left, the second on the
  // right, further ones without an axis
  std::vector<int32_t> ys;
  for (const auto& [n, t] : Drawn)
    if (const TOneGraph* G = P.Graph(n); G && std::find(ys.begin(), ys.end(), G->WinY) == ys.end())
      ys.push_back(G->WinY);
  for (size_t k = 0; k < ys.size() && k < 2; ++k) {
    TWorldWin* Y = P.LWorldWin->GetWin(ys[k]);
    if (!Y || Y->Kind != 'Y') continue;
    std::string names;
    bool fresh = false;
    for (const auto& [n, t] : Drawn) {
      const TOneGraph* G = P.Graph(n);
      if (!G || G->WinY != ys[k]) continue;
      fresh = fresh || Y->sOX == t;
      const std::string s = StokesOnAxis(t);
      if (names.find(s) == std::string::npos) names += (names.empty() ? "" : ", ") + s;
    }
    if (!fresh) continue;
    Y->sOX = names + (Normalised ? " / Ic" : ", counts");
    // the first on a free side (the left on an empty page), the second on the next
    if (Y->kOX <= 0)
      for (const auto& [n, t] : Drawn)
        if (const TOneGraph* G = P.Graph(n); G && G->WinY == ys[k]) {
          P.PlaceAxis(n, ys[k]);
          break;
        }
  }
}

// Each tick label of window W at its present tick count, as the axis writes it.
template <class F>
void ForTickLabels(const TWorldWin& W, F&& Each) {
  const double a = W.ScFun ? W.ScFun->A : 0, b = W.ScFun ? W.ScFun->B : 1;
  double step = 0, lo = 0, hi = 0;
  int32_t dec = 0, count = 0;
  CalcDelta(W.NMrk, a + b * W.P1, a + b * W.P2, step, dec);
  CalcRange(step, a + b * W.P1, a + b * W.P2, lo, hi, count);
  for (int32_t i = 0; i < count && i < MaxMarks; ++i) Each(DecadeSt(dec, true, lo + i * step));
}

// The pixels beside an axis line that its tick labels take (across the line: the widest label
// for an ordinate, the label height for an abscissa) with its ticks' arm and a gap; Arm the arm.
int32_t LabelRoom(const TGRAF& D, const TWorldWin& W, bool Across, int32_t& Arm) {
  const platform::TCanvas* C = D.Canvas;
  const double mm = Across ? D.PixPerMmX : D.PixPerMmY;
  Arm = MarkArmPix(W.MrkSz, mm);
  if (!C) return 0;
  if (!Across) return C->TextHeight("0") + Arm + 4;
  int32_t wide = 0;
  ForTickLabels(W, [&](const std::string& T) { wide = std::max(wide, C->TextWidth(T)); });
  return wide + Arm + 4;
}

// The axes of the N x N matrix (its graphs numbered Mine): in every tile on the tile's
// edges, the abscissa at the bottom, the first ordinate on the left and the second on the
// right, labels outward, and the plot area's margins wide enough for the labels and titles
// beside every tile (the tool's margins where they are wider). The other graphs of the page
// (kept in tile 1) hide their own axes (kOX -1) while the matrix shows: inside a tile they
// would run through its curves. Marks keeps, per window, the tick count asked for and the count
// set here, so that a layout for another size starts again from the count asked for.
void MatrixAxes(TPLOTTER& P, const std::vector<int32_t>& Mine,
                std::map<int32_t, std::pair<int32_t, int32_t>>& Marks) {
  const TOneGraph* G0 = Mine.empty() ? nullptr : P.Graph(Mine.front());
  TArrPlot* A = G0 ? P.PlotAreaOf(*G0) : nullptr;
  if (!G0 || !A || !P.LWorldWin || !P.Gra) return;
  std::vector<int32_t> ys;
  for (const int32_t i : Mine)
    if (const TOneGraph* G = P.Graph(i);
        G && std::find(ys.begin(), ys.end(), G->WinY) == ys.end())
      ys.push_back(G->WinY);
  TWorldWin* X = P.LWorldWin->GetWin(G0->WinX);
  if (!X || X->Kind != 'X') return;
  std::vector<int32_t> own{G0->WinX};
  auto edge = [&](TWorldWin& W, double Pos) {
    W.kOX = 1;
    W.PosOX = Pos;
    W.PDOX = Pos > 0.5 ? 1 : -1;
    W.Pos2 = 2;
  };
  edge(*X, 0);
  for (size_t k = 0; k < ys.size() && k < 2; ++k)
    if (TWorldWin* Y = P.LWorldWin->GetWin(ys[k]); Y && Y->Kind == 'Y') {
      edge(*Y, k == 0 ? 0 : 1);
      own.push_back(ys[k]);
    }
  // the tick counts asked for (the labels' room is taken for them)
  for (const int32_t w : own) {
    TWorldWin& W = *P.LWorldWin->GetWin(w);
    auto& [asked, set] = Marks[w];
    if (asked > 0 && set == W.NMrk) W.NMrk = asked;
    else asked = W.NMrk;
  }
  // the others' axes hidden
  for (int32_t i = 1; i <= P.GraphCount(); ++i) {
    const TOneGraph* G = P.Graph(i);
    if (!G || G->Chain != A->sChain || std::find(Mine.begin(), Mine.end(), i) != Mine.end())
      continue;
    for (const int32_t w : {G->WinX, G->WinY}) {
      TWorldWin* W = P.LWorldWin->GetWin(w);
      if (W && W->kOX > 0 && std::find(own.begin(), own.end(), w) == own.end()) W->kOX = -1;
    }
  }
  // the room the labels and titles take beside each tile, in pixels
  const TGRAF& D = *P.Gra;
  if (D.PagePixX < 2 || D.PagePixY < 2) return;
  const int32_t h = D.Canvas ? D.Canvas->TextHeight("0") : 0;
  int32_t arm = 0;
  // the abscissa's labels and its title under them
  const int32_t bottom = LabelRoom(D, *X, false, arm) + h + 2;
  // the ordinates' labels, and their titles over the tile's corners reaching out as far
  int32_t left = 0, right = 0, top = 0;
  for (size_t k = 1; k < own.size(); ++k) {
    const TWorldWin& Y = *P.LWorldWin->GetWin(own[k]);
    const int32_t labels = LabelRoom(D, Y, true, arm);
    const int32_t title = D.Canvas ? D.Canvas->TextWidth(Y.sOX) + arm + 4 : 0;
    (k == 1 ? left : right) = std::max(labels, title);
    top = h + arm + 4;
  }
  double mX = 0, mY = 0, mX2 = 0, mY2 = 0, tX = 0, tY = 0;
  if (!P.Tools->GetMargins(mX, mY, mX2, mY2, tX, tY)) {
    mX = A->margX, mY = A->margY, mX2 = A->margX2, mY2 = A->margY2;
  }
  // a margin in percent of the page for a tile's side of Px pixels (TArrPlot::TileRect), at
  // most a third of the tile's pitch (in an area of Part of the page)
  auto marg = [&](int32_t Px, int32_t Page, int32_t N, double Tool, double Part) {
    const double m = 100.0 * Px * N / (Page - 1);
    return std::max(Tool, std::min(m, 100.0 / 3 * Part));
  };
  const double wide = A->VRect.X2 - A->VRect.X1, high = A->VRect.Y2 - A->VRect.Y1;
  A->margX = marg(left, D.PagePixX, A->nx, mX, wide);
  A->margX2 = marg(right, D.PagePixX, A->nx, mX2, wide);
  A->margY = marg(bottom, D.PagePixY, A->ny, mY, high);
  A->margY2 = marg(top, D.PagePixY, A->ny, mY2, high);
  // as many ticks as the tile holds labels apart (fewer than the window's count, at least 2)
  const TRectRe T = A->TileRectPix(D, 1);
  for (size_t k = 0; k < own.size() && D.Canvas; ++k) {
    TWorldWin& W = *P.LWorldWin->GetWin(own[k]);
    const bool IsX = W.Kind == 'X';
    const double len = IsX ? T.X2 - T.X1 : T.Y2 - T.Y1;
    for (; W.NMrk > 2; --W.NMrk) {
      int32_t need = 0;
      ForTickLabels(W, [&](const std::string& L) {
        need += (IsX ? D.Canvas->TextWidth(L) : h) + 6;
      });
      if (need <= len) break;
    }
    Marks[own[k]].second = W.NMrk;
  }
}

// Before a redraw that replaces graphs by their names (Names): the replaced graph keeps its
// windows, so a window whose dimension key the new curves change (another zero point of the
// wavelengths) takes the new key here and is kept in Rekeyed.
void RekeyWindows(TPLOTTER& P, const std::set<std::string>& Names, const std::string& DimX,
                  const std::string& DimY, std::set<int32_t>& Rekeyed) {
  if (!P.LWorldWin) return;
  for (const std::string& n : Names) {
    const int32_t g = P.FindPicByTitle(n);
    const TOneGraph* G = g > 0 ? P.Graph(g) : nullptr;
    if (!G) continue;
    for (auto [w, d] : {std::pair{G->WinX, &DimX}, std::pair{G->WinY, &DimY}})
      if (TWorldWin* W = P.LWorldWin->GetWin(w); W && !W->sDim.empty() && W->sDim != *d) {
        W->sDim = *d;
        Rekeyed.insert(w);
      }
  }
}

// After the redraw: each window of the graphs Mine that was rekeyed or no longer holds the
// curves drawn on it takes their range (its direction kept).
void FitWindowsToCurves(TPLOTTER& P, const std::vector<int32_t>& Mine,
                        const std::set<int32_t>& Rekeyed) {
  if (!P.LWorldWin) return;
  std::map<int32_t, std::pair<double, double>> range;
  for (const int32_t i : Mine) {
    const TOneGraph* G = P.Graph(i);
    if (!G) continue;
    for (auto [w, a] : {std::pair{G->WinX, &G->AX}, std::pair{G->WinY, &G->AY}}) {
      if (NOf(*a) < 1) continue;
      double lo = 0, hi = 0;
      AReRange(*a, lo, hi);
      if (!std::isfinite(lo) || !std::isfinite(hi)) continue;
      auto [it, fresh] = range.try_emplace(w, lo, hi);
      if (!fresh) {
        it->second.first = std::min(it->second.first, lo);
        it->second.second = std::max(it->second.second, hi);
      }
    }
  }
  for (auto& [w, r] : range) {
    TWorldWin* W = P.LWorldWin->GetWin(w);
    if (!W) continue;
    auto [lo, hi] = r;
    const double a = std::min(W->P1, W->P2), b = std::max(W->P1, W->P2);
    if (!Rekeyed.count(w) && lo >= a && hi <= b) continue;
    SetWinRange(*W, lo, hi);
  }
}

}  // namespace

bool TTabFITS::PLOTTER_INIT(bool Replace) {
  int32_t ix = 0, iy = 0;
  std::string sel;
  if (!GetProfileSel(ix, iy, sel)) return false;
  if (!CurLFITS) {
    WARNAbs("Нужно загрузить список LFITS!"_cp);
    return false;
  }
  if (busy()) return false;
  if (CurSessionName().empty()) return false;
  int32_t n = 1;
  if (!ArrPlotN(n, true)) return false;
  // the picture window comes up with the first profile read (never empty for a failed read),
  // tiled for N when N was set while the window was away
  bool prepared = false;
  auto prep = [&] {
    if (!prepared && !PrepPictPlotter()) {
      WARNAbs("Corvesta.PLOTTER_INIT вернул FALSE!");
      return false;
    }
    if (!prepared && n != MatrixN && !SetArrPlotN(n)) return false;
    return prepared = true;
  };
  if (CurLFITS->ContSmooth == 0) LFITS_SetOptions();
  const std::string mode = Trim(cbRI1_9->Text());
  const char norm = cbNormPix->Text().empty() ? 'p' : cbNormPix->Text()[0];
  const char xk = cbNormLen->Text().empty() ? 'p' : cbNormLen->Text()[0];
  const std::string units = xk == 'p' ? "pix" : xk == 'n' ? "Angstrom" : "km/s";
  const char pm = static_cast<char>(0xB1);
  double cont = 0;
  TARe X, XD, I, Q, U, V, P, D;
  const bool bi = sel == "biB" || sel == "biV";
  // The getters' selection: "±" asks for I and V (or I, Q, U for L).
  std::string gsel = sel;
  if (sel.find(pm) != std::string::npos)
    gsel = sel.find('V') != std::string::npos ? "IV" : "IQU";
  // "QXi", "UXi": the session's maps Xi1 and Xi2 from its own file, their data in memory
  const TFIOut* xi[2] = {nullptr, nullptr};
  if (sel == "QXi" || sel == "UXi") {
    std::string da, ti;
    sessions::SplitDaTi(CurSessionName(), da, ti);
    TLFIOut& reg = LFIOReg();
    TStringList w;
    w.Add("Xi1");
    w.Add("Xi2");
    reg.LoadOwn(da, ti, &w, false);
    TFIOut* a = reg.GetFIOutDT(da, ti, "Xi1");
    TFIOut* b = reg.GetFIOutDT(da, ti, "Xi2");
    if (!a || !b || !a->EnsureLoaded() || !b->EnsureLoaded()) {
      WARNAbs("Не найдены карты Xi!"_cp);
      return false;
    }
    xi[0] = a;
    xi[1] = b;
    gsel = "QU";
  }
  // The keys by which the curves share scales: "int" and "lam" with what their numbers are (the
  // abscissa's kind and zero point; counts or fractions of the continuum), so that a curve never
  // takes the scale of a curve in other units.
  const char akind = n > 1 ? 'n' : mode == "9" ? (norm == 'n' ? 'n' : 'p') : xk;
  const double lam0 = n > 1 || mode == "9" ? LamShift : 6300.0;
  const std::string dimX = "int " + (akind == 'p'   ? std::string("pix")
                                     : akind == 'n' ? "A-" + ShortSt(8, lam0)
                                     : akind == '1' ? std::string("v1")
                                                    : std::string("v2"));
  const std::string dimY = n > 1 || norm == 'n' ? "lam Ic" : "lam counts";
  // the graphs of a single pixel's profiles and their titles, for their axes
  std::vector<std::pair<int32_t, std::string>> drawn;
  // the matrix's graphs
  std::vector<int32_t> tiles;
  auto draw = [&](int32_t Tile, int32_t Dx, int32_t Dy) {
    TARe* x = sel[0] == 'D' ? &XD : &X;
    const std::string where = n == 1 ? "(" + IntStr(ix) + "," + IntStr(iy) + ")"
                                     : "(" + IntStr(Dx) + "," + IntStr(Dy) + ")";
    const std::string fmt = n == 1 ? "-+K 1" : "-+K 0.5";
    auto curve = [&](const std::string& Title, const TARe& Y) {
      if (Y.size() < 2) return;
      const std::string name = where + Title + "(" + units + ")";
      if (n > 1)
        PLOTTER->UpDateGraphByTitle(*x, Y, Tile, PLOTTER->kT, fmt, name, units, Title, dimX, dimY);
      else if (Replace)
        PLOTTER->UpDateCurGraph(*x, Y, Tile, PLOTTER->kT, fmt, name, units, Title, dimX, dimY);
      else
        PLOTTER->NewGraph(*x, Y, Tile, PLOTTER->kT, fmt, name, units, Title, dimX, dimY);
      if (n == 1 && PLOTTER->CurPict() && PLOTTER->CurPict()->Name == name)
        drawn.emplace_back(PLOTTER->k, Title);
      // a graph updated by name keeps its tile: the matrix's is its pixel's
      if (n > 1)
        if (const int32_t g = PLOTTER->FindPicByTitle(name); g > 0) {
          PLOTTER->Graph(g)->nXnY_Index = Tile;
          tiles.push_back(g);
          MatrixNames.insert(name);
        }
    };
    bool rest = true;
    if (sel.find(pm) != std::string::npos) {
      TARe a(I.size(), 0.0), b(I.size(), 0.0);
      const bool isV = sel.find('V') != std::string::npos;
      for (size_t i = 1; i < I.size(); ++i) {
        const double s = isV ? (i < V.size() ? V[i] : 0)
                             : std::sqrt((i < Q.size() ? Q[i] * Q[i] : 0) + (i < U.size() ? U[i] * U[i] : 0));
        a[i] = I[i] + s;
        b[i] = I[i] - s;
      }
      curve(isV ? "Stokes_I+V" : "Stokes_I+L", a);
      curve(isV ? "Stokes_I-V" : "Stokes_I-L", b);
      rest = false;
    } else if (sel == "QXi" || sel == "UXi") {
      // Q and U turned by the mean azimuth of the pixel's two Xi maps
      const TFIOut* x1 = xi[0];
      const TFIOut* x2 = xi[1];
      const int32_t px = ix + Dx, py = iy + Dy;
      if (px < 0 || py < 0 || px >= x1->nX || py >= x1->nY || px >= x2->nX || py >= x2->nY)
        return;
      const size_t ux = static_cast<size_t>(px), uy = static_cast<size_t>(py);
      const double t = (x1->aData[ux][uy] + x2->aData[ux][uy]) / 2;
      TARe lq, lu;
      AReRotate2(Q, U, t, lq, lu);
      if (sel == "QXi")
        curve("Stokes_LQ", lq);
      else
        curve("Stokes_LU", lu);
      return;
    }
    if (rest) {
      if (sel.find('I') != std::string::npos) curve("Stokes_I", I);
      if (sel.find('V') != std::string::npos) curve("Stokes_V", V);
    }
    if (sel.find('Q') != std::string::npos && sel.find(pm) == std::string::npos) curve("Stokes_Q", Q);
    if (sel.find('U') != std::string::npos && sel.find(pm) == std::string::npos) curve("Stokes_U", U);
    if (sel.find('P') != std::string::npos) curve("StoksQ+U", P);
    if (sel.find('D') != std::string::npos) curve("dI/dLam", D);
  };
  // a pixel whose file could not be read (its reason said once) draws nothing and hands the
  // Test tab nothing
  bool got = bi;
  if (bi && !prep()) return false;
  if (!bi) {
    if (n == 1) {
      if (norm == 'n') {
        got = mode == "9" ? CurLFITS->GetFIT9NormArr(ix, iy + 1, gsel, LamShift, X, XD, I, Q, U, V, P, D)
                          : CurLFITS->GetFITArr(ix, iy, gsel, 'n', xk, 6300.0, X, XD, I, Q, U, V, P, D, cont);
        cont = 1;
      } else {
        got = mode == "9" ? CurLFITS->GetFIT9Arr(ix, iy + 1, gsel, X, XD, I, Q, U, V, P, D, cont)
                          : CurLFITS->GetFITArr(ix, iy, gsel, 'p', xk, 6300.0, X, XD, I, Q, U, V, P, D, cont);
      }
      if (got) {
        if (!prep()) return false;
        draw(1, 0, 0);
        // the abscissa the getters gave: the 3 x 3 means come against pixels (raw) or against
        // wavelengths less LamShift (normalised)
        const char kind = mode == "9" ? (norm == 'n' ? 'n' : 'p') : xk;
        ProfileAxes(*PLOTTER, drawn, units, kind, mode == "9" ? LamShift : 6300.0, *CurLFITS, norm == 'n');
      }
    } else {
      const int32_t h = n / 2;
      std::set<int32_t> rekeyed;
      RekeyWindows(*PLOTTER, MatrixNames, dimX, dimY, rekeyed);
      for (int32_t dx = -h; dx <= h; ++dx)
        for (int32_t dy = -h; dy <= h; ++dy)
          if (CurLFITS->GetFITNormArr(ix + dx, iy + dy, gsel, LamShift, X, XD, I, Q, U, V, P, D)) {
            if (!prepared) {
              if (!prep()) return false;
              // the numbered plot area in N x N tiles (as cbArrPlotNN sets it), its graphs kept
              PLOTTER->SelArrPlot();
              SelMatrixArea();
              if (TArrPlot* A = PLOTTER->ArrPlot(); A && (A->nx != n || A->ny != n))
                A->SetTiles(n, n, 1);
            }
            draw(sessions::MatrixTile(dx, dy, n), dx, dy);
            got = true;
          }
      FitWindowsToCurves(*PLOTTER, tiles, rekeyed);
      MatrixAxes(*PLOTTER, tiles, MatrixMarks);
      cont = 0;
    }
  }
  if (!got) return false;
  PLOTTER->PlayOnce();
  if (n > 1 || bi) cont = 0;
  TestLinks.SetField("edICont6301", ShortSt(9, cont));
  TestLinks.SetField("lb_iX", IntStr(ix));
  TestLinks.SetField("lb_iY", IntStr(iy));
  TestLinks.HandOverCurI(X, I, cont, ix, iy);
  return true;
}

void TTabFITS::btFIT2EdNormClick(TSender) {
  if (PLOTTER_INIT(false)) ShowPictTools();
}

void TTabFITS::btFIT2_EdNormClick(TSender) { PLOTTER_INIT(true); }

void TTabFITS::btFIT2EdClick(TSender) {
  int32_t ix = 0, iy = 0;
  std::string sel;
  if (!GetProfileSel(ix, iy, sel)) return;
  if (!CurLFITS) {
    WARNAbs("Нужно загрузить список LFITS!"_cp);
    return;
  }
  if (busy()) return;
  const std::string mode = Trim(cbRI1_9->Text());
  const std::string norm = cbNormPix->Text().substr(0, 1);
  std::unique_ptr<TStringList> t;
  if (norm == "n")
    t = mode == "9" ? CurLFITS->GetFIT9Norm_SL(ix, iy + 1, sel) : CurLFITS->GetFITNorm_SL(ix, iy, sel);
  else if (norm == "p")
    t = mode == "9" ? CurLFITS->GetFIT9_SL(ix, iy + 1, sel) : CurLFITS->GetFIT_SL(ix, iy, sel);
  if (!t) t = std::make_unique<TStringList>();
  ShowInEditor("FIT" + mode + norm + " " + IntStr(ix) + " " + IntStr(iy) + " " + sel, *t);
}

bool TTabFITS::ArrPlotN(int32_t& N, bool Say) {
  const std::string t = Trim(cbArrPlotNN->Text());
  int32_t code = 0;
  const int32_t v = t.empty() ? 0 : ValIntCode(t, code);
  std::string items;
  bool item = false;
  for (int32_t i = 0; i < cbArrPlotNN->ItemCount(); ++i) {
    const std::string it = Trim(cbArrPlotNN->Item(i));
    int32_t c = 0;
    item = item || (!t.empty() && code == 0 && ValIntCode(it, c) == v && c == 0);
    items += (items.empty() ? "" : ", ") + it;
  }
  if (item) {
    N = v;
    return true;
  }
  if (Say) WARNAbs("N матрицы <"_cp + t + "> не из списка "_cp + items + "!");
  return false;
}

// The graphs the matrix drew taken off the page (no replay meanwhile); true when any was there.
bool TTabFITS::DropMatrix() {
  bool any = false;
  if (PLOTTER && !MatrixNames.empty()) {
    struct TQuiet {
      bool& Flag;
      bool Was;
      ~TQuiet() { Flag = Was; }
    } quiet{PLOTTER->Playing, PLOTTER->Playing};
    PLOTTER->Playing = true;
    for (int32_t i = PLOTTER->GraphCount(); i >= 1; --i)
      if (MatrixNames.count(PLOTTER->Graph(i)->Name)) {
        PLOTTER->DelPic(i);
        any = true;
      }
  }
  MatrixNames.clear();
  MatrixMarks.clear();
  return any;
}

// The matrix's area made current: the one its graphs are on (a new matrix: the page's base
// area). An area divided since into areas of its own (Dialog CALC's halves "0 1" and "0 2")
// leaves the matrix its first part, the graphs drawn again there: their tiles fell into the
// halves' places and beyond.
void TTabFITS::SelMatrixArea() {
  const TArrPlot* A = PLOTTER ? PLOTTER->ArrPlot() : nullptr;
  if (!A) return;
  std::string at;
  for (int32_t i = 1; i <= PLOTTER->GraphCount() && at.empty(); ++i)
    if (MatrixNames.count(PLOTTER->Graph(i)->Name)) at = PLOTTER->Graph(i)->Chain;
  if (at.empty()) at = A->sChain.substr(0, A->sChain.find(' '));
  if (const TArrPlot* part = PLOTTER->ArrPlotByID(at + " 1")) {
    DropMatrix();
    at = part->sChain;
  }
  if (TArrPlot* M = PLOTTER->ArrPlotByID(at)) {
    PLOTTER->SetArrPlot(M);
    PLOTTER->SyncCurArrPlot();
  }
}

bool TTabFITS::SetArrPlotN(int32_t n) {
  if (!PLOTTER || !PrepPictPlotter()) return false;
  // the matrix of another N leaves the page
  const bool dropped = n != MatrixN && DropMatrix();
  MatrixN = n;
  PLOTTER->SelArrPlot();
  TArrPlot* a = PLOTTER->ArrPlot();
  if (!a) return false;
  a->SetTiles(n, n, 1);
  // the tool's margins again in place of those a matrix widened for its labels
  double mX, mY, mX2, mY2, tX, tY;
  if (PLOTTER->Tools->GetMargins(mX, mY, mX2, mY2, tX, tY))
    a->SetLayout(n, n, 1, a->tileX, a->tileY, a->timeT, mX, mY, mX2, mY2);
  // the tool shows the area's tiles now
  {
    TUpdatingLock Lock(*PLOTTER->Tools);
    PLOTTER->Tools->ToolSet({{"edNX", IntStr(a->nx)},
                             {"edNY", IntStr(a->ny)},
                             {"edNT", IntStr(a->nt)},
                             {"label776", IntStr(a->nx * a->ny)}});
  }
  // a single tile again: the axes the matrix hid shown
  if (n == 1 && PLOTTER->LWorldWin)
    for (int32_t w = 1; w < PLOTTER->LWorldWin->Count(); ++w)
      if (TWorldWin* W = PLOTTER->LWorldWin->GetWin(w); W && W->kOX < 0) W->kOX = 1;
  if (!dropped) return true;
  // the page as it is now: the graphs kept, or blank
  if (PLOTTER->GraphCount() > 0) {
    PLOTTER->PlayOnce();
  } else if (PLOTTER->Gra && PLOTTER->Gra->OnRun == TGRAF::RunMark) {
    PLOTTER->ClearDevice();
    PLOTTER->Gra->ShadeFlush();
    if (PLOTTER->Window) PLOTTER->Window->PictureChanged();
  }
  return true;
}

void TTabFITS::MatrixRelayout() {
  if (!PLOTTER || MatrixN < 2 || MatrixNames.empty()) return;
  std::vector<int32_t> mine;
  for (int32_t i = 1; i <= PLOTTER->GraphCount(); ++i)
    if (MatrixNames.count(PLOTTER->Graph(i)->Name)) mine.push_back(i);
  MatrixAxes(*PLOTTER, mine, MatrixMarks);
}

void TTabFITS::cbArrPlotNNChange(TSender) {
  int32_t n = 1;
  if (!ArrPlotN(n, true)) {
    cbArrPlotNN->SetText(IntStr(MatrixN));
    return;
  }
  SetArrPlotN(n);
}

void TTabFITS::btCheck12LambClick(TSender) {
  int32_t ix = 0, iy = 0;
  std::string sel;
  if (!GetProfileSel(ix, iy, sel) || !CurLFITS || busy()) return;
  TFITS* f = CurLFITS->FITSByIndex(ix);
  if (!f) return;
  if (!f->Bit(2) && !f->LoadData()) return;
  f->CalcL5_1_2();
  WARNAbs("6301 I=" + ShortSt(6, f->LCMean1) + " 6302 I=" + ShortSt(6, f->LCMean2));
}

void TTabFITS::edFITSiXChange(TSender) {
  // (the up-downs follow the edits by themselves, FormBuilt)
  // the current map's cursor at the pixel, its fields to the panel
  if (TFIOut* m = CurFIOut()) {
    m->SetCursorXY();
    m->InfoToPanel();
  }
  if (cbAutoProf->Checked() && CurLFITS) PLOTTER_INIT(true);
}

void TTabFITS::udFITSiXClick(TSender E) {
  // The up-down buttons step the two edits.
  if (E.Sender == udFITSiX) edFITSiX->SetText(IntStr(udFITSiX->Position()));
  if (E.Sender == udFITSiY) edFITSiY->SetText(IntStr(udFITSiY->Position()));
  int32_t cx = 0, cy = 0;
  const std::string x = NoBlanks(edFITSiX->Text()), y = NoBlanks(edFITSiY->Text());
  const int32_t ix = ValIntCode(x, cx), iy = ValIntCode(y, cy);
  if (cx != 0 || cy != 0 || x.empty() || y.empty()) return;
  if (TFIOut* m = CurFIOut()) {
    m->ixFocus = ix;
    m->iyFocus = iy;
    m->InfoToPanel();
  } else if (cbAutoProf->Checked()) {
    WARNAbs("В списке LFIO не выбрана карта!"_cp);
  }
}

// ============================================================ map names and sources

void TTabFITS::FillFOFiltList() {
  const std::string s = YMRow >= 0 && YMRow < ngFITS_YM->RowCount()
                            ? ngFITS_YM->CellAt(Col(ngFITS_YM, "GxFITS_DaTi"), YMRow)->GetAsText()
                            : std::string();
  if (s.empty()) return;
  std::string da, ti;
  sessions::SplitDaTi(s, da, ti);
  ngFO_Filt->ClearRows();
  const std::string file = sessions::SessionMapFile(Root(), s, rbME->Checked() ? 2 : 1);
  if (!platform::IsRegularFile(file)) return;
  std::vector<TMapExt> dir;
  if (!ReadMapDir(file, dir, nullptr, true) || dir.empty()) return;
  ngFO_Filt->AddRows(static_cast<int>(dir.size()));
  for (size_t i = 0; i < dir.size(); ++i) {
    ngFO_Filt->CellAt(1, static_cast<int>(i))->SetAsText(dir[i].Name);
    ngFO_Filt->CellAt(0, static_cast<int>(i))->SetAsBoolean(true);
  }
}

void TTabFITS::ShowCalcState() {
  // the registry's own main header read for the session when it has none
  if (TLFIOut* r = LFIOOrNull(); !r || !r->HcvSL || r->HcvSL->Count() == 0) PrepCalcSession();
  const std::vector<bool> marks = fitsruns::CaseMarks(CurSession, rbCV->Checked());
  const std::vector<std::string>& cases = fitsruns::RunCases();
  // a stage's button shows while the stage is still to be run ("ON" shows three of them again);
  // KVI's button and level stay as the form has them (hidden), so the row keeps its places
  const std::vector<std::pair<const char*, std::vector<QWidget*>>> buttons = {
      {"1Ldxx", {btLdxx}},
      {"3_LW(b,r)", {btLW}},         {"4_DFull", {bt_DFull}},
      {"5_D,H", {bt_HCalc}},         {"7_IV", {btCalcIVCOG}},
      {"8_IV", {btCalcIVCOG2}},      {"9_Filt", {btCalcFilt}}};
  for (const auto& [c, ws] : buttons)
    for (size_t k = 0; k < cases.size() && k < marks.size(); ++k)
      if (cases[k] == c)
        for (QWidget* w : ws) {
          // a hidden stage keeps its room, so that nothing after it in the row moves
          QSizePolicy p = w->sizePolicy();
          p.setRetainSizeWhenHidden(true);
          w->setSizePolicy(p);
          w->setVisible(!marks[k]);
        }
  const std::vector<std::string> items = fitsruns::MarkedItems(marks);
  int first = -1;
  for (int i = 0; i < cbFITSrunCase->ItemCount(); ++i) {
    std::string it = cbFITSrunCase->Item(i);
    if (!it.empty() && it.back() == '*') it.pop_back();
    for (size_t k = 0; k < cases.size(); ++k)
      if (cases[k] == it) it = items[k];
    cbFITSrunCase->setItemText(i, QString::fromStdString(it));
    if (first < 0 && it.find('*') == std::string::npos) first = i;
  }
  cbFITSrunCase->SetItemIndex(first);
  if (first < 0) cbFITSrunCase->SetText("");
}

void TTabFITS::FillFiltSets() {
  const std::string prefix = rbME->Checked() ? "FiltME" : "FiltCV";
  cb_FiltSet->ClearItems();
  cb_FiltSet->AddItem("Any");
  if (TTunes* t = FITSTunes())
    if (auto names = t->SubNames(prefix))
      for (int i = 0; i < names->Count(); ++i) cb_FiltSet->AddItem((*names)[i]);
}

void TTabFITS::ShowSessionMap() {
  const std::string s = CurSessionName();
  if (s.empty()) return;
  std::string da, ti;
  sessions::SplitDaTi(s, da, ti);
  Scans().DataRoot.Install([r = sessions::Join(Root(), "")] { return r; });
  const std::string name = Trim(cb_OpY->Text());
  TLFIOut& reg = LFIOReg();
  // the named map from the session's own file, else its ME file, else from its definition; then
  // the continuum
  bool got = !name.empty() && reg.LoadOwnOrME(da, ti, name);
  if (!got && !name.empty()) got = Scans().CalcFO(name, da, ti);
  if (!got) got = reg.LoadOwnOrME(da, ti, "CONT") ||
                  reg.LoadOwnOrME(da, ti, "Original_Continuum_Intensity");
  if (!got) return;
  auto find = [&]() -> TFIOut* {
    for (const std::string& n : {name, std::string("CONT"), std::string("Original_Continuum_Intensity")})
      if (TFIOut* m = n.empty() ? nullptr : reg.GetFIOutDT(da, ti, n); FIOutAssigned(m)) return m;
    return nullptr;
  };
  TFIOut* m = find();
  if (!m) {
    // read afresh, only the maps listed, the session entered among the sources first
    if (cb_AddSeans->Checked()) {
      std::vector<std::pair<std::string, std::string>> rows;
      for (int r = 0; r < ngFITS_DT->RowCount(); ++r)
        rows.emplace_back(ngFITS_DT->CellAt(1, r)->GetAsText(), ngFITS_DT->CellAt(2, r)->GetAsText());
      char c = 0;
      bool isNew = false;
      if (sessions::SourceCharOfSession(rows, s, c, isNew) && isNew) AddSourceRow(s, c);
    }
    TStringList w;
    for (const char* n : {"CONT", "Original_Continuum_Intensity"})
      if (n != name) w.Add(n);
    if (!name.empty()) w.Insert(0, name);
    const bool own = platform::IsRegularFile(sessions::SessionMapFile(Root(), s, 1));
    if (!(own && reg.LoadOwn(da, ti, &w, false)) && !reg.LoadME(da, ti, &w, false) && own) {
      w.Add("CONT");
      reg.LoadOwn(da, ti, &w, false);
    }
    TStringList one;
    one.Add("Original_Continuum_Intensity");
    m = find();
    if (!m && reg.LoadME(da, ti, &one, false)) m = find();
  }
  // the map shown and listed, the current row of the list
  if (m) {
    CurFIOKey = m->DTKey();
    CurFIOName = m->Name;
    ShowMapOfFIOut(m);
  }
  FillFIO();
}

void TTabFITS::AddSourceRow(const std::string& Session, char C) {
  const int r = ngFITS_DT->RowCount();
  ngFITS_DT->AddRows(1);
  ngFITS_DT->CellAt(0, r)->SetAsBoolean(true);
  ngFITS_DT->CellAt(1, r)->SetAsText(Session);
  ngFITS_DT->CellAt(2, r)->SetAsText(std::string(1, C));
  RefreshCurSrc();
}

void TTabFITS::rbCVClick(TSender) {
  if (jobgate::UsersChange(rbCV)) FillFiltSets();
}
void TTabFITS::rbMEClick(TSender) {
  if (jobgate::UsersChange(rbME)) FillFiltSets();
}
void TTabFITS::bt_FITS_curClick(TSender) { FillFiltSets(); }
void TTabFITS::bt_FITS_tunesClick(TSender) {
  if (TTunes* t = FITSTunes()) t->TestPrint();
}

void TTabFITS::ed_NCutChange(TSender) {
  int32_t code = 0;
  const int32_t n = ValIntCode(Trim(ed_NCut->Text()), code);
  if (code == 0 && (n == 320 || n == 512)) Scans().NCut = n;
}

void TTabFITS::edLamShiftChange(TSender) {
  int32_t code = 0;
  const double v = ValRealCode(Trim(edLamShift->Text()), code);
  if (code == 0 && std::isfinite(v)) LamShift = v;
}

// ============================================================ headers

int32_t TTabFITS::YMColKind() {
  if (YMCol < 0 || YMCol >= ngFITS_YM->Columns().ColumnCount()) return 1;
  const std::string n = ngFITS_YM->Columns().Column(YMCol)->Name;
  return n == "GxFITS_M2" ? 3 : n == "GxFITS_ME" ? 2 : 1;
}

std::vector<std::string> TTabFITS::HeaderReport() {
  auto slit = [&](const std::string& Name) -> std::vector<std::string> {
    if (Name.empty()) {
      WARNAbs("Список сырых FITS ещё не заполнен!"_cp);
      return {};
    }
    int32_t code = 0;
    const int32_t ix = ValIntCode(NoBlanks(edFITSiX->Text()), code);
    const std::string folder = sessions::SessionFolder(Root(), Name);
    std::vector<std::string> files;
    for (const std::string& e : sessions::ListSorted(folder))
      if (e.size() > 5 && e.compare(e.size() - 5, 5, ".fits") == 0) files.push_back(e);
    if (files.empty()) {
      WARNAbs("Список сырых FITS ещё не заполнен!"_cp);
      return {};
    }
    const size_t k = code == 0 && ix >= 0 && static_cast<size_t>(ix) < files.size() ? ix : 0;
    return sessions::HeaderText(sessions::Join(folder, files[k]), 0);
  };
  // the current map of the map list: its key and name, then its header cards
  auto map = [&]() -> std::vector<std::string> {
    TFIOut* m = CurFIOut();
    if (!m) {
      WARNAbs("Карта не выбрана! Выберите карту в таблице LFIO!"_cp);
      return {};
    }
    std::vector<std::string> r = {m->DTKey() + " " + m->Name, "-------------------"};
    for (int i = 0; m->HSL && i < m->HSL->Count(); ++i) r.push_back((*m->HSL)[i]);
    return r;
  };
  if (LastClickGrid == "ngFIO") return map();
  if (LastClickGrid == "ngFITS") {
    const std::string p = CurLFITS ? CurLFITS->Path_Name : std::string();
    return slit(p.size() >= 15 ? p.substr(p.size() - 15) : std::string());
  }
  if (!LastClickGrid.empty() && LastClickGrid != "ngFITS_YM") {
    WARNAbs("LastFocus=<" + LastClickGrid + ">");
    return {};
  }
  const std::string name = CurSessionName();
  if (name.empty()) {
    WARNAbs("Не удалось получить дату/время из текущ.позиции в таблице сеансов!"_cp);
    return {};
  }
  const bool dati = YMCol >= 0 && YMCol < ngFITS_YM->Columns().ColumnCount() &&
                    ngFITS_YM->Columns().Column(YMCol)->Name == "GxFITS_DaTi";
  if (!dati) {
    const std::string f = sessions::SessionMapFile(Root(), name, YMColKind());
    auto t = sessions::HeaderText(f, 0);
    if (t.empty())
      WARNAbs("TLFIOut.Load-CV/ME-FITS ERR: файла\r\n<"_cp + f + ">" + kCrLf + "не существует!"_cp);
    return t;
  }
  if (PrevClickGrid == "ngFIO") return map();
  if (!PrevClickGrid.empty() && PrevClickGrid != "ngFITS" && PrevClickGrid != "ngFITS_YM") {
    WARNAbs("PrevFocus=<" + PrevClickGrid + ">");
    return {};
  }
  return slit(name);
}

void TTabFITS::btHdRepClick(TSender) {
  const std::vector<std::string> r = HeaderReport();
  if (!r.empty()) ShowInEditor("Header", r);
}

void TTabFITS::pmYM_HdReturnClick(TSender) {
  if (!EdAssigned(Ed) || !Ed->Memo) return;
  sessions::HeaderReturn(Ed->Memo->Lines(), cbBakFile->Checked());
}

void TTabFITS::btSesMECV_structClick(TSender) {
  const std::string s = CurSessionName();
  if (s.empty()) return;
  std::vector<TMapExt> dir;
  const std::string file = sessions::SessionMapFile(Root(), s, rbME->Checked() ? 2 : 1);
  if (!platform::IsRegularFile(file) || !ReadMapDir(file, dir, nullptr, true)) {
    WARNAbs("Список карт в фильтре отсутствует!"_cp);
    return;
  }
  TStringList l;
  l.Add("Name b0_hd b0_data L_hd L_data");
  for (const TMapExt& e : dir)
    l.Add(e.Name + " " + I64Str(e.nb0) + " " + I64Str(e.nbData0) + " " + IntStr(e.nbHd) + " " +
          I64Str(e.nbData));
  LineTabStrings(&l, 1);
  l.Insert(0, s);
  ShowInEditor("FITS_test", l);
}

void TTabFITS::btServClick(TSender) {
  const std::string s = CurSessionName();
  if (s.empty()) return;
  FOSession = s;
  // the session's continuum registered from its own file (with the file's main header)
  {
    std::string da, ti;
    sessions::SplitDaTi(s, da, ti);
    TStringList w;
    w.Add("CONT");
    if (platform::IsRegularFile(sessions::SessionMapFile(Root(), s, 1))) LFIOReg().LoadOwn(da, ti, &w, false);
  }
  TStringList h;
  if (!sessions::ReadHeaderCards(sessions::SessionMapFile(Root(), s, 1), 0, h)) {
    WARNAbs("TLFIOut.Load-CV/ME-FITS ERR: файла\r\n<"_cp + sessions::SessionMapFile(Root(), s, 1) +
            ">" + kCrLf + "не существует!"_cp);
    return;
  }
  int iEnd = -1;
  for (int i = 0; i < h.Count(); ++i)
    if (h[i].rfind("END", 0) == 0) {
      iEnd = i;
      break;
    }
  for (const char* k : {"HLNMA_IX", "HLNMA_IY", "HLSMA_IX", "HLSMA_IY", "VLRMA_IX", "VLRMA_IY",
                        "VLBMA_IX", "VLBMA_IY", "CMTMA_IX", "CMTMA_IY", "CMTMI_IX", "CMTMI_IY"})
    HeaderDelKey(&h, k);
  WARNAbs("iEND=" + IntStr(iEnd));
  WARNAbsSL(&h);
}

void TTabFITS::btFITSRepHeadersClick(TSender) {
  if (busy()) return;
  const std::string s = CurSessionName();
  if (s.empty()) return;
  LinkLFITS(sessions::SessionFolder(Root(), s));
  std::shared_ptr<TLFITS> scan = CurLFITS;
  auto rep = std::make_shared<TStringList>();
  Jobs.Start(
      std::make_shared<TJob>("Rep Headers"),
      [scan, rep](TJob& J) {
        if (!scan->Bit(1) && !scan->LoadHeaders(J)) return;
        auto same = HeaderSameReport(*scan);
        auto diff = HeaderDiffReport(*scan);
        auto main = HeaderMainReport(*scan);
        auto has = [&](const std::string& L) {
          for (int i = 0; i < rep->Count(); ++i)
            if ((*rep)[i] == L) return true;
          return false;
        };
        if (same) rep->AddStrings(*same);
        rep->Add("");
        for (int i = 0; diff && i < diff->Count(); ++i)
          if (!has((*diff)[i])) rep->Add((*diff)[i]);
        rep->Add("");
        for (int i = 0; main && i < main->Count(); ++i)
          if (!has((*main)[i])) rep->Add((*main)[i]);
      },
      [this, scan, rep](TJob& J) {
        if (scan == CurLFITS) ShowScanInfo();
        if (J.State() == TJobState::Done && !J.Cancelled())
          ShowInEditor("FITS Headers(Eqw+Diff)", *rep);
      });
}
