/*
 * Reads a Kurucz line list, takes the two atomic levels of each line and stores them in the
 * orbital or level table, or reports what does not fit. LoadAtLevels cuts the line by columns,
 * checks the wavelength against the energies, parses both designations and checks their quantum
 * numbers before anything is stored. LoadMode 1 stores orbitals; LoadMode 2 stores levels, and
 * skips a level whose orbital is not found, so orbitals must be loaded first. The lookups share
 * the two tables in D, and each one replaces the filter left by the last. One transaction covers
 * the whole import and is committed only at the end.
 */
#include "linedata/cvAtLevels.h"

#include <cctype>
#include <cmath>

#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "linedata/cvDM.h"
#include "linedata/cvKurucz.h"
#include "linedata/cvLSCoupling.h"

namespace {

bool IsDigit(char C) { return std::isdigit(static_cast<unsigned char>(C)) != 0; }
bool InSet(char C, const char* Set) { return C != '\0' && std::string(Set).find(C) != std::string::npos; }

// Columns count from 1 and both ends are included: Cols(s, 19, 20) is substr(18, 2). A range past
// the end is clipped or comes back empty, but From must be at least 1.
std::string Cols(const std::string& S, size_t From, size_t To) {
  if (From > S.size()) return std::string();
  return S.substr(From - 1, std::min(To, S.size()) - From + 1);
}

// A blank field is a failure, not zero, and so is a value that is not finite. V may already be
// overwritten when the result is false, so callers must go by the result.
bool ReadReal(const std::string& T, double& V) {
  const std::string t = TrimSp(T);
  if (t.empty()) return false;
  int32_t code = 0;
  V = ValRealCode(t, code);
  return code == 0 && std::isfinite(V);
}

// Follows ReadReal: a blank column fails instead of passing as 0.
bool ReadInt(const std::string& T, int32_t& V) {
  const std::string t = TrimSp(T);
  if (t.empty()) return false;
  int32_t code = 0;
  V = ValIntCode(t, code);
  return code == 0;
}

// Values in P fill the question marks of Sql in order. The filter stays on after the call, and a
// closed table is opened here, which is why LoadAtLevels can close both tables before its loop.
void Filter(TcvTable& T, const std::string& Sql, const std::vector<TcvValue>& P) {
  T.SetFilter(Sql, P);
  T.SetFiltered(true);
  if (!T.Active()) T.Open();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Designations

void ParseLevelDesignation(const std::string& Designation, int32_t& L, int32_t& Multiplicity,
                           std::string& Configuration, std::string& Term, std::string& Link,
                           int32_t& ErrorCode) {
  // Outputs are cleared first, so after an error they hold just the parts found up to then.
  // ErrorCode is 5 for an empty text, 3 for a closing bracket without an opening one, 6 when
  // nothing precedes the link, 1 for a bad term letter and 2 when no digit stands before that
  // letter.
  L = 0;
  Multiplicity = 0;
  Configuration.clear();
  Term.clear();
  Link.clear();
  ErrorCode = 0;
  std::string s = TrimSp(Designation);
  if (s.empty()) {
    ErrorCode = 5;
    return;
  }
  const size_t close = s.rfind(']');
  const size_t open = s.rfind('[');
  if (close != std::string::npos && open == std::string::npos) {
    ErrorCode = 3;
    return;
  }
  // The link starts at the digits, dots, stars or parentheses that touch the last opening bracket:
  // in "4f 2[5/2]" the walk back stops at the space, giving Link "2[5/2]" and leaving "4f".
  // Without a closing bracket after it, the link runs to the end of the text.
  if (open != std::string::npos) {
    size_t a = open;
    while (a > 0 && InSet(s[a - 1], "(*.0123456789[")) --a;
    const size_t end = close != std::string::npos && close > open ? close + 1 : s.size();
    Link = s.substr(a, end - a);
    s = TrimSp(s.substr(0, a));
  } else {
    // With no bracket, the last word is the link only if all its characters are in the set. "3d5
    // 4P 1.5" gives Link "1.5", while in "3d5 4P" the P keeps "4P" as the term. A text that is one
    // such word leaves nothing over and ends in error 6.
    const size_t sp = s.rfind(' ');
    const std::string last = sp == std::string::npos ? s : s.substr(sp + 1);
    bool all = !last.empty();
    for (char c : last) all = all && InSet(c, "(*,.0123456789");
    if (all) {
      Link = last;
      s = TrimSp(sp == std::string::npos ? std::string() : s.substr(0, sp));
    }
  }
  if (s.empty()) {
    ErrorCode = 6;
    return;
  }
  size_t p = s.size() - 1;
  std::string parity;
  // The parity mark is taken off to reach the term letter and put back at the end of Term. A mark
  // standing alone has no letter before it, hence error 1.
  if (s[p] == '\'' || s[p] == '`') {
    parity = std::string(1, s[p]);
    if (p == 0) {
      ErrorCode = 1;
      return;
    }
    --p;
  }
  const char letter = s[p];
  // The position in this string is L itself: S is 0, P is 1, D is 2, and K is 7 because J is
  // skipped. Letters therefore must not be reordered or added in between. Case is ignored here,
  // but Term keeps the letter as written.
  const size_t li = std::string("SPDFGHIKLM").find(
      static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
  if (li == std::string::npos) {
    ErrorCode = 1;
    return;
  }
  L = static_cast<int32_t>(li);
  if (p == 0 || !IsDigit(s[p - 1])) {
    ErrorCode = 2;
    return;
  }
  // Takes the whole run of digits before the letter. "(5D)4p 6P`" gives Multiplicity 6, L 1, Term
  // "6P`" and Configuration "(5D)4p".
  size_t d = p;
  while (d > 0 && IsDigit(s[d - 1])) --d;
  const std::string digits = s.substr(d, p - d);
  Multiplicity = std::stoi(digits);
  Term = digits + std::string(1, letter) + parity;
  Configuration = TrimSp(s.substr(0, d));
}

// Pads the parts to fixed widths so that report lines align. It is also called for designations
// that failed to parse, where some parts are empty.
std::string FormatLevelParts(const std::string& Configuration, const std::string& Term,
                             const std::string& Link) {
  return PadRight(Configuration, 8) + ":" + PadRight(Term, 3) + ":" + PadRight(Link, 5);
}

// ---------------------------------------------------------------------------------------------
// The tables

void StoreOrbital(TDM& D, int32_t AtNi, int32_t L, int32_t TwoS, const std::string& Term,
                  const std::string& Configuration, const std::string& Link,
                  const std::string& Designation, TAtLevelsResult* R) {
  // An orbital is identified by AtNi and its full designation. No match inserts a row, one match
  // is compared with the new values, and several matches give a warning and change nothing.
  TcvTable& T = D.ADOOrbits;
  Filter(T, "(iAtNi = ?) AND (sKur = ?)", {IntValue(AtNi), TextValue(Designation)});
  const int32_t n = T.RecordCount();
  if (n == 0) {
    T.Append();
    T.FieldByName("iAtNi").SetAsInteger(AtNi);
    T.FieldByName("sKur").SetAsString(Designation);
    T.FieldByName("k_inp").SetAsInteger(1);
    T.FieldByName("qL").SetAsInteger(L);
    T.FieldByName("qS2").SetAsInteger(TwoS);
    T.FieldByName("sK_Link").SetAsString(Link);
    T.FieldByName("sK_Conf").SetAsString(Configuration);
    T.FieldByName("sK_Term").SetAsString(Term);
    T.Post();
    if (R) ++R->Orbits;
  } else if (n == 1) {
    std::string diff;
    const int64_t qL = T.FieldByName("qL").AsInteger(), qS2 = T.FieldByName("qS2").AsInteger();
    if (qL != L) diff += " qL " + IntStr(static_cast<int32_t>(qL)) + "<>" + IntStr(L) + " ";
    if (qS2 != TwoS) diff += " qS2 " + IntStr(static_cast<int32_t>(qS2)) + "<>" + IntStr(TwoS) + " ";
    // Link must match exactly, while configuration and term may differ in case. Differences are
    // collected, so one warning names every field that disagrees.
    auto text = [&](const char* F, const std::string& New, bool Exact) {
      const std::string old = T.FieldByName(F).AsString();
      if (Exact ? old != New : UpCaseStrCyr(old) != UpCaseStrCyr(New))
        diff += std::string(" ") + F + " \"" + old + "\"<>\"" + New + "\" ";
    };
    text("sK_Link", Link, true);
    text("sK_Conf", Configuration, false);
    text("sK_Term", Term, false);
    if (!diff.empty()) {
      WARNAbs("Ошибка повторной орбитали "_cp + Designation + " атома "_cp + IntStr(AtNi) +
              " в поле (полях) "_cp + diff);
    } else {
      // k_inp counts how often the same orbital was met; a row that disagrees is left as it was.
      T.Edit();
      T.FieldByName("k_inp").SetAsInteger(T.FieldByName("k_inp").AsInteger() + 1);
      T.Post();
    }
  } else {
    WARNAbs("Орбиталей для AtNi="_cp + IntStr(AtNi) + " <" + Designation + "> найдено "_cp +
            IntStr(n) + " штук, а должна быть ОДНА!"_cp);
  }
}

// Returns 0 both when the orbital is missing, which is silent, and when it is ambiguous, which
// warns. StoreLevel takes 0 as nothing to do.
int64_t FindOrbit(TDM& D, int32_t AtNi, const std::string& Designation) {
  TcvTable& T = D.ADOOrbits;
  Filter(T, "(iAtNi = ?) AND (sKur = ?)", {IntValue(AtNi), TextValue(Designation)});
  const int32_t n = T.RecordCount();
  if (n == 1) return T.FieldByName("idOrbit").AsInteger();
  if (n > 1)
    WARNAbs("Орбиталей для AtNi="_cp + IntStr(AtNi) + " <" + Designation + "> найдено "_cp +
            IntStr(n) + " штук, а должна быть ОДНА!"_cp);
  return 0;
}

// A level is looked up by orbital and doubled J, and several rows may share that key when their
// energy or g differs. The comparison runs in any LoadMode, but rows are written only in mode 2;
// otherwise Message is the sole result.
void StoreLevel(TDM& D, const std::string& Designation, int32_t LoadMode, int64_t IdOrbit,
                std::string& Message, double GKur, double ECm, int32_t GDenom, int32_t GNum,
                int32_t TwoJ, int32_t TwoS, int32_t L, int32_t AtNi, TAtLevelsResult* R) {
  Message.clear();
  if (IdOrbit == 0) return;
  const bool write = LoadMode == 2;
  // LoadAtLevels passes -10000 when the catalogue has no g, and the value is then computed from
  // the fraction in the same thousandths: 4/3 gives round(1333.33) = 1333.
  const double g = GKur >= -9999 ? GKur
                                 : std::round(1000.0 * GNum / (GDenom != 0 ? GDenom : 1));
  TcvTable& T = D.ADOLevels;
  Filter(T, "(idOrbit = ?) AND (qJ2 = ?)", {IntValue(IdOrbit), IntValue(TwoJ)});
  // NKur is the number of rows already stored under the key: 0 for the first, 1 for the second.
  auto append = [&](int32_t NKur) {
    if (!write) return;
    T.Append();
    T.FieldByName("idOrbit").SetAsInteger(IdOrbit);
    T.FieldByName("qJ2").SetAsInteger(TwoJ);
    T.FieldByName("qS2").SetAsInteger(TwoS);
    T.FieldByName("qL").SetAsInteger(L);
    T.FieldByName("iAtNi").SetAsInteger(AtNi);
    T.FieldByName("k_inp").SetAsInteger(1);
    T.FieldByName("g_num").SetAsInteger(GNum);
    T.FieldByName("g_denom").SetAsInteger(GDenom);
    T.FieldByName("E_cm").SetAsFloat(ECm);
    T.FieldByName("g_Kur").SetAsFloat(GKur);
    T.FieldByName("g_").SetAsFloat(g);
    T.FieldByName("sKur").SetAsString(Designation);
    T.FieldByName("nKur").SetAsInteger(NKur);
    T.Post();
    if (R) ++R->Levels;
  };
  const int32_t n = T.RecordCount();
  if (n == 0) {
    append(0);
    return;
  }
  bool conflict = false, eSeen = false, gSeen = false, eMis = false, gMis = false;
  // Stops once the energy and g have both been found, though not necessarily in the same row.
  for (T.First(); !T.Eof() && !(eSeen && gSeen); T.Next()) {
    std::string diff;
    const int64_t at = T.FieldByName("iAtNi").AsInteger();
    if (at != AtNi) {
      diff += " iAtNi " + IntStr(AtNi) + "<>" + IntStr(static_cast<int32_t>(at)) + " ";
      conflict = true;
    }
    const double e = T.FieldByName("E_cm").AsFloat();
    // Energies are compared with a tolerance of 0.1 in the stored scale, which is 1000 times the
    // file's number; hence the division by 1000 in the message.
    const bool eOk = std::fabs(e - ECm) <= 0.1;
    if (eOk) {
      eSeen = true;
    } else {
      diff += " E(sm) " + FSt(10, 3, ECm / 1000) + "<>" + FSt(10, 3, e / 1000) + " ";
      eMis = true;
    }
    const double gk = T.FieldByName("g_Kur").AsFloat();
    const bool gOk = gk == GKur;
    if (gOk) {
      gSeen = true;
    } else {
      diff += " g*10^3 " + FSt(5, 0, GKur) + "<>" + FSt(5, 0, gk) + " ";
      gMis = true;
    }
    // eMis and gMis carry over from earlier rows, so the fractions are compared only while no row
    // so far has differed in energy or g.
    if (!eMis && !gMis) {
      const int64_t num = T.FieldByName("g_num").AsInteger(),
                    den = T.FieldByName("g_denom").AsInteger();
      if (num != GNum) {
        diff += " g_num " + IntStr(GNum) + "<>" + IntStr(static_cast<int32_t>(num)) + " ";
        conflict = true;
      }
      if (den != GDenom) {
        diff += " g_denom " + IntStr(GDenom) + "<>" + IntStr(static_cast<int32_t>(den)) + " ";
        conflict = true;
      }
    }
    if (!diff.empty()) {
      // Each differing row overwrites Message, so the last one is reported, even if another row
      // agrees.
      Message = "At=" + I64PadSt(4, AtNi) + " Orbit=<" + Designation + ">" + " J=" +
                TrimSp(HalfStr(TwoJ)) + " Err:" + diff;
    } else if (eOk && gOk && write) {
      T.Edit();
      T.FieldByName("k_inp").SetAsInteger(T.FieldByName("k_inp").AsInteger() + 1);
      T.Post();
    }
  }
  // Another row is added only if the energy or g was not found. A different atom or fraction
  // counts as a conflict and blocks the insert.
  if (!conflict && !(eSeen && gSeen)) append(n);
}

// ---------------------------------------------------------------------------------------------
// The import

bool LoadAtLevels(TJob& Job, TDM& D, const std::string& FileName, int32_t LoadMode,
                  int32_t ReportMode, TStringList& Report, TAtLevelsResult& R) {
  R = TAtLevelsResult();
  Report.Clear();
  TStringList file;
  file.LoadFromFile(FileName);
  TStringList lineErr, desErr, qnErr, levMsg, ok;
  // Every return before Commit leaves the import uncommitted, including a stop requested through
  // Job.
  TcvDatabase::TTransaction tr(&D.ADOConnection);
  for (TcvTable* t : {&D.ADOOrbits, &D.ADOLevels}) t->Close();
  // Runs parallel to txt and good below: index k must mean the same field in all three.
  static const char* const kTail[] = {">,Lamb, Error ====>", ">,NAt, Error ====>",
                                      ">,NNi, Error ====>",  ">,e_H, Error ====>",
                                      ">,e_L, Error ====>",  ">,j_H, Error ====>",
                                      ">,j_L, Error ====>",  ">,g_H, Error ====>",
                                      ">,g_L, Error ====>"};
  const int32_t count = file.Count();
  for (int32_t i = 0; i < count; ++i) {
    if ((i + 1) % 200 == 0 && !Job.Step(i + 1, count, "Levels " + IntStr(i + 1))) return false;
    const std::string raw = file[i];
    const std::string s = KurCatalogueLine(raw);
    const std::string N = I64PadSt(6, i + 1);
    if (s.size() < 153) {
      // a line that ends before the Lande factors cannot be read: said, not passed over quietly
      if (!TrimSp(raw).empty()) {
        lineErr.Add(N + " строка короче 153 символов ====>"_cp + raw);
        ++R.Short;
      }
      continue;
    }
    ++R.Lines;
    // the fields, in the order of their messages
    const std::string txt[9] = {Cols(s, 1, 10),   Cols(s, 19, 20),  Cols(s, 22, 23),
                                Cols(s, 25, 35),  Cols(s, 53, 63),  Cols(s, 36, 40),
                                Cols(s, 64, 68),  Cols(s, 144, 148), Cols(s, 149, 153)};
    double lam = 0, e1 = 0, e2 = 0, j1 = 0, j2 = 0;
    int32_t z = 0, ion = 0, g1i = 0, g2i = 0;
    const bool good[9] = {ReadReal(txt[0], lam), ReadInt(txt[1], z),  ReadInt(txt[2], ion),
                          ReadReal(txt[3], e1),  ReadReal(txt[4], e2), ReadReal(txt[5], j1),
                          ReadReal(txt[6], j2),  ReadInt(txt[7], g1i), ReadInt(txt[8], g2i)};
    int bad = -1;
    // Only the first unreadable field is reported, and the line is then dropped.
    for (int k = 0; k < 9 && bad < 0; ++k)
      if (!good[k]) bad = k;
    if (bad >= 0) {
      lineErr.Add(N + " " + "Val(<" + txt[bad] + kTail[bad] + s);
      continue;
    }
    std::string d1 = Cols(s, 41, 52), d2 = Cols(s, 69, 80);
    // Both quote marks become one character, so the same level written either way gets the same
    // sKur key.
    for (std::string* d : {&d1, &d2})
      for (char& c : *d)
        if (c == '\'') c = '`';
    d1 = TrimSp(d1);
    d2 = TrimSp(d2);
    // level 1 is the high one unless its energy is below that of level 2
    double eH = e1, eL = e2, jH = j1, jL = j2;
    int32_t gH = g1i, gL = g2i;
    std::string dH = d1, dL = d2;
    // Energy, J, g and designation must be swapped together, or a level would get its partner's
    // values.
    if (e1 < e2) {
      std::swap(eH, eL);
      std::swap(jH, jL);
      std::swap(gH, gL);
      std::swap(dH, dL);
    }
    // An energy gap of 20000 gives 1e7 / 20000 = 500, then 499.86 after the division, and the
    // listed wavelength may differ by 1%. The negated test also rejects equal energies, where the
    // result is infinite or not a number.
    const double lamCalc = 1e7 / (eH - eL) / 1.00028;
    if (!(std::fabs(lamCalc - lam) / lam <= 0.01)) {
      lineErr.Add(N + " Lamb=" + ShortSt(10, lam) + " <> (e_Hi-e_Lo)=" + ShortSt(10, lamCalc) +
                  " ====>" + s);
      continue;
    }
    lam *= 10;
    // Element and ion share one key: z = 26 and ion = 1 give 2601. The ion field is two columns
    // wide, so it cannot spill into the element part.
    const int32_t atNi = z * 100 + ion;
    struct TLev {
      const char* Tag;
      std::string Des, Conf, Term, Link;
      int32_t TwoJ = 0, L = 0, Mult = 1, Num = 0, Den = 1;
      double G = 0, E = 0;
      int32_t GInt = 0;
    } lev[2];
    lev[0].Tag = " Hi <";
    lev[0].Des = dH;
    // J is kept doubled so that half-integers become exact integers: 2.5 is stored as 5.
    lev[0].TwoJ = static_cast<int32_t>(std::lround(2 * jH));
    lev[0].GInt = gH;
    lev[0].E = eH;
    lev[1].Tag = " Lo <";
    lev[1].Des = dL;
    lev[1].TwoJ = static_cast<int32_t>(std::lround(2 * jL));
    lev[1].GInt = gL;
    lev[1].E = eL;
    bool msg = false;
    for (TLev& v : lev) {
      // A zero g means that none is given; -10 marks this in the report, as -10000 does for
      // StoreLevel.
      v.G = v.GInt != 0 ? v.GInt / 1000.0 : -10.0;
      int32_t err = 0;
      ParseLevelDesignation(v.Des, v.L, v.Mult, v.Conf, v.Term, v.Link, err);
      if (err != 0) {
        const std::string m = N + v.Tag + v.Des + "> = <" + FormatLevelParts(v.Conf, v.Term, v.Link) +
                              "> " + std::string(21, ' ') + "===>" + s;
        if (ReportMode == 2) lineErr.Add(m);
        if (ReportMode == 5) desErr.Add(m);
        // The next loop still visits this level, so it gets L = S = J = 0; a multiplicity left at
        // 0 would make S = -0.5.
        v.TwoJ = 0;
        v.L = 0;
        v.Mult = 1;
        msg = true;
      }
    }
    for (TLev& v : lev) {
      // Multiplicity is 2S + 1, so 3 gives S = 1. Both levels are checked before the line is
      // dropped, so each can report its own error.
      const double S = (v.Mult - 1) / 2.0, J = v.TwoJ / 2.0;
      if (CheckSLJ(S, v.L, J)) {
        LandeGFrac(S, v.L, J, v.Num, v.Den);
      } else {
        const std::string m = N + v.Tag + v.Des + "> = <" + FormatLevelParts(v.Conf, v.Term, v.Link) +
                              "> L!S!J = " +
                              PadRight(IntStr(v.L) + " +" + TrimSp(HalfStr(v.Mult - 1)) + "=" +
                                           TrimSp(HalfStr(v.TwoJ)),
                                       13) +
                              "===>" + s;
        if (ReportMode == 2) lineErr.Add(m);
        if (ReportMode == 6) qnErr.Add(m);
        v.Num = 0;
        v.Den = 1;
        msg = true;
      }
    }
    // One bad level drops the whole line, so its partner is not stored either.
    if (msg) continue;
    ++R.Used;
    TLev& lo = lev[1];
    TLev& hi = lev[0];
    if (ReportMode == 1) {
      auto part = [](const TLev& v) {
        return PadRight(v.Des, 12) + " => " + PadRight(v.Link, 7) + PadRight(v.Conf, 9) +
               PadRight(v.Term, 5) + " " + TrimSp(HalfStr(v.TwoJ)) + " = " + I64PadSt(2, v.L) +
               " + " + TrimSp(HalfStr(v.Mult - 1)) + " | ";
      };
      auto frac = [](const TLev& v) {
        return "(" + I64PadSt(3, v.Num) + "/" + I64PadSt(3, v.Den) + ") = " + FSt(8, 4, v.G);
      };
      ok.Add(N + " " + I64PadSt(5, atNi) + FSt(9, 3, lam) + FSt(12, 3, lo.E) + FSt(12, 3, hi.E) +
             " " + part(lo) + part(hi) + frac(lo) + " | " + frac(hi));
    }
    if (LoadMode == 1)
      for (TLev* v : {&lo, &hi})
        StoreOrbital(D, atNi, v->L, v->Mult - 1, v->Term, v->Conf, v->Link, v->Des, &R);
    // LoadMode 0 with ReportMode 3 is a dry run: levels are compared with the table and the
    // differences reported, but nothing is written.
    if (LoadMode == 2 || (LoadMode == 0 && ReportMode == 3))
      for (TLev* v : {&lo, &hi}) {
        const int64_t id = FindOrbit(D, atNi, v->Des);
        std::string m;
        StoreLevel(D, v->Des, LoadMode, id, m, v->GInt != 0 ? v->GInt : -10000.0, v->E * 1000,
                   v->Den, v->Num, v->TwoJ, v->Mult - 1, v->L, atNi, &R);
        if (!m.empty() && ReportMode == 3) levMsg.Add(N + " " + m);
      }
  }
  // The tables belong to D and outlive this call, so the last lookup's filter is removed;
  // otherwise later users would see only its rows.
  for (TcvTable* t : {&D.ADOOrbits, &D.ADOLevels}) {
    t->Close();
    t->SetFilter("");
    t->SetFiltered(false);
  }
  // The last chance to cancel before the commit.
  if (!Job.Checkpoint()) return false;
  // a file without one line of the catalogue's layout is no line list: nothing was loaded
  if (R.Lines == 0) {
    Job.Fail("LoadAtLevels: в файле <"_cp + FileName + "> нет строк списка линий Kurucz "_cp +
             "(не короче 153 символов): ничего не загружено"_cp +
             (R.Short > 0 ? " (коротких строк: "_cp + IntStr(R.Short) + ")" : std::string()));
    return false;
  }
  if (R.Used < R.Lines + R.Short)
    WARNAbs("LoadAtLevels: файл <"_cp + FileName + ">: принято строк "_cp + IntStr(R.Used) +
            " из "_cp + IntStr(R.Lines + R.Short));
  tr.Commit();
  static const std::string kTitle[] = {"",
                                       "Строки загрузки атомных орбиталей"_cp,
                                       "Ошибки загрузки атомных орбиталей"_cp,
                                       "Ошибки загрузки атомных уровней"_cp,
                                       "Ошибки строк"_cp,
                                       "Ошибки орбиталей"_cp,
                                       "Ошибки кв.чисел"_cp};
  // ReportMode is the index here and in kTitle. Modes 2 and 4 share lineErr, but only mode 2 also
  // adds designation and quantum number errors to it. The range check below keeps the null entry
  // for mode 0 from being used.
  const TStringList* lists[] = {nullptr, &ok, &lineErr, &levMsg, &lineErr, &desErr, &qnErr};
  if (ReportMode >= 1 && ReportMode <= 6) {
    R.Title = kTitle[ReportMode];
    Report.AddStrings(*lists[ReportMode]);
  }
  return true;
}
