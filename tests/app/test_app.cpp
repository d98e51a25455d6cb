/*
 * Checks how App starts up from the path of its executable, and the services around it: fatal
 * errors, exception reports, quest step names, autosave folders and the keyboard layout. AppTest
 * gives a case a temporary root to fill with settings files and folders; the case then calls
 * InitFromExe or sets the App fields it needs by hand. App, Sayer and the applinks hooks are
 * shared by the whole program, so the fixture resets them before and after a case. Messages come
 * back in two ways: through the Sayer hook into said, or, after HookOff and BoxesOn, as message
 * boxes read from boxes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvDirs.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "platform/Cursor.h"
#include "platform/MsgBox.h"
#include "platform/SysInfo.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

using testsupport::SourceRoot;

bool Contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// Keeps a case independent of the ones run before it: the shared objects are reset in SetUp as
// well as in TearDown, so state left by a test outside this fixture does no harm either.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSayerForTests();
    ResetAppForTests();
    applinks::ResetAll();
    // The hook keeps a pointer to this fixture and must not be called after it is gone, hence the
    // Sayer reset in TearDown. Just the first argument, the text, is recorded.
    Sayer->SetHook([this](const std::string& t, const std::string&) { said.push_back(t); });
    Sayer->WarnOn();
    // App reports its folders with a slash at the end, so root carries one too and the expected
    // paths can be built by plain joining.
    root = dir.str() + "/";
  }
  void TearDown() override {
    applinks::ResetAll();
    ResetAppForTests();
    ResetSayerForTests();
  }

  // A root with bin/, the root settings and a project folder with its own settings.
  void MakeRoot(const std::string& rootIni, const std::string& projRel,
                const std::string& projIni) {
    // The root is found as the parent of the executable's folder, so bin/ is made but no
    // executable is put into it; Exe() is just a path.
    fs::create_directories(dir.path() / "bin");
    // An empty argument leaves its part out: no rootIni means no root settings file, and no
    // projRel means that projIni is ignored as well. MakeRoot("", "", "") therefore leaves a root
    // with nothing but bin/.
    if (!rootIni.empty()) WriteFile(dir.file("cvtunes.ini"), rootIni);
    if (!projRel.empty()) {
      fs::create_directories(dir.path() / projRel);
      if (!projIni.empty()) WriteFile((dir.path() / projRel / "cvtunes.ini").string(), projIni);
    }
  }
  std::string Exe() const { return root + "bin/corvesta"; }
  bool SaidSomething(const std::string& part) const {
    for (const auto& s : said)
      if (Contains(s, part)) return true;
    return false;
  }

  // Holds the boxes a case has caused, oldest first in Shown(). It matters to the cases that turn
  // the hook off and the boxes on.
  platform::ScriptedMsgBoxes boxes;
  testsupport::TempDir dir;
  std::string root;
  // Texts received by the Sayer hook, in order of arrival. Cases that count messages clear it
  // first, because Init itself may have warned.
  std::vector<std::string> said;
};

// ProjBasePath and CurrentProject are joined below the root, here to Projects/P1/. The FITS entry
// shows that a second set is read from the same root file.
const char* kRootIni =
    "[Global]\nProjBasePath=Projects\nCurrentProject=P1\n[FITS]\ns15_last=abc\n";
// One key in each of three sections, so a set that also picked up a neighbour's key would show a
// Count above 1.
const char* kProjIni = "[Common]\nSayerQF=1\n[Sizes]\nW=640\n[Pict]\nclBk=255\n";

}  // namespace

TEST(AppPaths, RootIsTheParentOfTheExecutablesFolder) {
  // With or without the closing slash the answer is the same: one level up, ending in a slash. A
  // folder directly below "/" gives "/", and "/" stays itself, so the climb stops there.
  // Backslashes come back as forward slashes.
  EXPECT_EQ(RootOfExeDir("/c/X/BIN/"), "/c/X/");
  EXPECT_EQ(RootOfExeDir("/c/X/BIN"), "/c/X/");
  EXPECT_EQ(RootOfExeDir("/bin/"), "/");
  EXPECT_EQ(RootOfExeDir("/"), "/");
  EXPECT_EQ(RootOfExeDir("C:\\X\\BIN\\"), "C:/X/");
  // A relative name is put below the root, while one that starts with a slash replaces the root
  // altogether. AbsoluteProjectBaseIsTakenAsWritten relies on the same rule.
  EXPECT_EQ(PathBelow("/r/", "Projects"), "/r/Projects");
  EXPECT_EQ(PathBelow("/r/", "/abs/base"), "/abs/base");
}

TEST(AppPaths, ExecutableOfTheRunningProgram) {
  const std::string exe = ExeFileName();
  ASSERT_FALSE(exe.empty());
  // The running program is the test binary, so the check depends on that binary keeping
  // "app_tests" in its path.
  EXPECT_TRUE(Contains(exe, "app_tests"));
}

TEST_F(AppTest, InitFindsRootAutosaveProjectAndTheFiveSets) {
  MakeRoot(kRootIni, "Projects/P1", kProjIni);
  App->InitFromExe(Exe());
  EXPECT_EQ(App->iGuard, 43605u);
  EXPECT_EQ(App->sExeDir, root + "bin/");
  EXPECT_EQ(App->sRoot, root);
  // MakeRoot creates no autosave folder, so the path is set without regard to whether the folder
  // was there before.
  EXPECT_EQ(App->sSaveDir, root + "autosave/");
  EXPECT_EQ(App->sProject, "P1");
  EXPECT_EQ(App->sProjDir, root + "Projects/P1/");
  EXPECT_EQ(App->sProdId, "CV09");
  EXPECT_EQ(App->sTitle, "Corvesta 2009 Edition");
  ASSERT_TRUE(App->Filer && App->Keyb);
  // The layout and the Caps Lock state come from the machine the test runs on. Either letter is
  // accepted, and Caps is compared with the live state instead of a fixed value.
  EXPECT_TRUE(App->Keyb->Layout == 'E' || App->Keyb->Layout == 'R');
  EXPECT_EQ(App->Keyb->Caps, CapsLockState());
  // The five sets come from two files with the same name: Global and FITS from the one in the
  // root, Common, Sizes and Pict from the one in the project folder.
  EXPECT_EQ(App->TunGlobal->InFile, root + "cvtunes.ini");
  EXPECT_EQ(App->TunFITS->InFile, root + "cvtunes.ini");
  EXPECT_EQ(App->TunFITS->Get("s15_last"), "abc");
  EXPECT_EQ(App->TunCommon->InFile, root + "Projects/P1/cvtunes.ini");
  EXPECT_EQ(App->TunCommon->Get("SayerQF"), "1");
  EXPECT_EQ(App->TunSizes->Get("W"), "640");
  EXPECT_EQ(App->TunPict->Get("clBk"), "255");
  EXPECT_EQ(App->TunCommon->Count(), 1);  // the sections do not mix
  // A settings file that is missing gets named in a warning, so silence here means that both were
  // found.
  EXPECT_FALSE(SaidSomething("cvtunes.ini"));
}

TEST_F(AppTest, SettingsFilesAndProjectFolderAreFoundWithoutRegardToCase) {
  fs::create_directories(dir.path() / "bin");
  WriteFile(dir.file("CVTUNES.INI"), kRootIni);
  fs::create_directories(dir.path() / "projects" / "p1");
  WriteFile(dir.file("projects/p1/CvTunes.ini"), kProjIni);
  App->InitFromExe(Exe());
  // The folder takes the spelling found on disk, p1, while the setting itself keeps the P1 that
  // was written. On a file system that tells case apart, joining the written names would miss the
  // folder.
  EXPECT_EQ(App->sProjDir, root + "projects/p1/");
  EXPECT_EQ(App->TunGlobal->Get("CurrentProject"), "P1");
  EXPECT_EQ(App->TunPict->Get("clBk"), "255");
}

TEST_F(AppTest, AbsoluteProjectBaseIsTakenAsWritten) {
  testsupport::TempDir other;
  fs::create_directories(other.path() / "P2");
  WriteFile(other.file("P2/cvtunes.ini"), kProjIni);
  // The base path has no closing slash here; sProjDir must still come out as <base>/P2/. No
  // project folder is made below the root, so a base wrongly put there would find no settings.
  MakeRoot("[Global]\nProjBasePath=" + other.str() + "\nCurrentProject=P2\n", "", "");
  App->InitFromExe(Exe());
  EXPECT_EQ(App->sProjDir, other.str() + "/P2/");
  EXPECT_EQ(App->TunSizes->Get("W"), "640");
}

TEST_F(AppTest, SecondInitOnlyWarns) {
  MakeRoot(kRootIni, "Projects/P1", kProjIni);
  App->InitFromExe(Exe());
  // The address is kept to show that the second call leaves the very same set in place and does
  // not build an equal new one.
  TTunes* global = App->TunGlobal.get();
  int frameRuns = 0;
  // Added after the first Init, so the counter can go up only if the second call runs the frame
  // steps.
  applinks::InitFrameSteps().push_back({"count", [&] { ++frameRuns; }});
  said.clear();
  App->InitFromExe("/elsewhere/bin/corvesta");
  EXPECT_EQ(App->sRoot, root);
  EXPECT_EQ(App->TunGlobal.get(), global);
  EXPECT_EQ(frameRuns, 0);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "App.Init - повторное вхождение в процедуру - такого быть не должно!"_cp);
}

TEST_F(AppTest, FrameStepsRunInOrderAfterTheSettings) {
  MakeRoot(kRootIni, "Projects/P1", kProjIni);
  std::vector<std::string> order;
  applinks::InitFrameSteps().push_back({"first", [&] {
                                          order.push_back("first");
                                          // A frame step may use the settings sets, so they have
                                          // to exist before the first step runs.
                                          EXPECT_TRUE(App->TunFITS != nullptr);
                                        }});
  applinks::InitFrameSteps().push_back({"second", [&] { order.push_back("second"); }});
  App->InitFromExe(Exe());
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(AppTest, MissingSettingsFilesStartEmptyAndAreNamed) {
  MakeRoot("", "", "");
  App->InitFromExe(Exe());
  EXPECT_EQ(App->TunGlobal->Count(), 0);
  // The set is empty but already knows its output file, so saving later goes to the place where
  // the file was looked for. The project's set does the same in sProjDir.
  EXPECT_EQ(App->TunGlobal->OutFile, root + "cvtunes.ini");
  EXPECT_TRUE(SaidSomething(root + "cvtunes.ini"));
  EXPECT_TRUE(SaidSomething(App->sProjDir + "cvtunes.ini"));
  EXPECT_EQ(App->TunCommon->OutFile, App->sProjDir + "cvtunes.ini");
}

TEST_F(AppTest, EmptyProjectSettingFallsBackToTheDemoProject) {
  // Neither the base nor the project may be empty: the project's settings would otherwise be
  // read from and saved to whatever the current folder is.
  for (const std::string ini : {"[Global]\nCurrentProject=P1\n", "[Global]\nProjBasePath=Projects\n",
                                "[Global]\nProjBasePath= \nCurrentProject=P1\n"}) {
    // InitFromExe does nothing but warn on an App that is already set up, so each round of the
    // loop needs a fresh one.
    ResetAppForTests();
    said.clear();
    WriteFile(dir.file("cvtunes.ini"), ini);
    fs::create_directories(dir.path() / "bin");
    fs::create_directories(dir.path() / "Projects" / "Demo");
    WriteFile(dir.file("Projects/Demo/cvtunes.ini"), kProjIni);
    App->InitFromExe(Exe());
    // The base and the project fall back together. In the first and third rounds CurrentProject=P1
    // is given, yet the result is Demo, because the base is missing or holds just a blank.
    EXPECT_EQ(App->sProject, "Demo") << ini;
    EXPECT_EQ(App->sProjDir, root + "Projects/Demo/") << ini;
    EXPECT_EQ(App->TunCommon->InFile, root + "Projects/Demo/cvtunes.ini");
    EXPECT_EQ(App->TunSizes->Get("W"), "640");
    EXPECT_TRUE(SaidSomething("ProjBasePath")) << ini;
  }
}

TEST_F(AppTest, UnreadableSettingsFileIsFatalAndNamed) {
  MakeRoot(kRootIni, "Projects/P1", kProjIni);
  const std::string file = root + "cvtunes.ini";
  // A file that exists but cannot be read, even by root: reading /proc/self/mem at 0 fails.
  fs::remove(file);
  // The link passes as an existing file and fails at the read. That separates this case from a
  // missing file, which only warns and starts with an empty set.
  fs::create_symlink("/proc/self/mem", file);
  try {
    App->InitFromExe(Exe());
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_TRUE(Contains(e.what(), file)) << e.what();
  }
}

TEST_F(AppTest, FatalRaisesTheTextWithLineEndAndRestoresTheCursor) {
  // Leaves a busy cursor on the stack, as a long operation would when it breaks off in the middle.
  // Fatal has to empty the stack itself, since the code that pushed the cursor does not get
  // control back to pop it.
  PushCursor(platform::crHourGlass);
  EXPECT_EQ(platform::CurrentCursor(), platform::crHourGlass);
  try {
    App->Fatal("Нет файла"_cp);
    FAIL() << "Fatal returned";
  } catch (const EInOutError& e) {
    // Fatal adds the CR LF; callers pass the text without it.
    EXPECT_EQ(std::string(e.what()), "Нет файла\r\n"_cp);
  }
  EXPECT_EQ(platform::CurrentCursor(), platform::crDefault);
  EXPECT_EQ(CursorStackDepth(), 0);
}

TEST_F(AppTest, ActivityAndQuestStepNames) {
  App->NoteActivity();
  EXPECT_NE(App->iLastInput, 0u);
  App->sQuest = "Q1";
  App->iStep = 7;
  EXPECT_EQ(App->QuestStepName(), "Q1.7");
  EXPECT_EQ(NameDotNum("A", -2), "A.-2");

  // Text to split, then the expected name and number. The split happens when a single dot is
  // followed by nothing but digits: "Q1.12" gives "Q1" and 12, and ".5" gives an empty name and 5.
  // In the other rows the whole text stays the name and the number is 1, also for "a.b.3" with its
  // two dots.
  struct Case {
    std::string text, name;
    int32_t n;
  } cases[] = {{"Q1.7", "Q1", 7},   {"Q1", "Q1", 1},     {"Q1.x", "Q1.x", 1},
               {"Q1.", "Q1.", 1},   {".5", "", 5},       {"a.b.3", "a.b.3", 1},
               {"Q1.12", "Q1", 12}, {"Q1.7z", "Q1.7z", 1}};
  for (const auto& c : cases) {
    // Start values that no row expects, so an output left unset is noticed.
    std::string name = "?";
    int32_t n = -99;
    SplitNameDotNum(c.text, name, n);
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(n, c.n) << c.text;
  }
}

TEST_F(AppTest, NewSaveDirSkipsFoldersThatHoldSavedData) {
  // The folder is set by hand, so neither InitFromExe nor settings files are needed here.
  App->sSaveDir = root + "autosave/";
  const std::string D = "2024_03_05";
  const std::string base = App->sSaveDir + D;
  EXPECT_EQ(App->NewSaveDirFor(D), base + "/");  // no folder yet
  fs::create_directories(base);
  WriteFile(base + "/Lines.txt", "");
  EXPECT_EQ(App->NewSaveDirFor(D), base + "/");  // an empty "Lines.txt" is no save
  WriteFile(base + "/Lines.txt", "x");
  fs::create_directories(base + "A");
  WriteFile(base + "A/Lines.txt", "x");
  // The plain name and suffix A both hold data, so B is the first one free.
  EXPECT_EQ(App->NewSaveDirFor(D), base + "B/");
  // A save whose only non-empty file is the table "Lines_" is not overwritten either.
  fs::create_directories(base + "B");
  WriteFile(base + "B/Lines_.txt", "x");
  EXPECT_EQ(App->NewSaveDirFor(D), base + "C/");
  // After Z the suffixes go on and still sort after the ones before.
  for (char c = 'C'; c <= 'Z'; ++c) {
    fs::create_directories(base + c);
    // A non-empty T.txt blocks a folder just as the Lines files do. B is already taken by its
    // Lines_.txt, so after the loop every single letter is used up.
    WriteFile(base + c + "/T.txt", "x");
  }
  // ZA and not AA, because folders are picked by name order and "AA" would sort before "B", which
  // would make an older save look like the latest.
  EXPECT_EQ(App->NewSaveDirFor(D), base + "ZA/");
  EXPECT_LT(D + "Z", D + "ZA");
  // Today's name.
  const std::string today = App->NewSaveDir();
  // The date changes, so just the length is checked: the save folder, ten characters of date and
  // the closing slash. A suffix would add one more, but the temporary root has no folder for
  // today.
  EXPECT_EQ(today.size(), App->sSaveDir.size() + D.size() + 1);
}

TEST_F(AppTest, GetSaveDirLastTakesTheLastFolderWithLineData) {
  App->sSaveDir = root + "autosave/";
  EXPECT_EQ(App->GetSaveDirLast(), "");  // no autosave folder at all
  const std::string s = App->sSaveDir;
  fs::create_directories(s + "2024_01_01");
  fs::create_directories(s + "2024_01_02");
  fs::create_directories(s + "2024_01_03");
  WriteFile(s + "2024_01_02/Lines_.txt", "");
  WriteFile(s + "2024_01_03/Lines.txt", "x");
  // Neither folder counts: 2024_01_02 has an empty Lines_.txt, and 2024_01_03 has data only in
  // Lines.txt, which this search does not look at.
  EXPECT_EQ(App->GetSaveDirLast(), "");
  WriteFile(s + "2024_01_01/Lines_.txt", "x");
  fs::create_directories(s + "2024_01_01A");
  WriteFile(s + "2024_01_01A/Lines_.txt", "x");
  WriteFile(s + "zz_not_a_folder.txt", "x");
  // 2024_01_01 and 2024_01_01A both hold data, and the suffixed one sorts later and wins. The zz
  // entry sorts last of all but is a file. The result has no closing slash, unlike that of
  // NewSaveDirFor.
  EXPECT_EQ(App->GetSaveDirLast(), s + "2024_01_01A");
  WriteFile(s + "2024_01_02/Lines_.txt", "x");
  EXPECT_EQ(App->GetSaveDirLast(), s + "2024_01_02");
}

TEST_F(AppTest, ExceptionReportHeadingsAndSenderDescriptions) {
  // With the hook off and the boxes on, the report becomes a message box whose complete text can
  // be compared.
  Sayer->HookOff();
  Sayer->BoxesOn();
  const std::string head = "Система Corvesta сообщает об ошибке"_cp;

  App->AppException(nullptr, std::string("boom"));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, head + ":\r\n\r\nboom");

  // A known sender changes the heading: it ends without the colon, and a second line says which
  // control the error came from.
  TSenderInfo tab;
  tab.Kind = TSenderKind::TabSheet;
  tab.Caption = "FITS";
  EXPECT_EQ(AppExceptionText(&tab, "m"),
            head + "\r\n" + "полученный от закладки c заголовком <FITS>"_cp + "\r\n\r\nm");

  TSenderInfo other;
  other.Kind = TSenderKind::Other;
  other.ClassName = "TEdit";
  EXPECT_EQ(AppExceptionText(&other, "m"),
            head + "\r\n" + "полученной от элемента имеющего тип <TEdit>"_cp + "\r\n\r\nm");

  TSenderInfo button;
  button.Kind = TSenderKind::Button;
  button.Caption = "Ld";
  button.ClassName = "TButton";
  button.Left = 1;
  button.Top = 2;
  button.Right = 30;
  button.Bottom = 40;
  // Printed as eight hexadecimal digits in capitals with leading zeros, so 0xBEEF appears as
  // 0000BEEF.
  button.Handle = 0xBEEF;
  button.ProcessId = getpid();
  const std::string proc = ProcessNameByID(getpid());
  EXPECT_FALSE(proc.empty());
  // The parts of a sender description are joined by LF CR, while the report heading uses CR LF.
  // The comparisons are exact, so both orders are fixed here.
  const std::string sep = "\n\r";
  EXPECT_EQ(SenderDescription(&button),
            "полученной от кнопки "_cp + sep + "Заголовок Ld"_cp + sep + "Класс TButton"_cp + sep +
                "Позиция (1:2)-(30:40)"_cp + sep + "Хэндл 0000BEEF"_cp + sep + "Процесс "_cp +
                proc + sep);
  button.Kind = TSenderKind::PopupList;
  EXPECT_EQ(SenderDescription(&button).rfind("полученной от PopupList c именем "_cp + sep, 0), 0u);
  // A sender whose Kind was never set is reported like no sender at all.
  TSenderInfo none;
  EXPECT_EQ(AppExceptionText(&none, "m"), head + ":\r\n\r\nm");
}

TEST_F(AppTest, ExceptionReportClosesOpenReadersAndTheGuardSurvives) {
  WriteFile(dir.file("a.txt"), "1 2\n");
  TCleverInput reader;
  reader.Open(dir.file("a.txt"), "T");
  // Open has entered the reader in the shared list, and through that list the report can close a
  // reader it knows nothing else about.
  ASSERT_EQ(CLINList->Count(), 1);
  Sayer->HookOff();
  Sayer->BoxesOn();
  bool after = false;
  // Guard turns the exception into a report and returns normally. If it let the exception out, the
  // next line would not be reached.
  App->Guard(nullptr, [] { ErrAbs("Нет данных"_cp); });
  after = true;
  EXPECT_TRUE(after);
  EXPECT_FALSE(reader.qOpen);
  EXPECT_EQ(CLINList->Count(), 0);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text,
            "Система Corvesta сообщает об ошибке:\r\n\r\nErrAbs: Нет данных\r\n"_cp);
  // The same path for Fatal: its text carries no "ErrAbs: " in front, and the guard still works
  // after its first use.
  App->Guard(nullptr, [] { App->Fatal("F"); });
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[1].text, "Система Corvesta сообщает об ошибке:\r\n\r\nF\r\n"_cp);
}

// One click, one box: the warnings of one handler (repeats counted) and its exception report.
TEST_F(AppTest, OneHandlerShowsItsWarningsInOneBox) {
  Sayer->HookOff();
  Sayer->BoxesOn();
  App->Guard(nullptr, [] {
    WARNAbs("Header Not Loaded Yet");
    for (int i = 0; i < 2; ++i) WARNAbs("plotter: no picture");
    ErrAbs("stop");
  });
  ASSERT_EQ(boxes.Shown().size(), 1u);
  // The held warnings come first, separated by blank lines, and two equal ones in a row shrink to
  // one with a count. The exception text follows in the same box.
  const std::string& t = boxes.Shown()[0].text;
  EXPECT_EQ(t.find("Header Not Loaded Yet\r\n\r\nplotter: no picture (повторилось 2 раз)"_cp), 0u)
      << t;
  EXPECT_NE(t.find("ErrAbs: stop"), std::string::npos) << t;
}

TEST_F(AppTest, ReaderErrorsGoToTheEditorHook) {
  // Without a hook the call does not fail; it says that the editor is not available.
  CILErrToEditor("e", "f.txt", 3, 4);
  EXPECT_TRUE(SaidSomething(applinks::NotAvailableText("TcvEd.EnterFile")));
  std::vector<std::string> got;
  // Once a hook is set, the message, file, line and position reach it unchanged and in this order.
  applinks::EnterFileHook() = [&](const std::string& t, const std::string& f, int32_t l,
                                  int32_t p) {
    got.push_back(t + "|" + f + "|" + IntStr(l) + "|" + IntStr(p));
  };
  CILErrToEditor("e", "f.txt", 3, 4);
  EXPECT_EQ(got, std::vector<std::string>{"e|f.txt|3|4"});
}

TEST_F(AppTest, KeyboardLayoutSwitches) {
  // A separate object, not App->Keyb. Its switches must change the layout of the platform as well
  // as its own letter, so both are compared.
  TcvKeyb k;
  k.SetRus();
  EXPECT_EQ(k.Layout, 'R');
  EXPECT_EQ(platform::KeyboardLayout(), 0x04190419u);
  EXPECT_EQ(KbLayoutChar(), 'R');
  k.SetEng();
  EXPECT_EQ(k.Layout, 'E');
  EXPECT_EQ(platform::KeyboardLayout(), 0x04090409u);
}

TEST_F(AppTest, BundledRootStartsTheDemoProject) {
  const std::string src = SourceRoot();
  // The case needs the bundled data folder, so it is skipped where the source tree cannot be
  // located.
  if (src.empty()) GTEST_SKIP() << "source root not known";
  // The program runs as <root>/bin/corvesta; nothing is written by Init.
  const std::string data = src + "/data/";
  App->InitFromExe(data + "bin/corvesta");
  EXPECT_EQ(App->sRoot, data);
  EXPECT_EQ(App->sProject, "Demo");
  EXPECT_EQ(App->sProjDir, data + "Projects/Demo/");
  EXPECT_EQ(App->TunCommon->Get("SayerQF"), "1");
  // These entries only have to be there; their values may be edited in the bundled settings
  // without breaking the test.
  EXPECT_FALSE(App->TunCommon->Get("SayerFName").empty());
  EXPECT_FALSE(App->TunPict->Get("clBk").empty());
  EXPECT_FALSE(SaidSomething("cvtunes.ini"));
}
