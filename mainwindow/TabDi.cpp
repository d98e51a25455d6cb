/*
 * Moves data both ways between the Di() tables and the grids, edits and combo boxes of the tab.
 * Refresh is the way out: it has the tables write a page, shows it, and sets the check-box cells
 * afterwards. The edit handlers are the way back, turning 0-based grid rows into 1-based table
 * indices before they store a value. Refreshing_ separates the two, so that field changes made by
 * the program are not taken for the user's. The buttons that alter whole tables finish with
 * Refresh, while Run VARI hands the working variator of the shared context to a background job and
 * opens its report when that ends.
 */
#include "mainwindow/TabDi.h"

#include "mainwindow/FormCells.h"

#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvEd.h"
#include "foundation/cvFile.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/PageViewShow.h"
#include "models/cvLines.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvCont.h"
#include "platform/FileErr.h"
#include "synthesis/drivers/cvProjRuns.h"
#include "synthesis/fit/cvDialogCalc.h"
#include "synthesis/fit/cvFitUtil.h"
#include "synthesis/fit/cvPageView.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"

namespace {

using formcells::CellText;
using formcells::Col;
using formcells::ReadReal;

// A column the grid does not have and a cell that comes back null both count as unchecked.
bool CellChecked(TFormCvGrid* G, const char* Column, int R) {
  const int c = Col(G, Column);
  TCell* cell = c >= 0 ? G->Cell(c, R) : nullptr;
  return cell && cell->GetAsBoolean();
}

// Rows past the end of the grid are skipped, because the tables may hold more entries than the
// grid currently shows.
void SetChecked(TFormCvGrid* G, const char* Column, int R, bool On) {
  const int c = Col(G, Column);
  if (c >= 0 && R < G->RowCount()) G->CellAt(c, R)->SetAsBoolean(On);
}


// The wavelength of a line Id from the line database (0 when it cannot be loaded).
double LineLam(const std::string& Id) {
  // The wavelength is picked up from the shared calculation context after the load, so a context
  // without CONT also gives 0.
  if (!LoadLins(Id, "")) return 0;
  return CalcCtx().CONT ? CalcCtx().CONT->LAMB : 0;
}

}  // namespace

void TTabDi::RegisterHandlers(platform::THandlerRegistry& H) {
  TCorvestaTab::RegisterHandlers(H);
  CV_HANDLER(H, btCalcDiClick);
  CV_HANDLER(H, btRunVARIClick);
  CV_HANDLER(H, btDiFillALamClick);
  CV_JOB_FREE_HANDLER(H, btUNtoDiClick);
  CV_HANDLER(H, btDiLamsRepClick);
  CV_HANDLER(H, btClearObsClick);
  CV_HANDLER(H, btClearLinClick);
  CV_HANDLER(H, ed_ModP2Change);
  CV_HANDLER(H, ngCasesAfterEdit);
  CV_HANDLER(H, ngDiLinesAfterEdit);
  CV_HANDLER(H, ngDiLamsAfterEdit);
  CV_HANDLER(H, ngDiLamsSelectCell);
  // The number m is captured by value, so each handler keeps its own model: m = 2 serves
  // "rbCurMod2Click" and "cb_Mod2Change".
  for (int32_t m = 1; m <= 3; ++m) {
    H.Add("rbCurMod" + IntStr(m) + "Click", [this, m](TSender) { CurModClick(m); });
    H.Add("cb_Mod" + IntStr(m) + "Change", [this, m](TSender) { ModNameChange(m); });
  }
  // One handler serves all of these edits: the pointer to member says which parameter the edit
  // writes, so a change in "ed_H0" ends in H_0 of the current model. A new parameter edit needs
  // just a new pair here.
  const std::pair<const char*, double TDiMod::*> edits[] = {
      {"edEwan", &TDiMod::EWAN},   {"ed_T_eff", &TDiMod::T_eff}, {"ed_I_cont", &TDiMod::I_cont},
      {"ed_T_D", &TDiMod::T_D},    {"ed_T_G", &TDiMod::T_G},     {"ed_Vmi_0", &TDiMod::Vmi_0},
      {"ed_Vmi_G", &TDiMod::Vmi_G}, {"ed_V0", &TDiMod::V_0},     {"ed_V_G", &TDiMod::V_G},
      {"ed_H0", &TDiMod::H_0},     {"ed_H_G", &TDiMod::H_G},     {"ed_GM0", &TDiMod::GM_0},
      {"ed_GM_G", &TDiMod::GM_G},  {"ed_XI0", &TDiMod::XI_0},    {"ed_XI_G", &TDiMod::XI_G}};
  // The init-capture copies the pointer to member into the handler; in C++17 a lambda cannot
  // capture a structured binding by its plain name.
  for (const auto& [name, field] : edits)
    H.Add(std::string(name) + "Change", [this, f = field](TSender E) { ModEdit(E, f); });
}

