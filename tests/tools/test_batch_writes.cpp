// Every file the harness writes, on a full disk and in a read-only folder: each command that
// writes is run on a small file system of its own (a tmpfs in a private mount namespace) left
// with no room, a third and two thirds of the room its output takes, and mounted read-only.
// Each run ends with the new files whole (exit 0, the bytes of a run with room to spare), or
// fails saying so (exit other than 0, naming the file) with every earlier file byte for byte
// and no file added, temporary copies included. The table of writing commands is held against
// the harness's own list of commands, and the harness's sources write only through the routines
// that keep a file whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A command that writes: Prep (shell, in the writable folder $W, with room) makes its inputs and
// the earlier files; Args run the harness there. $S is the source tree, $B the harness, $H a
// folder outside the small file system ($P: the demo project copied there by "proj"). Same: the
// bytes written are the same in every run (else only their sizes are compared). Levels: with
// no room, a third and two thirds of the room the output takes, read-only; Few: with no room and
// read-only (a command that writes as one above does).
struct TWriter {
  const char* Name;
  std::string Prep, Args;
  bool Same = true, Few = false;
};

// A line of a VALD answer the database takes.
const std::string kVald =
    "printf \"'Fe 1', 6302.4936, 3.6864, -1.131, 8.190,-5.670,-7.820, 2.500,'K07'\\n\" > $H/vald.txt";

const std::string kScan = "$W/home/Corvesta/FITS/2019_06/20190622_164505";

const std::vector<TWriter>& Writers() {
  static const std::vector<TWriter> w = {
      {"limb", "echo earlier > out.txt", "limb test --n 20000 out.txt"},
      {"gif-demo", "echo earlier > out.gif", "gif-demo --frames 4 out.gif"},
      {"spec-gif", "echo earlier > out.gif", "spec-gif out.gif"},
      {"mappict", "fits && $B maps-write 20190622_164505 && echo earlier > out.png",
       "mappict 20190622_164505 CONT out.png"},
      {"mapalg", "fits && $B maps-write 20190622_164505 && mkdir d && echo earlier > d/C.f32",
       "mapalg 20190622 164505 --dump d 'C=abs(CONT)'"},
      {"maps-write", "fits && $B maps-write 20190622_164505 --ver 1",
       "maps-write 20190622_164505 --ver 2", false},
      {"mapruns", "fits && $B maps-write 20190622_164505", "mapruns " + kScan + " cont0 save", false},
      {"fits-run", "fits && $B maps-write 20190622_164505", "fits-run " + kScan + " CONT", false},
      {"fits-erase", "fits && $B maps-write 20190622_164505",
       "fits-erase --root $W/home/Corvesta/FITS 20190622 164505 CONT"},
      {"copi-made", "proj && $B run-quest --project $P pair && echo earlier > out.pic",
       "copi-made --axis LIN=Y --axis H=T $P/DC/pair.txt out.pic"},
      {"cora-gif",
       "proj && $B run-quest --project $P pair && $B copi-made --axis LIN=Y --axis H=T "
       "$P/DC/pair.txt $H/pair.pic && echo earlier > out.gif",
       "cora-gif $H/pair.pic $P/DC/pair.txt out.gif"},
      {"cora", "proj && echo earlier > out.gif", "cora --project $P --out out.gif pair"},
      {"sg", "proj && echo earlier > out.gif", "sg --project $P --out out.gif ONE/pair.DAT"},
      {"gvemo", "proj && echo earlier > out.gif", "gvemo --out out.gif $P/PIC/vemo.mg"},
      {"rach-test", "echo earlier > out.gif", "rach-test --n 21 --out out.gif FE6302"},
      {"zee-test", "echo earlier > out.gif", "zee-test --out out.gif"},
      {"synth", "proj && echo earlier > out.txt",
       "synth --project $P --out out.txt ONE/fe6302.DAT"},
      {"sun69-write", "proj && mkdir sun && echo earlier > sun/FE6302.txt",
       "sun69-write --project $P sun69gen sun"},
      {"atlas-write",
       "proj && mkdir -p atl/ATLAS/spot4atl && echo earlier > atl/ATLAS/spot4atl/sp15850",
       "atlas-write --project $P atlasgen atl"},
      // the project's result file
      {"run-quest", "demo && $B run-quest --project D pair", "run-quest --project D fe6302"},
      {"fit-quest", "demo && $B run-quest --project D pair", "fit-quest --project D fe6302", true,
       true},
      {"di-show", "demo", "di-show --project D di"},
      // the model building's log (switch 15 on: the Saha lines)
      {"ion-report",
       "demo && mkdir -p D/OTL D/LOG && sed 's/^0   switch 15/1   switch 15/' "
       "$S/data/OTL/MOD.otl > D/OTL/MOD.otl && echo earlier > D/LOG/MOD.log",
       "ion-report --project D ion", true, true},
      // the project's option files made from the templates
      {"vari", "demo", "vari --project D ONE/pair.DAT", true, true},
      {"dia-show", "demo", "dia-show --project D dia", true, true},
      {"rdot", "demo", "rdot --project D PMOD3", true, true},
      {"dialog-calc", "demo", "dialog-calc --project D --x 3 dia", true, true},
      // the line database and its autosaves
      {"backup", "$B backup --db x.db --saves first", "backup --db x.db --saves saves", false},
      {"vald", "$B backup --db x.db --saves $H/s && " + kVald, "vald --db x.db $H/vald.txt", false},
      {"restore-last", "$B backup --db x.db --saves first",
       "restore-last --db y.db --saves first --yes", false},
      {"restore", "$B backup --db x.db --saves first", "restore --db y.db --yes first/*", false,
       true},
      {"import", "$B backup --db x.db --saves $H/s",
       "import --db x.db $S/data/INP/NISTLevels.INP", false},
      {"kurucz-import", "$B backup --db x.db --saves $H/s",
       "kurucz-import --db x.db --kurucz $S/data/KURUCZ 6300 6305", false},
      {"fetable",
       "$B backup --db x.db --saves $H/s && printf '  Э Л Е М Е Н Т  FE1\\n6303.4993.686 816 "
       "0.650   11   12 -1.10 -1.16   83.0 FE1\\n' > $H/fe.dat",
       "fetable --db x.db $H/fe.dat", false},
      {"zeeman-fill", "$B backup --db x.db --saves $H/s", "zeeman-fill --db x.db", false, true},
      {"cleanup",
       "$B backup --db x.db --saves $H/s && $B kurucz-import --db x.db --kurucz $S/data/KURUCZ "
       "6300 6305",
       "cleanup --db x.db --yes --delete clear 6300 6305", false, true},
      {"levels", "$B backup --db x.db --saves $H/s",
       "levels --db x.db $S/data/KURUCZ/gfhy0800.100 1 0", false, true},
      // a scan's header edited and put back, the earlier file kept as its backup
      {"header-return",
       "cp $S/data/FITS/2019_06/20190622_164505/SP3D20190622_164640.0C.fits f.fits && head -c "
       "28800 f.fits | fold -w 80 | sed \"/^END /q\" > $H/c && { echo \"$W/f.fits 0 $(wc -l < "
       "$H/c)\"; echo -----; sed \"\\$i HISTORY returned\" $H/c; } > $H/hdr.txt",
       "header-return --bak $H/hdr.txt"},
      // the band files (the database outside)
      {"bands",
       "$B backup --db $H/x.db --saves $H/s && mkdir lw && cp $S/data/KURUCZ/gfhy0800.100 "
       "lw/lines.dat && echo old > lw/li6300.txt",
       "bands --dir lw --db $H/x.db 6300 6305"},
  };
  return w;
}

