// Every label of every window of the program shows its text whole after a session: the scan
// loaded, a pixel's profiles drawn, the maps of two runs computed, listed and shown in the map
// window, HSRA loaded and drawn on the Models tab and its temperature opened in the temperature
// window. The walk opens each tab of the main window and each page of its page controls, and
// reads the labels (and the read-only edits that stand as labels) of every shown window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QAbstractSpinBox>
#include <algorithm>
#include <iostream>
#include <QTabWidget>
#include <QTest>
#include <sstream>
#include <string>
#include <vector>

#include "support/FocusedInput.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FTAnalize.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "platform/qt/FormControls.h"
#include "plotting/qt/cvFMap.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"

namespace {

using mwtest::ProgramTest;

std::string Utf8(const QString& S) { return S.toStdString(); }

struct TCut {
  std::string Window, Name, Text;
  int Need = 0, Have = 0;
};

class LabelsFit : public ProgramTest {
 protected:
  void Settle() {
    Corvesta->FITSTab().Jobs.Wait();
    Corvesta->ModelsTab().Jobs.Wait();
    QApplication::processEvents();
  }
  void Press(QWidget* W) {
    ASSERT_TRUE(W->isVisible()) << Utf8(W->objectName());
    focused::Click(W, Qt::LeftButton, {}, W->rect().center());
    Settle();
  }
  void Fire(const char* Handler, platform::TFormEventArgs E = {}) {
    const auto* h = Corvesta->Handlers.Find(Handler);
    ASSERT_TRUE(h) << Handler;
    (*h)(E);
    Settle();
  }

  // The labels and read-only edits under Root that are shown, each read once.
  void Read(QWidget* Root, const std::string& Window, std::vector<QWidget*>& Seen,
            std::vector<TCut>& Cut) {
    std::vector<QWidget*> all{Root};
    for (QWidget* W : Root->findChildren<QWidget*>()) all.push_back(W);
    for (QWidget* W : all) {
      if (!W->isVisible() || std::find(Seen.begin(), Seen.end(), W) != Seen.end()) continue;
      const auto* L = qobject_cast<QLabel*>(W);
      const auto* E = qobject_cast<QLineEdit*>(W);
      // (an edit inside a combo or spin box is that box's own)
      if (!L && !(E && E->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(E->parentWidget()) &&
                  !qobject_cast<QComboBox*>(E->parentWidget())))
        continue;
      Seen.push_back(W);
      const QString whole = platform::CutText(W);
      if (whole.isEmpty()) continue;
      // a map's description (the panel's comment, the line under the map list) is a free text:
      // cut there, whole in its hint
      if ((W->objectName() == "lbFIOCom" || W->objectName() == "lbFO") &&
          platform::HintShown(W).startsWith(whole))
        continue;
      Cut.push_back({Window, Utf8(W->objectName()), Utf8(whole), platform::TextWidthNeeded(W),
                     W->width()});
    }
  }
  // Every page of the page controls under Root opened in turn and read.
  void ReadPages(QWidget* Root, const std::string& Window, std::vector<QWidget*>& Seen,
                 std::vector<TCut>& Cut) {
    Read(Root, Window, Seen, Cut);
    for (QTabWidget* pages : Root->findChildren<QTabWidget*>()) {
      if (!pages->isVisible() || pages == Corvesta->PageControl) continue;
      const int was = pages->currentIndex();
      for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        Read(pages->widget(i), Window, Seen, Cut);
      }
      pages->setCurrentIndex(was);
      QApplication::processEvents();
    }
  }
};

TEST_F(LabelsFit, EveryLabelOfEveryWindowShowsItsTextWhole) {
  TTabFITS& T = Corvesta->FITSTab();
  // 1. the scan
  ASSERT_EQ(mwtest::LoadScan(root->File("FITS")), 24) << mwtest::AllBoxes(*boxes);
  // 2. a pixel's profiles in the picture window
  T.edFITSiX->SetText("6");
  T.edFITSiY->SetText("47");
  T.cb_FITS3->SetText("IVQU");
  Press(T.btFIT2EdNorm);
  ASSERT_TRUE(FPict && FPict->isVisible());
  // 3. the maps of two runs, listed and shown in the map window
  for (int run = 0; run < 2; ++run) {
    T.btRunFOs->click();
    Settle();
  }
  platform::TFormEventArgs e;
  e.Col = T.ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
  e.Row = 0;
  T.ngFITS_YMCellClick(e);
  Fire("btLoadAllClick");
  ASSERT_GT(T.ngFIO->RowCount(), 0) << mwtest::AllBoxes(*boxes);
  T.cbMap->SetChecked(true);
  platform::TFormEventArgs s;
  s.Sender = T.ngFIO;
  s.Control = "ngFIO";
  s.Col = T.ngFIO->ColumnByName("GxFIO_Name")->Index();
  s.Row = mwtest::MapListRow("LIV1");
  ASSERT_GE(s.Row, 0);
  Fire("ngFIOSelectCell", s);
  ASSERT_TRUE(FMap && FMap->isVisible());
  // a model: HSRA loaded and its temperature drawn on the Models tab, then opened in the
  // temperature window
  Corvesta->ShowPage("TabModels");
  TTabModels& M = Corvesta->ModelsTab();
  Settle();
  M.cbModNam->SetText("HSRA");
  Press(M.btVeMoLoad);
  ASSERT_TRUE(Keeper().HasMod("HSRA")) << mwtest::AllBoxes(*boxes);
  Press(M.btVeDraw);
  TVEMO* t = Keeper().FindVeMo("T", "HSRA", "", 1);
  if (t && OpenTAnalize(t)) QApplication::processEvents();

  // the walk: the main window tab by tab, then every other shown window
  std::vector<QWidget*> seen;
  std::vector<TCut> cut;
  const std::string back = Corvesta->ActivePageName();
  for (int i = 0; i < Corvesta->PageControl->count(); ++i) {
    QWidget* sheet = Corvesta->PageControl->widget(i);
    Corvesta->ShowPage(Utf8(sheet->objectName()));
    QApplication::processEvents();
    ReadPages(sheet, "Corvesta/" + Utf8(sheet->objectName()), seen, cut);
  }
  Corvesta->ShowPage(back);
  QApplication::processEvents();
  ReadPages(Corvesta, "Corvesta", seen, cut);
  int windows = 1;
  for (QWidget* W : QApplication::topLevelWidgets()) {
    if (W == Corvesta || !W->isVisible() || W->windowType() == Qt::Popup ||
        W->windowType() == Qt::ToolTip)
      continue;
    ++windows;
    ReadPages(W, Utf8(W->objectName().isEmpty() ? W->windowTitle() : W->objectName()), seen, cut);
  }
  std::ostringstream out;
  for (const TCut& c : cut)
    out << "  " << c.Window << " " << c.Name << " \"" << c.Text << "\" needs " << c.Need
        << " px, has " << c.Have << "\n";
  std::cout << "[labels] windows " << windows << ", labels read " << seen.size() << ", cut "
            << cut.size() << "\n";
  EXPECT_GE(windows, 4);  // the main, picture, tool and map windows at least
  EXPECT_GT(seen.size(), 300u);
  EXPECT_TRUE(cut.empty()) << cut.size() << " cut:\n" << out.str();
}

}  // namespace
