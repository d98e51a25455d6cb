/*
 * Keeps a list that owns computed line profiles, finds and deletes them by quest, variator number
 * and combination, and turns them into text and back. UnnoReport writes the full block, and
 * LoadFromFile takes such blocks apart again, so the title keys, the notes on the CONT line and
 * the table header are a format shared by both ends. Two further writers give compact rows for
 * reading by eye. Writing needs the quest's variator in the shared variator context, and loading
 * needs a current variator there. A load collects its profiles in a separate list and replaces the
 * quest's old ones at the end.
 */
#include "synthesis/profiles/cvLUnno.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "foundation/cvCIL.h"
#include "foundation/cvFile.h"
#include "platform/FileErr.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvTab.h"
#include "models/cvLines.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvCont.h"
#include "synthesis/cvSynServices.h"

namespace {
const std::string CRLF = "\r\n";

// The comparison is exact, letter case included; lookups, counts and deletions all go through it.
bool Matches(const TUNNO& U, const std::string& Quest) { return U.QUEST == Quest; }

// The variator of a profile's quest (the last one of the quest), nullptr when none.
TVARIATOR* QuestVari(const std::string& Quest) {
  TLVARI* L = VariCtx().LVARI;
  return L ? L->GetQuestVARI(Quest) : nullptr;
}

// Value of array A at i, 0 when the array is shorter.
double At(const TARe& A, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < A.size() ? A[static_cast<size_t>(i)] : 0.0;
}

// True when the stored values are still undivided (KCONT 0) and CONT would change them. Excluding
// CONT 0 lets the writers divide by it without a further check, and CONT 1 needs neither division
// nor note.
bool DividedAtOutput(const TUNNO& U) {
  return U.KCONT == 0 && U.CONT != 0 && !SameRe(U.CONT, 1.0);
}

// A number in the program's form (the exponent's letter may be left out) whose value lies beyond
// the largest double.
bool BeyondDouble(const std::string& Word) {
  const std::string w = ExpLetterFix(Word);
  int32_t code = 0;
  // A word the ordinary parser accepts is in range, so the second parse below runs only for words
  // it refused.
  ValRealPlainCode(w, code);
  if (code == 0) return false;
  const char* b = w.data();
  const char* const e = b + w.size();
  // from_chars does not accept a leading plus, and the sign has no bearing on the size of the
  // number.
  if (b < e && (*b == '-' || *b == '+')) ++b;
  double v = 0;
  const auto r = std::from_chars(b, e, v, std::chars_format::general);
  // The whole word must have been consumed: a huge number followed by stray letters is a bad word,
  // not an overflow.
  return r.ec == std::errc::result_out_of_range && r.ptr == e;
}

std::string ContText(double C) {
  // Large continua are written in units of 1e12: 3.5e14 gives the quotient 350 and the suffix
  // E+12.
  if (C > 1e12) {
    // (a quotient written with an exponent of its own would take a second one)
    const std::string q = ShortSt(8, C / 1e12);
    // A sign inside the quotient shows that it already has an exponent; the value is then written
    // whole. Rounding to 8 digits may carry it past the largest double, in which case 17 digits
    // are used.
    if (q.find_first_of("+-") == std::string::npos) return q + "E+12";
    std::string t = ShortSt(8, C);
    if (BeyondDouble(t)) t = ShortSt(17, C);
    return t;
  }
  if (C > 10) return ShortSt(8, C);
  return ShortSt(6, C);
}

// The combination line: "VARI_K=k VARI_N=NK : <combination text>". Fatal when KVARI exceeds the
// variator's combinations.
std::string CombinationLine(const TUNNO& U, const std::string& Caller) {
  TVARIATOR* V = QuestVari(U.QUEST);
  if (!V) {
    WARN("UNNO.Report(" + U.QUEST + ") - нет вариатора квеста, строка комбинации пуста"_cp);
    // The line keeps its shape, but VARI_N=0 can never equal the N of at least 1 that LoadFromFile
    // demands, so such a block does not pass its check.
    return "VARI_K=" + IntStr(U.KVARI) + " VARI_N=0 : ";
  }
  if (V->NK < U.KVARI)
    ErrAbs("ERR " + Caller + "(" + V->QUEST + ")." + IntStr(V->IQ) +
           " № комбинации UN.KVARI="_cp + IntStr(U.KVARI) +
           " > числа комбинаций VARI.NK = "_cp + IntStr(V->NK) + CRLF +
           "Общее число параметров = "_cp + IntStr(V->Count()));
  return "VARI_K=" + IntStr(U.KVARI) + " VARI_N=" + IntStr(V->NK) + " : " + V->GetKS(U.KVARI);
}

// The CONT item (up to four lines in one item); K4 the form the block is written in.
std::string ContItem(const TUNNO& U, const std::string& Number, int32_t K4) {
  std::string s = "CONT=" + Number;
  // These notes are data for the reader: the words "ПРИ ВЫВОДЕ" make LoadFromFile multiply the
  // values back, and any other note with a semicolon sets KCONT to 1. Change them only together
  // with it.
  if (U.KCONT == 1)
    s += " ; (профили ПОДЕЛЕНЫ на CONT!)"_cp;
  else if (DividedAtOutput(U))
    s += " ; профили ПОДЕЛЕНЫ на CONT прямо ПРИ ВЫВОДЕ!"_cp;
  if (U.KLGT == 1) s += CRLF + "LG(TAU)=" + FSt(8, 4, U.LGT);
  if (U.KMJU == 1) s += CRLF + "MJU=" + FSt(6, 4, U.MJU);
  s += CRLF + "Описатель 4-х профилей K4="_cp + IntStr(K4);
  return s;
}

double Lam0ForPu() { return ValRealOr0(Synthesis().Lam0ForPu()); }

// A value that is not a number is written as a word the reader takes back, never as an empty
// field that would shift the rest of its row.
std::string NotNumberWord(double x) {
  if (std::isnan(x)) return "NaN";
  return x > 0 ? "Inf" : "-Inf";
}

// Eleven digits, or all a double needs where eleven round beyond the largest double.
std::string ValueText(double x) {
  if (!std::isfinite(x)) return NotNumberWord(x);
  // Only values next to the limit can round past it, so the costly second parse is kept away from
  // ordinary numbers.
  std::string t = ShortSt(11, x);
  if (std::fabs(x) > 1.79769e308 && BeyondDouble(t)) t = ShortSt(17, x);
  return t;
}

std::string WaveText(double x) {
  return std::isfinite(x) ? FSt(10, 4, x) : PadLeft(NotNumberWord(x), 10);
}
}  // namespace

