// Auto Save and Auto Load through the harness, with the backup killed (SIGKILL) at random moments
// twenty times: the restore of the newest folder always loads a whole backup, never the cut
// table files of a killed one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string Batch(const std::string& Args, int& Status) {
  return testsupport::RunShell("'" + std::string(CORVESTA_BATCH) + "' " + Args + " 2>&1", &Status);
}

std::string Sql(const std::string& Db, const std::string& Query) {
  return testsupport::RunShell("sqlite3 '" + Db + "' \"" + Query + "\"");
}

TEST(BackupHarness, AKilledBackupIsNeverWhatTheRestoreTakes) {
  testsupport::TempDir dir;
  const std::string db = dir.str() + "/cv.db", saves = dir.str() + "/saves";
  constexpr int kRows = 10000;
  int st = -1;
  // a database made by the harness, then 10 000 KurLines records
  std::string out = Batch("cleanup --db '" + db + "' dupes 0 0", st);
  ASSERT_EQ(st, 0) << out;
  Sql(db, "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
              std::to_string(kRows) +
              ") INSERT INTO KurLines (Id, LAMB, ELEM, Ref) SELECT 'ax' || i, 5000 + i * 0.01, "
              "2600, 'a reference text' FROM c");
  ASSERT_EQ(Sql(db, "SELECT count(*) FROM KurLines"), std::to_string(kRows) + "\n");

  // one whole backup first, timed
  const auto t0 = std::chrono::steady_clock::now();
  out = Batch("backup --db '" + db + "' --saves '" + saves + "'", st);
  ASSERT_EQ(st, 0) << out;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

  std::mt19937 random(20261211);
  std::uniform_real_distribution<double> at(0.0, 1.3 * ms / 1000.0);
  int cut = 0;
  auto marked = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(saves))
      if (fs::exists(e.path() / "AutoSave.incomplete")) ++n;
    return n;
  };
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    char delay[32];
    std::snprintf(delay, sizeof delay, "%.3f", at(random));
    testsupport::RunShell("'" + std::string(CORVESTA_BATCH) + "' backup --db '" + db +
                          "' --saves '" + saves + "' >/dev/null 2>&1 & p=$!; sleep " + delay +
                          "; kill -9 $p 2>/dev/null; wait $p 2>/dev/null");
    // the next backup clears what a killed one left, so at most the last kill's folder is marked
    const int now = marked();
    EXPECT_LE(now, 1);
    cut += now;
    const std::string fresh = dir.str() + "/r" + std::to_string(k) + ".db";
    out = Batch("restore-last --db '" + fresh + "' --saves '" + saves + "' --yes", st);
    ASSERT_EQ(st, 0) << out;
    EXPECT_EQ(Sql(fresh, "SELECT count(*) FROM KurLines"), std::to_string(kRows) + "\n") << out;
    const size_t p = out.find("restore ");
    ASSERT_NE(p, std::string::npos) << out;
    const std::string from = out.substr(p + 8, out.find('\n', p) - p - 8);
    EXPECT_FALSE(fs::exists(from + "/AutoSave.incomplete")) << from;
  }
  // the kills landed inside backups; one more backup leaves no marked folder behind
  EXPECT_GT(cut, 3);
  out = Batch("backup --db '" + db + "' --saves '" + saves + "'", st);
  ASSERT_EQ(st, 0) << out;
  EXPECT_EQ(marked(), 0);
  std::printf("[ measured ] backup of %d KurLines records: %.0f ms; %d of 20 kills cut one\n",
              kRows, ms, cut);
}

// Every row of every table of a database, table by table in name order.
std::string Rows(const std::string& Db) {
  std::string all;
  const std::string names = Sql(Db, "SELECT name FROM sqlite_master WHERE type='table' AND name "
                                    "NOT LIKE 'sqlite_%' ORDER BY name");
  size_t a = 0;
  for (size_t b; (b = names.find('\n', a)) != std::string::npos; a = b + 1) {
    const std::string t = names.substr(a, b - a);
    all += "== " + t + " " + Sql(Db, "SELECT count(*) FROM \\\"" + t + "\\\"") +
           Sql(Db, "SELECT * FROM \\\"" + t + "\\\"");
  }
  return all;
}

// A database backed up and restored into itself stays as it was, row for row: the tables
// without a key column (the demo's quests, elements, models; two equal rows among them) too.
// The restore declined (no --yes) fails and changes nothing.
TEST(BackupHarness, RestoreIntoTheSameDatabaseKeepsEveryRow) {
  testsupport::TempDir dir;
  const std::string db = dir.str() + "/cv.db", saves = dir.str() + "/saves";
  int st = -1;
  std::string out = Batch("backup --db '" + db + "' --saves '" + dir.str() + "/first'", st);
  ASSERT_EQ(st, 0) << out;
  Sql(db, "INSERT INTO Atoms (Name, NElt, PAT, EIon, ABUND) VALUES ('FE', 26, 55.847, 7.87, "
          "7.5), ('O', 8, 15.9994, 13.618, 8.93), ('O', 8, 15.9994, 13.618, 8.93), ('HE', 2, "
          "4.0026, NULL, 10.99); INSERT INTO Mod_ (FileName, LAMB0, ModKind, Description, NCol, "
          "YEAR_, ModName) VALUES ('hsra.mel', '5000', 'MEL', 'two words', 9, 45000.5, 'HSRA'), "
          "('vernal.mel', '', 'MEL', ' lead', 7, NULL, 'VAL')");
  const std::string before = Rows(db);
  ASSERT_NE(before.find("== Atoms 4\n"), std::string::npos) << before;
  ASSERT_NE(before.find("== Quests 13\n"), std::string::npos) << before;
  out = Batch("backup --db '" + db + "' --saves '" + saves + "'", st);
  ASSERT_EQ(st, 0) << out;

  out = Batch("restore-last --db '" + db + "' --saves '" + saves + "'", st);
  EXPECT_EQ(st, 1) << out;
  EXPECT_NE(out.find("answered no (the default)"), std::string::npos) << out;
  EXPECT_EQ(out.find("выполнено"), std::string::npos) << out;
  EXPECT_EQ(Rows(db), before);

  for (int k = 0; k < 2; ++k) {
    out = Batch("restore-last --db '" + db + "' --saves '" + saves + "' --yes", st);
    ASSERT_EQ(st, 0) << out;
    EXPECT_NE(out.find("AutoLoad"), std::string::npos) << out;
    EXPECT_EQ(Rows(db), before) << "restore " << k;
  }

  // into an empty database every row arrives, once
  const std::string fresh = dir.str() + "/fresh.db";
  out = Batch("restore-last --db '" + fresh + "' --saves '" + saves + "' --yes", st);
  ASSERT_EQ(st, 0) << out;
  EXPECT_EQ(Sql(fresh, "SELECT count(*) FROM Atoms"), "4\n");
  EXPECT_EQ(Sql(fresh, "SELECT count(*) FROM Quests"), Sql(db, "SELECT count(*) FROM Quests"));
}

