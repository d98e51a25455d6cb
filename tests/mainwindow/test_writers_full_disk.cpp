// Every place of the program that writes a file, found in the sources and listed with the case
// that drives it; the writers driven on a real small disk filled to several levels and in a
// read-only folder: the new file whole, or a failure that says so naming the file, with the
// earlier file byte for byte and no copy left behind.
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
#include "foundation/cvStrList.h"
#include "foundation/cvSys.h"
#include "foundation/cvTunes.h"
#include "platform/Canvas.h"
#include "platform/Memo.h"
#include "plotting/cvFilm.h"
#include "plotting/cvPng.h"
#include "plotting/gif/cvGIF.h"
#include "plotting/gif/qt/GifQt.h"
#include "plotting/qt/cvGRADQt.h"
#include "support/SinkRecorder.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"
#include "synthesis/pictures/cvCoPi.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- the writers driven

// What a writer said: failed (false, a raise, a warning) and its texts.
struct TSaid {
  bool Failed = false;
  std::string Text;
};

// Variant 0 writes the earlier file, variant 1 the new one (larger).
using TWrite = std::function<bool(const std::string& Path, int Variant)>;

struct TWriterCase {
  const char* Name;
  const char* File;  // the file's name in its folder
  TWrite Write;      // false: said it failed
  bool CallerNames = false;  // a failure is its result; its callers name the file
};

std::vector<std::string> Lines(int Variant, int N) {
  std::vector<std::string> l;
  for (int i = 0; i < N * (Variant + 1); ++i)
    l.push_back("строка "_cp + std::to_string(i) + " вариант "_cp + std::to_string(Variant) +
                std::string(40, char('a' + i % 26)));
  return l;
}

TDib Picture(int Variant) {
  TDib d(48 + 16 * Variant, 40 + 16 * Variant, 24);
  uint32_t x = 12345u + static_cast<uint32_t>(Variant);
  for (auto& b : d.Pixels) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return d;
}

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

std::string Source(int Variant) {
  static testsupport::TempDir dir;
  const std::string f = dir.str() + "/src" + std::to_string(Variant) + ".txt";
  List(Variant, 150).SaveToFile(f);
  return f;
}

bool SavePicture(const std::string& P, int V) {
  QString err;
  if (!gifqt::SavePicture(gifqt::ToQImage(Picture(V)), QString::fromStdString(P), &err))
    throw std::runtime_error(err.toStdString());
  return true;
}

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
         TcvEd e;
         platform::MemoryMemo m;
         e.Init(nullptr, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, &f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr);
         m.SetLines(Lines(V, 150));
         e.Kind = 'F';
         e.CurName = P;
         return e.SaveFile();
       }},
      {"CopyTxtFile", "copy.txt",
       [](const std::string& P, int V) {
         CopyTxtFile(Source(V), P);
         return true;
       }},
      {"RawTable", "table.bin",
       [](const std::string& P, int V) {
         const int n = 40 * (V + 1);
         TARe2 a(static_cast<size_t>(n), std::vector<double>(50, 1.5 + V));
         return WrTARe2(a, n, 50, P);
       }},
      {"FileCut", "cut.bin",
       [](const std::string& P, int V) {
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
         return FilmWrite({Picture(V), Picture(V + 1)}, 100, P, j);
       }},
      {"Png", "pict.png",
       [](const std::string& P, int V) {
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
  };
  return cases;
}

TSaid Drive(const TWriterCase& C, const std::string& Path, int Variant) {
  TSaid r;
  testsupport::SinkRecorder said(testsupport::SinkRecorder::kWarnOn);
  try {
    r.Failed = !C.Write(Path, Variant);
  } catch (const std::exception& e) {
    r.Failed = true;
    r.Text += e.what();
  }
  for (const auto& t : said.texts) r.Text += "\n" + t;
  if (!said.texts.empty()) r.Failed = true;
  return r;
}

