// The profile list's measuring work: the difference profiles of a quest, the contribution and
// response functions along a probe layer, and the text reports of the list.
#include <cmath>

#include "foundation/cvClock.h"
#include "foundation/cvDate.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvProf.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/variator/cvVariText.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "synthesis/cvSynServices.h"
#include "synthesis/profiles/cvLUnno.h"

namespace {
const std::string CRLF = "\r\n";

// StoreCFRF repeats this lookup after ExtractCFRF so that it reads the same step's variator, whose
// KIdx the extraction has just moved.
TVARIATOR* StepVari(const std::string& Quest, int32_t IQ) {
  TLVARI* L = VariCtx().LVARI;
  return L ? L->GetIQuestVARI(Quest, IQ) : nullptr;
}

// The variator of a quest's step as the profile table finds a profile's own (QUEST, IQ), not the
// current one; nullptr when the list has none.
TVARIATOR* OwnVari(const std::string& Quest, int32_t IQ) {
  TLVARI* L = VariCtx().LVARI;
  return L ? L->GetQuestIQVARI(Quest, IQ) : nullptr;
}

// A profile's combination text by its own quest step's variator, or the words why there is none.
std::string CombinationText(const TUNNO& U) {
  const TVARIATOR* V = OwnVari(U.QUEST, U.IQ);
  if (!V) return "нет вариатора квеста "_cp + U.QuestIQStr();
  // KVARI counts from 1, so both ends are checked before GetKS; a profile left over from a larger
  // grid gets the explanatory words instead.
  if (U.KVARI < 1 || U.KVARI > V->NK)
    return "комбинации нет в вариаторе квеста "_cp + U.QuestIQStr() + " (VARI.NK = " +
           IntStr(V->NK) + ")";
  return V->GetKS(U.KVARI);
}

// The short date of today (dd.mm.yyyy).
std::string Today() {
  // Cuts the eight-digit date apart, so 20240131 becomes 31.01.2024; a text of another length is
  // returned unchanged.
  const std::string d = DateYYYYMMDD(NowDateTime());
  return d.size() == 8 ? d.substr(6, 2) + "." + d.substr(4, 2) + "." + d.substr(0, 4) : d;
}

std::string SlotIndex(int32_t I, int32_t Count) {
  const int32_t width = static_cast<int32_t>(IntStr(Count).size());
  std::string s = IntStr(I);
  return std::string(static_cast<size_t>(std::max<int32_t>(0, width - static_cast<int32_t>(s.size()))), ' ') + s;
}

// A number word of a spec parameter (empty: the default).
bool SpecNumber(const std::string& Text, double Default, double& Value) {
  // An empty text counts as success, so a parameter missing from the spec silently takes its
  // default; only a text that is present and does not parse returns false.
  if (Text.empty()) {
    Value = Default;
    return true;
  }
  int32_t code = 0;
  Value = ValRealCode(Text, code);
  return code == 0;
}
}  // namespace

// ---------------------------------------------------------------- difference profiles

