// The harness as a new user meets it with wrong arguments and damaged inputs: each refusal names
// the argument or input and the reason, exits 2 for a bad argument (with the misused command's
// own usage line) and 1 for an input that cannot be used; a failed run leaves its result file
// and creates nothing; a path given whole is used whole; warnings said outside a job reach
// standard error; a run over part of a scan says how much (exit 3); the README's restore works.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using TRun = testsupport::TBatchRun;

bool Has(const TRun& R, const std::string& Part) { return R.out.find(Part) != std::string::npos; }

std::string Q(const std::string& Path) { return "'" + Path + "'"; }

// A copy of the demo project.
struct TProject {
  testsupport::TempDir tmp;
  std::string dir = tmp.file("Demo");
  TProject() {
    fs::copy(testsupport::SourceRoot() + "/data/Projects/Demo", dir, fs::copy_options::recursive);
  }
};

TEST(BatchHonest, BadArgumentsExit2WithTheReasonAndTheCommandsUsage) {
  struct TCase {
    const char* args;
    const char* reason;
  };
  const TCase cases[] = {
      {"calc eV abc", "VALUE 1 <abc>: not a number"},
      {"calc T 1e999", "VALUE 1 <1e999>: out of range"},
      {"calc eV", "arguments not understood: <eV>"},
      {"zee-test --rows -3", "--rows <-3>: out of range 1..100"},
      {"zee-test --in-row x", "--in-row <x>: not a whole number"},
      {"zee-test --size 5x5", "--size W <5>: out of range 16..8192"},
      {"kurucz-import 6303 6300", "FROM 6303 TO 6300: empty range"},
      {"kurucz-key 6300 abc", "TO <abc>: not a number"},
      {"voigt-table 0 5 30 0.05", "N <0>: out of range"},
      {"rout abc", "N <abc>: not a whole number"},
      {"rout -1", "N <-1>: out of range"},
      {"rach-test --n 1e9 FE6302", "--n <1e9>: not a whole number"},
      {"cora --frame 0 demo", "--frame <0>: out of range"},
      {"ace --w 0 x.txt", "--w <0>: out of range"},
      {"fits-run 20190622_164505 --cancel-after -5 CONT", "--cancel-after <-5>: out of range"},
      {"fits-run 20190622_164505 --lcxx abc 1Ldxx", "--lcxx <abc>: not a number"},
      {"fits-run 20190622_164505 --lcxx 50 1Ldxx", "--lcxx <50>: out of range 0..1"},
      {"fits-run 20190622_164505 --opts 350 350 1 CONT", "--opts SMOOTH <CONT>: not a number"},
      {"fits-run 20190622_164505 --yes CONT", "arguments not understood: <20190622_164505> <--yes> <CONT>"},
      {"curi 20190622_164505 1 2 6303", "line <6303>: 6301 or 6302"},
      {"info", "missing argument SCAN"},
      {"rdot --zz-no-such ONE", "unknown option <--zz-no-such>"},
      {"zeeman FE6302 extra", "arguments not understood: <FE6302> <extra>"},
      {"zeeman --runge 1 0 2.5 x", "GU <x>: not a number"},
      {"transfer-const --err 0", "--err: 1e-8..1"},
      {"unno --step 1e-300", "more than 1000000 points"},
      {"me --kvoig 2.5", "--kvoig <2.500000>: a whole number 0..100"},
      {"limb test --n 1e308", "--n <1e308>: not a whole number"},
      {"voigt-tables --threads 1e308", "--threads: a whole number 0..1024"},
      {"voigt-errtab 0", "N 1..100000"},
      {"gif-demo --frames abc x.gif", "--frames <abc>: not a whole number"},
      {"spec-gif --size 10x10 x.gif", "--size W <10>: out of range 16..4096"},
      {"gif-measure f.gif 1 2 3 x", "P1..P4 <x>: not a whole number"},
      {"cleanup clear abc 0", "FROM <abc>: not a number"},
      {"cleanup clear 7000 6000", "FROM 7000 TO 6000: empty range"},
      {"mapmask 20190622 164505 --step 3 --filt CONT x", "--step <3>: only 1 filters given"},
      {"mappict 20190622_164505 CONT --zoom 1000 x.png", "--zoom <1000>: out of range"},
      {"maps-dir 20190622 164505 9", "KIND <9>: out of range 1..3"},
      {"fits-stats 20190622 164505 --ndig 99 list", "--ndig <99>: out of range 0..20"},
      {"synth --threads -1 x.DAT", "--threads <-1>: out of range 0..1024"},
      {"dialog-calc --time -1 demo", "--time <-1>: out of range"},
      {"di-lams 6301 6303 0", "DL <0>: out of range"},
      {"di-show --model x demo", "--model <x>: not a whole number"},
      {"limb lsq x.txt --eps abc", "--eps <abc>: not a number"},
      {"limb loop x.txt --sigr 0,5", "--sigr <0,5>: not a number"},
      {"unno-load --cancel-after 0.5 x", "--cancel-after <0.5>: not a whole number"},
      {"unno-load --level D1 1 x", "--level <D1>: not 1, D0 or Dmax"},
      {"me --runge 1 0 2.5 0 abc", "--runge LAMB <abc>: not a number"},
      {"mappict 20190622_164505 CONT --val 1 nan x.png", "--val V2 <nan>: not a number"},
      {"unno --width 0", "--width <0>: not above 0"},
  };
  for (const TCase& c : cases) {
    const TRun r = testsupport::RunBatch(c.args);
    const std::string name = std::string(c.args).substr(0, std::string(c.args).find(' '));
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
    EXPECT_TRUE(Has(r, c.reason)) << c.args << "\n" << r.out;
    EXPECT_TRUE(Has(r, "usage: corvesta-batch " + name + " ")) << c.args << "\n" << r.out;
    // the misused command's usage, not the list of every command
    EXPECT_FALSE(Has(r, "usage: corvesta-batch COMMAND")) << c.args << "\n" << r.out;
  }
  // a Di span of 2e13 points: failed with the bound's word (it once made an int of 2e13)
  const TRun d = testsupport::RunBatch("di-lams -1e7 1e7 1e-6");
  EXPECT_EQ(d.status, 1) << d.out;
  EXPECT_TRUE(Has(d, "FillALam Err: шаг dla <1.-06> дает больше 100000 точек между la1 и la2!"))
      << d.out;
  const TRun u = testsupport::RunBatch("no-such-command 1");
  EXPECT_EQ(u.status, 2) << u.out;
  EXPECT_TRUE(Has(u, "unknown command <no-such-command>")) << u.out;
}