// ---------------------------------------------------------------- the list

namespace {
// One counter serves all lists, so a number is not given twice even when profiles are first added
// to a temporary list.
std::atomic<int64_t> gAddNo{1};
}  // namespace

// Only looks at the next number without reserving it; another Add may take it in the meantime.
int64_t TLUNNO::NextAddNo() { return gAddNo.load(); }

// Takes ownership and returns a borrowed pointer. It stays valid while the list grows, because the
// vector moves only the owning pointers and not the profiles. A null is stored without using up a
// number.
TUNNO* TLUNNO::Add(std::unique_ptr<TUNNO> U) {
  if (U) U->AddNo = gAddNo++;
  items_.push_back(std::move(U));
  return items_.back().get();
}

// Appends in the order of From and keeps each AddNo as first given. The self check matters:
// without it the loop would grow the vector it walks and then clear it.
void TLUNNO::TakeAll(TLUNNO& From) {
  if (&From == this) return;
  for (auto& u : From.items_) items_.push_back(std::move(u));
  From.items_.clear();
}

// Searches from the end, so of several matching profiles the one added last is returned;
// difference profiles (KDif 1) are passed over. IQ must be a real number here: 0, which ListByVar
// reads as "any", is an error.
TUNNO* TLUNNO::GetByVar(const std::string& Quest, int32_t IQ, int32_t KVar) const {
  if (IQ == 0) {
    std::string msg = "Не положено вызывать TLUNNO.GetByVar с IQ=0!"_cp + CRLF + "QUEST=" +
                      Quest + "." + IntStr(IQ) + " KVar=" + IntStr(KVar) + CRLF;
    TLVARI* L = VariCtx().LVARI;
    if (!L || !L->GetQuestIQVARI(Quest, 0)) msg += "VARI Not Assigned!";
    ErrAbs(msg);
  }
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    const TUNNO& U = **it;
    if (U.KDif == 0 && Matches(U, Quest) && U.IQ == IQ && U.KVARI == KVar) return it->get();
  }
  return nullptr;
}

// The counterpart for difference profiles. IQ takes no part in the match, and again the last one
// added wins.
TUNNO* TLUNNO::GetDifByVar(const std::string& Quest, int32_t KVar) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    const TUNNO& U = **it;
    if (U.KDif == 1 && Matches(U, Quest) && U.KVARI == KVar) return it->get();
  }
  return nullptr;
}

// IQ 0 stands for any variator number. The pointers come in list order and still belong to the
// list.
std::vector<TUNNO*> TLUNNO::ListByVar(const std::string& Quest, int32_t IQ, int32_t KVar) const {
  std::vector<TUNNO*> r;
  for (const auto& p : items_)
    if (p->KDif == 0 && Matches(*p, Quest) && p->KVARI == KVar && (IQ == 0 || p->IQ == IQ))
      r.push_back(p.get());
  return r;
}

// Here IQ 0 is no wildcard: it counts just the profiles whose IQ is 0. Difference profiles are not
// counted.
int32_t TLUNNO::CountQuest(const std::string& Quest, int32_t IQ) const {
  int32_t n = 0;
  for (const auto& p : items_)
    if (p->KDif == 0 && Matches(*p, Quest) && p->IQ == IQ) ++n;
  return n;
}

