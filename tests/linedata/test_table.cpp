// The storage layer: opening files, tables as data sets, filters, sort, locate, edits.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "foundation/cvLit.h"
#include "linedata/cvTable.h"
#include "platform/CodePage.h"
#include "support/TestSupport.h"

namespace {

// Texts and messages come out of the storage layer in code page 1251, while plain literals here
// are UTF-8. Russian text is converted before it is searched; ASCII parts such as file names can
// be compared as they are.
std::string U8(const std::string& cp) { return platform::Cp1251ToUtf8(cp); }

// Each test gets its own database file with the same five records, so tests may edit and delete
// freely. Many expectations rest on the order of these records and on their keys 1 to 5; adding or
// moving a row changes record numbers, counts and key lists in most tests below.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = dir.file("t.db");
    std::string err;
    ASSERT_TRUE(db.Create(file, err)) << err;
    // The declared column types decide the field types checked later: the AUTOINCREMENT key
    // becomes ftAutoInc and DATETIME becomes ftDateTime.
    db.Exec(
        "CREATE TABLE Lines_ (IdLine INTEGER PRIMARY KEY AUTOINCREMENT, LIN6 TEXT, Atom TEXT, "
        "LAMB REAL, NIon INTEGER, Mult TEXT, DateBeg DATETIME)");
    TcvTable t(&db, "Lines_");
    t.Open();
    struct R {
      const char* lin6;
      const char* atom;
      double lamb;
      int nion;
      const char* mult;
    };
    // The rows are out of wavelength order so that a sort is visible, one atom is written "Fe" to
    // test case, and a single row has NIon 2.
    const R rows[] = {{"FE6301", "FE", 6301.5012, 1, "816"},
                      {"FE6302", "Fe", 6302.4936, 1, "816"},
                      {"TI5000", "TI", 5000.99, 1, "4"},
                      {"FE6247", "FE", 6247.557, 2, "74"},
                      {"CA6439", "CA", 6439.075, 1, "18"}};
    // IdLine and DateBeg are not set: the database numbers the records 1 to 5 in this order, and
    // the date stays null.
    for (const R& r : rows) {
      t.Append();
      t.FieldByName("LIN6").SetAsString(r.lin6);
      t.FieldByName("Atom").SetAsString(r.atom);
      t.FieldByName("LAMB").SetAsFloat(r.lamb);
      t.FieldByName("NIon").SetAsInteger(r.nion);
      t.FieldByName("Mult").SetAsString(r.mult);
      t.Post();
    }
  }

  // The keys of the current list, in its filter and sort order. The walk moves the cursor and
  // leaves the table at Eof, so a test that needs a certain record must position again afterwards.
  std::vector<std::string> Keys(TcvTable& t) {
    std::vector<std::string> k;
    for (t.First(); !t.Eof(); t.Next()) k.push_back(t.FieldByName("LIN6").AsString());
    return k;
  }

  // Members are destroyed in reverse order, so db goes before dir and the file is closed before
  // its folder is removed. Keep dir declared first.
  testsupport::TempDir dir;
  std::string file;
  TcvDatabase db;
};

TEST(DatabaseOpen, BadFilesAreNamedAndLeftAlone) {
  testsupport::TempDir d;
  TcvDatabase db;
  std::string err;
  // missing
  EXPECT_FALSE(db.Open(d.file("none.db"), err));
  EXPECT_NE(err.find("none.db"), std::string::npos);
  EXPECT_NE(U8(err).find("не найден"), std::string::npos);
  // SQLite creates a missing file by default, so a failed open must also be shown to leave nothing
  // behind.
  EXPECT_FALSE(std::filesystem::exists(d.file("none.db")));
  // not a database
  const std::string text = d.file("notes.db");
  testsupport::WriteFile(text, "This is a text file, certainly not a database of any kind.\n");
  EXPECT_FALSE(db.Open(text, err));
  EXPECT_NE(err.find("notes.db"), std::string::npos);
  EXPECT_NE(U8(err).find("не является базой данных SQLite"), std::string::npos);
  EXPECT_EQ(testsupport::ReadFile(text),
            "This is a text file, certainly not a database of any kind.\n");
  // Create never overwrites
  EXPECT_FALSE(db.Create(text, err));
  EXPECT_EQ(testsupport::ReadFile(text),
            "This is a text file, certainly not a database of any kind.\n");
  // One object went through all the refusals, and none of them may leave it half connected.
  EXPECT_FALSE(db.Connected());
}