// The README's exits over the kinds of bad argument: a column group, numbers too large or not
// numbers, a pixel outside the scan, an argument or an option's value missing, a folder where a
// scan name is asked; each names the argument and the reason and prints the command's usage.
TEST(BatchHonest, ArgumentsOutOfRangeOrMissingExit2NamingTheArgument) {
  const std::string demo = Q(testsupport::SourceRoot() + "/data/FITS/2019_06/20190622_164505");
  const std::string pair = Q(testsupport::SourceRoot() + "/data/Projects/Demo/DC/pair.txt");
  struct TCase {
    std::string args, reason;
  };
  const TCase cases[] = {
      {"unno-table --groups W,Z " + pair, "--groups <Z>: no such column group"},
      {"unno-table --page 2147483648 " + pair, "--page <2147483648>: out of range 0..1000000"},
      {"unno-table --rows 1e308 " + pair, "--rows <1e308>: not a whole number"},
      {"unno-table --page abc " + pair, "--page <abc>: not a whole number"},
      {"unno-table --rows 0 " + pair, "--rows <0>: out of range 1..1000000"},
      {"unno-table --report X " + pair, "--report <X>: P, one or custom"},
      {"unno-table " + pair + " --page", "--page: value missing"},
      {"unno-table --slit nan 100 " + pair, "--slit <nan>: not a finite number"},
      {"unno-table --slit 0 inf " + pair, "--slit <inf>: not a finite number"},
      {"unno-table --slit 0 1e400 " + pair, "--slit <1e400>: not a finite number"},
      {"pixel " + demo + " 6 80", "Y <80>: out of range 0..79"},
      {"pixel " + demo + " 24 47", "FILE <24>: out of range 0..23"},
      {"pixel " + demo + " 6 -1", "Y <-1>: out of range"},
      {"profile " + demo + " 6 80 I", "Y <80>: out of range 0..79"},
      {"curi " + demo + " 6 80 6301", "IY <80>: out of range 0..79"},
      // the Test tab's benches count as the FITS tab does, from 0
      {"algo " + demo + " 6 80", "Y <80>: out of range 0..79"},
      {"algo " + demo + " 6 -1", "Y <-1>: out of range"},
      {"cogiv " + demo + " 24 0", "FILE <24>: out of range 0..23"},
      {"fitform " + demo + " 0 80 --ajst", "Y <80>: out of range 0..79"},
      {"algo " + demo + " 6 47 --opts 350 350 x 20", "--opts KRC <x>: not a number"},
      {"cogiv " + demo + " 6 47 --opts 350 350 1 abc", "--opts SMOOTH <abc>: not a number"},
      {"curi " + demo + " 6 47 6301 --opts 350 350", "--opts: four values W1 W2 KRC SMOOTH"},
      {"measure " + demo + " --file 24", "--file <24>: out of range 0..23"},
      {"measure " + demo + " --opts 350 350", "--opts: four values W1 W2 KRC SMOOTH"},
      {"mapruns " + demo + " --opts 350 x 1 0 cont0", "--opts W2 <x>: not a number"},
      {"fitform " + demo + " 0 5 --set NOPE=1", "--set <NOPE=1>: no field NOPE"},
      {"fitform " + demo + " 0 5 --set NOPE", "--set <NOPE>: not NAME=TEXT"},
      {"dialog-calc --set x demo", "--set <x>: not KEY=VAL"},
      {"pixel " + demo + " 6", "missing argument Y"},
      {"pixel", "missing arguments SCAN FILE Y"},
      {"vemo --grid abc HSRA", "--grid <abc>: not a whole number"},
      {"vemo --at 1,x HSRA", "--at X <x>: not a number"},
      {"levels x.txt 3 1", "LOADMODE <3>: out of range 0..2"},
      {"maps-write " + demo, "a scan name yyyymmdd_hhmmss (under the data root), not a folder"},
  };
  for (const TCase& c : cases) {
    const TRun r = testsupport::RunBatch(c.args);
    const std::string name = c.args.substr(0, c.args.find(' '));
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
    EXPECT_TRUE(Has(r, "corvesta-batch: " + name + ": ")) << c.args << "\n" << r.out;
    EXPECT_TRUE(Has(r, c.reason)) << c.args << "\n" << r.out;
    EXPECT_TRUE(Has(r, "usage: corvesta-batch " + name + " ")) << c.args << "\n" << r.out;
    // the reason names arguments, never the usage's "..."
    const size_t at = r.out.find("corvesta-batch: " + name + ": ");
    EXPECT_EQ(r.out.substr(at, r.out.find('\n', at) - at).find("..."), std::string::npos)
        << c.args << "\n" << r.out;
  }
}