// Gives one "quest number" text per distinct pair, difference profiles included. An empty list
// gives nullptr and not an empty result, so callers must test for it.
std::unique_ptr<TStringList> TLUNNO::QuestList() const {
  if (items_.empty()) return nullptr;
  std::set<std::string> seen;
  for (const auto& p : items_) seen.insert(p->QUEST + " " + IntStr(p->IQ));
  auto L = std::make_unique<TStringList>();
  for (const std::string& s : seen) L->Add(s);
  L->Sort();
  return L;
}

void TLUNNO::DeleteAt(int32_t Index) {
  if (Index < 0 || Index >= Count()) return;
  // Kept as an address to compare with after the erase below has freed the profile; it must not be
  // dereferenced there.
  const TUNNO* gone = items_[static_cast<size_t>(Index)].get();
  if (gone) items_[static_cast<size_t>(Index)]->Clear();
  items_.erase(items_.begin() + Index);
  // a profile compared with the one freed keeps no reference to it
  if (gone)
    for (const auto& p : items_)
      if (p && p->URef == gone) p->URef = nullptr;
}

void TLUNNO::DeleteQuest(const std::string& Quest) {
  // Runs backwards because each deletion shifts the later items down by one; going forwards would
  // skip the neighbour of a deleted profile. Difference profiles of the quest go too.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (Matches(*items_[static_cast<size_t>(i)], Quest)) DeleteAt(i);
}

void TLUNNO::DeleteQuestIQ(const std::string& Quest, int32_t IQ) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TUNNO& U = *items_[static_cast<size_t>(i)];
    if (Matches(U, Quest) && U.IQ == IQ) DeleteAt(i);
  }
}

// Joins the full reports of the profiles ListByVar finds, so IQ 0 reports every variator number;
// with no match the result is an empty list.
std::unique_ptr<TStringList> TLUNNO::ReportVar(const std::string& Quest, int32_t IQ,
                                               int32_t KVar) const {
  auto L = std::make_unique<TStringList>();
  for (TUNNO* U : ListByVar(Quest, IQ, KVar)) L->AddStrings(std::move(*UnnoReport(*U)));
  return L;
}

// ---------------------------------------------------------------- writers

std::unique_ptr<TStringList> UnnoReport(const TUNNO& U) {
  // Channel 28 switches the first column from offsets in mA to wavelengths less the reference
  // Lam0ForPu gives. The header word D_LAMB or LAMBDA tells the reader which of the two it has.
  const bool absolute = ChanOn(28);
  const double lam0 = absolute ? Lam0ForPu() : 0.0;
  auto L = std::make_unique<TStringList>();
  std::string title = "UNNO_PROF(" + U.ALG + "," + U.QUEST + ") LAMB=" + FSt(9, 4, U.LAMB) +
                      " NDL=" + IntStr(U.NDL) + " KL=" + IntStr(U.KL) + " KSym=" +
                      IntStr(U.KSym) + " ChDL=" + std::string(1, U.ChDL ? U.ChDL : ' ');
  if (U.ILAM != 0) title += " ILAM=" + IntStr(U.ILAM);
  // Written times 1000; LoadFromFile divides by 1000 again.
  if (U.DLVD != 0) title += " DLVD=" + FSt(6, 2, U.DLVD * 1000);
  // an absolute column written minus a reference wavelength names it, so that it reads back
  if (absolute && lam0 != 0) title += " LAM0=" + FDecSt(6, lam0);
  L->Add(title);
  L->Add(U.HeadLine());
  L->Add(CombinationLine(U, "UNNO.Report"));
  L->Add("LIN=" + U.sULin);
  // a profile without polarisation (Q, U and V all zero) is written intensity-only; the
  // profile itself is left as it is
  const int32_t k4 = U.K4 != 1 && U.PolarZero() ? 1 : U.K4;
  L->Add(ContItem(U, ContText(U.CONT), k4));
  L->Add("=====>");
  std::string head = absolute ? " LAMBDA  " : " D_LAMB  ";
  // Element 0 of the arrays is not used, so a size above 1 means there is at least one point.
  const bool withK = U.UK.size() > 1 && U.UNN.size() > 1;
  if (U.KL != 1) {
    head += k4 == 1 ? "   RI " : "RI RQ RU RV RL";
    if (withK) head += " k nn ";
  }
  const int32_t headIdx = L->Add(head);

  // A nonzero VmaCur selects the second set of arrays for all four quantities together, so a row
  // never mixes the two sets.
  const bool blurred = U.VmaCur != 0;
  const TARe& I = blurred ? U.UIC : U.UI;
  const TARe& Q = blurred ? U.UQC : U.UQ;
  const TARe& Uu = blurred ? U.UUC : U.UU;
  const TARe& V = blurred ? U.UVC : U.UV;
  const double div = DividedAtOutput(U) ? U.CONT : 1.0;
  for (int32_t i = 1; i <= U.NDL; ++i) {
    const double ul = At(U.UL, i);
    std::string row = absolute ? WaveText(ul - lam0) : WaveText((ul - U.LAMB) * 1000);
    if (U.KL != 1) {
      row.reserve(80);
      auto add = [&row](double x) {
        row += ' ';
        row += ValueText(x);
      };
      add(At(I, i) / div);
      if (k4 != 1) {
        const double q = At(Q, i) / div, u = At(Uu, i) / div, v = At(V, i) / div;
        add(q);
        add(u);
        add(v);
        // The RL column is derived: q 0.03 and u 0.04 give 0.05. The reader takes four values per
        // row and leaves this one unread.
        add(std::sqrt(q * q + u * u));
      }
    }
    if (withK) {
      const auto k = static_cast<size_t>(i);
      row += " " + IntStr(k < U.UK.size() ? U.UK[k] : 0) + " " +
             IntStr(k < U.UNN.size() ? U.UNN[k] : 0);
    }
    L->Add(row);
  }
  LineTabStrings(L.get(), headIdx);

  // Index 0 is unused here as well, so the level table appears from two levels on.
  if (U.YInt.size() > 1 + 1) {
    auto T = std::make_unique<TStringList>();
    // RowsPastTable stops at this line, which keeps the level rows from being counted as surplus
    // profile rows.
    T->Add("-----");
    T->Add("  RI    WingL       WingR       Bisector    Width     ");
    for (int32_t i = 1; i < static_cast<int32_t>(U.YInt.size()); ++i)
      T->Add(ShortSt(5, At(U.YInt, i)) + " " + ShortSt(10, At(U.WingL, i)) + " " +
             ShortSt(10, At(U.WingR, i)) + " " + ShortSt(10, At(U.BiSec, i)) + " " +
             ShortSt(10, At(U.Width, i)));
    if (T->Count() > 3) LineTabStrings(T.get(), 2);
    T->Add("--------------");
    L->AddStrings(*T);
  }
  // Ends the block: the reader's row loop and RowsPastTable both stop at a line containing "====".
  L->Add("=====" + CRLF);
  return L;
}

