/*
 * Puts the text editor Ed on a tab: buttons and popup items turn into editor calls, and the
 * editor's callbacks turn into page switches, labels and panel fields. The tab can exist without
 * an editor, so handlers that use Ed test it first. A text asked for by another tab follows a
 * round trip: NoteEdReturnTab stores the asking page, Show reveals the OK button, and btEdOKClick
 * saves, goes back and clears the note. OpenEdFile chooses between running, drawing and opening a
 * file, and sets Ed->Done where the editor's current step is finished.
 */
#include "mainwindow/TabEd.h"

#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/cvCtrlUtil.h"
#include "app/cvDirs.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "foundation/cvFile.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSL.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvTab.h"
#include "linedata/cvDM.h"
#include "linedata/cvInpImport.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FFiltr.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/TestLinks.h"
#include "platform/Clipboard.h"
#include "platform/CodePage.h"
#include "platform/FileErr.h"
#include "plotting/qt/cvPictWindows.h"

void TTabEd::RegisterHandlers(platform::THandlerRegistry& H) {
  TCorvestaTab::RegisterHandlers(H);
  CV_HANDLER(H, btHomeClick);
  CV_HANDLER(H, btFileClick);
  CV_HANDLER(H, btOpenClick);
  CV_HANDLER(H, btEdOKClick);
  CV_HANDLER(H, btSysDirsClick);
  CV_HANDLER(H, Button3Click);
  CV_HANDLER(H, btEdTestClick);
  CV_HANDLER(H, btEdSearcDnClick);
  CV_HANDLER(H, btEdSearcUpClick);
  CV_HANDLER(H, btShowCalculatorClick);
  CV_HANDLER(H, btACEClick);
  CV_HANDLER(H, btFiltClick);
  CV_HANDLER(H, btCancelClick);
  CV_HANDLER(H, btEdExitClick);
  CV_HANDLER(H, btSaveClick);
  CV_HANDLER(H, cbEdCTRLChange);
  CV_HANDLER(H, btJmpClick);
  CV_HANDLER(H, btEnterClick);
  CV_HANDLER(H, btedActColumnClick);
  CV_HANDLER(H, btExcelExportClick);
  CV_HANDLER(H, btExcelImportClick);
  CV_HANDLER(H, pmedSaveClick);
  CV_HANDLER(H, pmedCancelClick);
  CV_HANDLER(H, pmedSetXColClick);
  CV_HANDLER(H, pmedGrClick);
  CV_HANDLER(H, pmedCol2ExClick);
  CV_HANDLER(H, pmedTab2ExClick);
  CV_HANDLER(H, pmedStatClick);
  CV_HANDLER(H, pmedColAlignClick);
  CV_HANDLER(H, pmedSortUpClick);
  CV_HANDLER(H, pmedSortDnClick);
  CV_HANDLER(H, pmedColCutClick);
}

// ---------------------------------------------------------------- tab events

namespace {

// "OK <tab>" keeps its place while hidden, as wide as the longest caption it can take ("OK " and
// a tab's caption), so that nothing beside it moves when it appears or its caption changes.
void ReserveEdOKPlace(QPushButton* B, const platform::TPageControl* Pages) {
  // Without the retained size a layout would close the gap whenever the button is hidden.
  QSizePolicy p = B->sizePolicy();
  p.setRetainSizeWhenHidden(true);
  B->setSizePolicy(p);
  const QString keep = B->text();
  // The qualified call measures with Qt's own button hint, whatever a derived button class
  // overrides.
  int w = B->QPushButton::sizeHint().width();
  // With no page control only the button's present caption is measured.
  for (int i = 0; Pages && i < Pages->count(); ++i) {
    B->setText("OK " + Pages->tabText(i));
    w = std::max(w, B->QPushButton::sizeHint().width());
  }
  // The trial captions were set on the real button, so its own caption has to be put back.
  B->setText(keep);
  B->setFixedWidth(w);
}

}  // namespace

