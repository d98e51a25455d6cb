// The FITS tab on a fresh copy of the bundled root, as a new user meets it: the months, the
// sessions of 2019_06, the session panel, the scan loaded by "Ld" (a job) with the keys that vary,
// a pixel's I±V curves in the picture window, the text table, the 5 x 5 matrix, a header taken
// into the editor and written back; and the refusals of bad input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabTest.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "plotting/cvGraph.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFPict.h"
#include "platform/qt/QtMsgBox.h"
#include "plotting/qt/cvPictWindows.h"
#include "scans/cvFITS.h"
#include "scans/cvLFITS.h"
#include "scans/cvSessions.h"
#include "support/FocusedInput.h"
#include "support/TestSupport.h"

namespace {

using mwtest::ProgramTest;

const std::string kPM = "\xB1";  // "±" in code page 1251

class FITSTab : public ProgramTest {
 protected:
  TTabFITS& Tab() { return Corvesta->FITSTab(); }
  std::string FITSRoot() { return root->File("FITS"); }
  void Open() {
    Corvesta->resize(1241, 756);
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    Tab().edFITSpath->SetText(FITSRoot());
    QApplication::processEvents();
  }
  void Choose(platform::TComboBox* C, const std::string& Item) {
    int i = 0;
    while (i < C->ItemCount() && C->Item(i) != Item) ++i;
    ASSERT_LT(i, C->ItemCount()) << Item;
    C->SetItemIndex(i);
    emit C->activated(i);
    QApplication::processEvents();
  }
  std::string Cell(const char* Col, int Row) {
    TCvGrid* g = Tab().ngFITS_YM;
    return g->CellAt(g->ColumnByName(Col)->Index(), Row)->GetAsText();
  }
  void ClickSession(const char* Col, int Row) {
    platform::TFormEventArgs e;
    e.Col = Tab().ngFITS_YM->ColumnByName(Col)->Index();
    e.Row = Row;
    Tab().ngFITS_YMCellClick(e);
  }
  void Month() {
    Open();
    Choose(Tab().cbFITS_YM, "2019_06");
    ASSERT_EQ(Tab().ngFITS_YM->RowCount(), 1) << mwtest::AllBoxes(*boxes);
    ClickSession("GxFITS_DaTi", 0);
  }
  void Load() {
    Tab().btLoadFITS->Click();
    Tab().Jobs.Wait();
    QApplication::processEvents();
  }
  std::vector<std::string> GraphNames() {
    std::vector<std::string> n;
    for (int i = 1; i <= PLOTTER->GraphCount(); ++i) n.push_back(PLOTTER->Graph(i)->Name);
    return n;
  }
};

TEST_F(FITSTab, JourneyFromTheRootToAPixelsProfilesAndHeaders) {
  Open();
  TTabFITS& T = Tab();
  EXPECT_EQ(T.cbFITS_YM->Items(),
            (std::vector<std::string>{"All", "2019", "2019_06", "2019_07"}));
  Choose(T.cbFITS_YM, "2019_06");
  ASSERT_EQ(T.ngFITS_YM->RowCount(), 1) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Cell("GxFITS_DaTi", 0), "20190622_164505");
  EXPECT_EQ(T.ngFITS_YM->CellAt(T.ngFITS_YM->ColumnByName("GxFITS_ME")->Index(), 0)->GetAsBoolean(), true);
  EXPECT_EQ(T.ngFITS_YM->CellAt(T.ngFITS_YM->ColumnByName("GxFITS_CV")->Index(), 0)->GetAsBoolean(), false);
  EXPECT_EQ(Cell("GxFITS_nX", 0), "24");
  EXPECT_EQ(Cell("GxFITS_exp", 0), "4.8");
  EXPECT_EQ(Cell("GxFITS_lat", 0), "7.3");
  EXPECT_EQ(Cell("GxFITS_long", 0), "68.2");
  EXPECT_EQ(Cell("GxFITS_Angle", 0), "22.9");

  // a click fills the session panel (the inversion file's angles and centre, the slit keys)
  ClickSession("GxFITS_DaTi", 0);
  EXPECT_EQ(T.CurSession, "20190622_164505");
  EXPECT_EQ(T.lb_XCEN->Caption(), "-350.0");
  EXPECT_EQ(T.lb_nXp->Caption(), "24");
  EXPECT_EQ(T.lb_Binning->Caption(), "0 1 1");
  EXPECT_EQ(App->TunFITS->Get("s15_last"), "20190622_164505");

