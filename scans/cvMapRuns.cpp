// The map slots of a scan and the runs that turn per-slit columns into maps: the initialisers
// that find or register a slot's map, the slot report, the continuum maps (CalcCont0, and
// LoadRowData's CONT), the line-minimum and line-position maps (CalcBisLC) and the binding of
// stored line-minimum maps (LoadD0Maps). A run is a job: progress per slit file, cancel between
// files; a cancelled run releases the maps it set up.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/cvIntOf.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "scans/cvFIOut.h"
#include "scans/cvFITS.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"

// ---------------------------------------------------------------- slots

TFIOut* TMapSlot::Get() const {
  // A slot keeps a key and no pointer, so each use looks the map up again, and one that has left
  // the registry gives null instead of a dangling pointer.
  if (name_.empty()) return nullptr;
  TLFIOut* r = LFIOOrNull();
  return r ? r->FindKey(da_, ti_, name_, ver_) : nullptr;
}

void TMapSlot::Set(const TFIOut* Map) {
  // An unassigned map empties the slot. The key is copied at this moment: a map whose date, time,
  // name or version changes later is no longer found through the slot.
  if (!FIOutAssigned(Map)) return Reset();
  da_ = Map->Da;
  ti_ = Map->Ti;
  name_ = Map->Name;
  ver_ = Map->Ver;
}

void TMapSlot::Reset() {
  da_.clear();
  ti_.clear();
  name_.clear();
  ver_.clear();
}

void TScanMapSlots::ResetSlots() {
  // Forgets the keys only; the maps stay registered, unlike after ReleaseSlot. A new slot member
  // has to be added here by hand, or it keeps its key from the previous scan.
  for (TMapSlot* s : {&MeH, &MeGM, &MeHL, &MeX, &MeY, &OuCont, &OuGc1, &OuGc2, &OuKVI, &OuW1,
                      &OuW2, &OuH1, &OuH2, &OuHG1, &OuHG2, &OuCnt, &OuVc1, &OuVc2, &OuRot})
    s->Reset();
  OuWork.Reset();
  OuAny.Reset();
  OuD0.Reset();
  for (auto* r : {&Ou35C1, &Ou35C2, &Ou35I1, &Ou35I2, &Ou35D1, &Ou35D2}) r->Reset();
  for (auto* r : {&OuBiC1, &OuBiC2, &OuBiW1, &OuBiW2}) r->Reset();
  OuCore.Reset();
}

std::string FOKindText(int32_t Kind) {
  // Kinds 1 and 2 are those FOInitOwn and FOInitME pass; the text goes into the initialisers'
  // warnings.
  switch (Kind) {
    case 1: return "CV";
    case 2: return "ME";
    case 3: return "M2";
    default: return "XX";
  }
}

// ---------------------------------------------------------------- initialisers

std::string TLFITS::ScanDa() const {
  // Splits at the first "_", as ScanTi does: "D_T_x" gives "D" here and "T_x" there. A name
  // without "_" is all date, with an empty time.
  const size_t u = ScanName.find('_');
  return u == std::string::npos ? ScanName : ScanName.substr(0, u);
}

std::string TLFITS::ScanTi() const {
  const size_t u = ScanName.find('_');
  return u == std::string::npos ? std::string() : ScanName.substr(u + 1);
}

namespace {

// Steps 1 to 4 of the initialisers: the slot gets the map registered by date, time and name
// (a repeated call warns); false while nX or nY is 0.
bool InitStart(TLFITS& S, int32_t Kind, TMapSlot& Slot, const std::string& Name,
               const std::string& Title) {
  TLFIOut& reg = LFIOReg();
  const std::string who = "TLFITS.FO(" + FOKindText(Kind) + ")_Init(" + Name + "," + Title + ")";
  // Set before the size check, so the slot may already name a registered map when false is
  // returned.
  Slot.Set(reg.GetFIOutDT(S.ScanDa(), S.ScanTi(), Name));
  if (Slot) WARNAbs(who + " WARNING: Повторный вызов!"_cp);
  // Widened before multiplying, since 70000 x 70000 would overflow 32 bits.
  if (static_cast<int64_t>(S.nX) * S.ScanNY() == 0) {
    WARNAbs(who + " ERR - до вызова процедуры надо завести значения nX и nY!"_cp);
    return false;
  }
  return true;
}

// The map the slot names now is the run's own (a copy of the window's map becomes the map the
// run computes); false, naming the map, when the registry holds none of its key.
bool OwnSlotMap(TMapSlot& Slot, const std::string& Who) {
  // Looked up through the slot instead of taking the pointer from the caller, which also proves
  // that the registry finds the map by the key the slot keeps.
  TFIOut* m = Slot.Get();
  if (!m) {
    WARNAbs(Who + " ERR: карта не заведена в LFIO!"_cp);
    return false;
  }
  m->CopyOf = 0;
  return true;
}

}  // namespace

