// corvesta-batch: the program's computing work without a window.
//
//   corvesta-batch COMMAND [ARGS...] [--then COMMAND [ARGS...]]...
//
// Commands chained with --then run one after the other in one session (the application root
// set up once, the map registry and the scan data root shared), stopping at the first that does
// not end with 0; its status is the harness's.
// Each command runs its work as a job: progress on standard error, Ctrl-C cancels it (and ends
// the harness with 130; a second Ctrl-C, or one outside a job, ends it at once), warnings are
// printed at the end as the job's report; warnings said outside a job go to standard error as
// they come. Exit status: 0 done, 1 failed (the input and the reason on standard error; files
// made before are left as they were), 2 bad arguments (the argument, the reason and the
// command's usage), 3 done partly (the result saved, the inputs that could not be read named
// and counted), 130 cancelled. The commands are in tools/batch/cmd_*.cpp.
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string_view>
#include <csignal>
#include <atomic>
#include <signal.h>
#include <unistd.h>
#include <iostream>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "foundation/cvFile.h"
#include "platform/SysInfo.h"
#include "app/cvDirs.h"
#include "app/services/cvServices.h"
#include "foundation/cvJob.h"
#include "foundation/cvSayer.h"
#include "linedata/cvDM.h"
#include "platform/CodePage.h"
#include "platform/FileErr.h"
#include "tools/batch/Batch.h"

namespace {

struct TEntry {
  std::string Usage;
  TBatchCommand::TRun Run;
};

std::map<std::string, TEntry>& Commands() {
  static std::map<std::string, TEntry> commands;
  return commands;
}

// Ctrl-C: the flag every job reads as its cancel, and the number of jobs running now.
std::atomic<bool> g_interrupted{false};
std::atomic<int> g_jobs{0};

// "--name" (letters, digits and "-" after the dashes): an option's form.
bool OptionForm(const std::string& A) {
  if (A.size() < 3 || A.compare(0, 2, "--") != 0 || !std::isalnum(static_cast<unsigned char>(A[2])))
    return false;
  for (size_t i = 2; i < A.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(A[i])) && A[i] != '-') return false;
  return true;
}

// Every option named in a usage line: an argument of an option's form outside this set is no
// option of any command.
const std::set<std::string>& KnownOptions() {
  static const std::set<std::string> known = [] {
    std::set<std::string> s;
    for (const auto& [name, e] : Commands())
      for (size_t p = e.Usage.find("--"); p != std::string::npos; p = e.Usage.find("--", p + 2)) {
        size_t q = p + 2;
        while (q < e.Usage.size() &&
               (std::isalnum(static_cast<unsigned char>(e.Usage[q])) || e.Usage[q] == '-'))
          ++q;
        s.insert(e.Usage.substr(p, q - p));
      }
    return s;
  }();
  return known;
}

// The command being run: its name, usage line and arguments; whether a reason was given.
struct TRunning {
  std::string Name;
  const TEntry* Entry = nullptr;
  std::vector<std::string> Args;
  bool Reason = false;
};
TRunning g_running;

// What is missing from Args by the usage line "NAME ARG [--opt VALUE] ARG...": an option's value
// ("--page: value missing"), or the placeholders outside brackets not given ("missing argument
// Y"); "" when nothing is missing by that count, or when the usage line offers forms to choose
// from ("A | B"). An option takes one value when its bracket group names one after it. A "..."
// after a group or placeholder is no argument of its own.
std::string MissingArgs(const std::string& Usage, const std::vector<std::string>& Args) {
  std::vector<std::string> words;
  for (size_t p = 0; p < Usage.size();) {
    if (Usage[p] == ' ') {
      ++p;
      continue;
    }
    if (Usage[p] == '[' || Usage[p] == ']' || Usage[p] == '(' || Usage[p] == ')') {
      words.emplace_back(1, Usage[p++]);
      continue;
    }
    size_t q = p;
    while (q < Usage.size() && Usage[q] != ' ' && Usage[q] != '[' && Usage[q] != ']' &&
           Usage[q] != '(' && Usage[q] != ')')
      ++q;
    words.push_back(Usage.substr(p, q - p));
    p = q;
  }
  std::set<std::string> valued;  // options followed by a value
  std::vector<std::string> required;
  int depth = 0;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "[" || w == "(") {
      ++depth;
    } else if (w == "]" || w == ")") {
      --depth;
    } else if (depth == 0 && (w == "|" || w.find("|--") != std::string::npos ||
                              (w.rfind("--", 0) == 0))) {
      return "";  // forms to choose from, or options outside brackets: no count to go by
    } else if (w.rfind("--", 0) == 0) {
      const bool value = i + 1 < words.size() && words[i + 1] != "[" && words[i + 1] != "]" &&
                         words[i + 1] != "(" && words[i + 1].rfind("--", 0) != 0;
      if (value) valued.insert(w);
    } else if (depth == 0 && w != "...") {
      // "..." repeats what stands before it; "NAME..." is one NAME at least
      required.push_back(w.size() > 3 && w.compare(w.size() - 3, 3, "...") == 0
                             ? w.substr(0, w.size() - 3)
                             : w);
    }
  }
  size_t given = 0;
  for (size_t i = 0; i < Args.size(); ++i) {
    if (valued.count(Args[i])) {
      if (i + 1 == Args.size()) return Args[i] + ": value missing";
      ++i;
    } else if (Args[i].rfind("--", 0) != 0 || Args[i].size() == 2) {
      ++given;
    }
  }
  if (given >= required.size()) return "";
  std::string names;
  for (size_t k = given; k < required.size(); ++k) names += " " + required[k];
  return std::string("missing argument") + (required.size() - given > 1 ? "s" : "") + names;
}

