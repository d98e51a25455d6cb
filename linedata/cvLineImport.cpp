/*
 * Fills the line tables from two text formats and computes Zeeman numbers for the records already
 * there. Each job opens a transaction, walks its input, asks the job now and then whether to go
 * on, and commits at the very end; a return before that leaves the work uncommitted. Records are
 * found through LineKey, whose longer forms part lines that share a shorter key, so the Fe and the
 * VALD importer depend on the same key rule. The kind codes GLT and GUT written by the importers
 * decide which records the Zeeman pass takes up.
 */
#include "linedata/cvLineImport.h"

#include <cmath>
#include <filesystem>

#include "foundation/cvCIL.h"
#include "foundation/cvIntOf.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "linedata/cvDM.h"
#include "linedata/cvLDServices.h"
#include "platform/FileErr.h"

namespace {

const std::string kCrLf = "\r\n";

// Columns From..To (1-based, both included) of S, trimmed.
std::string Cols(const std::string& S, size_t From, size_t To) {
  // A row that ends before From gives an empty text, and one that ends before To gives what is
  // there, so short rows need no check by the caller.
  if (From > S.size()) return std::string();
  return TrimSp(S.substr(From - 1, std::min(To, S.size()) - From + 1));
}

bool Real(const std::string& S, double& V) {
  const std::string t = TrimSp(S);
  if (t.empty()) return false;
  int32_t code = 0;
  V = ValRealCode(t, code);
  return code == 0 && std::isfinite(V);
}

// A number read leniently: 0 when the text is none.
double Lenient(const std::string& S) {
  double v = 0;
  return Real(S, v) ? v : 0.0;
}

// The highest value comes first in descending order. An empty table gives 0, so that the first
// number handed out after ++ is 1.
int64_t MaxOf(TcvDatabase& Db, const char* Table, const char* Field) {
  TcvTable q(&Db, "");
  q.SetSQL(std::string("select ") + Field + " from " + Table + " order by " + Field + " desc");
  q.Open();
  const int64_t v = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  return v;
}

}  // namespace

// For Fe at 5434.52, K=0 gives FE5434 and K=1 gives FE54345. A one-letter symbol is doubled (V
// becomes VV), so the symbol part keeps two characters. The small relative addition matters
// because a decimal product can fall just short: 4.35 x 100 is 434.99999999999994 in binary and
// would otherwise lose a unit.
std::string LineKey(const std::string& Symbol, double LAMB, int32_t K) {
  std::string sym = UpCaseStrCyr(TrimSp(Symbol));
  if (sym.size() == 1) sym += sym;
  const double x = LAMB * std::pow(10.0, K);
  // the integer part of the value as written (a wavelength text is decimal)
  const int64_t t = IntClamp<int64_t>(x + std::fabs(x) * 1e-12);
  return sym + I64PadSt(4 + K, t);
}

// ---------------------------------------------------------------------------------------------
// The Fe table

