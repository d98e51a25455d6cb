/*
 * Reads the quantities a model vector may hold from three text files and serves them by key.
 * ReadVEMO builds the records; ReadScales and ReadRepo then attach display scales and report
 * formats to them, so the definitions must be in place first. Each file has a stamp that lets an
 * unchanged file be skipped, and a failed read sets it back to 0 so that the next call tries
 * again. The list owns its records: pointers from GetByKey last until the list is cleared or the
 * definitions are read again.
 */
#include "models/vectors/cvVePa.h"

#include "foundation/cvCIL.h"
#include "foundation/cvFile.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "models/cvModServices.h"

namespace {
const std::string CRLF = "\r\n";

// A reader whose errors open the file in the editor.
void PrepareReader(TCIL& Cil) {
  Cil.SetErrProc([](const std::string& T, const std::string& F, int32_t L, int32_t P) {
    Models().OpenAt(T, F, L, P);
  });
}

// The whole text of a file, lines joined by CR LF (for the fatal texts that quote a file).
std::string FileLines(const std::string& FileName) {
  TStrList sl;
  try {
    sl.LoadFromFile(FileName);
  } catch (...) {
    // An unreadable file gives an empty text, so the error that wanted to quote it can still be
    // reported.
    return std::string();
  }
  std::string s;
  for (int i = 0; i < sl.Count(); ++i) s += (i ? CRLF : std::string()) + sl[i];
  return s;
}
// Limits of a report format: significant digits and column width.
constexpr int32_t kMaxDigits = 20, kMaxWidth = 255;

// The next word as an integer within Lo..Hi; else the reader's error naming the column.
int32_t FieldIn(TCIL& Cil, const char* Field, int32_t Lo, int32_t Hi) {
  const std::string w = Cil.GetWord();
  const int32_t at = Cil.WordStart;
  const int32_t v = Cil.WordToInt(w);
  Cil.SetWordPos(0);
  if (v < Lo || v > Hi) {
    // Goes back to the start of the word, so that the error points at the bad value: DIG = 25 is
    // refused as outside 0..20.
    Cil.SetWordPos(at);
    Cil.Err(std::string("Колонка "_cp) + Field + " = " + IntStr(v) + " вне пределов "_cp +
            IntStr(Lo) + ".." + IntStr(Hi) + "!");
  }
  return v;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Scales and report formats

void TModSCAL::Set(char Typ, double Min, double Max, double Step) {
  TYP = Typ;
  MIN = Min;
  MAX = Max;
  STEP = Step;
}

void TModSCAL::Clear() { *this = TModSCAL(); }

// The members are plain values, so this is a full copy, and the caller owns it.
std::unique_ptr<TModSCAL> TModSCAL::Copy() const { return std::make_unique<TModSCAL>(*this); }

std::string TModSCAL::Text(const TModSCAL* S) {
  if (!S) return "ModScal Not Assigned!";
  // A zero TYP is written as "#0" to keep a NUL character out of the text.
  return "TYP=" + (S->TYP == 0 ? std::string("#0") : std::string(1, S->TYP)) +
         " MIN=" + ShortSt(7, S->MIN) + " MAX=" + ShortSt(7, S->MAX) +
         " STEP=" + ShortSt(7, S->STEP);
}

// Fills the format from one file row. D0 and Edited are not touched, which is why SetRep calls
// Clear first.
void TModREP::Set(int32_t KOut_, char Ch_, const std::string& Hd_, int32_t W0_, int32_t Dig_,
                  double Mul_) {
  Ch = Ch_;
  ChF = 'E';
  // The multiplier is applied to every formatted cell, so 0 is read as "none" and becomes 1
  // instead of turning the column into zeros.
  Mul = Mul_ == 0 ? 1 : Mul_;
  Dig = Dig_;
  W0 = W0_;
  Hd = Hd_;
  W = 0;
  // Marks the width as not yet computed; the report table calls RepSetLeng when it meets this
  // value.
  KA = 1;
  KOut = KOut_;
  Skip = KOut_ == 0;
}

void TModREP::Clear() { *this = TModREP(); }

std::unique_ptr<TModREP> TModREP::Copy() const { return std::make_unique<TModREP>(*this); }

std::string TPhysParamRec::ScaleStr(int32_t N) const {
  // Valid numbers are 1..3; element 0 of SCALE is unused, and a missing scale gives an empty text
  // like a wrong number.
  if (N < 1 || N > 3 || !SCALE[N]) return std::string();
  const TModSCAL& s = *SCALE[N];
  return std::string(1, s.TYP) + " " + SigSt(4, s.MIN) + " " + SigSt(4, s.MAX) + " " +
         SigSt(4, s.STEP);
}

// ---------------------------------------------------------------------------------------------
// The list

void TPhysParamList::SetFiles(const std::string& Vemo, const std::string& Scales,
                              const std::string& Report) {
  vemoFile_ = Vemo;
  scalesFile_ = Scales;
  reportFile_ = Report;
  // Forgets what was read, so the next check starts afresh for the new names.
  stampVemo_ = stampScales_ = stampReport_ = 0;
}

// A name given to SetFiles wins; otherwise the path comes from the "GEDA" entry for Func.
std::string TPhysParamList::FileOf(const std::string& Func) const {
  const std::string& own = Func == "VEMO" ? vemoFile_ : Func == "SCALES" ? scalesFile_ : reportFile_;
  return own.empty() ? Models().DirOf("GEDA", Func) : own;
}

void TPhysParamList::Clear() { items_.clear(); }

// The record lives on the heap, so the returned reference stays good while the list grows.
// Duplicate keys are not refused.
TPhysParamRec& TPhysParamList::Add(const std::string& Key, const std::string& Name,
                                   int32_t Kind) {
  auto r = std::make_unique<TPhysParamRec>();
  r->Key = Key;
  r->Name = Name;
  r->Kind = Kind;
  items_.push_back(std::move(r));
  return *items_.back();
}

bool TPhysParamList::ReadVEMO() {
  const std::string fn = FileOf("VEMO");
  if (!FileNewTimeCheck(fn, stampVemo_, "PhysParam_VEMO")) {
    // Both calls are made before the results are joined: "ReadScales() || ReadRepo()" would skip
    // the report file whenever the scales had changed.
    const bool a = ReadScales();
    const bool b = ReadRepo();
    return a || b;
  }
  items_.clear();
  // Clearing the records also threw away their scales and formats, so both files must be read
  // again even if they have not changed.
  stampScales_ = stampReport_ = 0;
  TCIL cil;
  PrepareReader(cil);
  try {
    cil.Load(fn, "PhysParam_VEMO");
    for (cil.NextLine(); !cil.Line.empty(); cil.NextLine()) {
      // A row needs at least four words (key, name, kind, unit); shorter ones are skipped without
      // a message.
      if (WordCount(cil.Line) <= 3) continue;
      const std::string key = cil.GetWord();
      const std::string name = cil.GetWord();
      const int32_t kind = cil.GetNum(0, 1);
      cil.GetWord();  // the unit
      Add(key, name, kind);
    }
    cil.Unload();
  } catch (...) {
    stampVemo_ = 0;  // read again next time
    throw;
  }
  ReadScales();
  ReadRepo();
  return true;
}

bool TPhysParamList::ReadScales() {
  const std::string fn = FileOf("SCALES");
  if (!FileNewTimeCheck(fn, stampScales_, "PhysParamScales")) return false;
  // All old scales go first, so a row deleted from the file does not leave its scale behind.
  for (auto& r : items_)
    for (auto& s : r->SCALE) s.reset();
  TCIL cil;
  PrepareReader(cil);
  try {
    cil.Load(fn, "PhysParamScales");
    for (cil.NextLine(); !cil.Line.empty(); cil.NextLine()) {
      // Six words are needed: key, scale number, type, minimum, maximum, step.
      if (WordCount(cil.Line) <= 5) continue;
      const std::string key = cil.GetWord();
      // Kept now because reading the rest of the row moves on from the key, and an unknown key is
      // reported at this place.
      const int32_t keyAt = cil.WordStart;
      const int32_t n = cil.GetNum(1, 3);
      const char typ = cil.GetChar();
      const double mn = cil.GetReal();
      const double mx = cil.GetReal();
      const double st = cil.GetReal();
      if (!IsKey(key)) {
        // the definition is missing: the reader's error, naming the place of the key
        cil.SetWordPos(keyAt);
        cil.Err("LVEPA.SetScal<" + key + "> Key Is Missed!" + CRLF + CRLF +
                FileLines(FileOf("REPORT")));
      }
      SetScal(key, n, mn, mx, st, typ);
    }
    cil.Unload();
  } catch (...) {
    stampScales_ = 0;
    throw;
  }
  return true;
}

bool TPhysParamList::ReadRepo() {
  const std::string fn = FileOf("REPORT");
  if (!FileNewTimeCheck(fn, stampReport_, "GEDA_REPORT")) return false;
  // As with the scales, a quantity no longer in the file ends up without a format.
  for (auto& r : items_) r->RepSet.reset();
  TCIL cil;
  PrepareReader(cil);
  try {
    cil.Load(fn, "GEDA_REPORT");
    for (cil.NextLine(); !cil.Line.empty(); cil.NextLine()) {
      if (WordCount(cil.Line) <= 4) continue;
      const std::string key = cil.GetWord();
      const int32_t keyAt = cil.WordStart;
      const int32_t kout = cil.GetInt();
      const char ch = cil.GetChar();
      const double mul = cil.GetReal();
      const int32_t dig = FieldIn(cil, "DIG", 0, kMaxDigits);
      // Negative widths are allowed because they have a meaning: the cell is printed as default
      // real text.
      const int32_t w0 = FieldIn(cil, "W0", -kMaxWidth, kMaxWidth);
      const std::string hd = cil.GetWord();
      // SetRep would also stop on an unknown key, but checking here lets the reader's error show
      // the place in the file.
      if (!IsKey(key)) {
        cil.SetWordPos(keyAt);
        cil.Err("Не найден физ.параметр с именем <"_cp + key + ">");
      }
      SetRep(key, kout, hd, w0, dig, mul, ch);
    }
    cil.Unload();
  } catch (...) {
    stampReport_ = 0;
    throw;
  }
  return true;
}

void TPhysParamList::SetScal(const std::string& Key, int32_t N, double Min, double Max,
                             double Step, char Typ) {
  // The lookup is const, but the records themselves are not, so the cast is valid. The same holds
  // in SetRep.
  TPhysParamRec* r = const_cast<TPhysParamRec*>(GetByKey(Key));
  if (!r)
    ModFatal("LVEPA.SetScal<" + Key + "> Key Is Missed!" + CRLF + CRLF +
             FileLines(FileOf("REPORT")));
  // An unknown key is fatal, whereas a scale number outside 1..3 is silently ignored.
  if (N < 1 || N > 3) return;
  if (!r->SCALE[N]) r->SCALE[N] = std::make_unique<TModSCAL>();
  r->SCALE[N]->Clear();
  r->SCALE[N]->Set(Typ, Min, Max, Step);
}

void TPhysParamList::SetRep(const std::string& Key, int32_t KOut, const std::string& Hd,
                            int32_t W0, int32_t Dig, double Mul, char Ch) {
  TPhysParamRec* r = const_cast<TPhysParamRec*>(GetByKey(Key));
  if (!r) ModFatal("Не найден физ.параметр с именем <"_cp + Key + ">");
  if (!r->RepSet) r->RepSet = std::make_unique<TModREP>();
  // Returns D0 and Edited to their defaults, so a format reread from the file no longer counts as
  // changed by hand.
  r->RepSet->Clear();
  r->RepSet->Set(KOut, Ch, Hd, W0, Dig, Mul);
}

// Linear search with an exact match; of two records with the same key the first one added is
// found.
const TPhysParamRec* TPhysParamList::GetByKey(const std::string& Key) const {
  for (const auto& r : items_)
    if (r->Key == Key) return r.get();
  return nullptr;
}

int32_t TPhysParamList::KindOf(const std::string& Key) const {
  const TPhysParamRec* r = GetByKey(Key);
  // An unknown key gives 0, the same as a known quantity that is not a depth scale.
  return r ? r->Kind : 0;
}

std::string TPhysParamList::GetScaleStr(const std::string& Key, int32_t N) const {
  const TPhysParamRec* r = GetByKey(Key);
  return r ? r->ScaleStr(N) : std::string();
}

std::unique_ptr<TStrList> TPhysParamList::REPORT() const {
  auto sl = std::make_unique<TStrList>();
  if (items_.empty()) {
    sl->Add("LVEPA.REPORT - List of VEMO PAramets is EMPTY!");
    return sl;
  }
  sl->Add("LVEPA.REPORT - List of VEMO PAramets has " + IntStr(Count()) + " strings");
  for (const auto& r : items_)
    sl->Add(PadRight(r->Key, 12) + " " + PadRight(r->Name, 12) + " " + IntStr(r->Kind));
  return sl;
}

std::unique_ptr<TStrList> TPhysParamList::REPORTScales() const {
  auto sl = std::make_unique<TStrList>();
  if (items_.empty()) {
    sl->Add("LVEPA.REPORTScales - List of VEMO PAramets is EMPTY!");
    return sl;
  }
  sl->Add("LVEPA.REPORTScales - List of VEMO PAramets has " + IntStr(Count()) + " strings");
  for (const auto& r : items_) {
    std::string s = PadRight(r->Key, 12) + " ";
    // All three scales are listed for each quantity, a missing one as NIL.
    for (int n = 1; n <= 3; ++n) {
      const TModSCAL* c = r->SCALE[n].get();
      if (c)
        s += "(" + std::string(1, c->TYP) + " min=" + SigSt(4, c->MIN) + " max=" +
             SigSt(4, c->MAX) + " grid" + SigSt(3, c->STEP) + ")";
      else
        s += "(SCALE" + IntStr(n) + " = NIL)";
    }
    sl->Add(s);
  }
  return sl;
}