// Only lock-free atomics and _exit: safe in a signal handler, whatever lock the interrupted
// thread holds.
void OnSigInt(int) {
  if (g_interrupted.exchange(true) || g_jobs.load() == 0) ::_exit(130);
}

}  // namespace

TBatchCommand::TBatchCommand(std::string Name, std::string Usage, TRun Run) {
  // two commands of one name: the harness would run one of them silently
  if (Commands().count(Name)) {
    std::fprintf(stderr, "corvesta-batch: command \"%s\" registered twice\n", Name.c_str());
    std::abort();
  }
  Commands()[std::move(Name)] = TEntry{std::move(Usage), std::move(Run)};
}

namespace batch {

std::string U8(const std::string& Cp1251) { return platform::Cp1251ToUtf8(Cp1251); }
std::string Cp(const std::string& Utf8) { return platform::Utf8ToCp1251(Utf8); }

int Usage() {
  if (!g_running.Entry) {
    std::cerr << "usage: corvesta-batch COMMAND [ARGS...]\n";
    for (const auto& [name, e] : Commands()) std::cerr << "  corvesta-batch " << e.Usage << "\n";
    return 2;
  }
  if (!g_running.Reason) {
    std::cerr << "corvesta-batch: " << g_running.Name << ": ";
    const std::string missing = MissingArgs(g_running.Entry->Usage, g_running.Args);
    if (!missing.empty()) {
      std::cerr << missing << "\n";
    } else if (g_running.Args.empty()) {
      std::cerr << "arguments missing\n";
    } else {
      std::cerr << "arguments not understood:";
      for (const std::string& a : g_running.Args) std::cerr << " <" << a << ">";
      std::cerr << "\n";
    }
  }
  std::cerr << "usage: corvesta-batch " << g_running.Entry->Usage << "\n";
  g_running.Reason = false;
  return 2;
}

int BadArg(const std::string& Reason) {
  std::cerr << "corvesta-batch: " << (g_running.Name.empty() ? "" : g_running.Name + ": ")
            << Reason << "\n";
  g_running.Reason = true;
  return 2;
}

namespace {
// The text of S without a leading "+" (as from_chars wants it); false for an empty text.
bool NumberText(const std::string& S, std::string_view& T) {
  T = S;
  if (!T.empty() && T.front() == '+') {
    T.remove_prefix(1);
    if (!T.empty() && T.front() == '-') return false;
  }
  return !T.empty();
}
}  // namespace

bool IntArg(const std::string& S, const char* Name, int64_t Lo, int64_t Hi, int32_t& V) {
  std::string_view t;
  int64_t v = 0;
  const bool text = NumberText(S, t);
  const auto r = text ? std::from_chars(t.data(), t.data() + t.size(), v)
                      : std::from_chars_result{t.data(), std::errc::invalid_argument};
  if (!text || r.ec == std::errc::invalid_argument || r.ptr != t.data() + t.size()) {
    BadArg(std::string(Name) + " <" + S + ">: not a whole number");
    return false;
  }
  if (r.ec == std::errc::result_out_of_range || v < Lo || v > Hi) {
    BadArg(std::string(Name) + " <" + S + ">: out of range " + std::to_string(Lo) + ".." +
           std::to_string(Hi));
    return false;
  }
  V = static_cast<int32_t>(v);
  return true;
}

bool RealArg(const std::string& S, const char* Name, double Lo, double Hi, double& V) {
  std::string_view t;
  double v = 0;
  const bool text = NumberText(S, t);
  const auto r = text ? std::from_chars(t.data(), t.data() + t.size(), v)
                      : std::from_chars_result{t.data(), std::errc::invalid_argument};
  if (!text || r.ec == std::errc::invalid_argument || r.ptr != t.data() + t.size() ||
      !std::isfinite(v)) {
    BadArg(std::string(Name) + " <" + S + ">: not a number");
    return false;
  }
  if (r.ec == std::errc::result_out_of_range || v < Lo || v > Hi) {
    auto num = [](double x) {
      std::ostringstream o;
      o << x;
      return o.str();
    };
    BadArg(std::string(Name) + " <" + S + ">: out of range " + num(Lo) + ".." + num(Hi));
    return false;
  }
  V = v;
  return true;
}

bool SizeArg(const std::string& S, int32_t Lo, int32_t Hi, int32_t& W, int32_t& H) {
  const size_t x = S.find('x');
  if (x == std::string::npos) {
    BadArg("--size <" + S + ">: not WxH");
    return false;
  }
  return IntArg(S.substr(0, x), "--size W", Lo, Hi, W) &&
         IntArg(S.substr(x + 1), "--size H", Lo, Hi, H);
}

std::string UserPath(const std::string& Utf8) {
  std::string p = Cp(Utf8);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

int RunAsJob(TJob& Job, const std::function<void(TJob&)>& Work) {
  // a few updates a second at most
  Job.OnProgress = [last = std::chrono::steady_clock::time_point{}](const TJobProgress& P) mutable {
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::milliseconds(200)) return;
    last = now;
    std::cerr << "\r" << U8(P.Text);
    if (P.Total > 0) std::cerr << " [" << P.Done << "/" << P.Total << "]";
    std::cerr << "\x1b[K" << std::flush;
  };
  // a question is answered by a preset answer (a command's --yes) or its default, and told
  if (!Job.OnAsk)
    Job.OnAsk = [&Job, m = std::make_shared<std::mutex>()](const std::string& Text, bool Default) {
      std::lock_guard<std::mutex> lock(*m);
      const bool preset = !Job.PresetAnswers.empty();
      const bool answer = preset ? Job.PresetAnswers.front() : Default;
      if (preset) Job.PresetAnswers.pop_front();
      std::string t = Text;
      for (size_t p = t.find("\r\n"); p != std::string::npos; p = t.find("\r\n", p)) t.erase(p, 1);
      std::cerr << "\rcorvesta-batch: " << U8(t) << "\n  answered " << (answer ? "yes" : "no")
                << (preset ? "" : " (the default)") << "\n";
      return answer;
    };
  ++g_jobs;
  RunJob(Job, Work);
  --g_jobs;
  std::cerr << "\n";
  for (const std::string& l : Job.Report()) std::cerr << U8(l) << "\n";
  if (g_interrupted.load()) return 130;
  switch (Job.State()) {
    case TJobState::Done: return Job.Partly() ? 3 : 0;
    case TJobState::Cancelled: return 130;
    default: return 1;
  }
}

bool ConnectLineDb(TDM& D, const std::string& File) {
  const std::string db = File.empty() ? TDM::DefaultFileName() : File;
  // in a job of its own, so that the reason a connection fails is kept and told
  TJob job("connect " + db);
  bool ok = false;
  // the side files a connection that fails may leave (those there before stay)
  std::vector<std::string> sides;
  for (const char* tail : {"-wal", "-shm", "-journal"})
    if (!platform::PathExists(db + tail)) sides.push_back(db + tail);
  RunJob(job, [&](TJob&) { ok = D.Connect(db); });
  if (ok) return true;
  D.Disconnect();
  std::error_code ec;
  for (const std::string& f : sides) std::filesystem::remove(platform::SysPath(f), ec);
  std::string reason;
  for (const TJob::TWarning& w : job.Warnings()) reason += (reason.empty() ? "" : "; ") + w.Text;
  if (reason.empty()) reason = job.Error();
  if (reason.empty()) reason = "cannot be opened";
  std::cerr << "corvesta-batch: line database " << U8(db) << ": " << U8(reason) << "\n";
  DropNewLineDb(D, File);
  return false;
}

void DropNewLineDb(TDM& D, const std::string& File) {
  if (!D.Created()) return;
  const std::string db = File.empty() ? TDM::DefaultFileName() : File;
  D.Disconnect();
  std::error_code ec;
  for (const char* tail : {"", "-journal", "-wal", "-shm"})
    std::filesystem::remove(platform::SysPath(db + tail), ec);
}

bool RequireFile(const std::string& File, const char* What) {
  if (platform::IsRegularFile(File)) return true;
  std::cerr << "corvesta-batch: " << What << " " << U8(File) << ": "
            << (platform::IsDirectory(File) ? "is a folder, not a file" : "not found") << "\n";
  return false;
}

bool RequireFolder(const std::string& Folder, const char* What) {
  if (platform::IsDirectory(Folder)) return true;
  std::cerr << "corvesta-batch: " << What << " " << U8(Folder) << ": "
            << (platform::PathExists(Folder) ? "is not a folder" : "not found") << "\n";
  return false;
}

bool UseProject(const std::string& Project) {
  UseProgramRoot();
  if (Project.empty()) {
    App->sProjDir = FindNoCase(App->sRoot, "Projects/Demo/");
    return true;
  }
  if (!RequireFolder(Project, "project folder")) return false;
  App->sProjDir = DirSlash(ExpandFileName(Project));
  return true;
}

bool ProjectFile(const std::string& Given, const char* What, std::string& Path) {
  const std::string p = SlashPath(Given);
  if (platform::IsRegularFile(p)) {
    Path = p;
    return true;
  }
  const bool whole = !p.empty() && p[0] == '/';
  if (!whole) {
    const std::string in = FindNoCase(App->sProjDir, p);
    if (platform::IsRegularFile(in)) {
      Path = in;
      return true;
    }
  }
  std::cerr << "corvesta-batch: " << What << " " << U8(Given) << ": not found"
            << (whole ? std::string() : " (as given or in " + U8(App->sProjDir) + ")") << "\n";
  return false;
}

bool DbAndOne(const std::vector<std::string>& Args, std::string& Db, std::string& One) {
  bool warn = false;
  for (size_t i = 0; i < Args.size(); ++i) {
    if (Args[i] == "--db" && i + 1 < Args.size())
      Db = Cp(Args[++i]);
    else if (Args[i] == "--warn")
      warn = true;
    else if (One.empty() && Args[i].rfind("--", 0) != 0)
      One = Cp(Args[i]);
    else
      return false;
  }
  if (One.empty()) return false;
  if (warn) Sayer->WarnOn();
  return true;
}

void UseProgramRoot() {
  // once per session: a chained command keeps what the earlier ones installed
  static bool done = false;
  if (done) return;
  done = true;
  const std::string exe = ExeFileName();
  App->sRoot = RootOfExeDir(exe.substr(0, exe.find_last_of('/') + 1));
  App->sSaveDir = App->sRoot + "autosave/";
  cvDirsLoad();
  InstallLineDataServices();
  InstallModelServices();
  InstallScanServices();
}

}  // namespace batch