// Commands that write no file (what they make goes to standard output), each with a run that
// reads the data folder ($W: a scan, a map file, the demo project, a line database): Prep and
// Args as for the writers above.
struct TReader {
  const char* Name;
  std::string Prep, Args;
};

const std::string kScanName = "20190622_164505";
const std::string kMaps = "fits && $B maps-write " + kScanName;
const std::string kDb = "$B backup --db x.db --saves $H/s";

const std::vector<TReader>& Readers() {
  static const std::vector<TReader> r = {
      {"ace",
       "awk 'BEGIN { print \"y x\"; for (i = 0; i < 30; i++) print (i * i) % 17, i }' > t.txt",
       "ace --w 2 t.txt"},
      {"algo", "fits", "algo " + kScanName + " 3 40"},
      {"atlas", kDb + " && mkdir atl && cp -r $S/data/ATLAS atl/",
       "atlas --db x.db --cos 0.1-1 --line FE6302 atl"},
      {"calc", "", "calc eV 2.12345678"},
      {"cogiv", "fits", "cogiv " + kScanName + " 3 40"},
      {"curi", "fits", "curi " + kScanName + " 3 40 6302"},
      {"dbquery", kDb, "dbquery --db x.db Atoms"},
      {"di-lams", kDb, "di-lams --db x.db 6301 6303 10"},
      {"fits-stats", kMaps, "fits-stats 20190622 164505 --x CONT cut 10 10 13 14"},
      {"fitform", "fits", "fitform " + kScanName + " 3 40"},
      {"gif-list", "$B gif-demo --frames 2 a.gif", "gif-list a.gif"},
      {"gif-measure", "$B gif-demo --frames 2 a.gif", "gif-measure a.gif 0 0 10 10"},
      {"gridsort", "", "gridsort"},
      {"h0", "fits", "h0 " + kScanName + " 3 40"},
      {"info", "fits", "info " + kScanName},
      {"kurucz-key", "mkdir k && cp -r $S/data/KURUCZ/. k/", "kurucz-key --kurucz k 6300 6305"},
      {"line", kDb, "line --db x.db FE6302"},
      {"lines", "fits", "lines " + kScanName + " 3 40"},
      {"lineset", "cp -r $S/data/LW lw", "lineset --lw lw '&6302.5'"},
      {"load", "fits", "load " + kScanName},
      {"mapmask", kMaps, "mapmask 20190622 164505 --filt CONT '15000 20000 30000'"},
      {"maps-dir", kMaps, "maps-dir 20190622 164505"},
      {"maps-load", kMaps, "maps-load 20190622 164505"},
      {"me", "", "me"},
      {"measure", "fits", "measure " + kScanName + " --file 3"},
      {"physics", "demo", "physics --project D D/ONE/physics.DAT"},
      {"pixel", "fits", "pixel " + kScanName + " 3 40"},
      {"plot-demo", "cp -r $S/tests/data/models m", "plot-demo m"},
      {"profile", "fits", "profile " + kScanName + " 3 40"},
      {"profsum", "fits", "profsum " + kScanName},
      {"ref-depths", kDb, "ref-depths --db x.db 8x000002 8x000001"},
      {"rout", "", "rout 1"},
      {"scaninfo", "fits", "scaninfo " + kScanName},
      {"scanrep", "fits", "scanrep " + kScanName + " main"},
      {"sessions", "fits", "sessions --root home/Corvesta/FITS All"},
      {"transfer-const", "", "transfer-const"},
      {"unno", "", "unno --half --lam0 6302.5 --to 6303.0 --step 0.005"},
      {"unno-load", "demo && $B run-quest --project D pair",
       "unno-load --project D --quest pair D/DC/pair.txt"},
      {"unno-table", "cp $S/tests/data/synth/unno_v_zero.txt p.txt", "unno-table --groups D p.txt"},
      {"vemo", "", "vemo HSRA"},
      {"vemo-table", "cp $S/data/MODS/HSRA.mel .", "vemo-table --fmod 0 --model HSRA HSRA.mel"},
      {"voigt-errtab", "", "voigt-errtab 20"},
      {"voigt-table", "", "voigt-table 40 5 40 0.2 --half"},
      {"zeeman", "", "zeeman FE6302"},
  };
  return r;
}

