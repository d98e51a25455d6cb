/*
 * Keeps the shared line list and its dump on disk, turns a line-set description into the lines of
 * a wavelength window, and runs two reference models for a line. Load reads the dump through
 * LoadDump, which hands the lines to AddUnique, and Save writes the entries back. TLiSet::Load
 * parses the description, collects candidates under the line load lock, chooses the working
 * wavelength and copies the lines inside the window. The globals LLIDA and LILast must exist
 * before use, so the Calc functions that need them call CreateLineLists first.
 */
#include "linedata/cvLLIDA.h"

#include <cstdio>


#include "foundation/cvFile.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "linedata/cvLDServices.h"
#include "linedata/cvMend.h"
#include "platform/FileErr.h"

namespace {
const std::string kCrLf = "\r\n";
}

// Makes a list only while its pointer is null, so repeated calls keep the lines already loaded.
void CreateLineLists() {
  if (!LLIDA) LLIDA = new TLLIDA();
  if (!LILast) LILast = new TLIDA();
}

// The pointers go back to null so that a second call does nothing and a later CreateLineLists
// starts with new lists.
void FreeLineLists() {
  delete LLIDA;
  LLIDA = nullptr;
  delete LILast;
  LILast = nullptr;
}

// ---------------------------------------------------------------- TLLIDA

bool TLLIDA::AddUnique(std::unique_ptr<TLIDA> Line) {
  if (!Line) return false;
  // With all three keys empty the line could be neither compared with other entries nor found by a
  // non-empty key, so it is refused.
  if (Line->sIdK.empty() && Line->LIN6.empty() && Line->sIdL.empty()) return false;
  // Once set, this stays set for the rest of the scan and switches off the sIdK test. A new line
  // with LIN6 "y" and sIdK "5" is appended after an entry with LIN6 "x" and sIdK "5", because the
  // differing LIN6 outweighs the shared sIdK.
  bool differs = false;
  for (const auto& e : Items) {
    if (!Line->LIN6.empty() && Line->LIN6 == e->LIN6) return false;
    if (!Line->sIdL.empty() && Line->sIdL == e->sIdL) return false;
    if ((!Line->LIN6.empty() && !e->LIN6.empty() && Line->LIN6 != e->LIN6) ||
        (!Line->sIdL.empty() && !e->sIdL.empty() && Line->sIdL != e->sIdL))
      differs = true;
    if (!differs && !Line->sIdK.empty() && Line->sIdK == e->sIdK) return false;
  }
  // Items holds pointers, so growth of the vector does not move the lines and pointers given out
  // by the Get methods stay valid until the entry is removed.
  Items.push_back(std::move(Line));
  return true;
}

// Returns the first match in list order; the list keeps ownership, so the caller must not delete
// it or hold it past ClearAll.
TLIDA* TLLIDA::GetATLLLL(const std::string& Key) const {
  for (const auto& e : Items)
    if (e->LIN6 == Key) return e.get();
  return nullptr;
}

TLIDA* TLLIDA::GetKxNNNNNN(const std::string& Id) const {
  for (const auto& e : Items)
    if (e->sIdK == Id) return e.get();
  return nullptr;
}

TLIDA* TLLIDA::GetSIdL(const std::string& Id) const {
  for (const auto& e : Items)
    if (e->sIdL == Id) return e.get();
  return nullptr;
}

// Tries the keys over the whole list one after another: an entry matching by sIdL wins over an
// earlier entry that matches only by LIN6 or sIdK.
TLIDA* TLLIDA::GetAtLine(const std::string& Id) const {
  if (TLIDA* l = GetSIdL(Id)) return l;
  if (TLIDA* l = GetATLLLL(Id)) return l;
  return GetKxNNNNNN(Id);
}

void TLLIDA::ClearAll() {
  while (!Items.empty()) {
    Items.back()->Clear();
    Items.pop_back();
  }
}

std::string TLLIDA::GetFileName() const {
  TLineDataServices& S = LineData();
  return DirSlash(S.ProjectDir()) + "LIDA/" + S.Quest() + ".DAT";
}