bool TLFITS::FO_Init(int32_t Kind, TMapSlot& Slot, const std::string& Name,
                     const std::string& Title, const std::string& Ver) {
  if (!InitStart(*this, Kind, Slot, Name, Title)) return false;
  TLFIOut& reg = LFIOReg();
  const std::string da = ScanDa(), ti = ScanTi();
  // Overwrites what InitStart put in the slot; if this lookup finds nothing, the slot is empty and
  // the load below is tried. Order: registry, then file, then a new map.
  Slot.Set(reg.GetFIOut(da, ti, Name, ""));
  if (!Slot) {
    TStringList wanted;
    // The one-name list asks the load for this map and not for all that the file holds.
    wanted.Add(Name);
    if (reg.Load(Kind, '\0', da, ti, &wanted, false)) Slot.Set(reg.GetFIOut(da, ti, Name, ""));
  }
  // Ver, Title and the size take effect here alone: a map found or loaded above keeps its own.
  if (!Slot)
    Slot.Set(reg.AddFIOut(ScanName, Name, Title, Ver, Kind, nX, ScanNY(), this));
  return OwnSlotMap(Slot, "TLFITS.FO(" + FOKindText(Kind) + ")_Init(" + Name + ")");
}

bool TLFITS::FO_New(int32_t Kind, TMapSlot& Slot, const std::string& Name,
                    const std::string& Title, const std::string& Ver) {
  // Unlike FO_Init, no registered or stored map is reused: AddFIOut is called even if InitStart
  // found one of that name.
  if (!InitStart(*this, Kind, Slot, Name, Title)) return false;
  TLFIOut& reg = LFIOReg();
  const char src = reg.CurSrcChar();
  TFIOut* m = reg.AddFIOut(ScanName, Name, Title, Ver, Kind, nX, ScanNY(), this);
  // A null m empties the slot, and OwnSlotMap then reports it. DaNum may be set after this, as it
  // is not part of the slot's key.
  Slot.Set(m);
  if (m) m->DaNum = src;
  return OwnSlotMap(Slot, "TLFITS.FO(" + FOKindText(Kind) + ")_New(" + Name + ")");
}

bool TLFITS::FOInitOwn(TMapSlot& Slot, const std::string& Name, const std::string& Title,
                       const std::string& Ver) {
  // Kind 1 shows as "CV" in the messages; the ME variants below pass 2 with the fixed version
  // "2006".
  return FO_Init(1, Slot, Name, Title, Ver);
}

bool TLFITS::FOInitME(TMapSlot& Slot, const std::string& Name, const std::string& Title) {
  return FO_Init(2, Slot, Name, Title, "2006");
}

bool TLFITS::FONewME(TMapSlot& Slot, const std::string& Name, const std::string& Title) {
  return FO_New(2, Slot, Name, Title, "2006");
}

// CalcCont0 sets up the same name with another version. Whichever runs first decides, since an
// existing map is taken as it is.
bool TLFITS::InitContMap() { return FOInitOwn(OuCont, "CONT", "Continuum Intensity", "2022"); }

bool TLFITS::InitGRCMaps() {
  // The first failure ends the chain and leaves the second slot untouched; the other paired
  // initialisers work the same way.
  return FOInitOwn(OuGc1, "GRC_6301", "Center of Gravity 6301, pixels", "2022") &&
         FOInitOwn(OuGc2, "GRC_6302", "Center of Gravity 6302, pixels", "2022");
}

bool TLFITS::InitHLMaps() {
  return FOInitOwn(OuH1, "H_L_6301", "Longitudial Field 6301, G", "2002") &&
         FOInitOwn(OuH2, "H_L_6302", "Longitudial Field 6302, G", "2002");
}

bool TLFITS::InitVlosMaps() {
  return FOInitOwn(OuVc1, "Vlos6301", "LOS Velocity of 6301 COG", "2022") &&
         FOInitOwn(OuVc2, "Vlos6302", "LOS Velocity of 6302 COG", "2022");
}