  // "Ld": a job; the scan summary, its 24 slit files and the keys that vary in card order
  Load();
  EXPECT_EQ(T.gbLFITS->Caption(), "LFITS  20190622_1645 n=24 ");
  EXPECT_EQ(T.ngFITS->RowCount(), 24);
  EXPECT_EQ(T.cbSrcFITSKey->Items(),
            (std::vector<std::string>{"DATE_OBS", "SLITINDX", "SLITPOS", "XCEN", "DOP_RCV",
                                      "T_SPCCD", "T_FGCCD", "T_CTCCD", "T_SPCEB", "T_FGCEB",
                                      "T_CTCEB"}))
      << mwtest::AllBoxes(*boxes);

  // the pixel (6, 47): I±V as two curves
  T.edFITSiX->SetText("6");
  T.edFITSiY->SetText("47");
  T.cb_FITS3->SetText("I" + kPM + "V");
  const int before = PLOTTER->GraphCount();
  T.btFIT2EdNorm->Click();
  QApplication::processEvents();
  const std::vector<std::string> names = GraphNames();
  ASSERT_EQ(PLOTTER->GraphCount(), before + 2) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(names[static_cast<size_t>(before)], "(6,47)Stokes_I+V(pix)");
  EXPECT_EQ(names[static_cast<size_t>(before) + 1], "(6,47)Stokes_I-V(pix)");
  // I+V and I-V of the pixel are its I plus and minus V: their mean is I (about the continuum)
  const TOneGraph* p = PLOTTER->Graph(before + 1);
  const TOneGraph* m = PLOTTER->Graph(before + 2);
  ASSERT_GE(p->AY.size(), 112u);
  EXPECT_GT((p->AY[1] + m->AY[1]) / 2, 10000.0);
  Corvesta->grab().toImage().save("fitstab_profiles.png");

  // "txt": the table in the editor under its title
  T.btFIT2Ed->Click();
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), "FIT1p 6 47 I" + kPM + "V");
  EXPECT_GT(Corvesta->EdTab().MemoEd->Lines().size(), 100u);

  // N 5: 25 tiles per curve, the pixel itself in tile 13
  Choose(T.cbArrPlotNN, "5");
  T.btFIT2EdNorm->Click();
  QApplication::processEvents();
  std::set<int> tiles;
  int centre = 0;
  for (int i = 1; i <= PLOTTER->GraphCount(); ++i) {
    const TOneGraph* g = PLOTTER->Graph(i);
    if (g->Name.find(")Stokes_I+V(pix)") == std::string::npos || g->Name[1] == '6') continue;
    tiles.insert(g->nXnY_Index);
    if (g->Name == "(0,0)Stokes_I+V(pix)") centre = g->nXnY_Index;
  }
  EXPECT_EQ(tiles.size(), 25u);
  EXPECT_EQ(centre, 13);
  Choose(T.cbArrPlotNN, "1");

  // "Hd" on the inversion file's column, a card taken out, "Hd return": the card count kept
  ClickSession("GxFITS_ME", 0);
  T.btHdRepClick({});
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), "Header");
  std::vector<std::string> h = Corvesta->EdTab().MemoEd->Lines();
  const std::string me = FITSRoot() + "/2019_06/20190622_1645/20190622_164505.fits";
  ASSERT_GT(h.size(), 4u);
  EXPECT_EQ(h[0], me + " 0 " + IntStr(static_cast<int32_t>(h.size()) - 2));
  const size_t cards = h.size() - 2;
  const auto b = std::find_if(h.begin() + 2, h.end(),
                              [](const std::string& L) { return L.rfind("B_ANGLE", 0) == 0; });
  ASSERT_NE(b, h.end());
  h.erase(b);
  Corvesta->EdTab().MemoEd->SetLines(h);
  T.pmYM_HdReturnClick({});
  const std::vector<std::string> back = sessions::HeaderText(me, 0);
  ASSERT_EQ(back.size(), cards + 2) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(back[back.size() - 2].substr(0, 8), "DUMMY000");
}

