#include "scans/cvFOOps.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "foundation/cvFile.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTempCopy.h"
#include "platform/FileErr.h"
#include "scans/cvFIOut.h"
#include "scans/cvLFIOut.h"
#include "scans/cvMapAlg.h"
#include "scans/cvScanServices.h"

namespace foops {

namespace {
const std::string kNlRn = "\n\r";

std::string Trimmed(const std::string& S) {
  const size_t b = S.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const size_t e = S.find_last_not_of(" \t\r\n");
  return S.substr(b, e - b + 1);
}
}  // namespace

std::vector<std::string>& FOLines() {
  static std::vector<std::string> l;
  return l;
}

std::string FODefinition(const std::vector<std::string>& Lines, const std::string& Name) {
  const std::string want = Trimmed(Name);
  for (const std::string& l : Lines)
    if (Trimmed(l.substr(0, l.find('='))) == want && l.find('=') != std::string::npos) return l;
  return "";
}

namespace {

bool NumberText(const std::string& S) {
  if (S.empty()) return false;
  int32_t code = 0;
  ValRealCode(S, code);
  return code == 0;
}

bool Known(const std::vector<std::string>& L, const std::string& Fn) {
  return std::find(L.begin(), L.end(), Fn) != L.end();
}

std::string Listed(const std::vector<std::string>& L) {
  std::string r;
  for (const std::string& f : L) r += (r.empty() ? "" : ",") + f;
  return r;
}

// The fault of a call Expr (blanks removed), empty when sound; Depth bounds the nesting.
std::string CallFault(const std::string& Expr, int Depth) {
  if (Depth >= kFOMaxNesting) return "<"_cp + Expr + ">: "_cp + FONestingText(Depth + 1);
  const size_t o = Expr.find('(');
  if (o == std::string::npos) return "<"_cp + Expr + ">: нет скобок функции, ожидается имя(аргументы)"_cp;
  const std::string fn = Expr.substr(0, o);
  if (fn.empty()) return "<"_cp + Expr + ">: нет имени функции перед \"(\""_cp;
  int open = 0;
  for (size_t i = o; i < Expr.size(); ++i) {
    open += Expr[i] == '(' ? 1 : Expr[i] == ')' ? -1 : 0;
    if (open == 0 && i + 1 < Expr.size() && Expr[i + 1] != ')')
      return "<"_cp + Expr + ">: текст после закрывающей скобки функции"_cp;
  }
  if (open > 0) return "<"_cp + Expr + ">: не закрыта скобка \"(\""_cp;
  if (Expr.back() != ')') return "<"_cp + Expr + ">: выражение не кончается скобкой \")\""_cp;
  // the arguments between the first "(" and the last ")", split at commas outside brackets
  std::vector<std::string> args(1);
  int depth = 0;
  for (size_t i = o + 1; i + 1 < Expr.size(); ++i) {
    const char c = Expr[i];
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return "<"_cp + Expr + ">: лишняя закрывающая скобка \")\""_cp;
    if (c == ',' && depth == 0)
      args.emplace_back();
    else
      args.back() += c;
  }
  if (depth > 0) return "<"_cp + Expr + ">: не закрыта скобка \"(\""_cp;
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i].empty())
      return "<"_cp + Expr + ">: пустой аргумент "_cp + IntStr(static_cast<int32_t>(i + 1));
  for (const std::string& a : args)
    if (a.find('(') != std::string::npos || a.find(')') != std::string::npos) {
      const std::string f = CallFault(a, Depth + 1);
      if (!f.empty()) return f;
    }
  auto isCall = [](const std::string& A) { return A.find('(') != std::string::npos; };
  std::string form, known;
  bool ok = false;
  if (args.size() == 1) {
    form = "(FO)";
    ok = Known(FOFuncs1(), fn);
    known = Listed(FOFuncs1());
  } else if (args.size() == 2) {
    const bool number = !isCall(args[1]) && (args[1][0] == '$' || NumberText(args[1]));
    form = number ? "(FO,R)" : "(FO1,FO2)";
    ok = Known(number ? FOFuncsC() : FOFuncs2(), fn);
    known = Listed(number ? FOFuncsC() : FOFuncs2());
  } else if (args.size() == 3) {
    form = "(FO1,FO2,R)";
    ok = Known(FOFuncsC2(), fn);
    known = Listed(FOFuncsC2());
    if (ok && !NumberText(args[2]))
      return "<"_cp + Expr + ">: третий аргумент <"_cp + args[2] + "> не число"_cp;
  } else {
    return "<"_cp + Expr + ">: "_cp + IntStr(static_cast<int32_t>(args.size())) +
           " аргументов, функции берут от 1 до 3"_cp;
  }
  if (!ok)
    return "<"_cp + Expr + ">: функции "_cp + fn + form + " нет (есть: "_cp + known + ")";
  return "";
}

}  // namespace

