// The Debug tab: each switch turns its output on or off and stores its key, the switches come
// back after a restart, the mask field takes hexadecimal only, and "This Memo" shows a job's
// warnings, handed over to the window's thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <thread>

#include "app/cvApp.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvTunes.h"
#include "app/AppLinks.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/Program.h"
#include "mainwindow/TabDebug.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/Dialogs.h"
#include "support/FocusedInput.h"

namespace {

using mwtest::ProgramTest;

class DebugTab : public ProgramTest {
 protected:
  TTabDebug& Tab() { return Corvesta->DebugTab(); }
  void Restart() {
    ProgramTest::Restart();
    QApplication::processEvents();
    mwtest::WaitStartupEnd();
  }
};

TEST_F(DebugTab, EachSwitchSetsTheSinkStoresItsKeyAndSurvivesARestart) {
  Corvesta->ShowPage("TabDebug");
  struct TSwitch {
    platform::TCheckBox* TTabDebug::*Box;
    const char* Key;
    std::function<bool()> On;
  } switches[] = {
      {&TTabDebug::cbMesBox, "SayerQS", [] { return Sayer->qBoxes; }},
      {&TTabDebug::cbMemo, "SayerQI", [] { return Sayer->qHook.load(); }},
      {&TTabDebug::cbWarn, "SayerQW", [] { return Sayer->qWarn; }},
      {&TTabDebug::cbFlush, "SayerQU", [] { return Sayer->qFlushEach; }},
      {&TTabDebug::cbHead, "SayerQH", [] { return Sayer->qCaption; }},
      {&TTabDebug::cbTime, "SayerQT", [] { return Sayer->qPrefix; }},
  };
  for (const TSwitch& s : switches) {
    SCOPED_TRACE(s.Key);
    platform::TCheckBox* box = Tab().*s.Box;
    const bool was = box->Checked();
    Click(box);
    EXPECT_EQ(box->Checked(), !was);
    EXPECT_EQ(s.On(), !was);
    EXPECT_EQ(App->TunCommon->Flag(s.Key), !was);
    Click(box);
    EXPECT_EQ(s.On(), was);
    EXPECT_EQ(App->TunCommon->Flag(s.Key), was);
  }
  // the log file through the form's open dialog; a cancel closes it
  platform::ScriptedDialogs dialogs;
  if (Tab().cbFile->Checked()) Click(Tab().cbFile);  // the project's log closed first
  EXPECT_FALSE(Sayer->qLog);
  const std::string log = root->File("dbg.log");
  dialogs.AnswerFile(log);
  Click(Tab().cbFile);
  EXPECT_TRUE(Sayer->qLog);
  EXPECT_EQ(Sayer->LogName, log);
  EXPECT_TRUE(App->TunCommon->Flag("SayerQF"));
  EXPECT_EQ(App->TunCommon->Get("SayerFName"), log);
  EXPECT_TRUE(Tab().EdDbgFile->isVisible());
  // Any Warn and Time turned over; after a restart every switch is as left
  Click(Tab().cbWarn);
  Click(Tab().cbTime);
  std::vector<bool> left;
  for (const TSwitch& s : switches) left.push_back(s.On());
  left.push_back(Sayer->qLog);
  Restart();
  std::vector<bool> now;
  for (const TSwitch& s : switches) now.push_back(s.On());
  now.push_back(Sayer->qLog);
  EXPECT_EQ(now, left);
  EXPECT_TRUE(Tab().cbFile->Checked());
  EXPECT_EQ(Sayer->LogName, log);
  dialogs.CancelFile();
  Click(Tab().cbFile);  // unticked: closed
  EXPECT_FALSE(Sayer->qLog);
  EXPECT_FALSE(App->TunCommon->Flag("SayerQF"));
}

TEST_F(DebugTab, TheMaskTakesHexadecimalTypedKeyByKey) {
  Corvesta->ShowPage("TabDebug");
  QApplication::processEvents();
  TraceMask = 5;
  Tab().ShowSayerSwitches();
  auto* Hex = static_cast<QLineEdit*>(Tab().edIOHex);
  // Typed into the emptied field, one key after the other; the field shows what is typed and
  // takes its eight-digit form on Enter.
  struct TCase {
    const char* Typed;
    int32_t Mask;
    const char* Shown;  // after the keys
    const char* Hex;    // after Enter
  } cases[] = {
      {"1f", 31, "1f", "0000001F"},
      {"1g", 1, "00000001", "00000001"},  // a bad key: the current mask's digits again
      {"7FFFFFFF", 0x7FFFFFFF, "7FFFFFFF", "7FFFFFFF"},
      {"80000000", 0x8000000, "08000000", "08000000"},  // above 7FFFFFFF: refused
      {"123456789", 0x12345678, "12345678", "12345678"},  // a ninth digit: refused
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    Hex->clear();
    EXPECT_EQ(TraceMask, 0);  // an empty text is 0
    focused::Keys(Hex, c.Typed);
    EXPECT_EQ(TraceMask, c.Mask);
    EXPECT_EQ(Tab().edIOHex->Text(), c.Shown);
    focused::Key(Hex, Qt::Key_Return);
    EXPECT_EQ(Tab().edIOHex->Text(), c.Hex);
  }
  Hex->clear();
  focused::Keys(Hex, "1F");
  EXPECT_EQ(Tab().edIO->Text(), "00000000 00000000 00000000 00011111");
  // leaving the field gives the eight-digit form too
  Hex->clear();
  Hex->setFocus();
  focused::Keys(Hex, "a");
  EXPECT_EQ(Tab().edIOHex->Text(), "a");
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(Hex, &out);
  EXPECT_EQ(Tab().edIOHex->Text(), "0000000A");
  EXPECT_EQ(TraceMask, 10);
}

TEST_F(DebugTab, ThisMemoShowsAJobsWarningsOnTheWindowsThread) {
  Corvesta->ShowPage("TabDebug");
  if (!Tab().cbMemo->Checked()) Click(Tab().cbMemo);
  if (!Tab().cbWarn->Checked()) Click(Tab().cbWarn);
  Tab().MemoDbg->SetLines({});
  TJob job("memo");
  std::thread worker([&] {
    RunJob(job, [](TJob&) {
      WARNAbs("from the job"_cp);
      WARN("a plain warning"_cp);
    });
  });
  worker.join();
  EXPECT_TRUE(Tab().MemoDbg->Lines().empty());  // not yet: queued for the window's thread
  QApplication::processEvents();
  const std::vector<std::string> lines = Tab().MemoDbg->Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("from the job"_cp), std::string::npos);
  EXPECT_NE(lines[1].find("a plain warning"_cp), std::string::npos);
  EXPECT_EQ(job.WarningCount(), 2);  // the report has them too
  // the memo's own clear and the log shown without a name
  Click(Tab().btClearMemo);
  EXPECT_TRUE(Tab().MemoDbg->Lines().empty());
}