void TLUNNO::FillDif(TJob& Job, const std::string& Quest) {
  // Runs from the end because DeleteAt shifts the later items down. It also has to finish before
  // the work list is built, so that no pointer to a freed difference profile gets into it.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TUNNO& U = *items_[static_cast<size_t>(i)];
    if (U.KDif == 1 && U.QUEST == Quest) DeleteAt(i);
  }
  TLVARI* L = VariCtx().LVARI;
  TVARIATOR* V = L ? L->GetQuestVARI(Quest) : nullptr;
  // The sources are collected before anything is added: the loop below appends to items_, which
  // may reallocate the vector and would break an iteration over it. The raw pointers stay valid,
  // since only the owning pointers move, not the profiles.
  std::vector<TUNNO*> todo;
  for (const auto& p : items_)
    if (p->QUEST == Quest && p->URef) todo.push_back(p.get());
  const int64_t total = static_cast<int64_t>(todo.size());
  for (int64_t n = 0; n < total; ++n) {
    TUNNO& U = *todo[static_cast<size_t>(n)];
    // The step is reported before the work on profile n, so a cancel here leaves whole difference
    // profiles only, each already added to the list.
    if (!Job.Step(n, total, "LUNNO.FillDif " + UnnoName(U))) return;
    // Works on the list's own profile, not on a copy, so the source stays divided by its continuum
    // after the job.
    if (U.KCONT != 1) U.DivCont();
    if (V) {
      // A combination beyond the variator's range only warns and leaves KIdx alone; the difference
      // profile is still made.
      if (V->NK < U.KVARI)
        WARN("ОТЛАДКА!!! LUNNO.FillDif UN.KVARI="_cp + IntStr(U.KVARI) + " > VARIq.NK=" +
             IntStr(V->NK) + " !!!");
      else {
        V->KIdx = U.KVARI;
        (void)V->GetR("#VMA", 0);
      }
    }
    auto D = std::make_unique<TUNNO>();
    D->SetDefaults();
    // Both comparisons return a text of what differs, so two empty texts mean the same grid. Dif
    // is used only then; any mismatch goes to Dif2.
    const bool sameGrid = TUNNO::EqLayout(U, *U.URef).empty() && EqUN(U, *U.URef).empty();
    if (sameGrid)
      D->Dif(U, *U.URef);
    else
      D->Dif2(U, *U.URef);
    // The level curves are computed from the finished difference, so this must follow Dif or Dif2
    // and precede the move into the list, after which D is empty.
    D->CalcLCurvI();
    Add(std::move(D));
  }
  Job.Step(total, total, "LUNNO.FillDif " + Quest);
}

// ---------------------------------------------------------------- contribution functions

