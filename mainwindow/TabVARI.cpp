/*
 * Runs the page that shows the current variator, the one held in VariCtx().VARI, as a table of its
 * keys, and lets the user choose it, step it, edit it and print it. The handlers change the
 * variator or the context first and then mostly rebuild the page through FillVARIPage, so the
 * widgets follow the data. The reverse path is the name box, whose text SetCurVARIfromVARIPage
 * turns back into the current variator. Filling_ is shared by the code that writes the step box,
 * so that such a write is not taken for a user's change. ParamRow and ParamCellText carry the last
 * selected cell to the edit, delete and move handlers.
 */
#include "mainwindow/TabVARI.h"

#include "mainwindow/FormCells.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <filesystem>
#include <memory>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvTimeSup.h"
#include "foundation/cvClock.h"
#include "foundation/cvFile.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/JobGate.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "platform/FileErr.h"
#include "synthesis/fit/cvDialogCalc.h"

namespace {

using formcells::CellText;
using formcells::Col;

using formcells::SetCell;

// Without an assigned editor the report is dropped silently.
void ShowPage(const std::string& Title, const TStringList& L) {
  if (EdAssigned(Ed)) Ed->EdLoadSL(Title, &L);
}

}  // namespace

void TTabVARI::RegisterHandlers(platform::THandlerRegistry& H) {
  TCorvestaTab::RegisterHandlers(H);
  CV_HANDLER(H, cbVARI_NameSelect);
  CV_HANDLER(H, edVARI_KChange);
  CV_HANDLER(H, ngParamSelectCell);
  CV_HANDLER(H, ngParamAfterEdit);
  CV_HANDLER(H, btVARIAddKeyClick);
  CV_HANDLER(H, btVariDelKeyClick);
  CV_HANDLER(H, btVariKeyDownClick);
  CV_HANDLER(H, btTestVariClick);
  CV_HANDLER(H, btVariReportAllClick);
  CV_HANDLER(H, btVariReportUseClick);
  CV_HANDLER(H, btVariListParClick);
  CV_HANDLER(H, btVariListVariClick);
  CV_HANDLER(H, btVariListDimClick);
  CV_HANDLER(H, btVariReportDumpClick);
}

void TTabVARI::TabVARIShow(TSender) { FillVARIPage(); }

// Both sides are compared trimmed, so refilling the page finds the entry again instead of adding a
// duplicate; a new entry is stored as given, untrimmed.
int32_t TTabVARI::AddVARIName(const std::string& Entry) {
  const std::string e = TrimCtl(Entry);
  for (int32_t i = 0; i < cbVARI_Name->ItemCount(); ++i)
    if (TrimCtl(cbVARI_Name->Item(i)) == e) return i;
  cbVARI_Name->AddItem(Entry);
  return cbVARI_Name->ItemCount() - 1;
}

void TTabVARI::FormBuilt() {
  // an edit kept while a job runs acts on the variator shown then (the gate's declarations), on
  // its key's line
  ngParam->PlaceRowKey = [this](int R) { return CellText(ngParam, "gxParKey", R); };
}