std::string LineFault(const std::string& Line, bool NoTarget) {
  std::string expr = Line;
  if (!NoTarget) {
    const size_t eq = Line.find('=');
    if (eq == std::string::npos) return "<"_cp + Line + ">: нет \"=\" после имени карты"_cp;
    if (Trimmed(Line.substr(0, eq)).empty()) return "<"_cp + Line + ">: нет имени карты перед \"=\""_cp;
    expr = Line.substr(eq + 1);
  }
  expr = DelBlanks(expr);
  if (expr.empty()) return "<"_cp + Line + ">: нет выражения"_cp;
  return CallFault(expr, 0);
}

namespace {

// The chain of a cycle, Names[0] -> .. -> Names[n-1] -> Names[0]; a long one keeps its first and
// last names and says how many it leaves out.
std::string ChainText(const std::vector<const std::string*>& Names) {
  constexpr size_t kEnds = 10;
  std::string r;
  const size_t n = Names.size();
  for (size_t i = 0; i < n; ++i) {
    if (n > 3 * kEnds && i == kEnds) {
      r += "... (пропущено имён: "_cp + IntStr(static_cast<int32_t>(n - 2 * kEnds)) + ") -> ";
      i = n - kEnds;
    }
    r += *Names[i] + " -> ";
  }
  return r + *Names[0];
}

void WarnCycle(const std::string& Name, const std::string& Chain) {
  WARNAbs("Карта <"_cp + Name + "> не может быть рассчитана: её определение в FO.txt "_cp +
          "ссылается само на себя через цепочку "_cp + Chain);
}

// The definitions of FOLines() by name, the first of each (as FODefinition takes it), made when
// a name is first looked up.
class TDefinitions {
 public:
  const std::string* Find(const std::string& Name) {
    const std::vector<std::string>& lines = FOLines();
    if (!made_) {
      made_ = true;
      for (size_t i = 0; i < lines.size(); ++i) {
        const size_t eq = lines[i].find('=');
        if (eq != std::string::npos) at_.try_emplace(Trimmed(lines[i].substr(0, eq)), i);
      }
    }
    const auto d = at_.find(Trimmed(Name));
    return d == at_.end() ? nullptr : &lines[d->second];
  }

 private:
  bool made_ = false;
  std::unordered_map<std::string, size_t> at_;
};

// A defined name reached while a line is evaluated is computed there and then, nested in that
// evaluation, up to these bounds on the names and brackets nested at once on the thread's stack;
// past them the walk's loop takes the definition on (see CalcFO).
constexpr size_t kInPlaceNames = 64;
constexpr int32_t kInPlaceBrackets = 2 * kFOMaxNesting;

// The walk of one CalcFO: the lines on the way, the one asked for first. Path[Top] is the line
// the loop evaluates; those above it are definitions being computed nested in its evaluation.
struct TWalk {
  TDefinitions Defs;
  std::vector<std::pair<std::string, std::string>> Path;  // name (empty: a line), line
  std::unordered_map<std::string, size_t> OnPath;         // a name's place in Path
  std::unordered_set<std::string> Failed;                 // failed, told where it began
  size_t Top = 0;
  int32_t Brackets = 0;  // the nesting of the lines under evaluation, added up
  bool FailureTold = false;

