/*
 * Reads structured text line by line and word by word, and reports errors by the place in the
 * source file. A load fills the inherited line list, after which comments can be cut and include
 * files spliced in; NextLine then copies a line into Line, where the word, number, key and table
 * methods move Pos. CurLine counts from 0 and stands at -1 before the first line, while Pos and
 * WordStart are 1-based columns. SrcLineNo_, SrcColOfs_ and ListSrc run parallel to the lines and
 * remember where each came from, so code that changes the lines must change them too. Comment and
 * variable markers have to be set after a load, because loading resets them.
 */
#include "foundation/cvCIL.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "foundation/cvFile.h"
#include "foundation/cvLit.h"
#include "foundation/cvSL.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "platform/FileErr.h"

namespace {

const std::string CRLF = "\r\n";


// Number of characters TrimCtl takes off the front.
int32_t LeadingCtl(const std::string& S) {
  // The cast to unsigned char is needed: where char is signed, a byte above 127 would be negative
  // and be counted as a control character.
  size_t b = 0;
  while (b < S.size() && static_cast<unsigned char>(S[b]) <= ' ') ++b;
  return static_cast<int32_t>(b);
}

std::string Slashed(const std::string& S) {
  std::string r = S;
  for (char& c : r)
    if (c == '\\') c = '/';
  return r;
}

// Folder part of a name, with its trailing separator; empty when the name has none.
std::string FolderPart(const std::string& Name) {
  // "C:/data/a.txt" gives "C:/data/", and "D:a.txt" gives "D:", as the colon counts as a separator
  // too.
  size_t p = Name.find_last_of("/\\:");
  return p == std::string::npos ? std::string() : Name.substr(0, p + 1);
}

bool HasFolderPart(const std::string& Name) {
  return Name.find_first_of("/\\:") != std::string::npos;
}

bool FileExistsCIL(const std::string& Name) {
  return !Name.empty() && platform::IsRegularFile(Name);
}

// True when both names lead to the same file on disk.
bool SameFile(const std::string& A, const std::string& B) {
  // The error_code form makes a failed lookup, for instance of a name that does not exist, count
  // as a different file instead of throwing.
  std::error_code ec;
  bool same = std::filesystem::equivalent(platform::SysPath(A), platform::SysPath(B), ec);
  return !ec && same;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading and resetting

TCIL::~TCIL() {
  Reset();
  LSFNam.reset();
  ListSrc.reset();
}

// Common start of the loaders. Variables, include state and line and variable markers go back to
// their defaults, but the block comment markers carry over from one load to the next. Loaded stays
// false until the loader has finished, so the reading methods give nothing before that.
void TCIL::Prepare(const std::string& Name, const std::string& Capt) {
  CommentMarker = "!";
  VarDefMarker.clear();
  VarRefMarker.clear();
  FileName = Name;
  Caption = Capt;
  IncludeMode = false;
  LSFNam.reset();
  ListSrc.reset();
  // A text taken from a list has no folder of its own, so its includes start without one.
  IncFolder = (Name == "StringList") ? std::string() : FolderPart(Name);
  Vars = std::make_unique<TStringList>();
  Loaded = false;
}

// After the lines were replaced by a file's lines: each line stands at its own place.
void TCIL::AfterLinesReplaced() {
  SrcLineNo_.resize(static_cast<size_t>(Count()));
  SrcColOfs_.assign(static_cast<size_t>(Count()), 0);
  for (int i = 0; i < Count(); ++i) SrcLineNo_[static_cast<size_t>(i)] = i + 1;
}

void TCIL::Load(const std::string& AFileName, const std::string& ACaption) {
  // Files are opened under the name with forward slashes; messages about a missing or empty file
  // show the name as the caller wrote it.
  const std::string name = Slashed(AFileName);
  if (!FileExistsCIL(name))
    ErrAbs("CIL.Load-Err: Нет входного файла данных <"_cp + AFileName + "> [" + ACaption + "]!");
  Prepare(name, ACaption);
  LoadFromFile(name);
  AfterLinesReplaced();
  Line.clear();
  Pos = 1;
  WordStart = 0;
  WordCount = 0;
  // An empty file is only warned about and leaves Loaded false, so later reads give empty words
  // and zeros instead of stopping.
  if (Count() == 0) {
    WARN("CIL.Load(" + AFileName + ")[" + ACaption + "] файл ПУСТ!"_cp);
    return;
  }
  Loaded = true;
  CurLine = -1;
}

void TCIL::Load1(const std::string& AFileName) { Load(AFileName, std::string()); }

// The list's lines are appended to those already held, and a null list is treated like an empty
// one.
void TCIL::LoadSL(const std::string& ACaption, const TStringList* SL) {
  Prepare("StringList", ACaption);
  // Measured before any line is added, since adding changes Count(). If the source arrays match,
  // they grow along with the lines: with two lines held, the first new one gets number 3.
  const bool inStep = SourcesInStep();
  const int before = Count();
  if (SL)
    for (int i = 0; i < SL->Count(); ++i) Add((*SL)[i]);
  if (inStep) {
    for (int i = before; i < Count(); ++i) {
      SrcLineNo_.push_back(i + 1);
      SrcColOfs_.push_back(0);
    }
  }
  Line.clear();
  Pos = 1;
  WordStart = 0;
  WordCount = 0;
  if (!SL || SL->Count() == 0) {
    WARN("CIL.LoadSL(" + FileName + ")[" + ACaption + "] список строк ПУСТ!"_cp);
    return;
  }
  Loaded = true;
  CurLine = -1;
}

// Keeps the lines up to and including the first that contains StopKey; an empty key reads the
// whole file.
void TCIL::LoadAndTrunc(const std::string& AFileName, const std::string& StopKey) {
  const std::string name = Slashed(AFileName);
  if (!FileExistsCIL(name))
    ErrAbs("CIL.LoadAndTrunc-Err: Нет входного файла данных ["_cp + AFileName + "]!");
  Prepare(name, std::string());
  Clear();
  TTextFile F;
  TxtOpen(F, 0, name);
  do {
    std::string s = F.ReadLn();
    Add(s);
    if (!StopKey.empty() && s.find(StopKey) != std::string::npos) break;
  } while (!F.Eof());
  F.Close();
  AfterLinesReplaced();
  Line.clear();
  Pos = 1;
  WordStart = 0;
  WordCount = 0;
  Loaded = true;
  CurLine = -1;
}

// Drops the names, the variables and the loaded state but leaves the lines; Unload removes those
// and their source places as well.
void TCIL::Reset() {
  FileName.clear();
  Caption.clear();
  IncFolder.clear();
  Line.clear();
  Loaded = false;
  Vars.reset();
}

void TCIL::Unload() {
  Reset();
  Clear();
  SrcLineNo_.clear();
  SrcColOfs_.clear();
}

// ---------------------------------------------------------------------------------------------
// Comments and empty lines

void TCIL::DelComments() {
  // This changes the stored lines, unlike CutComment, which shortens only the working copy in
  // Line.
  if (!CommentMarker.empty()) SLCutAfter(this, CommentMarker);
}

void TCIL::SetDelComments(const std::string& Marker) {
  SetComment(Marker);
  DelComments();
}

// Only remembers the markers. Include also applies them to each file it reads, so they have to be
// set before it is called.
void TCIL::SetBlockComment(const std::string& OpenMarker, const std::string& CloseMarker) {
  BlockOpen = OpenMarker;
  BlockClose = CloseMarker;
}

void TCIL::DelBlockComments() {
  if (!BlockOpen.empty() && !BlockClose.empty()) SLCutBetween(this, BlockOpen, BlockClose);
}

void TCIL::DelEmptyLines() {
  // Both checks must come before the list is cleared, while Count() still matches the old arrays.
  const bool inStep = SourcesInStep();
  const bool srcInStep = ListSrc && ListSrc->size() == static_cast<size_t>(Count());
  TStringList kept;
  std::vector<int32_t> lineNo, colOfs, src;
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = (*this)[i];
    std::string t = TrimCtl(s);
    if (t.empty()) continue;
    const size_t k = static_cast<size_t>(i);
    if (inStep) {
      lineNo.push_back(SrcLineNo_[k]);
      // Blanks cut from the front are added to the column offset, so errors still give the column
      // in the file. "   X 5" is kept as "X 5" with offset 3, and the 5 at column 3 is reported at
      // column 6.
      colOfs.push_back(SrcColOfs_[k] + LeadingCtl(s));
    }
    if (srcInStep) src.push_back((*ListSrc)[k]);
    kept.Add(t);
  }
  Clear();
  AddStrings(kept);
  if (inStep) {
    SrcLineNo_ = std::move(lineNo);
    SrcColOfs_ = std::move(colOfs);
  } else {
    // Stale source arrays are emptied, because their size might happen to equal the new number of
    // lines and then look valid.
    SrcLineNo_.clear();
    SrcColOfs_.clear();
  }
  if (srcInStep) *ListSrc = std::move(src);
}

// Only the sizes are compared. Lines added or removed without touching the arrays switch source
// tracking off, and ErrText then falls back on counting lines.
bool TCIL::SourcesInStep() const {
  return SrcLineNo_.size() == static_cast<size_t>(Count()) &&
         SrcColOfs_.size() == static_cast<size_t>(Count());
}

// ---------------------------------------------------------------------------------------------
// Include files

void TCIL::Include(const std::string& FolderMarker, const std::string& FolderEnd,
                   const std::string& IncMarker, const std::string& IncEnd) {
  // The first call makes the loaded file number 0 in LSFNam and marks every present line as coming
  // from it. Later calls go on with the same lists, so a file taken by an earlier call is still
  // known.
  if (!IncludeMode) {
    IncludeMode = true;
    LSFNam = std::make_unique<TStringList>();
    LSFNam->Add(ExpandFileName(FileName));
    ListSrc = std::make_unique<std::vector<int32_t>>(static_cast<size_t>(Count()), 0);
  }
  if (!LSFNam) LSFNam = std::make_unique<TStringList>();
  if (!ListSrc) ListSrc = std::make_unique<std::vector<int32_t>>();
  // Lines a caller added since count as lines of the loaded file.
  ListSrc->resize(static_cast<size_t>(Count()), 0);
  const bool inStep = SourcesInStep();
  if (!inStep) {
    SrcLineNo_.clear();
    SrcColOfs_.clear();
  }

  int i = 0;
  while (i < Count()) {
    const std::string L = (*this)[i];

    if (!FolderMarker.empty()) {
      // The folder is set before the include marker is looked for, so it already holds for an
      // include on the same line. It stays in force for the lines after it, also past the end of
      // an included file that set it. An empty value, or a missing end marker, changes nothing.
      const size_t p = L.find(FolderMarker);
      if (p != std::string::npos) {
        std::string rest = L.substr(p + FolderMarker.size());
        std::string value;
        if (FolderEnd.empty()) {
          value = TrimCtl(rest);
        } else {
          const size_t q = rest.find(FolderEnd);
          if (q != std::string::npos) value = TrimCtl(rest.substr(0, q));
        }
        if (!value.empty()) IncFolder = ExpandFileName(Slashed(value));
      }
    }

    const int32_t p = IncMarker.empty() ? 0 : PosWord(IncMarker, L);
    if (p > 0) {
      // p is 1-based and after is the 0-based place behind the marker. With p = 1 and a marker of
      // 6 characters, after is 6 and the name starts at column 7.
      const size_t after = static_cast<size_t>(p - 1) + IncMarker.size();
      const std::string rest = L.substr(after);
      std::string value;
      // An include marker without its end marker leaves the line as ordinary text.
      bool closed = true;
      if (IncEnd.empty()) {
        value = TrimCtl(rest);
      } else {
        const size_t q = rest.find(IncEnd);
        if (q == std::string::npos)
          closed = false;
        else
          value = TrimCtl(rest.substr(0, q));
      }
      if (closed && !value.empty()) {
        // A name with a folder part is used by itself; only a bare name is looked up in IncFolder.
        std::string name = HasFolderPart(value) ? ExpandFileName(Slashed(value))
                                                : Slashed(PathJoin(IncFolder, value));
        name = TrimCtl(name);
        const int32_t column = static_cast<int32_t>(after) + 1;
        if (!FileExistsCIL(name)) {
          // Err takes its position from CurLine and WordStart, so they are pointed at the file
          // name in the include line first.
          CurLine = i;
          WordStart = column;
          Err("Include-Файл <"_cp + name + "> не найден!"_cp + CRLF + CRLF + "Папка= <"_cp +
              FolderPart(name) + ">" + CRLF + CRLF);
        }
        // A file is taken once in the whole expansion; the same file under another spelling
        // (a relative name, "..", a link) counts as the same file.
        bool seen = false;
        // Entry 0 is the loaded file itself, so a file that includes itself is caught too.
        for (int k = 0; k < LSFNam->Count() && !seen; ++k) {
          const std::string known = TrimCtl((*LSFNam)[k]);
          seen = known == name || SameFile(known, name);
        }
        if (seen) {
          CurLine = i;
          WordStart = column;
          Err("Include Найдена циклическая ссылка на Файл <"_cp + name + "> !!!");
        }
        // The index in LSFNam is the number stored in ListSrc for each line of this file.
        const int32_t N = LSFNam->Add(name);

        TStringList inc;
        inc.LoadFromFile(name);
        // Comments are cut before the lines are inserted, so the scan sees only what is left of
        // them.
        if (!BlockOpen.empty() && !BlockClose.empty()) SLCutBetween(&inc, BlockOpen, BlockClose);
        if (!CommentMarker.empty()) SLCutAfter(&inc, CommentMarker);

        const size_t at = static_cast<size_t>(i);
        Delete(i);
        ListSrc->erase(ListSrc->begin() + static_cast<std::ptrdiff_t>(at));
        if (inStep) {
          SrcLineNo_.erase(SrcLineNo_.begin() + static_cast<std::ptrdiff_t>(at));
          SrcColOfs_.erase(SrcColOfs_.begin() + static_cast<std::ptrdiff_t>(at));
        }
        for (int j = 0; j < inc.Count(); ++j) {
          Insert(i + j, inc[j]);
          ListSrc->insert(ListSrc->begin() + static_cast<std::ptrdiff_t>(at) + j, N);
          if (inStep) {
            SrcLineNo_.insert(SrcLineNo_.begin() + static_cast<std::ptrdiff_t>(at) + j, j + 1);
            SrcColOfs_.insert(SrcColOfs_.begin() + static_cast<std::ptrdiff_t>(at) + j, 0);
          }
        }
        continue;  // the scan goes on from the first inserted line
      }
    }
    ++i;
  }
}

std::string TCIL::IncludeFileNam(int32_t N) {
  // Number 0 gives the name used for loading, not the expanded form kept as entry 0 of the list.
  if (N == 0 || !IncludeMode) return FileName;
  if (!LSFNam) ErrAbs("TCIL.IncludeFileNam <" + FileName + "> - список LSFNam Not Assigned!"_cp);
  if (N < 0 || N >= LSFNam->Count())
    ErrAbs("TCIL.IncludeFileNam <" + FileName + "> - список LSFNam содержит "_cp +
           IntStr(LSFNam->Count()) + " значений, а затребован файл №"_cp + IntStr(N) + "!");
  return (*LSFNam)[N];
}

int32_t TCIL::IncludeFileNum(int32_t LineIndex) {
  if (!IncludeMode) return 0;
  if (!ListSrc) ErrAbs("TCIL.IncludeFileNum <" + FileName + "> - список ListSrc Not Assigned!"_cp);
  if (LineIndex < 0 || static_cast<size_t>(LineIndex) >= ListSrc->size())
    ErrAbs("TCIL.IncludeFileNum <" + FileName + "> - список ListSrc содержит "_cp +
           IntStr(static_cast<int32_t>(ListSrc->size())) + " значений, строк в тексте "_cp +
           IntStr(Count()) + ", а затребована строка №"_cp + IntStr(LineIndex) + "!");
  return (*ListSrc)[static_cast<size_t>(LineIndex)];
}

// Gives the 1-based place of a line among the lines still held from file N. With ListSrc 0,1,1,0
// the last line is number 2 of file 0, since the replaced include line is no longer counted;
// ErrText therefore prefers SrcLineNo_ and uses this count only when that is out of step.
int32_t TCIL::IncludeFileNS(int32_t LineIndex, int32_t N) {
  if (IncludeFileNum(LineIndex) != N)
    ErrAbs("TCIL.IncludeFileNS <" + FileName + "> - строка № "_cp + IntStr(LineIndex) +
           " должна указывать на IncludeFile №"_cp + IntStr(N) + " !!!");
  if (!ListSrc) return LineIndex + 1;  // outside include mode every line is the file's own
  int32_t k = 0;
  for (int32_t j = 0; j <= LineIndex; ++j)
    if ((*ListSrc)[static_cast<size_t>(j)] == N) ++k;
  return k;
}

// ---------------------------------------------------------------------------------------------
// Variables

void TCIL::SetVarMarkers(const std::string& DefMarker, const std::string& RefMarker) {
  VarDefMarker = DefMarker;
  VarRefMarker = RefMarker;
}

// Each variable is kept as one line "Name Value", so a name cannot contain a blank. An empty value
// is ignored: it neither creates a variable nor clears an existing one, while a new value replaces
// the old line.
void TCIL::SetVar(const std::string& Name, const std::string& Value) {
  if (Name.empty() || Value.empty()) return;
  if (!Vars) Vars = std::make_unique<TStringList>();
  const std::string line = Name + " " + Value;
  for (int i = 0; i < Vars->Count(); ++i) {
    const std::string& s = (*Vars)[i];
    if (s.substr(0, s.find(' ')) == Name) {
      Vars->Put(i, line);
      return;
    }
  }
  Vars->Add(line);
}

void TCIL::SetVars(const TStringList* SL) {
  if (!SL) return;
  for (int i = 0; i < SL->Count(); ++i) {
    const std::string& s = (*SL)[i];
    const size_t b = s.find(' ');
    if (b == std::string::npos) continue;  // a name without a value sets nothing
    SetVar(s.substr(0, b), TrimCtl(s.substr(b + 1)));
  }
}

// An empty result means the variable is not set, as SetVar stores no empty values; SubstituteVars
// relies on this.
std::string TCIL::GetVar(const std::string& Name) const {
  if (Name.empty() || !Vars) return std::string();
  for (int i = 0; i < Vars->Count(); ++i) {
    const std::string& s = (*Vars)[i];
    const size_t b = s.find(' ');
    if (s.substr(0, b) == Name) return b == std::string::npos ? std::string() : TrimCtl(s.substr(b + 1));
  }
  return std::string();
}

void TCIL::ErrVars(const std::string& Head) {
  Err(Head + "\n\r" + SListToStr(Vars.get()));
}

void TCIL::SubstituteVars() {
  // Without a definition marker references are not replaced either, even if a reference marker is
  // set.
  if (VarDefMarker.empty() || Line.empty()) return;
  size_t p = Line.find(VarDefMarker);
  if (p != std::string::npos) {
    // One line may hold several definitions. With the marker "@@", "@@N=5 @@M=7" sets N to 5 and M
    // to 7. Each definition runs to the next marker, and only its first '=' is turned into a
    // blank, so a value may itself contain one.
    while (p != std::string::npos) {
      const size_t start = p + VarDefMarker.size();
      const size_t next = Line.find(VarDefMarker, start);
      std::string def = Line.substr(start, next == std::string::npos ? std::string::npos
                                                                     : next - start);
      const size_t eq = def.find('=');
      if (eq != std::string::npos) def[eq] = ' ';
      const size_t b = def.find(' ');
      const std::string name = def.substr(0, b);
      const std::string value = b == std::string::npos ? std::string() : TrimCtl(def.substr(b + 1));
      SetVar(name, value);
      p = next;
    }
    // A definition line ends here with its text unchanged. References in its values are stored as
    // written and are resolved only when the variable is used.
    return;
  }
  if (VarRefMarker.empty()) return;
  int32_t passes = 0;
  // The search restarts from the front after each replacement, because a value may contain further
  // references. The pass limit ends values that refer back to themselves.
  while ((p = Line.find(VarRefMarker)) != std::string::npos) {
    const size_t start = p + VarRefMarker.size();
    // A name runs to the next blank or to the end of the line; no other character ends it.
    const size_t blank = Line.find(' ', start);
    const std::string name =
        Line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
    const std::string value = GetVar(name);
    if (value.empty()) {
      WordStart = static_cast<int32_t>(p) + 1;
      ErrVars("Не найдено значение переменной <"_cp + VarRefMarker + name + ">!");
    }
    if (++passes > MaxVarPasses) {
      WordStart = static_cast<int32_t>(p) + 1;
      ErrVars("Циклическая ссылка в значении переменной <"_cp + VarRefMarker + name + ">!");
    }
    // The length the line will have, checked before the text is built.
    const std::string ref = VarRefMarker + name;
    // Each occurrence takes off the reference and adds the value: a line of 20 with two references
    // of 2 characters and a value of 10 comes to 20 + 8 + 8 = 36. Counting stops once the limit is
    // passed.
    size_t length = Line.size();
    for (size_t q = p; q != std::string::npos && length <= MaxVarLineLength;
         q = Line.find(ref, q + ref.size()))
      length = length - ref.size() + value.size();
    if (length > MaxVarLineLength) {
      WordStart = static_cast<int32_t>(p) + 1;
      Err("Строка после подстановки переменной <"_cp + ref + "> длиннее "_cp +
          IntStr(static_cast<int32_t>(MaxVarLineLength)) + " символов!"_cp);
    }
    Line = ReplaceAll(Line, ref, value);
  }
}

// ---------------------------------------------------------------------------------------------
// Line cursor

void TCIL::CutComment() {
  if (CommentMarker.empty()) return;
  const size_t p = Line.find(CommentMarker);
  if (p != std::string::npos) Line.erase(p);
}

// Moves to the next line and resets the word state. When nothing is left, Line is empty and
// CurLine stays on the last line, so callers test Eof or an empty Line.
void TCIL::AdvanceLine(bool SkipEmpty) {
  Pos = 1;
  WordCount = 0;
  WordStart = 0;
  Line.clear();
  if (!Loaded) return;
  if (CurLine < -1) CurLine = -1;
  while (CurLine < Count() - 1) {
    ++CurLine;
    Line = (*this)[CurLine];
    // The comment goes first, so a variable reference inside it is not looked up and cannot raise
    // an error.
    CutComment();
    SubstituteVars();
    if (!SkipEmpty || !TrimCtl(Line).empty()) return;
    Line.clear();
  }
}

void TCIL::NextLine() { AdvanceLine(true); }

void TCIL::NextLineRaw() { AdvanceLine(false); }

// Counts raw lines, empty ones included, and stops early at the end of the text.
void TCIL::SkipLines(int32_t N) {
  for (int32_t k = 0; k < N && CurLine < Count() - 1; ++k) NextLineRaw();
}

void TCIL::GotoLine(int32_t N) {
  // N is 1-based, and the cursor is put one line before it so that the next read takes line N: N =
  // 5 gives CurLine = 3, and the read then takes index 4. An N of 1 or less goes to the start, one
  // past the end to the last line, where Eof is true.
  int32_t c = N - 2;
  if (c > Count() - 1) c = Count() - 1;
  if (c < -1) c = -1;
  CurLine = c;
  Line.clear();
  Pos = 1;
  WordCount = 0;
  WordStart = 0;
}

bool TCIL::FindKey(const std::string& Key) {
  // An empty key is in no line: the search runs to the end like any key that is absent.
  auto at = [&] { return Key.empty() ? std::string::npos : Line.find(Key); };
  for (;;) {
    // The search begins at the line after the current one. If nothing is loaded CurLine does not
    // move, and comparing it with the earlier value ends the loop.
    const int32_t before = CurLine;
    NextLine();
    if (at() != std::string::npos) break;
    if (CurLine >= Count() - 1 || CurLine == before) break;  // the end, or nothing to read
  }
  const size_t p = at();
  if (p == std::string::npos) return false;
  // Pos is put just behind the key: for "N Key 5" and "Key", p = 2 gives Pos = 6, so the next
  // GetWord reads what follows.
  Pos = static_cast<int32_t>(p + Key.size()) + 1;
  return true;
}

bool TCIL::Eof() {
  if (!Loaded) {
    WARN("CIL.EOF(" + FileName + ") - файл не открыт!"_cp);
    return true;
  }
  // True as soon as the last line is the current one, so a loop tests this before calling
  // NextLine. With only empty lines left it is still false, and NextLine then ends with an empty
  // Line.
  return CurLine >= Count() - 1;
}

void TCIL::Rewind() {
  Pos = 1;
  WordStart = 1;
  WordCount = 0;
}

// Searches from the start of the line whatever the position was, and returns at the first match,
// so reading can go on from there.
bool TCIL::HasWord(const std::string& Word) {
  Rewind();
  for (;;) {
    const std::string w = GetWord();
    if (w.empty()) return false;
    if (w == Word) return true;
  }
}

// ---------------------------------------------------------------------------------------------
// Words and numbers

std::string TCIL::GetWord() {
  if (!Loaded) return std::string();
  // Counts calls, including those that find no further word; WordToReal quotes the number in its
  // message.
  ++WordCount;
  return ScanLineWord(Line, Pos, WordStart);
}

std::string TCIL::GetRest() {
  if (!Loaded) return std::string();
  const int32_t len = static_cast<int32_t>(Line.size());
  if (Pos < 1) Pos = 1;
  std::string r = Pos <= len ? Line.substr(static_cast<size_t>(Pos - 1)) : std::string();
  // Placed behind the end, so further reads on this line find nothing.
  Pos = len + 1;
  return TrimCtl(r);
}

bool TCIL::IsNextChar(char C) const {
  if (!Loaded) return false;
  const int32_t len = static_cast<int32_t>(Line.size());
  // Looks ahead with a local index and leaves Pos alone. Only blanks are skipped, so a tab counts
  // as the next character.
  int32_t j = Pos < 1 ? 1 : Pos;
  while (j <= len && Line[static_cast<size_t>(j - 1)] == ' ') ++j;
  return j <= len && Line[static_cast<size_t>(j - 1)] == C;
}

// Uses up the whole word though only its first character is returned; '\0' means there was no
// word.
char TCIL::GetChar() {
  const std::string w = GetWord();
  return w.empty() ? '\0' : w[0];
}

int32_t TCIL::GetInt() {
  if (!Loaded) return 0;
  const int32_t v = WordToInt(GetWord());
  // Once the number is accepted WordStart is cleared, so a later error points at Pos and not back
  // at this word.
  WordStart = 0;
  return v;
}

// Both limits are allowed values. WordStart is cleared only after the checks, so a range error
// still points at the number; with nothing loaded the result is Minimum.
int32_t TCIL::GetNum(int32_t Minimum, int32_t Maximum) {
  if (!Loaded) return Minimum;
  const std::string w = GetWord();
  const int32_t v = WordToInt(w);
  if (v < Minimum)
    Err("TCIL.GetNum Ошибка - значение <"_cp + w + "> не может быть меньше "_cp +
        IntStr(Minimum));
  if (v > Maximum)
    Err("TCIL.GetNum Ошибка - значение <"_cp + w + "> не может быть больше "_cp +
        IntStr(Maximum));
  WordStart = 0;
  return v;
}

double TCIL::GetReal() {
  if (!Loaded) return 0.0;
  const double v = WordToReal(GetWord());
  WordStart = 0;
  return v;
}

int32_t TCIL::WordToInt(const std::string& Word) {
  int32_t code = 0;
  const int32_t v = ValIntCode(Word, code);
  if (code != 0)
    Err(IntInputErrText(Word, code) + " строка="_cp + CRLF +
        Line + CRLF + "Позиция = "_cp + IntStr(WordStart + code - 1));
  return v;
}

double TCIL::WordToReal(const std::string& Word) {
  // The program writes exponents without a letter, also after a bare point (‘1.+20’).
  const std::string w = ExpLetterFix(Word);
  int32_t code = 0;
  const double v = ValRealPlainCode(w, code);
  if (code != 0) {
    std::string msg = "Ошибка при вводе действительного числа <"_cp + w + "> IErr=" + IntStr(code);
    if (WordCount > 0) msg += " IWord=" + IntStr(WordCount);
    // The scope prefix calls the global function that counts the words of the line; inside the
    // class the plain name is the counter member.
    msg += " NWord=" + IntStr(::WordCount(Line)) + CRLF + "строка=<"_cp + Line + ">";
    Err(msg);
  }
  return v;
}

// Sets the word that stands for a blank value and reads the first one. With "-" as template, "5 -
// 7" gives "5", then NextWord0 gives an empty string and then "7". An empty result can also mean
// the end of the line.
std::string TCIL::GetWord0(const std::string& BlankTpl) {
  if (BlankTpl.empty())
    ErrAbs("TCIL.GetWord0 ERR: sBlankTpl0='' - проветьте код программы!"_cp);
  sBlankTpl0 = BlankTpl;
  return NextWord0();
}

std::string TCIL::NextWord0() {
  if (sBlankTpl0.empty())
    ErrAbs("TCIL.GetWord0 ERR: GetWord0(sBlankTpl0) не был вызван"_cp + CRLF +
           "- проветьте код программы!"_cp);
  const std::string w = GetWord();
  return w == sBlankTpl0 ? std::string() : w;
}

// ---------------------------------------------------------------------------------------------
// Key items

namespace {
// 1-based column just after "Key=" in Line, 0 when absent.
int32_t KeyPos(const std::string& Line, const std::string& Key) {
  // For "N=5 M=7" and key M, p is 4 and the result is 4 + 1 + 2 = 7, the column of the 7. The 2
  // covers the '=' and the change to 1-based columns.
  const size_t p = Line.find(Key + "=");
  return p == std::string::npos ? 0 : static_cast<int32_t>(p + Key.size() + 2);
}
}  // namespace

// A key that is found moves Pos, so reading continues after its value; one that is absent leaves
// the cursor where it was.
std::string TCIL::KeyWord(const std::string& Key) {
  const int32_t p = KeyPos(Line, Key);
  if (p == 0) return std::string();
  Pos = p;
  return GetWord();
}

// The default stands only for an absent key; a value that cannot be read as a number is an error.
double TCIL::KeyReal(const std::string& Key, double Default) {
  const int32_t p = KeyPos(Line, Key);
  if (p == 0) return Default;
  Pos = p;
  return GetReal();
}

int32_t TCIL::KeyInt(const std::string& Key, int32_t Default) {
  const int32_t p = KeyPos(Line, Key);
  if (p == 0) return Default;
  Pos = p;
  return GetInt();
}

char TCIL::KeyChar(const std::string& Key, char Default) {
  const int32_t p = KeyPos(Line, Key);
  if (p == 0) return Default;
  Pos = p;
  return GetChar();
}

// ---------------------------------------------------------------------------------------------
// Table fields

std::string TCIL::TabField(int32_t N) {
  const int32_t len = static_cast<int32_t>(Line.size());
  Pos = 1;
  int32_t steps = 0;
  // Fields count from 0 and each separator ends one, so neighbouring separators enclose an empty
  // field. If a comma separates, "a,,c" has "a" as field 0, an empty field 1 and "c" as field 2.
  while (steps < N && Pos <= len) {
    while (Pos <= len && !IsSepChar(Line[static_cast<size_t>(Pos - 1)])) ++Pos;
    if (Pos <= len) ++Pos;  // over one separator
    ++steps;
  }
  if (steps < N)
    WARN("CIL." + Caption + "(" + FileName + ") В строке таблицы нет поля N\""_cp + IntStr(N));
  const int32_t start = Pos;
  int32_t e = Pos;
  while (e <= len && !IsSepChar(Line[static_cast<size_t>(e - 1)])) ++e;
  // Pos is left at the start of the field, not behind it; TabFieldTrim builds on this to find the
  // first character of the trimmed text.
  Pos = start;
  if (start > len) return std::string();
  return Line.substr(static_cast<size_t>(start - 1), static_cast<size_t>(e - start));
}

std::string TCIL::TabFieldTrim(int32_t N) {
  const std::string f = TabField(N);
  // Skips the characters trimmed off the front, so that Pos and later error messages point at the
  // text itself.
  Pos += LeadingCtl(f);
  return TrimCtl(f);
}

std::string TCIL::TabFieldReq(int32_t N) {
  const std::string f = TabFieldTrim(N);
  if (f.empty()) {
    WordStart = Pos;  // the error points at the empty field
    Err("Пустое поле в таблице. Строка="_cp + CRLF + Line);
  }
  return f;
}

// ---------------------------------------------------------------------------------------------
// Errors

std::string TCIL::ErrText(const std::string& Msg, std::string& ErrFileName, int32_t& ErrLineNo,
                          int32_t& ErrPos) {
  // The start of the last word wins over the current position; zero means no word is to be blamed.
  if (WordStart != 0) Pos = WordStart;
  std::string s = "CIL";
  if (!Caption.empty()) s += "." + Caption;
  s += "-F-" + Msg + CRLF;

  // Where the current line stands in its own file, while that is known.
  const bool known = CurLine >= 0 && SourcesInStep() && CurLine < Count();
  // The offset turns a column of the stored line into one of the source line, making up for blanks
  // removed by DelEmptyLines.
  const int32_t col = Pos + (known ? SrcColOfs_[static_cast<size_t>(CurLine)] : 0);

  if (!IncludeMode) {
    ErrFileName = FileName;
    ErrLineNo = known ? SrcLineNo_[static_cast<size_t>(CurLine)] : CurLine + 1;
    s += "FileName=<" + FileName + ">" + CRLF + " str=" + IntStr(ErrLineNo) + " pos=" + IntStr(col);
  } else {
    // A line without a source entry (added by a caller after the expansion) counts as a line
    // of the loaded file.
    const bool hasSrc = ListSrc && CurLine >= 0 && static_cast<size_t>(CurLine) < ListSrc->size();
    int32_t N = hasSrc ? (*ListSrc)[static_cast<size_t>(CurLine)] : 0;
    const bool validN = N == 0 || (LSFNam && N > 0 && N < LSFNam->Count());
    // An unusable number falls back to the loaded file, so that building this message does not
    // raise another error in IncludeFileNam. IncludeFileNS is skipped in that case for the same
    // reason.
    if (!validN) N = 0;
    if (known)
      ErrLineNo = SrcLineNo_[static_cast<size_t>(CurLine)];
    else if (hasSrc && validN)
      ErrLineNo = IncludeFileNS(CurLine, N);
    else
      ErrLineNo = CurLine + 1;
    ErrFileName = IncludeFileNam(N);
    s += "CIL.File=<" + FileName + ">" + CRLF + "include File=<" + ErrFileName + ">" + CRLF +
         " str=" + IntStr(ErrLineNo) + " pos=" + IntStr(col);
  }
  ErrPos = col;
  return s;
}

void TCIL::Err(const std::string& Msg) {
  PopCursor();
  std::string fn;
  int32_t ln = 0, ps = 0;
  // The text must be built before Unload, which clears the name, the current line and the source
  // arrays it is made from.
  const std::string text = ErrText(Msg, fn, ln, ps);
  if (ErrProc) {
    // ErrProc may throw to leave the reading code. The text is unloaded in that case too, and the
    // exception goes on to the caller.
    try {
      ErrProc(text, fn, ln, ps);
    } catch (...) {
      Unload();
      throw;
    }
  }
  Unload();
  ErrAbs(text);
}

// LineIndex counts from 0 and Column from 1, both in the stored text; ErrText turns them into the
// place in the source file.
void TCIL::ErrAt(int32_t LineIndex, int32_t Column, const std::string& Msg) {
  CurLine = LineIndex;
  Pos = Column;
  WordStart = Column;  // the column given, not that of a word read before
  Err(Msg);
}
