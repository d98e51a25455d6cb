/*
 * Opens SQLite files and gives cursor access to one table at a time, with text held in code page
 * 1251 in the program and in UTF-8 in the database. A table first collects the row ids that pass
 * its select and filter, in sort order, and then fetches the current record by row id as the
 * cursor moves. Field objects read and write through their table: from the loaded record while
 * browsing, from a buffer while editing or inserting, which Post turns into an UPDATE or INSERT.
 * The connection keeps a set of its open tables, so it can close them with itself and reread them
 * after a rollback. It must be open before a table opens, and moving the cursor or changing a
 * filter or sort first ends a pending edit, by Post if a field was set and by Cancel if not.
 */
#include "linedata/cvTable.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/cvDate.h"
#include "foundation/cvIntOf.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "linedata/cvSqlText.h"
#include "platform/CodePage.h"
#include "platform/FileErr.h"

namespace {

// A date-time is a count of days with the time as its fraction: 0.5 is 43200000 ms, noon.
constexpr double kMsPerDay = 86400000.0;

std::string ToUtf8(const std::string& s) { return platform::Cp1251ToUtf8(s); }
std::string FromUtf8(const char* s, int n) {
  return platform::Utf8ToCp1251(std::string_view(s, static_cast<size_t>(n)));
}

// Takes the whole text or nothing: "12a" fails because the parse stops before the end, and a
// number beyond 64 bits fails through r.ec. The plus sign goes first because from_chars does not
// accept one. V means nothing after false, since "12a" has already put 12 there.
bool ParseInt64(const std::string& S, int64_t& V) {
  std::string t = TrimCtl(S);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  auto r = std::from_chars(t.data(), t.data() + t.size(), V);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// from_chars also reads "inf" and "nan", hence the check for a finite value. For 1.5-3 it stops at
// the minus sign, short of the end, so the text goes on to ValRealCode.
bool ParseReal(const std::string& S, double& V) {
  std::string t = TrimCtl(S);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  auto r = std::from_chars(t.data(), t.data() + t.size(), V);
  if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return std::isfinite(V);
  // the program's own number forms (an exponent without its letter: 1.5-3)
  int32_t code = 0;
  V = ValRealCode(t, code);
  return code == 0 && std::isfinite(V);
}

// Case and outer blanks do not matter. V stays as it was when the text is none of these words, so
// callers must look at the result and not at V.
bool ParseBool(const std::string& S, bool& V) {
  const std::string u = UpCaseStrCyr(TrimCtl(S));
  if (u == "TRUE" || u == "1" || u == "YES" || u == "-1") {
    V = true;
    return true;
  }
  if (u == "FALSE" || u == "0" || u == "NO") {
    V = false;
    return true;
  }
  return false;
}

// A date-time kept to whole milliseconds: whole days + milliseconds / 86400000.
double NormaliseDateTime(double DT) {
  // Rounding down, not toward zero, keeps the time part positive for days before zero: -1.25 is
  // day -2 plus 0.75, or 64800000 ms.
  double days = std::floor(DT);
  double ms = std::nearbyint((DT - days) * kMsPerDay);
  // Rounding can fill up a whole day: 10.9999999999 gives 86400000 ms, which has to become day 11
  // at midnight and not a time of 24:00.
  if (ms >= kMsPerDay) {
    days += 1;
    ms = 0;
  }
  return days + ms / kMsPerDay;
}

// SQLite hands a collation its texts by length, with no closing zero, so the strings are built
// from the byte counts.
int CollateNoCase(void*, int n1, const void* p1, int n2, const void* p2) {
  return sqltext::CompareNoCase(std::string(static_cast<const char*>(p1), static_cast<size_t>(n1)),
                                std::string(static_cast<const char*>(p2), static_cast<size_t>(n2)));
}

void LikeFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const unsigned char* p = sqlite3_value_text(argv[0]);
  const unsigned char* t = sqlite3_value_text(argv[1]);
  // Null on either side gives null, as with SQL's own LIKE, so a record with null in the field
  // passes neither the condition nor its NOT.
  if (!p || !t) {
    sqlite3_result_null(ctx);
    return;
  }
  sqlite3_result_int(
      ctx, sqltext::LikeNoCase(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(t))
               ? 1
               : 0);
}

// Looks for parts of words, and the first test that matches wins, so the order matters: DATETIME
// TEXT is a date, not a string. VARCHAR(20) is a string through CHAR, NUMERIC(10,2) matches
// nothing and is a float, and a column declared without a type is a string.
TFieldType TypeOfDecl(const std::string& Decl) {
  const std::string u = UpCaseStrCyr(Decl);
  if (u.find("BOOL") != std::string::npos) return TFieldType::ftBoolean;
  if (u.find("DATE") != std::string::npos || u.find("TIME") != std::string::npos)
    return TFieldType::ftDateTime;
  if (u.find("INT") != std::string::npos) return TFieldType::ftInteger;
  if (u.find("CHAR") != std::string::npos || u.find("TEXT") != std::string::npos ||
      u.find("CLOB") != std::string::npos || u.empty())
    return TFieldType::ftString;
  return TFieldType::ftFloat;  // REAL, FLOAT, DOUBLE, NUMERIC, ...
}

// RAII statement.
struct TStmt {
  // Finalized on each way out, a throw from Fail included. Fail reads the connection's error text
  // before it throws, so the finalize during unwinding comes too late to disturb it. A copy of
  // this struct would finalize the same statement twice.
  sqlite3_stmt* s = nullptr;
  ~TStmt() {
    if (s) sqlite3_finalize(s);
  }
};

// Parameters are counted from 1, so callers pass their vector index plus one.
void BindValue(sqlite3_stmt* s, int i, const TcvValue& v) {
  if (const int64_t* a = std::get_if<int64_t>(&v))
    sqlite3_bind_int64(s, i, *a);
  else if (const double* d = std::get_if<double>(&v))
    sqlite3_bind_double(s, i, *d);
  else if (const std::string* t = std::get_if<std::string>(&v)) {
    const std::string u = ToUtf8(*t);
    // The UTF-8 copy dies at the end of this block, before the statement is stepped, so SQLite is
    // told to make its own copy.
    sqlite3_bind_text(s, i, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
  } else
    sqlite3_bind_null(s, i);
}

// Goes by the type of the stored value, not by the declared type of the column, because SQLite
// lets one column hold values of different types. The field's As... methods then convert.
TcvValue ColumnValue(sqlite3_stmt* s, int i) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
      return TcvValue{static_cast<int64_t>(sqlite3_column_int64(s, i))};
    case SQLITE_FLOAT:
      return TcvValue{sqlite3_column_double(s, i)};
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      // The text has to be asked for before the byte count: the first call may convert the value,
      // and the count is then that of the converted text.
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      const int n = sqlite3_column_bytes(s, i);
      return TcvValue{p ? FromUtf8(p, n) : std::string()};
    }
    default:
      return TcvValue{};
  }
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Texts of values

std::string RealFieldText(double V) {
  if (!std::isfinite(V)) return std::string();
  char buf[64];
  // This is the shortest text that reads back as the same double, with a point as the decimal mark
  // in any locale: 0.1 gives "0.1". to_chars writes no closing zero, so the string ends at r.ptr.
  auto r = std::to_chars(buf, buf + sizeof buf, V);
  return std::string(buf, r.ptr);
}

std::string DateTimeFieldText(double DT) {
  // Rounding to milliseconds before the split lets a carry reach the date as well. Split first, a
  // time just under midnight could come out as 24:00:00 of the old day.
  const double v = NormaliseDateTime(DT);
  const double days = std::floor(v);
  const int64_t ms = IntClamp<int64_t>(std::nearbyint((v - days) * kMsPerDay));
  int y = 0, m = 0, d = 0;
  DecodeDate(days, y, m, d);
  std::string s = ZeroPad(y, 4) + "-" + ZeroPad(m, 2) + "-" + ZeroPad(d, 2);
  // Midnight is written as the date alone. Otherwise the parts come from whole divisions: 45296789
  // ms gives 12 hours, 754 % 60 = 34 minutes, 45296 % 60 = 56 seconds and the rest .789.
  if (ms == 0) return s;
  s += " " + ZeroPad(ms / 3600000, 2) + ":" + ZeroPad(ms / 60000 % 60, 2) + ":" +
       ZeroPad(ms / 1000 % 60, 2);
  if (ms % 1000 != 0) s += "." + ZeroPad(ms % 1000, 3);
  return s;
}

