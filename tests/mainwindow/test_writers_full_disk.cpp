// Every place of the program that writes a file, found in the sources and listed with the case
// that drives it; the writers driven on a real small disk filled to several levels and in a
// read-only folder: the new file whole, or a failure that says so naming the file, with the
// earlier file byte for byte and no copy left behind; and over a file the user made: through a
// link, of mode 0600, read-only.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/cvEd.h"
#include "foundation/cvFile.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStrList.h"
#include "foundation/cvSys.h"
#include "foundation/cvTunes.h"
#include "linedata/cvDM.h"
#include "linedata/cvLDServices.h"
#include "linedata/cvLIDA.h"
#include "linedata/cvLLIDA.h"
#include "models/variator/cvVari.h"
#include "platform/Canvas.h"
#include "platform/Memo.h"
#include "plotting/cvFilm.h"
#include "plotting/cvPng.h"
#include "plotting/gif/cvGIF.h"
#include "plotting/gif/qt/GifQt.h"
#include "plotting/qt/cvGRADQt.h"
#include "scans/cvScanServices.h"
#include "support/FullDisk.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"
#include "synthesis/drivers/cvDoCont.h"
#include "synthesis/pictures/cvCoPi.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- the writers driven

// Variant 0 writes the earlier file, variant 1 the new one (larger).
using TWrite = std::function<bool(const std::string& Path, int Variant)>;

// Name is also the key that the rows of kSites use in their Case column, so renaming a case here
// breaks the listing test until those rows follow.
struct TWriterCase {
  const char* Name;
  // For LineDump and ScanRoot this is not a free choice: their writers are given only a folder and
  // put "LIDA" or "Corvesta" in it themselves, so another name here would make the test look at
  // the wrong path.
  const char* File;  // the file's name in its folder
  TWrite Write;      // false: said it failed
  bool CallerNames = false;  // a failure is its result; its callers name the file
  // Only NewDatabase sets it, to 512 << 10 = 524288 bytes, so that the room for the log is counted
  // besides the database's own size.
  int64_t Aside = 0;         // bytes it takes beside the file while it writes (a log)
};

// Gives N * (Variant + 1) lines, so Lines(0, 150) has 150 and Lines(1, 150) has 300. The variant's
// number also stands in each line, so the earlier and the new text differ from the first line on
// and a mixture of the two can be told from either.
std::vector<std::string> Lines(int Variant, int N) {
  std::vector<std::string> l;
  for (int i = 0; i < N * (Variant + 1); ++i)
    l.push_back("строка "_cp + std::to_string(i) + " вариант "_cp + std::to_string(Variant) +
                std::string(40, char('a' + i % 26)));
  return l;
}

// Makes 48 x 40 pixels for variant 0 and 64 x 56 for variant 1, filled with pseudo-random bytes.
// Noise hardly compresses, so the PNG and GIF files stay large enough to run out of room. The seed
// depends on the variant alone, so repeated calls give the same picture.
TDib Picture(int Variant) {
  TDib d(48 + 16 * Variant, 40 + 16 * Variant, 24);
  uint32_t x = 12345u + static_cast<uint32_t>(Variant);
  for (auto& b : d.Pixels) {
    x = x * 1103515245u + 12345u;
    // The top byte is taken because the low bits of such a generator modulo 2^32 repeat after a
    // short period and would give a regular, compressible pattern.
    b = static_cast<uint8_t>(x >> 24);
  }
  return d;
}

// The same picture as a platform bitmap. It is copied row by row through Row and ScanLine, Width *
// 3 bytes at a time, so neither type's row padding or row order has to match the other's.
platform::TBitmap Bitmap(int Variant) {
  const TDib d = Picture(Variant);
  platform::TBitmap b(d.Width, d.Height, 24);
  for (int y = 0; y < d.Height; ++y)
    std::copy_n(d.Row(y), static_cast<size_t>(d.Width) * 3, b.ScanLine(y));
  return b;
}

TStringList List(int Variant, int N) {
  TStringList l;
  for (const auto& s : Lines(Variant, N)) l.Add(s);
  return l;
}

// Writes the text that CopyTxtFile copies from. The folder is static, so it outlives the call and
// the returned path stays valid, and it is separate from the folder under test, so the source is
// no stray file there. Each call rewrites the source with the same content.
std::string Source(int Variant) {
  static testsupport::TempDir dir;
  const std::string f = dir.str() + "/src" + std::to_string(Variant) + ".txt";
  List(Variant, 150).SaveToFile(f);
  return f;
}