bool LoadBelmarFe(TJob& Job, TDM& D, const std::string& FileName, TLineImportResult& R) {
  // The name is tried as a path first and looked for under LIN/ when nothing is there.
  std::string file = FileName;
  if (!std::filesystem::exists(platform::SysPath(file))) file = LineData().Root() + "LIN/" + FileName;
  TCIL r;
  // The reader's error is stored in the result instead of opening the editor at once, since this
  // runs inside a job.
  r.SetErrProc([&R](const std::string& T, const std::string& F, int32_t L, int32_t P) {
    R.ErrText = T;
    R.ErrFile = F;
    R.ErrLine = L;
    R.ErrPos = P;
  });
  r.Load(file, "LoadBelmarFe");
  TcvDatabase& Db = D.ADOConnection;
  TcvDatabase::TTransaction tr(&Db);
  TcvTable& L = D.ADOLines_;
  TcvTable& O = D.ADOLineObsVorn;
  TcvTable& G = D.ADOLGGF;
  // A filter left over from elsewhere would hide records from Locate, and existing lines would
  // then be added a second time.
  for (TcvTable* t : {&L, &O, &G}) {
    t->Close();
    t->SetFilter("");
    t->SetFiltered(false);
    t->SetSort("");
    t->Open();
  }
  // New record numbers go on from the highest ones present, read once here and counted up in
  // memory.
  int64_t idLOK = MaxOf(Db, "LineObsVorn", "IdLOK");
  int64_t idLGGF = MaxOf(Db, "LGGF", "IdLGGF");
  const std::string head = "Э Л Е М Е Н Т"_cp;
  std::string hSym, hWord;
  int32_t hStage = 0;
  auto stageWarn = [&](const std::string& Line, const std::string& Word, const std::string& Tail) {
    WARNAbs("LoadLinesBelmar файл "_cp + file + kCrLf + "Ошибка в строке "_cp + kCrLf + Line +
            kCrLf + "в слове <"_cp + Word + "> " + Tail);
  };
  const std::string noStage = "последний символ должен означать стадию ионизации!"_cp;
  int32_t n = 0;
  for (;;) {
    r.NextLine();  // every line to the last (the last one was lost before)
    const std::string s = r.Line;
    if (TrimCtl(s).empty()) break;
    // A cancel leaves before the commit, so the records written so far are not kept.
    if (++n % 100 == 0 && !Job.Step(n, r.Count(), "LoadBelmarFe " + IntStr(n))) return false;
    const size_t hp = s.find(head);
    if (hp != std::string::npos) {
      size_t p = hp + head.size();
      while (p < s.size() && s[p] == ' ') ++p;
      // The heading word holds the symbol and, as its last character, the stage: "Fe 1" gives Fe
      // and 1. At most five characters after the blanks are looked at.
      hWord = TrimSp(s.substr(std::min(p, s.size()), 5));
      if (hWord.empty() || !std::isdigit(static_cast<unsigned char>(hWord.back()))) {
        stageWarn(s, hWord, noStage);
        // With hSym empty, rows that name an element fail the comparison with the heading and are
        // skipped until the next good heading.
        hSym.clear();
        continue;
      }
      hStage = hWord.back() - '0';
      hSym = TrimSp(hWord.substr(0, hWord.size() - 1));
      continue;
    }
    // Rulers, column headings and rows too short to reach the element column are no data, so they
    // are passed over without a warning and without being counted as skipped.
    if (s.find("===") != std::string::npos || s.find("Д/В"_cp) != std::string::npos ||
        s.size() < 56)
      continue;
    const std::string lamT = Cols(s, 1, 8), eT = Cols(s, 9, 13), mult = Cols(s, 14, 18),
                      dT = Cols(s, 18, 24), hdT = Cols(s, 24, 28), hwT = Cols(s, 29, 33),
                      gfdT = Cols(s, 34, 39), gfwT = Cols(s, 40, 45), wT = Cols(s, 46, 53),
                      word = Cols(s, 53, 57);
    if (mult.empty()) {
      ++R.Skipped;
      continue;
    }
    double lam = 0;
    if (!Real(lamT, lam)) r.ErrAt(r.CurLine, 1, "<" + lamT + "> - ошибка в длине волны"_cp);
    if (word.empty() || !std::isdigit(static_cast<unsigned char>(word.back()))) {
      stageWarn(s, word, noStage);
      ++R.Skipped;
      continue;
    }
    const std::string sym = TrimSp(word.substr(0, word.size() - 1));
    const int32_t stage = word.back() - '0';
    // Each row repeats its element and stage, and both must agree with the heading above it. The
    // comparison ignores case; the record later gets the heading's spelling.
    if (UpCaseStrCyr(sym) != UpCaseStrCyr(hSym)) {
      stageWarn(s, word, "АТОМ="_cp + sym + " не совпадает с ATOM="_cp + hSym +
                             " в заголовке таблицы"_cp);
      ++R.Skipped;
      continue;
    }
    if (stage != hStage) {
      stageWarn(s, word, "ст.ионизации "_cp + IntStr(stage) + " не совпадает со ст.ионизации "_cp +
                             IntStr(hStage) + " в заголовке таблицы"_cp);
      ++R.Skipped;
      continue;
    }
    // Unlike the wavelength, a blank or unreadable value here becomes 0 and the row is still
    // taken.
    const double d = Lenient(dT), w = Lenient(wT), gfd = Lenient(gfdT), gfw = Lenient(gfwT);
    // the key: 6 characters, else 7 or 8 when another multiplet holds the shorter one
    std::string key;
    bool found = false;
    // A free key ends the search and is used for a new record; a key held by the same multiplet
    // means the line is known. For 5434.52 the order is FE5434, FE54345, FE543452. Locate also
    // leaves L standing on the record that the Edit below changes.
    for (int32_t k = 0; k <= 2; ++k) {
      key = LineKey(sym, lam, k);
      if (!L.Locate("LIN6", TextValue(key))) break;
      if (TrimSp(L.FieldByName("Mult").AsString()) == mult) {
        found = true;
        break;
      }
    }
    if (found) {
      L.Edit();
      bool changed = false;
      // Null is tested as well, so that a measured 0 is written into a field that was still empty.
      if (L.FieldByName("Wcd").AsFloat() != w || L.FieldByName("Wcd").IsNull()) {
        L.FieldByName("Wcd").SetAsFloat(w);
        changed = true;
      }
      if (L.FieldByName("Dcd").AsFloat() != d || L.FieldByName("Dcd").IsNull()) {
        L.FieldByName("Dcd").SetAsFloat(d);
        changed = true;
      }
      L.Post();
      if (changed) ++R.Updated;
    } else {
      // 0 stands for a missing value: -1.20 and -1.30 give -1.25, while -1.20 and 0 give -1.20 and
      // not the mean.
      const double gf = gfw != 0 && gfd != 0 ? (gfw + gfd) / 2 : gfd != 0 ? gfd : gfw;
      L.Append();
      L.FieldByName("LIN6").SetAsString(key);
      L.FieldByName("LAMB").SetAsFloat(lam);
      L.FieldByName("Atom").SetAsString(hSym);
      L.FieldByName("NIon").SetAsInteger(hStage);
      L.FieldByName("Mult").SetAsString(mult);
      L.FieldByName("ELOW").SetAsFloat(Lenient(eT));
      L.FieldByName("LGGF").SetAsString(TrimSp(FSt2(6, 3, gf)));
      L.FieldByName("LGGFSrc").SetAsString("Belmar");
      L.FieldByName("JL2").SetAsInteger(0);
      L.FieldByName("JU2").SetAsInteger(2);
      L.FieldByName("GL").SetAsFloat(0);
      L.FieldByName("GU").SetAsFloat(0);
      // Kind N is not among the kinds FillLinesZeeStruct accepts, so these provisional level
      // numbers do not reach the pattern computation.
      L.FieldByName("GLT").SetAsString("N");
      L.FieldByName("GUT").SetAsString("N");
      // the observed values too, or a second load would change the record
      L.FieldByName("Wcd").SetAsFloat(w);
      L.FieldByName("Dcd").SetAsFloat(d);
      L.Post();
      ++R.Added;
    }
    // Read after Post, when L stands on the line's record, whether that was found or just added.
    const int64_t idLine = L.RowId();
    // An observation is appended for every accepted row, even for a known line. A second load
    // without emptying the table first would therefore double them, which is why
    // LoadLineObservVorn deletes the old ones.
    O.Append();
    O.FieldByName("IdLOK").SetAsInteger(++idLOK);
    O.FieldByName("IdLine").SetAsInteger(idLine);
    O.FieldByName("D_OB").SetAsFloat(d);
    O.FieldByName("W_OB").SetAsFloat(w);
    O.FieldByName("GFD").SetAsFloat(gfd);
    O.FieldByName("GFW").SetAsFloat(gfw);
    O.FieldByName("HD").SetAsFloat(Lenient(hdT));
    O.FieldByName("HW").SetAsFloat(Lenient(hwT));
    O.Post();
    ++R.Observations;
    struct {
      const char* Src;
      int32_t Priority;
      double Val;
    } srcs[] = {{"Belmar_W", 51, gfw}, {"Belmar_D", 52, gfd}};
    for (const auto& sr : srcs) {
      // A value already stored for this key and source stays as it is, so loading again neither
      // doubles nor changes it.
      if (G.Locate("LIN6;Src", {TextValue(key), TextValue(sr.Src)})) continue;
      G.Append();
      G.FieldByName("IdLGGF").SetAsInteger(++idLGGF);
      G.FieldByName("LIN6").SetAsString(key);
      G.FieldByName("Src").SetAsString(sr.Src);
      G.FieldByName("Priority").SetAsInteger(sr.Priority);
      G.FieldByName("Val").SetAsFloat(sr.Val);
      G.Post();
      ++R.LggfAdded;
    }
  }
  r.Unload();
  for (TcvTable* t : {&L, &O, &G}) t->Close();
  // The last chance to cancel; after the commit below the changes stand.
  if (!Job.Checkpoint()) return false;
  tr.Commit();
  return true;
}