  void Push(const std::string& Name, const std::string& Line) {
    if (!Name.empty()) OnPath[Name] = Path.size();
    Path.emplace_back(Name, Line);
  }
  void Pop() {
    OnPath.erase(Path.back().first);
    Path.pop_back();
  }
};

// The walk of the CalcFO that is evaluating a line on this thread, none outside one.
thread_local TWalk* tWalk = nullptr;

// Thrown where a definition would nest past the bounds: its entry and those of the definitions
// it is nested in stay on the path, the loop evaluates it, then each line below again from its
// start.
struct TNeedsDefinition {};
// Thrown to end the walk: a cycle was told, or a definition failed and the line that reached it
// told where; the lines above end without a word each.
struct TWalkEnded {};

// A definition line evaluated and its result registered (see CalcFO).
TFIOut* EvalLine(const std::string& Line, const std::string& Da, const std::string& Ti,
                 bool& Number) {
  TLFIOut& reg = LFIOReg();
  const size_t eq = Line.find('=');
  const std::string target = Trimmed(Line.substr(0, eq));
  const std::string expr = DelBlanks(Line.substr(eq + 1));
  const int32_t n = FONesting(expr);
  if (n > kFOMaxNesting) {
    WARNAbs("Карта <"_cp + target + "> не может быть рассчитана: "_cp + FONestingText(n));
    return nullptr;
  }
  struct TNested {
    int32_t N;
    TNested(int32_t K) : N(K) {
      if (tWalk) tWalk->Brackets += N;
    }
    ~TNested() {
      if (tWalk) tWalk->Brackets -= N;
    }
  } nested(n);
  int32_t kind = 0;
  std::unique_ptr<TFIOut> m = FOOperN(expr, Da, Ti, kind);
  if (kind != 0) {
    Number = true;
    WARNAbs("НЕ ДОПИСАНО 6843"_cp);
    return nullptr;
  }
  // a fault of form is named as written, also where the evaluation passed over it (text after
  // the closing bracket, a third argument that is no number)
  const std::string fault = LineFault(Line);
  if (!fault.empty()) WARNAbs("Неверная запись "_cp + fault);
  if (!m) return nullptr;
  m->Name = target;
  m->kSoft = 1;
  m->DaNum = '\0';
  m->kLoad |= 8;
  m->MinMaxMean();
  // A definition run again replaces its earlier result (not one that has a place in a file).
  for (int32_t i = reg.Count() - 1; i >= 0; --i) {
    TFIOut* old = reg.Item(i);
    if (old && old->Name == target && FIOutAssigned(old) && old->Da == Da && old->Ti == Ti &&
        old->kSoft == 1 && old->nb0 == 0 && (old->kLoad & 8))
      reg.Remove(old);
  }
  return reg.Add(std::move(m));
}

// The definition Line of Name, reached by the evaluation of the line below it on the path:
// computed nested in that evaluation. A failure returns no map once, so that the evaluation
// that reached it says where ("Карта <..> - что дальше?" for a first operand, "... Карты <..>
// нет в LFIO и вообще нигде!" for a second one); the lines further below end without a word.
TFIOut* Reached(TWalk& W, const std::string& Name, const std::string& Line,
                const std::string& Da, const std::string& Ti) {
  if (W.Failed.count(Name)) return nullptr;
  if (const auto at = W.OnPath.find(Name); at != W.OnPath.end()) {
    std::vector<const std::string*> chain;
    for (size_t i = at->second; i < W.Path.size(); ++i) chain.push_back(&W.Path[i].first);
    WarnCycle(Name, ChainText(chain));
    throw TWalkEnded{};
  }
  W.Push(Name, Line);
  if (W.Path.size() - 1 - W.Top > kInPlaceNames || W.Brackets + FONesting(Line) > kInPlaceBrackets)
    throw TNeedsDefinition{};
  bool number = false;
  TFIOut* m = EvalLine(Line, Da, Ti, number);
  W.Pop();
  if (!m) {
    if (W.FailureTold) throw TWalkEnded{};
    W.FailureTold = true;
  }
  return m;
}

}  // namespace