// Every command that needs an argument, run without any, names what is missing (never the
// usage's "..." of a repeated group) and exits 2 with its usage.
TEST(BatchHonest, EveryCommandWithoutItsArgumentsNamesThemNotTheUsagesDots) {
  const TRun all = testsupport::RunBatch("");
  ASSERT_EQ(all.status, 2) << all.out;
  int checked = 0;
  std::istringstream lines(all.out);
  for (std::string l; std::getline(lines, l);) {
    const std::string lead = "  corvesta-batch ";
    if (l.rfind(lead, 0) != 0) continue;
    const std::string usage = l.substr(lead.size());
    const std::string name = usage.substr(0, usage.find(' '));
    // the words outside brackets and parentheses that are no option: what must be given
    std::string outside;
    int depth = 0;
    for (char c : usage.substr(name.size())) {
      if (c == '[' || c == '(') ++depth;
      else if (c == ']' || c == ')') --depth;
      else if (depth == 0) outside += c;
    }
    bool needs = false;
    std::istringstream words(outside);
    for (std::string w; words >> w;)
      if (w != "..." && w.rfind("--", 0) != 0 && w.find('|') == std::string::npos) needs = true;
    if (!needs) continue;
    const TRun r = testsupport::RunBatch(name);
    ++checked;
    EXPECT_EQ(r.status, 2) << name << "\n" << r.out;
    EXPECT_TRUE(Has(r, "usage: corvesta-batch " + name + " ")) << name << "\n" << r.out;
    const size_t at = r.out.find("corvesta-batch: " + name + ": ");
    ASSERT_NE(at, std::string::npos) << name << "\n" << r.out;
    EXPECT_EQ(r.out.substr(at, r.out.find('\n', at) - at).find("..."), std::string::npos)
        << name << "\n" << r.out;
  }
  EXPECT_GT(checked, 40);
}