bool TLFITS::InitRotMap() {
  return FOInitOwn(OuRot, "Rot_dV", "Sun_surface_rotation_velocity", "2022");
}

bool TLFITS::InitMEFieldMaps() {
  return FOInitME(MeH, "Field_Strength", "") && FOInitME(MeGM, "Field_Inclination", "");
}

bool TLFITS::InitMECoordMaps() {
  return FOInitME(MeX, "X_Coordinate", "") && FOInitME(MeY, "Y_Coordinate", "");
}

// Goes through FO_New, so a stored map of this name is not read back.
bool TLFITS::InitHLongMap() { return FONewME(MeHL, "Longitudinal_Field", ""); }

bool TLFITS::InitLineMaps(TSlotBank& Bank, const std::vector<std::string>& Names,
                          const std::vector<std::string>& Titles, int32_t First,
                          const std::string& Level, int32_t Line) {
  const std::string digit = IntStr(Line);
  for (size_t i = 0; i < Names.size(); ++i) {
    std::string title = i < Titles.size() ? Titles[i] : std::string();
    const size_t t = title.find("630");
    if (t != std::string::npos) title.insert(t + 3, digit);
    std::string name = Names[i];
    // With an empty Level the names are used as given, so both lines of a pair would then ask for
    // the same map.
    if (!Level.empty()) {
      const size_t p = name.find(Level);
      if (p == std::string::npos)
        name += digit;
      else
        name.insert(p, digit);
    }
    // Name i goes to bank index First + i. A failure returns at once, and slots filled before it
    // stay filled.
    if (!FOInitOwn(Bank.At(First + static_cast<int32_t>(i), Line), name, title, "2022"))
      return false;
  }
  return true;
}

bool TLFITS::InitLineMapPairs(TSlotBank& Bank, const std::vector<std::string>& Names,
                              const std::vector<std::string>& Titles, int32_t First,
                              const std::string& Level) {
  return InitLineMaps(Bank, Names, Titles, First, Level, 1) &&
         InitLineMaps(Bank, Names, Titles, First, Level, 2);
}

// ---------------------------------------------------------------- report and release

std::unique_ptr<TStringList> TLFITS::MapSlotsReport() const {
  auto l = std::make_unique<TStringList>();
  auto line = [&](const std::string& Label, const TMapSlot& S) {
    // Looked up afresh for each line, so a slot whose map has gone shows "-" like an empty one.
    const TFIOut* m = S.Get();
    l->Add(Label + (m ? m->SizeText() : std::string("-")));
  };
  // The report covers what is listed here and in the two loops below; slots such as OuRot, OuD0
  // and OuWork have no line.
  const std::pair<const char*, const TMapSlot*> named[] = {
      {"OuCont", &OuCont}, {"OuGc1", &OuGc1}, {"OuGc2", &OuGc2}, {"OuKVI", &OuKVI},
      {"OuW1", &OuW1},     {"OuW2", &OuW2},   {"OuH1", &OuH1},   {"OuH2", &OuH2},
      {"OuHG1", &OuHG1},   {"OuHG2", &OuHG2}, {"OuCnt", &OuCnt}, {"OuVc1", &OuVc1},
      {"OuVc2", &OuVc2},   {"MeH", &MeH},     {"MeGM", &MeGM},   {"MeHL", &MeHL},
      {"MeX", &MeX},       {"MeY", &MeY}};
  for (const auto& [label, slot] : named) line(label, *slot);
  for (int i = 3; i <= 5; ++i) {
    // k carries the closing bracket, which makes the label "Ou35C1[3]".
    const std::string k = IntStr(i) + "]";
    line("Ou35C1[" + k, Ou35C1[i]);
    line("Ou35C2[" + k, Ou35C2[i]);
    line("Ou35I1[" + k, Ou35I1[i]);
    line("Ou35I2[" + k, Ou35I2[i]);
    line("Ou35D1[" + k, Ou35D1[i]);
    line("Ou35D2[" + k, Ou35D2[i]);
  }
  for (int i = 1; i <= 9; ++i) {
    const std::string k = IntStr(i) + "]";
    line("OuBiC1[" + k, OuBiC1[i]);
    line("OuBiC2[" + k, OuBiC2[i]);
    line("OuBiW1[" + k, OuBiW1[i]);
    line("OuBiW2[" + k, OuBiW2[i]);
  }
  return l;
}