TFIOut* CalcFO(const std::string& Text, const std::string& Da, const std::string& Ti, bool& Ok,
               bool& Number) {
  Ok = true;
  Number = false;
  TLFIOut& reg = LFIOReg();
  std::string line = Text, root;
  if (Text.find('=') == std::string::npos) {
    const std::string name = Trimmed(Text);
    if (reg.LoadOwnOrME(Da, Ti, name)) return reg.GetFIOutDT(Da, Ti, name);
    const std::string* def = tWalk ? tWalk->Defs.Find(name) : nullptr;
    line = def ? *def : tWalk ? std::string() : FODefinition(FOLines(), name);
    if (line.empty()) {
      WARNAbs("Карта с именем <"_cp + name + ">" + kNlRn +
              "не описана в файле FO.txt и не может быть рассчитана!"_cp);
      Ok = false;
      return nullptr;
    }
    if (tWalk) return Reached(*tWalk, name, line, Da, Ti);
    root = name;
  }
  // The line asked for is evaluated; a defined name it reaches that is not computed yet is
  // computed there (Reached), so the operands are taken in turn and the first failure ends it
  // all, as one recursive evaluation would. Where the definitions would nest too deep, the
  // evaluation ends, the deepest definition is evaluated here, and once its map is registered
  // each line below it is evaluated again from its start: a chain of any length nests a bounded
  // number of calls.
  TWalk walk;
  TWalk* const outer = tWalk;
  tWalk = &walk;
  struct TRestore {
    TWalk* Outer;
    ~TRestore() { tWalk = Outer; }
  } restore{outer};
  TFOReportOnce once;
  walk.Push(root, line);
  for (;;) {
    walk.Top = walk.Path.size() - 1;
    TFIOut* m = nullptr;
    bool number = false;
    const std::string top = walk.Path.back().second;  // the path grows while it is evaluated
    try {
      m = EvalLine(top, Da, Ti, walk.Top == 0 ? Number : number);
    } catch (const TNeedsDefinition&) {
      continue;
    } catch (const TWalkEnded&) {
      return nullptr;
    }
    if (walk.Top == 0) return m;
    if (!m) {
      if (walk.FailureTold) return nullptr;
      // the line below, evaluated again, reaches it and says where
      walk.FailureTold = true;
      walk.Failed.insert(walk.Path.back().first);
    }
    walk.Pop();
  }
}

bool CalcFOByName(const std::string& Text, const std::string& Da, const std::string& Ti) {
  bool ok = true, number = false;
  CalcFO(Text, Da, Ti, ok, number);
  return ok;
}

void InstallCalcFO() {
  Scans().CalcFO.Install([](const std::string& Name, const std::string& Da,
                            const std::string& Ti) { return CalcFOByName(Name, Da, Ti); });
}

std::string RunText(const std::string& Line) {
  return Trimmed(Line.substr(0, Line.find('!')));
}