// ---------------------------------------------------------------- the page

void TTabDi::Refresh() {
  TDi& D = Di();
  int32_t m = D.CurMod;
  TPageView page;
  D.UpDate(page, m, ModelFileNames());
  D.CurMod = m;
  // While this is set, CurModClick, ModNameChange, ModEdit and ed_ModP2Change return at once;
  // otherwise filling the fields would write half-shown values back into the tables. The guard
  // object drops the flag on an exception as well.
  Refreshing_ = true;
  struct TDone {
    bool& F;
    ~TDone() { F = false; }
  } done{Refreshing_};
  ShowPageView(Shell, page);
  // the check-box cells from the tables (the page writes them as 1 and 0)
  for (int32_t h = 1; h <= std::min(D.nCase, TDi::MaxCase); ++h)
    SetChecked(ngCases, "gxObsShow", h - 1, D.Cases[static_cast<size_t>(h)].Show);
  // Table entries count from 1 and grid rows from 0, hence d - 1. The min keeps a count above the
  // table's capacity from indexing past its end.
  for (int32_t d = 1; d <= std::min(D.nLin, TDi::MaxLin); ++d)
    SetChecked(ngDiLines, "gxCalc", d - 1, D.Lines[static_cast<size_t>(d)].Calc);
  for (int32_t n = 1; n <= std::min(D.nLams, TDi::MaxLams); ++n)
    SetChecked(ngDiLams, "gxLamsCalc", n - 1, D.Span(n).Calc);
  // The remembered selection may no longer fit the rewritten rows, so btDiLamsRepClick needs a new
  // one after a refresh.
  DiLamsCol = DiLamsRow = -1;
  // Ends the block that CurModClick sets before it calls here.
  D.Busy = false;
}

// With all four counts at zero the run left nothing in the tables, and the page stays as it is.
void TTabDi::AfterRun() {
  if (Di().nCase || Di().nLin || Di().nLams || Di().nMod) Refresh();
}

void TTabDi::TabDiShow(TSender) {
  if (!DiTabShown) {
    DiTabShown = true;
    DiLamsCol = DiLamsRow = -1;
  }
}

// ---------------------------------------------------------------- Make VARI, Run VARI

void TTabDi::btCalcDiClick(TSender) {
  TVariContext& ctx = VariCtx();
  if (!App || !ctx.LVARI) return;
  // This is a warning and no exit: the variator is loaded anew below, so its absence beforehand
  // does not matter.
  if (!ctx.VARI) WARNAbs("Исходный вариатор не существует!"_cp);
  // the default file is checked before the working variator is replaced
  const std::string file = FindNoCase(App->sRoot, "ONE/Default.DAT");
  if (!platform::IsRegularFile(file)) {
    WARNAbs("Файл начальных данных по умолчанию <"_cp + file + "> не найден!"_cp);
    return;
  }
  // The load and the lookup must use the same name, "Di_calc". The context's working variator is
  // replaced only after the lookup has succeeded, so a failed load leaves the former one in place.
  ctx.LVARI->LoadFromFile("Di_calc", file, true);
  TVARIATOR* V = ctx.LVARI->GetQuestVARI("Di_calc");
  if (!V) {
    WARNAbs("Исходный вариатор СНОВА не существует!"_cp);
    return;
  }
  ctx.VARI = V;
  // a builder's box stops that builder; the variator's own parameters follow all the same
  Di().MakeVari(*V);
  const std::string d0 = TrimCtl(edD0Max->Text());
  double x = 0;
  // The number in x is just a test; the parameter takes the text as typed, and a text that is no
  // number adds no parameter.
  if (ReadReal(d0, x)) V->AddP("#LIN_d0max " + d0);
  V->AddP("#dHFS 0.01");
  // An existing #RUN is moved behind the parameters added above, before REP_LINES is given to it.
  if (!V->NoKey("#RUN")) V->MoveToTail("#RUN");
  if (edRepLines->Checked()) V->AddP("#RUN REP_LINES");
}

