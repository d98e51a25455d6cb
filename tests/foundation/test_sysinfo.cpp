/*
 * Checks CRC-32 sums, code page conversion, the file history, keyboard and language queries, and
 * the large-page request for thread heaps. The history and keyboard layout tests share one fixture
 * that records what the program says, so they can check messages along with results. Some tests
 * change state of the whole process, such as the keyboard layout, a lock key or LC_ALL, and set it
 * back at their end. Others compare with what the system itself reports through /proc, /sys or the
 * iconv command, and two of them are skipped where that is not available.
 */
#include "support/SinkRecorder.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvSys.h"
#include "platform/SysInfo.h"
#include "support/TestSupport.h"

namespace {

// Builds text from byte values, so the expectations don't depend on the encoding of the source.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

// Captures everything the sink says through its hook.
class SinkTest : public ::testing::Test {
 protected:
  bool SaidContains(const std::string& part) const { return sink.Has(part); }
  testsupport::SinkRecorder sink;
  // An alias of the recorder's own list, so clearing it clears the recorder. It must be declared
  // after sink, because members are initialised in the order of declaration.
  std::vector<std::string>& said = sink.texts;
};

// ---------------------------------------------------------------- CRC-32

TEST(Crc32, StandardCheckValues) {
  struct Case {
    std::string text;
    uint32_t crc;
  } cases[] = {
      {"", 0},
      {"123456789", 0xCBF43926u},
      {"abc", 0x352441C2u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const auto& c : cases) EXPECT_EQ(StrCRC32(c.text), c.crc) << c.text;

  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);  // high bytes taken unsigned
  EXPECT_EQ(BufCRC32(all.data(), all.size()), 0x29058C73u);
  // A null buffer gives 0 even though the length says 10; nothing may be read.
  EXPECT_EQ(BufCRC32(nullptr, 10), 0u);
}

// ---------------------------------------------------------------- code pages

TEST(CodePages, FixedEntriesAndAsciiPassThrough) {
  EXPECT_EQ(StrWinToDos(Bytes({0xA8, 0xE6})), Bytes({0xF0, 0xA6}));  // Ё ж
  EXPECT_EQ(StrDosToWin(Bytes({0xF0, 0xA6})), Bytes({0xE8, 0xE6}));
  // Some characters have no equal in the other page and become plain ASCII: 0xAB turns into 0x3C.
  // They can't be turned back, so only letters and ASCII are used in the round trip below.
  EXPECT_EQ(StrWinToDos(Bytes({0x85, 0xB9, 0xAB})), Bytes({0x3A, 0xB9, 0x3C}));  // … № «
  EXPECT_EQ(StrDosToWin(Bytes({0xB0, 0xC5, 0xCD, 0xFF})), Bytes({0x2D, 0x2B, 0x3D, 0xE0}));
  // The lower half must map to itself in both tables, or ordinary text would change.
  for (int b = 0; b < 128; ++b) {
    EXPECT_EQ(WinToDosTable()[b], b);
    EXPECT_EQ(DosToWinTable()[b], b);
  }
  std::string text = "Мир, Hello! 123"_cp;
  EXPECT_EQ(StrDosToWin(StrWinToDos(text)), text);
}

// Runs iconv over Input; false when the command is missing or fails.
bool Iconv(const std::string& From, const std::string& To, const std::string& Input,
           std::string& Output) {
  if (std::system("command -v iconv >/dev/null 2>&1") != 0) return false;
  testsupport::TempDir dir;
  std::string in = dir.file("in.bin"), out = dir.file("out.bin");
  testsupport::WriteFile(in, Input);
  // The quotes let the temporary path contain blanks. Error output is dropped, as the exit code
  // already tells of a failure.
  std::string cmd = "iconv -f " + From + " -t " + To + " < '" + in + "' > '" + out + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return false;
  Output = testsupport::ReadFile(out);
  // Both pages use one byte per character, so another length means characters were lost, and the
  // callers' comparison by index would no longer fit.
  return Output.size() == Input.size();
}

TEST(CodePages, CyrillicLettersAgreeWithIconv) {
  std::string win;  // А..я, Ё, ё in 1251
  for (int b = 0xC0; b <= 0xFF; ++b) win += static_cast<char>(b);
  win += Bytes({0xA8, 0xB8});
  // In 866 the lower-case letters lie in two separate runs, so two loops are needed.
  std::string dos;  // А..п, р..я in 866
  for (int b = 0x80; b <= 0xAF; ++b) dos += static_cast<char>(b);
  for (int b = 0xE0; b <= 0xEF; ++b) dos += static_cast<char>(b);

  std::string winToDos, dosToWin;
  if (!Iconv("CP1251", "CP866", win, winToDos) || !Iconv("CP866", "CP1251", dos, dosToWin))
    GTEST_SKIP() << "iconv with CP1251 and CP866 is not available";
  std::string mine = StrWinToDos(win);
  // The casts stop high bytes from becoming negative, and the + 0 in the message makes the stream
  // print a number instead of a character.
  for (size_t i = 0; i < win.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(mine[i]), static_cast<unsigned char>(winToDos[i]))
        << "1251 byte " << std::hex << (static_cast<unsigned char>(win[i]) + 0);
  mine = StrDosToWin(dos);
  for (size_t i = 0; i < dos.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(mine[i]), static_cast<unsigned char>(dosToWin[i]))
        << "866 byte " << std::hex << (static_cast<unsigned char>(dos[i]) + 0);
}

// ---------------------------------------------------------------- file history

using FileHistory = SinkTest;

TEST_F(FileHistory, LoadReadsRecordsAndSkipsBadLines) {
  testsupport::TempDir dir;
  // Two header lines are skipped, then each line is one record. A $ marks a hexadecimal number,
  // and quotes allow blanks in a name. Of the five records, the ones with kind X, number $G1 and
  // line x are bad, so two remain.
  testsupport::WriteFile(
      dir.file("Enter.txt"),
      "history of positions\nNumber Serial Kind Name Lines Line Col Flags CRC\n"
      "$1A $0 F \"C:\\my docs\\a.txt\" 120 5 7 $1FF $CBF43926\n"
      "$1 $0 X b.txt 1 1 1 $0 $0\n"
      "$1 $0 L \"List title\" 10 2 3 $1 $0\n"
      "$G1 $0 F c.txt 1 1 1 $0 $0\n"
      "$1 $0 M /data/mods 4 x 1 $0 $0\n");
  // The second file is found whatever the case of its name; two header lines give nothing.
  testsupport::WriteFile(dir.file("STACK.TXT"), "header 1\nheader 2\n");

  TFiler filer;
  // The folder is joined to the file name as plain text, so it needs its separator at the end.
  filer.Folder = dir.str() + "/";
  filer.Load();
  EXPECT_EQ(filer.Stack.Count(), 0);
  ASSERT_EQ(filer.Enter.Count(), 2);
  const TFStackRec& a = *filer.Enter.Items(0);
  EXPECT_EQ(a.Number, 0x1A);
  EXPECT_EQ(a.VolumeSerial, 0u);
  EXPECT_EQ(a.Kind, 'F');
  EXPECT_EQ(a.FileName, "C:\\my docs\\a.txt");
  EXPECT_EQ(a.LineCount, 120);
  EXPECT_EQ(a.Line, 5);
  EXPECT_EQ(a.Column, 7);
  EXPECT_EQ(a.Flags, 0xFFu);  // only the low byte is kept
  EXPECT_EQ(a.CRC, 0xCBF43926u);
  EXPECT_EQ(filer.Enter.Items(1)->FileName, "List title");
  EXPECT_EQ(filer.Enter.Items(1)->Kind, 'L');

  // The position in the message counts characters from 1: the X follows the six characters of "$1
  // $0 ".
  EXPECT_TRUE(SaidContains("Ошибка - в позиции 7 в слове <X> должен быть 1 символ из набора "
                           "F,L,M в строке\r\n$1 $0 X b.txt 1 1 1 $0 $0"_cp));
  EXPECT_TRUE(SaidContains("Ошибка в 16-ричном числе <$G1> из строки \r\n$G1 $0 F"_cp));
  EXPECT_TRUE(SaidContains("Ошибка при чтении номера тек.строки в числе <x> из строки "_cp));
  // Only the three bad lines are warned about: the line end of the last line adds no line.
  EXPECT_EQ(said.size(), 3u);

  // A folder given without its trailing separator: its last part prefixes the file names, so
  // the files inside it are not the history files.
  std::filesystem::create_directory(dir.path() / "h");
  testsupport::WriteFile(dir.file("h/Enter.txt"), "1\n2\n$1 $0 F a.txt 1 1 1 $0 $0\n");
  testsupport::WriteFile(dir.file("HENTER.TXT"), "1\n2\n$2 $0 F b.txt 1 1 1 $0 $0\n");
  TFiler bare;
  // The folder text and the file name join to "hEnter.txt", which matches HENTER.TXT without
  // regard to case. No stack file of that kind exists, and loading must put up with that.
  bare.Folder = dir.str() + "/h";
  EXPECT_NO_THROW(bare.Load());
  ASSERT_EQ(bare.Enter.Count(), 1);
  EXPECT_EQ(bare.Enter.Items(0)->FileName, "b.txt");
}

TEST_F(FileHistory, LineFieldErrors) {
  // Each line spoils one field: a serial number too large, a line count beyond 32 bits, a column
  // that is no number, a $ without digits, and a missing CRC.
  struct Case {
    std::string line, message;
  } cases[] = {
      {"1 $FFFFFFFFFFFFFFFFF F a 1 1 1 $0 $0", "Ошибка в 16-ричном числе <"_cp},
      {"1 0 F a 99999999999 1 1 $0 $0", "Ошибка при чтении числа строк числе <"_cp},
      {"1 0 F a 1 1 -x $0 $0", "Ошибка при чтении тек.позиции в числе <"_cp},
      {"1 0 F a 1 1 1 $ $0", "Ошибка при чтении байта в 16-ричном виде в числе <"_cp},
      {"1 0 F a 1 1 1 $0", "Ошибка при чтении 16-ричного числа (CRC) <"_cp},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so a message left from an earlier line can't satisfy the check.
    said.clear();
    EXPECT_EQ(StrToFStackRec(c.line), nullptr) << c.line;
    EXPECT_TRUE(SaidContains(c.message)) << c.line;
  }
  // Shows what is accepted: a negative number, hexadecimal with $ or 0x, a kind word of which only
  // the first letter counts, and -1 as a CRC, which wraps to 0xFFFFFFFF.
  auto r = StrToFStackRec("-5 $FFFFFFFF Mx b 0 0 0 0x10 -1");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Number, -5);
  EXPECT_EQ(r->VolumeSerial, 0xFFFFFFFFu);
  EXPECT_EQ(r->Kind, 'M');
  EXPECT_EQ(r->Flags, 0x10u);
  EXPECT_EQ(r->CRC, 0xFFFFFFFFu);
}