// Reads yyyy-mm-dd or dd.mm.yyyy, with an optional time after a blank or T, or else a plain day
// number. Seconds may be left out, and a fraction has one to three digits. DT is written only on
// success, so after false it still holds the caller's value.
bool ParseDateTimeText(const std::string& S, double& DT) {
  const std::string t = TrimCtl(S);
  if (t.empty()) return false;
  // Reads exactly n digits at p and checks the length of the text itself, so it can be called at a
  // place that may lie past the end.
  auto digits = [&](size_t p, size_t n, int& v) {
    if (p + n > t.size()) return false;
    v = 0;
    for (size_t k = 0; k < n; ++k) {
      const char c = t[p + k];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    return true;
  };
  int y = 0, mo = 0, d = 0;
  size_t p = 0;
  if (t.size() >= 10 && t[4] == '-' && t[7] == '-' && digits(0, 4, y) && digits(5, 2, mo) &&
      digits(8, 2, d)) {
    p = 10;
  } else if (t.size() >= 10 && t[2] == '.' && t[5] == '.' && digits(0, 2, d) && digits(3, 2, mo) &&
             digits(6, 4, y)) {
    p = 10;
  } else {
    // a plain day number
    double v = 0;
    // The number has to use up the text: "45000.5" is taken, while "2024-1-5", which fits neither
    // date form, stops at its first dash and is refused.
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
    DT = NormaliseDateTime(v);
    return true;
  }
  double days = 0;
  if (!TryEncodeDate(y, mo, d, days)) return false;
  int64_t ms = 0;
  if (p < t.size()) {
    if (t[p] != ' ' && t[p] != 'T') return false;
    ++p;
    int h = 0, mi = 0, sec = 0, frac = 0;
    if (!digits(p, 2, h) || p + 2 >= t.size() || t[p + 2] != ':' || !digits(p + 3, 2, mi))
      return false;
    p += 5;
    if (p < t.size()) {
      if (t[p] != ':' || !digits(p + 1, 2, sec)) return false;
      p += 3;
      if (p < t.size()) {
        if (t[p] != '.') return false;
        ++p;
        const size_t n = t.size() - p;
        if (n < 1 || n > 3 || !digits(p, n, frac)) return false;
        // Fraction digits are tenths, hundredths and thousandths, so short ones are scaled up to
        // milliseconds: .5 goes 5, 50, 500 and .25 becomes 250.
        for (size_t k = n; k < 3; ++k) frac *= 10;
        p = t.size();
      }
    }
    // Two digits can hold up to 99, so the ranges need their own test. 24:00 is refused; midnight
    // belongs to the next day as 00:00.
    if (h > 23 || mi > 59 || sec > 59) return false;
    // For 01:02:03.5 this is ((1 * 60 + 2) * 60 + 3) * 1000 + 500 = 3723500 ms.
    ms = ((h * 60 + mi) * 60 + sec) * 1000LL + frac;
  }
  DT = days + static_cast<double>(ms) / kMsPerDay;
  return true;
}

// ------------------------------------------------------------------------------------------
// TcvDatabase

TcvDatabase::~TcvDatabase() { Close(); }

// Returns What unchanged unless this connection was opened read-only and its last error was a
// refused write; then the reason kept in readOnly_ is added. Callers compare the result with What
// to tell the two apart. The mask is needed because extended result codes are on and carry details
// above the low byte.
std::string TcvDatabase::WriteFailure(const std::string& What) const {
  if (!db_ || readOnly_.empty() || (sqlite3_errcode(db_) & 0xFF) != SQLITE_READONLY) return What;
  return What + ": " + readOnly_;
}

// Ends in a throw on both paths, so callers may rely on not coming back. It has to be called right
// after the failed SQLite call, because a later call on the connection replaces the error text.
void TcvDatabase::Fail(const std::string& What) const {
  if (const std::string refusal = WriteFailure(What); refusal != What) throw EDatabaseError(refusal);
  std::string msg = What;
  if (db_) msg += ": " + platform::Utf8ToCp1251(sqlite3_errmsg(db_));
  msg += " [" + fileName_ + "]";
  throw EDatabaseError(msg);
}

// Takes over db. On failure it closes the handle and puts the plain result code in Code, so the
// caller must not use or close it again; on success the handle becomes db_, which Close releases.
// The caller must have closed any earlier connection first.
bool TcvDatabase::Attach(sqlite3* db, const std::string& FileName, std::string& Error,
                         bool ReadOnly, int* Code) {
  // A lock held by another program is waited for up to 1.5 seconds before a call reports the
  // database as busy.
  sqlite3_busy_timeout(db, 1500);
  sqlite3_extended_result_codes(db, 1);
  // Collations and functions belong to a connection and are not stored in the file, so each new
  // connection has to register them before a statement names them. Locate uses CVNOCASE.
  sqlite3_create_collation_v2(db, "CVNOCASE", SQLITE_UTF8, nullptr, CollateNoCase, nullptr);
  sqlite3_create_function_v2(db, "cvlike", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunc,
                             nullptr, nullptr, nullptr);
  int rc = SQLITE_OK;
  // The text is built before the call, while db is still open, so it may hold sqlite3_errmsg(db).
  // rc is taken by reference, so Code gets the result of the latest step.
  auto fail = [&](const std::string& text) {
    Error = text;
    if (Code) *Code = rc & 0xFF;
    sqlite3_close_v2(db);
    return false;
  };
  // Reading the schema tells a database from another file and finds an exclusive lock.
  rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if ((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT)
    return fail("Файл <"_cp + FileName + "> не является базой данных SQLite!"_cp);
  if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
    return fail("База данных <"_cp + FileName + "> заблокирована другой программой!"_cp);
  if (rc != SQLITE_OK)
    return fail("Не удалось открыть базу данных <"_cp + FileName +
                ">: " + platform::Utf8ToCp1251(sqlite3_errmsg(db)));
  // A read-only connection stops here, because the steps below need write access: the trial
  // transaction and the change of journal mode.
  if (ReadOnly) {
    db_ = db;
    fileName_ = FileName;
    return true;
  }
  if (sqlite3_db_readonly(db, "main") == 1) {
    // The last call succeeded, so rc is set by hand. Open looks at this code to decide whether to
    // try again read-only.
    rc = SQLITE_READONLY;
    return fail("База данных <"_cp + FileName + "> доступна только для чтения!"_cp);
  }
  // A writer elsewhere holds the file: a write transaction cannot start.
  rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
    return fail("База данных <"_cp + FileName + "> заблокирована другой программой!"_cp);
  if ((rc & 0xFF) == SQLITE_READONLY)
    return fail("База данных <"_cp + FileName + "> доступна только для чтения!"_cp);
  if (rc != SQLITE_OK)
    return fail("Не удалось открыть базу данных <"_cp + FileName +
                ">: " + platform::Utf8ToCp1251(sqlite3_errmsg(db)));
  // The trial transaction has changed nothing. It must end before the next step, since SQLite
  // cannot switch to the write-ahead log inside a transaction.
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  // Write-ahead log: the window reads while a job writes the same file on its own connection,
  // and sees the job's records only once they are committed. (A file shared over a network
  // may refuse it; it then keeps its journal.)
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  db_ = db;
  fileName_ = FileName;
  return true;
}

// The old connection is closed before the new file is looked at, so a failed Open leaves no
// database open. When the file cannot be written, the result can still be true with a connection
// that only reads.
bool TcvDatabase::Open(const std::string& FileName, std::string& Error) {
  Close();
  const std::string sys = platform::SysPath(FileName);
  if (!platform::PathExists(FileName)) {
    Error = "Файл базы данных <"_cp + FileName + "> не найден!"_cp;
    return false;
  }
  if (!platform::IsRegularFile(FileName)) {
    Error = "<" + FileName + "> не является файлом базы данных!"_cp;
    return false;
  }
  if (::access(sys.c_str(), R_OK) != 0) {
    Error = "Файл базы данных <"_cp + FileName + "> недоступен для чтения!"_cp;
    return false;
  }
  // A file or folder that takes no writes (no write permission for anyone, the superuser's
  // writes too, or refused by the system) is read alone.
  const std::string readOnly = "База данных <"_cp + FileName + "> доступна только для чтения!"_cp;
  auto refused = [](const std::string& Path) {
    struct stat st {};
    if (::stat(Path.c_str(), &st) != 0) return false;
    // access() tells the superuser that a file is writable whatever its mode, so the mode bits are
    // tested first: 0444 & 0222 is 0, which counts as refused. Other errno values are left for the
    // SQLite open to report.
    return (st.st_mode & 0222) == 0 ||
           (::access(Path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS));
  };
  const size_t slash = sys.find_last_of('/');
  // The folder counts too, because SQLite creates its logs there. "a.db" gives ".", "/a.db" gives
  // "/" and "/data/a.db" gives "/data".
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : sys.substr(0, slash);
  if (refused(sys) || refused(dir)) return OpenReadOnly(FileName, readOnly, Error);
  // the logs SQLite keeps beside the file that this open makes
  std::vector<std::string> logs;
  // The list has to be made before the open. Afterwards a new log could not be told from one that
  // was there already, and the clean-up below must leave the older ones alone.
  for (const char* ext : {"-wal", "-shm"})
    if (::access((sys + ext).c_str(), F_OK) != 0) logs.push_back(sys + ext);
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(sys.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    Error = "Не удалось открыть базу данных <"_cp + FileName +
            ">: " + (db ? platform::Utf8ToCp1251(sqlite3_errmsg(db)) : std::string());
    // SQLite usually hands back a handle even when the open fails; it carries the error text and
    // still has to be closed.
    if (db) sqlite3_close_v2(db);
    return false;
  }
  int code = SQLITE_OK;
  // On failure Attach has already closed db, so there is no close on the way down.
  if (Attach(db, FileName, Error, false, &code)) return true;
  // no room for the logs SQLite keeps beside the file (a full disk), or a file the system
  // refuses to write: read alone, and a write says why
  if (code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN ||
      code == SQLITE_READONLY) {
    // (an index of shared memory, or a log with nothing in it)
    for (const std::string& l : logs) {
      struct stat st {};
      // A -wal file goes only if it is empty, since one with content may hold committed records.
      // The -shm file, known by its last letter, is an index that SQLite can build again from the
      // log.
      if (::stat(l.c_str(), &st) == 0 && (st.st_size == 0 || l.back() == 'm')) ::unlink(l.c_str());
    }
    std::string err;
    // The second attempt writes its error to err, so if that fails too, Error still tells why the
    // first one did.
    if (OpenReadOnly(FileName, code == SQLITE_READONLY ? readOnly : Error, err)) return true;
  }
  return false;
}

bool TcvDatabase::OpenReadOnly(const std::string& FileName, const std::string& Why,
                               std::string& Error) {
  const std::string sys = platform::SysPath(FileName);
  // Without a log beside it nothing is being written to the file: SQLite reads it as it is and
  // makes no lock or log file; with one, it reads the log too.
  std::string uri = "file:";
  for (const char c : sys) {
    // These characters have a meaning of their own in a URI: an unescaped ? or # would cut the
    // path short. "a#1.db" becomes "a%231.db", as # is 0x23, with high half 2 and low half 3.
    if (c == '%' || c == '?' || c == '#') {
      static const char* const kHex = "0123456789abcdef";
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[c & 0xF];
    } else {
      uri += c;
    }
  }
  uri += ::access((sys + "-wal").c_str(), F_OK) == 0 ? "?mode=ro" : "?immutable=1";
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) {
    Error = "Не удалось открыть базу данных <"_cp + FileName +
            ">: " + (db ? platform::Utf8ToCp1251(sqlite3_errmsg(db)) : std::string());
    if (db) sqlite3_close_v2(db);
    return false;
  }
  if (!Attach(db, FileName, Error, true)) return false;
  // A text here marks the connection as read-only for WriteFailure, which adds it to the message
  // of a refused write. Close clears it, so it has to be set after the open.
  readOnly_ = Why;
  return true;
}

bool TcvDatabase::Create(const std::string& FileName, std::string& Error) {
  Close();
  if (platform::PathExists(FileName)) {
    Error = "Файл <"_cp + FileName + "> уже существует, новая база данных не создана!"_cp;
    return false;
  }
  const std::string sys = platform::SysPath(FileName);
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(sys.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    Error = "Не удалось создать базу данных <"_cp + FileName +
            ">: " + (db ? platform::Utf8ToCp1251(sqlite3_errmsg(db)) : std::string());
    if (db) sqlite3_close_v2(db);
    return false;
  }
  // Writing the header makes the file a database at once.
  if (sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Error = "Не удалось создать базу данных <"_cp + FileName +
            ">: " + platform::Utf8ToCp1251(sqlite3_errmsg(db));
    sqlite3_close_v2(db);
    return false;
  }
  // A new file goes through the same checks as an existing one and gets the write-ahead log there.
  // Attach closes db if it fails.
  return Attach(db, FileName, Error);
}

// Tables go first, because their read statements belong to this connection. Each table's Close
// takes the table out of tables_, so the loop takes the first one until none is left instead of
// walking a set that changes under it.
void TcvDatabase::Close() {
  readOnly_.clear();
  while (!tables_.empty()) (*tables_.begin())->Close();
  if (db_) {
    // A batch still open is committed, not undone. The plain SQLite call returns a code where Exec
    // would throw, which matters because the destructor ends up here.
    if (batchDepth_ > 0) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    batchDepth_ = 0;
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

void TcvDatabase::Exec(const std::string& Sql) {
  if (!db_) throw EDatabaseError("База данных не открыта!"_cp);
  char* msg = nullptr;
  if (sqlite3_exec(db_, ToUtf8(Sql).c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    // SQLite allocates the message, so it is copied into a string and freed before anything
    // throws.
    std::string m = msg ? platform::Utf8ToCp1251(msg) : std::string();
    sqlite3_free(msg);
    if (const std::string refusal = WriteFailure("SQL <" + Sql + ">"); refusal != "SQL <" + Sql + ">")
      throw EDatabaseError(refusal);
    throw EDatabaseError("SQL <" + Sql + ">: " + m + " [" + fileName_ + "]");
  }
}

std::vector<std::string> TcvDatabase::TableNames() {
  std::vector<std::string> r;
  if (!db_) return r;
  TStmt st;
  // The underscore is a wildcard in LIKE, so it is escaped to hide only names that really start
  // with "sqlite_", SQLite's own tables. A user table called "sqliteX" stays in the list.
  if (sqlite3_prepare_v2(db_,
                         "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                         "'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                         -1, &st.s, nullptr) != SQLITE_OK)
    Fail("TableNames");
  while (sqlite3_step(st.s) == SQLITE_ROW)
    r.push_back(FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)),
                         sqlite3_column_bytes(st.s, 0)));
  return r;
}

// Returns the name as the database spells it, or an empty string. The comparison is done here
// because SQLite ignores case only for Latin letters, so a Cyrillic name in another case would not
// be found. The schema is read anew on each call.
std::string TcvDatabase::FindTable(const std::string& Name) {
  const std::string u = UpCaseStrCyr(Name);
  for (const std::string& t : TableNames())
    if (UpCaseStrCyr(t) == u) return t;
  return std::string();
}

std::vector<TFieldDef> TcvDatabase::FieldDefs(const std::string& Table) {
  std::vector<TFieldDef> r;
  if (!db_) return r;
  TStmt st;
  const std::string sql = "PRAGMA table_info(" + sqltext::QuoteIdent(ToUtf8(Table)) + ")";
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK)
    Fail("FieldDefs " + Table);
  int pkCount = 0;
  while (sqlite3_step(st.s) == SQLITE_ROW) {
    TFieldDef d;
    d.Name = FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 1)),
                      sqlite3_column_bytes(st.s, 1));
    const char* decl = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2));
    d.DeclType = decl ? decl : "";
    d.DataType = TypeOfDecl(d.DeclType);
    // Column 5 is the place within the primary key, counted from 1, and 0 outside it. A key of two
    // columns gives a count of 2, so neither becomes the auto-number. A single key declared INT
    // also stays a plain integer, since SQLite makes only INTEGER the row id.
    d.PrimaryKey = sqlite3_column_int(st.s, 5) > 0;
    if (d.PrimaryKey) ++pkCount;
    r.push_back(d);
  }
  // The one INTEGER PRIMARY KEY column is the row id: the table's auto-number.
  if (pkCount == 1)
    for (TFieldDef& d : r)
      if (d.PrimaryKey && UpCaseStrCyr(d.DeclType) == "INTEGER") d.DataType = TFieldType::ftAutoInc;
  return r;
}

