// libFuzzer target of the result-file reader and the Unno table: the input is a result file's
// text (control text, then profile blocks), read as the harness's unno-table reads it (the
// control text into the variator list, the blocks against the quest's last step) and, when it
// reads, measured with every group of the table (the b, b9 and B jobs first, then the fill). The
// reader's refusal and a measure's fatal error are answers; a crash, a sanitizer's report or an
// input that runs past -timeout is a failure.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "FuzzFolder.h"
#include "foundation/cvJob.h"
#include "foundation/cvSayer.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "support/SinkRecorder.h"
#include "synthesis/cvSynServices.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"
#include "synthesis/profiles/cvUnnoTable.h"

namespace {
const char* const kQuest = "fz";
std::string gFile;

struct TEnv {
  testsupport::SinkRecorder Sink{testsupport::SinkRecorder::kWarnOn};
  TOwnVariContext Vari;
  TOwnCalcContext Calc;
  TVariScope vs{Vari};
  TCalcScope cs{Calc};
  TEnv() {
    ResetSynthesisServices();
    Synthesis().Quest.Install([] { return std::string(kQuest); });
  }
};
TEnv* gEnv = nullptr;

// The harness's way: the quest's steps from the control text, the blocks against the last one,
// each row's jobs, then one fill with every group.
void ReadAndMeasure() {
  TEnv& E = *gEnv;
  E.Vari.LVARI->ClearQuest(kQuest);
  E.Vari.VARI = nullptr;
  TLUNNO list;
  E.Vari.LVARI->LoadFromFile(kQuest, gFile, true);
  E.Vari.VARI = E.Vari.LVARI->GetQuestVARI(kQuest);
  if (!E.Vari.VARI) return;
  list.LoadFromFile(gFile, E.Vari.VARI->NK);
  TUnnoFillIn in;
  in.On.fill(true);
  in.Paged = false;
  for (int32_t i = 0; i < list.Count(); ++i) {
    TUNNO& U = *list.Items(i);
    if (std::find(in.Quests.begin(), in.Quests.end(), U.QuestIQStr()) == in.Quests.end())
      in.Quests.push_back(U.QuestIQStr());
    if (std::find(in.Lines.begin(), in.Lines.end(), U.sULin) == in.Lines.end())
      in.Lines.push_back(U.sULin);
    UnnoFullForm(U);
    U.RStep = 0.005;
    U.Bisector();
    U.Bisector9();
    UnnoCOGField(U, true);
  }
  TUnnoPageState p;
  TUnnoFillOut out;
  UnnoFill(&list, E.Vari.LVARI, in, p, out);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFile = fuzzsup::Folder("result") + "/" + kQuest + ".txt";
  gEnv = new TEnv();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzzsup::WriteFile(gFile, std::string(reinterpret_cast<const char*>(Data), Size));
  gEnv->Sink.texts.clear();
  TJob job("fuzz");
  RunJob(job, [](TJob&) { ReadAndMeasure(); });
  return 0;
}