// Writes the profile lying on its side, one text row per quantity and one column per point, with
// values in thousandths as whole numbers: 0.85 becomes 850.
std::unique_ptr<TStringList> UnnoReport4Quenrad(const TUNNO& U) {
  const bool absolute = ChanOn(28);
  auto L = std::make_unique<TStringList>();
  std::string title = "UNNO_PROF(" + U.ALG + "," + U.QUEST + "." + IntStr(U.IQ) +
                      ") LAMB=" + FSt(9, 4, U.LAMB) + " NDL=" + IntStr(U.NDL) +
                      " KL=" + IntStr(U.KL) + " KSym=" + IntStr(U.KSym) +
                      " ChDL=" + std::string(1, U.ChDL ? U.ChDL : ' ');
  if (U.ILAM != 0) title += " ILAM=" + IntStr(U.ILAM);
  L->Add(title);
  L->Add(CombinationLine(U, "UNNO.Report4Quenrad"));
  std::string number;
  if (U.CONT > 1e12)
    number = FSt(8, 3, U.CONT / 1e12) + "E+12";
  else if (U.CONT > 10)
    number = EWSt(12, U.CONT);
  else
    number = FSt(5, 3, U.CONT);
  L->Add(ContItem(U, number, U.K4));
  L->Add("==================================>");

  const double div = DividedAtOutput(U) ? U.CONT : 1.0;
  const double lam0 = absolute ? ValRealOr0(Synthesis().Lam0ForPu()) : 0.0;
  const bool mirror = U.KSym == 1 && U.NDL >= 2;
  // the points in row order: (index, mirrored)
  std::vector<std::pair<int32_t, bool>> pts;
  // A symmetric profile stores one half only. The mirrored points run from the far end down to 2,
  // then come 1 to NDL, so NDL 3 gives 3, 2, 1, 2, 3 and the centre point is not doubled.
  if (mirror)
    for (int32_t i = U.NDL; i >= 2; --i) pts.emplace_back(i, true);
  for (int32_t i = 1; i <= U.NDL; ++i) pts.emplace_back(i, false);

  std::string row = absolute ? "LAM:\t" : "DL :\t";
  for (auto [i, m] : pts) {
    double lam;
    if (U.ChDL == '0')
      lam = m ? U.LAMB - At(U.UL, i) / 1000 : U.LAMB + At(U.UL, i) / 1000;
    else
      lam = m ? 2 * U.LAMB - At(U.UL, i) : At(U.UL, i);
    // An absolute point is reflected about LAMB: with LAMB 5000 a point at 5000.1 has its mirror
    // at 4999.9.
    row += "\t";
    row += absolute ? FSt(8, 3, lam - lam0) : FSt(4, 0, (lam - U.LAMB) * 1000);
  }
  L->Add(row);
  const std::string sep = absolute ? "\t    " : "\t";
  auto valueRow = [&](const std::string& Label, auto Value) {
    std::string r = Label;
    for (auto [i, m] : pts) r += sep + FSt(4, 0, 1000 * Value(i, m) / div);
    L->Add(r);
  };
  valueRow("RI :\t", [&](int32_t i, bool) { return At(U.UI, i); });
  if (U.K4 != 1) {
    valueRow("RQ :\t", [&](int32_t i, bool) { return At(U.UQ, i); });
    valueRow("RV :\t", [&](int32_t i, bool m) { return m ? -At(U.UV, i) : At(U.UV, i); });
    // The same sign rule applies to the sum: I 0.8 and V 0.1 give 900 on the stored side and 700
    // on the mirrored one.
    valueRow("I+V:\t", [&](int32_t i, bool m) {
      return m ? At(U.UI, i) - At(U.UV, i) : At(U.UI, i) + At(U.UV, i);
    });
  }
  L->Add("=====" + CRLF);
  return L;
}