// Commands that write (or may write) through the line database, a project, a scan file or the
// program's tables, with no case above yet: di-vari (its "Make VARI" on the demo quest ends
// failed, so there is no run with room), voigt-tables --build (many minutes and 84 MB; its table files are the
// program's raw-table writer, driven on a full disk in the program's tests).
const std::set<std::string> kNotTried = {"di-vari", "voigt-tables"};

// The harness's commands, from its list of usage lines.
std::vector<std::string> Commands() {
  const testsupport::TBatchRun all = testsupport::RunBatch("");
  std::vector<std::string> names;
  std::istringstream lines(all.out);
  const std::string lead = "  corvesta-batch ";
  for (std::string l; std::getline(lines, l);)
    if (l.rfind(lead, 0) == 0)
      names.push_back(l.substr(lead.size(), l.find(' ', lead.size()) - lead.size()));
  return names;
}

TEST(BatchWrites, EveryCommandIsAWriterWithACaseOrWritesNothing) {
  const std::vector<std::string> names = Commands();
  ASSERT_GT(names.size(), 50u);
  std::set<std::string> writers;
  std::set<std::string> readers;
  for (const TWriter& w : Writers()) writers.insert(w.Name);
  for (const TReader& r : Readers()) readers.insert(r.Name);
  for (const std::string& n : names)
    EXPECT_EQ(writers.count(n) + readers.count(n) + kNotTried.count(n), 1u)
        << n << ": a new command joins one list (a writer or a reader, with its case)";
  for (const std::set<std::string>* s : {&std::as_const(writers), &std::as_const(readers), &kNotTried})
    for (const std::string& n : *s)
      EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n << ": no such command";
}