bool LoadLineObservVorn(TJob& Job, TDM& D, TLineImportResult& R) {
  // Cleared once here and not in LoadBelmarFe, so the counts add up over both files.
  R = TLineImportResult();
  const std::string dir = LineData().Root() + "LIN/";
  bool ok = true;
  // The loop does not stop at the first missing file, so that one run names both.
  for (const char* f : {"belmarfe.dat", "belmar.dat"}) {
    if (!std::filesystem::exists(platform::SysPath(dir + f))) {
      WARNAbs("Файл <"_cp + dir + f + "> не найден!"_cp);
      ok = false;
    }
  }
  if (!ok) return false;  // nothing emptied, nothing loaded
  // This transaction spans the deletion and both loads. Committing any earlier would leave the
  // table emptied when the second file fails.
  TcvDatabase::TTransaction tr(&D.ADOConnection);
  D.ADOLineObsVorn.Close();
  D.ADOConnection.Exec("DELETE FROM LineObsVorn");
  for (const char* f : {"belmarfe.dat", "belmar.dat"})
    if (!LoadBelmarFe(Job, D, dir + f, R)) return false;
  tr.Commit();
  return true;
}

// ---------------------------------------------------------------------------------------------
// VALD

bool LoadLineVALDShort(TJob& Job, TDM& D, const TStringList& Lines, TLineImportResult& R) {
  // Names of fields 2 to 8 for the error message: the number with index k stands in field k + 2.
  static const std::string kWhat[] = {"длину волны"_cp,
                                      "E_low",
                                      "силы осцилляторов"_cp,
                                      "радиативное затухание"_cp,
                                      "штарковское затухание"_cp,
                                      "затухание Ван-дер Ваальса"_cp,
                                      "эффективный фактор Ланде"_cp};
  TcvDatabase& Db = D.ADOConnection;
  TcvDatabase::TTransaction tr(&Db);
  D.ADOLines_.Close();
  TcvTable T(&Db, "Lines_");
  // Kinds that mark level data which the answer's effective factor must not overwrite.
  auto isLS = [](const std::string& K) { return K == "*" || K == "0" || K == "L"; };
  int32_t taken = 0, notVald = 0;  // lines of the format read, lines that are none
  for (int32_t i = 0; i < Lines.Count(); ++i) {
    if ((i + 1) % 100 == 0 && !Job.Step(i + 1, Lines.Count(), "VALD " + IntStr(i + 1)))
      return false;
    std::string s = Lines[i];
    // Anything from # on is a remark and is cut off before the split, so commas in it do not count
    // as fields.
    const size_t hash = s.find('#');
    if (hash != std::string::npos) s.erase(hash);
    std::vector<std::string> f;
    size_t p = 0;
    for (;;) {
      const size_t c = s.find(',', p);
      f.push_back(TrimSp(s.substr(p, c == std::string::npos ? std::string::npos : c - p)));
      if (c == std::string::npos) break;
      p = c + 1;
    }
    // A line has eight commas: the quoted element, seven numbers and a last field that is required
    // but not read.
    if (f.size() != 9) {
      // A line that holds nothing but a remark is passed over silently; a blank line without one
      // still gets the warning.
      if (!TrimSp(s).empty() || hash == std::string::npos)
        WARN("строка <"_cp + Lines[i] + "> содержит "_cp + IntStr(static_cast<int32_t>(f.size())) +
             " полей!"_cp);
      ++R.Skipped;
      continue;
    }
    // field 1: the element and its stage in quotes ('Fe 1', a molecule's 'TiO 1' too), taken as
    // it stands; a field without its quotes or its stage digit is no line of the format (a broken
    // line would give a number's digits as the element): named and passed over
    std::string el = f[0];
    const bool quoted = el.size() >= 2 && el.front() == '\'' && el.back() == '\'';
    el = quoted ? UpCaseStrCyr(TrimSp(el.substr(1, el.size() - 2))) : std::string();
    if (el.empty() || !std::isdigit(static_cast<unsigned char>(el.back()))) {
      WARNAbs("Ошибка в строке №"_cp + IntStr(i + 1) + kCrLf + Lines[i] + kCrLf + "в поле 1 <"_cp +
              f[0] + "> нет элемента и стадии ионизации в кавычках ('Fe 1')"_cp + kCrLf +
              "Строка пропущена"_cp);
      ++R.Skipped;
      ++notVald;
      continue;
    }
    double v[7];
    // An unreadable number ends the whole import, whereas a wrong field count or a bad first field
    // costs just that line.
    for (int k = 0; k < 7; ++k)
      if (!Real(f[static_cast<size_t>(k) + 1], v[k])) {
        WARNAbs("Ошибка в строке №"_cp + IntStr(i + 1) + kCrLf + Lines[i] + kCrLf + "в поле "_cp +
                IntStr(k + 2) + " не удается перевести в число "_cp + kWhat[k] + kCrLf +
                "Импорт прерван, таблица Lines_ не изменена"_cp);
        return false;  // the transaction rolls back
      }
    const int32_t stage = el.back() - '0';
    const std::string elem = TrimSp(el.substr(0, std::min<size_t>(2, el.size())));
    // The key symbol keeps two characters where the stored name is trimmed: 'V 1' gives elem V and
    // ksym VV, 'Fe 1' gives FE for both.
    std::string ksym = el.substr(0, std::min<size_t>(2, el.size()));
    if (ksym.size() == 2 && ksym[1] == ' ') ksym[1] = ksym[0];
    const double lam = v[0], elow = v[1], gf = v[2], lande = v[6];
    const bool hasLande = lande != 99;  // the format's mark of an absent factor
    bool match = false;
    int32_t matchK = -1;
    // The longest key goes first because it separates neighbouring lines best; the shorter ones
    // reach records stored by the Fe table with 6 to 8 characters. Since a key can be shared, the
    // stage must also agree and ELOW must differ by less than 0.02. On a match T stays on that
    // record for the Edit below.
    for (int32_t k = 3; k >= 0 && !match; --k) {
      const std::string key = LineKey(ksym, lam, k);
      T.Close();
      T.SetFilter("LIN6 = ?", {TextValue(key)});
      T.SetFiltered(true);
      T.Open();
      for (T.First(); !T.Eof(); T.Next())
        if (T.FieldByName("NIon").AsInteger() == stage &&
            std::fabs(T.FieldByName("ELOW").AsFloat() - elow) < 0.02) {
          match = true;
          matchK = k;
          break;
        }
    }
    if (match) {
      T.Edit();
      // A match by the full key may overwrite the element name; after a match by a shorter key it
      // is filled in only where it was blank.
      if (matchK == 3) T.FieldByName("Atom").SetAsString(elem);
      // An oscillator strength whose source is O has precedence and survives the import; the
      // damping constants further down are replaced regardless.
      if (TrimSp(T.FieldByName("LGGFSrc").AsString()) != "O") {
        T.FieldByName("LGGF").SetAsFloat(gf);
        T.FieldByName("LGGFSrc").SetAsString("VALD");
      }
      if (TrimSp(T.FieldByName("Atom").AsString()).empty())
        T.FieldByName("Atom").SetAsString(elem);
      if (hasLande && !isLS(TrimSp(T.FieldByName("GLT").AsString()))) {
        T.FieldByName("GLT").SetAsString("E");
        T.FieldByName("GL").SetAsFloat(0);
        if (!isLS(TrimSp(T.FieldByName("GUT").AsString()))) {
          T.FieldByName("GUT").SetAsString("E");
          T.FieldByName("GU").SetAsFloat(lande);
          // The pair 0 and 2 is put in only when both numbers are 0, so known level numbers are
          // not lost.
          if (T.FieldByName("JL2").AsInteger() == 0 && T.FieldByName("JU2").AsInteger() == 0) {
            T.FieldByName("JL2").SetAsInteger(0);
            T.FieldByName("JU2").SetAsInteger(2);
          }
        }
      }
      ++R.Updated;
    } else {
      T.Append();
      // New records get the 9-character key: 5434.524 becomes FE5434524. A later import of the
      // same line then finds it at the first try.
      T.FieldByName("LIN6").SetAsString(LineKey(ksym, lam, 3));
      T.FieldByName("Atom").SetAsString(elem);
      T.FieldByName("NIon").SetAsInteger(stage);
      T.FieldByName("ELOW").SetAsFloat(elow);
      T.FieldByName("LGGF").SetAsFloat(gf);
      T.FieldByName("LGGFSrc").SetAsString("VALD");
      T.FieldByName("Mult").SetAsString("9999");
      T.FieldByName("JL2").SetAsInteger(0);
      T.FieldByName("JU2").SetAsInteger(2);
      // An absent factor gives kind N with both factors 0, so that the mark 99 is never stored as
      // a value.
      T.FieldByName("GLT").SetAsString(hasLande ? "E" : "N");
      T.FieldByName("GUT").SetAsString(hasLande ? "E" : "N");
      T.FieldByName("GL").SetAsFloat(0);
      T.FieldByName("GU").SetAsFloat(hasLande ? lande : 0);
      ++R.Added;
    }
    // These fields are written for new and matched records alike. A matched record keeps its old
    // LIN6 even when its wavelength changes here.
    T.FieldByName("LAMB").SetAsFloat(lam);
    T.FieldByName("Rad").SetAsFloat(v[3]);
    T.FieldByName("Stark").SetAsFloat(v[4]);
    T.FieldByName("Waals").SetAsFloat(v[5]);
    T.Post();
    ++taken;
  }
  T.Close();
  if (!Job.Checkpoint()) return false;
  tr.Commit();
  // Lines without a proper first field make the job a partial one: 40 read and 2 refused are shown
  // as 40 of 42. Lines with a wrong field count do not enter this total.
  if (notVald > 0) Job.SetPartly(taken, taken + notVald, "строк"_cp);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Zeeman numbers

bool FillLinesZeeStruct(TJob& Job, TDM& D, TLineImportResult& R) {
  TLineDataServices& S = LineData();
  if (!S.ZeePattern.Provided()) {
    int32_t a = 0, b = 0;
    double g = 0;
    S.ZeePattern("", 0, 0, 0, 0, a, b, g);  // says that it is not available
    return false;
  }
  TcvDatabase::TTransaction tr(&D.ADOConnection);
  TcvTable& T = D.ADOLines_;
  T.Close();
  // Filter and sort are dropped so that the pass reaches all records of the table.
  T.SetFilter("");
  T.SetFiltered(false);
  T.SetSort("");
  T.Open();
  // An empty field gives a blank, which is no accepted kind, so the record is passed over.
  auto kind = [&T](const char* F) {
    const std::string s = T.FieldByName(F).AsString();
    return s.empty() ? ' ' : s[0];
  };
  // T is accepted here besides the three kinds that the VALD import protects.
  auto ls = [](char C) { return C == '*' || C == '0' || C == 'L' || C == 'T'; };
  const int32_t n = T.RecordCount();
  int32_t i = 0;
  for (T.First(); !T.Eof(); T.Next()) {
    if (++i % 200 == 0 && !Job.Step(i, n, "ZeeStruct " + IntStr(i))) return false;
    // Both levels must qualify, since the pattern is formed from the two together; other records
    // keep the numbers they have.
    if (!ls(kind("GLT")) || !ls(kind("GUT"))) continue;
    int32_t nComp = 0, nPi = 0;
    double gEff = 0;
    S.ZeePattern(T.FieldByName("LIN6").AsString(),
                 static_cast<int32_t>(T.FieldByName("JL2").AsInteger()),
                 T.FieldByName("GL").AsFloat(),
                 static_cast<int32_t>(T.FieldByName("JU2").AsInteger()),
                 T.FieldByName("GU").AsFloat(), nComp, nPi, gEff);
    T.Edit();
    T.FieldByName("NComp").SetAsInteger(nComp);
    T.FieldByName("NPi").SetAsInteger(nPi);
    T.FieldByName("GEff").SetAsFloat(gEff);
    // ZnRung is emptied with each rewrite, so no earlier content stays beside the new numbers.
    T.FieldByName("ZnRung").Clear();
    T.Post();
    ++R.Updated;
  }
  T.Close();
  if (!Job.Checkpoint()) return false;
  tr.Commit();
  return true;
}