namespace {
// True for the two quest names that CalcLineDepths and CalcLineWidths pass to RunVARI; under them
// Save and Load leave the disk alone.
bool ReferenceQuest() {
  const std::string q = LineData().Quest();
  return q == "d0HMCV" || q == "W_HMCV";
}
}  // namespace

void TLLIDA::Save() {
  if (ReferenceQuest()) return;
  const std::string file = GetFileName();
  if (!ForceFileDir(file)) {
    std::string folder = file.substr(0, file.find_last_of('/') + 1);
    WARNAbs("TLLIDA.Save - не удалось создать директорию "_cp + kCrLf + "<" + folder + ">");
    return;
  }
  // An empty list removes the dump, otherwise the next Load would bring the old lines back.
  if (Items.empty()) {
    if (platform::PathExists(file)) DelFileSS(file);
    return;
  }
  // write-then-rename: a failed write keeps the old dump
  const std::string tmp = TempCopyName(file);
  try {
    TTextFile f;
    TxtOpen(f, 1, tmp);
    for (const auto& e : Items) f.WriteLn(e->sDump());
    // Close stands inside the try so that an error it throws also removes the temporary copy.
    f.Close();
  } catch (...) {
    // a copy cut by a full disk is not left beside the dump
    std::remove(platform::SysPath(tmp).c_str());
    throw;
  }
  // a dump that holds these bytes already is left as it is (a rename over it flushes the file)
  std::string made, was;
  // Both reads must succeed before the bytes are compared; if either fails, the rename below goes
  // ahead.
  if (platform::ReadWholeFile(tmp, made) == 0 && platform::ReadWholeFile(file, was) == 0 &&
      made == was) {
    DelFileSS(tmp);
    return;
  }
  RenameOver(tmp, file);
}

// Adds to the lines already in the list without clearing them. A missing file is not an error, and
// after a bad line the ones read before it stay.
void TLLIDA::Load() {
  if (ReferenceQuest()) return;
  const std::string file = GetFileName();
  if (!platform::IsRegularFile(file)) return;
  std::string bad;
  if (const int32_t n = LoadDump(file, &bad))
    WARNAbs("LLIDA.Load(" + file + ")" + kCrLf + "строка "_cp + IntStr(n) +
            " не содержит данных о линии!"_cp + kCrLf + "<" + bad + ">");
}

int32_t TLLIDA::LoadDump(const std::string& File, std::string* Bad) {
  TTextFile f;
  TxtOpen(f, 0, File);
  // Lines are numbered from 1, which leaves 0 free to mean that the whole file was read.
  for (int32_t n = 1; !f.Eof(); ++n) {
    const std::string s = f.ReadLn();
    // Reading stops here for good, so an empty third line gives 3 and whatever follows it is not
    // read.
    if (s.size() < 10) {
      if (Bad) *Bad = s;
      return n;
    }
    auto l = std::make_unique<TLIDA>();
    l->LoadSDump(s);
    // The result is ignored: a duplicate in the dump is dropped without a message.
    AddUnique(std::move(l));
  }
  return 0;
}

std::unique_ptr<TStringList> TLLIDA::GetSLDump() const {
  auto sl = std::make_unique<TStringList>();
  for (size_t i = 0; i < Items.size(); ++i) {
    if (!Items[i]->LIk)
      WARNAbs("LLIDA.GetSLDump[" + IntStr(static_cast<int32_t>(i)) + "] LIk Not Assigmed!");
    sl->Add(Items[i]->sDump());
  }
  return sl;
}

// The result follows the order of Keys, but a key without an entry adds nothing, so its indexes
// need not match those of Keys.
std::unique_ptr<TStringList> TLLIDA::SLLamByIds(const TStringList& Keys) const {
  auto sl = std::make_unique<TStringList>();
  for (int32_t k = 0; k < Keys.Count(); ++k)
    for (const auto& e : Items)
      if (e->LIN6 == Keys[k]) sl->Add(FDecSt0(3, e->LAMB));
  return sl;
}

// ---------------------------------------------------------------- descriptions