// The harness's own code writes files only through the routines that keep them whole: no
// stream, C file, descriptor, Qt file, copy or rename of its own elsewhere.
TEST(BatchWrites, TheHarnessWritesOnlyThroughItsWholeFileRoutines) {
  const std::regex raw(
      R"(ofstream|\bfstream\b|fopen|freopen|fwrite|\bcreat\(|::open\(|O_WRONLY|O_RDWR|QFile|QSaveFile|)"
      R"(copy_file|filesystem::copy\b|fs::copy\b|rename\(|TxtOpen|\.Rewrite\(|\.Append\(|WriteViaTempCopy)");
  int files = 0;
  for (const auto& e : fs::directory_iterator(testsupport::SourceRoot() + "/tools/batch")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
    ++files;
    if (name == "out_files.cpp") continue;
    std::istringstream text(testsupport::ReadFile(e.path().string()));
    int n = 0;
    for (std::string l; std::getline(text, l);) {
      ++n;
      const std::string code = l.rfind("#include", 0) == 0 ? "" : l.substr(0, l.find("//"));
      EXPECT_FALSE(std::regex_search(code, raw)) << name << ":" << n << ": " << l;
    }
  }
  EXPECT_GT(files, 40);
}

// One run of a case on a file system of its own: Level "room" (plenty), "ro" (read-only), or
// the bytes left free (the file system shrunk onto what the inputs take). The listings of $W before and after ("md5 size path" lines), the exit
// status and what the harness said.
struct TRun {
  std::string before, after, out;
  std::string kept;  // "link <md5> path" or "file <mode> path" of each of the Files given
  std::string real;  // the files beside the links' targets
  std::string w;     // the folder $W of the run
  int status = -1;
};

// Level "link", "0600" or "0444": each of Files (the earlier files the command rewrites) made a
// symbolic link to it moved out of the folder, or given that mode, before the command runs.
// OwnHome: $W is the home folder too (what a command writes there is seen).
TRun RunCase(const TWriter& W, const std::string& Level,
             const std::vector<std::string>& Files = {}, bool OwnHome = false) {
  std::string files;
  for (const std::string& f : Files) files += " '" + f + "'";
  testsupport::TempDir host;
  const std::string mnt = host.file("m"), h = host.file("h");
  fs::create_directories(mnt);
  fs::create_directories(h);
  const std::string script = host.file("run.sh");
  testsupport::WriteFile(
      script,
      "set -u\n"
      "S='" + testsupport::SourceRoot() + "'; B='" + std::string(CORVESTA_BATCH) + "'\n"
      "M='" + mnt + "'; H='" + h + "'; W=\"$M/w\"; P=\"$H/P\"\n"
      "mount -t tmpfs -o size=48m none \"$M\" || exit 97\n"
      "mkdir \"$W\" && cd \"$W\" || exit 97\n"
      "export XDG_DATA_HOME=\"$W/home\"\n" +
      std::string(OwnHome ? "export HOME=\"$W\"\n" : "") +
      "fits() { mkdir -p home/Corvesta && cp -r \"$S/data/FITS\" home/Corvesta/FITS; }\n"
      "copyproj() { cp -r \"$S/data/Projects/Demo\" \"$1\" && "
      "cp \"$S/tests/data/sun69/sun69gen.DAT\" \"$S/tests/data/atlas/atlasgen.DAT\" \"$1/ONE/\"; }\n"
      "proj() { copyproj \"$P\"; }\n"
      "demo() { copyproj D; }\n"
      "list() { (cd \"$W\" && find . -type f -printf '%s %p\\n' && find . -type f -exec md5sum {} +" +
      std::string(OwnHome ? " && find . -mindepth 1 -type d -printf '0 %p/\\n'" : "") + "); }\n"
      "( " + W.Prep + " ) > \"$H/prep\" 2>&1 || { cat \"$H/prep\"; exit 98; }\n"
      "list > \"$H/before\"\n"
      "case '" + Level + "' in\n"
      "  room) ;;\n"
      "  ro) mount -o remount,ro \"$M\" || exit 97 ;;\n"
      "  link) for f in" + files + "; do mkdir -p \"$H/real/$(dirname \"$f\")\" && "
      "mv \"$f\" \"$H/real/$f\" && ln -s \"$H/real/$f\" \"$f\" || exit 97; done ;;\n"
      "  0600|0444) for f in" + files + "; do chmod \"$(echo '" + Level + "' | cut -c2-)\" \"$f\" "
      "|| exit 97; done ;;\n"
      "  *) u=$(( ($(stat -f -c %b \"$M\") - $(stat -f -c %f \"$M\")) * $(stat -f -c %S \"$M\") ));"
      " mount -o remount,size=$(( (u + " + Level + ") / 4096 * 4096 )) \"$M\" || exit 97 ;;\n"
      "esac\n"
      "\"$B\" " + W.Args + " > \"$H/out\" 2>&1; echo $? > \"$H/rc\"\n"
      "list > \"$H/after\"\n"
      "for f in" + files + "; do if [ -L \"$f\" ]; then echo \"link $(md5sum < \"$f\" | cut -c1-32) $f\";"
      " else echo \"file $(stat -c %a \"$f\") $f\"; fi; done > \"$H/kept\"\n"
      "(cd \"$H\" && find real -type f 2>/dev/null | LC_ALL=C sort) > \"$H/targets\"\n");
  TRun r;
  int st = -1;
  const std::string said = testsupport::RunShell("unshare -Urm sh '" + script + "' 2>&1", &st);
  if (st != 0) {
    r.out = "the run could not be set up (" + std::to_string(st) + "): " + said;
    return r;
  }
  r.before = testsupport::ReadFile(h + "/before");
  r.after = testsupport::ReadFile(h + "/after");
  r.out = testsupport::ReadFile(h + "/out");
  r.kept = testsupport::ReadFile(h + "/kept");
  r.real = testsupport::ReadFile(h + "/targets");
  r.status = std::stoi("0" + testsupport::ReadFile(h + "/rc"));
  r.w = mnt + "/w";
  return r;
}