void TTabEd::Show() {
  if (!Ed) return;
  // The editor reads its write permission, current-word and insert modes again, colours the
  // memo and checks the panel fields "RW", "Wd", "IR".
  Ed->Show();
  // Measured anew at each show, so tab captions changed since BuildForm still fit.
  ReserveEdOKPlace(btEdOK, Shell.PageControl);
  // The button appears only while a return tab is noted; otherwise it is hidden but keeps its
  // width.
  btEdOK->setVisible(!sEdReturnTab.empty());
}

void TTabEd::BuildForm(QWidget* F, platform::TFormRegistry& R) {
  // The base builds the controls first; btEdOK does not exist for the next line before that.
  TFormTab::BuildForm(F, R);
  ReserveEdOKPlace(btEdOK, Shell.PageControl);
  // The hook keeps a pointer to this tab, so it may be called only while the tab lives. It lets
  // code that knows only mainlinks start an import here.
  mainlinks::Hooks().RunInpFile.Install([this](const std::string& File) { RunInpFile(File); });
}

void TTabEd::RunInpFile(const std::string& FileName) {
  // Done is set before the job is handed over, so callers that come through the hook need not set
  // it themselves.
  if (Ed) Ed->Done = true;
  auto job = std::make_shared<TJob>("Import " + FileName);
  // The file name is captured by value, so the job does not depend on the caller's string.
  Shell.StartDBJob(job, [FileName](TJob& J, TDM& D) { ImportByInpFile(J, D, FileName); });
}

void TTabEd::Hide() {
  if (Ed) Ed->Hide();
}

// ---------------------------------------------------------------- the editor's callbacks

void TTabEd::OpenEdFile() {
  if (!Ed) return;
  const std::string F = TcvEd::ResolveEdName(Ed->Word);
  const std::string E = ExtUpper(F);
  // Zero-filled and one byte longer than 256, so a full read still ends in a zero.
  char buf[257] = {};
  // A file that cannot be read ends the call with Done untouched.
  if (!FileRd256(F, buf)) return;
  std::string l1, l2;
  SplitTwoLines(buf, l1, l2);
  // A header written in UTF-8 is compared as program text.
  l1 = platform::DecodeTextFile(l1);
  l2 = platform::DecodeTextFile(l2);
  // The header decides before the extension: a ".INP" file whose first line has [CVCTRL] and whose
  // second has GRAPH is played as graphics, not imported. The extension counts only when neither
  // header is found.
  if (l1.find("[CVCTRL]") != std::string::npos) {
    if (l2.find("INPUTDATA") != std::string::npos) {
      // Done is not set in this branch because the member RunInpFile, installed as the hook, does
      // it.
      mainlinks::RunInpFile(F);
    } else if (l2.find("GRAPH") != std::string::npos) {
      mainlinks::PlayGraphicsScript(F);
      Ed->Done = true;
      Shell.ShowPage("TabCORA");
    } else {
      OpenDoc(0, F);
      Ed->Done = true;
    }
  } else if (l1.find("ЧислоКонтуров"_cp) != std::string::npos) {
    Ed->Done = true;
    // A contour is drawn against loaded profiles; with none, the warning replaces both the drawing
    // and the opening of the text, though Done is already set.
    if (mainlinks::ProfileCount() == 0) {
      WARNAbs("Ни одного профиля в программе не загружено, LUNNO.Count=0!"_cp);
      return;
    }
    mainlinks::DrawContourPlot(F);
    Shell.ShowPage("TabCORA");
    OpenDoc(0, F);
  } else if (E == "INP") {
    mainlinks::RunInpFile(F);
  } else {
    OpenDoc(0, F);
    Ed->Done = true;
  }
}

void TTabEd::ShowEdTab() {
  Shell.ShowPage("TabEd");
  FocusByProgram(MemoEd);
}

// Has to run while the asking tab is still the active page, so before ShowEdTab. A call from the
// Texts tab itself keeps the earlier note, otherwise OK would lead back to the editor.
void TTabEd::NoteEdReturnTab() {
  const std::string name = Shell.ActivePageName();
  if (name == "TabEd" || name.empty()) return;
  sEdReturnTab = name;
  // The same "OK " and caption form that ReserveEdOKPlace measured, so the text fits the fixed
  // width. Visibility is left to Show.
  btEdOK->SetCaption("OK " + Shell.PageControl->ActivePage()->Caption());
}