// A database that takes no writes (a file of mode 0444, the superuser included, or a file in a
// folder of mode 0555) is opened and read; every write, a schema change or a posted record, is
// refused naming the file, and the file, its mode and its folder stay as they were (no log).
TEST(DatabaseOpen, AReadOnlyFileIsReadAndEveryWriteRefusedNamingIt) {
  // The two cases block writing differently: mode 0444 protects the file itself, while in a 0555
  // folder the file is writable but SQLite cannot create its journal beside it.
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "read-only folder" : "file of mode 0444");
    testsupport::TempDir d;
    // The database sits in a subfolder so that the mode change does not touch the temporary folder
    // itself.
    const std::string sub = d.file("ro"), f = sub + "/ro.db";
    std::filesystem::create_directories(sub);
    TcvDatabase db;
    std::string err;
    ASSERT_TRUE(db.Create(f, err)) << err;
    db.Exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, A TEXT)");
    db.Exec("INSERT INTO T (A) VALUES ('first')");
    // The database is closed before the modes change, since a handle already open for writing
    // would keep that right. It also settles the bytes that are read next for comparison.
    db.Close();
    chmod((folder ? sub : f).c_str(), folder ? 0555 : 0444);
    const std::string before = testsupport::ReadFile(f);
    // Listing the folder shows whether a journal or another side file was left beside the
    // database.
    auto names = [&] {
      std::vector<std::string> n;
      for (const auto& e : std::filesystem::directory_iterator(sub)) n.push_back(e.path().filename().string());
      return n;
    };
    ASSERT_TRUE(db.Open(f, err)) << err;
    EXPECT_NE(U8(db.ReadOnlyWhy()).find("только для чтения"), std::string::npos);
    EXPECT_NE(db.ReadOnlyWhy().find("ro.db"), std::string::npos);
    TcvTable t(&db, "T");
    t.Open();
    ASSERT_FALSE(t.Eof());
    EXPECT_EQ(t.FieldByName("A").AsString(), "first");
    // True only if Write throws EDatabaseError whose text has both the read-only phrase and the
    // file name. A write that goes through gives false, and an exception of another type escapes
    // and fails the test.
    auto refused = [&](const std::function<void()>& Write) {
      try {
        Write();
      } catch (const EDatabaseError& e) {
        return U8(e.what()).find("только для чтения") != std::string::npos &&
               std::string(e.what()).find("ro.db") != std::string::npos;
      }
      return false;
    };
    EXPECT_TRUE(refused([&] { db.Exec("CREATE TABLE U (B INTEGER)"); }));
    // The same refusal is needed on the record path, where the write is made by the table and not
    // by a statement of the caller.
    EXPECT_TRUE(refused([&] {
      t.Append();
      t.FieldByName("A").SetAsString("second");
      t.Post();
    }));
    t.Close();
    db.Close();
    EXPECT_EQ(testsupport::ReadFile(f), before);
    EXPECT_EQ(names(), std::vector<std::string>{"ro.db"});
    // The word struct is needed because a function has the same name as the type. The mask 0777
    // drops the file-type bits and keeps the permissions.
    struct stat st {};
    ASSERT_EQ(stat((folder ? sub : f).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, folder ? 0555u : 0444u);
    // Without write permission on the folder its file could not be deleted when the temporary
    // folder is cleaned up.
    chmod(sub.c_str(), 0755);
  }
}

TEST(DatabaseOpen, LockedFileIsRefused) {
  testsupport::TempDir d;
  TcvDatabase db;
  std::string err;
  const std::string f = d.file("locked.db");
  ASSERT_TRUE(db.Create(f, err)) << err;
  db.Exec("CREATE TABLE T (A INTEGER)");
  db.Close();
  // another connection holds a write lock
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(f.c_str(), &other), SQLITE_OK);
  // EXCLUSIVE takes the lock at once; a plain BEGIN would lock nothing until its first statement.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(db.Open(f, err));
  EXPECT_NE(U8(err).find("заблокирована"), std::string::npos);
  EXPECT_NE(err.find("locked.db"), std::string::npos);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The same object opens the file once the lock is gone, so a refusal is not lasting.
  EXPECT_TRUE(db.Open(f, err)) << err;
}

