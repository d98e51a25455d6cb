// Jobs held paused for the checks that give input while they run: the kinds of job the window
// starts (the state each starts from, the press that starts it, its results as text), the
// program restarted fresh, a job held at its first step and the runner waited for.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/support/ProgramEnv.h"
#include "platform/Dialogs.h"

class TJob;
class TQtJobRunner;

class TCvGrid;

namespace heldjob {

// ---- results as text (numbers in full)
std::string Num(double V);
// The profile list: every profile's keys, arrays and measured values.
std::string Profiles();
// The keeper's vectors (by their keys) with their values.
std::string Vectors();
// A table of the database, every record's fields in the table's order.
std::string Table(const std::string& Name);
// The maps of the map registry: session, name, size and values.
std::string Maps();
// A FITS file's main header and its size (the times of writing left out).
std::string FitsFile(const std::string& File);
// The text files under Dir with extension Ext (relative names and contents).
std::string TextFiles(const std::string& Dir, const std::string& Ext);
// The lines where two results part (at most a few), for a failure's text.
std::string Parting(const std::string& A, const std::string& B);

extern const char* const kJune;
extern const char* const kJuly;

// What a job kind is: the state it starts from, the press that starts it and its results.
struct TJobKind {
  std::string Name;
  std::function<void()> Prepare;
  std::function<void()> Press;
  std::function<std::string()> Results;
};

class HeldJobTest : public mwtest::ProgramTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  TQtJobRunner& Jobs();
  static bool JobRuns();
  // The program shut down and started again on a fresh copy of the bundled root.
  void Fresh();
  // Waits until no job runs, also one that a job's end started (bounded).
  void Settle();
  // The next job started is paused before its worker runs (at its first step); the panel lines
  // are kept (in lines_, from now on).
  void HoldNextJob();
  // Waits until the held job has reached its first step (where it waits).
  void WaitHeld();
  // On a fresh program, K's starting state and its press, its job held at its first step (a
  // fatal failure when it did not start).
  void StartHeld(const TJobKind& K);
  // Some panel line since HoldNextJob said that the runner is busy.
  bool SaidBusy() const;

  // The job kinds: "Project RUN", "d0", "FITS stage CONT", "Load LFIO", "keeper load",
  // "Unno B", "Load VALD Line Short".
  std::vector<TJobKind> Kinds();
  TJobKind Kind(const std::string& Name);

  // ---- starting states
  void ChooseQuest(const std::string& Quest);
  void NoReports();
  // The FITS tab on the data root, Choice ("2019_06", "2019") chosen in its month list.
  void OpenFITS(const std::string& Choice);
  int SessionRow(const std::string& Session);
  void ClickSession(const std::string& Session);
  // The June session's stage CONT run (its own file written).
  void RunCont();
  // Every window of the program opened through the control that opens it, on the state it
  // needs: the June session's maps loaded and CONT shown in the map window; HSRA in the keeper,
  // its T drawn in the picture window and opened in the temperature window; the picture tool
  // from the picture window's menu; the calculator and the filters from the Texts tab.
  void OpenEveryWindow();
  // Row of G whose Column shows Text and whose key column (KeyCol) holds Part (-1: none).
  static int RowWith(TCvGrid* G, const char* Column, const std::string& Text, const char* KeyCol,
                     const std::string& Part);
  std::string OwnFile() const;

  std::unique_ptr<platform::ScriptedDialogs> dialogs_;
  std::shared_ptr<TJob> held_;
  std::vector<std::string> lines_;
};

}  // namespace heldjob