namespace {

// The observable Name of U (after the blur); false for a name that is none.
bool Observable(TUNNO& U, const std::string& Name, double Slit1, double Slit2, double DLam,
                char Kind, double DLev, double& Y) {
  auto is = [&](const char* s) { return Name == s; };
  // Takes exactly "bi1" to "bi9" and shifts to the 0-based array, so "bi3" reads Bi9A[2]. The
  // length test lets four-letter names such as "biLC" through to their own branch below.
  if (Name.size() == 3 && Name.compare(0, 2, "bi") == 0 && Name[2] >= '1' && Name[2] <= '9') {
    Y = U.Bi9A[static_cast<size_t>(Name[2] - '1')];
  } else if (is("Cont")) {
    Y = U.CONT;
  } else if (is("Teff")) {
    Y = U.Teff;
  } else if (is("d0")) {
    // Depths and the V amplitude are given in percent: 0.25 becomes 25.
    Y = 100 * U.GetD0();
  } else if (is("dMax")) {
    Y = 100 * U.GetDepth();
  } else if (is("RVMax")) {
    Y = 100 * U.GetAmpl("RV");
  } else if (is("Lam_C")) {
    Y = U.GetLamVD();
  } else if (is("wI") || is("wV") || is("wQ") || is("wU")) {
    // The second letter of the name selects the Stokes parameter, so "wV" measures V between the
    // two slit limits.
    Y = U.EqWidth(Name[1], Slit1, Slit2);
  } else if (is("V/W")) {
    const double wi = U.EqWidth('I', Slit1, Slit2);
    Y = wi != 0 ? U.EqWidth('V', Slit1, Slit2) / wi : 0;
  } else if (is("dlV") || is("Biv")) {
    Y = U.COGSplitIV();
  } else if (is("width")) {
    Y = U.WidthAt(Kind, DLev);
  } else if (is("dLam")) {
    Y = U.BisecAt(Kind, DLev);
  } else if (is("RI") || is("RV") || is("RQ") || is("RU")) {
    // DLam is an offset from the line's LAMB in thousandths of its unit: dLam=50 reads the profile
    // at LAMB + 0.05.
    const double x = U.LAMB + DLam / 1000;
    Y = Name[1] == 'I' ? U.IAt(x) : Name[1] == 'V' ? U.VAt(x) : Name[1] == 'Q' ? U.QAt(x) : U.UAt(x);
  } else if (is("biLC") || is("biLD") || is("biL5") || is("biL1") || is("biLR") || is("biLL") ||
             is("biRIR") || is("biRIL")) {
    // the level curves of the profile as measured now (blurred or not)
    U.Bisector();
    double r[8] = {};
    U.BisecPoints(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
    // The names must stand in the order in which BisecPoints fills r, since the position alone
    // links a name to its value.
    const char* names[8] = {"biLC", "biLD", "biL5", "biL1", "biLR", "biLL", "biRIR", "biRIL"};
    for (int k = 0; k < 8; ++k)
      if (Name == names[k]) Y = r[k];
  } else if (is("MV1")) {
    Y = U.VMoment1();
  } else if (is("MV2")) {
    Y = U.VMoment2();
  } else if (is("MVa")) {
    Y = U.VaMoment();
  } else if (is("MQ1")) {
    Y = U.QMoment1();
  } else if (is("MQ2")) {
    Y = U.QMoment2();
  } else if (is("MQUa")) {
    Y = U.QaMoment();
  } else if (is("MI1")) {
    Y = U.IMoment1();
  } else if (is("MI2")) {
    Y = U.IMoment2();
  } else if (Name.compare(0, 3, "ivB") == 0) {
    // The suffix picks the field: "ivB3" reads CogB[2], "ivB06" reads B06, "ivBCore" reads CoreB.
    const std::string t = Name.substr(3);
    if (t.size() == 1 && t[0] >= '1' && t[0] <= '9')
      Y = U.CogB[static_cast<size_t>(t[0] - '1')];
    else if (t == "06")
      Y = U.B06;
    else if (t == "94")
      Y = U.B94;
    else if (t == "Core")
      Y = U.CoreB;
    else
      Y = 0;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool TLUNNO::ExtractCFRF(const std::string& Spec, const std::string& Quest, TARe& X, TARe& Y,
                         int32_t Slice, int32_t IQ, const std::string& Filter) {
  // Emptied first, so a spec rejected before the grid is laid out leaves no values of an earlier
  // call behind.
  X.clear();
  Y.clear();
  // The name ends at the first bar and later bars become blanks, so the keys can be looked up as
  // words: "wV|slit1=-100|slit2=100" gives the name "wV" and the parameters "slit1=-100
  // slit2=100".
  const size_t bar = Spec.find('|');
  const std::string name = TrimCtl(bar == std::string::npos ? Spec : Spec.substr(0, bar));
  std::string params = bar == std::string::npos ? std::string() : Spec.substr(bar + 1);
  for (char& c : params)
    if (c == '|') c = ' ';
  const std::string head = "LUNNO.ExtractCFRF(" + Spec + ") параметр "_cp;
  auto value = [&](const char* Key) {
    std::string v;
    KeyWordValue(params, Key, v);
    return v;
  };
  // Vma: a number with "km/s" (velocity) or "mA" (Gauss width); without a unit no blur
  std::string vmaText = value("Vma");
  bool km = false, ma = false;
  // The size test demands at least one character before the unit. "2km/s" leaves "2", while a bare
  // "km/s" keeps its text and then fails as a number.
  if (vmaText.size() > 4 && vmaText.compare(vmaText.size() - 4, 4, "km/s") == 0) {
    km = true;
    vmaText.resize(vmaText.size() - 4);
  } else if (vmaText.size() > 2 && vmaText.compare(vmaText.size() - 2, 2, "mA") == 0) {
    ma = true;
    vmaText.resize(vmaText.size() - 2);
  }
  double vma = 0, slit1 = 0, slit2 = 0, dLam = 0, dLev = 0.5;
  // Parsed before the unit is considered, so a Vma that is not a number is refused even where a
  // missing unit would switch the blur off.
  if (!SpecNumber(vmaText, 0, vma)) {
    WARNAbs(head + "Vma(km/s) = НЕ ЧИСЛО!"_cp);
    return false;
  }
  if (!km && !ma) vma = 0;
  const struct {
    const char* Key;
    double Default;
    double* Value;
  } nums[] = {{"slit1", 0, &slit1}, {"slit2", 0, &slit2}, {"dLam", 0, &dLam}, {"dLev", 0.5, &dLev}};
  // Each value is written through its pointer into the local variable; an absent key keeps the
  // default, 0.5 for dLev and 0 for the others.
  for (const auto& p : nums)
    if (!SpecNumber(value(p.Key), p.Default, *p.Value)) {
      WARNAbs(head + p.Key + " = НЕ ЧИСЛО!"_cp);
      return false;
    }
  // Puts the limits in ascending order, so the spec may name them either way round.
  if (slit1 > slit2) std::swap(slit1, slit2);
  const std::string rl = value("RLevel");
  char kind = 'P';
  if (rl == "1")
    kind = 'A';
  else if (rl == "D0")
    kind = 'C';
  else if (rl.empty() || rl == "Dmax")
    kind = 'P';
  else {
    WARNAbs(head + "RLevel должен содержать \"1\",\"D0\" или \"Dmax\"!"_cp);
    return false;
  }
  TVARIATOR* V = StepVari(Quest, IQ);
  if (!V) {
    WARNAbs("ERR LUNNO.ExtractCFRF Вариатор VARI для QUEST="_cp + Quest + "." + IntStr(IQ) +
            " Not Assigned!");
    return false;
  }
  // the slice grid: every dimension but the probe layer's
  std::string keys;
  // Slot 0 is a filler so that dimensions count from 1. keys and dims grow together in the loop
  // below, and their order must stay the same because GetK receives the names and the indexes as
  // parallel lists.
  TAIn dims{0};
  int64_t p = 1;
  const int32_t nj = V->GetNJPar();
  for (int32_t j = 1; j <= nj; ++j) {
    const TVariRec* r = V->Rec(j);
    // Parameters with fewer than two values add no dimension. "#XM" is left out because it is the
    // axis along which the points of one slice run.
    if (!r || r->NVals() < 2 || r->Kind == 2 || VariKey(r->Key) == "#XM") continue;
    keys += (keys.empty() ? "" : " ") + r->Key;
    dims.push_back(r->NVals());
    p *= r->NVals();
  }
  // Slices count from 1 to the product of the dimensions: 3 and 4 values give 12. With no
  // dimension left the product stays 1, and only slice 1 is accepted.
  if (Slice > p || Slice < 1) {
    WARNAbs("Затребованный вариант "_cp + IntStr(Slice) +
            " больше числа возможных комбинаций "_cp + IntStr(static_cast<int32_t>(p)));
    return false;
  }
  const int32_t ndim = static_cast<int32_t>(dims.size()) - 1;
  TAIn idx;
  TABLIdx(dims, idx, ndim, Slice);
  // Drops the filler slot of idx, leaving one index for each name in keys.
  const std::vector<int32_t> ks = V->GetK(keys, std::vector<int32_t>(idx.begin() + 1, idx.end()));
  const int32_t n = static_cast<int32_t>(ks.size());
  // Points are stored from 1 to n and slot 0 stays 0. A failure inside the loop below can leave
  // these arrays at full length with zeros in the unfilled points, so callers must check the
  // result before using them.
  X.assign(static_cast<size_t>(n) + 1, 0.0);
  Y.assign(static_cast<size_t>(n) + 1, 0.0);
  const std::string who = "(" + V->QUEST + ")." + IntStr(V->IQ);
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t K = ks[static_cast<size_t>(j - 1)];
    if (K > V->NK)
      ErrAbs("ERR LUNNO.ExtractCFRF" + who + " № комбинации UN.KVARI="_cp + IntStr(K) +
             " > числа комбинаций VARI.NK = "_cp + IntStr(V->NK) + CRLF + "LUNNO Index=" +
             IntStr(j) + " Общее число параметров = "_cp + IntStr(V->Count()));
    // KIdx is left on the last combination handled when the method ends; StoreCFRF relies on that
    // for the text it stores with the vector.
    V->KIdx = K;
    const std::string ks0 = V->GetKS(K);
    // The filter is matched against the first combination only and decides for the whole slice. A
    // slice that does not match returns false with empty arrays and no warning.
    if (j == 1 && !Filter.empty() && ks0.find(Filter) == std::string::npos) {
      X.clear();
      Y.clear();
      return false;
    }
    TUNNO* U = GetByVar(Quest, IQ, K);
    if (!U) {
      WARNAbs("LUNNO.ExtractCFRF" + who + " нет профиля комбинации KIdx="_cp + IntStr(K));
      return false;
    }
    std::string xm;
    KeyWordValue(ks0, "#XM", xm);
    if (xm.empty()) {
      WARNAbs("Для профиля "_cp + who + " KIdx=" + IntStr(K) +
              " не найдена подстрока #XM в строке <"_cp + ks0 + ">");
      return false;
    }
    int32_t code = 0;
    const double x = ValRealCode(xm, code);
    if (code != 0) {
      WARNAbs("ERR LUNNO.ExtractCFRF" + who + " № комбинации UN.KVARI="_cp + IntStr(K) +
              " ошибка в числе #XM="_cp + xm);
      return false;
    }
    X[j] = x;
    // The blur is applied to the list's own profile and must come before Observable, which
    // measures the profile as it then stands.
    if (vma != 0) {
      if (km)
        U->FillBlurKM(vma);
      else
        U->FillBlur(vma);
    }
    double y = 0;
    if (!Observable(*U, name, slit1, slit2, dLam, kind, dLev, y)) {
      WARNAbs("ERR LUNNO.ExtractCFRF обработка CFRF вида <"_cp + Spec +
              "> еще не предусмотрена!"_cp);
      return false;
    }
    Y[j] = y;
  }
  // A slice without combinations warns of nothing but still counts as not extracted.
  return n > 0;
}

bool StoreCFRF(TLUNNO& List, const std::string& Spec, const std::string& Quest, int32_t IQ,
               int32_t Slice, const std::string& Filter, std::string& Name) {
  // Cleared at the start and set only after LoadCFRF, so every false return leaves Name empty.
  Name.clear();
  TARe x, y;
  if (!List.ExtractCFRF(Spec, Quest, x, y, Slice, IQ, Filter)) return false;
  TVARIATOR* V = StepVari(Quest, IQ);
  TLVEMO* keeper = CalcCtx().LVEMO;
  if (!V || !keeper) return false;
  const std::vector<std::string> mod = varitext::Words(V->GetS0("MOD"));
  if (mod.empty()) {
    WARNAbs("Не профиля Стокса для квеста "_cp + Quest + "." + IntStr(IQ) +
            " не задана модель фотосферы -"_cp + CRLF + "нельзя сформировать вектор CFRF!"_cp);
    return false;
  }
  // A "MOD" text of a single word has no second one to take, so that word itself serves as the
  // model.
  const std::string model = mod.size() >= 2 ? mod[1] : mod[0];
  std::string name, scale;
  V->GetCFRFVemoName(name, scale);
  // GetCFRFVemoName signals failure through the name "Err", so it is tested before the name
  // reaches the keeper.
  if (name == "Err") return false;
  // The observable y goes in before the abscissa x. Both have the same type, so the compiler would
  // not notice them swapped.
  keeper->LoadCFRF(V->GetKS(V->KIdx), V->GetS0("LIN"), y, x, Spec, scale, name, model,
                   V->GetS0("CTETA"));
  Name = name;
  return true;
}

// ---------------------------------------------------------------- reports

std::unique_ptr<TStringList> TLUNNO::List() const {
  auto L = std::make_unique<TStringList>();
  L->Add("Отчет списка профилей LUNNO["_cp + IntStr(Count()) + "] от "_cp + Today() +
         " PROJ=" + Synthesis().ProjectName());
  // The printed number is the 0-based index that Items and DeleteAt take.
  for (int32_t i = 0; i < Count(); ++i) {
    const TUNNO* U = Items(i);
    L->Add(SlotIndex(i, Count()) + (U ? " " + U->HeadLine() : std::string(" UNNO Not Assigned!")));
  }
  return L;
}

std::unique_ptr<TStringList> TLUNNO::ReportListVary() const {
  auto L = std::make_unique<TStringList>();
  L->Add("Список расшифровок параметров для профилей LUNNO["_cp + IntStr(Count()) + "] от "_cp +
         Today() + " PROJ=" + Synthesis().ProjectName());
  for (int32_t i = 0; i < Count(); ++i) {
    const TUNNO* U = Items(i);
    if (!U) {
      L->Add(SlotIndex(i, Count()) + " UNNO Not Assigned!");
      continue;
    }
    std::string k = IntStr(U->KVARI);
    if (k.size() < 3) k.insert(0, 3 - k.size(), ' ');
    L->Add(SlotIndex(i, Count()) + " " + U->QUEST + " " + k + " " + CombinationText(*U));
  }
  return L;
}

std::unique_ptr<TStringList> TLUNNO::ReportQuest(const std::string& Quest, int32_t IQ) const {
  auto L = std::make_unique<TStringList>();
  const TVARIATOR* V = OwnVari(Quest, IQ);
  // Goes by combination number, not list order. Testing V in the condition makes a step without a
  // variator yield an empty list, and profiles sharing a combination all appear.
  for (int32_t k = 1; V && k <= V->NK; ++k) L->AddStrings(*ReportVar(Quest, IQ, k));
  return L;
}

std::unique_ptr<TStringList> TLUNNO::ReportVar4Tesk(const std::string& Quest, int32_t IQ,
                                                    int32_t KVar) const {
  auto L = std::make_unique<TStringList>();
  for (TUNNO* U : ListByVar(Quest, IQ, KVar)) L->AddStrings(*UnnoReport4Quenrad(*U));
  return L;
}

std::unique_ptr<TStringList> TLUNNO::ReportQuest4Tesk(const std::string& Quest, int32_t IQ) const {
  auto L = std::make_unique<TStringList>();
  const TVARIATOR* V = OwnVari(Quest, IQ);
  for (int32_t k = 1; V && k <= V->NK; ++k) L->AddStrings(*ReportVar4Tesk(Quest, IQ, k));
  return L;
}

std::unique_ptr<TStringList> TLUNNO::ReportVorn(const std::string& Quest) const {
  auto L = std::make_unique<TStringList>();
  TLVARI* LV = VariCtx().LVARI;
  // The count of the quest's steps serves as the number of the last one, so steps must be numbered
  // from 1 without gaps: three steps report step 3.
  const int32_t iq = LV ? LV->CountQuest(Quest) : 0;
  if (iq < 1) return L;
  const TVARIATOR* V = OwnVari(Quest, iq);
  for (int32_t k = 1; V && k <= V->NK; ++k) {
    // Only the profile added last for a combination is shown; a combination without one gets a
    // line of its own, so gaps stay visible.
    TUNNO* U = GetByVar(Quest, iq, k);
    if (U)
      L->AddStrings(*UnnoReportShort(*U));
    else
      L->Add("KVARI=" + IntStr(k) + " - нет профиля"_cp);
  }
  return L;
}

std::unique_ptr<TStringList> TLUNNO::ReportLambs(const std::string& Quest, int32_t IQ) const {
  auto L = std::make_unique<TStringList>();
  const TVARIATOR* V = OwnVari(Quest, IQ);
  std::string prev;
  bool any = false;
  for (int32_t k = 1; V && k <= V->NK; ++k) {
    // GetByVar treats IQ 0 as fatal, so it is not called then and the report comes out empty.
    TUNNO* U = IQ != 0 ? GetByVar(Quest, IQ, k) : nullptr;
    if (!U) continue;
    const std::string label = Synthesis().LineLabel(U->sULin, U->LAMB);
    // Compares with the previous label only, so A, A, B, A lists A, B, A. The flag any lets the
    // first label in even when it is empty and equals the initial prev.
    if (!any || label != prev) L->Add(label);
    prev = label;
    any = true;
  }
  return L;
}