TcvDatabase::TBatch::TBatch(TcvDatabase* Db) : db_(Db) {
  if (db_) db_->BeginBatch();
}

// Commits even when the block is left by an exception; work that must then be undone needs
// TTransaction. A failed commit is logged here, because an exception leaving a destructor would
// end the program.
TcvDatabase::TBatch::~TBatch() {
  if (!db_) return;
  try {
    db_->EndBatch();
  } catch (const std::exception& e) {
    WARNAbs(e.what());
  }
}

// SQLite has no nested BEGIN, so only the outermost call sends one and the others just count:
// after three calls, the third EndBatch commits. The count goes up after Exec, so a BEGIN that
// throws leaves it as it was.
void TcvDatabase::BeginBatch() {
  if (!db_) return;
  if (batchDepth_ == 0 && sqlite3_get_autocommit(db_)) Exec("BEGIN");
  ++batchDepth_;
}

void TcvDatabase::EndBatch() {
  if (!db_ || batchDepth_ == 0) return;
  if (--batchDepth_ == 0 && !sqlite3_get_autocommit(db_)) Exec("COMMIT");
}

// Undoes all levels at once, not just the innermost. The count drops to 0, so an outer EndBatch
// that follows does nothing.
void TcvDatabase::Rollback() {
  if (!db_) return;
  batchDepth_ = 0;
  if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
  for (TcvTable* t : tables_)
    if (t->Active()) {
      // The edit is cancelled before the reread, because Requery would otherwise post its changes
      // to the database right after the rollback. The reread is needed because the row lists may
      // name records that the rollback removed; the cursor then goes to the first record.
      if (t->State() != TDataSetState::dsBrowse) t->Cancel();
      t->Requery();
    }
}