TEST_F(TableTest, FieldsTypesAndTableNames) {
  // AUTOINCREMENT makes SQLite keep its own sqlite_sequence table in the file; the list must leave
  // it out.
  EXPECT_EQ(db.TableNames(), std::vector<std::string>{"Lines_"});
  // The search ignores case and returns the name as it was created, which is why the table can be
  // opened as "lines_" below.
  EXPECT_EQ(db.FindTable("LINES_"), "Lines_");
  TcvTable t(&db, "lines_");
  t.Open();
  ASSERT_EQ(t.FieldCount(), 7);
  EXPECT_EQ(t.Fields(0).DataType(), TFieldType::ftAutoInc);
  EXPECT_EQ(t.FieldByName("lamb").DataType(), TFieldType::ftFloat);
  EXPECT_EQ(t.FieldByName("NIon").DataType(), TFieldType::ftInteger);
  EXPECT_EQ(t.FieldByName("Atom").DataType(), TFieldType::ftString);
  EXPECT_EQ(t.FieldByName("DateBeg").DataType(), TFieldType::ftDateTime);
  // Two ways to look up a field: FindField returns null for an unknown name, for callers that can
  // do without it, and FieldByName throws.
  EXPECT_EQ(t.FindField("Nope"), nullptr);
  EXPECT_THROW(t.FieldByName("Nope"), EDatabaseError);
  EXPECT_EQ(t.RecordCount(), 5);
  // Open puts the cursor on the first record, so fields can be read without a call to First.
  EXPECT_EQ(t.Fields(0).AsInteger(), 1);
  EXPECT_EQ(t.FieldByName("LAMB").AsString(), "6301.5012");
  EXPECT_EQ(t.FieldByName("NIon").AsString(), "1");
  EXPECT_TRUE(t.FieldByName("DateBeg").IsNull());
  EXPECT_EQ(t.FieldByName("DateBeg").AsString(), "");
}

TEST_F(TableTest, ConversionsRejectBadTextAndKeepNulls) {
  TcvTable t(&db, "Lines_");
  t.Open();
  EXPECT_THROW(t.FieldByName("NIon").SetAsString("2"), EDatabaseError);  // not editing
  t.Edit();
  // An integer field refuses a fraction instead of cutting it to 1. A refused value does not end
  // the edit: the assignments that follow still work and are posted together.
  EXPECT_THROW(t.FieldByName("NIon").SetAsString("1.5"), EDatabaseError);
  EXPECT_THROW(t.FieldByName("LAMB").SetAsString("abc"), EDatabaseError);
  // SQLite stores NaN as NULL, so letting it through would lose the value without a word.
  EXPECT_THROW(t.FieldByName("LAMB").SetAsFloat(std::nan("")), EDatabaseError);
  t.FieldByName("LAMB").SetAsString("1.5-3");  // the program's own exponent form
  t.FieldByName("Mult").SetAsString("");
  t.FieldByName("DateBeg").SetAsString("2009-03-04 05:06:07.089");
  t.Post();
  // The sign after the mantissa starts the exponent: "1.5-3" is read as 0.0015, not as a
  // difference.
  EXPECT_DOUBLE_EQ(t.FieldByName("LAMB").AsFloat(), 1.5e-3);
  EXPECT_TRUE(t.FieldByName("Mult").IsNull());
  EXPECT_EQ(t.FieldByName("DateBeg").AsString(), "2009-03-04 05:06:07.089");
  double d = 0;
  // The dotted form is day first, so this is 4 March. It comes back year first, and without a
  // fraction, since there are no milliseconds to show.
  ASSERT_TRUE(ParseDateTimeText("04.03.2009 05:06:07", d));
  EXPECT_EQ(DateTimeFieldText(d), "2009-03-04 05:06:07");
  // The text is a short form that reads back as the same number, not the long decimal expansion of
  // the binary value.
  EXPECT_EQ(RealFieldText(0.1), "0.1");
  EXPECT_EQ(RealFieldText(-1e-300), "-1e-300");
}