std::unique_ptr<TStringList> MapSlotsReport(const TLFITS* Scan) {
  // The marker is compared as well as the pointer, to refuse a scan object that is not live. The
  // caller gets an empty list, not null.
  if (!Scan || Scan->Marker != TLFITS::kLive) {
    WARNAbs("LFITS Not Assigned Yet!!!");
    return std::make_unique<TStringList>();
  }
  return Scan->MapSlotsReport();
}

void TLFITS::ReleaseSlot(TMapSlot& Slot) {
  // Get has to come before Reset, because the key in the slot is the way to the map. The slot is
  // emptied even if no map was found.
  if (TFIOut* m = Slot.Get()) {
    m->Release();
    if (TLFIOut* r = LFIOOrNull()) r->ReFineList();
  }
  Slot.Reset();
}

// ---------------------------------------------------------------- runs

namespace {

// The maps a run set up, released again when the run is cancelled.
class TRunMaps {
 public:
  // Releasing is not automatic: nothing happens on destruction, so each path that gives up has to
  // call ReleaseAll itself. Slots are held by pointer and must outlive the run.
  explicit TRunMaps(TLFITS& S) : s_(S) {}
  void Add(TMapSlot& Slot) { slots_.push_back(&Slot); }
  void ReleaseAll() {
    // Releases what the slots name at this moment, whether the run created those maps or found
    // them registered.
    for (TMapSlot* s : slots_) s_.ReleaseSlot(*s);
  }

 private:
  TLFITS& s_;
  std::vector<TMapSlot*> slots_;
};

// The progress text: the scan name's day, "_", hours and minutes, the run's own part, the slit
// number from 1 filled with zeros to Width digits, "/" and the file count.
std::string Progress(const TLFITS& S, const std::string& Mid, int32_t Ix, int32_t N, int Width) {
  // Seven characters from index 6: "20240115_123000" gives "15_1230". With Mid "|CONT|iX=", Ix 6,
  // N 120 and Width 3 the text is "15_1230|CONT|iX=007/120". The length test keeps substr from
  // throwing on a short name.
  const std::string dt = S.ScanName.size() > 6 ? S.ScanName.substr(6, 7) : std::string();
  return dt + Mid + ZeroPad(Ix + 1, Width) + "/" + IntStr(N);
}

// The map's data made NX by NY; the values where both sizes overlap stay.
void Fit(TFIOut& M, int32_t NX, int32_t NY) {
  const size_t nx = static_cast<size_t>(std::max(NX, 0)), ny = static_cast<size_t>(std::max(NY, 0));
  // When the size already fits nothing is copied, so calling this for every slit costs little.
  if (M.aData.Rows() != nx || M.aData.Cols() != ny) {
    TAR4R4Flat d(nx, ny);
    // Going from 100 x 50 to 120 x 40 keeps the common 100 x 40 values, so slits stored before the
    // change survive.
    const size_t cx = std::min(nx, M.aData.Rows()), cy = std::min(ny, M.aData.Cols());
    for (size_t y = 0; y < cy; ++y)
      for (size_t x = 0; x < cx; ++x) d.Line(y)[x] = M.aData.Line(y)[x];
    M.aData = std::move(d);
  }
  M.nX = NX;
  M.nY = NY;
}

// Bit 3 of kLoad and the statistics of a map that holds data.
void Finish(TFIOut* M) {
  // An empty map keeps its kLoad, so a run that stored no values does not mark it as computed. The
  // bit is added to those already set.
  if (!M || M->aData.empty()) return;
  M->kLoad |= 8;
  M->MinMaxMean();
}

// Per-slit columns count from 1: pixel y is at index y + 1 and element 0 is no pixel, so a
// complete column has nY + 1 elements.
template <class A>
bool Full(const A& Col, int32_t nY) {
  return static_cast<int32_t>(Col.size()) == nY + 1;
}

// An index outside the column gives 0, so a missing or short column stores zeros in the map
// instead of leaving old values there.
template <class A>
double At(const A& Col, int32_t I) {
  return I >= 0 && I < static_cast<int32_t>(Col.size()) ? static_cast<double>(Col[I]) : 0.0;
}

// A missing map or a position outside its block is skipped without a report; callers rely on this
// and do not test each pixel.
void Put(TFIOut* M, int32_t X, int32_t Y, double V) {
  if (M && X >= 0 && Y >= 0 && X < static_cast<int32_t>(M->aData.Rows()) &&
      Y < static_cast<int32_t>(M->aData.Cols()))
    M->aData.Line(static_cast<size_t>(Y))[X] = static_cast<float>(V);
}

}  // namespace

