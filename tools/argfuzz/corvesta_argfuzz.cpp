// corvesta-argfuzz: random argument lists for every command of the harness.
//
//   corvesta-argfuzz BATCH [--seconds S] [--seed N] [--timeout T] [--only CMD,...] [--keep]
//   corvesta-argfuzz BATCH --flags [--timeout T] [--only CMD,...] [--keep]
//
// BATCH is the harness (build/root/bin/corvesta-batch). Its application root is copied into a
// fresh folder and the copy is run there, with that folder as its home, so that what the
// commands write never reaches the build's root or the user's data. The commands and their usage lines are read from the harness's own list. Each
// round picks a command and one of:
//   - a random list of its options, values and positionals (numbers, texts, paths, names of the
//     demo data): the harness must end by itself within the time limit with a status it
//     documents (0, 1, 2, 3, 130), never by a signal; a run still going at the limit (a long
//     computation such as a table build) is sent Ctrl-C and must then end with 130 within a
//     few seconds;
//   - a list made nonsense on purpose (an unknown option, a word where a number is due, an
//     argument too many, the arguments a command requires left out): as above, and the status
//     must not be 0.
// With --flags, instead of random rounds: every option of every command whose value is a number
// (any placeholder but the texts of TextPlaceholder, or a choice offering a number) gets each of
// FlagValues in turn, the command's required positionals filled as its usage shows them. The run
// must end with a documented status, by itself, without a report of the sanitizers (a harness
// built with them) on standard error; a refusal (2) must name the option. The numeric
// positionals get the same values and the same checks, the naming aside.
// Every finding is printed with the command line that shows it; the status is 1 when there is
// one, 0 otherwise.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TRun {
  int Status = -1;   // exit status; -1 when ended by a signal or killed
  int Signal = 0;    // the signal that ended it
  bool Interrupted = false;  // still running at the time limit: sent SIGINT
  bool TimedOut = false;     // not ended within the grace after SIGINT: killed
  double Seconds = 0;
  std::string Err;   // standard error (its start)
};

// How long a run asked to stop (SIGINT) at the time limit may take to end.
constexpr double kStopGrace = 10;

// Runs Exe with Args in Dir, with Dir as its home and data home (the scans' data root is made
// there); standard output dropped, standard error kept (its first MiB).
TRun Run(const std::string& Exe, const std::vector<std::string>& Args, const std::string& Dir,
         double Timeout) {
  TRun r;
  char errName[] = "/tmp/argfuzz-err-XXXXXX";
  const int errFd = mkstemp(errName);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(Dir.c_str()) != 0) _exit(127);
    setenv("HOME", Dir.c_str(), 1);
    setenv("XDG_DATA_HOME", (Dir + "/.local/share").c_str(), 1);
    const int nul = open("/dev/null", O_RDWR);
    dup2(nul, 0);
    dup2(nul, 1);
    dup2(errFd, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(Exe.c_str()));
    for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(Exe.c_str(), argv.data());
    _exit(127);
  }
  int st = 0;
  for (;;) {
    const pid_t w = waitpid(pid, &st, WNOHANG);
    if (w == pid) break;
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s > Timeout && !r.Interrupted) {
      // a long run (a table build) is asked to stop as Ctrl-C asks it
      r.Interrupted = true;
      kill(-pid, SIGINT);
    } else if (s > Timeout + kStopGrace) {
      r.TimedOut = true;
      kill(-pid, SIGKILL);
      waitpid(pid, &st, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!r.TimedOut) {
    if (WIFEXITED(st)) r.Status = WEXITSTATUS(st);
    if (WIFSIGNALED(st)) r.Signal = WTERMSIG(st);
  }
  lseek(errFd, 0, SEEK_SET);
  char buf[65536];
  for (ssize_t n; r.Err.size() < (1u << 20) && (n = read(errFd, buf, sizeof buf)) > 0;)
    r.Err.append(buf, static_cast<size_t>(n));
  close(errFd);
  unlink(errName);
  return r;
}

// One option of a usage line and the placeholders of its values.
struct TOption {
  std::string Name;
  std::vector<std::string> Values;
};

