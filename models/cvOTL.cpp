#include "models/cvOTL.h"

#include "foundation/cvCIL.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvThreadTrace.h"
#include "models/cvModServices.h"
#include "platform/FileErr.h"
#include "platform/FileStamp.h"

namespace {

bool SwitchOn(const std::string& Word) {
  if (Word.empty()) return false;
  const unsigned char c = static_cast<unsigned char>(Word[0]);
  static const std::string yes = "1Yy"_cp + "Дд"_cp;
  return yes.find(static_cast<char>(c)) != std::string::npos;
}

// What a switch file gave, kept while the file stays as it was (platform::FileStamp): every
// combination of a run reads the same few files, on every worker thread.
struct TOtlRead {
  int32_t Mask = 0;
  std::string Title;
  bool Trace = false;
};

platform::FilesKeptByStamp<TOtlRead>& OtlMemo() {
  static platform::FilesKeptByStamp<TOtlRead> m;
  return m;
}

void LogMask(const std::string& FileName, int32_t Mask) {
  Sayer->ChanLog(-1, "RDOT(" + FileName + ") IO= " + IntBin(static_cast<uint32_t>(Mask)));
}

}  // namespace

void RDOT(const std::string& FileName, int32_t& Mask, std::string& Title) {
  Mask = 0;
  Title = "OTL";
  // the stamp is taken before the file is read: a change while it is read shows next time
  platform::FileStamp st;
  if (!platform::StampOfFile(FileName, st)) {
    Sayer->ChanLog(-1, "файл "_cp + FileName + " для чтения опций (OTL-файл) не найден!"_cp);
    return;
  }
  if (TOtlRead kept; OtlMemo().Find(FileName, st, kept)) {
    Mask = kept.Mask;
    Title = kept.Title;
    Sayer->qTrace = kept.Trace;
    LogMask(FileName, Mask);
    return;
  }
  TCIL cil;
  bool faulted = false;
  cil.SetErrProc([&faulted](const std::string& T, const std::string& F, int32_t L, int32_t P) {
    faulted = true;
    Models().OpenAt(T, F, L, P);
  });
  cil.Load(FileName, "RDOT");
  // an empty file warns each time it is read: it is not kept
  const bool keep = cil.Count() > 0;
  cil.NextLine();  // line 1: free text
  cil.NextLine();
  if (!cil.Line.empty()) {
    const std::string t = cil.GetWord();
    if (!t.empty()) Title = t;
  }
  cil.NextLine();  // line 3: free text
  bool first = true;
  for (int32_t i = 1; i <= 31; ++i) {
    cil.NextLine();
    if (cil.Line.empty()) break;
    const bool on = SwitchOn(cil.GetWord());
    if (on) Mask |= static_cast<int32_t>(1u << (i - 1));
    if (first) {
      Sayer->qTrace = on;
      first = false;
    }
  }
  if (first) Sayer->qTrace = false;
  cil.Unload();
  LogMask(FileName, Mask);
  if (keep && !faulted && platform::SettledStamp(st))
    OtlMemo().Keep(FileName, st, {Mask, Title, (Mask & 1) != 0});  // switch 1 is the trace flag
}

void RDOTIO(const std::string& FileName, int32_t& Mask) {
  std::string title;
  RDOT(FileName, Mask, title);
}

TOptionScope::TOptionScope(const std::string& Routine, bool Install)
    : savedMask_(ThreadTraceMask()), savedDepth_(ThreadStackIO().Count) {
  ThreadStackIO().push(savedMask_);
  try {
    FileName = Models().DirOf(Routine, "OTL");
    RDOT(FileName, Mask, Title);
  } catch (...) {
    ThreadTraceMask() = savedMask_;
    TIntStack& stack = ThreadStackIO();
    while (stack.Count > savedDepth_) stack.pop();
    throw;
  }
  if (Install) ThreadTraceMask() = Mask;
}

TOptionScope::~TOptionScope() {
  TIntStack& stack = ThreadStackIO();
  while (stack.Count > savedDepth_) stack.pop();
  ThreadTraceMask() = savedMask_;
}