// A file that is no model, or a model that is no atmosphere (a temperature at or below 0), is
// refused naming the file (and the line and the column of the value): exit 1, no table printed.
TEST(BatchHonest, FilesThatAreNoModelsAreRefused) {
  testsupport::TempDir dir;
  fs::create_directories(dir.file("MODS"));
  const std::string hsra = testsupport::ReadFile(testsupport::SourceRoot() + "/data/MODS/HSRA.mel");
  testsupport::WriteFile(dir.file("MODS/empty.mel"), "");
  testsupport::WriteFile(dir.file("MODS/hsra.txt"), hsra);
  // the first depth at -5 K; a negative gas pressure at the second
  std::string cold = hsra, vacuum = hsra;
  cold.replace(cold.find("   9560.0 "), 10, "     -5.0 ");
  vacuum.replace(vacuum.find("2.03840E+05"), 11, "-2.0384E+05");
  testsupport::WriteFile(dir.file("MODS/cold.mel"), cold);
  testsupport::WriteFile(dir.file("MODS/vacuum.mel"), vacuum);
  struct TCase {
    std::string file, reason;
  };
  const TCase cases[] = {
      {"empty.mel", "не файл модели (нет строки COLUMNS)"},
      {"hsra.txt", "не файл модели (имя не на .mel)"},
      {"cold.mel", "в строке данных 1 колонка 2 <T> = -5: значение должно быть > 0!"},
  };
  for (const TCase& c : cases) {
    const std::string f = dir.file("MODS/" + c.file);
    const TRun r = testsupport::RunBatch("vemo-table " + Q(f));
    EXPECT_EQ(r.status, 1) << c.file << "\n" << r.out;
    EXPECT_TRUE(Has(r, c.reason)) << c.file << "\n" << r.out;
    EXPECT_TRUE(Has(r, c.file)) << r.out;
    EXPECT_FALSE(Has(r, "\nmodels")) << r.out;
  }
  // the value's line in its file
  const TRun r = testsupport::RunBatch("vemo-table " + Q(dir.file("MODS/cold.mel")));
  EXPECT_TRUE(Has(r, " str=19 ")) << r.out;
  // a negative pressure is an atmosphere's value still: the model loads
  EXPECT_EQ(testsupport::RunBatch("vemo-table " + Q(dir.file("MODS/vacuum.mel"))).status, 0);
  // the bundled model still loads
  EXPECT_EQ(testsupport::RunBatch("vemo-table " + Q(testsupport::SourceRoot() + "/data/MODS/HSRA.mel")).status, 0);
}

// The demo scan copied under a data root in Dir; its slit files in order.
std::vector<fs::path> CopiedDemoScan(const testsupport::TempDir& Dir) {
  fs::copy(testsupport::SourceRoot() + "/data/FITS", Dir.str(), fs::copy_options::recursive);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(Dir.str() + "/2019_06/20190622_164505"))
    if (e.path().extension() == ".fits") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// A slit file whose header could not be read has no pixels to count: each command on one pixel
// of it names the file and exits 1 (no pixel "out of range 0..-1"); the other files still serve.
TEST(BatchHonest, APixelOfAnUnreadableSlitFileNamesTheFile) {
  testsupport::TempDir dir;
  const std::string scan = dir.str() + "/2019_06/20190622_164505";
  const std::vector<fs::path> files = CopiedDemoScan(dir);
  ASSERT_GE(files.size(), 3u);
  fs::resize_file(files[1], 100);
  for (const char* cmd : {"pixel", "algo", "cogiv", "fitform", "curi"}) {
    const std::string args = std::string(cmd) + " " + Q(scan) + " 1 0" +
                             (std::string(cmd) == "curi" ? " 6301" : "");
    const TRun r = testsupport::RunBatch(args);
    EXPECT_EQ(r.status, 1) << args << "\n" << r.out;
    EXPECT_TRUE(Has(r, "slit file " + files[1].string() + ": header not read")) << args << "\n" << r.out;
    EXPECT_FALSE(Has(r, "out of range")) << args << "\n" << r.out;
  }
  const TRun r = testsupport::RunBatch("pixel " + Q(scan) + " 2 0");
  EXPECT_EQ(r.status, 0) << r.out;
}