void TTabVARI::FillVARIPage() {
  Filling_ = true;
  // a name the user is typing into the name box (not yet chosen) stays there
  QLineEdit* typed = cbVARI_Name->lineEdit();
  if (typed && !typed->isModified()) typed = nullptr;
  const QString typing = typed ? typed->text() : QString();
  // The destructor does the clean-up because the fill has an early return when no variator is
  // current: Filling_ must drop and the typed name must come back on that path too.
  struct TDone {
    bool& F;
    QLineEdit* Typed;
    QString Text;
    ~TDone() {
      F = false;
      if (Typed && Typed->text() != Text) {
        // The line edit's parent is blocked while the text goes back, so that it emits nothing for
        // it. setText clears the modified flag, so it is set again; otherwise the next refill
        // would treat the name as not typed and overwrite it.
        const QSignalBlocker hold(Typed->parent());
        Typed->setText(Text);
        Typed->setModified(true);
      }
    }
  } done{Filling_, typed, typing};
  ngParam->ClearRows();
  TVariContext& ctx = VariCtx();
  lbAppQuest->SetCaption(App ? App->sQuest : std::string());
  lbAppKQStep->SetCaption(IntStr(App ? App->iStep : 0));
  lbLVARI_Count->SetCaption(IntStr(ctx.LVARI ? ctx.LVARI->Count() : 0));
  TVARIATOR* V = ctx.VARI;
  if (!V) return;
  if (ctx.LVARI)
    for (int32_t i = 0; i < ctx.LVARI->Count(); ++i) {
      const TVARIATOR* v = ctx.LVARI->Items(i);
      // The item text is the quest, a space and the IQ number, the form VariNameSplit takes apart
      // again when a name is chosen.
      const int32_t item = AddVARIName(v->QUEST + " " + IntStr(v->IQ));
      if (v->QUEST == V->QUEST && v->IQ == V->IQ) cbVARI_Name->SetItemIndex(item);
    }
  // A variator that has steps but none chosen yet is put on step 1, so the fill can change the
  // variator itself.
  if (V->KIdx < 1 && V->NK >= 1) V->KIdx = 1;
  const std::string name = V->QUEST + " " + IntStr(V->IQ);
  cbVARI_Name->SetText(name);
  lbVARI_Name->SetCaption(name);
  edVARI_K->SetValue(V->KIdx);
  lbVARI_N->SetCaption("/ " + IntStr(V->NK));
  lbVARI_Count->SetCaption(IntStr(V->Count()));
  if (V->Count() > 0) ngParam->AddRows(V->Count());
  // Records count from 1 and table rows from 0, so record 1 lands in row 0.
  for (int32_t j = 1; j <= V->Count(); ++j) {
    const TVariRec* r = V->Rec(j);
    const int row = j - 1;
    const int32_t n = r->NVals();
    SetCell(ngParam, "gxParKey", row, r->Key);
    SetCell(ngParam, "gxParJ", row, IntStr(j));
    SetCell(ngParam, "GxParC", row, IntStr(r->Kind));
    SetCell(ngParam, "gxParLidx", row, IntStr(r->LIdx));
    SetCell(ngParam, "gxParNUse", row, IntStr(r->NUse));
    SetCell(ngParam, "gxParN", row, IntStr(n));
    // False when the step lies outside 1..NK, for instance when NK is 0; then only keys with a
    // single value can show one, and the others get an empty cell.
    const bool k = V->KIdx >= 1 && V->KIdx <= V->NK;
    // shown, not read: the use count stays
    SetCell(ngParam, "gxParVal", row, k || n == 1 ? V->PeekJKS(j, V->KIdx) : std::string());
    // The value index is 1 for a key with one value, with LIdx 0, or without a valid step; only
    // otherwise does it depend on the current step.
    SetCell(ngParam, "gxParI", row,
            IntStr(n == 1 || r->LIdx == 0 || !k ? 1 : V->DimValIdx(r->LIdx, V->KIdx)));
    SetCell(ngParam, "gxParTime", row, MsToHMSms(r->Stamp));
  }
}

// The result replaces the current variator even when the lookup fails, so a name that is not found
// leaves the context with none and callers must test for null.
TVARIATOR* TTabVARI::SetCurVARIfromVARIPage() {
  std::string quest;
  int32_t step = 1;
  VariNameSplit(cbVARI_Name->Text(), quest, step);
  TVariContext& ctx = VariCtx();
  ctx.VARI = ctx.LVARI ? ctx.LVARI->GetIQuestVARI(quest, step) : nullptr;
  return ctx.VARI;
}

void TTabVARI::cbVARI_NameSelect(TSender) {
  // (the name chosen: the box follows the variator shown again)
  if (QLineEdit* e = cbVARI_Name->lineEdit()) e->setModified(false);
  if (!SetCurVARIfromVARIPage())
    WARNAbs("VARI.QUEST=<" + cbVARI_Name->Text() + ">.? = NIL!");
  FillVARIPage();
}

void TTabVARI::edVARI_KChange(TSender) {
  if (Filling_ || !TimeSup) return;
  // the step is set on the variator shown now, or not at all (a job may end meanwhile)
  const platform::TPlaceOwner owner = platform::PlaceOwnerOf(edVARI_K);
  // What the box refers to is captured now and compared when the timer fires; if another object is
  // shown by then, the step is refused with a warning instead of landing on the wrong variator.
  const platform::TShownObject then = owner ? owner() : platform::TShownObject();
  TimeSup->ArmTimer("variK", 901, [this, owner, then](int32_t) {
    TimeSup->DelTimer("variK");
    jobgate::PassTimer("variK", [this, owner, then] {
      if (owner && !(owner() == then)) {
        WARNAbs("edVARI_K: показан теперь "_cp + owner().Words + ", а не "_cp + then.Words +
                " - шаг не изменён"_cp);
        return;
      }
      BusStop();
      struct TRestart {
        // A destructor restarts the bus, so it also runs again when the step change throws.
        ~TRestart() { BusStart(); }
      } restart;
      edVARI_KonChange();
    });
  });
}