void TTabDi::btRunVARIClick(TSender) {
  if (!LUNNO) return;
  if (!VariCtx().VARI) {
    WARNAbs("Run VARI: рабочий вариатор VARI не определен!"_cp);
    return;
  }
  auto job = std::make_shared<TJob>("Run VARI");
  // Both the job and its finish handler hold this list, so it outlives the click handler that
  // created it. The profile list travels as a plain pointer and must stay alive until the job
  // ends.
  auto text = std::make_shared<TStringList>();
  TLUNNO* list = LUNNO;
  Shell.StartDBJob(
      job, [list, text](TJob& J, TDM&) { RunVARI(J, *list, text.get()); },
      [text](TJob& J) {
        // A cancelled run or an empty report opens nothing in the editor.
        if (J.Cancelled() || text->Count() == 0) return;
        if (EdAssigned(Ed)) Ed->EdLoadSL("Di PlayVARI Report", text.get());
      },
      false);
}

// ---------------------------------------------------------------- spans

void TTabDi::btDiFillALamClick(TSender) {
  const int rows = ngDiLams->RowCount();
  for (int r = 0; r < rows; ++r) {
    // Rows left unchecked keep the wavelengths they have.
    if (!CellChecked(ngDiLams, "gxLamsCalc", r)) continue;
    if (r + 1 > TDi::MaxLams) {
      WARNAbs("FillALam Err: строка "_cp + IntStr(r + 1) + " > max(nLams)=" +
              IntStr(TDi::MaxLams));
      return;
    }
    // The limits and the step come from the cells and not from the stored span, since
    // ngDiLamsAfterEdit stores just the check box; this button is what carries those columns into
    // the tables.
    double la1 = 0, la2 = 0, dl = 0;
    ReadReal(CellText(ngDiLams, "gxla1", r), la1);
    ReadReal(CellText(ngDiLams, "gxla2", r), la2);
    ReadReal(CellText(ngDiLams, "gxdL", r), dl);
    TDiLamSpan& s = Di().Span(r + 1);
    if (!DiFillLams(s, la1, la2, dl, CellText(ngDiLams, "gxMainLine", r), LineLam)) return;
  }
  Refresh();
}

void TTabDi::btDiLamsRepClick(TSender) {
  if (DiLamsRow < 0) {
    WARNAbs("В таблице \"Диапазоны длин волн\" не выбрана строка!"_cp);
    return;
  }
  const int32_t n = DiLamsRow + 1;
  // The slot is looked at directly because it may hold a null pointer; a null span gets the same
  // warning as one without wavelengths.
  const TDiLamSpan* s = n <= TDi::MaxLams ? Di().Spans[static_cast<size_t>(n)].get() : nullptr;
  if (!s || s->nL <= 0) {
    WARNAbs("В таблице \"Диапазоны длин волн\" в строке "_cp + IntStr(n) +
            " не заданы длины волн"_cp);
    return;
  }
  TStringList L;
  L.Add(DiLamsLine(*s));
  if (EdAssigned(Ed)) Ed->EdLoadSL("Список длин волн"_cp, &L);
}