TEST_F(FileHistory, PushEnterFindAndPop) {
  TFiler filer;
  filer.Number = 3;
  // The block in braces is line, column, CRC and flags. Each push adds a record to Stack and also
  // adds or updates the entry of that name in Enter.
  filer.PushFile('F', "b.txt", 10, {2, 3, 0xAB, 1});
  filer.PushFile('M', "B.txt", 20, {4, 5, 0, 0});
  filer.PushFile('F', "b.txt", 11, {6, 7, 0xCD, 0});

  // One entry per name, in byte order ("B" before "b"); the second push of b.txt updated it.
  ASSERT_EQ(filer.Enter.Count(), 2);
  EXPECT_EQ(filer.Enter.Items(0)->FileName, "B.txt");
  EXPECT_EQ(filer.Enter.Items(1)->FileName, "b.txt");
  TFPosBlock block;
  EXPECT_TRUE(filer.FindEnter("b.txt", block));
  EXPECT_EQ(block.Line, 6);
  EXPECT_EQ(block.Column, 7);
  EXPECT_EQ(block.CRC, 0xCDu);
  // A failed search clears the block, so the values of the search before it don't linger.
  EXPECT_FALSE(filer.FindEnter("never.txt", block));
  EXPECT_EQ(block.Line, 0);
  EXPECT_EQ(block.Column, 0);
  EXPECT_EQ(block.CRC, 0u);

  ASSERT_EQ(filer.Stack.Count(), 3);
  // Stack keeps every push, including both of b.txt, and gives the last one back first. Once it is
  // empty, the result is null.
  auto top = filer.PopFile();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->Line, 6);
  EXPECT_EQ(top->LineCount, 11);
  EXPECT_EQ(top->Number, 3);
  EXPECT_EQ(filer.PopFile()->Kind, 'M');
  EXPECT_EQ(filer.PopFile()->Line, 2);
  EXPECT_EQ(filer.PopFile(), nullptr);
}