// Tables in the middle of an edit are passed over, since a reread would post it. The cursor
// returns to the same place number, not to the same record, and stays on the first one if the list
// has become shorter than that.
void TcvDatabase::RequeryOpenTables() {
  for (TcvTable* t : std::vector<TcvTable*>(tables_.begin(), tables_.end()))
    if (t->Active() && t->State() == TDataSetState::dsBrowse) {
      const int at = t->RecNo();
      t->Requery();
      if (at > 1) t->SetRecNo(at);
    }
}

TcvDatabase::TTransaction::TTransaction(TcvDatabase* Db) : db_(Db) {
  if (!db_) return;
  db_->BeginBatch();
  // Set after BeginBatch, so if BEGIN throws there is nothing to roll back.
  open_ = true;
}

// Leaving the block without Commit undoes the work, which covers an early return or an exception.
// After Commit or Rollback open_ is false and nothing happens here.
TcvDatabase::TTransaction::~TTransaction() {
  if (!open_) return;
  try {
    Rollback();
  } catch (const std::exception& e) {
    WARNAbs(e.what());
  }
}

void TcvDatabase::TTransaction::Commit() {
  if (!open_) return;
  open_ = false;
  db_->EndBatch();
}

void TcvDatabase::TTransaction::Rollback() {
  if (!open_) return;
  open_ = false;
  db_->Rollback();
}

// ------------------------------------------------------------------------------------------
// TcvField

const std::string& TcvField::FieldName() const {
  return table_->defs_[static_cast<size_t>(index_)].Name;
}
TFieldType TcvField::DataType() const {
  return table_->defs_[static_cast<size_t>(index_)].DataType;
}
bool TcvField::IsNumeric() const {
  const TFieldType t = DataType();
  return t == TFieldType::ftInteger || t == TFieldType::ftAutoInc || t == TFieldType::ftFloat;
}

TcvValue TcvField::Value() const { return table_->CurValue(index_); }
bool TcvField::IsNull() const { return IsNullValue(table_->CurValue(index_)); }

// The stored value picks the branch and the field type picks the form: an integer 1 reads "True"
// in a truth field, a date in a date field and "1" elsewhere. Null reads as an empty string, so
// IsNull is needed to tell the two apart.
std::string TcvField::AsString() const {
  const TcvValue& v = table_->CurValue(index_);
  const TFieldType t = DataType();
  if (const int64_t* i = std::get_if<int64_t>(&v)) {
    if (t == TFieldType::ftBoolean) return *i ? "True" : "False";
    if (t == TFieldType::ftDateTime) return DateTimeFieldText(static_cast<double>(*i));
    return std::to_string(*i);
  }
  if (const double* d = std::get_if<double>(&v)) {
    if (t == TFieldType::ftDateTime) return DateTimeFieldText(*d);
    if (t == TFieldType::ftBoolean) return *d != 0 ? "True" : "False";
    return RealFieldText(*d);
  }
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  return std::string();
}

// Null reads as 0. A real is rounded, with halves going to the even number (2.5 gives 2, 3.5 gives
// 4), and held within the 64-bit range. A text that is no number throws, though a truth field
// first tries words such as "yes".
int64_t TcvField::AsInteger() const {
  const TcvValue& v = table_->CurValue(index_);
  if (const int64_t* i = std::get_if<int64_t>(&v)) return *i;
  if (const double* d = std::get_if<double>(&v)) return IntClamp<int64_t>(std::nearbyint(*d));
  if (const std::string* s = std::get_if<std::string>(&v)) {
    int64_t r = 0;
    if (DataType() == TFieldType::ftBoolean) {
      bool b = false;
      if (ParseBool(*s, b)) return b ? 1 : 0;
    }
    if (!ParseInt64(*s, r))
      table_->Fail("'" + *s + "' is not an integer (field " + FieldName() + ")");
    return r;
  }
  return 0;
}

