// Line-data commands of the harness.
#include <cctype>
#include <filesystem>
#include <iostream>

#include "foundation/cvJob.h"
#include "linedata/cvDM.h"
#include "platform/FileErr.h"
#include "tools/batch/Batch.h"

namespace {

// Any "*.txt" file in Dir (the tables' text files are named after their tables).
bool HasTableFiles(const std::string& Dir) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(platform::SysPath(Dir), ec)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".txt" && e.is_regular_file(ec)) return true;
  }
  return false;
}

// restore [--db FILE] [--yes] [--warn] DIR: the line database restored from the text tables of
// DIR (an autosave folder); FILE defaults to the database of the program's application root.
// --yes answers the question asked when the database's tables already hold records (a new
// database holds the demo rows); without it the question's default. Ctrl-C leaves the database
// as it was.
int Restore(const std::vector<std::string>& Args) {
  std::string db, dir;
  bool yes = false;
  std::vector<std::string> rest;
  for (const std::string& a : Args) {
    if (a == "--yes")
      yes = true;
    else
      rest.push_back(a);
  }
  if (!batch::DbAndOne(rest, db, dir)) return batch::Usage();
  batch::UseProgramRoot();
  // what is missing is said before any database is opened or made
  if (!batch::RequireFolder(dir, "autosave folder")) return 1;
  if (!HasTableFiles(dir)) {
    std::cerr << "corvesta-batch: autosave folder " << batch::U8(dir)
              << ": no table files (*.txt)\n";
    return 1;
  }
  TDM D;
  if (!batch::ConnectLineDb(D, db)) return 1;
  // a database made just now holds the installation's demo rows: the tables the folder fills
  // start empty, so that it holds the folder's rows alone and nothing is asked
  if (D.Created()) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(platform::SysPath(dir), ec)) {
      std::string ext = e.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext != ".txt") continue;
      const std::string table = D.ADOConnection.FindTable(batch::Cp(e.path().stem().string()));
      if (!table.empty()) D.ADOConnection.Exec("DELETE FROM \"" + table + "\"");
    }
  }
  TJob job("AutoLoad " + dir);
  if (yes) job.PresetAnswers.push_back(true);
  const int rc = batch::RunAsJob(job, [&](TJob& J) {
    if (!DBRestore(J, D, dir) && !J.Cancelled())
      J.Fail("restore from " + dir + " failed, the database is left as it was");
  });
  if (rc == 1 && !yes && !job.Questions().empty())
    std::cerr << "corvesta-batch: restore: the database already holds records; --yes loads the "
                 "folder into it\n";
  if (rc != 0 && rc != 3) batch::DropNewLineDb(D, db);  // 3: done partly, the rows read kept
  D.Disconnect();
  return rc;
}

const TBatchCommand kRestore{"restore", "restore [--db FILE] [--yes] [--warn] DIR", Restore};

}  // namespace