TEST_F(FileHistory, SetDataDriveAndMissingRecord) {
  TFStackRec r;
  // The drive is stored as a lower-case letter; a path without a drive letter stores 0.
  TFStackRec::SetData(&r, 1, 'F', "C:\\data\\a.txt", 5, {1, 2, 3, 4});
  EXPECT_EQ(r.Drive, 'c');
  EXPECT_EQ(r.VolumeSerial, 0u);
  EXPECT_EQ(r.Flags, 4u);
  TFStackRec::SetData(&r, 1, 'F', "/data/a.txt", 5, {});
  EXPECT_EQ(r.Drive, 0);
  // With no record to fill, the call says so and does nothing else.
  TFStackRec::SetData(nullptr, 1, 'F', "x", 0, {});
  EXPECT_TRUE(SaidContains("VFSRec Not Assigned!!!"));
}

// ---------------------------------------------------------------- system information

using SystemInfo = SinkTest;

TEST_F(SystemInfo, KeyboardLayoutLetters) {
  // The layout belongs to the whole process, so it is kept here and set back at the end.
  uint32_t saved = platform::KeyboardLayout();
  Sayer->WarnOn();
  EXPECT_EQ(platform::LoadKeyboardLayout("00000419"), 0x04190419u);
  EXPECT_EQ(KbLayoutChar(), 'R');
  platform::LoadKeyboardLayout("00000409");
  EXPECT_EQ(KbLayoutChar(), 'E');
  // Only the low half, 0x0419, decides the language; the high half differs from the usual layout
  // and must not matter.
  platform::SetKeyboardLayout(0xF0010419u);
  EXPECT_EQ(KbLayoutChar(), 'R');
  EXPECT_TRUE(said.empty());

  platform::SetKeyboardLayout(0x04070407u);  // German
  // Neither Russian nor English: the answer is a blank, and one message is said.
  EXPECT_EQ(KbLayoutChar(), ' ');
  ASSERT_EQ(said.size(), 1u);
  // Only the beginning is compared, because the rest depends on the language of the system the
  // test runs on.
  EXPECT_EQ(said[0].rfind("язык в активном окне не русский, (код $419) и не английский, (код "
                          "$409),\r\nТекущий код=GetKeyboardLayout=$04070407\r\nТекущий язык по "
                          "умолчанию = "_cp,
                          0),
            0u);
  EXPECT_NE(said[0].find(" SystemDefaultLangID=$"), std::string::npos);
  platform::SetKeyboardLayout(saved);
}