struct TCommand {
  std::string Name, Usage;
  std::vector<TOption> Options;
  std::vector<std::string> Positionals;  // placeholders and fixed words outside options
  bool Required = false;                 // a positional outside brackets
  // the required positionals in order, up to the first alternative form ("a|b" each a slot)
  std::vector<std::vector<std::string>> Slots;
  bool SlotsDone = false;
};

std::string Strip(std::string T) {
  while (!T.empty() && std::strchr("[]()|.", T.front())) T.erase(0, 1);
  while (!T.empty() && std::strchr("[]()|.,", T.back())) T.pop_back();
  return T;
}

// The options, placeholders and whether a positional is required, read from a usage line.
TCommand Parse(const std::string& Usage) {
  TCommand c;
  c.Usage = Usage;
  std::istringstream in(Usage);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  if (w.empty()) return c;
  c.Name = w[0];
  int depth = 0;
  for (size_t i = 1; i < w.size(); ++i) {
    const std::string& t = w[i];
    const int before = depth;
    for (char ch : t) depth += ch == '[' || ch == '(' ? 1 : ch == ']' || ch == ')' ? -1 : 0;
    std::string s = Strip(t);
    // "--psi|--x" and the like: each a switch
    if (s.rfind("--", 0) == 0) {
      std::vector<std::string> names;
      std::string part;
      std::istringstream alt(s);
      while (std::getline(alt, part, '|')) names.push_back(Strip(part));
      TOption o;
      o.Name = names.front();
      const bool closes = t.find(']') != std::string::npos || t.find(')') != std::string::npos;
      for (size_t k = i + 1; !closes && names.size() == 1 && k < w.size(); ++k) {
        const std::string v = Strip(w[k]);
        if (v.empty() || v.rfind("--", 0) == 0 || w[k][0] == '[' || w[k][0] == '(') break;
        // "FE6302|FE6301|--runge JL ...": the option's choice, then another option of its own
        if (const size_t alt = w[k].find("|--"); alt != std::string::npos) {
          o.Values.push_back(Strip(w[k].substr(0, alt)));
          w[k] = w[k].substr(alt + 1);
          i = k - 1;
          break;
        }
        o.Values.push_back(v);
        i = k;
        if (w[k].find(']') != std::string::npos || w[k].find(')') != std::string::npos) {
          for (char ch : w[k]) depth += ch == '[' || ch == '(' ? 1 : ch == ']' || ch == ')' ? -1 : 0;
          break;
        }
        for (char ch : w[k]) depth += ch == '[' || ch == '(' ? 1 : ch == ']' || ch == ')' ? -1 : 0;
      }
      for (const std::string& n : names) {
        TOption each = o;
        each.Name = n;
        if (n.find('=') == std::string::npos) c.Options.push_back(each);
      }
      continue;
    }
    if (t == "|" && before == 0) c.SlotsDone = true;
    if (s.empty() || s == "|") continue;
    std::string part;
    std::istringstream alt(s);
    while (std::getline(alt, part, '|'))
      if (!Strip(part).empty()) c.Positionals.push_back(Strip(part));
    if (before == 0 && t[0] != '[' && t[0] != '(') {
      c.Required = true;
      if (!c.SlotsDone) {
        std::vector<std::string> alts;
        std::istringstream a2(s);
        for (std::string p2; std::getline(a2, p2, '|');)
          if (!Strip(p2).empty()) alts.push_back(Strip(p2));
        if (!alts.empty()) c.Slots.push_back(alts);
      }
    }
  }
  return c;
}