void TTabDi::btUNtoDiClick(TSender) {
  if (!LUNNO) return;
  // The first click, with an empty box, collects the distinct non-empty quest names, sorts them
  // and selects the first. Nothing is imported until the next click, which uses the name then
  // shown in the box.
  if (cbObsQuests->ItemCount() == 0) {
    std::vector<std::string> qs;
    for (int32_t i = 0; i < LUNNO->Count(); ++i) {
      const std::string& q = LUNNO->Items(i)->QUESTRef;
      if (!q.empty() && std::find(qs.begin(), qs.end(), q) == qs.end()) qs.push_back(q);
    }
    std::sort(qs.begin(), qs.end());
    for (const std::string& q : qs) cbObsQuests->AddItem(q);
    if (!qs.empty()) cbObsQuests->SetItemIndex(0);
    return;
  }
  const std::string q = cbObsQuests->Text();
  TDi& D = Di();
  for (int32_t i = 0; i < LUNNO->Count(); ++i) {
    const TUNNO& U = *LUNNO->Items(i);
    if (U.QUESTRef != q) continue;
    // Cases are matched by name, so several profiles of one observation give one case, with the
    // values of the first of them, and a repeated click adds no duplicates.
    bool known = false;
    for (int32_t h = 1; h <= D.nCase && !known; ++h)
      known = D.Cases[static_cast<size_t>(h)].Name == U.sObs;
    if (known) continue;
    if (D.nCase + 1 > TDi::MaxCase) {
      WARNAbs("btUNtoDiClick nCase=" + IntStr(D.nCase + 1) + " > max(nCase)=" +
              IntStr(TDi::MaxCase));
      return;
    }
    TDiCase& c = D.Cases[static_cast<size_t>(++D.nCase)];
    // The slot may still hold values of an earlier case; the reset keeps them out of the fields
    // not set below.
    c = TDiCase{};
    c.Name = U.sObs;
    c.CTETA = U.MJU;
    c.Teff = U.Teff;
    c.ICONT = U.CONT;
    c.Weight = 1.0;
    c.Show = true;
    c.QUEST = q;
  }
  for (int32_t i = 0; i < LUNNO->Count(); ++i) {
    const TUNNO& U = *LUNNO->Items(i);
    if (U.QUESTRef != q) continue;
    bool known = false;
    // Spans are matched by LIN in the same way, so the wavelengths come from the first profile
    // found with that name.
    for (int32_t n = 1; n <= D.nLams && !known; ++n) known = D.Span(n).LIN == U.sULin;
    if (known) continue;
    if (D.nLams + 1 > TDi::MaxLams) {
      WARNAbs("btUNtoDiClick nLams=" + IntStr(D.nLams + 1) + " > max(nLams)=" +
              IntStr(TDi::MaxLams));
      // Leaves the loop and not the method, so that the entries taken so far are still shown by
      // Refresh.
      break;
    }
    TDiLamSpan& s = D.Span(++D.nLams);
    s = TDiLamSpan{};
    s.LIN = U.sULin;
    s.Calc = true;
    s.LAMB = U.LAMB;
    // The span's limits are read from its name: "6301_6303" becomes the words 6301 and 6303,
    // giving la1 = 6301 and la2 = 6303. A word that is missing or no number gives 0.
    std::string w = U.sULin;
    std::replace(w.begin(), w.end(), '_', ' ');
    const std::vector<std::string> ws = fit::Words(w);
    if (ws.empty() || !ReadReal(ws[0], s.la1)) s.la1 = 0;
    if (ws.size() < 2 || !ReadReal(ws[1], s.la2)) s.la2 = 0;
    s.nL = U.NDL;
    s.Lams = U.UL;
    // UL counts from 1, so the size must exceed NDL before UL[NDL] may be read. The step is the
    // mean one: 5 points from 5000.0 to 5000.4 give 0.4 / 4 = 0.1. A single point gives 0.
    s.dL = U.NDL > 1 && U.UL.size() > static_cast<size_t>(U.NDL)
               ? (U.UL[static_cast<size_t>(U.NDL)] - U.UL[1]) / (U.NDL - 1)
               : 0;
    s.Weight = 1.0;
  }
  Refresh();
}

// ---------------------------------------------------------------- edits

void TTabDi::btClearObsClick(TSender) {
  Di().ClearObs();
  Refresh();
}

void TTabDi::btClearLinClick(TSender) {
  Di().ClearLin();
  Refresh();
}