int32_t RunFOLines(TJob& Job, const std::vector<std::string>& Lines, const std::string& Da,
                   const std::string& Ti, bool StopAtFalse, const std::string& Source,
                   std::vector<TFIOut*>* Made) {
  int32_t made = 0, wanted = 0;
  std::vector<TFIOut*> maps;
  const int64_t n = static_cast<int64_t>(Lines.size());
  for (const std::string& l : Lines) wanted += RunText(l).empty() ? 0 : 1;
  for (int64_t i = 0; i < n; ++i) {
    const std::string t = RunText(Lines[static_cast<size_t>(i)]);
    // a line longer than any written by hand is shown by its start
    constexpr size_t kShown = 200;
    const std::string shown = t.size() > kShown ? t.substr(0, kShown) + "..." : t;
    if (!Job.Step(i, n, shown)) break;
    if (t.empty()) continue;
    // the line's warnings gathered apart, then told with the place they come from
    TJob line(Job.Name());
    line.OnAsk = [&Job](const std::string& Q, bool Default) { return Job.Ask(Q, Default); };
    line.OnWindow = [&Job](std::function<void()> A) { Job.AtWindow(std::move(A)); };
    bool ok = true, number = false;
    TFIOut* m = nullptr;
    {
      TJobScope scope(line);
      m = CalcFO(t, Da, Ti, ok, number);
    }
    const std::string at = (Source.empty() ? std::string() : Source + ", ") + "строка "_cp +
                           IntStr(static_cast<int32_t>(i + 1)) + " <" + shown + ">: ";
    for (const TJob::TWarning& w : line.TakeWarnings()) Job.Warn(at + w.Text, w.Count);
    if (m) {
      ++made;
      maps.push_back(m);
    }
    if (!ok && StopAtFalse) break;
  }
  if (Made) {
    // a line run again replaced the map an earlier line made: only the registered ones
    const TLFIOut& reg = LFIOReg();
    auto registered = [&reg](const TFIOut* M) {
      for (const TLFIOut* r = &reg; r; r = r->Base)
        for (const auto& p : r->Items)
          if (p.get() == M) return true;
      return false;
    };
    Made->clear();
    for (TFIOut* m : maps)
      if (registered(m) && std::find(Made->begin(), Made->end(), m) == Made->end())
        Made->push_back(m);
  }
  // the outcome says what was made: nothing is a failure, part of the lines is done partly
  if (!Job.Cancelled() && made < wanted) {
    if (made == 0)
      Job.Fail(Job.Name() + ": не выполнено, ни одна строка не дала карты"_cp);
    else
      Job.SetPartly(made, wanted, "строк"_cp);
  }
  return made;
}

// ---------------------------------------------------------------------------------------------
// Erase

namespace {

// The blocks of a map file as the registry's load sees it: every extension read before the walk
// stopped, also when it stopped at a damaged block (trailing bytes, a cut header). Complete: the
// walk reached the end of the file.
struct TMapFileView {
  std::vector<TMapExt> Dir;
  int64_t Size = 0;
  bool Complete = false;
};

TMapFileView ViewMapFile(const std::string& File) {
  TMapFileView v;
  v.Complete = ReadMapDir(File, v.Dir, nullptr, true);
  v.Size = FileSizeSS(File);
  return v;
}

// The block [Start, End) of extension I: up to the next extension; the last one up to the end of
// the file, or, when bytes the walk could not read follow it, up to the end of its data (what
// follows stays as it was).
void BlockOf(const TMapFileView& V, size_t I, int64_t& Start, int64_t& End) {
  Start = V.Dir[I].nb0;
  if (I + 1 < V.Dir.size())
    End = V.Dir[I + 1].nb0;
  else if (V.Complete)
    End = V.Size;
  else
    End = std::min(V.Size, V.Dir[I].nbData0 + V.Dir[I].nbData);
}

}  // namespace

bool MapBlock(const std::string& File, const std::string& Name, int64_t& Start, int64_t& End) {
  const TMapFileView v = ViewMapFile(File);
  for (size_t i = 0; i < v.Dir.size(); ++i)
    if (v.Dir[i].Name == Name) {
      BlockOf(v, i, Start, End);
      return End > Start;
    }
  return false;
}

