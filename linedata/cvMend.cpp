/*
 * Holds the table of elements with their abundances and partition-function coefficients, and
 * derives from it the sums and means per hydrogen atom and per gram. LoadAll fills the one shared
 * table MEND in a fixed order, ending with the coefficient file. The ATP marks choose the elements
 * that enter the sums, so the marks must be set before the sums are formed; a sum asked for
 * without marks sets the default ones itself. Changing abundances recomputes sums and means, and a
 * remembered standard string serves to restore them and to list the differences.
 */
#include "linedata/cvMend.h"

#include <cmath>

#include "linedata/cvLDServices.h"
#include "foundation/cvCIL.h"
#include "foundation/cvIntOf.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "linedata/cvLdRead.h"
#include "linedata/cvUpkeep.h"

// Owned by CreateMEND and FreeMEND. Both delete the old table, so pointers got from GetAtom before
// such a call must not be used after it.
TMEND* MEND = nullptr;

const char* const TMEND::DefaultATP =
    "H  HE LI BE C  N  O  NA MG AL SI S  CA SC TI V  CR MN FE CO NI CU ZN Y  ZR NE AR K  P  F  RB "
    "SR "
    "MO RU CD BA OS PB";
const char* const TMEND::DefaultATI = "H  HE C  O  NA MG AL SI S  FE CA NI CR K ";