// Placeholders that stand for numbers.
bool Numeric(const std::string& P) {
  static const std::set<std::string> names{
      "N", "K", "X", "Y", "IX", "IY", "FROM", "TO", "LO", "HI", "W1", "W2", "KV", "KRC", "SMOOTH",
      "VW1", "VW2", "R", "MS", "A", "B", "E", "S", "V", "V1", "V2", "L", "MA", "G", "DEG", "MU",
      "KM", "TOL", "VMAX", "DLD", "LAM", "GEFF", "DLH", "H", "DV", "X1", "X2", "Y1", "Y2", "Z",
      "P1", "P2", "P3", "P4", "NX", "NY", "NC", "NT", "JL", "JU", "GL", "GU", "LAMB", "LA1",
      "LA2", "DL", "MINHM", "MINCV", "IB", "IR", "F", "W", "C", "D", "M", "VALUE", "DIFF", "K1",
      "K2", "RI", "RV", "XC", "YC", "ALL"};
  return names.count(P) > 0;
}

const std::vector<std::string>& Pool() {
  static const std::vector<std::string> p{
      "0", "1", "2", "3", "-1", "-3", "7", "41", "0.5", "-0.5", "1e308", "-1e308", "1e-320",
      "nan", "inf", "-inf", "99999999999", "2147483648", "-2147483649", "abc", "", " ", "x y",
      "/", "/nonexistent/x", "/nonexistent/x.gif", ".", "..", "out.gif", "out.png", "out.txt",
      "20190622_164505", "20190622", "164505", "20990101_000000", "2019_06", "demo", "Demo",
      "FE6302", "FE6301", "6301", "6302", "6300", "6303", "--", "-", "=", "a=b", "#MOD",
      "CONT", "RUN", "_1", "same", "diff", "table", "All", "2019", "I", "IQUV", "x", "T", "eV",
      "\xd0\xb6", "%s%s%n", "1,2", "1x1", "800x600", "0x0", "-5x-5", "'", "\"", "*", "?"};
  return p;
}

const std::vector<std::string>& NumberPool() {
  static const std::vector<std::string> p{"0", "1", "2", "-1", "-3", "0.5", "1e308", "-1e308",
                                          "99999999999", "2147483648", "1e-320", "41", "350"};
  return p;
}

// Placeholders that stand for texts (files, names, settings), alone or after their option; every
// other placeholder of an option is taken for a number, so that a new option's text shows here as
// a number not refused.
bool TextPlaceholder(const std::string& Option, const std::string& P) {
  static const std::set<std::string> texts{
      "FILE", "DIR", "ROOT", "NAME", "NAMES", "ID", "TEXT", "SCAN", "QUEST", "Q.S", "DUMP",
      "FILE.gif", "OUT.png", "OUT.gif", "SPEC", "CODE", "LINE", "KEY=VAL", "NAME=TEXT",
      "FIELD", "FIELD[:DESC]", "OP1", "OP2", "MODEL", "MODELDIR", "DESC", "DESCRIPTION", "DCFILE",
      "OPT", "RI,RV", "K,T,TT,W,M,D,WH,R,L,DD,b,b9,B", "--filt V1", "--filt V2", "--filter T",
      "--model M", "--sid S", "--ver V"};
  return texts.count(P) > 0 || texts.count(Option + " " + P) > 0;
}

bool PlaceholderForm(const std::string& P) {
  if (P.empty() || !std::isupper(static_cast<unsigned char>(P[0]))) return false;
  for (char ch : P)
    if (!std::isupper(static_cast<unsigned char>(ch)) && !std::isdigit(static_cast<unsigned char>(ch)))
      return false;
  return true;
}

// A value of an option that is a number: a placeholder (not a text's), or a choice with such a
// placeholder and a literal number ("C|0.1-1").
bool NumericValue(const std::string& Option, const std::string& V) {
  if (TextPlaceholder(Option, V)) return false;
  // a list of numbers ("K1,K2,..")
  if (V.find(',') != std::string::npos && V.find('|') == std::string::npos) {
    std::istringstream in(V);
    for (std::string a; std::getline(in, a, ',');)
      if (a.find_first_not_of('.') != std::string::npos && !PlaceholderForm(a)) return false;
    return true;
  }
  if (V.find('|') == std::string::npos) return PlaceholderForm(V);
  bool place = false, number = false;
  std::istringstream in(V);
  for (std::string a; std::getline(in, a, '|');) {
    place = place || (PlaceholderForm(a) && !TextPlaceholder(Option, a));
    number = number || (!a.empty() && (std::isdigit(static_cast<unsigned char>(a[0])) || a[0] == '.'));
  }
  return place && number;
}