// The step is clamped to 1..NK, the upper bound last: with NK 5, an entry of 9 gives 5 and 0 gives
// 1, while NK 0 gives 0.
void TTabVARI::edVARI_KonChange() {
  TVARIATOR* V = VariCtx().VARI;
  if (!V) return;
  int32_t k = edVARI_K->Value();
  if (k < 1) k = 1;
  if (k > V->NK) k = V->NK;
  V->KIdx = k;
  // Writing the clamped value back could raise the change handler, which returns at once while
  // Filling_ is set and so arms no new timer.
  Filling_ = true;
  edVARI_K->SetValue(k);
  Filling_ = false;
  FillVARIPage();
}

// The cell's text is kept as it was before editing; ngParamAfterEdit needs it to tell a real
// change from an edit that left the text alone.
void TTabVARI::ngParamSelectCell(TSender E) {
  ParamCol = E.Col;
  ParamRow = E.Row;
  TCell* c = E.Col >= 0 && E.Row >= 0 ? ngParam->Cell(E.Col, E.Row) : nullptr;
  ParamCellText = c ? c->GetAsText() : std::string();
}

// Only two columns act on the variator: a new index in gxParI moves the current step, and a new
// text in gxParVal updates the key's value. The key is read from the row's own cell.
void TTabVARI::ngParamAfterEdit(TSender E) {
  TVARIATOR* V = VariCtx().VARI;
  if (!V || E.Row < 0) return;
  const std::string text = E.Value;
  if (text == ParamCellText) return;
  const std::string key = CellText(ngParam, "gxParKey", E.Row);
  if (E.Col == Col(ngParam, "gxParI")) {
    // Both the old and the new text must parse as integers and differ, or the edit is ignored.
    int32_t c1 = 0, c2 = 0;
    (void)ValIntCode(ParamCellText, c1);
    int32_t b = ValIntCode(text, c2);
    if (c1 != 0 || c2 != 0 || ValIntOr0(ParamCellText) == b) return;
    const int32_t n = ValIntOr0(CellText(ngParam, "gxParN", E.Row));
    // The index is held within the key's number of values: with 3 values, typing 7 asks StepK for
    // 3. The step box then takes the resulting KIdx.
    if (b < 1) b = 1;
    if (b > n) b = n;
    V->StepK(key, b);
    Filling_ = true;
    edVARI_K->SetValue(V->KIdx);
    Filling_ = false;
  } else if (E.Col == Col(ngParam, "gxParVal")) {
    V->UpDate(key, text, UniqueTick());
  }
  ParamCellText = text;
}

void TTabVARI::btVARIAddKeyClick(TSender) {
  TVARIATOR* V = SetCurVARIfromVARIPage();
  if (!V) {
    WARNAbs("VARI.QUEST=<" + cbVARI_Name->Text() + ">.? = NIL!");
    return;
  }
  std::string key = TrimCtl(edVARINewKey->Text());
  if (key.empty()) {
    WARNAbs("Add Key: не задан ключ (поле New Key)"_cp);
    return;
  }
  // Keys carry a leading #, added when the user leaves it out: key abc with value 5 goes to AddP
  // as "#abc 5".
  if (key[0] != '#') key = "#" + key;
  V->AddP(key + " " + edVARINewVal->Text());
  FillVARIPage();
}

void TTabVARI::btVariDelKeyClick(TSender) {
  TVARIATOR* V = SetCurVARIfromVARIPage();
  if (!V) {
    WARNAbs("VARI.QUEST=<" + cbVARI_Name->Text() + ">.? = NIL!");
    return;
  }
  // The remembered row can outlive the table it was picked in, so it is checked against the
  // present row count.
  if (ParamRow < 0 || ParamRow >= ngParam->RowCount()) {
    WARNAbs("Del Key: в таблице не выбрана строка"_cp);
    return;
  }
  // The record is found by its key text, not by its row number; an unknown key deletes nothing and
  // the page is just refilled.
  const int32_t j = V->KeyIdx(CellText(ngParam, "gxParKey", ParamRow));
  if (j > 0) V->DelJ(j);
  FillVARIPage();
}

void TTabVARI::btVariKeyDownClick(TSender) {
  TVARIATOR* V = VariCtx().VARI;
  if (!V || ParamRow < 0 || ParamRow >= ngParam->RowCount()) return;
  const int32_t j = ValIntOr0(CellText(ngParam, "gxParJ", ParamRow));
  // The last record has nothing below it, and a J cell that does not parse reads as 0, so both
  // leave the order alone.
  if (j < 1 || j >= V->Count()) return;
  V->ExchangeJ(j);
  FillVARIPage();
}