// One numbering of a pixel: the tab's iX 6, iY 47 ("txt" of I, Q, U, V) is the harness's
// "pixel SCAN 6 47", value for value, on the same copy of the scan.
TEST_F(FITSTab, APixelIsNamedAsTheHarnessNamesIt) {
  Month();
  Load();
  TTabFITS& T = Tab();
  T.edFITSiX->SetText("6");
  T.edFITSiY->SetText("47");
  T.cb_FITS3->SetText("IQUV");
  T.btFIT2Ed->Click();
  QApplication::processEvents();
  ASSERT_EQ(Corvesta->EdTab().edFile->Text(), "FIT1p 6 47 IQUV") << mwtest::AllBoxes(*boxes);
  // the tab's rows: the pixel number, then I Q U V
  std::vector<std::string> shown;
  for (const std::string& l : Corvesta->EdTab().MemoEd->Lines()) {
    int32_t code = 0;
    ValIntCode(WordN(l, 1), code);
    if (code == 0 && !WordN(l, 5).empty())
      shown.push_back(WordN(l, 2) + " " + WordN(l, 3) + " " + WordN(l, 4) + " " + WordN(l, 5));
  }
  ASSERT_EQ(shown.size(), 112u);
  int status = -1;
  const std::string out = testsupport::RunShell(
      std::string("'") + CORVESTA_BATCH + "' pixel '" + FITSRoot() + "/2019_06/20190622_164505' 6 47",
      &status);
  ASSERT_EQ(status, 0) << out;
  std::vector<std::string> printed;
  std::istringstream lines(out);
  for (std::string l; std::getline(lines, l);)
    if (!l.empty() && l[0] != '#')
      printed.push_back(WordN(l, 2) + " " + WordN(l, 3) + " " + WordN(l, 4) + " " + WordN(l, 5));
  EXPECT_EQ(printed, shown);
  // the neighbour along the slit differs: the numbering, not the data, is what is compared
  const std::string next = testsupport::RunShell(
      std::string("'") + CORVESTA_BATCH + "' pixel '" + FITSRoot() + "/2019_06/20190622_164505' 6 48",
      &status);
  EXPECT_NE(next.substr(next.find('\n')), out.substr(out.find('\n')));
}

TEST_F(FITSTab, BadInputIsRefused) {
  Month();
  TTabFITS& T = Tab();
  // no scan yet
  T.btFIT2EdNorm->Click();
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Нужно загрузить список LFITS!"_cp));
  Load();
  struct {
    std::string x, y, sel, says;
  } cases[] = {
      {"6a", "47", "I", "Ошибка в числе в поле iX <6a>"_cp},
      {"6", "", "I", "Ошибка в числе в поле iY <>"_cp},
      {"6", "47", "IVQUD", "В поле IQUV может быть от 1 до 4-х символов!"_cp},
      {"6", "47", "IVX", "В поле IQUV не допустимы символы кроме"_cp},
  };
  for (const auto& c : cases) {
    boxes->Clear();
    T.edFITSiX->SetText(c.x);
    T.edFITSiY->SetText(c.y);
    T.cb_FITS3->SetText(c.sel);
    const int before = PLOTTER->GraphCount();
    T.btFIT2EdNorm->Click();
    EXPECT_TRUE(mwtest::BoxShown(*boxes, c.says)) << c.says << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(PLOTTER->GraphCount(), before);
  }
  // a line option that is no number or lies beyond an int: the message, the options kept; an
  // ordinary one is taken
  const double keep = T.CurLFITS->d6301;
  for (const char* text : {"35o", "1e11", "-1e11", "2147483648", "nan", "inf", "400"}) {
    boxes->Clear();
    T.edd6301->SetText(text);
    T.LFITS_SetOptions();
    const bool taken = std::string(text) == "400";
    EXPECT_EQ(mwtest::BoxShown(*boxes, "Ошибка в числе!"_cp), !taken) << text;
    EXPECT_EQ(T.CurLFITS->d6301, taken ? 400 : keep) << text;
  }
  // "Free": the empty summary
  T.btLFITS_free->Click();
  EXPECT_EQ(T.gbLFITS->Caption(), "LFITS NONE");
  EXPECT_EQ(T.ngFITS->RowCount(), 0);
}

TEST_F(FITSTab, YearsAsAJobAndTheColumnGroups) {
  Open();
  TTabFITS& T = Tab();
  Choose(T.cbFITS_YM, "2019");
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_EQ(T.ngFITS_YM->RowCount(), 2) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Cell("GxFITS_DaTi", 1), "20190703_081000");
  EXPECT_EQ(T.btYM->Caption(), "YM");
  // "YM" goes to the month of the current session and back to its year
  ClickSession("GxFITS_DaTi", 1);
  T.btYM->Click();
  EXPECT_EQ(T.cbFITS_YM->Text(), "2019_07");
  EXPECT_EQ(T.ngFITS_YM->RowCount(), 1);
  // the wide view: "B" stores its own key, its columns follow it
  T.btSesWide->Click();
  EXPECT_EQ(T.btSesWide->Caption(), "<");
  T.btBMom->Click();
  EXPECT_TRUE(T.btBMom->Down());
  EXPECT_EQ(App->TunCommon->Get("FITSYM_B"), "1");
  EXPECT_EQ(App->TunCommon->Get("FITSYM_V"), "");
  EXPECT_TRUE(T.ngFITS_YM->ColumnByName("GxFITS_BML1")->Visible());
  EXPECT_FALSE(T.ngFITS_YM->ColumnByName("GxFITS_dVmi")->Visible());
  T.btBMom->Click();
  EXPECT_EQ(App->TunCommon->Get("FITSYM_B"), "");
  // "P": the grid as a page
  T.btFITS_YMprint->Click();
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), "List_FITS_YM");
}

}  // namespace