// A RUN traced (the mask typed as 00080000; the run's option files set the channels of each
// step) with "This Memo" on: the trace lines the job writes on its thread are in the memo once
// the run has ended, the same lines the log file gets.
TEST_F(DebugTab, ATracedRunFillsTheMemo) {
  Corvesta->ShowPage("TabDebug");
  if (!Tab().cbMemo->Checked()) Click(Tab().cbMemo);
  auto* Hex = static_cast<QLineEdit*>(Tab().edIOHex);
  Hex->clear();
  focused::Keys(Hex, "00080000");
  focused::Key(Hex, Qt::Key_Return);
  ASSERT_EQ(TraceMask, 1 << 19);
  Tab().MemoDbg->SetLines({});
  RunQuest("fe6302");
  QApplication::processEvents();
  TraceMask = 0;
  Corvesta->ShowPage("TabDebug");
  QApplication::processEvents();
  const std::vector<std::string> lines = Tab().MemoDbg->Lines();
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  auto count = [&lines](const std::string& Text) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(Text) != std::string::npos;
    return n;
  };
  // the option files read by the run, each with its mask, and the line's wavelength
  EXPECT_GE(count("RDOT("), 5) << all;
  EXPECT_GE(count("/OTL/CONT.otl) IO="), 1) << all;
  EXPECT_EQ(count("VARILoadLin CONT.LAMB=6302.494"), 1) << all;
}

// The tab is built after the window's first paint; the sink follows the project's settings from
// the start, and what it wrote for the memo before the build (on the window's thread or a job's)
// is in the memo once built, in order, with the switches showing the sink's state.
TEST_F(DebugTab, TheSinksLinesFromBeforeTheBuildReachTheMemo) {
  Corvesta->ShowPage("TabDebug");
  if (!Tab().cbMemo->Checked()) Click(Tab().cbMemo);
  if (!Tab().cbWarn->Checked()) Click(Tab().cbWarn);
  ProgramTest::Restart();  // no event processed yet
  const TTabDebug& debug = Corvesta->TabObject<TTabDebug>();
  ASSERT_FALSE(debug.Built());
  EXPECT_TRUE(Sayer->qHook);
  EXPECT_TRUE(Sayer->qWarn);
  WARN("before the build"_cp);
  TJob job("memo");
  std::thread worker([&] { RunJob(job, [](TJob&) { WARN("a job's, before the build"_cp); }); });
  worker.join();
  EXPECT_FALSE(debug.Built());
  QApplication::processEvents();
  mwtest::WaitStartupEnd();
  ASSERT_TRUE(debug.Built());
  const std::vector<std::string> lines = Tab().MemoDbg->Lines();
  auto at = [&lines](const std::string& Text) {
    for (size_t k = 0; k < lines.size(); ++k)
      if (lines[k].find(Text) != std::string::npos) return int(k);
    return -1;
  };
  EXPECT_GE(at("before the build"_cp), 0);
  EXPECT_GT(at("a job's, before the build"_cp), at("before the build"_cp));
  EXPECT_TRUE(Tab().cbMemo->Checked());
  EXPECT_TRUE(Tab().cbWarn->Checked());
  EXPECT_EQ(Tab().cbMesBox->Checked(), Sayer->qBoxes);
  EXPECT_EQ(Tab().cbFile->Checked(), Sayer->qLog);
}

}  // namespace