TEST_F(TableTest, NumbersBeyondTheIntegerRange) {
  TcvTable t(&db, "Lines_");
  t.Open();
  t.Edit();
  // into an integer field: refused, naming it
  for (const double v : {1e300, -1e300, 9.3e18}) {
    try {
      // 9.3e18 is just past the largest 64-bit integer, about 9.22e18; converting such a double
      // directly is undefined in C++, so the range has to be checked first.
      t.FieldByName("NIon").SetAsFloat(v);
      ADD_FAILURE() << v;
    } catch (const EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find("(field NIon)"), std::string::npos) << e.what();
    }
  }
  // a real read as an integer: held at the ends
  struct {
    double v;
    int64_t n;
  } reads[] = {{1e300, INT64_MAX}, {-1e300, INT64_MIN}, {-2.5, -2}, {3.5, 4}};
  // Halves are neither cut off nor rounded away from zero: 3.5 gives 4 where cutting would give 3,
  // and -2.5 gives -2 where rounding away would give -3.
  for (const auto& r : reads) {
    t.FieldByName("LAMB").SetAsFloat(r.v);
    EXPECT_EQ(t.FieldByName("LAMB").AsInteger(), r.n) << r.v;
  }
  // The extreme values were only in the edit buffer; Cancel keeps them out of the database.
  t.Cancel();
}

TEST_F(TableTest, FiltersBindValuesAndFollowTheTextSyntax) {
  TcvTable t(&db, "Lines_");
  t.Open();
  struct C {
    const char* filter;
    std::vector<std::string> keys;
  };
  // No sort is set, so the expected keys stand in table order. The syntax has * as the wildcard of
  // LIKE and brackets around field names. In the last case the doubled apostrophes make one value,
  // FE' OR '1'='1, which no atom equals; read as a condition it would match every row.
  const C cases[] = {
      {"Atom = 'FE'", {"FE6301", "FE6302", "FE6247"}},  // text comparisons ignore case
      {"LIN6='FE6301' AND NIon=1", {"FE6301"}},
      {"(LAMB > 6000 AND LAMB < 6400) AND NIon = 1", {"FE6301", "FE6302"}},
      {"NIon = '2'", {"FE6247"}},  // a quoted number against a number field
      {"LIN6 LIKE 'FE63*'", {"FE6301", "FE6302"}},
      {"Atom = 'TI' OR Atom = 'CA'", {"TI5000", "CA6439"}},
      {"NOT (Atom = 'FE')", {"TI5000", "CA6439"}},
      {"Mult <> '816' AND LAMB >= 5000.99", {"TI5000", "FE6247", "CA6439"}},
      {"DateBeg IS NULL AND [LIN6] = 'CA6439'", {"CA6439"}},
      {"Atom = 'FE'' OR ''1''=''1'", {}},  // an apostrophe inside stays in the value
  };
  for (const C& c : cases) {
    t.SetFilter(c.filter);
    t.SetFiltered(true);
    EXPECT_EQ(Keys(t), c.keys) << c.filter;
    // The count is that of the filtered list and does not depend on the cursor, which Keys has
    // left at the end.
    EXPECT_EQ(t.RecordCount(), static_cast<int>(c.keys.size())) << c.filter;
  }
  // In turn: an unknown field, an open quote, a missing value, a missing condition after AND and
  // an unknown operator. Each is refused when the filter is set, before any record is read.
  for (const char* bad : {"ELEM = 1", "Atom = 'FE", "LAMB >", "Atom = 'FE' AND", "LAMB ~ 3"}) {
    EXPECT_THROW(t.SetFilter(bad), EDatabaseError) << bad;
  }
  t.SetFiltered(false);
  EXPECT_EQ(t.RecordCount(), 5);
  // values given apart from the text
  t.SetFilter("Atom = ? AND Mult = ?", {TextValue("fe"), TextValue("74")});
  t.SetFiltered(true);
  // The values take the question marks in order, "fe" for Atom and "74" for Mult, and bound text
  // is compared without case too.
  EXPECT_EQ(Keys(t), std::vector<std::string>{"FE6247"});
  // the database is intact after a hostile value
  t.SetFilter("LIN6 = ?", {TextValue("x'; DROP TABLE Lines_; --")});
  // The filter is still on, so the new one applies at once. The whole text is compared as a value
  // and equals no key.
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_EQ(db.TableNames(), std::vector<std::string>{"Lines_"});
}