void TTabVARI::btTestVariClick(TSender) {
  if (!App) return;
  TVariContext& ctx = VariCtx();
  if (!ctx.LVARI) return;
  const std::string quest = App->sQuest;
  // The file of the present step is preferred, then the one without a step: quest Q at step 2
  // tries ONE/Q.2.DAT, then ONE/Q.DAT. With neither, the variator already in the list is used.
  std::string file = FindNoCase(App->sProjDir, "ONE/" + quest + "." + IntStr(App->iStep) + ".DAT");
  if (!platform::IsRegularFile(file)) file = FindNoCase(App->sProjDir, "ONE/" + quest + ".DAT");
  if (platform::IsRegularFile(file)) ctx.LVARI->LoadFromFile(quest, file, false);
  ctx.VARI = ctx.LVARI->GetQuestVARI(quest);
  TVARIATOR* V = ctx.VARI;
  if (!V) return;
  App->iStep = ctx.LVARI->CountQuest(quest);
  std::vector<std::string> lines{"VARI.Count=" + IntStr(V->Count())};
  auto add = [&](const std::unique_ptr<TStringList>& L) {
    if (L)
      for (int i = 0; i < L->Count(); ++i) lines.push_back((*L)[i]);
  };
  add(V->ParList());
  add(V->VariantList());
  lines.push_back("Полный отчет :"_cp);
  add(V->CtrlTextAll());
  MemoVari->SetLines(lines);
  FillVARIPage();
}

// Reports its own warning before returning null, so callers simply stop. A variator with a single
// record counts as not filled.
TVARIATOR* TTabVARI::ReportVari() {
  TVARIATOR* V = VariCtx().VARI;
  if (!V) {
    WARNAbs("Список VARI не создан"_cp);
    return nullptr;
  }
  if (V->Count() <= 1) {
    WARNAbs("Список VARI не заполнен"_cp);
    return nullptr;
  }
  return V;
}

void TTabVARI::btVariReportAllClick(TSender) {
  if (TVARIATOR* V = ReportVari())
    if (auto L = V->CtrlTextAll()) ShowPage("VARI.ReportAll", *L);
}

void TTabVARI::btVariReportUseClick(TSender) {
  TVARIATOR* V = ReportVari();
  if (!V) return;
  auto L = V->CtrlTextUse();
  if (!L || L->Count() == 0) {
    WARNAbs("В списоке VARI нет параметров, использованных в текущем расчете"_cp);
    return;
  }
  ShowPage("VARI.ReportUse", *L);
}

void TTabVARI::btVariListParClick(TSender) {
  if (TVARIATOR* V = ReportVari())
    if (auto L = V->ParList()) ShowPage("VARI.ListPars", *L);
}

void TTabVARI::btVariListVariClick(TSender) {
  TVARIATOR* V = ReportVari();
  if (!V) return;
  auto L = V->VariantList();
  if (!L || L->Count() == 0) {
    WARNAbs("В списке VARI нет параметров, которые варьируются"_cp);
    return;
  }
  ShowPage("VARI.ListVari", *L);
}

void TTabVARI::btVariListDimClick(TSender) {
  if (TVARIATOR* V = ReportVari())
    if (auto L = V->MultiKeys()) ShowPage("VARI.ListDims", *L);
}

// Does not go through ReportVari, so it also works with no variator or list. A current variator
// found in the list is written as its index only; one outside it gets its own dump.
void TTabVARI::btVariReportDumpClick(TSender) {
  TVariContext& ctx = VariCtx();
  TStringList L;
  L.Add("LVARI:---------------");
  if (ctx.LVARI)
    if (auto d = ctx.LVARI->Dump())
      for (int i = 0; i < d->Count(); ++i) L.Add((*d)[i]);
  L.Add("");
  L.Add("CURRENT VARI:----------------");
  if (!ctx.VARI) {
    L.Add(" NOT ASSIGNED !!!");
  } else {
    const int32_t i = ctx.LVARI ? ctx.LVARI->IndexOfVARI(ctx.VARI) : -1;
    if (i >= 0) {
      L.Add(" = LVARI[" + IntStr(i) + "]");
    } else if (auto d = ctx.VARI->ReportDump()) {
      for (int k = 0; k < d->Count(); ++k) L.Add((*d)[k]);
    }
  }
  ShowPage("LVARI.VARI.ReportDump", L);
}