// What an option's value or a positional gets when it is not the one tried: a scan, date or time
// of the demo data, 1 for a number, the first of a choice, else a word.
std::string Sample(const std::string& Option, const std::string& P) {
  const std::string first = P.substr(0, P.find('|'));
  if (first == "SCAN") return "20190622_164505";
  if (first == "DATE") return "20190622";
  if (first == "TIME") return "164505";
  if (first == "WxH") return "40x30";
  if (NumericValue(Option, P) || (Option.empty() && Numeric(first))) return "1";
  if (P.find('|') != std::string::npos) return first;
  return PlaceholderForm(first) || TextPlaceholder(Option, first) ? "x" : first;
}

// Options whose blank value is taken as none, as a blank field of the tab is.
bool BlankTaken(const std::string& OptionValue) {
  static const std::set<std::string> blank{"--slit MIN", "--slit MAX"};
  return blank.count(OptionValue) > 0;
}

// The values every numeric option and positional is tried with.
const std::vector<std::string>& FlagValues() {
  static const std::vector<std::string> v{"0,5",  "abc",    "nan",   "inf", "-inf", "1e300",
                                          "-1e300", "1e-300", "-3",  ""};
  return v;
}

std::string Quote(const std::vector<std::string>& Args) {
  std::string s;
  for (const std::string& a : Args) {
    s += " '";
    for (char ch : a) s += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    s += "'";
  }
  return s;
}

// A report of the address or undefined-behaviour sanitizer in a run's standard error.
bool SanitizerReport(const std::string& Err) {
  return Err.find("runtime error:") != std::string::npos ||
         Err.find("AddressSanitizer") != std::string::npos ||
         Err.find("LeakSanitizer") != std::string::npos;
}

// The reason a refusal gives: standard error before the usage line, without the arguments
// echoed as not understood.
std::string Reason(const std::string& Err) {
  std::string r = Err.substr(0, Err.find("usage: corvesta-batch"));
  for (size_t p = r.find("arguments not understood:"); p != std::string::npos;
       p = r.find("arguments not understood:"))
    r.erase(p, r.find('\n', p) - p);
  return r;
}