// The lines "size path" and "md5 path" as path -> "md5 size" (or the size alone).
std::map<std::string, std::string> Listing(const std::string& Text, bool Bytes) {
  std::map<std::string, std::string> size, md5;
  std::istringstream s(Text);
  for (std::string a, path; s >> a >> path;) (a.size() == 32 ? md5 : size)[path] = a;
  if (Bytes)
    for (auto& [path, v] : size) v = md5[path] + " " + v;
  return size;
}

// What differs between two listings: "+ path" added, "- path" gone, "~ path" changed.
std::string Diff(const std::map<std::string, std::string>& A,
                 const std::map<std::string, std::string>& B) {
  std::string d;
  for (const auto& [path, v] : B)
    if (!A.count(path)) d += "+ " + path + "\n";
    else if (A.at(path) != v) d += "~ " + path + "\n";
  for (const auto& [path, v] : A)
    if (!B.count(path)) d += "- " + path + "\n";
  return d;
}

bool CanMount() {
  int st = -1;
  testsupport::RunShell("unshare -Urm sh -c 'mount -t tmpfs -o size=1m none /mnt' 2>/dev/null", &st);
  return st == 0;
}

TEST(BatchWrites, OnAFullDiskEachFileIsWholeOrTheFailureSaysSoAndKeepsTheEarlierFile) {
  if (!CanMount()) GTEST_SKIP() << "no private mount namespace here (unshare -Urm): no tmpfs to fill";
  const std::vector<TWriter>& cases = Writers();
  struct TResult {
    TRun room;
    std::vector<std::pair<std::string, TRun>> runs;
  };
  std::vector<TResult> results(cases.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < cases.size();) {
      const TWriter& w = cases[i];
      TResult& res = results[i];
      res.room = RunCase(w, "room");
      if (res.room.status != 0) continue;
      // what the run wrote: the bytes the new and changed files take
      const auto before = Listing(res.room.before, true), after = Listing(res.room.after, true);
      int64_t need = 0;
      for (const auto& [path, v] : after)
        if (!before.count(path) || before.at(path) != v) need += std::stoll(v.substr(v.find(' ') + 1));
      std::vector<std::string> levels = {"0", "ro"};
      if (!w.Few) levels.insert(levels.end(), {std::to_string(need / 3), std::to_string(2 * need / 3)});
      for (const std::string& level : levels) res.runs.emplace_back(level, RunCase(w, level));
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();

  for (size_t i = 0; i < cases.size(); ++i) {
    const TWriter& w = cases[i];
    const TRun& room = results[i].room;
    SCOPED_TRACE(std::string(w.Name) + ": " + w.Args);
    ASSERT_EQ(room.status, 0) << room.out;
    const auto wanted = Listing(room.after, w.Same), earlier = Listing(room.before, true);
    // the files the command writes and their folders, by name; a failure may name one of
    // them or a file it had to open (a database that cannot be opened without room)
    std::set<std::string> outs, names;
    for (const auto& [path, v] : Listing(room.after, true))
      for (fs::path p = path; p.has_filename() && p != "."; p = p.parent_path())
        if (p.filename().string().size() > 2)  // a folder "D" would match any text
          (!earlier.count(path) || earlier.at(path) != v ? outs : names).insert(p.filename().string());
    ASSERT_FALSE(outs.empty()) << "the run with room wrote nothing\n" << room.after;
    for (const auto& [level, r] : results[i].runs) {
      SCOPED_TRACE("level " + level);
      ASSERT_NE(r.status, -1) << r.out;
      if (r.status == 0) {
        EXPECT_EQ(Diff(wanted, Listing(r.after, w.Same)), "") << r.out;
        EXPECT_TRUE(level != "0" && level != "ro") << "no room, yet done:\n" << r.out;
      } else {
        EXPECT_EQ(Diff(Listing(r.before, true), Listing(r.after, true)), "") << r.out;
        names.insert(outs.begin(), outs.end());
        EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                [&](const std::string& n) { return r.out.find(n) != std::string::npos; }))
            << "the failure names no file written\n" << r.out;
      }
    }
  }
}