std::string Bytes(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::set<std::string> Names(const std::string& Dir) {
  std::set<std::string> n;
  for (const auto& e : fs::directory_iterator(Dir)) n.insert(e.path().filename().string());
  n.erase(testsupport::kFillerName);
  n.erase("lost+found");
  return n;
}

TEST(FileWriters, WholeOrSaidOnAFullDiskAndInAReadOnlyFolder) {
  CORVESTA_IN_OWN_MOUNTS();
  testsupport::TempDir base;
  const std::string disk = base.str() + "/disk";
  std::string why;
  if (!testsupport::MountSmallDisk(disk, 1 << 20, &why)) GTEST_SKIP() << why;
  testsupport::UnmountSmallDisk(disk);
  const int64_t page = 4096;
  for (const TWriterCase& C : Cases()) {
    SCOPED_TRACE(C.Name);
    // the earlier and the new file as written on a free disk
    const std::string free = base.str() + "/free/" + C.Name;
    fs::create_directories(free);
    ASSERT_FALSE(Drive(C, free + "/" + C.File, 0).Failed);
    const std::string earlier = Bytes(free + "/" + C.File);
    const TSaid ok = Drive(C, free + "/" + C.File, 1);
    ASSERT_FALSE(ok.Failed) << ok.Text;
    const std::string whole = Bytes(free + "/" + C.File);
    ASSERT_NE(whole, earlier);
    const int64_t need = static_cast<int64_t>(whole.size());
    // free space left after the earlier file: none, a page, about half the new file, and room
    // for it (a writer that fits ends whole)
    for (int64_t level : {int64_t{0}, page, (need / 2 / page) * page, need + 4 * page}) {
      for (bool readOnly : {false, true}) {
        if (readOnly && level != 0) continue;
        SCOPED_TRACE(std::string(readOnly ? "read-only" : "free ") + std::to_string(level));
        ASSERT_TRUE(testsupport::MountSmallDisk(disk, 1 << 20, &why)) << why;
        const std::string file = disk + "/" + C.File;
        ASSERT_FALSE(Drive(C, file, 0).Failed);
        ASSERT_EQ(Bytes(file), earlier);
        if (readOnly)
          ASSERT_TRUE(testsupport::RemountReadOnly(disk));
        else
          ASSERT_GE(testsupport::FillLeaving(disk, level), 0);
        const std::set<std::string> before = Names(disk);
        const TSaid s = Drive(C, file, 1);
        if (s.Failed) {
          EXPECT_EQ(Bytes(file), earlier) << s.Text;
          if (!C.CallerNames) {
            EXPECT_NE(s.Text.find(C.File), std::string::npos) << "the failure names no file: "
                                                              << s.Text;
          }
        } else {
          EXPECT_FALSE(readOnly) << "a write into a read-only folder said nothing";
          EXPECT_EQ(Bytes(file), whole) << "a cut file was taken for written";
        }
        EXPECT_EQ(Names(disk), before) << "copies left behind";
        if (level > need) {
          EXPECT_FALSE(s.Failed) << s.Text;
        }
        testsupport::UnmountSmallDisk(disk);
      }
    }
  }
}

// ---------------------------------------------------------------- every writing site listed

// Ways of writing a file, as they read in the sources.
const std::vector<std::pair<std::string, std::regex>>& Ways() {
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
// drives it (a writer case above, "scans:<test>" for one of the scans' tests, or why it writes
// no file of the program's data: a declaration, a reader, a database row, a pipe).
struct TSite {
  const char* File;
  const char* Way;
  int Count;
  const char* Case;
};

const char* const kMapsDisk = "scans:MapFullDisk.EveryWriterLeavesTheFileAndNoCopy";
const char* const kMapsBak =
    "scans:MapBackups.AFullDiskAtAnyByteLeavesTheFileOldOrNewAndEachBackupAbsentOrWhole";
const char* const kTextCopy =
    "not driven: a text copy renamed over the file; a failed close leaves the copy";

const TSite kSites[] = {
    {"app/cvDirs.cpp", "file-routine", 1, "CopyTxtFile"},
    {"app/cvEd.cpp", "rename", 1, "EdSave"},
    {"app/cvEd.cpp", "text-rewrite", 1, "EdSave"},
    {"app/cvLog.cpp", "text-rewrite", 1, "log: lines appended, a failed write raises"},
    {"foundation/cvFile.cpp", "copy", 1, kMapsBak},
    {"foundation/cvFile.cpp", "fd-write", 4, "FileCut"},
    {"foundation/cvFile.cpp", "file-routine", 14, "RawTable"},
    {"foundation/cvFile.cpp", "fopen-w", 1, "StringList"},
    {"foundation/cvFile.cpp", "link", 1, kMapsBak},
    {"foundation/cvFile.cpp", "list-save", 2, "StringList"},
    {"foundation/cvFile.cpp", "open-w", 5, "RawTable"},
    {"foundation/cvFile.cpp", "rename", 7, "StringList"},
    {"foundation/cvFile.cpp", "temp-copy", 5, "Png"},
    {"foundation/cvFile.cpp", "text-open", 2, "StringList"},
    {"foundation/cvFile.cpp", "text-rewrite", 6, "StringList"},
    {"foundation/cvFile.h", "file-routine", 10, "declaration"},
    {"foundation/cvFile.h", "rename", 1, "declaration"},
    {"foundation/cvFile.h", "text-open", 1, "declaration"},
    {"foundation/cvFile.h", "text-rewrite", 2, "declaration"},
    {"foundation/cvPhys.cpp", "rename", 1, kTextCopy},
    {"foundation/cvPhys.cpp", "text-open", 1, kTextCopy},
    {"foundation/cvSayer.cpp", "fopen-w", 1, "log: lines appended"},
    {"foundation/cvStrList.h", "list-save", 2, "declaration"},
    {"foundation/cvTempCopy.h", "temp-copy", 2, "declaration"},
    {"foundation/cvTunes.cpp", "list-save", 2, "Tunes"},
    {"foundation/cvTunes.cpp", "rename", 1, "Tunes"},
    {"foundation/cvTunes.cpp", "text-open", 1, "Tunes"},
    {"foundation/cvTunes.h", "list-save", 1, "declaration"},
    {"grid/qt/demo/grid_demo.cpp", "image-save", 1, "demo: the grid demo's grab, not the program"},
    {"linedata/cvAtLevels.cpp", "text-rewrite", 2, "database: a row"},
    {"linedata/cvCleanups.cpp", "list-save", 1, "StringList"},
    {"linedata/cvDM.cpp", "link", 1, "not driven: a new database file made aside, linked into place"},
    {"linedata/cvDM.cpp", "list-save", 1, "StringList"},
    {"linedata/cvDM.cpp", "rename", 1, "not driven: a new database file made aside, linked into place"},
    {"linedata/cvDM.cpp", "text-open", 2, "not driven: backup table files in a new folder marked incomplete"},
    {"linedata/cvDM.cpp", "text-rewrite", 6, "database: a row"},
    {"linedata/cvInpImport.cpp", "text-rewrite", 1, "database: a row"},
    {"linedata/cvKurBands.cpp", "rename", 1, kTextCopy},
    {"linedata/cvKurBands.cpp", "text-open", 1, kTextCopy},
    {"linedata/cvLLIDA.cpp", "rename", 1, kTextCopy},
    {"linedata/cvLLIDA.cpp", "text-open", 1, kTextCopy},
    {"linedata/cvLineImport.cpp", "text-rewrite", 4, "database: a row"},
    {"linedata/cvTable.cpp", "database", 2, "database: the line database"},
    {"linedata/cvTable.cpp", "text-rewrite", 2, "database: a row"},
    {"linedata/cvTable.h", "text-rewrite", 2, "database: a row"},
    {"linedata/cvUpkeep.cpp", "text-rewrite", 3, "database: a row"},
    {"mainwindow/TabEd.cpp", "list-save", 1, "StringList"},
    {"mainwindow/TabEd.cpp", "rename", 1, "StringList"},
    {"mainwindow/TabProj.cpp", "file-routine", 1, "CopyTxtFile"},
    {"mainwindow/TabProj.cpp", "text-rewrite", 2, "database: a row"},
    {"models/cvModelsTab.cpp", "text-rewrite", 1, "database: a row"},
    {"models/physics/cvIon.cpp", "text-open", 1, "not driven: the report written in place, a failed write raises"},
    {"models/variator/cvVariChange.cpp", "text-open", 1,
     "not driven: the control text written in place, a failed write raises"},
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
    {"scans/cvFIOut.cpp", "file-routine", 1, kMapsBak},
    {"scans/cvFIOut.cpp", "open-w", 2, kMapsDisk},
    {"scans/cvFIOut.cpp", "rename", 2, kMapsDisk},
    {"scans/cvFIOut.cpp", "truncate", 1, kMapsDisk},
    {"scans/cvFOOps.cpp", "fd-write", 1, kMapsBak},
    {"scans/cvFOOps.cpp", "file-routine", 1, kMapsBak},
    {"scans/cvFOOps.cpp", "open-w", 1, kMapsBak},
    {"scans/cvFOOps.cpp", "rename", 1, kMapsBak},
    {"scans/cvFitsCard.cpp", "file-routine", 1, kMapsBak},
    {"scans/cvScanInfo.cpp", "copy", 1, kMapsDisk},
    {"scans/cvScanInfo.cpp", "rename", 1, kMapsDisk},
    {"scans/cvScanServices.cpp", "copy", 1, "not driven: the bundled scans copied aside, renamed into place"},
    {"scans/cvScanServices.cpp", "rename", 1, "not driven: the bundled scans copied aside, renamed into place"},
    {"scans/cvSessions.cpp", "copy", 1, kMapsBak},
    {"scans/cvSessions.cpp", "file-routine", 1, kMapsBak},
    {"scans/cvSessions.cpp", "rename", 1, kMapsBak},
    {"synthesis/drivers/cvDoCont.cpp", "list-save", 1, "StringList"},
    {"synthesis/drivers/cvDoCont.cpp", "rename", 2,
     "not driven: result copies renamed over the files at the run's end"},
    {"synthesis/pictures/cvCoPi.cpp", "temp-copy", 2, "CoPiDesc"},
    {"synthesis/pictures/cvZeeTest.cpp", "list-save", 1, "StringList"},
    {"synthesis/profiles/cvLUnno.cpp", "text-rewrite", 1, "log: profile lines appended"},
    {"synthesis/transfer/cvVoigtSpline.cpp", "file-routine", 1, "RawTable"},
    {"synthesis/transfer/cvVoigtSpline.cpp", "rename", 1, "RawTable"},
};

TEST(FileWriters, EveryWritingSiteIsListedWithItsCase) {
  const fs::path root = CORVESTA_SOURCE_ROOT;
  const std::set<std::string> skip = {"tools", "tests", "bench", "docs", "data", "cmake", "scripts"};
  std::map<std::pair<std::string, std::string>, int> found;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    if (it->is_directory() && it.depth() == 0) {
      const std::string top = it->path().filename().string();
      if (skip.count(top) || top.rfind("build", 0) == 0 || top[0] == '.') it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(it->path());
    for (std::string line; std::getline(in, line);) {
      const std::string code = line.substr(0, line.find("//"));
      // the regular expressions only on lines with a word of a writer
      static const std::regex words(
          "write|open|Open|O_|save|Save|copy|rename|Rename|link|Txt|Rewrite|Append|WrTARe2|RAWr|FileCut|"
          "Backup|truncate|sqlite|ofstream|QIODevice|QImageWriter|WriteViaTempCopy|WriteFileBytes");
      if (!std::regex_search(code, words)) continue;
      for (const auto& [way, re] : Ways())
        if (std::regex_search(code, re)) ++found[{rel, way}];
    }
  }
  // a case: a writer case above, a test of the scans' program, or a kind that is no writer of
  // the program's data (or one not driven yet, said so)
  std::set<std::string> driven;
  for (const auto& c : Cases()) driven.insert(c.Name);
  std::string scansTests;
  for (const auto& e : fs::directory_iterator(root / "tests/scans")) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path());
    scansTests += std::string(std::istreambuf_iterator<char>(in), {});
  }
  const std::vector<std::string> kinds = {"declaration", "database:", "log:", "pipe:", "demo:",
                                          "not driven:"};
  std::map<std::pair<std::string, std::string>, int> listed;
  for (const TSite& s : kSites) {
    listed[{s.File, s.Way}] = s.Count;
    const std::string c = s.Case;
    bool named = driven.count(c) > 0;
    for (const auto& k : kinds) named = named || c.rfind(k, 0) == 0;
    if (c.rfind("scans:", 0) == 0) {
      const size_t dot = c.find('.');
      named = scansTests.find("(" + c.substr(6, dot - 6) + ", " + c.substr(dot + 1) + ")") !=
              std::string::npos;
    }
    EXPECT_TRUE(named) << s.File << " " << s.Way << ": no case " << c;
  }
  std::ostringstream missing;
  for (const auto& [k, n] : found) {
    auto l = listed.find(k);
    if (l == listed.end() || l->second != n)
      missing << "    {\"" << k.first << "\", \"" << k.second << "\", " << n << ", \"?\"},\n";
  }
  for (const auto& [k, n] : listed)
    if (!found.count(k)) missing << "  gone: " << k.first << " " << k.second << "\n";
  EXPECT_TRUE(missing.str().empty()) << "writing places not listed (or their count changed): "
                                        "each needs a case that drives it\n"
                                     << missing.str();
}

}  // namespace
