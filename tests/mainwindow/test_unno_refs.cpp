// Profiles freed while something still names them. The Dialog tab's CALC links each computed
// profile of "dia" to its observation of "sun69"; reading "sun69" again frees those observations:
// the computed profiles then name none (the Unno tab's one-profile report says "URef = NIL") and
// the next CALC links them to the new ones. The Unno tab's CF/RF job works on copies of its quest
// step: profiles freed while it runs take nothing, the others take what it measured on them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/AppLinks.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabDialog.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVemo.h"
#include "support/FocusedInput.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"
#include "synthesis/profiles/cvUnnoTable.h"

namespace {

class UnnoRefs : public mwtest::ProgramTest {
 protected:
  static std::string EdText() {
    std::string t;
    for (const std::string& l : Corvesta->EdTab().MemoEd->Lines()) t += l + "\n";
    return t;
  }
  // The list's profiles of a quest, by their index.
  static std::vector<int32_t> OfQuest(const std::string& Quest) {
    std::vector<int32_t> r;
    for (int32_t i = 0; i < LUNNO->Count(); ++i)
      if (LUNNO->Items(i)->QUEST == Quest) r.push_back(i);
    return r;
  }
  // Every reference a profile holds is a profile of the list.
  static std::string StrayRefs() {
    std::set<const TUNNO*> in;
    for (int32_t i = 0; i < LUNNO->Count(); ++i) in.insert(LUNNO->Items(i));
    std::string bad;
    for (int32_t i = 0; i < LUNNO->Count(); ++i)
      if (LUNNO->Items(i)->URef && !in.count(LUNNO->Items(i)->URef)) bad += IntStr(i) + " ";
    return bad;
  }
  static int32_t Linked(const std::string& Quest) {
    int32_t n = 0;
    for (int32_t i : OfQuest(Quest)) n += LUNNO->Items(i)->URef != nullptr;
    return n;
  }
  // With CORVESTA_SHOTS set, the window as it stands is saved there.
  static void Shot(const std::string& Name) {
    const char* d = std::getenv("CORVESTA_SHOTS");
    if (!d) return;
    QApplication::processEvents();
    QTest::qWait(30);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QString file = QString(d) + "/" + QString::fromStdString(Name);
    if (std::getenv("CORVESTA_WM") && screen) screen->grabWindow(0).save(file);
    else Corvesta->grab().save(file);
  }
  void Calc() {
    TTabDialog& D = Corvesta->DialogTab();
    Corvesta->ShowPage("TabDialog");
    const int before = D.CalcsDrawn;
    Click(D.btCalc);
    D.Jobs.Wait();
    QApplication::processEvents();
    ASSERT_EQ(D.CalcsDrawn, before + 1) << mwtest::AllBoxes(*boxes) << EdText();
  }
};

TEST_F(UnnoRefs, ObservationsReadAgainAfterACalcLeaveNoReferenceBehind) {
  RunQuest("dia");
  Calc();
  ASSERT_GT(Linked("dia"), 0);
  EXPECT_EQ(StrayRefs(), "");
  // the observations read anew: the ones the computed profiles named are freed
  RunQuest("sun69");
  ASSERT_FALSE(OfQuest("sun69").empty()) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(StrayRefs(), "");
  EXPECT_EQ(Linked("dia"), 0);
  // the one-profile report of a computed profile names no reference
  Corvesta->ShowPage("TabUnno");
  TTabUnno& U = Corvesta->UnnoTab();
  auto* one = Corvesta->Registry.As<platform::TComboBox>("cbOneCont");
  ASSERT_TRUE(one);
  const int32_t dia = OfQuest("dia").front();
  ASSERT_LT(dia, one->ItemCount());
  one->SetItemIndex(dia);
  U.btUnnoOnePrint->Click();
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), "1 Unno") << mwtest::AllBoxes(*boxes);
  EXPECT_NE(EdText().find("URef = NIL"), std::string::npos) << EdText();
  Shot("uref_nil.png");
  // CALC again: the computed profiles name the new observations
  Calc();
  EXPECT_GT(Linked("dia"), 0);
  EXPECT_EQ(StrayRefs(), "");
  for (int32_t i : OfQuest("dia")) {
    if (const TUNNO* r = LUNNO->Items(i)->URef) {
      EXPECT_EQ(r->QUEST, "sun69");
    }
  }
}

// "RI" blurred at 2 km/s along the probe layer of "cfrf": a profile of the quest freed while the
// job runs takes nothing back; the others come back blurred, as the job measured them, and the
// functions are stored as from the whole step.
TEST_F(UnnoRefs, ResponseFunctionJobReadsCopiesAndGivesBackByNumber) {
  RunQuest("cfrf");
  ASSERT_EQ(LUNNO->Count(), 92) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Corvesta->UnnoTab();
  ASSERT_GT(T.ngUnno->RowCount(), 0);
  platform::TFormEventArgs sel;
  sel.Col = UnnoColumnIndex("GxURI");
  sel.Row = 0;
  T.ngUnnoSelectCell(sel);
  T.edsId->SetText("RI|Vma=2km/s");
  TLVEMO* keeper = CalcCtx().LVEMO;
  ASSERT_NE(keeper, nullptr);
  const int32_t before = keeper->Count();
  for (int32_t i = 0; i < LUNNO->Count(); ++i) ASSERT_EQ(LUNNO->Items(i)->VmaCur, 0);
  const int64_t goneNo = LUNNO->Items(91)->AddNo;
  T.btCFRF->Click();
  ASSERT_TRUE(T.Jobs.Busy());
  // another hand frees the step's last profile while the job reads
  LUNNO->DeleteAt(91);
  T.Jobs.Wait();
  QApplication::processEvents();
  EXPECT_EQ(keeper->Count(), before + 3) << mwtest::AllBoxes(*boxes);
  ASSERT_EQ(LUNNO->Count(), 91);
  for (int32_t i = 0; i < LUNNO->Count(); ++i) {
    EXPECT_NE(LUNNO->Items(i)->AddNo, goneNo);
    EXPECT_NEAR(LUNNO->Items(i)->VmaCur, 2.0, 1e-6) << i;
    EXPECT_FALSE(LUNNO->Items(i)->UIC.empty()) << i;
  }
  // the stored function of the first slice is the one the list itself gives now
  const TVEMO* f = nullptr;
  for (int32_t i = 0; i < keeper->Count(); ++i) {
    const TVEMO* v = keeper->Items(i);
    if (v->sIdV.find("#H=0|") != std::string::npos &&
        v->sIdV.find("Vma=2km/s") != std::string::npos)
      f = v;
  }
  ASSERT_NE(f, nullptr);
  TARe x, y;
  ASSERT_TRUE(LUNNO->ExtractCFRF("RI|Vma=2km/s", "cfrf", x, y, 1, 1, ""));
  ASSERT_EQ(f->A.size(), y.size());
  for (size_t k = 1; k < y.size(); ++k) EXPECT_DOUBLE_EQ(f->A[k], y[k]) << k;
  Shot("cfrf_after.png");
}

}  // namespace