TEST_F(TableTest, SortAndSelect) {
  TcvTable t(&db, "Lines_");
  t.Open();
  t.SetSort("NIon DESC, LAMB ASC");
  // FE6247 is first as the only record with NIon 2; the rest follow by wavelength from 5000.99 up
  // to 6439.075.
  EXPECT_EQ(Keys(t), (std::vector<std::string>{"FE6247", "TI5000", "FE6301", "FE6302", "CA6439"}));
  EXPECT_THROW(t.SetSort("Nope ASC"), EDatabaseError);
  t.SetSort("");
  EXPECT_EQ(Keys(t).front(), "FE6301");

  // A table without a name takes its records and fields from a SELECT. Keys works on it as long as
  // LIN6 is among the columns.
  TcvTable q(&db);
  q.SetSQL(
      "select LIN6, LAMB from Lines_ where Atom='FE' AND (NIon=1 OR Mult='74') order by LAMB DESC");
  q.Open();
  EXPECT_EQ(q.FieldCount(), 2);
  EXPECT_EQ(q.CommandText(), q.SQL());
  EXPECT_EQ(Keys(q), (std::vector<std::string>{"FE6302", "FE6301", "FE6247"}));
  // Giving a new statement to an open query needs no Close first; the next Open uses it.
  q.SetSQL("select * from Lines_ where Atom=? AND (Mult=? OR Mult=?) order by NIon DESC, LIN6",
           {TextValue("FE"), TextValue("74"), TextValue("816")});
  q.Open();
  EXPECT_EQ(q.FieldCount(), 7);
  EXPECT_EQ(Keys(q), (std::vector<std::string>{"FE6247", "FE6301", "FE6302"}));
  TcvTable bad(&db);
  // Only queries that read are accepted, and the check is made in SetSQL, so the statement never
  // gets as far as Open.
  EXPECT_THROW(bad.SetSQL("delete from Lines_"), EDatabaseError);
}

TEST_F(TableTest, LocateAndNavigation) {
  TcvTable t(&db, "Lines_");
  t.Open();
  EXPECT_TRUE(t.Bof());
  // Field names are separated by semicolons and paired with the values by position; all must match
  // in the same record.
  ASSERT_TRUE(t.Locate("Atom;NIon;Mult", {TextValue("FE"), IntValue(2), TextValue("74")}));
  EXPECT_EQ(t.FieldByName("LIN6").AsString(), "FE6247");
  // Record numbers count from 1 within the current list, and FE6247 was the fourth row added.
  EXPECT_EQ(t.RecNo(), 4);
  // not found: the current record stays
  EXPECT_FALSE(t.Locate("LIN6", TextValue("XX0000")));
  EXPECT_EQ(t.RecNo(), 4);
  // exact by default, without case on request
  EXPECT_FALSE(t.Locate("Atom", TextValue("fe")));
  EXPECT_TRUE(t.Locate("Atom", TextValue("fe"), {true, false}));
  // The search starts from the top of the list and not from the cursor: it stood on record 4 and
  // the match is record 1.
  EXPECT_EQ(t.FieldByName("LIN6").AsString(), "FE6301");
  EXPECT_TRUE(t.Locate("NIon", TextValue("2")));  // a text key read as a number
  // only records of the current (filtered) list are found
  t.SetFilter("NIon = 1");
  t.SetFiltered(true);
  EXPECT_FALSE(t.Locate("LIN6", TextValue("FE6247")));
  t.Last();
  // Last sets Eof while the last record is still current and readable. Arriving there by Next does
  // not set it, or the loop in Keys would miss the last record.
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.FieldByName("LIN6").AsString(), "CA6439");
  t.Next();
  EXPECT_TRUE(t.Eof());
  // Two names with one value cannot be paired, so the call throws instead of reporting "not
  // found".
  EXPECT_THROW(t.Locate("A;B", {TextValue("x")}), EDatabaseError);
}