void TTabEd::EdStatusShow(const TEdStatus& S) {
  edJS->SetText(IntStr(S.Line));
  edIP->SetText(IntStr(S.Col));
  lbWordN->SetCaption(IntStr(S.LineWords));
  edColCur->SetText(IntStr(S.WordNo));
  lbCurTT->SetCaption(S.ColInfo);
  lbEdFileEnabled->SetCaption(S.IsFile ? "ФАЙЛ"_cp : "не ФАЙЛ"_cp);
  lbEdHTMLEnabled->SetCaption(S.IsLink ? "HTML" : "не HTML"_cp);
  // The labels above are filled even without the panel; only the logged fields need it.
  if (App && App->Inf) {
    TInf& I = *App->Inf;
    I.LogInt("eY", S.Line);
    I.LogInt("eX", S.Col);
    I.LogInt("tC", S.WordNo);
    I.LogInt("tN", S.LineWords);
    I.LogStr("tt", S.ColInfo);
    if (Ed) {
      I.LogInt("t1", Ed->TabTop);
      I.LogInt("t2", Ed->TabBottom);
    }
  }
  // Called after "tC" is logged, because the caption is made from that field.
  SetXColCaption();
  // rfind with position 0 tests the first character only: a caption starting with F shows the save
  // and cancel items, an empty one hides them.
  const bool isFile = lbKind->Caption().rfind('F', 0) == 0;
  pmedSave->setVisible(isFile);
  pmedCancel->setVisible(isFile);
}

void TTabEd::SetXColCaption() {
  // With nX = 3 and tC = 5 the item reads "X(3)->Set(5)".
  pmedSetXCol->SetCaption("X(" + IntStr(PanelInt("nX")) + ")->Set(" + IntStr(PanelInt("tC")) + ")");
}

void TTabEd::EdTuneListShow() {
  // Positions are relative to the parent, so the list must share the panel's parent before it can
  // take over the panel's place.
  cbEdCTRL->setParent(PanelEdCTRL->parentWidget());
  cbEdCTRL->move(PanelEdCTRL->pos());
  PanelEdCTRL->hide();
  cbEdCTRL->show();
  cbEdCTRL->raise();
}

void TTabEd::EdTuneListHide() {
  cbEdCTRL->hide();
  // The panel takes the chosen entry as its caption, so the choice stays readable once the list is
  // hidden.
  PanelEdCTRL->SetCaption(cbEdCTRL->Text());
  PanelEdCTRL->show();
}

// ---------------------------------------------------------------- top row

void TTabEd::btHomeClick(TSender) {
  if (!EdAssigned(Ed)) return;
  Ed->EnterFile("HOME!", PathJoin(App->sRoot, "cve.dir"), 0, 0);
}

void TTabEd::btFileClick(TSender) {
  if (!EdAssigned(Ed)) return;
  Ed->EnterFile("Поехали!"_cp, platform::CurrentDir(), 0, 0);
}

void TTabEd::btOpenClick(TSender) {
  if (!EdAssigned(Ed)) return;
  Ed->EnterFile("", edFile->Text(), 0, 0);
}

void TTabEd::btEdOKClick(TSender) {
  if (!EdAssigned(Ed)) return;
  // a text that could not be written stays, with the box that says why
  if (!Ed->SaveFile()) return;
  // The page is shown before the note is cleared, since the note holds its name. The cleared note
  // makes the next Show hide the button.
  Shell.ShowPage(sEdReturnTab);
  sEdReturnTab.clear();
  btEdOK->SetCaption("OK");
}

void TTabEd::btSysDirsClick(TSender) {
  if (!EdAssigned(Ed)) return;
  if (!cvDirs) {
    WARNAbs("cvDirs.Report - таблица рабочих директорий не загружена"_cp);
    return;
  }
  const std::unique_ptr<TStringList> R = cvDirs->Report();
  Ed->EdLoadSL("cvDirs.Report", R.get());
}

void TTabEd::Button3Click(TSender) {
  if (!EdAssigned(Ed)) return;
  TStringList L;
  // Works on a copy of the memo's lines and hands the result to the editor, so the memo is not
  // rewritten behind its back.
  for (const auto& s : MemoEd->Lines()) L.Add(s);
  SLTabsToBlanks(&L);
  Ed->EditLines(L.Lines());
}