double TcvField::AsFloat() const {
  const TcvValue& v = table_->CurValue(index_);
  if (const int64_t* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (const double* d = std::get_if<double>(&v)) return *d;
  if (const std::string* s = std::get_if<std::string>(&v)) {
    double r = 0;
    // A date stored as text is tried first; if it does not read as one, the text gets a second
    // chance as a plain number before the call fails.
    if (DataType() == TFieldType::ftDateTime && ParseDateTimeText(*s, r)) return r;
    if (!ParseReal(*s, r)) table_->Fail("'" + *s + "' is not a number (field " + FieldName() + ")");
    return r;
  }
  return 0;
}

double TcvField::AsDateTime() const { return AsFloat(); }

bool TcvField::AsBoolean() const {
  const TcvValue& v = table_->CurValue(index_);
  if (const int64_t* i = std::get_if<int64_t>(&v)) return *i != 0;
  if (const double* d = std::get_if<double>(&v)) return *d != 0;
  if (const std::string* s = std::get_if<std::string>(&v)) {
    bool b = false;
    if (!ParseBool(*s, b))
      table_->Fail("'" + *s + "' is not a truth value (field " + FieldName() + ")");
    return b;
  }
  return false;
}

// Empty text becomes null in a field of any type. Text of blanks alone becomes null too, except in
// a string field, which keeps the blanks.
void TcvField::SetAsString(const std::string& S) {
  if (S.empty()) {
    table_->SetBuffer(index_, TcvValue{});
    return;
  }
  // Fail throws, so bad does not return and the SetBuffer after it is not reached with a value
  // that did not parse.
  auto bad = [&](const char* what) {
    table_->Fail("'" + S + "' is not " + what + " (field " + FieldName() + ")");
  };
  switch (DataType()) {
    case TFieldType::ftString:
      table_->SetBuffer(index_, TcvValue{S});
      return;
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc: {
      int64_t v = 0;
      if (TrimCtl(S).empty()) {
        table_->SetBuffer(index_, TcvValue{});
        return;
      }
      if (!ParseInt64(S, v)) bad("a valid integer value");
      table_->SetBuffer(index_, TcvValue{v});
      return;
    }
    case TFieldType::ftFloat: {
      double v = 0;
      if (TrimCtl(S).empty()) {
        table_->SetBuffer(index_, TcvValue{});
        return;
      }
      if (!ParseReal(S, v)) bad("a valid real value");
      table_->SetBuffer(index_, TcvValue{v});
      return;
    }
    case TFieldType::ftDateTime: {
      double v = 0;
      if (TrimCtl(S).empty()) {
        table_->SetBuffer(index_, TcvValue{});
        return;
      }
      if (!ParseDateTimeText(S, v)) bad("a valid date and time");
      table_->SetBuffer(index_, TcvValue{v});
      return;
    }
    case TFieldType::ftBoolean: {
      bool b = false;
      if (TrimCtl(S).empty()) {
        table_->SetBuffer(index_, TcvValue{});
        return;
      }
      if (!ParseBool(S, b)) bad("a valid truth value");
      table_->SetBuffer(index_, TcvValue{int64_t{b ? 1 : 0}});
      return;
    }
  }
}

void TcvField::SetAsInteger(int64_t V) {
  switch (DataType()) {
    case TFieldType::ftString:
      table_->SetBuffer(index_, TcvValue{std::to_string(V)});
      return;
    case TFieldType::ftFloat:
    case TFieldType::ftDateTime:
      table_->SetBuffer(index_, TcvValue{static_cast<double>(V)});
      return;
    case TFieldType::ftBoolean:
      table_->SetBuffer(index_, TcvValue{int64_t{V != 0 ? 1 : 0}});
      return;
    default:
      table_->SetBuffer(index_, TcvValue{V});
  }
}

void TcvField::SetAsFloat(double V) {
  if (!std::isfinite(V))
    table_->Fail("a value that is not a finite number (field " + FieldName() + ")");
  switch (DataType()) {
    case TFieldType::ftString:
      table_->SetBuffer(index_, TcvValue{RealFieldText(V)});
      return;
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc: {
      int64_t n = 0;
      // Writing refuses a number that does not fit, whereas AsInteger holds it within the range
      // when reading. This way no changed value gets into the record unnoticed.
      if (!IntOf(std::nearbyint(V), n))
        table_->Fail("a value beyond the integer range (field " + FieldName() + ")");
      table_->SetBuffer(index_, TcvValue{n});
      return;
    }
    case TFieldType::ftDateTime:
      table_->SetBuffer(index_, TcvValue{NormaliseDateTime(V)});
      return;
    case TFieldType::ftBoolean:
      table_->SetBuffer(index_, TcvValue{int64_t{V != 0 ? 1 : 0}});
      return;
    case TFieldType::ftFloat:
      table_->SetBuffer(index_, TcvValue{V});
      return;
  }
}

void TcvField::SetAsDateTime(double DT) {
  if (!std::isfinite(DT))
    table_->Fail("a date that is not a finite number (field " + FieldName() + ")");
  // A string field gets readable date text here, where SetAsFloat would store the day number.
  // Other types take the number by their own rules: 45000.75 in an integer field becomes 45001.
  if (DataType() == TFieldType::ftString)
    table_->SetBuffer(index_, TcvValue{DateTimeFieldText(DT)});
  else if (DataType() == TFieldType::ftDateTime)
    table_->SetBuffer(index_, TcvValue{NormaliseDateTime(DT)});
  else
    SetAsFloat(DT);
}

void TcvField::SetAsBoolean(bool V) {
  if (DataType() == TFieldType::ftString)
    table_->SetBuffer(index_, TcvValue{std::string(V ? "True" : "False")});
  else
    SetAsInteger(V ? 1 : 0);
}

// The kind of value held picks the setter, so copying between fields of different types converts
// on the way and throws if the value does not fit. With null and both numbers ruled out, the last
// branch can only be text.
void TcvField::SetValue(const TcvValue& V) {
  if (IsNullValue(V))
    Clear();
  else if (const int64_t* i = std::get_if<int64_t>(&V))
    SetAsInteger(*i);
  else if (const double* d = std::get_if<double>(&V))
    SetAsFloat(*d);
  else
    SetAsString(std::get<std::string>(V));
}

void TcvField::Clear() { table_->SetBuffer(index_, TcvValue{}); }

// ------------------------------------------------------------------------------------------
// TcvTable

TcvTable::TcvTable(TcvDatabase* Connection, const std::string& TableName)
    : db_(Connection), tableName_(TableName) {}

TcvTable::~TcvTable() { Close(); }

void TcvTable::Fail(const std::string& What) const {
  std::string msg =
      "Таблица "_cp + (tableName_.empty() ? std::string("?") : tableName_) + ": " + What;
  if (db_ && db_->Handle()) {
    if (const std::string refusal = db_->WriteFailure(msg); refusal != msg) throw EDatabaseError(refusal);
    const int code = sqlite3_errcode(db_->Handle());
    // After these three codes the connection has no error to tell of, and its text would only
    // mislead in a message about, say, a missing field.
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
      msg += " (" + platform::Utf8ToCp1251(sqlite3_errmsg(db_->Handle())) + ")";
    msg += " [" + db_->FileName() + "]";
  }
  throw EDatabaseError(msg);
}

void TcvTable::CheckDb() const {
  if (!db_ || !db_->Connected()) {
    throw EDatabaseError("Таблица "_cp + tableName_ + ": база данных не открыта!"_cp);
  }
}

void TcvTable::CheckActive() const {
  if (!Active()) throw EDatabaseError("Таблица "_cp + tableName_ + " не открыта!"_cp);
}

// ReadOnly is the table's own flag, apart from a connection opened read-only; there, the write
// itself fails and Fail adds the reason.
void TcvTable::CheckWritable(const char* What) const {
  CheckActive();
  if (ReadOnly) Fail(std::string(What) + ": " + "таблица открыта только для чтения"_cp);
}

void TcvTable::SetConnection(TcvDatabase* Db) {
  // Closing comes first, while db_ still points to the old connection, because Close takes the
  // table out of that connection's set.
  Close();
  db_ = Db;
}

void TcvTable::SetTableName(const std::string& Name) {
  Close();
  if (Name != tableName_) {
    // a filter or a sort of another table has no meaning here
    filter_.clear();
    filterParams_.clear();
    filtered_ = false;
    sort_.clear();
  }
  tableName_ = Name;
  sql_.clear();
}

void TcvTable::SetSQL(const std::string& Select) { SetSQL(Select, {}); }

void TcvTable::SetSQL(const std::string& Select, const std::vector<TcvValue>& Params) {
  Close();
  selectParams_ = Params;
  sql_.clear();
  selectFields_.clear();
  selectWhere_.clear();
  selectOrder_.clear();
  sqlWhere_.clear();
  sqlParams_.clear();
  sqlOrder_.clear();
  // A blank text drops the select and goes back to the whole of tableName_, with filter and sort
  // kept.
  if (TrimCtl(Select).empty()) return;
  sqltext::TSelectParts parts;
  std::string err;
  if (!sqltext::SplitSelect(Select, parts, err))
    throw EDatabaseError("SQL <" + Select + ">: " + err);
  if (parts.Table != tableName_) {
    filter_.clear();
    filterParams_.clear();
    filtered_ = false;
    sort_.clear();
  }
  tableName_ = parts.Table;
  sql_ = Select;
  // the field list, the condition and the order are checked against the columns at Open
  selectFields_ = parts.Fields;
  selectWhere_ = parts.Where;
  selectOrder_ = parts.OrderBy;
}

// Builds two column lists: defs_ holds the fields this table shows, and allDefs_ all columns of
// the database table. Filter, sort and Locate look names up in allDefs_, so they can use a column
// that the select leaves out. colOf_ leads from a field's index to its column.
void TcvTable::LoadDefs() {
  realName_ = db_->FindTable(tableName_);
  if (realName_.empty()) Fail("нет такой таблицы в базе данных"_cp);
  const std::vector<TFieldDef> all = db_->FieldDefs(realName_);
  defs_.clear();
  colOf_.clear();
  autoIdx_ = -1;
  if (!sql_.empty() && !selectFields_.empty()) {
    for (const std::string& f : selectFields_) {
      const int c = sqltext::FindColumn(all, f);
      if (c < 0) Fail("нет поля <"_cp + f + ">");
      defs_.push_back(all[static_cast<size_t>(c)]);
      colOf_.push_back(c);
    }
  } else {
    for (size_t i = 0; i < all.size(); ++i) {
      defs_.push_back(all[i]);
      colOf_.push_back(static_cast<int>(i));
    }
  }
  // autoIdx_ stays -1 if the select leaves out the row id column; Post then knows that no field
  // can change the row id.
  for (size_t i = 0; i < defs_.size(); ++i)
    if (defs_[i].DataType == TFieldType::ftAutoInc) autoIdx_ = static_cast<int>(i);
  allDefs_ = all;
  if (!sql_.empty()) {
    std::string err;
    if (!sqltext::TranslateFilter(selectWhere_, all, selectParams_, sqlWhere_, sqlParams_, err))
      Fail("SQL <" + sql_ + ">: " + err);
    if (!sqltext::TranslateSort(selectOrder_, all, sqlOrder_, err))
      Fail("SQL <" + sql_ + ">: " + err);
  }
  // The field objects are made anew at each Open, so a pointer or reference to a field must not be
  // kept across a close and reopen.
  fields_.clear();
  for (size_t i = 0; i < defs_.size(); ++i)
    fields_.push_back(std::unique_ptr<TcvField>(new TcvField(this, static_cast<int>(i))));
}

TcvTable::TWhere TcvTable::BuildWhere() const {
  TWhere w;
  std::vector<std::string> parts;
  if (!sqlWhere_.empty()) {
    // renumber the select's parameters after any earlier ones
    parts.push_back("(" + sqlWhere_ + ")");
    w.Params = sqlParams_;
  }
  if (filtered_ && !TrimCtl(filter_).empty()) {
    std::string sql, err;
    std::vector<TcvValue> vals;
    if (!sqltext::TranslateFilter(filter_, allDefs_, filterParams_, sql, vals, err))
      Fail("фильтр <"_cp + filter_ + ">: " + err);
    if (!sql.empty()) {
      // shift ?N of the filter past the select's parameters
      const size_t shift = w.Params.size();
      std::string shifted;
      for (size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == '?' && i + 1 < sql.size() &&
            std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
          size_t j = i + 1;
          size_t n = 0;
          // The number is read whole, so with a shift of 2, ?12 becomes ?14. i then stops on its
          // last digit, because the loop itself moves on by one.
          while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j])))
            n = n * 10 + (sql[j++] - '0');
          shifted += "?" + std::to_string(n + shift);
          i = j - 1;
        } else {
          shifted += sql[i];
        }
      }
      parts.push_back("(" + shifted + ")");
      w.Params.insert(w.Params.end(), vals.begin(), vals.end());
    }
  }
  // Each part already stands in parentheses; without them an OR in one would take in the AND of
  // the other.
  for (size_t i = 0; i < parts.size(); ++i) w.Sql += (i ? " AND " : "") + parts[i];
  return w;
}