bool ParseLineSetDesc(const std::string& Caller, const std::string& Desc0, TLineSetDesc& D) {
  // D is filled while the text is taken apart, so after false it may hold part of a description.
  // The "(a+b)" part is cut out first, then "-d+u", and the rest is read as wavelengths.
  // "&6562.8(100+200)-50+70" gives Lamb 6562.8, ParA 6562.9, ParB 6563.0, Lam1 6562.75 and Lam2
  // 6562.87.
  D = TLineSetDesc();
  const std::string head = Caller + "(<" + Desc0 + ">)";
  std::string s = TrimSp(Desc0);
  const std::string kNeither =
      " - " + kCrLf + "первым символом должен быть \"&\", чтобы задать участок длин волн!"_cp +
      kCrLf + "либо должны быть две (три) длины волны, "_cp + "разделенные символом \":\"!"_cp;
  auto fail = [&](const std::string& t) {
    WARNAbs(head + t);
    return false;
  };
  if (s.empty()) return fail(" задан пустой sId линии (или диапазона длин волн)!"_cp);
  // Blank text counts as an error here even if the conversion itself reports none.
  auto integer = [](const std::string& t, int32_t& v) {
    int32_t c = 0;
    v = ValIntCode(TrimSp(t), c);
    return c == 0 && !TrimSp(t).empty();
  };
  auto real = [](const std::string& t, double& v) {
    int32_t c = 0;
    v = ValRealCode(TrimSp(t), c);
    return c == 0 && !TrimSp(t).empty();
  };
  // "(a+b)"
  int32_t pa = 0, pb = 0;
  bool par = false;
  const size_t open = s.find('(');
  if (open != std::string::npos) {
    const size_t close = s.find(')', open);
    if (close == std::string::npos)
      return fail(" - " + kCrLf + "нет закрывающей круглой скобки!"_cp);
    const std::string in = s.substr(open + 1, close - open - 1);
    s = s.substr(0, open) + s.substr(close + 1);
    const size_t plus = in.find('+');
    if (plus == std::string::npos)
      return fail(" - " + kCrLf + "в конструкции в круглых скобках нет числа со знаком \"+\"!"_cp);
    const std::string a = in.substr(0, plus), b = in.substr(plus + 1);
    if (!integer(a, pa))
      return fail(" - " + kCrLf + "в конструкции в круглых скобках ошибка в <"_cp + a + ">!");
    if (!integer(b, pb))
      return fail(" - " + kCrLf + "в конструкции в круглых скобках ошибка в <"_cp + b + ">!");
    par = true;
  }
  // "-d+u"
  const size_t minus = s.find('-');
  if (minus != std::string::npos) {
    // The minus sign stays in the text, so Down comes out negative and is later added, not
    // subtracted.
    const std::string du = s.substr(minus);
    s = TrimSp(s.substr(0, minus));
    const size_t plus = du.find('+');
    if (plus == std::string::npos)
      return fail(" - " + kCrLf + "в конструкции -ddd+ddd=<"_cp + du +
                  "> нет числа со знаком \"+\"!"_cp);
    const std::string d = du.substr(0, plus), u = du.substr(plus + 1);
    if (!integer(d, D.Down))
      return fail(" - " + kCrLf + "в конструкции <"_cp + du + "> ошибка в <"_cp + d + ">!");
    if (!integer(u, D.Up))
      return fail(" - " + kCrLf + "в конструкции <"_cp + du + "> ошибка в <"_cp + u + ">!");
  }
  if (!s.empty() && s[0] == '&') {
    const std::string t = s.substr(1);
    if (!real(t, D.Lamb))
      return fail(" ввод LAMB - "_cp + kCrLf + "ошибка в конструкции <"_cp + t + ">!");
  } else if (s.find(':') != std::string::npos) {
    std::vector<std::string> parts;
    // Empty parts are kept: "1::2" splits into three, and the empty middle one is then refused as
    // a number.
    for (size_t b = 0;;) {
      const size_t e = s.find(':', b);
      parts.push_back(s.substr(b, e == std::string::npos ? std::string::npos : e - b));
      if (e == std::string::npos) break;
      b = e + 1;
    }
    const int32_t n = static_cast<int32_t>(parts.size());
    if (n != 2 && n != 3)
      return fail(kNeither);
    const std::string a = parts.front(), b = parts.back();
    auto bad = [&](const std::string& what, const std::string& t) {
      return fail(what + kCrLf + "в конструкции <"_cp + s + "> ошибка в <"_cp + t + ">!");
    };
    if (!real(a, D.Lam1)) return bad(" ввод LAM1 - "_cp, a);
    // With two parts Lamb stays 0, which tells TLiSet::Load to choose the wavelength itself.
    if (n == 3) {
      const std::string m = parts[1];
      if (!real(m, D.Lamb)) return bad(" ввод LAMB - "_cp, m);
    }
    if (!real(b, D.Lam2)) return bad(" ввод LAM2 - "_cp, b);
  } else {
    return fail(kNeither);
  }
  if (par) {
    D.ParA = D.Lamb + pa / 1000.0;
    D.ParB = D.Lamb + pb / 1000.0;
  }
  // An offset fills only a bound that is still 0, so a range written out in the description wins.
  if (D.Lam1 == 0 && D.Down != 0) D.Lam1 = D.Lamb + D.Down / 1000.0;
  if (D.Lam2 == 0 && D.Up != 0) D.Lam2 = D.Lamb + D.Up / 1000.0;
  return true;
}