void TTabDi::CurModClick(int32_t M) {
  TDi& D = Di();
  // Showing the page can set the radio buttons itself; both flags stop such a click from starting
  // a second refresh inside the first.
  if (D.Busy || Refreshing_) return;
  D.Busy = true;
  D.CurMod = M;
  Refresh();
}

void TTabDi::ModNameChange(int32_t M) {
  if (Refreshing_) return;
  platform::TComboBox* boxes[] = {cb_Mod1, cb_Mod2, cb_Mod3};
  if (M >= 1 && M <= 3) Di().Mod(M).Name = boxes[M - 1]->Text();
}

// The three shares are percentages that sum to 100, and the first follows from the other two: 30
// and 20 leave 50. All three fields must hold numbers before any share is stored.
void TTabDi::ed_ModP2Change(TSender) {
  if (Refreshing_) return;
  platform::TEdit* eds[] = {ed_ModP1, ed_ModP2, ed_ModP3};
  double p[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k)
    if (!ReadReal(eds[k]->Text(), p[k])) {
      WARNAbs("Это не число: <"_cp + eds[k]->Text() + ">!");
      FocusByProgram(eds[k]);
      return;
    }
  p[0] = 100 - (p[1] + p[2]);
  // Keeps the program's own change of the first field from being handled as an edit.
  Refreshing_ = true;
  ed_ModP1->SetText(ShortSt(5, p[0]));
  Refreshing_ = false;
  // The first share is stored with full precision; the field shows its shortened text.
  for (int k = 0; k < 3; ++k) Di().Mod(k + 1).PART = p[k];
}

void TTabDi::ModEdit(TSender E, double TDiMod::*Field) {
  if (Refreshing_) return;
  auto* e = dynamic_cast<platform::TEdit*>(E.Sender);
  if (!e) return;
  double v = 0;
  if (!ReadReal(e->Text(), v)) {
    WARNAbs("В поле редактирования значение <"_cp + e->Text() + "> не является числом!"_cp);
    FocusByProgram(e);
    return;
  }
  TDi& D = Di();
  // A current model outside 1..MaxMod falls back to model 1, so the index is valid in any case.
  const int32_t m = D.CurMod >= 1 && D.CurMod <= TDi::MaxMod ? D.CurMod : 1;
  D.Mod(m).*Field = v;
}

void TTabDi::ngCasesAfterEdit(TSender E) {
  TDi& D = Di();
  const int32_t h = E.Row + 1;
  // Grid rows without a table entry behind them are ignored.
  if (E.Row < 0 || h > D.nCase || h > TDi::MaxCase) return;
  if (E.Col == Col(ngCases, "gxObsWeight")) {
    double w = 0;
    if (ReadReal(E.Value, w)) D.Cases[static_cast<size_t>(h)].Weight = w;
    else WARNAbs("Содержимое поля <"_cp + E.Value + "> должно быть числом!"_cp);
  } else if (E.Col == Col(ngCases, "gxObsShow")) {
    // The grid hands a check box over as text, and anything other than exactly "True" switches the
    // case off.
    D.Cases[static_cast<size_t>(h)].Show = E.Value == "True";
  }
}

void TTabDi::ngDiLinesAfterEdit(TSender E) {
  TDi& D = Di();
  const int32_t d = E.Row + 1;
  if (E.Row < 0 || d > D.nLin || d > TDi::MaxLin) return;
  if (E.Col == Col(ngDiLines, "gxCalc")) D.Lines[static_cast<size_t>(d)].Calc = E.Value == "True";
  else if (E.Col == Col(ngDiLines, "gxLine")) D.Lines[static_cast<size_t>(d)].LIN = E.Value;
}

void TTabDi::ngDiLamsAfterEdit(TSender E) {
  TDi& D = Di();
  const int32_t n = E.Row + 1;
  if (E.Row < 0 || n > D.nLams || n > TDi::MaxLams) return;
  if (E.Col == Col(ngDiLams, "gxLamsCalc")) D.Span(n).Calc = E.Value == "True";
}

void TTabDi::ngDiLamsSelectCell(TSender E) {
  // Kept 0-based as the grid reports it; btDiLamsRepClick adds 1 to reach the span.
  DiLamsCol = E.Col;
  DiLamsRow = E.Row;
}