// The table's own sort replaces the order of the select; the two are not combined. The row id at
// the end settles ties, so equal records keep their places from one reread to the next.
std::string TcvTable::OrderSql() const {
  std::string order;
  if (!TrimCtl(sort_).empty()) {
    std::string err;
    if (!sqltext::TranslateSort(sort_, allDefs_, order, err))
      Fail("сортировка <"_cp + sort_ + ">: " + err);
  } else {
    order = sqlOrder_;
  }
  return order.empty() ? std::string("rowid") : order + ", rowid";
}

// Loads row ids only, and the records are read one by one as the cursor reaches them. The list is
// a snapshot: records that others add show up after the next Requery.
void TcvTable::LoadRows() {
  const TWhere w = BuildWhere();
  std::string sql = "SELECT rowid FROM " + sqltext::QuoteIdent(ToUtf8(realName_));
  if (!w.Sql.empty()) sql += " WHERE " + ToUtf8(w.Sql);
  sql += " ORDER BY " + ToUtf8(OrderSql());
  TStmt st;
  if (sqlite3_prepare_v2(db_->Handle(), sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK)
    Fail("чтение записей"_cp);
  for (size_t i = 0; i < w.Params.size(); ++i)
    BindValue(st.s, static_cast<int>(i) + 1, w.Params[i]);
  rows_.clear();
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) rows_.push_back(sqlite3_column_int64(st.s, 0));
  if (rc != SQLITE_DONE) Fail("чтение записей"_cp);
  // The map from row id to place belongs to the old list; PositionOf builds a new one when it is
  // first needed.
  posValid_ = false;
}

void TcvTable::Open() {
  if (Active()) return;
  CheckDb();
  LoadDefs();
  std::string cols;
  for (size_t i = 0; i < colOf_.size(); ++i)
    cols += (i ? ", " : "") +
            sqltext::QuoteIdent(ToUtf8(allDefs_[static_cast<size_t>(colOf_[i])].Name));
  if (cols.empty()) cols = "NULL";
  // Prepared once and kept until Close. LoadCurrent only binds another row id, so a cursor move
  // costs no new parse of the SQL.
  const std::string sql =
      "SELECT " + cols + " FROM " + sqltext::QuoteIdent(ToUtf8(realName_)) + " WHERE rowid = ?1";
  if (sqlite3_prepare_v2(db_->Handle(), sql.c_str(), -1, &readStmt_, nullptr) != SQLITE_OK) {
    readStmt_ = nullptr;
    Fail("открытие"_cp);
  }
  try {
    LoadRows();
  } catch (...) {
    // The state is still inactive, so a later Close would return at once and leave the statement
    // behind; it has to be released here.
    ReleaseStatements();
    throw;
  }
  // The state must change before First, which refuses to run on a closed table. The table joins
  // the connection's set only now that nothing can fail in between.
  state_ = TDataSetState::dsBrowse;
  db_->tables_.insert(this);
  modified_ = false;
  First();
}

void TcvTable::ReleaseStatements() {
  if (readStmt_) sqlite3_finalize(readStmt_);
  readStmt_ = nullptr;
}

// A pending edit is dropped, not posted, so call Post first to keep it. Filter, sort and select
// stay, and the next Open uses them again.
void TcvTable::Close() {
  if (!Active()) return;
  ReleaseStatements();
  if (db_) db_->tables_.erase(this);
  state_ = TDataSetState::dsInactive;
  rows_.clear();
  pos_.clear();
  posValid_ = false;
  values_.clear();
  buffer_.clear();
  changed_.clear();
  modified_ = false;
  cur_ = -1;
  eof_ = bof_ = true;
}

void TcvTable::SetActive(bool On) {
  if (On)
    Open();
  else
    Close();
}

void TcvTable::SetFilter(const std::string& Filter) { SetFilter(Filter, {}); }

// While filtering is off the text is only kept, and its errors show when SetFiltered turns it on
// or the table is opened with it on. On an open table with filtering on, the records are reread at
// once and the cursor goes to the first.
void TcvTable::SetFilter(const std::string& Filter, const std::vector<TcvValue>& Params) {
  if (Active()) CheckBrowseMode();
  filter_ = Filter;
  filterParams_ = Params;
  if (Active() && filtered_) Requery();
}

void TcvTable::SetFiltered(bool On) {
  if (Active()) CheckBrowseMode();
  const bool was = filtered_;
  filtered_ = On;
  if (Active() && was != On) Requery();
}

void TcvTable::SetSort(const std::string& Sort) {
  if (Active()) CheckBrowseMode();
  sort_ = Sort;
  if (Active()) Requery();
}

void TcvTable::Requery() {
  CheckActive();
  CheckBrowseMode();
  LoadRows();
  First();
}

int TcvTable::RecNo() const { return rows_.empty() || cur_ < 0 ? 0 : cur_ + 1; }