// Every command that writes no file, run where its data folder (and home) is a full disk and
// where it is mounted read-only: it ends as it does with room (exit 0, the same output) and
// leaves every file and folder as it was, nothing added (a log, a lock, a database's journal).
TEST(BatchWrites, ReadersOnAFullDiskOrReadOnlyLeaveNothingAndFailNothing) {
  if (!CanMount()) GTEST_SKIP() << "no private mount namespace here (unshare -Urm): no tmpfs to fill";
  const std::vector<TReader>& cases = Readers();
  std::vector<std::vector<std::pair<std::string, TRun>>> results(cases.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < cases.size();) {
      const TWriter w{cases[i].Name, cases[i].Prep.empty() ? "true" : cases[i].Prep, cases[i].Args};
      for (const char* level : {"room", "0", "ro"})
        results[i].emplace_back(level, RunCase(w, level, {}, true));
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();

  // what a run said, its own folder's name and the progress lines (timed) taken out
  auto said = [](const TRun& R) {
    std::string o = std::regex_replace(R.out, std::regex("\r[^\r\n]*\x1B\\[K"), "");
    for (size_t at; !R.w.empty() && (at = o.find(R.w)) != std::string::npos;) o.replace(at, R.w.size(), "$W");
    return o;
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].Name) + ": " + cases[i].Args);
    const TRun& room = results[i][0].second;
    EXPECT_EQ(room.status, 0) << room.out;
    if (room.status != 0) continue;
    for (const auto& [level, r] : results[i]) {
      SCOPED_TRACE("level " + level);
      EXPECT_EQ(Diff(Listing(r.before, true), Listing(r.after, true)), "") << r.out;
      if (level == "room") continue;
      EXPECT_EQ(r.status, 0) << r.out;
      if (r.status == 0) {
        EXPECT_EQ(said(r), said(room));
      }
    }
  }
}

// Each command that rewrites an earlier file, over files the user made: through symbolic links
// (each stays a link, its target takes the new bytes), of mode 0600 (kept) and read-only (0444:
// refused with a word naming a file, each such file as it was).
TEST(BatchWrites, ARewriteKeepsLinksAndModesAndRefusesReadOnlyFiles) {
  if (!CanMount()) GTEST_SKIP() << "no private mount namespace here (unshare -Urm)";
  const std::vector<TWriter>& cases = Writers();
  struct TResult {
    TRun room;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, TRun>> runs;
  };
  std::vector<TResult> results(cases.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < cases.size();) {
      TResult& res = results[i];
      res.room = RunCase(cases[i], "room");
      if (res.room.status != 0) continue;
      const auto before = Listing(res.room.before, true), after = Listing(res.room.after, true);
      for (const auto& [path, v] : before)
        if (after.count(path) && after.at(path) != v) res.files.push_back(path);
      if (res.files.empty()) continue;
      for (const char* level : {"link", "0600", "0444"})
        res.runs.emplace_back(level, RunCase(cases[i], level, res.files));
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();

  int tried = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const TWriter& w = cases[i];
    const TResult& res = results[i];
    SCOPED_TRACE(std::string(w.Name) + ": " + w.Args);
    ASSERT_EQ(res.room.status, 0) << res.room.out;
    if (res.runs.empty()) continue;  // a command that only makes new files, or the database
    ++tried;
    const auto wanted = Listing(res.room.after, w.Same);
    // what a run changed beside the rewritten files, by name (what the preparation makes anew
    // in each run, a map file's creation time, is compared within the run)
    auto changes = [&](const TRun& R) {
      std::istringstream in(Diff(Listing(R.before, true), Listing(R.after, true)));
      std::string d;
      for (std::string l; std::getline(in, l);)
        if (std::find(res.files.begin(), res.files.end(), l.substr(2)) == res.files.end())
          d += l + "\n";
      return d;
    };
    for (const auto& [level, r] : res.runs) {
      SCOPED_TRACE("level " + level);
      ASSERT_NE(r.status, -1) << r.out;
      // the new bytes are the room run's when the earlier file was (a preparation that stamps
      // the time makes it anew)
      bool same = w.Same;
      for (const std::string& f : res.files)
        same = same && Listing(r.before, true).at(f) == Listing(res.room.before, true).at(f);
      std::string kept;
      for (const std::string& f : res.files) {
        const std::string v = wanted.at(f);
        if (level == "link")
          kept += "link " + (same ? v.substr(0, 32) : std::string("*")) + " " + f + "\n";
        else
          kept += "file " + level.substr(1) + " " + f + "\n";
      }
      std::string got = r.kept;
      if (level == "link" && !same)
        got = std::regex_replace(got, std::regex("^link [0-9a-f]{32} ", std::regex::multiline),
                                 "link * ");
      EXPECT_EQ(got, kept) << r.out;
      if (level == "0444") {
        EXPECT_NE(r.status, 0) << "a read-only file rewritten:\n" << r.out;
        const auto before = Listing(r.before, true), after = Listing(r.after, true);
        for (const std::string& f : res.files)
          EXPECT_EQ(after.count(f) ? after.at(f) : "", before.at(f)) << f << "\n" << r.out;
        EXPECT_TRUE(std::any_of(res.files.begin(), res.files.end(),
                                [&](const std::string& f) {
                                  return r.out.find(fs::path(f).filename().string()) !=
                                         std::string::npos;
                                }))
            << "the refusal names no file rewritten\n" << r.out;
        EXPECT_EQ(r.out.find(".tmp~"), std::string::npos) << "the refusal names a copy\n" << r.out;
      } else {
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(changes(r), changes(res.room)) << r.out;
      }
      if (level == "link") {
        std::string real;
        for (const std::string& f : res.files) real += "real/" + f.substr(2) + "\n";
        std::vector<std::string> lines;
        std::istringstream in(real);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        std::sort(lines.begin(), lines.end());
        real.clear();
        for (const std::string& l : lines) real += l + "\n";
        EXPECT_EQ(r.real, real) << "copies beside the links' targets\n" << r.out;
      }
    }
  }
  EXPECT_GT(tried, 10);
}