// Inputs that are not there, named plainly: a scan folder, an output grid.
TEST(BatchHonest, MissingInputsAreNamedPlainly) {
  TRun r = testsupport::RunBatch("info /nosuchdir");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r, "scan folder /nosuchdir: not found")) << r.out;
  EXPECT_FALSE(Has(r, "sFN=")) << r.out;
  r = testsupport::RunBatch("scanrep /nosuchdir same");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r, "scan folder /nosuchdir: not found")) << r.out;
  r = testsupport::RunBatch("rout 99");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r, "rout: output grid 99 is not in ") && Has(r, "ROUT.txt (its grids: 1 ")) << r.out;
  EXPECT_FALSE(Has(r, "str=")) << r.out;
}

// A project folder that is not there: the run fails and creates nothing.
TEST(BatchHonest, AFailedRunCreatesNoProjectFolder) {
  testsupport::TempDir tmp;
  for (const std::string& cmd : {"run-quest --project " + Q(tmp.file("none")) + " demo",
                                "vari --project " + Q(tmp.file("none")) + " demo.DAT",
                                "physics --project " + Q(tmp.file("none")) + " physics.DAT",
                                "cora --project " + Q(tmp.file("none")) + " demo"}) {
    const TRun r = testsupport::RunBatch(cmd);
    EXPECT_EQ(r.status, 1) << cmd << "\n" << r.out;
    EXPECT_TRUE(Has(r, "project folder " + tmp.file("none") + ": not found")) << cmd << "\n" << r.out;
    EXPECT_FALSE(fs::exists(tmp.file("none"))) << cmd;
  }
}

// A path given whole is used whole, absolute or relative to the working folder; the project
// folder is put before a bare name only.
TEST(BatchHonest, PathsGivenWholeAreUsedWhole) {
  TProject p;
  testsupport::TempDir work;
  const std::string none = work.file("sub/none.DAT");
  TRun r0;
  // a missing file, absolute or relative to the working folder: named as given, exit 1
  const char* commands[] = {"vari --project P %", "physics --project P %", "synth --project P %",
                            "sg --project P %", "cora --project P %", "ion-report --project P %",
                            "ace %", "gif-list %", "header-return %", "import --db D %",
                            "vald --db D %", "levels --db D % 1 1", "vemo-table %", "unno %",
                            "limb lsq %", "gvemo %", "restore --db D %", "sessions --root % All",
                            "info %", "copi-made % out.txt", "plot-demo %", "cora-gif % d.txt o.gif"};
  for (const char* c : commands)
    for (const std::string& path : {none, std::string("sub/none.DAT")}) {
      std::string cmd = c;
      cmd.replace(cmd.find('%'), 1, Q(path));
      if (cmd.find(" P ") != std::string::npos) cmd.replace(cmd.find(" P "), 3, " " + Q(p.dir) + " ");
      if (cmd.find(" D ") != std::string::npos)
        cmd.replace(cmd.find(" D "), 3, " " + Q(work.file("x.db")) + " ");
      const TRun r = testsupport::RunBatch(cmd, "cd " + Q(work.str()) + " && ");
      EXPECT_EQ(r.status, 1) << cmd << "\n" << r.out;
      EXPECT_TRUE(Has(r, path)) << cmd << "\n" << r.out;
      EXPECT_FALSE(Has(r, p.dir + "/" + path) || Has(r, p.dir + path) || Has(r, "/" + none) ||
                   Has(r, "Demo/" + path))
          << cmd << "\n" << r.out;
    }
  EXPECT_FALSE(fs::exists(work.file("x.db")));
  // run-quest takes a quest name of the project, not a path
  r0 = testsupport::RunBatch("run-quest --project " + Q(p.dir) + " " + Q(none));
  EXPECT_EQ(r0.status, 2) << r0.out;
  EXPECT_TRUE(Has(r0, "a quest name of the project, not a path")) << r0.out;
  // a control file given relative to the working folder, outside the project
  fs::copy_file(p.dir + "/ONE/fe6302.DAT", work.file("mine.DAT"));
  TRun r = testsupport::RunBatch("vari --project " + Q(p.dir) + " mine.DAT", "cd " + Q(work.str()) + " && ");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "FE6302")) << r.out;
  // a model named by its absolute path: looked up there, not below the model folder
  const std::string model = work.file("models/BAD.mel");
  testsupport::WriteFile(work.file("absmod.DAT"), "#MOD T " + model +
                                                       "=#\n#MOD_ROOT APP #\n#MOD_DIR MODS #\n"
                                                       "#LIN FE6302 #\n#NLAM 5 #\n#RUN CONT #\n");
  r = testsupport::RunBatch("synth --project " + Q(p.dir) + " " + Q(work.file("absmod.DAT")));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r, "<" + model + ">")) << r.out;
  EXPECT_FALSE(Has(r, "MODS/") || Has(r, ".mel.mel")) << r.out;
  // the core-shift report joins the output folder and its file with one "/"
  fs::copy(testsupport::SourceRoot() + "/data/FITS", work.file("FITS"), fs::copy_options::recursive);
  r = testsupport::RunBatch("algo " + Q(work.file("FITS/2019_06/20190622_164505")) + " 3 9");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "cvFITS_file=" + work.file("FITS/2019_06/20190622_1645/20190622_1645.fits") +
                         "  iX=3"))
      << r.out;
}

