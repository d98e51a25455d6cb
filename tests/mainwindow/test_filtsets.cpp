// The FITS tab's filter sets as a user keeps them: a set stored with "set" is offered in the set
// list after "cur", after the CV/ME switch and after the program starts again, and choosing it
// names its maps; sets already in the settings file are offered at the start. A set name the
// settings file cannot hold is refused with a box that names its characters.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "foundation/cvLit.h"
#include "foundation/cvTunes.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/support/HeldJobs.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "support/FocusedInput.h"
#include "support/TestSupport.h"

namespace {

using namespace heldjob;

// The lines of a text (CR LF or LF), empty ones left out.
std::vector<std::string> LinesOf(const std::string& Text) {
  std::vector<std::string> r;
  std::string cur;
  for (char c : Text) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!cur.empty()) r.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) r.push_back(cur);
  return r;
}

class FiltSets : public HeldJobTest {
 protected:
  // A set stored in the settings file before the program starts, as an earlier run left it.
  void PrepareRoot(mwtest::TRootCopy& R) override {
    const std::string ini = R.File("cvtunes.ini");
    testsupport::WriteFile(ini, testsupport::ReadFile(ini) +
                                    "FiltCV|kept|CONT=1\nFiltME|theirs|CONT=1\n");
  }
  TTabFITS& F() { return Corvesta->FITSTab(); }
  bool Offered(const std::string& Set) {
    for (int i = 0; i < F().cb_FiltSet->ItemCount(); ++i)
      if (F().cb_FiltSet->Item(i) == Set) return true;
    return false;
  }
  std::string Items() {
    std::string s;
    for (int i = 0; i < F().cb_FiltSet->ItemCount(); ++i) s += "[" + F().cb_FiltSet->Item(i) + "]";
    return s;
  }
  // The filter page shown, as the user reaches the set list.
  void ShowFilterPage() {
    for (QWidget* p = F().cb_FiltSet; p; p = p->parentWidget())
      if (auto* tw = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget()
                                                                 : nullptr);
          tw && tw->indexOf(p) >= 0)
        tw->setCurrentWidget(p);
    QApplication::processEvents();
    ASSERT_TRUE(F().cb_FiltSet->isVisible());
  }
  void ClickSwitch(QRadioButton* B) {
    focused::Click(B, Qt::LeftButton, {}, B->rect().center());
    QApplication::processEvents();
    ASSERT_TRUE(B->isChecked());
  }
  // The set list opened and Set clicked in it; the maps the box that follows names.
  std::vector<std::string> Choose(const std::string& Set, const char* Shot = nullptr) {
    QComboBox* c = F().cb_FiltSet;
    focused::Focus(c);
    c->showPopup();
    EXPECT_TRUE(QTest::qWaitFor([&] { return c->view()->isVisible(); }, 10000));
    if (Shot) mwtest::Shot(Shot);
    const int row = c->findText(QString::fromStdString(Set));
    EXPECT_GE(row, 0) << Set << " is not offered: " << Items();
    if (row < 0) {
      c->hidePopup();
      return {};
    }
    const size_t before = boxes->Shown().size();
    QWidget* v = c->view()->viewport();
    focused::Click(v, Qt::LeftButton, {},
                   c->view()->visualRect(c->model()->index(row, 0)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes->Shown().size() > before; }, 10000))
        << "choosing " << Set << " showed no box";
    return boxes->Shown().size() > before ? LinesOf(boxes->Shown().back().text)
                                          : std::vector<std::string>{};
  }
  // "cur" pressed.
  void Cur() { Click(F().bt_FITS_cur); }
};