bool TLFITS::CalcCont0(TJob& Job) {
  struct TMap {
    TMapSlot* Slot;
    const char *Name, *Title, *Ver;
  };
  // The values for these four maps come from one pass over the files, so they are set up, checked,
  // sized and released together.
  const TMap four[] = {{&OuCont, "CONT", "Continuum Intensity", "20241023"},
                       {&OuWork[2], "CONT2", "Cont.Int.-Second Maximum", "20241122"},
                       {&OuWork[1], "LCONT", "L_idx for Cont Level", "20241023"},
                       {&OuWork[3], "LCONT2", "L_idx for Cont2 Level", "20241122"}};
  // With CONT in its slot the work slots are taken as they are, unless one is empty or names
  // another map: that one is set up again (the values never go into another run's map).
  const bool fresh = !OuCont;
  TRunMaps run(*this);
  for (const TMap& m : four) {
    // fresh was taken before the loop on purpose: the first entry fills OuCont, and a test made
    // here would then read as not fresh for the other three.
    if (fresh || !*m.Slot || m.Slot->Name() != m.Name)
      if (!FOInitOwn(*m.Slot, m.Name, m.Title, m.Ver)) return false;
    run.Add(*m.Slot);
  }
  // the continuum made again: extremes an earlier MaxMinCont took are no longer this scan's
  ContWhole = false;
  // Looked up once and used for the whole run, so nothing inside the loop may unregister these
  // maps; after ReleaseAll the run returns at once.
  TFIOut* cont = OuCont.Get();
  TFIOut* cont2 = OuWork[2].Get();
  TFIOut* lcont = OuWork[1].Get();
  TFIOut* lcont2 = OuWork[3].Get();
  // Fit below dereferences all four pointers without a test, so none may be null from here on.
  for (const TMap& m : four)
    if (!m.Slot->Get()) {
      WARNAbs("LFITS.CalcCont0 ERR: карта <"_cp + m.Name + "> не заведена в LFIO!"_cp);
      return false;
    }
  const int32_t n = Count(), ny = ScanNY();
  // The digits of the file count: 120 files give 3, so the slit numbers in the progress text line
  // up.
  const int width = static_cast<int>(IntStr(n).size());
  for (int32_t ix = 0; ix < n; ++ix) {
    if (!Job.Step(ix, n, Progress(*this, "|CONT|iX=", ix, n, width))) {
      run.ReleaseAll();
      return false;
    }
    TFITS& f = *Files[static_cast<size_t>(ix)];
    if (f.LoadData()) {
      // A continuum taken without its pair (from the map, or by another run) is measured again.
      if (!Full(f.ACntIdx, f.nY) || !Full(f.ACnt2, f.nY) || !Full(f.ACnt2Idx, f.nY))
        TARe().swap(f.ACnt);
      f.FillContPair();
      f.ContExtremes();
      if (!f.ACnt.empty()) {
        // Element 0 is no pixel, hence the 1 taken off. A column shorter than ny is reported and
        // its slit left out; a longer one is used up to ny.
        const int32_t len = static_cast<int32_t>(f.ACnt.size()) - 1;
        if (len < ny) {
          WARNAbs("LFITS.CalcCont0 iX=" + IntStr(ix) + " nY=" + IntStr(ny) +
                  " length(A)-1=" + IntStr(len));
        } else {
          // Sized only once a usable column exists, so a run without one leaves the blocks as they
          // were. Later calls find the size right and keep the slits already stored.
          for (TFIOut* m : {cont, cont2, lcont, lcont2}) Fit(*m, nX, ny);
          for (int32_t y = 0; y < ny; ++y) {
            // Indexed directly because len has been checked; the three other columns have lengths
            // of their own and go through At.
            Put(cont, ix, y, f.ACnt[y + 1]);
            Put(lcont, ix, y, At(f.ACntIdx, y + 1));
            Put(cont2, ix, y, At(f.ACnt2, y + 1));
            Put(lcont2, ix, y, At(f.ACnt2Idx, y + 1));
          }
        }
      }
    }
    // In Light mode a file's data is freed once its slit is stored, so memory does not grow with
    // the number of slits.
    if (Light) f.FreeAll();
  }
  // The result is not looked at: with every slit stored, a cancel arriving now no longer discards
  // the maps.
  Job.Step(n, n, Progress(*this, "|CONT|iX=", n - 1, n, width));
  for (TFIOut* m : {cont, cont2, lcont, lcont2}) Finish(m);
  return true;
}