namespace {

// A pixel's profile plotted on the FITS tab hands the pixel and its continuum to the Test tab.
TEST_F(FITSTab, APixelsProfileReachesTheTestTab) {
  Month();
  Load();
  TTabFITS& T = Tab();
  T.edFITSiX->SetText("10");
  T.edFITSiY->SetText("4");
  T.cb_FITS3->SetText("I");
  T.btFIT2EdNorm->Click();
  QApplication::processEvents();
  TTabTest& S = Corvesta->TestTab();
  EXPECT_EQ(S.lb_iX->Caption(), "10") << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(S.lb_iY->Caption(), "4");
  EXPECT_GT(std::atof(S.edICont6301->Text().c_str()), 1000.0) << S.edICont6301->Text();
}

}  // namespace

namespace {

// A scan one of whose slit files was damaged on disk after it was written (cut short in its data
// or in its header): one click on a pixel of that file gives one message naming the file and
// what is wrong with it, and nothing is drawn; a pixel of a sound file is drawn as before.
class FITSTabDamaged : public FITSTab, public ::testing::WithParamInterface<int64_t> {
 protected:
  static constexpr int kFile = 6;  // the seventh slit file of the scan (SLITINDX 6)
  std::string damaged;
  void PrepareRoot(mwtest::TRootCopy& R) override {
    namespace fs = std::filesystem;
    const std::vector<std::string> files = mwtest::SlitFiles(R, "FITS/2019_06/20190622_164505");
    ASSERT_GT(files.size(), static_cast<size_t>(kFile));
    damaged = fs::path(files[kFile]).filename().string();
    fs::resize_file(files[kFile], static_cast<uintmax_t>(GetParam()));
  }
};

TEST_P(FITSTabDamaged, APixelClickGivesOneMessageNamingTheFileAndDrawsNothing) {
  Month();
  Load();
  TTabFITS& T = Tab();
  boxes->Clear();
  T.edFITSiX->SetText(IntStr(kFile));
  T.edFITSiY->SetText("47");
  T.cb_FITS3->SetText("I" + kPM + "V");
  const int before = PLOTTER->GraphCount();
  const std::string testPixel = Corvesta->TestTab().lb_iX->Caption();
  ASSERT_NE(FPict, nullptr);
  const bool shown = FPict->isVisible();
  const QImage was = shown ? mwtest::OnScreen(FPict) : QImage();
  Click(T.btFIT2EdNorm);
  ASSERT_EQ(boxes->Shown().size(), 1u) << mwtest::AllBoxes(*boxes);
  const std::string& said = boxes->Shown()[0].text;
  EXPECT_NE(said.find(damaged), std::string::npos) << said;
  for (const char* noise : {"Not Loaded Yet", "PLOTTER", "plotter", "ERROR!"})
    EXPECT_EQ(said.find(noise), std::string::npos) << noise << " in\n" << said;
  EXPECT_EQ(PLOTTER->GraphCount(), before);
  EXPECT_EQ(Corvesta->TestTab().lb_iX->Caption(), testPixel);  // no profile handed over
  // the picture window as it was: not brought up, nothing drawn into it
  EXPECT_EQ(FPict->isVisible(), shown);
  if (shown) {
    EXPECT_TRUE(mwtest::OnScreen(FPict) == was);
  }

  // the next file's pixel: its two curves on the screen where their values put them
  boxes->Clear();
  T.edFITSiX->SetText(IntStr(kFile + 1));
  Click(T.btFIT2EdNorm);
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  ASSERT_EQ(PLOTTER->GraphCount(), before + 2);
  EXPECT_EQ(Corvesta->TestTab().lb_iX->Caption(), IntStr(kFile + 1));
  ASSERT_TRUE(FPict->isVisible());
  mwtest::Replayed(FPict);
  EXPECT_TRUE(mwtest::CurvesWhereValuesPutThem(mwtest::OnScreen(FPict), *PLOTTER));
  mwtest::Shot("fitstab-damaged-" + std::to_string(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(CutShort, FITSTabDamaged, ::testing::Values(int64_t{40000}, int64_t{1000}));

}  // namespace

namespace {

// "Chk Lamb" after the README's first steps: one box naming the positions of both lines of the
// slit file iX, in pixels: the slit means of the half-depth positions, which on the demo scan are
// the means of its generated line centres (truth.txt, in the file's own wavelength scale). The
// same after the continuum and field runs.
TEST_F(FITSTab, ChkLambShowsTheLinePositionsOfTheSlitFile) {
  Month();
  Load();
  TTabFITS& T = Tab();
  T.edFITSiX->SetText("6");
  T.edFITSiY->SetText("47");
  T.cb_FITS3->SetText("IVQU");
  T.btFIT2EdNorm->Click();
  QApplication::processEvents();
  ASSERT_TRUE(T.CurLFITS);

  // the generated centres: slit pixels with lines, per slit file
  std::map<int, std::array<double, 3>> sums;  // iX -> sum lam1, sum lam2, count
  {
    std::ifstream truth(FITSRoot() + "/2019_06/20190622_164505/truth.txt");
    ASSERT_TRUE(truth.good());
    for (std::string l; std::getline(truth, l);) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream in(l);
      int x = 0, y = 0, kind = 0;
      double ic = 0, v = 0, l1 = 0, l2 = 0;
      in >> x >> y >> kind >> ic >> v >> l1 >> l2;
      if (kind > 1) continue;  // flat and empty pixels have no line
      auto& s = sums[x];
      s[0] += l1;
      s[1] += l2;
      s[2] += 1;
    }
  }
  auto check = [&](int ix, const char* when) {
    boxes->Clear();
    T.edFITSiX->SetText(IntStr(ix));
    QApplication::processEvents();
    boxes->Clear();
    focused::Click(T.btCheck12Lamb, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(boxes->Shown().size(), 1u) << when << " iX " << ix << "\n"
                                          << mwtest::AllBoxes(*boxes);
    const std::string said = boxes->Shown()[0].text;
    double p1 = 0, p2 = 0;
    ASSERT_EQ(std::sscanf(said.c_str(), "6301 I=%lf 6302 I=%lf", &p1, &p2), 2) << said;
    const TFITS* f = T.CurLFITS->FITSByIndex(ix);
    ASSERT_TRUE(f);
    const auto& s = sums.at(ix);
    const double t1 = f->CRPIX1 + (s[0] / s[2] - f->CRVAL1) / f->CDELT1;
    const double t2 = f->CRPIX1 + (s[1] / s[2] - f->CRVAL1) / f->CDELT1;
    std::cout << "[ shown ] " << when << ", iX " << ix << ": \"" << said << "\", generated "
              << t1 << " " << t2 << "\n";
    EXPECT_NEAR(p1, t1, 0.02) << when << " iX " << ix << ": " << said;
    EXPECT_NEAR(p2, t2, 0.02) << when << " iX " << ix << ": " << said;
    // six significant digits each
    EXPECT_EQ(said, "6301 I=" + ShortSt(6, p1) + " 6302 I=" + ShortSt(6, p2));
  };
  for (int ix : {6, 0, 13, 23}) check(ix, "after Ld");

  // the program's own box on the screen over the tab, closed with OK
  T.edFITSiX->SetText("6");
  boxes->Clear();
  focused::Click(T.btCheck12Lamb, Qt::LeftButton);
  ASSERT_EQ(boxes->Shown().size(), 1u);
  const std::string expected = boxes->Shown()[0].text;
  platform::MsgBoxHandler scripted = platform::SetMsgBoxHandler({});
  platform::InstallQtMsgBoxes();
  std::string onScreen;
  QObject pending;  // takes the timer with it if no box came
  QTimer::singleShot(100, &pending, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    onScreen = box->text().toStdString();
    mwtest::Shot("fitstab-chklamb");
    focused::Click(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  focused::Click(T.btCheck12Lamb, Qt::LeftButton);
  platform::SetMsgBoxHandler(scripted);
  EXPECT_EQ(onScreen, expected);

  // RUN CONT, then RUN LIV on the "Calc" page
  for (const char* stage : {"CONT", "LIV"}) {
    ASSERT_EQ(T.cbFITSrunCase->Text(), stage);
    T.btRunFOs->Click();
    T.Jobs.Wait();
    QApplication::processEvents();
  }
  for (int ix : {6, 17}) check(ix, "after RUN CONT and LIV");
}

}  // namespace