namespace {

// Copies File less the blocks (sorted, not overlapping) into a copy renamed over it: the file is
// there at every moment, old or new.
bool CutBlocks(const std::string& File, const std::vector<std::pair<int64_t, int64_t>>& Blocks,
               bool Backup) {
  // the one way of every rewrite: a copy beside the file its links lead to, put in its place
  // with its mode; a file that takes no writes is refused
  if (const std::string refusal = WriteRefusal(File); !refusal.empty()) {
    WARNAbs("EraseFIOutFromFile: файл <"_cp + File + "> не изменён ("_cp + refusal + ")");
    return false;
  }
  const std::string target = WriteTargetOf(File);
  RemoveStaleTempCopiesMarked(target, ".cut~");
  const std::string tmp = target + ".cut~" + std::to_string(::getpid());
  const int in = ::open(File.c_str(), O_RDONLY);
  if (in < 0) {
    WARNAbs("EraseFIOutFromFile: не удаётся открыть файл <"_cp + File + ">");
    return false;
  }
  const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    ::close(in);
    WARNAbs("EraseFIOutFromFile: не удаётся создать копию файла <"_cp + File + "> (" +
            std::strerror(errno) + ")");
    return false;
  }
  const int64_t size = FileSizeSS(File);
  std::vector<char> buf(1 << 20);
  bool ok = true;
  auto copy = [&](int64_t From, int64_t To) {
    while (ok && From < To) {
      const size_t want = static_cast<size_t>(std::min<int64_t>(To - From, buf.size()));
      const ssize_t got = ::pread(in, buf.data(), want, From);
      if (got <= 0 || ::write(out, buf.data(), static_cast<size_t>(got)) != got) ok = false;
      From += got > 0 ? got : 0;
    }
  };
  int64_t pos = 0;
  for (const auto& [s, e] : Blocks) {
    copy(pos, s);
    pos = e;
  }
  copy(pos, size);
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (!ok) {
    std::remove(tmp.c_str());
    WARNAbs("EraseFIOutFromFile: ошибка записи, файл <"_cp + File + "> не изменён!"_cp);
    return false;
  }
  // the old file stays in place under its backup name too; the new one replaces it in one step
  if (Backup && BackupKeep(File) == File) {
    std::remove(tmp.c_str());
    return false;
  }
  std::string why;
  if (!PutCopyInPlace(tmp, File, &why)) {
    WARNAbs("EraseFIOutFromFile: файл <"_cp + File + "> не изменён ("_cp + why + ")");
    return false;
  }
  return true;
}

}  // namespace