void TcvTable::SetRecNo(int N) {
  CheckActive();
  CheckBrowseMode();
  // A number out of range is ignored without an error, and the cursor stays. RequeryOpenTables
  // counts on this when the list has become shorter.
  if (N < 1 || N > RecordCount()) return;
  GoTo(N - 1);
  eof_ = bof_ = false;
}

void TcvTable::GoTo(int Index) {
  cur_ = Index;
  LoadCurrent();
}

void TcvTable::LoadCurrent() {
  // Cleared first, so a record that has since been deleted elsewhere reads as all nulls: the step
  // then ends with SQLITE_DONE, which is not treated as an error.
  values_.assign(defs_.size(), TcvValue{});
  if (cur_ < 0 || cur_ >= RecordCount() || !readStmt_) return;
  sqlite3_reset(readStmt_);
  sqlite3_bind_int64(readStmt_, 1, rows_[static_cast<size_t>(cur_)]);
  const int rc = sqlite3_step(readStmt_);
  if (rc == SQLITE_ROW) {
    for (int i = 0; i < static_cast<int>(defs_.size()); ++i)
      values_[static_cast<size_t>(i)] = ColumnValue(readStmt_, i);
  } else if (rc != SQLITE_DONE) {
    sqlite3_reset(readStmt_);
    Fail("чтение записи"_cp);
  }
  // Until it is reset, the statement would keep a read transaction open on the file for as long as
  // the cursor stays on this record.
  sqlite3_reset(readStmt_);
}

void TcvTable::First() {
  CheckActive();
  CheckBrowseMode();
  if (rows_.empty()) {
    cur_ = -1;
    // The values keep their full count of nulls, so fields of an empty table can still be read.
    values_.assign(defs_.size(), TcvValue{});
    eof_ = bof_ = true;
    return;
  }
  GoTo(0);
  bof_ = true;
  eof_ = false;
}

void TcvTable::Last() {
  CheckActive();
  CheckBrowseMode();
  if (rows_.empty()) {
    First();
    return;
  }
  GoTo(RecordCount() - 1);
  eof_ = true;
  bof_ = false;
}

void TcvTable::Next() {
  CheckActive();
  CheckBrowseMode();
  if (rows_.empty()) {
    eof_ = true;
    return;
  }
  if (cur_ + 1 < RecordCount()) {
    GoTo(cur_ + 1);
    eof_ = false;
    bof_ = false;
  } else {
    // eof_ is set by a step past the last record, not by reaching it, and the cursor stays on that
    // record. A loop that runs until the end therefore handles the last record too. Prior treats
    // the first record and bof_ the same way.
    eof_ = true;
  }
}

void TcvTable::Prior() {
  CheckActive();
  CheckBrowseMode();
  if (rows_.empty()) {
    bof_ = true;
    return;
  }
  if (cur_ > 0) {
    GoTo(cur_ - 1);
    bof_ = false;
    eof_ = false;
  } else {
    bof_ = true;
  }
}

// Returns -1 for a record outside the current list, for instance one that the filter hides. The
// map is built on the first call and used until the list changes; Post adds a new record to it,
// and other changes mark it invalid.
int TcvTable::PositionOf(int64_t RowId) {
  if (!posValid_) {
    pos_.clear();
    pos_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) pos_.emplace(rows_[i], static_cast<int>(i));
    posValid_ = true;
  }
  auto it = pos_.find(RowId);
  return it == pos_.end() ? -1 : it->second;
}

// Works in two steps: SQL finds the matching row ids in the whole table, and PositionOf drops
// those outside the current filter. Without a match the cursor stays where it is, though a pending
// edit has been ended by then.
bool TcvTable::Locate(const std::string& KeyFields, const std::vector<TcvValue>& KeyValues,
                      TLocateOptions Options) {
  CheckActive();
  CheckBrowseMode();
  std::vector<std::string> names;
  {
    size_t a = 0;
    for (;;) {
      const size_t b = KeyFields.find(';', a);
      // "A;B" gives two names. A semicolon at the end gives an extra empty name, so "A;" with one
      // value fails the count check below.
      names.push_back(
          TrimCtl(KeyFields.substr(a, b == std::string::npos ? std::string::npos : b - a)));
      if (b == std::string::npos) break;
      a = b + 1;
    }
  }
  if (names.size() != KeyValues.size()) Fail("Locate: число полей и значений не совпадает"_cp);
  if (rows_.empty()) return false;
  std::string where;
  std::vector<TcvValue> params;
  for (size_t k = 0; k < names.size(); ++k) {
    const int c = sqltext::FindColumn(allDefs_, names[k]);
    if (c < 0) Fail("нет поля <"_cp + names[k] + ">");
    const TFieldDef& d = allDefs_[static_cast<size_t>(c)];
    const std::string col = sqltext::QuoteIdent(ToUtf8(d.Name));
    if (!where.empty()) where += " AND ";
    TcvValue v = KeyValues[k];
    // In SQL "= NULL" is true for no record, so null needs IS NULL. An empty text is looked for in
    // the same way, because SetBuffer stores empty text as null.
    if (IsNullValue(v) ||
        (d.DataType == TFieldType::ftString && std::holds_alternative<std::string>(v) &&
         std::get<std::string>(v).empty())) {
      where += col + " IS NULL";
      continue;
    }
    if (d.DataType != TFieldType::ftString) {
      // a text key for a numeric, date or truth field is read in that type
      if (const std::string* s = std::get_if<std::string>(&v)) {
        if (d.DataType == TFieldType::ftBoolean) {
          bool b = false;
          if (ParseBool(*s, b)) v = int64_t{b ? 1 : 0};
        } else if (d.DataType == TFieldType::ftDateTime) {
          double x = 0;
          if (ParseDateTimeText(*s, x)) v = x;
        } else {
          int64_t i = 0;
          double x = 0;
          if (ParseInt64(*s, i))
            v = i;
          else if (ParseReal(*s, x))
            v = x;
        }
      }
      params.push_back(v);
      where += col + " = ?" + std::to_string(params.size());
      continue;
    }
    if (!std::holds_alternative<std::string>(v)) {
      // a number as the key of a text field: its text
      if (const int64_t* i = std::get_if<int64_t>(&v))
        v = std::to_string(*i);
      else
        v = RealFieldText(std::get<double>(v));
    }
    params.push_back(v);
    const std::string p = "?" + std::to_string(params.size());
    const std::string coll = Options.CaseInsensitive ? " COLLATE CVNOCASE" : "";
    // Partial search compares the start of the field with the whole key: "Iv" finds "Ivan". The
    // same numbered parameter stands in two places and is bound once. Signs such as % in the key
    // are plain characters here, unlike with LIKE.
    if (Options.PartialKey)
      where += "substr(" + col + ", 1, length(" + p + ")) = " + p + coll;
    else
      where += col + " = " + p + coll;
  }
  const std::string sql =
      "SELECT rowid FROM " + sqltext::QuoteIdent(ToUtf8(realName_)) + " WHERE " + where;
  TStmt st;
  if (sqlite3_prepare_v2(db_->Handle(), sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK)
    Fail("Locate");
  for (size_t i = 0; i < params.size(); ++i) BindValue(st.s, static_cast<int>(i) + 1, params[i]);
  int best = -1;
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    const int p = PositionOf(sqlite3_column_int64(st.s, 0));
    // The query has no order of its own, so the lowest place wins, which is the first match in the
    // table's sort order. Matches at places 4, -1 and 2 give 2.
    if (p >= 0 && (best < 0 || p < best)) best = p;
  }
  if (rc != SQLITE_DONE) Fail("Locate");
  if (best < 0) return false;
  GoTo(best);
  eof_ = bof_ = false;
  return true;
}

bool TcvTable::Locate(const std::string& KeyField, const TcvValue& KeyValue,
                      TLocateOptions Options) {
  return Locate(KeyField, std::vector<TcvValue>{KeyValue}, Options);
}

// Called before the cursor moves or the list is reread. If Post throws, the caller's move does not
// happen and the edit stays open. A new record with no field set is cancelled, so it leaves no
// blank record behind.
void TcvTable::CheckBrowseMode() {
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
    if (modified_)
      Post();
    else
      Cancel();
  }
}