void TTabEd::btEdTestClick(TSender) {
  if (EdAssigned(Ed)) Ed->ListCurDir();
}

// ---------------------------------------------------------------- search

bool TTabEd::SearchMemo(bool Down) {
  const std::string P = edReply->Text();
  int32_t l0 = 0, c0 = 0;
  MemoCaretPos(MemoEd, l0, c0);
  const int32_t L = l0 + 1, C = c0 + 1;  // the caret's line and column (1-based)
  // Returns the hit counted from From, or 0 for none. In "ab cd ab" with pattern "ab" and the
  // caret at column 1, From is 2, find gives index 6, the result is 6 - 1 + 1 = 6, and the caller
  // goes to column 1 + 6 = 7.
  auto hit = [&](int32_t Line, int32_t From) -> int32_t {  // 1-based position in the rest
    // find matches an empty pattern everywhere; here it counts as not found and ends in the
    // warning.
    if (P.empty()) return 0;
    const std::string t = MemoEd->Line(Line - 1);
    if (From > static_cast<int32_t>(t.size())) return 0;
    const size_t k = t.find(P, static_cast<size_t>(From - 1));
    return k == std::string::npos ? 0 : static_cast<int32_t>(k) - (From - 1) + 1;
  };
  auto go = [&](int32_t Line, int32_t Col) {
    MemoGotoLine(MemoEd, Line, Col);
    // The caret was moved by program, so the status fields are refreshed explicitly.
    if (Ed) Ed->UpdateStatus();
  };
  // The rest of the caret line right of the caret first (so repeated clicks walk the hits).
  if (const int32_t k = hit(L, C + 1)) {
    go(L, C + k);
    return true;
  }
  // Other lines are searched whole, nearest first, and the leftmost hit in a line wins. The search
  // stops at the end of the text in its direction and does not wrap round.
  const int32_t n = MemoEd->LineCount();
  if (Down) {
    for (int32_t i = L + 1; i <= n; ++i)
      if (const int32_t k = hit(i, 1)) {
        go(i, k);
        return true;
      }
  } else {
    for (int32_t i = L - 1; i >= 1; --i)
      if (const int32_t k = hit(i, 1)) {
        go(i, k);
        return true;
      }
  }
  FocusByProgram(MemoEd);
  WARNAbs("шаблон <"_cp + P + (Down ? "> вниз по тексту не найден!"_cp : "> ввверх по тексту не найден!"_cp));
  return false;
}

void TTabEd::btEdSearcDnClick(TSender) { SearchMemo(true); }
void TTabEd::btEdSearcUpClick(TSender) { SearchMemo(false); }

// ---------------------------------------------------------------- bottom row

void TTabEd::btShowCalculatorClick(TSender) { mainlinks::ShowCalculator(); }

void TTabEd::btACEClick(TSender) { testlinks::Hooks().AceOnEdTable(); }

void TTabEd::btFiltClick(TSender) {
  if (!FFiltr) return;
  ShowToolWindow(*FFiltr);
  FFiltr->raise();
}

void TTabEd::btCancelClick(TSender) {
  if (EdAssigned(Ed)) Ed->Reload();
}

void TTabEd::btEdExitClick(TSender) {
  if (EdAssigned(Ed)) Ed->ExitFile();
}

void TTabEd::SaveMemoToFile() {
  // The editor writes the one way of every rewrite (a failed write leaves the old file as it
  // was, a link stays a link, the file keeps its mode) and takes the name as its text's own.
  const std::string name = edFile->Text();
  // A name of blanks only is refused too, before the editor is asked for anything.
  if (TrimSp(name).empty()) throw EInOutError("Save: не задано имя файла (поле edFile пусто)"_cp);
  if (!EdAssigned(Ed)) return;
  std::string err;
  // A failed write becomes an exception carrying the editor's reason, for the button and the popup
  // item alike.
  if (!Ed->SaveAs(name, err))
    throw EInOutError("Save: файл <"_cp + name + "> записать не удалось ("_cp + err + ")");
}