namespace {

const std::string kCRLF = "\r\n";

// Two characters per element, a one-letter symbol followed by a blank.
const char kSymbols[] =
    "H HELIBEB C N O F NENAMGALSIP S CLARK CASCTIV CRMNFECONICUZNGAGEASSEBRKRRBSRY ZRNBMOTCRURHPDAG"
    "CDINSNSBTEI XECSBALACEPRNDPMSMEUGDTBDYHOERTMYBLUHFTAW REOSIRPTAUHGTLPBBIPOATRNFRRAACTHPAU NPPU"
    "AMCMBKCFESFMMDNOLRRF";
static_assert(sizeof(kSymbols) - 1 == 2 * MendSize, "104 symbols of two characters");

// The installed handler is asked first; should it return, or none be set, the throw still
// guarantees that control does not come back. Callers rely on this and go on without a return of
// their own.
[[noreturn]] void AppFatal(const std::string& Text) {
  if (LineData().Fatal) LineData().Fatal(Text);
  throw EInOutError(Text + kCRLF);
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Symbols

int32_t AtNumBySym(const std::string& Symbol) {
  if (Symbol.empty()) return 0;
  char a = Symbol[0];
  char b = Symbol.size() > 1 ? Symbol[1] : ' ';
  if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
  if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
  // A doubled letter is the key form of a one-letter symbol, so VV is looked up as V followed by a
  // blank. Only the first two characters count: "fe" gives 26, an unknown symbol 0.
  if (a == b) b = ' ';
  for (int32_t n = 0; n < MendSize; ++n)
    if (kSymbols[2 * n] == a && kSymbols[2 * n + 1] == b) return n + 1;
  return 0;
}

std::string AtSymByNum(int32_t N) {
  if (N < 1 || N > MendSize) return std::string();
  std::string s(kSymbols + 2 * (N - 1), 2);
  if (s[1] == ' ') s.resize(1);
  return s;
}

// ------------------------------------------------------------------------------------------
// Partition functions

double POLI_LN_6(const double A[6], double T) {
  if (T < 0) AppFatal("POLI_LN_6 X0=" + ReSt(T) + " логарифм отриц.числа!"_cp);
  if (T == 0) AppFatal("POLI_LN_6 X0=0 логарифм от нуля!"_cp);
  // The polynomial runs in ln T and yields the logarithm of the result, hence the exp at the end
  // and the refusal of T <= 0 above.
  const double L = std::log(T);
  double S = 0;
  double p = 1;
  double terms[6], powers[6];
  for (int i = 0; i < 6; ++i) {
    // Powers and terms are kept just for the warning below, which shows which coefficient drove
    // the sum up.
    powers[i] = p;
    terms[i] = A[i] * p;
    S += terms[i];
    p *= L;
  }
  // Too large a sum is not fatal: it is reported and replaced, so the caller gets a finite number
  // of about 1E38.
  if (S > 317.756742834) {
    std::string t =
        "POLI_LN_6-OverFlow T=" + FDecSt(1, T) + " SUM=" + ReSt(S) + kCRLF + " A[0..5]=";
    for (int i = 0; i < 6; ++i) t += ReSt(A[i]) + " ";
    t += kCRLF + "A[I]*T^I=";
    for (int i = 0; i < 6; ++i) t += IntStr(i) + "=" + FDecSt(1, terms[i]) + " ";
    t += "A[I]*T^I=" + kCRLF + "T^I=";
    for (int i = 0; i < 6; ++i) t += IntStr(i) + "=" + ReSt(powers[i]) + " ";
    WARNAbs(t);
    S = 87.498233534;
  }
  return std::exp(S);
}

void TATOM::Clear() {
  NElt = 0;
  Name.clear();
  PAT = 0;
  ABUND = 0;
  for (double& e : EIon) e = 0;
  ATP = 0;
  ATI = 0;
  for (auto& row : U)
    for (double& a : row) a = 0;
}

double TATOM::CalcU(int32_t Stage, double T) const {
  // Stages count from 0 here, matching the three rows of U that RdIRWFrom fills.
  if (Stage < 0 || Stage > 2)
    AppFatal("TATOM.CalcU(" + Name + ") Stage=" + IntStr(Stage) + " вне 0..2!"_cp);
  return POLI_LN_6(U[Stage], T);
}

// ------------------------------------------------------------------------------------------
// TMEND

void CreateMEND() {
  delete MEND;
  MEND = new TMEND();
}

void FreeMEND() {
  delete MEND;
  MEND = nullptr;
}

std::unique_ptr<TMEND> TMEND::Clone() const {
  auto m = std::make_unique<TMEND>();
  m->CopyFrom(*this);
  return m;
}

void TMEND::CopyFrom(const TMEND& Other) {
  // Without this test a copy onto itself would clear the atoms it is about to read.
  if (&Other == this) return;
  Atoms.clear();
  Atoms.reserve(Other.Atoms.size());
  // Each atom is duplicated, so changing a clone leaves the source untouched.
  for (const auto& a : Other.Atoms) Atoms.push_back(a ? std::make_unique<TATOM>(*a) : nullptr);
  NATP = Other.NATP;
  NATI = Other.NATI;
  sStdAbund = Other.sStdAbund;
  SumAbund = Other.SumAbund;
  MjuPerH = Other.MjuPerH;
  N_Gramm = Other.N_Gramm;
  NH_perGramm = Other.NH_perGramm;
}

void TMEND::CreateAtoms() {
  // Existing atoms are kept: a second round would append beyond MendSize and could discard loaded
  // data.
  if (HasAtoms()) return;
  Atoms.reserve(MendSize);
  for (int32_t n = 1; n <= MendSize; ++n) {
    Atoms.push_back(std::make_unique<TATOM>());
    Atoms.back()->Clear();
  }
}

bool TMEND::Loaded() const {
  for (const auto& a : Atoms)
    if (a->NElt != 0) return true;
  return false;
}

TATOM* TMEND::GetAtom(int32_t N) {
  if (N < 1 || N > MendSize) ErrAbs("MEND.GetAtom iAT=" + IntStr(N));
  CreateAtoms();
  return Atoms[static_cast<size_t>(N - 1)].get();
}

double TMEND::GetEION(int32_t N, int32_t K) {
  if (N < 1 || N > MendSize) ErrAbs("MEND.GetEION iAT=" + IntStr(N));
  // The ionisation index counts from 1, unlike the stage of CalcU: K=1 reads EIon[0].
  if (K < 1 || K > 4) ErrAbs("MEND.GetEION NION=" + IntStr(K));
  return GetAtom(N)->EIon[K - 1];
}

void TMEND::LoadAll() {
  // With NATP at 0 the next sum takes the default element list, unless marks are set in between.
  NATP = 0;
  NATI = 0;
  LoadTBMend();
  AbundToMend();
  RdIRW();
}

void TMEND::SetMarks(const std::string& List, bool Atp) {
  std::vector<std::string> w = SplitWords(List);
  // A blank list means the default one and not "no elements".
  if (w.empty()) w = SplitWords(Atp ? DefaultATP : DefaultATI);
  CreateAtoms();
  // Old marks are wiped first, so the new list replaces the earlier one instead of adding to it.
  for (auto& a : Atoms) (Atp ? a->ATP : a->ATI) = 0;
  (Atp ? NATP : NATI) = static_cast<int32_t>(w.size());
  for (const std::string& s : w) {
    const int32_t n = AtNumBySym(s);
    if (n > 0) (Atp ? GetAtom(n)->ATP : GetAtom(n)->ATI) = 1;
  }
}

void TMEND::SetATP(const std::string& List) { SetMarks(List, true); }
void TMEND::SetATI(const std::string& List) { SetMarks(List, false); }

void TMEND::ResetAbund(const std::string& S) {
  const std::vector<std::string> w = SplitWords(S);
  std::vector<std::pair<int32_t, double>> pairs;
  // Words go in pairs of symbol and value: "H 12 HE 10.93" gives two pairs, numbered 1 and 2 in
  // the messages. All are checked before the first is stored, and elements not named keep their
  // abundance.
  for (size_t k = 0; k + 1 < w.size(); k += 2) {
    const std::string& sym = w[k];
    const std::string& val = w[k + 1];
    const int32_t no = static_cast<int32_t>(k / 2) + 1;
    const int32_t n = AtNumBySym(sym);
    if (n == 0)
      ErrAbs("MEND.ResetAbund " + kCRLF + "[" + S + "]" + kCRLF + "не найден Атом с именем <"_cp +
             sym + "> - " + IntStr(no) + "-й по порядку"_cp);
    double v = 0;
    if (!WordReal(val, v))
      ErrAbs("MEND.ResetAbund " + kCRLF + "[" + S + "]" + kCRLF +
             "не удается преобразовать в число строку <"_cp + val + "> для Атома <"_cp + sym +
             "> - " + IntStr(no) + "-ого по порядку"_cp);
    pairs.emplace_back(n, v);
  }
  for (const auto& p : pairs) GetAtom(p.first)->ABUND = p.second;
  // Both calls are needed: the first refreshes the means with the old MjuPerH still in place, and
  // they are consistent only after the second.
  CalcSumAbund();
  CalcMjuPerH();
}

void TMEND::SetStdAbund(const std::string& S) {
  ResetAbund(S);
  // Remembered after ResetAbund has accepted the string, since RestoreAbund and sAbundDiff build
  // on it.
  sStdAbund = S;
}

void TMEND::RestoreAbund() {
  if (sStdAbund.empty()) AppFatal("TMEND.ResetAbund - исходная строка обилий еще не задана!!!"_cp);
  ResetAbund(sStdAbund);
}

double TMEND::CalcSumAbund() {
  if (NATP == 0) SetATP("");
  // Abundances are logarithmic with hydrogen at 12, so 12 contributes 1 and 10.93 about 0.085.
  double s = 0;
  for (const auto& a : Atoms)
    if (a->ATP == 1) s += Exp10(a->ABUND - 12);
  SumAbund = s;
  CalcMeans();
  return SumAbund;
}

double TMEND::CalcMjuPerH() {
  if (NATP == 0) SetATP("");
  double s = 0;
  for (const auto& a : Atoms)
    if (a->ATP == 1) s += Exp10(a->ABUND - 12) * a->PAT;
  MjuPerH = s;
  CalcMeans();
  return MjuPerH;
}

void TMEND::CalcMeans() {
  // The defaults stand in for empty sums and keep the divisions below from dividing by zero.
  if (SumAbund == 0) SumAbund = DefaultSumAbund;
  if (MjuPerH == 0) MjuPerH = DefaultMjuPerH;
  // MjuPerH / SumAbund is the mean atomic weight: 1.43 and 1.1 give 1.3. N_Gramm therefore equals
  // NH_perGramm times SumAbund.
  N_Gramm = 1 / ((MjuPerH / SumAbund) * AMU);
  NH_perGramm = 1 / (MjuPerH * AMU);
}

std::unique_ptr<TStringList> TMEND::AbundRows(int32_t N, bool AtpOnly) const {
  auto sl = std::make_unique<TStringList>();
  std::string row;
  int32_t k = 0;
  for (size_t i = 0; i < Atoms.size(); ++i) {
    const TATOM& a = *Atoms[i];
    // An abundance of 0 counts as not set and gets no entry in the rows.
    if (a.ABUND == 0 || (AtpOnly && a.ATP != 1)) continue;
    const std::string sym = a.Name.empty() ? AtSymByNum(static_cast<int32_t>(i) + 1) : a.Name;
    row += PadRight(sym, 3) + FSt(6, 3, a.ABUND) + " ";
    // A row is closed after N entries and the incomplete last one is added after the loop; with N
    // = 0 everything lands in one row.
    if (++k == N) {
      sl->Add(row);
      row.clear();
      k = 0;
    }
  }
  if (!row.empty()) sl->Add(row);
  return sl;
}

std::unique_ptr<TStringList> TMEND::SLAbund(int32_t N) const { return AbundRows(N, false); }
std::unique_ptr<TStringList> TMEND::SLAbundATP(int32_t N) const { return AbundRows(N, true); }

void TMEND::sAbundDiff(std::string& Text) const {
  if (sStdAbund.empty()) {
    Text = "Стандартные обилия не заданы!"_cp;
    return;
  }
  Text.clear();
  const std::vector<std::string> w = SplitWords(sStdAbund);
  for (size_t k = 0; k + 1 < w.size(); k += 2) {
    const int32_t n = AtNumBySym(w[k]);
    double v = 0;
    // A pair that cannot be read is left out of the comparison, and so is everything while the
    // table has no atoms.
    if (n == 0 || !WordReal(w[k + 1], v) || Atoms.empty()) continue;
    const TATOM& a = *Atoms[static_cast<size_t>(n - 1)];
    // Exact comparison works because the stored value came from the same text through the same
    // conversion; the value shown is the current one, not the standard.
    if (a.ABUND != v) Text += PadRight(AtSymByNum(n), 3) + FSt(6, 3, a.ABUND) + " ";
  }
  if (Text.empty()) Text = "Все обилия - стандартные!"_cp;
}

std::unique_ptr<TStringList> TMEND::RepIntegral() const {
  auto sl = std::make_unique<TStringList>();
  // The report uses the sums as last computed and does not refresh them.
  const double MjuMean = MjuPerH / SumAbund;
  const double m_Mean = MjuMean * AMU;
  sl->Add("ТАБЛИЦА МЕНДЕЛЕЕВА - ИНТЕГРАЛЬНЫЕ ДАННЫЕ"_cp);
  sl->Add(ReSt(SumAbund) + " = отнош.числа всех атомов к числу ат.водорода \"SumAbund\" []"_cp);
  sl->Add(ReSt(MjuPerH) + " = СРЕДНЯЯ АТ.МАССА НА 1 АТОМ ВОДОРОДА \"MjuPerH\" [а.е.м.]"_cp);
  sl->Add(ReSt(MjuMean) + " = средний атомный вес частицы \"MjuMean\" [а.е.м.]"_cp);
  sl->Add(ReSt(m_Mean) + " = средняя масса частицы \"m_Mean\" [г]"_cp);
  sl->Add(ReSt(N_Gramm) + " = число атомов всех видов в грамме \"N_Gramm\" [1/г]"_cp);
  sl->Add(ReSt(NH_perGramm) + " = число атомов водорода в грамме \"NH_perGramm\" [1/г]"_cp);
  return sl;
}

// ------------------------------------------------------------------------------------------
// The partition-function file

void RdIRW() { RdIRWFrom(LineData().DirOf("GEDA", "IRWIN")); }

void RdIRWFrom(const std::string& FileName) {
  if (Sayer) Sayer->ChanLog(1, "RdIRW STARTED");
  if (!MEND) CreateMEND();
  MEND->CreateAtoms();
  TCIL r;
  LoadDataFile(r, FileName, "RdIRW");
  TLineErrors bad(r, "RdIRW");
  // The first five lines are passed over unread; the data start after them.
  r.SkipLines(5);
  for (;;) {
    r.NextLine();
    if (r.Line.empty()) break;
    std::string w = r.GetWord();
    double v = 0;
    if (!WordReal(w, v)) {
      bad.Add("не число <"_cp + w + ">");
      continue;
    }
    const int32_t Z = IntClamp<int32_t>(v, -1);  // (beyond the table: skipped as any)
    // An element number of 0 closes the table, while numbers outside it are passed over without an
    // error.
    if (Z == 0) break;
    if (Z < 1 || Z > MendSize) continue;
    // The first column joins element and stage: 26.01 means element 26, stage 1. Rounding is
    // needed because the difference times 100 need not come out whole in binary.
    const int32_t s = static_cast<int32_t>(std::nearbyint((v - Z) * 100));
    // The coefficients are gathered here first, so a malformed line leaves the atom's earlier row
    // whole.
    double a[6];
    bool ok = true;
    for (int i = 0; i < 6 && ok; ++i) {
      w = r.GetWord();
      if (!WordReal(w, a[i])) {
        bad.Add("коэффициент a"_cp + IntStr(i) + " не число <"_cp + w + ">");
        ok = false;
      }
    }
    if (!ok) continue;
    r.GetWord();  // one more value, not used
    // stages above 2 have no place in the table
    if (s < 0 || s > 2) continue;
    for (int i = 0; i < 6; ++i) MEND->GetAtom(Z)->U[s][i] = a[i];
  }
  r.Unload();
  // The report holds its own copies of text and place, so the reader may be unloaded before it.
  bad.Report();
}