TEST_F(TableTest, AppendEditDeleteLikeADataSet) {
  TcvTable t(&db, "Lines_");
  t.Open();
  t.SetSort("LAMB ASC");
  // a new record comes at the end of the list, with the number the database gave it
  t.Append();
  t.FieldByName("LIN6").SetAsString("NA5889");
  t.FieldByName("LAMB").SetAsFloat(5889.95);
  t.Post();
  // By wavelength 5889.95 would stand second, after 5000.99, but a posted record is not sorted
  // into the open list: it stays sixth.
  EXPECT_EQ(t.RecNo(), 6);
  EXPECT_EQ(t.Fields(0).AsInteger(), 6);
  // an explicit key is kept
  t.Append();
  t.Fields(0).SetAsInteger(40);
  t.FieldByName("LIN6").SetAsString("K_7699");
  t.Post();
  EXPECT_EQ(t.Fields(0).AsInteger(), 40);
  // moving posts a pending edit
  ASSERT_TRUE(t.Locate("LIN6", TextValue("TI5000")));
  t.Edit();
  t.FieldByName("Mult").SetAsString("5");
  // Next is the only thing that saves the change here; the Locate that follows reads the record
  // back.
  t.Next();
  ASSERT_TRUE(t.Locate("LIN6", TextValue("TI5000")));
  EXPECT_EQ(t.FieldByName("Mult").AsString(), "5");
  // Cancel drops an edit
  t.Edit();
  t.FieldByName("Mult").SetAsString("6");
  t.Cancel();
  EXPECT_EQ(t.FieldByName("Mult").AsString(), "5");
  // delete-while loop over a filter
  t.SetFilter("Atom = 'FE'");
  t.SetFiltered(true);
  int n = 0;
  // The bound of 10 keeps a Delete that removes nothing from looping for ever; three records
  // match, "Fe" included.
  while (!t.IsEmpty() && n < 10) {
    t.First();
    t.Delete();
    ++n;
  }
  EXPECT_EQ(n, 3);
  t.SetFiltered(false);
  // Five records, two added and three deleted leave four.
  EXPECT_EQ(t.RecordCount(), 4);
  // deleting the last record leaves the one before it current, at the end
  t.Last();
  const std::string before = t.FieldByName("LIN6").AsString();
  t.Prior();
  const std::string prev = t.FieldByName("LIN6").AsString();
  t.Last();
  // The keys of the last two records were taken beforehand, because after the deletion the cursor
  // must stand on the former neighbour.
  t.Delete();
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.FieldByName("LIN6").AsString(), prev);
  EXPECT_NE(before, prev);
  // Edit on an empty table appends
  db.Exec("CREATE TABLE E (A TEXT)");
  TcvTable e(&db, "E");
  e.Open();
  e.Edit();
  // There is no record to edit, so the state is dsInsert and Post adds a row.
  EXPECT_EQ(e.State(), TDataSetState::dsInsert);
  e.FieldByName("A").SetAsString("x");
  e.Post();
  EXPECT_EQ(e.RecordCount(), 1);
  // read-only tables refuse writes
  e.ReadOnly = true;
  EXPECT_THROW(e.Append(), EDatabaseError);
  EXPECT_THROW(e.Delete(), EDatabaseError);
}

TEST_F(TableTest, TextsKeepCodePage1251) {
  TcvTable t(&db, "Lines_");
  t.Open();
  t.Append();
  // LIN6 is left unset on purpose of the query below, which finds this row by its null key; every
  // row of the fixture has one.
  t.FieldByName("Mult").SetAsString("Ёжик в тумане"_cp);
  t.Post();
  TcvTable r(&db, "Lines_");
  r.Open();
  // SQLite's own case folding covers ASCII only, so a match here needs folding of Cyrillic,
  // including Ё, which lies apart from the other letters in code page 1251.
  r.SetFilter("Mult = 'ёЖИК В ТУМАНЕ'"_cp);
  r.SetFiltered(true);
  ASSERT_EQ(r.RecordCount(), 1);
  EXPECT_EQ(r.FieldByName("Mult").AsString(), "Ёжик в тумане"_cp);
  // the file holds UTF-8
  sqlite3* h = db.Handle();
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT Mult FROM Lines_ WHERE LIN6 IS NULL", -1, &s, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))), "Ёжик в тумане");
  // An unfinalized statement would keep sqlite3_close from closing the database.
  sqlite3_finalize(s);
}

TEST_F(TableTest, BatchesCommitAndClosingTheFileClosesTables) {
  TcvTable t(&db, "Lines_");
  t.Open();
  {
    // The batch lasts until the end of this block, so the record is posted inside it and must be
    // committed when b goes out of scope.
    TcvDatabase::TBatch b(&db);
    t.Append();
    t.FieldByName("LIN6").SetAsString("B1");
    t.Post();
  }
  db.Close();
  EXPECT_FALSE(t.Active());
  std::string err;
  ASSERT_TRUE(db.Open(file, err)) << err;
  // The table object outlives the closing: it keeps its name and its database and only has to be
  // opened again.
  t.Open();
  EXPECT_TRUE(t.Locate("LIN6", TextValue("B1")));
}

}  // namespace