// ---------------------------------------------------------------- TLiSet

void TLiSet::Clear() {
  for (TLINEDATA& d : Items) d.Clear();
  Count = 0;
}

bool TLiSet::Load(const std::string& Desc, double& Wavelength) {
  // Held until the set is complete, so that other threads taking this lock cannot load lines in
  // between.
  std::lock_guard<std::recursive_mutex> lock(LineLoadLock());
  TLineSetDesc d;
  if (!ParseLineSetDesc("TLiSet.Load", Desc, d)) return false;
  Wavelength = d.Lamb;
  Clear();
  std::vector<TLIDA> got;
  bool full = false;
  auto collect = [&](double Lo, double Hi) {
    LwCollect(Lo, Hi, [&](TLIDA& L) {
      // At most 404 candidates are copied; later ones are dropped and lead to the warning at the
      // end.
      if (static_cast<int32_t>(got.size()) >= 4 * MaxLines) {
        full = true;
        return;
      }
      got.push_back(L);
    });
  };
  const bool noRange = d.Lam1 == 0 && d.Lam2 == 0;
  // For "&" alone the line with the largest WHM + WCV from 0.1 below to 0.2 above the given
  // wavelength becomes the centre. The start value -1 lets a line with zero widths qualify; with
  // no line there the given wavelength stays.
  if (d.Lamb != 0 && noRange) {
    collect(d.Lamb - 1.5, d.Lamb + 1.5);
    double best = -1;
    for (const TLIDA& L : got)
      if (L.LAMB >= d.Lamb - 0.1 && L.LAMB <= d.Lamb + 0.2 && L.WHM + L.WCV > best) {
        best = L.WHM + L.WCV;
        Wavelength = L.LAMB;
      }
    Lamb = Wavelength;
    // HalfWidthX of 100 gives 0.6 on each side, and 0 still leaves 0.1.
    const double h = (HalfWidthX * 5 + 100) / 1000;
    LambLo = Lamb - h;
    LambHi = Lamb + h;
  } else if (d.Lamb == 0 && d.Lam1 != 0 && d.Lam2 != 0) {
    collect(d.Lam1, d.Lam2);
    double best = 0;
    for (const TLIDA& L : got)
      if (L.WHM + L.WCV > best) {
        best = L.WHM + L.WCV;
        Wavelength = L.LAMB;
      }
    Lamb = Wavelength;
    LambLo = d.Lam1;
    LambHi = d.Lam2;
  } else {
    collect(d.Lam1, d.Lam2);
    Lamb = d.Lamb;
    LambLo = d.Lam1;
    LambHi = d.Lam2;
  }
  for (const TLIDA& L : got) {
    // The candidates may reach beyond the final window, since the first case collects 1.5 to each
    // side before the centre is known.
    if (L.LAMB < LambLo || L.LAMB > LambHi) continue;
    if (Count >= MaxLines) {
      full = true;
      break;
    }
    // Counted up before use because the entries of Items are used from 1.
    ++Count;
    Items[static_cast<size_t>(Count)].LI.LoadClone(L);
  }
  if (full)
    WARNAbs("TLiSet.Load(<" + Desc + ">) - в наборе не более "_cp + IntStr(MaxLines) +
            " линий, остальные не взяты"_cp);
  return true;
}