// Writes a single row of intensities in thousandths. The profile is not const because its MJU may
// be changed below.
std::unique_ptr<TStringList> UnnoReportShort(TUNNO& U) {
  auto L = std::make_unique<TStringList>();
  const bool mirror = U.KSym == 1 && U.NDL >= 2;
  auto points = [&](auto Each) {
    if (mirror)
      for (int32_t i = U.NDL; i >= 2; --i) Each(i, true);
    for (int32_t i = 1; i <= U.NDL; ++i) Each(i, false);
  };
  // Only a profile with MJU exactly 1 brings the heading with the point offsets, so in a series
  // the rows of other cosines follow without repeating it.
  if (U.MJU == 1) {
    L->Add("");
    const std::string label = Synthesis().LineLabel.Provided()
                                  ? Synthesis().LineLabel(U.sULin, U.LAMB)
                                  : U.sULin + " " + FSt(8, 3, U.LAMB);
    std::string s = label + " NDL=" + IntStr(U.NDL) +
                    " DL:      ";
    // offsets in mA from the line (an absolute grid is taken relative to LAMB)
    points([&](int32_t i, bool m) {
      const double d = U.ChDL == '0' ? At(U.UL, i) : At(U.UL, i) - U.LAMB;
      s += " " + FSt(4, 0, (m ? -d : d) * 1000);
    });
    L->Add(s);
  }
  std::string s;
  if (U.KMJU != 1) {
    // Ten blanks are as wide as "MJU=" plus six characters, which keeps the intensities in line.
    s = std::string(10, ' ');
  } else {
    // Values within 0.001 of 0.44 become 0.436 in the profile itself, not just in the text, so
    // later users of MJU see the new value.
    if (std::fabs(U.MJU - 0.44) <= 0.001) U.MJU = 0.436;
    std::string m = FSt(6, 4, U.MJU);
    // Trailing zeros become blanks and are not cut off, to hold the width: "0.5000" turns into
    // "0.5" and three blanks.
    for (size_t k = m.size(); k > 0 && m[k - 1] == '0'; --k) m[k - 1] = ' ';
    s = "MJU=" + m;
  }
  const double div = DividedAtOutput(U) ? U.CONT : 1.0;
  points([&](int32_t i, bool) { s += " " + FSt(4, 0, 1000 * At(U.UI, i) / div); });
  L->Add(s);
  return L;
}

void UnnoAppendToFile(const TUNNO& U, const std::string& FileName, const std::string& Title) {
  TTextFile F;
  F.Assign(FileName);
  // An existing regular file is extended; anything else is opened by Rewrite as a new one. A
  // failure to open is fatal, before any text is made.
  const int32_t rc = platform::IsRegularFile(FileName) ? F.Append() : F.Rewrite();
  if (rc != 0) ErrAbs("UNNO.AppendToFile(" + FileName + "): " + IOErrMsg);
  if (!Title.empty()) F.WriteLn(Title);
  auto L = UnnoReport(U);
  for (int i = 0; i < L->Count(); ++i) F.WriteLn((*L)[i]);
}

// ---------------------------------------------------------------- reader