bool EraseMaps(const std::vector<TFIOut*>& Maps, bool Backup) {
  TLFIOut& reg = LFIOReg();
  struct TCut {
    std::string Da, Ti;
    std::vector<std::pair<int64_t, int64_t>> Blocks;
  };
  std::map<std::string, TCut> cuts;
  std::map<std::string, TMapFileView> views;  // each file walked once
  std::vector<const TFIOut*> drop;
  std::set<const TFIOut*> seen;  // a map named twice is erased once
  for (TFIOut* m : Maps) {
    if (!FIOutAssigned(m) || !seen.insert(m).second) continue;
    const std::string file = m->FileName();
    if (m->kSoft != 1) {
      WARNAbs("Карта "_cp + m->Name + " из файла <"_cp + file +
              "> - удалять можно только карты собственного файла сеанса!"_cp);
      continue;
    }
    // the map's own block: its name at the offset the load gave it
    int64_t s = 0, e = 0;
    bool found = false;
    if (m->nb0 != 0) {
      auto it = views.find(file);
      if (it == views.end()) it = views.emplace(file, ViewMapFile(file)).first;
      const TMapFileView& v = it->second;
      for (size_t i = 0; i < v.Dir.size() && !found; ++i)
        if (v.Dir[i].nb0 == m->nb0 && v.Dir[i].Name == m->Name) {
          BlockOf(v, i, s, e);
          found = e > s;
        }
    }
    if (!found) {
      WARN("Эта карта отсутствует в файле \r\n<"_cp + file + ">");
      drop.push_back(m);
      continue;
    }
    TCut& c = cuts[file];
    c.Da = m->Da;
    c.Ti = m->Ti;
    c.Blocks.emplace_back(s, e);
  }
  for (const TFIOut* m : drop) reg.Remove(m);
  bool ok = !cuts.empty();
  for (auto& [file, c] : cuts) {
    std::sort(c.Blocks.begin(), c.Blocks.end());
    c.Blocks.erase(std::unique(c.Blocks.begin(), c.Blocks.end()), c.Blocks.end());
    if (!CutBlocks(file, c.Blocks, Backup)) {
      ok = false;
      continue;
    }
    // Every own-file map of the session: their offsets changed.
    for (int32_t i = reg.Count() - 1; i >= 0; --i) {
      TFIOut* m = reg.Item(i);
      if (FIOutAssigned(m) && m->kSoft == 1 && m->Da == c.Da && m->Ti == c.Ti && m->nb0 != 0)
        reg.Remove(m);
    }
    if (!reg.LoadOwn(c.Da, c.Ti, nullptr, true)) ok = false;
  }
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Rows of the map list

void FIORowOf(const TFIOut& M, TFIORow& R) {
  R[0] = M.kLoad >= 2 ? "true" : "false";
  R[1] = M.Da;
  R[2] = M.Ti;
  R[3] = IntStr(M.kSoft);
  R[4] = M.DTKey().substr(0, 13);
  R[5] = M.DaNum ? std::string(1, M.DaNum) : std::string();
  R[6] = M.Name;
  R[7] = M.Ver;
  R[8] = M.nb0 != 0 ? "1" : "0";
  R[9] = M.sVar;
  R[10] = IntStr(M.KH);
}

std::vector<TFIORow> FIORows(const TLFIOut& Reg, const std::vector<TFIOSessionOn>& Sessions,
                             std::vector<TFIOut*>* Maps) {
  std::vector<TFIORow> rows;
  rows.reserve(Reg.Items.size());
  if (Maps) Maps->clear();
  std::set<std::string> off;
  for (const TFIOSessionOn& s : Sessions)
    if (!s.On) off.insert(s.DaTi);
  for (const auto& p : Reg.Items) {
    const TFIOut* m = p.get();
    if (!FIOutAssigned(m)) continue;
    if (!off.empty() && off.count(m->DTKey())) continue;
    rows.emplace_back();
    FIORowOf(*m, rows.back());
    if (Maps) Maps->push_back(p.get());
  }
  return rows;
}

std::vector<std::string> FIOVarList(const TLFIOut& Reg) {
  std::vector<std::string> l;
  std::set<std::string> seen;
  for (const auto& p : Reg.Items) {
    const TFIOut* m = p.get();
    if (!FIOutAssigned(m) || m->sVar.empty() || seen.count(m->Name)) continue;
    seen.insert(m->Name);
    l.push_back(m->Name + " " + m->sVar.substr(0, 1));
  }
  return l;
}

char FreeVarLetter(const std::vector<std::string>& UsedVars) {
  std::set<unsigned char> used;
  for (const std::string& v : UsedVars)
    if (!v.empty()) used.insert(static_cast<unsigned char>(v[0]));
  std::vector<unsigned char> cand;
  for (int c = 'A'; c <= 'Z'; ++c) cand.push_back(static_cast<unsigned char>(c));
  for (int c = 'a'; c <= 'z'; ++c) cand.push_back(static_cast<unsigned char>(c));
  for (int c = 0xC0; c <= 0xDF; ++c) cand.push_back(static_cast<unsigned char>(c));  // А..Я
  for (int c = 0xE0; c <= 0xFF; ++c) cand.push_back(static_cast<unsigned char>(c));  // а..я
  for (unsigned char c : cand)
    if (!used.count(c)) return static_cast<char>(c);
  return 0;
}

}  // namespace foops