TEST(SystemInfoPlain, LockKeysLanguageProcessAndDrive) {
  EXPECT_EQ(CapsLockState(), 'D');
  platform::SetLockKeyOn('C', true);
  // The state is a letter, 'U' when the lock is on and 'D' when it is off. NumLock stays apart
  // from CapsLock, and an unknown key counts as off.
  EXPECT_EQ(CapsLockState(), 'U');
  EXPECT_EQ(KeyLockState('N'), 'D');
  EXPECT_EQ(KeyLockState('Q'), 'D');
  platform::SetLockKeyOn('C', false);

  // The encoding after the dot is ignored. de_LU gets the general German code 0x0407, C and POSIX
  // count as US English, and an unknown language gives 0.
  struct Case {
    const char* locale;
    uint16_t id;
  } cases[] = {{"ru_RU.UTF-8", 0x0419}, {"en_GB.UTF-8", 0x0809}, {"de_AT", 0x0C07},
               {"de_LU", 0x0407},       {"C", 0x0409},           {"POSIX", 0x0409},
               {"xx_YY", 0}};
  for (const auto& c : cases) EXPECT_EQ(platform::LanguageOfLocale(c.locale).Id, c.id) << c.locale;

  const char* old = std::getenv("LC_ALL");
  // Copied at once, because setenv may make the pointer from getenv invalid. After that, old is
  // used only to tell whether the variable was set, so that it can be removed again if it was not.
  std::string saved = old ? old : "";
  setenv("LC_ALL", "ru_RU.UTF-8", 1);
  EXPECT_EQ(SystemLanguageText(), "Russian (Russia) SystemDefaultLangID=$0419");
  if (old) setenv("LC_ALL", saved.c_str(), 1);
  else unsetenv("LC_ALL");

  std::string exe = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  // The expected name comes from the link to the running program, so the test doesn't depend on
  // what the binary is called. A number with no process behind it gives an empty name.
  EXPECT_EQ(ProcessNameByID(getpid()), exe);
  EXPECT_EQ(ProcessNameByID(0), "");
  EXPECT_EQ(ProcessNameByID(0x7FFFFFF0), "");
  EXPECT_EQ(VolumeSerial('C'), 0u);
}

}  // namespace