// Turns a false result into an exception carrying the writer's own message, so the reason of a
// failure is not lost in a bare false. The PictureQt and PictureGif cases both come here and
// differ only in the ending of the file name.
bool SavePicture(const std::string& P, int V) {
  QString err;
  if (!gifqt::SavePicture(gifqt::ToQImage(Picture(V)), QString::fromStdString(P), &err))
    throw std::runtime_error(err.toStdString());
  return true;
}

// The table is built once and used by three tests: the full disk, the user's own files and the
// listing. Writers without a result return true after the call, so a failure of theirs cannot show
// as false; it has to leave the call as an exception or be said in some other way.
const std::vector<TWriterCase>& Cases() {
  static const std::vector<TWriterCase> cases = {
      {"StringList", "list.txt",
       [](const std::string& P, int V) {
         List(V, 150).SaveToFile(P);
         return true;
       }},
      {"Tunes", "tunes.ini",
       [](const std::string& P, int V) {
         TTunes t("Section", P);
         for (const auto& s : Lines(V, 100)) t.Set("k" + std::to_string(t.Count()), s);
         t.SaveToFile(P);
         return true;
       }},
      {"EdSave", "ed.txt",
       [](const std::string& P, int V) {
         TFiler f;
         // The editor gets only a memo and a filer; its other partners are null. The memo stands
         // in for the text on screen, so SetLines on it is the user's typing.
         TcvEd e;
         platform::MemoryMemo m;
         e.Init(nullptr, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, &f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr);
         std::string err;
         // The branch looks at the file and not at V, so variant 1 on a path with no file goes
         // through SaveAs as well.
         if (!std::filesystem::exists(P)) {  // the earlier file
           m.SetLines(Lines(V, 150));
           return e.SaveAs(P, err);
         }
         // SaveFile takes no path, so LoadFile has to come first to give the editor its file. The
         // new lines follow the load, which would otherwise bring the old text back.
         e.LoadFile(P);
         m.SetLines(Lines(V, 150));
         return e.SaveFile();
       }},
      {"CopyTxtFile", "copy.txt",
       [](const std::string& P, int V) {
         CopyTxtFile(Source(V), P);
         return true;
       }},
      {"RawTable", "table.bin",
       [](const std::string& P, int V) {
         // The earlier table has 40 rows of 50 values 1.5, the new one 80 rows of 2.5, so both the
         // length and every value change.
         const int n = 40 * (V + 1);
         TARe2 a(static_cast<size_t>(n), std::vector<double>(50, 1.5 + V));
         return WrTARe2(a, n, 50, P);
       }},
      {"FileCut", "cut.bin",
       [](const std::string& P, int V) {
         // Variant 0 only prepares 30000 + 9000 = 39000 bytes with a plain stream. The routine
         // under test runs in variant 1 and works on the file already at P, so variant 0 has to
         // come before it.
         if (V == 0) {
           std::ofstream(P, std::ios::binary) << std::string(30000, 'x') + std::string(9000, 'y');
           return true;
         }
         FileCutBlock(P, 100, 5000, false);
         return true;
       }},
      {"CoPiDesc", "desc.cop",
       [](const std::string& P, int V) { return WriteDescFile(List(V, 150), P); }},
      {"CoPiGif", "copi.gif",
       [](const std::string& P, int V) {
         TJob j;
         return SaveFramesGIF(j, {Picture(V)}, 100, 1000, P);
       }},
      {"GifFile", "one.gif",
       [](const std::string& P, int V) {
         TCvGIF g;
         g.AddFrame(Picture(V));
         g.SaveToFile(P);
         return true;
       }},
      {"Film", "film.gif",
       [](const std::string& P, int V) {
         TJob j;
         // The two frames differ in size: 48 x 40 and 64 x 56 for variant 0, 64 x 56 and 80 x 72
         // for variant 1.
         return FilmWrite({Picture(V), Picture(V + 1)}, 100, P, j);
       }},
      {"Png", "pict.png",
       [](const std::string& P, int V) {
         // The text in err is dropped here and only the result goes back, which is why this case
         // sets CallerNames.
         std::string err;
         return WritePng(Bitmap(V), P, err);
       },
       true},
      {"PngQt", "qt.png",
       [](const std::string& P, int V) { return SaveBitmapPng(Bitmap(V), P); }, true},
      {"PictureQt", "qtpict.png",
       [](const std::string& P, int V) { return SavePicture(P, V); }},
      {"PictureGif", "qtpict.gif",
       [](const std::string& P, int V) { return SavePicture(P, V); }},
      {"RingsTable", "rings.txt",
       [](const std::string& P, int V) { return DiskRingsTable(6 * (V + 1), 40 * (V + 1), P); }},
      {"CtrlText", "ctrl.dat",
       [](const std::string& P, int V) {
         TVARIATOR v("Q", 1);
         for (int i = 0; i < 60 * (V + 1); ++i)
           v.AddPQOneStr("#K" + std::to_string(i) + " " + std::string(40, char('a' + i % 26)), true);
         v.IncUse();
         v.SaveCtrlText(P, 1);
         return true;
       }},
      {"ResultFiles", "result.txt",
       [](const std::string& P, int V) {
         // Write is static and is not handed the run, so the call does not show that they belong
         // together. Keep the order: the run exists first, then Write, then Commit.
         TResultFiles run;
         TResultFiles::Write(P, List(V, 150));
         run.Commit();
         return true;
       }},
      {"LineDump", "LIDA",
       [](const std::string& P, int V) {
         // Save takes no path. The project folder and the quest name are installed as services
         // instead, and that steers the dump into P's folder. The folder is captured by value, so
         // the installed function keeps its own copy after this lambda has ended.
         const std::string project = fs::path(P).parent_path().string() + "/";
         LineData().ProjectDir.Install([project] { return project; });
         LineData().Quest.Install([] { return std::string("q1"); });
         TLLIDA list;
         for (int i = 0; i < 60 * (V + 1); ++i) {
           auto l = std::make_unique<TLIDA>();
           // The names run FE6000, FE6001 and so on, with wavelengths 6000.5, 6001.5, so AddUnique
           // meets no duplicates: 60 entries for variant 0 and 120 for variant 1.
           l->LIN6 = "FE" + std::to_string(6000 + i);
           l->LAMB = 6000.5 + i;
           list.AddUnique(std::move(l));
         }
         list.Save();
         // The services are shared by the whole program, so they are put back before the next case
         // runs.
         ResetLineDataServices();
         return true;
       }},
      {"ScanRoot", "Corvesta",
       [](const std::string& P, int V) {
         // the bundled scans copied into a missing or empty root
         static testsupport::TempDir bundled;
         // Three small files of 120, 121 and 122 lines stand for the bundled scans. They are
         // written again on each call with the same content.
         for (int i = 0; i < 3; ++i)
           List(0, 120 + i).SaveToFile(bundled.str() + "/scan" + std::to_string(i) + ".fts");
         const std::string home = fs::path(P).parent_path().string();
         ::setenv("XDG_DATA_HOME", home.c_str(), 1);
         // Variant 0 passes no bundled folder, so there is nothing to copy and the root stays
         // without scans; variant 1 then has the three files to bring in. The environment variable
         // must be set before this call, since it is what places the root under P's folder.
         const std::string root = DefaultScanRoot(V ? bundled.str() : std::string());
         ::unsetenv("XDG_DATA_HOME");
         // A root anywhere else counts as a failure too, not only a copy that went wrong.
         return root == P + "/FITS/";
       }},
      {"NewDatabase", "lines.db3",
       [](const std::string& P, int V) {
         // There is no earlier file in this case: with one in place, Connect would open it and
         // make nothing.
         if (V == 0) return true;  // made only where missing
         TDM d;
         Sayer->WarnOff();  // "a new database made" is no failure
         const bool ok = d.Connect(P);
         // Disconnected before the result goes back, so the file is closed when the caller looks
         // at it.
         d.Disconnect();
         return ok;
       },
       false, 512 << 10},
      {"DatabaseBackup", "AutoSave",
       [](const std::string& P, int V) {
         if (V == 0) return true;  // a new folder
         // The database to be backed up lies in a folder of its own, away from P, so only the
         // backup competes for the room under test. Being static, it is made by the first call and
         // opened again by later ones.
         static testsupport::TempDir db;
         TDM d;
         Sayer->WarnOff();  // "a new database made" is no failure
         if (!d.Connect(db.str() + "/lines.db3")) return false;
         // Warnings go back on before the backup, because from here on they are part of what the
         // case reports.
         Sayer->WarnOn();
         TJob job("backup");
         // Starts as false, so a job that breaks off before DBBackup returns counts as failed.
         bool ok = false;
         RunJob(job, [&](TJob& J) { ok = DBBackup(J, d, P); });
         // The job's error and its warnings are joined into one text and thrown, so a file name
         // that appears in only one of them still reaches the test.
         std::string said = job.Error();
         for (const auto& w : job.Warnings()) said += "\n" + w.Text;
         if (!ok || job.State() != TJobState::Done) throw std::runtime_error(said);
         return true;
       }},
  };
  return cases;
}