void TLFITS::InitD0Maps(bool& Fill) {
  Fill = false;
  // The first slot stands for all four: if it is filled, none is set up again.
  if (!OuD0[1]) {
    FOInitOwn(OuD0[1], "d01", "Central Depth d0 for 6301", "2022");
    FOInitOwn(OuD0[2], "d02", "Central Depth d0 for 6302", "2022");
    FOInitOwn(OuD0[3], "Ld01", "Wavelength (Pix) of d0 for 6301", "2022");
    FOInitOwn(OuD0[4], "Ld02", "Wavelength (Pix) of d0 for 6302", "2022");
  }
  const TFIOut* d = OuD0[1].Get();
  // A kLoad of 2 or more means d01 already has values. Fill then stays false, and the caller
  // neither stores into the four maps nor finishes them.
  Fill = d && d->kLoad < 2;
  if (!Fill) return;
  for (int k = 1; k <= 4; ++k)
    if (TFIOut* m = OuD0[k].Get()) m->AssignMem(Count(), ScanNY());
}

void TLFITS::StoreD0Pixel(int32_t ix, int32_t y, const TFITS& F) {
  // y counts from 0 in the map and from 1 in the columns.
  Put(OuD0[1].Get(), ix, y, At(F.Ad01, y + 1));
  Put(OuD0[2].Get(), ix, y, At(F.Ad02, y + 1));
  Put(OuD0[3].Get(), ix, y, At(F.ALd01, y + 1));
  Put(OuD0[4].Get(), ix, y, At(F.ALd02, y + 1));
}

void TLFITS::FinishD0Maps() {
  // To be called after the last StoreD0Pixel, because Finish takes the statistics from the values
  // present.
  for (int k = 1; k <= 4; ++k) Finish(OuD0[k].Get());
}

bool TLFITS::CalcBisLC(TJob& Job, double x) {
  // x is a fraction turned into a two-digit percentage for the names: 0.5 gives "LC501" and
  // "LC502", 0.05 gives "LC051". Rounding is needed because 0.29 * 100 is slightly below 29 in
  // double and would be cut to 28.
  const std::string L = ZeroPad(IntClamp<int64_t>(std::nearbyint(x * 100)), 2);
  bool fill = false;
  InitD0Maps(fill);
  TRunMaps run(*this);
  // The d0 maps join the release list only when this run fills them; those that already held
  // values survive a cancel.
  if (fill)
    for (int k = 1; k <= 4; ++k) run.Add(OuD0[k]);
  const bool set = FOInitOwn(OuWork[5], "LC" + L + "1", "Bisector (Cont-d0)/2 for 6301", "2022") &&
                   FOInitOwn(OuWork[6], "LC" + L + "2", "Bisector (Cont-d0)/2 for 6302", "2022");
  // Both slots are added even after a failed set-up, since the first map may exist while the
  // second does not. Releasing a slot without a map just empties it.
  run.Add(OuWork[5]);
  run.Add(OuWork[6]);
  if (!set) {  // (the set-up said why)
    run.ReleaseAll();
    return false;
  }
  const int32_t n = Count(), ny = ScanNY();
  TFIOut* lc1 = OuWork[5].Get();
  TFIOut* lc2 = OuWork[6].Get();
  for (TFIOut* m : {lc1, lc2})
    if (m) m->AssignMem(n, ny);
  const int width = static_cast<int>(IntStr(n).size());
  const std::string mid = "|LC" + L + "|iX=";
  for (int32_t ix = 0; ix < n; ++ix) {
    if (!Job.Step(ix, n, Progress(*this, mid, ix, n, width))) {
      run.ReleaseAll();
      return false;
    }
    TFITS& f = *Files[static_cast<size_t>(ix)];
    if (f.LoadData()) {
      // The continuum is brought in before CalcLCLevel, measured only when the map cannot supply
      // it. The loop below then reads the line columns from the file object.
      if (!f.ContFromMap()) f.GetContAll();
      f.CalcLCLevel(x);
      for (int32_t y = 0; y < ny; ++y) {
        // Read in the same pass, while the file's columns are still there; in Light mode they are
        // freed right after.
        if (fill) StoreD0Pixel(ix, y, f);
        Put(lc1, ix, y, At(f.ALC1, y + 1));
        Put(lc2, ix, y, At(f.ALC2, y + 1));
      }
    }
    if (Light) f.FreeAll();
  }
  Job.Step(n, n, Progress(*this, mid, n - 1, n, width));
  if (fill) FinishD0Maps();
  Finish(lc1);
  Finish(lc2);
  return true;
}