namespace {
// A table value: a number, or one of the words the writer puts for a value that is not one. A
// number beyond the largest double sets OutOfRange (its word into Word) and gives 0; any other
// word that is not a number is the reader's error.
double RowValue(TCIL& R, bool& OutOfRange, std::string& Word) {
  const std::string w = R.GetWord();
  double v;
  if (w == "NaN") {
    v = std::numeric_limits<double>::quiet_NaN();
  } else if (w == "Inf" || w == "-Inf") {
    v = w[0] == '-' ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  } else if (BeyondDouble(w)) {
    // The 0 is a placeholder: the caller drops the row when OutOfRange is set. Only the first such
    // word of a row is kept, for the warning.
    v = 0;
    if (!OutOfRange) Word = w;
    OutOfRange = true;
  } else {
    v = R.WordToReal(w);
  }
  R.SetWordPos(0);
  return v;
}

// The lines after a profile's last row up to its end ("====", the level table's "-----", the
// next block or the end of the file); the reader stays where it was.
int32_t RowsPastTable(TCIL& R) {
  const int32_t at = R.CurLine;
  int32_t n = 0;
  for (;;) {
    R.NextLine();
    const std::string t = TrimCtl(R.Line);
    if (t.empty() || t.find("====") != std::string::npos || t.rfind("-----", 0) == 0 ||
        t.find("UNNO_PROF") != std::string::npos)
      break;
    ++n;
  }
  R.GotoLine(at + 2);
  return n;
}
}  // namespace