void TTabEd::btSaveClick(TSender) { SaveMemoToFile(); }

// ---------------------------------------------------------------- the control panel's companions

void TTabEd::cbEdCTRLChange(TSender) {
  QWidget* home = PanelEdCTRL->parentWidget();
  // Directly right of the control panel with a gap of one pixel: x = 10 and width 60 give 71. The
  // geometry is usable even while the list covers the hidden panel.
  const QPoint at(PanelEdCTRL->x() + PanelEdCTRL->width() + 1, PanelEdCTRL->y());
  for (platform::TPanel* P : {PanelEdNavigate, PanelEdTable}) {
    P->hide();
    // Qt hides a widget when its parent is set, and move counts from the new parent, so this comes
    // before both the move and the show below.
    P->setParent(home);
    P->adjustSize();
    P->move(at);
  }
  // Entries other than the first two, and no selection (-1), leave both panels hidden.
  platform::TPanel* shown = cbEdCTRL->ItemIndex() == 0   ? PanelEdNavigate
                            : cbEdCTRL->ItemIndex() == 1 ? PanelEdTable
                                                         : nullptr;
  if (shown) {
    shown->show();
    shown->raise();
  }
}

void TTabEd::btJmpClick(TSender) {
  if (EdAssigned(Ed)) Ed->JumpLineCol();
}

void TTabEd::btEnterClick(TSender) {
  if (EdAssigned(Ed)) Ed->EnterFile("", Ed->Word, 0, 0);
}

void TTabEd::btedActColumnClick(TSender) {
  if (!EdAssigned(Ed)) return;
  const std::string t = cbEdColumnAct->Text();
  if (t.empty()) return;
  // Only the first character of the entry is the operation, so the list's texts must begin with
  // their letter. It is stored before ColOpRepeat is called, as pmedColCutClick does with 'C'.
  Ed->ColOpLetter = t[0];
  Ed->ColOpRepeat();
}

void TTabEd::btExcelExportClick(TSender) {
  if (EdAssigned(Ed)) Ed->ExcelExport();
}

void TTabEd::btExcelImportClick(TSender) {
  if (!EdAssigned(Ed)) return;
  // The spreadsheet's cells as an aligned table, inserted before the editor's current line.
  if (TcvEd::NothingToImport(platform::ClipboardText())) return;
  std::unique_ptr<TStringList> L = ClipboardToTab();
  if (L->Count() > 0) Ed->SLImport(L.get(), false);
}

// ---------------------------------------------------------------- the memo's popup menu

void TTabEd::pmedSaveClick(TSender) { SaveMemoToFile(); }

void TTabEd::pmedCancelClick(TSender) {
  if (EdAssigned(Ed)) Ed->Reload();
}

void TTabEd::pmedSetXColClick(TSender) {
  if (EdAssigned(Ed)) Ed->ColOp('O');
}

void TTabEd::pmedGrClick(TSender) { Shell.GrafTab().PlayGraphic(); }

void TTabEd::pmedCol2ExClick(TSender) {
  if (EdAssigned(Ed)) Ed->ColOp('X');
}

void TTabEd::pmedTab2ExClick(TSender) {
  if (EdAssigned(Ed)) Ed->CurTabToClipboard();
}

void TTabEd::pmedStatClick(TSender) {
  // Column numbers start at 1 here, so 0 in "nX" means that no X column is set and the regression
  // is not started.
  if (PanelInt("nX") == 0) {
    WARNAbs("Колонка X не задана!"_cp);
    return;
  }
  mainlinks::ShowCalculator();
  mainlinks::CalcRegression();
}

void TTabEd::pmedColAlignClick(TSender) {
  if (EdAssigned(Ed)) Ed->TablAlign();
}

void TTabEd::pmedSortUpClick(TSender) {
  if (EdAssigned(Ed)) Ed->TablSort(false);
}

void TTabEd::pmedSortDnClick(TSender) {
  if (EdAssigned(Ed)) Ed->TablSort(true);
}

void TTabEd::pmedColCutClick(TSender) {
  if (!EdAssigned(Ed)) return;
  Ed->ColOpLetter = 'C';
  Ed->ColOpRepeat();
}