// A folder with a row one column short and a row cut in the middle: the other rows load, each
// row passed over is named with its file and line, and the restore ends done partly (exit 3).
// A folder written by hand ("7.50" for the stored 7.5, a date with its time of day, comment
// lines, a "!" inside a value) restored twice holds the rows of the first restore, the value
// whole.
TEST(BackupHarness, ARestoreNamesTheRowsItPassesOverAndMatchesNumbersAsNumbers) {
  testsupport::TempDir dir;
  const std::string damaged = dir.str() + "/damaged", hand = dir.str() + "/hand";
  fs::create_directories(damaged);
  testsupport::WriteFile(damaged + "/LGGF.txt",
                         "IdLGGF|LIN6  |Src|Val   |Priority\n"
                         "1     |FE6301|K  |-0.718|10\n"
                         "2     |FE6302|K  |-1.131\n"
                         "3     |FE6303|K  |-1.000|10\n"
                         "4     |TI50");
  int st = -1;
  const std::string db = dir.str() + "/d.db";
  std::string out = Batch("restore --db '" + db + "' '" + damaged + "'", st);
  EXPECT_EQ(st, 3) << out;
  EXPECT_NE(out.find("LGGF.txt в строке 3"), std::string::npos) << out;
  EXPECT_NE(out.find("LGGF.txt в строке 5"), std::string::npos) << out;
  EXPECT_NE(out.find("выполнено частично: 2 из 4 строк"), std::string::npos) << out;
  EXPECT_EQ(Sql(db, "SELECT IdLGGF FROM LGGF ORDER BY IdLGGF"), "1\n3\n");

  fs::create_directories(hand);
  testsupport::WriteFile(hand + "/Atoms.txt",
                         "! elements typed by hand\n"
                         "Name|NElt|PAT    |ABUND\n"
                         "FE  |26  |55.850 |7.50\n"
                         "  ! oxygen, its comment line indented\n"
                         "O   |08  |16.00  |8.93\n");
  // a value's own "!" (unescaped, as older backups hold it) is part of the value
  testsupport::WriteFile(hand + "/Quests.txt",
                         "ProjName|QuestName|IdUser|DateBeg         |Description\n"
                         "Demo    |mine     |1     |2026-01-01 00:00|Fe I pair, look! strong field\n");
  const std::string hdb = dir.str() + "/h.db";
  for (int k = 0; k < 2; ++k) {
    out = Batch("restore --yes --db '" + hdb + "' '" + hand + "'", st);
    ASSERT_EQ(st, 0) << "restore " << k << "\n" << out;
    EXPECT_EQ(Sql(hdb, "SELECT Name, NElt, PAT, ABUND FROM Atoms ORDER BY Name"),
              "FE|26|55.85|7.5\nO|8|16.0|8.93\n")
        << "restore " << k;
    EXPECT_EQ(Sql(hdb, "SELECT count(*), Description FROM Quests"),
              "1|Fe I pair, look! strong field\n")
        << "restore " << k;
  }
}

// What killed backups left (a marked folder with cut table files) is cleared by the next backup;
// a file of the user's in such a folder stays, and so does the folder holding it.
TEST(BackupHarness, TheNextBackupClearsWhatKilledOnesLeft) {
  testsupport::TempDir dir;
  const std::string db = dir.str() + "/cv.db", saves = dir.str() + "/saves";
  int st = -1;
  std::string out = Batch("cleanup --db '" + db + "' dupes 0 0", st);
  ASSERT_EQ(st, 0) << out;
  for (const char* f : {"2020_01_01", "2020_01_02"}) {
    fs::create_directories(saves + "/" + f);
    testsupport::WriteFile(saves + "/" + f + "/AutoSave.incomplete", "x\n");
    testsupport::WriteFile(saves + "/" + f + "/Lines_.txt", "IdLines|LIN6\n1|FE63");
  }
  testsupport::WriteFile(saves + "/2020_01_02/notes.md", "mine\n");
  out = Batch("backup --db '" + db + "' --saves '" + saves + "'", st);
  ASSERT_EQ(st, 0) << out;
  EXPECT_FALSE(fs::exists(saves + "/2020_01_01"));
  EXPECT_FALSE(fs::exists(saves + "/2020_01_02/AutoSave.incomplete"));
  EXPECT_FALSE(fs::exists(saves + "/2020_01_02/Lines_.txt"));
  EXPECT_TRUE(fs::exists(saves + "/2020_01_02/notes.md"));
}

}  // namespace