TEST(FileWriters, WholeOrSaidOnAFullDiskAndInAReadOnlyFolder) {
  // Stands before the loop so that it covers all the cases. The second test fills no disk and does
  // without it.
  CORVESTA_IN_OWN_MOUNTS();
  for (const TWriterCase& C : Cases()) {
    // Adds the case's name to the failures reported inside the loop; the shared helper's own
    // messages would not tell which writer ran.
    SCOPED_TRACE(C.Name);
    testsupport::ExpectWholeOrSaidOnAFullDisk(C.File, C.Write, C.CallerNames, C.Aside);
  }
}

// Each writer over a file the user made: through a symbolic link, of mode 0600, read-only.
TEST(FileWriters, KeepLinksAndModesAndRefuseReadOnlyFiles) {
  for (const TWriterCase& C : Cases()) {
    SCOPED_TRACE(C.Name);
    testsupport::ExpectKeepsWhatTheUserMade(C.File, C.Write, C.CallerNames);
  }
}

// ---------------------------------------------------------------- every writing site listed

// Ways of writing a file, as they read in the sources.
const std::vector<std::pair<std::string, std::regex>>& Ways() {
  // Each pattern is tried on one line of code at a time, so a call is seen only if a single line
  // holds all that the pattern asks for. "text-open" passes over mode 0: TxtOpen(f, 0, ...) is not
  // counted, TxtOpen(f, 1, ...) is. "image-save" wants an argument, which leaves out a painter's
  // save(). "fd-write" rejects a dot, a word character or ">" before the name, so f.write( and
  // p->write( do not count.
  static const std::vector<std::pair<std::string, std::regex>> ways = {
      {"ofstream", std::regex(R"(\bofstream\b)")},
      {"fopen-w", std::regex(R"re(fopen\([^;]*"[wa])re")},
      {"open-w", std::regex(R"((::open|OpenSys)\([^;]*O_(CREAT|WRONLY|RDWR|APPEND|TRUNC))")},
      {"qt-write", std::regex(R"(QIODevice::(WriteOnly|Append|ReadWrite)|QSaveFile|QImageWriter)")},
      {"image-save", std::regex(R"(\.save\(\s*[^)\s])")},
      {"copy", std::regex(R"(copy_file\(|(fs|filesystem)::copy\()")},
      {"rename", std::regex(R"(\brename\(|RenameOver\()")},
      {"link", std::regex(R"(::link\()")},
      {"text-open", std::regex(R"(TxtOpen\([^,]+,\s*(?!0\s*,)[^\s])")},
      {"text-rewrite", std::regex(R"(\b(Rewrite|Append)\(\))")},
      {"list-save", std::regex(R"(SaveToFile\()")},
      {"temp-copy", std::regex(R"(WriteViaTempCopy\(|WriteFileBytes\()")},
      {"file-routine",
       std::regex(R"(\b(WrTARe2|RAWrRec\w*|FileCutBlock|CopyTxtFile|BackupKeep\w*|BackupRename)\()")},
      {"fd-write", std::regex(R"((^|[^.\w>])(::)?(write|pwrite|pwrite64|fwrite|writev|sendfile)\()")},
      {"truncate", std::regex(R"(\bf?truncate\()")},
      {"database", std::regex(R"(sqlite3_open)")},
  };
  return ways;
}

// Each place: its file, its way, how many lines of that way the file has, and the case that
// drives it (a writer case above, "<folder>:<test>" for a test of that folder, or why it writes
// no file of the program's data: a declaration, a reader, a database row, a pipe).
struct TSite {
  // The path from the source root with forward slashes, compared as text with what the scan finds.
  const char* File;
  // A name from Ways(), spelled the same; any other spelling is reported as gone.
  const char* Way;
  // Compared for equality, so taking a writing line out of a file fails the test just as adding
  // one does. It counts lines, not calls: two calls of one way on the same line are one.
  int Count;
  const char* Case;
};

// The part after the colon is the suite and the test of a TEST in tests/scans. The listing test
// looks it up in the text there, so renaming that test means changing this string too.
const char* const kMapsDisk = "scans:MapFullDisk.EveryWriterLeavesTheFileAndNoCopy";
const char* const kMapsBak =
    "scans:MapBackups.AFullDiskAtAnyByteLeavesTheFileOldOrNewAndEachBackupAbsentOrWhole";
const char* const kBands =
    "linedata:KurBandsTest.AFullDiskLeavesTheBandAsItWasOrWritesItWhole";
const char* const kIonLog = "models:IonBuild.LogOnAFullDiskLeavesTheEarlierOneOrIsWhole";

// One row for each pair of file and way. The rows go into a map under that pair, so a second row
// for the same pair would replace the first one's count without a word.
const TSite kSites[] = {
    {"app/cvDirs.cpp", "file-routine", 1, "CopyTxtFile"},
    {"app/cvEd.cpp", "temp-copy", 1, "EdSave"},
    {"app/cvLog.cpp", "text-rewrite", 1, "log: lines appended, a failed write raises"},
    {"foundation/cvFile.cpp", "copy", 1, kMapsBak},
    {"foundation/cvFile.cpp", "fd-write", 4, "FileCut"},
    {"foundation/cvFile.cpp", "file-routine", 14, "RawTable"},
    {"foundation/cvFile.cpp", "fopen-w", 1, "StringList"},
    {"foundation/cvFile.cpp", "link", 1, kMapsBak},
    {"foundation/cvFile.cpp", "list-save", 2, "StringList"},
    {"foundation/cvFile.cpp", "open-w", 5, "RawTable"},
    {"foundation/cvFile.cpp", "rename", 4, "StringList"},
    {"foundation/cvFile.cpp", "temp-copy", 5, "Png"},
    {"foundation/cvFile.cpp", "text-open", 2, "StringList"},
    {"foundation/cvFile.cpp", "text-rewrite", 6, "StringList"},
    {"foundation/cvFile.h", "file-routine", 10, "declaration"},
    {"foundation/cvFile.h", "rename", 1, "declaration"},
    {"foundation/cvFile.h", "text-open", 1, "declaration"},
    {"foundation/cvFile.h", "text-rewrite", 2, "declaration"},
    {"foundation/cvPhys.cpp", "rename", 1, "RingsTable"},
    {"foundation/cvPhys.cpp", "text-open", 1, "RingsTable"},
    {"foundation/cvSayer.cpp", "fopen-w", 1, "log: lines appended"},
    {"foundation/cvStrList.h", "list-save", 2, "declaration"},
    {"foundation/cvTempCopy.h", "temp-copy", 2, "declaration"},
    {"foundation/cvTunes.cpp", "list-save", 2, "Tunes"},
    {"foundation/cvTunes.cpp", "text-rewrite", 1, "Tunes"},
    {"foundation/cvTunes.h", "list-save", 1, "declaration"},
    {"grid/qt/demo/grid_demo.cpp", "image-save", 1, "demo: the grid demo's grab, not the program"},
    {"linedata/cvAtLevels.cpp", "text-rewrite", 2, "database: a row"},
    {"linedata/cvCleanups.cpp", "list-save", 1, "StringList"},
    {"linedata/cvDM.cpp", "link", 1, "NewDatabase"},
    {"linedata/cvDM.cpp", "list-save", 1, "StringList"},
    {"linedata/cvDM.cpp", "rename", 1, "NewDatabase"},
    {"linedata/cvDM.cpp", "text-open", 2, "DatabaseBackup"},
    {"linedata/cvDM.cpp", "text-rewrite", 6, "database: a row"},
    {"linedata/cvInpImport.cpp", "text-rewrite", 1, "database: a row"},
    {"linedata/cvKurBands.cpp", "rename", 1, kBands},
    {"linedata/cvKurBands.cpp", "text-open", 1, kBands},
    {"linedata/cvLLIDA.cpp", "rename", 1, "LineDump"},
    {"linedata/cvLLIDA.cpp", "text-open", 1, "LineDump"},
    {"linedata/cvLineImport.cpp", "text-rewrite", 4, "database: a row"},
    {"linedata/cvTable.cpp", "database", 3, "database: the line database"},
    {"linedata/cvTable.cpp", "text-rewrite", 2, "database: a row"},
    {"linedata/cvTable.h", "text-rewrite", 2, "database: a row"},
    {"linedata/cvUpkeep.cpp", "text-rewrite", 3, "database: a row"},
    {"mainwindow/TabProj.cpp", "file-routine", 1, "CopyTxtFile"},
    {"mainwindow/TabProj.cpp", "text-rewrite", 2, "database: a row"},
    {"models/cvModelsTab.cpp", "text-rewrite", 1, "database: a row"},
    {"models/physics/cvIon.cpp", "rename", 1, kIonLog},
    {"models/physics/cvIon.cpp", "text-rewrite", 1, kIonLog},
    {"models/variator/cvVariChange.cpp", "temp-copy", 1, "CtrlText"},
    {"models/variator/cvVariChange.cpp", "text-open", 1, "CtrlText"},
    {"platform/FileErr.cpp", "fd-write", 1, "pipe: to the parent of a spawned process"},
    {"plotting/cvFilm.cpp", "temp-copy", 1, "Film"},
    {"plotting/cvPng.cpp", "temp-copy", 1, "Png"},
    {"plotting/gif/cvGIF.cpp", "list-save", 1, "GifFile"},
    {"plotting/gif/cvGIF.cpp", "temp-copy", 1, "GifFile"},
    {"plotting/gif/cvGIF.h", "list-save", 1, "declaration"},
    {"plotting/gif/qt/GifQt.cpp", "image-save", 1, "PictureQt"},
    {"plotting/gif/qt/GifQt.cpp", "list-save", 1, "PictureGif"},
    {"plotting/gif/qt/GifQt.cpp", "qt-write", 1, "PictureQt"},
    {"plotting/gif/qt/GifQt.cpp", "temp-copy", 1, "PictureQt"},
    {"plotting/qt/cvGRADQt.cpp", "image-save", 1, "PngQt"},
    {"plotting/qt/cvGRADQt.cpp", "qt-write", 1, "PngQt"},
    {"plotting/qt/cvGRADQt.cpp", "temp-copy", 1, "PngQt"},
    {"scans/cvFIOut.cpp", "copy", 1, kMapsDisk},
    {"scans/cvFIOut.cpp", "fd-write", 1, kMapsDisk},
    {"scans/cvFIOut.cpp", "file-routine", 2, kMapsBak},
    {"scans/cvFIOut.cpp", "open-w", 3, kMapsDisk},
    {"scans/cvFIOut.cpp", "truncate", 1, kMapsDisk},
    {"scans/cvFOOps.cpp", "fd-write", 1, kMapsBak},
    {"scans/cvFOOps.cpp", "file-routine", 1, kMapsBak},
    {"scans/cvFOOps.cpp", "open-w", 1, kMapsBak},
    {"scans/cvFitsCard.cpp", "file-routine", 1, kMapsBak},
    {"scans/cvScanInfo.cpp", "copy", 1, kMapsDisk},
    {"scans/cvScanServices.cpp", "copy", 1, "ScanRoot"},
    {"scans/cvScanServices.cpp", "rename", 1, "ScanRoot"},
    {"scans/cvSessions.cpp", "copy", 1, kMapsBak},
    {"scans/cvSessions.cpp", "file-routine", 1, kMapsBak},
    {"synthesis/drivers/cvDoCont.cpp", "list-save", 1, "StringList"},
    {"synthesis/drivers/cvDoCont.cpp", "rename", 2, "ResultFiles"},
    {"synthesis/pictures/cvCoPi.cpp", "temp-copy", 2, "CoPiDesc"},
    {"synthesis/pictures/cvZeeTest.cpp", "list-save", 1, "StringList"},
    {"synthesis/profiles/cvLUnno.cpp", "text-rewrite", 1, "log: profile lines appended"},
    {"synthesis/transfer/cvVoigtSpline.cpp", "file-routine", 1, "RawTable"},
    {"synthesis/transfer/cvVoigtSpline.cpp", "rename", 1, "RawTable"},
};

// Works in three steps: scan the sources and count writing lines by file and way, check that each
// row of kSites names a case that exists, then compare the two tables in both directions.
TEST(FileWriters, EveryWritingSiteIsListedWithItsCase) {
  const fs::path root = CORVESTA_SOURCE_ROOT;
  const std::set<std::string> skip = {"tools", "tests", "bench", "docs", "data", "cmake", "scripts"};
  std::map<std::pair<std::string, std::string>, int> found;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    if (it->is_directory() && it.depth() == 0) {
      const std::string top = it->path().filename().string();
      // The names apply to the top folders only, so a folder called "data" deeper down is still
      // scanned. The rfind at position 0 tests for a beginning: "build" and "build-debug" are both
      // left out, as are hidden folders.
      if (skip.count(top) || top.rfind("build", 0) == 0 || top[0] == '.') it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(it->path());
    for (std::string line; std::getline(in, line);) {
      // On a line without "//", find gives npos and substr keeps the whole line. Cutting the
      // comment keeps a writer that is merely mentioned from being counted.
      const std::string code = line.substr(0, line.find("//"));
      // the regular expressions only on lines with a word of a writer
      static const std::regex words(
          "write|open|Open|O_|save|Save|copy|rename|Rename|link|Txt|Rewrite|Append|WrTARe2|RAWr|FileCut|"
          "Backup|truncate|sqlite|ofstream|QIODevice|QImageWriter|WriteViaTempCopy|WriteFileBytes");
      // A cheap first sieve before the slower patterns. A new entry in Ways() needs a word of its
      // own here as well, or its lines are dropped before the entry is tried.
      if (!std::regex_search(code, words)) continue;
      // A line adds one to every way it matches, so the same line can appear in several rows.
      for (const auto& [way, re] : Ways())
        if (std::regex_search(code, re)) ++found[{rel, way}];
    }
  }
  // a case: a writer case above, a test of another folder's program, or a kind that is no
  // writer of the program's data (or one not driven yet, said so)
  std::set<std::string> driven;
  for (const auto& c : Cases()) driven.insert(c.Name);
  // Joins the text of all the files directly in tests/<Folder>, without its subfolders. If the
  // folder does not exist, the error code leaves the loop empty and the text is "", so the row
  // that named it fails as having no case.
  auto testsOf = [&root](const std::string& Folder) {
    std::string all;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root / "tests" / Folder, ec)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path());
      all += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  };
  // Matched as beginnings, so "log: lines appended" passes by "log:" and the words after it are
  // free text for the reader.
  const std::vector<std::string> kinds = {"declaration", "database:", "log:", "pipe:", "demo:",
                                          "not driven:"};
  std::map<std::pair<std::string, std::string>, int> listed;
  for (const TSite& s : kSites) {
    listed[{s.File, s.Way}] = s.Count;
    const std::string c = s.Case;
    bool named = driven.count(c) > 0;
    for (const auto& k : kinds) named = named || c.rfind(k, 0) == 0;
    // "<folder>:<suite>.<test>": a test of tests/<folder>
    const size_t colon = c.find(':'), dot = c.find('.', colon + 1);
    if (!named && colon != std::string::npos && dot != std::string::npos) {
      // Turns "models:IonBuild.X" into a search for "(IonBuild, X)", which fits TEST and TEST_F
      // alike. The test's head must therefore stand on one line with a single space after the
      // comma.
      named = testsOf(c.substr(0, colon))
                  .find("(" + c.substr(colon + 1, dot - colon - 1) + ", " + c.substr(dot + 1) +
                        ")") != std::string::npos;
    }
    // An EXPECT, so one run reports all the rows without a case instead of stopping at the first.
    EXPECT_TRUE(named) << s.File << " " << s.Way << ": no case " << c;
  }
  std::ostringstream missing;
  // Each difference is printed as a row ready to paste into kSites, with the count found. Its case
  // is "?", which matches no case and no kind, so a pasted row keeps failing until someone names a
  // real one.
  for (const auto& [k, n] : found) {
    auto l = listed.find(k);
    if (l == listed.end() || l->second != n)
      missing << "    {\"" << k.first << "\", \"" << k.second << "\", " << n << ", \"?\"},\n";
  }
  // The other direction: rows whose file or way no longer turns up in the sources. A mere change
  // of count was already reported by the loop above.
  for (const auto& [k, n] : listed)
    if (!found.count(k)) missing << "  gone: " << k.first << " " << k.second << "\n";
  EXPECT_TRUE(missing.str().empty()) << "writing places not listed (or their count changed): "
                                        "each needs a case that drives it\n"
                                     << missing.str();
}

}  // namespace