bool TLFITS::LoadRowData(TJob& Job) {
  if (!OuCont && !InitContMap()) return false;
  TFIOut* cont = OuCont.Get();
  if (!cont) return false;
  TRunMaps run(*this);
  // CONT is on the list whether it was found or just made, so a cancel releases it in both cases.
  run.Add(OuCont);
  ContWhole = false;  // (as CalcCont0)
  // columns read from the registered CONT map are no continuum measured here: a map filled
  // only from them holds that map's values, read, not computed
  bool measured = false;
  const int32_t n = Count(), ny = ScanNY();
  const int width = static_cast<int>(IntStr(n).size());
  for (int32_t ix = 0; ix < n; ++ix) {
    if (!Job.Step(ix, n, Progress(*this, "|LoadRowData|iX=", ix, n, width))) {
      run.ReleaseAll();
      return false;
    }
    TFITS& f = *Files[static_cast<size_t>(ix)];
    if (f.LoadData()) {
      // The scan's map is asked only when the file has no full column yet. A column that was
      // already full counts as measured.
      const bool fromMap = static_cast<int32_t>(f.ACnt.size()) != f.nY + 1 && f.ContFromScanMap();
      f.GetContAll();
      f.CalcSums();
      const int32_t len = static_cast<int32_t>(f.ACnt.size()) - 1;
      // One slit with a measured column of sufficient length is enough to treat the whole map as
      // computed.
      measured = measured || (!fromMap && len >= ny);
      if (len < ny) {
        WARNAbs("LFITS.LoadRowData iX=" + IntStr(ix) + " nY=" + IntStr(ny) +
                " length(A)-1=" + IntStr(len));
      } else {
        // Allocated at the first usable slit and left alone while the size fits, so the columns of
        // earlier slits are kept.
        if (cont->aData.Rows() != static_cast<size_t>(n) ||
            cont->aData.Cols() != static_cast<size_t>(ny))
          cont->AssignMem(n, ny);
        for (int32_t y = 0; y < ny; ++y) Put(cont, ix, y, f.ACnt[y + 1]);
      }
    }
    if (Light) f.FreeAll();
  }
  Job.Step(n, n, Progress(*this, "|LoadRowData|iX=", n - 1, n, width));
  if (measured) {
    Finish(cont);
  } else if (!cont->aData.empty()) {
    // Clears bit 0 and sets bit 1 without touching bit 3: 1 becomes 2, and 9 becomes 10. Finish
    // would have set bit 3 and marked the values as computed.
    cont->kLoad = (cont->kLoad & ~1) | 2;
    cont->MinMaxMean();
  }
  return true;
}

void TLFITS::LoadD0Maps(bool& Missing) {
  TLFIOut* r = LFIOOrNull();
  const std::string da = ScanDa(), ti = ScanTi();
  const char* names[] = {"d01", "d02", "Ld01", "Ld02"};
  // Slots count from 1 and names from 0. Without a registry, or for a name it does not hold, the
  // slot is emptied.
  for (int k = 1; k <= 4; ++k) OuD0[k].Set(r ? r->GetFIOutDT(da, ti, names[k - 1]) : nullptr);
  const TFIOut* d = OuD0[1].Get();
  // d01 alone decides whether reading is tried: it needs a data position and a file name.
  if (d && d->nbData0 > 0 && !d->FileName().empty())
    for (int k = 1; k <= 4; ++k) {
      TFIOut* m = OuD0[k].Get();
      // Each map is read from its own file and position, and one that already has values is not
      // read again.
      if (m && m->kLoad < 2 && m->nbData0 > 0) m->LoadData(m->FileName(), m->nbData0);
    }
  d = OuD0[1].Get();
  // Missing speaks for d01 only; a caller that needs the other three has to check them itself.
  Missing = !d || d->kLoad < 2;
}
