/*
 * Keeps the line database: creates and opens its SQLite file, brings the schema up to date, and
 * moves tables to and from text files with "|" between cells and the field names in the first
 * line. TDM owns the connection; DMReady opens it on demand for the calls that work on the global
 * DM. A backup writes one file per table into a folder marked unfinished until the end, and a
 * restore refuses a folder with that mark and reads the rest in one transaction. TADOExport and
 * TxtTabEscape define the written form, which Cell and MatchFields read back. DBRestore leaves
 * existing records as they are, while TableFromTxt updates them.
 */
#include "linedata/cvDM.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "foundation/cvIntOf.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "linedata/cvLDServices.h"
#include "linedata/cvMend.h"
#include "linedata/cvSqlText.h"
#include "linedata/cvUpkeep.h"
#include "platform/FileErr.h"

// Null until CreateDM and again after FreeDM; DMReady tests it before use.
TDM* DM = nullptr;

namespace {

const std::string kCRLF = "\r\n";

// Compares only the first two letters, in either case: "IdLine", "idOrbit" and the bare "Id" of
// KurLines all count as keys. The type of the field is tested apart from this.
bool BeginsWithID(const std::string& Name) { return UpCaseStrCyr(Name).rfind("ID", 0) == 0; }

bool IsIntegerType(TFieldType T) {
  return T == TFieldType::ftInteger || T == TFieldType::ftAutoInc;
}

// The whole text has to be a number: "12" passes, while "12a", "+5", an empty text and a number
// beyond 64 bits fail. V holds a usable key only when the result is true.
bool ParseKey(const std::string& S, int64_t& V) {
  const std::string t = TrimCtl(S);
  if (t.empty()) return false;
  auto r = std::from_chars(t.data(), t.data() + t.size(), V);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// A file of folder Dir named Name, found without regard to case; Dir/Name when there is none.
std::string FileInDir(const std::string& Dir, const std::string& Name) {
  return FindNoCase(DirSlash(Dir), Name);
}

// Lines of a text file with their line ends cut (CR LF, CR or LF); false when it cannot be read.
bool ReadLines(const std::string& FileName, std::vector<std::string>& Lines) {
  TStringList sl;
  if (!platform::IsRegularFile(FileName)) return false;
  sl.LoadFromFile(FileName);
  Lines = sl.Lines();
  return true;
}

// The column of each table field in the header (-1 = none), at most MaxFldRec fields.
int32_t MatchFields(TcvTable& T, const TStringList& Header, std::array<TFldRec, MaxFldRec>& F,
                    int32_t& NF) {
  // Fields past MaxFldRec get no entry and so no value from the file.
  NF = std::min<int32_t>(T.FieldCount(), MaxFldRec);
  int32_t matched = 0;
  for (int32_t i = 0; i < NF; ++i) {
    F[static_cast<size_t>(i)] = TFldRec{};
    F[static_cast<size_t>(i)].Name = T.Fields(i).FieldName();
    F[static_cast<size_t>(i)].Index = i;
    F[static_cast<size_t>(i)].Include = 1;
    // Width holds the column number of the file here, not a width in characters as in TADOExport.
    // -1 stays when no column has the field's name.
    F[static_cast<size_t>(i)].Width = -1;
    const std::string u = UpCaseStrCyr(T.Fields(i).FieldName());
    for (int c = 0; c < Header.Count(); ++c)
      if (UpCaseStrCyr(TrimCtl(TxtTabUnescape(TrimCtl(Header[c])))) == u) {
        F[static_cast<size_t>(i)].Width = c;
        ++matched;
        // With the same name twice in the header the first column wins.
        break;
      }
  }
  return matched;
}

// Trims before it unescapes: blanks that pad the column go, and blanks that belong to the value,
// written as \20, survive. A column of -1 gives an empty text.
std::string Cell(const TStringList& Cells, int32_t Col) {
  if (Col < 0 || Col >= Cells.Count()) return std::string();
  return TxtTabUnescape(TrimCtl(Cells[Col]));
}

void SetFromCell(TcvField& F, const std::string& Text) { F.SetAsString(Text); }

// Summary of the malformed lines of a file: one warning at the end with the first ones.
class TBadLines {
 public:
  TBadLines(std::string Routine, std::string File)
      : routine_(std::move(Routine)), file_(std::move(File)) {}
  void Add(int32_t LineNo, const std::string& What) {
    ++count_;
    // Keeps the text of the first 20 lines only, while count_ goes on, so a file full of errors
    // gives a readable warning.
    if (lines_.size() < 20) lines_.push_back("  " + "строка "_cp + IntStr(LineNo) + ": " + What);
  }
  int32_t Count() const { return count_; }
  void Report() const {
    if (count_ == 0) return;
    std::string t =
        routine_ + ": в файле "_cp + file_ + " пропущено строк с ошибками: "_cp + IntStr(count_);
    for (const std::string& l : lines_) t += kCRLF + l;
    // Shown when more lines were counted than kept.
    if (count_ > static_cast<int32_t>(lines_.size())) t += kCRLF + "  ...";
    WARNAbs(t);
  }

 private:
  std::string routine_, file_;
  std::vector<std::string> lines_;
  int32_t count_ = 0;
};

}  // namespace

// ------------------------------------------------------------------------------------------
// Schema

const std::vector<TTableDef>& LineDBSchema() {
  // Each entry holds the table name, the key column with its SQL type (or ""), the other columns
  // and the indexes. The key column becomes field 0, where restore and load look for a key. Each
  // index string is one index: {"LIN6", "LAMB"} makes two, {"iAtNi,sKur"} makes one over two
  // columns. A column added here reaches existing files at the next Connect.
  static const std::vector<TTableDef> schema = {
      {"SOURCES",
       "IdSource INTEGER PRIMARY KEY AUTOINCREMENT",
       {{"SrcCode", "TEXT"},
        {"MagCode", "TEXT"},
        {"Volume", "TEXT"},
        {"Page", "TEXT"},
        {"Year_", "INTEGER"},
        {"Title", "TEXT"},
        {"Note", "TEXT"}},
       {"SrcCode"}},
      {"Authors",
       "IdAuthor INTEGER PRIMARY KEY AUTOINCREMENT",
       {{"Name", "TEXT"}, {"Initials", "TEXT"}, {"Note", "TEXT"}},
       {"Name"}},
      {"Mags", "MagCode TEXT PRIMARY KEY", {{"MagName", "TEXT"}, {"Note", "TEXT"}}, {}},
      {"SrcAuth",
       "IdSrcAuth INTEGER PRIMARY KEY AUTOINCREMENT",
       {{"IdSource", "INTEGER"}, {"IdAuthor", "INTEGER"}, {"NPos", "INTEGER"}},
       {"IdSource"}},
      {"Atoms",
       "",
       {{"Name", "TEXT"},
        {"NElt", "INTEGER"},
        {"PAT", "REAL"},
        {"EIon", "REAL"},
        {"EIon1", "REAL"},
        {"EIon2", "REAL"},
        {"EIon3", "REAL"},
        {"ABUND", "REAL"}},
       {"Name"}},
      {"Orbits",
       "idOrbit INTEGER PRIMARY KEY AUTOINCREMENT",
       {{"iAtNi", "INTEGER"},
        {"k_inp", "INTEGER"},
        {"qL", "INTEGER"},
        {"qS2", "INTEGER"},
        {"sKur", "TEXT"},
        {"sK_Link", "TEXT"},
        {"sK_Conf", "TEXT"},
        {"sK_Term", "TEXT"}},
       {"iAtNi,sKur"}},
      {"Levels",
       "IdLevel INTEGER PRIMARY KEY AUTOINCREMENT",
       {{"idOrbit", "INTEGER"},
        {"qJ2", "INTEGER"},
        {"qS2", "INTEGER"},
        {"qL", "INTEGER"},
        {"iAtNi", "INTEGER"},
        {"k_inp", "INTEGER"},
        {"g_num", "INTEGER"},
        {"g_denom", "INTEGER"},
        {"nKur", "INTEGER"},
        {"E_cm", "REAL"},
        {"g_Kur", "REAL"},
        {"g_", "REAL"},
        {"sKur", "TEXT"}},
       {"idOrbit,qJ2"}},
      {"Multi",
       "",
       {{"Atom", "TEXT"}, {"NIon", "INTEGER"}, {"Mult", "TEXT"}, {"LOW", "TEXT"}, {"HIGH", "TEXT"}},
       {"Atom,NIon,Mult"}},
      {"Lines_",
       "IdLine INTEGER PRIMARY KEY AUTOINCREMENT",
       {{"LIN6", "TEXT"},     {"Atom", "TEXT"},   {"LAMB", "REAL"},   {"NIon", "INTEGER"},
        {"Mult", "TEXT"},     {"ELOW", "REAL"},   {"EUP", "REAL"},    {"LGGF", "REAL"},
        {"LGGFSrc", "TEXT"},  {"JL2", "INTEGER"}, {"JU2", "INTEGER"}, {"GL", "REAL"},
        {"GU", "REAL"},       {"GLT", "TEXT"},    {"GUT", "TEXT"},    {"Wcd", "REAL"},
        {"Dcd", "REAL"},      {"WHM", "REAL"},    {"DHM", "REAL"},    {"WCV", "REAL"},
        {"DCV", "REAL"},      {"Rad", "REAL"},    {"Stark", "REAL"},  {"Waals", "REAL"},
        {"NComp", "INTEGER"}, {"NPi", "INTEGER"}, {"GEff", "REAL"},   {"ZnRung", "TEXT"}},
       {"LIN6", "LAMB"}},
      {"Tabs",
       "IdTab INTEGER PRIMARY KEY AUTOINCREMENT",
       {{"TabName", "TEXT"}, {"Description", "TEXT"}},
       {}},
      {"Mod_",
       "",
       {{"FileName", "TEXT"},
        {"LAMB0", "TEXT"},
        {"ModKind", "TEXT"},
        {"ModRef", "TEXT"},
        {"Description", "TEXT"},
        {"NCol", "INTEGER"},
        {"NLay", "INTEGER"},
        {"YEAR_", "DATETIME"},
        {"ModName", "TEXT"}},
       {}},
      {"Projects",
       "",
       {{"ProjName", "TEXT"}, {"Description", "TEXT"}, {"Path", "TEXT"}, {"IdUser", "INTEGER"}},
       {"ProjName"}},
      {"Quests",
       "",
       {{"ProjName", "TEXT"},
        {"QuestName", "TEXT"},
        {"Description", "TEXT"},
        {"IdUser", "INTEGER"},
        {"DateBeg", "DATETIME"},
        {"DateLast", "DATETIME"}},
       {"ProjName,QuestName"}},
      {"Users",
       "IdUser INTEGER PRIMARY KEY AUTOINCREMENT",
       {{"UserName", "TEXT"}, {"FullName", "TEXT"}},
       {}},
      {"LGGF",
       "IdLGGF INTEGER PRIMARY KEY AUTOINCREMENT",
       {{"LIN6", "TEXT"}, {"Src", "TEXT"}, {"Val", "REAL"}, {"Priority", "INTEGER"}},
       {"LIN6"}},
      {"LineObsVorn",
       "IdLOK INTEGER PRIMARY KEY AUTOINCREMENT",
       {{"IdLine", "INTEGER"},
        {"IdLGGF", "INTEGER"},
        {"D_OB", "REAL"},
        {"W_OB", "REAL"},
        {"GFD", "REAL"},
        {"GFW", "REAL"},
        {"HD", "REAL"},
        {"HW", "REAL"}},
       {"IdLine"}},
      {"KurLines",
       "Id TEXT PRIMARY KEY",
       {{"LAMB", "REAL"},         {"ELO", "REAL"},         {"EHI", "REAL"},
        {"ELEM", "INTEGER"},      {"JLO2", "INTEGER"},     {"JHI2", "INTEGER"},
        {"LabelLO", "TEXT"},      {"LabelHI", "TEXT"},     {"lgGF", "REAL"},
        {"Rad", "REAL"},          {"Stark", "REAL"},       {"Waals", "REAL"},
        {"Ref", "TEXT"},          {"NonLTElo", "INTEGER"}, {"NonLTEhi", "INTEGER"},
        {"Isotope", "INTEGER"},   {"Isotope2", "INTEGER"}, {"frac", "REAL"},
        {"fracabund", "REAL"},    {"shiftLO", "INTEGER"},  {"shiftHI", "INTEGER"},
        {"shiftMA", "INTEGER"},   {"hfLO", "TEXT"},        {"hfHI", "TEXT"},
        {"hfNoteLO", "TEXT"},     {"hfNoteHI", "TEXT"},    {"linestrength", "TEXT"},
        {"autoionising", "TEXT"}, {"g_LO", "INTEGER"},     {"g_HI", "INTEGER"},
        {"wHM", "REAL"},          {"dHM", "REAL"},         {"wCV", "REAL"},
        {"dCV", "REAL"},          {"nAir", "REAL"},        {"nHFS", "INTEGER"},
        {"sHFS", "TEXT"}},
       // ELEM,ELO,lgGF: the hyperfine groups of the clean-up, one indexed lookup each
       {"LAMB", "ELEM", "ELEM,ELO,lgGF"}},
      {"KurLevels",
       "IdKurLevel INTEGER PRIMARY KEY AUTOINCREMENT",
       {{"ELEM", "INTEGER"},
        {"E_cm", "REAL"},
        {"J2", "INTEGER"},
        {"Label", "TEXT"},
        {"g_", "INTEGER"},
        {"Ref", "TEXT"}},
       {"ELEM"}},
      {"NISTLevels",
       "IdNISTLevel INTEGER PRIMARY KEY AUTOINCREMENT",
       {{"ELEM", "INTEGER"},
        {"Config", "TEXT"},
        {"Term", "TEXT"},
        {"J2", "INTEGER"},
        {"E_cm", "REAL"},
        {"gL", "REAL"},
        {"Ref", "TEXT"}},
       {"ELEM"}},
      // Tables of models, vectors, frames, line sets and pictures that the backup restore knows:
      // a record number each until the code that fills them gives them fields (an existing file
      // gains those fields on open, as it gains these tables).
      {"ModPar", "IdModPar INTEGER PRIMARY KEY AUTOINCREMENT", {}, {}},
      {"VEMO", "IdVEMO INTEGER PRIMARY KEY AUTOINCREMENT", {}, {}},
      {"FrameItem", "IdFrameItem INTEGER PRIMARY KEY AUTOINCREMENT", {}, {}},
      {"FrameSet", "IdFrameSet INTEGER PRIMARY KEY AUTOINCREMENT", {}, {}},
      {"LineItem", "IdLineItem INTEGER PRIMARY KEY AUTOINCREMENT", {}, {}},
      {"LineSet", "IdLineSet INTEGER PRIMARY KEY AUTOINCREMENT", {}, {}},
      {"ACSet", "IdACSet INTEGER PRIMARY KEY AUTOINCREMENT", {}, {}},
      {"ACItem", "IdACItem INTEGER PRIMARY KEY AUTOINCREMENT", {}, {}},
      {"Graf", "IdGraf INTEGER PRIMARY KEY AUTOINCREMENT", {}, {}},
      {"GRAD", "IdGRAD INTEGER PRIMARY KEY AUTOINCREMENT", {}, {}},
  };
  return schema;
}

void EnsureSchema(TcvDatabase& Db) {
  // Groups the many statements of the pass into one batch.
  TcvDatabase::TBatch batch(&Db);
  // the file's tables read once, compared as FindTable compares; a table made here joins them
  std::vector<std::string> tables;
  for (const std::string& n : Db.TableNames()) tables.push_back(UpCaseStrCyr(n));
  for (const TTableDef& t : LineDBSchema()) {
    // The names come from the schema in their own spelling and are quoted; the comparison with the
    // file's tables uses upper case.
    const std::string name = sqltext::QuoteIdent(t.Name);
    const std::string upper = UpCaseStrCyr(t.Name);
    if (std::find(tables.begin(), tables.end(), upper) == tables.end()) {
      tables.push_back(upper);
      std::string sql = "CREATE TABLE " + name + " (";
      bool first = true;
      if (*t.KeyDef) {
        std::string kd = t.KeyDef;
        // Only the name is quoted, so the definition is cut at its first blank: "IdLevel INTEGER
        // PRIMARY KEY AUTOINCREMENT" gives the quoted IdLevel followed by the rest as it is.
        const size_t b = kd.find(' ');
        sql += sqltext::QuoteIdent(kd.substr(0, b)) + kd.substr(b);
        first = false;
      }
      for (const TColumnDef& c : t.Columns) {
        sql += (first ? "" : ", ") + sqltext::QuoteIdent(c.Name) + " " + c.Type;
        first = false;
      }
      Db.Exec(sql + ")");
    } else {
      // An existing table only gains columns; none is dropped, renamed or given another type, so
      // its records stay. New columns are added after the ones already there.
      const std::vector<TFieldDef> have = Db.FieldDefs(t.Name);
      for (const TColumnDef& c : t.Columns)
        if (sqltext::FindColumn(have, c.Name) < 0)
          Db.Exec("ALTER TABLE " + name + " ADD COLUMN " + sqltext::QuoteIdent(c.Name) + " " +
                  c.Type);
    }
    for (const std::string& ix : t.Indexes) {
      // The string "ELEM,ELO,lgGF" of KurLines gives the three quoted columns and the index name
      // ix_KurLines_ELEM_ELO_lgGF.
      std::string cols, tag;
      size_t a = 0;
      for (;;) {
        const size_t b = ix.find(',', a);
        const std::string c = ix.substr(a, b == std::string::npos ? std::string::npos : b - a);
        cols += (cols.empty() ? "" : ", ") + sqltext::QuoteIdent(c);
        tag += "_" + c;
        if (b == std::string::npos) break;
        a = b + 1;
      }
      // Runs for new and existing tables alike, after their columns exist; IF NOT EXISTS makes a
      // repeated pass harmless.
      Db.Exec("CREATE INDEX IF NOT EXISTS " +
              sqltext::QuoteIdent(std::string("ix_") + t.Name + tag) + " ON " + name + " (" + cols +
              ")");
    }
  }
}

// ------------------------------------------------------------------------------------------
// TDM

namespace {
// A new database starts with the demo rows of the installation: the text tables of "GEDA/demo/"
// below the root ("Lines_.txt", "LGGF.txt"...), each loaded into the table of its name.
void LoadDemoTables(TcvDatabase& Db) {
  // Without a root or a demo folder the new database simply starts without these rows.
  const std::string root = LineData().Root();
  if (root.empty()) return;
  const std::string dir = root + "GEDA/demo/";
  if (!platform::IsDirectory(dir)) return;
  for (const std::string& name : Db.TableNames()) {
    const std::string file = dir + name + ".txt";
    if (!platform::IsRegularFile(file)) continue;
    TcvTable t(&Db, name);
    // KeyFirst is false, so only a first field whose name begins with ID serves as the key; other
    // tables get their lines appended.
    TableFromTxt(t, file, false);
    t.Close();
  }
}
}  // namespace

TDM::TDM() = default;
TDM::~TDM() { Disconnect(); }

std::string TDM::DefaultFileName() { return LineData().DirOf("GEDA", "GEDA") + DBFileName; }

// Opens FileName and creates it first when it does not exist. Any failure is warned about and
// leaves the connection closed with false as the result. An open connection is closed at the
// start, even if the new one then fails.
bool TDM::Connect(const std::string& FileName) {
  Disconnect();
  created_ = false;
  std::string err;
  if (!platform::PathExists(FileName)) {
    // A new database is filled under a name of its own and then linked in place in one step:
    // programs starting together see no file or a complete one, and one of them makes it.
    ForceFileDir(FileName);
    // The process number keeps programs that start at the same time from writing into one
    // another's new file.
    const std::string fresh = FileName + ".new" + std::to_string(::getpid());
    const std::string sysFresh = platform::SysPath(fresh);
    // the new file and the logs SQLite keeps beside it
    auto dropFresh = [&sysFresh] {
      for (const char* s : {"", "-wal", "-shm", "-journal"}) ::unlink((sysFresh + s).c_str());
    };
    // Removes what an earlier process with the same number may have left, since Create is to start
    // from nothing.
    dropFresh();
    if (!ADOConnection.Create(fresh, err)) {
      WARNAbs(err);
      dropFresh();
      return false;
    }
    try {
      // one transaction whose commit raises when a full disk refuses it
      TcvDatabase::TTransaction tx(&ADOConnection);
      EnsureSchema(ADOConnection);
      // a new database starts with the element table when it is loaded
      if (MEND && MEND->Loaded()) MendToAtoms();
      LoadDemoTables(ADOConnection);
      tx.Commit();
    } catch (const std::exception& e) {
      WARNAbs(e.what());
      Disconnect();
      dropFresh();
      return false;
    }
    // The connection has to be closed before the file gets its final name: closing moves the log
    // into the file, and the link below takes only the file itself.
    Disconnect();
    // the last checkpoint on closing moves the log into the file; a log left behind means the
    // file lacks what it holds
    if (platform::PathExists(fresh + "-wal")) {
      WARNAbs("Не удалось создать базу данных <"_cp + FileName + ">: файл записан не целиком"_cp);
      dropFresh();
      return false;
    }
    const std::string sysFile = platform::SysPath(FileName);
    // A hard link fails with EEXIST when the name is taken, so of two programs just one puts its
    // file in place and neither overwrites the other's.
    bool linked = ::link(sysFresh.c_str(), sysFile.c_str()) == 0;
    // Saved at once, because the calls that follow can change errno.
    int linkErr = errno;
    // a file system without hard links: renamed instead
    if (!linked && linkErr != EEXIST && !platform::PathExists(FileName)) {
      linked = ::rename(sysFresh.c_str(), sysFile.c_str()) == 0;
      linkErr = errno;
    }
    ::unlink(sysFresh.c_str());
    // EEXIST is no failure: another program was quicker, and its database is opened below.
    if (!linked && linkErr != EEXIST) {
      WARNAbs("Не удалось создать базу данных <"_cp + FileName + ">: " + std::strerror(linkErr));
      return false;
    }
    // True only when the file made here took the name, so the program that came second does not
    // announce a new database.
    created_ = linked;
  }
  if (!ADOConnection.Open(FileName, err)) {
    WARNAbs(err);
    return false;
  }
  try {
    // Needed for files from before a schema change, which gain their tables and columns here. For
    // a database just created there is nothing left to add.
    EnsureSchema(ADOConnection);
    if (created_) WARN("Создана новая база данных <"_cp + FileName + ">");
  } catch (const std::exception& e) {
    WARNAbs(e.what());
    Disconnect();
    return false;
  }
  return true;
}

// Opens an existing file without creating it and without touching its schema, unlike Connect; the
// tables have to be there already.
bool TDM::ConnectShared(const std::string& FileName) {
  Disconnect();
  created_ = false;
  std::string err;
  if (!ADOConnection.Open(FileName, err)) {
    WARNAbs(err);
    return false;
  }
  return true;
}

void TDM::Disconnect() { ADOConnection.Close(); }

// Pairs each data set with its name as a text, for callers that look one up or go through the
// list. The pointers lead into this TDM and are valid only as long as it lives; a new data set has
// to be entered here by hand.
std::vector<TDM::TNamedDataSet> TDM::DataSets() {
  return {{"ADOSources", &ADOSources},
          {"ADOAuthors", &ADOAuthors},
          {"ADOMags", &ADOMags},
          {"ADOSrcAuth", &ADOSrcAuth},
          {"ADOAtoms", &ADOAtoms},
          {"ADOOrbits", &ADOOrbits},
          {"ADOLevels", &ADOLevels},
          {"ADOMulti", &ADOMulti},
          {"ADOLines_", &ADOLines_},
          {"ADOQuery", &ADOQuery},
          {"ADOTabs", &ADOTabs},
          {"ADOMod_", &ADOMod_},
          {"ADOProjects", &ADOProjects},
          {"ADOQuests", &ADOQuests},
          {"ADOUsers", &ADOUsers},
          {"ADOLGGF", &ADOLGGF},
          {"ADOLineObsVorn", &ADOLineObsVorn},
          {"ADOKurLines", &ADOKurLines},
          {"ADOKurLevels", &ADOKurLevels},
          {"ADONISTLevels", &ADONISTLevels}};
}

// Replaces an existing module, whose destructor closes its connection. Pointers to the old module
// or its data sets are invalid afterwards.
void CreateDM() {
  delete DM;
  DM = new TDM();
}

void FreeDM() {
  delete DM;
  DM = nullptr;
}

// The gate for the functions that work on the global DM. It connects when there is no connection
// yet, which can create the database file; a module not created at all is an error, not a reason
// to make one.
bool DMReady() {
  if (!DM) {
    WARNAbs("Модуль данных DM не создан!"_cp);
    return false;
  }
  if (DM->Connected()) return true;
  return DM->Connect();
}

// ------------------------------------------------------------------------------------------
// Cells

namespace {
// The characters that would break the format if written plainly: control characters would end or
// distort the line, "|" divides cells, "!" starts a comment and the backslash begins an escape.
// Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
bool NeedsEscape(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '\\' || c == '|' || c == '!';
}
const char kHex[] = "0123456789ABCDEF";
// -1 for a character that is no hex digit; lower case is accepted in reading although kHex writes
// upper case.
int HexVal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

// Writes each such character as a backslash and two hex digits: "a|b " becomes "a\7Cb\20". Blanks
// are escaped only at the two ends, where the reader trims; those inside stay. In a value of
// blanks alone lead reaches the end, so every one is escaped.
std::string TxtTabEscape(const std::string& Value) {
  size_t lead = 0, tail = Value.size();
  while (lead < Value.size() && Value[lead] == ' ') ++lead;
  while (tail > lead && Value[tail - 1] == ' ') --tail;
  std::string r;
  r.reserve(Value.size() + 8);
  for (size_t i = 0; i < Value.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(Value[i]);
    if (NeedsEscape(c) || (c == ' ' && (i < lead || i >= tail))) {
      r += '\\';
      r += kHex[c >> 4];
      r += kHex[c & 15];
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

// The inverse of TxtTabEscape. It decodes only codes that TxtTabEscape can write: "\7C" becomes
// "|", but "\41" stays as it is, since the letter A is never escaped. Thus a backslash in a
// hand-written file mostly survives.
std::string TxtTabUnescape(const std::string& Cell) {
  std::string r;
  r.reserve(Cell.size());
  for (size_t i = 0; i < Cell.size(); ++i) {
    // Both digits have to lie within the cell; a backslash nearer to the end is an ordinary
    // character.
    if (Cell[i] == '\\' && i + 2 < Cell.size()) {
      const int h = HexVal(Cell[i + 1]);
      const int l = HexVal(Cell[i + 2]);
      if (h >= 0 && l >= 0) {
        const unsigned char c = static_cast<unsigned char>(h * 16 + l);
        if (NeedsEscape(c) || c == ' ') {
          r += static_cast<char>(c);
          // Skips the two digits; the loop itself steps over the backslash.
          i += 2;
          continue;
        }
      }
    }
    r += Cell[i];
  }
  return r;
}

// Always gives one cell more than there are separators: "a||b" gives three, an empty line one
// empty cell. Callers compare this count with the header's, so empty cells must not be dropped.
void SplitCells(const std::string& Line, char Separator, TStringList& List) {
  List.Clear();
  size_t a = 0;
  for (;;) {
    const size_t b = Line.find(Separator, a);
    List.Add(Line.substr(a, b == std::string::npos ? std::string::npos : b - a));
    if (b == std::string::npos) break;
    a = b + 1;
  }
}

// Gives the next line that holds something, or false at the end of the file. LineNo is raised for
// blank and comment lines too, so it names the place in the file.
bool ReadSplitLine(TTextFile& File, char Separator, TStringList& List, int32_t& LineNo) {
  while (!File.Eof()) {
    std::string s = File.ReadLn();
    ++LineNo;
    // Cuts from the first "!" anywhere in the line, whereas Uncommented, used by the restore,
    // drops a line only if it begins with one. Escaped values hold no plain "!", so exported files
    // read the same both ways.
    const size_t p = s.find('!');
    if (p != std::string::npos) s.erase(p);
    if (TrimCtl(s).empty()) continue;
    SplitCells(s, Separator, List);
    return true;
  }
  return false;
}

bool ReadSplitLine(TTextFile& File, char Separator, TStringList& List) {
  int32_t n = 0;
  return ReadSplitLine(File, Separator, List, n);
}

// ------------------------------------------------------------------------------------------
// TADOExport

TADOExport::TADOExport(TcvTable* ATable, char ASeparator) : Table(ATable), Separator(ASeparator) {}

// Sets every field to be written, left aligned and as wide as its name. Callers run it on an open
// table before they measure, because WidenCurrent only ever widens.
void TADOExport::InitFields() {
  NFlds = std::min<int32_t>(Table->FieldCount(), MaxFldRec);
  for (int32_t i = 0; i < NFlds; ++i) {
    TFldRec& f = Flds[static_cast<size_t>(i)];
    f.Name = Table->Fields(i).FieldName();
    f.Width = static_cast<int32_t>(f.Name.size());
    f.Include = 1;
    f.Index = i;
    f.RightAlign = 0;
  }
}

// Measures the escaped text, since that is what RecordLine writes: "a|b" has 3 characters but
// needs 5. The size is counted in bytes.
void TADOExport::WidenCurrent() {
  if (Table->IsEmpty()) return;
  for (int32_t i = 0; i < NFlds; ++i) {
    TFldRec& f = Flds[static_cast<size_t>(i)];
    if (f.Include != 1) continue;
    const int32_t w = static_cast<int32_t>(TxtTabEscape(Table->Fields(f.Index).AsString()).size());
    if (w > f.Width) f.Width = w;
  }
}

// Goes through the whole table and leaves it at its end; GetLines starts again with First.
void TADOExport::MeasureWidths() {
  WidenCurrent();
  for (Table->First(); !Table->Eof(); Table->Next()) WidenCurrent();
}

// Sum of the included widths with one separator between neighbours: widths 6, 4 and 10 give 7 + 5
// + 11 - 1 = 22. With no field included it stays 0.
int32_t TADOExport::CalcLineWidth() {
  LineWidth = 0;
  for (int32_t i = 0; i < NFlds; ++i)
    if (Flds[static_cast<size_t>(i)].Include == 1)
      LineWidth += Flds[static_cast<size_t>(i)].Width + 1;
  if (LineWidth > 0) --LineWidth;
  return LineWidth;
}

// Uses the same fields, order and widths as RecordLine; if the two differed, the names would stand
// over the wrong columns.
void TADOExport::HeaderLine(std::string& S) {
  S.clear();
  bool first = true;
  for (int32_t i = 0; i < NFlds; ++i) {
    const TFldRec& f = Flds[static_cast<size_t>(i)];
    if (f.Include != 1) continue;
    if (!first) S += Separator;
    first = false;
    S += f.RightAlign == 1 ? PadLeft(f.Name, f.Width) : PadRight(f.Name, f.Width);
  }
}

void TADOExport::RecordLine(std::string& S) {
  S.clear();
  bool first = true;
  for (int32_t i = 0; i < NFlds; ++i) {
    const TFldRec& f = Flds[static_cast<size_t>(i)];
    if (f.Include != 1) continue;
    if (!first) S += Separator;
    first = false;
    const std::string v = TxtTabEscape(Table->Fields(f.Index).AsString());
    // The padding can be trimmed off again in reading because the value's own outer blanks are
    // already escaped.
    S += f.RightAlign == 1 ? PadLeft(v, f.Width) : PadRight(v, f.Width);
  }
}

// Holds the whole table in memory and hands the list to the caller. The widths have to be measured
// before; WriteTableFile does the same line by line for backups.
std::unique_ptr<TStringList> TADOExport::GetLines() {
  auto sl = std::make_unique<TStringList>();
  std::string s;
  HeaderLine(s);
  sl->Add(s);
  for (Table->First(); !Table->Eof(); Table->Next()) {
    RecordLine(s);
    sl->Add(s);
  }
  return sl;
}

// ------------------------------------------------------------------------------------------
// Backup

bool TableToTxt(const std::string& Dir, const std::string& TableName, const std::string& Filter) {
  if (!DMReady()) return false;
  const std::string file = PathJoin(DirSlash(Dir), TableName + ".txt");
  try {
    TcvTable t(&DM->ADOConnection, TableName);
    t.Open();
    // Gives the file a fixed order by key. A table whose first field is no ID keeps the order in
    // which the database yields it.
    if (t.FieldCount() > 0 && BeginsWithID(t.Fields(0).FieldName()))
      t.SetSort(t.Fields(0).FieldName() + " ASC");
    TADOExport ex(&t, '|');
    // The filter is set before measuring, so the widths fit just the records that are written.
    if (!TrimCtl(Filter).empty()) {
      t.SetFilter(Filter);
      t.SetFiltered(true);
    } else {
      t.SetFiltered(false);
    }
    ex.InitFields();
    ex.MeasureWidths();
    ex.CalcLineWidth();
    std::unique_ptr<TStringList> lines = ex.GetLines();
    lines->SaveToFile(file);
    t.Close();
  } catch (const EDatabaseError& e) {
    WARNAbs("TableToTxt(" + file + "): " + e.what());
    return false;
  }
  return true;
}

// The marker file is the only sign of an unfinished backup: DBBackup writes it first and removes
// it last, and DBRestore asks here before it loads.
bool BackupIncomplete(const std::string& Dir) {
  return platform::IsRegularFile(PathJoin(Dir, AutoSaveIncomplete));
}

// Clears the folders directly below SaveDir that still hold the marker, and returns how many it
// dealt with. Except, the folder about to be written, is left alone. File errors are ignored, so a
// folder that cannot be removed does not stop a new backup.
int32_t RemoveUnfinishedBackups(const std::string& SaveDir, const std::string& Except) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path root(platform::SysPath(SaveDir));
  if (!fs::is_directory(root, ec)) return 0;
  const fs::path except = Except.empty() ? fs::path() : fs::path(platform::SysPath(Except));
  int32_t cleared = 0;
  // Collected before anything is deleted, so that the directory is not changed while it is being
  // read; the files below are handled the same way.
  std::vector<fs::path> folders;
  for (const fs::directory_entry& e : fs::directory_iterator(root, ec))
    if (e.is_directory(ec) && fs::is_regular_file(e.path() / AutoSaveIncomplete, ec))
      folders.push_back(e.path());
  for (const fs::path& f : folders) {
    if (!except.empty() && fs::equivalent(f, except, ec)) continue;
    std::vector<fs::path> files;
    // Only ".txt" files are removed, as DBBackup writes them; anything else put into the folder
    // stays and keeps the folder with it.
    for (const fs::directory_entry& e : fs::directory_iterator(f, ec))
      if (e.is_regular_file(ec) && e.path().extension() == ".txt") files.push_back(e.path());
    for (const fs::path& x : files) fs::remove(x, ec);
    // The marker goes after the tables: if this is broken off halfway, the folder still counts as
    // unfinished.
    fs::remove(f / AutoSaveIncomplete, ec);
    fs::remove(f, ec);  // only when nothing else is in it
    ++cleared;
  }
  return cleared;
}

namespace {

// One table into File through a text file written line by line: widths over every record, then
// the header and the records. False when the job was cancelled.
bool WriteTableFile(TJob& Job, TcvDatabase& Db, const std::string& File, const std::string& Name,
                    int64_t No, int64_t Count) {
  // Reads the table twice, once for the widths and once to write, and so never holds more than one
  // line of text for the file.
  TcvTable t(&Db, Name);
  t.Open();
  if (t.FieldCount() > 0 && BeginsWithID(t.Fields(0).FieldName()))
    t.SetSort(t.Fields(0).FieldName() + " ASC");
  t.SetFiltered(false);
  TADOExport ex(&t, '|');
  ex.InitFields();
  const int64_t n = t.RecordCount();
  auto step = [&](int64_t i, const char* What) {
    // Asks the job only at every 10000th record and is true for the others: i = 20000 reports
    // progress, i = 20001 does not. A false from the job means cancel.
    return i % 10000 != 0 || Job.Step(No, Count, Name + What + I64Str(i) + "/" + I64Str(n));
  };
  int64_t i = 0;
  ex.WidenCurrent();
  for (t.First(); !t.Eof(); t.Next()) {
    ex.WidenCurrent();
    if (!step(++i, " ")) return false;
  }
  ex.CalcLineWidth();
  TTextFile F;
  TxtOpen(F, 1, File);
  std::string line;
  ex.HeaderLine(line);
  F.WriteLn(line);
  i = 0;
  for (t.First(); !t.Eof(); t.Next()) {
    ex.RecordLine(line);
    F.WriteLn(line);
    if (!step(++i, " > ")) {
      // The file is left cut short here; DBBackup deletes it, as its name is already in the list
      // of written files.
      F.Close();
      return false;
    }
  }
  F.Close();  // a write error raises
  t.Close();
  return true;
}

}  // namespace

bool DBBackup(TJob& Job, TDM& D, const std::string& DirIn) {
  // Trailing slashes are cut because the last slash then divides the folder from its parent:
  // "save/b1/" becomes "save/b1", and "save" is searched for unfinished backups.
  std::string dir = DirIn;
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  if (!D.Connected()) {
    WARNAbs("DBAutoSave: база данных не подключена!"_cp);
    return false;
  }
  // the folders of earlier backups that were killed before their end go first
  if (const size_t sl = dir.find_last_of("/\\"); sl != std::string::npos)
    RemoveUnfinishedBackups(dir.substr(0, sl), dir);
  // ForceFileDir makes the folder of a file path, so a dummy file name is appended to have dir
  // itself created.
  if (!platform::IsDirectory(dir)) ForceFileDir(PathJoin(dir, "x"));
  if (!platform::IsDirectory(dir)) {
    WARNAbs("Не удалось создать папку ["_cp + dir + "] для автосохранения"_cp);
    return false;
  }
  // the folder is marked unfinished before the first table file and until the last is closed
  const std::string marker = PathJoin(dir, AutoSaveIncomplete);
  // Begins with the marker, so its size less one is the number of table files, as used for the
  // last progress step.
  std::vector<std::string> written{marker};
  // Takes back just what this run wrote; files that were in the folder under other names stay.
  auto removeWritten = [&] {
    std::error_code ec;
    for (const std::string& f : written) std::filesystem::remove(platform::SysPath(f), ec);
    std::filesystem::remove(platform::SysPath(dir), ec);  // only when nothing else is in it
  };
  bool ok = true;
  try {
    {
      TTextFile M;
      TxtOpen(M, 1, marker);
      M.WriteLn("Сохранение базы данных ещё не завершено: эта папка не для восстановления"_cp);
      M.Close();
    }
    const std::vector<std::string> names = D.ADOConnection.TableNames();
    const int64_t count = static_cast<int64_t>(names.size());
    for (int64_t k = 0; k < count && ok; ++k) {
      const std::string& name = names[static_cast<size_t>(k)];
      if (!Job.Step(k, count, "AutoSave " + name)) {
        ok = false;
        break;
      }
      const std::string file = PathJoin(dir, name + ".txt");
      // Entered before the file is written, so a half-written one is removed as well.
      written.push_back(file);
      try {
        ok = WriteTableFile(Job, D.ADOConnection, file, name, k, count);
      } catch (const EDatabaseError& e) {
        // a table that cannot be read is named; the others are still saved
        WARNAbs("TableToTxt(" + file + "): " + e.what());
      }
    }
  } catch (...) {
    // An error other than the database's, such as a failed write, ends the backup: the files go
    // and the caller gets the exception.
    removeWritten();
    throw;
  }
  if (!ok) {
    removeWritten();
    WARN("Сохранение базы данных в папку "_cp + dir + " прервано, папка удалена"_cp);
    return false;
  }
  std::error_code ec;
  // Removing the marker is what makes the backup valid. If that fails the result is false and the
  // folder goes on counting as unfinished, though its tables are written.
  if (!std::filesystem::remove(platform::SysPath(marker), ec)) {
    WARNAbs("Не удалось завершить сохранение в папку "_cp + dir + ": " + ec.message());
    return false;
  }
  Job.Step(static_cast<int64_t>(written.size()) - 1, static_cast<int64_t>(written.size()) - 1,
           "AutoSave OK");
  WARN("Данные сохранены в каталоге <"_cp + dir + ">");
  return true;
}

// The form for use without a job window: asks for a new folder name, connects if needed and runs
// DBBackup in the calling thread. How it ended is told only by warnings.
void DBAutoSave() {
  if (!LineData().NewSaveDir.Provided()) {
    WARNAbs("DBAutoSave: App не создан!"_cp);
    return;
  }
  if (!DMReady()) return;
  // run in place: warnings go to the sink as they come, progress to the panel
  TJob job("DBAutoSave");
  job.OnProgress = [](const TJobProgress& P) { ldlinks::Progress(P.Text); };
  DBBackup(job, *DM, LineData().NewSaveDir());
}

namespace {

// A line of a table file, or "" for a comment line: one whose first character after blanks is
// "!". A "!" further on belongs to a value (older backups and hand-written files hold it
// unescaped) and stays.
std::string Uncommented(const std::string& Line) {
  // A line that holds "12|Fe!" is kept whole, one that begins with "  ! note" becomes empty. The
  // caller keeps the empty line, so the line numbers stay right.
  const size_t p = Line.find_first_not_of(" \t");
  return p != std::string::npos && Line[p] == '!' ? std::string() : Line;
}

// The value a cell's text gives a field of type Type, as the field's edit text: a number, a
// date-time or a truth value written another way ("7.50", "+7.5", "7.5E0") reads as the stored
// one ("7.5"). A text the type cannot take stays as it is.
std::string ValueText(TFieldType Type, const std::string& Text) {
  const std::string t = TrimCtl(Text);
  if (t.empty()) return Text;
  // std::from_chars takes no leading "+", so it is cut for the numeric types.
  const std::string u = t[0] == '+' ? t.substr(1) : t;
  switch (Type) {
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc: {
      int64_t v = 0;
      auto r = std::from_chars(u.data(), u.data() + u.size(), v);
      // An integer loses its leading zeros: "007" becomes "7". A text such as "7.5" is no integer
      // and is returned as it came.
      if (r.ec == std::errc() && r.ptr == u.data() + u.size()) return std::to_string(v);
      return Text;
    }
    case TFieldType::ftFloat: {
      double v = 0;
      auto r = std::from_chars(u.data(), u.data() + u.size(), v);
      if (r.ec != std::errc() || r.ptr != u.data() + u.size()) {
        // The second try accepts forms of a real that from_chars leaves unread; only when both
        // fail does the text stay as it is.
        int32_t code = 0;
        v = ValRealCode(u, code);
        if (code != 0) return Text;
      }
      // from_chars also reads "inf" and "nan"; these are kept as texts.
      return std::isfinite(v) ? RealFieldText(v) : Text;
    }
    case TFieldType::ftDateTime: {
      double v = 0;
      return ParseDateTimeText(t, v) ? DateTimeFieldText(v) : Text;
    }
    case TFieldType::ftBoolean: {
      const std::string w = UpCaseStrCyr(t);
      // Both "1" and "-1" count as true, so either spelling equals the stored "True" when records
      // are compared.
      if (w == "TRUE" || w == "1" || w == "YES" || w == "-1") return "True";
      if (w == "FALSE" || w == "0" || w == "NO") return "False";
      return Text;
    }
    case TFieldType::ftString: break;
  }
  return Text;
}

// The lines of a table file that a restore passes over, each named with the file, its line and
// why; said in one warning per file, always (not only while warnings are on).
class TSkippedRows {
 public:
  explicit TSkippedRows(std::string File) : file_(std::move(File)) {}
  void Add(int32_t LineNo, const std::string& Line, const std::string& Why) {
    // Keeps every line with its text, not just the first ones as TBadLines does, because lines
    // lost in a restore have to be traceable.
    ++count_;
    text_ += (text_.empty() ? "" : kCRLF) + "Ошибка при импотрте в файле "_cp + file_ +
             " в строке "_cp + IntStr(LineNo) + ": " + Why + kCRLF + "  " + Line;
  }
  // For a message that already names the file and the line.
  void AddText(const std::string& Text) {
    ++count_;
    text_ += (text_.empty() ? "" : kCRLF) + Text;
  }
  int32_t Count() const { return count_; }
  void Say() const {
    if (count_ > 0)
      WARNAbs("Восстановление: в файле "_cp + file_ + " пропущено строк: "_cp + IntStr(count_) +
              kCRLF + text_);
  }

 private:
  std::string file_, text_;
  int32_t count_ = 0;
};

// The record lines of a table file (after its header; blank and comment lines are none).
int32_t DataLineCount(const std::string& File) {
  std::vector<std::string> lines;
  if (!ReadLines(File, lines)) return 0;
  // Starts at -1 so that the first line with content, the header, brings it to 0. An empty file
  // would give -1 and is raised to 0.
  int32_t n = -1;  // the header
  for (const std::string& l : lines)
    if (!TrimCtl(Uncommented(l)).empty()) ++n;
  return std::max(n, 0);
}

// One table of DBAutoLoad. False when the whole load has to end (a key that cannot be made, or
// the job cancelled). Rows counts the file's record lines, Skipped those passed over (each named).
bool RestoreOne(TJob& Job, TcvTable& T, const std::string& TableName, const std::string& File,
                int32_t FileNo, int32_t FileCount, bool& Loaded, int64_t& Rows,
                int64_t& Skipped) {
  Loaded = false;
  std::vector<std::string> lines;
  if (!ReadLines(File, lines)) return true;
  // comment lines ("!" first) and blank lines are no lines of the table
  for (std::string& l : lines) l = Uncommented(l);
  // a file that holds only its header is skipped
  size_t first = 0;
  while (first < lines.size() && TrimCtl(lines[first]).empty()) ++first;
  // Counted beforehand, so a file with nothing but a header leaves the table unopened and Rows
  // unchanged.
  int32_t dataLines = 0;
  for (size_t i = first + 1; i < lines.size(); ++i)
    if (!TrimCtl(lines[i]).empty()) ++dataLines;
  if (first >= lines.size() || dataLines == 0) return true;
  Rows += dataLines;

  if (!Job.Step(FileNo, FileCount, "    " + TableName + " ")) return false;
  TStringList header;
  SplitCells(lines[first], '|', header);
  // The one restore table serves all files in turn; it is closed, pointed at the next table and
  // opened again to get that table's fields.
  T.Close();
  T.SetTableName(TableName);
  T.Close();
  T.Open();
  std::array<TFldRec, MaxFldRec> F;
  int32_t NF = 0;
  TSkippedRows skipped(File);
  if (MatchFields(T, header, F, NF) == 0) {
    // a header that names no field of the table: no line of the file is a record of it
    WARNAbs("В файле "_cp + File + " (строка "_cp + IntStr(static_cast<int32_t>(first) + 1) +
            ") не найдено полей, имена к-рых совпадают с именами таблицы "_cp + TableName +
            ", файл не загружен (строк: "_cp + IntStr(dataLines) + ")");
    // All lines count as passed over, yet the result is true: the other files still load.
    Skipped += dataLines;
    return true;
  }
  // columns of the file that no field of the table takes would be lost without a word
  for (int c = 0; c < header.Count(); ++c) {
    // Of two columns with the same name MatchFields takes the first, so the second is reported
    // here too.
    bool taken = false;
    for (int32_t i = 0; i < NF; ++i)
      if (F[static_cast<size_t>(i)].Width == c) taken = true;
    if (!taken)
      WARN("В файле "_cp + File + " столбец <"_cp + TrimCtl(header[c]) +
           "> не найден в таблице "_cp + TableName + ", его значения не загружены"_cp);
  }
  // the key: the first field when its name begins with "ID" or it is the table's primary key
  const bool hasKey = NF > 0 && (BeginsWithID(F[0].Name) || T.FieldDef(0).PrimaryKey);
  const bool intKey = hasKey && IsIntegerType(T.FieldDef(0).DataType);
  if (hasKey) T.SetSort(F[0].Name + " ASC");
  // False also when the table has a key but the file has no column for it; its lines are then
  // compared by values.
  const bool keyColumn = hasKey && F[0].Width >= 0;

  // Without a key column a line is a record only by its values: the records already there are
  // counted by the values of the file's columns (numbers compared as numbers), and a line equal
  // to one not yet matched is passed over (a backup restored into its own database adds nothing).
  std::unordered_map<std::string, int32_t> present;
  // Joins the values into one text with the length before each: "ab", "c" gives "2:ab1:c" while
  // "a", "bc" gives "1:a2:bc". Without the lengths both would read "abc". Text fetches a field's
  // value, from a record or from the cells of a line.
  auto rowKey = [&](auto&& Text) {
    std::string k;
    for (int32_t i = 0; i < NF; ++i) {
      const TFldRec& f = F[static_cast<size_t>(i)];
      if (f.Width < 0) continue;
      const std::string v = ValueText(T.FieldDef(f.Index).DataType, Text(f));
      k += IntStr(static_cast<int32_t>(v.size())) + ':' + v;
    }
    return k;
  };
  if (!keyColumn)
    for (T.First(); !T.Eof(); T.Next())
      ++present[rowKey([&](const TFldRec& f) {
        // Takes the stored value the way it would go through a file, so that it meets the result
        // of Cell in the same form.
        return TxtTabUnescape(TrimCtl(TxtTabEscape(T.Fields(f.Index).AsString())));
      })];

  TcvDatabase::TBatch batch(T.Connection());
  TStringList cells;
  bool ok = true;
  for (size_t li = first + 1; li < lines.size(); ++li) {
    // Line numbers start at 1, the index at 0. Blank and comment lines are counted too, so the
    // number fits the file.
    const int32_t n = static_cast<int32_t>(li) + 1;
    if (n % 100 == 0 && !Job.Step(FileNo, FileCount, TableName + " " + IntStr(n))) {
      ok = false;
      break;
    }
    const std::string& line = lines[li];
    if (TrimCtl(line).empty()) continue;
    SplitCells(line, '|', cells);
    if (cells.Count() != header.Count()) {
      // a line short of columns (or cut) is no record: named with its place and passed over
      skipped.Add(n, line,
                  "колонок "_cp + IntStr(cells.Count()) + " вместо "_cp + IntStr(header.Count()));
      continue;
    }
    auto setOthers = [&](bool TrueFalse) {
      // With a key column field 0 is left out, as the caller sets it. Without one every field is
      // gone through, and an automatic number with no column is left for the database to give.
      for (int32_t i = keyColumn ? 1 : 0; i < NF; ++i) {
        const TFldRec& f = F[static_cast<size_t>(i)];
        TcvField& fld = T.Fields(f.Index);
        if (f.Width >= 0) {
          std::string v = Cell(cells, f.Width);
          // Used for tables with a key: TRUE and FALSE in either case are stored as 1 and 0.
          if (TrueFalse) {
            if (UpCaseStrCyr(v) == "TRUE") v = "1";
            if (UpCaseStrCyr(v) == "FALSE") v = "0";
          }
          SetFromCell(fld, v);
        } else if (fld.IsNumeric() && fld.DataType() != TFieldType::ftAutoInc) {
          fld.SetAsString("0");
        }
      }
    };
    try {
      if (!keyColumn) {
        const auto same = present.find(rowKey([&](const TFldRec& f) { return Cell(cells, f.Width); }));
        // Each record in the table excuses one line of the file: with two equal records and three
        // equal lines, two are passed over and one is added. Records added here are not counted in
        // present, so repeated lines of the file are kept.
        if (same != present.end() && same->second > 0) {
          --same->second;
          continue;
        }
        T.Append();
        setOthers(false);
        T.Post();
        Loaded = true;
        continue;
      }
      const std::string keyText = Cell(cells, F[0].Width);
      if (!intKey) {
        // A record with this key is there already and stays as it is. The same holds for
        // whole-number keys below.
        if (T.Locate(F[0].Name, TextValue(keyText))) continue;
        T.Append();
        T.Fields(0).SetAsString(keyText);
        setOthers(true);
        T.Post();
        Loaded = true;
        continue;
      }
      int64_t key = 0;
      if (!ParseKey(keyText, key)) {
        // a line with a broken key is named and passed over; the other lines still load
        skipped.AddText("ошибка при преобразовании ID <"_cp + keyText + "> в число "_cp +
                        "в строке "_cp + IntStr(n) + " файла "_cp + File);
        continue;
      }
      // INT64_MIN lets the first number given pass the test that the numbers rise.
      int64_t lastNew = INT64_MIN;
      // The record has to get exactly the number in the file, even if the table gives its own. For
      // key 7 with 5 given, the record is deleted and tried again; 6 goes the same way and 7 ends
      // the loop.
      for (;;) {
        if (T.Locate(F[0].Name, IntValue(key))) break;
        T.Append();
        T.Fields(0).SetAsInteger(key);
        setOthers(true);
        T.Post();
        Loaded = true;
        const int64_t got = T.Fields(0).AsInteger();
        if (got == key) break;
        // A number above the key, or one that does not rise, means the key can no longer be
        // reached. The whole load then ends, as other tables refer to records by these numbers.
        if (got > key || got <= lastNew) {
          WARNAbs("Не удалось найти / создать элемент c ID "_cp + I64Str(key) +
                  " проверьте таблицу "_cp + TableName + " \"" + "вручную"_cp + "\"");
          ok = false;
          break;
        }
        lastNew = got;
        T.Delete();
      }
    } catch (const EDatabaseError& e) {
      // a value the table cannot take: the line is named, the other lines still load
      T.Cancel();
      skipped.Add(n, line, e.what());
    }
    // The break inside the try block leaves only the inner loop; this one ends the reading of
    // lines.
    if (!ok) break;
  }
  // Said also when the load was broken off, so the lines passed over until then are named.
  skipped.Say();
  Skipped += skipped.Count();
  T.Close();
  T.Open();
  return ok;
}

}  // namespace

namespace {

// The header of a text table and whether a record line follows it (the file read only that far).
bool PeekTextTable(const std::string& File, std::vector<std::string>& Header) {
  std::ifstream in(platform::SysPath(File), std::ios::binary);
  std::string line;
  bool header = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A UTF-8 byte order mark would become part of the first field's name and keep it from
    // matching.
    if (!header && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    line = Uncommented(line);
    if (TrimCtl(line).empty()) continue;
    // The second line with content proves that there is a record; nothing after it is read,
    // however long the file is.
    if (header) return true;
    header = true;
    TStringList cells;
    SplitCells(line, '|', cells);
    for (int c = 0; c < cells.Count(); ++c) Header.push_back(UpCaseStrCyr(TrimCtl(cells[c])));
  }
  return false;
}

// Tables that the folder's files fill and that hold records already, with their counts; a table
// whose file has no key column gets the lines that no equal record matches appended. The
// question, or "" when every table is empty; Appends tells whether some table is matched by
// values rather than keys.
std::string RestoreQuestion(TDM& D, const std::string& Dir,
                            const std::vector<std::pair<std::string, std::string>>& Files,
                            bool& Appends) {
  Appends = false;
  std::string list;
  for (const auto& [name, file] : Files) {
    const std::string table = D.ADOConnection.FindTable(name);
    // A file whose table is not in the database asks nothing here; DBRestore names it later.
    if (table.empty()) continue;
    std::vector<std::string> header;
    if (!PeekTextTable(file, header)) continue;
    TcvTable t(&D.ADOConnection, table);
    t.Open();
    const int n = t.RecordCount();
    // The same test as in RestoreOne. The two have to agree, or the question would promise a way
    // of matching that the load does not follow.
    const bool hasKey = t.FieldCount() > 0 &&
                        (BeginsWithID(t.FieldDef(0).Name) || t.FieldDef(0).PrimaryKey);
    const bool keyColumn =
        hasKey && std::find(header.begin(), header.end(), UpCaseStrCyr(t.FieldDef(0).Name)) !=
                      header.end();
    t.Close();
    // An empty table has nothing to protect and is not listed.
    if (n == 0) continue;
    list += kCRLF + "  " + table + ": " + IntStr(n) +
            (keyColumn ? " (записи с теми же ключами останутся как есть)"_cp
                       : " (без ключа: добавятся строки файла, которых в ней нет)"_cp);
    if (!keyColumn) Appends = true;
  }
  if (list.empty()) return list;
  return "В базе данных уже есть записи в таблицах, которые заполнит папка "_cp + Dir + ":" +
         list + kCRLF + "Загрузить папку в эту базу данных?"_cp;
}

}  // namespace

bool DBRestore(TJob& Job, TDM& D, const std::string& Dir) {
  if (!platform::IsDirectory(Dir)) {
    WARN("Папка автосохранения "_cp + Dir + " не найдена!"_cp);
    return false;
  }
  // Tested before the database is touched: such a folder may lack tables or end in the middle of
  // one.
  if (BackupIncomplete(Dir)) {
    WARN("Папка автосохранения "_cp + Dir +
         " записана не до конца (сохранение было прервано), она не загружена"_cp);
    return false;
  }
  if (!D.Connected()) {
    WARNAbs("DBAutoLoad: база данных не подключена!"_cp);
    return false;
  }
  // These tables are loaded first and in this order. A name that the database does not know still
  // counts if the folder has a file for it, and is then reported.
  static const char* const kOrder[] = {
      "Mod_",   "ModPar", "VEMO",   "Users",       "Projects",  "Quests",   "Atoms",    "Orbits",
      "Levels", "Multi",  "Lines_", "LineObsVorn", "FrameItem", "FrameSet", "LineItem", "LineSet",
      "ACSet",  "ACItem", "Graf",   "GRAD",        "Tabs",      "LGGF",     "KurLines"};
  std::vector<std::string> order(std::begin(kOrder), std::end(kOrder));
  // then every other table of the database (bibliography, levels ...), in the database's order
  for (const std::string& t : D.ADOConnection.TableNames()) {
    bool listed = false;
    for (const std::string& o : order)
      if (UpCaseStrCyr(o) == UpCaseStrCyr(t)) listed = true;
    if (!listed) order.push_back(t);
  }
  std::vector<std::pair<std::string, std::string>> files;  // table name, file
  for (const std::string& name : order) {
    // The file is found in any spelling of its name, so "lines_.TXT" serves Lines_.
    const std::string file = FileInDir(Dir, name + ".txt");
    if (platform::IsRegularFile(file)) files.emplace_back(name, file);
  }
  if (files.empty()) {
    WARN("В папке автосохранения "_cp + Dir + " не найдено ни одного файла таблиц!"_cp);
    return false;
  }
  // tables that hold records already: asked once, with their counts
  bool appends = false;
  const std::string question = RestoreQuestion(D, Dir, files, appends);
  // Asked before the transaction begins, so a refusal has nothing to undo. The second argument is
  // true only when no table would get lines appended by value.
  if (!question.empty() && !Job.Ask(question, !appends)) {
    WARN("Восстановление из папки "_cp + Dir + " отменено, база данных оставлена без изменений"_cp);
    return false;
  }
  TcvTable& T = D.RestoreTable;
  // every table in one transaction: a cancelled or failed restore leaves the database as before
  TcvDatabase::TTransaction all(&D.ADOConnection);
  bool ok = true;
  int64_t rows = 0, skipped = 0;  // record lines of the files, and those passed over
  try {
    const int32_t count = static_cast<int32_t>(files.size());
    for (int32_t k = 0; k < count && ok; ++k) {
      const auto& [name, file] = files[static_cast<size_t>(k)];
      const std::string table = D.ADOConnection.FindTable(name);
      if (table.empty()) {
        const int32_t n = DataLineCount(file);
        // The lines of a file without a table enter both sums, so the final count covers all
        // record lines of the files loaded or refused.
        rows += n;
        skipped += n;
        WARNAbs("Таблицы "_cp + name + " нет в базе данных, файл "_cp + file +
                " не загружен (строк: "_cp + IntStr(n) + ")");
        continue;
      }
      bool loaded = false;
      ok = RestoreOne(Job, T, table, file, k + 1, count, loaded, rows, skipped);
    }
  } catch (...) {
    // The table is closed before the transaction ends, here and on the two paths below.
    T.Close();
    all.Rollback();
    throw;
  }
  T.Close();
  if (!ok) {
    all.Rollback();
    WARN("Восстановление из папки "_cp + Dir +
         (Job.Cancelled() ? " прервано"_cp : " не завершено"_cp) +
         ", база данных оставлена без изменений"_cp);
    return false;
  }
  all.Commit();
  Job.Step(static_cast<int64_t>(files.size()), static_cast<int64_t>(files.size()),
           "AutoLoad OK");
  // lines passed over (each named in the report): the restore is done partly
  if (skipped > 0) Job.SetPartly(rows - skipped, rows, "строк"_cp);
  return true;
}

void DBAutoLoad(const std::string& Dir) {
  // Tested before DMReady, so a wrong folder name does not open or create a database.
  if (!platform::IsDirectory(Dir)) {
    WARN("Папка автосохранения "_cp + Dir + " не найдена!"_cp);
    return;
  }
  if (!DMReady()) return;
  // run in place: warnings go to the sink as they come, progress to the panel
  TJob job("DBAutoLoad");
  job.OnProgress = [](const TJobProgress& P) { ldlinks::Progress(P.Text); };
  // The question goes straight to a yes/no dialog; the second argument is not used here.
  job.OnAsk = [](const std::string& Text, bool) { return AskYesNo(Text); };
  DBRestore(job, *DM, Dir);
}

void DBAutoLoadLast() {
  if (!LineData().LastSaveDir.Provided()) return;
  const std::string dir = LineData().LastSaveDir();
  // An empty name means no backup folder was found; without a link to ask for one, the call ends
  // silently.
  if (dir.empty()) {
    WARN("Директория автосохранения не найдена!"_cp);
    return;
  }
  DBAutoLoad(dir);
}

// Loads a text file into Table and returns the number of lines stored. A line whose key exists
// changes that record, unlike in a restore, and its empty cells leave the old values. The table is
// open afterwards and has its ReadOnly setting back, on every way out.
int32_t TableFromTxt(TcvTable& Table, const std::string& FileName, bool KeyFirst) {
  const bool wasReadOnly = Table.ReadOnly;
  if (wasReadOnly) {
    // ReadOnly is changed only while the table is closed; finish follows the same order on the way
    // back.
    Table.Close();
    Table.ReadOnly = false;
  }
  Table.Open();
  int32_t loaded = 0;
  auto finish = [&]() {
    Table.Close();
    Table.ReadOnly = wasReadOnly;
    Table.Open();
  };
  if (!platform::IsRegularFile(FileName)) {
    WARNAbs("TableFromTxt: файл <"_cp + FileName + "> не найден!"_cp);
    finish();
    return 0;
  }
  TTextFile f;
  TxtOpen(f, 0, FileName);
  TStringList header, cells;
  int32_t lineNo = 0;
  if (!ReadSplitLine(f, '|', header, lineNo)) {
    f.Close();
    WARN("В файле "_cp + FileName + " не удалось прочитать строку с именами полей"_cp);
    finish();
    return 0;
  }
  std::array<TFldRec, MaxFldRec> F;
  int32_t NF = 0;
  if (MatchFields(Table, header, F, NF) == 0) {
    f.Close();
    WARN("В файле "_cp + FileName +
         " не найдено полей, имена к-рых совпадают с именами таблицы "_cp + Table.TableName());
    finish();
    return 0;
  }
  // KeyFirst makes the first field a key whatever its name. It is then compared as a text unless
  // its name begins with ID and its type is a whole number.
  const bool hasKey = NF > 0 && (BeginsWithID(F[0].Name) || KeyFirst);
  const bool intKey =
      hasKey && BeginsWithID(F[0].Name) && IsIntegerType(Table.FieldDef(0).DataType);
  if (hasKey) Table.SetSort(F[0].Name + " ASC");
  const bool keyColumn = hasKey && F[0].Width >= 0;
  TBadLines bad("TableFromTxt", FileName);
  try {
    // Lives inside the try block, so it ends before finish closes the table, on the normal way as
    // after an exception.
    TcvDatabase::TBatch batch(Table.Connection());
    while (ReadSplitLine(f, '|', cells, lineNo)) {
      if (cells.Count() != header.Count()) {
        bad.Add(lineNo, "число колонок "_cp + IntStr(cells.Count()) + " вместо "_cp +
                            IntStr(header.Count()));
        continue;
      }
      // A line such as "||" is not empty for ReadSplitLine but holds no value; it is passed over
      // without being counted as an error.
      bool blank = true;
      for (int c = 0; c < cells.Count(); ++c)
        if (!TrimCtl(cells[c]).empty()) blank = false;
      if (blank) continue;
      auto setNonEmpty = [&](int32_t From) {
        for (int32_t i = From; i < NF; ++i) {
          const TFldRec& fr = F[static_cast<size_t>(i)];
          if (fr.Width < 0) continue;
          const std::string v = Cell(cells, fr.Width);
          // An empty cell sets nothing: an edited record keeps what it has, and a new one has no
          // value there.
          if (!v.empty()) SetFromCell(Table.Fields(fr.Index), v);
        }
      };
      try {
        if (!keyColumn) {
          Table.Append();
          setNonEmpty(0);
          Table.Post();
          ++loaded;
          continue;
        }
        const std::string keyText = Cell(cells, F[0].Width);
        if (!intKey) {
          // Edits the record with this key or makes one; the remaining fields are then set the
          // same way for both.
          if (Table.Locate(F[0].Name, TextValue(keyText)))
            Table.Edit();
          else {
            Table.Append();
            Table.Fields(0).SetAsString(keyText);
          }
          setNonEmpty(1);
          Table.Post();
          ++loaded;
          continue;
        }
        int64_t key = 0;
        if (!ParseKey(keyText, key)) {
          bad.Add(lineNo, "ошибка при преобразовании ID <"_cp + keyText + "> в число"_cp);
          continue;
        }
        if (Table.Locate(F[0].Name, IntValue(key))) {
          Table.Edit();
          setNonEmpty(1);
          Table.Post();
          ++loaded;
          continue;
        }
        bool stop = false;
        int64_t lastNew = INT64_MIN;
        // The same way to a given number as in RestoreOne: a record that gets too low a number is
        // deleted and tried again until the number fits.
        for (;;) {
          Table.Append();
          Table.Fields(0).SetAsInteger(key);
          setNonEmpty(1);
          Table.Post();
          const int64_t got = Table.Fields(0).AsInteger();
          if (got == key) break;
          if (got > key || got <= lastNew) {
            WARN("Не удалось найти / создать элемент c ID "_cp + I64Str(key) +
                 " проверьте таблицу "_cp + Table.TableName() + " \"" + "вручную"_cp + "\"");
            stop = true;
            break;
          }
          lastNew = got;
          Table.Delete();
        }
        // Ends the reading of the file; the lines stored before are still counted in the result.
        if (stop) break;
        ++loaded;
      } catch (const EDatabaseError& e) {
        // a value the table cannot take: the line is reported, the others still load
        Table.Cancel();
        bad.Add(lineNo, e.what());
      }
    }
  } catch (...) {
    // The file is closed, the table put back and the bad lines told before the exception goes on,
    // so the caller finds the table as after a normal end.
    f.Close();
    finish();
    bad.Report();
    throw;
  }
  f.Close();
  finish();
  bad.Report();
  return loaded;
}

// ------------------------------------------------------------------------------------------
// Keys and the wavelength range

std::string CalcLIN6(int32_t K, const std::string& Atom, double LAMB) {
  if (LAMB == 0) WARNAbs("CalcLIN6-Err K=" + IntStr(K) + " At=" + Atom + " LAMB=0 !!!");
  std::string sym = UpCaseStrCyr(TrimCtl(Atom));
  // One-letter symbols are doubled so that the symbol takes two places: "H" with 6562.8 and K = 6
  // gives "HH6562".
  if (sym.size() == 1) sym += sym;
  const long double x = static_cast<long double>(LAMB) * 1000.0L;
  // Brings a value outside the 64-bit range to its limit, where a plain conversion would be
  // undefined.
  const int64_t t = IntClamp<int64_t>(x);
  std::string digits = I64Str(t);
  // Fewer digits than K - 2 are not filled up, so such a key is shorter than K. With K of 2 or
  // less only the symbol is left.
  if (K - 2 < static_cast<int32_t>(digits.size()))
    digits = digits.substr(0, static_cast<size_t>(std::max(0, K - 2)));
  return sym + digits;
}

namespace {
bool PlainReal(const std::string& S, double& V) {
  int32_t code = 0;
  V = ValRealPlainCode(TrimCtl(S), code);
  // A number that is not finite is refused as well, because it could not bound a range.
  return code == 0 && std::isfinite(V);
}
}  // namespace

// Reads the two limits of the range from the linked input fields. From and To are to be used only
// on true: the check of the second can fail after the first is already set.
bool GetLambFromTo(double& From, double& To) {
  TLambFields& f = LineData().LambFields;
  if (!f.FromText || !f.ToText) {
    cvlink::NotAvailable("GetLambFromTo");
    return false;
  }
  std::string a = f.FromText(), b = f.ToText();
  // An empty field stands for a default limit, 2000 below and 13000 above; the field itself is not
  // filled in.
  if (TrimCtl(a).empty()) a = "2000";
  if (TrimCtl(b).empty()) b = "13000";
  if (!PlainReal(a, From)) {
    WARNAbs("Ошибка в поле \"LAMB от\""_cp);
    // Puts the cursor into the field with the error, if the form has given a way to do so.
    if (f.FocusFrom) f.FocusFrom();
    return false;
  }
  if (!PlainReal(b, To)) {
    if (f.FocusTo) f.FocusTo();
    WARNAbs("Ошибка в поле \"LAMB до\""_cp);
    return false;
  }
  return true;
}