// Reads N blocks that must stand in combination order, 1 to N, and replaces the profiles of the
// current quest with them. The title, the CONT line and the table header decide how each row is
// understood; what the block leaves out is taken from the current variator.
void TLUNNO::LoadFromFile(const std::string& FileName, int32_t N) {
  // the file is read whole into a list of its own: a reader error leaves the quest's profiles
  TLUNNO read;
  TCIL R;
  R.Load(FileName, "UNNO_LIST load");
  R.SetErrProc([](const std::string& Text, const std::string& File, int32_t LineNo, int32_t Pos) {
    Synthesis().OpenAt(Text, File, LineNo, Pos);
  });
  // With no combinations there is nothing to read, and the result is that the quest has no
  // profiles.
  if (N < 1) {
    R.Unload();
    DeleteQuest(Synthesis().Quest());
    return;
  }
  TVARIATOR* V = VariCtx().VARI;
  if (!V) {
    R.Unload();
    ErrAbs("LUNNO.LoadFromFile - нет текущего вариатора VARI!"_cp);
  }
  const std::string divNote = "ПРИ ВЫВОДЕ"_cp;
  for (int32_t k = 1; k <= N; ++k) {
    if (!R.FindKey("UNNO_PROF")) R.Err("Не найден блок профиля UNNO_PROF №"_cp + IntStr(k));
    int32_t NDL = R.KeyInt0("NDL");
    if (NDL < 1)
      R.Err("Число точек NDL="_cp + IntStr(NDL) + " меньше 1 в блоке профиля UNNO_PROF №"_cp +
            IntStr(k) + " !");
    const int32_t KSym = R.KeyInt0("KSym");
    const int32_t KDL = R.KeyInt("KDL", -1);
    char ChDL = R.KeyChar("ChDL", 0);
    // Without a usable ChDL the older key KDL decides: 0 gives '0', any other value or a missing
    // key (-1) gives 'A'.
    if (ChDL == 0 || ChDL == ' ') ChDL = KDL != 0 ? 'A' : '0';
    // what the writer put in the title
    const bool hasLamb = R.Line.find("LAMB=") != std::string::npos;
    const double titleLamb = R.KeyReal0("LAMB");
    const double titleDLVD = R.KeyReal0("DLVD") / 1000;
    const double titleLam0 = R.KeyReal0("LAM0");

    R.NextLine();
    // The line between the title and the combination line is optional, so one line is skipped only
    // when VARI_K is not there yet.
    if (R.Line.find("VARI_K") == std::string::npos) R.NextLine();
    const int32_t VARI_K = R.KeyInt0("VARI_K");
    const int32_t VARI_N = R.KeyInt0("VARI_N");
    if (VARI_N != N)
      R.Err("Число вариантов "_cp + IntStr(N) + " и число профилей "_cp + IntStr(VARI_N) +
            " должны совпадать!"_cp);
    if (VARI_K != k)
      R.Err("Нарушен порядок профилей. Сейчас должен быть №"_cp + IntStr(k) + " а нашли № "_cp +
            IntStr(VARI_K) + " !");
    if (V->NK < k)
      WARNAbs("ОТЛАДКА!!! LUNNO.LoadFromFile IVar="_cp + IntStr(k) + " > VARI.NK=" +
              IntStr(V->NK) + " !!!");
    // Must come before the GetR, GetI and GetS calls below, which read the keys of the combination
    // chosen here.
    V->KIdx = k;
    double LAM = V->GetR("#LAM", 0);
    V->GetR("#DLVD", 0);
    const double DL0 = V->GetR("#DL0", 0);
    V->GetR("#DLK", 240);
    V->GetI("#NLAM", 0);
    const double PART = V->GetR("#PART", 1);
    const double LAM_U = V->GetR("#LAM_U", 0);
    if (LAM_U != 0)
      WARNAbs("Для режима задания интервала длин волн надо что-то дописывать!"_cp);
    // The line's wavelength comes from the title if it has one, then from the #LAM key, and last
    // from loading the variator's line.
    if (hasLamb) {
      LAM = titleLamb;
    } else if (LAM == 0) {
      LoadLinsVARI();
      LAM = Cont().LAMB;
    }
    // Leaves the loop here; the blocks read before this one still replace the quest's profiles.
    if (DL0 != 0 && !hasLamb) {
      WARNAbs("Алгоритм привязки профиля с DL0 <> 0 к длине волны надо уточнить!"_cp);
      break;
    }

    R.NextLine();
    std::string LIN = R.KeyWord("LIN");
    // An empty "LIN=" still counts as the line being there and is stepped over. Without the line
    // the reader stays put, since it already stands on CONT.
    if (!LIN.empty() || R.Line.rfind("LIN=", 0) == 0)
      R.NextLine();
    else
      LIN = V->GetS("#LIN");
    // the CONT line, then the labelled lines up to "=====>"
    const double CONT = R.KeyReal0("CONT");
    int32_t KCONT = 0;
    bool divided = false;
    // Tested before the semicolon because this note contains one too. KCONT stays 0, as the values
    // are multiplied back after the table is read.
    if (R.Line.find(divNote) != std::string::npos)
      divided = true;
    else if (R.Line.find(';') != std::string::npos)
      KCONT = 1;
    double LGT = 0, MJU = 0;
    int32_t KLGT = 0, KMJU = 0, K4 = 0;
    bool seenK4 = false;
    // The limit of eight lines keeps a block without "=====>" from being read on through its
    // table; the search below then looks for the arrow.
    for (int32_t guard = 0; guard < 8; ++guard) {
      R.NextLine();
      if (R.Line.find("=====>") != std::string::npos) break;
      if (R.Line.find("LG(TAU)=") != std::string::npos) {
        LGT = R.KeyReal0("LG(TAU)");
        KLGT = 1;
      } else if (R.Line.find("MJU=") != std::string::npos) {
        MJU = R.KeyReal0("MJU");
        KMJU = 1;
      } else if (R.Line.find("K4=") != std::string::npos) {
        K4 = R.KeyInt0("K4");
        seenK4 = true;
      }
      if (R.Eof()) break;
    }
    if (!seenK4) R.Err("Не найдена строка K4= в блоке №"_cp + IntStr(k));
    if (K4 == 0) K4 = 4;
    // Without an MJU line the cosine comes from #MJU, then from #CTETA, and is 1 when neither is
    // given.
    if (KMJU == 0) {
      MJU = V->GetR("#MJU", 0);
      if (MJU == 0) MJU = V->GetR("#CTETA", 1);
    }
    if (R.Line.find("=====>") == std::string::npos && !R.FindKey("=====>"))
      R.Err("Не найдена строка =====> в блоке №"_cp + IntStr(k));
    R.NextLine();
    const bool relative = R.Line.find("D_LAMB") != std::string::npos;
    const bool KLOnly = R.Line.find("RI") == std::string::npos;
    const int32_t headWords = WordCount(R.Line);
    const int32_t headLine = R.CurLine;
    // Looks one line ahead: a rule of "====" under the header is stepped over, otherwise the
    // reader goes back so that the row loop's first NextLine lands on the first row.
    R.NextLine();
    if (R.Line.find("====") == std::string::npos) R.GotoLine(headLine + 2);  // back onto the header line

    auto U = std::make_unique<TUNNO>();
    const int32_t titleNDL = NDL;
    // (the rows the file can hold at most: a title's NDL beyond them sizes nothing)
    U->Reset(std::min(NDL, std::max(R.Count() - R.CurLine, 1)));
    const std::string about = "LUNNO.LoadFromFile - профиль №"_cp + IntStr(k) + " файла <"_cp +
                              FileName + ">";
    // rows with fewer words than the header's columns are left out (a missing value would
    // shift the rest): the first one's line and their number are told; so are rows holding a
    // number beyond the largest double
    int32_t rows = 0, kept = 0, shortRows = 0, shortLine = 0, shortWords = 0;
    int32_t wideRows = 0, wideLine = 0;
    std::string wideWord;
    for (; rows < titleNDL; ++rows) {
      R.NextLine();
      if (R.Line.find("====") != std::string::npos || R.Line.empty()) break;
      if (const int32_t w = WordCount(R.Line); w < headWords) {
        if (shortRows++ == 0) {
          shortLine = R.CurLine + 1;
          shortWords = w;
        }
        // A row left out still counts in rows but not in kept, so the length checks below compare
        // the file's rows with NDL and do not report it a second time.
        continue;
      }
      bool wide = false;
      std::string word;
      const double x = RowValue(R, wide, word);
      double v[4] = {0, 0, 0, 0};
      // Further columns, RL and k nn, stay unread.
      const int32_t values = KLOnly ? 0 : K4 == 4 ? 4 : 1;
      for (int32_t c = 0; c < values; ++c) v[c] = RowValue(R, wide, word);
      if (wide) {
        if (wideRows++ == 0) {
          wideLine = R.CurLine + 1;
          wideWord = word;
        }
        continue;
      }
      // An offset is in mA: -50 with LAM 5576 gives 5575.95. An absolute column has the title's
      // LAM0 added back: 1.5 with 5575 gives 5576.5.
      const double ul = relative ? x / 1000 + LAM : x + titleLam0;
      // a wavelength without a number has no place on the grid
      if (!std::isfinite(ul)) {
        R.SetWordPos(1);
        R.Err(about + ": длина волны <"_cp + (std::isfinite(x) ? ReSt(ul) : NotNumberWord(x)) +
              "> в строке "_cp + IntStr(R.CurLine + 1) + " не число !"_cp);
      }
      // Counting up first makes the points start at index 1 and keeps them without gaps when rows
      // were left out.
      const size_t i = static_cast<size_t>(++kept);
      U->UL[i] = ul;
      if (values > 0) U->UI[i] = v[0];
      if (values == 4) {
        U->UQ[i] = v[1];
        U->UU[i] = v[2];
        U->UV[i] = v[3];
      }
    }
    NDL = kept;
    // The arrays were sized before the rows were read; here they are fitted to the points really
    // kept.
    if (NOf(U->UL) != NDL) U->SetNDL(NDL);
    if (wideRows > 0)
      WARNAbs(about + ": в строке "_cp + IntStr(wideLine) + " число <"_cp + wideWord +
              "> больше наибольшего действительного - строка пропущена"_cp +
              (wideRows > 1 ? " (всего таких строк "_cp + IntStr(wideRows) + ")" : "") + " !");
    if (shortRows > 0)
      WARNAbs(about + ": в строке "_cp + IntStr(shortLine) + " чисел "_cp + IntStr(shortWords) +
              ", а столбцов в заголовке "_cp + IntStr(headWords) + " - строка пропущена"_cp +
              (shortRows > 1 ? " (всего таких строк "_cp + IntStr(shortRows) + ")" : "") + " !");
    // a table cut short (the file ends, or "=====" comes early) keeps the rows it has
    if (rows < titleNDL)
      WARNAbs(about + " короче заголовка: NDL="_cp + IntStr(titleNDL) + ", прочитано строк "_cp +
              IntStr(NDL) + " !");
    // rows past the header's NDL are not read
    if (rows == titleNDL)
      if (const int32_t past = RowsPastTable(R); past > 0)
        WARNAbs(about + " длиннее заголовка: NDL="_cp + IntStr(titleNDL) + ", строк в таблице "_cp +
                IntStr(titleNDL + past) + ", прочитано строк "_cp + IntStr(NDL) + " !");
    // Undoes the division made on writing: with CONT 2 a written 0.4 becomes 0.8 again. Index 0 is
    // left out because it holds no point.
    if (divided)
      for (TARe* a : {&U->UI, &U->UQ, &U->UU, &U->UV})
        for (size_t i = 1; i < a->size(); ++i) (*a)[i] *= CONT;
    // Swapping with an empty array releases the memory as well; the writers read missing elements
    // as 0 through At.
    if (K4 == 1)
      for (TARe* a : {&U->UQ, &U->UU, &U->UV}) TARe().swap(*a);
    U->QUEST = V->QUEST;
    U->IQ = V->IQ;
    U->KVARI = k;
    U->CONT = CONT;
    U->KCONT = KCONT;
    U->K4 = K4;
    U->ChDL = ChDL;
    U->KSym = KSym;
    U->KL = KLOnly ? 1 : 0;
    U->LGT = LGT;
    U->KLGT = KLGT;
    U->LAMB = LAM;
    // The brightness temperature needs a positive continuum and a wavelength; otherwise Teff keeps
    // the value it had after Reset.
    if (U->LAMB != 0 && CONT > 0) U->Teff = PlanckTb(U->LAMB, CONT);
    U->DLVD = titleDLVD;
    U->ILAM = 1;
    U->sULin = LIN;
    U->PART = PART;
    U->MJU = MJU;
    // Set even when the file had no MJU line, so the cosine taken from the variator is written out
    // by the next report.
    U->KMJU = 1;
    if (Synthesis().Quest() != V->QUEST)
      WARNAbs("LUNNO.LoadFromFile - нарушение логики"_cp + CRLF + "текущий VARI.QUEST=<"_cp +
              V->QUEST + "> не равен текущему App.sQuest=<"_cp + Synthesis().Quest() + "> !!!" +
              CRLF + "Могут быть проблемы в последующей работе."_cp);
    read.Add(std::move(U));
  }
  R.Unload();
  // The old profiles go only now that the blocks have been read. The order matters: the new ones
  // normally carry the same quest, and deleting after TakeAll would remove them too.
  DeleteQuest(Synthesis().Quest());
  TakeAll(read);
}
