// A column pasted into a longer table through the Texts tab: the panel's "cP" and "xI" and the
// table panel's "Paste" of a right-aligned column (every line starting with a blank) leave the
// numbers of the other columns as they were, and the file saved at the leave holds them so.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "foundation/cvTunes.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/Clipboard.h"
#include "platform/qt/QtMemo.h"
#include "support/FocusedInput.h"

namespace {

class ColumnPaste : public mwtest::ProgramTest {
 protected:
  static std::vector<std::string> LinesOf(const std::string& Bytes) {
    std::vector<std::string> L;
    size_t b = 0;
    for (size_t e = Bytes.find('\n'); e != std::string::npos; e = Bytes.find('\n', b)) {
      std::string s = Bytes.substr(b, e - b);
      if (!s.empty() && s.back() == '\r') s.pop_back();
      L.push_back(s);
      b = e + 1;
    }
    if (b < Bytes.size()) L.push_back(Bytes.substr(b));
    return L;
  }
};


TEST_F(ColumnPaste, ARightAlignedColumnKeepsItsNeighboursInTheSavedFile) {
  TTabEd& T = Corvesta->EdTab();
  platform::QtMemo* memo = T.MemoEd;
  App->TunCommon->SetFlag("EdEnabled", true);
  Corvesta->ShowPage("TabDebug");
  Corvesta->ShowPage("TabEd");
  mwtest::SettleJobsAndPosted();
  const std::string file = root->File("cols.txt");
  const std::string bytes = "  x   y\r\n  1   3\r\n  2   5\r\n  4   6\r\n";
  auto tablePaste = [&T] {
    T.EdTuneListShow();
    T.cbEdCTRL->SetItemIndex(1);
    T.cbEdCTRLChange({});
    QApplication::processEvents();
    T.cbEdColumnAct->SetItemIndex(3);
    Click(T.btedActColumn);
  };
  ASSERT_EQ(T.cbEdColumnAct->Item(3), "Paste");
  struct TCase {
    const char* Road;
    std::function<void()> Press;
    const char* Clip;
    std::vector<std::string> Saved;
  };
  const std::vector<std::string> whole = {"  x 10   y", "  1 20   3", "  2  0   5", "  4  0   6"};
  const std::vector<std::string> decimals = {"  x 1.5   y", "  1 2.5   3", "  2   0   5",
                                             "  4   0   6"};
  const auto panel = [](const char* Code) { return [Code] { mwtest::ClickPanelField(Code); }; };
  const TCase cases[] = {
      {"panel cP", panel("cP"), " 10\r\n 20\r\n", whole},
      {"panel cP, decimals", panel("cP"), " 1.5\r\n 2.5\r\n", decimals},
      {"panel xI", panel("xI"), " 10\r\n 20\r\n", whole},
      {"panel xI, decimal commas", panel("xI"), " 1,5\r\n 2,5\r\n", decimals},
      {"tables Paste", tablePaste, " 10\r\n 20\r\n", whole},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Road);
    testsupport::WriteFile(file, bytes);
    T.edFile->SetText(file);
    Click(T.btOpen);
    mwtest::SettleJobsAndPosted();
    ASSERT_EQ(memo->Lines(), LinesOf(bytes));
    // the caret on the y column of the first data row
    ASSERT_TRUE(focused::Focus(memo));
    memo->SetCaret(1, 6);
    Ed->UpdateStatus();
    platform::SetClipboardText(c.Clip);
    c.Press();
    if (HasFatalFailure()) return;
    mwtest::SettleJobsAndPosted();
    EXPECT_EQ(memo->Lines(), c.Saved);
    // the leave saves the text
    Click(T.btSysDirs);
    mwtest::SettleJobsAndPosted();
    EXPECT_EQ(LinesOf(testsupport::ReadFile(file)), c.Saved);
  }
  platform::SetClipboardText("");
}

}  // namespace