// A refused "#LAM_eqD" or "#LAM_OPT" stops the run as a missing line does: exit 1, the control
// file, its line and the key named, the result file of the run before left as it was.
TEST(BatchHonest, ABadWavelengthKeyStopsTheRunAndKeepsTheResult) {
  TProject p;
  const std::string ctrl = p.dir + "/ONE/lam.DAT";
  const std::string base = testsupport::ReadFile(p.dir + "/ONE/fe6302.DAT");
  testsupport::WriteFile(ctrl, base);
  TRun r = testsupport::RunBatch("run-quest --project " + Q(p.dir) + " lam");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string result = p.dir + "/DC/lam.txt";
  const std::string before = testsupport::ReadFile(result);
  ASSERT_FALSE(before.empty());
  for (const std::string bad : {"#LAM_eqD 2 20 x 20000=#\n", "#LAM_eqD 2 20=#\n", "#LAM_OPT HALF #\n"}) {
    testsupport::WriteFile(ctrl, bad + base);
    r = testsupport::RunBatch("run-quest --project " + Q(p.dir) + " lam");
    EXPECT_EQ(r.status, 1) << bad << r.out;
    const std::string key = bad.substr(0, bad.find(' '));
    EXPECT_TRUE(Has(r, "lam.DAT, строка 1, вариант 1: " + key + " <")) << bad << r.out;
    EXPECT_TRUE(Has(r, "расчет остановлен")) << bad << r.out;
    EXPECT_FALSE(Has(r, "выполнено")) << bad << r.out;
    EXPECT_EQ(testsupport::ReadFile(result), before) << bad;
  }
}

// Header reports of a scan whose files differ: the reason reaches standard error, exit 1.
TEST(BatchHonest, HeaderReportsOfDifferingFilesSayWhy) {
  testsupport::TempDir dir;
  const std::string folder = testsupport::RunShell(std::string(CORVESTA_SCANGEN) + " " +
                                                   Q(dir.str()) + " --files 3 --ny 4");
  const std::string scan = folder.substr(0, folder.find('\n'));
  ASSERT_TRUE(fs::is_directory(scan)) << folder;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(scan))
    if (e.path().extension() == ".fits") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 3u);
  // the last file's header: one card more (the END card moved one card on)
  std::string b = testsupport::ReadFile(files[2].string());
  const size_t end = b.find("END" + std::string(77, ' '));
  ASSERT_NE(end, std::string::npos);
  ASSERT_EQ(end % 80, 0u);
  ASSERT_EQ(b.substr(end + 80, 80), std::string(80, ' '));
  b.replace(end, 160, "COMMENT added" + std::string(67, ' ') + "END" + std::string(77, ' '));
  testsupport::WriteFile(files[2].string(), b);
  for (const char* what : {"same", "diff"}) {
    const TRun r = testsupport::RunBatch("scanrep " + Q(scan) + " " + what);
    EXPECT_EQ(r.status, 1) << what << r.out;
    EXPECT_TRUE(Has(r, "Число полей в Хидере изменилось!!!")) << what << r.out;
    EXPECT_FALSE(Has(r, "no report")) << what << r.out;
  }
  // a key renamed in the middle file: the key order changed
  b = testsupport::ReadFile(files[1].string());
  const size_t k = b.find("EXPTIME ");
  ASSERT_NE(k, std::string::npos);
  b.replace(k, 8, "EXPTIMX ");
  testsupport::WriteFile(files[1].string(), b);
  const TRun r = testsupport::RunBatch("scanrep " + Q(scan) + " diff");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r, "Порядок полей в Хидере изменился!")) << r.out;
  EXPECT_TRUE(Has(r, "OldKey=<EXPTIME> NewKey=<EXPTIMX>")) << r.out;
}