// Nothing reaches the database before Post. The cursor keeps its place, so Cancel goes back to the
// record that was current.
void TcvTable::Append() {
  CheckWritable("Append");
  CheckBrowseMode();
  buffer_.assign(defs_.size(), TcvValue{});
  changed_.assign(defs_.size(), false);
  modified_ = false;
  state_ = TDataSetState::dsInsert;
}

void TcvTable::Edit() {
  CheckWritable("Edit");
  // A second call keeps the buffer and the changes made so far.
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  if (rows_.empty() || cur_ < 0) {
    Append();
    return;
  }
  LoadCurrent();  // the record as it stands now
  buffer_ = values_;
  changed_.assign(defs_.size(), false);
  modified_ = false;
  state_ = TDataSetState::dsEdit;
}

// Each setter of TcvField ends here, so this is where a field counts as changed. Writing the value
// it already had counts too, and that column will be part of the SQL.
void TcvTable::SetBuffer(int Index, TcvValue V) {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
    Fail("поле "_cp + defs_[static_cast<size_t>(Index)].Name +
         ": таблица не в режиме правки или добавления"_cp);
  // an empty text is stored as NULL
  if (const std::string* s = std::get_if<std::string>(&V))
    if (s->empty()) V = TcvValue{};
  buffer_[static_cast<size_t>(Index)] = std::move(V);
  changed_[static_cast<size_t>(Index)] = true;
  modified_ = true;
}

// Returns a reference into the buffer or the loaded record, so copy the value before moving the
// cursor or setting the field. On a closed table the values are empty, and the shared null is
// returned.
const TcvValue& TcvTable::CurValue(int Index) const {
  static const TcvValue kNull{};
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
    return buffer_[static_cast<size_t>(Index)];
  if (Index < 0 || static_cast<size_t>(Index) >= values_.size()) return kNull;
  return values_[static_cast<size_t>(Index)];
}

void TcvTable::Post() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  sqlite3* h = db_->Handle();
  const std::string table = sqltext::QuoteIdent(ToUtf8(realName_));
  if (state_ == TDataSetState::dsInsert) {
    std::string cols, marks;
    std::vector<TcvValue> vals;
    for (size_t i = 0; i < defs_.size(); ++i) {
      // Untouched fields are left out, so the database fills in their defaults and the
      // auto-number. With the first and third of the fields a, b, c set, the text is (a, c) VALUES
      // (?1, ?2).
      if (!changed_[i]) continue;
      cols += (vals.empty() ? "" : ", ") + sqltext::QuoteIdent(ToUtf8(defs_[i].Name));
      vals.push_back(buffer_[i]);
      marks += (vals.size() > 1 ? ", ?" : "?") + std::to_string(vals.size());
    }
    // SQL does not allow an empty column list, so a record with no field set needs its own form.
    const std::string sql = vals.empty()
                                ? "INSERT INTO " + table + " DEFAULT VALUES"
                                : "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")";
    TStmt st;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK) Fail("Post");
    for (size_t i = 0; i < vals.size(); ++i) BindValue(st.s, static_cast<int>(i) + 1, vals[i]);
    // A failure throws with state and buffer still in place, so the user can correct the record
    // and post again.
    if (sqlite3_step(st.s) != SQLITE_DONE) Fail("Post");
    const int64_t id = sqlite3_last_insert_rowid(h);
    // The new record goes to the end of the list, whatever the sort or filter says; the next
    // Requery puts it in its place or leaves it out. GoTo below reads it back, with the values the
    // database filled in.
    rows_.push_back(id);
    if (posValid_) pos_[id] = RecordCount() - 1;
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    GoTo(RecordCount() - 1);
    eof_ = bof_ = false;
    return;
  }
  // edit
  std::string sets;
  std::vector<TcvValue> vals;
  for (size_t i = 0; i < defs_.size(); ++i) {
    if (!changed_[i]) continue;
    vals.push_back(buffer_[i]);
    sets += (vals.size() > 1 ? ", " : "") + sqltext::QuoteIdent(ToUtf8(defs_[i].Name)) + " = ?" +
            std::to_string(vals.size());
  }
  if (!vals.empty()) {
    // This is the row id from before the edit, so the update finds the record even when the edit
    // changes the id itself. It is bound after the values: with two changed fields it is ?3.
    const int64_t id = rows_[static_cast<size_t>(cur_)];
    const std::string sql =
        "UPDATE " + table + " SET " + sets + " WHERE rowid = ?" + std::to_string(vals.size() + 1);
    TStmt st;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK) Fail("Post");
    for (size_t i = 0; i < vals.size(); ++i) BindValue(st.s, static_cast<int>(i) + 1, vals[i]);
    sqlite3_bind_int64(st.s, static_cast<int>(vals.size()) + 1, id);
    if (sqlite3_step(st.s) != SQLITE_DONE) Fail("Post");
    // a new value of the row id moves the record
    if (autoIdx_ >= 0 && changed_[static_cast<size_t>(autoIdx_)]) {
      if (const int64_t* nid = std::get_if<int64_t>(&buffer_[static_cast<size_t>(autoIdx_)])) {
        // Without this, LoadCurrent below would look under the old row id, find nothing and show
        // nulls.
        rows_[static_cast<size_t>(cur_)] = *nid;
        posValid_ = false;
      }
    }
  }
  state_ = TDataSetState::dsBrowse;
  modified_ = false;
  LoadCurrent();
}

void TcvTable::Cancel() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  state_ = TDataSetState::dsBrowse;
  modified_ = false;
  buffer_.clear();
  changed_.clear();
  LoadCurrent();
}

void TcvTable::Delete() {
  CheckWritable("Delete");
  // On a record not yet posted, only the insert is dropped; the record under the cursor stays in
  // the database.
  if (state_ == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (state_ == TDataSetState::dsEdit) Cancel();
  if (rows_.empty() || cur_ < 0) Fail("Delete: нет записей"_cp);
  const std::string sql =
      "DELETE FROM " + sqltext::QuoteIdent(ToUtf8(realName_)) + " WHERE rowid = ?1";
  TStmt st;
  if (sqlite3_prepare_v2(db_->Handle(), sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK)
    Fail("Delete");
  sqlite3_bind_int64(st.s, 1, rows_[static_cast<size_t>(cur_)]);
  if (sqlite3_step(st.s) != SQLITE_DONE) Fail("Delete");
  rows_.erase(rows_.begin() + cur_);
  // The records after the deleted one have moved up by one, so their places in the map no longer
  // hold.
  posValid_ = false;
  if (rows_.empty()) {
    cur_ = -1;
    values_.assign(defs_.size(), TcvValue{});
    eof_ = bof_ = true;
  } else if (cur_ < RecordCount()) {
    GoTo(cur_);
    eof_ = false;
  } else {
    GoTo(RecordCount() - 1);
    eof_ = true;
  }
}

// Returns 0 when there is no record. During an insert it is still the row id of the record the
// cursor was on, as the new one gets its id in Post.
int64_t TcvTable::RowId() const {
  if (cur_ < 0 || cur_ >= RecordCount()) return 0;
  return rows_[static_cast<size_t>(cur_)];
}

TcvField& TcvTable::Fields(int Index) {
  CheckActive();
  if (Index < 0 || Index >= FieldCount()) Fail("нет поля с номером "_cp + std::to_string(Index));
  return *fields_[static_cast<size_t>(Index)];
}

// Returns null on a closed table as well as for an unknown name, whereas FieldByName throws in
// both cases. Case is ignored, for Cyrillic letters too.
TcvField* TcvTable::FindField(const std::string& Name) {
  if (!Active()) return nullptr;
  const std::string u = UpCaseStrCyr(TrimCtl(Name));
  for (size_t i = 0; i < defs_.size(); ++i)
    if (UpCaseStrCyr(defs_[i].Name) == u) return fields_[i].get();
  return nullptr;
}

TcvField& TcvTable::FieldByName(const std::string& Name) {
  CheckActive();
  TcvField* f = FindField(Name);
  if (!f) Fail("нет поля <"_cp + Name + ">");
  return *f;
}