std::string TLiSet::GetText() const {
  auto text = [](const TLIDA& L) {
    std::string key = L.LIN6;
    if (!key.empty() && !L.sIdK.empty()) key += "|" + L.sIdK;
    if (!key.empty() && !L.sIdL.empty()) key += "|" + L.sIdL;
    // Reached with an empty key only when LIN6 is empty; then one identifier is shown, sIdK before
    // sIdL.
    if (key.empty()) key = !L.sIdK.empty() ? L.sIdK : L.sIdL;
    return "<" + key + "> " + FSt(8, 4, L.LAMB) + " " + PadRight(SpeciesText(L.AT, L.NIon), 4) +
           " " + FSt(6, 3, L.ELOW) + FSt(7, 3, L.LGGF) + " " + FSt(4, 1, L.WHM) + " " +
           FSt(4, 1, L.WCV);
  };
  // A single line is shown whatever its NHFS and Show; the filter below applies to larger sets.
  if (Count == 1) return text(Items[1].LI);
  std::string o;
  for (int32_t i = 1; i <= Count; ++i) {
    const TLIDA& L = Items[static_cast<size_t>(i)].LI;
    if (L.NHFS != 0 && L.Show != 1) continue;
    if (!o.empty()) o += kCrLf;
    o += text(L);
  }
  return o;
}

// ---------------------------------------------------------------- reference-model runs

bool CalcLineDepths(TLIDA& Line, double& DHM, double& DCV) {
  CreateLineLists();
  DHM = DCV = 0;
  LILast->LoadClone(Line);
  const bool ran = LineData().RunVARI("d0HMCV", Line, DHM, DCV);
  if (ran) {
    // The line stores percent while the output arguments stay fractions: 0.45 is stored as 45.
    Line.DHM = DHM * 100;
    Line.DCV = DCV * 100;
  }
  // Copied again after the run so that LILast also carries the values just stored on the line.
  LILast->LoadClone(Line);
  return ran;
}

bool CalcLineWidths(TLIDA& Line, double& WHM, double& WCV) {
  CreateLineLists();
  WHM = WCV = 0;
  LILast->LoadClone(Line);
  const bool ran = LineData().RunVARI("W_HMCV", Line, WHM, WCV);
  if (ran) {
    Line.WHM = WHM;
    Line.WCV = WCV;
  }
  LILast->LoadClone(Line);
  return ran;
}

void CalcLineDepthsById(const std::string& Id, double& DHM, double& DCV) {
  CreateLineLists();
  if (LILast->sIdK == Id) {
    // A copy is needed because CalcLineDepths loads LILast from its argument, which must not be
    // LILast itself.
    TLIDA L(*LILast);
    CalcLineDepths(L, DHM, DCV);
    return;
  }
  // The list entry itself is passed, so the depths remain stored in LLIDA.
  if (TLIDA* e = LLIDA->GetKxNNNNNN(Id)) {
    CalcLineDepths(*e, DHM, DCV);
    return;
  }
  TLIDA L;
  L.LIK_load_from_TXT(Id);
  CalcLineDepths(L, DHM, DCV);
}

// Adds the fractions, not the percent values on the line; a run that gives no values yields 0 if
// it leaves the outputs untouched.
double LineDepthSum(const std::string& Id) {
  double a = 0, b = 0;
  CalcLineDepthsById(Id, a, b);
  return a + b;
}