TEST_F(FiltSets, ASetStoredWithSetIsOfferedAndNamesItsMaps) {
  NoReports();
  Corvesta->ShowPage("TabFITS");
  Settle();
  EXPECT_TRUE(Offered("kept")) << "a stored set not offered at the start: " << Items();
  EXPECT_FALSE(Offered("theirs")) << "an ME set offered with CV ticked";
  RunCont();
  if (HasFatalFailure()) return;
  // the session clicked again: the filter page lists the maps of its own file
  ClickSession(kJune);
  if (HasFatalFailure()) return;
  ShowFilterPage();
  if (HasFatalFailure()) return;
  TCvGrid* g = F().ngFO_Filt;
  ASSERT_GE(g->RowCount(), 2) << "the session's own file lists too few maps";
  const int on = g->ColumnByName("gxOn")->Index(), nm = g->ColumnByName("gxFO_Name")->Index();
  // the second map unticked by a double click on its box, as the page takes it
  {
    const TGxRect c = g->GetCellRect(on, 1);
    focused::DClick(g->viewport(), Qt::LeftButton, {},
                    QPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
    QApplication::processEvents();
    ASSERT_FALSE(g->CellAt(on, 1)->GetAsBoolean()) << "the click did not untick the map";
  }
  std::vector<std::string> ticked;
  for (int r = 0; r < g->RowCount(); ++r)
    if (g->CellAt(on, r)->GetAsBoolean()) ticked.push_back(g->CellAt(nm, r)->GetAsText());
  ASSERT_FALSE(ticked.empty());

  // "mine" typed into the set list and stored with "set"
  focused::Focus(F().cb_FiltSet);
  F().cb_FiltSet->lineEdit()->selectAll();
  focused::Keys(F().cb_FiltSet, "mine");
  Click(F().bt_AddFiltSet);
  ASSERT_EQ(App->TunFITS->Get("FiltCV|mine|" + ticked[0]), "1");

  Cur();
  EXPECT_TRUE(Offered("mine")) << "after \"cur\": " << Items();
  EXPECT_TRUE(Offered("kept")) << "after \"cur\": " << Items();
  EXPECT_EQ(Choose("mine", "filtsets_cur"), ticked);

  // the ME sets and back
  ClickSwitch(F().rbME);
  EXPECT_FALSE(Offered("mine")) << "with ME: " << Items();
  EXPECT_TRUE(Offered("theirs")) << "with ME: " << Items();
  EXPECT_EQ(Choose("theirs"), std::vector<std::string>{"CONT"});
  ClickSwitch(F().rbCV);
  EXPECT_TRUE(Offered("mine")) << "after ME and CV: " << Items();
  EXPECT_FALSE(Offered("theirs")) << "after ME and CV: " << Items();

  // the tab shown again
  Corvesta->ShowPage("TabEd");
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  EXPECT_TRUE(Offered("mine")) << "the tab shown again: " << Items();

  // the program closed (its settings written) and started again
  Restart();
  QApplication::processEvents();
  mwtest::WaitStartupEnd();
  NoReports();
  EXPECT_NE(testsupport::ReadFile(root->File("cvtunes.ini"))
                .find("FiltCV|mine|" + ticked[0] + "=1"),
            std::string::npos);
  OpenFITS("2019_06");
  if (HasFatalFailure()) return;
  ShowFilterPage();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Offered("mine")) << "after a restart: " << Items();
  EXPECT_TRUE(Offered("kept")) << "after a restart: " << Items();
  EXPECT_EQ(Choose("mine", "filtsets_restart"), ticked);
  EXPECT_EQ(Choose("kept"), std::vector<std::string>{"CONT"});
}

// A name holding "[", "]", ";", "=" or "|" is refused with a box naming the characters and
// stores nothing; a set stored after it, and one stored before the program started, are offered
// after a restart.
TEST_F(FiltSets, ANameTheSettingsCannotHoldIsRefusedAndHidesNothing) {
  NoReports();
  RunCont();
  if (HasFatalFailure()) return;
  ClickSession(kJune);
  if (HasFatalFailure()) return;
  ShowFilterPage();
  if (HasFatalFailure()) return;
  ASSERT_GE(F().ngFO_Filt->RowCount(), 1);
  auto store = [this](const std::string& Set) {
    focused::Focus(F().cb_FiltSet);
    F().cb_FiltSet->lineEdit()->selectAll();
    focused::Keys(F().cb_FiltSet, QString::fromStdString(Set));
    Click(F().bt_AddFiltSet);
  };
  auto keysOf = [](const std::string& Set) {
    int n = 0;
    for (int i = 0; i < App->TunFITS->Count(); ++i)
      n += (*App->TunFITS->Names)[i].find("|" + Set + "|") != std::string::npos;
    return n;
  };
  struct TCase {
    const char* Name;
    std::string Chars;
  } cases[] = {{"set [1]", "символы [ ]"_cp}, {"a;b", "символ ;"_cp}, {"x=y", "символ ="_cp},
               {"p|q", "символ |"_cp},       {"[x", "символ ["_cp},  {"z]", "символ ]"_cp},
               {"[a=b;c|d]", "символы [ ] ; = |"_cp}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    boxes->Clear();
    store(c.Name);
    ASSERT_EQ(boxes->Shown().size(), 1u) << mwtest::AllBoxes(*boxes);
    const std::string box = boxes->Shown()[0].text;
    EXPECT_NE(box.find("Имя набора фильтров <"_cp + c.Name + "> не принято"_cp), std::string::npos)
        << box;
    EXPECT_NE(box.find(c.Chars + "."), std::string::npos) << box;
    EXPECT_EQ(keysOf(c.Name), 0);
  }
  boxes->Clear();
  store("after");
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  EXPECT_GT(keysOf("after"), 0);

  Restart();
  QApplication::processEvents();
  mwtest::WaitStartupEnd();
  NoReports();
  OpenFITS("2019_06");
  if (HasFatalFailure()) return;
  ShowFilterPage();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Offered("after")) << "after a restart: " << Items();
  EXPECT_TRUE(Offered("kept")) << "after a restart: " << Items();
}

}  // namespace