// maps-write killed at every moment of its run (its header written, its maps not yet): the own
// map file is old or new, whole, both maps listed.
TEST(BatchWrites, AKilledMapsWriteLeavesTheMapFileWhole) {
  testsupport::TempDir home;
  const std::string env = "XDG_DATA_HOME=" + home.str() + " ";
  ASSERT_EQ(testsupport::RunBatch("maps-write 20190622_164505", env).status, 0);
  const std::string b = std::string("'") + CORVESTA_BATCH + "'";
  for (int ms = 0; ms <= 600; ms += 20) {
    SCOPED_TRACE("killed after " + std::to_string(ms) + " ms");
    int st = -1;
    testsupport::RunShell("export " + env + "; " + b + " maps-write 20190622_164505 --ver " +
                              std::to_string(ms) + " >/dev/null 2>&1 & p=$!; sleep " +
                              std::to_string(ms / 1000.0) + "; kill -9 $p 2>/dev/null; wait $p",
                          &st);
    const std::string dir = testsupport::RunBatch("maps-dir 20190622 164505", env).out;
    EXPECT_NE(dir.find("\nCONT "), std::string::npos) << dir;
    EXPECT_NE(dir.find("\nCNTN "), std::string::npos) << dir;
  }
}

// A map stage (the FITS tab's RUN of "CONT", through fits-run) killed at every moment of its
// run, over the own map file the data folder holds and where it has none: the file is as it
// was, byte for byte (or still missing), or holds the stage's four maps; never a header alone.
TEST(BatchWrites, AKilledMapStageLeavesTheMapFileAsItWasOrWhole) {
  testsupport::TempDir home;
  const std::string env = "XDG_DATA_HOME=" + home.str() + " ";
  const std::string fits = home.str() + "/Corvesta/FITS";
  fs::create_directories(home.str() + "/Corvesta");
  fs::copy(testsupport::SourceRoot() + "/data/FITS", fits, fs::copy_options::recursive);
  const std::string folder = fits + "/2019_06/20190622_1645", own = folder + "/20190622_1645.fits";
  ASSERT_EQ(testsupport::RunBatch("maps-write 20190622_164505", env).status, 0);
  const std::string old = testsupport::ReadFile(own);
  ASSERT_FALSE(old.empty());
  const std::string b = std::string("'") + CORVESTA_BATCH + "'";
  int whole = 0, before = 0;
  for (const bool missing : {false, true}) {
    for (int ms = 0; ms <= 400; ms += 10) {
      SCOPED_TRACE(std::string(missing ? "no own file, " : "") + "killed after " + std::to_string(ms) + " ms");
      // the own file (and its backups) as before
      for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("20190622_1645.fits", 0) == 0) fs::remove(e.path());
      if (!missing) testsupport::WriteFile(own, old);
      int st = -1;
      testsupport::RunShell("export " + env + "; " + b + " fits-run '" + fits +
                                "/2019_06/20190622_164505' CONT >/dev/null 2>&1 & p=$!; sleep " +
                                std::to_string(ms / 1000.0) + "; kill -9 $p 2>/dev/null; wait $p",
                            &st);
      if (!fs::exists(own) ? missing : testsupport::ReadFile(own) == old) {
        ++before;
        continue;
      }
      const std::string dir = testsupport::RunBatch("maps-dir 20190622 164505", env).out;
      for (const char* m : {"\nCONT ", "\nCONT2 ", "\nLCONT ", "\nLCONT2 "})
        EXPECT_NE(dir.find(m), std::string::npos) << dir;
      ++whole;
    }
  }
  EXPECT_GT(whole, 0);
  EXPECT_GT(before, 0);
  // where it has none, killed the moment the file appears
  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE("killed as the file appears, run " + std::to_string(n));
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().rfind("20190622_1645.fits", 0) == 0) fs::remove(e.path());
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("XDG_DATA_HOME", home.str().c_str(), 1);
      const int nul = open("/dev/null", O_WRONLY);
      dup2(nul, 1);
      dup2(nul, 2);
      execl(CORVESTA_BATCH, CORVESTA_BATCH, "fits-run", (fits + "/2019_06/20190622_164505").c_str(),
            "CONT", static_cast<char*>(nullptr));
      _exit(127);
    }
    int st = 0;
    bool seen = false;
    while (waitpid(pid, &st, WNOHANG) == 0)
      if (::access(own.c_str(), F_OK) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        seen = true;
        break;
      }
    EXPECT_TRUE(seen || (WIFEXITED(st) && WEXITSTATUS(st) == 0));
    const std::string dir = testsupport::RunBatch("maps-dir 20190622 164505", env).out;
    for (const char* m : {"\nCONT ", "\nCONT2 ", "\nLCONT ", "\nLCONT2 "})
      EXPECT_NE(dir.find(m), std::string::npos) << dir;
  }
}