namespace {

// The "VmFlags" line of the mapping of this process that holds At (empty when none does).
std::string VmFlagsOf(uintptr_t At) {
  std::ifstream maps("/proc/self/smaps");
  std::string line;
  bool in = false;
  // Each mapping starts with a line holding its address range, followed by lines of named fields.
  // Whether At lies in the range is remembered until the next such line, so the VmFlags line that
  // is returned belongs to the right mapping.
  while (std::getline(maps, line)) {
    uintptr_t from = 0, to = 0;
    // In a range line the first colon comes in the device number, after both addresses; in a field
    // line such as VmFlags it comes within the first few characters.
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > 8) {
      in = At >= from && At < to;
    } else if (in && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return {};
}

}  // namespace

// A worker's heap is asked for large pages: the blocks it makes afterwards lie in a mapping
// advised so (flag "hg"), and the main thread's heap is left as it is.
TEST(SysInfo, AWorkersHeapIsAskedForLargePages) {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string m;
  // The system puts the mode in force in square brackets. An unreadable file leaves the text
  // empty, which also skips the test.
  std::getline(mode, m);
  if (m.empty() || m.find("[never]") != std::string::npos)
    GTEST_SKIP() << "the system gives no large pages";
  std::string flags;
  // A thread of its own is needed, as the request concerns the heap of the calling thread. join
  // comes before flags is read, so the captured reference is no longer being written.
  std::thread([&] {
    platform::ThreadHeapInLargePages();
    platform::ThreadHeapInLargePages();  // a second call on the same heap changes nothing
    // Made after the request, and small enough that malloc takes it from the heap instead of
    // giving it a mapping of its own.
    void* b = std::malloc(1000);
    flags = VmFlagsOf(reinterpret_cast<uintptr_t>(b));
    std::free(b);
  }).join();
  EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
  // The same call on the main thread must have no effect.
  platform::ThreadHeapInLargePages();
  void* b = std::malloc(1000);
  const std::string main = VmFlagsOf(reinterpret_cast<uintptr_t>(b));
  std::free(b);
  // Without this, a mapping that was not found would pass the next check, since an empty text has
  // no flag either.
  EXPECT_FALSE(main.empty());
  EXPECT_EQ(main.find(" hg"), std::string::npos) << main;
}