int main(int Argc, char** Argv) {
  static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
  TJob::SetProcessCancel(&g_interrupted);
  struct sigaction sa {};
  sa.sa_handler = OnSigInt;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  platform::KeepFreedMemory();
  platform::HeapInLargePages();
  platform::UseCNumbers();
  // warnings said outside a job reach standard error (a job's go into its report)
  Sayer->SetHook([](const std::string& Text, const std::string&) {
    std::string t = Text.rfind("WARN:", 0) == 0 ? Text.substr(5) : Text;
    for (size_t p = t.find("\r\n"); p != std::string::npos; p = t.find("\r\n", p)) t.erase(p, 1);
    std::cerr << "corvesta-batch: " << batch::U8(t) << "\n";
  });
  std::vector<std::vector<std::string>> chain(1);
  for (int i = 1; i < Argc; ++i) {
    if (std::string(Argv[i]) == "--then")
      chain.emplace_back();
    else
      chain.back().emplace_back(Argv[i]);
  }
  std::vector<const TEntry*> entries;
  for (const auto& c : chain) {
    const auto it = c.empty() ? Commands().end() : Commands().find(c.front());
    if (it == Commands().end()) {
      if (!c.empty()) std::cerr << "corvesta-batch: unknown command <" << c.front() << ">\n";
      return batch::Usage();
    }
    entries.push_back(&it->second);
  }
  // the line database a command left open is closed on every exit: its log is moved into it and
  // removed, not left beside it
  struct TCloseDM {
    ~TCloseDM() { FreeDM(); }
  } closeDM;
  for (size_t k = 0; k < chain.size(); ++k) {
    const std::vector<std::string> args(chain[k].begin() + 1, chain[k].end());
    g_running = TRunning{chain[k].front(), entries[k], args, false};
    for (const std::string& a : args)
      if (OptionForm(a) && !KnownOptions().count(a))
        return batch::BadArg("unknown option <" + a + ">"), batch::Usage();
    try {
      const int rc = entries[k]->Run(args);
      if (g_interrupted.load()) return 130;
      if (rc != 0) return rc;
    } catch (const std::exception& e) {
      std::cerr << "corvesta-batch: " << batch::U8(e.what()) << "\n";
      return g_interrupted.load() ? 130 : 1;
    }
  }
  return 0;
}