// A command that writes several files and is refused one of them (read-only, after another
// was written) says in its report which it wrote and which not: the refused file as it was.
TEST(BatchWrites, ARefusedFileOfSeveralIsToldApartFromThoseWritten) {
  testsupport::TempDir d;
  fs::copy(testsupport::SourceRoot() + "/data/Projects/Demo", d.file("P"), fs::copy_options::recursive);
  fs::copy(testsupport::SourceRoot() + "/tests/data/sun69/sun69gen.DAT", d.file("P/ONE/sun69gen.DAT"));
  fs::create_directories(d.file("sun"));
  testsupport::WriteFile(d.file("sun/FE6302.txt"), "earlier\n");
  fs::permissions(d.file("sun/FE6302.txt"), static_cast<fs::perms>(0444));
  const testsupport::TBatchRun r =
      testsupport::RunBatch("sun69-write --project '" + d.file("P") + "' sun69gen '" + d.file("sun") + "'");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("output file " + d.file("sun") + "/FE6302.txt not written: Permission denied; "
                       "the earlier file is left as it was; written before it: " + d.file("sun") + "/FE6301.txt\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(testsupport::ReadFile(d.file("sun/FE6302.txt")), "earlier\n");
  EXPECT_TRUE(fs::exists(d.file("sun/FE6301.txt")));
  fs::permissions(d.file("sun/FE6302.txt"), fs::perms::owner_all);
}

// A map file rewritten with maps that cannot be saved (no version): exit 1, and the file the
// failure says is left unchanged is, byte for byte, its maps still listed, nothing added beside it.
TEST(BatchWrites, AMapFileLeftUnchangedIsUnchanged) {
  testsupport::TempDir home;
  const std::string env = "XDG_DATA_HOME=" + home.str() + " ";
  ASSERT_EQ(testsupport::RunBatch("maps-write 20190622_164505", env).status, 0);
  const std::string folder = home.str() + "/Corvesta/FITS/2019_06/20190622_1645";
  const std::string file = folder + "/20190622_1645.fits", bytes = testsupport::ReadFile(file);
  const testsupport::TBatchRun dir = testsupport::RunBatch("maps-dir 20190622 164505", env);
  ASSERT_NE(dir.out.find("CNTN "), std::string::npos) << dir.out;
  auto names = [&] {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(folder)) n.insert(e.path().filename().string());
    return n;
  };
  const std::set<std::string> before = names();
  const testsupport::TBatchRun r = testsupport::RunBatch("maps-write 20190622_164505 --ver ''", env);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Файл <" + file + "> оставлен без изменений"), std::string::npos) << r.out;
  EXPECT_EQ(testsupport::ReadFile(file), bytes);
  EXPECT_EQ(names(), before);
  EXPECT_EQ(testsupport::RunBatch("maps-dir 20190622 164505", env).out, dir.out);
}

}  // namespace