// Every numeric option (and positional) of every command with each of FlagValues; the count of
// findings, each printed with its command line.
int FlagCheck(const std::vector<TCommand>& Commands, const std::string& Exe, const std::string& Dir,
              double Timeout) {
  int runs = 0, findings = 0, options = 0, unreached = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const TCommand& c : Commands) {
    // the required positionals as the usage shows them; when the harness refuses them, fewer
    // (the usage's alternatives may count too many), else the whole list and its refusal kept
    std::vector<std::string> base;
    std::string baseReason;
    for (size_t n = c.Slots.size() + 1; base.empty() && n-- > 0;) {
      std::vector<std::string> b{c.Name};
      for (size_t k = 0; k < n; ++k) b.push_back(Sample("", c.Slots[k].front()));
      ++runs;
      if (Run(Exe, b, Dir, Timeout).Status != 2) base = b;
    }
    if (base.empty()) {
      // none taken: the whole list, and its refusal expected again
      base = {c.Name};
      for (const auto& alts : c.Slots) base.push_back(Sample("", alts.front()));
      ++runs;
      baseReason = Reason(Run(Exe, base, Dir, Timeout).Err);
    }
    // the tries: the argument list, the value tried and, for an option, its name
    struct TTry {
      std::vector<std::string> Args;
      std::string Value, Option;
      bool List = false, Blank = false;  // a list of numbers; a blank value taken as none
    };
    std::vector<TTry> tries;
    for (const TOption& o : c.Options) {
      bool numeric = false;
      for (size_t k = 0; k < o.Values.size(); ++k) {
        if (!NumericValue(o.Name, o.Values[k])) continue;
        numeric = true;
        for (const std::string& v : FlagValues()) {
          TTry t{base, v, o.Name};
          t.List = c.Usage.find(o.Name + " " + o.Values[k] + ",") != std::string::npos;
          t.Blank = BlankTaken(o.Name + " " + o.Values[k]);
          t.Args.push_back(o.Name);
          for (size_t m = 0; m < o.Values.size(); ++m) {
            // a choice followed by more values: its last word, the one they belong to
            const std::string& p = o.Values[m];
            const bool last = m + 1 < o.Values.size() && p.find('|') != std::string::npos &&
                              !NumericValue(o.Name, p);
            t.Args.push_back(m == k ? v : last ? p.substr(p.rfind('|') + 1) : Sample(o.Name, p));
          }
          tries.push_back(t);
        }
      }
      options += numeric;
    }
    for (size_t k = 1; k < base.size(); ++k) {
      if (!Numeric(c.Slots[k - 1].front()) || c.Slots[k - 1].size() > 1) continue;
      for (const std::string& v : FlagValues()) {
        TTry t{base, v, ""};
        t.Args[k] = v;
        tries.push_back(t);
      }
    }
    for (const TTry& t : tries) {
      const TRun r = Run(Exe, t.Args, Dir, Timeout);
      ++runs;
      char* end = nullptr;
      const double x = std::strtod(t.Value.c_str(), &end);
      const bool number = (!t.Value.empty() && *end == '\0' && std::isfinite(x)) ||
                          (t.List && t.Value == "0,5") || (t.Blank && t.Value.empty());
      const std::string reason = Reason(r.Err);
      std::string problem;
      if (r.TimedOut) problem = "no end, nor after Ctrl-C";
      else if (r.Signal != 0) problem = std::string("ended by signal ") + strsignal(r.Signal);
      else if (SanitizerReport(r.Err)) problem = "a sanitizer's report";
      else if (r.Interrupted && r.Status != 130) problem = "stopped by Ctrl-C, but not with 130";
      else if (r.Status != 0 && r.Status != 1 && r.Status != 2 && r.Status != 3 && r.Status != 130)
        problem = "exit status " + std::to_string(r.Status);
      else if (!number && r.Status != 2 && !t.Option.empty() && baseReason.empty())
        problem = "no number taken (exit " + std::to_string(r.Status) + ")";
      else if (r.Status == 2 && !baseReason.empty() && reason == baseReason)
        ++unreached;  // refused for the positionals, as without the option
      else if (r.Status == 2 && !t.Option.empty() && reason.find(t.Option) == std::string::npos)
        problem = "refused without naming " + t.Option;
      if (problem.empty()) continue;
      ++findings;
      std::cout << "FINDING " << c.Name << ": " << problem << "\n  corvesta-batch" << Quote(t.Args)
                << "\n";
      std::istringstream in(r.Err.substr(0, 1500));
      for (std::string l; std::getline(in, l);) std::cout << "    | " << l << "\n";
    }
  }
  std::cout << "corvesta-argfuzz --flags: " << Commands.size() << " commands, " << options
            << " numeric options, " << runs << " runs (" << unreached
            << " refused for the positionals alone), " << findings << " findings, "
            << static_cast<int>(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count())
            << " s\n";
  return findings;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc < 2) {
    std::cerr << "usage: corvesta-argfuzz BATCH [--seconds S] [--seed N] [--timeout T] "
                 "[--only CMD,...] [--keep] | BATCH --flags [--timeout T] [--only CMD,...] [--keep]\n";
    return 2;
  }
  std::string batch = Argv[1];
  double seconds = 120, timeout = 30;
  uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::set<std::string> only;
  bool keep = false, flags = false;
  for (int i = 2; i < Argc; ++i) {
    const std::string a = Argv[i];
    const bool more = i + 1 < Argc;
    // a number of seconds from 0.001 to a day, or the argument is refused naming its option
    auto secondsOf = [&](double& S) {
      char* end = nullptr;
      const double v = std::strtod(Argv[++i], &end);
      if (*Argv[i] == '\0' || *end != '\0' || !(v >= 0.001 && v <= 86400)) {
        std::cerr << "corvesta-argfuzz: " << a << " <" << Argv[i] << ">: not seconds from 0.001 to 86400\n";
        return false;
      }
      S = v;
      return true;
    };
    if (a == "--seconds" && more) {
      if (!secondsOf(seconds)) return 2;
    } else if (a == "--seed" && more) seed = std::strtoull(Argv[++i], nullptr, 10);
    else if (a == "--timeout" && more) {
      if (!secondsOf(timeout)) return 2;
    }
    else if (a == "--only" && more) {
      std::istringstream in(Argv[++i]);
      for (std::string c; std::getline(in, c, ',');) only.insert(c);
    } else if (a == "--keep") keep = true;
    else if (a == "--flags") flags = true;
    else {
      std::cerr << "corvesta-argfuzz: argument not understood: " << a << "\n";
      return 2;
    }
  }
  // the application root copied: the harness finds its root as the parent of its folder
  const fs::path exe = fs::absolute(batch);
  const fs::path root = exe.parent_path().parent_path();
  char tmpl[] = "/tmp/argfuzz-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path work = tmpl;
  const fs::path copy = work / "root";
  // the data of the root, and the harness alone of its programs
  fs::create_directories(copy / "bin");
  for (const auto& e : fs::directory_iterator(root))
    if (e.path().filename() != "bin")
      fs::copy(e.path(), copy / e.path().filename(), fs::copy_options::recursive);
  fs::copy_file(exe, copy / "bin" / exe.filename());
  const std::string runExe = (copy / "bin" / exe.filename()).string();
  const fs::path cwd = work / "cwd";
  fs::create_directories(cwd);

  // the commands from the harness's own list
  const TRun list = Run(runExe, {}, cwd.string(), timeout);
  std::vector<TCommand> commands;
  {
    std::istringstream in(list.Err);
    for (std::string l; std::getline(in, l);) {
      const std::string head = "  corvesta-batch ";
      if (l.rfind(head, 0) != 0) continue;
      TCommand c = Parse(l.substr(head.size()));
      if (!c.Name.empty() && (only.empty() || only.count(c.Name))) commands.push_back(c);
    }
  }
  if (commands.size() < 2 && only.empty()) {
    std::cerr << "corvesta-argfuzz: no commands in the list of " << runExe << "\n";
    return 1;
  }
  if (flags) {
    const int findings = FlagCheck(commands, runExe, cwd.string(), timeout);
    if (!keep) fs::remove_all(work);
    else std::cout << "kept " << work.string() << "\n";
    return findings > 0 ? 1 : 0;
  }
  std::mt19937_64 rng(seed);
  auto pick = [&](const std::vector<std::string>& V) -> std::string {
    return V[std::uniform_int_distribution<size_t>(0, V.size() - 1)(rng)];
  };
  auto chance = [&](double P) { return std::uniform_real_distribution<double>(0, 1)(rng) < P; };
  auto value = [&](const std::string& Placeholder) {
    if (Numeric(Placeholder) && chance(0.7)) return pick(NumberPool());
    return pick(Pool());
  };

  std::cout << "corvesta-argfuzz: " << commands.size() << " commands, seed " << seed << ", "
            << seconds << " s\n";
  const auto start = std::chrono::steady_clock::now();
  int runs = 0, findings = 0;
  std::map<std::string, int> perCommand;
  std::set<std::string> told;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
    const TCommand& c = commands[std::uniform_int_distribution<size_t>(0, commands.size() - 1)(rng)];
    std::vector<std::string> args{c.Name};
    // a random list: options with values, positionals
    const int n = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int k = 0; k < n; ++k) {
      if (!c.Options.empty() && chance(0.5)) {
        const TOption& o = c.Options[std::uniform_int_distribution<size_t>(0, c.Options.size() - 1)(rng)];
        args.push_back(o.Name);
        for (const std::string& v : o.Values) args.push_back(value(v));
      } else if (!c.Positionals.empty() && chance(0.6)) {
        const std::string p = pick(c.Positionals);
        // a fixed word of the usage (a mode such as "same" or "eV") as written, else a value
        const bool word = p.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos ||
                          p.find_first_of("0123456789") == 0;
        args.push_back(word && chance(0.7) ? p : value(p));
      } else {
        args.push_back(pick(Pool()));
      }
    }
    // nonsense on purpose in half of the rounds
    std::string nonsense;
    const int kind = chance(0.5) ? std::uniform_int_distribution<int>(0, 4)(rng) : -1;
    if (kind == 0) {
      args.insert(args.begin() + 1, "--zz-no-such-option");
      nonsense = "unknown option";
    } else if (kind == 1) {
      std::vector<const TOption*> numeric;
      for (const TOption& o : c.Options)
        if (o.Values.size() == 1 && Numeric(o.Values[0])) numeric.push_back(&o);
      if (!numeric.empty()) {
        const TOption& o = *numeric[std::uniform_int_distribution<size_t>(0, numeric.size() - 1)(rng)];
        args.insert(args.begin() + 1, {o.Name, chance(0.5) ? "abc" : "1x"});
        nonsense = "a word for a number";
      }
    } else if (kind == 2 && c.Required) {
      args.resize(1);
      nonsense = "required arguments left out";
    } else if (kind == 3) {
      // nothing a command takes after its arguments: an option-like word at the end
      args.push_back("--zz-extra");
      nonsense = "option-like word at the end";
    }
    if (kind == 4) {
      // the required positionals as the usage shows them, one number among them a word
      std::vector<std::string> t{c.Name};
      std::vector<size_t> numbers;
      for (const auto& alts : c.Slots) {
        const std::string& p = alts[std::uniform_int_distribution<size_t>(0, alts.size() - 1)(rng)];
        if (Numeric(p)) {
          numbers.push_back(t.size());
          t.push_back(pick(NumberPool()));
        } else {
          const bool word = p.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos ||
                            p.find_first_of("0123456789") == 0;
          t.push_back(word ? p : pick(Pool()));
        }
      }
      if (!numbers.empty()) {
        t[numbers[std::uniform_int_distribution<size_t>(0, numbers.size() - 1)(rng)]] =
            chance(0.5) ? "abc" : "1x";
        args = t;
        nonsense = "a word for a number";
      }
    }
    std::vector<std::string> full = args;
    const TRun r = Run(runExe, full, cwd.string(), timeout);
    ++runs;
    ++perCommand[c.Name];
    std::string problem;
    if (r.TimedOut)
      problem = "no end within " + std::to_string(static_cast<int>(timeout)) + " s, nor " +
                std::to_string(static_cast<int>(kStopGrace)) + " s after Ctrl-C";
    else if (r.Interrupted && !nonsense.empty())
      problem = "still running after " + std::to_string(static_cast<int>(timeout)) +
                " s on nonsense (" + nonsense + ")";
    else if (r.Interrupted && r.Status != 130)
      problem = "stopped by Ctrl-C after " + std::to_string(static_cast<int>(timeout)) +
                " s, but not with status 130";
    else if (r.Signal != 0)
      problem = std::string("ended by signal ") + strsignal(r.Signal);
    else if (r.Status != 0 && r.Status != 1 && r.Status != 2 && r.Status != 3 && r.Status != 130)
      problem = "exit status " + std::to_string(r.Status);
    else if (!nonsense.empty() && r.Status == 0)
      problem = "exit 0 on nonsense (" + nonsense + ")";
    if (!problem.empty()) {
      ++findings;
      const std::string key = c.Name + ": " + problem.substr(0, problem.find(" ("));
      if (told.insert(key).second || told.size() < 200) {
        std::cout << "FINDING " << c.Name << ": " << problem << "\n  corvesta-batch"
                  << Quote(args) << "\n";
        std::string e = r.Err.substr(0, 600);
        std::istringstream in(e);
        for (std::string l; std::getline(in, l);) std::cout << "    | " << l << "\n";
      }
    }
  }
  std::cout << "corvesta-argfuzz: " << runs << " runs, " << findings << " findings\n";
  if (!keep) fs::remove_all(work);
  else std::cout << "kept " << work.string() << "\n";
  return findings > 0 ? 1 : 0;
}
