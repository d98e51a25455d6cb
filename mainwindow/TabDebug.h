// The Debug tab: the message sink's switches (read from and stored in the Common settings set),
// the trace mask in base 2 and hexadecimal, the log file, and the memo that shows the sink's
// messages (a job's warnings too, handed over to the window's thread); the mouse wheel over the
// memo moves three lines a step.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Corvesta/TabDebugForm.h"
#include "mainwindow/CorvestaTab.h"

class TTunes;

class TTabDebug : public TFormTab<TabDebugForm> {
 public:
  explicit TTabDebug(TCorvesta& Shell) : TFormTab(Shell) {}
  ~TTabDebug() override;

  // Settings of the message sink from the Common set (switches, log file, the tab's boxes).
  void LoadSayerTunes();
  // The same at start, without building the tab: the sink is set from the Common set now, the
  // tab's switches show its state once the tab is built.
  void LoadSayerTunesAtStart();
  // Adds a line of the message sink to MemoDbg.
  void DbgMemoHook(const std::string& Text, const std::string& Caption);
  void DbgWheelUp();
  void DbgWheelDown();
  // The switches shown from the sink's state (with the Project and Debug tabs).
  void ShowSayerSwitches();
  void Show() override { ShowSayerSwitches(); }
  void FormBuilt() override;
  void RegisterHandlers(platform::THandlerRegistry& H) override;

  void MemoDbgClick(TSender E);
  void cbMesBoxClick(TSender E);
  void cbMemoClick(TSender E);
  void cbFileClick(TSender E);
  void cbWarnClick(TSender E);
  void cbFlushClick(TSender E);
  void cbHeadClick(TSender E);
  void cbTimeClick(TSender E);
  void edIOHexChange(TSender E);
  void edIOHexExit(TSender E);
  void edIOHexKeyDown(TSender E);
  void btWINdbgClick(TSender E);
  void btDOSdbgClick(TSender E);
  void btShowFileClick(TSender E);
  void btClearMemoClick(TSender E);
  void btRUNClick(TSender E);

  // The caret line and column the wheel keeps (1-based; 0 before the first turn).
  int32_t iDbgLine = 0, iDbgCol = 0;
  // Set while LoadSayerTunes sets the file box (its change is not the user's).
  bool qDbgFileBusy = false;

 private:
  // The memo as the sink's output (on) or not.
  void HookMemo(bool On);
  // The sink's switches (boxes, memo, warnings, time, caption, flush) from the Common set.
  void SetSinkSwitches(TTunes& T);
  // A switch's key in the Common set: "1" while on, removed otherwise.
  void StoreFlag(const char* Key, bool On);
  // A line of the sink for MemoDbg: added now, or once the tab is built.
  void AddMemoLine(const std::string& Line);
  bool SinkHooked_ = false;
  // The lines of jobs waiting for the window's thread, added to the memo together.
  void TakeJobLines();
  std::mutex fromJobsMutex_;
  std::vector<std::string> fromJobs_;
  // the sink's lines that came before the tab was built
  std::vector<std::string> early_;
  bool maskBusy_ = false;
};