// CONT over a scan with a truncated slit file: the maps of the files read are saved, the run
// says how many of how many files it read and exits 3.
TEST(BatchHonest, ARunOverPartOfAScanSaysHowMuchAndExits3) {
  testsupport::TempDir dir;
  const std::string scan = dir.str() + "/2019_06/20190622_164505";
  const std::vector<fs::path> files = CopiedDemoScan(dir);
  ASSERT_GE(files.size(), 3u);
  fs::resize_file(files[1], fs::file_size(files[1]) / 2);
  const TRun r = testsupport::RunBatch("fits-run " + Q(scan) + " CONT");
  EXPECT_EQ(r.status, 3) << r.out;
  const std::string n = std::to_string(files.size());
  EXPECT_TRUE(Has(r, "case CONT done partly: " + std::to_string(files.size() - 1) + " of " + n +
                         " slit files read"))
      << r.out;
  EXPECT_TRUE(Has(r, "выполнено частично: прочитано " + std::to_string(files.size() - 1) + " из " + n))
      << r.out;
  EXPECT_TRUE(Has(r, files[1].filename().string())) << r.out;
  EXPECT_TRUE(Has(r, "saved CONT ")) << r.out;

  // the commands over every file of the scan: the cut cube counts where cubes are read; a file
  // cut inside its header counts everywhere
  fs::resize_file(files[2], 1000);
  struct {
    const char* cmd;
    int read;  // of the scan's files
  } cases[] = {{"load", 2}, {"profsum", 2}, {"info", 1}, {"scaninfo", 1}};
  for (const auto& c : cases) {
    const TRun p = testsupport::RunBatch(std::string(c.cmd) + " " + Q(scan));
    EXPECT_EQ(p.status, 3) << c.cmd << "\n" << p.out;
    EXPECT_TRUE(Has(p, "done partly: " + std::to_string(files.size() - c.read) + " of " + n +
                           " slit files read"))
        << c.cmd << "\n" << p.out;
    EXPECT_TRUE(Has(p, files[2].filename().string())) << c.cmd << "\n" << p.out;
  }
}

// The README's example: a new database restored from the demo folder holds its rows once; an
// existing database with records is loaded into with --yes only, and rows equal to its own are
// not added twice.
TEST(BatchHonest, RestoreIntoANewDatabaseAndWithYes) {
  testsupport::TempDir dir;
  const std::string db = dir.file("NEW.db");
  const std::string demo = testsupport::SourceRoot() + "/data/GEDA/demo";
  TRun r = testsupport::RunBatch("restore --db " + Q(db) + " " + Q(demo));
  ASSERT_EQ(r.status, 0) << r.out;
  // the demo's rows, its comment lines none
  auto sql = [&](const std::string& Query) {
    return testsupport::RunShell("sqlite3 " + Q(db) + " \"" + Query + "\"");
  };
  EXPECT_EQ(sql("select IdLine, LIN6, LAMB, GL from Lines_"),
            "1|FE6301|6301.5012|1.833\n2|FE6302|6302.4936|2.5\n");
  EXPECT_EQ(sql("select IdLGGF, LIN6, Val from LGGF"), "1|FE6301|-0.718\n2|FE6302|-1.131\n");
  EXPECT_EQ(sql("select ProjName, Path from Projects"), "Demo|Projects/Demo\n");
  EXPECT_EQ(sql("select count(*) from Quests where QuestName <> ''"), "13\n");
  EXPECT_EQ(sql("select count(*) from Quests"), "13\n");
  const std::string count = "sqlite3 " + Q(db) + " 'select count(*) from Lines_'";
  EXPECT_EQ(testsupport::RunShell(count), "2\n");
  // again into the same database: the question's default refuses keyless rows twice
  r = testsupport::RunBatch("restore --db " + Q(db) + " " + Q(demo));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r, "answered no (the default)") && Has(r, "--yes")) << r.out;
  EXPECT_EQ(testsupport::RunShell(count), "2\n");
  r = testsupport::RunBatch("restore --yes --db " + Q(db) + " " + Q(demo));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "answered yes")) << r.out;
  // the rows already there are not added again
  EXPECT_EQ(testsupport::RunShell(count), "2\n");
  EXPECT_EQ(sql("select count(*) from Quests"), "13\n");
  EXPECT_EQ(sql("select count(*) from Projects"), "1\n");
}

}  // namespace
